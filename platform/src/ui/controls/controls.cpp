// The platform's control classes are there from the library's start, as
// Windows' are.
#include "ui/controls/controls.h"

#include <mutex>

namespace zv::controls {

void RegisterControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterButton();
    RegisterStatic();
    RegisterEdit();
  });
}

namespace {
const bool kRegistered = (RegisterControls(), true);
}  // namespace

}  // namespace zv::controls
