// Pictures from modules and files: LoadImage, LoadIcon, CopyImage, and
// icons (CreateIconIndirect, GetIconInfo, DrawIcon, DrawIconEx,
// DestroyIcon).
//
// Bitmaps come from RT_BITMAP resources (packed DIBs with 40-byte or longer
// headers, BI_RGB or BI_BITFIELDS) or ".bmp" files; icons from RT_GROUP_ICON
// resources and their RT_ICON images, or ".ico" files, whose images are DIBs
// (PNG-compressed images are not read). Readers check every size and count
// against the bytes; a malformed picture fails the call with null and
// ERROR_INVALID_DATA, as does one whose pixels would need more than the
// largest global block (zv::gdi::GlobalBlockLimit, platform/wingdi.h).
#pragma once

#include <cstddef>

#include "platform/resources.h"
#include "platform/types.h"
#include "platform/wingdi.h"

// Image types.
inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;

// Load and copy flags.
inline constexpr UINT LR_DEFAULTCOLOR = 0x00000000;
inline constexpr UINT LR_MONOCHROME = 0x00000001;
inline constexpr UINT LR_COPYRETURNORG = 0x00000004;
inline constexpr UINT LR_COPYDELETEORG = 0x00000008;
inline constexpr UINT LR_LOADFROMFILE = 0x00000010;
inline constexpr UINT LR_DEFAULTSIZE = 0x00000040;
inline constexpr UINT LR_LOADMAP3DCOLORS = 0x00001000;
inline constexpr UINT LR_CREATEDIBSECTION = 0x00002000;
inline constexpr UINT LR_SHARED = 0x00008000;

// DrawIconEx flags.
inline constexpr UINT DI_MASK = 0x0001;
inline constexpr UINT DI_IMAGE = 0x0002;
inline constexpr UINT DI_NORMAL = 0x0003;
inline constexpr UINT DI_COMPAT = 0x0004;
inline constexpr UINT DI_DEFAULTSIZE = 0x0008;

// The system's icons (LoadIcon with a null instance).
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_SHIELD MAKEINTRESOURCEW(32518)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

#ifndef ERROR_INVALID_CURSOR_HANDLE
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#endif
#ifndef ERROR_INVALID_ICON_HANDLE
#define ERROR_INVALID_ICON_HANDLE 1414L
#endif

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};
static_assert(sizeof(ICONINFO) == 32 && offsetof(ICONINFO, hbmMask) == 16 && offsetof(ICONINFO, hbmColor) == 24);

// A bitmap (IMAGE_BITMAP) or icon (IMAGE_ICON) from the module's resources,
// or with LR_LOADFROMFILE from the file named (through platform/fs).
// Bitmaps: a device bitmap of the screen's format (monochrome with
// LR_MONOCHROME), or with LR_CREATEDIBSECTION a DIB section of the picture's
// own format; cx, cy other than 0 stretch it. LR_LOADMAP3DCOLORS changes the
// colour table's grey (128, 128, 128), silver (192, 192, 192) and light grey
// (223, 223, 223) into the 3-D shadow, face and light colours. Icons: the
// image nearest the size asked (cx, cy 0: its own size, or SM_CXICON,
// SM_CYICON with LR_DEFAULTSIZE). LR_SHARED hands out one picture for each
// module, name, type and size, which DestroyIcon leaves. Cursors are not
// loaded here.
HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
// The name (a file name too) is converted from the ANSI code page.
HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);
// LoadImage(hInstance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
// a null instance gives the system's icons (IDI_*), drawn in the classic
// look at SM_CXICON.
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
// A new bitmap or icon like h, of cx x cy (0: h's own size), a DIB section
// with LR_CREATEDIBSECTION, monochrome with LR_MONOCHROME; LR_COPYDELETEORG
// deletes h.
HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags);

// An icon from a mask and a colour bitmap (any depth; a 32-bit one with
// alpha draws blended); without a colour bitmap the mask is twice as high,
// the AND mask above the XOR picture. The bitmaps are copied.
HICON CreateIconIndirect(const ICONINFO* piconinfo);
// New bitmaps the caller deletes: a 32-bit colour bitmap (the alpha in its
// fourth byte) and a 1-bit mask; for a monochrome icon no colour bitmap and
// the mask twice as high.
BOOL GetIconInfo(HICON hIcon, ICONINFO* piconinfo);
// The icon at (x, y) at SM_CXICON x SM_CYICON.
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
// The icon stretched to cx x cy (0: its own size, or the system's icon
// size with DI_DEFAULTSIZE): with DI_NORMAL pixels with alpha are blended
// and the others go through the mask (AND) and the colours (XOR); DI_MASK
// and DI_IMAGE draw one of the two alone. istepIfAniCur and hbrFlickerFreeDraw
// are not used.
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags);
// FALSE with ERROR_INVALID_CURSOR_HANDLE for a handle that is not an icon;
// shared icons stay.
BOOL DestroyIcon(HICON hIcon);

namespace zv::gdi {
// Number of icons alive now (shared ones included), for leak checks.
size_t IconCount();
}  // namespace zv::gdi
