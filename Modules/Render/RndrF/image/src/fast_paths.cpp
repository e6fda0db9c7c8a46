/*
 * Keeps two process-wide settings, the fast-path switch and the vector limit, in relaxed atomics
 * that order no other memory.
 */
#include "rndr_image/fast_paths.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace rndr {
namespace {

bool DefaultFromEnvironment() {
  // Read once, at the first Flag() call: unset, empty or "0" means on, while "1" or "00" means
  // off.
  const char* p = std::getenv("ZV_RNDR_PLAIN");
  return p == nullptr || *p == '\0' || std::strcmp(p, "0") == 0;
}

std::atomic<bool>& Flag() {
  static std::atomic<bool> flag{DefaultFromEnvironment()};
  return flag;
}

}  // namespace

bool FastPathsEnabled() { return Flag().load(std::memory_order_relaxed); }
void SetFastPaths(bool bEnabled) { Flag().store(bEnabled, std::memory_order_relaxed); }

namespace {
std::atomic<int> g_vectorLimit{kVectorAll};
}  // namespace

int GetVectorLimit() { return g_vectorLimit.load(std::memory_order_relaxed); }
void SetVectorLimit(int nLimit) { g_vectorLimit.store(nLimit, std::memory_order_relaxed); }

}  // namespace rndr
