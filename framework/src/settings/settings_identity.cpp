// Job notification and user identity of the settings object (feature ids
// 3134 to 3136 and 3200 to 3203): e-mail notification and its address, the
// front-panel message, the user name and department that jobs carry, the
// measurement units and the user-interface language, all in the setup
// record.
//
// Setup record fields: +16 bit 3 front-panel message on, +32 its kind (0 to
// 2); +234 units (0 or 2); +252 the user chose the language, +256 that
// language; +4184 to +4186 notification on and its two modes; +4188 the
// address (128 characters at most) or, on models with long addresses, +5506
// (256); +4986 user name and +5246 department (259 bytes each at most).
//
// Texts in a caller's record are read no further than the longest text
// accepted and its terminator; a longer one is refused with 15. A refused
// call changes nothing.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/printer_setup.h"
#include "framework/settings/driver_control.h"
#include "settings_model_header.h"

using zv::settings::BoundedLength;
using zv::settings::HeaderHas;
using zv::settings::HeaderView;
namespace mh = model_header;
using zv::settings::ModelHeader;

namespace {

constexpr DWORD kFrontPanelBit = 1u << 3;  // in flags word 2 (+16)
constexpr size_t kShortAddressChars = 128;
constexpr size_t kLongAddressChars = 256;
constexpr size_t kIdentityTextChars = 259;
constexpr char kUnitsChosenValue[] = "IsUserSetChange";
constexpr WORD kEnglishUnitedStates = 1033;

bool SupportsEmail(const ModelDataRecord* pHeader) { return HeaderHas(pHeader, mh::kEmailNotification); }

bool TakesLongAddresses(const ModelDataRecord* pHeader) {
  const auto header = HeaderView(pHeader);
  if (header.DeviceClassNibble() != 3) return false;
  const WORD wSeries = static_cast<WORD>(header.SeriesCodeB());
  for (char c : {'$', '6', '*', '+', '7', '8', '9'})
    if (wSeries == static_cast<WORD>(c)) return true;
  return false;
}

bool SupportsFrontPanel(const ModelDataRecord* pHeader) {
  if (HeaderHas(pHeader, mh::kJobAccountingPage)) return true;
  const bool b25 = HeaderHas(pHeader, mh::kFrontPanelMessage);
  if (HeaderHas(pHeader, mh::kUserLogin)) return b25;
  return b25 && !HeaderHas(pHeader, mh::kJobAccounting);
}

void PutSlot(void* pRecord, DWORD v) { std::memcpy(pRecord, &v, sizeof(v)); }

// The refusals of the notification and front-panel accessors: no setup record
// (or, with bNeedModel, no model data) 5, null record 4 (when asked), no model
// header 10, the model lacks the feature 11. The header when none applies.
const ModelDataRecord* FeatureHeader(CDriverControl& dc, LPCSTR pszCall, bool (*supports)(const ModelDataRecord*),
                                     bool bNeedRecord, const void* pRecord, bool bNeedModel = false) {
  if (!dc.GetSetup() || (bNeedModel && !dc.GetModelData())) return dc.SetLastError(pszCall, DCERR_NOT_READY), nullptr;
  if (bNeedRecord && !pRecord) return dc.SetLastError(pszCall, DCERR_ARGUMENT), nullptr;
  const ModelDataRecord* pHeader = ModelHeader(dc);
  if (!pHeader) return dc.SetLastError(pszCall, DCERR_NO_HEADER), nullptr;
  if (!supports(pHeader)) return dc.SetLastError(pszCall, DCERR_UNSUPPORTED), nullptr;
  return pHeader;
}

}  // namespace

BOOL CDriverControl::SetJobEmailNotificationMode(INT nMode) {
  static constexpr char kCall[] = "SetJobEmailNotificationMode";
  if (!FeatureHeader(*this, kCall, SupportsEmail, false, nullptr)) return FALSE;
  static constexpr BYTE kBytes[3][3] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}};
  if (nMode < 0 || nMode > 2) return SetLastError(kCall, DCERR_RANGE), FALSE;
  m_pSetup->bJobEmail = kBytes[nMode][0];
  m_pSetup->bJobEmailOption = kBytes[nMode][1];
  m_pSetup->bJobEmailPrompt = kBytes[nMode][2];
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetJobEmailNotificationMode(void* pRecord) {
  static constexpr char kCall[] = "GetJobEmailNotificationMode";
  if (!FeatureHeader(*this, kCall, SupportsEmail, true, pRecord)) return FALSE;
  DWORD dwMode = 0;
  if (m_pSetup->bJobEmail) {
    if (m_pSetup->bJobEmailOption)
      dwMode = 1;
    else if (m_pSetup->bJobEmailPrompt)
      dwMode = 2;
    else {
      PutSlot(pRecord, 0);
      return SetLastError(kCall, DCERR_UNKNOWN_VALUE), FALSE;
    }
  }
  PutSlot(pRecord, dwMode);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetJobEmailNotificationEmailAddress(void* pRecord) {
  static constexpr char kCall[] = "SetJobEmailNotificationEmailAddress";
  const ModelDataRecord* pHeader = FeatureHeader(*this, kCall, SupportsEmail, true, pRecord);
  if (!pHeader) return FALSE;
  const bool bLong = TakesLongAddresses(pHeader);
  WCHAR* pField = bLong ? m_pSetup->wszJobEmailExt : m_pSetup->wszJobEmail;
  const size_t cchField = bLong ? std::size(m_pSetup->wszJobEmailExt) : std::size(m_pSetup->wszJobEmail);
  // The record need not be 2-byte aligned: it is copied before it is read.
  WCHAR text[kLongAddressChars + 1] = {};
  const size_t maximum = bLong ? kLongAddressChars : kShortAddressChars;
  const BYTE* p = static_cast<const BYTE*>(pRecord);
  size_t n = 0;
  for (; n <= maximum; ++n) {
    WCHAR c;
    std::memcpy(&c, p + 2 * n, sizeof(c));
    if (!c) break;
    if (n < maximum) text[n] = c;
  }
  if (n > maximum) return SetLastError(kCall, DCERR_BAD_TEXT), FALSE;
  std::memset(pField, 0, cchField * sizeof(WCHAR));
  std::memcpy(pField, text, n * sizeof(WCHAR));
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetJobEmailNotificationEmailAddress(void* pRecord) {
  static constexpr char kCall[] = "GetJobEmailNotificationEmailAddress";
  const ModelDataRecord* pHeader = FeatureHeader(*this, kCall, SupportsEmail, true, pRecord);
  if (!pHeader) return FALSE;
  const bool bLong = TakesLongAddresses(pHeader);
  const WCHAR* pField = bLong ? m_pSetup->wszJobEmailExt : m_pSetup->wszJobEmail;
  const size_t maximum = bLong ? kLongAddressChars : kShortAddressChars;
  size_t n = 0;
  while (n < maximum && pField[n]) ++n;
  std::memcpy(pRecord, pField, n * sizeof(WCHAR));
  std::memset(static_cast<BYTE*>(pRecord) + n * sizeof(WCHAR), 0, sizeof(WCHAR));
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetFrontPanelMessage(INT nValue) {
  static constexpr char kCall[] = "SetFrontPanelMessage";
  if (!FeatureHeader(*this, kCall, SupportsFrontPanel, false, nullptr)) return FALSE;
  if (nValue < 0 || nValue > 3) return SetLastError(kCall, DCERR_RANGE), FALSE;
  if (nValue == 0) {
    m_pSetup->sAdminFlags.dwFlags &= ~kFrontPanelBit;
  } else {
    m_pSetup->sAdminFlags.dwFlags |= kFrontPanelBit;
    m_pSetup->wPanelMessageSource = static_cast<WORD>(nValue - 1);
  }
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetFrontPanelMessage(void* pRecord) {
  static constexpr char kCall[] = "GetFrontPanelMessage";
  if (!FeatureHeader(*this, kCall, SupportsFrontPanel, true, pRecord, true)) return FALSE;
  DWORD dwValue = 0;
  if (m_pSetup->sAdminFlags.dwFlags & kFrontPanelBit) {
    if (m_pSetup->wPanelMessageSource > 2) return SetLastError(kCall, DCERR_UNKNOWN_VALUE), FALSE;
    dwValue = m_pSetup->wPanelMessageSource + 1u;
  }
  PutSlot(pRecord, dwValue);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

// ---- User name, department, units, language -----------------------------------

namespace {

BOOL SetIdentityText(CDriverControl& dc, LPCSTR pszCall, CHAR* (*field)(PRINTER_SETUP&), const void* pRecord) {
  if (!dc.GetSetup()) return dc.SetLastError(pszCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return dc.SetLastError(pszCall, DCERR_ARGUMENT), FALSE;
  if (dc.UseUserRegistry()) return dc.SetLastError(pszCall, DCERR_USER_ONLY), FALSE;
  const char* pszText = static_cast<const char*>(pRecord);
  const int n = BoundedLength(pszText, kIdentityTextChars);
  if (n < 0) return dc.SetLastError(pszCall, DCERR_BAD_TEXT), FALSE;
  CHAR* pField = field(*dc.GetSetup());
  std::memset(pField, 0, kIdentityTextChars + 1);
  std::memcpy(pField, pszText, static_cast<size_t>(n));
  return dc.SetLastError(pszCall, DCERR_OK), TRUE;
}

BOOL GetIdentityText(CDriverControl& dc, LPCSTR pszCall, CHAR* (*field)(PRINTER_SETUP&), void* pRecord) {
  if (!dc.GetSetup()) return dc.SetLastError(pszCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return dc.SetLastError(pszCall, DCERR_ARGUMENT), FALSE;
  const CHAR* pField = field(*dc.GetSetup());
  const size_t n = strnlen(pField, kIdentityTextChars);
  std::memcpy(pRecord, pField, n);
  static_cast<CHAR*>(pRecord)[n] = '\0';
  return dc.SetLastError(pszCall, DCERR_OK), TRUE;
}

CHAR* UserNameField(PRINTER_SETUP& s) { return s.szUserName; }
CHAR* DepartmentField(PRINTER_SETUP& s) { return s.szDepartment; }

}  // namespace

BOOL CDriverControl::SetUsername(void* pRecord) { return SetIdentityText(*this, "SetUsername", UserNameField, pRecord); }
// A client of a shared printer, which cannot write the printer's data, keeps
// its user name in its per-user "UserName" (the user settings dialog writes it
// there), which stands for the record's, as it does when the printer data
// loads the record for a client.
BOOL CDriverControl::GetUsername(void* pRecord) {
  static constexpr char kCall[] = "GetUsername";
  if (GetSetup() && pRecord && UseUserRegistry()) {
    CHAR szUserName[kIdentityTextChars + 1] = {};
    DWORD cb = sizeof(szUserName);
    if (GetUserRegValue("UserName", szUserName, &cb, nullptr) == ERROR_SUCCESS) {
      const size_t n = strnlen(szUserName, std::min<size_t>(cb, kIdentityTextChars));
      std::memcpy(pRecord, szUserName, n);
      static_cast<CHAR*>(pRecord)[n] = '\0';
      return SetLastError(kCall, DCERR_OK), TRUE;
    }
  }
  return GetIdentityText(*this, kCall, UserNameField, pRecord);
}
BOOL CDriverControl::SetDepartment(void* pRecord) {
  return SetIdentityText(*this, "SetDepartment", DepartmentField, pRecord);
}
BOOL CDriverControl::GetDepartment(void* pRecord) {
  return GetIdentityText(*this, "GetDepartment", DepartmentField, pRecord);
}

BOOL CDriverControl::SetUnits(INT nValue) {
  static constexpr char kCall[] = "SetUnits";
  if (!m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (nValue != 0 && nValue != 2) return SetLastError(kCall, DCERR_RANGE), FALSE;
  if (UseUserRegistry()) return SetLastError(kCall, DCERR_USER_ONLY), FALSE;
  const DWORD dwChosen = 1;
  if (!QueueRegData(m_hPrinter, kUnitsChosenValue, REG_DWORD, &dwChosen, sizeof(dwChosen)))
    return SetLastError(kCall, DCERR_WRITE), FALSE;
  m_pSetup->sUnits = static_cast<SHORT>(nValue);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetUnits(void* pRecord) {
  static constexpr char kCall[] = "GetUnits";
  if (!m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  DWORD dwType = 0, cb = 0, dwChosen = 0;
  BYTE* p = m_hPrinter ? LoadRegDataMemCached(m_hPrinter, kUnitsChosenValue, &dwType, &cb) : nullptr;
  if (p && cb >= sizeof(dwChosen)) std::memcpy(&dwChosen, p, sizeof(dwChosen));
  std::free(p);
  DWORD dwUnits;
  if (dwChosen)
    dwUnits = static_cast<DWORD>(static_cast<INT>(m_pSetup->sUnits));
  else
    dwUnits = m_ResourceManager.GetUserLanguage() == kEnglishUnitedStates ? 0 : 2;
  PutSlot(pRecord, dwUnits);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetLanguage(INT nLanguage) {
  static constexpr char kCall[] = "SetLanguage";
  if (!m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (UseUserRegistry()) return SetLastError(kCall, DCERR_USER_ONLY), FALSE;
  if (m_pSetup->dwUserLangID != static_cast<DWORD>(nLanguage)) {
    m_pSetup->dwUserLangID = static_cast<DWORD>(nLanguage);
    m_pSetup->bUserSetChange = 1;
  }
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetLanguage(void* pRecord) {
  static constexpr char kCall[] = "GetLanguage";
  if (!m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  PutSlot(pRecord, m_pSetup->dwUserLangID);
  return SetLastError(kCall, DCERR_OK), TRUE;
}
