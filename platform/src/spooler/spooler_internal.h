// Private parts shared by the spooler's sources: the handle table, printer
// names, reading the printer keys and filling information buffers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/spooler.h"
#include "store.h"

namespace zv::spooler::detail {

using zv::store::KeyId;
using zv::store::Root;

inline constexpr std::u16string_view kDataKey = u"PrinterDriverData";
inline constexpr std::u16string_view kDefaultDevModeValue = u"Default DevMode";

// What a printer handle stands for: a local printer, a connection or the
// local print server.
struct PrinterHandle {
  bool server = false;      // the print server itself: no printer behind it
  bool connection = false;  // a connection "\\server\printer"
  std::u16string name;      // the printer's name as shown: "Office" or "\\srv\Office"
  std::u16string path;      // of the printer key, under HKEY_LOCAL_MACHINE
  std::atomic<KeyId> dataKey{0};  // of PrinterDriverData; 0 until known
  ACCESS_MASK access = 0;         // granted rights
  // A transceive handle (",XcvMonitor NAME" or ",XcvPort NAME"): a server
  // handle that also names a monitor or a port.
  std::u16string xcvMonitor, xcvPort;
  // The DEVMODE and data type the handle's jobs start with (OpenPrinter's
  // defaults, ResetPrinterW); empty: the printer's own. devModeMu guards both.
  std::mutex devModeMu;
  std::vector<BYTE> devMode;
  std::u16string datatype;
};

// Whether a name is a transceive name; then *pMonitor or *pPort is filled.
// False with nothing filled for any other name.
bool ParseXcvName(std::u16string_view name, std::u16string* pMonitor, std::u16string* pPort);
// Whether a monitor of that name is known (built in or registered).
bool XcvMonitorKnown(std::u16string_view monitor);
using PrinterPtr = std::shared_ptr<PrinterHandle>;

// Any open spooler handle, or null.
PrinterPtr LookupHandle(HANDLE h);
// The printer behind a printer handle; null for the server handle and for
// handles that are not open (both are ERROR_INVALID_HANDLE to the caller).
PrinterPtr LookupPrinter(HANDLE h);

inline bool CanAdminister(const PrinterHandle& p) { return (p.access & PRINTER_ACCESS_ADMINISTER) != 0; }

inline BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// A printer name split into what the store needs: the key name under
// Printers ("Office", ",,srv,Office") and, for a connection, its server
// ("\\srv").
struct PrinterName {
  std::u16string keyName;
  std::u16string server;
  bool connection = false;
};
// False when the text cannot name a printer (empty, too long, bad characters).
bool ParsePrinterName(std::u16string_view name, PrinterName* out);
// Whether a server name ("\\NAME") names this
// machine's own spooler: the computer's name or, on a cluster node, the
// cluster's network name (HKLM "Cluster" "ClusterName").
bool IsLocalServer(std::u16string_view server);
// The servers of this machine's connections are this machine's spooler, so
// their names ("\\server") list this machine's ports and reach its monitors,
// as do the names of this machine itself (IsLocalServer).
bool IsConnectionServer(std::u16string_view server);
// The cluster's network name with its leading backslashes ("\\NAME"), or
// empty when this machine is no cluster node.
std::u16string ClusterServerName();
// A name "\\SERVER\PRINTER" whose server is this machine's own spooler
// gives PRINTER; any other name gives nothing.
std::optional<std::u16string_view> LocalPrinterPart(std::u16string_view name);
std::u16string PrinterPath(std::u16string_view keyName);

// Whether a driver of that name is installed / a port of that name exists
// (without case).
bool DriverExists(std::u16string_view name);
bool PortExists(std::u16string_view name);

// Typed reads of a key's values; nothing when missing or of another type.
std::optional<std::u16string> ReadString(KeyId key, std::u16string_view name);
std::optional<DWORD> ReadDword(KeyId key, std::u16string_view name);
std::optional<std::vector<BYTE>> ReadBinary(KeyId key, std::u16string_view name);
std::vector<std::u16string> ReadMultiString(KeyId key, std::u16string_view name);
// REG_SZ / REG_MULTI_SZ data as stored (with terminating NULs).
std::vector<BYTE> SzBytes(std::u16string_view s);
std::vector<BYTE> MultiSzBytes(const std::vector<std::u16string>& list);

// A DEVMODE as stored: at least the public part up to dmFields, a public
// size from there up to sizeof(DEVMODEW), and all of dmSize + dmDriverExtra
// present. Returns that many bytes, or 0 when the data is not a DEVMODE.
size_t DevModeBytes(const void* data, size_t size);
// The caller's DEVMODE, checked the same way (only its header is trusted
// before the check); 0 when invalid.
size_t CallerDevModeBytes(const DEVMODEW* dm);
// The wide form of a caller's ANSI DEVMODE: the device and form names
// widened from the ANSI code page (dmSize grows by the name bytes present,
// 64 for a whole public part), the other fields and the private part as
// given. Empty when the block is not a DEVMODE.
std::vector<BYTE> WideDevMode(const DEVMODEA* dm);

// The DEVMODE a job started on the handle gets: the handle's own, else the
// printer's stored default, else its driver's default (which calls into the
// driver library: never with a spooler lock held); empty when there is none.
std::vector<BYTE> DevModeForNewJob(PrinterHandle& p);
// The data type of a job started without one: the handle's, else the
// printer's default, else "RAW".
std::u16string DatatypeForNewJob(PrinterHandle& p);

// Builds an information buffer: fixed records first, then the strings and
// blobs their pointer fields point at. Pointer fields are left null in the
// records given to Put and filled by CopyOut.
class InfoBuilder {
 public:
  explicit InfoBuilder(size_t fixedBytes) : data_(fixedBytes, 0) {}

  template <class T>
  void Put(size_t offset, const T& record) {
    std::memcpy(data_.data() + offset, &record, sizeof(T));
  }
  // The pointer field at fieldOffset gets a copy of s (NUL-terminated).
  void String(size_t fieldOffset, std::u16string_view s);
  void AnsiString(size_t fieldOffset, std::string_view s);
  // A list of NUL-terminated strings ended by an empty one.
  void MultiString(size_t fieldOffset, const std::vector<std::u16string>& list);
  // n bytes at an 8-byte aligned offset.
  void Blob(size_t fieldOffset, const void* p, size_t n);

  size_t Size() const { return data_.size(); }
  // The size rules of the information calls: sets *pcbNeeded, fails with
  // ERROR_INSUFFICIENT_BUFFER when the result does not fit, else copies it
  // and points the pointer fields into the caller's buffer.
  BOOL CopyOut(LPBYTE buf, DWORD cbBuf, LPDWORD pcbNeeded) const;

 private:
  size_t Append(const void* p, size_t n, size_t align);
  std::vector<BYTE> data_;
  std::vector<std::pair<size_t, size_t>> fixups_;  // pointer field offset, target offset
};

// Printing through monitors. A printer whose driver names a language monitor
// keeps its ended jobs queued until the port service has sent them and the
// monitor reports the last page ejected.
std::u16string PrinterMonitorName(std::u16string_view printerPath);  // empty when none
std::u16string PrinterPort(std::u16string_view printerPath);
// Ended jobs of the printer still queued and not taken by the port service,
// paused ones left out, in id order.
std::vector<DWORD> DispatchableJobs(std::u16string_view printerPath);
// Changes JOB_STATUS_* bits of a job; false when it is not queued.
bool MarkJob(DWORD id, DWORD setStatus, DWORD clearStatus);
// A job taken by the port service stays queued on JOB_CONTROL_LAST_PAGE_EJECTED:
// the service judges the report and retires the job with RetirePrinted.
void SetJobTaken(DWORD id, bool taken);
// Marks a queued job printed and takes it out of the queue; false when it
// was not queued.
bool RetirePrinted(DWORD id);
// A taken job whose file could not be sent whole (missing, truncated,
// unreadable): it leaves the queue in error with its files, *problem kept
// for JobRecord::problem.
void FailTakenJob(DWORD id, DWORD error, const std::string& problem);
// The raw TCP line of a port (by name): how many times it was found closed
// or reset, and a look at it that reads nothing. LookAtLine counts a line
// the printer has closed or reset as lost; *unsent gets the bytes the
// printer has not yet acknowledged (0 without a line).
uint64_t LineLosses(std::u16string_view port);
void LookAtLine(std::u16string_view port, size_t* unsent);
// Called after each SetJobW command that succeeded, and after SetPortW.
void SetJobObserver(std::function<void(DWORD id, DWORD command)> observer);
void NotifyJobCommand(DWORD id, DWORD command);
void SetPortObserver(std::function<void(const std::u16string& port, DWORD status, DWORD severity)> observer);
// GetPrinterDataW of a value the printer data lack: the port's language
// monitor, if one is loaded in this process, answers (ERROR_FILE_NOT_FOUND
// otherwise).
DWORD AskLanguageMonitor(const PrinterHandle& p, LPCWSTR name, LPDWORD pType, LPBYTE pData, DWORD nSize,
                         LPDWORD pcbNeeded);

// ---- Calls into the driver's configuration file (spooler_driver_calls.cpp) ----
// The driver's configuration file (its folder path), empty when the driver
// or its record names none.
std::u16string DriverConfigFile(std::u16string_view driverName);
// Whether a driver library call runs on this thread: the spooler then does
// not call into a driver again.
bool InDriverCall();
inline constexpr LONG kMaxDriverDevModeBytes = 2 * 0xFFFF;
// The driver's default DEVMODE for the printer (DrvConvertDevMode,
// CDM_DRIVER_DEFAULT); empty without a configuration file, inside a driver
// call, or when the driver gives none.
std::vector<BYTE> DriverDefaultDevMode(std::u16string_view printerName, std::u16string_view driverName);
// A caller's DEVMODE (dmBytes checked bytes) as the printer stores it: of
// another size or driver version than the driver's default it goes through
// CDM_CONVERT into a copy of that default; else, or without a driver
// library, unchanged. The driver's error when the conversion fails.
DWORD ConvertForPrinter(std::u16string_view printerName, std::u16string_view driverName, const DEVMODEW* dm,
                        size_t dmBytes, std::vector<BYTE>* out);
// The same for a DEVMODE given to a handle of the printer at printerPath
// (its defaults, a job's DEVMODE).
DWORD ConvertForHandle(std::u16string_view printerName, std::u16string_view printerPath, const DEVMODEW* dm,
                       size_t dmBytes, std::vector<BYTE>* out);
// DevQueryPrintEx for a job's DEVMODE; true without a driver library.
// *answer gets the driver's text.
bool QueryPrint(HANDLE hPrinter, std::u16string_view driverName, DEVMODEW* dm, std::u16string* answer);
// The printers and connections (shown names) whose driver is driverName.
std::vector<std::u16string> PrintersOfDriver(std::u16string_view driverName);
// Whether the printer's driver lets the queued job print (DevQueryPrintEx
// with the printer's DEVMODE); a job it refuses is held (JOB_STATUS_PAUSED).
bool DriverLetsJobPrint(DWORD id, const std::u16string& printer);
void CallPrinterEvent(std::u16string_view printerName, std::u16string_view driverName, INT event);
void CallDriverEvent(std::u16string_view driverName, DWORD event, LPBYTE driverInfo3);
void CallUpgradePrinter(std::u16string_view printerName, std::u16string_view driverName,
                        std::u16string_view oldDriverDirectory);

}  // namespace zv::spooler::detail
