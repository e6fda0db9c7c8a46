// Arbitrary difference-list sections applied to a default DEVMODE, then the
// result told against the default again. Input: a 2-byte length of section
// 1, its bytes, then section 2. Nothing may be read past a section or
// written past a field or the DEVMODE's private area, and the target keeps
// its sizes and its block chain.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "profile_fuzz_support.h"
#include "profiles/jtprofzvp.h"

using namespace zv::profiles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 0x20000) return 0;
  static const std::vector<BYTE> kDefault = zv::fuzz::ProfileFuzzDevMode();
  WORD cb1 = 0;
  std::memcpy(&cb1, data, 2);
  data += 2;
  size -= 2;
  if (cb1 > size) cb1 = static_cast<WORD>(size);
  // Sections in buffers of their own size, so a read past one is caught.
  std::vector<BYTE> s1(data, data + cb1);
  std::vector<BYTE> s2(data + cb1, data + size);
  std::vector<BYTE> target = kDefault;
  auto* pTarget = reinterpret_cast<DEVMODEW*>(target.data());
  ApplyDifferenceLists(pTarget, static_cast<DWORD>(target.size()), s1.empty() ? nullptr : s1.data(),
                       static_cast<DWORD>(s1.size()), s2.empty() ? nullptr : s2.data(), static_cast<DWORD>(s2.size()));
  const auto* pDefault = reinterpret_cast<const DEVMODEW*>(kDefault.data());
  if (pTarget->dmSize != pDefault->dmSize || pTarget->dmDriverExtra != pDefault->dmDriverExtra) std::abort();
  for (WORD sub : {1, 2}) {
    DWORD cb = 0;
    if (!GetPlugInAddr(pTarget, static_cast<DWORD>(target.size()), kBlockIdPlugIn, sub, &cb) || cb != 64) std::abort();
  }
  for (auto encode : {EncodeFixedItems, EncodeVariableItems}) {
    const DWORD cb = encode(pDefault, pTarget, nullptr);
    std::vector<BYTE> out(cb);
    if (encode(pDefault, pTarget, out.data()) != cb) std::abort();
    // Applying the encoding of the result to the default gives the result back
    // for the fields the lists carry; at least it stays in bounds.
    std::vector<BYTE> again = kDefault;
    ApplyDifferenceLists(reinterpret_cast<DEVMODEW*>(again.data()), static_cast<DWORD>(again.size()),
                         encode == EncodeFixedItems ? out.data() : nullptr,
                         encode == EncodeFixedItems ? cb : 0, encode == EncodeFixedItems ? nullptr : out.data(),
                         encode == EncodeFixedItems ? 0 : cb);
  }
  return 0;
}
