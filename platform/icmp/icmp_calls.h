// The echo calls "ICMP.DLL" and "iphlpapi.dll" both export, over the
// platform's echo service.
#pragma once

#include <cstring>

#include "platform/errors.h"
#include "platform/icmp.h"
#include "platform/winsock.h"

#ifndef ZV_INVALID_HANDLE
// Checks an echo request, sends it through zv::icmp::Echo and lays the answer out in the caller's
// buffer. Both send functions keep one order: arguments, buffer size, echo, cleared record,
// status, and only for an answered echo the time and data. They return the number of replies, 1 or
// 0, with the reason for 0 in the last error.
#define ZV_INVALID_HANDLE reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1))
#endif

namespace zv::icmpcalls {

inline BOOL CloseEcho(HANDLE h) {
  if (!zv::icmp::CloseHandle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

inline DWORD SendEcho4(HANDLE h, ULONG destination, LPVOID data, WORD cbData, LPVOID reply, DWORD cbReply,
                       DWORD timeout) {
  if (zv::icmp::HandleFamily(h) != kWsaFamilyInet || !reply || (cbData && !data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The buffer must hold the record, the data and 8 bytes more: 32 bytes of data need the record's
  // size plus 40. Nothing is written to it before this check passes.
  if (cbReply < sizeof(ICMP_ECHO_REPLY) + cbData + 8) {
    SetLastError(IP_BUF_TOO_SMALL);
    return 0;
  }
  BYTE address[4];
  // The address is already in network byte order, so its bytes are copied as they lie, without a
  // swap.
  std::memcpy(address, &destination, 4);
  zv::icmp::EchoResult r =
      zv::icmp::Echo(address, 4, static_cast<const BYTE*>(data), cbData, timeout);
  auto* out = static_cast<ICMP_ECHO_REPLY*>(reply);
  std::memset(out, 0, sizeof *out);
  out->Address = destination;
  out->Status = r.status;
  // Address and status are already stored, so the caller can read them even when the result is 0.
  if (!r.answered) {
    SetLastError(r.status);
    return 0;
  }
  out->RoundTripTime = r.roundTripMs;
  out->DataSize = cbData;
  // Points into the caller's own buffer, just behind the record, so it is valid only as long as
  // that buffer.
  out->Data = static_cast<BYTE*>(reply) + sizeof(ICMP_ECHO_REPLY);
  if (cbData) std::memcpy(out->Data, data, cbData);
  out->Options.Ttl = 128;
  return 1;
}

inline DWORD SendEcho6(HANDLE h, HANDLE event, void* apc, const void* source, const void* destination,
                       LPVOID data, WORD cbData, LPVOID reply, DWORD cbReply, DWORD timeout) {
  // Only the synchronous form is served: an event or a completion routine is refused.
  if (zv::icmp::HandleFamily(h) != kWsaFamilyInet6 || event || apc || !source || !destination || !reply ||
      (cbData && !data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  SOCKADDR_IN6 to;
  std::memcpy(&to, destination, sizeof to);
  if (to.sin6_family != kWsaFamilyInet6) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cbReply < sizeof(ICMPV6_ECHO_REPLY) + cbData + 8) {
    SetLastError(IP_BUF_TOO_SMALL);
    return 0;
  }
  zv::icmp::EchoResult r =
      zv::icmp::Echo(to.sin6_addr.s6_bytes, 16, static_cast<const BYTE*>(data), cbData, timeout);
  auto* out = static_cast<ICMPV6_ECHO_REPLY*>(reply);
  std::memset(out, 0, sizeof *out);
  std::memcpy(out->Address.sin6_addr, to.sin6_addr.s6_bytes, 16);
  out->Status = r.status;
  if (!r.answered) {
    SetLastError(r.status);
    return 0;
  }
  out->RoundTripTime = r.roundTripMs;
  // Unlike the IPv4 record, no pointer to the data is set here; the caller finds it directly
  // behind the record.
  if (cbData) std::memcpy(static_cast<BYTE*>(reply) + sizeof(ICMPV6_ECHO_REPLY), data, cbData);
  return 1;
}

}  // namespace zv::icmpcalls
