// The Device tab's application links to printing profiles: rebuilt from the
// printer's profile table whenever the tab applies (control_set_device.h).
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "uifeat/profile_module.h"
#include "device/control_set_device.h"
#include "framework/debug.h"
#include "framework/module_entry.h"
#include "framework/module_mgr.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "profiles/jtprofzvp.h"
#include "uifeat/profile_module.h"

namespace {

// Clears the whole field before copying at most N - 1 bytes, so the text ends in a zero byte and
// no leftover bytes reach the link records that SaveAppLinks stores as raw memory. A null source
// leaves the field empty.
template <size_t N>
void PutText(char (&dst)[N], const char* src) {
  std::memset(dst, 0, N);
  const size_t n = src ? strnlen(src, N - 1) : 0;
  if (n) std::memcpy(dst, src, n);
}

// Orders two strings by unsigned bytes after folding only A to Z, so accented or multi-byte
// characters compare by their raw values. "abc" against "ABD" stops at the third byte and gives 99
// - 100 = -1.
int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca += 32;
    if (cb >= 'A' && cb <= 'Z') cb += 32;
    if (ca != cb || !ca) return ca - cb;
  }
}

}  // namespace

// Returns a store the caller must delete, or null when a step fails. The module handle is kept for
// later calls and freed in the destructor, so a store must be deleted before this object goes.
CApiJTPROFZVP* CControlSetDevice::CreateProfileStore() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return nullptr;
  if (!m_hProfileModule) {
    m_hProfileModule = zv::uifeat::LoadProfileModule(pd);
    if (!m_hProfileModule) return nullptr;
  }
  auto pfnGetClass = reinterpret_cast<PFN_PROFILE_GET_CLASS>(GetProcAddress(m_hProfileModule, "GetClass"));
  if (!pfnGetClass) return nullptr;
  auto* pStore = static_cast<CApiJTPROFZVP*>(pfnGetClass(kProfileFileStoreClass, 14));
  if (!pStore) return nullptr;
  pStore->Init(nullptr, pd->GetFullPrinterName(), INVALID_HANDLE_VALUE, GetSheetManager());
  return pStore;
}

// Reads the table in two passes, first for the count and then for the records. A table already
// held counts as loaded and is not read again, which is why PruneAppLinks drops it at the end of a
// run.
bool CControlSetDevice::LoadProfileTable() {
  if (m_pProfiles) return true;
  m_nProfiles = 0;
  CApiJTPROFZVP* pStore = CreateProfileStore();
  if (!pStore) return false;
  // The table through the store's own reader: the store class is compiled
  // into this library and the profile module from the same code.
  auto* pTable = static_cast<JTPROFZVP*>(pStore);
  INT n = 0;
  if (!pTable->ReadProfileTable(nullptr, &n) || n <= 0) {
    delete pStore;
    return false;
  }
  n = std::min(n, kMaxProfiles);
  std::unique_ptr<ProfileTableRecord[]> records(new (std::nothrow) ProfileTableRecord[static_cast<size_t>(n)]());
  if (!records) {
    delete pStore;
    return false;
  }
  INT nRead = n;
  const bool bRead = pTable->ReadProfileTable(records.get(), &nRead);
  delete pStore;
  if (!bRead || nRead <= 0) return false;
  m_pProfiles = std::move(records);
  // The second read reports its own count. Holding it to the allocated n keeps later loops inside
  // the array, even if the table grew between the two reads.
  m_nProfiles = std::min(nRead, n);
  return true;
}

// Frees the empty head node together with the links and zeroes the count, so InsertAppLinkNode
// refuses to work until a new head is made.
void CControlSetDevice::FreeLinkList() {
  AppLinkNode* p = m_pLinkList;
  while (p) {
    AppLinkNode* pNext = p->pNext;
    delete p;
    p = pNext;
  }
  m_pLinkList = nullptr;
  m_nLinks = 0;
}

// Inserts a link behind the empty head node, in order of application name without regard to case.
// Equal names keep their order of arrival because the walk also passes equal entries: "calc" added
// after "Calc" lands behind it. Returns null without touching the list if a text or the head is
// missing or memory runs out.
CControlSetDevice::AppLinkNode* CControlSetDevice::InsertAppLinkNode(LPCSTR pszAppName, LPCSTR pszAppFile,
                                                                     LPCSTR pszDescription, LPCSTR pszProfile,
                                                                     INT nIndex, BYTE bFlag) {
  if (!pszAppName || !pszAppFile || !pszDescription || !pszProfile || !m_pLinkList) return nullptr;
  auto* pNode = new (std::nothrow) AppLinkNode{};
  if (!pNode) return nullptr;
  PutText(pNode->link.szAppName, pszAppName);
  PutText(pNode->link.szAppFileName, pszAppFile);
  PutText(pNode->link.szProfileDescription, pszDescription);
  PutText(pNode->link.szProfileName, pszProfile);
  pNode->link.nProfileIndex = nIndex;
  pNode->link.nFlag = bFlag;
  AppLinkNode* pAt = m_pLinkList;
  while (pAt->pNext && CompareNoCase(pAt->pNext->link.szAppName, pNode->link.szAppName) <= 0) pAt = pAt->pNext;
  pNode->pNext = pAt->pNext;
  pAt->pNext = pNode;
  return pNode;
}

// Rebuilds the stored links from those whose profile index still matches a named record in the
// profile table, taking description and profile name afresh from that record. Without a readable
// table it returns early and the stored links stay as they are.
void CControlSetDevice::PruneAppLinks() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !LoadProfileTable()) return;
  DWORD dwCount = 0;
  DWORD cb = sizeof(dwCount);
  std::vector<BYTE> links;
  if (pd->GetPrinterRegData(kProfileAppCountValue, &dwCount, &cb) && cb > 0 && dwCount > 0) {
    DWORD cbData = 0;
    pd->GetPrinterRegData(kProfileAppDataValue, nullptr, &cbData);
    if (cbData > 0) {
      // Whole records within both the count and the stored size.
      links.assign(cbData, 0);
      DWORD cbRead = cbData;
      if (!pd->GetPrinterRegData(kProfileAppDataValue, links.data(), &cbRead)) links.clear();
      // The smallest of the three sizes is rounded down to whole records: a count of 3 over bytes
      // for two and a half records keeps 2.
      links.resize(std::min<size_t>({links.size(), cbRead, size_t{dwCount} * kProfileAppLinkSize}) /
                   kProfileAppLinkSize * kProfileAppLinkSize);
    }
  }
  if (links.empty()) {
    m_pProfiles.reset();
    m_nProfiles = 0;
    return;
  }
  FreeLinkList();
  m_pLinkList = new (std::nothrow) AppLinkNode{};
  bool bComplete = m_pLinkList != nullptr;
  const bool bHideFactory = m_pPrinterSetup && (m_pPrinterSetup->dwProfileFlags & 1u);
  for (size_t off = 0; bComplete && off + kProfileAppLinkSize <= links.size(); off += kProfileAppLinkSize) {
    ProfileAppLink l;
    std::memcpy(&l, links.data() + off, sizeof(l));
    // Stored bytes need not hold a terminator, so both names are cut at 31 characters before they
    // are used as strings.
    l.szAppName[31] = 0;
    l.szAppFileName[31] = 0;
    if (bHideFactory && l.nProfileIndex == 0) continue;
    for (INT j = 0; j < m_nProfiles && bComplete; ++j) {
      const ProfileTableRecord& r = m_pProfiles[static_cast<size_t>(j)];
      if (r.nRegNum != l.nProfileIndex || r.szName[0] == 0) continue;
      if (!InsertAppLinkNode(l.szAppName, l.szAppFileName, r.szDescription, r.szName, l.nProfileIndex,
                             static_cast<BYTE>(l.nFlag & 0xFF)))
        bComplete = false;
      else
        ++m_nLinks;
    }
  }
  // Saving is skipped when an allocation failed part way, so an incomplete list never replaces the
  // stored one.
  if (bComplete && !SaveAppLinks()) DebugPrint("CControlSetDevice::PruneAppLinks(): the links were not stored\n");
  FreeLinkList();
  m_pProfiles.reset();
  m_nProfiles = 0;
}

// Writes the list, without its head node, as one packed block. On a client whose main block sets
// bProfilesPerUser the values go to the user's registry data, otherwise to the printer's.
bool CControlSetDevice::SaveAppLinks() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  const bool bUser = pd->IsThisClient() && GetMainBlock() && GetMainBlock()->bProfilesPerUser != 0;
  std::vector<BYTE> data;
  try {
    data.assign(static_cast<size_t>(std::max(m_nLinks, 0)) * kProfileAppLinkSize, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t i = 0;
  for (AppLinkNode* p = m_pLinkList ? m_pLinkList->pNext : nullptr; p && i < data.size() / kProfileAppLinkSize;
       p = p->pNext, ++i)
    std::memcpy(data.data() + i * kProfileAppLinkSize, &p->link, kProfileAppLinkSize);
  const DWORD dwCount = static_cast<DWORD>(i);
  // The records first, then their count: a failed write never leaves a
  // count over records that are not there.
  auto write = [&](LPCSTR pszName, DWORD dwType, const void* pv, DWORD cb) {
    return bUser ? pd->SetUserReg(pszName, pv, dwType, cb) : pd->SetPrinterRegData(pszName, dwType, pv, cb);
  };
  // An empty vector may have a null data pointer, so an empty list is written as zero bytes from
  // this address instead.
  static const BYTE kNone = 0;
  if (!write(kProfileAppDataValue, REG_BINARY, data.empty() ? &kNone : data.data(), static_cast<DWORD>(data.size())))
    return false;
  return write(kProfileAppCountValue, REG_DWORD, &dwCount, sizeof(dwCount));
}
