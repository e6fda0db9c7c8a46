// User login of the settings object beyond the login mode (feature ids 3110,
// 3116, 3118, 3120, 3128 and 3129): the login a job would use (through the
// printer-interface library's code dialog where the mode asks for it), the
// printer's user-login list and the specific login's user name and password.
//
// The user-login list has one stored form, that of CUserIDList
// (user_id_list.h): it is read through that class's decoding over the
// object's cached reads, and a change queues what CUserIDList::SaveList would
// write (the count, "JtManageUserIDSupport", the chunks) with the deletion of
// chunks no longer used, so it waits for the save. Callers exchange 528-byte
// entries (user id char[322], password char[65], Windows user name
// char[141]); on models without a long-id length the texts are cut to 64, 64
// and 128 characters. Passwords are handed to callers in clear and stored only
// in stored-password form.
//
// Specific login: the setup record's fields of the model's form (+1023/+1040
// short, +1924/+2053 extended, +2182 long), or for a caller who may not
// change the printer's shared data the per-user values "ZvUserLoginIDClient",
// "ZvUserLoginPassClient" and, in sub-key "PolicyManager", "ZvVqpmIDClient"
// and "ZvVqpmPassClient". A failed per-user write is reported (7).
//
// No login text reaches debug output; copies of passwords are wiped.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "framework/protected_password.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/settings/driver_control.h"
#include "framework/setup_password_field.h"
#include "framework/user_id_list.h"
#include "platform/strings.h"
#include "settings_model_header.h"
#include "settings_record.h"

using zv::settings::BoundedLength;
using zv::settings::HeaderHas;
namespace mh = model_header;
using zv::settings::HeaderWord;
using zv::settings::MayChangePrinterList;
using zv::settings::ModelHeader;
using zv::settings::PutRecordDword;
using zv::settings::ReadCachedDword;
using zv::settings::RecordDword;

namespace {

constexpr int kMaxLongIdLength = 321;
constexpr size_t kShortIdChars = 64;      // list entries of models without a long-id length
constexpr size_t kListPasswordChars = 64;
constexpr size_t kListUserNameChars = 128;
constexpr size_t kShortFieldSize = 17;
constexpr size_t kExtendedFieldSize = 129;
constexpr int kSetupPasswordWidth = kSetupLoginPasswordWidth;
constexpr int kSetupPasswordExtWidth = kSetupLoginPasswordExtWidth;
constexpr int kClientPasswordWidth = 65;
constexpr char kIdClientValue[] = "ZvUserLoginIDClient";
constexpr char kPassClientValue[] = "ZvUserLoginPassClient";
constexpr char16_t kVqpmIdValue[] = u"ZvVqpmIDClient";
constexpr char16_t kVqpmPassValue[] = u"ZvVqpmPassClient";
constexpr char kPolicySubKey[] = "PolicyManager";
constexpr int kChunkLetters = kMaxUserIDEntries / kUserIDChunkEntries;

struct Limits {
  bool bExtended;
  int nLongId;  // 0: none
  size_t PasswordChars() const { return bExtended ? 64 : 16; }
  // The setup (and per-user) field of the specific login's user id.
  size_t IdFieldSize() const {
    return nLongId > 0 ? static_cast<size_t>(nLongId) + 1 : (bExtended ? kExtendedFieldSize : kShortFieldSize);
  }
};

Limits LimitsOf(const ModelDataRecord* pHeader) {
  return Limits{HeaderWord(pHeader, offsetof(MDModelHeaderRecord, wExtUserLogin)) == 1,
                std::min<int>(HeaderWord(pHeader, offsetof(MDModelHeaderRecord, wMultiDomainCount)), kMaxLongIdLength)};
}


// A list of 1296-byte entries whose memory is wiped when it goes.
struct Entries {
  std::vector<UserIDEntry> v;
  Entries() = default;
  Entries(const Entries&) = delete;
  Entries& operator=(const Entries&) = delete;
  ~Entries() {
    if (!v.empty()) WipeSecret(v.data(), v.size() * sizeof(UserIDEntry));
  }
};

// Bounded copy of a field that need not be terminated.
void CopyText(CHAR* pDest, size_t cbDest, const CHAR* pSource, size_t cbSource, size_t maximum) {
  std::memset(pDest, 0, cbDest);
  const size_t n = std::min({strnlen(pSource, cbSource), maximum, cbDest - 1});
  std::memcpy(pDest, pSource, n);
}

// A caller's 528-byte entry as a list entry (password in clear), before the
// model's limits are applied (ReconditionUserLoginList).
UserIDEntry FromCallerEntry(const BYTE* p) {
  UserIDEntry e{};
  const auto* in = reinterpret_cast<const CHAR*>(p);
  CopyText(e.szUserID, sizeof(e.szUserID), in, 322, 321);
  CopyText(reinterpret_cast<CHAR*>(e.szPassword), sizeof(e.szPassword), in + 322, 65, kListPasswordChars);
  CopyText(e.szUserName, sizeof(e.szUserName), in + 387, 141, kListUserNameChars);
  return e;
}

// Ends a text field after at most `maximum` bytes, wiping what follows.
void CutField(void* pField, size_t cbField, size_t maximum) {
  auto* p = static_cast<CHAR*>(pField);
  const size_t n = std::min(strnlen(p, cbField), std::min(maximum, cbField - 1));
  std::memset(p + n, 0, cbField - n);
}

void ToCallerEntry(const UserIDEntry& e, BYTE* p) {
  std::memset(p, 0, kUserLoginEntrySize);
  auto* out = reinterpret_cast<CHAR*>(p);
  CopyText(out, 322, e.szUserID, sizeof(e.szUserID), 321);
  CopyText(out + 322, 65, reinterpret_cast<const CHAR*>(e.szPassword), sizeof(e.szPassword), kListPasswordChars);
  CopyText(out + 387, 141, e.szUserName, sizeof(e.szUserName), kListUserNameChars);
}

bool SameId(const CHAR* a, const CHAR* b, size_t cb) { return strncmp(a, b, cb) == 0; }

// The stored list through CUserIDList's decoding of the cached values;
// false when it cannot be read.
bool LoadEntries(CDriverControl& dc, Entries* pEntries) {
  CUserIDList list;
  const bool bRead = list.LoadFrom([&dc](const char* pszName, std::vector<BYTE>* pData) {
    DWORD dwType = 0, cb = 0;
    BYTE* p = dc.LoadRegDataMemCached(dc.GetPrinterHandle(), pszName, &dwType, &cb);
    if (!p) return false;
    pData->assign(p, p + cb);
    WipeSecret(p, cb);
    std::free(p);
    return true;
  });
  if (!bRead) return false;
  pEntries->v.resize(static_cast<size_t>(list.GetCount()));
  for (int i = 0; i < list.GetCount(); ++i) pEntries->v[static_cast<size_t>(i)] = *list.GetAt(i);
  return true;
}

std::string ChunkValueName(int k) { return std::string(kUserIDListValue) + static_cast<char>('A' + k); }

// Queues the list as CUserIDList stores it; an empty list queues the
// deletion of the count and the chunks.
bool QueueEntries(CDriverControl& dc, const Entries& entries) {
  HANDLE h = dc.GetPrinterHandle();
  if (entries.v.empty()) {
    bool bOk = dc.QueueRemoveRegData(h, kUserIDListCountValue) != FALSE;
    for (int k = 0; k < kChunkLetters; ++k) bOk = dc.QueueRemoveRegData(h, ChunkValueName(k).c_str()) && bOk;
    return bOk;
  }
  CUserIDList list;
  for (const UserIDEntry& e : entries.v)
    if (!list.AddEntry(&e)) return false;
  std::vector<CUserIDList::StoredValue> values;
  if (!list.BuildStoredValues(&values)) return false;
  int nChunks = 0;
  for (const CUserIDList::StoredValue& value : values) {
    if (value.name.size() == sizeof(kUserIDListValue) && value.name.rfind(kUserIDListValue, 0) == 0) ++nChunks;
    if (!dc.QueueRegData(h, value.name.c_str(), value.dwType, value.data.data(),
                         static_cast<DWORD>(value.data.size())))
      return false;
  }
  for (int k = nChunks; k < kChunkLetters; ++k)
    if (!dc.QueueRemoveRegData(h, ChunkValueName(k).c_str())) return false;
  return true;
}

// The index of an entry: by the item's user id when it has one, else by the
// item's index; -1 when none.
INT FindEntry(const Entries& entries, const BYTE* pItemEntry, INT nIndex) {
  const auto* id = reinterpret_cast<const CHAR*>(pItemEntry);
  const INT nCount = static_cast<INT>(entries.v.size());
  if (id[0]) {
    CHAR key[322] = {};
    CopyText(key, sizeof(key), id, 322, 321);
    for (INT i = 0; i < nCount; ++i)
      if (SameId(entries.v[static_cast<size_t>(i)].szUserID, key, sizeof(key))) return i;
    return -1;
  }
  return nIndex >= 0 && nIndex < nCount ? nIndex : -1;
}

bool IsLoginModeOne(const PRINTER_SETUP& s) {
  return s.sAdminFlags2.bUserLogin && !s.sAdminFlags2.bUserIDList && !s.sAdminFlags2.bPrompt;
}

// The setup record's user-id field of the model's form.
CHAR* SetupIdField(PRINTER_SETUP& s, const Limits& l) {
  if (l.nLongId > 0) return s.sAdminFlags3.szUserIDExt4;
  return l.bExtended ? s.sAdminFlags3.szUserIDExt3 : s.sAdminFlags2.szUserID;
}

BYTE* SetupPasswordField(PRINTER_SETUP& s, const Limits& l, int* pWidth) {
  *pWidth = l.bExtended ? kSetupPasswordExtWidth : kSetupPasswordWidth;
  return l.bExtended ? s.sAdminFlags3.szPasswordExt3 : s.sAdminFlags2.szPassword;
}

// The refusals the specific-login accessors share: 5, 4, (setters) 17
// outside login mode 1 and 101, then 10. The header when none applies.
const ModelDataRecord* SpecificLoginHeader(CDriverControl& dc, LPCSTR pszCall, const void* pRecord, bool bSetter,
                                           bool* pbUser) {
  if (!dc.GetSetup() || !dc.GetModelData()) return dc.SetLastError(pszCall, DCERR_NOT_READY), nullptr;
  if (!pRecord) return dc.SetLastError(pszCall, DCERR_ARGUMENT), nullptr;
  *pbUser = dc.UseUserRegistry() != FALSE;
  if (bSetter) {
    if (*pbUser && !IsLoginModeOne(*dc.GetSetup())) return dc.SetLastError(pszCall, DCERR_USER_ONLY), nullptr;
    if (dc.IsAdminSettingsLocked()) return dc.SetLastError(pszCall, DCERR_ADMIN_LOCKED), nullptr;
  }
  const ModelDataRecord* pHeader = ModelHeader(dc);
  if (!pHeader) dc.SetLastError(pszCall, DCERR_NO_HEADER);
  return pHeader;
}

LONG WriteUserValue(CDriverControl& dc, LPCSTR pszName, DWORD dwType, const void* pData, DWORD cb) {
  return dc.SetUserRegValue(pszName, dwType, pData, cb, nullptr);
}

}  // namespace

// ---- The login of a job ------------------------------------------------------------------------

BOOL CDriverControl::SetUserLoginCode() {
  SetLastError("SetUserLoginCode", DCERR_NO_FEATURE);
  return FALSE;
}

BOOL CDriverControl::GetUserLoginCode(void* pRecord) {
  static constexpr char kCall[] = "GetUserLoginCode";
  const ModelDataRecord* pHeader = CodeGetterHeader(kCall, pRecord);
  if (!pHeader) return FALSE;
  if (!HeaderHas(pHeader, mh::kUserLogin)) return SetLastError(kCall, DCERR_UNSUPPORTED), FALSE;
  auto* pBuffer = static_cast<CHAR*>(pRecord);
  pBuffer[0] = 0;
  PRINTER_SETUP& s = *m_pSetup;
  if (!s.sAdminFlags2.bUserLogin) return FALSE;
  if (s.sAdminFlags2.bUserIDList || s.sAdminFlags2.bPrompt) {
    const INT nDialog = ShowManageCodeDialog();
    if (nDialog == 2) return SetLastError(kCall, DCERR_OK), TRUE;
    const PRINTER_SETUP* pEntered = nDialog == 1 ? m_pPrinterData->GetPrinterSetup() : nullptr;
    if (pEntered && pEntered != m_pSetup) {
      std::memcpy(s.sAdminFlags2.szUserID, pEntered->sAdminFlags2.szUserID, sizeof(s.sAdminFlags2.szUserID));
      std::memcpy(s.sAdminFlags2.szPassword, pEntered->sAdminFlags2.szPassword, sizeof(s.sAdminFlags2.szPassword));
      std::memcpy(s.szLoginText1186, pEntered->szLoginText1186, sizeof(s.szLoginText1186));
      std::memcpy(s.szLoginText1251, pEntered->szLoginText1251, sizeof(s.szLoginText1251));
      std::memcpy(s.sAdminFlags3.szUserIDExt3, pEntered->sAdminFlags3.szUserIDExt3, sizeof(s.sAdminFlags3.szUserIDExt3));
      std::memcpy(s.sAdminFlags3.szPasswordExt3, pEntered->sAdminFlags3.szPasswordExt3,
                  sizeof(s.sAdminFlags3.szPasswordExt3));
      std::memcpy(s.sAdminFlags3.szUserIDExt4, pEntered->sAdminFlags3.szUserIDExt4, sizeof(s.sAdminFlags3.szUserIDExt4));
    }
  }
  const Limits l = LimitsOf(pHeader);
  const CHAR* pId = nullptr;
  size_t cbId = 0;
  const BYTE* pPassword = nullptr;
  int nWidth = 0;
  if (l.nLongId > 0) {
    pId = s.sAdminFlags3.szUserIDExt4;
    cbId = sizeof(s.sAdminFlags3.szUserIDExt4);
  } else if (l.bExtended) {
    pId = s.sAdminFlags3.szUserIDExt3;
    cbId = sizeof(s.sAdminFlags3.szUserIDExt3);
  } else {
    pId = s.sAdminFlags2.szUserID;
    cbId = sizeof(s.sAdminFlags2.szUserID);
  }
  pPassword = SetupPasswordField(s, l, &nWidth);
  std::string password = ReadStoredPassword(pPassword, nWidth);
  if (password.size() > l.PasswordChars()) password.resize(l.PasswordChars());
  const size_t nId = std::min<size_t>(strnlen(pId, cbId), kMaxLongIdLength);
  std::memcpy(pBuffer, pId, nId);
  pBuffer[nId] = ',';
  std::memcpy(pBuffer + nId + 1, password.data(), password.size());
  pBuffer[nId + 1 + password.size()] = 0;
  WipeSecret(password.data(), password.size());
  return SetLastError(kCall, DCERR_OK), TRUE;
}

// ---- The user-login list ---------------------------------------------------------------------------

BOOL CDriverControl::CheckUserLoginList(const void* pRecord) {
  static constexpr char kCall[] = "CheckUserLoginList";
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  const BYTE* r = static_cast<const BYTE*>(pRecord);
  const INT nCount = static_cast<INT>(RecordDword(r, 0));
  for (INT i = 0; i < nCount; ++i)
    for (INT k = i + 1; k < nCount; ++k)
      if (SameId(reinterpret_cast<const CHAR*>(r + 4 + kUserLoginEntrySize * i),
                 reinterpret_cast<const CHAR*>(r + 4 + kUserLoginEntrySize * k), 322))
        return FALSE;
  SetLastError(kCall, DCERR_OK);
  return TRUE;
}

// The entries (list entries, passwords in clear) are cut in place, so there
// is no old list to release: on models without a long-id length to the short
// limits 64, 64 and 128 (true: the list now holds short entries), on the
// others to the long entry's limits 321, 64 and 128 (false: the list stays
// long).
BOOL CDriverControl::ReconditionUserLoginList(void* pEntries, INT nCount, BOOL /*bRelease*/) {
  const ModelDataRecord* pHeader = ModelHeader(*this);
  if (!pHeader) return SetLastError("ReconditionUserLoginList", DCERR_NO_HEADER), FALSE;
  const Limits l = LimitsOf(pHeader);
  const size_t idChars = l.nLongId > 0 ? static_cast<size_t>(kMaxLongIdLength) : kShortIdChars;
  auto* p = static_cast<UserIDEntry*>(pEntries);
  for (INT i = 0; p && i < nCount; ++i) {
    CutField(p[i].szUserID, sizeof(p[i].szUserID), idChars);
    CutField(p[i].szPassword, sizeof(p[i].szPassword), kListPasswordChars);
    CutField(p[i].szUserName, sizeof(p[i].szUserName), kListUserNameChars);
  }
  return l.nLongId > 0 ? FALSE : TRUE;
}

BOOL CDriverControl::SetUserLoginList(void* pRecord) {
  static constexpr char kCall[] = "SetUserLoginList";
  if (!MayChangePrinterList(*this, kCall, pRecord)) return FALSE;
  const BYTE* r = static_cast<const BYTE*>(pRecord);
  const INT nCount = static_cast<INT>(RecordDword(r, 0));
  if (nCount < 0 || nCount > kMaxUserIDEntries) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  Entries entries;
  if (nCount > 0) {
    if (!CheckUserLoginList(pRecord)) return SetLastError(kCall, DCERR_BAD_LIST), FALSE;
    for (INT i = 0; i < nCount; ++i) entries.v.push_back(FromCallerEntry(r + 4 + kUserLoginEntrySize * i));
    ReconditionUserLoginList(entries.v.data(), nCount, FALSE);
  }
  if (!QueueEntries(*this, entries)) return SetLastError(kCall, DCERR_MEMORY), FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetUserLoginList(void* pRecord) {
  static constexpr char kCall[] = "GetUserLoginList";
  if (!m_hPrinter) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  BYTE* r = static_cast<BYTE*>(pRecord);
  const DWORD dwRoom = RecordDword(r, 0);
  DWORD dwCount = 0;
  if (!ReadCachedDword(*this, kUserIDListCountValue, &dwCount, nullptr, true)) {
    PutRecordDword(r, 0, 0);
    return FALSE;
  }
  PutRecordDword(r, 0, dwCount);
  if (dwRoom < dwCount || dwCount == 0) return TRUE;
  Entries entries;
  if (!LoadEntries(*this, &entries)) return FALSE;
  // Only the entries the stored list holds are handed out.
  PutRecordDword(r, 0, static_cast<DWORD>(entries.v.size()));
  for (size_t i = 0; i < entries.v.size(); ++i) ToCallerEntry(entries.v[i], r + 4 + kUserLoginEntrySize * i);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetUserLoginItemAdd(void* pRecord) {
  static constexpr char kCall[] = "SetUserLoginItemAdd";
  if (!MayChangePrinterList(*this, kCall, pRecord)) return FALSE;
  const BYTE* r = static_cast<const BYTE*>(pRecord);
  const INT nIndex = static_cast<INT>(RecordDword(r, 0));
  const BYTE* pItem = r + 8;
  const auto* pId = reinterpret_cast<const CHAR*>(pItem);
  const auto* pPassword = reinterpret_cast<const CHAR*>(pItem + 322);
  const auto* pUser = reinterpret_cast<const CHAR*>(pItem + 387);
  if (BoundedLength(pId, 321) < 0 || !isValid_UserLoginList_UserID2(pId))
    return SetLastError(kCall, DCERR_BAD_LOGIN_ID), FALSE;
  if (BoundedLength(pPassword, 64) < 0 || !isValid_UserLoginList_Password2(pPassword))
    return SetLastError(kCall, DCERR_BAD_LOGIN_PASSWORD), FALSE;
  if (BoundedLength(pUser, kListUserNameChars) < 0) return SetLastError(kCall, DCERR_LOGIN_USER_LONG), FALSE;
  Entries item;
  item.v.push_back(FromCallerEntry(pItem));
  ReconditionUserLoginList(item.v.data(), 1, FALSE);
  Entries entries;
  DWORD dwCount = 0;
  if (!ReadCachedDword(*this, kUserIDListCountValue, &dwCount, nullptr, true) || dwCount == 0) {
    entries.v.push_back(item.v[0]);
    if (!QueueEntries(*this, entries)) return SetLastError(kCall, DCERR_MEMORY), FALSE;
    return TRUE;
  }
  if (!LoadEntries(*this, &entries)) return SetLastError(kCall, DCERR_NO_CODE_LIST), FALSE;
  const INT nSame = FindEntry(entries, pItem, -1);
  if (pId[0] && nSame >= 0) {
    UserIDEntry& e = entries.v[static_cast<size_t>(nSame)];
    std::memcpy(e.szPassword, item.v[0].szPassword, sizeof(e.szPassword));
    std::memcpy(e.szUserName, item.v[0].szUserName, sizeof(e.szUserName));
  } else {
    const INT nHeld = static_cast<INT>(entries.v.size());
    const size_t at = nIndex > 0 && nIndex < nHeld ? static_cast<size_t>(nIndex) : entries.v.size();
    entries.v.insert(entries.v.begin() + static_cast<std::ptrdiff_t>(at), item.v[0]);
  }
  if (!QueueEntries(*this, entries)) return SetLastError(kCall, DCERR_MEMORY), FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetUserLoginItemAdd(void* pRecord) {
  static constexpr char kCall[] = "GetUserLoginItemAdd";
  if (!m_hPrinter) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  BYTE* r = static_cast<BYTE*>(pRecord);
  DWORD dwCount = 0;
  if (!ReadCachedDword(*this, kUserIDListCountValue, &dwCount, nullptr, true) || dwCount == 0) return SetLastError(kCall, DCERR_OK), TRUE;
  Entries entries;
  if (!LoadEntries(*this, &entries)) return SetLastError(kCall, DCERR_NO_LOGIN_LIST), FALSE;
  const INT n = FindEntry(entries, r + 8, static_cast<INT>(RecordDword(r, 0)));
  if (n < 0) return SetLastError(kCall, DCERR_NO_LOGIN_ENTRY), FALSE;
  ToCallerEntry(entries.v[static_cast<size_t>(n)], r + 8);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetUserLoginItemDel(void* pRecord) {
  static constexpr char kCall[] = "SetUserLoginItemDel";
  if (!MayChangePrinterList(*this, kCall, pRecord)) return FALSE;
  const BYTE* r = static_cast<const BYTE*>(pRecord);
  DWORD dwCount = 0;
  Entries entries;
  if (!ReadCachedDword(*this, kUserIDListCountValue, &dwCount, nullptr, true) || dwCount == 0 || !LoadEntries(*this, &entries))
    return SetLastError(kCall, DCERR_NO_LOGIN_LIST), FALSE;
  const INT n = FindEntry(entries, r + 8, static_cast<INT>(RecordDword(r, 0)));
  if (n < 0) return SetLastError(kCall, DCERR_NO_LOGIN_ENTRY), FALSE;
  WipeSecret(&entries.v[static_cast<size_t>(n)], sizeof(UserIDEntry));
  entries.v.erase(entries.v.begin() + n);
  if (!QueueEntries(*this, entries)) return SetLastError(kCall, DCERR_MEMORY), FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetUserLoginItemDel() {
  SetLastError("GetUserLoginItemDel", DCERR_NO_FEATURE);
  return FALSE;
}

// ---- The specific login ----------------------------------------------------------------------------

BOOL CDriverControl::isValid_UserLoginList_UserID_exceptLengthA(LPSTR pszUserID) {
  static constexpr char kCall[] = "isValid_UserLoginList_UserID_exceptLength";
  if (!pszUserID) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  if (!m_pModelData) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  const ModelDataRecord* pHeader = ModelHeader(*this);
  if (!pHeader) return SetLastError(kCall, DCERR_NO_HEADER), FALSE;
  const Limits l = LimitsOf(pHeader);
  const int nMode = l.bExtended ? 1 : 0;
  int nResult = CUserIDList::CheckUserName(pszUserID, l.nLongId, nMode);
  if (nResult == kUserNameMissing && l.nLongId > 0 && std::strlen(pszUserID) > static_cast<size_t>(l.nLongId)) {
    pszUserID[l.nLongId] = 0;
    nResult = CUserIDList::CheckUserName(pszUserID, l.nLongId, nMode);
  }
  return nResult == kUserNameValid || nResult == kUserNameTooLong;
}

BOOL CDriverControl::SetUserLoginSpecificUsername(void* pRecord) {
  static constexpr char kCall[] = "SetUserLoginSpecificUsername";
  bool bUser = false;
  const ModelDataRecord* pHeader = SpecificLoginHeader(*this, kCall, pRecord, true, &bUser);
  if (!pHeader) return FALSE;
  const Limits l = LimitsOf(pHeader);
  const size_t cbField = l.IdFieldSize();
  // Read no further than the longest id a model takes; a long-id model's
  // longer text is cut to its length (in this copy) before the check.
  CHAR text[kMaxLongIdLength + 2] = {};
  const auto* pText = static_cast<const CHAR*>(pRecord);
  const size_t nRead = strnlen(pText, sizeof(text) - 1);
  std::memcpy(text, pText, nRead);
  if (nRead > 0 && !isValid_UserLoginList_UserID_exceptLengthA(text)) return SetLastError(kCall, DCERR_BAD_LOGIN_ID), FALSE;
  const size_t n = std::strlen(text);
  if (n > cbField - 1 || nRead > kMaxLongIdLength) return SetLastError(kCall, DCERR_BAD_LOGIN_ID), FALSE;
  std::vector<CHAR> field(cbField, 0);
  std::memcpy(field.data(), text, n);

  PRINTER_SETUP& s = *m_pSetup;
  if (bUser) {
    WCHAR wide[kMaxLongIdLength + 1] = {};
    if (n && MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), wide, kMaxLongIdLength) <= 0)
      return SetLastError(kCall, DCERR_BAD_LOGIN_ID), FALSE;
    LONG rc = WriteUserValue(*this, kIdClientValue, REG_BINARY, field.data(), static_cast<DWORD>(cbField));
    if (rc == ERROR_SUCCESS)
      rc = SetUserRegValueW(kVqpmIdValue, REG_SZ, wide, static_cast<DWORD>(2 * (zv::StrLen(wide) + 1)), kPolicySubKey);
    if (rc == ERROR_NOT_ENOUGH_MEMORY) return SetLastError(kCall, DCERR_MEMORY), FALSE;
    if (rc != ERROR_SUCCESS) return SetLastError(kCall, DCERR_WRITE), FALSE;
  } else if (s.sAdminFlags2.bUserIDList || s.sAdminFlags2.bPrompt) {
    std::memcpy(SetupIdField(s, l), field.data(), cbField);
  } else {
    if (!m_pPrinterData) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
    if (!m_pPrinterData->SetPrinterRegData(kIdClientValue, REG_BINARY, field.data(), static_cast<DWORD>(cbField)))
      return SetLastError(kCall, DCERR_WRITE), FALSE;
  }
  if (n == 0 || isValid_UserLoginList_UserID2(text)) return SetLastError(kCall, DCERR_OK), TRUE;
  return SetLastError(kCall, DCERR_BAD_LOGIN_ID), FALSE;
}

BOOL CDriverControl::GetUserLoginSpecificUsername(void* pRecord) {
  static constexpr char kCall[] = "GetUserLoginSpecificUsername";
  bool bUser = false;
  const ModelDataRecord* pHeader = SpecificLoginHeader(*this, kCall, pRecord, false, &bUser);
  if (!pHeader) return FALSE;
  const Limits l = LimitsOf(pHeader);
  const size_t cbField = l.IdFieldSize();
  std::vector<CHAR> field(cbField + 1, 0);
  DWORD cb = static_cast<DWORD>(cbField);
  bool bRead = false;
  PRINTER_SETUP& s = *m_pSetup;
  if (bUser) {
    bRead = GetUserRegValue(kIdClientValue, field.data(), &cb, nullptr) == ERROR_SUCCESS;
  } else if (m_pPrinterData && !s.sAdminFlags2.bUserIDList && !s.sAdminFlags2.bPrompt) {
    bRead = m_pPrinterData->GetPrinterRegData(kIdClientValue, field.data(), &cb) && cb <= cbField;
  }
  if (!bRead) {
    std::fill(field.begin(), field.end(), 0);
    std::memcpy(field.data(), SetupIdField(s, l), std::min(cbField, sizeof(s.sAdminFlags3.szUserIDExt4)));
  }
  const size_t n = strnlen(field.data(), cbField - 1);
  auto* pOut = static_cast<CHAR*>(pRecord);
  std::memcpy(pOut, field.data(), n);
  pOut[n] = 0;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetUserLoginSpecificPassword(void* pRecord) {
  static constexpr char kCall[] = "SetUserLoginSpecificPassword";
  bool bUser = false;
  const ModelDataRecord* pHeader = SpecificLoginHeader(*this, kCall, pRecord, true, &bUser);
  if (!pHeader) return FALSE;
  const Limits l = LimitsOf(pHeader);
  const auto* pText = static_cast<const CHAR*>(pRecord);
  const int n = BoundedLength(pText, l.PasswordChars());
  if (n < 0) return SetLastError(kCall, DCERR_BAD_LOGIN_PASSWORD), FALSE;
  PRINTER_SETUP& s = *m_pSetup;
  if (bUser) {
    BYTE client[kClientPasswordWidth] = {};
    BYTE vqpm[kClientPasswordWidth] = {};
    Rc4State state;
    const bool bEnciphered = EncryptStoredPassword(&state, client, pText, kClientPasswordWidth) > 0 &&
                             EncryptStoredPassword(&state, vqpm, pText, n + 1) > 0;
    WipeSecret(&state, sizeof(state));
    LONG rc = ERROR_INVALID_PARAMETER;
    // The per-user value holds the stored block sealed for the user
    // (protected_password.h), the same form the job-time dialog writes.
    const std::vector<BYTE> sealed = bEnciphered ? SealPasswordBlock(client, kClientPasswordWidth) : std::vector<BYTE>();
    if (bEnciphered && sealed.empty()) rc = ERROR_INVALID_DATA;
    if (bEnciphered && !sealed.empty()) {
      rc = WriteUserValue(*this, kPassClientValue, REG_BINARY, sealed.data(), static_cast<DWORD>(sealed.size()));
      if (rc == ERROR_SUCCESS)
        rc = SetUserRegValueW(kVqpmPassValue, REG_BINARY, vqpm, static_cast<DWORD>(n + 1), kPolicySubKey);
    }
    WipeSecret(client, sizeof(client));
    WipeSecret(vqpm, sizeof(vqpm));
    if (!bEnciphered) return SetLastError(kCall, DCERR_BAD_LOGIN_PASSWORD), FALSE;
    if (rc == ERROR_NOT_ENOUGH_MEMORY) return SetLastError(kCall, DCERR_MEMORY), FALSE;
    if (rc != ERROR_SUCCESS) return SetLastError(kCall, DCERR_WRITE), FALSE;
    return SetLastError(kCall, DCERR_OK), TRUE;
  }
  int nWidth = 0;
  BYTE* pField = SetupPasswordField(s, l, &nWidth);
  BYTE login[kSetupPasswordExtWidth] = {};
  BYTE vqpm[kVqpmPasswordFieldSize] = {};
  const bool bOk = WriteStoredPassword(login, nWidth, pText) && WriteVqpmPasswordFieldA(vqpm, pText);
  if (bOk) {
    std::memcpy(pField, login, static_cast<size_t>(nWidth));
    std::memcpy(s.abVqpmPassword, vqpm, sizeof(vqpm));
  }
  WipeSecret(login, sizeof(login));
  WipeSecret(vqpm, sizeof(vqpm));
  if (!bOk) return SetLastError(kCall, DCERR_BAD_LOGIN_PASSWORD), FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetUserLoginSpecificPassword(void* pRecord) {
  static constexpr char kCall[] = "GetUserLoginSpecificPassword";
  bool bUser = false;
  const ModelDataRecord* pHeader = SpecificLoginHeader(*this, kCall, pRecord, false, &bUser);
  if (!pHeader) return FALSE;
  const Limits l = LimitsOf(pHeader);
  std::string password;
  bool bRead = false;
  if (bUser) {
    BYTE stored[kSealedPasswordValueMax] = {};
    DWORD cb = sizeof(stored);
    if (GetUserRegValue(kPassClientValue, stored, &cb, nullptr) == ERROR_SUCCESS && cb > 0) {
      password = ReadProtectedPassword(stored, cb, kClientPasswordWidth);
      bRead = true;
    }
    WipeSecret(stored, sizeof(stored));
  }
  if (!bRead) {
    int nWidth = 0;
    const BYTE* pField = SetupPasswordField(*m_pSetup, l, &nWidth);
    password = ReadStoredPassword(pField, nWidth);
  }
  if (password.size() > l.PasswordChars()) password.resize(l.PasswordChars());
  auto* pOut = static_cast<CHAR*>(pRecord);
  std::memcpy(pOut, password.data(), password.size());
  pOut[password.size()] = 0;
  WipeSecret(password.data(), password.size());
  return SetLastError(kCall, DCERR_OK), TRUE;
}
