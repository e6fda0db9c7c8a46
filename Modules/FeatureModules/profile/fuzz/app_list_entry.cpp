// Arbitrary bytes as an entry text of the applications list (UTF-16): an
// entry is offered only with both tag pairs and fields that fit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "profile/default_app_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  DefaultApp app;
  if (ParseAppRecord(text, &app)) {
    if (app.name.empty() || app.exe.empty() || app.name.size() > 259 || app.exe.size() > 259) std::abort();
  }
  IsExcludedAppRecord(text, 1252);
  return 0;
}
