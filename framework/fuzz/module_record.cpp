// Arbitrary stored module records through every record reader: the readers,
// lists, lookups, enabling, upgrade and deletion must stay within the
// stored bytes and hand back terminated text fields.
//
// Input: a count byte, then per value a stem byte, a length byte and that
// many bytes of stored data (cut at the end of the input). Values of a stem
// are numbered from 1 in input order.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/module_exports.h"
#include "framework/module_record.h"

namespace {

const char* const kStems[] = {kModuleStemFeatureSet, kModuleStemPdl, kModuleStemRender};

// Stands in for the registry with a map from value name to raw bytes. The map is public, so the
// fuzz entry can seed it without going through a writer and inspect it after the deletions.
class CMemoryHost : public CApiModuleRecordHost {
 public:
  bool GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) override {
    // The size is both input and output, so the capacity is saved before being overwritten. A
    // missing value reports 0. One that is too big reports its full size but copies nothing: 140
    // stored bytes against a buffer of 100 give false and 140.
    const DWORD cbBuffer = *pcbData;
    *pcbData = 0;
    auto it = values.find(pszValueName);
    if (it == values.end()) return false;
    *pcbData = static_cast<DWORD>(it->second.size());
    if (it->second.size() > cbBuffer) return false;
    // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
    if (!it->second.empty()) std::memcpy(pData, it->second.data(), it->second.size());
    return true;
  }
  bool SetPrinterRegData(LPCSTR pszValueName, DWORD, LPCVOID pData, DWORD cbData) override {
    const auto* p = static_cast<const uint8_t*>(pData);
    values[pszValueName] = std::vector<uint8_t>(p, p + cbData);
    return true;
  }
  bool DeletePrinterRegData(LPCSTR pszValueName) override { return values.erase(pszValueName) != 0; }
  bool GetDLLNameFromEnvRegistry(LPCSTR pszPattern, LPSTR pszDest, DWORD cchDest) override {
    if (std::strlen(pszPattern) > kModuleRecordTextChars) std::abort();  // fields reach the resolver cut and terminated
    // Only all-upper or all-lower case counts as the renderer; "Vqrf" is passed through as it
    // stands.
    const bool renderer = std::strncmp(pszPattern, "VQRF", 4) == 0 || std::strncmp(pszPattern, "vqrf", 4) == 0;
    std::snprintf(pszDest, cchDest, "%s", renderer ? "VQRF84RE.DLL" : pszPattern);
    return true;
  }
  // The result points into the host and is overwritten by the next call. At most four pattern
  // characters plus eight fixed ones are written, so the name fits.
  LPCSTR GetModNameA(LPCSTR pszPattern) override {
    std::snprintf(m_szName, sizeof(m_szName), "%.4s84RE.DLL", pszPattern);
    return m_szName;
  }
  bool GetDriverFolder(LPWSTR pszFolder) override {
    const char16_t folder[] = u"C:\\Drivers\\";
    std::memcpy(pszFolder, folder, sizeof(folder));
    return true;
  }
  ULONGLONG GetFileVersion(LPCWSTR) override { return 0x0002000200040025ull; }

  std::map<std::string, std::vector<uint8_t>> values;

 private:
  char m_szName[32] = {};
};

void CheckTerminated(const ModuleRecord& r) {
  for (const char* field : {r.szModuleFile, r.szFeatureSetClass, r.szFilePattern, r.szControlSetClass})
    if (strnlen(field, 32) > kModuleRecordTextChars) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMemoryHost host;
  size_t pos = 0;
  const unsigned count = size > 0 ? data[pos++] % 16 : 0;
  unsigned numbers[3] = {0, 0, 0};
  for (unsigned i = 0; i < count && pos + 2 <= size; ++i) {
    const unsigned stem = data[pos++] % 3;
    size_t len = data[pos++];
    // A length byte of 200 with 50 bytes left stores 50. The loop condition keeps pos at or below
    // size, so the subtraction cannot wrap.
    if (len > size - pos) len = size - pos;
    char name[kModuleValueNameSize];
    FormatModuleValueName(name, sizeof(name), kStems[stem], ++numbers[stem]);
    host.values[name] = std::vector<uint8_t>(data + pos, data + pos + len);
    pos += len;
  }

  CModuleRecords records(host);
  ModuleRecord r;
  char firstFile[32] = {};
  for (const char* stem : kStems) {
    // The input seeds at most 15 values, so number 16 also exercises the lookup of an absent one.
    for (DWORD n = 1; n <= 16; ++n) {
      char name[kModuleValueNameSize];
      FormatModuleValueName(name, sizeof(name), stem, n);
      if (records.GetModuleRegistryEntry(name, &r)) {
        CheckTerminated(r);
        // Records with an empty file name leave the first byte zero, so a later record can still
        // supply the name for the lookups below.
        if (!firstFile[0]) std::memcpy(firstFile, r.szModuleFile, sizeof(firstFile));
      }
    }
  }

  DWORD total = 0;
  for (const char* stem : kStems) {
    DWORD n = 0;
    records.ListModuleIds(stem, 1, nullptr, &n);
    total += n;
  }
  DWORD idCount = 0;
  // Without a buffer the call must return false yet still give the count, even when that is 0. The
  // filling calls are therefore skipped for an empty list, whose vector may have a null pointer.
  if (records.GetModuleIdList(nullptr, &idCount) || idCount != total) std::abort();
  std::vector<DWORD> ids(idCount);
  DWORD room = idCount;
  if (idCount && (!records.GetModuleIdList(ids.data(), &room) || room != idCount)) std::abort();
  std::vector<ModuleListEntry> entries(idCount);
  room = idCount;
  if (idCount && !records.GetInstalledModuleList(entries.data(), &room)) std::abort();
  for (const ModuleListEntry& e : entries)
    if (e.szFileName[31] != 0) std::abort();

  char name[kModuleValueNameSize];
  if (firstFile[0] && records.FindModuleRecordByFile(kModuleStemFeatureSet, 1, firstFile, &r, name, sizeof(name)))
    CheckTerminated(r);
  char16_t wideFile[32] = {};
  // Going through unsigned char keeps byte 0xE9 as 0x00E9 instead of sign-extending it to 0xFFE9.
  // Stopping at 31 leaves the last element as terminator.
  for (size_t i = 0; i < 31 && firstFile[i]; ++i) wideFile[i] = static_cast<unsigned char>(firstFile[i]);
  records.SetModuleEnabled(wideFile, 0, kModuleEnable);
  records.SetModuleEnabled(wideFile, 0, kModuleDisable);
  records.IsModuleRecordActive(kModuleStemPdl, 1);

  // Changes to the store come after the count checks, which compare separate listings and need the
  // same records in each.
  records.UpgradeModuleRecords();
  for (const char* stem : kStems) {
    records.FixModRegEntry(stem);
    records.DeleteModuleRegistryEntry(stem, 1);
  }
  // Deleting and moving never makes a record number 0.
  for (const char* stem : kStems) {
    FormatModuleValueName(name, sizeof(name), stem, 0);
    // Asks the map directly, so a value numbered 0 is caught even if the record readers would
    // refuse its bytes.
    if (host.values.count(name)) std::abort();
  }
  return 0;
}
