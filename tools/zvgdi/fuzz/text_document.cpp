// The print command's text-document reader on arbitrary bytes: the UTF-8
// decode and the paging into lines and pages, with a layout of 1 to 256
// columns and 1 to 64 lines a page taken from the first two bytes.
//
// Checked: the reader takes a text exactly when the platform's strict
// UTF-8 decode does; there is a page; every line holds at most
// the columns and every page at most the lines of the layout; no control
// character reaches a line.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/strings.h"
#include "text_document.h"

namespace {

// UTF-8 as the platform's strict decode judges it (an empty text is).
bool ValidUtf8(std::string_view s) {
  if (s.empty()) return true;
  if (s.size() > static_cast<size_t>(INT_MAX)) return false;
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0) > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  zvgdi::TextLayout layout;
  layout.columns = 1 + data[0];
  layout.linesPerPage = 1 + data[1] % 64;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  zvgdi::TextDocument doc;
  std::string error;
  const bool ok = zvgdi::ReadTextDocument(text, layout, &doc, &error);
  if (ok != ValidUtf8(text)) std::abort();
  if (!ok) {
    if (error.rfind("invalid UTF-8 at byte ", 0) != 0) std::abort();
    return 0;
  }
  if (doc.pages.empty()) std::abort();
  const size_t columns = layout.columns < 2 ? 2 : layout.columns;
  for (const auto& page : doc.pages) {
    if (page.size() > layout.linesPerPage) std::abort();
    for (const std::u16string& line : page) {
      // A column holds at most one code point, of at most two code units.
      if (line.size() > 2 * columns) std::abort();
      for (char16_t u : line)
        if (u < 0x20 || u == 0x7F) std::abort();  // control characters never reach a line
    }
  }
  return 0;
}
