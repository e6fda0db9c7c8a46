// The trackbar control. Arrow keys move the thumb by the line size, Page Up
// and Page Down by the page size, Home and End to the ends; a click on the
// channel moves it a page toward the click; the thumb dragged tracks the
// pointer. Each move tells the parent (WM_HSCROLL, or WM_VSCROLL with
// TBS_VERT) with its TB_ code, and the end of a key press or drag with
// TB_ENDTRACK. TBM_SETPOS tells nobody.
#include <algorithm>
#include <vector>

#include "platform/commctrl_trackbar.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/bars.h"
#include "ui/controls/controls.h"

namespace zv::controls {

namespace {

using zv::bars::Style;

// This is the thumb's extent along the channel. Being odd, it leaves five pixels on either side of
// the centre pixel, so Thumb covers at - 5 up to but not including at + 6.
constexpr int kThumbWidth = 11;  // across the channel's direction: the thumb's length
constexpr int kEnd = 8;          // the channel's distance from each end

// State of one control. The setters may leave min above max for a while, because the two ends can
// arrive in separate messages, so code that clamps or divides by the range has to cope with max <=
// min.
struct Trackbar {
  int min = 0, max = 100, pos = 0;
  int freq = 1;
  int page = 20, line = 1;
  int thumbLength = 20;
  std::vector<int> tics;
  bool focused = false;
  bool dragging = false;
  int grab = 0;  // the pointer's distance from the thumb's centre when grabbed
  bool paging = false;
};

Trackbar* Get(HWND h) { return ControlData<Trackbar>(h); }
bool Vertical(HWND h) { return (Style(h) & TBS_VERT) != 0; }

// The channel is four pixels thick and lies so that the thumb, centred on it, keeps off the
// window's edge. With thumbLength 20 and neither TBS_BOTH nor TBS_TOP, y is 12, the middle is 14
// and the thumb spans 4 to 24. TBS_TOP mirrors that from the bottom edge. The max with kEnd + 1
// keeps the channel at least one pixel long in a tiny window.
RECT Channel(HWND h, const Trackbar& t) {
  RECT rc{};
  GetClientRect(h, &rc);
  const DWORD style = Style(h);
  if (Vertical(h)) {
    int x = (style & TBS_BOTH) ? rc.right / 2 - 2 : (style & TBS_LEFT) ? rc.right - t.thumbLength / 2 - 6 : t.thumbLength / 2 + 2;
    return RECT{x, kEnd, x + 4, std::max<LONG>(kEnd + 1, rc.bottom - kEnd)};
  }
  int y = (style & TBS_BOTH) ? rc.bottom / 2 - 2 : (style & TBS_TOP) ? rc.bottom - t.thumbLength / 2 - 6 : t.thumbLength / 2 + 2;
  return RECT{kEnd, y, std::max<LONG>(kEnd + 1, rc.right - kEnd), y + 4};
}

// The centre of the thumb for a value, along the channel.
int Place(HWND h, const Trackbar& t, int value) {
  RECT c = Channel(h, t);
  // One less than the channel's pixel count, so that max lands on the last pixel inside it. A
  // channel from 8 to 109 gives length 100: in a range of 0 to 100, value 50 is at 58 and 100 at
  // 108.
  const int from = Vertical(h) ? c.top : c.left, length = (Vertical(h) ? c.bottom - c.top : c.right - c.left) - 1;
  // An empty or reversed range has no scale and would divide by zero, so the thumb rests at the
  // start.
  if (t.max <= t.min) return from;
  return from + static_cast<int>(static_cast<long long>(value - t.min) * length / (t.max - t.min));
}

// The inverse of Place, rounding to the nearest value by adding half the length before dividing.
// With a range of 0 to 10 and length 100, 37 pixels along gives (370 + 50) / 100 = 4, and 34 gives
// 390 / 100 = 3. The clamp takes care of a pointer dragged past either end.
int ValueAt(HWND h, const Trackbar& t, int along) {
  RECT c = Channel(h, t);
  const int from = Vertical(h) ? c.top : c.left, length = (Vertical(h) ? c.bottom - c.top : c.right - c.left) - 1;
  if (length <= 0 || t.max <= t.min) return t.min;
  const long long v = t.min + (static_cast<long long>(along - from) * (t.max - t.min) + length / 2) / length;
  return static_cast<int>(std::clamp<long long>(v, t.min, t.max));
}

// Each far edge is the near edge plus the full size, not the centre plus half, so odd sizes lose
// no pixel to the division: a thumbLength of 21 runs from mid - 10 to mid + 11.
RECT Thumb(HWND h, const Trackbar& t) {
  RECT c = Channel(h, t);
  const int at = Place(h, t, t.pos);
  if (Vertical(h)) {
    const int mid = (c.left + c.right) / 2;
    return RECT{mid - t.thumbLength / 2, at - kThumbWidth / 2, mid - t.thumbLength / 2 + t.thumbLength,
                at - kThumbWidth / 2 + kThumbWidth};
  }
  const int mid = (c.top + c.bottom) / 2;
  return RECT{at - kThumbWidth / 2, mid - t.thumbLength / 2, at - kThumbWidth / 2 + kThumbWidth,
              mid - t.thumbLength / 2 + t.thumbLength};
}

// The position travels only with the two thumb codes, and as 16 bits: 70000 would arrive as 4464.
// For other codes, or wide ranges, the parent has to ask with TBM_GETPOS.
void Tell(HWND h, WORD code, int pos) {
  const bool withPos = code == TB_THUMBPOSITION || code == TB_THUMBTRACK;
  zv::bars::Scroll(h, Vertical(h), code, withPos ? static_cast<WORD>(pos) : 0);
}

// The new position is stored before the parent is told, so a handler that asks TBM_GETPOS sees it.
// Telling comes last because the handler may destroy the control, after which t must not be
// touched. The notice goes out even when the clamp leaves the position unchanged, as with an arrow
// key at the end.
void MoveTo(HWND h, Trackbar& t, int value, WORD code) {
  t.pos = std::clamp(value, t.min, std::max(t.min, t.max));
  InvalidateRect(h, nullptr, FALSE);
  Tell(h, code, t.pos);
}

void Paint(HWND h, HDC dc, Trackbar& t) {
  RECT rc{};
  GetClientRect(h, &rc);
  HWND parent = GetParent(h);
  // The parent may choose the background brush, as it can for a static control. Without a parent
  // or an answer, the button face colour is used.
  HBRUSH bk = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                             reinterpret_cast<LPARAM>(h)))
                     : nullptr;
  FillRect(dc, &rc, bk ? bk : GetSysColorBrush(COLOR_BTNFACE));
  RECT c = Channel(h, t);
  RECT e = c;
  DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
  const DWORD style = Style(h);
  if (!(style & TBS_NOTICKS)) {
    // The two end ticks are drawn with or without TBS_AUTOTICKS.
    std::vector<int> values{t.min, t.max};
    if (style & TBS_AUTOTICKS) {
      // More ticks than the channel has pixels mark every pixel anyway: a
      // multiple of the frequency keeps the count to the channel's length.
      const long long span = static_cast<long long>(t.max) - t.min;
      const long long pixels = std::max<long long>(1, Vertical(h) ? c.bottom - c.top : c.right - c.left);
      long long freq = std::max(1, t.freq);
      // For a range of 0 to 1000000 with frequency 1 on 100 pixels, the factor is (1000000 + 99) /
      // 100 = 10000, which leaves 99 inner ticks instead of 999999.
      if (span / freq > pixels) freq *= (span / freq + pixels - 1) / pixels;
      // The counter is 64 bits wide, so the last step past a max near the top of int cannot wrap
      // and loop on.
      for (long long v = t.min + freq; v < t.max; v += freq) values.push_back(static_cast<int>(v));
    }
    // The range may have shrunk since these ticks were set. Those now outside it stay in the list
    // undrawn, and show again if the range grows back.
    for (int v : t.tics)
      if (v > t.min && v < t.max) values.push_back(v);
    HBRUSH tick = GetSysColorBrush(COLOR_BTNTEXT);
    // Ticks are set off from the thumb's sides, which do not depend on the position, so they stay
    // put while the thumb moves.
    const RECT th = Thumb(h, t);
    for (int v : values) {
      const int at = Place(h, t, v);
      // The first side is below or right of the thumb, the second above or left. TBS_TOP serves
      // for vertical bars too, since TBS_LEFT has the same value.
      const bool first = (style & TBS_BOTH) || !(style & TBS_TOP), second = (style & TBS_BOTH) || (style & TBS_TOP);
      if (Vertical(h)) {
        if (first) {
          RECT r{th.right + 2, at, th.right + 5, at + 1};
          FillRect(dc, &r, tick);
        }
        if (second) {
          RECT r{th.left - 5, at, th.left - 2, at + 1};
          FillRect(dc, &r, tick);
        }
      } else {
        if (first) {
          RECT r{at, th.bottom + 2, at + 1, th.bottom + 5};
          FillRect(dc, &r, tick);
        }
        if (second) {
          RECT r{at, th.top - 5, at + 1, th.top - 2};
          FillRect(dc, &r, tick);
        }
      }
    }
  }
  if (!(style & TBS_NOTHUMB)) {
    RECT th = Thumb(h, t);
    FillRect(dc, &th, GetSysColorBrush(t.dragging ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
    RECT te = th;
    DrawEdge(dc, &te, EDGE_RAISED, BF_RECT);
  }
  if (t.focused) {
    RECT f = rc;
    DrawFocusRect(dc, &f);
  }
}

LRESULT TrackbarProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  LRESULT life = 0;
  if (ControlDataLife<Trackbar>(h, m, w, l, &life)) return life;
  Trackbar* t = Get(h);
  if (!t) return DefWindowProcW(h, m, w, l);
  auto redraw = [&](bool yes) {
    if (yes) InvalidateRect(h, nullptr, FALSE);
  };
  switch (m) {
    case TBM_GETPOS:
      return t->pos;
    case TBM_GETRANGEMIN:
      return t->min;
    case TBM_GETRANGEMAX:
      return t->max;
    case TBM_SETPOS:
      t->pos = std::clamp(static_cast<int>(l), t->min, std::max(t->min, t->max));
      redraw(w != 0);
      return 0;
    case TBM_SETRANGE:
      // Both halves are read as signed 16-bit numbers, so 0xFFF6 means -10. A wider range has to
      // come through TBM_SETRANGEMIN and TBM_SETRANGEMAX.
      t->min = static_cast<short>(LOWORD(l));
      t->max = static_cast<short>(HIWORD(l));
      t->pos = std::clamp(t->pos, t->min, std::max(t->min, t->max));
      redraw(w != 0);
      return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
      (m == TBM_SETRANGEMIN ? t->min : t->max) = static_cast<int>(l);
      // If a new min passes the old max, the position goes to min: with 0 to 100, setting min to
      // 200 puts it at 200 until max follows. The inner max is needed because std::clamp requires
      // its bounds in order.
      t->pos = std::clamp(t->pos, t->min, std::max(t->min, t->max));
      redraw(w != 0);
      return 0;
    case TBM_SETTICFREQ:
      t->freq = std::max(1, static_cast<int>(w));
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case TBM_SETTIC:
      if (static_cast<int>(l) < t->min || static_cast<int>(l) > t->max) return FALSE;
      t->tics.push_back(static_cast<int>(l));
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    case TBM_CLEARTICS:
      t->tics.clear();
      redraw(w != 0);
      return 0;
    case TBM_GETNUMTICS: {
      if (Style(h) & TBS_NOTICKS) return 0;
      int n = 2 + static_cast<int>(t->tics.size());
      // Counts the multiples of the frequency strictly between the ends: 0 to 100 by 10 gives 99 /
      // 10 = 9, so 11 with the end ticks. This is the number asked for, not the number Paint draws
      // when it thins them.
      if (Style(h) & TBS_AUTOTICKS) n += std::max(0, (t->max - t->min - 1) / std::max(1, t->freq));
      return n;
    }
    case TBM_SETPAGESIZE: {
      const int old = t->page;
      t->page = static_cast<int>(l);
      return old;
    }
    case TBM_GETPAGESIZE:
      return t->page;
    case TBM_SETLINESIZE: {
      const int old = t->line;
      t->line = static_cast<int>(l);
      return old;
    }
    case TBM_GETLINESIZE:
      return t->line;
    case TBM_SETTHUMBLENGTH:
      t->thumbLength = std::max(1, static_cast<int>(w));
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case TBM_GETTHUMBLENGTH:
      return t->thumbLength;
    case TBM_GETTHUMBRECT:
      if (l) *reinterpret_cast<RECT*>(l) = Thumb(h, *t);
      return 0;
    case TBM_GETCHANNELRECT:
      if (l) *reinterpret_cast<RECT*>(l) = Channel(h, *t);
      return 0;
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move the focus between its controls.
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      t->focused = m == WM_SETFOCUS;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN:
      switch (w) {
        case VK_LEFT:
        case VK_UP:
          MoveTo(h, *t, t->pos - t->line, TB_LINEUP);
          return 0;
        case VK_RIGHT:
        case VK_DOWN:
          MoveTo(h, *t, t->pos + t->line, TB_LINEDOWN);
          return 0;
        case VK_PRIOR:
          MoveTo(h, *t, t->pos - t->page, TB_PAGEUP);
          return 0;
        case VK_NEXT:
          MoveTo(h, *t, t->pos + t->page, TB_PAGEDOWN);
          return 0;
        case VK_HOME:
          MoveTo(h, *t, t->min, TB_TOP);
          return 0;
        case VK_END:
          MoveTo(h, *t, t->max, TB_BOTTOM);
          return 0;
        default:
          return DefWindowProcW(h, m, w, l);
      }
    // A held key repeats WM_KEYDOWN, and so its line or page notices, but comes up once. That
    // makes TB_ENDTRACK the parent's sign that the change is finished.
    case WM_KEYUP:
      switch (w) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
          Tell(h, TB_ENDTRACK, t->pos);
          return 0;
        default:
          return DefWindowProcW(h, m, w, l);
      }
    case WM_LBUTTONDOWN: {
      SetFocus(h);
      // Changing the focus runs handlers that may destroy the control, so its state is looked up
      // again before use.
      if (!(t = Get(h))) return 0;
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      const RECT th = Thumb(h, *t);
      const int along = Vertical(h) ? p.y : p.x;
      const int centre = Vertical(h) ? (th.top + th.bottom) / 2 : (th.left + th.right) / 2;
      // With the capture, moves and the release still arrive when the pointer leaves the window.
      SetCapture(h);
      if (zv::bars::Inside(th, p)) {
        t->dragging = true;
        // Keeping the offset stops the thumb from jumping to centre itself under the pointer:
        // grabbed three pixels right of centre, it is later placed from along - 3.
        t->grab = along - Place(h, *t, t->pos);
        InvalidateRect(h, nullptr, FALSE);
      } else {
        // Set before the move is told, since the parent may destroy the control then. It lets the
        // release send TB_ENDTRACK without a TB_THUMBPOSITION.
        t->paging = true;
        if (along < centre)
          MoveTo(h, *t, t->pos - t->page, TB_PAGEUP);
        else
          MoveTo(h, *t, t->pos + t->page, TB_PAGEDOWN);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (t->dragging) {
        const int along = Vertical(h) ? GET_Y_LPARAM(l) : GET_X_LPARAM(l);
        const int v = ValueAt(h, *t, along - t->grab);
        // On a short range many pixels share a value, and the parent hears of a move only when the
        // value changes.
        if (v != t->pos) MoveTo(h, *t, v, TB_THUMBTRACK);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (t->dragging || t->paging) {
        const bool dragged = t->dragging;
        const int pos = t->pos;
        // The flags are cleared before the capture is released, because ReleaseCapture sends
        // WM_CAPTURECHANGED straight back here and that nested call must find nothing to finish.
        // The position and the kind of press were copied above for the notices that follow.
        t->dragging = t->paging = false;
        if (m == WM_LBUTTONUP && GetCapture() == h) ReleaseCapture();
        InvalidateRect(h, nullptr, FALSE);
        // The parent may destroy the control on the first notice.
        if (dragged) Tell(h, TB_THUMBPOSITION, pos);
        if (IsWindow(h)) Tell(h, TB_ENDTRACK, pos);
      }
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so a separate erase would only flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintMessage(h, m, w, [&](HDC dc) { Paint(h, dc, *t); });
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

// The class is registered as a side effect of initialising this constant when the program or
// library loads.
const bool kRegistered = RegisterBarClass(TRACKBAR_CLASSW, TrackbarProc);

}  // namespace

}  // namespace zv::controls
