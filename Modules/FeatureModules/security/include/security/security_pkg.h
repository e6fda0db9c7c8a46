// CSecurityPkg: the security module's render-time feature set (kind 9). The
// PDL module and the main feature set call its own operations around every
// page; per page it decides whether the page gets the security package (a
// security watermark or an ID-tracking dot pattern), fills the parameter
// block, has the bound package builder build the package in its two calls
// and writes the package into the printer stream or lays it over the page.
//
// Everything it reads from a DEVMODE (block 60003, the main block), from
// printer data (the definition lists, "IDTPassword") and from a builder's
// reply is outside input.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "framework/feature_set_api.h"
#include "framework/modeldata/record.h"
#include "framework/security_package_params.h"
#include "framework/security_package_settings.h"
#include "platform/types.h"

class CApiObjBitmap;
class CApiPDL;
class CApiPrinterData;
class CApiPrintJob;
class CIDTrackingPayload;
class CResourceHandler;
struct PDMAIN;
struct SecurityPackageBlock;

// The page's entry (page number, entry flags) as the main feature set passes it.
struct SecurityPageEntry {
  DWORD dwPage;
  DWORD dwFlags;
};
static_assert(sizeof(SecurityPageEntry) == 8);

inline constexpr DWORD kSecPageNumbered = 0x80;   // dwPage is the page's number in the document
inline constexpr DWORD kSecPageInserted = 0x40;   // an inserted page that is not counted
inline constexpr DWORD kSecPageCover = 0x400;     // a front cover page
inline constexpr DWORD kSecPageBackSide = 0x100;  // the back-side mark
inline constexpr DWORD kSecPageSheetA = 0x200;
inline constexpr DWORD kSecPageSheetB = 0x4;
inline constexpr DWORD kSecPageSheetC = 0x8;

// The job's page-state word.
inline constexpr DWORD kSecStateEndOfSheet = 0x1;
inline constexpr DWORD kSecStateStartOfSheet = 0x2;
inline constexpr DWORD kSecStateBlankBack = 0x400;
inline constexpr DWORD kSecStateBlankBackLast = 0x800;

// Builder files of the driver folder.
inline constexpr char kSecurityWatermarkBuilder[] = "VQPLSW02.dll";
inline constexpr char kSecurityWatermarkBuilderFallback[] = "VQPLSW01.dll";
inline constexpr char kSecurityIDTrackingBuilder[] = "VQPLID01.dll";
inline constexpr char kSecurityCustomBackground[] = "VQSWCUBG.BGP";

// The security types of block 60003 (and the engine's mode).
inline constexpr INT kSecurityTypeNone = 0;
inline constexpr INT kSecurityTypeWatermark = 1;
inline constexpr INT kSecurityTypeIDTracking = 2;

// The PCL XL font names a watermark package downloads.
inline constexpr char kSecFontText[] = "PCLXLTEXTFONT";
inline constexpr char kSecFontPattern[] = "PCLXLPATTERNFONT";
inline constexpr char kSecFontFooter[] = "PCLXLFOOTFONT";

// The PCL XL RemoveFont sequence of one font name.
std::vector<BYTE> SecurityRemoveFontSequence(const char* pszName);

// The page-sized target of the bitmap form, filled from a w x h one-bit
// pattern (rows in the builder's order, each of the 32-bit row stride) for a
// W x H page rectangle whose size differs from the pattern's by more than 32
// pixels or 8 rows: a larger pattern is cut from its centre; a smaller one is
// tiled from a centred tile, every other tile row shifted by half a tile; a
// pattern about as wide as the page repeats its rows, every other row turned
// by half; one about as high repeats each row across. The target's rows are
// bottom-up (the first row taken is the last in memory), every bit the
// pattern cannot give is white (1). Only the pattern's own bytes are read.
// Empty when a size is not positive.
std::vector<BYTE> FitSecurityPattern(const BYTE* pPattern, INT w, INT h, INT W, INT H);

// The platform kind: 3 not of the NT family, 2 NT 5.x, 1 otherwise.
INT GetPlatformKind();

// The calibration job's reduced job-ticket writer: every line is derived
// from the printer data, the model header and the per-user values of the
// print-time login and code prompt, and goes to the printer handle with one
// WritePrinter call. Codes, IDs and addresses never leave their line: a
// value that could sends an empty value (IDs, passwords, addresses) or no
// line at all (the management code).
class CSecPkgPJL {
 public:
  void SendJobHeader(HANDLE hPrinter, CApiPrinterData* pData);
  void SendJobTrailer(HANDLE hPrinter, CApiPrinterData* pData);
  void SendQuillcodeEmulation(HANDLE hPrinter, CApiPrinterData* pData);
  void SendUEL(HANDLE hPrinter, CApiPrinterData* pData);
  void SendPJL_JOBNAME(HANDLE hPrinter, CApiPrinterData* pData);
  void SendPJL_TIMEOUT(HANDLE hPrinter, CApiPrinterData* pData);
  void SendPJL_RESOLUTION(HANDLE hPrinter, CApiPrinterData* pData);
  void SendPJL_BITSPERPIXEL(HANDLE hPrinter, CApiPrinterData* pData);
  void SendPJL_KLOGINID(HANDLE hPrinter, CApiPrinterData* pData);
  void SendPJL_KJOBFINISHNOTICE(HANDLE hPrinter, CApiPrinterData* pData);
  void SendPJL_KJOBMANAGERCODE(HANDLE hPrinter, CApiPrinterData* pData);
  void SendPJL_KCOLORPRODUCT(HANDLE hPrinter, CApiPrinterData* pData);
  void SendPJL_KSECURITYWATERMARK(HANDLE hPrinter, CApiPrinterData* pData);
  void SendPJL_ENTERLANGUAGE(HANDLE hPrinter, CApiPrinterData* pData);
  void SendPJL_EOJ(HANDLE hPrinter, CApiPrinterData* pData);

  bool UseUserLoginClient(CApiPrinterData* pData);
  bool UseJobAccountClient(CApiPrinterData* pData);
  // A per-user value of the printer's key under HKCU "SOFTWARE\Morvade
  // Quel": true when present; a null buffer asks for the size only.
  bool GetUserRegValue(CApiPrinterData* pData, LPCSTR pszName, LPVOID pValue, LPDWORD pcbValue);
  bool GetUserRegValueA(CApiPrinterData* pData, LPCSTR pszName, LPVOID pValue, LPDWORD pcbValue);
  bool DeleteUserRegValue(CApiPrinterData* pData, LPCSTR pszName);
  // A backslash before every double quote and backslash.
  static std::string EscapePJLString(const std::string& text);
  // Through UTF-16 and back to the ANSI code page (at most 400 characters).
  std::string ModifyJobName(CApiPrinterData* pData, const std::string& text);
  static void CopyString(char* pszOut, size_t cbOut, const char16_t* pszIn);
  static void CopyStringW(char16_t* pszOut, size_t cchOut, const char* pszIn);

 private:
  bool ReadUserValue(CApiPrinterData* pData, LPCSTR pszName, LPVOID pValue, LPDWORD pcbValue);
  void DeleteUsedValue(CApiPrinterData* pData, LPCSTR pszName);
  std::string UserText(CApiPrinterData* pData, LPCSTR pszName, bool* pbPresent);
  std::string PrinterText(CApiPrinterData* pData, LPCSTR pszName, bool* pbPresent);
  void WriteQuotedValue(HANDLE hPrinter, CApiPrinterData* pData, const char* pszHead, const std::string& value);
};

class CSecurityPkg : public CApiSecurityPkg, public CSecPkgPJL {
 public:
  CSecurityPkg();
  ~CSecurityPkg() override;
  CSecurityPkg(const CSecurityPkg&) = delete;
  CSecurityPkg& operator=(const CSecurityPkg&) = delete;

  // CApiCommonFeatureSet
  void SetPrintJob(CApiPrintJob* pJob) override { m_pJob = pJob; }
  void DevModeChanged() override {}
  void SetIndex(INT nIndex) override { m_dwIndex = static_cast<DWORD>(nIndex); }
  INT GetIndex() override { return static_cast<INT>(m_dwIndex); }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD dwKind) override { return dwKind == kFeatureSetKindSecurity; }

  // CApiSecurityPkg
  bool OnPdlEvent(INT nPdlId, CApiPDL* pPdl, CApiPrintJob* pJob, INT nPhase, const RECT* prcPage, FLOAT fScale,
                  INT nPage, LPVOID pPageEntry) override;
  void ResetForJob() override;
  void SetDocumentText(LPCSTR pszText) override;
  bool PrepareForPdl(INT nPdlId, CApiPDL* pPdl, CApiPrintJob* pJob, INT nPhase) override;
  bool PrepareForRaster(CApiPrintJob* pJob, INT nPage, LPVOID pPageEntry) override;
  bool BuildAndScale(bool bNup, bool bFirstCell, RECT* pRect) override;
  bool ScaleRect(RECT* pRect) override;
  bool IsActive() override { return m_bCancelled; }

  // The calibration sample: one raw job of its own on the printer. 1 when
  // the whole job reached the spooler, else 0.
  INT PrintCalibrationSample(CApiPrinterData* pData, const SecurityWmarkDefinition* pDefinition, INT nContrast,
                             INT nShading);

  // Settings and page selection.
  void LoadSettings(bool bForce);
  bool IsPageInList(DWORD nPage, const char* pszList) const;
  static bool IsPageInRange(DWORD nPage, DWORD nEnd, DWORD nStart);

  // The package: binding, filling, building, output.
  bool LoadBuilder(INT nKind);
  void FreeBuilder();
  bool BuildPackage(INT nPdlCode, INT nKind, BYTE** ppData, DWORD* pcbData, bool bCalibration);
  INT EmitPackage(INT nPdlCode, INT nType);
  void ComposePackage(const BYTE* pData, DWORD cbData, INT w, INT h, INT left, INT top, INT right, INT bottom,
                      DWORD nColorClass, INT nPdlCode, bool bNew);
  CalibrationLayout* BuildCalibrationLayout(const ModelDataRecord* pMediaSize);
  static void FreeCalibrationLayout(CalibrationLayout* pLayout);

  bool FillParams(SecurityPackageParams* pParams, INT nPdlCode, INT nKind, bool bCalibration);
  bool FillWatermarkParams(SecurityPackageParams* pParams, INT nPdlCode, bool bCalibration);
  bool FillIDTrackingParams(SecurityPackageParams* pParams, INT nPdlCode);
  void GetLineText(CSPKGSettings* pSettings, DWORD nSource, char16_t* pszOut, const char16_t* pszOwn);
  INT AddTrackingItem(CSPKGSettings* pSettings, CIDTrackingPayload* pWriter, DWORD nKind, const char16_t* pszText);
  void BuildPageMask(SecurityPackageParams* pParams);

  // String operations.
  void CopyStringW(char16_t* pszOut, const char* pszIn) const;
  void CopyStringA(char* pszOut, const char16_t* pszIn, bool bForce) const;
  void CopyWatermarkText(char16_t* pszOut, size_t cchOut, const char16_t* pszIn) const;
  static void StripAccessKey(char16_t* pszText, BYTE bLanguage);

  // State the tests and the calibration job look at.
  INT GetMode() const { return m_nMode; }
  FLOAT GetScaleFactor() const { return m_fScale; }
  void SetScaleFactor(FLOAT f) { m_fScale = f; }
  SecurityPackageParams& Params() { return m_params; }
  const SecurityWmarkDefinition* GetWatermark() const { return m_pWatermark; }
  const IDTrackingDefinition* GetIDTracking() const { return m_pIDTracking; }
  INT GetBoundBuilderKind() const { return m_nBuilderKind; }
  DWORD GetPageNumberBase() const { return m_dwPageBase; }
  DWORD GetHighestPage() const { return m_dwHighestPage; }
  bool HasCompositionBitmap() const { return m_pComposeBits != nullptr || m_pComposeBitmap != nullptr; }
  // The feature set's own memory DC on the screen (made by the constructor).
  HDC GetMemoryDC() const { return m_hMemDC; }
  bool IsRebuildRequested() const { return m_bRebuildRequested; }
  SecurityWmarkDefinition* CalibrationDefinition() { return &m_calibration; }
  CalibrationLayout* GetCalibrationLayout() { return m_pCalibration; }
  void SetPreview(bool b) { m_bPreview = b; }
  void SetPageGeometry(POINTL origin, SIZEL size, POINTL offset) {
    m_ptOrigin = origin;
    m_sizePage = size;
    m_ptOffset = offset;
  }
  void SetPrinterData(CApiPrinterData* pData) { m_pPrinterData = pData; }
  bool HasBuilder() const { return m_hBuilder != nullptr; }
  void BindBlock();

 private:
  DWORD PageState() const;
  BYTE UiLanguage() const;
  bool EnsureStrings();
  bool IsPreviewOpen(CApiPrintJob* pJob) const;
  void ShowBuilderMissing(const char* pszFile);
  void WriteJob(const void* pData, size_t cb);
  void ReleaseOutput();
  void ReleaseFooter();
  void ReleaseComposition();
  const ModelDataRecord* ModelHeaderRecord() const;
  bool IsMonochromeWhiteBox() const;
  void ComposeBitmapForm(const BYTE* pData, INT w, INT h, INT W, INT H, DWORD nColorClass, bool bNew);
  void ComposePatternForm(const BYTE* pData, INT w, INT h, INT W, INT H, DWORD nColorClass);
  void DocumentNameText(char16_t* pszOut, size_t cchMax, bool bTail) const;

  CApiPrintJob* m_pJob = nullptr;
  CApiPDL* m_pPdl = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  PDMAIN* m_pdMain = nullptr;
  SecurityPackageBlock* m_pBlock = nullptr;
  DWORD m_dwIndex = 0;

  SecurityWmarkDefinition* m_pWatermark = nullptr;
  SecurityWmarkDefinition m_watermark{};
  SecurityWmarkDefinition m_calibration{};
  IDTrackingDefinition* m_pIDTracking = nullptr;
  IDTrackingDefinition m_idTracking{};
  char16_t m_wszCurrentName[41] = {};
  RECT m_rcPage{};
  POINTL m_ptOffset{};
  SIZEL m_sizePrintable{};
  SIZEL m_sizePaper{};
  bool m_bAnsiHost = false;
  bool m_bSheetStart = true;
  DWORD m_dwPageCount = 0;
  SecurityPageEntry m_entry{};
  FLOAT m_fScale = 1.0f;
  bool m_bLoaded = false;
  bool m_bRebuildRequested = false;
  bool m_bCancelled = false;
  UINT m_uCodePage = 0;

  // The builder and the build state.
  HMODULE m_hBuilder = nullptr;
  INT m_nBuilderKind = 0;
  SecurityPackageParams m_params{};
  bool m_bRebuildNextPage = false;
  DWORD m_dwThreshold = 5;
  bool m_bShowVerification = false;
  DWORD m_dwContrastBlack = 0;
  DWORD m_dwContrastCyan = 0;
  DWORD m_dwContrastSecond = 0;
  bool m_bOverprintMandatory = false;
  BYTE* m_pOutput = nullptr;  // the kept package (prefix included)
  DWORD m_cbOutput = 0;
  LONG m_lCachedWidth = 0;
  LONG m_lCachedHeight = 0;
  INT m_nCalibrationMode = 0;
  bool m_bLastOverprint = false;
  DWORD m_dwLastKind = 0;
  bool m_bLastFooter = false;
  BYTE* m_pFooter = nullptr;  // the last footer data sent
  DWORD m_cbFooter = 0;
  BYTE* m_pMask = nullptr;
  BYTE* m_pImageBits = nullptr;

  INT m_nMode = 0;
  bool m_bPasswordLatch = false;
  DWORD m_dwPageBase = 0;
  DWORD m_dwHighestPage = 0;
  char m_szLastPageList[80] = {};
  INT m_nLastPageMode = 0;
  INT m_nOrientationIndex = 1;
  INT m_nEffectiveOrientation = 1;
  POINTL m_ptOrigin{};
  SIZEL m_sizePage{};

  // The composition bitmap: 1 bit a pixel, rows bottom-up.
  CApiObjBitmap* m_pComposeBitmap = nullptr;
  BYTE* m_pComposeBits = nullptr;
  INT m_nComposeWidth = 0;
  INT m_nComposeHeight = 0;

  CResourceHandler* m_pStrings = nullptr;
  HDC m_hMemDC = nullptr;  // owned: restored and deleted by the destructor
  bool m_bModelOverprint = false;
  bool m_bCustomBackground = false;
  bool m_bPreview = false;
  bool m_bUpperRightFallback = false;
  std::string m_documentText;
  CalibrationLayout* m_pCalibration = nullptr;
};
