// CPrinterData: merging a caller's DEVMODE into the current one, the
// conversion worker behind the spooler's DEVMODE conversion, and the
// conversion of private data by the control-set collections.
//
// A caller's DEVMODE (from an application, a remote client, a stored value or
// a profile) is never trusted: it passes the entry check of devmode_check.h
// and is then copied into a working DEVMODE of exactly its own size (the
// public part widened to 220 bytes where needed). Everything after that works
// on the copy, reads private blocks only through the bounded lookups, and
// reads or writes a pdMain field only where it lies inside the block (older
// layouts are shorter).
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "framework/debug.h"
#include "framework/devmode_check.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/errors.h"

namespace {

constexpr WORD kSpecVersion400 = 0x400;
constexpr WORD kSpecVersionCurrent = 0x401;
constexpr char kDuplexDefaultValue[] = "ZVDuplexDefault";
constexpr char kDefaultSettingValue[] = "DefaultSetting";

// dmTTOption values.
constexpr SHORT kTTOptionBitmap = 1;
constexpr SHORT kTTOptionDownload = 2;
constexpr SHORT kTTOptionDownloadOutline = 4;

// ---- pdMain fields, bounded by the block's own size -------------------------------

template <typename T>
bool ReadMain(const PrivateBlockHeader* pMain, size_t offset, T* pValue) {
  if (!pMain || offset + sizeof(T) > pMain->dwSize) return false;
  std::memcpy(pValue, reinterpret_cast<const BYTE*>(pMain) + offset, sizeof(T));
  return true;
}

template <typename T>
bool WriteMain(PrivateBlockHeader* pMain, size_t offset, T value) {
  if (!pMain || offset + sizeof(T) > pMain->dwSize) return false;
  std::memcpy(reinterpret_cast<BYTE*>(pMain) + offset, &value, sizeof(T));
  return true;
}

constexpr size_t kMainDuplexFlags = offsetof(PDMAIN, Duplex.wFlags);
constexpr size_t kMainDuplex = offsetof(PDMAIN, Duplex.wDuplex);
constexpr size_t kMainBooklet = offsetof(PDMAIN, Booklet.wFlags);
constexpr size_t kMainPagesPerSheet = offsetof(PDMAIN, Nup.wPagesPerSheet);
constexpr size_t kMainSourceGeometry = offsetof(PDMAIN, wSourceGeometry);

bool IsConvertibleMain(const PrivateBlockHeader* pMain) {
  return pMain && pMain->dwSignature == kPrivateBlockSignature && pMain->wVersion >= kPdMainOldestVersion &&
         pMain->wVersion <= kPdMainVersion;
}

// ---- The working copy of a caller's DEVMODE ------------------------------------

struct WorkingDevMode {
  std::unique_ptr<BYTE[]> bytes;
  DEVMODEW* get() const { return reinterpret_cast<DEVMODEW*>(bytes.get()); }
};

// Checks a caller's DEVMODE and copies it. The copy has dmSize 220: a
// DEVMODE of dmSpecVersion 0x400 with 212 bytes (and, on systems
// before Windows Vista, any other public size) is widened, its private area
// moved to byte 220. Null when the DEVMODE fails the check or its public
// size cannot be used.
WorkingDevMode MakeWorkingCopy(const void* pInput, size_t cbInput, bool bVistaOrLater) {
  WorkingDevMode work;
  DWORD cbDevMode = 0;
  if (!IsDevModeWithinBuffer(pInput, cbInput, DevModeCharSet::kWide, &cbDevMode)) {
    DebugPrint(" *** CPrinterData: the DEVMODE does not fit the %u bytes received\n", static_cast<unsigned>(cbInput));
    return work;
  }
  const auto* pBytes = static_cast<const BYTE*>(pInput);
  DEVMODEW header;
  std::memcpy(&header, pBytes, offsetof(DEVMODEW, dmFields));
  const WORD wSize = header.dmSize;
  const WORD wExtra = header.dmDriverExtra;

  const bool bV400 = header.dmSpecVersion == kSpecVersion400 && wSize == kDevModeWPublicSizeV400;
  if (wSize != kDevModeWPublicSize && !bV400 && bVistaOrLater) {
    DebugPrint(" *** CPrinterData: DEVMODE with dmSize %u refused\n", static_cast<unsigned>(wSize));
    return work;
  }

  const DWORD cbWork = DWORD{kDevModeWPublicSize} + wExtra;
  work.bytes.reset(new (std::nothrow) BYTE[cbWork]());
  if (!work.bytes) return work;
  const DWORD cbPublic = wSize < kDevModeWPublicSize ? wSize : kDevModeWPublicSize;
  std::memcpy(work.bytes.get(), pBytes, cbPublic);
  std::memcpy(work.bytes.get() + kDevModeWPublicSize, pBytes + wSize, wExtra);
  DEVMODEW* pWork = work.get();
  pWork->dmSize = kDevModeWPublicSize;
  if (bV400) pWork->dmSpecVersion = kSpecVersionCurrent;
  return work;
}

void LogMainHeader(const char* pszTitle, const PrivateBlockHeader* pMain) {
  DebugPrint("%s", pszTitle);
  DebugPrint("     pdHdr->dwSize: %d \n", static_cast<int>(pMain->dwSize));
  DebugPrint("     pdHdr->wVersion: %d \n", static_cast<int>(pMain->wVersion));
  DebugPrint("     expected pdHdr->dwSize: %d \n", static_cast<int>(kPdMainSize));
  DebugPrint("     expected pdHdr->wVersion: %d \n", static_cast<int>(kPdMainVersion));
}

// Copies the public fields of a merge: the paper length and width always,
// every other field only when its dmFields bit is set. DM_POSITION stands
// for the eight bytes from dmOrientation on; the form name keeps at most 31
// characters and its terminator. Wide and single-byte DEVMODEs alike.
template <typename DM>
void CopyPublicFields(const DM* pFrom, DM* pTo) {
  const DWORD f = pFrom->dmFields;
  pTo->dmPaperLength = pFrom->dmPaperLength;
  pTo->dmPaperWidth = pFrom->dmPaperWidth;
  if (f & DM_ORIENTATION) pTo->dmOrientation = pFrom->dmOrientation;
  if (f & DM_PAPERSIZE) pTo->dmPaperSize = pFrom->dmPaperSize;
  if (f & DM_SCALE) pTo->dmScale = pFrom->dmScale;
  if (f & DM_POSITION) std::memcpy(&pTo->dmOrientation, &pFrom->dmOrientation, 8);
  if (f & DM_COPIES) pTo->dmCopies = pFrom->dmCopies;
  if (f & DM_DEFAULTSOURCE) pTo->dmDefaultSource = pFrom->dmDefaultSource;
  if (f & DM_PRINTQUALITY) pTo->dmPrintQuality = pFrom->dmPrintQuality;
  if (f & DM_COLOR) pTo->dmColor = pFrom->dmColor;
  if (f & DM_DUPLEX) pTo->dmDuplex = pFrom->dmDuplex;
  if (f & DM_YRESOLUTION) pTo->dmYResolution = pFrom->dmYResolution;
  if (f & DM_TTOPTION) pTo->dmTTOption = pFrom->dmTTOption;
  if (f & DM_COLLATE) pTo->dmCollate = pFrom->dmCollate;
  if (f & DM_FORMNAME) {
    size_t i = 0;
    for (; i + 1 < CCHFORMNAME && pFrom->dmFormName[i]; ++i) pTo->dmFormName[i] = pFrom->dmFormName[i];
    for (; i < CCHFORMNAME; ++i) pTo->dmFormName[i] = 0;
  }
  if (f & DM_LOGPIXELS) pTo->dmLogPixels = pFrom->dmLogPixels;
  if (f & DM_BITSPERPEL) pTo->dmBitsPerPel = pFrom->dmBitsPerPel;
  if (f & DM_PELSWIDTH) pTo->dmPelsWidth = pFrom->dmPelsWidth;
  if (f & DM_PELSHEIGHT) pTo->dmPelsHeight = pFrom->dmPelsHeight;
  if (f & DM_DISPLAYFLAGS) pTo->dmDisplayFlags = pFrom->dmDisplayFlags;
  if (f & DM_ICMMETHOD) pTo->dmICMMethod = pFrom->dmICMMethod;
  if (f & DM_ICMINTENT) pTo->dmICMIntent = pFrom->dmICMIntent;
  if (f & DM_MEDIATYPE) pTo->dmMediaType = pFrom->dmMediaType;
  if (f & DM_DITHERTYPE) pTo->dmDitherType = pFrom->dmDitherType;
}

// Writes a DEVMODE (cbPublic + cbPrivate bytes at pFrom) into an output of
// cbOutput bytes. When the output is smaller and an input is given, it is
// cut to the input's sizes (the public part to a smaller input dmSize, which
// then also gives dmSpecVersion and dmDriverVersion; the private area to a
// smaller dmDriverExtra); in any case nothing is written past the output.
template <typename DM>
void CopyDevModeOut(const DM* pFrom, DWORD cbPublic, DWORD cbPrivate, const DM* pInput, DM* pOutput,
                    DWORD cbOutput) {
  const DWORD cbFromPublic = cbPublic;
  bool bInputPublic = false;
  if (pInput && cbOutput < cbPublic + cbPrivate) {
    if (pInput->dmSize < cbPublic) {
      cbPublic = pInput->dmSize;
      bInputPublic = true;
    }
    if (pInput->dmDriverExtra < cbPrivate) cbPrivate = pInput->dmDriverExtra;
  }
  if (cbPublic > cbOutput) cbPublic = cbOutput;
  if (cbPrivate > cbOutput - cbPublic) cbPrivate = cbOutput - cbPublic;

  const auto* pSource = reinterpret_cast<const BYTE*>(pFrom);
  auto* pDest = reinterpret_cast<BYTE*>(pOutput);
  std::memmove(pDest, pSource, cbPublic);
  std::memmove(pDest + cbPublic, pSource + cbFromPublic, cbPrivate);
  if (bInputPublic) {
    pOutput->dmSpecVersion = pInput->dmSpecVersion;
    pOutput->dmDriverVersion = pInput->dmDriverVersion;
  }
  pOutput->dmSize = static_cast<WORD>(cbPublic);
  pOutput->dmDriverExtra = static_cast<WORD>(cbPrivate);
}

bool ContainsText(LPCWSTR pszText, std::u16string_view part) {
  return pszText && std::u16string_view(pszText).find(part) != std::u16string_view::npos;
}

}  // namespace

// ---- Merge --------------------------------------------------------------------------

bool CPrinterData::ProcessDevMode(const DEVMODEW* pInput, DWORD cbInput, DEVMODEW* pOutput, DWORD cbOutput,
                                  DWORD dwMode, bool bConvert) {
  WorkingDevMode work;
  if (pInput) {
    work = MakeWorkingCopy(pInput, cbInput, IsWinVistaOrLater());
    if (!work.bytes) return false;
  }
  return ProcessDevModeOn(work.get(), pOutput, cbOutput, dwMode, bConvert);
}

bool CPrinterData::ProcessDevModeOn(DEVMODEW* pWork, DEVMODEW* pOutput, DWORD cbOutput, DWORD dwMode,
                                    bool bConvert) {
  ZV_TRACE_SCOPE("CPrinterData::ProcessDevMode()");
  if (pOutput && cbOutput < kDevModeWPublicSize) return false;
  const bool bVistaOrLater = IsWinVistaOrLater();
  const bool bCopyOut = pOutput && (dwMode & DM_COPY);

  PrivateBlockHeader* pMainIn = nullptr;
  if (pWork) {
    if (pWork->dmOrientation != DMORIENT_PORTRAIT && pWork->dmOrientation != DMORIENT_LANDSCAPE)
      pWork->dmOrientation = DMORIENT_PORTRAIT;
    pMainIn = FindMainPrivateData(pWork);
    if (pMainIn) LogMainHeader("   pDevIn header info:\n", pMainIn);
    // The PDL choice a DEVMODE carries goes into the setup record.
    const PrivateBlockHeader* pPdl = FindPrivateBlockIn(pWork, kBlockIdPdlSetting, 0);
    if (pPdl && pPdl->dwSize >= kPdlSettingBlockSize &&
        reinterpret_cast<const PdlSettingBlock*>(pPdl)->abSetup192[0] != 0)
      OverwritePrinterSetupPDL(pPdl);
  }

  DEVMODEW* pCur = GetDevModeW();
  if (!pCur) return false;

  if (pWork && (dwMode & DM_IN_BUFFER)) {
    const DWORD dwFields = pWork->dmFields;
    if (dwFields & DM_TTOPTION) ApplyTrueTypeOptionRule(pWork);
    if (ContainsText(m_szDriverName, u"Universal") && !GetUniversalOwnDevice() &&
        (pWork->dmTTOption == kTTOptionDownloadOutline || pWork->dmTTOption == kTTOptionDownload))
      pWork->dmTTOption = kTTOptionBitmap;

    // Excel prints booklets on both sides, and N-up pages with pdMain's duplex.
    if (pMainIn && (IsExcelProcess() || ContainsText(m_szProcessPath, u"excel.exe"))) {
      WORD wBooklet = 0;
      DWORD dwDuplexDefault = 0;
      DWORD cb = sizeof(dwDuplexDefault);
      if (ReadMain(pMainIn, kMainBooklet, &wBooklet) && (wBooklet & 0x1u) &&
          GetPrinterRegData(kDuplexDefaultValue, &dwDuplexDefault, &cb) && cb == sizeof(DWORD) &&
          dwDuplexDefault == 1) {
        WORD wDuplex = 0;
        WORD wDuplexFlags = 0;
        if (ReadMain(pMainIn, kMainDuplex, &wDuplex) && ReadMain(pMainIn, kMainDuplexFlags, &wDuplexFlags)) {
          pWork->dmDuplex = DMDUP_HORIZONTAL;
          WriteMain(pMainIn, kMainDuplex,
                    static_cast<WORD>((wDuplex & ~kPdMainDuplexModeMask) | DMDUP_HORIZONTAL));
          WriteMain(pMainIn, kMainDuplexFlags, static_cast<WORD>(wDuplexFlags | 0x1u));
        }
      }
      WORD wDuplex = 0;
      WORD wPages = 0;
      if (ReadMain(pMainIn, kMainDuplex, &wDuplex) && ReadMain(pMainIn, kMainPagesPerSheet, &wPages) &&
          (wDuplex & kPdMainDuplexModeMask) > 1 && wPages > 1)
        pWork->dmDuplex = static_cast<SHORT>(wDuplex & kPdMainDuplexModeMask);
    }

    // The public part of the current DEVMODE must have the current size.
    if (pCur->dmSize != kDevModeWPublicSize || m_cbDevmode < kDevModeWPublicSize) {
      if (!NormalizeDevModeSize()) return false;
      pCur = m_pDevmode;
    }
    CopyPublicFields(pWork, pCur);

    const WORD wExtraIn = pWork->dmDriverExtra;
    if (bConvert && (dwMode & DM_COPY) && wExtraIn > 0 && PrivateAreaSizeOf(pCur) >= wExtraIn) {
      if (IsConvertibleMain(pMainIn) && IsConvertibleMain(FindMainPrivateData(pCur)) && bVistaOrLater) {
        DebugPrint("ProcessDevMode(): copy private data!!!\n");
        ConvertPrivateData(pWork, pCur);
        pCur = GetDevModeW();
        if (!pCur) return false;
      }
    }

    if (wExtraIn > 0) {
      // A private area must start with a sound block; anything else is not
      // the driver's data and gives way to the defaults.
      const auto* pFirst = reinterpret_cast<const PrivateBlockHeader*>(GetPrivateArea(pWork));
      const bool bFirstSound = wExtraIn >= kPrivateBlockHeaderSize && IsPrivateBlockHeaderSound(pFirst) &&
                               pFirst->dwSize <= wExtraIn;
      if (!bFirstSound && bVistaOrLater) {
        DWORD dwSignature = 0;
        if (wExtraIn >= sizeof(dwSignature)) std::memcpy(&dwSignature, pFirst, sizeof(dwSignature));
        DebugPrint("    LOG pdMain->header.dwSignature %x\n", static_cast<unsigned>(dwSignature));
        DebugPrint(" LOG pDevIn->dmDriverExtra %x\n", static_cast<unsigned>(wExtraIn));
        if (!bCopyOut) {
          DebugPrint(" *** exiting ProcessDevMode with false; pDevOut = %d, dwMode is not set with DM_COPY = %d\n",
                     pOutput ? 1 : 0, static_cast<int>(dwMode));
          return false;
        }
        if (!CreateDefaultDevMode()) {
          DebugPrint(" *** LOG CreateDefaultDevMode 2 failed! \n");
          return false;
        }
        CopyCurrentDevModeOut(nullptr, pOutput, cbOutput);
        DebugPrint(" LOG CreateDefaultDevMode 2 OK! ProcessDevMode() returns TRUE \n");
        return true;
      }
      if (bFirstSound && !bConvert) {
        FixDevmode(pWork);
        pCur = GetDevModeW();
        if (!pCur) return false;
      }
    }

    if (m_pMainPrivate) ApplyBrowserColorMode(pCur, m_pMainPrivate);
    SyncResolutionFields();
    DevModeChanged();
  }

  if (bCopyOut) {
    DebugPrint(" pDevOut processing...\n");
    CopyCurrentDevModeOut(pWork, pOutput, cbOutput);
    if (const PrivateBlockHeader* pMainOut = FindMainPrivateData(pOutput))
      LogMainHeader("   pDevOut header info:\n", pMainOut);
  }
  return true;
}

void CPrinterData::CopyCurrentDevModeOut(const DEVMODEW* pInput, DEVMODEW* pOutput, DWORD cbOutput) {
  const DEVMODEW* pCur = m_pDevmode;
  if (!pCur || !pOutput) return;
  const DWORD cbPublic = pCur->dmSize < m_cbDevmode ? pCur->dmSize : m_cbDevmode;
  CopyDevModeOut(pCur, cbPublic, PrivateAreaSizeOf(pCur), pInput, pOutput, cbOutput);
}

bool CPrinterData::ProcessDevModeA(const DEVMODEA* pInput, DWORD cbInput, DEVMODEA* pOutput, DWORD cbOutput,
                                   DWORD dwMode, bool bSkipPrivate) {
  ZV_TRACE_SCOPE("CPrinterData::ProcessDevModeA()");
  // The caller's DEVMODE, checked and copied with a public part of 156 bytes.
  std::unique_ptr<BYTE[]> work;
  DEVMODEA* pWork = nullptr;
  if (pInput) {
    if (!IsDevModeWithinBuffer(pInput, cbInput, DevModeCharSet::kAnsi)) return false;
    DEVMODEA header;
    std::memcpy(&header, pInput, offsetof(DEVMODEA, dmFields));
    const WORD wSize = header.dmSize;
    const WORD wExtra = header.dmDriverExtra;
    work.reset(new (std::nothrow) BYTE[DWORD{kDevModeAPublicSize} + wExtra]());
    if (!work) return false;
    const auto* pBytes = reinterpret_cast<const BYTE*>(pInput);
    std::memcpy(work.get(), pBytes, wSize < kDevModeAPublicSize ? wSize : kDevModeAPublicSize);
    std::memcpy(work.get() + kDevModeAPublicSize, pBytes + wSize, wExtra);
    pWork = reinterpret_cast<DEVMODEA*>(work.get());
    pWork->dmSize = kDevModeAPublicSize;
  }
  if (pOutput && cbOutput < kDevModeAPublicSize) return false;

  DEVMODEA* pCur = GetDevModeA();
  if (!pCur || pCur->dmSize != kDevModeAPublicSize) return false;
  FreeDevModeW();

  if (pWork && (dwMode & DM_IN_BUFFER)) {
    CopyPublicFields(pWork, pCur);
    if (pWork->dmDriverExtra > 0 && !bSkipPrivate) SetPrivateData(GetPrivateArea(pWork), pWork->dmDriverExtra);
    DevModeChanged();
    // A new single-byte copy of the wide DEVMODE (made from the single-byte
    // one when nothing above needed it); the wide one goes again.
    if (!GetDevModeW()) return false;
    FreeDevModeA();
    pCur = DevModeWToA();
    FreeDevModeW();
    if (!pCur) return false;
  }

  if (pOutput && (dwMode & DM_COPY))
    CopyDevModeOut(pCur, pCur->dmSize, pCur->dmDriverExtra, pWork, pOutput, cbOutput);
  return true;
}

// ---- Conversion ----------------------------------------------------------------------

DWORD CPrinterData::JtCDMConvertDevMode(const DEVMODEW* pInput, DWORD cbInput, DEVMODEW* pOutput,
                                        LPDWORD pcbOutput) {
  ZV_TRACE_SCOPE("CPrinterData::JtCDMConvertDevMode()");
  DWORD cbInputDevMode = 0;
  if (!pInput || !pcbOutput || !IsDevModeWithinBuffer(pInput, cbInput, DevModeCharSet::kWide, &cbInputDevMode))
    return ERROR_INVALID_PARAMETER;
  if (!pOutput || *pcbOutput < kDevModeWSize) {
    *pcbOutput = kDevModeWSize;
    return ERROR_INSUFFICIENT_BUFFER;
  }

  DEVMODEW* pDefault = CreateDefaultDevMode();
  if (!pDefault) return ERROR_NOT_ENOUGH_MEMORY;
  if (pOutput->dmDriverVersion != pDefault->dmDriverVersion || pOutput->dmDriverExtra != pDefault->dmDriverExtra)
    return ERROR_INVALID_PARAMETER;
  const DWORD cbDefault = GetDevModeSizeW();
  if (cbDefault != *pcbOutput) {
    DebugPrint("JtCDMConvertDevMode(): buffer is not enough!!! pcbNeeded: %d, m_pDevmode: %d\n",
               static_cast<int>(*pcbOutput), static_cast<int>(cbDefault));
    *pcbOutput = cbDefault;
    return ERROR_INSUFFICIENT_BUFFER;
  }

  // A stored "DefaultSetting" stands in for the caller's DEVMODE once. It is
  // outside data too: it is used only when it passes the entry check.
  const void* pSource = pInput;
  size_t cbSource = cbInput;
  std::unique_ptr<BYTE[]> stored;
  DWORD cbStored = 0;
  DWORD cbWriteBack = 0;
  GetPrinterRegData(kDefaultSettingValue, nullptr, &cbStored);
  if (cbStored > 0) {
    stored.reset(new (std::nothrow) BYTE[cbStored]());
    if (!stored) return ERROR_NOT_ENOUGH_MEMORY;
    DWORD cbRead = cbStored;
    if (!GetPrinterRegData(kDefaultSettingValue, stored.get(), &cbRead) || cbRead != cbStored)
      return ERROR_INVALID_PARAMETER;
    DWORD dwUsedMark = 0;
    if (cbStored >= sizeof(dwUsedMark)) std::memcpy(&dwUsedMark, stored.get(), sizeof(dwUsedMark));
    if (dwUsedMark != 0) {
      DWORD cbStoredDevMode = 0;
      const bool bSound = IsDevModeWithinBuffer(stored.get(), cbStored, DevModeCharSet::kWide, &cbStoredDevMode);
      if (bSound && cbStoredDevMode == cbInputDevMode) {
        pSource = stored.get();
        cbSource = cbStored;
      }
      cbWriteBack = bSound ? cbStoredDevMode : cbStored;
    }
  }
  WorkingDevMode work = MakeWorkingCopy(pSource, cbSource, IsWinVistaOrLater());
  if (cbWriteBack > 0) {
    // Used: its first four bytes become zero.
    std::memset(stored.get(), 0, sizeof(DWORD));
    SetPrinterRegData(kDefaultSettingValue, REG_BINARY, stored.get(), cbWriteBack);
  }
  if (!work.bytes) return ERROR_INVALID_PARAMETER;

  DEVMODEW* pWork = work.get();
  WORD wFirstVersion = 0;
  if (pWork->dmDriverExtra >= kPrivateBlockHeaderSize)
    wFirstVersion = reinterpret_cast<const PrivateBlockHeader*>(GetPrivateArea(pWork))->wVersion;
  if (wFirstVersion >= kPdMainOldestVersion) {
    ProcessDevModeOn(pWork, pOutput, *pcbOutput, DM_IN_BUFFER | DM_COPY, true);
    ConvertPrivateData(pWork, pOutput);
    ApplyPrintPolicies(pOutput);
  }
  return ERROR_SUCCESS;
}

bool CPrinterData::ConvertPrivateData(DEVMODEW* pInput, DEVMODEW* pOutput) {
  ZV_TRACE_SCOPE("CPrinterData::ConvertPrivateData()");
  if (!pInput || !pOutput) return false;
  {
    CControlSetUse use(this);
    if (!use.Load()) return false;
    for (DWORD i = 0; i < GetControlSetCount(); ++i)
      if (CApiCtrlSetCollection* pCollection = GetControlSetAt(i))
        pCollection->ConvertPrivateData(this, pInput, pOutput);
  }
  CopyPrivateBlockById(pInput, pOutput, kBlockIdPdlSetting);
  CopyPrivateBlockBetween(pInput, pOutput, kBlockIdTabPrint);
  CopyPrivateBlockById(pInput, pOutput, kBlockIdSecurityPackage);
  SaveDefaultIfPending();
  return true;
}

bool CPrinterData::FixDevmode(DEVMODEW* pInput) {
  ZV_TRACE_SCOPE("CPrinterData::FixDevmode(DEVMODEW* pDevIn)");
  DEVMODEW* pCur = GetDevModeW();
  if (!pInput || !pCur) return false;
  const DWORD cbCur = GetDevModeSizeW();
  if (cbCur == 0) {
    DebugPrint(" *** LOG Invalid Default Devmode!!! \n");
    return false;
  }
  if (cbCur > kDevModeWSize) {
    DebugPrint(" *** LOG DevMode too BIG!!! \n");
    return false;
  }
  if (cbCur > m_cbDevmode) return false;

  std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[cbCur]);
  if (!copy) return false;
  std::memcpy(copy.get(), pCur, cbCur);
  auto* pCopy = reinterpret_cast<DEVMODEW*>(copy.get());
  ConvertPrivateData(pInput, pCopy);

  pCur = GetDevModeW();
  if (!pCur || DWORD{pCopy->dmSize} + pCopy->dmDriverExtra != cbCur || GetDevModeSizeW() != cbCur ||
      m_cbDevmode < cbCur)
    return false;
  std::memcpy(pCur, pCopy, cbCur);
  ForgetMainPrivateData();

  if (!m_keptSourceMedia.record.empty() || m_keptSourceMedia.pCustom) {
    const ModelDataRecord* pSource = GetSourceMediaSize();
    PrivateBlockHeader* pMain = GetMainPrivateData();
    if (pSource && pMain && (m_nPlatform == kPlatformX86 || m_nPlatform == kPlatformX64) &&
        pSource->dwLength >= 44 && kMainSourceGeometry + 20 <= pMain->dwSize)
      std::memcpy(reinterpret_cast<BYTE*>(pMain) + kMainSourceGeometry, reinterpret_cast<const BYTE*>(pSource) + 24,
                  20);
  }
  return true;
}
