#include "firewall.h"

namespace {

template <class T>
void ReleaseOf(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

FirewallProfile::~FirewallProfile() {
  ReleaseOf(profile);
  ReleaseOf(policy);
  ReleaseOf(manager);
  if (bComInitialised) CoUninitialize();
}

HRESULT InitFirewallProfile(FirewallProfile* fw) {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (hr == RPC_E_CHANGED_MODE) hr = S_OK;  // the thread's other model is fine
  else if (SUCCEEDED(hr)) fw->bComInitialised = true;
  if (FAILED(hr)) return hr;
  hr = CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwMgr,
                        reinterpret_cast<void**>(&fw->manager));
  if (SUCCEEDED(hr)) hr = fw->manager->get_LocalPolicy(&fw->policy);
  if (SUCCEEDED(hr)) hr = fw->policy->get_CurrentProfile(&fw->profile);
  if (FAILED(hr)) {
    ReleaseOf(fw->profile);
    ReleaseOf(fw->policy);
    ReleaseOf(fw->manager);
    if (fw->bComInitialised) CoUninitialize();
    fw->bComInitialised = false;
  }
  return hr;
}

bool IsPortOpen(const FirewallProfile& fw, LONG port) {
  if (!fw.profile) return false;
  INetFwOpenPorts* ports = nullptr;
  if (FAILED(fw.profile->get_GloballyOpenPorts(&ports))) return false;
  INetFwOpenPort* entry = nullptr;
  VARIANT_BOOL enabled = VARIANT_FALSE;
  const bool bOpen = SUCCEEDED(ports->Item(port, NET_FW_IP_PROTOCOL_TCP, &entry)) &&
                     SUCCEEDED(entry->get_Enabled(&enabled)) && enabled != VARIANT_FALSE;
  if (entry) entry->Release();
  ports->Release();
  return bOpen;
}

bool AddOpenPort(const FirewallProfile& fw, LONG port, const char16_t* name) {
  if (!fw.profile) return false;
  INetFwOpenPorts* ports = nullptr;
  if (FAILED(fw.profile->get_GloballyOpenPorts(&ports))) return false;
  INetFwOpenPort* entry = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_NetFwOpenPort, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwOpenPort,
                                reinterpret_cast<void**>(&entry));
  if (SUCCEEDED(hr)) hr = entry->put_Port(port);
  if (SUCCEEDED(hr)) hr = entry->put_Protocol(NET_FW_IP_PROTOCOL_TCP);
  BSTR text = SUCCEEDED(hr) ? SysAllocString(name) : nullptr;
  if (SUCCEEDED(hr) && !text) hr = E_OUTOFMEMORY;
  if (SUCCEEDED(hr)) hr = entry->put_Name(text);
  SysFreeString(text);
  if (SUCCEEDED(hr)) hr = ports->Add(entry);
  if (entry) entry->Release();
  ports->Release();
  return SUCCEEDED(hr) && IsPortOpen(fw, port);
}

void AddFirewallRules() {
  FirewallProfile fw;
  if (FAILED(InitFirewallProfile(&fw))) return;  // no firewall: nothing to add, the run goes on
  for (const FirewallPort& p : kFirewallPorts)
    if (!IsPortOpen(fw, p.port)) AddOpenPort(fw, p.port, p.name);
}
