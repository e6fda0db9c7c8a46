// Model-data records and images: soundness, indexing, walks and building.
#include "framework/modeldata/image.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Records longer than this are refused by the builders.
constexpr DWORD kMaxBuiltRecord = 16u * 1024 * 1024;

// Attach adds one to the old value, so the first image gets generation 1 and 0 is left to mean
// that nothing is loaded.
std::atomic<ULONGLONG> g_qwImageGeneration{0};

// The cast checks nothing. The pointer must have passed IsMDRecordSound, or the caller must test
// the bytes itself before it relies on them.
const ModelDataRecord* AsRecord(const BYTE* p) { return reinterpret_cast<const ModelDataRecord*>(p); }

// Whether a record's counted list fits: fixed + count * unit <= length.
bool ListFits(const ModelDataRecord* r, DWORD countOffset, DWORD fixed, DWORD unit) {
  WORD count = 0;
  std::memcpy(&count, reinterpret_cast<const BYTE*>(r) + countOffset, sizeof(count));
  return static_cast<ULONGLONG>(fixed) + static_cast<ULONGLONG>(count) * unit <= r->dwLength;
}

}  // namespace

// Gives the length that covers a section's fixed fields, so that readers of a sound record need
// not test it again. Paper sources use the shorter of their two layouts. Sections not named here
// need just the common header, which lets unknown records be walked over.
DWORD MDMinRecordLength(UINT section) {
  switch (section) {
    case MD_SECTION_HEADER: return MD_MODEL_HEADER_SIZE;
    case MD_SECTION_DEVICE_OPTION: return MD_DEVICE_OPTION_SIZE;
    case MD_SECTION_MEDIA_SIZE: return MD_MEDIA_SIZE_SIZE;
    case MD_SECTION_MEDIA_TYPE: return MD_MEDIA_TYPE_SIZE;
    case MD_SECTION_PAPER_SOURCE: return MD_PAPER_SOURCE_SHORT_SIZE;
    case MD_SECTION_OUTPUT_BIN: return MD_OUTPUT_BIN_SIZE;
    case MD_SECTION_RESOLUTION: return MD_RESOLUTION_SIZE;
    case MD_SECTION_ENTRY_CODE: return MD_ENTRY_CODE_SIZE;
    case MD_SECTION_STRING_TABLE: return 16;
    case MD_SECTION_DRIVER_FONT: return 14;
    case MD_SECTION_BINARY_TABLE: return 30;
    case MD_SECTION_PDL_COMMAND: return MD_PDL_COMMAND_SIZE;
    case MD_SECTION_COMMAND_ORDER:
    case MD_SECTION_MEMORY:
    case MD_SECTION_RAMDISK: return MD_VALUE_LIST_SIZE;
    case MD_SECTION_FINISHER: return MD_FINISHER_SIZE;
    case MD_SECTION_MAILBOX: return MD_MAILBOX_SIZE;
    case MD_SECTION_UDMJ_18: return 70;
    case MD_SECTION_PDL_QUALITY: return MD_PDL_QUALITY_SIZE;
    case MD_SECTION_LANGUAGE: return 78;
    case MD_SECTION_MEDIA_SIZE_PDL: return MD_MEDIA_SIZE_PDL_SIZE;
    default: return MD_RECORD_HEADER_SIZE;
  }
}

// The order of the tests matters: the remaining size is checked before the header is read, and the
// length before the section's own fields. A length of at least the header size also guarantees
// that a walk moves forward.
bool IsMDRecordSound(const BYTE* p, size_t cbLeft) {
  if (!p || cbLeft < MD_RECORD_HEADER_SIZE) return false;
  const ModelDataRecord* r = AsRecord(p);
  if (r->dwTag != MD_SIGNATURE) return false;
  if (r->dwLength < MD_RECORD_HEADER_SIZE || r->dwLength > cbLeft) return false;
  if (r->dwLength < MDMinRecordLength(r->wSection)) return false;
  switch (r->wSection) {
    // The count sits at offset 14 and entries of 6 bytes follow the 16 fixed bytes, so a count of
    // 2 needs a record of at least 16 + 2 * 6 = 28 bytes.
    case MD_SECTION_STRING_TABLE: return ListFits(r, 14, 16, 6);
    case MD_SECTION_DRIVER_FONT: return ListFits(r, 12, 14, 6);
    case MD_SECTION_PDL_COMMAND: return ListFits(r, 16, MD_PDL_COMMAND_SIZE, 8);
    case MD_SECTION_COMMAND_ORDER:
    case MD_SECTION_MEMORY:
    case MD_SECTION_RAMDISK: return ListFits(r, 12, MD_VALUE_LIST_SIZE, 2);
    default: return true;
  }
}

// Walks the records from the start and stops at the first unsound one, since its length cannot
// show where the next begins. The result is the size of the sound part: records of 40 and 60 bytes
// followed by bytes without the tag give 100.
DWORD IndexMDImage(const BYTE* pImage, DWORD cbImage, const ModelDataRecord* apTable[MD_SECTION_TABLE_SIZE]) {
  for (UINT t = 0; t < MD_SECTION_TABLE_SIZE; ++t) apTable[t] = nullptr;
  DWORD offset = 0;
  while (offset < cbImage) {
    if (!IsMDRecordSound(pImage + offset, cbImage - offset)) break;
    const ModelDataRecord* r = AsRecord(pImage + offset);
    // The table holds the record with index 0 of each section it covers. If a section has several
    // of them, the last one wins.
    if (r->wIndex == 0 && r->wSection < MD_SECTION_TABLE_SIZE) apTable[r->wSection] = r;
    offset += r->dwLength;
  }
  return offset;
}

// ---- CModelDataImage --------------------------------------------------------

CModelDataImage::CModelDataImage(CModelDataImage&& other) noexcept { *this = std::move(other); }

// The block itself stays where it is, so the copied table pointers remain valid. The other image
// ends up unloaded, with its table cleared so that it keeps no pointers into a block it no longer
// owns.
CModelDataImage& CModelDataImage::operator=(CModelDataImage&& other) noexcept {
  // Without this test, moving an image onto itself would free its own block.
  if (this != &other) {
    Free();
    m_pData = std::exchange(other.m_pData, nullptr);
    m_cbSize = std::exchange(other.m_cbSize, 0);
    m_cbSound = std::exchange(other.m_cbSound, 0);
    m_bLoaded = std::exchange(other.m_bLoaded, false);
    m_qwGeneration = std::exchange(other.m_qwGeneration, 0);
    std::memcpy(m_apTable, other.m_apTable, sizeof(m_apTable));
    std::memset(other.m_apTable, 0, sizeof(other.m_apTable));
  }
  return *this;
}

// Takes over the block, which must come from malloc because Free releases it with std::free. The
// image owns the block even when the result is false. A null block gives a loaded image of size 0.
bool CModelDataImage::Attach(BYTE* pBlock, DWORD cbSize) {
  Free();
  if (!pBlock) cbSize = 0;
  m_pData = pBlock;
  m_cbSize = cbSize;
  m_bLoaded = true;
  // Each attach gets a new number, so CModelDataLookup notices a reload even if the new block
  // lands at the old address.
  m_qwGeneration = g_qwImageGeneration.fetch_add(1, std::memory_order_relaxed) + 1;
  m_cbSound = IndexMDImage(m_pData, m_cbSize, m_apTable);
  return !IsDamaged();
}

// Works on a copy, and the caller keeps its own data. The old block is freed first, so pData must
// not point into this image. False can mean two things: after a failed allocation the image is
// unloaded, after damage it is loaded.
bool CModelDataImage::Assign(const void* pData, DWORD cbSize) {
  Free();
  BYTE* pBlock = nullptr;
  if (cbSize) {
    pBlock = static_cast<BYTE*>(std::malloc(cbSize));
    if (!pBlock) return false;
    std::memcpy(pBlock, pData, cbSize);
  }
  return Attach(pBlock, cbSize);
}

// Hands the block to the caller, who must release it with std::free. The size is reported before
// Free clears it, and the member is set to null first so that Free does not release the block.
BYTE* CModelDataImage::Detach(DWORD* pcbSize) {
  BYTE* p = m_pData;
  if (pcbSize) *pcbSize = m_cbSize;
  m_pData = nullptr;
  Free();
  return p;
}

// Clears the table along with the block it points into. Calling it again on an unloaded image does
// no harm, as std::free accepts null.
void CModelDataImage::Free() {
  std::free(m_pData);
  m_pData = nullptr;
  m_cbSize = 0;
  m_cbSound = 0;
  m_bLoaded = false;
  m_qwGeneration = 0;
  std::memset(m_apTable, 0, sizeof(m_apTable));
}

// The record must belong to this image, because its offset is taken from the start of the block.
// The walk ends at the sound part, so a damaged tail is not reached.
const ModelDataRecord* CModelDataImage::Next(const ModelDataRecord* pRecord) const {
  if (!pRecord) return nullptr;
  // Records inside the sound part are sound, so their lengths can be trusted.
  size_t next = static_cast<size_t>(reinterpret_cast<const BYTE*>(pRecord) - m_pData) + pRecord->dwLength;
  return next < m_cbSound ? AsRecord(m_pData + next) : nullptr;
}

// For sections in the table the search starts at the record with index 0, and without such a
// record nothing is found. It runs on past other sections to the end, so a section's records need
// not lie together.
const ModelDataRecord* CModelDataImage::Find(UINT section, UINT index) const {
  const ModelDataRecord* r = section < MD_SECTION_TABLE_SIZE ? m_apTable[section] : GetHead();
  for (; r; r = Next(r))
    if (r->wSection == section && r->wIndex == index) return r;
  return nullptr;
}

// Counts one unbroken run of records, unlike Find, which passes over other sections. Sections in
// the order 3, 3, 5, 3, the first with index 0, give 2 for section 3.
INT CModelDataImage::Count(UINT section) const {
  const ModelDataRecord* r = GetFirst(section);
  if (section >= MD_SECTION_TABLE_SIZE)
    for (r = GetHead(); r && r->wSection != section; r = Next(r)) {
    }
  INT n = 0;
  for (; r && r->wSection == section; r = Next(r)) ++n;
  return n;
}

// ---- Building ---------------------------------------------------------------

BYTE* AppendMDRecord(CPointerArray<BYTE>& records, WORD section, WORD index, DWORD cbLength) {
  // The upper limit also keeps the length within INT for the call below.
  if (cbLength < MD_RECORD_HEADER_SIZE || cbLength > kMaxBuiltRecord) return nullptr;
  // A block of 2 bytes or more is an array element, so its length is kept.
  BYTE* p = records.InsertAt(1, static_cast<INT>(cbLength), -1, true, true);
  if (!p) return nullptr;
  ModelDataRecord hdr{section, index, cbLength, MD_SIGNATURE};
  // Only the header is written here, and the caller fills in the fields behind it. The section's
  // own minimum length is not tested until the records are joined and attached.
  std::memcpy(p, &hdr, sizeof(hdr));
  return p;
}

// The sum is kept in 64 bits, and 0xFFFFFFFF is returned for a total that does not fit. A total of
// exactly 0xFFFFFFFF counts as too large as well, so the marker stays unambiguous.
DWORD GetMDRecordsSize(const CPointerArray<BYTE>& records) {
  ULONGLONG total = 0;
  for (INT i = 0; i < records.GetCount(); ++i) total += static_cast<ULONGLONG>(records.GetElementSize(i));
  return total > 0xFFFFFFFEull ? 0xFFFFFFFFu : static_cast<DWORD>(total);
}

// Lays the records end to end in one block, in list order. The target is emptied first, so each
// failure leaves it unloaded. An empty list attaches a null block.
bool JoinMDRecords(const CPointerArray<BYTE>& records, CModelDataImage* pImage) {
  if (!pImage) return false;
  pImage->Free();
  DWORD cb = GetMDRecordsSize(records);
  if (cb == 0xFFFFFFFFu) return false;
  BYTE* pBlock = nullptr;
  if (cb) {
    pBlock = static_cast<BYTE*>(std::malloc(cb));
    if (!pBlock) return false;
    DWORD offset = 0;
    for (INT i = 0; i < records.GetCount(); ++i) {
      DWORD n = static_cast<DWORD>(records.GetElementSize(i));
      if (n) std::memcpy(pBlock + offset, records.GetAt(i), n);
      offset += n;
    }
  }
  if (!pImage->Attach(pBlock, cb)) {
    // Attach has already taken the block, so it is released through the image and not with
    // std::free here.
    pImage->Free();
    return false;
  }
  return true;
}
