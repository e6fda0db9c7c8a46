// What the list view and the tree view share: their common state (colours,
// font, image lists, the parent's notification form, the focus), the label
// edit with its re-checks after every notification, display-info
// notifications in the parent's form (texts through an ANSI buffer both
// ways), the press that turns into a drag, and the check-box state images.
//
// Their one difference in state images is a parameter: a list view's image
// 0 shows state index 1 (two check-box images); a tree view's image k shows
// index k, so its image 0 stands for none and is blank (three).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/commctrl_listview.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "ui/controls/controls.h"
#include "ui/controls/notify.h"

namespace zv::controls {

// The texts asked of the parent fit in this many characters with their
// terminator.
constexpr int kDispBuffer = 260;
// The state image list: LVSIL_STATE and TVSIL_STATE.
constexpr int kStateImageList = 2;
// Moving this many pixels with a button down turns a press into a drag.
constexpr int kDragDistance = 4;

// The label edit under way.
struct LabelEdit {
  HWND edit = nullptr;
  WNDPROC base = nullptr;  // the edit's own procedure
  bool ending = false;
};

// The press under way: where, with which button, whether it turned into a
// drag, whether its release is a click, and whether that click edits the
// label.
struct Press {
  POINT point{0, 0};
  bool right = false;
  bool dragged = false;
  bool active = false;
  bool editOnRelease = false;
};

// The state both controls keep alike; each adds its items to it.
struct ItemView {
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
  HIMAGELIST checkImages = nullptr;  // ours, for check boxes
  COLORREF bk = CLR_DEFAULT;
  COLORREF text = CLR_DEFAULT;
  HFONT font = nullptr;
  // The font's line height as last measured, kept for a font of the same
  // description (handles are reused, descriptions are what is drawn).
  mutable LOGFONTW heightFor{};
  mutable bool heightKnown = false;
  mutable int height = 13;
  bool unicode = true;
  bool focused = false;
  LabelEdit label;
  Press press;
};

// --- Notifications -----------------------------------------------------------

// WM_NOTIFY to the control's parent; its answer.
LRESULT NotifyParent(HWND h, NMHDR* hdr, UINT code);

// The parts of a custom-draw record both controls fill alike.
void FillCustomDraw(NMCUSTOMDRAW& nmcd, DWORD stage, HDC dc, const RECT& rc, DWORD_PTR spec, UINT itemState,
                    LPARAM lp);

// WM_SETFOCUS (gained) and WM_KILLFOCUS: the focus drawn anew, and NM_SETFOCUS
// or NM_KILLFOCUS to the parent. 0.
LRESULT FocusMessage(HWND h, ItemView& s, bool gained);
// WM_NOTIFYFORMAT: the form asked again of the parent with NF_REQUERY; the
// form in use.
LRESULT NotifyFormatMessage(HWND h, ItemView& s, LPARAM l);
// The Unicode-format message: the form given (non-zero: Unicode); the old.
LRESULT SetUnicodeFormat(ItemView& s, WPARAM w);

// A text for an ANSI display-info record: the text in ANSI, its buffer
// room at least twice cchTextMax (one byte or two a character) and past
// the text's terminator.
std::vector<char> AnsiDispBuffer(LPCWSTR text, int cchTextMax);

// Display-info notifications (NMW/NMA: the W and A records, with their
// item in `item`; kText: the item's text bit) in the parent's form. For W
// the record is used as is; for A its text goes through an ANSI buffer both
// ways.
template <class NMW, class NMA, UINT kText>
struct DispInfo {
  using Item = decltype(NMW::item);
  static_assert(sizeof(Item) == sizeof(NMA::item), "the A and W items differ only in the text's type");

  // The parent's answer; the text it answered in *textOut (when asked).
  static LRESULT Notify(HWND h, const ItemView& s, UINT wcode, UINT acode, Item& item, std::u16string* textOut) {
    if (s.unicode) {
      NMW nm{};
      nm.item = item;
      const LRESULT r = NotifyParent(h, &nm.hdr, wcode);
      item = nm.item;
      if (textOut && (item.mask & kText) && item.pszText && item.pszText != LPSTR_TEXTCALLBACKW)
        *textOut = zv::U16(reinterpret_cast<const char16_t*>(item.pszText));
      return r;
    }
    NMA nm{};
    std::memcpy(&nm.item, &item, sizeof(nm.item));
    std::vector<char> buf;
    if ((item.mask & kText) && item.pszText && item.pszText != LPSTR_TEXTCALLBACKW) {
      buf = AnsiDispBuffer(item.pszText, item.cchTextMax);
      nm.item.pszText = buf.data();
      nm.item.cchTextMax = static_cast<int>(buf.size());
    }
    const LRESULT r = NotifyParent(h, &nm.hdr, acode);
    LPWSTR keep = item.pszText;
    std::memcpy(&item, &nm.item, sizeof(item));
    item.pszText = keep;
    if (textOut && (nm.item.mask & kText) && nm.item.pszText && nm.item.pszText != LPSTR_TEXTCALLBACKA)
      *textOut = FromAnsi(nm.item.pszText);
    return r;
  }

  // A callback text: the parent answers into a buffer of kDispBuffer
  // characters (or with a text of its own); a text that filled the buffer
  // keeps what fits with its terminator. di's other fields are the
  // parent's answer.
  static std::u16string AskText(HWND h, const ItemView& s, UINT wcode, UINT acode, Item& di) {
    std::vector<char16_t> buf(kDispBuffer, u'\0');
    di.pszText = reinterpret_cast<LPWSTR>(buf.data());
    di.cchTextMax = kDispBuffer;
    std::u16string got;
    Notify(h, s, wcode, acode, di, &got);
    if (got.size() >= kDispBuffer && reinterpret_cast<char16_t*>(di.pszText) == buf.data()) got.resize(kDispBuffer - 1);
    di.pszText = nullptr;  // the buffer goes
    return got;
  }
};

// What a control does with the messages both answer alike.
template <class State>
struct ItemViewProcs {
  void (*paint)(HWND h, HDC dc, State& s);
  void (*buttonDown)(HWND h, State& s, POINT pt, bool right, bool dbl);
  void (*buttonUp)(HWND h, State& s, POINT pt, bool right);
  void (*mouseMove)(HWND h, State& s, POINT pt, WPARAM keys);
};

// The messages both controls answer alike: the font asked, no background
// erasing (painting fills it), painting, the dialog code (arrows and
// characters), the focus, the notification form, the Unicode form, and
// the mouse's presses (double clicks too), releases and moves. True when
// msg was one of them, with its answer in *result.
template <class State>
bool ItemViewMessage(HWND h, State& s, const ItemViewProcs<State>& procs, UINT msg, WPARAM w, LPARAM l,
                     LRESULT* result) {
  const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
  *result = 0;
  switch (msg) {
    case WM_GETFONT: *result = reinterpret_cast<LRESULT>(s.font); return true;
    case WM_ERASEBKGND: *result = 1; return true;
    case WM_PAINT:
    case WM_PRINTCLIENT: *result = PaintMessage(h, msg, w, [&](HDC dc) { procs.paint(h, dc, s); }); return true;
    case WM_GETDLGCODE: *result = DLGC_WANTARROWS | DLGC_WANTCHARS; return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: *result = FocusMessage(h, s, msg == WM_SETFOCUS); return true;
    case WM_NOTIFYFORMAT: *result = NotifyFormatMessage(h, s, l); return true;
    case CCM_SETUNICODEFORMAT: *result = SetUnicodeFormat(s, w); return true;
    case CCM_GETUNICODEFORMAT: *result = s.unicode; return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      procs.buttonDown(h, s, pt, msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK,
                       msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK);
      return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: procs.buttonUp(h, s, pt, msg == WM_RBUTTONUP); return true;
    case WM_MOUSEMOVE: procs.mouseMove(h, s, pt, w); return true;
    default: return false;
  }
}

// --- Texts and drawing ----------------------------------------------------------

COLORREF Colour(COLORREF c, int sys);
bool In(const RECT& r, POINT p);
SIZE ImageSize(HIMAGELIST il);
// The font's height and a text's width on the control's DC (13 and 0
// without one).
int TextHeight(HWND h, const ItemView& s);
int TextWidth(HWND h, const ItemView& s, const std::u16string& text);
// Copies a text out in the message's form (W or A); the characters copied.
int TextOutTo(LPWSTR p, int cch, bool wide, const std::u16string& text);
void FillSolid(HDC dc, const RECT& r, COLORREF c);
// The focus rectangle of the focused item.
void DrawItemFocus(HDC dc, const RECT& r);
// A 32-bit top-down DIB section of w by h pixels (null when none could be
// had).
HBITMAP CreateDib32(int w, int h);

// --- Label editing ----------------------------------------------------------

// The control's side of a label edit, for one item. The parent may end the
// control, or delete the item, inside every notification: the core asks
// Alive and HasItem again after each.
class LabelEditHost {
 public:
  // The control still has its state.
  virtual bool Alive() = 0;
  // The edited item is still there.
  virtual bool HasItem() = 0;
  // The control notes the item as edited, or as no longer edited.
  virtual void Mark(bool editing) = 0;
  // The begin notification with the item's text: non-zero refuses.
  virtual LRESULT NotifyBegin(const std::u16string& text) = 0;
  // The end notification, with the edit's text when accepted and none when
  // cancelled: non-zero keeps the text.
  virtual LRESULT NotifyEnd(std::u16string& text, bool accept) = 0;
  // Keeps an accepted text as the item's.
  virtual void Keep(std::u16string& text) = 0;

 protected:
  ~LabelEditHost() = default;
};

// Puts an edit over rect r with the item's text (subclassed with proc) and
// asks the parent: the edit, still hidden, when the parent let the editing
// begin; null when it refused (the edit goes without an end notification)
// or ended the control or the item meanwhile.
HWND StartLabelEdit(HWND h, ItemView& s, LabelEditHost& host, const RECT& r, const std::u16string& text, WNDPROC proc);
// The text in an edit.
std::u16string EditText(HWND e);
// Shows a started edit with its text selected, and focuses it.
void ShowLabelEdit(HWND e);
// Ends the label edit under way: the end notification, the text kept when
// accepted and the parent agrees, the edit gone (the focus back to the
// control unless it is going elsewhere).
void EndLabelEdit(HWND h, ItemView& s, LabelEditHost& host, bool accept, bool losingFocus);

// The edit's procedure while it edits a label of the control whose edit
// state is `label` (null: none): Enter keeps the text, Escape drops it,
// losing the focus keeps it; end(accept, losingFocus) ends the edit.
template <class End>
LRESULT LabelEditMessage(HWND e, UINT msg, WPARAM w, LPARAM l, const LabelEdit* label, End end) {
  WNDPROC base = label && label->base ? label->base : DefWindowProcW;
  if (!label || label->edit != e) return CallWindowProcW(base, e, msg, w, l);
  switch (msg) {
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | CallWindowProcW(base, e, msg, w, l);
    case WM_KEYDOWN:
      if (w == VK_RETURN || w == VK_ESCAPE) {
        end(w == VK_RETURN, false);
        return 0;
      }
      break;
    case WM_CHAR:
      if (w == u'\r' || w == 0x1B) return 0;
      break;
    case WM_KILLFOCUS: {
      const LRESULT r = CallWindowProcW(base, e, msg, w, l);
      end(true, true);
      return r;
    }
    default: break;
  }
  return CallWindowProcW(base, e, msg, w, l);
}

// The WNDPROC of a control's label edit: the control (the edit's parent)
// and its state are found anew for every message, as the control may be
// gone.
template <class State, State* (*kGet)(HWND), void (*kEnd)(HWND, State&, bool, bool)>
LRESULT LabelEditProc(HWND e, UINT msg, WPARAM w, LPARAM l) {
  HWND control = GetParent(e);
  State* s = control ? kGet(control) : nullptr;
  return LabelEditMessage(e, msg, w, l, s ? &s->label : nullptr,
                          [&](bool accept, bool losingFocus) { kEnd(control, *s, accept, losingFocus); });
}

// --- Press and drag -------------------------------------------------------------

// A press begins at pt: not yet a drag.
void BeginPress(Press& p, POINT pt, bool right);
// Whether a move to pt with these keys down turns the press into a drag:
// its button still down and kDragDistance pixels or more away.
bool MoveDrags(const Press& p, POINT pt, WPARAM keys);
// The press turned into a drag: its release is no click and edits nothing;
// the capture goes.
void PressDragged(HWND h, Press& p);
// A right click's context menu: WM_CONTEXTMENU at pt (client coordinates)
// in screen coordinates.
void SendContextMenu(HWND h, POINT pt);

// --- Check boxes ------------------------------------------------------------------

// How a control numbers its state images (see the top).
enum class StateImageBase {
  kFirstIsOne,    // image 0 shows state index 1
  kFirstIsBlank,  // image k shows index k; image 0 is blank
};

// The state image list: the control's own, or its check boxes'.
HIMAGELIST StateImages(const ItemView& s);
// Makes the check-box images once: unchecked (index 1) and checked (2).
void MakeCheckImages(ItemView& s, StateImageBase base);
// Draws the state image of the state's index (none for index 0).
void DrawStateImage(HDC dc, HIMAGELIST il, UINT state, int x, int y, StateImageBase base);
// The state with a check box: unchecked where it has no state image.
UINT WithCheckBox(UINT state);
// The state-image bits after a click on the check box: checked (2) turns
// unchecked (1), anything else checked.
UINT ToggledCheck(UINT state);

}  // namespace zv::controls
