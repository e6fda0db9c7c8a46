// CPrinterData: the system report, one record of what describes the
// computer, the driver and the current print settings, for support
// information and the job header.
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/system_report.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/sysinfo.h"
#include "platform/version.h"

namespace {

constexpr UINT kDriverVersionString = 2001;
// Record offsets.
constexpr DWORD kOptionStringId = 14;  // device option: UI string
constexpr DWORD kRecordNameId = 12;    // media size, type and source: UI string

struct LanguageName {
  const char* id;
  const char16_t* name;
};
// Compared as exact text: the system answers in lower case, so a row
// written in upper case never matches.
constexpr LanguageName kLanguages[] = {
    {"0409", u"English"},   {"040e", u"Hungarian"}, {"040c", u"French"},
    {"0415", u"Polish"},    {"0c0a", u"Spanish"},   {"0419", u"Russion"},
    {"0410", u"Italian"},   {"0405", u"Czech"},     {"041D", u"Swedish"},
    {"0408", u"Greek"},     {"0413", u"Dutch"},     {"0816", u"Portuguese"},
    {"0416", u"Brazilian"}, {"041f", u"Turkish"},   {"040b", u"Finnish"},
    {"0411", u"Japanese"},  {"0414", u"Norwegian"}, {"0412", u"Korean"},
    {"0406", u"Danish"},    {"0407", u"German"},    {"0804", u"Chinese (Simplified)"},
    {"0404", u"Chinese (Traditional)"},             {"0401", u"Arabicn"},
    {"040d", u"Hebrew"},
};

const char16_t* PdlName(BYTE bPdlId) {
  switch (bPdlId) {
    case 0: return u"PclXL";
    case 1: return u"Pcl5C";
    case 2: return u"Pcl5E";
    case 3: return u"Tpdl";
    case 4: return u"Quillcode";
    case 13: return u"OL";
    default: return u"";
  }
}

// Appends text to a report field; what does not fit is left out.
void Append(WCHAR* pszField, std::u16string_view text) {
  const size_t cch = zv::StrLenN(pszField, kSystemReportTextChars);
  if (cch >= kSystemReportTextChars) return;
  zv::StrCopy(pszField + cch, kSystemReportTextChars - cch, text);
}

void Put(WCHAR* pszField, std::u16string_view text) {
  pszField[0] = 0;
  Append(pszField, text);
}

void PutMemory(WCHAR* pszField, SIZE_T cbBytes) {
  const SIZE_T kb = cbBytes / 1024;
  char text[32];
  std::snprintf(text, sizeof(text), "%d K", kb > INT_MAX ? INT_MAX : static_cast<int>(kb));
  Put(pszField, zv::Utf8ToUtf16(text));
}


}  // namespace

SystemReport* CPrinterData::BuildSystemReport() {
  ZV_TRACE_SCOPE("CPrinterData::BuildSystemReport()");
  // The new record is made before the previous one is freed, so that the
  // two are never at the same address.
  std::unique_ptr<SystemReport> pNew(new (std::nothrow) SystemReport());
  m_pSystemReport = std::move(pNew);
  SystemReport* r = m_pSystemReport.get();
  if (!r) return nullptr;

  // The operating system.
  OSVERSIONINFOW vi{};
  vi.dwOSVersionInfoSize = sizeof(vi);
  const bool bVersion = GetVersionExW(&vi) != FALSE;
  const DWORD dwPlatform = bVersion ? vi.dwPlatformId : ~0u;
  if (dwPlatform == VER_PLATFORM_WIN32_NT) {
    if (vi.dwMajorVersion <= 4) {
      Put(r->szOsVersion, u"Microsoft Windows NT ");
    } else if (vi.dwMajorVersion == 5) {
      if (vi.dwMinorVersion == 0) Put(r->szOsVersion, u"Microsoft Windows 2000 ");
      if (vi.dwMinorVersion == 1) Put(r->szOsVersion, u"Microsoft Windows XP ");
      if (vi.dwMinorVersion == 2) Put(r->szOsVersion, u"Microsoft Windows Server 2003 family ");
    }
    char numbers[32];
    std::snprintf(numbers, sizeof(numbers), "%d.%d \n", static_cast<int>(vi.dwMajorVersion),
                  static_cast<int>(vi.dwMinorVersion));
    Append(r->szOsVersion, u"version ");
    Append(r->szOsVersion, zv::Utf8ToUtf16(numbers));
    Put(r->szServicePack, std::u16string_view(vi.szCSDVersion, zv::StrLenN(vi.szCSDVersion, 128)));
    Append(r->szServicePack, u"\n");
  } else if (dwPlatform == VER_PLATFORM_WIN32_WINDOWS) {
    const bool b98 = vi.dwMajorVersion > 4 || (vi.dwMajorVersion == 4 && vi.dwMinorVersion > 0);
    Put(r->szOsVersion, b98 ? u"Microsoft Windows 98 " : u"Microsoft Windows 95 ");
    Put(r->szServicePack, u"N/A ");
  } else if (dwPlatform == VER_PLATFORM_WIN32s) {
    Put(r->szOsVersion, u"Microsoft Win32s ");
    Put(r->szServicePack, u"N/A ");
  }

  // The language of the system's default locale.
  char szLanguage[8] = {};
  if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_ILANGUAGE, szLanguage, sizeof(szLanguage)) > 0) {
    for (const LanguageName& language : kLanguages) {
      if (std::strcmp(language.id, szLanguage) == 0) {
        Put(r->szRegionalSetting, language.name);
        break;
      }
    }
  }

  // The driver's version text.
  WCHAR szText[kSystemReportTextChars] = {};
  GetString(kDriverVersionString, szText, kSystemReportTextChars, nullptr, 0);
  Put(r->szDriverVersion, std::u16string_view(szText, zv::StrLenN(szText, kSystemReportTextChars)));
  Append(r->szDriverVersion, u"\n");

  DEVMODEW* pDevMode = GetDevModeW();
  if (!pDevMode) return nullptr;
  Put(r->szPrinterModel,
      std::u16string_view(pDevMode->dmDeviceName, zv::StrLenN(pDevMode->dmDeviceName, CCHDEVICENAME)));
  Append(r->szPrinterModel, u"\n");

  // Product type.
  if (dwPlatform == VER_PLATFORM_WIN32_WINDOWS) {
    r->nWorkstation = 1;
  } else {
    WCHAR szType[64] = {};
    DWORD cb = sizeof(szType) - sizeof(WCHAR);
    if (GetRegistryData(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\ProductOptions", u"ProductType",
                        szType, &cb)) {
      const std::u16string_view type(szType, zv::StrLenN(szType, 63));
      if (type == u"WINNT" || type == u"WinNT") r->nWorkstation = 1;
      if (type == u"SERVERNT" || type == u"ServerNT") r->nServer = 1;
    }
  }

  MEMORYSTATUS memory{};
  memory.dwLength = sizeof(memory);
  GlobalMemoryStatus(&memory);
  PutMemory(r->szTotalMemory, memory.dwTotalPhys);
  PutMemory(r->szAvailMemory, memory.dwAvailPhys);

  {
    WCHAR szBrowser[kSystemReportTextChars] = {};
    DWORD cb = sizeof(szBrowser) - sizeof(WCHAR);
    if (GetRegistryData(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Internet Explorer", u"Version", szBrowser, &cb)) {
      Put(r->szBrowserVersion, std::u16string_view(szBrowser, zv::StrLenN(szBrowser, kSystemReportTextChars)));
      Append(r->szBrowserVersion, u"\n");
    }
  }

  // Driver kind and port.
  DWORD cbNeeded = 0;
  GetDriverInfo(3, nullptr, 0, &cbNeeded);
  if (cbNeeded >= sizeof(DRIVER_INFO_3W)) {
    std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[cbNeeded]);
    if (!info) return nullptr;
    if (GetDriverInfo(3, info.get(), cbNeeded, &cbNeeded)) {
      r->nUserModeDriver = reinterpret_cast<const DRIVER_INFO_3W*>(info.get())->cVersion == 3 ? 1 : 0;
      r->nKernelModeDriver = r->nUserModeDriver ? 0 : 1;
    }
  }
  cbNeeded = 0;
  GetPrinterInfo(2, nullptr, 0, &cbNeeded);
  if (cbNeeded >= sizeof(PRINTER_INFO_2W)) {
    std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[cbNeeded]);
    if (!info) return nullptr;
    if (GetPrinterInfo(2, info.get(), cbNeeded, &cbNeeded)) {
      const auto* pInfo2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.get());
      if (pInfo2->pPortName) Put(r->szPrintingPort, pInfo2->pPortName);
    }
  }

  // The setup record.
  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  if (!pSetup) return nullptr;
  Put(r->szPdlSelection, PdlName(pSetup->bPdlId));
  r->dwGdiMode = pSetup->dwRasterFlags & 1u;
  r->dwHardDisk = (pSetup->dwOptionFlags >> 1) & 1u;
  r->dwRamDisk = (pSetup->dwOptionFlags >> 2) & 1u;
  r->dwJobAccounting = (pSetup->sAdminFlags.dwFlags >> 2) & 1u;
  const INT nOptions = GetMDRecordCount(MD_SECTION_DEVICE_OPTION);
  for (INT i = 0; i < nOptions && i < 32; ++i) {
    const ModelDataRecord* pOption = GetMDRecord(MD_SECTION_DEVICE_OPTION, static_cast<WORD>(i));
    if (!pOption || !(pSetup->dwInstalledOptions & (1u << i))) continue;
    WCHAR szName[kSystemReportTextChars] = {};
    GetString(ReadMDField<WORD>(pOption, kOptionStringId), szName, kSystemReportTextChars, nullptr, 0);
    const std::u16string_view name(szName, zv::StrLenN(szName, kSystemReportTextChars));
    if (name == u"Side Feeder") r->dwSideFeeder = 1;
    if (name == u"Multi Finisher") r->dwMultiFinisher = 1;
  }

  // The management-code setting.
  const DWORD dwAdmin = pSetup->sAdminFlags.dwFlags;
  if (!r->dwJobAccounting) {
    Put(r->szManagementCode, u" ");
  } else if (pSetup->sAdminFlags.bFixedCode) {
    Put(r->szManagementCode, u"Use Specific Code");
  } else if (pSetup->sAdminFlags.bCodeList) {
    Put(r->szManagementCode, (dwAdmin & (1u << 4)) ? u"Display Code List" : u"Prompt for Code and Validate");
  } else {
    Put(r->szManagementCode, (dwAdmin & (1u << 24)) ? u"Validate user name (computer) or prompt for account ID"
                                                     : u"Prompt for Code");
  }

  // The current settings.
  PrivateBlockHeader* pMainBlock = GetMainPrivateData();
  if (!pMainBlock || pMainBlock->dwSize < kPdMainSize) return nullptr;
  const PDMAIN* pMain = reinterpret_cast<const PDMAIN*>(pMainBlock);
  auto putName = [this](WCHAR* pszField, WORD wSection, WORD wIndex, bool bLineFeed) {
    const ModelDataRecord* pRecord = GetMDRecord(wSection, wIndex);
    if (!pRecord) return;
    WCHAR szName[kSystemReportTextChars] = {};
    GetString(ReadMDField<WORD>(pRecord, kRecordNameId), szName, kSystemReportTextChars, nullptr, 0);
    Put(pszField, std::u16string_view(szName, zv::StrLenN(szName, kSystemReportTextChars)));
    if (bLineFeed) Append(pszField, u"\n");
  };
  putName(r->szPageSize, MD_SECTION_MEDIA_SIZE, pMain->Paper.wPaperSizeIdx, true);
  putName(r->szPrintSize, MD_SECTION_MEDIA_SIZE, pMain->Paper.wDestPaperSizeIdx, true);
  if (pDevMode->dmOrientation == 1) Put(r->szOrientation, u"Portrait");
  if (pDevMode->dmOrientation == 2) Put(r->szOrientation, u"Landscape");
  r->dwRotated = (pMain->dwFlags >> 2) & 1u;
  putName(r->szMediaSource, MD_SECTION_PAPER_SOURCE, pMain->Paper.wSourceIdx, false);
  putName(r->szMediaType, MD_SECTION_MEDIA_TYPE, pMain->Paper.wMediaTypeIdx, false);
  r->sPagesPerSheet = static_cast<SHORT>(pMain->Nup.wPagesPerSheet);
  r->sScaling = static_cast<SHORT>(pMain->Scale.wScalePercent);
  r->dwDuplex = pMain->Duplex.wFlags & 1u;
  r->dwBooklet = pMain->Booklet.wFlags & 1u;
  r->fGutterLongEdge = static_cast<FLOAT>(pMain->Binding.dGutter);
  r->fGutterShortEdge = static_cast<FLOAT>(pMain->Binding.dGutterY);
  r->dwReduceImageToFit = (pMain->dwFlags & (1u << 17)) ? 0 : 1;
  r->nResolution = pDevMode->dmYResolution;
  r->dwTrueTypeAsOutline = (pDevMode->dmTTOption & 0x6) ? 1 : 0;
  r->dwTrueTypeAsBitmap = (pDevMode->dmTTOption & 0x1) ? 1 : 0;
  r->dwDisableDeviceFonts = (pMain->dwFlags >> 18) & 1u;
  r->dwTextAsBlack = pMain->Graphics.wFlags & 1u;
  r->dwReverseImage = (pMain->Graphics.wFlags >> 1) & 1u;
  r->dwMirrorPrinting = (pMain->Graphics.wFlags >> 2) & 1u;
  r->sCopies = static_cast<SHORT>(pMain->wCopies);
  r->dwCollate = (pMain->dwFlags >> 7) & 1u;
  r->dwReverseOrder = (pMain->dwFlags >> 3) & 1u;
  r->dwWatermark = zv::BlockField<DWORD>(FindPrivateBlockById(pDevMode, kBlockIdWatermark), 20) != 0 ? 1 : 0;
  r->dwPrologueEpilogue = zv::BlockField<DWORD>(FindPrivateBlockById(pDevMode, kBlockIdPrologEpilog), 16) != 0 ? 1 : 0;
  return r;
}
