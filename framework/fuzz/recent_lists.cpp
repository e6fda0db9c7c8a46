// Arbitrary stored list values through the readers of the recent-entry
// lists. Input: one byte choosing the list (low 3 bits) and the long form
// (bit 3), a 4-byte record count, then the data value, which lies in a
// buffer of exactly its size so that any read past it shows under
// AddressSanitizer. A value is either refused (the list stays empty) or
// gives exactly `count` entries whose texts read back terminated; writing
// the list and reading that again reproduces the same entries.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/job_entry_lists.h"
#include "framework/printer_data.h"

namespace {

template <class List, class Fill>
void Check(DWORD nCount, const BYTE* pData, DWORD cbData, Fill fill) {
  List list;
  if (!fill(&list, nCount, pData, cbData)) {
    if (!list.IsEmpty()) std::abort();
    return;
  }
  if (static_cast<DWORD>(list.GetCount()) != nCount) std::abort();

  const DWORD cbEntry = list.GetEntrySize();
  const size_t cbStored = static_cast<size_t>(nCount) * cbEntry;
  std::vector<BYTE> stored(cbStored);
  if (!list.WriteStored(stored.data(), static_cast<DWORD>(cbStored))) std::abort();

  List again;
  if (!fill(&again, nCount, stored.data(), static_cast<DWORD>(cbStored))) std::abort();
  std::vector<BYTE> second(cbStored);
  if (!again.WriteStored(second.data(), static_cast<DWORD>(cbStored))) std::abort();
  if (second != stored) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5 || size - 5 > 0x100000) return 0;
  const unsigned kind = data[0] & 0x7u;
  const bool bLong = (data[0] & 0x8u) != 0;
  DWORD nCount = 0;
  std::memcpy(&nCount, data + 1, sizeof(nCount));
  const DWORD cbData = static_cast<DWORD>(size - 5);
  std::unique_ptr<BYTE[]> pData(new BYTE[cbData ? cbData : 1]);
  if (cbData) std::memcpy(pData.get(), data + 5, cbData);
  const BYTE* p = pData.get();

  switch (kind) {
    case 0:
      Check<CJobAccountingIDList>(nCount, p, cbData, [](auto* l, DWORD n, const BYTE* d, DWORD cb) {
        return CPrinterData::FillRecentList(l, n, d, cb);
      });
      break;
    case 1:
      Check<CUserLoginList>(nCount, p, cbData, [](auto* l, DWORD n, const BYTE* d, DWORD cb) {
        return CPrinterData::FillRecentList(l, n, d, cb);
      });
      break;
    case 2:
      Check<CPrivatePrintList>(nCount, p, cbData, [bLong](auto* l, DWORD n, const BYTE* d, DWORD cb) {
        return CPrinterData::FillRecentList(l, bLong, n, d, cb);
      });
      break;
    case 3:
      Check<CJobStorageList>(nCount, p, cbData, [bLong](auto* l, DWORD n, const BYTE* d, DWORD cb) {
        return CPrinterData::FillRecentList(l, bLong, n, d, cb);
      });
      break;
    case 4:
      Check<CJobEmailList>(nCount, p, cbData, [bLong](auto* l, DWORD n, const BYTE* d, DWORD cb) {
        return CPrinterData::FillRecentList(l, bLong, n, d, cb);
      });
      break;
    default:
      Check<CUserBoxList>(nCount, p, cbData, [](auto* l, DWORD n, const BYTE* d, DWORD cb) {
        return CPrinterData::FillRecentList(l, n, d, cb);
      });
      break;
  }
  return 0;
}
