// A user's first open: the user's profile values and the default DEVMODE
// saved, the current settings kept (profile_first_run.h).
#include "framework/profile_first_run.h"

#include <cstring>
#include <vector>

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/profile_api.h"
#include "platform/registry.h"

namespace profile_first_run {

bool SaveDefaultKeepingCurrent(CApiPrinterData* pd, LPCSTR pszWho) {
  if (!pd) return false;
  if (!pd->SetUserReg(kProfileCountValue, nullptr, REG_BINARY, 0) ||
      !pd->SetUserReg(kProfileDataValue, nullptr, REG_BINARY, 0))
    DebugPrint("%s: the per-user profile values could not be made\n", pszWho);
  std::vector<BYTE> current;
  if (const DEVMODEW* dm = pd->GetDevModeW())
    current.assign(reinterpret_cast<const BYTE*>(dm),
                   reinterpret_cast<const BYTE*>(dm) + static_cast<DWORD>(dm->dmSize) + dm->dmDriverExtra);
  if (!pd->ProfileSaveDefaultDevMode(1)) DebugPrint("%s: the default DEVMODE was not saved\n", pszWho);
  const DEVMODEW* dm = pd->GetDevModeW();
  if (current.empty() || !dm) return current.empty();
  if (static_cast<DWORD>(dm->dmSize) + dm->dmDriverExtra == current.size() &&
      std::memcmp(dm, current.data(), current.size()) == 0)
    return true;
  if (!pd->SetProfileDevModeW(reinterpret_cast<const DEVMODEW*>(current.data()))) {
    DebugPrint("%s: the sheet's settings were not put back\n", pszWho);
    return false;
  }
  return true;
}

}  // namespace profile_first_run
