// What the tab tests host a tab with, as the UI manager will: a printer-data
// object over the stand-in resource module, a recording UI manager, a test
// tab on the tab base bound to two pdMain fields, and a test sheet whose
// page procedure calls the tab on the sheet's page notifications.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <utility>
#include <map>
#include <string>
#include <vector>

#include "printer_data_model_test_support.h"
#include "framework/control_set_api.h"
#include "framework/pdmain.h"
#include "framework/ui_manager_api.h"
#include "platform/commctrl.h"
#include "platform/commctrl_updown.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/tab_base.h"
#include "recording_ui_manager.h"
#include "tab_factories.h"

namespace tabtest {

// The text the tab's tool tip holds for a control of its page (empty
// without a tip).
inline std::u16string ToolTipTextAt(HWND hTip, HWND hPage, HWND hControl) {
  if (!hTip) return u"";
  WCHAR buffer[260] = {};
  TOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.hwnd = hPage;
  ti.uId = reinterpret_cast<UINT_PTR>(hControl);
  ti.lpszText = buffer;
  SendMessageW(hTip, TTM_GETTEXTW, 260, reinterpret_cast<LPARAM>(&ti));
  return buffer;
}

// The stand-in resource module, loaded once.
// A combo box's entries in order: each item's text and item data.
inline std::vector<std::pair<std::string, LRESULT>> ComboEntries(HWND hList) {
  std::vector<std::pair<std::string, LRESULT>> out;
  const LRESULT n = SendMessageW(hList, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    WCHAR sz[261] = {};
    SendMessageW(hList, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(sz));
    out.emplace_back(zv::Utf16ToUtf8(sz), SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
  }
  return out;
}

inline HMODULE ResourceModule() {
  static HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(ZV_UIFEAT_RESMODULE_PATH).c_str());
  return h;
}

// The English ([0409]) table of the stand-in resource module's strings
// file: lines <id> "<text>"; continuation and empty lines are left out.
inline std::map<UINT, std::u16string> StandinEnglishTexts(const char* pszPath) {
  std::map<UINT, std::u16string> table;
  std::ifstream in(pszPath);
  std::string line;
  bool bEnglish = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      bEnglish = line.rfind("[0409]", 0) == 0;
      continue;
    }
    const size_t sp = line.find(' ');
    if (!bEnglish || sp == std::string::npos || sp == 0 || line.size() < sp + 3) continue;
    if (line.find_first_not_of("0123456789") != sp) continue;
    const size_t q0 = line.find('"', sp), q1 = line.rfind('"');
    if (q0 == std::string::npos || q1 <= q0) continue;
    table[static_cast<UINT>(std::stoul(line.substr(0, sp)))] = zv::Utf8ToUtf16(line.substr(q0 + 1, q1 - q0 - 1));
  }
  return table;
}

// A printer data whose strings are a test's table (else "S<id>" for the
// stand-in's test ids 32100 to 32130) and whose resource module is the
// stand-in's.
class TabPrinterData : public mdtest::CTestPrinterData {
 public:
  std::map<UINT, std::u16string> strings;
  bool bNoResourceModule = false;
  // Adds the stand-in's English texts to the table.
  void LoadStandinTexts(const char* pszPath) {
    for (auto& [id, text] : StandinEnglishTexts(pszPath)) strings[id] = std::move(text);
  }
  std::vector<BYTE> defaultDevMode;  // empty: the printer has none

  TabPrinterData() {
    UseSetup();
    UseDevMode(mdtest::MakeDevMode());
  }
  DEVMODEW* GetDefaultSettingFromRegW() override {
    return defaultDevMode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(defaultDevMode.data());
  }
  HMODULE GetResourceModule() override { return bNoResourceModule ? nullptr : ResourceModule(); }
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT*, BYTE) override {
    if (!pszBuffer || cchBuffer == 0) return 0;
    std::u16string text;
    auto it = strings.find(uStringId);
    if (it != strings.end()) {
      text = it->second;
    } else if (uStringId >= 32100 && uStringId <= 32130) {
      text = u"S" + zv::Utf8ToUtf16(std::to_string(uStringId));
    } else {
      pszBuffer[0] = u'\0';
      return -1;
    }
    const size_t n = std::min<size_t>(text.size(), cchBuffer - 1);
    std::memcpy(pszBuffer, text.data(), n * sizeof(char16_t));
    pszBuffer[n] = u'\0';
    return static_cast<INT>(n);
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(FindPrivateBlock(kPdMainId, kPdMainSubId)); }
};

// Ids of the test page (templates 32100 and, mirrored, 32101).
inline constexpr INT kCollateBox = 32110;
inline constexpr INT kScaleEdit = 32113;
inline constexpr INT kScaleUpDown = 32114;
inline constexpr DWORD kCollateBit = 1u << 7;
inline constexpr INT kScaleMin = 20;
inline constexpr INT kScaleMax = 500;

// A tab on the base: the check box edits pdMain +16 bit 7, the edit with its
// up-down pdMain +386 in 20..500. Changes are kept until OnApply writes them;
// DeActivate and CanApply refuse a scale outside the range.
class CTestTab : public CAPIMainControlSet {
 public:
  CTestTab() : CAPIMainControlSet(6000, 60000, 1071, 32100) {}

  bool IsChanged() override { return m_bChanged; }

  bool Activate(UINT nCtrlId) override {
    m_nActivatedBy = nCtrlId;
    LoadControls();
    return CAPIMainControlSet::Activate(nCtrlId);
  }
  bool DeActivate(UINT) override { return ScaleInRange(); }
  bool CanApply() override { return ScaleInRange(); }
  bool OnApply() override {
    PDMAIN* pMain = GetMainBlock();
    HWND hWnd = GetPageWindow();
    if (!pMain || !hWnd || !ScaleInRange()) return false;
    if (IsDlgButtonChecked(hWnd, kCollateBox) == BST_CHECKED)
      pMain->dwFlags |= kCollateBit;
    else
      pMain->dwFlags &= ~kCollateBit;
    pMain->Scale.wScalePercent = static_cast<WORD>(ReadScale());
    m_bChanged = false;
    return true;
  }

  UINT ActivatedBy() const { return m_nActivatedBy; }
  INT ReadScale() {
    BOOL bOk = FALSE;
    const UINT v = GetDlgItemInt(GetPageWindow(), kScaleEdit, &bOk, FALSE);
    return bOk ? static_cast<INT>(v) : -1;
  }

 protected:
  UINT GetTemplateId() override { return IsRTLLanguage() ? 32101 : 32100; }

  void OnInitPage(HWND hWnd) override {
    static const TabTextEntry kTexts[] = {{32110, 32110}, {32111, 32111}, {32112, 32112},
                                          {32117, 32117}, {32118, 32118}};
    LoadDlgStrings(hWnd, kTexts, static_cast<INT>(sizeof(kTexts) / sizeof(kTexts[0])));
    SendDlgItemMessageW(hWnd, kScaleUpDown, UDM_SETRANGE32, kScaleMin, kScaleMax);
    LoadControls();
  }

  INT_PTR OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_COMMAND && m_bLoaded) {
      const INT id = LOWORD(wParam);
      const UINT code = HIWORD(wParam);
      if ((id == kCollateBox && code == BN_CLICKED) || (id == kScaleEdit && code == EN_CHANGE)) {
        m_bChanged = true;
        if (CApiUIManager* pManager = GetSheetManager()) pManager->PostRefresh();
      }
      return TRUE;
    }
    if (uMsg == WM_HELP) {
      OnHelp(reinterpret_cast<const HELPINFO*>(lParam), 1071);
      return TRUE;
    }
    return CAPIMainControlSet::OnPageMessage(hWnd, uMsg, wParam, lParam);
  }

 private:
  bool ScaleInRange() {
    const INT v = ReadScale();
    return v >= kScaleMin && v <= kScaleMax;
  }
  void LoadControls() {
    HWND hWnd = GetPageWindow();
    PDMAIN* pMain = GetMainBlock();
    if (!hWnd || !pMain) return;
    m_bLoaded = false;
    CheckDlgButton(hWnd, kCollateBox, (pMain->dwFlags & kCollateBit) ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessageW(hWnd, kScaleUpDown, UDM_SETPOS32, 0, pMain->Scale.wScalePercent);
    SetDlgItemInt(hWnd, kScaleEdit, pMain->Scale.wScalePercent, FALSE);
    m_bLoaded = true;
    m_bChanged = false;
  }

  UINT m_nActivatedBy = 0;
  bool m_bChanged = false;
  bool m_bLoaded = false;
};

// The test's sheet page: a popup whose page procedure calls the tab as the
// UI manager does on the sheet's page notifications.
class TestSheet {
 public:
  explicit TestSheet(RecordingUIManager* pManager, int cx = 420, int cy = 300) : m_pManager(pManager) {
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = DefWindowProcW;
      wc.lpszClassName = u"ZvTestSheetPage";
      return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    m_hPage = CreateWindowExW(WS_EX_CONTROLPARENT, u"ZvTestSheetPage", u"Sheet", WS_POPUP | WS_VISIBLE, 20, 20, cx,
                              cy, nullptr, nullptr, nullptr, nullptr);
    m_pManager->hActivePage = m_hPage;
  }
  ~TestSheet() {
    if (IsWindow(m_hPage)) DestroyWindow(m_hPage);
    m_pManager->hActivePage = nullptr;
  }
  HWND Page() const { return m_hPage; }

  // PSN_SETACTIVE: shown at its position, then activated.
  bool SetActive(CApiControlSet* pSet, UINT nCause = 0) { return pSet->Show(m_hPage) && pSet->Activate(nCause); }
  // PSN_KILLACTIVE: false keeps the page.
  bool KillActive(CApiControlSet* pSet, UINT nCause = 0) { return pSet->DeActivate(nCause); }
  // PSN_APPLY: every set may apply, then each applies.
  bool Apply(CApiControlSet* pSet) { return pSet->DeActivate(0) && pSet->CanApply() && pSet->OnApply(); }

 private:
  RecordingUIManager* m_pManager;
  HWND m_hPage = nullptr;
};

}  // namespace tabtest
