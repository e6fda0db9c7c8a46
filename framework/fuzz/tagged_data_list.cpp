// Arbitrary bytes through CTaggedDataList::Deserialize, then a round trip:
// the kept entries must serialise to exactly the complete entries at the
// start of the input, and deserialising that again must be stable.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/tagged_data_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CTaggedDataList list;
  bool whole = list.Deserialize(data, size);

  size_t len = list.Serialize(nullptr);
  if (len > size) std::abort();
  if (whole && len != size) std::abort();
  if (size < 8 && (whole || len != 0)) std::abort();

  std::vector<uint8_t> first(len);
  if (list.Serialize(first.data()) != len) std::abort();
  if (len > 0 && std::memcmp(first.data(), data, len) != 0) std::abort();

  CTaggedDataList again;
  bool whole2 = again.Deserialize(first.data(), first.size());
  if (whole2 != (len > 0)) std::abort();
  std::vector<uint8_t> second(again.Serialize(nullptr));
  again.Serialize(second.data());
  if (second != first) std::abort();
  return 0;
}
