// The per-user lists of paper-size use, on a printer whose model has the
// seven media sizes of the job tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "framework/page_size_preferences.h"
#include "job_module_test_support.h"

namespace {

using PreferencesTest = jobtest::JobModuleTest;

std::vector<PaperSizeUseEntry> Read(CPrintAndPagePreferenceManager& m, DWORD dwKind) {
  DWORD n = 12345;
  PaperSizeUseEntry* p = m.GetPreferences(dwKind, &n);
  if (!p) return {};
  std::vector<PaperSizeUseEntry> out(p, p + n);
  std::free(p);
  return out;
}

TEST_F(PreferencesTest, ListsAreMadeReadAndSaved) {
  CPrintAndPagePreferenceManager m(&pd);
  DWORD n = 99;
  EXPECT_EQ(m.GetPreferences(kPageSizePreference, &n), nullptr);  // missing
  EXPECT_EQ(n, 99u);
  ASSERT_TRUE(m.InitializePreferences());
  for (DWORD kind : {kPageSizePreference, kPrintSizePreference}) {
    const std::vector<PaperSizeUseEntry> list = Read(m, kind);
    ASSERT_EQ(list.size(), std::size(jobtest::kPapers)) << kind;
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(WORD{list[i].wPaperSize}, jobtest::kPapers[i]);
      EXPECT_EQ(DWORD{list[i].dwCount}, 0u);
    }
  }
  EXPECT_EQ(m.GetPreferences(3, &n), nullptr);

  // Counting a size: the first entry with its id.
  std::vector<PaperSizeUseEntry> list = Read(m, kPageSizePreference);
  list[1].dwCount = 4;
  EXPECT_TRUE(m.SavePreferences(list.data(), static_cast<DWORD>(list.size()), kPageSizePreference));
  EXPECT_EQ(DWORD{Read(m, kPageSizePreference)[1].dwCount}, 4u);
  EXPECT_EQ(DWORD{Read(m, kPrintSizePreference)[1].dwCount}, 0u);
  // More entries than stored: only the stored number is written; fewer
  // are refused rather than read past their end.
  list.push_back(PaperSizeUseEntry{77, 1});
  EXPECT_TRUE(m.SavePreferences(list.data(), static_cast<DWORD>(list.size()), kPageSizePreference));
  EXPECT_EQ(Read(m, kPageSizePreference).size(), std::size(jobtest::kPapers));
  EXPECT_FALSE(m.SavePreferences(list.data(), 2, kPageSizePreference));
  EXPECT_FALSE(m.SavePreferences(list.data(), 2, 3));
  EXPECT_FALSE(m.SavePreferences(nullptr, 2, kPageSizePreference));
}

TEST_F(PreferencesTest, ValuesThatAreNotWholeEntriesAreMissing) {
  CPrintAndPagePreferenceManager m(&pd);
  const BYTE bytes[13] = {9, 0, 1, 0, 0, 0, 8, 0, 2, 0, 0, 0, 7};
  ASSERT_TRUE(pd.SetUserReg("PrintSizePreference", bytes, 3, 13));
  EXPECT_TRUE(Read(m, kPrintSizePreference).empty());
  ASSERT_TRUE(pd.SetUserReg("PrintSizePreference", bytes, 3, 12));
  const std::vector<PaperSizeUseEntry> list = Read(m, kPrintSizePreference);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(WORD{list[1].wPaperSize}, 8);
  EXPECT_EQ(DWORD{list[1].dwCount}, 2u);
  // Saving over a value that does not exist writes nothing.
  pd.DeleteUserReg("PageSizePreference");
  EXPECT_TRUE(CPrintAndPagePreferenceManager(&pd).SavePreferences(list.data(), 2, kPageSizePreference));
  EXPECT_TRUE(Read(m, kPageSizePreference).empty());
  CPrintAndPagePreferenceManager none(nullptr);
  EXPECT_FALSE(none.InitializePreferences());
  EXPECT_FALSE(none.SavePreferences(list.data(), 2, kPageSizePreference));
  std::vector<PaperSizeUseEntry> built;
  EXPECT_FALSE(CPrintAndPagePreferenceManager::AddToList(list.data(), &built, 0));
  EXPECT_FALSE(CPrintAndPagePreferenceManager::ListToBuffer(&built, nullptr));
}

}  // namespace
