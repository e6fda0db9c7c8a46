// The client object: fetches a user's driver-access data from the
// print-management server, keeps it and answers key lookups.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/types.h"
#include "policy_soap/driver_access.h"
#include "rqclient/rqclient.h"

namespace rqclient {

// What an object keeps of the caller's record.
struct KeptParams {
  std::string address;
  std::string port;
  std::u16string userName;
  std::u16string password;  // empty in Windows-authentication mode
  uint8_t isWindowsAuth = 1;
  std::vector<std::string> attributes;
  uint8_t requestSiteServer = 0;
  std::string clientIP;
  bool hasClientIP = false;

  // A record pointing into this copy.
  RqClientParams View(std::vector<const char*>* attributePointers) const;
};

// Seconds since 1970 on the platform's clock.
int64_t NowSeconds();

class CRqClientImpl final : public CRqClient {
 public:
  CRqClientImpl() = default;
  ~CRqClientImpl();
  CRqClientImpl(const CRqClientImpl&) = delete;
  CRqClientImpl& operator=(const CRqClientImpl&) = delete;

  int32_t Init(const RqClientParams& params, uint8_t forceInit);
  int32_t Get(const char* key, char* value, int32_t* valueLen) override;
  bool isDataExpired(const RqClientParams& params) const;
  int32_t loadFromServer(const RqClientParams& params);
  static int32_t processClientError(int clientError, DWORD httpStatus);

  // Steps 7 to 9 of a load whose reply was read: the data replaced, the
  // record kept, the times set; the server's verdict.
  int32_t TakeReply(const policy_soap::Items& items, const RqClientParams& params);

  const KeptParams& Kept() const { return kept_; }
  int64_t LastInit() const { return lastInit_; }
  int64_t LastAccess() const { return lastAccess_; }

 private:
  int64_t lastAccess_ = 0;
  int64_t lastInit_ = 0;
  // Looked up by hash, without a copy of the key.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> data_;
  KeptParams kept_;
};

// Checks a caller's record: the four texts present and within the kept
// limits, the attributes present when counted. VQRQC_RESULT_OK or the code.
int32_t CheckParams(const RqClientParams& params);

// Text conversions of the client: UTF-16 to the ANSI code page and back.
std::string ToAnsi(const std::u16string& text);
std::string Utf8ToAnsi(const std::string& text);

}  // namespace rqclient
