// The index-tab renderer: the tab entries of a document (block 60004 of the
// DEVMODE, one zlib stream of TabEntry records), a copy of pdMain's
// index-tab settings, and the drawing of the tab of a tab sheet at print
// time: each text line's glyph outline placed on the tab rectangle of the
// entry's bank position and filled through the PDL module (or the render
// module in raster mode). The main feature set makes one per page of an
// index-tab document; the settings interface and the page-order planner read
// and write the entries through it.
//
// Block 60004 and the print bridge's tagged data 4 travel in DEVMODEs and
// spool files: inflated payloads are bounded (kTabMaxInflated), at most
// kTabMaxEntries entries are used, and every outline record is checked
// against its own sizes before a byte of it is read.
#pragma once

#include <cstddef>

#include "framework/feature_set_api.h"
#include "platform/types.h"

class CApiPDL;
struct FillPathEvent;
struct PrivateBlockHeader;
class CApiPrinterData;
class CApiPrintJob;
class CChunkList;
struct DEVMODEW;

inline constexpr DWORD kFeatureSetKindTabPrint = 11;
// pdMain's index-tab settings: 168 bytes from +2296.
inline constexpr size_t kTabSettingsOffset = 2296;
inline constexpr size_t kTabSettingsSize = 168;
// The print history: one slot per tab entry.
inline constexpr int kTabHistorySlots = 50;
// A list holds at most this many entries; more in a block are not used.
inline constexpr int kTabMaxEntries = 50;
// A stream that inflates beyond this is refused.
inline constexpr DWORD kTabMaxInflated = 1u << 20;
// Characters of a text line, and its code units with the terminator.
inline constexpr int kTabTextChars = 260;
inline constexpr int kTabTextUnits = 261;
// Tagged data id of the print bridge's tab outlines.
inline constexpr INT kTaggedDataTabOutlines = 4;

// Event types of the page hook.
inline constexpr INT kTabEventStartPage = 1;
inline constexpr INT kTabEventEndPage = 2;

#pragma pack(push, 1)
// One tab entry: the in-memory entry and the record of block 60004.
struct TabEntry {
  WCHAR szLine[3][kTabTextUnits];  // +0, +522, +1044, NUL-terminated
  SHORT sInsertMode;               // +1566 insertion mode of the tab sheet, 1 to 4
  SHORT sPosition;                 // +1568 bank position, 1 to the stock's count; 0 out of range
  WORD wPage;                      // +1570 document page the sheet goes before
  BYTE bReserved[98];              // +1572
  BYTE bPrint;                     // +1670 1: printed and stored
  BYTE bAutoPosition;              // +1671 1 when the position is 0
};
static_assert(sizeof(TabEntry) == 1672);
static_assert(offsetof(TabEntry, sInsertMode) == 1566 && offsetof(TabEntry, sPosition) == 1568 &&
              offsetof(TabEntry, wPage) == 1570 && offsetof(TabEntry, bPrint) == 1670 &&
              offsetof(TabEntry, bAutoPosition) == 1671);

// The 168-byte settings copy (pdMain +2296 on).
struct TabSettings {
  CHAR szFaceName[32];  // +0
  LONG lFontStyle;      // +32
  DWORD dwTextColor;    // +36
  DWORD dwTextColor2;   // +40
  BYTE bReserved44[64];
  FLOAT fTextShift;     // +108 mm
  FLOAT fLineSpacing;   // +112 mm
  SHORT sFontSize;      // +116 points
  SHORT sDirection;     // +118
  SHORT sAlignment;     // +120
  SHORT sColorChoice;   // +122
  FLOAT fFirstOffset;   // +124 mm
  FLOAT fGap;           // +128 mm
  FLOAT fLastOffset;    // +132 mm
  FLOAT fTabLength;     // +136 cm
  FLOAT fDepth;         // +140 mm
  SHORT sPositions;     // +144
  SHORT sBase;          // +146
  FLOAT fDocumentShift; // +148
  BYTE bNoTabText;      // +152
  BYTE bReserved153[3];
  LONG nStock;          // +156
  SHORT sStoredEntries; // +160
  BYTE bCustomDefined;  // +162
  BYTE bTabInsert;      // +163
  BYTE bReserved164[4]; // +164 (pdMain's carbon-copy byte and beyond)
};
static_assert(sizeof(TabSettings) == kTabSettingsSize);
static_assert(offsetof(TabSettings, fTextShift) == 108 && offsetof(TabSettings, sFontSize) == 116 &&
              offsetof(TabSettings, fFirstOffset) == 124 && offsetof(TabSettings, fDepth) == 140 &&
              offsetof(TabSettings, sPositions) == 144 && offsetof(TabSettings, bNoTabText) == 152 &&
              offsetof(TabSettings, nStock) == 156 && offsetof(TabSettings, bTabInsert) == 163);

#pragma pack(pop)

// The head of one outline record of tagged data 4; the three lines follow,
// each n = L / 9 points (int32 x, y) and then n point-type bytes.
struct TabOutlineRecord {  // read by copying: records lie at any offset
  DWORD dwPage;   // +0
  DWORD dwSize;   // +4 20 + L1 + L2 + L3
  DWORD dwLength[3];  // +8, +12, +16
};
static_assert(sizeof(TabOutlineRecord) == 20);

// One fill of a tab's text in raster mode, handed to the caller's raster
// sink instead of the render module: the caller draws it into its page
// surface when it likes (band by band for a banded page). The event and its
// objects live only for the call; pPathData is the path object's data
// (cbPathData bytes), rcClip the tab rectangle the clip region holds, and
// rcExtent the rows and columns the outline covers.
struct TabRasterFill {
  FillPathEvent* pEvent;
  const BYTE* pPathData;
  DWORD cbPathData;
  RECT rcClip;
  RECT rcExtent;
  COLORREF color;
};
using TabRasterSink = void (*)(void* pContext, const TabRasterFill& fill);

class CApiTabPrint : public CApiCommonFeatureSet {
 public:
  bool IsKind(DWORD dwKind) override { return dwKind == kFeatureSetKindTabPrint; }
  // The page hook: nPdlClass the setup's PDL class byte, nEvent start or end
  // of page, prcPage the page rectangle (copied), pPageInfo the page's 64-bit
  // information or null, nPage the last page number the caller saw.
  virtual bool OnPdlEvent(INT nPdlClass, CApiPDL* pPdl, CApiPrintJob* pJob, INT nEvent, const RECT* prcPage,
                          INT nScale, const ULONGLONG* pPageInfo, INT nPage) = 0;
  // Attaches the caller's print history (two 50-slot arrays and their counts),
  // which outlives the renderer.
  virtual CApiTabPrint* SetHistory(INT* pHistoryA, INT* pnCountA, INT* pHistoryB, INT* pnCountB) = 0;

 protected:
  CApiTabPrint() = default;
};

class CTabPrint final : public CApiTabPrint {
 public:
  CTabPrint();
  ~CTabPrint() override;
  CTabPrint(const CTabPrint&) = delete;
  CTabPrint& operator=(const CTabPrint&) = delete;

  // A renderer with pdMain's settings and the printer data's tab list; null
  // when it cannot be made.
  static CTabPrint* CTabPrintFromData(LPCVOID pMainPrivateData, CApiPrinterData* pPrinterData);

  void SetPrintJob(CApiPrintJob* /*pJob*/) override {}
  void SetIndex(INT /*nIndex*/) override {}
  INT GetIndex() override { return 0; }
  // The job sends this object no events.
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD /*dwKind*/) override { return false; }

  // Draws the tab of a tab sheet at the end of its page.
  bool OnPdlEvent(INT nPdlClass, CApiPDL* pPdl, CApiPrintJob* pJob, INT nEvent, const RECT* prcPage, INT nScale,
                  const ULONGLONG* pPageInfo, INT nPage) override;
  CApiTabPrint* SetHistory(INT* pHistoryA, INT* pnCountA, INT* pHistoryB, INT* pnCountB) override;
  // In raster mode the fills go to this sink rather than straight to the
  // job's render module (null: to the render module).
  void SetRasterSink(TabRasterSink pfnSink, void* pContext) {
    m_pfnRasterSink = pfnSink;
    m_pRasterSinkContext = pContext;
  }

  // ---- The list --------------------------------------------------------------
  // Copies pdMain's index-tab settings; false (and no settings) without a
  // block.
  bool LoadSettings(LPCVOID pMainPrivateData);
  // Reads the tab list of the printer data's DEVMODE, storing an empty block
  // 60004 when there is none. 1, or 0 when the payload cannot be had.
  INT LoadTabList(CApiPrinterData* pPrinterData);
  // The same from a block 60004 at hand (null: an empty list).
  INT LoadTabListFromBlock(const PrivateBlockHeader* pBlock);
  // The inflated tab entries for the caller to free (delete[]), and their
  // size; null and 0 for an empty block or a payload that does not inflate.
  void ReadTabData(CApiPrinterData* pPrinterData, BYTE** ppData, DWORD* pcbData);
  // Stores the entries marked for printing as block 60004; false only when
  // nothing could be packed (or the list was cleared).
  bool SaveTabData(CApiPrinterData* pPrinterData);
  // The payload SaveTabData stores: the zlib stream of the marked entries
  // (delete[]), null when compression failed. False only when nothing could
  // be packed.
  bool PackTabData(BYTE** ppStream, DWORD* pcbStream);
  bool AddTab(const TabEntry* pEntry);
  bool RemoveTab(INT nIndex);
  void RemoveAllTabs();
  TabEntry* GetTab(INT nIndex);
  bool CopyFrom(const CTabPrint* pOther);
  // Empties the list and lets go of the list head and the settings: AddTab
  // fails afterwards.
  void Clear();
  INT GetTabCount() const { return m_nCount; }
  bool IsSaved() const { return m_bSaved != 0; }

  // zlib at the default level, 16 KB windows. 0 and a new buffer (delete[])
  // with *pcb its length; -1 on any failure.
  static INT CompressData(const BYTE* pInput, BYTE** ppOut, DWORD* pcb);
  // Inflates cbInput bytes: 0 and a new buffer (delete[]) with *pcbOut its
  // length; a negative status (-3 data, -4 memory, -1 otherwise, also for a
  // stream inflating beyond kTabMaxInflated) with the outputs untouched.
  static INT DecompressData(const BYTE* pInput, DWORD cbInput, BYTE** ppOut, DWORD* pcbOut);

  const BYTE* Settings() const { return m_pSettings; }
  INT* HistoryA() const { return m_pHistoryA; }
  INT* CountA() const { return m_pnCountA; }
  INT* HistoryB() const { return m_pHistoryB; }
  INT* CountB() const { return m_pnCountB; }

  // ---- Selection -----------------------------------------------------------
  // The entry of the sheet with page number n by history A; null when none.
  TabEntry* SelectTab(INT n);
  // The outline record of the sheet by history B in the inflated records.
  const BYTE* SelectOutlineRecord(INT n, const BYTE* pRecords, DWORD cbRecords);
  // The number of lines to draw: the last line with a character that is not
  // a space, tab or ideographic space (0 for none).
  static INT CountLines(const TabEntry* pEntry);
  // Whether the process is the print bridge (its module name contains
  // "splwow64.exe", case aside).
  static bool IsPrintBridgeProcess();
  // The text without the characters that have no glyph (0xFFFF in pGlyphs),
  // are not printable and are control characters; answers the count left.
  static size_t FilterText(const WCHAR* pText, size_t n, const WORD* pGlyphs, WCHAR* pOut);

  // ---- Geometry ------------------------------------------------------------
  void ComputeTabRect(INT nPosition);
  void PlaceLine(INT nCount, const BYTE* pOutline, INT nSlot, INT nPosition, INT nLines, bool bVertical);
  void LayoutLine(POINT ptCentre, INT nCount, const BYTE* pOutline, SIZEL paper, INT nSlot, INT nLines,
                  bool bVertical);
  const RECT& TabRect() const { return m_rcTab; }
  // The objects geometry and drawing read, set by OnPdlEvent (and by tests).
  void AttachForTest(BYTE* pMain, DEVMODEW* pDevMode, CApiPrinterData* pPrinterData, CApiPrintJob* pJob,
                     CApiPDL* pPdl, INT nPdlClass);

 private:
  struct Node {
    TabEntry entry;
    Node* pNext;
  };
  // A line buffer: n, n untransformed points, n types, n placed points.
  struct LineBuffer {
    INT n = 0;
    POINT* pRaw = nullptr;
    BYTE* pTypes = nullptr;
    POINT* pPlaced = nullptr;
  };

  Node* NodeAt(INT nIndex) const;
  PrivateBlockHeader* FindOrMakeBlock(CApiPrinterData* pPrinterData);
  INT MarkedCount() const;
  bool FrontCoverRule() const;
  void BuildTextOutline(const WCHAR* pText, INT nSlot, INT nPosition, INT nLines);
  BYTE GetFontCharSet(const CHAR* pszFace);
  static BYTE LookUpFontCharSet(const CHAR* pszFace);
  void ArrangeLines(INT nLines);
  void DrawLines(INT nLines, SIZEL paper);
  static RECT Extent(const LineBuffer& b);
  void FreeLine(INT nSlot);
  void FreeLines();
  const TabSettings* Tab() const { return reinterpret_cast<const TabSettings*>(m_pSettings); }
  bool Rotated() const;
  LONG Resolution() const;

  Node* m_pHead = nullptr;
  INT m_nCount = 0;
  BYTE* m_pSettings = nullptr;
  BYTE m_bSaved = 0;

  BYTE* m_pMain = nullptr;
  CApiPrintJob* m_pJob = nullptr;
  CApiPDL* m_pPdl = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  INT m_nPdlClass = 0;
  WORD m_wLangId = 0;
  ULONGLONG m_qwPageInfo = 0;
  RECT m_rcTab{};
  LineBuffer m_lines[3];
  // The character set of the face last looked up (-1 none yet).
  INT m_nCharSet = -1;
  CHAR m_szCharSetFace[33] = {};
  INT* m_pHistoryA = nullptr;
  INT* m_pnCountA = nullptr;
  INT* m_pHistoryB = nullptr;
  INT* m_pnCountB = nullptr;
  TabRasterSink m_pfnRasterSink = nullptr;
  void* m_pRasterSinkContext = nullptr;
};
