// The item-view core: see item_view.h.
#include "ui/controls/item_view.h"

#include <algorithm>
#include <cstdlib>

#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/look.h"

namespace zv::controls {

// --- Notifications -----------------------------------------------------------

LRESULT NotifyParent(HWND h, NMHDR* hdr, UINT code) { return SendNotify(h, GetParent(h), hdr, code); }

void FillCustomDraw(NMCUSTOMDRAW& nmcd, DWORD stage, HDC dc, const RECT& rc, DWORD_PTR spec, UINT itemState,
                    LPARAM lp) {
  nmcd.dwDrawStage = stage;
  nmcd.hdc = dc;
  nmcd.rc = rc;
  nmcd.dwItemSpec = spec;
  nmcd.uItemState = itemState;
  nmcd.lItemlParam = lp;
}

LRESULT FocusMessage(HWND h, ItemView& s, bool gained) {
  s.focused = gained;
  InvalidateRect(h, nullptr, TRUE);
  NMHDR hdr{};
  NotifyParent(h, &hdr, gained ? NM_SETFOCUS : NM_KILLFOCUS);
  return 0;
}

LRESULT NotifyFormatMessage(HWND h, ItemView& s, LPARAM l) {
  if (l == NF_REQUERY) s.unicode = AskNotifyFormat(h, GetParent(h));
  return s.unicode ? NFR_UNICODE : NFR_ANSI;
}

LRESULT SetUnicodeFormat(ItemView& s, WPARAM w) {
  const bool old = s.unicode;
  s.unicode = w != 0;
  return old;
}

std::vector<char> AnsiDispBuffer(LPCWSTR text, int cchTextMax) {
  const std::string ansi = ToAnsi(zv::U16(reinterpret_cast<const char16_t*>(text)));
  std::vector<char> buf(ansi.begin(), ansi.end());
  buf.resize(std::max<size_t>(buf.size() + 1, static_cast<size_t>(std::max(cchTextMax, 1)) * 2), '\0');
  return buf;
}

// --- Texts and drawing ----------------------------------------------------------

COLORREF Colour(COLORREF c, int sys) { return c == CLR_DEFAULT ? GetSysColor(sys) : c; }

bool In(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

SIZE ImageSize(HIMAGELIST il) {
  int cx = 0, cy = 0;
  if (il && ImageList_GetIconSize(il, &cx, &cy)) return SIZE{cx, cy};
  return SIZE{0, 0};
}

// Texts are measured on a memory DC with the view's font: a window DC
// would copy the window's pixels in and out for nothing, and the views
// measure on every layout, paint and hit test.
int TextHeight(HWND, const ItemView& s) {
  LOGFONTW lf{};
  const bool known = GetObjectW(zv::look::FontOr(s.font), sizeof(lf), &lf) == static_cast<int>(sizeof(lf));
  if (known && s.heightKnown && std::memcmp(&lf, &s.heightFor, sizeof(lf)) == 0) return s.height;
  int textH = 13;
  if (HDC dc = CreateCompatibleDC(nullptr)) {
    TEXTMETRICW tm{};
    HGDIOBJ old = SelectObject(dc, zv::look::FontOr(s.font));
    if (GetTextMetricsW(dc, &tm)) textH = tm.tmHeight;
    SelectObject(dc, old);
    DeleteDC(dc);
    // Kept only when measured: without a DC the next call measures again.
    s.heightFor = lf;
    s.heightKnown = known;
    s.height = textH;
  }
  return textH;
}

int TextWidth(HWND, const ItemView& s, const std::u16string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return 0;
  HGDIOBJ old = SelectObject(dc, zv::look::FontOr(s.font));
  SIZE sz{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &sz);
  SelectObject(dc, old);
  DeleteDC(dc);
  return sz.cx;
}

int TextOutTo(LPWSTR p, int cch, bool wide, const std::u16string& text) {
  if (wide) return CopyOut(reinterpret_cast<char16_t*>(p), cch, text);
  return CopyOut(reinterpret_cast<char*>(p), cch, ToAnsi(text));
}

void FillSolid(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void DrawItemFocus(HDC dc, const RECT& r) {
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  DrawFocusRect(dc, &r);
}

HBITMAP CreateDib32(int w, int h) {
  const BITMAPINFO bi = Info32(w, h);
  void* bits = nullptr;
  return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// --- Label editing ----------------------------------------------------------

std::u16string EditText(HWND e) {
  const int n = GetWindowTextLengthW(e);
  std::u16string text(static_cast<size_t>(std::max(n, 0)) + 1, u'\0');
  const int got = GetWindowTextW(e, reinterpret_cast<LPWSTR>(text.data()), n + 1);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

HWND StartLabelEdit(HWND h, ItemView& s, LabelEditHost& host, const RECT& r, const std::u16string& text,
                    WNDPROC proc) {
  HWND e = CreateWindowExW(0, u"Edit", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, h, nullptr, nullptr, nullptr);
  // The parent hears of the new child and may end the control or the item.
  if (!e || !host.Alive()) return nullptr;
  if (!host.HasItem()) {
    DestroyWindow(e);
    return nullptr;
  }
  SendMessageW(e, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
  s.label.edit = e;
  host.Mark(true);
  s.label.ending = false;
  s.label.base = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
  const LRESULT refused = host.NotifyBegin(text);
  if (!host.Alive()) return nullptr;  // the edit went with its parent
  if (refused || s.label.edit != e || !host.HasItem()) {
    // Refused: the edit goes without an end notification.
    if (s.label.edit == e) {
      s.label.edit = nullptr;
      host.Mark(false);
      DestroyWindow(e);
    }
    return nullptr;
  }
  return e;
}

void ShowLabelEdit(HWND e) {
  ShowWindow(e, SW_SHOW);
  SetFocus(e);
  SendMessageW(e, EM_SETSEL, 0, -1);
}

void EndLabelEdit(HWND h, ItemView& s, LabelEditHost& host, bool accept, bool losingFocus) {
  HWND e = s.label.edit;
  if (!e || s.label.ending) return;
  s.label.ending = true;
  std::u16string text = EditText(e);
  if (host.HasItem()) {
    const LRESULT keep = host.NotifyEnd(text, accept);
    if (!host.Alive()) return;  // the edit went with its parent
    if (accept && keep) {
      host.Keep(text);
      if (!host.Alive()) return;
    }
  }
  if (s.label.edit == e) {
    s.label.edit = nullptr;
    host.Mark(false);
    const bool hadFocus = !losingFocus && GetFocus() == e;
    DestroyWindow(e);
    if (hadFocus && IsWindow(h)) SetFocus(h);
  }
  // The parent may end the control when it gets the focus back.
  if (!host.Alive()) return;
  s.label.ending = false;
  InvalidateRect(h, nullptr, TRUE);
}

// --- Press and drag -------------------------------------------------------------

void BeginPress(Press& p, POINT pt, bool right) {
  p.point = pt;
  p.right = right;
  p.dragged = false;
}

bool MoveDrags(const Press& p, POINT pt, WPARAM keys) {
  if (!(keys & (p.right ? MK_RBUTTON : MK_LBUTTON))) return false;
  return std::abs(pt.x - p.point.x) >= kDragDistance || std::abs(pt.y - p.point.y) >= kDragDistance;
}

void PressDragged(HWND h, Press& p) {
  p.dragged = true;
  p.editOnRelease = false;
  p.active = false;
  if (GetCapture() == h) ReleaseCapture();
}

void SendContextMenu(HWND h, POINT pt) {
  POINT screen = pt;
  ClientToScreen(h, &screen);
  SendMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(screen.x, screen.y));
}

// --- Check boxes ------------------------------------------------------------------

HIMAGELIST StateImages(const ItemView& s) {
  return s.images[kStateImageList] ? s.images[kStateImageList] : s.checkImages;
}

void MakeCheckImages(ItemView& s, StateImageBase base) {
  if (s.checkImages) return;
  const int first = base == StateImageBase::kFirstIsBlank ? 0 : 1;  // the state index of image 0
  s.checkImages = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3 - first, 0);
  HDC mem = CreateCompatibleDC(nullptr);
  for (int index = first; index <= 2 && mem && s.checkImages; ++index) {
    HBITMAP bm = CreateDib32(16, 16);
    if (!bm) continue;
    HGDIOBJ old = SelectObject(mem, bm);
    RECT rc{0, 0, 16, 16};
    HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
    if (index == 0)
      FillRect(mem, &rc, key);
    else
      zv::look::CheckButton(mem, rc, u"", nullptr, index == 2 ? zv::look::kChecked : 0u, false, key);
    DeleteObject(key);
    SelectObject(mem, old);
    ImageList_AddMasked(s.checkImages, bm, RGB(255, 0, 255));
    DeleteObject(bm);
  }
  if (mem) DeleteDC(mem);
}

void DrawStateImage(HDC dc, HIMAGELIST il, UINT state, int x, int y, StateImageBase base) {
  const int index = static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12);
  if (!il || index == 0) return;
  ImageList_Draw(il, base == StateImageBase::kFirstIsBlank ? index : index - 1, dc, x, y, ILD_TRANSPARENT);
}

UINT WithCheckBox(UINT state) { return (state & LVIS_STATEIMAGEMASK) ? state : state | INDEXTOSTATEIMAGEMASK(1); }

UINT ToggledCheck(UINT state) {
  const UINT index = (state & LVIS_STATEIMAGEMASK) >> 12;
  return INDEXTOSTATEIMAGEMASK(index == 2 ? 1 : 2);
}

}  // namespace zv::controls
