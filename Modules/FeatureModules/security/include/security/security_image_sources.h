// The pictures a security package takes from files: the one-bit image of an
// image security watermark (".bmp", or ".mie" drawn by the image editor)
// and the tiled custom background pattern (".bgp"). Files are chosen by
// users: every size is taken in 64 bits and checked against the bytes the
// file holds before a pixel is read.
#pragma once

#include <cstddef>

#include "platform/types.h"

class CApiPrinterData;

// Message strings of the image load (the module's tables).
inline constexpr UINT kSecurityStringNoImageName = 8175;
inline constexpr UINT kSecurityStringBadImageFormat = 8176;
inline constexpr UINT kSecurityStringWatermarkCaption = 8200;
inline constexpr UINT kSecurityStringImageNotDrawable = 8384;
inline constexpr UINT kSecurityStringImageNotFound = 8385;

// The largest width or height of a picture taken from a file.
inline constexpr INT kSecurityPictureSideMax = 32767;

// The image of an image watermark: one bit a pixel, rows bottom-up, each
// padded to 32 bits, most significant bit first. pImageBits is allocated
// with new[] and belongs to the caller (FreeSecurityImage).
struct SecurityImage {
  BYTE* pImageBits = nullptr;
  DWORD cbImageBits = 0;
  INT nImageWidth = 0;
  INT nImageHeight = 0;
  INT nImageStride = 0;  // the width rounded up to a multiple of 32 (pixels)
  INT nImageRows = 0;
};
void FreeSecurityImage(SecurityImage* pImage);

// A picture file's headers as read: a 14-byte file header, a 40-byte
// information header, the palette when the depth is 8 bits or less; the
// pixels are all bytes behind the palette (the header's pixel offset is not
// used).
struct PictureFileHeader {
  INT nWidth = 0;
  INT nHeight = 0;
  WORD wPlanes = 0;
  WORD wBitCount = 0;
  bool bFirstEntryWhite = false;  // a palette whose first entry is white
  const BYTE* pPixels = nullptr;
  size_t cbPixels = 0;
};
// False when the bytes are too few for the headers and palette, or the
// palette's size makes no sense for the depth.
bool ReadPictureFileHeader(const BYTE* pData, size_t cbData, PictureFileHeader* pHeader);
// Whether the picture is a usable one-bit picture: one plane, one bit, both
// sides from 1 to 32767 and at least rows x |height| pixel bytes.
bool IsUsableOneBitPicture(const PictureFileHeader& header);

// The image of an image watermark from pszFile into *pImage. A null name
// answers false at once; an empty name, a missing file, a ".bmp" that is
// not a usable one-bit picture and a ".mie" the editor cannot draw answer
// false, clear *pImage and, when bShowErrors, show a message box. Other
// extensions and empty files load nothing and answer true. A missing
// editor answers false without a message.
bool LoadSecurityImage(CApiPrinterData* pPrinterData, LPCWSTR pszFile, bool bShowErrors, SecurityImage* pImage);

// ORs the ".bgp" pattern of pszFile, tiled and centred, into the W x H
// one-bit page buffer (rows of ((W + 31) & ~31) / 8 bytes); bBottomUp: row
// 0 of the buffer is the bottom row. False only for a null or empty name or
// a file that cannot be opened; a pattern that is not a usable one-bit
// picture is left unused.
bool LoadBackgroundPattern(LPCWSTR pszFile, BYTE* pPageBits, INT nPageWidth, INT nPageHeight, bool bBottomUp);
// The same on the file's bytes.
void TileBackgroundPattern(const BYTE* pData, size_t cbData, BYTE* pPageBits, INT nPageWidth, INT nPageHeight,
                           bool bBottomUp);
