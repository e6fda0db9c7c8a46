// Arbitrary supported-model list files read line by line as the automatic
// configuration reads them (a 256-byte buffer): every line read ends in
// CR LF and a terminator inside the buffer, and reading stops.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/handles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::u16string path = [] {
    WCHAR dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    return std::u16string(dir) + u"zv_fuzz_model_list.dat";
  }();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) std::abort();
  DWORD written = 0;
  if (size && !WriteFile(h, data, static_cast<DWORD>(size), &written, nullptr)) std::abort();
  CloseHandle(h);
  h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) std::abort();
  char line[256];
  size_t total = 0;
  for (;;) {
    const DWORD n = CPrinterData::ReadListLine(h, line, sizeof(line));
    if (n == 0) break;
    if (n + 1 > sizeof(line) || n < 2 || line[n] != '\0' || line[n - 2] != '\r' || line[n - 1] != '\n') std::abort();
    total += n;
    if (total > size) std::abort();
  }
  CloseHandle(h);
  return 0;
}
