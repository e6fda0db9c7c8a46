// The non-client area's geometry: frames, edges, the caption and its
// buttons. WM_NCCALCSIZE, WM_NCHITTEST and the non-client painter all
// measure from here, so what is painted is what a click finds.
#include <algorithm>

#include "platform/screen.h"
#include "platform/winuser_metrics.h"
#include "ui/wm/wm_internal.h"

namespace zv::wm {

int CaptionHeight(DWORD exStyle) {
  return GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// The order of the tests decides, since styles overlap: WS_CAPTION contains the WS_BORDER and
// WS_DLGFRAME bits, so a captioned window without WS_THICKFRAME gets the dialog frame, not the
// thin border.
int FrameWidth(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// The two edges add up when both styles are set.
int EdgeWidth(DWORD exStyle) {
  int edge = 0;
  if (exStyle & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
  return edge;
}

RECT NonClientInsets(DWORD style, DWORD exStyle) {
  const int around = FrameWidth(style, exStyle) + EdgeWidth(exStyle);
  RECT nc{around, around, around, around};
  // WS_CAPTION is two bits, so both are compared; a plain non-zero test would give a caption to a
  // window with WS_BORDER alone.
  if ((style & WS_CAPTION) == WS_CAPTION) nc.top += CaptionHeight(exStyle);
  if (style & WS_VSCROLL) {
    if (exStyle & WS_EX_LEFTSCROLLBAR)
      nc.left += GetSystemMetrics(SM_CXVSCROLL);
    else
      nc.right += GetSystemMetrics(SM_CXVSCROLL);
  }
  if (style & WS_HSCROLL) nc.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return nc;
}

NonClientLayout LayoutNonClient(DWORD style, DWORD exStyle, int width, int height) {
  NonClientLayout l;
  l.style = style;
  l.exStyle = exStyle;
  l.window = RECT{0, 0, width, height};
  l.frameWidth = FrameWidth(style, exStyle);
  const int f = l.frameWidth;
  // In a window smaller than its frame the far sides stop at f, so the rectangle is empty and not
  // inverted: width 5 with f 4 gives left 4, right 4.
  l.inside = RECT{f, f, std::max(width - f, f), std::max(height - f, f)};
  if ((style & WS_CAPTION) != WS_CAPTION) return l;
  const bool tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
  // The bar, then a line of the face colour under it.
  const int bar = std::max(CaptionHeight(exStyle) - 1, 0);
  // One row shorter than the caption height NonClientInsets reserves: a height of 23 gives a bar
  // of 22.
  l.caption = RECT{l.inside.left, f, l.inside.right, f + bar};
  l.textRight = l.caption.right - 2;
  if (!(style & WS_SYSMENU)) return l;
  // A bar of 22 gives buttons 18 high and 20 wide, with 2 pixels above and below.
  const int bh = std::max(bar - 4, 0), bw = bh + 2;
  const int top = l.caption.top + 2;
  LONG right = l.caption.right - 2;
  l.close = RECT{right - bw, top, right, top + bh};
  right = l.close.left - 2;
  // Either box style reserves room for both boxes, and the help button gets a place only when
  // neither is set.
  if (!tool && (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
    l.maxBox = RECT{right - bw, top, right, top + bh};
    // The two boxes touch: with right 100 and bw 20, maxBox spans 80 to 100, minBox 60 to 80, and
    // right moves on to 58.
    l.minBox = RECT{right - 2 * bw, top, right - bw, top + bh};
    right = l.minBox.left - 2;
  } else if (!tool && (exStyle & WS_EX_CONTEXTHELP)) {
    l.help = RECT{right - bw, top, right, top + bh};
    right = l.help.left - 2;
  }
  if (!tool && !(exStyle & WS_EX_DLGMODALFRAME)) {
    const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    const int y = l.caption.top + (bar - cy) / 2;
    l.icon = RECT{l.caption.left + 2, y, l.caption.left + 2 + cx, y + cy};
  }
  l.textRight = right;
  return l;
}

// Without WS_THICKFRAME this still holds for an overlapped window, one that is neither popup nor
// child.
bool SizedByMinMaxInfo(DWORD style) {
  return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD));
}

MINMAXINFO DefaultMinMaxInfo(DWORD style, DWORD exStyle) {
  // Maximized, the frame lies just beyond the screen's edges.
  const int frame = FrameWidth(style, exStyle);
  MINMAXINFO m{};
  // On a screen 1920 wide with a frame of 4, the width is 1928 and the position -4, so the window
  // spans -4 to 1924.
  m.ptMaxSize = {zv::screen::Width() + 2 * frame, zv::screen::Height() + 2 * frame};
  m.ptMaxPosition = {-frame, -frame};
  m.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  m.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  return m;
}

MINMAXINFO AskMinMaxInfo(HWND h, DWORD style, DWORD exStyle) {
  MINMAXINFO m = DefaultMinMaxInfo(style, exStyle);
  // The window's procedure may change m in place. Call this without the State lock: a procedure on
  // the same thread may call back into functions that take that non-recursive mutex.
  SendMessageW(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&m));
  return m;
}

void ClampToMinMax(const MINMAXINFO& m, int* cx, int* cy) {
  // The largest wins over the smallest when a window asks both wrongly.
  if (*cx < m.ptMinTrackSize.x) *cx = m.ptMinTrackSize.x;
  if (*cy < m.ptMinTrackSize.y) *cy = m.ptMinTrackSize.y;
  if (*cx > m.ptMaxTrackSize.x) *cx = m.ptMaxTrackSize.x;
  if (*cy > m.ptMaxTrackSize.y) *cy = m.ptMaxTrackSize.y;
  if (*cx < 0) *cx = 0;
  if (*cy < 0) *cy = 0;
}

// Takes the State lock itself, so the caller must not hold it. When the window is not live, *out
// is left untouched.
bool NonClientLayoutOf(HWND h, NonClientLayout* out) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(h);
  if (!w) return false;
  *out = LayoutNonClient(w->style, w->exStyle, w->rc.right - w->rc.left, w->rc.bottom - w->rc.top);
  out->active = w->ncActive;
  RECT wr = WindowScreenRectLocked(*w), c = ClientScreenRectLocked(*w);
  out->client = RECT{c.left - wr.left, c.top - wr.top, c.right - wr.left, c.bottom - wr.top};
  out->mirrored = MirroredLocked(*w);
  if (out->mirrored) {
    const LONG width = wr.right - wr.left;
    // The other rectangles are laid out unmirrored, so the client is turned to match. Left and
    // right swap roles: in a width of 100, 4 to 80 becomes 20 to 96.
    out->client = RECT{width - out->client.right, out->client.top, width - out->client.left, out->client.bottom};
  }
  out->hasText = !w->text.empty();
  return true;
}

}  // namespace zv::wm
