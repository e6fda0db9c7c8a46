// The client's handling of a reply body: read, taken into a client object's
// data with the server's verdict, and looked up. The verdict is one of the
// three codes a read reply can give, and every kept value is found again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "client_impl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  policy_soap::Items items;
  if (!policy_soap::ReadReply(in, &items)) return 0;
  rqclient::CRqClientImpl client;
  RqClientParams p{};
  p.address = "127.0.0.1";
  p.port = "1";
  p.userName = u"alice";
  p.password = u"pw";
  const int32_t rc = client.TakeReply(items, p);
  if (rc != VQRQC_RESULT_OK && rc != VQRQC_RESULT_ACCOUNT_LOCKED && rc != VQRQC_RESULT_SERVICE_ERROR)
    __builtin_trap();
  if (client.LastInit() == 0) __builtin_trap();
  for (const auto& [k, v] : items) {
    const std::string key = rqclient::Utf8ToAnsi(k);
    int32_t len = 0;
    const int32_t got = client.Get(key.c_str(), nullptr, &len);
    if (got != VQRQC_RESULT_OK && got != VQRQC_RESULT_ARGUMENT_ERROR) __builtin_trap();
    if (got == VQRQC_RESULT_ARGUMENT_ERROR) {
      std::string value(static_cast<size_t>(len), '\0');
      if (client.Get(key.c_str(), value.data(), &len) != VQRQC_RESULT_OK) __builtin_trap();
      // The value and its terminator fill the asked length (a value may
      // hold a NUL byte of the reply's own).
      if (value.back() != '\0' || std::strlen(value.c_str()) + 1 > value.size()) __builtin_trap();
    }
  }
  return 0;
}
