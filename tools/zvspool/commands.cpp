/*
 * Carries out the zvspool commands, from adding ports and printing files to questioning the
 * language monitor. Run picks a handler by the first argument; the handlers return 0 for success,
 * 1 for a failed operation and 2 for bad usage. Sending, querying and reading memory rely on the
 * port service, which Service runs inside this process; a query starts it only when its first post
 * finds no server. Monitor sessions exchange records over mailslots: little-endian 32-bit words,
 * the first giving the record type, followed by data.
 */
#include "commands.h"
#include "host_guard.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/function_discovery.h"
#include "platform/handles.h"
#include "platform/hooks.h"
#include "platform/mailslot.h"
#include "platform/printmonitor.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace zvspool {
namespace {

namespace pm = zv::printmonitor;

constexpr char16_t kMonitorName[] = u"VQ Language Monitor";
// Full slot names are made by putting this in front. Inside records the names travel without it,
// both the reply slot sent in the open record and the session slot that comes back.
constexpr char16_t kSlotPrefix[] = u"\\\\.\\mailslot\\morvade\\quel\\";
constexpr char16_t kServerSlot[] = u"langmonitor\\rx";
// The largest message the reply slot is created to accept, in bytes.
constexpr DWORD kReplySlotMax = 4200;

const char* const kUsage =
    "usage: zvspool COMMAND ...\n"
    "  add-port NAME HOST:PORT [--control HOST:PORT] [-d PRINTER] [--data NAME=N]... [--no-monitor]\n"
    "  add-port WSD-NAME --wsd-address ADDRESS\n"
    "      adds a \"WSD Port\" port whose device Function Discovery lists with that address\n"
    "      adds a port of the raw TCP port monitor; with -d the printer prints on it, its driver\n"
    "      names the language monitor \"VQ Language Monitor\" and --data sets DWORD printer data\n"
    "  send [-d PRINTER] [--timeout SEC] FILE...\n"
    "      sends each file as a job through the port service; prints the job and port status\n"
    "      changes as they happen; exit 0 when every job printed\n"
    "  query PORT PRINTER [PJL...]\n"
    "      an outside tool: opens a session with the language monitor over its mailslots,\n"
    "      posts each PJL line (default \"@PJL INFO STATUS\") and prints the replies and the\n"
    "      device id\n"
    "  memory PRINTER\n"
    "      the printer's installed and available memory, asked through the language monitor\n"
    "  power suspend|resume\n"
    "      broadcasts the power event to the hooks of this machine\n";

std::u16string U(const std::string& s) { return zv::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return zv::Utf16ToUtf8(s); }

// Writes the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void PutU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
std::string Words(std::initializer_list<uint32_t> words) {
  std::string s;
  for (uint32_t w : words) PutU32(s, w);
  return s;
}
// A word that would run past the end reads as 0, so a short record does not cause a read out of
// bounds. Callers cannot tell such a word from a stored zero.
uint32_t GetU32(const std::string& s, size_t at) {
  if (at + 4 > s.size()) return 0;
  uint32_t v = 0;
  // The cast to unsigned char matters: a plain char of 0x80 or more could be negative, and its
  // sign bits would overwrite the higher bytes.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
  return v;
}
// The length in front counts bytes and includes the two-byte terminator: "AB" is written as the
// word 6, then 41 00 42 00 00 00.
void PutText(std::string& s, const std::u16string& t) {
  PutU32(s, static_cast<uint32_t>(2 * (t.size() + 1)));
  for (char16_t c : t) {
    s.push_back(static_cast<char>(c & 0xFF));
    s.push_back(static_cast<char>(c >> 8));
  }
  s.append(2, '\0');
}
// Stops at the first zero character, after the given number of bytes, or at the end of the record,
// whichever comes first. A length larger than the record therefore yields only the characters that
// are there, and an odd last byte is ignored.
std::u16string GetText(const std::string& s, size_t at, size_t bytes) {
  std::u16string t;
  for (size_t i = 0; i + 1 < bytes && at + i + 1 < s.size(); i += 2) {
    char16_t c = static_cast<char16_t>(static_cast<unsigned char>(s[at + i]) |
                                       (static_cast<unsigned char>(s[at + i + 1]) << 8));
    if (c == 0) break;
    t.push_back(c);
  }
  return t;
}

std::string PortStatusName(DWORD status) {
  static const std::map<DWORD, const char*> kNames = {
      {0, "ready"},
      {PORT_STATUS_OFFLINE, "offline"},
      {PORT_STATUS_PAPER_JAM, "paper jam"},
      {PORT_STATUS_PAPER_OUT, "paper out"},
      {PORT_STATUS_OUTPUT_BIN_FULL, "output bin full"},
      {PORT_STATUS_PAPER_PROBLEM, "paper problem"},
      {PORT_STATUS_NO_TONER, "no toner"},
      {PORT_STATUS_DOOR_OPEN, "door open"},
      {PORT_STATUS_USER_INTERVENTION, "user intervention"},
      {PORT_STATUS_OUT_OF_MEMORY, "out of memory"},
      {PORT_STATUS_TONER_LOW, "toner low"},
      {PORT_STATUS_WARMING_UP, "warming up"},
      {PORT_STATUS_POWER_SAVE, "power save"},
  };
  // The status is looked up as one whole value, not as a set of bits. A value outside the table is
  // printed as its number.
  auto it = kNames.find(status);
  return it != kNames.end() ? it->second : "status " + std::to_string(status);
}

std::string SeverityName(DWORD severity) {
  switch (severity) {
    case PORT_STATUS_TYPE_ERROR: return "error";
    case PORT_STATUS_TYPE_WARNING: return "warning";
    case PORT_STATUS_TYPE_INFO: return "info";
    default: return "none";
  }
}

std::string JobStateName(pm::JobState s) {
  switch (s) {
    case pm::JobState::Printing: return "printing";
    case pm::JobState::SentToPrinter: return "sent to printer";
    case pm::JobState::Printed: return "printed";
    case pm::JobState::Error: return "error";
    case pm::JobState::Restarted: return "sent again";
  }
  return "?";
}

// The printer -d names, else the only printer there is (empty when none).
std::u16string PickPrinter(const std::string& given, std::ostream& err) {
  // A given name is passed on unchecked; opening the printer is what shows whether it exists.
  // Without a name, none or several printers give an empty result, which Send turns into exit code
  // 2.
  if (!given.empty()) return U(given);
  std::vector<std::u16string> all = zv::spooler::ListPrinters();
  if (all.size() == 1) return all[0];
  err << "zvspool: name the printer with -d (" << all.size() << " printers)\n";
  return {};
}

// Holds a printer handle for the length of a scope. A failed open leaves the handle null, so
// callers test get() before using it.
class Printer {
 public:
  // With access 0 no defaults are passed and the printer is opened with default rights. AddPort
  // asks for full access because it changes the printer's settings.
  explicit Printer(const std::u16string& name, ACCESS_MASK access = 0) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    OpenPrinterW(name.c_str(), &h_, access ? &defaults : nullptr);
  }
  ~Printer() {
    if (h_) ClosePrinter(h_);
  }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_ = nullptr;
};

// ------------------------------------------------------------- add-port

// A WSD port and its device in Function Discovery's table.
int AddWsdPort(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  // Exactly four words: the command, the port name, the option and the address.
  if (a.size() != 4 || a[3].empty()) {
    err << kUsage;
    return 2;
  }
  const std::u16string name = U(a[1]);
  // The device is listed only after the port has been added, since the second call is skipped when
  // the first fails.
  if (!zv::spooler::AddPort(name, u"WSD Port", u"WSD Port") ||
      !zv::fd::AddPnpInstance(u"wsd-" + name, name, {U(a[3])})) {
    err << "zvspool: the WSD port " << a[1] << " could not be added (" << GetLastError() << ")\n";
    return 1;
  }
  out << "WSD port " << a[1] << " -> device at " << a[3] << "\n";
  return 0;
}

int AddPort(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  if (a.size() >= 3 && a[2] == "--wsd-address") return AddWsdPort(a, out, err);
  if (a.size() < 3) {
    err << kUsage;
    return 2;
  }
  std::string name = a[1], address = a[2], control, printer;
  std::vector<std::pair<std::string, DWORD>> data;
  bool monitor = true;
  for (size_t i = 3; i < a.size(); ++i) {
    // An option at the end of the line gets an empty value. For --data that is refused below,
    // because it has no "=".
    auto value = [&]() -> std::string { return i + 1 < a.size() ? a[++i] : std::string(); };
    if (a[i] == "--control") control = value();
    else if (a[i] == "-d") printer = value();
    else if (a[i] == "--no-monitor") monitor = false;
    else if (a[i] == "--data") {
      std::string nv = value();
      size_t eq = nv.find('=');
      char* end = nullptr;
      // Base 0 takes decimal and hex: "Tray=0x10" has its "=" at 4 and gives the name "Tray" and
      // the number 16.
      unsigned long v = eq == std::string::npos ? 0 : std::strtoul(nv.c_str() + eq + 1, &end, 0);
      // Without "=" the parse does not run and end stays null. The upper limit keeps the later
      // cast to DWORD exact where unsigned long has 64 bits.
      if (eq == std::string::npos || eq == 0 || !end || *end || v > 0xFFFFFFFFul) {
        err << "zvspool: --data wants NAME=NUMBER, not \"" << nv << "\"\n";
        return 2;
      }
      data.emplace_back(nv.substr(0, eq), static_cast<DWORD>(v));
    } else {
      err << "zvspool: unknown option " << a[i] << "\n" << kUsage;
      return 2;
    }
  }
  std::string host;
  uint16_t port = 0;
  // Only the form of the addresses is tested. The split parts are thrown away, and the port
  // monitor gets the text as it was typed.
  if (!SplitAddress(address, &host, &port) || (!control.empty() && !SplitAddress(control, &host, &port))) {
    err << "zvspool: addresses are HOST:PORT\n";
    return 2;
  }
  if (!pm::AddTcpPort(U(name), U(address), U(control))) {
    err << "zvspool: the port " << name << " could not be added (" << GetLastError() << ")\n";
    return 1;
  }
  out << "port " << name << " -> " << address << (control.empty() ? "" : " control " + control) << "\n";
  // Without a printer the work ends here, so --data and --no-monitor have an effect only together
  // with -d.
  if (printer.empty()) return 0;

  Printer p(U(printer), PRINTER_ALL_ACCESS);
  if (!p.get()) {
    err << "zvspool: no printer \"" << printer << "\" (" << GetLastError() << ")\n";
    return 1;
  }
  DWORD needed = 0;
  // The first call has no buffer and serves to learn the size. The strings that PRINTER_INFO_2W
  // points to lie in the same buffer as the structure.
  GetPrinterW(p.get(), 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed ? needed : 1);
  if (!GetPrinterW(p.get(), 2, buf.data(), needed, &needed)) {
    err << "zvspool: the printer cannot be read (" << GetLastError() << ")\n";
    return 1;
  }
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  std::u16string portName = U(name);
  std::u16string driver = zv::U16(info->pDriverName);
  // Only the pointer is replaced, so portName must live until SetPrinterW has returned. The other
  // fields go back as they were read.
  info->pPortName = portName.data();
  if (!SetPrinterW(p.get(), 2, buf.data(), 0)) {
    err << "zvspool: the printer cannot be put on " << name << " (" << GetLastError() << ")\n";
    return 1;
  }
  out << "printer " << printer << " on " << name << "\n";
  if (monitor) {
    // The monitor module is installed in the system folder, where the
    // spooler loads monitors from, and registered by its file name.
    std::u16string monitorName = kMonitorName;
    // The monitor is installed for the driver, not for the printer; the driver's name was taken
    // from the printer's own record above.
    if (!pm::InstallMonitor(ZV_MONITOR_MODULE, monitorName, driver)) {
      err << "zvspool: the language monitor " << ZV_MONITOR_MODULE << " cannot be installed for the driver "
          << N(driver) << " (" << GetLastError() << ")\n";
      return 1;
    }
    out << "driver " << N(driver) << " uses \"" << N(monitorName) << "\"\n";
  }
  // Values are set one after the other. The first failure ends the command and leaves those before
  // it in place.
  for (const auto& [value, number] : data) {
    DWORD v = number;
    DWORD rc = SetPrinterDataW(p.get(), U(value).c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    if (rc != ERROR_SUCCESS) {
      err << "zvspool: printer data " << value << " cannot be set (" << rc << ")\n";
      return 1;
    }
    out << "printer data " << value << " = " << number << "\n";
  }
  return 0;
}

// ----------------------------------------------------------------- send

// Starts the port service with a listener that prints every change, and
// stops it when it goes out of scope.
class Service {
 public:
  Service(std::ostream& out, bool print) : out_(out), print_(print) {}
  ~Service() { Stop(); }
  // The listener keeps a pointer to this object, so the object must stay where it is until Stop
  // has run; the destructor sees to that.
  bool Start(std::ostream& err) {
    pm::ServiceOptions o;
    o.listener = [this](const pm::PortEvent& e) { OnEvent(e); };
    if (!pm::StartPortService(o)) {
      err << "zvspool: the port service did not start (" << GetLastError() << ")\n";
      return false;
    }
    running_ = true;
    return true;
  }
  // Does nothing unless the service was started here, so it may be called again and by the
  // destructor of an object that was never started.
  void Stop() {
    if (running_) pm::StopPortService();
    running_ = false;
  }
  // Waits until every job of the set printed; false at the limit.
  bool WaitPrinted(const std::set<DWORD>& jobs, std::chrono::seconds limit) {
    std::unique_lock<std::mutex> l(mu_);
    // The condition is tested before the first wait, so jobs that printed earlier count. An empty
    // set is satisfied at once.
    return cv_.wait_for(l, limit, [&] {
      return std::all_of(jobs.begin(), jobs.end(), [&](DWORD id) { return printed_.count(id) > 0; });
    });
  }

 private:
  void OnEvent(const pm::PortEvent& e) {
    // One lock covers the printed lines and the set, so lines of different events do not mix and
    // WaitPrinted sees a consistent set.
    std::lock_guard<std::mutex> l(mu_);
    if (print_) {
      // Job id 0 marks an event about the port itself; any other id is about a job.
      if (e.jobId != 0) {
        out_ << "job " << e.jobId << " on " << N(e.port) << ": " << JobStateName(e.state) << std::endl;
      } else {
        out_ << "port " << N(e.port) << ": " << PortStatusName(e.portStatus) << " (" << SeverityName(e.severity)
             << ")" << std::endl;
      }
    }
    if (e.jobId != 0 && e.state == pm::JobState::Printed) printed_.insert(e.jobId);
    // A job that is sent again no longer counts as printed. After Printed, Restarted and Printed
    // for job 7, the set holds 7 only from the last event on.
    if (e.jobId != 0 && e.state == pm::JobState::Restarted) printed_.erase(e.jobId);
    cv_.notify_all();
  }
  std::ostream& out_;
  bool print_;
  bool running_ = false;
  std::mutex mu_;
  std::condition_variable cv_;
  std::set<DWORD> printed_;
};

// Spools all the files first and starts the port service afterwards. A file that cannot be read
// thus ends the command before this process starts printing, and the full set of job ids is known
// before the wait begins.
int Send(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  std::string printerArg;
  long timeout = 600;
  std::vector<std::string> files;
  for (size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "-d" && i + 1 < a.size()) printerArg = a[++i];
    else if (a[i] == "--timeout" && i + 1 < a.size()) timeout = std::strtol(a[++i].c_str(), nullptr, 10);
    else files.push_back(a[i]);
  }
  // strtol gives 0 for text that is not a number, so such a timeout ends here with the usage text
  // too.
  if (files.empty() || timeout <= 0) {
    err << kUsage;
    return 2;
  }
  const std::u16string printer = PickPrinter(printerArg, err);
  if (printer.empty()) return 2;
  Printer p(printer);
  if (!p.get()) {
    err << "zvspool: no printer \"" << N(printer) << "\" (" << GetLastError() << ")\n";
    return 1;
  }
  std::set<DWORD> jobs;
  for (const std::string& file : files) {
    std::string bytes, reason;
    if (!zvtools::ReadHostFile(file, &bytes, &reason)) {
      err << "ERROR: zvspool: " << reason << "\n";
      return 1;
    }
    // The document is named after the last part of the path: "/tmp/a.ps" becomes "a.ps". Without a
    // slash, npos + 1 wraps to 0 and the whole name is kept.
    std::u16string doc = U(file.substr(file.find_last_of('/') + 1));
    DOC_INFO_1W di{doc.data(), nullptr, nullptr};
    DWORD id = StartDocPrinterW(p.get(), 1, reinterpret_cast<LPBYTE>(&di));
    if (id == 0) {
      err << "zvspool: no job for " << file << " (" << GetLastError() << ")\n";
      return 1;
    }
    DWORD written = 0;
    // An empty file skips the write but still becomes a job. A write that took fewer bytes than
    // given counts as a failure, even if the call succeeded.
    if (!bytes.empty() && (!WritePrinter(p.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written) ||
                           written != bytes.size())) {
      err << "zvspool: " << file << " was not spooled whole (" << GetLastError() << ")\n";
      // The document is closed after the message is written, because this call could change what
      // GetLastError returns.
      EndDocPrinter(p.get());
      return 1;
    }
    if (!EndDocPrinter(p.get())) {
      err << "zvspool: " << file << " was not spooled whole (" << GetLastError() << ")\n";
      return 1;
    }
    out << "job " << id << ": " << file << ", " << bytes.size() << " bytes" << std::endl;
    jobs.insert(id);
  }
  Service service(out, true);
  if (!service.Start(err)) return 1;
  // The limit covers all the jobs together, not each one.
  if (!service.WaitPrinted(jobs, std::chrono::seconds(timeout))) {
    err << "zvspool: not every job printed within " << timeout << " s\n";
    return 1;
  }
  out << "all " << jobs.size() << " job(s) printed" << std::endl;
  return 0;
}

// ---------------------------------------------------------------- query

class Slot {
 public:
  ~Slot() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  bool Create(const std::u16string& name) {
    // The read timeout of 0 makes ReadFile return at once; waiting is done by the loop in Read.
    h_ = CreateMailslotW(name.c_str(), kReplySlotMax, 0, nullptr);
    return h_ != INVALID_HANDLE_VALUE;
  }
  // One record within the wait (platform milliseconds), or none.
  bool Read(std::string* record, DWORD wait) {
    DWORD start = GetTickCount();
    for (;;) {
      // The slot is asked for the size of the next message first, so the buffer fits it and the
      // message is read whole in one call.
      DWORD next = MAILSLOT_NO_MESSAGE;
      if (!GetMailslotInfo(h_, nullptr, &next, nullptr, nullptr)) return false;
      if (next != MAILSLOT_NO_MESSAGE) {
        // An empty message still has to be read to leave the slot. It gets a buffer of one byte,
        // and the resize to got makes the record empty again.
        record->assign(next ? next : 1, '\0');
        DWORD got = 0;
        if (!ReadFile(h_, record->data(), static_cast<DWORD>(record->size()), &got, nullptr)) return false;
        record->resize(got);
        return true;
      }
      // The slot has been looked at once before this test, even with a wait of 0. Unsigned
      // subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 0x20, or 32
      // ms.
      if (GetTickCount() - start >= wait) return false;
      Sleep(20);
    }
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

// Sends one record as one message with a single write. The slot is opened anew for each record,
// and opening fails when nobody has created it, which is how Query finds out whether a server is
// there.
bool Post(const std::u16string& slot, const std::string& record) {
  HANDLE h = CreateFileW(slot.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(h, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
  CloseHandle(h);
  return ok && written == record.size();
}

// Makes a printer's reply fit for a terminal. Carriage returns are dropped, a form feed becomes
// "<FF>" and a new line, and other control or non-ASCII bytes are shown in hex: 0x1B becomes
// "<1B>".
std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') continue;
    if (c == '\f') out += "<FF>\n";
    else if (c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F)) out.push_back(static_cast<char>(c));
    else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    }
  }
  return out;
}

// Runs one whole session: it creates a reply slot, posts the open record, takes the session's own
// slot from the answer, asks for the device id, then posts each request and waits for its reply
// before the next. All answers arrive in the one reply slot, so the requests cannot overlap.
int Query(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  if (a.size() < 3) {
    err << kUsage;
    return 2;
  }
  std::u16string port = U(a[1]), printer = U(a[2]);
  std::vector<std::string> requests(a.begin() + 3, a.end());
  if (requests.empty()) requests.push_back("@PJL INFO STATUS");

  // The process id keeps the reply slots of queries running at the same time apart.
  std::u16string replyName = u"zvspool\\query" + U(std::to_string(::getpid()));
  Slot reply;
  // The slot has to exist before the open record names it, or the answer would have nowhere to go.
  if (!reply.Create(kSlotPrefix + replyName)) {
    err << "zvspool: the reply mailslot cannot be made (" << GetLastError() << ")\n";
    return 1;
  }
  // A spooler that runs the language monitor (another zvspool printing) is
  // asked directly; without one this process runs the port service.
  const std::string open = BuildOpenRecord(port, replyName, printer);
  // Only constructed here. If the first post succeeds it is never started, and its destructor does
  // nothing.
  Service service(out, false);
  bool posted = Post(std::u16string(kSlotPrefix) + kServerSlot, open);
  if (!posted) {
    if (!service.Start(err)) return 1;
    // The server may still be starting: the open is posted until it is there.
    for (int i = 0; i < 50 && !posted; ++i) {
      // Up to 50 tries with 100 ms between them give a starting server about 5 seconds.
      posted = Post(std::u16string(kSlotPrefix) + kServerSlot, open);
      if (!posted) Sleep(100);
    }
  }
  if (!posted) {
    err << "zvspool: the language monitor's mailslot server does not answer (" << GetLastError() << ")\n";
    return 1;
  }
  std::string rec;
  // The answer to the open record has type 1. Its second word is 0 when the session is accepted,
  // else the reason it was refused.
  if (!reply.Read(&rec, 10000) || GetU32(rec, 0) != 1) {
    err << "zvspool: no answer to the open request\n";
    return 1;
  }
  if (GetU32(rec, 4) != 0) {
    err << "zvspool: the language monitor refused the session (" << GetU32(rec, 4) << ")\n";
    return 1;
  }
  // The third word is the length in bytes of the slot name, which starts at byte 12. Later records
  // go to this slot and no longer to the server's.
  std::u16string ap = kSlotPrefix + GetText(rec, 12, GetU32(rec, 8));
  out << "session on " << N(port) << " for " << N(printer) << std::endl;
  // The deadline is a point on the tick counter, not a duration: at tick 5000 the record carries
  // 65000.
  Post(ap, BuildLifeTick(GetTickCount() + 60000));

  int status = 0;
  // Returns early on a device error or a closed session, and otherwise stops at the awaited record
  // or when the time is up. Failures are left in status, which becomes the exit code.
  auto collect = [&](DWORD wait, uint32_t until_type) {
    // Prints what arrives until a record of until_type (a typePostHost
    // whose text ends a reply counts as the end).
    std::string text;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < wait) {
      // Short reads of 200 ms let the loop test the overall wait regularly.
      if (!reply.Read(&rec, 200)) continue;
      uint32_t type = GetU32(rec, 0);
      if (type == 3) {
        if (GetU32(rec, 4) != 0) {
          out << "device line error " << GetU32(rec, 4) << std::endl;
          status = 1;
          return;
        }
        // A reply can be spread over several records, so the text is collected. The PJL reply ends
        // with a form feed, which may come in a later record than the first text.
        text += rec.substr(12, GetU32(rec, 8));
        if (until_type == 3 && text.find('\f') != std::string::npos) break;
      } else if (type == 9) {
        if (GetU32(rec, 4) != 0) out << "device id: none (" << GetU32(rec, 4) << ")" << std::endl;
        else out << "device id: " << std::string(rec.c_str() + 12, strnlen(rec.c_str() + 12, GetU32(rec, 8))) << std::endl;
        if (until_type == 9) break;
      } else if (type == 4) {
        out << "the session was closed by the monitor" << std::endl;
        status = 1;
        return;
      }
    }
    // Also reached when the time runs out. Text without its closing form feed is still printed;
    // only a request that brought no text at all counts as a failure. Silence after the device id
    // request does not.
    if (!text.empty()) out << Printable(text);
    else if (until_type == 3) {
      out << "no reply" << std::endl;
      status = 1;
    }
  };
  Post(ap, BuildGetPnpId());
  collect(10000, 9);
  for (std::string r : requests) {
    // A PJL command ends with a line feed. "@PJL INFO STATUS" is sent with "\r\n" added, and a
    // request that already ends in a newline goes as it is.
    if (!r.ends_with("\n")) r += "\r\n";
    if (!Post(ap, BuildPostPrinter(r))) {
      err << "zvspool: the session's mailslot is gone\n";
      return 1;
    }
    collect(10000, 3);
  }
  // A failed request does not skip this: the remaining requests are still sent, the session is
  // closed, and status keeps the 1.
  Post(ap, BuildClose());
  return status;
}

// --------------------------------------------------------------- memory

int Memory(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  if (a.size() != 2) {
    err << kUsage;
    return 2;
  }
  Service service(out, false);
  // The service has to run before the values are read, since the question goes through the
  // language monitor.
  if (!service.Start(err)) return 1;
  Printer p(U(a[1]));
  if (!p.get()) {
    err << "zvspool: no printer \"" << a[1] << "\" (" << GetLastError() << ")\n";
    return 1;
  }
  int rc = 0;
  // The two values are asked for separately, so one that is not known does not hide the other.
  // Either failure makes the exit code 1.
  for (const char16_t* name : {u"Installed Memory", u"Available Memory"}) {
    DWORD type = 0, value = 0, needed = 0;
    DWORD r = GetPrinterDataW(p.get(), name, &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed);
    if (r == ERROR_SUCCESS) {
      out << N(name) << ": " << value << " bytes" << std::endl;
    } else {
      out << N(name) << ": not known (" << r << ")" << std::endl;
      rc = 1;
    }
  }
  return rc;
}

// ---------------------------------------------------------------- power

int Power(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  if (a.size() != 2 || (a[1] != "suspend" && a[1] != "resume")) {
    err << kUsage;
    return 2;
  }
  WPARAM event = a[1] == "suspend" ? PBT_APMSUSPEND : PBT_APMRESUMESUSPEND;
  // The result is the number of hooks reached. Zero is reported like any other number and is not
  // an error.
  int hooks = zv::hooks::BroadcastPower(event);
  out << (a[1] == "suspend" ? "PBT_APMSUSPEND" : "PBT_APMRESUMESUSPEND") << " sent to " << hooks << " hook(s)\n";
  return 0;
}

}  // namespace

// Type 0, then the three texts in the order port, reply slot, printer, each with its byte length
// in front. The reply slot is named without the common prefix.
std::string BuildOpenRecord(const std::u16string& port, const std::u16string& replySlot,
                            const std::u16string& printer) {
  std::string r;
  PutU32(r, 0);
  PutText(r, port);
  PutText(r, replySlot);
  PutText(r, printer);
  return r;
}

// Type 2, the byte count, then the bytes unchanged: "AB" gives the words 2 and 2 followed by 41
// 42, ten bytes in all.
std::string BuildPostPrinter(const std::string& bytes) {
  return Words({2, static_cast<uint32_t>(bytes.size())}) + bytes;
}

// Four words, 16 bytes, with the deadline last. It is compared against a tick count, so callers
// add their time span to GetTickCount().
std::string BuildLifeTick(uint32_t deadline) { return Words({6, 0, 4, deadline}); }

std::string BuildGetPnpId() { return Words({8, 0, 0}); }

std::string BuildClose() { return Words({4, 4, 0}); }

// Splits at the last colon, so a host may contain colons itself: "::1:9100" gives "::1" and 9100.
// Host and port must both be present, and the outputs are written only on success.
bool SplitAddress(const std::string& text, std::string* host, uint16_t* port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  char* end = nullptr;
  unsigned long p = std::strtoul(text.c_str() + colon + 1, &end, 10);
  // Refuses trailing characters as in "9100x", port 0 and numbers that do not fit 16 bits.
  if (*end || p == 0 || p > 65535) return false;
  *host = text.substr(0, colon);
  *port = static_cast<uint16_t>(p);
  return true;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Help that was asked for goes to out with code 0. A call without arguments prints the same text
  // to err and counts as bad usage.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? err : out) << kUsage;
    return args.empty() ? 2 : 0;
  }
  // The handlers get the whole list, so their own arguments start at index 1.
  const std::string& c = args[0];
  if (c == "add-port") return AddPort(args, out, err);
  if (c == "send") return Send(args, out, err);
  if (c == "query") return Query(args, out, err);
  if (c == "memory") return Memory(args, out, err);
  if (c == "power") return Power(args, out, err);
  err << "zvspool: unknown command " << c << "\n" << kUsage;
  return 2;
}

}  // namespace zvspool
