// The PDEV of the rendering core and the graphics entry layer that reaches
// it.
//
// CNtKernel holds the hooks the graphics engine calls (static members; no
// instance is ever made). Every hook finds its CPrinter: hooks given a DHPDEV
// use it as the object's address, hooks given a surface take the surface's
// dhpdev (the device surface CPrinter::EnableSurface associated with the
// PDEV).
//
// CPrinter owns what the entry layer keeps between calls: the setup record,
// the DEVMODE copy, the model data, the device description reported to the
// engine, the device surface, the record buffer and its pre-document queue,
// the drawing-object cache, the tagged data of the escapes and the user
// driver that receives the records.
//
// Source files: entry*.cpp (exports, hook table, document hooks), pdev*.cpp
// (object, DEVMODE, device description, surface, reset), printer_model*.cpp
// (model data), printer_records.cpp (record writer), printer_object_records.cpp
// (bitmap, font, region and brush senders).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/modeldata/pointer_array.h"
#include "framework/printer_setup.h"
#include "framework/tagged_data_list.h"
#include "platform/devmode.h"
#include "platform/types.h"
#include "platform/winddi.h"

class CCache;
class CDevFonts;
class CPrintJob;
class CTrueTypeFile;
class CTrueTypeNameTable;
class CUserDriver;
struct ModelDataRecord;
struct JtHdTrueTypeMetrics;
struct PrivateBlockHeader;

// ---- Process-wide document state --------------------------------------------

// An escape's data held back until a document and page are open.
struct PendingInjection {
  DWORD dwInjectionPoint;
  DWORD cbData;
  BYTE* pData;  // owned heap copy (new[]), may be null for 0 bytes
  PendingInjection* pNext;
};

// One per loaded library, shared by every PDEV of the process.
struct DriverDocumentState {
  BOOL bDocStarted = FALSE;
  BOOL bPageOpen = FALSE;
  ULONG ulPageCount = 0;      // number of the page being ended (DrvSendPage)
  BOOL bBlankPage = TRUE;     // no hook drew on the open page
  BOOL bColorAdjust = FALSE;  // colours pass through CPrinter::AdjustColor
  LONG lRegionCounter = -2;   // ids of clip objects without iUniq count down
  PendingInjection* pInjectHead = nullptr;
  PendingInjection* pInjectTail = nullptr;

  // Appends a copy of cb bytes at the tail; false when memory runs out.
  bool QueueInjection(DWORD dwPoint, const void* pData, DWORD cb);
  // Frees every queued node.
  void ClearInjections();
  // Injections still queued when the library goes (no document started
  // after them) are freed with it.
  ~DriverDocumentState() { ClearInjections(); }
};
extern DriverDocumentState g_DocState;

// ---- Sizes -------------------------------------------------------------------
inline constexpr DWORD kRecordBufferSize = 131072;
inline constexpr size_t kPrinterNameChars = 32;  // 31 characters and NUL
inline constexpr size_t kDocNameChars = 260;     // 259 characters and NUL
inline constexpr DWORD kSavedBitmapMaxBytes = 128000;

// State flags (CPrinter::m_dwFlags).
inline constexpr DWORD kPrinterFlagIgnorePostScript = 0x1;
// Set at the first flush after PostScript pass-through data or an injection
// sent at once.
inline constexpr DWORD kPrinterFlagPostScriptFlushed = 0x2;
inline constexpr DWORD kPrinterFlagDocumentMode = 0x4;

// Private blocks of the DEVMODE the PDEV looks for.
inline constexpr WORD kPdlSnapshotBlockId = 1001;

// An installed-font list node (CPrinter::m_pInstalledFonts).
struct InstalledFontNode {
  LPWSTR pszFaceName;  // owned
  BOOL bInstalled;
  InstalledFontNode* pNext;
};

// ---- The PDEV ----------------------------------------------------------------
class CPrinter {
 public:
  CPrinter(HANDLE hPrinter, HDEV hdev, LPCWSTR pszPrinterName);
  virtual ~CPrinter();
  CPrinter(const CPrinter&) = delete;
  CPrinter& operator=(const CPrinter&) = delete;

  // -- Object, DEVMODE, device description (pdev*.cpp) --
  bool SetupDevMode(const DEVMODEW* pDevMode);
  bool SetupGDIInfo(GDIINFO* pGdiInfo);
  bool SetupDevInfo(DEVINFO* pDevInfo);
  HSURF EnableSurface();
  bool ResetFrom(CPrinter* pOld);
  CUserDriver* GetUserDriver();
  static bool ApplyPdlSnapshot(const BYTE* pBlock, PRINTER_SETUP* pSetup);

  // Document forwarding to the user driver (entry_document.cpp).
  bool StartDoc(DWORD dwJobId);
  void StartPage();
  BOOL EndPage();
  BYTE EndDoc();

  // -- Model data (printer_model*.cpp) --
  bool LoadModelData();
  const ModelDataRecord* FindModelRecord(WORD wSection, WORD wIndex) const;
  bool ReadModelDataFile(LPCWSTR pszModelPath);
  bool WriteModelDataFile(LPCWSTR pszModelPath);
  bool UseDeviceFonts();
  bool UseFirstFontFile();
  bool IsNonJapaneseFontSet();
  bool GetPrinterRegData(LPCWSTR pszValueName, BYTE* pBuffer, DWORD* pcbSize);
  bool IsServerConnection();
  bool GetUserTempFolder(LPWSTR pszBuffer, DWORD cchBuffer);

  // -- Record writer (printer_records.cpp) --
  ULONG WriteRecord(const void* pData, ULONG cbData, BOOL bAlign, BOOL bFlushAfter, ULONG cbRoom);
  ULONG FlushBuffer();
  void SendStartDocRecord(LPCWSTR pszDocName);
  bool SendTaggedData();
  ULONG GetSurfaceId(SURFOBJ* pso, XLATEOBJ* pxlo, ULONG iPaletteKind, ULONG idSharedTable, BOOL* pbSeenLately);
  void SendFont(FONTOBJ* pfo, STROBJ* pstro, ULONG idTrueType, ULONG idTarget);
  ULONG GetBrushId(BRUSHOBJ* pbo, SURFOBJ* pso);
  ULONG AdjustColor(ULONG ulColor);
  BYTE* GetScratchBuffer(DWORD cbNeeded);
  bool CheckRecentSurface(ULONG iUniq, ULONG idXlate);
  bool IsSameBitmapContent(SURFOBJ* pso);
  void ReleaseSavedBitmap();
  // Where FlushBuffer hands the blocks over instead of the user driver
  // (capture tools and tests); null (the default) hands them to the user
  // driver. The block is valid only during the call.
  using BlockSink = BOOL (*)(void* pContext, const BYTE* pBlock, DWORD cbBlock, DWORD* pcbWritten);
  void SetBlockSink(BlockSink pfnSink, void* pContext) {
    m_pfnBlockSink = pfnSink;
    m_pBlockSinkContext = pContext;
  }

  // -- Services of the text and font hooks (pdev_font_services.cpp) --
  // The glyph form the engine is to hand the text hooks for a font (1 or 0).
  ULONG GetGlyphMode(FONTOBJ* pfo);
  // Whether the process can make a memory device context (asked once).
  bool CanCreateMemoryDC();
  // Whether the system has fonts of that face (asked once per face name).
  bool IsFontInstalled(LPCWSTR pszFaceName);
  // Whether the printer's font substitution table lists the face name.
  bool IsSubstitutedFont(LPCWSTR pszFaceName);
  // The 1-based index of a face name in order of first appearance; true
  // when the name was known before.
  bool GetFaceNameIndex(LPCWSTR pszFaceName, ULONG* pulIndex);
  // Keeps a block for the next tagged-data record (a block of the same id
  // is replaced); false when memory runs out.
  bool SetTaggedData(INT id, const void* pData, INT cbData);

  // -- Text records (entry_text.cpp) --
  // Glyph records for the glyphs of the string not sent on this page, with
  // their outlines when asked; stops at the first glyph without bits.
  void SendGlyphs(STROBJ* pstro, FONTOBJ* pfo, bool bOutlines);
  // The record of a TrueType glyph not sent on this page under that font
  // id, followed by those of its components.
  void SendTrueTypeGlyph(const CTrueTypeFile& file, ULONG idTrueType, WORD wGlyph);

  // -- Convenience --
  bool IsGdiMode() const;
  BYTE GetPdlClass() const;
  const BYTE* GetMainBlock() const { return reinterpret_cast<const BYTE*>(m_pMain); }

  // ---- Members, in this order (shared by the entry layer and the writer) ----
  CTaggedDataList m_taggedData;
  HSURF m_hLastErasedSurface = nullptr;
  HANDLE m_hPrinter = nullptr;       // not owned
  HDEV m_hdevEnable = nullptr;
  HDEV m_hdevComplete = nullptr;
  DWORD m_cbRecordFill = 0;
  BYTE* m_pRecordBuffer = nullptr;   // kRecordBufferSize bytes (new[]), on first use
  DEVMODEW* m_pDevMode = nullptr;    // dmSize + dmDriverExtra bytes (malloc)
  GDIINFO m_gdiInfo{};
  DEVINFO m_devInfo{};               // hpalDefault owned
  BYTE* m_pModelData = nullptr;      // malloc
  DWORD m_cbModelData = 0;
  PrivateBlockHeader* m_pMain = nullptr;  // pdMain inside m_pDevMode
  PRINTER_SETUP m_setup{};
  const ModelDataRecord* m_pModelHeader = nullptr;  // inside m_pModelData
  const ModelDataRecord* m_pResolution = nullptr;   // inside m_pModelData
  CCache* m_pCache = nullptr;        // owned
  CDevFonts* m_pDevFonts = nullptr;  // owned, null until device fonts are built
  HSURF m_hSurface = nullptr;
  ULONG m_cxSurface = 0;
  ULONG m_cySurface = 0;
  WCHAR m_szPrinterName[kPrinterNameChars] = {};
  WCHAR m_szDocName[kDocNameChars] = {};
  BYTE* m_pScratch = nullptr;        // new[]
  DWORD m_cbScratch = 0;
  ULONG m_aRecentUniq[4] = {};
  ULONG m_aRecentXlate[4] = {};
  ULONG m_iRecentNext = 0;
  DWORD m_dwFlags = 0;               // kPrinterFlag...
  CPointerArray<BYTE> m_preDocQueue; // owned blocks flushed before document mode
  CPrintJob* m_pJob = nullptr;       // owned by the user driver
  CUserDriver* m_pUserDriver = nullptr;  // owned
  DWORD m_dwMemDcState = 0;          // 0 not asked, 1 possible, 2 impossible
  BYTE m_bNoDc = 0;
  InstalledFontNode* m_pInstalledFonts = nullptr;
  BYTE* m_pSubstTable = nullptr;     // new[]
  DWORD m_cSubstEntries = 0;
  CTrueTypeNameTable* m_pFaceNames = nullptr;  // owned, made on first use
  SURFOBJ m_savedSurf{};
  BYTE* m_pSavedBits = nullptr;      // global memory copy of the bits
  PVOID m_pvSavedScan0 = nullptr;    // inside m_pSavedBits
  ULONG m_ulLastUniq = 0;

  // The device-font file chosen with the model data (folder of the model
  // file and the file name); empty when the model names none. Handed to the
  // device-font file object once it exists.
  WCHAR m_szDevFontFile[MAX_PATH] = {};

  BlockSink m_pfnBlockSink = nullptr;  // see SetBlockSink
  void* m_pBlockSinkContext = nullptr;

  // What the characters of downloaded TrueType fonts gave: the glyph index
  // (-1: none, -2: not asked yet) and its 20-byte metrics, per font id,
  // vertical flag and index text, in pages of 256 characters. A font id
  // stands for one font file for the PDEV's life, so the answers stay
  // valid; the tables are dropped when there are many.
  struct TrueTypeCharInfo {
    LONG lGlyph;
    BYTE abMetrics[20];
  };
  struct TrueTypeCharTable {
    uint64_t key;
    std::unique_ptr<TrueTypeCharInfo[]> pages[256];
  };
  std::vector<std::unique_ptr<TrueTypeCharTable>> m_trueTypeChars;

 private:
  void SendTrueTypeGlyphAt(const CTrueTypeFile& file, ULONG idTrueType, WORD wGlyph, int depth);
};

// Writes the TrueType font record of the text's font (once a page) and its
// glyphs, and fills per character its glyph index and metrics (arrays of
// cGlyphs entries). The font's id; 0 when the font cannot be downloaded.
ULONG DownloadTrueTypeFont(FONTOBJ* pfo, STROBJ* pstro, CPrinter* pPrinter, WORD* pGlyphIndexes,
                           JtHdTrueTypeMetrics* pMetrics);
// A glyph outline as records carry paths: subpaths of {flags, point count,
// points in 28.4}. Without a destination only measures. Its byte size; 0
// when the path does not fit cbDest.
ULONG WriteGlyphOutline(PATHOBJ* ppo, BYTE* pDest, ULONG cbDest);

// Finds the private block with id and sub-id behind the public part of a
// DEVMODE (walking at most dmDriverExtra bytes); null when absent.
PrivateBlockHeader* FindDevModeBlock(const DEVMODEW* pDevMode, WORD wId, WORD wSubId);

// ceil(sqrt(a * a + b * b)), at most 0x7FFFFFFF.
LONG IntegerHypot(LONG a, LONG b);

// The user's default language (LOCALE_IDEFAULTLANGUAGE); 1033 when unknown.
LANGID GetDefaultLanguageId();
bool IsWindows7OrLater();

// Buffers of the PostScript font names the font escapes build.
inline constexpr size_t kPsFontNameBytes = 80;
inline constexpr size_t kPsStyleNameBytes = 40;

// ---- The entry layer -----------------------------------------------------------
class CNtKernel {
 public:
  virtual ~CNtKernel() = default;

  // The PDEV of a hook's surface (its dhpdev); null without one.
  static CPrinter* PrinterFromSurface(SURFOBJ* pso) {
    return pso ? reinterpret_cast<CPrinter*>(pso->dhpdev) : nullptr;
  }

  // -- Exports (entry.cpp) --
  static BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded);
  static BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
  static void DrvDisableDriver();

  // -- PDEV and surface (entry_pdev.cpp) --
  static DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                              ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName,
                              HANDLE hDriver);
  static void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev);
  static void DrvDisablePDEV(DHPDEV dhpdev);
  static HSURF DrvEnableSurface(DHPDEV dhpdev);
  static void DrvDisableSurface(DHPDEV dhpdev);
  static BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew);

  // -- Documents and pages (entry_document.cpp) --
  static BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
  static BOOL DrvStartPage(SURFOBJ* pso);
  static BOOL DrvSendPage(SURFOBJ* pso);
  static BOOL DrvEndDoc(SURFOBJ* pso, FLONG fl);

  // -- Drawing, text, escape and device-font hooks (entry_drawing.cpp) --
  static BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                         RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
  // Text drawn as one 1-bpp bitmap and one bit-block record per glyph
  // (entry_text.cpp).
  static BOOL EUDCTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                          RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
  // Escapes (entry_escape.cpp): 0 for a refused or unknown escape.
  static ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
  // The QUERYESCSUPPORT answer for an escape on the PDEV.
  static BOOL IsSupported(ULONG iEsc, CPrinter* pPrinter);
  static ULONG DrvDrawEscape(SURFOBJ* pso, ULONG iEsc, CLIPOBJ* pco, RECTL* prcl, ULONG cjIn, PVOID pvIn);
  static BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4);
  static BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                            POINTL* pptlMask, ULONG iMode);
  static BOOL DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                               COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                               POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4);
  static BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc);
  static BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
  static BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
  static BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                          FLONG flOptions);
  static BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                   LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                   FLONG flOptions);
  static BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                        RECTL* prclBounds, MIX mix);
  static BOOL DrvQueryDeviceSupport(SURFOBJ* pso, XLATEOBJ* pxlo, XFORMOBJ* pxo, ULONG iType, ULONG cjIn,
                                    PVOID pvIn, ULONG cjOut, PVOID pvOut);
  static PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid);
  static LONG DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                               ULONG cjSize);
  static BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                              XLATEOBJ* pxlo, ULONG iHatch);
  static ULONG DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* pfo);
  static ULONG DrvFontManagement(SURFOBJ* pso, FONTOBJ* pfo, ULONG iMode, ULONG cjIn, PVOID pvIn, ULONG cjOut,
                                 PVOID pvOut);
  static IFIMETRICS* DrvQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid);
  static BOOL DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths,
                                    ULONG cGlyphs);
  // The PostScript name of a font into a buffer of kPsFontNameBytes
  // (entry_device_fonts.cpp); empty without a font or its metrics.
  static void GetPSFontName(CPrinter* pPrinter, LPSTR pszName, FONTOBJ* pfo);

  // -- Object senders of the record writer (printer_records.cpp,
  //    printer_object_records.cpp) --
  static void SendSurface(CPrinter* pPrinter, SURFOBJ* pso, ULONG id, XLATEOBJ* pxlo, ULONG iPaletteKind,
                          ULONG idSharedTable);
  // The bitmap-header record SendSurface writes for a surface (its colour
  // table behind it) into *pRecord; *pbDirect (may be null) tells whether
  // its pixels go out as direct colour. Throws std::bad_alloc when the
  // record cannot be had.
  static void SurfaceHeaderRecord(const SURFOBJ* pso, ULONG id, XLATEOBJ* pxlo, ULONG iPaletteKind,
                                  ULONG idSharedTable, std::vector<BYTE>* pRecord, bool* pbDirect);
  static BOOL SendTpdlFont(CPrinter* pPrinter, FONTOBJ* pfo);
  static ULONG SendPassThrough(CPrinter* pPrinter, ULONG iEsc, const void* pData, ULONG cbData, LPSTR pszOutName,
                               ULONG ulValue);
  static ULONG ManageRegion(CPrinter* pPrinter, CLIPOBJ* pco);

  // Sends and frees every queued injection (escape POSTSCRIPT_INJECTION),
  // flushing after each one when bFlushEach is set.
  static void SendQueuedInjections(CPrinter* pPrinter, bool bFlushEach);

 private:
  CNtKernel() = default;
};

// The hook table handed to the engine by DrvEnableDriver.
inline constexpr ULONG kHookCount = 30;
extern const DRVFN g_DrvFunctions[kHookCount];
