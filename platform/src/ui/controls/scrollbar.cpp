// Scroll bars: the ScrollBar class (horizontal or vertical bars, size boxes)
// and the bars of windows with WS_HSCROLL or WS_VSCROLL, drawn in their
// non-client area. Both keep a range, a page and a position; a press on an
// arrow or a page area sends its SB_ code at once and again on the clock
// while the button is held (first after kFirstRepeatMs, then every
// kRepeatMs), dragging the thumb sends SB_THUMBTRACK, releasing it
// SB_THUMBPOSITION, and every press ends with SB_ENDSCROLL.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_scrollbar.h"
#include "ui/controls/controls.h"
#include "ui/wm/wm_internal.h"

namespace zv::controls {
namespace {

constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 50;
constexpr UINT_PTR kTimerId = 0x5C40;
// The smallest thumb in pixels, unless the bar itself is thinner than this.
constexpr int kMinThumb = 8;

// Apply keeps min <= max, the page no larger than the number of positions, and pos between min and
// MaxPos. Code that changes the range, page or position of a stored bar goes through it.
struct Bar {
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
  // Where the thumb is being dragged to, valid while tracking is set. A drag leaves pos alone: the
  // owner moves it by setting the position in answer to the scroll messages.
  int trackPos = 0;
  UINT arrows = ESB_ENABLE_BOTH;  // ESB_DISABLE_ bits
  bool tracking = false;
};

struct WindowBars {
  Bar bar[2];  // SB_HORZ, SB_VERT
};

// Guards the map of window bars; a control's Bar hangs on its window and is not covered. Release
// it before sending messages or changing a window's frame: handlers may call SetScrollInfo, which
// locks it again, and the mutex is not recursive.
std::mutex g_mu;
std::map<HWND, WindowBars>& Bars() {
  // Allocated once and not freed, so the map stays usable while other static objects are being
  // destroyed.
  static auto* bars = new std::map<HWND, WindowBars>;
  return *bars;
}

DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); }

// The control's Bar pointer is kept in the window's extra bytes. It is null before WM_NCCREATE and
// after WM_NCDESTROY, so callers test it.
Bar* ControlBar(HWND h) { return reinterpret_cast<Bar*>(GetWindowLongPtrW(h, 0)); }

// The highest position that still shows a full last page: range 0 to 100 with page 10 ends at 91.
// A page of 0 or 1 leaves it at max.
int MaxPos(const Bar& b) { return std::max(b.min, b.max - std::max(static_cast<int>(b.page) - 1, 0)); }
// False once the page covers every position: for 0 to 100, page 100 can still scroll by one, page
// 101 cannot.
bool Scrollable(const Bar& b) { return b.max > b.min && b.page <= static_cast<UINT>(b.max - b.min); }

// Applies the masked fields; answers the position.
int Apply(Bar& b, const SCROLLINFO& si) {
  // The order matters: the range bounds the page, and both bound the position. A reversed range
  // collapses to the single value nMin.
  if (si.fMask & SIF_RANGE) {
    b.min = si.nMin;
    b.max = std::max(si.nMin, si.nMax);
  }
  // Counts the positions in 64 bits, since the full int range has one more than a UINT can hold;
  // that case is capped.
  const UINT span = static_cast<UINT>(static_cast<long long>(b.max) - b.min + 1 > 0xFFFFFFFFll
                                          ? 0xFFFFFFFFu
                                          : static_cast<long long>(b.max) - b.min + 1);
  if (si.fMask & SIF_PAGE) b.page = si.nPage;
  // The page and position are limited even when their mask bits are absent, because a new range
  // alone can leave them outside. With page 10 and position 91, shrinking 0 to 100 down to 0 to 50
  // moves the position to 41.
  if (b.page > span) b.page = span;
  if (si.fMask & SIF_POS) b.pos = si.nPos;
  b.pos = std::clamp(b.pos, b.min, MaxPos(b));
  return b.pos;
}

void Fill(const Bar& b, SCROLLINFO* si) {
  if (si->fMask & SIF_RANGE) {
    si->nMin = b.min;
    si->nMax = b.max;
  }
  if (si->fMask & SIF_PAGE) si->nPage = b.page;
  if (si->fMask & SIF_POS) si->nPos = b.pos;
  // Outside a drag the track position reads as the ordinary position.
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = b.tracking ? b.trackPos : b.pos;
}

// A window's bar, made on first use (0 to 100 when the window has the
// bar's style, as Windows starts them).
Bar& WindowBarLocked(HWND h, int which) {
  // The caller holds g_mu, and uses the returned reference only while it does: WM_NCDESTROY erases
  // the entry under the same lock.
  auto& bars = Bars();
  auto it = bars.find(h);
  if (it == bars.end()) {
    // Entries whose windows are gone are swept out before the map grows past 64. Live windows keep
    // theirs, so 64 is no upper limit.
    if (bars.size() >= 64) {
      for (auto j = bars.begin(); j != bars.end();) j = IsWindow(j->first) ? std::next(j) : bars.erase(j);
    }
    WindowBars fresh;
    // The style counts only when the entry is made; a bar shown later keeps the range already
    // stored.
    const DWORD style = StyleOf(h);
    if (style & WS_HSCROLL) fresh.bar[0].max = 100;
    if (style & WS_VSCROLL) fresh.bar[1].max = 100;
    it = bars.emplace(h, fresh).first;
  }
  return it->second.bar[which == SB_VERT ? 1 : 0];
}

bool HasWindowBar(HWND h, int which) {
  std::lock_guard<std::mutex> lock(g_mu);
  // An existing entry is enough, so the values of a bar hidden by its style can still be read.
  return Bars().count(h) > 0 || (StyleOf(h) & (which == SB_VERT ? WS_VSCROLL : WS_HSCROLL));
}

// --- Geometry ---------------------------------------------------------------

enum Part { kNoPart, kLineUp, kLineDown, kPageUp, kPageDown, kThumb };

// Without a thumb the page and thumb rectangles stay empty and only the arrows can be hit.
// Painting and hit testing both work from this result, so what is drawn and what is pressed agree.
struct Layout {
  RECT up{}, down{}, pageUp{}, pageDown{}, thumb{};
  bool hasThumb = false;
  int trackStart = 0, trackLength = 0, thumbLength = 0;
};

RECT Span(const RECT& r, bool vertical, int from, int to) {
  return vertical ? RECT{r.left, from, r.right, to} : RECT{from, r.top, to, r.bottom};
}

Layout LayOut(const RECT& r, bool vertical, const Bar& b, bool enabled, int thumbAt = INT32_MIN) {
  Layout l;
  const int start = vertical ? r.top : r.left, end = vertical ? r.bottom : r.right;
  const int length = end - start, thick = vertical ? r.right - r.left : r.bottom - r.top;
  // Arrows are square until the bar is too short for two of them; then each takes half. A bar 20
  // long and 17 thick gets arrows of 10 and no track.
  const int arrow = std::min(thick, length / 2);
  l.up = Span(r, vertical, start, start + arrow);
  l.down = Span(r, vertical, end - arrow, end);
  l.trackStart = start + arrow;
  l.trackLength = length - 2 * arrow;
  const bool usable = enabled && b.arrows != ESB_DISABLE_BOTH && b.max > b.min;
  if (usable && l.trackLength > 0) {
    const long long span = static_cast<long long>(b.max) - b.min + 1;
    // The thumb takes the page's share of the track: 100 pixels, range 0 to 100 and page 10 give
    // 100 * 10 / 101 = 9. Page 0 means no proportion, and the thumb is as long as the bar is
    // thick.
    int thumb = b.page ? static_cast<int>(l.trackLength * static_cast<long long>(b.page) / span) : thick;
    thumb = std::max(thumb, std::min(kMinThumb, thick));
    // A thumb that would fill the track is left out, and the page areas with it.
    if (thumb < l.trackLength) {
      l.hasThumb = true;
      l.thumbLength = thumb;
      const int room = l.trackLength - thumb;
      const long long range = static_cast<long long>(MaxPos(b)) - b.min;
      const int at = thumbAt == INT32_MIN ? (b.tracking ? b.trackPos : b.pos) : thumbAt;
      // Scales the position to the pixels the thumb can travel. In the example above the room is
      // 91 and MaxPos is 91, so position 45 puts the thumb 45 pixels in. DragPosition does the
      // reverse, and the two must change together.
      const int offset = range > 0 ? static_cast<int>((static_cast<long long>(at) - b.min) * room / range) : 0;
      const int t0 = l.trackStart + std::clamp(offset, 0, room);
      l.thumb = Span(r, vertical, t0, t0 + thumb);
      l.pageUp = Span(r, vertical, l.trackStart, t0);
      l.pageDown = Span(r, vertical, t0 + thumb, l.trackStart + l.trackLength);
    }
  }
  return l;
}

// The right and bottom edges are excluded, so a point on the border of two neighbouring parts
// belongs to just one.
bool In(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

Part PartAt(const Layout& l, POINT p) {
  if (In(l.up, p)) return kLineUp;
  if (In(l.down, p)) return kLineDown;
  if (!l.hasThumb) return kNoPart;
  if (In(l.thumb, p)) return kThumb;
  if (In(l.pageUp, p)) return kPageUp;
  if (In(l.pageDown, p)) return kPageDown;
  return kNoPart;
}

// A window's bars lie in the coordinates of its window DC: from the
// window's top left corner, or for a right-to-left window from its top
// right one (x leftwards), so that a mirrored window's horizontal bar has
// its left arrow and its start at the right. Painting and presses both
// measure there.
RECT ToBarSpace(const RECT& screen, const RECT& wr, bool mirrored) {
  // Measures x leftwards from the window's right edge, swapping left and right. With that edge at
  // 500, a bar from 480 to 497 on the screen becomes 3 to 20.
  if (mirrored) return RECT{wr.right - screen.right, screen.top - wr.top, wr.right - screen.left, screen.bottom - wr.top};
  return RECT{screen.left - wr.left, screen.top - wr.top, screen.right - wr.left, screen.bottom - wr.top};
}

// A window's bar in its window DC's coordinates; false when it has none
// shown.
bool WindowBarRect(HWND h, int which, RECT* out) {
  auto& s = zv::wm::S();
  // The window manager's lock is held for the whole calculation, as the Locked helpers and the
  // Window pointer require.
  std::lock_guard<std::mutex> lock(s.mu);
  zv::wm::Window* w = zv::wm::LiveLocked(h);
  if (!w) return false;
  const RECT c = zv::wm::ClientScreenRectLocked(*w);
  const RECT wr = zv::wm::WindowScreenRectLocked(*w);
  const bool mirrored = zv::wm::MirroredLocked(*w);
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  RECT screen;
  if (which == SB_VERT) {
    if (!(w->style & WS_VSCROLL)) return false;
    // Mirroring swaps the side: the bar is at the left when exactly one of WS_EX_LEFTSCROLLBAR and
    // mirroring applies.
    const bool left = ((w->exStyle & WS_EX_LEFTSCROLLBAR) != 0) != mirrored;
    screen = left ? RECT{c.left - cx, c.top, c.left, c.bottom} : RECT{c.right, c.top, c.right + cx, c.bottom};
  } else {
    if (!(w->style & WS_HSCROLL)) return false;
    // The horizontal bar spans only the client width; the corner beside a vertical bar is filled
    // by PaintWindowScrollBars.
    screen = RECT{c.left, c.bottom, c.right, c.bottom + cy};
  }
  *out = ToBarSpace(screen, wr, mirrored);
  return true;
}

// A screen point in the coordinates of the window's bars.
POINT ScreenToBar(HWND h, POINT p) {
  auto& s = zv::wm::S();
  std::lock_guard<std::mutex> lock(s.mu);
  zv::wm::Window* w = zv::wm::LiveLocked(h);
  if (!w) return p;
  // The point travels as a one-pixel rectangle so that mirroring maps pixels onto pixels: with the
  // right edge at 500, x 499 becomes 0, not 1.
  const RECT r = ToBarSpace(RECT{p.x, p.y, p.x + 1, p.y + 1}, zv::wm::WindowScreenRectLocked(*w), zv::wm::MirroredLocked(*w));
  return POINT{r.left, r.top};
}

// --- Painting ---------------------------------------------------------------

void Arrow(HDC dc, const RECT& r, int dir, bool disabled, int shift) {
  // dir: 0 up, 1 down, 2 left, 3 right.
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Builds the triangle from lines of 1, 3, 5 and so on pixels, starting at the tip. A 17 x 17
  // button gives size 4, hence a widest line of 7.
  const int size = std::max(2, std::min(w, h) / 4);
  const int cx = r.left + w / 2 + shift, cy = r.top + h / 2 + shift;
  HBRUSH brush = GetSysColorBrush(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  for (int i = 0; i < size; ++i) {
    RECT line;
    switch (dir) {
      case 0: line = {cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1}; break;
      case 1: line = {cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1}; break;
      case 2: line = {cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1}; break;
      default: line = {cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1}; break;
    }
    FillRect(dc, &line, brush);
  }
}

void Button(HDC dc, RECT r, bool pressed) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (pressed) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

}  // namespace

void PaintArrowButton(HDC dc, RECT r, int dir, bool pressed, bool disabled) {
  Button(dc, r, pressed);
  Arrow(dc, r, dir, disabled, pressed ? 1 : 0);
}

// Draws the position in si.nPos, so callers pass the tracked position during a drag. The page and
// position are not limited here; they are expected to have gone through Apply. pressedPart holds a
// Part value, 0 for none.
void PaintScrollBar(HDC dc, const RECT& r, bool vertical, const SCROLLINFO& si, UINT arrows, bool enabled,
                    int pressedPart, HBRUSH track) {
  Bar b;
  b.min = si.nMin;
  b.max = si.nMax;
  b.page = si.nPage;
  b.pos = si.nPos;
  b.arrows = arrows;
  const Layout l = LayOut(r, vertical, b, enabled);
  // An empty range greys both arrows even when the window is enabled.
  const bool off = !enabled || b.max <= b.min;
  // The track brush stays the caller's; it is not deleted here.
  FillRect(dc, &r, track ? track : GetSysColorBrush(COLOR_SCROLLBAR));
  Button(dc, l.up, pressedPart == kLineUp);
  Button(dc, l.down, pressedPart == kLineDown);
  const int shiftUp = pressedPart == kLineUp ? 1 : 0, shiftDown = pressedPart == kLineDown ? 1 : 0;
  Arrow(dc, l.up, vertical ? 0 : 2, off || (arrows & ESB_DISABLE_LTUP), shiftUp);
  Arrow(dc, l.down, vertical ? 1 : 3, off || (arrows & ESB_DISABLE_RTDN), shiftDown);
  if (l.hasThumb) {
    if (pressedPart == kPageUp) FillRect(dc, &l.pageUp, GetSysColorBrush(COLOR_3DDKSHADOW));
    if (pressedPart == kPageDown) FillRect(dc, &l.pageDown, GetSysColorBrush(COLOR_3DDKSHADOW));
    Button(dc, l.thumb, false);
  }
}

namespace {

// --- Tracking the mouse -----------------------------------------------------

struct Tracking {
  HWND h = nullptr;
  int which = SB_CTL;
  Part part = kNoPart;
  int grab = 0;  // the pointer's distance from the thumb's start
  // The last pointer position in the bar's coordinates, which the repeat timer tests since it gets
  // no mouse message of its own.
  POINT last{};
  bool active = false;
};
// A press is tracked on the thread of its window, which gets all its messages.
thread_local Tracking g_track;

bool Vertical(HWND h, int which) { return which == SB_CTL ? (StyleOf(h) & SBS_VERT) != 0 : which == SB_VERT; }

// The bar's rectangle in the coordinates its points come in: the client
// area of a control, the window DC's for a window's bar.
bool TrackRect(HWND h, int which, RECT* r) {
  if (which == SB_CTL) return GetClientRect(h, r) != FALSE;
  return WindowBarRect(h, which, r);
}

// Hands out a copy, so callers can lay out, paint and send messages without holding g_mu. The copy
// goes stale once a message has been sent.
bool CurrentBar(HWND h, int which, Bar* out) {
  if (which == SB_CTL) {
    Bar* b = ControlBar(h);
    if (!b) return false;
    *out = *b;
    return true;
  }
  std::lock_guard<std::mutex> lock(g_mu);
  *out = WindowBarLocked(h, which);
  return true;
}

// Looks the bar up again instead of taking a pointer, because a handler run by Send may have
// destroyed the control in between.
void SetTracking(HWND h, int which, bool on, int trackPos) {
  if (which == SB_CTL) {
    if (Bar* b = ControlBar(h)) {
      b->tracking = on;
      b->trackPos = trackPos;
    }
    return;
  }
  std::lock_guard<std::mutex> lock(g_mu);
  Bar& b = WindowBarLocked(h, which);
  b.tracking = on;
  b.trackPos = trackPos;
}

void Send(HWND h, int which, int code, int pos = 0) {
  // The message has room for 16 bits of position, so 70000 arrives as 4464. During a drag the
  // owner can read the full value with SIF_TRACKPOS.
  const WPARAM w = MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos));
  const UINT msg = Vertical(h, which) ? WM_VSCROLL : WM_HSCROLL;
  if (which == SB_CTL) {
    // A control reports to its parent and names itself in lParam; a window's own bar reports to
    // the window with lParam 0. SendMessageW returns only after the handler has run, so bar state
    // read earlier may have changed.
    if (HWND parent = GetParent(h)) SendMessageW(parent, msg, w, reinterpret_cast<LPARAM>(h));
  } else {
    SendMessageW(h, msg, w, 0);
  }
}

void Redraw(HWND h, int which) {
  // A control is drawn in its client area, but a window's bar belongs to the frame, which
  // InvalidateRect does not repaint.
  if (which == SB_CTL)
    InvalidateRect(h, nullptr, FALSE);
  else
    RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
}

// The thumb has no code here and gives -1; Begin, Move and End handle it separately.
int CodeOf(Part p) {
  switch (p) {
    case kLineUp: return SB_LINEUP;
    case kLineDown: return SB_LINEDOWN;
    case kPageUp: return SB_PAGEUP;
    case kPageDown: return SB_PAGEDOWN;
    default: return -1;
  }
}

bool Enabled(HWND h, int which, const Bar& b, Part p) {
  if (!IsWindowEnabled(h) || b.arrows == ESB_DISABLE_BOTH) return false;
  if (p == kLineUp) return !(b.arrows & ESB_DISABLE_LTUP);
  if (p == kLineDown) return !(b.arrows & ESB_DISABLE_RTDN);
  (void)which;
  return true;
}

void RepeatTimer(HWND h, UINT, UINT_PTR, DWORD) {
  // A tick can arrive after the press has ended or moved to another window; it then removes its
  // own timer.
  if (!g_track.active || g_track.h != h) {
    KillTimer(h, kTimerId);
    return;
  }
  // Setting the same id again replaces the first long delay with the short interval.
  SetTimer(h, kTimerId, kRepeatMs, RepeatTimer);
  RECT r;
  Bar b;
  if (!TrackRect(h, g_track.which, &r) || !CurrentBar(h, g_track.which, &b)) return;
  // Laid out afresh on each tick because the owner may have moved the thumb. Once the thumb
  // reaches the pointer the part no longer matches and paging stops. The timer keeps running, so
  // repeats resume if the part comes under the pointer again.
  const Layout l = LayOut(r, Vertical(h, g_track.which), b, true);
  // A page area repeats only while the pointer is still over it.
  if (PartAt(l, g_track.last) != g_track.part) return;
  Send(h, g_track.which, CodeOf(g_track.part));
}

void Begin(HWND h, int which, POINT p) {
  RECT r;
  Bar b;
  if (!TrackRect(h, which, &r) || !CurrentBar(h, which, &b)) return;
  const bool vertical = Vertical(h, which);
  const Layout l = LayOut(r, vertical, b, IsWindowEnabled(h) != FALSE);
  const Part part = PartAt(l, p);
  if (part == kNoPart || !Enabled(h, which, b, part)) return;
  // Recorded before the capture and the first Send, so that messages arriving during those calls
  // already find the press.
  g_track = Tracking{h, which, part, 0, p, true};
  SetCapture(h);
  if (part == kThumb) {
    g_track.grab = (vertical ? p.y - l.thumb.top : p.x - l.thumb.left);
    // Starts the drag at the current position; grabbing the thumb sends nothing until Move finds a
    // different position.
    SetTracking(h, which, true, b.pos);
  } else {
    Send(h, which, CodeOf(part));
    // Set after the first Send, whose handler may already have ended the press; the first tick
    // then finds nothing active and removes the timer.
    SetTimer(h, kTimerId, kFirstRepeatMs, RepeatTimer);
  }
  Redraw(h, which);
}

int DragPosition(HWND h, POINT p) {
  RECT r;
  Bar b;
  if (!TrackRect(h, g_track.which, &r) || !CurrentBar(h, g_track.which, &b)) return 0;
  const bool vertical = Vertical(h, g_track.which);
  const Layout l = LayOut(r, vertical, b, true);
  const int room = l.trackLength - l.thumbLength;
  // With no room to travel the position stays, and the division below is avoided.
  if (room <= 0) return b.pos;
  const int at = (vertical ? p.y : p.x) - g_track.grab - l.trackStart;
  const long long range = static_cast<long long>(MaxPos(b)) - b.min;
  // Half the room is added to round to the nearest position. With room 50 and range 200 from 0,
  // pixel 10 gives (2000 + 25) / 50 = 40. Clamping keeps a pointer beyond the track at the first
  // or last position.
  const long long pos = b.min + (static_cast<long long>(std::clamp(at, 0, room)) * range + room / 2) / room;
  return static_cast<int>(pos);
}

void Move(POINT p) {
  // Stored for every part, since the repeat timer depends on it even where a move does nothing
  // else.
  g_track.last = p;
  if (g_track.part != kThumb) return;
  const int pos = DragPosition(g_track.h, p);
  Bar b;
  // Small pointer moves often give the same position; those send no further SB_THUMBTRACK.
  if (!CurrentBar(g_track.h, g_track.which, &b) || (b.tracking && b.trackPos == pos)) return;
  // Stored before the message goes out, so a handler asking for SIF_TRACKPOS gets the new
  // position.
  SetTracking(g_track.h, g_track.which, true, pos);
  Send(g_track.h, g_track.which, SB_THUMBTRACK, pos);
  Redraw(g_track.h, g_track.which);
}

void End(bool released) {
  if (!g_track.active) return;
  // Works on a copy and clears the active flag first: ReleaseCapture sends WM_CAPTURECHANGED at
  // once, which comes back here and must find nothing left to end.
  const Tracking t = g_track;
  g_track.active = false;
  KillTimer(t.h, kTimerId);
  if (GetCapture() == t.h) ReleaseCapture();
  if (t.part == kThumb) {
    Bar b;
    // The dragged position has to be read before SetTracking clears it.
    const int pos = CurrentBar(t.h, t.which, &b) ? (b.tracking ? b.trackPos : b.pos) : 0;
    SetTracking(t.h, t.which, false, 0);
    // A drag that lost the capture sends no SB_THUMBPOSITION, but SB_ENDSCROLL below still
    // follows.
    if (released) Send(t.h, t.which, SB_THUMBPOSITION, pos);
  }
  Send(t.h, t.which, SB_ENDSCROLL);
  Redraw(t.h, t.which);
}

POINT ClientToBar(HWND h, int which, LPARAM l) {
  // The coordinates are signed: while captured, the pointer can be left of or above the client
  // area, and a window's bar may lie there too.
  POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
  if (which == SB_CTL) return p;
  ClientToScreen(h, &p);
  return ScreenToBar(h, p);
}

// --- The control ------------------------------------------------------------

void PaintControl(HWND h, HDC dc) {
  Bar* b = ControlBar(h);
  if (!b) return;
  RECT r;
  GetClientRect(h, &r);
  const DWORD style = StyleOf(h);
  if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    if (style & SBS_SIZEGRIP) {
      // Three diagonal pairs of lines in the bottom right corner.
      HBRUSH light = GetSysColorBrush(COLOR_BTNHIGHLIGHT), dark = GetSysColorBrush(COLOR_BTNSHADOW);
      // The lines run from upper right to lower left and are 3, 7 and 11 pixels long, each two
      // dark pixels wide with a light one at their left.
      for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3 + 4 * k; ++i) {
          const int x = r.right - 1 - i, y = r.bottom - (3 + 4 * k) + i;
          RECT d{x, y, x + 1, y + 1}, e{x + 1, y, x + 2, y + 1};
          FillRect(dc, &d, dark);
          FillRect(dc, &e, dark);
          RECT lt{x - 1, y, x, y + 1};
          FillRect(dc, &lt, light);
        }
      }
    }
    return;
  }
  HBRUSH track = nullptr;
  // The parent may supply the track's brush; a null answer falls back to the system colour in
  // PaintScrollBar.
  if (HWND parent = GetParent(h))
    track = reinterpret_cast<HBRUSH>(
        SendMessageW(parent, WM_CTLCOLORSCROLLBAR, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
  SCROLLINFO si{sizeof si, SIF_ALL, b->min, b->max, b->page, b->tracking ? b->trackPos : b->pos, 0};
  const int pressed = g_track.active && g_track.h == h && g_track.which == SB_CTL ? g_track.part : kNoPart;
  PaintScrollBar(dc, r, (style & SBS_VERT) != 0, si, b->arrows, IsWindowEnabled(h) != FALSE,
                 pressed == kThumb ? kNoPart : pressed, track);
}

LRESULT ScrollBarProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Bar* b = ControlBar(h);
  switch (m) {
    case WM_NCCREATE: {
      // The window owns this Bar until WM_NCDESTROY deletes it.
      auto* bar = new Bar;
      SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(bar));
      return DefWindowProcW(h, m, w, l);
    }
    case WM_NCDESTROY:
      // Drops the press without sending anything, as the window is going away.
      if (g_track.active && g_track.h == h) g_track.active = false;
      delete b;
      // Cleared after the delete so that a later message sees null and goes to DefWindowProcW.
      SetWindowLongPtrW(h, 0, 0);
      return DefWindowProcW(h, m, w, l);
    default:
      break;
  }
  if (!b) return DefWindowProcW(h, m, w, l);
  switch (m) {
    case SBM_SETPOS: {
      const int old = b->pos;
      SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, static_cast<int>(w), 0};
      Apply(*b, si);
      if (l) InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case SBM_GETPOS:
      return b->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      const int old = b->pos;
      SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(w), static_cast<int>(l), 0, 0, 0};
      Apply(*b, si);
      if (m == SBM_SETRANGEREDRAW) InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case SBM_GETRANGE:
      if (w) *reinterpret_cast<int*>(w) = b->min;
      if (l) *reinterpret_cast<int*>(l) = b->max;
      return 0;
    case SBM_ENABLE_ARROWS: {
      const UINT old = b->arrows;
      // Only the two arrow bits are kept, so stray bits in wParam neither count as a change nor
      // break the comparison with ESB_DISABLE_BOTH.
      b->arrows = static_cast<UINT>(w) & ESB_DISABLE_BOTH;
      if (old != b->arrows) InvalidateRect(h, nullptr, FALSE);
      return old != b->arrows;
    }
    case SBM_SETSCROLLINFO: {
      const auto* si = reinterpret_cast<const SCROLLINFO*>(l);
      // The size 4 bytes shorter is the structure without its last field, nTrackPos.
      if (!si || (si->cbSize != sizeof(SCROLLINFO) && si->cbSize != sizeof(SCROLLINFO) - 4)) return b->pos;
      const int pos = Apply(*b, *si);
      // Judged after Apply, on the new values; a range that can scroll again enables the control
      // again.
      if ((si->fMask & SIF_DISABLENOSCROLL)) EnableWindow(h, Scrollable(*b));
      if (w) InvalidateRect(h, nullptr, FALSE);
      return pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(l);
      if (!si || (si->cbSize != sizeof(SCROLLINFO) && si->cbSize != sizeof(SCROLLINFO) - 4)) return FALSE;
      Fill(*b, si);
      return TRUE;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as a double click;
    // treated as a press, it scrolls like the first.
    case WM_LBUTTONDBLCLK:
      if (StyleOf(h) & (SBS_SIZEBOX | SBS_SIZEGRIP)) return 0;
      if (StyleOf(h) & WS_TABSTOP) SetFocus(h);
      Begin(h, SB_CTL, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      return 0;
    case WM_MOUSEMOVE:
      if (g_track.active && g_track.h == h) Move(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      return 0;
    case WM_LBUTTONUP:
      if (g_track.active && g_track.h == h) End(true);
      return 0;
    case WM_CAPTURECHANGED:
      // lParam names the window that gains the capture; if that is this control, the press goes
      // on.
      if (g_track.active && g_track.h == h && reinterpret_cast<HWND>(l) != h) End(false);
      return 0;
    case WM_KEYDOWN: {
      // -1 marks a key that does not scroll, since SB_LINEUP is 0 and a valid code. The arrow keys
      // work in pairs whatever the bar's direction.
      int code = -1;
      switch (w) {
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
      }
      if (code >= 0 && IsWindowEnabled(h)) Send(h, SB_CTL, code);
      return 0;
    }
    case WM_KEYUP:
      switch (w) {
        case VK_UP: case VK_LEFT: case VK_DOWN: case VK_RIGHT: case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
          Send(h, SB_CTL, SB_ENDSCROLL);
          break;
        default:
          break;
      }
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintMessage(h, m, w, [&](HDC dc) { PaintControl(h, dc); });
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

// Shows or hides a window's bar by its style, recomputing the frame.
void ShowWindowBar(HWND h, DWORD bits, bool show) {
  const DWORD style = StyleOf(h);
  const DWORD next = show ? (style | bits) : (style & ~bits);
  // Returning early when the style already fits spares a frame recalculation on every
  // SetScrollInfo call.
  if (next == style) return;
  SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG_PTR>(next));
  // SWP_FRAMECHANGED makes the window recompute its client area for the new style. This sends
  // messages to the window, so g_mu must not be held here.
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace

void RegisterScrollBar() {
  RegisterControlClass(u"ScrollBar", ScrollBarProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS, IDC_ARROW);
}

}  // namespace zv::controls

namespace zv::wm {

void PaintWindowScrollBars(HWND h, HDC dc) {
  using namespace zv::controls;
  RECT bars[2];
  bool have[2];
  // Both rectangles are found before any painting, because the corner needs the two together.
  // SB_HORZ and SB_VERT, 0 and 1, serve as indexes.
  for (int which : {SB_HORZ, SB_VERT}) have[which] = WindowBarRect(h, which, &bars[which]);
  if (!have[0] && !have[1]) return;
  const bool enabled = IsWindowEnabled(h) != FALSE;
  for (int which : {SB_HORZ, SB_VERT}) {
    if (!have[which]) continue;
    Bar b;
    {
      // The lock covers just the copy and is released before drawing.
      std::lock_guard<std::mutex> lock(g_mu);
      b = WindowBarLocked(h, which);
    }
    const RECT r = bars[which];
    SCROLLINFO si{sizeof si, SIF_ALL, b.min, b.max, b.page, b.tracking ? b.trackPos : b.pos, 0};
    const int pressed = g_track.active && g_track.h == h && g_track.which == which ? g_track.part : kNoPart;
    PaintScrollBar(dc, r, which == SB_VERT, si, b.arrows, enabled, pressed == kThumb ? kNoPart : pressed, nullptr);
  }
  if (have[0] && have[1]) {
    // The square where the bars meet takes its width from the vertical bar and its height from the
    // horizontal one; it belongs to neither.
    const RECT corner{bars[SB_VERT].left, bars[SB_HORZ].top, bars[SB_VERT].right, bars[SB_HORZ].bottom};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
}

// True means the message was used up and *result is its answer; false leaves it to the caller's
// usual handling.
bool WindowScrollBarMessage(HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  using namespace zv::controls;
  switch (msg) {
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (w != HTHSCROLL && w != HTVSCROLL) return false;
      // Non-client mouse messages carry screen coordinates, unlike the captured moves below, which
      // come in client coordinates.
      Begin(h, w == HTVSCROLL ? SB_VERT : SB_HORZ, ScreenToBar(h, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}));
      *result = 0;
      return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:  // a release queued before the press took the capture
    case WM_CAPTURECHANGED:
      // Only a press on one of this window's own bars is taken; other mouse messages pass through
      // untouched.
      if (!g_track.active || g_track.h != h || g_track.which == SB_CTL) return false;
      if (msg == WM_MOUSEMOVE) Move(ClientToBar(h, g_track.which, l));
      if (msg == WM_LBUTTONUP || msg == WM_NCLBUTTONUP) End(true);
      if (msg == WM_CAPTURECHANGED && reinterpret_cast<HWND>(l) != h) End(false);
      *result = 0;
      return true;
    case WM_NCDESTROY: {
      std::lock_guard<std::mutex> lock(g_mu);
      Bars().erase(h);
      if (g_track.active && g_track.h == h) g_track.active = false;
      // Only the bar state is dropped; the rest of the destruction still has to run, hence false.
      return false;
    }
    default:
      return false;
  }
}

bool WindowScrollBarTracking(HWND h) {
  return zv::controls::g_track.active && zv::controls::g_track.h == h;
}

}  // namespace zv::wm

using namespace zv::controls;

int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw) {
  if (!lpsi || (lpsi->cbSize != sizeof(SCROLLINFO) && lpsi->cbSize != sizeof(SCROLLINFO) - 4) ||
      (lpsi->fMask & ~(SIF_ALL | SIF_DISABLENOSCROLL))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A control keeps its own Bar, so the request goes to it as a message; redraw travels in wParam.
  if (nBar == SB_CTL) return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(lpsi)));
  if ((nBar != SB_HORZ && nBar != SB_VERT) || !IsWindow(hwnd)) {
    SetLastError(nBar == SB_HORZ || nBar == SB_VERT ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return 0;
  }
  int pos;
  bool scrollable;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    Bar& b = WindowBarLocked(hwnd, nBar);
    // The outcome is taken into locals under the lock; showing the bar and redrawing follow after
    // it is released, since both can send messages.
    pos = Apply(b, *lpsi);
    scrollable = Scrollable(b);
    if (lpsi->fMask & SIF_DISABLENOSCROLL) b.arrows = scrollable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
  }
  // A range that leaves nothing to scroll hides the bar, unless the caller
  // asks for it to stay (disabled); a range that has something shows it.
  const DWORD bits = nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  // A call that sets only the position neither shows nor hides the bar.
  if (lpsi->fMask & (SIF_RANGE | SIF_PAGE)) {
    if (lpsi->fMask & SIF_DISABLENOSCROLL)
      ShowWindowBar(hwnd, bits, true);
    else
      ShowWindowBar(hwnd, bits, scrollable);
  }
  if (redraw) Redraw(hwnd, nBar);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) {
  if (!lpsi || (lpsi->cbSize != sizeof(SCROLLINFO) && lpsi->cbSize != sizeof(SCROLLINFO) - 4) ||
      !(lpsi->fMask & SIF_ALL)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (nBar == SB_CTL) return static_cast<BOOL>(SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpsi)));
  if ((nBar != SB_HORZ && nBar != SB_VERT) || !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Checked first because WindowBarLocked would create an entry for a window that has no bar.
  if (!HasWindowBar(hwnd, nBar)) {
    SetLastError(ERROR_NO_SCROLLBARS);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_mu);
  Fill(WindowBarLocked(hwnd, nBar), lpsi);
  return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
  SCROLLINFO old{sizeof old, SIF_POS, 0, 0, 0, 0, 0};
  // For a window's bar a failed read does not stop the call: the position is still set and 0 is
  // returned as the old one.
  if (!GetScrollInfo(hWnd, nBar, &old) && nBar != SB_HORZ && nBar != SB_VERT) return 0;
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, nPos, 0};
  SetScrollInfo(hWnd, nBar, &si, bRedraw);
  return old.nPos;
}

int GetScrollPos(HWND hWnd, int nBar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  // A failure also answers 0, the same as a real position of 0; GetScrollInfo tells them apart.
  return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  // The difference is taken in 64 bits, as -2147483648 to 2147483647 would overflow an int. Such a
  // range is refused and the bar keeps its old one.
  if (static_cast<long long>(nMaxPos) - nMinPos > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_SCROLLBAR_RANGE);
    return FALSE;
  }
  SCROLLINFO si{sizeof si, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
  SetScrollInfo(hWnd, nBar, &si, bRedraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos) {
  if (!lpMinPos || !lpMaxPos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  // When a window's bar cannot be read, the range is reported as 0 to 0 and the call still
  // succeeds; for a control it answers FALSE.
  if (!GetScrollInfo(hWnd, nBar, &si)) {
    *lpMinPos = *lpMaxPos = 0;
    return nBar == SB_HORZ || nBar == SB_VERT ? TRUE : FALSE;
  }
  *lpMinPos = si.nMin;
  *lpMaxPos = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (wBar == SB_CTL) {
    // A bar control is a window of its own, so it is shown or hidden as one, with no style bits of
    // a frame involved.
    ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  DWORD bits = 0;
  if (wBar == SB_HORZ || wBar == SB_BOTH) bits |= WS_HSCROLL;
  if (wBar == SB_VERT || wBar == SB_BOTH) bits |= WS_VSCROLL;
  if (!bits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(g_mu);
    if (bits & WS_HSCROLL) WindowBarLocked(hWnd, SB_HORZ);
  }
  ShowWindowBar(hWnd, bits, bShow != FALSE);
  return TRUE;
}

BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (wSBflags == SB_CTL) return static_cast<BOOL>(SendMessageW(hWnd, SBM_ENABLE_ARROWS, wArrows, 0));
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    for (int which : {SB_HORZ, SB_VERT}) {
      if (!(wSBflags == SB_BOTH || static_cast<int>(wSBflags) == which)) continue;
      Bar& b = WindowBarLocked(hWnd, which);
      // Compared with the masked value that is then stored, and gathered over both bars, so a
      // single repaint serves SB_BOTH.
      changed |= b.arrows != (wArrows & ESB_DISABLE_BOTH);
      b.arrows = wArrows & ESB_DISABLE_BOTH;
    }
  }
  if (changed) RedrawWindow(hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
  // FALSE also means that the arrows were already in the requested state.
  return changed ? TRUE : FALSE;
}
