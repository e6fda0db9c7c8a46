// The progress bar. The position stays within the range; PBM_STEPIT past the
// upper end starts over from the lower one. A PBS_MARQUEE bar switched on by
// PBM_SETMARQUEE moves its block on a timer (every 30 ms unless told).
#include <algorithm>

#include "platform/commctrl_progress.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/bars.h"
#include "ui/controls/controls.h"

namespace zv::controls {

namespace {

using zv::bars::Style;

// WM_TIMER compares its wParam with this id, so ticks of other timers on the window leave the
// block alone.
constexpr UINT_PTR kMarqueeTimer = 1;
constexpr int kMarqueeStep = 8;  // pixels a marquee block moves each tick

// The message handler changes these fields and invalidates the window; Paint reads them and turns
// them into pixels. After each range or position message pos lies between low and high.
struct Progress {
  int low = 0, high = 100, pos = 0, step = 10;
  // CLR_DEFAULT stands for the system colours, which Paint looks up each time it draws.
  COLORREF bar = CLR_DEFAULT, bk = CLR_DEFAULT;
  bool marquee = false;
  // Start of the marquee block in pixels along the bar. It goes negative while the block slides in
  // from before the start.
  int offset = 0;
};

Progress* Get(HWND h) { return ControlData<Progress>(h); }

// Takes a long long so that a position plus a delta or step cannot overflow an int first. With
// high below low the upper bound becomes low, which keeps std::clamp's precondition and puts the
// position at low.
int Clamp(const Progress& p, long long v) { return static_cast<int>(std::clamp<long long>(v, p.low, std::max(p.low, p.high))); }

// Packs the limits into 16 bits each, so an upper limit of 100000 is reported as 34464.
// PBM_GETRANGE gives the full values.
LRESULT OldRange(const Progress& p) {
  return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.low), static_cast<WORD>(p.high))));
}

bool Vertical(HWND h) { return (Style(h) & PBS_VERTICAL) != 0; }

// Length of the bar inside its one-pixel edge, the same measure Paint takes from its inner
// rectangle; the marquee's wrap depends on the two agreeing.
int Length(HWND h) {
  RECT rc{};
  GetClientRect(h, &rc);
  return std::max<int>(0, (Vertical(h) ? rc.bottom : rc.right) - 2);
}

void Paint(HWND h, HDC dc, Progress& p) {
  RECT rc{};
  GetClientRect(h, &rc);
  // Only a brush created here is deleted below; the system colour brushes are shared and must
  // stay.
  HBRUSH bk = p.bk == CLR_DEFAULT ? nullptr : CreateSolidBrush(p.bk);
  FillRect(dc, &rc, bk ? bk : GetSysColorBrush(COLOR_BTNFACE));
  if (bk) DeleteObject(bk);
  RECT e = rc;
  DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
  RECT inner{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
  HBRUSH bar = p.bar == CLR_DEFAULT ? nullptr : CreateSolidBrush(p.bar);
  HBRUSH fill = bar ? bar : GetSysColorBrush(COLOR_HIGHLIGHT);
  const bool vertical = Vertical(h);
  const int length = vertical ? inner.bottom - inner.top : inner.right - inner.left;
  const int depth = vertical ? inner.right - inner.left : inner.bottom - inner.top;
  int from = 0, to = 0;  // pixels along the bar, from its start
  if ((Style(h) & PBS_MARQUEE) && p.marquee) {
    from = p.offset;
    to = p.offset + std::max(1, length / 4);
  } else if (p.high > p.low) {
    // With range 0 to 100, position 50 and a length of 198, the bar fills 99 pixels. The product
    // is taken in 64 bits because a wide range times the length can exceed an int.
    to = static_cast<int>(static_cast<long long>(p.pos - p.low) * length / (p.high - p.low));
  }
  // Cuts a marquee block that hangs over either end: for length 198 and offset -49 the block spans
  // -49 to 0 and nothing is drawn.
  from = std::clamp(from, 0, length);
  to = std::clamp(to, 0, length);
  // Maps a stretch measured from the bar's start to a rectangle; a vertical bar starts at the
  // bottom and grows upwards.
  auto segment = [&](int a, int b) {
    RECT r = vertical ? RECT{inner.left, inner.bottom - b, inner.right, inner.bottom - a}
                      : RECT{inner.left + a, inner.top, inner.left + b, inner.bottom};
    FillRect(dc, &r, fill);
  };
  if (Style(h) & PBS_SMOOTH) {
    if (to > from) segment(from, to);
  } else {
    // Blocks two thirds of the bar's depth long, two pixels apart.
    const int block = std::max(2, depth * 2 / 3), pitch = block + 2;
    // Starts on a multiple of the pitch so that the blocks keep fixed places while a marquee moves
    // over them. At depth 15 a block is 10 and the pitch 12; from 30 the loop begins at 24 and
    // first fills 30 to 34.
    for (int a = from - from % pitch; a < to; a += pitch) {
      const int b = std::min(a + block, to);
      if (b > std::max(a, from)) segment(std::max(a, from), b);
    }
  }
  if (bar) DeleteObject(bar);
}

LRESULT ProgressProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  LRESULT life = 0;
  if (ControlDataLife<Progress>(h, m, w, l, &life)) return life;
  Progress* p = Get(h);
  if (!p) return DefWindowProcW(h, m, w, l);
  switch (m) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      const LRESULT old = OldRange(*p);
      if (m == PBM_SETRANGE) {
        // This message carries both limits as unsigned 16-bit halves of lParam; negative or larger
        // limits need PBM_SETRANGE32.
        p->low = LOWORD(l);
        p->high = HIWORD(l);
      } else {
        p->low = static_cast<int>(w);
        p->high = static_cast<int>(l);
      }
      p->pos = Clamp(*p, p->pos);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case PBM_GETRANGE:
      if (l) *reinterpret_cast<PBRANGE*>(l) = PBRANGE{p->low, p->high};
      return w ? p->low : p->high;
    case PBM_SETPOS:
    case PBM_DELTAPOS: {
      const int old = p->pos;
      // For PBM_DELTAPOS the cast to int restores the sign of a negative delta carried in wParam.
      p->pos = Clamp(*p, m == PBM_SETPOS ? static_cast<int>(w) : static_cast<long long>(p->pos) + static_cast<int>(w));
      if (p->pos != old) InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case PBM_SETSTEP: {
      const int old = p->step;
      p->step = static_cast<int>(w);
      return old;
    }
    case PBM_STEPIT: {
      const int old = p->pos;
      long long next = static_cast<long long>(p->pos) + p->step;
      // From 95 a step of 10 in 0 to 100 reaches 105 and wraps to 5; from 5 a step of -10 wraps to
      // 95. Landing exactly on a limit stays there. The high > low test also keeps the remainder
      // from dividing by zero.
      if (next > p->high && p->high > p->low)
        next = p->low + (next - p->low) % (static_cast<long long>(p->high) - p->low);
      else if (next < p->low && p->high > p->low)
        next = p->high - (p->low - next) % (static_cast<long long>(p->high) - p->low);
      p->pos = Clamp(*p, next);
      InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case PBM_GETPOS:
      return p->pos;
    case PBM_SETBARCOLOR:
    case PBM_SETBKCOLOR: {
      COLORREF& c = m == PBM_SETBARCOLOR ? p->bar : p->bk;
      const COLORREF old = c;
      c = static_cast<COLORREF>(l);
      InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case PBM_SETMARQUEE:
      if (!(Style(h) & PBS_MARQUEE)) return FALSE;
      p->marquee = w != 0;
      if (p->marquee) {
        // Setting the timer again with the same id replaces the running one, so a repeated
        // PBM_SETMARQUEE just changes the interval.
        SetTimer(h, kMarqueeTimer, l ? static_cast<UINT>(l) : 30u, nullptr);
      } else {
        KillTimer(h, kMarqueeTimer);
        p->offset = 0;
      }
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case WM_TIMER:
      if (w == kMarqueeTimer && p->marquee) {
        p->offset += kMarqueeStep;
        // Past the end the block restarts one block length before the start, so it slides in
        // gradually: for length 198, offset 200 becomes -49.
        if (p->offset >= Length(h)) p->offset = -std::max(1, Length(h) / 4);
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so a separate erase would only add flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintMessage(h, m, w, [&](HDC dc) { Paint(h, dc, *p); });
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

// The initialiser runs the registration during static initialisation; the comma expression just
// supplies a value for the constant.
const bool kRegistered =
    (RegisterControlClass(PROGRESS_CLASSW, ProgressProc, CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS, IDC_ARROW), true);

}  // namespace

int ProgressMarqueeOffset(HWND progress) {
  char16_t cls[32] = {};
  GetClassNameW(progress, cls, 32);
  // The class is checked before Get, which would otherwise read another control's data as a
  // Progress.
  if (std::u16string(cls) != PROGRESS_CLASSW) return -1;
  Progress* p = Get(progress);
  return p && p->marquee ? p->offset : -1;
}

}  // namespace zv::controls
