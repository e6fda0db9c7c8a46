// The profile store of one printer: the store rules, the table, the value
// lists and values, the application links (jtprofzvp.h).
#include "profiles/jtprofzvp.h"

#include "framework/profile_app_links.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/ui_manager_api.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/transaction.h"

namespace zv::profiles {

namespace {
// Null selects the system's Sleep. SetSleepFunction replaces it for every wait made through
// SleepFor, such as the one-second pauses in GetDefaultDevModeSize.
SleepFunction g_pfnSleep = nullptr;
}  // namespace

void SetSleepFunction(SleepFunction pfn) { g_pfnSleep = pfn; }
void SleepFor(DWORD dwMilliseconds) {
  if (g_pfnSleep)
    g_pfnSleep(dwMilliseconds);
  else
    Sleep(dwMilliseconds);
}

// The low byte of a LANGID names the language without its region, so 0x0409 gives 0x09. The five
// Chinese LANGIDs share the low byte 0x04 and would become one code, so they are remapped first:
// 0x0404, 0x0C04 and 0x1404 end as 0xC1, while 0x0804 and 0x1004 end as 0xC0.
DWORD LanguageCodeFromLangId(DWORD dwLangId) {
  switch (dwLangId) {
    case 0x0404: dwLangId = 0x04C1; break;
    case 0x0804: dwLangId = 0x08C0; break;
    case 0x0C04: dwLangId = 0x0CC1; break;
    case 0x1004: dwLangId = 0x10C0; break;
    case 0x1404: dwLangId = 0x14C1; break;
    default: break;
  }
  return dwLangId & 0xFF;
}

// Builds the key name from the printer name, with the port deciding the form. For "\\srv\Laser" on
// a port that begins with "\\", "http" or "ipp", each backslash becomes a comma and the result is
// ",,srv,Laser". On another port such as "LPT1:" the server part is cut off and "Laser" remains. A
// plain local name passes through unchanged.
std::u16string PrinterKeyName(const std::u16string& printerName, const std::u16string& portName) {
  std::u16string key = printerName;
  auto begins = [&](const char16_t* p) { return portName.compare(0, std::char_traits<char16_t>::length(p), p) == 0; };
  if (begins(u"\\\\") || begins(u"http") || begins(u"ipp")) std::replace(key.begin(), key.end(), u'\\', u',');
  // This holds only when the commas were not put in above, because those leave no leading
  // backslashes.
  if (key.size() >= 2 && key[0] == u'\\' && key[1] == u'\\') {
    const size_t last = key.find_last_of(u'\\');
    key = key.substr(last + 1);
  }
  return key;
}

// Works in place and swaps one byte for one byte, so the length stays the same and the buffer
// needs no spare room.
void SanitizeFileName(char* pszName) {
  if (!pszName) return;
  for (char* p = pszName; *p; ++p) {
    if (*p == '/' || *p == '"' || *p == '<' || *p == '>' || *p == '|') *p = '_';
  }
}

}  // namespace zv::profiles

using namespace zv::profiles;

namespace {

// Both forms of "no handle" occur here: OpenPrinterW results start out as null, while an empty
// m_hPrinter is INVALID_HANDLE_VALUE. Testing for only one of them would let the other through to
// the spooler.
bool IsValidHandle(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

// Copies a NUL-terminated text into a fixed field: terminated, the rest zero.
template <size_t N>
void PutText(char (&dst)[N], const char* src) {
  // The whole field is cleared first because records go to the store as raw bytes. A null source
  // leaves an empty text.
  std::memset(dst, 0, N);
  if (src) CopyBounded(dst, N, src);
}
// An exact, case-sensitive match that never reads past the field. A name that cannot fit with its
// terminator never matches: for a 32-byte field, 31 characters is the longest name that can be
// equal.
template <size_t N>
bool FieldEquals(const char (&field)[N], const char* name) {
  return name && std::strncmp(field, name, N) == 0 && std::strlen(name) < N;
}

// Tries for one per-user write; they follow each other without a pause.
constexpr int kUserWriteTries = 3;

}  // namespace

// A printer handle for one operation: the object's when valid, else one
// opened by name (closed when the operation ends, on every path), else the
// printer-data object's.
class JTPROFZVP::ScopedPrinter {
 public:
  // The access argument counts only when the printer is opened here by name; 0 opens it with the
  // spooler's default rights. A handle taken from the object or from the printer-data object keeps
  // the rights it was opened with.
  ScopedPrinter(JTPROFZVP* pStore, ACCESS_MASK access) {
    if (IsValidHandle(pStore->m_hPrinter)) {
      m_h = pStore->m_hPrinter;
      return;
    }
    if (!pStore->m_printerName.empty()) {
      PRINTER_DEFAULTSW defaults{};
      defaults.DesiredAccess = access;
      HANDLE h = nullptr;
      if (OpenPrinterW(pStore->m_printerName.c_str(), &h, access ? &defaults : nullptr) && IsValidHandle(h)) {
        m_h = h;
        m_bOpened = true;
        return;
      }
    }
    if (pStore->m_pPrinterData) m_h = pStore->m_pPrinterData->GetPrinterHandle();
  }
  // Only a handle opened by this object is closed. The other two kinds are borrowed and remain in
  // use after the operation.
  ~ScopedPrinter() {
    if (m_bOpened) ClosePrinter(m_h);
  }
  ScopedPrinter(const ScopedPrinter&) = delete;
  ScopedPrinter& operator=(const ScopedPrinter&) = delete;
  // Folds INVALID_HANDLE_VALUE into null, so callers need a single null test.
  HANDLE get() const { return IsValidHandle(m_h) ? m_h : nullptr; }

 private:
  HANDLE m_h = nullptr;
  bool m_bOpened = false;
};

JTPROFZVP::JTPROFZVP() = default;

JTPROFZVP::JTPROFZVP(HWND hParent, LPCWSTR pszPrinterName, HANDLE hPrinter, CApiUIManager* pUIManager) {
  Init(hParent, pszPrinterName, hPrinter, pUIManager);
}

JTPROFZVP::~JTPROFZVP() {
  CloseProfileFile();
  Reset();
}

// Closes the handle only if Init opened it, then marks it as gone. Init and the destructor both
// call this, and clearing the flag and the handle keeps a second call from closing it twice.
void JTPROFZVP::Reset() {
  if (m_bOwnHandle && IsValidHandle(m_hPrinter)) ClosePrinter(m_hPrinter);
  m_hPrinter = INVALID_HANDLE_VALUE;
  m_bOwnHandle = false;
}

// Can be called again on a live object: the old file and handle are let go first, then all state
// is rebuilt. The order matters, because the store choice needs m_pPrinterData and
// m_bUserStoreOff, the key name needs the port read through m_hPrinter, and the default DEVMODE at
// the end is read through all of these. The result is 0 on every path.
INT JTPROFZVP::Init(HWND hParent, LPCWSTR pszPrinterName, HANDLE hPrinter, CApiUIManager* pUIManager) {
  CloseProfileFile();
  Reset();
  m_hParent = hParent;
  m_hPrinter = IsValidHandle(hPrinter) ? hPrinter : INVALID_HANDLE_VALUE;
  m_bOwnHandle = false;
  m_pUIManager = pUIManager;
  m_pPrinterData = pUIManager ? pUIManager->GetPrinterData() : nullptr;
  m_bUserStoreOff = false;
  if (m_pPrinterData) {
    // The switch is read only from a block that holds it (an older, shorter
    // block has none: the store rules apply).
    const PrivateBlockHeader* pHeader = m_pPrinterData->GetMainPrivateData();
    if (pHeader && pHeader->dwSize > offsetof(PDMAIN, bProfilesPerUser))
      m_bUserStoreOff = reinterpret_cast<const PDMAIN*>(pHeader)->bProfilesPerUser == 0;
  }

  char szLang[16] = {};
  DWORD dwLangId = 0;
  // The locale call returns the LANGID as hexadecimal text, hence base 16: "0409" becomes 0x0409
  // and then language code 0x09. If the call fails, the language code is 0.
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, szLang, sizeof(szLang)) > 0)
    dwLangId = static_cast<DWORD>(std::strtoul(szLang, nullptr, 16));
  m_dwLanguage = LanguageCodeFromLangId(dwLangId);

  m_printerName.clear();
  m_keyName.clear();
  m_bUserStore = false;
  if (pszPrinterName) {
    m_printerName = pszPrinterName;
    // The per-user store is used only with a printer name, a printer-data object that reports this
    // machine as a client, and the switch not turned off. Otherwise values go to the printer's own
    // data.
    m_bUserStore = m_pPrinterData && m_pPrinterData->IsThisClient() && !m_bUserStoreOff;
    // A handle passed by the caller is used but never owned. Without one, the printer is opened
    // here and m_bOwnHandle makes Reset close it. If that fails, the printer-data object's handle
    // is borrowed and the flag stays false, so Reset leaves it open.
    if (!IsValidHandle(m_hPrinter)) {
      PRINTER_DEFAULTSW defaults{};
      defaults.DesiredAccess = PRINTER_ALL_ACCESS;
      HANDLE h = nullptr;
      if (OpenPrinterW(pszPrinterName, &h, &defaults) && IsValidHandle(h)) {
        m_hPrinter = h;
        m_bOwnHandle = true;
      } else if (m_pPrinterData && IsValidHandle(m_pPrinterData->GetPrinterHandle())) {
        m_hPrinter = m_pPrinterData->GetPrinterHandle();
      }
    }
    std::u16string port;
    if (IsValidHandle(m_hPrinter)) {
      // The first call only asks for the size, which covers the structure and the strings behind
      // it. pPortName points into the info buffer, so the text is copied to port before the buffer
      // goes away.
      DWORD cbNeeded = 0;
      GetPrinterW(m_hPrinter, 2, nullptr, 0, &cbNeeded);
      if (cbNeeded >= sizeof(PRINTER_INFO_2W)) {
        std::vector<BYTE> info(cbNeeded, 0);
        if (GetPrinterW(m_hPrinter, 2, info.data(), cbNeeded, &cbNeeded)) {
          const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
          if (p2->pPortName) port = p2->pPortName;
        }
      }
    }
    m_keyName = PrinterKeyName(m_printerName, port);
  }

  m_driverName.clear();
  m_table.clear();
  m_bTableRead = false;
  m_dwOpenFlags = 0;
  m_nDefaultReads = 0;
  m_cbDefault = 0;
  m_defaultDevMode.clear();
  std::memset(&m_header, 0, sizeof(m_header));
  std::memset(&m_entry, 0, sizeof(m_entry));
  // Fills the caches for the default DEVMODE; the local buffer is only scratch space. The cached
  // size and bytes have to be cleared above, or the previous printer's default would be returned.
  // When no size can be found, this step takes about five seconds.
  const INT cb = GetDefaultDevModeSize();
  if (cb > 0) {
    std::vector<BYTE> buffer(static_cast<size_t>(cb), 0);
    GetDefaultDevMode(buffer.data());
  }
  return 0;
}

// ---- Reading and writing the store in use ------------------------------------

bool JTPROFZVP::ReadStoreValue(LPCSTR pszName, std::vector<BYTE>* pData, DWORD* pdwType, INT nStore) {
  if (pdwType) *pdwType = 0;
  if (!pszName) return false;
  const bool bUser = nStore < 0 ? m_bUserStore : nStore == 1;
  if (bUser || m_pPrinterData) {
    if (!m_pPrinterData) return false;
    DWORD cb = 0;
    if (bUser)
      m_pPrinterData->GetUserReg(pszName, nullptr, &cb);
    else
      m_pPrinterData->GetPrinterRegData(pszName, nullptr, &cb);
    if (cb == 0) {
      // A stored value of no bytes exists but holds nothing.
      if (!pData) return false;
      // A size of 0 can mean a missing value or an empty one. The second call passes a real buffer
      // pointer with no room, and its return value decides between the two.
      DWORD cbZero = 0;
      BYTE b = 0;
      const bool bThere = bUser ? m_pPrinterData->GetUserReg(pszName, &b, &cbZero)
                                : m_pPrinterData->GetPrinterRegData(pszName, &b, &cbZero);
      pData->clear();
      return bThere;
    }
    std::vector<BYTE> data(cb, 0);
    DWORD cbRead = cb;
    const bool bOk = bUser ? m_pPrinterData->GetUserReg(pszName, data.data(), &cbRead)
                           : m_pPrinterData->GetPrinterRegData(pszName, data.data(), &cbRead);
    if (!bOk) return false;
    // The value may change between the size call and the read, so the length is never taken as
    // more than the bytes allocated.
    data.resize(std::min(cbRead, cb));
    if (pData) *pData = std::move(data);
    return true;
  }
  ScopedPrinter printer(this, 0);
  if (!printer.get()) return false;
  DWORD dwType = 0;
  DWORD cbNeeded = 0;
  // With no buffer the spooler answers ERROR_MORE_DATA for a value that holds bytes, which is the
  // normal case here. Any other error means that the value cannot be read.
  DWORD rc = GetPrinterDataA(printer.get(), pszName, &dwType, nullptr, 0, &cbNeeded);
  if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return false;
  std::vector<BYTE> data(cbNeeded, 0);
  DWORD cbRead = 0;
  rc = GetPrinterDataA(printer.get(), pszName, &dwType, data.data(), cbNeeded, &cbRead);
  if (rc != ERROR_SUCCESS) return false;
  data.resize(std::min(cbRead, cbNeeded));
  if (pdwType) *pdwType = dwType;
  if (pData) *pData = std::move(data);
  return true;
}

// Reads the value in full to measure it. A missing value and an empty one both give 0.
DWORD JTPROFZVP::StoreValueSize(LPCSTR pszName, INT nStore) {
  std::vector<BYTE> data;
  if (!ReadStoreValue(pszName, &data, nullptr, nStore)) return 0;
  return static_cast<DWORD>(data.size());
}

// Writes go to the store in use only; unlike reads, they cannot name another store. Null data is
// accepted only with a length of 0.
bool JTPROFZVP::WriteStoreValue(LPCSTR pszName, DWORD dwType, LPCVOID pData, DWORD cb) {
  if (!pszName || (cb && !pData)) return false;
  if (m_bUserStore) {
    if (!m_pPrinterData) return false;
    for (int i = 0; i < kUserWriteTries; ++i) {
      if (m_pPrinterData->SetUserReg(pszName, pData, dwType, cb)) return true;
    }
    DebugPrint("JTPROFZVP: the per-user value %s could not be written\n", pszName);
    return false;
  }
  if (m_pPrinterData) return m_pPrinterData->SetPrinterRegData(pszName, dwType, pData, cb);
  // Setting printer data needs administer access, so it is requested in case the printer has to be
  // opened here.
  ScopedPrinter printer(this, PRINTER_ACCESS_ADMINISTER);
  if (!printer.get()) return false;
  return SetPrinterDataA(printer.get(), pszName, dwType, static_cast<const BYTE*>(pData), cb) == ERROR_SUCCESS;
}

// The key argument is ignored; the store in use decides where the value is deleted. The result is
// true when the value is gone afterwards, whether or not it was there before.
bool JTPROFZVP::DeletePrinterRegValue(LPCSTR /*pszKey*/, LPCSTR pszValueName) {
  if (!pszValueName) return false;
  if (m_bUserStore) {
    if (!m_pPrinterData) return false;
    if (m_pPrinterData->DeleteUserReg(pszValueName)) return true;
    // A value that is not there counts as deleted.
    DWORD cb = 0;
    // After a failed delete, the value is looked up again: not found means there was nothing to
    // delete, still found means a real failure.
    return !m_pPrinterData->GetUserReg(pszValueName, nullptr, &cb);
  }
  // Printer data is deleted through an administering printer handle; the
  // printer's registry key is never opened or created directly.
  ScopedPrinter printer(this, PRINTER_ACCESS_ADMINISTER);
  if (!printer.get()) return false;
  const DWORD rc = DeletePrinterDataA(printer.get(), pszValueName);
  // ERROR_FILE_NOT_FOUND is the spooler's answer for a value that does not exist, so it gets the
  // same treatment as in the per-user store.
  if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) return true;
  DebugPrint("JTPROFZVP::DeletePrinterRegValue(): %s was not deleted (%lu)\n", pszValueName,
             static_cast<unsigned long>(rc));
  return false;
}

DWORD JTPROFZVP::GetPrinterRegDataSize(LPCSTR /*pszKey*/, LPCSTR pszValueName) { return StoreValueSize(pszValueName); }

// Returns the number of bytes copied, which is cut to the buffer: a 10-byte value read into 4
// bytes gives 4. A result of 0 may mean a missing value, an empty one or no buffer.
DWORD JTPROFZVP::GetPrinterRegData(LPCSTR /*pszKey*/, LPCSTR pszValueName, LPVOID pBuffer, DWORD cbBuffer) {
  std::vector<BYTE> data;
  if (!pBuffer || !ReadStoreValue(pszValueName, &data, nullptr)) return 0;
  const DWORD cb = std::min<DWORD>(cbBuffer, static_cast<DWORD>(data.size()));
  if (cb) std::memcpy(pBuffer, data.data(), cb);
  return cb;
}

bool JTPROFZVP::SetPrinterRegData(LPCSTR /*pszKey*/, LPCSTR pszValueName, LPCVOID pData, DWORD cb, DWORD dwType) {
  return WriteStoreValue(pszValueName, dwType, pData, cb);
}

// ---- The default DEVMODE ---------------------------------------------------------

INT JTPROFZVP::GetDefaultDevModeSize() {
  // Once found, the size is kept, so the search and its waits run at most once per Init.
  if (m_cbDefault > 0) return m_cbDefault;
  INT cb = 0;
  for (int i = 0; i < 5 && cb <= 0; ++i) {
    // The size of the stored factory default DEVMODE is tried first, and the driver is asked only
    // if there is none. DocumentPropertiesW with mode 0 returns the size it needs, and takes a
    // writable name, hence the copy.
    cb = static_cast<INT>(GetProfileValue(kFactoryDefaultProfileName, -1, kProfileDevModeValue, nullptr, nullptr,
                                          nullptr));
    if (cb <= 0 && !m_printerName.empty()) {
      ScopedPrinter printer(this, 0);
      if (printer.get()) {
        std::u16string name = m_printerName;
        const LONG n = DocumentPropertiesW(m_hParent, printer.get(), name.data(), nullptr, nullptr, 0);
        cb = n > 0 ? static_cast<INT>(n) : 0;
      }
    }
    // The pause follows each failed try, the fifth included, so the worst case is five seconds
    // before the fallback size is used and cached.
    if (cb <= 0) SleepFor(1000);
  }
  if (cb <= 0) cb = kFallbackDevModeSize;
  m_cbDefault = cb;
  return cb;
}

// The buffer has no length argument: the caller must provide at least GetDefaultDevModeSize()
// bytes, as Init does. The first successful read is kept in m_defaultDevMode and serves later
// calls. A failed read returns 0 and is not cached, so the next call tries again.
INT JTPROFZVP::GetDefaultDevMode(LPVOID pBuffer) {
  if (!pBuffer) return 0;
  const INT cbRoom = GetDefaultDevModeSize();
  if (m_nDefaultReads > 0 && !m_defaultDevMode.empty()) {
    const size_t cb = std::min(m_defaultDevMode.size(), static_cast<size_t>(cbRoom));
    std::memcpy(pBuffer, m_defaultDevMode.data(), cb);
    return static_cast<INT>(cb);
  }
  std::vector<BYTE> devMode;
  char szFactory[32] = {};
  PutText(szFactory, kFactoryDefaultProfileName);
  GetFactoryDefaultName(szFactory);
  // Index 0 is the factory default's number. If its DEVMODE is missing or damaged, the printer's
  // default from PRINTER_INFO_2W is used instead.
  if (!ReadProfileDevMode(szFactory, 0, &devMode) || devMode.empty()) {
    devMode.clear();
    ScopedPrinter printer(this, 0);
    DWORD cbNeeded = 0;
    if (printer.get()) GetPrinterW(printer.get(), 2, nullptr, 0, &cbNeeded);
    if (cbNeeded >= sizeof(PRINTER_INFO_2W)) {
      std::vector<BYTE> info(cbNeeded, 0);
      if (GetPrinterW(printer.get(), 2, info.data(), cbNeeded, &cbNeeded)) {
        const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        if (p2->pDevMode) {
          // A DEVMODE is its public part plus the driver's private bytes: dmSize 220 and
          // dmDriverExtra 1000 make 1220 bytes. It lies inside the info buffer, so it is copied
          // only if the full length ends within that buffer.
          const DWORD cbDm = static_cast<DWORD>(p2->pDevMode->dmSize) + p2->pDevMode->dmDriverExtra;
          const auto* p = reinterpret_cast<const BYTE*>(p2->pDevMode);
          const BYTE* pEnd = info.data() + info.size();
          if (p >= info.data() && p + cbDm <= pEnd) devMode.assign(p, p + cbDm);
        }
      }
    }
  }
  const size_t cb = std::min(devMode.size(), static_cast<size_t>(cbRoom));
  if (cb == 0) return 0;
  devMode.resize(cb);
  std::memcpy(pBuffer, devMode.data(), cb);
  m_defaultDevMode = std::move(devMode);
  // The cached size now becomes the real length, so later size calls agree with the bytes held.
  m_cbDefault = static_cast<INT>(cb);
  m_nDefaultReads = 1;
  return static_cast<INT>(cb);
}

// On failure *pDevMode is left untouched. The check for a whole DEVMODE keeps a cut or damaged
// value from reaching code that trusts its size fields.
bool JTPROFZVP::ReadProfileDevMode(LPCSTR pszProfile, INT nIndex, std::vector<BYTE>* pDevMode) {
  const INT index = ResolveIndex(pszProfile, nIndex);
  char szName[300];
  // Values are named by number, not by profile name: index 3 gives the prefix "ZVP_0003_".
  std::snprintf(szName, sizeof(szName), "ZVP_%04d_%s", index, kProfileDevModeValue);
  std::vector<BYTE> data;
  if (!ReadStoreValue(szName, &data, nullptr)) return false;
  if (!IsWholeDevMode(reinterpret_cast<const DEVMODEW*>(data.data()), static_cast<DWORD>(data.size()))) {
    DebugPrint("JTPROFZVP: the stored DEVMODE %s is damaged; not used\n", szName);
    return false;
  }
  *pDevMode = std::move(data);
  return true;
}

// ---- Profiles and their values -------------------------------------------------

bool JTPROFZVP::ReadTableRecords(std::vector<ProfileTableRecord>* pRecords, INT nStore) {
  pRecords->clear();
  std::vector<BYTE> data;
  if (!ReadStoreValue(kProfileDataValue, &data, nullptr, nStore) || data.empty()) return false;
  // Only whole records count, so a partial one at the end is dropped, and kMaxProfiles caps the
  // rest.
  const size_t n = std::min<size_t>(data.size() / kProfileTableRecordSize, kMaxProfiles);
  pRecords->resize(n);
  for (size_t i = 0; i < n; ++i) {
    // Copied byte for byte, so ProfileTableRecord has to keep the stored layout. The texts are
    // then terminated by force, since stored bytes may lack a terminator.
    std::memcpy(&(*pRecords)[i], data.data() + i * kProfileTableRecordSize, kProfileTableRecordSize);
    (*pRecords)[i].szName[sizeof((*pRecords)[i].szName) - 1] = 0;
    (*pRecords)[i].szDescription[sizeof((*pRecords)[i].szDescription) - 1] = 0;
  }
  return n > 0;
}

// The arrays need room for every record, up to kMaxProfiles; two null pointers give just the
// count. A successful read is kept in m_table and Init drops it. An empty result is not kept, so
// the next call reads the store again.
INT JTPROFZVP::GetProfileList(char (*pNames)[32], char (*pDescriptions)[512]) {
  if (!m_bTableRead) {
    std::vector<BYTE> countBytes;
    DWORD dwCount = 0;
    if (ReadStoreValue(kProfileCountValue, &countBytes, nullptr) && countBytes.size() >= sizeof(DWORD))
      std::memcpy(&dwCount, countBytes.data(), sizeof(dwCount));
    std::vector<ProfileTableRecord> records;
    if (dwCount == 0 || !ReadTableRecords(&records)) return 0;
    // The smaller number wins: 5 records with a count of 3 list 3 profiles, and 5 records with a
    // count of 9 list 5.
    if (records.size() > dwCount) records.resize(dwCount);
    m_table = std::move(records);
    m_bTableRead = true;
  }
  for (size_t i = 0; i < m_table.size(); ++i) {
    if (pNames) std::memcpy(pNames[i], m_table[i].szName, 32);
    if (pDescriptions) std::memcpy(pDescriptions[i], m_table[i].szDescription, 512);
  }
  return static_cast<INT>(m_table.size());
}

bool JTPROFZVP::ReadProfileTable(ProfileTableRecord* pRecords, INT* pnCount) {
  return ReadProfileTableEx(pRecords, pnCount, -1);
}

bool JTPROFZVP::ReadProfileTableEx(ProfileTableRecord* pRecords, INT* pnCount, INT nStore) {
  // Without a buffer this is a size query: the count comes from the length of the stored value and
  // the result is true even for 0.
  if (!pRecords) {
    if (pnCount) *pnCount = static_cast<INT>(StoreValueSize(kProfileDataValue, nStore) / kProfileTableRecordSize);
    return true;
  }
  std::vector<ProfileTableRecord> records;
  if (!ReadTableRecords(&records, nStore)) return false;
  // On entry *pnCount is the room in records, on return the number copied. With a null or negative
  // count there is no limit, so the buffer must hold the full table.
  const size_t room = pnCount && *pnCount >= 0 ? static_cast<size_t>(*pnCount) : records.size();
  const size_t n = std::min(room, records.size());
  if (n) std::memcpy(pRecords, records.data(), n * sizeof(ProfileTableRecord));
  if (pnCount) *pnCount = static_cast<INT>(n);
  return n > 0;
}

// Returns the record's nRegNum, not its position in the table. An unknown name gives 0, which is
// also the factory default's number.
INT JTPROFZVP::FindProfileIndex(LPCSTR pszProfile) {
  std::vector<ProfileTableRecord> records;
  if (!pszProfile || !ReadTableRecords(&records)) return 0;
  for (const auto& r : records) {
    if (FieldEquals(r.szName, pszProfile)) return r.nRegNum;
  }
  return 0;
}

INT JTPROFZVP::FindFreeProfileIndex() {
  std::vector<ProfileTableRecord> records;
  if (!ReadTableRecords(&records)) return 1;
  // Finds the smallest unused number from 1 up: with 0, 1, 2 and 4 taken it returns 3. Number 0 is
  // left to the factory default. The loop ends because the table is finite.
  for (INT i = 1;; ++i) {
    const bool bUsed = std::any_of(records.begin(), records.end(), [i](const auto& r) { return r.nRegNum == i; });
    if (!bUsed) return i;
  }
}

// The buffer must be 32 bytes and hold a usable name beforehand, because it stays unchanged when
// no record has number 0.
void JTPROFZVP::GetFactoryDefaultName(char* pszName32) {
  std::vector<ProfileTableRecord> records;
  if (!pszName32 || !ReadTableRecords(&records)) return;
  for (const auto& r : records) {
    if (r.nRegNum == 0) {
      std::memcpy(pszName32, r.szName, 32);
      pszName32[31] = 0;
      return;
    }
  }
}

// A non-negative index wins and the name is not looked at. Only a negative index costs a table
// read.
INT JTPROFZVP::ResolveIndex(LPCSTR pszProfile, INT nIndex) {
  if (nIndex >= 0) return nIndex;
  return FindProfileIndex(pszProfile);
}

// Returns the full size of the value even if less was copied: for a 100-byte value and *pcb of 40,
// it copies 40 bytes, sets *pcb to 40 and returns 100. Without a buffer only the size is returned,
// and *pcb and *pdwType are not written. A buffer with a null pcb counts as having no room.
DWORD JTPROFZVP::GetProfileValue(LPCSTR pszProfile, INT nIndex, LPCSTR pszValueName, LPVOID pBuffer, DWORD* pcb,
                                 DWORD* pdwType) {
  if (!pszValueName) return 0;
  const INT index = ResolveIndex(pszProfile, nIndex);
  char szName[300];
  std::snprintf(szName, sizeof(szName), "ZVP_%04d_%s", index, pszValueName);
  std::vector<BYTE> data;
  DWORD dwType = 0;
  if (!ReadStoreValue(szName, &data, &dwType)) return 0;
  const DWORD cbValue = static_cast<DWORD>(data.size());
  if (pBuffer) {
    const DWORD cbRoom = pcb ? *pcb : 0;
    const DWORD cb = std::min(cbRoom, cbValue);
    if (cb) std::memcpy(pBuffer, data.data(), cb);
    if (pcb) *pcb = cb;
    if (pdwType) *pdwType = dwType;
  }
  return cbValue;
}

INT JTPROFZVP::SetProfileValue(LPCSTR pszProfile, INT nIndex, LPCSTR pszValueName, LPCVOID pData, DWORD cb,
                               DWORD dwType) {
  // Names must fit a 32-byte slot with the terminator, hence at most 31 characters. "ZVP_" is
  // refused anywhere in the name because it marks the generated names. Every path of this method
  // returns 0, so the result does not tell whether the value was stored.
  if (!pszValueName || std::strstr(pszValueName, "ZVP_") || std::strlen(pszValueName) > 31) return 0;
  const INT index = ResolveIndex(pszProfile, nIndex);
  char szList[16];
  // Each profile has a list value that names its other values: "ZVP_0003" lists what is stored
  // under "ZVP_0003_" plus a name.
  std::snprintf(szList, sizeof(szList), "ZVP_%04d", index);
  char szName[300];
  std::snprintf(szName, sizeof(szName), "ZVP_%04d_%s", index, pszValueName);

  std::vector<BYTE> list;
  // A failed read leaves the list empty, which is right for a profile's first value. A partial
  // entry at the end is then cut off, so new entries start on a boundary.
  ReadStoreValue(szList, &list, nullptr);
  list.resize(list.size() / kProfileValueEntrySize * kProfileValueEntrySize);
  bool bFound = false;
  for (size_t off = 0; off + kProfileValueEntrySize <= list.size(); off += kProfileValueEntrySize) {
    ProfileValueEntry e;
    std::memcpy(&e, list.data() + off, sizeof(e));
    e.szName[sizeof(e.szName) - 1] = 0;
    if (std::strcmp(e.szName, pszValueName) == 0) {
      e.dwSize = cb;
      std::memcpy(list.data() + off, &e, sizeof(e));
      bFound = true;
    }
  }
  if (!bFound) {
    // The limit applies only to new names; a value already listed can still be rewritten when the
    // list is full. GetProfileValueNames stops at the same 100.
    if (list.size() / kProfileValueEntrySize >= 100) {
      DebugPrint("JTPROFZVP::SetProfileValue(): %s holds 100 values; %s is not stored\n", szList, pszValueName);
      return 0;
    }
    ProfileValueEntry e{};
    PutText(e.szName, pszValueName);
    e.dwType = dwType;
    e.dwSize = cb;
    const size_t off = list.size();
    list.resize(off + kProfileValueEntrySize);
    std::memcpy(list.data() + off, &e, sizeof(e));
  }
  // The value first: a list entry is written only for a value that exists.
  if (!WriteStoreValue(szName, dwType, pData, cb)) {
    DebugPrint("JTPROFZVP::SetProfileValue(): %s could not be written; the list is unchanged\n", szName);
    return 0;
  }
  if (!WriteStoreValue(szList, REG_BINARY, list.data(), static_cast<DWORD>(list.size())))
    DebugPrint("JTPROFZVP::SetProfileValue(): the list %s could not be written\n", szList);
  return 0;
}

// Both arrays need up to 100 slots, and either may be null; calling with both null just counts.
INT JTPROFZVP::GetProfileValueNames(LPCSTR pszProfile, INT nIndex, char (*pNames)[32], DWORD* pSizes) {
  const INT index = ResolveIndex(pszProfile, nIndex);
  char szList[16];
  std::snprintf(szList, sizeof(szList), "ZVP_%04d", index);
  std::vector<BYTE> list;
  if (!ReadStoreValue(szList, &list, nullptr)) return 0;
  INT n = 0;
  for (size_t off = 0; off + kProfileValueEntrySize <= list.size() && n < 100; off += kProfileValueEntrySize, ++n) {
    ProfileValueEntry e;
    std::memcpy(&e, list.data() + off, sizeof(e));
    e.szName[31] = 0;  // names are handed out in 32-byte slots
    if (pNames) std::memcpy(pNames[n], e.szName, 32);
    // The size comes from the stored value itself, not from the dwSize in the list, so a listed
    // value that is missing shows as 0.
    if (pSizes) pSizes[n] = GetProfileValue(pszProfile, index, e.szName, nullptr, nullptr, nullptr);
  }
  return n;
}

INT JTPROFZVP::DeleteProfileData(LPCSTR pszProfile, INT nIndex) {
  const INT index = ResolveIndex(pszProfile, nIndex);
  const INT n = GetProfileValueNames(pszProfile, index, nullptr, nullptr);
  std::vector<char[32]> names(static_cast<size_t>(n));
  GetProfileValueNames(pszProfile, index, names.data(), nullptr);
  // The values go before their list, because the list is the only record of their names. If it
  // went first, values left by an interrupted delete could no longer be found. The profile's
  // record in the table is not touched here.
  for (INT i = 0; i < n; ++i) {
    char szName[300];
    std::snprintf(szName, sizeof(szName), "ZVP_%04d_%s", index, names[static_cast<size_t>(i)]);
    DeletePrinterRegValue(nullptr, szName);
  }
  char szList[16];
  std::snprintf(szList, sizeof(szList), "ZVP_%04d", index);
  DeletePrinterRegValue(nullptr, szList);
  return 0;
}

// Fails on an empty name, a name already in the table, a full table or a failed write. nIndex is
// stored unchecked as nRegNum; FindFreeProfileIndex supplies an unused one.
bool JTPROFZVP::AddProfileRecord(LPCSTR pszName, LPCSTR pszDescription, INT nIcon, DWORD dwAttribute, INT nIndex) {
  if (!pszName || !*pszName) return false;
  // With no table yet, the factory default is written first as record 0, its number 0 coming from
  // the zeroed structure. The first added profile thus becomes the second record.
  if (StoreValueSize(kProfileDataValue) == 0) {
    ProfileTableRecord first{};
    PutText(first.szName, kFactoryDefaultProfileName);
    const DWORD dwOne = 1;
    if (!WriteStoreValue(kProfileDataValue, REG_BINARY, &first, sizeof(first)) ||
        !WriteStoreValue(kProfileCountValue, REG_DWORD, &dwOne, sizeof(dwOne)))
      return false;
  }
  std::vector<ProfileTableRecord> records;
  ReadTableRecords(&records);
  std::vector<BYTE> countBytes;
  DWORD dwCount = 0;
  if (ReadStoreValue(kProfileCountValue, &countBytes, nullptr) && countBytes.size() >= sizeof(DWORD))
    std::memcpy(&dwCount, countBytes.data(), sizeof(dwCount));
  // Records beyond the stored count are not valid entries; they are dropped here and overwritten
  // by the new table.
  if (records.size() > dwCount) records.resize(dwCount);
  for (const auto& r : records) {
    if (FieldEquals(r.szName, pszName)) return false;
  }
  if (records.size() >= static_cast<size_t>(kMaxProfiles)) {
    DebugPrint("JTPROFZVP::AddProfileRecord(): the table holds %d records; %s is not added\n", kMaxProfiles, pszName);
    return false;
  }
  ProfileTableRecord r{};
  PutText(r.szName, pszName);
  PutText(r.szDescription, pszDescription);
  r.nIcon = nIcon;
  r.dwIconColor = dwAttribute;
  r.nRegNum = nIndex;
  records.push_back(r);
  if (!WriteStoreValue(kProfileDataValue, REG_BINARY, records.data(),
                       static_cast<DWORD>(records.size() * sizeof(ProfileTableRecord))))
    return false;
  // The count is written after the records. If this last write fails, the old count still hides
  // the new record from GetProfileList.
  const DWORD dwNew = static_cast<DWORD>(records.size());
  return WriteStoreValue(kProfileCountValue, REG_DWORD, &dwNew, sizeof(dwNew));
}

bool JTPROFZVP::ReadAppLinkTable(ProfileAppLink* pLinks, INT* pnCount) {
  // Whole records, never more than the stored count (the one reader of the
  // bindings).
  std::vector<BYTE> data;
  std::vector<BYTE> countBytes;
  DWORD dwCount = 0;
  if (ReadStoreValue(kProfileAppCountValue, &countBytes, nullptr) && countBytes.size() >= sizeof(DWORD))
    std::memcpy(&dwCount, countBytes.data(), sizeof(dwCount));
  // A count of 0 means no links, whatever the data value holds.
  if (dwCount == 0 || !ReadStoreValue(kProfileAppDataValue, &data, nullptr)) data.clear();
  const std::vector<ProfileAppLink> links = profile_app_links::Parse(data.data(), data.size(), dwCount);
  // Without a buffer the call only reports the count and returns true, even for 0. With a buffer,
  // true means that at least one link was copied.
  if (!pLinks) {
    if (pnCount) *pnCount = static_cast<INT>(links.size());
    return true;
  }
  const size_t room = pnCount && *pnCount >= 0 ? static_cast<size_t>(*pnCount) : links.size();
  const size_t n = std::min(room, links.size());
  for (size_t i = 0; i < n; ++i) pLinks[i] = links[i];
  if (pnCount) *pnCount = static_cast<INT>(n);
  return n > 0;
}

// An application file can have only one link, compared exactly and with case, so a second one is
// refused rather than replaced. Null names or descriptions are stored as empty texts.
bool JTPROFZVP::AddAppLink(LPCSTR pszAppName, LPCSTR pszAppFile, LPCSTR pszProfile, LPCSTR pszDescription,
                           INT nIndex) {
  if (!pszAppFile) return false;
  std::vector<BYTE> data;
  ReadStoreValue(kProfileAppDataValue, &data, nullptr);
  std::vector<BYTE> countBytes;
  DWORD dwCount = 0;
  if (ReadStoreValue(kProfileAppCountValue, &countBytes, nullptr) && countBytes.size() >= sizeof(DWORD))
    std::memcpy(&dwCount, countBytes.data(), sizeof(dwCount));
  std::vector<ProfileAppLink> links = profile_app_links::Parse(data.data(), data.size(), dwCount);
  for (const ProfileAppLink& l : links)
    if (FieldEquals(l.szAppFileName, pszAppFile)) return false;
  ProfileAppLink link{};
  PutText(link.szProfileName, pszProfile);
  PutText(link.szProfileDescription, pszDescription);
  PutText(link.szAppName, pszAppName);
  PutText(link.szAppFileName, pszAppFile);
  link.nProfileIndex = nIndex;
  link.nFlag = 0;
  // In its place by application name; the list holds at most 25.
  if (!profile_app_links::Insert(&links, link)) return false;
  const std::vector<BYTE> records = profile_app_links::Serialize(links);
  const DWORD dwNew = static_cast<DWORD>(links.size());
  // The records first and the count last, together or not at all.
  zv::state::StoreTransaction transaction;
  if (!WriteStoreValue(kProfileAppDataValue, REG_BINARY, records.data(), static_cast<DWORD>(records.size())) ||
      !WriteStoreValue(kProfileAppCountValue, REG_DWORD, &dwNew, sizeof(dwNew)))
    return false;
  // When no transaction could be started, the two writes stand on their own and count as success.
  // Otherwise the result depends on the commit.
  return transaction.Status() != ERROR_SUCCESS || transaction.Commit() == ERROR_SUCCESS;
}

// The buffer must hold 260 bytes. The name is converted once and cached; an empty result is not
// treated as cached, so the next call asks again.
void JTPROFZVP::GetDriverName(char* pszName260) {
  if (!pszName260) return;
  if (m_driverName.empty()) {
    std::u16string driver;
    if (m_pPrinterData && m_pPrinterData->GetDriverName()) {
      driver = m_pPrinterData->GetDriverName();
    } else {
      ScopedPrinter printer(this, 0);
      DWORD cbNeeded = 0;
      if (printer.get()) GetPrinterW(printer.get(), 2, nullptr, 0, &cbNeeded);
      if (cbNeeded >= sizeof(PRINTER_INFO_2W)) {
        std::vector<BYTE> info(cbNeeded, 0);
        if (GetPrinterW(printer.get(), 2, info.data(), cbNeeded, &cbNeeded)) {
          const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
          if (p2->pDriverName) driver = p2->pDriverName;
        }
      }
    }
    char sz[260] = {};
    // The last byte is held back from the conversion and stays 0, so the text is terminated even
    // when the buffer is filled.
    WideCharToMultiByte(CP_ACP, 0, driver.c_str(), -1, sz, sizeof(sz) - 1, nullptr, nullptr);
    m_driverName = sz;
  }
  std::memset(pszName260, 0, 260);
  CopyBounded(pszName260, 260, m_driverName.c_str());
}
