/*
 * Checks that named printer values behave the same through the spooler calls, the registry and a
 * second process. The fixture adds a printer, opens it, and later clears denials and deletes it;
 * tests store values through its handle and read them back with the wide, ANSI or registry calls.
 * Denials, printers and registry keys are state shared outside the fixture, so cleanup matters
 * between tests. The last two tests are a pair: one stores data and starts the other in a child
 * process, then reads what the child wrote back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "test_state_dir.h"

namespace {

using Bytes = std::vector<BYTE>;

// Widens char by char without decoding, so the result is right for ASCII input only.
std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// N counts the terminating NUL, so u"on" gives 3 units, 6 bytes. u"x\0y\0" gives 5 units, 10
// bytes: its own two NULs plus the implicit one, which ends the list as REG_MULTI_SZ requires.
template <size_t N>
Bytes WideBytes(const char16_t (&s)[N]) {  // includes the terminating NUL
  const auto* p = reinterpret_cast<const BYTE*>(s);
  return Bytes(p, p + N * sizeof(char16_t));
}

// The bytes depend on size and seed alone, so another process can rebuild the same block without
// being sent it. Values wrap at 256: index 9 with seed 1 is 280, stored as 24.
Bytes Pattern(size_t size, int seed) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<BYTE>(i * 31 + seed);
  return b;
}

// An unset variable yields null, which counts as not being the child.
bool IsChild() {
  const char* v = std::getenv("ZV_TEST_STATE_INHERIT");
  return v && *v == '1';
}

PRINTER_DEFAULTSW g_fullAccess{nullptr, nullptr, PRINTER_ALL_ACCESS};

// Each test has its own printer "ZvTest <test name>", opened with full access in handle_.
class PrinterData : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = u"ZvTest " + U16(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes a printer left by a run that ended before TearDown; AddPrinter refuses a name that
    // exists. The result is ignored because normally there is nothing to delete.
    zv::spooler::DeletePrinter(name_);
    ASSERT_TRUE(zv::spooler::AddPrinter(name_, u"ZV Test Driver", u"FILE:"));
    ASSERT_TRUE(OpenPrinterW(name_.c_str(), &handle_, &g_fullAccess));
  }
  // Runs even when an ASSERT ends the test body early, so a denial set there does not carry over
  // into the next test.
  void TearDown() override {
    zv::spooler::ClearDenials();
    zv::registry::ClearDenials();
    ClosePrinter(handle_);
    zv::spooler::DeletePrinter(name_);
  }

  // An ASSERT in a helper returns from the helper only: after a failure here the test is marked
  // failed but keeps running.
  void Set(const char16_t* name, DWORD type, const Bytes& data) {
    ASSERT_EQ(SetPrinterDataW(handle_, name, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  }
  // Registry path, below HKEY_LOCAL_MACHINE, of the key that holds this printer's values.
  std::u16string DataKey() const {
    return std::u16string(zv::spooler::kPrintersKey) + u"\\" + name_ + u"\\PrinterDriverData";
  }

  std::u16string name_;
  HANDLE handle_ = nullptr;
};

// A value that exists reports its full size whether or not it fits; a missing one reports 0. The
// rows sit on both sides of each limit, such as 6935 and 6936 bytes for Setup, and vary the letter
// case of names, which must not matter.
TEST_F(PrinterData, GetFollowsTheSizeRules) {
  const Bytes setup = Pattern(6936, 1);
  Set(u"Setup", REG_BINARY, setup);
  Set(u"Text", REG_SZ, WideBytes(u"on"));
  Set(u"Count", REG_DWORD, Bytes{7, 0, 0, 0});
  Set(u"List", REG_MULTI_SZ, WideBytes(u"x\0y\0"));

  struct Case {
    const char16_t* name;
    DWORD nSize;
    bool withBuffer;
    DWORD rc;
    DWORD needed;
  };
  const Case cases[] = {
      {u"Missing", 0, false, ERROR_FILE_NOT_FOUND, 0},  // callers rely on 0 for a missing value
      {u"Missing", 64, true, ERROR_FILE_NOT_FOUND, 0},
      {u"Setup", 0, false, ERROR_MORE_DATA, 6936},
      {u"Setup", 0, true, ERROR_MORE_DATA, 6936},
      {u"Setup", 100, false, ERROR_MORE_DATA, 6936},
      {u"Setup", 6935, true, ERROR_MORE_DATA, 6936},
      {u"SETUP", 6936, true, ERROR_SUCCESS, 6936},
      {u"Setup", 8000, true, ERROR_SUCCESS, 6936},
      {u"Text", 0, false, ERROR_MORE_DATA, 6},
      {u"Text", 5, true, ERROR_MORE_DATA, 6},
      {u"text", 6, true, ERROR_SUCCESS, 6},
      {u"Count", 3, true, ERROR_MORE_DATA, 4},
      {u"Count", 4, true, ERROR_SUCCESS, 4},
      {u"List", 0, false, ERROR_MORE_DATA, 10},
      {u"List", 10, true, ERROR_SUCCESS, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) + " nSize " +
                 std::to_string(c.nSize));
    Bytes buf(8000, 0xCC);
    // Neither start value is a plausible answer, so the checks below show that the call wrote the
    // size, even on failure, and the type whenever the value exists.
    DWORD needed = 0xDEADBEEF, type = 0xFFFF;
    EXPECT_EQ(GetPrinterDataW(handle_, c.name, &type, c.withBuffer ? buf.data() : nullptr, c.nSize, &needed), c.rc);
    EXPECT_EQ(needed, c.needed);
    if (c.rc == ERROR_SUCCESS) {
      buf.resize(needed);
      Bytes expected;
      // The stored size identifies the value, which works because the four sizes differ. A new row
      // with a repeated size would need another way to choose.
      if (c.needed == 6936) expected = setup;
      if (c.needed == 6) expected = WideBytes(u"on");
      if (c.needed == 4) expected = Bytes{7, 0, 0, 0};
      if (c.needed == 10) expected = WideBytes(u"x\0y\0");
      EXPECT_EQ(buf, expected);
    }
    if (c.rc != ERROR_FILE_NOT_FOUND) {
      EXPECT_NE(type, 0xFFFFu);
    }
  }
  BYTE b[4];
  // The size pointer is mandatory, even though the buffer is large enough; the type pointer may be
  // null.
  EXPECT_EQ(GetPrinterDataW(handle_, u"Count", nullptr, b, 4, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(PrinterData, EnumListsEveryValueWithItsSizes) {
  Set(u"Setup", REG_BINARY, Pattern(6936, 2));
  Set(u"FeatureSet0", REG_BINARY, Pattern(160, 3));
  Set(u"Mode", REG_SZ, WideBytes(u"fast"));

  DWORD cbName = 0, cbData = 0, type = 0;
  // With both sizes 0 the call reports maxima over all values instead of returning one. They can
  // come from different values: here the name size, 24 bytes, is from FeatureSet0 and the data
  // size from Setup.
  ASSERT_EQ(EnumPrinterDataW(handle_, 0, nullptr, 0, &cbName, &type, nullptr, 0, &cbData), ERROR_MORE_DATA);
  EXPECT_EQ(cbName, sizeof(u"FeatureSet0"));  // the longest name, with its NUL
  EXPECT_EQ(cbData, 6936u);                   // the largest data

  // Name sizes are in bytes, so 24 bytes make 12 characters.
  std::vector<WCHAR> name(cbName / 2);
  Bytes data(cbData);
  std::vector<std::u16string> names;
  // Buffers of the maximum sizes fit every value, so any result other than success or the end of
  // the list is a failure.
  for (DWORD i = 0;; ++i) {
    DWORD gotName = 0, gotData = 0;
    DWORD rc = EnumPrinterDataW(handle_, i, name.data(), cbName, &gotName, &type, data.data(), cbData, &gotData);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    names.emplace_back(name.data());
    EXPECT_EQ(gotName, (names.back().size() + 1) * 2);
    if (names.back() == u"Mode") {
      EXPECT_EQ(type, REG_SZ);
      EXPECT_EQ(Bytes(data.begin(), data.begin() + gotData), WideBytes(u"fast"));
    }
  }
  // Values are expected in the order they were first set, which the fixed indexes below rely on.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Setup", u"FeatureSet0", u"Mode"}));

  // A buffer too small for this value reports this value's sizes.
  DWORD gotName = 0, gotData = 0;
  EXPECT_EQ(EnumPrinterDataW(handle_, 2, name.data(), 4, &gotName, &type, data.data(), cbData, &gotData),
            ERROR_MORE_DATA);
  EXPECT_EQ(gotName, sizeof(u"Mode"));
  EXPECT_EQ(gotData, 10u);
  // Here the name fits and the data does not; one short buffer is enough to fail the call.
  EXPECT_EQ(EnumPrinterDataW(handle_, 0, name.data(), cbName, &gotName, &type, data.data(), 100, &gotData),
            ERROR_MORE_DATA);
  EXPECT_EQ(gotData, 6936u);

  EXPECT_EQ(DeletePrinterDataW(handle_, u"setup"), ERROR_SUCCESS);
  EXPECT_EQ(DeletePrinterDataW(handle_, u"Setup"), ERROR_FILE_NOT_FOUND);
  // Deleting Setup moves the later values down: Mode is now at index 1, so index 2 is past the
  // end.
  EXPECT_EQ(EnumPrinterDataW(handle_, 2, name.data(), cbName, &gotName, &type, data.data(), cbData, &gotData),
            ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(DeletePrinterDataW(handle_, u"FeatureSet0"), ERROR_SUCCESS);
  EXPECT_EQ(DeletePrinterDataW(handle_, u"Mode"), ERROR_SUCCESS);
  // With no values left, even the size query reports the end of the list rather than maxima of 0.
  EXPECT_EQ(EnumPrinterDataW(handle_, 0, nullptr, 0, &gotName, &type, nullptr, 0, &gotData), ERROR_NO_MORE_ITEMS);
}

TEST_F(PrinterData, RegistryAndSpoolerSeeOneValue) {
  Set(u"Setup", REG_BINARY, Bytes{1, 2, 3});
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, DataKey().c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  BYTE buf[8];
  DWORD size = sizeof(buf), type = 0;
  ASSERT_EQ(RegQueryValueExW(key, u"SETUP", nullptr, &type, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(Bytes(buf, buf + size), (Bytes{1, 2, 3}));

  // A direct registry write (the fallback when the spooler refuses) is what the spooler reads next.
  ASSERT_EQ(RegSetValueExW(key, u"Setup", 0, REG_BINARY, Bytes{9, 9}.data(), 2), ERROR_SUCCESS);
  DWORD needed = 0;
  ASSERT_EQ(GetPrinterDataW(handle_, u"Setup", &type, buf, sizeof(buf), &needed), ERROR_SUCCESS);
  EXPECT_EQ(Bytes(buf, buf + needed), (Bytes{9, 9}));
  ASSERT_EQ(RegDeleteValueW(key, u"Setup"), ERROR_SUCCESS);
  EXPECT_EQ(GetPrinterDataW(handle_, u"Setup", &type, buf, sizeof(buf), &needed), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);

  // The data key removed behind the spooler's back comes back on the next write.
  ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, DataKey().c_str()), ERROR_SUCCESS);
  // A missing key reads as a missing value, not as a different error.
  EXPECT_EQ(GetPrinterDataW(handle_, u"Setup", &type, buf, sizeof(buf), &needed), ERROR_FILE_NOT_FOUND);
  Set(u"Setup", REG_BINARY, Bytes{4});
  ASSERT_EQ(GetPrinterDataW(handle_, u"Setup", &type, buf, sizeof(buf), &needed), ERROR_SUCCESS);
  EXPECT_EQ(needed, 1u);

  // The printer's own values as AddPrinter stored them.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(zv::spooler::kPrintersKey) + u"\\" + name_).c_str(), 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  WCHAR text[64];
  // The size is in bytes, 128 on entry, and the query overwrites it with the stored size. It is
  // therefore set again before the next query.
  size = sizeof(text);
  ASSERT_EQ(RegQueryValueExW(key, u"Printer Driver", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // 15 is the 14 characters plus the NUL, so this also checks that the terminator was stored and
  // counted.
  EXPECT_EQ(std::u16string(text, size / 2), std::u16string(u"ZV Test Driver", 15));
  size = sizeof(text);
  ASSERT_EQ(RegQueryValueExW(key, u"Port", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"FILE:");
  RegCloseKey(key);
}

TEST_F(PrinterData, DenialsMakeTheCallsAnswerAccessDenied) {
  Set(u"Setup", REG_BINARY, Bytes{1});
  // A second printer shows that a denial applies to the named printer and not to the others.
  const std::u16string other = name_ + u" Other";
  zv::spooler::DeletePrinter(other);
  ASSERT_TRUE(zv::spooler::AddPrinter(other, u"ZV Test Driver", u"FILE:"));
  HANDLE otherHandle = nullptr;
  ASSERT_TRUE(OpenPrinterW(other.c_str(), &otherHandle, &g_fullAccess));

  BYTE buf[4];
  DWORD needed = 0, cbName = 0, cbData = 0;
  // With true, writing and deleting are refused while reading and enumerating still work.
  // ERROR_MORE_DATA below is the normal answer to a size query.
  zv::spooler::DenyPrinterData(name_, true);
  EXPECT_EQ(SetPrinterDataW(handle_, u"Setup", REG_BINARY, buf, 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DeletePrinterDataW(handle_, u"Setup"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(GetPrinterDataW(handle_, u"Setup", nullptr, buf, sizeof(buf), &needed), ERROR_SUCCESS);
  EXPECT_EQ(EnumPrinterDataW(handle_, 0, nullptr, 0, &cbName, nullptr, nullptr, 0, &cbData), ERROR_MORE_DATA);
  EXPECT_EQ(SetPrinterDataW(otherHandle, u"Setup", REG_BINARY, buf, 1), ERROR_SUCCESS);

  // The registry is not behind the denial: a direct write still works.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, DataKey().c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, u"Setup", 0, REG_BINARY, Bytes{5}.data(), 1), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(GetPrinterDataW(handle_, u"Setup", nullptr, buf, sizeof(buf), &needed), ERROR_SUCCESS);
  EXPECT_EQ(buf[0], 5);

  // With false, reads are refused too. The narrow name in other letter case must still match; it
  // spells out this test's name, so renaming the test means changing it here.
  zv::spooler::DenyPrinterData(std::string("zvtest DENIALSMAKETHECALLSANSWERACCESSDENIED"), false);
  EXPECT_EQ(GetPrinterDataW(handle_, u"Setup", nullptr, buf, sizeof(buf), &needed), ERROR_ACCESS_DENIED);
  EXPECT_EQ(EnumPrinterDataW(handle_, 0, nullptr, 0, &cbName, nullptr, nullptr, 0, &cbData), ERROR_ACCESS_DENIED);

  zv::spooler::ClearDenials();
  EXPECT_EQ(SetPrinterDataW(handle_, u"Setup", REG_BINARY, buf, 1), ERROR_SUCCESS);
  ClosePrinter(otherHandle);
  zv::spooler::DeletePrinter(other);
}

TEST_F(PrinterData, AnsiCallsConvertStrings) {
  // The byte literals below depend on this code page, where 0xE9 is é and 0xC9 is É.
  zv::settings::ScopedSetting acp("AnsiCodePage", "1252");
  const char cafe[] = "caf\xE9";
  // For REG_SZ the data is converted as well as the name: 5 bytes go in and 10 are stored, as the
  // wide read shows.
  ASSERT_EQ(SetPrinterDataA(handle_, "Caf\xE9", REG_SZ, reinterpret_cast<const BYTE*>(cafe), sizeof(cafe)),
            ERROR_SUCCESS);
  BYTE buf[16];
  DWORD needed = 0, type = 0;
  ASSERT_EQ(GetPrinterDataW(handle_, u"CAF\u00C9", &type, buf, sizeof(buf), &needed), ERROR_SUCCESS);
  EXPECT_EQ(Bytes(buf, buf + needed), WideBytes(u"caf\u00E9"));
  EXPECT_EQ(GetPrinterDataA(handle_, "caf\xE9", &type, nullptr, 0, &needed), ERROR_MORE_DATA);
  // The size is that of the converted string, 4 characters and a NUL, not the 10 bytes stored.
  EXPECT_EQ(needed, 5u);
  ASSERT_EQ(GetPrinterDataA(handle_, "caf\xE9", &type, buf, sizeof(buf), &needed), ERROR_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), needed), std::string(cafe, sizeof(cafe)));
  EXPECT_EQ(DeletePrinterDataA(handle_, "CAF\xC9"), ERROR_SUCCESS);

  HANDLE h = nullptr;
  std::string ansiName(name_.begin(), name_.end());
  ASSERT_TRUE(OpenPrinterA(ansiName.c_str(), &h, nullptr));
  ClosePrinter(h);
}

TEST_F(PrinterData, PrintersAreAddedOpenedAndDeletedByName) {
  HANDLE h = nullptr;
  std::u16string upper = name_;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
  });
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(upper.c_str(), &h, &defaults));
  Set(u"Shared", REG_DWORD, Bytes{3, 0, 0, 0});
  DWORD needed = 0;
  BYTE buf[4];
  EXPECT_EQ(GetPrinterDataW(h, u"Shared", nullptr, buf, 4, &needed), ERROR_SUCCESS);  // same printer, same data
  EXPECT_TRUE(ClosePrinter(h));
  // Clearing the last error first ensures that the code checked afterwards comes from this call.
  SetLastError(0);
  EXPECT_FALSE(ClosePrinter(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetPrinterDataW(h, u"Shared", nullptr, buf, 4, &needed), ERROR_INVALID_HANDLE);

  for (const char16_t* bad : {u"No Such Printer", u"", u"ZvTest x\\PrinterDriverData", u"\\\\srv", u",,srv,x"}) {
    SetLastError(0);
    // Starts as non-null so that the check below proves a failed open resets the handle.
    HANDLE none = reinterpret_cast<HANDLE>(1);
    EXPECT_FALSE(OpenPrinterW(bad, &none, nullptr));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  }
  // A null name is the print server, which has no printer data.
  HANDLE server = nullptr;
  ASSERT_TRUE(OpenPrinterW(nullptr, &server, nullptr));
  EXPECT_EQ(GetPrinterDataW(server, u"Shared", nullptr, buf, 4, &needed), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetPrinterDataW(server, u"Shared", REG_DWORD, buf, 4), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(ClosePrinter(server));

  SetLastError(0);
  // Names that differ only in letter case are duplicates, whatever the driver and port.
  EXPECT_FALSE(zv::spooler::AddPrinter(upper, u"Other", u"LPT1:"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS));
  for (std::u16string bad : {std::u16string(), std::u16string(u"a,b"), std::u16string(u"a!b"),
                             std::u16string(u"a\\b"), std::u16string(221, u'x')}) {
    SetLastError(0);
    EXPECT_FALSE(zv::spooler::AddPrinter(bad, u"D", u"P"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  }

  auto listed = zv::spooler::ListPrinters();
  EXPECT_NE(std::find(listed.begin(), listed.end(), name_), listed.end());

  // The narrow overload takes UTF-8: C3 A9 is é, so the wide open with É finds it, ignoring case
  // beyond ASCII too.
  ASSERT_TRUE(zv::spooler::AddPrinter(std::string("ZvTest utf8 \xC3\xA9"), "D", "P"));
  ASSERT_TRUE(OpenPrinterW(u"zvtest UTF8 \u00C9", &h, nullptr));
  ClosePrinter(h);
  EXPECT_TRUE(zv::spooler::DeletePrinter(std::string("ZvTest utf8 \xC3\xA9")));
  EXPECT_FALSE(zv::spooler::DeletePrinter(u"ZvTest utf8 \u00E9"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_FALSE(OpenPrinterW(u"ZvTest utf8 \u00E9", &h, nullptr));
}

// ---- across processes ------------------------------------------------------

constexpr char16_t kRestartPrinter[] = u"ZvTest Restart";

TEST(PrinterDataAcrossProcesses, DataSurvivesARestart) {
  zv::spooler::DeletePrinter(kRestartPrinter);
  ASSERT_TRUE(zv::spooler::AddPrinter(kRestartPrinter, u"ZV Test Driver", u"FILE:"));
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(kRestartPrinter, &h, &g_fullAccess));
  Bytes setup = Pattern(6936, 9);
  ASSERT_EQ(SetPrinterDataW(h, u"Setup", REG_BINARY, setup.data(), static_cast<DWORD>(setup.size())), ERROR_SUCCESS);

  // The data must be stored before this point. The string has to match the child test's suite and
  // name, and 0 means the child passed. The handle stays open meanwhile, so the read below shows
  // that an open handle sees another process's write.
  ASSERT_EQ(zvtest::RunSelfInChild("PrinterDataChild.SeesTheParentsData"), 0);

  DWORD needed = 0;
  Bytes buf(16);
  ASSERT_EQ(GetPrinterDataW(h, u"FromChild", nullptr, buf.data(), 16, &needed), ERROR_SUCCESS);
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + needed), (Bytes{4, 2}));
  ClosePrinter(h);
  zv::spooler::DeletePrinter(kRestartPrinter);
}

// Skipped in an ordinary run, where the parent's printer and data may not exist.
TEST(PrinterDataChild, SeesTheParentsData) {
  if (!IsChild()) GTEST_SKIP() << "runs in a child process of PrinterDataAcrossProcesses";
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"zvtest restart", &h, &g_fullAccess));
  Bytes buf(6936);
  DWORD needed = 0, type = 0;
  ASSERT_EQ(GetPrinterDataW(h, u"Setup", &type, buf.data(), static_cast<DWORD>(buf.size()), &needed), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  // Size and seed must equal those the parent used.
  EXPECT_EQ(buf, Pattern(6936, 9));
  ASSERT_EQ(SetPrinterDataW(h, u"FromChild", REG_BINARY, Bytes{4, 2}.data(), 2), ERROR_SUCCESS);
  ClosePrinter(h);
}

}  // namespace
