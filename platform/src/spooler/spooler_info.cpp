// Printer information: GetPrinterW, SetPrinterW and EnumPrintersW over the
// printer keys, the global DEVMODE ("Default DevMode") and the per-user
// DEVMODEs (HKEY_CURRENT_USER\Printers\DevModePerUser).
#include <cstring>

#include "platform/strings.h"
#include "spooler_internal.h"

namespace {

using namespace zv::spooler::detail;

constexpr DWORD kMinutesPerDay = 24 * 60;

struct PrinterRecord {
  bool connection = false;
  std::u16string name, server, shareName, port, driver, comment, location, sepFile, printProcessor, datatype,
      parameters;
  std::vector<BYTE> devMode;  // the global default; empty when there is none
  DWORD attributes = 0, priority = DEF_PRIORITY, defaultPriority = 0, startTime = 0, untilTime = 0, status = 0,
        dnsTimeout = 15000, txTimeout = 45000;
};

// The DEVMODE part of stored data, or nothing when it is not a DEVMODE.
std::vector<BYTE> DevModeOf(std::optional<std::vector<BYTE>> data) {
  if (!data) return {};
  size_t n = DevModeBytes(data->data(), data->size());
  data->resize(n);
  return std::move(*data);
}

// The kind bits follow what the printer is, whatever was stored.
DWORD KindAttributes(DWORD attributes, bool connection) {
  attributes &= ~(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_NETWORK);
  return attributes | (connection ? PRINTER_ATTRIBUTE_NETWORK : PRINTER_ATTRIBUTE_LOCAL);
}

LONG ReadPrinter(const PrinterHandle& p, PrinterRecord* r) {
  KeyId key;
  LONG rc = zv::store::FindKey(Root::Machine, p.path, &key);
  if (rc != ERROR_SUCCESS) return rc == ERROR_FILE_NOT_FOUND ? static_cast<LONG>(ERROR_INVALID_HANDLE) : rc;
  auto text = [&](std::u16string_view name, std::u16string_view fallback = {}) {
    return ReadString(key, name).value_or(std::u16string(fallback));
  };
  r->connection = p.connection;
  r->name = p.name;
  if (p.connection) {
    PrinterName parsed;
    ParsePrinterName(p.name, &parsed);
    r->server = parsed.server;
  } else {
    // On a cluster node the printers are those of the clustered spooler,
    // which the cluster's network name serves.
    r->server = ClusterServerName();
  }
  r->shareName = text(u"Share Name");
  r->port = text(u"Port");
  r->driver = text(u"Printer Driver");
  r->comment = text(u"Description");
  r->location = text(u"Location");
  r->sepFile = text(u"Separator File");
  r->printProcessor = text(u"Print Processor", u"winprint");
  r->datatype = text(u"Datatype", u"RAW");
  r->parameters = text(u"Parameters");
  r->devMode = DevModeOf(ReadBinary(key, kDefaultDevModeValue));
  r->attributes = KindAttributes(ReadDword(key, u"Attributes").value_or(0), p.connection);
  r->priority = ReadDword(key, u"Priority").value_or(DEF_PRIORITY);
  r->defaultPriority = ReadDword(key, u"Default Priority").value_or(0);
  r->startTime = ReadDword(key, u"StartTime").value_or(0);
  r->untilTime = ReadDword(key, u"UntilTime").value_or(0);
  r->status = ReadDword(key, u"Status").value_or(0);
  r->dnsTimeout = ReadDword(key, u"dnsTimeout").value_or(15000);
  r->txTimeout = ReadDword(key, u"txTimeout").value_or(45000);
  return ERROR_SUCCESS;
}

// ---- per-user DEVMODEs --------------------------------------------------------

std::u16string UserDevModesPath() {
  return zv::store::JoinPath(zv::store::CurrentUserName(), zv::spooler::kPerUserDevModesKey);
}

std::vector<BYTE> ReadUserDevMode(std::u16string_view printer) {
  KeyId key;
  if (zv::store::FindKey(Root::Users, UserDevModesPath(), &key) != ERROR_SUCCESS) return {};
  return DevModeOf(ReadBinary(key, printer));
}

LONG WriteUserDevMode(std::u16string_view printer, const void* dm, size_t size) {
  KeyId key;
  LONG rc = zv::store::CreateKey(Root::Users, UserDevModesPath(), &key, nullptr);
  return rc == ERROR_SUCCESS ? zv::store::SetValue(key, printer, REG_BINARY, dm, size) : rc;
}

LONG DeleteUserDevMode(std::u16string_view printer) {
  KeyId key;
  if (zv::store::FindKey(Root::Users, UserDevModesPath(), &key) != ERROR_SUCCESS) return ERROR_SUCCESS;
  LONG rc = zv::store::DeleteValue(key, printer);
  return rc == ERROR_FILE_NOT_FOUND || rc == ERROR_KEY_DELETED ? ERROR_SUCCESS : rc;
}

// ---- filling the levels ---------------------------------------------------------

size_t RecordSize(DWORD level) {
  switch (level) {
    case 1: return sizeof(PRINTER_INFO_1W);
    case 2: return sizeof(PRINTER_INFO_2W);
    case 4: return sizeof(PRINTER_INFO_4W);
    case 5: return sizeof(PRINTER_INFO_5W);
    case 8: return sizeof(PRINTER_INFO_8W);
    case 9: return sizeof(PRINTER_INFO_9W);
    default: return 0;
  }
}

void Fill(InfoBuilder& b, size_t base, DWORD level, const PrinterRecord& r) {
  auto str = [&](size_t field, std::u16string_view s) { b.String(base + field, s); };
  auto devMode = [&](size_t field, const std::vector<BYTE>& dm) {
    if (!dm.empty()) b.Blob(base + field, dm.data(), dm.size());
  };
  switch (level) {
    case 1: {
      PRINTER_INFO_1W info{};
      info.Flags = PRINTER_ENUM_ICON8;
      b.Put(base, info);
      str(offsetof(PRINTER_INFO_1W, pDescription), r.name + u"," + r.driver + u"," + r.location);
      str(offsetof(PRINTER_INFO_1W, pName), r.name);
      str(offsetof(PRINTER_INFO_1W, pComment), r.comment);
      break;
    }
    case 2: {
      PRINTER_INFO_2W info{};
      info.Attributes = r.attributes;
      info.Priority = r.priority;
      info.DefaultPriority = r.defaultPriority;
      info.StartTime = r.startTime;
      info.UntilTime = r.untilTime;
      info.Status = r.status;
      b.Put(base, info);
      if (!r.server.empty()) str(offsetof(PRINTER_INFO_2W, pServerName), r.server);
      str(offsetof(PRINTER_INFO_2W, pPrinterName), r.name);
      str(offsetof(PRINTER_INFO_2W, pShareName), r.shareName);
      str(offsetof(PRINTER_INFO_2W, pPortName), r.port);
      str(offsetof(PRINTER_INFO_2W, pDriverName), r.driver);
      str(offsetof(PRINTER_INFO_2W, pComment), r.comment);
      str(offsetof(PRINTER_INFO_2W, pLocation), r.location);
      devMode(offsetof(PRINTER_INFO_2W, pDevMode), r.devMode);
      str(offsetof(PRINTER_INFO_2W, pSepFile), r.sepFile);
      str(offsetof(PRINTER_INFO_2W, pPrintProcessor), r.printProcessor);
      str(offsetof(PRINTER_INFO_2W, pDatatype), r.datatype);
      str(offsetof(PRINTER_INFO_2W, pParameters), r.parameters);
      break;
    }
    case 4: {
      PRINTER_INFO_4W info{};
      info.Attributes = r.attributes;
      b.Put(base, info);
      str(offsetof(PRINTER_INFO_4W, pPrinterName), r.name);
      if (r.connection) str(offsetof(PRINTER_INFO_4W, pServerName), r.server);
      break;
    }
    case 5: {
      PRINTER_INFO_5W info{};
      info.Attributes = r.attributes;
      info.DeviceNotSelectedTimeout = r.dnsTimeout;
      info.TransmissionRetryTimeout = r.txTimeout;
      b.Put(base, info);
      str(offsetof(PRINTER_INFO_5W, pPrinterName), r.name);
      str(offsetof(PRINTER_INFO_5W, pPortName), r.port);
      break;
    }
    case 8: devMode(offsetof(PRINTER_INFO_8W, pDevMode), r.devMode); break;
    case 9: devMode(offsetof(PRINTER_INFO_9W, pDevMode), ReadUserDevMode(r.name)); break;
    default: break;
  }
}

// ---- SetPrinter -----------------------------------------------------------------

std::u16string Text(LPCWSTR s) { return zv::U16(s); }

struct NewValue {
  std::u16string_view name;
  DWORD type;
  std::vector<BYTE> data;
};

NewValue Sz(std::u16string_view name, std::u16string_view text) { return {name, REG_SZ, SzBytes(text)}; }

// Writes values of the printer's key in one transaction.
LONG WritePrinterValues(const PrinterHandle& p, const std::vector<NewValue>& values,
                        const std::vector<std::pair<std::u16string_view, DWORD>>& numbers) {
  return zv::store::Write([&](zv::store::Writer& w) {
    KeyId key;
    LONG r = w.FindKey(Root::Machine, p.path, &key);
    if (r == ERROR_FILE_NOT_FOUND) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    for (const NewValue& v : values)
      if (r == ERROR_SUCCESS) r = w.SetValue(key, v.name, v.type, v.data.data(), v.data.size());
    for (const auto& [name, number] : numbers)
      if (r == ERROR_SUCCESS) r = w.SetValue(key, name, REG_DWORD, &number, sizeof number);
    return r;
  });
}

DWORD SetLevel2(const PrinterHandle& p, const PRINTER_INFO_2W& info) {
  PrinterRecord current;
  if (LONG rc = ReadPrinter(p, &current)) return static_cast<DWORD>(rc);
  if (!info.pPrinterName || !info.pDriverName || !info.pPortName || !*info.pDriverName || !*info.pPortName)
    return ERROR_INVALID_PARAMETER;
  if (!zv::EqualsI(info.pPrinterName, current.name)) return ERROR_INVALID_PRINTER_NAME;  // no renaming here
  if (!zv::EqualsI(info.pDriverName, current.driver) && !DriverExists(info.pDriverName))
    return ERROR_UNKNOWN_PRINTER_DRIVER;
  if (!zv::EqualsI(info.pPortName, current.port) && !PortExists(info.pPortName)) return ERROR_UNKNOWN_PORT;
  size_t dmBytes = 0;
  if (info.pDevMode && !(dmBytes = CallerDevModeBytes(info.pDevMode))) return ERROR_INVALID_PARAMETER;
  if ((info.Attributes & PRINTER_ATTRIBUTE_SHARED) && zv::StrLen(info.pShareName) == 0)
    return ERROR_INVALID_SHARENAME;
  if (info.Priority < MIN_PRIORITY || info.Priority > MAX_PRIORITY || info.DefaultPriority > MAX_PRIORITY)
    return ERROR_INVALID_PRIORITY;
  if (info.StartTime >= kMinutesPerDay || info.UntilTime >= kMinutesPerDay) return ERROR_INVALID_PARAMETER;

  std::u16string datatype = zv::StrLen(info.pDatatype) ? Text(info.pDatatype) : u"RAW";
  std::u16string processor = zv::StrLen(info.pPrintProcessor) ? Text(info.pPrintProcessor) : u"winprint";
  std::vector<NewValue> values = {
      Sz(u"Share Name", Text(info.pShareName)),   Sz(u"Port", Text(info.pPortName)),
      Sz(u"Printer Driver", Text(info.pDriverName)), Sz(u"Description", Text(info.pComment)),
      Sz(u"Location", Text(info.pLocation)),       Sz(u"Separator File", Text(info.pSepFile)),
      Sz(u"Print Processor", processor),           Sz(u"Datatype", datatype),
      Sz(u"Parameters", Text(info.pParameters)),
  };
  if (dmBytes) {
    std::vector<BYTE> stored;
    if (DWORD rc = ConvertForPrinter(current.name, current.driver, info.pDevMode, dmBytes, &stored)) return rc;
    values.push_back({kDefaultDevModeValue, REG_BINARY, std::move(stored)});
  }
  return static_cast<DWORD>(WritePrinterValues(p, values,
                                               {{u"Attributes", KindAttributes(info.Attributes, p.connection)},
                                                {u"Priority", info.Priority},
                                                {u"Default Priority", info.DefaultPriority},
                                                {u"StartTime", info.StartTime},
                                                {u"UntilTime", info.UntilTime}}));
}

DWORD Control(const PrinterHandle& p, DWORD command, const BYTE* pPrinter) {
  PrinterRecord current;
  if (LONG rc = ReadPrinter(p, &current)) return static_cast<DWORD>(rc);
  DWORD status = current.status;
  switch (command) {
    case PRINTER_CONTROL_PAUSE: status |= PRINTER_STATUS_PAUSED; break;
    case PRINTER_CONTROL_RESUME: status &= ~PRINTER_STATUS_PAUSED; break;
    case PRINTER_CONTROL_PURGE: return ERROR_SUCCESS;  // no queued jobs are kept here
    case PRINTER_CONTROL_SET_STATUS:
      if (!pPrinter) return ERROR_INVALID_PARAMETER;
      std::memcpy(&status, pPrinter, sizeof status);
      break;
    default: return ERROR_INVALID_PRINTER_COMMAND;
  }
  return static_cast<DWORD>(WritePrinterValues(p, {}, {{u"Status", status}}));
}

DWORD SetImpl(HANDLE hPrinter, DWORD level, LPBYTE pPrinter, DWORD command) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return ERROR_INVALID_HANDLE;
  if (level == 0) {
    if (!CanAdminister(*p)) return ERROR_ACCESS_DENIED;
    return Control(*p, command, pPrinter);
  }
  if (level != 2 && level != 8 && level != 9) return ERROR_INVALID_LEVEL;
  if (command != 0 || !pPrinter) return ERROR_INVALID_PARAMETER;
  if (level != 9 && !CanAdminister(*p)) return ERROR_ACCESS_DENIED;
  if (level == 2) {
    PRINTER_INFO_2W info;
    std::memcpy(&info, pPrinter, sizeof info);
    return SetLevel2(*p, info);
  }
  LPDEVMODEW dm;
  std::memcpy(&dm, pPrinter, sizeof dm);  // both levels hold just the DEVMODE pointer
  size_t dmBytes = CallerDevModeBytes(dm);
  if (dm && !dmBytes) return ERROR_INVALID_PARAMETER;
  PrinterRecord current;
  if (LONG rc = ReadPrinter(*p, &current)) return static_cast<DWORD>(rc);
  std::vector<BYTE> stored;
  if (dm)
    if (DWORD rc = ConvertForPrinter(current.name, current.driver, dm, dmBytes, &stored)) return rc;
  if (level == 9) {
    return static_cast<DWORD>(dm ? WriteUserDevMode(current.name, stored.data(), stored.size())
                                 : DeleteUserDevMode(current.name));
  }
  if (!dm) return ERROR_INVALID_PARAMETER;
  return static_cast<DWORD>(WritePrinterValues(*p, {{kDefaultDevModeValue, REG_BINARY, std::move(stored)}}, {}));
}

}  // namespace

// ---------------------------------------------------------------------------

BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  size_t size = RecordSize(Level);
  if (!size) return Fail(ERROR_INVALID_LEVEL);
  PrinterRecord r;
  if (LONG rc = ReadPrinter(*p, &r)) return Fail(static_cast<DWORD>(rc));
  // A printer that stores no default has its driver's.
  if ((Level == 2 || Level == 8) && r.devMode.empty()) r.devMode = DriverDefaultDevMode(r.name, r.driver);
  InfoBuilder b(size);
  Fill(b, 0, Level, r);
  return b.CopyOut(pPrinter, cbBuf, pcbNeeded);
}

BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  DWORD rc = SetImpl(hPrinter, Level, pPrinter, Command);
  return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

BOOL EnumPrintersW(DWORD Flags, LPCWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if ((Flags & PRINTER_ENUM_NAME) && zv::StrLen(Name)) return Fail(ERROR_INVALID_NAME);  // only this machine
  if (Level != 1 && Level != 2 && Level != 4 && Level != 5) return Fail(ERROR_INVALID_LEVEL);
  std::vector<std::u16string> names;
  if (Flags & PRINTER_ENUM_LOCAL) {
    names = zv::spooler::ListPrinters();
    if (DWORD rc = GetLastError()) return Fail(rc);
  }
  if (Flags & PRINTER_ENUM_CONNECTIONS) {
    for (std::u16string& c : zv::spooler::ListConnections()) names.push_back(std::move(c));
    if (DWORD rc = GetLastError()) return Fail(rc);
  }

  std::vector<PrinterRecord> records;
  for (const std::u16string& name : names) {
    PrinterName parsed;
    if (!ParsePrinterName(name, &parsed)) continue;
    PrinterHandle p;
    p.connection = parsed.connection;
    p.path = PrinterPath(parsed.keyName);
    p.name = name;
    KeyId key;
    if (zv::store::FindKey(Root::Machine, p.path, &key) != ERROR_SUCCESS) continue;  // deleted meanwhile
    if (std::optional<std::u16string> stored = ReadString(key, u"Name"); stored && zv::EqualsI(*stored, name))
      p.name = *stored;
    PrinterRecord r;
    if (ReadPrinter(p, &r) != ERROR_SUCCESS) continue;
    // As GetPrinterW: a printer that stores no default has its driver's.
    if (Level == 2 && r.devMode.empty()) r.devMode = DriverDefaultDevMode(r.name, r.driver);
    records.push_back(std::move(r));
  }
  size_t size = RecordSize(Level);
  InfoBuilder b(size * records.size());
  for (size_t i = 0; i < records.size(); ++i) Fill(b, i * size, Level, records[i]);
  if (!b.CopyOut(pPrinterEnum, cbBuf, pcbNeeded)) return FALSE;
  *pcReturned = static_cast<DWORD>(records.size());
  return TRUE;
}
