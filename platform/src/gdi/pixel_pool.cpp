// The pixel memory of bitmaps. Windows are painted through bitmaps made
// and deleted a paint at a time, of the same few sizes over and over; a
// large block from the allocator comes as fresh pages each time (each
// faulted in on first touch). Freed blocks of some size are kept a while
// and handed out again, zeroed, to the next bitmap of exactly that size.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "gdi/gdi_internal.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_POOL_ASAN 1
#endif
#endif
#if !defined(ZV_POOL_ASAN) && defined(__SANITIZE_ADDRESS__)
#define ZV_POOL_ASAN 1
#endif
#ifdef ZV_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace zv::gdi {
namespace {

// Blocks below this size come from the allocator's own reused chunks.
constexpr size_t kSmallest = size_t{16} << 10;
constexpr size_t kMostBlocks = 16;
constexpr size_t kMostBytes = size_t{48} << 20;

// A kept block is out of bounds to the address checker while it waits:
// a use of a deleted bitmap's pixels is still caught.
void Hide([[maybe_unused]] void* p, [[maybe_unused]] size_t bytes) {
#ifdef ZV_POOL_ASAN
  ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
}
void Show([[maybe_unused]] void* p, [[maybe_unused]] size_t bytes) {
#ifdef ZV_POOL_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
}

struct Block {
  BYTE* p;
  size_t bytes;
};

// Lives as long as the process (platform code is never unloaded); the
// blocks it keeps stay reachable from it.
struct Pool {
  std::mutex lock;
  Block blocks[kMostBlocks];
  size_t count = 0;  // blocks[0] the oldest
  size_t bytes = 0;

  void Drop(size_t i) {
    bytes -= blocks[i].bytes;
    for (size_t j = i + 1; j < count; ++j) blocks[j - 1] = blocks[j];
    --count;
  }
};

Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

BYTE* NewPixels(size_t bytes) {
  if (bytes >= kSmallest) {
    Pool& pool = ThePool();
    BYTE* found = nullptr;
    // Never waits: a busy pool (or one a fork copied locked) is passed by.
    if (pool.lock.try_lock()) {
      for (size_t i = pool.count; i-- > 0;)
        if (pool.blocks[i].bytes == bytes) {
          found = pool.blocks[i].p;
          pool.Drop(i);
          break;
        }
      pool.lock.unlock();
    }
    if (found) {
      Show(found, bytes);
      std::memset(found, 0, bytes);
      return found;
    }
  }
  return static_cast<BYTE*>(std::calloc(bytes, 1));
}

void FreePixels(BYTE* p, size_t bytes) {
  if (!p) return;
  if (bytes >= kSmallest && bytes <= kMostBytes) {
    Pool& pool = ThePool();
    BYTE* evicted[kMostBlocks];
    size_t nEvicted = 0;
    bool kept = false;
    if (pool.lock.try_lock()) {
      while (pool.count > 0 && (pool.count == kMostBlocks || pool.bytes + bytes > kMostBytes)) {
        evicted[nEvicted++] = pool.blocks[0].p;
        Show(pool.blocks[0].p, pool.blocks[0].bytes);
        pool.Drop(0);
      }
      Hide(p, bytes);
      pool.blocks[pool.count++] = Block{p, bytes};
      pool.bytes += bytes;
      kept = true;
      pool.lock.unlock();
    }
    for (size_t i = 0; i < nEvicted; ++i) std::free(evicted[i]);
    if (kept) return;
  }
  std::free(p);
}

}  // namespace zv::gdi
