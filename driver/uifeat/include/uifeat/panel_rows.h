// The values of the preview panel's settings rows that need a rule of their
// own: the finishing edge, staple and punch texts, the poster tiling shown,
// whether the printer can store jobs and the job-storage text, the colour
// adjustment and LeanPrint texts. Each function answers the resource string
// id of the row's value (or, where a row shows a number, the number); the
// panel's row core puts the text into the row titled by the k*Title id.
#pragma once

#include <string>

#include "platform/types.h"

namespace zv::uifeat::rows {

inline constexpr UINT kOffText = 562;

// ---- Finishing edge (title 6340) ---------------------------------------------
inline constexpr UINT kFeedEdgeTitle = 6340;
// Text of an edge code: set A (orientation 1) or set B; 562 for other codes.
UINT FeedEdgeText(DWORD dwEdge, DWORD dwOrientation);
// The row as the tabs update it from the finishing-edge word (+902): 562
// unless bit 9 is set and the model has the finishing-edge capability.
UINT FeedEdgeRow(DWORD dwEdge, WORD wFeedingEdge, bool bEdgeCapable);

// ---- Staple (title 455) ------------------------------------------------------
inline constexpr UINT kStapleTitle = 455;
struct StapleInputs {
  DWORD dwCode = 0;          // staple position code
  WORD wFeedingEdge = 0;     // +902
  WORD wStaple = 0;          // +430 (bit 9 stapling on)
  DWORD dwFinisherClass = 0; // 0 none, 1, 2, 3
  DWORD dwDeviceClass = 0, dwModelFamily = 0;
  bool bEdgeCapable = false;    // model header 210 bit 17
  bool bStapleCapable = false;  // model header 198 bit 23
  bool bFromDevmode = false;    // code 2 is always 6306
};
UINT StapleText(const StapleInputs& in);

// ---- Punch (title 2813) ------------------------------------------------------
inline constexpr UINT kPunchTitle = 2813;
enum class PunchForm {
  kByCode,       // the tab's update: the plain table
  kCodeOnly,     // by code alone: code -1 gives 562
  kFromDevmode,  // from pdMain: for unit kind 2, code 0 gives 460
};
UINT PunchTable(DWORD dwUnitKind, DWORD dwCode, PunchForm form);
// The tab's update and the read from pdMain, with their on and capability
// tests (the punch word's bit 15, the model's punch capability).
UINT PunchRow(DWORD dwUnitKind, DWORD dwCode, WORD wPunch, bool bPunchCapable);
UINT PunchRowFromDevmode(DWORD dwUnitKind, WORD wPunch, bool bPunchCapable, bool* pbShown);

// ---- Poster (title 6220) -----------------------------------------------------
inline constexpr UINT kPosterTitle = 6220;
struct PosterShown {
  DWORD dwColumns = 0, dwRows = 0;  // 0 x 0: not a grid the panel draws
  DWORD dwStoredTiling = 0;         // the panel's poster tiling afterwards
  bool bClearPosterBit = false;     // bit 28 of the flags word is cleared
  bool bOff = false;                // 1 x 1: the row shows 562
};
inline constexpr DWORD Tiling(DWORD dwColumns, DWORD dwRows) { return (dwRows << 16) | (dwColumns & 0xFFFFu); }
bool IsUnevenTiling(DWORD dwTiling);
// bUnevenCapable: model header 194 bit 19; bPdl11: pdMain's PDL class copy
// is 11; bCanTileUnevenly: CanTilePosterUnevenly (capability and A4).
PosterShown PosterFor(DWORD dwTiling, bool bUnevenCapable, bool bPdl11, bool bCanTileUnevenly);
// "%d - %d x %d %s": sheets, width, height (both cut to whole numbers; the
// width doubled with fewer columns than rows, the height with fewer rows).
std::string PosterText(const PosterShown& shown, double dColumnWidth, double dRowHeight, const char* pszUnit);

// ---- Job storage (title 463) -------------------------------------------------
inline constexpr UINT kJobStorageTitle = 463;
struct StorageInputs {
  DWORD dwPdlClass = 0;
  bool bJobStorageFlag = false;  // model header 190 bit 6
  bool bBuiltIn = false;         // 190 bit 17
  bool bOptional = false;        // 198 bit 25
  DWORD dwSetupFlags = 0;        // PRINTER_SETUP +8 (bits 1, 2, 21)
};
bool CanStoreJobs(const StorageInputs& in);
// The mode shown: mode 10 stored while setup bit 1 is clear shows as 1.
DWORD ShownStorageMode(DWORD dwMode, DWORD dwStoredMode, DWORD dwSetupFlags);
UINT JobStorageText(bool bCanStore, DWORD dwMode);
// Modes 7 and 8 under a right-to-left interface: the tag "(VMB)" or "(SPB)"
// is taken out of the text and put in front of it.
std::u16string MoveStorageTag(const std::u16string& text, DWORD dwMode);

// ---- Colour adjustment (title 6422) --------------------------------------------
inline constexpr UINT kColorAdjustmentTitle = 6422;
struct ColorAdjInputs {
  bool bCapable = false;           // model header 210 bit 21
  WORD wAdjust13Count = 0;         // model header word 292
  DWORD dwPdlClass = 0;
  DWORD dwPantoneSupport = 0;      // printer value "PantoneSupport"
  BYTE bColorAdjFlag = 0;          // pdMain's colour-adjustment flag byte
};
UINT ColorAdjustmentText(bool bOn, DWORD dwAdjustment, const ColorAdjInputs& in);

// ---- LeanPrint (title 21) ----------------------------------------------------
inline constexpr UINT kLeanPrintTitle = 21;
// The string id, or 0 when the row shows the level as a number.
UINT LeanPrintText(LONG lLevel, WORD wLevelCount, WORD wLanguage);

}  // namespace zv::uifeat::rows
