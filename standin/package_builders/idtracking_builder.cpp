// The ID-tracking embedder's stand-in, with the payload rules of the real
// one: status 1 for more than 3200 payload bytes, 4 for a verification
// without a usable mask (sides not multiples of 32), 2 when fewer dots than
// the threshold are verified. The pattern is a square of 128 x nDotSize
// pixels whose bits repeat the payload bytes; the dots "verified" are the
// white bytes (0xFF) among the mask's first 4096 bytes.
#include <cstring>
#include <string>
#include <vector>

#include "builder_log.h"
#include "framework/security_package_params.h"
#include "platform/types.h"

namespace {
std::vector<BYTE> g_pattern;
}

extern "C" __attribute__((visibility("default"))) void CreateSecurityPackageData(SecurityPackageParams* p) {
  if (!p) return;
  const bool bSecond = p->pOutput && p->cbOutput;
  const SecurityIDTrackingFields& idt = p->idt;
  AppendBuilderLog(std::string("ID01 ") + (bSecond ? "second" : "first") + " kind=" + std::to_string(p->nKind) +
                   " dot=" + std::to_string(idt.nDotSize) + " verify=" + std::to_string(idt.bVerify) +
                   " threshold=" + std::to_string(idt.nThreshold) + " payload=" + std::to_string(idt.cbPayload) +
                   " class=" + std::to_string(p->nColorClass) + " mask=" + std::to_string(p->nMaskStride) + "x" +
                   std::to_string(p->nMaskRows));
  if (bSecond) {
    std::memcpy(p->pOutput, g_pattern.data(), std::min<size_t>(p->cbOutput, g_pattern.size()));
    g_pattern.clear();
    return;
  }
  g_pattern.clear();
  p->nResolution = 600;
  p->cbOutput = 0;
  if (idt.cbPayload > kIDTrackingPayloadBytes) {
    p->nStatus = kSecurityStatusPayloadTooLong;
    return;
  }
  if (idt.bVerify && (!p->pMaskBits || p->nMaskStride % 32 || p->nMaskRows % 32)) {
    p->nStatus = kSecurityStatusNoMask;
    return;
  }
  const DWORD side = 128 * (idt.nDotSize ? idt.nDotSize : 2);
  const DWORD stride = side / 8;
  g_pattern.assign(stride * side, 0xFF);
  const DWORD cb = idt.cbPayload ? idt.cbPayload : 1;
  for (size_t i = 0; i < g_pattern.size(); ++i) g_pattern[i] = static_cast<BYTE>(~(idt.cbPayload ? idt.abPayload[i % cb] : 0));
  if (idt.bVerify) {
    DWORD n = 0;
    for (DWORD i = 0; i < p->cbMaskBits && i < 4096; ++i) n += p->pMaskBits[i] == 0xFF;
    p->idt.nEmbeddedCount = n;
    if (n < idt.nThreshold) p->nStatus = kSecurityStatusTooFewDots;
  }
  p->cbOutput = static_cast<DWORD>(g_pattern.size());
  p->nOutStride = side;
  p->nOutRows = side;
  p->nOutWidth = side;
  p->nOutHeight = side;
}
