// The print-management web-service client (rqclient.dll): an outside
// program's view of it. The library exports one function,
// RQCLIENT_GetInstance, by name; bind it with GetProcAddress (or dlsym) as
// PFN_RQCLIENT_GetInstance.
//
//   RqClientParams p = {"printmgmt.example", "443", u"alice", u"secret", 0, nullptr, 0, 0, ""};
//   CRqClient* client = nullptr;
//   if (getInstance(&p, 0, &client) == VQRQC_RESULT_OK) {
//     int len = 0;
//     if (client->Get("Policy.20", nullptr, &len) == VQRQC_RESULT_ARGUMENT_ERROR) {
//       std::string value(len, '\0');
//       client->Get("Policy.20", value.data(), &len);
//     }
//   }
//
// Client objects belong to the library and stay valid until it is unloaded.
// Calls are for one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// What the caller passes; the record and its texts stay the caller's.
struct RqClientParams {
  const char* address;            // server host name or address (ANSI)
  const char* port;               // server port in decimal (ANSI)
  const char16_t* userName;       // the user to fetch the data for
  const char16_t* password;       // the user's password (user-name mode)
  uint8_t isWindowsAuth;          // 1: Windows authentication; 0: user name and password
  const char* const* attributes;  // attribute names (ANSI); a change of them forces a reload
  int32_t attributesCount;        // entries in attributes
  uint8_t requestSiteServer;      // sent as "PM.RequestSiteServer"
  const char* clientIP;           // client address (UTF-8), sent as "PM.ClientIP"; may be empty
};
static_assert(sizeof(RqClientParams) == 64);
static_assert(offsetof(RqClientParams, address) == 0);
static_assert(offsetof(RqClientParams, port) == 8);
static_assert(offsetof(RqClientParams, userName) == 16);
static_assert(offsetof(RqClientParams, password) == 24);
static_assert(offsetof(RqClientParams, isWindowsAuth) == 32);
static_assert(offsetof(RqClientParams, attributes) == 40);
static_assert(offsetof(RqClientParams, attributesCount) == 48);
static_assert(offsetof(RqClientParams, requestSiteServer) == 52);
static_assert(offsetof(RqClientParams, clientIP) == 56);

// Result codes of every operation.
inline constexpr int32_t VQRQC_RESULT_OK = 0;
inline constexpr int32_t VQRQC_RESULT_CONNECTION_ERROR = 1;      // no exchange (connection, request, sending, SOAP fault)
inline constexpr int32_t VQRQC_RESULT_AUTHENTICATION_ERROR = 2;  // the server refused the credentials
inline constexpr int32_t VQRQC_RESULT_ACCOUNT_LOCKED = 3;        // the server answered "AccountLockedFault"
inline constexpr int32_t VQRQC_RESULT_SERVICE_ERROR = 6;         // unreadable reply, or its error code not "Success"
inline constexpr int32_t VQRQC_RESULT_ARGUMENT_ERROR = 7;        // value buffer too small (or a text over its limit)
inline constexpr int32_t VQRQC_RESULT_INTERNAL_ERROR = 8;        // out of memory, reader or request not set up

// Limits of the texts the library keeps (characters, without terminator);
// a longer text is refused with VQRQC_RESULT_ARGUMENT_ERROR.
inline constexpr size_t kRqMaxAddress = 256;
inline constexpr size_t kRqMaxPort = 5;
inline constexpr size_t kRqMaxUserName = 271;
inline constexpr size_t kRqMaxPassword = 256;

class CRqClient {
 public:
  // The value of `key`. With no buffer (or one too small for the value and
  // its terminator) the needed length in bytes goes to *valueLen and the
  // answer is VQRQC_RESULT_ARGUMENT_ERROR; a missing or empty value gives
  // length 0 and VQRQC_RESULT_OK. Data older than its lifetime is fetched
  // again first.
  virtual int32_t Get(const char* key, char* value, int32_t* valueLen) = 0;

 protected:
  ~CRqClient() = default;  // objects belong to the library
};

extern "C" {
using PFN_RQCLIENT_GetInstance = int32_t (*)(const RqClientParams* params, uint8_t forceInit, CRqClient** client);
// One client object per server address, port, user name (both without regard
// to case) and authentication mode; forceInit non-zero fetches afresh.
int32_t RQCLIENT_GetInstance(const RqClientParams* params, uint8_t forceInit, CRqClient** client);
}
