// Page size, print size, copies, orientation, rotation, source, media type and
// pages per sheet of the settings object, on a working DEVMODE and the fixture
// model.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/settings/driver_control.h"
#include "printer_data_model_test_support.h"
#include "settings_test_support.h"

namespace {

class PaperSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    devMode_ = mdtest::MakeDevMode(DMPAPER_A4);
    DriverControlTestAccess::SetDevMode(dc_, DevMode());
    ASSERT_NE(dc_.GetMainBlock(), nullptr);
    auto* pModel = new CMDXData();
    DriverControlTestAccess::SetModelData(dc_, pModel);
    ASSERT_TRUE(pModel->LoadFileW(mdtest::FixtureModel().u16string().c_str()));
    ASSERT_GT(pModel->GetMediaSizeCount(), 1);
    std::memset(&setup_, 0, sizeof(setup_));
    DriverControlTestAccess::SetSetup(dc_, &setup_);
  }
  DEVMODEW* DevMode() { return reinterpret_cast<DEVMODEW*>(devMode_.data()); }
  PDMAIN* Main() { return dc_.GetMainBlock(); }
  // Marks the last-error record so a refusal that records nothing shows.
  void Mark() { dc_.SetLastError("Mark", 77); }
  void ExpectUnrecorded() {
    EXPECT_STREQ(dc_.GetLastCallName(), "Mark");
    EXPECT_EQ(dc_.GetLastErrorCode(), 77u);
  }
  INT GetSlot(BOOL (CDriverControl::*get)(void*)) {
    INT slot = -12345;
    EXPECT_TRUE((dc_.*get)(&slot));
    return slot;
  }

  std::vector<BYTE> devMode_;
  PRINTER_SETUP setup_;
  CDriverControl dc_;
};

TEST_F(PaperSettings, CopiesRangeAndDefault) {
  DevMode()->dmFields &= ~DM_COPIES;
  DevMode()->dmCopies = 40;
  EXPECT_EQ(GetSlot(&CDriverControl::GetCopies), 1) << "without DM_COPIES";

  const struct { INT n; bool ok; } cases[] = {{0, false}, {1, true}, {999, true}, {1000, false}, {-1, false}};
  for (auto c : cases) {
    DevMode()->dmFields &= ~DM_COPIES;
    DevMode()->dmCopies = 40;
    EXPECT_EQ(dc_.SetCopies(c.n), c.ok ? TRUE : FALSE) << c.n;
    EXPECT_STREQ(dc_.GetLastCallName(), "SetCopies");
    EXPECT_EQ(dc_.GetLastErrorCode(), c.ok ? 0u : 8u) << c.n;
    EXPECT_EQ(GetSlot(&CDriverControl::GetCopies), c.ok ? c.n : 1) << c.n << ": a refusal changes nothing";
  }
}

TEST_F(PaperSettings, OrientationAndRotation) {
  ASSERT_TRUE(dc_.SetOrientation(DMORIENT_LANDSCAPE));
  for (INT bad : {0, 3, -2}) {
    Mark();
    EXPECT_FALSE(dc_.SetOrientation(bad));
    ExpectUnrecorded();
  }
  EXPECT_EQ(GetSlot(&CDriverControl::GetOrientation), DMORIENT_LANDSCAPE);
  EXPECT_TRUE(DevMode()->dmFields & DM_ORIENTATION);

  const DWORD before = Main()->dwFlags;
  ASSERT_TRUE(dc_.SetRotated(5));
  EXPECT_EQ(GetSlot(&CDriverControl::GetRotated), 1);
  EXPECT_EQ(Main()->dwFlags, before | 4u) << "only bit 2 changes";
  ASSERT_TRUE(dc_.SetRotated(0));
  EXPECT_EQ(GetSlot(&CDriverControl::GetRotated), 0);
  EXPECT_EQ(Main()->dwFlags, before & ~4u);
}

TEST_F(PaperSettings, PageSizeUserSizeAndCustomCodes) {
  WORD paper = 0, length = 0, width = 0;
  ASSERT_TRUE(dc_.SetPageSize(DMPAPER_USER, 2970, 1480));
  ASSERT_TRUE(dc_.GetPageSize(&paper, &length, &width));
  EXPECT_EQ(paper, DMPAPER_USER);
  EXPECT_EQ(length, 2970);
  EXPECT_EQ(width, 1480);

  // User sizes need both dimensions; nothing is recorded or changed.
  for (auto [l, w] : {std::pair<WORD, WORD>{0, 100}, {100, 0}}) {
    Mark();
    EXPECT_FALSE(dc_.SetPageSize(DMPAPER_USER, l, w));
    ExpectUnrecorded();
    EXPECT_EQ(DevMode()->dmPaperLength, 2970);
    EXPECT_EQ(DevMode()->dmPaperWidth, 1480);
  }

  // Custom codes must name an existing custom size; the length and width bits
  // are cleared even when the code is refused.
  Mark();
  EXPECT_FALSE(dc_.SetPageSize(kCustomPaperCodeBase, 0, 0));
  ExpectUnrecorded();
  EXPECT_EQ(DevMode()->dmPaperSize, DMPAPER_USER);
  EXPECT_EQ(DevMode()->dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH), 0u);

  DriverControlTestAccess::CustomPaperCount(dc_) = 2;
  EXPECT_TRUE(dc_.SetPageSize(kCustomPaperCodeBase + 1, 0, 0));
  EXPECT_FALSE(dc_.SetPageSize(kCustomPaperCodeBase + 2, 0, 0));
  EXPECT_EQ(DevMode()->dmPaperSize, static_cast<SHORT>(kCustomPaperCodeBase + 1));
}

TEST_F(PaperSettings, PrintSizeFollowsOrKeepsTheOutputSize) {
  const CMDXData* pModel = dc_.GetModelData();
  const INT nMedia = pModel->GetMediaSizeCount();
  const auto* pSecond = reinterpret_cast<const MDMediaSizeRecord*>(pModel->GetMediaSize(1));
  ASSERT_NE(pSecond, nullptr);
  const WORD wSecondCode = pSecond->wValueId;

  const auto* pFirst = reinterpret_cast<const MDMediaSizeRecord*>(pModel->GetMediaSize(0));
  ASSERT_NE(pFirst, nullptr);
  const WORD wFirstCode = pFirst->wValueId;
  ASSERT_NE(wFirstCode, wSecondCode);

  ASSERT_TRUE(dc_.SetPrintSize(wSecondCode));
  EXPECT_EQ(GetSlot(&CDriverControl::GetPrintSize), wSecondCode);
  ASSERT_TRUE(dc_.SetPrintSize(0));
  EXPECT_EQ(GetSlot(&CDriverControl::GetPrintSize), 0);
  // A print size that follows the page size keeps following it: the output
  // paper becomes the new page size, and the driver's page index names it.
  ASSERT_TRUE(dc_.SetPageSize(wFirstCode, 0, 0));
  EXPECT_EQ(GetSlot(&CDriverControl::GetPrintSize), 0) << "the print size still follows";
  EXPECT_EQ(Main()->Paper.wPaperSizeIdx, 0);
  EXPECT_EQ(Main()->Paper.wDestPaperSizeIdx, 0);
  // One chosen apart stays through page-size changes, and follows again once
  // the page size is that paper; changing the page back ends where it began.
  ASSERT_TRUE(dc_.SetPrintSize(wSecondCode));
  ASSERT_TRUE(dc_.SetPageSize(wFirstCode, 0, 0));
  EXPECT_EQ(GetSlot(&CDriverControl::GetPrintSize), wSecondCode);
  ASSERT_TRUE(dc_.SetPageSize(wSecondCode, 0, 0));
  EXPECT_EQ(GetSlot(&CDriverControl::GetPrintSize), 0) << "the page size is the print size";
  ASSERT_TRUE(dc_.SetPageSize(wFirstCode, 0, 0));
  EXPECT_EQ(GetSlot(&CDriverControl::GetPrintSize), 0);
  EXPECT_EQ(Main()->Paper.wDestPaperSizeIdx, 0);
  ASSERT_TRUE(dc_.SetPrintSize(wSecondCode));

  // Indexes past the model's sizes are custom sizes, read back as codes.
  Main()->Paper.wDestPaperSizeIdx = static_cast<WORD>(nMedia + 1);
  EXPECT_EQ(GetSlot(&CDriverControl::GetPrintSize), static_cast<INT>(kCustomPaperCodeBase) + 1);

  // A code the model lacks, or a custom size that does not exist, is refused
  // unrecorded and changes nothing.
  for (INT bad : {9999, static_cast<INT>(kCustomPaperCodeBase), 0x10000 + wSecondCode}) {
    Mark();
    EXPECT_FALSE(dc_.SetPrintSize(bad)) << bad;
    ExpectUnrecorded();
    EXPECT_EQ(Main()->Paper.wDestPaperSizeIdx, nMedia + 1);
  }
}

TEST_F(PaperSettings, InputBinAndMediaType) {
  ASSERT_TRUE(dc_.SetInputBin(4321)) << "any source is taken";
  EXPECT_EQ(GetSlot(&CDriverControl::GetInputBin), 4321);

  DWORD known = 0;
  for (DWORD v = 1; v < 1000 && !known; ++v)
    if (dc_.GetModelData()->FindMediaType(v)) known = v;
  ASSERT_NE(known, 0u);
  ASSERT_TRUE(dc_.SetMediaType(static_cast<INT>(known)));
  EXPECT_EQ(GetSlot(&CDriverControl::GetMediaType), static_cast<INT>(known));
  EXPECT_EQ(Main()->Paper.wMediaTypeIdx, dc_.GetModelData()->FindMediaType(known)->wIndex);
  Mark();
  EXPECT_FALSE(dc_.SetMediaType(54321));
  ExpectUnrecorded();
  EXPECT_EQ(DevMode()->dmMediaType, known);
}

TEST_F(PaperSettings, PagesPerSheet) {
  const struct { INT pages; bool ok; bool rotated; } cases[] = {
      {1, true, false}, {2, true, true}, {4, true, false}, {6, true, true}, {9, true, false},
      {12, true, true}, {16, true, false}, {25, true, false}, {3, false, false}, {8, false, false}, {0, false, false},
  };
  for (auto c : cases) {
    ASSERT_TRUE(dc_.SetNUP(4, TRUE, 7));
    Main()->dwFlags |= 1u << 28;  // poster on
    Mark();
    EXPECT_EQ(dc_.SetNUP(c.pages, FALSE, 3), c.ok ? TRUE : FALSE) << c.pages;
    INT pages = 0;
    BOOL border = FALSE;
    WORD order = 0;
    if (!c.ok) {
      ExpectUnrecorded();
      ASSERT_TRUE(dc_.GetNUP(&pages, &border, &order));
      EXPECT_EQ(pages, 4);
      EXPECT_TRUE(border);
      EXPECT_EQ(order, 7);
      EXPECT_TRUE(Main()->dwFlags & (1u << 28));
      continue;
    }
    ASSERT_TRUE(dc_.GetNUP(&pages, &border, &order));
    EXPECT_EQ(pages, c.pages);
    EXPECT_FALSE(border);
    EXPECT_EQ(order, 3);
    EXPECT_EQ((Main()->Nup.dwFlags & 8u) != 0, c.rotated) << c.pages;
    EXPECT_FALSE(Main()->dwFlags & (1u << 28)) << "poster off";
  }
}

// Several pages per sheet are printed collated and buffered; one page per
// sheet leaves the collation the user chose.
TEST_F(PaperSettings, SeveralPagesPerSheetTurnCollationOn) {
  ASSERT_TRUE(dc_.SetFinish(FALSE, 0, FALSE));
  ASSERT_TRUE(dc_.SetNUP(1, FALSE, 0));
  EXPECT_EQ(DevMode()->dmCollate, DMCOLLATE_FALSE);
  EXPECT_FALSE(Main()->dwFlags & ((1u << 7) | (1u << 15) | (1u << 16)));
  ASSERT_TRUE(dc_.SetNUP(4, FALSE, 0));
  EXPECT_EQ(DevMode()->dmCollate, DMCOLLATE_TRUE);
  EXPECT_EQ(Main()->dwFlags & ((1u << 7) | (1u << 15) | (1u << 16)), (1u << 7) | (1u << 15) | (1u << 16))
      << "collated, several pages collated, job buffered";
  BOOL bCollate = FALSE, bReverse = FALSE;
  INT nType = -1;
  ASSERT_TRUE(dc_.GetFinish(&bCollate, &nType, &bReverse));
  EXPECT_TRUE(bCollate);
}

TEST_F(PaperSettings, PagesPerSheetGuiLock) {
  ASSERT_TRUE(dc_.SetNUP(4, FALSE, 0));
  // The N-up group needs both its setup flag and its lock-word bit.
  setup_.sAdminFlags.dwFlags = 1u << 15;
  EXPECT_TRUE(dc_.SetNUP(2, FALSE, 0));
  setup_.sAdminFlags3.dwFlags = 1u << 3;
  for (INT pages : {1, 3}) {
    EXPECT_FALSE(dc_.SetNUP(pages, FALSE, 0));
    EXPECT_EQ(dc_.GetLastErrorCode(), 103u) << "the lock is checked before the value";
  }
  INT pages = 0;
  ASSERT_TRUE(dc_.GetNUP(&pages, nullptr, nullptr));
  EXPECT_EQ(pages, 2);

  const struct { DWORD mask; bool locked; } masks[] = {{0x10, true}, {0x18, false}, {0x01, false}, {0x00, false}};
  for (auto m : masks) EXPECT_EQ(dc_.IsSettingGUILocked(m.mask), m.locked) << m.mask;
  setup_.sAdminFlags.dwFlags |= 1u << 14;
  setup_.sAdminFlags3.dwFlags |= 1u << 2;
  EXPECT_TRUE(dc_.IsSettingGUILocked(0x18));

  DriverControlTestAccess::GuiLockUnlocked(dc_) = true;
  EXPECT_TRUE(dc_.SetNUP(1, FALSE, 0));
}

}  // namespace
