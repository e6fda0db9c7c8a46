// The caret: one per thread, drawn by inverting its rectangle in its window,
// blinking on a timer of the platform clock.
#include <atomic>
#include <vector>

#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_metrics.h"
#include "ui/wm/wm_internal.h"

namespace zv::wm {
namespace {

// The caret's timer: an id no window asks for (ids of WM_TIMER are the
// caller's; this one runs a timer procedure, so no window sees it).
constexpr UINT_PTR kCaretTimer = 0xCA7E7u;

std::atomic<UINT> g_blink{530};

struct Caret {
  HWND hwnd = nullptr;
  HBITMAP bitmap = nullptr;  // null: solid; (HBITMAP)1: grey
  int cx = 1, cy = 1;
  POINT pos{};
  int hidden = 1;            // created hidden
  bool on = false;           // in the blink's visible phase
  bool drawn = false;        // inverted in the window now
};

ZV_WM_TLS thread_local Caret t_caret;
// The windows of the thread between BeginPaint and EndPaint (what they draw
// is put on the surface at EndPaint: the caret stays off meanwhile).
ZV_WM_TLS thread_local std::vector<HWND> t_painting;

// A window's painting covers the caret of its own and of its descendants.
bool Covers(HWND painted, HWND caret) { return painted == caret || IsChild(painted, caret); }

bool PaintingOver(HWND caret) {
  for (HWND h : t_painting)
    if (Covers(h, caret)) return true;
  return false;
}

void Invert(Caret& c) {
  HDC dc = GetDC(c.hwnd);
  if (!dc) return;
  if (c.bitmap && c.bitmap != reinterpret_cast<HBITMAP>(1)) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, c.bitmap);
    BitBlt(dc, c.pos.x, c.pos.y, c.cx, c.cy, mem, 0, 0, SRCINVERT);
    SelectObject(mem, old);
    DeleteDC(mem);
  } else if (c.bitmap) {
    // Grey: every other pixel.
    for (int y = 0; y < c.cy; ++y)
      for (int x = (y & 1); x < c.cx; x += 2) PatBlt(dc, c.pos.x + x, c.pos.y + y, 1, 1, DSTINVERT);
  } else {
    PatBlt(dc, c.pos.x, c.pos.y, c.cx, c.cy, DSTINVERT);
  }
  ReleaseDC(c.hwnd, dc);
  c.drawn = !c.drawn;
}

// Draws or takes off the caret to match its state.
void Sync(Caret& c) {
  if (!c.hwnd) return;
  const bool want = c.hidden == 0 && c.on && !PaintingOver(c.hwnd);
  if (want != c.drawn) Invert(c);
}

void CALLBACK_Blink(HWND, UINT, UINT_PTR, DWORD) {
  Caret& c = t_caret;
  if (!c.hwnd) return;
  c.on = !c.on;
  Sync(c);
}

void Restart(Caret& c) {
  // A moved or shown caret is on at once and blinks from then.
  c.on = true;
  SetTimer(c.hwnd, kCaretTimer, g_blink.load(), CALLBACK_Blink);
  Sync(c);
}

bool Mine(HWND h) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(h);
  return w && w->thread == Self().tid;
}

}  // namespace

void CaretBeforePaint(HWND h) {
  t_painting.push_back(h);
  Sync(t_caret);
}

void CaretAfterPaint(HWND h) {
  for (size_t i = t_painting.size(); i-- > 0;)
    if (t_painting[i] == h) {
      t_painting.erase(t_painting.begin() + static_cast<ptrdiff_t>(i));
      break;
    }
  Sync(t_caret);
}

void CaretWindowGone(HWND h) {
  Caret& c = t_caret;
  if (c.hwnd == h) c = Caret{};
}

}  // namespace zv::wm

using namespace zv::wm;

BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight) {
  if (!hWnd || !Mine(hWnd)) {
    SetLastError(hWnd ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DestroyCaret();
  Caret& c = t_caret;
  c = Caret{};
  c.hwnd = hWnd;
  c.bitmap = hBitmap;
  if (hBitmap && hBitmap != reinterpret_cast<HBITMAP>(1)) {
    BITMAP bm{};
    if (GetObjectW(hBitmap, sizeof bm, &bm)) {
      nWidth = bm.bmWidth;
      nHeight = bm.bmHeight;
    }
  }
  c.cx = nWidth > 0 ? nWidth : GetSystemMetrics(SM_CXBORDER);
  c.cy = nHeight > 0 ? nHeight : GetSystemMetrics(SM_CYBORDER);
  return TRUE;
}

BOOL DestroyCaret() {
  Caret& c = t_caret;
  if (!c.hwnd) return FALSE;
  c.hidden = 1;
  Sync(c);
  KillTimer(c.hwnd, kCaretTimer);
  c = Caret{};
  return TRUE;
}

BOOL ShowCaret(HWND hWnd) {
  Caret& c = t_caret;
  if (!c.hwnd || (hWnd && hWnd != c.hwnd) || c.hidden == 0) return FALSE;
  if (--c.hidden == 0) Restart(c);
  return TRUE;
}

BOOL HideCaret(HWND hWnd) {
  Caret& c = t_caret;
  if (!c.hwnd || (hWnd && hWnd != c.hwnd)) return FALSE;
  ++c.hidden;
  Sync(c);
  return TRUE;
}

BOOL SetCaretPos(int X, int Y) {
  Caret& c = t_caret;
  if (!c.hwnd) return FALSE;
  if (c.pos.x == X && c.pos.y == Y) return TRUE;
  if (c.drawn) Invert(c);
  c.pos = POINT{X, Y};
  if (c.hidden == 0) {
    Restart(c);
  }
  return TRUE;
}

BOOL GetCaretPos(POINT* lpPoint) {
  Caret& c = t_caret;
  if (!lpPoint || !c.hwnd) return FALSE;
  *lpPoint = c.pos;
  return TRUE;
}

BOOL SetCaretBlinkTime(UINT uMSeconds) {
  if (uMSeconds == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  g_blink = uMSeconds;
  Caret& c = t_caret;
  if (c.hwnd && c.hidden == 0) SetTimer(c.hwnd, kCaretTimer, uMSeconds, CALLBACK_Blink);
  return TRUE;
}

UINT GetCaretBlinkTime() { return g_blink.load(); }
