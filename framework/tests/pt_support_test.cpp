/*
 * Exercises the CPTPCSupport helpers for Base64, private blocks behind a DEVMODE, code pages,
 * bounded string conversion and UTF-8 job names. The Base64 tests draw reproducible input from
 * Bytes and send it through Encode, which sizes the buffer, checks the result and the terminator,
 * and hands back the bare text for comparison. DevModeWithBlocks lays out a private area by hand,
 * so that a test can damage a single header before the search runs. Settings that the code under
 * test reads are replaced through ScopedSetting and hold until the end of the enclosing scope, so
 * they must be made before the calls that depend on them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/pjl_text.h"
#include "framework/private_block.h"
#include "platform/devmode.h"
#include "platform/settings.h"
#include "platform/strings.h"

namespace {

std::string Encode(const std::vector<BYTE>& bytes, DWORD flags, int* result = nullptr) {
  // GetBase64Length leaves out the terminator, hence the extra character here. It is an upper
  // bound, not the exact length: for 57 bytes and flags 0 it says 80, while the text has 78
  // characters.
  DWORD cch = CPTPCSupport::GetBase64Length(static_cast<DWORD>(bytes.size()), flags);
  std::string text(cch + 1, '#');
  // Goes in as the capacity including the terminator and comes back as the text length without it,
  // so text[n] below must be the zero that EncodeBase64 wrote over a '#'.
  DWORD n = cch + 1;
  const BYTE none = 0;  // an empty text still needs a byte pointer
  int r = CPTPCSupport::EncodeBase64(bytes.empty() ? &none : bytes.data(), static_cast<DWORD>(bytes.size()),
                                     text.data(), &n, flags);
  if (result) *result = r;
  EXPECT_EQ(r, 1);
  EXPECT_EQ(text[n], '\0');
  text.resize(n);
  return text;
}

std::vector<BYTE> Bytes(size_t n) {
  std::vector<BYTE> b(n);
  // Gives 3, 10, 17 and so on, modulo 256. As 7 is odd, 256 bytes in a row all differ, so a lost
  // or swapped byte shows in a comparison.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(i * 7 + 3);
  return b;
}

TEST(PTSupportBase64, KnownTexts) {
  struct Row {
    std::string in;
    DWORD flags;
    std::string out;
  };
  // Flag 1 drops the "=" padding and flag 2 the line breaks. "f" is 0x66, bits 011001 10, which
  // fill up to 25 and 32, hence "Zg". FF FE gives 63, 63 and 56, hence "//4" and one "=". A text
  // shorter than a full line gets no break even with flags 0.
  const Row rows[] = {
      {"f", 2, "Zg=="},     {"fo", 2, "Zm8="},   {"foo", 2, "Zm9v"}, {"foobar", 2, "Zm9vYmFy"},
      {"f", 3, "Zg"},       {"fo", 3, "Zm8"},    {"f", 0, "Zg=="},   {"", 0, ""},
      {"", 2, ""},          {"\xFF\xFE", 2, "//4="},
  };
  for (const Row& r : rows) {
    std::vector<BYTE> b(r.in.begin(), r.in.end());
    EXPECT_EQ(Encode(b, r.flags), r.out) << r.in << " " << r.flags;
  }
}

TEST(PTSupportBase64, LengthsAndLineBreaks) {
  // 57 bytes: 76 characters and, without flag 2, one CR LF after them.
  std::string t = Encode(Bytes(57), 0);
  EXPECT_EQ(t.size(), 78u);
  EXPECT_EQ(t.substr(76), "\r\n");
  EXPECT_EQ(Encode(Bytes(57), 2).size(), 76u);
  // The first 57 bytes fill a line of 76 characters, then come CR LF and one last byte as four
  // characters: 76 + 2 + 4 = 82. No break follows the short last line.
  t = Encode(Bytes(58), 0);
  EXPECT_EQ(t.substr(76, 2), "\r\n");
  EXPECT_EQ(t.size(), 82u);
  EXPECT_EQ(t.substr(78), t.substr(78, 2) + "==");
  // The snapshot of a 10392-byte DEVMODE: one padded line of 13856 characters.
  t = Encode(Bytes(10392), 2);
  EXPECT_EQ(t.size(), 13856u);
  // 10392 bytes are exactly 3464 groups of three, so no padding is needed. One byte less leaves a
  // group of two bytes and one "=", two less a single byte and "==".
  EXPECT_EQ(t.find_first_of("\r\n="), std::string::npos);
  EXPECT_EQ(Encode(Bytes(10391), 2).substr(13852).back(), '=');
  EXPECT_EQ(Encode(Bytes(10390), 2).substr(13852, 4).substr(2), "==");

  struct Row {
    DWORD n, flags, length;
  };
  // Without flag 2 the estimate adds two for a break even where the text gets none: 0 bytes give
  // 2, 1 byte gives 4 + 2, and 57 bytes give 76 + 4. Flag 1 does not lower it. 0x1FFFFFFF bytes
  // are 178956971 groups of four characters. The two largest sizes are answered with 0 instead of
  // a wrapped length.
  const Row rows[] = {{0, 0, 2},     {0, 2, 0},       {1, 0, 6},          {1, 1, 6},          {1, 2, 4},
                      {57, 0, 80},   {57, 2, 76},     {10392, 2, 13856},  {0x1FFFFFFF, 2, 715827884},
                      {0x20000000, 0, 0}, {0xFFFFFFFF, 2, 0}};
  for (const Row& r : rows) EXPECT_EQ(CPTPCSupport::GetBase64Length(r.n, r.flags), r.length) << r.n;
}

TEST(PTSupportBase64, EncodeRefusesShortBuffersAndNulls) {
  std::vector<BYTE> b = Bytes(10);
  char text[32];
  std::memset(text, '#', sizeof text);
  // Ten bytes need four groups, 16 characters, so n is 15 here. The call has to fail before it
  // writes, which the untouched '#' at the start shows.
  DWORD n = CPTPCSupport::GetBase64Length(10, 2) - 1;
  EXPECT_EQ(CPTPCSupport::EncodeBase64(b.data(), 10, text, &n, 2), 0);
  EXPECT_EQ(text[0], '#');
  EXPECT_EQ(CPTPCSupport::EncodeBase64(nullptr, 10, text, &n, 2), 0);
  EXPECT_EQ(CPTPCSupport::EncodeBase64(b.data(), 10, nullptr, &n, 2), 0);
  EXPECT_EQ(CPTPCSupport::EncodeBase64(b.data(), 10, text, nullptr, 2), 0);
}

TEST(PTSupportBase64, DecodeSkipsBreaksAndCountsPastTheBuffer) {
  const std::vector<BYTE> b = Bytes(200);
  const std::string withBreaks = Encode(b, 0);
  const std::string oneLine = Encode(b, 2);
  ASSERT_NE(withBreaks.find("\r\n"), std::string::npos);
  for (const std::string& text : {withBreaks, oneLine}) {
    std::vector<BYTE> out(200);
    // cb carries the capacity in and the decoded length out. It has to be set again before each
    // call, since the call overwrites it.
    DWORD cb = 200;
    EXPECT_EQ(CPTPCSupport::DecodeBase64(text.c_str(), static_cast<DWORD>(text.size()), out.data(), &cb), 1);
    EXPECT_EQ(cb, 200u);
    EXPECT_EQ(out, b);
    // One byte too small: 0, the full length, nothing past the buffer.
    std::vector<BYTE> small(200, 0xEE);
    cb = 199;
    EXPECT_EQ(CPTPCSupport::DecodeBase64(text.c_str(), static_cast<DWORD>(text.size()), small.data(), &cb), 0);
    EXPECT_EQ(cb, 200u);
    // With a capacity of 199 this is the first byte outside the buffer, so it must keep its fill
    // value even though decoding goes on counting to 200.
    EXPECT_EQ(small[199], 0xEE);
    cb = 0;
    // Measuring call: a null buffer of capacity 0 returns 0 like a short one, yet cb receives the
    // full length needed for the next call.
    EXPECT_EQ(CPTPCSupport::DecodeBase64(text.c_str(), static_cast<DWORD>(text.size()), nullptr, &cb), 0);
    EXPECT_EQ(cb, 200u);
  }
  // The text ends at its given length or its first zero byte.
  BYTE out[8] = {};
  DWORD cb = 8;
  // The nine characters include the embedded zero. Decoding stops there, so "YmFy" adds nothing
  // and three bytes remain.
  EXPECT_EQ(CPTPCSupport::DecodeBase64("Zm9v\0YmFy", 9, out, &cb), 1);
  EXPECT_EQ(cb, 3u);
  cb = 8;
  // "Ym" carries 12 bits, enough for one whole byte; the four bits left over produce no output.
  EXPECT_EQ(CPTPCSupport::DecodeBase64("Zm9vYmFy", 6, out, &cb), 1);
  EXPECT_EQ(cb, 4u);  // "Zm9v" + "Ym": 3 + 1
  EXPECT_EQ(CPTPCSupport::DecodeBase64(nullptr, 4, out, &cb), 0);
  const std::pair<char, int> chars[] = {{'A', 0}, {'Z', 25}, {'a', 26}, {'z', 51}, {'0', 52},
                                        {'9', 61}, {'+', 62}, {'/', 63}, {'=', -1}, {'-', -1}};
  for (const auto& [c, v] : chars) EXPECT_EQ(CPTPCSupport::DecodeBase64Char(c), v) << c;
}

TEST(PTSupportBase64, RoundTripOverSizes) {
  // Sizes 0 to 199 cover the three possible remainders of a group and texts of several lines. The
  // output has one spare byte, so it is never empty and a surplus decoded byte would show in cb.
  for (size_t n = 0; n < 200; ++n) {
    for (DWORD flags : {0u, 1u, 2u, 3u}) {
      const std::vector<BYTE> b = Bytes(n);
      const std::string t = Encode(b, flags);
      std::vector<BYTE> out(n + 1);
      DWORD cb = static_cast<DWORD>(n + 1);
      EXPECT_EQ(CPTPCSupport::DecodeBase64(t.c_str(), static_cast<DWORD>(t.size()), out.data(), &cb), 1);
      ASSERT_EQ(cb, n) << flags;
      out.resize(n);
      EXPECT_EQ(out, b) << n << " " << flags;
    }
  }
}

// A DEVMODE with a private area built from blocks (id, sub-id, size).
struct DevModeWithBlocks {
  // Holds the DEVMODEW and the private area right behind it. dm() and the block headers point into
  // this vector, so it must not be resized while they are in use.
  std::vector<BYTE> bytes;
  DEVMODEW* dm() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  DevModeWithBlocks(std::vector<std::tuple<WORD, WORD, DWORD>> blocks, DWORD extraSlack = 0) {
    DWORD area = extraSlack;
    // A block of size 0 still takes 16 bytes of room while its header keeps the 0. That leaves a
    // place for a later block, which the walk must not reach.
    for (auto& [id, sub, size] : blocks) area += size ? size : 16;
    bytes.assign(sizeof(DEVMODEW) + area, 0);
    dm()->dmSize = sizeof(DEVMODEW);
    // dmDriverExtra is a WORD, so the blocks and the slack together have to stay below 64 KB.
    dm()->dmDriverExtra = static_cast<WORD>(area);
    DWORD at = 0;
    for (auto& [id, sub, size] : blocks) {
      auto* h = reinterpret_cast<PrivateBlockHeader*>(bytes.data() + sizeof(DEVMODEW) + at);
      h->dwSignature = kPrivateBlockSignature;
      h->wMainID = id;
      h->wSubID = sub;
      h->wVersion = kPrivateBlockVersion;
      h->dwSize = size;
      at += size ? size : 16;
    }
  }
  // Counts from the start of the private area, not from the start of the DEVMODE.
  DWORD Offset(const PrivateBlockHeader* h) {
    return static_cast<DWORD>(reinterpret_cast<const BYTE*>(h) - bytes.data() - sizeof(DEVMODEW));
  }
};

TEST(PTSupportPrivateData, FindsWithinTheAreaOnly) {
  // Plug-in block ids (above the driver's fixed ones) keep their own sizes.
  constexpr WORD kA = 61000, kB = 61001;
  {
    DevModeWithBlocks d({{kA, 0, 32}, {kB, 3, 48}, {kB, 4, 24}});
    PrivateBlockHeader* h = CPTPCSupport::FindPrivateData(d.dm(), kB, 4);
    ASSERT_NE(h, nullptr);
    // The blocks of 32 and 48 bytes come first, so the match lies at 80. The middle block has the
    // same main id, so the sub-id must be compared as well.
    EXPECT_EQ(d.Offset(h), 80u);
    EXPECT_EQ(CPTPCSupport::FindPrivateData(d.dm(), kB, 5), nullptr);
  }
  {
    // A block of size 0 ends the walk even when a later block would match.
    DevModeWithBlocks d({{kA, 0, 32}, {kA, 1, 0}, {kB, 0, 32}});
    EXPECT_EQ(CPTPCSupport::FindPrivateData(d.dm(), kB, 0), nullptr);
  }
  {
    // A block claiming more than the area holds is never handed out.
    DevModeWithBlocks d({{kA, 0, 32}, {kB, 0, 32}});
    // The second header starts at offset 32 of a 64-byte area, so the header itself is in reach
    // and its claimed size alone rules it out.
    reinterpret_cast<PrivateBlockHeader*>(d.bytes.data() + sizeof(DEVMODEW) + 32)->dwSize = 0x7FFFFFF0;
    EXPECT_EQ(CPTPCSupport::FindPrivateData(d.dm(), kB, 0), nullptr);
    // And a wrong signature stops the walk.
    DevModeWithBlocks e({{kA, 0, 32}, {kB, 0, 32}});
    reinterpret_cast<PrivateBlockHeader*>(e.bytes.data() + sizeof(DEVMODEW) + 32)->dwSignature = 0;
    EXPECT_EQ(CPTPCSupport::FindPrivateData(e.dm(), kB, 0), nullptr);
  }
  EXPECT_EQ(CPTPCSupport::FindPrivateData(nullptr, kA, 0), nullptr);
}

TEST(PTSupportLanguage, CodePagesAndLanguage) {
  // English (0x0409, 0x0809) and Spanish (0x040A, 0x0C0A) appear with two sublanguages and give
  // the same page for both.
  const std::pair<LANGID, UINT> rows[] = {
      {0x0401, 1256}, {0x0429, 1256}, {0x0402, 1251}, {0x0419, 1251}, {0x0403, 1252}, {0x0407, 1252},
      {0x0409, 1252}, {0x0809, 1252}, {0x0C0A, 1252}, {0x0405, 1250}, {0x040E, 1250}, {0x0415, 1250},
      {0x0408, 1253}, {0x040D, 1255}, {0x0411, 932},  {0x0412, 949},  {0x041B, 852},  {0x041E, 874},
      {0x041F, 1254}, {0x0427, 1257}, {0x042A, 1258}, {0x0413, 1252}, {0x0414, 1252}, {0x0416, 1252},
      {0x041D, 1252}, {0x040B, 1252}, {0x040C, 1252}, {0x0410, 1252}, {0x040A, 1252}, {0x0406, 1252},
  };
  for (const auto& [lang, cp] : rows) EXPECT_EQ(CPTPCSupport::GetCodePage(lang), cp) << std::hex << lang;
  {
    zv::settings::ScopedSetting acp("AnsiCodePage", "936");
    EXPECT_EQ(CPTPCSupport::GetCodePage(0x0804), 936u);  // Chinese: the system's ANSI code page
  }
  zv::settings::ScopedSetting lang("UserLanguage", "0x0411");
  EXPECT_EQ(CPTPCSupport::GetUILangID(1), 0x0411);
}

TEST(PTSupportStrings, ConversionsStayWithinTheDestination) {
  zv::settings::ScopedSetting acp("AnsiCodePage", "1252");
  // Without conversion bytes widen as signed values and come back unchanged.
  WCHAR wide[8];
  CPTPCSupport::CopyString(wide, 8, "a\x80\xFF", 0, 0);
  EXPECT_EQ(std::u16string(wide), std::u16string({u'a', 0xFF80, 0xFFFF}));
  char narrow[8];
  // Narrowing undoes the sign extension: 0xFF80 comes back as 0x80 and 0xFFFF as 0xFF.
  CPTPCSupport::CopyStringToMultiByte(narrow, 8, wide, 0, 0);
  EXPECT_STREQ(narrow, "a\x80\xFF");

  struct Row {
    const char* src;
    int cp;
    size_t cch;
    std::u16string want;
  };
  // cch counts the terminator, so 4 leaves room for "abc". The emoji needs two units: with "x" and
  // the terminator that makes 4, and at 3 the pair is dropped whole.
  const Row rows[] = {
      {"abcdef", 0, 4, u"abc"},
      {"M\xFCller", 1252, 10, u"M\u00FCller"},
      {"\xC3\xA9t\xC3\xA9", 65001, 3, u"\u00E9t"},
      {"x\xF0\x9F\x98\x80y", 65001, 3, u"x"},  // a surrogate pair is not split
      {"x\xF0\x9F\x98\x80y", 65001, 4, u"x\U0001F600"},
  };
  for (const Row& r : rows) {
    WCHAR buf[16];
    for (auto& c : buf) c = u'#';
    CPTPCSupport::CopyString(buf, r.cch, r.src, 1, r.cp);
    EXPECT_EQ(std::u16string(buf), r.want) << r.src;
    // The first unit behind the stated size must still hold its fill, which proves that the
    // terminator stayed inside.
    EXPECT_EQ(buf[r.cch], u'#') << r.src;
  }
  struct Back {
    std::u16string src;
    int cp;
    size_t cb;
    std::string want;
  };
  // cb counts bytes with the terminator. In UTF-8 "M" and u-umlaut need 1 + 2 + 1 = 4, in code
  // page 1252 the umlaut is one byte and "l" fits too. The emoji takes four bytes plus the
  // terminator, so a buffer of 4 gives an empty string.
  const Back backs[] = {
      {u"abcdef", 65001, 4, "abc"},
      {u"M\u00FCller", 65001, 3, "M"},  // the two bytes of u-umlaut do not fit after "M"
      {u"M\u00FCller", 65001, 4, "M\xC3\xBC"},
      {u"M\u00FCller", 1252, 4, "M\xFCl"},
      {u"\U0001F600", 65001, 4, ""},
  };
  for (const Back& b : backs) {
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    CPTPCSupport::CopyStringToMultiByte(buf, b.cb, b.src.c_str(), 1, b.cp);
    EXPECT_EQ(std::string(buf), b.want);
    EXPECT_EQ(buf[b.cb], '#');
  }
}

TEST(PTSupportStrings, JobNamesInUtf8) {
  {
    zv::settings::ScopedSetting acp("AnsiCodePage", "932");
    CPTPCSupport s;
    char out[32];
    // "Yamada" in katakana-free kanji: U+5C71 U+7530 in code page 932.
    s.MakeJobName("\x8E\x52\x93\x63", out, sizeof out, nullptr, 1);
    EXPECT_STREQ(out, "\xE5\xB1\xB1\xE7\x94\xB0");
    // Both characters take three bytes in UTF-8, so the whole name needs 7 with its terminator and
    // 6 leaves room for the first one.
    s.MakeJobName("\x8E\x52\x93\x63", out, 6, nullptr, 1);
    EXPECT_STREQ(out, "\xE5\xB1\xB1");  // cut between characters
  }
  zv::settings::ScopedSetting acp("AnsiCodePage", "1252");
  CPTPCSupport s;
  // The destination of 3000 bytes could take all 2000 characters, so the cut at 511 does not come
  // from its size.
  std::string longName(2000, 'n');
  std::vector<char> out(3000, '#');
  s.MakeJobName(longName.c_str(), out.data(), out.size(), nullptr, 1);
  EXPECT_EQ(std::strlen(out.data()), 511u);  // the 512-character step
}

TEST(PTSupportSwitch, IsUnicodeModelDefaultsToOne) {
  // The test registry has no such value.
  EXPECT_EQ(CPTPCSupport::IsUnicodeModel(), 1);
}

}  // namespace
