// CPrinterData: the default printer setup record, and the defaults that a
// record converted from an older layout gets for the fields added since.
//
// Every default comes from one of four places: fixed values, the model
// header of the printer's model data, the printer-data values
// "ZvTabOptions" and "ZvQPDefault" that the installer or the administrator
// write, and the system (Windows version, user-interface language).
//
// Model-header notation in the comments: Hn is the 32-bit flag word and Wn
// the 16-bit word at byte offset n of the header record (its 12-byte record
// header included).
#include <cstring>
#include <memory>
#include <new>

#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/model_header_words.h"

namespace {

constexpr DWORD Bit(int n) { return 1u << n; }

constexpr char kTabOptionsValue[] = "ZvTabOptions";
constexpr char kQuickPrintDefaultValue[] = "ZvQPDefault";
constexpr WCHAR kDefaultPolicyManagerPort[] = u"9094";

constexpr WORD kLanguageEnglishUs = 1033;
constexpr BYTE kLanguageByteChinese = 0xC0;

// Device-option ids that stand for the storage options of the device.
constexpr WORD kOptionStorage2 = 1024;   // flag word bit 2
constexpr WORD kOptionStorage1a = 1023;  // flag word bit 1
constexpr WORD kOptionStorage1b = 7021;
constexpr WORD kOptionStorage1c = 6813;  // bit 21 instead on models with H214 bit 26
constexpr WORD kOptionStorage21 = 6814;  // flag word bit 21
constexpr DWORD kDeviceOptionIdOffset = 14;
constexpr DWORD kMemoryIdOffset = 14;

// Bits of the flag word at +8.
constexpr DWORD kStorageFlags = Bit(1) | Bit(2) | Bit(21);

using HeaderWords = ModelHeaderWords;
namespace mh = model_header;

void SetBit(DWORD* pWord, int n, bool bOn) {
  if (bOn)
    *pWord |= Bit(n);
  else
    *pWord &= ~Bit(n);
}

void SetBit16(WORD* pWord, int n, bool bOn) {
  if (bOn)
    *pWord = static_cast<WORD>(*pWord | Bit(n));
  else
    *pWord = static_cast<WORD>(*pWord & ~Bit(n));
}

// The job-storage word at +368 as the storage flags of +8 make it: bit 1
// with a storage option, else bit 2; bit 3 always; bits 0, 4 and 5 clear.
WORD JobStorageWord(WORD wOld, DWORD dwOptionFlags) {
  WORD w = static_cast<WORD>(wOld & ~0x3Fu);
  w = static_cast<WORD>(w | Bit(3) | ((dwOptionFlags & kStorageFlags) ? Bit(1) : Bit(2)));
  return w;
}

}  // namespace

PRINTER_SETUP* CPrinterData::CreateDefaultSetup() {
  ZV_TRACE_SCOPE("CPrinterData::CreateDefaultSetup()");
  try {
    ReplacePrinterSetup(nullptr, 0);
    const ModelDataRecord* pHeader = GetModelHeader();
    if (!pHeader) {
      DebugPrint("CPrinterData::CreateDefaultSetup(): Error - MD_BASE NULL!\n");
      return nullptr;
    }
    const HeaderWords h(pHeader);

    std::unique_ptr<BYTE[]> pBytes(new (std::nothrow) BYTE[kPrinterSetupSize]());
    if (!pBytes) return nullptr;
    auto* pSetup = reinterpret_cast<PRINTER_SETUP*>(pBytes.get());
    pSetup->dwSize = kPrinterSetupSize;
    pSetup->dwVersion = kPrinterSetupVersion;

    // Device and output flags.
    DWORD f8 = 0;
    if (h.Has(mh::kFirstOptionStandardWhenInstalled)) {
      f8 |= Bit(6) | Bit(0) | Bit(1);
    } else {
      SetBit(&f8, 0, h.Has(mh::kDuplexStandard));
      if (h.DefaultStorageOption() == 1) {
        f8 |= Bit(2);
      } else if (h.DefaultStorageOption() == 2) {
        f8 |= Bit(1);
      } else if (h.Has(mh::kRamDisk)) {
        pSetup->dwRamDiskSize = h.RamDefaultSize() ? h.RamDefaultSize() : 12;
      }
    }
    SetBit(&f8, 17, IsWinVistaOrLater() && h.Has(mh::kAutoConfigTool));
    f8 |= Bit(4);
    SetBit(&f8, 5, h.Has(mh::kJobRetentionStorage));
    f8 |= Bit(11);
    SetBit(&f8, 12, !h.Has(mh::kUncheckAppIgnore));
    SetBit(&f8, 18, h.Has(mh::kSkipBlankPage));
    pSetup->wFinisherType =
        (h.Has(mh::kFirstOptionStandardWhenInstalled) || h.Has(mh::kInstalledOptionsStandard)) ? 0 : 1;

    // The second flag word and the fixed administrator fields.
    pSetup->dwUserLangID = 9;
    pSetup->bUserSetChange = 0;
    DWORD f16 = 0;
    SetBit(&f16, 2, h.DeviceCode() == 17);
    pSetup->sAdminFlags.bFixedCode = 1;
    f16 |= Bit(5) | Bit(6) | Bit(11) | Bit(21);
    pSetup->dwProfileFlags |= Bit(1);
    pSetup->dwOptions1316 |= Bit(0);
    DWORD dwTab = 0;
    DWORD cb = sizeof(dwTab);
    f16 |= (GetPrinterRegData(kTabOptionsValue, &dwTab, &cb) && cb == sizeof(dwTab)) ? (dwTab & 3u) << 8 : Bit(8);
    DWORD dwQuick = 0;
    cb = sizeof(dwQuick);
    if (GetPrinterRegData(kQuickPrintDefaultValue, &dwQuick, &cb) && cb == sizeof(dwQuick) && (dwQuick & 1u))
      f16 |= Bit(10);
    pSetup->sAdminFlags.dwFlags = f16;

    // Installed device options: a start value plus one amount (added, not
    // OR-ed), or the model's own default mask.
    DWORD mask = h.Has(mh::kFirstOptionStandard) ? 1 : 0;
    if (h.Has(mh::kFirstOptionStandardWhenInstalled))
      mask += 1;
    else if (h.Has(mh::kInstalledOptionsStandard))
      mask += 874;
    else if (h.DefaultStorageOption() == 1)
      mask += 32;
    else if (h.DefaultStorageOption() == 2)
      mask += 64;
    if (h.CustomDeviceOption() != 0) {
      const bool bExceptionModel = h.DeviceClass() == 2 && h.ModelNumber() == 19 && h.PrintSpeed() == 20;
      if (bExceptionModel) {
        if (LOBYTE(GetLanguageId()) != kLanguageByteChinese) mask = h.CustomDeviceOption();
      } else {
        mask = h.CustomDeviceOption();
        SetBit(&f8, 0, h.Has(mh::kStandardDuplexUnit));
      }
    }
    pSetup->dwInstalledOptions = mask;
    const INT nOptions = GetMDRecordCount(MD_SECTION_DEVICE_OPTION);
    for (INT i = 0; i < nOptions; ++i) {
      const ModelDataRecord* pOption = GetMDRecord(MD_SECTION_DEVICE_OPTION, static_cast<WORD>(i));
      if (!pOption) continue;
      const bool bInstalled = i < 32 && ((mask >> i) & 1u);
      switch (ReadMDField<WORD>(pOption, kDeviceOptionIdOffset)) {
        case kOptionStorage2:
          SetBit(&f8, 2, bInstalled);
          break;
        case kOptionStorage1c:
          SetBit(&f8, 1, bInstalled);
          if (h.Has(mh::kHardDiskBySize) && bInstalled) {
            f8 &= ~Bit(1);
            f8 |= Bit(21);
          }
          break;
        case kOptionStorage1a:
        case kOptionStorage1b:
          SetBit(&f8, 1, bInstalled);
          break;
        case kOptionStorage21:
          SetBit(&f8, 21, bInstalled);
          break;
        default:
          break;
      }
    }
    pSetup->dwOptionFlags = f8;

    const ModelDataRecord* pMemory = GetMDRecord(MD_SECTION_MEMORY, 0);
    pSetup->dwInstalledMemory = pMemory ? ReadMDField<WORD>(pMemory, kMemoryIdOffset) : 0;
    if (h.Has(mh::kGdiModeForcedPcl5e) || (h.Has(mh::kGdiModeDefaultPcl5eHigh) && !h.Has(mh::kGdiModeDefaultPcl5eLow)))
      pSetup->dwRasterFlags |= Bit(0);

    // The default PDL: the record number goes to +192, the PDL id to +193.
    const DWORD dwPdl = GetDefaultPDL(&pSetup->bPdlModuleNo);
    pSetup->bPdlId = static_cast<BYTE>(dwPdl);
    if (dwPdl == 8 || dwPdl == 9) pSetup->dwRasterFlags |= Bit(0);

    // The remaining fixed fields.
    const WORD wLanguage = GetLanguageId();
    pSetup->bRenderModuleNo = 1;
    pSetup->dwPdlOptionFlags |= Bit(0);
    pSetup->dwPdlFeatures = (pSetup->dwRasterFlags & Bit(0)) ? 0x200005FCu : 0x240007FFu;
    pSetup->wPclXlOptions = static_cast<WORD>(Bit(2) | (h.Has(mh::kGdiModeForcedPcl5e) ? Bit(8) : 0));
    pSetup->wPdlOptions216 = static_cast<WORD>(Bit(2));
    pSetup->wPdlOptions224 = static_cast<WORD>(Bit(2));
    pSetup->wTpdlOptions = static_cast<WORD>(Bit(2));
    pSetup->wOptions236 = 3;
    pSetup->wOptions240 = 1;
    pSetup->bOption242 = 100;
    pSetup->sUnits = wLanguage == kLanguageEnglishUs ? 0 : 2;
    pSetup->wJobStorageFlags = JobStorageWord(0, f8);
    pSetup->wSetupLangID = wLanguage;
    pSetup->wPdfFlags = 5;
    pSetup->wPdfMarker = 1;
    pSetup->wPdfEncryption = 1;
    pSetup->dwPdfSaveOptions = 0x100;
    static_assert(sizeof(kDefaultPolicyManagerPort) <= sizeof(pSetup->wPort));
    std::memcpy(pSetup->wPort, kDefaultPolicyManagerPort, sizeof(kDefaultPolicyManagerPort));
    pSetup->bPolicyNotifyFixed = 1;
    pSetup->bJobEmailOption = 1;
    pSetup->dwXpsSaveOptions = 0x100;

    ReplacePrinterSetup(std::move(pBytes), kPrinterSetupSize);
    KeepLoadedPrinterSetup();
    return m_pPrinterSetup;
  } catch (...) {
    DebugPrint(" *** CreateDefaultSetup() Caught any exception! \n");
    return nullptr;
  }
}

void CPrinterData::UpgradeSetupDefaults(PRINTER_SETUP* pSetup, DWORD v) {
  ZV_TRACE_SCOPE("CPrinterData::UpgradeSetupDefaults()");
  if (!pSetup) return;
  const HeaderWords h(GetModelHeader());
  DWORD& f8 = pSetup->dwOptionFlags;
  DWORD& f16 = pSetup->sAdminFlags.dwFlags;

  if (v <= 264) {
    pSetup->wOptions236 = static_cast<WORD>((pSetup->wOptions236 & 0xFF00u) | 3u);
    pSetup->wOptions238 = 0;
    pSetup->wOptions240 = 1;
    pSetup->bOption242 = 100;
  }
  if (v <= 265) f8 &= ~Bit(10);
  if (v <= 269 || !(pSetup->wJobStorageFlags & (Bit(0) | Bit(3) | Bit(4))))
    pSetup->wJobStorageFlags = JobStorageWord(pSetup->wJobStorageFlags, f8);
  pSetup->wSetupLangID = GetLanguageId();
  if (v <= 269) {
    f8 &= ~Bit(13);
    SetBit(&f8, 12, !h.Has(mh::kUncheckAppIgnore));
  }
  if (v <= 270) {
    SetBit16(&pSetup->wTpdlOptions, 1, false);
    std::memset(pSetup->abOptions376, 0, sizeof(pSetup->abOptions376));
    pSetup->dwOptions408 = 0;
  }
  if (v >= 272) f8 &= ~Bit(14);
  if (v < 278) pSetup->wPdfFlags = static_cast<WORD>(pSetup->wPdfFlags | Bit(0) | Bit(2));
  if (v < 279) SetBit(&f8, 17, IsWinVistaOrLater() && h.Has(mh::kAutoConfigTool));
  if (v < 281) {
    f16 &= ~(Bit(8) | Bit(9) | Bit(10));
    DWORD dwTab = 0;
    DWORD cb = sizeof(dwTab);
    f16 |= (GetPrinterRegData(kTabOptionsValue, &dwTab, &cb) && cb == sizeof(dwTab)) ? (dwTab & 3u) << 8 : Bit(8);
    DWORD dwQuick = 0;
    cb = sizeof(dwQuick);
    if (GetPrinterRegData(kQuickPrintDefaultValue, &dwQuick, &cb) && cb == sizeof(dwQuick) && (dwQuick & 1u))
      f16 |= Bit(10);
  }
  if (v < 285) f16 |= Bit(21);
  if (v < 276) f16 |= Bit(5) | Bit(6);
  if (v < 285) SetBit(&f8, 18, h.Has(mh::kSkipBlankPage));
  if (v < 290) {
    // The print-management settings start again: no server, no port, no
    // user and no password.
    pSetup->bInstallVqpm = 0;
    pSetup->bVqpm = 0;
    pSetup->wszVqpmUserName[0] = u'\0';
    std::memset(pSetup->abVqpmPassword, 0, sizeof(pSetup->abVqpmPassword));
    pSetup->wServername[0] = u'\0';
    pSetup->wPort[0] = u'\0';
    pSetup->bPolicyRestrictPrint = 0;
    pSetup->bPolicyNotifyFixed = 1;
    pSetup->dwPolicyNotifyRefuse = 0;
    pSetup->dwPolicyManagerAuthentication = 0;
  }
  if (v < 292) pSetup->bDisplayAccountInfoAfterPrint = 0;
  if (v < 293) pSetup->bCustomMediaNames = 0;
  MarkIdTrackingChecked(pSetup);
  if (v < 295) {
    SetBit16(&pSetup->wXpsSaveFlags, 0, false);
    SetBit16(&pSetup->wXpsSaveFlags, 1, false);
    pSetup->dwXpsSaveOptions = (pSetup->dwXpsSaveOptions & 0xFFFF0000u) | 0x100u;
    std::memset(pSetup->wszXpsFolder, 0, sizeof(pSetup->wszXpsFolder));
  }
  if (h.Has(mh::kOemModel) && h.ModelCode() == 1 && pSetup->dwVersion > 295) {
    pSetup->bInstallVqpm = 0;
    pSetup->bVqpm = 0;
  }
  if (v < 306) {
    // The user name and department moved from their short fields.
    static_assert(sizeof(pSetup->szUserNameOld) < sizeof(pSetup->szUserName));
    std::memset(pSetup->szUserName, 0, sizeof(pSetup->szUserName));
    std::memcpy(pSetup->szUserName, pSetup->szUserNameOld,
                strnlen(pSetup->szUserNameOld, sizeof(pSetup->szUserNameOld)));
    std::memset(pSetup->szDepartment, 0, sizeof(pSetup->szDepartment));
    std::memcpy(pSetup->szDepartment, pSetup->szDepartmentOld,
                strnlen(pSetup->szDepartmentOld, sizeof(pSetup->szDepartmentOld)));
  }
  if (v < 305) pSetup->bAutoDetectSiteServer = 0;
}
