/*
 * Runs a property dialog over a selection of drawing objects and lets the user edit a merged copy
 * of their properties. Run builds a scratch object, EditedObject, merges the properties of the
 * selection into it and opens either one modal dialog for a single kind or a container of shared
 * pages for mixed kinds. DialogProc serves these windows: it fills controls through Init, sends
 * user input to OnCommand, which writes into EditedObject->Props, and then has the preview redrawn
 * from the same object. A property value of -1 stands for "differs or not given" and leaves its
 * control blank or indeterminate. The selected objects are only read here, and the edits stay in
 * EditedObject after Cancel too, so the button id that Run returns is what tells the two outcomes
 * apart.
 */
#include "imageedit/propaty_dlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/msgbox.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_metrics.h"

namespace {

// These ids are shared by the dialog and page templates. A template need not contain each control,
// so the code looks a control up with GetDlgItem and skips it when the result is null.
constexpr int kFace = 1023, kSize = 1038, kBold = 1002, kItalic = 1012, kUnderline = 1013, kTextColour = 1037;
// kLeft, kCentre and kRight must stay consecutive, because OnCommand stores the alignment as id -
// kLeft: 1006 - 1005 gives 1 for centre.
constexpr int kLeft = 1005, kCentre = 1006, kRight = 1007, kBorder = 1003, kStyle = 1031, kWidth = 1034;
constexpr int kLineColour = 1035, kFill = 1036, kCorners = 1043, kAngle = 1044, kAngleLabel = 1045;

// snprintf returns the length it wanted to write, which can exceed the buffer, so the length is
// capped at 31 characters. A failed call gives an empty string.
std::string Format(const char* format, int value) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, format, value);
  return n > 0 ? std::string(text, static_cast<size_t>(std::min<int>(n, sizeof text - 1))) : std::string();
}

std::string ControlText(HWND control) {
  char text[260] = {};
  GetWindowTextA(control, text, sizeof text);
  return text;
}

// Reads an entry from the list itself, which may differ from the edit text. An invalid index makes
// CB_GETLBTEXTLEN return a negative value and gives an empty string.
std::string ItemText(HWND combo, int index) {
  const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  // One extra byte takes the terminator that CB_GETLBTEXT writes. The reported length can be
  // larger than the text copied, so the string is cut at its real end afterwards.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

void AddString(HWND combo, const std::string& text) {
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void AddResourceString(HWND combo, UINT id) {
  char text[260] = {};
  CCPEResLib::LoadString(id, text, sizeof text);
  AddString(combo, text);
}

// Maps a merged property to a check box: -1 becomes indeterminate, 0 unchecked, other values
// checked. Does nothing when the template lacks the box.
void SetTriState(HWND dialog, int id, int value) {
  if (HWND box = GetDlgItem(dialog, id))
    SendMessageW(box, BM_SETCHECK, value == -1 ? BST_INDETERMINATE : value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Selects the entry whose text is exactly the edit text (none otherwise).
void SelectExact(HWND combo, const std::string& text) {
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (ItemText(combo, i) == text) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      break;
    }
  }
  // Set even without a match, so a value that is not on the list still shows: a font size of 30
  // has no entry between 28 and 36, yet appears in the edit field.
  SetWindowTextA(combo, text.c_str());
}

void Enable(HWND dialog, int id, bool on) {
  if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, on ? TRUE : FALSE);
}

// The static label left of a combo box on its line: made as wide as its text
// and the combo box moved to start 2 pixels right of it.
void FitLabel(HWND dialog, HWND combo) {
  RECT box = {};
  GetWindowRect(combo, &box);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassNameA(child, cls, sizeof cls);
    if (std::strcmp(cls, "Static") != 0 || child == combo) continue;
    RECT r = {};
    GetWindowRect(child, &r);
    // The label is recognised by position alone: its vertical middle must lie within the height of
    // the combo box and its left edge must be left of the box. The first static that qualifies is
    // used.
    const LONG middle = (r.top + r.bottom) / 2;
    if (middle < box.top || middle > box.bottom || r.left >= box.left) continue;
    const std::string text = ControlText(child);
    HDC dc = GetDC(child);
    // The text must be measured in the label's own font, since a fresh DC has the system font
    // selected.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(child, WM_GETFONT, 0, 0)));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(child, dc);
    // GetWindowRect gives screen coordinates while SetWindowPos expects those of the parent's
    // client area, hence the conversions here and below.
    POINT labelAt = {r.left, r.top};
    ScreenToClient(dialog, &labelAt);
    SetWindowPos(child, nullptr, labelAt.x, labelAt.y, size.cx, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The right edge of the combo box stays where it is and only the left edge moves. A label at
    // 10 with text 40 wide puts the box at 52; if the box ended at 200, its width becomes 148.
    POINT boxAt = {r.left + size.cx + 2, box.top};
    POINT boxEnd = {box.right, box.bottom};
    ScreenToClient(dialog, &boxAt);
    ScreenToClient(dialog, &boxEnd);
    SetWindowPos(combo, nullptr, boxAt.x, boxAt.y, boxEnd.x - boxAt.x, boxEnd.y - boxAt.y,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
}

// Carries the combo box through the LPARAM of the font enumeration to AddFamily.
struct FontList {
  HWND combo;
};

// Enumeration callback that adds a family once. With DEFAULT_CHARSET the same family is reported
// for several character sets, so names already listed are skipped, ignoring case. Returning 1
// continues the enumeration.
int AddFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM param) {
  HWND combo = reinterpret_cast<FontList*>(param)->combo;
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const std::string item = ItemText(combo, i);
    if (strcasecmp(item.c_str(), font->lfFaceName) == 0) return 1;
  }
  AddString(combo, font->lfFaceName);
  return 1;
}

// The leading digits of a number field's text (the selected entry on a
// selection change), cut at " px" for the width.
std::string FieldDigits(HWND combo, int code, bool pixels, bool* other) {
  // During CBN_SELCHANGE the edit field still holds the old text, so the new value has to come
  // from the list entry.
  std::string text;
  const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (code == CBN_SELCHANGE && selected >= 0) text = ItemText(combo, static_cast<int>(selected));
  else text = ControlText(combo);
  if (pixels) {
    const size_t px = text.find(" px");
    if (px != std::string::npos) text.resize(px);
  }
  // With pixels set, "8 px" yields "8" and other is false; "12a" yields "12" and other is true.
  // Empty text yields no digits and other false, so callers must test for that separately.
  size_t n = 0;
  while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n]))) ++n;
  *other = n != text.size();
  return text.substr(0, n);
}

}  // namespace

CCPEPropatyDlg::CCPEPropatyDlg(MieEditContext* document) : Document(document) {}

CCPEPropatyDlg::~CCPEPropatyDlg() = default;

// Bit n of the mask selects entry n of PageTemplate. Run combines the masks of the selected
// objects with AND, so a page survives only if each kind supports it. A rectangle and an ellipse
// give 0x7C & 0x5C = 0x5C, that is bits 2, 3, 4 and 6. An unknown kind gives 0 and removes all
// pages.
int CCPEPropatyDlg::PageMask(int kind) {
  switch (kind) {
    case kObjLine: return 0x0C;
    case kObjRect: return 0x7C;
    case kObjEllipse: return 0x5C;
    case kObjImage: return 0x4C;
    case kObjText:
    case kObjField: return 0x5F;
    default: return 0;
  }
}

// The table is indexed by kind, with slot 0 unused. Kinds outside 1 to 6, including the mixed
// value -1, return 0.
int CCPEPropatyDlg::KindTemplate(int kind) {
  static const int templates[] = {0, 139, 137, 138, 141, 1554, 147};
  return kind >= 1 && kind <= 6 ? templates[kind] : 0;
}

int CCPEPropatyDlg::PageTemplate(int bit) {
  static const int pages[] = {1551, 1552, 1550, 103, 1549, 1555, 2843};
  return bit >= 0 && bit <= 6 ? pages[bit] : 0;
}

// The first entry must not be null, while later null entries are skipped. On an early exit Result
// is returned unchanged, so it then keeps the value it had before the call.
int CCPEPropatyDlg::Run(HWND owner, std::vector<CCPEObject*> selection) {
  if (selection.empty() || !selection[0]) return Result;
  const CCPEObject& first = *selection[0];
  FieldType = -1;
  Kind = first.Kind();
  if (Kind == kObjField) FieldType = first.FieldType();
  // The edits go to a scratch object of the first object's kind, which also serves as the model
  // for the preview. It stays in use for mixed selections, where Kind later becomes -1.
  EditedObject = CCPEObject::Create(Document, Kind);
  if (!EditedObject) return Result;
  char placeholder[260] = {};
  LoadString(112, placeholder, sizeof placeholder);
  // Text and field objects get placeholder content in the scratch object instead of the first
  // object's own data. Other kinds take over the data, so the preview shows the real image or
  // shape.
  if (Kind == kObjText) {
    EditedObject->Init(Kind, placeholder, 1.0);
  } else if (Kind == kObjField) {
    const int type = 0;
    EditedObject->Init(Kind, &type, 1.0);
  } else {
    EditedObject->SetData(first.Data());
  }
  // DataLength belongs to the data the scratch object holds, not to that of the first object, so
  // it is kept across the copy of the properties.
  const int dataLength = EditedObject->Props.DataLength;
  EditedObject->Props = first.Props;
  EditedObject->Props.DataLength = dataLength;

  int mask = 0x7F;
  for (CCPEObject* object : selection) {
    if (!object) continue;
    // The kind test has to come before the field test below: once the kinds differ, Kind is -1 and
    // FieldType is no longer compared. Kind cannot return to a real value after that, since no
    // object's kind is set back into it.
    if (object->Kind() != Kind) Kind = -1;
    CCPEObject::MergeProps(&EditedObject->Props, object->Props);
    if (Kind == kObjField && object->FieldType() != FieldType) FieldType = -1;
    mask &= PageMask(object->Kind());
  }

  HWND ownerWindow = Document ? Document->Owner : nullptr;
  // One common kind has its own complete template. DialogBox returns when End closes the dialog,
  // so Result is already set.
  if (Kind != -1) {
    DialogBox(static_cast<UINT>(KindTemplate(Kind)), owner, DialogProc, reinterpret_cast<LPARAM>(this));
    if (ownerWindow) SetFocus(ownerWindow);
    return Result;
  }

  HWND container = CreateDialog(kMixedTemplate, owner, DialogProc, reinterpret_cast<LPARAM>(this));
  if (!container) return Result;
  // DialogProc leaves DialogWindow alone for mixed kinds, because the pages run through the same
  // procedure and would each replace the container's handle. It is therefore set here, before the
  // pages are created.
  DialogWindow = container;
  ShowWindow(container, SW_SHOW);
  // Bits 2 and 3 are alternatives, and bit 2 wins when both are left. The mask 0x5C from a
  // rectangle and an ellipse becomes 0x54, giving the pages 1550, 1549 and 2843.
  if ((mask & 0x04) && (mask & 0x08)) mask &= ~0x08;
  Pages.clear();
  int cx = 0, cy = 0;
  for (int bit = 0; bit <= 6; ++bit) {
    if (!(mask & (1 << bit))) continue;
    HWND page = CreateDialog(static_cast<UINT>(PageTemplate(bit)), container, DialogProc,
                             reinterpret_cast<LPARAM>(this));
    if (!page) continue;
    // WS_EX_CONTROLPARENT marks the page as a holder of controls for dialog navigation, while the
    // Tab key itself is handled by MoveTabFocus.
    SetWindowLongPtrW(page, GWL_STYLE, GetWindowLongPtrW(page, GWL_STYLE) | WS_TABSTOP);
    SetWindowLongPtrW(page, GWL_EXSTYLE, GetWindowLongPtrW(page, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    RECT client = {};
    GetClientRect(page, &client);
    // The grid cells take the largest width and the largest height found, so the pages line up
    // whatever their own sizes are.
    cx = std::max<int>(cx, client.right - client.left);
    cy = std::max<int>(cy, client.bottom - client.top);
    Pages.push_back(page);
  }
  const int count = static_cast<int>(Pages.size());
  // Pages fill two columns row by row. With cx 200 and cy 100, page 0 lies at (8, 8), page 1 at
  // (216, 8) and page 3 at (216, 108).
  for (int k = 0; k < count; ++k) {
    const int x = k % 2 == 0 ? 8 : cx + 16;
    const int y = 8 + (k / 2) * cy;
    SetWindowPos(Pages[k], nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(Pages[k], SW_SHOW);
    HWND child = GetWindow(Pages[k], GW_CHILD);
    char cls[32] = {};
    if (child) GetClassNameA(child, cls, sizeof cls);
    // The low four style bits hold the button type. If a page's first child is a group box, it is
    // stretched to the common cell size so that the frames match.
    if (child && std::strcmp(cls, "Button") == 0 &&
        (GetWindowLongPtrW(child, GWL_STYLE) & 0x0F) == BS_GROUPBOX) {
      SetWindowPos(child, nullptr, 0, 0, cx - 8, cy - 8, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // Top of the button row below the grid. With cy 100, four pages give 8 + 200 = 208; three pages
  // give 8 + 100, plus 108 for the half-filled row, which is 216.
  int yb = 8 + (count / 2) * cy;
  if (count % 2 == 1) yb += cy + 8;
  int cancelHeight = 0;
  RECT clientBox = {};
  GetClientRect(container, &clientBox);
  for (int id : {IDOK, IDCANCEL}) {
    HWND button = GetDlgItem(container, id);
    if (!button) continue;
    RECT r = {};
    GetWindowRect(button, &r);
    POINT at = {r.left, r.top};
    ScreenToClient(container, &at);
    if (id == IDCANCEL) cancelHeight = r.bottom - r.top;
    SetWindowPos(button, nullptr, at.x, yb, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT outer = {};
  GetWindowRect(container, &outer);
  const int width = std::max<int>(outer.right - outer.left, 2 * cx + 32);
  const int height = yb + 2 * cancelHeight + GetSystemMetrics(SM_CYCAPTION);
  SetWindowPos(container, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(container, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);

  // The container is modeless, so disabling the owner and running a message loop here make it
  // behave as modal.
  if (ownerWindow) EnableWindow(ownerWindow, FALSE);
  MSG msg;
  // End destroys the container while a message is being dispatched, and IsWindow then ends the
  // loop. The test > 0 also stops it on WM_QUIT and on an error from GetMessageW.
  while (IsWindow(container) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Tab is taken out before dispatch because this loop does not call IsDialogMessage, and the
    // order has to run across several pages.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB) {
      MoveTabFocus(GetKeyState(VK_SHIFT) < 0);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (msg.message == WM_DESTROY) break;
  }
  Pages.clear();
  DialogWindow = nullptr;
  if (ownerWindow) {
    // The owner must be enabled again before SetFocus, as a disabled window cannot take the focus.
    EnableWindow(ownerWindow, TRUE);
    SetFocus(ownerWindow);
  }
  return Result;
}

// Collects the tab stops in order and moves the focus one step, wrapping at both ends. The order
// is the left column of pages from top to bottom, then the right column, then OK and Cancel. If
// the focus is on none of them, nothing moves.
void CCPEPropatyDlg::MoveTabFocus(bool backwards) {
  std::vector<HWND> order;
  auto addPage = [&](HWND page) {
    for (HWND h = GetWindow(page, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
      if ((GetWindowLongPtrW(h, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(h) && IsWindowEnabled(h))
        order.push_back(h);
    }
  };
  for (size_t k = 0; k < Pages.size(); k += 2) addPage(Pages[k]);
  for (size_t k = 1; k < Pages.size(); k += 2) addPage(Pages[k]);
  for (int id : {IDOK, IDCANCEL}) {
    if (HWND button = GetDlgItem(DialogWindow, id)) order.push_back(button);
  }
  HWND focus = GetFocus();
  for (size_t i = 0; i < order.size(); ++i) {
    // In an editable combo box the focus is on its inner edit control, so a child of a listed
    // control counts as that control.
    if (focus != order[i] && !IsChild(order[i], focus)) continue;
    const size_t n = order.size();
    // Adding n before subtracting keeps the unsigned index from wrapping below zero: with five
    // stops, going back from 0 gives (0 + 5 - 1) % 5 = 4.
    SetFocus(order[backwards ? (i + n - 1) % n : (i + 1) % n]);
    return;
  }
}

// Filling the controls can raise change notifications. While updating_ is set, OnCommand drops
// them, so they cannot write half-filled values back into the properties.
void CCPEPropatyDlg::Init(HWND dialog) {
  updating_ = true;
  InitControls(dialog);
  updating_ = false;
}

// Runs once for each window that DialogProc initialises, so in the mixed case for the container
// and for each page. Each block handles its control only if that window has it.
void CCPEPropatyDlg::InitControls(HWND dialog) {
  CPEObjProps& p = EditedObject->Props;
  if (HWND face = GetDlgItem(dialog, kFace)) {
    FitLabel(dialog, face);
    LOGFONTA want = {};
    // DEFAULT_CHARSET together with the empty face name asks for the families of all character
    // sets.
    want.lfCharSet = DEFAULT_CHARSET;
    FontList list{face};
    HDC dc = GetDC(dialog);
    EnumFontFamiliesExA(dc, &want, AddFamily, reinterpret_cast<LPARAM>(&list), 0);
    // When the face is known, the default GUI font's name is added if the enumeration did not
    // deliver it.
    if (p.FaceName[0]) {
      LOGFONTA gui = {};
      GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
      if (SendMessageA(face, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(gui.lfFaceName)) <
              0 &&
          gui.lfFaceName[0])
        AddString(face, gui.lfFaceName);
    }
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(face, WM_GETFONT, 0, 0)));
    int widest = 0;
    const int count = static_cast<int>(SendMessageW(face, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      const std::string item = ItemText(face, i);
      SIZE size = {};
      GetTextExtentPoint32A(dc, item.c_str(), static_cast<int>(item.size()), &size);
      widest = std::max<int>(widest, size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    // The drop-down is widened to the longest name in the combo box's own font, plus the scroll
    // bar and 20 pixels of margin, so names are not cut off.
    SendMessageW(face, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + GetSystemMetrics(SM_CXVSCROLL) + 20), 0);
    if (p.FaceName[0]) SetWindowTextA(face, p.FaceName);
  }
  if (HWND colour = GetDlgItem(dialog, kTextColour)) {
    // The position in the list is stored as the colour value, 0 for string 164 and 1 for string
    // 165, so sorting by text could swap the meanings.
    SetWindowLongPtrW(colour, GWL_STYLE, GetWindowLongPtrW(colour, GWL_STYLE) & ~static_cast<LONG_PTR>(CBS_SORT));
    AddResourceString(colour, 164);
    AddResourceString(colour, 165);
    if (p.TextColour != -1) SendMessageW(colour, CB_SETCURSEL, static_cast<WPARAM>(p.TextColour), 0);
  }
  SetTriState(dialog, kBold, p.Bold);
  SetTriState(dialog, kItalic, p.Italic);
  SetTriState(dialog, kUnderline, p.Underline);
  if (HWND size = GetDlgItem(dialog, kSize)) {
    for (int n = 8; n <= 28; ++n) AddString(size, Format("%d", n));
    for (int n : {36, 48, 72}) AddString(size, Format("%d", n));
    SendMessageW(size, CB_LIMITTEXT, 3, 0);
    if (p.FontSize != -1) SelectExact(size, Format("%d", p.FontSize));
  }
  const int radios[] = {kLeft, kCentre, kRight};
  for (int i = 0; i < 3; ++i) {
    // A mixed alignment of -1 equals none of the indexes 0 to 2, so no radio button is checked.
    if (GetDlgItem(dialog, radios[i])) CheckDlgButton(dialog, radios[i], p.Alignment == i ? BST_CHECKED : BST_UNCHECKED);
  }
  if (HWND width = GetDlgItem(dialog, kWidth)) {
    for (int n = 1; n <= 7; ++n) AddString(width, Format("%d px", n));
    for (int n : {8, 16, 32, 64, 128}) AddString(width, Format("%d px", n));
    if (p.LineWidth != -1) SelectExact(width, Format("%d px", p.LineWidth));
    // The limit applies to typing, not to text set by the program, so "128 px" still fits although
    // it is longer than three characters.
    SendMessageW(width, CB_LIMITTEXT, 3, 0);
  }
  if (HWND style = GetDlgItem(dialog, kStyle)) {
    RECT r = {};
    GetWindowRect(style, &r);
    POINT at = {r.left, r.top};
    ScreenToClient(dialog, &at);
    const LRESULT itemHeight = SendMessageW(style, CB_GETITEMHEIGHT, 0, 0);
    const LONG_PTR tabStop = GetWindowLongPtrW(style, GWL_STYLE) & WS_TABSTOP;
    // Position and neighbour must be read before the old control is destroyed. GW_HWNDPREV gives
    // the window just before it in the Z order, behind which the replacement is inserted.
    HWND next = GetWindow(style, GW_HWNDPREV);
    DestroyWindow(style);
    // The style list is created anew as an owner-drawn combo box with the same id, so OnDrawItem
    // can paint line samples. The height passed includes the drop-down list: a control at y = 100
    // gets 300 pixels, unless the old one was taller.
    style = CreateWindowExW(0, u"ComboBox", u"",
                            static_cast<DWORD>(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE |
                                               CBS_HASSTRINGS | tabStop),
                            at.x, at.y, r.right - r.left, std::max<int>(400 - at.y, r.bottom - r.top), dialog,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(kStyle)), nullptr, nullptr);
    if (style) {
      // Keeps the replaced control's place in the tab order.
      SetWindowPos(style, next ? next : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      SendMessageW(style, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), 0);
      if (itemHeight > 0) {
        // Index -1 addresses the closed selection field, which has its own height apart from the
        // list entries.
        SendMessageW(style, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight);
        SendMessageW(style, CB_SETITEMHEIGHT, 0, itemHeight);
      }
      ShowWindow(style, SW_SHOW);
      for (UINT id = 169; id <= 173; ++id) AddResourceString(style, id);
      if (p.LineStyle != -1) {
        SendMessageW(style, CB_SETCURSEL, static_cast<WPARAM>(p.LineStyle), 0);
        Enable(dialog, kWidth, true);
      }
    }
  }
  // Must follow the style block, which enables the width field when a style is known: with the
  // border off, the width is disabled again here. A mixed border (-1) leaves these controls as
  // they were.
  if (GetDlgItem(dialog, kBorder)) {
    SetTriState(dialog, kBorder, p.BorderOn);
    if (p.BorderOn == 0) {
      Enable(dialog, kStyle, false);
      Enable(dialog, kWidth, false);
    } else if (p.BorderOn != -1) {
      Enable(dialog, kStyle, true);
      if (p.LineStyle == 0) Enable(dialog, kWidth, true);
    }
    if (p.BorderOn != -1) Enable(dialog, kLineColour, p.BorderOn != 0);
  }
  if (HWND colour = GetDlgItem(dialog, kLineColour)) {
    AddResourceString(colour, 164);
    AddResourceString(colour, 165);
    if (p.LineColour != -1) SendMessageW(colour, CB_SETCURSEL, static_cast<WPARAM>(p.LineColour), 0);
  }
  if (HWND fill = GetDlgItem(dialog, kFill)) {
    // OnDrawItem paints these entries by index and not by their text. The patterns take 0 to 7 and
    // the empty entry follows as index 8.
    for (int n = 0; n <= 7; ++n) AddString(fill, Format("%d", n));
    AddString(fill, "");
    if (p.FillPattern != -1) SendMessageW(fill, CB_SETCURSEL, static_cast<WPARAM>(p.FillPattern), 0);
  }
  if (HWND preview = GetDlgItem(dialog, kPreviewId)) {
    // Replaces the static control's window procedure, so that PreviewProc gets its WM_PAINT.
    SetWindowLongPtrW(preview, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CCPEPropatyDlg::PreviewProc));
  }
  SetTriState(dialog, kCorners, p.RoundCorners);
  if (HWND angle = GetDlgItem(dialog, kAngle)) {
    if (CanRotate()) {
      // Offers 0 to 345 in steps of 15. Other angles can still be typed and are shown by
      // SelectExact.
      for (int a = 0; a < 360; a += 15) AddString(angle, Format("%d", a));
      if (p.Frame.Angle != -1) SelectExact(angle, Format("%d", p.Frame.Angle));
    } else {
      ShowWindow(angle, SW_HIDE);
      if (HWND label = GetDlgItem(dialog, kAngleLabel)) ShowWindow(label, SW_HIDE);
    }
  }
  if (Kind == kObjField) {
    char format[260] = {}, title[600] = {};
    if (FieldType == -1) {
      LoadString(185, title, sizeof title);
    } else {
      LoadString(184, format, sizeof format);
      const std::string text = CCPEObject::FieldText(Document, FieldType);
      // The format's one "%s" takes the field's text; the rest is copied.
      std::string out = format;
      const size_t at = out.find("%s");
      if (at != std::string::npos) out.replace(at, 2, text);
      std::snprintf(title, sizeof title, "%s", out.substr(0, sizeof title - 1).c_str());
    }
    SetWindowTextA(dialog, title);
  }
}

// Handles the editable number fields. While the user types, the value is stored without a range
// check, since the "3" on the way to "36" is below the minimum size; the range is enforced when
// the focus leaves.
void CCPEPropatyDlg::NumberField(HWND dialog, int id, int code, bool pixels, int low, int high, int* property) {
  HWND combo = GetDlgItem(dialog, id);
  if (!combo || (code != CBN_SELCHANGE && code != CBN_KILLFOCUS && code != CBN_EDITCHANGE &&
                 code != CBN_EDITUPDATE && code != CBN_CLOSEUP))
    return;
  bool other = false;
  std::string digits = FieldDigits(combo, code, pixels, &other);
  const char* format = pixels ? "%d px" : "%d";
  // Read before the text is replaced, which would move the caret. The packed start and end have
  // the same layout as the lParam of CB_SETEDITSEL and can be passed back unchanged.
  const LRESULT caret = SendMessageW(combo, CB_GETEDITSEL, 0, 0);
  // Nine digits at most are converted, so the result, up to 999999999, fits a 32-bit long. Longer
  // input is still far above the upper bound.
  const long value = digits.empty() ? 0 : std::strtol(digits.substr(0, 9).c_str(), nullptr, 10);
  // For a size from 4 to 255, "300" becomes 255, and "2" or an empty field becomes 4. Text with
  // other characters also takes the lower bound, so "12a" becomes 4 and not 12.
  if (code == CBN_KILLFOCUS && (other || value < low || value > high)) {
    const int bound = (other || value < low) ? low : high;
    updating_ = true;
    SetWindowTextA(combo, Format(format, bound).c_str());
    updating_ = false;
    char caption[260] = {};
    GetWindowTextA(DialogWindow ? DialogWindow : dialog, caption, sizeof caption);
    ShowRangeMessage(dialog, low, high, caption);
    // The focus is on its way elsewhere: it comes back once that is done.
    PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(combo), TRUE);
    *property = bound;
    return;
  }
  // Removes non-digits during editing. The text is written only if it differs, and updating_ keeps
  // the resulting notification from entering this method again. An emptied field is stored as -1,
  // the same value as a mixed one.
  if (code != CBN_SELCHANGE && code != CBN_KILLFOCUS && ControlText(combo) != digits) {
    updating_ = true;
    SetWindowTextA(combo, digits.c_str());
    SendMessageW(combo, CB_SETEDITSEL, 0, caret);
    updating_ = false;
  }
  *property = digits.empty() ? -1 : static_cast<int>(value);
}

void CCPEPropatyDlg::OnCommand(HWND dialog, int id, int code, HWND control) {
  // Ignores notifications caused by the dialog's own changes, as in Init and NumberField.
  if (updating_) return;
  CPEObjProps& p = EditedObject->Props;
  // Flips the box by hand and stores the result. An indeterminate box counts as not checked, so
  // the first click on a mixed property turns it on for the whole selection.
  auto toggle = [&](int* property) {
    const bool on = SendMessageW(control, BM_GETCHECK, 0, 0) != BST_CHECKED;
    SendMessageW(control, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    *property = on ? 1 : 0;
    return on;
  };
  const LRESULT selected = control ? SendMessageW(control, CB_GETCURSEL, 0, 0) : -1;
  switch (id) {
    case IDOK:
    case IDCANCEL:
      // Returns without the repaint below, because End may already have destroyed the window.
      if (code == BN_CLICKED) End(dialog, id);
      return;
    case kBold: if (code == BN_CLICKED) toggle(&p.Bold); break;
    case kItalic: if (code == BN_CLICKED) toggle(&p.Italic); break;
    case kUnderline: if (code == BN_CLICKED) toggle(&p.Underline); break;
    case kCorners: if (code == BN_CLICKED) toggle(&p.RoundCorners); break;
    case kBorder:
      if (code == BN_CLICKED) {
        const bool on = toggle(&p.BorderOn);
        Enable(dialog, kStyle, on);
        Enable(dialog, kWidth, on);
        Enable(dialog, kLineColour, on);
      }
      break;
    case kLeft:
    case kCentre:
    case kRight:
      if (code == BN_CLICKED && IsDlgButtonChecked(dialog, id) == BST_CHECKED) p.Alignment = id - kLeft;
      break;
    case kFace: {
      std::string face;
      if (code == CBN_SELCHANGE && selected >= 0) face = ItemText(control, static_cast<int>(selected));
      else if (code == CBN_EDITCHANGE) face = ControlText(control);
      else break;
      // The copy has no bound of its own, so kFaceLimit must stay below the size of FaceName; the
      // cleared remainder then terminates the name.
      face = face.substr(0, kFaceLimit);
      std::memset(p.FaceName, 0, sizeof p.FaceName);
      std::memcpy(p.FaceName, face.data(), face.size());
      if (code == CBN_EDITCHANGE) {
        const LRESULT at = SendMessageA(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(face.c_str()));
        // CB_FINDSTRINGEXACT ignores case, so the match is compared again exactly; otherwise
        // typing "arial" would be replaced by "Arial". Selecting the entry resets the edit
        // selection, which is why the caret is restored.
        if (at >= 0 && ItemText(control, static_cast<int>(at)) == face) {
          const LRESULT caret = SendMessageW(control, CB_GETEDITSEL, 0, 0);
          updating_ = true;
          SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
          SendMessageW(control, CB_SETEDITSEL, 0, caret);
          updating_ = false;
        }
      }
      break;
    }
    case kStyle:
      if (code == CBN_SELCHANGE) {
        p.LineStyle = static_cast<int>(selected);
        Enable(dialog, kWidth, true);
      }
      break;
    case kWidth: NumberField(dialog, id, code, true, 1, 255, &p.LineWidth); break;
    case kSize: NumberField(dialog, id, code, false, 4, 255, &p.FontSize); break;
    case kLineColour: if (code == CBN_SELCHANGE) p.LineColour = static_cast<int>(selected); break;
    case kTextColour: if (code == CBN_SELCHANGE) p.TextColour = static_cast<int>(selected); break;
    case kFill:
      if (code == CBN_SELCHANGE) {
        p.FillPattern = static_cast<int>(selected);
        // The entry kFillNone switches the fill off, while a pattern switches it on, so both
        // properties change together.
        p.FillOn = selected != kFillNone ? 1 : 0;
      }
      break;
    case kAngle: {
      if (!CanRotate()) {
        p.Frame.Angle = 0;
        break;
      }
      std::string text = code == CBN_SELCHANGE && selected >= 0 ? ItemText(control, static_cast<int>(selected))
                                                                : ControlText(control);
      // An empty field means no common angle. Otherwise the number is reduced modulo 360000 before
      // SetAngle, which keeps it small enough for an int.
      if (text.empty()) p.Frame.Angle = -1;
      else p.Frame.SetAngle(static_cast<int>(std::strtol(text.c_str(), nullptr, 10) % 360000));
      break;
    }
    default: return;
  }
  RepaintPreview(dialog);
}

void CCPEPropatyDlg::RepaintPreview(HWND dialog) {
  // In the mixed case the changed control sits on a page while the preview may be in another
  // window, so both the top window and the given dialog are searched. UpdateWindow paints at once
  // instead of waiting for the queue.
  HWND windows[] = {DialogWindow, dialog};
  for (HWND w : windows) {
    if (!w) continue;
    if (HWND preview = GetDlgItem(w, kPreviewId)) {
      InvalidateRect(preview, nullptr, TRUE);
      UpdateWindow(preview);
    }
  }
}

void CCPEPropatyDlg::End(HWND dialog, int id) {
  Result = id;
  HWND top = DialogWindow ? DialogWindow : dialog;
  // Pages is filled only for the mixed container, which CreateDialog made and DestroyWindow must
  // close. A dialog started by DialogBox has to end through EndDialog, or its modal loop would not
  // return.
  if (!Pages.empty() || top != dialog) {
    DestroyWindow(top);
  } else {
    EndDialog(top, id);
  }
}

void CCPEPropatyDlg::OnDrawItem(DRAWITEMSTRUCT* item) {
  // An itemID of -1 means there is no entry to draw, as in an empty combo box.
  if (!item || item->itemID == static_cast<UINT>(-1)) return;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  const bool disabled = item->CtlID == static_cast<UINT>(kStyle) && !IsWindowEnabled(item->hwndItem);
  int back = selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  int fore = selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
  if (disabled) {
    back = COLOR_BTNFACE;
    fore = COLOR_GRAYTEXT;
  }
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  FillRect(dc, &r, GetSysColorBrush(back));
  const COLORREF colour = GetSysColor(fore);
  const int index = static_cast<int>(item->itemID);
  if (item->CtlID == static_cast<UINT>(kFill)) {
    RECT box = {r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
    if (box.bottom < box.top) return;
    if (index < kFillNone) {
      HBRUSH brush = CreateFillBrush(index, 0.1);
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      Rectangle(dc, box.left, box.top, box.right, box.bottom);
      SelectObject(dc, oldBrush);
      DeleteObject(brush);
    } else if (index == kFillNone) {
      char text[260] = {};
      LoadString(189, text, sizeof text);
      RECT inner = {box.left + 4, box.top + 2, box.right - 4, box.bottom - 2};
      const int boxHeight = inner.bottom - inner.top;
      LOGFONTW font = {};
      GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
      // Looks for a font size at which the text fits the box height, going one unit towards zero
      // at a time, for example from -11 to -10. It draws once, when the text fits or the font
      // height equals the box height, and then stops.
      for (int tries = 0; tries < 21; ++tries) {
        HFONT f = CreateFontIndirectW(&font);
        HGDIOBJ old = SelectObject(dc, f);
        RECT measure = inner;
        DrawTextA(dc, text, -1, &measure, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_CALCRECT);
        const int h = measure.bottom - measure.top;
        const bool fits = h <= boxHeight;
        if (fits || std::abs(font.lfHeight) == boxHeight) {
          SetBkMode(dc, TRANSPARENT);
          SetTextColor(dc, colour);
          DrawTextA(dc, text, -1, &inner, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        }
        SelectObject(dc, old);
        DeleteObject(f);
        if (fits || std::abs(font.lfHeight) == boxHeight) break;
        font.lfHeight = font.lfHeight < 0 ? font.lfHeight + 1 : font.lfHeight - 1;
        // A height of 0 would ask for the default size instead of a smaller one.
        if (font.lfHeight == 0) break;
      }
    }
    return;
  }
  if (item->CtlID == static_cast<UINT>(kStyle) && index >= 0 && index <= 4) {
    const int y = (r.top + r.bottom) / 2;
    const int left = r.left + 6, right = r.right - 6;
    if (index == 0) {
      HPEN pen = CreatePen(0, 2, colour);
      HGDIOBJ old = SelectObject(dc, pen);
      MoveToEx(dc, left, y, nullptr);
      LineTo(dc, right, y);
      SelectObject(dc, old);
      DeleteObject(pen);
      return;
    }
    // The dash cells of the style, one pixel each, as a 2-pixel line.
    for (int x = left, cell = 0; x < right; ++x, ++cell) {
      // The pattern repeats after kDashCells pixels. DashCell also belongs to the object class, so
      // the sample follows the same cell table as the object code.
      if (!CCPEObject::DashCell(index, cell % CCPEObject::kDashCells)) continue;
      for (int dy = 0; dy < 2; ++dy) SetPixel(dc, x, y - 1 + dy, colour);
    }
  }
}

LRESULT CCPEPropatyDlg::PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The parent is the dialog or page, which stored its CCPEPropatyDlg pointer in GWLP_USERDATA on
  // WM_INITDIALOG.
  auto* self = reinterpret_cast<CCPEPropatyDlg*>(GetWindowLongPtrW(GetParent(window), GWLP_USERDATA));
  // Every other message goes to the static's own class procedure, so that
  // the control frees what it holds when it is destroyed.
  if (message != WM_PAINT || !self || !self->EditedObject)
    return CallWindowProcW(reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC)), window, message, wParam,
                           lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  self->PaintPreview(window, dc);
  EndPaint(window, &ps);
  return 0;
}

// Draws EditedObject itself, fitted to the preview, into an off-screen bitmap and copies the
// result in one step. The changes made for drawing are temporary, so the object has to be restored
// before returning.
void CCPEPropatyDlg::PaintPreview(HWND preview, HDC target) {
  RECT client = {};
  GetClientRect(preview, &client);
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return;
  HDC memory = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
  if (!memory || !bitmap) {
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    return;
  }
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  FillRect(memory, &client, GetSysColorBrush(COLOR_WINDOW));

  CCPEObject& object = *EditedObject;
  // Both properties and data are saved, because the steps below alter the frame, the font size
  // and, for fields, the data. Without the copies the preview would overwrite the user's edits.
  const CPEObjProps saved = object.Props;
  const std::vector<BYTE> savedData = object.Data();
  CPEFrame& f = object.Props.Frame;
  f.Normalize();
  const bool rotate = CanRotate();
  double a = 1.0;
  const int angle = f.Angle;
  if (rotate) {
    a = 1e300;
    // One scale is chosen that fits the frame at 0, 45 and 90 degrees, so the picture keeps its
    // size as the angle changes. In a 132-pixel square a 100 by 100 frame allows 1.0 at 0 degrees
    // but about 0.71 at 45, and the smaller is used. The 32 pixels leave a margin.
    for (int turn : {0, 45, 90}) {
      CPEFrame t = f;
      t.SetAngle(turn);
      t.Update();
      const double bw = t.BoundsWidth(), bh = t.BoundsHeight();
      if (bw > 0) a = std::min(a, (w - 32) / bw);
      if (bh > 0) a = std::min(a, (h - 32) / bh);
    }
    // Still at the starting value, so no bounds had a size; the scale falls back to 1.
    if (a > 1e299) a = 1.0;
  } else {
    if (f.Width() > 0) a = (w - 32) / f.Width();
    if (f.Height() > 0) a = std::min(a, (h - 32) / f.Height());
  }
  const double base = object.BaseFactor();
  // A line is stretched across the preview instead of scaled, leaving 20 pixels plus half its
  // width at each end. With a width of 4 in a 200-pixel preview it runs from 22 to 178.
  if (object.Kind() == kObjLine) {
    const int lw = object.Props.LineWidth > 0 ? object.Props.LineWidth : 1;
    f.Top = f.Bottom = client.bottom / 2.0;
    f.Left = client.left + lw / 2.0 + 20;
    f.Right = client.right - lw / 2.0 - 20;
  } else {
    f.Scale(a);
  }
  auto* plain = object.Kind() == kObjField ? dynamic_cast<CCPEFieldObj*>(&object) : nullptr;
  if (plain) {
    // Plain colours, the edited field's text.
    plain->PlainTextType = object.FieldType();
    // Must come after the field type has been read into PlainTextType, because this data replaces
    // the type with -1.
    CPEFieldData field{};
    field.Type = -1;
    object.SetData(std::vector<BYTE>(reinterpret_cast<BYTE*>(&field), reinterpret_cast<BYTE*>(&field) + sizeof field));
  }
  // The frame is in pixels up to here. Drawing applies the factor base again, so the coordinates
  // are divided by it first.
  f.Left /= base;
  f.Top /= base;
  f.Right /= base;
  f.Bottom /= base;
  f.Angle = angle == -1 ? 0 : angle;
  f.Update();
  if (rotate) f.Recenter();
  // Centre of the bounds in pixels; the shift is converted back to frame units. With base 2, a
  // width of 200 and bx at 60, the offset is (100 - 60) / 2 = 20. A line that cannot rotate is
  // already centred and is left out.
  const double bx = (f.BoundsLeft + f.BoundsRight) / 2 * base, by = (f.BoundsTop + f.BoundsBottom) / 2 * base;
  if (object.Kind() != kObjLine || rotate)
    f.Offset((w / 2.0 - bx) / base, (h / 2.0 - by) / base);
  // Mixed sizes have no value to draw with, so 12 stands in for the preview only and is undone by
  // the restore below.
  if (object.Props.FontSize == -1) object.Props.FontSize = 12;
  object.Prepare(memory, base);
  object.Draw(memory, 1, base);
  object.Props = saved;
  object.SetData(savedData);
  if (plain) plain->PlainTextType = -1;
  BitBlt(target, 0, 0, w, h, memory, 0, 0, SRCCOPY);
  // The bitmap has to be deselected before DeleteObject, which fails for a bitmap still selected
  // into a DC.
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

INT_PTR CCPEPropatyDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CCPEPropatyDlg*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CCPEPropatyDlg*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
    if (!self || !self->EditedObject) return TRUE;
    // DialogBox does not return a handle while the dialog is open, so the window registers itself
    // here, before Init. For mixed kinds Run sets the container instead.
    if (self->Kind != -1) self->DialogWindow = window;
    self->Init(window);
    return TRUE;
  }
  // Messages that arrive before WM_INITDIALOG find no pointer yet and get the default handling.
  if (!self || !self->EditedObject) return FALSE;
  switch (message) {
    case WM_COMMAND:
      self->OnCommand(window, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_DRAWITEM:
      self->OnDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_NOTIFY:
      self->RepaintPreview(window);
      return TRUE;
    case WM_KILLFOCUS: {
      // The focus lost to no window or to a window outside the dialog comes
      // back. Not when it goes to a control of the dialog (the dialog
      // manager hands the dialog's focus on to its control: taking it back
      // would start that again without end), of another page of the same
      // container, nor to a window the dialog owns (its message boxes).
      const HWND to = reinterpret_cast<HWND>(wParam);
      const HWND root = GetAncestor(window, GA_ROOT);
      bool ours = to && (to == root || IsChild(root, to));
      // Follows the chain of owners upwards, so a message box opened by a window that the dialog
      // owns is also recognised as belonging to it.
      for (HWND owner = to ? GetWindow(to, GW_OWNER) : nullptr; owner && !ours; owner = GetWindow(owner, GW_OWNER)) {
        ours = owner == root || IsChild(root, owner);
      }
      if (!ours && IsWindowVisible(window)) SetFocus(window);
      return TRUE;
    }
    case WM_DESTROY:
      // Clears the handle for the single-kind dialog, so it is not used after the window is gone.
      // For the container, Run does this once its loop has ended.
      if (window == self->DialogWindow && self->Kind != -1) self->DialogWindow = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}
