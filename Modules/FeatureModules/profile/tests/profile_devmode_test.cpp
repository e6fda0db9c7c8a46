// A profile DEVMODE's model-independent form: the print size and output
// tray turned into codes on one model and back into another model's
// indexes, the paper source and lean-print level brought to the model, and
// the bounded block walk over stored DEVMODEs.
#include "profile/profile_devmode.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "devmode_blocks_test_support.h"
#include "framework/modeldata/record.h"
#include "printer_data_model_test_support.h"

namespace {

// A model: media sizes, paper sources and output bins by their codes, and
// the header's lean-print words.
struct Model {
  std::vector<WORD> sizes;
  std::vector<WORD> sources;
  std::vector<WORD> bins;
  bool leanLevels = false;  // header +202 bit 22
  WORD leanCount = 0;       // header +296
};

class ConvertTest : public testing::Test {
 protected:
  void Use(const Model& m) {
    image_ = mdtest::ModelImage();
    const size_t h = image_.AddHeader();
    if (m.leanLevels) image_.Put<DWORD>(h + 202, 1u << 22);
    image_.Put<WORD>(h + 296, m.leanCount);
    for (size_t i = 0; i < m.sizes.size(); ++i) {
      const size_t r = image_.Add(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i), MD_MEDIA_SIZE_SIZE);
      image_.Put<WORD>(r + offsetof(MDMediaSizeRecord, wValueId), m.sizes[i]);
    }
    for (size_t i = 0; i < m.sources.size(); ++i) {
      const size_t r = image_.Add(MD_SECTION_PAPER_SOURCE, static_cast<WORD>(i), MD_PAPER_SOURCE_SIZE);
      image_.Put<WORD>(r + offsetof(MDPaperSourceRecord, wValueId), m.sources[i]);
    }
    for (size_t i = 0; i < m.bins.size(); ++i) {
      const size_t r = image_.Add(MD_SECTION_OUTPUT_BIN, static_cast<WORD>(i), MD_OUTPUT_BIN_SIZE);
      image_.Put<WORD>(r + offsetof(MDOutputBinRecord, wValueId), m.bins[i]);
    }
    pd_ = std::make_unique<mdtest::CTestPrinterData>();
    pd_->UseImage(image_);
  }
  CProfileDevModeConverter Converter() { return CProfileDevModeConverter(pd_.get(), pd_->GetModelHeader(), nullptr); }
  static DEVMODEW* Dm(std::vector<BYTE>& dm) { return reinterpret_cast<DEVMODEW*>(dm.data()); }
  static DWORD Cb(const std::vector<BYTE>& dm) { return static_cast<DWORD>(dm.size()); }
  static PDMAIN* Main(std::vector<BYTE>& dm) { return ProfileMain(Dm(dm), Cb(dm)); }

  mdtest::ModelImage image_;
  std::unique_ptr<mdtest::CTestPrinterData> pd_;
};

TEST_F(ConvertTest, PrintSizeIsStoredAsACodeAndFoundAgainOnAnotherModel) {
  const Model saved{{1, 5, 9, 11, 8, 70, 13, 26, 27, 28}, {}, {}};  // 10 sizes, A4 (9) at 2
  struct Case {
    const char* name;
    WORD index;           // on the saved model
    WORD stored;
    Model restored;
    SHORT dmPaperSize;
    WORD restoredIndex;
    bool printAtPaperSize;  // pdMain +380 bit 31
  } cases[] = {
      {"A4 found at another index", 2, 1009, {{1, 5, 8, 11, 13, 9}, {}, {}}, 9, 5, false},
      {"a code the model lacks: the last size of dmPaperSize", 2, 1009, {{1, 5, 1, 11}, {}, {}}, 1, 2, true},
      {"a code the model lacks and no dmPaperSize: 0", 2, 1009, {{1, 5, 11}, {}, {}}, 70, 0, true},
      {"a custom size", 12, 2002, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {}, {}}, 9, 17, false},
      {"the first size", 0, 1001, {{9, 1}, {}, {}}, 9, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> dm = zvtest::MainDevMode(c.dmPaperSize);
    Main(dm)->Paper.wDestPaperSizeIdx = c.index;
    Use(saved);
    Converter().ConvertDevMode(Dm(dm), Cb(dm));
    EXPECT_EQ(static_cast<DWORD>(Main(dm)->Paper.wDestPaperSizeIdx), c.stored);
    Converter().ConvertPrintSize(Dm(dm), Cb(dm));  // a stored code stays
    EXPECT_EQ(static_cast<DWORD>(Main(dm)->Paper.wDestPaperSizeIdx), c.stored);
    Use(c.restored);
    Converter().RestorePrintSize(Dm(dm), Cb(dm));
    EXPECT_EQ(static_cast<DWORD>(Main(dm)->Paper.wDestPaperSizeIdx), c.restoredIndex);
    EXPECT_EQ((static_cast<DWORD>(Main(dm)->dwPrintSize) >> 31) != 0, c.printAtPaperSize);
    Converter().RestorePrintSize(Dm(dm), Cb(dm));  // an index stays
    EXPECT_EQ(static_cast<DWORD>(Main(dm)->Paper.wDestPaperSizeIdx), c.restoredIndex);
  }
}

TEST_F(ConvertTest, OutputTrayIsStoredAsItsBinCode) {
  struct Case {
    const char* name;
    Model saved;
    WORD index;
    WORD stored;
    Model restored;
    WORD restoredIndex;
    bool boundCleared;
  } cases[] = {
      {"bin 260 found at another index", {{}, {}, {1, 15, 260}}, 2, 1260, {{}, {}, {260, 1}}, 0, false},
      {"bin 15 at index 1", {{}, {}, {1, 15, 260}}, 1, 1015, {{}, {}, {1, 7, 15}}, 2, false},
      {"a bin the model lacks: automatic, bound flags cleared", {{}, {}, {1, 15, 260}}, 2, 1260, {{}, {}, {1, 15}},
       0, true},
      {"an index past the bins stays", {{}, {}, {1}}, 4, 4, {{}, {}, {1}}, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> dm = zvtest::MainDevMode();
    PDMAIN* pMain = Main(dm);
    pMain->wOutputBin = c.index;
    pMain->dwFlags = (1u << 3) | (1u << 10) | 1u;
    pMain->Staple.wStaple = 0x0201;
    pMain->Punch.wPunch = 0x8001;
    Use(c.saved);
    Converter().ConvertOutputBin(Dm(dm), Cb(dm));
    EXPECT_EQ(static_cast<DWORD>(Main(dm)->wOutputBin), c.stored);
    Use(c.restored);
    Converter().RestoreOutputBin(Dm(dm), Cb(dm));
    pMain = Main(dm);
    EXPECT_EQ(static_cast<DWORD>(pMain->wOutputBin), c.restoredIndex);
    EXPECT_EQ(static_cast<DWORD>(pMain->dwFlags), c.boundCleared ? 1u : ((1u << 3) | (1u << 10) | 1u));
    EXPECT_EQ(static_cast<DWORD>(pMain->Staple.wStaple), c.boundCleared ? 0x0001u : 0x0201u);
    EXPECT_EQ(static_cast<DWORD>(pMain->Punch.wPunch), c.boundCleared ? 0x0001u : 0x8001u);
  }
}

TEST_F(ConvertTest, PaperSourceAndLeanPrintFollowTheModel) {
  struct SourceCase {
    std::vector<WORD> sources;
    SHORT source;
    SHORT expected;
  } sources[] = {{{7, 1, 2}, 2, 2}, {{7, 1, 2}, 15, 7}, {{}, 15, 15}};
  for (const SourceCase& c : sources) {
    std::vector<BYTE> dm = zvtest::MainDevMode();
    Dm(dm)->dmDefaultSource = c.source;
    Use(Model{{}, c.sources, {}});
    Converter().RestorePaperSize(Dm(dm), Cb(dm));
    EXPECT_EQ(Dm(dm)->dmDefaultSource, c.expected) << c.source;
  }

  struct LeanCase {
    const char* name;
    bool levels;
    WORD count;
    DWORD level;
    DWORD expected;
    DWORD copy;  // pdMain +550 after, from 9
  } lean[] = {
      {"levels offered: 4 becomes 3", true, 0, 4, 3, 3}, {"levels offered: 1 becomes 2", true, 0, 1, 2, 2},
      {"levels offered: 7 becomes 0", true, 0, 7, 0, 0}, {"no levels: 4 becomes 1", false, 0, 4, 1, 1},
      {"no levels: 0 stays, its copy too", false, 0, 0, 0, 9},
      {"a level count: 4 stays and is copied", true, 2, 4, 4, 4},
  };
  for (const LeanCase& c : lean) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> dm = zvtest::MainDevMode();
    Main(dm)->dwFlags = (c.level << 20) | 0x5u;
    Main(dm)->LeanPrint.bLevel = 9;
    Use(Model{{}, {}, {}, c.levels, c.count});
    Converter().RestoreLeanPrint(Dm(dm), Cb(dm));
    EXPECT_EQ((static_cast<DWORD>(Main(dm)->dwFlags) >> 20) & 0xFu, c.expected);
    EXPECT_EQ(static_cast<DWORD>(Main(dm)->dwFlags) & 0x5u, 0x5u);
    EXPECT_EQ(static_cast<DWORD>(Main(dm)->LeanPrint.bLevel), c.copy);
  }
}

TEST(ProfileDevMode, TheBlockWalkStaysWithinTheStoredBytes) {
  using zvtest::PutPrivateBlock;
  struct Case {
    const char* name;
    std::vector<BYTE> dm;
    DWORD cbHeld;  // 0: the whole buffer
    bool found;
  };
  auto mainAt = [](DWORD offset, WORD area) {
    std::vector<BYTE> dm = zvtest::DevModeWithArea(area);
    DWORD end = offset ? PutPrivateBlock(dm, 0, kBlockIdWatermark, kPrivateBlockVersion, offset) : 0;
    PutPrivateBlock(dm, end, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
    return dm;
  };
  std::vector<BYTE> zeroSize = zvtest::DevModeWithArea(kPrivateAreaSize);
  PutPrivateBlock(zeroSize, 0, kBlockIdPoster, kPrivateBlockVersion, 16);
  std::memset(zvtest::BlockAt(zeroSize, 12), 0, 4);  // the size of the first block: 0
  PutPrivateBlock(zeroSize, 16, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
  std::vector<BYTE> badSignature = mainAt(32, kPrivateAreaSize);
  std::memset(zvtest::BlockAt(badSignature, 0), 'x', 4);
  std::vector<BYTE> pastArea = mainAt(0, kMainBlockSize + 16);
  reinterpret_cast<DEVMODEW*>(pastArea.data())->dmDriverExtra = kMainBlockSize - 1;
  std::vector<BYTE> extraPastBuffer = mainAt(0, kPrivateAreaSize);
  std::vector<Case> cases;
  cases.push_back({"main first", mainAt(0, kPrivateAreaSize), 0, true});
  cases.push_back({"main behind another block", mainAt(32, kPrivateAreaSize), 0, true});
  cases.push_back({"a block of size 0 ends the walk", zeroSize, 0, false});
  cases.push_back({"a bad signature ends the walk", badSignature, 0, false});
  cases.push_back({"a block past dmDriverExtra", pastArea, 0, false});
  cases.push_back({"dmDriverExtra past the bytes held", extraPastBuffer, kDevModeWPublicSize + 100, false});
  cases.push_back({"no room for dmDriverExtra", mainAt(0, kPrivateAreaSize), 60, false});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DWORD cb = c.cbHeld ? c.cbHeld : static_cast<DWORD>(c.dm.size());
    auto* pDevMode = reinterpret_cast<DEVMODEW*>(c.dm.data());
    EXPECT_EQ(GetPlugInAddr(pDevMode, cb, kBlockIdMain) != nullptr, c.found);
    EXPECT_EQ(ProfileMain(pDevMode, cb) != nullptr, c.found);
  }
  EXPECT_EQ(GetPlugInAddr(nullptr, 1000, kBlockIdMain), nullptr);
}

}  // namespace
