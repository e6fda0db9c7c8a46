// Module resources.
//
// A module (and the host program) carries its resources in one read-only
// block, the resource table, exported under the name `PlatformResources`
// (zv::res::kTableSymbol). The build makes it with the resource compiler
// (tools/rescomp) from a description file: see zv_resources() in
// cmake/ZvHelpers.cmake. Modules built with zv_module always have one, with
// at least their version resource.
//
// Resources are found through the loader's module handle (a null HMODULE is
// the host program). Types and names are integer ids (MAKEINTRESOURCE, RT_*)
// or strings matched without case; a string "#123" stands for the id 123.
// The data stays valid, read-only and at least 4-byte aligned while the
// module stays loaded.
//
// Languages: FindResourceW (and FindResourceExW with LANG_NEUTRAL) take the
// language-neutral resource, then English (United States), then any
// language. FindResourceExW with a language takes that language, then its
// primary language with SUBLANG_NEUTRAL, then the language-neutral resource.
//
// Errors: ERROR_RESOURCE_DATA_NOT_FOUND (no table), ERROR_RESOURCE_TYPE_NOT_FOUND,
// ERROR_RESOURCE_NAME_NOT_FOUND, ERROR_RESOURCE_LANG_NOT_FOUND,
// ERROR_INVALID_DATA (a damaged table), ERROR_MOD_NOT_FOUND (a handle the
// loader does not know).
//
// Table layout (little-endian, offsets from the start of the table):
//   TableHeader                  24 bytes
//   TableEntry[entryCount]       24 bytes each, at entryOffset
//   string names                 u16 length in units, then the UTF-16 units
//                                (no terminator), 2-byte aligned
//   data                         each item 8-byte aligned and followed by at
//                                least 16 zero bytes before the next one
// An entry's type and name are integer ids (0..65535) unless its flags mark
// them as strings; then the field is the offset of the string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/errors.h"
#include "platform/types.h"

#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif
#ifndef ERROR_RESOURCE_DATA_NOT_FOUND
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L
#endif
#ifndef ERROR_RESOURCE_ENUM_USER_STOP
#define ERROR_RESOURCE_ENUM_USER_STOP 15106L
#endif

#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_FONTDIR MAKEINTRESOURCEW(7)
#define RT_FONT MAKEINTRESOURCEW(8)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_DLGINCLUDE MAKEINTRESOURCEW(17)
#define RT_PLUGPLAY MAKEINTRESOURCEW(19)
#define RT_VXD MAKEINTRESOURCEW(20)
#define RT_ANICURSOR MAKEINTRESOURCEW(21)
#define RT_ANIICON MAKEINTRESOURCEW(22)
#define RT_HTML MAKEINTRESOURCEW(23)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

#ifndef MAKELANGID
#define MAKELANGID(p, s) (static_cast<WORD>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))
#define PRIMARYLANGID(lgid) (static_cast<WORD>(lgid) & 0x3ff)
#define SUBLANGID(lgid) (static_cast<WORD>(lgid) >> 10)
#endif
#ifndef LANG_NEUTRAL
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
#endif

// FindResourceW takes the name before the type, FindResourceExW the type
// before the name (as on Windows).
HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage);
HRSRC FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage);

// hModule must be the module hResInfo was found in (ERROR_INVALID_HANDLE
// otherwise). LoadResource gives the data itself; LockResource returns it;
// FreeResource does nothing and returns FALSE.
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData);

// String tables: string uID is entry uID % 16 of the RT_STRING resource
// uID / 16 + 1 (each entry a u16 length and that many UTF-16 units).
// With a buffer: copies at most cchBufferMax - 1 characters, terminates and
// returns the number copied. LoadStringW with cchBufferMax 0 stores a
// read-only pointer to the string (not terminated) at lpBuffer, taken as
// LPCWSTR*, and returns its length. A missing string returns 0 with
// ERROR_RESOURCE_NAME_NOT_FOUND (the buffer is then empty). LoadStringA
// converts to the ANSI code page and counts bytes.
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

// Calls lpEnumFunc once for each name of the type, in table order, with the
// name as an integer id or a terminated string valid during the call. A
// callback that returns FALSE stops the walk: the result is then FALSE with
// ERROR_RESOURCE_ENUM_USER_STOP.
using ENUMRESNAMEPROCW = BOOL (*)(HMODULE hModule, LPCWSTR lpType, LPWSTR lpName, LONG_PTR lParam);
BOOL EnumResourceNamesW(HMODULE hModule, LPCWSTR lpType, ENUMRESNAMEPROCW lpEnumFunc, LONG_PTR lParam);

// Calls lpEnumFunc once for each language of the resource type/name, in
// table order. A callback that returns FALSE stops the walk: the result is
// then FALSE with ERROR_RESOURCE_ENUM_USER_STOP. A type or name the module
// lacks gives FALSE with ERROR_RESOURCE_TYPE_NOT_FOUND or
// ERROR_RESOURCE_NAME_NOT_FOUND.
using ENUMRESLANGPROCW = BOOL (*)(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage, LONG_PTR lParam);
BOOL EnumResourceLanguagesW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, ENUMRESLANGPROCW lpEnumFunc,
                            LONG_PTR lParam);

namespace zv::res {

// The exported symbol that holds a module's resource table.
inline constexpr char kTableSymbol[] = "PlatformResources";

inline constexpr uint32_t kTableMagic = 0x5452565Au;  // "ZVRT"
inline constexpr uint16_t kTableVersion = 1;
inline constexpr uint16_t kTypeIsString = 0x0001;
inline constexpr uint16_t kNameIsString = 0x0002;
inline constexpr uint32_t kDataAlignment = 8;
inline constexpr uint32_t kDataPadding = 16;

#pragma pack(push, 1)
struct TableHeader {
  uint32_t magic;        // kTableMagic
  uint16_t version;      // kTableVersion
  uint16_t headerSize;   // sizeof(TableHeader)
  uint32_t totalSize;    // bytes of the whole table
  uint32_t entryCount;
  uint32_t entryOffset;  // offset of the first TableEntry
  uint32_t reserved;
};
struct TableEntry {
  uint32_t type;        // id, or offset of the string name (kTypeIsString)
  uint32_t name;        // id, or offset of the string name (kNameIsString)
  uint16_t flags;
  uint16_t language;
  uint32_t dataOffset;  // multiple of 4
  uint32_t dataSize;
  uint32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(TableHeader) == 24);
static_assert(sizeof(TableEntry) == 24);

// Reads a resource from a table held in memory (e.g. one read from a file).
// The table is checked first (ERROR_INVALID_DATA when damaged). Returns
// ERROR_SUCCESS and the data, or one of the errors listed above.
DWORD FindInTable(const void* table, size_t size, LPCWSTR type, LPCWSTR name, WORD language, const BYTE** data,
                  DWORD* dataSize);

// Copies the resource table out of a module image held in memory, without
// running any of its code. ERROR_BAD_EXE_FORMAT when the bytes are not a
// 64-bit little-endian ELF image, ERROR_RESOURCE_DATA_NOT_FOUND when the
// image exports no table, ERROR_INVALID_DATA when the table is damaged.
DWORD ReadImageTable(const void* image, size_t size, std::vector<BYTE>* table);

// The same for a module file (ERROR_FILE_NOT_FOUND when it cannot be read).
DWORD ReadFileTable(const std::filesystem::path& hostPath, std::vector<BYTE>* table);

}  // namespace zv::res
