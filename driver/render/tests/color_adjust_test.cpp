// Colour adjustment at print time: which documents the colour list applies
// to, and how a colour moves towards the target of a matching entry.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/printer_data.h"
#include "pdev_test_support.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace {

struct Entry {
  std::array<int, 3> source;
  std::array<int, 3> target;
};

// A colour list with the entries in set s.
std::vector<BYTE> ColorList(int set, const std::vector<Entry>& entries, int count = -1) {
  std::vector<BYTE> list(1728, 0);
  auto put = [&](size_t word, int value) { std::memcpy(list.data() + 4 * word, &value, 4); };
  put(0, set);
  for (size_t i = 0; i < entries.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      put(2 + 40 * c + 10 * set + i, entries[i].source[c]);
      put(122 + 40 * c + 10 * set + i, entries[i].target[c]);
    }
  }
  put(322 + set, count < 0 ? static_cast<int>(entries.size()) : count);
  return list;
}

class ColorAdjustTest : public rtest::RenderPrinterTest {
 protected:
  // A user driver whose newest job uses a printer-data object of the test
  // printer; the colour list is stored first.
  void StartJob(const std::vector<BYTE>& list, LPCWSTR pszValue = u"ZVColorData2",
                const std::vector<BYTE>* pDevMode = nullptr) {
    ASSERT_EQ(SetPrinterDataW(hPrinter, pszValue, REG_BINARY, list.data(), static_cast<DWORD>(list.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
    pd = std::make_unique<mdtest::CTestPrinterData>();
    ASSERT_TRUE(pd->Setup(hPrinter, rtest::kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    devmode = pDevMode ? *pDevMode : rtest::BuildDevMode(600, 600, 1, 0);
    pd->UseDevMode(devmode);
    PrintJobCreateInfo info{};
    info.hPrinter = hPrinter;
    job = new CPrintJob(&info, 2, pd.get());
    ASSERT_TRUE(driver.RegisterJob(job));
  }
  void TearDown() override {
    driver.DiscardJob(job);
    pd.reset();
    RenderPrinterTest::TearDown();
  }
  BYTE* Main() {
    BYTE* p = reinterpret_cast<BYTE*>(pd->GetMainPrivateData());
    EXPECT_NE(p, nullptr);
    return p;
  }

  CUserDriver driver;
  std::unique_ptr<mdtest::CTestPrinterData> pd;
  std::vector<BYTE> devmode;
  CPrintJob* job = nullptr;
};

TEST_F(ColorAdjustTest, MovesMatchingColoursTowardsTheTarget) {
  StartJob(ColorList(1, {{{200, 0, 0}, {255, 0, 0}}, {{128, 128, 128}, {100, 100, 100}}}));
  ASSERT_TRUE(driver.IsColorAdjustActive());
  struct Case {
    std::array<BYTE, 3> in;
    std::array<BYTE, 3> out;
    DWORD matched;
  };
  const Case cases[] = {
      {{190, 10, 0}, {234, 10, 0}, 1},    // distance 20: 80 % of the move
      {{100, 0, 0}, {100, 0, 0}, 1},      // distance 100 matches with no move
      {{90, 0, 0}, {90, 0, 0}, 0},        // distance 110
      {{255, 255, 255}, {255, 255, 255}, 0},
      {{0, 0, 0}, {0, 0, 0}, 0},
      {{138, 138, 138}, {118, 118, 118}, 1},  // grey entry: 138 - 28 x 0.7 = 118.4
      {{138, 128, 128}, {138, 128, 128}, 0},  // not grey: the grey entry does not apply
  };
  for (const Case& c : cases) {
    std::array<BYTE, 3> rgb = c.in;
    EXPECT_EQ(driver.AdjustColor(rgb.data()), c.matched) << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]);
    EXPECT_EQ(rgb, c.out) << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]);
  }
}

TEST_F(ColorAdjustTest, ClampsAndBoundsTheList) {
  // A count above 10 is taken as 10; a move past 255 is clamped.
  std::vector<Entry> entries(10, Entry{{10, 10, 10}, {10, 10, 10}});
  entries[9] = Entry{{240, 0, 10}, {255, 255, 0}};
  StartJob(ColorList(2, entries, 5000));
  ASSERT_TRUE(driver.IsColorAdjustActive());
  std::array<BYTE, 3> rgb{250, 0, 10};  // distance 10: 250 + 15 x 0.9 is clamped
  EXPECT_EQ(driver.AdjustColor(rgb.data()), 1u);
  EXPECT_EQ(rgb, (std::array<BYTE, 3>{255, 229, 1}));

  // A set number past the last set adjusts nothing.
  std::vector<BYTE> bad = ColorList(2, entries);
  const int set = 9;
  std::memcpy(bad.data(), &set, 4);
  driver.DiscardJob(job);
  StartJob(bad);
  driver.IsColorAdjustActive();
  rgb = {250, 0, 10};
  EXPECT_EQ(driver.AdjustColor(rgb.data()), 0u);
}

TEST_F(ColorAdjustTest, DocumentsWithoutAdjustment) {
  const std::vector<BYTE> list = ColorList(1, {{{200, 0, 0}, {255, 0, 0}}});
  // Selected set 0: the list is loaded but does not apply.
  StartJob(ColorList(0, {{{200, 0, 0}, {255, 0, 0}}}));
  EXPECT_FALSE(driver.IsColorAdjustActive());
  std::array<BYTE, 3> rgb{190, 10, 0};
  EXPECT_EQ(driver.AdjustColor(rgb.data()), 0u);

  // Monochrome: nothing is loaded.
  driver.DiscardJob(job);
  StartJob(list);
  const WORD mono = 2;
  std::memcpy(Main() + 408, &mono, 2);
  EXPECT_FALSE(driver.IsColorAdjustActive());

  // The colour-table document.
  driver.DiscardJob(job);
  StartJob(list);
  zv::StrCopy(job->GetDocumentName(), 260, u"XNR_CO_COLOR_TABLE");
  EXPECT_FALSE(driver.IsColorAdjustActive());
  zv::StrCopy(job->GetDocumentName(), 260, u"XNR_CO_COLOR_TABLE2");
  EXPECT_TRUE(driver.IsColorAdjustActive());

  // A security package that is on (word 20 of its block) keeps colours as
  // they are; its block alone does not.
  for (DWORD dwOn : {1u, 0u}) {
    driver.DiscardJob(job);
    std::vector<BYTE> secured = rtest::BuildDevMode(600, 600, 1, 0);
    const PrivateBlockHeader block{kPrivateBlockSignature, 60003, 0, kPrivateBlockVersion, 0, 204};
    const size_t at = kDevModeWPublicSize + kMainBlockSize;
    std::memcpy(secured.data() + at, &block, sizeof(block));
    std::memcpy(secured.data() + at + 20, &dwOn, sizeof(dwOn));
    StartJob(list, u"ZVColorData2", &secured);
    EXPECT_EQ(driver.IsColorAdjustActive(), dwOn == 0) << dwOn;
  }
}

TEST_F(ColorAdjustTest, RedStampListAppliesOnceRead) {
  StartJob(ColorList(0, {}), u"RedStampColorData");
  const WORD w678 = 15;
  std::memcpy(Main() + 678, &w678, 2);
  Main()[4618] = 1;
  EXPECT_TRUE(driver.IsColorAdjustActive());
}

TEST_F(ColorAdjustTest, PaletteEntriesBecomeColourTableEntries) {
  StartJob(ColorList(1, {{{200, 0, 0}, {255, 0, 0}}}));
  ASSERT_TRUE(driver.IsColorAdjustActive());
  const BYTE palette[] = {190, 10, 0, 7, 1, 2, 3, 9};
  BYTE table[8];
  CUserDriver::s_bColorAdjust = true;
  driver.AdjustPaletteColors(table, palette, 2);
  EXPECT_EQ(std::vector<BYTE>(table, table + 8), (std::vector<BYTE>{0, 10, 234, 0, 3, 2, 1, 0}));
  CUserDriver::s_bColorAdjust = false;
  driver.AdjustPaletteColors(table, palette, 2);
  EXPECT_EQ(std::vector<BYTE>(table, table + 8), (std::vector<BYTE>{0, 10, 190, 0, 3, 2, 1, 0}));
}

TEST_F(ColorAdjustTest, ClientReadsItsOwnCopyFirst) {
  StartJob(ColorList(1, {{{200, 0, 0}, {255, 0, 0}}}));
  // A read from the spooler leaves a per-user copy.
  BYTE buffer[1728] = {};
  DWORD type = 0, needed = 0;
  ASSERT_EQ(driver.GetClientPrinterData(hPrinter, u"ZVColorData2", &type, buffer, sizeof(buffer), &needed,
                                        rtest::kPrinter),
            static_cast<DWORD>(ERROR_SUCCESS));
  DWORD cb = sizeof(buffer);
  EXPECT_EQ(driver.ReadUserPrinterValue(u"ZVColorData2", buffer, &cb, rtest::kPrinter), ERROR_SUCCESS);
  EXPECT_EQ(cb, 1728u);
  EXPECT_EQ(driver.GetClientPrinterData(nullptr, u"ZVColorData2", &type, buffer, sizeof(buffer), &needed,
                                        rtest::kPrinter),
            static_cast<DWORD>(ERROR_INVALID_DATA));
  // This machine owns the printer.
  EXPECT_FALSE(driver.IsThisClient(rtest::kPrinter));
}

}  // namespace
