#include "ui/sheet_preparation.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/model_header.h"
#include "framework/ui/ui_language.h"
#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/page_size_preferences.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/verinfo.h"
#include "platform/version.h"
#include "platform/winuser.h"
#include "ui/print_option.h"
#include "ui/process_state.h"
#include "ui/sheet.h"
#include "ui/ui_manager.h"
#include "ui/upd_run.h"

namespace zv::ui {

namespace {

constexpr DWORD kColorCodesOffset = 1464;
// pdMain's print-management settings, cleared for a sheet's input.
constexpr DWORD kVqpmOffset = 1040;
constexpr DWORD kVqpmSize = 796;
constexpr DWORD kVqpmNupOffset = 1822;

// Field access within a private block: nothing outside its dwSize.
DWORD BlockU32(const PrivateBlockHeader* p, DWORD off) {
  DWORD v = 0;
  if (p && off <= p->dwSize && p->dwSize - off >= sizeof v) std::memcpy(&v, reinterpret_cast<const BYTE*>(p) + off, sizeof v);
  return v;
}
WORD BlockU16(const PrivateBlockHeader* p, DWORD off) {
  WORD v = 0;
  if (p && off <= p->dwSize && p->dwSize - off >= sizeof v) std::memcpy(&v, reinterpret_cast<const BYTE*>(p) + off, sizeof v);
  return v;
}

bool Contains(const std::u16string& s, const char16_t* needle) { return s.find(needle) != std::u16string::npos; }

std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}

OSVERSIONINFOW Version() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExW(&v)) v = OSVERSIONINFOW{};
  return v;
}

// The facts of the calling process a document sheet looks at.
struct ProcessFacts {
  bool bShell = false;
  bool bBridge = false;
  bool bAcrobat = false;
  bool bNewAcrobat = false;
  bool bOutlook = false;
};

ProcessFacts GetProcessFacts(CPrinterData* pd) {
  ProcessFacts f;
  const std::u16string path = LowerModulePath();
  f.bShell = Contains(path, u"explorer.exe");
  f.bBridge = Contains(path, u"splwow64.exe");
  f.bOutlook = Contains(path, u"outlook.exe");
  std::u16string tested = path;
  if (f.bBridge) {
    WCHAR szActive[MAX_PATH] = {};
    tested.clear();
    if (pd->GetActiveWindowModuleName(szActive, MAX_PATH)) {
      szActive[MAX_PATH - 1] = 0;
      tested = Lower(szActive);
    }
  }
  f.bAcrobat = Contains(tested, u"acrord32.exe");
  f.bNewAcrobat = f.bAcrobat && GetFileMajorVersion(tested.c_str()) >= 10;
  return f;
}

// Whether the driver's name marks the universal driver; stored in the
// printer data as its selection state.
bool TakeUniversalFlag(CPrinterData* pd, BYTE bFlagA) {
  char szName[128] = {};
  if (LPCWSTR pszDriver = pd->GetDriverName()) {
    for (size_t i = 0; i + 1 < sizeof szName && pszDriver[i]; ++i) szName[i] = static_cast<char>(pszDriver[i]);
  }
  const bool bUniversal = std::strstr(szName, "Universal") != nullptr;
  pd->SetSelectionState(bUniversal ? 1 : 0);
  pd->SetUniversalFlagA(bFlagA);
  return bUniversal;
}

void SetSelectionFlag(CPrinterData* pd, int nValue) {
  if (!pd->IsUniversalDriverOff()) State().nPrinterSelection = nValue;
}

}  // namespace

std::u16string LowerModulePath() {
  WCHAR szPath[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, szPath, MAX_PATH);
  szPath[MAX_PATH - 1] = 0;
  return Lower(szPath);
}

// ---------------------------------------------------------------------------
// OS tests

bool IsServer2003OrLater() {
  const OSVERSIONINFOW v = Version();
  return v.dwPlatformId == VER_PLATFORM_WIN32_NT &&
         ((v.dwMajorVersion == 5 && v.dwMinorVersion == 2) || v.dwMajorVersion > 5);
}

bool IsNt5Family() {
  const OSVERSIONINFOW v = Version();
  return v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion == 5 && v.dwMinorVersion <= 2;
}

LONG GetDesktopRight() {
  RECT rc{};
  GetWindowRect(GetDesktopWindow(), &rc);
  return rc.right;
}

LONG GetDesktopBottom() {
  RECT rc{};
  GetWindowRect(GetDesktopWindow(), &rc);
  return rc.bottom;
}

WORD GetFileMajorVersion(LPCWSTR pszPath) {
  if (!pszPath) return 0;
  DWORD dwHandle = 0;
  const DWORD cb = GetFileVersionInfoSizeW(pszPath, &dwHandle);
  if (cb == 0) return 0;
  std::vector<BYTE> buffer(static_cast<size_t>(cb) * 2);
  if (!GetFileVersionInfoW(pszPath, 0, static_cast<DWORD>(buffer.size()), buffer.data())) return 0;
  VS_FIXEDFILEINFO* pInfo = nullptr;
  UINT cbInfo = 0;
  if (!VerQueryValueW(buffer.data(), u"\\", reinterpret_cast<LPVOID*>(&pInfo), &cbInfo) || !pInfo ||
      cbInfo < sizeof(VS_FIXEDFILEINFO))
    return 0;
  return static_cast<WORD>(pInfo->dwFileVersionMS >> 16);
}

// ---------------------------------------------------------------------------
// Preparations

Preparation PrepareDocumentSheet(DOCUMENTPROPERTYHEADER* pDocHdr, bool bApplicationSheet, CPrinterData* pd,
                                 CUIManager* pUIManager) {
  ZV_TRACE_SCOPE("PrepareDocumentSheet()");
  const DWORD fMode = pDocHdr->fMode;
  DEVMODEW* pIn = pDocHdr->pdmIn;
  const bool bAccess = bApplicationSheet || !(fMode & DM_NOPERMISSION);
  pd->Setup(pDocHdr->hPrinter, pDocHdr->pszPrinterName, CPrinterData::kPlatformX64, bAccess, bAccess, nullptr,
            bApplicationSheet);
  pUIManager->AttachPrinterData(pd);
  pd->SetOwnerData(pUIManager);
  if (!pd->GetDevModeW() && pd->HasNoRegistryAccess()) return Preparation::kStop0;

  PrivateBlockHeader* p = pIn ? pd->FindMainPrivateData(pIn) : nullptr;
  const ProcessFacts facts = GetProcessFacts(pd);
  const bool bVista = IsWinVistaOrLater();

  if (pIn && pIn->dmDriverExtra == kPrivateAreaSize && p && p->dwSize >= kVqpmOffset + kVqpmSize) {
    std::memset(reinterpret_cast<BYTE*>(p) + kVqpmOffset, 0, kVqpmSize);
    reinterpret_cast<BYTE*>(p)[kVqpmNupOffset] = 1;
  }

  PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  if (pSetup && pSetup->bInstallVqpm && pSetup->bVqpm) {
    EnterCriticalSection(&State().printMgmtLock);
    pd->DetectQPVServerPort();
    if (!RunPrintPolicyAtSheet(pd, pIn)) {
      if (facts.bShell) PostQuitMessage(0);
      if (!facts.bNewAcrobat) {
        LeaveCriticalSection(&State().printMgmtLock);
        return Preparation::kStop1;
      }
      pUIManager->SetDialogState(true);
    }
    LeaveCriticalSection(&State().printMgmtLock);
  } else {
    WCHAR szKey[MAX_PATH] = {};
    pd->GetPolicyKeyPath(szKey, MAX_PATH);
    if (szKey[0]) ApplyDirectoryPoliciesAtSheet(pd, szKey, pSetup, pIn);
  }

  if (!bApplicationSheet && pIn) ResetColorDataSelection(pd, pIn);
  pd->LoadCustomMediaNames(false, false);

  const OSVERSIONINFOW v = Version();
  bool bSkip = false;
  if (v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion <= 4) {
    bSkip = !(p && pSetup && (((pSetup->dwOptionFlags >> 14) & 1) == ((BlockU32(p, 16) >> 25) & 1)));
  }
  if (bSkip) return Preparation::kGoOn;

  const bool bUniversal = TakeUniversalFlag(pd, 1);
  if (bUniversal) {
    DWORD dwOff = 0;
    DWORD cb = sizeof dwOff;
    if (!pd->GetPrinterRegData("UniversalDriverOFF", &dwOff, &cb)) dwOff = 0;
    if (dwOff == 0 && State().nPrinterSelection == 1 && facts.bShell) {
      PostQuitMessage(0);
      return Preparation::kStop1;
    }
  }
  if (bUniversal && !pd->HasServerName()) {
    zv::selection::CUPD upd(pd);
    upd.SetCalledFromExplorer(facts.bShell);
    upd.Init();
    SetSelectionFlag(pd, 1);
    const INT r = upd.Run(2);
    SetSelectionFlag(pd, 0);
    if (!facts.bOutlook) pd->ProfileSaveDefaultDevMode(2);
    if (r == 1) {
      if (facts.bNewAcrobat) {
        pUIManager->SetDialogState(true);
      } else {
        if (facts.bShell) PostQuitMessage(0);
        return Preparation::kStop1;
      }
    }
  }
  SetSelectionFlag(pd, 0);

  if ((fMode & DM_MODIFY) && pIn) {
    const DWORD cbIn = static_cast<DWORD>(pIn->dmSize) + pIn->dmDriverExtra;
    pd->ProcessDevMode(pIn, cbIn, pDocHdr->pdmOut, pd->GetDevModeSizeW(), fMode, bVista && (fMode & DM_COPY));
  }
  return Preparation::kGoOn;
}

Preparation PrepareDeviceSheet(PPROPSHEETUI_INFO pPSUIInfo, DEVICEPROPERTYHEADER* pDevHdr, CPrinterData* pd,
                               CUIManager* pUIManager, SheetRecord* pRecord) {
  ZV_TRACE_SCOPE("PrepareDeviceSheet()");
  const bool bPermission = !(pDevHdr->Flags & DPS_NOPERMISSION);
  pd->Setup(pDevHdr->hPrinter, pDevHdr->pszPrinterName, CPrinterData::kPlatformX64, bPermission, bPermission,
            nullptr, false);
  DebugPrint("VQUU84RE.dll: ShowUI(): pPrinterData->m_hPrinter = %08x\n",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(pd->GetPrinterHandle())));
  pUIManager->AttachPrinterData(pd);
  pd->SetOwnerData(pUIManager);
  pRecord->pUIManager = pUIManager;
  pPSUIInfo->UserData = reinterpret_cast<ULONG_PTR>(pRecord);
  if (pDevHdr->pszPrinterName) {
    for (int i = 0; i < kSheetTitleChars - 1 && pDevHdr->pszPrinterName[i]; ++i)
      pRecord->szPrinterName[i] = pDevHdr->pszPrinterName[i];
  }
  auto stop = [&]() {
    pPSUIInfo->UserData = 0;
    return Preparation::kStop1;
  };
  const bool bVista = IsWinVistaOrLater();
  const bool bUniversal = TakeUniversalFlag(pd, 0);
  if (bUniversal && !pd->IsThisClient() && pd->IsClusterPrinter()) {
    if (State().nPrinterSelection == 1) {
      PostQuitMessage(0);
      if (bVista) return stop();
    }
    zv::selection::CUPD upd(pd);
    upd.Init();
    SetSelectionFlag(pd, 1);
    const INT r = upd.Run(1);
    SetSelectionFlag(pd, 0);
    if (r == 1) {
      PostQuitMessage(0);
      if (bVista) return stop();
    }
  } else if (bUniversal && !pd->HasServerName()) {
    INT r = 0;
    if (State().nPrinterSelection == 1 && !pd->IsUniversalDriverOff()) {
      PostQuitMessage(0);
      if (bVista) return stop();
      r = 1;
    }
    zv::selection::CUPD upd(pd);
    upd.Init();
    SetSelectionFlag(pd, 1);
    if (r != 1) r = upd.Run(1);
    SetSelectionFlag(pd, 0);
    if (r == 1) {
      PostQuitMessage(0);
      if (bVista) return stop();
    }
  }
  return Preparation::kGoOn;
}

// ---------------------------------------------------------------------------
// Colour-adjustment selection

void ResetColorDataSelection(CPrinterData* pd, DEVMODEW* pDevMode) {
  ZV_TRACE_SCOPE("ResetColorDataSelection()");
  if (!pd || !pDevMode) return;
  const bool bConnection = !pd->IsLocalConnection();
  const bool bPerUser = bConnection || pd->IsThisClient();
  DWORD cb = 0;
  bool bFromUser = bPerUser;
  if (bPerUser) pd->GetUserReg(kColorDataValue, nullptr, &cb);
  if (!bPerUser || (bConnection && cb == 0)) {
    pd->GetPrinterRegData(kColorDataValue, nullptr, &cb);
    bFromUser = false;
  }
  if (cb == 0) return;
  std::vector<BYTE> data(cb, 0);
  DWORD cbRead = cb;
  bool bRead = bFromUser ? pd->GetUserReg(kColorDataValue, data.data(), &cbRead)
                         : pd->GetPrinterRegData(kColorDataValue, data.data(), &cbRead);
  if (!bRead && bConnection && bFromUser) {
    cbRead = cb;
    bRead = pd->GetPrinterRegData(kColorDataValue, data.data(), &cbRead);
    bFromUser = false;
  }
  if (!bRead || cb < 8) return;

  DWORD dwStored = 0;
  std::memcpy(&dwStored, data.data() + 4, 4);
  DWORD dwCurrent = dwStored;
  const PrivateBlockHeader* pMain = pd->FindMainPrivateData(pDevMode);
  if (!pMain) return;
  DWORD code = 0;
  switch (BlockU16(pMain, 678)) {
    case 1: code = 1; break;
    case 2: code = 2; break;
    case 3: code = 3; break;
    case 10: code = 4; break;
    case 11: code = 5; break;
    case 12: code = 6; break;
    default: code = 0; break;
  }
  const PrivateBlockHeader* pSecurity = pd->FindPrivateBlockIn(pDevMode, kBlockIdSecurityPackage, 0);
  bool bDiffers = true;
  const uint64_t at = kColorCodesOffset + 4ull * dwCurrent;
  if (at + 4 <= cb) {
    DWORD entry = 0;
    std::memcpy(&entry, data.data() + at, 4);
    bDiffers = entry != code;
  }
  if ((pSecurity && BlockU32(pSecurity, 20) != 0) || BlockU32(pMain, 612) != 0 || !(BlockU32(pMain, 412) & 1) ||
      bDiffers) {
    dwCurrent = 0;
    dwStored = 0;
  }
  std::memcpy(data.data(), &dwCurrent, 4);
  std::memcpy(data.data() + 4, &dwStored, 4);
  if (bFromUser) {
    if (!pd->SetUserReg(kColorDataValue, data.data(), REG_BINARY, cb) && bConnection)
      pd->SetPrinterRegData(kColorDataValue, REG_BINARY, data.data(), cb);
  } else {
    pd->SetPrinterRegData(kColorDataValue, REG_BINARY, data.data(), cb);
  }
}

// ---------------------------------------------------------------------------
// Model-data cache file

namespace {

bool IsDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= 0xFF10 && c <= 0xFF19); }
int DigitValue(char16_t c) { return c >= 0xFF10 ? c - 0xFF10 : c - u'0'; }
bool IsLetterI(char16_t c, char16_t upper) { return c == upper || c == upper + (u'a' - u'A'); }

std::u16string FileNamePart(const char16_t* p) {
  std::u16string s = p ? p : u"";
  const size_t cut = s.find_last_of(u"\\/");
  return cut == std::u16string::npos ? s : s.substr(cut + 1);
}

// The first "?????????.DAT" name (D, A and T 10 to 12 characters on) of the
// dependent files; empty when there is none.
std::u16string FindDatName(const char16_t* pList) {
  if (!pList) return {};
  for (const char16_t* pEntry = pList; *pEntry; pEntry += std::char_traits<char16_t>::length(pEntry) + 1) {
    const std::u16string entry = pEntry;
    for (size_t i = 0; i + 13 <= entry.size(); ++i) {
      if (IsLetterI(entry[i + 10], u'D') && IsLetterI(entry[i + 11], u'A') && IsLetterI(entry[i + 12], u'T'))
        return entry.substr(i, 13);
    }
  }
  return {};
}

}  // namespace

bool WriteModelData(CPrinterData* pd) {
  ZV_TRACE_SCOPE("CPrinterData::WriteModelData()");
  if (!pd) return false;
  DWORD cb = 0;
  pd->GetDriverInfo(3, nullptr, 0, &cb);
  if (cb == 0) {
    DebugPrint(" *** CLUS1 CPrinterData::JtSetup(): Error! GetPrinterDriver() failed, error# %d\n",
               static_cast<int>(GetLastError()));
    return false;
  }
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[cb]());
  if (!buffer || !pd->GetDriverInfo(3, buffer.get(), cb, &cb)) return false;
  const auto* pInfo = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.get());
  const std::u16string dataFile = FileNamePart(pInfo->pDataFile);
  const size_t dot = dataFile.find(u'.');
  if (dot == std::u16string::npos || dataFile.substr(dot) != u".XML") return true;

  std::u16string name = FindDatName(pInfo->pDependentFiles);
  if (name.empty()) {
    // Nothing tells the cache's model apart: it stays as it is.
    DebugPrint("CPrinterData::WriteModelData(): no model-data DAT file among the dependent files\n");
    return true;
  }
  name = name.substr(0, name.find_last_of(u'.'));
  size_t first = 0;
  while (first < name.size() && !IsDigit(name[first])) ++first;
  const std::u16string digits = name.substr(first);
  if (ModelDataRecord* pHeader = pd->GetModelHeader()) {
    if (digits.size() >= 4 && IsDigit(digits[1]) && IsDigit(digits[2]) && IsDigit(digits[3])) {
      const ModelHeader header(pHeader);
      const int series = DigitValue(digits[1]);
      const int number = DigitValue(digits[2]) * 10 + DigitValue(digits[3]);
      if (static_cast<DWORD>(series) == header.DeviceClassNibble() && number == header.ModelNumber()) return true;
    }
  }

  WCHAR szFolder[MAX_PATH] = {};
  const HRESULT hr = SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, reinterpret_cast<HANDLE>(-1),
                                      SHGFP_TYPE_CURRENT, szFolder);
  if (FAILED(hr) || !szFolder[0]) return false;
  std::u16string folder = std::u16string(szFolder) + u"\\Morvade";
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    DebugPrint("CPrinterData::WriteModelData() : Cannot create directory\n");
  const std::u16string cache = folder + u"\\" + dataFile.substr(0, dot) + u".bin";
  DeleteFileW(cache.c_str());
  if (GetFileAttributesW(cache.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return pd->ReloadModelData();
}

bool EnsurePaperPreferences(CPrinterData* pd) {
  if (!pd) return false;
  CPrintAndPagePreferenceManager manager(pd);
  DWORD dwPage = 0, dwPrint = 0;
  PaperSizeUseEntry* pPage = manager.GetPreferences(kPageSizePreference, &dwPage);
  PaperSizeUseEntry* pPrint = manager.GetPreferences(kPrintSizePreference, &dwPrint);
  const bool bBoth = pPage && pPrint;
  free(pPage);
  free(pPrint);
  if (bBoth) return true;
  return manager.InitializePreferences();
}

}  // namespace zv::ui
