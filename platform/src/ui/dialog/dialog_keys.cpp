// The dialog manager's item functions, the tab and group order, DefDlgProc's
// own answers and the keys of dialogs (IsDialogMessage).
#include <climits>
#include <cwctype>
#include <mutex>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/strings.h"
#include "platform/msgbox.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winuser.h"
#include "ui/wm/wm_internal.h"
#include "platform/winuser_metrics.h"
#include "ui/dialog/dialog_internal.h"
#include "ui/dialog/propsheet_internal.h"

namespace zv::dlg {

namespace {

// True when at least one of the bits is set, not necessarily all of them.
bool HasStyle(HWND h, DWORD bits) { return (static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)) & bits) != 0; }

// Styles decide, so that a dialog not shown yet has its tab stops.
bool Usable(HWND c) { return HasStyle(c, WS_VISIBLE) && !HasStyle(c, WS_DISABLED); }

// The controls of a dialog in tab order: children in z-order, the children
// of WS_EX_CONTROLPARENT windows in place of the window itself (a visible,
// enabled one; otherwise it is passed over with its children).
// One walk under the window manager's lock: what walking the children with
// GetWindow and reading their styles finds, without a look-up of each window
// and of its place among its siblings at every step.
void FlattenLocked(const std::vector<HWND>& children, std::vector<HWND>* out) {
  for (HWND c : children) {
    // The caller must hold the window manager's lock for the whole walk, recursion included.
    const zv::wm::Window* w = zv::wm::LiveLocked(c);
    if (!w) {
      // A window gone has no styles and no next sibling.
      out->push_back(c);
      return;
    }
    if (w->exStyle & WS_EX_CONTROLPARENT) {
      if ((w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) FlattenLocked(w->children, out);
      continue;
    }
    out->push_back(c);
  }
}

// A copy of the order, made under the lock and returned after it is released, so callers may send
// messages while they go through it. A handle in it may therefore die before it is used. A window
// that is not alive gives an empty list.
std::vector<HWND> Controls(HWND dlg) {
  std::vector<HWND> all;
  zv::wm::State& s = zv::wm::S();
  std::lock_guard<std::mutex> lock(s.mu);
  if (dlg == zv::wm::Desktop()) {
    FlattenLocked(s.topLevel, &all);
  } else if (const zv::wm::Window* w = zv::wm::LiveLocked(dlg)) {
    FlattenLocked(w->children, &all);
  }
  return all;
}

// The exact match is tried over the whole list first, so a control that is itself listed wins over
// one that contains it. The result is -1 for null and for a window outside the listed controls.
int IndexOf(const std::vector<HWND>& v, HWND h) {
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == h) return static_cast<int>(i);
  // A window inside a control (an edit of a combo box): its control.
  for (size_t i = 0; i < v.size(); ++i)
    if (h && IsChild(v[i], h)) return static_cast<int>(i);
  return -1;
}

// The mnemonic of a text: the character after a single '&'.
char16_t Mnemonic(const std::u16string& text) {
  // "Save && &Exit" gives 'E' and "A && B" gives 0. The bound i + 1 leaves out a lone '&' at the
  // end of the text.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      // Steps over both characters of an escaped pair, so that the second '&' is not taken for the
      // start of a mnemonic.
      ++i;
      continue;
    }
    return text[i + 1];
  }
  return 0;
}

std::u16string TextOf(HWND h) {
  int n = GetWindowTextLengthW(h);
  if (n <= 0) return {};
  // One more unit for the terminating null, which the resize below cuts off again along with any
  // room not used.
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  int got = GetWindowTextW(h, s.data(), n + 1);
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return s;
}

// Makes the comparison of mnemonics independent of case; both sides must go through it.
char16_t Fold(char16_t c) { return static_cast<char16_t>(std::towupper(static_cast<wint_t>(c))); }

// Asks a control which keys it wants. With a message it can decide for that very key; with null it
// describes itself in general, which also tells push buttons, radio buttons and labels apart.
LRESULT DlgCode(HWND h, const MSG* m) {
  return SendMessageW(h, WM_GETDLGCODE, m ? m->wParam : 0, reinterpret_cast<LPARAM>(m));
}

// The same WM_COMMAND a click would send. It is sent, not posted, so the dialog may be ended or
// destroyed when this returns.
void Command(HWND dlg, int id, HWND from) {
  SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(from));
}

// Asks by message, so a dialog procedure that answers DM_GETDEFID itself is respected. Without a
// default id, Enter means IDOK.
UINT DefaultId(HWND dlg) {
  LRESULT r = SendMessageW(dlg, DM_GETDEFID, 0, 0);
  if (HIWORD(r) == DC_HASDEFID) return LOWORD(r);
  return IDOK;
}

// BS_DEFPUSHBUTTON follows the focus: a push button taking it becomes the
// default one; leaving push buttons gives the look back to the dialog's
// default button.
void MoveDefaultLook(HWND dlg, HWND newFocus) {
  HWND def = nullptr;
  UINT defId = DefaultId(dlg);
  if (defId) def = GetDlgItem(dlg, static_cast<int>(defId));
  LRESULT code = newFocus ? DlgCode(newFocus, nullptr) : 0;
  // Either bit marks a push button, so a focused push button gets the look. With the focus
  // elsewhere, or null, the dialog's own default button gets it, if there is one.
  HWND want = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) ? newFocus : def;
  // The look is taken from the others before it is given, so that two buttons do not show it at
  // once.
  for (HWND c : Controls(dlg)) {
    LRESULT cc = DlgCode(c, nullptr);
    if ((cc & DLGC_DEFPUSHBUTTON) && c != want) SendMessageW(c, BM_SETSTYLE, 0 /* BS_PUSHBUTTON */, TRUE);
  }
  // A button that has the look already reports DLGC_DEFPUSHBUTTON and is not redrawn.
  if (want && (DlgCode(want, nullptr) & DLGC_UNDEFPUSHBUTTON))
    SendMessageW(want, BM_SETSTYLE, 1 /* BS_DEFPUSHBUTTON */, TRUE);
}

// A mnemonic's control: the first usable control (after the current focus,
// wrapping) whose text carries it. A static label hands on to the next tab
// stop; a button is clicked.
bool HandleMnemonic(HWND dlg, char16_t ch) {
  std::vector<HWND> all = Controls(dlg);
  if (all.empty()) return false;
  int start = IndexOf(all, GetFocus());
  const int n = static_cast<int>(all.size());
  // Starts after the focus and ends at it, so repeated presses go round controls that share a
  // letter. With four controls and the focus at 2 the order is 3, 0, 1, 2; with no focus in the
  // dialog, start is -1 and the order is 0, 1, 2, 3.
  for (int k = 1; k <= n; ++k) {
    HWND c = all[static_cast<size_t>((start + k + n) % n)];
    // A visible label still counts when it is disabled, because it only points to another control.
    if (!Usable(c) && !(HasStyle(c, WS_VISIBLE) && (DlgCode(c, nullptr) & DLGC_STATIC))) continue;
    LRESULT code = DlgCode(c, nullptr);
    char16_t mn = Mnemonic(TextOf(c));
    if (!mn || Fold(mn) != Fold(ch)) continue;
    if (code & DLGC_STATIC) {
      // The next tab stop after the label.
      int i = IndexOf(all, c);
      // Wraps round and takes the first usable control that is not a label itself.
      for (int j = 1; j < n; ++j) {
        HWND t = all[static_cast<size_t>((i + j) % n)];
        if (Usable(t) && !(DlgCode(t, nullptr) & DLGC_STATIC)) {
          FocusControl(dlg, t);
          return true;
        }
      }
      // The label matched but nothing can take the focus; the key still counts as used.
      return true;
    }
    if (code & DLGC_BUTTON) {
      // A push button is clicked where it stands, without an explicit move of the focus; check
      // boxes and radio buttons are given the focus first.
      if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        SendMessageW(c, BM_CLICK, 0, 0);
      } else {
        FocusControl(dlg, c);
        SendMessageW(c, BM_CLICK, 0, 0);
      }
      return true;
    }
    FocusControl(dlg, c);
    return true;
  }
  return false;
}

}  // namespace

// The one way this code moves the focus: it also selects an edit's text, moves the default look
// and notes the control for when the dialog is activated again. A null or destroyed control is
// ignored.
void FocusControl(HWND dlg, HWND ctl) {
  if (!ctl || !IsWindow(ctl)) return;
  LRESULT code = DlgCode(ctl, nullptr);
  if (code & DLGC_HASSETSEL) SendMessageW(ctl, EM_SETSEL, 0, -1);
  SetFocus(ctl);
  MoveDefaultLook(dlg, ctl);
  // The window may be one without a dialog record, since IsDialogMessage accepts any window.
  if (std::shared_ptr<Dialog> d = Find(dlg)) d->lastFocus = ctl;
}

// An id set earlier by DM_SETDEFID is kept. If no control has the default look, defId stays 0 and
// DM_GETDEFID searches anew each time.
void InitDefault(HWND h, Dialog& d) {
  if (d.defId) return;
  for (HWND c : Controls(h)) {
    if (DlgCode(c, nullptr) & DLGC_DEFPUSHBUTTON) {
      d.defId = static_cast<UINT>(GetDlgCtrlID(c));
      return;
    }
  }
}

// Called when the dialog procedure has not handled the message. True means *result is the answer;
// false passes the message on to DefWindowProc.
bool DefaultHandling(HWND h, Dialog& d, UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  *result = 0;
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(h, &rc);
      // The dialog asks itself for the brush, so its procedure can choose the background by
      // answering WM_CTLCOLORDLG.
      HBRUSH br = reinterpret_cast<HBRUSH>(
          SendMessageW(h, WM_CTLCOLORDLG, w, reinterpret_cast<LPARAM>(h)));
      if (!br) br = GetSysColorBrush(COLOR_3DFACE);
      FillRect(reinterpret_cast<HDC>(w), &rc, br);
      *result = 1;
      return true;
    }
    case WM_CLOSE:
      // Closing is only a request: the procedure gets the command of a Cancel button, even if the
      // dialog has none, and decides whether to end the dialog.
      PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(h, IDCANCEL)));
      return true;
    case WM_GETFONT:
      *result = reinterpret_cast<LRESULT>(d.font);
      return true;
    case DM_GETDEFID: {
      if (d.defId) {
        *result = MAKELONG(d.defId, DC_HASDEFID);
        return true;
      }
      // No id has been set, so the button that has the default look now is reported. If there is
      // none the answer stays 0, which DefaultId turns into IDOK.
      for (HWND c : Controls(h)) {
        if (DlgCode(c, nullptr) & DLGC_DEFPUSHBUTTON) {
          *result = MAKELONG(GetDlgCtrlID(c), DC_HASDEFID);
          return true;
        }
      }
      return true;
    }
    case DM_SETDEFID: {
      // Stored first, because MoveDefaultLook asks for the id again through DM_GETDEFID.
      d.defId = static_cast<UINT>(w);
      HWND f = GetFocus();
      MoveDefaultLook(h, f && IsChild(h, f) ? f : nullptr);
      *result = TRUE;
      return true;
    }
    case WM_NEXTDLGCTL: {
      HWND target;
      // The low word of lParam says what wParam is: nonzero, the handle of the control; zero, the
      // direction, where nonzero means the previous tab stop.
      if (LOWORD(l))
        target = reinterpret_cast<HWND>(w);
      else
        target = GetNextDlgTabItem(h, GetFocus(), w ? TRUE : FALSE);
      FocusControl(h, target);
      return true;
    }
    case WM_SETFOCUS: {
      // The remembered control may have been destroyed or moved to another parent since, so it is
      // checked; failing that the first tab stop is taken.
      HWND to = d.lastFocus && IsWindow(d.lastFocus) && IsChild(h, d.lastFocus) ? d.lastFocus
                                                                                 : GetNextDlgTabItem(h, nullptr, FALSE);
      if (to) FocusControl(h, to);
      return true;
    }
    case WM_ACTIVATE:
      if (LOWORD(w) == WA_INACTIVE) {
        HWND f = GetFocus();
        // Remembered on deactivation, so that the branch below can return the focus to the same
        // control.
        if (f && IsChild(h, f)) d.lastFocus = f;
      } else {
        HWND to = d.lastFocus && IsWindow(d.lastFocus) && IsChild(h, d.lastFocus) ? d.lastFocus
                                                                                   : GetNextDlgTabItem(h, nullptr, FALSE);
        if (to) FocusControl(h, to);
        else SetFocus(h);
      }
      return true;
    case WM_SHOWWINDOW:
      // Hiding takes the focus away, so it is noted first. The message still goes on to
      // DefWindowProc.
      if (!w) {
        HWND f = GetFocus();
        if (f && IsChild(h, f)) d.lastFocus = f;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace zv::dlg

using zv::dlg::Controls;
using zv::dlg::IndexOf;
using zv::dlg::Usable;

// The next usable WS_TABSTOP control in the order of Controls, wrapping at the ends. With a null
// control, or one not in the dialog, the search starts at an end; CreateFromTemplate uses this to
// find the first tab stop.
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  if (!IsWindow(hDlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::vector<HWND> all = Controls(hDlg);
  const int n = static_cast<int>(all.size());
  if (n == 0) return nullptr;
  auto stop = [](HWND c) { return Usable(c) && zv::dlg::HasStyle(c, WS_TABSTOP); };
  int i = hCtl ? IndexOf(all, hCtl) : -1;
  if (i < 0) {
    // From the start (forwards) or the end (backwards).
    if (!bPrevious) {
      for (HWND c : all)
        if (stop(c)) return c;
    } else {
      for (int k = n - 1; k >= 0; --k)
        if (stop(all[static_cast<size_t>(k)])) return all[static_cast<size_t>(k)];
    }
    return nullptr;
  }
  // The last round comes back to the control itself, so a sole tab stop is its own successor.
  for (int k = 1; k <= n; ++k) {
    // n * 2 keeps the sum from going negative. With five controls, going back from 1 visits 0 and
    // then (1 - 2 + 10) % 5 = 4.
    int j = bPrevious ? (i - k + n * 2) % n : (i + k) % n;
    if (stop(all[static_cast<size_t>(j)])) return all[static_cast<size_t>(j)];
  }
  // The dialog has no usable tab stop, and the caller's control is given back.
  return hCtl;
}

// Moves within one group and wraps there, as the arrow keys need. WS_TABSTOP plays no part: the
// radio buttons of a group can be reached without it. A null or unknown control counts as the
// first one.
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  if (!IsWindow(hDlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::vector<HWND> all = Controls(hDlg);
  const int n = static_cast<int>(all.size());
  if (n == 0) return nullptr;
  int i = hCtl ? IndexOf(all, hCtl) : 0;
  if (i < 0) i = 0;
  // The group: from the nearest WS_GROUP control at or before i to the one
  // before the next WS_GROUP control.
  int first = i;
  while (first > 0 && !zv::dlg::HasStyle(all[static_cast<size_t>(first)], WS_GROUP)) --first;
  int last = i;
  while (last + 1 < n && !zv::dlg::HasStyle(all[static_cast<size_t>(last + 1)], WS_GROUP)) ++last;
  // With WS_GROUP on controls 2 and 5 and the start at 3, the group is 2 to 4 and its size 3;
  // forwards the order is 4, 2, 3.
  const int size = last - first + 1;
  for (int k = 1; k <= size; ++k) {
    int off = bPrevious ? (i - first - k + size * 2) % size : (i - first + k) % size;
    HWND c = all[static_cast<size_t>(first + off)];
    if (Usable(c)) return c;
  }
  return hCtl ? hCtl : nullptr;
}

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  HWND c = GetDlgItem(hDlg, nIDDlgItem);
  return c ? SetWindowTextW(c, lpString) : FALSE;
}

BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  HWND c = GetDlgItem(hDlg, nIDDlgItem);
  return c ? SetWindowTextA(c, lpString) : FALSE;
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  HWND c = GetDlgItem(hDlg, nIDDlgItem);
  if (!c) {
    // The caller finds an empty string, not stale contents, when the control does not exist.
    if (lpString && cchMax > 0) lpString[0] = 0;
    return 0;
  }
  int n = GetWindowTextW(c, lpString, cchMax);
  return n > 0 ? static_cast<UINT>(n) : 0;
}

UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
  HWND c = GetDlgItem(hDlg, nIDDlgItem);
  if (!c) {
    if (lpString && cchMax > 0) lpString[0] = 0;
    return 0;
  }
  int n = GetWindowTextA(c, lpString, cchMax);
  return n > 0 ? static_cast<UINT>(n) : 0;
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  // The same bits read in two ways: 0xFFFFFFFF is written as -1 when signed and as 4294967295
  // otherwise.
  std::string s = bSigned ? std::to_string(static_cast<int>(uValue)) : std::to_string(uValue);
  std::u16string w(s.begin(), s.end());
  return SetDlgItemTextW(hDlg, nIDDlgItem, w.c_str());
}

// The whole text must be one number, with blanks allowed around it: " 12 " gives 12, while "12a"
// and an empty text fail. Failure returns 0, which only *lpTranslated tells from a real 0.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  if (lpTranslated) *lpTranslated = FALSE;
  HWND c = GetDlgItem(hDlg, nIDDlgItem);
  if (!c) return 0;
  std::u16string t = zv::dlg::TextOf(c);
  size_t i = 0;
  while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
  bool negative = false;
  // Without bSigned a minus sign is not skipped, so "-5" has no leading digits and fails.
  if (bSigned && i < t.size() && t[i] == u'-') {
    negative = true;
    ++i;
  }
  size_t digits = 0;
  unsigned long long v = 0;
  while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
    v = v * 10 + static_cast<unsigned>(t[i] - u'0');
    // Tested after each digit, so v never grows enough to overflow its 64 bits, however long the
    // text is.
    if (v > 0xFFFFFFFFull) return 0;
    ++i;
    ++digits;
  }
  while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
  if (!digits || i != t.size()) return 0;
  if (bSigned) {
    // The negative range reaches one further: -2147483648 is accepted, 2147483648 is not.
    if (negative ? v > static_cast<unsigned long long>(INT_MAX) + 1 : v > static_cast<unsigned long long>(INT_MAX))
      return 0;
    long long sv = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    if (lpTranslated) *lpTranslated = TRUE;
    return static_cast<UINT>(static_cast<int>(sv));
  }
  if (lpTranslated) *lpTranslated = TRUE;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND c = GetDlgItem(hDlg, nIDButton);
  if (!c) return FALSE;
  SendMessageW(c, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

// A missing button gives 0, the same as an unchecked one.
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  HWND c = GetDlgItem(hDlg, nIDButton);
  return c ? static_cast<UINT>(SendMessageW(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  if (!IsWindow(hDlg)) return FALSE;
  // Goes through the dialog's direct children by id, whatever their class. If nIDCheckButton lies
  // outside the range, the whole range ends up unchecked.
  for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    int id = GetDlgCtrlID(c);
    if (id < nIDFirstButton || id > nIDLastButton) continue;
    SendMessageW(c, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(hDlg, nIDDlgItem);
  return c ? SendMessageW(c, Msg, wParam, lParam) : 0;
}

LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(hDlg, nIDDlgItem);
  return c ? SendMessageA(c, Msg, wParam, lParam) : 0;
}

namespace {

// True means the key has been used up and must be neither translated nor dispatched. False lets
// IsDialogMessage pass it to its window as usual.
bool DialogKeys(HWND hDlg, MSG* m) {
  HWND target = m->hwnd;
  // A property sheet's page keys come before any control's wishes.
  if (zv::psh::SheetKeys(hDlg, *m)) return true;
  LRESULT code = target ? zv::dlg::DlgCode(target, m) : 0;
  // The control wants this very message, so neither navigation nor mnemonics apply.
  if (code & DLGC_WANTMESSAGE) return false;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  switch (m->message) {
    case WM_KEYDOWN:
      switch (m->wParam) {
        case VK_TAB:
          if ((code & DLGC_WANTTAB) || ctrl) return false;
          // Sent to the dialog, not done here, so that its procedure can steer the move.
          SendMessageW(hDlg, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
          return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) return false;
          const bool back = m->wParam == VK_LEFT || m->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(hDlg, GetFocus(), back ? TRUE : FALSE);
          if (next && next != GetFocus()) {
            zv::dlg::FocusControl(hDlg, next);
            // Moving to a radio button with the arrows also selects it.
            if (zv::dlg::DlgCode(next, nullptr) & DLGC_RADIOBUTTON) SendMessageW(next, BM_CLICK, 0, 0);
          }
          return true;
        }
        case VK_RETURN: {
          HWND f = GetFocus();
          LRESULT fc = f ? zv::dlg::DlgCode(f, nullptr) : 0;
          int id;
          HWND from;
          // Enter presses the focused push button; from any other control it presses the dialog's
          // default button.
          if (fc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            from = f;
            id = GetDlgCtrlID(f);
          } else {
            id = static_cast<int>(zv::dlg::DefaultId(hDlg));
            from = GetDlgItem(hDlg, id);
          }
          // A disabled button swallows the key. When no control has the id, the command is sent
          // all the same, with a null handle.
          if (from && !IsWindowEnabled(from)) return true;
          zv::dlg::Command(hDlg, id, from);
          return true;
        }
        case VK_ESCAPE: {
          HWND cancel = GetDlgItem(hDlg, IDCANCEL);
          // As for Enter: a disabled Cancel button blocks Escape, a missing one does not.
          if (cancel && !IsWindowEnabled(cancel)) return true;
          zv::dlg::Command(hDlg, IDCANCEL, cancel);
          return true;
        }
        case VK_F1: {
          HWND f = GetFocus();
          // Help is asked about the focused control if it belongs to this dialog, otherwise about
          // the dialog itself.
          HWND about = f && (f == hDlg || IsChild(hDlg, f)) ? f : hDlg;
          POINT mouse{};
          GetCursorPos(&mouse);
          zv::wm::SendHelpAbout(about, mouse);
          return true;
        }
        default:
          return false;
      }
    case WM_CHAR:
      // In an edit or another control that takes characters a letter is input, not a mnemonic.
      if (code & (DLGC_WANTCHARS | DLGC_HASSETSEL)) return false;
      // Tab, Enter and Escape are dealt with as WM_KEYDOWN; their characters are not looked up as
      // mnemonics.
      if (m->wParam == u'\t' || m->wParam == u'\r' || m->wParam == 0x1B) return true;
      zv::dlg::HandleMnemonic(hDlg, static_cast<char16_t>(m->wParam));
      // Used up whether or not a control matched, since the focused control does not want
      // characters.
      return true;
    case WM_SYSCHAR:
      // Without a match the message goes on, so that Alt combinations such as those of the menu
      // still work.
      return zv::dlg::HandleMnemonic(hDlg, static_cast<char16_t>(m->wParam));
    default:
      return false;
  }
}

}  // namespace

// Handles the message completely when it belongs to the dialog or a window inside it, dispatching
// it here if it is not a dialog key. After TRUE the caller must not dispatch it again; RunModal
// does so only on FALSE.
BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
  if (!lpMsg || !hDlg || !IsWindow(hDlg)) return FALSE;
  if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)) return FALSE;
  if (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_CHAR || lpMsg->message == WM_SYSCHAR) {
    if (DialogKeys(hDlg, lpMsg)) return TRUE;
  }
  TranslateMessage(lpMsg);
  DispatchMessageW(lpMsg);
  return TRUE;
}

// Differs from the W form only in the dispatch at the end; the keys are treated alike.
BOOL IsDialogMessageA(HWND hDlg, LPMSG lpMsg) {
  if (!lpMsg || !hDlg || !IsWindow(hDlg)) return FALSE;
  if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)) return FALSE;
  if (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_CHAR || lpMsg->message == WM_SYSCHAR) {
    if (DialogKeys(hDlg, lpMsg)) return TRUE;
  }
  TranslateMessage(lpMsg);
  DispatchMessageA(lpMsg);
  return TRUE;
}
