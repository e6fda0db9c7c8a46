// Image lists: equal-sized images, each with an optional mask, drawn
// normally, transparently, blended with the highlight colour, as masks or
// with an overlay; and the one drag image of the process, drawn above the
// window it is locked to.
#pragma once

#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

struct ZvImageList;
using HIMAGELIST = ZvImageList*;

// ImageList_Create flags
#define ILC_MASK 0x00000001u
#define ILC_COLOR 0x00000000u
#define ILC_COLORDDB 0x000000FEu
#define ILC_COLOR4 0x00000004u
#define ILC_COLOR8 0x00000008u
#define ILC_COLOR16 0x00000010u
#define ILC_COLOR24 0x00000018u
#define ILC_COLOR32 0x00000020u
#define ILC_PALETTE 0x00000800u
#define ILC_MIRROR 0x00002000u
#define ILC_PERITEMMIRROR 0x00008000u

// ImageList_Draw(Ex) styles
#define ILD_NORMAL 0x00000000u
#define ILD_TRANSPARENT 0x00000001u
#define ILD_MASK 0x00000010u
#define ILD_IMAGE 0x00000020u
#define ILD_ROP 0x00000040u
#define ILD_BLEND25 0x00000002u
#define ILD_BLEND50 0x00000004u
#define ILD_OVERLAYMASK 0x00000F00u
#define INDEXTOOVERLAYMASK(i) (static_cast<UINT>(i) << 8)
#define ILD_PRESERVEALPHA 0x00001000u
#define ILD_SCALE 0x00002000u
#define ILD_DPISCALE 0x00004000u
#define ILD_SELECTED ILD_BLEND50
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND ILD_BLEND50

#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u
#define CLR_HILIGHT CLR_DEFAULT

struct IMAGEINFO {
  HBITMAP hbmImage;
  HBITMAP hbmMask;
  int Unused1;
  int Unused2;
  RECT rcImage;
};
static_assert(sizeof(IMAGEINFO) == 40);

// Images of cx x cy pixels; cInitial and cGrow only reserve room. Null for
// sizes of 0 or below or above 32767.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
BOOL ImageList_Destroy(HIMAGELIST himl);
// Each cx-wide strip of the bitmap becomes an image; the mask's white pixels
// are transparent. The index of the first image added, -1 on failure.
int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
// The pixels of crMask colour become transparent (and black in the image).
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
// i == -1 appends; the index replaced or added, -1 on failure.
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon);
inline int ImageList_AddIcon(HIMAGELIST himl, HICON hicon) { return ImageList_ReplaceIcon(himl, -1, hicon); }
BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask);
// i == -1 removes every image.
BOOL ImageList_Remove(HIMAGELIST himl, int i);
inline BOOL ImageList_RemoveAll(HIMAGELIST himl) { return ImageList_Remove(himl, -1); }
int ImageList_GetImageCount(HIMAGELIST himl);
// New images are black and opaque.
BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount);
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
// Removes every image.
BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy);
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
COLORREF ImageList_GetBkColor(HIMAGELIST himl);
BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* pImageInfo);
// iOverlay 1 to 15 names image iImage.
BOOL ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay);
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
// dx, dy of 0 draw the whole image; rgbBk CLR_DEFAULT is the list's
// background colour, CLR_NONE none; rgbFg CLR_DEFAULT the highlight colour.
BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk,
                      COLORREF rgbFg, UINT fStyle);
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags);
// One image: i1 of the first list with i2 of the second drawn over it
// transparently at (dx, dy); the size covers both.
HIMAGELIST ImageList_Merge(HIMAGELIST himl1, int i1, HIMAGELIST himl2, int i2, int dx, int dy);
HIMAGELIST ImageList_Duplicate(HIMAGELIST himl);
// A bitmap resource (or, with LR_LOADFROMFILE, a file) cut into cx-wide
// images; crMask CLR_NONE keeps every pixel, CLR_DEFAULT takes the top-left
// pixel's colour. Only IMAGE_BITMAP.
HIMAGELIST ImageList_LoadImageW(HINSTANCE hi, LPCWSTR lpbmp, int cx, int cGrow, COLORREF crMask, UINT uType,
                                UINT uFlags);
HIMAGELIST ImageList_LoadImageA(HINSTANCE hi, LPCSTR lpbmp, int cx, int cGrow, COLORREF crMask, UINT uType,
                                UINT uFlags);

// Dragging: the image follows DragMove above the locked window (x, y are
// relative to that window's upper-left corner, not its client area).
BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot);
BOOL ImageList_DragEnter(HWND hwndLock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragShowNolock(BOOL fShow);
BOOL ImageList_DragLeave(HWND hwndLock);
void ImageList_EndDrag();
// The drag image list (the point gets the drag position, the hot spot its
// offset); null when no drag.
HIMAGELIST ImageList_GetDragImage(POINT* ppt, POINT* pptHotspot);

namespace zv::imagelist {
// The popup showing the drag image while it is shown, else null. Its
// pixels of DragKeyColour() are see-through.
HWND DragWindow();
COLORREF DragKeyColour();
}  // namespace zv::imagelist
