// The property-sheet entries and the sheet function compstui runs through
// its reasons: INIT builds the sheet (printer data, UI manager, record, the
// preparation rules, one compstui page per UI-manager page), SET_RESULT
// hands the sheet's DEVMODE back, DESTROY frees what INIT made.
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/analytics.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "ui/entry_points.h"
#include "ui/page_dialog.h"
#include "ui/page_template.h"
#include "ui/process_state.h"
#include "ui/sheet.h"
#include "ui/sheet_preparation.h"
#include "ui/ui_manager.h"

namespace zv::ui {

namespace {

// pdMain offsets the sheet reads.
constexpr DWORD kMainColorMode = offsetof(PDMAIN, Color.wColorMode);
constexpr DWORD kMainPolicyBits = offsetof(PDMAIN, Vqpm.dwPolicyFlags);
constexpr DWORD kMainForceQuickPrint = 0x10;
// The message of a device sheet whose settings the spooler refused to save.
constexpr UINT kSetupNotSavedText = 9067;
constexpr DWORD kMainPolicyRestrictions = offsetof(PDMAIN, Vqpm.dwPolicyRestrictions);
// Setup-record bits.
constexpr DWORD kSetupTabOptionShift = 8;  // bits 8 and 9 of the flags word
constexpr DWORD kSetupQuickPrintDefault = 1u << 10;
constexpr DWORD kSetupClearedOnce26 = 1u << 26;
constexpr DWORD kSetup1316ClearedOnce = 1u << 3;

WCHAR g_szCallerName[] = u"VQPS";
WCHAR g_szOptItemName[] = u"Morvade Quel Printing System";
WCHAR g_szTestButton[] = u"Test Button";

template <typename T>
T BlockField(const PrivateBlockHeader* p, DWORD off) {
  T v{};
  if (p && off <= p->dwSize && p->dwSize - off >= sizeof(T)) std::memcpy(&v, reinterpret_cast<const BYTE*>(p) + off, sizeof(T));
  return v;
}

template <typename T>
void SetBlockField(PrivateBlockHeader* p, DWORD off, T value) {
  if (p && off <= p->dwSize && p->dwSize - off >= sizeof(T)) std::memcpy(reinterpret_cast<BYTE*>(p) + off, &value, sizeof(T));
}

// pdMain within a DEVMODE's own bytes (dmSize + dmDriverExtra): the first
// sound block of id 1, sub-id 0.
PrivateBlockHeader* FindMainPrivateBlock(DEVMODEW* pDevMode) {
  // The caller's buffer holds the size this driver answered for it.
  if (!pDevMode || pDevMode->dmSize < offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD) ||
      static_cast<DWORD>(pDevMode->dmSize) + pDevMode->dmDriverExtra > static_cast<DWORD>(kFullDevModeSize))
    return nullptr;
  BYTE* pArea = reinterpret_cast<BYTE*>(pDevMode) + pDevMode->dmSize;
  const uint64_t cbArea = pDevMode->dmDriverExtra;
  uint64_t off = 0;
  while (off + kPrivateBlockHeaderSize <= cbArea) {
    PrivateBlockHeader h;
    std::memcpy(&h, pArea + off, sizeof h);
    if (h.dwSignature != kPrivateBlockSignature || h.dwSize < kPrivateBlockHeaderSize || off + h.dwSize > cbArea)
      return nullptr;
    if (h.wMainID == kBlockIdMain && h.wSubID == 0) return reinterpret_cast<PrivateBlockHeader*>(pArea + off);
    off += h.dwSize;
  }
  return nullptr;
}

bool IsPowerPointProcess() {
  WCHAR szPath[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, szPath, MAX_PATH);
  szPath[MAX_PATH - 1] = 0;
  if (NtUI::GetIsAppPowerPoint(szPath)) return true;
  return std::u16string(szPath).find(u"POWERPNT.EXE") != std::u16string::npos;
}

void SendUsageEvent(const PrivateBlockHeader* pMain, DEVMODEW* pDevMode, ModelDataRecord* pHeader,
                    const char* pszAction) {
  if (!pMain || !pHeader || !BlockField<BYTE>(pMain, offsetof(PDMAIN, bUsageConsent[0])) ||
      !BlockField<BYTE>(pMain, offsetof(PDMAIN, bUsageConsent[1])))
    return;
  std::unique_ptr<Analytics> pSender(new (std::nothrow) Analytics);
  if (!pSender) return;
  const ModelHeader header(pHeader);
  pSender->Initialize(header.Has(model_header::kOemModel) ? 1 : 0, header.OemNumber());
  pSender->SetJobSettings(reinterpret_cast<const BYTE*>(pMain), pMain->dwSize, pDevMode);
  pSender->SendPrintSettings("Printing Preferences", pszAction);
}

// The record and what it points to; the UI manager too.
void FreeRecord(SheetRecord* pRecord) {
  if (!pRecord) return;
  delete[] pRecord->pOptItems;
  delete[] pRecord->pDlgPages;
  delete pRecord->pComPropSheetUI;
  delete pRecord->pUIManager;
  delete pRecord;
}

// Frees INIT's objects when the sheet is not added.
LONG AbandonInit(PPROPSHEETUI_INFO pInfo, CUIManager* pUI, CPrinterData* pd, SheetRecord* pRecord, LONG result) {
  const bool bOwned = pUI && pUI->OwnsPrinterData();
  if (pRecord) {
    pRecord->pUIManager = nullptr;
    FreeRecord(pRecord);
  }
  delete pUI;
  if (!bOwned) delete pd;
  pInfo->UserData = 0;
  return result;
}

// The sheet's pages and structure, added to compstui; then the start page.
void AddSheet(PPROPSHEETUI_INFO pInfo, SheetRecord* pRecord, CUIManager* pUI, INT nKind, WORD wTemplate) {
  const DWORD n = pRecord->dwPageCount;
  pRecord->pDlgPages = new (std::nothrow) DLGPAGE[n ? n : 1]();
  pRecord->pOptItems = new (std::nothrow) OPTITEM[n ? n : 1]();
  if (pRecord->pDlgPages && pRecord->pOptItems) {
    for (DWORD i = 0; i < n; ++i) {
      DLGPAGE& page = pRecord->pDlgPages[i];
      BYTE bIsHandle = 0;
      page.cbSize = sizeof(DLGPAGE);
      page.IconID = pUI->GetPageIcon(static_cast<INT>(i), nKind, &bIsHandle);
      page.Flags = bIsHandle ? DPF_ICONID_AS_HICON : 0;
      page.DlgProc = PropPageDlgProc;
      page.pTabName = pRecord->szTitles[i];
      page.DlgTemplateID = wTemplate;
      OPTITEM& item = pRecord->pOptItems[i];
      item.cbSize = sizeof(OPTITEM);
      item.Level = 0;
      item.DlgPageIdx = static_cast<BYTE>(i);
      item.Flags = OPTIF_CHANGED;
      item.pName = g_szTestButton;
    }
  }
  pRecord->pComPropSheetUI = new (std::nothrow) COMPROPSHEETUI();
  COMPROPSHEETUI* pCps = pRecord->pComPropSheetUI;
  if (!pCps || !pRecord->pDlgPages || !pRecord->pOptItems) return;
  pCps->cbSize = sizeof(COMPROPSHEETUI);
  pCps->Flags = CPSUIF_UPDATE_PERMISSION | CPSUIF_ABOUT_CALLBACK;
  pCps->hInstCaller = State().hInstance;
  pCps->pCallerName = g_szCallerName;
  pCps->UserData = reinterpret_cast<ULONG_PTR>(pRecord);
  pCps->pHelpFile = nullptr;
  pCps->pfnCallBack = nKind == kDocumentSheet ? DocumentPropertyCallback : DevicePropertyCallback;
  pCps->pOptItem = pRecord->pOptItems;
  pCps->pDlgPage = pRecord->pDlgPages;
  pCps->cOptItem = static_cast<WORD>(n);
  pCps->cDlgPage = static_cast<WORD>(n);
  pCps->IconID = 0;
  pCps->pOptItemName = g_szOptItemName;
  pCps->CallerVersion = 0x100;
  pCps->OptItemVersion = 0x100;

  DWORD r = 0;
  LONG_PTR h = 0;
  if (pInfo->pfnComPropSheet)
    h = pInfo->pfnComPropSheet(pInfo->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, reinterpret_cast<LPARAM>(pCps),
                               reinterpret_cast<LPARAM>(&r));
  pInfo->Result = static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(r)));

  auto* pd = static_cast<CPrinterData*>(pUI->GetPrinterData());
  PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  if (!pSetup) return;
  DWORD t = 0;
  const PrivateBlockHeader* pMain = pd->GetMainPrivateData();
  if (BlockField<DWORD>(pMain, kMainPolicyBits) & kMainForceQuickPrint) {
    t = 2;
  } else {
    DWORD cb = sizeof t;
    if (!pd->GetPrinterRegData("ZvTabOptions", &t, &cb)) t = (pSetup->sAdminFlags.dwFlags >> kSetupTabOptionShift) & 3;
  }
  DWORD q = 0;
  DWORD cb = sizeof q;
  if (!pd->GetPrinterRegData("ZvQPDefault", &q, &cb)) q = (pSetup->sAdminFlags.dwFlags & kSetupQuickPrintDefault) ? 1 : 0;
  // The rule picks the page after the Quick Print page, which only the
  // document sheet has: the device sheet opens on its first page (the Device
  // page), never on the page after it.
  const LPARAM s = (nKind == kDocumentSheet && t == 1 && q == 0) ? 1 : 0;
  if (pInfo->pfnComPropSheet)
    pInfo->pfnComPropSheet(pInfo->hComPropSheet, CPSFUNC_SET_HSTARTPAGE, static_cast<LPARAM>(h), s);
  if (pSetup->dwOptions1316 & kSetup1316ClearedOnce)
    pSetup->dwOptions1316 &= ~kSetup1316ClearedOnce;
  else if (pSetup->sAdminFlags.dwFlags & kSetupClearedOnce26)
    pSetup->sAdminFlags.dwFlags &= ~kSetupClearedOnce26;
}

LONG OnInit(PPROPSHEETUI_INFO pInfo, DOCUMENTPROPERTYHEADER* pDocHdr, DEVICEPROPERTYHEADER* pDevHdr,
            bool bApplicationSheet) {
  if (!pDocHdr && !pDevHdr) return 0;
  const INT nKind = pDocHdr ? kDocumentSheet : kDeviceSheet;
  auto* pUI = new (std::nothrow) CUIManager(State().hInstance, 2);
  auto* pd = new (std::nothrow) CPrinterData;
  auto* pRecord = new (std::nothrow) SheetRecord();
  if (!pUI || !pd || !pRecord) {
    delete pUI;
    delete pd;
    delete pRecord;
    return 0;
  }
  if (pDocHdr) {
    const Preparation prep = PrepareDocumentSheet(pDocHdr, bApplicationSheet, pd, pUI);
    if (prep != Preparation::kGoOn) return AbandonInit(pInfo, pUI, pd, pRecord, prep == Preparation::kStop1 ? 1 : 0);
    pRecord->pUIManager = pUI;
    pInfo->UserData = reinterpret_cast<ULONG_PTR>(pRecord);
    if (pDocHdr->pszPrinterName) {
      for (int i = 0; i < kSheetTitleChars - 1 && pDocHdr->pszPrinterName[i]; ++i)
        pRecord->szPrinterName[i] = pDocHdr->pszPrinterName[i];
    }
  } else {
    const Preparation prep = PrepareDeviceSheet(pInfo, pDevHdr, pd, pUI, pRecord);
    if (prep != Preparation::kGoOn) return AbandonInit(pInfo, pUI, pd, pRecord, prep == Preparation::kStop1 ? 1 : 0);
  }
  if (!pUI->CreateUI(pRecord, nKind)) return AbandonInit(pInfo, pUI, pd, pRecord, 0);
  pRecord->bApplicationSheet = (pDocHdr && bApplicationSheet) ? 1 : 0;

  const WORD wTemplate = ChoosePageTemplate(GatherTemplateFacts(pd, nKind));
  pRecord->wPageTemplate = wTemplate;
  AddSheet(pInfo, pRecord, pUI, nKind, wTemplate);

  SendUsageEvent(pd->GetMainPrivateData(), pd->GetDevModeW(), pd->GetModelHeader(), "Load Settings");
  if (!WriteModelData(pd)) return 0;
  if (!EnsurePaperPreferences(pd)) return 0;
  return 1;
}

LONG OnSetResult(PPROPSHEETUI_INFO pInfo, DOCUMENTPROPERTYHEADER* pDocHdr, LPARAM lParam) {
  const bool bValidParam = lParam != 0 && lParam != -1;
  const LRESULT r = bValidParam ? reinterpret_cast<SETRESULT_INFO*>(lParam)->Result : 0;
  const bool bValidInfo = pInfo && reinterpret_cast<LPARAM>(pInfo) != -1;
  if (pDocHdr && r == CPSUI_OK && (pDocHdr->fMode & (DM_UPDATE | DM_COPY))) {
    auto* pRecord = bValidInfo ? reinterpret_cast<SheetRecord*>(pInfo->UserData) : nullptr;
    CUIManager* pUI = pRecord ? pRecord->pUIManager : nullptr;
    auto* pd = pUI ? static_cast<CPrinterData*>(pUI->GetPrinterData()) : nullptr;
    if (pd) {
      DEVMODEW* pOut = pDocHdr->pdmOut;
      if (pOut) pd->ProcessDevMode(nullptr, 0, pOut, pd->GetDevModeSizeW(), pDocHdr->fMode, false);
      PrivateBlockHeader* p = pOut ? pd->FindMainPrivateData(pOut) : nullptr;
      ModelDataRecord* pHeader = pd->GetModelHeader();
      if (p && pHeader && ModelHeader(pHeader).IsColorDevice())
        pd->SetPublicColorFromMode(pOut, BlockField<WORD>(p, kMainColorMode) & 7);
      if (p) SetBlockField<DWORD>(p, kMainPolicyRestrictions, 0);
      const DWORD fMode = pDocHdr->fMode;
      if ((fMode & (DM_UPDATE | DM_COPY)) && (fMode & DM_USER_DEFAULT) && !(fMode & DM_NOPERMISSION)) {
        pd->GrantWritePermission();
        pd->CheckSetupPdlTimeStamp();
      }
      SendUsageEvent(p, pd->GetDevModeW(), pHeader, "Save Settings");
    }
  }
  if (bValidInfo) {
    pInfo->Result = static_cast<ULONG_PTR>(r);
    return 1;
  }
  return 0;
}

LONG OnDestroy(PPROPSHEETUI_INFO pInfo) {
  auto* pRecord = reinterpret_cast<SheetRecord*>(pInfo->UserData);
  CUIManager* pUI = pRecord ? pRecord->pUIManager : nullptr;
  auto* pd = pUI ? static_cast<CPrinterData*>(pUI->GetPrinterData()) : nullptr;
  if (pd) {
    DebugPrint("VQUU84RE.dll: ShowUI(): pPrinterData->m_hPrinter = %08x\n",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(pd->GetPrinterHandle())));
    const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
    const DWORD dwAuto = (pSetup && pSetup->bAutoDetectSiteServer == 1 && pSetup->bVqpm == 1) ? 1 : 0;
    pd->SetPrinterRegData("IsAutoDetectSiteServer", REG_DWORD, &dwAuto, sizeof dwAuto);
    if (!pUI->OwnsPrinterData()) delete pd;
  }
  if (pRecord) FreeRecord(pRecord);
  pInfo->UserData = 0;
  EmptyThreadPrinterCache();
  return 1;
}

}  // namespace

void LogDocumentMode(const char* pszWho, DWORD fMode) {
  if (fMode == 0) {
    DebugPrint("%s(): pDocHdr->fMode = none\n", pszWho);
    return;
  }
  static const struct {
    DWORD bit;
    const char* name;
  } kNames[] = {{DM_UPDATE, "DM_UPDATE"},         {DM_COPY, "DM_COPY"},
                {DM_PROMPT, "DM_PROMPT"},         {DM_MODIFY, "DM_MODIFY"},
                {DM_ADVANCED, "DM_ADVANCED"},     {DM_NOPERMISSION, "DM_NOPERMISSION"},
                {DM_USER_DEFAULT, "DM_USER_DEFAULT"}};
  std::string parts[7];
  int nLast = -1;
  for (int i = 0; i < 7; ++i) {
    if (fMode & kNames[i].bit) {
      parts[i] = std::string(kNames[i].name) + " | ";
      nLast = i;
    }
  }
  if (nLast >= 0) parts[nLast].replace(parts[nLast].size() - 2, 1, " ");
  DebugPrint("%s(): pDocHdr->fMode = 0x%08x : %s%s%s%s%s%s%s\n", pszWho, static_cast<unsigned>(fMode),
             parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), parts[3].c_str(), parts[4].c_str(),
             parts[5].c_str(), parts[6].c_str());
}

void SyncColorFieldFromMainBlock(DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMainPrivateBlock(pDevMode);
  if (!pMain) return;
  const WORD m = BlockField<WORD>(pMain, kMainColorMode) & 7;
  if (pDevMode->dmColor == DMCOLOR_COLOR && m == 2) pDevMode->dmColor = DMCOLOR_MONOCHROME;
  if (pDevMode->dmColor == DMCOLOR_MONOCHROME && m != 2) pDevMode->dmColor = DMCOLOR_COLOR;
}

namespace NtUI {

bool GetIsAppPowerPoint(LPWSTR pszPath) {
  ZV_TRACE_SCOPE("NtUI::GetIsAppPowerPoint()");
  if (!pszPath) return false;
  if (GetForegroundWindow()) {
    const std::u16string image = zv::process::ForegroundImagePath();
    if (!image.empty()) {
      const size_t n = std::min<size_t>(image.size(), MAX_PATH - 1);
      image.copy(pszPath, n);
      pszPath[n] = 0;
    }
  }
  std::u16string path(pszPath, std::char_traits<char16_t>::length(pszPath) < MAX_PATH
                                   ? std::char_traits<char16_t>::length(pszPath)
                                   : MAX_PATH);
  const size_t cut = path.find_last_of(u"\\/");
  const std::u16string file = cut == std::u16string::npos ? path : path.substr(cut + 1);
  if (file.find(u"POWERPNT.EXE") == std::u16string::npos) return false;
  DebugPrint("GetIsAppPowerPoint() returns true\n");
  return true;
}

}  // namespace NtUI

LONG ShowUI(PPROPSHEETUI_INFO pInfo, DOCUMENTPROPERTYHEADER* pDocHdr, DEVICEPROPERTYHEADER* pDevHdr, LPARAM lParam) {
  HDC hScreen = GetDC(nullptr);
  struct ScreenRelease {
    HDC h;
    ~ScreenRelease() {
      if (h) ReleaseDC(nullptr, h);
    }
  } release{hScreen};
  ZV_TRACE_SCOPE("VQUU84RE.dll: ShowUI()");
  bool bApplicationSheet = false;
  if (pDocHdr) {
    LogDocumentMode("ShowUI", pDocHdr->fMode);
    if (pDocHdr->fMode != 0) {
      if (LowerModulePath().find(u"explorer.exe") != std::u16string::npos) pDocHdr->fMode |= DM_USER_DEFAULT;
      bApplicationSheet = !(pDocHdr->fMode & DM_USER_DEFAULT);
    }
  }
  if (!pInfo) return 0;
  switch (pInfo->Reason) {
    case PROPSHEETUI_REASON_INIT:
      DebugPrint("VQUU84RE.dll: ShowUI(): PROPSHEETUI_REASON_INIT\n");
      return OnInit(pInfo, pDocHdr, pDevHdr, bApplicationSheet);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      DebugPrint("VQUU84RE.dll: ShowUI(): PROPSHEETUI_REASON_GET_INFO_HEADER\n");
      if (auto* pHeader = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)) {
        pHeader->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
        pHeader->pTitle = nullptr;
        pHeader->hWndParent = nullptr;
        pHeader->hInst = State().hInstance;
        pHeader->IconID = 0;
      }
      pInfo->Result = 1;
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      DebugPrint("VQUU84RE.dll: ShowUI(): PROPSHEETUI_REASON_DESTROY\n");
      return OnDestroy(pInfo);
    case PROPSHEETUI_REASON_SET_RESULT:
      DebugPrint("VQUU84RE.dll: ShowUI(): PROPSHEETUI_REASON_SET_RESULT\n");
      return OnSetResult(pInfo, pDocHdr, lParam);
    case PROPSHEETUI_REASON_GET_ICON:
      DebugPrint("VQUU84RE.dll: ShowUI(): PROPSHEETUI_REASON_GET_ICON\n");
      return 0;
    default:
      return 1;
  }
}

LONG DocumentPropertyCallback(PCPSUICBPARAM pCallbackParam) {
  ZV_TRACE_SCOPE("DocumentPropertyCallback()");
  if (pCallbackParam && pCallbackParam->Reason == CPSUICB_REASON_APPLYNOW) pCallbackParam->Result = CPSUI_OK;
  return CPSUICB_ACTION_ITEMS_APPLIED;
}

LONG DevicePropertyCallback(PCPSUICBPARAM pCallbackParam) {
  ZV_TRACE_SCOPE("DevicePropertyCallback()");
  if (!pCallbackParam) return CPSUICB_ACTION_NONE;
  if (pCallbackParam->Reason != CPSUICB_REASON_APPLYNOW) {
    DebugPrint("VQUU84RE.dll: DevicePropertyCallback(): pCallbackParam->Reason = %d\n",
               static_cast<int>(pCallbackParam->Reason));
    return CPSUICB_ACTION_NONE;
  }
  DebugPrint("VQUU84RE.dll: DevicePropertyCallback(): CPSUICB_REASON_APPLYNOW\n");
  auto* pRecord = reinterpret_cast<SheetRecord*>(pCallbackParam->UserData);
  if (!pRecord || !pRecord->pUIManager) return CPSUICB_ACTION_NONE;
  auto* pd = static_cast<CPrinterData*>(pRecord->pUIManager->GetPrinterData());
  if (!pd) return CPSUICB_ACTION_NONE;
  DebugPrint("VQUU84RE.dll: ShowUI(): pPrinterData->m_hPrinter = %08x\n",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(pd->GetPrinterHandle())));
  pd->VerifyPrinterSetup();
  if (!pd->SavePrinterSetup()) {
    // The spooler refused the record (a printer this computer may not
    // change, such as a connection to a shared printer): the user is told,
    // and the apply does not count as done.
    DebugPrint("VQUU84RE.dll: DevicePropertyCallback(): the setup record was not saved\n");
    WCHAR szText[512] = {};
    if (pd->GetString(kSetupNotSavedText, szText, 512, nullptr, 0) <= 0)
      zv::StrCopy(szText, 512, u"The device settings could not be saved.");
    HWND hOwner = pCallbackParam->hDlg && IsWindow(pCallbackParam->hDlg) ? GetParent(pCallbackParam->hDlg) : nullptr;
    MessageBoxW(hOwner, szText, pRecord->szPrinterName, MB_OK | MB_ICONEXCLAMATION);
    pCallbackParam->Result = CPSUI_CANCEL;
    return CPSUICB_ACTION_NO_APPLY_EXIT;
  }
  if (PrinterCache* pCache = GetThreadPrinterCache()) {
    for (auto& pCached : *pCache)
      if (pCached) pCached->PrinterSetupChanged();
  }
  pCallbackParam->Result = CPSUI_OK;
  return CPSUICB_ACTION_ITEMS_APPLIED;
}

LONG DocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  ZV_TRACE_SCOPE("DrvDocumentPropertySheets()");
  State().nDocumentSheet = 1;
  auto* pDocHdr = pPSUIInfo ? reinterpret_cast<DOCUMENTPROPERTYHEADER*>(pPSUIInfo->lParamInit)
                            : reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
  if (!pPSUIInfo) {
    if (!pDocHdr) return 0;
    if (pDocHdr->fMode == 0 || !pDocHdr->pdmOut) {
      pDocHdr->cbOut = kFullDevModeSize;
      return kFullDevModeSize;
    }
  }
  LONG r = 0;
  if (pPSUIInfo) {
    r = ShowUI(pPSUIInfo, pDocHdr, nullptr, lParam);
    if (r == 0) {
      pPSUIInfo->Result = 0;
      return 0;
    }
  } else {
    r = ProcessDocumentProperties(pDocHdr);
    if (r == 0) return 0;
  }
  if (pDocHdr && pDocHdr->pdmOut && (pDocHdr->fMode & DM_COPY) && !IsPowerPointProcess())
    SyncColorFieldFromMainBlock(pDocHdr->pdmOut);
  return r;
}

LONG DevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  ZV_TRACE_SCOPE("VQUU84RE.dll: DrvDevicePropertySheets()");
  State().nDocumentSheet = 0;
  if (!pPSUIInfo) return -1;
  return ShowUI(pPSUIInfo, nullptr, reinterpret_cast<DEVICEPROPERTYHEADER*>(pPSUIInfo->lParamInit), lParam);
}

}  // namespace zv::ui
