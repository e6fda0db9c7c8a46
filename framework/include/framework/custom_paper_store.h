// The custom paper-size list as the dialogs and tabs hold it (node chains of
// the stored records) and its writers. The stored format and the reader are
// in framework/custom_paper_list.h; everything here reads through that one
// reader.
//
// A chain is reached through a head node the owner keeps; the first entry is
// the head's pNext. Only the record part of a node is stored: 48 bytes in
// the narrow form, 80 bytes in the wide one (a Vietnamese UI).
//
// Where the values are written follows the reader's rule: in the user's
// branch on a client of a shared printer whose pdMain asks for per-user
// sizes (+4634), nowhere on a client without that option (such a client
// cannot edit the list), else in the printer data through a handle with full
// printer access. The records are written first and the count last, and both
// writes are checked, so a failed write never leaves a count that names
// records that were not written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/custom_paper_list.h"
#include "platform/types.h"

class CApiPrinterData;

struct CPSRecord {
  char szName[32];   // multi-byte, terminated within the field
  int32_t nWidth;
  int32_t nLength;
  int32_t nUnit;     // 2: tenths of a millimetre; 0 (and readers: any other): thousandths of an inch
  int32_t bSelected;
};
static_assert(sizeof(CPSRecord) == kCustomPaperNarrowSize, "narrow record");

struct CPSRecordW {
  char16_t wszName[32];
  int32_t nWidth;
  int32_t nLength;
  int32_t nUnit;
  int32_t bSelected;
};
static_assert(sizeof(CPSRecordW) == kCustomPaperWideSize, "wide record");

struct CPSNode {
  CPSRecord rec{};
  BYTE reserved[8] = {};  // not used by the list
  CPSNode* pNext = nullptr;
};

struct CPSNodeW {
  CPSRecordW rec{};
  BYTE reserved[8] = {};
  CPSNodeW* pNext = nullptr;
};

constexpr int32_t kCpsUnitInch = 0;
constexpr int32_t kCpsUnitMm = 2;

// ---- Chains -----------------------------------------------------------------------

// Appends a copy of rec at the end of the chain; the new node, or null when
// no memory could be had (the chain is then unchanged).
CPSNode* CpsAppend(CPSNode* pHead, const CPSRecord& rec);
CPSNodeW* CpsAppend(CPSNodeW* pHead, const CPSRecordW& rec);
// The n-th entry (from 0) after the head, or null.
CPSNode* CpsNth(CPSNode* pHead, size_t n);
CPSNodeW* CpsNth(CPSNodeW* pHead, size_t n);
// The number of entries after the head.
size_t CpsCount(const CPSNode* pHead);
size_t CpsCount(const CPSNodeW* pHead);
// Frees every entry after the head and leaves the head empty.
void CpsFree(CPSNode* pHead);
void CpsFree(CPSNodeW* pHead);

// Replaces the chain after the head by the stored list (read through the
// one reader, from the place chosen for pMain's per-user option). A list
// stored in the other form is taken over with its names converted through
// the ANSI code page. False when nothing could be read (an empty chain).
bool LoadCPSList(CApiPrinterData* pPrinterData, const PDMAIN* pMain, CPSNode* pHead);
bool LoadCPSListW(CApiPrinterData* pPrinterData, const PDMAIN* pMain, CPSNodeW* pHead);

// ---- Writers ----------------------------------------------------------------------

enum class CpsPlace { kPrinter, kUser, kNone };
// Where the list of this printer-data object is written (see above).
CpsPlace CustomPaperWritePlace(CApiPrinterData* pPrinterData, bool bPerUserOption);

// Writes a value; true when it was written.
using CpsValueWriter = bool (*)(void* pContext, LPCSTR pszName, DWORD dwType, const void* pData, DWORD cbData);
// The two values through one writer: "JtCPSData" (cbData bytes) first, then
// "JtCPSCount"; false as soon as one write fails (the count is then not
// written).
bool WriteCustomPaperValues(CpsValueWriter write, void* pContext, const void* pData, DWORD cbData, DWORD dwCount);

// Writes count records taken from the chain after pHead (a shorter chain
// leaves zeroed records at the end). True when everything was written, or
// when the place is kNone (nothing to write there). A null head or a count
// below 1 writes the empty list (as SaveEmptyCPSList) and answers false.
bool SaveCPSList(CApiPrinterData* pPrinterData, bool bPerUserOption, const CPSNode* pHead, INT nCount);
bool SaveCPSListW(CApiPrinterData* pPrinterData, bool bPerUserOption, const CPSNodeW* pHead, INT nCount);
// Writes "JtCPSCount" = 0 alone; "JtCPSData" keeps its bytes (readers go by
// the count). True when written (or nothing to write).
bool SaveEmptyCPSList(CApiPrinterData* pPrinterData, bool bPerUserOption);
