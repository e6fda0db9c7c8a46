// The profile store (profile_store.h).
#include "profile/profile_store.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "platform/registry.h"
#include "platform/transaction.h"

namespace {

// Copies the whole array whatever its text length, so src must have N readable bytes. The last
// byte is given up for the terminator.
template <size_t N>
void CopyTerminated(char (&dst)[N], const char* src) {
  std::memcpy(dst, src, N);
  dst[N - 1] = 0;
}

bool IsValidHandle(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

}  // namespace

// The number of records taken is the smallest of the stored count, kMaxProfiles and the whole
// records in the data: a count of 5 over bytes for three and a half records gives at most 3.
// Entries of out beyond the returned number are not touched.
DWORD ParseProfileTable(const BYTE* pData, DWORD cb, DWORD dwCount, ProfileTableRecord (&out)[kMaxProfiles]) {
  if (!pData) return 0;
  DWORD n = dwCount;
  if (n > static_cast<DWORD>(kMaxProfiles)) n = kMaxProfiles;
  if (n > cb / kProfileTableRecordSize) n = cb / kProfileTableRecordSize;
  for (DWORD i = 0; i < n; ++i) {
    std::memcpy(&out[i], pData + i * kProfileTableRecordSize, kProfileTableRecordSize);
    // A stored text may fill its field to the last byte; ending it here keeps later string calls
    // inside the field.
    out[i].szName[sizeof(out[i].szName) - 1] = 0;
    out[i].szDescription[sizeof(out[i].szDescription) - 1] = 0;
  }
  return n;
}

CProfilLinkFromToReg::CProfilLinkFromToReg() = default;

CProfilLinkFromToReg::CProfilLinkFromToReg(LPVOID pdMain, DEVMODEW* pDevMode, CApiPrinterData* pPrinterData,
                                           CApiCtrlSetCollection* pOwner, INT nPageFlag) {
  Init(pdMain, pDevMode, pPrinterData, pOwner, nPageFlag);
}

CProfilLinkFromToReg::~CProfilLinkFromToReg() { FreeList(); }

// Frees the head along with the profiles, so node pointers handed out earlier are dead afterwards
// and EnsureHead must run before nodes are added again.
void CProfilLinkFromToReg::FreeList() {
  ProfileListNode* p = m_pHead;
  while (p) {
    ProfileListNode* pNext = p->pNext;
    delete p;
    p = pNext;
  }
  m_pHead = nullptr;
}

// The head is an empty node that stands for no profile. Profiles start at m_pHead->pNext, which
// lets insertion, moving and removal treat the first profile like the others.
bool CProfilLinkFromToReg::EnsureHead() {
  if (!m_pHead) m_pHead = new (std::nothrow) ProfileListNode{};
  return m_pHead != nullptr;
}

// With an owner, the owner's printer data takes the place of the pointer passed in. The pointers
// are only borrowed: the destructor frees nothing but the list.
CApiProfilLinkFromToReg* CProfilLinkFromToReg::Init(LPVOID pdMain, DEVMODEW* pDevMode, CApiPrinterData* pPrinterData,
                                                    CApiCtrlSetCollection* pOwner, INT /*nPageFlag*/) {
  m_pdMain = static_cast<PDMAIN*>(pdMain);
  m_pDevMode = pDevMode;
  m_pPrinterData = pPrinterData;
  m_pOwner = pOwner;
  if (pOwner) {
    m_pPrinterData = pOwner->GetPrinterData();
    // ProfilesPerUser reads m_pdMain, so this has to come after that pointer is set.
    m_bServerStore = !ProfilesPerUser();
  } else {
    m_bServerStore = false;
  }
  return this;
}

bool CProfilLinkFromToReg::ProfilesPerUser() const { return m_pdMain && m_pdMain->bProfilesPerUser != 0; }

// Only a client can use the user's store. The PDMAIN flag is asked again on each call, so
// switching it on after Init moves a client to the user's store even though m_bServerStore is
// still true.
bool CProfilLinkFromToReg::UsesUserStore() {
  if (!m_pPrinterData || !m_pPrinterData->IsThisClient()) return false;
  return !(m_bServerStore && !ProfilesPerUser());
}

bool CProfilLinkFromToReg::ReadValue(LPCSTR pszName, LPVOID pData, DWORD* pcb, bool bUser) {
  if (!m_pPrinterData) return false;
  return bUser ? m_pPrinterData->GetUserReg(pszName, pData, pcb)
               : m_pPrinterData->GetPrinterRegData(pszName, pData, pcb);
}

bool CProfilLinkFromToReg::WriteValue(LPCSTR pszName, DWORD dwType, LPCVOID pData, DWORD cb, bool bUser) {
  if (!m_pPrinterData) return false;
  if (bUser) return m_pPrinterData->SetUserReg(pszName, pData, dwType, cb);
  // The printer's own data: only with a handle that may write it, never
  // from a client of a shared printer.
  if (m_pPrinterData->IsThisClient()) return false;
  HANDLE hPrinter = m_pPrinterData->GetOwnHandle();
  if (!IsValidHandle(hPrinter)) return false;
  return m_pPrinterData->SetPrinterReg(pszName, dwType, pData, cb, hPrinter);
}

// Sets m_nCount to the stored count, which can differ from the nodes in memory. A failed read or a
// value of the wrong size counts as 0.
INT CProfilLinkFromToReg::GetProfileCount() {
  DWORD dwCount = 0;
  DWORD cb = sizeof(dwCount);
  if (!ReadValue(kProfileCountValue, &dwCount, &cb, UsesUserStore()) || cb != sizeof(dwCount)) dwCount = 0;
  m_nCount = static_cast<INT>(dwCount);
  return m_nCount;
}

// The old list is gone before anything is read, so a false return does not bring it back. False
// also covers a store that holds no profiles.
bool CProfilLinkFromToReg::LoadProfiles() {
  FreeList();
  // AddProfile counts up from here, so after a load m_nCount is the number of nodes made, not the
  // stored count.
  m_nCount = 0;
  if (!EnsureHead()) return false;
  const bool bUser = UsesUserStore();
  DWORD dwCount = 0;
  DWORD cb = sizeof(dwCount);
  if (!ReadValue(kProfileCountValue, &dwCount, &cb, bUser) || cb != sizeof(dwCount) || dwCount == 0) return false;
  DWORD cbData = 0;
  // Asks for the size only. The result is not needed, since a failure that leaves cbData at 0 is
  // caught by the next line.
  ReadValue(kProfileDataValue, nullptr, &cbData, bUser);
  if (cbData == 0) return false;
  std::vector<BYTE> data(cbData, 0);
  DWORD cbRead = cbData;
  if (!ReadValue(kProfileDataValue, data.data(), &cbRead, bUser)) return false;
  // If the second read gives fewer bytes than announced, the zero-filled rest must go, or it would
  // be parsed as empty records.
  if (cbRead < cbData) data.resize(cbRead);
  if (dwCount > cbRead / kProfileTableRecordSize) {
    DebugPrint("CProfilLinkFromToReg::LoadProfiles(): the count %lu is more than the %lu records stored\n",
               static_cast<unsigned long>(dwCount), static_cast<unsigned long>(cbRead / kProfileTableRecordSize));
  }
  ProfileTableRecord records[kMaxProfiles];
  const DWORD n = ParseProfileTable(data.data(), static_cast<DWORD>(data.size()), dwCount, records);
  for (DWORD i = 0; i < n; ++i) {
    if (!AddProfile(&records[i], bUser ? 1 : 0)) return false;
  }
  return true;
}

// The list goes to the store that LoadProfiles reads, in list order. An empty list is not written:
// the call returns false and the stored table stays.
bool CProfilLinkFromToReg::SaveProfiles() {
  // The count stored is the number of records written: the list as it is
  // now, never more than the table's room.
  INT nCount = CountNodes();
  if (nCount > kMaxProfiles) nCount = kMaxProfiles;
  m_nCount = nCount;
  if (nCount == 0 || !m_pPrinterData) return false;
  const bool bUser = UsesUserStore();
  if (!bUser && m_pPrinterData->IsThisClient()) return false;  // the server's list is not the client's to write

  std::vector<BYTE> table(static_cast<size_t>(nCount) * kProfileTableRecordSize, 0);
  INT i = 0;
  for (ProfileListNode* p = m_pHead ? m_pHead->pNext : nullptr; p && i < nCount; p = p->pNext, ++i) {
    ProfileTableRecord r{};
    std::memcpy(r.szName, p->strProfileName, sizeof(r.szName));
    std::memcpy(r.szDescription, p->strProfileInfo, sizeof(r.szDescription));
    r.nIcon = p->nProfileIcon;
    r.dwIconColor = p->rgbIconColor;
    r.nRegNum = p->nProfRegNum;
    std::memcpy(table.data() + static_cast<size_t>(i) * kProfileTableRecordSize, &r, sizeof(r));
  }

  // Table and count are two values that must agree, so both writes sit in one transaction and
  // become valid together at Commit.
  zv::state::StoreTransaction transaction;
  const DWORD dwCount = static_cast<DWORD>(nCount);
  if (!WriteValue(kProfileDataValue, REG_BINARY, table.data(), static_cast<DWORD>(table.size()), bUser) ||
      !WriteValue(kProfileCountValue, REG_DWORD, &dwCount, sizeof(dwCount), bUser)) {
    DebugPrint("CProfilLinkFromToReg::SaveProfiles(): the profile list could not be written; it is left as it was\n");
    return false;  // the transaction undoes the part that was written
  }
  const LONG rc = transaction.Commit();
  if (rc != ERROR_SUCCESS) {
    DebugPrint("CProfilLinkFromToReg::SaveProfiles(): the profile list was not stored (%ld)\n",
               static_cast<long>(rc));
    return false;
  }
  // The change marks are cleared only once the commit has succeeded; after a failed save they
  // still stand.
  m_bAdded = false;
  m_bRemoved = false;
  m_nPending = 0;
  return true;
}

ProfileListNode* CProfilLinkFromToReg::GetListHead() { return m_pHead; }

// Starts behind the head, so an empty name cannot match the head's blank one. Case counts. The
// node returned still belongs to the list.
ProfileListNode* CProfilLinkFromToReg::FindProfile(LPCSTR pszName) {
  if (!pszName || !m_pHead) return nullptr;
  for (ProfileListNode* p = m_pHead->pNext; p; p = p->pNext) {
    if (std::strncmp(p->strProfileName, pszName, sizeof(p->strProfileName)) == 0) return p;
  }
  return nullptr;
}

// Appends at the end, which keeps the order of the stored table. Names are not checked for
// duplicates; with two alike, FindProfile returns the earlier one. The list owns the returned
// node.
ProfileListNode* CProfilLinkFromToReg::AddProfile(const ProfileTableRecord* pRecord, INT /*nStoreKind*/) {
  if (!pRecord || !EnsureHead()) return nullptr;
  auto* pNode = new (std::nothrow) ProfileListNode{};
  if (!pNode) return nullptr;
  CopyTerminated(pNode->strProfileName, pRecord->szName);
  CopyTerminated(pNode->strProfileInfo, pRecord->szDescription);
  pNode->nProfileIcon = pRecord->nIcon;
  pNode->rgbIconColor = pRecord->dwIconColor;
  pNode->nProfRegNum = pRecord->nRegNum;
  ProfileListNode* pLast = m_pHead;
  while (pLast->pNext) pLast = pLast->pNext;
  pLast->pNext = pNode;
  ++m_nCount;
  m_bAdded = true;
  return pNode;
}

CApiProfilLinkFromToReg* CProfilLinkFromToReg::SetRemoved(bool bRemoved) {
  m_bRemoved = bRemoved;
  return this;
}

CApiProfilLinkFromToReg* CProfilLinkFromToReg::SetAdded(bool bAdded) {
  m_bAdded = bAdded;
  return this;
}

// Puts pszName directly behind pszAfter, or first when pszAfter is null or empty. With A, B, C,
// moving A behind C gives B, C, A. Returns 0 without a change if either name is not found.
INT CProfilLinkFromToReg::MoveProfile(LPCSTR pszName, LPCSTR pszAfter) {
  if (!pszName || !m_pHead) return 0;
  ProfileListNode* pPrev = m_pHead;
  while (pPrev->pNext && std::strncmp(pPrev->pNext->strProfileName, pszName, 32) != 0) pPrev = pPrev->pNext;
  ProfileListNode* pNode = pPrev->pNext;
  if (!pNode) return 0;
  ProfileListNode* pTarget = m_pHead;
  if (pszAfter && pszAfter[0]) {
    pTarget = nullptr;
    for (ProfileListNode* p = m_pHead->pNext; p; p = p->pNext) {
      // The node must not be its own target: it would end up pointing to itself, and a later walk
      // would never end.
      if (p != pNode && std::strncmp(p->strProfileName, pszAfter, 32) == 0) {
        pTarget = p;
        break;
      }
    }
    if (!pTarget) return 0;  // the list stays as it was
  }
  // Unlinking comes first. If the target is the node's present predecessor, its pNext then already
  // names the successor, and the node goes back where it was.
  pPrev->pNext = pNode->pNext;
  pNode->pNext = pTarget->pNext;
  pTarget->pNext = pNode;
  return 1;
}

// Frees the node, so pointers to it die here. Only the list in memory changes until SaveProfiles
// runs, and m_bRemoved is left to SetRemoved.
INT CProfilLinkFromToReg::RemoveProfile(LPCSTR pszName) {
  if (!pszName || !m_pHead) return 0;
  for (ProfileListNode* pPrev = m_pHead; pPrev->pNext; pPrev = pPrev->pNext) {
    ProfileListNode* p = pPrev->pNext;
    if (std::strncmp(p->strProfileName, pszName, sizeof(p->strProfileName)) == 0) {
      pPrev->pNext = p->pNext;
      delete p;
      --m_nCount;
      m_bAdded = false;
      return 1;
    }
  }
  return 0;
}

// The position counts from 0 without the head; -1 stands for a null or unknown name.
INT CProfilLinkFromToReg::GetProfileIndex(LPCSTR pszName) {
  if (!pszName || !m_pHead) return -1;
  INT i = 0;
  for (ProfileListNode* p = m_pHead->pNext; p; p = p->pNext, ++i) {
    if (std::strncmp(p->strProfileName, pszName, sizeof(p->strProfileName)) == 0) return i;
  }
  return -1;
}

// Gives the lowest number from 1 up that no node holds: with 1, 2 and 4 in use it is 3. Nothing is
// reserved, so a second call returns the same number until a node has taken it.
INT CProfilLinkFromToReg::GetAvailableRegNum() {
  auto used = [this](INT n) {
    for (ProfileListNode* p = m_pHead ? m_pHead->pNext : nullptr; p; p = p->pNext) {
      if (p->nProfRegNum == n) return true;
    }
    return false;
  };
  INT n = 1;
  while (used(n)) ++n;
  DebugPrint("GetAvailableRegNum = %d\n", n);
  return n;
}

// An nProfRegNum of 0 marks a profile that has no number yet, which is why GetAvailableRegNum
// starts at 1.
ProfileListNode* CProfilLinkFromToReg::FindUnregisteredProfile() {
  for (ProfileListNode* p = m_pHead ? m_pHead->pNext : nullptr; p; p = p->pNext) {
    if (p->nProfRegNum == 0) return p;
  }
  return nullptr;
}

// Walks the nodes instead of using m_nCount, which GetProfileCount may have set to the stored
// count.
INT CProfilLinkFromToReg::CountNodes() const {
  INT n = 0;
  for (ProfileListNode* p = m_pHead ? m_pHead->pNext : nullptr; p; p = p->pNext) ++n;
  return n;
}
