// The index-tab settings by name through `zvhost settings`: the tab list,
// the tab text and the custom stock, set, saved and read back by a later
// command in the forms they are given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_run.h"

namespace {

using hosttest::Host;
using hosttest::Result;

std::string Get(const std::string& printer, const char* name) {
  Result r = Host({"settings", printer, "get", name});
  EXPECT_EQ(r.code, 0) << r.err;
  return r.out;
}

TEST(ZvHostIndexTabs, SetSaveAndReadBack) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Index Tabs";
  ASSERT_EQ(Host({"add-printer", printer, "--port", "FILE:"}).code, 0);

  struct Case {
    const char* name;
    const char* value;
    const char* shown;  // null: refused
  } cases[] = {
      {"index-tabs", "2;1,1,1,Intro|Part one;2,1,2,Results", "2;1,1,1,Intro|Part one;2,1,2,Results"},
      // A position past the stock's five tabs becomes automatic (0).
      {"index-tabs", "2;3,2,6,A||C", "2;3,2,0,A||C"},
      {"index-tabs", "0", "0;3,2,0,A||C"},  // off: the list stays
      {"index-tabs", "6", nullptr},
      {"index-tabs", "2;1,5,1,x", nullptr},
      {"index-tabs", "2;1,1,1,a|b|c|d", nullptr},
      {"index-tab-text", "Arial,4,255,14,2,3,0.2,0.1", "Arial,4,255,14,2,3,0.2,0.1"},
      // Clamped in centimetres: size 1 to 72, shift and spacing 0 to 0.4.
      {"index-tab-text", "Times New Roman,3,0,100,9,7,1,-1", "Times New Roman,0,0,72,1,2,0.4,0"},
      {"index-tab-text", "Arial,0,0,12", nullptr},
      {"index-tab-stock", "12,9,1,0.5,1.2,1.27", "12,9,1,0.5,1.2,1.27"},
      {"index-tab-stock", "20,5,-1,3,0.5,0", "15,1,0,2,0.5,0.1"},
      {"index-tab-stock", "1,1,x,0,0,1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    Result r = Host({"settings", printer, "set", c.name, c.value, "save"});
    if (!c.shown) {
      EXPECT_EQ(r.code, 1);
      continue;
    }
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Get(printer, c.name), std::string(c.name) + " = " + c.shown + "\n");
  }

  // The stock of a preset has no custom record.
  ASSERT_EQ(Host({"settings", printer, "set", "index-tabs", "3", "save"}).code, 0);
  Result stock = Host({"settings", printer, "get", "index-tab-stock"});
  EXPECT_EQ(stock.code, 1);
  EXPECT_NE(stock.err.find("error 129"), std::string::npos) << stock.err;
}

TEST(ZvHostIndexTabs, FiftyTabsOfFullLinesRoundTrip) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Index Tabs Full";
  ASSERT_EQ(Host({"add-printer", printer, "--port", "FILE:"}).code, 0);
  std::string value = "1";
  std::string expected = "1";
  for (int i = 1; i <= 50; ++i) {
    std::string lines[3];
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 260; ++c) lines[k] += static_cast<char>('a' + (i + k + c) % 26);
    // The last line: 260 characters of which the last is past the ASCII range.
    lines[2].resize(258);
    lines[2] += "\xC3\xA9";
    const std::string entry =
        std::to_string(i) + "," + std::to_string(i % 4 + 1) + "," + std::to_string(i % 3) + "," + lines[0] + "|" + lines[1] + "|" + lines[2];
    value += ";" + entry;
    expected += ";" + entry;
  }
  ASSERT_EQ(Host({"settings", printer, "set", "index-tab-stock", "3,1,1,0,1,1", "set", "index-tabs", value, "save"}).code, 0);
  EXPECT_EQ(Get(printer, "index-tabs"), "index-tabs = " + expected + "\n");
  // A line of 261 characters and a 51st tab are refused.
  Result r = Host({"settings", printer, "set", "index-tabs", "1;1,1,1," + std::string(261, 'x')});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("260 characters"), std::string::npos) << r.err;
  r = Host({"settings", printer, "set", "index-tabs", value + ";51,1,1,x"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("at most 50"), std::string::npos) << r.err;
}

}  // namespace
