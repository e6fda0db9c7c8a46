/*
 * Builds and reads the SOAP bodies of the driver-access exchange and holds the escaping and Base64
 * helpers that go with them. Both readers run one tag-stack scanner, ReadEntries, and differ only
 * in the operation element it looks for; it collects the raw text of a key or value, passes it to
 * DecodeReferences and hands over its list only on success. BuildReply escapes its items itself,
 * while BuildRequest writes them as given, so request values must go through EscapeText or
 * EscapePassword first. No state is kept between calls.
 */
#include "policy_soap/driver_access.h"

#include <cstdint>

namespace policy_soap {
namespace {

// Bounds the reader's stack of open elements, the operation and its wrappers included.
constexpr size_t kMaxDepth = 64;
// Six is the length of "&quot;" and "&apos;", the longest forms EscapeText writes, so a text of
// 4096 bytes may take 24576 bytes in the body.
constexpr size_t kMaxEscapedTextBytes = 6 * kMaxTextBytes;

// Code points of the Latin letters and signs the password escaping turns
// into character references.
constexpr char32_t kReferenced[] = {0xA3, 0xB5, 0xA7, 0xB2, 0x20AC, 0xA4, 0xE9, 0xE0, 0xE8, 0xF9, 0xE2, 0xEA,
                                    0xEE, 0xF4, 0xFB, 0xEB, 0xEF, 0xFC, 0xFF, 0xE7, 0x153, 0xE6, 0xE4, 0xF6,
                                    0xDF, 0xC9, 0xC0, 0xC8, 0xD9, 0xC2, 0xCA, 0xCE, 0xD4, 0xDB, 0xCB, 0xCF,
                                    0xDC, 0x178, 0xC7, 0x152, 0xC6, 0xC4, 0xD6};

// One UTF-8 sequence at s[i]: its code point and length, or length 0.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t* cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  // A stray continuation byte or a sequence cut off by the end gives length 0; EscapePassword then
  // copies one byte and tries again at the next.
  if (n == 0 || i + n > s.size()) return 0;
  // The lead byte gives the top bits and each further byte adds six: C3 A9 starts as 3, then (3 <<
  // 6) | 0x29 is 0xE9.
  char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t k = 1; k < n; ++k) {
    const auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3F);
  }
  *cp = c;
  return n;
}

// Writes the shortest form, so 0x20AC becomes E2 82 AC. The range is not checked here:
// DecodeReferences has already refused zero, surrogates and values above 0x10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Drops the namespace prefix, so "arr:Key" and "a:Key" compare alike. Prefixes are not resolved to
// their namespaces.
std::string_view LocalName(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Looser than XML's own rule for names: it only stops where a name in a tag must end. The '/' has
// to stop it, or "<a:Value/>" would be read with the name "a:Value/".
bool IsNameChar(char c) {
  return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '>' && c != '/' && c != '<' && c != '=';
}

// Key and value go in unchanged; a bare '<' or '&' in either would spoil the body for its reader.
void AppendItem(std::string& out, std::string_view key, std::string_view value) {
  out += "<arr:KeyValueOfstringstring><arr:Key>";
  out += key;
  out += "</arr:Key><arr:Value>";
  out += value;
  out += "</arr:Value></arr:KeyValueOfstringstring>";
}

// The reader: entries of "KeyValueOfstringstring" inside the element named
// `operation`; the text of an entry's first child is its key, of its second
// child its value.
bool ReadEntries(std::string_view body, std::string_view operation, Items* out) {
  // Every false return leaves *out as it was, because the entries are gathered in a local list and
  // moved over at the end.
  if (!out || body.size() > kMaxBodyBytes) return false;
  Items items;
  // Holds the full names of the open elements, prefix included, as views into body. The two depths
  // below are the size of this stack just after the element was pushed, which is at least 1 and so
  // leaves 0 free for "not inside".
  std::vector<std::string_view> stack;
  size_t operationDepth = 0;  // 0: not inside the operation element
  bool seenOperation = false;
  size_t entryDepth = 0;      // 0: not inside an entry
  int child = 0;              // children of the entry so far
  std::string texts[2];
  std::string raw;            // text of the current key or value child, undecoded
  bool inChild = false;
  size_t i = 0;
  while (i < body.size()) {
    if (body[i] != '<') {
      const size_t next = body.find('<', i);
      const size_t end = next == std::string_view::npos ? body.size() : next;
      // Only text directly inside the key or value counts; text of elements nested deeper is
      // skipped. Pieces parted by a comment are joined, so "a<!-- x -->b" reads as "ab".
      if (inChild && stack.size() == entryDepth + 1) {
        // Escaped, a text of the limit takes up to six bytes a character.
        if (raw.size() + (end - i) > kMaxEscapedTextBytes) return false;
        raw.append(body.substr(i, end - i));
      }
      i = end;
      continue;
    }
    if (body.compare(i, 4, "<!--") == 0) {
      const size_t end = body.find("-->", i + 4);
      if (end == std::string_view::npos) return false;
      i = end + 3;
      continue;
    }
    if (body.compare(i, 2, "<?") == 0) {
      const size_t end = body.find("?>", i + 2);
      if (end == std::string_view::npos) return false;
      i = end + 2;
      continue;
    }
    // This test must follow the one for comments, which begin with the same two characters.
    if (body.compare(i, 2, "<!") == 0) return false;  // no declarations, no CDATA
    const bool bEnd = body.compare(i, 2, "</") == 0;
    size_t p = i + (bEnd ? 2 : 1);
    const size_t nameStart = p;
    while (p < body.size() && IsNameChar(body[p])) ++p;
    const std::string_view name = body.substr(nameStart, p - nameStart);
    if (name.empty()) return false;
    // Attributes: skipped, quoted values may hold '>'.
    bool bEmpty = false;
    for (;;) {
      if (p >= body.size()) return false;
      const char c = body[p];
      if (c == '"' || c == '\'') {
        const size_t q = body.find(c, p + 1);
        if (q == std::string_view::npos) return false;
        p = q + 1;
      } else if (c == '>') {
        ++p;
        break;
      } else if (c == '/' && p + 1 < body.size() && body[p + 1] == '>' && !bEnd) {
        bEmpty = true;
        p += 2;
        break;
      } else if (c == '<') {
        return false;
      } else {
        ++p;
      }
    }
    i = p;
    const std::string_view local = LocalName(name);
    if (bEnd) {
      // An end tag must repeat the start tag's full name, so "<a:Key></b:Key>" is refused. The
      // element stays on the stack until the depth tests below are done.
      if (stack.empty() || stack.back() != name) return false;
      if (inChild && stack.size() == entryDepth + 1) {
        std::string decoded;
        // References are decoded once the whole text is known, and the text limit applies to the
        // decoded form.
        if (!DecodeReferences(raw, &decoded) || decoded.size() > kMaxTextBytes) return false;
        if (child <= 2) texts[child - 1] = std::move(decoded);
        raw.clear();
        inChild = false;
      }
      if (entryDepth && stack.size() == entryDepth) {
        bool known = false;
        // A key seen before is dropped before the count is looked at, so a repeat still passes
        // when the list is full.
        for (const auto& kv : items) known = known || kv.first == texts[0];
        if (!known) {
          if (items.size() >= kMaxItems) return false;
          items.emplace_back(std::move(texts[0]), std::move(texts[1]));
        }
        // Cleared so that an entry with a key but no value child gets an empty value and not the
        // text of the entry before it.
        texts[0].clear();
        texts[1].clear();
        entryDepth = 0;
      }
      if (operationDepth && stack.size() == operationDepth) operationDepth = 0;
      stack.pop_back();
      continue;
    }
    // A start tag (or an empty element).
    if (stack.size() >= kMaxDepth) return false;
    stack.push_back(name);
    // The order of these tests matters: inside an entry, an element again named
    // "KeyValueOfstringstring" is counted as a child and does not open a second entry.
    if (!operationDepth && local == operation) {
      operationDepth = stack.size();
      seenOperation = true;
    } else if (operationDepth && !entryDepth && local == "KeyValueOfstringstring") {
      entryDepth = stack.size();
      child = 0;
    } else if (entryDepth && stack.size() == entryDepth + 1) {
      ++child;
      // A third or later child is walked through for its tags, but its text is dropped.
      inChild = child <= 2;
      raw.clear();
    }
    if (bEmpty) {
      // An empty element: the same as its start and end tags.
      if (inChild && stack.size() == entryDepth + 1) {
        if (child <= 2) texts[child - 1].clear();
        inChild = false;
      }
      if (entryDepth && stack.size() == entryDepth) {
        bool known = false;
        for (const auto& kv : items) known = known || kv.first.empty();
        if (!known && items.size() < kMaxItems) items.emplace_back(std::string(), std::string());
        entryDepth = 0;
      }
      if (operationDepth && stack.size() == operationDepth) operationDepth = 0;
      stack.pop_back();
    }
  }
  // An empty body fails here too, as the loop never runs and no operation was seen.
  if (!stack.empty() || !seenOperation) return false;
  *out = std::move(items);
  return true;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

// Works on code points because the table lists code points: C3 A9 is looked up as 0xE9 and written
// "&#233;". Characters outside the table keep their bytes.
std::string EscapePassword(std::string_view password) {
  std::string out;
  for (size_t i = 0; i < password.size();) {
    char32_t cp = 0;
    size_t n = DecodeUtf8(password, i, &cp);
    if (n == 0) {  // not UTF-8: the byte as it is
      out += password[i++];
      continue;
    }
    bool referenced = false;
    for (char32_t r : kReferenced) referenced = referenced || r == cp;
    if (cp == '&') {
      out += "&amp;";
    } else if (cp == '"') {
      out += "&quot;";
    } else if (cp == '\'') {
      out += "&apos;";
    } else if (cp == '<') {
      out += "&lt;";
    } else if (cp == '>') {
      out += "&gt;";
    } else if (referenced) {
      out += "&#" + std::to_string(static_cast<uint32_t>(cp)) + ";";
    } else {
      out.append(password.substr(i, n));
    }
    i += n;
  }
  return out;
}

// Going byte by byte is enough for UTF-8, since the five characters are ASCII and cannot occur
// inside a longer sequence.
std::string EscapeText(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// Does no escaping because the password has its own form: escaping it again would turn "&#233;"
// into "&amp;#233;", which reads back as the reference and not as the letter.
std::string BuildRequest(const Items& items) {
  std::string out = "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:driv=\"";
  out += kServiceNamespace;
  out += "\" xmlns:arr=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\"><soapenv:Body>"
         "<driv:GetDriverAccessData><driv:kv>";
  for (const auto& [k, v] : items) AppendItem(out, k, v);
  out += "</driv:kv></driv:GetDriverAccessData></soapenv:Body></soapenv:Envelope>";
  return out;
}

// Takes plain texts, unlike BuildRequest; items escaped beforehand would read back with their
// references still in them.
std::string BuildReply(const Items& items) {
  std::string out = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                    "<GetDriverAccessDataResponse xmlns=\"";
  out += kServiceNamespace;
  out += "\"><GetDriverAccessDataResult xmlns:a=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\">";
  for (const auto& [k, v] : items) {
    out += "<a:KeyValueOfstringstring><a:Key>" + EscapeText(k) + "</a:Key><a:Value>" + EscapeText(v) +
           "</a:Value></a:KeyValueOfstringstring>";
  }
  out += "</GetDriverAccessDataResult></GetDriverAccessDataResponse></s:Body></s:Envelope>";
  return out;
}

// The name is compared whole, so the wrapper "GetDriverAccessDataResponse" is not taken for the
// operation, and a reply does not read as a request.
bool ReadRequest(std::string_view body, Items* out) { return ReadEntries(body, "GetDriverAccessData", out); }
bool ReadReply(std::string_view body, Items* out) { return ReadEntries(body, "GetDriverAccessDataResult", out); }

// Keys are compared by exact case. The pointer refers into items and holds only while that list is
// unchanged.
const std::string* Find(const Items& items, std::string_view key) {
  for (const auto& kv : items)
    if (kv.first == key) return &kv.second;
  return nullptr;
}

// One pass, with no second look at what was decoded: "&amp;lt;" becomes "&lt;" and not "<". *out
// is written only on success.
bool DecodeReferences(std::string_view text, std::string* out) {
  std::string r;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      r += text[i++];
      continue;
    }
    const size_t semi = text.find(';', i);
    // The largest code point, "&#x10FFFF;", has its semicolon 9 places after the '&', so 12 leaves
    // some room for leading zeros.
    if (semi == std::string_view::npos || semi - i > 12) return false;
    const std::string_view ref = text.substr(i + 1, semi - i - 1);
    if (ref == "amp") r += '&';
    else if (ref == "lt") r += '<';
    else if (ref == "gt") r += '>';
    else if (ref == "quot") r += '"';
    else if (ref == "apos") r += '\'';
    else if (ref.size() >= 2 && ref[0] == '#') {
      const bool hex = ref[1] == 'x' || ref[1] == 'X';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      if (digits.empty()) return false;
      uint32_t cp = 0;
      for (char c : digits) {
        int d = c >= '0' && c <= '9' ? c - '0' : -1;
        if (hex && d < 0) d = c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        // Tested after each digit, so the next multiplication by 16 at most cannot overflow 32
        // bits.
        if (cp > 0x10FFFF) return false;
      }
      // XML does not allow these as characters, not even by reference.
      if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
      AppendUtf8(r, cp);
    } else {
      return false;
    }
    i = semi + 1;
  }
  *out = std::move(r);
  return true;
}

// Three bytes make 24 bits, cut into four groups of six. A lone "a" is 0x610000, whose first two
// groups are 24 and 16: "YQ", then the padding.
std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (bytes.size() - i == 1) {
    const uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (bytes.size() - i == 2) {
    const uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

bool FromBase64(std::string_view text, std::string* out) {
  if (text.size() % 4 != 0) return false;
  std::string r;
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Padding counts only in the last two places of the last group. Elsewhere '=' goes to
      // Base64Value, which refuses it, and a letter after padding is refused as well.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++pad;
      } else {
        if (pad) return false;
        v[k] = Base64Value(c);
        if (v[k] < 0) return false;
      }
    }
    const uint32_t w = (static_cast<uint32_t>(v[0]) << 18) | (static_cast<uint32_t>(v[1]) << 12) |
                       (static_cast<uint32_t>(v[2]) << 6) | static_cast<uint32_t>(v[3]);
    r += static_cast<char>((w >> 16) & 0xFF);
    // Each '=' takes one byte off the group: "YWI=" gives two bytes and "YQ==" one.
    if (pad < 2) r += static_cast<char>((w >> 8) & 0xFF);
    if (pad < 1) r += static_cast<char>(w & 0xFF);
  }
  *out = std::move(r);
  return true;
}

}  // namespace policy_soap
