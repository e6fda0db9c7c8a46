// A table of values for 16-bit keys that is read without a lock: values
// asked for every character drawn (glyph indexes, advances, realised
// glyphs) are set once under the owner's lock and read from then on with
// two loads. Pages of 256 entries are made on first write and live as long
// as the table.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_map>

namespace zv {

template <typename T>
class LazyTable {
  static_assert(std::is_trivially_copyable_v<T>, "values are copied out");

 public:
  static constexpr uint32_t kKeys = 0x10000;

  LazyTable() = default;
  LazyTable(const LazyTable&) = delete;
  LazyTable& operator=(const LazyTable&) = delete;
  ~LazyTable() {
    for (auto& page : pages_) delete page.load(std::memory_order_relaxed);
  }

  // The value set for key; false when none was (or the key is not 16-bit).
  bool Get(uint32_t key, T* out) const {
    if (key >= kKeys) return false;
    const Page* page = pages_[key >> 8].load(std::memory_order_acquire);
    if (!page) return false;
    const Slot& slot = page->slots[key & 0xFF];
    if (!slot.set.load(std::memory_order_acquire)) return false;
    *out = slot.value;
    return true;
  }

  // Sets the value of key once (a later value for it is ignored). Writers
  // hold one lock of the owner's; readers need none. False when the key is
  // not 16-bit or memory runs out (the value is then simply not kept).
  bool Set(uint32_t key, const T& value) {
    if (key >= kKeys) return false;
    std::atomic<Page*>& at = pages_[key >> 8];
    Page* page = at.load(std::memory_order_relaxed);
    if (!page) {
      page = new (std::nothrow) Page();
      if (!page) return false;
      at.store(page, std::memory_order_release);
    }
    Slot& slot = page->slots[key & 0xFF];
    if (slot.set.load(std::memory_order_relaxed)) return true;
    slot.value = value;
    slot.set.store(true, std::memory_order_release);
    return true;
  }

 private:
  struct Slot {
    T value{};
    std::atomic<bool> set{false};
  };
  struct Page {
    Slot slots[256];
  };
  std::atomic<Page*> pages_[256] = {};
};

// Answers made once and kept: a LazyTable for the 16-bit keys, read without
// a lock, and a map for the keys the table cannot keep (wider keys, or a
// page that could not be made), read under the owner's lock.
template <typename Key, typename T>
class LazyAnswers {
 public:
  // The kept answer of key, read without a lock; false when the table holds
  // none (it may still be in the map).
  bool Get(Key key, T* out) const { return table_.Get(static_cast<uint32_t>(key), out); }

  // The answer of key: the kept one, or make() called under the owner's lock
  // and kept. The table is read first without the lock, then again and the
  // map under it; make runs with the lock held.
  template <typename Make>
  T GetOrMake(Key key, std::mutex& lock, Make make) {
    T value;
    if (table_.Get(static_cast<uint32_t>(key), &value)) return value;
    std::lock_guard<std::mutex> guard(lock);
    if (table_.Get(static_cast<uint32_t>(key), &value)) return value;
    if (auto it = overflow_.find(key); it != overflow_.end()) return it->second;
    value = make();
    if (!table_.Set(static_cast<uint32_t>(key), value)) overflow_.emplace(key, value);
    return value;
  }

 private:
  LazyTable<T> table_;
  std::unordered_map<Key, T> overflow_;
};

}  // namespace zv
