// The user's custom paper sizes as the printer keeps them: "JtCPSCount"
// (a DWORD, the number of entries) and "JtCPSData" (the entries back to
// back) in the printer data, or in the user's own branch of the printer on a
// client of a shared printer whose pdMain asks for per-user sizes (+4634).
//
// An entry has one of two forms: the narrow one of 48 bytes (a 32-byte
// multi-byte name, then width, length, unit and selected flag as 32-bit
// integers) and the wide one of 80 bytes (a name of 32 UTF-16 characters,
// then the same four integers). Lists written under a Vietnamese UI
// (language low byte 0x2A) take the wide form, others the narrow one.
//
// The stored bytes are outside input. At most 20 entries are used, only
// whole entries of the stored form, and names come back terminated within
// their field. The form is the one the stored size matches exactly (count x
// 48 or count x 80 bytes), so a list written under one UI language stays
// readable under another; a size that matches neither takes the form of the
// language rule.
#pragma once

#include <cstddef>

#include "framework/pdmain.h"
#include "platform/types.h"

class CApiPrinterData;

constexpr DWORD kCustomPaperListMax = 20;
constexpr DWORD kCustomPaperNarrowSize = 48;
constexpr DWORD kCustomPaperWideSize = 80;
constexpr char kCustomPaperCountValue[] = "JtCPSCount";
constexpr char kCustomPaperDataValue[] = "JtCPSData";
// A "JtCPSData" value larger than this is not read at all.
constexpr DWORD kCustomPaperDataLimit = 64 * 1024;

struct CustomPaperListEntry {
  char szName[33] = {};      // the narrow form's name (empty for a wide entry)
  char16_t wszName[33] = {}; // the wide form's name (empty for a narrow entry)
  LONG nWidth = 0;           // in the entry's unit
  LONG nLength = 0;
  LONG nUnit = 0;            // 2: tenths of a millimetre; any other: thousandths of an inch
  LONG bSelected = 0;
};

struct CustomPaperList {
  DWORD dwStoredCount = 0;  // "JtCPSCount" as stored (0 when it could not be read)
  DWORD dwCount = 0;        // entries held below
  bool bWide = false;       // the form the entries were read in
  CustomPaperListEntry entries[kCustomPaperListMax];
};

// True for a UI language whose lists are written in the wide form.
inline bool IsWideCustomPaperLanguage(WORD wUiLanguage) { return (wUiLanguage & 0xFF) == 0x2A; }

// The form of a list of dwCount entries stored in cbData bytes (see above).
bool CustomPaperListIsWide(DWORD dwCount, size_t cbData, WORD wUiLanguage);

// Fills *pList from a stored count and the stored data bytes (pData may be
// null when cbData is 0). Always leaves a consistent list.
void ParseCustomPaperList(DWORD dwStoredCount, const BYTE* pData, size_t cbData, WORD wUiLanguage,
                          CustomPaperList* pList);

// Whether the list lives in the user's branch: a client of a shared printer
// with pdMain's per-user custom sizes flag set.
bool CustomPaperListIsPerUser(CApiPrinterData* pPrinterData, const PDMAIN* pMain);

// Reads "JtCPSCount" (only) from the store chosen as above; 0 when it
// cannot be read.
DWORD ReadCustomPaperCount(CApiPrinterData* pPrinterData, const PDMAIN* pMain);

// Reads the whole list from the store chosen as above. pMain may be null
// (then the printer data is read). Returns false (and an empty list) when
// there is no printer-data object or no stored count.
bool ReadCustomPaperList(CApiPrinterData* pPrinterData, const PDMAIN* pMain, WORD wUiLanguage,
                         CustomPaperList* pList);
// The same with pdMain's per-user option (+4634) given as read by the caller.
bool ReadCustomPaperListOf(CApiPrinterData* pPrinterData, bool bPerUserOption, WORD wUiLanguage,
                           CustomPaperList* pList);

// Width and length of an entry in tenths of a millimetre (inch entries are
// converted with rounding).
LONG CustomPaperEntryTenthMm(const CustomPaperListEntry& entry, LONG nValue);
