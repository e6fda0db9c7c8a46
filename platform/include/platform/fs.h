// Files and folders.
//
// The Windows drive C: is the state folder: "C:\" is <state>/, so the system
// folder "C:\Windows\System32" is <state>/Windows/System32. Other drive
// letters map to <state>/.drives/<letter>/. Windows paths may use
// backslashes or slashes; names are matched without case: a component that
// does not exist under its exact name is looked up by scanning its folder,
// and a new file or folder keeps the case it is given. A path that starts
// with "/" is a host path and is used as it is. Relative paths are taken
// from the current directory; "." and ".." are resolved by text and never
// climb above a drive root.
//
// Handles from CreateFile and FindFirstFile live in the common handle table
// (platform/handles.h) and are closed by CloseHandle and FindClose. Sharing
// modes and delete-on-close are honoured between the handles of this process.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/types.h"

// ---------------------------------------------------------------------------
// Error codes of file operations

#ifndef ERROR_TOO_MANY_OPEN_FILES
#define ERROR_TOO_MANY_OPEN_FILES 4L
#endif
#ifndef ERROR_GEN_FAILURE
#define ERROR_GEN_FAILURE 31L
#endif
#ifndef ERROR_SHARING_VIOLATION
#define ERROR_SHARING_VIOLATION 32L
#endif
#ifndef ERROR_LOCK_VIOLATION
#define ERROR_LOCK_VIOLATION 33L
#endif
#ifndef ERROR_HANDLE_EOF
#define ERROR_HANDLE_EOF 38L
#endif
#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif
#ifndef ERROR_BAD_NETPATH
#define ERROR_BAD_NETPATH 53L
#endif
#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif
#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif
#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif
#ifndef ERROR_DIR_NOT_EMPTY
#define ERROR_DIR_NOT_EMPTY 145L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif

// ---------------------------------------------------------------------------
// Types

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;
static_assert(sizeof(LARGE_INTEGER) == 8);

struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    };
    PVOID Pointer;
  };
  HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;
static_assert(sizeof(OVERLAPPED) == 32);

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAW) == 592);
static_assert(sizeof(WIN32_FIND_DATAA) == 320);
using PWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
using PWIN32_FIND_DATAA = WIN32_FIND_DATAA*;
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// ---------------------------------------------------------------------------
// Constants

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001u
#define FILE_LIST_DIRECTORY 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_ADD_FILE 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_EA 0x0008u
#define FILE_WRITE_EA 0x0010u
#define FILE_EXECUTE 0x0020u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u
#ifndef DELETE
#define DELETE 0x00010000u
#endif
#ifndef READ_CONTROL
#define READ_CONTROL 0x00020000u
#endif
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000u
#endif

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_DEVICE 0x00000040u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
#define FILE_FLAG_POSIX_SEMANTICS 0x01000000u
#define FILE_FLAG_OPEN_REPARSE_POINT 0x00200000u
#define FILE_FLAG_OPEN_NO_RECALL 0x00100000u

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_FONTS 0x0014
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_PROFILE 0x0028
#define CSIDL_SYSTEMX86 0x0029
#define CSIDL_PROGRAM_FILESX86 0x002a
#define CSIDL_COMMON_DOCUMENTS 0x002e
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// ---------------------------------------------------------------------------
// Files

// Failure: INVALID_HANDLE_VALUE. On success CREATE_ALWAYS and OPEN_ALWAYS set
// the last error to ERROR_ALREADY_EXISTS when the file was there, else 0.
// A folder opens only with FILE_FLAG_BACKUP_SEMANTICS. FILE_ATTRIBUTE_READONLY
// makes a new file read-only; other attributes are accepted and not kept.
// Names under "\\.\" are devices (see zv::fs::RegisterDevice).
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// With an OVERLAPPED the transfer happens at its offset and completes before
// the call returns (Internal = 0, InternalHigh = bytes moved).
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped);
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod);
BOOL SetEndOfFile(HANDLE hFile);
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
BOOL FlushFileBuffers(HANDLE hFile);
// Times in 100 ns units since 1601 (UTC). The creation time cannot be changed
// on the host file systems: SetFileTime keeps it and sets the other two.
BOOL GetFileTime(HANDLE hFile, FILETIME* lpCreationTime, FILETIME* lpLastAccessTime, FILETIME* lpLastWriteTime);
BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime);

// Byte-range locks between handles (another handle's lock of an overlapping
// range: ERROR_LOCK_VIOLATION); an unlock names a range exactly as it was
// locked through the same handle (else ERROR_NOT_LOCKED). The locks are the
// system's open-file-description locks, so they hold between processes too;
// reads and writes are not checked against them.
BOOL LockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToLockLow,
              DWORD nNumberOfBytesToLockHigh);
BOOL UnlockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToUnlockLow,
                DWORD nNumberOfBytesToUnlockHigh);

BOOL DeleteFileW(LPCWSTR lpFileName);
BOOL DeleteFileA(LPCSTR lpFileName);
// The copy is synced before it counts: a write, the sync or the close that
// fails (ERROR_DISK_FULL for a full disk) fails the copy and removes the
// destination.
BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
// MOVEFILE_DELAY_UNTIL_REBOOT leaves the move (or, with no new name, the
// delete) for the next restart: the pair "\\??\\<existing>" and the new name
// (empty for a delete) is appended to the REG_MULTI_SZ value
// "PendingFileRenameOperations" of HKLM "SYSTEM\CurrentControlSet\Control\Session
// Manager", as the system keeps them; nothing is moved now.
BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL RemoveDirectoryW(LPCWSTR lpPathName);
BOOL RemoveDirectoryA(LPCSTR lpPathName);
// Folders report FILE_ATTRIBUTE_DIRECTORY, files FILE_ATTRIBUTE_ARCHIVE, and
// either one FILE_ATTRIBUTE_READONLY when its owner may not write it.
DWORD GetFileAttributesW(LPCWSTR lpFileName);
DWORD GetFileAttributesA(LPCSTR lpFileName);
// Only FILE_ATTRIBUTE_READONLY has an effect; the others are accepted.
BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);

// The pattern's last component may hold * and ? and is matched without case
// ("*.*" matches every name). Entries come sorted by name, "." and ".." first
// (they are listed in every folder but a drive root).
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// ---------------------------------------------------------------------------
// Folders and path names. The functions that return a path return its length
// without the terminating NUL, or, when the buffer is too small, the size
// needed with the NUL (nothing is written then).

UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);   // C:\Windows\System32, created
UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);  // C:\Windows, created
UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
// C:\Users\<user>\AppData\Local\Temp\ (with the trailing backslash), created.
DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
// "<path>\<up to 3 prefix characters><hex number>.TMP". With uUnique 0 a new
// empty file of a free number is created; otherwise the name is only made.
// lpTempFileName must hold MAX_PATH characters.
UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName);
// Text only: the path is made absolute against the current directory and
// "." and ".." are resolved; the disk is not looked at.
DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart);
DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
BOOL SetCurrentDirectoryW(LPCWSTR lpPathName);
// The shell's folder maker: the folder and every missing parent. Answers
// ERROR_SUCCESS, ERROR_ALREADY_EXISTS when the folder is there already,
// ERROR_BAD_PATHNAME for a relative or empty path, else the error of the
// first folder that could not be made (those made before it stay).
int SHCreateDirectory(HWND hwnd, LPCWSTR pszPath);

// Special folders, created on first request. hToken (HANDLE)-1 asks for the
// Default user's folders (C:\Users\Default\...); any other token means the
// current user. Unknown folder ids give E_INVALIDARG. pszPath must hold
// MAX_PATH characters.
HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);
HRESULT SHGetFolderPathA(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPSTR pszPath);
BOOL SHGetSpecialFolderPathW(HWND hwndOwner, LPWSTR lpszPath, int csidl, BOOL fCreate);
BOOL SHGetSpecialFolderPathA(HWND hwndOwner, LPSTR lpszPath, int csidl, BOOL fCreate);

// ---------------------------------------------------------------------------
// INI files. A file name without a folder is taken from the Windows folder.
// Sections and keys are matched without case. Files with a UTF-16 LE byte
// order mark are read and written as UTF-16, other files in the ANSI code
// page; a new file is written in the ANSI code page unless its text does not
// fit that code page, then as UTF-16 LE with a byte order mark.

// lpAppName NULL: every section name; lpKeyName NULL: every key of the
// section (each name NUL-terminated, the list ended by a second NUL; a list
// that does not fit is cut and nSize - 2 returned). Otherwise the value with
// surrounding blanks and one pair of matching quotes removed, or lpDefault
// (NULL = ""); a value that does not fit is cut and nSize - 1 returned.
DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName);
// The leading decimal number of the value (0 when it has none or is
// negative), or nDefault when the key is missing.
UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName);
// lpString NULL deletes the key, lpKeyName NULL the whole section.
BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName);

namespace zv::fs {

// The host folder that stands for "C:\" (the state folder).
std::filesystem::path Root();

// Windows (or host) path -> host path, matching existing names without case.
// An empty result means the name cannot be a file: empty, malformed, a
// network path or a device.
std::filesystem::path ToHostPath(LPCWSTR path);
std::filesystem::path ToHostPath(const std::u16string& path);

// Host path -> Windows path ("C:\..." for everything under the state
// folder; other host paths are returned as they are, with slashes).
std::u16string ToWindowsPath(const std::filesystem::path& host);

// Windows paths of the common folders.
std::u16string WindowsDirectory();  // C:\Windows
std::u16string SystemDirectory();   // C:\Windows\System32

// A handle kind that ReadFile, WriteFile and FlushFileBuffers work on (files,
// and later pipes and mailslots).
class StreamObject : public zv::handles::HandleObject {
 public:
  // Read/Write set *done (never null) and return FALSE with SetLastError on
  // failure. `overlapped` is the caller's structure or null.
  virtual BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) = 0;
  virtual BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) = 0;
  virtual BOOL Flush() { return TRUE; }
};

// Opens a device name for CreateFile, e.g. "\\.\pipe\name". Returns a handle
// or INVALID_HANDLE_VALUE with the last error set.
using DeviceOpener = std::function<HANDLE(const std::u16string& name, DWORD access, DWORD share,
                                          DWORD disposition, DWORD flagsAndAttributes)>;

// CreateFile passes names that start with "\\.\" + prefix (matched without
// case, e.g. prefix u"pipe\\") to `opener`; registering a prefix again
// replaces its opener, a null opener removes it.
void RegisterDevice(const std::u16string& prefix, DeviceOpener opener);

// A fault point for tests, on one open file: from now on every WriteFile on
// the handle writes nothing and fails with dwError (ERROR_DISK_FULL stands
// for a full disk); 0 lets writes through again. Other handles of the same
// file are not touched. FALSE with ERROR_INVALID_HANDLE when the handle is
// no disk file. Nothing in the product calls it: without it a file's writes
// behave as they always do.
BOOL FailWritesForTests(HANDLE hFile, DWORD dwError);

}  // namespace zv::fs
