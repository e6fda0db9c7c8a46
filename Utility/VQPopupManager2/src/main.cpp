// VQPOPUPMGR.exe: the popup manager program.
#include <string>

#include "platform/loader.h"
#include "platform/strings.h"
#include "popup_manager/popup_manager.h"

int main(int argc, char** argv) {
  // The text after the program name: the arguments joined by blanks, as the
  // starter wrote them (the name runs to the line's end).
  std::u16string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += u' ';
    line += zv::Utf8ToUtf16(argv[i]);
  }
  return vqpopup::RunPopupManager(line, GetModuleHandleW(nullptr));
}
