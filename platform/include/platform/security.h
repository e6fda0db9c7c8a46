// Security descriptors, as far as named objects and mailslots use them.
//
// Descriptors are built from SDDL text. Objects live as files under the state
// folder, so a descriptor is mapped to a file mode: the owner (the creating
// user) stands for the local system and the administrators; rights granted to
// interactive users, authenticated users or everyone go to the other users of
// the machine. A descriptor that cannot be mapped that way makes the creation
// fail (ERROR_INVALID_SECURITY_DESCR): there is no silent fallback.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/types.h"

using PSECURITY_DESCRIPTOR = void*;

#define SDDL_REVISION_1 1u

// SDDL subset: an optional owner "O:", group "G:" and label "S:(ML;...)"
// part (all ignored), and a DACL "D:" with flags P, AI, AR and ACEs
// "(A;flags;rights;;;sid)". Rights: GA, GR, GW, GX, FA, FR, FW, FX, a hex
// mask "0x..." or a decimal number; SIDs: SY, BA, LS, NS (owner side), IU,
// AU, WD, BU (other users). Deny ACEs, "NO_ACCESS_CONTROL" and other SIDs
// parse but cannot be mapped. Malformed text gives ERROR_INVALID_PARAMETER.
// The descriptor is a LocalAlloc block: free it with LocalFree.
BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR StringSecurityDescriptor, DWORD StringSDRevision,
                                                          PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                          ULONG* SecurityDescriptorSize);

namespace zv::security {

// What a descriptor allows other users (not the owner) to do.
struct Mapping {
  bool othersRead = false;   // open for reading / waiting (SYNCHRONIZE, GR, FR)
  bool othersWrite = false;  // open for writing / setting (GW, FW, EVENT_MODIFY_STATE)
};

// The mapping of a descriptor: null gives the default (owner only, no rights
// for others); nothing when it cannot be mapped (ERROR_INVALID_SECURITY_DESCR
// set).
std::optional<Mapping> MapDescriptor(PSECURITY_DESCRIPTOR descriptor);

// Host file mode for a mapping: 0600 plus 0004 (read) / 0002 (write) for others.
uint32_t FileMode(const Mapping& mapping);

}  // namespace zv::security
