#include "framework/tagged_data_list.h"

#include <cstring>
#include <memory>

namespace {

constexpr size_t kEntryHeader = 8;

// A copy of size bytes; never null, also for size 0.
BYTE* CopyBlock(const void* pData, INT size) {
  BYTE* copy = new BYTE[size > 0 ? static_cast<size_t>(size) : 1];
  if (size > 0) std::memcpy(copy, pData, static_cast<size_t>(size));
  return copy;
}

INT ReadInt32LE(const BYTE* p) {
  DWORD v = static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
            (static_cast<DWORD>(p[3]) << 24);
  return static_cast<INT>(v);
}

void WriteInt32LE(BYTE* p, INT value) {
  DWORD v = static_cast<DWORD>(value);
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
  p[2] = static_cast<BYTE>(v >> 16);
  p[3] = static_cast<BYTE>(v >> 24);
}

}  // namespace

CTaggedDataList::~CTaggedDataList() { Clear(); }

void CTaggedDataList::Clear() {
  TaggedDataNode* node = m_head.next;
  while (node) {
    TaggedDataNode* next = node->next;
    delete[] node->data;
    delete node;
    node = next;
  }
  delete[] m_head.data;
  m_head = TaggedDataNode{};
}

TaggedDataNode* CTaggedDataList::Find(INT id) {
  return const_cast<TaggedDataNode*>(static_cast<const CTaggedDataList*>(this)->Find(id));
}

const TaggedDataNode* CTaggedDataList::Find(INT id) const {
  for (const TaggedDataNode* node = First(); node; node = node->next) {
    if (node->id == id) return node;
  }
  return nullptr;
}

void CTaggedDataList::Set(INT id, const void* pData, INT size) {
  if (size < 0 || (!pData && size > 0)) return;
  // Copy first, so that a failed allocation leaves the list untouched.
  std::unique_ptr<BYTE[]> copy(CopyBlock(pData, size));
  if (TaggedDataNode* node = Find(id)) {
    delete[] node->data;
    node->data = copy.release();
    node->size = size;
    return;
  }
  if (IsEmpty()) {
    m_head.id = id;
    m_head.data = copy.release();
    m_head.size = size;
    return;
  }
  TaggedDataNode* tail = &m_head;
  while (tail->next) tail = tail->next;
  auto node = std::make_unique<TaggedDataNode>();
  node->id = id;
  node->size = size;
  node->data = copy.release();
  tail->next = node.release();
}

INT CTaggedDataList::GetSize(INT id) const {
  const TaggedDataNode* node = Find(id);
  return node ? node->size : 0;
}

INT CTaggedDataList::Get(INT id, void* pDest) const {
  const TaggedDataNode* node = Find(id);
  if (!node) return 0;
  if (pDest && node->size > 0) std::memcpy(pDest, node->data, static_cast<size_t>(node->size));
  return node->size;
}

size_t CTaggedDataList::Serialize(void* pDest) const {
  BYTE* out = static_cast<BYTE*>(pDest);
  size_t total = 0;
  for (const TaggedDataNode* node = First(); node; node = node->next) {
    if (!node->data) continue;
    if (out) {
      WriteInt32LE(out + total, node->id);
      WriteInt32LE(out + total + 4, node->size);
      if (node->size > 0) std::memcpy(out + total + kEntryHeader, node->data, static_cast<size_t>(node->size));
    }
    total += kEntryHeader + static_cast<size_t>(node->size);
  }
  return total;
}

bool CTaggedDataList::Deserialize(const void* pSrc, size_t cbSrc) {
  Clear();
  if (!pSrc) return false;
  const BYTE* in = static_cast<const BYTE*>(pSrc);
  size_t pos = 0;
  TaggedDataNode* tail = nullptr;
  while (true) {
    size_t left = cbSrc - pos;
    if (left < kEntryHeader) return false;
    INT id = ReadInt32LE(in + pos);
    INT size = ReadInt32LE(in + pos + 4);
    if (size < 0 || static_cast<size_t>(size) > left - kEntryHeader) return false;
    std::unique_ptr<BYTE[]> copy(CopyBlock(in + pos + kEntryHeader, size));
    if (!tail) {
      tail = &m_head;
    } else {
      tail->next = new TaggedDataNode{};
      tail = tail->next;
    }
    tail->id = id;
    tail->size = size;
    tail->data = copy.release();
    pos += kEntryHeader + static_cast<size_t>(size);
    if (pos == cbSrc) return true;
  }
}
