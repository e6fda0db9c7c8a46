#include "framework/pjl_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PjlCase {
  std::string text;
  int valid;
};

TEST(PjlText, QuotedStringTestRefusesControlBytesAndQuotes) {
  const PjlCase cases[] = {
      {"", 1},
      {"Report 2026.pdf", 1},
      {"back\\slash; semi", 1},   // only control bytes and quotes are refused
      {"\x7f", 1},                // DEL is not below 32
      {"\x80\xff\xe3\x81\x82", 1},  // bytes from 0x80 on pass (UTF-8, DBCS)
      {" ", 1},
      {"a\"b", 0},
      {"\"", 0},
      {"line\r\n@PJL SET X=1", 0},
      {"\x01", 0},
      {"tab\there", 0},
      {"\x1f", 0},
      {"end\x1b", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CPTPCSupport::IsValidPJLString(c.text.c_str()), c.valid) << c.text;
    EXPECT_EQ(CPTPCSupport::IsValidPJLString(c.text.data(), c.text.size()), c.valid) << c.text;
  }
  EXPECT_EQ(CPTPCSupport::IsValidPJLString(nullptr), 1);
}

TEST(PjlText, BoundedTestStopsAtTheFieldEndOrTheTerminator) {
  // An unterminated field: the quote after the field must not be seen.
  const char field[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
  const char withQuoteAfter[8] = {'a', 'b', 'c', 'd', 'e', 'f', '"', 0};
  EXPECT_EQ(CPTPCSupport::IsValidPJLString(field, sizeof field), 1);
  EXPECT_EQ(CPTPCSupport::IsValidPJLString(withQuoteAfter, 6), 1);
  EXPECT_EQ(CPTPCSupport::IsValidPJLString(withQuoteAfter, 7), 0);
  // Bytes after the terminator are not part of the text.
  const char afterZero[4] = {'a', 0, '"', 0};
  EXPECT_EQ(CPTPCSupport::IsValidPJLString(afterZero, sizeof afterZero), 1);
}

TEST(PjlText, CutAtBlankEndsAtTheFirstBlank) {
  const std::pair<std::string, std::string> cases[] = {
      {"1234 5678", "1234"}, {"nospace", "nospace"}, {" lead", ""},
      {"", ""},              {"a  b", "a"},          {"tab\tkept", "tab\tkept"},
  };
  for (const auto& [in, out] : cases) {
    std::string buf = in;
    char* r = CHDDUBOXDlg::CutAtBlank(buf.data());
    EXPECT_EQ(r, buf.data());
    EXPECT_STREQ(r, out.c_str()) << in;
  }
  EXPECT_EQ(CHDDUBOXDlg::CutAtBlank(nullptr), nullptr);
}

TEST(PjlText, IsAllDigits) {
  const std::pair<std::string, int> cases[] = {
      {"0123456789", 1}, {"", 1}, {"12a", 0}, {" 12", 0}, {"-1", 0}, {"1.5", 0}, {"\xb2", 0},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CHDDUBOXDlg::IsAllDigits(in.c_str()), out) << in;
  EXPECT_EQ(CHDDUBOXDlg::IsAllDigits(nullptr), 1);
}

}  // namespace
