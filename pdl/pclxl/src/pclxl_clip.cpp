// The clip of every drawing call: no region is the page, a rectangle
// SetClipRectangle, a rectangle list or a path region a path made the clip
// with SetClipReplace; the last path clip's records are kept so that an
// identical path clip is not sent again.
#include <cstring>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

void Trace(const char* pszName) { CTraceScope scope(pszName); }

// The flag of a path's last record.
constexpr DWORD kPathLastRecord = FLAG_PATH_END_FIGURE;
constexpr size_t kRecordHeader = 8;  // flags, point count
constexpr size_t kPointBytes = 8;    // two int32

// One record of path data, read within the bytes held.
struct PathRecord {
  DWORD dwFlags = 0;
  DWORD dwCount = 0;
  const BYTE* pPoints = nullptr;
};

// Reads the record at *pOffset and moves past it; false when the header or
// the points would run past the data.
bool NextRecord(const BYTE* pData, SIZE_T cbData, SIZE_T* pOffset, PathRecord* pRecord) {
  const SIZE_T off = *pOffset;
  if (!pData || off > cbData || cbData - off < kRecordHeader) return false;
  std::memcpy(&pRecord->dwFlags, pData + off, 4);
  std::memcpy(&pRecord->dwCount, pData + off + 4, 4);
  const SIZE_T cbLeft = cbData - off - kRecordHeader;
  if (pRecord->dwCount > cbLeft / kPointBytes) return false;
  pRecord->pPoints = pData + off + kRecordHeader;
  *pOffset = off + kRecordHeader + SIZE_T{pRecord->dwCount} * kPointBytes;
  return true;
}

// The path data of a path region and its size; null when it has none.
const BYTE* PathRegionData(CApiObjRegion* pRegion, SIZE_T* pcbData) {
  *pcbData = 0;
  if (!pRegion->IsPath()) return nullptr;
  const BYTE* pData = pRegion->GetPathRegionData();
  CApiObjPath* pPath = pRegion->GetPath();
  if (!pData || !pPath) return nullptr;
  *pcbData = pPath->GetDataSize();
  return *pcbData ? pData : nullptr;
}

// The rectangles of a region's list when its header agrees with the bytes
// the region holds: type 1, a header of at least its own size, a byte size
// of 16 per rectangle, all within the block.
const BYTE* RegionRects(CApiObjRegion* pRegion, DWORD* pCount) {
  *pCount = 0;
  const RGNDATA* pList = pRegion->GetRegionData();
  if (!pList) return nullptr;
  const ULONGLONG cbHeld = pRegion->GetRegionDataSize();
  if (cbHeld < sizeof(RGNDATAHEADER)) return nullptr;
  RGNDATAHEADER h;
  std::memcpy(&h, pList, sizeof(h));
  if (h.iType != RDH_RECTANGLES || h.dwSize < sizeof(RGNDATAHEADER) ||
      ULONGLONG{h.nRgnSize} != ULONGLONG{h.nCount} * sizeof(RECT) || ULONGLONG{h.dwSize} + h.nRgnSize > cbHeld) {
    DebugPrint("CPdlPclXL::SendClipRectRegion-the region data does not hold its rectangles\n");
    return nullptr;
  }
  *pCount = h.nCount;
  return reinterpret_cast<const BYTE*>(pList) + h.dwSize;
}

RECT RectAt(const BYTE* pRects, DWORD i) {
  RECT r;
  std::memcpy(&r, pRects + SIZE_T{i} * sizeof(RECT), sizeof(r));
  return r;
}

}  // namespace

INT CPdlPclXL::SendClipRegion(CApiObjRegion* pRegion, BYTE bMode) {
  Trace("CPdlPclXL::SendClipRegion()");
  if (!pRegion) {
    m_pWriter->SetClipToPage();
    Trace("CPdlPclXL::!pRegion");
    return 0;
  }
  SIZE_T cbPath = 0;
  if (PathRegionData(pRegion, &cbPath)) return SendClipPathRegion(pRegion, bMode);
  return SendClipRectRegion(pRegion, bMode);
}

INT CPdlPclXL::SendClipRectRegion(CApiObjRegion* pRegion, BYTE bMode) {
  if (!pRegion) return 0;
  CPclXLPrinter& w = *m_pWriter;
  if (pRegion->IsRectangle()) {
    RECT* pRect = pRegion->GetRectangle();
    if (!pRect) return 0;
    Trace("CPdlPclXL::SendClipRectRegion-A single rectangle");
    // The printable area limits the region's own rectangle.
    RECTL rc{pRect->left, pRect->top, pRect->right, pRect->bottom};
    RoundTextRegion(&rc);
    *pRect = RECT{rc.left, rc.top, rc.right, rc.bottom};
    w.SetClipRectangle(bMode, static_cast<SHORT>(rc.left), static_cast<SHORT>(rc.top), static_cast<SHORT>(rc.right),
                       static_cast<SHORT>(rc.bottom));
    return 0;
  }
  Trace("CPdlPclXL::SendClipRectRegion-else");
  const INT nId = pRegion->GetRegionId();
  if (w.TestComplicatedClip(nId) == 2) {
    Trace("CPdlPclXL::SendClipRectRegion-TestComplicatedClip");
    return 0;
  }
  DWORD nRects = 0;
  const BYTE* pRects = RegionRects(pRegion, &nRects);
  if (!pRects) return 0;
  w.NewPath();
  for (DWORD i = 0; i < nRects; ++i) {
    const RECT r = RectAt(pRects, i);
    w.RectanglePath(static_cast<SHORT>(r.left), static_cast<SHORT>(r.top), static_cast<SHORT>(r.right),
                    static_cast<SHORT>(r.bottom));
  }
  w.SetClipReplace(nId, bMode);
  m_nClipCacheCount = 0;
  return 0;
}

INT CPdlPclXL::SendClipPathRegion(CApiObjRegion* pRegion, BYTE bMode) {
  if (!pRegion) return 0;
  CPclXLPrinter& w = *m_pWriter;
  const INT nId = pRegion->GetRegionId();
  if (w.TestComplicatedClip(nId) == 2) return 0;
  pRegion->PathDataToNonFixed();
  SIZE_T cbData = 0;
  const BYTE* pData = PathRegionData(pRegion, &cbData);
  if (!pData) return 0;
  if (IsClipPathDataInCache(pData, cbData)) return 0;
  CacheClipPathData(pData, cbData);
  // The clip path joins the path the drawing entry has begun.
  if (SendPath(pData, cbData)) {
    w.SetClipReplace(nId, bMode);
  } else {
    // No clip was made of it: the cache must not claim it is in force.
    m_nClipCacheCount = 0;
  }
  return 0;
}

INT CPdlPclXL::SendClipRegionCheckInner(CApiObjRegion* pRegion, BYTE bMode, INT x, INT y, INT nWidth, INT nHeight) {
  if (nWidth < 0 || nHeight < 0) return SendClipRegion(pRegion, 0);
  if (!pRegion) {
    m_pWriter->SetClipToPage();
    return 0;
  }
  SIZE_T cbPath = 0;
  if (PathRegionData(pRegion, &cbPath)) {
    Trace("CPdlPclXL::SendClipRegionCheckInner()-2");
    return SendClipPathRegion(pRegion, bMode);
  }
  Trace("CPdlPclXL::SendClipRegionCheckInner()-1");
  const LONGLONG right = LONGLONG{x} + nWidth;
  const LONGLONG bottom = LONGLONG{y} + nHeight;
  const RECTL rcDest{x, y, static_cast<LONG>(right > 0x7FFFFFFF ? 0x7FFFFFFF : right),
                     static_cast<LONG>(bottom > 0x7FFFFFFF ? 0x7FFFFFFF : bottom)};
  return SendClipRectRegionCheckInner(pRegion, bMode, rcDest);
}

INT CPdlPclXL::SendClipRectRegionCheckInner(CApiObjRegion* pRegion, BYTE bMode, const RECTL& rcDest) {
  if (!pRegion) return 0;
  CPclXLPrinter& w = *m_pWriter;
  if (pRegion->IsRectangle()) {
    const RECT* pRect = pRegion->GetRectangle();
    if (!pRect) return 0;
    Trace("CPdlPclXL::SendClipRectRegionCheckInner()-A single rectangle");
    const RECT r = *pRect;
    // A clip holding the whole image clips nothing of it.
    if (r.left <= rcDest.left && r.top <= rcDest.top && r.right >= rcDest.right && r.bottom >= rcDest.bottom) {
      w.SetClipToPage();
    } else {
      w.SetClipRectangle(bMode, static_cast<SHORT>(r.left), static_cast<SHORT>(r.top), static_cast<SHORT>(r.right),
                         static_cast<SHORT>(r.bottom));
    }
    return 0;
  }
  const INT nId = pRegion->GetRegionId();
  if (w.TestComplicatedClip(nId) == 2) return 0;
  DWORD nRects = 0;
  const BYTE* pRects = RegionRects(pRegion, &nRects);
  if (!pRects) return 0;
  // The image entry has begun the path.
  for (DWORD i = 0; i < nRects; ++i) {
    const RECT r = RectAt(pRects, i);
    w.RectanglePath(static_cast<SHORT>(r.left), static_cast<SHORT>(r.top), static_cast<SHORT>(r.right),
                    static_cast<SHORT>(r.bottom));
  }
  w.SetClipReplace(nId, bMode);
  m_nClipCacheCount = 0;
  return 0;
}

bool CPdlPclXL::IsClipPathDataInCache(const BYTE* pData, SIZE_T cbData) {
  if (!m_pWriter->IsComplicatedClip()) m_nClipCacheCount = 0;
  if (m_nClipCacheCount <= 0) {
    Trace("CPdlPclXL::IsClipPathDataInCache-false1");
    return false;
  }
  SIZE_T off = 0;
  for (INT i = 0; i < m_nClipCacheCount; ++i) {
    PathRecord rec;
    const ClipPathCacheEntry& e = m_pClipPathCache[static_cast<size_t>(i)];
    if (!NextRecord(pData, cbData, &off, &rec) || rec.dwFlags != e.dwFlags || rec.dwCount != e.dwCount ||
        std::memcmp(rec.pPoints, e.anPoints, SIZE_T{rec.dwCount} * kPointBytes) != 0) {
      Trace("CPdlPclXL::IsClipPathDataInCache-false2");
      return false;
    }
    if (rec.dwFlags & kPathLastRecord) {
      if (i != m_nClipCacheCount - 1) return false;
      Trace("CPdlPclXL::IsClipPathDataInCache-true");
      return true;
    }
  }
  return false;
}

INT CPdlPclXL::CacheClipPathData(const BYTE* pData, SIZE_T cbData) {
  SIZE_T off = 0;
  for (size_t i = 0; i < kClipCacheEntries; ++i) {
    PathRecord rec;
    if (!NextRecord(pData, cbData, &off, &rec)) {
      // The data ends before its last record.
      m_nClipCacheCount = 0;
      return 0;
    }
    if (rec.dwCount > kClipCachePoints) {
      m_nClipCacheCount = 0;
      Trace("CPdlPclXL::CacheClipPathData-false1");
      return 0;
    }
    ClipPathCacheEntry& e = m_pClipPathCache[i];
    e.dwFlags = rec.dwFlags;
    e.dwCount = rec.dwCount;
    std::memcpy(e.anPoints, rec.pPoints, SIZE_T{rec.dwCount} * kPointBytes);
    if (rec.dwFlags & kPathLastRecord) {
      m_nClipCacheCount = static_cast<INT>(i + 1);
      return 1;
    }
  }
  m_nClipCacheCount = 0;
  Trace("CPdlPclXL::CacheClipPathData-false2");
  return 0;
}

INT CPdlPclXL::SendTextRctBoundClip(TextOutEvent* pEvent, BYTE bMode, bool bVertical) {
  if (!pEvent || !pEvent->pClip || !pEvent->prcOpaque) return 0;
  LONGLONG left = pEvent->rcBounds.left;
  LONGLONG right = pEvent->rcBounds.right;
  if (GetCharShearX(pEvent, bVertical) != 0.0f) {
    const WORD wSize = GetCharSize(pEvent->pFont ? pEvent->pFont->GetFontInfo() : nullptr);
    left -= wSize;
    right += wSize;
  }
  CPclXLPrinter& w = *m_pWriter;
  w.NewPath();
  w.RectanglePath(static_cast<SHORT>(left), static_cast<SHORT>(pEvent->rcBounds.top), static_cast<SHORT>(right),
                  static_cast<SHORT>(pEvent->rcBounds.bottom));
  w.SetClipIntersect(-1, bMode);
  m_nClipCacheCount = 0;
  return 0;
}
