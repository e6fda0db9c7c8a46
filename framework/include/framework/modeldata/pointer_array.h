// CPointerArray: a growable array of owned blocks.
//
// Each cell holds an element pointer and a size: the number of units of an
// element allocated as an array, or 0 for a single-unit element. Elements
// are plain data, allocated and freed with the C library allocator; an
// owning array frees them all. The model-data builders keep one byte block
// per record in a CPointerArray<BYTE> and join them in array order.
#pragma once

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/types.h"

template <typename T>
class CPointerArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are plain data");

 public:
  struct Cell {
    T* pElement;
    INT nSize;  // units of an array element; 0 for a single unit
  };

  CPointerArray() = default;
  // bOwnsElements false: an array of borrowed pointers, which never frees
  // its elements (the model-data builders' arrays own theirs).
  explicit CPointerArray(bool bOwnsElements) : m_nFlags(bOwnsElements ? kOwnsElements : 0) {}
  ~CPointerArray() { RemoveAll(); }
  CPointerArray(const CPointerArray&) = delete;
  CPointerArray& operator=(const CPointerArray&) = delete;

  // Inserts n cells (n below 1 counts as 1) at nPosition (below 0 or above
  // the count: appended). With bAllocate each new cell gets an element: one
  // unit when nSize is below 2, else an array of nSize units; bZero clears
  // it. Returns the first new element (the first new cell's, null when
  // bAllocate is off); null and no change when an allocation fails.
  T* InsertAt(INT n, INT nSize, INT nPosition, bool bAllocate, bool bZero) {
    if (n < 1) n = 1;
    if (nPosition < 0 || nPosition > m_nCount) nPosition = m_nCount;
    if (n > kMaxCells - m_nCount) return nullptr;

    // Allocate the elements first so that a failure leaves the array as it was.
    Cell* pNew = static_cast<Cell*>(std::calloc(static_cast<size_t>(n), sizeof(Cell)));
    if (!pNew) return nullptr;
    if (bAllocate) {
      for (INT i = 0; i < n; ++i) {
        if (!AllocateElement(pNew[i], nSize, bZero)) {
          for (INT j = 0; j < i; ++j) FreeElement(pNew[j]);
          std::free(pNew);
          return nullptr;
        }
      }
    }
    if (!m_pCells || m_nCapacity < m_nCount + n) {
      INT nCapacity = RoundUp(m_nCount + n);
      Cell* pCells = static_cast<Cell*>(std::calloc(static_cast<size_t>(nCapacity), sizeof(Cell)));
      if (!pCells) {
        for (INT i = 0; i < n; ++i) FreeElement(pNew[i]);
        std::free(pNew);
        return nullptr;
      }
      if (m_pCells) {
        std::memcpy(pCells, m_pCells, sizeof(Cell) * static_cast<size_t>(nPosition));
        std::memcpy(pCells + nPosition + n, m_pCells + nPosition, sizeof(Cell) * static_cast<size_t>(m_nCount - nPosition));
        std::free(m_pCells);
      }
      m_pCells = pCells;
      m_nCapacity = nCapacity;
    } else {
      std::memmove(m_pCells + nPosition + n, m_pCells + nPosition, sizeof(Cell) * static_cast<size_t>(m_nCount - nPosition));
    }
    std::memcpy(m_pCells + nPosition, pNew, sizeof(Cell) * static_cast<size_t>(n));
    std::free(pNew);
    m_nCount += n;
    return m_pCells[nPosition].pElement;
  }

  // Appends a cell holding pElement as a single unit; the new count, or 0
  // when memory is short.
  INT Append(T* pElement) {
    const INT nBefore = m_nCount;
    InsertAt(1, 0, -1, false, false);
    if (m_nCount == nBefore) return 0;
    m_pCells[m_nCount - 1].pElement = pElement;
    return m_nCount;
  }

  bool OwnsElements() const { return (m_nFlags & kOwnsElements) != 0; }

  // Appends one zeroed element of nSize units; returns it or null.
  T* Add(INT nSize) { return InsertAt(1, nSize, -1, true, true); }

  // Frees every element (an owning array's), then the cells; the count
  // becomes 0. An array of borrowed pointers gives back only its cells.
  void RemoveAll() {
    if (m_nFlags & kOwnsElements)
      for (INT i = 0; i < m_nCount; ++i) FreeElement(m_pCells[i]);
    std::free(m_pCells);
    m_pCells = nullptr;
    m_nCount = 0;
    m_nCapacity = 0;
  }

  // 0 for an index outside the count; the recorded size when it is not 0;
  // else 1 for a cell holding an element and 0 for an empty cell. For byte
  // arrays this is the block's length in bytes.
  INT GetElementSize(INT nIndex) const {
    if (nIndex < 0 || nIndex >= m_nCount) return 0;
    const Cell& c = m_pCells[nIndex];
    if (c.nSize != 0) return c.nSize;
    return c.pElement ? 1 : 0;
  }

  T* GetAt(INT nIndex) const { return (nIndex < 0 || nIndex >= m_nCount) ? nullptr : m_pCells[nIndex].pElement; }
  INT GetCount() const { return m_nCount; }
  INT GetCapacity() const { return m_nCapacity; }

 private:
  static constexpr INT kOwnsElements = 1;
  static constexpr INT kMaxCells = 0x10000000;

  INT RoundUp(INT n) const { return ((n + m_nGrowBy - 1) / m_nGrowBy) * m_nGrowBy; }

  static bool AllocateElement(Cell& cell, INT nSize, bool bZero) {
    size_t units = nSize < 2 ? 1 : static_cast<size_t>(nSize);
    if (units > static_cast<size_t>(-1) / sizeof(T)) return false;
    size_t cb = units * sizeof(T);
    cell.pElement = static_cast<T*>(std::malloc(cb));
    if (cell.pElement && bZero) std::memset(static_cast<void*>(cell.pElement), 0, cb);
    cell.nSize = nSize < 2 ? 0 : nSize;
    return cell.pElement != nullptr;
  }

  static void FreeElement(Cell& cell) {
    std::free(cell.pElement);
    cell.pElement = nullptr;
    cell.nSize = 0;
  }

  Cell* m_pCells = nullptr;
  INT m_nCount = 0;
  INT m_nCapacity = 0;
  INT m_nGrowBy = 4;
  [[maybe_unused]] INT m_nElementSize = 8;  // kept for layout compatibility; not used
  INT m_nFlags = kOwnsElements;
};
