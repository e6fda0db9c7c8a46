// Echo requests: the records of "ICMP.DLL" (IcmpCreateFile, IcmpCloseHandle,
// IcmpSendEcho) and of the IPv6 pair in "iphlpapi.dll" (Icmp6CreateFile,
// Icmp6SendEcho2), the types callers look the functions up with, and the
// platform's echo service both libraries use.
//
// Nothing leaves the machine: an echo to a loopback address (127.0.0.0/8,
// ::1) goes to the kernel (a ping socket where the host allows one, else a
// raw socket, which needs root); any other address answers only when the
// setting "IcmpAnswers" lists it (addresses separated by ';' or ',', e.g.
// "192.0.2.7;2001:db8::5"), at once; every other address stays silent and the
// call answers 0 replies with IP_REQ_TIMED_OUT without waiting.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/types.h"

#ifndef IP_SUCCESS
#define IP_SUCCESS 0
#endif
#ifndef IP_BUF_TOO_SMALL
#define IP_BUF_TOO_SMALL 11001
#endif
#ifndef IP_REQ_TIMED_OUT
#define IP_REQ_TIMED_OUT 11010
#endif
#ifndef IP_GENERAL_FAILURE
#define IP_GENERAL_FAILURE 11050
#endif

using HANDLE_ICMP = void*;

struct IP_OPTION_INFORMATION {
  UCHAR Ttl;
  UCHAR Tos;
  UCHAR Flags;
  UCHAR OptionsSize;
  UCHAR* OptionsData;
};
static_assert(sizeof(IP_OPTION_INFORMATION) == 16);

struct ICMP_ECHO_REPLY {
  ULONG Address;  // dotted order in memory
  ULONG Status;
  ULONG RoundTripTime;
  USHORT DataSize;
  USHORT Reserved;
  void* Data;
  IP_OPTION_INFORMATION Options;
};
static_assert(sizeof(ICMP_ECHO_REPLY) == 40 && offsetof(ICMP_ECHO_REPLY, Data) == 16);

#pragma pack(push, 1)
struct IPV6_ADDRESS_EX {
  USHORT sin6_port;
  ULONG sin6_flowinfo;
  USHORT sin6_addr[8];
  ULONG sin6_scope_id;
};
#pragma pack(pop)
static_assert(sizeof(IPV6_ADDRESS_EX) == 26);

struct ICMPV6_ECHO_REPLY {
  IPV6_ADDRESS_EX Address;
  ULONG Status;
  unsigned int RoundTripTime;
};
static_assert(sizeof(ICMPV6_ECHO_REPLY) == 36);

// The caller's buffer must hold one reply record, the request data and 8
// more bytes (an ICMP error message); a smaller one fails with
// IP_BUF_TOO_SMALL.
using PFN_IcmpCreateFile = HANDLE (*)();
using PFN_Icmp6CreateFile = HANDLE (*)();
using PFN_IcmpCloseHandle = BOOL (*)(HANDLE IcmpHandle);
using PFN_IcmpSendEcho = DWORD (*)(HANDLE IcmpHandle, ULONG DestinationAddress, LPVOID RequestData, WORD RequestSize,
                                   IP_OPTION_INFORMATION* RequestOptions, LPVOID ReplyBuffer, DWORD ReplySize,
                                   DWORD Timeout);
// Event and ApcRoutine must be null (only the waiting form is served);
// SourceAddress and DestinationAddress are SOCKADDR_IN6 records (family 23).
using PFN_Icmp6SendEcho2 = DWORD (*)(HANDLE IcmpHandle, HANDLE Event, void* ApcRoutine, void* ApcContext,
                                     const void* SourceAddress, const void* DestinationAddress, LPVOID RequestData,
                                     WORD RequestSize, IP_OPTION_INFORMATION* RequestOptions, LPVOID ReplyBuffer,
                                     DWORD ReplySize, DWORD Timeout);

namespace zv::icmp {

inline constexpr const char* kAnswersSetting = "IcmpAnswers";

struct EchoResult {
  bool answered = false;
  DWORD status = IP_REQ_TIMED_OUT;
  DWORD roundTripMs = 0;
};

// One echo with `data` to a 4- or 16-byte address; waits at most
// `timeoutMs` real milliseconds for a loopback answer.
EchoResult Echo(const BYTE* address, size_t cbAddress, const BYTE* data, size_t cbData, DWORD timeoutMs);

// The echoes sent so far by this process (every call of Echo).
size_t EchoCount();
// The destination of this process's last echo (4 or 16 bytes; empty before
// the first one).
std::vector<BYTE> LastEchoAddress();

// The handles the two libraries give out (one table for both).
HANDLE NewHandle(int family);
int HandleFamily(HANDLE h);  // 0 for a handle that is not open
bool CloseHandle(HANDLE h);

}  // namespace zv::icmp
