// Arbitrary bytes as a stored custom paper list: the first four bytes are
// the stored count, the next two the UI language, the rest "JtCPSData". The
// data lies in a heap buffer of exactly its size, so a read past it shows
// under AddressSanitizer. The list must hold at most 20 whole entries of its
// form with terminated names.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "framework/custom_paper_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  DWORD dwCount;
  WORD wLanguage;
  std::memcpy(&dwCount, data, 4);
  std::memcpy(&wLanguage, data + 4, 2);
  const size_t cb = size - 6;
  std::unique_ptr<BYTE[]> bytes(new BYTE[cb ? cb : 1]);
  if (cb) std::memcpy(bytes.get(), data + 6, cb);
  auto list = std::make_unique<CustomPaperList>();
  ParseCustomPaperList(dwCount, cb ? bytes.get() : nullptr, cb, wLanguage, list.get());
  const size_t cbEntry = list->bWide ? kCustomPaperWideSize : kCustomPaperNarrowSize;
  if (list->dwCount > kCustomPaperListMax || list->dwCount > dwCount || list->dwCount * cbEntry > cb) std::abort();
  for (DWORD i = 0; i < list->dwCount; ++i) {
    const CustomPaperListEntry& e = list->entries[i];
    if (e.szName[32] != 0 || e.wszName[32] != 0) std::abort();
    if (list->bWide && e.szName[0]) std::abort();
    if (!list->bWide && e.wszName[0]) std::abort();
    (void)CustomPaperEntryTenthMm(e, e.nWidth);
  }
  return 0;
}
