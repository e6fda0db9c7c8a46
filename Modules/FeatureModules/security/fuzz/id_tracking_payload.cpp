// Arbitrary bytes as an ID-tracking payload: loaded and read item by item
// until the reader stops; each item's value lies within what it claims.
#include <cstdint>
#include <cstdlib>

#include "framework/id_tracking_payload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CIDTrackingPayload payload;
  if (payload.Load(data, static_cast<INT>(size > 4000 ? 4000 : size)) != 0) return 0;
  for (int i = 0; i < kIDTrackingPayloadBytes; ++i) {
    IDTrackingItem* pItem = nullptr;
    const INT r = payload.ReadItem(&pItem);
    if (r != 0) {
      if (pItem) std::abort();
      if (r == kIDTPayloadEnd || r == kIDTPayloadNotAnItem) break;
      continue;
    }
    if (!pItem || pItem->cbValue <= 0 || pItem->cbValue > kIDTrackingPayloadBytes) std::abort();
    CIDTrackingPayload::FreeItem(&pItem);
  }
  return 0;
}
