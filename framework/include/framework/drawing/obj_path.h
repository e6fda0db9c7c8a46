// CObjPath: the path data of one drawing call in the subpath format of the
// capture stream, its replay into a GDI path, its transforms and its spans
// per scan line; CSpanTable and ScanConvertPolygons serve regions too.
//
// Path data: records {u32 flags, u32 point count n, n points of two i32}.
// Flags: 0x10 begins with a move to its first point; 0x04 the points after
// the first are Bézier points; 0x2000 an arc (eight integers: bounding box,
// start point, end point); 0x80 closed figure; 0x100 last record. Every walk
// ends after the record with 0x100 or at the end of the data, and at a record
// whose points (or an arc's eight integers) run past the data.
#pragma once

#include <memory>
#include <vector>

#include "framework/drawing_objects_api.h"
#include "platform/types.h"

inline constexpr DWORD kPathBeginsWithMove = 0x10;
inline constexpr DWORD kPathBeziers = 0x04;
inline constexpr DWORD kPathArc = 0x2000;
inline constexpr DWORD kPathClosed = 0x80;
inline constexpr DWORD kPathLast = 0x100;
inline constexpr DWORD kPathFixedPoint = 0x200;  // path option: 28.4 coordinates
inline constexpr DWORD kFillAlternate = 1;

// The most scan lines a span table covers (an A0 sheet at 2400 dpi has about
// 112,000).
inline constexpr LONG kMaxSpanLines = 1048576;

// Spans per scan line: one entry per line from first to last, further spans
// of a line chained to it in the order they were added.
class CSpanTable {
 public:
  CSpanTable() = default;
  CSpanTable(const CSpanTable& other);
  CSpanTable& operator=(const CSpanTable&) = delete;
  ~CSpanTable() { RemoveAll(); }

  void RemoveAll();
  // False (and an empty table) when the range is too large or memory runs out.
  bool Init(LONG lFirst, LONG lLast);
  bool Resize(LONG lFirst, LONG lLast);
  void AddSpan(LONG lLine, LONG x, LONG lLength);
  SpanEntry* GetLine(LONG lLine);
  bool IsEmpty() const { return !m_pLines; }
  LONG First() const { return m_lFirst; }
  LONG Last() const { return m_lLast; }

 private:
  SpanEntry* m_pLines = nullptr;
  LONG m_lFirst = 0;
  LONG m_lLast = -1;
  // The entry added last and its line, so that a line's spans are appended
  // without walking its chain.
  SpanEntry* m_pTail = nullptr;
  LONG m_lTailLine = 0;
  // Chained entries come from blocks freed together by RemoveAll.
  std::vector<std::unique_ptr<SpanEntry[]>> m_blocks;
  size_t m_nBlockUsed = 0;
};

// Scan-converts closed polygons into the table (fill mode 1 alternate, any
// other winding). nCounts polygons of pCounts[i] points each.
void ScanConvertPolygons(INT nPoints, const POINT* pPoints, const INT* pCounts, INT nPolygons, CSpanTable* pTable,
                         DWORD dwFillMode);

class CObjPath : public CApiObjPath {
 public:
  CObjPath() = default;
  ~CObjPath() override;

  CObjPath* Clone() const;
  void DropSpans();
  DWORD GetOptions() const { return m_dwOptions; }
  DWORD GetCurves() const { return m_dwCurves; }
  DWORD GetLength() const { return m_cbLength; }
  DWORD GetFillMode() const { return m_dwFillMode; }

  BYTE* GetPathData() override { return m_pData; }
  BYTE* GetCurrentRecord() override { return m_pCurrent; }
  void PathDataToNonFixed() override;
  bool BuildGdiPath(HDC hdc) override;
  void Scale(FLOAT fFactor) override;
  void Offset(LONG dx, LONG dy) override;
  void Turn(INT nKind) override;
  CApiObjPath* SetBandOffset(LONG lOffset) override;
  bool SetData(DWORD cbSize, DWORD dwCurves, DWORD dwOptions, const void* pData, bool bCopy) override;
  bool ReserveRecord(DWORD cbSize, DWORD dwCurves) override;
  void SetDataPointer(BYTE* pData) override { m_pData = pData; }
  SpanEntry* GetSpans(LONG y) override;
  void SetFillMode(DWORD dwMode) override;
  DWORD GetDataSize() override { return m_pData ? m_cbLength : 0; }

 private:
  // Calls fn(flags, point count, points) for each record within the data.
  template <class Fn>
  void ForEachRecord(Fn fn);
  template <class Fn>
  void ForEachPoint(Fn fn);

  BYTE* m_pData = nullptr;
  BYTE* m_pCurrent = nullptr;
  DWORD m_dwOptions = 0;
  DWORD m_dwCurves = 0;
  DWORD m_cbLength = 0;
  LONG m_lBandOffset = 0;
  DWORD m_cbCapacity = 0;
  CSpanTable* m_pSpans = nullptr;
  DWORD m_dwFillMode = kFillAlternate;
};
