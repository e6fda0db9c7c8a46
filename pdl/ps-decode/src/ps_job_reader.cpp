#include "pdl/ps_decode/ps_job_reader.h"

#include <cctype>

namespace pstest {

std::string ExtractPostScript(const std::string& job) {
  const size_t start = job.find("%!PS-Adobe-3.0");
  if (start == std::string::npos) return std::string();
  size_t end = job.find("%%EOF", start);
  if (end == std::string::npos) return job.substr(start);
  end += 5;
  if (end < job.size() && job[end] == '\r') ++end;
  if (end < job.size() && job[end] == '\n') ++end;
  return job.substr(start, end - start);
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
  uint64_t v = 0;
  int k = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) continue;
    if (c == '~') {
      if (i + 1 >= text.size() || text[i + 1] != '>') return std::nullopt;
      if (k == 1) return std::nullopt;
      if (k > 1) {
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
