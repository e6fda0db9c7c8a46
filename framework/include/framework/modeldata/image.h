// The compiled model-data image: the records of one model back to back in
// one heap block, with a section index table of 23 record pointers (entry t
// is the record of type t with index 0, or null).
//
// Producers keep these rules, and consumers rely on them:
//  1. every image has one model header (type 1, index 0);
//  2. all records of one type lie together in one run;
//  3. the first record of each run has index 0, and indexes rise in a run;
//  4. each record's length covers it exactly; the last record ends at the
//     image size (no gap, padding or terminator);
//  5. every record carries the tag.
//
// An image is only ever walked within its length: a record must satisfy
// IsMDRecordSound. The first record that does not ends the sound part of
// the image; such an image counts as damaged, and every walk stops there.
#pragma once

#include "framework/modeldata/pointer_array.h"
#include "framework/modeldata/record.h"
#include "platform/types.h"

// Walks pImage (cbImage bytes) and fills the section index table: for each
// record with index 0 and a type below 23, the entry of that type (a later
// one overrides an earlier one). Returns the length of the sound part, the
// bytes up to the first unsound record (cbImage for a sound image).
DWORD IndexMDImage(const BYTE* pImage, DWORD cbImage, const ModelDataRecord* apTable[MD_SECTION_TABLE_SIZE]);

class CModelDataImage {
 public:
  CModelDataImage() = default;
  ~CModelDataImage() { Free(); }
  CModelDataImage(CModelDataImage&& other) noexcept;
  CModelDataImage& operator=(CModelDataImage&& other) noexcept;
  CModelDataImage(const CModelDataImage&) = delete;
  CModelDataImage& operator=(const CModelDataImage&) = delete;

  // Takes over a block from std::malloc (null only when cbSize is 0) and
  // indexes it. Returns true when the whole image is sound; a damaged image
  // is kept, with its sound part reachable.
  bool Attach(BYTE* pBlock, DWORD cbSize);
  // Copies cbSize bytes and indexes them; false when the copy cannot be
  // made (the image is then empty and not loaded) or the image is damaged.
  bool Assign(const void* pData, DWORD cbSize);
  // Hands the block (and its size) to the caller, who frees it with
  // std::free; the image is empty afterwards.
  BYTE* Detach(DWORD* pcbSize);
  void Free();

  // Whether an image has been attached (possibly of 0 bytes).
  bool IsLoaded() const { return m_bLoaded; }
  bool IsEmpty() const { return m_cbSize == 0; }
  bool IsDamaged() const { return m_cbSound != m_cbSize; }
  const BYTE* GetData() const { return m_pData; }
  DWORD GetSize() const { return m_cbSize; }
  // Bytes up to the first unsound record.
  DWORD GetSoundSize() const { return m_cbSound; }
  // A number unique in the process to the block attached last (0 when none);
  // tells holders of record pointers that the image was replaced.
  ULONGLONG GetGeneration() const { return m_qwGeneration; }

  const ModelDataRecord* const* GetIndexTable() const { return m_apTable; }
  // The index-table entry of a section type; null above 22.
  const ModelDataRecord* GetFirst(UINT section) const {
    return section < MD_SECTION_TABLE_SIZE ? m_apTable[section] : nullptr;
  }
  // The first record of the image, or null.
  const ModelDataRecord* GetHead() const {
    return m_cbSound ? reinterpret_cast<const ModelDataRecord*>(m_pData) : nullptr;
  }
  // The record after pRecord within the sound part, or null at its end.
  const ModelDataRecord* Next(const ModelDataRecord* pRecord) const;

  // The record of that type and index: from the type's table entry (the
  // image start for types above 22) forward to the end of the sound part.
  const ModelDataRecord* Find(UINT section, UINT index) const;
  // The number of consecutive records of that type from its table entry
  // (from its first record for types above 22); 0 when there is none.
  INT Count(UINT section) const;

 private:
  BYTE* m_pData = nullptr;
  DWORD m_cbSize = 0;
  DWORD m_cbSound = 0;
  bool m_bLoaded = false;
  ULONGLONG m_qwGeneration = 0;
  const ModelDataRecord* m_apTable[MD_SECTION_TABLE_SIZE] = {};
};

// ---- Building images --------------------------------------------------------

// Appends a zeroed record of cbLength bytes to a record array and writes its
// framing (type, index, length, tag). Returns the record, or null when the
// length is below 12 or above 16 MiB or memory runs out.
BYTE* AppendMDRecord(CPointerArray<BYTE>& records, WORD section, WORD index, DWORD cbLength);

// The length of the records joined in array order; 0xFFFFFFFF when it does
// not fit in 32 bits.
DWORD GetMDRecordsSize(const CPointerArray<BYTE>& records);

// Joins the records of the array, in order, into a new image (an empty array
// gives a loaded image of 0 bytes). False when the size does not fit, memory
// runs out or the result is not sound; pImage is then freed.
bool JoinMDRecords(const CPointerArray<BYTE>& records, CModelDataImage* pImage);
