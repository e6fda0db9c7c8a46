// Arbitrary bytes as a resource description. A description that compiles
// must give a table the platform accepts, whose version block answers the
// root query.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "description.h"
#include "platform/resources.h"
#include "platform/verinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every FILE reads the same few bytes, except names starting with "x".
  auto read = [](const std::filesystem::path& path, std::vector<uint8_t>* out) {
    if (path.filename().string().starts_with("x")) return false;
    *out = {1, 2, 3};
    return true;
  };
  zv::rescomp::Description d;
  std::string error;
  if (!zv::rescomp::ParseDescription(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.zrc",
                                     "/res", read, &d, &error)) {
    if (error.rfind("fuzz.zrc:", 0) != 0) std::abort();
    return 0;
  }
  zv::rescomp::AddVersionDefaults(&d.version, "FUZZ.DLL");
  std::vector<uint8_t> table;
  if (!zv::rescomp::BuildTable(d, &table, &error)) return 0;
  const BYTE* block = nullptr;
  DWORD length = 0;
  if (zv::res::FindInTable(table.data(), table.size(), RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO), 0, &block,
                           &length) != ERROR_SUCCESS)
    std::abort();
  zv::ver::QueryResult r;
  if (zv::ver::Query(block, length, u"\\", &r) != ERROR_SUCCESS || r.length != sizeof(VS_FIXEDFILEINFO))
    std::abort();
  for (const zv::rescomp::Resource& res : d.resources) {
    const BYTE* p = nullptr;
    DWORD n = 0;
    LPCWSTR t = res.type.isString ? res.type.name.c_str() : MAKEINTRESOURCEW(res.type.id);
    LPCWSTR name = res.name.isString ? res.name.name.c_str() : MAKEINTRESOURCEW(res.name.id);
    if (zv::res::FindInTable(table.data(), table.size(), t, name, res.language, &p, &n) != ERROR_SUCCESS)
      std::abort();
  }
  return 0;
}
