// Global memory blocks, with the size limit of a smaller machine.
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/wingdi.h"

namespace {

// Keeps heap blocks behind handles that are the blocks' own addresses, with one mutex-guarded
// table from address to requested size. GlobalAlloc adds an entry and GlobalFree removes it; the
// lock, unlock, handle and size calls look the address up through BlockSize and report an invalid
// handle when it is absent. Two limits read from settings sit beside the table, and GlobalAlloc
// applies the first to each request.
struct Blocks {
  std::mutex mutex;
  std::unordered_map<void*, SIZE_T> sizes;
};

Blocks& TheBlocks() {
  static Blocks* blocks = new Blocks;  // blocks may be freed during exit
  return *blocks;
}

// The size of a block of GlobalAlloc, or false.
bool BlockSize(HGLOBAL hMem, SIZE_T* size) {
  Blocks& b = TheBlocks();
  std::lock_guard<std::mutex> lock(b.mutex);
  auto it = b.sizes.find(hMem);
  if (it == b.sizes.end()) return false;
  if (size) *size = it->second;
  return true;
}

}  // namespace

namespace zv::gdi {

SIZE_T GlobalBlockLimit() {
  // Every block asks: the setting is read again only once a setting changed.
  static std::mutex mutex;
  static uint64_t generation = 0;
  static bool bRead = false;
  static SIZE_T cached = 0;
  // Taken before GetInt: a setting that changes in between leaves the older stamp in place, so the
  // next call sees another generation and reads again.
  const uint64_t now = zv::settings::Generation();
  std::lock_guard<std::mutex> lock(mutex);
  if (!bRead || generation != now) {
    const int64_t limit = zv::settings::GetInt(kGlobalBlockLimitSetting, kDefaultGlobalBlockLimit);
    // A negative setting falls back to the default; 0 is kept, and GlobalAlloc then refuses any
    // request above 0 bytes.
    cached = static_cast<SIZE_T>(limit < 0 ? kDefaultGlobalBlockLimit : limit);
    generation = now;
    bRead = true;
  }
  return cached;
}

uint64_t DeviceBitmapLimit() {
  static std::mutex mutex;
  static uint64_t generation = 0;
  static bool bRead = false;
  static uint64_t cached = 0;
  const uint64_t now = zv::settings::Generation();
  std::lock_guard<std::mutex> lock(mutex);
  if (!bRead || generation != now) {
    const int64_t limit = zv::settings::GetInt(kDeviceBitmapLimitSetting, kDefaultDeviceBitmapLimit);
    cached = static_cast<uint64_t>(limit < 0 ? kDefaultDeviceBitmapLimit : limit);
    generation = now;
    bRead = true;
  }
  return cached;
}

}  // namespace zv::gdi

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  if (dwBytes > zv::gdi::GlobalBlockLimit()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A request for 0 bytes still needs an address of its own as its handle, so 1 byte is allocated
  // while the table records 0.
  const SIZE_T bytes = dwBytes ? dwBytes : 1;
  void* p = (uFlags & GMEM_ZEROINIT) ? std::calloc(bytes, 1) : std::malloc(bytes);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Blocks& b = TheBlocks();
  std::lock_guard<std::mutex> lock(b.mutex);
  b.sizes[p] = dwBytes;
  return p;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  if (!hMem) return nullptr;
  {
    Blocks& b = TheBlocks();
    std::lock_guard<std::mutex> lock(b.mutex);
    // The entry goes before the memory does: once freed, the address could come back from another
    // thread's GlobalAlloc, and a late erase would drop that new entry.
    if (b.sizes.erase(hMem) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return hMem;
    }
  }
  std::free(hMem);
  return nullptr;
}

LPVOID GlobalLock(HGLOBAL hMem) {
  if (!BlockSize(hMem, nullptr)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return hMem;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  // Fixed blocks are never locked: FALSE with no error.
  SetLastError(BlockSize(hMem, nullptr) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
  return FALSE;
}

HGLOBAL GlobalHandle(LPCVOID pMem) {
  // Blocks are fixed: the handle is the memory.
  HGLOBAL h = const_cast<void*>(pMem);
  if (!pMem || !BlockSize(h, nullptr)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return h;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
  // Stays 0 for an unknown handle, the same result as for a block of 0 bytes; only the unknown one
  // sets the last error.
  SIZE_T size = 0;
  if (!BlockSize(hMem, &size)) SetLastError(ERROR_INVALID_HANDLE);
  return size;
}
