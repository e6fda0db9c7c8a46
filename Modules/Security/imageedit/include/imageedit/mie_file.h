// The ".mie" drawing file: a 128-byte header and one entry (a 16-bit kind and
// the kind's record) per object, in paint order. Written in the new layout
// ("VQIEDIT" 1.20); read in the new layout or, for "VQIEDIT" 1.10 and every
// "WLBXCPEDIT" file, in the old one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

class CCPESheetWnd;

#pragma pack(push, 1)
struct MieFileHeader {
  char Signature[16];
  char Version[4];
  uint8_t HeaderFlag;
  uint8_t Reserved1;
  uint16_t Resolution;
  int32_t Height;
  int32_t Width;
  uint8_t Reserved2[92];
  int32_t ObjectCount;
};

struct MieLineRecord {
  uint32_t Size;
  uint8_t LineStyle;
  uint8_t LineWidth;
  uint8_t LineColour;
  uint8_t Reserved;
  int32_t X1, Y1, X2, Y2;
};

struct MieRecordPrefix {
  uint32_t Size;
  uint8_t BorderOn;
  uint8_t LineStyle;
  uint8_t LineWidth;
  uint8_t LineColour;
  int32_t Left, Top, Right, Bottom;
  uint8_t FillPattern;
};

struct MieShapeRecord {
  MieRecordPrefix Prefix;
  uint8_t RoundCorners;
  uint16_t Rotation;
};

struct MieImageRecord {
  MieRecordPrefix Prefix;
  uint8_t Reserved[3];
  int32_t DataSize;
  uint16_t Rotation;  // new layout only
  uint16_t Reserved2;
};

struct MieTextRecord {
  MieRecordPrefix Prefix;
  char FaceName[128];
  uint8_t Style;  // bit 0 bold, bit 1 italic, bit 2 underline
  uint8_t FontSize;
  uint8_t TextColour;
  uint8_t TextOption;
  uint8_t Alignment;
  uint8_t Reserved[2];
  int32_t TextSize;
  uint16_t Rotation;
  uint16_t Reserved2;
};

struct MieFieldRecord {
  MieRecordPrefix Prefix;
  char FaceName[128];
  uint8_t Style;
  uint8_t FontSize;
  uint8_t TextColour;
  uint8_t TextOption;
  uint8_t Alignment;
  uint8_t FieldType;
  uint8_t Reserved;
  uint16_t Rotation;  // new layout only
  uint16_t Reserved2;
};
#pragma pack(pop)

static_assert(sizeof(MieFileHeader) == 128);
static_assert(offsetof(MieFileHeader, Version) == 16);
static_assert(offsetof(MieFileHeader, HeaderFlag) == 20);
static_assert(offsetof(MieFileHeader, Resolution) == 22);
static_assert(offsetof(MieFileHeader, Height) == 24);
static_assert(offsetof(MieFileHeader, Width) == 28);
static_assert(offsetof(MieFileHeader, ObjectCount) == 124);
static_assert(sizeof(MieLineRecord) == 24);
static_assert(offsetof(MieLineRecord, X1) == 8);
static_assert(sizeof(MieRecordPrefix) == 25);
static_assert(offsetof(MieRecordPrefix, Left) == 8);
static_assert(offsetof(MieRecordPrefix, FillPattern) == 24);
static_assert(sizeof(MieShapeRecord) == 28);
static_assert(offsetof(MieShapeRecord, Rotation) == 26);
static_assert(sizeof(MieImageRecord) == 36);
static_assert(offsetof(MieImageRecord, DataSize) == 28);
static_assert(offsetof(MieImageRecord, Rotation) == 32);
static_assert(sizeof(MieTextRecord) == 168);
static_assert(offsetof(MieTextRecord, FaceName) == 25);
static_assert(offsetof(MieTextRecord, Style) == 153);
static_assert(offsetof(MieTextRecord, Alignment) == 157);
static_assert(offsetof(MieTextRecord, TextSize) == 160);
static_assert(offsetof(MieTextRecord, Rotation) == 164);
static_assert(sizeof(MieFieldRecord) == 164);
static_assert(offsetof(MieFieldRecord, FieldType) == 158);
static_assert(offsetof(MieFieldRecord, Rotation) == 160);

// Sizes of the records that differ in the old layout.
inline constexpr size_t kMieOldImageRecord = 32;
inline constexpr size_t kMieOldFieldRecord = 160;

class MieFile {
 public:
  explicit MieFile(CCPESheetWnd* sheet) : sheet_(sheet) {}

  // Reads the header only; applies resolution, height and width when the
  // signature and version are accepted.
  bool Probe(const char* path);
  // Replaces the sheet's objects with the file's; a partly read drawing is
  // cleared again.
  bool Load(const char* path);
  // Writes a temporary file beside the target and moves it over the target
  // only when every record was written: a failed save leaves the old file.
  bool Save(const char* path);

 private:
  void ShowError(UINT stringId) const;
  CCPESheetWnd* sheet_;
};
