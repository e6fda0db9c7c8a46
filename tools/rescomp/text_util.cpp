#include "text_util.h"

namespace zv::rescomp {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::u16string Upper(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return out;
}

void AppendUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string* out, uint32_t cp) {
  if (cp < 0x10000) {
    *out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    *out += static_cast<char16_t>(0xD800 + (cp >> 10));
    *out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// Decodes one UTF-8 character at s[*pos]; invalid bytes become U+FFFD.
uint32_t NextUtf8(std::string_view s, size_t* pos) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(*pos);
  int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || s.size() - *pos <= static_cast<size_t>(extra)) {
    ++*pos;
    return c < 0x80 ? c : 0xFFFD;
  }
  uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((b(*pos + i) & 0xC0) != 0x80) {
      ++*pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b(*pos + i) & 0x3F);
  }
  *pos += extra + 1;
  static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0xFFFD;
  return cp;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadQuotedText(std::string_view line, size_t* pos, std::string* bytes, std::u16string* wide,
                    std::string* error) {
  size_t& p = *pos;
  for (;;) {
    if (p >= line.size()) return *error = "unterminated string", false;
    char ch = line[p];
    if (ch == '"') {
      ++p;
      return true;
    }
    if (ch != '\\') {
      size_t start = p;
      uint32_t cp = NextUtf8(line, &p);
      bytes->append(line.substr(start, p - start));
      AppendUtf16(wide, cp);
      continue;
    }
    if (++p >= line.size()) return *error = "unterminated string", false;
    char e = line[p++];
    switch (e) {
      case '\\': case '"': *bytes += e; *wide += static_cast<char16_t>(e); break;
      case 'n': *bytes += '\n'; *wide += u'\n'; break;
      case 'r': *bytes += '\r'; *wide += u'\r'; break;
      case 't': *bytes += '\t'; *wide += u'\t'; break;
      case '0': *bytes += '\0'; *wide += u'\0'; break;
      case 'x':
      case 'u': {
        size_t digits = e == 'x' ? 2 : 4;
        uint32_t v = 0;
        for (size_t i = 0; i < digits; ++i) {
          int h = p < line.size() ? HexValue(line[p]) : -1;
          if (h < 0) return *error = std::string("bad \\") + e + " escape", false;
          v = v * 16 + static_cast<uint32_t>(h);
          ++p;
        }
        if (e == 'x') {
          *bytes += static_cast<char>(v);
        } else {
          AppendUtf8(bytes, v);
        }
        *wide += static_cast<char16_t>(v);
        break;
      }
      default:
        return *error = std::string("unknown escape \\") + e, false;
    }
  }
}

}  // namespace zv::rescomp
