// The print preview from the shell: `zvhost settings … set preview 1 save`,
// then `zvgdi print` with the preview application (zvpreview installed as
// VQPRPVW.exe in the driver folder, where the document start looks for it).
// The application is shown every sheet of the job and answers with the
// commands it was given; the machine-wide "PrintPreview" 2 saves the sheets
// as JPEG files in the driver folder instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "own_state_folder.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/threads.h"
#include "print_command.h"

#ifdef ZV_ZVPREVIEW_PATH
namespace {

namespace fs = std::filesystem;

constexpr char kPrinter[] = "Morvade Demo Printer";

struct PrintResult {
  int rc = -1;
  std::string out;
  std::vector<std::string> log;  // the application's log lines
};

class PreviewJob : public zvtest::OwnStateFolder {
 protected:
  void SetUp() override {
    OwnStateFolder::SetUp();
    Host({"demo"});
    Host({"settings", kPrinter, "set", "preview", "1", "save"});
    driverFolder_ = zv::fs::ToHostPath(zv::spooler::DriverDirectory());
    std::error_code ec;
    fs::copy_file(ZV_ZVPREVIEW_PATH, driverFolder_ / "VQPRPVW.exe", fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    pages_ = folder_ / "pages";
    fs::create_directories(pages_);
    output_ = folder_ / "job.prn";
  }
  void TearDown() override {
    StopApplications();
    OwnStateFolder::TearDown();
  }
  static void Host(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run(args, out, err), 0) << out.str() << err.str();
  }
  // Prints the test document with the application answering `commands`.
  PrintResult Print(const std::string& commands) {
    {
      std::ofstream args(zv::state::Folder() / "zvpreview.args");
      args << "--pages " << pages_.string() << " --commands " << commands << "\n";
    }
    std::error_code ec;
    fs::remove(zv::state::Folder() / "zvpreview.log", ec);
    fs::remove(output_, ec);
    zv::process::ClearStartRecords();
    // The job looks for the application a few times within a moment of the
    // first page; a machine under load may take longer to start it, so the
    // job waits here until the application's pipe is up.
    zv::testpoint::SetForTests("preview-ping-connecting", [] { WaitForApplication(); });
    std::istringstream in;
    std::ostringstream out, err;
    PrintResult r;
    r.rc = zvgdi::RunPrint({"-d", kPrinter, "--output", output_.string()}, in, out, err);
    zv::testpoint::SetForTests("preview-ping-connecting", {});
    r.out = out.str() + err.str();
    // The application stays for the next job: its log is whole once the
    // job has ended, and it is stopped here.
    StopApplications();
    std::ifstream log(zv::state::Folder() / "zvpreview.log");
    for (std::string line; std::getline(log, line);) r.log.push_back(line);
    return r;
  }
  // Until the application has logged that its instancing pipe exists (a
  // minute at most, for an application that never starts).
  static void WaitForApplication() {
    for (int i = 0; i < 6000; ++i) {
      std::ifstream log(zv::state::Folder() / "zvpreview.log");
      for (std::string line; std::getline(log, line);)
        if (line == "ready") return;
      Sleep(10);
    }
  }
  // Ends the preview applications the document starts ran, by their ids.
  static void StopApplications() {
    for (const auto& record : zv::process::StartRecords()) {
      if (zv::Utf16ToUtf8(record.commandLine).find("VQPRPVW.exe") == std::string::npos) continue;
      HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, record.processId);
      if (!h) continue;
      TerminateProcess(h, 1);
      WaitForSingleObject(h, INFINITE);
      CloseHandle(h);
    }
    zv::process::ClearStartRecords();
  }
  static size_t CountWith(const std::vector<std::string>& lines, const std::string& part) {
    size_t n = 0;
    for (const std::string& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }
  std::vector<std::string> Files(const fs::path& folder, const std::string& prefix, const std::string& ext) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) == 0 && e.path().extension() == ext) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static void SetPreviewSwitch(DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade Quel\\Shared Files", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"PrintPreview", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  uintmax_t OutputSize() {
    std::error_code ec;
    const uintmax_t n = fs::file_size(output_, ec);
    return ec ? 0 : n;
  }

  fs::path driverFolder_, pages_, output_;
};

// Next on the first sheet, print on the second: both sheets of the test
// document reach the application as pages (written as page1.bmp and
// page2.bmp), the first with the navigation of a first sheet (mask 60),
// and the job prints.
TEST_F(PreviewJob, TheApplicationIsShownBothSheetsAndPrintPrintsTheJob) {
  const PrintResult r = Print("next,print");
  EXPECT_EQ(r.rc, 0) << r.out;
  const std::string log = Joined(r.log);
  EXPECT_EQ(CountWith(r.log, "application pipe connected"), 1u) << log;
  EXPECT_EQ(CountWith(r.log, "sent next"), 1u) << log;
  EXPECT_EQ(CountWith(r.log, "sent print"), 1u) << log;
  EXPECT_NE(log.find("text=Page 1 (zvgdi test document)"), std::string::npos) << log;
  EXPECT_NE(log.find("text=Page 2 (zvgdi test document)"), std::string::npos) << log;
  EXPECT_EQ(Files(pages_, "page", ".bmp"), (std::vector<std::string>{"page1.bmp", "page2.bmp"}));
  EXPECT_GT(OutputSize(), 0u) << "the job is printed";
}

// Cancel on the first sheet: nothing is printed and zvgdi says so.
TEST_F(PreviewJob, CancelInTheApplicationPrintsNothing) {
  const PrintResult r = Print("cancel");
  EXPECT_NE(r.rc, 0) << r.out;
  EXPECT_EQ(CountWith(r.log, "sent cancel"), 1u) << Joined(r.log);
  EXPECT_EQ(Files(pages_, "page", ".bmp"), (std::vector<std::string>{"page1.bmp"}));
  EXPECT_EQ(OutputSize(), 0u) << "nothing is spooled";
  EXPECT_NE(r.out.find("EndDoc failed"), std::string::npos) << r.out;
}

// "PrintPreview" 2: no application; the sheets are saved as JPEG files in
// the driver folder and the document prints. 1 switches the preview off,
// and the document that asked for it is cancelled.
TEST_F(PreviewJob, TheMachineSwitchSavesTheSheetsAsPicturesOrTurnsThePreviewOff) {
  SetPreviewSwitch(2);
  PrintResult r = Print("cancel");
  EXPECT_EQ(r.rc, 0) << r.out;
  EXPECT_EQ(CountWith(r.log, "sent"), 0u) << Joined(r.log);
  EXPECT_EQ(Files(driverFolder_, "tempJobName", ".jpg").size(), 2u);
  EXPECT_GT(OutputSize(), 0u);
  std::error_code ec;
  for (const std::string& name : Files(driverFolder_, "tempJobName", ".jpg")) fs::remove(driverFolder_ / name, ec);

  // 1 switches the in-driver preview off: a document that asks for it is
  // cancelled, and no application is started.
  SetPreviewSwitch(1);
  r = Print("print");
  EXPECT_NE(r.rc, 0) << r.out;
  EXPECT_TRUE(r.log.empty()) << Joined(r.log);
  EXPECT_TRUE(Files(driverFolder_, "tempJobName", ".jpg").empty());
  EXPECT_EQ(OutputSize(), 0u);
}

}  // namespace
#endif
