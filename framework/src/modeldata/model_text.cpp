// CModelData: the model text compiler.
#include "framework/modeldata/model_text.h"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framework/modeldata/file_replace.h"
#include "framework/modeldata/model_cache.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/strings.h"

namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';
// Characters a string value may collect before it is trimmed and cut.
constexpr size_t kStringScanLimit = 8192;
// A section's number is stored as a WORD in its record, so the numbered loops stop at 0xFFFF,
// before the cast could wrap.
constexpr INT kMaxSectionNumber = 0xFFFF;
// List counts are stored in a WORD too; this cap keeps the cast to wCount exact.
constexpr size_t kMaxListValues = 0xFFFF;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsLineEnd(char16_t c) { return c == kCR || c == kLF; }
// Folds ASCII letters without regard to locale; other characters have to match exactly in section
// and key names.
char16_t FoldAZ(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// Gives the header text a numbered section must have: "MEDIA_TYPE" and 3 give "MEDIA_TYPE 3", with
// one space and no leading zeros.
std::u16string Numbered(LPCWSTR pszName, INT n) { return zv::U16(pszName) + u" " + zv::Utf8ToUtf16(std::to_string(n)); }

// The low byte of each unit; units outside ASCII become a character no
// number parser accepts.
std::string Narrow(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  // One char is written per unit, so positions stay aligned, and a number parser stops at the 0x7F
  // as it would at a letter.
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '\x7f');
  return out;
}

// A string of nothing but blanks becomes empty: the second loop stops at first, so the length
// passed to substr cannot go negative.
void TrimBlanks(std::u16string& s) {
  size_t first = 0;
  while (first < s.size() && IsBlank(s[first])) ++first;
  size_t last = s.size();
  while (last > first && IsBlank(s[last - 1])) --last;
  s = s.substr(first, last - first);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Signed decimal with leading blanks; saturates at the 64-bit range.
bool ParseDecimal(std::string_view s, LONGLONG* pOut) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  ULONGLONG v = 0;
  size_t digits = 0;
  // The value is gathered as an unsigned magnitude, and 2^63 is the magnitude of the most negative
  // LONGLONG, one more than the largest positive one.
  constexpr ULONGLONG kLimit = 0x8000000000000000ull;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
    // The test comes before the multiplication, so v * 10 + 9 cannot pass kLimit. Once v is
    // kLimit, further digits leave it there.
    v = v > (kLimit - 9) / 10 ? kLimit : v * 10 + static_cast<ULONGLONG>(s[i] - '0');
    if (v > kLimit) v = kLimit;
  }
  // Text after the digits is ignored, so "12,7" reads as 12, but a bare sign or empty text fails.
  if (!digits) return false;
  // A magnitude of 2^63 has no positive LONGLONG form to negate, so the minimum is written out as
  // its own case.
  if (negative)
    *pOut = v == kLimit ? static_cast<LONGLONG>(-0x7FFFFFFFFFFFFFFFll - 1) : -static_cast<LONGLONG>(v);
  else
    *pOut = v >= kLimit ? 0x7FFFFFFFFFFFFFFFll : static_cast<LONGLONG>(v);
  return true;
}

// A numeric field: "0x" hexadecimal, "0b" binary, else signed decimal. The
// 32-bit form keeps the low 32 bits of hexadecimal and binary values and
// clamps decimal ones.
bool ParseNumber(std::string_view s, bool b64, LONGLONG* pOut) {
  // The prefix is looked for at the very first character, so the caller must have skipped leading
  // blanks, as FindValue does. "0xFFFFFFFF" gives -1 in the 32-bit form and 4294967295 in the
  // 64-bit form.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    ULONGLONG v = 0;
    size_t i = 2;
    // Digits beyond the sixteenth push the highest ones out of v; no range error is reported.
    for (int d; i < s.size() && (d = HexDigit(s[i])) >= 0; ++i) v = (v << 4) | static_cast<ULONGLONG>(d);
    if (i == 2) return false;
    *pOut = b64 ? static_cast<LONGLONG>(v) : static_cast<LONGLONG>(static_cast<INT>(static_cast<DWORD>(v)));
    return true;
  }
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) {
    ULONGLONG v = 0;
    for (size_t i = 2; i < s.size() && (s[i] == '0' || s[i] == '1'); ++i) v = (v << 1) | static_cast<ULONGLONG>(s[i] - '0');
    *pOut = b64 ? static_cast<LONGLONG>(v) : static_cast<LONGLONG>(static_cast<INT>(static_cast<DWORD>(v)));
    return true;
  }
  LONGLONG v = 0;
  if (!ParseDecimal(s, &v)) return false;
  // Clamping here lets ReadInt cast to INT without loss. Decimal "3000000000" becomes 2147483647,
  // while the same value as "0xB2D05E00" keeps its bits and becomes -1294967296.
  if (!b64) v = v > 0x7FFFFFFF ? 0x7FFFFFFF : (v < -0x7FFFFFFFll - 1 ? -0x7FFFFFFFll - 1 : v);
  *pOut = v;
  return true;
}

// Decimal floating-point text: [sign] digits [. digits] [e [sign] digits].
bool ParseFloat(std::string_view s, FLOAT* pOut) {
  size_t i = 0;
  bool negative = false;
  // The sign is taken off by hand because from_chars does not accept a leading plus; the minus is
  // applied to the result at the end.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  size_t start = i, digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Digits on either side of the point are enough: ".5" and "5." pass, "." does not.
  if (!digits) return false;
  // The exponent is taken in only if a digit follows it, so "2e+" reads as 2 instead of failing.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
      i = j;
    }
  }
  double v = 0;
  // from_chars ignores the locale, so the point is the decimal separator whatever the user's
  // regional settings are. It gets just the range scanned above, not the rest of the line.
  auto res = std::from_chars(s.data() + start, s.data() + i, v, std::chars_format::general);
  if (res.ec != std::errc() && res.ec != std::errc::result_out_of_range) return false;
  *pOut = static_cast<FLOAT>(negative ? -v : v);
  return true;
}

// Reads the whole file or fails; on failure the buffer may hold partial data. An empty file
// succeeds here and is turned down by SetText, which needs the two mark bytes.
bool ReadFileBytes(LPCWSTR pszPath, std::vector<BYTE>* pBytes) {
  HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // The size is checked before the buffer is allocated, so an oversized file costs no memory.
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 0 && size.QuadPart <= MODEL_TEXT_MAX_FILE;
  if (ok) {
    pBytes->resize(static_cast<size_t>(size.QuadPart));
    size_t got = 0;
    while (ok && got < pBytes->size()) {
      DWORD done = 0;
      // ReadFile may deliver less than was asked, hence the loop. A read of zero bytes counts as
      // failure; without that test a file that ended early would loop forever.
      ok = ReadFile(h, pBytes->data() + got, static_cast<DWORD>(pBytes->size() - got), &done, nullptr) && done;
      got += done;
    }
  }
  CloseHandle(h);
  return ok;
}

// A null pointer stays null through the cast, so the builders can test the result of
// AppendMDRecord after converting it.
template <typename R>
R* AsRecord(BYTE* p) {
  return reinterpret_cast<R*>(p);
}

}  // namespace

CModelData::~CModelData() {
  FreeText();
  m_records.RemoveAll();
}

// ---- Text -------------------------------------------------------------------

void CModelData::FreeText() {
  m_text.clear();
  m_text.shrink_to_fit();
  // With both bounds at zero FindKey has an empty range to search, so the getters find no key
  // until FindSection succeeds.
  m_nSectionStart = m_nSectionEnd = 0;
}

// Accepts UTF-16 little-endian text with its byte order mark. The old text is freed first, so a
// rejected buffer leaves the object with no text rather than the previous one.
bool CModelData::SetText(const void* pBytes, size_t cb) {
  FreeText();
  const BYTE* p = static_cast<const BYTE*>(pBytes);
  if (!p || cb < 2 || p[0] != 0xFF || p[1] != 0xFE || cb > MODEL_TEXT_MAX_FILE) return false;
  // The mark is not stored: 7 bytes give (7 - 2) / 2 = 2 units.
  size_t units = (cb - 2) / 2;  // an odd trailing byte is ignored
  m_text.resize(units);
  // Units are put together from single bytes, so the source buffer needs no particular alignment.
  for (size_t i = 0; i < units; ++i)
    m_text[i] = static_cast<char16_t>(p[2 + 2 * i] | (static_cast<unsigned>(p[3 + 2 * i]) << 8));
  return true;
}

bool CModelData::LoadText(LPCWSTR pszPath) {
  FreeText();
  std::vector<BYTE> bytes;
  if (!pszPath || !ReadFileBytes(pszPath, &bytes)) return false;
  return SetText(bytes.data(), bytes.size());
}

// Selects the section that the getters read from. The first matching header wins, and the closing
// bracket is part of the pattern, so "MAILBOX 1" does not match "[MAILBOX 10]".
bool CModelData::FindSection(LPCWSTR pszName) {
  std::u16string name = zv::U16(pszName);
  if (name.size() > static_cast<size_t>(MODEL_TEXT_MAX_SECTION_NAME)) return false;
  const std::u16string pattern = u"[" + name + u"]";
  const size_t n = m_text.size();
  bool inComment = false;
  for (size_t p = 0; p + pattern.size() <= n; ++p) {
    char16_t c = m_text[p];
    if (inComment) {
      // A comment runs up to a line feed; a carriage return alone does not end it.
      if (c == kLF) inComment = false;
      continue;
    }
    if (c == u'/' && p + 1 < n && m_text[p + 1] == u'/') {
      inComment = true;
      continue;
    }
    // A header counts at the start of the text or right after a line end; a blank before the
    // bracket disqualifies it.
    if (c != u'[' || (p > 0 && !IsLineEnd(m_text[p - 1]))) continue;
    size_t k = 1;
    while (k < pattern.size() && FoldAZ(m_text[p + k]) == FoldAZ(pattern[k])) ++k;
    if (k < pattern.size()) continue;
    size_t start = p + pattern.size();
    // The section ends at the next '[' wherever it stands, even in the middle of a line, or at the
    // end of the text.
    size_t end = m_text.find(u'[', start);
    m_nSectionStart = static_cast<INT>(start);
    m_nSectionEnd = static_cast<INT>(end == std::u16string::npos ? n : end);
    return true;
  }
  // The bounds of the previously selected section are left as they were, so a caller must test the
  // result before it reads keys.
  return false;
}

// Returns the position of the '=' after the key, not of the key itself. Zero can stand for "not
// found" because a key has to follow a line end and its '=' therefore never sits at position 0.
INT CModelData::FindKey(LPCWSTR pszKey, INT nFrom, INT nTo) const {
  std::u16string key = zv::U16(pszKey);
  if (key.empty() || key.size() > static_cast<size_t>(MODEL_TEXT_MAX_KEY)) return 0;
  size_t from = nFrom < 0 ? 0 : static_cast<size_t>(nFrom);
  size_t to = nTo < 0 ? 0 : static_cast<size_t>(nTo);
  if (to > m_text.size()) to = m_text.size();
  bool inComment = false;
  for (size_t p = from; p < to; ++p) {
    char16_t c = m_text[p];
    if (inComment) {
      if (c == kLF) inComment = false;
      continue;
    }
    if (c == u'/' && p + 1 < to && m_text[p + 1] == u'/') {
      inComment = true;
      continue;
    }
    // The length test keeps at least one character in range after the key, which the check of
    // m_text[q] below relies on.
    if (p == 0 || !IsLineEnd(m_text[p - 1]) || p + key.size() >= to) continue;
    size_t k = 0;
    while (k < key.size() && FoldAZ(m_text[p + k]) == FoldAZ(key[k])) ++k;
    if (k < key.size()) continue;
    size_t q = p + key.size();
    // The key must end here. Without this test a search for "Size1" would stop at "Size10=".
    if (!IsBlank(m_text[q]) && m_text[q] != u'=') continue;
    while (q < to && IsBlank(m_text[q])) ++q;
    if (q < to && m_text[q] == u'=') return static_cast<INT>(q);
  }
  return 0;
}

INT CModelData::FindKeyOccurrence(LPCWSTR pszKey, INT nOccurrence) const {
  INT pos = FindKey(pszKey, m_nSectionStart, m_nSectionEnd);
  // The search resumes just after the last '=', so repeated keys are found in text order. A miss
  // gives 0, which also ends the loop.
  for (INT i = 0; i < nOccurrence && pos; ++i) pos = FindKey(pszKey, pos + 1, m_nSectionEnd);
  return pos;
}

// Hands back the text from the start of field nField to the end of the line or the length limit.
// Later fields are still in it; the number parsers stop at the comma.
bool CModelData::FindValue(LPCWSTR pszKey, INT nField, std::string* pText) const {
  INT eq = FindKeyOccurrence(pszKey, 0);
  if (!eq || nField < 0) return false;
  size_t p = static_cast<size_t>(eq) + 1;
  const size_t end = static_cast<size_t>(m_nSectionEnd);
  // Line ends are not checked here, so a list may run on over several lines. Meeting '=' means the
  // scan has run into the next key and the field does not exist. In "Resolution=600,300", field 1
  // starts at "300".
  for (INT commas = 0; commas < nField; ++p) {
    if (p >= end || m_text[p] == u'=') return false;
    if (m_text[p] == u',') ++commas;
  }
  while (p < end && IsBlank(m_text[p])) ++p;
  size_t stop = p;
  while (stop < end && !IsLineEnd(m_text[stop]) && stop - p < static_cast<size_t>(MODEL_TEXT_MAX_FIELD)) ++stop;
  *pText = Narrow(std::u16string_view(m_text).substr(p, stop - p));
  return true;
}

// Keeps three cases apart: -1 when the key or field is missing, 0 when it is there but is no
// number, 1 when it was parsed.
INT CModelData::ReadNumber(LPCWSTR pszKey, INT nField, bool b64, LONGLONG* pOut) const {
  std::string text;
  if (!FindValue(pszKey, nField, &text)) return -1;
  return ParseNumber(text, b64, pOut) ? 1 : 0;
}

bool CModelData::ReadInt(LPCWSTR pszKey, INT* pOut, INT nDefault, INT nField) const {
  *pOut = nDefault;
  LONGLONG v = 0;
  INT r = ReadNumber(pszKey, nField, false, &v);
  if (r > 0) *pOut = static_cast<INT>(v);
  // The result tells whether the field exists, not whether it was a number: "Size0=abc" returns
  // true and leaves the default in *pOut. The loops over numbered keys depend on this to find the
  // end of a list.
  return r >= 0;
}

bool CModelData::GetInt(LPCWSTR pszKey, INT* pOut, INT nDefault, INT nField) const {
  return ReadInt(pszKey, pOut, nDefault, nField);
}

bool CModelData::GetLong(LPCWSTR pszKey, INT* pOut, INT nDefault, INT nField) const {
  return ReadInt(pszKey, pOut, nDefault, nField);
}

// Reads at 32 bits, then keeps the low 16, so "0xFFFF" arrives as -1.
bool CModelData::GetShort(LPCWSTR pszKey, SHORT* pOut, SHORT nDefault, INT nField) const {
  INT v = 0;
  bool found = ReadInt(pszKey, &v, nDefault, nField);
  *pOut = static_cast<SHORT>(v);
  return found;
}

// Keeps the low 16 bits without clamping: 70000 is stored as 4464, and -1 as 65535.
bool CModelData::GetUShort(LPCWSTR pszKey, WORD* pOut, WORD nDefault, INT nField) const {
  INT v = 0;
  bool found = ReadInt(pszKey, &v, nDefault, nField);
  *pOut = static_cast<WORD>(v);
  return found;
}

// Keeps the low 8 bits: 300 is stored as 44.
bool CModelData::GetByte(LPCWSTR pszKey, BYTE* pOut, BYTE nDefault, INT nField) const {
  INT v = 0;
  bool found = ReadInt(pszKey, &v, nDefault, nField);
  *pOut = static_cast<BYTE>(v);
  return found;
}

// The value must be a number, and any nonzero one counts as true. A word such as "yes" does not
// parse and yields the default.
bool CModelData::GetBool(LPCWSTR pszKey, bool* pOut, bool bDefault, INT nField) const {
  INT v = 0;
  bool found = ReadInt(pszKey, &v, bDefault ? 1 : 0, nField);
  *pOut = v != 0;
  return found;
}

// Goes to ReadNumber directly because ReadInt would narrow the value to 32 bits.
bool CModelData::GetInt64(LPCWSTR pszKey, LONGLONG* pOut, LONGLONG nDefault, INT nField) const {
  *pOut = nDefault;
  LONGLONG v = 0;
  INT r = ReadNumber(pszKey, nField, true, &v);
  if (r > 0) *pOut = v;
  return r >= 0;
}

bool CModelData::GetFloat(LPCWSTR pszKey, FLOAT* pOut, FLOAT fDefault, INT nField) const {
  *pOut = fDefault;
  std::string text;
  if (!FindValue(pszKey, nField, &text)) return false;
  FLOAT v = 0;
  if (ParseFloat(text, &v)) *pOut = v;
  return true;
}

// Returns the number of characters stored. A missing key stores the default yet returns 0, so the
// result does not tell it from an empty value; HasKey is there for that.
INT CModelData::GetString(LPCWSTR pszKey, LPWSTR pszOut, INT cchOut, INT nOccurrence, LPCWSTR pszDefault) const {
  auto store = [&](std::u16string_view v) -> INT {
    if (!pszOut || cchOut <= 0) return 0;
    // One place is kept for the terminator, so a value that is too long is cut and still ends in a
    // null.
    size_t n = v.size() < static_cast<size_t>(cchOut - 1) ? v.size() : static_cast<size_t>(cchOut - 1);
    std::memcpy(pszOut, v.data(), n * sizeof(char16_t));
    pszOut[n] = u'\0';
    return static_cast<INT>(n);
  };
  INT eq = FindKeyOccurrence(pszKey, nOccurrence);
  if (!eq) {
    store(zv::U16(pszDefault));
    return 0;
  }

  std::u16string v;
  bool inQuotes = false;
  const size_t end = static_cast<size_t>(m_nSectionEnd);
  size_t p = static_cast<size_t>(eq) + 1;
  while (p < end && v.size() < kStringScanLimit) {
    char16_t c = m_text[p];
    if (IsLineEnd(c)) {
      // CR LF is stepped over as one line end.
      size_t next = p + ((c == kCR && p + 1 < end && m_text[p + 1] == kLF) ? 2 : 1);
      // Inside quotes a line end is dropped and the text goes on with nothing put in its place.
      if (inQuotes) {
        p = next;
        continue;
      }
      // A line whose last nonblank character is a comma continues on the next: "a," followed by
      // "b" gives "a,b".
      size_t last = v.find_last_not_of(u" \t");
      if (last != std::u16string::npos && v[last] == u',') {
        p = next;
        continue;
      }
      if (last != std::u16string::npos && v[last] == u'"') {
        // A quoted piece continued on the next line: drop both quotes.
        size_t q = next;
        while (q < end && IsBlank(m_text[q])) ++q;
        if (q < end && m_text[q] == u'"') {
          // Cutting at last removes the closing quote and any blanks after it, and p skips the
          // opening quote of the next piece. So "ab" and "cd", each quoted on its own line, become
          // one quoted "abcd", with inQuotes set because its closing quote is still to come.
          v.resize(last);
          inQuotes = true;
          p = q + 1;
          continue;
        }
      }
      break;
    }
    if (c == u'"') inQuotes = !inQuotes;
    v.push_back(c);
    ++p;
  }
  TrimBlanks(v);
  // The cut comes after the trim, so leading blanks do not use up the allowed length. Quotes are
  // still part of the value.
  if (v.size() > static_cast<size_t>(MODEL_TEXT_MAX_STRING)) v.resize(MODEL_TEXT_MAX_STRING);
  return store(v);
}

// Takes the first comma-separated field off text and reads it as decimal only, without the
// prefixes ParseNumber knows. The field is consumed even if it is no number.
bool CModelData::SplitNumber(std::u16string& text, INT* pOut, INT nDefault) {
  *pOut = nDefault;
  size_t comma = text.find(u',');
  std::string head = Narrow(std::u16string_view(text).substr(0, comma));
  // head is already a copy, so text can be replaced here; the view it was made from would no
  // longer hold.
  text = comma == std::u16string::npos ? std::u16string() : text.substr(comma + 1);
  LONGLONG v = 0;
  if (!ParseDecimal(head, &v)) return false;
  *pOut = static_cast<INT>(v > 0x7FFFFFFF ? 0x7FFFFFFF : (v < -0x7FFFFFFFll - 1 ? -0x7FFFFFFFll - 1 : v));
  return true;
}

// Takes one field off text, without its quotes. Commas between quotes belong to the field: "a,b"
// in quotes followed by ,c yields a,b and leaves c.
bool CModelData::SplitField(std::u16string& text, std::u16string* pOut) {
  TrimBlanks(text);
  pOut->clear();
  if (text.empty()) return false;
  size_t quote = text.find(u'"');
  size_t comma = text.find(u',');
  size_t after;
  // The field is quoted if a quote comes before the first comma; whatever stands in front of that
  // quote is dropped. With no closing quote the field takes all the rest.
  if (quote != std::u16string::npos && (comma == std::u16string::npos || quote < comma)) {
    size_t close = text.find(u'"', quote + 1);
    *pOut = text.substr(quote + 1, close == std::u16string::npos ? std::u16string::npos : close - quote - 1);
    after = close == std::u16string::npos ? std::u16string::npos : text.find(u',', close + 1);
  } else {
    *pOut = text.substr(0, comma);
    after = comma;
  }
  text = after == std::u16string::npos ? std::u16string() : text.substr(after + 1);
  return true;
}

// ---- Builders ---------------------------------------------------------------

bool CModelData::FindNumberedSection(LPCWSTR pszName, INT n) { return FindSection(Numbered(pszName, n).c_str()); }

bool CModelData::BuildMediaTypes() {
  // Sections are numbered from 0 without gaps: the first missing number ends the loop, and later
  // ones are not looked at. Each successful search also makes that section the one the getters
  // read.
  for (INT n = 0; n <= kMaxSectionNumber && FindNumberedSection(u"MEDIA_TYPE", n); ++n) {
    auto* r = AsRecord<MDMediaTypeRecord>(
        AppendMDRecord(m_records, MD_SECTION_MEDIA_TYPE, static_cast<WORD>(n), MD_MEDIA_TYPE_SIZE));
    if (!r) return false;
    WORD w = 0;
    bool b = false;
    // A getter writes the default when the key is missing, so w can be reused without carrying
    // over the previous key's value.
    GetUShort(u"StringID", &w, 0);
    r->wStringId = w;
    GetUShort(u"ValueID", &w, 0);
    r->wValueId = w;
    GetBool(u"Staple", &b, false);
    r->bStaple = b;
    GetBool(u"Duplex", &b, false);
    r->bDuplex = b;
    GetBool(u"Punch", &b, false);
    r->bPunch = b;
    GetUShort(u"Fold", &w, 0);
    r->wFold = w;
  }
  return true;
}

bool CModelData::BuildOutputBins() {
  for (INT n = 0; n <= kMaxSectionNumber && FindNumberedSection(u"OUTPUT_BIN", n); ++n) {
    auto* r = AsRecord<MDOutputBinRecord>(
        AppendMDRecord(m_records, MD_SECTION_OUTPUT_BIN, static_cast<WORD>(n), MD_OUTPUT_BIN_SIZE));
    if (!r) return false;
    WORD w = 0;
    bool b = false;
    GetUShort(u"StringID", &w, 0);
    r->wStringId = w;
    GetUShort(u"ValueID", &w, 0);
    r->wValueId = w;
    GetUShort(u"Finisher", &w, 0);
    r->wFinisher = w;
    GetUShort(u"Direction", &w, 0);
    r->wDirection = w;
    GetBool(u"Sorter", &b, false);
    r->bSorter = b;
    GetUShort(u"Mailbox", &w, 0);
    r->wMailbox = w;
  }
  return true;
}

bool CModelData::BuildResolutions() {
  for (INT n = 0; n <= kMaxSectionNumber && FindNumberedSection(u"RESOLUTION", n); ++n) {
    auto* r = AsRecord<MDResolutionRecord>(
        AppendMDRecord(m_records, MD_SECTION_RESOLUTION, static_cast<WORD>(n), MD_RESOLUTION_SIZE));
    if (!r) return false;
    WORD w = 0;
    SHORT s = 0;
    BYTE b = 0;
    GetUShort(u"StringID", &w, 0);
    r->wStringId = w;
    // The two numbers share one key, and each falls back to 300 on its own: "Resolution=600" gives
    // 600 by 300.
    GetUShort(u"Resolution", &w, 300, 0);
    r->wResolutionX = w;
    GetUShort(u"Resolution", &w, 300, 1);
    r->wResolutionY = w;
    GetShort(u"DitherCOThresh", &s, -1);
    r->sDitherCOThresh = s;
    GetShort(u"DitherDOThresh", &s, -1);
    r->sDitherDOThresh = s;
    GetShort(u"DitherCOTransfer", &s, -1);
    r->sDitherCOTransfer = s;
    GetShort(u"DitherDOTransfer", &s, -1);
    r->sDitherDOTransfer = s;
    GetShort(u"ErrorDiffTransfer", &s, -1);
    r->sErrorDiffTransfer = s;
    GetByte(u"ColorFormat", &b, 1);
    r->bColorFormat = b;
  }
  return true;
}

bool CModelData::BuildDefaultResolutions() {
  for (INT n = 0; n <= kMaxSectionNumber && FindNumberedSection(u"DEFAULT_RESOLUTION", n); ++n) {
    auto* r = AsRecord<MDPdlQualityRecord>(
        AppendMDRecord(m_records, MD_SECTION_PDL_QUALITY, static_cast<WORD>(n), MD_PDL_QUALITY_SIZE));
    if (!r) return false;
    WORD w = 0;
    GetUShort(u"PDLID", &w, 0);
    r->wPdlId = w;
    GetUShort(u"NumRes", &w, 0);
    // The record has room for eight slots; the count says how many are used.
    WORD slots = w < MD_PDL_QUALITY_SLOTS ? w : static_cast<WORD>(MD_PDL_QUALITY_SLOTS);
    r->wSlotCount = slots;
    // Slots that the list does not fill get 2: NumRes=3 with "RangeRes=0,1" stores 0, 1, 2.
    for (WORD i = 0; i < slots; ++i) {
      GetUShort(u"RangeRes", &w, 2, i);
      r->wSlots[i] = w;
    }
    GetUShort(u"MaskPrintQua", &w, 0);
    r->wQualityMask = w;
    GetUShort(u"MaskRes", &w, 0);
    r->wKindMask = w;
    GetUShort(u"DefPrintQua", &w, 0);
    r->wDefaultQuality = w;
    GetUShort(u"DefResHighQua", &w, 0);
    r->wKindHigh = w;
    GetUShort(u"DefResProof", &w, 0);
    r->wKindProof = w;
    GetUShort(u"DefResDraft", &w, 0);
    r->wKindDraft = w;
    GetUShort(u"DefResCustom", &w, 0);
    r->wKindCustom = w;
  }
  return true;
}

bool CModelData::BuildValueList(LPCWSTR pszSection, WORD wType) {
  // A missing section is no error and adds no record, whereas one without "Size0" makes the whole
  // build fail.
  if (!FindSection(pszSection)) return true;
  std::vector<WORD> values;
  for (size_t i = 0; i < kMaxListValues; ++i) {
    std::u16string key = u"Size" + zv::Utf8ToUtf16(std::to_string(i));
    WORD w = 0;
    // The list ends at the first missing key. An entry that is there but is no number stays in the
    // list as 0, so later ones keep their places.
    if (!GetUShort(key.c_str(), &w, 0)) break;
    values.push_back(w);
  }
  if (values.empty()) return false;  // the section needs "Size0"
  BYTE* p = AppendMDRecord(m_records, wType, 0, MD_VALUE_LIST_SIZE + 2 * static_cast<DWORD>(values.size()));
  if (!p) return false;
  AsRecord<MDValueListRecord>(p)->wCount = static_cast<WORD>(values.size());
  std::memcpy(p + MD_VALUE_LIST_SIZE, values.data(), 2 * values.size());
  return true;
}

bool CModelData::BuildMailboxes() {
  for (INT n = 0; n <= kMaxSectionNumber && FindNumberedSection(u"MAILBOX", n); ++n) {
    auto* r =
        AsRecord<MDMailboxRecord>(AppendMDRecord(m_records, MD_SECTION_MAILBOX, static_cast<WORD>(n), MD_MAILBOX_SIZE));
    if (!r) return false;
    WORD w = 0;
    GetUShort(u"StringID", &w, 0);
    r->wStringId = w;
    GetUShort(u"ValueID", &w, 0);
    r->wValueId = w;
  }
  return true;
}

bool CModelData::BuildPdlCommands() {
  for (INT n = 0; n <= kMaxSectionNumber && FindNumberedSection(u"PDL_COMMAND", n); ++n) {
    WORD pdl = 0, type = 0;
    GetUShort(u"PdlID", &pdl, 0);
    GetUShort(u"TypeID", &type, 0);

    std::vector<MDPdlCommand> commands;
    // The three vectors run in parallel, so every command must add one entry to each of them.
    std::vector<std::string> strings;  // per command; empty for numbers
    std::vector<bool> isString;
    WCHAR value[MODEL_TEXT_MAX_STRING + 1];
    for (size_t i = 0; i < kMaxListValues; ++i) {
      std::u16string key = u"command" + zv::Utf8ToUtf16(std::to_string(i));
      if (!HasKey(key.c_str())) break;
      GetString(key.c_str(), value, MODEL_TEXT_MAX_STRING + 1, 0, nullptr);
      std::u16string rest = value;
      INT id = 0;
      SplitNumber(rest, &id, 0);
      MDPdlCommand cmd{static_cast<DWORD>(id), 0};
      // A quote anywhere after the first comma makes this a string command; otherwise the rest is
      // read as a number.
      if (rest.find(u'"') != std::u16string::npos) {
        std::u16string field;
        SplitField(rest, &field);
        std::string bytes;
        // Keeps the low byte of each unit, unlike Narrow, so U+00E9 goes out as the byte E9.
        for (char16_t c : field) bytes.push_back(static_cast<char>(c & 0xFF));
        strings.push_back(std::move(bytes));
        isString.push_back(true);
      } else {
        INT number = 0;
        SplitNumber(rest, &number, 0);
        // The flag is cleared from plain numbers because it marks dwValue as a string offset; a
        // number with it set would be taken for one.
        cmd.dwValue = static_cast<DWORD>(number) & ~MD_PDL_COMMAND_STRING;
        strings.emplace_back();
        isString.push_back(false);
      }
      commands.push_back(cmd);
    }

    const DWORD fixed = MD_PDL_COMMAND_SIZE + 8 * static_cast<DWORD>(commands.size());
    ULONGLONG pool = 0;
    for (size_t i = 0; i < commands.size(); ++i)
      if (isString[i]) pool += strings[i].size() + 1;
    // The sum is made in 64 bits and checked before the narrowing cast, so the 32-bit length below
    // cannot overflow.
    if (fixed + pool > 0x01000000ull) return false;
    DWORD length = RoundUpToMultiple(fixed + static_cast<DWORD>(pool), 4);
    BYTE* p = AppendMDRecord(m_records, MD_SECTION_PDL_COMMAND, static_cast<WORD>(n), length);
    if (!p) return false;
    auto* r = AsRecord<MDPdlCommandRecord>(p);
    r->wPdlId = pdl;
    r->wTypeId = type;
    r->wCount = static_cast<WORD>(commands.size());
    // Offsets count from the start of the record, and the strings begin right behind the command
    // table. They are laid out in the order in which pool was summed.
    DWORD offset = fixed;
    for (size_t i = 0; i < commands.size(); ++i) {
      if (isString[i]) {
        commands[i].dwValue = MD_PDL_COMMAND_STRING | offset;
        // The extra byte copies the terminator, which pool allowed for.
        std::memcpy(p + offset, strings[i].c_str(), strings[i].size() + 1);
        offset += static_cast<DWORD>(strings[i].size() + 1);
      }
      // The entry is copied after its offset has been filled in; the other way round the record
      // would keep a zero value for strings.
      std::memcpy(p + MD_PDL_COMMAND_SIZE + 8 * i, &commands[i], sizeof(MDPdlCommand));
    }
  }
  return true;
}

bool CModelData::BuildCommandOrders() {
  // Records are numbered in the order they are made, so that the run starts
  // at index 0 even when a section without "C0" is passed over.
  WORD index = 0;
  for (INT n = 0; n <= kMaxSectionNumber && FindNumberedSection(u"COMMAND_ORDER", n); ++n) {
    std::vector<WORD> entries;
    for (size_t i = 0; i < kMaxListValues; ++i) {
      std::u16string key = u"C" + zv::Utf8ToUtf16(std::to_string(i));
      INT first = 0;
      // ReadInt is used for its result, which tells that the key exists; the value itself may be
      // 0.
      if (!ReadInt(key.c_str(), &first, 0, 0)) break;
      bool flag = false;
      GetBool(key.c_str(), &flag, false, 1);
      // The low 15 bits hold the number and the top bit the flag from field 1: "C0=5,1" becomes
      // 0x8005, and "C0=5" becomes 0x0005.
      entries.push_back(static_cast<WORD>((static_cast<DWORD>(first) & 0x7FFFu) | (flag ? 0x8000u : 0u)));
    }
    if (entries.empty()) continue;
    BYTE* p = AppendMDRecord(m_records, MD_SECTION_COMMAND_ORDER, index++,
                             MD_VALUE_LIST_SIZE + 2 * static_cast<DWORD>(entries.size()));
    if (!p) return false;
    AsRecord<MDValueListRecord>(p)->wCount = static_cast<WORD>(entries.size());
    std::memcpy(p + MD_VALUE_LIST_SIZE, entries.data(), 2 * entries.size());
  }
  return true;
}

// Starts from an empty record set and stops at the first builder that fails. Records already made
// are then dropped, so a caller gets the full set or none.
bool CModelData::BuildSections() {
  m_records.RemoveAll();
  bool ok = BuildMediaTypes() && BuildOutputBins() && BuildResolutions() && BuildDefaultResolutions() &&
            BuildValueList(u"MEM_SIZE", MD_SECTION_MEMORY) && BuildValueList(u"MAX_RAM_SIZE", MD_SECTION_RAMDISK) &&
            BuildMailboxes() && BuildPdlCommands() && BuildCommandOrders();
  if (!ok) m_records.RemoveAll();
  return ok;
}

// ---- Compiling --------------------------------------------------------------

bool CModelData::Compile(LPCWSTR pszTextPath, LPCWSTR pszCompiledPath, const FILETIME& ftText,
                         const FILETIME& ftSecond) {
  if (!LoadText(pszTextPath)) return false;
  CModelDataImage image;
  bool ok = BuildSections() && JoinMDRecords(m_records, &image);
  // Text and records are released before the result is tested, so the object is left empty whether
  // or not the build worked.
  FreeText();
  m_records.RemoveAll();
  if (!ok) return false;
  // The two stamps lead the compiled file, text source first. CompileIfChanged reads them back in
  // this order, so both places must change together.
  FILETIME stamps[2] = {ftText, ftSecond};
  return WriteFileReplacing(pszCompiledPath, {{stamps, sizeof(stamps)}, {image.GetData(), image.GetSize()}});
}

// Returns true when the compiled file already matches its sources or has just been written. Both
// sources must yield a stamp, even if a compiled file exists.
bool CModelData::CompileIfChanged(LPCWSTR pszSecondSource, LPCWSTR pszTextPath, LPCWSTR pszCompiledPath) {
  ModelSourceStamp text, second;
  if (!GetModelSourceStamp(pszTextPath, &text) || !GetModelSourceStamp(pszSecondSource, &second)) return false;
  if (!pszCompiledPath || !*pszCompiledPath) return false;

  HANDLE h =
      CreateFileW(pszCompiledPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // If the compiled file cannot be opened, as when it does not exist yet, control falls through to
  // compiling.
  if (h != INVALID_HANDLE_VALUE) {
    FILETIME stored[2] = {};
    DWORD done = 0;
    bool read = ReadFile(h, stored, sizeof(stored), &done, nullptr) && done == sizeof(stored);
    // The handle must be closed before Compile: it was opened without write or delete sharing and
    // would stand in the way of replacing the file.
    CloseHandle(h);
    // A compiled file too short to hold the stamps is compiled again.
    if (read && std::memcmp(&stored[0], &text.ftLastWrite, sizeof(FILETIME)) == 0 &&
        std::memcmp(&stored[1], &second.ftLastWrite, sizeof(FILETIME)) == 0)
      return true;
  }
  // The stamps were taken before the text is read. If a source changes in between, the stored
  // stamp is the older one, and the next call compiles again. The comparison is for equality, so a
  // source set back to an earlier time is compiled again as well.
  return Compile(pszTextPath, pszCompiledPath, text.ftLastWrite, second.ftLastWrite);
}
