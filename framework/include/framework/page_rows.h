// Which rows of the page surface were written since it was last erased.
//
// The page surface keeps one flag per block of rows. Every writer marks the
// rows it writes before writing them; the page then erases, halftones and
// reads only the blocks that hold drawing, and treats the others as white
// without reading them. A writer that cannot say which rows it touches asks
// for the bits through CApiObjBitmap::GetBits, which marks the whole page.
// Row numbers are those of drawing: 0 is the top row of the surface, whatever
// the order in which its rows are stored.
#pragma once

#include "framework/drawing_objects_api.h"
#include "platform/types.h"

// Drawing a writer holds for a surface and has not yet put into its bits
// (it draws it later, rows side by side). The surface asks for it before
// its bits are read, written, handed out or let go; the writer draws
// everything it holds then, in the order it took it.
class CApiPendingDrawing {
 public:
  virtual void DrawPending() = 0;

 protected:
  ~CApiPendingDrawing() = default;
};

class CApiPageRows {
 public:
  virtual ~CApiPageRows() = default;
  // The bits without marking anything: the caller marks what it writes with
  // MarkRows before writing, or only reads them.
  virtual void* GetUnmarkedBits() = 0;
  // Rows lTop (inclusive) to lBottom (exclusive) may be written.
  virtual void MarkRows(LONG lTop, LONG lBottom) = 0;
  // The whole surface may be written.
  virtual void MarkAllRows() = 0;
  // Whether any row from lTop to lBottom (exclusive) may hold drawing.
  // Surfaces whose memory others can reach without marking (a DIB section)
  // answer true for every row.
  virtual bool AnyRowMarked(LONG lTop, LONG lBottom) = 0;
  // Fills the marked blocks with the byte and clears every mark: the surface
  // is then all that byte. False, and nothing done, when the marks cannot
  // stand for the memory (a DIB section): the caller fills it whole.
  virtual bool EraseMarkedRows(BYTE bFill) = 0;
  // Whether anything marked rows (or asked for the bits) since the marks
  // were last cleared, whether or not the marks stand for the memory.
  virtual bool AnyRowWritten() = 0;
  // The caller filled the whole surface with the byte: no row is marked.
  virtual void ClearRowMarks(BYTE bFill) = 0;
  // The writer that holds drawing for the surface (null: none). One writer
  // at a time: one that held drawing before draws it first. False when the
  // surface cannot ask for it (the writer draws at once then).
  virtual bool SetPendingDrawing(CApiPendingDrawing* /*pWriter*/) { return false; }
  // The writer that holds drawing for the surface now (null: none).
  virtual CApiPendingDrawing* PendingDrawing() { return nullptr; }
  // The bits as GetUnmarkedBits gives them, but the drawing a writer holds
  // stays held: for that writer, which puts it into the rows it reads.
  virtual void* GetBitsLeavingHeld() { return GetUnmarkedBits(); }
  // Rows lTop to lBottom (exclusive) were filled with the byte by their
  // writer: the blocks wholly inside them are no longer marked, where the
  // marks stand for the memory and its unmarked rows hold that byte. False,
  // and nothing changed, otherwise.
  virtual bool RowsFilled(LONG /*lTop*/, LONG /*lBottom*/, BYTE /*bFill*/) { return false; }
};

// The row marks of a bitmap that keeps them (the page surface), else null.
inline CApiPageRows* PageRowsOf(CApiObjBitmap* pBitmap) { return dynamic_cast<CApiPageRows*>(pBitmap); }

// The bits of a bitmap for writing rows lTop to lBottom (exclusive): a page
// surface marks them; any other bitmap answers its bits.
inline void* BitsForRows(CApiObjBitmap* pBitmap, LONG lTop, LONG lBottom) {
  if (!pBitmap) return nullptr;
  if (CApiPageRows* pRows = PageRowsOf(pBitmap)) {
    void* pBits = pRows->GetUnmarkedBits();
    if (pBits) pRows->MarkRows(lTop, lBottom);
    return pBits;
  }
  return pBitmap->GetBits();
}

// The bits of a bitmap only to read them: nothing is marked.
inline const void* BitsToRead(CApiObjBitmap* pBitmap) {
  if (!pBitmap) return nullptr;
  if (CApiPageRows* pRows = PageRowsOf(pBitmap)) return pRows->GetUnmarkedBits();
  return pBitmap->GetBits();
}

// The bits for a writer that marks its rows itself as it goes (MarkRows
// through PageRowsOf); the same as BitsToRead but writable.
inline void* BitsToMarkAsWritten(CApiObjBitmap* pBitmap) {
  if (!pBitmap) return nullptr;
  if (CApiPageRows* pRows = PageRowsOf(pBitmap)) return pRows->GetUnmarkedBits();
  return pBitmap->GetBits();
}

// Whether the skip of unmarked rows is in force: the setting "PageRowSkip"
// (on unless 0; the output is the same either way, off serves to compare).
bool PageRowSkipEnabled();
