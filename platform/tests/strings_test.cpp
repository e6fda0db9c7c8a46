/*
 * Exercises the Win32-style string functions of the platform layer and their zv:: counterparts:
 * code-page conversion, lstr* copying and comparison, UTF-8/UTF-16 transcoding, and printf-style
 * formatting into bounded buffers. Most tests walk a table of inputs and expected results, and
 * pass the row to the failure message so that a broken row can be found. Two pieces of state are
 * shared between calls: the last-error value, which is usually cleared just before a call that
 * should fail, and the AnsiCodePage setting, which is overridden for a scope and decides what
 * narrow text means. Expected wide text is often built with the same UTF-8 decoder that later
 * tests check, so a fault there shows up in the code-page tests too.
 */
#include "platform/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/settings.h"

namespace {

// Takes ints so that values above 0x7F can be listed without a narrowing error. The length comes
// from the list, not from a terminator.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// Goes through zv::Utf8ToUtf16, so the tables can hold plain UTF-8 literals while the calls get
// UTF-16 units.
std::u16string W(const char* utf8) { return zv::Utf8ToUtf16(utf8); }

// ---------------------------------------------------------------------------
// Code pages

struct CodePageCase {
  UINT cp;
  const char* utf8;
  std::string bytes;
};

// Each row goes through both directions, and each direction through three output sizes: zero to
// ask for the length, the exact length, and one too few. The exact size matters because a
// converter that wants spare room for a terminator would fail there.
TEST(CodePages, RoundTripWithSizeQueryAndShortBuffer) {
  const CodePageCase cases[] = {
      {932, "日本語ｱ", Bytes({0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA, 0xB1})},
      {936, "中文", Bytes({0xD6, 0xD0, 0xCE, 0xC4})},
      {950, "中文", Bytes({0xA4, 0xA4, 0xA4, 0xE5})},
      {949, "한국어", Bytes({0xC7, 0xD1, 0xB1, 0xB9, 0xBE, 0xEE})},
      {1361, "한국", Bytes({0xD0, 0x65, 0x8A, 0x82})},
      {1253, "Ελλάδα", Bytes({0xC5, 0xEB, 0xEB, 0xDC, 0xE4, 0xE1})},
      {1251, "Привет", Bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2})},
      {866, "Привет", Bytes({0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2})},
      {874, "ไทย", Bytes({0xE4, 0xB7, 0xC2})},
      {852, "Łódź", Bytes({0x9D, 0xA2, 0x64, 0xAB})},
      {1250, "Łódź", Bytes({0xA3, 0xF3, 0x64, 0x9F})},
      {1252, "café €", Bytes({0x63, 0x61, 0x66, 0xE9, 0x20, 0x80})},
      {1254, "İst", Bytes({0xDD, 0x73, 0x74})},
      {1255, "שלום", Bytes({0xF9, 0xEC, 0xE5, 0xED})},
      {1256, "سلام", Bytes({0xD3, 0xE1, 0xC7, 0xE3})},
      {1257, "Ąž", Bytes({0xC0, 0xFE})},
      {1258, "Đơn", Bytes({0xD0, 0xF5, 0x6E})},
      {CP_UTF8, "日本 €", "日本 €"},
  };
  for (const CodePageCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "code page " << c.cp);
    std::u16string wide = W(c.utf8);
    // Lengths are in UTF-16 units on the wide side and in bytes on the narrow side. The 932 row
    // has 4 units but 7 bytes: three double-byte characters, then one single-byte katakana, 0xB1.
    const int wlen = static_cast<int>(wide.size());
    const int blen = static_cast<int>(c.bytes.size());

    // Wide -> code page: size query, exact buffer, short buffer.
    BOOL usedDefault = TRUE;
    // CP_UTF8 refuses a used-default pointer with ERROR_INVALID_PARAMETER, which InvalidArguments
    // checks, so that row has to pass null.
    BOOL* usedPtr = c.cp == CP_UTF8 ? nullptr : &usedDefault;
    EXPECT_EQ(WideCharToMultiByte(c.cp, 0, wide.data(), wlen, nullptr, 0, nullptr, usedPtr), blen);
    std::string out(c.bytes.size(), '\0');
    EXPECT_EQ(WideCharToMultiByte(c.cp, 0, wide.data(), wlen, out.data(), blen, nullptr, usedPtr), blen);
    EXPECT_EQ(out, c.bytes);
    // The flag started as TRUE, so reading FALSE here shows that the conversion wrote it and did
    // not merely leave it alone.
    if (usedPtr) {
      EXPECT_FALSE(usedDefault);
    }
    SetLastError(0);
    // One byte short gives 0 and an error, not the count of what did fit. The contents of out are
    // not looked at after this.
    EXPECT_EQ(WideCharToMultiByte(c.cp, 0, wide.data(), wlen, out.data(), blen - 1, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    // Code page -> wide.
    EXPECT_EQ(MultiByteToWideChar(c.cp, 0, c.bytes.data(), blen, nullptr, 0), wlen);
    std::u16string back(wide.size(), u'\0');
    EXPECT_EQ(MultiByteToWideChar(c.cp, 0, c.bytes.data(), blen, back.data(), wlen), wlen);
    EXPECT_EQ(back, wide);
    SetLastError(0);
    // The same rule on the way back: a buffer one unit short yields 0, even though every character
    // but the last would fit.
    EXPECT_EQ(MultiByteToWideChar(c.cp, 0, c.bytes.data(), blen, back.data(), wlen - 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    // A length of -1 converts through the terminating NUL and counts it.
    std::vector<WCHAR> terminated(wide.size() + 1, 0xFFFF);
    EXPECT_EQ(MultiByteToWideChar(c.cp, 0, c.bytes.c_str(), -1, terminated.data(), wlen + 1), wlen + 1);
    // The vector was filled with 0xFFFF, so a zero in the last slot must have been stored by the
    // call.
    EXPECT_EQ(terminated[wide.size()], 0);
    EXPECT_EQ(WideCharToMultiByte(c.cp, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr), blen + 1);
  }
}

TEST(CodePages, UnmappableCharactersBecomeTheDefaultChar) {
  std::u16string text = u"a\u65E5b\U0001F600c";  // 日 and an emoji are not in 1252
  BOOL used = FALSE;
  char out[16] = {};
  // Six units go in and five bytes come out, because both halves of the emoji's surrogate pair
  // together yield one '?'.
  int n = WideCharToMultiByte(1252, 0, text.data(), static_cast<int>(text.size()), out, sizeof out, nullptr, &used);
  EXPECT_EQ(std::string(out, n), "a?b?c");  // a surrogate pair is one character
  EXPECT_TRUE(used);

  // A caller's default character takes the place of '?', again once for the pair.
  n = WideCharToMultiByte(1252, 0, text.data(), static_cast<int>(text.size()), out, sizeof out, "*", &used);
  EXPECT_EQ(std::string(out, n), "a*b*c");

  // Greek has no place in the Japanese code page; Japanese has none in Greek.
  EXPECT_EQ(zv::U16ToMultiByte(932, u"\u03A9x"), Bytes({0x83, 0xB6, 'x'}));  // Ω is in JIS X 0208
  bool usedDefault = false;
  // The zv wrapper reports a replacement through a bool. The Japanese character becomes '?' while
  // the Greek one after it still maps to 0xD9.
  EXPECT_EQ(zv::U16ToMultiByte(1253, u"\u65E5\u03A9", &usedDefault), Bytes({'?', 0xD9}));
  EXPECT_TRUE(usedDefault);
}

TEST(CodePages, InvalidInput) {
  WCHAR out[16];
  // Bad UTF-8: replaced, or refused with MB_ERR_INVALID_CHARS.
  const char bad[] = "a\xC3(b\xED\xA0\x80";
  // The lead byte C3 is followed by '(', so it alone becomes U+FFFD and the bracket survives. ED
  // A0 80 would encode a surrogate; ED may not be followed by A0, so each of the three bytes is
  // replaced. With length -1 the count n includes the NUL, hence the extra u'\0' in the expected
  // text.
  int n = MultiByteToWideChar(CP_UTF8, 0, bad, -1, out, 16);
  EXPECT_EQ(std::u16string(out, n), std::u16string(u"a\uFFFD(b\uFFFD\uFFFD\uFFFD") + u'\0');
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad, -1, out, 16), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));

  // A lead byte before the terminating NUL must not swallow it.
  const char lead[] = "x\x93";
  n = MultiByteToWideChar(932, 0, lead, -1, out, 16);
  // An assertion that stops the test, since the three reads below mean something only if three
  // units were written.
  ASSERT_EQ(n, 3);
  EXPECT_EQ(out[0], u'x');
  // In code page 932 an incomplete character turns into U+30FB, the katakana middle dot, and not
  // into U+FFFD.
  EXPECT_EQ(out[1], 0x30FB);
  EXPECT_EQ(out[2], 0);
  // The literal is split because "\x931" would be read as one long hex escape. '1' is 0x31, below
  // the trail-byte range of 932, so it is kept as a character of its own after the replaced lead
  // byte.
  const char leadThenAscii[] = "\x93" "1";
  n = MultiByteToWideChar(932, 0, leadThenAscii, 2, out, 16);
  EXPECT_EQ(std::u16string(out, n), u"\u30FB1");

  // Lone surrogates to UTF-8.
  const WCHAR lone[] = {u'a', 0xD800, u'b'};
  char narrow[16];
  // The unpaired 0xD800 comes out as EF BF BD, the UTF-8 form of U+FFFD; with WC_ERR_INVALID_CHARS
  // the same input is refused.
  n = WideCharToMultiByte(CP_UTF8, 0, lone, 3, narrow, 16, nullptr, nullptr);
  EXPECT_EQ(std::string(narrow, n), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, narrow, 16, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePages, InvalidArguments) {
  WCHAR w[4];
  char a[4];
  BOOL used;
  // The lambdas capture the buffers above by reference and run later in the loop, so the table
  // must not outlive this test body.
  struct Call {
    const char* what;
    std::function<int()> run;
    DWORD error;
  };
  const Call calls[] = {
      {"null source", [&] { return MultiByteToWideChar(CP_ACP, 0, nullptr, 3, w, 4); }, ERROR_INVALID_PARAMETER},
      {"empty source", [&] { return MultiByteToWideChar(CP_ACP, 0, "ab", 0, w, 4); }, ERROR_INVALID_PARAMETER},
      {"negative output", [&] { return MultiByteToWideChar(CP_ACP, 0, "ab", 2, w, -2); }, ERROR_INVALID_PARAMETER},
      {"null output", [&] { return MultiByteToWideChar(CP_ACP, 0, "ab", 2, nullptr, 4); }, ERROR_INVALID_PARAMETER},
      {"unknown code page", [&] { return MultiByteToWideChar(12345, 0, "ab", 2, w, 4); }, ERROR_INVALID_PARAMETER},
      {"bad flags", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "ab", 2, w, 4); },
       ERROR_INVALID_FLAGS},
      {"utf-8 with default", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"ab", 2, a, 4, nullptr, &used); },
       ERROR_INVALID_PARAMETER},
      {"unknown code page",
       [&] { return WideCharToMultiByte(12345, 0, u"ab", 2, a, 4, nullptr, nullptr); }, ERROR_INVALID_PARAMETER},
      {"null output", [&] { return WideCharToMultiByte(1252, 0, u"ab", 2, nullptr, 4, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
  };
  for (const Call& c : calls) {
    // Cleared for each row, otherwise the error left by the previous row could satisfy the check.
    SetLastError(0);
    EXPECT_EQ(c.run(), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

// Overrides nest: the outer one switches the ANSI code page to 932, the inner one names an unknown
// page. The defaults are read first, before any override is in force.
TEST(CodePages, AnsiCodePageFollowsTheSetting) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
  zv::settings::ScopedSetting acp("AnsiCodePage", "932");
  EXPECT_EQ(GetACP(), 932u);
  WCHAR out[4];
  int n = MultiByteToWideChar(CP_ACP, 0, "\x93\xFA", 2, out, 4);
  // Under 1252 these two bytes would be two characters. One unit, U+65E5, shows that CP_ACP was
  // resolved through the setting at the time of the call.
  EXPECT_EQ(std::u16string(out, n), u"\u65E5");
  EXPECT_TRUE(IsDBCSLeadByte(0x93));
  {
    // An unknown page falls back to the built-in 1252, not to the 932 of the enclosing scope.
    zv::settings::ScopedSetting bogus("AnsiCodePage", "99999");
    EXPECT_EQ(GetACP(), 1252u);
  }
}

TEST(CodePages, LeadBytesAndCharNext) {
  struct Lead {
    UINT cp;
    BYTE b;
    BOOL lead;
  };
  // The rows sit at the edges of the lead-byte ranges. In 932, 0xA1 is a single-byte katakana
  // between the ranges 0x81-0x9F and 0xE0-0xFC; in 1361, 0xD4 lies in a gap. UTF-8 has no lead
  // bytes in this sense, even for 0xE6, which starts a three-byte sequence.
  const Lead leads[] = {{932, 0x81, TRUE},  {932, 0x9F, TRUE},   {932, 0xA1, FALSE}, {932, 0xE0, TRUE},
                        {936, 0x81, TRUE},  {936, 0x80, FALSE},  {949, 0xFE, TRUE},  {950, 0xA4, TRUE},
                        {1361, 0xD4, FALSE}, {1361, 0xD8, TRUE}, {1252, 0x81, FALSE}, {CP_UTF8, 0xE6, FALSE}};
  for (const Lead& l : leads) EXPECT_EQ(IsDBCSLeadByteEx(l.cp, l.b), l.lead) << l.cp << " " << int(l.b);

  // Split before "b" because b is a hex digit and would be swallowed by the \xFA escape.
  const char text[] = "a\x93\xFA" "b";
  const char* p = text;
  p = CharNextExA(932, p, 0);
  EXPECT_EQ(p, text + 1);
  // Steps over the double-byte character as a whole, from offset 1 to offset 3.
  p = CharNextExA(932, p, 0);
  EXPECT_EQ(p, text + 3);
  p = CharNextExA(932, p, 0);
  EXPECT_EQ(p, text + 4);
  EXPECT_EQ(CharNextExA(932, p, 0), p);  // stays on the NUL
  const char cut[] = "\x93";
  EXPECT_EQ(CharNextExA(932, cut, 0), cut + 1);  // a lead byte never steps over the NUL

  CPINFO info;
  ASSERT_TRUE(GetCPInfo(932, &info));
  EXPECT_EQ(info.MaxCharSize, 2u);
  // LeadByte holds first/last pairs ended by a zero: 0x81-0x9F, then 0xE0-0xFC. Index 3 is
  // therefore the end of the second range and index 4 the terminator.
  EXPECT_EQ(info.LeadByte[0], 0x81);
  EXPECT_EQ(info.LeadByte[3], 0xFC);
  EXPECT_EQ(info.LeadByte[4], 0);
}

// ---------------------------------------------------------------------------
// lstr* and helpers

TEST(WideStrings, CopyCompareAndFind) {
  WCHAR buf[6];
  // The '#' fill makes stray writes visible. Copying with a limit of 4 stores "abc" and a NUL in
  // slots 0 to 3, so slot 4 must still hold its mark.
  for (WCHAR& c : buf) c = u'#';
  EXPECT_EQ(lstrcpynW(buf, u"abcdefgh", 4), buf);
  EXPECT_EQ(std::u16string(buf), u"abc");
  EXPECT_EQ(buf[4], u'#');
  // lstrcpyW and lstrcatW take no size, so the caller must provide the room: "abcd" and its NUL
  // use 5 of the 6 units.
  lstrcpyW(buf, u"ab");
  lstrcatW(buf, u"cd");
  EXPECT_EQ(lstrlenW(buf), 4);
  EXPECT_EQ(lstrlenW(nullptr), 0);

  // The capacity counts the NUL. With 3, "abcdef" is cut to "ab", still terminated, and false
  // reports the cut; "xy" fits exactly and returns true.
  EXPECT_FALSE(zv::StrCopy(buf, 3, u"abcdef"));
  EXPECT_EQ(std::u16string(buf), u"ab");
  EXPECT_TRUE(zv::StrCopy(buf, 3, u"xy"));

  // lstrcmp sorts like words; lstrcmpi ignores case beyond ASCII.
  EXPECT_LT(lstrcmpW(u"a", u"B"), 0);
  // Letters are compared first and case only breaks a tie, with lower case ahead. So b < B < c,
  // whereas comparing code units would put B (0x42) before both.
  EXPECT_LT(lstrcmpW(u"b", u"B"), 0);
  EXPECT_GT(lstrcmpW(u"B", u"b"), 0);
  EXPECT_LT(lstrcmpW(u"B", u"c"), 0);
  EXPECT_EQ(lstrcmpW(u"abc", u"abc"), 0);
  // A null string is accepted and sorts before a non-empty one.
  EXPECT_LT(lstrcmpW(nullptr, u"a"), 0);
  EXPECT_EQ(lstrcmpiW(u"\u00C9COLE \u0428\u041A\u041E\u041B\u0410 \u03A3\u039F\u03A6", u"\u00E9cole \u0448\u043A\u043E\u043B\u0430 \u03C3\u03BF\u03C6"), 0);
  EXPECT_EQ(lstrcmpiW(u"\u017D\u0160", u"\u017E\u0161"), 0);
  EXPECT_NE(lstrcmpiW(u"abc", u"abd"), 0);
  EXPECT_EQ(lstrcmpiA("Printer", "PRINTER"), 0);

  // The result is an index in units: "Morvade " takes up 0 to 7, so the match begins at 8.
  EXPECT_EQ(zv::FindI(u"Morvade Quel Printer", u"QUEL"), 8u);
  EXPECT_EQ(zv::FindI(u"abc", u"abcd"), std::u16string::npos);
  // The surrogate pair is joined into one four-byte sequence, not written as two three-byte ones.
  EXPECT_EQ(zv::Utf16ToUtf8(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(zv::Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
}

// Appending UTF-8 into room reserved at three bytes a UTF-16 unit moves
// nothing (a secret keeps one copy, which its owner wipes), for the widest
// units: three-byte characters, pairs and lone surrogates.
// Case-blind equality agrees with the case-blind comparison, ASCII or not:
// letters fold to their other case, other characters (those 0x20 apart from
// letters among them) stand for themselves only.
TEST(Strings, EqualsIFoldsLettersOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // The expected value of the Kelvin sign row is computed with StrCmpI, so it follows whatever
  // case table that function uses.
  const Case cases[] = {
      {"Button", "BUTTON", true},
      {"comboBox", "ComboBox", true},
      {"", "", true},
      {"Static", "Statix", false},
      {"Edit", "Edit ", false},
      {"@[`{", "`{@[", false},    // 0x40/0x60 and 0x5B/0x7B are not letters
      {"a@", "A`", false},
      {"Z[", "z[", true},
      {"\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89", true},     // E acute, both cases
      {"\xce\xa3\xce\xb1", "\xcf\x83\xce\x91", true},     // Greek sigma, alpha
      {"\xc3\x97", "\xc3\xb7", false},                  // times and division signs
      {"K", "\xe2\x84\xaa", zv::StrCmpI(u"K", u"\u212A") == 0},  // Kelvin sign: as the table says
  };
  for (const Case& c : cases) {
    const std::u16string a = W(c.a), b = W(c.b);
    EXPECT_EQ(zv::EqualsI(a, b), c.equal) << c.a << " / " << c.b;
    // Swapped arguments must give the same answer, so folding may not be applied to one side only.
    EXPECT_EQ(zv::EqualsI(b, a), c.equal) << c.b << " / " << c.a;
    // Ties EqualsI to StrCmpI. The size test is part of the rule: two texts that compare as 0 but
    // differ in length do not count as equal.
    EXPECT_EQ(zv::EqualsI(a, b), a.size() == b.size() && zv::StrCmpI(a, b) == 0) << c.a << " / " << c.b;
  }
}

TEST(Strings, AppendUtf16AsUtf8StaysInItsRoom) {
  const std::u16string wide = u"\u20AC\uFFFD\U0001F600" + std::u16string(1, char16_t(0xD800)) + u"\u00E9a";
  std::string out = "ID:";
  // Three bytes a unit is enough for any input: a pair needs 4 bytes for its 2 units. Here 21
  // bytes are reserved for the 16 that get written.
  out.reserve(out.size() + 3 * wide.size());
  // Taken after reserve, which may itself move the string. An equal pointer after the append then
  // means that no reallocation happened in between.
  const char* before = out.data();
  zv::AppendUtf16AsUtf8(out, wide);
  EXPECT_EQ(out.data(), before);
  EXPECT_EQ(out, "ID:\xE2\x82\xAC\xEF\xBF\xBD\xF0\x9F\x98\x80\xEF\xBF\xBD\xC3\xA9" "a");
  EXPECT_EQ(out.substr(3), zv::Utf16ToUtf8(wide));
}

// ASCII goes over several units at a time: a character that is not ASCII,
// or a lone surrogate, at any place of a text of any length around the step
// comes out as itself (U+FFFD for the surrogate), the ASCII around it too.
TEST(Strings, Utf16ToUtf8AroundEveryPlaceOfAnAsciiRun) {
  struct Odd {
    char16_t unit;
    const char* utf8;
  };
  // U+0080 is the first unit past ASCII. U+0100 has a zero low byte, so a check that looked at the
  // low byte alone would mistake it for ASCII.
  const Odd odds[] = {{u'\u00E9', "\xC3\xA9"}, {u'\u0080', "\xC2\x80"}, {u'\u20AC', "\xE2\x82\xAC"},
                      {char16_t(0xDC00), "\xEF\xBF\xBD"}, {u'\u0100', "\xC4\x80"}};
  for (size_t length = 1; length <= 11; ++length)
    for (size_t at = 0; at < length; ++at)
      for (const Odd& odd : odds) {
        std::u16string wide;
        std::string expected;
        for (size_t i = 0; i < length; ++i) {
          // The letter at the odd place is skipped, not shifted: length 5 with at 2 gives a, b,
          // the odd unit, d, e. A lost or doubled neighbour therefore shows in the comparison.
          if (i == at) {
            wide += odd.unit;
            expected += odd.utf8;
          } else {
            wide += static_cast<char16_t>(u'a' + i);
            expected += static_cast<char>('a' + i);
          }
        }
        EXPECT_EQ(zv::Utf16ToUtf8(wide), expected) << "length " << length << ", at " << at << ", unit "
                                                   << static_cast<unsigned>(odd.unit);
      }
  // 0x7F is the highest ASCII value and must be passed through as itself; it stands ninth, after
  // eight letters.
  EXPECT_EQ(zv::Utf16ToUtf8(u"abcdefgh\u007F"), "abcdefgh\x7F");
}

// The other way: a character that is not ASCII, or a byte sequence that is
// no character, at any place of an ASCII run of any length around the
// eight-byte step comes out as itself (U+FFFD for each maximal bad part),
// the ASCII around it too.
TEST(Strings, Utf8ToUtf16AroundEveryPlaceOfAnAsciiRun) {
  struct Odd {
    const char* utf8;
    std::u16string units;
  };
  // The bad rows differ in how many U+FFFD they yield. E2 82 is the valid beginning of a cut-off
  // character and counts as one part; ED A0 80 counts as three, FF C3 as two. The letters that
  // follow are ASCII, so they cannot complete a cut-off sequence.
  const Odd odds[] = {{"\xC3\xA9", u"\u00E9"},
                      {"\xE2\x82\xAC", u"\u20AC"},
                      {"\xF0\x9F\x98\x80", u"\U0001F600"},
                      {"\x80", u"\uFFFD"},
                      {"\xE2\x82", u"\uFFFD"},
                      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      {"\xFF\xC3", u"\uFFFD\uFFFD"}};
  // Up to 19 bytes covers two full eight-byte steps and a remainder of three, with the odd
  // sequence at the start, in the middle or at the end of each.
  for (size_t length = 1; length <= 19; ++length)
    for (size_t at = 0; at < length; ++at)
      for (const Odd& odd : odds) {
        std::string narrow;
        std::u16string expected;
        for (size_t i = 0; i < length; ++i) {
          if (i == at) {
            narrow += odd.utf8;
            expected += odd.units;
          } else {
            narrow += static_cast<char>('a' + i);
            expected += static_cast<char16_t>(u'a' + i);
          }
        }
        EXPECT_EQ(zv::Utf8ToUtf16(narrow), expected) << "length " << length << ", at " << at << ", bytes "
                                                     << odd.utf8;
      }
  EXPECT_EQ(zv::Utf8ToUtf16("abcdefghijklmnop\x7F"), u"abcdefghijklmnop\u007F");
}

// ---------------------------------------------------------------------------
// Formatting

struct FormatRow {
  // Holds __LINE__ of the row, since inside the loop a failure would otherwise point at the shared
  // check.
  int line;
  std::u16string expected;
  std::function<int(WCHAR*, int)> run;
};

// The lambda captures nothing, so the arguments of a row must be constants or have static storage;
// a plain local will not compile.
#define WROW(expected, ...) \
  FormatRow { __LINE__, expected, [](WCHAR* b, int n) { return wnsprintfW(b, n, __VA_ARGS__); } }

TEST(WideFormat, Conversions) {
  int untouched = 7;
  static int* nptr;
  // The static pointer lets the captureless lambda of the %n row reach the local. It is set on
  // each run of the test because the local's address may change.
  nptr = &untouched;
  // Some rows worth tracing: %hd keeps the low 16 bits, so 65537 prints as 1; %.0d prints nothing
  // for 0; a negative * width means left-aligned, so -4 and 7 give "7   "; infinity is padded with
  // spaces despite the zero flag; an unknown conversion such as %y prints its letter. In the wide
  // functions %s takes wide text and %S narrow text, the latter decoded through the ANSI code
  // page.
  const FormatRow rows[] = {
      WROW(u"42", u"%d", 42),
      WROW(u"   42|42   |", u"%5d|%-5d|", 42, 42),
      WROW(u"-0042 +5  5", u"%05d %+d % d", -42, 5, 5),
      WROW(u"007||-2147483648", u"%.3d|%.0d|%d", 7, 0, INT32_MIN),
      WROW(u"  042| -042", u"%05.3d|%05.3d", 42, -42),  // a precision turns the zero flag off
      WROW(u"4294967295 ff 0XFF 010", u"%u %x %#X %#o", -1, 255, 255, 8),
      WROW(u"1 -5 -1234567890123", u"%hd %ld %lld", 65537, static_cast<LONG>(-5), -1234567890123LL),
      WROW(u"18446744073709551615 123456789abc 5", u"%I64u %I64x %zu", 18446744073709551615ULL,
           0x123456789ABCULL, static_cast<size_t>(5)),
      WROW(u"0000000000001234", u"%p", reinterpret_cast<void*>(0x1234)),
      WROW(u"   42|1   |7   |ab", u"%*d|%-*d|%*d|%.*s", 5, 42, 4, 1, -4, 7, 2, u"abcdef"),
      WROW(u"wide wide narrow narrow", u"%s %ls %S %hs", u"wide", u"wide", "narrow", "narrow"),
      WROW(u"(null)|      right|left  |abc", u"%s|%11s|%-6s|%.3S", static_cast<WCHAR*>(nullptr), u"right",
           u"left", "abcdef"),
      WROW(u"caf\u00E9", u"%S", "caf\xE9"),
      WROW(u"Z\u65E5n n  x", u"%c%c%C %hc%3c", u'Z', 0x65E5, 'n', 'n', u'x'),
      WROW(u"1.500000 3.14 1.234568e+04 0.0001", u"%f %.2f %e %g", 1.5, 3.14159, 12345.678, 0.0001),
      WROW(u"-003.142 +2.0   1.00E+02|  inf", u"%08.3f %+.1f %10.2E|%05f", -3.14159, 2.0, 100.0, HUGE_VAL),
      WROW(u"100% y", u"100%% %y"),
      WROW(u"a=1 (b)", u"%s=%d (%S)", u"a", 1, "b"),
      WROW(u"5", u"%n%d", nptr, 5),
  };
  for (const FormatRow& r : rows) {
    WCHAR buf[128];
    int n = r.run(buf, 128);
    EXPECT_EQ(std::u16string(buf), r.expected) << "row at line " << r.line;
    // The return value counts units without the NUL, so it must equal the length of the expected
    // text.
    EXPECT_EQ(n, static_cast<int>(r.expected.size())) << "row at line " << r.line;
  }
  EXPECT_EQ(untouched, 7);  // %n never writes
}

struct NarrowRow {
  int line;
  std::string expected;
  std::function<int(char*, int)> run;
};

#define AROW(expected, ...) \
  NarrowRow { __LINE__, expected, [](char* b, int n) { return wnsprintfA(b, n, __VA_ARGS__); } }

TEST(NarrowFormat, WideArgumentsAndWindowsSizes) {
  // In the narrow functions the meaning is turned round: %s is narrow and %S wide, while %ls and
  // %ws are wide as well. The rows run before the override below because 0xE9 and the '?' for
  // U+65E5 rely on code page 1252.
  const NarrowRow rows[] = {
      AROW("narrow wide wide wide", "%s %S %ls %ws", "narrow", u"wide", u"wide", u"wide"),
      AROW("\xE9|\xE9", "%C|%lc", 0xE9, 0xE9),
      AROW("-5 4294967295 -9", "%ld %lu %I64d", static_cast<LONG>(-5), 0xFFFFFFFFu, -9LL),
      AROW("caf? 7", "%S %d", u"caf\u65E5", 7),
  };
  for (const NarrowRow& r : rows) {
    char buf[128];
    int n = r.run(buf, 128);
    EXPECT_EQ(std::string(buf), r.expected) << "row at line " << r.line;
    EXPECT_EQ(n, static_cast<int>(r.expected.size())) << "row at line " << r.line;
  }
  // Under a double-byte ANSI code page a precision never splits a character.
  zv::settings::ScopedSetting acp("AnsiCodePage", "932");
  char buf[32];
  // The precision counts output bytes. Each character takes two, so %.3S has room for the first
  // one and drops the second whole, and %.1S prints nothing.
  wsprintfA(buf, "%S|%.3S|%.1S|", u"\u65E5\u672C", u"\u65E5\u672C", u"\u65E5");
  EXPECT_EQ(std::string(buf), "\x93\xFA\x96\x7B|\x93\xFA||");
}

TEST(WideFormat, TruncationAlwaysTerminatesAndStaysInTheBuffer) {
  WCHAR buf[16];
  // Run again before a new group of checks so that marks overwritten by the earlier calls are back
  // in place.
  auto fill = [&] {
    for (WCHAR& c : buf) c = u'#';
  };

  fill();
  // A size of 5 leaves room for four characters and the NUL, and the cut is reported as -1. With 9
  // the same text fits exactly and its length, 8, is returned.
  EXPECT_EQ(wnsprintfW(buf, 5, u"%s", u"abcdefgh"), -1);
  EXPECT_EQ(std::u16string(buf), u"abcd");
  EXPECT_EQ(buf[5], u'#');
  EXPECT_EQ(wnsprintfW(buf, 9, u"%s", u"abcdefgh"), 8);

  fill();
  EXPECT_EQ(StringCchPrintfW(buf, 4, u"%d", 12345), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(buf), u"123");
  EXPECT_EQ(buf[4], u'#');
  EXPECT_EQ(StringCchPrintfW(buf, 6, u"%d", 12345), S_OK);
  // With no room even for a NUL the call is refused as a bad parameter, which is a different
  // result from truncation.
  EXPECT_EQ(StringCchPrintfW(buf, 0, u"%d", 1), STRSAFE_E_INVALID_PARAMETER);

  // A huge width is cut at the buffer without building the whole text.
  fill();
  // Seven spaces of padding and the NUL fill the eight units, so the digit itself is not reached.
  EXPECT_EQ(StringCchPrintfW(buf, 8, u"%2000000000d", 1), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(buf), u"       ");
  // The 16 wide units are reused as 32 bytes; the size passed, 8, is in chars.
  EXPECT_EQ(StringCchPrintfA(reinterpret_cast<char*>(buf), 8, "%.999999999f", 1.0), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), "1.00000");

  // wsprintf stops at 1024 characters with the NUL.
  std::vector<WCHAR> big(1100, u'#');
  std::u16string longArg(2000, u'x');
  // wsprintfW gets no buffer size, so callers must provide 1024 units. The vector is larger so
  // that slot 1024, the first past the limit, can be examined.
  EXPECT_EQ(wsprintfW(big.data(), u"%s", longArg.c_str()), 1023);
  EXPECT_EQ(big[1023], 0);
  EXPECT_EQ(big[1024], u'#');
}

TEST(WideFormat, StringCchCopyCatLength) {
  WCHAR buf[8];
  EXPECT_EQ(StringCchCopyW(buf, 8, u"1234567"), S_OK);
  // Truncation is an error, yet the buffer still holds the terminated part that fits.
  EXPECT_EQ(StringCchCopyW(buf, 8, u"12345678"), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(buf), u"1234567");

  StringCchCopyW(buf, 8, u"ab");
  // Two units are in use and one is kept for the NUL, so five of the eight new characters are
  // added.
  EXPECT_EQ(StringCchCatW(buf, 8, u"cdefghij"), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(buf), u"abcdefg");
  StringCchCopyW(buf, 8, u"ab");
  EXPECT_EQ(StringCchCatW(buf, 8, u"cd"), S_OK);
  EXPECT_EQ(std::u16string(buf), u"abcd");
  // A stop caused by the count of 2 is success, not truncation.
  EXPECT_EQ(StringCchCopyNW(buf, 8, u"abcdef", 2), S_OK);
  EXPECT_EQ(std::u16string(buf), u"ab");

  WCHAR unterminated[4] = {u'a', u'b', u'c', u'd'};
  // No NUL lies within the 4 units, so there is no end to append to and the call fails without
  // looking further.
  EXPECT_EQ(StringCchCatW(unterminated, 4, u"x"), STRSAFE_E_INVALID_PARAMETER);
  // Starts at 99 so that the zero below proves that the failing call stored it.
  size_t len = 99;
  EXPECT_EQ(StringCchLengthW(unterminated, 4, &len), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(StringCchLengthW(u"abc", 4, &len), S_OK);
  EXPECT_EQ(len, 3u);
  EXPECT_EQ(StringCchLengthW(nullptr, 4, &len), STRSAFE_E_INVALID_PARAMETER);

  char a[4];
  EXPECT_EQ(StringCbCopyA(a, sizeof a, "abcd"), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(a), "abc");
  // The Cb functions take bytes: sizeof buf is 16, which is 8 units, exactly seven digits and the
  // NUL.
  EXPECT_EQ(StringCbPrintfW(buf, sizeof buf, u"%s", u"1234567"), S_OK);
}

}  // namespace
