// Arbitrary bytes as the stored definition lists of a printer: the shared
// counts and data, their Temp twins, the user's own counts and data and
// "MIEData", loaded as the render side and the tab load them, then saved.
// The input is a flag byte (bit 0: the security block asks for the Temp
// twins; bit 1: the ID-tracking lists, else the watermark lists; bit 2:
// save afterwards) followed by values: a name byte (an index of kNames), a
// little-endian 16-bit length and that many bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "security/security_definition_store.h"

namespace {

const char* const kNames[] = {kSWMCountValue,  kSWMDataValue,      kSWMTempCountValue, kSWMTempDataValue,
                              kIDTCountValue,  kIDTDataValue,      kIDTTempCountValue, kIDTTempDataValue,
                              kMieDataValue,   "user:" "JtSecurityPkgSWMCount", "user:" "JtSecurityPkgSWMData",
                              "user:" "JtSecurityPkgIDTCount", "user:" "JtSecurityPkgIDTData"};

class FuzzPrinterData : public CPrinterData {
 public:
  std::map<std::string, std::vector<BYTE>> values;
  bool Read(const std::string& name, LPVOID pData, LPDWORD pcb) {
    auto it = values.find(name);
    const DWORD cbHave = pcb ? *pcb : 0;
    if (it == values.end()) {
      if (pcb) *pcb = 0;
      return false;
    }
    if (pcb) *pcb = static_cast<DWORD>(it->second.size());
    if (!pData || cbHave < it->second.size()) return false;
    std::memcpy(pData, it->second.data(), it->second.size());
    return true;
  }
  bool GetPrinterRegData(LPCSTR name, LPVOID pData, LPDWORD pcb) override { return Read(name, pData, pcb); }
  bool GetUserReg(LPCSTR name, LPVOID pData, LPDWORD pcb) override {
    return Read(std::string("user:") + name, pData, pcb);
  }
  bool SetUserReg(LPCSTR name, LPCVOID pData, DWORD, DWORD cb) override {
    values[std::string("user:") + name].assign(static_cast<const BYTE*>(pData), static_cast<const BYTE*>(pData) + cb);
    return true;
  }
  bool SetPrinterReg(LPCSTR name, DWORD, LPCVOID pData, DWORD cb, HANDLE) override {
    values[name].assign(static_cast<const BYTE*>(pData), static_cast<const BYTE*>(pData) + cb);
    return true;
  }
  bool IsThisClient() override { return false; }
  HANDLE GetOwnHandle() override { return reinterpret_cast<HANDLE>(1); }
  LPCWSTR GetDriverDirectory() override { return u"C:\\Driver\\"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const BYTE bFlags = data[0];
  FuzzPrinterData pd;
  size_t at = 1;
  while (at + 3 <= size) {
    const BYTE bName = data[at];
    WORD cb = 0;
    std::memcpy(&cb, data + at + 1, sizeof(cb));
    at += 3;
    if (cb > size - at) cb = static_cast<WORD>(size - at);
    if (bName < sizeof(kNames) / sizeof(kNames[0])) pd.values[kNames[bName]].assign(data + at, data + at + cb);
    at += cb;
  }
  PDMAIN main{};
  SecurityPackageBlock block{};
  block.dwReserved = bFlags & 1;
  CSecurityPkgLinkFromToReg store(&main, &block, &pd);
  store.SetNoAutoSave(false);
  const bool bIDT = (bFlags & 2) != 0;
  if (bIDT ? !store.LoadIDTList() : !store.LoadSWMList()) return 0;
  // Every entry is a whole record of the list's kind, and names end.
  for (INT i = 0; SecurityDefinitionNode* p = store.GetEntry(i); ++i) {
    if (p->dwKind != (bIDT ? kSPKGKindIDTracking : kSPKGKindWatermark)) std::abort();
    if (i > store.GetCount()) std::abort();
  }
  if (bIDT) {
    store.FindIDTDefinition(u"Sample 1");
  } else {
    store.FindSWMDefinition(u"Confidential 1");
  }
  if (bFlags & 4) {
    if (bIDT ? !store.SaveIDTList() : !store.SaveSWMList()) std::abort();
  }
  return 0;
}
