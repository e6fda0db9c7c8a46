// Index-tab insertion of the settings object (features 12 to 14): the tab
// list kept as block 60004, the text settings and the custom tab stock, with
// the records' centimetres kept as millimetres in pdMain.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/private_block.h"
#include "framework/tab_print.h"
#include "printer_data_model_test_support.h"
#include "settings_accessor_fixture.h"
#include "settings_test_support.h"

namespace {

using accessortest::AccessorFixture;

#pragma pack(push, 1)
struct TabRecordEntry {
  DWORD dwPage, dwOption, dwPosition;
  WCHAR szText[3][281];
  BYTE bUnused[2];
};
#pragma pack(pop)
static_assert(sizeof(TabRecordEntry) == 1700);

// A feature 12 record with room for n entries.
struct TabRecord {
  explicit TabRecord(DWORD mode, size_t n = 0) : bytes(16 + n * sizeof(TabRecordEntry)) {
    std::memcpy(bytes.data(), &mode, 4);
    const INT count = static_cast<INT>(n);
    std::memcpy(bytes.data() + 12, &count, 4);
  }
  TabRecordEntry& At(size_t i) { return *reinterpret_cast<TabRecordEntry*>(bytes.data() + 16 + i * 1700); }
  DWORD Mode() const {
    DWORD m;
    std::memcpy(&m, bytes.data(), 4);
    return m;
  }
  std::vector<BYTE> bytes;
};

void PutText(WCHAR* p, const std::u16string& s) { std::memcpy(p, s.data(), std::min<size_t>(s.size(), 280) * 2); }

struct TextRecord {
  char face[32];
  DWORD style, color;
  INT size;
  DWORD direction, alignment;
  FLOAT shift, spacing;
};
static_assert(sizeof(TextRecord) == 60);

struct StockRecord {
  INT tabs;
  DWORD stock;
  FLOAT first, gap, last, extension;
};
static_assert(sizeof(StockRecord) == 24);

class TabInsertSettings : public AccessorFixture {
 protected:
  // The list stored in the working DEVMODE's block 60004.
  std::vector<TabEntry> Stored() {
    CTabPrint t;
    t.LoadTabListFromBlock(FindDevModeBlock(Dev(), kBlockIdTabPrint, 0));
    std::vector<TabEntry> out;
    for (INT i = 0; i < t.GetTabCount(); ++i) out.push_back(*t.GetTab(i));
    return out;
  }
};

TEST_F(TabInsertSettings, ModesAndPositions) {
  struct Case {
    const char* what;
    DWORD mode;
    INT customTabs;
    DWORD position;
    BYTE on;
    LONG kind;
    SHORT stored;
  };
  const Case cases[] = {
      {"mode 2 keeps position 5", 2, 3, 5, 1, 2, 5},
      {"mode 2 makes position 6 automatic", 2, 3, 6, 1, 2, 0},
      {"mode 1 with 12 custom tabs keeps 12", 1, 12, 12, 1, 1, 12},
      {"mode 3: 8 tabs", 3, 1, 8, 1, 3, 8},
      {"mode 4: kind 6, 5 tabs", 4, 1, 6, 1, 6, 0},
      {"mode 5: kind 11, 10 tabs", 5, 1, 10, 1, 11, 10},
      {"mode 0: off, kind kept, automatic", 0, 1, 1, 0, 7, 0},
      {"another mode: unchanged, automatic", 9, 1, 1, 1, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Main().TabPrintSettings.nPaperKind = 7;
    Main().TabPrintSettings.bTabInsert = 1;
    Main().TabPrintSettings.sPositions = static_cast<SHORT>(c.customTabs);
    TabRecord r(c.mode, 1);
    r.At(0).dwPage = 3;
    r.At(0).dwOption = 2;
    r.At(0).dwPosition = c.position;
    PutText(r.At(0).szText[0], u"Intro");
    ASSERT_TRUE(dc_.SetTabInsert(r.bytes.data()));
    ExpectRecorded("SetTabInsert", 0);
    EXPECT_EQ(Main().TabPrintSettings.bTabInsert, c.on);
    EXPECT_EQ(Main().TabPrintSettings.nPaperKind, c.kind);
    EXPECT_EQ(Main().TabPrintSettings.sStoredEntries, 1);
    const std::vector<TabEntry> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].sPosition, c.stored);
    EXPECT_EQ(stored[0].bAutoPosition, c.stored == 0 ? 1 : 0);
    EXPECT_EQ(stored[0].bPrint, 1);
    EXPECT_EQ(stored[0].wPage, 3);
    EXPECT_EQ(stored[0].sInsertMode, 2);
    EXPECT_EQ(stored[0].szLine[0][4], u'o');
  }
}

TEST_F(TabInsertSettings, FiftyEntriesOfFullTextsReadBack) {
  TabRecord r(2, 60);
  std::u16string longText(300, u'x');
  for (int i = 0; i < 300; ++i) longText[i] = static_cast<char16_t>(u'A' + i % 26);
  for (size_t i = 0; i < 60; ++i) {
    r.At(i).dwPage = static_cast<DWORD>(i + 1);
    r.At(i).dwPosition = static_cast<DWORD>(i % 5 + 1);
    for (int k = 0; k < 3; ++k) {
      // 281 units with no terminator in the record: 260 are taken.
      for (int c = 0; c < 281; ++c) r.At(i).szText[k][c] = longText[(c + k + i) % 300];
    }
  }
  ASSERT_TRUE(dc_.SetTabInsert(r.bytes.data()));
  EXPECT_EQ(Main().TabPrintSettings.sStoredEntries, 50);
  EXPECT_EQ(Stored().size(), 50u);

  TabRecord back(0, 60);
  ASSERT_TRUE(dc_.GetTabInsert(back.bytes.data()));
  ExpectRecorded("GetTabInsert", 0);
  EXPECT_EQ(back.Mode(), 2u);
  for (size_t i = 0; i < 50; ++i) {
    EXPECT_EQ(back.At(i).dwPage, i + 1);
    EXPECT_EQ(back.At(i).dwPosition, i % 5 + 1);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(std::u16string(back.At(i).szText[k]).size(), 260u);
      EXPECT_EQ(std::memcmp(back.At(i).szText[k], r.At(i).szText[k], 520), 0);
    }
  }
  // Entries past the stored ones stay zero.
  EXPECT_EQ(back.At(50).dwPage, 0u);
  EXPECT_EQ(back.At(59).szText[0][0], 0);

  // Tab printing off: mode 0, the entries still filled from the list.
  Main().TabPrintSettings.bTabInsert = 0;
  TabRecord off(5, 2);
  ASSERT_TRUE(dc_.GetTabInsert(off.bytes.data()));
  EXPECT_EQ(off.Mode(), 0u);
  EXPECT_EQ(off.At(1).dwPage, 2u);
  // A stored kind without a mode leaves the slot as it was.
  Main().TabPrintSettings.bTabInsert = 1;
  Main().TabPrintSettings.nPaperKind = 7;
  TabRecord other(77, 0);
  ASSERT_TRUE(dc_.GetTabInsert(other.bytes.data()));
  EXPECT_EQ(other.Mode(), 77u);

  // An entry count of 0 leaves the list and its count.
  TabRecord none(3, 0);
  ASSERT_TRUE(dc_.SetTabInsert(none.bytes.data()));
  EXPECT_EQ(Main().TabPrintSettings.sStoredEntries, 50);
  EXPECT_EQ(Main().TabPrintSettings.nPaperKind, 3);
  EXPECT_EQ(Stored().size(), 50u);
}

// A record's count beyond the list's 50 entries states room the record does
// not have (its size is the head and at most 50 entries): nothing is written
// past the 50th entry.
TEST_F(TabInsertSettings, ACountAboveFiftyWritesNoFurtherThanFiftyEntries) {
  TabRecord r(2, 3);
  for (size_t i = 0; i < 3; ++i) r.At(i).dwPage = static_cast<DWORD>(i + 1);
  ASSERT_TRUE(dc_.SetTabInsert(r.bytes.data()));
  TabRecord back(0, 50);
  const size_t room = back.bytes.size();
  back.bytes.resize(room + 4 * 1700, 0xAB);
  const INT count = 54;
  std::memcpy(back.bytes.data() + 12, &count, 4);
  ASSERT_TRUE(dc_.GetTabInsert(back.bytes.data()));
  EXPECT_EQ(back.At(2).dwPage, 3u);
  EXPECT_EQ(back.At(49).dwPage, 0u);
  for (size_t i = room; i < back.bytes.size(); ++i) ASSERT_EQ(back.bytes[i], 0xAB) << "byte " << i;
}

TEST_F(TabInsertSettings, ThroughThePrinterDataObject) {
  mdtest::CTestPrinterData pd;
  pd.UseDevMode(mdtest::MakeDevMode());
  DriverControlTestAccess::SetPrinterData(dc_, &pd);
  TabRecord r(2, 2);
  r.At(0).dwPage = 1;
  r.At(1).dwPage = 4;
  ASSERT_TRUE(dc_.SetTabInsert(r.bytes.data()));
  CTabPrint t;
  t.LoadTabList(&pd);
  ASSERT_EQ(t.GetTabCount(), 2);
  EXPECT_EQ(t.GetTab(1)->wPage, 4);
  EXPECT_EQ(FindDevModeBlock(Dev(), kBlockIdTabPrint, 0), nullptr);
  TabRecord back(0, 2);
  ASSERT_TRUE(dc_.GetTabInsert(back.bytes.data()));
  EXPECT_EQ(back.At(1).dwPage, 4u);
  DriverControlTestAccess::SetPrinterData(dc_, nullptr);
}

TEST_F(TabInsertSettings, TextSettingsAreClampedAndLengthsKeptInMillimetres) {
  struct Case {
    const char* what;
    TextRecord in;
    LONG style;
    SHORT size, direction, alignment;
    FLOAT shiftMm, spacingMm;
  };
  const Case cases[] = {
      {"size 0, offsets -1 and 0.7, style 3, alignment 7", {"Arial", 3, 0xFF, 0, 2, 7, -1.0f, 0.7f}, 0, 1, 2, 2,
       0.0f, 4.0f},
      {"size 100, direction 9", {"Times", 6, 0, 100, 9, 1, 0.25f, 0.1f}, 6, 72, 1, 1, 2.5f, 1.0f},
      {"values in range", {"Courier", 4, 0x00FF00, 12, 4, 3, 0.4f, 0.0f}, 4, 12, 4, 3, 4.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextRecord in = c.in;
    ASSERT_TRUE(dc_.SetTabInsertCustomSettings(&in));
    ExpectRecorded("SetTabInsertCustomSettings", 0);
    const auto& t = Main().TabPrintSettings;
    EXPECT_STREQ(t.szFaceName, c.in.face);
    EXPECT_EQ(t.lFontStyle, c.style);
    EXPECT_EQ(t.dwTextColor, c.in.color);
    EXPECT_EQ(t.sFontSize, c.size);
    EXPECT_EQ(t.sDirection, c.direction);
    EXPECT_EQ(t.sAlignment, c.alignment);
    EXPECT_FLOAT_EQ(t.fTextShift, c.shiftMm);
    EXPECT_FLOAT_EQ(t.fLineSpacing, c.spacingMm);
    TextRecord out{};
    ASSERT_TRUE(dc_.GetTabInsertCustomSettings(&out));
    EXPECT_STREQ(out.face, c.in.face);
    EXPECT_EQ(out.size, c.size);
    EXPECT_FLOAT_EQ(out.shift, c.shiftMm / 10);
    EXPECT_FLOAT_EQ(out.spacing, c.spacingMm / 10);
  }
  // A face of 32 bytes keeps 31; stored values out of their sets leave the
  // getter's slots alone.
  TextRecord longFace{};
  std::memset(longFace.face, 'F', 32);
  longFace.size = 10;
  ASSERT_TRUE(dc_.SetTabInsertCustomSettings(&longFace));
  EXPECT_EQ(std::strlen(Main().TabPrintSettings.szFaceName), 31u);
  Main().TabPrintSettings.lFontStyle = 5;
  Main().TabPrintSettings.sDirection = 8;
  Main().TabPrintSettings.sAlignment = 0;
  TextRecord out{};
  out.style = 99, out.direction = 98, out.alignment = 97;
  ASSERT_TRUE(dc_.GetTabInsertCustomSettings(&out));
  EXPECT_EQ(out.style, 99u);
  EXPECT_EQ(out.direction, 98u);
  EXPECT_EQ(out.alignment, 97u);
  EXPECT_EQ(out.face[31], 0);
}

TEST_F(TabInsertSettings, CustomStock) {
  StockRecord r{20, 5, -1.0f, 1.5f, 3.0f, 0.0f};
  ASSERT_TRUE(dc_.SetTabInsertCustomTabs(&r));
  ExpectRecorded("SetTabInsertCustomTabs", 0);
  const auto& t = Main().TabPrintSettings;
  EXPECT_EQ(t.sPositions, 15);
  EXPECT_EQ(t.sBase, 1);
  EXPECT_FLOAT_EQ(t.fFirstOffset, 0.0f);
  EXPECT_FLOAT_EQ(t.fGap, 15.0f);
  EXPECT_FLOAT_EQ(t.fLastOffset, 20.0f);
  EXPECT_FLOAT_EQ(t.fExtension, 1.0f);  // 0.1 cm
  EXPECT_EQ(t.bCustomDefined, 1);
  EXPECT_EQ(t.nPaperKind, 1);
  EXPECT_EQ(t.bTabInsert, 0);  // not switched on
  StockRecord out{};
  ASSERT_TRUE(dc_.GetTabInsertCustomTabs(&out));
  EXPECT_EQ(out.tabs, 15);
  EXPECT_EQ(out.stock, 1u);
  EXPECT_FLOAT_EQ(out.gap, 1.5f);
  EXPECT_FLOAT_EQ(out.last, 2.0f);
  EXPECT_FLOAT_EQ(out.extension, 0.1f);

  StockRecord a4{0, 9, 1.0f, 0.0f, 1.0f, 1.27f};
  ASSERT_TRUE(dc_.SetTabInsertCustomTabs(&a4));
  EXPECT_EQ(Main().TabPrintSettings.sPositions, 1);
  ASSERT_TRUE(dc_.GetTabInsertCustomTabs(&out));
  EXPECT_EQ(out.stock, 9u);
  EXPECT_FLOAT_EQ(Main().TabPrintSettings.fExtension, 12.7f);

  Main().TabPrintSettings.nPaperKind = 2;
  Mark();
  EXPECT_FALSE(dc_.GetTabInsertCustomTabs(&out));
  ExpectRecorded("GetTabInsertCustomTabs", 129);
}

TEST_F(TabInsertSettings, MissingRecordsAndObjects) {
  BOOL (CDriverControl::*calls[])(void*) = {
      &CDriverControl::SetTabInsert, &CDriverControl::GetTabInsert,
      &CDriverControl::SetTabInsertCustomSettings, &CDriverControl::GetTabInsertCustomSettings,
      &CDriverControl::SetTabInsertCustomTabs, &CDriverControl::GetTabInsertCustomTabs};
  for (auto call : calls) {
    EXPECT_FALSE((dc_.*call)(nullptr));
    EXPECT_EQ(dc_.GetLastErrorCode(), 4u);
  }
  CDriverControl bare;
  INT record[64] = {};
  for (auto call : calls) {
    EXPECT_FALSE((bare.*call)(record));
    EXPECT_EQ(bare.GetLastErrorCode(), 5u);
  }
}

}  // namespace
