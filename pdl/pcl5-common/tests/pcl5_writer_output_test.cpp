// What the PCL5 writer of either module answers about its output: a write
// the job refused fails, and the writer hands the job nothing after it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "pdl/pcl5c/pcl5c_printer.h"
#include "pdl/pcl5e/pcl5e_printer.h"
#include "test_print_job.h"

namespace {

template <typename Writer>
class Pcl5WriterOutput : public testing::Test {
 public:
  CRefusingPrintJob job;
  Writer w{&job};
};

using Writers = testing::Types<CPcl5cPrinter, CPcl5ePrinter>;
class WriterNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, CPcl5cPrinter> ? "Pcl5c" : "Pcl5e";
  }
};
TYPED_TEST_SUITE(Pcl5WriterOutput, Writers, WriterNames);

TYPED_TEST(Pcl5WriterOutput, WritesTheJobTakesSucceed) {
  this->job.nTaken = 100;
  this->w.PutText("abc");
  EXPECT_TRUE(this->w.FlushBuffer());
  EXPECT_TRUE(this->w.WriteDirect("def", 3));
  EXPECT_TRUE(this->w.FlushBuffer()) << "nothing held";
  EXPECT_FALSE(this->w.OutputFailed());
  EXPECT_EQ(this->job.output, "abcdef");
}

// The second write is refused: it fails, and so does every write after it,
// none of which reaches the job.
TYPED_TEST(Pcl5WriterOutput, AfterARefusedWriteNothingMoreGoesOut) {
  this->job.nTaken = 1;
  this->w.PutText("abc");
  ASSERT_TRUE(this->w.FlushBuffer());
  EXPECT_FALSE(this->w.WriteDirect("def", 3));
  EXPECT_TRUE(this->w.OutputFailed());
  EXPECT_EQ(this->job.nOffered, 2);
  this->w.PutText("ghi");
  EXPECT_FALSE(this->w.FlushBuffer());
  EXPECT_FALSE(this->w.FlushBuffer()) << "nothing held, the output lost";
  EXPECT_FALSE(this->w.WriteDirect("jkl", 3));
  EXPECT_EQ(this->job.nOffered, 2);
  EXPECT_EQ(this->job.output, "abc");
}

}  // namespace
