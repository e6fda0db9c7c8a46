// The raw TCP port monitor: each port is a TCP line to a printer's raw port
// (and, when configured, a control channel for device queries).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "platform/printmonitor.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "spooler/spooler_internal.h"
#include "tcp_control_reply.h"

namespace {

using Clock = std::chrono::steady_clock;
using zv::printmonitor::kMonitorsKey;
using zv::printmonitor::kTcpMonitorName;

constexpr DWORD kDefaultWriteTimeout = 60000;
constexpr DWORD kConnectTimeout = 5000;
constexpr DWORD kControlTimeout = 5000;

// One TCP connection; closed when the last user lets go of it.
struct Line {
  int fd = -1;
  ~Line() {
    if (fd >= 0) ::close(fd);
  }
};
using LinePtr = std::shared_ptr<Line>;

struct Port {
  std::u16string name;
  std::string address, control;
  std::mutex mutex;  // guards line and the time-outs
  LinePtr line;
  DWORD readTimeout = 0;
  DWORD writeTimeout = kDefaultWriteTimeout;
  int wake[2] = {-1, -1};  // ClosePort writes here to end a waiting read
  std::atomic<bool> closing{false};

  ~Port() {
    for (int fd : wake)
      if (fd >= 0) ::close(fd);
  }
};
using PortPtr = std::shared_ptr<Port>;

std::mutex g_portsMutex;
std::map<HANDLE, PortPtr>& Ports() {
  static auto* ports = new std::map<HANDLE, PortPtr>;
  return *ports;
}

PortPtr Find(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_portsMutex);
  auto it = Ports().find(h);
  return it == Ports().end() ? nullptr : it->second;
}

BOOL Fail(DWORD e) {
  SetLastError(e);
  return FALSE;
}

int RealMs(DWORD platformMs) {
  uint64_t real = zv::clock::RealMilliseconds(platformMs);
  return real > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(real);
}

std::string ReadPortValue(std::u16string_view port, const char16_t* name) {
  std::u16string path = std::u16string(kMonitorsKey) + u"\\" + std::u16string(kTcpMonitorName) + u"\\Ports\\" +
                        std::u16string(port);
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  WCHAR buffer[300] = {};
  DWORD size = sizeof buffer - sizeof(WCHAR);
  DWORD type = 0;
  LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return {};
  return zv::Utf16ToUtf8(zv::U16(buffer));
}

// The data line of a "Standard TCP/IP Port" port: its host name or IP
// address (a ":port" there is the device's SNMP port, not the data line's)
// and its PortNumber. Empty when the port is not one of them.
std::string ReadStandardPortAddress(std::u16string_view port) {
  std::u16string path = std::u16string(kMonitorsKey) + u"\\Standard TCP/IP Port\\Ports\\" + std::u16string(port);
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  auto text = [&](const char16_t* name) {
    WCHAR buffer[300] = {};
    DWORD size = sizeof buffer - sizeof(WCHAR), type = 0;
    LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    return rc == ERROR_SUCCESS && type == REG_SZ ? zv::Utf16ToUtf8(zv::U16(buffer)) : std::string();
  };
  std::string host = text(u"HostName");
  if (host.empty()) host = text(u"IPAddress");
  DWORD number = 0, size = sizeof number, type = 0;
  LONG rc = RegQueryValueExW(key, u"PortNumber", nullptr, &type, reinterpret_cast<LPBYTE>(&number), &size);
  RegCloseKey(key);
  if (host.empty() || rc != ERROR_SUCCESS || type != REG_DWORD || number == 0 || number > 65535) return {};
  // "host:161" and "[v6]:161" drop their port; a bare IPv6 literal keeps its colons.
  if (!host.empty() && host[0] == '[') {
    size_t close = host.find(']');
    host = close == std::string::npos ? std::string() : host.substr(1, close - 1);
  } else if (host.find(':') == host.rfind(':') && host.find(':') != std::string::npos) {
    host.resize(host.find(':'));
  }
  if (host.empty()) return {};
  return host + ":" + std::to_string(number);
}

// Connects to "host:port" within the time-out; -1 when it cannot.
int Connect(const std::string& address, DWORD timeout) {
  size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0) return -1;
  std::string host = address.substr(0, colon), service = address.substr(colon + 1);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0 || !list) return -1;
  int fd = ::socket(list->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd >= 0) {
    int rc = ::connect(fd, list->ai_addr, list->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int error = 0;
      socklen_t len = sizeof error;
      if (::poll(&p, 1, RealMs(timeout)) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 &&
          error == 0)
        rc = 0;
    }
    if (rc != 0) {
      ::close(fd);
      fd = -1;
    } else {
      int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
  }
  ::freeaddrinfo(list);
  return fd;
}

// The port's line, connected again after a loss; null when the printer
// cannot be reached.
LinePtr LineOf(Port& port) {
  std::lock_guard<std::mutex> lock(port.mutex);
  if (!port.line) {
    int fd = Connect(port.address, kConnectTimeout);
    if (fd < 0) return nullptr;
    port.line = std::make_shared<Line>();
    port.line->fd = fd;
  }
  return port.line;
}

// Lines found broken, by port name in upper case. Kept across ClosePort and
// OpenPort: the port service asks by name.
std::mutex g_lossesMutex;
std::map<std::u16string, uint64_t>& Losses() {
  static auto* losses = new std::map<std::u16string, uint64_t>;
  return *losses;
}

// Forgets a broken line (unless it was replaced already) and counts the loss.
void Drop(Port& port, const LinePtr& line) {
  {
    std::lock_guard<std::mutex> lock(port.mutex);
    if (port.line != line) return;
    port.line.reset();
  }
  std::lock_guard<std::mutex> lock(g_lossesMutex);
  ++Losses()[zv::ToUpper(port.name)];
}

PortPtr FindByName(std::u16string_view name) {
  std::lock_guard<std::mutex> lock(g_portsMutex);
  for (const auto& [handle, port] : Ports())
    if (zv::EqualsI(port->name, name)) return port;
  return nullptr;
}

BOOL TcpEnumPorts(HANDLE, LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                      LPDWORD pcReturned) {
  if (pName && *pName) return Fail(ERROR_INVALID_NAME);
  return EnumPortsW(nullptr, Level, pPorts, cbBuf, pcbNeeded, pcReturned);
}

BOOL TcpOpenPort(HANDLE, LPWSTR pName, PHANDLE pHandle) {
  if (!pName || !pHandle) return Fail(ERROR_INVALID_PARAMETER);
  auto port = std::make_shared<Port>();
  port->name = pName;
  port->address = ReadPortValue(port->name, u"Address");
  port->control = ReadPortValue(port->name, u"ControlAddress");
  if (port->address.empty()) port->address = ReadStandardPortAddress(port->name);
  if (port->address.empty()) return Fail(ERROR_UNKNOWN_PORT);
  if (::pipe2(port->wake, O_CLOEXEC | O_NONBLOCK) != 0) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  LineOf(*port);  // a printer that is off now is reached at the first use
  HANDLE h = reinterpret_cast<HANDLE>(port.get());
  {
    std::lock_guard<std::mutex> lock(g_portsMutex);
    Ports()[h] = port;
  }
  *pHandle = h;
  return TRUE;
}

BOOL TcpStartDocPort(HANDLE hPort, LPWSTR, DWORD, DWORD Level, LPBYTE) {
  PortPtr port = Find(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
  return TRUE;
}

BOOL TcpWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  if (pcbWritten) *pcbWritten = 0;
  PortPtr port = Find(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (!pcbWritten || (!pBuffer && cbBuf)) return Fail(ERROR_INVALID_PARAMETER);
  LinePtr line = LineOf(*port);
  if (!line) return Fail(ERROR_GEN_FAILURE);
  DWORD timeout;
  {
    std::lock_guard<std::mutex> lock(port->mutex);
    timeout = port->writeTimeout;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(RealMs(timeout));
  DWORD sent = 0;
  while (sent < cbBuf && !port->closing) {
    // Data go only when the socket reports room, as a blocking send would
    // wait for it, so a printer that reads nothing lets nothing through.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p[2] = {{line->fd, POLLOUT, 0}, {port->wake[0], POLLIN, 0}};
    int ready = ::poll(p, 2, left > 0 ? static_cast<int>(left) : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p[1].revents & POLLIN)) break;  // the time-out ran out, or ClosePort
    ssize_t n = ::send(line->fd, pBuffer + sent, cbBuf - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<DWORD>(n);
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    Drop(*port, line);  // reset or closed by the printer
    *pcbWritten = sent;
    return Fail(ERROR_GEN_FAILURE);
  }
  *pcbWritten = sent;
  if (sent == 0 && cbBuf != 0) return Fail(port->closing ? ERROR_OPERATION_ABORTED : ERROR_TIMEOUT);
  return TRUE;
}

BOOL TcpReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  if (pcbRead) *pcbRead = 0;
  PortPtr port = Find(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (!pcbRead || (!pBuffer && cbBuffer)) return Fail(ERROR_INVALID_PARAMETER);
  if (port->closing) return Fail(ERROR_OPERATION_ABORTED);
  LinePtr line = LineOf(*port);
  if (!line) return Fail(ERROR_GEN_FAILURE);
  DWORD timeout;
  {
    std::lock_guard<std::mutex> lock(port->mutex);
    timeout = port->readTimeout;
  }
  pollfd p[2] = {{line->fd, POLLIN, 0}, {port->wake[0], POLLIN, 0}};
  int ready;
  do {
    ready = ::poll(p, 2, RealMs(timeout));
  } while (ready < 0 && errno == EINTR);
  if (port->closing || (p[1].revents & POLLIN)) return Fail(ERROR_OPERATION_ABORTED);
  if (ready <= 0) return TRUE;  // nothing within the time-out
  if (cbBuffer == 0) return TRUE;
  ssize_t n;
  do {
    n = ::recv(line->fd, pBuffer, cbBuffer, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    *pcbRead = static_cast<DWORD>(n);
    return TRUE;
  }
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return TRUE;
  Drop(*port, line);  // the printer closed or reset the line
  return Fail(ERROR_GEN_FAILURE);
}

BOOL TcpEndDocPort(HANDLE hPort) {
  if (!Find(hPort)) return Fail(ERROR_INVALID_HANDLE);
  return TRUE;  // the line stays, like a cable
}

BOOL TcpClosePort(HANDLE hPort) {
  PortPtr port;
  {
    std::lock_guard<std::mutex> lock(g_portsMutex);
    auto it = Ports().find(hPort);
    if (it == Ports().end()) return Fail(ERROR_INVALID_HANDLE);
    port = std::move(it->second);
    Ports().erase(it);
  }
  port->closing = true;
  char b = 1;
  ssize_t ignored = ::write(port->wake[1], &b, 1);
  (void)ignored;
  return TRUE;
}

bool SendAll(int fd, const void* data, size_t size, const Clock::time_point& deadline) {
  const auto* p = static_cast<const BYTE*>(data);
  while (size > 0) {
    ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      p += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd pf{fd, POLLOUT, 0};
    ::poll(&pf, 1, static_cast<int>(left));
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size, const Clock::time_point& deadline) {
  auto* p = static_cast<BYTE*>(data);
  while (size > 0) {
    ssize_t n = ::recv(fd, p, size, MSG_DONTWAIT);
    if (n > 0) {
      p += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd pf{fd, POLLIN, 0};
    ::poll(&pf, 1, static_cast<int>(left));
  }
  return true;
}

void PutWord(BYTE* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
uint32_t GetWord(const BYTE* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

BOOL TcpGetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR /*pValueName*/, LPWSTR lpInBuffer,
                                   DWORD cbInBuffer, LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned) {
  if (lpcbReturned) *lpcbReturned = 0;
  PortPtr port = Find(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (ControlID == 0 || !lpcbReturned || (cbInBuffer && !lpInBuffer) || (cbOutBuffer && !lpOutBuffer) ||
      cbInBuffer > zv::printmonitor::kControlReplyMax)
    return Fail(ERROR_INVALID_PARAMETER);
  if (port->control.empty()) return Fail(ERROR_NOT_SUPPORTED);
  int fd = Connect(port->control, kControlTimeout);
  if (fd < 0) return Fail(ERROR_GEN_FAILURE);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(RealMs(kControlTimeout));
  std::string request(8, '\0');
  PutWord(reinterpret_cast<BYTE*>(request.data()), ControlID);
  PutWord(reinterpret_cast<BYTE*>(request.data()) + 4, cbInBuffer);
  request.append(reinterpret_cast<const char*>(lpInBuffer), cbInBuffer);
  zv::printmonitor::detail::ControlReply reply;
  bool ok = SendAll(fd, request.data(), request.size(), deadline) &&
            zv::printmonitor::detail::ReadControlReply(
                [&](void* into, size_t n) { return ReadAll(fd, into, n, deadline); }, &reply);
  ::close(fd);
  if (!ok) return Fail(ERROR_GEN_FAILURE);
  return zv::printmonitor::detail::DeliverControlReply(reply, lpOutBuffer, cbOutBuffer, lpcbReturned);
}

BOOL TcpSetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD) {
  PortPtr port = Find(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (!lpCTO) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> lock(port->mutex);
  port->readTimeout = lpCTO->ReadTotalTimeoutConstant;
  port->writeTimeout = lpCTO->WriteTotalTimeoutConstant ? lpCTO->WriteTotalTimeoutConstant : kDefaultWriteTimeout;
  return TRUE;
}

void TcpShutdown(HANDLE) {}

MONITOR2 MakeTable() {
  MONITOR2 t{};
  t.cbSize = sizeof(MONITOR2);
  t.pfnEnumPorts = TcpEnumPorts;
  t.pfnOpenPort = TcpOpenPort;
  t.pfnStartDocPort = TcpStartDocPort;
  t.pfnWritePort = TcpWritePort;
  t.pfnReadPort = TcpReadPort;
  t.pfnEndDocPort = TcpEndDocPort;
  t.pfnClosePort = TcpClosePort;
  t.pfnGetPrinterDataFromPort = TcpGetPrinterDataFromPort;
  t.pfnSetPortTimeOuts = TcpSetPortTimeOuts;
  t.pfnShutdown = TcpShutdown;
  return t;
}

}  // namespace

namespace zv::printmonitor {

LPMONITOR2 TcpPortMonitor() {
  static MONITOR2 table = MakeTable();
  return &table;
}

}  // namespace zv::printmonitor

namespace zv::spooler::detail {

uint64_t LineLosses(std::u16string_view port) {
  std::lock_guard<std::mutex> lock(g_lossesMutex);
  auto it = Losses().find(zv::ToUpper(std::u16string(port)));
  return it == Losses().end() ? 0 : it->second;
}

void LookAtLine(std::u16string_view name, size_t* unsent) {
  *unsent = 0;
  PortPtr port = FindByName(name);
  if (!port) return;
  LinePtr line;
  {
    std::lock_guard<std::mutex> lock(port->mutex);
    line = port->line;
  }
  if (!line) return;
  pollfd p{line->fd, POLLRDHUP, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, 0);
  } while (ready < 0 && errno == EINTR);
  if (ready > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
    Drop(*port, line);  // the printer closed or reset it
    return;
  }
  int queued = 0;
  if (::ioctl(line->fd, SIOCOUTQ, &queued) == 0 && queued > 0) *unsent = static_cast<size_t>(queued);
}

}  // namespace zv::spooler::detail

namespace zv::printmonitor::detail {

bool ReadControlReply(const std::function<bool(void* into, size_t n)>& read, ControlReply* reply) {
  *reply = ControlReply{};
  BYTE head[8];
  if (!read(head, sizeof head)) return false;
  const uint32_t length = GetWord(head + 4);
  if (length > zv::printmonitor::kControlReplyMax) return false;  // not a reply of ours
  reply->result = GetWord(head);
  reply->data.resize(length);
  return length == 0 || read(reply->data.data(), length);
}

BOOL DeliverControlReply(const ControlReply& reply, void* out, DWORD cbOut, DWORD* returned) {
  if (returned) *returned = 0;
  if (reply.result != 0) {
    SetLastError(reply.result);
    return FALSE;
  }
  const DWORD length = static_cast<DWORD>(reply.data.size());
  if (returned) *returned = length;
  if (length > cbOut || (length && !out)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (length) std::memcpy(out, reply.data.data(), length);
  return TRUE;
}

}  // namespace zv::printmonitor::detail
