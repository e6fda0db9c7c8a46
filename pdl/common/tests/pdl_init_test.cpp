#include <gtest/gtest.h>

#include "pdl/pdl_init.h"
#include "test_print_job.h"

TEST(PdlInit, CodePageOfDeviceText) {
  const struct {
    UINT acp;
    DWORD expected;
  } cases[] = {{1252, 0}, {1257, 0}, {1258, 0}, {936, 936}, {932, 932}, {874, 874}, {1256, 1256}, {437, 0}};
  for (const auto& c : cases) EXPECT_EQ(CPDLInit::ChooseCodePage(c.acp), c.expected) << c.acp;
}

TEST(PdlInit, TestJobCollectsTheBytesWritten) {
  CTestPrintJob job;
  const char text[] = "@PJL\r\n";
  job.WritePrinterData(text, 6);
  EXPECT_EQ(job.Take(), "@PJL\r\n");
  EXPECT_EQ(job.output, "");
  EXPECT_EQ(job.GetPrinterData(), &job.printerData);
}
