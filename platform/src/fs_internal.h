// Private helpers of the file layer shared by the loader and the INI code.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace zv::fs {

// Windows or host path -> host path (names matched without case), or a
// Win32 error: ERROR_PATH_NOT_FOUND (empty), ERROR_INVALID_NAME,
// ERROR_BAD_NETPATH (network paths), ERROR_FILE_NOT_FOUND (devices).
DWORD Resolve(std::u16string_view path, std::filesystem::path* host);

// The absolute form of a path, by text only (see GetFullPathNameW).
DWORD FullPathName(std::u16string_view path, std::u16string* full);

// Resolves a Windows folder path and creates it with its parents.
// Returns an empty path and sets *error on failure.
std::filesystem::path EnsureFolder(std::u16string_view windowsPath, DWORD* error);

// errno -> Win32 error code.
DWORD ErrnoToWin32(int e);

// ERROR_FILE_NOT_FOUND when the folder of `path` exists, else ERROR_PATH_NOT_FOUND.
DWORD NotFoundError(const std::filesystem::path& path);

// Find pattern matching (without case, "*.*" = everything, "x." = no extension).
bool MatchFileName(std::u16string_view pattern, std::u16string_view name);

// The current user's folder name under C:\Users (characters that cannot
// appear in a file name replaced by '_').
std::u16string UserFolderName();

}  // namespace zv::fs
