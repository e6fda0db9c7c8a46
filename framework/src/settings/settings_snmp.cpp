// The SNMP settings of the settings object (feature id 3106) and the test
// whether they apply to the printer. The value "SNMPSetting" is read and
// written through the pending store, so a change waits for the save; its
// format is in framework/snmp_setting.h. No community or password reaches
// debug output or the last-error record.
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/password_cipher.h"
#include "framework/snmp_setting.h"
#include "framework/settings/driver_control.h"
#include "platform/com.h"
#include "platform/strings.h"
#include "settings_cached_value.h"
#include "settings_model_header.h"

namespace {


using zv::settings::CachedValue;

// Whether the outside SNMP settings component can be created here.
bool SettingsComponentExists() {
  IUnknown* pObject = nullptr;
  const HRESULT hr = CoCreateInstance(zv::snmp::kSettingsComponentClass, nullptr, CLSCTX_INPROC_SERVER,
                                      zv::snmp::kSettingsComponentInterface, reinterpret_cast<void**>(&pObject));
  if (FAILED(hr) || !pObject) return false;
  pObject->Release();
  return true;
}

}  // namespace

bool CDriverControl::CheckSNMPSupport() {
  if (!m_pModelData) {
    SetLastError("CheckSNMPSupport", DCERR_NOT_READY);
    return false;
  }
  const ModelDataRecord* pHeader = zv::settings::ModelHeader(*this);
  if (!pHeader) {
    SetLastError("CheckSNMPSupport", DCERR_NO_HEADER);
    return false;
  }
  if (!zv::settings::HeaderHas(pHeader, zv::settings::mh::kSnmpSettings)) return false;
  // The component is asked only when this object initialised COM itself.
  if (m_hrCoInit != 0) return true;
  if (!SettingsComponentExists()) return false;
  DWORD dwOff = 0, dwSupported = 0;
  const bool bOff = CachedValue(*this, "UniversalDriverOFF").Dword(&dwOff) && dwOff != 0;
  const bool bUnsupported = CachedValue(*this, "UniversalSupportedDevice").Dword(&dwSupported) && dwSupported == 0;
  return !(bOff && bUnsupported);
}

BOOL CDriverControl::SetSNMPSettings(void* pRecord) {
  if (!pRecord) return SetLastError("SetSNMPSettings", DCERR_ARGUMENT), FALSE;
  if (UseUserRegistry()) return SetLastError("SetSNMPSettings", DCERR_USER_ONLY), FALSE;
  if (IsAdminSettingsLocked()) return SetLastError("SetSNMPSettings", DCERR_ADMIN_LOCKED), FALSE;
  SnmpSettingsRecord record;
  std::memcpy(&record, pRecord, sizeof(record));
  std::u16string text;
  const DWORD dwCode = zv::snmp::BuildSettingText(record, &text);
  WipeSecret(&record, sizeof(record));
  if (dwCode != DCERR_OK) return SetLastError("SetSNMPSettings", dwCode), FALSE;
  const BOOL bQueued = QueueRegData(m_hPrinter, zv::snmp::kSettingValue, REG_SZ, text.c_str(),
                                    static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  zv::snmp::WipeText(&text);
  if (!bQueued) return SetLastError("SetSNMPSettings", DCERR_WRITE), FALSE;
  SetLastError("SetSNMPSettings", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetSNMPSettings(void* pRecord) {
  if (!m_hPrinter) return SetLastError("GetSNMPSettings", DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError("GetSNMPSettings", DCERR_ARGUMENT), FALSE;
  CachedValue value(*this, zv::snmp::kSettingValue);
  if (!CheckSNMPSupport()) return SetLastError("GetSNMPSettings", DCERR_NO_SNMP), FALSE;
  SnmpSettingsRecord record;
  std::memset(&record, 0, sizeof(record));
  if (!value.pData) {
    record.dwVersion = 1;
    zv::StrCopy(record.szReadCommunity, 33, zv::snmp::kDefaultCommunityW);
    zv::StrCopy(record.szWriteCommunity, 33, zv::snmp::kDefaultCommunityW);
  } else {
    std::u16string text = value.Text();
    zv::snmp::ReadSettingRecord(text, &record);
    zv::snmp::WipeText(&text);
  }
  std::memcpy(pRecord, &record, sizeof(record));
  WipeSecret(&record, sizeof(record));
  SetLastError("GetSNMPSettings", DCERR_OK);
  return TRUE;
}
