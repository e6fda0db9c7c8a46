// The build call and the copy call of the ID-tracking embedder, over the
// one pending tile of the process.
#include <algorithm>
#include <cstring>

#include "idtrack/inscriber.h"

namespace idtrack {
namespace {

// From a build call to the next copy call; callers use the embedder from one
// thread at a time.
std::vector<BYTE>& PendingTile() {
  static std::vector<BYTE> tile;
  return tile;
}

void Copy(SecurityPackageParams* p) {
  std::vector<BYTE>& tile = PendingTile();
  // Nothing pending: nothing to copy. Never more than the tile.
  if (tile.empty()) return;
  const size_t cb = std::min<size_t>(p->cbOutput, tile.size());
  std::memcpy(p->pOutput, tile.data(), cb);
  std::vector<BYTE>().swap(tile);
}

void Build(SecurityPackageParams* p) {
  std::vector<BYTE>& pending = PendingTile();
  std::vector<BYTE>().swap(pending);
  p->nResolution = kTileDpi;
  const WORD cbPayload = p->idt.cbPayload;
  if (cbPayload > kLargestPayload) {
    p->nStatus = kSecurityStatusPayloadTooLong;
    return;
  }
  const bool verify = p->idt.bVerify != 0;
  if (verify && p->pMaskBits && p->cbMaskBits && (p->nMaskStride % 32 || p->nMaskRows % 32)) {
    p->nStatus = kSecurityStatusNoMask;
    return;
  }
  const TileSizing sizing = SizeFor(cbPayload);
  BYTE payload[kLargestPayload];
  std::memcpy(payload, p->idt.abPayload, cbPayload);
  const std::vector<BYTE> frame = BuildFrame(payload, cbPayload, sizing);
  const std::vector<BYTE> grid = DotGrid(frame, sizing.side);
  pending = Rasterise(grid, sizing.side, static_cast<int>(p->idt.nDotSize));
  const DWORD sidePixels = static_cast<DWORD>(16 * sizing.side);
  p->cbOutput = static_cast<DWORD>(pending.size());
  p->nOutStride = sidePixels;
  p->nOutRows = sidePixels;
  p->nOutWidth = sidePixels;
  p->nOutHeight = sidePixels;
  if (!verify) return;
  DWORD count = 0;
  if (!CountReadable(p, pending, sizing.side, &count)) return;
  p->idt.nEmbeddedCount = count;
  if (count < p->idt.nThreshold) p->nStatus = kSecurityStatusTooFewDots;
}

}  // namespace

void CreateSecurityPackageData(SecurityPackageParams* params) {
  if (!params) return;
  if (params->pOutput && params->cbOutput)
    Copy(params);
  else
    Build(params);
}

bool HasPendingTile() { return !PendingTile().empty(); }

}  // namespace idtrack
