// The control channel's reply as a printer (or anything at its address)
// sends it: the first byte gives the size of the caller's buffer, the rest
// is the stream read from the socket. A reply is read whole or refused, and
// what reaches the caller's buffer never runs past it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/printmonitor.h"
#include "tcp_control_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const DWORD cbOut = static_cast<DWORD>(data[0]) * 16;
  size_t at = 1;
  auto read = [&](void* into, size_t n) {
    if (size - at < n) return false;
    std::memcpy(into, data + at, n);
    at += n;
    return true;
  };
  zv::printmonitor::detail::ControlReply reply;
  if (!zv::printmonitor::detail::ReadControlReply(read, &reply)) return 0;
  if (reply.data.size() > zv::printmonitor::kControlReplyMax) std::abort();
  std::vector<uint8_t> out(cbOut + 8, 0xA5);  // 8 guard bytes after the buffer
  DWORD returned = 0xFFFFFFFFu;
  const BOOL ok = zv::printmonitor::detail::DeliverControlReply(reply, out.data(), cbOut, &returned);
  for (size_t i = cbOut; i < out.size(); ++i)
    if (out[i] != 0xA5) std::abort();
  if (ok && (returned != reply.data.size() || std::memcmp(out.data(), reply.data.data(), returned) != 0)) std::abort();
  if (!ok && reply.result == 0 && (GetLastError() != ERROR_INSUFFICIENT_BUFFER || returned != reply.data.size()))
    std::abort();
  if (!ok && reply.result != 0 && (GetLastError() != reply.result || returned != 0)) std::abort();
  return 0;
}
