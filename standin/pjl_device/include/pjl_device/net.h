// Small POSIX socket helpers for the device (loopback only).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace pjl_device::net {

// A listening TCP socket on 127.0.0.1 (port 0: ephemeral). -1 on failure,
// with the reason in *error.
int Listen(uint16_t port, uint16_t* bound, std::string* error);
// Accepts a pending connection if one arrives within the wait; -1 if none.
int AcceptWithin(int listener, std::chrono::milliseconds wait);
// Waits until fd is readable; true when it is.
bool ReadableWithin(int fd, std::chrono::milliseconds wait);
// Sends all bytes, giving up after limit without progress. False when the
// line failed or the limit ran out.
bool SendAll(int fd, const char* data, size_t size, std::chrono::milliseconds limit);
// Closes with a reset (RST) instead of an orderly close.
void CloseWithReset(int fd);
// Orderly close: FIN first, then the descriptor.
void CloseOrderly(int fd);
// Connects to 127.0.0.1:port (or host:port given as text); -1 on failure.
int Connect(const std::string& host, uint16_t port);

}  // namespace pjl_device::net
