// Named shared memory: file mappings and shared data sections.
//
// A named mapping is a file under the state folder mapped shared, so every
// process of the folder that opens the name sees the same bytes. Only
// page-file backed mappings (hFile INVALID_HANDLE_VALUE) are served.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/handles.h"
#include "platform/types.h"

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define SEC_COMMIT 0x08000000u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

// hFile must be INVALID_HANDLE_VALUE (ERROR_INVALID_PARAMETER otherwise); the
// size must not be 0. Opening an existing name returns a handle to it with
// ERROR_ALREADY_EXISTS (its size stays). A name holds no '\' other than a
// "Global\" or "Local\" prefix. Unnamed mappings are private to the process.
HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes, DWORD flProtect,
                          DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName);
// ERROR_FILE_NOT_FOUND when no process has a mapping of that name open.
HANDLE OpenFileMappingW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
// Maps the whole mapping from the offset (0 bytes = to the end).
LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);

namespace zv::mapping {

// A module's shared data section (such as a section every instance of a DLL
// shares): `size` zeroed bytes the first time any process asks, the same
// bytes in every process of the state folder that asks for the name after.
// The view stays mapped until the process ends. Null when it cannot be made.
void* SharedSection(std::u16string_view name, size_t size);

}  // namespace zv::mapping
