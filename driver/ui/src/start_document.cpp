// DOCUMENTEVENT_STARTDOC: the setup record reconciled with the DEVMODE, the
// companion programs, the rendering core's retention, box and prompt state,
// the print-time prompts in their fixed order (each under the document-
// event lock), the codes remembered per user and the plug-ins' start hook.
// A cancelled prompt cancels the document with ERROR_PRINT_CANCELLED.
#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/job_entry_lists.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/module_record.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/plugin_api.h"
#include "framework/plugin_wrap_fs.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/sync.h"
#include "platform/transaction.h"
#include "platform/version.h"
#include "platform/winddiui.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winuser_metrics.h"
#include "ui/companion_programs.h"
#include "ui/document_events.h"
#include "ui/print_option.h"
#include "ui/private_escapes.h"
#include "ui/process_state.h"
#include "ui/sheet_preparation.h"
#include "ui/start_document.h"

#include "job_queue_lists.h"

namespace zv::ui {
namespace {

constexpr DWORD kDevModeExtraWithMain = 10172;
constexpr DWORD kJobRetentionOn = 1u << 20;
constexpr DWORD kJobRetentionModeMask = 0xFFFFFu;
constexpr DWORD kMailboxSelected = 1u << 26;
constexpr WCHAR kSharedFilesKey[] = u"SOFTWARE\\Morvade Quel\\Shared Files";
using PFN_PLUGIN_STARTDOCPRE = void (*)(void* pPlugIn);
using PFN_GETCLASS = void* (*)(LPCSTR pszClass, DWORD dwVersion);

template <typename T>
T MainAt(const PrivateBlockHeader* pMain, size_t offset) {
  T v{};
  if (pMain && offset + sizeof(T) <= pMain->dwSize)
    std::memcpy(&v, reinterpret_cast<const BYTE*>(pMain) + offset, sizeof(T));
  return v;
}

template <typename T>
void PutMain(PrivateBlockHeader* pMain, size_t offset, T v) {
  if (pMain && offset + sizeof(T) <= pMain->dwSize)
    std::memcpy(reinterpret_cast<BYTE*>(pMain) + offset, &v, sizeof(T));
}

std::string NarrowPath() {
  char sz[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, sz, MAX_PATH);
  return std::string(sz, std::min<DWORD>(n, MAX_PATH - 1));
}

std::string LowerA(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The one hold of the document-event lock of a prompt step: left exactly
// once, on whatever path the step ends.
class PromptLock {
 public:
  PromptLock() {
    EnterCriticalSection(&State().documentEventLock);
    if (LockObserver()) LockObserver()(true);
  }
  ~PromptLock() { Leave(); }
  PromptLock(const PromptLock&) = delete;
  PromptLock& operator=(const PromptLock&) = delete;
  void Leave() {
    if (m_bHeld) {
      m_bHeld = false;
      LeaveCriticalSection(&State().documentEventLock);
      if (LockObserver()) LockObserver()(false);
    }
  }
  bool Held() const { return m_bHeld; }

 private:
  bool m_bHeld = true;
};

INT Cancel() {
  SetLastError(ERROR_PRINT_CANCELLED);
  return DOCUMENTEVENT_FAILURE;
}

// What one STARTDOC call knows of its process and document.
struct StartDocContext {
  bool bServicePack = false;
  bool bWord = false;
  bool bBridge = false;
};

void ApplyWordRule(CPrinterData& pd, const StartDocContext& ctx) {
  if (!ctx.bWord || !ctx.bBridge) return;
  const zv::version::OsVersion v = zv::version::Current();
  const bool bWin8 = (v.major == 6 && v.minor > 1) || v.major > 6;
  if ((pd.IsWin7OrLater() && ctx.bServicePack) || bWin8) return;
  EventValues().bRefuseNextStart = true;
}

DWORD PrinterDword(CPrinterData& pd, LPCSTR pszName) {
  DWORD v = 0;
  DWORD cb = sizeof(v);
  if (!pd.GetPrinterRegData(pszName, &v, &cb) || cb != sizeof(v)) return 0;
  return v;
}

// STARTDOC step 6: status monitor and popups.
INT StatusAndPopups(HDC hdc, CPrinterData& pd, const ModelDataRecord* pHeader) {
  const WORD wPortClass = ModelHeader(pHeader).StatusMonitorKind();
  const bool bMonitorPath = IsStatusMonitorPort(pd) && wPortClass >= 1 && wPortClass <= 3 && !pd.IsThisClient() &&
                            IsStatusMonitorInstalled(pd);
  PrivateBlockHeader* pMain = pd.GetMainPrivateData();
  if (!pMain) return DOCUMENTEVENT_UNSUPPORTED;
  DWORD dwMonitor = 0, dwNotify = 0;
  if (bMonitorPath && ReadNotifyModes(hdc, pd) == 1) {
    pMain = pd.GetMainPrivateData();
    const WORD wMonitorMode = MainAt<WORD>(pMain, offsetof(PDMAIN, wStatusMonitor)) & 0x3;
    const WORD wNotifyMode = MainAt<WORD>(pMain, offsetof(PDMAIN, wPrintNotify)) & 0x3;
    dwMonitor = wMonitorMode == 2 ? PrinterDword(pd, "StatusMonitor") : wMonitorMode;
    dwNotify = wNotifyMode == 2 ? PrinterDword(pd, "PrintNotify") : wNotifyMode;
  }
  ReadDuplexState(hdc, pd);
  pMain = pd.GetMainPrivateData();
  if (bMonitorPath && dwMonitor == 1) StartStatusMonitor(pd, dwNotify);
  bool bPopup = false;
  WCHAR szImage[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, szImage, MAX_PATH);
  const WORD wMajor = GetFileMajorVersion(szImage);
  if (wMajor == 14 || wMajor == 15) {
    bPopup = EventValues().dwPopupTrigger1 || EventValues().dwPopupTrigger2;
  } else {
    bPopup = (MainAt<WORD>(pMain, offsetof(PDMAIN, Duplex.wFlags)) & 0x2) || (MainAt<WORD>(pMain, offsetof(PDMAIN, Booklet.wFlags)) & 0x1);
  }
  if (bPopup && (zv::version::IsVistaOrLater() || pd.IsWinNT())) {
    const PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    StartPopupManager(pd, pSetup && pSetup->bDisplayAccountInfoAfterPrint);
  }
  return DOCUMENTEVENT_SUCCESS;
}

// STARTDOC step 19: the plug-ins' start hook on every active, non-standard
// "FeatureSet%d" record. True when at least one hook ran.
bool RunPluginStartHooks(HDC hdc, CPrinterData& pd) {
  DWORD dwHook = 0;
  DWORD cb = sizeof(dwHook);
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSharedFilesKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  const LONG rc = RegQueryValueExW(hKey, u"PluginSDKHook", nullptr, &type, reinterpret_cast<LPBYTE>(&dwHook), &cb);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS || cb != sizeof(dwHook) || dwHook != 1) return false;

  ExchangeDevMode(hdc, pd, false);
  bool bRan = false;
  for (int n = 1;; ++n) {
    char szName[32];
    std::snprintf(szName, sizeof szName, "FeatureSet%d", n);
    ModuleRecord record{};
    if (!pd.GetModuleRegistryEntry(szName, &record)) break;
    if ((record.dwFlags & kModuleFlagStandard) || !(record.dwFlags & kModuleFlagActive)) continue;
    // Only a plain file name in the driver folder is loaded: a record that
    // names a folder, a drive or a parent elsewhere is skipped.
    const std::string file(record.szModuleFile, strnlen(record.szModuleFile, sizeof record.szModuleFile));
    if (file.empty() || file.find_first_of("\\/:") != std::string::npos || file.find("..") != std::string::npos) {
      DebugPrint("DOCUMENTEVENT_STARTDOC (SDK Plugin Hook): %s is not a plain file name, not loaded\n",
                 "the record's module");
      continue;
    }
    char szFolder[MAX_PATH * 2] = {};
    pd.CopyStringToMultiByte(szFolder, pd.GetDriverDirectory(), false);
    std::string path(szFolder);
    const size_t slash = path.rfind('\\');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (pd.GetModuleMgr()) path += file;
    HMODULE hLib = LoadLibraryA(path.c_str());
    if (!hLib) hLib = LoadLibraryW(zv::Utf8ToUtf16(path).c_str());
    if (!hLib) {
      DebugPrint("DOCUMENTEVENT_STARTDOC (SDK Plugin Hook): Could not load %s! Error #%d\n", path.c_str(),
                 static_cast<int>(GetLastError()));
      continue;
    }
    auto startDocPre = reinterpret_cast<PFN_PLUGIN_STARTDOCPRE>(GetProcAddress(hLib, "PluginStartDocPre"));
    if (!startDocPre) {
      DebugPrint("DOCUMENTEVENT_STARTDOC (SDK Plugin Hook): Could not get PluginStartDocPre() address!\n");
      FreeLibrary(hLib);
      continue;
    }
    void* pPlugIn = nullptr;
    std::unique_ptr<CPlugInWrapFS> wrap;
    if (auto getClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(hLib, "GetClass")))
      pPlugIn = getClass("CApiPlugInFeatureSet", 14);
    if (pPlugIn) {
      auto* pFeatureSet = static_cast<CApiPlugInFeatureSet_110*>(pPlugIn);
      if (pFeatureSet->GetSDKVersion() <= 124) {
        wrap.reset(new (std::nothrow) CPlugInWrapFS);
        if (wrap) {
          wrap->AttachPlugIn(pFeatureSet);
          wrap->SetPrinterData(&pd);
        }
      }
    }
    startDocPre(pPlugIn);
    ExchangeDevMode(hdc, pd, true);
    bRan = true;
    if (wrap)
      wrap.reset();  // releases the plug-in's feature set
    else if (pPlugIn)
      ReleasePlugInFeatureSet(static_cast<CApiPlugInFeatureSet_110*>(pPlugIn));
    FreeLibrary(hLib);
  }
  return bRan;
}

// SavePrivatePrintCode and SaveJobStorageCode.
template <typename List>
void SaveRetentionCode(CPrinterData& pd, LPCSTR pszCodeValue, LPCSTR pszListValue, LPCSTR pszLengthValue,
                       bool (CPrinterData::*load)(List*), bool (CPrinterData::*save)(List*)) {
  const bool bUserFirst = !pd.IsLocalConnection() || pd.IsThisClient();
  const bool bFallBack = !pd.IsLocalConnection();
  auto read = [&](LPVOID pData, DWORD* pcb) {
    if (bUserFirst) {
      if (pd.GetUserReg(pszCodeValue, pData, pcb)) return true;
      if (!bFallBack) return false;
    }
    return pd.GetPrinterRegData(pszCodeValue, pData, pcb);
  };
  DWORD cb = 0;
  read(nullptr, &cb);
  if (cb == 0 || cb > 4096) return;
  std::vector<char> stored(cb + 1, 0);
  DWORD cbRead = cb;
  const bool bRead = read(stored.data(), &cbRead);
  // The settings keep the job ID in stored form (older drivers in clear):
  // the list takes the ID itself, never its stored bytes.
  std::vector<char> code(cb + 1, 0);
  const bool bCode = bRead && ReadStoredPassword(stored.data(), static_cast<int>(std::min<DWORD>(cbRead, cb)),
                                                 code.data(), code.size()) >= 0;
  WipeSecret(stored.data(), stored.size());
  if (!bCode) return;
  zv::state::StoreTransaction transaction;
  DeleteListWhenQueueEmpty(&pd, pszListValue, pszLengthValue);
  List list;
  (pd.*load)(&list);
  const ModelDataRecord* pHeader = pd.GetModelHeader();
  const bool bNames = ModelHeader(pHeader).Has(model_header::kJobStorageAlphaNumeric);
  const bool bAdded = bNames ? list.AddTailName(code.data(), 0) : list.AddTail(code.data(), 0);
  WipeSecret(code.data(), code.size());
  if (bAdded && (pd.*save)(&list)) transaction.Commit();
}

}  // namespace

std::function<void(bool)>& LockObserver() {
  static std::function<void(bool)> observer;
  return observer;
}

void SavePrivatePrintCode(CPrinterData& pd) {
  SaveRetentionCode<CPrivatePrintList>(pd, "JobId", "PrivatePrintList", "PrivatePrintListLength",
                                       &CPrinterData::LoadPrivatePrintList, &CPrinterData::SavePrivatePrintList);
}

void SaveJobStorageCode(CPrinterData& pd) {
  SaveRetentionCode<CJobStorageList>(pd, "JobJSId", "JobStorageList", "JobStorageListLength",
                                     &CPrinterData::LoadJobStorageList, &CPrinterData::SaveJobStorageList);
}

void SaveUserBoxLinkedListToReg(CPrinterData& pd) {
  WORD wBox = 0;
  if (!pd.GetCustomBoxInfo("CustomBoxNumber", &wBox, nullptr, 0)) return;
  CHAR szPassword[64] = {};
  pd.GetCustomBoxInfo("CustomBoxPassword", nullptr, szPassword, 0);
  szPassword[sizeof szPassword - 1] = '\0';
  zv::state::StoreTransaction transaction;
  DeleteListWhenQueueEmpty(&pd, "UserBoxList", "UserBoxListLength");
  CUserBoxList list;
  pd.LoadUserBoxList(&list);
  const bool bAdded = list.AddTail(wBox, szPassword, 1);
  std::memset(szPassword, 0, sizeof szPassword);
  if (bAdded && pd.SaveUserBoxList(&list)) {
    transaction.Commit();
    DebugPrint("NtUI.cpp::SaveUserBoxLinkedListToReg - SaveUserBoxListToReg\n");
  }
}

void SetPolicyClientFlag(CPrinterData& pd) {
  const PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  if (!pSetup || !pSetup->bInstallVqpm || !pSetup->bVqpm || pSetup->sAdminFlags2.bUserLogin || !pd.IsThisClient())
    return;
  const DWORD dwOne = 1;
  pd.SetUserReg("ZvUseVqpmClient", &dwOne, REG_DWORD, sizeof(dwOne));
}

INT StartDocumentEvent(HANDLE hPrinter, HDC hdc, ULONG cbIn, void* pvIn) {
  // Step 1.
  StartDocContext ctx;
  {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) {
      info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
      GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
    }
    ctx.bServicePack = info.szCSDVersion[0] != u'\0';
  }
  CPrinterData* pd = GetPrinterClass(hPrinter, nullptr, true, true);
  if (!pd) {
    DebugPrint("DrvDocumentEvent(): Error getting the printer!\n");
    return DOCUMENTEVENT_UNSUPPORTED;
  }
  // The application's record is read, never written: a missing document
  // name becomes an empty one in this copy.
  DOCINFOW docInfo{};
  const DOCINFOW* pAppDocInfo =
      pvIn && cbIn >= sizeof(const DOCINFOW*) ? *static_cast<const DOCINFOW* const*>(pvIn) : nullptr;
  if (pAppDocInfo) docInfo = *pAppDocInfo;
  docInfo.cbSize = sizeof(docInfo);
  if (!docInfo.lpszDocName) docInfo.lpszDocName = u"";

  // Step 2.
  const ModelDataRecord* pHeader = pd->GetModelHeader();
  if (const PrivateBlockHeader* pPdl = pd->FindPrivateBlock(1001, 0)) {
    pd->OverwritePrinterSetupPDL(pPdl);
  } else if (pd->GetPrinterSetup() && EventValues().bSetupCopied) {
    pd->SetPrinterSetup(&EventValues().setup);
  }
  if (!pHeader) return DOCUMENTEVENT_UNSUPPORTED;

  // Step 3.
  {
    char szDriver[128] = {};
    if (LPCWSTR pszDriver = pd->GetDriverName()) pd->CopyStringAW(szDriver, 128, pszDriver, false);
    szDriver[127] = '\0';
    if (std::strstr(szDriver, "Universal") && !pd->HasServerName()) pd->SetSelectionState(1);
  }

  // Step 4.
  if (EventValues().dwPreview || MainAt<BYTE>(pd->GetMainPrivateData(), offsetof(PDMAIN, bPreview))) {
    const DWORD cx = static_cast<DWORD>(GetSystemMetrics(16));
    const DWORD cy = static_cast<DWORD>(GetSystemMetrics(17));
    pd->SetUserReg("SM_CXFULLSCREEN", &cx, REG_DWORD, sizeof(cx));
    pd->SetUserReg("SM_CYFULLSCREEN", &cy, REG_DWORD, sizeof(cy));
    StartPrintPreview(*pd);
  }

  // Step 5.
  const std::string path = NarrowPath();
  if (LowerA(path).find("splwow64.exe") != std::string::npos)
    pd->SetUserRegW(u"SOFTWARE\\Morvade Quel", "PrinterName");

  // Step 6.
  if (StatusAndPopups(hdc, *pd, pHeader) != DOCUMENTEVENT_SUCCESS) return DOCUMENTEVENT_UNSUPPORTED;

  // Step 7.
  pd = GetPrinterClass(hPrinter, nullptr, true, true);
  if (!pd) {
    DebugPrint("DrvDocumentEvent(): Error getting the printer!\n");
    return DOCUMENTEVENT_UNSUPPORTED;
  }
  ctx.bWord = std::u16string_view(docInfo.lpszDocName).find(u"Microsoft Word") != std::u16string_view::npos;
  ctx.bBridge = path.find("splwow64") != std::string::npos;

  // Step 8.
  if (EventValues().bRefuseNextStart) {
    EventValues().bRefuseNextStart = false;
    return Cancel();
  }

  // Step 9: the management code, the login and the print policies.
  {
    PromptLock lock;
    CPrintOption option;
    auto mainOf10172 = [&]() -> PrivateBlockHeader* {
      DEVMODEW* pDevMode = pd->GetDevModeW();
      return pDevMode && pDevMode->dmDriverExtra == kDevModeExtraWithMain ? pd->GetMainPrivateData() : nullptr;
    };
    if (PrivateBlockHeader* pMain = mainOf10172()) {
      DWORD dwRestrictions = MainAt<DWORD>(pMain, offsetof(PDMAIN, Vqpm.dwPolicyRestrictions));
      if (!ModelHeader(pHeader).IsColorDevice()) dwRestrictions &= ~1u;
      if (pMain->dwSize >= 1040 + 796) std::memset(reinterpret_cast<BYTE*>(pMain) + 1040, 0, 796);
      PutMain<BYTE>(pMain, offsetof(PDMAIN, Vqpm.bNup), 1);
      PutMain<DWORD>(pMain, offsetof(PDMAIN, Vqpm.dwPolicyRestrictions), dwRestrictions);
    }
    const int result = option.OnManageCodeDlg(pd, &docInfo);
    std::unique_ptr<VqpmEscapeBlock> block(new (std::nothrow) VqpmEscapeBlock);
    if (result == 2) {
      if (block) {
        FillVqpmBlock(nullptr, block.get());
        SetVqpmBlock(hdc, block.get());
      }
      ApplyWordRule(*pd, ctx);
      return Cancel();
    }
    if (PrivateBlockHeader* pMain = mainOf10172(); pMain && block) {
      FillVqpmBlock(pMain, block.get());
      DebugPrint("VQUU84RE.dll: DrvDocumentEvent(): case DOCUMENTEVENT_STARTDOC: ZV_VQPM_SET_ESC ExtEscape!!!\n");
      const int dwRet = SetVqpmBlock(hdc, block.get());
      DebugPrint("ZV_VQPM_SET_ESC - dwRet %d\n", dwRet);
    }
  }

  // Steps 10 to 14: custom box, user box, private print, job storage.
  if (pd->GetMainPrivateData()) {
    std::unique_ptr<CustomBoxEscapeBlock> box(new (std::nothrow) CustomBoxEscapeBlock());
    if (box) {
      DebugPrint("VQUU84RE.dll: DrvDocumentEvent(): case DOCUMENTEVENT_STARTDOC: ZV_CUSTOMBOXINFO_ESC ExtEscape!!!\n");
      const int dwCustomBoxRet = ReadCustomBoxInfo(hdc, *pd, box.get());
      DebugPrint("ZV_CUSTOMBOXINFO_ESC - dwCustomBoxRet %d\n", dwCustomBoxRet);
      if (dwCustomBoxRet == 1) {
        DebugPrint("ZV_CUSTOMBOXINFO_ESC - bJobRetention %d\n", box->bJobRetention);
        DebugPrint("ZV_CUSTOMBOXINFO_ESC - wJobRetentionMode %d\n", box->wRetentionMode);
        DebugPrint("ZV_CUSTOMBOXINFO_ESC - wUserBoxMode %d\n", box->wUserBoxMode);
      }
    }
    auto retention = [&] { return MainAt<DWORD>(pd->GetMainPrivateData(), offsetof(PDMAIN, dwJobRetention)); };
    const bool bRetention = (retention() & kJobRetentionOn) != 0;
    const DWORD dwMode = retention() & kJobRetentionModeMask;
    if (bRetention && dwMode == 10) {
      if (MainAt<WORD>(pd->GetMainPrivateData(), offsetof(PDMAIN, UserBox.wUserBoxMode)) == 1) {
        SaveUserBoxLinkedListToReg(*pd);
      } else {
        PromptLock lock;
        CPrintOption option;
        if (option.OnUserBoxCodeDlg(pd, &docInfo) == 2) {
          ApplyWordRule(*pd, ctx);
          return Cancel();
        }
        if (box) {
          DebugPrint("VQUU84RE.dll: DrvDocumentEvent(): case DOCUMENTEVENT_STARTDOC: ZV_CUSTOMBOXSET_ESC ExtEscape!!!\n");
          const int dwRet = SendCustomBoxSet(hdc, box.get());
          DebugPrint("ZV_CUSTOMBOXSET_ESC - dwCustomBoxRet %d\n", dwRet);
        }
      }
    }
    const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
    const bool bSetupCondition = pSetup && (pSetup->dwOptionFlags & (0x4u | 0x200000u | 0x2u));
    // Step 12: private print.
    ReadJobPromptFlag(hdc, *pd);
    if (bSetupCondition && bRetention && dwMode == 3) {
      if (MainAt<WORD>(pd->GetMainPrivateData(), offsetof(PDMAIN, wAskJobId)) & 0x1) {
        PromptLock lock;
        CPrintOption option;
        if (option.OnPrivatePrintDlg(pd, &docInfo) == 2) return Cancel();
      } else {
        SavePrivatePrintCode(*pd);
      }
    }
    // Step 13: job storage (bit 2 of the word at 2020).
    ReadJobStoragePromptFlag(hdc, *pd);
    if (bSetupCondition && bRetention && dwMode == 2) {
      if (MainAt<WORD>(pd->GetMainPrivateData(), offsetof(PDMAIN, wPrintNotify)) & 0x4) {
        PromptLock lock;
        CPrintOption option;
        if (option.OnJobStorageDlg(pd, &docInfo) == 2) return Cancel();
      } else {
        SaveJobStorageCode(*pd);
      }
    }
    DebugPrint("STARTDOC EVENT!!!! - wBoxNumber %d\n",
               MainAt<WORD>(pd->GetMainPrivateData(), offsetof(PDMAIN, UserBox.wBoxNumber)));
  }

  // Step 15: virtual mailbox.
  if (pd->GetMainPrivateData()) {
    ReadJobRetention(hdc, *pd);
    const PrivateBlockHeader* pMain = pd->GetMainPrivateData();
    if ((MainAt<DWORD>(pMain, offsetof(PDMAIN, dwFlags)) & kMailboxSelected) &&
        (MainAt<DWORD>(pMain, offsetof(PDMAIN, dwJobRetention)) & kJobRetentionModeMask) == 7) {
      PromptLock lock;
      CPrintOption option;
      if (option.OnVirtualMailboxDlg(pd) == 2) {
        ApplyWordRule(*pd, ctx);
        return Cancel();
      }
    }
  }

  // Step 16: envelope.
  if (pd->GetMainPrivateData()) {
    ReadMediaType(hdc, *pd);
    const DEVMODEW* pDevMode = pd->GetDevModeW();
    const ModelHeader header(pHeader);
    const WORD wPortClass = header.StatusMonitorKind();
    if (pDevMode && pDevMode->dmMediaType == 264 &&
        (wPortClass == 2 || (wPortClass > 3 && header.Has(model_header::kEnvelopeMode)))) {
      PromptLock lock;
      CPrintOption option;
      if (option.OnEnvelopeModeDlg(pd, &docInfo) == 2) {
        ApplyWordRule(*pd, ctx);
        return Cancel();
      }
    }
  }

  // Step 17.
  SetPolicyClientFlag(*pd);

  // Step 18: PDF and XPS output saved to a file share one hold.
  {
    PromptLock lock;
    CPrintOption option;
    if (option.OnPDFSaveToFile(pd, &docInfo) == 2) return Cancel();
    if (option.OnXPSSaveToFile(pd, &docInfo) == 2) return Cancel();
  }

  // Steps 19 and 20.
  if (RunPluginStartHooks(hdc, *pd)) {
    if (DEVMODEW* pDevMode = pd->GetDevModeW()) ResetDCW(hdc, pDevMode);
  }

  DebugPrint("VQUU84RE.dll: DrvDocumentEvent(): case DOCUMENTEVENT_STARTDOC\n");
  return DOCUMENTEVENT_SUCCESS;
}

}  // namespace zv::ui
