// Accessors of the printer-data object, its user debug lines and the rules
// of its spooler-information caches and printer access.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "framework/printer_data.h"
#include "platform/debug.h"
#include "platform/devmode.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "printer_data_test_printers.h"
#include "test_state_dir.h"

namespace {

using pdtest::kLocalPrinter;

constexpr const char* kModeEnv = "ZV_LIFETIME_TEST_MODE";

std::string Mode() {
  const char* mode = std::getenv(kModeEnv);
  return mode ? mode : "";
}

using zvtest::SetDebugSwitch;

std::u16string Str(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(u"(null)"); }

}  // namespace

// ---- Accessors -----------------------------------------------------------------

TEST(PrinterDataAccessors, OwnerDataIsKeptAndTheObjectReturned) {
  CPrinterData pd;
  EXPECT_EQ(pd.GetOwnerData(), nullptr);
  int owner = 0;
  EXPECT_EQ(pd.SetOwnerData(&owner), static_cast<CApiPrinterData*>(&pd));
  EXPECT_EQ(pd.GetOwnerData(), &owner);
  pd.SetOwnerData(nullptr);
  EXPECT_EQ(pd.GetOwnerData(), nullptr);
  EXPECT_EQ(pd.GetLoadDevModeState(), 0);
}

TEST(PrinterDataAccessors, StrCopyCopiesWithTheTerminatorAndReturnsTheDestination) {
  CPrinterData pd;
  struct Case {
    const char* source;  // null: no source
    const char* expected;
  };
  const Case cases[] = {{"Office Laser", "Office Laser"}, {"", ""}, {nullptr, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source ? c.source : "(null)");
    char narrow[32];
    std::memset(narrow, 'x', sizeof(narrow));
    EXPECT_EQ(pd.StrCopyA(narrow, c.source), narrow);
    EXPECT_STREQ(narrow, c.expected);
    // Nothing beyond the terminator is written.
    EXPECT_EQ(narrow[std::strlen(c.expected) + 1], 'x');

    std::u16string wideSource;
    if (c.source) wideSource.assign(c.source, c.source + std::strlen(c.source));
    WCHAR wide[32];
    for (WCHAR& ch : wide) ch = u'x';
    EXPECT_EQ(pd.StrCopyW(wide, c.source ? wideSource.c_str() : nullptr), wide);
    EXPECT_EQ(std::u16string(wide), std::u16string(wideSource));
    EXPECT_EQ(wide[wideSource.size() + 1], u'x');
  }
  EXPECT_EQ(pd.StrCopyA(nullptr, "a"), nullptr);
  EXPECT_EQ(pd.StrCopyW(nullptr, u"a"), nullptr);
}

// ---- User debug lines ------------------------------------------------------------

TEST(PrinterDataUserMsg, WithDebugOffNothingIsWritten) {
  if (!Mode().empty()) GTEST_SKIP() << "parent process only";
  CPrinterData pd;
  zv::debug::ScopedCapture capture;
  EXPECT_EQ(pd.DebugPrintUserMsg("saved %d", 3), 0);
  EXPECT_TRUE(capture.Take().empty());
}

TEST(PrinterDataUserMsg, WithDebugOnInAChildProcess) {
  if (!Mode().empty()) GTEST_SKIP() << "parent process only";
  EXPECT_EQ(zvtest::RunDebugChild(kModeEnv, "PrinterDataUserMsgChild.*", "on"), 0);
}

TEST(PrinterDataUserMsgChild, LinesAreIndentedAndCut) {
  if (Mode() != "on") GTEST_SKIP() << "runs in a child process";
  CPrinterData pd;
  zv::debug::ScopedCapture capture;
  EXPECT_EQ(pd.DebugPrintUserMsg("mode = %d", 2), 0);
  const std::string longText(600, 'm');
  EXPECT_EQ(pd.DebugPrintUserMsg("%s", longText.c_str()), 0);
  const auto lines = capture.Take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Jt User  :   Msg   #### mode = 2\n");
  EXPECT_EQ(lines[1], "Jt User  :   Msg   #### " + std::string(511, 'm') + "\n");
}

// ---- Spooler information and printer access -----------------------------------

namespace {

class PrinterDataAccessTest : public pdtest::PrinterFixture {
 protected:
  static bool SetComment(const char16_t* comment) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(kLocalPrinter, &h, &admin)) return false;
    DWORD cb = 0;
    GetPrinterW(h, 2, nullptr, 0, &cb);
    std::vector<BYTE> info(cb);
    bool ok = GetPrinterW(h, 2, info.data(), cb, &cb);
    std::u16string text(comment);
    if (ok) {
      reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pComment = text.data();
      ok = SetPrinterW(h, 2, info.data(), 0);
    }
    ClosePrinter(h);
    return ok;
  }
  static std::u16string CommentOf(LPBYTE pInfo) {
    return pInfo ? Str(reinterpret_cast<const PRINTER_INFO_2W*>(pInfo)->pComment) : u"(no information)";
  }
};

}  // namespace

// With the universal-driver flag the caches are asked afresh every time.
TEST_F(PrinterDataAccessTest, TheUniversalDriverBypassesTheCaches) {
  for (BYTE universal : {0, 1}) {
    SCOPED_TRACE(universal);
    ASSERT_TRUE(SetComment(u"first"));
    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd.SetUniversalDriverFlag(universal);
    EXPECT_EQ(CommentOf(pd.GetPrinterInfoW(2)), u"first");
    ASSERT_NE(pd.GetDriverInfoW(3), nullptr);
    ASSERT_TRUE(SetComment(u"second"));
    EXPECT_EQ(CommentOf(pd.GetPrinterInfoW(2)), universal ? u"second" : u"first");
    EXPECT_NE(pd.GetDriverInfoW(3), nullptr);
    EXPECT_EQ(pd.GetPrinterInfoW(3), nullptr);
    EXPECT_EQ(pd.GetDriverInfoW(4), nullptr);
  }
}

// The per-user DEVMODE of level 9 is read whether or not it fits the usual
// first buffer.
TEST_F(PrinterDataAccessTest, LevelNineIsReadWithAnyDevModeSize) {
  for (WORD extra : {WORD{100}, WORD{12000}}) {
    SCOPED_TRACE(extra);
    std::vector<BYTE> dm(220 + extra);
    auto* pDm = reinterpret_cast<DEVMODEW*>(dm.data());
    std::memcpy(pDm->dmDeviceName, kLocalPrinter, sizeof(kLocalPrinter));
    pDm->dmSpecVersion = 0x401;
    pDm->dmSize = 220;
    pDm->dmDriverExtra = extra;
    dm.back() = 0x5A;
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(kLocalPrinter, &h, nullptr));
    PRINTER_INFO_9W info9{pDm};
    ASSERT_TRUE(SetPrinterW(h, 9, reinterpret_cast<LPBYTE>(&info9), 0));
    ClosePrinter(h);

    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    const auto* pInfo9 = reinterpret_cast<const PRINTER_INFO_9W*>(pd.GetPrinterInfoW(9));
    ASSERT_NE(pInfo9, nullptr);
    ASSERT_NE(pInfo9->pDevMode, nullptr);
    EXPECT_EQ(pInfo9->pDevMode->dmDriverExtra, extra);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(pInfo9->pDevMode)[220 + extra - 1], 0x5A);
  }
}

// A printer that refused full access is opened for use only from then on,
// even when full access would now be granted.
TEST_F(PrinterDataAccessTest, ARefusedFullAccessIsRemembered) {
  zv::spooler::SetAdministrator(false);
  CPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  pd.CloseLocalPrinter();
  pd.SetPrinterHandle(nullptr);
  ASSERT_TRUE(pd.OpenLocalPrinter());
  EXPECT_TRUE(pd.IsNoPermission());
  const auto* pInfo2 = pd.GetPrinterInfoW(2);
  ASSERT_NE(pInfo2, nullptr);
  std::vector<BYTE> info(pInfo2, pInfo2 + sizeof(PRINTER_INFO_2W));
  EXPECT_FALSE(pd.SetPrinterInfo(2, info.data(), 0));
  ClosePrinter(pd.GetPrinterHandle());
  pd.SetPrinterHandle(nullptr);

  zv::spooler::SetAdministrator(true);
  ASSERT_TRUE(pd.OpenLocalPrinter());
  EXPECT_FALSE(pd.SetPrinterInfo(2, info.data(), 0));
  ClosePrinter(pd.GetPrinterHandle());
  pd.SetPrinterHandle(nullptr);

  // A fresh object asks again and gets full access.
  CPrinterData fresh;
  ASSERT_TRUE(fresh.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  fresh.CloseLocalPrinter();
  fresh.SetPrinterHandle(nullptr);
  ASSERT_TRUE(fresh.OpenLocalPrinter());
  EXPECT_FALSE(fresh.IsNoPermission());
  EXPECT_TRUE(fresh.SetPrinterInfo(2, info.data(), 0));
  ClosePrinter(fresh.GetPrinterHandle());
  fresh.SetPrinterHandle(nullptr);
}
