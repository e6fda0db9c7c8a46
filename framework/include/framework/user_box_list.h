// The printer's list of user boxes (the device's document boxes a user can
// print into), read from the printer data into a singly linked list.
//
// Values: "JtUBOXCount" (else "UBOXCount") holds the number of entries;
// the entries are kept in chunks of 1000 named "JtUBOXData2A",
// "JtUBOXData2B", ..., or whole in "JtUBOXData" (followed by "JtUBOXData2"
// when a save had to split it in two), else in the older "UBOXData".
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"

class CApiPrinterData;
class CApiPrintJob;

#pragma pack(push, 1)
struct UserBoxRecord {
  WCHAR szBoxName[65];       // at most 64 characters
  WCHAR szBoxUserName[129];  // the box's owner, at most 128 characters
  char szBoxNumber[5];       // 4 digits
  char szBoxPassword[17];    // as the box list stores it
  BYTE bPasswordCheck;       // the box is protected by its password
  BYTE bShared;              // the box is open to all users
  BYTE bCreatedAtPrint;      // 1: made by the job-time prompt
  BYTE bUnused;              // 0 in the records the driver writes
};
#pragma pack(pop)
static_assert(sizeof(UserBoxRecord) == 414);
static_assert(offsetof(UserBoxRecord, szBoxUserName) == 130);
static_assert(offsetof(UserBoxRecord, szBoxNumber) == 388);
static_assert(offsetof(UserBoxRecord, szBoxPassword) == 393);
static_assert(offsetof(UserBoxRecord, bPasswordCheck) == 410);
static_assert(offsetof(UserBoxRecord, bShared) == 411);
static_assert(offsetof(UserBoxRecord, bCreatedAtPrint) == 412);

struct UserBoxNode {
  UserBoxRecord entry;
  UserBoxNode* pNext;
};

// The stored number of entries ("JtUBOXCount", else "UBOXCount"); false
// when neither can be read.
bool ReadUserBoxCount(CApiPrinterData* pPrinterData, DWORD* pdwCount);
// Reads the list (freeing what *ppHead held). At most 26 chunks (26000
// records) are read, and a value gives no more records than its bytes reach
// (a record cut short keeps its missing fields empty). False when no count can be
// read, the count is 0 (the list is then empty), or a read or allocation
// fails (entries read before stay in the list).
bool LoadUserBoxList(CApiPrinterData* pPrinterData, UserBoxNode** ppHead);
bool LoadUserBoxList(CApiPrintJob* pJob, UserBoxNode** ppHead);
// Copies the entry into a new node at the end; false when memory runs out.
bool AppendUserBox(const UserBoxRecord* pEntry, UserBoxNode** ppHead);
// Copies the texts (each cut and terminated within its field) and the flags;
// a password in stored form is copied whole.
void CopyUserBoxRecord(UserBoxRecord* pDest, const UserBoxRecord* pSrc);
// The first box of the user (box user name equal without letter case),
// looking only at shared boxes unless the printer's setup record says that
// every box counts; null when none.
UserBoxNode* FindUserBoxOfUser(CApiPrinterData* pPrinterData, UserBoxNode* pHead, LPCWSTR pszUserName);
DWORD CountUserBoxesOfUser(CApiPrinterData* pPrinterData, LPCWSTR pszUserName, const UserBoxNode* pHead);
bool HasSharedUserBox(const UserBoxNode* pHead);
void FreeUserBoxList(UserBoxNode** ppHead);
// The box password of a record: stored form deciphered, or an older clear
// value bounded by its field. pszOut of cbOut bytes (18 always suffice),
// always terminated; false (empty) when it does not fit.
bool ReadUserBoxPassword(const UserBoxRecord* pRecord, LPSTR pszOut, size_t cbOut);
// Writes the password in stored form (an empty or null one clears the
// field); false, with the field cleared, for more than 16 characters.
bool WriteUserBoxPassword(UserBoxRecord* pRecord, LPCSTR pszPassword);

// ---- The stored form, entry by entry ---------------------------------------
// The same records (UserBoxRecord's layout) as raw bytes: "JtUBOXCount" and
// "JtUBOXData" as whole 414-byte entries (+0 box name,
// +130 user name, +388 box number, +393 password in stored form, +410
// verify flag, +411 listed flag): only whole entries, at most the stored
// count of them, the texts terminated inside their fields (the capabilities
// and the settings object read them so).
namespace zv {

inline constexpr size_t kUserBoxSize = sizeof(UserBoxRecord);
inline constexpr size_t kUserBoxNameAt = offsetof(UserBoxRecord, szBoxName),
                        kUserBoxNameChars = sizeof(UserBoxRecord::szBoxName) / sizeof(WCHAR);
inline constexpr size_t kUserBoxUserAt = offsetof(UserBoxRecord, szBoxUserName),
                        kUserBoxUserChars = sizeof(UserBoxRecord::szBoxUserName) / sizeof(WCHAR);
inline constexpr size_t kUserBoxNumberAt = offsetof(UserBoxRecord, szBoxNumber),
                        kUserBoxNumberSize = sizeof(UserBoxRecord::szBoxNumber);
inline constexpr size_t kUserBoxPasswordAt = offsetof(UserBoxRecord, szBoxPassword),
                        kUserBoxPasswordSize = sizeof(UserBoxRecord::szBoxPassword);
inline constexpr size_t kUserBoxVerifyAt = offsetof(UserBoxRecord, bPasswordCheck);
inline constexpr size_t kUserBoxListedAt = offsetof(UserBoxRecord, bShared);

inline constexpr char kUserBoxCountValue[] = "JtUBOXCount";
inline constexpr char kUserBoxDataValue[] = "JtUBOXData";

// Ends the entry's texts inside their fields.
void TerminateUserBoxTexts(BYTE* pBox);

// The whole entries of a stored value (cbData bytes), at most dwCount of
// them, terminated, appended to *pBoxes; the number taken.
size_t TakeUserBoxes(const BYTE* pData, size_t cbData, DWORD dwCount, std::vector<BYTE>* pBoxes);

// Reads the list through the printer data; the number of entries in
// *pBoxes, 0 when there is none. A count above dwMaxCount is cut to it.
DWORD LoadUserBoxes(CApiPrinterData* pPrinterData, DWORD dwMaxCount, std::vector<BYTE>* pBoxes);

}  // namespace zv
