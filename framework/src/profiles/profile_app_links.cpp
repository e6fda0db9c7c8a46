// Reading and writing the application bindings (profile_app_links.h).
#include "framework/profile_app_links.h"

#include <algorithm>
#include <cstring>

#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/transaction.h"

namespace profile_app_links {
namespace {

// A stored value larger than this is not read (25 bindings fit many times).
constexpr DWORD kMaxStoredBytes = 1024u * 1024u;

int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int ca = static_cast<unsigned char>(*a >= 'A' && *a <= 'Z' ? *a + ('a' - 'A') : *a);
    const int cb = static_cast<unsigned char>(*b >= 'A' && *b <= 'Z' ? *b + ('a' - 'A') : *b);
    if (ca != cb || ca == 0) return ca - cb;
  }
}

bool ReadValue(CApiPrinterData* pd, bool bUser, LPCSTR pszName, LPVOID pData, DWORD* pcb) {
  return bUser ? pd->GetUserReg(pszName, pData, pcb) : pd->GetPrinterRegData(pszName, pData, pcb);
}

bool WriteValue(CApiPrinterData* pd, bool bUser, LPCSTR pszName, DWORD dwType, LPCVOID pData, DWORD cb) {
  return bUser ? pd->SetUserReg(pszName, pData, dwType, cb) : pd->SetPrinterRegData(pszName, dwType, pData, cb);
}

}  // namespace

std::vector<ProfileAppLink> Parse(const BYTE* pData, size_t cbData, DWORD dwCount) {
  std::vector<ProfileAppLink> out;
  if (!pData) return out;
  const size_t n = std::min<size_t>(dwCount, cbData / kProfileAppLinkSize);
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    ProfileAppLink& l = out[i];
    std::memcpy(&l, pData + i * kProfileAppLinkSize, kProfileAppLinkSize);
    l.szProfileName[sizeof(l.szProfileName) - 1] = 0;
    l.szProfileDescription[sizeof(l.szProfileDescription) - 1] = 0;
    l.szAppName[sizeof(l.szAppName) - 1] = 0;
    l.szAppFileName[sizeof(l.szAppFileName) - 1] = 0;
  }
  return out;
}

std::vector<ProfileAppLink> Read(CApiPrinterData* pd, bool bUserStore) {
  if (!pd) return {};
  DWORD dwCount = 0;
  DWORD cb = sizeof(dwCount);
  if (!ReadValue(pd, bUserStore, kProfileAppCountValue, &dwCount, &cb) || cb == 0 || dwCount == 0) return {};
  DWORD cbData = 0;
  ReadValue(pd, bUserStore, kProfileAppDataValue, nullptr, &cbData);
  if (cbData == 0 || cbData > kMaxStoredBytes) return {};
  std::vector<BYTE> data(cbData, 0);
  if (!ReadValue(pd, bUserStore, kProfileAppDataValue, data.data(), &cbData)) return {};
  return Parse(data.data(), std::min<size_t>(cbData, data.size()), dwCount);
}

std::vector<BYTE> Serialize(const std::vector<ProfileAppLink>& links) {
  const size_t n = std::min(links.size(), kMaxLinks);
  std::vector<BYTE> data(n * kProfileAppLinkSize, 0);
  for (size_t i = 0; i < n; ++i) std::memcpy(data.data() + i * kProfileAppLinkSize, &links[i], kProfileAppLinkSize);
  return data;
}

bool Write(CApiPrinterData* pd, bool bUserStore, const std::vector<ProfileAppLink>& links) {
  if (!pd) return false;
  const std::vector<BYTE> data = Serialize(links);
  const size_t n = data.size() / kProfileAppLinkSize;
  zv::state::StoreTransaction transaction;
  // No bindings: the count alone says so; the records stay as they were.
  if (n && !WriteValue(pd, bUserStore, kProfileAppDataValue, REG_BINARY, data.data(), static_cast<DWORD>(data.size())))
    return false;  // the transaction undoes what was written
  const DWORD dwCount = static_cast<DWORD>(n);
  if (!WriteValue(pd, bUserStore, kProfileAppCountValue, REG_DWORD, &dwCount, sizeof(dwCount))) return false;
  return transaction.Status() != ERROR_SUCCESS || transaction.Commit() == ERROR_SUCCESS;
}

bool UsesUserStore(CApiPrinterData* pd) {
  if (!pd || !pd->IsThisClient()) return false;
  const PrivateBlockHeader* p = pd->GetMainPrivateData();
  return p && p->dwSize >= sizeof(PDMAIN) && reinterpret_cast<const PDMAIN*>(p)->bProfilesPerUser != 0;
}

bool Insert(std::vector<ProfileAppLink>* pLinks, const ProfileAppLink& link) {
  if (!pLinks || pLinks->size() >= kMaxLinks) return false;
  auto at = std::find_if(pLinks->begin(), pLinks->end(), [&](const ProfileAppLink& l) {
    return CompareNoCase(l.szAppName, link.szAppName) > 0;
  });
  pLinks->insert(at, link);
  return true;
}

}  // namespace profile_app_links
