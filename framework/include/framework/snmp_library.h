// The SNMP library "vqDiscover.dll" in the driver folder: loaded at run time
// and bound by name, never linked.
#pragma once

#include "platform/types.h"

namespace zv::snmp {

inline constexpr char16_t kLibraryFile[] = u"vqDiscover.dll";
inline constexpr char kGetSnmpRequestExport[] = "GetSnmpRequest";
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
