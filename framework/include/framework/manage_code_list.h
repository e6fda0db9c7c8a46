// The printer's stored management-code list, as the settings object and the
// job-time print-option dialog both keep it in the printer's driver data: a
// count ("JtManageListCount") and the wide records (one value, count records
// of ManageCodeEntry), with the older narrow records still read. The stored
// records are outside input: ReadManageCodeRecord takes from one only what
// its bytes reach and ends every text within its field, and
// WriteManageCodeRecord is the one form they are written in.
#pragma once

#include <cstddef>

#include "platform/types.h"

#pragma pack(push, 1)

// One management code: code, description and up to 100 Windows user names
// to which the code is assigned (UTF-16, zero-terminated). The stored form
// is an array of these records; pad and link are zero there.
struct ManageCodeEntry {
  WCHAR szCode[9];              // +0     at most 8 characters
  WCHAR szDescription[33];      // +18    at most 32 characters
  WCHAR szUserNames[100][128];  // +84    the used slots first; an empty slot ends them
  DWORD dwPad;                  // +25684
  ULONGLONG qwLink;             // +25688 zero (the in-memory chain is kept apart)
};

// The older narrow record (56 bytes, the dialog's code page), in its two
// layouts: the chunk layout (code in 9 bytes) and the single-value layout
// (code in 8 bytes).
struct LegacyManageCodeChunkRecord {
  CHAR szCode[9];          // +0
  CHAR szDescription[47];  // +9
};
struct LegacyManageCodeSingleRecord {
  CHAR szCode[8];          // +0
  CHAR szDescription[48];  // +8
};

#pragma pack(pop)

static_assert(sizeof(ManageCodeEntry) == 25696);
static_assert(offsetof(ManageCodeEntry, szCode) == 0);
static_assert(offsetof(ManageCodeEntry, szDescription) == 18);
static_assert(offsetof(ManageCodeEntry, szUserNames) == 84);
static_assert(offsetof(ManageCodeEntry, dwPad) == 25684);
static_assert(offsetof(ManageCodeEntry, qwLink) == 25688);
static_assert(sizeof(LegacyManageCodeChunkRecord) == 56);
static_assert(sizeof(LegacyManageCodeSingleRecord) == 56);
static_assert(offsetof(LegacyManageCodeChunkRecord, szDescription) == 9);
static_assert(offsetof(LegacyManageCodeSingleRecord, szDescription) == 8);

inline constexpr DWORD kManageCodeEntrySize = sizeof(ManageCodeEntry);
inline constexpr DWORD kLegacyManageCodeSize = 56;
inline constexpr DWORD kManageCodesPerChunk = 100;
inline constexpr INT kManageCodeUserSlots = 100;
inline constexpr char kManageListCountValue[] = "JtManageListCount";

// One stored wide record into *pEntry, of which cbRecord bytes are there
// (fields past them stay empty): a code or description that does not end
// within its field is left empty, a user name is cut to its slot, and the
// user names end at the first empty slot. Pad and link are zero.
void ReadManageCodeRecord(const BYTE* pRecord, size_t cbRecord, ManageCodeEntry* pEntry);

// The entry in its stored form into the kManageCodeEntrySize bytes at
// pRecord, with the same rules: every text ended within its field, the user
// names up to the first empty slot, every other byte zero.
void WriteManageCodeRecord(const ManageCodeEntry& entry, BYTE* pRecord);
