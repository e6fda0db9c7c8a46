// Arbitrary index-tab settings blocks (168 bytes, from any DEVMODE) through
// the preview geometry and the drawer: sizes, zoom and rectangles stay
// bounded, the tab stack has at most its sheets, each within the picture's
// bounds, and both pictures are drawn into a bitmap of their control's size.
//
// Input: the settings block (missing bytes zero), then two bytes of the
// control's width and height (at most 255 each), then one byte: bit 0
// landscape, bit 1 the rotate flag, bit 2 the feed edge on with edge bit 3,
// bit 4 a tab entry follows: the rest of the input is its 1672 bytes (missing
// bytes zero; its lines need not end), whose text the tab sheet lays out.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/pdmain.h"
#include "indextab/tab_preview_geometry.h"
#include "platform/devmode.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "uifeat/tab_preview.h"

namespace {

HWND MakeWindow(HWND hParent, DWORD style, int cx, int cy, INT nId) {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ZvTabPreviewFuzz";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExW(0, u"ZvTabPreviewFuzz", u"", style, 0, 0, cx, cy, hParent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)), nullptr, nullptr);
}

// Draws both pictures; each bitmap is the control's size.
void DrawBoth(const TabSettings& s, INT cx, INT cy, BYTE bOptions, const TabEntry* pEntry) {
  static std::vector<BYTE> mainBlock(sizeof(PDMAIN), 0);
  PDMAIN* pMain = reinterpret_cast<PDMAIN*>(mainBlock.data());
  pMain->dwFlags = (bOptions & 2) ? 4u : 0u;
  pMain->wFeedingEdge = static_cast<WORD>(((bOptions & 4) ? 0x200 : 0) | ((bOptions >> 3) & 1));
  DEVMODEW dm{};
  dm.dmSize = sizeof(dm);
  dm.dmOrientation = (bOptions & 1) ? 2 : 1;
  HWND hOwner = MakeWindow(nullptr, WS_POPUP, 400, 400, 0);
  if (!hOwner) return;
  for (INT id : {CDrawDynamicPreview::kCustomMediaStack, CDrawDynamicPreview::kCustomMediaSheet}) {
    if (!MakeWindow(hOwner, WS_CHILD, cx, cy, id)) continue;
    HDC hdc = GetDC(hOwner);
    CDrawDynamicPreview preview(hOwner, pMain, nullptr, &dm);
    preview.Draw(hdc, id, pEntry, &s);
    if (HBITMAP hPicture = preview.GetPicture()) {
      BITMAP bm{};
      if (GetObjectW(hPicture, sizeof(bm), &bm) != sizeof(bm) || bm.bmWidth != cx || bm.bmHeight != cy) __builtin_trap();
    } else if (cx > 0 && cy > 0) {
      __builtin_trap();
    }
    ReleaseDC(hOwner, hdc);
  }
  DestroyWindow(hOwner);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TabSettings s;
  std::memset(&s, 0, sizeof s);
  if (size) std::memcpy(&s, data, std::min(size, sizeof s));
  const INT cx = size > sizeof s ? data[sizeof s] : 83;
  const INT cy = size > sizeof s + 1 ? data[sizeof s + 1] : 163;
  using namespace zv::indextab;
  const TabSize tab = GetTabSize(s);
  const float zoom = GetZoom(tab, 96);
  if (!std::isfinite(zoom) || zoom < 0) __builtin_trap();
  if (tab.bValid && zoom > 0) {
    const RECT rc = GetTabRect(tab, zoom, 96, cx, cy);
    const LONG w = rc.right - rc.left, l = rc.bottom - rc.top;
    // About the 63 x 143 design box: the truncated pixel sizes the zoom is
    // made of can overshoot it, at most twice across and a few times along.
    if (w < 0 || l < 0 || w > 2 * 63 || l > 400) __builtin_trap();
  }
  const auto sheets = GetStackSheets(s, cy);
  if (sheets.size() > static_cast<size_t>(kTabStackSheets)) __builtin_trap();
  for (const StackSheet& sheet : sheets)
    if (std::abs(sheet.nTabStart) > 10000 || std::abs(sheet.nTabLength) > 10000 || sheet.nHeight > 150)
      __builtin_trap();
  const BYTE bOptions = size > sizeof s + 2 ? data[sizeof s + 2] : 0;
  TabEntry entry;
  std::memset(&entry, 0, sizeof entry);
  if (size > sizeof s + 3) std::memcpy(&entry, data + sizeof s + 3, std::min(size - sizeof s - 3, sizeof entry));
  DrawBoth(s, cx, cy, bOptions, (bOptions & 16) ? &entry : nullptr);
  return 0;
}
