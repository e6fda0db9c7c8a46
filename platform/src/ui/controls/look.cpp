// The classic look: edges by DrawEdge, faces and texts in the system colours.
#include "ui/controls/look.h"

#include "platform/wingdi_raster.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_metrics.h"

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

// The check mark: a 7 x 7 tick of 3-pixel strokes.
void Tick(HDC dc, int x, int y, COLORREF color) {
  static const int kColumns[7] = {2, 3, 4, 3, 2, 1, 0};  // top row of each column's 3-pixel run
  HBRUSH brush = CreateSolidBrush(color);
  for (int i = 0; i < 7; ++i) {
    RECT r{x + i, y + kColumns[i], x + i + 1, y + kColumns[i] + 3};
    FillRect(dc, &r, brush);
  }
  DeleteObject(brush);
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
    RECT e = edge;
    DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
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
  const int top = rc.top + (rc.bottom - rc.top - kMark) / 2;
  const int left = right ? rc.right - kMark : rc.left;
  RECT box{left, top, left + kMark, top + kMark};
  const int inside = ((state & (kPushed | kDisabled)) ? COLOR_BTNFACE : COLOR_WINDOW);
  if (!radio) {
    Fill(dc, box, inside);
    RECT e = box;
    DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
    if (state & (kChecked | kMixed))
      Tick(dc, box.left + 3, box.top + 3,
           GetSysColor((state & (kDisabled | kMixed)) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  } else {
    HPEN pen = CreatePen(0, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(inside));
    Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
    if (state & kChecked) {
      HBRUSH dot = CreateSolidBrush(GetSysColor((state & kDisabled) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
      SelectObject(dc, dot);
      SelectObject(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, box.left + 4, box.top + 4, box.left + 9, box.top + 9);
      SelectObject(dc, oldBrush);
      DeleteObject(dot);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  RECT t = rc;
  if (right)
    t.right = box.left - 4;
  else
    t.left = box.right + 4;
  Text(dc, t, text, font, state, DT_VCENTER | DT_SINGLELINE | (right ? DT_RIGHT : DT_LEFT));
  if ((state & kFocus) && !text.empty()) {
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
  FillRect(dc, &rc, background ? background : GetSysColorBrush(COLOR_BTNFACE));
  RECT m = Measure(dc, text.empty() ? u"X" : text, font, DT_SINGLELINE);
  const int h = m.bottom - m.top;
  RECT frame{rc.left, rc.top + h / 2, rc.right, rc.bottom};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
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

}  // namespace zv::look
