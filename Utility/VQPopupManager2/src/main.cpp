// VQPOPUPMGR.exe: the popup manager program.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/loader.h"
#include "platform/process.h"
#include "platform/ui_present.h"
#include "popup_manager/popup_manager.h"

namespace {

// The text after the program name (quoted up to the next quote, else up to
// white space) and the white space after it.
std::u16string_view AfterProgramName(std::u16string_view line) {
  size_t i = 0;
  if (i < line.size() && line[i] == u'"') {
    i = line.find(u'"', 1);
    i = i == std::u16string_view::npos ? line.size() : i + 1;
  } else {
    while (i < line.size() && line[i] != u' ' && line[i] != u'\t') ++i;
  }
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  return line.substr(i);
}

}  // namespace

int main() {
  const std::u16string_view line = AfterProgramName(GetCommandLineW());
  // On a display the popups are shown to the user, who answers them;
  // without one (or when it cannot be opened) each box answers with its
  // default button.
  const char* display = std::getenv("DISPLAY");
  const bool presenting = display && *display && zv::ui::StartX11Presenter(nullptr, nullptr);
  const int code = vqpopup::RunPopupManager(line, GetModuleHandleW(nullptr));
  if (presenting) zv::ui::StopX11Presenter();
  return code;
}
