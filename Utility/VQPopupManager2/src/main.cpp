// VQPOPUPMGR.exe: the popup manager program.
#include <cstdlib>
#include <string>

#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/ui_present.h"
#include "popup_manager/popup_manager.h"

int main(int argc, char** argv) {
  // The text after the program name: the arguments joined by blanks, as the
  // starter wrote them (the name runs to the line's end).
  std::u16string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += u' ';
    line += zv::Utf8ToUtf16(argv[i]);
  }
  // On a display the popups are shown to the user, who answers them;
  // without one (or when it cannot be opened) each box answers with its
  // default button.
  const char* display = std::getenv("DISPLAY");
  const bool presenting = display && *display && zv::ui::StartX11Presenter(nullptr, nullptr);
  const int code = vqpopup::RunPopupManager(line, GetModuleHandleW(nullptr));
  if (presenting) zv::ui::StopX11Presenter();
  return code;
}
