// The byte-level side of the PJL device: splitting what a host sends into
// PJL command lines and printer-language sections at the universal exit
// language (UEL), reading PJL command arguments, and building the device's
// replies in PJL's reply form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pjl_device {

// ESC "%-12345X": ends any printer language and puts the device into PJL.
inline constexpr std::string_view kUel = "\x1b%-12345X";
// A command line longer than this is not PJL; it is dropped up to its end.
inline constexpr size_t kMaxCommandLine = 4096;

// Receives what a StreamSplitter finds, in the order the bytes arrived.
class StreamSink {
 public:
  virtual ~StreamSink() = default;
  // A UEL was met (in any state).
  virtual void OnUel() {}
  // One "@PJL ..." line without its line end (CR/LF stripped).
  virtual void OnCommand(std::string_view line) = 0;
  // A printer-language section begins: by ENTER LANGUAGE (the language as
  // named there) or by data that are not PJL (the language guessed from the
  // first bytes: "POSTSCRIPT", "PCLXL" or "PCL").
  virtual void OnSectionStart(std::string_view language) = 0;
  // Bytes of the current section (never holds a UEL).
  virtual void OnData(const char* data, size_t size) = 0;
  // The current section ended, at a UEL or because the stream ended.
  virtual void OnSectionEnd(bool at_uel) = 0;
  // A line that began with "@PJL" but ran past kMaxCommandLine.
  virtual void OnOverlongCommand() {}
};

// Splits a host's byte stream. Bytes may come in any chunks; state is kept
// between calls. The splitter starts in PJL mode, as a device does after
// power-on or a UEL.
class StreamSplitter {
 public:
  explicit StreamSplitter(StreamSink& sink) : sink_(sink) {}
  void Feed(const char* data, size_t size);
  // The stream ended (connection closed): an open section ends without UEL.
  void Finish();
  bool InSection() const { return state_ == State::kSection; }
  // Called by the sink while handling ENTER LANGUAGE: the bytes after the
  // current command line belong to a section of this language.
  void EnterLanguage(std::string_view language);

 private:
  enum class State { kPjl, kCommand, kSkipLine, kSection };
  size_t FeedPjl(const char* p, size_t n);
  size_t FeedSection(const char* p, size_t n);
  void StartSection(std::string_view language);

  StreamSink& sink_;
  State state_ = State::kPjl;
  std::string pending_;   // bytes held until they can be classified
  std::string line_;      // command line being collected
  std::string enter_language_;
};

// Guesses a printer language from the first bytes of a section.
std::string GuessLanguage(std::string_view head);

// A parsed command line: "@PJL" + verb + rest ("@PJL JOB NAME = \"x\"" gives
// verb "JOB", rest "NAME = \"x\""). The verb is upper-cased.
struct Command {
  std::string verb;
  std::string rest;
};
std::optional<Command> ParseCommand(std::string_view line);

// Value of KEY in "KEY = value" or "KEY=\"quoted value\"" inside rest;
// keys compare without regard to case. A quoted value is returned without
// its quotes and may hold blanks; an unquoted one ends at a blank.
std::optional<std::string> FindOption(std::string_view rest, std::string_view key);
// The first word of rest, upper-cased ("INFO STATUS" -> "STATUS").
std::string FirstWord(std::string_view rest);

// Reply builders. Every reply is "@PJL ..." lines each ended by CR LF and
// the whole closed by a form feed.
std::string ReplyJobStart(std::string_view name);
std::string ReplyJobEnd(std::string_view name, uint32_t pages);
std::string ReplyPage(uint32_t page);
// kind is "DEVICE" or "TIMED".
std::string ReplyDeviceStatus(std::string_view kind, uint32_t code, std::string_view display, bool online);
std::string ReplyInfoStatus(uint32_t code, std::string_view display, bool online);
std::string ReplyInfoMemory(uint32_t total, uint32_t largest);
std::string ReplyInfoId(std::string_view model);
// Body lines are given without line ends.
std::string ReplyLines(std::string_view header, const std::vector<std::string>& body);
std::string ReplyEcho(std::string_view words);
std::string ReplyInquire(std::string_view variable, std::string_view value);

}  // namespace pjl_device
