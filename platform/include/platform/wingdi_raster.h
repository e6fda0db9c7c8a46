// Raster drawing in user-mode GDI: block transfers with the ternary raster
// operations, stretching, the DIB transfers, pixels, device bitmaps, shapes
// and the saved states of a DC.
//
// These draw into the bitmap of any DC that has one: a memory DC, or a
// window DC whose surface is a bitmap. Coordinates are device pixels; the
// destination is clipped to its bitmap and to the DC's clip region, and
// destination pixels whose source lies outside the source bitmap are left as
// they are. No antialiasing: the same call gives the same pixels every time.
//
// Colour conversion between DCs follows the system's rules. A monochrome
// device bitmap (CreateBitmap or CreateCompatibleBitmap at 1 bit) copied onto
// a colour one gives its 0 bits the destination DC's text colour and its 1
// bits the destination's background colour; a colour bitmap copied onto a
// monochrome one gives 1 where its pixel is the source DC's background colour
// and 0 elsewhere. DIB sections (1-bit ones too) carry their colour table,
// and pixels between them go by colour, to the nearest entry of a table.
// Between bitmaps of the same format the raw values pass unchanged (the
// fourth byte of 32-bit pixels too). The raster operation then combines
// pattern, source and destination bit by bit on the destination's values.
#pragma once

#include "platform/types.h"

// Included from platform/wingdi.h.
struct BITMAPINFO;

// Ternary raster operations: bits 16 to 23 hold the operation's code, whose
// bit (P << 2 | S << 1 | D) is the result for pattern bit P, source bit S and
// destination bit D. Any of the 256 codes is taken.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Stretch modes. A shrinking stretch combines the source pixels that fall on
// one destination pixel: BLACKONWHITE (the default) ANDs their values,
// WHITEONBLACK ORs them, COLORONCOLOR keeps the first, HALFTONE averages
// their colours. Growing repeats pixels in every mode.
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;
inline constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
inline constexpr int STRETCH_ORSCANS = WHITEONBLACK;
inline constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
inline constexpr int STRETCH_HALFTONE = HALFTONE;

// The previous mode; 0 for an unknown DC or mode.
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);

// FALSE when the destination has no bitmap, or the operation reads a source
// and hdcSrc has none. A printer DC takes PatBlt (through its driver).
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
// Negative widths or heights mirror; a negative extent counts back from its
// starting pixel (x, x - 1, ..., x + w + 1).
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop);
// The source rectangle onto the parallelogram whose upper-left, upper-right
// and lower-left corners are lpPoint[0..2] (the pixels whose centres fall
// inside it, each from the source pixel it maps back onto). With a mask
// (a 1-bit bitmap, read from xMask, yMask) only pixels whose mask bit is 1
// are copied.
BOOL PlgBlt(HDC hdcDest, const POINT* lpPoint, HDC hdcSrc, int xSrc, int ySrc, int width, int height, HBITMAP hbmMask,
            int xMask, int yMask);
// The DC's brush combined with the destination (operations that read a
// source are refused).
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
// The rectangle's pixels inverted (right and bottom edges outside).
BOOL InvertRect(HDC hdc, const RECT* lprc);
// A one-pixel frame inside the rectangle with the brush.
int FrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr);

// A device bitmap of the screen's format (32 bits), or monochrome when hdc's
// bitmap is (a fresh memory DC holds a 1 x 1 monochrome bitmap); a memory DC
// with another bitmap selected gives that bitmap's format. A width or height
// of 0 gives a 1 x 1 monochrome bitmap.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// A device bitmap: 1 bit (monochrome), 16, 24 or 32 bits per pixel, one
// plane. lpBits (may be null) holds the rows top to bottom, each padded to 16
// bits.
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
// With lpvBits null: a header whose biBitCount is 0 gets the bitmap's own
// format (BI_RGB, or BI_BITFIELDS for 5-6-5 pixels; biHeight positive), else
// the requested format's colour table and biSizeImage are filled in. With
// lpvBits: cLines scan lines from uStartScan converted to the format lpbmi
// asks for (BI_RGB, or BI_BITFIELDS with its masks) and, at 8 bits or less,
// the colour table written; the bitmap's own table when the depth is its
// own, else black and white, the sixteen VGA colours, or a 6 x 6 x 6 colour
// cube followed by grey. Scan lines count from the bottom of a bottom-up DIB
// and from the top of a top-down one. The lines copied, 0 on failure.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi, UINT usage);
// cLines scan lines of the DIB, the first being scan line uStartScan, into
// the bitmap's lines of the same numbers. The lines set.
int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
              UINT ColorUse);
// The part (xSrc, ySrc, w, h) of a DIB onto the DC at (xDest, yDest) without
// stretching. The source origin is the DIB's lower-left corner for a
// bottom-up DIB, its upper-left one for a top-down DIB; lpvBits holds cLines
// scan lines from uStartScan on. The lines given, 0 on failure.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                      UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse);
// CLR_INVALID outside the bitmap or the clip region.
COLORREF GetPixel(HDC hdc, int x, int y);
// The colour actually set (the nearest the bitmap holds), CLR_INVALID (-1)
// when nothing was set.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);

// Shapes with the DC's pen (outline) and brush (inside), through the pixels
// inside the right and bottom edges of their box, as Rectangle draws.
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// Corners are quarter ellipses of width, height (width, height).
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
// A closed polygon filled in the DC's fill mode (ALTERNATE or WINDING).
BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
// Lines through the points with the pen; the last point is not drawn with a
// one-pixel pen. The current position is not used or changed.
BOOL Polyline(HDC hdc, const POINT* apt, int cpt);

// Saves the DC's selected objects, clip, colours, modes and position. The
// new level (1 for the first save), 0 on failure.
int SaveDC(HDC hdc);
// Back to a saved level (dropping it and those above it): a positive level,
// or a negative one counted back from the latest (-1 the latest).
BOOL RestoreDC(HDC hdc, int nSavedDC);
