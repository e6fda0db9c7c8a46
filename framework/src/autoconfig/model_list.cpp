// The supported-model list as the printer selection pages keep it: the
// usable lines of the driver's list file and the colour kind of a model.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/autoconfig.h"
#include "framework/debug.h"
#include "framework/printer_data.h"
#include "framework/universal_driver.h"

namespace zv::autoconfig {
namespace {

template <size_t N>
void CopyField(CHAR (&dst)[N], const std::string& src) {
  const size_t n = std::min(src.size(), N - 1);
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

}  // namespace

bool LoadModelList(LPCWSTR pszDriverFolder, LPCWSTR pszListFile, std::vector<ModelListEntry>* pList) {
  if (!pList) return false;
  pList->clear();
  if (!pszDriverFolder || !pszListFile || !IsPlainFileName(pszListFile)) return false;
  const std::u16string path = std::u16string(pszDriverFolder) + pszListFile;
  return CPrinterData::WalkListFile(path, true, [&](const std::vector<std::string>& fields) {
    // The line's CR stays in its last field: a line must go on after its
    // model name to be used.
    if (fields.size() < 3 || fields[0] != "S") return false;
    ModelListEntry e{};
    CopyField(e.szModelName, fields[1]);
    CopyField(e.szAttribute, fields.size() > 3 ? fields[3] : std::string());
    CopyField(e.szColorKind, fields[2]);
    pList->push_back(e);
    return false;
  });
}

INT FindModelKind(const std::vector<ModelListEntry>& list, LPCSTR pszModelName) {
  if (!pszModelName) return 0;
  for (const ModelListEntry& e : list) {
    if (std::strcmp(e.szModelName, pszModelName) != 0) continue;
    DebugPrint("UPD model = %s\n", e.szModelName);
    if (std::strcmp(e.szColorKind, "Color") == 0) return 1;
    if (std::strcmp(e.szColorKind, "Mono") == 0) return 2;
    return 3;
  }
  return 0;
}

}  // namespace zv::autoconfig
