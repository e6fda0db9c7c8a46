// A test's property sheet for one main tab: a top-level sheet window with a
// page area and the sheet's OK and Cancel buttons, the collection that makes
// the document sheet's tabs over the test's printer data and UI manager, and
// the tab with the test's id, shown and activated as the sheet does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/pdmain.h"
#include "framework/ui/picture_draw_log.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "uifeat/main_control_sets.h"

namespace tabtest {

// A window of a class of its own (registered on first use).
inline HWND MakeWindow(const char16_t* cls, HWND hParent, DWORD style, int x, int y, int cx, int cy,
                       WNDPROC proc = DefWindowProcW) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  RegisterClassExW(&wc);
  return CreateWindowExW(WS_EX_CONTROLPARENT, cls, u"", style, x, y, cx, cy, hParent, nullptr, nullptr, nullptr);
}

// Where the sheet's parts go.
struct SheetGeometry {
  const char16_t* pszSheetClass;
  const char16_t* pszPageClass;
  int cx, cy;      // the sheet
  int cyPage;      // the page area, at the sheet's top left
  int yButtons;    // OK and Cancel, 75 x 23, at cx - 170 and cx - 90
  // The UI manager answers the collection made here as the sheet's one
  // collection (for the panel's settings list).
  bool bCollectionForPanel = false;
  // The sheet whose tabs the collection hands out.
  DWORD dwSheets = kSheetDocument;
};

template <class PrinterData, class Manager, class Tab>
struct TabWorld {
  PrinterData pd;
  Manager manager;
  std::unique_ptr<CMainControlSets> sets;
  HWND hSheet = nullptr, hPage = nullptr;
  Tab* tab = nullptr;

  template <class... Args>
  TabWorld(const SheetGeometry& geometry, DWORD dwTabId, Args&&... args)
      : pd(std::forward<Args>(args)...), m_geometry(geometry), m_dwTabId(dwTabId) {
    zv::ui::ClearPictureDrawLog();
  }
  ~TabWorld() {
    sets.reset();
    manager.hActivePage = nullptr;
    if (IsWindow(hSheet)) DestroyWindow(hSheet);
  }
  TabWorld(const TabWorld&) = delete;
  TabWorld& operator=(const TabWorld&) = delete;

  PDMAIN* Main() { return pd.Main(); }
  DEVMODEW* Dev() { return pd.GetDevModeW(); }
  // Makes the sheet and the tabs; false when the test's tab was not made.
  bool Make() {
    if (sets) return tab != nullptr;  // made already (Open after Make)
    const SheetGeometry& g = m_geometry;
    hSheet = MakeWindow(g.pszSheetClass, nullptr, WS_POPUP | WS_VISIBLE, 10, 10, g.cx, g.cy);
    hPage = MakeWindow(g.pszPageClass, hSheet, WS_CHILD | WS_VISIBLE, 0, 0, g.cx, g.cyPage);
    // The sheet's OK and Cancel buttons: the panel goes where OK was.
    CreateWindowExW(0, u"Button", u"OK", WS_CHILD | WS_VISIBLE, g.cx - 170, g.yButtons, 75, 23, hSheet,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), nullptr, nullptr);
    CreateWindowExW(0, u"Button", u"Cancel", WS_CHILD | WS_VISIBLE, g.cx - 90, g.yButtons, 75, 23, hSheet,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), nullptr, nullptr);
    manager.hActivePage = hPage;
    sets = std::make_unique<CMainControlSets>(nullptr);
    sets->SetPrinterData(&pd);
    sets->SetModuleIndex(1);
    sets->SetUIManager(&manager);
    if constexpr (requires { manager.pCollection; }) {
      if (g.bCollectionForPanel) manager.pCollection = sets.get();
    }
    const INT n = sets->GetCount(g.dwSheets);
    for (INT i = 0; i < n; ++i) {
      CApiControlSet* s = sets->GetControlSet(i, g.dwSheets);
      if (s && s->GetTabId() == m_dwTabId) tab = static_cast<Tab*>(s);
    }
    return tab != nullptr;
  }
  // Make, Show and Activate as the sheet does on entering the page.
  bool Open(UINT nCause = 0) {
    if (!Make()) return false;
    tab->SetState(manager.bPageMode);
    if (!tab->Show(hPage)) return false;
    const bool ok = tab->Activate(nCause);
    zv::ui::PumpUntilIdle();
    return ok;
  }
  HWND Page() const { return tab ? tab->GetPageWindow() : nullptr; }
  HWND Item(INT id) const { return GetDlgItem(Page(), id); }
  bool Enabled(INT id) const { return Item(id) && IsWindowEnabled(Item(id)); }
  bool Visible(INT id) const { return Item(id) && IsWindowVisible(Item(id)); }
  bool Checked(INT id) const { return IsDlgButtonChecked(Page(), id) == BST_CHECKED; }
  std::string Text(INT id) const { return zv::Utf16ToUtf8(zv::ui::Text(Item(id))); }
  // The whole sheet, repainted, as a snapshot for review.
  void WriteSnapshot(std::string_view suite, const std::string& name,
                     const zv::ui::SnapshotPaths& paths = zv::ui::DefaultSnapshotPaths()) {
    RedrawWindow(hSheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    zv::ui::PumpUntilIdle();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(hSheet, false, &pixels, &w, &h)) << name;
    const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4,
                                   reinterpret_cast<const uint8_t*>(pixels.data())};
    EXPECT_FALSE(zv::ui::WriteSnapshotForReview(suite, name, view, paths).empty()) << name;
  }

 private:
  SheetGeometry m_geometry;
  DWORD m_dwTabId;
};

}  // namespace tabtest
