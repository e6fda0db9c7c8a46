// The popup manager program on a virtual X server: its list dialog and its
// message boxes are X windows a person clicks; here xdotool clicks them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/popup_record.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/mailslot.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/spooler.h"
#include "platform/threads.h"
#include "popup_manager/popup_manager.h"
#include "xdotool_output.h"

namespace {

namespace stdfs = std::filesystem;

// Checks the condition until it holds; a bounded number of rounds, never a
// judgement of time (enough for a loaded machine: the X tests run beside
// the others).
bool WaitFor(const std::function<bool()>& cond, int rounds = 20000) {
  for (int i = 0; i < rounds; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The X window titled `title`, 0 when there is none.
unsigned long XWindow(const std::string& title) {
  std::string out;
  if (!zvtest::XdoOutput({"search", "--onlyvisible", "--name", "^" + title + "$"}, &out) || out.empty()) return 0;
  return std::strtoul(out.c_str(), nullptr, 10);
}

// X, Y, WIDTH and HEIGHT of an X window.
std::map<std::string, long> Geometry(unsigned long xid) {
  std::map<std::string, long> g;
  std::string out;
  if (!zvtest::XdoOutput({"getwindowgeometry", "--shell", std::to_string(xid)}, &out)) return g;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) g[line.substr(0, eq)] = std::strtol(line.c_str() + eq + 1, nullptr, 10);
  }
  return g;
}

// Clicks the point at the given fractions of the window's width and height.
bool ClickInside(unsigned long xid, double fx, double fy) {
  std::map<std::string, long> g = Geometry(xid);
  if (!g.count("X") || !g.count("WIDTH")) return false;
  const long x = g["X"] + static_cast<long>(fx * g["WIDTH"]), y = g["Y"] + static_cast<long>(fy * g["HEIGHT"]);
  std::string out;
  return zvtest::XdoOutput({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}, &out);
}

int32_t ReadReply(HANDLE slot) {
  BYTE b[8];
  DWORD read = 0;
  if (!ReadFile(slot, b, sizeof b, &read, nullptr) || read != 4) return -1;
  int32_t v;
  std::memcpy(&v, b, 4);
  return v;
}

TEST(PopupManagerX11, AUserClicksTheListDialogAndAMessageBox) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no DISPLAY: run under xvfb-run (CTest's run does)";
  const std::u16string folder = zv::spooler::DriverDirectory();
  stdfs::create_directories(zv::fs::ToHostPath(folder));
  stdfs::copy_file(ZV_VQPOPUPMGR_PATH, zv::fs::ToHostPath(folder) / "VQPOPUPMGR.exe",
                   stdfs::copy_options::overwrite_existing);
  const std::u16string program = folder + u"\\VQPOPUPMGR.exe";
  std::u16string line = u"VQPOPUPMGR.exe /P:X Printer";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));

  std::u16string slotName;
  vqpopup::MailslotName(u"X Printer", &slotName);
  HANDLE slot = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(WaitFor([&] {
    slot = CreateFileW(slotName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    return slot != INVALID_HANDLE_VALUE;
  }));
  const std::u16string replyName = u"\\\\.\\mailslot\\popupx11\\reply";
  HANDLE reply = CreateMailslotW(replyName.c_str(), 0, 120000, nullptr);
  ASSERT_NE(reply, INVALID_HANDLE_VALUE);
  DWORD written = 0;

  // The list popup is answered at once; its dialog stays until OK.
  PopupMailslotRecord list = zv::popup::MakeRecord(MB_OK, u"X List", u"first line\nsecond line", replyName);
  list.bFlags = kPopupListMode;
  ASSERT_TRUE(WriteFile(slot, &list, sizeof list, &written, nullptr));
  EXPECT_EQ(ReadReply(reply), 1);
  unsigned long xid = 0;
  ASSERT_TRUE(WaitFor([&] { return (xid = XWindow("X List")) != 0; }));
  // The OK button sits at the bottom right of the dialog.
  ASSERT_TRUE(ClickInside(xid, 0.89, 0.875));
  EXPECT_TRUE(WaitFor([&] { return XWindow("X List") == 0; }));

  // A message box: its second button is Cancel.
  const PopupMailslotRecord box = zv::popup::MakeRecord(MB_OKCANCEL, u"X Box",
                                                        u"The output tray is full.\nEmpty it to go on.", replyName);
  ASSERT_TRUE(WriteFile(slot, &box, sizeof box, &written, nullptr));
  ASSERT_TRUE(WaitFor([&] { return (xid = XWindow("X Box")) != 0; }));
  ASSERT_TRUE(ClickInside(xid, 0.68, 0.84));
  EXPECT_EQ(ReadReply(reply), IDCANCEL);

  CloseHandle(reply);
  CloseHandle(slot);
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 60000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

}  // namespace
