// The job-time dialogs' utilities: trimming, digit fields, the text tests
// and the e-mail address check, each by a table of cases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/ui/dialog_helpers.h"
#include "platform/strings.h"

namespace {

using namespace zv::ui;

TEST(DialogUtility, TrimSpaces) {
  struct Case {
    std::u16string in;
    BYTE flag;
    std::u16string out;
    bool removed;
  };
  const Case cases[] = {
      {u"", 0, u"", false},           {u"abc", 0, u"abc", false},         {u"  abc ", 0, u"abc", true},
      {u"   ", 0, u"", true},         {u"\u3000a\u3000", 0, u"\u3000a\u3000", false},
      {u"\u3000 a \u3000", 1, u"a", true}, {u"a b", 1, u"a b", false},      {u" \u3000", 2, u"\u3000", true},
  };
  for (const Case& c : cases) {
    // The trimming works in place and needs a writable, terminated buffer; the iterators leave the
    // terminator out, so it is added by hand.
    std::vector<WCHAR> buf(c.in.begin(), c.in.end());
    buf.push_back(0);
    EXPECT_EQ(TrimSpacesW(buf.data(), c.flag), c.removed);
    EXPECT_EQ(std::u16string(buf.data()), c.out);
  }
}

TEST(DialogUtility, TrailingColonAndDigitFields) {
  // Just one colon goes, and only from the end. The fullwidth colon U+FF1A is not taken for one.
  const std::pair<std::u16string, std::u16string> colons[] = {
      {u"Name:", u"Name"}, {u"Name::", u"Name:"}, {u"a:b", u"a:b"}, {u"Name\uff1a", u"Name\uff1a"}, {u"", u""}};
  for (const auto& [in, out] : colons) {
    std::vector<WCHAR> buf(in.begin(), in.end());
    buf.push_back(0);
    StripTrailingColon(buf.data());
    EXPECT_EQ(std::u16string(buf.data()), out);
  }
  struct Digits {
    std::vector<BYTE> field;
    std::string text;
  };
  // A field byte may be a plain number 0 to 9 or an ASCII digit, even mixed: {0, 9, '7', 0} gives
  // "0970". The first byte that is neither ends the text, so {1, 10, 3, 4} gives "1" and the
  // digits behind it are dropped.
  const Digits digits[] = {{{1, 2, 3, 4}, "1234"}, {{0, 9, '7', 0}, "0970"}, {{1, 10, 3, 4}, "1"},
                           {{0x80, 1, 2, 3}, ""},  {{'0', 'x', 1, 2}, "0"}};
  for (const Digits& d : digits) {
    char out[8];
    std::memset(out, '#', sizeof(out));
    EXPECT_EQ(DigitsToText(out, d.field.data(), d.field.size()), out);
    EXPECT_EQ(std::string(out), d.text);
    // The terminator at the field's full length is there even when the text ends earlier. A field
    // of four bytes thus needs an output of five, and index 5 is left alone.
    EXPECT_EQ(out[d.field.size()], '\0');
    EXPECT_EQ(out[d.field.size() + 1], '#') << "length + 1 bytes only";
  }
}

TEST(DialogUtility, TextTests) {
  EXPECT_TRUE(IsAllDigits(""));
  EXPECT_TRUE(IsAllDigits("0123456789"));
  EXPECT_FALSE(IsAllDigits("12a"));
  EXPECT_FALSE(IsAllDigits(nullptr));
  EXPECT_TRUE(IsAllDigitsW(u"42"));
  EXPECT_FALSE(IsAllDigitsW(u"\uff14\uff12"));  // fullwidth digits are not digits here
  EXPECT_TRUE(IsAlnumAscii("abcXYZ09"));
  EXPECT_FALSE(IsAlnumAscii("ab_c"));
  EXPECT_FALSE(IsAlnumAscii("caf\xc3\xa9"));

  // Only lead bytes are judged, so this is no check for valid UTF-8. 0xE3 alone already fails,
  // while 0x80 or 0xFE ends the scan with true and hides the three-byte character behind it.
  const std::pair<const char*, bool> utf8[] = {
      {"", true},
      {"plain", true},
      {"caf\xc3\xa9", true},                 // two-byte sequences
      {"\xe3\x81\x82", false},               // three bytes
      {"a\xf0\x9f\x98\x80", false},          // four bytes
      {"\x80\xe3\x81\x82", true},            // a stray continuation byte stops the scan first
      {"\xc3", true},                        // cut short by the terminator
      {"\xe3", false},
      {"\xfe\xe3\x81\x82", true},
  };
  for (const auto& [text, ok] : utf8) EXPECT_EQ(IsUtf8Upto2Bytes(text), ok) << text;

  // Unlike the digit and two-byte tests above, an empty text fails here. One character outside the
  // accepted ranges is enough to refuse the whole text, as in "a\x7f".
  const std::pair<const char*, bool> script[] = {
      {"", false},
      {"tanaka", true},
      {"\xe7\x94\xb0\xe4\xb8\xad", true},          // CJK ideographs
      {"\xe3\x81\x9f\xe3\x81\xaa\xe3\x81\x8b", true},  // hiragana
      {"\xf0\xa0\x80\x8b", true},                  // U+2000B, CJK extension B (a surrogate pair)
      {"caf\xc3\xa9", false},                      // U+00E9
      {"a\x7f", false},
      {"\xea\xb0\x80", false},                     // Hangul
  };
  for (const auto& [text, ok] : script) EXPECT_EQ(IsExtendedScriptText(text, 1, 32), ok) << text;
  EXPECT_FALSE(IsExtendedScriptText("tanaka", 0, 32)) << "the model does not allow such texts";
  EXPECT_FALSE(IsExtendedScriptText("abcdefghi", 1, 4)) << "longer than the dialog's edit";
}

TEST(DialogUtility, EmailAddresses) {
  // 1 accepts the address, -1 means empty, -4 a space and -5 a character outside ASCII. The
  // remaining faults of form share -3: no or two at signs, an empty part, a dot at either end of a
  // part, two dots in a row, or a domain without a dot.
  const std::pair<std::u16string, INT> cases[] = {
      {u"jo@example.com", 1},     {u"", -1},                  {u"jo.example.com", -3},  {u"jo @example.com", -4},
      {u"j\u00f6@example.com", -5}, {u"@example.com", -3},    {u"jo@", -3},             {u"jo@a@example.com", -3},
      {u"jo.@example.com", -3},   {u".jo@example.com", -3},   {u"jo@example..com", -3}, {u"jo@example", -3},
      {u"jo@example.com.", -3},   {u"j.o@mail.example.com", 1},
  };
  for (const auto& [address, code] : cases) {
    EXPECT_EQ(ValidateEmailAddress(address.c_str(), 0), code) << zv::Utf16ToUtf8(address);
    EXPECT_EQ(ValidateEmailAddress2(address.c_str(), 0), code) << zv::Utf16ToUtf8(address);
  }
  // 128 and 256 characters fit their buffers; one more is refused, not cut.
  const std::u16string at128 = std::u16string(116, u'a') + u"@example.com";
  // "@example.com" has 12 characters, so 116 + 12 = 128.
  ASSERT_EQ(at128.size(), 128u);
  EXPECT_EQ(ValidateEmailAddress(at128.c_str(), 0), 1);
  // Too long an address returns -5, the same code as a character outside ASCII. At 129 characters
  // only the first function refuses, because the second has the larger buffer.
  EXPECT_EQ(ValidateEmailAddress((u"a" + at128).c_str(), 0), -5);
  EXPECT_EQ(ValidateEmailAddress2((u"a" + at128).c_str(), 0), 1);
  // 245 + 12 = 257, one more than the second function takes.
  const std::u16string at257 = std::u16string(245, u'a') + u"@example.com";
  EXPECT_EQ(ValidateEmailAddress2(at257.c_str(), 0), -5);
}

}  // namespace
