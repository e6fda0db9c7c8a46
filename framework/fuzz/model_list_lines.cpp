// Arbitrary supported-model list files read line by line as the automatic
// configuration reads them (a 256-byte buffer): every line read ends in
// CR LF and a terminator inside the buffer, and reading stops. The same file
// as the selection pages load it: every entry's fields end inside their
// width and each entry's model is found in the list.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <cstring>
#include <vector>

#include "framework/autoconfig.h"
#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/handles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::u16string folder = [] {
    WCHAR dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    return std::u16string(dir);
  }();
  static const std::u16string path = folder + u"zv_fuzz_model_list.dat";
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
  std::vector<ModelListEntry> list;
  if (!zv::autoconfig::LoadModelList(folder.c_str(), u"zv_fuzz_model_list.dat", &list)) std::abort();
  for (const ModelListEntry& e : list) {
    if (!std::memchr(e.szModelName, 0, sizeof(e.szModelName)) || !std::memchr(e.szAttribute, 0, sizeof(e.szAttribute)) ||
        !std::memchr(e.szColorKind, 0, sizeof(e.szColorKind)))
      std::abort();
    if (zv::autoconfig::FindModelKind(list, e.szModelName) == 0) std::abort();
  }
  return 0;
}
