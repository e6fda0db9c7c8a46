// Arbitrary parameter blocks through the ID-tracking embedder's build and
// copy calls: the first bytes set the block's fields (payload length, dot
// size, verify, threshold, page sides, mask geometry and size), the rest is
// the payload and the page mask. The mask is given exactly the size the
// block claims, so any read past it is caught; the copy never writes past
// the buffer it is given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/security_package_params.h"
#include "idtrack/inscriber.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint32_t U32() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(Byte()) << (8 * k);
    return v;
  }
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  auto block = std::make_unique<SecurityPackageParams>();
  std::memset(block.get(), 0, sizeof *block);
  block->idt.cbPayload = static_cast<WORD>(r.U32() & 0x1FFF);
  block->idt.nDotSize = r.Byte();
  block->idt.bVerify = r.Byte() & 1;
  block->idt.nThreshold = r.Byte();
  // Pages up to about 16 x 16 inches keep each run short.
  block->nPageLeft = static_cast<int16_t>(r.U32() & 0xFFFF) % 600;
  block->nPageRight = static_cast<int16_t>(r.U32() & 0xFFFF) % 600;
  block->nPageTop = static_cast<int16_t>(r.U32() & 0xFFFF) % 600;
  block->nPageBottom = static_cast<int16_t>(r.U32() & 0xFFFF) % 600;
  block->nMaskStride = r.U32() & 0x3FFF;
  block->nMaskRows = r.U32() & 0x3FFF;
  const uint32_t cbMask = r.U32() & 0x3FFFF;
  const size_t cbPayload = std::min<size_t>(r.n, kIDTrackingPayloadBytes);
  if (cbPayload) std::memcpy(block->idt.abPayload, r.p, cbPayload);
  r.p += cbPayload;
  r.n -= cbPayload;
  std::unique_ptr<BYTE[]> mask;
  if (cbMask && r.Byte() & 1) {
    mask.reset(new BYTE[cbMask]);
    for (uint32_t i = 0; i < cbMask; ++i) mask[i] = i < r.n ? r.p[i] : 0xFF;
    block->pMaskBits = mask.get();
    block->cbMaskBits = cbMask;
  }
  idtrack::CreateSecurityPackageData(block.get());
  const bool pending = idtrack::HasPendingTile();
  if (pending != (block->cbOutput != 0)) std::abort();
  if (pending) {
    const DWORD cb = block->cbOutput;
    const DWORD side = block->nOutWidth;
    if (cb != side * side / 8) std::abort();
    // A smaller buffer takes only its size.
    const DWORD cbCopy = cb / 2 + 1;
    std::unique_ptr<BYTE[]> out(new BYTE[cbCopy]);
    block->pOutput = out.get();
    block->cbOutput = cbCopy;
    idtrack::CreateSecurityPackageData(block.get());
    if (idtrack::HasPendingTile()) std::abort();
  }
  return 0;
}
