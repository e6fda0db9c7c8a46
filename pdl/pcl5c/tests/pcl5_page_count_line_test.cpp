// The page-count comment line at a page end, "!R! CMNT Page=%d,%d; EXIT;":
// its two numbers (colour flag and device copies) are written as they are,
// five-digit copy counts included; only numbers that would not fit the
// line are held at its bounds.
#include <gtest/gtest.h>

#include <string>

#include "pcl5_writer_rig.h"
#include "pdl/pcl5c/pcl5c_printer.h"

namespace {

using pcl5test::Show;
using Rig = pcl5test::WriterRig<CPcl5cPrinter>;

TEST(Pcl5PageCountLine, NumbersAreWrittenWhole) {
  struct Case {
    INT first, second;
    const char* line;
  } cases[] = {
      {1, 1, "!R! CMNT Page=1,1; EXIT;"},
      {0, 999, "!R! CMNT Page=0,999; EXIT;"},
      {1, 9999, "!R! CMNT Page=1,9999; EXIT;"},
      {1, 10000, "!R! CMNT Page=1,10000; EXIT;"},
      {0, 12345, "!R! CMNT Page=0,12345; EXIT;"},
      {1, 99999, "!R! CMNT Page=1,99999; EXIT;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Rig rig;
    rig.w.EndPage(1, c.first, c.second, nullptr);
    EXPECT_EQ(Show(rig.Take()), Show(std::string(c.line) + "\x0C"));
  }
}

}  // namespace
