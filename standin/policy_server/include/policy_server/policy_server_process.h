// For tests and benchmarks: zvpolicyd started as a child on a free loopback
// port, with its users file and certificate in a folder of the caller's,
// stopped (SIGTERM, by its pid) with the object or by Stop().
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "http_collector/child_server.h"

namespace policy_server {

class PolicyServerProcess {
 public:
  // `users` is the users file's text; `fail` one of the --fail modes or empty;
  // `options` further arguments (--name HOST, --only-host HOST).
  PolicyServerProcess(const std::string& program, const std::string& folder, const std::string& users,
                      const std::string& fail = "", const std::vector<std::string>& options = {})
      : stem_(Stem(folder)), users_(stem_ + ".users"), cert_(stem_ + ".pem"), log_(stem_ + ".log") {
    {
      std::ofstream out(users_, std::ios::binary);
      out << users;
      if (!out.flush()) return;
    }
    std::vector<std::string> args = {program, "--users", users_, "--port", "0", "--cert-out", cert_};
    if (!fail.empty()) {
      args.push_back("--fail");
      args.push_back(fail);
    }
    args.insert(args.end(), options.begin(), options.end());
    // The first line: "listening 127.0.0.1:PORT".
    std::string line;
    if (!http_collector::SpawnServer(args, log_, &pid_, &out_, &line)) return;
    const std::string prefix = "listening 127.0.0.1:";
    if (line.rfind(prefix, 0) == 0) port_ = std::atoi(line.c_str() + prefix.size());
  }
  ~PolicyServerProcess() {
    Stop();
    std::remove(users_.c_str());
    std::remove(cert_.c_str());
    std::remove(log_.c_str());
  }
  PolicyServerProcess(const PolicyServerProcess&) = delete;
  PolicyServerProcess& operator=(const PolicyServerProcess&) = delete;

  // Stops the server and waits for it; its exit status (or -1).
  int Stop() {
    int status = -1;
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    if (out_ >= 0) close(out_);
    out_ = -1;
    return status;
  }
  bool Running() const { return pid_ > 0 && port_ > 0; }
  int Port() const { return port_; }
  const std::string& CertFile() const { return cert_; }
  // What the server logged so far.
  std::string Log() const {
    std::ifstream in(log_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  static std::string Stem(const std::string& folder) {
    static int counter = 0;
    return folder + "/zvpolicyd-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  }
  std::string stem_, users_, cert_, log_;
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
};

}  // namespace policy_server
