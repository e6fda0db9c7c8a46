// What the page fuzz targets share: a printer data over the stand-in
// resource module with a setup record of the target's making, the demo model
// compiled once, private blocks made from the input, plain host windows and
// the sheet they make once a process (FuzzSheet).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framework/modeldata/xml_parser.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/control_set_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/wingdi_text.h"
#include "platform/ui_calllog.h"
#include "platform/winuser.h"
#include "tests/recording_ui_manager.h"
#include "uifeat/main_control_sets.h"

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

// The dialog base units of the pages' font, measured once before the first
// input (what each page target's LLVMFuzzerInitialize does).
inline void MeasureDialogUnits() {
  SIZE units{};
  zv::gdi::DialogBaseUnits(u"MS Shell Dlg", 8, &units);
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

}  // namespace uifeatfuzz
