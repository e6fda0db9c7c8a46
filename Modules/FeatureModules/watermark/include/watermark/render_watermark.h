// CWatermark: the watermark module's render-time feature set (kind 2). The
// job takes no events from it; each PDL module calls its page hook at the
// start and at the end of every page, and at the end of a page the block
// selects it draws the watermark of block 20000 over the page: a text as
// the filled outline the job holds as tagged data 2, or an image file as a
// stretched bitmap, through the PDL module or, in raster mode, the render
// module.
//
// Outside input: block 20000 and pdMain of any application's DEVMODE, the
// outline (escape 12001 from any application's DC) and the image file. The
// block is read only when it is of the current size, the outline only
// within the bytes fetched, the image through the imaging kit's limits.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/private_block.h"
#include "framework/watermark_api.h"
#include "platform/devmode.h"
#include "platform/types.h"

class CApiPrinterData;
class CApiPDL;
class CApiPrintJob;
class CApiObjBitmap;

// The page-information entry of the job's page list (8 bytes).
#pragma pack(push, 1)
struct WatermarkPageInfo {
  DWORD dwPage;   // document page printed on this page; 0 for a page the ordering adds
  DWORD dwFlags;  // kWatermarkPageInfo* bits
};
#pragma pack(pop)
static_assert(sizeof(WatermarkPageInfo) == 8 && offsetof(WatermarkPageInfo, dwFlags) == 4);

inline constexpr DWORD kWatermarkPageInfoAdded = 0x40;
inline constexpr DWORD kWatermarkPageInfoFromList = 0x80;
inline constexpr DWORD kWatermarkPageInfoCover = 0x400;

// Path-record flags of a figure: new figure, closed; the last record also
// carries the end mark.
inline constexpr DWORD kWatermarkFigureFlags = 0xB0;
inline constexpr DWORD kWatermarkLastFigureFlags = 0x1B0;

// The PostScript frame around the watermark's drawing.
inline constexpr char kWatermarkPsBegin[] = "%%BeginFeature: Watermark\n";
inline constexpr char kWatermarkPsEnd[] = "%%EndFeature\n";

// The page-list test of a page p against the block's list (at most cchMax
// characters): an empty list takes every page, page 0 none; "5-" is page 5
// on, "-5" pages 1 to 5, "7-3" pages 3 to 7, "1-3-5" pages 1 to 5.
bool IsWatermarkPageListed(DWORD dwPage, const char* pszList, size_t cchMax);

// The image type the kit loads a path as, from the extensions found in the
// upper-cased path (a later kind wins): BMP/DIB 1, JPEG 3, GIF 2, PNG 4;
// 1 when none matches.
DWORD WatermarkImageType(const WCHAR* pszUpperPath);

// One figure of the outline turned into device space.
struct WatermarkPoint {
  LONG x;
  LONG y;
};

// The outline of tagged data 2 as the hook reads it: the points and types
// when the count n fits the data (4 + 9n bytes), else none.
bool ReadWatermarkOutline(const BYTE* pData, size_t cbData, std::vector<WatermarkPoint>* pPoints,
                          std::vector<BYTE>* pTypes);

// The path records of the points: one record per figure (ended by a point
// with the close bit), flags 0xB0 and 0x1B0 for the figure that ends at the
// last point. Points after the last closing point are dropped. Empty when
// no figure closes.
std::vector<BYTE> BuildWatermarkPathRecords(const std::vector<WatermarkPoint>& points,
                                            const std::vector<BYTE>& types);

class CWatermark : public CApiWatermark {
 public:
  CWatermark();
  ~CWatermark() override;

  void SetPrintJob(CApiPrintJob* pJob) override { m_pJob = pJob; }
  void SetIndex(INT nIndex) override { m_nIndex = nIndex; }
  INT GetIndex() override { return m_nIndex; }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD dwKind) override { return dwKind == kFeatureSetKindWatermark; }

  bool OnPdlEvent(INT nPdlId, CApiPDL* pPdl, CApiPrintJob* pJob, INT nPhase, const RECT* prcPage, FLOAT fScale,
                  INT nPage, LPVOID pPageInfo) override;

 private:
  bool IsPageSelected(INT nPage) const;
  void Draw();
  void DrawText(LONG lAngle, POINT origin, LONG lPageWidth, LONG lPageHeight, bool bRotated, bool bPortrait);
  void DrawTextCopy(LONG lAngle, LONG x, LONG y);
  void DrawImage(LONG lAngle, POINT origin, LONG lPageWidth, LONG lPageHeight, bool bRotated, bool bPortrait);
  bool IsRasterMode() const;
  void WriteFrame(const char* pszText, DWORD cb);
  POINT ReferencePoint(POINT origin, LONG lOffsetX, LONG lOffsetY, LONG lPageWidth, LONG lPageHeight,
                       bool bRotated, bool bPortrait) const;

  CApiPrintJob* m_pJob = nullptr;
  CApiPDL* m_pPdl = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  PrivateBlockHeader* m_pMain = nullptr;
  WatermarkBlock* m_pBlock = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  INT m_nPdlId = 0;
  RECT m_rcPage{};
  FLOAT m_fScale = 1.0f;
  SIZEL m_paper{};
  WatermarkPageInfo m_pageInfo{};
  INT m_cbOutline = 0;
  std::vector<BYTE> m_outline;
  INT m_nIndex = 0;
};
