// The layout faults a person sees in a window: texts wider than their
// controls, visible controls over one another, controls outside their
// parent.
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_metrics.h"

namespace zv::ui {
namespace {

constexpr int kMark = 13, kMarkGap = 4;  // a check box's or radio button's mark and the gap after it
constexpr int kComboMargins = 7;         // a drop-down list's edges and its item's margins beside the button

std::u16string ClassOf(HWND h) {
  WCHAR name[64] = {};
  GetClassNameW(h, name, 64);
  return name;
}

std::u16string TextOf(HWND h) {
  const int n = GetWindowTextLengthW(h);
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  s.resize(static_cast<size_t>(GetWindowTextW(h, s.data(), n + 1)));
  return s;
}

std::string Box(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// The text a control shows: a drop-down list's chosen item, else its window
// text.
std::u16string ShownText(HWND h) {
  if (ClassOf(h) != u"ComboBox") return TextOf(h);
  const LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
  if (sel < 0) return {};
  const LRESULT n = SendMessageW(h, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
  if (n <= 0) return {};
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  const LRESULT got = SendMessageW(h, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(s.data()));
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return s;
}

std::string Name(HWND h) {
  std::string s = Utf16ToUtf8(ClassOf(h)) + " " + std::to_string(GetDlgCtrlID(h));
  const std::u16string t = ShownText(h);
  if (!t.empty()) s += " \"" + Utf16ToUtf8(t) + "\"";
  return s;
}

bool IsGroupBox(HWND h) {
  return ClassOf(h) == u"Button" && (GetWindowLongPtrW(h, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// Windows that lie over others by design: group boxes frame their
// controls, a tab control holds its pages, and so do a static's frames,
// filled rectangles and etched lines.
bool MayHoldOthers(HWND h) {
  if (IsGroupBox(h) || ClassOf(h) == u"SysTabControl32") return true;
  if (ClassOf(h) != u"Static") return false;
  const UINT t = static_cast<UINT>(GetWindowLongPtrW(h, GWL_STYLE)) & SS_TYPEMASK;
  return (t >= SS_BLACKRECT && t <= SS_WHITEFRAME) || (t >= SS_ETCHEDHORZ && t <= SS_ETCHEDFRAME);
}

// A picture (a static without text) and another static: the picture of a
// tile and the label, dots and title drawn with it are laid over one
// another on purpose.
bool PictureOverStatic(HWND a, HWND b) {
  if (ClassOf(a) != u"Static" || ClassOf(b) != u"Static") return false;
  return TextOf(a).empty() || TextOf(b).empty();
}

// The room a control's text has, and how it is laid out there; false for
// controls whose text is not drawn in one rectangle of their own.
bool TextRoom(HWND h, RECT* room, UINT* format) {
  const std::u16string cls = ClassOf(h);
  const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
  GetClientRect(h, room);
  *format = DT_SINGLELINE;
  if (cls == u"Static") {
    const UINT t = static_cast<UINT>(style) & SS_TYPEMASK;
    if (t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT) *format = DT_WORDBREAK;
    else if (t != SS_SIMPLE && t != SS_LEFTNOWORDWRAP) return false;
    if (style & SS_NOPREFIX) *format |= DT_NOPREFIX;
    return true;
  }
  if (cls == u"ComboBox") {
    // A drop-down list shows its chosen item in the field left of the drop
    // button (the combo box's edge, the button and the item's own margins);
    // owner-drawn ones draw their own.
    if ((style & 3) != CBS_DROPDOWNLIST || (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) return false;
    room->right -= GetSystemMetrics(SM_CXVSCROLL) + kComboMargins;
    *format = DT_SINGLELINE | DT_NOPREFIX;
    return true;
  }
  if (cls != u"Button") return false;
  const UINT t = static_cast<UINT>(style) & BS_TYPEMASK;
  if (style & (BS_ICON | BS_BITMAP)) return false;
  switch (t) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      room->left += 2, room->top += 2, room->right -= 2, room->bottom -= 2;  // the button's edge
      return true;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      room->right -= kMark + kMarkGap;
      if (style & BS_MULTILINE) *format = DT_WORDBREAK;
      return true;
    case BS_GROUPBOX:
      room->right -= 16;  // the frame's indent on both sides of the caption
      return true;
    default:
      return false;
  }
}

void CheckText(HWND h, std::vector<std::string>* faults) {
  RECT room{};
  UINT format = 0;
  if (!TextRoom(h, &room, &format)) return;
  const std::u16string text = ShownText(h);
  if (text.empty()) return;
  HDC dc = GetDC(h);
  if (!dc) return;
  HGDIOBJ old = nullptr;
  if (HFONT font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0))) old = SelectObject(dc, font);
  RECT need{0, 0, room.right - room.left, 0};
  DrawTextW(dc, text.c_str(), -1, &need, format | DT_CALCRECT);
  if (old) SelectObject(dc, old);
  ReleaseDC(h, dc);
  const LONG w = need.right - need.left, ht = need.bottom - need.top;
  if (w > room.right - room.left || ((format & DT_WORDBREAK) && ht > room.bottom - room.top))
    faults->push_back(Name(h) + ": text needs " + std::to_string(w) + " x " + std::to_string(ht) + ", has " +
                      std::to_string(room.right - room.left) + " x " + std::to_string(room.bottom - room.top));
}

void CheckChildren(HWND parent, std::vector<std::string>* faults) {
  std::vector<HWND> shown;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c) && (GetWindowLongPtrW(c, GWL_STYLE) & WS_CHILD)) shown.push_back(c);
  RECT client{};
  GetClientRect(parent, &client);
  std::vector<RECT> rects;
  for (HWND c : shown) {
    RECT r{};
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    rects.push_back(r);
    if (r.right <= r.left || r.bottom <= r.top) continue;
    if (r.left < client.left || r.top < client.top || r.right > client.right || r.bottom > client.bottom)
      faults->push_back(Name(c) + " " + Box(r) + ": outside " + Name(parent) + " " + Box(client));
    CheckText(c, faults);
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const RECT& a = rects[i];
      const RECT& b = rects[j];
      if (a.left >= b.right || b.left >= a.right || a.top >= b.bottom || b.top >= a.bottom) continue;
      if (a.right <= a.left || a.bottom <= a.top || b.right <= b.left || b.bottom <= b.top) continue;
      if (MayHoldOthers(shown[i]) || MayHoldOthers(shown[j])) continue;
      if (PictureOverStatic(shown[i], shown[j])) continue;
      faults->push_back(Name(shown[i]) + " " + Box(a) + " and " + Name(shown[j]) + " " + Box(b) + ": overlap in " +
                        Name(parent));
    }
  }
  for (HWND c : shown) CheckChildren(c, faults);
}

}  // namespace

std::vector<std::string> LayoutFaults(HWND top) {
  std::vector<std::string> faults;
  if (IsWindow(top)) CheckChildren(top, &faults);
  return faults;
}

}  // namespace zv::ui
