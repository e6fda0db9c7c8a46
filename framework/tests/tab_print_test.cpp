// The index-tab renderer of this build: it takes pdMain's tab settings and
// the caller's print history, reads no tab entries and draws nothing.
#include <gtest/gtest.h>

#include <vector>

#include "framework/private_block.h"
#include "framework/tab_print.h"

namespace {

TEST(TabPrint, KeepsSettingsAndHistoryReadsNoEntriesAndDrawsNothing) {
  std::vector<BYTE> pdMain(kMainBlockSize, 0);
  for (size_t i = 0; i < kTabSettingsSize; ++i) pdMain[kTabSettingsOffset + i] = static_cast<BYTE>(i + 1);
  pdMain[kTabSettingsOffset - 1] = 0xEE;
  pdMain[kTabSettingsOffset + kTabSettingsSize] = 0xEE;

  CTabPrint* pTab = CTabPrint::CTabPrintFromData(pdMain.data(), nullptr);
  ASSERT_NE(pTab, nullptr);
  ASSERT_NE(pTab->Settings(), nullptr);
  EXPECT_EQ(pTab->Settings()[0], 1);
  EXPECT_EQ(pTab->Settings()[kTabSettingsSize - 1], static_cast<BYTE>(kTabSettingsSize));
  EXPECT_EQ(pTab->GetTabCount(), 0);

  INT historyA[kTabHistorySlots] = {}, historyB[kTabHistorySlots] = {};
  INT nA = 3, nB = 4;
  EXPECT_EQ(pTab->SetHistory(historyA, &nA, historyB, &nB), pTab);
  EXPECT_EQ(pTab->HistoryA(), historyA);
  EXPECT_EQ(pTab->CountA(), &nA);
  EXPECT_EQ(pTab->HistoryB(), historyB);
  EXPECT_EQ(pTab->CountB(), &nB);

  // A tab sheet's page information (bit 13 of the high half): still nothing
  // drawn, the history untouched.
  const ULONGLONG page = (1ull << 45) | 2;
  const RECT rc{0, 0, 4960, 7016};
  EXPECT_TRUE(pTab->OnPdlEvent(0, nullptr, nullptr, kTabEventStartPage, &rc, 1, &page, 1));
  EXPECT_TRUE(pTab->OnPdlEvent(0, nullptr, nullptr, kTabEventEndPage, &rc, 1, nullptr, 1));
  EXPECT_EQ(nA, 3);
  EXPECT_EQ(nB, 4);

  BYTE* pData = reinterpret_cast<BYTE*>(&pdMain[0]);
  DWORD cbData = 77;
  pTab->ReadTabData(nullptr, &pData, &cbData);
  EXPECT_EQ(pData, nullptr);
  EXPECT_EQ(cbData, 0u);

  // The job never dispatches events to it, and it answers no kind.
  EXPECT_EQ(pTab->GetEventTable(), nullptr);
  for (DWORD kind : {kFeatureSetKindMain, kFeatureSetKindPoster, kFeatureSetKindTabPrint})
    EXPECT_FALSE(pTab->IsKind(kind)) << kind;
  delete static_cast<CApiCommonFeatureSet*>(pTab);

  CTabPrint bare;
  EXPECT_FALSE(bare.LoadSettings(nullptr));
  EXPECT_EQ(bare.Settings(), nullptr);
}

}  // namespace
