// `zvgdi print` on a printer whose port suits the status monitor: the
// document start runs the status monitor (the recorder under its name) with
// the model's switches and the printer's name, once per job.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "own_state_folder.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "print_command.h"

#ifdef ZV_RECORDER_PATH
namespace {

namespace fs = std::filesystem;

constexpr char kPrinter[] = "Morvade Status Printer";
constexpr char16_t kPort[] = u"IP_192.0.2.10";

class StatusMonitorJob : public zvtest::OwnStateFolder {
 protected:
  void SetUp() override {
    OwnStateFolder::SetUp();
    Host({"demo"});
    // The demo model's status-monitor class takes Standard TCP/IP ports;
    // the demo printers are on LPT1:, which it does not.
    ASSERT_TRUE(zv::spooler::AddPort(kPort, u"Standard TCP/IP Port", u"Standard TCP/IP Port"));
    Host({"add-printer", kPrinter, "--port", zv::Utf16ToUtf8(kPort)});
    monitor_ = zv::fs::ToHostPath(zv::spooler::DriverDirectory() + u"\\VQSTMVM.exe");
    std::error_code ec;
    fs::copy_file(ZV_RECORDER_PATH, monitor_, fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    output_ = folder_ / "job.prn";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove(monitor_, ec);
    zv::spooler::DeletePort(kPort);
    OwnStateFolder::TearDown();
  }
  static void Host(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run(args, out, err), 0) << out.str() << err.str();
  }
  // Prints one page and waits for the programs the job started; the lines
  // they logged.
  std::vector<std::string> PrintAndCollect() {
    const fs::path log = zv::state::Folder() / "started-programs.log";
    std::error_code ec;
    fs::remove(log, ec);
    zv::process::ClearStartRecords();
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(zvgdi::RunPrint({"-d", kPrinter, "--output", output_.string()}, in, out, err), 0)
        << out.str() << err.str();
    for (const auto& r : zv::process::StartRecords()) {
      HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, r.processId);
      if (!h) continue;
      EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
      CloseHandle(h);
    }
    std::vector<std::string> lines;
    std::ifstream file(log);
    for (std::string l; std::getline(file, l);) lines.push_back(l);
    return lines;
  }

  // The status-monitor mode (bits 0-1 of the u16 at 998 of the private
  // block behind the public DEVMODE) of the printer's default settings.
  static void SetDefaultMonitorMode(WORD wMode) {
    const std::u16string name = zv::Utf8ToUtf16(kPrinter);
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, &access));
    DWORD cb = 0;
    GetPrinterW(h, 2, nullptr, 0, &cb);
    std::vector<BYTE> info(cb);
    ASSERT_TRUE(cb && GetPrinterW(h, 2, info.data(), cb, &cb));
    auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    ASSERT_NE(p2->pDevMode, nullptr);
    ASSERT_GE(p2->pDevMode->dmDriverExtra, 1000u);
    BYTE* pMain = reinterpret_cast<BYTE*>(p2->pDevMode) + p2->pDevMode->dmSize;
    WORD w = 0;
    std::memcpy(&w, pMain + 998, 2);
    w = static_cast<WORD>((w & ~3u) | wMode);
    std::memcpy(pMain + 998, &w, 2);
    EXPECT_TRUE(SetPrinterW(h, 2, info.data(), 0));
    ClosePrinter(h);
  }

  fs::path monitor_, output_;
};

// The switch is the job's status-monitor mode, here the printer's default
// settings' (new settings leave it to the printer's "StatusMonitor" value,
// which the demo install does not write). The demo model gives
// " /O:-1" (no OEM id), no " /GDI", and " /M:5351": device class 5 and
// number 35 from its 3-D picture file "C4535.dat", then its 3-D colour 1;
// without print notify the monitor waits 300 seconds. The printer's name
// stands between quotes, which the recorder shows as one argument.
TEST_F(StatusMonitorJob, TheSwitchStartsTheStatusMonitorWithThePrintersNameAndTheModelsSwitches) {
  EXPECT_EQ(PrintAndCollect(), std::vector<std::string>{}) << "the switch is off until it is set";
  SetDefaultMonitorMode(1);
  const std::vector<std::string> lines = PrintAndCollect();
  EXPECT_EQ(lines, std::vector<std::string>{"VQSTMVM.exe /O:-1 /T:300 /M:5351 \"/P:" + std::string(kPrinter) + "\""});
  const auto records = zv::process::StartRecords();
  ASSERT_EQ(records.size(), 1u);
  const std::u16string folder = zv::spooler::DriverDirectory();
  EXPECT_EQ(zv::Utf16ToUtf8(records[0].commandLine),
            "\"" + zv::Utf16ToUtf8(folder) + "\\VQSTMVM.exe\" /O:-1 /T:300 /M:5351 /P:\"" + kPrinter + "\"");
}

}  // namespace
#endif
