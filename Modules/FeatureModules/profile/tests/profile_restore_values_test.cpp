// Where a profile's stored values are written back, and the repairs of an
// older profile's values.
#include "profile/profile_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/printer_setup.h"

namespace {

// The rows vary one input at a time. Off a client, "JtCPSData" goes to the printer's data whatever
// serverData says. On a client, the same value needs serverData to reach the user's store.
// "_Setup" also depends on its size: kPrinterSetupSize bytes are routed, 100 bytes are skipped.
TEST(ProfileRestoreValues, RoutesByClientAndStore) {
  using R = ProfileValueRoute;
  struct Case {
    const char* name;
    DWORD cb;
    bool client;
    bool serverData;
    R route;
  } cases[] = {
      {"JtCPSData", 160, false, true, R::kPrinterData},
      {"JtCPSData", 160, false, false, R::kPrinterData},
      {"JtCPSData", 160, true, true, R::kUserStore},
      {"JtCPSData", 160, true, false, R::kSkip},  // personal profiles: colour lists only
      {"JtColorList", 40, true, false, R::kUserStore},
      {"ZVColorData2", 40, true, false, R::kUserStore},
      {"JtColorList", 40, false, false, R::kPrinterData},
      {"_Setup", kPrinterSetupSize, false, true, R::kPrinterData},
      {"_Setup", 100, false, true, R::kSkip},
      {"FeatureSet1", 160, false, true, R::kSkip},
      {"FeatureSet1", 160, true, true, R::kSkip},
      {"Default DevMode", 10392, false, true, R::kSkip},
      {"IDTPassword", 16, false, true, R::kSkip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.client ? " client" : "") + (c.serverData ? " server" : ""));
    const ProfileValueRestore r = RouteProfileValue(c.name, c.cb, c.client, c.serverData);
    EXPECT_EQ(r.route, c.route);
    // A skipped value must come back with a null target, and a routed one must name where it goes.
    EXPECT_EQ(r.pszTarget != nullptr, c.route != R::kSkip);
  }
  // The target can differ from the stored name: "_Setup" is written back as "Setup".
  EXPECT_STREQ(RouteProfileValue("_Setup", kPrinterSetupSize, false, true).pszTarget, "Setup");
}

TEST(ProfileRestoreValues, OlderValuesAreRepaired) {
  // Four 0xFF bytes read as -1, which is no usable count and becomes 0; a plausible count of 3
  // stays as it is.
  std::vector<BYTE> count(4, 0xFF);
  RepairProfileValue("JtCPSCount", count.data(), 4, 346);
  EXPECT_EQ(count, std::vector<BYTE>(4, 0));
  std::vector<BYTE> three = {3, 0, 0, 0};
  RepairProfileValue("JtCPSCount", three.data(), 4, 346);
  EXPECT_EQ(three[0], 3);

  // Fills record i with the byte i + 1, so any byte shows which record it came from.
  auto records = [](DWORD n, DWORD cb) {
    std::vector<BYTE> v(n * cb);
    for (DWORD i = 0; i < n; ++i) std::memset(v.data() + i * cb, static_cast<int>(i + 1), cb);
    return v;
  };
  struct Case {
    const char* name;
    DWORD n, cb;
    WORD version;
    bool reversed;
  } cases[] = {
      {"JtWMarkData", 4, 948, 304, true},        {"JtWMarkData", 4, 948, 305, false},
      {"JtWMarkData", 3, 948, 304, false},       {"JtSecurityPkgSWMData", 6, 1532, 300, true},
      {"JtSecurityPkgSWMData", 6, 1532, 346, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.version));
    std::vector<BYTE> v = records(c.n, c.cb);
    RepairProfileValue(c.name, v.data(), static_cast<DWORD>(v.size()), c.version);
    for (DWORD i = 0; i < c.n; ++i) {
      // With four records reversed, position 0 must hold 4 and position 3 must hold 1. Checking
      // the first and last byte of each record shows that whole records moved.
      EXPECT_EQ(v[i * c.cb], c.reversed ? c.n - i : i + 1) << i;
      EXPECT_EQ(v[i * c.cb + c.cb - 1], c.reversed ? c.n - i : i + 1) << i;
    }
  }
}

}  // namespace
