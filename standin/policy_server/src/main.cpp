// zvpolicyd: the print-management server on 127.0.0.1, HTTPS with a
// self-signed certificate of its own, answering the driver-access exchange.
//
//   zvpolicyd --users FILE [--port N] [--cert-out FILE] [--fail 401|500|locked|master|hang|nocode]
//             [--name HOST]... [--only-host HOST]
//
// FILE: one user a line, "NAME PASSWORD [windows] [ID=VALUE]...", '#'
// comments; "windows" lets the user in through the Windows-authentication
// path, ID=VALUE are the user's policy values (the driver's policy numbers).
// The certificate is valid for 127.0.0.1 and "localhost", and for each
// --name HOST (names that resolve to 127.0.0.1, such as "*.localhost" for
// libcurl). --only-host HOST answers HTTP 401 to every exchange whose Host
// header names another host (its port aside; HOST goes into the certificate
// too): the client's retry with the short host name after a 401.
// The first line on standard output is "listening 127.0.0.1:PORT"; every
// exchange is logged on standard error, without its password, with the host
// it named and its HTTP version. It stops on SIGTERM.
#include <openssl/ssl.h>
#include <signal.h>
#include <strings.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cctype>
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
#include "http_collector/tls_server.h"
#include "policy_server/users.h"
#include "policy_soap/driver_access.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void OnTerm(int) { g_stop = 1; }

int Usage(FILE* out = stderr, int status = 2) {
  std::fprintf(out,
               "usage: zvpolicyd --users FILE [--port N] [--cert-out FILE] [--fail 401|500|locked|master|hang|nocode]\n"
               "                 [--name HOST]... [--only-host HOST]\n"
               "  --users FILE      one user a line: NAME PASSWORD [windows] [ID=VALUE]...\n"
               "  --port N          the port on 127.0.0.1 (0: any free one)\n"
               "  --cert-out FILE   writes the server's self-signed certificate (PEM)\n"
               "  --fail MODE       401 refuses every login, 500 answers a SOAP fault, locked and master\n"
               "                    answer AccountLockedFault and a master-server failure, hang never answers,\n"
               "                    nocode answers the values without an error code\n"
               "  --name HOST       the certificate is valid for HOST too (besides 127.0.0.1 and localhost)\n"
               "  --only-host HOST  answers 401 to an exchange whose Host header names another host\n"
               "                    (HOST is in the certificate too)\n");
  return status;
}

// The host a request names in its Host header, its port removed, lower case.
std::string HostOf(const std::string& header) {
  std::string host = header;
  if (!host.empty() && host[0] == '[') {
    const size_t close = host.find(']');
    host = close == std::string::npos ? host : host.substr(0, close + 1);
  } else if (const size_t colon = host.rfind(':'); colon != std::string::npos) {
    host.erase(colon);
  }
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return host;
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
  std::string host;
  std::string user;
  std::string result;
  bool hold = false;
};

// One exchange: the request read, the answer made.
Answer Exchange(const http_collector::HttpRequest& req, const policy_server::Users& users, const std::string& fail,
               const std::string& onlyHost) {
  Answer a;
  a.host = HostOf(HeaderOf(req, "Host"));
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
      // The body's password (references decoded by the reader) must be the
      // credentials' one: both carry the same escaped text.
      const std::string* pBodyPassword = policy_soap::Find(items, policy_soap::kPassword);
      if (colon != std::string::npos && policy_soap::DecodeReferences(decoded.substr(colon + 1), &password)) {
        a.user = decoded.substr(0, colon);
        if (pBodyPassword && *pBodyPassword == password) pUser = users.Check(a.user, password);
      }
      std::fill(decoded.begin(), decoded.end(), '\0');
      std::fill(password.begin(), password.end(), '\0');
    }
  }
  if (!pUser || fail == "401" || (!onlyHost.empty() && a.host != onlyHost)) {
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
  } else if (fail == "nocode") {
    a.result = "no error code";
  } else {
    a.result = "Success";
  }
  if (fail != "nocode") reply.insert(reply.begin(), {policy_soap::kErrorCode, a.result});
  if (a.result == "Success" || fail == "nocode") {
    reply.emplace_back(policy_soap::kCredential, pUser->name);
    for (const auto& [id, value] : pUser->values) reply.emplace_back(policy_soap::kPolicyPrefix + id, value);
  }
  a.response = Response(200, "OK", policy_soap::BuildReply(reply));
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string usersPath, certPath, fail, onlyHost;
  std::vector<std::string> names = {"localhost"};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") return Usage(stdout, 0);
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
    } else if (a == "--name" || a == "--only-host") {
      std::string host = v;
      for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (host.empty() || host.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-.") != std::string::npos)
        return Usage();
      if (a == "--only-host") onlyHost = host;
      names.push_back(host);
    } else if (a == "--fail") {
      if (v != "401" && v != "500" && v != "locked" && v != "master" && v != "hang" && v != "nocode") return Usage();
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
  if (!http_collector::MakeCertificate("ZV Policy Server", &key, &cert, names)) {
    std::fprintf(stderr, "zvpolicyd: no certificate could be made\n");
    return 1;
  }
  if (!certPath.empty() && !http_collector::WritePem(certPath, cert)) {
    std::fprintf(stderr, "zvpolicyd: %s could not be written\n", certPath.c_str());
    return 1;
  }
  SSL_CTX* ctx = http_collector::MakeServerContext(cert, key);
  if (!ctx) {
    std::fprintf(stderr, "zvpolicyd: TLS could not be set up\n");
    return 1;
  }

  int bound = 0;
  const int fd = http_collector::ListenLoopback(port, &bound);
  if (fd < 0) {
    std::fprintf(stderr, "zvpolicyd: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
    return 1;
  }
  std::printf("listening 127.0.0.1:%d\n", bound);
  std::fflush(stdout);

  std::vector<http_collector::TlsClient> held;
  while (!g_stop) {
    http_collector::TlsClient client;
    const http_collector::AcceptResult accepted = http_collector::AcceptTls(ctx, fd, &client);
    if (accepted == http_collector::AcceptResult::kFailed) break;
    if (accepted == http_collector::AcceptResult::kRetry) continue;
    std::string data;
    http_collector::HttpRequest req;
    const http_collector::ReadResult rr = http_collector::ReadTlsRequest(client.ssl, &data, &req, &g_stop);
    Answer answer;
    if (rr == http_collector::ReadResult::kComplete) {
      answer = Exchange(req, users, fail, onlyHost);
    } else if (rr == http_collector::ReadResult::kBad) {
      answer.result = "bad request";
      answer.response = Response(400, "Bad Request", "");
    }
    std::fill(data.begin(), data.end(), '\0');
    std::fill(req.body.begin(), req.body.end(), '\0');
    for (auto& [n, v] : req.headers) std::fill(v.begin(), v.end(), '\0');
    if (!answer.result.empty()) {
      std::fprintf(stderr, "zvpolicyd: %s %s user=%s result=%s host=%s %s\n", req.method.c_str(),
                   req.target.c_str(), answer.user.c_str(), answer.result.c_str(), answer.host.c_str(),
                   req.version.c_str());
      std::fflush(stderr);
    }
    if (answer.hold) {
      held.push_back(client);
      continue;
    }
    if (!answer.response.empty()) http_collector::SendAll(client.ssl, answer.response);
    http_collector::CloseTls(client, true);
  }
  for (const http_collector::TlsClient& c : held) http_collector::CloseTls(c, false);
  ::close(fd);
  SSL_CTX_free(ctx);
  X509_free(cert);
  EVP_PKEY_free(key);
  return 0;
}
