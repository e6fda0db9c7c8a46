// The application bindings' upkeep and the colour-data reset after an apply
// (profile_app_upkeep.h).
#include "profile/profile_app_upkeep.h"

#include <algorithm>
#include <cstring>

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/profile_app_links.h"
#include "profile/manage_profile.h"
#include "profiles/jtprofzvp.h"

namespace {

// Keeps saved application-to-profile links in step with the profile table, and blanks saved colour
// data that a profile does not carry itself. A refresh settles which registry side to use, reads
// the table and the links, matches them by profile number and hands the resulting list to Write.
// The colour reset works on its own: it reads the value, asks a ManageProfile reader whether the
// profile stores one, and writes the value back on the side it was read from.
constexpr DWORD kSetupHideFactoryProfile = 1u << 0;  // dwProfileFlags
constexpr char kColorDataValue[] = "ZVColorData2";
constexpr DWORD kColorDataMax = 1728;

template <size_t N>
void CopyText(char (&dest)[N], const char* src, size_t cbSrc) {
  // The bound N - 1 leaves the last byte zero after the memset, so dest is terminated even when
  // src is cut or has no terminator within cbSrc.
  const size_t n = strnlen(src, std::min(cbSrc, N - 1));
  std::memset(dest, 0, N);
  std::memcpy(dest, src, n);
}

}  // namespace

// The number is the key: application names come from the link, while profile name and description
// are taken afresh from the table, so a renamed profile shows its new name. A link whose number
// has no named record drops out.
std::vector<ProfileAppLink> MatchAppLinksToTable(const std::vector<ProfileAppLink>& links,
                                                 const ProfileTableRecord* pTable, size_t nRecords,
                                                 bool bHideFactoryDefault) {
  std::vector<ProfileAppLink> out;
  if (!pTable) return out;
  for (const ProfileAppLink& link : links) {
    for (size_t j = 0; j < nRecords; ++j) {
      const ProfileTableRecord& r = pTable[j];
      if (r.nRegNum != link.nProfileIndex || r.szName[0] == 0) continue;
      if (bHideFactoryDefault && link.nProfileIndex == 0) continue;
      ProfileAppLink kept{};
      CopyText(kept.szAppName, link.szAppName, sizeof(link.szAppName));
      CopyText(kept.szAppFileName, link.szAppFileName, sizeof(link.szAppFileName));
      CopyText(kept.szProfileName, r.szName, sizeof(r.szName));
      CopyText(kept.szProfileDescription, r.szDescription, sizeof(r.szDescription));
      kept.nProfileIndex = link.nProfileIndex;
      // Bits above the low eight of the flag are not carried over.
      kept.nFlag = link.nFlag & 0xFF;
      // The table may name a number twice: each match is a binding, as
      // stored; the list limit ends it.
      if (!profile_app_links::Insert(&out, kept)) return out;
    }
  }
  return out;
}

bool RefreshApplicationProfiles(CApiPrinterData* pd, JTPROFZVP* pStore) {
  return RefreshApplicationProfilesIn(pd, pStore, profile_app_links::UsesUserStore(pd));
}

bool RefreshApplicationProfilesIn(CApiPrinterData* pd, JTPROFZVP* pStore, bool bUser) {
  if (!pd || !pStore) return false;
  INT n = 0;
  // Called with no buffer to learn the count; the next call fills the records.
  if (!pStore->ReadProfileTable(nullptr, &n) || n <= 0) return false;
  std::vector<ProfileTableRecord> table(static_cast<size_t>(n));
  if (!pStore->ReadProfileTable(table.data(), &n) || n <= 0) return false;
  // The second count may differ from the first: a smaller one trims the table, a larger one is
  // held to the records allocated.
  table.resize(std::min(table.size(), static_cast<size_t>(n)));
  const std::vector<ProfileAppLink> links = profile_app_links::Read(pd, bUser);
  // No links means nothing is written. Links that all fail to match are different: Write then gets
  // an empty list.
  if (links.empty()) return false;
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  const bool bHide = pSetup && (pSetup->dwProfileFlags & kSetupHideFactoryProfile);
  return profile_app_links::Write(pd, bUser, MatchAppLinksToTable(links, table.data(), table.size(), bHide));
}

void ResetColorDataSelection(CApiPrinterData* pd, const std::function<std::unique_ptr<ManageProfile>()>& makeReader,
                             LPCSTR pszProfile) {
  if (!pd || !pszProfile) return;
  const bool bUser = pd->IsThisClient();
  std::vector<BYTE> data(kColorDataMax, 0);
  DWORD cb = kColorDataMax;
  const bool bRead = bUser ? pd->GetUserReg(kColorDataValue, data.data(), &cb)
                           : pd->GetPrinterRegData(kColorDataValue, data.data(), &cb);
  if (!bRead || cb == 0) return;
  // Keeps the later memcpy and write within the buffer, whatever size came back.
  cb = std::min<DWORD>(cb, kColorDataMax);
  std::unique_ptr<ManageProfile> pReader = makeReader ? makeReader() : nullptr;
  if (!pReader) return;
  const INT m = pReader->GetProfileValueNames(pszProfile, -1, nullptr, nullptr);
  if (m > 0) {
    std::vector<char[32]> names(static_cast<size_t>(m));
    std::vector<DWORD> sizes(static_cast<size_t>(m), 0);
    const INT got = pReader->GetProfileValueNames(pszProfile, -1, names.data(), sizes.data());
    for (INT i = 0; i < got && i < m; ++i) {
      names[static_cast<size_t>(i)][31] = 0;
      // The profile brings its own value, so the saved one is left alone.
      if (std::strcmp(names[static_cast<size_t>(i)], kColorDataValue) == 0) return;
    }
  }
  const DWORD zero[2] = {0, 0};
  // At most the first eight bytes are zeroed and the length is kept: a 1728-byte value goes back
  // with bytes 8 to 1727 as read, a 4-byte value becomes four zeros.
  std::memcpy(data.data(), zero, std::min<DWORD>(cb, sizeof(zero)));
  const bool bWritten = bUser ? pd->SetUserReg(kColorDataValue, data.data(), REG_BINARY, cb)
                              : pd->SetPrinterRegData(kColorDataValue, REG_BINARY, data.data(), cb);
  if (!bWritten) DebugPrint("ResetColorDataSelection - the colour data was not written\n");
}
