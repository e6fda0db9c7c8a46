// Random settings made through a settings object, for the tests that carry
// them through a PrintTicket and back.
#pragma once

#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/driver_control_api.h"
#include "setting_table.h"

namespace hosttest {

// A setting whose value can be set and read back as a number.
inline bool Readable(const zvhost::Setting& s) {
  return (s.kind == zvhost::Kind::Number || s.kind == zvhost::Kind::Flag) && !zvhost::IsSetOnlyKind(s.kind);
}

// Sets about every third readable setting of the settings object (made over
// *pDevMode) to one of the candidate values; the settings set go to *pMade
// ("name=value "), and those whose change reads back but leaves the DEVMODE
// as it was (kept outside it: the printer's setup record and data) to
// *pPrinterWide. A value the setting refuses is skipped.
template <size_t N>
void MakeRandomSettings(CDriverControl* pControl, std::mt19937& rng, const INT (&candidates)[N],
                        const std::vector<BYTE>* pDevMode, std::ostringstream* pMade,
                        std::set<std::string>* pPrinterWide) {
  constexpr size_t kSlots = 256;
  for (const zvhost::Setting& s : zvhost::Settings()) {
    if (!Readable(s) || rng() % 3 != 0) continue;
    INT record[kSlots] = {}, before[kSlots] = {}, after[kSlots] = {};
    DriverControl_GetData(pControl, static_cast<DWORD>(s.featureId), before);
    std::memcpy(record, before, sizeof record);
    record[0] = candidates[rng() % N];
    const std::vector<BYTE> unchanged = *pDevMode;
    if (!DriverControl_SetData(pControl, static_cast<DWORD>(s.featureId), record)) continue;
    *pMade << s.name << "=" << record[0] << " ";
    DriverControl_GetData(pControl, static_cast<DWORD>(s.featureId), after);
    if (std::memcmp(before, after, sizeof after) != 0 && *pDevMode == unchanged) pPrinterWide->insert(s.name);
  }
}

}  // namespace hosttest
