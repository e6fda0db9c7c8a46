// The spooler's calls into a driver's configuration file: printer and driver
// events, the driver default DEVMODE of a printer without one, the
// conversion of a foreign DEVMODE given to SetPrinterW, and the job query
// before a job is taken. The driver is the test library ZvTestCfg.DLL, which
// notes every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/identity.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "platform/winddiui.h"
#include "spooler/spooler_internal.h"

namespace {

// Drives the spooler through its calls and compares the text the driver's library notes with the
// driver calls expected. The usual cycle is to drain the notes with Log, make a call, and read Log
// again; without the drain, earlier calls would mix in. LevelDevMode, EnumeratedDevMode and
// JobDevMode read back what was kept as plain bytes, so it can be compared with what was given.
// The library's switches and notes are shared by all tests while it stays loaded, so SetUp resets
// both.
constexpr char16_t kDriver[] = u"Cfg Test Driver";
constexpr char16_t kPrinter[] = u"Cfg Printer";
// Private bytes that follow the public part in the driver's own form. Together with the version
// below, this decides whether a DEVMODE counts as foreign.
constexpr WORD kCfgExtra = 16;
constexpr WORD kCfgVersion = 0x0300;

using PFN_TAKELOG = void (*)(char*, size_t);
using PFN_SET = void (*)(bool, bool);

class DriverCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"ZVDRV.DLL", u"DATA.XML", u"ZvTestCfg.DLL", {}));
    // The file has to be in the driver folder before the load below, which uses the full path
    // there.
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {ZV_CFGLIB_PATH}));
    // Held for the test, so that the library's notes outlive each call.
    module_ = LoadLibraryW((zv::spooler::DriverDirectory() + u"\\ZvTestCfg.DLL").c_str());
    ASSERT_NE(module_, nullptr);
    takeLog_ = reinterpret_cast<PFN_TAKELOG>(GetProcAddress(module_, "ZvTestCfgTakeLog"));
    set_ = reinterpret_cast<PFN_SET>(GetProcAddress(module_, "ZvTestCfgSet"));
    ASSERT_TRUE(takeLog_ && set_);
    // The first switch makes the library hold jobs, the second makes it refuse conversions. A test
    // may leave either one on, so both are turned off here.
    set_(false, false);
    // Drops whatever installing the driver has noted, so a test starts with an empty log.
    Log();
  }
  // The printer goes before the driver it uses, and the library is released last because both
  // deletions may still call into it. A test may have deleted the printer already, so results are
  // not checked.
  void TearDown() override {
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    zv::spooler::DeletePrinterDriver(kDriver);
    if (module_) FreeLibrary(module_);
  }
  // Reading also empties the notes, so two calls in a row give the text and then an empty string.
  // The buffer is cut at the first NUL to make comparisons exact.
  std::string Log() {
    std::string s(8192, '\0');
    takeLog_(s.data(), s.size());
    s.resize(std::strlen(s.c_str()));
    return s;
  }
  static HANDLE Open() {
    HANDLE h = nullptr;
    // Full access is asked for because the tests change the printer's settings and control its
    // jobs through this handle.
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_TRUE(OpenPrinterW(kPrinter, &h, &full));
    return h;
  }
  // The DEVMODE of level 2 or 8, empty when none.
  static std::vector<BYTE> LevelDevMode(HANDLE h, DWORD level) {
    DWORD cb = 0;
    // The first call gets the size and the second the data. For a printer with no stored default,
    // each of the two asks the driver, which is why the logs expected later show the pair of calls
    // twice.
    GetPrinterW(h, level, nullptr, 0, &cb);
    std::vector<BYTE> buf(cb);
    if (!cb || !GetPrinterW(h, level, buf.data(), cb, &cb)) return {};
    const DEVMODEW* dm = level == 2 ? reinterpret_cast<const PRINTER_INFO_2W*>(buf.data())->pDevMode
                                    : reinterpret_cast<const PRINTER_INFO_8W*>(buf.data())->pDevMode;
    if (!dm) return {};
    const auto* b = reinterpret_cast<const BYTE*>(dm);
    // The private part lies directly behind the public one, so the two sizes added give the whole
    // DEVMODE. It is copied out because the pointer leads into the local buffer.
    return std::vector<BYTE>(b, b + dm->dmSize + dm->dmDriverExtra);
  }
  static std::vector<BYTE> MakeDevMode(WORD extra, WORD version, SHORT copies) {
    // All bytes not set below are zero, so a DEVMODE stored unchanged can be compared byte for
    // byte.
    std::vector<BYTE> b(sizeof(DEVMODEW) + extra, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(b.data());
    dm->dmSpecVersion = 0x401;
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = extra;
    dm->dmDriverVersion = version;
    dm->dmFields = DM_COPIES;
    // The copy count serves as a marker that shows which DEVMODE was read back.
    dm->dmCopies = copies;
    return b;
  }
  static bool SetLevel8(HANDLE h, std::vector<BYTE>& dm) {
    PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(dm.data())};
    return SetPrinterW(h, 8, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
  }
  static const DEVMODEW* Dm(const std::vector<BYTE>& b) { return reinterpret_cast<const DEVMODEW*>(b.data()); }

  HMODULE module_ = nullptr;
  // Both pointers lead into the library and are valid only while module_ keeps it loaded.
  PFN_TAKELOG takeLog_ = nullptr;
  PFN_SET set_ = nullptr;
};

TEST_F(DriverCallsTest, PrinterAndDriverEventsComeInTheWindowsOrder) {
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"ZVDRV.DLL", u"DATA.XML", u"ZvTestCfg.DLL", {}));
  EXPECT_EQ(Log(), "driver event 1 level 3 Cfg Test Driver\n") << "no printer to upgrade yet";
  ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  // Event 3 is what adding a printer notes and event 4 what deleting one notes. The name after
  // "as" is the user whose token the call carried.
  EXPECT_EQ(Log(), "printer event 3 Cfg Printer as " + zv::Utf16ToUtf8(zv::identity::ImpersonatedUserName()) + "\n");
  // The driver replaced under its printer: the printer is upgraded (the
  // library's answer does not stop the install).
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"ZVDRV.DLL", u"DATA.XML", u"ZvTestCfg.DLL", {}));
  // The driver's event comes before the printer's upgrade. The first install above noted no
  // upgrade, as no printer used the driver then.
  EXPECT_EQ(Log(), "driver event 1 level 3 Cfg Test Driver\nupgrade level 1 Cfg Printer\n");
  ASSERT_TRUE(zv::spooler::DeletePrinter(std::u16string_view(kPrinter)));
  EXPECT_EQ(Log(), "printer event 4 Cfg Printer\n");
}

TEST_F(DriverCallsTest, ANewPrintersInitialisationCarriesTheTokenOfTheUserWhoAddsIt) {
  // Read before any thread token is set, so it names the user the tests run as.
  const std::string self = zv::Utf16ToUtf8(zv::identity::ImpersonatedUserName());
  struct Case {
    const char* os;
    const char16_t* impersonated;  // the adding thread acts for this user
    std::string expected;
  } cases[] = {
      {"10.0.19045", nullptr, "printer event 3 Cfg Printer as " + self + "\n"},
      {"6.1.7601", u"printer-admin", "printer event 3 Cfg Printer as printer-admin\n"},
      {"6.0.6002", u"printer-admin", "printer event 3 Cfg Printer\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.os);
    // Lasts for one pass of the loop, so the version is put back before the next case sets its
    // own.
    zv::settings::ScopedSetting os(zv::version::kSetting, c.os);
    HANDLE token = c.impersonated ? zv::identity::MakeUserToken(c.impersonated) : nullptr;
    if (token) {
      ASSERT_TRUE(SetThreadToken(nullptr, token));
    }
    Log();
    // The result is kept and asserted only after RevertToSelf. An assertion that failed here would
    // return at once and leave the thread acting for the other user.
    const bool added = zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:");
    const std::string log = Log();
    if (token) {
      RevertToSelf();
      CloseHandle(token);
    }
    ASSERT_TRUE(added);
    EXPECT_EQ(log, c.expected);
    // Deleting it carries none.
    ASSERT_TRUE(zv::spooler::DeletePrinter(std::u16string_view(kPrinter)));
    EXPECT_EQ(Log(), "printer event 4 Cfg Printer\n");
  }
}

TEST_F(DriverCallsTest, APrinterWithoutDefaultGetsTheDriversWithoutRecursion) {
  ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  Log();
  HANDLE h = Open();
  for (DWORD level : {2u, 8u}) {
    const std::vector<BYTE> dm = LevelDevMode(h, level);
    ASSERT_EQ(dm.size(), sizeof(DEVMODEW) + kCfgExtra) << level;
    EXPECT_EQ(Dm(dm)->dmDriverVersion, kCfgVersion);
    // The library starts its private part with this text, so a match shows that the DEVMODE came
    // from the driver and was not just a zeroed block of the right size.
    EXPECT_EQ(std::memcmp(dm.data() + sizeof(DEVMODEW), "ZvTestCfg", 9), 0);
    // Once for the size and once for the read; inside the library's call
    // the printer has no DEVMODE, and the driver is not called again.
    EXPECT_EQ(Log(), "convert 4 size 0\ndefault Cfg Printer seen none\nconvert 4 size 0\ndefault Cfg Printer seen none\n")
        << level;
  }
  std::vector<BYTE> mine = MakeDevMode(kCfgExtra, kCfgVersion, 3);
  ASSERT_TRUE(SetLevel8(h, mine));
  // Storing the default may itself call the driver, so those notes are dropped before the reads
  // are checked.
  Log();
  EXPECT_EQ(LevelDevMode(h, 2), mine);
  EXPECT_EQ(Log(), "") << "a stored default needs no driver";
  std::vector<BYTE> out;
  ASSERT_TRUE(zv::spooler::GetDriverDefaultDevMode(kPrinter, &out));
  EXPECT_EQ(out.size(), sizeof(DEVMODEW) + kCfgExtra);
  ClosePrinter(h);
}

// The DEVMODE EnumPrintersW level 2 gives for the test printer; empty
// when none, or when the printer is not listed.
std::vector<BYTE> EnumeratedDevMode() {
  // A size of zero means there are no printers to list. The names and DEVMODEs lie in the same
  // buffer as the array, so the match is copied out before returning.
  DWORD cb = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &cb, &count);
  std::vector<BYTE> buf(cb);
  if (!cb || !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buf.data(), cb, &cb, &count)) return {};
  const auto* infos = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
  for (DWORD i = 0; i < count; ++i) {
    // Compares names by content and passes over entries with no DEVMODE, so a test printer without
    // one ends in the empty result below.
    if (!infos[i].pPrinterName || zv::U16(infos[i].pPrinterName) != kPrinter || !infos[i].pDevMode) continue;
    const auto* b = reinterpret_cast<const BYTE*>(infos[i].pDevMode);
    return std::vector<BYTE>(b, b + infos[i].pDevMode->dmSize + infos[i].pDevMode->dmDriverExtra);
  }
  return {};
}

TEST_F(DriverCallsTest, EnumeratedPrintersWithoutDefaultGetTheDriversToo) {
  ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  Log();
  const std::vector<BYTE> dm = EnumeratedDevMode();
  ASSERT_EQ(dm.size(), sizeof(DEVMODEW) + kCfgExtra);
  EXPECT_EQ(Dm(dm)->dmDriverVersion, kCfgVersion);
  EXPECT_EQ(std::memcmp(dm.data() + sizeof(DEVMODEW), "ZvTestCfg", 9), 0);
  // Looks for the call rather than matching the whole log, since listing may note other calls
  // besides.
  EXPECT_NE(Log().find("default Cfg Printer seen none\n"), std::string::npos);
  // A stored default is listed as it is, without the driver.
  HANDLE h = Open();
  std::vector<BYTE> mine = MakeDevMode(kCfgExtra, kCfgVersion, 3);
  ASSERT_TRUE(SetLevel8(h, mine));
  ClosePrinter(h);
  // Drops the notes from opening the printer and storing its default, so the empty log below
  // speaks for the listing alone.
  Log();
  EXPECT_EQ(EnumeratedDevMode(), mine);
  EXPECT_EQ(Log(), "");
}

TEST_F(DriverCallsTest, ADriverWithoutItsLibraryKeepsTheSpoolersBehaviour) {
  // Registers the same driver name with a file that is not there, before any printer uses it.
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"ZVDRV.DLL", u"DATA.XML", u"Missing.DLL", {}));
  ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  HANDLE h = Open();
  EXPECT_TRUE(LevelDevMode(h, 2).empty());
  EXPECT_TRUE(EnumeratedDevMode().empty());
  // Differs from the driver's form in both private size and version, yet is kept byte for byte
  // below, as no library can be loaded to convert it.
  std::vector<BYTE> foreign = MakeDevMode(0, 0x0100, 5);
  ASSERT_TRUE(SetLevel8(h, foreign));
  EXPECT_EQ(LevelDevMode(h, 8), foreign);
  std::vector<BYTE> out;
  EXPECT_FALSE(zv::spooler::GetDriverDefaultDevMode(kPrinter, &out));
  ClosePrinter(h);
  // The test library is still loaded through module_, so an empty log shows that nothing in this
  // test was sent to it in place of the missing file.
  EXPECT_EQ(Log(), "");
}

// DEVMODEs of the forms a caller may hand in, and whether the driver must
// convert each before it is kept.
struct DevModeForm {
  const char* what;
  WORD extra;
  WORD version;
  // True when the private size or the version differs from the driver's own; one difference is
  // enough.
  bool converted;
};
// The first two rows differ in size alone (0 and 32 against 16), the third in version alone
// (0x0200 against 0x0300), and the last in neither.
constexpr DevModeForm kDevModeForms[] = {
    {"public part only", 0, kCfgVersion, true},
    {"another private size", 32, kCfgVersion, true},
    {"another driver version", kCfgExtra, 0x0200, true},
    {"the driver's own form", kCfgExtra, kCfgVersion, false},
};

TEST_F(DriverCallsTest, ADevModeOfAnotherFormIsConvertedBeforeItIsStored) {
  ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  HANDLE h = Open();
  // Raised before each store, so the values run from 3 to 14 over the four forms and three levels,
  // and a stale DEVMODE from an earlier pass cannot match.
  SHORT copies = 2;
  for (const DevModeForm& c : kDevModeForms) {
    SCOPED_TRACE(c.what);
    for (DWORD level : {2u, 8u, 9u}) {
      ++copies;
      std::vector<BYTE> given = MakeDevMode(c.extra, c.version, copies);
      Log();
      BOOL ok = FALSE;
      // Level 2 sets the whole printer, so the current settings are read first and only the
      // DEVMODE pointer is replaced. The pointer leads to the caller's bytes, which must live
      // until SetPrinterW returns.
      if (level == 2) {
        DWORD cb = 0;
        GetPrinterW(h, 2, nullptr, 0, &cb);
        std::vector<BYTE> info(cb);
        ASSERT_TRUE(GetPrinterW(h, 2, info.data(), cb, &cb));
        reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode = reinterpret_cast<DEVMODEW*>(given.data());
        ok = SetPrinterW(h, 2, info.data(), 0);
      } else {
        // Level 9 takes a structure of the same layout as level 8, a single DEVMODE pointer, so
        // one type serves for both.
        PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(given.data())};
        ok = SetPrinterW(h, level, reinterpret_cast<LPBYTE>(&info), 0);
      }
      ASSERT_TRUE(ok) << level << " " << GetLastError();
      const std::string log = Log();
      // A real conversion is noted as "convert in ", while asking for a default is noted as
      // "convert 4 size 0". The level 2 read above may cause the latter, and this search does not
      // count it.
      EXPECT_EQ(log.find("convert in ") != std::string::npos, c.converted) << level << "\n" << log;
      const std::vector<BYTE> stored = LevelDevMode(h, level);
      ASSERT_FALSE(stored.empty());
      EXPECT_EQ(Dm(stored)->dmCopies, copies) << level;
      if (c.converted) {
        EXPECT_EQ(stored.size(), sizeof(DEVMODEW) + kCfgExtra) << level;
        EXPECT_EQ(Dm(stored)->dmDriverVersion, kCfgVersion);
      } else {
        // A DEVMODE already in the driver's form must keep its private bytes too, so the whole
        // block is compared.
        EXPECT_EQ(stored, given) << level;
      }
    }
  }
  // A conversion the driver refuses fails the call and stores nothing.
  set_(false, true);
  // Taken after the refusal is switched on; the stored default is already in the driver's form and
  // needs no conversion to be read.
  std::vector<BYTE> before = LevelDevMode(h, 8);
  std::vector<BYTE> foreign = MakeDevMode(0, 0x0100, 42);
  SetLastError(0);
  EXPECT_FALSE(SetLevel8(h, foreign));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(LevelDevMode(h, 8), before);
  ClosePrinter(h);
}

// The DEVMODE of a job (GetJobW level 2), empty when none.
std::vector<BYTE> JobDevMode(HANDLE h, DWORD id);

// An ANSI DEVMODE of the given private size and driver version.
std::vector<BYTE> MakeAnsiDevMode(WORD extra, WORD version, SHORT copies) {
  // The ANSI counterpart of MakeDevMode. Its public part is smaller because the names in it have
  // one-byte characters, so the private part starts at a different offset.
  std::vector<BYTE> b(sizeof(DEVMODEA) + extra, 0);
  auto* dm = reinterpret_cast<DEVMODEA*>(b.data());
  // Copies the 11 characters without a NUL; the zeroed buffer supplies it.
  std::memcpy(dm->dmDeviceName, "Cfg Printer", 11);
  dm->dmSpecVersion = 0x401;
  dm->dmSize = sizeof(DEVMODEA);
  dm->dmDriverExtra = extra;
  dm->dmDriverVersion = version;
  dm->dmFields = DM_COPIES;
  dm->dmCopies = copies;
  return b;
}

TEST_F(DriverCallsTest, DevModesGivenToAHandleOrAJobAreConvertedAsTheDefaultIs) {
  ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  HANDLE h = Open();
  // The ways a DEVMODE can reach a job: with the wide or ANSI open, through a reset of the handle,
  // or set on a job that has already started.
  enum Path { kOpenW, kOpenA, kReset, kSetJob };
  // Holds all the jobs made here, so they can be deleted together at the end.
  std::vector<DWORD> jobs;
  SHORT copies = 2;
  for (const DevModeForm& c : kDevModeForms) {
    for (Path path : {kOpenW, kOpenA, kReset, kSetJob}) {
      SCOPED_TRACE(std::string(c.what) + " by path " + std::to_string(path));
      ++copies;
      std::vector<BYTE> given = MakeDevMode(c.extra, c.version, copies);
      std::vector<BYTE> ansi = MakeAnsiDevMode(c.extra, c.version, copies);
      HANDLE job = nullptr;
      if (path == kOpenW) {
        PRINTER_DEFAULTSW d{nullptr, reinterpret_cast<DEVMODEW*>(given.data()), PRINTER_ACCESS_USE};
        ASSERT_TRUE(OpenPrinterW(kPrinter, &job, &d)) << GetLastError();
      } else if (path == kOpenA) {
        PRINTER_DEFAULTSA d{nullptr, reinterpret_cast<DEVMODEA*>(ansi.data()), PRINTER_ACCESS_USE};
        ASSERT_TRUE(OpenPrinterA("Cfg Printer", &job, &d)) << GetLastError();
      } else {
        // Opened without a DEVMODE, so what the job reports later must have come from the reset or
        // from SetJobW.
        PRINTER_DEFAULTSW none{nullptr, nullptr, PRINTER_ACCESS_USE};
        ASSERT_TRUE(OpenPrinterW(kPrinter, &job, &none));
        PRINTER_DEFAULTSW d{nullptr, reinterpret_cast<DEVMODEW*>(given.data()), 0};
        if (path == kReset) {
          ASSERT_TRUE(ResetPrinterW(job, &d)) << GetLastError();
        }
      }
      DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, nullptr};
      // Drops the notes from opening the printer, which may include a conversion.
      Log();
      const DWORD id = StartDocPrinterW(job, 1, reinterpret_cast<LPBYTE>(&doc));
      ASSERT_NE(id, 0u) << GetLastError();
      jobs.push_back(id);
      if (path == kSetJob) {
        DWORD cb = 0;
        GetJobW(job, id, 2, nullptr, 0, &cb);
        std::vector<BYTE> info(cb);
        ASSERT_TRUE(GetJobW(job, id, 2, info.data(), cb, &cb));
        // As with a printer at level 2, the job's current settings are read and only the DEVMODE
        // is replaced.
        reinterpret_cast<JOB_INFO_2W*>(info.data())->pDevMode = reinterpret_cast<DEVMODEW*>(given.data());
        // GetJobW and the job's start may have called the driver, so the log is drained again and
        // the check below covers SetJobW alone.
        Log();
        ASSERT_TRUE(SetJobW(job, id, 2, info.data(), 0)) << GetLastError();
        EXPECT_EQ(Log().find("convert in ") != std::string::npos, c.converted);
      }
      const std::vector<BYTE> dm = JobDevMode(job, id);
      ASSERT_FALSE(dm.empty());
      EXPECT_EQ(Dm(dm)->dmCopies, copies);
      EXPECT_EQ(Dm(dm)->dmDriverVersion, c.converted ? kCfgVersion : c.version);
      // Holds for the ANSI path as well: the job reports the wide form whichever call brought the
      // DEVMODE in.
      EXPECT_EQ(Dm(dm)->dmSize, sizeof(DEVMODEW));
      EXPECT_EQ(Dm(dm)->dmDriverExtra, c.converted ? kCfgExtra : c.extra);
      // The ANSI path is left out because its DEVMODE carries a device name while the wide one in
      // "given" has an empty name, so the bytes differ even without a conversion.
      if (!c.converted && path != kOpenA) {
        EXPECT_EQ(dm, given);
      }
      ASSERT_TRUE(EndDocPrinter(job));
      ClosePrinter(job);
    }
  }
  // A conversion the driver refuses fails the call and changes nothing.
  set_(false, true);
  std::vector<BYTE> foreign = MakeDevMode(0, 0x0100, 42);
  std::vector<BYTE> foreignAnsi = MakeAnsiDevMode(0, 0x0100, 42);
  // A value that is not null, so the null checked below must have been written by the failed open.
  HANDLE refused = reinterpret_cast<HANDLE>(0x5);
  PRINTER_DEFAULTSW dw{nullptr, reinterpret_cast<DEVMODEW*>(foreign.data()), PRINTER_ACCESS_USE};
  SetLastError(0);
  EXPECT_FALSE(OpenPrinterW(kPrinter, &refused, &dw));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(refused, nullptr);
  PRINTER_DEFAULTSA da{nullptr, reinterpret_cast<DEVMODEA*>(foreignAnsi.data()), PRINTER_ACCESS_USE};
  SetLastError(0);
  EXPECT_FALSE(OpenPrinterA("Cfg Printer", &refused, &da));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  // Already in the driver's form, so it is accepted even while the library refuses conversions.
  // Its 77 copies tell it apart from the refused DEVMODE with 42.
  std::vector<BYTE> own = MakeDevMode(kCfgExtra, kCfgVersion, 77);
  HANDLE job = nullptr;
  PRINTER_DEFAULTSW withOwn{nullptr, reinterpret_cast<DEVMODEW*>(own.data()), PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterW(kPrinter, &job, &withOwn));
  SetLastError(0);
  EXPECT_FALSE(ResetPrinterW(job, &dw));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, nullptr};
  // The job takes its DEVMODE from the handle as it starts, which is how the effect of the refused
  // reset becomes visible.
  const DWORD id = StartDocPrinterW(job, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(id, 0u);
  jobs.push_back(id);
  EXPECT_EQ(JobDevMode(job, id), own) << "the refused reset kept the handle's";
  DWORD cb = 0;
  GetJobW(job, id, 2, nullptr, 0, &cb);
  std::vector<BYTE> info(cb);
  ASSERT_TRUE(GetJobW(job, id, 2, info.data(), cb, &cb));
  reinterpret_cast<JOB_INFO_2W*>(info.data())->pDevMode = reinterpret_cast<DEVMODEW*>(foreign.data());
  reinterpret_cast<JOB_INFO_2W*>(info.data())->Priority = 50;
  SetLastError(0);
  EXPECT_FALSE(SetJobW(job, id, 2, info.data(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  // The job must still report the DEVMODE it started with, not the refused one.
  EXPECT_EQ(JobDevMode(job, id), own);
  ASSERT_TRUE(EndDocPrinter(job));
  // A level of 0 with no structure sends just the control command. The deletions go through h,
  // which was opened with full access.
  for (DWORD j : jobs) SetJobW(h, j, 0, nullptr, JOB_CONTROL_DELETE);
  ClosePrinter(job);
  ClosePrinter(h);
}

TEST_F(DriverCallsTest, TheDriverIsAskedBeforeAJobIsTakenAndCanHoldIt) {
  ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  HANDLE h = Open();
  // Stored as the printer's default, so jobs from a handle without a DEVMODE are asked about with
  // 4 copies.
  std::vector<BYTE> mine = MakeDevMode(kCfgExtra, kCfgVersion, 4);
  ASSERT_TRUE(SetLevel8(h, mine));
  // Makes a whole job and ends it, so that it is ready to be handed to a port when the driver is
  // asked.
  auto makeJob = [&] {
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, nullptr};
    const DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    EXPECT_NE(id, 0u);
    DWORD written = 0;
    char bytes[] = "job";
    EXPECT_TRUE(WritePrinter(h, bytes, 3, &written));
    EXPECT_TRUE(EndDocPrinter(h));
    return id;
  };
  const std::u16string path = zv::spooler::detail::PrinterPath(kPrinter);
  const DWORD first = makeJob();
  Log();
  EXPECT_TRUE(zv::spooler::detail::DriverLetsJobPrint(first, kPrinter));
  EXPECT_EQ(Log(), "query copies 4\n");
  // From here the library answers that the job must wait. The first job was asked about before
  // this and is not affected.
  set_(true, false);
  const DWORD second = makeJob();
  EXPECT_FALSE(zv::spooler::detail::DriverLetsJobPrint(second, kPrinter));
  zv::spooler::JobRecord record;
  ASSERT_TRUE(zv::spooler::FindJob(second, &record));
  // A held job is marked paused, and that keeps it out of the list of jobs ready to go until
  // someone resumes it.
  EXPECT_TRUE(record.status & JOB_STATUS_PAUSED);
  const std::vector<DWORD> ready = zv::spooler::detail::DispatchableJobs(path);
  EXPECT_EQ(std::count(ready.begin(), ready.end(), second), 0) << "held";
  // Resumed, it is asked for again.
  EXPECT_TRUE(SetJobW(h, second, 0, nullptr, JOB_CONTROL_RESUME));
  // Resuming does not bypass the driver: it is asked again, so the library must now let the job
  // through.
  set_(false, false);
  EXPECT_TRUE(zv::spooler::detail::DriverLetsJobPrint(second, kPrinter));
  // A job of its own DEVMODE is asked about with that one.
  std::vector<BYTE> own = MakeDevMode(kCfgExtra, kCfgVersion, 9);
  // This second handle carries the DEVMODE with 9 copies, while the printer's default stays at 4.
  // The number in the note therefore shows which of the two the driver was given.
  HANDLE mine2 = nullptr;
  PRINTER_DEFAULTSW withOwn{nullptr, reinterpret_cast<DEVMODEW*>(own.data()), PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterW(kPrinter, &mine2, &withOwn));
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"own"), nullptr, nullptr};
  const DWORD third = StartDocPrinterW(mine2, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(third, 0u);
  ASSERT_TRUE(EndDocPrinter(mine2));
  // Starting the job may have called the driver, and the next check expects the query alone.
  Log();
  EXPECT_TRUE(zv::spooler::detail::DriverLetsJobPrint(third, kPrinter));
  EXPECT_EQ(Log(), "query copies 9\n");
  for (DWORD id : {first, second, third}) SetJobW(h, id, 0, nullptr, JOB_CONTROL_DELETE);
  ClosePrinter(mine2);
  ClosePrinter(h);
}

// The DEVMODE of a job (GetJobW level 2), empty when none.
std::vector<BYTE> JobDevMode(HANDLE h, DWORD id) {
  DWORD cb = 0;
  GetJobW(h, id, 2, nullptr, 0, &cb);
  std::vector<BYTE> buf(cb);
  // A size smaller than the structure means the job could not be read, for instance because it is
  // gone, and gives the same empty result as a job without a DEVMODE.
  if (cb < sizeof(JOB_INFO_2W) || !GetJobW(h, id, 2, buf.data(), cb, &cb)) return {};
  const DEVMODEW* dm = reinterpret_cast<const JOB_INFO_2W*>(buf.data())->pDevMode;
  if (!dm) return {};
  const auto* b = reinterpret_cast<const BYTE*>(dm);
  return std::vector<BYTE>(b, b + dm->dmSize + dm->dmDriverExtra);
}

TEST_F(DriverCallsTest, AJobOfAPrinterWithoutDefaultGetsTheDriversWhenItStarts) {
  ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  HANDLE h = Open();
  Log();
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, nullptr};
  const DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(id, 0u) << GetLastError();
  // Asked once, when the job starts, outside the spooler's job lock (the
  // library reads the printer back while it answers).
  EXPECT_EQ(Log(), "convert 4 size 0\ndefault Cfg Printer seen none\n");
  // JobDevMode makes two GetJobW calls, for the size and for the data. Neither may reach the
  // driver, which the empty log further down confirms.
  const std::vector<BYTE> dm = JobDevMode(h, id);
  ASSERT_EQ(dm.size(), sizeof(DEVMODEW) + kCfgExtra);
  EXPECT_EQ(Dm(dm)->dmDriverVersion, kCfgVersion);
  EXPECT_EQ(std::memcmp(dm.data() + sizeof(DEVMODEW), "ZvTestCfg", 9), 0);
  EXPECT_EQ(Log(), "") << "the job keeps it: no driver call to report it";
  ASSERT_TRUE(EndDocPrinter(h));
  SetJobW(h, id, 0, nullptr, JOB_CONTROL_DELETE);
  ClosePrinter(h);
}

}  // namespace
