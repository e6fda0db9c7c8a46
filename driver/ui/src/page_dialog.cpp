// The dialog procedure of every property page and the UI manager's side of
// the page notifications: activation and leaving of a page, OK, Cancel and
// Apply, the About control's click and the sheet's colour-data copy.
#include "ui/page_dialog.h"

#include <algorithm>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/module_exports.h"
#include "framework/model_header_words.h"
#include "framework/module_mgr_impl.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "ui/process_state.h"
#include "ui/sheet.h"
#include "ui/ui_manager.h"

namespace zv::ui {

namespace {

// What a page keeps in DWLP_USER from WM_INITDIALOG to WM_DESTROY.
struct PageContext {
  // Borrowed, not owned: WM_DESTROY frees only the context. The record must outlive the page,
  // because messages after WM_INITDIALOG reach the UI manager through it.
  SheetRecord* pRecord;
  INT nPageIndex;
};

using PFN_RUNABOUT = INT (*)(HWND hParent, LPVOID pMainPrivateData, CApiCtrlSetCollection* pOwner,
                             HINSTANCE hModule);

// The result is in the parent's client coordinates, which SetWindowPos expects for a child window.
// The RECT is mapped as two POINTs, hence the count of 2.
RECT ChildRect(HWND hParent, HWND hChild) {
  RECT r{};
  GetWindowRect(hChild, &r);
  MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A user-default document sheet has no Apply: Cancel takes its place and OK
// Cancel's. The sheet is not shown yet at its first page, so "shown" is the
// button's own style.
void HideApplyButton(HWND hSheet) {
  HWND hApply = GetDlgItem(hSheet, kApplyButtonId);
  if (!hApply) return;
  const bool bWasVisible = (GetWindowLongPtrW(hApply, GWL_STYLE) & WS_VISIBLE) != 0;
  // Each page's WM_INITDIALOG can lead here, but the buttons may move only once. ShowWindow below
  // clears WS_VISIBLE, so a second call ends at this test. Without it Cancel would already stand
  // in Apply's place, and OK would be moved on top of it.
  if (!bWasVisible) return;
  HWND hCancel = GetDlgItem(hSheet, IDCANCEL);
  HWND hOk = GetDlgItem(hSheet, IDOK);
  // Both rectangles are read before anything moves, since OK needs the place Cancel had at the
  // start. If there is no Cancel button, Apply is still hidden and OK stays put.
  const RECT rcApply = ChildRect(hSheet, hApply);
  const RECT rcCancel = hCancel ? ChildRect(hSheet, hCancel) : RECT{};
  ShowWindow(hApply, SW_HIDE);
  if (hCancel) SetWindowPos(hCancel, nullptr, rcApply.left, rcApply.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  if (hOk && hCancel) SetWindowPos(hOk, nullptr, rcCancel.left, rcCancel.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

// WM_INITDIALOG ties the page to its record and index; the later messages only look that context
// up and forward to the UI manager. A page whose initialisation ends early has no context and
// ignores the rest.
INT_PTR PropPageDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    auto* pPsp = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
    auto* pRecord = pPsp ? reinterpret_cast<SheetRecord*>(pPsp->lParam) : nullptr;
    if (!pRecord || !pRecord->pUIManager) return 0;
    auto* pContext = new (std::nothrow) PageContext{pRecord, 0};
    if (!pContext) return 0;
    CUIManager* pUI = pRecord->pUIManager;
    if (State().nDocumentSheet == 1) {
      pUI->ClearSheetFrameRefresh();
      if (pRecord->bApplicationSheet == 0) {
        if (HWND hSheet = GetParent(hDlg)) HideApplyButton(hSheet);
      }
    }
    if (!pPsp->pszTitle) {
      // The context is not in DWLP_USER yet, so WM_DESTROY could not find it to free it.
      delete pContext;
      return 0;
    }
    const std::u16string title(pPsp->pszTitle);
    const DWORD dwCount = std::min<DWORD>(pRecord->dwPageCount, kSheetMaxPages);
    // A title that matches no entry leaves the page at index 0. Of two equal titles the first
    // wins.
    INT nIndex = 0;
    for (DWORD i = 0; i < dwCount; ++i) {
      // The scan is bounded because an entry may fill all kSheetTitleChars without a terminating
      // zero.
      size_t n = 0;
      while (n < static_cast<size_t>(kSheetTitleChars) && pRecord->szTitles[i][n]) ++n;
      const std::u16string candidate(pRecord->szTitles[i], n);
      if (candidate == title) {
        nIndex = static_cast<INT>(i);
        break;
      }
    }
    pContext->nPageIndex = nIndex;
    // Stored before InitPropertyPage, so that messages the page receives while its controls are
    // being set up already find their context.
    SetWindowLongPtrW(hDlg, DWLP_USER, reinterpret_cast<LONG_PTR>(pContext));
    pUI->InitPropertyPage(hDlg, nIndex, pRecord->bApplicationSheet);
    return 0;
  }

  auto* pContext = reinterpret_cast<PageContext*>(GetWindowLongPtrW(hDlg, DWLP_USER));
  // Dialogs receive messages such as WM_SETFONT before WM_INITDIALOG, when DWLP_USER is still 0.
  if (!pContext) return 0;
  CUIManager* pUI = pContext->pRecord->pUIManager;
  const INT nPage = pContext->nPageIndex;
  switch (uMsg) {
    case WM_COMMAND:
      pUI->ProcessCommand(hDlg, uMsg, wParam, lParam);
      return 0;
    case WM_NOTIFY: {
      const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
      if (!pHdr) return 0;
      const UINT uCtrlId = static_cast<UINT>(pHdr->idFrom);
      switch (pHdr->code) {
        case PSN_SETACTIVE:
          pUI->OnSetActive(GetParent(hDlg), hDlg, nPage, uCtrlId);
          SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
          return 0;
        case PSN_KILLACTIVE:
          // A result of 1 keeps the sheet on this page. The sheet looks at DWLP_MSGRESULT only
          // when the procedure returns nonzero, so the return of 1 below is what makes a refusal
          // count.
          SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, pUI->OnKillActive(nPage, uCtrlId) ? 0 : 1);
          return 1;
        case PSN_APPLY:
          // PSHNOTIFY's lParam is nonzero when the sheet is closed with OK and zero for Apply.
          // Only the OK route drops the colour backup.
          if (reinterpret_cast<const PSHNOTIFY*>(lParam)->lParam)
            pUI->OnSheetOK(nPage);
          else
            pUI->CanApplyPage(nPage);
          SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, PSNRET_NOERROR);
          return 0;
        case PSN_RESET: SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, pUI->OnReset(nPage)); return 0;
        case PSN_HELP: SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, pUI->OnHelp(nPage)); return 0;
        default: return 0;
      }
    }
    case WM_DESTROY:
      // Cleared before the delete, so that a message arriving after WM_DESTROY, such as
      // WM_NCDESTROY, meets a null pointer and not a freed one.
      SetWindowLongPtrW(hDlg, DWLP_USER, 0);
      delete pContext;
      return 0;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// The UI manager's page notifications

INT CUIManager::OnSetActive(HWND hSheet, HWND hPage, INT nPageIndex, UINT uCtrlId) {
  m_hSheet = hSheet;
  m_hPageWindow = hPage;
  m_nCurrentPage = nPageIndex;
  // OnKillActive resets m_hPageWindow but leaves this handle as it is.
  m_hActivePage = hPage;
  // Control sets see the notification's id only if it is one of these; for other ids they get 0.
  const bool bPassId = uCtrlId == 1009 || uCtrlId == 1016 || uCtrlId == 1017 || uCtrlId == 5126 ||
                       uCtrlId == static_cast<UINT>(kAboutControlId);
  for (CApiControlSet* pSet : m_controlSets)
    if (IsOnPage(pSet, nPageIndex)) pSet->Activate(bPassId ? uCtrlId : 0);
  // Runs at every activation, but an existing backup is kept, so moving between pages does not
  // replace the first copy.
  BackupColorData();
  ShowAboutWindow(nPageIndex);
  return 0;
}

// The first control set that refuses ends the loop. Sets before it have been deactivated by then,
// those after it are not asked, and the About window is not hidden.
bool CUIManager::OnKillActive(INT nPageIndex, UINT uCtrlId) {
  m_hPageWindow = nullptr;
  // A shorter list than in OnSetActive: 1016, for example, is passed to Activate but arrives at
  // DeActivate as 0.
  const UINT uPass = (uCtrlId == 5126 || uCtrlId == 1009) ? uCtrlId : 0;
  for (CApiControlSet* pSet : m_controlSets) {
    if (!IsOnPage(pSet, nPageIndex)) continue;
    if (!pSet->DeActivate(uPass)) return false;
  }
  const PageRecord* pPage = PageAt(nPageIndex);
  if (pPage && pPage->dwTabId == kTabIdDevice) HideAboutWindow(nPageIndex);
  return true;
}

INT CUIManager::OnSheetOK(INT nPageIndex) {
  CanApplyPage(nPageIndex);
  ApplySubDeviceSetting();
  // OK makes the new colours final. A backup left behind would block the next BackupColorData, and
  // a later Cancel would bring back colours from before this OK. Both stores are cleared, as the
  // backup may be in either.
  if (m_pPrinterData) {
    m_pPrinterData->DeletePrinterRegData(kColorDataBackupValue);
    m_pPrinterData->DeleteUserReg(kColorDataBackupValue);
  }
  return 0;
}

namespace {

// Colour models of the families that keep the sub-device value: family 1
// from generation 33, family 2 from 28, family 3 from 30.
bool KeepsSubDeviceSetting(const ModelHeaderWords& words) {
  if (!words.bHeader || !words.IsColorDevice()) return false;
  struct Threshold {
    DWORD dwFamily;
    DWORD dwFirstGeneration;
  };
  static constexpr Threshold kThresholds[] = {{1, 33}, {2, 28}, {3, 30}};
  // The table's family is compared with DeviceClass() and its generation with Family(). Class 2
  // with Family() 28 passes, 27 fails, and a class outside the table gives false.
  const DWORD dwFamily = words.DeviceClass();
  const DWORD dwGeneration = words.Family();
  for (const Threshold& t : kThresholds)
    if (dwFamily == t.dwFamily) return dwGeneration >= t.dwFirstGeneration;
  return false;
}

}  // namespace

// The early returns leave the stored value untouched; only a model that passes all the checks has
// it written or deleted. The model and setup come from the main collection's printer data, while
// the value goes through m_pPrinterData.
void CUIManager::ApplySubDeviceSetting() {
  if (m_dwSubDeviceMode != 2 || !m_pPrinterData) return;
  if (LowerModulePath().find(u"explorer.exe") == std::u16string::npos) return;
  CApiPrinterData* pMainData = m_pMainCollection ? m_pMainCollection->GetPrinterData() : nullptr;
  if (!pMainData || !KeepsSubDeviceSetting(ModelHeaderWords(pMainData->GetModelHeader()))) return;
  const PRINTER_SETUP* pSetup = pMainData->GetPrinterSetup();
  // Only bPdlId 3 with the lowest raster flag clear stores a 1. Any other setup, or none, removes
  // the value.
  if (pSetup && pSetup->bPdlId == 3 && !(pSetup->dwRasterFlags & 1u)) {
    const DWORD dwOne = 1;
    if (!m_pPrinterData->SetUserReg(kSubDeviceValue, &dwOne, REG_DWORD, sizeof dwOne))
      DebugPrint("CUIManager::OnSheetOK(): TPDLSubDevSet not written\n");
  } else {
    m_pPrinterData->DeleteUserReg(kSubDeviceValue);
  }
}

INT CUIManager::OnReset(INT /*nPageIndex*/) {
  RestoreColorData();
  return 0;
}

namespace {

// pcb goes in as the buffer's capacity and comes back as the size read. IsThisClient picks the
// user or the printer store, and WriteColorValue must choose the same way or the backup would not
// be found again.
bool ReadColorValue(CPrinterData* pPd, LPCSTR pszName, BYTE* pBuffer, DWORD* pcb) {
  *pcb = kColorDataSize;
  const bool bRead = pPd->IsThisClient() ? pPd->GetUserReg(pszName, pBuffer, pcb)
                                         : pPd->GetPrinterRegData(pszName, pBuffer, pcb);
  // Callers write back this many bytes from a buffer of kColorDataSize, so a larger size counts as
  // a failed read.
  return bRead && *pcb <= kColorDataSize;
}

// The two setters take type and data in opposite order.
bool WriteColorValue(CPrinterData* pPd, LPCSTR pszName, const BYTE* pData, DWORD cb) {
  return pPd->IsThisClient() ? pPd->SetUserReg(pszName, pData, REG_BINARY, cb)
                             : pPd->SetPrinterRegData(pszName, REG_BINARY, pData, cb);
}

}  // namespace

void CUIManager::BackupColorData() {
  if (!m_pPrinterData) return;
  BYTE buffer[kColorDataSize];
  DWORD cb = 0;
  if (ReadColorValue(m_pPrinterData, kColorDataBackupValue, buffer, &cb)) return;
  if (ReadColorValue(m_pPrinterData, kColorDataValue, buffer, &cb))
    WriteColorValue(m_pPrinterData, kColorDataBackupValue, buffer, cb);
}

// Safe to repeat when several pages get PSN_RESET: the first call restores and deletes the backup,
// and the next finds none and leaves the colour value alone.
void CUIManager::RestoreColorData() {
  if (!m_pPrinterData) return;
  BYTE buffer[kColorDataSize];
  DWORD cb = 0;
  if (ReadColorValue(m_pPrinterData, kColorDataBackupValue, buffer, &cb))
    WriteColorValue(m_pPrinterData, kColorDataValue, buffer, cb);
  m_pPrinterData->DeletePrinterRegData(kColorDataBackupValue);
  m_pPrinterData->DeleteUserReg(kColorDataBackupValue);
}

LRESULT CUIManager::ProcessCommand(HWND hPage, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  PrivateBlockHeader* pMain = m_pPrinterData ? m_pPrinterData->FindPrivateBlock(kBlockIdMain, 0) : nullptr;
  const PageRecord* pPage = PageAt(m_nCurrentPage);
  // For a control's WM_COMMAND, lParam is the control's window handle. Menu and accelerator
  // commands carry 0, which cannot match here.
  if (uMsg == WM_COMMAND && pPage && pPage->hAboutWindow &&
      reinterpret_cast<HWND>(lParam) == pPage->hAboutWindow) {
    CModuleMgr* pMgr = m_pPrinterData ? m_pPrinterData->GetModuleMgr() : nullptr;
    if (!pMgr) return 0;
    LPCSTR pszFile = pMgr->GetModNameA("VQFs60_%s.dll");
    HMODULE hFeatures = nullptr;
    if (pszFile) {
      // GetModuleHandle neither loads the module nor adds a reference, so nothing is released
      // afterwards. A module not yet loaded ends in the debug message below.
      if (m_nPlatform == kUIPlatformAnsi) {
        hFeatures = GetModuleHandleA(pszFile);
      } else {
        std::u16string wide;
        // The cast through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not
        // 0xFFE9.
        for (const char* p = pszFile; *p; ++p) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
        hFeatures = GetModuleHandleW(wide.c_str());
      }
    }
    auto pfnGetClass = hFeatures ? reinterpret_cast<PFN_GETCLASS>(GetProcAddress(hFeatures, kExportGetClass)) : nullptr;
    if (!pfnGetClass) {
      DebugPrint("CUIManager::ProcessCommand: Could not get GetClass() address!\n");
      return 0;
    }
    m_bAboutRunning = true;
    // The page's group stays disabled while RunAbout runs and is enabled again below even if
    // GetClass returned null.
    EnableGroup(m_nCurrentPage, false);
    if (auto* pCollection = static_cast<CApiCtrlSetCollection*>(pfnGetClass("CMainControlSets", 14))) {
      pCollection->SetUIManager(this);
      pCollection->SetPrinterData(m_pPrinterData);
      if (auto pfnRunAbout = reinterpret_cast<PFN_RUNABOUT>(GetProcAddress(hFeatures, "RunAbout")))
        pfnRunAbout(hPage, pMain, pCollection, hFeatures);
      // GetClass hands its object to the caller.
      delete pCollection;
    }
    EnableGroup(m_nCurrentPage, true);
  }
  m_bAboutRunning = false;
  return DefWindowProcW(hPage, uMsg, wParam, lParam);
}

}  // namespace zv::ui
