// Property sheets: pages (CreatePropertySheetPage), the sheet window with its
// tab control and buttons, page changes, OK, Apply, Cancel and Help, the
// PSM_ messages and the sheet's modal loop.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/commctrl_tab.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "platform/resources.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "ui/dialog/dialog_internal.h"
#include "ui/dialog/propsheet_internal.h"
#include "ui/dialog/template_reader.h"

// A page: the caller's structure copied (with the bytes after it), and the
// strings it points to copied too, so that the caller's may go away.
struct _PSP {
  bool unicode = true;
  // Units of max_align_t make the casts in W() and A() properly aligned. The vector is not resized
  // after MakePage, so the address handed to callbacks and to the page's WM_INITDIALOG stays good
  // until the page is released.
  std::vector<std::max_align_t> copy;  // dwSize bytes, aligned
  // These back the string pointers inside `copy`. The pointers stay valid because a _PSP lives on
  // the heap and is not moved.
  std::u16string titleW, templateW;
  std::string titleA, templateA;
  // Not copied: the memory has to stay valid until RunSheet has read the template. When set, it
  // takes precedence over the template named in the structure.
  const void* bytes = nullptr;  // a template given as bytes (internal)
  size_t size = 0;
  bool released = false;

  PROPSHEETPAGEW* W() { return reinterpret_cast<PROPSHEETPAGEW*>(copy.data()); }
  PROPSHEETPAGEA* A() { return reinterpret_cast<PROPSHEETPAGEA*>(copy.data()); }
  // Read through the wide form for both kinds of page: the two structures differ only in the
  // character type of their strings, so dwFlags has the same offset.
  DWORD Flags() { return W()->dwFlags; }
};

namespace zv::psh {

namespace {

// Bounds dwSize, which also counts the caller's own bytes after the structure, so a wild size
// cannot make MakePage copy more than 64 KiB.
constexpr size_t kMaxPageBytes = 64 * 1024;
// As many pages as Windows' sheets take.
constexpr UINT kMaxPages = 100;

// Guards g_pages and g_sheets. It is held just for a lookup, insert or erase and never across a
// callback or a sent message: those can come back into this code, and the mutex is not recursive.
std::mutex g_mu;
std::set<HPROPSHEETPAGE> g_pages;

// Compares the pointer value without following it, so a handle that was already released can be
// tested.
bool LivePage(HPROPSHEETPAGE p) {
  std::lock_guard<std::mutex> lock(g_mu);
  return p && g_pages.count(p) != 0;
}

template <class Page>
HPROPSHEETPAGE MakePage(const Page* in, bool unicode) {
  // A structure that stops before pszHeaderTitle is accepted, which lets callers pass the shorter,
  // older layout.
  if (!in || in->dwSize < offsetof(Page, pszHeaderTitle) || in->dwSize > kMaxPageBytes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* p = new _PSP;
  p->unicode = unicode;
  // Rounds up to whole units, and never below the full structure. With 16-byte units, 100 bytes
  // give (100 + 15) / 16 = 7 units, or 112 bytes.
  const size_t bytes = std::max<size_t>(in->dwSize, sizeof(Page));
  p->copy.resize((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
  std::memset(p->copy.data(), 0, p->copy.size() * sizeof(std::max_align_t));
  // Reads no more than the caller's dwSize bytes. Members beyond a short structure keep the zeros
  // from the memset and so read as absent.
  std::memcpy(p->copy.data(), in, in->dwSize);
  Page* c = reinterpret_cast<Page*>(p->copy.data());
  // The choice has to be made at compile time: pszTitle and the string that keeps it have
  // different character types in the two forms, and the other branch would not compile.
  if constexpr (std::is_same_v<Page, PROPSHEETPAGEW>) {
    if ((c->dwFlags & PSP_USETITLE) && c->pszTitle && !IS_INTRESOURCE(c->pszTitle)) {
      p->titleW = c->pszTitle;
      c->pszTitle = p->titleW.c_str();
    }
    // With PSP_DLGINDIRECT the same member holds a pointer to a template in memory, which must not
    // be read as a name. That template is not copied and has to stay valid until the sheet has
    // read it.
    if (!(c->dwFlags & PSP_DLGINDIRECT) && c->pszTemplate && !IS_INTRESOURCE(c->pszTemplate)) {
      p->templateW = c->pszTemplate;
      c->pszTemplate = p->templateW.c_str();
    }
  } else {
    if ((c->dwFlags & PSP_USETITLE) && c->pszTitle && !IS_INTRESOURCE(c->pszTitle)) {
      p->titleA = c->pszTitle;
      c->pszTitle = p->titleA.c_str();
    }
    if (!(c->dwFlags & PSP_DLGINDIRECT) && c->pszTemplate && !IS_INTRESOURCE(c->pszTemplate)) {
      p->templateA = c->pszTemplate;
      c->pszTemplate = p->templateA.c_str();
    }
  }
  {
    // The inner block lets go of the lock before the callback below, which may create or destroy
    // pages itself.
    std::lock_guard<std::mutex> lock(g_mu);
    g_pages.insert(p);
  }
  if (c->dwFlags & PSP_USECALLBACK && c->pfnCallback) c->pfnCallback(nullptr, PSPCB_ADDREF, c);
  return p;
}

// Calls the page's callback (PSP_USECALLBACK); 1 without one.
UINT PageCallback(HPROPSHEETPAGE p, UINT msg) {
  // 1 stands for consent: MakePageWindow takes 0 from PSPCB_CREATE as a refusal, so a page without
  // a callback is accepted.
  if (!(p->Flags() & PSP_USECALLBACK)) return 1;
  if (p->unicode) {
    PROPSHEETPAGEW* c = p->W();
    return c->pfnCallback ? c->pfnCallback(nullptr, msg, c) : 1;
  }
  PROPSHEETPAGEA* c = p->A();
  return c->pfnCallback ? c->pfnCallback(nullptr, msg, c) : 1;
}

// Erasing the handle decides who frees the page: a second call, even one made from the
// PSPCB_RELEASE callback, finds nothing to erase and returns. The delete comes last because the
// callback still reads the copied structure.
void ReleasePage(HPROPSHEETPAGE p) {
  {
    std::lock_guard<std::mutex> lock(g_mu);
    if (!g_pages.erase(p)) return;
  }
  PageCallback(p, PSPCB_RELEASE);
  delete p;
}

// The page's template, read and checked.
bool ReadPageTemplate(HPROPSHEETPAGE p, zv::ui::DialogTemplate* t) {
  // The template comes from one of three places, tried in this order: the bytes set by
  // CreatePageFromBytes, a template in memory, or a dialog resource of the page's module.
  const void* bytes = p->bytes;
  size_t size = p->size;
  HINSTANCE inst = p->unicode ? p->W()->hInstance : p->A()->hInstance;
  if (!bytes) {
    if (p->Flags() & PSP_DLGINDIRECT) {
      bytes = p->W()->pResource;
      // A template in memory carries no size: the reader stops at its end.
      size = 1u << 20;
    } else {
      HRSRC r = p->unicode ? FindResourceW(reinterpret_cast<HMODULE>(inst), p->W()->pszTemplate, RT_DIALOG)
                           : FindResourceA(reinterpret_cast<HMODULE>(inst), p->A()->pszTemplate,
                                           reinterpret_cast<LPCSTR>(RT_DIALOG));
      // Leaves the error of the resource lookup in place; RunSheet puts ERROR_INVALID_DATA there
      // if it is 0.
      if (!r) return false;
      HGLOBAL g = LoadResource(reinterpret_cast<HMODULE>(inst), r);
      bytes = g ? LockResource(g) : nullptr;
      size = SizeofResource(reinterpret_cast<HMODULE>(inst), r);
    }
  }
  if (!bytes || !zv::ui::ReadDialogTemplate(bytes, size, t)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return true;
}

// The tab's text: the template's own caption unless PSP_USETITLE gives another. A string id that
// cannot be loaded gives an empty title, not the template's.
std::u16string PageTitle(HPROPSHEETPAGE p, const zv::ui::DialogTemplate& t) {
  if (!(p->Flags() & PSP_USETITLE)) return t.title;
  HINSTANCE inst = p->unicode ? p->W()->hInstance : p->A()->hInstance;
  const void* title = p->unicode ? static_cast<const void*>(p->W()->pszTitle) : p->A()->pszTitle;
  if (!title) return t.title;
  // The id has to be ruled out first, because titleW and titleA are filled just for titles given
  // as strings.
  if (IS_INTRESOURCE(title)) {
    char16_t buf[256];
    int n = LoadStringW(inst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(title)), buf, 256);
    return n > 0 ? std::u16string(buf, static_cast<size_t>(n)) : std::u16string();
  }
  if (p->unicode) return p->titleW;
  return zv::MultiByteToU16(CP_ACP, p->titleA);
}

// A page's size in pixels. A horizontal dialog unit is a quarter of the font's base width, a
// vertical one an eighth of its height: with a base of 8 x 16, a 200 x 150 template gives 400 x
// 300. Without a usable font the system's base units serve, and negative sizes count as 0.
SIZE TemplatePixels(const zv::ui::DialogTemplate& t) {
  SIZE bu{};
  if (!t.hasFont || !zv::gdi::DialogBaseUnits(t.font.face.c_str(), t.font.points, &bu,
                                              t.font.weight ? t.font.weight : 400, t.font.italic, t.font.charset)) {
    LONG units = GetDialogBaseUnits();
    bu = SIZE{LOWORD(units), HIWORD(units)};
  }
  return SIZE{MulDiv(std::max<int>(0, t.cx), bu.cx, 4), MulDiv(std::max<int>(0, t.cy), bu.cy, 8)};
}

// `hwnd` stays null until the page is first shown, and code that walks the pages skips such
// entries. `tmpl` is read once, before the sheet exists, for its size and title, and is copied
// when the dialog is made.
struct Page {
  HPROPSHEETPAGE handle = nullptr;
  zv::ui::DialogTemplate tmpl;
  HWND hwnd = nullptr;
};

// The state of one running sheet, shared through g_sheets. Nearly every message sent to a page can
// end or destroy the sheet, so code that goes on afterwards tests `ended` and IsWindow(hwnd)
// again.
struct Sheet {
  HWND hwnd = nullptr;
  HWND tab = nullptr, ok = nullptr, cancel = nullptr, apply = nullptr, help = nullptr;
  DWORD flags = 0;
  // In tab order: the index of a page is also the index of its tab.
  std::vector<Page> pages;
  // -1 until ShowPage picks the first page; Notify ignores that value.
  int current = -1;
  // Pages with unsaved changes, by the window given in PSM_CHANGED. PSM_UNCHANGED turns Apply off
  // again once the set is empty.
  std::set<HWND> changed;
  // In pixels: the largest width and the largest height among the pages, which may come from
  // different pages. LayOut can widen it for the buttons.
  SIZE pageSize{};
  bool applied = false;  // a PSN_APPLY round went through
  bool ended = false;
  INT_PTR result = 0;
  HWND owner = nullptr;
  // True while the owner still has to be enabled again. Whoever does that clears it, so it happens
  // once.
  bool ownerDisabled = false;
  SheetOptions options;
};

// A sheet is entered after its window is made and removed after the window is destroyed. Messages
// outside that span, such as the sheet's own WM_INITDIALOG, find no entry.
std::map<HWND, std::shared_ptr<Sheet>> g_sheets;
thread_local std::function<void(HWND)> t_idleScript;

// Hands out a shared owner, not a bare pointer, so the sheet's state outlives a handler during
// which the sheet goes away.
std::shared_ptr<Sheet> FindSheet(HWND h) {
  std::lock_guard<std::mutex> lock(g_mu);
  auto it = g_sheets.find(h);
  return it == g_sheets.end() ? nullptr : it->second;
}

// The sheet a window belongs to: itself or its nearest sheet ancestor.
std::shared_ptr<Sheet> SheetOf(HWND h) {
  // Page dialogs are children of the sheet, so a page or a control on it leads up to the sheet.
  // The depth limit bounds the climb.
  for (int depth = 0; h && depth < 64; ++depth, h = GetParent(h))
    if (auto s = FindSheet(h)) return s;
  return nullptr;
}

// Sends a PSN_ code to one page and returns its answer. A page that has no window yet, or an index
// out of range, gives 0, which callers read as consent.
LRESULT Notify(Sheet& s, int index, UINT code, LPARAM lParam = 0) {
  if (index < 0 || index >= static_cast<int>(s.pages.size())) return 0;
  HWND page = s.pages[static_cast<size_t>(index)].hwnd;
  if (!page || !IsWindow(page)) return 0;
  PSHNOTIFY n{};
  n.hdr.hwndFrom = s.hwnd;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lParam = lParam;
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// The page's area in the sheet's client coordinates: the tab control's
// display area.
RECT PageRect(Sheet& s) {
  RECT rc{};
  GetClientRect(s.tab, &rc);
  // FALSE turns the control's outer rectangle into its display area; LayOut passes TRUE to go the
  // other way.
  SendMessageW(s.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rc));
  MapWindowPoints(s.tab, s.hwnd, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

// Converts with the sheet's own font. With cx and cy at 0 the result's left and top serve as plain
// distances, which is how LayOut gets its margins and gaps.
RECT DialogUnits(HWND dlg, int x, int y, int cx, int cy) {
  RECT r{x, y, x + cx, y + cy};
  MapDialogRect(dlg, &r);
  return r;
}

RECT ChildRect(HWND parent, HWND c) {
  RECT r{};
  GetWindowRect(c, &r);
  // Both corners go through in one call so that MapWindowPoints treats them as a rectangle and
  // keeps left and right in order when the sheet is mirrored (PSH_RTLREADING).
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Sizes the tab control so that its display area holds the largest page
// for its current style, the sheet around it, and moves the buttons by as
// much as the tab control's corner moved (so that buttons a page moved
// keep their places relative to it).
void LayOut(Sheet& s, bool first) {
  const RECT margin = DialogUnits(s.hwnd, 7, 7, 0, 0);
  const int mx = margin.left, my = margin.top;
  // Has to be taken before the control is resized: the shift of the buttons is measured against
  // it.
  const RECT before = ChildRect(s.hwnd, s.tab);
  const RECT button = DialogUnits(s.hwnd, 0, 0, 50, 14);
  const RECT gap = DialogUnits(s.hwnd, 4, 7, 0, 0);
  const int bw = button.right, bh = button.bottom;
  // Looks at each button's own WS_VISIBLE bit, since IsWindowVisible would answer no for all of
  // them while the sheet itself is still hidden.
  std::vector<HWND> shown;
  for (HWND b : {s.ok, s.cancel, s.apply, s.help})
    if (b && (GetWindowLongPtrW(b, GWL_STYLE) & WS_VISIBLE)) shown.push_back(b);
  // No gap follows the last button: three buttons 75 wide with gaps of 6 take 3 * 81 - 6 = 237.
  const int buttonsWidth = static_cast<int>(shown.size()) * (bw + gap.left) - gap.left;
  // Twice: the strip's rows depend on the control's size. The pages grow
  // to the buttons' width when they are narrower.
  RECT want{};
  for (int pass = 0; pass < 3; ++pass) {
    want = RECT{0, 0, s.pageSize.cx, s.pageSize.cy};
    SendMessageW(s.tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&want));
    // The pages grow by what is missing. If a page width of 220 gives a control 228 wide and the
    // buttons need 237, the page becomes 229 and the control 237.
    if (first && want.right - want.left < buttonsWidth) {
      s.pageSize.cx += buttonsWidth - (want.right - want.left);
      want.right = want.left + buttonsWidth;
    }
    SetWindowPos(s.tab, nullptr, mx, my, want.right - want.left, want.bottom - want.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const RECT tab = ChildRect(s.hwnd, s.tab);
  if (first) {
    // The row is flush with the right edge of the tab control and fills from left to right.
    int x = tab.right - buttonsWidth;
    for (HWND b : shown) {
      SetWindowPos(b, nullptr, x, tab.bottom + gap.top, bw, bh, SWP_NOZORDER | SWP_NOACTIVATE);
      x += bw + gap.left;
    }
  } else {
    const int dx = tab.right - before.right, dy = tab.bottom - before.bottom;
    // Hidden buttons move too, so they are in place if they are shown later.
    for (HWND b : {s.ok, s.cancel, s.apply, s.help}) {
      if (!b) continue;
      RECT r = ChildRect(s.hwnd, b);
      SetWindowPos(b, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  RECT client{0, 0, tab.right + mx, tab.bottom + gap.top + bh + my};
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(s.hwnd, GWL_STYLE));
  const DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(s.hwnd, GWL_EXSTYLE));
  AdjustWindowRectEx(&client, style, FALSE, ex);
  SetWindowPos(s.hwnd, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Read after the control has its final size. Pages not made yet get the same rectangle in
  // MakePageWindow.
  const RECT area = PageRect(s);
  for (Page& p : s.pages)
    if (p.hwnd)
      SetWindowPos(p.hwnd, nullptr, area.left, area.top, s.pageSize.cx, s.pageSize.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// Marks the sheet as finished without destroying it: RunSheet does that once the loop has
// returned. The first result stands, and later calls do nothing.
void End(Sheet& s, INT_PTR result) {
  if (s.ended) return;
  s.ended = true;
  s.result = result;
  // The owner is enabled before the sheet is hidden; a disabled owner could not take the
  // activation, which would then go to some other window.
  if (s.ownerDisabled) {
    s.ownerDisabled = false;
    EnableWindow(s.owner, TRUE);
  }
  if (IsWindow(s.hwnd)) {
    ShowWindow(s.hwnd, SW_HIDE);
    // Wakes GetMessageW, so that the loop comes round and sees `ended`.
    PostMessageW(s.hwnd, WM_NULL, 0, 0);
  }
}

// Makes the page's dialog; false (the sheet ends with an error) when the
// page's callback refuses it or its dialog cannot be made.
bool MakePageWindow(Sheet& s, int index) {
  Page& p = s.pages[static_cast<size_t>(index)];
  if (p.hwnd) return true;
  if (!PageCallback(p.handle, PSPCB_CREATE)) return false;
  // Works on a copy, which leaves the stored template as it was read.
  zv::ui::DialogTemplate t = p.tmpl;
  // A page's template may describe a window of its own with frame and caption, which a child page
  // must not have. WS_VISIBLE goes as well: ShowPage shows the page after PSN_SETACTIVE.
  t.style &= ~static_cast<uint32_t>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED |
                                    DS_MODALFRAME | DS_CENTER | DS_SYSMODAL);
  // DS_CONTROL makes the page's controls part of the sheet's keyboard navigation.
  t.style |= WS_CHILD | DS_CONTROL | DS_3DLOOK;
  t.exStyle &= ~static_cast<uint32_t>(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE);
  t.x = t.y = 0;
  t.menu = zv::ui::NameOrOrdinal{};
  HPROPSHEETPAGE h = p.handle;
  const bool unicode = h->unicode;
  HINSTANCE inst = unicode ? h->W()->hInstance : h->A()->hInstance;
  DLGPROC proc = unicode ? h->W()->pfnDlgProc : h->A()->pfnDlgProc;
  // The page's WM_INITDIALOG gets the copied structure in lParam, in the page's own wide or ANSI
  // form.
  HWND w = zv::dlg::CreateFromTemplate(inst, t, s.hwnd, proc, reinterpret_cast<LPARAM>(h->copy.data()), unicode,
                                       false);
  // The page's WM_INITDIALOG may have ended or destroyed the sheet.
  if (!w || !IsWindow(s.hwnd)) return w != nullptr;
  // Set after WM_INITDIALOG has run, so notifications sent in the meantime pass this page by.
  p.hwnd = w;
  const RECT area = PageRect(s);
  // The page is a sibling of the tab control, not its child, and has to lie above it to be seen.
  SetWindowPos(w, HWND_TOP, area.left, area.top, s.pageSize.cx, s.pageSize.cy, SWP_NOACTIVATE);
  return true;
}

// Shows page `index`: made on its first showing, told PSN_SETACTIVE, then
// shown over the one before. The caller asked the page before to go.
bool ShowPage(Sheet& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.pages.size())) return false;
  if (!MakePageWindow(s, index)) {
    // Saved because the window calls in End can change the last error.
    DWORD err = GetLastError();
    End(s, -1);
    SetLastError(err ? err : ERROR_INVALID_DATA);
    return false;
  }
  if (s.ended || !IsWindow(s.hwnd)) return false;
  const int old = s.current;
  // Null on the first showing and when the same page is shown again, so nothing is hidden then.
  HWND oldPage = old >= 0 && old != index ? s.pages[static_cast<size_t>(old)].hwnd : nullptr;
  // Set before PSN_SETACTIVE, so that a page asking for PSM_GETCURRENTPAGEHWND in its handler gets
  // itself.
  s.current = index;
  Notify(s, index, PSN_SETACTIVE);
  if (!IsWindow(s.hwnd)) return false;
  // After a click the control has already switched. TCM_SETCURSEL sends no TCN_SELCHANGE, so this
  // does not lead back here.
  if (SendMessageW(s.tab, TCM_GETCURSEL, 0, 0) != index) SendMessageW(s.tab, TCM_SETCURSEL, index, 0);
  HWND page = s.pages[static_cast<size_t>(index)].hwnd;
  if (page && IsWindow(page)) {
    SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(page, SW_SHOWNA);
  }
  HWND focus = GetFocus();
  if (oldPage && IsWindow(oldPage)) {
    ShowWindow(oldPage, SW_HIDE);
    // Focus must not stay in a hidden window. It moves only if it was inside the old page, so a
    // choice made by the new one is kept.
    if (focus && (focus == oldPage || IsChild(oldPage, focus))) SetFocus(s.tab);
  }
  if (s.help) EnableWindow(s.help, (s.pages[static_cast<size_t>(index)].handle->Flags() & PSP_HASHELP) != 0);
  return true;
}

// Leaves the current page for `index`: PSN_KILLACTIVE may keep it.
bool ChangePage(Sheet& s, int index) {
  // The way in for PSM_SETCURSEL and the keyboard. Clicks on a tab go through SheetProc, which
  // asks PSN_KILLACTIVE at TCN_SELCHANGING and then calls ShowPage, so the page is asked once
  // either way.
  if (index < 0 || index >= static_cast<int>(s.pages.size())) return false;
  if (index == s.current) return true;
  if (Notify(s, s.current, PSN_KILLACTIVE)) return false;
  if (!IsWindow(s.hwnd) || s.ended) return false;
  return ShowPage(s, index);
}

// Apply and OK: false when a page refused.
bool ApplyPages(Sheet& s, bool ok) {
  // The current page checks its input before any page is told to apply.
  if (Notify(s, s.current, PSN_KILLACTIVE)) return false;
  for (size_t i = 0; i < s.pages.size(); ++i) {
    if (!IsWindow(s.hwnd) || s.ended) return false;
    // A page that was never shown has no window and nothing to apply.
    if (!s.pages[i].hwnd) continue;
    LRESULT r = Notify(s, static_cast<int>(i), PSN_APPLY, ok ? TRUE : FALSE);
    // PSNRET_INVALID brings the refusing page to the front; PSNRET_INVALID_NOCHANGEPAGE, below,
    // stops without changing the page.
    if (r == PSNRET_INVALID) {
      if (static_cast<int>(i) != s.current) ShowPage(s, static_cast<int>(i));
      return false;
    }
    if (r == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  if (!IsWindow(s.hwnd) || s.ended) return false;
  // Runs after the pages have agreed and can still refuse, which leaves the sheet open and Apply
  // as it was.
  if (s.options.applied) {
    HWND page = s.current >= 0 ? s.pages[static_cast<size_t>(s.current)].hwnd : nullptr;
    if (!s.options.applied(s.hwnd, page, ok)) return false;
    if (!IsWindow(s.hwnd) || s.ended) return false;
  }
  s.applied = true;
  s.changed.clear();
  if (s.apply) EnableWindow(s.apply, FALSE);
  return true;
}

void PressOk(Sheet& s) {
  if (ApplyPages(s, true)) End(s, 1);
}

void PressCancel(Sheet& s, bool fromClose) {
  // PSM_CANCELTOCLOSE disables the button, and with it Esc and WM_CLOSE, which arrive here too.
  if (s.cancel && !IsWindowEnabled(s.cancel)) return;
  if (Notify(s, s.current, PSN_QUERYCANCEL)) return;
  for (size_t i = 0; i < s.pages.size(); ++i) {
    if (!IsWindow(s.hwnd) || s.ended) return;
    if (s.pages[i].hwnd) Notify(s, static_cast<int>(i), PSN_RESET, fromClose ? TRUE : FALSE);
  }
  // Changes already applied are not taken back by Cancel, so the caller still gets 1.
  End(s, s.applied ? 1 : 0);
}

void PressApply(Sheet& s) {
  if (!s.apply || !IsWindowEnabled(s.apply)) return;
  ApplyPages(s, false);
}

void PressHelp(Sheet& s) {
  if (!s.help || !IsWindowEnabled(s.help)) return;
  Notify(s, s.current, PSN_HELP);
}

// A dialog procedure's return value just says that the message was handled; the result travels in
// DWLP_MSGRESULT. It is stored after the work, since messages handled in between write the same
// slot.
INT_PTR Answer(HWND h, LRESULT v) {
  SetWindowLongPtrW(h, DWLP_MSGRESULT, v);
  return TRUE;
}

INT_PTR SheetProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  std::shared_ptr<Sheet> s = FindSheet(h);
  if (!s) return FALSE;
  switch (m) {
    case WM_COMMAND: {
      const int id = LOWORD(w);
      HWND from = reinterpret_cast<HWND>(l);
      // Accepts the button itself or a command without a control handle. A control that merely has
      // the same id is not taken for the sheet's button.
      auto own = [&](HWND b) { return b && (from == b || from == nullptr); };
      if (id == IDOK && own(s->ok)) {
        PressOk(*s);
      } else if (id == IDCANCEL && (own(s->cancel) || !s->cancel)) {
        PressCancel(*s, false);
      } else if (id == IDC_PS_APPLYNOW && own(s->apply)) {
        PressApply(*s);
      } else if (id == IDHELP && own(s->help)) {
        PressHelp(*s);
      } else if (s->current >= 0) {
        // A control the sheet does not own (one a page put on the sheet).
        HWND page = s->pages[static_cast<size_t>(s->current)].hwnd;
        if (page && IsWindow(page)) SendMessageW(page, WM_COMMAND, w, l);
      }
      return TRUE;
    }
    case WM_CLOSE:
      PressCancel(*s, true);
      return TRUE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      if (!hdr || hdr->hwndFrom != s->tab) return FALSE;
      // TRUE makes the tab control keep its selection, so the refusing page stays.
      if (hdr->code == TCN_SELCHANGING) return Answer(h, Notify(*s, s->current, PSN_KILLACTIVE) ? TRUE : FALSE);
      if (hdr->code == TCN_SELCHANGE) {
        const int index = static_cast<int>(SendMessageW(s->tab, TCM_GETCURSEL, 0, 0));
        if (index != s->current) ShowPage(*s, index);
        return Answer(h, 0);
      }
      return FALSE;
    }
    case PSM_SETCURSEL: {
      int index = static_cast<int>(w);
      // A page handle takes precedence over the index. One that is not in this sheet leaves -1,
      // which ChangePage turns down.
      if (auto* hp = reinterpret_cast<HPROPSHEETPAGE>(l)) {
        index = -1;
        for (size_t i = 0; i < s->pages.size(); ++i)
          if (s->pages[i].handle == hp) index = static_cast<int>(i);
      }
      return Answer(h, ChangePage(*s, index) ? TRUE : FALSE);
    }
    case PSM_CHANGED:
      // A null window still enables Apply below but is not remembered.
      if (w) s->changed.insert(reinterpret_cast<HWND>(w));
      if (s->apply && !s->ended) EnableWindow(s->apply, TRUE);
      return Answer(h, 0);
    case PSM_UNCHANGED:
      s->changed.erase(reinterpret_cast<HWND>(w));
      if (s->changed.empty() && s->apply) EnableWindow(s->apply, FALSE);
      return Answer(h, 0);
    case PSM_CANCELTOCLOSE:
      if (s->cancel) EnableWindow(s->cancel, FALSE);
      if (s->ok) SetWindowTextW(s->ok, u"Close");
      return Answer(h, 0);
    case PSM_QUERYSIBLINGS:
      for (size_t i = 0; i < s->pages.size(); ++i) {
        HWND page = s->pages[i].hwnd;
        if (!page || !IsWindow(page)) continue;
        // The first nonzero answer ends the round; later pages are not asked.
        if (LRESULT r = SendMessageW(page, PSM_QUERYSIBLINGS, w, l)) return Answer(h, r);
      }
      return Answer(h, 0);
    case PSM_APPLY:
      return Answer(h, ApplyPages(*s, false) ? TRUE : FALSE);
    case PSM_PRESSBUTTON:
      switch (w) {
        case PSBTN_OK: PressOk(*s); break;
        case PSBTN_APPLYNOW: PressApply(*s); break;
        case PSBTN_CANCEL: PressCancel(*s, false); break;
        case PSBTN_HELP: PressHelp(*s); break;
        default: break;
      }
      return Answer(h, 0);
    case PSM_GETTABCONTROL:
      return Answer(h, reinterpret_cast<LRESULT>(s->tab));
    case PSM_GETCURRENTPAGEHWND:
      // 0 tells the asker that the sheet has ended.
      if (s->ended || s->current < 0) return Answer(h, 0);
      return Answer(h, reinterpret_cast<LRESULT>(s->pages[static_cast<size_t>(s->current)].hwnd));
    case PSM_RECALCPAGESIZES:
      LayOut(*s, false);
      return Answer(h, TRUE);
    default:
      return FALSE;
  }
}

zv::ui::DialogItem Item(const char16_t* cls, uint32_t id, uint32_t style, const std::u16string& text) {
  zv::ui::DialogItem it;
  it.cls.form = zv::ui::NameOrOrdinal::Form::Text;
  it.cls.text = cls;
  it.id = id;
  it.style = WS_CHILD | WS_VISIBLE | style;
  // A starting size for every item, the tab control included; LayOut sets the real places and the
  // tab control's size.
  it.cx = 50;
  it.cy = 14;
  it.text.form = zv::ui::NameOrOrdinal::Form::Text;
  it.text.text = text;
  return it;
}

// Runs the sheet until it ends; the test driver's script runs when the
// queue first empties.
void ModalLoop(Sheet& s) {
  MSG msg;
  bool quit = false;
  int quitCode = 0;
  while (!s.ended && IsWindow(s.hwnd)) {
    // EndDialog on the sheet ends it with that answer.
    if (std::shared_ptr<zv::dlg::Dialog> d = zv::dlg::Find(s.hwnd); d && d->ended) {
      // EndDialog does not pass through End, so its answer is taken over here.
      End(s, d->result);
      break;
    }
    if (t_idleScript && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // The script is taken out before it runs, so a sheet opened by the script does not start it
      // again.
      std::function<void(HWND)> script = std::move(t_idleScript);
      t_idleScript = nullptr;
      script(s.hwnd);
      // A script that leaves the sheet open counts as Cancel. If a page refuses that, the next
      // line ends the sheet all the same.
      if (!s.ended && IsWindow(s.hwnd)) PressCancel(s, false);
      if (!s.ended && IsWindow(s.hwnd)) End(s, s.applied ? 1 : 0);
      continue;
    }
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    if (got < 0) break;
    if (!IsDialogMessageW(s.hwnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // The WM_QUIT taken here was meant for the whole thread, so it is posted again for the loop
  // outside.
  if (quit) PostQuitMessage(quitCode);
}

void ReleaseAll(std::vector<HPROPSHEETPAGE>& pages) {
  for (HPROPSHEETPAGE p : pages) ReleasePage(p);
  pages.clear();
}

}  // namespace

// Returns 1 for OK or for Cancel after an Apply, 0 for Cancel or a loop left without an answer, -1
// with the last error set on failure, and otherwise what EndDialog was given.
INT_PTR RunSheet(const PROPSHEETHEADERW& header, const SheetOptions& options) {
  // The pages the sheet owns from here on, whatever happens.
  std::vector<HPROPSHEETPAGE> handles;
  if (header.dwSize < PROPSHEETHEADERW_V1_SIZE || header.dwSize > sizeof(PROPSHEETHEADERW) ||
      header.nPages > kMaxPages || (header.nPages && !header.ppsp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (header.dwFlags & PSH_PROPSHEETPAGE) {
    const auto* at = reinterpret_cast<const uint8_t*>(header.ppsp);
    for (UINT i = 0; i < header.nPages; ++i) {
      const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(at);
      HPROPSHEETPAGE p = CreatePropertySheetPageW(psp);
      if (!p) {
        ReleaseAll(handles);
        return -1;
      }
      handles.push_back(p);
      // Steps by the page's own size, which may include extra bytes: a first page of 112 bytes
      // puts the second at offset 112. MakePage has checked dwSize by now, so the step is never 0.
      at += psp->dwSize;
    }
  } else {
    for (UINT i = 0; i < header.nPages; ++i) {
      HPROPSHEETPAGE p = header.phpage[i];
      // The same handle twice is refused: each entry needs its own window, and a page can be
      // released once only.
      if (!LivePage(p) || std::find(handles.begin(), handles.end(), p) != handles.end()) {
        ReleaseAll(handles);
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
      }
      handles.push_back(p);
    }
  }
  if (header.hwndParent && !IsWindow(header.hwndParent)) {
    ReleaseAll(handles);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }

  auto s = std::make_shared<Sheet>();
  s->flags = header.dwFlags;
  s->options = options;
  std::vector<std::u16string> titles;
  for (HPROPSHEETPAGE p : handles) {
    Page page;
    page.handle = p;
    if (!ReadPageTemplate(p, &page.tmpl)) {
      // Read first, because releasing the pages runs callbacks that may change it.
      DWORD err = GetLastError();
      ReleaseAll(handles);
      SetLastError(err ? err : ERROR_INVALID_DATA);
      return -1;
    }
    const SIZE px = TemplatePixels(page.tmpl);
    s->pageSize.cx = std::max(s->pageSize.cx, px.cx);
    s->pageSize.cy = std::max(s->pageSize.cy, px.cy);
    titles.push_back(PageTitle(p, page.tmpl));
    s->pages.push_back(std::move(page));
  }

  // Falls back to the first page: an unknown title or an nStartPage of 5 among 3 pages gives 0.
  // When titles repeat, the last match wins.
  int start = 0;
  if (header.dwFlags & PSH_USEPSTARTPAGE) {
    if (header.pStartPage && !IS_INTRESOURCE(header.pStartPage)) {
      for (size_t i = 0; i < titles.size(); ++i)
        if (titles[i] == header.pStartPage) start = static_cast<int>(i);
    }
  } else if (header.nStartPage < s->pages.size()) {
    start = static_cast<int>(header.nStartPage);
  }

  std::u16string caption;
  if (header.pszCaption && !IS_INTRESOURCE(header.pszCaption)) caption = header.pszCaption;
  if (header.dwFlags & PSH_PROPTITLE) caption += u" Properties";

  zv::ui::DialogTemplate t;
  t.extended = true;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | WS_CLIPCHILDREN;
  t.exStyle = WS_EX_CONTROLPARENT | ((header.dwFlags & PSH_RTLREADING) ? WS_EX_LAYOUTRTL : 0u);
  // The position stays as given here, since LayOut does not move the sheet; the size is replaced.
  t.x = 20;
  t.y = 20;
  t.cx = 200;
  t.cy = 150;
  t.title = caption;
  t.hasFont = true;
  t.font.points = 8;
  t.font.weight = 400;
  t.font.face = u"MS Shell Dlg";
  // The order of the items is also the order in which the Tab key visits them.
  t.items.push_back(Item(WC_TABCONTROLW, IDC_PS_TABCONTROL, WS_TABSTOP | WS_CLIPSIBLINGS | WS_GROUP, u""));
  t.items.push_back(Item(u"Button", IDOK, WS_TABSTOP | WS_GROUP | 1u /* BS_DEFPUSHBUTTON */, u"OK"));
  t.items.push_back(Item(u"Button", IDCANCEL, WS_TABSTOP, u"Cancel"));
  const bool withApply = options.keepApply || !(header.dwFlags & PSH_NOAPPLYNOW);
  // Starts disabled; a page's PSM_CHANGED enables it.
  if (withApply) t.items.push_back(Item(u"Button", IDC_PS_APPLYNOW, WS_TABSTOP | WS_DISABLED, u"&Apply"));
  if (header.dwFlags & PSH_HASHELP) t.items.push_back(Item(u"Button", IDHELP, WS_TABSTOP, u"Help"));

  HWND parent = header.hwndParent;
  // Takes the top-level window, because disabling just a child would leave the rest of the owner
  // usable.
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  if (!owner) owner = parent;
  s->owner = owner;
  s->ownerDisabled = zv::dlg::DisableModalOwner(owner);
  HWND h = zv::dlg::CreateFromTemplate(header.hInstance, t, owner, SheetProc, 0, true, true);
  if (!h) {
    DWORD err = GetLastError();
    if (s->ownerDisabled) EnableWindow(owner, TRUE);
    ReleaseAll(handles);
    SetLastError(err);
    return -1;
  }
  s->hwnd = h;
  s->tab = GetDlgItem(h, IDC_PS_TABCONTROL);
  s->ok = GetDlgItem(h, IDOK);
  s->cancel = GetDlgItem(h, IDCANCEL);
  // Null when the sheet has no such button; the code using it checks for that.
  s->apply = GetDlgItem(h, IDC_PS_APPLYNOW);
  s->help = GetDlgItem(h, IDHELP);
  {
    std::lock_guard<std::mutex> lock(g_mu);
    // Has to come before the first page is made: its WM_INITDIALOG may already send PSM_ messages,
    // which SheetProc answers through this entry.
    g_sheets[h] = s;
  }
  for (size_t i = 0; i < titles.size(); ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = titles[i].data();
    SendMessageW(s->tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  // Comes after the tabs are inserted, since the height of the strip depends on them.
  LayOut(*s, true);
  // Clears old errors, so that one found after a failure belongs to this sheet.
  SetLastError(ERROR_SUCCESS);
  if (!s->pages.empty()) ShowPage(*s, start);
  // The first page may have ended or destroyed the sheet while it was being set up; then it is
  // never shown.
  if (!s->ended && IsWindow(h)) {
    ShowWindow(h, SW_SHOWNORMAL);
    UpdateWindow(h);
    ModalLoop(*s);
  }
  const INT_PTR result = s->ended ? s->result : 0;
  const DWORD err = result < 0 ? GetLastError() : ERROR_SUCCESS;
  // Still set when the loop was left without End, for instance by WM_QUIT.
  if (s->ownerDisabled) {
    s->ownerDisabled = false;
    EnableWindow(owner, TRUE);
  }
  // The sheet stays registered while its window goes, so pages can still reach it during their own
  // destruction.
  if (IsWindow(h)) DestroyWindow(h);
  {
    std::lock_guard<std::mutex> lock(g_mu);
    g_sheets.erase(h);
  }
  // Last, because the page dialogs may use the copied structures until they are destroyed.
  ReleaseAll(handles);
  if (result < 0) SetLastError(err ? err : ERROR_INVALID_DATA);
  return result;
}

HPROPSHEETPAGE CreatePageFromBytes(const PROPSHEETPAGEW& page, const void* bytes, size_t size) {
  HPROPSHEETPAGE p = MakePage(&page, true);
  if (p) {
    p->bytes = bytes;
    p->size = size;
  }
  return p;
}

// Kept per thread and used once, by the next sheet on this thread whose queue runs empty.
void SetIdleScript(std::function<void(HWND sheet)> script) { t_idleScript = std::move(script); }

// True means the key was used up, even if the current page then refuses to go.
bool SheetKeys(HWND hDlg, const MSG& m) {
  if (m.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0) return false;
  int step = 0;
  if (m.wParam == VK_TAB) step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
  else if (m.wParam == VK_NEXT) step = 1;
  else if (m.wParam == VK_PRIOR) step = -1;
  if (!step) return false;
  std::shared_ptr<Sheet> s = SheetOf(hDlg);
  if (!s || s->pages.empty() || s->ended) return false;
  const int n = static_cast<int>(s->pages.size());
  // Adding n keeps the value from going negative: with 3 pages, back from page 0 gives (0 - 1 + 3)
  // % 3 = 2, and forward from page 2 gives 6 % 3 = 0.
  const int to = ((s->current < 0 ? 0 : s->current) + step + n) % n;
  ChangePage(*s, to);
  return true;
}

}  // namespace zv::psh

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer) {
  return zv::psh::MakePage(constPropSheetPagePointer, true);
}

HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA constPropSheetPagePointer) {
  return zv::psh::MakePage(constPropSheetPagePointer, false);
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPage) {
  if (!zv::psh::LivePage(hPage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  zv::psh::ReleasePage(hPage);
  return TRUE;
}

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW lppsph) {
  if (!lppsph) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return zv::psh::RunSheet(*lppsph, zv::psh::SheetOptions{});
}

INT_PTR PropertySheetA(LPCPROPSHEETHEADERA lppsph) {
  // Checked before the memcpy below, which must not write past the end of `w`.
  if (!lppsph || lppsph->dwSize < PROPSHEETHEADERA_V1_SIZE || lppsph->dwSize > sizeof(PROPSHEETHEADERA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // The same sheet: pages keep their own form; the header's texts are
  // converted.
  PROPSHEETHEADERW w{};
  std::memcpy(&w, lppsph, lppsph->dwSize);
  // The rest of `w` is zero, so members that a shorter header lacks read as absent.
  w.dwSize = sizeof(w);
  // `w` points into these strings, so they have to live until RunSheet returns.
  std::u16string caption, start;
  if (lppsph->pszCaption && !IS_INTRESOURCE(lppsph->pszCaption)) {
    caption = zv::MultiByteToU16(CP_ACP, lppsph->pszCaption);
    w.pszCaption = caption.c_str();
  }
  if ((lppsph->dwFlags & PSH_USEPSTARTPAGE) && lppsph->pStartPage && !IS_INTRESOURCE(lppsph->pStartPage)) {
    start = zv::MultiByteToU16(CP_ACP, lppsph->pStartPage);
    w.pStartPage = start.c_str();
  }
  std::vector<HPROPSHEETPAGE> made;
  if (lppsph->dwFlags & PSH_PROPSHEETPAGE) {
    // RunSheet makes the same check, but the loop below reads the array before that.
    if (lppsph->nPages > zv::psh::kMaxPages || (lppsph->nPages && !lppsph->ppsp)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    const auto* at = reinterpret_cast<const uint8_t*>(lppsph->ppsp);
    for (UINT i = 0; i < lppsph->nPages; ++i) {
      const auto* psp = reinterpret_cast<const PROPSHEETPAGEA*>(at);
      HPROPSHEETPAGE p = CreatePropertySheetPageA(psp);
      if (!p) {
        zv::psh::ReleaseAll(made);
        return -1;
      }
      made.push_back(p);
      at += psp->dwSize;
    }
    // The pages are handles by now. ppsp and phpage share their place in the header, and this flag
    // decides which one RunSheet reads; it also releases the pages.
    w.dwFlags &= ~PSH_PROPSHEETPAGE;
    w.phpage = made.data();
  }
  return zv::psh::RunSheet(w, zv::psh::SheetOptions{});
}
