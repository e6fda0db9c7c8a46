// `zvhost modules`, `add-module` and `remove-module` with a plug-in of the
// plug-in interface (the SDK test plug-in), as a user runs them.
#include <gtest/gtest.h>

#include <string>

#include "host_run.h"

namespace {

using hosttest::Host;
using hosttest::Result;

constexpr char kPrinter[] = "Module Office";

class HostModules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const Result r = Host({"add-printer", kPrinter, "--driver", "Morvade ZV-M4125", "--model",
                           ZV_SOURCE_DIR "/framework/tests/data/models/ZV-M4125.xml"});
    ASSERT_EQ(r.code, 0) << r.err;
  }
};

TEST_F(HostModules, APlugInIsInstalledListedAndRemoved) {
  Result r = Host({"modules", kPrinter});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("FeatureSet1: \"VQFS84RE.DLL\""), std::string::npos) << r.out;
  // The driver's feature modules install themselves with the printer.
  EXPECT_NE(r.out.find("FeatureSet2: \"VQWM84RE.DLL\", kind 1231, active, standard"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("FeatureSet3: \"VQPO84RE.DLL\", kind 1237, active, standard"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("FeatureSet4: \"VQPF84RE.DLL\", kind 1232, active, standard"), std::string::npos) << r.out;
  // The red-stamp plug-in of the driver's files is a standard module too.
  EXPECT_NE(r.out.find("FeatureSet5: \"VQCR84RE.DLL\", kind 4026531842, active, standard"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("FeatureSet6"), std::string::npos) << r.out;

  r = Host({"add-module", kPrinter, ZV_MODULE_DIR "/ZvSdkPlugIn.DLL"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("status 0 (done)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("State: 901 (active)"), std::string::npos) << r.out;
  r = Host({"modules", kPrinter});
  EXPECT_NE(r.out.find("FeatureSet6: \"ZvSdkPlugIn.DLL\""), std::string::npos) << r.out;

  r = Host({"remove-module", kPrinter, "ZvSdkPlugIn.DLL"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("State: 903 (not installed)"), std::string::npos) << r.out;
  r = Host({"modules", kPrinter});
  EXPECT_EQ(r.out.find("ZvSdkPlugIn.DLL"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PDL1:"), std::string::npos) << "the other records stay: " << r.out;

  // Removing it again: no record names it.
  r = Host({"remove-module", kPrinter, "ZvSdkPlugIn.DLL"});
  EXPECT_EQ(r.code, 1) << r.out;
}

TEST_F(HostModules, Errors) {
  EXPECT_EQ(Host({"modules"}).code, 2);
  EXPECT_EQ(Host({"add-module", kPrinter}).code, 2);
  EXPECT_EQ(Host({"add-module", kPrinter, "/nonexistent/X.DLL"}).code, 1);
  EXPECT_EQ(Host({"modules", "No Such Printer"}).code, 1);
}

}  // namespace
