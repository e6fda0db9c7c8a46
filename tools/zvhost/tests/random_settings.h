// Random settings made through a settings object, for the tests that carry
// them through a PrintTicket and back.
#pragma once

#include <gtest/gtest.h>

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

// Every readable setting, but those in `skip`, reads the same through a
// settings object over `want` as through one over `got`; a failure names
// the setting, then `context`.
inline void ExpectSameSettings(HANDLE hPrinter, std::vector<BYTE>& want, std::vector<BYTE>& got,
                               const std::set<std::string>& skip, const std::string& context) {
  constexpr size_t kSlots = 256;
  CDriverControl* pWant = CreateDriverControl(hPrinter, reinterpret_cast<DEVMODEW*>(want.data()), nullptr);
  CDriverControl* pGot = CreateDriverControl(hPrinter, reinterpret_cast<DEVMODEW*>(got.data()), nullptr);
  EXPECT_NE(pWant, nullptr) << context;
  EXPECT_NE(pGot, nullptr) << context;
  if (pWant && pGot) {
    for (const zvhost::Setting& s : zvhost::Settings()) {
      if (!Readable(s) || skip.count(s.name)) continue;
      INT a[kSlots] = {}, b[kSlots] = {};
      const BOOL okA = DriverControl_GetData(pWant, static_cast<DWORD>(s.featureId), a);
      const BOOL okB = DriverControl_GetData(pGot, static_cast<DWORD>(s.featureId), b);
      EXPECT_EQ(okA, okB) << s.name << ", " << context;
      if (okA && okB) {
        EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << s.name << ", " << context;
      }
    }
  }
  if (pGot) DestroyDriverControl(pGot);
  if (pWant) DestroyDriverControl(pWant);
}

}  // namespace hosttest
