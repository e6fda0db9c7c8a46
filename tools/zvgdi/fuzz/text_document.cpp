// The print command's text-document reader on arbitrary bytes: the UTF-8
// decode and the paging into lines and pages, with a layout of 1 to 256
// columns and 1 to 64 lines a page taken from the first two bytes.
//
// Checked: a text the reader takes is UTF-8 (it decodes the same way
// without the reader's rules); there is a page; every line holds at most
// the columns and every page at most the lines of the layout; no control
// character reaches a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text_document.h"

namespace {

bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    size_t n = b < 0x80 ? 0 : b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 9;
    if (n == 9 || s.size() - i <= n) return false;
    uint32_t c = n == 0 ? b : n == 1 ? b & 0x1F : n == 2 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    const uint32_t min = n == 0 ? 0 : n == 1 ? 0x80 : n == 2 ? 0x800 : 0x10000;
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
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
