// Long lines of the print command's text documents wrap at word
// boundaries where there is one, and at the columns where there is none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/strings.h"
#include "text_document.h"

namespace {

std::vector<std::string> Lines(const std::string& text, size_t columns) {
  zvgdi::TextLayout layout;
  layout.columns = columns;
  layout.linesPerPage = 100;
  zvgdi::TextDocument doc;
  std::string error;
  EXPECT_TRUE(zvgdi::ReadTextDocument(text, layout, &doc, &error)) << error;
  std::vector<std::string> lines;
  for (const auto& page : doc.pages)
    for (const std::u16string& line : page) lines.push_back(zv::Utf16ToUtf8(line));
  return lines;
}

TEST(TextWrap, LongLinesBreakAtWordBoundaries) {
  const struct {
    std::string text;
    size_t columns;
    std::vector<std::string> lines;
  } cases[] = {
      {"the quick brown fox", 10, {"the quick", "brown fox"}},
      {"the quick brown fox jumps", 9, {"the quick", "brown fox", "jumps"}},
      {"a verylongwordindeed", 10, {"a", "verylongwo", "rdindeed"}},
      {"abcdefghijklmno", 10, {"abcdefghij", "klmno"}},
      {"one two   three", 8, {"one two", "three"}},
      {"fits exactly", 12, {"fits exactly"}},
      {"tab\tthen words", 12, {"tab     then", "words"}},
      {"first line   \n  indented stays", 11, {"first line", "  indented", "stays"}},
      // Wide characters take two columns; without spaces they break at the
      // columns.
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 10,
       {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC", "\xE8\xAA\x9E"}},
      {"ab cdefg\xE6\x97\xA5", 8, {"ab", "cdefg\xE6\x97\xA5"}},
      {" bcdefgh\xE6\x97\xA5", 8, {" bcdefgh", "\xE6\x97\xA5"}},
      {"Hi \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5", 8, {"Hi", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.text, c.columns), c.lines) << c.text;
}

}  // namespace
