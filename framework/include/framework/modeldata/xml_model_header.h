// The model header record (section 1, index 0): the first record of every
// image compiled from an XML model file. 438 bytes of fixed fields followed
// by the model's PDL ids (one u16 each, wPdlCount of them), so the record
// is 438 + 2 x wPdlCount bytes long.
//
// Capability flags live in nine 32-bit words at offsets 190, 194, ..., 222;
// "word k" below means the little-endian u32 at byte offset k of the record.
#pragma once

#include <cstddef>

#include "framework/modeldata/record.h"
#include "platform/types.h"

// Byte offsets of the nine flag words.
enum : DWORD {
  MDH_WORD_190 = 190,
  MDH_WORD_194 = 194,
  MDH_WORD_198 = 198,
  MDH_WORD_202 = 202,
  MDH_WORD_206 = 206,
  MDH_WORD_210 = 210,
  MDH_WORD_214 = 214,
  MDH_WORD_218 = 218,
  MDH_WORD_222 = 222,
};
inline constexpr UINT MDH_FLAG_WORDS = 9;
inline constexpr UINT MDH_COLOR_ADJUST_VALUES = 30;
inline constexpr UINT MDH_EXT_WORDS = 59;  // "ExtDummy041" to "ExtDummy099"

#pragma pack(push, 1)

struct MDModelHeaderRecord {
  ModelDataRecord hdr;
  WORD wReserved12;
  WORD wDefNameId;        // 14 "DefNameID"
  WORD wReserved16;
  SHORT sDefPrinterSetup;  // 18
  SHORT sDefEntryCode;
  SHORT sDefMediaSize;
  SHORT sDefMediaType;
  SHORT sDefMediaSource;
  SHORT sDefOutputBin;     // 28
  WORD wDefResolutionPos;  // 30: position of the default resolution in the kind list
  WORD wQualityRes[4];     // 32..38: resolution record indexes of the quality levels
  WORD wKindRes[4];        // 40 fine, 42 fast, 44 600 dpi, 46 300 dpi: resolution record index
  WORD wRefResolution[2];  // 48
  WORD wMinRAMMemory;      // 52
  LONG lColorAdjust[MDH_COLOR_ADJUST_VALUES];  // 54: values x 10000
  WORD wPdlCount;          // 174
  WORD wMaxCopy;           // 176
  WORD wPclXlVersion;      // 178: version x 10
  DWORD dwSizeConstraint;  // 180
  WORD wStapleType;        // 184
  WORD wMaxPageInsert;     // 186
  WORD wRamDiskDeduction;  // 188: the single RAM-disk value, 999 for a list
  DWORD dwFlags[MDH_FLAG_WORDS];  // 190..225
  WORD wMaxSheetBooklet;   // 226
  WORD wPrintSpeed;        // 228
  SHORT sBypassDuplex[4];  // 230: x 100
  BYTE abDate[4];          // 238: "DATE"
  WORD wDateMonthDay;      // 242: 0x0802
  WORD wDateYear;          // 244: 0x2013
  WORD wReserved246;
  WORD wJobAccountLimit;   // 248
  WORD wDeviceView;        // 250
  WORD wCustomDevOption;   // 252
  WORD wRamDefaultSize;    // 254
  WORD wDefaultPdl;        // 256
  WORD wExtUserLogin;      // 258
  WORD wSpoolerVerMajor;   // 260
  WORD wSpoolerVerMinor;
  WORD wSwmkBaseDensity;   // 264
  WORD wSwmkShadingMethod;
  WORD wSwmkTextContrast;  // 268
  WORD wRcSizeLower;       // 270
  WORD wRcSizeUpper;
  WORD wReserved274;
  WORD wIdTrkThreshold;    // 276
  WORD wThreeDColor;       // 278
  WORD wDefaultTrapping;   // 280
  WORD wStatusMonitor;     // 282: 0, 1, 2 or 4
  WORD wSwmkBaseDensityCyan;     // 284
  WORD wSwmkBaseDensityMagenta;  // 286
  WORD wJobNameSize;       // 288
  WORD wFaxCapability;     // 290
  WORD wCustomColorTables; // 292
  WORD wPdfVersion;        // 294: version x 10
  WORD wLeanPrintLevels;   // 296
  WORD wMultiDomainCount;  // 298
  WORD wMaxSheetFold;      // 300
  WORD wMaxStapleCount;
  WORD wStmTimeOut;        // 304
  WORD wPrintBoxNum;
  WORD wResolutionGroup;   // 308
  WORD wTrayAToMailbox;
  WORD wJpUserLogin;       // 312
  WORD wLineThinningDefault;
  WORD wJobStorageAlphaNumeric;  // 316
  WORD wEnergyStarV3;      // 318
  WORD wExtDummy[MDH_EXT_WORDS];  // 320..437
};

#pragma pack(pop)

static_assert(sizeof(MDModelHeaderRecord) == MD_MODEL_HEADER_SIZE);
static_assert(offsetof(MDModelHeaderRecord, wDefNameId) == 14);
static_assert(offsetof(MDModelHeaderRecord, sDefPrinterSetup) == 18);
static_assert(offsetof(MDModelHeaderRecord, sDefOutputBin) == 28);
static_assert(offsetof(MDModelHeaderRecord, wDefResolutionPos) == 30);
static_assert(offsetof(MDModelHeaderRecord, wQualityRes) == 32);
static_assert(offsetof(MDModelHeaderRecord, wKindRes) == 40);
static_assert(offsetof(MDModelHeaderRecord, wRefResolution) == 48);
static_assert(offsetof(MDModelHeaderRecord, wMinRAMMemory) == 52);
static_assert(offsetof(MDModelHeaderRecord, lColorAdjust) == 54);
static_assert(offsetof(MDModelHeaderRecord, wPdlCount) == 174);
static_assert(offsetof(MDModelHeaderRecord, wPclXlVersion) == 178);
static_assert(offsetof(MDModelHeaderRecord, dwSizeConstraint) == 180);
static_assert(offsetof(MDModelHeaderRecord, wRamDiskDeduction) == 188);
static_assert(offsetof(MDModelHeaderRecord, dwFlags) == MDH_WORD_190);
static_assert(offsetof(MDModelHeaderRecord, wMaxSheetBooklet) == 226);
static_assert(offsetof(MDModelHeaderRecord, sBypassDuplex) == 230);
static_assert(offsetof(MDModelHeaderRecord, abDate) == 238);
static_assert(offsetof(MDModelHeaderRecord, wDateYear) == 244);
static_assert(offsetof(MDModelHeaderRecord, wJobAccountLimit) == 248);
static_assert(offsetof(MDModelHeaderRecord, wDefaultPdl) == 256);
static_assert(offsetof(MDModelHeaderRecord, wSwmkShadingMethod) == 266);
static_assert(offsetof(MDModelHeaderRecord, wIdTrkThreshold) == 276);
static_assert(offsetof(MDModelHeaderRecord, wDefaultTrapping) == 280);
static_assert(offsetof(MDModelHeaderRecord, wStatusMonitor) == 282);
static_assert(offsetof(MDModelHeaderRecord, wCustomColorTables) == 292);
static_assert(offsetof(MDModelHeaderRecord, wPdfVersion) == 294);
static_assert(offsetof(MDModelHeaderRecord, wMultiDomainCount) == 298);
static_assert(offsetof(MDModelHeaderRecord, wResolutionGroup) == 308);
static_assert(offsetof(MDModelHeaderRecord, wEnergyStarV3) == 318);
static_assert(offsetof(MDModelHeaderRecord, wExtDummy) == 320);

// Index of a flag word in dwFlags (word 190 is 0, word 222 is 8).
inline constexpr UINT MDHFlagIndex(DWORD wordOffset) { return (wordOffset - MDH_WORD_190) / 4; }
