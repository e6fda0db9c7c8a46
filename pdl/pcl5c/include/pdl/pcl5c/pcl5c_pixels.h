// Pixel utilities of the colour PCL5 emitter's image and pattern output:
// nearest-neighbour scaling of a block of a bottom-up bitmap (mirrored by
// negative destination sizes), pixel-index readers, RGB row converters and
// the colour-use tests of image rows. None of them writes to the printer.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace pcl5c {

// A palette index of pixel x of row nRow (the row at nRow * stride).
using ReadPixelIndexFn = DWORD (*)(const BYTE* pBase, INT x, INT nRow, INT nStride);
// Pixels first..last (inclusive) of a row as R, G, B bytes from the start of
// pOut; the bytes written (3 a pixel). Palette entries are 0x00RRGGBB.
using RowToRgbFn = INT (*)(const BYTE* pBase, INT nFirst, INT nLast, INT nRow, INT nStride, const DWORD* pPalette,
                           BYTE* pOut);

// Scales the sw x sh block at image column sx, image row sy (rows from the
// top) of a bottom-up source of nRows stored rows into dw x dh destination
// pixels; a negative dw mirrors the rows, a negative dh turns the block
// upside down. A zero size, a block beyond the stored rows or a depth
// other than 1, 4, 8, 16, 24 and 32 writes nothing. Always 0.
INT ScaleBitmapImage(const BYTE* pSrc, BYTE* pDst, INT sx, INT sy, INT sw, INT sh, INT dw, INT dh, INT nSrcStride,
                     INT nDstStride, INT nDepth, INT nRows);

// The row scaler of a depth, or null: copies source pixel c of the row to
// destination pixel j.
using CopyPixelFn = void (*)(const BYTE* pSrcRow, INT c, BYTE* pDstRow, INT j);
CopyPixelFn RowScalerFor(INT nDepth);

DWORD ReadPixelIndex1(const BYTE* pBase, INT x, INT nRow, INT nStride);
DWORD ReadPixelIndex4(const BYTE* pBase, INT x, INT nRow, INT nStride);
DWORD ReadPixelIndex8(const BYTE* pBase, INT x, INT nRow, INT nStride);

INT ConvertRow555ToRgb(const BYTE* pBase, INT nFirst, INT nLast, INT nRow, INT nStride, const DWORD* pPalette,
                       BYTE* pOut);
INT ConvertRow565ToRgb(const BYTE* pBase, INT nFirst, INT nLast, INT nRow, INT nStride, const DWORD* pPalette,
                       BYTE* pOut);
INT ConvertRowBgr24ToRgb(const BYTE* pBase, INT nFirst, INT nLast, INT nRow, INT nStride, const DWORD* pPalette,
                         BYTE* pOut);
INT ConvertRowRgbx32ToRgb(const BYTE* pBase, INT nFirst, INT nLast, INT nRow, INT nStride, const DWORD* pPalette,
                          BYTE* pOut);
INT ConvertRowBgrx32ToRgb(const BYTE* pBase, INT nFirst, INT nLast, INT nRow, INT nStride, const DWORD* pPalette,
                          BYTE* pOut);
INT ConvertRowIndex4ToRgb(const BYTE* pBase, INT nFirst, INT nLast, INT nRow, INT nStride, const DWORD* pPalette,
                          BYTE* pOut);

// True at the first of pixels first..last of a converted row that is not
// grey (R, G and B not all equal).
bool IsRgbRowColored(const BYTE* pRow, INT nFirst, INT nLast);
// True at the first of pixels 0..last of a packed row of depth 1, 4 or 8
// whose palette entry is not grey; false for other depths.
bool IsIndexedRowColored(const BYTE* pRow, INT nLast, INT nDepth, const DWORD* pPalette);

}  // namespace pcl5c
