// Code page conversions: MultiByteToWideChar, WideCharToMultiByte and the
// DBCS helpers. Single- and double-byte code pages use tables built on first
// use from the C library's converters; UTF-8 and the symbol code page are
// converted directly.
#include <iconv.h>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "strings_internal.h"

namespace {

struct CodePageDef {
  UINT cp;
  const char* iconvName;
  // Code page 1361 fills all six places and has no closing 0, so a reader must also stop at the
  // array's end.
  BYTE lead[6];  // first/last lead byte pairs, ended by 0
};

// clang-format off
constexpr CodePageDef kCodePages[] = {
    {437, "CP437", {}},   {737, "CP737", {}},   {775, "CP775", {}},   {850, "CP850", {}},
    {852, "CP852", {}},   {855, "CP855", {}},   {857, "CP857", {}},   {858, "CP858", {}},
    {860, "CP860", {}},   {861, "CP861", {}},   {862, "CP862", {}},   {863, "CP863", {}},
    {864, "CP864", {}},   {865, "CP865", {}},   {866, "CP866", {}},   {869, "CP869", {}},
    {874, "CP874", {}},
    {932, "CP932", {0x81, 0x9F, 0xE0, 0xFC}},
    {936, "CP936", {0x81, 0xFE}},
    {949, "CP949", {0x81, 0xFE}},
    {950, "CP950", {0x81, 0xFE}},
    {1250, "CP1250", {}}, {1251, "CP1251", {}}, {1252, "CP1252", {}}, {1253, "CP1253", {}},
    {1254, "CP1254", {}}, {1255, "CP1255", {}}, {1256, "CP1256", {}}, {1257, "CP1257", {}},
    {1258, "CP1258", {}},
    {1361, "JOHAB", {0x84, 0xD3, 0xD8, 0xDE, 0xE0, 0xF9}},
    {10000, "MACINTOSH", {}}, {20127, "ASCII", {}}, {20866, "KOI8-R", {}}, {21866, "KOI8-U", {}},
    {28591, "ISO-8859-1", {}}, {28592, "ISO-8859-2", {}}, {28593, "ISO-8859-3", {}},
    {28594, "ISO-8859-4", {}}, {28595, "ISO-8859-5", {}}, {28596, "ISO-8859-6", {}},
    {28597, "ISO-8859-7", {}}, {28598, "ISO-8859-8", {}}, {28599, "ISO-8859-9", {}},
    {28603, "ISO-8859-13", {}}, {28605, "ISO-8859-15", {}},
};
// clang-format on

constexpr char16_t kUndefined = 0xFFFF;

// Null means the number is not listed, which also holds for UTF-8, the symbol code page and
// aliases such as CP_ACP; callers deal with those first.
const CodePageDef* FindDef(UINT cp) {
  for (const CodePageDef& d : kCodePages)
    if (d.cp == cp) return &d;
  return nullptr;
}

bool IsLeadIn(const CodePageDef& d, BYTE b) {
  // The index test ends the loop for a full list. For 932, 0x85 lies in the first pair and is a
  // lead byte, while 0xA5 lies between the pairs and is not.
  for (int i = 0; i + 1 < 6 && d.lead[i] != 0; i += 2)
    if (b >= d.lead[i] && b <= d.lead[i + 1]) return true;
  return false;
}

bool IsDbcs(const CodePageDef& d) { return d.lead[0] != 0; }

// Both directions of one code page, built once by BuildTable and then only read. pairs stays empty
// for single-byte pages, and lead is then false throughout, so the decoder never indexes it. A
// pair code is at least 0x8100 since lead bytes start at 0x81, so any encode value below 0x100 is
// a single byte.
struct Table {
  UINT cp = 0;
  bool dbcs = false;
  bool lead[256] = {};
  char16_t single[256] = {};     // kUndefined where the byte means nothing
  std::vector<char16_t> pairs;   // (lead << 8 | trail) -> char, 0 = undefined
  std::vector<uint16_t> encode;  // char -> byte or (lead << 8 | trail), 0 = none
  char16_t unicodeDefault = u'?';
};

// Converts one character with `cd`; true when all input was consumed without
// loss.
bool ConvertOne(iconv_t cd, const char* in, size_t inLen, char* out, size_t outCap, size_t& outLen) {
  // Resets the converter, as one descriptor serves thousands of calls and state left by a failed
  // one would spoil the next.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* inp = const_cast<char*>(in);
  char* outp = out;
  size_t inLeft = inLen, outLeft = outCap;
  size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  // iconv returns the number of irreversible conversions, or -1 as an error; both mean the
  // character did not survive exactly.
  if (r != 0 || inLeft != 0) return false;
  // Flush a stateful converter's pending output.
  if (iconv(cd, nullptr, nullptr, &outp, &outLeft) == static_cast<size_t>(-1)) return false;
  outLen = outCap - outLeft;
  return true;
}

// Accepts only results of exactly one UTF-16 unit, because a table cell holds no more; surrogate
// pairs and multi-character results are refused. The bytes arrive low first, so AC 20 reads as
// 0x20AC. 0xFFFF is refused too, as it is the marker for undefined.
bool DecodeOne(iconv_t cd, const unsigned char* bytes, size_t n, char16_t& out) {
  char buf[8];
  size_t len = 0;
  if (!ConvertOne(cd, reinterpret_cast<const char*>(bytes), n, buf, sizeof buf, len) || len != 2) return false;
  out = static_cast<char16_t>(static_cast<unsigned char>(buf[0]) | (static_cast<unsigned char>(buf[1]) << 8));
  return !(out >= 0xD800 && out <= 0xDFFF) && out != kUndefined;
}

// Fills the decoding side first, then derives the encoding side from it, since the round-trip
// checks need single and pairs complete. Returns null when the C library does not offer the code
// page.
std::unique_ptr<Table> BuildTable(const CodePageDef& def) {
  iconv_t dec = iconv_open("UTF-16LE", def.iconvName);
  if (dec == reinterpret_cast<iconv_t>(-1)) return nullptr;
  auto t = std::make_unique<Table>();
  t->cp = def.cp;
  t->dbcs = IsDbcs(def);
  t->unicodeDefault = def.cp == 932 ? char16_t(0x30FB) : char16_t(u'?');
  for (int b = 0; b < 256; ++b) t->lead[b] = t->dbcs && IsLeadIn(def, static_cast<BYTE>(b));

  for (int b = 0; b < 256; ++b) {
    t->single[b] = kUndefined;
    // A lead byte keeps kUndefined, as it means nothing without its trail byte.
    if (t->lead[b]) continue;
    unsigned char byte = static_cast<unsigned char>(b);
    char16_t c;
    if (b == 0)
      t->single[b] = 0;
    else if (DecodeOne(dec, &byte, 1, c))
      t->single[b] = c;
    else if (b >= 0x80 && b <= 0x9F)
      t->single[b] = static_cast<char16_t>(b);  // unassigned C1 bytes map to themselves
  }
  if (t->dbcs) {
    t->pairs.assign(65536, 0);
    for (int l = 0; l < 256; ++l) {
      if (!t->lead[l]) continue;
      // Trail bytes outside this range are not tried and keep 0, so the decoder sees them as
      // undefined.
      for (int tr = 0x21; tr <= 0xFE; ++tr) {
        unsigned char two[2] = {static_cast<unsigned char>(l), static_cast<unsigned char>(tr)};
        char16_t c;
        if (DecodeOne(dec, two, 2, c)) t->pairs[(l << 8) | tr] = c;
      }
    }
  }
  iconv_close(dec);

  t->encode.assign(65536, 0);
  if (t->dbcs) {
    // The converter knows which of several byte sequences is the preferred
    // one for a character; keep its choice when it reads back the same.
    iconv_t enc = iconv_open(def.iconvName, "UTF-16LE");
    // A missing encoder is not a failure: the loops below then fill encode from the decoding
    // tables alone.
    if (enc != reinterpret_cast<iconv_t>(-1)) {
      // Starts at 1 because 0 in encode means no code; EncodeCodePage handles NUL itself.
      for (uint32_t u = 1; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        char out[8];
        size_t len = 0;
        if (!ConvertOne(enc, in, 2, out, sizeof out, len)) continue;
        auto b0 = static_cast<unsigned char>(out[0]);
        if (len == 1 && !t->lead[b0] && t->single[b0] == u) {
          t->encode[u] = b0;
        } else if (len == 2 && t->lead[b0]) {
          uint16_t code = static_cast<uint16_t>((b0 << 8) | static_cast<unsigned char>(out[1]));
          // Accepted only when the pair decodes to the same character, so an approximate match by
          // the converter never enters the table.
          if (t->pairs[code] == u) t->encode[u] = code;
        }
      }
      iconv_close(enc);
    }
  }
  // Fills only the gaps, so the converter's choices above stand. Going upwards, the lowest byte
  // wins when several decode to one character.
  for (int b = 1; b < 256; ++b) {
    char16_t c = t->single[b];
    if (c != kUndefined && t->encode[c] == 0) t->encode[c] = static_cast<uint16_t>(b);
  }
  if (t->dbcs) {
    // 0x8000 lies below the lowest pair code, 0x8140 for example being lead 81 and trail 40.
    // Single bytes were entered first and so take precedence over pairs.
    for (uint32_t code = 0x8000; code < 0x10000; ++code) {
      char16_t c = t->pairs[code];
      if (c != 0 && t->encode[c] == 0) t->encode[c] = static_cast<uint16_t>(code);
    }
  }
  return t;
}

// The table of a code page, or nullptr when the code page is not available.
const Table* GetTable(UINT cp) {
  // The mutex and the map are never destroyed, so calls made while static objects are torn down
  // still work. Entries are never removed, which keeps the returned pointers valid after the lock
  // is released.
  static std::mutex* mutex = new std::mutex;
  static auto* tables = new std::map<UINT, std::unique_ptr<Table>>;
  std::lock_guard<std::mutex> lock(*mutex);
  auto it = tables->find(cp);
  // A stored null is returned as well: a code page that could not be built is not tried again.
  if (it != tables->end()) return it->second.get();
  const CodePageDef* def = FindDef(cp);
  // Built while the lock is held, so other threads wait during a first use but no table is built
  // twice.
  std::unique_ptr<Table> t = def ? BuildTable(*def) : nullptr;
  // The pointer must be taken before the move, which leaves t empty.
  const Table* result = t.get();
  (*tables)[cp] = std::move(t);
  return result;
}

// Checks the list only. A known page can still lack a converter, which shows up later as
// Conv::BadCodePage.
bool IsKnownCodePage(UINT cp) { return cp == CP_UTF8 || cp == CP_SYMBOL || FindDef(cp) != nullptr; }

UINT CodePageSetting(const char* name, UINT fallback) {
  int64_t v = zv::settings::GetInt(name, fallback);
  // 0 to 3 are the aliases CP_ACP, CP_OEMCP, CP_MACCP and CP_THREAD_ACP, which must not come back
  // from GetACP as if they were real pages. The upper limit is tested before the cast, which would
  // otherwise turn 0x1000004E4 into 1252.
  if (v <= 3 || v > 65535 || !IsKnownCodePage(static_cast<UINT>(v))) return fallback;
  return static_cast<UINT>(v);
}

// Replaces the aliases by a real number, so that the code after it compares and looks up real
// pages only. Other values pass unchecked, known or not. Resolving twice does no harm, as a real
// number maps to itself.
UINT Resolve(UINT cp) {
  switch (cp) {
    case CP_ACP:
    case CP_THREAD_ACP:
      return GetACP();
    case CP_OEMCP:
      return GetOEMCP();
    case CP_MACCP:
      return 10000;
    default:
      return cp;
  }
}

}  // namespace

namespace zv::detail {

// Appends to out. BadCodePage is returned before anything is added, but Invalid, which occurs only
// with strict, leaves the text decoded so far in out.
Conv DecodeCodePage(UINT codePage, std::string_view in, std::u16string& out, bool strict) {
  UINT cp = Resolve(codePage);
  if (cp == CP_UTF8) return DecodeUtf8(in, out, strict) ? Conv::Ok : Conv::Invalid;
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  size_t n = in.size();
  if (cp == CP_SYMBOL) {
    // Bytes from 0x20 go to the private use area, so 0x41 becomes U+F041; control characters keep
    // their value. Every byte has a mapping, so strict has no effect here.
    for (size_t i = 0; i < n; ++i) out.push_back(p[i] < 0x20 ? char16_t(p[i]) : static_cast<char16_t>(0xF000 + p[i]));
    return Conv::Ok;
  }
  const Table* t = GetTable(cp);
  if (t == nullptr) return Conv::BadCodePage;
  out.reserve(out.size() + n);
  for (size_t i = 0; i < n;) {
    unsigned b = p[i];
    if (t->lead[b]) {
      if (i + 1 < n) {
        unsigned trail = p[i + 1];
        // Both parts are single bytes, so the index stays below the 65536 entries.
        char16_t c = t->pairs[(b << 8) | trail];
        if (c != 0) {
          out.push_back(c);
          i += 2;
          continue;
        }
        // In 932, 81 31 has no character: it gives the default U+30FB, and the 31 is then read
        // again as '1'.
        if (strict) return Conv::Invalid;
        out.push_back(t->unicodeDefault);
        // A byte that cannot be a trail byte (NUL, controls, digits,
        // punctuation) is kept as a character of its own.
        i += trail >= 0x40 ? 2 : 1;
        continue;
      }
      // The input ends after a lead byte, so there is no trail byte to look up.
      if (strict) return Conv::Invalid;
      out.push_back(t->unicodeDefault);
      ++i;
      continue;
    }
    char16_t c = t->single[b];
    if (c == kUndefined) {
      if (strict) return Conv::Invalid;
      c = t->unicodeDefault;
    }
    out.push_back(c);
    ++i;
  }
  return Conv::Ok;
}

// Appends to out, and strict matters only for UTF-8: every other page replaces what it lacks with
// defaultChar and reports that through usedDefault. With UTF-8, usedDefault is always false and
// defaultChar is ignored.
Conv EncodeCodePage(UINT codePage, std::u16string_view in, std::string& out, bool strict,
                    std::string_view defaultChar, bool* usedDefault) {
  UINT cp = Resolve(codePage);
  if (usedDefault) *usedDefault = false;
  if (cp == CP_UTF8) return EncodeUtf8(in, out, strict) ? Conv::Ok : Conv::Invalid;
  // The default is appended as given and may be longer than one byte.
  if (defaultChar.empty()) defaultChar = "?";
  auto useDefault = [&] {
    out.append(defaultChar);
    if (usedDefault) *usedDefault = true;
  };
  if (cp == CP_SYMBOL) {
    for (char16_t c : in) {
      // Reverses the decoder and also takes plain values, so both U+0041 and U+F041 become 0x41.
      if (c < 0x100)
        out.push_back(static_cast<char>(c));
      else if (c >= 0xF000 && c <= 0xF0FF)
        out.push_back(static_cast<char>(c & 0xFF));
      else
        useDefault();
    }
    return Conv::Ok;
  }
  const Table* t = GetTable(cp);
  if (t == nullptr) return Conv::BadCodePage;
  out.reserve(out.size() + in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char16_t c = in[i];
    // Must come before the table lookup, where 0 means that the character has no code and a NUL
    // would turn into the default.
    if (c == 0) {
      out.push_back('\0');
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate pair is one character: one default character for it.
      if (c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) ++i;
      useDefault();
      continue;
    }
    uint16_t code = t->encode[c];
    if (code == 0) {
      useDefault();
    } else if (code < 0x100) {
      out.push_back(static_cast<char>(code));
    } else {
      // The lead byte goes first: 0x8140 is written as 81 40.
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
    }
  }
  return Conv::Ok;
}

}  // namespace zv::detail

// Read through the settings on each call; a value that is missing or not a real, known page gives
// 1252.
UINT GetACP() { return CodePageSetting("AnsiCodePage", 1252); }

UINT GetOEMCP() { return CodePageSetting("OemCodePage", 437); }

// Takes the number as it is, so aliases such as CP_ACP give FALSE. For listed pages it opens a
// converter to see whether the C library has it, without building the table.
BOOL IsValidCodePage(UINT CodePage) {
  if (CodePage == CP_UTF8 || CodePage == CP_SYMBOL) return TRUE;
  const CodePageDef* def = FindDef(CodePage);
  if (def == nullptr) return FALSE;
  iconv_t cd = iconv_open("UTF-16LE", def->iconvName);
  if (cd == reinterpret_cast<iconv_t>(-1)) return FALSE;
  iconv_close(cd);
  return TRUE;
}

BOOL GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo) {
  // Aliases are resolved first, because IsValidCodePage would refuse them.
  UINT cp = Resolve(CodePage);
  if (lpCPInfo == nullptr || !IsValidCodePage(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Clearing the structure also supplies the zeros that end the LeadByte list.
  std::memset(lpCPInfo, 0, sizeof *lpCPInfo);
  lpCPInfo->DefaultChar[0] = '?';
  if (cp == CP_UTF8) {
    lpCPInfo->MaxCharSize = 4;
    return TRUE;
  }
  lpCPInfo->MaxCharSize = 1;
  if (const CodePageDef* def = FindDef(cp); def && IsDbcs(*def)) {
    lpCPInfo->MaxCharSize = 2;
    for (int i = 0; i < 6; ++i) lpCPInfo->LeadByte[i] = def->lead[i];
  }
  return TRUE;
}

// UTF-8 and the symbol page are known but have no lead bytes: they give FALSE without setting an
// error, unlike an unknown page.
BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
  UINT cp = Resolve(CodePage);
  if (!IsKnownCodePage(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const CodePageDef* def = FindDef(cp);
  return def && IsLeadIn(*def, TestChar) ? TRUE : FALSE;
}

BOOL IsDBCSLeadByte(BYTE TestChar) { return IsDBCSLeadByteEx(CP_ACP, TestChar); }

LPSTR CharNextExA(WORD CodePage, LPCSTR lpCurrentChar, DWORD /*dwFlags*/) {
  if (lpCurrentChar == nullptr) return nullptr;
  if (*lpCurrentChar == 0) return const_cast<LPSTR>(lpCurrentChar);
  UINT cp = Resolve(CodePage);
  if (cp == CP_UTF8) {
    // Skips all continuation bytes (10xxxxxx). The terminator does not have that form, so the loop
    // stops there at the latest.
    const char* p = lpCurrentChar + 1;
    while ((static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
    return const_cast<LPSTR>(p);
  }
  // A lead byte right before the terminator counts as one byte; a step of two would jump over the
  // end of the string.
  if (IsDBCSLeadByteEx(cp, static_cast<BYTE>(*lpCurrentChar)) && lpCurrentChar[1] != 0)
    return const_cast<LPSTR>(lpCurrentChar + 2);
  return const_cast<LPSTR>(lpCurrentChar + 1);
}

LPSTR CharNextA(LPCSTR lpsz) { return CharNextExA(CP_ACP, lpsz, 0); }

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
  // Only -1 is allowed as a negative length, and a length of 0 is an error, not an empty result.
  if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && lpWideCharStr == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT cp = Resolve(CodePage);
  if (!IsKnownCodePage(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DWORD allowed = (cp == CP_UTF8 || cp == CP_SYMBOL)
                            ? DWORD(MB_ERR_INVALID_CHARS)
                            : DWORD(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS);
  // Of the accepted flags only MB_ERR_INVALID_CHARS changes the result. Precomposed and composite
  // exclude each other.
  if ((dwFlags & ~allowed) != 0 || ((dwFlags & MB_PRECOMPOSED) && (dwFlags & MB_COMPOSITE))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // With -1 the terminator is part of the input and so of the count returned: "abc" gives 4. With
  // an explicit length no terminator is added.
  size_t len = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  std::u16string out;
  switch (zv::detail::DecodeCodePage(cp, std::string_view(lpMultiByteStr, len), out,
                                     (dwFlags & MB_ERR_INVALID_CHARS) != 0)) {
    case zv::detail::Conv::Ok:
      break;
    // The page is listed, but the C library has no converter for it.
    case zv::detail::Conv::BadCodePage:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    case zv::detail::Conv::Invalid:
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
  }
  if (out.size() > static_cast<size_t>(INT_MAX)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  int needed = static_cast<int>(out.size());
  // A size query: the whole text has been converted anyway, so the count is exact.
  if (cchWideChar == 0) return needed;
  // Checked before the copy, so a buffer that is too small is left untouched and never holds a
  // partial text.
  if (needed > cchWideChar) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpWideCharStr, out.data(), out.size() * sizeof(WCHAR));
  return needed;
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  if (lpWideCharStr == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && lpMultiByteStr == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT cp = Resolve(CodePage);
  if (!IsKnownCodePage(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cp == CP_UTF8) {
    // UTF-8 can encode every character, so asking for a default character or a report of its use
    // is an error, as in the Win32 interface.
    if (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    if ((dwFlags & ~DWORD(WC_ERR_INVALID_CHARS)) != 0) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
  } else if ((dwFlags & ~DWORD(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR |
                                WC_NO_BEST_FIT_CHARS)) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  std::string_view defaultChar;
  // An empty default string gives one NUL byte, not an empty view, so the encoder does not fall
  // back to '?'.
  if (lpDefaultChar != nullptr) {
    // One character: a single byte, or a lead and a trail byte.
    size_t n = lpDefaultChar[0] != 0 && IsDBCSLeadByteEx(cp, static_cast<BYTE>(lpDefaultChar[0])) &&
                       lpDefaultChar[1] != 0
                   ? 2
                   : 1;
    defaultChar = std::string_view(lpDefaultChar, n);
  }
  size_t len = cchWideChar == -1 ? zv::StrLen(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
  std::string out;
  bool used = false;
  switch (zv::detail::EncodeCodePage(cp, std::u16string_view(lpWideCharStr, len), out,
                                     (dwFlags & WC_ERR_INVALID_CHARS) != 0, defaultChar, &used)) {
    case zv::detail::Conv::Ok:
      break;
    case zv::detail::Conv::BadCodePage:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    // Reached only for UTF-8 with WC_ERR_INVALID_CHARS, as the flag check above refuses that flag
    // for other pages.
    case zv::detail::Conv::Invalid:
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
  }
  // Set before the size checks, so a size query or a buffer that is too small still reports
  // whether the default was needed.
  if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = used ? TRUE : FALSE;
  if (out.size() > static_cast<size_t>(INT_MAX)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  int needed = static_cast<int>(out.size());
  if (cbMultiByte == 0) return needed;
  if (needed > cbMultiByte) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpMultiByteStr, out.data(), out.size());
  return needed;
}
