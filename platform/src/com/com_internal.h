// Shared between the COM runtime and the platform classes it serves.
#pragma once

namespace zv::com::detail {

// Registers the platform's own classes and ProgIDs; called once, before the
// class registry is first used (implemented by the XML document classes).
void RegisterPlatformClasses();
// The Function Discovery class (function_discovery.cpp).
void RegisterFunctionDiscovery();
// The firewall's profile objects (netfw.cpp).
void RegisterFirewall();

}  // namespace zv::com::detail
