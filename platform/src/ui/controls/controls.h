// Registration of the platform's control classes.
#pragma once

namespace zv::controls {

void RegisterButton();
void RegisterStatic();
void RegisterEdit();
// Registers every built control class once (any thread, any number of calls).
void RegisterControls();

}  // namespace zv::controls
