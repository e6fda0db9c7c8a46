// The PCL XL emitter object: its state after construction, the device-space
// answers and the font budget its writer gets from the printer setup.
#include <gtest/gtest.h>

#include "framework/printer_setup.h"
#include "pclxl_test_support.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

TEST(PdlPclXl, FontBudgetByInstalledMemory) {
  struct Case {
    DWORD megabytes;
    bool option;
    DWORD budget;  // bytes
  };
  // A budget is megabytes times a factor times 512. The factor depends on the memory band and, in
  // some bands, on the option. The pairs 16/17 and 64/65 sit on either side of a band edge: 16
  // still takes 150, 17 takes 160. The last row's product does not fit in 32 bits, so the largest
  // DWORD is expected, not a wrapped value.
  const Case cases[] = {
      {0, false, 0},           {4, true, 4 * 180 * 512},      {5, false, 5 * 200 * 512},
      {8, true, 8 * 200 * 512}, {9, true, 9 * 100 * 512},     {12, false, 12 * 150 * 512},
      {16, false, 16 * 150 * 512}, {17, false, 17 * 160 * 512}, {20, true, 20 * 100 * 512},
      {32, false, 32 * 170 * 512}, {64, false, 64 * 180 * 512}, {65, false, 65 * 190 * 512},
      {128, true, 13107200},   {0x7FFFFFFF, false, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    PRINTER_SETUP setup{};
    setup.dwInstalledMemory = c.megabytes;
    // The option is the bit of value 4; the other flags stay clear.
    setup.dwOptionFlags = c.option ? 4u : 0u;
    EXPECT_EQ(PclXlFontBudget(&setup), c.budget) << c.megabytes << (c.option ? " with option" : "");
  }
  // No setup at all gives a fixed budget, unlike a setup with 0 megabytes, which gives 0.
  EXPECT_EQ(PclXlFontBudget(nullptr), 2000000u);
}

TEST(PdlPclXl, ConstructionAndAttach) {
  CPdlPclXL pdl;
  EXPECT_EQ(pdl.m_dwPdlId, CPDLInit::kPdlIdPclXl);
  EXPECT_EQ(pdl.m_nColorMode, 1);
  EXPECT_EQ((pdl.m_dwStateFlags & CPdlPclXL::kMediaSourceMask) >> CPdlPclXL::kMediaSourceShift, 7u);
  EXPECT_EQ(pdl.m_dwStateFlags & ~CPdlPclXL::kMediaSourceMask, 0u);
  ASSERT_NE(pdl.Writer(), nullptr);
  // With no job attached, the writer holds the same figure as for a null setup.
  EXPECT_EQ(pdl.Writer()->m_dwMemoryBudget, 2000000u);
  EXPECT_EQ(pdl.Writer()->m_pPrintJob, nullptr);

  xltest::WriterRig rig;
  // Set before the job is attached, so that the writer's budget can follow from it: 12 * 150 * 512
  // = 921600.
  rig.job.printerData.setup.dwInstalledMemory = 12;
  pdl.SetPdlIndex(3);
  pdl.SetPrintJob(&rig.job);
  EXPECT_EQ(pdl.GetPdlIndex(), 3);
  EXPECT_EQ(pdl.Writer()->m_pPrintJob, &rig.job);
  EXPECT_EQ(pdl.Writer()->m_dwMemoryBudget, 921600u);
  EXPECT_EQ(pdl.m_pPrintJob, &rig.job);
  // The document and page operations answer 0.
  EXPECT_EQ(pdl.EmitStartDoc(1), 0);
  EXPECT_EQ(pdl.EmitStartPage(1, 1), 0);
  EXPECT_EQ(pdl.EmitEndPage(1, 1), 0);
  EXPECT_EQ(pdl.EmitEndDoc(1), 0);
}

TEST(PdlPclXl, DeviceSpaceAndPageAnswers) {
  CPdlPclXL pdl;
  EXPECT_TRUE(pdl.EnterDeviceSpaceA());
  EXPECT_TRUE(pdl.EnterDeviceSpaceB());
  EXPECT_TRUE(pdl.CapabilityA());
  EXPECT_FALSE(pdl.CapabilityB());
  // Zero here shows that the 1 read after leaving comes from the enter call.
  EXPECT_EQ(pdl.m_bDeviceSpaceC, 0);
  EXPECT_TRUE(pdl.EnterDeviceSpaceC());
  pdl.LeaveDeviceSpaceC();
  EXPECT_EQ(pdl.m_bDeviceSpaceC, 1);  // stays set
  EXPECT_FALSE(pdl.IsColorPage());
  pdl.m_bColorPageSeen = 1;
  EXPECT_TRUE(pdl.IsColorPage());
  pdl.SetBrightnessContrast(-20, 35);
  EXPECT_EQ(pdl.m_nGrayBrightness, -20);
  EXPECT_EQ(pdl.m_nGrayContrast, 35);
  // The object is destroyed through either base.
  CPDLInit* pBase = new CPdlPclXL();
  // Deleting through the base is defined only while CPDLInit has a virtual destructor.
  delete pBase;
}

}  // namespace
