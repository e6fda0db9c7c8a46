// What the page fuzz targets share: a printer data over the stand-in
// resource module with a setup record of the target's making, the demo model
// compiled once, private blocks made from the input, plain host windows and
// the sheet they make once a process (FuzzSheet).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/modeldata/xml_parser.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/control_set_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/ui/kept_pictures.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/wingdi_text.h"
#include "platform/ui_calllog.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"
#include "tests/recording_ui_manager.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/panel_dlg.h"

class CControlSetImagingv2;

namespace uifeatfuzz {

class PageFuzzPrinterData : public CPrinterData {
 public:
  alignas(8) PRINTER_SETUP setup{};
  bool bWrite = true;
  WORD wLanguage = 0x0409;
  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
  HMODULE GetResourceModule() override {
    static HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(ZV_UIFEAT_RESMODULE_PATH).c_str());
    return h;
  }
  bool HasWritePermission() override { return bWrite; }
  WORD GetLanguageId() override { return wLanguage; }
};

// The printer data of a kept page, whose per-user values (the paper-size
// preferences and the like) are kept apart from the store: an input's own,
// none before it (the target clears `user` at each input), so that no input
// reads what another stored.
class KeptPagePrinterData : public PageFuzzPrinterData {
 public:
  std::map<std::string, std::vector<BYTE>> user;
  bool SetUserReg(LPCSTR pszName, LPCVOID pData, DWORD, DWORD cb) override {
    if (!pszName || (!pData && cb)) return false;
    const auto* b = static_cast<const BYTE*>(pData);
    user[pszName].assign(b, b + cb);
    return true;
  }
  bool GetUserReg(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    const auto it = pszName && pcb ? user.find(pszName) : user.end();
    if (it == user.end()) return false;
    const DWORD cb = static_cast<DWORD>(it->second.size());
    if (!pData || *pcb < cb) {
      *pcb = cb;
      return !pData;
    }
    if (cb) std::memcpy(pData, it->second.data(), cb);
    *pcb = cb;
    return true;
  }
};

// The printer data of a kept page that keeps, besides, what the page's
// set-up left that a later input would otherwise find as the inputs before
// it left it: the setup record (which the pages write to: a lock rule marks
// its option words, say) and the picture page the sheet's panel shows (a
// page shows the layout picture for a DEVMODE of several pages a sheet, and
// the picture drawn writes into the DEVMODE). KeepSetUp, once the page is
// shown, keeps them; RestoreSetUp, before a later input's DEVMODE is given,
// puts them back, the panel's page chosen as a click on its tab would.
class SetUpKeepingPrinterData : public KeptPagePrinterData {
 public:
  void KeepSetUp(HWND hSheet) {
    std::memcpy(&m_left, &setup, sizeof(setup));
    const CPanelDlg* pPanel = CPanelDlg::FromWindow(hSheet);
    m_nPanelPage = pPanel && pPanel->IsCreated() ? pPanel->GetPicturePage() : -1;
  }
  void RestoreSetUp(HWND hSheet) {
    std::memcpy(&setup, &m_left, sizeof(setup));
    CPanelDlg* pPanel = CPanelDlg::FromWindow(hSheet);
    if (!pPanel || !pPanel->IsCreated() || m_nPanelPage < 0 || pPanel->GetPicturePage() == m_nPanelPage) return;
    if (m_nPanelPage == CPanelDlg::kDevicePage) pPanel->ShowDevicePage();
    else if (m_nPanelPage == CPanelDlg::kLayoutPage) pPanel->ShowLayoutPage();
    else if (m_nPanelPage == CPanelDlg::kImagePage) pPanel->ShowImagePage();
  }

 private:
  alignas(8) PRINTER_SETUP m_left{};
  int m_nPanelPage = -1;
};

// The dialog base units of the pages' font, measured once before the first
// input (what each page target's LLVMFuzzerInitialize does).
inline void MeasureDialogUnits() {
  SIZE units{};
  zv::gdi::DialogBaseUnits(u"MS Shell Dlg", 8, &units);
}

// The page targets' own libFuzzer defaults, put before the command line's
// flags so that a flag given there wins (what each page target's
// LLVMFuzzerInitialize does first; the corpus replay programs never call
// it). An input of a settings page touches some 30,000 coverage features,
// and libFuzzer's entropic schedule looks each one up among the features it
// counts as rare: all those seen fewer than
// -entropic_feature_frequency_threshold times, 255 unless told, which made
// that look-up more than a third of a page target's time. For a target that
// runs about a hundred inputs a second a feature seen 32 times is common
// already: counting only the features seen fewer times as rare keeps the
// schedule and reaches as much of the pages in the same time, with a third
// more inputs.
inline void UsePageFuzzerDefaults(int* argc, char*** argv) {
  static char kThreshold[] = "-entropic_feature_frequency_threshold=32";
  static std::vector<char*> args;
  if (!argc || !argv || !*argv || *argc < 1) return;
  args.assign(*argv, *argv + 1);
  args.push_back(kThreshold);
  args.insert(args.end(), *argv + 1, *argv + *argc);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size() - 1);
  *argv = args.data();
}

// The recording UI manager with the page mode a target chooses.
class PageModeUIManager : public tabtest::RecordingUIManager {
 public:
  BYTE bPageMode = 0;
  BYTE GetPageMode() override { return bPageMode; }
};

// Ends the run when the main block's header is no longer sound.
inline void CheckMainHeader(CPrinterData* pd) {
  auto* pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  if (!pMain || pMain->header.dwSignature != kPrivateBlockSignature || pMain->header.wMainID != kBlockIdMain) std::abort();
}

// Writes a field of a model record when it lies within the record.
template <typename T>
void PutRecordField(ModelDataRecord* r, DWORD offset, T value) {
  if (r && offset + sizeof(T) <= r->dwLength) std::memcpy(reinterpret_cast<BYTE*>(r) + offset, &value, sizeof(T));
}

// An empty setup record of the current size and version.
inline void ResetSetup(PageFuzzPrinterData* pd) {
  std::memset(&pd->setup, 0, sizeof(pd->setup));
  pd->setup.dwSize = kPrinterSetupSize;
  pd->setup.dwVersion = kPrinterSetupVersion;
}

// The demo model's image, compiled once (empty when it cannot be).
inline const std::vector<BYTE>& DemoModel() {
  static const std::vector<BYTE> image = [] {
    std::vector<BYTE> v;
    CXMLParser parser;
    if (parser.LoadXML(zv::Utf8ToUtf16(ZV_FUZZ_MODEL).c_str()) != S_OK || !parser.BuildSections()) return v;
    BYTE* pImage = nullptr;
    DWORD cbImage = 0;
    if (!parser.GetModelData(&pImage, &cbImage, nullptr)) return v;
    v.assign(pImage, pImage + cbImage);
    std::free(pImage);
    return v;
  }();
  return image;
}

// Appends a private block of cb bytes whose body comes from the input and
// whose header is sound; a block too small for its header or past the area
// is left out.
inline void PutBlock(std::vector<BYTE>& area, size_t& used, WORD id, DWORD cb, const uint8_t*& p, size_t& n) {
  if (cb < sizeof(PrivateBlockHeader) || used + cb + 1 > area.size()) return;
  const size_t k = n < cb ? n : cb;
  if (k) std::memcpy(&area[used], p, k);
  p += k;
  n -= k;
  const PrivateBlockHeader h{kPrivateBlockSignature, id, 0, kPrivateBlockVersion, 0, cb};
  std::memcpy(&area[used], &h, sizeof(h));
  used += cb;
}

// A plain window of the given size at the parent's origin.
inline HWND MakeWindow(HWND hParent, DWORD style, int cx, int cy) {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ZvPageFuzzWindow";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExW(0, u"ZvPageFuzzWindow", u"", style, 0, 0, cx, cy, hParent, nullptr, nullptr, nullptr);
}

// The property the sheet's first paint marks it with.
inline constexpr const char16_t* kPaintedMark = u"ZvPageFuzzPainted";

// Shows a new sheet, paints it whole and hides it again: the sheet stays
// hidden between paints, so that the commands an input gives (each of which
// updates the page and its panel) paint nothing, as hidden windows get no
// WM_PAINT; what they invalidate stays in the windows' update regions until
// the next FuzzSheet::Paint.
inline void PaintSheet(HWND hSheet) {
  SetPropW(hSheet, kPaintedMark, reinterpret_cast<HANDLE>(1));
  ShowWindow(hSheet, SW_SHOWNA);
  UpdateWindow(hSheet);
  SetWindowPos(hSheet, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW | SWP_NOREDRAW);
}

// The sheet and the host window of its page, made once a process. Each
// input makes its own collection and page in it (a page sets itself up from
// the printer's language, setup record and model once, hiding, moving and
// filling controls for them, so a page of one input cannot be turned into a
// fresh page of another), paints it with Paint, once at the end and in
// between where the input asks, and ends with EndInput, which leaves the
// sheet as the input found it: painted, with nothing left to paint, no
// child but the host, and no property, procedure or message of the input's
// page. So each input paints what its own page and panel draw, whatever
// came before.
class FuzzSheet {
 public:
  FuzzSheet(int cx, int cy, int cyHost)
      : m_hSheet(MakeWindow(nullptr, WS_POPUP, cx, cy)),
        m_hHost(m_hSheet ? MakeWindow(m_hSheet, WS_CHILD | WS_VISIBLE, cx, cyHost) : nullptr) {
    if (!m_hHost) std::abort();
    GetWindowRect(m_hSheet, &m_rcSheet);
    GetWindowRect(m_hHost, &m_rcHost);
    m_pfnSheet = GetWindowLongPtrW(m_hSheet, GWLP_WNDPROC);
    PaintSheet(m_hSheet);
    Settle();
  }
  HWND Sheet() const { return m_hSheet; }
  HWND Host() const { return m_hHost; }

  // Paints what the input's windows show and have not painted yet: the
  // sheet is shown without being redrawn (SWP_NOREDRAW) and each window the
  // page made in it (the page in the host, the preview panel beside it)
  // paints what was invalidated since the last paint, each window once, as
  // a message loop would. The sheet's and the host's own backgrounds, this
  // harness's plain windows, are left out (EndInput drops what they have
  // to paint): painting them covers nothing of the page's.
  void Paint() {
    constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(m_hSheet, nullptr, 0, 0, 0, 0, kKeep | SWP_SHOWWINDOW | SWP_NOREDRAW);
    std::vector<HWND> windows;
    for (HWND parent : {m_hSheet, m_hHost})
      for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c != m_hHost) windows.push_back(c);
    // A window painted may take another away.
    for (HWND c : windows)
      if (IsWindow(c)) UpdateWindow(c);
    SetWindowPos(m_hSheet, nullptr, 0, 0, 0, 0, kKeep | SWP_HIDEWINDOW | SWP_NOREDRAW);
  }
  // Drops the messages queued for the input's windows. The harness never
  // dispatches them, but a modal loop the page runs (a message box's) would,
  // and one the page posted may open a dialog no one closes.
  static void DropQueued() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, WM_PAINT - 1, PM_REMOVE) ||
           PeekMessageW(&msg, nullptr, WM_PAINT + 1, WM_TIMER - 1, PM_REMOVE) ||
           PeekMessageW(&msg, nullptr, WM_TIMER + 1, 0xFFFFFFFFu, PM_REMOVE)) {
    }
  }
  // The in-between paint of the given bit of the input's paint choices.
  void PaintIf(BYTE bChoices, unsigned bit) {
    if (bChoices & (1u << bit)) Paint();
  }

  // After the input's collection is gone. A page that left the sheet its
  // procedure or a property (each names an object of the page's) would have
  // the next input's sheet call into freed memory: that ends the run.
  void EndInput() {
    if (!IsWindow(m_hSheet) || !IsWindow(m_hHost)) std::abort();
    if (GetWindowLongPtrW(m_hSheet, GWLP_WNDPROC) != m_pfnSheet) std::abort();
    if (EnumPropsExW(m_hSheet, &IsPaintedMark, 0) == 0 || EnumPropsExW(m_hHost, &IsPaintedMark, 0) == 0)
      std::abort();
    // What the page made in the sheet and did not take away went with the
    // sheet before: it goes now.
    for (HWND parent : {m_hSheet, m_hHost}) {
      std::vector<HWND> left;
      for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c != m_hHost) left.push_back(c);
      for (HWND c : left)
        if (IsWindow(c)) DestroyWindow(c);
    }
    RECT rc{};
    GetWindowRect(m_hSheet, &rc);
    if (!SameRect(rc, m_rcSheet))
      SetWindowPos(m_hSheet, nullptr, m_rcSheet.left, m_rcSheet.top, m_rcSheet.right - m_rcSheet.left,
                   m_rcSheet.bottom - m_rcSheet.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    GetWindowRect(m_hHost, &rc);
    if (!SameRect(rc, m_rcHost)) {
      POINT at{m_rcHost.left, m_rcHost.top};
      ScreenToClient(m_hSheet, &at);
      SetWindowPos(m_hHost, nullptr, at.x, at.y, m_rcHost.right - m_rcHost.left, m_rcHost.bottom - m_rcHost.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    // The sheet is hidden between paints: the host's own style says whether
    // the page left it shown.
    if (!(GetWindowLongW(m_hHost, GWL_STYLE) & WS_VISIBLE)) ShowWindow(m_hHost, SW_SHOWNA);
    Settle();
  }
  // After an input whose page stays for the next (KeptPages): the page was
  // left, so the sheet has its own procedure again; what the input queued
  // and the layout notes go, the page's windows stay as they are.
  void EndKeptInput() {
    if (!IsWindow(m_hSheet) || !IsWindow(m_hHost)) std::abort();
    if (GetWindowLongPtrW(m_hSheet, GWLP_WNDPROC) != m_pfnSheet) std::abort();
    Settle();
  }
  // Before a kept page's next input: its windows paint whole at the next
  // paint, as a new page's would.
  void InvalidatePage() {
    for (HWND parent : {m_hSheet, m_hHost})
      for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c != m_hHost) RedrawWindow(c, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }

 private:
  HWND m_hSheet;
  HWND m_hHost;
  RECT m_rcSheet{};
  RECT m_rcHost{};
  LONG_PTR m_pfnSheet = 0;

  // Goes on through the properties while each is the first paint's mark.
  static BOOL IsPaintedMark(HWND, LPWSTR pszName, HANDLE, ULONG_PTR) {
    return pszName && std::u16string_view(pszName) == kPaintedMark ? TRUE : FALSE;
  }
  static bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  // Nothing left to paint, no message of the input's windows queued (none
  // was ever dispatched: the sheets went with their messages unread), and
  // the resource module's layout notes of the input dropped (kept, they
  // would make every input look as if it leaked).
  void Settle() {
    for (HWND h : {m_hSheet, m_hHost}) RedrawWindow(h, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOINTERNALPAINT | RDW_NOCHILDREN);
    DropQueued();
    zv::ui::ClearCallLog();
  }
};

// Readies the collection over the printer data and UI manager as the sheet
// does (the printer data checking the DEVMODE while the tabs are made) and
// answers the document sheet's tab of this id, or null.
template <class Tab>
Tab* MakeDocumentTabs(CMainControlSets& sets, PageFuzzPrinterData* pd, CApiUIManager* pManager, DWORD dwTabId) {
  sets.SetPrinterData(pd);
  sets.SetModuleIndex(1);
  pd->SetVerifyingForTest(true);
  sets.SetUIManager(pManager);
  pd->SetVerifyingForTest(false);
  Tab* tab = nullptr;
  const INT count = sets.GetCount(kSheetDocument);
  for (INT i = 0; i < count; ++i) {
    CApiControlSet* s = sets.GetControlSet(i, kSheetDocument);
    if (s && s->GetTabId() == dwTabId) tab = static_cast<Tab*>(s);
  }
  return tab;
}

// What the windows of a sheet show, a line a window, in the order of the
// window tree: class, id, text, the visible and disabled bits of the style,
// the rectangle on the screen, and a button's check, a combo box's or list
// box's items and selection, an up-down's position.
inline void DescribeWindow(HWND hWnd, int depth, std::string& out) {
  char16_t buf[512];
  auto text16 = [&](int len) { return zv::Utf16ToUtf8(std::u16string(buf, static_cast<size_t>(len > 0 ? len : 0))); };
  const int cClass = GetClassNameW(hWnd, buf, 512);
  const std::string cls = text16(cClass);
  std::string lower;
  for (char c : cls) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  const std::string text = text16(GetWindowTextW(hWnd, buf, 512));
  RECT rc{};
  GetWindowRect(hWnd, &rc);
  const auto style = static_cast<unsigned long>(GetWindowLongW(hWnd, GWL_STYLE)) & (WS_VISIBLE | WS_DISABLED);
  char line[160];
  std::snprintf(line, sizeof(line), "%*s%s id=%d style=%lx rect=%ld,%ld,%ld,%ld", depth * 2, "", cls.c_str(),
                GetDlgCtrlID(hWnd), style, static_cast<long>(rc.left), static_cast<long>(rc.top),
                static_cast<long>(rc.right), static_cast<long>(rc.bottom));
  out += line;
  out += " text=\"" + text + "\"";
  auto items = [&](UINT uCount, UINT uSel, UINT uLen, UINT uText) {
    const auto count = SendMessageW(hWnd, uCount, 0, 0);
    out += " count=" + std::to_string(count) + " sel=" + std::to_string(SendMessageW(hWnd, uSel, 0, 0));
    for (LRESULT i = 0; i < count && i < 256; ++i) {
      const auto len = SendMessageW(hWnd, uLen, static_cast<WPARAM>(i), 0);
      if (len < 0 || len >= 511) {
        out += " [" + std::to_string(len) + "]";
        continue;
      }
      const auto got = SendMessageW(hWnd, uText, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
      out += " [" + text16(static_cast<int>(got)) + "]";
    }
  };
  if (lower == "button") out += " check=" + std::to_string(SendMessageW(hWnd, BM_GETCHECK, 0, 0));
  if (lower == "combobox") items(CB_GETCOUNT, CB_GETCURSEL, CB_GETLBTEXTLEN, CB_GETLBTEXT);
  if (lower == "listbox") items(LB_GETCOUNT, LB_GETCURSEL, LB_GETTEXTLEN, LB_GETTEXT);
  if (lower == "msctls_updown32") out += " pos=" + std::to_string(SendMessageW(hWnd, WM_USER + 104, 0, 0));
  out += "\n";
  for (HWND c = GetWindow(hWnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) DescribeWindow(c, depth + 1, out);
}

// What the sheet's windows show and the DEVMODE's bytes, for comparing a
// kept page's end of an input with a new page's.
inline std::string DescribeState(HWND hSheet, CPrinterData* pd) {
  std::string out;
  for (HWND c = GetWindow(hSheet, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) DescribeWindow(c, 0, out);
  if (const DEVMODEW* p = pd->GetDevModeW()) {
    const auto* b = reinterpret_cast<const BYTE*>(p);
    const size_t cb = static_cast<size_t>(p->dmSize) + p->dmDriverExtra;
    out += "devmode";
    char hex[24];
    for (size_t i = 0; i < cb; ++i) {
      if (i % 32 == 0) {
        std::snprintf(hex, sizeof(hex), "\n%05zx ", i);
        out += hex;
      }
      std::snprintf(hex, sizeof(hex), "%02x", b[i]);
      out += hex;
    }
    out += "\n";
  }
  return out;
}

// Whether the target checks its kept pages (ZV_PAGE_FUZZ_CHECK_KEPT=1) in
// place of fuzzing: each input runs on a new page and on a kept page that
// ran the input before first, and what the windows show and the DEVMODE
// must be the same at the end.
inline bool CheckingKeptPages() {
  static const bool b = [] {
    const char* v = std::getenv("ZV_PAGE_FUZZ_CHECK_KEPT");
    return v && v[0] == '1';
  }();
  return b;
}

// Ends the run with the lines where a kept page's end differs from a new
// page's.
inline void CompareKeptWithNew(const std::string& fresh, const std::string& kept) {
  if (fresh == kept) return;
  size_t a = 0, b = 0;
  int shown = 0, line = 0;
  while ((a < fresh.size() || b < kept.size()) && shown < 20) {
    const size_t ea = fresh.find('\n', a), eb = kept.find('\n', b);
    const std::string la = fresh.substr(a, ea == std::string::npos ? std::string::npos : ea - a);
    const std::string lb = kept.substr(b, eb == std::string::npos ? std::string::npos : eb - b);
    if (la != lb) {
      std::fprintf(stderr, "line %d\nnew:  %s\nkept: %s\n", line, la.c_str(), lb.c_str());
      ++shown;
    }
    a = ea == std::string::npos ? fresh.size() : ea + 1;
    b = eb == std::string::npos ? kept.size() : eb + 1;
    ++line;
  }
  std::fprintf(stderr, "a kept page ends an input otherwise than a new page\n");
  std::abort();
}

// Set by a target while the check's new page runs an input that a page set
// up earlier cannot take as a page set up over its DEVMODE does (the page's
// own rules read the DEVMODE at set-up and again at entering, and the set-up
// wrote into it between): the check then compares the kept page's end with
// that of a kept page that ran the input itself before, so that what a kept
// page ends the input with still depends on the input alone.
inline bool& KeptMatchesOnlyItself() {
  static bool b = false;
  return b;
}

// Writes the input run before a failing one where ZV_PAGE_FUZZ_PREVIOUS
// says, and tells where (or why not).
inline void WritePreviousInput(const std::vector<uint8_t>& bytes) {
  const char* path = std::getenv("ZV_PAGE_FUZZ_PREVIOUS");
  if (!path || !*path) return;
  FILE* f = std::fopen(path, "wb");
  const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = f && std::fclose(f) == 0;
  if (ok && closed)
    std::fprintf(stderr, "the input run before (%zu bytes) is in %s\n", bytes.size(), path);
  else
    std::fprintf(stderr, "cannot write the input run before to %s\n", path);
}

// One input of a kept-page target: run (set-up, steps, whether on a new
// page, where to describe the end) on the page kept for its set-up; with
// the check on, on a new page and then on a kept page of its set-up that
// ran the input before it first (dropKey drops the set-up's page), and both
// must end showing the same (or, where the target says a kept page can only
// match itself, the kept page and one that ran the input before). When they do not and ZV_PAGE_FUZZ_PREVIOUS
// names a file, the input run before (data and size are the input's bytes)
// is written there first: replaying that file and then the failing input
// with the check on shows the difference again.
template <class SetUp, class Steps, class RunFn, class DropFn>
void RunKeptInput(const SetUp& s, const Steps& r, RunFn run, DropFn dropKey, const uint8_t* data, size_t size) {
  if (!CheckingKeptPages()) {
    run(s, r, false, nullptr);
    return;
  }
  static Steps* previous = new Steps(r);
  static auto* previousBytes = new std::vector<uint8_t>(data, data + size);
  std::string fresh, kept;
  KeptMatchesOnlyItself() = false;
  dropKey();
  run(s, r, true, &fresh);
  const bool bOnlyItself = KeptMatchesOnlyItself();
  dropKey();
  run(s, *previous, true, nullptr);
  run(s, r, false, &kept);
  dropKey();
  if (bOnlyItself) {
    fresh.clear();
    run(s, r, true, nullptr);
    run(s, r, false, &fresh);
    dropKey();
  }
  if (fresh != kept) WritePreviousInput(*previousBytes);
  CompareKeptWithNew(fresh, kept);
  *previous = r;
  previousBytes->assign(data, data + size);
}

// The pages a target keeps for the process, one for each of the last few
// set-ups (the bytes of an input a page sets itself up from: a page set up
// for one cannot become one of another), each with its own printer data,
// UI manager, collection and sheet; the least recently used goes when a new
// set-up needs room. A kept page is given the next input's DEVMODE as the
// sheet gives one that changed under it: the printer data takes it and the
// collection tells every tab (DevModeChanged); the input then enters the
// page, which reads everything again. (A DEVMODE put in place of the
// current one at another address would leave the panel reading the old
// one: the panel keeps its pointers into the DEVMODE for its life.)
template <class Printer, class Tab>
class KeptPages {
 public:
  struct Page {
    std::string key;
    Printer pd;
    PageModeUIManager manager;
    std::unique_ptr<CMainControlSets> sets;
    Tab* tab = nullptr;
    FuzzSheet* sheet = nullptr;
    bool bShown = false;
    // A new page's DEVMODE as its telling before its set-up left it
    // (ShowNew): what the page's set-up wrote into it is the difference.
    std::vector<BYTE> told;
    unsigned long long use = 0;
  };

  KeptPages(size_t slots, int cx, int cy, int cyHost, DWORD dwTabId)
      : m_cx(cx), m_cy(cy), m_cyHost(cyHost), m_dwTabId(dwTabId), m_pages(slots), m_sheets(slots, nullptr) {}

  // The shown page kept for this set-up, or null.
  Page* Find(const std::string& key) {
    for (auto& p : m_pages)
      if (p && p->key == key) {
        p->use = ++m_clock;
        return p.get();
      }
    return nullptr;
  }
  // The page kept for the set-up for an input that may use one (not bNew),
  // its per-user values cleared for the input, or null.
  Page* Kept(const std::string& key, bool bNew) {
    Page* p = bNew ? nullptr : Find(key);
    if (p) p->pd.user.clear();
    return p;
  }
  // A new page's printer data for the set-up, in the room of the least
  // recently used page; the target sets it up, gives it its DEVMODE and
  // calls Show.
  Page* Make(const std::string& key) {
    size_t at = 0;
    for (size_t i = 0; i < m_pages.size(); ++i) {
      if (!m_pages[i]) {
        at = i;
        break;
      }
      if (m_pages[i]->use < m_pages[at]->use) at = i;
    }
    Drop(m_pages[at].get());
    if (!m_sheets[at]) m_sheets[at] = new FuzzSheet(m_cx, m_cy, m_cyHost);
    m_pages[at] = std::make_unique<Page>();
    Page* p = m_pages[at].get();
    p->key = key;
    p->sheet = m_sheets[at];
    p->use = ++m_clock;
    p->manager.hActivePage = p->sheet->Host();
    return p;
  }
  // Makes the page's collection and shows its tab; false (and the page is
  // dropped) when there is no tab or it cannot be shown.
  bool Show(Page* p) {
    return Show(p, [](Tab*) {});
  }
  // The same, with what the sheet does to the tab between making it and
  // showing it (before(tab): its state, a DEVMODE it is told of).
  template <class Before>
  bool Show(Page* p, Before before) {
    p->sets = std::make_unique<CMainControlSets>(nullptr);
    p->tab = MakeDocumentTabs<Tab>(*p->sets, &p->pd, &p->manager, m_dwTabId);
    if (p->tab) p->tab->KeptPngs().Swap(m_spare);  // a dropped page's pictures (Drop)
    if (p->tab) before(p->tab);
    p->bShown = p->tab && p->tab->Show(p->sheet->Host());
    if (!p->bShown) {
      Drop(p);
      return false;
    }
    // The pages go when the thread ends, before the window system takes the
    // thread's windows away unasked (then their controls' data would count
    // as leaked): the window system's state for the thread was made before
    // this, so it goes after.
    s_pAtExit = this;
    static thread_local DropAtThreadEnd t_drop;
    (void)t_drop;
    return true;
  }
  // Shows a new page over the DEVMODE it was made with (Show). A kept
  // page's collection has been told of a DEVMODE before it is given an
  // input's: a new page's is told of its own once more here, after the
  // telling of its making and before its tab is shown. That matters to the
  // collection's Imaging page where it is not the tab shown: before its
  // set-up each DEVMODE it is told of rebuilds its quality table and notes
  // the change, and the build after a note takes the custom entry's
  // resolution from the DEVMODE, so a page told once writes pdMain's
  // custom resolution back where one told again writes the DEVMODE's. A
  // shown Imaging page only reads a DEVMODE it is told of, and a second
  // telling before its set-up would take the resolution where a kept one
  // does not: the Imaging targets show theirs as Show does.
  bool ShowNew(Page* p, const std::vector<BYTE>& devmode) {
    if constexpr (std::is_same_v<Tab, CControlSetImagingv2>) {
      (void)devmode;
      return Show(p);
    } else {
      bool bTold = false;
      if (!Show(p, [&](Tab*) {
            bTold = Renew(p, devmode);
            const auto* d = reinterpret_cast<const BYTE*>(p->pd.GetDevModeW());
            if (bTold && d) p->told.assign(d, d + devmode.size());
          }))
        return false;
      if (!bTold) Drop(p);
      return bTold;
    }
  }
  // Gives a kept page a new DEVMODE as the printer data takes a profile's
  // of the same size: its bytes in place of the current ones (the page and
  // its panel keep their pointers into them), and the collection tells
  // every tab; the page's windows paint whole at the next paint. False (the
  // page stays as it was) when the current DEVMODE is of another size.
  bool Renew(Page* p, const std::vector<BYTE>& devmode) {
    DEVMODEW* pCurrent = p->pd.GetDevModeW();
    if (!pCurrent || static_cast<size_t>(pCurrent->dmSize) + pCurrent->dmDriverExtra != devmode.size()) return false;
    std::memcpy(pCurrent, devmode.data(), devmode.size());
    p->pd.CurrentDevModeReplaced();
    // Before its set-up the Imaging page writes its quality back into a
    // DEVMODE it is told of, as a new page's does when its collection is
    // made; once set up it only reads one. A DEVMODE a sheet gives a page
    // comes from pages that wrote their quality back (a profile's, saved
    // from a sheet): a kept Imaging page is given the input's as a
    // collection made over it, and dropped, leaves it.
    if constexpr (std::is_same_v<Tab, CControlSetImagingv2>) {
      CMainControlSets made(nullptr);
      (void)MakeDocumentTabs<Tab>(made, &p->pd, &p->manager, m_dwTabId);
    }
    p->sets->DevModeChanged(&p->pd);
    p->manager.calls.clear();
    p->sheet->InvalidatePage();
    return true;
  }
  // After the input: the page stays for the next input of its set-up. The
  // per-user values the input stored go now rather than when the next input
  // finds the page (Kept), so that an input that stores some frees as much
  // as it allocates (else libFuzzer runs it again to look for a leak).
  void EndInput(Page* p) {
    p->pd.user.clear();
    p->sheet->EndKeptInput();
  }
  // The page and its collection go; its sheet is left as it was before.
  // The PNG pictures its tab decoded are kept for the next page made (Show),
  // when they are more than those kept already: else each new page decodes
  // them again as it draws them, and the first inputs of its set-up keep
  // more than they free (which libFuzzer answers by running each again to
  // look for a leak). A picture is found by its exact bytes, so what a page
  // draws stays the same.
  void Drop(Page* p) {
    if (!p) return;
    for (size_t i = 0; i < m_pages.size(); ++i) {
      if (m_pages[i].get() != p) continue;
      if (p->tab && p->tab->KeptPngs().Count() > m_spare.Count()) m_spare.Swap(p->tab->KeptPngs());
      FuzzSheet* sheet = p->sheet;
      m_pages[i].reset();
      sheet->EndInput();
      return;
    }
  }
  void DropKey(const std::string& key) { Drop(Find(key)); }
  // Every page goes (as the thread ends: the controls' data of a page left
  // standing would count as leaked).
  void DropAll() {
    for (auto& p : m_pages)
      if (p && IsWindow(p->sheet->Sheet())) Drop(p.get());
    zv::ui::KeptPictures().Swap(m_spare);
  }

 private:
  int m_cx, m_cy, m_cyHost;
  DWORD m_dwTabId;
  std::vector<std::unique_ptr<Page>> m_pages;
  std::vector<FuzzSheet*> m_sheets;
  zv::ui::KeptPictures m_spare;  // a dropped page's pictures, until a new page takes them
  unsigned long long m_clock = 0;
  inline static KeptPages* s_pAtExit = nullptr;
  struct DropAtThreadEnd {
    ~DropAtThreadEnd() {
      if (s_pAtExit) s_pAtExit->DropAll();
    }
  };
};

// Every kept page serves; nothing more is kept of a new page.
struct AnyKeptPage {
  template <class Page>
  bool operator()(Page&) const {
    return true;
  }
};
struct NothingMoreKept {
  template <class Page>
  void operator()(Page&) const {}
};

// The kept page of a target whose printer data keeps what the set-up left
// (SetUpKeepingPrinterData), given the input's DEVMODE, or a new page made
// for the set-up (s.ApplyTo, the UI manager's page mode s.bPageMode) over
// it; null when the DEVMODE has no main block or the page cannot be shown.
// A kept page is used only when `usable` says so; `keep` notes what else a
// target keeps of a new page's set-up. The message boxes scripted so far are
// dropped either way.
template <class Pages, class SetUp, class Usable = AnyKeptPage, class Keep = NothingMoreKept>
typename Pages::Page* KeptOrNewSetUpPage(Pages& pages, const SetUp& s, const std::vector<BYTE>& devmode, bool bNew,
                                         Usable usable = {}, Keep keep = {}) {
  typename Pages::Page* page = pages.Kept(s.Key(), bNew);
  if (page && !usable(*page)) {
    pages.Drop(page);
    page = nullptr;
  }
  if (page) page->pd.RestoreSetUp(page->sheet->Sheet());
  if (page && (!pages.Renew(page, devmode) || !page->pd.GetMainPrivateData())) {
    pages.Drop(page);
    page = nullptr;
  }
  zv::msgbox::Clear();
  if (page) return page;
  page = pages.Make(s.Key());
  if (!s.ApplyTo(&page->pd) || !page->pd.SetCurrentDevModeWForTest(devmode.data(), devmode.size()) ||
      !page->pd.GetMainPrivateData()) {
    pages.Drop(page);
    return nullptr;
  }
  page->manager.bPageMode = s.bPageMode;
  if (!pages.ShowNew(page, devmode)) return nullptr;
  page->pd.KeepSetUp(page->sheet->Sheet());
  keep(*page);
  return page;
}

}  // namespace uifeatfuzz
