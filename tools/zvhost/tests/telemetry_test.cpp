#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/settings/driver_control.h"
#include "host_run.h"
#include "own_state_folder.h"
#include "platform/spooler.h"
#include "platform/strings.h"

using hosttest::Host;
using hosttest::Result;

namespace {

class ZvHostTelemetry : public zvtest::OwnStateFolder {
 protected:
  // "ZvTelemetry" as the spooler has it (-1 when missing) and the two bytes of
  // the printer's default DEVMODE, read without the command's code.
  void Read(const char* printer, long* pValue, int* pFirst, int* pSecond) {
    HANDLE h = nullptr;
    const std::u16string name = zv::Utf8ToUtf16(printer);
    ASSERT_TRUE(OpenPrinterW(name.c_str(), &h, nullptr));
    DWORD type = 0, value = 0, cb = 0;
    *pValue = GetPrinterDataW(h, u"ZvTelemetry", &type, reinterpret_cast<BYTE*>(&value), sizeof value, &cb) ==
                      ERROR_SUCCESS && type == REG_DWORD
                  ? long(value)
                  : -1;
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(h, 2, info.data(), needed, &needed));
    ClosePrinter(h);
    DEVMODEW* pDevMode = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode;
    ASSERT_NE(pDevMode, nullptr);
    const BYTE* pMain = reinterpret_cast<const BYTE*>(FindMainBlock(pDevMode));
    ASSERT_NE(pMain, nullptr);
    *pFirst = pMain[4616];
    *pSecond = pMain[4617];
  }
};

TEST_F(ZvHostTelemetry, OnAndOffWriteTheValueAndBothBytes) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const char* printer = "Morvade Demo Printer";
  long value = 0;
  int first = 0, second = 0;
  Read(printer, &value, &first, &second);
  EXPECT_EQ(value, 0);  // the driver's first-install setup writes "not asked yet": declined
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  Result r = Host({"telemetry", printer, "show"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("ZvTelemetry: 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("usage statistics are not sent"), std::string::npos) << r.out;

  const struct {
    const char* answer;
    long value;
    int bytes;
    const char* shown;
  } steps[] = {
      {"on", 1, 1, "consent bytes of the default settings: 1 1\n"},
      {"off", 0, 0, "consent bytes of the default settings: 0 0\n"},
      {"on", 1, 1, "usage statistics are sent"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.answer);
    r = Host({"telemetry", printer, s.answer});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(s.shown), std::string::npos) << r.out;
    Read(printer, &value, &first, &second);
    EXPECT_EQ(value, s.value);
    EXPECT_EQ(first, s.bytes);
    EXPECT_EQ(second, s.bytes);
  }
  // The other demo printer keeps its own answer.
  Read("Morvade PCL XL Printer", &value, &first, &second);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(first, 0);
}

// `telemetry PRINTER dialog`: the consent dialog as the About box opens it
// over the printing preferences. Headless without actions it is pictured
// and cancelled; its agree button and OK store the answer and the consent
// bytes of the defaults (what `show` then says), its Cancel nothing; a
// file that ends with the dialog open cancels it.
TEST_F(ZvHostTelemetry, TheDialogStoresWhatItsOkAccepts) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  std::string display;
  if (const char* d = std::getenv("DISPLAY")) display = d;
  unsetenv("DISPLAY");
  const char* printer = "Morvade Demo Printer";
  const std::filesystem::path dir = std::filesystem::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
                                    ("zv-consent-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  long value = 0;
  int first = 0, second = 0;

  const std::filesystem::path picture = dir / "consent.png";
  Result r = Host({"telemetry", printer, "dialog", "--png", picture.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  ASSERT_TRUE(std::filesystem::is_regular_file(picture)) << r.out;
  EXPECT_NE(r.out.find("Picture: " + picture.string()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ZvTelemetry: 0\n"), std::string::npos) << r.out;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no picture folder left behind";
  const std::filesystem::path kept = std::filesystem::path(ZV_MODULE_DIR).parent_path() / "snapshots" / "periphery";
  std::filesystem::create_directories(kept);
  std::filesystem::copy_file(picture, kept / "dialog-usage-consent-zvhost.png",
                             std::filesystem::copy_options::overwrite_existing);

  const struct {
    const char* actions;
    int code;
    long value;
    int bytes;
  } steps[] = {
      {"click 1011\nok\n", 0, 1, 1},
      {"click 1518\ncancel\n", 3, 1, 1},
      {"click 1518\n", 3, 1, 1},
      {"click 1518\nok\n", 0, 0, 0},
      {"click 1011\nok\n", 0, 1, 1},
  };
  const std::filesystem::path actions = dir / "answer.txt";
  for (const auto& step : steps) {
    SCOPED_TRACE(step.actions);
    std::ofstream(actions, std::ios::trunc) << step.actions;
    r = Host({"telemetry", printer, "dialog", "--actions", actions.string()});
    ASSERT_EQ(r.code, step.code) << r.out << r.err;
    EXPECT_NE(r.out.find("ZvTelemetry: " + std::to_string(step.value) + "\n"), std::string::npos) << r.out;
    Read(printer, &value, &first, &second);
    EXPECT_EQ(value, step.value);
    EXPECT_EQ(first, step.bytes);
    EXPECT_EQ(second, step.bytes);
    r = Host({"telemetry", printer, "show"});
    EXPECT_NE(r.out.find(step.value ? "usage statistics are sent" : "usage statistics are not sent"),
              std::string::npos)
        << r.out;
  }
  EXPECT_EQ(Host({"telemetry", printer, "dialog", "--png"}).code, 2);
  EXPECT_EQ(Host({"telemetry", printer, "dialog", "--colour", "x"}).code, 2);
  std::filesystem::remove_all(dir);
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
}

TEST_F(ZvHostTelemetry, WrongCommandLinesAndUnknownPrinters) {
  EXPECT_EQ(Host({"telemetry"}).code, 2);
  EXPECT_EQ(Host({"telemetry", "x"}).code, 2);
  EXPECT_EQ(Host({"telemetry", "x", "yes"}).code, 2);
  EXPECT_EQ(Host({"telemetry", "No Such Printer", "on"}).code, 1);
}

}  // namespace

namespace {

class ZvHostPassThrough : public zvtest::OwnStateFolder {};

// The pass-through permissions of the setup record: on and off switch all
// five bits (bits 1 to 5 of the word at 92) and keep the other ones; show
// reads them; anything else is a usage error.
TEST_F(ZvHostPassThrough, OnAndOffSwitchThePermissionBitsOfTheSetupRecord) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const char* printer = "Morvade Demo Printer";
  auto bits = [&] {
    CPrinterData pd;
    const std::u16string name = zv::Utf8ToUtf16(printer);
    EXPECT_TRUE(pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
    const PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    return pSetup ? pSetup->dwPdlOptionFlags : 0xFFFFFFFFu;
  };
  const DWORD dwBefore = bits();
  Result r = Host({"passthrough", printer, "on"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "PostScript pass-through on \"Morvade Demo Printer\": allowed.\n");
  EXPECT_EQ(bits(), dwBefore | 0x3Eu);
  r = Host({"passthrough", printer, "show"});
  EXPECT_EQ(r.out, "PostScript pass-through on \"Morvade Demo Printer\": allowed.\n");
  r = Host({"passthrough", printer, "off"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "PostScript pass-through on \"Morvade Demo Printer\": refused.\n");
  EXPECT_EQ(bits(), dwBefore & ~0x3Eu);
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"passthrough", printer},
                                               std::vector<std::string>{"passthrough", printer, "yes"}})
    EXPECT_EQ(Host(bad).code, 2) << bad.back();
  EXPECT_EQ(Host({"passthrough", "No Such Printer", "show"}).code, 1);
}

// The demo PostScript printer is set up in the model's default language
// first and then switched to PostScript: the option word that the first
// language's module left (PCL XL's 3, whose bit 1 lets PostScript
// injections through) does not stay, so every pass-through permission is
// refused until switched on.
TEST_F(ZvHostPassThrough, ALanguageChosenAtInstallKeepsNoPermissionOfTheOneBefore) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  CPrinterData pd;
  const std::u16string name = u"Morvade Demo Printer";
  ASSERT_TRUE(pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
  const PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  ASSERT_NE(pSetup, nullptr);
  EXPECT_EQ(pSetup->bPdlId, 3);
  EXPECT_EQ(pSetup->dwPdlOptionFlags & 0x3Eu, 0u);
  EXPECT_EQ(Host({"passthrough", "Morvade Demo Printer", "show"}).out,
            "PostScript pass-through on \"Morvade Demo Printer\": refused.\n");
}

}  // namespace
