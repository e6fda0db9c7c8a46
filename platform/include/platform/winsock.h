// Windows Sockets: start-up and clean-up, and name resolution with the
// system's own record layouts (HOSTENT, ADDRINFOA, SOCKADDR_IN6 with family
// 23), which differ from the host's.
//
// Name rule: the functions live in namespace zv::winsock under their Windows
// names. A source that does not include the host's <netdb.h> or
// <arpa/inet.h> before this header also gets them in the global namespace
// (inet_addr, gethostbyname, getaddrinfo, ...), as Windows code calls them.
// A source that includes the host's headers first (the platform's own
// socket code) sees only zv::winsock::..., so the two sets of declarations
// never meet; such a source must not include the host's headers after this
// one (the compiler refuses the second declaration of the name). The names are C++ functions of the namespace: they never
// replace the host's C functions at link time (libcurl and the rest keep
// the host resolver).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// Address families of the system.
inline constexpr int kWsaFamilyUnspec = 0;
inline constexpr int kWsaFamilyInet = 2;
inline constexpr int kWsaFamilyInet6 = 23;

#ifndef WSASYSNOTREADY
#define WSASYSNOTREADY 10091
#endif
#ifndef WSAVERNOTSUPPORTED
#define WSAVERNOTSUPPORTED 10092
#endif
#ifndef WSANOTINITIALISED
#define WSANOTINITIALISED 10093
#endif
#ifndef WSAHOST_NOT_FOUND
#define WSAHOST_NOT_FOUND 11001
#endif
#ifndef WSAEFAULT
#define WSAEFAULT 10014
#endif
#ifndef WSAEINVAL
#define WSAEINVAL 10022
#endif
#ifndef WSA_NOT_ENOUGH_MEMORY
#define WSA_NOT_ENOUGH_MEMORY 8
#endif
#ifndef WSATYPE_NOT_FOUND
#define WSATYPE_NOT_FOUND 10109
#endif
#ifndef WSAEAFNOSUPPORT
#define WSAEAFNOSUPPORT 10047
#endif

inline constexpr WORD kWinsockVersion11 = 0x0101;
inline constexpr WORD kWinsockVersion22 = 0x0202;

// WSADATA of a 64-bit process.
struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  USHORT iMaxSockets;
  USHORT iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[257];
  char szSystemStatus[129];
};
static_assert(offsetof(WSADATA, lpVendorInfo) == 8 && offsetof(WSADATA, szDescription) == 16 &&
              offsetof(WSADATA, szSystemStatus) == 273 && sizeof(WSADATA) == 408);
using LPWSADATA = WSADATA*;

struct HOSTENT {
  char* h_name;
  char** h_aliases;
  SHORT h_addrtype;
  SHORT h_length;
  char** h_addr_list;
};
static_assert(offsetof(HOSTENT, h_addrtype) == 16 && offsetof(HOSTENT, h_addr_list) == 24 && sizeof(HOSTENT) == 32);

struct SOCKADDR {
  USHORT sa_family;
  char sa_data[14];
};
struct IN_ADDR {
  BYTE s_b[4];  // in dotted order
};
struct SOCKADDR_IN {
  USHORT sin_family;
  USHORT sin_port;  // network order
  IN_ADDR sin_addr;
  char sin_zero[8];
};
static_assert(sizeof(SOCKADDR_IN) == 16);
struct IN6_ADDR {
  BYTE s6_bytes[16];
};
struct SOCKADDR_IN6 {
  USHORT sin6_family;
  USHORT sin6_port;  // network order
  ULONG sin6_flowinfo;
  IN6_ADDR sin6_addr;
  ULONG sin6_scope_id;
};
static_assert(sizeof(SOCKADDR_IN6) == 28 && offsetof(SOCKADDR_IN6, sin6_addr) == 8);

// ADDRINFOA: ai_canonname comes before ai_addr (the host's order is the
// other way round).
struct ADDRINFOA {
  int ai_flags;
  int ai_family;
  int ai_socktype;
  int ai_protocol;
  size_t ai_addrlen;
  char* ai_canonname;
  SOCKADDR* ai_addr;
  ADDRINFOA* ai_next;
};
static_assert(offsetof(ADDRINFOA, ai_addrlen) == 16 && offsetof(ADDRINFOA, ai_canonname) == 24 &&
              offsetof(ADDRINFOA, ai_addr) == 32 && offsetof(ADDRINFOA, ai_next) == 40 && sizeof(ADDRINFOA) == 48);
using PADDRINFOA = ADDRINFOA*;

inline constexpr ULONG kInaddrNone = 0xFFFFFFFFu;

namespace zv::winsock {

// Versions 1.0 to 2.2 are served (wVersion is the asked one, at most 2.2);
// a major version 0 gives WSAVERNOTSUPPORTED. Each successful start needs a
// WSACleanup; WSACleanup without a start gives SOCKET_ERROR and
// WSANOTINITIALISED.
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int iError);
// The number of starts not yet cleaned up in this process.
int StartCount();

// The address of a text in one to four parts (decimal, octal with a leading
// 0, hexadecimal with 0x), in network order in memory; kInaddrNone for
// anything else.
ULONG inet_addr(const char* cp);

// One record per thread, valid until the thread's next call. IPv4 addresses
// only. Null with WSAHOST_NOT_FOUND for a name the resolver does not know,
// WSANOTINITIALISED without a start.
HOSTENT* gethostbyname(const char* name);

// No service or a numeric one; hints may be null (then both families).
// Answers 0 or a WSA error; free the list with freeaddrinfo.
int getaddrinfo(const char* pNodeName, const char* pServiceName, const ADDRINFOA* pHints, PADDRINFOA* ppResult);
void freeaddrinfo(PADDRINFOA pAddrInfo);

}  // namespace zv::winsock

#if !defined(_NETDB_H) && !defined(_ARPA_INET_H) && !defined(_SYS_SOCKET_H)
using zv::winsock::freeaddrinfo;
using zv::winsock::gethostbyname;
using zv::winsock::getaddrinfo;
using zv::winsock::inet_addr;
using zv::winsock::WSACleanup;
using zv::winsock::WSAGetLastError;
using zv::winsock::WSASetLastError;
using zv::winsock::WSAStartup;
using ADDRINFO = ADDRINFOA;
using LPHOSTENT = HOSTENT*;
#ifndef INADDR_NONE
#define INADDR_NONE 0xFFFFFFFFu
#endif
#ifndef SOCKET_ERROR
#define SOCKET_ERROR (-1)
#endif
#endif
