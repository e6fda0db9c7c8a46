// The table of windows by handle value: open addressing with linear probing
// over a power-of-two array of slots, at most half of them used, so that a
// look-up (which every window call makes, often once for each child of a
// window) touches one or two slots and allocates nothing. The kernel and GDI
// handle table keeps its objects in one too, with 64-bit keys (handle values
// there are never handed out again, so they may pass 2^32).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "no_coverage.h"

// The look-up is small and on every window and handle call: it is built
// into its callers.
#if defined(__GNUC__)
#define ZV_TABLE_INLINE __attribute__((always_inline))
#else
#define ZV_TABLE_INLINE
#endif

namespace zv::wm {

template <class T, class Key = uint32_t>
class WindowTable {
  static_assert(std::is_same_v<Key, uint32_t> || std::is_same_v<Key, uint64_t>);

 public:
  struct Slot {
    Key key = 0;  // 0: free
    std::shared_ptr<T> value;
  };

  class Iterator {
   public:
    Iterator(Slot* at, Slot* end) : at_(at), end_(end) { Skip(); }
    Slot& operator*() const { return *at_; }
    Slot* operator->() const { return at_; }
    Iterator& operator++() {
      ++at_;
      Skip();
      return *this;
    }
    bool operator==(const Iterator& o) const { return at_ == o.at_; }
    bool operator!=(const Iterator& o) const { return at_ != o.at_; }

   private:
    void Skip() {
      while (at_ != end_ && at_->key == 0) ++at_;
    }
    Slot* at_;
    Slot* end_;
  };

  size_t size() const { return size_; }
  Iterator begin() { return Iterator(slots_.data(), slots_.data() + slots_.size()); }
  Iterator end() { return Iterator(slots_.data() + slots_.size(), slots_.data() + slots_.size()); }

  // The value of the key (never 0), or null.
  ZV_NO_COVERAGE ZV_TABLE_INLINE const std::shared_ptr<T>* Find(Key key) const {
    const size_t at = Locate(key);
    return at == kNone ? nullptr : &slots_[at].value;
  }
  // The object of the key, or null: for callers that hold the table's lock
  // for as long as they use it (no count taken).
  ZV_NO_COVERAGE ZV_TABLE_INLINE T* Get(Key key) const {
    const size_t at = Locate(key);
    return at == kNone ? nullptr : slots_[at].value.get();
  }
  ZV_NO_COVERAGE bool Contains(Key key) const { return Locate(key) != kNone; }

  // Sets the value of a key other than 0 (added or replaced).
  void Put(Key key, std::shared_ptr<T> value) {
    if (key == 0) return;
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    size_t i = Home(key);
    while (slots_[i].key != 0 && slots_[i].key != key) i = (i + 1) & Mask();
    if (slots_[i].key == 0) ++size_;
    slots_[i].key = key;
    slots_[i].value = std::move(value);
  }

  // Takes the key out; the values after it in its run move back so that
  // every key stays reachable from its home slot.
  void Erase(Key key) {
    size_t hole = Locate(key);
    if (hole == kNone) return;
    slots_[hole].key = 0;
    slots_[hole].value.reset();
    --size_;
    for (size_t i = (hole + 1) & Mask(); slots_[i].key != 0; i = (i + 1) & Mask()) {
      const size_t home = Home(slots_[i].key);
      // The slot stays when its home lies cyclically in (hole, i].
      const bool stays = hole < i ? (home > hole && home <= i) : (home > hole || home <= i);
      if (stays) continue;
      slots_[hole] = std::move(slots_[i]);
      slots_[i].key = 0;
      slots_[i].value.reset();
      hole = i;
    }
  }

 private:
  static constexpr size_t kNone = ~size_t{0};
  static constexpr unsigned kMinBits = 6;

  ZV_NO_COVERAGE ZV_TABLE_INLINE size_t Mask() const { return slots_.size() - 1; }
  // Handles go up in steps of 4; a multiplicative hash of the step number
  // spreads windows made at any time over the whole array.
  ZV_NO_COVERAGE ZV_TABLE_INLINE size_t Home(Key key) const {
    if constexpr (std::is_same_v<Key, uint32_t>)
      return static_cast<size_t>(static_cast<uint32_t>((key >> 2) * 0x9E3779B1u) >> (32 - bits_));
    else
      return static_cast<size_t>(((key >> 2) * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
  }
  ZV_NO_COVERAGE ZV_TABLE_INLINE size_t Locate(Key key) const {
    if (key == 0 || slots_.empty()) return kNone;
    for (size_t i = Home(key);; i = (i + 1) & Mask()) {
      if (slots_[i].key == key) return i;
      if (slots_[i].key == 0) return kNone;
    }
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    bits_ = old.empty() ? kMinBits : bits_ + 1;
    slots_.assign(size_t{1} << bits_, Slot{});
    size_ = 0;
    for (Slot& s : old)
      if (s.key != 0) Put(s.key, std::move(s.value));
  }

  std::vector<Slot> slots_;
  unsigned bits_ = 0;
  size_t size_ = 0;
};

}  // namespace zv::wm
