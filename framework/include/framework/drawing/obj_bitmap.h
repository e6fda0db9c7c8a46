// CObjBitmap: one device-independent bitmap of a print job: the page
// surface, a target that brushes and pens are realised for, or a source
// image. The bits are plain global memory (pre-filled with white) or, when
// the render object asked for one, a GDI DIB section. A page surface that
// cannot be had whole becomes a band of 256 rows. A page surface's plain
// memory is taken at once but filled with white only when its bits are
// first asked for: a page that never draws into it (vector output) does not
// touch its pages.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "framework/drawing_objects_api.h"
#include "framework/page_rows.h"
#include "platform/types.h"
#include "platform/wingdi.h"

class CApiPrintJob;
class CApiRender;

inline constexpr DWORD kBitmapFlagJpegBits = 0x1000;
inline constexpr DWORD kBitmapFlagPageSurface = 0x4000;
inline constexpr LONG kBitmapIdPageSurface = -1;
inline constexpr LONG kPageBandRows = 256;

// What CreateDIB answers for a bitmap made as plain memory.
inline HANDLE PlainMemoryMarker() { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(1)); }

// Whether a target of at most 8 bits per pixel has the colour's red, green
// and blue in its colour table (colours used, or 2 to the power of the bit
// count when 0). Deeper targets and no target show every colour.
bool TargetShowsColor(CApiObjBitmap* pTarget, COLORREF color);

struct BitmapInfoBlock {
  CApiPrintJob* pJob;
  HBITMAP hBitmap;
  LONG lId;
  HPALETTE hPalette;
  HDC hSelectedDC;
  HPALETTE hPrevPalette;
  HGDIOBJ hPrevBitmap;
  DWORD dwReserved;
  DWORD dwColorUsage;
  void* pBits;
  DWORD dwFlags;
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];  // right behind the header
};
static_assert(offsetof(BitmapInfoBlock, colors) == offsetof(BitmapInfoBlock, header) + sizeof(BITMAPINFOHEADER));

class CObjBitmap : public CApiObjBitmap, public CApiPageRows {
 public:
  CObjBitmap();
  ~CObjBitmap() override;

  void AttachJob(CApiPrintJob* pJob, LONG lId);
  void FreeBits();
  // Back to the state of a bitmap just made, for another image of the job
  // (a glyph's after a glyph's). False, with nothing changed, unless it
  // holds nothing but its header and plain memory: no page surface, device
  // bitmap, palette, device context, compressed bytes or drawing held for
  // it. Plain memory of at most kKeptBitsBytes stays with the object and
  // serves the next storage it makes that fits.
  bool Reuse();
  static constexpr DWORD kKeptBitsBytes = 64 * 1024;
  BitmapInfoBlock* InfoBlock() {
    DrawPending();
    return m_pBlock.get();
  }
  CApiPrintJob* GetJob() const { return m_pBlock ? m_pBlock->pJob : nullptr; }
  LONG GetId() const { return m_pBlock ? m_pBlock->lId : 0; }
  bool IsPlainMemory() const { return m_bPlainMemory; }
  DWORD GetPlainMemorySize() const { return m_dwPlainSize; }
  // Whether the bits are taken but not yet filled: nothing has asked for
  // them since they were made, so they still read as the pending fill.
  bool IsFillPending() const { return m_bFillPending; }
  // A bitmap whose fill is pending takes this byte as its fill instead (an
  // erase that need not touch the memory); false when the bits are in use.
  bool DeferFill(BYTE bValue);

  HBITMAP GetBitmapHandle() override;
  bool IsValid() override;
  DWORD GetStride() override;
  HPALETTE GetPalette() override;
  HANDLE CreateDIB(HDC hdc) override;
  BITMAPINFOHEADER* GetBitmapInfo() override { return m_pBlock ? &m_pBlock->header : nullptr; }
  RGBQUAD* GetColorTable() override { return m_pBlock ? m_pBlock->colors : nullptr; }
  void* GetBits() override;
  DWORD GetColorUsage() override { return m_pBlock ? m_pBlock->dwColorUsage : 0; }
  DWORD GetReserved() override { return m_pBlock ? m_pBlock->dwReserved : 0; }
  void SetColorUsage(DWORD dwUsage) override {
    if (m_pBlock) m_pBlock->dwColorUsage = dwUsage;
  }
  bool SetBits(const void* pData, DWORD cbData, DWORD dwOffset) override;
  bool ResetFormat(LONG lWidth, LONG lHeight, WORD wBitCount, WORD wPlanes) override;
  bool SelectPaletteInto(HDC hdc) override;
  HBITMAP SelectInto(HDC hdc) override;
  CApiObjBitmap* CopyFormat(CApiObjBitmap* pOther) override;
  bool IsPageSurface() override { return m_pBlock && (m_pBlock->dwFlags & kBitmapFlagPageSurface); }
  bool SetJPEGBits(const void* pData, DWORD cbData, DWORD dwOffset) override;
  bool SetTrueColorFormat() override;

  // The page surface's row marks (other bitmaps keep none: every row counts
  // as written). GetBits, SetBits and every change of format or storage mark
  // the whole surface.
  void* GetUnmarkedBits() override;
  void MarkRows(LONG lTop, LONG lBottom) override;
  void MarkAllRows() override { m_bAllMarked = true; }
  bool AnyRowMarked(LONG lTop, LONG lBottom) override;
  bool EraseMarkedRows(BYTE bFill) override;
  // Runs nParts parts, possibly side by side (a worker pool's Run): true
  // when every part ran.
  using PartRunner = std::function<bool(size_t nParts, const std::function<bool(size_t)>& part)>;
  // The same, the fills made in parts of about a megabyte through the
  // runner (on the caller's thread where it is empty or fails).
  bool EraseMarkedRows(BYTE bFill, const PartRunner& run);
  bool AnyRowWritten() override;
  void ClearRowMarks(BYTE bFill) override { ClearMarks(bFill); }
  bool SetPendingDrawing(CApiPendingDrawing* pWriter) override;
  CApiPendingDrawing* PendingDrawing() override { return m_pPendingDrawing.load(std::memory_order_acquire); }
  void* GetBitsLeavingHeld() override;
  bool RowsFilled(LONG lTop, LONG lBottom, BYTE bFill) override;
  static constexpr LONG kRowsPerMark = 16;

 private:
  // Bytes the bits hold: the plain block, the heap buffer or the section.
  size_t BitsCapacity() const;
  // Plain memory of at least size bytes: the block kept by Reuse when it is
  // large enough, else a new one (null when none could be had). Sets the
  // block's capacity.
  void* TakePlainMemory(size_t size);
  void FreeKeptBits();
  void DeleteHandles();
  void FreeHeapBits();
  // Fills bits taken without their fill, before anything reads or writes them.
  void FillPending();
  // The drawing a writer holds for the surface goes into the bits first.
  void DrawPending() {
    if (CApiPendingDrawing* p = m_pPendingDrawing.load(std::memory_order_acquire)) p->DrawPending();
  }

  // Whether the marks stand for the memory: a page surface of plain memory
  // whose format and bits are those the marks were cleared for.
  bool MarksHold() const;
  // No row marked; the unmarked rows hold bFill.
  void ClearMarks(BYTE bFill);

  std::atomic<CApiPendingDrawing*> m_pPendingDrawing{nullptr};
  std::vector<BYTE> m_rowMarks;
  bool m_bAllMarked = true;
  bool m_bMarksOn = false;
  BYTE m_bMarksFill = 0xFF;
  LONG m_lMarksWidth = 0;
  LONG m_lMarksHeight = 0;
  WORD m_wMarksBitCount = 0;
  const void* m_pMarksBits = nullptr;

  bool m_bPlainMemory = false;
  bool m_bFillPending = false;
  BYTE m_bPendingFill = 0xFF;
  DWORD m_dwPlainSize = 0;
  // Bytes of the plain block (at least m_dwPlainSize: a kept block may be
  // larger than the image).
  DWORD m_dwPlainCapacity = 0;
  // A plain block Reuse kept for the next storage, and its bytes.
  void* m_pKeptBits = nullptr;
  DWORD m_dwKeptBytes = 0;
  std::unique_ptr<BitmapInfoBlock> m_pBlock;
};
