/*
 * Converts three kinds of settings between one-line text and fixed-size binary records. Each
 * parser clears its record to the full size, splits the text, checks the values and writes them at
 * fixed byte offsets; the matching Show function reads the same offsets back, so the two must
 * change together. A parser that fails leaves the reason in pWhy and a record that may be partly
 * filled, which callers must not use.
 */
#include "index_tab_records.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>

#include "platform/strings.h"

namespace zvhost {
namespace {

constexpr size_t kEntriesAt = 16;
constexpr size_t kEntrySize = 1700;
// Each line has 562 bytes, or 281 UTF-16 units (12 + 562 = 574, 574 + 562 = 1136), and the last
// ends at 1698, inside the 1700 of the entry. With at most 260 units written, the cleared rest
// ends the text.
constexpr size_t kTextAt[3] = {12, 574, 1136};
constexpr size_t kTextChars = 260;

// Gives one part more than there are separators, empty parts included, so even an empty text has a
// parts[0] and "1;" gives "1" and "".
std::vector<std::string> Split(const std::string& s, char c) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = s.find(c, from);
    parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

std::optional<long long> Integer(const std::string& s, long long lo, long long hi) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  // Text left over after the number is refused, and so is text with no number, where end stays at
  // the start. A number too large for long long comes back as the type's limit, which the narrower
  // ranges used here refuse.
  if (*end || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<float> Real(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  if (*end || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Does not check the size: the record must already reach at + sizeof(T). Copying the bytes also
// spares the offset any alignment.
template <typename T>
void Put(std::vector<BYTE>* r, size_t at, T v) {
  std::memcpy(r->data() + at, &v, sizeof(T));
}

template <typename T>
T Get(const std::vector<BYTE>& r, size_t at) {
  T v{};
  // A field past the end of a short record reads as zero.
  if (at + sizeof(T) <= r.size()) std::memcpy(&v, r.data() + at, sizeof(T));
  return v;
}

// A length as the shortest text that reads back as the same float.
std::string Length(float v) {
  char text[32];
  // 1.27 fails as "1" and "1.3" and is taken as "1.27" at three digits. Nine significant digits
  // are enough for any finite float, so the loop needs no more.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(text, nullptr) == v) break;
  }
  return text;
}

}  // namespace

std::vector<BYTE> IndexTabsReadRecord() {
  std::vector<BYTE> r(kIndexTabRecordSize, 0);
  Put<INT>(&r, 12, static_cast<INT>(kIndexTabEntries));
  return r;
}

bool ParseIndexTabs(const std::string& value, std::vector<BYTE>* pRecord, std::string* pWhy) {
  std::vector<BYTE>& r = *pRecord;
  r.assign(kIndexTabRecordSize, 0);
  const std::vector<std::string> parts = Split(value, ';');
  const auto mode = Integer(parts[0], 0, 5);
  // The comma operator stores the reason and then returns false; the other refusals have the same
  // form.
  if (!mode) return *pWhy = "the mode must be 0 to 5", false;
  if (parts.size() - 1 > kIndexTabEntries) return *pWhy = "at most 50 tabs", false;
  Put<DWORD>(&r, 0, static_cast<DWORD>(*mode));
  Put<INT>(&r, 12, static_cast<INT>(parts.size() - 1));
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& entry = parts[i];
    // PAGE,TYPE,POSITION, then the lines (which may hold commas).
    size_t at = 0;
    long long fields[3];
    for (int f = 0; f < 3; ++f) {
      const size_t comma = entry.find(',', at);
      if (comma == std::string::npos) return *pWhy = "tab " + std::to_string(i) + " is not PAGE,TYPE,POSITION,TEXT", false;
      // The ranges by field are 1 to 65535 for the page, 1 to 4 for the type and 0 to 15 for the
      // position. Page 0 must stay refused, because ShowIndexTabs takes it as an unused entry.
      const auto n = Integer(entry.substr(at, comma - at), f == 2 ? 0 : 1, f == 0 ? 0xFFFF : f == 1 ? 4 : 15);
      if (!n)
        return *pWhy = "tab " + std::to_string(i) +
                       (f == 0 ? ": the page must be 1 to 65535" : f == 1 ? ": the type must be 1 to 4" : ": the position must be 0 to 15"),
               false;
      fields[f] = *n;
      at = comma + 1;
    }
    // Parts count from 1 because parts[0] is the mode. In "1;12,2,0,Intro|Part A" the tab starts
    // at 16, with its page at 16, type at 20, position at 24 and lines at 28 and 590.
    const size_t base = kEntriesAt + kEntrySize * (i - 1);
    Put<DWORD>(&r, base + 0, static_cast<DWORD>(fields[0]));
    Put<DWORD>(&r, base + 4, static_cast<DWORD>(fields[1]));
    Put<DWORD>(&r, base + 8, static_cast<DWORD>(fields[2]));
    const std::vector<std::string> lines = Split(entry.substr(at), '|');
    if (lines.size() > 3) return *pWhy = "tab " + std::to_string(i) + " has more than three lines", false;
    for (size_t k = 0; k < lines.size(); ++k) {
      const std::u16string text = zv::Utf8ToUtf16(lines[k]);
      // The limit counts UTF-16 units, so a character outside the basic plane takes two of the
      // 260.
      if (text.size() > kTextChars) return *pWhy = "a line of tab " + std::to_string(i) + " is longer than 260 characters", false;
      if (!text.empty()) std::memcpy(r.data() + base + kTextAt[k], text.data(), 2 * text.size());
    }
  }
  return true;
}

std::string ShowIndexTabs(const std::vector<BYTE>& r) {
  std::string text = std::to_string(Get<DWORD>(r, 0));
  for (size_t i = 0; i < kIndexTabEntries; ++i) {
    const size_t base = kEntriesAt + kEntrySize * i;
    // Only whole entries are read, which also keeps the direct reads of the lines below inside the
    // record.
    if (base + kEntrySize > r.size()) break;
    const DWORD page = Get<DWORD>(r, base);
    // Entries are found by their page and not by the count at offset 12, so gaps in the list are
    // skipped.
    if (page == 0) continue;
    text += ";" + std::to_string(page) + "," + std::to_string(Get<DWORD>(r, base + 4) & 0xFFFF) + "," +
            std::to_string(Get<DWORD>(r, base + 8) & 0xFFFF) + ",";
    std::string lines[3];
    int last = 0;
    for (int k = 0; k < 3; ++k) {
      const char16_t* p = reinterpret_cast<const char16_t*>(r.data() + base + kTextAt[k]);
      size_t n = 0;
      while (n < 281 && p[n]) ++n;
      lines[k] = zv::Utf16ToUtf8(std::u16string_view(p, n));
      // Remembers the last line with text: "A||C" keeps its empty middle line, while "A||" is
      // shown as "A".
      if (n) last = k + 1;
    }
    for (int k = 0; k < last; ++k) text += (k ? "|" : "") + lines[k];
  }
  return text;
}

bool ParseIndexTabText(const std::string& value, std::vector<BYTE>* pRecord, std::string* pWhy) {
  std::vector<BYTE>& r = *pRecord;
  r.assign(kIndexTabTextRecordSize, 0);
  const std::vector<std::string> f = Split(value, ',');
  if (f.size() != 8) return *pWhy = "it needs eight values", false;
  // The field has 32 bytes, so 31 leave a zero at the end. The name is copied byte for byte,
  // without the UTF-16 conversion that tab lines get.
  if (f[0].empty() || f[0].size() > 31) return *pWhy = "the face name must be 1 to 31 bytes", false;
  std::memcpy(r.data(), f[0].data(), f[0].size());
  const auto style = Integer(f[1], 0, 6), colour = Integer(f[2], 0, 0xFFFFFF), size = Integer(f[3], -100000, 100000),
             direction = Integer(f[4], 0, 100), alignment = Integer(f[5], 0, 100);
  const auto shift = Real(f[6]), spacing = Real(f[7]);
  if (!style || !colour || !size || !direction || !alignment || !shift || !spacing)
    return *pWhy = "STYLE, COLOUR, SIZE, DIRECTION and ALIGNMENT are whole numbers, SHIFT and SPACING centimetres", false;
  Put<DWORD>(&r, 32, static_cast<DWORD>(*style));
  Put<DWORD>(&r, 36, static_cast<DWORD>(*colour));
  Put<INT>(&r, 40, static_cast<INT>(*size));
  Put<DWORD>(&r, 44, static_cast<DWORD>(*direction));
  Put<DWORD>(&r, 48, static_cast<DWORD>(*alignment));
  Put<FLOAT>(&r, 52, *shift);
  Put<FLOAT>(&r, 56, *spacing);
  return true;
}

std::string ShowIndexTabText(const std::vector<BYTE>& r) {
  // Unlike the Get calls, this reads the record directly, so it needs at least 32 bytes; a name
  // that fills them without a zero still ends there.
  const char* face = reinterpret_cast<const char*>(r.data());
  return std::string(face, strnlen(face, 32)) + "," + std::to_string(Get<DWORD>(r, 32)) + "," +
         std::to_string(Get<DWORD>(r, 36)) + "," + std::to_string(Get<INT>(r, 40)) + "," +
         std::to_string(Get<DWORD>(r, 44)) + "," + std::to_string(Get<DWORD>(r, 48)) + "," +
         Length(Get<FLOAT>(r, 52)) + "," + Length(Get<FLOAT>(r, 56));
}

bool ParseIndexTabStock(const std::string& value, std::vector<BYTE>* pRecord, std::string* pWhy) {
  std::vector<BYTE>& r = *pRecord;
  r.assign(kIndexTabStockRecordSize, 0);
  const std::vector<std::string> f = Split(value, ',');
  if (f.size() != 6) return *pWhy = "it needs six values", false;
  const auto tabs = Integer(f[0], -100000, 100000), stock = Integer(f[1], 0, 0xFFFF);
  if (!tabs || !stock) return *pWhy = "TABS and STOCK are whole numbers", false;
  Put<INT>(&r, 0, static_cast<INT>(*tabs));
  Put<DWORD>(&r, 4, static_cast<DWORD>(*stock));
  // The four lengths lie one after another at 8, 12, 16 and 20, which fills the record's 24 bytes.
  for (int k = 0; k < 4; ++k) {
    const auto v = Real(f[2 + k]);
    if (!v) return *pWhy = "FIRST, GAP, LAST and EXTENSION are centimetres", false;
    Put<FLOAT>(&r, 8 + 4 * k, *v);
  }
  return true;
}

std::string ShowIndexTabStock(const std::vector<BYTE>& r) {
  return std::to_string(Get<INT>(r, 0)) + "," + std::to_string(Get<DWORD>(r, 4)) + "," + Length(Get<FLOAT>(r, 8)) +
         "," + Length(Get<FLOAT>(r, 12)) + "," + Length(Get<FLOAT>(r, 16)) + "," + Length(Get<FLOAT>(r, 20));
}

}  // namespace zvhost
