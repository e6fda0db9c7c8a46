/*
 * Finds the PostScript program inside a job stream and decodes image data in run-length, ASCII85
 * and hexadecimal form. The printer's view takes three steps: PostScriptSection cuts the section
 * out of the raw bytes, InterpretSection runs it through a SectionReader to undo the quoting, and
 * PartOf cuts the part from the result. ExtractPostScript applies PartOf straight to the raw
 * bytes, so quoted bytes stay quoted there. The three decoders stand apart and share no state;
 * each returns nullopt unless it meets its end marker.
 */
#include "pdl/ps_decode/ps_job_reader.h"

#include <cctype>
#include <string>
#include <string_view>
#include <utility>

namespace pstest {

namespace {

constexpr std::string_view kUel = "\x1b%-12345X";

// Where the last line "%%EOF" of the text ends (after its line end), or
// npos. The line stands at the start of text or after a CR or LF and ends
// at a CR, an LF, a 0x04 or the end of the text.
size_t EndOfLastEofLine(std::string_view text) {
  constexpr std::string_view kEof = "%%EOF";
  size_t at = text.rfind(kEof);
  // The search runs backwards, so the first match that fills a whole line is the last such line.
  // The match in "(a %%EOF b)" is passed over because a space stands before it.
  while (at != std::string_view::npos) {
    const bool lineStart = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
    size_t end = at + kEof.size();
    const bool lineEnd = end == text.size() || text[end] == '\r' || text[end] == '\n' || text[end] == '\x04';
    if (lineStart && lineEnd) {
      // A CR LF pair is one line end and is taken whole; a 0x04 ends the line but stays outside
      // the part.
      if (end < text.size() && text[end] == '\r') ++end;
      if (end < text.size() && text[end] == '\n') ++end;
      return end;
    }
    // With at at 0, at - 1 would wrap to npos and find the last match again, without end.
    if (at == 0) break;
    at = text.rfind(kEof, at - 1);
  }
  return std::string_view::npos;
}

// The part of text from its "%!PS-Adobe-3.0" up to the first universal exit
// after it, ended after its last "%%EOF" line.
std::optional<std::string_view> PartOf(std::string_view text) {
  const size_t start = text.find("%!PS-Adobe-3.0");
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view part = text.substr(start);
  // This cut comes before the "%%EOF" search, so that such a line after the universal exit cannot
  // become the end.
  part = part.substr(0, part.find(kUel));
  const size_t end = EndOfLastEofLine(part);
  if (end != std::string_view::npos) part = part.substr(0, end);
  return part;
}

// Only text is upper-cased, so prefix must be given in capitals.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// "@PJL ENTER LANGUAGE = POSTSCRIPT" (any case, blanks between the words
// and around "="), up to its line end.
bool EntersPostScript(std::string_view line) {
  auto skipBlanks = [&] {
    while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
  };
  for (std::string_view word : {"@PJL", "ENTER", "LANGUAGE"}) {
    skipBlanks();
    if (!StartsWithNoCase(line, word)) return false;
    line.remove_prefix(word.size());
  }
  skipBlanks();
  if (line.empty() || line[0] != '=') return false;
  line.remove_prefix(1);
  skipBlanks();
  if (!StartsWithNoCase(line, "POSTSCRIPT")) return false;
  line.remove_prefix(10);
  skipBlanks();
  // The caller splits at LF, so a CR LF line still carries its CR here. Any other rest refuses the
  // line, as with "POSTSCRIPT2".
  return line.empty() || line == "\r";
}

}  // namespace

std::string ExtractPostScript(const std::string& job) {
  const std::optional<std::string_view> part = PartOf(job);
  return part ? std::string(*part) : std::string();
}

std::optional<std::string> UnquoteBinary(const std::string& quoted) {
  std::string out;
  out.reserve(quoted.size());
  for (size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] != '\x01') {
      out += quoted[i];
      continue;
    }
    if (++i == quoted.size()) return std::nullopt;
    out += static_cast<char>(static_cast<uint8_t>(quoted[i]) ^ 0x40);
  }
  return out;
}

// state_ carries over between calls, so the switch or a quoted pair may be split across two
// pieces.
void SectionReader::Feed(std::string_view bytes, std::string* out) {
  for (const char c : bytes) {
    switch (state_) {
      case State::kStart:
        if (c == '\r' || c == '\n') {
          *out += c;
        } else if (c == '\x01') {
          // The 0x01 is held back until the next byte tells whether it belongs to the switch;
          // Finish writes it out if no byte follows.
          state_ = State::kSwitch;
        } else {
          *out += c;
          state_ = State::kPlain;
        }
        break;
      case State::kSwitch:
        if (c == 'M') {
          state_ = State::kBinary;
        } else {
          *out += '\x01';
          *out += c;
          state_ = State::kPlain;
        }
        break;
      case State::kPlain:
        *out += c;
        break;
      case State::kBinary:
        // A 0x04 in the program's own data arrives as 0x01 0x44 and passes through kQuoted, so it
        // does not end the job.
        if (c == '\x04')
          state_ = State::kEnded;  // end of job
        else if (c == '\x01')
          state_ = State::kQuoted;
        else
          *out += c;
        break;
      case State::kQuoted:
        *out += static_cast<char>(static_cast<uint8_t>(c) ^ 0x40);
        state_ = State::kBinary;
        break;
      case State::kEnded:
        break;
    }
  }
}

// To be called after the last Feed. It goes back to kStart so that the reader can take another
// section, and works out the result before that reset.
bool SectionReader::Finish(std::string* out) {
  if (state_ == State::kSwitch) *out += '\x01';
  const bool whole = state_ != State::kQuoted;
  state_ = State::kStart;
  return whole;
}

std::optional<std::string> InterpretSection(std::string_view section) {
  SectionReader reader;
  std::string out;
  out.reserve(section.size());
  reader.Feed(section, &out);
  if (!reader.Finish(&out)) return std::nullopt;
  return out;
}

// The result is a view into job, which must outlive it.
std::string_view PostScriptSection(std::string_view job) {
  // The first ENTER LANGUAGE line naming PostScript; universal exits may
  // stand before it on its line.
  for (size_t at = 0; at < job.size();) {
    const size_t eol = job.find('\n', at);
    if (eol == std::string_view::npos) break;
    std::string_view line = job.substr(at, eol - at);
    while (line.substr(0, kUel.size()) == kUel) line.remove_prefix(kUel.size());
    if (EntersPostScript(line)) {
      const std::string_view section = job.substr(eol + 1);
      return section.substr(0, section.find(kUel));
    }
    at = eol + 1;
  }
  // A bare PostScript file, or a PJL job whose language the printer tells
  // from the data: the bytes after the leading universal exits and PJL
  // lines.
  size_t at = 0;
  for (;;) {
    if (job.substr(at, kUel.size()) == kUel) {
      at += kUel.size();
    } else if (StartsWithNoCase(job.substr(at), "@PJL")) {
      const size_t eol = job.find('\n', at);
      if (eol == std::string_view::npos) return std::string_view();
      at = eol + 1;
    } else {
      break;
    }
  }
  const std::string_view section = job.substr(at);
  return section.substr(0, section.find(kUel));
}

PostScriptPart ReadPostScriptPart(std::string_view job) {
  PostScriptPart result;
  std::optional<std::string> program = InterpretSection(PostScriptSection(job));
  if (!program) {
    result.status = PostScriptPart::Status::kCutQuoting;
    return result;
  }
  const std::optional<std::string_view> part = PartOf(*program);
  if (!part) return result;
  result.status = PostScriptPart::Status::kOk;
  // The part cut out of the interpreted text in place: a long job is not
  // held a third time.
  const size_t begin = static_cast<size_t>(part->data() - program->data()), size = part->size();
  // The offsets are taken before this move because part points into program's buffer, which the
  // move may empty or hand over.
  result.text = std::move(*program);
  result.text.erase(begin + size);
  result.text.erase(0, begin);
  return result;
}

// Example: 02 41 42 43 FE 58 80 copies 41 42 43, then repeats 58 three times (257 - 254), and sets
// *pcbUsed to 7. On nullopt *pcbUsed is left as it was.
std::optional<std::vector<uint8_t>> DecodeRunLength(const uint8_t* p, size_t n, size_t* pcbUsed) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < n) {
    const uint8_t len = p[i++];
    if (len == 128) {
      if (pcbUsed) *pcbUsed = i;
      return out;
    }
    if (len < 128) {
      if (n - i < static_cast<size_t>(len) + 1) return std::nullopt;
      out.insert(out.end(), p + i, p + i + len + 1);
      i += len + 1;
    } else {
      if (i >= n) return std::nullopt;
      out.insert(out.end(), static_cast<size_t>(257 - len), p[i++]);
    }
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> DecodeAscii85(const std::string& text, size_t* pcbUsed) {
  std::vector<uint8_t> out;
  // Five digits reach 85^5 - 1 = 4437053124, above 32 bits, so a group is built in 64 bits and
  // checked before its bytes are written.
  uint64_t v = 0;
  int k = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) continue;
    if (c == '~') {
      if (i + 1 >= text.size() || text[i + 1] != '>') return std::nullopt;
      if (k == 1) return std::nullopt;
      if (k > 1) {
        // The missing digits are filled with the highest value, 84, because cutting digits off can
        // only have lowered the value. "5l" holds 20 and 75: filled up, the group is 1090685999
        // with top byte 0x41; with zeros the top byte would be 0x40.
        for (int j = k; j < 5; ++j) v = v * 85 + 84;
        if (v > 0xFFFFFFFFull) return std::nullopt;
        for (int j = 0; j < k - 1; ++j) out.push_back(static_cast<uint8_t>(v >> (24 - 8 * j)));
      }
      if (pcbUsed) *pcbUsed = i + 2;
      return out;
    }
    if (c == 'z') {
      if (k) return std::nullopt;
      out.insert(out.end(), 4, 0);
      continue;
    }
    if (c < '!' || c > 'u') return std::nullopt;
    v = v * 85 + (c - '!');
    if (++k == 5) {
      if (v > 0xFFFFFFFFull) return std::nullopt;
      for (int j = 0; j < 4; ++j) out.push_back(static_cast<uint8_t>(v >> (24 - 8 * j)));
      v = 0;
      k = 0;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> DecodeHex(const std::string& text, size_t* pcbUsed) {
  std::vector<uint8_t> out;
  // Holds the first digit of a pair, or -1 between pairs. "4A7>" gives 4A, then 70 from the odd 7.
  int hi = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) continue;
    if (c == '>') {
      if (hi >= 0) out.push_back(static_cast<uint8_t>(hi << 4));
      if (pcbUsed) *pcbUsed = i + 1;
      return out;
    }
    if (!std::isxdigit(c)) return std::nullopt;
    const int d = std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10;
    if (hi < 0) {
      hi = d;
    } else {
      out.push_back(static_cast<uint8_t>(hi << 4 | d));
      hi = -1;
    }
  }
  return std::nullopt;
}

}  // namespace pstest
