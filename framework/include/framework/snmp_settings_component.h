// The outside SNMP settings component's interface (class and interface ids
// in framework/snmp_setting.h), as the printer selection's Options page
// calls it: told the driver's name and the UI language, then it shows its
// own dialog. Operations 3 to 7 and 10 are not used by the driver.
#pragma once

#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/types.h"

struct ISnmpSettingsComponent : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT SetDriverName(BSTR bstrDriverName) = 0;  // 8
  virtual HRESULT ShowSettingsDialog() = 0;              // 9
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT SetLanguage(DWORD dwLanguage) = 0;     // 11

 protected:
  ~ISnmpSettingsComponent() = default;
};
