// The Static class: texts (left, centred, right, word-wrapped or not),
// icons and bitmaps (the control takes the picture's size unless
// SS_CENTERIMAGE or SS_REALSIZECONTROL), rectangles and frames, owner draw.
// Without SS_NOTIFY the control is transparent to the mouse.
#include <string>

#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/controls.h"
#include "ui/controls/look.h"
#include "ui/wm/wm_internal.h"

namespace zv::controls {

namespace {

// State of one control, allocated in WM_NCCREATE and freed in WM_NCDESTROY; the window's extra
// bytes hold the pointer to it.
struct Static {
  // Borrowed from whoever sent WM_SETFONT and not deleted here; null makes Paint go through FontOr
  // for a font.
  HFONT font = nullptr;
  // An icon or a bitmap, depending on the style's type bits. It belongs to the caller unless it
  // equals loaded.
  HANDLE image = nullptr;
  // The bitmap the control loaded itself from its template's name: its own
  // until it is replaced (the handle then goes to whoever replaced it).
  HANDLE loaded = nullptr;
};

// Null until WM_NCCREATE has stored the state and again after WM_NCDESTROY, so StaticProc must
// test the result before using it.
Static* Get(HWND h) { return reinterpret_cast<Static*>(GetWindowLongPtrW(h, 0)); }
DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); }
UINT Type(HWND h) { return Style(h) & SS_TYPEMASK; }

// The message is sent, not posted, so the parent has handled it before this returns. The control
// id goes in the low word of WPARAM and the code in the high word.
void Notify(HWND h, WORD code) {
  if (!(Style(h) & SS_NOTIFY)) return;
  if (HWND parent = GetParent(h))
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), reinterpret_cast<LPARAM>(h));
}

// Returns 0 x 0 for a null or unreadable image, which SetImage takes as a reason to leave the
// window's size alone.
SIZE ImageSize(UINT type, HANDLE image) {
  SIZE s{0, 0};
  if (!image) return s;
  if (type == SS_BITMAP) {
    BITMAP bm{};
    if (GetObjectW(image, sizeof(bm), &bm)) s = SIZE{bm.bmWidth, bm.bmHeight};
  } else {
    ICONINFO ii{};
    if (GetIconInfo(static_cast<HICON>(image), &ii)) {
      BITMAP bm{};
      HBITMAP any = ii.hbmColor ? ii.hbmColor : ii.hbmMask;
      // An icon without a colour bitmap keeps its AND and XOR masks stacked in one mask bitmap, so
      // a 32 x 64 mask means a 32 x 32 icon.
      if (any && GetObjectW(any, sizeof(bm), &bm)) s = SIZE{bm.bmWidth, ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
      // GetIconInfo creates new bitmaps for the caller; without these deletes each measurement,
      // and so each repaint of an icon, would leak two GDI objects.
      if (ii.hbmColor) DeleteObject(ii.hbmColor);
      if (ii.hbmMask) DeleteObject(ii.hbmMask);
    }
  }
  return s;
}

// Swaps the picture and returns the previous handle, which from then on is the receiver's to
// delete.
HANDLE SetImage(HWND h, Static& s, HANDLE image) {
  HANDLE old = s.image;
  // Giving up the control's own bitmap must also clear loaded, or WM_NCDESTROY would delete a
  // handle that now belongs to the caller.
  if (old == s.loaded) s.loaded = nullptr;
  s.image = image;
  const DWORD style = Style(h);
  const UINT t = style & SS_TYPEMASK;
  // Clearing the picture with null keeps the current size. Otherwise the window shrinks or grows
  // to the picture while its position, z-order and activation stay as they are.
  if (image && !(style & (SS_CENTERIMAGE | SS_REALSIZECONTROL))) {
    SIZE size = ImageSize(t, image);
    if (size.cx > 0 && size.cy > 0)
      SetWindowPos(h, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(h, nullptr, TRUE);
  return old;
}

// The window's text as WM_GETTEXT gives it: one message for the short
// texts controls show, the length asked first only for a longer one.
std::u16string Text(HWND h) {
  char16_t shortText[256];
  const int first = GetWindowTextW(h, shortText, 256);
  // The buffer holds 255 characters and a terminator, so a result of 255 may be a cut text. A text
  // of 254 characters returns here; one of 255 or more takes the longer route below.
  if (first < 255) return first > 0 ? std::u16string(shortText, static_cast<size_t>(first)) : std::u16string();
  int n = GetWindowTextLengthW(h);
  // One extra element makes room for the terminator; the resize below trims the string to the
  // characters really copied.
  std::u16string s(static_cast<size_t>(n > 0 ? n : 0) + 1, u'\0');
  int got = GetWindowTextW(h, s.data(), n + 1);
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return s;
}

void Paint(HWND h, HDC dc, Static& s) {
  RECT rc{};
  GetClientRect(h, &rc);
  const DWORD style = Style(h);
  const UINT t = style & SS_TYPEMASK;
  HWND parent = GetParent(h);
  // The parent draws the whole control here; no background is filled and no colour is asked for.
  if (t == SS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_STATIC;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (style & WS_DISABLED) ? ODS_DISABLED : 0u;
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = rc;
    if (parent) SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  // The parent may answer with a brush for the background. That brush stays the parent's, so it is
  // not deleted here, and the system brush used in its place must not be deleted either.
  HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC,
                                                                reinterpret_cast<WPARAM>(dc),
                                                                reinterpret_cast<LPARAM>(h)))
                        : nullptr;
  if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
  // These types return before the background fill below, so frames and etched lines leave the rest
  // of the client area untouched.
  switch (t) {
    case SS_BLACKRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_BLACKFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_ETCHEDHORZ: {
      RECT r = rc;
      DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
      return;
    }
    case SS_ETCHEDVERT: {
      RECT r = rc;
      DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
      return;
    }
    case SS_ETCHEDFRAME: {
      RECT r = rc;
      DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
      return;
    }
    default:
      break;
  }
  FillRect(dc, &rc, brush);
  RECT inner = rc;
  if (style & SS_SUNKEN) {
    RECT e = rc;
    DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
    // Text and picture are kept one pixel inside so that they do not paint over the sunken edge.
    inner = RECT{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
  }
  if (t == SS_ICON || t == SS_BITMAP) {
    if (!s.image) return;
    SIZE size = ImageSize(t, s.image);
    int x = inner.left, y = inner.top;
    if (style & SS_CENTERIMAGE) {
      // In a width of 100 a picture 32 wide starts at 34. One 132 wide starts at -16, so it is
      // cropped equally on both sides.
      x = inner.left + (inner.right - inner.left - size.cx) / 2;
      y = inner.top + (inner.bottom - inner.top - size.cy) / 2;
    }
    if (t == SS_ICON) {
      DrawIconEx(dc, x, y, static_cast<HICON>(s.image), size.cx, size.cy, 0, nullptr, DI_NORMAL);
    } else {
      HDC mem = CreateCompatibleDC(dc);
      // A bitmap can be selected into only one DC at a time, so it is selected out again before
      // the memory DC goes.
      HGDIOBJ old = SelectObject(mem, s.image);
      BitBlt(dc, x, y, size.cx, size.cy, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
    }
    return;
  }
  std::u16string text = Text(h);
  if (text.empty()) return;
  UINT format = 0;
  // Only the three plain alignments wrap; the remaining text types are drawn left-aligned on a
  // single line.
  if (t == SS_CENTER) format |= DT_CENTER | DT_WORDBREAK;
  else if (t == SS_RIGHT) format |= DT_RIGHT | DT_WORDBREAK;
  else if (t == SS_LEFT) format |= DT_LEFT | DT_WORDBREAK;
  else format |= DT_LEFT | DT_SINGLELINE;
  // DT_VCENTER works only together with DT_SINGLELINE, so centring vertically gives up word wrap.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  // Without this flag DrawTextW takes an ampersand as the mark for underlining the next character.
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  HGDIOBJ old = SelectObject(dc, zv::look::FontOr(s.font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor((style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inner, format);
  SelectObject(dc, old);
}

// A template's ordinal text names the picture in the creating module.
void LoadFromName(HWND h, Static& s, const CREATESTRUCTW* cs) {
  const UINT t = static_cast<DWORD>(cs->style) & SS_TYPEMASK;
  if ((t != SS_ICON && t != SS_BITMAP) || !cs->lpszName) return;
  LPCWSTR name = cs->lpszName;
  // A first unit of 0xFFFF says that the next unit is a resource id rather than text; 0xFFFF, 101
  // loads resource 101.
  if (name[0] == 0xFFFF) name = MAKEINTRESOURCEW(name[1]);
  else if (!name[0]) return;
  // Zero sizes give an icon the system's default icon size through LR_DEFAULTSIZE, while a bitmap
  // keeps its own size. Shared icons are freed by the system and must not be destroyed here.
  HANDLE image = LoadImageW(cs->hInstance, name, t == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP, 0, 0,
                            t == SS_ICON ? (LR_DEFAULTSIZE | LR_SHARED) : 0u);
  if (!image) return;
  // SetImage may resize the window and so run other handlers; ownership is therefore recorded only
  // if this image is still the current one afterwards.
  SetImage(h, s, image);
  // Icons are loaded shared; a bitmap is the control's to delete.
  if (t == SS_BITMAP && s.image == image) s.loaded = image;
}

LRESULT StaticProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Static* s = Get(h);
  switch (m) {
    case WM_NCCREATE: {
      SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(new Static));
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
      const UINT t = static_cast<DWORD>(cs->style) & SS_TYPEMASK;
      // Picture controls keep no text.
      if (t == SS_ICON || t == SS_BITMAP) {
        // Only a copy loses the name. The caller's structure keeps it, because LoadFromName still
        // needs it in WM_CREATE.
        CREATESTRUCTW copy = *cs;
        copy.lpszName = u"";
        return DefWindowProcW(h, m, w, reinterpret_cast<LPARAM>(&copy));
      }
      return DefWindowProcW(h, m, w, l);
    }
    case WM_NCDESTROY:
      // Only the bitmap the control loaded itself is deleted; images set by messages are left to
      // their owners.
      if (s && s->loaded) DeleteObject(s->loaded);
      delete s;
      // Clearing the pointer sends any later message to DefWindowProcW instead of to freed state.
      SetWindowLongPtrW(h, 0, 0);
      return DefWindowProcW(h, m, w, l);
    default:
      break;
  }
  if (!s) return DefWindowProcW(h, m, w, l);
  switch (m) {
    case WM_CREATE:
      LoadFromName(h, *s, reinterpret_cast<const CREATESTRUCTW*>(l));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      return (Style(h) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      Notify(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      Notify(h, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      Notify(h, w ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case STM_SETICON:
      return reinterpret_cast<LRESULT>(SetImage(h, *s, reinterpret_cast<HANDLE>(w)));
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(Type(h) == SS_ICON ? s->image : nullptr);
    case STM_SETIMAGE:
      // A kind of image that does not fit the control's type is refused without touching the
      // current picture.
      if ((w == IMAGE_BITMAP && Type(h) != SS_BITMAP) || (w == IMAGE_ICON && Type(h) != SS_ICON)) return 0;
      return reinterpret_cast<LRESULT>(SetImage(h, *s, reinterpret_cast<HANDLE>(l)));
    case STM_GETIMAGE:
      if ((w == IMAGE_BITMAP && Type(h) != SS_BITMAP) || (w == IMAGE_ICON && Type(h) != SS_ICON)) return 0;
      return reinterpret_cast<LRESULT>(s->image);
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(w);
      if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
      const UINT t = Type(h);
      // Reports success but stores nothing, in keeping with the empty text given at creation.
      if (t == SS_ICON || t == SS_BITMAP) return TRUE;
      LRESULT r = DefWindowProcW(h, m, w, l);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ERASEBKGND:
      // Claims the erase as done, which avoids flicker; Paint fills the background itself for
      // texts and pictures.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintMessage(h, m, w, [&](HDC dc) { Paint(h, dc, *s); });
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

}  // namespace

void RegisterStatic() {
  // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK, and with it STN_DBLCLK, arrive. The two redraw
  // styles repaint everything on a resize, which centred content needs.
  RegisterControlClass(u"Static", StaticProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS, IDC_ARROW);
}

}  // namespace zv::controls
