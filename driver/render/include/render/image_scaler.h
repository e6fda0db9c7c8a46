// The image scaler of the replay: a stretch of a 24-bit bitmap into a
// destination smaller than its source rectangle in both directions reaches
// the job as a one-to-one copy of a shrunk image, made here with an
// area-averaging (box) filter in fixed point.
//
// The shrunk image goes into a temporary bitmap of the job, never into the
// replayed bitmap itself: later records of the page (and the page buffer's
// band replay) still draw from the whole image under its id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

class CObjBitmap;
class CPrintJob;
struct StretchBltEvent;

namespace zv::scaler {

// Bytes of a stored row of w 24-bit pixels: 3w rounded up to a multiple of 4.
constexpr uint64_t Stride24(uint64_t w) { return (w * 3 + 3) & ~uint64_t{3}; }

// One image of the scaler: the first stored row's bytes, width in pixels and
// height in rows; rows of Stride24(width) bytes, processed in storage order.
struct SourceImage {
  const BYTE* pBits;
  uint32_t dwWidth;
  uint32_t dwHeight;
};
struct DestImage {
  BYTE* pBits;
  uint32_t dwWidth;
  uint32_t dwHeight;
};

// Shrinks src into dst (both fully allocated, dst's padding left as it is):
// every destination pixel is the truncated mean of the source pixels of its
// bin in both directions, a pixel or row straddling two bins counting fully
// in both. 0 on success; -1 unless dst is smaller in both directions, for
// any depth but 24 bits, or when the work buffer cannot be had.
int ScaleDown24(const SourceImage& src, const DestImage& dst, int nBitsPerPixel);

// A 24-bit bitmap as the crop reads it and the source rectangle of the
// stretch (left, top, width, height, top-down coordinates).
struct CropInput {
  const BYTE* pBits;
  size_t cbBits;    // bytes the bits hold
  LONG lWidth;      // of the bitmap
  LONG lHeight;     // as stored: negative for a top-down bitmap
  LONG lSrcLeft;
  LONG lSrcTop;
  LONG lSrcWidth;
  LONG lSrcHeight;
};

// The part of the bitmap the stretch reads: its source rectangle inside the
// bitmap, rows in the bitmap's storage order.
struct CropResult {
  bool bValid = false;   // false: nothing of the rectangle lies in the bitmap, or the bits are short
  bool bCut = false;     // true: the rectangle was copied out into image
  uint32_t dwWidth = 0;  // of the part
  uint32_t dwHeight = 0;
  std::vector<BYTE> image;  // the part's rows (bCut only)
};

// Cuts the source rectangle, intersected with the bitmap, out of the
// bitmap; nothing outside the bitmap (or past cbBits) is read. When the
// rectangle covers the whole bitmap nothing is copied (bCut false) and the
// scaler reads the bitmap's own bits.
CropResult CropStretchSource(const CropInput& in);

// Step 4 of the stretch replay. When the event's source is a 24-bit bitmap
// and its destination is smaller than the source rectangle (inside the
// bitmap) in both directions, makes a temporary bitmap of the job holding
// the shrunk image and points the event at it with the source rectangle
// (0, 0, destination width, destination height). bKeep: the event lies in
// the page buffer; the job then keeps the bitmap with the page's objects
// and frees it at the end of the page, else the caller deletes it after the
// dispatch. Null when nothing was shrunk (the event is unchanged).
CObjBitmap* ScaleDownSource(CPrintJob* pJob, StretchBltEvent* pEvent, bool bKeep);

}  // namespace zv::scaler
