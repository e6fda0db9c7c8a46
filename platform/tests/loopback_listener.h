// A listening TCP socket on 127.0.0.1 with an ephemeral port, for tests that
// play a printer's raw port.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/strings.h"

namespace zvtest {

struct LoopbackListener {
  int fd = -1;
  uint16_t port = 0;
  // listening false: bound only, so connections are refused until Listen.
  // window > 0: the receive buffer of the accepted sockets, as small as a
  // printer's.
  explicit LoopbackListener(bool listening = true, int window = 0) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (window > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    if (listening) Listen();
  }
  ~LoopbackListener() { ::close(fd); }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  void Listen() { ::listen(fd, 8); }
  std::u16string Address() const { return zv::Utf8ToUtf16("127.0.0.1:" + std::to_string(port)); }
  // Accepts one connection within 5 s; -1 when none came.
  int Accept() {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return -1;
    return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  }
};

}  // namespace zvtest
