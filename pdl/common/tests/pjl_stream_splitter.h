// Cuts the job-ticket part of a printer stream into its pieces: the
// universal exit sequence, "@PJL" lines (CR LF; LF alone inside the
// job-information block that starts with "@PJL SET OSVERSION="), command-
// language sequences "!R!" ... "EXIT;" and the PCL XL stream header line.
// Every quoted value of a "@PJL" line must close on its own line, with a
// backslash escaping the byte after it (so a quote inside is always an
// escaped one). Anything else is an error naming its offset.
//
// Header-only, used by the tests and the fuzz targets alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pjlsplit {

enum class Kind { Uel, PjlLine, InfoLine, Quillcode, PclXlHeader };

struct Piece {
  Kind kind;
  std::string text;  // the piece's bytes, terminator included
};

struct Result {
  std::vector<Piece> pieces;
  std::string error;  // empty when the whole stream was cut
  bool ok() const { return error.empty(); }
};

inline constexpr std::string_view kUel = "\x1B%-12345X";
inline constexpr std::string_view kInfoBlockStart = "@PJL SET OSVERSION=";

namespace detail {

inline bool StartsWith(std::string_view s, size_t at, std::string_view prefix) {
  return s.size() - at >= prefix.size() && s.compare(at, prefix.size(), prefix) == 0;
}

inline std::string At(size_t offset, const std::string& what) {
  return "offset " + std::to_string(offset) + ": " + what;
}

// The quoted values of one line (without its terminator): each closes before
// the line ends.
inline std::string CheckQuotes(std::string_view line) {
  bool bInside = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (!bInside) {
      if (line[i] == '"') bInside = true;
    } else if (line[i] == '\\') {
      if (++i == line.size()) return "a backslash ends the line inside a quoted value";
    } else if (line[i] == '"') {
      bInside = false;
    }
  }
  return bInside ? "a quoted value does not close on its line" : "";
}

}  // namespace detail

inline Result Split(std::string_view s) {
  Result r;
  bool bInInfoBlock = false;
  size_t at = 0;
  while (at < s.size() && r.error.empty()) {
    if (detail::StartsWith(s, at, kUel)) {
      r.pieces.push_back({Kind::Uel, std::string(kUel)});
      at += kUel.size();
      bInInfoBlock = false;
      continue;
    }
    if (detail::StartsWith(s, at, "!R!")) {
      const size_t exit = s.find("EXIT;", at + 3);
      if (exit == std::string_view::npos) {
        r.error = detail::At(at, "a command-language sequence without EXIT;");
        break;
      }
      const std::string_view body = s.substr(at, exit + 5 - at);
      for (size_t i = 0; i < body.size(); ++i)
        if (static_cast<unsigned char>(body[i]) < 0x20) r.error = detail::At(at + i, "a control byte in a sequence");
      r.pieces.push_back({Kind::Quillcode, std::string(body)});
      at = exit + 5;
      bInInfoBlock = false;
      continue;
    }
    const bool bPjl = detail::StartsWith(s, at, "@PJL");
    const bool bXl = detail::StartsWith(s, at, ") HP-PCL XL;");
    if (!bPjl && !bXl) {
      r.error = detail::At(at, "not the start of a piece");
      break;
    }
    const size_t lf = s.find('\n', at);
    if (lf == std::string_view::npos) {
      r.error = detail::At(at, "a line without its end");
      break;
    }
    const bool bCrLf = lf > at && s[lf - 1] == '\r';
    const std::string_view line = s.substr(at, (bCrLf ? lf - 1 : lf) - at);
    for (size_t i = 0; i < line.size(); ++i) {
      if (static_cast<unsigned char>(line[i]) < 0x20) {
        r.error = detail::At(at + i, "a control byte inside a line");
        break;
      }
    }
    if (!r.error.empty()) break;
    Kind kind = bXl ? Kind::PclXlHeader : Kind::PjlLine;
    if (!bCrLf) {
      if (bPjl && (bInInfoBlock || detail::StartsWith(s, at, kInfoBlockStart))) {
        kind = Kind::InfoLine;
        bInInfoBlock = true;
      } else {
        r.error = detail::At(lf, "a line ending in LF alone outside the job-information block");
        break;
      }
    } else {
      bInInfoBlock = false;
    }
    if (bPjl) {
      const std::string why = detail::CheckQuotes(line);
      if (!why.empty()) {
        r.error = detail::At(at, why);
        break;
      }
    }
    r.pieces.push_back({kind, std::string(s.substr(at, lf + 1 - at))});
    at = lf + 1;
  }
  return r;
}

// The pieces' texts only.
inline std::vector<std::string> Texts(const Result& r) {
  std::vector<std::string> out;
  for (const Piece& p : r.pieces) out.push_back(p.text);
  return out;
}

// The piece's text with CR, LF, ESC and other control bytes shown as \r,
// \n, \e and \xHH, and a backslash as \\ (the goldens' notation).
inline std::string Escape(std::string_view s) {
  std::string out;
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : s) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == 0x1B) out += "\\e";
    else if (c == '\\') out += "\\\\";
    else if (c < 0x20 || c == 0x7F) out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    else out += static_cast<char>(c);
  }
  return out;
}

// The inverse of Escape.
inline std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    if (c == 'r') out += '\r';
    else if (c == 'n') out += '\n';
    else if (c == 'e') out += '\x1B';
    else if (c == 'x' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

}  // namespace pjlsplit
