// The up-down control. A step (an arrow clicked or held, an arrow key on the
// buddy with UDS_ARROWKEYS) starts from the number the buddy shows (with
// UDS_SETBUDDYINT), then proposes a change to the parent (UDN_DELTAPOS;
// non-zero refuses it), then moves the position (clamped, or wrapped with
// UDS_WRAP), writes it into the buddy (UDS_SETBUDDYINT) and tells the parent
// (WM_VSCROLL, or WM_HSCROLL with UDS_HORZ, SB_THUMBPOSITION); releasing the
// arrow sends SB_ENDSCROLL. A held arrow repeats on the platform clock,
// faster after the seconds of each acceleration step.
#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/commctrl_updown.h"
#include "platform/wingdi_devcaps.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/bars.h"
#include "ui/controls/controls.h"

namespace zv::controls {

namespace {

using zv::bars::Style;

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeat = 500;  // ms before a held arrow repeats
constexpr UINT kRepeat = 100;       // ms between repeats

struct UpDown {
  int lower = 100, upper = 0;  // Windows' default range runs from 100 down to 0
  int pos = 0;
  HWND buddy = nullptr;
  int base = 10;
  std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
  int held = 0;  // +1 up (or right) arrow held, -1 down (or left), 0 none
  ULONGLONG heldSince = 0;
};

UpDown* Get(HWND h) { return ControlData<UpDown>(h); }

int Low(const UpDown& u) { return std::min(u.lower, u.upper); }
int High(const UpDown& u) { return std::max(u.lower, u.upper); }

std::u16string Format(HWND h, const UpDown& u, int v) {
  if (u.base == 16) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    unsigned x = static_cast<unsigned>(v);
    std::u16string s;
    do {
      s.insert(s.begin(), kDigits[x & 15]);
      x >>= 4;
    } while (x);
    return u"0x" + s;
  }
  const bool negative = v < 0;
  long long x = negative ? -static_cast<long long>(v) : v;
  std::u16string digits;
  int n = 0;
  do {
    if (n && n % 3 == 0 && !(Style(h) & UDS_NOTHOUSANDS)) digits.insert(digits.begin(), u',');
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + x % 10));
    x /= 10;
    ++n;
  } while (x);
  return negative ? u"-" + digits : digits;
}

// The number in the buddy's text; false when it is none.
bool Parse(const UpDown& u, const std::u16string& text, int* out) {
  std::u16string s;
  for (char16_t c : text)
    if (c != u',' && c != u' ') s.push_back(c);
  if (s.empty()) return false;
  long long v = 0;
  size_t i = 0;
  bool negative = false;
  if (u.base == 16) {
    if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) i = 2;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
      char16_t c = s[i];
      int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
      if (d < 0 || v > 0xFFFFFFFFLL) return false;
      v = v * 16 + d;
    }
    *out = static_cast<int>(static_cast<unsigned>(v));
    return true;
  }
  if (s[0] == u'-') {
    negative = true;
    i = 1;
  }
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < u'0' || s[i] > u'9' || v > 0x7FFFFFFFLL) return false;
    v = v * 10 + (s[i] - u'0');
  }
  if (negative) v = -v;
  if (v > 0x7FFFFFFFLL || v < -0x80000000LL) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ReadBuddy(HWND h, UpDown& u) {
  if (!(Style(h) & UDS_SETBUDDYINT) || !u.buddy || !IsWindow(u.buddy)) return true;
  int v = 0;
  if (!Parse(u, zv::bars::WindowText(u.buddy), &v) || v < Low(u) || v > High(u)) return false;
  u.pos = v;
  return true;
}

// Before a step of a control that keeps its buddy's text (UDS_SETBUDDYINT):
// the number the buddy shows now, whatever wrote it (typed by the user, set
// by its owner); a number outside the range steps from the nearer end. A
// buddy whose text is no number leaves the position as it is; so does a
// buddy the control does not write, whose text may be in other units.
void TakeBuddyNumber(HWND h, UpDown& u) {
  if (!(Style(h) & UDS_SETBUDDYINT) || !u.buddy || !IsWindow(u.buddy)) return;
  int v = 0;
  if (!Parse(u, zv::bars::WindowText(u.buddy), &v)) return;
  u.pos = std::clamp(v, Low(u), High(u));
}

void WriteBuddy(HWND h, const UpDown& u) {
  if (!(Style(h) & UDS_SETBUDDYINT) || !u.buddy || !IsWindow(u.buddy)) return;
  std::u16string text = Format(h, u, u.pos);
  if (zv::bars::WindowText(u.buddy) != text) SetWindowTextW(u.buddy, text.c_str());
}

int Clamp(const UpDown& u, int v) { return std::clamp(v, Low(u), High(u)); }

// The buddy's arrow keys (UDS_ARROWKEYS) step the up-down.
std::mutex g_mutex;
struct BuddyHook {
  WNDPROC previous = nullptr;
  HWND updown = nullptr;
};
std::map<HWND, BuddyHook> g_buddies;

void Step(HWND h, UpDown& u, int direction);

LRESULT BuddyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  BuddyHook hook;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_buddies.find(h);
    if (it != g_buddies.end()) {
      hook = it->second;
      if (m == WM_NCDESTROY) g_buddies.erase(it);
    }
  }
  if (m == WM_KEYDOWN && (w == VK_UP || w == VK_DOWN) && hook.updown && IsWindow(hook.updown)) {
    UpDown* u = Get(hook.updown);
    if (u && u->buddy == h && (Style(hook.updown) & UDS_ARROWKEYS)) {
      Step(hook.updown, *u, w == VK_UP ? 1 : -1);
      return 0;
    }
  }
  if (m == WM_KEYUP && (w == VK_UP || w == VK_DOWN) && hook.updown && IsWindow(hook.updown)) {
    UpDown* u = Get(hook.updown);
    if (u && u->buddy == h && (Style(hook.updown) & UDS_ARROWKEYS)) {
      zv::bars::Scroll(hook.updown, !(Style(hook.updown) & UDS_HORZ), SB_ENDSCROLL, static_cast<WORD>(u->pos));
      return 0;
    }
  }
  if (m == WM_NCDESTROY && hook.previous) SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook.previous));
  return hook.previous ? CallWindowProcW(hook.previous, h, m, w, l) : DefWindowProcW(h, m, w, l);
}

void HookBuddy(HWND h, HWND buddy) {
  if (!buddy || !IsWindow(buddy)) return;
  std::unique_lock<std::mutex> lock(g_mutex);
  auto it = g_buddies.find(buddy);
  if (it != g_buddies.end()) {
    it->second.updown = h;
    return;
  }
  g_buddies[buddy].updown = h;
  lock.unlock();
  auto previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc)));
  lock.lock();
  g_buddies[buddy].previous = previous;
}

// Places the control beside its buddy (UDS_ALIGNRIGHT, UDS_ALIGNLEFT),
// narrowing the buddy by the control's width.
void Align(HWND h, UpDown& u) {
  const DWORD style = Style(h);
  if (!u.buddy || !IsWindow(u.buddy) || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
  HWND parent = GetParent(h);
  RECT b{}, me{};
  GetWindowRect(u.buddy, &b);
  GetWindowRect(h, &me);
  POINT tl{b.left, b.top}, br{b.right, b.bottom};
  ScreenToClient(parent, &tl);
  ScreenToClient(parent, &br);
  // A mirrored parent's client x runs from the screen's right: the screen's
  // left edge becomes the logical right one.
  if (tl.x > br.x) std::swap(tl.x, br.x);
  const int w = me.right - me.left, height = br.y - tl.y;
  const int bw = std::max<int>(0, br.x - tl.x - w);
  if (style & UDS_ALIGNRIGHT) {
    MoveWindow(u.buddy, tl.x, tl.y, bw, height, TRUE);
    MoveWindow(h, tl.x + bw, tl.y, w, height, TRUE);
  } else {
    MoveWindow(u.buddy, tl.x + w, tl.y, bw, height, TRUE);
    MoveWindow(h, tl.x, tl.y, w, height, TRUE);
  }
}

HWND SetBuddy(HWND h, UpDown& u, HWND buddy) {
  HWND old = u.buddy;
  u.buddy = buddy;
  if (!buddy) return old;
  Align(h, u);
  HookBuddy(h, buddy);
  WriteBuddy(h, u);
  return old;
}

int Increment(const UpDown& u) {
  if (u.accel.empty()) return 1;
  const ULONGLONG held = u.held ? (GetTickCount64() - u.heldSince) / 1000 : 0;
  UINT inc = u.accel[0].nInc;
  for (const UDACCEL& a : u.accel)
    if (held >= a.nSec) inc = a.nInc;
  return static_cast<int>(inc);
}

// One step up (+1) or down (-1): "up" moves toward the upper end.
void Step(HWND h, UpDown& u, int direction) {
  TakeBuddyNumber(h, u);
  int delta = direction * Increment(u);
  if (u.upper < u.lower) delta = -delta;
  NMUPDOWN nm{};
  nm.iPos = u.pos;
  nm.iDelta = delta;
  if (zv::bars::Notify(h, UDN_DELTAPOS, &nm.hdr)) return;
  UpDown* now = Get(h);
  if (now != &u) return;
  long long next = static_cast<long long>(u.pos) + nm.iDelta;
  if (next > High(u) || next < Low(u)) {
    if (Style(h) & UDS_WRAP)
      next = next > High(u) ? Low(u) : High(u);
    else
      next = std::clamp<long long>(next, Low(u), High(u));
  }
  u.pos = static_cast<int>(next);
  const int pos = u.pos;
  WriteBuddy(h, u);
  // The buddy's EN_CHANGE may have ended the control.
  if (Get(h) != &u) return;
  zv::bars::Scroll(h, !(Style(h) & UDS_HORZ), SB_THUMBPOSITION, static_cast<WORD>(pos));
}

// Which arrow a client point is on: +1 up (right), -1 down (left).
int ArrowAt(HWND h, POINT p) {
  RECT rc{};
  GetClientRect(h, &rc);
  if (Style(h) & UDS_HORZ) return p.x >= (rc.right + 1) / 2 ? 1 : -1;
  return p.y < (rc.bottom + 1) / 2 ? 1 : -1;
}

// The pixels Polygon fills for each arrow's triangle below, row by row
// from the centre: the row, its first and its last column.
struct ArrowRow {
  int dy, from, to;
};
constexpr ArrowRow kUpRows[] = {{-2, -1, -1}, {-1, -2, 0}, {0, -3, 1}};
constexpr ArrowRow kDownRows[] = {{-1, -3, 1}, {0, -2, 0}, {1, -1, -1}};
constexpr ArrowRow kRightRows[] = {{-2, -2, -2}, {-1, -2, -1}, {0, -2, -1}, {1, -2, -2}};
constexpr ArrowRow kLeftRows[] = {{-3, 1, 1}, {-2, 0, 1}, {-1, -1, 1}, {0, -1, 1}, {1, 0, 1}, {2, 1, 1}};

void Arrow(HDC dc, RECT r, bool horizontal, bool up, bool enabled) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  HBRUSH brush = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  // On a display or memory DC without a transform, the triangle's rows are
  // filled as rectangles.
  if (GetGraphicsMode(dc) == GM_COMPATIBLE && GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY) {
    const ArrowRow* rows = horizontal ? (up ? kRightRows : kLeftRows) : (up ? kUpRows : kDownRows);
    const size_t n = horizontal ? (up ? std::size(kRightRows) : std::size(kLeftRows))
                                : (up ? std::size(kUpRows) : std::size(kDownRows));
    for (size_t i = 0; i < n; ++i) {
      const RECT row{cx + rows[i].from, cy + rows[i].dy, cx + rows[i].to + 1, cy + rows[i].dy + 1};
      FillRect(dc, &row, brush);
    }
    return;
  }
  POINT tri[3];
  if (horizontal) {
    const int d = up ? 1 : -1;
    tri[0] = {cx - d * 2, cy - 3};
    tri[1] = {cx - d * 2, cy + 3};
    tri[2] = {cx + d * 1, cy};
  } else {
    const int d = up ? -1 : 1;
    tri[0] = {cx - 3, cy - d * 1};
    tri[1] = {cx + 3, cy - d * 1};
    tri[2] = {cx, cy + d * 2};
  }
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, tri, 3);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

void Paint(HWND h, HDC dc, UpDown& u) {
  RECT rc{};
  GetClientRect(h, &rc);
  const bool horizontal = (Style(h) & UDS_HORZ) != 0;
  RECT first = rc, second = rc;  // up (right) and down (left)
  if (horizontal) {
    second.right = first.left = (rc.right + 1) / 2;
  } else {
    first.bottom = second.top = (rc.bottom + 1) / 2;
  }
  const bool enabled = IsWindowEnabled(h) != 0;
  for (int i = 0; i < 2; ++i) {
    RECT r = i == 0 ? first : second;
    const bool pushed = u.held == (i == 0 ? 1 : -1);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    RECT e = r;
    DrawEdge(dc, &e, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    if (pushed) {
      ++r.left;
      ++r.right;
      ++r.top;
      ++r.bottom;
    }
    Arrow(dc, r, horizontal, i == 0, enabled);
  }
}

void Release(HWND h, UpDown& u) {
  if (!u.held) return;
  u.held = 0;
  KillTimer(h, kRepeatTimer);
  if (GetCapture() == h) ReleaseCapture();
  InvalidateRect(h, nullptr, FALSE);
  zv::bars::Scroll(h, !(Style(h) & UDS_HORZ), SB_ENDSCROLL, static_cast<WORD>(u.pos));
}

LRESULT UpDownProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  LRESULT life = 0;
  if (ControlDataLife<UpDown>(h, m, w, l, &life)) return life;
  UpDown* u = Get(h);
  if (!u) return DefWindowProcW(h, m, w, l);
  switch (m) {
    case WM_CREATE:
      if (Style(h) & UDS_AUTOBUDDY) {
        HWND prev = GetWindow(h, GW_HWNDPREV);
        if (prev) SetBuddy(h, *u, prev);
      }
      return 0;
    case UDM_SETRANGE:
      u->upper = static_cast<short>(LOWORD(l));
      u->lower = static_cast<short>(HIWORD(l));
      return 0;
    case UDM_GETRANGE:
      return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(static_cast<WORD>(u->upper), static_cast<WORD>(u->lower))));
    case UDM_SETRANGE32:
      u->lower = static_cast<int>(w);
      u->upper = static_cast<int>(l);
      return 0;
    case UDM_GETRANGE32:
      if (w) *reinterpret_cast<int*>(w) = u->lower;
      if (l) *reinterpret_cast<int*>(l) = u->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int old = u->pos;
      u->pos = Clamp(*u, m == UDM_SETPOS ? static_cast<short>(LOWORD(l)) : static_cast<int>(l));
      WriteBuddy(h, *u);
      InvalidateRect(h, nullptr, FALSE);
      return m == UDM_SETPOS ? static_cast<LRESULT>(static_cast<short>(old)) : old;
    }
    case UDM_GETPOS: {
      const bool ok = ReadBuddy(h, *u);
      return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(static_cast<WORD>(u->pos), ok ? 0 : 1)));
    }
    case UDM_GETPOS32: {
      const bool ok = ReadBuddy(h, *u);
      if (l) *reinterpret_cast<BOOL*>(l) = ok ? FALSE : TRUE;
      return u->pos;
    }
    case UDM_SETBUDDY:
      return reinterpret_cast<LRESULT>(SetBuddy(h, *u, reinterpret_cast<HWND>(w)));
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(u->buddy);
    case UDM_SETACCEL: {
      const auto* a = reinterpret_cast<const UDACCEL*>(l);
      if (!a || w == 0 || w > 1024) return FALSE;
      u->accel.assign(a, a + w);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* a = reinterpret_cast<UDACCEL*>(l);
      const size_t n = std::min<size_t>(static_cast<size_t>(w), u->accel.size());
      if (a) std::copy(u->accel.begin(), u->accel.begin() + static_cast<ptrdiff_t>(n), a);
      return static_cast<LRESULT>(n);
    }
    case UDM_SETBASE: {
      if (w != 10 && w != 16) return 0;
      const int old = u->base;
      u->base = static_cast<int>(w);
      WriteBuddy(h, *u);
      return old;
    }
    case UDM_GETBASE:
      return u->base;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(h)) return 0;
      if (u->buddy && IsWindow(u->buddy)) SetFocus(u->buddy);
      u = Get(h);
      if (!u) return 0;
      u->held = ArrowAt(h, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      u->heldSince = GetTickCount64();
      SetCapture(h);
      InvalidateRect(h, nullptr, FALSE);
      Step(h, *u, u->held);
      if ((u = Get(h)) && u->held) SetTimer(h, kRepeatTimer, kFirstRepeat, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (w == kRepeatTimer && u->held) {
        SetTimer(h, kRepeatTimer, kRepeat, nullptr);
        Step(h, *u, u->held);
      }
      return 0;
    case WM_LBUTTONUP:
      Release(h, *u);
      return 0;
    case WM_CAPTURECHANGED:
      if (u->held && reinterpret_cast<HWND>(l) != h) Release(h, *u);
      return 0;
    case WM_KEYDOWN:
      if ((Style(h) & UDS_ARROWKEYS) && (w == VK_UP || w == VK_DOWN)) {
        Step(h, *u, w == VK_UP ? 1 : -1);
        return 0;
      }
      return DefWindowProcW(h, m, w, l);
    case WM_ENABLE:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintMessage(h, m, w, [&](HDC dc) { Paint(h, dc, *u); });
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

const bool kRegistered = RegisterBarClass(UPDOWN_CLASSW, UpDownProc);

}  // namespace

}  // namespace zv::controls
