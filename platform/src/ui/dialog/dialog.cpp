// The dialog manager: dialogs from templates, modal loops and DefDlgProc.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "ui/dialog/dialog_internal.h"
#include "ui/dialog/template_reader.h"
#include "ui/wm/wm_internal.h"

namespace zv::dlg {

namespace {

// Guards g_dialogs, and is held only around look-ups and changes of the map. Find takes it for
// each message a dialog gets, and it is not recursive, so no message may be sent while it is held.
std::mutex g_mu;
// Each dialog window's record, from Adopt at WM_NCCREATE to Forget at WM_NCDESTROY. The pointers
// are shared so that a caller such as RunModal can still read the result after the window and its
// entry are gone.
std::map<HWND, std::shared_ptr<Dialog>> g_dialogs;

// The procedure and form a dialog being made gets at WM_NCCREATE.
thread_local DLGPROC t_pendingProc = nullptr;
// Read by Adopt for the new record. It is thread-local like the procedure, because WM_NCCREATE
// arrives on the creating thread inside CreateWindowExW.
thread_local bool t_pendingUnicode = true;

// Runs once per process, before the first dialog is made. The DLGWINDOWEXTRA bytes hold the DWLP_
// slots, among them the dialog procedure and the message result that DefDlgImpl reads and writes.
void RegisterDialogClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProcW;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_DIALOGW;
    zv::wm::RegisterSystemClass(wc);
  });
}

// The class ordinals a template may use in place of a name; 0x80, for example, gives "Button". For
// other ordinals it gives null, and CreateFromTemplate then passes the ordinal on as a class atom.
const char16_t* PredefinedClass(uint16_t ordinal) {
  switch (ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return nullptr;
  }
}

// Messages whose answer is the dialog procedure's own return value, such as a brush or an item
// index. For other messages a nonzero return only means "handled", and the answer is taken from
// DWLP_MSGRESULT.
bool ProcAnswersDirectly(UINT msg) {
  switch (msg) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
      return true;
    default:
      return false;
  }
}

// Dialog units to pixels: div is 4 across and 8 down. MulDiv rounds to nearest, so 5 units at a
// base width of 7 give 35/4 = 8.75, hence 9 pixels.
int Scale(int v, int units, int div) { return MulDiv(v, units, div); }

// Where a dialog's window goes: its client rectangle from the template, in
// the parent's client coordinates (top-level: the owner's client origin on
// the screen unless DS_ABSALIGN), then grown by the frame.
RECT DialogRect(const zv::ui::DialogTemplate& t, DWORD style, DWORD ex, SIZE bu, HWND parent, bool menu) {
  RECT rc{0, 0, Scale(t.cx, bu.cx, 4), Scale(t.cy, bu.cy, 8)};
  // Only the size is taken from the grown rectangle; x and y below place the window's outer
  // corner.
  AdjustWindowRectEx(&rc, style, menu ? TRUE : FALSE, ex);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  int x = Scale(t.x, bu.cx, 4), y = Scale(t.y, bu.cy, 8);
  // Centring overrides the template's position: a top-level dialog goes to the middle of the work
  // area, a child to the middle of its parent's client area. A 400 pixel wide dialog in a work
  // area from 0 to 1920 starts at (1920 - 400) / 2 = 760.
  if (style & DS_CENTER) {
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!(style & WS_CHILD)) {
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    } else if (parent) {
      GetClientRect(parent, &work);
    }
    x = work.left + (work.right - work.left - w) / 2;
    y = work.top + (work.bottom - work.top - h) / 2;
    return RECT{x, y, x + w, y + h};
  }
  // A template places an owned dialog relative to its owner's client area, but a top-level window
  // is created in screen coordinates, so the owner's client origin is added.
  if (!(style & WS_CHILD) && parent && !(style & DS_ABSALIGN)) {
    POINT o{0, 0};
    ClientToScreen(parent, &o);
    x += o.x;
    y += o.y;
  }
  return RECT{x, y, x + w, y + h};
}

}  // namespace

// Null for a window that has no record. The caller gets a share of the record, which stays valid
// even if the dialog is destroyed meanwhile.
std::shared_ptr<Dialog> Find(HWND h) {
  std::lock_guard<std::mutex> lock(g_mu);
  auto it = g_dialogs.find(h);
  return it == g_dialogs.end() ? nullptr : it->second;
}

// Makes the window hidden, then its controls in template order, then sends WM_INITDIALOG and at
// last shows it if the template asked for that. The procedure travels through t_pendingProc, since
// it must be in place by WM_NCCREATE, before CreateWindowExW has returned a handle. Each step may
// run foreign code that destroys the dialog, hence the IsWindow checks; null is returned in that
// case.
HWND CreateFromTemplate(HINSTANCE inst, const zv::ui::DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                        bool unicode, bool modal) {
  RegisterDialogClass();
  DWORD style = t.style;
  DWORD ex = t.exStyle;
  if (style & DS_MODALFRAME) ex |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTEXTHELP) ex |= WS_EX_CONTEXTHELP;
  // A dialog used as a control has no caption of its own, and WS_EX_CONTROLPARENT lets the tab
  // order of the outer dialog run through its children.
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    ex |= WS_EX_CONTROLPARENT;
  }
  // A modal dialog is a top-level window, with `parent` as its owner, whatever the template says.
  if (modal) style &= ~WS_CHILD;
  const bool visible = (style & WS_VISIBLE) != 0;
  // Kept back until WM_INITDIALOG has been answered, so that the dialog does not appear half
  // filled.
  style &= ~WS_VISIBLE;

  auto d = std::make_shared<Dialog>();
  d->modal = modal;
  d->unicode = unicode;
  HFONT font = nullptr;
  SIZE bu{};
  if (t.hasFont) {
    // When the template's font cannot be measured, the system base units are used and `font` stays
    // null, so no WM_SETFONT is sent. A weight of 0 in the template counts as 400, the normal
    // weight.
    if (!zv::gdi::DialogBaseUnits(t.font.face.c_str(), t.font.points, &bu, t.font.weight ? t.font.weight : 400,
                                  t.font.italic, t.font.charset)) {
      LONG units = GetDialogBaseUnits();
      bu = SIZE{LOWORD(units), HIWORD(units)};
    } else {
      HDC screen = GetDC(nullptr);
      int dpi = GetDeviceCaps(screen, LOGPIXELSY);
      ReleaseDC(nullptr, screen);
      // Points to pixels; the negative height asks for the character height without internal
      // leading. 8 points at 96 dpi give 8 * 96 / 72 = 10.67, so -11.
      font = CreateFontW(-MulDiv(t.font.points, dpi, 72), 0, 0, 0, t.font.weight ? t.font.weight : 400,
                         t.font.italic, 0, 0, t.font.charset, 0, 0, 0, 0, t.font.face.c_str());
    }
  } else {
    LONG units = GetDialogBaseUnits();
    bu = SIZE{LOWORD(units), HIWORD(units)};
  }
  d->font = font;
  d->ownsFont = font != nullptr;
  d->units = bu;

  std::u16string clsName;
  LPCWSTR cls = WC_DIALOGW;
  if (t.cls.form == zv::ui::NameOrOrdinal::Form::Text) {
    clsName = t.cls.text;
    cls = clsName.c_str();
  } else if (t.cls.IsOrdinal()) {
    cls = reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(t.cls.ordinal));
  }
  // A template's menu comes from the same module; a top-level dialog
  // whose menu cannot be loaded is not made.
  HMENU menu = nullptr;
  // For a child window the menu argument of CreateWindowExW is its control id, so a child dialog's
  // menu is not loaded.
  if (!t.menu.IsNone() && !(style & WS_CHILD)) {
    menu = LoadMenuW(inst, t.menu.IsOrdinal()
                               ? reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(t.menu.ordinal))
                               : t.menu.text.c_str());
    if (!menu) {
      if (font) DeleteObject(font);
      return nullptr;
    }
  }
  RECT rc = DialogRect(t, style, ex, bu, parent, menu != nullptr);

  // Both must be set just before the window is made: DefDlgImpl picks them up at WM_NCCREATE,
  // inside this call.
  t_pendingProc = proc;
  t_pendingUnicode = unicode;
  HWND h = CreateWindowExW(ex, cls, t.title.c_str(), style, rc.left, rc.top, rc.right - rc.left,
                           rc.bottom - rc.top, parent, menu, inst, reinterpret_cast<LPVOID>(param));
  // A class that does not call DefDlgProc leaves the procedure untaken. Without this line the next
  // dialog window made on the thread would get it.
  t_pendingProc = nullptr;
  // The font has not been handed to a record yet, so Forget cannot have deleted it, and it is
  // released here together with the menu.
  if (!h) {
    if (menu) DestroyMenu(menu);
    if (font) DeleteObject(font);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(g_mu);
    auto it = g_dialogs.find(h);
    // The usual case: Adopt made a record during creation, and the details known here are filled
    // in. `d` then points at that record, because it is the one in which EndDialog sets `ended`.
    if (it != g_dialogs.end()) {
      it->second->modal = modal;
      it->second->font = font;
      it->second->ownsFont = font != nullptr;
      it->second->units = bu;
      d = it->second;
    } else {
      // A class of its own that does not hand its messages to DefDlgProc.
      d->handle = h;
      g_dialogs[h] = d;
      SetWindowLongPtrW(h, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    }
  }
  // Sent after the lock is released, since DefDlgImpl looks the dialog up again.
  if (font) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  for (const zv::ui::DialogItem& item : t.items) {
    // Making a control or setting its font can run code that destroys the dialog; no further child
    // can be made then.
    if (!IsWindow(h)) return nullptr;
    std::u16string itemCls;
    LPCWSTR icls = nullptr;
    if (item.cls.IsOrdinal()) {
      icls = PredefinedClass(item.cls.ordinal);
      if (!icls) icls = reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(item.cls.ordinal));
    } else if (item.cls.form == zv::ui::NameOrOrdinal::Form::Text) {
      itemCls = item.cls.text;
      icls = itemCls.c_str();
    }
    std::u16string text;
    // A text given as an ordinal is passed as 0xFFFF followed by the number, the form in which
    // controls take a resource id: ordinal 101 becomes the two units 0xFFFF, 0x0065.
    if (item.text.IsOrdinal()) {
      text.push_back(u'\xFFFF');
      text.push_back(static_cast<char16_t>(item.text.ordinal));
    } else {
      text = item.text.text;
    }
    // Creation data reaches WM_CREATE as Windows passes it: the 16-bit
    // count followed by the bytes.
    std::vector<BYTE> data;
    // Three bytes of creation data become a five byte buffer that starts with the count 3. Without
    // creation data the control gets a null pointer, not a count of zero.
    if (!item.creationData.empty()) {
      uint16_t n = static_cast<uint16_t>(item.creationData.size());
      data.resize(2 + item.creationData.size());
      std::memcpy(data.data(), &n, 2);
      std::memcpy(data.data() + 2, item.creationData.data(), item.creationData.size());
    }
    HWND c = nullptr;
    if (icls) {
      // The control id goes in the menu argument, as for any child window. WS_EX_NOPARENTNOTIFY
      // keeps the dialog from getting a WM_PARENTNOTIFY for each control being made or destroyed.
      c = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, icls, text.c_str(), item.style | WS_CHILD,
                          Scale(item.x, bu.cx, 4), Scale(item.y, bu.cy, 8), Scale(item.cx, bu.cx, 4),
                          Scale(item.cy, bu.cy, 8), h,
                          reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), inst,
                          data.empty() ? nullptr : data.data());
    } else {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    }
    if (!c) {
      // With DS_NOFAILCREATE a control that cannot be made is left out and the dialog goes on;
      // otherwise one failure takes the whole dialog down.
      if (t.style & DS_NOFAILCREATE) continue;
      // Read before DestroyWindow, whose own calls may change the last error, and put back after
      // it.
      DWORD err = GetLastError();
      if (err == 0) err = ERROR_CANNOT_FIND_WND_CLASS;
      DestroyWindow(h);
      SetLastError(err);
      return nullptr;
    }
    if (font) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  if (!IsWindow(h)) return nullptr;

  // Runs before WM_INITDIALOG, so that the procedure already finds a default button and can
  // replace it with DM_SETDEFID.
  InitDefault(h, *d);
  HWND first = GetNextDlgTabItem(h, nullptr, FALSE);
  LRESULT setFocus = SendMessageW(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // The procedure may destroy the dialog while handling WM_INITDIALOG. EndDialog, in contrast,
  // leaves the window in place and only marks it ended.
  if (!IsWindow(h)) return nullptr;
  // A nonzero answer asks for the focus to go to the first tab stop; zero means the procedure has
  // placed it itself. The control is checked again because the procedure may have destroyed it.
  if (setFocus && first && IsWindow(first)) {
    SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
  }
  // An EndDialog during WM_INITDIALOG leaves the dialog unseen.
  if (visible && !d->ended) {
    ShowWindow(h, SW_SHOWNORMAL);
    UpdateWindow(h);
  }
  return h;
}

namespace {

// The common path of the functions that take a template's bytes. A null pointer or a template that
// cannot be read sets ERROR_INVALID_DATA, and no window is made.
HWND CreateFromBytes(HINSTANCE inst, const void* bytes, size_t size, HWND parent, DLGPROC proc, LPARAM param,
                     bool unicode, bool modal) {
  zv::ui::DialogTemplate t;
  if (!bytes || !zv::ui::ReadDialogTemplate(bytes, size, &t)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return CreateFromTemplate(inst, t, parent, proc, param, unicode, modal);
}

// Gives the bytes and exact size of a template resource. On false the two outputs are left as they
// were.
bool TemplateBytes(HINSTANCE inst, HRSRC res, const void** bytes, size_t* size) {
  if (!res) return false;
  HGLOBAL g = LoadResource(reinterpret_cast<HMODULE>(inst), res);
  const void* p = g ? LockResource(g) : nullptr;
  if (!p) return false;
  *bytes = p;
  *size = SizeofResource(reinterpret_cast<HMODULE>(inst), res);
  return true;
}

// Templates in memory carry no size: read up to the readers' limit; the
// reader stops at the template's end and never goes past what it needs.
constexpr size_t kUnsizedTemplate = 1u << 20;

// The owner is disabled before the dialog is made, so that neither the
// dialog's procedure nor a hook ever sees it enabled under its modal dialog.
bool DisableOwner(HWND owner) {
  // True only when this call did the disabling. An owner that was disabled already, say by another
  // modal dialog, is therefore not enabled when this one ends.
  if (!owner || !IsWindowEnabled(owner)) return false;
  EnableWindow(owner, FALSE);
  return true;
}

// Runs a dialog that has been made already until EndDialog marks it, its window goes or WM_QUIT
// arrives. The record is held by shared pointer, so the result outlives the window. The result is
// 0 when the loop ends without EndDialog and -1 when the dialog has no record at the start.
INT_PTR RunModal(HWND h, HWND owner, bool disabled) {
  std::shared_ptr<Dialog> d = Find(h);
  if (!d) {
    if (disabled) EnableWindow(owner, TRUE);
    return -1;
  }
  if (disabled) {
    // EndDialog was called during creation, before the record knew its owner, so it could not
    // enable the owner itself.
    if (d->ended) {
      EnableWindow(owner, TRUE);
    } else {
      d->owner = owner;
      d->ownerDisabled = true;
    }
  }
  // A modal dialog is shown even if its template lacks WS_VISIBLE; otherwise the user would face a
  // disabled owner and nothing to close.
  if (!d->ended) {
    ShowWindow(h, SW_SHOWNORMAL);
    UpdateWindow(h);
  }
  MSG msg;
  bool quit = false;
  int quitCode = 0;
  while (!d->ended && IsWindow(h)) {
    // No window filter, so the thread's other windows keep getting their messages while the dialog
    // runs.
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT belongs to the outer loop. It is remembered here and posted again below, once the
      // dialog has been destroyed.
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    if (got < 0) break;
    if (!IsDialogMessageW(h, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  INT_PTR result = d->ended ? d->result : 0;
  // Still set when the loop ended without EndDialog. The owner is enabled before the dialog is
  // destroyed, so that it can take the activation.
  if (d->ownerDisabled) {
    d->ownerDisabled = false;
    EnableWindow(d->owner, TRUE);
  }
  // EndDialog only hides the window; this is where a modal dialog is destroyed.
  if (IsWindow(h)) DestroyWindow(h);
  if (quit) PostQuitMessage(quitCode);
  return result;
}

// The top-level window is the owner even when a child is passed: disabling only the child would
// leave the rest of its window usable under the dialog.
HWND ModalOwner(HWND parent) {
  if (!parent) return nullptr;
  HWND root = GetAncestor(parent, GA_ROOT);
  return root ? root : parent;
}

INT_PTR ModalFromBytes(HINSTANCE inst, const void* bytes, size_t size, HWND parent, DLGPROC proc, LPARAM param,
                       bool unicode) {
  // An invalid parent gives 0, while a dialog that could not be made gives -1; callers can tell
  // the two apart.
  if (parent && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  HWND owner = ModalOwner(parent);
  const bool disabled = DisableOwner(owner);
  HWND h = CreateFromBytes(inst, bytes, size, owner, proc, param, unicode, true);
  if (!h) {
    if (disabled) {
      // Enabling the owner sends messages that may change the last error, so the reason for the
      // failure is saved across it.
      DWORD err = GetLastError();
      EnableWindow(owner, TRUE);
      SetLastError(err);
    }
    return -1;
  }
  return RunModal(h, owner, disabled);
}

}  // namespace

bool DisableModalOwner(HWND owner) { return DisableOwner(owner); }
INT_PTR RunModalDialog(HWND h, HWND owner, bool ownerDisabled) { return RunModal(h, owner, ownerDisabled); }

// An owner that is not a window counts as none here, where ModalFromBytes refuses it. *result is
// written only when the dialog was made, and a null `result` is allowed.
bool RunTemplateModal(HWND owner, const zv::ui::DialogTemplate& t, DLGPROC proc, LPARAM param, INT_PTR* result) {
  HWND root = owner && IsWindow(owner) ? ModalOwner(owner) : nullptr;
  const bool disabled = DisableOwner(root);
  HWND h = CreateFromTemplate(nullptr, t, root, proc, param, true, true);
  if (!h) {
    if (disabled) {
      DWORD err = GetLastError();
      EnableWindow(root, TRUE);
      SetLastError(err);
    }
    return false;
  }
  const INT_PTR r = RunModal(h, root, disabled);
  if (result) *result = r;
  return true;
}

// The coordinates are narrowed to the template's 16-bit fields, so they must lie within -32768 to
// 32767. WS_CHILD and WS_VISIBLE need not be passed.
zv::ui::DialogItem MakeItem(const char16_t* cls, uint32_t id, uint32_t style, int x, int y, int cx, int cy,
                            std::u16string text, uint32_t exStyle) {
  zv::ui::DialogItem it;
  it.cls.form = zv::ui::NameOrOrdinal::Form::Text;
  it.cls.text = cls;
  it.id = id;
  it.style = WS_CHILD | WS_VISIBLE | style;
  it.exStyle = exStyle;
  it.x = static_cast<int16_t>(x);
  it.y = static_cast<int16_t>(y);
  it.cx = static_cast<int16_t>(cx);
  it.cy = static_cast<int16_t>(cy);
  it.text.form = zv::ui::NameOrOrdinal::Form::Text;
  it.text.text = std::move(text);
  return it;
}

// Does nothing for an unknown window, so the second call DefDlgImpl may make for one WM_NCDESTROY
// is harmless. The entry is removed under the lock and the font deleted after it; others who hold
// the record then find a null font.
void Forget(HWND h) {
  std::shared_ptr<Dialog> d;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    auto it = g_dialogs.find(h);
    if (it == g_dialogs.end()) return;
    d = it->second;
    g_dialogs.erase(it);
  }
  if (d->ownsFont && d->font) DeleteObject(d->font);
  d->font = nullptr;
}

// Keeps a record that exists already. The system base units stand until CreateFromTemplate puts in
// those of the template's font; a dialog class window made by a plain CreateWindowExW keeps them.
void Adopt(HWND h) {
  std::lock_guard<std::mutex> lock(g_mu);
  if (g_dialogs.count(h)) return;
  auto d = std::make_shared<Dialog>();
  d->handle = h;
  d->unicode = t_pendingUnicode;
  LONG units = GetDialogBaseUnits();
  d->units = SIZE{LOWORD(units), HIWORD(units)};
  g_dialogs[h] = d;
}

// Hands the procedure out once: a further dialog window made while the first is still being
// created does not inherit it.
DLGPROC TakePendingProc() {
  DLGPROC p = t_pendingProc;
  t_pendingProc = nullptr;
  return p;
}

}  // namespace zv::dlg

using zv::dlg::Find;

HWND CreateDialogIndirectParamSizedW(HINSTANCE hInstance, const void* lpTemplate, size_t cbTemplate,
                                     HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return zv::dlg::CreateFromBytes(hInstance, lpTemplate, cbTemplate, hWndParent, lpDialogFunc, dwInitParam, true,
                                  false);
}

HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return zv::dlg::CreateFromBytes(hInstance, lpTemplate, zv::dlg::kUnsizedTemplate, hWndParent, lpDialogFunc,
                                  dwInitParam, true, false);
}

// Only the dialog procedure is ANSI here; the template's bytes are read in the same way as for the
// W form.
HWND CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATE lpTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return zv::dlg::CreateFromBytes(hInstance, lpTemplate, zv::dlg::kUnsizedTemplate, hWndParent, lpDialogFunc,
                                  dwInitParam, false, false);
}

namespace {
// The resource id of the template a dialog is being made from on this
// thread (0 outside, or for a template named by text or given in memory).
thread_local WORD t_templateId = 0;
// Sets the id for the length of a scope and restores the previous one, so that a dialog made from
// within another's creation leaves the outer id intact.
struct TemplateIdScope {
  explicit TemplateIdScope(const void* name) : previous(t_templateId) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(name);
    // A resource name whose upper bits are all zero is an integer id: 101 is kept as 101, while a
    // pointer to a text gives 0.
    t_templateId = (v >> 16) == 0 ? static_cast<WORD>(v) : 0;
  }
  ~TemplateIdScope() { t_templateId = previous; }
  WORD previous;
};
}  // namespace

WORD zv::ui::DialogTemplateBeingMade() { return t_templateId; }

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  // Lives until the function returns, so code that runs while the window and its controls are
  // made, WM_INITDIALOG included, can ask for the id.
  const TemplateIdScope templateId(lpTemplateName);
  const void* bytes = nullptr;
  size_t size = 0;
  HRSRC r = FindResourceW(reinterpret_cast<HMODULE>(hInstance), lpTemplateName, RT_DIALOG);
  if (!zv::dlg::TemplateBytes(hInstance, r, &bytes, &size)) return nullptr;
  return zv::dlg::CreateFromBytes(hInstance, bytes, size, hWndParent, lpDialogFunc, dwInitParam, true, false);
}

HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  const TemplateIdScope templateId(lpTemplateName);
  const void* bytes = nullptr;
  size_t size = 0;
  // RT_DIALOG is an integer id in pointer form, so the cast to the narrow type changes no text.
  HRSRC r = FindResourceA(reinterpret_cast<HMODULE>(hInstance), lpTemplateName,
                          reinterpret_cast<LPCSTR>(RT_DIALOG));
  if (!zv::dlg::TemplateBytes(hInstance, r, &bytes, &size)) return nullptr;
  return zv::dlg::CreateFromBytes(hInstance, bytes, size, hWndParent, lpDialogFunc, dwInitParam, false, false);
}

INT_PTR DialogBoxIndirectParamSizedW(HINSTANCE hInstance, const void* lpTemplate, size_t cbTemplate,
                                     HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return zv::dlg::ModalFromBytes(hInstance, lpTemplate, cbTemplate, hWndParent, lpDialogFunc, dwInitParam, true);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return zv::dlg::ModalFromBytes(hInstance, hDialogTemplate, zv::dlg::kUnsizedTemplate, hWndParent, lpDialogFunc,
                                 dwInitParam, true);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATE hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return zv::dlg::ModalFromBytes(hInstance, hDialogTemplate, zv::dlg::kUnsizedTemplate, hWndParent, lpDialogFunc,
                                 dwInitParam, false);
}

INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  const TemplateIdScope templateId(lpTemplateName);
  const void* bytes = nullptr;
  size_t size = 0;
  HRSRC r = FindResourceW(reinterpret_cast<HMODULE>(hInstance), lpTemplateName, RT_DIALOG);
  // A missing template is reported before the owner is looked at, so there is nothing to enable
  // again.
  if (!zv::dlg::TemplateBytes(hInstance, r, &bytes, &size)) return -1;
  return zv::dlg::ModalFromBytes(hInstance, bytes, size, hWndParent, lpDialogFunc, dwInitParam, true);
}

INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  const TemplateIdScope templateId(lpTemplateName);
  const void* bytes = nullptr;
  size_t size = 0;
  HRSRC r = FindResourceA(reinterpret_cast<HMODULE>(hInstance), lpTemplateName,
                          reinterpret_cast<LPCSTR>(RT_DIALOG));
  if (!zv::dlg::TemplateBytes(hInstance, r, &bytes, &size)) return -1;
  return zv::dlg::ModalFromBytes(hInstance, bytes, size, hWndParent, lpDialogFunc, dwInitParam, false);
}

// Marks the dialog ended and hides it, without destroying it: the modal loop does that once the
// current message has returned. A modeless dialog ended this way stays a hidden window until
// someone calls DestroyWindow.
BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  std::shared_ptr<zv::dlg::Dialog> d = Find(hDlg);
  if (!d) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The first result stands; later calls succeed without changing it.
  if (d->ended) return TRUE;
  d->ended = true;
  d->result = nResult;
  // The owner comes back before the dialog goes, so that it can take the
  // activation.
  if (d->ownerDisabled) {
    d->ownerDisabled = false;
    EnableWindow(d->owner, TRUE);
  }
  if (IsWindowVisible(hDlg)) ShowWindow(hDlg, SW_HIDE);
  // Wakes the modal loop.
  PostMessageW(hDlg, WM_NULL, 0, 0);
  return TRUE;
}

namespace {

// Gives the dialog procedure each message first and falls back to DefaultHandling, then to
// DefWindowProc. `unicode` is the form in which the message came and d->unicode the form the
// procedure expects; CallProc gets both.
LRESULT DefDlgImpl(HWND h, UINT msg, WPARAM w, LPARAM l, bool unicode) {
  if (msg == WM_NCCREATE) {
    // The record and the procedure are set up before the look-ups below, so the procedure sees
    // WM_NCCREATE too.
    zv::dlg::Adopt(h);
    if (DLGPROC p = zv::dlg::TakePendingProc()) SetWindowLongPtrW(h, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(p));
  }
  std::shared_ptr<zv::dlg::Dialog> d = Find(h);
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(h, DWLP_DLGPROC));
  if (proc && d) {
    // Cleared so that a procedure that returns TRUE without setting a result answers 0, and not
    // the value left by an earlier message.
    SetWindowLongPtrW(h, DWLP_MSGRESULT, 0);
    LRESULT r = zv::wm::CallProc(reinterpret_cast<WNDPROC>(proc), d->unicode, h, msg, w, l, unicode);
    // Only after the procedure has had its last message, which may still use the record.
    if (msg == WM_NCDESTROY) zv::dlg::Forget(h);
    if (r) {
      if (zv::dlg::ProcAnswersDirectly(msg)) return r;
      // The procedure may have destroyed the window, and its extra bytes with it. Otherwise a
      // procedure that stores 5 in DWLP_MSGRESULT and returns TRUE makes the answer 5.
      return IsWindow(h) ? GetWindowLongPtrW(h, DWLP_MSGRESULT) : 0;
    }
    // A FALSE here is itself the answer that CreateFromTemplate reads as "leave the focus alone".
    if (msg == WM_INITDIALOG) return 0;
  }
  // Reached without a procedure, or when it returned 0; in the latter case the record is gone
  // already.
  if (msg == WM_NCDESTROY) {
    zv::dlg::Forget(h);
    return unicode ? DefWindowProcW(h, msg, w, l) : DefWindowProcA(h, msg, w, l);
  }
  if (d) {
    LRESULT r = 0;
    if (zv::dlg::DefaultHandling(h, *d, msg, w, l, &r)) return r;
  }
  return unicode ? DefWindowProcW(h, msg, w, l) : DefWindowProcA(h, msg, w, l);
}

}  // namespace

LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgImpl(hDlg, Msg, wParam, lParam, true);
}

LRESULT DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgImpl(hDlg, Msg, wParam, lParam, false);
}

// Dialog units to pixels with the dialog's own base units. Each edge is rounded separately: with
// units of 6 by 13, {4, 8, 54, 22} becomes {6, 13, 81, 36}.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
  std::shared_ptr<zv::dlg::Dialog> d = Find(hDlg);
  if (!d || !lpRect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  lpRect->left = MulDiv(lpRect->left, d->units.cx, 4);
  lpRect->right = MulDiv(lpRect->right, d->units.cx, 4);
  lpRect->top = MulDiv(lpRect->top, d->units.cy, 8);
  lpRect->bottom = MulDiv(lpRect->bottom, d->units.cy, 8);
  return TRUE;
}
