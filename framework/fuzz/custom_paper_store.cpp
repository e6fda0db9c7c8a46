// Arbitrary stored custom paper lists through the node chains and the
// writers. Input: one byte of switches (bit 0 a client of a shared printer,
// bit 1 pdMain's per-user option, bit 2 the wide form, bit 3 the records'
// write fails, bit 4 the count's write fails), the 4-byte stored count, then
// the "JtCPSData" bytes, which lie in a buffer of exactly their size.
//
// A loaded chain holds at most 20 entries with names ending inside their
// field; what the writer writes is whole records of its form with the count
// last, and the reader reads it back record for record; a failed write
// leaves the count as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/custom_paper_store.h"
#include "framework/printer_data.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

using Store = std::map<std::string, std::vector<uint8_t>>;

class FuzzPrinterData : public CPrinterData {
 public:
  Store printer, user;
  bool bClient = false, bRefuseData = false, bRefuseCount = false;

  bool IsThisClient() override { return bClient; }
  HANDLE GetOwnHandle() override { return reinterpret_cast<HANDLE>(0x51); }
  bool GetPrinterRegData(LPCSTR name, LPVOID pData, LPDWORD pcb) override { return Get(printer, name, pData, pcb); }
  bool GetUserReg(LPCSTR name, LPVOID pData, LPDWORD pcb) override { return Get(user, name, pData, pcb); }
  bool SetPrinterReg(LPCSTR name, DWORD, LPCVOID pData, DWORD cb, HANDLE) override { return Put(printer, name, pData, cb); }
  bool SetPrinterRegData(LPCSTR name, DWORD, LPCVOID pData, DWORD cb) override { return Put(printer, name, pData, cb); }
  bool SetUserReg(LPCSTR name, LPCVOID pData, DWORD, DWORD cb) override { return Put(user, name, pData, cb); }

 private:
  static bool Get(const Store& store, LPCSTR name, LPVOID pData, LPDWORD pcb) {
    auto it = store.find(name ? name : "");
    if (it == store.end() || !pcb) {
      if (pcb) *pcb = 0;
      return false;
    }
    const DWORD cbHave = *pcb;
    *pcb = static_cast<DWORD>(it->second.size());
    if (!pData || cbHave < it->second.size()) return false;
    std::memcpy(pData, it->second.data(), it->second.size());
    return true;
  }
  bool Put(Store& store, LPCSTR name, LPCVOID pData, DWORD cb) {
    const std::string n = name ? name : "";
    if ((n == "JtCPSData" && bRefuseData) || (n == "JtCPSCount" && bRefuseCount)) return false;
    const auto* p = static_cast<const uint8_t*>(pData);
    store[n].assign(p, p + cb);
    return true;
  }
};

template <typename Node>
void Exercise(FuzzPrinterData& pd, PDMAIN* pMain, bool bPerUser, bool bWide) {
  Node head;
  const bool bLoaded = bWide ? LoadCPSListW(&pd, pMain, reinterpret_cast<CPSNodeW*>(&head))
                             : LoadCPSList(&pd, pMain, reinterpret_cast<CPSNode*>(&head));
  (void)bLoaded;
  const size_t n = CpsCount(&head);
  Check(n <= kCustomPaperListMax);
  for (size_t i = 0; i < n; ++i) {
    const auto& rec = CpsNth(&head, i)->rec;
    if constexpr (sizeof(rec) == kCustomPaperNarrowSize)
      Check(strnlen(rec.szName, 32) < 32);
    else {
      size_t c = 0;
      while (c < 32 && rec.wszName[c]) ++c;
      Check(c < 32);
    }
  }
  if (n == 0) {
    CpsFree(&head);
    return;
  }
  Store& store = (pd.IsThisClient() && bPerUser) ? pd.user : pd.printer;
  const std::vector<uint8_t> countBefore = store["JtCPSCount"];
  const bool bWritten = bWide ? SaveCPSListW(&pd, bPerUser, reinterpret_cast<CPSNodeW*>(&head), static_cast<INT>(n))
                              : SaveCPSList(&pd, bPerUser, reinterpret_cast<CPSNode*>(&head), static_cast<INT>(n));
  const CpsPlace place = CustomPaperWritePlace(&pd, bPerUser);
  if (!bWritten) {
    Check(store["JtCPSCount"] == countBefore);
  } else if (place != CpsPlace::kNone) {
    Check(store["JtCPSData"].size() == n * sizeof(head.rec));
    Node back;
    if (bWide)
      LoadCPSListW(&pd, pMain, reinterpret_cast<CPSNodeW*>(&back));
    else
      LoadCPSList(&pd, pMain, reinterpret_cast<CPSNode*>(&back));
    Check(CpsCount(&back) == n);
    for (size_t i = 0; i < n; ++i)
      Check(std::memcmp(&CpsNth(&back, i)->rec, &CpsNth(&head, i)->rec, sizeof(head.rec)) == 0);
    CpsFree(&back);
  }
  CpsFree(&head);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const uint8_t switches = data[0];
  FuzzPrinterData pd;
  pd.bClient = (switches & 1) != 0;
  const bool bPerUser = (switches & 2) != 0;
  auto main = std::make_unique<PDMAIN>();
  std::memset(main.get(), 0, sizeof(PDMAIN));
  main->bCustomSizesPerUser = bPerUser ? 1 : 0;
  Store& store = (pd.bClient && bPerUser) ? pd.user : pd.printer;
  store["JtCPSCount"].assign(data + 1, data + 5);
  store["JtCPSData"].assign(data + 5, data + size);
  pd.bRefuseData = (switches & 8) != 0;
  pd.bRefuseCount = (switches & 16) != 0;
  if (switches & 4)
    Exercise<CPSNodeW>(pd, main.get(), bPerUser, true);
  else
    Exercise<CPSNode>(pd, main.get(), bPerUser, false);
  return 0;
}
