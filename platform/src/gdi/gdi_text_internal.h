// Helpers shared by the text calls of user-mode GDI and the engine stand-in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fonts/font_service.h"
#include "gdi/gdi_internal.h"

namespace zv::gdi {

zv::fonts::FontRequest RequestOf(const LOGFONTW& lf);

// The DC and its realised font; false (with the error set) without either.
struct TextCtx {
  std::shared_ptr<DcObject> dc;
  std::shared_ptr<zv::fonts::RealFont> font;
  // The text stands in the order it is seen (right-to-left reading applied).
  bool seenOrder = false;
};
bool TextContext(HDC hdc, TextCtx* ctx);

// The code page the ANSI calls use for a font's character set (42: the bytes
// are the characters).
UINT CharsetCodePage(BYTE charset);
std::u16string AnsiToWide(UINT codePage, const char* bytes, int n);
// One character of the code page: a byte, or lead byte x 256 + trail byte.
char32_t AnsiCode(UINT codePage, UINT code);
std::string WideToAnsi(UINT codePage, std::u16string_view s);
// UTF-16 to code points (unpaired surrogates stay as they are).
std::vector<char32_t> CodePoints(const char16_t* s, size_t n);
zv::fonts::Matrix MatrixOf(const MAT2& m);

}  // namespace zv::gdi
