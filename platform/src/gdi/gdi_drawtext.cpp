// Formatted text in a rectangle, laid out here and drawn with ExtTextOutW
// (so it works on memory and printer DCs alike); and the narrow TextOut.
#include <algorithm>
#include <string>
#include <vector>

#include "gdi/gdi_text_internal.h"
#include "platform/errors.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"

namespace {

// A line as drawn: its characters and which of them are mnemonics.
struct Line {
  std::u16string text;
  std::vector<bool> mnemonic;
};

// The lines of the text at its line breaks, mnemonic markers taken out
// (unless DT_NOPREFIX) and the characters they mark noted.
std::vector<Line> SplitLines(std::u16string_view text, UINT format) {
  std::vector<Line> lines(1);
  const bool prefixes = !(format & DT_NOPREFIX);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (!(format & DT_SINGLELINE) && (c == u'\r' || c == u'\n')) {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
      continue;
    }
    if (c == u'&' && prefixes) {
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        lines.back().text += u'&', lines.back().mnemonic.push_back(false), ++i;
      } else if (i + 1 < text.size()) {
        const char16_t next = text[i + 1];
        if (!(format & DT_SINGLELINE) && (next == u'\r' || next == u'\n')) continue;
        lines.back().text += next, lines.back().mnemonic.push_back(true), ++i;
      }
      continue;
    }
    lines.back().text += c;
    lines.back().mnemonic.push_back(false);
  }
  return lines;
}

bool Measure(HDC hdc, const std::u16string& s, size_t from, size_t to, LONG* width) {
  SIZE size{};
  if (!GetTextExtentPoint32W(hdc, s.data() + from, static_cast<int>(to - from), &size)) return false;
  *width = size.cx;
  return true;
}

Line Part(const Line& line, size_t from, size_t to) {
  Line out;
  out.text = line.text.substr(from, to - from);
  out.mnemonic.assign(line.mnemonic.begin() + static_cast<std::ptrdiff_t>(from),
                      line.mnemonic.begin() + static_cast<std::ptrdiff_t>(to));
  return out;
}

// Breaks a line between words so that each piece fits the width: a word
// goes to the next line when it would reach past the width, the spaces at a
// break are dropped, and a word wider than the width stands alone.
bool WrapLine(HDC hdc, const Line& line, LONG width, std::vector<Line>* out) {
  const std::u16string& s = line.text;
  size_t start = 0;
  while (true) {
    size_t end = start;  // end of the words taken so far
    size_t pos = start;
    bool broke = false;
    while (pos < s.size()) {
      size_t wordEnd = pos;
      while (wordEnd < s.size() && s[wordEnd] == u' ') ++wordEnd;
      while (wordEnd < s.size() && s[wordEnd] != u' ') ++wordEnd;
      LONG w = 0;
      if (!Measure(hdc, s, start, wordEnd, &w)) return false;
      if (w > width && end > start) {
        broke = true;
        break;
      }
      end = wordEnd;
      pos = wordEnd;
    }
    if (!broke) {
      out->push_back(Part(line, start, s.size()));
      return true;
    }
    out->push_back(Part(line, start, end));
    start = end;
    while (start < s.size() && s[start] == u' ') ++start;
    if (start >= s.size()) return true;
  }
}

constexpr char16_t kEllipsis[] = u"...";

bool FitsWith(HDC hdc, const std::u16string& s, LONG width, bool* fits) {
  LONG w = 0;
  if (!Measure(hdc, s, 0, s.size(), &w)) return false;
  *fits = w <= width;
  return true;
}

// The longest start of the line that fits the width with "..." after it
// (the ellipsis alone, or as much of it as fits, when no character does).
// With words, the cut falls after the last whole word that fits, and within
// the first word only when no whole word does.
bool EllipsizeEnd(HDC hdc, Line* line, LONG width, bool words) {
  const std::u16string& s = line->text;
  size_t keep = 0;  // characters of the line kept before the ellipsis
  size_t lo = 0, hi = s.size();
  while (lo < hi) {  // the widths of the starts grow with their lengths
    const size_t mid = (lo + hi + 1) / 2;
    bool fits = false;
    if (!FitsWith(hdc, s.substr(0, mid) + kEllipsis, width, &fits)) return false;
    if (fits) lo = mid;
    else hi = mid - 1;
  }
  keep = lo;
  if (words && keep < s.size()) {
    size_t cut = keep;
    while (cut > 0 && s[cut] != u' ') --cut;  // back to the space after the last whole word
    if (cut > 0) keep = cut;
  }
  while (words && keep > 0 && s[keep - 1] == u' ') --keep;
  Line out = Part(*line, 0, keep);
  std::u16string dots = kEllipsis;
  while (!dots.empty()) {
    bool fits = false;
    if (!FitsWith(hdc, out.text + dots, width, &fits)) return false;
    if (fits || keep > 0) break;
    dots.pop_back();
  }
  out.text += dots;
  out.mnemonic.resize(out.text.size(), false);
  *line = std::move(out);
  return true;
}

// Keeps the last part of a path (after its last "\\" or "/") and as much of
// the start as fits, "..." between them; a last part too wide on its own
// is cut at its end.
bool EllipsizePath(HDC hdc, Line* line, LONG width) {
  const std::u16string& s = line->text;
  const size_t slash = s.find_last_of(u"\\/");
  if (slash == std::u16string::npos || slash == 0) return EllipsizeEnd(hdc, line, width, false);
  const Line tail = Part(*line, slash, s.size());
  size_t lo = 0, hi = slash;
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    bool fits = false;
    if (!FitsWith(hdc, s.substr(0, mid) + kEllipsis + tail.text, width, &fits)) return false;
    if (fits) lo = mid;
    else hi = mid - 1;
  }
  bool fits = false;
  if (!FitsWith(hdc, s.substr(0, lo) + kEllipsis + tail.text, width, &fits)) return false;
  if (!fits) {
    Line rest = tail;
    rest.text.insert(0, kEllipsis);
    rest.mnemonic.insert(rest.mnemonic.begin(), 3, false);
    *line = std::move(rest);
    return EllipsizeEnd(hdc, line, width, false);
  }
  Line out = Part(*line, 0, lo);
  out.text += kEllipsis;
  out.mnemonic.resize(out.text.size(), false);
  out.text += tail.text;
  out.mnemonic.insert(out.mnemonic.end(), tail.mnemonic.begin(), tail.mnemonic.end());
  *line = std::move(out);
  return true;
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
  std::vector<Line> lines = SplitLines(std::u16string_view(lpchText ? lpchText : u"", n), format);
  const bool single = (format & DT_SINGLELINE) != 0;
  if ((format & DT_WORDBREAK) && !single) {
    std::vector<Line> wrapped;
    for (const Line& line : lines)
      if (!WrapLine(hdc, line, lprc->right - lprc->left, &wrapped)) return 0;
    lines = std::move(wrapped);
  }
  // A line wider than the rectangle gets its ellipsis.
  const UINT ellipsis = format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);
  if (ellipsis) {
    const LONG room = lprc->right - lprc->left;
    for (Line& line : lines) {
      bool fits = false;
      if (!FitsWith(hdc, line.text, room, &fits)) return 0;
      if (fits) continue;
      const bool ok = (ellipsis & DT_PATH_ELLIPSIS) ? EllipsizePath(hdc, &line, room)
                                                    : EllipsizeEnd(hdc, &line, room, (ellipsis & DT_END_ELLIPSIS) == 0);
      if (!ok) return 0;
    }
  }
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(hdc, &tm)) return 0;
  const LONG lineHeight = tm.tmHeight;
  std::vector<LONG> widths;
  LONG widest = 0;
  for (const Line& line : lines) {
    LONG w = 0;
    if (!Measure(hdc, line.text, 0, line.text.size(), &w)) return 0;
    widths.push_back(w);
    widest = std::max(widest, w);
  }
  const LONG total = lineHeight * static_cast<LONG>(lines.size());
  if (format & DT_CALCRECT) {
    lprc->right = lprc->left + widest;
    lprc->bottom = lprc->top + total;
    return total;
  }
  LONG y = lprc->top;
  if (single && (format & DT_BOTTOM)) y = lprc->bottom - lineHeight;
  else if (single && (format & DT_VCENTER)) y = lprc->top + (lprc->bottom - lprc->top - lineHeight) / 2;
  UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  if (format & DT_RTLREADING) options |= ETO_RTLREADING;
  const bool drawText = !(format & DT_PREFIXONLY);
  const bool underline = !(format & (DT_HIDEPREFIX | DT_NOPREFIX));
  // On a right-to-left DC the line's box is mirrored with the shapes while
  // its text still reads left to right inside it (ExtTextOutW turns it): a
  // mnemonic's bar is placed from the box's other end, under its character.
  const auto dcObject = zv::gdi::Get<zv::gdi::DcObject>(hdc);
  const bool turnedText = dcObject && !dcObject->printer && (dcObject->layout & LAYOUT_RTL) &&
                          dcObject->pathState == zv::gdi::DcObject::PathState::kNone;
  // The text is placed from its top left corner, whatever alignment the DC holds.
  const UINT savedAlign = SetTextAlign(hdc, TA_LEFT | TA_TOP);
  const LONG firstY = y;
  for (size_t i = 0; i < lines.size(); ++i, y += lineHeight) {
    const Line& line = lines[i];
    LONG x = lprc->left;
    if (format & DT_CENTER) x = lprc->left + (lprc->right - lprc->left - widths[i]) / 2;
    else if (format & DT_RIGHT) x = lprc->right - widths[i];
    if (drawText) ExtTextOutW(hdc, x, y, options, lprc, line.text.data(), static_cast<UINT>(line.text.size()), nullptr);
    if (!underline) continue;
    // A mnemonic is underlined one pixel below the baseline, as wide as its
    // advance, in the text colour.
    for (size_t k = 0; k < line.text.size(); ++k) {
      if (!line.mnemonic[k]) continue;
      LONG before = 0, through = 0;
      if (!Measure(hdc, line.text, 0, k, &before) || !Measure(hdc, line.text, 0, k + 1, &through)) break;
      RECT bar{x + before, y + tm.tmAscent + 1, x + through, y + tm.tmAscent + 2};
      if (turnedText) bar.left = x + widths[i] - through, bar.right = x + widths[i] - before;
      if (options & ETO_CLIPPED) {
        bar.left = std::max(bar.left, lprc->left), bar.right = std::min(bar.right, lprc->right);
        if (bar.top < lprc->top || bar.bottom > lprc->bottom) continue;
      }
      if (bar.left >= bar.right) continue;
      HBRUSH ink = CreateSolidBrush(GetTextColor(hdc));
      if (ink) {
        FillRect(hdc, &bar, ink);
        DeleteObject(ink);
      }
    }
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
