// The printer's list of user boxes (the device's document boxes a user can
// print into), read from the printer data into a singly linked list.
//
// Values: "JtUBOXCount" (else "UBOXCount") holds the number of entries;
// the entries are kept in chunks of 1000 named "JtUBOXData2A",
// "JtUBOXData2B", ... ("JtUBOXData2" for a chunk whose lettered value is
// missing), or in the older single value "JtUBOXData" (else "UBOXData").
#pragma once

#include <cstddef>

#include "platform/types.h"

class CApiPrinterData;
class CApiPrintJob;

#pragma pack(push, 1)
struct UserBoxEntry {
  WCHAR szBoxName[65];       // at most 64 characters
  WCHAR szBoxUserName[129];  // the box's owner, at most 128 characters
  char szBoxNumber[5];       // 4 digits
  char szBoxPassword[17];    // as the box list stores it
  BYTE bPasswordCheck;       // the box is protected by its password
  BYTE bShared;              // the box is open to all users
  BYTE bThirdFlag;           // copied, not read here
  BYTE bPadding;
};
#pragma pack(pop)
static_assert(sizeof(UserBoxEntry) == 414);
static_assert(offsetof(UserBoxEntry, szBoxUserName) == 130);
static_assert(offsetof(UserBoxEntry, szBoxNumber) == 388);
static_assert(offsetof(UserBoxEntry, szBoxPassword) == 393);
static_assert(offsetof(UserBoxEntry, bPasswordCheck) == 410);

struct UserBoxNode {
  UserBoxEntry entry;
  UserBoxNode* pNext;
};

// Reads the list (freeing what *ppHead held). False when no count can be
// read, the count is 0 (the list is then empty), or a read or allocation
// fails (entries read before stay in the list).
bool LoadUserBoxList(CApiPrinterData* pPrinterData, UserBoxNode** ppHead);
bool LoadUserBoxList(CApiPrintJob* pJob, UserBoxNode** ppHead);
// Copies the entry into a new node at the end; false when memory runs out.
bool AppendUserBox(const UserBoxEntry* pEntry, UserBoxNode** ppHead);
// Copies the texts (each cut and terminated within its field) and the flags.
void CopyUserBoxEntry(UserBoxEntry* pDest, const UserBoxEntry* pSrc);
// The first box of the user (box user name equal without letter case),
// looking only at shared boxes unless the printer's setup record says that
// every box counts; null when none.
UserBoxNode* FindUserBoxOfUser(CApiPrinterData* pPrinterData, UserBoxNode* pHead, LPCWSTR pszUserName);
DWORD CountUserBoxesOfUser(CApiPrinterData* pPrinterData, LPCWSTR pszUserName, const UserBoxNode* pHead);
bool HasSharedUserBox(const UserBoxNode* pHead);
void FreeUserBoxList(UserBoxNode** ppHead);
