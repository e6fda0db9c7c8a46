// Windows Sockets start-up and name resolution over the host's resolver,
// answered in the system's record layouts.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/ip_text.h"
#include "platform/winsock.h"

namespace zv::winsock {

namespace {

std::atomic<int> g_starts{0};

struct HostRecord {
  HOSTENT entry{};
  std::string name;
  std::vector<std::array<BYTE, 4>> addresses;
  std::vector<char*> list;
  char* aliases[1] = {nullptr};
};

}  // namespace

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  const BYTE major = static_cast<BYTE>(wVersionRequested & 0xFF);
  const BYTE minor = static_cast<BYTE>(wVersionRequested >> 8);
  if (!lpWSAData) return WSAEFAULT;
  std::memset(lpWSAData, 0, sizeof *lpWSAData);
  lpWSAData->wHighVersion = kWinsockVersion22;
  std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
  std::strcpy(lpWSAData->szSystemStatus, "Running");
  if (major == 0) {
    lpWSAData->wVersion = kWinsockVersion22;
    return WSAVERNOTSUPPORTED;
  }
  lpWSAData->wVersion = (major > 2 || (major == 2 && minor > 2)) ? kWinsockVersion22 : wVersionRequested;
  ++g_starts;
  return 0;
}

int WSACleanup() {
  int n = g_starts.load();
  while (n > 0 && !g_starts.compare_exchange_weak(n, n - 1)) {
  }
  if (n <= 0) {
    ::SetLastError(WSANOTINITIALISED);
    return -1;
  }
  return 0;
}

int WSAGetLastError() { return static_cast<int>(::GetLastError()); }
void WSASetLastError(int iError) { ::SetLastError(static_cast<DWORD>(iError)); }
int StartCount() { return g_starts.load(); }

ULONG inet_addr(const char* cp) {
  if (!cp) return kInaddrNone;
  std::u16string wide;
  for (const char* p = cp; *p; ++p) wide.push_back(static_cast<unsigned char>(*p));
  std::array<BYTE, 4> a{};
  size_t used = 0;
  if (wide.empty() || !zv::iptext::ParseIpv4Prefix(wide, false, &a, &used) || used != wide.size()) return kInaddrNone;
  ULONG v;
  std::memcpy(&v, a.data(), 4);
  return v;
}

HOSTENT* gethostbyname(const char* name) {
  if (g_starts.load() <= 0) {
    WSASetLastError(WSANOTINITIALISED);
    return nullptr;
  }
  if (!name) {
    WSASetLastError(WSAEFAULT);
    return nullptr;
  }
  thread_local HostRecord record;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* res = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &res) != 0 || !res) {
    WSASetLastError(WSAHOST_NOT_FOUND);
    return nullptr;
  }
  record = HostRecord{};
  record.name = res->ai_canonname ? res->ai_canonname : name;
  for (addrinfo* p = res; p; p = p->ai_next) {
    if (p->ai_family != AF_INET || p->ai_addrlen < sizeof(sockaddr_in)) continue;
    std::array<BYTE, 4> a{};
    std::memcpy(a.data(), &reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr, 4);
    bool seen = false;
    for (const auto& b : record.addresses) seen = seen || b == a;
    if (!seen) record.addresses.push_back(a);
  }
  ::freeaddrinfo(res);
  if (record.addresses.empty()) {
    WSASetLastError(WSAHOST_NOT_FOUND);
    return nullptr;
  }
  for (auto& a : record.addresses) record.list.push_back(reinterpret_cast<char*>(a.data()));
  record.list.push_back(nullptr);
  record.entry.h_name = record.name.data();
  record.entry.h_aliases = record.aliases;
  record.entry.h_addrtype = kWsaFamilyInet;
  record.entry.h_length = 4;
  record.entry.h_addr_list = record.list.data();
  return &record.entry;
}

int getaddrinfo(const char* pNodeName, const char* pServiceName, const ADDRINFOA* pHints, PADDRINFOA* ppResult) {
  if (!ppResult) return WSAEFAULT;
  *ppResult = nullptr;
  if (g_starts.load() <= 0) return WSANOTINITIALISED;
  if (!pNodeName && !pServiceName) return WSAHOST_NOT_FOUND;
  addrinfo hints{};
  if (pHints) {
    if (pHints->ai_family == kWsaFamilyInet)
      hints.ai_family = AF_INET;
    else if (pHints->ai_family == kWsaFamilyInet6)
      hints.ai_family = AF_INET6;
    else if (pHints->ai_family != kWsaFamilyUnspec)
      return WSAEAFNOSUPPORT;
    hints.ai_socktype = pHints->ai_socktype;
    hints.ai_protocol = pHints->ai_protocol;
    hints.ai_flags = pHints->ai_flags & (AI_PASSIVE | AI_CANONNAME | AI_NUMERICHOST);
  }
  addrinfo* res = nullptr;
  int rc = ::getaddrinfo(pNodeName, pServiceName, &hints, &res);
  if (rc != 0) return rc == EAI_MEMORY ? WSA_NOT_ENOUGH_MEMORY : rc == EAI_SERVICE ? WSATYPE_NOT_FOUND
                                                                                      : WSAHOST_NOT_FOUND;
  ADDRINFOA* head = nullptr;
  ADDRINFOA** link = &head;
  for (addrinfo* p = res; p; p = p->ai_next) {
    size_t cb = 0;
    if (p->ai_family == AF_INET)
      cb = sizeof(SOCKADDR_IN);
    else if (p->ai_family == AF_INET6)
      cb = sizeof(SOCKADDR_IN6);
    else
      continue;
    auto* node = static_cast<ADDRINFOA*>(std::calloc(1, sizeof(ADDRINFOA) + cb));
    if (!node) {
      ::freeaddrinfo(res);
      freeaddrinfo(head);
      return WSA_NOT_ENOUGH_MEMORY;
    }
    node->ai_flags = p->ai_flags;
    node->ai_socktype = p->ai_socktype;
    node->ai_protocol = p->ai_protocol;
    node->ai_addrlen = cb;
    node->ai_addr = reinterpret_cast<SOCKADDR*>(node + 1);
    if (p->ai_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(p->ai_addr);
      SOCKADDR_IN out{};
      out.sin_family = kWsaFamilyInet;
      out.sin_port = in->sin_port;
      std::memcpy(out.sin_addr.s_b, &in->sin_addr, 4);
      std::memcpy(node->ai_addr, &out, sizeof out);
      node->ai_family = kWsaFamilyInet;
    } else {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(p->ai_addr);
      SOCKADDR_IN6 out{};
      out.sin6_family = kWsaFamilyInet6;
      out.sin6_port = in6->sin6_port;
      out.sin6_flowinfo = in6->sin6_flowinfo;
      std::memcpy(out.sin6_addr.s6_bytes, &in6->sin6_addr, 16);
      out.sin6_scope_id = in6->sin6_scope_id;
      std::memcpy(node->ai_addr, &out, sizeof out);
      node->ai_family = kWsaFamilyInet6;
    }
    if (p->ai_canonname) node->ai_canonname = strdup(p->ai_canonname);
    *link = node;
    link = &node->ai_next;
  }
  ::freeaddrinfo(res);
  if (!head) return WSAHOST_NOT_FOUND;
  *ppResult = head;
  return 0;
}

void freeaddrinfo(PADDRINFOA pAddrInfo) {
  while (pAddrInfo) {
    ADDRINFOA* next = pAddrInfo->ai_next;
    std::free(pAddrInfo->ai_canonname);
    std::free(pAddrInfo);
    pAddrInfo = next;
  }
}

}  // namespace zv::winsock
