// The spooler's calls into a driver's configuration file (DRIVER_INFO
// pConfigFile, the printer-interface library), in the Windows order: the
// driver default DEVMODE of a printer that stores none, the conversion of a
// DEVMODE of another size or driver version handed to SetPrinterW, the job
// query before the port service takes a job, and the printer and driver
// events. The library is loaded from the driver folder for each call and
// freed after it. A driver without a configuration file that loads keeps the
// spooler's own behaviour.
//
// A driver's library calls the spooler back (GetPrinterW, SetPrinterW ...)
// while it runs; those calls do not call into a driver again.
#include <cstring>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/handles.h"
#include "platform/identity.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "platform/winddiui.h"
#include "spooler_internal.h"

namespace zv::spooler::detail {
namespace {

using PFN_DrvConvertDevMode = BOOL (*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
using PFN_DevQueryPrintEx = BOOL (*)(PDEVQUERYPRINT_INFO);
using PFN_DrvPrinterEvent = BOOL (*)(LPWSTR, INT, DWORD, LPARAM);
using PFN_DrvDriverEvent = BOOL (*)(DWORD, DWORD, LPBYTE, LPARAM);
using PFN_DrvUpgradePrinter = BOOL (*)(DWORD, LPBYTE);

// Calls into a driver library running on this thread.
thread_local int t_driverCalls = 0;

// The driver library of one call: loaded, and marked as running on this
// thread, while it lives.
class ConfigModule {
 public:
  explicit ConfigModule(std::u16string_view driverName) {
    if (t_driverCalls > 0) return;
    const std::u16string path = DriverConfigFile(driverName);
    if (path.empty()) return;
    const DWORD saved = GetLastError();
    module_ = LoadLibraryW(path.c_str());
    SetLastError(saved);
    if (module_) ++t_driverCalls;
  }
  ~ConfigModule() {
    if (!module_) return;
    --t_driverCalls;
    const DWORD saved = GetLastError();
    FreeLibrary(module_);
    SetLastError(saved);
  }
  ConfigModule(const ConfigModule&) = delete;
  ConfigModule& operator=(const ConfigModule&) = delete;

  template <typename F>
  F Find(const char* name) const {
    return module_ ? reinterpret_cast<F>(GetProcAddress(module_, name)) : nullptr;
  }

 private:
  HMODULE module_ = nullptr;
};

std::vector<WCHAR> Writable(std::u16string_view s) {
  std::vector<WCHAR> w(s.begin(), s.end());
  w.push_back(0);
  return w;
}

bool SameForm(const DEVMODEW& a, const DEVMODEW& b) {
  return a.dmSize == b.dmSize && a.dmDriverExtra == b.dmDriverExtra && a.dmDriverVersion == b.dmDriverVersion;
}

}  // namespace

bool InDriverCall() { return t_driverCalls > 0; }

std::vector<BYTE> DriverDefaultDevMode(std::u16string_view printerName, std::u16string_view driverName) {
  ConfigModule module(driverName);
  auto convert = module.Find<PFN_DrvConvertDevMode>("DrvConvertDevMode");
  if (!convert) return {};
  std::vector<WCHAR> name = Writable(printerName);
  // The size first, then the DEVMODE.
  LONG cb = 0;
  const DWORD saved = GetLastError();
  convert(name.data(), nullptr, nullptr, &cb, CDM_DRIVER_DEFAULT);
  std::vector<BYTE> out;
  if (cb > 0 && cb <= kMaxDriverDevModeBytes) {
    out.assign(static_cast<size_t>(cb), 0);
    LONG cbOut = cb;
    if (!convert(name.data(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &cbOut, CDM_DRIVER_DEFAULT))
      out.clear();
  }
  // Only a DEVMODE that lies within what the driver wrote is kept.
  if (!out.empty()) out.resize(DevModeBytes(out.data(), out.size()));
  SetLastError(saved);
  return out;
}

DWORD ConvertForPrinter(std::u16string_view printerName, std::u16string_view driverName, const DEVMODEW* dm,
                        size_t dmBytes, std::vector<BYTE>* out) {
  const auto* bytes = reinterpret_cast<const BYTE*>(dm);
  out->assign(bytes, bytes + dmBytes);
  if (InDriverCall()) return ERROR_SUCCESS;
  std::vector<BYTE> converted = DriverDefaultDevMode(printerName, driverName);
  if (converted.empty()) return ERROR_SUCCESS;
  DEVMODEW given, current;
  std::memcpy(&given, bytes, offsetof(DEVMODEW, dmFields));
  std::memcpy(&current, converted.data(), offsetof(DEVMODEW, dmFields));
  if (SameForm(given, current)) return ERROR_SUCCESS;
  ConfigModule module(driverName);
  auto convert = module.Find<PFN_DrvConvertDevMode>("DrvConvertDevMode");
  if (!convert) return ERROR_SUCCESS;
  // The input as its own copy: the driver reads it within its own sizes.
  std::vector<BYTE> input(bytes, bytes + dmBytes);
  std::vector<WCHAR> name = Writable(printerName);
  LONG cb = static_cast<LONG>(converted.size());
  if (!convert(name.data(), reinterpret_cast<DEVMODEW*>(input.data()), reinterpret_cast<DEVMODEW*>(converted.data()),
               &cb, CDM_CONVERT)) {
    const DWORD error = GetLastError();
    return error ? error : static_cast<DWORD>(ERROR_INVALID_PARAMETER);
  }
  const size_t n = DevModeBytes(converted.data(), converted.size());
  if (!n) return ERROR_INVALID_PARAMETER;
  converted.resize(n);
  *out = std::move(converted);
  return ERROR_SUCCESS;
}

DWORD ConvertForHandle(std::u16string_view printerName, std::u16string_view printerPath, const DEVMODEW* dm,
                       size_t dmBytes, std::vector<BYTE>* out) {
  std::u16string driver;
  KeyId key;
  if (zv::store::FindKey(Root::Machine, printerPath, &key) == ERROR_SUCCESS)
    driver = ReadString(key, u"Printer Driver").value_or(std::u16string());
  return ConvertForPrinter(printerName, driver, dm, dmBytes, out);
}

bool QueryPrint(HANDLE hPrinter, std::u16string_view driverName, DEVMODEW* dm, std::u16string* answer) {
  ConfigModule module(driverName);
  auto query = module.Find<PFN_DevQueryPrintEx>("DevQueryPrintEx");
  if (!query) return true;
  WCHAR text[256] = {};
  DEVQUERYPRINT_INFO info{};
  info.cbSize = sizeof info;
  info.Level = 1;
  info.hPrinter = hPrinter;
  info.pDevMode = dm;
  info.pszErrorStr = text;
  info.cchErrorStr = 256;
  const DWORD saved = GetLastError();
  const bool ok = query(&info) != FALSE;
  SetLastError(saved);
  text[255] = 0;
  if (answer) *answer = text;
  return ok;
}

void CallPrinterEvent(std::u16string_view printerName, std::u16string_view driverName, INT event) {
  ConfigModule module(driverName);
  auto call = module.Find<PFN_DrvPrinterEvent>("DrvPrinterEvent");
  if (!call) return;
  std::vector<WCHAR> name = Writable(printerName);
  const DWORD saved = GetLastError();
  // From Windows 7 on the initialisation of a new printer carries the token
  // of the user who adds it, for the driver to act for while it sets the
  // printer up; the token is the spooler's and is closed after the call.
  HANDLE token = nullptr;
  if (event == PRINTER_EVENT_INITIALIZE && zv::version::IsWin7OrLater())
    token = zv::identity::MakeUserToken(zv::identity::ImpersonatedUserName());
  if (!call(name.data(), event, 0, reinterpret_cast<LPARAM>(token)))
    OutputDebugStringA(("spooler: DrvPrinterEvent " + std::to_string(event) + " answered FALSE\n").c_str());
  if (token) CloseHandle(token);
  SetLastError(saved);
}

void CallDriverEvent(std::u16string_view driverName, DWORD event, LPBYTE driverInfo3) {
  ConfigModule module(driverName);
  auto call = module.Find<PFN_DrvDriverEvent>("DrvDriverEvent");
  if (!call) return;
  const DWORD saved = GetLastError();
  if (!call(event, 3, driverInfo3, 0))
    OutputDebugStringA(("spooler: DrvDriverEvent " + std::to_string(event) + " answered FALSE\n").c_str());
  SetLastError(saved);
}

void CallUpgradePrinter(std::u16string_view printerName, std::u16string_view driverName,
                        std::u16string_view oldDriverDirectory) {
  ConfigModule module(driverName);
  auto call = module.Find<PFN_DrvUpgradePrinter>("DrvUpgradePrinter");
  if (!call) return;
  std::vector<WCHAR> name = Writable(printerName), dir = Writable(oldDriverDirectory);
  DRIVER_UPGRADE_INFO_1 info{name.data(), dir.data()};
  const DWORD saved = GetLastError();
  if (!call(1, reinterpret_cast<LPBYTE>(&info)))
    OutputDebugStringA(("spooler: DrvUpgradePrinter answered FALSE, error " + std::to_string(GetLastError()) +
                        "\n").c_str());
  SetLastError(saved);
}

// Whether the printer's driver lets the job print (DevQueryPrintEx with the
// job's DEVMODE, the printer's when the job cannot be read); a job it
// refuses is held (paused) in the queue.
bool DriverLetsJobPrint(DWORD id, const std::u16string& printer) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(printer.c_str(), &h, nullptr)) return true;
  std::u16string driver;
  std::vector<BYTE> info;
  DEVMODEW* dm = nullptr;
  DWORD cb = 0;
  GetJobW(h, id, 2, nullptr, 0, &cb);
  if (cb >= sizeof(JOB_INFO_2W)) {
    info.assign(cb, 0);
    if (GetJobW(h, id, 2, info.data(), cb, &cb)) {
      const auto* j2 = reinterpret_cast<const JOB_INFO_2W*>(info.data());
      driver = zv::U16(j2->pDriverName);
      dm = j2->pDevMode;
    } else {
      info.clear();
    }
  }
  if (info.empty()) {
    cb = 0;
    GetPrinterW(h, 2, nullptr, 0, &cb);
    if (cb >= sizeof(PRINTER_INFO_2W)) {
      info.assign(cb, 0);
      if (!GetPrinterW(h, 2, info.data(), cb, &cb)) info.clear();
    }
    if (!info.empty()) {
      const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
      driver = zv::U16(p2->pDriverName);
      dm = p2->pDevMode;
    }
  }
  std::u16string answer;
  const bool ok = driver.empty() || QueryPrint(h, driver, dm, &answer);
  ClosePrinter(h);
  if (!ok) {
    MarkJob(id, JOB_STATUS_PAUSED, 0);
    OutputDebugStringA(("spooler: the driver holds job " + std::to_string(id) + ": " + zv::Utf16ToUtf8(answer) +
                        "\n").c_str());
  }
  return ok;
}

}  // namespace zv::spooler::detail

namespace zv::spooler {

bool GetDriverDefaultDevMode(std::u16string_view printerName, std::vector<BYTE>* out) {
  HANDLE h = nullptr;
  std::u16string name(printerName);
  if (!OpenPrinterW(name.c_str(), &h, nullptr)) return false;
  detail::PrinterPtr p = detail::LookupPrinter(h);
  std::u16string driver;
  detail::KeyId key;
  if (p && zv::store::FindKey(detail::Root::Machine, p->path, &key) == ERROR_SUCCESS)
    driver = detail::ReadString(key, u"Printer Driver").value_or(std::u16string());
  std::u16string shown = p ? p->name : name;
  ClosePrinter(h);
  *out = detail::DriverDefaultDevMode(shown, driver);
  if (out->empty()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  return true;
}

}  // namespace zv::spooler
