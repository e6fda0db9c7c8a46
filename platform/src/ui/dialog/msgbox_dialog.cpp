// Message boxes as dialog windows: an icon, the text and the buttons of the
// style with their ids, laid out in dialog units of the message font.
#include "ui/dialog/msgbox_dialog.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/msgbox.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "ui/dialog/dialog_internal.h"
#include "ui/wm/wm_internal.h"

namespace zv::dlg {

namespace {

constexpr UINT kEndBox = WM_USER + 0x7E;
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 20;
constexpr const char16_t* kFace = u"Segoe UI";
constexpr int kPoints = 9;

struct Box {
  int answer = 0;
  int defaultId = IDOK;  // the default button, which has the focus
  std::u16string text, caption;
};

struct ButtonDef {
  int id;
  const char16_t* text;
};

std::vector<ButtonDef> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    case MB_CANCELTRYCONTINUE: return {{IDCANCEL, u"Cancel"}, {IDTRYAGAIN, u"&Try Again"}, {IDCONTINUE, u"&Continue"}};
    default: return {{IDOK, u"OK"}};
  }
}

// The controls' classes: the platform's Button and Static; a plain item
// class while those are not there.
const char16_t* ItemClass(const char16_t* wanted) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (GetClassInfoExW(nullptr, wanted, &wc)) return wanted;
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW item{};
    item.cbSize = sizeof(item);
    item.lpfnWndProc = DefWindowProcW;
    item.lpszClassName = u"ZvBoxItem";
    zv::wm::RegisterSystemClass(item);
  });
  return u"ZvBoxItem";
}

std::u16string Read(HWND h) {
  int n = GetWindowTextLengthW(h);
  std::u16string s(static_cast<size_t>(std::max(n, 0)) + 1, u'\0');
  int got = GetWindowTextW(h, s.data(), n + 1);
  s.resize(static_cast<size_t>(std::max(got, 0)));
  return s;
}

// Ends the box with an answer, keeping its texts as it showed them last.
void EndBox(HWND h, Box* box, int answer) {
  if (box) {
    box->caption = Read(h);
    box->text = Read(GetDlgItem(h, kTextId));
    box->answer = answer;
  }
  EndDialog(h, answer);
}

INT_PTR BoxProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Box* box = reinterpret_cast<Box*>(GetWindowLongPtrW(h, DWLP_USER));
  switch (m) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(h, DWLP_USER, l);
      // Ends once the loop runs: the box is shown and active by then.
      PostMessageW(h, kEndBox, 0, 0);
      // Enter presses the default button, not the first one.
      HWND def = GetDlgItem(h, reinterpret_cast<Box*>(l)->defaultId);
      if (!def) return TRUE;
      SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(def), TRUE);
      return FALSE;
    }
    case kEndBox:
      if (box && box->answer != zv::msgbox::kStayOpen) EndBox(h, box, box->answer);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(w) == BN_CLICKED && LOWORD(w) != kTextId) {
        int id = LOWORD(w);
        // Esc and the close of a box without a Cancel button: a box with
        // an OK button answers OK, the others stay until a button answers.
        if (id == IDCANCEL && !GetDlgItem(h, IDCANCEL)) {
          if (!GetDlgItem(h, IDOK)) return TRUE;
          id = IDOK;
        }
        EndBox(h, box, id);
      }
      (void)l;
      return TRUE;
    default:
      return FALSE;
  }
}

// The width of the text's longest line, in pixels of the message font.
SIZE TextExtent(const std::u16string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  HFONT font = CreateFontW(-MulDiv(kPoints, dpi, 72), 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0, kFace);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE out{0, 0};
  size_t start = 0;
  int lines = 0;
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    size_t len = end - start;
    if (len && text[start + len - 1] == u'\r') --len;
    SIZE s{};
    if (len) GetTextExtentPoint32W(dc, text.c_str() + start, static_cast<int>(len), &s);
    out.cx = std::max(out.cx, s.cx);
    ++lines;
    start = end + 1;
  }
  out.cy = lines * tm.tmHeight;
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return out;
}

}  // namespace

bool RunMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type, int* answer,
                   std::u16string* shownText, std::u16string* shownCaption) {
  SIZE bu{};
  if (!zv::gdi::DialogBaseUnits(kFace, kPoints, &bu) || bu.cx <= 0 || bu.cy <= 0) return false;
  std::vector<ButtonDef> buttons = ButtonsOf(type);
  if (type & MB_HELP) buttons.push_back({IDHELP, u"Help"});
  const bool icon = (type & MB_ICONMASK) != 0 && (type & MB_ICONMASK) != MB_USERICON;

  // Dialog units: margins 7, buttons 50 x 14 with 4 between, the icon 21.
  const SIZE px = TextExtent(text);
  const int textW = std::min(MulDiv(px.cx, 4, bu.cx) + 2, 400);
  const int textH = std::max(MulDiv(px.cy, 8, bu.cy), 8);
  const int iconW = icon ? 21 + 7 : 0;
  const int buttonsW = static_cast<int>(buttons.size()) * 54 - 4;
  const int clientW = std::max(7 + iconW + textW + 7, 7 + buttonsW + 7);
  const int top = std::max(textH, icon ? 21 : 0);
  const int clientH = 7 + top + 10 + 14 + 7;

  zv::ui::DialogTemplate t;
  t.extended = true;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT | DS_3DLOOK;
  if (type & MB_TOPMOST) t.exStyle |= WS_EX_TOPMOST;
  if (type & MB_RTLREADING) t.exStyle |= WS_EX_LAYOUTRTL | WS_EX_RTLREADING;
  t.cx = static_cast<int16_t>(clientW);
  t.cy = static_cast<int16_t>(clientH);
  t.title = caption;
  t.hasFont = true;
  t.font.points = kPoints;
  t.font.weight = 400;
  t.font.face = kFace;
  if (icon) t.items.push_back(MakeItem(ItemClass(u"Static"), kIconId, 0x3 /* SS_ICON */, 7, 7, 21, 21, u""));
  // SS_NOPREFIX, SS_RIGHT for MB_RIGHT.
  uint32_t textStyle = 0x80u | ((type & MB_RIGHT) ? 0x2u : 0u);
  t.items.push_back(MakeItem(ItemClass(u"Static"), kTextId, textStyle | WS_GROUP, 7 + iconW, 7, textW, textH, text));
  t.items.back().exStyle = (type & MB_RTLREADING) ? WS_EX_RTLREADING : 0;
  int defIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
  if (defIndex >= static_cast<int>(buttons.size())) defIndex = 0;
  int x = clientW - 7 - buttonsW;
  for (size_t i = 0; i < buttons.size(); ++i) {
    uint32_t style = WS_TABSTOP | (i == 0 ? WS_GROUP : 0u) |
                     (static_cast<int>(i) == defIndex ? 1u /* BS_DEFPUSHBUTTON */ : 0u);
    t.items.push_back(MakeItem(ItemClass(u"Button"), static_cast<uint32_t>(buttons[i].id), style, x, 7 + top + 10, 50,
                           14, buttons[i].text));
    x += 54;
  }

  Box box;
  box.answer = *answer;
  box.defaultId = buttons[static_cast<size_t>(defIndex)].id;
  box.text = text;
  box.caption = caption;
  INT_PTR ended = 0;
  if (!RunTemplateModal(owner, t, BoxProc, reinterpret_cast<LPARAM>(&box), &ended)) return false;
  *shownText = box.text;
  *shownCaption = box.caption;
  // A box waiting for a button that something else ended (EndDialog, the
  // loop's WM_QUIT) answers what it ended with.
  *answer = box.answer == zv::msgbox::kStayOpen ? static_cast<int>(ended) : box.answer;
  return true;
}

}  // namespace zv::dlg
