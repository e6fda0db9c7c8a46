// Fields of records kept as raw bytes (private blocks, setup records, model
// records, stored values). Their fields sit at any alignment, so they are
// read and written by copying, never through a cast pointer.
#pragma once

#include <cstddef>
#include <cstring>

#include "framework/private_block.h"

namespace zv {

// The T at a byte offset of a record the caller knows to be large enough.
template <typename T>
T ReadAt(const void* pRecord, size_t offset) {
  T value{};
  std::memcpy(&value, static_cast<const BYTE*>(pRecord) + offset, sizeof(T));
  return value;
}

template <typename T>
void WriteAt(void* pRecord, size_t offset, T value) {
  std::memcpy(static_cast<BYTE*>(pRecord) + offset, &value, sizeof(T));
}

// A field of a private block; T{} when the block is missing or the field
// lies beyond its dwSize (an older, shorter block).
template <typename T>
T BlockField(const PrivateBlockHeader* pBlock, size_t offset) {
  T value{};
  if (pBlock && offset <= pBlock->dwSize && sizeof(T) <= pBlock->dwSize - offset)
    std::memcpy(&value, reinterpret_cast<const BYTE*>(pBlock) + offset, sizeof(T));
  return value;
}

}  // namespace zv
