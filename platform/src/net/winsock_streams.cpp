// Stream sockets over the host's: the host's headers come first, so only
// the zv::winsock names are seen here.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/winsock_streams.h"

namespace zv::winsock {
namespace {

int WsaError(int e) {
  switch (e) {
    case ETIMEDOUT:
    case EAGAIN:
    case EINPROGRESS: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case ENETUNREACH: return WSAENETUNREACH;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    default: return WSAEINVAL;
  }
}

int Fail(int e) {
  WSASetLastError(WsaError(e));
  return -1;
}

int Fd(SOCKET s) { return s > 0x7FFFFFFF ? -1 : static_cast<int>(s); }

}  // namespace

SOCKET socket(int af, int type, int protocol) {
  if (StartCount() <= 0) {
    WSASetLastError(WSANOTINITIALISED);
    return kInvalidSocket;
  }
  const int family = af == kWsaFamilyInet ? AF_INET : af == kWsaFamilyInet6 ? AF_INET6 : -1;
  if (family < 0 || type != 1 || (protocol != 0 && protocol != 6)) {
    WSASetLastError(family < 0 ? WSAEAFNOSUPPORT : WSAEINVAL);
    return kInvalidSocket;
  }
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    Fail(errno);
    return kInvalidSocket;
  }
  return static_cast<SOCKET>(fd);
}

int connect(SOCKET s, const SOCKADDR* name, int namelen) {
  if (!name || namelen < static_cast<int>(sizeof(SOCKADDR_IN))) {
    WSASetLastError(WSAEFAULT);
    return -1;
  }
  sockaddr_storage ss{};
  socklen_t len = 0;
  USHORT family = 0;
  std::memcpy(&family, name, sizeof family);
  if (family == kWsaFamilyInet) {
    SOCKADDR_IN in;
    std::memcpy(&in, name, sizeof in);
    auto* out = reinterpret_cast<sockaddr_in*>(&ss);
    out->sin_family = AF_INET;
    out->sin_port = in.sin_port;
    std::memcpy(&out->sin_addr, in.sin_addr.s_b, 4);
    len = sizeof(sockaddr_in);
  } else if (family == kWsaFamilyInet6 && namelen >= static_cast<int>(sizeof(SOCKADDR_IN6))) {
    SOCKADDR_IN6 in;
    std::memcpy(&in, name, sizeof in);
    auto* out = reinterpret_cast<sockaddr_in6*>(&ss);
    out->sin6_family = AF_INET6;
    out->sin6_port = in.sin6_port;
    out->sin6_flowinfo = in.sin6_flowinfo;
    std::memcpy(&out->sin6_addr, in.sin6_addr.s6_bytes, 16);
    out->sin6_scope_id = in.sin6_scope_id;
    len = sizeof(sockaddr_in6);
  } else {
    WSASetLastError(WSAEAFNOSUPPORT);
    return -1;
  }
  int rc;
  do {
    rc = ::connect(Fd(s), reinterpret_cast<sockaddr*>(&ss), len);
  } while (rc < 0 && errno == EINTR);
  return rc < 0 ? Fail(errno) : 0;
}

int send(SOCKET s, const char* buf, int len, int flags) {
  if (len < 0 || (len > 0 && !buf)) {
    WSASetLastError(WSAEFAULT);
    return -1;
  }
  ssize_t n;
  do {
    n = ::send(Fd(s), buf, static_cast<size_t>(len), (flags ? 0 : 0) | MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? Fail(errno) : static_cast<int>(n);
}

int recv(SOCKET s, char* buf, int len, int) {
  if (len < 0 || (len > 0 && !buf)) {
    WSASetLastError(WSAEFAULT);
    return -1;
  }
  ssize_t n;
  do {
    n = ::recv(Fd(s), buf, static_cast<size_t>(len), 0);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? Fail(errno) : static_cast<int>(n);
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  if (level != kWsaSolSocket || (optname != kWsaSoRcvTimeo && optname != kWsaSoSndTimeo) || !optval ||
      optlen < static_cast<int>(sizeof(DWORD))) {
    WSASetLastError(WSAEINVAL);
    return -1;
  }
  DWORD ms = 0;
  std::memcpy(&ms, optval, sizeof ms);
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  const int rc = ::setsockopt(Fd(s), SOL_SOCKET, optname == kWsaSoRcvTimeo ? SO_RCVTIMEO : SO_SNDTIMEO, &tv,
                              sizeof tv);
  return rc < 0 ? Fail(errno) : 0;
}

int closesocket(SOCKET s) {
  const int fd = Fd(s);
  if (fd < 0 || ::close(fd) < 0) return Fail(EBADF);
  return 0;
}

}  // namespace zv::winsock
