// "ICMP.DLL" of the system folder: IPv4 echo requests.
#include "icmp_calls.h"
#include "platform/loader.h"

// Forwards the exported calls to the shared echo code. Handles are opened here for the IPv4
// family, which SendEcho4 demands; a handle of another family ends in ERROR_INVALID_PARAMETER and
// 0 replies.
ZV_EXPORT HANDLE IcmpCreateFile() { return zv::icmp::NewHandle(kWsaFamilyInet); }

ZV_EXPORT BOOL IcmpCloseHandle(HANDLE IcmpHandle) { return zv::icmpcalls::CloseEcho(IcmpHandle); }

ZV_EXPORT DWORD IcmpSendEcho(HANDLE IcmpHandle, ULONG DestinationAddress, LPVOID RequestData, WORD RequestSize,
                             IP_OPTION_INFORMATION*, LPVOID ReplyBuffer, DWORD ReplySize, DWORD Timeout) {
  return zv::icmpcalls::SendEcho4(IcmpHandle, DestinationAddress, RequestData, RequestSize, ReplyBuffer, ReplySize,
                                  Timeout);
}
