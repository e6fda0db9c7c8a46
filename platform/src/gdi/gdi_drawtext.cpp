// Formatted text in a rectangle, laid out here and drawn with ExtTextOutW
// (so it works on memory and printer DCs alike); and the narrow TextOut.
#include <algorithm>
#include <string>
#include <vector>

#include "gdi/gdi_text_internal.h"
#include "platform/errors.h"
#include "platform/wingdi.h"

namespace {

// The lines of the text, mnemonic markers taken out.
std::vector<std::u16string> SplitLines(std::u16string_view text, UINT format) {
  std::vector<std::u16string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (!(format & DT_SINGLELINE) && (c == u'\r' || c == u'\n')) {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
      continue;
    }
    if (c == u'&' && !(format & DT_NOPREFIX)) {
      if (i + 1 < text.size() && text[i + 1] == u'&') lines.back() += u'&', ++i;
      continue;
    }
    lines.back() += c;
  }
  return lines;
}

}  // namespace

int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  if (!lprc || (cchText != 0 && !lpchText) || cchText < -1) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  zv::gdi::TextCtx ctx;
  if (!zv::gdi::TextContext(hdc, &ctx)) return 0;
  size_t n = 0;
  if (cchText == -1) {
    while (lpchText[n]) ++n;
  } else {
    n = static_cast<size_t>(cchText);
  }
  const std::vector<std::u16string> lines = SplitLines(std::u16string_view(lpchText ? lpchText : u"", n), format);
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(hdc, &tm)) return 0;
  const LONG lineHeight = tm.tmHeight;
  std::vector<LONG> widths;
  LONG widest = 0;
  for (const std::u16string& line : lines) {
    SIZE size{};
    if (!GetTextExtentPoint32W(hdc, line.data(), static_cast<int>(line.size()), &size)) return 0;
    widths.push_back(size.cx);
    widest = std::max(widest, size.cx);
  }
  const LONG total = lineHeight * static_cast<LONG>(lines.size());
  if (format & DT_CALCRECT) {
    lprc->right = lprc->left + widest;
    lprc->bottom = lprc->top + total;
    return total;
  }
  LONG y = lprc->top;
  const bool single = (format & DT_SINGLELINE) != 0;
  if (single && (format & DT_BOTTOM)) y = lprc->bottom - lineHeight;
  else if (single && (format & DT_VCENTER)) y = lprc->top + (lprc->bottom - lprc->top - lineHeight) / 2;
  UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  if (format & DT_RTLREADING) options |= ETO_RTLREADING;
  // The text is placed from its top left corner, whatever alignment the DC holds.
  const UINT savedAlign = SetTextAlign(hdc, TA_LEFT | TA_TOP);
  const LONG firstY = y;
  for (size_t i = 0; i < lines.size(); ++i, y += lineHeight) {
    LONG x = lprc->left;
    if (format & DT_CENTER) x = lprc->left + (lprc->right - lprc->left - widths[i]) / 2;
    else if (format & DT_RIGHT) x = lprc->right - widths[i];
    ExtTextOutW(hdc, x, y, options, lprc, lines[i].data(), static_cast<UINT>(lines[i].size()), nullptr);
  }
  if (savedAlign != GDI_ERROR) SetTextAlign(hdc, savedAlign);
  return single && (format & (DT_VCENTER | DT_BOTTOM)) ? firstY - lprc->top + lineHeight : total;
}

int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  if (!lprc || (cchText != 0 && !lpchText) || cchText < -1) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  zv::gdi::TextCtx ctx;
  if (!zv::gdi::TextContext(hdc, &ctx)) return 0;
  int n = cchText;
  if (n == -1) {
    n = 0;
    while (lpchText[n]) ++n;
  }
  const std::u16string text =
      zv::gdi::AnsiToWide(zv::gdi::CharsetCodePage(ctx.font->Metrics().charset), lpchText ? lpchText : "", n);
  return DrawTextW(hdc, text.data(), static_cast<int>(text.size()), lprc, format);
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  if (c < 0) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  return ExtTextOutA(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}
