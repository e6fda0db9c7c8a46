#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "framework/printer_setup.h"
#include "host_run.h"
#include "install_step.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/printmonitor.h"
#include "platform/spooler.h"
#include "own_state_folder.h"
#include "platform/state.h"

namespace {

using hosttest::Host;
using hosttest::Result;

// The commands below add printers: they must run on the fresh temporary
// state folder ("zvtest.XXXXXX") made for this test program.
bool OnTestStateFolder() {
  return zv::state::Folder().filename().string().rfind("zvtest.", 0) == 0;
}

TEST(ZvHost, AddPrinterSetDataAndList) {
  ASSERT_TRUE(OnTestStateFolder()) << zv::state::Folder();
  Result r = Host({"add-printer", "Office Laser", "--port", "FILE:"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Office Laser"), std::string::npos);

  r = Host({"add-printer", "office laser"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("already exists"), std::string::npos);

  r = Host({"printers"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Columns are as wide as their longest entry (the demo printers may be
  // listed too).
  EXPECT_TRUE(std::regex_search(r.out, std::regex("\nOffice Laser {2,}Morvade Universal Driver {2,}FILE:")))
      << r.out;

  ASSERT_EQ(Host({"set-data", "Office Laser", "ZvCount", "--dword", "0x2A"}).code, 0);
  ASSERT_EQ(Host({"set-data", "Office Laser", "ZvLabel", "--string", "Front desk"}).code, 0);
  ASSERT_EQ(Host({"set-data", "Office Laser", "ZvBlob", "--hex", "de ad be ef 00 01 02 03 04 05 06 07 08 09 0a 0b 0c"})
                .code,
            0);

  r = Host({"data", "Office Laser"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The name column is as wide as the longest name the printer holds.
  EXPECT_TRUE(std::regex_search(r.out, std::regex("\n  ZvCount {2,}REG_DWORD "))) << r.out;
  EXPECT_NE(r.out.find("   4  42 (0x0000002a)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  22  \"Front desk\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  17  de ad be ef 00 01 02 03 04 05 06 07 08 09 0a 0b ...\n"), std::string::npos) << r.out;
}

TEST(ZvHost, DemoIsIdempotent) {
  ASSERT_TRUE(OnTestStateFolder()) << zv::state::Folder();
  // An earlier test of this program may have installed the demo printer.
  zv::spooler::DeletePrinter(std::u16string_view(u"Morvade Demo Printer"));
  Result first = Host({"demo"});
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_NE(first.out.find("Installed the demo printer \"Morvade Demo Printer\""), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("State folder: "), std::string::npos);
  // The driver's printer-data object reads the installed model and makes,
  // saves and backs up the printer setup record.
  EXPECT_NE(first.out.find("installed with the model file ZV-C4535.xml"), std::string::npos) << first.out;
  // The device-font file the model names goes into the driver folder with it.
  EXPECT_NE(first.out.find(" device-font files"), std::string::npos) << first.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(
      zv::fs::ToHostPath(zv::spooler::DriverDirectory() + u"\\VqAgfa1.fdf")));
  // The user-interface resource module goes with the driver modules.
  EXPECT_TRUE(std::filesystem::is_regular_file(
      zv::fs::ToHostPath(zv::spooler::DriverDirectory() + u"\\VQRc60_ENU.dll")));
  // The rendering core is among the driver's dependent files: the job-time
  // dialogs take their templates from it by its file pattern.
  {
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Morvade Demo Printer", &h, nullptr));
    DWORD cb = 0;
    GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &cb);
    std::vector<BYTE> info(cb);
    ASSERT_TRUE(cb && GetPrinterDriverW(h, nullptr, 3, info.data(), cb, &cb));
    ClosePrinter(h);
    bool bCore = false;
    for (LPCWSTR p = reinterpret_cast<const DRIVER_INFO_3W*>(info.data())->pDependentFiles; p && *p;
         p += std::char_traits<char16_t>::length(p) + 1) {
      const std::u16string file(p);
      bCore = bCore || (file.size() >= 13 && file.substr(file.size() - 13) == u"\\VQUC84RE.DLL");
    }
    EXPECT_TRUE(bCore) << "VQUC84RE.DLL among the dependent files";
  }
  // The driver names its language monitor, installed and registered as the
  // spooler loads it.
  EXPECT_NE(first.out.find("Language monitor \"VQ Language Monitor\" (vqpjl64.dll) registered"), std::string::npos)
      << first.out;
  EXPECT_EQ(zv::printmonitor::DriverMonitor(u"Morvade Universal Driver"), u"VQ Language Monitor");
  EXPECT_TRUE(std::filesystem::is_regular_file(zv::fs::ToHostPath(std::u16string(u"C:\\Windows\\System32\\vqpjl64.dll"))));
  EXPECT_NE(first.out.find("  paper sizes: 8\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("Printer setup record: 6936 bytes, layout version 308"), std::string::npos) << first.out;
  const size_t copyLine = first.out.find("\n  Setup_Copy ");
  ASSERT_NE(copyLine, std::string::npos) << first.out;
  EXPECT_NE(first.out.substr(copyLine, first.out.find('\n', copyLine + 1) - copyLine).find(" REG_BINARY   6936 "),
            std::string::npos)
      << first.out;
  // The render module is registered as the printer's first renderer.
  EXPECT_NE(first.out.find("\n  Render1 "), std::string::npos) << first.out;
  // The PostScript-compatible module is the first PDL module, and the setup
  // record, saved before it was registered, names it.
  EXPECT_NE(first.out.find("\n  PDL1: \"VQPS84RE.DLL\", class \"CPdlTpdl\", kind 1212, PDL id 3, active, version "),
            std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("\nThe setup record names PDL1 (PDL id 3).\n"), std::string::npos) << first.out;
  // The demo on an installed printer runs the module install again: a
  // renderer record removed since comes back.
  HANDLE hPrinter = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(u"Morvade Demo Printer", &hPrinter, &all));
  EXPECT_EQ(DeletePrinterDataW(hPrinter, u"Render1"), static_cast<DWORD>(ERROR_SUCCESS));
  // A record that names no PDL module gets the default again on the rerun.
  EXPECT_EQ(DeletePrinterDataW(hPrinter, u"PDL1"), static_cast<DWORD>(ERROR_SUCCESS));
  for (const char16_t* value : {u"Setup", u"Setup_Copy"}) {
    std::vector<BYTE> setup(8192);
    DWORD type = 0, cb = 0;
    ASSERT_EQ(GetPrinterDataW(hPrinter, value, &type, setup.data(),
                              static_cast<DWORD>(setup.size()), &cb),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_GT(cb, 193u);
    setup[192] = 0;
    setup[193] = 11;
    ASSERT_EQ(SetPrinterDataW(hPrinter, value, type, setup.data(), cb),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  ClosePrinter(hPrinter);
  Result second = Host({"demo"});
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_NE(second.out.find("already installed"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("Installed the modules of \"Morvade Demo Printer\" again"), std::string::npos)
      << second.out;
  EXPECT_NE(second.out.find("\n  Render1 "), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("\n  PDL1: \"VQPS84RE.DLL\""), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("\nThe setup record names PDL1 (PDL id 3).\n"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("\"FILE:\""), std::string::npos) << second.out;
}

// The setup record's word at +48 of a printer (its bit 0 asks for raster
// mode); nothing when the record cannot be read.
std::optional<DWORD> SetupRasterWord(const char16_t* pszPrinter) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(pszPrinter, &h, nullptr)) return std::nullopt;
  alignas(8) PRINTER_SETUP setup{};
  DWORD type = 0, cb = 0;
  const DWORD rc = GetPrinterDataW(h, kPrinterSetupValueNameW, &type, reinterpret_cast<BYTE*>(&setup), sizeof setup, &cb);
  ClosePrinter(h);
  if (rc != ERROR_SUCCESS || cb < offsetof(PRINTER_SETUP, dwRasterFlags) + sizeof(DWORD)) return std::nullopt;
  return setup.dwRasterFlags;
}

TEST(ZvHost, RasterPrinterAsksForRasterModeInItsSetupRecord) {
  ASSERT_TRUE(OnTestStateFolder()) << zv::state::Folder();
  ASSERT_EQ(Host({"demo"}).code, 0);
  // The driver's own main feature set (in VQFS84RE) draws the raster pages:
  // it goes into the driver folder with the driver, and no other library
  // stands in for it.
  EXPECT_TRUE(std::filesystem::is_regular_file(
      zv::fs::ToHostPath(zv::spooler::DriverDirectory() + u"\\VQFS84RE.DLL")));
  EXPECT_FALSE(std::filesystem::exists(
      zv::fs::ToHostPath(zv::spooler::DriverDirectory() + u"\\ZvStandInFS.DLL")));
  Result r = Host({"add-printer", "Raster Office", "--port", "FILE:", "--raster"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Raster mode set in the setup record of \"Raster Office\""), std::string::npos) << r.out;
  ASSERT_EQ(Host({"add-printer", "Vector Office", "--port", "FILE:"}).code, 0);
  const std::optional<DWORD> raster = SetupRasterWord(u"Raster Office");
  const std::optional<DWORD> vector = SetupRasterWord(u"Vector Office");
  ASSERT_TRUE(raster && vector);
  EXPECT_EQ(*raster & 1, 1u);
  EXPECT_EQ(*vector & 1, 0u);
  EXPECT_EQ(*raster & ~1u, *vector & ~1u);
}

// The setup record's PDL record number (+192) and PDL id (+193) of a
// printer; nothing when the record cannot be read.
std::optional<std::pair<int, int>> SetupPdl(const char16_t* pszPrinter) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(pszPrinter, &h, nullptr)) return std::nullopt;
  alignas(8) PRINTER_SETUP setup{};
  DWORD type = 0, cb = 0;
  const DWORD rc = GetPrinterDataW(h, kPrinterSetupValueNameW, &type, reinterpret_cast<BYTE*>(&setup), sizeof setup, &cb);
  ClosePrinter(h);
  if (rc != ERROR_SUCCESS || cb <= offsetof(PRINTER_SETUP, bPdlId)) return std::nullopt;
  return std::make_pair(static_cast<int>(setup.bPdlModuleNo), static_cast<int>(setup.bPdlId));
}

// Writes a PDL choice into a printer's setup record and its backup, as an
// earlier install may have left it.
void PinSetupPdl(const char16_t* pszPrinter, BYTE bModuleNo, BYTE bPdlId) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(pszPrinter, &h, &all));
  for (const char16_t* value : {u"Setup", u"Setup_Copy"}) {
    std::vector<BYTE> setup(8192);
    DWORD type = 0, cb = 0;
    ASSERT_EQ(GetPrinterDataW(h, value, &type, setup.data(), static_cast<DWORD>(setup.size()), &cb),
              static_cast<DWORD>(ERROR_SUCCESS));
    setup[192] = bModuleNo;
    setup[193] = bPdlId;
    ASSERT_EQ(SetPrinterDataW(h, value, type, setup.data(), cb), static_cast<DWORD>(ERROR_SUCCESS));
  }
  ClosePrinter(h);
}

// One demo printer per language, chosen by the install step before the
// default DEVMODE is built: the PostScript-compatible demo printer, the PCL
// XL one, the PCL5c and PCL5e ones (the third and fourth PDL records, PDL
// ids 1 and 2), and the raster one on PCL XL, new or kept from an earlier
// install.
// Other printers take the model's default (PCL XL on the demo model).
TEST(ZvHost, DemoPrintersKeepOneLanguageEach) {
  ASSERT_TRUE(OnTestStateFolder()) << zv::state::Folder();
  Result demo = Host({"demo"});
  ASSERT_EQ(demo.code, 0) << demo.err;
  EXPECT_NE(demo.out.find("\"Morvade PCL XL Printer\""), std::string::npos) << demo.out;
  // The PCL XL module is the second PDL record.
  EXPECT_NE(demo.out.find("\n  PDL2: \"VQXL84RE.DLL\", class \"CPdlPclXL\", kind 1211, PDL id 0, active"),
            std::string::npos)
      << demo.out;
  EXPECT_NE(demo.out.find("\"Morvade PCL5c Printer\""), std::string::npos) << demo.out;
  EXPECT_NE(demo.out.find("\"Morvade PCL5e Printer\""), std::string::npos) << demo.out;
  ASSERT_EQ(Host({"add-printer", "Morvade Raster Printer", "--port", "FILE:", "--raster"}).code, 0);
  ASSERT_EQ(Host({"add-printer", "Plain Office", "--port", "FILE:"}).code, 0);
  using Choice = std::optional<std::pair<int, int>>;
  EXPECT_EQ(SetupPdl(u"Morvade Demo Printer"), Choice(std::make_pair(1, 3)));
  EXPECT_EQ(SetupPdl(u"Morvade PCL XL Printer"), Choice(std::make_pair(2, 0)));
  EXPECT_EQ(SetupPdl(u"Morvade PCL5c Printer"), Choice(std::make_pair(3, 1)));
  EXPECT_EQ(SetupPdl(u"Morvade PCL5e Printer"), Choice(std::make_pair(4, 2)));
  EXPECT_EQ(SetupPdl(u"Morvade Raster Printer"), Choice(std::make_pair(2, 0)));
  EXPECT_EQ(SetupPdl(u"Plain Office"), Choice(std::make_pair(2, 0)));
  ASSERT_EQ(SetupRasterWord(u"Morvade Raster Printer").value_or(0) & 1, 1u);

  // Printers kept from an install that chose otherwise get their language
  // back at the next demo run.
  PinSetupPdl(u"Morvade Demo Printer", 2, 0);
  PinSetupPdl(u"Morvade PCL XL Printer", 1, 3);
  PinSetupPdl(u"Morvade PCL5c Printer", 1, 3);
  PinSetupPdl(u"Morvade PCL5e Printer", 3, 1);
  PinSetupPdl(u"Morvade Raster Printer", 1, 3);
  PinSetupPdl(u"Plain Office", 1, 3);
  demo = Host({"demo"});
  ASSERT_EQ(demo.code, 0) << demo.err;
  EXPECT_NE(demo.out.find("Installed the modules of \"Morvade Raster Printer\" again"), std::string::npos)
      << demo.out;
  EXPECT_EQ(SetupPdl(u"Morvade Demo Printer"), Choice(std::make_pair(1, 3)));
  EXPECT_EQ(SetupPdl(u"Morvade PCL XL Printer"), Choice(std::make_pair(2, 0)));
  EXPECT_EQ(SetupPdl(u"Morvade PCL5c Printer"), Choice(std::make_pair(3, 1)));
  EXPECT_EQ(SetupPdl(u"Morvade PCL5e Printer"), Choice(std::make_pair(4, 2)));
  EXPECT_EQ(SetupPdl(u"Morvade Raster Printer"), Choice(std::make_pair(2, 0)));
  EXPECT_EQ(SetupPdl(u"Plain Office"), Choice(std::make_pair(1, 3))) << "not a demo printer: left as it is";
  EXPECT_EQ(zvhost::DemoPrinterPdlId("MORVADE pcl xl printer"), 0);
  EXPECT_EQ(zvhost::DemoPrinterPdlId("morvade PCL5C printer"), 1);
  EXPECT_EQ(zvhost::DemoPrinterPdlId("Morvade PCL5e Printer"), 2);
  EXPECT_EQ(zvhost::DemoPrinterPdlId("Morvade Demo Printer 2"), -1);
}

// The pdl setting switches a printer of the demo model to the PCL5c and
// PCL5e records and back: the setup record names the record of that PDL id,
// and the printer's default DEVMODE follows.
TEST(ZvHost, ThePdlSettingSwitchesTheDemoPrinterToPcl5AndBack) {
  ASSERT_TRUE(OnTestStateFolder()) << zv::state::Folder();
  ASSERT_EQ(Host({"demo"}).code, 0);
  using Choice = std::optional<std::pair<int, int>>;
  const struct {
    const char* pdl;
    Choice setup;
  } steps[] = {{"1", std::make_pair(3, 1)}, {"2", std::make_pair(4, 2)}, {"3", std::make_pair(1, 3)}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.pdl);
    Result r = Host({"settings", "Morvade Demo Printer", "set", "pdl", step.pdl, "save"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(SetupPdl(u"Morvade Demo Printer"), step.setup);
    r = Host({"settings", "Morvade Demo Printer", "get", "pdl"});
    EXPECT_EQ(r.out, std::string("pdl = ") + step.pdl + "\n");
    r = Host({"ticket", "Morvade Demo Printer"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(std::string("(PDL id ") + step.pdl + ", "), std::string::npos) << r.out;
  }
  EXPECT_EQ(SetupPdl(u"Morvade PCL5c Printer"), Choice(std::make_pair(3, 1))) << "the other printers keep theirs";
}

TEST(ZvHost, FailuresAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {{}, 2},
      {{"frobnicate"}, 2},
      {{"demo", "--model", "/nonexistent/model.xml"}, 1},
      {{"add-printer"}, 2},
      {{"add-printer", "P", "--driver"}, 2},
      {{"add-printer", "P", "--colour", "red"}, 2},
      {{"set-data", "P", "V", "--dword", "-1"}, 2},
      {{"set-data", "P", "V", "--dword", "4294967296"}, 2},
      {{"set-data", "P", "V", "--hex", "abc"}, 2},
      {{"set-data", "P", "V", "--float", "1"}, 2},
      {{"data"}, 2},
      {{"data", "No Such Printer"}, 1},
      {{"set-data", "No Such Printer", "V", "--dword", "1"}, 1},
      {{"keep-printed-jobs"}, 2},
      {{"keep-printed-jobs", "P", "maybe"}, 2},
      {{"keep-printed-jobs", "No Such Printer", "yes"}, 1},
      {{"--help"}, 0},
  };
  for (const Case& c : cases) {
    Result r = Host(c.args);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.code, c.code) << joined << "\n" << r.err;
    if (c.code != 0) {
      EXPECT_FALSE(r.err.empty()) << joined;
    }
  }
  EXPECT_NE(Host({"--help"}).out.find("add-printer <name>"), std::string::npos);
}

}  // namespace

namespace {

TEST(ZvHost, ModelCompilesOrSaysWhyNot) {
  Result r = Host({"model", ZV_SOURCE_DIR "/framework/tests/data/models/ZV-C4535.xml"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("model header: 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("paper sizes: "), std::string::npos) << r.out;

  std::string broken = zv::state::Folder().string() + "/broken.xml";
  FILE* f = std::fopen(broken.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("<?xml version=\"1.0\"?>\n<Model>\n  <PDL>PCL-XL\n</Model>\n", f);
  std::fclose(f);
  r = Host({"model", broken});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot be used (line "), std::string::npos) << r.err;

  EXPECT_EQ(Host({"model"}).code, 2);
}

}  // namespace

namespace {

// ---- the store's failures, as a user meets them ----------------------------

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the host on a state folder of its own.
using ZvHostStore = zvtest::OwnStateFolder;

TEST_F(ZvHostStore, PrintersFailsWithAMessageWhenTheStoreCannotBeRead) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> damage;  // on the state folder
    const char* message;                            // part of the message
    bool filesKept;
  };
  const Case cases[] = {
      {"not a database", [](const fs::path& f) { std::ofstream(f / "registry.db") << std::string(8192, 'x'); },
       "is not a settings database", true},
      {"empty database beside a log",
       [](const fs::path& f) {
         std::ofstream(f / "registry.db");
         std::ofstream(f / "registry.db-wal") << std::string(4096, '\x01');
       },
       "holds data", true},
      {"folder cannot be made", [](const fs::path& f) { std::ofstream(f / "state") << "a file"; },
       "cannot be created", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path folder = folder_ / c.what;
    fs::create_directories(folder);
    c.damage(folder);
    const std::string db = FileBytes(folder / "registry.db"), wal = FileBytes(folder / "registry.db-wal");
    Use(c.filesKept ? folder : folder / "state" / "zvdriver");
    Result r = Host({"printers"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(folder.string()), std::string::npos) << r.err;  // names where
    EXPECT_NE(r.err.find("(error "), std::string::npos) << r.err;
    if (c.filesKept) {
      zv::state::ResetForTests();
      EXPECT_EQ(FileBytes(folder / "registry.db"), db);
      EXPECT_EQ(FileBytes(folder / "registry.db-wal"), wal);
    }
  }
}

TEST_F(ZvHostStore, WriteFailuresSayWhatTheCodeMeans) {
  struct Case {
    DWORD fault;
    const char* text;
  };
  const Case cases[] = {
      {ERROR_DISK_FULL, "The disk is full. (error 112)"},
      {ERROR_ACCESS_DENIED, "Access denied. (error 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    zv::state::SetStoreWriteFaultForTests(c.fault);
    Result r = Host({"add-printer", "Full Disk Printer", "--port", "FILE:"});
    zv::state::SetStoreWriteFaultForTests(0);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
    EXPECT_EQ(Host({"printers"}).out.find("Full Disk Printer"), std::string::npos);
  }
}

}  // namespace
