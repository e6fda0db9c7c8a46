// A PJL printer on loopback: a data port that takes jobs on a kept
// connection and answers PJL requests and status in PJL's reply form, and a
// control port that answers the IEEE 1284 device id and the vendor level.
// Printer conditions and line faults can be set on command, by script or at
// random from a seed. Every job is recorded.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pjl_device {

// Control-channel request codes (the port monitor's GetPrinterDataFromPort
// control codes).
inline constexpr uint32_t kControlDeviceId = 0x16000C;
inline constexpr uint32_t kControlVendorLevel = 0x222003;

// How the control channel answers.
enum class ControlMode {
  kAnswer,  // the device id / vendor level
  kError,   // a status word of control_error
  kEmpty,   // success with no bytes
  kClose,   // the connection is closed without an answer
};

// Printer conditions, each with its PJL status code.
enum class Condition {
  kWarmingUp,  // 10003, printing waits
  kTonerLow,   // 10006, printing goes on
  kPaperOut,   // 41000 + 100 * tray + 2 (41102 to 41902), printing waits
  kJam,        // 40022, printing waits
  kDoorOpen,   // 40021, printing waits
  kOffline,    // 40079, the data port is not read and printing waits
  kStalled,    // no status code: nothing is read, sent or printed
};
inline constexpr int kConditionCount = 7;

struct DeviceOptions {
  uint16_t data_port = 0;     // 0: an ephemeral port
  uint16_t control_port = 0;  // 0: an ephemeral port
  std::string device_id =
      "MFG:Morvade;CMD:PJL,PCLXL,PCL,POSTSCRIPT;MDL:ZV-C4535;CLS:PRINTER;DES:Morvade ZV-C4535;";
  std::string model = "Morvade ZV-C4535";
  uint32_t vendor_level = 1;
  ControlMode control_mode = ControlMode::kAnswer;
  uint32_t control_error = 31;  // ERROR_GEN_FAILURE
  uint32_t installed_memory = 134217728;
  uint32_t available_memory = 100663296;
  bool config_memory_blanks = false;  // "MEMORY = n" instead of "MEMORY=n"
  std::chrono::milliseconds page_time{20};  // time to eject one page
  // Pages received but not yet printed before the data port stops reading,
  // as a printer with a full input buffer does (0: no limit).
  size_t buffer_pages = 0;
  // Scale of TIMED status intervals (TIMED=30 with 0.01 reports every 0.3 s).
  double timed_scale = 1.0;
  // PostScript sections, read as a printer's interpreter gets them (a
  // section that starts with the switch to the tagged binary protocol has
  // the protocol's quoting undone), are counted by Ghostscript's nullpage
  // device; off, or when that fails, "showpage" tokens are counted.
  bool use_ghostscript = true;
  std::string ghostscript = "gs";
  std::chrono::seconds ghostscript_limit{30};
  // Random faults: with fault_rate > 0, each ejected page and each started
  // job draws from a generator seeded with seed. Conditions clear after
  // fault_time.
  uint64_t seed = 1;
  double fault_rate = 0;
  std::vector<std::string> fault_kinds = {"jam", "door-open", "paper-out", "toner-low", "warming-up",
                                          "offline", "garble", "cut", "close-mid-job", "reset-mid-job"};
  std::chrono::milliseconds fault_time{150};
  // How long the data of a job are held back before the line is closed or
  // reset under a mid-job fault.
  std::chrono::milliseconds hold_time{100};
  // Bounds.
  size_t keep_job_bytes = 1 << 20;         // data kept per job record
  size_t keep_stream_bytes = 4 << 20;      // raw bytes kept per connection
  size_t keep_streams = 64;                // connections whose bytes are kept
  size_t keep_jobs = 100000;               // job records kept
  size_t max_postscript_bytes = 256u << 20;
  // The device stops itself after this long without any connection
  // activity (0: never) or after max_time in all (0: never).
  std::chrono::milliseconds idle_limit{0};
  std::chrono::milliseconds max_time{0};
};

// A 64-bit digest of a byte stream, the same however the bytes are split
// (not for security: to tell whether two copies of a job are the same).
class Digest {
 public:
  void Add(const char* data, size_t size);
  uint64_t Value() const;

 private:
  void Mix(const char* blocks, size_t count);  // whole 32-byte blocks
  uint64_t h_[4] = {0x6A09E667F3BCC908ull, 0xBB67AE8584CAA73Bull, 0x3C6EF372FE94F82Bull, 0xA54FF53A5F1D36F1ull};
  char block_[32] = {};
  size_t fill_ = 0;
  uint64_t size_ = 0;
};
uint64_t DigestOf(std::string_view bytes);

struct JobRecord {
  uint64_t seq = 0;         // 1, 2, ... in the order jobs began
  uint64_t connection = 0;  // 1, 2, ... data connection it came on
  bool named = false;       // begun by @PJL JOB
  std::string name;         // as sent in JOB NAME (empty without one)
  bool whole = false;       // EOJ (or, unnamed, the closing UEL) received
  std::string end;          // "eoj", "uel", "closed", "reset", "next job", "stopped"
  uint32_t pages = 0;       // pages ejected
  uint64_t bytes = 0;       // printer-language bytes received
  uint64_t digest = 0;      // DigestOf those bytes
  std::string languages;    // languages of its sections, comma-separated
  std::string data;         // the first keep_job_bytes of those bytes
};

struct DeviceStatus {
  uint32_t code = 10001;
  std::string display = "READY";
  bool online = true;
  std::vector<std::string> conditions;  // active, by name
  uint64_t connections = 0;
  uint64_t pages = 0;
  uint64_t jobs_open = 0;  // begun, not yet recorded
  uint64_t replies_sent = 0;
  // Faults drawn from the seed, in order ("jam", "paper-out 3", ...; the
  // first 1000).
  std::vector<std::string> drawn;
};

class Device {
 public:
  explicit Device(DeviceOptions options = {});
  ~Device();  // stops
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Binds 127.0.0.1 and starts the threads. False with a message on failure.
  bool Start(std::string* error = nullptr);
  void Stop();
  bool Running() const;
  // Waits until the device stopped itself (idle or max time) or Stop ran.
  bool WaitStopped(std::chrono::milliseconds limit);
  uint16_t data_port() const;
  uint16_t control_port() const;

  // Conditions. tray is used by kPaperOut (1 to 9).
  void Set(Condition c, int tray = 1);
  void Clear(Condition c);
  void ClearAll();
  // Line faults for the next replies / the next job / the current line.
  void GarbleReplies(int count);
  void CutReplies(int count);
  void CloseMidJob(bool reset);  // next job: data held back, then closed/reset
  void DropLine(bool reset);     // the current connection, now
  // Control channel.
  void SetDeviceId(std::string id);
  void SetVendorLevel(uint32_t level);
  void SetControlMode(ControlMode mode, uint32_t error = 31);
  void SetPageTime(std::chrono::milliseconds t);

  // The text command language used by scripts, the program's admin port and
  // its standard input: "jam", "door-open", "paper-out 2", "toner-low",
  // "warming-up", "offline", "stall" (each may end in "for MS": cleared
  // after MS milliseconds), "clear [name|all]", "garble [n]",
  // "cut [n]", "close-mid-job", "reset-mid-job", "close", "reset",
  // "device-id TEXT", "vendor-level N", "control answer|empty|close|error N",
  // "page-time MS", "status", "jobs", "received N" (the bytes of data
  // connection N, escaped), "help". Returns the answer text
  // ("ok" or "error: ...", or the dump asked for).
  std::string Command(const std::string& line);
  // A script: lines "[@MS | job N page M] COMMAND"; @MS runs at MS
  // milliseconds after the script was loaded, "job N page M" when page M of
  // the Nth job is ejected ("job * page M": of whichever job gets there
  // first), once; a bare command runs at once. '#' starts a
  // comment. False with a message for a line that cannot be read.
  bool LoadScript(const std::string& text, std::string* error = nullptr);

  std::vector<JobRecord> Jobs() const;
  // Waits until at least count jobs were recorded.
  bool WaitForJobs(size_t count, std::chrono::milliseconds limit) const;
  DeviceStatus Status() const;
  // Raw bytes received on data connection n (1-based), as far as kept.
  std::string Received(uint64_t connection) const;
  // Bytes received on the current or last data connection since it began.
  std::string ReceivedLast() const;
  // Waits until count bytes arrived on the current or last connection.
  bool WaitForBytes(size_t count, std::chrono::milliseconds limit) const;
  // A text dump of status and job records.
  std::string Dump() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Names of conditions as the command language spells them.
const char* ConditionName(Condition c);
std::optional<Condition> ConditionFromName(const std::string& name);

// Pages of a PostScript file by Ghostscript (nullopt when it cannot say).
std::optional<uint32_t> CountPostScriptPages(const std::string& path, const std::string& gs,
                                             std::chrono::seconds limit);
// Fallback: "showpage" tokens in the data.
uint32_t CountShowpage(const std::string& data);

}  // namespace pjl_device
