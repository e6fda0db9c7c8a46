// Custom paper sizes: adding one through the settings object (feature 16) and
// the paper codes from 541 that name them, the output-bin lookups, the
// device-capabilities record (feature 1000), and the media-size records the
// printer-data object makes for custom, stored and customer paper sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/driver_control_api.h"
#include "framework/printer_data.h"
#include "framework/settings/driver_control.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "custom_paper_store_fake.h"
#include "framework/custom_paper_list.h"
#include "printer_data_model_test_support.h"
#include "settings_test_support.h"
#include "test_state_dir.h"

namespace {

using mdtest::Field;
using mdtest::GetMain;
using mdtest::ModelImage;
using mdtest::PutMain;

constexpr INT kAddCustomPaper = 16;
constexpr INT kDeviceCaps = 1000;

// ---- Settings object ------------------------------------------------------------

// A model with A4 and Letter, an ordinary paper source with loose limits and
// (optionally) the custom-size source: length 148-431.8 mm, width 90-297 mm.
ModelImage CustomSizeModel(bool bCustomSource = true) {
  ModelImage m;
  m.AddHeader();
  const WORD sizes[][3] = {{9, 2100, 2970}, {1, 2159, 2794}};
  for (WORD i = 0; i < 2; ++i) {
    const size_t at = m.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE);
    for (WORD k = 0; k < 3; ++k) m.Put<WORD>(at + (k == 0 ? 16 : 22 + 2 * k), sizes[i][k]);
  }
  const WORD sources[][5] = {{4, 9999, 1, 9999, 1}, {static_cast<WORD>(bCustomSource ? 7 : 5), 4318, 1480, 2970, 900}};
  for (WORD i = 0; i < 2; ++i) {
    const size_t at = m.Add(MD_SECTION_PAPER_SOURCE, i, MD_PAPER_SOURCE_SIZE);
    m.Put<WORD>(at + 14, sources[i][0]);
    for (WORD k = 0; k < 4; ++k) m.Put<WORD>(at + 32 + 2 * k, sources[i][k + 1]);
  }
  return m;
}

CMDXData* LoadModel(ModelImage image) {
  auto* pModel = new CMDXData();
  const std::string file = mdtest::CompiledModelFile(image.Bytes());
  EXPECT_TRUE(pModel->ReadMDXBytes(file.data(), file.size()));
  return pModel;
}

CustomPaperSizeRecord Request(const char* name, const char* width, const char* length) {
  CustomPaperSizeRecord r{};
  std::memcpy(r.szName, name, std::min(std::strlen(name), sizeof(r.szName)));
  std::memcpy(r.szWidth, width, std::min(std::strlen(width), sizeof(r.szWidth)));
  std::memcpy(r.szLength, length, std::min(std::strlen(length), sizeof(r.szLength)));
  return r;
}

std::vector<CustomPaperSizeEntry> Entries(const std::vector<BYTE>& bytes) {
  std::vector<CustomPaperSizeEntry> entries(bytes.size() / sizeof(CustomPaperSizeEntry));
  std::memcpy(entries.data(), bytes.data(), entries.size() * sizeof(CustomPaperSizeEntry));
  return entries;
}

CustomPaperSizeEntry Entry(const char* name, DWORD width, DWORD length) {
  CustomPaperSizeEntry e{};
  std::strncpy(e.szName, name, sizeof(e.szName) - 1);
  e.dwWidth = width;
  e.dwLength = length;
  e.dwUnit = kCustomPaperUnitTenthMm;
  return e;
}

class CustomPaperSettings : public settingstest::AttachedControlFixture {
 protected:
  void SetUp() override {
    AttachedControlFixture::SetUp();
    DriverControlTestAccess::SetModelData(*dc_, LoadModel(CustomSizeModel()));
  }
  DWORD StoredCount(HANDLE h = nullptr) {
    DWORD type = 0, count = 0, needed = 0;
    if (GetPrinterDataW(h ? h : h_, u"JtCPSCount", &type, reinterpret_cast<BYTE*>(&count), 4, &needed) !=
        ERROR_SUCCESS)
      return 12345;
    return count;
  }
  std::vector<BYTE> StoredData() {
    DWORD type = 0, needed = 0;
    GetPrinterDataW(h_, u"JtCPSData", &type, nullptr, 0, &needed);
    std::vector<BYTE> bytes(needed);
    if (needed) GetPrinterDataW(h_, u"JtCPSData", &type, bytes.data(), needed, &needed);
    return bytes;
  }
  void Store(DWORD count, const std::vector<CustomPaperSizeEntry>& entries) {
    ASSERT_EQ(SetPrinterDataW(h_, u"JtCPSCount", REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4),
              static_cast<DWORD>(ERROR_SUCCESS));
    if (entries.empty()) return;
    ASSERT_EQ(SetPrinterDataW(h_, u"JtCPSData", REG_BINARY, reinterpret_cast<const BYTE*>(entries.data()),
                              static_cast<DWORD>(entries.size() * sizeof(CustomPaperSizeEntry))),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  INT Add(CustomPaperSizeRecord r) { return dc_->SetData(kAddCustomPaper, &r); }
};

TEST_F(CustomPaperSettings, AddedSizesAreStoredInOrderInTenthsOfAMillimetre) {
  CustomPaperSizeRecord first = Request("Card 1", "100", "148,5");
  ASSERT_EQ(Add(first), 1);
  EXPECT_EQ(StoredCount(), 1u);
  std::vector<CustomPaperSizeEntry> stored = Entries(StoredData());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_STREQ(stored[0].szName, "Card 1");
  EXPECT_EQ(stored[0].dwWidth, 1000u);
  EXPECT_EQ(stored[0].dwLength, 1485u);
  EXPECT_EQ(stored[0].dwUnit, 2u);
  EXPECT_EQ(stored[0].dwFlags, 0u);

  // Blanks around the name go, also from the caller's record; 99.95 mm
  // rounds half up to 1000 tenths.
  CustomPaperSizeRecord second = Request("  Card 2  ", "99.95", " 200.04");
  ASSERT_TRUE(dc_->AddCustomPaperSize(&second));
  EXPECT_STREQ(second.szName, "Card 2");
  stored = Entries(StoredData());
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(StoredCount(), 2u);
  EXPECT_STREQ(stored[0].szName, "Card 1") << "the earlier entry stays first";
  EXPECT_STREQ(stored[1].szName, "Card 2");
  EXPECT_EQ(stored[1].dwWidth, 1000u);
  EXPECT_EQ(stored[1].dwLength, 2000u);

  // The same name again (case matters) changes nothing.
  const std::vector<BYTE> before = StoredData();
  dc_->SetLastError("Mark", 77);
  EXPECT_FALSE(dc_->AddCustomPaperSize(&first));
  EXPECT_STREQ(dc_->GetLastCallName(), "AddCustomPaperSize");
  EXPECT_EQ(dc_->GetLastErrorCode(), 8u);
  EXPECT_EQ(StoredData(), before);
  EXPECT_EQ(StoredCount(), 2u);
  CustomPaperSizeRecord lower = Request("card 1", "100", "150");
  EXPECT_TRUE(dc_->AddCustomPaperSize(&lower));
}

TEST_F(CustomPaperSettings, SizesOutsideTheCustomSourceLimitsAreRefused) {
  const struct {
    const char* width;
    const char* length;
    bool ok;
  } cases[] = {
      {"90", "148", true},     {"297", "431.8", true}, {"89.9", "200", false}, {"297.1", "200", false},
      {"100", "147.9", false}, {"100", "432", false},  {"-100", "200", false}, {"1e300", "200", false},
      {"100", "nan", false},   {"", "200", false},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.length);
    std::string name = "Size " + std::to_string(i++);
    CustomPaperSizeRecord r = Request(name.c_str(), c.width, c.length);
    CustomPaperSizeEntry entry{};
    EXPECT_EQ(dc_->ValidateCPSInputs(&r, &entry), c.ok ? TRUE : FALSE);
    if (!c.ok) {
      EXPECT_STREQ(dc_->GetLastCallName(), "ValidateCPSInputs");
      EXPECT_EQ(dc_->GetLastErrorCode(), 4u);
      EXPECT_FALSE(dc_->AddCustomPaperSize(&r));
      EXPECT_STREQ(dc_->GetLastCallName(), "AddCustomPaperSize");
      EXPECT_EQ(dc_->GetLastErrorCode(), 4u);
    }
  }
  EXPECT_EQ(StoredCount(), 12345u) << "nothing was added";

  // A model without the custom-size source takes no custom size; without
  // model data nothing can be checked.
  DriverControlTestAccess::SetModelData(*dc_, LoadModel(CustomSizeModel(false)));
  CustomPaperSizeRecord r = Request("Card", "100", "200");
  CustomPaperSizeEntry entry{};
  EXPECT_FALSE(dc_->ValidateCPSInputs(&r, &entry));
  EXPECT_EQ(dc_->GetLastErrorCode(), 4u);
  DriverControlTestAccess::SetModelData(*dc_, nullptr);
  EXPECT_FALSE(dc_->ValidateCPSInputs(&r, &entry));
  EXPECT_EQ(dc_->GetLastErrorCode(), 20u);
  EXPECT_FALSE(dc_->AddCustomPaperSize(&r));
  EXPECT_EQ(dc_->GetLastErrorCode(), 4u);
  EXPECT_EQ(Add(r), 0);
  EXPECT_FALSE(dc_->AddCustomPaperSize(nullptr));
}

TEST_F(CustomPaperSettings, UnterminatedNameFieldStaysInsideItsField) {
  CustomPaperSizeRecord r = Request("", "100", "200");
  std::memset(r.szName, 'N', sizeof(r.szName));  // no terminator before the width
  CustomPaperSizeEntry entry{};
  ASSERT_TRUE(dc_->ValidateCPSInputs(&r, &entry));
  EXPECT_EQ(std::string(entry.szName), std::string(31, 'N'));
  EXPECT_STREQ(r.szWidth, "100");
}

TEST_F(CustomPaperSettings, FullOrDamagedStoredListsAreHandled) {
  CustomPaperSizeRecord r = Request("New", "100", "200");

  // Twenty sizes fill the list; a damaged larger count counts as full.
  for (DWORD count : {20u, 25u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    Store(count, std::vector<CustomPaperSizeEntry>(20, Entry("", 1000, 1000)));
    EXPECT_FALSE(dc_->AddCustomPaperSize(&r));
    EXPECT_EQ(dc_->GetLastErrorCode(), 8u);
    EXPECT_EQ(StoredCount(), count);
  }

  // A count without stored entries: nothing to keep the new one behind.
  ASSERT_EQ(DeletePrinterDataW(h_, u"JtCPSData"), static_cast<DWORD>(ERROR_SUCCESS));
  Store(2, {});
  EXPECT_FALSE(dc_->AddCustomPaperSize(&r));
  EXPECT_EQ(dc_->GetLastErrorCode(), 8u);

  // A count above the stored entries: the entries that are there keep their
  // places (and paper codes), the missing ones are empty, the new one comes
  // after the count.
  Store(3, {Entry("Kept", 1200, 1800)});
  ASSERT_TRUE(dc_->AddCustomPaperSize(&r));
  EXPECT_EQ(StoredCount(), 4u);
  std::vector<CustomPaperSizeEntry> stored = Entries(StoredData());
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_STREQ(stored[0].szName, "Kept");
  EXPECT_EQ(stored[0].dwWidth, 1200u);
  EXPECT_EQ(stored[1].dwWidth, 0u);
  EXPECT_STREQ(stored[3].szName, "New");
  EXPECT_EQ(stored[3].dwLength, 2000u);

  // More stored bytes than the count names: only the counted entries stay.
  std::vector<CustomPaperSizeEntry> longer = {Entry("A", 1000, 1500), Entry("B", 1000, 1500), Entry("C", 1000, 1500)};
  Store(1, longer);
  CustomPaperSizeRecord b = Request("B", "100", "150");
  ASSERT_TRUE(dc_->AddCustomPaperSize(&b)) << "B lies beyond the count";
  stored = Entries(StoredData());
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_STREQ(stored[1].szName, "B");
}

// A caller who may not change the printer's shared data keeps a list of its
// own, and every size it adds stays in it.
// With a printer-data object the size goes where the list lives (the
// user's branch on a client whose pdMain asks for per-user sizes, else the
// printer data); the entries are written before the count, and a failed
// write answers DCERR_WRITE with the stored list as it was.
TEST_F(CustomPaperSettings, AddedSizeGoesThroughTheStoreAndReportsFailedWrites) {
  struct Case {
    const char* name;
    bool client, perUser;
    const char* refusePrinter;
    const char* refuseUser;
    BOOL ok;
    DWORD code;
    std::vector<std::string> log;
  } cases[] = {
      {"printer data", false, false, "", "", TRUE, 0, {"printer:JtCPSData", "printer:JtCPSCount"}},
      {"client with per-user sizes", true, true, "", "", TRUE, 0, {"user:JtCPSData", "user:JtCPSCount"}},
      {"data write refused", false, false, "JtCPSData", "", FALSE, 7, {}},
      {"count write refused", false, false, "JtCPSCount", "", FALSE, 7, {"printer:JtCPSData"}},
      {"user branch refused", true, true, "", "*", FALSE, 7, {}},
  };
  std::vector<BYTE> devmode = mdtest::MakeDevMode();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cpstest::CStorePrinterData pd;
    pd.bClient = c.client;
    auto& store = c.perUser ? pd.user : pd.printer;
    const std::vector<CustomPaperSizeEntry> old = {Entry("Old", 1000, 2000)};
    const DWORD one = 1;
    store["JtCPSCount"].assign(reinterpret_cast<const BYTE*>(&one), reinterpret_cast<const BYTE*>(&one) + 4);
    store["JtCPSData"].assign(reinterpret_cast<const BYTE*>(old.data()),
                              reinterpret_cast<const BYTE*>(old.data()) + sizeof(CustomPaperSizeEntry));
    pd.refusePrinter = c.refusePrinter;
    pd.refuseUser = c.refuseUser;
    DriverControlTestAccess::SetDevMode(*dc_, reinterpret_cast<DEVMODEW*>(devmode.data()));
    ASSERT_NE(dc_->GetMainBlock(), nullptr);
    dc_->GetMainBlock()->bCustomSizesPerUser = c.perUser ? 1 : 0;
    DriverControlTestAccess::SetPrinterData(*dc_, &pd);
    CustomPaperSizeRecord r = Request("Card", "100", "200");
    EXPECT_EQ(dc_->AddCustomPaperSize(&r), c.ok);
    DriverControlTestAccess::SetPrinterData(*dc_, nullptr);
    DriverControlTestAccess::SetDevMode(*dc_, nullptr);
    EXPECT_EQ(pd.log, c.log);
    if (!c.ok) {
      EXPECT_EQ(dc_->GetLastErrorCode(), c.code);
      EXPECT_EQ(pd.Count(store), 1u) << "the count still names the old list";
      continue;
    }
    EXPECT_EQ(pd.Count(store), 2u);
    const std::vector<CustomPaperSizeEntry> stored = Entries(store["JtCPSData"]);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_STREQ(stored[0].szName, "Old");
    EXPECT_STREQ(stored[1].szName, "Card");
    EXPECT_EQ(stored[1].dwWidth, 1000u);
    EXPECT_EQ(stored[1].dwLength, 2000u);
    EXPECT_EQ(stored[1].dwUnit, 2u);
  }
}

// A list stored in the wide form (a Vietnamese UI) stays wide: the added
// size becomes an 80-byte record with its name widened.
TEST_F(CustomPaperSettings, AddedSizeKeepsAWideList) {
  cpstest::CStorePrinterData pd;
  std::vector<BYTE> wide(80, 0);
  std::memcpy(wide.data(), u"Khổ", 6);
  const int32_t values[4] = {1000, 2000, 2, 1};
  std::memcpy(wide.data() + 64, values, sizeof(values));
  const DWORD one = 1;
  pd.printer["JtCPSCount"].assign(reinterpret_cast<const BYTE*>(&one), reinterpret_cast<const BYTE*>(&one) + 4);
  pd.printer["JtCPSData"] = wide;
  DriverControlTestAccess::SetPrinterData(*dc_, &pd);
  CustomPaperSizeRecord r = Request("Card", "100", "200");
  EXPECT_TRUE(dc_->AddCustomPaperSize(&r));
  DriverControlTestAccess::SetPrinterData(*dc_, nullptr);
  ASSERT_EQ(pd.DataSize(pd.printer), 160u);
  EXPECT_EQ(pd.Count(pd.printer), 2u);
  CustomPaperList list;
  ASSERT_TRUE(ReadCustomPaperListOf(&pd, false, 0x0409, &list));
  ASSERT_TRUE(list.bWide);
  ASSERT_EQ(list.dwCount, 2u);
  EXPECT_EQ(std::u16string(list.entries[0].wszName), u"Khổ");
  EXPECT_EQ(list.entries[0].bSelected, 1);
  EXPECT_EQ(std::u16string(list.entries[1].wszName), u"Card");
  EXPECT_EQ(list.entries[1].nWidth, 1000);
  EXPECT_EQ(list.entries[1].nLength, 2000);
  EXPECT_EQ(list.entries[1].nUnit, 2);
}

TEST_F(CustomPaperSettings, CallerWithoutWriteRightAddsToItsOwnList) {
  Store(1, {Entry("Shared", 1000, 1500)});
  zv::spooler::SetAdministrator(false);
  HANDLE hUse = settingstest::OpenWithAccess(pdtest::kLocalPrinter, PRINTER_ACCESS_USE);
  ASSERT_NE(hUse, nullptr);
  {
    CDriverControl user;
    DriverControlTestAccess::Attach(user, hUse, "Office Laser");
    DriverControlTestAccess::SetModelData(user, LoadModel(CustomSizeModel()));
    CustomPaperSizeRecord a = Request("Mine A", "100", "200");
    CustomPaperSizeRecord b = Request("Mine B", "110", "210");
    ASSERT_TRUE(user.AddCustomPaperSize(&a));
    ASSERT_TRUE(user.AddCustomPaperSize(&b));
    DWORD count = 0, cb = 4;
    ASSERT_EQ(user.GetUserRegValue("JtCPSCount", &count, &cb, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(count, 3u);
    std::vector<BYTE> bytes(3 * sizeof(CustomPaperSizeEntry));
    cb = static_cast<DWORD>(bytes.size());
    ASSERT_EQ(user.GetUserRegValue("JtCPSData", bytes.data(), &cb, nullptr), ERROR_SUCCESS);
    std::vector<CustomPaperSizeEntry> mine = Entries(bytes);
    EXPECT_STREQ(mine[0].szName, "Shared");
    EXPECT_STREQ(mine[1].szName, "Mine A");
    EXPECT_STREQ(mine[2].szName, "Mine B");
    DriverControlTestAccess::Attach(user, nullptr, nullptr);
  }
  ClosePrinter(hUse);
  EXPECT_EQ(StoredCount(), 1u) << "the printer's list is untouched";
}

TEST_F(CustomPaperSettings, OutputBinsByIdValueAndCapability) {
  // id, value, flags, enabled
  const OutputBinEntry bins[] = {{0, 15, 0, 1}, {1, 257, 1, 0}, {2, 258, 1 | 4, 1}, {3, 258, 1, 1}};
  OutputBinEntryEx ext[4] = {};
  for (INT i = 0; i < 4; ++i) ext[i] = {bins[i].dwIndex, 0, bins[i].dwValueId, bins[i].dwFlags, bins[i].dwEnabled};

  dc_->SetLastError("Mark", 77);
  EXPECT_EQ(dc_->FindOutputBin(1, -1), nullptr);
  EXPECT_EQ(dc_->GetLastErrorCode(), 5u) << "no tables";
  EXPECT_EQ(dc_->FindOutputBinByCaps(1), nullptr);
  EXPECT_STREQ(dc_->GetLastCallName(), "FindOutputBinByCaps");

  DriverControlTestAccess::SetOutputBins(*dc_, bins, ext, 4);
  const struct {
    INT id;
    INT value;
    INT found;  // -1: none
  } cases[] = {{1, -1, -1}, {2, -1, 2}, {-1, 258, 2}, {3, 258, 3}, {3, 257, -1}, {-1, 257, -1}, {0, 15, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << ", " << c.value);
    dc_->SetLastError("Mark", 77);
    const OutputBinEntry* pBin = dc_->FindOutputBin(c.id, c.value);
    if (c.found < 0) {
      EXPECT_EQ(pBin, nullptr);
      EXPECT_EQ(dc_->GetLastErrorCode(), 77u) << "finding nothing records nothing";
    } else {
      ASSERT_NE(pBin, nullptr);
      EXPECT_EQ(pBin->dwIndex, static_cast<DWORD>(c.found));
    }
  }
  EXPECT_EQ(dc_->FindOutputBin(-1, -1), nullptr);
  EXPECT_STREQ(dc_->GetLastCallName(), "FindOutputBin");
  EXPECT_EQ(dc_->GetLastErrorCode(), 4u);

  ASSERT_NE(dc_->FindOutputBinByCaps(1), nullptr);
  EXPECT_EQ(dc_->FindOutputBinByCaps(1)->dwIndex, 2u) << "the disabled stapling bin is passed over";
  EXPECT_EQ(dc_->FindOutputBinByCaps(1 | 4)->dwIndex, 2u);
  EXPECT_EQ(dc_->FindOutputBinByCaps(16), nullptr);
}

TEST_F(CustomPaperSettings, FoldBinRules) {
  constexpr DWORD kFold = 8, kStaple = 1;
  struct Bin {
    DWORD flags;
    DWORD second;
    WORD enabled;
  };
  const struct {
    WORD rule;
    std::vector<Bin> bins;
    INT found;
  } cases[] = {
      // First rule: the first enabled fold bin, never the first bin.
      {0, {{0, 0, 1}, {kFold, 0, 0}, {kFold, 0, 1}}, 2},
      {0, {{kFold, 0, 1}, {kFold, 0, 1}}, -1},
      // Second rule.
      {3, {{0, 0, 1}, {kFold | kStaple, 0, 1}, {kFold, 0, 1}, {kFold | kStaple, 649, 1}, {kFold | kStaple, 0, 1}}, 3},
      {4, {{0, 0, 1}, {kFold | kStaple, 0, 1}, {0, 0, 1}}, -1},
      {5, {{0, 0, 1}, {kFold | kStaple, 0, 1}, {kFold, 0, 1}, {0, 0, 0}}, 1},
      {5, {{kFold | kStaple, 0, 1}, {kFold, 0, 1}}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << c.rule << ", expected " << c.found);
    ModelImage model = CustomSizeModel();
    model.Put<WORD>(184, c.rule);
    DriverControlTestAccess::SetModelData(*dc_, LoadModel(model));
    std::vector<OutputBinEntry> bins;
    std::vector<OutputBinEntryEx> ext;
    for (const Bin& b : c.bins) {
      const DWORD i = static_cast<DWORD>(bins.size());
      bins.push_back({i, 0, b.flags, b.enabled});
      ext.push_back({i, b.second, 0, b.flags, b.enabled});
    }
    DriverControlTestAccess::SetOutputBins(*dc_, bins.data(), ext.data(), static_cast<INT>(bins.size()));
    const OutputBinEntryEx* pBin = dc_->FindOutputBinByCaps2();
    if (c.found < 0) {
      EXPECT_EQ(pBin, nullptr);
    } else {
      ASSERT_NE(pBin, nullptr);
      EXPECT_EQ(pBin->dwIndex, static_cast<DWORD>(c.found));
    }
  }
  DriverControlTestAccess::SetOutputBins(*dc_, nullptr, nullptr, 0);
  EXPECT_EQ(dc_->FindOutputBinByCaps2(), nullptr);
  EXPECT_STREQ(dc_->GetLastCallName(), "FindOutputBinByCaps");
  EXPECT_EQ(dc_->GetLastErrorCode(), 5u);
}

// ---- A new settings object on a printer with stored sizes ------------------------

constexpr char16_t kCpsDriver[] = u"Morvade CPS-1 DN";
constexpr char16_t kCpsPrinter[] = u"Custom Laser";

class CustomPaperPrinter : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    const std::filesystem::path model = std::filesystem::path(zvtest::StateDir()) / "CPS1.MDX";
    {
      ModelImage image = CustomSizeModel();
      std::string bytes = mdtest::CompiledModelFile(image.Bytes());
      std::FILE* f = std::fopen(model.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kCpsDriver, u"VQUC84RE.DLL", u"CPS1.MDX", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kCpsDriver, {model}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kCpsPrinter, kCpsDriver, u"LPT1:"));
    h_ = settingstest::OpenWithAccess(kCpsPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(h_, nullptr);
  }
  void TearDown() override {
    if (h_) ClosePrinter(h_);
    zv::spooler::DeletePrinter(std::u16string_view(kCpsPrinter));
    pdtest::PrinterFixture::TearDown();
  }
  CDriverControl* Open() {
    devMode_ = mdtest::MakeDevMode(DMPAPER_A4);
    return CreateDriverControl(h_, reinterpret_cast<DEVMODEW*>(devMode_.data()), nullptr);
  }
  HANDLE h_ = nullptr;
  std::vector<BYTE> devMode_;
};

TEST_F(CustomPaperPrinter, AddedSizeIsPaperCodeFiveFortyOnePlusItsPlaceForANewObject) {
  CDriverControl* pFirst = Open();
  ASSERT_NE(pFirst, nullptr);
  WORD index = 0;
  EXPECT_FALSE(pFirst->GetMediaIdxByDMPAPER(541, &index)) << "no custom sizes yet";
  CustomPaperSizeRecord a = Request("Card A", "100", "148");
  CustomPaperSizeRecord b = Request("Card B", "120", "180");
  ASSERT_EQ(pFirst->SetData(kAddCustomPaper, &a), 1);
  ASSERT_EQ(pFirst->SetData(kAddCustomPaper, &b), 1);
  DestroyDriverControl(pFirst);

  CDriverControl* pNext = Open();
  ASSERT_NE(pNext, nullptr);
  EXPECT_EQ(DriverControlTestAccess::CustomPaperCount(*pNext), 2);
  ASSERT_TRUE(pNext->GetMediaIdxByDMPAPER(542, &index));
  EXPECT_EQ(index, 3) << "custom sizes follow the model's two sizes";
  EXPECT_FALSE(pNext->GetMediaIdxByDMPAPER(543, &index));
  EXPECT_TRUE(pNext->SetPageSize(542, 0, 0));
  EXPECT_EQ(pNext->GetWorkingDevMode()->dmPaperSize, 542);
  EXPECT_FALSE(pNext->SetPageSize(543, 0, 0));

  // The device-capabilities record names the printer and the driver.
  DeviceCapsRecord caps{};
  ASSERT_EQ(pNext->GetData(kDeviceCaps, &caps), 1);
  EXPECT_EQ(caps.dwFlags & 1u, 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(caps.abPrinterName), "Custom Laser");
  EXPECT_STREQ(reinterpret_cast<const char*>(caps.abDriverName), "Morvade CPS-1 DN");
  EXPECT_EQ(pNext->GetData(kDeviceCaps, nullptr), 0);
  EXPECT_EQ(pNext->GetLastErrorCode(), 4u);
  DestroyDriverControl(pNext);

  CDriverControl bare;
  EXPECT_FALSE(bare.GetDeviceCaps(&caps));
  EXPECT_STREQ(bare.GetLastCallName(), "GetDeviceCaps");
  EXPECT_EQ(bare.GetLastErrorCode(), 5u);
}

// ---- Media-size records of the printer-data object -------------------------------

constexpr DWORD kDestGeometry = 22;
constexpr DWORD kSourceGeometry = 42;
constexpr DWORD kPrintIndex = 376;
constexpr DWORD kQualityIndex = 406;
constexpr DWORD kSourceCustomer = 272;
constexpr DWORD kDestCustomer = 320;
constexpr WORD kModelSizes = 4;

// A model of four sizes and two resolutions at 600 dpi; device code in the
// header word at 202 (bits 7 to 14).
ModelImage ResolutionModel(DWORD deviceCode = 0) {
  ModelImage m;
  const size_t h = m.AddHeader();
  m.Put<WORD>(h + 30, 1);  // default resolution
  m.Put<WORD>(h + 48, 600);
  m.Put<WORD>(h + 50, 600);
  m.Put<DWORD>(h + 202, deviceCode << 7);
  const WORD ids[kModelSizes] = {9, 1, 8, 12};
  for (WORD i = 0; i < kModelSizes; ++i) {
    const size_t at = m.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE);
    m.Put<WORD>(at + 16, ids[i]);
    m.Put<WORD>(at + 24, 2000);
    m.Put<WORD>(at + 26, 3000);
  }
  for (WORD i = 0; i < 2; ++i) m.Put<WORD>(m.Add(MD_SECTION_RESOLUTION, i, MD_RESOLUTION_SIZE) + 14, 600);
  return m;
}

struct Geometry {
  WORD width, length;
  WORD margin;
  SHORT printWidth, printLength;
};

void ExpectRecord(const ModelDataRecord* p, Geometry g) {
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->dwLength, 58u);
  EXPECT_EQ(Field<WORD>(p, 24), g.width);
  EXPECT_EQ(Field<WORD>(p, 26), g.length);
  for (DWORD at : {28u, 30u, 36u, 38u}) EXPECT_EQ(Field<WORD>(p, at), g.margin) << at;
  EXPECT_EQ(Field<SHORT>(p, 32), g.printWidth);
  EXPECT_EQ(Field<SHORT>(p, 42), g.printWidth);
  EXPECT_EQ(Field<SHORT>(p, 34), g.printLength);
  EXPECT_EQ(Field<SHORT>(p, 40), g.printLength);
}

class CustomMediaRecords : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    ASSERT_TRUE(pd.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd.UseSetup();
    pd.setup.bPdlId = 3;
    UseModel(ResolutionModel());
    pd.UseDevMode(mdtest::MakeDevMode());
  }
  void UseModel(ModelImage m) {
    image = std::move(m);
    pd.UseImage(image);
  }
  // A user-defined paper of the DEVMODE.
  void UserPaper(SHORT width, SHORT length) {
    DEVMODEW* pDevMode = pd.GetDevModeW();
    pDevMode->dmPaperSize = 256;
    pDevMode->dmPaperWidth = width;
    pDevMode->dmPaperLength = length;
  }
  void StoreSizes(DWORD count, std::initializer_list<std::array<DWORD, 3>> sizes) {
    std::vector<BYTE> data;
    for (const auto& s : sizes) {
      BYTE entry[48] = {};
      for (int k = 0; k < 3; ++k) std::memcpy(entry + 32 + 4 * k, &s[k], 4);
      data.insert(data.end(), entry, entry + 48);
    }
    ASSERT_TRUE(pd.SetPrinterRegData("JtCPSCount", REG_DWORD, &count, 4));
    ASSERT_TRUE(pd.SetPrinterRegData("JtCPSData", REG_BINARY, data.data(), static_cast<DWORD>(data.size())));
  }
  mdtest::CTestPrinterData pd;
  ModelImage image;
};

TEST_F(CustomMediaRecords, UserDefinedPaperGetsMarginsAndPrintableAreaOfThePdl) {
  UserPaper(1000, 1485);
  const ModelDataRecord* pRecord = pd.GetDestMediaSize();
  ExpectRecord(pRecord, {1000, 1485, 42, 2161, 3307});  // 2362 x 3508 pixels less 201
  EXPECT_EQ(GetMain<WORD>(pd, kDestGeometry), 1000);
  EXPECT_EQ(GetMain<SHORT>(pd, kDestGeometry + 8), 2161) << "pdMain holds the record's ten words";
  EXPECT_EQ(GetMain<SHORT>(pd, kDestGeometry + 18), 2161);

  // The same request again hands out the kept record as it is.
  pd.setup.bPdlId = 6;
  EXPECT_EQ(pd.GetDestMediaSize(), pRecord);
  EXPECT_EQ(Field<WORD>(pRecord, 28), 42);

  // The source direction keeps a record of its own.
  const ModelDataRecord* pSource = pd.GetSourceMediaSize();
  ASSERT_NE(pSource, nullptr);
  EXPECT_NE(pSource, pRecord);
  ExpectRecord(pSource, {1000, 1485, 50, 2362 - 236, 3508 - 236});
  EXPECT_EQ(GetMain<WORD>(pd, kSourceGeometry + 4), 50);
}

TEST_F(CustomMediaRecords, MarginRuleFollowsThePdlAndTheDeviceCode) {
  const struct {
    BYTE pdl;
    DWORD deviceCode;
    WORD margin;
    SHORT offset;
  } cases[] = {{0, 0, 42, -200}, {13, 0, 42, -200}, {3, 0, 42, -201}, {7, 0, 42, -201},
               {6, 0, 50, -236}, {6, 22, 0, 0},     {0, 21, 42, -200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "PDL " << int(c.pdl) << ", device " << c.deviceCode);
    UseModel(ResolutionModel(c.deviceCode));
    pd.setup.bPdlId = c.pdl;
    UserPaper(static_cast<SHORT>(1000 + c.pdl + c.deviceCode), 1485);  // a new size each time
    const SHORT width = static_cast<SHORT>((1000 + c.pdl + c.deviceCode) * 600 * 10 / 254 + 5) / 10;
    ExpectRecord(pd.GetDestMediaSize(), {static_cast<WORD>(1000 + c.pdl + c.deviceCode), 1485, c.margin,
                                         static_cast<SHORT>(width + c.offset), static_cast<SHORT>(3508 + c.offset)});
  }
}

TEST_F(CustomMediaRecords, WithoutAnySizeTheLanguageChoosesLetterOrA4) {
  PutMain<WORD>(pd, kPrintIndex, kModelSizes);  // past the model's list
  pd.wLanguage = 1033;
  ExpectRecord(pd.GetDestMediaSize(), {2159, 2794, 42, 5100 - 201, 6600 - 201});
  // (The Letter record now stands for the index after the list; another one.)
  pd.wLanguage = 1031;
  PutMain<WORD>(pd, kPrintIndex, kModelSizes + 2);
  ExpectRecord(pd.GetDestMediaSize(), {2100, 2970, 42, 4961 - 201, 7016 - 201});
}

// Unit 0 is thousandths of an inch; the custom-size dialog writes the
// millimetre unit it was opened with (2, or another non-zero value) and the
// settings interface 2, both in tenths of a millimetre.
TEST_F(CustomMediaRecords, StoredSizesByIndexInEveryUnit) {
  StoreSizes(3, {{8500, 11000, 0}, {1000, 1500, 2}, {1000, 1485, 1}});
  PutMain<WORD>(pd, kPrintIndex, kModelSizes + 0);
  ExpectRecord(pd.GetDestMediaSize(), {2159, 2794, 42, 5100 - 201, 6600 - 201});
  PutMain<WORD>(pd, kPrintIndex, kModelSizes + 1);
  ExpectRecord(pd.GetDestMediaSize(), {1000, 1500, 42, 2362 - 201, 3543 - 201});
  PutMain<WORD>(pd, kPrintIndex, kModelSizes + 2);
  ExpectRecord(pd.GetDestMediaSize(), {1000, 1485, 42, 2362 - 201, 3508 - 201});
}

TEST_F(CustomMediaRecords, StoredListShorterThanItsCountGivesNoRecord) {
  StoreSizes(3, {{1000, 1500, 2}});
  PutMain<WORD>(pd, kPrintIndex, kModelSizes + 1);
  const WORD before = GetMain<WORD>(pd, kDestGeometry);
  EXPECT_EQ(pd.GetDestMediaSize(), nullptr);
  EXPECT_EQ(GetMain<WORD>(pd, kDestGeometry), before) << "pdMain is left as it was";

  // An index below the model's list names no stored size either.
  EXPECT_EQ(pd.BuildCustomMediaRecord(1, 0, 0, -1), nullptr);
  EXPECT_EQ(pd.BuildCustomMediaRecord(1, 0, 0, -0x7FFFFFFF), nullptr);
  // A stored count that reads negative counts as none.
  StoreSizes(0xFFFFFFFFu, {{1000, 1500, 2}});
  pd.wLanguage = 1031;
  ExpectRecord(pd.BuildCustomMediaRecord(1, 0, 0, 0), {2100, 2970, 42, 4961 - 201, 7016 - 201});
}

TEST_F(CustomMediaRecords, CustomerSizeNamedInPdMainWins) {
  UserPaper(1000, 1485);
  pd.setup.bPdlId = 6;
  PutMain<LONG>(pd, kDestCustomer, 1480);
  PutMain<LONG>(pd, kDestCustomer + 4, 2100);
  char name[32] = "PellanCustom";
  for (size_t i = 0; i < sizeof(name); ++i) PutMain<char>(pd, kDestCustomer + 16 + static_cast<DWORD>(i), name[i]);
  ExpectRecord(pd.GetDestMediaSize(), {1480, 2100, 42, 3496 - 200, 4961 - 200});

  // Only the exact name counts; the source direction reads its own name.
  ExpectRecord(pd.GetSourceMediaSize(), {1000, 1485, 50, 2362 - 236, 3508 - 236});
  PutMain<char>(pd, kSourceCustomer + 16, 'P');
  PutMain<LONG>(pd, kSourceCustomer, 1480);
  ExpectRecord(pd.GetSourceMediaSize(), {1000, 1485, 50, 2362 - 236, 3508 - 236});
}

TEST_F(CustomMediaRecords, MissingQualityFallsBackToTheModelDefault) {
  UserPaper(1000, 1485);
  PutMain<WORD>(pd, kQualityIndex, 99);
  ASSERT_NE(pd.GetDestMediaSize(), nullptr);
  EXPECT_EQ(GetMain<WORD>(pd, kQualityIndex), 1);

  // Without model header there is no record.
  ModelImage noHeader;
  noHeader.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE);
  UseModel(noHeader);
  EXPECT_EQ(pd.BuildCustomMediaRecord(1, 1000, 1485, 0), nullptr);
}

}  // namespace
