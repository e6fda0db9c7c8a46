// The rendering core's popup sender against the popup manager program, as
// a job's device popup reaches it: the program started with the printer's
// name as the document start starts it, headless, answers with the box's
// default button and the sender goes on with that answer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/popup_record.h"
#include "headless_child.h"
#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/threads.h"
#include "popup_manager/popup_manager.h"
#include "render/user_driver.h"

namespace {

namespace stdfs = std::filesystem;

// A printer-data object of a local printer known by its name.
class LocalPrinterData : public CPrinterData {
 public:
  explicit LocalPrinterData(std::u16string name) : name_(std::move(name)) {}
  LPCWSTR GetPrinterName() override { return name_.c_str(); }
  LPCWSTR GetConnectionName() override { return u""; }
  bool GetPrinterInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) override {
    PRINTER_INFO_4W info4{name_.data(), nullptr, 0};
    PRINTER_INFO_2W info2{};
    info2.pPrinterName = name_.data();
    const void* pInfo = dwLevel == 4 ? static_cast<const void*>(&info4) : &info2;
    const DWORD cb = dwLevel == 4 ? sizeof info4 : sizeof info2;
    if (dwLevel != 2 && dwLevel != 4) return false;
    if (pcbNeeded) *pcbNeeded = cb;
    if (!pBuffer || cbBuffer < cb) return false;
    std::memcpy(pBuffer, pInfo, cb);
    return true;
  }

 private:
  std::u16string name_;
};

TEST(PopupManagerWithTheRenderingCore, TheDevicePopupIsAnsweredByItsDefaultButton) {
  const std::u16string folder = zv::spooler::DriverDirectory();
  stdfs::create_directories(zv::fs::ToHostPath(folder));
  stdfs::copy_file(ZV_VQPOPUPMGR_PATH, zv::fs::ToHostPath(folder) / "VQPOPUPMGR.exe",
                   stdfs::copy_options::overwrite_existing);
  const std::u16string program = folder + u"\\VQPOPUPMGR.exe";
  std::u16string line = u"VQPOPUPMGR.exe /T:600 /P:Morvade PCL XL Printer";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(popuptest::StartHeadless(program, line, &pi));
  // The sender tries 20 times; it waits here until the program serves.
  std::u16string slot;
  vqpopup::MailslotName(u"Morvade PCL XL Printer", &slot);
  for (;;) {
    HANDLE h = CreateFileW(slot.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      break;
    }
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 5), static_cast<DWORD>(WAIT_TIMEOUT));
  }
  zv::settings::ScopedSetting retry("PopupRetryMilliseconds", "10");
  CUserDriver driver;
  LocalPrinterData printer(u"Morvade PCL XL Printer");
  const struct {
    DWORD style, answer;
  } rows[] = {{MB_OKCANCEL | MB_ICONHAND | MB_SETFOREGROUND | MB_TOPMOST, IDOK},
              {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
              {MB_YESNO | MB_DEFBUTTON2, IDNO}};
  for (const auto& row : rows) {
    DWORD style = row.style;
    EXPECT_TRUE(driver.SendModelessPopupMsgToVQPopupManager(&printer, 0, &style, u"Load paper in tray 2.", u"Paper"));
    EXPECT_EQ(style, row.answer);
  }
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 60000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

}  // namespace
