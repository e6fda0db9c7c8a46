// The reply framing of the TCP port monitor's control channel: an 8-byte
// head (the result code and the length of the data, 32-bit little-endian)
// and that many bytes of data. The reader takes its bytes from a source so
// that the framing can be checked without a socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/types.h"

namespace zv::printmonitor::detail {

struct ControlReply {
  uint32_t result = 0;  // a Windows error code; 0 for success
  std::string data;
};

// Reads one reply; false when the source ends early or the length is beyond
// kControlReplyMax (not a reply of ours). `read` fills exactly n bytes or
// answers false.
bool ReadControlReply(const std::function<bool(void* into, size_t n)>& read, ControlReply* reply);

// Hands a reply to the caller of GetPrinterDataFromPort: TRUE with the data
// copied and *returned its length; FALSE with the reply's result, or
// ERROR_INSUFFICIENT_BUFFER (and *returned the length needed) when the data
// do not fit.
BOOL DeliverControlReply(const ControlReply& reply, void* out, DWORD cbOut, DWORD* returned);

}  // namespace zv::printmonitor::detail
