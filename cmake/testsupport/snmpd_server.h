// A real SNMP agent for tests: Debian's snmpd, configured from a table of
// answers and run in the foreground on a free 127.0.0.1 UDP port, with its
// own configuration and persistent folder. One agent per set of answers;
// killed by its process id when the object goes.
//
// ZV_START_SNMPD(server, community, answers) starts it in a test: outside CI
// (the environment variable CI unset) a test whose agent cannot start is
// skipped with the reason; in CI it fails.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_state_dir.h"

extern char** environ;

namespace zvtest {

class SnmpdServer {
 public:
  // One answer: numeric object id, snmpd type ("integer", "octet_str",
  // "object_id", "uinteger", "counter", "null") and value.
  struct Answer {
    std::string oid;
    std::string type;
    std::string value;
  };

  // An SNMP v3 user: authentication "MD5", "SHA", "SHA-224" ... "SHA-512" or
  // empty (none), privacy "DES", "AES" or empty.
  struct V3User {
    std::string name;
    std::string auth;
    std::string authPass;
    std::string priv;
    std::string privPass;
  };

  SnmpdServer() = default;
  ~SnmpdServer() { Stop(); }
  SnmpdServer(const SnmpdServer&) = delete;
  SnmpdServer& operator=(const SnmpdServer&) = delete;

  // Starts the agent and waits until it answers; false with
  // Error() saying why.
  bool Start(const std::string& community, const std::vector<Answer>& answers, const std::vector<V3User>& users = {}) {
    Stop();
    const char* candidates[] = {"/usr/sbin/snmpd", "/usr/local/sbin/snmpd"};
    std::string program;
    for (const char* c : candidates)
      if (access(c, X_OK) == 0) program = c;
    if (program.empty()) return Fail("snmpd is not installed (Debian package snmpd)");
    port_ = FreePort();
    if (port_ == 0) return Fail("no free UDP port on 127.0.0.1");
    folder_ = std::filesystem::path(StateDir()) / ("snmpd-" + std::to_string(getpid()) + "-" + std::to_string(port_));
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    std::filesystem::create_directories(folder_ / "persist", ec);
    if (ec) return Fail("cannot make " + folder_.string());
    const std::filesystem::path conf = folder_ / "snmpd.conf";
    {
      std::ofstream out(conf);
      out << "agentAddress udp:127.0.0.1:" << port_ << "\n";
      out << "rocommunity " << community << " 127.0.0.1\n";
      for (const V3User& u : users) {
        out << "createUser " << u.name;
        if (!u.auth.empty()) out << " " << u.auth << " \"" << u.authPass << "\"";
        if (!u.auth.empty() && !u.priv.empty()) out << " " << u.priv << " \"" << u.privPass << "\"";
        out << "\n";
        out << "rouser " << u.name << " " << (u.auth.empty() ? "noauth" : u.priv.empty() ? "auth" : "priv") << "\n";
      }
      for (const Answer& a : answers) {
        std::string value = a.value;
        if (a.type == "octet_str") value = "\"" + value + "\"";
        out << "override " << a.oid << " " << a.type << " " << value << "\n";
      }
      if (!out) return Fail("cannot write " + conf.string());
    }
    const std::string confPath = conf.string();
    const std::string logPath = (folder_ / "snmpd.log").string();
    const std::string persistEnv = "SNMP_PERSISTENT_DIR=" + (folder_ / "persist").string();
    std::vector<std::string> args = {program, "-f", "-C", "-c", confPath, "-Lf", logPath, "-I", "-smux"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("SNMP", 0) != 0) env.emplace_back(*e);
    env.push_back(persistEnv);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = 0;
      return Fail("snmpd cannot be started: " + std::string(std::strerror(rc)));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return Fail("snmpd stopped at once (see " + logPath + ")");
      }
      if (Answers(port_, community)) return true;
    }
    Stop();
    return Fail("snmpd did not answer on 127.0.0.1:" + std::to_string(port_));
  }

  // Ends the agent at once: nothing of its state outlives the test, so its
  // own shutdown (which saves its persistent state, up to a second) is
  // not waited for.
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      pid_ = 0;
    }
  }

  int Port() const { return port_; }
  // "127.0.0.1:<port>"
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::string& Error() const { return error_; }

  static bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && *ci;
  }

 private:
  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }
  static int FreePort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      port = ntohs(addr.sin_port);
    close(fd);
    return port;
  }
  // Sends one SNMP v2c GET of sysUpTime.0 with the community and waits up
  // to 100 ms for any reply: the agent is ready once it answers.
  static bool Answers(int port, const std::string& community) {
    if (community.size() > 90) return false;
    static const unsigned char kPdu[] = {0xA0, 0x19, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00,
                                         0x30, 0x0E, 0x30, 0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01,
                                         0x01, 0x03, 0x00, 0x05, 0x00};
    std::string message = {0x02, 0x01, 0x01, 0x04, static_cast<char>(community.size())};
    message += community;
    message.append(reinterpret_cast<const char*>(kPdu), sizeof(kPdu));
    message.insert(0, std::string{0x30, static_cast<char>(message.size())});
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    timeval wait{0, 100000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    bool answered = false;
    if (sendto(fd, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) ==
        static_cast<ssize_t>(message.size())) {
      char reply[512];
      answered = recv(fd, reply, sizeof(reply), 0) > 0;
    }
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    close(fd);
    return answered;
  }

  pid_t pid_ = 0;
  int port_ = 0;
  std::filesystem::path folder_;
  std::string error_;
};

// For a device that answers no request at all (an agent asked with another
// community, or no agent): while the object lives, each SNMP request of this
// process and of the processes it starts (through the environment) gives up
// after 100 ms instead of a second. The outcome is the same, as nothing
// answers; a device that answers is asked with the usual wait.
class SilentDeviceWait {
 public:
  SilentDeviceWait() {
    if (const char* old = std::getenv(kName)) old_ = old, had_ = true;
    setenv(kName, "100", 1);
  }
  ~SilentDeviceWait() {
    if (had_)
      setenv(kName, old_.c_str(), 1);
    else
      unsetenv(kName);
  }
  SilentDeviceWait(const SilentDeviceWait&) = delete;
  SilentDeviceWait& operator=(const SilentDeviceWait&) = delete;

 private:
  static constexpr char kName[] = "ZV_SNMPWAITMS";
  std::string old_;
  bool had_ = false;
};

}  // namespace zvtest

// Starts `server`; skips the test outside CI, fails it in CI, when snmpd
// cannot start.
#define ZV_START_SNMPD(server, community, answers, ...)                                 \
  do {                                                                                   \
    if (!(server).Start((community), (answers), ##__VA_ARGS__)) {                       \
      if (::zvtest::SnmpdServer::InCi()) FAIL() << "snmpd: " << (server).Error();       \
      GTEST_SKIP() << "snmpd cannot start here: " << (server).Error();                  \
    }                                                                                    \
  } while (0)
