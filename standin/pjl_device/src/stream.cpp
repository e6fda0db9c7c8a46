#include "pjl_device/stream.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace pjl_device {
namespace {

constexpr std::string_view kAtPjl = "@PJL";
// Bytes looked at to guess the language of a section that began without
// ENTER LANGUAGE.
constexpr size_t kGuessBytes = 16;

bool IsPrefixOf(std::string_view have, std::string_view whole) {
  return have.size() <= whole.size() && whole.compare(0, have.size(), have) == 0;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string GuessLanguage(std::string_view head) {
  if (head.starts_with("%!") || head.starts_with("\x04%!")) return "POSTSCRIPT";
  if (head.starts_with(") HP-PCL XL")) return "PCLXL";
  return "PCL";
}

// The implicit-section head: bytes of a section whose language is still to
// be guessed are kept in line_ until kGuessBytes arrived.
void StreamSplitter::StartSection(std::string_view language) {
  state_ = State::kSection;
  line_.clear();
  enter_language_.assign(language);
  if (!language.empty()) sink_.OnSectionStart(language);
}

void StreamSplitter::EnterLanguage(std::string_view language) {
  enter_language_.assign(language.empty() ? "PCL" : std::string(language));
}

size_t StreamSplitter::FeedPjl(const char* p, size_t n) {
  size_t i = 0;
  while (i < n && (p[i] == '\r' || p[i] == '\n' || IsBlank(p[i]))) ++i;
  if (i > 0) return i;
  std::string_view rest(p, n);
  if (rest.front() == '\x1b') {
    if (rest.size() < kUel.size()) {
      if (IsPrefixOf(rest, kUel)) return 0;
    } else if (rest.starts_with(kUel)) {
      sink_.OnUel();
      return kUel.size();
    }
  } else if (rest.front() == '@') {
    if (rest.size() < kAtPjl.size()) {
      if (IsPrefixOf(rest, kAtPjl)) return 0;
    } else if (rest.starts_with(kAtPjl)) {
      state_ = State::kCommand;
      line_.assign(kAtPjl);
      return kAtPjl.size();
    }
  }
  // Anything else is printer-language data: a section begins whose
  // language is guessed from its first bytes.
  StartSection("");
  return FeedSection(p, n);
}

size_t StreamSplitter::FeedSection(const char* p, size_t n) {
  const char* esc = static_cast<const char*>(std::memchr(p, '\x1b', n));
  size_t plain = esc ? static_cast<size_t>(esc - p) : n;
  auto emit = [&](const char* d, size_t k) {
    if (k == 0) return;
    if (enter_language_.empty()) {
      size_t take = std::min(k, kGuessBytes - line_.size());
      line_.append(d, take);
      d += take;
      k -= take;
      if (line_.size() < kGuessBytes) return;
      enter_language_ = GuessLanguage(line_);
      sink_.OnSectionStart(enter_language_);
      sink_.OnData(line_.data(), line_.size());
      line_.clear();
    }
    if (k) sink_.OnData(d, k);
  };
  if (plain > 0) {
    emit(p, plain);
    return plain;
  }
  std::string_view rest(p, n);
  if (rest.size() < kUel.size() && IsPrefixOf(rest, kUel)) return 0;
  if (rest.starts_with(kUel)) {
    emit("", 0);
    if (enter_language_.empty()) {
      enter_language_ = GuessLanguage(line_);
      sink_.OnSectionStart(enter_language_);
      if (!line_.empty()) sink_.OnData(line_.data(), line_.size());
      line_.clear();
    }
    state_ = State::kPjl;
    enter_language_.clear();
    sink_.OnSectionEnd(true);
    sink_.OnUel();
    return kUel.size();
  }
  emit(p, 1);
  return 1;
}

void StreamSplitter::Feed(const char* data, size_t size) {
  std::string work;
  const char* p = data;
  size_t n = size;
  if (!pending_.empty()) {
    work = pending_;
    work.append(data, size);
    pending_.clear();
    p = work.data();
    n = work.size();
  }
  while (n > 0) {
    size_t used = 0;
    const State before = state_;
    switch (state_) {
      case State::kPjl:
        used = FeedPjl(p, n);
        break;
      case State::kSection:
        used = FeedSection(p, n);
        break;
      case State::kCommand: {
        const char* end = static_cast<const char*>(std::memchr(p, '\n', n));
        const char* esc = static_cast<const char*>(std::memchr(p, '\x1b', end ? static_cast<size_t>(end - p) : n));
        if (esc) end = esc;  // a UEL (or other escape) cuts the line short
        size_t take = end ? static_cast<size_t>(end - p) : n;
        if (line_.size() + take > kMaxCommandLine) {
          line_.clear();
          state_ = State::kSkipLine;
          sink_.OnOverlongCommand();
          used = take;
          break;
        }
        line_.append(p, take);
        used = take;
        if (end) {
          if (*end == '\n') ++used;
          std::string line;
          line.swap(line_);
          while (!line.empty() && line.back() == '\r') line.pop_back();
          state_ = State::kPjl;
          enter_language_.clear();
          sink_.OnCommand(line);
          if (!enter_language_.empty()) {
            std::string language = enter_language_;
            StartSection(language);
          }
        }
        break;
      }
      case State::kSkipLine: {
        const char* end = static_cast<const char*>(std::memchr(p, '\n', n));
        used = end ? static_cast<size_t>(end - p) + 1 : n;
        if (end) state_ = State::kPjl;
        break;
      }
    }
    // Nothing used and the state unchanged: the bytes left are the start of
    // something still to come (a UEL or "@PJL"). A command line cut short by
    // an escape uses nothing but ends the line; what follows is read at once.
    if (used == 0 && state_ == before) {
      pending_.assign(p, n);
      return;
    }
    p += used;
    n -= used;
  }
}

void StreamSplitter::Finish() {
  std::string rest;
  rest.swap(pending_);
  if (state_ == State::kSection) {
    if (enter_language_.empty()) {
      line_.append(rest);
      enter_language_ = GuessLanguage(line_);
      sink_.OnSectionStart(enter_language_);
      if (!line_.empty()) sink_.OnData(line_.data(), line_.size());
    } else if (!rest.empty()) {
      sink_.OnData(rest.data(), rest.size());
    }
    sink_.OnSectionEnd(false);
  }
  line_.clear();
  enter_language_.clear();
  state_ = State::kPjl;
}

std::optional<Command> ParseCommand(std::string_view line) {
  if (!line.starts_with(kAtPjl)) return std::nullopt;
  std::string_view rest = line.substr(kAtPjl.size());
  if (!rest.empty() && !IsBlank(rest.front()) && rest.front() != '\r') return std::nullopt;
  rest = TrimBlanks(rest);
  size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end]) && rest[end] != '=') ++end;
  Command c;
  c.verb = Upper(rest.substr(0, end));
  c.rest = std::string(TrimBlanks(rest.substr(end)));
  return c;
}

std::string FirstWord(std::string_view rest) {
  rest = TrimBlanks(rest);
  size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end]) && rest[end] != '=') ++end;
  return Upper(rest.substr(0, end));
}

std::optional<std::string> FindOption(std::string_view rest, std::string_view key) {
  std::string want = Upper(key);
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsBlank(rest[i])) ++i;
    if (i >= rest.size()) break;
    if (rest[i] == '"') {  // a stray quoted word: skip it whole
      size_t close = rest.find('"', i + 1);
      i = close == std::string_view::npos ? rest.size() : close + 1;
      continue;
    }
    size_t start = i;
    while (i < rest.size() && !IsBlank(rest[i]) && rest[i] != '=') ++i;
    std::string name = Upper(rest.substr(start, i - start));
    size_t j = i;
    while (j < rest.size() && IsBlank(rest[j])) ++j;
    if (j >= rest.size() || rest[j] != '=') continue;
    ++j;
    while (j < rest.size() && IsBlank(rest[j])) ++j;
    std::string value;
    if (j < rest.size() && rest[j] == '"') {
      size_t close = rest.find('"', j + 1);
      size_t stop = close == std::string_view::npos ? rest.size() : close;
      value.assign(rest.substr(j + 1, stop - j - 1));
      i = close == std::string_view::npos ? rest.size() : close + 1;
    } else {
      size_t stop = j;
      while (stop < rest.size() && !IsBlank(rest[stop])) ++stop;
      value.assign(rest.substr(j, stop - j));
      i = stop;
    }
    if (name == want) return value;
  }
  return std::nullopt;
}

std::string ReplyLines(std::string_view header, const std::vector<std::string>& body) {
  std::string out = "@PJL ";
  out.append(header).append("\r\n");
  for (const std::string& line : body) out.append(line).append("\r\n");
  out.push_back('\f');
  return out;
}

std::string ReplyJobStart(std::string_view name) {
  return ReplyLines("USTATUS JOB", {"START", "NAME=\"" + std::string(name) + "\""});
}

std::string ReplyJobEnd(std::string_view name, uint32_t pages) {
  return ReplyLines("USTATUS JOB", {"END", "NAME=\"" + std::string(name) + "\"", "PAGES=" + std::to_string(pages)});
}

std::string ReplyPage(uint32_t page) { return ReplyLines("USTATUS PAGE", {std::to_string(page)}); }

std::string ReplyDeviceStatus(std::string_view kind, uint32_t code, std::string_view display, bool online) {
  return ReplyLines("USTATUS " + std::string(kind),
                    {"CODE=" + std::to_string(code), "DISPLAY=\"" + std::string(display) + "\"",
                     std::string("ONLINE=") + (online ? "TRUE" : "FALSE")});
}

std::string ReplyInfoStatus(uint32_t code, std::string_view display, bool online) {
  return ReplyLines("INFO STATUS", {"CODE=" + std::to_string(code), "DISPLAY=\"" + std::string(display) + "\"",
                                    std::string("ONLINE=") + (online ? "TRUE" : "FALSE")});
}

std::string ReplyInfoMemory(uint32_t total, uint32_t largest) {
  return ReplyLines("INFO MEMORY", {"TOTAL=" + std::to_string(total), "LARGEST=" + std::to_string(largest)});
}

std::string ReplyInfoId(std::string_view model) { return ReplyLines("INFO ID", {"\"" + std::string(model) + "\""}); }

std::string ReplyEcho(std::string_view words) {
  std::string out = "@PJL ECHO";
  if (!words.empty()) out.append(" ").append(words);
  out.append("\r\n\f");
  return out;
}

std::string ReplyInquire(std::string_view variable, std::string_view value) {
  return ReplyLines("INQUIRE " + Upper(variable), {std::string(value)});
}

}  // namespace pjl_device
