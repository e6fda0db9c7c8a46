// The custom paper list reader: the two entry forms, the form a stored size
// decides against the UI language, the bounds on count, data and names, and
// the store chosen for a client with per-user sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/custom_paper_list.h"
#include "printer_data_values_test_support.h"

namespace {

std::vector<BYTE> Narrow(const std::string& name, LONG w, LONG l, LONG unit, LONG sel) {
  std::vector<BYTE> b(48, 0);
  std::memcpy(b.data(), name.data(), name.size() < 32 ? name.size() : 32);
  const LONG v[4] = {w, l, unit, sel};
  std::memcpy(b.data() + 32, v, 16);
  return b;
}

std::vector<BYTE> Wide(const std::u16string& name, LONG w, LONG l, LONG unit, LONG sel) {
  std::vector<BYTE> b(80, 0);
  std::memcpy(b.data(), name.data(), 2 * (name.size() < 32 ? name.size() : 32));
  const LONG v[4] = {w, l, unit, sel};
  std::memcpy(b.data() + 64, v, 16);
  return b;
}

std::vector<BYTE> Cat(std::initializer_list<std::vector<BYTE>> parts) {
  std::vector<BYTE> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class CClientPrinterData : public mdtest::CValuesPrinterData {
 public:
  bool bClient = false;
  std::map<std::string, std::vector<BYTE>> user;
  bool IsThisClient() override { return bClient; }
  bool GetUserReg(LPCSTR name, LPVOID pData, LPDWORD pcb) override {
    auto it = user.find(name);
    if (it == user.end()) return false;
    const DWORD cbHave = pcb ? *pcb : 0;
    if (pcb) *pcb = static_cast<DWORD>(it->second.size());
    if (!pData || cbHave < it->second.size()) return false;
    std::memcpy(pData, it->second.data(), it->second.size());
    return true;
  }
};

}  // namespace

TEST(CustomPaperList, FormFromTheStoredSizeElseFromTheLanguage) {
  const std::vector<BYTE> narrow3 =
      Cat({Narrow("One", 1000, 1500, 2, 0), Narrow("Two", 8500, 11000, 0, 0), Narrow("Three", 1200, 1800, 2, 1)});
  const std::vector<BYTE> wide2 = Cat({Wide(u"Een", 2100, 2970, 2, 0), Wide(u"Twee", 1480, 2100, 2, 1)});
  struct Case {
    const char* name;
    DWORD count;
    const std::vector<BYTE>* data;
    size_t cb;
    WORD lang;
    bool wide;
    DWORD held;
    LONG lastWidth;
  } cases[] = {
      {"3 narrow under English", 3, &narrow3, narrow3.size(), 0x0409, false, 3, 1200},
      {"3 narrow under Vietnamese stay narrow", 3, &narrow3, narrow3.size(), 0x042A, false, 3, 1200},
      {"2 wide under Vietnamese", 2, &wide2, wide2.size(), 0x042A, true, 2, 1480},
      {"2 wide under English stay wide", 2, &wide2, wide2.size(), 0x0409, true, 2, 1480},
      // 144 bytes with a count of 1 match neither size: the language rule
      // (read wide, the width is byte 64: inside the second narrow name).
      {"larger than the count, English", 1, &narrow3, narrow3.size(), 0x0409, false, 1, 1000},
      {"larger than the count, Vietnamese", 1, &narrow3, narrow3.size(), 0x042A, true, 1, 0},
      {"fewer bytes than the count: whole entries only", 3, &narrow3, 100, 0x0409, false, 2, 8500},
      {"count 0", 0, &narrow3, narrow3.size(), 0x0409, false, 0, 0},
      {"no data", 2, nullptr, 0, 0x0409, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CustomPaperList list;
    ParseCustomPaperList(c.count, c.data ? c.data->data() : nullptr, c.cb, c.lang, &list);
    EXPECT_EQ(list.bWide, c.wide);
    EXPECT_EQ(list.dwStoredCount, c.count);
    ASSERT_EQ(list.dwCount, c.held);
    if (c.held) {
      EXPECT_EQ(list.entries[c.held - 1].nWidth, c.lastWidth);
    }
  }
}

TEST(CustomPaperList, FieldsAndNamesOfBothForms) {
  const std::vector<BYTE> narrow = Narrow("Postcard", 1000, 1480, 2, 1);
  CustomPaperList list;
  ParseCustomPaperList(1, narrow.data(), narrow.size(), 0x0409, &list);
  ASSERT_EQ(list.dwCount, 1u);
  EXPECT_STREQ(list.entries[0].szName, "Postcard");
  EXPECT_EQ(list.entries[0].wszName[0], 0);
  EXPECT_EQ(list.entries[0].nWidth, 1000);
  EXPECT_EQ(list.entries[0].nLength, 1480);
  EXPECT_EQ(list.entries[0].nUnit, 2);
  EXPECT_EQ(list.entries[0].bSelected, 1);

  const std::vector<BYTE> wide = Wide(u"Bưu thiếp", 4000, 6000, 0, 0);
  ParseCustomPaperList(1, wide.data(), wide.size(), 0x042A, &list);
  ASSERT_EQ(list.dwCount, 1u);
  EXPECT_EQ(std::u16string(list.entries[0].wszName), u"Bưu thiếp");
  EXPECT_EQ(list.entries[0].szName[0], 0);
  EXPECT_EQ(list.entries[0].nWidth, 4000);
  EXPECT_EQ(list.entries[0].nLength, 6000);
  // Inch entries in thousandths: 4 in is 1016 tenths of a millimetre.
  EXPECT_EQ(CustomPaperEntryTenthMm(list.entries[0], list.entries[0].nWidth), 1016);

  // Names that fill their whole field come back terminated.
  std::vector<BYTE> full(48, 'N');
  ParseCustomPaperList(1, full.data(), full.size(), 0x0409, &list);
  EXPECT_EQ(std::strlen(list.entries[0].szName), 32u);
  std::vector<BYTE> fullW(80, 0x41);
  ParseCustomPaperList(1, fullW.data(), fullW.size(), 0x042A, &list);
  EXPECT_EQ(std::u16string(list.entries[0].wszName).size(), 32u);
}

TEST(CustomPaperList, CountLimitedToTwenty) {
  std::vector<BYTE> data;
  for (int i = 0; i < 25; ++i) {
    auto e = Narrow("P" + std::to_string(i), 100 + i, 200, 2, 0);
    data.insert(data.end(), e.begin(), e.end());
  }
  CustomPaperList list;
  ParseCustomPaperList(25, data.data(), data.size(), 0x0409, &list);
  EXPECT_EQ(list.dwCount, 20u);
  EXPECT_EQ(list.entries[19].nWidth, 119);
  ParseCustomPaperList(0xFFFFFFFFu, data.data(), data.size(), 0x0409, &list);
  EXPECT_EQ(list.dwCount, 20u);
}

TEST(CustomPaperList, StoreOfAClientWithPerUserSizes) {
  CClientPrinterData pd;
  alignas(8) static PDMAIN main{};
  pd.SetDword(kCustomPaperCountValue, 1);
  pd.values[kCustomPaperDataValue] = Narrow("Printer", 1111, 2222, 2, 0);
  pd.user[kCustomPaperCountValue] = {1, 0, 0, 0};
  pd.user[kCustomPaperDataValue] = Narrow("Mine", 3333, 4444, 2, 0);
  struct Case {
    bool client;
    BYTE perUser;
    LONG width;
  } cases[] = {{false, 0, 1111}, {false, 1, 1111}, {true, 0, 1111}, {true, 1, 3333}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.client << " " << int(c.perUser));
    pd.bClient = c.client;
    main.bCustomSizesPerUser = c.perUser;
    CustomPaperList list;
    ASSERT_TRUE(ReadCustomPaperList(&pd, &main, 0x0409, &list));
    ASSERT_EQ(list.dwCount, 1u);
    EXPECT_EQ(list.entries[0].nWidth, c.width);
    EXPECT_EQ(ReadCustomPaperCount(&pd, &main), 1u);
  }
  // No count: no list; a count without data: an empty list.
  pd.bClient = false;
  pd.values.erase(kCustomPaperCountValue);
  CustomPaperList list;
  EXPECT_FALSE(ReadCustomPaperList(&pd, &main, 0x0409, &list));
  EXPECT_EQ(ReadCustomPaperCount(&pd, &main), 0u);
  pd.SetDword(kCustomPaperCountValue, 2);
  pd.values.erase(kCustomPaperDataValue);
  EXPECT_TRUE(ReadCustomPaperList(&pd, &main, 0x0409, &list));
  EXPECT_EQ(list.dwStoredCount, 2u);
  EXPECT_EQ(list.dwCount, 0u);
  EXPECT_FALSE(ReadCustomPaperList(nullptr, &main, 0x0409, &list));
}
