// The Button class: push and default push buttons, check boxes (two and
// three states, automatic or not), radio buttons (automatic ones uncheck
// the rest of their group), group boxes, owner-drawn buttons and bitmap
// faces. The mouse pushes while it is held inside; the space bar pushes
// too; a release inside clicks.
#include <memory>

#include "platform/msgbox.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/controls.h"
#include "ui/controls/look.h"
#include "ui/wm/wm_internal.h"

namespace zv::controls {

namespace {

// Runs the button window class: ButtonProc turns messages into changes of a per-window Button
// record, and Paint draws from that record and the window style. The kind is not stored but read
// from the style, so BM_SETSTYLE can change it at run time. Mouse and space bar show the press
// through SetPushed and end in Click, which updates the check of automatic kinds before it tells
// the parent. SetPushed and SetCheck return early when nothing changes and otherwise invalidate
// the window, leaving the drawing to a later paint message.
struct Button {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focus = false;
  bool spaceDown = false;
  bool capturing = false;
  HFONT font = nullptr;
  HANDLE image = nullptr;
};

Button* Get(HWND h) { return ControlData<Button>(h); }
DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); }
UINT Type(HWND h) { return Style(h) & BS_TYPEMASK; }

bool IsCheck(UINT t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool IsPush(UINT t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX || t == BS_USERBUTTON; }

// The parent gets the control id in the low word and the code in the high word; a button without a
// parent stays silent.
void Notify(HWND h, WORD code) {
  HWND parent = GetParent(h);
  if (parent)
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), reinterpret_cast<LPARAM>(h));
}

void SetCheck(HWND h, Button& b, UINT check) {
  const DWORD style = Style(h);
  const UINT t = style & BS_TYPEMASK;
  if (!IsCheck(t) && !IsRadio(t)) return;
  // Values out of range become a plain check, and so does the mixed state on a two-state kind: 5
  // turns into BST_CHECKED, as does BST_INDETERMINATE on BS_AUTOCHECKBOX.
  if (check > BST_INDETERMINATE) check = BST_CHECKED;
  if (check == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) check = BST_CHECKED;
  if (b.check == check) return;
  b.check = check;
  // A checked radio button is its group's tab stop.
  if (IsRadio(t)) SetWindowLongPtrW(h, GWL_STYLE, check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
  InvalidateRect(h, nullptr, FALSE);
}

// Kinds that are not automatic keep their check here; the parent gets BN_CLICKED and may send
// BM_SETCHECK itself.
void Click(HWND h) {
  Button* b = Get(h);
  if (!b) return;
  const UINT t = Type(h);
  if (t == BS_AUTOCHECKBOX) {
    SetCheck(h, *b, b->check ? BST_UNCHECKED : BST_CHECKED);
  } else if (t == BS_AUTO3STATE) {
    // Cycles 0, 1, 2 and back to 0: unchecked, checked, mixed.
    SetCheck(h, *b, (b->check + 1) % 3);
  } else if (t == BS_AUTORADIOBUTTON) {
    // The other automatic radio buttons of the group lose their check.
    HWND parent = GetParent(h);
    if (parent) {
      HWND c = h;
      // The walk normally ends on coming back to h; the bound stops it if the group order never
      // leads there.
      for (int guard = 0; guard < 4096; ++guard) {
        c = GetNextDlgGroupItem(parent, c, FALSE);
        if (!c || c == h) break;
        // The group walk may yield a control nested in another window; it is passed over, but the
        // walk goes on from it.
        if (GetParent(c) != parent) continue;
        char16_t cls[16] = {};
        GetClassNameW(c, cls, 16);
        if (std::u16string(cls) == u"Button" && (Style(c) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
          SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
    SetCheck(h, *b, BST_CHECKED);
  }
  // Comes after the check has changed, so the parent's handler reads the new state. The handler
  // may also destroy the button, so b must not be used after this.
  Notify(h, BN_CLICKED);
}

void SetPushed(HWND h, Button& b, bool pushed) {
  if (b.pushed == pushed) return;
  b.pushed = pushed;
  InvalidateRect(h, nullptr, FALSE);
}

// The window's text as WM_GETTEXT gives it: one message for the short
// texts controls show, the length asked first only for a longer one.
std::u16string Text(HWND h) {
  char16_t shortText[256];
  const int first = GetWindowTextW(h, shortText, 256);
  // The buffer holds 255 characters and the terminator. A result of 254 is surely complete, while
  // 255 may have been cut and takes the longer way.
  if (first < 255) return first > 0 ? std::u16string(shortText, static_cast<size_t>(first)) : std::u16string();
  int n = GetWindowTextLengthW(h);
  std::u16string s(static_cast<size_t>(n > 0 ? n : 0) + 1, u'\0');
  int got = GetWindowTextW(h, s.data(), n + 1);
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return s;
}

void Paint(HWND h, HDC dc, Button& b) {
  RECT rc{};
  GetClientRect(h, &rc);
  const DWORD style = Style(h);
  const UINT t = style & BS_TYPEMASK;
  const bool enabled = (style & WS_DISABLED) == 0;
  unsigned state = 0;
  if (b.pushed) state |= zv::look::kPushed;
  if (b.focus) state |= zv::look::kFocus;
  if (!enabled) state |= zv::look::kDisabled;
  if (b.check == BST_CHECKED) state |= zv::look::kChecked;
  if (b.check == BST_INDETERMINATE) state |= zv::look::kMixed;
  HWND parent = GetParent(h);
  // A check box or radio button with BS_PUSHLIKE is drawn as a push button but keeps its own kind
  // and check logic.
  const bool pushLike = IsPush(t) || ((style & BS_PUSHLIKE) && (IsCheck(t) || IsRadio(t)));
  HBRUSH brush = nullptr;
  // The parent may set colours on the DC while it answers, so this is sent before anything is
  // drawn, owner-drawn buttons included.
  if (parent)
    brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, pushLike ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC,
                                                  reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
  if (t == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (b.pushed ? ODS_SELECTED : 0u) | (b.focus ? ODS_FOCUS : 0u) |
                    (enabled ? 0u : ODS_DISABLED);
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = rc;
    if (parent) SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  if (t == BS_GROUPBOX) {
    zv::look::GroupBox(dc, rc, Text(h), b.font, state, brush);
    return;
  }
  if (pushLike) {
    if (t == BS_DEFPUSHBUTTON) state |= zv::look::kDefault;
    // A checked or mixed push-like box looks held down, even when no one is pressing it.
    if ((state & (zv::look::kChecked | zv::look::kMixed)) && !IsPush(t)) state |= zv::look::kPushed;
    // If BS_BITMAP is set but no image has been given, the text is drawn instead.
    const bool bitmap = (style & BS_BITMAP) && b.image;
    zv::look::PushButton(dc, rc, bitmap ? std::u16string() : Text(h), b.font, state, brush);
    if (bitmap) zv::look::CenteredBitmap(dc, rc, static_cast<HBITMAP>(b.image), (state & zv::look::kDisabled) != 0);
    return;
  }
  if (style & BS_LEFTTEXT) state |= zv::look::kRightText;
  if (style & BS_MULTILINE) {
    state |= zv::look::kMultiline;
    // BS_VCENTER is BS_TOP and BS_BOTTOM together, so it serves as the mask; with both bits or
    // neither, no flag is set.
    if ((style & BS_VCENTER) == BS_TOP) state |= zv::look::kTextTop;
    if ((style & BS_VCENTER) == BS_BOTTOM) state |= zv::look::kTextBottom;
  }
  zv::look::CheckButton(dc, rc, Text(h), b.font, state, IsRadio(t), brush);
}

LRESULT ButtonProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  LRESULT life = 0;
  // Messages that govern the life of the Button record are dealt with first; the rest of the
  // procedure needs that record to exist.
  if (ControlDataLife<Button>(h, m, w, l, &life)) return life;
  Button* b = Get(h);
  if (!b) return DefWindowProcW(h, m, w, l);
  // The kind, read only for the messages that depend on it.
  bool kindMatters = false;
  switch (m) {
    case WM_GETDLGCODE:
    case BM_GETCHECK:
    case BM_SETSTATE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_NCHITTEST:
      kindMatters = true;
      break;
    default:
      break;
  }
  // For a message not listed above, t is 0, the value of BS_PUSHBUTTON. A new case that looks at t
  // must be added to that list too.
  const UINT t = kindMatters ? Type(h) : 0;
  switch (m) {
    case WM_GETDLGCODE:
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (IsPush(t)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    case BM_GETCHECK:
      return (IsCheck(t) || IsRadio(t)) ? b->check : 0;
    case BM_SETCHECK:
      SetCheck(h, *b, static_cast<UINT>(w));
      return 0;
    case BM_GETSTATE:
      // Check, push and focus use separate bits: a checked, pushed and focused button gives 1 + 4
      // + 8 = 13.
      return static_cast<LRESULT>(b->check | (b->pushed ? BST_PUSHED : 0u) | (b->focus ? BST_FOCUS : 0u));
    case BM_SETSTATE:
      if (t == BS_GROUPBOX) return 0;
      SetPushed(h, *b, w != 0);
      // These kinds repaint at once instead of waiting for the next paint message.
      if (t == BS_USERBUTTON || t == BS_OWNERDRAW) UpdateWindow(h);
      return 0;
    case BM_SETSTYLE: {
      DWORD s = Style(h);
      // Only the type bits are replaced; other style bits passed in w are ignored.
      SetWindowLongPtrW(h, GWL_STYLE, (s & ~BS_TYPEMASK) | (static_cast<DWORD>(w) & BS_TYPEMASK));
      if (LOWORD(l)) InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(h)) return 0;
      // Nothing is painted between these two calls, so the press is not seen; the button is left
      // released before the parent hears of the click.
      SetPushed(h, *b, true);
      SetPushed(h, *b, false);
      Click(h);
      return 0;
    case BM_SETIMAGE: {
      // The old handle goes back to the caller; the button never deletes an image.
      HANDLE old = b->image;
      if (w == IMAGE_BITMAP || w == IMAGE_ICON) b->image = reinterpret_cast<HANDLE>(l);
      InvalidateRect(h, nullptr, FALSE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(b->image);
    case WM_SETFONT:
      b->font = reinterpret_cast<HFONT>(w);
      if (LOWORD(l)) InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(b->font);
    case WM_SETTEXT: {
      // The default procedure stores the text, so it must run before the answer is returned.
      LRESULT r = DefWindowProcW(h, m, w, l);
      InvalidateRect(h, nullptr, FALSE);
      return r;
    }
    case WM_ENABLE:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
      b->focus = true;
      InvalidateRect(h, nullptr, FALSE);
      if (Style(h) & BS_NOTIFY) Notify(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      b->focus = false;
      // With the flag cleared, a space bar released after the focus has gone does not click.
      b->spaceDown = false;
      // A press held by the mouse survives the loss of focus, since the capture still tracks it.
      if (b->pushed && !b->capturing) SetPushed(h, *b, false);
      InvalidateRect(h, nullptr, FALSE);
      if (Style(h) & BS_NOTIFY) Notify(h, BN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (t == BS_GROUPBOX) return 0;
      SetFocus(h);
      SetCapture(h);
      b->capturing = true;
      // The second press of a double click pushes as well, so its release clicks again.
      SetPushed(h, *b, true);
      if (m == WM_LBUTTONDBLCLK && (IsRadio(t) || (Style(h) & BS_NOTIFY))) Notify(h, BN_DOUBLECLICKED);
      return 0;
    case WM_MOUSEMOVE:
      if (b->capturing) {
        RECT rc;
        GetClientRect(h, &rc);
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        // Dragging out lifts the button but keeps the capture, so dragging back in pushes it
        // again.
        SetPushed(h, *b, p.x >= rc.left && p.x < rc.right && p.y >= rc.top && p.y < rc.bottom);
      }
      return 0;
    case WM_LBUTTONUP:
      if (b->capturing) {
        // Read before SetPushed clears it; this is what decides whether the release counts as a
        // click.
        const bool inside = b->pushed;
        // ReleaseCapture sends WM_CAPTURECHANGED back here, which then finds the flag already
        // cleared and does nothing.
        b->capturing = false;
        SetPushed(h, *b, false);
        ReleaseCapture();
        if (inside) Click(h);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture in mid-press: the push is dropped without a click.
      if (b->capturing) {
        b->capturing = false;
        SetPushed(h, *b, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (w == VK_SPACE && t != BS_GROUPBOX) {
        b->spaceDown = true;
        // Key repeat sends this message again and again, but SetPushed ignores the repeats.
        SetPushed(h, *b, true);
        return 0;
      }
      return DefWindowProcW(h, m, w, l);
    case WM_KEYUP:
      // The press must have begun here; a space bar pressed in another window and released in this
      // one does nothing.
      if (w == VK_SPACE && b->spaceDown) {
        b->spaceDown = false;
        SetPushed(h, *b, false);
        Click(h);
        return 0;
      }
      return DefWindowProcW(h, m, w, l);
    case WM_NCHITTEST:
      // Lets the mouse through to sibling controls that lie inside the frame.
      if (t == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcW(h, m, w, l);
    case WM_ERASEBKGND:
      // Claims the background as erased, so it is not wiped before Paint draws over it.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintMessage(h, m, w, [&](HDC dc) { Paint(h, dc, *b); });
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

}  // namespace

void RegisterButton() {
  // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive; the redraw styles repaint the whole face
  // when the size changes.
  RegisterControlClass(u"Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS, IDC_ARROW);
}

}  // namespace zv::controls
