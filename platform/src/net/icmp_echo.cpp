// The echo service of the ICMP libraries: loopback echoes through the
// kernel, every other address from the answer table.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/icmp.h"
#include "platform/ip_text.h"
#include "platform/settings.h"

namespace zv::icmp {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<size_t> g_echoes{0};
std::atomic<uint16_t> g_sequence{1};
std::mutex g_lastMutex;
std::vector<BYTE> g_lastAddress;

std::mutex g_handlesMutex;
std::map<HANDLE, int>& Handles() {
  static auto* handles = new std::map<HANDLE, int>;
  return *handles;
}
uintptr_t g_nextHandle = 0x1C00;

bool IsLoopback(const BYTE* a, size_t cb) {
  if (cb == 4) return a[0] == 127;
  static const BYTE one[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return cb == 16 && std::memcmp(a, one, 16) == 0;
}

// Whether the answer table lists the address.
bool InTable(const BYTE* a, size_t cb) {
  std::string list = zv::settings::Get(kAnswersSetting).value_or("");
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t end = list.find_first_of(";,", pos);
    if (end == std::string::npos) end = list.size();
    std::u16string item;
    for (size_t i = pos; i < end; ++i)
      if (list[i] != ' ') item.push_back(static_cast<unsigned char>(list[i]));
    size_t used = 0;
    if (cb == 4) {
      std::array<BYTE, 4> v4{};
      if (zv::iptext::ParseIpv4Prefix(item, true, &v4, &used) && used == item.size() && std::memcmp(v4.data(), a, 4) == 0)
        return true;
    } else {
      std::array<BYTE, 16> v6{};
      if (zv::iptext::ParseIpv6Prefix(item, &v6, &used) && used == item.size() && std::memcmp(v6.data(), a, 16) == 0)
        return true;
    }
    pos = end + 1;
  }
  return false;
}

uint16_t Checksum(const BYTE* p, size_t n) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < n; i += 2) sum += static_cast<uint32_t>(p[i] << 8 | p[i + 1]);
  if (n & 1) sum += static_cast<uint32_t>(p[n - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

// The kernel's answer to one loopback echo.
EchoResult KernelEcho(const BYTE* address, size_t cb, const BYTE* data, size_t cbData, DWORD timeoutMs) {
  EchoResult r;
  r.status = IP_GENERAL_FAILURE;
  const bool v6 = cb == 16;
  const int family = v6 ? AF_INET6 : AF_INET;
  const int proto = v6 ? static_cast<int>(IPPROTO_ICMPV6) : static_cast<int>(IPPROTO_ICMP);
  bool raw = false;
  int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, proto);
  if (fd < 0) {
    fd = ::socket(family, SOCK_RAW | SOCK_CLOEXEC, proto);
    raw = true;
  }
  if (fd < 0) return r;
  const uint16_t id = static_cast<uint16_t>(::getpid() ^ 0x5A5A);
  const uint16_t seq = g_sequence++;
  std::vector<BYTE> packet(8 + cbData);
  packet[0] = v6 ? 128 : 8;  // echo request
  packet[4] = static_cast<BYTE>(id >> 8);
  packet[5] = static_cast<BYTE>(id);
  packet[6] = static_cast<BYTE>(seq >> 8);
  packet[7] = static_cast<BYTE>(seq);
  if (cbData) std::memcpy(packet.data() + 8, data, cbData);
  if (!v6) {
    uint16_t sum = Checksum(packet.data(), packet.size());
    packet[2] = static_cast<BYTE>(sum >> 8);
    packet[3] = static_cast<BYTE>(sum);
  }
  sockaddr_storage to{};
  socklen_t toLen;
  if (v6) {
    auto* s = reinterpret_cast<sockaddr_in6*>(&to);
    s->sin6_family = AF_INET6;
    std::memcpy(&s->sin6_addr, address, 16);
    toLen = sizeof *s;
  } else {
    auto* s = reinterpret_cast<sockaddr_in*>(&to);
    s->sin_family = AF_INET;
    std::memcpy(&s->sin_addr, address, 4);
    toLen = sizeof *s;
  }
  const Clock::time_point start = Clock::now();
  if (::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), toLen) < 0) {
    ::close(fd);
    return r;
  }
  r.status = IP_REQ_TIMED_OUT;
  const Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
  BYTE buf[2048];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) continue;
    const BYTE* icmp = buf;
    size_t len = static_cast<size_t>(n);
    if (raw && !v6) {  // raw IPv4 sockets see the IP header
      size_t ihl = static_cast<size_t>(buf[0] & 0x0F) * 4;
      if (len < ihl + 8) continue;
      icmp += ihl;
      len -= ihl;
    }
    if (len < 8 || icmp[0] != (v6 ? 129 : 0)) continue;  // echo replies only
    const uint16_t gotSeq = static_cast<uint16_t>(icmp[6] << 8 | icmp[7]);
    const uint16_t gotId = static_cast<uint16_t>(icmp[4] << 8 | icmp[5]);
    if (gotSeq != seq || (raw && gotId != id)) continue;  // a ping socket's id is the kernel's
    r.answered = true;
    r.status = IP_SUCCESS;
    r.roundTripMs = static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    break;
  }
  ::close(fd);
  return r;
}

}  // namespace

EchoResult Echo(const BYTE* address, size_t cbAddress, const BYTE* data, size_t cbData, DWORD timeoutMs) {
  ++g_echoes;
  if (!address || (cbAddress != 4 && cbAddress != 16)) return {false, IP_GENERAL_FAILURE, 0};
  {
    std::lock_guard<std::mutex> lock(g_lastMutex);
    g_lastAddress.assign(address, address + cbAddress);
  }
  if (IsLoopback(address, cbAddress)) return KernelEcho(address, cbAddress, data, cbData, timeoutMs);
  if (InTable(address, cbAddress)) return {true, IP_SUCCESS, 1};
  return {};
}

size_t EchoCount() { return g_echoes.load(); }

std::vector<BYTE> LastEchoAddress() {
  std::lock_guard<std::mutex> lock(g_lastMutex);
  return g_lastAddress;
}

HANDLE NewHandle(int family) {
  std::lock_guard<std::mutex> lock(g_handlesMutex);
  HANDLE h = reinterpret_cast<HANDLE>(g_nextHandle);
  g_nextHandle += 4;
  Handles()[h] = family;
  return h;
}

int HandleFamily(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_handlesMutex);
  auto it = Handles().find(h);
  return it == Handles().end() ? 0 : it->second;
}

bool CloseHandle(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_handlesMutex);
  return Handles().erase(h) != 0;
}

}  // namespace zv::icmp
