// The text reader page by page: the same pages as the whole-document read,
// in order, and an error where the bytes stop being UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_document.h"

namespace {

using Page = std::vector<std::u16string>;

std::vector<Page> PagesOneByOne(const std::string& text, const zvgdi::TextLayout& layout, std::string* pError) {
  zvgdi::TextPageReader reader(text, layout);
  std::vector<Page> pages;
  Page page;
  while (reader.Next(&page)) pages.push_back(page);
  *pError = reader.Error();
  return pages;
}

TEST(TextPageReader, GivesThePagesOfTheWholeDocument) {
  const zvgdi::TextLayout layout{10, 2};
  const struct {
    std::string text;
    std::vector<Page> pages;
  } cases[] = {
      {"", {{}}},
      {"\f", {{}}},
      {"\f\f", {{}, {}}},
      {"a\nb\nc\n", {{u"a", u"b"}, {u"c"}}},
      {"\xEF\xBB\xBFone\r\ntwo\rthree", {{u"one", u"two"}, {u"three"}}},
      {"0123456789abc\n", {{u"0123456789", u"abc"}}},
      {"a\tb\n", {{u"a       b"}}},
      {"a\fb\f", {{u"a"}, {u"b"}}},
      {"\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5",
       {{u"\u65e5\u65e5\u65e5\u65e5\u65e5", u"\u65e5"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_EQ(PagesOneByOne(c.text, layout, &error), c.pages);
    EXPECT_EQ(error, "");
    zvgdi::TextDocument doc;
    ASSERT_TRUE(zvgdi::ReadTextDocument(c.text, layout, &doc, &error));
    EXPECT_EQ(doc.pages, c.pages);
    EXPECT_TRUE(zvgdi::CheckTextDocument(c.text, &error));
  }
}

// Bytes that are not UTF-8 after a page: the pages before them come, then
// the reader stops with the byte's place, as the whole read and the check
// report it.
TEST(TextPageReader, StopsAtBytesThatAreNotUtf8) {
  const std::string text = "a\nb\nc\n\xC3\x28";
  std::string error;
  EXPECT_EQ(PagesOneByOne(text, zvgdi::TextLayout{10, 2}, &error), (std::vector<Page>{{u"a", u"b"}}));
  EXPECT_EQ(error, "invalid UTF-8 at byte 6");
  EXPECT_FALSE(zvgdi::ReadTextDocument(text, zvgdi::TextLayout{10, 2}, nullptr, &error));
  EXPECT_EQ(error, "invalid UTF-8 at byte 6");
  error.clear();
  EXPECT_FALSE(zvgdi::CheckTextDocument(text, &error));
  EXPECT_EQ(error, "invalid UTF-8 at byte 6");
}

}  // namespace
