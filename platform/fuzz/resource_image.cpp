// Arbitrary bytes as a module image (the resource table is read out of it
// without running anything) and as a resource table. Whatever is found must
// lie inside the bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/resources.h"
#include "platform/verinfo.h"

namespace {

void Probe(const uint8_t* table, size_t size) {
  const struct {
    LPCWSTR type;
    LPCWSTR name;
  } lookups[] = {
      {RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO)},
      {u"Strings", MAKEINTRESOURCEW(170)},
      {RT_RCDATA, u"#5"},
      {u"PNGS", u"tab icon"},
  };
  for (const auto& l : lookups) {
    const BYTE* data = nullptr;
    DWORD length = 0;
    if (zv::res::FindInTable(table, size, l.type, l.name, 0x0407, &data, &length) != ERROR_SUCCESS) continue;
    if (data < table || data + length > table + size) std::abort();
    zv::ver::QueryResult r;
    zv::ver::Query(data, length, u"\\StringFileInfo\\040904b0\\FileVersion", &r);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BYTE> table;
  if (zv::res::ReadImageTable(data, size, &table) == ERROR_SUCCESS) {
    if (table.size() < sizeof(zv::res::TableHeader) || table.size() > size) std::abort();
    Probe(table.data(), table.size());
  } else if (!table.empty()) {
    std::abort();
  }
  Probe(data, size);
  return 0;
}
