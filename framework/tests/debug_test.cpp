// Debug output and scope tracing.
//
// The switch is read once per source file and per process, so every switch
// scenario runs in a child process that starts with unread caches: the
// parent prepares the registry, tells the child what to expect through the
// environment and reruns this program with a filter that selects the child
// test. The child tests skip themselves in a normal run.
#include "framework/debug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/realloc_buffer.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "test_state_dir.h"

// Peers with their own prefixes and switch caches (debug_umcore_test.cpp,
// debug_discovery_test.cpp).
bool UmCoreIsDebug();
// The peers pass the text through "%s", so a percent sign in it is not read as a conversion.
bool UmCoreDebugPrint(const char* text);
bool UmCoreDebugPrintW(LPCWSTR text);
bool DiscoveryDebugPrint(const char* text);

namespace {

// Carries the scenario from parent to child. It is unset in a normal run, which is how the child
// tests know to skip themselves.
constexpr const char* kModeEnv = "ZV_DEBUG_TEST_MODE";
constexpr const WCHAR* kKey = u"SOFTWARE\\Morvade\\ZvDriver";

using Lines = std::vector<std::string>;

// An unset variable reads as an empty mode; the check is needed because a std::string must not be
// built from a null pointer.
std::string Mode() {
  const char* mode = std::getenv(kModeEnv);
  return mode ? mode : "";
}

// Creates the key when it is missing, so a scenario can follow one that deleted it. The caller
// closes the handle. EXPECT_EQ is used because ASSERT_EQ cannot stand in a function that returns a
// value.
HKEY OpenSwitchKey() {
  HKEY hKey = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  return hKey;
}

// Takes the raw type and bytes, so a test can store values of odd types and sizes as well as a
// proper DWORD.
void SetSwitch(DWORD type, std::vector<BYTE> bytes) {
  HKEY hKey = OpenSwitchKey();
  EXPECT_EQ(RegSetValueExW(hKey, u"Debug", 0, type, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
  RegCloseKey(hKey);
}

// Leaves the key in place and ignores the result, since the value may already be gone.
// RemoveSwitchKey below deletes the key itself, for the scenario without one.
void RemoveSwitch() {
  HKEY hKey = OpenSwitchKey();
  RegDeleteValueW(hKey, u"Debug");
  RegCloseKey(hKey);
}

void RemoveSwitchKey() { RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKey); }

// Runs the child tests matching `filter` in a fresh process in `mode`.
int RunChild(const std::string& mode, const std::string& filter) {
  // The child inherits the environment, so the variable has to be set before the start. It is
  // removed afterwards so that the child tests go on skipping in this process.
  setenv(kModeEnv, mode.c_str(), 1);
  int status = zvtest::RunSelfInChild(filter);
  unsetenv(kModeEnv);
  return status;
}

TEST(DebugSwitch, OnOnlyWhenTheValueReadsOne) {
  struct Scenario {
    const char* name;
    std::function<void()> setup;
    bool on;
  };
  auto bytes = [](std::initializer_list<BYTE> b) { return std::vector<BYTE>(b); };
  // The setups are stored as functions because all scenarios share one registry value; each runs
  // just before its child. The switch is on when up to four bytes read as the number 1, whatever
  // the type, with missing bytes taken as zero. 01 01 00 00 is 257 and the character '1' is 49, so
  // both are off, and an eight-byte value is off even when it holds 1.
  const Scenario scenarios[] = {
      {"no key", [] { RemoveSwitchKey(); }, false},
      {"no value", [] { RemoveSwitch(); }, false},
      {"DWORD 0", [&] { SetSwitch(REG_DWORD, bytes({0, 0, 0, 0})); }, false},
      {"DWORD 2", [&] { SetSwitch(REG_DWORD, bytes({2, 0, 0, 0})); }, false},
      {"DWORD 0x101", [&] { SetSwitch(REG_DWORD, bytes({1, 1, 0, 0})); }, false},
      {"8-byte value 1", [&] { SetSwitch(REG_BINARY, bytes({1, 0, 0, 0, 0, 0, 0, 0})); }, false},
      {"string \"1\"", [&] { SetSwitch(REG_SZ, bytes({'1', 0, 0, 0})); }, false},
      {"one-byte binary 0x01", [&] { SetSwitch(REG_BINARY, bytes({1})); }, true},
      {"two-byte binary 01 00", [&] { SetSwitch(REG_BINARY, bytes({1, 0})); }, true},
      {"DWORD 1", [&] { SetSwitch(REG_DWORD, bytes({1, 0, 0, 0})); }, true},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    s.setup();
    // Status 0 means no test failed in the child. A skipped test does not fail either, so the mode
    // names here must match those the child tests for.
    EXPECT_EQ(RunChild(s.on ? "switch-on" : "switch-off", "DebugSwitchChild.*"), 0);
  }
  RemoveSwitch();
}

TEST(DebugSwitchChild, Scenario) {
  const std::string mode = Mode();
  if (mode != "switch-on" && mode != "switch-off") GTEST_SKIP() << "runs in a child process";
  const bool on = mode == "switch-on";

  zv::debug::ScopedCapture capture;
  EXPECT_EQ(IsDebug(), on);
  EXPECT_EQ(DebugPrint("hello %d\n", 42), on);
  EXPECT_EQ(DebugPrintW(u"wide\n"), on);
  char name[kTraceNameSize];
  // The fill shows whether TraceEnter touched the buffer. With the switch off it must change
  // neither the name nor the depth.
  std::memset(name, 'Q', sizeof name);
  LONG depth = zv::fw::TraceDepth();
  TraceEnter(name, "Scope()", nullptr);
  if (!on) {
    EXPECT_EQ(name[0], 'Q');
    EXPECT_EQ(name[kTraceNameSize - 1], 'Q');
    EXPECT_EQ(zv::fw::TraceDepth(), depth);
  }
  // With the switch off the buffer is still all Q and has no terminator, so TraceLeave must not
  // read it as text.
  EXPECT_EQ(TraceLeave(name), on);
  EXPECT_EQ(zv::fw::TraceDepth(), depth);

  Lines expected;
  if (on) {
    // TraceEnter keeps the name with a space added. The enter line puts another space before the
    // detail, so an empty detail leaves two spaces before the line feed and the leave line has
    // one.
    expected = {"Jt User  : hello 42\n", "Jt User  : wide\n", "Jt User  : Enter -->> Scope()  \n",
                "Jt User  : Leave <<-- Scope() \n"};
  }
  EXPECT_EQ(capture.Take(), expected);

  if (on) {
    // Read once per source file: this file keeps its answer, a file that has
    // not asked yet reads the registry now.
    RemoveSwitch();
    EXPECT_TRUE(IsDebug());
    // This must be the first question to that peer in this process; an earlier call would have
    // filled its cache while the switch was still on.
    EXPECT_FALSE(UmCoreIsDebug());
  }
}

// ---- Output with the switch on ------------------------------------------

TEST(DebugOutput, WithSwitchOn) {
  SetSwitch(REG_DWORD, {1, 0, 0, 0});
  // One child runs the whole fixture, so its tests share the cached switch and the trace depth.
  // Each test has to leave the depth as it found it.
  EXPECT_EQ(RunChild("on", "*DebugOnChild.*"), 0);
  RemoveSwitch();
}

// Base of the tests that need output switched on. The capture is optional because it is opened
// only in the child, after the switch has been seen to be on; a skipped test never gets one and
// never runs its body.
class DebugOnChild : public testing::Test {
 protected:
  void SetUp() override {
    if (Mode() != "on") GTEST_SKIP() << "runs in a child process";
    ASSERT_TRUE(IsDebug());
    capture_.emplace();
  }
  // Hands over the lines collected since the last call, so a test can check its output in stages.
  // It needs the capture that SetUp opens.
  Lines Take() { return capture_->Take(); }
  std::optional<zv::debug::ScopedCapture> capture_;
};

TEST_F(DebugOnChild, LinesAreCutAtTheEndOfTheirBuffer) {
  const std::string message(600, 'm');
  EXPECT_TRUE(DebugPrint("%s", message.c_str()));
  EXPECT_TRUE(UmCoreDebugPrint(message.c_str()));
  EXPECT_TRUE(DiscoveryDebugPrint(message.c_str()));
  // The first two prefixes have 11 characters: 11 + 500 + the terminator fill a 512-character
  // line. The discovery file sets its line to 256 and has a 9-character prefix, which leaves 246.
  EXPECT_EQ(Take(), (Lines{"Jt User  : " + std::string(500, 'm'), "Jt UMCore: " + std::string(500, 'm'),
                           "Unknown: " + std::string(246, 'm')}));

  const std::u16string wide(600, u'w');
  EXPECT_TRUE(DebugPrintW(u"%s", wide.c_str()));
  EXPECT_TRUE(UmCoreDebugPrintW(wide.c_str()));
  EXPECT_EQ(Take(), (Lines{"Jt User  : " + std::string(500, 'w'), "Jt UMCore: " + std::string(500, 'w')}));
}

TEST_F(DebugOnChild, ShortLinesAreWrittenWhole) {
  EXPECT_TRUE(DebugPrint("%s=%d%%\n", "ratio", 50));
  EXPECT_TRUE(UmCoreDebugPrint("x\n"));
  EXPECT_TRUE(DebugPrintW(u"%s and %d\n", u"wide \u00e9", 7));
  EXPECT_EQ(Take(), (Lines{"Jt User  : ratio=50%\n", "Jt UMCore: x\n", "Jt User  : wide \u00e9 and 7\n"}));
}

void Inner() { ZV_TRACE_SCOPE("B::Inner()"); }
void Outer() {
  // The arguments after the name are a printf format and its values; they form the detail at the
  // end of the enter line. The leave line repeats the name alone.
  ZV_TRACE_SCOPE("A::Outer()", ": Printer Name = %s", "P1");
  Inner();
}

TEST_F(DebugOnChild, NestedScopesAlignTheirArrows) {
  // The expected lines start from the depth found here, so the test does not depend on it being 0.
  // Each open scope adds one space before the arrow, and Enter and Leave have the same length,
  // which puts the two arrows of a scope in the same column.
  const std::string base(static_cast<size_t>(zv::fw::TraceDepth()), ' ');
  Outer();
  const Lines lines = Take();
  EXPECT_EQ(lines, (Lines{
                       "Jt User  : Enter" + base + " -->> A::Outer()  : Printer Name = P1\n",
                       "Jt User  : Enter" + base + "  -->> B::Inner()  \n",
                       "Jt User  : Leave" + base + "  <<-- B::Inner() \n",
                       "Jt User  : Leave" + base + " <<-- A::Outer() \n",
                   }));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].find("-->>"), lines[3].find("<<--"));
  EXPECT_EQ(lines[1].find("-->>"), lines[2].find("<<--"));
  EXPECT_EQ(zv::fw::TraceDepth(), static_cast<LONG>(base.size()));
}

TEST_F(DebugOnChild, PercentInNameAndDetailIsLiteral) {
  { ZV_TRACE_SCOPE("C::F() 100%d%s%n", ": %s", "50%s done %n"); }
  // The name and the value behind %s are printed as data. Were either used as a format, %s and %n
  // would take arguments that were never passed. The braces end the scope, so the leave line is
  // written before Take.
  EXPECT_EQ(Take(), (Lines{"Jt User  : Enter -->> C::F() 100%d%s%n  : 50%s done %n\n",
                           "Jt User  : Leave <<-- C::F() 100%d%s%n \n"}));
}

TEST_F(DebugOnChild, NullNameWritesNothingButCountsDepth) {
  char name[kTraceNameSize];
  std::memset(name, 'Q', sizeof name);
  const LONG depth = zv::fw::TraceDepth();
  // A null name gives an empty buffer and no line, but the depth still rises, so the nested scope
  // is indented by one more space. The matching TraceLeave sees the empty name, writes nothing,
  // answers false and lowers the depth again.
  EXPECT_EQ(TraceEnter(name, nullptr, ": %d", 1), name);
  EXPECT_EQ(name[0], '\0');
  EXPECT_EQ(zv::fw::TraceDepth(), depth + 1);
  { ZV_TRACE_SCOPE("Nested()"); }
  EXPECT_FALSE(TraceLeave(name));
  EXPECT_EQ(zv::fw::TraceDepth(), depth);
  EXPECT_EQ(Take(), (Lines{"Jt User  : Enter  -->> Nested()  \n", "Jt User  : Leave  <<-- Nested() \n"}));
}

TEST_F(DebugOnChild, ExceptionLeavingAScopeWritesTheLeaveLine) {
  auto thrower = [] {
    ZV_TRACE_SCOPE("CJob::Thrower()");
    throw std::runtime_error("failed");
  };
  // The leave line is written while the stack unwinds, before the exception reaches EXPECT_THROW.
  EXPECT_THROW(thrower(), std::runtime_error);
  EXPECT_EQ(Take(), (Lines{"Jt User  : Enter -->> CJob::Thrower()  \n", "Jt User  : Leave <<-- CJob::Thrower() \n"}));
}

TEST_F(DebugOnChild, LongNamesAndDetailsAreCutButKeepTheLineFeed) {
  const std::string longName(300, 'n');
  const std::string longDetail(600, 'd');
  char name[kTraceNameSize];
  TraceEnter(name, longName.c_str(), "%s", longDetail.c_str());
  // The name is cut at 254 characters so that its added space and the terminator still fit.
  EXPECT_EQ(std::string(name), std::string(254, 'n') + " ");
  TraceLeave(name);
  const Lines lines = Take();
  ASSERT_EQ(lines.size(), 2u);
  const std::string enterHead = "Jt User  : Enter -->> " + std::string(254, 'n') + "  ";
  // The head takes 278 characters: 22 up to the arrow's space, 254 of the name and 2 spaces. That
  // leaves 232 for the detail, which is cut there so that the line feed can be the 511th
  // character.
  EXPECT_EQ(lines[0].size(), 511u);
  EXPECT_EQ(lines[0].substr(0, enterHead.size()), enterHead);
  EXPECT_EQ(lines[0].back(), '\n');
  EXPECT_EQ(lines[1], "Jt User  : Leave <<-- " + std::string(254, 'n') + " \n");
}

TEST_F(DebugOnChild, DeepNestingStaysWithinTheLine) {
  // Each level needs a buffer of its own, because TraceLeave takes the name from what its
  // TraceEnter stored. With 600 levels the indentation alone is longer than a line, so it has to
  // be limited as well.
  char names[600][kTraceNameSize];
  for (auto& n : names) TraceEnter(n, "Deep()", nullptr);
  for (int i = 599; i >= 0; --i) TraceLeave(names[i]);
  const Lines lines = Take();
  ASSERT_EQ(lines.size(), 1200u);
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 511u);
    EXPECT_EQ(line.back(), '\n');
  }
}

}  // namespace
