// The transceive interface (XcvDataW) and the "Standard TCP/IP Port"
// monitor's commands.
#include <cstring>

#include "platform/ip_text.h"
#include "platform/strings.h"
#include "spooler_internal.h"

namespace {

using namespace zv::spooler::detail;

constexpr std::u16string_view kMonitorsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
constexpr std::u16string_view kStandardTcp = kStandardTcpMonitorName;

// JoinPath nests the pieces, so the port name becomes the last part of the key path below the
// monitor's Ports key. AddStandardPort writes there and PortAddress reads there, so both have to
// build the path through this function.
std::u16string StandardPortPath(std::u16string_view port) {
  return zv::store::JoinPath(zv::store::JoinPath(zv::store::JoinPath(kMonitorsKey, kStandardTcp), u"Ports"), port);
}

// The text of a fixed field, or nothing when it has no terminator.
std::optional<std::u16string> FieldText(const WCHAR* field, size_t chars) {
  size_t n = zv::StrLenN(field, chars);
  // A length equal to the field's size means no NUL was found inside it. A 64-unit port name field
  // therefore holds at most 63 characters.
  if (n >= chars) return std::nullopt;
  return std::u16string(field, n);
}

// An IPv4 literal, alone or with ":port".
bool IsIpv4Address(std::u16string_view text) {
  std::array<BYTE, 4> a{};
  size_t used = 0;
  if (!zv::iptext::ParseIpv4Prefix(text, true, &a, &used)) return false;
  if (used == text.size()) return true;
  if (text[used] != u':' || used + 1 == text.size()) return false;
  for (size_t i = used + 1; i < text.size(); ++i)
    if (text[i] < u'0' || text[i] > u'9') return false;
  return true;
}

// Checks a PORT_DATA_1 and stores its fields as values of a new port key. The result is an error
// code that XcvDataW passes on as the command's status; the last error is not set here.
DWORD AddStandardPort(const BYTE* input, DWORD cbInput) {
  if (!input || cbInput < sizeof(PORT_DATA_1)) return ERROR_INVALID_PARAMETER;
  PORT_DATA_1 data;
  // The input is a plain byte pointer with no promise of alignment, so the structure is copied out
  // instead of being read in place.
  std::memcpy(&data, input, sizeof data);
  std::optional<std::u16string> name = FieldText(data.sztPortName, 64);
  std::optional<std::u16string> host = FieldText(data.sztHostAddress, 49);
  std::optional<std::u16string> community = FieldText(data.sztSNMPCommunity, 33);
  std::optional<std::u16string> queue = FieldText(data.sztQueue, 33);
  // The name becomes one part of a registry path, so a backslash in it would put the port's values
  // in a deeper key.
  if (!name || !host || !community || !queue || name->empty() || host->empty() ||
      name->find(u'\\') != std::u16string::npos || name->find(u',') != std::u16string::npos)
    return ERROR_INVALID_PARAMETER;
  if (data.dwVersion != 1 || (data.dwProtocol != kProtocolRawTcp && data.dwProtocol != kProtocolLpr))
    return ERROR_INVALID_PARAMETER;
  if (PortExists(*name)) return ERROR_ALREADY_EXISTS;
  // Decides which of HostName and IPAddress gets the host text below; the other is written empty.
  // A literal with a port is stored whole.
  const bool literal = IsIpv4Address(*host);
  auto sz = [](std::u16string_view s) { return SzBytes(s); };
  LONG rc = zv::store::Write([&](zv::store::Writer& w) {
    KeyId key;
    LONG r = w.CreateKey(Root::Machine, StandardPortPath(*name), &key, nullptr);
    // Both helpers do nothing once r holds an error, so the first failure is the one returned from
    // the write.
    auto text = [&](std::u16string_view value, std::u16string_view s) {
      std::vector<BYTE> b = sz(s);
      if (r == ERROR_SUCCESS) r = w.SetValue(key, value, REG_SZ, b.data(), b.size());
    };
    auto dword = [&](std::u16string_view value, DWORD v) {
      if (r == ERROR_SUCCESS) r = w.SetValue(key, value, REG_DWORD, &v, sizeof v);
    };
    dword(u"Protocol", data.dwProtocol);
    dword(u"Version", data.dwVersion);
    text(u"HostName", literal ? u"" : *host);
    text(u"IPAddress", literal ? *host : u"");
    text(u"HWAddress", u"");
    dword(u"PortNumber", data.dwPortNumber);
    text(u"SNMP Community", *community);
    dword(u"SNMP Enabled", data.dwSNMPEnabled);
    dword(u"SNMP Index", data.dwSNMPDevIndex);
    text(u"Queue", *queue);
    dword(u"Double Spool", data.dwDoubleSpool);
    return r;
  });
  return static_cast<DWORD>(rc);
}

// Returns HostName when it has text and IPAddress otherwise, matching the way AddStandardPort
// fills just one of them.
DWORD PortAddress(std::u16string_view port, BYTE* out, DWORD cbOut, DWORD* pcbNeeded) {
  KeyId key;
  if (zv::store::FindKey(Root::Machine, StandardPortPath(port), &key) != ERROR_SUCCESS) return ERROR_NOT_SUPPORTED;
  std::u16string address = ReadString(key, u"HostName").value_or(u"");
  if (address.empty()) address = ReadString(key, u"IPAddress").value_or(u"");
  const DWORD cb = static_cast<DWORD>((address.size() + 1) * sizeof(char16_t));
  *pcbNeeded = cb;
  if (!out || cbOut < cb) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(out, address.c_str(), cb);
  return ERROR_SUCCESS;
}

}  // namespace

namespace zv::spooler::detail {

// Splits at the first comma into a server part and an object part. On success exactly one output
// is filled, and XcvDataW later tells the two kinds apart by which string is not empty.
bool ParseXcvName(std::u16string_view name, std::u16string* pMonitor, std::u16string* pPort) {
  const size_t comma = name.find(u',');
  if (comma == std::u16string_view::npos) return false;
  std::u16string_view server = name.substr(0, comma), rest = name.substr(comma + 1);
  // An empty server part is accepted; otherwise it needs two backslashes and at least one more
  // character.
  if (!server.empty() && (server.size() < 3 || server[0] != u'\\' || server[1] != u'\\')) return false;
  constexpr std::u16string_view kMonitor = u"XcvMonitor ", kPort = u"XcvPort ";
  // The prefix includes its trailing space, and the strict size test demands a name after it, so
  // "XcvMonitor " alone is refused.
  if (rest.size() > kMonitor.size() && zv::EqualsI(rest.substr(0, kMonitor.size()), kMonitor)) {
    *pMonitor = std::u16string(rest.substr(kMonitor.size()));
    return true;
  }
  if (rest.size() > kPort.size() && zv::EqualsI(rest.substr(0, kPort.size()), kPort)) {
    *pPort = std::u16string(rest.substr(kPort.size()));
    return true;
  }
  return false;
}

bool XcvMonitorKnown(std::u16string_view monitor) {
  // The standard monitor is built in and counts as known even with no key under Monitors.
  if (zv::EqualsI(monitor, kStandardTcp)) return true;
  KeyId key;
  return zv::store::FindKey(Root::Machine, zv::store::JoinPath(kMonitorsKey, monitor), &key) == ERROR_SUCCESS;
}

}  // namespace zv::spooler::detail

// TRUE means that the call was well formed, not that the command worked. An AddPort without
// administer access returns TRUE with ERROR_ACCESS_DENIED in *pdwStatus.
BOOL XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
              DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus) {
  PrinterPtr p = LookupHandle(hXcv);
  // An ordinary printer handle has neither Xcv name and is refused as invalid.
  if (!p || (p->xcvMonitor.empty() && p->xcvPort.empty())) return Fail(ERROR_INVALID_HANDLE);
  if (!pszDataName || !pcbOutputNeeded || !pdwStatus) return Fail(ERROR_INVALID_PARAMETER);
  *pcbOutputNeeded = 0;
  const std::u16string_view command(pszDataName, zv::StrLen(pszDataName));
  // Stays in place for a command that no branch below recognises. Command names are compared with
  // case, the monitor name without.
  DWORD status = ERROR_INVALID_FUNCTION;
  if (!p->xcvMonitor.empty()) {
    if (zv::EqualsI(p->xcvMonitor, kStandardTcp) && command == u"AddPort")
      status = (p->access & SERVER_ACCESS_ADMINISTER) ? AddStandardPort(pInputData, cbInputData) : ERROR_ACCESS_DENIED;
  } else if (command == u"IPAddress" || command == u"HostAddress") {
    status = PortAddress(p->xcvPort, pOutputData, cbOutputData, pcbOutputNeeded);
  }
  *pdwStatus = status;
  return TRUE;
}
