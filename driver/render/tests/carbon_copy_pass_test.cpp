// The settings of a carbon-copy pass: the set's copy count kept from the
// document, and the copies, paper source and media type of the pass's entry
// put into the DEVMODE and its pdMain, with the indexes of the model's
// records.
#include <cstddef>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "user_driver_test_support.h"

namespace {

constexpr WORD kSourceCodes[] = {7, 1, 4, 15};     // model paper sources 0 to 3
constexpr WORD kMediaCodes[] = {1, 257, 260};      // model media types 0 to 2

class CCarbonPrinterData : public mdtest::CTestPrinterData {
 public:
  explicit CCarbonPrinterData(HANDLE hPrinter) {
    mdtest::ModelImage image;
    image.AddHeader();
    for (WORD i = 0; i < 4; ++i) image.Put<WORD>(image.Add(MD_SECTION_PAPER_SOURCE, i, MD_PAPER_SOURCE_SIZE) + 14, kSourceCodes[i]);
    for (WORD i = 0; i < 3; ++i) image.Put<WORD>(image.Add(MD_SECTION_MEDIA_TYPE, i, MD_MEDIA_TYPE_SIZE) + 14, kMediaCodes[i]);
    UseImage(image);
    UseDevMode(rtest::BuildDevMode(600, 600, 1, 0));
    UseSetup();
    EXPECT_TRUE(Setup(hPrinter, rtest::kPrinter, kPlatformX64, true, true, nullptr, false));
  }
};

// A record's DEVMODE: 3 copies, source 7, media type 1, source and media
// indexes 9 and 8, the set's copy count 99 before; carbon copy on with
// entry 0 (pass 1) 4 copies from source 4 on media type 260, entry 1
// (pass 2) 2 copies from source 15 on 257, entry 2 (pass 3) empty and
// entry 3 (pass 4) 5 copies from a source the model lacks.
std::vector<BYTE> RecordDevMode(bool bCollate) {
  std::vector<BYTE> dm = rtest::BuildDevMode(600, 600, 1, 0);
  auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
  p->dmCopies = 3;
  p->dmDefaultSource = 7;
  p->dmMediaType = 1;
  p->dmCollate = bCollate ? 1 : 0;
  p->dmFields |= DM_COLLATE;
  rtest::PutMain<WORD>(dm, 368, 9);
  rtest::PutMain<WORD>(dm, 370, 8);
  rtest::PutMain<WORD>(dm, 2656, 99);
  rtest::PutMain<BYTE>(dm, 2460, 1);
  const DWORD entries[4][3] = {{4, 4, 260}, {2, 15, 257}, {0, 0, 0}, {5, 99, 260}};
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 3; ++j) rtest::PutMain<DWORD>(dm, 2464 + i * 12 + j * 4, entries[i][j]);
  return dm;
}

template <typename T>
T MainAt(const std::vector<BYTE>& dm, size_t offset) {
  const auto* p = reinterpret_cast<const DEVMODEW*>(dm.data());
  T v;
  std::memcpy(&v, dm.data() + p->dmSize + offset, sizeof v);
  return v;
}

class CarbonCopyPassTest : public utest::UserDriverTest {};

TEST_F(CarbonCopyPassTest, ThePassTakesItsEntry) {
  struct Case {
    const char* what;
    DWORD dwPass;
    const char16_t* name;  // null: the start of a page
    bool bCollate;
    DWORD dwSetupOptions;
    bool bApplied;
    WORD wSetCopies;     // +2656 after
    SHORT sCopies;       // dmCopies after
    SHORT sSource;
    DWORD dwMedia;
    WORD wSourceIndex;   // +368
    WORD wMediaIndex;    // +370
  };
  const Case cases[] = {
      {"pass 0 of report.doc", 0, u"report.doc", false, 0, false, 3, 3, 7, 1, 9, 8},
      {"pass 2 of notes.txt", 2, u"notes.txt", false, 0, true, 3, 2, 15, 257, 3, 1},
      {"pass 2 of letter.doc", 2, u"letter.doc", false, 0, true, 99, 2, 15, 257, 3, 1},
      {"pass 2 at a page", 2, nullptr, false, 0, true, 99, 2, 15, 257, 3, 1},
      {"pass 1", 1, u"notes.txt", false, 0, true, 3, 4, 4, 260, 2, 2},
      {"pass 3, its entry empty", 3, u"notes.txt", false, 0, false, 3, 3, 7, 1, 9, 8},
      {"pass 4, a source the model lacks", 4, nullptr, false, 0, true, 99, 5, 99, 260, 0, 2},
      {"pass 16", 16, nullptr, false, 0, false, 99, 3, 7, 1, 9, 8},
      {"a collating job makes one copy a pass", 2, nullptr, true, 0, true, 99, 1, 15, 257, 3, 1},
      {"unless the device collates", 2, nullptr, true, 1u << 1, true, 99, 2, 15, 257, 3, 1},
      {"collation set in pdMain, off there", 2, nullptr, true, 1u << 12, true, 99, 2, 15, 257, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCarbonPrinterData data(hPrinter);
    data.setup.dwOptionFlags = c.dwSetupOptions;
    PrintJobCreateInfo info{};
    info.hPrinter = hPrinter;
    CPrintJob job(&info, 2, &data);
    std::vector<BYTE> dm = RecordDevMode(c.bCollate);
    driver.SetCarbonCopyIndex(c.dwPass);
    EXPECT_EQ(driver.SetupCarbonCopyPass(&job, reinterpret_cast<DEVMODEW*>(dm.data()), c.name), c.bApplied);
    const auto* p = reinterpret_cast<const DEVMODEW*>(dm.data());
    EXPECT_EQ(MainAt<WORD>(dm, offsetof(PDMAIN, wCarbonCopySetCount)), c.wSetCopies);
    EXPECT_EQ(p->dmCopies, c.sCopies);
    EXPECT_EQ(p->dmDefaultSource, c.sSource);
    EXPECT_EQ(p->dmMediaType, c.dwMedia);
    EXPECT_EQ(MainAt<WORD>(dm, offsetof(PDMAIN, Paper.wSourceIdx)), c.wSourceIndex);
    EXPECT_EQ(MainAt<WORD>(dm, offsetof(PDMAIN, Paper.wMediaTypeIdx)), c.wMediaIndex);
  }
  driver.SetCarbonCopyIndex(0);
}

// Collation kept in pdMain (setup option bit 12): pdMain's bit 7 of +16
// decides, not the DEVMODE's collate field.
TEST_F(CarbonCopyPassTest, CollationKeptInPdMain) {
  CCarbonPrinterData data(hPrinter);
  data.setup.dwOptionFlags = 1u << 12;
  PrintJobCreateInfo info{};
  info.hPrinter = hPrinter;
  CPrintJob job(&info, 2, &data);
  std::vector<BYTE> dm = RecordDevMode(false);
  rtest::PutMain<DWORD>(dm, 16, 1u << 7);
  driver.SetCarbonCopyIndex(2);
  EXPECT_TRUE(driver.SetupCarbonCopyPass(&job, reinterpret_cast<DEVMODEW*>(dm.data()), nullptr));
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(dm.data())->dmCopies, 1);
  driver.SetCarbonCopyIndex(0);
}

// Nothing without a job, a DEVMODE or its pdMain.
TEST_F(CarbonCopyPassTest, RefusesWhatItCannotRead) {
  CCarbonPrinterData data(hPrinter);
  PrintJobCreateInfo info{};
  info.hPrinter = hPrinter;
  CPrintJob job(&info, 2, &data);
  driver.SetCarbonCopyIndex(2);
  std::vector<BYTE> dm = RecordDevMode(false);
  EXPECT_FALSE(driver.SetupCarbonCopyPass(nullptr, reinterpret_cast<DEVMODEW*>(dm.data()), nullptr));
  EXPECT_FALSE(driver.SetupCarbonCopyPass(&job, nullptr, nullptr));
  auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
  p->dmDriverExtra = 0;  // no private blocks
  EXPECT_FALSE(driver.SetupCarbonCopyPass(&job, p, nullptr));
  EXPECT_EQ(p->dmCopies, 3);
  driver.SetCarbonCopyIndex(0);
}

}  // namespace
