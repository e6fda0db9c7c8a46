// The installer's file, folder and registry utilities.
#pragma once

#include <string>

#include "platform/types.h"

inline constexpr size_t kInstallerPathChars = 260;  // 259 and a terminator

class ZVAPI {
 public:
  ZVAPI();
  // Whether `target` now holds `source`: a plain copy that refuses an
  // existing target, else the compressed twin ("_" for the last character)
  // expanded into it. The last error tells why it failed.
  BOOL CopyOrExpandFile(LPCWSTR source, LPCWSTR target);
  // Whether every level of the folder path exists.
  BOOL CreateDirectory(LPCWSTR path);
  // 1: gone or never there; 2: in use, scheduled (or not even that on the
  // 9x family) for deletion at the next restart.
  int DeleteFile(LPCWSTR path);
  bool IsWin9x() const { return m_bWin9x; }

 private:
  bool m_bWin9x = false;
};

// Made before the entry runs; the flow releases it at the end of a run.
extern ZVAPI* g_pZVAPI;
void ReleaseZVAPI();

bool FileExists(LPCWSTR path);
// The text after the last '\' (or, without one, after the last '/').
std::u16string GetFileNamePart(const std::u16string& path);
// Whether this process runs under WOW64 (false when that can't be asked).
bool IsWow64();
// A DWORD of HKEY_LOCAL_MACHINE (the 64-bit view under WOW64), 0 when it
// can't be read.
DWORD GetRegValueLong(LPCWSTR key, LPCWSTR value);
// A string of HKEY_LOCAL_MACHINE into `out` (260 characters): its size in
// bytes, 0 when it can't be read (the buffer emptied; unchanged when the
// key can't be opened).
DWORD GetRegValueString(LPWSTR out, LPCWSTR key, LPCWSTR value);
// A Program Files folder: kind 0 "ProgramFilesDir", 1 "ProgramFilesDir
// (x86)", 2 "ProgramW6432Dir". Null (the buffer unchanged) when it can't be
// read or is longer than 260 characters.
LPWSTR GetProgramFilesDir(LPWSTR out, int kind);
