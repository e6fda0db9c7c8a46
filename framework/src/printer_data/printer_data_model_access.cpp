// CPrinterData: the model-data records of the current settings, media sizes
// with the printable area of the PDL in use, PDL commands, the bin
// reassignment, custom paper sizes and the fit-to-page scale.
//
// The current records follow the indexes in pdMain; each is kept with the
// index and the model data it was taken for, and taken again when either
// changed. Media-size records are handed out as the object's own copies,
// patched with the printable area of the PDL in use: the model data itself
// is never written.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "framework/custom_paper_list.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/paper_units.h"
#include "framework/pdmain.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data.h"
#include "platform/strings.h"

namespace {

// pdMain fields.
constexpr DWORD kMainDestGeometry = offsetof(PDMAIN, wDestGeometry);      // 10 x u16
constexpr DWORD kMainSourceGeometry = offsetof(PDMAIN, wSourceGeometry);  // 10 x u16
constexpr DWORD kMainSourceIndex = offsetof(PDMAIN, Paper.wSourceIdx);
constexpr DWORD kMainMediaTypeIndex = offsetof(PDMAIN, Paper.wMediaTypeIdx);
constexpr DWORD kMainPaperSizeIndex = offsetof(PDMAIN, Paper.wPaperSizeIdx);
constexpr DWORD kMainPrintSizeIndex = offsetof(PDMAIN, Paper.wDestPaperSizeIdx);
constexpr DWORD kMainOutputBinIndex = offsetof(PDMAIN, wOutputBin);
constexpr DWORD kMainQualityIndex = offsetof(PDMAIN, wQualityIdx);
constexpr DWORD kMainPerUserSizes = offsetof(PDMAIN, bCustomSizesPerUser);  // byte: custom sizes are the user's

// Media-size records (section 3).
constexpr DWORD kSizePaperId = 16;
constexpr DWORD kSizeWidth = 24;
constexpr DWORD kSizeLength = 26;
// The block begins at the width, so its 20 bytes run from 24 to 43 and take in the 16 printable
// bytes at 28. Patching the printable area of a copy therefore changes the geometry that is later
// copied to pdMain too.
constexpr DWORD kSizeGeometry = 24;   // 10 x u16
constexpr DWORD kSizePrintable = 28;  // 8 x u16
constexpr DWORD kGeometryBytes = 20;
constexpr DWORD kPrintableBytes = 16;
// Longer records are cut to this size when copied. The geometry and printable fields used here end
// at byte 44, well inside the limit.
constexpr DWORD kMaxKeptSizeRecord = 4096;

// Per-PDL media records (section 21).
constexpr DWORD kPdlSizePdl = 12;
constexpr DWORD kPdlSizePaperId = 14;
constexpr DWORD kPdlSizeValues = 16;
// The portrait and landscape pairs lie inside the 16-byte block at 16, which MediaSizeOf copies
// whole and ComputeFitScale reads pair by pair.
constexpr DWORD kPdlSizePortWidth = 20;
constexpr DWORD kPdlSizePortLength = 22;
constexpr DWORD kPdlSizeLandWidth = 28;
constexpr DWORD kPdlSizeLandLength = 30;

// Media types (section 4) and paper sources (section 5): the id at 14.
constexpr DWORD kRecordId = 14;

// PDL commands (section 13).
constexpr DWORD kCommandPdl = 12;
constexpr DWORD kCommandType = 14;
constexpr DWORD kCommandCount = 16;
constexpr DWORD kCommandEntries = 18;
constexpr DWORD kCommandEntrySize = 8;
// When set in the second half of an entry, the other 31 bits are the offset of a text from the
// start of the record; when clear, the half is a plain number.
constexpr DWORD kCommandText = 0x80000000u;
// Texts of PDL commands are copied with at most this many bytes, NUL included.
constexpr DWORD kPdlCommandTextSize = 256;

// Setup record bits.
constexpr DWORD kSetupHideLastMediaTypes = 1u << 1;  // flag word at 16
constexpr WORD kSetupPclXlPrintArea = 1u << 4;       // word at 208
// They are taken from the end of section 4, so the records before them keep their indexes.
constexpr INT kHiddenMediaTypes = 8;

// Custom paper sizes ("JtCPSData", read through framework/custom_paper_list.h):
// the 48-byte record handed out.
constexpr DWORD kCustomSizeRecord = 48;
constexpr DWORD kCustomWidth = 32;
constexpr DWORD kCustomLength = 36;
constexpr DWORD kCustomUnit = 40;

constexpr char kBinReassignValue[] = "BinReassign";
// An entry's position is the index of a paper source record; its second 16-bit word is the source
// id assigned to that record.
constexpr DWORD kBinEntrySize = 4;
constexpr DWORD kMaxBinReassignData = 64u * 1024;

// DEVMODE paper codes.
constexpr SHORT kPaperUser = 256;
constexpr SHORT kPaperLetter = 1;
constexpr SHORT kPaperA4 = 9;
constexpr SHORT kPaperCustomFirst = 541;  // 541 + k: custom size k

// Processes whose user-defined paper in the DEVMODE does not describe the
// page.
constexpr std::u16string_view kIgnoreUserPaper[] = {u"windowsphotogallery.exe", u"explorer.exe", u"wlxphotogallery.exe",
                                                    u"dllhost.exe", u"ois.exe"};

// The offset is checked before it is subtracted, so the unsigned difference cannot wrap. On
// failure *pValue keeps its value, and callers preset it to the default they want. The copy by
// memcpy allows unaligned fields.
template <typename T>
bool ReadMain(const PrivateBlockHeader* pMain, DWORD offset, T* pValue) {
  if (!pMain || pMain->dwSize < offset || pMain->dwSize - offset < sizeof(T)) return false;
  std::memcpy(pValue, reinterpret_cast<const BYTE*>(pMain) + offset, sizeof(T));
  return true;
}

// Bounds are checked as in ReadMain; on failure the block is left unchanged and false is returned.
template <typename T>
bool WriteMain(PrivateBlockHeader* pMain, DWORD offset, T value) {
  if (!pMain || pMain->dwSize < offset || pMain->dwSize - offset < sizeof(T)) return false;
  std::memcpy(reinterpret_cast<BYTE*>(pMain) + offset, &value, sizeof(T));
  return true;
}

// A stored index is 0 to 65535, so -1 clearly marks a missing block or one too short to hold the
// field. Callers must test for it before casting back to WORD.
INT MainIndex(const PrivateBlockHeader* pMain, DWORD offset) {
  WORD w = 0;
  return ReadMain(pMain, offset, &w) ? w : -1;
}

struct SizePair {
  DWORD dwWidth = 0;
  DWORD dwLength = 0;
};

// Gives whole percent, rounded down: 2100 to 2970 is 70.7 and becomes 70. Working in double keeps
// the multiplication by 100 from overflowing a DWORD; a zero divisor gives 0 instead of a
// division.
DWORD Ratio(DWORD dwTo, DWORD dwFrom) {
  if (dwFrom == 0) return 0;
  return static_cast<DWORD>(static_cast<double>(dwTo) / static_cast<double>(dwFrom) * 100.0);
}


// Whether the host program is one whose user-defined paper size is ignored.
bool IgnoresUserPaper(std::u16string_view process) {
  // A name counts wherever it occurs in the process string, so a full path matches as well as a
  // bare file name.
  return std::any_of(std::begin(kIgnoreUserPaper), std::end(kIgnoreUserPaper),
                     [&](std::u16string_view app) { return zv::Find(process, app) != std::u16string_view::npos; });
}

// Languages whose default paper is Letter rather than A4.
bool IsLetterLanguage(WORD wLanguage) { return wLanguage == 1033 || wLanguage == 4105 || wLanguage == 3084; }

}  // namespace

// ---- Kept records --------------------------------------------------------------------

ModelDataRecord* CPrinterData::KeptSectionRecord(KeptRecord* pKept, WORD wSection, INT nIndex) {
  // This rejects the -1 of MainIndex and keeps the cast to WORD below from wrapping to another
  // record.
  if (nIndex < 0 || nIndex > 0xFFFF) return nullptr;
  // The data is brought up to date before its generation is read; otherwise a pointer into data
  // about to be replaced could pass the test below.
  EnsureModelData();
  const ULONGLONG qwGeneration = m_modelData.GetGeneration();
  // A failed lookup is kept with a null pointer and index -1, so it never satisfies this test and
  // is tried again on the next call.
  if (pKept->pRecord && pKept->qwGeneration == qwGeneration && pKept->nIndex == nIndex)
    return const_cast<ModelDataRecord*>(pKept->pRecord);
  // The generation is read again after the lookup, so the kept entry is tied to the data the
  // record came from.
  ModelDataRecord* pRecord = GetMDRecord(wSection, static_cast<WORD>(nIndex));
  *pKept = KeptRecord{pRecord, m_modelData.GetGeneration(), pRecord ? nIndex : -1};
  return pRecord;
}

ModelDataRecord* CPrinterData::GetModelHeader() { return KeptSectionRecord(&m_keptHeader, MD_SECTION_HEADER, 0); }

// The index is read from pdMain on each call, so a changed setting is noticed by the index
// comparison in KeptSectionRecord and needs no separate reset. The source, output bin and quality
// getters work the same way.
ModelDataRecord* CPrinterData::GetCurrentMediaTypeRecord() {
  const PrivateBlockHeader* pMain = GetMainPrivateData();
  if (!pMain) return nullptr;
  return KeptSectionRecord(&m_keptMediaType, MD_SECTION_MEDIA_TYPE, MainIndex(pMain, kMainMediaTypeIndex));
}

ModelDataRecord* CPrinterData::GetCurrentSourceRecord() {
  const PrivateBlockHeader* pMain = GetMainPrivateData();
  if (!pMain) return nullptr;
  return KeptSectionRecord(&m_keptSource, MD_SECTION_PAPER_SOURCE, MainIndex(pMain, kMainSourceIndex));
}

ModelDataRecord* CPrinterData::GetCurrentOutputBinRecord() {
  const PrivateBlockHeader* pMain = GetMainPrivateData();
  if (!pMain) return nullptr;
  return KeptSectionRecord(&m_keptOutputBin, MD_SECTION_OUTPUT_BIN, MainIndex(pMain, kMainOutputBinIndex));
}

ModelDataRecord* CPrinterData::GetCurrentQualityRecord() {
  const PrivateBlockHeader* pMain = GetMainPrivateData();
  if (!pMain) return nullptr;
  return KeptSectionRecord(&m_keptQuality, MD_SECTION_RESOLUTION, MainIndex(pMain, kMainQualityIndex));
}

// The index is fixed at 0, so only a new generation of the model data makes this record be taken
// again once it has been found.
ModelDataRecord* CPrinterData::GetMemoryRecord() { return KeptSectionRecord(&m_keptMemory, MD_SECTION_MEMORY, 0); }

ModelDataRecord* CPrinterData::GetRamDiskRecord() { return KeptSectionRecord(&m_keptRamDisk, MD_SECTION_RAMDISK, 0); }

ModelDataRecord* CPrinterData::GetSection14Record() {
  return KeptSectionRecord(&m_keptSection14, MD_SECTION_COMMAND_ORDER, 0);
}

// The object is made on first use and stays owned by this class, so callers must not delete it. If
// memory runs out the result is null and the next call tries again.
CPrinterCommonData* CPrinterData::GetCommonData() {
  if (!m_pCommonData) m_pCommonData.reset(new (std::nothrow) CPrinterCommonData(this));
  return m_pCommonData.get();
}

// ---- Records by id ------------------------------------------------------------------

ModelDataRecord* CPrinterData::FindMediaTypeRecord(WORD wMediaTypeId) {
  INT nCount = GetMDRecordCount(MD_SECTION_MEDIA_TYPE);
  if (nCount <= 0) return nullptr;
  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  // With 20 media types and the flag set, only indexes 0 to 11 are searched, so the id of a hidden
  // type is reported as not found. With eight or fewer, nothing is searched.
  if (pSetup && (pSetup->sAdminFlags.dwFlags & kSetupHideLastMediaTypes))
    nCount = std::max(0, nCount - kHiddenMediaTypes);
  for (INT i = 0; i < nCount; ++i) {
    ModelDataRecord* pRecord = GetMDRecord(MD_SECTION_MEDIA_TYPE, static_cast<WORD>(i));
    if (pRecord && ReadMDField<WORD>(pRecord, kRecordId) == wMediaTypeId) return pRecord;
  }
  return nullptr;
}

// Searches the model data of the object passed in and returns the first match, or -1 when there is
// none.
INT CPrinterData::FindPaperRecordIndex(CApiPrinterData* pPrinterData, WORD wPaperId) {
  if (!pPrinterData) return -1;
  // The index is cast to WORD, so going past 65536 records would wrap and look at the first ones
  // again.
  const INT nCount = std::min(pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE), 0x10000);
  for (INT i = 0; i < nCount; ++i) {
    const ModelDataRecord* pRecord = pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i));
    // The length test comes first, so a record too short to hold a paper id is skipped without
    // reading past its end.
    if (pRecord && pRecord->dwLength >= kSizePaperId + sizeof(WORD) && ReadMDField<WORD>(pRecord, kSizePaperId) == wPaperId)
      return i;
  }
  return -1;
}

// A paper that is not listed gives 0, the same as the first record. Callers that must tell the two
// apart need FindPaperRecordIndex.
WORD CPrinterData::FindPaperSizeIndex(WORD wPaperId) {
  const INT n = FindPaperRecordIndex(this, wPaperId);
  return n >= 0 ? static_cast<WORD>(n) : 0;
}

// Returns the id of the paper source to which the requested id is assigned, the requested id
// itself when no assignment applies, or -1 when the registry value cannot be used.
INT CPrinterData::GetReassignedSource(WORD wSourceId) {
  DWORD cb = 0;
  // The first call passes no buffer and only asks for the size, which is then checked before
  // anything is allocated.
  GetPrinterRegData(kBinReassignValue, nullptr, &cb);
  if (cb < kBinEntrySize || cb > kMaxBinReassignData) return -1;
  std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[cb]());
  DWORD cbRead = cb;
  // A size that differs from the first answer means the value changed between the two calls, and
  // the data is refused.
  if (!data || !GetPrinterRegData(kBinReassignValue, data.get(), &cbRead) || cbRead != cb) return -1;

  // On the models of group 3 with the reassignment flag the tray asked for
  // as source 1 is known as source 14.
  const ModelDataRecord* pHeader = GetModelHeader();
  const bool bSpecial = ModelHeader(pHeader).Has(model_header::kOemModel) &&
                        ModelHeader(pHeader).OemNumber() == 3;
  const bool bReplaced = bSpecial && wSourceId == 1;
  const WORD wLookFor = bReplaced ? 14 : wSourceId;

  // The first matching entry decides. If the second words are 2, 5 and 7 and source 5 is asked
  // for, entry 1 matches and the id of source record 1 is returned. Bytes after the last whole
  // entry are ignored.
  for (DWORD i = 0; i < cb / kBinEntrySize; ++i) {
    WORD wAssigned = 0;
    std::memcpy(&wAssigned, data.get() + i * kBinEntrySize + 2, sizeof(wAssigned));
    if (wAssigned != wLookFor) continue;
    const ModelDataRecord* pSource = GetMDRecord(MD_SECTION_PAPER_SOURCE, static_cast<WORD>(i));
    // When the matching entry has no source record the search stops, and the requested id is
    // returned below.
    if (pSource) return ReadMDField<WORD>(pSource, kRecordId);
    break;
  }
  // Without a match the caller gets back its own id: 1 where 14 was looked for, so the replacement
  // stays internal.
  return bReplaced ? 1 : wLookFor;
}

// Returns 0 for no command, 1 for a number and 2 for a text. Either output may be null, which lets
// a caller ask only for the kind. A text buffer must hold 256 bytes, as its size is not passed in.
INT CPrinterData::GetPdlCommand(WORD wPdlId, WORD wCommandType, WORD wCode, LPDWORD pdwNumber, LPSTR pszText) {
  const INT nCount = GetMDRecordCount(MD_SECTION_PDL_COMMAND);
  const ModelDataRecord* pRecord = nullptr;
  // Only the first record for this PDL and command type is used; a code missing from it is not
  // sought in later records.
  for (INT i = 0; i < nCount && !pRecord; ++i) {
    const ModelDataRecord* p = GetMDRecord(MD_SECTION_PDL_COMMAND, static_cast<WORD>(i));
    if (p && ReadMDField<WORD>(p, kCommandPdl) == wPdlId && ReadMDField<WORD>(p, kCommandType) == wCommandType)
      pRecord = p;
  }
  // The minimum length also protects the unsigned subtraction below from wrapping.
  if (!pRecord || pRecord->dwLength < kCommandEntries) return 0;

  // Only the entries that the record's length holds count.
  const DWORD dwEntries = std::min<DWORD>(ReadMDField<WORD>(pRecord, kCommandCount),
                                          (pRecord->dwLength - kCommandEntries) / kCommandEntrySize);
  // A record of 58 bytes that claims 9 entries has room for (58 - 18) / 8 = 5, so 5 are examined.
  for (DWORD i = 0; i < dwEntries; ++i) {
    const DWORD dwAt = kCommandEntries + i * kCommandEntrySize;
    if (ReadMDField<INT>(pRecord, dwAt) != static_cast<INT>(wCode)) continue;
    const DWORD dwValue = ReadMDField<DWORD>(pRecord, dwAt + 4);
    if (!(dwValue & kCommandText)) {
      if (pdwNumber) *pdwNumber = dwValue;
      return 1;
    }
    // For example, 0x80000040 points to a text at byte 64 of the record.
    const DWORD dwTextAt = dwValue & ~kCommandText;
    if (dwTextAt >= pRecord->dwLength) return 0;  // a damaged entry: no usable command
    if (pszText) {
      const char* p = reinterpret_cast<const char*>(pRecord) + dwTextAt;
      // The text need not end in a NUL: the scan stops at the end of the record or after 255
      // bytes, whichever comes first, leaving room for the NUL added below.
      const size_t cchMax = std::min<size_t>(pRecord->dwLength - dwTextAt, kPdlCommandTextSize - 1);
      const size_t cch = strnlen(p, cchMax);
      std::memcpy(pszText, p, cch);
      pszText[cch] = '\0';
    }
    return 2;
  }
  return 0;
}

// ---- Media sizes -----------------------------------------------------------------------

// The PDL whose printable areas apply: the setup's PDL (13 and a missing
// record count as 0), or 6 on models that ask for it while PCL XL prints
// with its own print area.
WORD CPrinterData::PdlForMediaTables() {
  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  WORD wPdl = pSetup ? pSetup->bPdlId : 0;
  if (wPdl == 13) wPdl = 0;
  const ModelDataRecord* pHeader = GetModelHeader();
  // This test follows the folding of 13 into 0, so a setup with PDL 13 can also end up with 6.
  if (pSetup && wPdl == 0 && ModelHeader(pHeader).Has(model_header::kCompatiblePrintArea) &&
      (pSetup->wPclXlOptions & kSetupPclXlPrintArea))
    wPdl = 6;
  return wPdl;
}

// Copies a listed size, patches the copy for the current PDL and writes its geometry to pdMain.
// The result points into the kept buffer, so it must not be freed and may become invalid when that
// buffer is refilled. Destination and source have separate buffers and do not disturb each other.
ModelDataRecord* CPrinterData::MediaSizeOf(bool bDestination, INT nIndex, WORD wPaperIdForPdl) {
  KeptMediaSize& kept = bDestination ? m_keptDestMedia : m_keptSourceMedia;
  PrivateBlockHeader* pMain = GetMainPrivateData();
  if (!pMain || nIndex < 0 || nIndex > 0xFFFF) return nullptr;
  const WORD wPdl = PdlForMediaTables();
  const ModelDataRecord* pSize = GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(nIndex));
  const ULONGLONG qwGeneration = m_modelData.GetGeneration();
  if (!pSize) return nullptr;
  // The PDL is part of the test because the patched printable area depends on it. A custom record
  // handed out in between also forces a fresh copy, since it has overwritten the kept index.
  if (!(kept.nIndex == nIndex && kept.qwGeneration == qwGeneration && kept.nPdl == wPdl && !kept.pCustom &&
        !kept.record.empty())) {
    const DWORD cbLength = pSize->dwLength;  // records need not be aligned
    const DWORD cbRecord = std::min(cbLength, kMaxKeptSizeRecord);
    try {
      kept.record.assign(reinterpret_cast<const BYTE*>(pSize), reinterpret_cast<const BYTE*>(pSize) + cbRecord);
    } catch (const std::bad_alloc&) {
      // Clearing both the copy and its index keeps a failed fill from being taken for a valid
      // record later.
      kept.record.clear();
      kept.nIndex = -1;
      return nullptr;
    }
    // A zero argument means the record's own paper id; the source path passes the DEVMODE paper
    // code instead.
    const WORD wPaperId = wPaperIdForPdl ? wPaperIdForPdl : ReadMDField<WORD>(pSize, kSizePaperId);
    const INT nPdlSizes = GetMDRecordCount(MD_SECTION_MEDIA_SIZE_PDL);
    for (INT i = 0; i < nPdlSizes; ++i) {
      const ModelDataRecord* pPdlSize = GetMDRecord(MD_SECTION_MEDIA_SIZE_PDL, static_cast<WORD>(i));
      if (!pPdlSize || ReadMDField<WORD>(pPdlSize, kPdlSizePdl) != wPdl ||
          ReadMDField<WORD>(pPdlSize, kPdlSizePaperId) != wPaperId)
        continue;
      DebugPrint(bDestination ? "CPrinterData::GetDestMediaSize(): found\n"
                              : "CPrinterData::GetSourceMediaSize(): found\n");
      // Both records must be long enough. If either is not, or no per-PDL record matches, the copy
      // keeps the printable area it had in the model data.
      if (pPdlSize->dwLength >= kPdlSizeValues + kPrintableBytes && cbRecord >= kSizePrintable + kPrintableBytes)
        std::memcpy(kept.record.data() + kSizePrintable, reinterpret_cast<const BYTE*>(pPdlSize) + kPdlSizeValues,
                    kPrintableBytes);
      break;
    }
    kept.pCustom = nullptr;
    kept.nIndex = nIndex;
    kept.nPdl = wPdl;
    kept.qwGeneration = qwGeneration;
  }
  // This also runs when the kept copy is reused, so pdMain gets the geometry again even if it was
  // overwritten since the last call.
  if (kept.record.size() >= kSizeGeometry + kGeometryBytes) {
    const DWORD dwTo = bDestination ? kMainDestGeometry : kMainSourceGeometry;
    if (pMain->dwSize >= dwTo + kGeometryBytes)
      std::memcpy(reinterpret_cast<BYTE*>(pMain) + dwTo, kept.record.data() + kSizeGeometry, kGeometryBytes);
  }
  return reinterpret_cast<ModelDataRecord*>(kept.record.data());
}

ModelDataRecord* CPrinterData::GetDestMediaSize() {
  PrivateBlockHeader* pMain = GetMainPrivateData();
  DEVMODEW* pDevMode = m_pDevmode;
  if (!pMain || !pDevMode) return nullptr;

  DWORD dwWidth = 0, dwLength = 0;
  // The process and the language matter for user-defined paper only.
  if (pDevMode->dmPaperSize == kPaperUser && !IgnoresUserPaper(m_szProcessPath)) {
    // DEVMODE sizes are signed tenths of a millimetre; zero and negative values count as missing.
    dwWidth = pDevMode->dmPaperWidth > 0 ? static_cast<DWORD>(pDevMode->dmPaperWidth) : 0;
    dwLength = pDevMode->dmPaperLength > 0 ? static_cast<DWORD>(pDevMode->dmPaperLength) : 0;
    // One missing side replaces both, so a given width is never paired with a default length.
    // Letter is 215.9 by 279.4 mm, hence 2159 by 2794. The default is written back so later
    // readers of the DEVMODE see the same size.
    if (dwWidth == 0 || dwLength == 0) {
      const bool bLetter = IsLetterLanguage(GetLanguageId());
      dwWidth = bLetter ? 2159 : 2100;
      dwLength = bLetter ? 2794 : 2970;
      pDevMode->dmPaperWidth = static_cast<SHORT>(dwWidth);
      pDevMode->dmPaperLength = static_cast<SHORT>(dwLength);
    }
  }

  const INT nIndex = MainIndex(pMain, kMainPrintSizeIndex);
  const INT nCount = GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  // Indexes past the listed sizes stand for custom sizes: with 40 records, index 42 is custom size
  // 2. A user-defined size takes this path whatever the index is.
  if (nIndex >= nCount || (dwWidth && dwLength)) {
    ModelDataRecord* pCustom = BuildCustomMediaRecord(1, dwWidth, dwLength, nIndex - nCount);
    m_keptDestMedia.pCustom = pCustom;
    m_keptDestMedia.nIndex = nIndex;
    return pCustom;
  }
  return MediaSizeOf(true, nIndex, 0);
}

// Settles the paper code of the DEVMODE first, then stores the matching index in pdMain, and only
// then picks the record from that index. Calling it can therefore change both the DEVMODE and
// pdMain.
ModelDataRecord* CPrinterData::GetSourceMediaSize() {
  PrivateBlockHeader* pMain = GetMainPrivateData();
  DEVMODEW* pDevMode = m_pDevmode;
  if (!pMain || !pDevMode) return nullptr;

  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  const BYTE bPdl = pSetup ? pSetup->bPdlId : 0;
  const INT nCount = GetMDRecordCount(MD_SECTION_MEDIA_SIZE);

  DWORD dwWidth = 0, dwLength = 0;
  SHORT sPaper = pDevMode->dmPaperSize;
  // The process and the language matter for user-defined and custom paper only.
  if (sPaper == kPaperUser || sPaper > 540) {
    const bool bLetter = IsLetterLanguage(GetLanguageId());
    // For an ignored process both sizes stay 0, so user-defined paper falls back to the index
    // already in pdMain.
    if (!IgnoresUserPaper(m_szProcessPath)) {
      dwWidth = pDevMode->dmPaperWidth > 0 ? static_cast<DWORD>(pDevMode->dmPaperWidth) : 0;
      dwLength = pDevMode->dmPaperLength > 0 ? static_cast<DWORD>(pDevMode->dmPaperLength) : 0;
      if (dwWidth == 0 || dwLength == 0) {
        dwWidth = bLetter ? 2159 : 2100;
        dwLength = bLetter ? 2794 : 2970;
        pDevMode->dmPaperWidth = static_cast<SHORT>(dwWidth);
        pDevMode->dmPaperLength = static_cast<SHORT>(dwLength);
      }
    }
    // Sizes the device cannot take as custom paper become Letter or A4.
    if (((dwWidth == 0 || dwLength == 0) && sPaper > 560) || (bPdl == 7 && sPaper > 540)) {
      // The local sizes are zeroed along with this replacement, because nonzero ones would still
      // lead to a custom record below instead of the listed Letter or A4.
      pDevMode->dmPaperWidth = static_cast<SHORT>(bLetter ? 2159 : 2100);
      pDevMode->dmPaperLength = static_cast<SHORT>(bLetter ? 2794 : 2970);
      sPaper = bLetter ? kPaperLetter : kPaperA4;
      pDevMode->dmPaperSize = sPaper;
      dwWidth = dwLength = 0;
    }
  }

  if (sPaper > 540) {
    // With 40 listed sizes, code 543 is custom size 2 and is stored as index 42, which the test
    // below recognises as custom.
    WriteMain<WORD>(pMain, kMainPaperSizeIndex, static_cast<WORD>(nCount + (sPaper - kPaperCustomFirst)));
  } else if (sPaper != kPaperUser) {
    // The geometry of the copy kept last is put in pdMain first; MediaSizeOf replaces it when it
    // finds a record for the new index.
    if (!m_keptSourceMedia.record.empty() && m_keptSourceMedia.nIndex >= 0 &&
        m_keptSourceMedia.record.size() >= kSizeGeometry + kGeometryBytes &&
        pMain->dwSize >= kMainSourceGeometry + kGeometryBytes)
      std::memcpy(reinterpret_cast<BYTE*>(pMain) + kMainSourceGeometry, m_keptSourceMedia.record.data() + kSizeGeometry,
                  kGeometryBytes);
    const INT nAt = FindPaperRecordIndex(this, static_cast<WORD>(sPaper));
    // A paper code the model does not list leaves the index in pdMain as it was.
    if (nAt >= 0) WriteMain<WORD>(pMain, kMainPaperSizeIndex, static_cast<WORD>(nAt));
  }

  const INT nIndex = MainIndex(pMain, kMainPaperSizeIndex);
  if (nIndex >= nCount || (dwWidth && dwLength)) {
    ModelDataRecord* pCustom = BuildCustomMediaRecord(0, dwWidth, dwLength, nIndex - nCount);
    m_keptSourceMedia.pCustom = pCustom;
    m_keptSourceMedia.nIndex = nIndex;
    return pCustom;
  }
  return MediaSizeOf(false, nIndex, static_cast<WORD>(sPaper));
}

// ---- Custom paper sizes and the fit-to-page scale --------------------------------------

bool CPrinterData::ReadCustomPaperSize(DWORD dwIndex, BYTE* pRecord) {
  // Fills a record of 48 bytes: the name in the first 32, then width, length, unit and selection
  // mark in 4 bytes each. It returns false for a missing list or an index past its stored count,
  // and then leaves the buffer untouched.
  if (!pRecord) return false;
  const PrivateBlockHeader* pMain = GetMainPrivateData();
  BYTE bPerUser = 0;
  // If pdMain is too short for the field, the preset 0 remains and the list that is not per user
  // is read.
  ReadMain(pMain, kMainPerUserSizes, &bPerUser);
  // This reader hands out the narrow record; a list stored in the wide form
  // (its size says so) gives the same width, length and unit.
  auto list = std::make_unique<CustomPaperList>();
  if (!ReadCustomPaperListOf(this, bPerUser != 0, 0, list.get()) || list->dwStoredCount == 0 ||
      dwIndex >= list->dwStoredCount)
    return false;
  // An index below the stored count but past the entries actually read still succeeds, with a
  // record of zeros.
  std::memset(pRecord, 0, kCustomSizeRecord);
  if (dwIndex < list->dwCount) {
    const CustomPaperListEntry& e = list->entries[dwIndex];
    std::memcpy(pRecord, e.szName, 32);
    std::memcpy(pRecord + 32, &e.nWidth, 4);
    std::memcpy(pRecord + 36, &e.nLength, 4);
    std::memcpy(pRecord + 40, &e.nUnit, 4);
    std::memcpy(pRecord + 44, &e.bSelected, 4);
  }
  return true;
}

// Returns the percentage at which the source page fits the destination, and optionally the ratio
// of each side. A result of 0 means no scale could be computed.
DWORD CPrinterData::ComputeFitScale(WORD wDestIndex, DWORD* pdwWidthRatio, DWORD* pdwLengthRatio, bool bUsePaperSizes) {
  if (pdwWidthRatio) *pdwWidthRatio = 0;
  if (pdwLengthRatio) *pdwLengthRatio = 0;
  const PrivateBlockHeader* pMain = GetMainPrivateData();
  const PRINTER_SETUP* pSetup = pMain ? GetPrinterSetup() : nullptr;
  if (!pMain || !pSetup) return 0;

  const INT nCount = GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  const WORD wPdl = pSetup->bPdlId == 13 ? 0 : pSetup->bPdlId;
  const INT nSource = MainIndex(pMain, kMainPaperSizeIndex);
  const INT nDest = wDestIndex;

  // Portrait and landscape sizes; the printable sizes of the first per-PDL
  // record stand in until a size is found. A ratio is taken between sizes of
  // one unit: two listed sizes compare their printable areas (reference
  // dots) unless asked for the paper; as soon as one side is custom, both
  // compare paper sizes in tenths of a millimetre.
  SizePair sourcePort, sourceLand;
  if (const ModelDataRecord* pFirst = GetMDRecord(MD_SECTION_MEDIA_SIZE_PDL, 0)) {
    sourcePort = {ReadMDField<WORD>(pFirst, kPdlSizePortWidth), ReadMDField<WORD>(pFirst, kPdlSizePortLength)};
    sourceLand = {ReadMDField<WORD>(pFirst, kPdlSizeLandWidth), ReadMDField<WORD>(pFirst, kPdlSizeLandLength)};
  }
  SizePair destPort = sourcePort, destLand = sourceLand;

  auto listed = [&](INT nIndex, bool bPaper, SizePair* pPort, SizePair* pLand) {
    const ModelDataRecord* pSize = GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(nIndex));
    if (!pSize) return;
    if (bPaper) {
      *pPort = {ReadMDField<WORD>(pSize, kSizeWidth), ReadMDField<WORD>(pSize, kSizeLength)};
      *pLand = {pPort->dwLength, pPort->dwWidth};
      return;
    }
    const WORD wPaperId = ReadMDField<WORD>(pSize, kSizePaperId);
    const INT nPdlSizes = GetMDRecordCount(MD_SECTION_MEDIA_SIZE_PDL);
    for (INT i = 0; i < nPdlSizes; ++i) {
      const ModelDataRecord* p = GetMDRecord(MD_SECTION_MEDIA_SIZE_PDL, static_cast<WORD>(i));
      if (!p || ReadMDField<WORD>(p, kPdlSizePdl) != wPdl || ReadMDField<WORD>(p, kPdlSizePaperId) != wPaperId)
        continue;
      *pPort = {ReadMDField<WORD>(p, kPdlSizePortWidth), ReadMDField<WORD>(p, kPdlSizePortLength)};
      *pLand = {ReadMDField<WORD>(p, kPdlSizeLandWidth), ReadMDField<WORD>(p, kPdlSizeLandLength)};
      return;
    }
  };
  // A negative number or an unreadable custom size likewise leaves the pairs unchanged.
  auto custom = [&](INT k, SizePair* pPort, SizePair* pLand) {
    BYTE record[kCustomSizeRecord] = {};
    if (k < 0 || !ReadCustomPaperSize(static_cast<DWORD>(k), record)) return;
    DWORD dwWidth = 0, dwLength = 0, dwUnit = 0;
    std::memcpy(&dwWidth, record + kCustomWidth, sizeof(dwWidth));
    std::memcpy(&dwLength, record + kCustomLength, sizeof(dwLength));
    std::memcpy(&dwUnit, record + kCustomUnit, sizeof(dwUnit));
    // Each custom size carries its own unit, so it must be converted before it can be compared
    // with the DEVMODE or a listed paper size.
    dwWidth = static_cast<DWORD>(paper_units::CustomSizeToTenthMm(dwWidth, dwUnit));
    dwLength = static_cast<DWORD>(paper_units::CustomSizeToTenthMm(dwLength, dwUnit));
    *pPort = {dwWidth, dwLength};
    *pLand = {dwLength, dwWidth};
  };

  // A user-defined paper of the DEVMODE is the source whatever index pdMain
  // still holds: its size in tenths of a millimetre, like a custom size.
  const bool bUserSource = m_pDevmode && m_pDevmode->dmPaperSize == kPaperUser && m_pDevmode->dmPaperWidth > 0 &&
                           m_pDevmode->dmPaperLength > 0;
  // This is settled before either lookup, because each side has to know whether the other is
  // custom in order to choose the same kind of size.
  const bool bSourceCustom = bUserSource || nSource >= nCount;
  if (bUserSource) {
    sourcePort = {static_cast<DWORD>(m_pDevmode->dmPaperWidth), static_cast<DWORD>(m_pDevmode->dmPaperLength)};
    sourceLand = {sourcePort.dwLength, sourcePort.dwWidth};
  } else if (nSource >= 0 && nSource < nCount) {
    listed(nSource, nDest >= nCount || bUsePaperSizes, &sourcePort, &sourceLand);
  } else if (nSource >= 0) {
    custom(nSource - nCount, &sourcePort, &sourceLand);
  }
  if (nDest < nCount)
    listed(nDest, bSourceCustom || bUsePaperSizes, &destPort, &destLand);
  else
    custom(nDest - nCount, &destPort, &destLand);

  // Without a DEVMODE the page is treated as portrait.
  const bool bPortrait = !m_pDevmode || m_pDevmode->dmOrientation == 1;
  const SizePair& from = bPortrait ? sourcePort : sourceLand;
  const SizePair& to = bPortrait ? destPort : destLand;
  // From A4 to Letter by paper size, the width gives 2159 / 2100 = 102 percent and the length 2794
  // / 2970 = 94.
  const DWORD dwWidthRatio = Ratio(to.dwWidth, from.dwWidth);
  const DWORD dwLengthRatio = Ratio(to.dwLength, from.dwLength);
  if (pdwWidthRatio) *pdwWidthRatio = dwWidthRatio;
  if (pdwLengthRatio) *pdwLengthRatio = dwLengthRatio;
  // The smaller ratio is used so that both sides fit, 94 in that example. A zero source side makes
  // its ratio 0 and with it the result.
  return std::min(dwWidthRatio, dwLengthRatio);
}
