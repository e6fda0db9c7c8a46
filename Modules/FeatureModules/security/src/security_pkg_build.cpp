// The security feature set's package: binding the builder of the driver
// folder, the two-call exchange with it and the reuse of a package over
// pages, and the output: the package as built, or laid over the page as a
// PCL XL raster pattern or as one bitmap.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/model_header.h"
#include "framework/module_mgr_impl.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/resource_handler.h"
#include "framework/security_package_settings.h"
#include "platform/clock.h"
#include "platform/loader.h"
#include "platform/locale.h"
#include "platform/screen.h"
#include "platform/msgbox.h"
#include "platform/no_coverage.h"
#include "platform/winuser.h"
#include "security/security_module.h"
#include "security/security_pkg.h"
#include "security/security_image_sources.h"

namespace {

constexpr UINT kStringEmbedCaption = 8330;
constexpr UINT kStringEmbedError = 8331;
constexpr UINT kStringEmbedFallback = 8332;
constexpr DWORD kAdminMonoLock = 1u << 7;        // PRINTER_SETUP sAdminFlags.dwFlags
constexpr DWORD kOptionColourLock = 1u << 10;    // PRINTER_SETUP dwOptionFlags

bool IsPclXl(INT nPdlCode) { return nPdlCode == 0 || nPdlCode == 13; }

// Writes the low byte first: -40 becomes 0xFFD8 and goes out as D8 FF. Values outside the signed
// 16-bit range lose their upper bits.
void Put16(std::vector<BYTE>& v, INT x) {
  const auto u = static_cast<WORD>(static_cast<SHORT>(x));
  v.push_back(static_cast<BYTE>(u & 0xFF));
  v.push_back(static_cast<BYTE>(u >> 8));
}

void PutBytes(std::vector<BYTE>& v, std::initializer_list<BYTE> b) { v.insert(v.end(), b); }

// BoundingBox (x1, y1, x2, y2) as a signed 16-bit box.
void PutBox(std::vector<BYTE>& v, INT x1, INT y1, INT x2, INT y2) {
  v.push_back(0xE3);
  Put16(v, x1);
  Put16(v, y1);
  Put16(v, x2);
  Put16(v, y2);
}

// Bytes in a row of one-bit pixels, rounded up to a multiple of four: 32 pixels need 4 bytes, 33
// need 8.
size_t Stride1(INT x) { return (static_cast<size_t>(x) + 31) / 32 * 4; }

}  // namespace

// The name goes out without a terminator, so its length has to stand in front of it.
std::vector<BYTE> SecurityRemoveFontSequence(const char* pszName) {
  std::vector<BYTE> v;
  const size_t n = std::strlen(pszName);
  PutBytes(v, {0xC8, 0xC1});
  Put16(v, static_cast<INT>(n));
  v.insert(v.end(), pszName, pszName + n);
  PutBytes(v, {0xF8, 0xA8, 0x55});
  return v;
}

// Holds one builder at a time: a request for the other kind frees the current one first, so a
// function pointer taken from it must not be kept. On failure both the handle and m_nBuilderKind
// end as empty.
bool CSecurityPkg::LoadBuilder(INT nKind) {
  if (m_hBuilder && m_nBuilderKind != nKind) FreeBuilder();
  if (m_hBuilder) return true;
  if (!m_pPrinterData || (nKind != kSecurityTypeWatermark && nKind != kSecurityTypeIDTracking)) return false;
  char szFolder[401] = {};
  CopyStringA(szFolder, m_pPrinterData->GetDriverDirectory(), false);
  std::string folder(szFolder);
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder.push_back('\\');
  const std::vector<const char*> names =
      nKind == kSecurityTypeWatermark
          ? std::vector<const char*>{kSecurityWatermarkBuilder, kSecurityWatermarkBuilderFallback}
          : std::vector<const char*>{kSecurityIDTrackingBuilder};
  // The watermark builder has a second file name that is tried when the first does not load. ID
  // tracking has a single name.
  for (const char* pszName : names) {
    m_hBuilder = LoadLibraryA((folder + pszName).c_str());
    if (m_hBuilder) break;
  }
  m_nBuilderKind = m_hBuilder ? nKind : 0;
  return m_hBuilder != nullptr;
}

void CSecurityPkg::FreeBuilder() {
  if (m_hBuilder) FreeLibrary(m_hBuilder);
  m_hBuilder = nullptr;
  m_nBuilderKind = 0;
}

// m_params.pOutput points into m_pOutput, so the two must be cleared together. Otherwise the
// parameters would keep an address in freed memory.
void CSecurityPkg::ReleaseOutput() {
  delete[] m_pOutput;
  m_pOutput = nullptr;
  m_cbOutput = 0;
  m_params.pOutput = nullptr;
}

void CSecurityPkg::ReleaseFooter() {
  delete[] m_pFooter;
  m_pFooter = nullptr;
  m_cbFooter = 0;
}

// Covers both forms of a held composition, the bitmap and the raw pattern bits. They share the
// size fields, which go back to 0 with them.
void CSecurityPkg::ReleaseComposition() {
  delete m_pComposeBitmap;
  m_pComposeBitmap = nullptr;
  delete[] m_pComposeBits;
  m_pComposeBits = nullptr;
  m_nComposeWidth = m_nComposeHeight = 0;
}

// A failed write is logged and not returned, so callers carry on with the rest of the package.
// Empty data is ignored.
void CSecurityPkg::WriteJob(const void* pData, size_t cb) {
  if (!m_pJob || !pData || !cb) return;
  if (!m_pJob->WritePrinterData(pData, static_cast<DWORD>(cb)))
    DebugPrint("CSecurityPkg: the job did not take %u bytes of the package\n", static_cast<unsigned>(cb));
}

void CSecurityPkg::ShowBuilderMissing(const char* pszFile) {
  std::string caption = std::string("Cannot load ") + pszFile;
  char szText[MAX_PATH] = {};
  std::snprintf(szText, sizeof(szText), "%s", kSecurityModuleFilePattern);
  if (CModuleMgr* pMgr = m_pPrinterData ? m_pPrinterData->GetModuleMgr() : nullptr) {
    // This pszFile hides the parameter of the same name. The caption was already made from the
    // parameter, so the title names the builder and the text names the module.
    if (LPCSTR pszFile = pMgr->GetModNameA(kSecurityModuleFilePattern); pszFile && pszFile[0])
      std::snprintf(szText, sizeof(szText), "%s", pszFile);
  }
  MessageBoxA(GetActiveWindow(), szText, caption.c_str(), MB_ICONERROR);
}

// Returns 1 when BuildPackage succeeds, even if it hands back no bytes: an overprinted PCL XL
// package has been written by ComposePackage by then. Returns 0 when the build fails or no builder
// can be loaded; the second case also shows a message.
INT CSecurityPkg::EmitPackage(INT nPdlCode, INT nType) {
  if ((m_hBuilder && m_nBuilderKind == nType) || LoadBuilder(nType)) {
    BYTE* pData = nullptr;
    DWORD cbData = 0;
    if (!BuildPackage(nPdlCode, nType, &pData, &cbData, false)) return 0;
    if (pData && cbData) WriteJob(pData, cbData);
    return 1;
  }
  if (m_pPrinterData && m_pPrinterData->GetModuleMgr() &&
      (nType == kSecurityTypeWatermark || nType == kSecurityTypeIDTracking))
    ShowBuilderMissing(nType == kSecurityTypeWatermark ? kSecurityWatermarkBuilderFallback
                                                       : kSecurityIDTrackingBuilder);
  return 0;
}

// Fills the parameters if needed, works out the page, then either reuses the last package or calls
// the builder twice, once for the sizes and once for the data. A buffer returned through ppData
// stays owned by the object and lasts until the next ReleaseOutput, so the caller must not free
// it.
bool CSecurityPkg::BuildPackage(INT nPdlCode, INT nKind, BYTE** ppData, DWORD* pcbData, bool bCalibration) {
  if (ppData) *ppData = nullptr;
  if (pcbData) *pcbData = 0;
  // The builder is not loaded here; EmitPackage calls LoadBuilder first.
  if (!m_hBuilder) return false;
  if (m_bCancelled) return false;
  if (!m_pStrings && m_pJob) EnsureStrings();
  if (m_pPrinterData) m_pdMain = reinterpret_cast<PDMAIN*>(m_pPrinterData->GetMainPrivateData());

  bool bRebuild = m_bRebuildRequested || m_params.nKind == 0;
  if (bRebuild) {
    m_bRebuildRequested = false;
    // A false result from FillParams stops the build only when it goes together with a cancel. The
    // old footer is dropped because it belongs to the earlier text.
    if (!FillParams(&m_params, nPdlCode, nKind, bCalibration) && m_bCancelled) return false;
    ReleaseFooter();
  }
  // This runs before the reuse test below, so the mask is made for reused packages too.
  if (nKind == kSecurityTypeIDTracking) BuildPageMask(&m_params);

  // Page geometry in device pixels.
  const INT nCalibrationMode = bCalibration ? 1 : 0;
  if (bCalibration && m_pPrinterData) {
    // The sample sheet: Letter for the North American languages, else A4.
    const WORD wLanguage = m_pPrinterData->GetLanguageId();
    const WORD wWanted = (wLanguage == 1033 || wLanguage == 4105 || wLanguage == 3084) ? 1 : 9;
    const ModelDataRecord* pQ = m_pPrinterData->GetCurrentQualityRecord();
    const LONGLONG xr = pQ ? ReadMDField<WORD>(pQ, 14) : 0, yr = pQ ? ReadMDField<WORD>(pQ, 16) : 0;
    const ModelHeader header(ModelHeaderRecord());
    const ModelDataRecord* pFound = nullptr;
    // Walks the media records until the wanted paper is found. The end of the list or an id of 541
    // and up stops the search, and pFound then stays null.
    for (WORD i = 0;; ++i) {
      const ModelDataRecord* pMedia = m_pPrinterData->GetMDRecord(3, i);
      if (!pMedia) break;
      const WORD wId = ReadMDField<WORD>(pMedia, 16);
      if (wId >= 541) break;
      if (wId != wWanted) continue;
      pFound = pMedia;
      m_ptOrigin = {static_cast<LONG>(ReadMDField<WORD>(pMedia, 28) * 72 / 254),
                    static_cast<LONG>(ReadMDField<WORD>(pMedia, 30) * 72 / 254)};
      // The paper size is scaled by the units the model header gives; a unit of 0 leaves the side
      // at 0 and avoids the division.
      const LONGLONG ux = header.MediaUnitX(), uy = header.MediaUnitY();
      m_sizePage = {static_cast<LONG>(ux ? ReadMDField<WORD>(pMedia, 32) * xr / ux : 0),
                    static_cast<LONG>(uy ? ReadMDField<WORD>(pMedia, 34) * yr / uy : 0)};
      // The offsets are in tenths of a millimetre: 254 of them are one inch, which gives 600
      // pixels at 600 per inch.
      m_ptOffset = {static_cast<LONG>(ReadMDField<WORD>(pMedia, 24) * xr / 254),
                    static_cast<LONG>(ReadMDField<WORD>(pMedia, 26) * yr / 254)};
      break;
    }
    // The old layout must go before the pointer is replaced. The parameters only borrow the new
    // one, and m_pCalibration remains its owner.
    FreeCalibrationLayout(m_pCalibration);
    m_pCalibration = pFound ? BuildCalibrationLayout(pFound) : nullptr;
    m_params.wm.pCalibrationSample = m_pCalibration;
  }
  if (!bCalibration) {
    // The page the hook was given, else the printable area of the settings load.
    if (m_rcPage.right > m_rcPage.left && m_rcPage.bottom > m_rcPage.top) {
      m_ptOrigin = {m_rcPage.left, m_rcPage.top};
      m_sizePage = {m_rcPage.right - m_rcPage.left, m_rcPage.bottom - m_rcPage.top};
    } else if (m_sizePrintable.cx > 0 && m_sizePrintable.cy > 0) {
      m_ptOrigin = {0, 0};
      m_sizePage = m_sizePrintable;
    }
  }
  // The first normal page after a sample sheet frees the layout and also clears the borrowed
  // pointer, which the builder would otherwise still be given.
  if (!bCalibration && m_dwLastKind == kSecurityPackageWatermark && m_pCalibration) {
    FreeCalibrationLayout(m_pCalibration);
    m_pCalibration = nullptr;
    m_params.wm.pCalibrationSample = nullptr;
  }
  const bool bLastMerged = m_bLastOverprint && m_dwLastKind != 0;
  // A merged package needs its held composition for reuse. If that is gone, the builder has to run
  // again. The flag is set after the FillParams step, so the parameters stay as they are.
  if (bLastMerged && !HasCompositionBitmap() && IsPclXl(nPdlCode)) bRebuild = true;

  const bool bSameSize = m_lCachedWidth == m_sizePage.cx && m_lCachedHeight == m_sizePage.cy;
  // Reuse needs the same page size, the same calibration mode and no pending rebuild. A merged
  // package is then composed again from the held data, with the footer and the removal of its font
  // written after it; another package is handed back as it was built.
  if (bSameSize && nCalibrationMode == m_nCalibrationMode && !m_bRebuildNextPage && !bRebuild) {
    if (m_params.bOverprint && IsPclXl(nPdlCode)) {
      ComposePackage(m_pOutput, m_cbOutput, static_cast<INT>(m_params.nOutWidth),
                     static_cast<INT>(m_params.nOutHeight), m_ptOrigin.x, m_ptOrigin.y,
                     m_ptOrigin.x + m_sizePage.cx, m_ptOrigin.y + m_sizePage.cy, m_params.nColorClass, nPdlCode,
                     false);
      if (nKind == kSecurityTypeWatermark && m_pFooter && m_cbFooter) {
        WriteJob(m_pFooter, m_cbFooter);
        const auto seq = SecurityRemoveFontSequence(kSecFontFooter);
        WriteJob(seq.data(), seq.size());
      }
    } else {
      if (ppData) *ppData = m_pOutput;
      if (pcbData) *pcbData = m_cbOutput;
    }
    return true;
  }

  // Build.
  const bool bWatermark = nKind == kSecurityTypeWatermark;
  bool bResend = !bRebuild && bWatermark &&
                 (nCalibrationMode != m_nCalibrationMode || !bSameSize) && m_params.bOverprint &&
                 m_params.wm.wszFooter[0];
  // The size and mode are stored here so that the test above can compare the next page with them.
  m_nCalibrationMode = nCalibrationMode;
  m_lCachedWidth = m_sizePage.cx;
  m_lCachedHeight = m_sizePage.cy;
  const ModelDataRecord* pQuality = m_pPrinterData ? m_pPrinterData->GetCurrentQualityRecord() : nullptr;
  const LONGLONG xRes = pQuality ? ReadMDField<WORD>(pQuality, 14) : 0;
  const LONGLONG yRes = pQuality ? ReadMDField<WORD>(pQuality, 16) : 0;
  // Rounds to the nearest point, and does so alike on both sides of zero: at 600 per inch, 100
  // pixels give 12 and -100 give -12. A resolution of 0 gives 0.
  auto toPoints = [](LONGLONG v, LONGLONG res) -> INT {
    if (res <= 0) return 0;
    const LONGLONG p = v * 72;
    return static_cast<INT>(p >= 0 ? (p + res / 2) / res : -((-p + res / 2) / res));
  };
  m_params.nPageLeft = toPoints(m_ptOrigin.x, xRes);
  // The right edge is converted from the sum of origin and width, not added up from two rounded
  // values, so the rounding error stays within one conversion.
  m_params.nPageRight = toPoints(static_cast<LONGLONG>(m_ptOrigin.x) + m_sizePage.cx, xRes);
  m_params.nPageTop = toPoints(m_ptOrigin.y, yRes);
  m_params.nPageBottom = toPoints(static_cast<LONGLONG>(m_ptOrigin.y) + m_sizePage.cy, yRes);
  m_params.nOffsetX = m_ptOffset.x;
  m_params.nOffsetY = m_ptOffset.y;
  m_params.nStatus = 0;
  ReleaseOutput();
  m_params.cbOutput = 0;
  if (bWatermark) m_params.wm.bCalibration = bCalibration ? 1 : 0;

  std::vector<BYTE> prefix;
  // If the previous package was a watermark that was not merged, its fonts are removed ahead of
  // the new one. The footer font is in the list only if that package had a footer.
  if (bRebuild && !bLastMerged && m_dwLastKind == kSecurityPackageWatermark && IsPclXl(nPdlCode)) {
    for (const char* pszFont : {kSecFontText, kSecFontPattern}) {
      const auto seq = SecurityRemoveFontSequence(pszFont);
      prefix.insert(prefix.end(), seq.begin(), seq.end());
    }
    if (m_bLastFooter) {
      const auto seq = SecurityRemoveFontSequence(kSecFontFooter);
      prefix.insert(prefix.end(), seq.begin(), seq.end());
    }
  }
  // The new package is not overprinted, so the composition held for the last one has no further
  // use.
  if (bLastMerged && !m_params.bOverprint) ReleaseComposition();

  auto pfn = reinterpret_cast<PFN_CreateSecurityPackageData>(GetProcAddress(m_hBuilder, kCreateSecurityPackageDataName));
  if (!pfn) {
    DebugPrint("CSecurityPkg::BuildPackage - the builder has no %s\n", kCreateSecurityPackageDataName);
    // A builder without the entry point counts as success with no data, so EmitPackage writes
    // nothing and goes on.
    return true;
  }
  // First call.
  const bool bCustom = bWatermark && m_params.wm.nDesign == 23;
  // For this call the builder sees design 0, or 14 on a sample sheet, in place of 23. The 23 is
  // put back straight after, because ComposePackage and ComposeBitmapForm test for it.
  if (bCustom) m_params.wm.nDesign = bCalibration ? 14 : 0;
  // A null output pointer makes this the size call. The replies used below are cbOutput,
  // nOutWidth, nOutHeight, nStatus and the size of the footer.
  m_params.pOutput = nullptr;
  pfn(&m_params);
  if (bCustom) m_params.wm.nDesign = 23;
  // These three values describe the package for the next page, where they decide on the reuse, the
  // font removals and the release of the composition.
  m_bLastOverprint = m_params.bOverprint != 0;
  m_dwLastKind = m_params.nKind;
  m_bLastFooter = m_params.nKind == kSecurityPackageWatermark && m_params.wm.wszFooter[0];

  bool bFallback = false;
  // Shows a message from the string resources. The forced conversion goes through the system code
  // page even when the object has none of its own.
  auto box = [&](UINT uText, UINT uType) {
    CSPKGSettings settings(m_pPrinterData, kSPKGKindWatermark);
    char16_t wszText[401] = {}, wszCaption[401] = {};
    char szText[401] = {}, szCaption[401] = {};
    settings.GetResString(uText, wszText, nullptr);
    settings.GetResString(kStringEmbedCaption, wszCaption, nullptr);
    CopyStringA(szText, wszText, true);
    CopyStringA(szCaption, wszCaption, true);
    return MessageBoxA(GetActiveWindow(), szText, szCaption, uType);
  };
  if (m_params.nKind == kSecurityPackageIDTracking) {
    if (m_params.idt.bVerify && m_bShowVerification) {
      char sz[96];
      std::snprintf(sz, sizeof(sz), "Threshold: %u, actually embedded: %u", m_params.idt.nThreshold,
                    m_params.idt.nEmbeddedCount);
      MessageBoxA(GetActiveWindow(), sz, "ID Tracking Info", MB_OK);
    }
    if (m_params.nStatus == kSecurityStatusTooFewDots) {
      // Cancel sets m_bCancelled, which makes OnPdlEvent and this method return early until
      // ResetForJob clears it. With OK the build goes on, and bFallback changes the layout below.
      if (box(kStringEmbedFallback, MB_OKCANCEL) == IDCANCEL) {
        m_bCancelled = true;
        return false;
      }
      bFallback = true;
    } else if (m_params.nStatus != 0) {
      box(kStringEmbedError, MB_OK);
      m_bCancelled = true;
      return false;
    }
  }

  if (m_params.cbOutput > 0) {
    // A merged package is drawn and not handed back as bytes, so the font removals cannot travel
    // in front of it. They are written to the job now, and the empty prefix then lets the package
    // start at m_pOutput.
    if (m_params.bOverprint && !prefix.empty()) {
      WriteJob(prefix.data(), prefix.size());
      prefix.clear();
    }
    const size_t cbAll = static_cast<size_t>(m_params.cbOutput) + prefix.size() + 1;
    m_pOutput = new (std::nothrow) BYTE[cbAll]();
    if (!m_pOutput) return false;
    if (!prefix.empty()) std::memcpy(m_pOutput, prefix.data(), prefix.size());
    const DWORD cbPackage = m_params.cbOutput;
    // The builder writes behind the prefix, so removals and package form one run of bytes in
    // m_pOutput.
    m_params.pOutput = m_pOutput + prefix.size();
    BYTE* pFooterBuffer = nullptr;
    // The footer gets a buffer of the size from the first call. If the allocation fails the
    // pointer is null, and the footer steps below are passed over.
    if (bWatermark && m_params.bOverprint && m_params.wm.wszFooter[0] && m_params.wm.cbFooterData > 0) {
      pFooterBuffer = new (std::nothrow) BYTE[m_params.wm.cbFooterData]();
      m_params.wm.pFooterData = pFooterBuffer;
    }
    // Second call.
    pfn(&m_params);
    m_params.cbOutput = cbPackage;  // the capacity stays what the first call reported
    if (m_params.bOverprint && IsPclXl(nPdlCode)) {
      const WORD wSavedMode = m_idTracking.wMode;
      // After the fallback the composition uses wMode 1 for this package. The stored mode is put
      // back right after, so the loaded definition does not change.
      if (bFallback) m_idTracking.wMode = 1;
      ComposePackage(m_params.pOutput, cbPackage, static_cast<INT>(m_params.nOutWidth),
                     static_cast<INT>(m_params.nOutHeight), m_ptOrigin.x, m_ptOrigin.y,
                     m_ptOrigin.x + m_sizePage.cx, m_ptOrigin.y + m_sizePage.cy, m_params.nColorClass, nPdlCode,
                     true);
      if (bFallback) m_idTracking.wMode = wSavedMode;
      // The package is kept for the next page's composition.
      m_cbOutput = cbPackage;
      // The reuse path reads the package from m_pOutput, so its data has to begin there.
      if (m_params.pOutput != m_pOutput) {
        std::memmove(m_pOutput, m_params.pOutput, cbPackage);
        m_params.pOutput = m_pOutput;
      }
      if (bWatermark && pFooterBuffer) {
        WriteJob(pFooterBuffer, m_params.wm.cbFooterData);
        ReleaseFooter();
        // The buffer changes owner: m_pFooter keeps it for later pages. The local pointer is set
        // to null so that the delete[] below does not free it. ReleaseFooter comes first to free
        // the footer of the last package.
        m_pFooter = pFooterBuffer;
        m_cbFooter = m_params.wm.cbFooterData;
        pFooterBuffer = nullptr;
        m_params.wm.pFooterData = nullptr;
        const auto seq = SecurityRemoveFontSequence(kSecFontFooter);
        WriteJob(seq.data(), seq.size());
      }
    } else {
      // The count covers the prefix and the package, since the caller writes both from the one
      // buffer.
      m_cbOutput = cbPackage + static_cast<DWORD>(prefix.size());
      if (ppData) *ppData = m_pOutput;
      if (pcbData) *pcbData = m_cbOutput;
    }
    delete[] pFooterBuffer;
    // Whether the footer buffer was kept or freed, the parameters no longer refer to it.
    if (bWatermark) m_params.wm.pFooterData = nullptr;
  }

  if (bWatermark) {
    m_bRebuildNextPage = bResend;
    if (m_params.bOverprint) m_bRebuildNextPage = false;
    m_params.wm.bResend = 0;
  } else {
    m_bRebuildNextPage = false;
  }
  return true;
}

// Tells ComposePatternForm which form of white to send. A device without colour, an
// administrator's lock or a locked colour option settles it first; after that the job's colour
// mode decides, where mode 3 counts only with its 0x40 flag.
bool CSecurityPkg::IsMonochromeWhiteBox() const {
  const ModelHeader header(ModelHeaderRecord());
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!header.IsColorDevice()) return true;
  if (pSetup && (pSetup->sAdminFlags.dwFlags & kAdminMonoLock)) return true;
  if (header.HonoursColourLockOption() && pSetup && (pSetup->dwOptionFlags & kOptionColourLock)) return true;
  const WORD wMode = m_pdMain ? (m_pdMain->Color.wColorMode & 7) : 0;
  if (wMode == 2) return true;
  if (wMode == 3 && m_pdMain && (m_pdMain->Color.wFlags & 0x40)) return true;
  return false;
}

void CSecurityPkg::ComposePackage(const BYTE* pData, DWORD cbData, INT w, INT h, INT left, INT top, INT right,
                                  INT bottom, DWORD nColorClass, INT nPdlCode, bool bNew) {
  if (m_pComposeBits || m_pComposeBitmap) {
    // A held pattern of another size is dropped. One of the same size is refreshed in place, which
    // spares the allocation. On a reused page, where bNew is false, the bits stay as they are.
    if (pData && m_pComposeBits && (w != m_nComposeWidth || h != m_nComposeHeight))
      ReleaseComposition();
    else if (bNew && pData && m_pComposeBits)
      std::memcpy(m_pComposeBits, pData, std::min<size_t>(cbData, Stride1(w) * static_cast<size_t>(h)));
  }
  const INT W = right - left, H = bottom - top;
  if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return;
  // A builder's reply is outside input: the package must hold the rows it promises.
  if (pData && static_cast<size_t>(cbData) < Stride1(w) * static_cast<size_t>(h)) {
    DebugPrint("CSecurityPkg::ComposePackage - the package is shorter than its %d x %d pattern\n", w, h);
    return;
  }
  if (!pData && !m_pComposeBits && !m_pComposeBitmap) return;
  // The bitmap form is taken when repeating a pattern gains little. A 4800 x 6400 page holds a
  // 2400 x 3200 pattern 4 times by area, so the pattern form is used; a 3200 x 4000 pattern gives
  // 2 and goes out as a bitmap. Preview, design 23 and code 13 use the bitmap regardless of size.
  const bool bBitmap = m_bPreview || m_params.wm.nDesign == 23 || w >= W || h >= H ||
                       (static_cast<LONGLONG>(W) * H) / (static_cast<LONGLONG>(w) * h) < 3 || nPdlCode == 13;
  if (bBitmap)
    ComposeBitmapForm(pData, w, h, W, H, nColorClass, bNew);
  else
    ComposePatternForm(pData, w, h, W, H, nColorClass);
}

// Writes the page as one stream of commands: clip, white areas and colours first, then the pattern
// in strips, each strip followed by the fills that use it. A strip replaces the one before it, so
// its fills must be written before the next strip.
void CSecurityPkg::ComposePatternForm(const BYTE* pData, INT w, INT h, INT W, INT H, DWORD nColorClass) {
  const size_t stride = Stride1(w);
  // pData is copied only when no bits are held yet. Later pages send the strips from the held
  // copy.
  if (!m_pComposeBits) {
    m_pComposeBits = new (std::nothrow) BYTE[stride * static_cast<size_t>(h)];
    if (!m_pComposeBits) return;
    std::memcpy(m_pComposeBits, pData, stride * static_cast<size_t>(h));
    m_nComposeWidth = w;
    m_nComposeHeight = h;
  }
  std::vector<BYTE> v;
  // Clip to the page.
  PutBytes(v, {0xC0, 0x00, 0xF8, 0x53});
  PutBox(v, 0, 0, W, H);
  PutBytes(v, {0xF8, 0x42, 0x68});

  const bool bIDTracking = m_nBuilderKind == kSecurityTypeIDTracking;
  const bool bMono = IsMonochromeWhiteBox();
  auto whiteBox = [&](INT x1, INT y1, INT x2, INT y2) {
    if (bMono)
      PutBytes(v, {0x85, 0xC0, 0xFF, 0xF8, 0x09, 0x63});
    else
      PutBytes(v, {0x85, 0xC8, 0xC1, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xF8, 0x0B, 0x63});
    PutBytes(v, {0xC0, 0x00, 0xF8, 0x05, 0x79, 0xC0, 0xF0, 0xF8, 0x2C, 0x7B});
    PutBox(v, x1, y1, x2, y2);
    PutBytes(v, {0xF8, 0x42, 0xA0});
  };
  const WORD wMode = bIDTracking ? m_idTracking.wMode : 0;
  // Clears the top right corner for the single pattern shown there. With W 4800 and w 400 the box
  // runs from x 4336 to 4800, which leaves 32 pixels on either side of the pattern.
  if (bIDTracking && wMode == 1) whiteBox(W - w - 64, 0, W, h + 64);
  if (bIDTracking && wMode == 2) {
    // Clears the strips to the right of and below the shrunken page. With a factor of 0.9 and W
    // 4800, the right strip starts at 4320. The factor comes from BuildAndScale.
    whiteBox(static_cast<INT>(m_fScale * static_cast<float>(W)), 0, W, H);
    whiteBox(0, static_cast<INT>(m_fScale * static_cast<float>(H)), W, H);
  }
  // Class 1 prints cyan, 2 magenta and 3 yellow, made by leaving one of red, green and blue at 0.
  // Other classes stay black.
  BYTE r = 0, g = 0, b = 0;
  if (nColorClass == 1) g = b = 255;
  else if (nColorClass == 2) r = b = 255;
  else if (nColorClass == 3) r = g = 255;
  PutBytes(v, {0x85, 0xC0, 0x02, 0xF8, 0x03, 0xC0, 0x02, 0xF8, 0x02, 0xC8, 0xC1, 0x06, 0x00, r, g, b, 0xFF, 0xFF,
               0xFF, 0xF8, 0x06, 0x6A, 0xC0, 0x01, 0xF8, 0x2D, 0x7C, 0xC0, 0x01, 0xF8, 0x2D, 0x78, 0xC0, 0xA0,
               0xF8, 0x2C, 0x7B});
  WriteJob(v.data(), v.size());

  // Tile origins.
  INT x0 = 0, y0 = 0, nCounter = 1;
  if (bIDTracking) {
    // The first tile starts off the page so that its last 56 pixels show: a width of 400 gives
    // -344, and the next tile starts at 56.
    x0 = 56 - w;
    y0 = 56 - h;
    if (wMode == 1 || wMode == 2) {
      // Places a tile 32 pixels from the right edge and steps back to the first one at or before
      // 0. With W 4800 and w 400, t goes from 4368 down to 368 and x0 becomes -32; the tile at
      // 4368 then sits inside the white box.
      INT t = W - w - 32;
      while (t > w) t -= w;
      x0 = t - w;
    }
    // The second tile row starts at 32, which puts the pattern in the middle of the white box of
    // height h + 64.
    if (wMode == 1) y0 = 32 - h;
    if (wMode == 2) {
      INT t = H - h - 32;
      while (t > h) t -= h;
      y0 = t - h;
    }
  } else {
    if (h < H) {
      // One tile row is centred on the page, and the loop steps up from it to the first row. With
      // H 6400 and h 1000, c goes 2700, 1700, 700, so y0 is -300 and nCounter is 3.
      INT c = H / 2 - h / 2;
      while (c > h) {
        c -= h;
        // Counting the steps keeps the centre row on an even number, and so unshifted. In the
        // example the rows at -300, 700, 1700 and 2700 get 3, 4, 5 and 6; the centre row at 2700
        // is 6.
        ++nCounter;
      }
      y0 = c - h;
      if (const ModelDataRecord* pDest = m_pPrinterData ? m_pPrinterData->GetDestMediaSize() : nullptr) {
        const WORD wId = ReadMDField<WORD>(pDest, 16);
        if (wId == 3 || wId == 5) y0 -= m_rcPage.top;
      }
    } else {
      y0 = -((h - H) / 2);
    }
    if (w < W) {
      // The columns are centred in the same way. No counter is needed, as the sideways shift
      // depends on the row alone.
      INT c = W / 2 - w / 2;
      while (c > w) c -= w;
      x0 = c - w;
    } else {
      x0 = -((w - W) / 2);
    }
  }

  // Paints one band of the page with the pattern last sent. The box has the full page width, so
  // one fill covers the whole row of tiles; ox and oy set where the pattern begins.
  auto fill = [&](INT ox, INT oy, INT y1, INT y2) {
    std::vector<BYTE> f;
    PutBytes(f, {0xC3, 0x01, 0x00, 0xF8, 0x08, 0xD3});
    Put16(f, ox);
    Put16(f, oy);
    PutBytes(f, {0xF8, 0x0C, 0x63, 0xC0, 0x02, 0xF8, 0x03, 0x6A, 0xC0, 0x00, 0xF8, 0x05, 0x79});
    PutBox(f, 0, y1, W, y2);
    PutBytes(f, {0xF8, 0x42, 0xA0});
    WriteJob(f.data(), f.size());
  };

  // The pattern goes out in strips of at most 256 rows: a height of 600 gives 256, 256 and 88.
  const INT nStrip = std::min(h, 256);
  for (INT first = 0; first < h; first += nStrip) {
    const INT n = std::min(nStrip, h - first);
    std::vector<BYTE> head;
    PutBytes(head, {0xC0, 0x00, 0xF8, 0x62, 0xC0, 0x01, 0xF8, 0x64, 0xC1});
    Put16(head, w);
    PutBytes(head, {0xF8, 0x6C, 0xC1});
    Put16(head, n);
    PutBytes(head, {0xF8, 0x6B, 0xD1});
    Put16(head, w);
    Put16(head, n);
    PutBytes(head, {0xF8, 0x67, 0xC3, 0x01, 0x00, 0xF8, 0x69, 0xC0, 0x00, 0xF8, 0x68, 0xB3, 0xC0, 0x00, 0xF8,
                    0x65, 0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1});
    Put16(head, n);
    PutBytes(head, {0xF8, 0x63, 0xB4, 0xFA});
    const DWORD cb = static_cast<DWORD>(stride * static_cast<size_t>(n));
    // The byte count goes out low byte first and has to match the strip exactly, since the raw
    // rows follow it with no other mark.
    for (int k = 0; k < 4; ++k) head.push_back(static_cast<BYTE>(cb >> (8 * k)));
    WriteJob(head.data(), head.size());
    WriteJob(m_pComposeBits + stride * static_cast<size_t>(first), cb);
    const BYTE end = 0xB5;
    WriteJob(&end, 1);
    // A pattern that fits in one strip repeats down the page by itself, so a single fill is
    // enough. A watermark cannot use this, because its odd rows are shifted.
    if (bIDTracking && n == h) {
      fill(x0, y0, 0, H);
      continue;
    }
    INT nRow = nCounter;
    // This strip belongs at the same height in each tile row, so y moves on by the full h and not
    // by the height of the strip.
    for (INT y = y0 + first; y < H; y += h, ++nRow) {
      // Passes over a band that lies wholly above the page. A band that is partly visible is still
      // drawn and cut by the clip box.
      if (y + n < 0) continue;
      // Odd rows of a watermark move left by half a tile, which gives a brick layout. ID tracking
      // rows stay aligned.
      const INT ox = (!bIDTracking && (nRow & 1)) ? x0 - w / 2 : x0;
      fill(ox, y, y, std::min(y + n, H));
    }
  }
}

namespace {

// Floor division and a non-negative remainder.
ZV_NO_COVERAGE INT FloorDiv(INT a, INT b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// C++ division rounds towards zero, so -1 / 8 is 0. FloorDiv gives -1 and Modulo(-1, 8) gives 7,
// which keeps tiles above or left of the first one in step. The divisor must be positive.
ZV_NO_COVERAGE INT Modulo(INT a, INT b) { return a - FloorDiv(a, b) * b; }

// The start of a tile row: the pattern column at the rectangle's left edge
// when one tile starts at W/2 - w/2, rounded down to a whole byte.
INT CentredTileStart(INT w, INT W) {
  // With W 4800 and w 700, p goes 2050, 1350, 650. The left edge thus lies at pattern column 50,
  // which is rounded down to 48.
  INT p = W / 2 - w / 2;
  while (p > w) p -= w;
  return 8 * ((w - p) / 8);
}

// The four fittings of a pattern to a page-sized target.
enum class Fit { Centre, Tiles, Rows, Columns };

// Where each target pixel takes its pattern bit from, for one fitting.
struct FitPlan {
  Fit fit;
  // Pixel values worked out once by FitSecurityPattern. Tiles uses tileStart and halfTile, Columns
  // uses tileStart, and Rows uses rowCut and rowTurn; tileTop is the first row of the centred tile
  // for Tiles and Rows.
  INT tileStart, halfTile, rowCut, rowTurn, tileTop;
};

// Fills the target (white, dStride bytes a row, bottom row first) pixel by
// pixel from the pattern (sStride bytes a row, 0 coloured, 1 white; white
// outside the pattern's bytes).
ZV_NO_COVERAGE void FillFittedTarget(const BYTE* pPattern, size_t sStride, INT w, INT h, INT W, INT H,
                                     const FitPlan& plan, BYTE* pTarget, size_t dStride) {
  // Columns are limited by whole bytes and not by w, so the spare bits in the last byte of a
  // pattern row can be read as pattern.
  const INT rowBytes = (w + 7) / 8;
  const INT rowBits = 8 * rowBytes;
  for (INT t = 0; t < H; ++t) {
    INT sr = 0, k = 0;
    if (plan.fit == Fit::Centre || plan.fit == Fit::Columns) {
      // Centre and Columns place the pattern once in the vertical. If it is 4 rows shorter than
      // the page, sr starts at -2 and the first two rows stay white.
      sr = (h - H) / 2 + t;
    } else {
      // k is the number of the tile row, negative above the centred tile. With h 100 and tileTop
      // 150, row 20 gives k -2 and pattern row 70.
      k = FloorDiv(t - plan.tileTop, h);
      sr = t - plan.tileTop - k * h;
    }
    BYTE* pDst = pTarget + dStride * static_cast<size_t>(H - 1 - t);
    if (sr < 0 || sr >= h) continue;  // a row outside the pattern stays white
    const BYTE* pRow = pPattern + sStride * static_cast<size_t>(sr);
    for (INT x = 0; x < W; ++x) {
      INT sx = 0;
      switch (plan.fit) {
        case Fit::Centre: sx = 8 * ((w - W) / 16) + x; break;
        // The lowest bit of k also marks odd rows when k is negative, so the half-tile shift
        // alternates without a break above the centred tile.
        case Fit::Tiles: sx = Modulo(plan.tileStart + ((k & 1) ? plan.halfTile : 0) + x, w); break;
        // Even rows show the middle of the pattern and may run past its edges, which gives white.
        // Odd rows wrap round at w.
        case Fit::Rows: sx = (k & 1) ? Modulo(plan.rowTurn + x, w) : plan.rowCut + x; break;
        // The column wraps at the end of the row's bytes, so the pattern repeats after rowBits
        // pixels, which can be a few more than w.
        case Fit::Columns: sx = 8 * ((plan.tileStart / 8 + x / 8) % rowBytes) + x % 8; break;
      }
      const bool white = sx < 0 || sx >= rowBits || ((pRow[static_cast<size_t>(sx / 8)] >> (7 - sx % 8)) & 1);
      // The leftmost pixel is the highest bit of its byte. Only coloured pixels are written, so
      // the target has to be white beforehand.
      if (!white) pDst[x / 8] = static_cast<BYTE>(pDst[x / 8] & ~(0x80u >> (x % 8)));
    }
  }
}

}  // namespace

std::vector<BYTE> FitSecurityPattern(const BYTE* pPattern, INT w, INT h, INT W, INT H) {
  // An empty result stands for input that cannot be used. ComposeBitmapForm then sets no new bits.
  if (!pPattern || w <= 0 || h <= 0 || W <= 0 || H <= 0) return {};
  const size_t sStride = Stride1(w), dStride = Stride1(W);
  // Source row and column of each target pixel, by the four fittings.
  Fit fit;
  // On a 4800 x 6400 page, 5000 x 7000 is centred, 2400 x 3200 is tiled, 4900 x 3200 repeats in
  // rows and 2400 x 6500 repeats in columns. The margins of 32 and 8 treat a pattern close to the
  // page size as filling that side.
  if (w > W + 32 && h > H + 8)
    fit = Fit::Centre;
  else if (w < W - 32 && h < H - 8)
    fit = Fit::Tiles;
  else if (w > W - 32)
    fit = Fit::Rows;
  else
    fit = Fit::Columns;
  const INT s = static_cast<INT>(dStride);
  const INT tileStart = CentredTileStart(w, W);
  // Half a tile: whole bytes, plus four bits when half the width is no whole byte.
  const INT halfTile = 8 * (w / 16) + ((w & 0xE) ? 4 : 0);
  // Half of what the pattern has beyond the target row, in whole bytes: a width of 5000 on a
  // 600-byte row gives 8 * 12 = 96 columns cut on the left. A narrower pattern gives a negative
  // value and so a white edge.
  const INT rowCut = 8 * ((w - 8 * s) / 16);
  // Where the odd rows begin in the pattern, so that the seam between two copies falls near the
  // middle of the page. A width of 5000 on a 600-byte row gives 8 * 325 + 4 = 2604, and the seam
  // is at pixel 2396.
  const INT rowTurn = 8 * (w / 8 - s / 2) + ((w & 8) ? 4 : 0);
  const INT tileTop = H / 2 - h / 2;

  // Starts out white, because FillFittedTarget clears bits and does not set them.
  std::vector<BYTE> target(dStride * static_cast<size_t>(H), 0xFF);
  FillFittedTarget(pPattern, sStride, w, h, W, H, FitPlan{fit, tileStart, halfTile, rowCut, rowTurn, tileTop},
                   target.data(), dStride);
  return target;
}

void CSecurityPkg::ComposeBitmapForm(const BYTE* pData, INT w, INT h, INT W, INT H, DWORD nColorClass, bool bNew) {
  // The drawn size: the pattern's own, cut to the page's rows, unless it
  // differs from the page by more than 32 pixels or 8 rows, when a page-sized
  // target is filled from it.
  const bool bFit = w > W + 32 || w < W - 32 || h > H + 8 || h < H - 8;
  // Without fitting, the width is the pattern's own and can exceed the page by up to 32 pixels;
  // just the rows are cut.
  const INT dw = bFit ? W : w;
  const INT dh = bFit ? H : std::min(h, H);
  const size_t sStride = Stride1(w), dStride = Stride1(dw);
  std::vector<BYTE> target;
  if (bNew && pData && bFit) {
    target = FitSecurityPattern(pData, w, h, W, H);
  } else if (bNew && pData) {
    // The pattern at its own size, cut to the page's rows.
    target.assign(dStride * static_cast<size_t>(dh), 0xFF);
    // The pattern has its top row first and the target its bottom row first, so the rows are
    // stored in reverse.
    for (INT r = 0; r < dh; ++r) {
      BYTE* pDst = target.data() + dStride * static_cast<size_t>(dh - 1 - r);
      if (dw % 32) std::memset(pDst + dStride - 4, 0xFF, 4);
      std::memcpy(pDst, pData + sStride * static_cast<size_t>(r), std::min(sStride, dStride));
    }
  }
  // A held bitmap of another size cannot take the new bits, so it is released here and made again
  // below.
  if (m_pComposeBitmap && (m_nComposeWidth != dw || m_nComposeHeight != dh)) ReleaseComposition();
  // The custom background is put into the finished target, so it works with the final size. A
  // reused page skips this, as the held bitmap already has it.
  if (bNew && m_params.wm.nDesign == 23 && !target.empty() && m_pPrinterData) {
    char16_t wsz[MAX_PATH] = {};
    CopyWatermarkText(wsz, MAX_PATH, m_pPrinterData->GetDriverDirectory());
    std::u16string path(wsz);
    if (!path.empty() && path.back() != u'\\') path.push_back(u'\\');
    for (const char* p = kSecurityCustomBackground; *p; ++p) path.push_back(static_cast<char16_t>(*p));
    LoadBackgroundPattern(path.c_str(), target.data(), dw, dh, true);
  }
  if (!m_pComposeBitmap) {
    // With neither a held bitmap nor new bits there is nothing to draw.
    if (target.empty()) return;
    auto* pBitmap = new (std::nothrow) CObjBitmap();
    if (!pBitmap) return;
    pBitmap->AttachJob(m_pJob, 0);
    // The bitmap becomes a member only after both calls succeed. A failure deletes it here, and a
    // later page can try again.
    if (!pBitmap->ResetFormat(dw, dh, 1, 1) || !pBitmap->SetBits(target.data(), static_cast<DWORD>(target.size()), 0)) {
      delete pBitmap;
      return;
    }
    m_pComposeBitmap = pBitmap;
    m_nComposeWidth = dw;
    m_nComposeHeight = dh;
  } else if (!target.empty()) {
    // New bits go into the held bitmap. On a reused page the target is empty and the old bits are
    // drawn again.
    m_pComposeBitmap->SetBits(target.data(), static_cast<DWORD>(target.size()), 0);
  }
  StretchBltEvent e{};
  e.pSource = m_pComposeBitmap;
  e.pTarget = m_pJob ? m_pJob->GetTargetSurface() : nullptr;
  e.lSrcWidth = dw;
  e.lSrcHeight = dh;
  e.lDstWidth = dw;
  e.lDstHeight = dh;
  e.dwForeRop = 0x00880000;
  e.dwBackRop = 0x00FF0062;
  // Bit 0 of the pattern is the coloured one, so colour entry 0 takes the class colour and entry 1
  // is white. RGBQUAD stores blue first. The table is set on each call, since the class can change
  // while the bits stay.
  if (RGBQUAD* pColors = m_pComposeBitmap->GetColorTable()) {
    BYTE r = 0, g = 0, b = 0;
    if (nColorClass == 1) g = b = 255;
    else if (nColorClass == 2) r = b = 255;
    else if (nColorClass == 3) r = g = 255;
    pColors[0] = RGBQUAD{b, g, r, 0};
    pColors[1] = RGBQUAD{255, 255, 255, 0};
  }
  // Preview draws through the job's renderer, and a print job sends the same event through the
  // printer language object.
  if (m_bPreview) {
    if (CApiRender* pRender = m_pJob ? m_pJob->GetRenderObject() : nullptr) pRender->RenderStretchBlt(&e, 0);
  } else if (m_pPdl) {
    m_pPdl->EmitStretchBlt(1, &e, 0);
  }
}

// Accepts null. The layout owns its texts, labels and font name. The item list has to match the
// fields that BuildCalibrationLayout fills: a text item added there but not here would leak.
void CSecurityPkg::FreeCalibrationLayout(CalibrationLayout* pLayout) {
  if (!pLayout) return;
  CalibrationTextItem* items[] = {&pLayout->title,        &pLayout->printerName,     &pLayout->heading,
                                  &pLayout->dateLine,     &pLayout->versionLine,     &pLayout->noteLine1,
                                  &pLayout->noteLine2,    &pLayout->settingsCaption, &pLayout->colourLabel,
                                  &pLayout->colourName,   &pLayout->patternLabel,    &pLayout->patternName,
                                  &pLayout->shadingLabel, &pLayout->shadingName,     &pLayout->selectionCaption};
  for (CalibrationTextItem* p : items) delete[] p->pText;
  for (CalibrationCell& c : pLayout->cells) delete[] c.pLabel;
  delete[] pLayout->pszFontName;
  delete pLayout;
}

namespace {

// A new UTF-16 copy of a text, owned by the layout.
const char16_t* NewText(const std::u16string& text) {
  // Returns null when memory runs out, so an item of the layout may have no text; delete[] accepts
  // that.
  auto* p = new (std::nothrow) char16_t[text.size() + 1];
  if (!p) return nullptr;
  std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return p;
}

// Rounds halves away from zero, and gives -1 for a divisor of 0. MulDivRound(14, 96, 72) is 1344 /
// 72 = 18.67 and returns 19. The divisor is expected to be positive.
INT MulDivRound(INT a, INT b, INT c) {
  if (c == 0) return -1;
  const LONGLONG p = static_cast<LONGLONG>(a) * b;
  const LONGLONG r = p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c);
  return static_cast<INT>(r);
}

}  // namespace

// Lays out the sample sheet in points, first measured from the top of the page and at the end
// turned into distances from the bottom. The caller owns the result and has to free it with
// FreeCalibrationLayout.
CalibrationLayout* CSecurityPkg::BuildCalibrationLayout(const ModelDataRecord* pMediaSize) {
  if (!m_pPrinterData || !m_pPrinterData->GetModuleMgr()) return nullptr;
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  CResourceHandler* pStrings =
      OpenSecurityModuleStrings(m_pPrinterData, pSetup ? pSetup->bUserSetChange : 0,
                                pSetup ? LOWORD(pSetup->dwUserLangID) : 0, m_bAnsiHost, "BuildCalibrationLayout");
  auto* pLayout = new (std::nothrow) CalibrationLayout{};
  if (!pLayout) {
    delete pStrings;
    return nullptr;
  }
  // Without a string table, each text is empty and the layout is still built, so the sheet keeps
  // its frames and cells.
  auto text = [&](UINT uId) {
    char16_t wsz[401] = {};
    BYTE bWide = 0;
    if (pStrings) pStrings->GetString(static_cast<WORD>(uId), wsz, 401, &bWide, 0);
    return std::u16string(wsz);
  };
  auto item = [&](CalibrationTextItem& it, const std::u16string& t, INT x, INT y, INT size, INT style, INT align) {
    it.pText = NewText(t);
    it.x = x;
    it.y = y;
    it.nFontSize = size;
    it.nStyle = style;
    it.nAlign = align;
  };
  HDC hScreen = GetDC(nullptr);
  const INT nScreenDpi = hScreen ? GetDeviceCaps(hScreen, LOGPIXELSY) : 96;
  // The media fields are in tenths of a millimetre: 42 of them give 12 points.
  const INT X = MulDivRound(ReadMDField<WORD>(pMediaSize, 28), 72, 254);
  // The first line sits below the top margin by 14 scaled with the screen's resolution, which is
  // 19 at 96 per inch. The later lines are placed relative to Y0.
  const INT Y0 = MulDivRound(ReadMDField<WORD>(pMediaSize, 30), 72, 254) + MulDivRound(14, nScreenDpi, 72);

  item(pLayout->title, text(8160), X, Y0, 14, 3, 0);
  char16_t wszPrinter[MAX_PATH] = {};
  CopyWatermarkText(wszPrinter, MAX_PATH, m_pPrinterData->GetFullPrinterName());
  // The last argument goes with the meaning of x: 0 for a left edge, 1 for the middle, as in the
  // heading at X + 270, and 2 for the right edge at X + 540.
  item(pLayout->printerName, wszPrinter, X + 540, Y0, 14, 2, 2);
  pLayout->headingFrame = {X, X + 540, Y0 + 18, Y0 + 45, 1, 0};
  item(pLayout->heading, text(8161), X + 270, Y0 + 20, 21, 3, 1);
  SYSTEMTIME st{};
  GetLocalTime(&st);
  char szDate[32] = {};
  // The date comes in ANSI and is widened by CopyStringW. If formatting fails, the line keeps its
  // caption without a date.
  if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, szDate, sizeof(szDate)) <= 0) szDate[0] = '\0';
  char16_t wszDate[401] = {};
  CopyStringW(wszDate, szDate);
  item(pLayout->dateLine, text(8162) + wszDate, X, Y0 + 49, 9, 3, 0);
  std::u16string version = text(8163);
  if (CModuleMgr* pMgr = m_pPrinterData->GetModuleMgr()) {
    char16_t wszModule[MAX_PATH] = {};
    CopyWatermarkText(wszModule, MAX_PATH, m_pPrinterData->GetDriverDirectory());
    std::u16string path(wszModule);
    if (!path.empty() && path.back() != u'\\') path.push_back(u'\\');
    if (LPCWSTR pszFile = pMgr->GetModNameW(u"VQSP60_%s.dll")) path += pszFile;
    // A version of 0 adds no number. Otherwise the 64 bits hold four 16-bit parts, highest first:
    // 0x0006000100020003 prints as 6.1.2.3.
    if (const ULONGLONG v = pMgr->GetFileVersion(path.c_str())) {
      char sz[64];
      std::snprintf(sz, sizeof(sz), "%u.%u.%u.%u", static_cast<unsigned>(v >> 48), static_cast<unsigned>((v >> 32) & 0xFFFF),
                    static_cast<unsigned>((v >> 16) & 0xFFFF), static_cast<unsigned>(v & 0xFFFF));
      for (const char* q = sz; *q; ++q) version.push_back(static_cast<char16_t>(*q));
    }
  }
  item(pLayout->versionLine, version, X + 540, Y0 + 49, 9, 3, 2);
  item(pLayout->noteLine1, text(8164), X, Y0 + 71, 11, 3, 0);
  item(pLayout->noteLine2, text(8165), X, Y0 + 84, 11, 3, 0);
  for (INT r = 0; r < 3; ++r) {
    for (INT c = 0; c < 3; ++c) {
      CalibrationCell& cell = pLayout->cells[3 * r + c];
      // Cells are stored from 0 and numbered from 1. Row 1, column 2 is stored at 5 and numbered
      // 6; it takes text 8420 and starts at X + 414, Y0 + 289.
      const INT k = 3 * r + c + 1;
      cell.pLabel = NewText(text(static_cast<UINT>(8414 + k)));
      cell.nCell = k;
      cell.x1 = X + 207 * c;
      cell.x2 = cell.x1 + 126;
      cell.y1 = Y0 + 118 + 171 * r;
      cell.y2 = cell.y1 + 126;
      cell.xLabel = cell.x1;
      cell.yLabel = cell.y2 + 4;
      cell.nFontSize = 11;
      cell.nStyle = 3;
    }
  }
  const SecurityWmarkDefinition& d = m_calibration;
  // The contrast picks the marked cell and is held to 8, the last index, so a larger value does
  // not read past the cells.
  const CalibrationCell& sel = pLayout->cells[std::min<DWORD>(d.nContrast, 8)];
  pLayout->selX1 = sel.x1;
  pLayout->selX2 = sel.x2;
  pLayout->selY1 = sel.y1;
  pLayout->selY2 = sel.y2;
  item(pLayout->selectionCaption, text(8167), sel.x1, sel.y2 + 19, 11, 3, 0);
  pLayout->ruleAbove = {X, Y0 + 631, X + 270, Y0 + 631, {}};
  item(pLayout->settingsCaption, text(8166), X, Y0 + 633, 11, 0, 0);
  pLayout->ruleBelow = {X, Y0 + 646, X + 270, Y0 + 646, {}};
  item(pLayout->colourLabel, text(8059), X, Y0 + 648, 11, 3, 0);
  UINT uColour = 1873;
  // Black is named for colour 0, and also when the administrator's lock is on and not released,
  // whatever colour is stored. A colour that is none of the tested ones keeps 1873.
  if (d.crColor == 0 || (pSetup && (pSetup->sAdminFlags.dwFlags & kAdminMonoLock) && m_pdMain && !m_pdMain->bColorLockReleased))
    uColour = 1870;
  else if (d.crColor == 0x00FFFF00)
    uColour = 1875;
  else if (d.crColor == 0x00FF00FF)
    uColour = 1877;
  item(pLayout->colourName, text(uColour), X + 180, Y0 + 648, 11, 3, 0);
  item(pLayout->patternLabel, text(8060), X, Y0 + 661, 11, 3, 0);
  UINT uPattern = 0;
  // The text ids lie in separate ranges: pattern 5 takes 8125 and pattern 20 takes 8372. Values
  // above 21 take the text of the custom pattern.
  if (d.nPattern <= 7) uPattern = 8120 + d.nPattern;
  else if (d.nPattern <= 20) uPattern = 8352 + d.nPattern;
  else if (d.nPattern == 21) uPattern = 8383;
  else uPattern = 8373;  // the custom pattern
  item(pLayout->patternName, text(uPattern), X + 180, Y0 + 661, 11, 3, 0);
  item(pLayout->shadingLabel, text(8131), X, Y0 + 674, 11, 3, 0);
  const UINT uShading = d.nShading == 0 ? 8140 : d.nShading == 2 ? 8144 : 8145;
  item(pLayout->shadingName, text(uShading), X + 180, Y0 + 674, 11, 3, 0);
  pLayout->closingRule = {X, Y0 + 712, X + 540, Y0 + 712, {}};
  pLayout->bFilled = 1;

  // The font face, in ANSI.
  std::u16string face;
  // Language 17 is Japanese and needs a face with its characters. An ANSI host takes the name from
  // the string table.
  if (LOBYTE(m_pPrinterData->GetLanguageId()) == 17)
    face = m_bAnsiHost ? text(1885) : u"Ms UI Gothic";
  else
    face = (m_bAnsiHost || GetPlatformKind() == 1) ? u"Arial" : u"Microsoft Sans Serif";
  char szFace[401] = {};
  CopyStringA(szFace, face.c_str(), false);
  const size_t nFace = std::strlen(szFace);
  // If this allocation fails the layout is still returned, with pszFontName null from the value
  // initialisation.
  if (auto* pFace = new (std::nothrow) char[nFace + 1]) {
    std::memcpy(pFace, szFace, nFace + 1);
    pLayout->pszFontName = pFace;
  }

  // From the top of the page to distances from its bottom.
  const INT Hp = ReadMDField<WORD>(pMediaSize, 16) == 1 ? 792 : 841;
  CalibrationTextItem* items[] = {&pLayout->title,        &pLayout->printerName,     &pLayout->heading,
                                  &pLayout->dateLine,     &pLayout->versionLine,     &pLayout->noteLine1,
                                  &pLayout->noteLine2,    &pLayout->settingsCaption, &pLayout->colourLabel,
                                  &pLayout->colourName,   &pLayout->patternLabel,    &pLayout->patternName,
                                  &pLayout->shadingLabel, &pLayout->shadingName,     &pLayout->selectionCaption};
  // The font size is subtracted too, so y turns from the top of a line into its bottom: 100 with
  // size 11 on Letter becomes 681. This must run once per item, after the layout is complete.
  for (CalibrationTextItem* p : items) p->y = Hp - p->y - p->nFontSize;
  for (CalibrationCell& c : pLayout->cells) {
    c.yLabel = Hp - c.yLabel - c.nFontSize;
    // After the turn y1 is larger than y2, because the upper edge is farther from the bottom of
    // the page.
    c.y1 = Hp - c.y1;
    c.y2 = Hp - c.y2;
  }
  pLayout->headingFrame.y1 = Hp - pLayout->headingFrame.y1;
  pLayout->headingFrame.y2 = Hp - pLayout->headingFrame.y2;
  // The marked cell's edges were copied before the cells were turned, so they need the same step
  // of their own.
  pLayout->selY1 = Hp - pLayout->selY1;
  pLayout->selY2 = Hp - pLayout->selY2;
  for (CalibrationRule* r : {&pLayout->ruleAbove, &pLayout->ruleBelow, &pLayout->closingRule}) {
    r->y1 = Hp - r->y1;
    r->y2 = Hp - r->y2;
  }
  delete pStrings;
  if (hScreen) ReleaseDC(nullptr, hScreen);
  return pLayout;
}
