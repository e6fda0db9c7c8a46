// The SNMP library "vqDiscover.dll" in the driver folder: loaded at run time
// and bound by name, never linked.
#pragma once

#include "platform/types.h"

namespace zv::snmp {

inline constexpr char16_t kLibraryFile[] = u"vqDiscover.dll";
inline constexpr char kGetSnmpRequestExport[] = "GetSnmpRequest";
inline constexpr char kGetSnmpRequestV3Export[] = "GetSnmpRequestV3";
inline constexpr char kIsIPv6SupportedExport[] = "IsIPv6Supported";
inline constexpr char kDiscoverSnmpExport[] = "DiscoverSnmp";
inline constexpr char kDiscoverDevicesByOIDExport[] = "DiscoverDevicesByOID";
inline constexpr char kDiscoverSnmpV3Export[] = "DiscoverSnmpV3";
inline constexpr char kStopDiscoverSnmpExport[] = "StopDiscoverSnmp";
// The discovery callers' wait for answers, milliseconds.
inline constexpr DWORD kDiscoverWaitMs = 5000;
// The object the selection pages discover devices by (hrDeviceDescr.1).
inline constexpr char16_t kDeviceDescrOid[] = u".1.3.6.1.2.1.25.3.2.1.3.1";
// The caller's buffer DiscoverDevicesByOID takes (not read afterwards).
inline constexpr int kDiscoverBufferSize = 528;
// The answer buffer every caller hands over (bytes, terminator included).
inline constexpr int kAnswerSize = 260;

}  // namespace zv::snmp

// One SNMP v2c GET of the object `pszOid` (numeric dotted text) at
// `pszHost` with the read community. The value is written into pszAnswer as
// text (numbers decimal, octet strings as their bytes, object ids and
// addresses dotted), cut to cbAnswer - 1 bytes and terminated; an error, an
// absent object, a wrong community or silence leave it empty. The value kind
// and the two numbers change nothing; the write community is not used by a
// GET. Returns TRUE when the device answered with a value.
//
// The host is a host name, an IPv4 address or a bracketed IPv6 address, each
// with an optional ":port", after a leading "IP_" of a standard TCP/IP port
// name; any other text gets no answer.
using PFN_GetSnmpRequest = BOOL (*)(LPCSTR pszHost, LPCSTR pszOid, LPSTR pszAnswer, INT cbAnswer, INT nValueKind,
                                    INT nNumber1, INT nNumber2, LPCSTR pszReadCommunity, LPCSTR pszWriteCommunity);

// The same GET as SNMP v3: the user, the authentication switch and pass
// phrase, the privacy switch and pass phrase, the authentication mode ("MD5",
// "SHA1", "SHA-2(224)" to "SHA-2(512)") and the privacy mode ("DES", "AES").
// A wrong pass phrase, an unknown mode or a user the device does not know
// gets no answer.
using PFN_GetSnmpRequestV3 = BOOL (*)(LPCSTR pszHost, LPCSTR pszOid, LPSTR pszAnswer, INT cbAnswer, INT nValueKind,
                                      INT nNumber1, INT nNumber2, LPCWSTR pszUserName, BYTE bAuth,
                                      LPCWSTR pszAuthPassword, BYTE bPriv, LPCWSTR pszPrivPassword,
                                      LPCWSTR pszAuthMode, LPCWSTR pszPrivMode);

// Non-zero when discovery over IPv6 is possible.
using PFN_IsIPv6Supported = BYTE (*)();

// A discovery pass: each device found is told to the window with the
// message, wParam its address and lParam its description (hrDeviceDescr.1)
// or the asked object's value, both narrow texts of the library's that stay
// valid until the window has handled the message (the call waits for it).
// The pass returns when every device was asked and its wait is over, or
// soon after StopDiscoverSnmp from another thread. The IPv6 flag asks the
// IPv6 addresses instead of the IPv4 ones.
using PFN_DiscoverSnmp = BOOL (*)(HWND hWnd, UINT uMsg, DWORD dwWaitMs, BYTE bIPv6);
using PFN_DiscoverDevicesByOID = BOOL (*)(HWND hWnd, UINT uMsg, DWORD dwWaitMs, BYTE bIPv6, LPCWSTR pszOid,
                                          LPVOID pBuffer, LPCWSTR pszReadCommunity, LPCWSTR pszWriteCommunity);
using PFN_DiscoverSnmpV3 = BOOL (*)(HWND hWnd, UINT uMsg, DWORD dwWaitMs, BYTE bIPv6, LPCWSTR pszUserName, BYTE bAuth,
                                    LPCWSTR pszAuthPassword, BYTE bPriv, LPCWSTR pszPrivPassword, LPCWSTR pszAuthMode,
                                    LPCWSTR pszPrivMode);
using PFN_StopDiscoverSnmp = void (*)();
