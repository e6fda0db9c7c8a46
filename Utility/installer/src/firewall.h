// The print service's four TCP ports in the current firewall profile.
#pragma once

#include "platform/netfw.h"

struct FirewallPort {
  LONG port;
  const char16_t* name;
};
inline constexpr FirewallPort kFirewallPorts[] = {
    {9422, u"XN Service Port"}, {9245, u"XNSERVICE 9245"}, {9246, u"XNSERVICE 9246"}, {9247, u"XNSERVICE 9247"}};

// The firewall objects of one run.
struct FirewallProfile {
  INetFwMgr* manager = nullptr;
  INetFwPolicy* policy = nullptr;
  INetFwProfile* profile = nullptr;
  bool bComInitialised = false;
  ~FirewallProfile();
};

HRESULT InitFirewallProfile(FirewallProfile* fw);
bool IsPortOpen(const FirewallProfile& fw, LONG port);
bool AddOpenPort(const FirewallProfile& fw, LONG port, const char16_t* name);
void AddFirewallRules();
