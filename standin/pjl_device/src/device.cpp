/*
 * Simulates a network printer that takes PJL print streams on a data port and answers small binary
 * requests on a control port. Four threads share Device::Impl under one mutex and one condition
 * variable: one serves a single data connection at a time, one answers control clients, one
 * prints, and one runs timed work. Received bytes pass through the connection's StreamSplitter to
 * the Connection callbacks, which build a Job and queue work items. The engine takes these in
 * order, so a job is recorded after its pages. Conditions, faults and options, set by calls or
 * script commands, steer the threads. Start opens the ports; Stop joins the threads and settles
 * what is still queued.
 */
#include "pjl_device/device.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string_view>
#include <thread>

#include "pdl/ps_decode/ps_job_reader.h"
#include "pjl_device/net.h"
#include "pjl_device/stream.h"

namespace pjl_device {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// Writes the bytes to a file as far as it takes them.
void WriteAll(int fd, std::string_view bytes) {
  // write may take fewer bytes than asked, so the rest is offered again. Another error ends the
  // loop silently and leaves the file short.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// The longest the reader and control loops wait before they look at the shared state again, so it
// also bounds how late they notice a stop.
constexpr milliseconds kPoll{20};
constexpr milliseconds kSendLimit{2000};
// At this many waiting items Enqueue blocks the reader thread, so the host is slowed instead of
// memory growing.
constexpr size_t kMaxQueue = 256;
// A control request that announces more input than this has its connection closed before that
// input is collected.
constexpr size_t kMaxControlRequest = 4096;
// Limits the number of distinct names. Once it is reached, a name already present can still be
// given a new value.
constexpr size_t kMaxVariables = 64;

// One row per condition, looked up by the numeric value of Condition, so the rows must stand in
// the order of that enum. Which of several set conditions is shown is decided by kShowOrder.
struct ConditionInfo {
  const char* name;
  // Paper-out does not use this value, since CodeOf computes its code from the tray. Stall has 0
  // and is absent from kShowOrder, so it never becomes the status shown.
  uint32_t code;
  const char* display;
  bool blocks;  // printing waits while it is set
  bool online;
};

// Ordered by precedence: the first active one is the status shown.
constexpr ConditionInfo kConditions[kConditionCount] = {
    {"warming-up", 10003, "WARMING UP", true, true},   // kWarmingUp
    {"toner-low", 10006, "TONER LOW", false, true},    // kTonerLow
    {"paper-out", 41102, "LOAD PAPER", true, true},    // kPaperOut (code per tray)
    {"jam", 40022, "PAPER JAM", true, true},           // kJam
    {"door-open", 40021, "CLOSE DOOR", true, true},    // kDoorOpen
    {"offline", 40079, "OFFLINE", true, false},        // kOffline
    {"stall", 0, "", true, true},                      // kStalled
};
// Precedence when several are set.
constexpr Condition kShowOrder[] = {Condition::kOffline, Condition::kJam,      Condition::kDoorOpen,
                                    Condition::kPaperOut, Condition::kWarmingUp, Condition::kTonerLow};


// An empty TMPDIR counts as unset.
std::string TempFolder() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

// Lowest byte first, whatever the machine's own order: 0x01020304 is appended as 04 03 02 01.
void PutU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Reads the order PutU32 writes. The caller must have four bytes at p; the cast to unsigned char
// keeps a byte of 0x80 or more from being sign-extended into the higher bits.
uint32_t GetU32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// Each branch steps over one whole token, and anything unknown means real data. ESC E CR LF is
// taken as 2 + 1 + 1 bytes and gives true, as does empty data.
bool OnlyPrinterReset(const std::string& data) {
  // A section of nothing but PCL resets, blanks (as sent before a PJL
  // request) and whole command-language sequences ("!R!" to "EXIT;", the
  // settings a driver sends the maker's own devices ahead of a job, such as
  // the emulation) is no job.
  static constexpr std::string_view kBegin = "!R!", kEnd = "EXIT;";
  size_t i = 0;
  while (i < data.size()) {
    // An ESC as the very last byte has no E behind it and falls through to the final branch, so it
    // counts as data.
    if (data[i] == '\x1b' && i + 1 < data.size() && data[i + 1] == 'E') {
      i += 2;
    } else if (std::string_view(data).substr(i, kBegin.size()) == kBegin) {
      // The search starts behind "!R!". A sequence that never reaches its "EXIT;" is treated as
      // job data.
      const size_t end = data.find(kEnd, i + kBegin.size());
      if (end == std::string::npos) return false;
      i = end + kEnd.size();
    } else if (data[i] == '\r' || data[i] == '\n' || data[i] == ' ') {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

const char* ConditionName(Condition c) { return kConditions[static_cast<int>(c)].name; }

// Four lanes of a multiply-xorshift mix over 32-byte blocks; a partial
// block waits for the next bytes, so the value does not depend on how the
// stream was split.
void Digest::Add(const char* p, size_t size) {
  size_ += size;
  size_t i = 0;
  // First completes the block left over from the last call. With 20 bytes waiting and 50 new ones,
  // 12 fill the block, one further block is mixed straight from the input, and 6 bytes are kept.
  if (fill_ != 0) {
    size_t take = std::min(size, sizeof block_ - fill_);
    std::memcpy(block_ + fill_, p, take);
    fill_ += take;
    i = take;
    // The new bytes did not fill the block, so there is nothing to mix yet.
    if (fill_ < sizeof block_) return;
    Mix(block_, 1);
    fill_ = 0;
  }
  size_t blocks = (size - i) / sizeof block_;
  Mix(p + i, blocks);
  i += blocks * sizeof block_;
  fill_ = size - i;
  std::memcpy(block_, p + i, fill_);
}

void Digest::Mix(const char* blocks, size_t count) {
  // The lanes stay in registers: the bytes read could otherwise be taken
  // for the state itself and reloaded at every step.
  uint64_t h[4] = {h_[0], h_[1], h_[2], h_[3]};
  for (size_t b = 0; b < count; ++b, blocks += sizeof block_) {
    for (int k = 0; k < 4; ++k) {
      uint64_t w;
      // memcpy lets the input stand at any alignment. The word is read in the machine's own byte
      // order, so digests are comparable only between machines of the same order.
      std::memcpy(&w, blocks + 8 * k, 8);
      // Multiplying carries changes towards the high bits only; the shift below brings them back
      // down so that the next round spreads them again.
      h[k] = (h[k] ^ w) * 0x9E3779B97F4A7C15ull;
      h[k] ^= h[k] >> 29;
    }
  }
  for (int k = 0; k < 4; ++k) h_[k] = h[k];
}

// Works on a copy, so more bytes can be added afterwards. A partial block is padded with zeros,
// and the total size starts the final mix: "abc" and "abc" with a NUL behind it pad to the same
// block but differ in size, 3 against 4.
uint64_t Digest::Value() const {
  Digest d = *this;
  if (d.fill_ != 0) {
    std::memset(d.block_ + d.fill_, 0, sizeof d.block_ - d.fill_);
    d.Mix(d.block_, 1);
  }
  uint64_t h = d.size_;
  for (uint64_t lane : d.h_) {
    h = (h ^ lane) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return h;
}

uint64_t DigestOf(std::string_view bytes) {
  Digest d;
  d.Add(bytes.data(), bytes.size());
  return d.Value();
}

// No value means that the word is no condition; RunCommand relies on this to go on and try its
// other verbs.
std::optional<Condition> ConditionFromName(const std::string& name) {
  for (int i = 0; i < kConditionCount; ++i)
    if (name == kConditions[i].name) return static_cast<Condition>(i);
  if (name == "stalled") return Condition::kStalled;
  return std::nullopt;
}

struct Connection;

// Shared by the reader thread, which fills it, and the engine thread, which counts its pages. The
// work items hold it by shared_ptr, so it lives until its last item is done, even when the
// connection has long gone.
struct Job {
  JobRecord rec;
  Digest digest;
  // Weak because the connection owns its current job, and a strong pointer back would keep both
  // alive for good. The engine locks it for each report and simply stays silent if the line is
  // gone.
  std::weak_ptr<Connection> conn;
  bool ended = false;
  // The section being received.
  bool postscript = false;
  // -1 while no file is open. An open descriptor means that the file at ps_path still belongs to
  // the job and not to the queue.
  int ps_fd = -1;
  std::string ps_path;
  // Reads the section as the interpreter gets it (the binary protocol's
  // switch and quoting undone).
  pstest::SectionReader ps_reader;
  // Counts bytes as received, before the section reader decodes them.
  uint64_t ps_bytes = 0;
  uint32_t section_pages = 0;
  uint64_t section_bytes = 0;
};

// kPages uses the page count, kPostScript the path of a temporary file, and kEnd only the job.
// Whoever takes or discards an item with a path must delete that file.
struct WorkItem {
  enum Kind { kPages, kPostScript, kEnd } kind;
  std::shared_ptr<Job> job;
  uint32_t pages = 0;
  std::string path;
};

// The stream callbacks run on the reader thread, while Send is also called by the engine, the
// ticker and callers of Device. This is why the report switches are atomic and writing has its own
// mutex. Must be created by make_shared, since BeginJob calls weak_from_this.
struct Connection : StreamSink, std::enable_shared_from_this<Connection> {
  Connection(Device::Impl& d, int f, uint64_t i) : dev(d), fd(f), id(i), splitter(*this) {}
  // Nothing to do here: a section that ends at a UEL is told so by the argument of OnSectionEnd.
  void OnUel() override {}
  void OnCommand(std::string_view line) override;
  void OnSectionStart(std::string_view language) override;
  void OnData(const char* data, size_t size) override;
  void OnSectionEnd(bool at_uel) override;
  // Sends one reply, as a unit, applying the reply faults.
  void Send(std::string reply);
  // A job begins: by @PJL JOB (named) or by data outside one.
  void BeginJob(bool named, std::string name);
  void EndJob(const std::string& end, bool whole);

  Device::Impl& dev;
  // Closed by ServeData, not by a destructor, and set to -1 under write_mu so that a late Send
  // cannot write to a descriptor number that has been given out again.
  int fd;
  uint64_t id;
  StreamSplitter splitter;
  // Keeps replies sent by different threads from mixing on the line. It is taken after dev.mu has
  // been released, never inside it.
  std::mutex write_mu;
  // Set when a reply cannot be sent or the line has ended. Later replies are dropped, and the
  // reader loop closes the connection when it sees it.
  std::atomic<bool> dead{false};
  std::atomic<bool> job_on{false}, page_on{false}, device_on{false};
  // Seconds between unasked status reports; 0 turns them off.
  std::atomic<uint32_t> timed{0};
  // Guarded by dev.mu, as the reader thread sets it and the ticker moves it on.
  Clock::time_point next_timed{};
  std::shared_ptr<Job> job;  // reader thread only
  // Becomes the end of a job cut off by the end of the line, so ServeData sets it before it
  // finishes the splitter.
  std::string end_reason = "closed";
  std::atomic<int> drop{0};  // 1 close, 2 reset: a mid-job fault or a command
};

// The state behind Device. mu guards the conditions, queue, counters and options that change while
// running. Connection::Send, ChangeConditions and RunCommand take mu themselves, so none of them
// may be called with it held.
struct Device::Impl {
  // Seeding from the options makes the random faults repeat, as long as the draws come in the same
  // order.
  explicit Impl(DeviceOptions o) : opt(std::move(o)), rng(opt.seed) {}

  DeviceOptions opt;
  mutable std::mutex mu;
  // Threads wait here for different things, so it is signalled with notify_all; waking a single
  // one could reach a waiter whose condition has not changed.
  mutable std::condition_variable cv;  // any state change
  bool running = false;
  // The ticker can set this by itself. running then stays true until Stop has joined the threads.
  bool stopping = false;
  int data_listen = -1, control_listen = -1;
  uint16_t data_port = 0, control_port = 0;
  std::thread reader, control, engine, ticker;

  bool cond[kConditionCount] = {};
  int paper_tray = 1;
  // The zero time point means that the condition stays until it is cleared by a command or a call.
  Clock::time_point auto_clear[kConditionCount] = {};
  // garble and cut count the replies still to be damaged. mid_job is 0 for none, 1 for a close and
  // 2 for a reset, and waits for the next line that carries job data.
  int garble = 0, cut = 0, mid_job = 0;
  // The data connection being served, null between connections.
  std::shared_ptr<Connection> current;
  std::map<std::string, std::string> variables;

  std::deque<JobRecord> jobs;
  // jobs_open rises in BeginJob and falls when the job is recorded or discarded, so it includes
  // jobs fully received but still printing.
  uint64_t job_seq = 0, conn_seq = 0, pages_total = 0, replies = 0, jobs_open = 0;
  struct Stream {
    uint64_t id;
    std::string kept;    // the first keep_stream_bytes
    uint64_t total = 0;  // all bytes received
  };
  std::deque<Stream> streams;
  // Lets RecordReceived skip waking every thread for each read while nobody waits for bytes.
  int byte_waiters = 0;      // callers of WaitForBytes
  // Only pages announced by form feeds count here; a PostScript section has no page count until
  // the engine looks at it.
  size_t pending_pages = 0;  // pages received, not yet printed

  std::deque<WorkItem> queue;

  struct TimedCommand {
    Clock::time_point at;
    std::string command;
  };
  // Job 0 stands for whichever job reaches that page first. An entry is removed when it fires, so
  // it runs once.
  struct PageCommand {
    uint64_t job;
    uint32_t page;
    std::string command;
  };
  std::vector<TimedCommand> timed_commands;
  std::vector<PageCommand> page_commands;

  std::mt19937_64 rng;
  std::vector<std::string> drawn;
  void NoteDrawn(std::string what) {
    if (drawn.size() < 1000) drawn.push_back(std::move(what));
  }
  Clock::time_point started{}, last_activity{};

  // --- state helpers (mu held) ---
  uint32_t CodeOf(Condition c) const {
    // The tray sits in the hundreds: tray 1 gives 41000 + 100 + 2 = 41102, tray 3 gives 41302.
    if (c == Condition::kPaperOut) return 41000 + 100 * static_cast<uint32_t>(paper_tray) + 2;
    return kConditions[static_cast<int>(c)].code;
  }
  // Builds a snapshot, so replies can be made from it after mu is released. With no condition set,
  // the code, display and online values are those DeviceStatus starts with.
  DeviceStatus StatusLocked() const {
    DeviceStatus s;
    for (Condition c : kShowOrder) {
      if (!cond[static_cast<int>(c)]) continue;
      s.code = CodeOf(c);
      s.display = kConditions[static_cast<int>(c)].display;
      if (c == Condition::kPaperOut) s.display = "LOAD TRAY " + std::to_string(paper_tray);
      s.online = kConditions[static_cast<int>(c)].online;
      break;
    }
    // Lists all that are set, including a stall, which the code and display text above do not
    // reveal.
    for (int i = 0; i < kConditionCount; ++i)
      if (cond[i]) s.conditions.push_back(kConditions[i].name);
    s.connections = conn_seq;
    s.pages = pages_total;
    s.jobs_open = jobs_open;
    s.replies_sent = replies;
    s.drawn = drawn;
    return s;
  }
  // Toner-low is the one condition that lets printing go on.
  bool Blocked() const {
    for (int i = 0; i < kConditionCount; ++i)
      if (cond[i] && kConditions[i].blocks) return true;
    return false;
  }
  // Offline and stall also stop the reading of the data line, so the host's own sends back up. A
  // jam or an open door stops only the printing, and data is taken until the queue or page buffer
  // is full.
  bool ReadingHeld() const {
    return cond[static_cast<int>(Condition::kOffline)] || cond[static_cast<int>(Condition::kStalled)];
  }
  // The pointer is good only while mu is held, since a new connection may drop the oldest stream.
  // Null for an id that is unknown or already dropped.
  Stream* StreamOf(uint64_t id) {
    for (auto& s : streams)
      if (s.id == id) return &s;
    return nullptr;
  }

  // --- actions ---
  // Changes the conditions under the lock; a change of the status shown is
  // reported to a host that asked for DEVICE status.
  template <typename Change>
  void ChangeConditions(Change change) {
    // The reply is built under the lock and sent after it, because Send locks mu itself. The
    // shared pointer keeps the connection alive in between.
    std::shared_ptr<Connection> conn;
    std::string reply;
    {
      std::lock_guard<std::mutex> l(mu);
      uint32_t before = StatusLocked().code;
      change();
      DeviceStatus now = StatusLocked();
      // Only a change of the shown code is reported. Toner-low set during a jam leaves 40022 in
      // place and sends nothing.
      if (now.code != before && current && current->device_on) {
        conn = current;
        reply = ReplyDeviceStatus("DEVICE", now.code, now.display, now.online);
      }
    }
    cv.notify_all();
    if (conn) conn->Send(std::move(reply));
  }
  // A clear_after of zero means no automatic end. Setting the condition again replaces the timer,
  // so "jam for 1500" followed by "jam" stays until it is cleared.
  void SetCondition(Condition c, int tray, milliseconds clear_after) {
    ChangeConditions([&] {
      cond[static_cast<int>(c)] = true;
      if (c == Condition::kPaperOut) paper_tray = std::clamp(tray, 1, 9);
      auto_clear[static_cast<int>(c)] = clear_after.count() > 0 ? Clock::now() + clear_after : Clock::time_point{};
    });
  }
  void ClearConditions(int only /* -1: all */) {
    ChangeConditions([&] {
      for (int i = 0; i < kConditionCount; ++i) {
        if (only >= 0 && i != only) continue;
        cond[i] = false;
        auto_clear[i] = {};
      }
    });
  }
  // Blocks the calling reader thread until there is room, which is what holds the host back. With
  // buffer_pages of 8, a ninth unprinted page waits for the engine; 0 switches that limit off. The
  // other kinds need only a free place in the queue.
  void Enqueue(WorkItem item) {
    std::unique_lock<std::mutex> l(mu);
    cv.wait(l, [&] {
      return stopping || (queue.size() < kMaxQueue &&
                          (item.kind != WorkItem::kPages || opt.buffer_pages == 0 || pending_pages < opt.buffer_pages));
    });
    // The engine takes nothing more once the device stops, so the item is settled here: its file
    // is deleted, and a job's end is recorded at once as "stopped".
    if (stopping) {
      if (!item.path.empty()) ::unlink(item.path.c_str());
      if (item.kind == WorkItem::kEnd) {
        item.job->rec.end = "stopped";
        item.job->rec.digest = item.job->digest.Value();
        jobs.push_back(item.job->rec);
        --jobs_open;
      }
      return;
    }
    if (item.kind == WorkItem::kPages) pending_pages += item.pages;
    queue.push_back(std::move(item));
    cv.notify_all();
  }
  // Sleeps, waking early when the device stops. False when it stopped.
  bool Pause(milliseconds t) {
    // A notification for some other change does not end the sleep; only the full time or a stop
    // does.
    std::unique_lock<std::mutex> l(mu);
    return !cv.wait_for(l, t, [&] { return stopping; });
  }
  void RandomJobFault();
  void RandomPageFault();
  void Record(const std::shared_ptr<Job>& job);
  void ServeData(int fd);
  void ArmDrop(Connection& conn);  // a pending mid-job fault takes this line
  // Counts and keeps bytes received on a data connection.
  void RecordReceived(const Connection& conn, const char* data, size_t size);
  void ReaderLoop();
  void ControlLoop();
  void EngineLoop();
  void TickerLoop();
  void EjectPages(const std::shared_ptr<Job>& job, uint32_t n);
  std::string RunCommand(const std::string& line);
};

// ---------------------------------------------------------------- replies

void Connection::Send(std::string reply) {
  if (dead) return;
  {
    std::lock_guard<std::mutex> l(dev.mu);
    // Leaves before the fault counters, so a suppressed reply does not use up a garble or cut.
    if (dev.cond[static_cast<int>(Condition::kStalled)]) return;  // a stalled device says nothing
    // One reply takes at most one fault. With both pending, this reply is garbled and the next
    // undamaged one is cut, once no garbles are left.
    if (dev.garble > 0) {
      --dev.garble;
      // Digits and letters turned into others, and a NUL byte.
      std::uniform_int_distribution<size_t> at(0, reply.size() - 1);
      for (int i = 0; i < 3; ++i) {
        // The places are drawn independently and may coincide, so one to three bytes are hit. A
        // form feed is spared, which keeps the end of the reply recognisable.
        size_t k = at(dev.rng);
        static constexpr char kGarble[] = {'#', '\0', '~'};
        if (reply[k] != '\f') reply[k] = kGarble[i];
      }
    } else if (dev.cut > 0) {
      --dev.cut;
      // A reply of 41 bytes goes out as its first 20.
      reply.resize(reply.size() / 2);
    }
    // Counted before the write, so a reply that then fails to go out is included.
    ++dev.replies;
  }
  // mu is free by now. A host that does not read can hold this write up to the send limit without
  // stopping the threads that need the device state.
  std::lock_guard<std::mutex> w(write_mu);
  if (fd < 0 || !net::SendAll(fd, reply.data(), reply.size(), kSendLimit)) dead = true;
}

// ------------------------------------------------------------ the stream

void Connection::OnCommand(std::string_view line) {
  std::optional<Command> cmd = ParseCommand(line);
  // A line that does not parse gets no answer.
  if (!cmd) return;
  const std::string& v = cmd->verb;
  auto on = [](const std::string& value) { return value == "ON" || value == "VERBOSE"; };
  if (v == "JOB") {
    // A new JOB closes an open one, named or not. It counts as cut, so no end is reported to the
    // host for it.
    if (job) EndJob("next job", false);
    BeginJob(true, FindOption(cmd->rest, "NAME").value_or(""));
    // Drawn before the start reply is sent, so a drawn garble or cut can already strike that
    // reply.
    dev.RandomJobFault();
    if (job_on) Send(ReplyJobStart(job->rec.name));
  } else if (v == "EOJ") {
    // An EOJ without a matching JOB is ignored; data sent outside a named job is ended by
    // OnSectionEnd instead.
    if (job && job->rec.named) EndJob("eoj", true);
  } else if (v == "USTATUSOFF") {
    job_on = page_on = device_on = false;
    timed = 0;
  } else if (v == "USTATUS") {
    for (const char* key : {"JOB", "PAGE", "DEVICE", "TIMED"}) {
      std::optional<std::string> value = FindOption(cmd->rest, key);
      // A key that is not on the line keeps its present setting.
      if (!value) continue;
      std::string up;
      for (char c : *value) up.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
      if (std::strcmp(key, "JOB") == 0) job_on = on(up);
      if (std::strcmp(key, "PAGE") == 0) page_on = on(up);
      if (std::strcmp(key, "DEVICE") == 0) device_on = on(up);
      if (std::strcmp(key, "TIMED") == 0) {
        // A word such as OFF converts to 0 and stops the reports. Other values are held between 5
        // and 300 seconds: 2 becomes 5, and 1000 becomes 300.
        uint32_t n = static_cast<uint32_t>(std::strtoul(up.c_str(), nullptr, 10));
        if (n != 0) n = std::clamp<uint32_t>(n, 5, 300);
        timed = n;
        std::lock_guard<std::mutex> l(dev.mu);
        // timed_scale shortens the wait for quick runs: 5 seconds at a scale of 0.01 come out as
        // 50 ms.
        next_timed = Clock::now() + milliseconds(static_cast<int64_t>(n * 1000 * dev.opt.timed_scale));
      }
    }
  } else if (v == "INFO") {
    std::string what = FirstWord(cmd->rest);
    DeviceStatus s;
    {
      std::lock_guard<std::mutex> l(dev.mu);
      // Copied under the lock and used after it, because each Send below locks mu again.
      s = dev.StatusLocked();
    }
    const DeviceOptions& o = dev.opt;
    if (what == "ID") {
      Send(ReplyInfoId(o.model));
    } else if (what == "STATUS") {
      Send(ReplyInfoStatus(s.code, s.display, s.online));
    } else if (what == "MEMORY") {
      Send(ReplyInfoMemory(o.available_memory, o.available_memory / 2));
    } else if (what == "CONFIG") {
      // The option picks between "MEMORY = n" and "MEMORY=n", so a host's parser can be given
      // either spelling.
      std::vector<std::string> body = {
          "IN TRAYS [3 ENUMERATED]", "\tINTRAY1 MP",      "\tINTRAY2 PC",        "\tINTRAY3 LC",
          "OUT TRAYS [1 ENUMERATED]", "\tNORMAL FACEDOWN", "LANGUAGES [3 ENUMERATED]", "\tPCL",
          "\tPCLXL",                  "\tPOSTSCRIPT",       "USTATUS [4 ENUMERATED]",   "\tDEVICE",
          "\tJOB",                    "\tPAGE",             "\tTIMED",
          (o.config_memory_blanks ? "MEMORY = " : "MEMORY=") + std::to_string(o.installed_memory),
          "DISPLAY LINES=2",          "DISPLAY CHARACTER SIZE=16"};
      Send(ReplyLines("INFO CONFIG", body));
    } else if (what == "PAGECOUNT") {
      Send(ReplyLines("INFO PAGECOUNT", {"PAGECOUNT=" + std::to_string(s.pages)}));
    } else {
      Send(ReplyLines("INFO " + what, {"?"}));
    }
  } else if (v == "INQUIRE" || v == "DINQUIRE") {
    std::string var = FirstWord(cmd->rest);
    std::string value = "?";
    {
      std::lock_guard<std::mutex> l(dev.mu);
      // A value stored by SET or DEFAULT wins over the built-in answers below. INTRAY2SIZE, for
      // one, gives LETTER until it is set, and an unknown name gives "?".
      auto it = dev.variables.find(var);
      if (it != dev.variables.end()) value = it->second;
      else if (var.starts_with("INTRAY") && var.ends_with("SIZE")) value = "LETTER";
      else if (var == "COPIES") value = "1";
      else if (var == "PAPER") value = "LETTER";
      else if (var == "LANG") value = "ENGLISH";
    }
    Send(v == "DINQUIRE" ? ReplyLines("DINQUIRE " + var, {value}) : ReplyInquire(var, value));
  } else if (v == "SET" || v == "DEFAULT") {
    // SET and DEFAULT write to the same map, so INQUIRE and DINQUIRE see the same value.
    std::string var = FirstWord(cmd->rest);
    std::optional<std::string> value = FindOption(cmd->rest, var);
    if (value && !var.empty()) {
      std::lock_guard<std::mutex> l(dev.mu);
      if (dev.variables.size() < kMaxVariables || dev.variables.count(var)) dev.variables[var] = *value;
    }
  } else if (v == "ECHO") {
    Send(ReplyEcho(cmd->rest));
  } else if (v == "ENTER") {
    splitter.EnterLanguage(FindOption(cmd->rest, "LANGUAGE").value_or("PCL"));
  }
  // Other commands (COMMENT, RDYMSG, RESET, ...) are taken silently.
}

// Numbers the job and counts it as open. Every job begun here must later go through EndJob or be
// discarded in OnSectionEnd, or jobs_open would never come back down.
void Connection::BeginJob(bool named, std::string name) {
  auto j = std::make_shared<Job>();
  j->rec.named = named;
  j->rec.name = std::move(name);
  j->rec.connection = id;
  j->conn = weak_from_this();
  {
    std::lock_guard<std::mutex> l(dev.mu);
    j->rec.seq = ++dev.job_seq;
    ++dev.jobs_open;
  }
  job = std::move(j);
}

void Connection::OnSectionStart(std::string_view language) {
  // Data outside a named job opens an unnamed one, so the callbacks that follow can rely on job
  // being set.
  if (!job) BeginJob(false, "");
  if (!job->rec.languages.empty()) job->rec.languages += ",";
  job->rec.languages.append(language);
  job->section_pages = 0;
  job->section_bytes = 0;
  job->postscript = language == "POSTSCRIPT";
  if (job->postscript) {
    // A fresh reader for each section, so that no quoting or protocol state carries over from the
    // one before.
    job->ps_reader = pstest::SectionReader();
    std::string path = TempFolder() + "/pjlsim-XXXXXX";
    // mkstemp writes the chosen name into its argument, so it needs a writable copy with a closing
    // NUL. If it fails, ps_fd stays -1: the section is still counted and digested but prints no
    // pages.
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd >= 0) {
      job->ps_fd = fd;
      job->ps_path = buf.data();
      job->ps_bytes = 0;
    }
  }
}

// Size and digest cover all bytes, while rec.data keeps only the first keep_job_bytes. PostScript
// is decoded into the temporary file and its pages are counted later by the engine.
void Connection::OnData(const char* data, size_t size) {
  Job& j = *job;
  j.rec.bytes += size;
  j.section_bytes += size;
  j.digest.Add(data, size);
  if (j.rec.data.size() < dev.opt.keep_job_bytes)
    j.rec.data.append(data, std::min(size, dev.opt.keep_job_bytes - j.rec.data.size()));
  if (j.postscript) {
    if (j.ps_fd >= 0 && j.ps_bytes + size <= dev.opt.max_postscript_bytes) {
      std::string program;
      j.ps_reader.Feed(std::string_view(data, size), &program);
      WriteAll(j.ps_fd, program);
      j.ps_bytes += size;
    }
  } else {
    // Each page goes to the engine as its form feed arrives, so that a
    // full input buffer holds back the rest of the stream.
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\f', static_cast<size_t>(data + size - p))));
         ++p) {
      ++j.section_pages;
      // May block until the engine has printed. A form feed in the last byte is fine: p then
      // points to the end, and the next memchr searches zero bytes.
      dev.Enqueue({WorkItem::kPages, job, 1, {}});
    }
  }
}

void Connection::OnSectionEnd(bool at_uel) {
  if (!job) return;
  // Holds the job by its own pointer, since EndJob clears the member.
  std::shared_ptr<Job> j = job;
  if (j->postscript) {
    if (j->ps_fd >= 0) {
      std::string rest;
      j->ps_reader.Finish(&rest);  // a quote cut by the end is dropped
      WriteAll(j->ps_fd, rest);
      ::close(j->ps_fd);
      // The queue item owns the file from here on. With -1 in place EndJob will not delete what
      // the engine still has to read.
      j->ps_fd = -1;
      dev.Enqueue({WorkItem::kPostScript, j, 0, j->ps_path});
      j->ps_path.clear();
    }
  }
  j->postscript = false;
  if (!j->rec.named) {
    // The bytes can be judged only if all of them were kept; otherwise a job that merely starts
    // with resets would be thrown away. An unnamed section of just ESC E is dropped here.
    if (j->rec.bytes == 0 || (j->rec.bytes <= j->rec.data.size() && OnlyPrinterReset(j->rec.data))) {
      std::lock_guard<std::mutex> l(dev.mu);
      --dev.jobs_open;  // nothing worth a record, nor a number
      // The number is handed back only if no later job has been given one, so numbers stay unique.
      if (dev.job_seq == j->rec.seq) --dev.job_seq;
      job.reset();
      return;
    }
    // An unnamed job is whole if it ended at a UEL or the host closed the line in the normal way.
    // A reset or a stop leaves it marked as cut. A named job stays open across sections until EOJ.
    EndJob(at_uel ? "uel" : end_reason, at_uel || end_reason == "closed");
  }
}

void Connection::EndJob(const std::string& end, bool whole) {
  std::shared_ptr<Job> j = job;
  // Cleared first, so whatever comes next on the line starts a new job.
  job.reset();
  // A file still open here belongs to a section that was never finished, so it is deleted and not
  // printed.
  if (j->ps_fd >= 0) {
    ::close(j->ps_fd);
    ::unlink(j->ps_path.c_str());
    j->ps_fd = -1;
  }
  j->rec.end = end;
  j->rec.whole = whole;
  // The end queues behind the job's pages, which is why the recorded page count is the final one.
  dev.Enqueue({WorkItem::kEnd, j, 0, {}});
}

// ------------------------------------------------------------ data port

void Device::Impl::RecordReceived(const Connection& conn, const char* data, size_t size) {
  bool wake;
  {
    std::lock_guard<std::mutex> l(mu);
    last_activity = Clock::now();
    if (Stream* s = StreamOf(conn.id)) {
      // The total goes on counting past the kept part, so WaitForBytes can wait for more than
      // keep_stream_bytes.
      s->total += size;
      if (s->kept.size() < opt.keep_stream_bytes)
        s->kept.append(data, std::min(size, opt.keep_stream_bytes - s->kept.size()));
    }
    wake = byte_waiters > 0;
  }
  if (wake) cv.notify_all();
}

void Device::Impl::ArmDrop(Connection& conn) {
  std::lock_guard<std::mutex> l(mu);
  // The fault moves from the device to this one connection. If the line is already to be dropped,
  // the fault stays pending for a later one.
  if (mid_job != 0 && conn.drop == 0) {
    conn.drop = mid_job;
    mid_job = 0;
  }
}

// Serves one connection from accept to close on the reader thread. Each turn looks at stop, hold,
// drop and a dead line before it reads, so any of these takes effect within about one poll
// interval.
void Device::Impl::ServeData(int fd) {
  std::shared_ptr<Connection> conn;
  {
    std::lock_guard<std::mutex> l(mu);
    conn = std::make_shared<Connection>(*this, fd, ++conn_seq);
    current = conn;
    // Appended last, so the back of the list is always the newest connection, as ReceivedLast and
    // WaitForBytes expect.
    streams.push_back({conn->id, {}, 0});
    while (streams.size() > opt.keep_streams) streams.pop_front();
    last_activity = Clock::now();
  }
  cv.notify_all();
  std::vector<char> buf(64 * 1024);
  for (;;) {
    {
      std::unique_lock<std::mutex> l(mu);
      if (stopping) {
        conn->end_reason = "stopped";
        break;
      }
      // Nothing is read while this holds, so unread data fills the socket buffers. Any state
      // change ends the wait early.
      if (ReadingHeld()) {
        cv.wait_for(l, kPoll);
        last_activity = Clock::now();
        continue;
      }
    }
    if (conn->drop != 0) {
      // The rest of the job is held back in the line, then the line goes.
      Pause(opt.hold_time);
      conn->end_reason = conn->drop == 2 ? "reset" : "closed by device";
      break;
    }
    if (conn->dead) {
      conn->end_reason = "reset";
      break;
    }
    // Never blocks, so a silent host cannot keep the loop from noticing a drop or a stop.
    ssize_t n = ::recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Nothing waiting: the state is looked at again after the wait.
      net::ReadableWithin(fd, kPoll);
      continue;
    }
    // Zero is the host's orderly close; an error counts as a reset.
    if (n <= 0) {
      conn->end_reason = n == 0 ? "closed" : "reset";
      break;
    }
    bool armed;
    {
      std::lock_guard<std::mutex> l(mu);
      armed = mid_job != 0 && conn->drop == 0;
    }
    if (armed) {
      // A mid-job fault waits for a job's data: the bytes are taken one by
      // one until they flow, and the rest stays held back in the line, even
      // when a whole small job came in one read.
      for (ssize_t i = 0; i < n && conn->drop == 0; ++i) {
        RecordReceived(*conn, buf.data() + i, 1);
        conn->splitter.Feed(buf.data() + i, 1);
        if (conn->job && conn->splitter.InSection()) ArmDrop(*conn);
      }
      continue;
    }
    RecordReceived(*conn, buf.data(), static_cast<size_t>(n));
    conn->splitter.Feed(buf.data(), static_cast<size_t>(n));
    // A mid-job fault takes the line once a job's data flow.
    if (conn->job && conn->splitter.InSection()) ArmDrop(*conn);
  }
  // Must come after end_reason is set and before the line is closed: finishing can end an open
  // section, and OnSectionEnd uses that reason for an unnamed job.
  conn->splitter.Finish();
  // Reached by a named job that never got its EOJ; it is recorded as cut.
  if (conn->job) conn->EndJob(conn->end_reason, false);
  conn->dead = true;
  {
    // Waits for a reply that another thread may be writing, so the descriptor is not closed under
    // it.
    std::lock_guard<std::mutex> w(conn->write_mu);
    if (conn->drop == 2) {
      net::CloseWithReset(fd);
    } else {
      net::CloseOrderly(fd);
    }
    conn->fd = -1;
  }
  {
    std::lock_guard<std::mutex> l(mu);
    if (current == conn) current.reset();
  }
  cv.notify_all();
}

// The next connection is accepted only when ServeData has returned; until then other hosts wait in
// the listen backlog.
void Device::Impl::ReaderLoop() {
  for (;;) {
    {
      std::lock_guard<std::mutex> l(mu);
      if (stopping) return;
    }
    int fd = net::AcceptWithin(data_listen, kPoll);
    if (fd >= 0) ServeData(fd);
  }
}

// --------------------------------------------------------- control port

void Device::Impl::ControlLoop() {
  // All control clients are served by one thread, each with its own buffer of bytes not yet
  // answered. since is the time of accepting and is not renewed.
  struct Client {
    int fd;
    std::string in;
    Clock::time_point since;
  };
  std::vector<Client> clients;
  for (;;) {
    {
      std::lock_guard<std::mutex> l(mu);
      if (stopping) break;
    }
    if (clients.size() < 16) {
      // With clients present the wait is only 1 ms, so a new connection does not hold up their
      // answers.
      int fd = net::AcceptWithin(control_listen, clients.empty() ? kPoll : milliseconds(1));
      if (fd >= 0) clients.push_back({fd, {}, Clock::now()});
    }
    // The index moves on only if the client stays, because erasing one shifts the next into its
    // place.
    for (size_t i = 0; i < clients.size();) {
      Client& c = clients[i];
      bool done = false;
      if (net::ReadableWithin(c.fd, milliseconds(0))) {
        char buf[1024];
        ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n <= 0) done = true;
        else c.in.append(buf, static_cast<size_t>(n));
      }
      // A request is a code and an input length, four bytes each, then the input itself. Several
      // may arrive in one read and are answered in order; a header with length 0 is already
      // complete.
      while (!done && c.in.size() >= 8) {
        uint32_t code = GetU32(c.in.data());
        uint32_t input = GetU32(c.in.data() + 4);
        if (input > kMaxControlRequest) {
          done = true;
          break;
        }
        // The rest of the input has not arrived; the bytes stay buffered until the next round.
        if (c.in.size() < 8 + input) break;
        c.in.erase(0, 8 + input);
        std::string reply;
        ControlMode mode;
        uint32_t error;
        std::string id;
        uint32_t level;
        {
          // Read anew for every request, so a mode set by a command applies from the next one on.
          std::lock_guard<std::mutex> l(mu);
          mode = opt.control_mode;
          error = opt.control_error;
          id = opt.device_id;
          level = opt.vendor_level;
          last_activity = Clock::now();
        }
        if (mode == ControlMode::kClose) {
          done = true;
          break;
        }
        // A reply is a status, a length and that many bytes. The modes above the code checks
        // answer any request alike, whatever it asked for.
        if (mode == ControlMode::kError) {
          PutU32(reply, error);
          PutU32(reply, 0);
        } else if (mode == ControlMode::kEmpty) {
          PutU32(reply, 0);
          PutU32(reply, 0);
        } else if (code == kControlDeviceId) {
          PutU32(reply, 0);
          PutU32(reply, static_cast<uint32_t>(id.size()));
          reply += id;
        } else if (code == kControlVendorLevel) {
          // Twelve bytes in all: status 0, length 4, and the level itself.
          PutU32(reply, 0);
          PutU32(reply, 4);
          PutU32(reply, level);
        } else {
          PutU32(reply, 1);  // ERROR_INVALID_FUNCTION
          PutU32(reply, 0);
        }
        if (!net::SendAll(c.fd, reply.data(), reply.size(), kSendLimit)) done = true;
      }
      // Counted from accepting the client, so even a busy one is closed after 30 seconds.
      if (!done && Clock::now() - c.since > std::chrono::seconds(30)) done = true;
      if (done) {
        ::close(c.fd);
        clients.erase(clients.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }
  for (Client& c : clients) ::close(c.fd);
}

// ---------------------------------------------------------------- engine

void Device::Impl::EjectPages(const std::shared_ptr<Job>& job, uint32_t n) {
  // Prints page by page, so a condition set during a job takes hold before the next page and not
  // only at the end.
  for (uint32_t i = 0; i < n; ++i) {
    milliseconds page_time;
    {
      std::unique_lock<std::mutex> l(mu);
      cv.wait(l, [&] { return stopping || !Blocked(); });
      if (stopping) return;
      // Read again for each page, so a new page time applies from the next one.
      page_time = opt.page_time;
    }
    if (!Pause(page_time)) return;
    std::shared_ptr<Connection> conn = job->conn.lock();
    std::vector<std::string> due;
    uint32_t page;
    {
      std::lock_guard<std::mutex> l(mu);
      // The count is raised before the report and the page's commands, which therefore see the
      // page as printed.
      page = ++job->rec.pages;
      ++pages_total;
      for (auto it = page_commands.begin(); it != page_commands.end();) {
        if ((it->job == 0 || it->job == job->rec.seq) && it->page == page) {
          due.push_back(it->command);
          it = page_commands.erase(it);
        } else {
          ++it;
        }
      }
    }
    // Sent after mu is released, and before the commands run. With "job 1 page 2 jam" the host
    // first hears of page 2, then the jam holds page 3.
    if (conn && conn->page_on) conn->Send(ReplyPage(page));
    for (const std::string& c : due) RunCommand(c);
    RandomPageFault();
  }
}

void Device::Impl::Record(const std::shared_ptr<Job>& job) {
  std::shared_ptr<Connection> conn = job->conn.lock();
  // The end of a job is reported once its last page is out.
  if (job->rec.named && job->rec.whole && conn && conn->job_on) conn->Send(ReplyJobEnd(job->rec.name, job->rec.pages));
  // The reader let go of the job when it queued the end, so the digest no longer changes.
  job->rec.digest = job->digest.Value();
  {
    std::lock_guard<std::mutex> l(mu);
    --jobs_open;
    jobs.push_back(job->rec);
    while (jobs.size() > opt.keep_jobs) jobs.pop_front();
  }
  cv.notify_all();
}

// Takes one item at a time and releases mu while working on it, so the reader can go on filling
// the queue meanwhile.
void Device::Impl::EngineLoop() {
  for (;;) {
    WorkItem item;
    {
      std::unique_lock<std::mutex> l(mu);
      cv.wait(l, [&] { return stopping || !queue.empty(); });
      if (stopping) return;
      item = std::move(queue.front());
      queue.pop_front();
    }
    // Taking an item made room, which a blocked Enqueue may be waiting for.
    cv.notify_all();
    switch (item.kind) {
      case WorkItem::kPages: {
        EjectPages(item.job, item.pages);
        std::lock_guard<std::mutex> l(mu);
        // Pages count against the buffer until they are out. A blocked printer therefore fills it,
        // and Enqueue then holds the reader.
        pending_pages -= item.pages;
        cv.notify_all();
        break;
      }
      case WorkItem::kPostScript: {
        std::optional<uint32_t> pages;
        if (opt.use_ghostscript) pages = CountPostScriptPages(item.path, opt.ghostscript, opt.ghostscript_limit);
        // Ghostscript is switched off or gave no count, so the showpage operators in the decoded
        // program are counted instead.
        if (!pages) {
          std::string text;
          if (FILE* f = std::fopen(item.path.c_str(), "rb")) {
            char buf[65536];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
            std::fclose(f);
          }
          pages = CountShowpage(text);
        }
        ::unlink(item.path.c_str());
        EjectPages(item.job, *pages);
        break;
      }
      case WorkItem::kEnd:
        Record(item.job);
        break;
    }
  }
}

// ---------------------------------------------------------------- faults

void Device::Impl::RandomJobFault() {
  // Draws only faults of the line and the replies, once per named job. The kinds that are
  // conditions are left to RandomPageFault.
  if (opt.fault_rate <= 0) return;
  std::string kind;
  {
    std::lock_guard<std::mutex> l(mu);
    std::vector<std::string> line;
    for (const std::string& k : opt.fault_kinds)
      if (k == "garble" || k == "cut" || k == "close-mid-job" || k == "reset-mid-job") line.push_back(k);
    // The number drawn is at least 0 and below 1, so a rate of 1 always strikes and 0.25 strikes
    // about one job in four.
    if (line.empty() || std::uniform_real_distribution<double>(0, 1)(rng) >= opt.fault_rate) return;
    kind = line[std::uniform_int_distribution<size_t>(0, line.size() - 1)(rng)];
    if (kind == "garble") garble = 1;
    if (kind == "cut") cut = 1;
    if (kind == "close-mid-job") mid_job = 1;
    if (kind == "reset-mid-job") mid_job = 2;
    NoteDrawn(kind);
  }
}

void Device::Impl::RandomPageFault() {
  if (opt.fault_rate <= 0) return;
  std::optional<Condition> c;
  int tray = 1;
  {
    std::lock_guard<std::mutex> l(mu);
    std::vector<Condition> kinds;
    for (const std::string& k : opt.fault_kinds)
      if (auto cc = ConditionFromName(k)) kinds.push_back(*cc);
    // Drawn after each printed page, so long jobs meet more faults than short ones at the same
    // rate.
    if (kinds.empty() || std::uniform_real_distribution<double>(0, 1)(rng) >= opt.fault_rate) return;
    c = kinds[std::uniform_int_distribution<size_t>(0, kinds.size() - 1)(rng)];
    tray = std::uniform_int_distribution<int>(1, 4)(rng);
    NoteDrawn(*c == Condition::kPaperOut ? "paper-out " + std::to_string(tray) : ConditionName(*c));
  }
  // Called without mu, which SetCondition takes itself. The condition clears again after
  // fault_time if that is above zero.
  SetCondition(*c, tray, opt.fault_time);
}

// ---------------------------------------------------------------- ticker

void Device::Impl::TickerLoop() {
  for (;;) {
    std::vector<std::string> due;
    std::shared_ptr<Connection> conn;
    std::string timed_reply;
    int clear = -1;
    {
      std::unique_lock<std::mutex> l(mu);
      // Other notifications do not end this wait, so timed work is checked about every 10 ms and
      // can run that much late.
      cv.wait_for(l, milliseconds(10), [&] { return stopping; });
      if (stopping) return;
      auto now = Clock::now();
      // Keeps only the last expired one; if several are due together, the others follow in the
      // next rounds.
      for (int i = 0; i < kConditionCount; ++i)
        if (cond[i] && auto_clear[i] != Clock::time_point{} && now >= auto_clear[i]) clear = i;
      for (auto it = timed_commands.begin(); it != timed_commands.end();) {
        if (now >= it->at) {
          due.push_back(it->command);
          it = timed_commands.erase(it);
        } else {
          ++it;
        }
      }
      if (current && current->timed != 0 && now >= current->next_timed) {
        conn = current;
        DeviceStatus s = StatusLocked();
        timed_reply = ReplyDeviceStatus("TIMED", s.code, s.display, s.online);
        // Counted from now and not from the missed time, so a delay does not lead to a burst of
        // reports.
        current->next_timed = now + milliseconds(static_cast<int64_t>(current->timed * 1000 * opt.timed_scale));
      }
      // A limit of zero is off. The idle limit applies only while no data connection is open;
      // max_time applies in any case.
      bool idle = opt.idle_limit.count() > 0 && !current && now - last_activity > opt.idle_limit;
      bool over = opt.max_time.count() > 0 && now - started > opt.max_time;
      if (idle || over) {
        // Only asks for the stop. A thread cannot join itself, so the joining is left to Stop.
        stopping = true;
        cv.notify_all();
        return;
      }
    }
    // These wait until mu is released, as all three lock it themselves.
    if (clear >= 0) ClearConditions(clear);
    if (conn) conn->Send(std::move(timed_reply));
    for (const std::string& c : due) RunCommand(c);
  }
}

// -------------------------------------------------------------- commands

std::string Device::Impl::RunCommand(const std::string& line) {
  // Runs one command for Device::Command, the ticker or the engine, and returns "ok", a text that
  // starts with "error", or nothing for verbs answered elsewhere.
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  std::string arg;
  std::getline(in >> std::ws, arg);
  auto number = [&](long fallback) {
    char* end = nullptr;
    // Base 0 takes hexadecimal too, so 0x1F is 31. A text without a number gives the fallback, so
    // plain "paper-out" means tray 1.
    long v = std::strtol(arg.c_str(), &end, 0);
    return end == arg.c_str() ? fallback : v;
  };
  if (verb.empty()) return "ok";
  if (verb == "stalled") verb = "stall";
  if (auto c = ConditionFromName(verb)) {
    // "jam for 1500", "paper-out 2 for 800": cleared again after that long.
    milliseconds clear_after{0};
    // For "paper-out 2 for 800" the time is read as 800 and the argument is cut to "2 ", from
    // which the tray is then read. "jam for 1500" leaves an empty argument.
    if (size_t at = arg.find("for "); at != std::string::npos) {
      char* end = nullptr;
      long ms = std::strtol(arg.c_str() + at + 4, &end, 10);
      if (*end != '\0' || ms <= 0) return "error: expected for MS";
      clear_after = milliseconds(ms);
      arg.resize(at);
    }
    SetCondition(*c, static_cast<int>(number(1)), clear_after);
    return "ok";
  }
  if (verb == "online") {
    ClearConditions(static_cast<int>(Condition::kOffline));
    return "ok";
  }
  if (verb == "clear") {
    if (arg.empty() || arg == "all") {
      ClearConditions(-1);
      return "ok";
    }
    if (auto c = ConditionFromName(arg)) {
      ClearConditions(static_cast<int>(*c));
      return "ok";
    }
    return "error: no condition " + arg;
  }
  // Taken only here because the condition verbs above lock mu inside ChangeConditions, and the
  // mutex is not recursive.
  std::lock_guard<std::mutex> l(mu);
  if (verb == "garble") garble += static_cast<int>(number(1));
  else if (verb == "cut") cut += static_cast<int>(number(1));
  else if (verb == "close-mid-job") mid_job = 1;
  else if (verb == "reset-mid-job") mid_job = 2;
  else if (verb == "close" || verb == "reset") {
    if (!current) return "error: no connection";
    // The reader sees this on its next turn and drops the line after hold_time, with or without a
    // job under way.
    current->drop = verb == "reset" ? 2 : 1;
  } else if (verb == "device-id") opt.device_id = arg;
  else if (verb == "vendor-level") opt.vendor_level = static_cast<uint32_t>(number(0));
  else if (verb == "control") {
    std::istringstream a(arg);
    std::string m;
    // Stands when "control error" is given without a number.
    uint32_t code = 31;
    a >> m >> code;
    if (m == "answer") opt.control_mode = ControlMode::kAnswer;
    else if (m == "empty") opt.control_mode = ControlMode::kEmpty;
    else if (m == "close") opt.control_mode = ControlMode::kClose;
    else if (m == "error") {
      opt.control_mode = ControlMode::kError;
      opt.control_error = code;
    } else return "error: control answer|empty|close|error N";
  } else if (verb == "page-time") opt.page_time = milliseconds(number(0));
  else if (verb == "status" || verb == "jobs" || verb == "dump") return "";  // filled in by Device::Command
  else if (verb == "help")
    return "jam | door-open | paper-out N | toner-low | warming-up | offline | stall (each may end in "
           "\"for MS\") | online | "
           "clear [name|all] | garble [n] | cut [n] | close-mid-job | reset-mid-job | close | reset | "
           "device-id TEXT | vendor-level N | control answer|empty|close|error N | page-time MS | "
           "status | jobs | received N | help";
  else return "error: unknown command " + verb;
  return "ok";
}

// ------------------------------------------------------------ the device

Device::Device(DeviceOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// The threads work on Impl, so they must be joined before it is destroyed.
Device::~Device() { Stop(); }

bool Device::Start(std::string* error) {
  Impl& d = *impl_;
  std::lock_guard<std::mutex> l(d.mu);
  // Starting a running device is no error and changes nothing.
  if (d.running) return true;
  d.data_listen = net::Listen(d.opt.data_port, &d.data_port, error);
  if (d.data_listen < 0) return false;
  d.control_listen = net::Listen(d.opt.control_port, &d.control_port, error);
  // Both ports or none: the data port is given up again if the control port cannot be opened.
  if (d.control_listen < 0) {
    ::close(d.data_listen);
    d.data_listen = -1;
    return false;
  }
  d.stopping = false;
  d.running = true;
  d.started = d.last_activity = Clock::now();
  // Each loop first takes mu, which is held here until Start returns, so no thread works before
  // all four are in place.
  d.reader = std::thread([&d] { d.ReaderLoop(); });
  d.control = std::thread([&d] { d.ControlLoop(); });
  d.engine = std::thread([&d] { d.EngineLoop(); });
  d.ticker = std::thread([&d] { d.TickerLoop(); });
  return true;
}

void Device::Stop() {
  Impl& d = *impl_;
  {
    std::lock_guard<std::mutex> l(d.mu);
    // Makes a second call harmless, such as the one from the destructor.
    if (!d.running) return;
    d.stopping = true;
  }
  d.cv.notify_all();
  // mu must be free here, since the threads need it to see stopping and leave their loops.
  for (std::thread* t : {&d.reader, &d.control, &d.engine, &d.ticker})
    if (t->joinable()) t->join();
  std::lock_guard<std::mutex> l(d.mu);
  // Jobs still waiting for their pages are recorded as they stand.
  for (WorkItem& item : d.queue) {
    if (!item.path.empty()) ::unlink(item.path.c_str());
    // A job whose end was queued still gets its record, with the pages printed so far.
    if (item.kind == WorkItem::kEnd) {
      item.job->rec.end = "stopped";
      item.job->rec.digest = item.job->digest.Value();
      d.jobs.push_back(item.job->rec);
      --d.jobs_open;
    }
  }
  d.queue.clear();
  ::close(d.data_listen);
  ::close(d.control_listen);
  d.data_listen = d.control_listen = -1;
  d.running = false;
  // Wakes WaitStopped and others waiting for a change.
  d.cv.notify_all();
}

// Turns false as soon as a stop is asked for, even by the ticker, while the threads may still be
// finishing.
bool Device::Running() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->running && !impl_->stopping;
}

bool Device::WaitStopped(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> l(impl_->mu);
  // True means that a stop was asked for or is complete. After a stop by the ticker, Stop is still
  // needed to join the threads.
  return impl_->cv.wait_for(l, limit, [&] { return !impl_->running || impl_->stopping; });
}

uint16_t Device::data_port() const { return impl_->data_port; }
uint16_t Device::control_port() const { return impl_->control_port; }

void Device::Set(Condition c, int tray) { impl_->SetCondition(c, tray, std::chrono::milliseconds(0)); }
void Device::Clear(Condition c) { impl_->ClearConditions(static_cast<int>(c)); }
void Device::ClearAll() { impl_->ClearConditions(-1); }
// These four go through Command, so a call and a script line have the same effect.
void Device::GarbleReplies(int count) { Command("garble " + std::to_string(count)); }
void Device::CutReplies(int count) { Command("cut " + std::to_string(count)); }
void Device::CloseMidJob(bool reset) { Command(reset ? "reset-mid-job" : "close-mid-job"); }
// Without a connection nothing happens; the error text is not passed on.
void Device::DropLine(bool reset) { Command(reset ? "reset" : "close"); }
void Device::SetDeviceId(std::string id) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->opt.device_id = std::move(id);
}
void Device::SetVendorLevel(uint32_t level) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->opt.vendor_level = level;
}
void Device::SetControlMode(ControlMode mode, uint32_t error) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->opt.control_mode = mode;
  impl_->opt.control_error = error;
}
void Device::SetPageTime(std::chrono::milliseconds t) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->opt.page_time = t;
}

std::string Device::Command(const std::string& line) {
  std::string verb;
  uint64_t connection = 0;
  // A missing number leaves 0, which no connection has because ids start at 1, so "received" alone
  // gives an empty text.
  std::istringstream(line) >> verb >> connection;
  // Answered here, before RunCommand, because Dump and Received lock mu themselves.
  if (verb == "status" || verb == "jobs" || verb == "dump") return Dump();
  if (verb == "received") {
    // The bytes kept of a data connection, escaped to one printable text.
    std::string out;
    for (unsigned char c : Received(connection)) {
      // A line feed is shown as \n followed by a real line break, and another unprintable byte in
      // hexadecimal, so 0x07 becomes <07>.
      if (c == '\x1b') out += "<ESC>";
      else if (c == '\f') out += "<FF>";
      else if (c == '\r') out += "\\r";
      else if (c == '\n') out += "\\n\n";
      else if (c >= 0x20 && c < 0x7F) out.push_back(static_cast<char>(c));
      else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "<%02X>", c);
        out += hex;
      }
    }
    return out;
  }
  return impl_->RunCommand(line);
}

// Takes "@MS COMMAND", "job N page M COMMAND" or a plain command on each line, with # starting a
// comment. The whole text is parsed before anything takes effect, so a malformed line changes
// nothing.
bool Device::LoadScript(const std::string& text, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  std::vector<Impl::TimedCommand> timed;
  std::vector<Impl::PageCommand> paged;
  std::vector<std::string> now;
  // Timed lines count from this call, not from Start: "@1500 jam" is due 1.5 seconds after
  // loading.
  auto start = Clock::now();
  while (std::getline(in, line)) {
    ++number;
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream l(line);
    std::string first;
    if (!(l >> first)) continue;
    std::string rest;
    std::getline(l >> std::ws, rest);
    auto fail = [&](const char* why) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (first[0] == '@') {
      char* end = nullptr;
      long ms = std::strtol(first.c_str() + 1, &end, 10);
      if (*end != '\0' || ms < 0 || rest.empty()) return fail("expected @MS COMMAND");
      timed.push_back({start + std::chrono::milliseconds(ms), rest});
    } else if (first == "job") {
      std::istringstream r(rest);
      uint64_t job = 0;
      uint32_t page = 0;
      std::string which, word, command;
      r >> which;
      if (which != "*") job = std::strtoull(which.c_str(), nullptr, 10);  // "*": whichever job comes first
      // Job 0 is how "*" is stored, so a written 0 is refused, as is page 0.
      if (!(r >> word >> page) || word != "page" || (job == 0 && which != "*") || page == 0)
        return fail("expected job N page M COMMAND");
      std::getline(r >> std::ws, command);
      if (command.empty()) return fail("missing command");
      paged.push_back({job, page, command});
    } else {
      now.push_back(line);
    }
  }
  {
    std::lock_guard<std::mutex> l(impl_->mu);
    for (auto& t : timed) impl_->timed_commands.push_back(t);
    for (auto& p : paged) impl_->page_commands.push_back(p);
  }
  // Run once the timed and page commands are in place. If one fails, the earlier ones and the
  // schedule stay in force. Only these immediate commands have their errors reported; the answers
  // of scheduled ones are dropped.
  for (const std::string& c : now) {
    std::string answer = Command(c);
    if (answer.starts_with("error")) {
      if (error) *error = answer;
      return false;
    }
  }
  return true;
}

std::vector<JobRecord> Device::Jobs() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return {impl_->jobs.begin(), impl_->jobs.end()};
}

bool Device::WaitForJobs(size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> l(impl_->mu);
  // Counts the records still kept, so jobs already dropped under keep_jobs no longer count.
  return impl_->cv.wait_for(l, limit, [&] { return impl_->jobs.size() >= count; });
}

DeviceStatus Device::Status() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->StatusLocked();
}

std::string Device::Received(uint64_t connection) const {
  std::lock_guard<std::mutex> l(impl_->mu);
  Impl::Stream* s = impl_->StreamOf(connection);
  return s ? s->kept : std::string();
}

std::string Device::ReceivedLast() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->streams.empty() ? std::string() : impl_->streams.back().kept;
}

bool Device::WaitForBytes(size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> l(impl_->mu);
  // Raised under mu before the wait, so RecordReceived knows that it has to signal.
  ++impl_->byte_waiters;
  bool got = impl_->cv.wait_for(l, limit, [&] {
    // Looks at the newest connection only. If another one begins during the wait, its own total is
    // compared.
    return !impl_->streams.empty() && impl_->streams.back().total >= count;
  });
  --impl_->byte_waiters;
  return got;
}

std::string Device::Dump() const {
  // Status and Jobs each lock mu in turn, so the caller must not hold it, and a job may finish
  // between the two snapshots.
  DeviceStatus s = Status();
  std::ostringstream o;
  o << "status " << s.code << " \"" << s.display << "\" " << (s.online ? "online" : "offline");
  for (const std::string& c : s.conditions) o << " " << c;
  o << "\nconnections " << s.connections << " pages " << s.pages << " open jobs " << s.jobs_open << " replies "
    << s.replies_sent << "\n";
  for (const JobRecord& j : Jobs()) {
    o << "job " << j.seq << " conn " << j.connection << " " << (j.whole ? "whole" : "cut") << " end=" << j.end
      << " pages=" << j.pages << " bytes=" << j.bytes << " lang=" << (j.languages.empty() ? "-" : j.languages)
      << " name=\"" << j.name << "\"\n";
  }
  return o.str();
}

}  // namespace pjl_device
