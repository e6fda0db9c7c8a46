// For tests: zvcollect started as a child on a free loopback port, its
// certificate and log in a folder of the caller's, stopped with the object.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "http_collector/child_server.h"

namespace http_collector {

class CollectorProcess {
 public:
  // `folder` receives collector-<mode>-<process>-<n>.pem and .log, names of
  // this process and this collector alone (tests run side by side).
  // closeRequest > 0: that request (from 1) is closed without an answer.
  CollectorProcess(const std::string& program, const std::string& folder, const std::string& mode,
                   int closeRequest = 0)
      : stem_(Stem(folder, mode)), cert_(stem_ + ".pem"), log_(stem_ + ".log") {
    std::remove(log_.c_str());
    std::vector<std::string> args = {program, "--port", "0", "--cert", cert_, "--log", log_, "--mode", mode};
    if (closeRequest > 0) {
      args.push_back("--close-request");
      args.push_back(std::to_string(closeRequest));
    }
    // The first line: "port N".
    std::string line;
    if (!SpawnServer(args, "", &pid_, &out_, &line)) return;
    if (line.rfind("port ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
  }
  ~CollectorProcess() {
    std::remove(cert_.c_str());
    std::remove(log_.c_str());
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) close(out_);
  }
  CollectorProcess(const CollectorProcess&) = delete;
  CollectorProcess& operator=(const CollectorProcess&) = delete;

  bool Running() const { return pid_ > 0 && port_ > 0; }
  int Port() const { return port_; }
  const std::string& CertFile() const { return cert_; }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_); }

  // The log's lines so far.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  static std::string Stem(const std::string& folder, const std::string& mode) {
    static int counter = 0;
    return folder + "/collector-" + mode + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  }
  std::string stem_, cert_, log_;
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
};

// The logged request, read back from a line of the collector's own form.
struct LoggedRequest {
  std::string method, path, version, body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string Header(const std::string& name) const {
    for (const auto& [n, v] : headers) {
      if (n.size() != name.size()) continue;
      bool same = true;
      for (size_t i = 0; i < n.size(); ++i) same = same && std::tolower(n[i]) == std::tolower(name[i]);
      if (same) return v;
    }
    return {};
  }
};

namespace detail {
// Reads a JSON string at s[i] (a quote); false when it is none.
inline bool ReadJsonString(const std::string& s, size_t& i, std::string* out) {
  if (i >= s.size() || s[i] != '"') return false;
  ++i;
  out->clear();
  while (i < s.size() && s[i] != '"') {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char e = s[i + 1];
      if (e == 'u' && i + 5 < s.size()) {
        *out += static_cast<char>(std::strtol(s.substr(i + 2, 4).c_str(), nullptr, 16));
        i += 6;
        continue;
      }
      *out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
      i += 2;
      continue;
    }
    *out += s[i++];
  }
  if (i >= s.size()) return false;
  ++i;
  return true;
}
}  // namespace detail

inline bool ParseLogLine(const std::string& s, LoggedRequest* out) {
  size_t i = 0;
  auto expect = [&](const char* lit) {
    const std::string l = lit;
    if (s.compare(i, l.size(), l) != 0) return false;
    i += l.size();
    return true;
  };
  if (!expect("{\"method\":") || !detail::ReadJsonString(s, i, &out->method)) return false;
  if (!expect(",\"path\":") || !detail::ReadJsonString(s, i, &out->path)) return false;
  if (!expect(",\"version\":") || !detail::ReadJsonString(s, i, &out->version)) return false;
  if (!expect(",\"headers\":[")) return false;
  out->headers.clear();
  while (i < s.size() && s[i] == '[') {
    ++i;
    std::string n, v;
    if (!detail::ReadJsonString(s, i, &n) || !expect(",") || !detail::ReadJsonString(s, i, &v) || !expect("]"))
      return false;
    out->headers.emplace_back(n, v);
    if (i < s.size() && s[i] == ',') ++i;
  }
  return expect("],\"body\":") && detail::ReadJsonString(s, i, &out->body) && expect("}");
}

// Splits a form body into its fields, decoding %XX and '+'.
inline std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body) {
  auto decode = [](const std::string& t) {
    std::string r;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '%' && i + 2 < t.size()) {
        r += static_cast<char>(std::strtol(t.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
      } else {
        r += t[i] == '+' ? ' ' : t[i];
      }
    }
    return r;
  };
  std::vector<std::pair<std::string, std::string>> fields;
  size_t pos = 0;
  while (pos <= body.size()) {
    size_t end = body.find('&', pos);
    if (end == std::string::npos) end = body.size();
    const std::string part = body.substr(pos, end - pos);
    const size_t eq = part.find('=');
    fields.emplace_back(decode(part.substr(0, eq)), eq == std::string::npos ? "" : decode(part.substr(eq + 1)));
    pos = end + 1;
  }
  return fields;
}

}  // namespace http_collector
