// Model-data records: the unit every model description is compiled into.
//
// A record is a 12-byte header (section type, index within the section,
// length of the whole record, tag 'JtMd') followed by the section's data.
// The records of one model lie back to back in one block, the model-data
// image (see framework/modeldata/image.h). Offsets inside a record count
// from its first byte, so offset 12 is the first data byte.
//
// All layouts are little-endian and packed; the structs below describe the
// fixed part of each section's record. A record may be longer than its
// struct (variable lists follow it) but never shorter than the smallest
// layout its readers accept (MDMinRecordLength).
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/types.h"

static_assert(std::endian::native == std::endian::little, "model-data records are read in place as little-endian");

// Tag of every record: 'JtMd', stored as the bytes "dMtJ".
inline constexpr DWORD MD_SIGNATURE = 0x4A744D64u;

// Section types (u16 at offset 0). Types 0 and 9 are never written.
enum : WORD {
  MD_SECTION_NONE = 0,
  MD_SECTION_HEADER = 1,            // model header, one record, index 0
  MD_SECTION_DEVICE_OPTION = 2,     // one per device option
  MD_SECTION_MEDIA_SIZE = 3,        // one per paper size
  MD_SECTION_MEDIA_TYPE = 4,        // one per media type
  MD_SECTION_PAPER_SOURCE = 5,      // one per paper source
  MD_SECTION_OUTPUT_BIN = 6,        // one per output bin
  MD_SECTION_RESOLUTION = 7,        // resolutions and print qualities
  MD_SECTION_ENTRY_CODE = 8,        // one per combination of device options
  MD_SECTION_STRING_TABLE = 10,     // bundle converter only
  MD_SECTION_DRIVER_FONT = 11,      // one record, variable length
  MD_SECTION_BINARY_TABLE = 12,     // one per table, variable length
  MD_SECTION_PDL_COMMAND = 13,      // one per entry, variable length
  MD_SECTION_COMMAND_ORDER = 14,    // command orders (model text, bundle converter)
  MD_SECTION_MEMORY = 15,           // one record: memory sizes
  MD_SECTION_FINISHER = 16,         // one per finisher
  MD_SECTION_MAILBOX = 17,          // one per mail box
  MD_SECTION_UDMJ_18 = 18,          // bundle converter only
  MD_SECTION_PDL_QUALITY = 19,      // default resolution or quality per PDL
  MD_SECTION_LANGUAGE = 20,         // per-language entries, bundle converter only
  MD_SECTION_MEDIA_SIZE_PDL = 21,   // printable areas of each size in each PDL
  MD_SECTION_RAMDISK = 22,          // one record: RAM-disk sizes
};

// Number of entries of a section index table: one per type 0 to 22.
inline constexpr UINT MD_SECTION_TABLE_SIZE = 23;

// Record lengths the producers write.
inline constexpr DWORD MD_RECORD_HEADER_SIZE = 12;
inline constexpr DWORD MD_MODEL_HEADER_SIZE = 438;  // plus 2 per PDL id
inline constexpr DWORD MD_DEVICE_OPTION_SIZE = 26;
inline constexpr DWORD MD_MEDIA_SIZE_SIZE = 58;
inline constexpr DWORD MD_MEDIA_TYPE_SIZE = 28;
inline constexpr DWORD MD_PAPER_SOURCE_SIZE = 46;        // layout A
inline constexpr DWORD MD_PAPER_SOURCE_SHORT_SIZE = 42;  // layout B
inline constexpr DWORD MD_OUTPUT_BIN_SIZE = 24;
inline constexpr DWORD MD_RESOLUTION_SIZE = 30;
inline constexpr DWORD MD_ENTRY_CODE_SIZE = 24;
inline constexpr DWORD MD_VALUE_LIST_SIZE = 14;  // plus 2 per value
inline constexpr DWORD MD_FINISHER_SIZE = 36;
inline constexpr DWORD MD_MAILBOX_SIZE = 16;
inline constexpr DWORD MD_PDL_QUALITY_SIZE = 46;
inline constexpr DWORD MD_MEDIA_SIZE_PDL_SIZE = 32;
inline constexpr DWORD MD_PDL_COMMAND_SIZE = 18;  // plus 8 per command and the strings

// Byte offset of the model header's first capability flag word.
inline constexpr DWORD MD_HEADER_FLAGS_190 = 190;

#pragma pack(push, 1)

struct ModelDataRecord {
  WORD wSection;   // section type
  WORD wIndex;     // index within the section
  DWORD dwLength;  // whole record, these 12 bytes included
  DWORD dwTag;     // MD_SIGNATURE
};
static_assert(sizeof(ModelDataRecord) == 12);
static_assert(offsetof(ModelDataRecord, wIndex) == 2);
static_assert(offsetof(ModelDataRecord, dwLength) == 4);
static_assert(offsetof(ModelDataRecord, dwTag) == 8);

// Section 2.
struct MDDeviceOptionRecord {
  ModelDataRecord hdr;
  WORD wDescriptionId;
  WORD wStringId;
  WORD wPath;
  DWORD dwConflicts;
  DWORD dwRequirements;
};
static_assert(sizeof(MDDeviceOptionRecord) == MD_DEVICE_OPTION_SIZE);
static_assert(offsetof(MDDeviceOptionRecord, wPath) == 16);
static_assert(offsetof(MDDeviceOptionRecord, dwConflicts) == 18);
static_assert(offsetof(MDDeviceOptionRecord, dwRequirements) == 22);

// Section 3.
struct MDMediaSizeRecord {
  ModelDataRecord hdr;
  WORD wStringId;       // 12; 1995 marks a locale variant
  WORD wDescriptionId;  // 14
  WORD wValueId;        // 16: paper code; the variant code of a locale variant
  DWORD dwBitmapId;     // 18
  WORD wAttribute;      // 22
  SHORT sWidth;         // 24: millimetres x 10
  SHORT sLength;        // 26
  SHORT sOffsetPort[2];
  WORD wPrintablePort[2];
  SHORT sOffsetLand[2];
  WORD wPrintableLand[2];
  BYTE bStaple;  // 44
  BYTE bDuplex;
  WORD wPunch;  // 46
  WORD wFold;
  WORD wFoldZ;
  WORD wZFold;
  WORD wZPunch;
  BYTE bZStaple;  // 56
  BYTE bReserved;
};
static_assert(sizeof(MDMediaSizeRecord) == MD_MEDIA_SIZE_SIZE);
static_assert(offsetof(MDMediaSizeRecord, wValueId) == 16);
static_assert(offsetof(MDMediaSizeRecord, sWidth) == 24);
static_assert(offsetof(MDMediaSizeRecord, sLength) == 26);
static_assert(offsetof(MDMediaSizeRecord, wPrintablePort) == 32);
static_assert(offsetof(MDMediaSizeRecord, bStaple) == 44);
static_assert(offsetof(MDMediaSizeRecord, bZStaple) == 56);

// Section 4.
struct MDMediaTypeRecord {
  ModelDataRecord hdr;
  WORD wStringId;
  WORD wValueId;  // 14
  BYTE bStaple;   // 16
  BYTE bDuplex;
  BYTE bPunch;
  BYTE bReserved;
  WORD wFold;  // 20
  WORD wFoldZ;
  WORD wZFold;
  BYTE bZPunch;  // 26
  BYTE bZStaple;
};
static_assert(sizeof(MDMediaTypeRecord) == MD_MEDIA_TYPE_SIZE);
static_assert(offsetof(MDMediaTypeRecord, wValueId) == 14);
static_assert(offsetof(MDMediaTypeRecord, wFold) == 20);
static_assert(offsetof(MDMediaTypeRecord, bZPunch) == 26);

// Section 5, layout A (exactly 46 bytes).
struct MDPaperSourceRecord {
  ModelDataRecord hdr;
  WORD wStringId;
  WORD wValueId;           // 14
  ULONGLONG qwMediaSizes;  // 16
  DWORD dwMediaTypes;      // 24
  DWORD dwFeed;            // 28
  SHORT sMaxLength;        // 32: all four x 10
  SHORT sMinLength;
  SHORT sMaxWidth;  // 36
  SHORT sMinWidth;
  BYTE bCustomPaper;  // 40
  BYTE bCustomEnvelope;
  BYTE bEnvelopeSizes;
  BYTE bStandardSizes;
  BYTE bDuplex;
  BYTE bStaple;  // 45
};
static_assert(sizeof(MDPaperSourceRecord) == MD_PAPER_SOURCE_SIZE);
static_assert(offsetof(MDPaperSourceRecord, qwMediaSizes) == 16);
static_assert(offsetof(MDPaperSourceRecord, dwMediaTypes) == 24);
static_assert(offsetof(MDPaperSourceRecord, dwFeed) == 28);
static_assert(offsetof(MDPaperSourceRecord, sMaxLength) == 32);
static_assert(offsetof(MDPaperSourceRecord, sMaxWidth) == 36);
static_assert(offsetof(MDPaperSourceRecord, bCustomPaper) == 40);

// Section 5, layout B (any other length, at least 42 bytes): a 32-bit size
// mask and everything behind it four bytes earlier.
struct MDPaperSourceShortRecord {
  ModelDataRecord hdr;
  WORD wStringId;
  WORD wValueId;
  DWORD dwMediaSizes;  // 16
  DWORD dwMediaTypes;  // 20
  DWORD dwFeed;        // 24
  SHORT sMaxLength;    // 28
  SHORT sMinLength;
  SHORT sMaxWidth;  // 32
  SHORT sMinWidth;
  BYTE bCustomPaper;  // 36
  BYTE bCustomEnvelope;
  BYTE bEnvelopeSizes;
  BYTE bStandardSizes;
  BYTE bDuplex;
  BYTE bStaple;  // 41
};
static_assert(sizeof(MDPaperSourceShortRecord) == MD_PAPER_SOURCE_SHORT_SIZE);
static_assert(offsetof(MDPaperSourceShortRecord, dwMediaTypes) == 20);
static_assert(offsetof(MDPaperSourceShortRecord, dwFeed) == 24);
static_assert(offsetof(MDPaperSourceShortRecord, sMaxLength) == 28);
static_assert(offsetof(MDPaperSourceShortRecord, sMaxWidth) == 32);
static_assert(offsetof(MDPaperSourceShortRecord, bCustomPaper) == 36);

// Section 6.
struct MDOutputBinRecord {
  ModelDataRecord hdr;
  WORD wStringId;
  WORD wValueId;    // 14
  WORD wFinisher;   // 16: finisher list position, 0 for none
  WORD wDirection;  // 18
  BYTE bSorter;     // 20
  BYTE bReserved;
  WORD wMailbox;  // 22
};
static_assert(sizeof(MDOutputBinRecord) == MD_OUTPUT_BIN_SIZE);
static_assert(offsetof(MDOutputBinRecord, wFinisher) == 16);
static_assert(offsetof(MDOutputBinRecord, bSorter) == 20);
static_assert(offsetof(MDOutputBinRecord, wMailbox) == 22);

// Section 7.
struct MDResolutionRecord {
  ModelDataRecord hdr;
  WORD wStringId;
  WORD wResolutionX;  // 14
  WORD wResolutionY;  // 16
  SHORT sDitherCOThresh;
  SHORT sDitherDOThresh;
  SHORT sDitherCOTransfer;
  SHORT sDitherDOTransfer;
  SHORT sErrorDiffTransfer;  // 26
  BYTE bColorFormat;         // 28
  BYTE bReserved;
};
static_assert(sizeof(MDResolutionRecord) == MD_RESOLUTION_SIZE);
static_assert(offsetof(MDResolutionRecord, sDitherCOThresh) == 18);
static_assert(offsetof(MDResolutionRecord, sErrorDiffTransfer) == 26);
static_assert(offsetof(MDResolutionRecord, bColorFormat) == 28);

// Section 8.
struct MDEntryCodeRecord {
  ModelDataRecord hdr;
  DWORD dwCombination;  // 12
  DWORD dwInputCode;    // 16
  DWORD dwOutputCode;   // 20: mask of usable output bins
};
static_assert(sizeof(MDEntryCodeRecord) == MD_ENTRY_CODE_SIZE);
static_assert(offsetof(MDEntryCodeRecord, dwOutputCode) == 20);

// Sections 14, 15 and 22: a count and that many u16 values from offset 14.
struct MDValueListRecord {
  ModelDataRecord hdr;
  WORD wCount;  // 12
};
static_assert(sizeof(MDValueListRecord) == MD_VALUE_LIST_SIZE);
static_assert(offsetof(MDValueListRecord, wCount) == 12);

// Section 16.
struct MDFinisherRecord {
  ModelDataRecord hdr;
  BYTE bSort;  // 12
  BYTE bStaple;
  BYTE bCollate;
  BYTE bBulkMailbox;
  WORD wPunch;          // 16
  BYTE bOffset;         // 18
  BYTE bBookletStitch;  // 19
  WORD wDirection;      // 20
  DWORD dwMediaSizesFaceDown;
  DWORD dwMediaSizesFaceUp;
  BYTE bStapleCount;  // 30
  BYTE bReserved;
  WORD wMaxStapleA;  // 32
  WORD wMaxStapleB;
};
static_assert(sizeof(MDFinisherRecord) == MD_FINISHER_SIZE);
static_assert(offsetof(MDFinisherRecord, wPunch) == 16);
static_assert(offsetof(MDFinisherRecord, bOffset) == 18);
static_assert(offsetof(MDFinisherRecord, wDirection) == 20);
static_assert(offsetof(MDFinisherRecord, bStapleCount) == 30);
static_assert(offsetof(MDFinisherRecord, wMaxStapleA) == 32);

// Section 17.
struct MDMailboxRecord {
  ModelDataRecord hdr;
  WORD wStringId;
  WORD wValueId;
};
static_assert(sizeof(MDMailboxRecord) == MD_MAILBOX_SIZE);

// Section 19.
inline constexpr UINT MD_PDL_QUALITY_SLOTS = 8;
struct MDPdlQualityRecord {
  ModelDataRecord hdr;
  WORD wPdlId;                        // 12
  WORD wSlotCount;                    // 14: slots in use (readers take at most 8)
  WORD wSlots[MD_PDL_QUALITY_SLOTS];  // 16
  WORD wQualityMask;                  // 32
  WORD wKindMask;
  WORD wDefaultQuality;
  WORD wKindHigh;  // 38
  WORD wKindProof;
  WORD wKindDraft;
  WORD wKindCustom;  // 44
};
static_assert(sizeof(MDPdlQualityRecord) == MD_PDL_QUALITY_SIZE);
static_assert(offsetof(MDPdlQualityRecord, wSlots) == 16);
static_assert(offsetof(MDPdlQualityRecord, wQualityMask) == 32);
static_assert(offsetof(MDPdlQualityRecord, wKindCustom) == 44);

// Section 21.
struct MDMediaSizePdlRecord {
  ModelDataRecord hdr;
  WORD wPdlId;
  WORD wValueId;
  SHORT sOffsetPort[2];    // 16
  WORD wPrintablePort[2];  // 20
  SHORT sOffsetLand[2];    // 24
  WORD wPrintableLand[2];  // 28
};
static_assert(sizeof(MDMediaSizePdlRecord) == MD_MEDIA_SIZE_PDL_SIZE);
static_assert(offsetof(MDMediaSizePdlRecord, wPrintablePort) == 20);
static_assert(offsetof(MDMediaSizePdlRecord, wPrintableLand) == 28);

// Section 13: the fixed part; c commands follow at 18, then the strings.
struct MDPdlCommandRecord {
  ModelDataRecord hdr;
  WORD wPdlId;  // 12
  WORD wTypeId;
  WORD wCount;  // 16
};
static_assert(sizeof(MDPdlCommandRecord) == MD_PDL_COMMAND_SIZE);
struct MDPdlCommand {
  DWORD dwCode;
  DWORD dwValue;  // bit 31 set: bits 0-30 are the offset of a string from the record start
};
static_assert(sizeof(MDPdlCommand) == 8);
inline constexpr DWORD MD_PDL_COMMAND_STRING = 0x80000000u;

#pragma pack(pop)

// The smallest record length that the readers of a section accept; 12 for
// types without a known layout.
DWORD MDMinRecordLength(UINT section);

// Whether the bytes at p (cbLeft bytes to the end of the image) start a
// sound record: a whole header, the tag, 12 <= length <= cbLeft, at least
// the section's smallest layout, and any count inside the record backed by
// the record's length.
bool IsMDRecordSound(const BYTE* p, size_t cbLeft);

// Reads a little-endian value at a byte offset of a record; 0 when the field
// does not lie wholly inside the record's length.
template <typename T>
T ReadMDField(const ModelDataRecord* pRecord, DWORD offset) {
  T value{};
  if (pRecord && offset <= pRecord->dwLength && sizeof(T) <= pRecord->dwLength - offset)
    std::memcpy(&value, reinterpret_cast<const BYTE*>(pRecord) + offset, sizeof(T));
  return value;
}

// The smallest multiple of step that is not below size (size when step is 0).
inline constexpr DWORD RoundUpToMultiple(DWORD size, DWORD step) {
  return step == 0 ? size : ((size + step - 1) / step) * step;
}
