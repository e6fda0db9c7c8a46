// zvcollect: the usage-statistics endpoint on 127.0.0.1. HTTP/1.1 over TLS
// with a self-signed certificate of its own, one JSON line per request.
//
//   zvcollect [--port N] [--cert FILE] [--log FILE] [--mode answer|close|hold|foreign-cert]
//             [--close-request N]
//
// Prints "port N" on its first line once it listens; then every request as
// one JSON line, on standard output or, with --log FILE, appended to that
// file, before the request is answered. It ends with the process that
// started it. --cert FILE receives the certificate (PEM) that clients must
// trust. Modes: answer 204 No Content; close the connection without an
// answer; hold the request open and never answer; foreign-cert: show a
// certificate of another authority than the one written to --cert.
// --close-request N closes the N-th request (from 1) without an answer
// whatever the mode.
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "http_collector/request_reader.h"
#include "http_collector/tls_server.h"

namespace {

using http_collector::SendAll;

struct Certificate {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

int Usage() {
  std::fprintf(stderr,
               "usage: zvcollect [--port N] [--cert FILE] [--log FILE] [--mode answer|close|hold|foreign-cert]"
               " [--close-request N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  long closeRequest = 0, requests = 0;
  std::string certPath, logPath, mode = "answer";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string v = argv[++i];
    if (a == "--port") {
      char* end = nullptr;
      const long p = std::strtol(v.c_str(), &end, 10);
      if (!end || *end || p < 0 || p > 65535) return Usage();
      port = static_cast<int>(p);
    } else if (a == "--close-request") {
      char* end = nullptr;
      closeRequest = std::strtol(v.c_str(), &end, 10);
      if (!end || *end || closeRequest < 1) return Usage();
    } else if (a == "--cert") {
      certPath = v;
    } else if (a == "--log") {
      logPath = v;
    } else if (a == "--mode") {
      mode = v;
    } else {
      return Usage();
    }
  }
  if (mode != "answer" && mode != "close" && mode != "hold" && mode != "foreign-cert") return Usage();
  signal(SIGPIPE, SIG_IGN);
  // A test that dies leaves no collector behind.
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) return 1;

  Certificate trusted, shown;
  if (!http_collector::MakeCertificate("ZV Collector", &trusted.key, &trusted.cert)) {
    std::fprintf(stderr, "zvcollect: no certificate could be made\n");
    return 1;
  }
  shown = trusted;
  if (mode == "foreign-cert" && !http_collector::MakeCertificate("Another Authority", &shown.key, &shown.cert)) {
    std::fprintf(stderr, "zvcollect: no certificate could be made\n");
    return 1;
  }
  if (!certPath.empty() && !http_collector::WritePem(certPath, trusted.cert)) {
    std::fprintf(stderr, "zvcollect: %s could not be written\n", certPath.c_str());
    return 1;
  }
  SSL_CTX* ctx = http_collector::MakeServerContext(shown.cert, shown.key);
  if (!ctx) {
    std::fprintf(stderr, "zvcollect: TLS could not be set up\n");
    return 1;
  }

  int bound = 0;
  const int fd = http_collector::ListenLoopback(port, &bound);
  if (fd < 0) {
    std::fprintf(stderr, "zvcollect: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
    return 1;
  }
  std::printf("port %d\n", bound);
  std::fflush(stdout);

  std::vector<SSL*> held;
  for (;;) {
    http_collector::TlsClient client;
    const http_collector::AcceptResult accepted = http_collector::AcceptTls(ctx, fd, &client);
    if (accepted == http_collector::AcceptResult::kFailed) return 1;
    if (accepted == http_collector::AcceptResult::kRetry) continue;
    SSL* ssl = client.ssl;
    std::string data;
    http_collector::HttpRequest req;
    const http_collector::ReadResult rr = http_collector::ReadTlsRequest(ssl, &data, &req);
    if (rr == http_collector::ReadResult::kComplete) {
      const std::string line = http_collector::ToJsonLine(req) + "\n";
      if (!logPath.empty()) {
        FILE* f = std::fopen(logPath.c_str(), "ab");
        bool ok = f && std::fwrite(line.data(), 1, line.size(), f) == line.size();
        if (f) ok = std::fclose(f) == 0 && ok;
        if (!ok) std::fprintf(stderr, "zvcollect: %s could not be written\n", logPath.c_str());
      }
      if (logPath.empty()) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
      }
      const bool bClose = mode == "close" || ++requests == closeRequest;
      if (mode == "hold" && !bClose) {
        held.push_back(ssl);
        continue;
      }
      if (bClose) {
        http_collector::CloseTls(client, false);
        continue;
      }
      SendAll(ssl, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    } else if (rr == http_collector::ReadResult::kBad) {
      SendAll(ssl, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    http_collector::CloseTls(client, true);
  }
}
