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
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "http_collector/request_reader.h"

namespace {

struct Certificate {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

// A self-signed certificate for 127.0.0.1 with a fresh P-256 key, valid for
// a day; `authority` names its issuer (and subject organisation).
bool MakeCertificate(const char* authority, Certificate* out) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = key ? X509_new() : nullptr;
  if (!cert) {
    EVP_PKEY_free(key);
    return false;
  }
  bool ok = X509_set_version(cert, 2) == 1;
  unsigned char serial[8];
  FILE* ur = std::fopen("/dev/urandom", "rb");
  ok = ok && ur && std::fread(serial, 1, sizeof serial, ur) == sizeof serial;
  if (ur) std::fclose(ur);
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  ok = ok && bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
  BN_free(bn);
  ok = ok && X509_gmtime_adj(X509_getm_notBefore(cert), -3600) && X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_NAME* name = X509_get_subject_name(cert);
  ok = ok && X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(authority), -1, -1, 0);
  ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  ok = ok && X509_set_issuer_name(cert, name) == 1 && X509_set_pubkey(cert, key) == 1;
  ok = ok && AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
  ok = ok && AddExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
  ok = ok && AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1");
  ok = ok && AddExtension(cert, NID_subject_key_identifier, "hash");
  ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
  if (!ok) {
    X509_free(cert);
    EVP_PKEY_free(key);
    return false;
  }
  out->key = key;
  out->cert = cert;
  return true;
}

bool WritePem(const std::string& path, X509* cert) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = PEM_write_X509(f, cert) == 1;
  return std::fclose(f) == 0 && ok;
}

int Usage() {
  std::fprintf(stderr,
               "usage: zvcollect [--port N] [--cert FILE] [--log FILE] [--mode answer|close|hold|foreign-cert]"
               " [--close-request N]\n");
  return 2;
}

bool SendAll(SSL* ssl, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const int n = SSL_write(ssl, text.data() + done, static_cast<int>(text.size() - done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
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
  if (!MakeCertificate("ZV Collector", &trusted)) {
    std::fprintf(stderr, "zvcollect: no certificate could be made\n");
    return 1;
  }
  shown = trusted;
  if (mode == "foreign-cert" && !MakeCertificate("Another Authority", &shown)) {
    std::fprintf(stderr, "zvcollect: no certificate could be made\n");
    return 1;
  }
  if (!certPath.empty() && !WritePem(certPath, trusted.cert)) {
    std::fprintf(stderr, "zvcollect: %s could not be written\n", certPath.c_str());
    return 1;
  }
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx || SSL_CTX_use_certificate(ctx, shown.cert) != 1 || SSL_CTX_use_PrivateKey(ctx, shown.key) != 1) {
    std::fprintf(stderr, "zvcollect: TLS could not be set up\n");
    return 1;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    std::fprintf(stderr, "zvcollect: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
    return 1;
  }
  std::printf("port %u\n", ntohs(addr.sin_port));
  std::fflush(stdout);

  std::vector<SSL*> held;
  for (;;) {
    const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    // A client that goes quiet does not stall the collector for long.
    timeval tv{10, 0};
    ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    SSL* ssl = SSL_new(ctx);
    if (!ssl || SSL_set_fd(ssl, c) != 1 || SSL_accept(ssl) != 1) {
      // A refused certificate ends here.
      SSL_free(ssl);
      ::close(c);
      continue;
    }
    std::string data;
    http_collector::HttpRequest req;
    size_t consumed = 0;
    http_collector::ReadResult rr = http_collector::ReadResult::kIncomplete;
    char buf[16384];
    while (rr == http_collector::ReadResult::kIncomplete) {
      const int n = SSL_read(ssl, buf, sizeof buf);
      if (n <= 0) break;
      data.append(buf, static_cast<size_t>(n));
      rr = http_collector::ReadRequest(data, &req, &consumed);
    }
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
        SSL_free(ssl);
        ::close(c);
        continue;
      }
      SendAll(ssl, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    } else if (rr == http_collector::ReadResult::kBad) {
      SendAll(ssl, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ::close(c);
  }
}
