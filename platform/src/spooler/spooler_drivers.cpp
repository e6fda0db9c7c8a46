// Printer drivers: the driver records under Environments\Windows x64, the
// driver folder, GetPrinterDriverW and GetPrinterDriverDirectoryW.
#include <cstring>
#include <string>
#include <filesystem>
#include <system_error>

#include "platform/fs.h"
#include "platform/strings.h"
#include "platform/winddiui.h"
#include "fs_internal.h"
#include "spooler_internal.h"

namespace {

using namespace zv::spooler::detail;
namespace stdfs = std::filesystem;

constexpr DWORD kDriverVersion = 3;

std::u16string EnvironmentDirectory() { return zv::fs::SystemDirectory() + u"\\spool\\drivers\\x64"; }

// Makes the driver folder (and the environment folder above it) on first use.
// The folder the drivers' files are installed in.
std::u16string DriverFolder() { return EnvironmentDirectory() + u"\\3"; }

DWORD EnsureDriverDirectory(std::u16string* dir) {
  *dir = DriverFolder();
  stdfs::path host = zv::fs::ToHostPath(*dir);
  if (host.empty()) return ERROR_PATH_NOT_FOUND;
  std::error_code ec;
  stdfs::create_directories(host, ec);
  return ec ? zv::fs::ErrnoToWin32(ec.value()) : ERROR_SUCCESS;
}

// ERROR_SUCCESS for this machine's environment (null or empty = this one).
DWORD CheckEnvironment(LPCWSTR env) {
  if (zv::StrLen(env) == 0 || zv::EqualsI(env, ZV_PRINT_ENVIRONMENT)) return ERROR_SUCCESS;
  for (std::u16string_view known : {u"Windows NT x86", u"Windows 4.0", u"Windows IA64", u"Windows ARM64"})
    if (zv::EqualsI(env, known)) return ERROR_UNKNOWN_PRINTER_DRIVER;  // known, but nothing installed for it
  return ERROR_INVALID_ENVIRONMENT;
}

std::u16string FileName(std::u16string_view path) {
  size_t cut = path.find_last_of(u"\\/");
  return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

std::u16string DriverPath(std::u16string_view name) { return zv::store::JoinPath(zv::spooler::kDriversKey, name); }

bool UsableDriverName(std::u16string_view name) {
  return !name.empty() && name.size() <= 255 && name.find(u'\\') == std::u16string_view::npos;
}

struct DriverRecord {
  std::u16string name, driverPath, dataFile, configFile, helpFile, monitor, datatype;
  std::vector<std::u16string> dependentFiles;
};

LONG ReadDriver(std::u16string_view name, DriverRecord* d) {
  KeyId key;
  std::u16string stored;
  if (!UsableDriverName(name) || zv::store::FindKey(Root::Machine, DriverPath(name), &key, &stored) != ERROR_SUCCESS)
    return ERROR_UNKNOWN_PRINTER_DRIVER;
  // The files are named in the driver folder that installing the driver
  // made: reading the record names them without touching the folder.
  std::u16string dir = DriverFolder() + u'\\';
  auto file = [&](std::u16string_view value) {
    std::u16string f = ReadString(key, value).value_or(std::u16string());
    return f.empty() ? f : dir + f;
  };
  // The key's own spelling of the name: the last part of its stored path.
  const size_t cut = stored.find_last_of(u'\\');
  std::u16string spelled = cut == std::u16string::npos ? stored : stored.substr(cut + 1);
  d->name = zv::EqualsI(spelled, name) ? std::move(spelled) : std::u16string(name);
  d->driverPath = file(u"Driver");
  d->dataFile = file(u"Data File");
  d->configFile = file(u"Configuration File");
  d->helpFile = file(u"Help File");
  d->monitor = ReadString(key, u"Monitor").value_or(std::u16string());
  d->datatype = ReadString(key, u"Datatype").value_or(std::u16string());
  for (const std::u16string& f : ReadMultiString(key, u"Dependent Files")) d->dependentFiles.push_back(dir + f);
  return ERROR_SUCCESS;
}

void Fill(InfoBuilder& b, DWORD level, const DriverRecord& d) {
  if (level == 1) {
    b.String(offsetof(DRIVER_INFO_1W, pName), d.name);
    return;
  }
  // Level 3 starts with the fields of level 2.
  DRIVER_INFO_2W info{};
  info.cVersion = kDriverVersion;
  b.Put(0, info);
  b.String(offsetof(DRIVER_INFO_2W, pName), d.name);
  b.String(offsetof(DRIVER_INFO_2W, pEnvironment), ZV_PRINT_ENVIRONMENT);
  b.String(offsetof(DRIVER_INFO_2W, pDriverPath), d.driverPath);
  b.String(offsetof(DRIVER_INFO_2W, pDataFile), d.dataFile);
  b.String(offsetof(DRIVER_INFO_2W, pConfigFile), d.configFile);
  if (level == 2) return;
  b.String(offsetof(DRIVER_INFO_3W, pHelpFile), d.helpFile);
  b.MultiString(offsetof(DRIVER_INFO_3W, pDependentFiles), d.dependentFiles);
  b.String(offsetof(DRIVER_INFO_3W, pMonitorName), d.monitor);
  b.String(offsetof(DRIVER_INFO_3W, pDefaultDataType), d.datatype);
}

}  // namespace

namespace zv::spooler::detail {

bool DriverExists(std::u16string_view name) {
  KeyId key;
  return UsableDriverName(name) && zv::store::FindKey(Root::Machine, DriverPath(name), &key) == ERROR_SUCCESS;
}

std::u16string DriverConfigFile(std::u16string_view driverName) {
  DriverRecord d;
  const DWORD saved = GetLastError();
  const LONG rc = ReadDriver(driverName, &d);
  SetLastError(saved);
  return rc == ERROR_SUCCESS ? d.configFile : std::u16string();
}

}  // namespace zv::spooler::detail

// ---------------------------------------------------------------------------

BOOL GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded) {
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  if (DWORD rc = CheckEnvironment(pEnvironment)) return Fail(rc);
  size_t size = Level == 1 ? sizeof(DRIVER_INFO_1W) : Level == 2 ? sizeof(DRIVER_INFO_2W)
                : Level == 3 ? sizeof(DRIVER_INFO_3W) : 0;
  if (!size) return Fail(ERROR_INVALID_LEVEL);
  KeyId printerKey;
  if (zv::store::FindKey(Root::Machine, p->path, &printerKey) != ERROR_SUCCESS) return Fail(ERROR_INVALID_HANDLE);
  DriverRecord d;
  if (LONG rc = ReadDriver(ReadString(printerKey, u"Printer Driver").value_or(std::u16string()), &d))
    return Fail(static_cast<DWORD>(rc));
  InfoBuilder b(size);
  Fill(b, Level, d);
  return b.CopyOut(pDriverInfo, cbBuf, pcbNeeded);
}

BOOL GetPrinterDriverDirectoryW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  if (zv::StrLen(pName)) return Fail(ERROR_INVALID_NAME);  // only this machine
  if (DWORD rc = CheckEnvironment(pEnvironment)) return Fail(rc == ERROR_UNKNOWN_PRINTER_DRIVER ? ERROR_INVALID_ENVIRONMENT : rc);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  std::u16string dir;
  if (DWORD rc = EnsureDriverDirectory(&dir)) return Fail(rc);
  std::vector<BYTE> bytes = SzBytes(EnvironmentDirectory());
  *pcbNeeded = static_cast<DWORD>(bytes.size());
  if (!pDriverDirectory || cbBuf < bytes.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(pDriverDirectory, bytes.data(), bytes.size());
  return TRUE;
}

// ---------------------------------------------------------------------------

namespace zv::spooler {

std::u16string DriverDirectory() {
  std::u16string dir;
  EnsureDriverDirectory(&dir);
  return dir;
}

bool AddPrinterDriver(std::u16string_view name, std::u16string_view driverPath, std::u16string_view dataFile,
                      std::u16string_view configFile, const std::vector<std::u16string>& dependentFiles,
                      std::u16string_view helpFile) {
  std::u16string driver = FileName(driverPath), data = FileName(dataFile), config = FileName(configFile);
  if (!UsableDriverName(name) || driver.empty() || data.empty() || config.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::vector<std::u16string> dependents;
  for (const std::u16string& f : dependentFiles)
    if (std::u16string n = FileName(f); !n.empty()) dependents.push_back(n);
  const std::pair<std::u16string_view, std::vector<BYTE>> values[] = {
      {u"Driver", SzBytes(driver)},
      {u"Data File", SzBytes(data)},
      {u"Configuration File", SzBytes(config)},
      {u"Help File", SzBytes(FileName(helpFile))},
      {u"Monitor", SzBytes(u"")},
      {u"Datatype", SzBytes(u"")},
  };
  std::vector<BYTE> dependentBytes = MultiSzBytes(dependents);
  std::u16string path = DriverPath(name);
  const bool replaced = DriverExists(name);
  LONG rc = zv::store::Write([&](zv::store::Writer& w) {
    KeyId key;
    LONG r = w.CreateKey(Root::Machine, path, &key, nullptr);
    for (const auto& [valueName, bytes] : values)
      if (r == ERROR_SUCCESS) r = w.SetValue(key, valueName, REG_SZ, bytes.data(), bytes.size());
    if (r == ERROR_SUCCESS)
      r = w.SetValue(key, u"Dependent Files", REG_MULTI_SZ, dependentBytes.data(), dependentBytes.size());
    if (r == ERROR_SUCCESS) r = w.SetValue(key, u"Version", REG_DWORD, &kDriverVersion, sizeof kDriverVersion);
    return r;
  });
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return false;
  }
  // The driver's library learns that it was installed, and, when it replaced
  // a driver of that name, the printers that use it are upgraded.
  DriverRecord d;
  if (ReadDriver(name, &d) == ERROR_SUCCESS) {
    InfoBuilder b(sizeof(DRIVER_INFO_3W));
    Fill(b, 3, d);
    std::vector<BYTE> info(b.Size());
    DWORD cbNeeded = 0;
    if (b.CopyOut(info.data(), static_cast<DWORD>(info.size()), &cbNeeded))
      CallDriverEvent(d.name, DRIVER_EVENT_INITIALIZE, info.data());
    if (replaced) {
      const std::u16string folder = DriverDirectory();
      for (const std::u16string& printer : PrintersOfDriver(d.name)) CallUpgradePrinter(printer, d.name, folder);
    }
  }
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool DeletePrinterDriver(std::u16string_view name) {
  LONG rc = UsableDriverName(name) ? zv::store::DeleteKey(Root::Machine, DriverPath(name), true)
                                   : static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  if (rc != ERROR_SUCCESS) {
    SetLastError(rc == ERROR_FILE_NOT_FOUND ? ERROR_UNKNOWN_PRINTER_DRIVER : static_cast<DWORD>(rc));
    return false;
  }
  return true;
}

bool InstallDriverFiles(std::u16string_view driverName, const std::vector<std::filesystem::path>& hostFiles) {
  if (!DriverExists(driverName)) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  std::u16string dir;
  if (DWORD rc = EnsureDriverDirectory(&dir)) {
    SetLastError(rc);
    return false;
  }
  stdfs::path hostDir = zv::fs::ToHostPath(dir);
  for (const stdfs::path& source : hostFiles) {
    std::error_code ec;
    if (!stdfs::is_regular_file(source, ec)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return false;
    }
    std::string name = source.filename().string();
    // A file of the same name in other letter case gives way to the new one.
    for (const stdfs::directory_entry& e : stdfs::directory_iterator(hostDir, ec)) {
      std::string existing = e.path().filename().string();
      if (existing != name && zv::EqualsI(zv::Utf8ToUtf16(existing), zv::Utf8ToUtf16(name)))
        stdfs::remove(e.path(), ec);
    }
    // Copied beside its place and renamed over the old file, so that a
    // process that has the old library loaded keeps its (unchanged) image
    // and no library is ever loaded half written.
    if (int e = zv::fs::ReplaceWithCopy(source, hostDir / name)) {
      // A full disk says so; only a refusal is "access denied".
      SetLastError(zv::fs::ErrnoToWin32(e));
      return false;
    }
  }
  return true;
}

}  // namespace zv::spooler
