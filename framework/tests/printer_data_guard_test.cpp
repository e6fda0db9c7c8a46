// No exception leaves a guarded operation of the printer-data object: it is
// dropped, one fixed debug line is written (only with debug output on) and
// the operation answers its failure result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data.h"
#include "platform/debug.h"
#include "platform/registry.h"
#include "printer_data_test_printers.h"
#include "test_state_dir.h"

namespace {

constexpr const char* kModeEnv = "ZV_GUARD_TEST_MODE";
constexpr char kPrefix[] = "Jt User  : ";

// A printer-data object whose named operation throws when the object itself
// calls it; an int is thrown as well as a standard exception, since the guard
// must not depend on the kind.
class ThrowingPrinterData : public CPrinterData {
 public:
  std::string throwIn;
  bool throwInt = false;

  bool IsThisClient() override {
    Maybe("IsThisClient");
    return CPrinterData::IsThisClient();
  }
  ModelDataRecord* GetModelHeader() override {
    Maybe("GetModelHeader");
    return CPrinterData::GetModelHeader();
  }
  bool OpenLocalPrinter() override {
    Maybe("OpenLocalPrinter");
    return CPrinterData::OpenLocalPrinter();
  }
  LPBYTE GetPrinterInfoW(DWORD dwLevel) override {
    Maybe("GetPrinterInfoW");
    return CPrinterData::GetPrinterInfoW(dwLevel);
  }
  ModelDataRecord* GetMDRecord(WORD wSection, WORD wIndex) override {
    Maybe("GetMDRecord");
    return CPrinterData::GetMDRecord(wSection, wIndex);
  }

 private:
  void Maybe(const char* name) {
    if (throwIn != name) return;
    if (throwInt) throw 42;
    throw std::runtime_error("injected");
  }
};

struct GuardCase {
  const char* operation;
  const char* thrower;
  const char* line;  // as the operation writes it, behind the prefix
  std::function<bool(ThrowingPrinterData&)> failed;  // true when the result is the failure result
};

const std::vector<GuardCase>& Cases() {
  static const std::vector<GuardCase> cases = {
      {"GetPrinterSetup", "IsThisClient", " *** GetPrinterSetup() Caught any exception! \n",
       [](ThrowingPrinterData& pd) { return pd.GetPrinterSetup() == nullptr; }},
      {"CreateDefaultSetup", "GetModelHeader", " *** CreateDefaultSetup() Caught any exception! \n",
       [](ThrowingPrinterData& pd) { return pd.CreateDefaultSetup() == nullptr; }},
      {"GetPrinterInfo", "OpenLocalPrinter", " ***CPrinterData::GetPrinterInfo() Caught any exception! \n",
       [](ThrowingPrinterData& pd) {
         DWORD cb = 0;
         return !pd.GetPrinterInfo(2, nullptr, 0, &cb);
       }},
      {"Setup", "GetPrinterInfoW", " *** JtSetup() Caught any exception!\n",
       [](ThrowingPrinterData& pd) {
         return !pd.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false);
       }},
      {"JtSetup", "GetPrinterInfoW", " *** JtSetup() Caught any exception! \n",
       [](ThrowingPrinterData& pd) {
         return !pd.JtSetup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false);
       }},
  };
  return cases;
}

constexpr char kCommonDataLine[] = " *** CPrinterCommonData::SetMediaSourceInstallFlag() Caught any exception! \n";

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
}

std::string Mode() {
  const char* mode = std::getenv(kModeEnv);
  return mode ? mode : "";
}

using zvtest::SetDebugSwitch;

class PrinterDataGuardTest : public pdtest::PrinterFixture {
 protected:
  // Runs every case with both kinds of exception; checks the failure result
  // and that the line is written exactly `times` times per call.
  void RunCases(size_t times) {
    for (const GuardCase& c : Cases()) {
      for (bool throwInt : {false, true}) {
        SCOPED_TRACE(std::string(c.operation) + (throwInt ? " (int)" : " (std::exception)"));
        ThrowingPrinterData pd;
        pd.throwIn = c.thrower;
        pd.throwInt = throwInt;
        zv::debug::ScopedCapture capture;
        bool failed = false;
        EXPECT_NO_THROW(failed = c.failed(pd));
        EXPECT_TRUE(failed);
        const auto lines = capture.Take();
        EXPECT_EQ(Count(lines, std::string(kPrefix) + c.line), times);
        if (times == 0) {
          EXPECT_FALSE(AnyContains(lines, "Caught"));
        }
      }
    }
  }

  // SetMediaSourceInstallFlag reports on the debugger even with debug output
  // off; the flags it cleared before the exception stay cleared.
  void RunCommonDataCase(size_t timesBehindPrefix) {
    ThrowingPrinterData pd;
    CPrinterCommonData common(&pd);
    pd.throwIn = "GetMDRecord";
    CommonRecordEntry entries[2] = {};
    entries[0].bFlag = 1;
    entries[1].bFlag = 1;
    zv::debug::ScopedCapture capture;
    bool result = true;
    EXPECT_NO_THROW(result = common.SetMediaSourceInstallFlag(entries, 2, 0));
    EXPECT_FALSE(result);
    EXPECT_EQ(entries[0].bFlag, 0);
    EXPECT_EQ(entries[1].bFlag, 0);
    const auto lines = capture.Take();
    EXPECT_EQ(Count(lines, kCommonDataLine), 1u);
    EXPECT_EQ(Count(lines, std::string(kPrefix) + kCommonDataLine), timesBehindPrefix);
  }
};

}  // namespace

TEST_F(PrinterDataGuardTest, WithDebugOffNothingIsWrittenAndTheFailureIsAnswered) {
  if (!Mode().empty()) GTEST_SKIP() << "parent process only";
  RunCases(0);
  RunCommonDataCase(0);
}

TEST(PrinterDataGuardDebugOn, TheLineIsWrittenOnceInAChildProcess) {
  if (!Mode().empty()) GTEST_SKIP() << "parent process only";
  EXPECT_EQ(zvtest::RunDebugChild(kModeEnv, "PrinterDataGuardChild.*", "on"), 0);
}

class PrinterDataGuardChild : public PrinterDataGuardTest {
 protected:
  void SetUp() override {
    if (Mode() != "on") GTEST_SKIP() << "runs in a child process";
    PrinterDataGuardTest::SetUp();
  }
};

TEST_F(PrinterDataGuardChild, EachGuardWritesItsLine) {
  RunCases(1);
  RunCommonDataCase(1);
}

// The body's scope trace still closes when the exception leaves it.
TEST_F(PrinterDataGuardChild, TheScopeTraceOfTheBodyIsClosed) {
  ThrowingPrinterData pd;
  pd.throwIn = "IsThisClient";
  zv::debug::ScopedCapture capture;
  EXPECT_EQ(pd.GetPrinterSetup(), nullptr);
  const auto lines = capture.Take();
  EXPECT_TRUE(AnyContains(lines, "-->> CPrinterData::GetPrinterSetup()"));
  EXPECT_TRUE(AnyContains(lines, "<<-- CPrinterData::GetPrinterSetup()"));
}

// An operation that does not throw writes no line.
TEST_F(PrinterDataGuardChild, NoLineWithoutAnException) {
  ThrowingPrinterData pd;
  zv::debug::ScopedCapture capture;
  EXPECT_TRUE(pd.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  EXPECT_FALSE(AnyContains(capture.Take(), "Caught"));
}
