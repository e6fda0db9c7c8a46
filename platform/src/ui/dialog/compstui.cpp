// The common property-sheet layer: a sheet function driven through its
// reasons, the pages it adds from DLGPAGE records, and one property sheet.
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/compstui.h"
#include "platform/errors.h"
#include "platform/resources.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "ui/dialog/compstui_internal.h"
#include "ui/dialog/propsheet_internal.h"

namespace zv::cpsui {

namespace {

// As many pages as a property sheet takes.
constexpr size_t kMaxPages = 100;
// Tab names are read up to this many characters.
constexpr size_t kMaxTabName = 260;

// The pages one COMPROPSHEETUI added.
struct Group {
  _CPSUICALLBACK callback = nullptr;
  ULONG_PTR userData = 0;
  // The caller's array is kept by pointer, not copied, and handed to the callback at each apply,
  // so it must stay valid while the sheet is shown.
  POPTITEM optItems = nullptr;
  WORD optItemCount = 0;
  // The group's pages are the `count` entries of Session::pages beginning here. Pages are only
  // ever appended, so the range stays correct as later groups arrive.
  size_t first = 0;
  size_t count = 0;
};

struct PageInfo {
  HINSTANCE instance = nullptr;
  WORD templateId = 0;
  DLGPROC proc = nullptr;
  ULONG_PTR userData = 0;
  bool titled = false;
  std::u16string title;
};

// Groups are held by pointer because a group's address is the handle given to the sheet function;
// it must not change when the vector grows.
struct Session {
  std::vector<PageInfo> pages;
  std::vector<std::unique_ptr<Group>> groups;
  size_t start = 0;
  bool running = false;  // the sheet is shown: no more pages
};

// Guards the set of live sessions only, not the fields inside a session.
std::mutex g_mu;
std::set<Session*> g_sessions;

// Looks the pointer up by value without dereferencing it, so a null or stale handle is simply not
// found.
bool Live(Session* s) {
  std::lock_guard<std::mutex> lock(g_mu);
  return g_sessions.count(s) != 0;
}

Group* FindGroup(Session& s, HANDLE h) {
  for (auto& g : s.groups)
    if (static_cast<HANDLE>(g.get()) == h) return g.get();
  return nullptr;
}

// Null gives an empty string and longer text is cut. The length is tested before the character, so
// nothing past the limit is read.
std::u16string ReadTabName(const char16_t* p) {
  std::u16string out;
  if (!p) return out;
  while (out.size() < kMaxTabName && p[out.size()]) out.push_back(p[out.size()]);
  return out;
}

// CPSFUNC_ADD_PCOMPROPSHEETUIW: the group's handle, or null; *result the
// count of pages added or an ERR_CPSUI_ code.
LONG_PTR AddComPropSheetUi(Session& s, const COMPROPSHEETUI* ui, DWORD* result) {
  auto fail = [&](LONG code) -> LONG_PTR {
    if (result) *result = static_cast<DWORD>(code);
    return 0;
  };
  if (!ui || ui->cbSize != sizeof(COMPROPSHEETUI)) return fail(ERR_CPSUI_INVALID_PDATA);
  // Once the sheet is being built, its page records point into the titles in `pages`; growing that
  // vector could move the strings and leave those pointers dangling.
  if (s.running) return fail(ERR_CPSUI_INVALID_PDATA);
  if (ui->cDlgPage && !ui->pDlgPage) return fail(ERR_CPSUI_INVALID_PDATA);
  // The limit covers all groups together: with 60 pages present, 40 more are accepted and 41 are
  // refused.
  if (s.pages.size() + ui->cDlgPage > kMaxPages) return fail(ERR_CPSUI_TOO_MANY_PROPSHEETPAGES);
  if (ui->cDlgPage && !ui->hInstCaller) return fail(ERR_CPSUI_NULL_HINST);
  // Pages are gathered here first, so a bad record halfway through leaves the session unchanged.
  std::vector<PageInfo> added;
  for (WORD i = 0; i < ui->cDlgPage; ++i) {
    const DLGPAGE& d = ui->pDlgPage[i];
    // Pages the layer would draw itself (no procedure) and templates by
    // handle are not built.
    if (d.cbSize != sizeof(DLGPAGE) || (d.Flags & DPF_USE_HDLGTEMPLATE) || !d.DlgProc)
      return fail(ERR_CPSUI_INVALID_PDATA);
    if (!FindResourceW(reinterpret_cast<HMODULE>(ui->hInstCaller), MAKEINTRESOURCEW(d.DlgTemplateID), RT_DIALOG))
      return fail(ERR_CPSUI_CREATEPROPPAGE_FAILED);
    PageInfo p;
    p.instance = ui->hInstCaller;
    p.templateId = d.DlgTemplateID;
    p.proc = d.DlgProc;
    p.userData = ui->UserData;
    // Kept apart from the text: an empty tab name still overrides the template's caption, while a
    // null one leaves that caption in use.
    p.titled = d.pTabName != nullptr;
    p.title = ReadTabName(d.pTabName);
    added.push_back(std::move(p));
  }
  // A group with no pages is still recorded, and its callback is asked on apply like the others.
  auto g = std::make_unique<Group>();
  g->callback = ui->pfnCallBack;
  g->userData = ui->UserData;
  g->optItems = ui->pOptItem;
  g->optItemCount = ui->cOptItem;
  // Must be read before the new pages are appended: with 3 pages present and 2 added, the group
  // covers indices 3 and 4.
  g->first = s.pages.size();
  g->count = added.size();
  for (PageInfo& p : added) s.pages.push_back(std::move(p));
  HANDLE h = g.get();
  s.groups.push_back(std::move(g));
  if (result) *result = static_cast<DWORD>(added.size());
  return reinterpret_cast<LONG_PTR>(h);
}

LONG_PTR ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
  auto* s = static_cast<Session*>(hComPropSheet);
  if (!Live(s)) return 0;
  switch (function) {
    case CPSFUNC_ADD_PCOMPROPSHEETUIW:
      return AddComPropSheetUi(*s, reinterpret_cast<const COMPROPSHEETUI*>(lParam1),
                               reinterpret_cast<DWORD*>(lParam2));
    case CPSFUNC_SET_HSTARTPAGE: {
      Group* g = FindGroup(*s, reinterpret_cast<HANDLE>(lParam1));
      // The index counts within the group. For first 3 and count 2, index 1 starts the sheet at
      // page 4 and index 2 is refused; an empty group refuses every index.
      if (!g || lParam2 < 0 || static_cast<size_t>(lParam2) >= g->count) return 0;
      s->start = g->first + static_cast<size_t>(lParam2);
      return 1;
    }
    default:
      return 0;
  }
}

std::string Hex(ULONG_PTR v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
  return buf;
}

void RecordHeader(const PROPSHEETUI_INFO_HEADER& h) {
  std::string args = "GET_INFO_HEADER flags=" + Hex(h.Flags) + " title=";
  args += h.pTitle ? zv::Utf16ToUtf8(ReadTabName(h.pTitle)) : std::string("null");
  args += " icon=" + Hex(h.IconID);
  zv::ui::RecordCall("CommonPropertySheetUIW", args);
}

}  // namespace

// Drives the sheet function through INIT, GET_INFO_HEADER, perhaps GET_ICON, then SET_RESULT once
// the sheet closes, and DESTROY. Every return after the session is registered goes through
// `finish`, so DESTROY is sent even when an earlier reason failed. The return value is the sheet's
// outcome or an error code; *pResult is whatever the sheet function left in info.Result.
LONG RunPropertySheetUI(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult,
                        const std::u16string& callerCaption) {
  if (!pfnPropSheetUI) return ERR_CPSUI_INVALID_PDATA;
  auto session = std::make_unique<Session>();
  Session* s = session.get();
  {
    std::lock_guard<std::mutex> lock(g_mu);
    // Registered before INIT, because the sheet function adds its pages during that call and
    // ComPropSheet answers 0 for an unlisted session.
    g_sessions.insert(s);
  }
  // One record serves every reason, so what the sheet function stores in it during one call is
  // still there in the next.
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof(info);
  info.Version = PROPSHEETUI_INFO_VERSION;
  info.Flags = PSUIINFO_UNICODE;
  info.hComPropSheet = s;
  info.pfnComPropSheet = ComPropSheet;
  info.lParamInit = lParam;
  auto call = [&](WORD reason, LPARAM l) {
    info.Reason = reason;
    return pfnPropSheetUI(&info, l);
  };
  // DESTROY comes first, while the handle still works and info.Result can still change. The lock
  // is taken only after that call: ComPropSheet takes the same non-recursive mutex, so holding it
  // across the callback would deadlock.
  auto finish = [&](LONG answer, bool ok) {
    call(PROPSHEETUI_REASON_DESTROY, ok ? TRUE : FALSE);
    if (pResult) *pResult = static_cast<DWORD>(info.Result);
    std::lock_guard<std::mutex> lock(g_mu);
    g_sessions.erase(s);
    return answer;
  };

  if (call(PROPSHEETUI_REASON_INIT, lParam) <= 0) return finish(ERR_CPSUI_GETLASTERROR, false);
  // No pages means no sheet: the caller gets a cancel, and SET_RESULT is not sent.
  if (s->pages.empty()) return finish(CPSUI_CANCEL, false);

  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof(header);
  header.hWndParent = hWndOwner;
  const LONG got = call(PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
  // Recorded before the answer is checked, so a refused header request is logged too.
  RecordHeader(header);
  if (got <= 0) return finish(ERR_CPSUI_GETLASTERROR, false);
  if (!(header.Flags & PSUIHDRF_USEHICON) && header.IconID == 0)
    call(PROPSHEETUI_REASON_GET_ICON, MAKELPARAM(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));

  s->running = true;
  std::vector<PROPSHEETPAGEW> psp(s->pages.size());
  for (size_t i = 0; i < s->pages.size(); ++i) {
    const PageInfo& p = s->pages[i];
    psp[i].dwSize = sizeof(PROPSHEETPAGEW);
    psp[i].dwFlags = p.titled ? PSP_USETITLE : PSP_DEFAULT;
    psp[i].hInstance = p.instance;
    psp[i].pszTemplate = MAKEINTRESOURCEW(p.templateId);
    psp[i].pszTitle = p.titled ? p.title.c_str() : nullptr;
    psp[i].pfnDlgProc = p.proc;
    psp[i].lParam = static_cast<LPARAM>(p.userData);
  }
  // The header's title, " Properties" added when it asks so; without one
  // the caller's caption as it is.
  const bool ownTitle = header.pTitle && header.pTitle[0];
  std::u16string caption = ownTitle ? ReadTabName(header.pTitle) : callerCaption;
  PROPSHEETHEADERW h{};
  h.dwSize = sizeof(h);
  h.dwFlags = PSH_PROPSHEETPAGE | ((header.Flags & PSUIHDRF_PROPTITLE) && ownTitle ? PSH_PROPTITLE : 0u);
  // The sheet function may have replaced the preset parent; a null or destroyed window falls back
  // to the owner.
  h.hwndParent = header.hWndParent && IsWindow(header.hWndParent) ? header.hWndParent : hWndOwner;
  h.hInstance = header.hInst;
  h.pszCaption = caption.c_str();
  h.nPages = static_cast<UINT>(psp.size());
  // Within range without a check: it is 0 or was validated against a group's pages, and pages are
  // never removed.
  h.nStartPage = static_cast<UINT>(s->start);
  h.ppsp = psp.data();
  zv::psh::SheetOptions options;
  // The spooler's sheet: Apply is there whatever the header says.
  options.keepApply = true;
  // A callback that answers CPSUICB_ACTION_NO_APPLY_EXIT refuses the round
  // (its settings could not be applied): the sheet stays open with its
  // changes, and the groups after it are not asked.
  options.applied = [s](HWND, HWND page, bool) {
    for (auto& g : s->groups) {
      if (!g->callback) continue;
      CPSUICBPARAM p{};
      p.cbSize = sizeof(p);
      p.Reason = CPSUICB_REASON_APPLYNOW;
      p.hDlg = page;
      p.pOptItem = g->optItems;
      p.cOptItem = g->optItemCount;
      p.pCurItem = g->optItems;
      p.UserData = g->userData;
      p.Result = CPSUI_OK;
      // Any other answer lets the round go on. If the second of three groups refuses, the first
      // has already applied and the third is not called.
      if (g->callback(&p) == CPSUICB_ACTION_NO_APPLY_EXIT) return false;
    }
    return true;
  };
  const INT_PTR shown = zv::psh::RunSheet(h, options);
  // Failure to show the sheet skips SET_RESULT; DESTROY still follows.
  if (shown < 0) return finish(ERR_CPSUI_CREATEPROPPAGE_FAILED, false);
  const LONG outcome = shown > 0 ? CPSUI_OK : CPSUI_CANCEL;
  SETRESULT_INFO result{};
  result.cbSize = sizeof(result);
  // One result is reported for the whole sheet, under the first group's handle even when several
  // were added.
  result.hSetResult = s->groups.empty() ? static_cast<HANDLE>(s) : static_cast<HANDLE>(s->groups.front().get());
  result.Result = outcome;
  call(PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result));
  return finish(outcome, outcome == CPSUI_OK);
}

}  // namespace zv::cpsui

LONG CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult) {
  return zv::cpsui::RunPropertySheetUI(hWndOwner, pfnPropSheetUI, lParam, pResult, std::u16string());
}
