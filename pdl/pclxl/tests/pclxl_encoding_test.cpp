// The encoders of the PCL XL writer: embedded-data framing, arrays of
// 16-bit codes and advances, and how bulk data reaches the job.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pclxl_test_support.h"

namespace {

using xltest::Bytes;
using xltest::Hex;

TEST(PclXlEncoding, EmbeddedDataLengthForms) {
  struct Case {
    DWORD cb;
    const char* head;
  };
  const Case cases[] = {{0, "FB 00"}, {255, "FB FF"}, {256, "FA 00 01 00 00"}, {70000, "FA 70 11 01 00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cb);
    xltest::WriterRig rig;
    const std::string data(c.cb, '\x7F');
    rig.writer.Rewind();
    rig.writer.WriteEmbeddedData(c.cb, data.data());
    const std::string head = Bytes(c.head);
    EXPECT_EQ(Hex(rig.job.output.substr(0, head.size())), c.head);
    EXPECT_EQ(rig.job.output.size(), head.size() + c.cb);
    EXPECT_EQ(rig.job.output.substr(head.size()), data);
  }
}

// Code and advance lists: the array type chosen and the bytes written.
TEST(PclXlEncoding, TextAndSpacingArrays) {
  struct Case {
    const char* name;
    bool spacing;
    std::vector<WORD> values;
    const char* expected;
  };
  const Case cases[] = {
      {"empty codes", false, {}, "C8 C1 00 00 F8 AB"},
      {"byte codes", false, {0x41, 0x42, 0}, "C8 C1 03 00 41 42 00 F8 AB"},
      {"one wide code", false, {0x41, 0x100, 0x42}, "C9 C1 03 00 41 00 00 01 42 00 F8 AB"},
      {"zero advances", true, {0, 0, 0}, ""},
      {"byte advances", true, {10, 255}, "C8 C1 02 00 0A FF F8 AF"},
      {"negative advance", true, {10, 0xFFFE}, "CB C1 02 00 0A 00 FE FF F8 AF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xltest::WriterRig rig;
    std::vector<WORD> values = c.values;
    const std::vector<WORD> before = values;
    rig.writer.Rewind();
    if (c.spacing) rig.writer.AttrSpacingArray(0xAF, static_cast<UINT>(values.size()), values.data());
    else rig.writer.AttrTextArray(0xAB, static_cast<UINT>(values.size()), values.data());
    rig.writer.Flush();
    EXPECT_EQ(Hex(rig.job.output), c.expected);
    EXPECT_EQ(values, before);
  }
}

TEST(PclXlEncoding, ClassifyArray) {
  const std::vector<WORD> zero = {0, 0};
  const std::vector<WORD> small = {0, 255};
  const std::vector<WORD> wide = {1, 256};
  EXPECT_EQ(CPclXLPrinter::ClassifyArray(0, nullptr), 0);
  EXPECT_EQ(CPclXLPrinter::ClassifyArray(2, zero.data()), 0);
  EXPECT_EQ(CPclXLPrinter::ClassifyArray(2, small.data()), 1);
  EXPECT_EQ(CPclXLPrinter::ClassifyArray(2, wide.data()), 2);
}

// Bulk data goes to the job after the bytes staged before it, in separate
// writes; the stream stays contiguous.
TEST(PclXlEncoding, ArraysAreWrittenAfterTheirHeader) {
  xltest::WriterRig rig;
  const std::string text(1000, 'x');
  rig.writer.Rewind();
  rig.writer.AttrUByte(0x86, 1);
  rig.writer.AttrUByteArray(0x81, static_cast<UINT>(text.size()), reinterpret_cast<const BYTE*>(text.data()));
  rig.writer.WriteOperator(0x47);
  EXPECT_EQ(rig.job.output, Bytes("C0 01 F8 86 C8 C1 E8 03") + text + Bytes("F8 81 47"));
  EXPECT_EQ(rig.job.nWrites, 3);
}

// Values wider than their field keep their low bits.
TEST(PclXlEncoding, WideValuesAreCut) {
  xltest::WriterRig rig;
  rig.writer.Rewind();
  rig.writer.AttrUInt16(0x31, 0x12345);
  rig.writer.AttrUByte(0x26, 0x1FF);
  rig.writer.AttrUInt32XY(0x4C, 0xFFFFFFFFu, 2);
  rig.writer.Flush();
  EXPECT_EQ(Hex(rig.job.output), "C1 45 23 F8 31 C0 FF F8 26 D2 FF FF FF FF 02 00 00 00 F8 4C");
}

// The second write is refused: it fails, every later flush fails and none
// reaches the job, also bulk data that would go straight to it; a job
// attached anew takes writes again.
TEST(PclXlEncoding, AfterARefusedWriteNothingMoreGoesOut) {
  CRefusingPrintJob job;
  job.nTaken = 1;
  CPclXLPrinter writer{&job};
  writer.Rewind();
  writer.AttrUByte(0x86, 1);
  writer.WriteOperator(0x47);
  ASSERT_EQ(job.output, Bytes("C0 01 F8 86 47"));
  EXPECT_FALSE(writer.OutputFailed());
  const std::string text(1000, 'x');
  writer.Rewind();
  writer.AttrUByteArray(0x81, static_cast<UINT>(text.size()), reinterpret_cast<const BYTE*>(text.data()));
  EXPECT_TRUE(writer.OutputFailed());
  EXPECT_EQ(job.nOffered, 2) << "the array after its refused header is not offered";
  writer.WriteOperator(0x48);
  EXPECT_FALSE(writer.Flush()) << "nothing staged, the output lost";
  EXPECT_EQ(job.nOffered, 2);
  EXPECT_EQ(job.output, Bytes("C0 01 F8 86 47"));

  CTestPrintJob next;
  writer.Attach(&next, 0);
  EXPECT_FALSE(writer.OutputFailed());
  writer.WriteOperator(0x49);
  EXPECT_EQ(next.output, Bytes("49"));
}

}  // namespace
