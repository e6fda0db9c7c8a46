// Arbitrary file contents read line by line with an arbitrary buffer size:
// every line must end in CR LF and a terminator inside the buffer (a heap
// buffer of exactly that size), and reading must stop.
//
// Input: the buffer size (1 byte), then the file's bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "framework/ui/dialog_helpers.h"
#include "platform/fs.h"
#include "platform/handles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const DWORD cbBuffer = data[0];
  static const std::u16string path = [] {
    WCHAR dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    return std::u16string(dir) + u"zv_fuzz_file_line.txt";
  }();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) std::abort();
  DWORD written = 0;
  if (size > 1 && !WriteFile(h, data + 1, static_cast<DWORD>(size - 1), &written, nullptr)) std::abort();
  CloseHandle(h);
  h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) std::abort();
  auto buffer = std::make_unique<char[]>(cbBuffer ? cbBuffer : 1);
  size_t total = 0;
  for (;;) {
    const DWORD n = zv::ui::ReadFileLine(h, cbBuffer ? buffer.get() : nullptr, cbBuffer);
    if (n == 0) break;
    if (n + 1 > cbBuffer || n < 2 || buffer[n] != '\0' || buffer[n - 2] != '\r' || buffer[n - 1] != '\n') std::abort();
    total += n;
    if (total > size) std::abort();
  }
  CloseHandle(h);
  return 0;
}
