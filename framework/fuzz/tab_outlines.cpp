// Arbitrary outline records of the print bridge's tagged data 4 against a
// list and histories taken from the input: a record handed out lies inside
// the data and its sizes add up.
//
// Input: one byte of entry count (up to 50), per entry its page (16 bits)
// and print flag, the sheet's page number and history B's count (32 bits
// each), then the inflated records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/tab_print.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t n = data[0] % (kTabMaxEntries + 1);
  size_t at = 1;
  if (size < at + 3 * n + 8) return 0;
  CTabPrint t;
  for (size_t i = 0; i < n; ++i, at += 3) {
    TabEntry e{};
    std::memcpy(&e.wPage, data + at, 2);
    e.bPrint = data[at + 2] & 1;
    t.AddTab(&e);
  }
  INT nPage, nCount;
  std::memcpy(&nPage, data + at, 4);
  std::memcpy(&nCount, data + at + 4, 4);
  at += 8;
  INT historyA[kTabHistorySlots] = {}, historyB[kTabHistorySlots] = {};
  INT countA = nCount;
  INT countB = nCount;
  t.SetHistory(historyA, &countA, historyB, &countB);
  const BYTE* pRecords = data + at;
  const DWORD cb = static_cast<DWORD>(size - at);
  for (int sheet = 0; sheet < 3; ++sheet) {
    const BYTE* r = t.SelectOutlineRecord(static_cast<INT>(static_cast<uint32_t>(nPage) + static_cast<uint32_t>(sheet)), pRecords, cb);
    if (r) {
      if (r < pRecords || r + sizeof(TabOutlineRecord) > pRecords + cb) std::abort();
      TabOutlineRecord head;
      std::memcpy(&head, r, sizeof(head));
      const uint64_t sum = uint64_t{head.dwLength[0]} + head.dwLength[1] + head.dwLength[2];
      if (head.dwSize != 20 + sum || r + head.dwSize > pRecords + cb) std::abort();
      for (int k = 0; k < 3; ++k)
        if (head.dwLength[k] % 9) std::abort();
    }
    if (countB < 0 || countB > kTabHistorySlots) std::abort();
  }
  return 0;
}
