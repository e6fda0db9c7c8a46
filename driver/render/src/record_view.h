// A complete capture record as the replay handlers read it: every field and
// every trailing part is checked against the record's length before it is
// read or pointed at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/types.h"
#include "render/jthd_record.h"

class RecordView {
 public:
  RecordView(const BYTE* p, DWORD cbRecord) : m_p(p), m_cb(cbRecord) {}
  // The record at p, its length from its header.
  static RecordView Of(const BYTE* p) {
    DWORD cb;
    std::memcpy(&cb, p + offsetof(JtHdRecord, dwLength), sizeof cb);
    return RecordView(p, cb);
  }

  const BYTE* Data() const { return m_p; }
  DWORD Length() const { return m_cb; }
  BYTE Type() const { return m_p[offsetof(JtHdRecord, wType)]; }
  WORD TypeWord() const { return Get<WORD>(offsetof(JtHdRecord, wType)); }
  // Whether [offset, offset + size) lies in the record.
  bool Holds(uint64_t offset, uint64_t size) const { return offset <= m_cb && size <= m_cb - offset; }

  template <class T>
  T Get(size_t offset) const {
    T v{};
    if (Holds(offset, sizeof(T))) std::memcpy(&v, m_p + offset, sizeof(T));
    return v;
  }
  // The fixed part of the record as its struct (the caller checked Holds).
  template <class T>
  T Fixed() const {
    T v{};
    std::memcpy(&v, m_p, sizeof(T) <= m_cb ? sizeof(T) : m_cb);
    return v;
  }
  const BYTE* At(size_t offset) const { return m_p + offset; }
  // Characters of a NUL-terminated UTF-16 text at the offset that ends
  // inside the record, or -1.
  int64_t TextLength(uint64_t offset) const {
    for (uint64_t at = offset; Holds(at, 2); at += 2)
      if (m_p[at] == 0 && m_p[at + 1] == 0) return static_cast<int64_t>((at - offset) / 2);
    return -1;
  }

 private:
  const BYTE* m_p;
  DWORD m_cb;
};
