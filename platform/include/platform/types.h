// Fixed-width Windows scalar and handle types (x64, LLP64 rules).
// WCHAR is UTF-16 (char16_t) everywhere it appears in a stored or wire layout.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using UCHAR = uint8_t;
using CHAR = char;
using WCHAR = char16_t;
using TCHAR = char16_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using WORD = uint16_t;
using INT = int32_t;
using UINT = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using BOOL = int32_t;
using BOOLEAN = uint8_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DWORD64 = uint64_t;
using DWORDLONG = uint64_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;
using FLOAT = float;
using HRESULT = int32_t;
using LRESULT = LONG_PTR;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using ATOM = WORD;
using LCID = DWORD;
using LANGID = WORD;
using COLORREF = DWORD;
using ACCESS_MASK = DWORD;
using REGSAM = ACCESS_MASK;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using PBYTE = BYTE*;
using LPBYTE = BYTE*;
using LPCBYTE = const BYTE*;
using PDWORD = DWORD*;
using LPDWORD = DWORD*;
using PLONG = LONG*;
using LPLONG = LONG*;
using PWORD = WORD*;
using LPWORD = WORD*;
using PBOOL = BOOL*;
using LPBOOL = BOOL*;
using PSTR = char*;
using LPSTR = char*;
using PCSTR = const char*;
using LPCSTR = const char*;
using PWSTR = WCHAR*;
using LPWSTR = WCHAR*;
using PCWSTR = const WCHAR*;
using LPCWSTR = const WCHAR*;

using HANDLE = void*;
using PHANDLE = HANDLE*;
// Each use makes a struct type of its own, so passing an HDC where an HWND is expected does not
// compile. All of them still convert silently to the void* HANDLE, but the way back needs a cast.
// The last line has no semicolon because the use supplies it.
#define ZV_DECLARE_HANDLE(name) \
  struct name##__ {             \
    int unused;                 \
  };                            \
  using name = name##__*
ZV_DECLARE_HANDLE(HKEY);
ZV_DECLARE_HANDLE(HINSTANCE);
ZV_DECLARE_HANDLE(HWND);
ZV_DECLARE_HANDLE(HDC);
ZV_DECLARE_HANDLE(HBITMAP);
ZV_DECLARE_HANDLE(HFONT);
ZV_DECLARE_HANDLE(HBRUSH);
ZV_DECLARE_HANDLE(HPEN);
ZV_DECLARE_HANDLE(HRGN);
ZV_DECLARE_HANDLE(HPALETTE);
// The trailing underscore keeps this name free of the HGDIOBJ alias below, which is void* so that
// it takes bitmaps, fonts, brushes and pens without a cast.
ZV_DECLARE_HANDLE(HGDIOBJ_);
ZV_DECLARE_HANDLE(HICON);
ZV_DECLARE_HANDLE(HMENU);
ZV_DECLARE_HANDLE(HRSRC);
ZV_DECLARE_HANDLE(HGLOBAL_);
using HMODULE = HINSTANCE;
using HGDIOBJ = void*;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using PHKEY = HKEY*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu
// All bits set, so a null check does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
// Bits above the low 32 are masked off. The result is unsigned: the upper half of -1 comes out as
// 65535, so a signed coordinate needs a cast to SHORT.
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define MAKEWORD(a, b) (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
// The first argument is the low half: MAKELONG(3, 5) is 0x00050003. The upper half is widened to
// DWORD before the shift, so 0x8000 there does not overflow an int.
#define MAKELONG(a, b) (static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))

// Records with a byte size in the file formats are packed; their sizes and
// field offsets are checked where they are declared.
#define ZV_PACKED __attribute__((packed))

#pragma pack(push, 1)
struct POINTL {
  LONG x;
  LONG y;
};
struct SIZEL {
  LONG cx;
  LONG cy;
};
struct RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
// The day of the week stands between month and day, so a positional initializer must include it.
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
// On x64 the first three fields lie in memory low byte first, so the raw 16 bytes are not in the
// order of the GUID's text.
struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
#pragma pack(pop)
using RECT = RECTL;
using POINT = POINTL;
using SIZE = SIZEL;
using LPRECT = RECT*;
using PRECTL = RECTL*;
using PPOINTL = POINTL*;

static_assert(sizeof(RECTL) == 16);
static_assert(sizeof(FILETIME) == 8);
static_assert(sizeof(SYSTEMTIME) == 16);
static_assert(sizeof(GUID) == 16);

// Red is the low byte: RGB(0x11, 0x22, 0x33) is 0x00332211. Each argument is cut to a byte, so 256
// becomes 0.
#define RGB(r, g, b) \
  (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                         (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(rgb) LOBYTE(rgb)
#define GetGValue(rgb) LOBYTE((static_cast<WORD>(rgb)) >> 8)
// LOBYTE drops whatever the top byte holds: 0x02332211 still gives 0x33.
#define GetBValue(rgb) LOBYTE((rgb) >> 16)
