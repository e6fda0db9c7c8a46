// Random text as an actions file: it is read or refused with a message that
// names a line of the file; every action read has a known verb, a line inside
// the file, a control id in 1..65535 where it needs one, check values 0 or 1
// and a picture name without a folder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sheet_actions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t lines = 1;
  for (char c : text)
    if (c == '\n') ++lines;
  std::vector<zvhost::SheetAction> actions;
  std::string error;
  if (!zvhost::ParseSheetActions(text, &actions, &error)) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  for (const zvhost::SheetAction& a : actions) {
    if (a.line < 1 || static_cast<size_t>(a.line) > lines) std::abort();
    switch (a.verb) {
      case zvhost::ActionVerb::kCheck:
        if (a.value != 0 && a.value != 1) std::abort();
        [[fallthrough]];
      case zvhost::ActionVerb::kClick:
      case zvhost::ActionVerb::kSelect:
      case zvhost::ActionVerb::kType:
      case zvhost::ActionVerb::kSpin:
      case zvhost::ActionVerb::kTick:
      case zvhost::ActionVerb::kPrint:
        if (a.id < 1 || a.id > 65535) std::abort();
        break;
      case zvhost::ActionVerb::kPng:
        if (a.text.empty() || a.text.find('/') != std::string::npos || a.text == "..") std::abort();
        break;
      case zvhost::ActionVerb::kKey:
        if (a.text != "TAB" && a.text != "RETURN" && a.text != "ESCAPE") std::abort();
        break;
      case zvhost::ActionVerb::kOk:
      case zvhost::ActionVerb::kCancel:
        break;
    }
  }
  return 0;
}
