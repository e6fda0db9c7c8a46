/*
 * Tells whether a file can be read by opening it and closing it again at once.
 */
#include "framework/file_checks.h"

#include "platform/fs.h"
#include "platform/handles.h"

namespace zv::fw {

namespace {

bool Opened(HANDLE h) {
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

}  // namespace

bool CanReadFile(LPCWSTR pszPath) {
  // Shares for reading only, so a file already open for writing fails.
  return Opened(
      CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool CanReadFile(LPCSTR pszPath) {
  return Opened(
      CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace zv::fw
