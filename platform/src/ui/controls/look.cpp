// The classic look: edges as DrawEdge draws them, faces and texts in the
// system colours.
#include "ui/controls/look.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

#include "gdi/gdi_blit.h"
#include "gdi/gdi_internal.h"
#include "gdi/gdi_transform.h"

#include "platform/wingdi_raster.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"
#include "ui/wm/wm_internal.h"

namespace zv::look {

namespace {

constexpr int kMark = 13;

void InflateRect(RECT* r, int dx, int dy) {
  r->left -= dx;
  r->top -= dy;
  r->right += dx;
  r->bottom += dy;
}
void OffsetRect(RECT* r, int dx, int dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}

void Fill(HDC dc, RECT rc, int color) { FillRect(dc, &rc, GetSysColorBrush(color)); }

void Text(HDC dc, RECT rc, const std::u16string& text, HFONT font, unsigned state, UINT format) {
  if (text.empty()) return;
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor((state & kDisabled) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, format);
  SelectObject(dc, old);
}

// The rectangle DrawText would take for a single line.
RECT Measure(HDC dc, const std::u16string& text, HFONT font, UINT format) {
  RECT r{0, 0, 0, 0};
  if (text.empty()) return r;
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
  SelectObject(dc, old);
  return r;
}

// The check mark: a 7 x 7 tick of 3-pixel strokes in a system colour.
void Tick(HDC dc, int x, int y, int color) {
  static const int kColumns[7] = {2, 3, 4, 3, 2, 1, 0};  // top row of each column's 3-pixel run
  HBRUSH brush = GetSysColorBrush(color);
  for (int i = 0; i < 7; ++i) {
    RECT r{x + i, y + kColumns[i], x + i + 1, y + kColumns[i] + 3};
    FillRect(dc, &r, brush);
  }
}

// The radio button's ring: a one-pixel solid pen of the shadow colour. The
// system colours never change, so it is made once, as a stock object the
// library keeps for its life (never deleted, not counted as a leak).
HPEN ShadowPen() {
  static const HPEN pen = [] {
    auto made = std::make_unique<zv::gdi::PenObject>(false);
    made->style = PS_SOLID;
    made->width = 1;
    made->brush.lb = LOGBRUSH{BS_SOLID, GetSysColor(COLOR_BTNSHADOW), 0};
    return static_cast<HPEN>(zv::gdi::Publish(std::move(made), true));
  }();
  return pen;
}

// A rectangle to fill with a solid system colour.
struct Part {
  RECTL rect;
  int color;
};

// Fills the parts in order straight into a bitmap DC in device units, each
// as PatRect copies a solid brush of its colour (cut to the bitmap and the
// DC's clip), all of them lying inside `bounds`; false, drawing nothing, for
// any other DC (a printer's, one with a world transform).
bool FillParts(HDC hdc, const RECTL& bounds, const Part* parts, size_t count) {
  const auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc);
  if (!dc || dc->printer || !dc->bitmap || !dc->bitmap->bits || zv::gdi::Transformed(*dc)) return false;
  const zv::gdi::DibView view = zv::gdi::DibView::OfDc(*dc);
  const uint32_t mask = view.ValueMask();
  // The bitmap's value of each colour met (at most a few), found once.
  constexpr size_t kColours = 6;
  int colours[kColours];
  uint32_t values[kColours];
  bool paints[kColours];
  size_t known = 0;
  const auto value = [&](int color, uint32_t* v) {
    for (size_t i = 0; i < known; ++i)
      if (colours[i] == color) {
        *v = values[i];
        return paints[i];
      }
    zv::gdi::BrushDesc brush;
    brush.lb = LOGBRUSH{BS_SOLID, GetSysColor(color), 0};
    const zv::gdi::PatternValues p = zv::gdi::PatternOf(brush, *dc, view);
    const bool solid = p.paints && p.values.size() == 1;
    *v = solid ? p.values[0] & mask : 0;
    if (known < kColours) colours[known] = color, values[known] = *v, paints[known] = solid, ++known;
    return solid;
  };
  zv::gdi::ForEachDrawableRect(*dc, bounds, [&](const RECTL& c) {
    for (size_t i = 0; i < count; ++i) {
      const RECTL& r = parts[i].rect;
      const LONG t = std::max<LONG>(r.top, c.top), b = std::min<LONG>(r.bottom, c.bottom);
      const LONG l = std::max<LONG>(r.left, c.left), rr = std::min<LONG>(r.right, c.right);
      uint32_t v = 0;
      if (t < b && l < rr && value(parts[i].color, &v)) view.FillRows(t, b, l, rr, v);
    }
  });
  return true;
}

// The edges drawn here (all four sides of rc, as DrawEdge draws them): the
// parts of each one-pixel border, outer then inner, the right and bottom
// sides taking the corners they share with the others.
size_t EdgeParts(RECT rc, UINT edge, Part* out) {
  struct Border {
    UINT bit;
    int topLeft, bottomRight;
  };
  const Border outer[] = {{BDR_RAISEDOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW},
                          {BDR_SUNKENOUTER, COLOR_3DSHADOW, COLOR_3DHILIGHT}};
  const Border inner[] = {{BDR_RAISEDINNER, COLOR_3DHILIGHT, COLOR_3DSHADOW},
                          {BDR_SUNKENINNER, COLOR_3DDKSHADOW, COLOR_3DLIGHT}};
  size_t n = 0;
  const auto border = [&](const Border& c) {
    const LONG l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    const RECTL sides[4] = {{l, t, l + 1, b - 1}, {l, t, r - 1, t + 1}, {r - 1, t, r, b}, {l, b - 1, r, b}};
    for (int i = 0; i < 4; ++i)
      if (sides[i].left < sides[i].right && sides[i].top < sides[i].bottom)
        out[n++] = Part{sides[i], i < 2 ? c.topLeft : c.bottomRight};
    ++rc.left, ++rc.top, --rc.right, --rc.bottom;
  };
  for (const Border* part : {outer, inner}) {
    const UINT bits = edge & (part[0].bit | part[1].bit);
    if (bits == part[0].bit) border(part[0]);
    else if (bits == part[1].bit) border(part[1]);
  }
  return n;
}

// DrawEdge(dc, rc, edge, BF_RECT) for the plain edges above, straight into
// a bitmap DC.
void Edge(HDC dc, const RECT& rc, UINT edge) {
  Part parts[8];
  const size_t n = EdgeParts(rc, edge, parts);
  if (n == 0 || FillParts(dc, RECTL{rc.left, rc.top, rc.right, rc.bottom}, parts, n)) return;
  RECT e = rc;
  DrawEdge(dc, &e, edge, BF_RECT);
}

// The radio button's mark as Ellipse draws it: the ring of a one-pixel
// pen round the 12 x 12 box, its inside, and the 5 x 5 dot 4 pixels in.
// Each band holds rows top to bottom - 1 of the box alike: the ring from
// left to right, the inside from insideLeft to insideRight (none when
// equal).
struct MarkBand {
  int8_t top, bottom, left, insideLeft, insideRight, right;
};
constexpr MarkBand kRing[] = {{0, 1, 4, 8, 8, 8},    {1, 2, 2, 4, 8, 10},  {2, 4, 1, 2, 10, 11},
                              {4, 8, 0, 1, 11, 12},  {8, 10, 1, 2, 10, 11}, {10, 11, 2, 4, 8, 10},
                              {11, 12, 4, 8, 8, 8}};
constexpr MarkBand kDot[] = {{4, 5, 5, 5, 5, 8}, {5, 8, 4, 4, 4, 9}, {8, 9, 5, 5, 5, 8}};

// The mark at box (left, top) with its inside colour and its dot's (none
// when negative), straight into a bitmap DC; false for any other DC.
bool RadioMark(HDC dc, const RECT& box, int inside, int dot) {
  Part parts[3 * std::size(kRing) + std::size(kDot)];
  size_t n = 0;
  const LONG x = box.left, y = box.top;
  const auto add = [&](int top, int bottom, int left, int right, int color) {
    if (left < right) parts[n++] = Part{RECTL{x + left, y + top, x + right, y + bottom}, color};
  };
  for (const MarkBand& m : kRing) {
    add(m.top, m.bottom, m.insideLeft, m.insideRight, inside);
    add(m.top, m.bottom, m.left, m.insideLeft, COLOR_BTNSHADOW);
    add(m.top, m.bottom, m.insideRight, m.right, COLOR_BTNSHADOW);
  }
  if (dot >= 0)
    for (const MarkBand& m : kDot) add(m.top, m.bottom, m.left, m.right, dot);
  return FillParts(dc, RECTL{x, y, x + kMark - 1, y + kMark - 1}, parts, n);
}

}  // namespace

HFONT FontOr(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

int FontHeight(HFONT font) {
  HDC dc = GetDC(nullptr);
  if (!dc) return 13;
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  TEXTMETRICW tm{};
  const bool ok = GetTextMetricsW(dc, &tm) != FALSE;
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return ok && tm.tmHeight > 0 ? tm.tmHeight : 13;
}

void PushButton(HDC dc, RECT rc, const std::u16string& text, HFONT font, unsigned state, HBRUSH face) {
  FillRect(dc, &rc, face ? face : GetSysColorBrush(COLOR_BTNFACE));
  RECT edge = rc;
  if (state & kDefault) {
    FrameRect(dc, &edge, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&edge, -1, -1);
  }
  if (state & kPushed) {
    FrameRect(dc, &edge, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    Edge(dc, edge, EDGE_RAISED);
  }
  RECT t = rc;
  if (state & kPushed) OffsetRect(&t, 1, 1);
  Text(dc, t, text, font, state, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (state & kFocus) {
    RECT f = rc;
    InflateRect(&f, -4, -4);
    DrawFocusRect(dc, &f);
  }
}

void CheckButton(HDC dc, RECT rc, const std::u16string& text, HFONT font, unsigned state, bool radio,
                 HBRUSH background) {
  FillRect(dc, &rc, background ? background : GetSysColorBrush(COLOR_BTNFACE));
  const bool right = (state & kRightText) != 0;
  RECT t = rc;
  if (right)
    t.right = rc.right - kMark - 4;
  else
    t.left = rc.left + kMark + 4;
  int top = rc.top + (rc.bottom - rc.top - kMark) / 2;
  UINT format = DT_VCENTER | DT_SINGLELINE;
  RECT block{};  // the focus rectangle of a wrapped text
  if (state & kMultiline) {
    // The wrapped text's block, and the mark beside its first line.
    RECT need = t;
    HGDIOBJ old = SelectObject(dc, FontOr(font));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need, DT_WORDBREAK | DT_CALCRECT);
    SelectObject(dc, old);
    const int height = need.bottom - need.top;
    if (state & kTextTop) t.top = rc.top;
    else if (state & kTextBottom) t.top = rc.bottom - height;
    else t.top = rc.top + (rc.bottom - rc.top - height) / 2;
    t.bottom = rc.bottom;
    top = t.top + (FontHeight(font) - kMark) / 2;
    format = DT_WORDBREAK;
    block = RECT{t.left - 1, t.top - 1, t.left + (need.right - need.left) + 1, t.top + height + 1};
    if (right) block.left = t.right - (need.right - need.left) - 1, block.right = t.right + 1;
  }
  const int left = right ? rc.right - kMark : rc.left;
  RECT box{left, top, left + kMark, top + kMark};
  const int inside = ((state & (kPushed | kDisabled)) ? COLOR_BTNFACE : COLOR_WINDOW);
  if (!radio) {
    Fill(dc, box, inside);
    Edge(dc, box, EDGE_SUNKEN);
    if (state & (kChecked | kMixed))
      Tick(dc, box.left + 3, box.top + 3, (state & (kDisabled | kMixed)) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
  } else if (!RadioMark(dc, box, inside,
                        (state & kChecked) ? ((state & kDisabled) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT) : -1)) {
    HGDIOBJ oldPen = SelectObject(dc, ShadowPen());
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(inside));
    Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
    if (state & kChecked) {
      SelectObject(dc, GetSysColorBrush((state & kDisabled) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
      SelectObject(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, box.left + 4, box.top + 4, box.left + 9, box.top + 9);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
  }
  Text(dc, t, text, font, state, format | (right ? DT_RIGHT : DT_LEFT));
  if ((state & kFocus) && !text.empty() && (state & kMultiline)) {
    DrawFocusRect(dc, &block);
  } else if ((state & kFocus) && !text.empty()) {
    RECT m = Measure(dc, text, font, DT_SINGLELINE);
    const int h = m.bottom - m.top;
    RECT f{t.left - 1, rc.top + (rc.bottom - rc.top - h) / 2 - 1, 0, 0};
    if (right) f.left = t.right - (m.right - m.left) - 1;
    f.right = f.left + (m.right - m.left) + 2;
    f.bottom = f.top + h + 2;
    DrawFocusRect(dc, &f);
  }
}

void GroupBox(HDC dc, RECT rc, const std::u16string& text, HFONT font, unsigned state, HBRUSH background) {
  // Only the frame and the caption: the inside belongs to the controls the
  // group holds, which a repaint of the group alone must not cover.
  static const std::u16string kLine(u"X");  // a caption's height when there is none
  RECT m = Measure(dc, text.empty() ? kLine : text, font, DT_SINGLELINE);
  const int h = m.bottom - m.top;
  RECT frame{rc.left, rc.top + h / 2, rc.right, rc.bottom};
  Edge(dc, frame, EDGE_ETCHED);
  if (text.empty()) return;
  RECT t{rc.left + 8, rc.top, rc.left + 8 + (m.right - m.left) + 4, rc.top + h};
  FillRect(dc, &t, background ? background : GetSysColorBrush(COLOR_BTNFACE));
  t.left += 2;
  Text(dc, t, text, font, state, DT_LEFT | DT_TOP | DT_SINGLELINE);
}

void CenteredBitmap(HDC dc, RECT rc, HBITMAP bitmap, bool disabled) {
  if (!bitmap) return;
  BITMAP bm{};
  if (!GetObjectW(bitmap, sizeof(bm), &bm)) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  const int x = rc.left + (rc.right - rc.left - bm.bmWidth) / 2;
  const int y = rc.top + (rc.bottom - rc.top - bm.bmHeight) / 2;
  BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  (void)disabled;
}

namespace {

// The glyphs of the caption buttons, a row of pixels to a string.
constexpr const char* kCloseGlyph[] = {"XX    XX", " XX  XX ", "  XXXX  ", "   XX   ",
                                       "  XXXX  ", " XX  XX ", "XX    XX"};
constexpr const char* kHelpGlyph[] = {" XXXX ", "XX  XX", "    XX", "   XX ", "  XX  ",
                                      "  XX  ", "      ", "  XX  ", "  XX  "};
constexpr const char* kMinGlyph[] = {"      ", "      ", "      ", "      ", "      ", "      ", "XXXXXX", "XXXXXX"};
constexpr const char* kMaxGlyph[] = {"XXXXXXXXX", "XXXXXXXXX", "X       X", "X       X", "X       X",
                                     "X       X", "X       X", "X       X", "XXXXXXXXX"};
constexpr const char* kRestoreGlyph[] = {"  XXXXXX", "  XXXXXX", "  X    X", "XXXXXX X", "XXXXXX X",
                                         "X    XXX", "X    X  ", "X    X  ", "XXXXXX  "};

template <size_t N>
void Glyph(HDC dc, const RECT& box, const char* const (&rows)[N], bool pushed, int color) {
  const int w = static_cast<int>(std::char_traits<char>::length(rows[0])), h = static_cast<int>(N);
  const int x0 = box.left + (box.right - box.left - w) / 2 + (pushed ? 1 : 0);
  const int y0 = box.top + (box.bottom - box.top - h) / 2 + (pushed ? 1 : 0);
  HBRUSH brush = GetSysColorBrush(color);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (rows[y][x] == 'X') {
        RECT px{x0 + x, y0 + y, x0 + x + 1, y0 + y + 1};
        FillRect(dc, &px, brush);
      }
}

template <size_t N>
void CaptionButton(HDC dc, RECT box, const char* const (&rows)[N], bool pushed) {
  if (box.right <= box.left || box.bottom <= box.top) return;
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  RECT e = box;
  DrawEdge(dc, &e, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  Glyph(dc, box, rows, pushed, COLOR_BTNTEXT);
}

// Fills the ring between `outer` and `inner` with a brush.
void Ring(HDC dc, const RECT& outer, const RECT& inner, HBRUSH brush) {
  const RECT parts[4] = {{outer.left, outer.top, outer.right, inner.top},
                         {outer.left, inner.bottom, outer.right, outer.bottom},
                         {outer.left, inner.top, inner.left, inner.bottom},
                         {inner.right, inner.top, outer.right, inner.bottom}};
  for (const RECT& r : parts)
    if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, brush);
}

HICON SmallIconOf(HWND h) {
  if (auto icon = reinterpret_cast<HICON>(SendMessageW(h, WM_GETICON, ICON_SMALL, 0))) return icon;
  if (auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(h, GCLP_HICONSM))) return icon;
  if (auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(h, GCLP_HICON))) return icon;
  return LoadIconW(nullptr, IDI_APPLICATION);
}

}  // namespace

void NonClient(HWND h, HDC dc) {
  zv::wm::NonClientLayout l;
  if (!zv::wm::NonClientLayoutOf(h, &l)) return;
  const DWORD style = l.style, ex = l.exStyle;
  // The frame: a raised edge, then the border colour (sizing frames) or the
  // face colour (dialog frames); a plain line for WS_BORDER alone.
  if (l.frameWidth > 0) {
    if ((style & (WS_THICKFRAME | WS_DLGFRAME)) || (ex & WS_EX_DLGMODALFRAME)) {
      RECT e = l.window;
      DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_ADJUST);
      const int fill = (style & WS_THICKFRAME) ? (l.active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER) : COLOR_BTNFACE;
      Ring(dc, e, l.inside, GetSysColorBrush(fill));
    } else {
      RECT e = l.window;
      FrameRect(dc, &e, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
  }
  if (l.caption.bottom > l.caption.top) {
    FillRect(dc, &l.caption, GetSysColorBrush(l.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT line{l.caption.left, l.caption.bottom, l.caption.right, l.caption.bottom + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNFACE));
    LONG textLeft = l.caption.left + 2;
    if (l.icon.right > l.icon.left) {
      if (HICON icon = SmallIconOf(h))
        DrawIconEx(dc, l.icon.left, l.icon.top, icon, l.icon.right - l.icon.left, l.icon.bottom - l.icon.top, 0,
                   nullptr, DI_NORMAL);
      textLeft = l.icon.right + 2;
    }
    const int pressed = zv::wm::PressedCaptionButton(h);
    CaptionButton(dc, l.close, kCloseGlyph, pressed == HTCLOSE);
    CaptionButton(dc, l.help, kHelpGlyph, pressed == HTHELP);
    CaptionButton(dc, l.minBox, kMinGlyph, pressed == HTMINBUTTON);
    if (style & WS_MAXIMIZE)
      CaptionButton(dc, l.maxBox, kRestoreGlyph, pressed == HTMAXBUTTON);
    else
      CaptionButton(dc, l.maxBox, kMaxGlyph, pressed == HTMAXBUTTON);
    if (l.hasText && l.textRight > textLeft) {
      const int length = GetWindowTextLengthW(h);
      std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
      text.resize(static_cast<size_t>(std::max(GetWindowTextW(h, text.data(), length + 1), 0)));
      NONCLIENTMETRICSW m{};
      m.cbSize = sizeof(m);
      HFONT font = nullptr;
      if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0)) {
        if (ex & WS_EX_TOOLWINDOW) m.lfCaptionFont = m.lfSmCaptionFont;
        font = CreateFontIndirectW(&m.lfCaptionFont);
      }
      HGDIOBJ old = SelectObject(dc, font ? font : FontOr(nullptr));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(l.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      RECT t{textLeft, l.caption.top, l.textRight, l.caption.bottom};
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, old);
      if (font) DeleteObject(font);
    }
  }
  // The edges round the client area (and its scroll bars).
  const int edge = zv::wm::EdgeWidth(ex);
  if (edge > 0) {
    const int sb = GetSystemMetrics(SM_CXVSCROLL), hb = GetSystemMetrics(SM_CYHSCROLL);
    RECT e = l.client;
    if (style & WS_VSCROLL) {
      if (ex & WS_EX_LEFTSCROLLBAR)
        e.left -= sb;
      else
        e.right += sb;
    }
    if (style & WS_HSCROLL) e.bottom += hb;
    e.left -= edge;
    e.top -= edge;
    e.right += edge;
    e.bottom += edge;
    if (ex & WS_EX_CLIENTEDGE) {
      RECT c = e;
      DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT);
      if (ex & WS_EX_STATICEDGE) {
        c = e;
        c.left += 2;
        c.top += 2;
        c.right -= 2;
        c.bottom -= 2;
        DrawEdge(dc, &c, BDR_SUNKENOUTER, BF_RECT);
      }
    } else {
      RECT c = e;
      DrawEdge(dc, &c, BDR_SUNKENOUTER, BF_RECT);
    }
  }
}

}  // namespace zv::look
