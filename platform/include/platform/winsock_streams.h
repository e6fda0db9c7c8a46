// Windows Sockets stream sockets: socket, connect, send, recv, setsockopt
// (SO_RCVTIMEO and SO_SNDTIMEO in milliseconds; the send time-out bounds a
// connect too) and closesocket, over the system's address layouts
// (ADDRINFOA's addresses, family 23 for IPv6). Names as in winsock.h:
// namespace zv::winsock, and the global namespace for sources without the
// host's socket headers.
#pragma once

#include <cstdint>

#include "platform/winsock.h"

using SOCKET = uintptr_t;
inline constexpr SOCKET kInvalidSocket = ~static_cast<SOCKET>(0);

inline constexpr int kWsaSolSocket = 0xFFFF;
inline constexpr int kWsaSoSndTimeo = 0x1005;
inline constexpr int kWsaSoRcvTimeo = 0x1006;

#ifndef WSAETIMEDOUT
#define WSAETIMEDOUT 10060
#endif
#ifndef WSAECONNREFUSED
#define WSAECONNREFUSED 10061
#endif
#ifndef WSAECONNRESET
#define WSAECONNRESET 10054
#endif
#ifndef WSAENOTSOCK
#define WSAENOTSOCK 10038
#endif
#ifndef WSAENETUNREACH
#define WSAENETUNREACH 10051
#endif
#ifndef WSAEHOSTUNREACH
#define WSAEHOSTUNREACH 10065
#endif

namespace zv::winsock {

// Families 2 and 23, SOCK_STREAM (1), IPPROTO_TCP (6) or 0.
SOCKET socket(int af, int type, int protocol);
int connect(SOCKET s, const SOCKADDR* name, int namelen);
int send(SOCKET s, const char* buf, int len, int flags);
int recv(SOCKET s, char* buf, int len, int flags);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int closesocket(SOCKET s);

}  // namespace zv::winsock

#if !defined(_NETDB_H) && !defined(_ARPA_INET_H) && !defined(_SYS_SOCKET_H)
using zv::winsock::closesocket;
using zv::winsock::connect;
using zv::winsock::recv;
using zv::winsock::send;
using zv::winsock::setsockopt;
using zv::winsock::socket;
#ifndef INVALID_SOCKET
#define INVALID_SOCKET kInvalidSocket
#endif
#ifndef SOL_SOCKET
#define SOL_SOCKET kWsaSolSocket
#endif
#ifndef SO_RCVTIMEO
#define SO_RCVTIMEO kWsaSoRcvTimeo
#endif
#ifndef SO_SNDTIMEO
#define SO_SNDTIMEO kWsaSoSndTimeo
#endif
#ifndef SOCK_STREAM
#define SOCK_STREAM 1
#endif
#ifndef IPPROTO_TCP
#define IPPROTO_TCP 6
#endif
#endif
