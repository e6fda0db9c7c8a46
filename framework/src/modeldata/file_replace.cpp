// Atomic replacement of a file through a temporary file beside it.
#include "framework/modeldata/file_replace.h"

#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/strings.h"

namespace {

std::atomic<DWORD> g_dwTempCounter{0};

// WriteFile takes a 32-bit count, so larger blocks go out in 1 GiB steps: 0x40000001 bytes take
// one full step and one of a single byte. A write that moves no bytes counts as a failure, since
// the loop would otherwise never end.
bool WriteAll(HANDLE h, const void* p, size_t cb) {
  const BYTE* src = static_cast<const BYTE*>(p);
  while (cb) {
    DWORD chunk = cb > 0x40000000u ? 0x40000000u : static_cast<DWORD>(cb);
    DWORD done = 0;
    if (!WriteFile(h, src, chunk, &done, nullptr) || done == 0) return false;
    src += done;
    cb -= done;
  }
  return true;
}

}  // namespace

bool WriteFileReplacing(LPCWSTR pszPath, std::initializer_list<FilePart> parts) {
  if (!pszPath || !*pszPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::u16string path = zv::U16(pszPath);
  std::u16string temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && h == INVALID_HANDLE_VALUE; ++attempt) {
    DWORD n = g_dwTempCounter.fetch_add(1, std::memory_order_relaxed);
    temp = path + zv::Utf8ToUtf16("." + std::to_string(static_cast<long>(getpid())) + "." + std::to_string(n) + ".tmp");
    // CREATE_NEW refuses an existing name, so another writer's temporary file is left alone; only
    // that refusal is worth another number.
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  if (h == INVALID_HANDLE_VALUE) return false;

  bool ok = true;
  for (const FilePart& part : parts) {
    // Empty parts are skipped, so their pointer may be null.
    if (part.cb && !WriteAll(h, part.pData, part.cb)) {
      ok = false;
      break;
    }
  }
  // The data is flushed before the rename, so that the new name does not stand for unwritten
  // contents.
  if (ok && !FlushFileBuffers(h)) ok = false;
  // The error is saved here because CloseHandle and DeleteFileW may change it. The handle, opened
  // without sharing, must be closed before the move.
  DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  CloseHandle(h);
  if (ok && !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    ok = false;
    error = GetLastError();
  }
  if (!ok) {
    DeleteFileW(temp.c_str());
    SetLastError(error);
  }
  return ok;
}
