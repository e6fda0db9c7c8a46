// A list of byte blocks, each stored under a 32-bit id, that turns into one
// flat byte string and back.
//
// Serial form (little-endian, entries back to back, no count or terminator):
//   +0 id (int32), +4 size n (int32, >= 0), +8 n bytes of the block.
// An empty list serialises to 0 bytes.
#pragma once

#include <cstddef>

#include "platform/types.h"

struct TaggedDataNode {
  INT id = 0;
  BYTE* data = nullptr;  // owned copy (new[]); null only in an empty list's head
  INT size = 0;
  TaggedDataNode* next = nullptr;
};

class CTaggedDataList {
 public:
  CTaggedDataList() = default;
  ~CTaggedDataList();

  CTaggedDataList(const CTaggedDataList&) = delete;
  CTaggedDataList& operator=(const CTaggedDataList&) = delete;

  // Frees every block; the list is empty afterwards.
  void Clear();

  // The first node, from the head, that holds a block under id; null if none.
  TaggedDataNode* Find(INT id);
  const TaggedDataNode* Find(INT id) const;

  // Stores a copy of size bytes under id. An id already present keeps its
  // place and gets the new block; a new id is appended. A block of size 0 is
  // kept. A negative size, or a null source with a positive size, stores
  // nothing. Throws std::bad_alloc when memory runs out (the list stays
  // as it was).
  void Set(INT id, const void* pData, INT size);

  // The size of the block under id, 0 when absent.
  INT GetSize(INT id) const;
  // Copies the whole block under id to pDest (when given; it must hold
  // GetSize(id) bytes) and returns its size; 0 when absent.
  INT Get(INT id, void* pDest) const;

  // Writes the serial form to pDest when given; returns its length.
  size_t Serialize(void* pDest) const;

  // Replaces the list by the entries of a serial form. Returns true when the
  // whole input consists of complete entries. Parsing stops at an entry whose
  // header is cut or whose size is negative or runs past the input; the
  // complete entries before it are kept. An input of 0 to 7 bytes gives false
  // and an empty list. Repeated ids are all kept.
  bool Deserialize(const void* pSrc, size_t cbSrc);

  bool IsEmpty() const { return m_head.data == nullptr; }
  const TaggedDataNode* First() const { return IsEmpty() ? nullptr : &m_head; }

 private:
  TaggedDataNode m_head;
};
