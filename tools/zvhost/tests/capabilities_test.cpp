// `zvhost capabilities` after `zvhost demo`: the demo printer's driver
// answers every index through DeviceCapabilitiesW, the paper and bin lists
// agree, and wrong printers and indexes are named.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

using hosttest::Host;
using hosttest::Result;

// Runs the capabilities command and turns its printed text into a map from index to answer, so
// that lists which must agree can be compared by number. The demo printer is created once for the
// suite and the tests only read from it. Checks on order and exact layout use the raw text,
// because the map sorts by index.
constexpr char kPrinter[] = "Morvade Demo Printer";

// A value of -1 is how DeviceCapabilities reports failure or an unsupported index.
struct Answer {
  std::string name;
  long value = 0;
  std::vector<std::string> entries;
};

// "NUMBER NAME ANSWER" lines, each with the indented entries below it.
std::map<int, Answer> Parse(const std::string& out) {
  std::map<int, Answer> answers;
  std::istringstream lines(out);
  std::string line;
  // Stays -1 until the first header line, so indented lines before it are dropped.
  int current = -1;
  while (std::getline(lines, line)) {
    if (line.rfind("  ", 0) == 0) {
      // Only the two leading spaces are removed, so quotation marks around a name stay part of the
      // entry.
      if (current >= 0) answers[current].entries.push_back(line.substr(2));
      continue;
    }
    std::istringstream fields(line);
    Answer a;
    // "33 DC_NUP 8" gives key 33, name DC_NUP and value 8. A line starting with a word would be
    // filed under key 0 and show up in the checks on the map's size.
    fields >> current >> a.name >> a.value;
    answers[current] = a;
  }
  return answers;
}

class ZvHostCapabilities : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const Result demo = Host({"demo"});
    ASSERT_EQ(demo.code, 0) << demo.err;
  }
};

TEST_F(ZvHostCapabilities, EveryIndexOfTheDemoPrinterAnswers) {
  const Result r = Host({"capabilities", kPrinter});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::map<int, Answer> answers = Parse(r.out);
  for (int index = 1; index <= 35; ++index) {
    ASSERT_EQ(answers.count(index), 1u) << "index " << index << "\n" << r.out;
    EXPECT_NE(answers.at(index).value, -1) << answers.at(index).name;
  }
  ASSERT_EQ(answers.count(1001), 1u) << r.out;
  EXPECT_EQ(answers.at(1001).name, "DC_ZV_OUTBINS");
  EXPECT_NE(answers.at(1001).value, -1);
  // Indexes 1 to 35 plus 1001 make 36, so an extra index in the output fails here.
  EXPECT_EQ(answers.size(), 36u) << r.out;

  // The leading newline ties the match to the start of a line, and the eight entries match the
  // count in the header.
  EXPECT_NE(r.out.find("\n33 DC_NUP 8\n  1\n  2\n  4\n  6\n  9\n  12\n  16\n  25\n"), std::string::npos) << r.out;
  EXPECT_EQ(answers.at(32).name, "DC_COLORDEVICE");
  EXPECT_EQ(answers.at(32).value, 1) << "a colour model";
  // The paper lists agree, and so do the bin lists.
  EXPECT_EQ(answers.at(2).name, "DC_PAPERS");
  EXPECT_GT(answers.at(2).value, 1);
  // Indexes 2, 3 and 16 are the paper numbers, sizes and names. Applications pair them by
  // position, so their counts have to be equal; 6 and 12 are the bin numbers and names, with the
  // same rule.
  EXPECT_EQ(answers.at(3).value, answers.at(2).value);
  EXPECT_EQ(answers.at(16).value, answers.at(2).value);
  EXPECT_EQ(answers.at(2).entries.size(), static_cast<size_t>(answers.at(2).value));
  EXPECT_EQ(answers.at(3).entries.size(), static_cast<size_t>(answers.at(2).value));
  EXPECT_EQ(answers.at(16).entries.size(), static_cast<size_t>(answers.at(2).value));
  EXPECT_EQ(answers.at(2).entries.back(), "256") << "the Custom entry ends the model's papers";
  EXPECT_EQ(answers.at(16).entries.back(), "\"Custom\"");
  EXPECT_GT(answers.at(6).value, 0);
  EXPECT_EQ(answers.at(12).value, answers.at(6).value);
  EXPECT_EQ(answers.at(6).entries.size(), answers.at(12).entries.size());
}

TEST_F(ZvHostCapabilities, TheIndexesGivenByNumberOrName) {
  const Result r = Host({"capabilities", kPrinter, "33", "dc_copies", "1001"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::map<int, Answer> answers = Parse(r.out);
  EXPECT_EQ(answers.size(), 3u) << r.out;
  // A match at position 0 shows that 33 was printed first, although 18 is the smaller index.
  EXPECT_EQ(r.out.rfind("33 DC_NUP 8\n", 0), 0u) << "in the order given\n" << r.out;
  EXPECT_NE(r.out.find("\n18 DC_COPIES 999\n"), std::string::npos) << "the model's Max_Copy\n" << r.out;
}

TEST_F(ZvHostCapabilities, AnUnknownPrinterOrIndexIsNamed) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;
  };
  // 36 is the first number past the standard range. The case with "2" before "-1" has a valid
  // index first, and still nothing may be printed, so a bad index has to be found before any
  // answer is written.
  const Case cases[] = {
      {{"capabilities", "No Such Printer"}, 1, "\"No Such Printer\""},
      {{"capabilities", kPrinter, "36"}, 1, "\"36\" is no capability index"},
      {{"capabilities", kPrinter, "DC_NOTHING"}, 1, "\"DC_NOTHING\" is no capability index"},
      {{"capabilities", kPrinter, "2", "-1"}, 1, "\"-1\" is no capability index"},
      {{"capabilities"}, 2, "needs a printer name"},
  };
  for (const Case& c : cases) {
    const Result r = Host(c.args);
    EXPECT_EQ(r.code, c.code) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.message;
  }
}

TEST_F(ZvHostCapabilities, HelpListsTheCommand) {
  const Result r = Host({"--help"});
  EXPECT_NE(r.out.find("  capabilities <printer> [<index>...]\n"), std::string::npos) << r.out;
}

}  // namespace
