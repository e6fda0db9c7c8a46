// Private helpers of the file layer shared by the loader and the INI code.
#pragma once

#include <cstddef>
#include <cstdint>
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

// Writes all of the bytes; 0, or the errno of the write that failed (*done
// gets what went). A write that takes nothing counts as a full disk.
int WriteAll(int fd, const void* data, size_t size, size_t* done);

// fsync, fdatasync; 0, or its errno. A file or file system that cannot be
// synced (EINVAL, ENOTSUP) counts as synced.
// False when the setting "SyncToDisk" is 0: the syncs below then do nothing.
bool SyncsToDisk();
int SyncFile(int fd);
int SyncFileData(int fd);

// Syncs a folder, so that the names made, renamed or removed in it stay;
// 0, or the errno of the open or the sync (as SyncFile reads it).
int SyncFolder(const std::filesystem::path& folder);

// Copies the rest of `in` to `out`, every write checked. 0, or the errno of
// the read or write that failed; *copied gets the bytes written, *readFailed
// whether the failure was in reading (either may be null). The test point
// kFileCopyWrite fails the writes with ENOSPC.
int CopyFileData(int in, int out, uint64_t* copied, bool* readFailed);

// Ends a copy into `out`: syncs it (when `error` is 0) and closes it. The
// first error of `error`, the sync and the close, or 0. The test point
// kFileCopySync fails the sync with ENOSPC.
int FinishCopy(int out, int error);

// Puts a copy of `source` in place of `target` (its mode bits too): written
// under a name of its own beside the target, synced, closed and renamed over
// the target, so that the target is the old file or the whole new one; then
// the target's folder is synced, so that the new name stays. 0, or the errno
// of the step that failed (after the rename the target is the new file); no
// temporary is left behind. The test point kFileCopyFolderSync fails the
// folder's sync with ENOSPC.
int ReplaceWithCopy(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace zv::fs
