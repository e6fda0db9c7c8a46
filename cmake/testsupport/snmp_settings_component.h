// A stand-in of the outside SNMP settings component for tests: the smallest
// COM object of its class and interface, registered in the platform's class
// registry so that the SNMP settings apply to a printer.
#pragma once

#include "framework/snmp_setting.h"
#include "platform/com.h"

namespace zvtest {

struct SnmpSettingsComponent final : IUnknown {
  ULONG refs = 1;
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    *ppv = (riid == zv::snmp::kSettingsComponentInterface || riid == IID_IUnknown) ? this : nullptr;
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
