// A printer port through the monitor and the platform's raw TCP port
// monitor to the PJL simulator on loopback.
#pragma once

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "monitor_fixture.h"
#include "pjl_device/device.h"
#include "platform/clock.h"
#include "platform/printmonitor.h"
#include "platform/spooler.h"
#include "tool_client.h"

namespace monitor_test {

// Sets a DWORD of a printer's data.
inline void SetPrinterDwordOf(const std::u16string& printer, const char16_t* name, DWORD v) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults{};
  defaults.DesiredAccess = PRINTER_ALL_ACCESS;
  ASSERT_TRUE(OpenPrinterW(printer.c_str(), &h, &defaults));
  ASSERT_EQ(SetPrinterDataW(h, name, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), 0u);
  ClosePrinter(h);
}

// Starts a simulator (no Ghostscript, 1 ms a page) and installs `printer`,
// of a driver that names the language monitor (its jobs stay queued until
// their last page is ejected), on a raw TCP port `port` reaching it.
inline void StartPrinterOnSimulator(const std::u16string& port, const std::u16string& printer,
                                    pjl_device::DeviceOptions options, std::unique_ptr<pjl_device::Device>* pDevice) {
  options.use_ghostscript = false;
  options.page_time = std::chrono::milliseconds(1);
  *pDevice = std::make_unique<pjl_device::Device>(options);
  std::string error;
  ASSERT_TRUE((*pDevice)->Start(&error)) << error;
  ASSERT_TRUE(zv::printmonitor::AddTcpPort(port, U16("127.0.0.1:" + std::to_string((*pDevice)->data_port())),
                                           U16("127.0.0.1:" + std::to_string((*pDevice)->control_port()))));
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"Demo Driver", u"zvdrv.dll", u"zvdrv.dat", u"zvui.dll", {}));
  ASSERT_TRUE(zv::printmonitor::SetDriverMonitor(u"Demo Driver", u"VQ Language Monitor"));
  ASSERT_TRUE(zv::spooler::AddPrinter(printer, u"Demo Driver", port));
}

class PortTest : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    static int serial = 0;
    ++serial;
    printer_ = u"Demo " + U16(std::to_string(serial));
  }
  void TearDown() override {
    if (handle_) PJLMonClosePort(handle_);
    handle_ = nullptr;
    if (device_) device_->Stop();
    zv::spooler::DeletePrinter(printer_);
    MonitorTest::TearDown();
  }

  // Starts the simulator and opens `port` through the monitor.
  void Open(const std::u16string& port, pjl_device::DeviceOptions options = {}) {
    port_ = port;
    StartPrinterOnSimulator(port, printer_, options, &device_);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(PJLMon2OpenPortEx(nullptr, nullptr, port_.data(), printer_.data(), &handle_,
                                  zv::printmonitor::TcpPortMonitor()))
        << GetLastError();
    ini_ = static_cast<IniPort*>(handle_);
  }

  // Lists a job record on the port, as StartDocPort does.
  void ListJob(DWORD id) {
    auto* j = new IniJob{};
    j->JobId = id;
    EnterCriticalSection(&g_csPortList);
    j->pNext = ini_->pJobList.load();
    ini_->pJobList = j;
    LeaveCriticalSection(&g_csPortList);
  }

  // Ends the port's status thread, so that a test applies replies alone.
  void StopStatusThread() {
    ClearPortFlags(ini_, PP_RUN_THREAD);
    for (int i = 0; i < 2000 && ini_->hWakeEvent.load(); ++i) {
      if (HANDLE wake = ini_->hWakeEvent.load()) SetEvent(wake);
      ::usleep(5000);
    }
    ASSERT_EQ(ini_->hWakeEvent.load(), nullptr);
  }

  void SetPrinterDword(const char16_t* name, DWORD v) { SetPrinterDwordOf(printer_, name, v); }

  // A spooler job of the printer, ended, whose id the monitor's job uses.
  DWORD SpoolJob(const std::u16string& document) {
    HANDLE h = nullptr;
    if (!OpenPrinterW(printer_.c_str(), &h, nullptr)) return 0;
    DOC_INFO_1W doc{};
    doc.pDocName = const_cast<LPWSTR>(document.c_str());
    DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    DWORD written = 0;
    WritePrinter(h, const_cast<char*>("x"), 1, &written);
    EndDocPrinter(h);
    ClosePrinter(h);
    return id;
  }

  BOOL StartDoc(DWORD jobId, const std::u16string& document) {
    DOC_INFO_1W doc{};
    doc.pDocName = const_cast<LPWSTR>(document.c_str());
    return PJLMonStartDocPort(handle_, printer_.data(), jobId, 1, reinterpret_cast<LPBYTE>(&doc));
  }

  BOOL Write(const std::string& data) {
    DWORD written = 0;
    return PJLMonWritePort(handle_, reinterpret_cast<LPBYTE>(const_cast<char*>(data.data())),
                           static_cast<DWORD>(data.size()), &written);
  }

  std::unique_ptr<pjl_device::Device> device_;
  std::u16string port_;
  std::u16string printer_;
  HANDLE handle_ = nullptr;
  IniPort* ini_ = nullptr;
};

}  // namespace monitor_test
