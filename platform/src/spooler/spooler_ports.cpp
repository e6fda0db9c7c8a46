// Ports: the built-in local ports and the ports of the monitors under
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors, listed
// by EnumPortsW/A.
#include "platform/strings.h"
#include "spooler_internal.h"

namespace {

using namespace zv::spooler::detail;

constexpr std::u16string_view kMonitorsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
constexpr std::u16string_view kLocalMonitor = u"Local Port";

struct Port {
  std::u16string name, monitor, description;
};

bool UsableName(std::u16string_view s) { return !s.empty() && s.size() <= 255 && s.find(u'\\') == s.npos; }

std::u16string PortPath(std::u16string_view monitor, std::u16string_view port) {
  return zv::store::JoinPath(zv::store::JoinPath(zv::store::JoinPath(kMonitorsKey, monitor), u"Ports"), port);
}

// Every port of this machine: the built-in ones, then each monitor's ports in
// key order.
std::vector<Port> AllPorts() {
  std::vector<Port> ports = {{u"LPT1:", std::u16string(kLocalMonitor), std::u16string(kLocalMonitor)},
                             {u"FILE:", std::u16string(kLocalMonitor), std::u16string(kLocalMonitor)}};
  KeyId monitors;
  if (zv::store::FindKey(Root::Machine, kMonitorsKey, &monitors) != ERROR_SUCCESS) return ports;
  std::u16string monitor;
  for (DWORD i = 0; zv::store::EnumSubKey(monitors, i, &monitor, nullptr) == ERROR_SUCCESS; ++i) {
    KeyId portsKey;
    std::u16string portsPath = zv::store::JoinPath(zv::store::JoinPath(kMonitorsKey, monitor), u"Ports");
    if (zv::store::FindKey(Root::Machine, portsPath, &portsKey) != ERROR_SUCCESS) continue;
    std::u16string port;
    for (DWORD j = 0; zv::store::EnumSubKey(portsKey, j, &port, nullptr) == ERROR_SUCCESS; ++j) {
      KeyId key;
      std::u16string description = monitor;  // a port without its own description shows its monitor's name
      if (zv::store::FindKey(Root::Machine, zv::store::JoinPath(portsPath, port), &key) == ERROR_SUCCESS)
        if (std::optional<std::u16string> d = ReadString(key, u"Description"); d && !d->empty()) description = *d;
      ports.push_back({port, monitor, description});
    }
  }
  return ports;
}

BOOL EnumImpl(bool ansi, std::u16string_view server, DWORD level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded,
              LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (!server.empty() && !IsConnectionServer(server) && !IsLocalServer(server)) return Fail(ERROR_INVALID_NAME);
  if (level != 1 && level != 2) return Fail(ERROR_INVALID_LEVEL);
  std::vector<Port> ports = AllPorts();
  // The A and W records have the same layout.
  size_t size = level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
  InfoBuilder b(size * ports.size());
  auto str = [&](size_t field, const std::u16string& s) {
    if (ansi)
      b.AnsiString(field, zv::store::WideToAnsi(s));
    else
      b.String(field, s);
  };
  for (size_t i = 0; i < ports.size(); ++i) {
    size_t base = i * size;
    if (level == 1) {
      str(base + offsetof(PORT_INFO_1W, pName), ports[i].name);
      continue;
    }
    PORT_INFO_2W info{};
    info.fPortType = PORT_TYPE_WRITE | PORT_TYPE_READ;
    b.Put(base, info);
    str(base + offsetof(PORT_INFO_2W, pPortName), ports[i].name);
    str(base + offsetof(PORT_INFO_2W, pMonitorName), ports[i].monitor);
    str(base + offsetof(PORT_INFO_2W, pDescription), ports[i].description);
  }
  if (!b.CopyOut(pPort, cbBuf, pcbNeeded)) return FALSE;
  *pcReturned = static_cast<DWORD>(ports.size());
  return TRUE;
}

}  // namespace

namespace zv::spooler::detail {

bool PortExists(std::u16string_view name) {
  for (const Port& p : AllPorts())
    if (zv::EqualsI(p.name, name)) return true;
  return false;
}

}  // namespace zv::spooler::detail

BOOL EnumPortsW(LPCWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return EnumImpl(false, pName ? std::u16string_view(pName) : std::u16string_view(), Level, pPort, cbBuf, pcbNeeded,
                  pcReturned);
}

BOOL EnumPortsA(LPCSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  const std::u16string server = pName ? zv::store::AnsiToWide(pName) : std::u16string();
  return EnumImpl(true, server, Level, pPort, cbBuf, pcbNeeded, pcReturned);
}

namespace zv::spooler {

bool AddPort(std::u16string_view name, std::u16string_view monitor, std::u16string_view description) {
  if (!UsableName(name) || !UsableName(monitor)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (PortExists(name)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  std::vector<BYTE> text = SzBytes(description);
  std::u16string path = PortPath(monitor, name);
  LONG rc = zv::store::Write([&](zv::store::Writer& w) {
    KeyId key;
    LONG r = w.CreateKey(Root::Machine, path, &key, nullptr);
    return r == ERROR_SUCCESS ? w.SetValue(key, u"Description", REG_SZ, text.data(), text.size()) : r;
  });
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return false;
  }
  return true;
}

bool DeletePort(std::u16string_view name) {
  for (const Port& p : AllPorts()) {
    if (!zv::EqualsI(p.name, name)) continue;
    if (p.monitor == kLocalMonitor && (p.name == u"LPT1:" || p.name == u"FILE:")) break;  // built in
    LONG rc = zv::store::DeleteKey(Root::Machine, PortPath(p.monitor, p.name), true);
    if (rc == ERROR_SUCCESS) return true;
    SetLastError(static_cast<DWORD>(rc));
    return false;
  }
  SetLastError(ERROR_UNKNOWN_PORT);
  return false;
}

}  // namespace zv::spooler
