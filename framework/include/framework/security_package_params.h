// The parameter block of a security package builder and the calibration
// sheet record it can carry.
//
// The security module fills one SecurityPackageParams and calls the
// builder's export CreateSecurityPackageData twice: the first call (pOutput
// null) builds the package and reports its size and geometry, the second
// (pOutput and cbOutput set) copies it into the module's buffer. The
// watermark builder ("VQPLSW02.dll") reads the watermark layout (kinds 1 and
// 256), the ID-tracking embedder ("VQPLID01.dll") the ID-tracking layout
// (kind 16). Both layouts cross a library boundary: packed, little-endian,
// pointers of the platform's width.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/id_tracking_payload.h"
#include "platform/types.h"

inline constexpr DWORD kSecurityPackageParamsSize = 3344;
inline constexpr DWORD kCalibrationLayoutSize = 1048;

// nKind
inline constexpr DWORD kSecurityPackageWatermark = 1;
inline constexpr DWORD kSecurityPackageWatermarkGuard = 256;
inline constexpr DWORD kSecurityPackageIDTracking = 16;

// nStreamType
inline constexpr DWORD kSecurityStreamPostScript = 1;
inline constexpr DWORD kSecurityStreamPclXl = 2;

// nStatus
inline constexpr DWORD kSecurityStatusOk = 0;
inline constexpr DWORD kSecurityStatusPayloadTooLong = 1;
inline constexpr DWORD kSecurityStatusTooFewDots = 2;
inline constexpr DWORD kSecurityStatusNoMask = 4;

#pragma pack(push, 1)

// A text of the calibration sheet (32 bytes). Coordinates in points, the
// origin at the bottom left of the page.
struct CalibrationTextItem {
  const char16_t* pText;  // UTF-16, terminated
  INT x;
  INT y;
  INT nFontSize;   // points
  INT nStyle;      // 0 bold, 2 italic, 3 regular (the codes of nFontStyle)
  INT nAlign;      // 0 x is the left end, 1 the centre, 2 the right end
  DWORD dwZero;
};

// One sample cell of the calibration sheet (48 bytes).
struct CalibrationCell {
  const char16_t* pLabel;
  INT nCell;       // 1 to 9
  INT xLabel;
  INT yLabel;
  INT nFontSize;   // 11
  INT nStyle;      // 3
  INT x1;
  INT x2;
  INT y1;
  INT y2;
  INT nZero;       // label alignment: left
};

// A frame given as x1, x2, y1, y2 with a pen kind.
struct CalibrationFrame {
  INT x1;
  INT x2;
  INT y1;
  INT y2;
  INT nKind;
  DWORD dwZero;
};

// A rule given as x1, y1, x2, y2, followed by 8 zero bytes.
struct CalibrationRule {
  INT x1;
  INT y1;
  INT x2;
  INT y2;
  BYTE abZero[8];
};

// The calibration sample sheet (1048 bytes). The feature set owns the record
// and every text it points to.
struct CalibrationLayout {
  CalibrationTextItem title;            // 0
  CalibrationTextItem printerName;      // 32
  CalibrationTextItem heading;          // 64
  CalibrationFrame headingFrame;        // 96, kind 1
  CalibrationTextItem dateLine;         // 120
  CalibrationTextItem versionLine;      // 152
  CalibrationTextItem noteLine1;        // 184
  CalibrationTextItem noteLine2;        // 216
  CalibrationTextItem settingsCaption;  // 248
  CalibrationRule ruleAbove;            // 280
  CalibrationTextItem colourLabel;      // 304
  CalibrationTextItem colourName;       // 336
  CalibrationTextItem patternLabel;     // 368
  CalibrationTextItem patternName;      // 400
  CalibrationTextItem shadingLabel;     // 432
  CalibrationTextItem shadingName;      // 464
  CalibrationRule ruleBelow;            // 496
  CalibrationCell cells[9];             // 520
  INT selX1;                            // 952: the box of the selected cell
  INT selX2;
  INT selY1;
  INT selY2;
  BYTE abZero968[8];
  CalibrationTextItem selectionCaption; // 976
  CalibrationRule closingRule;          // 1008
  const char* pszFontName;              // 1032: ANSI, terminated
  BYTE bFilled;                         // 1040
  BYTE abZero1041[7];
};

// Fields from +120 on of a watermark block (kinds 1 and 256).
struct SecurityWatermarkFields {
  DWORD nDesign;            // 120
  char16_t wszLine1[64];    // 124
  char16_t wszLine2[64];    // 252
  char16_t wszLine3[64];    // 380
  char16_t wszFooter[64];   // 508: empty when no footer is printed
  DWORD nFooterAlign;       // 636: 0 left, 1 centre, 2 right
  BYTE bCalibration;        // 640
  char szFontName[35];      // 641: ANSI, terminated
  DWORD nFontSize;          // 676: points
  INT nAngle;               // 680: degrees
  DWORD nFontStyle;         // 684: 0 bold, 1 bold italic, 2 italic, 3 regular
  DWORD bNoOutline;         // 688: always 0
  DWORD nShading;           // 692: 0 light, 1 normal, 2 dark
  DWORD nContrast;          // 696: 1 to 9
  DWORD nDeviceContrast;    // 700
  BYTE bResend;             // 704
  BYTE abPad705[7];
  CalibrationLayout* pCalibrationSample;  // 712
  BYTE* pFooterData;        // 720
  DWORD cbFooterData;       // 728
  BYTE bImage;              // 732
  BYTE abPad733[3];
  const BYTE* pImageBits;   // 736: 1 bit per pixel, bottom-up, rows of 32 bits
  DWORD cbImageBits;        // 744
  INT nImageWidth;          // 748
  INT nImageHeight;         // 752
  DWORD nImageStride;       // 756: width rounded up to 32
  DWORD nImageRows;         // 760
  BYTE abUnused[3344 - 764];
};

// Fields from +120 on of an ID-tracking block (kind 16).
struct SecurityIDTrackingFields {
  DWORD nDotSize;           // 120: 2 fine, 4 coarse
  BYTE bVerify;             // 124
  BYTE abPad125[3];
  DWORD nThreshold;         // 128
  DWORD nEmbeddedCount;     // 132: out
  WORD cbPayload;           // 136: at most 3200
  BYTE abPayload[kIDTrackingPayloadBytes];  // 138
  BYTE abPad3338[6];
};

struct SecurityPackageParams {
  DWORD dwVersion;          // 0: always 1
  DWORD nStreamType;        // 4: 1 PostScript-compatible, else 2
  DWORD nKind;              // 8: 1, 256 or 16; 0 until first filled
  DWORD nResolution;        // 12: in/out
  DWORD nColorModel;        // 16: 1, 2 or 4
  INT nPageLeft;            // 20: points
  INT nPageRight;           // 24
  INT nPageTop;             // 28
  INT nPageBottom;          // 32
  DWORD nColorClass;        // 36
  BYTE bOverprint;          // 40
  BYTE abPad41[7];
  const BYTE* pMaskBits;    // 48
  DWORD cbMaskBits;         // 56
  DWORD nMaskStride;        // 60: pixels, multiple of 32
  DWORD nMaskRows;          // 64: multiple of 32
  INT nMaskWidth;           // 68
  INT nMaskHeight;          // 72
  INT nOffsetX;             // 76
  INT nOffsetY;             // 80
  DWORD nStatus;            // 84: out
  BYTE* pOutput;            // 88
  DWORD cbOutput;           // 96: out on the first call, capacity on the second
  DWORD nOutStride;         // 100: out, pixels, multiple of 32
  DWORD nOutRows;           // 104: out
  DWORD nOutWidth;          // 108: out
  DWORD nOutHeight;         // 112: out
  BYTE abPad116[4];
  union {
    SecurityWatermarkFields wm;
    SecurityIDTrackingFields idt;
  };
};

#pragma pack(pop)

static_assert(sizeof(void*) == 8, "the layouts are those of the 64-bit build");
static_assert(sizeof(CalibrationTextItem) == 32);
static_assert(sizeof(CalibrationCell) == 48);
static_assert(offsetof(CalibrationCell, nZero) == 44);
static_assert(sizeof(CalibrationFrame) == 24);
static_assert(sizeof(CalibrationRule) == 24);
static_assert(offsetof(CalibrationLayout, headingFrame) == 96);
static_assert(offsetof(CalibrationLayout, dateLine) == 120);
static_assert(offsetof(CalibrationLayout, settingsCaption) == 248);
static_assert(offsetof(CalibrationLayout, ruleAbove) == 280);
static_assert(offsetof(CalibrationLayout, colourLabel) == 304);
static_assert(offsetof(CalibrationLayout, shadingName) == 464);
static_assert(offsetof(CalibrationLayout, ruleBelow) == 496);
static_assert(offsetof(CalibrationLayout, cells) == 520);
static_assert(offsetof(CalibrationLayout, selX1) == 952);
static_assert(offsetof(CalibrationLayout, selectionCaption) == 976);
static_assert(offsetof(CalibrationLayout, closingRule) == 1008);
static_assert(offsetof(CalibrationLayout, pszFontName) == 1032);
static_assert(offsetof(CalibrationLayout, bFilled) == 1040);
static_assert(sizeof(CalibrationLayout) == kCalibrationLayoutSize);

static_assert(offsetof(SecurityPackageParams, nColorClass) == 36);
static_assert(offsetof(SecurityPackageParams, bOverprint) == 40);
static_assert(offsetof(SecurityPackageParams, pMaskBits) == 48);
static_assert(offsetof(SecurityPackageParams, nMaskStride) == 60);
static_assert(offsetof(SecurityPackageParams, nOffsetY) == 80);
static_assert(offsetof(SecurityPackageParams, nStatus) == 84);
static_assert(offsetof(SecurityPackageParams, pOutput) == 88);
static_assert(offsetof(SecurityPackageParams, cbOutput) == 96);
static_assert(offsetof(SecurityPackageParams, nOutHeight) == 112);
static_assert(offsetof(SecurityPackageParams, wm) == 120);
static_assert(offsetof(SecurityPackageParams, wm.wszLine1) == 124);
static_assert(offsetof(SecurityPackageParams, wm.wszLine2) == 252);
static_assert(offsetof(SecurityPackageParams, wm.wszLine3) == 380);
static_assert(offsetof(SecurityPackageParams, wm.wszFooter) == 508);
static_assert(offsetof(SecurityPackageParams, wm.nFooterAlign) == 636);
static_assert(offsetof(SecurityPackageParams, wm.bCalibration) == 640);
static_assert(offsetof(SecurityPackageParams, wm.szFontName) == 641);
static_assert(offsetof(SecurityPackageParams, wm.nFontSize) == 676);
static_assert(offsetof(SecurityPackageParams, wm.nAngle) == 680);
static_assert(offsetof(SecurityPackageParams, wm.nFontStyle) == 684);
static_assert(offsetof(SecurityPackageParams, wm.bNoOutline) == 688);
static_assert(offsetof(SecurityPackageParams, wm.nShading) == 692);
static_assert(offsetof(SecurityPackageParams, wm.nContrast) == 696);
static_assert(offsetof(SecurityPackageParams, wm.nDeviceContrast) == 700);
static_assert(offsetof(SecurityPackageParams, wm.bResend) == 704);
static_assert(offsetof(SecurityPackageParams, wm.pCalibrationSample) == 712);
static_assert(offsetof(SecurityPackageParams, wm.pFooterData) == 720);
static_assert(offsetof(SecurityPackageParams, wm.cbFooterData) == 728);
static_assert(offsetof(SecurityPackageParams, wm.bImage) == 732);
static_assert(offsetof(SecurityPackageParams, wm.pImageBits) == 736);
static_assert(offsetof(SecurityPackageParams, wm.cbImageBits) == 744);
static_assert(offsetof(SecurityPackageParams, wm.nImageWidth) == 748);
static_assert(offsetof(SecurityPackageParams, wm.nImageHeight) == 752);
static_assert(offsetof(SecurityPackageParams, wm.nImageStride) == 756);
static_assert(offsetof(SecurityPackageParams, wm.nImageRows) == 760);
static_assert(offsetof(SecurityPackageParams, idt.nDotSize) == 120);
static_assert(offsetof(SecurityPackageParams, idt.bVerify) == 124);
static_assert(offsetof(SecurityPackageParams, idt.nThreshold) == 128);
static_assert(offsetof(SecurityPackageParams, idt.nEmbeddedCount) == 132);
static_assert(offsetof(SecurityPackageParams, idt.cbPayload) == 136);
static_assert(offsetof(SecurityPackageParams, idt.abPayload) == 138);
static_assert(sizeof(SecurityPackageParams) == kSecurityPackageParamsSize);

// The one export of a package builder (C linkage, no result).
extern "C" {
typedef void (*PFN_CreateSecurityPackageData)(SecurityPackageParams* pParams);
}
inline constexpr const char* kCreateSecurityPackageDataName = "CreateSecurityPackageData";
