// A stand-in of the outside SNMP settings component for tests: the smallest
// COM object of its class and interface, registered in the platform's class
// registry so that the SNMP settings apply to a printer.
#pragma once

#include <string>

#include "framework/snmp_setting.h"
#include "framework/snmp_settings_component.h"
#include "platform/com.h"

namespace zvtest {

// What the component was told and asked, since the last Clear.
struct SnmpSettingsComponentCalls {
  std::u16string driverName;
  DWORD language = 0;
  int shown = 0;
  void Clear() { *this = SnmpSettingsComponentCalls{}; }
};
inline SnmpSettingsComponentCalls& SnmpComponentCalls() {
  static SnmpSettingsComponentCalls calls;
  return calls;
}

struct SnmpSettingsComponent final : ISnmpSettingsComponent {
  ULONG refs = 1;
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT SetDriverName(BSTR name) override {
    SnmpComponentCalls().driverName = name ? std::u16string(name) : std::u16string();
    return S_OK;
  }
  HRESULT ShowSettingsDialog() override {
    ++SnmpComponentCalls().shown;
    return S_OK;
  }
  HRESULT Reserved10() override { return E_NOTIMPL; }
  HRESULT SetLanguage(DWORD language) override {
    SnmpComponentCalls().language = language;
    return S_OK;
  }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    *ppv = (riid == zv::snmp::kSettingsComponentInterface || riid == IID_IUnknown) ? static_cast<IUnknown*>(this)
                                                                                   : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    const ULONG n = --refs;
    if (n == 0) delete this;
    return n;
  }
};

inline void RegisterSnmpSettingsComponent() {
  zv::com::RegisterClass(zv::snmp::kSettingsComponentClass, [](IUnknown* outer, REFIID riid, void** ppv) {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* p = new SnmpSettingsComponent;
    const HRESULT hr = p->QueryInterface(riid, ppv);
    p->Release();
    return hr;
  });
}

inline void UnregisterSnmpSettingsComponent() { zv::com::UnregisterClass(zv::snmp::kSettingsComponentClass); }

}  // namespace zvtest
