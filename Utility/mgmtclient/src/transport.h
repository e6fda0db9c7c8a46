// The driver-access exchange's transport: one SOAP POST over HTTPS through
// the platform's HTTP client, with the short-host retry after a 401. Shared
// by rqclient.dll and the print-policy module.
#pragma once

#include <string>

#include "platform/types.h"
#include "policy_soap/driver_access.h"

namespace rqclient {

// Client errors of one exchange.
inline constexpr int kClientErrorNone = 0;
inline constexpr int kClientErrorReader = 1;        // the reply reader could not be set up
inline constexpr int kClientErrorPrepare = 2;       // the request could not be prepared
inline constexpr int kClientErrorBody = 3;          // the body could not be written
inline constexpr int kClientErrorConnect = 4;       // the connection (or sending) failed
inline constexpr int kClientErrorOpenRequest = 5;   // the HTTP request could not be opened
inline constexpr int kClientErrorSoapFault = 7;     // HTTP 500
inline constexpr int kClientErrorReadFault = 8;     // the SOAP fault could not be read
inline constexpr int kClientErrorReadReply = 10;    // the reply could not be read
inline constexpr int kClientErrorShortHost = 11;    // refused, and the short-host retry failed

struct SoapRequest {
  std::string host;           // as given (UTF-8)
  WORD port = 0;
  std::string path;           // the service path
  std::string body;           // UTF-8
  std::string authorization;  // the Basic credentials' Base64 text, or empty for none
  int timeoutSeconds = 0;     // bounds the connect and each wait; 0: see PostSoap
};

struct SoapOutcome {
  int clientError = kClientErrorNone;
  DWORD httpStatus = 0;
  DWORD systemError = 0;
  bool bExchanged = false;    // connected, opened, sent and answered
  std::string host;           // the host of the answer that counts
  policy_soap::Items items;   // the reply's entries, when it was read
};

// The host name cut to its first '.', in lower case; empty when there is
// no '.', it stands at position 0 or 1, or the host is an address literal
// (its first part would name another host).
std::string ShortHostName(const std::string& host);

// One exchange. The request's time-out, else the setting "RqClientTimeout"
// (seconds, > 0), bounds the connect and the wait for the answer; the
// defaults are 60 and 30 seconds.
SoapOutcome PostSoap(const SoapRequest& request);

}  // namespace rqclient
