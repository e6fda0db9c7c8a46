// The rules the Layout dialogs share: each dialog's decimal-comma languages,
// the rounding of accelerated up-down steps, the dialogs' unit, and the
// staple probe of a bin.
#include "layout/dialogs/layout_dialog_rules.h"

#include <gtest/gtest.h>

#include "layout_dialog_fixture.h"

namespace {

using namespace zv::uifeat::layoutdlg;

TEST(LayoutDialogRules, DecimalCommaListsDifferWhereTheDialogsDo) {
  struct Row {
    WORD language;
    bool sizes, gutter, posterWrite, posterRead;
  };
  const Row rows[] = {
      {0x0407, true, true, true, true},     // German: everywhere
      {0x0409, false, false, false, false}, // English: nowhere
      {0x0413, true, true, false, true},    // Dutch (19): not written by the poster dialog
      {0x0415, false, true, false, true},   // Polish (21): read only
      {0x0418, true, false, true, true},    // Romanian (24): the poster dialog reads what it writes
      {0x0419, true, true, false, true},    // Russian (25)
      {0x041f, false, true, false, true},   // Turkish (31)
      {0x0427, true, true, true, true},     // Lithuanian (39)
      {0x0000, false, false, false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(UsesDecimalComma(CommaList::kPosterSizeAndCustomPaper, r.language), r.sizes) << std::hex << r.language;
    EXPECT_EQ(UsesDecimalComma(CommaList::kGutterRead, r.language), r.gutter) << std::hex << r.language;
    EXPECT_EQ(UsesDecimalComma(CommaList::kPosterOverlapWrite, r.language), r.posterWrite) << std::hex << r.language;
    EXPECT_EQ(UsesDecimalComma(CommaList::kPosterOverlapRead, r.language), r.posterRead) << std::hex << r.language;
  }
}

TEST(LayoutDialogRules, AcceleratedStepsRoundToTheNearestTen) {
  struct Row {
    INT value, delta, expected;
  };
  const Row rows[] = {
      {3, 1, 4},      {3, -1, 2},     {3, 5, 10},    {127, 5, 130},  {125, 5, 130}, {120, 5, 125},
      {125, 20, 150}, {124, 20, 140}, {3, -5, 0},    {-3, -5, -10},  {2, -5, 0},    {0, -20, -20},
      {5, 5, 10},     {1, 5, 10},      {11, 5, 20},   {13, 20, 30},   {9, 2, 10},
  };
  for (const Row& r : rows) EXPECT_EQ(RoundSpinStep(r.value, r.delta), r.expected) << r.value << " " << r.delta;
  // Sums beyond 32 bits saturate.
  EXPECT_EQ(RoundSpinStep(INT32_MAX, 20), INT32_MAX);
  EXPECT_EQ(RoundSpinStep(INT32_MIN, -20), INT32_MIN);
}

TEST(LayoutDialogRules, DialogUnitByTheUsersChoiceAndLanguage) {
  struct Row {
    bool client;
    bool perUserRule;
    bool storeDefault;
    bool hasPrinterValue;
    DWORD printerValue, userValue;
    SHORT setupUnit;
    WORD language;
    WORD expected;
    SHORT setupAfter;
  };
  const Row rows[] = {
      {false, true, false, true, 1, 0, 0, 9, kUnitInch, 0},
      {false, true, false, true, 1, 0, 7, 9, kUnitMillimetre, 7},  // another unit counts as millimetres
      {false, true, true, true, 0, 0, 2, 1033, kUnitInch, 0},      // the default is stored
      {false, true, true, false, 0, 0, 0, 0x0407, kUnitMillimetre, 2},
      {false, true, false, false, 0, 0, 0, 0x0407, kUnitMillimetre, 0},
      {true, true, false, true, 1, 0, 0, 0x0407, kUnitMillimetre, 0},  // a client reads the per-user value
      {true, true, false, true, 0, 1, 0, 0x0407, kUnitInch, 0},
      {true, false, false, true, 1, 0, 0, 0x0407, kUnitInch, 0},      // the printer value only
  };
  for (const Row& r : rows) {
    dlgtest::DialogPrinterData pd;
    pd.bClient = r.client;
    if (r.hasPrinterValue) pd.SetDword("IsUserSetChange", r.printerValue);
    pd.SetUserDword("IsUserSetChange", r.userValue);
    pd.setup.sUnits = r.setupUnit;
    UnitRule rule;
    rule.bPerUserOnClient = r.perUserRule;
    rule.bStoreDefault = r.storeDefault;
    EXPECT_EQ(ReadDialogUnit(&pd, &pd.setup, r.language, rule), r.expected)
        << r.client << r.printerValue << r.userValue << r.setupUnit << " " << r.language;
    EXPECT_EQ(pd.setup.sUnits, r.setupAfter);
  }
  EXPECT_EQ(ReadDialogUnit(nullptr, nullptr, 1033, UnitRule{}), kUnitInch);
}

}  // namespace
