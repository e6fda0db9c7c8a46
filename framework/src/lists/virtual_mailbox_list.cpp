// Reader of the stored virtual-mailbox list.
#include "framework/virtual_mailbox_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/debug.h"
#include "framework/printer_data_api.h"

namespace zv {

DWORD LoadVirtualMailboxRecords(CApiPrinterData* pd, DWORD dwMaxCount, std::vector<BYTE>* pRecords) {
  if (!pRecords) return 0;
  pRecords->clear();
  if (!pd) return 0;
  DWORD count = 0;
  DWORD cb = sizeof count;
  if (!pd->GetPrinterRegData("JtVMBCount", &count, &cb) || cb != sizeof count || count == 0) return 0;
  // The values must fit the stored count's records; of those only the
  // first dwMaxCount are taken.
  const uint64_t cbAll = static_cast<uint64_t>(count) * kVmbRecordSize;

  DWORD cb1 = 0;
  pd->GetPrinterRegData("JtVMBData", nullptr, &cb1);
  if (cb1 == 0) return 0;
  DWORD cb2 = 0;
  if (cb1 != cbAll) pd->GetPrinterRegData("JtVMBData2", nullptr, &cb2);
  if (cb1 > cbAll || cb2 > cbAll - cb1) {
    DebugPrint("LoadVirtualMailboxes - values of %u and %u bytes exceed %u records\n", cb1, cb2, count);
    return 0;
  }

  // The scratch array holds what the two values hold (no more than the
  // count's records) and is read only as far as the values filled it.
  std::vector<BYTE> buffer(static_cast<size_t>(cb1) + cb2, 0);
  DWORD cbRead = cb1;
  if (!pd->GetPrinterRegData("JtVMBData", buffer.data(), &cbRead) || cbRead != cb1) return 0;
  if (cb2) {
    cbRead = cb2;
    if (!pd->GetPrinterRegData("JtVMBData2", buffer.data() + cb1, &cbRead) || cbRead != cb2) return 0;
  }
  const DWORD filled = static_cast<DWORD>((static_cast<uint64_t>(cb1) + cb2) / kVmbRecordSize);
  // Only whole records are used: the count is cut to what the values hold.
  if (filled < count) {
    DebugPrint("LoadVirtualMailboxes - %u bytes hold %u of %u records\n", cb1 + cb2, filled, count);
    count = filled;
  }
  if (count > dwMaxCount) {
    DebugPrint("LoadVirtualMailboxes - JtVMBCount %u capped at %u\n", count, dwMaxCount);
    count = dwMaxCount;
  }
  if (count == 0) return 0;

  pRecords->assign(static_cast<size_t>(count) * kVmbRecordSize, 0);
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* src = buffer.data() + i * kVmbRecordSize;
    BYTE* dst = pRecords->data() + i * kVmbRecordSize;
    // The name up to its terminator (within its 64 bytes), the text up to
    // its terminator (within the 32 bytes kept).
    size_t units = 0;
    while (units < kVmbTextOffset / 2 && (src[2 * units] | src[2 * units + 1])) ++units;
    std::memcpy(dst, src, std::min<size_t>(units + 1, kVmbTextOffset / 2) * 2);
    dst[kVmbTextOffset - 2] = dst[kVmbTextOffset - 1] = 0;
    const size_t text = strnlen(reinterpret_cast<const char*>(src + kVmbTextOffset), kVmbTextEnd - kVmbTextOffset);
    std::memcpy(dst + kVmbTextOffset, src + kVmbTextOffset, text);
    dst[kVmbTextEnd] = 0;
  }
  return count;
}

}  // namespace zv
