// The printing application as the window system shows it.
#pragma once

#include <string>

// The title of the active window's parent, else of the active window itself
// (at most 259 characters); empty when there is none.
std::u16string ActiveWindowTitle();
// The full path of the process's program.
std::u16string ProgramPath();
// Whether the text names a CAD or drawing program ("AutoCAD", "Drafting",
// "Drawing", ...; case-sensitive).
bool NamesDrawingApplication(const std::u16string& name);
