// zvpjlsim: a PJL printer on loopback, for trying the language monitor and
// the spooler host without a printer. It prints its ports, takes commands
// (faults, device id, status and job dumps) on standard input and on an
// admin port, and prints its job records when it stops.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "host_guard.h"
#include "pjl_device/device.h"
#include "pjl_device/net.h"

namespace {

using namespace std::chrono_literals;

// The handler only stores this flag. The loop in Main reads it between waits of at most 100 ms and
// does the actual shutdown.
std::atomic<bool> g_signalled{false};
void OnSignal(int) { g_signalled = true; }

const char* const kUsage =
    "usage: zvpjlsim [options]           run a PJL printer on 127.0.0.1\n"
    "       zvpjlsim ctl PORT COMMAND...  send a command to a running one's admin port\n"
    "options:\n"
    "  --data-port N        data port (default: ephemeral)\n"
    "  --control-port N     control port: device id and vendor level (default: ephemeral)\n"
    "  --admin-port N       command port (default: ephemeral)\n"
    "  --ports-file FILE    write \"data=P\", \"control=P\", \"admin=P\" lines there\n"
    "  --device-id TEXT     IEEE 1284 device id\n"
    "  --vendor-level N     vendor level answered on the control port\n"
    "  --page-ms N          milliseconds to eject one page (default 20)\n"
    "  --buffer-pages N     pages taken ahead of printing before reading stops (default 0: no limit)\n"
    "  --timed-scale X      scale of USTATUS TIMED intervals (default 1)\n"
    "  --seed N             seed of random faults (printed)\n"
    "  --fault-rate P       chance of a fault per page and per job (default 0)\n"
    "  --faults a,b,...     kinds of random faults (default: all)\n"
    "  --fault-ms N         random conditions clear after N ms (default 150)\n"
    "  --script FILE        fault script: lines \"@MS CMD\", \"job N page M CMD\" or \"CMD\"\n"
    "  --no-ghostscript     count PostScript pages by showpage tokens\n"
    "  --idle-exit SEC      stop after SEC seconds without a connection (default 600, 0 never)\n"
    "  --max-time SEC       stop after SEC seconds in all (default 0: never)\n"
    "  --record FILE        write the status and job records there when stopping\n"
    "  --no-stdin           take no commands from standard input\n"
    "commands: type \"help\" (standard input or ctl).\n";

// Takes decimal, hex and octal, since base 0 reads the prefix: "0x10" is 16 and "010" is 8. errno
// is cleared first because strtoul reports overflow through it and does not reset it. Empty text,
// trailing characters and values above max give false and leave *out untouched.
bool ParseU(const char* s, unsigned long max, unsigned long* out) {
  char* end = nullptr;
  errno = 0;
  unsigned long v = std::strtoul(s, &end, 0);
  if (errno || end == s || *end || v > max) return false;
  *out = v;
  return true;
}

// The admin port: one command line in, the answer and a "." line out.
int RunCtl(int argc, char** argv) {
  unsigned long port = 0;
  // Four arguments are the least that make sense: the program, "ctl", the port and one word of the
  // command.
  if (argc < 4 || !ParseU(argv[2], 65535, &port)) {
    std::cerr << kUsage;
    return 2;
  }
  std::string line;
  // The words are joined with single spaces into one line, so the arguments a and b are sent as "a
  // b".
  for (int i = 3; i < argc; ++i) line += (i > 3 ? " " : "") + std::string(argv[i]);
  int fd = pjl_device::net::Connect("127.0.0.1", static_cast<uint16_t>(port));
  if (fd < 0) {
    std::cerr << "zvpjlsim: no simulator on 127.0.0.1:" << port << "\n";
    return 1;
  }
  line += "\n";
  pjl_device::net::SendAll(fd, line.data(), line.size(), 5000ms);
  std::string got;
  // An answer may come in several pieces, so reading goes on until the "." line is seen, the peer
  // closes, or nothing arrives for 10 seconds.
  while (got.find("\n.\n") == std::string::npos && pjl_device::net::ReadableWithin(fd, 10000ms)) {
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  size_t end = got.find("\n.\n");
  if (end == std::string::npos) {
    std::cerr << "zvpjlsim: no answer\n";
    return 1;
  }
  std::string answer = got.substr(0, end);
  std::cout << answer << "\n";
  // The exit code follows the text of the answer, so scripts can tell a refused command (1) from
  // an accepted one (0).
  return answer.starts_with("error") ? 1 : 0;
}

// Serves the command port on its own thread, one connection at a time. It holds references to the
// device and the quit flag, so both must outlive it; Main declares them first. Once started it
// must be stopped before it is destroyed, because destroying a std::thread that is still joinable
// ends the process.
class AdminPort {
 public:
  AdminPort(pjl_device::Device& dev, std::atomic<bool>& quit) : dev_(dev), quit_(quit) {}
  // Listening comes before the thread, so fd_ and port_ are set when Loop first runs and when the
  // caller asks for port().
  bool Start(uint16_t port, std::string* error) {
    fd_ = pjl_device::net::Listen(port, &port_, error);
    if (fd_ < 0) return false;
    thread_ = std::thread([this] { Loop(); });
    return true;
  }
  // The order matters: the flag makes Loop return, the join waits for that, and only then may the
  // socket that Loop accepts on be closed.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  uint16_t port() const { return port_; }

 private:
  void Loop() {
    while (!stop_) {
      // The short wait lets the loop look at stop_ about ten times a second when no client comes.
      int c = pjl_device::net::AcceptWithin(fd_, 100ms);
      if (c < 0) continue;
      std::string in;
      // The 10 seconds are for the whole connection, not for each command. Without a limit an idle
      // client would keep the only thread from serving others.
      auto until = std::chrono::steady_clock::now() + 10s;
      // Complete lines are taken out of the buffer below, so the size test concerns an unfinished
      // line: 4096 bytes without a newline end the connection.
      while (!stop_ && in.size() < 4096 && std::chrono::steady_clock::now() < until) {
        if (!pjl_device::net::ReadableWithin(c, 100ms)) continue;
        char buf[1024];
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, static_cast<size_t>(n));
        size_t nl;
        // One read can bring several commands or part of one. From "a\nb" the line "a" is run and
        // "b" stays until its newline arrives.
        while ((nl = in.find('\n')) != std::string::npos) {
          std::string line = in.substr(0, nl);
          in.erase(0, nl + 1);
          if (!line.empty() && line.back() == '\r') line.pop_back();
          std::string answer;
          // Only the flag is set here. Main's loop sees it and stops everything, which this thread
          // could not do itself because Stop joins it.
          if (line == "quit") {
            quit_ = true;
            answer = "ok";
          } else {
            answer = dev_.Command(line);
          }
          while (!answer.empty() && answer.back() == '\n') answer.pop_back();
          // With trailing newlines removed, the end mark that RunCtl looks for follows the text
          // directly: "ok" goes out as "ok\n.\n". An empty answer still carries the whole mark.
          answer += "\n.\n";
          pjl_device::net::SendAll(c, answer.data(), answer.size(), 2000ms);
        }
      }
      ::close(c);
    }
  }
  pjl_device::Device& dev_;
  std::atomic<bool>& quit_;
  std::atomic<bool> stop_{false};
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

int Main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "ctl") == 0) return RunCtl(argc, argv);
  pjl_device::DeviceOptions o;
  // The default the usage text gives; --idle-exit replaces it.
  o.idle_limit = 600s;
  unsigned long admin_port = 0;
  std::string ports_file, script_file, record_file;
  bool use_stdin = true;
  bool seed_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves the loop's own index past the value, so the value is not read as an option next. A
    // missing value ends the program with code 2.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::cerr << "zvpjlsim: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    unsigned long u = 0;
    auto number = [&](unsigned long max) {
      const char* v = value();
      if (!ParseU(v, max, &u)) {
        std::cerr << "zvpjlsim: bad value for " << a << ": " << v << "\n";
        std::exit(2);
      }
      return u;
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--data-port") o.data_port = static_cast<uint16_t>(number(65535));
    else if (a == "--control-port") o.control_port = static_cast<uint16_t>(number(65535));
    else if (a == "--admin-port") admin_port = number(65535);
    else if (a == "--ports-file") ports_file = value();
    else if (a == "--device-id") o.device_id = value();
    else if (a == "--vendor-level") o.vendor_level = static_cast<uint32_t>(number(0xFFFFFFFFul));
    else if (a == "--page-ms") o.page_time = std::chrono::milliseconds(number(600000));
    else if (a == "--buffer-pages") o.buffer_pages = number(1000000);
    else if (a == "--timed-scale") o.timed_scale = std::atof(value());
    else if (a == "--seed") {
      o.seed = number(~0ul);
      seed_given = true;
    } else if (a == "--fault-rate") o.fault_rate = std::atof(value());
    else if (a == "--faults") {
      // The list given replaces the whole set of kinds. Empty items are dropped, so "a,,b" gives a
      // and b.
      o.fault_kinds.clear();
      std::stringstream s(value());
      for (std::string k; std::getline(s, k, ',');)
        if (!k.empty()) o.fault_kinds.push_back(k);
    } else if (a == "--fault-ms") o.fault_time = std::chrono::milliseconds(number(3600000));
    else if (a == "--script") script_file = value();
    else if (a == "--no-ghostscript") o.use_ghostscript = false;
    else if (a == "--idle-exit") o.idle_limit = std::chrono::seconds(number(86400 * 7));
    else if (a == "--max-time") o.max_time = std::chrono::seconds(number(86400 * 7));
    else if (a == "--record") record_file = value();
    else if (a == "--no-stdin") use_stdin = false;
    else {
      std::cerr << "zvpjlsim: unknown option " << a << "\n" << kUsage;
      return 2;
    }
  }
  // Random faults without a given seed take one from the clock, so runs differ. The seed is
  // printed with the ports, and passing it to --seed starts another run from the same value.
  if (!seed_given && o.fault_rate > 0)
    o.seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());

  pjl_device::Device dev(o);
  std::string error;
  if (!dev.Start(&error)) {
    std::cerr << "zvpjlsim: " << error << "\n";
    return 1;
  }
  std::atomic<bool> quit{false};
  AdminPort admin(dev, quit);
  if (!admin.Start(static_cast<uint16_t>(admin_port), &error)) {
    std::cerr << "zvpjlsim: admin port: " << error << "\n";
    return 1;
  }
  if (!script_file.empty()) {
    std::string text, reason;
    const bool read = zvtools::ReadHostFile(script_file, &text, &reason);
    if (!read || !dev.LoadScript(text, &error)) {
      std::cerr << "zvpjlsim: script " << script_file << ": " << (read ? error : reason) << "\n";
      // The admin thread is already running at this point and must be joined before the return
      // destroys its object.
      admin.Stop();
      return 2;
    }
  }
  std::printf("zvpjlsim: data 127.0.0.1:%u control 127.0.0.1:%u admin 127.0.0.1:%u", dev.data_port(),
              dev.control_port(), admin.port());
  if (o.fault_rate > 0) std::printf(" seed %llu", static_cast<unsigned long long>(o.seed));
  std::printf("\n");
  // Output to a pipe is buffered in blocks, so without the flush a program waiting for the port
  // numbers would not see them.
  std::fflush(stdout);
  if (!ports_file.empty()) {
    // The lines go to a temporary name first and the finished file is renamed into place, so a
    // program waiting for the file does not find it half written.
    std::string tmp = ports_file + ".tmp";
    std::ofstream out(tmp);
    out << "data=" << dev.data_port() << "\ncontrol=" << dev.control_port() << "\nadmin=" << admin.port() << "\n";
    out.close();
    std::rename(tmp.c_str(), ports_file.c_str());
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::string pending;
  bool stdin_open = use_stdin;
  // Four things end the loop: a signal, "quit" on standard input, "quit" on the admin port, or the
  // device no longer running.
  while (!g_signalled && !quit && dev.Running()) {
    if (!stdin_open) {
      // Takes the place of the poll below when there is no input to wait for; without it the loop
      // would spin.
      dev.WaitStopped(100ms);
      continue;
    }
    pollfd p{0, POLLIN, 0};
    // Covers both the timeout and a poll interrupted by a signal. Either way the loop conditions
    // are tested again.
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[1024];
    ssize_t n = ::read(0, buf, sizeof buf);
    // End of input does not stop the simulator. It runs on, and the admin port still takes
    // commands.
    if (n <= 0) {
      stdin_open = false;
      continue;
    }
    pending.append(buf, static_cast<size_t>(n));
    size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      // The flag does not leave the inner loop, so complete lines that came in the same read after
      // "quit" are still carried out.
      if (line == "quit") quit = true;
      else std::cout << dev.Command(line) << std::endl;
    }
    // What remains here has no newline, so this drops an overlong unfinished line and bounds the
    // memory it can take.
    if (pending.size() > 4096) pending.clear();
  }
  // The admin thread calls into the device, so it goes first. The dump is taken after the device
  // has stopped, when the run is over.
  admin.Stop();
  dev.Stop();
  std::string dump = dev.Dump();
  if (!record_file.empty()) std::ofstream(record_file) << dump;
  std::cout << dump;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zvtools::GuardedMain("zvpjlsim", [&] { return Main(argc, argv); });
}
