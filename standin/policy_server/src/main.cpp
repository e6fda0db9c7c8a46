// zvpolicyd: the print-management server on 127.0.0.1, HTTPS with a
// self-signed certificate of its own, answering the driver-access exchange.
//
//   zvpolicyd --users FILE [--port N] [--cert-out FILE] [--fail 401|500|locked|master|hang]
//
// FILE: one user a line, "NAME PASSWORD [windows] [ID=VALUE]...", '#'
// comments; "windows" lets the user in through the Windows-authentication
// path, ID=VALUE are the user's policy values (the driver's policy numbers).
// The first line on standard output is "listening 127.0.0.1:PORT"; every
// exchange is logged on standard error, without its password. It stops on
// SIGTERM.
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

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "http_collector/request_reader.h"
#include "policy_server/users.h"
#include "policy_soap/driver_access.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void OnTerm(int) { g_stop = 1; }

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

// A self-signed certificate for 127.0.0.1 with a fresh P-256 key.
bool MakeCertificate(EVP_PKEY** pKey, X509** pCert) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = key ? X509_new() : nullptr;
  if (!cert) {
    EVP_PKEY_free(key);
    return false;
  }
  bool ok = X509_set_version(cert, 2) == 1;
  unsigned char serial[8] = {};
  FILE* ur = std::fopen("/dev/urandom", "rb");
  ok = ok && ur && std::fread(serial, 1, sizeof serial, ur) == sizeof serial;
  if (ur) std::fclose(ur);
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  ok = ok && bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
  BN_free(bn);
  ok = ok && X509_gmtime_adj(X509_getm_notBefore(cert), -3600) && X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_NAME* name = X509_get_subject_name(cert);
  ok = ok && X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                        reinterpret_cast<const unsigned char*>("ZV Policy Server"), -1, -1, 0);
  ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                        reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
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
  *pKey = key;
  *pCert = cert;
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
               "usage: zvpolicyd --users FILE [--port N] [--cert-out FILE] [--fail 401|500|locked|master|hang]\n");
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

std::string Response(int status, const char* reason, const std::string& body, const char* extra = "") {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: text/xml; charset=utf-8\r\n" +
         extra + "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string HeaderOf(const http_collector::HttpRequest& req, const char* name) {
  for (const auto& [n, v] : req.headers)
    if (strcasecmp(n.c_str(), name) == 0) return v;
  return {};
}

constexpr char kFault[] =
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
    "<faultcode>s:Server</faultcode><faultstring>ServiceFault</faultstring></s:Fault></s:Body></s:Envelope>";

struct Answer {
  std::string response;
  std::string user;
  std::string result;
  bool hold = false;
};

// One exchange: the request read, the answer made.
Answer Exchange(const http_collector::HttpRequest& req, const policy_server::Users& users, const std::string& fail) {
  Answer a;
  const bool bWindows = req.target == policy_soap::kWindowsPath;
  if (req.method != "POST" || (!bWindows && req.target != policy_soap::kUserNamePath)) {
    a.result = "not found";
    a.response = Response(404, "Not Found", "");
    return a;
  }
  policy_soap::Items items;
  if (!policy_soap::ReadRequest(req.body, &items)) {
    a.result = "bad request";
    a.response = Response(400, "Bad Request", "");
    return a;
  }
  const std::string* pName = policy_soap::Find(items, policy_soap::kUserName);
  a.user = pName ? *pName : "";
  if (fail == "hang") {
    a.result = "held";
    a.hold = true;
    return a;
  }
  if (fail == "500") {
    a.result = "fault";
    a.response = Response(500, "Internal Server Error", kFault);
    return a;
  }
  const policy_server::User* pUser = nullptr;
  if (bWindows) {
    pUser = users.FindWindows(a.user);
  } else {
    // Basic credentials: the user name and the escaped password.
    const std::string auth = HeaderOf(req, "Authorization");
    std::string decoded;
    if (auth.rfind("Basic ", 0) == 0 && policy_soap::FromBase64(auth.substr(6), &decoded)) {
      const size_t colon = decoded.find(':');
      std::string password;
      if (colon != std::string::npos && policy_soap::DecodeReferences(decoded.substr(colon + 1), &password)) {
        a.user = decoded.substr(0, colon);
        pUser = users.Check(a.user, password);
      }
      std::fill(decoded.begin(), decoded.end(), '\0');
      std::fill(password.begin(), password.end(), '\0');
    }
  }
  if (!pUser || fail == "401") {
    a.result = "refused";
    a.response = Response(401, "Unauthorized", "", "WWW-Authenticate: Basic realm=\"DriverAccess\"\r\n");
    return a;
  }
  policy_soap::Items reply;
  if (fail == "locked") {
    a.result = "AccountLockedFault";
  } else if (fail == "master") {
    a.result = "ServiceFault";
    reply.emplace_back(policy_soap::kMasterServerFail, "1");
  } else {
    a.result = "Success";
  }
  reply.insert(reply.begin(), {policy_soap::kErrorCode, a.result});
  if (a.result == "Success") {
    reply.emplace_back(policy_soap::kCredential, pUser->name);
    for (const auto& [id, value] : pUser->values) reply.emplace_back(policy_soap::kPolicyPrefix + id, value);
  }
  a.response = Response(200, "OK", policy_soap::BuildReply(reply));
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string usersPath, certPath, fail;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string v = argv[++i];
    if (a == "--port") {
      char* end = nullptr;
      const long p = std::strtol(v.c_str(), &end, 10);
      if (!end || *end || p < 0 || p > 65535) return Usage();
      port = static_cast<int>(p);
    } else if (a == "--users") {
      usersPath = v;
    } else if (a == "--cert-out") {
      certPath = v;
    } else if (a == "--fail") {
      if (v != "401" && v != "500" && v != "locked" && v != "master" && v != "hang") return Usage();
      fail = v;
    } else {
      return Usage();
    }
  }
  if (usersPath.empty()) return Usage();
  policy_server::Users users;
  std::string error;
  {
    std::ifstream in(usersPath);
    std::stringstream text;
    text << in.rdbuf();
    if (!in || !users.Parse(text.str(), &error)) {
      std::fprintf(stderr, "zvpolicyd: %s: %s\n", usersPath.c_str(), in ? error.c_str() : "cannot be read");
      return 1;
    }
  }
  signal(SIGPIPE, SIG_IGN);
  struct sigaction sa {};
  sa.sa_handler = OnTerm;
  sigaction(SIGTERM, &sa, nullptr);  // no SA_RESTART: accept returns EINTR
  sigaction(SIGINT, &sa, nullptr);
  // A test that dies leaves no server behind.
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) return 1;

  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  if (!MakeCertificate(&key, &cert)) {
    std::fprintf(stderr, "zvpolicyd: no certificate could be made\n");
    return 1;
  }
  if (!certPath.empty() && !WritePem(certPath, cert)) {
    std::fprintf(stderr, "zvpolicyd: %s could not be written\n", certPath.c_str());
    return 1;
  }
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx || SSL_CTX_use_certificate(ctx, cert) != 1 || SSL_CTX_use_PrivateKey(ctx, key) != 1) {
    std::fprintf(stderr, "zvpolicyd: TLS could not be set up\n");
    return 1;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    std::fprintf(stderr, "zvpolicyd: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
    return 1;
  }
  std::printf("listening 127.0.0.1:%u\n", ntohs(addr.sin_port));
  std::fflush(stdout);

  std::vector<std::pair<SSL*, int>> held;
  while (!g_stop) {
    const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // A client that goes quiet does not stall the server for long.
    timeval tv{10, 0};
    ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    SSL* ssl = SSL_new(ctx);
    if (!ssl || SSL_set_fd(ssl, c) != 1 || SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      ::close(c);
      continue;
    }
    std::string data;
    http_collector::HttpRequest req;
    size_t consumed = 0;
    http_collector::ReadResult rr = http_collector::ReadResult::kIncomplete;
    char buf[16384];
    while (rr == http_collector::ReadResult::kIncomplete && !g_stop) {
      const int n = SSL_read(ssl, buf, sizeof buf);
      if (n <= 0) break;
      data.append(buf, static_cast<size_t>(n));
      rr = http_collector::ReadRequest(data, &req, &consumed);
    }
    Answer answer;
    if (rr == http_collector::ReadResult::kComplete) {
      answer = Exchange(req, users, fail);
    } else if (rr == http_collector::ReadResult::kBad) {
      answer.result = "bad request";
      answer.response = Response(400, "Bad Request", "");
    }
    std::fill(data.begin(), data.end(), '\0');
    std::fill(req.body.begin(), req.body.end(), '\0');
    for (auto& [n, v] : req.headers) std::fill(v.begin(), v.end(), '\0');
    if (!answer.result.empty()) {
      std::fprintf(stderr, "zvpolicyd: %s %s user=%s result=%s\n", req.method.c_str(), req.target.c_str(),
                   answer.user.c_str(), answer.result.c_str());
      std::fflush(stderr);
    }
    if (answer.hold) {
      held.emplace_back(ssl, c);
      continue;
    }
    if (!answer.response.empty()) SendAll(ssl, answer.response);
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ::close(c);
  }
  for (auto& [ssl, c] : held) {
    SSL_free(ssl);
    ::close(c);
  }
  ::close(fd);
  SSL_CTX_free(ctx);
  X509_free(cert);
  EVP_PKEY_free(key);
  return 0;
}
