/*
 * Serves TLS on loopback with a self-signed certificate. The key and certificate from
 * MakeCertificate go into MakeServerContext; that context and the descriptor from ListenLoopback
 * feed AcceptTls, whose client is read by ReadTlsRequest, answered through SendAll and released by
 * CloseTls. No state is kept here between calls, so the caller owns the handles it receives.
 */
#include "http_collector/tls_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

namespace http_collector {

namespace {

// The certificate is its own issuer in the context. X509_add_ext stores a copy, so the extension
// is freed whether or not adding it worked.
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

// A plain host name: letters, digits, '-' and '.', at most 253 characters.
bool IsHostName(const std::string& name) {
  // Names are pasted into comma-separated extension text, where a ',' or ':' would be read as
  // syntax.
  if (name.empty() || name.size() > 253) return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
  return true;
}

}  // namespace

bool MakeCertificate(const char* authority, EVP_PKEY** pKey, X509** pCert, const std::vector<std::string>& hostNames) {
  std::string altNames = "IP:127.0.0.1";
  for (const std::string& name : hostNames) {
    if (!IsHostName(name)) return false;
    altNames += ",DNS:" + name;
  }
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = key ? X509_new() : nullptr;
  if (!cert) {
    EVP_PKEY_free(key);
    return false;
  }
  // The field counts from zero: 2 means X.509 v3, which extensions require.
  bool ok = X509_set_version(cert, 2) == 1;
  unsigned char serial[8] = {};
  FILE* ur = std::fopen("/dev/urandom", "rb");
  ok = ok && ur && std::fread(serial, 1, sizeof serial, ur) == sizeof serial;
  if (ur) std::fclose(ur);
  // Clearing the top bit keeps the serial positive and within eight bytes; a first byte of 0xFF
  // becomes 0x7F.
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  ok = ok && bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
  BN_free(bn);
  // Valid from an hour ago, which tolerates a client clock running slightly behind, until 24 hours
  // from now.
  ok = ok && X509_gmtime_adj(X509_getm_notBefore(cert), -3600) && X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_NAME* name = X509_get_subject_name(cert);
  ok = ok && X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(authority),
                                        -1, -1, 0);
  ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                        reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // The public key must be set before the "hash" key identifier below, which is computed from it.
  ok = ok && X509_set_issuer_name(cert, name) == 1 && X509_set_pubkey(cert, key) == 1;
  ok = ok && AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
  ok = ok && AddExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
  ok = ok && AddExtension(cert, NID_subject_alt_name, altNames.c_str());
  ok = ok && AddExtension(cert, NID_subject_key_identifier, "hash");
  // Signing comes last because the signature covers all fields set above; success returns the
  // signature's size, not 1.
  ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
  if (!ok) {
    X509_free(cert);
    EVP_PKEY_free(key);
    return false;
  }
  *pKey = key;
  *pCert = cert;
  return true;
}

bool WritePem(const std::string& path, X509* cert) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = PEM_write_X509(f, cert) == 1;
  // fclose runs first so the file is closed even after a failed write, and a failed flush also
  // counts.
  return std::fclose(f) == 0 && ok;
}

bool SendAll(SSL* ssl, const std::string& text) {
  size_t done = 0;
  // Empty text returns true without calling SSL_write.
  while (done < text.size()) {
    const int n = SSL_write(ssl, text.data() + done, static_cast<int>(text.size() - done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

SSL_CTX* MakeServerContext(X509* cert, EVP_PKEY* key) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) return nullptr;
  if (SSL_CTX_use_certificate(ctx, cert) != 1 || SSL_CTX_use_PrivateKey(ctx, key) != 1) {
    SSL_CTX_free(ctx);
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  return ctx;
}

// Port 0 lets the kernel choose; getsockname then reports the actual port in *boundPort.
int ListenLoopback(int port, int* boundPort) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // close may overwrite errno, so the caller gets the error of the call that failed.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  *boundPort = ntohs(addr.sin_port);
  return fd;
}

AcceptResult AcceptTls(SSL_CTX* ctx, int listenFd, TlsClient* out) {
  const int c = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (c < 0) return errno == EINTR ? AcceptResult::kRetry : AcceptResult::kFailed;
  // A client that goes quiet does not stall the server for long.
  timeval tv{10, 0};
  ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  SSL* ssl = SSL_new(ctx);
  // A failed handshake costs only this client: kRetry tells the caller to accept again. SSL_free
  // does not close the socket, hence the separate close.
  if (!ssl || SSL_set_fd(ssl, c) != 1 || SSL_accept(ssl) != 1) {
    // A refused certificate ends here.
    SSL_free(ssl);
    ::close(c);
    return AcceptResult::kRetry;
  }
  out->ssl = ssl;
  out->fd = c;
  return AcceptResult::kClient;
}

// Parses all bytes gathered so far after each read, so a request may arrive in pieces. Stop,
// timeout, close or error leaves kIncomplete; a null stop means no stop flag.
ReadResult ReadTlsRequest(SSL* ssl, std::string* data, HttpRequest* req, const volatile sig_atomic_t* stop) {
  size_t consumed = 0;
  ReadResult rr = ReadResult::kIncomplete;
  char buf[16384];
  while (rr == ReadResult::kIncomplete && !(stop && *stop)) {
    const int n = SSL_read(ssl, buf, sizeof buf);
    if (n <= 0) break;
    data->append(buf, static_cast<size_t>(n));
    rr = ReadRequest(*data, req, &consumed);
  }
  return rr;
}

void CloseTls(const TlsClient& client, bool shutdown) {
  if (shutdown) SSL_shutdown(client.ssl);
  SSL_free(client.ssl);
  ::close(client.fd);
}

}  // namespace http_collector
