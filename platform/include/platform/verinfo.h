// File version information.
//
// A module's version information is its RT_VERSION resource with the id
// VS_VERSION_INFO (see resources.h), read from the module file without
// loading it or running any of its code. The file may be a Windows path, a
// host path, or a bare file name, which is taken from the system folder.
// The host program's own Windows path (setting "HostImage") gives the host
// program's table.
//
// Version block: a tree of nodes, each 4-byte aligned from the start of the
// block, little-endian:
//   WORD  wLength        bytes of the node with its children
//   WORD  wValueLength   text values: UTF-16 units with the terminator;
//                        binary values: bytes
//   WORD  wType          1 text value, 0 binary value
//   WCHAR szKey[]        terminated key, then padding to 4 bytes
//   value                then padding to 4 bytes
//   children             nodes, up to wLength
// The root is "VS_VERSION_INFO" with a VS_FIXEDFILEINFO value; its children
// are "StringFileInfo" (children: one string table per language and code
// page, keyed "040904b0", whose children hold the texts such as
// "FileVersion") and "VarFileInfo" (child "Translation": pairs of WORD
// language and code page).
//
// The buffer GetFileVersionInfoW fills holds the block followed by room for
// the ANSI texts VerQueryValueA hands out: at the first 4-byte boundary
// after the block, a u32 marker kAnsiAreaMagic, u32 wLength, u32 ~wLength,
// u32 reserved, then twice wLength bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/errors.h"
#include "platform/resources.h"
#include "platform/types.h"

#define VS_VERSION_INFO 1
#define VS_FILE_INFO RT_VERSION
#define VS_USER_DEFINED 100

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#define VS_FFI_FILEFLAGSMASK 0x0000003Fu

#define VS_FF_DEBUG 0x00000001u
#define VS_FF_PRERELEASE 0x00000002u
#define VS_FF_PATCHED 0x00000004u
#define VS_FF_PRIVATEBUILD 0x00000008u
#define VS_FF_INFOINFERRED 0x00000010u
#define VS_FF_SPECIALBUILD 0x00000020u

#define VOS_UNKNOWN 0x00000000u
#define VOS_NT 0x00040000u
#define VOS__WINDOWS32 0x00000004u
#define VOS_NT_WINDOWS32 0x00040004u

#define VFT_UNKNOWN 0x00000000u
#define VFT_APP 0x00000001u
#define VFT_DLL 0x00000002u
#define VFT_DRV 0x00000003u
#define VFT_FONT 0x00000004u
#define VFT_VXD 0x00000005u
#define VFT_STATIC_LIB 0x00000007u

#define VFT2_UNKNOWN 0x00000000u
#define VFT2_DRV_PRINTER 0x00000001u

#pragma pack(push, 1)
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // VS_FFI_SIGNATURE
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;  // major << 16 | minor
  DWORD dwFileVersionLS;  // build << 16 | revision
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
#pragma pack(pop)
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);
using PVS_FIXEDFILEINFO = VS_FIXEDFILEINFO*;

// The size of the buffer GetFileVersionInfoW needs; 0 on failure with
// ERROR_FILE_NOT_FOUND, ERROR_BAD_EXE_FORMAT (not a module),
// ERROR_RESOURCE_DATA_NOT_FOUND (no resource table),
// ERROR_RESOURCE_TYPE_NOT_FOUND (no version resource) or ERROR_INVALID_DATA.
// *lpdwHandle (may be null) is set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);

// dwHandle is ignored. A buffer smaller than the size asked for gets the
// start of the block, cut to dwLen (its wLength then says so), and no room
// for ANSI texts.
BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);

// lpSubBlock: "\" (or "") gives the VS_FIXEDFILEINFO (*puLen 52);
// "\StringFileInfo\040904b0\FileVersion" a text (*puLen in characters with
// the terminator); "\VarFileInfo\Translation" the binary value (*puLen in
// bytes). Keys are matched without case. A missing key fails with
// ERROR_RESOURCE_TYPE_NOT_FOUND, a damaged block with ERROR_INVALID_DATA.
// The value points into pBlock. VerQueryValueA gives texts in the ANSI code
// page, written into the room GetFileVersionInfoW leaves after the block; on
// a block without that room (e.g. one taken with LockResource) a text query
// fails with ERROR_INVALID_DATA.
BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);
BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);

namespace zv::ver {

inline constexpr uint32_t kAnsiAreaMagic = 0x4156565Au;  // "ZVVA"

#pragma pack(push, 1)
struct NodeHeader {
  WORD wLength;
  WORD wValueLength;
  WORD wType;
};
#pragma pack(pop)
static_assert(sizeof(NodeHeader) == 6);

struct QueryResult {
  const BYTE* value = nullptr;  // points into the block
  UINT length = 0;              // as VerQueryValueW reports it
  bool text = false;
  size_t offset = 0;  // of the value from the start of the block
};

// VerQueryValueW over a block of `size` bytes: nothing outside it is read.
// ERROR_SUCCESS or the error VerQueryValueW would set.
DWORD Query(const void* block, size_t size, std::u16string_view subBlock, QueryResult* result);

}  // namespace zv::ver
