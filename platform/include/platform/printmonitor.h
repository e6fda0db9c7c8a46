// Print monitors: the interface between the spooler, language monitors and
// port monitors; the port service that sends jobs through them; the raw TCP
// port monitor of this platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/types.h"

#define ERROR_GEN_FAILURE 31L
#define ERROR_OPERATION_ABORTED 995L
#define ERROR_TIMEOUT 1460L
#define ERROR_DEVICE_NOT_CONNECTED 1167L
#define ERROR_INVALID_PRINT_MONITOR 3007L
#define ERROR_PRINT_MONITOR_ALREADY_INSTALLED 3006L
#define ERROR_UNKNOWN_PRINT_MONITOR 3000L

// Control codes of GetPrinterDataFromPort.
#define IOCTL_PAR_QUERY_DEVICE_ID 0x0016000Cu
#define ZV_IOCTL_VENDOR_LEVEL 0x00222003u

#pragma pack(push, 1)
struct COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
};
#pragma pack(pop)
static_assert(sizeof(COMMTIMEOUTS) == 20);
static_assert(offsetof(COMMTIMEOUTS, ReadTotalTimeoutConstant) == 8);
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;

// Bidi containers are passed through untouched; no monitor here reads them.
struct BIDI_REQUEST_CONTAINER;
struct BIDI_RESPONSE_CONTAINER;
using PBIDI_REQUEST_CONTAINER = BIDI_REQUEST_CONTAINER*;
using PBIDI_RESPONSE_CONTAINER = BIDI_RESPONSE_CONTAINER*;

struct MONITOR2 {
  DWORD cbSize;
  BOOL (*pfnEnumPorts)(HANDLE hMonitor, LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                       LPDWORD pcReturned);
  BOOL (*pfnOpenPort)(HANDLE hMonitor, LPWSTR pName, PHANDLE pHandle);
  BOOL (*pfnOpenPortEx)(HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName,
                        PHANDLE pHandle, MONITOR2* pMonitor2);
  BOOL (*pfnStartDocPort)(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
  BOOL (*pfnWritePort)(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
  BOOL (*pfnReadPort)(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
  BOOL (*pfnEndDocPort)(HANDLE hPort);
  BOOL (*pfnClosePort)(HANDLE hPort);
  BOOL (*pfnAddPort)(HANDLE hMonitor, LPWSTR pName, HWND hWnd, LPWSTR pMonitorName);
  BOOL (*pfnAddPortEx)(HANDLE hMonitor, LPWSTR pName, DWORD Level, LPBYTE lpBuffer, LPWSTR lpMonitorName);
  BOOL (*pfnConfigurePort)(HANDLE hMonitor, LPWSTR pName, HWND hWnd, LPWSTR pPortName);
  BOOL (*pfnDeletePort)(HANDLE hMonitor, LPWSTR pName, HWND hWnd, LPWSTR pPortName);
  BOOL (*pfnGetPrinterDataFromPort)(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer,
                                    DWORD cbInBuffer, LPWSTR lpOutBuffer, DWORD cbOutBuffer,
                                    LPDWORD lpcbReturned);
  BOOL (*pfnSetPortTimeOuts)(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD reserved);
  BOOL (*pfnXcvOpenPort)(HANDLE hMonitor, LPCWSTR pszObject, ACCESS_MASK GrantedAccess, PHANDLE phXcv);
  DWORD (*pfnXcvDataPort)(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData,
                          PBYTE pOutputData, DWORD cbOutputData, PDWORD pcbOutputNeeded);
  BOOL (*pfnXcvClosePort)(HANDLE hXcv);
  void (*pfnShutdown)(HANDLE hMonitor);
  DWORD (*pfnSendRecvBidiDataFromPort)(HANDLE hPort, DWORD dwAccessBit, LPCWSTR pAction,
                                       PBIDI_REQUEST_CONTAINER pReqData, PBIDI_RESPONSE_CONTAINER* ppResData);
};
static_assert(sizeof(MONITOR2) == 160);
static_assert(offsetof(MONITOR2, pfnEnumPorts) == 8);
static_assert(offsetof(MONITOR2, pfnOpenPortEx) == 24);
static_assert(offsetof(MONITOR2, pfnClosePort) == 64);
static_assert(offsetof(MONITOR2, pfnGetPrinterDataFromPort) == 104);
static_assert(offsetof(MONITOR2, pfnSetPortTimeOuts) == 112);
static_assert(offsetof(MONITOR2, pfnShutdown) == 144);
static_assert(offsetof(MONITOR2, pfnSendRecvBidiDataFromPort) == 152);
using PMONITOR2 = MONITOR2*;
using LPMONITOR2 = MONITOR2*;

// The spooler's registry functions are not offered (pMonitorReg is null).
struct MONITORREG;
struct MONITORINIT {
  DWORD cbSize;
  HANDLE hSpooler;
  HANDLE hckRegistryRoot;
  MONITORREG* pMonitorReg;
  BOOL bLocal;
  LPCWSTR pszServerName;
};
static_assert(sizeof(MONITORINIT) == 48);
static_assert(offsetof(MONITORINIT, hSpooler) == 8 && offsetof(MONITORINIT, pMonitorReg) == 24);
static_assert(offsetof(MONITORINIT, bLocal) == 32 && offsetof(MONITORINIT, pszServerName) == 40);
using PMONITORINIT = MONITORINIT*;

// The entry point every monitor module exports.
using PFN_INITIALIZEPRINTMONITOR2 = LPMONITOR2 (*)(PMONITORINIT pMonitorInit, PHANDLE phMonitor);

struct MONITOR_INFO_2W {
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDLLName;
};
static_assert(sizeof(MONITOR_INFO_2W) == 24);

// Registers a monitor: HKLM "SYSTEM\CurrentControlSet\Control\Print\Monitors\<pName>"
// with "Driver" = pDLLName (a module file name in the system folder, or a
// host path). Level 2 only. ERROR_PRINT_MONITOR_ALREADY_INSTALLED when a
// monitor of that name is registered.
BOOL AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors);
// ERROR_UNKNOWN_PRINT_MONITOR when none of that name is registered.
BOOL DeleteMonitorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pMonitorName);

namespace zv::printmonitor {

// Under HKEY_LOCAL_MACHINE.
inline constexpr std::u16string_view kMonitorsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";

// The name of the raw TCP port monitor of the platform. Its ports live under
// kMonitorsKey\<kTcpMonitorName>\Ports\<port> with "Address" and
// "ControlAddress" (REG_SZ "host:port"; the control address may be missing).
inline constexpr std::u16string_view kTcpMonitorName = u"ZV Raw TCP Port";

// The driver's language monitor (DRIVER_INFO_3W's pMonitorName), kept as the
// driver key's value "Monitor". An empty name removes it.
bool SetDriverMonitor(std::u16string_view driverName, std::u16string_view monitorName);
std::u16string DriverMonitor(std::u16string_view driverName);

// Installs a monitor module as the spooler expects it: `moduleFile` (a host
// path) is copied into the system folder under its own file name (a module
// in use keeps its old file), the monitor is registered (AddMonitorW level
// 2; one already registered is kept) and, with a driver name, the driver
// names it as its language monitor. False with the last error set.
bool InstallMonitor(const std::filesystem::path& moduleFile, std::u16string_view monitorName,
                    std::u16string_view driverName = {});

// Adds a port of the TCP port monitor (the port name is free: "USB001",
// "LPT1:", "COM2:", "IP_127.0.0.1", ...) reaching `address` ("host:port");
// `controlAddress` (may be empty) answers GetPrinterDataFromPort.
bool AddTcpPort(std::u16string_view portName, std::u16string_view address, std::u16string_view controlAddress);

// The TCP port monitor's table (what its InitializePrintMonitor2 returns):
// EnumPorts, OpenPort, StartDocPort, WritePort, ReadPort, EndDocPort,
// ClosePort, GetPrinterDataFromPort, SetPortTimeOuts and Shutdown.
//
// The line is kept like a cable: connected at OpenPort (a refused connection
// does not fail the open) or at the first use after a loss. WritePort sends
// what the socket takes within the write time-out (WriteTotalTimeoutConstant,
// default 60000 platform ms): a partial count and TRUE, or FALSE with
// ERROR_TIMEOUT when nothing went. ReadPort waits at most the
// ReadTotalTimeoutConstant of SetPortTimeOuts (default 0: returns at once)
// and gives TRUE with 0 bytes when nothing came; FALSE with
// ERROR_OPERATION_ABORTED when ClosePort ends the wait. A line the peer closed
// or reset gives FALSE with ERROR_GEN_FAILURE (the next call connects again).
// GetPrinterDataFromPort serves IOCTL_PAR_QUERY_DEVICE_ID (the device id
// text, no length prefix) and ZV_IOCTL_VENDOR_LEVEL (a 4-byte word) over the
// control channel; a port without a control address gives
// ERROR_NOT_SUPPORTED, an unreachable one ERROR_GEN_FAILURE.
//
// Control channel: one TCP connection per request. Request: u32 control
// code, u32 input length, the input bytes. Reply: u32 result (0, or a Win32
// error the port monitor sets as last error), u32 data length, the data (all
// words little-endian). A reply longer than the caller's buffer gives
// ERROR_INSUFFICIENT_BUFFER.
LPMONITOR2 TcpPortMonitor();
inline constexpr DWORD kControlReplyMax = 64 * 1024;

// Job states the port service reports.
enum class JobState { Printing, SentToPrinter, Printed, Error, Restarted };

struct PortEvent {
  std::u16string port;
  DWORD jobId = 0;        // 0 for a port status change
  JobState state = JobState::Printing;
  DWORD portStatus = 0;   // PORT_STATUS_* for a port status change
  DWORD severity = 0;     // PORT_STATUS_TYPE_*
};

// The port service: started by a process that prints through monitors. For
// each local printer whose driver names a language monitor (and whose port is
// a TCP stand-in port) it loads the monitor module registered under
// kMonitorsKey (InitializePrintMonitor2), opens the port through it with
// OpenPortEx over the TCP port monitor and runs one thread per port. The
// thread sends each ended job of the port's printers, in job id order,
// through both monitors: StartDocPort; WritePort until every byte went
// (ERROR_TIMEOUT: the job is marked in error, the thread pauses and tries
// again); EndDocPort. A job whose line broke (ERROR_GEN_FAILURE) is ended
// and sent again from its start. States: printing while sent, sent to
// printer on JOB_CONTROL_SENT_TO_PRINTER, printed on
// JOB_CONTROL_LAST_PAGE_EJECTED (ignored while the job is sent again).
//
// A copy that went whole into the line is not yet in the printer: the next
// job waits for the verdict on it. The line lost (closed or reset by the
// printer) after the copy's first byte: the job is sent again. The
// monitor's ejection (the printer's end of job, the monitor's watchdog or
// own time-outs, or inside EndDocPort when it expects no report): printed
// once the printer has acknowledged every byte and the line then stayed up
// for drainTime. No ejection within confirmWait: once the copy has so
// drained (a loss meanwhile: sent again), the job stays sent to the printer
// and is printed only when the monitor ejects it (its end-of-job, watchdog
// or silence time-out, or the next job's StartDocPort), while the next job
// goes; a port whose printer did not report is not waited for again until
// the monitor's status thread reports a job of it. A job left so when the
// service stops stays queued for the next start.
struct ServiceOptions {
  // Platform milliseconds the thread waits before retrying a timed-out write.
  DWORD retryPause = 1000;
  // Platform milliseconds a copy holds up the next job while it waits for
  // the printer's end-of-job report.
  DWORD confirmWait = 15000;
  // Platform milliseconds the line must stay up after the printer took the
  // last byte of a copy before it counts as printed or left to the monitor.
  DWORD drainTime = 500;
  // Called (on service threads) for every job state and port status change.
  std::function<void(const PortEvent&)> listener;
};
bool StartPortService(const ServiceOptions& options = {});
// Closes the ports (ClosePort) and calls each monitor's Shutdown, then frees
// the modules. Waits for the port threads.
void StopPortService();
bool PortServiceRunning();

// The language monitor loaded for a port in this process (null when none);
// GetPrinterDataW asks it for values the printer data lacks.
struct LoadedMonitor {
  LPMONITOR2 table = nullptr;
  HANDLE hPort = nullptr;  // its handle of the port
};
bool FindLanguageMonitor(std::u16string_view portName, LoadedMonitor* out);

}  // namespace zv::printmonitor
