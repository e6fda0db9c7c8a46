// A plain loopback client for the device tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

namespace pjl_device::testing {

class Client {
 public:
  explicit Client(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  bool Send(const std::string& s) {
    size_t at = 0;
    while (at < s.size()) {
      ssize_t n = ::send(fd_, s.data() + at, s.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<size_t>(n);
    }
    return true;
  }
  // Reads until `replies` form feeds arrived in all (what came before
  // included) or the limit ran out; returns everything read so far.
  std::string ReadReplies(size_t replies, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (static_cast<size_t>(std::count(got_.begin(), got_.end(), '\f')) < replies) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(left)) break;
    }
    std::string out;
    out.swap(got_);
    return out;
  }
  // Reads whatever arrives within the wait.
  std::string ReadFor(std::chrono::milliseconds wait) {
    auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(left)) break;
    }
    std::string out;
    out.swap(got_);
    return out;
  }
  // True when the peer closed (0) or reset (-1) the line within the wait;
  // *reset tells which.
  bool WaitClosed(std::chrono::milliseconds wait, bool* reset) {
    auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n > 0) continue;
      *reset = n < 0;
      return true;
    }
  }

 private:
  bool ReadSome(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
    char buf[4096];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    got_.append(buf, static_cast<size_t>(n));
    return true;
  }
  int fd_ = -1;
  std::string got_;
};

// One control-channel request: code, input length, input; answer: result,
// data length, data (little-endian words).
struct ControlAnswer {
  bool answered = false;
  uint32_t result = 0;
  std::string data;
};

inline ControlAnswer AskControl(uint16_t port, uint32_t code) {
  Client c(port);
  ControlAnswer a;
  if (!c.ok()) return a;
  std::string req;
  for (uint32_t v : {code, 0u})
    for (int i = 0; i < 4; ++i) req.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  c.Send(req);
  std::string got;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{c.fd(), POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[2048];
    ssize_t n = ::recv(c.fd(), buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
    if (got.size() >= 8) {
      auto word = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(got[at + static_cast<size_t>(i)]);
        return v;
      };
      uint32_t len = word(4);
      if (got.size() >= 8 + len) {
        a.answered = true;
        a.result = word(0);
        a.data = got.substr(8, len);
        return a;
      }
    }
  }
  return a;
}

}  // namespace pjl_device::testing
