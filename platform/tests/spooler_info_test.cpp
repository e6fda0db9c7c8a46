// Printer handles with access rights, printer information levels, DEVMODEs,
// SetPrinter, the Ex printer data calls on keys, and EnumPrinters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "test_state_dir.h"

namespace {

using Bytes = std::vector<BYTE>;

// Widens byte by byte, which is right for ASCII such as the test names it is given.
std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
// Drops the upper half of each character, which is good enough for ASCII text in failure messages.
std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }
// Keeps null apart from empty: a check against u"" demands a real, empty string, as for the share
// name of a local printer.
std::u16string Str(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(u"<null>"); }

// A DEVMODE with `extra` bytes of private data; `seed` tells copies apart.
Bytes MakeDevMode(WORD extra, int seed) {
  // The vector starts as zeros, so fields not set below are 0. The private bytes follow the public
  // structure directly.
  Bytes b(sizeof(DEVMODEW) + extra);
  auto* dm = reinterpret_cast<DEVMODEW*>(b.data());
  std::memcpy(dm->dmDeviceName, u"Device", sizeof(u"Device"));
  dm->dmSpecVersion = DM_SPECVERSION;
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = extra;
  // Names just the two fields that are filled in below.
  dm->dmFields = DM_ORIENTATION | DM_COPIES;
  dm->dmOrientation = DMORIENT_LANDSCAPE;
  dm->dmCopies = static_cast<SHORT>(seed);
  // Byte i is i * 7 + seed cut to 8 bits, so seed 3 starts 3, 10, 17. Seeds less than 256 apart
  // differ in each private byte, which shows whether the private part came from the right copy.
  for (size_t i = 0; i < extra; ++i) b[sizeof(DEVMODEW) + i] = static_cast<BYTE>(i * 7 + seed);
  return b;
}

// Copies as many bytes as the DEVMODE itself claims, so comparing with the original also checks
// dmSize and dmDriverExtra. Null gives an empty vector, which equals no DEVMODE made here. The
// copy is finished within the calling statement, so the argument may point into a temporary
// Fetched.
Bytes DevModeBytes(const DEVMODEW* dm) {
  if (!dm) return {};
  const auto* p = reinterpret_cast<const BYTE*>(dm);
  return Bytes(p, p + dm->dmSize + dm->dmDriverExtra);
}

// Runs a size query and then the call with a buffer of exactly the reported
// size (with guard bytes behind it that must stay untouched).
struct Fetched {
  // Holds the record, its strings and the guard bytes. The record points into this storage: moving
  // a Fetched keeps those pointers good, while those in a copy would still point into the
  // original.
  Bytes buf;
  // The reported size, without the guard bytes.
  DWORD needed = 0;
  template <class T>
  const T* As() const {
    // A view into buf that is valid while this object lives; on a temporary that means until the
    // end of the statement.
    return reinterpret_cast<const T*>(buf.data());
  }
};
using InfoCall = std::function<BOOL(LPBYTE, DWORD, LPDWORD)>;

// Meant for calls that have something to report. A call with an empty result succeeds without a
// buffer and so fails the first check here.
Fetched Fetch(const InfoCall& call) {
  Fetched f;
  SetLastError(0);
  EXPECT_FALSE(call(nullptr, 0, &f.needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_GT(f.needed, 0u);
  // Filled with 0xCC and not 0, so that a terminator or zero written past the end is noticed too.
  f.buf.assign(f.needed + 16, 0xCC);
  // A separate variable, so that the size from the real call can be compared with the one from the
  // query.
  DWORD needed = 0;
  EXPECT_TRUE(call(f.buf.data(), f.needed, &needed)) << "error " << GetLastError();
  EXPECT_EQ(needed, f.needed);
  EXPECT_TRUE(std::all_of(f.buf.begin() + f.needed, f.buf.end(), [](BYTE b) { return b == 0xCC; }));
  return f;
}

Fetched GetPrinterLevel(HANDLE h, DWORD level) {
  return Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterW(h, level, b, cb, n); });
}

// Restores the administrator setting and the user at the end of a test.
struct ScopedAdministrator {
  explicit ScopedAdministrator(bool admin) { zv::spooler::SetAdministrator(admin); }
  // Runs at the end of the scope even when an ASSERT leaves the test early, so the setting does
  // not reach the next test.
  ~ScopedAdministrator() { zv::settings::Clear("Administrator"); }
};

// Leaves the data type and the DEVMODE null and asks just for the rights.
PRINTER_DEFAULTSW Access(ACCESS_MASK access) { return PRINTER_DEFAULTSW{nullptr, nullptr, access}; }

// Each test has a local printer "ZvInfo <test>" on FILE: and a connection
// "\\ZvServer\<test>", both with the driver "ZV Info Driver".
class Spooler : public ::testing::Test {
 protected:
  // The printers are named after the running test, so tests of this fixture do not meet each
  // other's printers or per-user data.
  void SetUp() override {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    local_ = u"ZvInfo " + U16(test);
    share_ = U16(test);
    connection_ = u"\\\\ZvServer\\" + share_;
    // Removes what an aborted run left; AddConnection refuses a name that already exists.
    zv::spooler::DeletePrinter(local_);
    zv::spooler::DeletePrinter(connection_);
    // Adding the driver again replaces its record, so a test starts with no dependent files even
    // after one that recorded some under the same name.
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"ZV Info Driver", u"ZVINFO.DLL", u"ZVINFO.XML", u"ZVINFOUI.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(local_, u"ZV Info Driver", u"FILE:"));
    ASSERT_TRUE(zv::spooler::AddConnection(u"ZvServer", share_, u"ZV Info Driver"));
  }
  void TearDown() override {
    // Closes what Open handed out. A test that closes such a handle itself must also take it off
    // the list, or it is closed twice.
    for (HANDLE h : opened_) ClosePrinter(h);
    zv::spooler::DeletePrinter(local_);
    zv::spooler::DeletePrinter(connection_);
  }

  // Opens a printer and remembers the handle for TearDown. A failed open counts as a test failure
  // and returns null, but the test goes on.
  HANDLE Open(const std::u16string& name, ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults = Access(access);
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.c_str(), &h, &defaults)) << Narrow(name) << " error " << GetLastError();
    if (h) opened_.push_back(h);
    return h;
  }

  std::u16string local_, share_, connection_;
  std::vector<HANDLE> opened_;
};

TEST_F(Spooler, OpenGrantsOnlyTheRightsTheCallerMayHave) {
  struct Case {
    const char* what;
    int target;  // 0 local printer, 1 connection, 2 server
    ACCESS_MASK access;
    bool admin;
    DWORD error;  // 0: opens
  };
  // An administrator gets full rights on a local printer and on the server, and others get the
  // right to use or enumerate. A connection refuses the administer right even to an administrator,
  // since the printer belongs to another machine. The generic rights are judged like the printer
  // rights they stand for.
  const Case cases[] = {
      {"local, all access", 0, PRINTER_ALL_ACCESS, true, 0},
      {"local, administer", 0, PRINTER_ACCESS_ADMINISTER, true, 0},
      {"local, generic all", 0, GENERIC_ALL, true, 0},
      {"local, use", 0, PRINTER_ACCESS_USE, true, 0},
      {"local, all access, no admin", 0, PRINTER_ALL_ACCESS, false, ERROR_ACCESS_DENIED},
      {"local, generic all, no admin", 0, GENERIC_ALL, false, ERROR_ACCESS_DENIED},
      {"local, use, no admin", 0, PRINTER_ACCESS_USE, false, 0},
      {"local, generic read, no admin", 0, GENERIC_READ, false, 0},
      {"connection, all access", 1, PRINTER_ALL_ACCESS, true, ERROR_ACCESS_DENIED},
      {"connection, administer", 1, PRINTER_ACCESS_ADMINISTER, true, ERROR_ACCESS_DENIED},
      {"connection, use", 1, PRINTER_ACCESS_USE, true, 0},
      {"connection, use, no admin", 1, PRINTER_ACCESS_USE, false, 0},
      {"server, all access", 2, SERVER_ALL_ACCESS, true, 0},
      {"server, enumerate, no admin", 2, SERVER_ACCESS_ENUMERATE, false, 0},
      {"server, administer, no admin", 2, SERVER_ACCESS_ADMINISTER, false, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Lives for one turn of the loop, so a case does not pass its setting on to the next.
    ScopedAdministrator admin(c.admin);
    const std::u16string& name = c.target == 0 ? local_ : connection_;
    PRINTER_DEFAULTSW defaults = Access(c.access);
    // Starts as something other than null, so the null check below proves that a failed open
    // clears the handle.
    HANDLE h = reinterpret_cast<HANDLE>(1);
    SetLastError(0);
    // A null name opens the print server itself.
    BOOL ok = OpenPrinterW(c.target == 2 ? nullptr : name.c_str(), &h, &defaults);
    if (c.error) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(GetLastError(), c.error);
      EXPECT_EQ(h, nullptr);
    } else {
      ASSERT_TRUE(ok) << GetLastError();
      EXPECT_NE(h, nullptr);
      EXPECT_TRUE(ClosePrinter(h));
    }
  }
  // The connection opens by its name in any letter case, not by its key name.
  EXPECT_NE(Open(u"\\\\zvserver\\" + share_, PRINTER_ACCESS_USE), nullptr);
  // Used for opens that must fail, so it stays out of the list that TearDown closes.
  HANDLE h = nullptr;
  // The comma form is how the connection is named in the registry; callers may not open it by that
  // name.
  EXPECT_FALSE(OpenPrinterW((u",,ZvServer," + share_).c_str(), &h, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  // The printer name is right but the server is not, and the printer name alone is not enough.
  EXPECT_FALSE(OpenPrinterW((u"\\\\OtherServer\\" + share_).c_str(), &h, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(Spooler, ChangesNeedTheAdministerRight) {
  HANDLE use = Open(local_, PRINTER_ACCESS_USE);
  HANDLE full = Open(local_, PRINTER_ALL_ACCESS);
  HANDLE conn = Open(connection_, PRINTER_ACCESS_USE);
  // One DEVMODE serves both levels: 8 sets the printer's global one and 9 the user's own.
  Bytes dm = MakeDevMode(16, 3);
  PRINTER_INFO_8W info8{reinterpret_cast<LPDEVMODEW>(dm.data())};
  PRINTER_INFO_9W info9{reinterpret_cast<LPDEVMODEW>(dm.data())};
  const BYTE one[4] = {1, 0, 0, 0};

  // Both handles have just the right to use the printer; for a connection, more cannot be had.
  for (HANDLE h : {use, conn}) {
    SCOPED_TRACE(h == use ? "use-only handle" : "connection");
    EXPECT_EQ(SetPrinterDataW(h, u"Setup", REG_BINARY, one, 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetPrinterDataExW(h, u"DsDriver", u"printDuplexSupported", REG_BINARY, one, 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DeletePrinterDataW(h, u"Setup"), ERROR_ACCESS_DENIED);
    // Writes back an unchanged record, so the refusal can only be about the handle's rights and
    // not about the input.
    Fetched two = GetPrinterLevel(h, 2);
    SetLastError(0);
    EXPECT_FALSE(SetPrinterW(h, 2, two.buf.data(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(SetPrinterW(h, 8, reinterpret_cast<LPBYTE>(&info8), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A command at level 0 takes no record, hence the null buffer.
    EXPECT_FALSE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PAUSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The user's own DEVMODE needs only the right to use the printer.
    EXPECT_TRUE(SetPrinterW(h, 9, reinterpret_cast<LPBYTE>(&info9), 0)) << GetLastError();
  }
  // The calls refused above succeed here for the same user on the same printer, so the rights
  // belong to the handle and not to the caller.
  EXPECT_EQ(SetPrinterDataW(full, u"Setup", REG_BINARY, one, 4), ERROR_SUCCESS);
  EXPECT_TRUE(SetPrinterW(full, 8, reinterpret_cast<LPBYTE>(&info8), 0));
  DWORD needed = 0;
  BYTE buf[4];
  EXPECT_EQ(GetPrinterDataW(use, u"Setup", nullptr, buf, 4, &needed), ERROR_SUCCESS);  // reading is fine
}

TEST_F(Spooler, LevelsTwoFourAndFiveDescribeLocalPrintersAndConnections) {
  HANDLE local = Open(local_, PRINTER_ACCESS_USE);
  // Opened in capitals, so that the checks below can tell the stored spelling from the one used to
  // open it.
  HANDLE conn = Open(u"\\\\ZVSERVER\\" + share_, PRINTER_ACCESS_USE);

  Fetched l2 = GetPrinterLevel(local, 2);
  const auto* p2 = l2.As<PRINTER_INFO_2W>();
  // A local printer has a null server name, while its missing share name is an empty string.
  EXPECT_EQ(p2->pServerName, nullptr);
  EXPECT_EQ(Str(p2->pPrinterName), local_);
  EXPECT_EQ(Str(p2->pPortName), u"FILE:");
  EXPECT_EQ(Str(p2->pDriverName), u"ZV Info Driver");
  EXPECT_EQ(Str(p2->pShareName), u"");
  EXPECT_EQ(Str(p2->pPrintProcessor), u"winprint");
  EXPECT_EQ(Str(p2->pDatatype), u"RAW");
  EXPECT_EQ(p2->pDevMode, nullptr);  // none set yet
  EXPECT_EQ(p2->Attributes, PRINTER_ATTRIBUTE_LOCAL);
  EXPECT_EQ(p2->Priority, 1u);
  // Strings lie in the caller's buffer, after the record.
  const BYTE* name = reinterpret_cast<const BYTE*>(p2->pPrinterName);
  // The string starts at or after the end of the record and before the reported size, so it
  // reaches neither into the record nor into the guard bytes.
  EXPECT_GE(name, l2.buf.data() + sizeof(PRINTER_INFO_2W));
  EXPECT_LT(name, l2.buf.data() + l2.needed);

  Fetched c2 = GetPrinterLevel(conn, 2);
  const auto* q2 = c2.As<PRINTER_INFO_2W>();
  EXPECT_EQ(Str(q2->pServerName), u"\\\\ZvServer");
  EXPECT_EQ(Str(q2->pPrinterName), connection_);  // the stored spelling
  // A connection added without a port uses its own name as the port.
  EXPECT_EQ(Str(q2->pPortName), connection_);
  EXPECT_EQ(Str(q2->pShareName), share_);
  // Compared as a whole, so the local bit must be absent.
  EXPECT_EQ(q2->Attributes, PRINTER_ATTRIBUTE_NETWORK | PRINTER_ATTRIBUTE_SHARED);

  Fetched l4 = GetPrinterLevel(local, 4);
  EXPECT_EQ(Str(l4.As<PRINTER_INFO_4W>()->pPrinterName), local_);
  EXPECT_EQ(l4.As<PRINTER_INFO_4W>()->pServerName, nullptr);
  EXPECT_EQ(l4.As<PRINTER_INFO_4W>()->Attributes, PRINTER_ATTRIBUTE_LOCAL);
  Fetched c4 = GetPrinterLevel(conn, 4);
  EXPECT_EQ(Str(c4.As<PRINTER_INFO_4W>()->pPrinterName), connection_);
  EXPECT_EQ(Str(c4.As<PRINTER_INFO_4W>()->pServerName), u"\\\\ZvServer");
  EXPECT_TRUE(c4.As<PRINTER_INFO_4W>()->Attributes & PRINTER_ATTRIBUTE_NETWORK);

  Fetched l5 = GetPrinterLevel(local, 5);
  EXPECT_EQ(Str(l5.As<PRINTER_INFO_5W>()->pPrinterName), local_);
  EXPECT_EQ(Str(l5.As<PRINTER_INFO_5W>()->pPortName), u"FILE:");
  EXPECT_EQ(l5.As<PRINTER_INFO_5W>()->Attributes, PRINTER_ATTRIBUTE_LOCAL);
  Fetched c5 = GetPrinterLevel(conn, 5);
  EXPECT_EQ(Str(c5.As<PRINTER_INFO_5W>()->pPortName), connection_);

  Fetched l1 = GetPrinterLevel(local, 1);
  // Name, driver and an empty last part, each set off by a comma.
  EXPECT_EQ(Str(l1.As<PRINTER_INFO_1W>()->pDescription), local_ + u",ZV Info Driver,");

  // A connection added with a port of its own reports that port.
  std::u16string tcp = u"\\\\ZvServer\\" + share_ + u" TCP";
  // This connection is not one of the fixture's, so the test removes it before and after by
  // itself.
  zv::spooler::DeletePrinter(tcp);
  ASSERT_TRUE(zv::spooler::AddConnection(u"ZvServer", share_ + u" TCP", u"ZV Info Driver", u"IP_10.0.0.5"));
  // The handle stays open while the connection is deleted below; TearDown closes it later.
  Fetched t5 = GetPrinterLevel(Open(tcp, PRINTER_ACCESS_USE), 5);
  EXPECT_EQ(Str(t5.As<PRINTER_INFO_5W>()->pPortName), u"IP_10.0.0.5");
  EXPECT_TRUE(zv::spooler::DeletePrinter(tcp));
}

TEST_F(Spooler, InformationCallsFollowTheSizeRules) {
  // Records dependent files and a help file, so that driver level 3 has more strings to place in
  // the buffer.
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"ZV Info Driver", u"ZVINFO.DLL", u"ZVINFO.XML", u"ZVINFOUI.DLL",
                                            {u"ZVINFO01.DLL", u"ZVINFO.BIN"}, u"ZVINFO.CHM"));
  HANDLE full = Open(local_, PRINTER_ALL_ACCESS);
  Bytes dm = MakeDevMode(300, 1);
  PRINTER_INFO_8W info8{reinterpret_cast<LPDEVMODEW>(dm.data())};
  ASSERT_TRUE(SetPrinterW(full, 8, reinterpret_cast<LPBYTE>(&info8), 0));
  // The level 9 record has the same layout as level 8, a single DEVMODE pointer, so info8 serves
  // for both. Without both writes levels 8 and 9 would have no DEVMODE to measure.
  ASSERT_TRUE(SetPrinterW(full, 9, reinterpret_cast<LPBYTE>(&info8), 0));

  struct Case {
    const char* what;
    InfoCall call;
  };
  // Calls with different parameters are wrapped into one shape, so the same size checks run on
  // them. The lambdas copy the level, because they run after the loop that set it has ended.
  std::vector<Case> cases;
  for (DWORD level : {1u, 2u, 4u, 5u, 8u, 9u})
    cases.push_back({"GetPrinterW", [=](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterW(full, level, b, cb, n); }});
  for (DWORD level : {1u, 2u, 3u})
    cases.push_back({"GetPrinterDriverW", [=](LPBYTE b, DWORD cb, LPDWORD n) {
                       return GetPrinterDriverW(full, nullptr, level, b, cb, n);
                     }});
  cases.push_back({"GetPrinterDriverDirectoryW", [](LPBYTE b, DWORD cb, LPDWORD n) {
                     return GetPrinterDriverDirectoryW(nullptr, ZV_PRINT_ENVIRONMENT, 1, b, cb, n);
                   }});
  for (DWORD level : {1u, 2u, 4u})
    cases.push_back({"EnumPrintersW", [=](LPBYTE b, DWORD cb, LPDWORD n) {
                       // Required by the call but not looked at; these cases are about bytes.
                       DWORD count = 0;
                       // Both kinds are asked for, and the fixture has one of each, so the list is
                       // not empty as Fetch requires.
                       return EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, level, b, cb, n,
                                            &count);
                     }});
  for (DWORD level : {1u, 2u})
    cases.push_back({"EnumPortsW", [=](LPBYTE b, DWORD cb, LPDWORD n) {
                       DWORD count = 0;
                       return EnumPortsW(nullptr, level, b, cb, n, &count);
                     }});
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].what) + " case " + std::to_string(i));
    Fetched f = Fetch(cases[i].call);
    // One byte short fails the same way and reports the same size.
    Bytes small(f.needed - 1);
    DWORD needed = 0;
    SetLastError(0);
    // The size passed is the true length of the small buffer, one byte less than needed.
    EXPECT_FALSE(cases[i].call(small.data(), f.needed - 1, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, f.needed);
    // A larger buffer gives the same size.
    Bytes large(f.needed + 100);
    // The value reported is the size the data takes, not the size of the buffer passed in.
    EXPECT_TRUE(cases[i].call(large.data(), static_cast<DWORD>(large.size()), &needed));
    EXPECT_EQ(needed, f.needed);
  }

  // The DEVMODE levels carry the whole DEVMODE, private part included.
  EXPECT_EQ(GetPrinterLevel(full, 8).needed, sizeof(PRINTER_INFO_8W) + dm.size());
  // Here dm is 220 + 300 = 520 bytes, and the comparison covers each of them.
  EXPECT_EQ(DevModeBytes(GetPrinterLevel(full, 9).As<PRINTER_INFO_9W>()->pDevMode), dm);

  DWORD needed = 0;
  BYTE buf[512];
  // One wrong argument each, with the error it must give.
  struct Bad {
    const char* what;
    std::function<BOOL()> call;
    DWORD error;
  };
  // The lambdas use locals of this test by reference and run before it ends.
  const Bad bad[] = {
      {"level 3", [&] { return GetPrinterW(full, 3, buf, sizeof buf, &needed); }, ERROR_INVALID_LEVEL},
      {"level 7", [&] { return GetPrinterW(full, 7, buf, sizeof buf, &needed); }, ERROR_INVALID_LEVEL},
      {"no size", [&] { return GetPrinterW(full, 2, buf, sizeof buf, nullptr); }, ERROR_INVALID_PARAMETER},
      {"closed handle", [&] { return GetPrinterW(reinterpret_cast<HANDLE>(0x7), 2, buf, sizeof buf, &needed); },
       ERROR_INVALID_HANDLE},
      {"driver level 4", [&] { return GetPrinterDriverW(full, nullptr, 4, buf, sizeof buf, &needed); },
       ERROR_INVALID_LEVEL},
      {"enum level 3",
       [&] {
         DWORD n = 0;
         return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 3, buf, sizeof buf, &needed, &n);
       },
       ERROR_INVALID_LEVEL},
      {"ports level 3",
       [&] {
         DWORD n = 0;
         return EnumPortsW(nullptr, 3, buf, sizeof buf, &needed, &n);
       },
       ERROR_INVALID_LEVEL},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    SetLastError(0);
    EXPECT_FALSE(b.call());
    EXPECT_EQ(GetLastError(), b.error);
  }

  // The server handle has no printer behind it.
  HANDLE server = nullptr;
  ASSERT_TRUE(OpenPrinterW(nullptr, &server, nullptr));
  // The handle itself is good, but a call that needs a printer treats a server handle as invalid.
  EXPECT_FALSE(GetPrinterW(server, 2, buf, sizeof buf, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Closed here because it was not opened through Open and so is not on the list for TearDown.
  ClosePrinter(server);
}

TEST_F(Spooler, GlobalAndPerUserDevModes) {
  // Names the user for the rest of the test; per-user DEVMODEs are kept apart by this setting.
  zv::settings::ScopedSetting alice("User", "zvinfo-alice");
  HANDLE full = Open(local_, PRINTER_ALL_ACCESS);
  Bytes global = MakeDevMode(120, 1);
  PRINTER_INFO_8W info8{reinterpret_cast<LPDEVMODEW>(global.data())};
  ASSERT_TRUE(SetPrinterW(full, 8, reinterpret_cast<LPBYTE>(&info8), 0));
  // Levels 2 and 8 are two views of the same global DEVMODE.
  EXPECT_EQ(DevModeBytes(GetPrinterLevel(full, 2).As<PRINTER_INFO_2W>()->pDevMode), global);
  EXPECT_EQ(DevModeBytes(GetPrinterLevel(full, 8).As<PRINTER_INFO_8W>()->pDevMode), global);
  EXPECT_EQ(GetPrinterLevel(full, 9).As<PRINTER_INFO_9W>()->pDevMode, nullptr);  // no per-user one yet

  // Level 2 writes the same global DEVMODE.
  Bytes viaTwo = MakeDevMode(64, 2);
  Fetched two = GetPrinterLevel(full, 2);
  PRINTER_INFO_2W info2;
  // Copies the record but not its strings, which stay in two.buf. That buffer must live until
  // SetPrinterW has read the record.
  std::memcpy(&info2, two.buf.data(), sizeof info2);
  info2.pDevMode = reinterpret_cast<LPDEVMODEW>(viaTwo.data());
  ASSERT_TRUE(SetPrinterW(full, 2, reinterpret_cast<LPBYTE>(&info2), 0)) << GetLastError();
  EXPECT_EQ(DevModeBytes(GetPrinterLevel(full, 8).As<PRINTER_INFO_8W>()->pDevMode), viaTwo);

  // Per-user DEVMODEs: alice's and bob's differ; neither touches the global one.
  Bytes aliceDm = MakeDevMode(40, 5);
  PRINTER_INFO_9W info9{reinterpret_cast<LPDEVMODEW>(aliceDm.data())};
  // The right to use the printer is enough for writing the user's own DEVMODE.
  HANDLE use = Open(local_, PRINTER_ACCESS_USE);
  ASSERT_TRUE(SetPrinterW(use, 9, reinterpret_cast<LPBYTE>(&info9), 0));
  EXPECT_EQ(DevModeBytes(GetPrinterLevel(use, 9).As<PRINTER_INFO_9W>()->pDevMode), aliceDm);
  {
    zv::settings::ScopedSetting bob("User", "zvinfo-bob");
    // The handle was opened as the first user, yet it now shows nothing: the user is looked up at
    // each call and not when the printer is opened.
    EXPECT_EQ(GetPrinterLevel(use, 9).As<PRINTER_INFO_9W>()->pDevMode, nullptr);
    Bytes bobDm = MakeDevMode(8, 6);
    info9.pDevMode = reinterpret_cast<LPDEVMODEW>(bobDm.data());
    ASSERT_TRUE(SetPrinterW(use, 9, reinterpret_cast<LPBYTE>(&info9), 0));
    EXPECT_EQ(DevModeBytes(GetPrinterLevel(use, 9).As<PRINTER_INFO_9W>()->pDevMode), bobDm);
  }
  // With the inner setting gone the first user is back, and the other user's write has not
  // replaced this DEVMODE.
  EXPECT_EQ(DevModeBytes(GetPrinterLevel(use, 9).As<PRINTER_INFO_9W>()->pDevMode), aliceDm);
  EXPECT_EQ(DevModeBytes(GetPrinterLevel(use, 8).As<PRINTER_INFO_8W>()->pDevMode), viaTwo);

  // Stored where the driver looks for it: HKCU\Printers\DevModePerUser, by printer name.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Printers\\DevModePerUser", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD size = 0, type = 0;
  // With no buffer the query gives just the type and size. The value is named after the printer
  // and holds the bare DEVMODE, 220 + 40 = 260 bytes.
  EXPECT_EQ(RegQueryValueExW(key, local_.c_str(), nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, aliceDm.size());
  RegCloseKey(key);

  // A null DEVMODE at level 9 removes the user's own; at level 8 it is refused.
  info9.pDevMode = nullptr;
  ASSERT_TRUE(SetPrinterW(use, 9, reinterpret_cast<LPBYTE>(&info9), 0));
  EXPECT_EQ(GetPrinterLevel(use, 9).As<PRINTER_INFO_9W>()->pDevMode, nullptr);
  // A global DEVMODE cannot be removed this way. At level 2 a null pointer means something else
  // again, namely keep the present one.
  info8.pDevMode = nullptr;
  EXPECT_FALSE(SetPrinterW(full, 8, reinterpret_cast<LPBYTE>(&info8), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // Records that are not DEVMODEs are refused.
  for (WORD dmSize : {WORD{0}, WORD{20}, WORD{221}, WORD{1000}}) {
    Bytes broken = MakeDevMode(0, 1);
    // Gives the record more room than the largest claimed size, so that following dmSize stays
    // inside the buffer.
    broken.resize(2000);
    reinterpret_cast<DEVMODEW*>(broken.data())->dmSize = dmSize;
    info8.pDevMode = reinterpret_cast<LPDEVMODEW>(broken.data());
    SetLastError(0);
    EXPECT_FALSE(SetPrinterW(full, 8, reinterpret_cast<LPBYTE>(&info8), 0)) << dmSize;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }

  // A connection has its own per-user DEVMODE, under its connection name.
  HANDLE conn = Open(connection_, PRINTER_ACCESS_USE);
  info9.pDevMode = reinterpret_cast<LPDEVMODEW>(aliceDm.data());
  // Writing under the connection's name must leave the local printer alone, which the second check
  // below confirms.
  ASSERT_TRUE(SetPrinterW(conn, 9, reinterpret_cast<LPBYTE>(&info9), 0));
  EXPECT_EQ(DevModeBytes(GetPrinterLevel(conn, 9).As<PRINTER_INFO_9W>()->pDevMode), aliceDm);
  EXPECT_EQ(GetPrinterLevel(use, 9).As<PRINTER_INFO_9W>()->pDevMode, nullptr);

  // Deleting a printer takes its per-user DEVMODEs along.
  for (HANDLE h : opened_) ClosePrinter(h);
  // TearDown would otherwise close these handles a second time.
  opened_.clear();
  ASSERT_TRUE(zv::spooler::DeletePrinter(connection_));
  ASSERT_TRUE(zv::spooler::AddConnection(u"ZvServer", share_, u"ZV Info Driver"));
  // The connection was added again under the same name, so a DEVMODE that outlived the deletion
  // would show up here.
  EXPECT_EQ(GetPrinterLevel(Open(connection_, PRINTER_ACCESS_USE), 9).As<PRINTER_INFO_9W>()->pDevMode, nullptr);
}

TEST_F(Spooler, SetPrinterLevelTwoRoundTripsAndChecksItsInput) {
  // Recorded first, because SetPrinterW refuses a driver name it does not know.
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"ZV Info Driver 2", u"ZVINFO2.DLL", u"ZVINFO2.XML", u"ZVINFOUI2.DLL", {}));
  HANDLE full = Open(local_, PRINTER_ALL_ACCESS);
  Bytes dm = MakeDevMode(32, 4);
  PRINTER_INFO_8W info8{reinterpret_cast<LPDEVMODEW>(dm.data())};
  ASSERT_TRUE(SetPrinterW(full, 8, reinterpret_cast<LPBYTE>(&info8), 0));

  Fetched before = GetPrinterLevel(full, 2);
  PRINTER_INFO_2W info;
  // Fields not replaced below still point into before.buf, which therefore has to outlive the
  // call.
  std::memcpy(&info, before.buf.data(), sizeof info);
  // Kept in named strings because the record wants writable pointers that are still good when
  // SetPrinterW reads them.
  std::u16string share = u"Share " + share_, port = u"LPT1:";
  info.pShareName = share.data();
  info.pComment = const_cast<LPWSTR>(u"Second floor");
  info.pLocation = const_cast<LPWSTR>(u"Room 2");
  info.pPortName = port.data();
  info.pDriverName = const_cast<LPWSTR>(u"ZV Info Driver 2");
  info.pDevMode = nullptr;  // keeps the DEVMODE
  // Claims to be a network printer and leaves out the local bit, to see both put right by the
  // spooler.
  info.Attributes = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
  info.Priority = 42;
  // Times are minutes of the day: 60 is 01:00 and 1439 is 23:59, the last minute there is. 1440 is
  // refused below.
  info.StartTime = 60;
  info.UntilTime = 1439;
  ASSERT_TRUE(SetPrinterW(full, 2, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();

  Fetched after = GetPrinterLevel(full, 2);
  const auto* a = after.As<PRINTER_INFO_2W>();
  EXPECT_EQ(Str(a->pPrinterName), local_);
  EXPECT_EQ(Str(a->pShareName), share);
  EXPECT_EQ(Str(a->pComment), u"Second floor");
  EXPECT_EQ(Str(a->pLocation), u"Room 2");
  EXPECT_EQ(Str(a->pPortName), u"LPT1:");
  EXPECT_EQ(Str(a->pDriverName), u"ZV Info Driver 2");
  // The null pointer passed above left the DEVMODE from level 8 as it was.
  EXPECT_EQ(DevModeBytes(a->pDevMode), dm);
  // A local printer stays local whatever the caller says.
  EXPECT_EQ(a->Attributes, PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS);
  EXPECT_EQ(a->Priority, 42u);
  EXPECT_EQ(a->StartTime, 60u);
  EXPECT_EQ(a->UntilTime, 1439u);
  EXPECT_EQ(Str(GetPrinterLevel(full, 5).As<PRINTER_INFO_5W>()->pPortName), u"LPT1:");

  // Each case spoils a single field of a record that is otherwise good.
  struct Case {
    const char* what;
    std::function<void(PRINTER_INFO_2W&)> change;
    DWORD error;
  };
  std::u16string other = u"Another name";
  // Priorities 0 and 100 lie just outside the range 1 to 99. An empty share name is an error here
  // because the record has the shared attribute; the unshared printer of the fixture has an empty
  // one as well.
  const Case cases[] = {
      {"renamed", [&](PRINTER_INFO_2W& i) { i.pPrinterName = other.data(); }, ERROR_INVALID_PRINTER_NAME},
      {"no name", [](PRINTER_INFO_2W& i) { i.pPrinterName = nullptr; }, ERROR_INVALID_PARAMETER},
      {"unknown driver", [](PRINTER_INFO_2W& i) { i.pDriverName = const_cast<LPWSTR>(u"No Such Driver"); },
       ERROR_UNKNOWN_PRINTER_DRIVER},
      {"unknown port", [](PRINTER_INFO_2W& i) { i.pPortName = const_cast<LPWSTR>(u"COM9:"); }, ERROR_UNKNOWN_PORT},
      {"shared without share name", [](PRINTER_INFO_2W& i) { i.pShareName = const_cast<LPWSTR>(u""); },
       ERROR_INVALID_SHARENAME},
      {"priority 0", [](PRINTER_INFO_2W& i) { i.Priority = 0; }, ERROR_INVALID_PRIORITY},
      {"priority 100", [](PRINTER_INFO_2W& i) { i.Priority = 100; }, ERROR_INVALID_PRIORITY},
      {"start time past midnight", [](PRINTER_INFO_2W& i) { i.StartTime = 1440; }, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PRINTER_INFO_2W changed;
    // Starts from the good record again, so a change does not carry over to the next case.
    std::memcpy(&changed, after.buf.data(), sizeof changed);
    c.change(changed);
    SetLastError(0);
    EXPECT_FALSE(SetPrinterW(full, 2, reinterpret_cast<LPBYTE>(&changed), 0));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(Str(GetPrinterLevel(full, 2).As<PRINTER_INFO_2W>()->pComment), u"Second floor");  // nothing changed

  SetLastError(0);
  // The record is valid, but a command may be given at level 0 only.
  EXPECT_FALSE(SetPrinterW(full, 2, after.buf.data(), PRINTER_CONTROL_PAUSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Level 5 can be read but not written.
  EXPECT_FALSE(SetPrinterW(full, 5, after.buf.data(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

  // Level 0 commands change the status.
  ASSERT_TRUE(SetPrinterW(full, 0, nullptr, PRINTER_CONTROL_PAUSE));
  EXPECT_EQ(GetPrinterLevel(full, 2).As<PRINTER_INFO_2W>()->Status, PRINTER_STATUS_PAUSED);
  ASSERT_TRUE(SetPrinterW(full, 0, nullptr, PRINTER_CONTROL_RESUME));
  EXPECT_EQ(GetPrinterLevel(full, 2).As<PRINTER_INFO_2W>()->Status, 0u);
  // For this command the buffer is the address of a DWORD with the new status; pause and resume
  // take none.
  DWORD status = PRINTER_STATUS_PAPER_OUT;
  ASSERT_TRUE(SetPrinterW(full, 0, reinterpret_cast<LPBYTE>(&status), PRINTER_CONTROL_SET_STATUS));
  EXPECT_EQ(GetPrinterLevel(full, 2).As<PRINTER_INFO_2W>()->Status, PRINTER_STATUS_PAPER_OUT);
  // At level 0 there is nothing to store, so a call without a command is refused.
  EXPECT_FALSE(SetPrinterW(full, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_COMMAND));
}

TEST_F(Spooler, PrinterDataUnderKeysAndTheConnectionsRegistryName) {
  HANDLE full = Open(local_, PRINTER_ALL_ACCESS);
  const BYTE on[4] = {1, 0, 0, 0};
  // The printer data calls return their error code directly, so it is compared without
  // GetLastError. Just the first byte of the four is stored here, as the size read back below
  // shows.
  ASSERT_EQ(SetPrinterDataExW(full, u"DsDriver", u"printDuplexSupported", REG_BINARY, on, 1), ERROR_SUCCESS);
  ASSERT_EQ(SetPrinterDataExW(full, u"PrinterDriverData", u"Installed", REG_DWORD, on, 4), ERROR_SUCCESS);
  // The wide text that must come back after the narrow call has stored it: 12 characters with the
  // terminator, 24 bytes.
  const char16_t name[] = u"Office name";
  ASSERT_EQ(SetPrinterDataExA(full, "DsSpooler", "printerName", REG_SZ, reinterpret_cast<const BYTE*>("Office name"),
                              12),
            ERROR_SUCCESS);

  // "PrinterDriverData" is the plain printer data; other keys sit beside it.
  DWORD needed = 0, type = 0;
  BYTE buf[64];
  ASSERT_EQ(GetPrinterDataW(full, u"Installed", &type, buf, sizeof buf, &needed), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(GetPrinterDataW(full, u"printDuplexSupported", &type, buf, sizeof buf, &needed), ERROR_FILE_NOT_FOUND);
  HKEY key = nullptr;
  std::u16string printerKey = std::u16string(zv::spooler::kPrintersKey) + u"\\" + local_;
  // The key for this data lies directly under the printer's own key, beside PrinterDriverData.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (printerKey + u"\\DsDriver").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  // Tells the query how large the buffer is; afterwards it holds the length of the value, 1.
  DWORD size = sizeof buf;
  EXPECT_EQ(RegQueryValueExW(key, u"printDuplexSupported", nullptr, &type, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 1u);
  RegCloseKey(key);
  ASSERT_EQ(GetPrinterDataExW(full, u"DsSpooler", u"printerName", &type, buf, sizeof buf, &needed), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // The narrow call passed 12 bytes, yet 24 are needed here: the text is converted on the way in.
  EXPECT_EQ(needed, sizeof name);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buf)), name);

  // Size rules as GetPrinterData; bad keys are refused.
  EXPECT_EQ(GetPrinterDataExW(full, u"DsSpooler", u"printerName", &type, nullptr, 0, &needed), ERROR_MORE_DATA);
  // A buffer that is too small still gets the full size, so the caller can try again.
  EXPECT_EQ(needed, sizeof name);
  EXPECT_EQ(GetPrinterDataExW(full, u"NoSuchKey", u"x", &type, buf, sizeof buf, &needed), ERROR_FILE_NOT_FOUND);
  // For a key that does not exist the size is set to 0 and does not keep its old value.
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(GetPrinterDataExW(full, u"", u"x", &type, buf, sizeof buf, &needed), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetPrinterDataExW(full, nullptr, u"x", &type, buf, sizeof buf, &needed), ERROR_INVALID_PARAMETER);
  // A lone backslash separates keys but names none, so it is refused just as an empty name is.
  EXPECT_EQ(SetPrinterDataExW(full, u"\\", u"x", REG_BINARY, on, 1), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DeletePrinterDataExW(full, u"DsDriver", u"printDuplexSupported"), ERROR_SUCCESS);
  EXPECT_EQ(DeletePrinterDataExW(full, u"DsDriver", u"printDuplexSupported"), ERROR_FILE_NOT_FOUND);
  // Removes the key together with the value in it, without deleting that value first.
  EXPECT_EQ(DeletePrinterKeyW(full, u"DsSpooler"), ERROR_SUCCESS);
  EXPECT_EQ(GetPrinterDataExW(full, u"DsSpooler", u"printerName", &type, buf, sizeof buf, &needed),
            ERROR_FILE_NOT_FOUND);

  // A connection's data: the spooler refuses the client's write, which then
  // goes to the registry under the connection's registry name, where the
  // spooler reads it from.
  HANDLE conn = Open(connection_, PRINTER_ACCESS_USE);
  EXPECT_EQ(SetPrinterDataW(conn, u"Setup", REG_BINARY, on, 4), ERROR_ACCESS_DENIED);
  // A backslash separates keys in a registry path, so the name \\ZvServer\X is stored as
  // ",,ZvServer,X" with commas in its place.
  std::u16string dataKey = std::u16string(zv::spooler::kPrintersKey) + u"\\,,ZvServer," + share_ + u"\\PrinterDriverData";
  // Opening does not create a key, so this also shows that the connection already has one for its
  // data.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, dataKey.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Setup", 0, REG_BINARY, on, 4), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(GetPrinterDataW(conn, u"Setup", &type, buf, sizeof buf, &needed), ERROR_SUCCESS);
  EXPECT_EQ(needed, 4u);
  // The plain call and the call with the key name must find the same value.
  ASSERT_EQ(GetPrinterDataExW(conn, u"PrinterDriverData", u"Setup", &type, buf, sizeof buf, &needed), ERROR_SUCCESS);
  EXPECT_EQ(GetPrinterDataW(Open(local_, PRINTER_ACCESS_USE), u"Setup", &type, buf, sizeof buf, &needed),
            ERROR_FILE_NOT_FOUND);  // the local printer's data is its own
}

TEST_F(Spooler, EnumPrintersListsLocalPrintersAndConnections) {
  // Lists the printer names for the given flags and level. The size query goes unchecked because
  // an empty list makes it succeed with a size of 0, and the second call then has to succeed with
  // an empty buffer.
  auto names = [](DWORD flags, DWORD level) {
    DWORD needed = 0, count = 0;
    EnumPrintersW(flags, nullptr, level, nullptr, 0, &needed, &count);
    Bytes buf(needed);
    EXPECT_TRUE(EnumPrintersW(flags, nullptr, level, buf.data(), needed, &needed, &count)) << GetLastError();
    std::vector<std::u16string> out;
    for (DWORD i = 0; i < count; ++i) {
      // The records lie one after another, so the index steps by the size of the level's own
      // structure. Level 1 keeps the name in pName, the other two in pPrinterName.
      if (level == 1) out.push_back(Str(reinterpret_cast<PRINTER_INFO_1W*>(buf.data())[i].pName));
      if (level == 2) out.push_back(Str(reinterpret_cast<PRINTER_INFO_2W*>(buf.data())[i].pPrinterName));
      if (level == 4) out.push_back(Str(reinterpret_cast<PRINTER_INFO_4W*>(buf.data())[i].pPrinterName));
    }
    return out;
  };
  auto has = [](const std::vector<std::u16string>& list, const std::u16string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  for (DWORD level : {1u, 2u, 4u}) {
    SCOPED_TRACE(level);
    // Other tests may have left printers of their own, so the lists are searched for this test's
    // names and not compared whole.
    std::vector<std::u16string> both = names(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, level);
    EXPECT_TRUE(has(both, local_));
    EXPECT_TRUE(has(both, connection_));
    std::vector<std::u16string> local = names(PRINTER_ENUM_LOCAL, level);
    EXPECT_TRUE(has(local, local_));
    EXPECT_FALSE(has(local, connection_));
    std::vector<std::u16string> connections = names(PRINTER_ENUM_CONNECTIONS, level);
    EXPECT_FALSE(has(connections, local_));
    EXPECT_TRUE(has(connections, connection_));
  }
  // The spooler's own list and the public call must agree on the number of connections.
  EXPECT_EQ(zv::spooler::ListConnections().size(), names(PRINTER_ENUM_CONNECTIONS, 4).size());
  // Nothing to list is a success with no entries.
  DWORD needed = 1, count = 1;
  // With no flags nothing is selected. Both numbers start at 1, so the zeros below must have been
  // written by the call.
  EXPECT_TRUE(EnumPrintersW(0, nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(count, 0u);
}

TEST_F(Spooler, AddConnectionRefusesBadNamesAndDuplicates) {
  // Empty parts and separators are refused. With commas allowed, server "S,T" with printer "P" and
  // server "S" with printer "T,P" would both become the key ",,S,T,P".
  for (auto [server, printer] : {std::pair{u"", u"P"}, std::pair{u"S", u""}, std::pair{u"S\\T", u"P"},
                                 std::pair{u"S", u"P\\Q"}, std::pair{u"S,T", u"P"}, std::pair{u"S", u"P,Q"}}) {
    SetLastError(0);
    EXPECT_FALSE(zv::spooler::AddConnection(server, printer, u"D")) << Narrow(server) << " " << Narrow(printer);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  }
  SetLastError(0);
  // The fixture has already added this connection as ZvServer, so the comparison ignores letter
  // case.
  EXPECT_FALSE(zv::spooler::AddConnection(u"zvserver", share_, u"D"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS));
  // Connections are not local printers.
  auto printers = zv::spooler::ListPrinters();
  // Connections share the registry key with local printers, and the leading comma of their key
  // names tells them apart. None of them may show up in the local list.
  EXPECT_EQ(std::find_if(printers.begin(), printers.end(), [](const std::u16string& n) { return n[0] == u','; }),
            printers.end());
}

}  // namespace
