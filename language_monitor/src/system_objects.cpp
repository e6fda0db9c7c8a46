// The monitor's named objects: the shared power-state section, the per-port
// line events and the mailslots, each with its access rules.
#include "system_objects.h"

#include "platform/errors.h"
#include "platform/mailslot.h"
#include "platform/mapping.h"
#include "platform/memory.h"
#include "platform/security.h"
#include "platform/threads.h"

namespace {

// Creates with the descriptor of `sddl`; no object is made with default
// security when the descriptor cannot be built or mapped.
template <typename Create>
HANDLE WithDescriptor(const char16_t* sddl, Create create) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr)) return nullptr;
  SECURITY_ATTRIBUTES sa{};
  sa.nLength = sizeof sa;
  sa.lpSecurityDescriptor = sd;
  sa.bInheritHandle = FALSE;
  HANDLE h = create(&sa);
  DWORD err = GetLastError();
  LocalFree(sd);
  SetLastError(err);
  return h;
}

}  // namespace

SharedPowerState* PowerState() {
  static SharedPowerState* state =
      static_cast<SharedPowerState*>(zv::mapping::SharedSection(u".VQPJL64", sizeof(SharedPowerState)));
  return state;
}

HANDLE CreatePortEventObject(const WCHAR* name) {
  // System and administrators: full access; interactive users: wait only.
  return WithDescriptor(u"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100000;;;IU)", [&](LPSECURITY_ATTRIBUTES sa) {
    return CreateEventW(sa, TRUE, FALSE, name);
  });
}

HANDLE CreateMonitorMailslot(const WCHAR* name, DWORD maxMessage) {
  // System and administrators: full access; interactive users: write records.
  HANDLE h = WithDescriptor(u"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GW;;;IU)", [&](LPSECURITY_ATTRIBUTES sa) {
    return CreateMailslotW(name, maxMessage, MAILSLOT_WAIT_FOREVER, sa);
  });
  return h ? h : INVALID_HANDLE_VALUE;
}
