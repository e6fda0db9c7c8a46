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
#include "tab_ui_manager.h"

namespace {

// A model: media sizes, paper sources and output bins by their codes, and
// the header's lean-print words.
struct Model {
  std::vector<WORD> sizes;
  std::vector<WORD> sources;
  std::vector<WORD> bins;
  bool leanLevels = false;  // header +202 bit 22
  WORD leanCount = 0;       // header +296
  DWORD classWord = 0;       // header +194
  DWORD coverWord = 0;       // header +210
  DWORD publishingWord = 0;  // header +214
};

class ConvertTest : public testing::Test {
 protected:
  // Builds a whole new model and replaces the printer data, which destroys the object held before.
  // A converter made earlier would keep pointers into it, so the tests ask for a new one with
  // Converter() after each call.
  void Use(const Model& m) {
    image_ = mdtest::ModelImage();
    const size_t h = image_.AddHeader();
    if (m.leanLevels) image_.Put<DWORD>(h + 202, 1u << 22);
    image_.Put<WORD>(h + 296, m.leanCount);
    image_.Put<DWORD>(h + 194, m.classWord);
    image_.Put<DWORD>(h + 210, m.coverWord);
    image_.Put<DWORD>(h + 214, m.publishingWord);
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
  // The pointer leads into the vector's buffer. It has to be fetched again once the vector is
  // assigned to or resized.
  static PDMAIN* Main(std::vector<BYTE>& dm) { return ProfileMain(Dm(dm), Cb(dm)); }

  mdtest::ModelImage image_;
  std::unique_ptr<mdtest::CTestPrinterData> pd_;
};

TEST_F(ConvertTest, PrintSizeIsStoredAsACodeAndFoundAgainOnAnotherModel) {
  const Model saved{{1, 5, 9, 11, 8, 70, 13, 26, 27, 28}, {}, {}};  // 10 sizes, A4 (9) at 2
  // A stored size is 1000 plus its code: index 2 is code 9, stored as 1009, and 9 is at index 5 of
  // {1, 5, 8, 11, 13, 9}. A custom size is 2000 plus its distance past the list: index 12 with 10
  // sizes gives 2002, which becomes 15 + 2 = 17 on a model with 15. When the code is missing,
  // dmPaperSize decides, and bit 31 is set.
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
    // Converting has to be repeatable. Were 1009 taken for an index here, it would be turned into
    // some other value and the size would be lost.
    Converter().ConvertPrintSize(Dm(dm), Cb(dm));  // a stored code stays
    EXPECT_EQ(static_cast<DWORD>(Main(dm)->Paper.wDestPaperSizeIdx), c.stored);
    Use(c.restored);
    Converter().RestorePrintSize(Dm(dm), Cb(dm));
    EXPECT_EQ(static_cast<DWORD>(Main(dm)->Paper.wDestPaperSizeIdx), c.restoredIndex);
    EXPECT_EQ((static_cast<DWORD>(Main(dm)->dwPrintSize) >> 31) != 0, c.printAtPaperSize);
    // The same rule the other way round: an index that has been restored must not be read as a
    // code and looked up again.
    Converter().RestorePrintSize(Dm(dm), Cb(dm));  // an index stays
    EXPECT_EQ(static_cast<DWORD>(Main(dm)->Paper.wDestPaperSizeIdx), c.restoredIndex);
  }
}

TEST_F(ConvertTest, OutputTrayIsStoredAsItsBinCode) {
  // A bin is stored as 1000 plus its code: index 2 is bin 260, so 1260, and on {260, 1} it comes
  // back as index 0. Index 4 on a model with one bin has no code to take, so it stays 4 through
  // both steps.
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
    // Bits 3 and 10 belong to the tray and are cleared when its bin is missing. Bit 0 is there to
    // show that the other flags survive; the low bit of the staple and punch words does the same
    // for them.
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

TEST_F(ConvertTest, TheBasicTabsIndexOfTheBinWins) {
  Use(Model{{}, {}, {1, 15, 260}});
  profiletest::TabUIManager ui;
  // Bin 260 is at index 2 in the model but at 4 on the tab, so the expected 4 can only come from
  // the tab. Bin 15 is at index 1 in the model, and that is used because the tab has no index for
  // it.
  ui.binIndex[260] = 4;  // the tab lists its bins in its own order
  struct Case {
    WORD stored;
    DWORD expected;
  } cases[] = {{1260, 4}, {1015, 1}};  // 15: the tab does not offer it (-2), the model index stays
  for (const Case& c : cases) {
    std::vector<BYTE> dm = zvtest::MainDevMode();
    Main(dm)->wOutputBin = c.stored;
    CProfileDevModeConverter(pd_.get(), pd_->GetModelHeader(), &ui).RestoreOutputBin(Dm(dm), Cb(dm));
    EXPECT_EQ(static_cast<DWORD>(Main(dm)->wOutputBin), c.expected) << c.stored;
  }
}

TEST_F(ConvertTest, PaperSourceAndLeanPrintFollowTheModel) {
  // A source the model has is kept. Source 15 is not in {7, 1, 2} and becomes 7, the first
  // record's code. With no source records there is nothing to fall back on, so 15 stays.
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

  // The level is mapped to what the model offers, and a result that was mapped or kept from a
  // level count is also written to the copy. The copy starts at 9, a value no row maps to, so the
  // 9 after level 0 without levels shows that it was not touched.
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
    // The level takes bits 20 to 23. The value 0x5 fills two flags below it, which have to come
    // through the rewrite of the level unchanged.
    Main(dm)->dwFlags = (c.level << 20) | 0x5u;
    Main(dm)->LeanPrint.bLevel = 9;
    Use(Model{{}, {}, {}, c.levels, c.count});
    Converter().RestoreLeanPrint(Dm(dm), Cb(dm));
    EXPECT_EQ((static_cast<DWORD>(Main(dm)->dwFlags) >> 20) & 0xFu, c.expected);
    EXPECT_EQ(static_cast<DWORD>(Main(dm)->dwFlags) & 0x5u, 0x5u);
    EXPECT_EQ(static_cast<DWORD>(Main(dm)->LeanPrint.bLevel), c.copy);
  }
}

TEST_F(ConvertTest, CoversSourcesAndDuplexFollowTheLanguageAndTheModel) {
  // Cover and insert flags start at 0x3, so 0x2 means that bit 0, the switch, was turned off and
  // bit 1 left alone. When the source is missing, dmDefaultSource becomes 7, the first source, and
  // the cover's source word becomes 1. Its media word then depends on the model's bit 27 and the
  // language class: 0x11, 0x245 or 0x3.
  struct Case {
    const char* name;
    BYTE pdlClass;
    DWORD coverWord;
    DWORD publishingWord;
    SHORT source;
    DWORD currentCover;  // the page's pdMain +116 bit 0
    SHORT sourceAfter;
    DWORD coverAfter;    // +116
    DWORD insertAfter;   // +128
    WORD mediaAfter;     // +120
    WORD sourceWordAfter;  // +122
  } cases[] = {
      {"a source of the model: nothing changes", 0, 0, 0, 2, 0, 2, 0x3, 0x3, 0x10, 0x7},
      {"PCL 5e: the cover switch is the page's", 1, 0, 0, 2, 0, 2, 0x2, 0x3, 0x10, 0x7},
      {"PDL class 11: no covers or inserts", 11, 0, 0, 2, 1, 2, 0x2, 0x2, 0x10, 0x7},
      {"no publishing on the model", 7, 0, 1u << 7, 2, 1, 2, 0x2, 0x2, 0x10, 0x7},
      {"a source the model lacks: the first", 7, 0, 0, 15, 1, 7, 0x3, 0x3, 0x11, 0x1},
      {"a source the model lacks, cover bound to the source", 7, 1u << 27, 0, 15, 1, 7, 0x3, 0x3, 0x245, 0x1},
      {"the same under PDL class 5", 5, 1u << 27, 0, 15, 1, 7, 0x3, 0x3, 0x3, 0x1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> dm = zvtest::MainDevMode();
    Dm(dm)->dmDefaultSource = c.source;
    Dm(dm)->dmDuplex = DMDUP_SIMPLEX;
    PDMAIN* pMain = Main(dm);
    pMain->Cover.dwFlags = 0x3;
    pMain->Insert.dwFlags = 0x3;
    pMain->ChapterInsert.dwFlags = 0x1;
    pMain->Cover.wMediaType = 0x10;
    pMain->Cover.wSource = 0x7;
    pMain->BackCover.wSource = 0x5;
    pMain->Duplex.wFlags = 1;
    // Only the mode in the low bits may reach dmDuplex: 0xC003 has to give 3. The public field was
    // set to simplex above, so the 3 cannot have been there before.
    pMain->Duplex.wDuplex = 0xC003;  // mode 3, kept bits above
    Use(Model{{}, {7, 1, 2}, {}, false, 0, 0, c.coverWord, c.publishingWord});
    PRINTER_SETUP setup{};
    setup.bPdlId = c.pdlClass;
    std::vector<BYTE> current = zvtest::MainDevMode();
    Main(current)->Cover.dwFlags = c.currentCover;
    CProfileDevModeConverter converter = Converter();
    // The page settings must be handed over before the restore. In the PCL 5e row the cover switch
    // is taken from this current pdMain, where it is 0, and not from the profile, where it is 1.
    converter.SetPageSettings(&setup, Main(current));
    converter.RestoreCoverMode(Dm(dm), Cb(dm));
    pMain = Main(dm);
    EXPECT_EQ(Dm(dm)->dmDefaultSource, c.sourceAfter);
    EXPECT_EQ(static_cast<DWORD>(pMain->Cover.dwFlags), c.coverAfter);
    EXPECT_EQ(static_cast<DWORD>(pMain->Insert.dwFlags), c.insertAfter);
    // The chapter inserts have no column of their own because they go off together with the
    // inserts: 0 where the insert flags end at 0x2, otherwise still 1.
    EXPECT_EQ(static_cast<DWORD>(pMain->ChapterInsert.dwFlags), c.insertAfter == 0x2 ? 0u : 1u);
    EXPECT_EQ(static_cast<DWORD>(pMain->Cover.wMediaType), c.mediaAfter);
    EXPECT_EQ(static_cast<DWORD>(pMain->Cover.wSource), c.sourceWordAfter);
    // The back cover follows the cover only when the source was replaced. Its own 5 stays in the
    // rows where the cover keeps 0x7.
    EXPECT_EQ(static_cast<DWORD>(pMain->BackCover.wSource), c.sourceWordAfter == 1 ? 1u : 5u);
    EXPECT_EQ(Dm(dm)->dmDuplex, 3) << "duplex mode 3 from pdMain";
  }
}

TEST_F(ConvertTest, MonochromeOnlyPrintersGetMonochromeProfiles) {
  // From 0xBF, classes 2 and 4 clear bits 3 to 5 and set bit 6, giving 0xC7. Class 5 does the same
  // but keeps bit 4, giving 0xD7, unless header bit 25 is set. The remaining class clears bit 7
  // and sets bit 6, giving 0x7F. The table id is cleared for classes 4 and 5.
  struct Case {
    const char* name;
    bool monoOnly;
    BYTE lockReleased;
    DWORD colorClass;
    DWORD publishingWord;
    WORD flagsAfter;
    WORD tableAfter;
  } cases[] = {
      {"a colour printer keeps colour", false, 0, 2, 0, 0xBF, 21},
      {"the colour lock released keeps colour", true, 1, 2, 0, 0xBF, 21},
      {"class 2", true, 0, 2, 0, 0xC7, 21},
      {"class 4: the colour table too", true, 0, 4, 0, 0xC7, 0},
      {"class 5", true, 0, 5, 0, 0xD7, 0},
      {"class 5 with header +214 bit 25", true, 0, 5, 1u << 25, 0xC7, 0},
      {"another class", true, 0, 1, 0, 0x7F, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> dm = zvtest::MainDevMode();
    PDMAIN* pMain = Main(dm);
    pMain->Color.wColorMode = 0x11;
    pMain->Color.wFlags = 0xBF;
    pMain->Color.dwColorCorrection = 0xE;
    pMain->Color.dwMonitorSimulation = 1;
    pMain->wColorTableId = 21;
    // The colour class lies in the header word from bit 26 up, so class 5 is written as 5 << 26.
    Use(Model{{}, {}, {}, false, 0, c.colorClass << 26, 0, c.publishingWord});
    pd_->UseSetup();
    if (c.monoOnly) pd_->setup.sAdminFlags.dwFlags |= 1u << 7;
    std::vector<BYTE> current = zvtest::MainDevMode();
    Main(current)->bColorLockReleased = c.lockReleased;
    CProfileDevModeConverter converter = Converter();
    converter.SetPageSettings(nullptr, Main(current));
    converter.RestoreColorMode(Dm(dm), Cb(dm));
    pMain = Main(dm);
    // Both conditions are needed: a printer limited to monochrome whose colour lock has been
    // released on the page is treated like a colour printer, and the profile keeps its colour
    // values.
    const bool bMono = c.monoOnly && !c.lockReleased;
    EXPECT_EQ(static_cast<DWORD>(pMain->Color.wColorMode), bMono ? 0x12u : 0x11u);
    EXPECT_EQ(static_cast<DWORD>(pMain->Color.wFlags), c.flagsAfter);
    EXPECT_EQ(static_cast<DWORD>(pMain->Color.dwColorCorrection), bMono ? 0x1u : 0xEu);
    EXPECT_EQ(static_cast<DWORD>(pMain->Color.dwMonitorSimulation), bMono ? 0u : 1u);
    EXPECT_EQ(static_cast<DWORD>(pMain->wColorTableId), static_cast<DWORD>(c.tableAfter));
  }
}

TEST_F(ConvertTest, TheRestoreStepsInTheirOrder) {
  // Saved on one model, restored on another whose sizes, bins and sources
  // are in another order.
  Use(Model{{1, 9, 11}, {1, 2}, {1, 15, 260}});
  std::vector<BYTE> dm = zvtest::MainDevMode(9);
  // Index 1 is size 9 and index 2 is bin 260, so the stored form is 1009 and 1260. On the second
  // model size 9 is at index 2 and bin 260 at index 0, which are the values expected below.
  Main(dm)->Paper.wDestPaperSizeIdx = 1;
  Main(dm)->wOutputBin = 2;
  Converter().ConvertDevMode(Dm(dm), Cb(dm));
  const std::vector<BYTE> stored = dm;
  Use(Model{{11, 1, 9}, {2, 1}, {260, 15, 1}});
  pd_->UseSetup();
  const std::vector<BYTE> current = zvtest::MainDevMode();
  for (bool bCoverAndBin : {true, false}) {
    SCOPED_TRACE(bCoverAndBin);
    // The restore changes the DEVMODE in place, so each pass starts again from the stored form.
    // Otherwise the second pass would meet indexes that are already restored.
    dm = stored;
    Dm(dm)->dmDefaultSource = 1;
    Converter().RestoreDevMode(Dm(dm), Cb(dm), reinterpret_cast<const DEVMODEW*>(current.data()),
                               static_cast<DWORD>(current.size()), bCoverAndBin);
    EXPECT_EQ(static_cast<DWORD>(Main(dm)->Paper.wDestPaperSizeIdx), 2u);
    // Without the cover and bin step the tray keeps its code 1260, while the print size is
    // restored in both passes. A caller that passes false has a tray value that is not yet an
    // index.
    EXPECT_EQ(static_cast<DWORD>(Main(dm)->wOutputBin), bCoverAndBin ? 0u : 1260u) << "the stored form stays";
    EXPECT_EQ(Dm(dm)->dmDefaultSource, 1);
  }

  // PDL class 7: the prolog, epilog and security switches of the current
  // DEVMODE go off.
  std::vector<BYTE> live = zvtest::DevModeWithArea(kPrivateAreaSize);
  DWORD at = zvtest::PutPrivateBlock(live, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
  // Both blocks are filled with byte 0x01, so a four-byte switch reads 0x01010101 until something
  // clears it.
  at = zvtest::PutPrivateBlock(live, at, kBlockIdPrologEpilog, kPrivateBlockVersion, 64, 0x01);
  zvtest::PutPrivateBlock(live, at, kBlockIdSecurityPackage, kPrivateBlockVersion, kSecurityPackageBlockSize, 0x01);
  pd_->UseDevMode(live);
  // Class 3 has to come first. The live DEVMODE is not rebuilt between the passes, so once class 7
  // has cleared the switches they would read 0 for class 3 as well.
  for (BYTE pdlClass : {BYTE{3}, BYTE{7}}) {
    pd_->setup.bPdlId = pdlClass;
    dm = stored;
    Converter().RestoreDevMode(Dm(dm), Cb(dm), reinterpret_cast<const DEVMODEW*>(current.data()),
                               static_cast<DWORD>(current.size()), true);
    DWORD prolog = 0;
    DWORD security = 0;
    // These are looked up in the printer data, not in dm: the switches that go off are those of
    // the live DEVMODE. The prolog switch is at byte 16 of its block, right behind the header, and
    // the security switch at byte 20.
    BYTE* pProlog = reinterpret_cast<BYTE*>(pd_->FindPrivateBlock(kBlockIdPrologEpilog, 0));
    BYTE* pSecurity = reinterpret_cast<BYTE*>(pd_->FindPrivateBlock(kBlockIdSecurityPackage, 0));
    ASSERT_TRUE(pProlog && pSecurity);
    std::memcpy(&prolog, pProlog + 16, 4);
    std::memcpy(&security, pSecurity + 20, 4);
    EXPECT_EQ(prolog, pdlClass == 7 ? 0u : 0x01010101u);
    EXPECT_EQ(security, pdlClass == 7 ? 0u : 0x01010101u);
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
  // With an offset, a watermark block of exactly that size is put in front, so pdMain starts at
  // the offset and can be reached only by stepping over the first block. With 0 it is the first
  // block itself.
  auto mainAt = [](DWORD offset, WORD area) {
    std::vector<BYTE> dm = zvtest::DevModeWithArea(area);
    DWORD end = offset ? PutPrivateBlock(dm, 0, kBlockIdWatermark, kPrivateBlockVersion, offset) : 0;
    PutPrivateBlock(dm, end, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
    return dm;
  };
  std::vector<BYTE> zeroSize = zvtest::DevModeWithArea(kPrivateAreaSize);
  PutPrivateBlock(zeroSize, 0, kBlockIdPoster, kPrivateBlockVersion, 16);
  // The block size is at byte 12 of the header. A walk that accepted 0 would stay on the same
  // block for ever, so the walk has to end there, even though a whole pdMain follows at offset 16.
  std::memset(zvtest::BlockAt(zeroSize, 12), 0, 4);  // the size of the first block: 0
  PutPrivateBlock(zeroSize, 16, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
  std::vector<BYTE> badSignature = mainAt(32, kPrivateAreaSize);
  std::memset(zvtest::BlockAt(badSignature, 0), 'x', 4);
  std::vector<BYTE> pastArea = mainAt(0, kMainBlockSize + 16);
  // The buffer has room for the whole block, but dmDriverExtra ends one byte before the block
  // does. The limit is the declared area, not just the memory behind it.
  reinterpret_cast<DEVMODEW*>(pastArea.data())->dmDriverExtra = kMainBlockSize - 1;
  std::vector<BYTE> extraPastBuffer = mainAt(0, kPrivateAreaSize);
  std::vector<Case> cases;
  cases.push_back({"main first", mainAt(0, kPrivateAreaSize), 0, true});
  cases.push_back({"main behind another block", mainAt(32, kPrivateAreaSize), 0, true});
  cases.push_back({"a block of size 0 ends the walk", zeroSize, 0, false});
  cases.push_back({"a bad signature ends the walk", badSignature, 0, false});
  cases.push_back({"a block past dmDriverExtra", pastArea, 0, false});
  // The opposite limit: here dmDriverExtra covers the block, but the caller holds only 100 bytes
  // behind the public part. The smaller of the two has to win, or the walk would read past what
  // was handed over.
  cases.push_back({"dmDriverExtra past the bytes held", extraPastBuffer, kDevModeWPublicSize + 100, false});
  // 60 bytes end inside the device name, ahead of dmSize and dmDriverExtra. Neither may be read to
  // find out how long the DEVMODE is.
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

namespace {

using zvtest::PutPrivateBlock;

// The blocks of a DEVMODE, as (id, size, first payload byte).
struct BlockInfo {
  WORD id;
  DWORD size;
  BYTE fill;
  bool operator==(const BlockInfo&) const = default;
};

// A separate walk for checking results, so it does not depend on the code under test. It stops at
// a wrong signature, a size below the 16-byte header or a block that passes dmDriverExtra. A block
// of just 16 bytes has no payload, so its fill is given as 0 and no byte behind it is read.
std::vector<BlockInfo> BlocksOf(std::vector<BYTE>& dm) {
  std::vector<BlockInfo> out;
  auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
  const BYTE* pArea = dm.data() + p->dmSize;
  DWORD at = 0;
  while (at + kPrivateBlockHeaderSize <= p->dmDriverExtra) {
    PrivateBlockHeader h;
    std::memcpy(&h, pArea + at, sizeof(h));
    if (h.dwSignature != kPrivateBlockSignature || h.dwSize < 16 || at + h.dwSize > p->dmDriverExtra) break;
    out.push_back({h.wMainID, h.dwSize, h.dwSize > 16 ? pArea[at + 16] : BYTE{0}});
    at += h.dwSize;
  }
  return out;
}

// A DEVMODE of the area size whose blocks are (id, size, fill), one behind
// the other.
std::vector<BYTE> WithBlocks(WORD cbArea, const std::vector<BlockInfo>& blocks) {
  std::vector<BYTE> dm = zvtest::DevModeWithArea(cbArea);
  DWORD at = 0;
  for (const BlockInfo& b : blocks) at = PutPrivateBlock(dm, at, b.id, kPrivateBlockVersion, b.size, b.fill);
  return dm;
}

// The fill covers the block first and the header is then written over its start, so the bytes from
// 16 on carry the fill value that BlocksOf reports.
std::vector<BYTE> TabBlock(WORD id, DWORD size, BYTE fill) {
  std::vector<BYTE> b(size, fill);
  const PrivateBlockHeader h{kPrivateBlockSignature, id, 0, kPrivateBlockVersion, 0, size};
  std::memcpy(b.data(), &h, sizeof(h));
  return b;
}

TEST(ProfilePlugIns, TheProfilesBlocksOnTheCurrentLayout) {
  // The fill byte tells where a block came from: 0xC1 to 0xC4 is the current DEVMODE, 0xA1 and up
  // the profile, 0x7B the tab.
  const std::vector<BlockInfo> current = {{1, 64, 0xC1}, {20000, 48, 0xC2}, {60003, 32, 0xC3}, {50000, 40, 0xC4}};
  // The current DEVMODE decides which blocks there are and in what order. For each one the
  // contents come from the profile, failing that from the tab, failing that from the current
  // DEVMODE. So block 30000 disappears, 60003 arrives with 0x7B, and 50000 stays with 0xC4.
  struct Case {
    const char* name;
    std::vector<BlockInfo> profile;
    std::vector<BlockInfo> expected;
    bool fromTabs;
  } cases[] = {
      {"every block from the profile",
       {{1, 64, 0xA1}, {20000, 48, 0xA2}, {60003, 32, 0xA3}, {50000, 40, 0xA4}},
       {{1, 64, 0xA1}, {20000, 48, 0xA2}, {60003, 32, 0xA3}, {50000, 40, 0xA4}}, false},
      {"saved before the security module: its block from the tab",
       {{1, 64, 0xA1}, {20000, 48, 0xA2}, {50000, 40, 0xA4}},
       {{1, 64, 0xA1}, {20000, 48, 0xA2}, {60003, 32, 0x7B}, {50000, 40, 0xA4}}, true},
      {"a block only the profile has is dropped",
       {{1, 64, 0xA1}, {30000, 24, 0xAA}, {20000, 48, 0xA2}, {60003, 32, 0xA3}, {50000, 40, 0xA4}},
       {{1, 64, 0xA1}, {20000, 48, 0xA2}, {60003, 32, 0xA3}, {50000, 40, 0xA4}}, false},
      {"an older block size replaces the current one; the rest move",
       {{1, 64, 0xA1}, {20000, 24, 0xA2}, {60003, 32, 0xA3}, {50000, 40, 0xA4}},
       {{1, 64, 0xA1}, {20000, 24, 0xA2}, {60003, 32, 0xA3}, {50000, 40, 0xA4}}, false},
      {"no block and no tab answer: the current block stays",
       {{1, 64, 0xA1}, {20000, 48, 0xA2}, {60003, 32, 0xA3}},
       {{1, 64, 0xA1}, {20000, 48, 0xA2}, {60003, 32, 0xA3}, {50000, 40, 0xC4}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> tmpl = WithBlocks(512, current);
    std::vector<BYTE> profile = WithBlocks(512, c.profile);
    reinterpret_cast<DEVMODEW*>(profile.data())->dmPaperSize = 70;
    profiletest::TabUIManager ui;
    ui.blocks[60003] = TabBlock(60003, 32, 0x7B);
    // Starts as true so that the rows expecting false prove the function writes the flag, and does
    // not only set it when a tab was used.
    bool bFromTabs = true;
    ASSERT_TRUE(RestorePlugInBlocks(reinterpret_cast<DEVMODEW*>(profile.data()), static_cast<DWORD>(profile.size()),
                                    reinterpret_cast<DEVMODEW*>(tmpl.data()), static_cast<DWORD>(tmpl.size()), &ui,
                                    &bFromTabs));
    EXPECT_EQ(BlocksOf(profile), c.expected);
    EXPECT_EQ(bFromTabs, c.fromTabs);
    EXPECT_EQ(reinterpret_cast<DEVMODEW*>(profile.data())->dmPaperSize, 70) << "the public part is the profile's";
    EXPECT_EQ(reinterpret_cast<DEVMODEW*>(profile.data())->dmDriverExtra, 512);
  }
}

TEST(ProfilePlugIns, ARebuiltAreaNeverRunsPastTheProfilesRoom) {
  const std::vector<BlockInfo> current = {{1, 64, 0xC1}, {20000, 48, 0xC2}, {50000, 40, 0xC4}};
  std::vector<BYTE> tmpl = WithBlocks(512, current);
  // An older, shorter profile DEVMODE held in exactly its bytes.
  std::vector<BYTE> profile = WithBlocks(120, {{1, 64, 0xA1}, {20000, 48, 0xA2}});
  // The area of 120 bytes takes the blocks of 64 and 48, which end at 112. The current layout also
  // asks for block 50000 with 40 bytes; it would end at 152, so it is left out, and the vector
  // keeps its size.
  const std::vector<BYTE> before = profile;
  bool bFromTabs = false;
  ASSERT_TRUE(RestorePlugInBlocks(reinterpret_cast<DEVMODEW*>(profile.data()), static_cast<DWORD>(profile.size()),
                                  reinterpret_cast<DEVMODEW*>(tmpl.data()), static_cast<DWORD>(tmpl.size()), nullptr,
                                  &bFromTabs));
  EXPECT_EQ(profile.size(), before.size());
  EXPECT_EQ(BlocksOf(profile), (std::vector<BlockInfo>{{1, 64, 0xA1}, {20000, 48, 0xA2}}));
  EXPECT_EQ(reinterpret_cast<DEVMODEW*>(profile.data())->dmDriverExtra, 112) << "cut after the last whole block";

  // A profile whose dmDriverExtra claims more than its bytes is refused.
  std::vector<BYTE> lying = WithBlocks(120, {{1, 64, 0xA1}});
  // The area holds 120 bytes and now claims 4000. The call has to fail before it writes anything,
  // which the comparison with the copy shows.
  reinterpret_cast<DEVMODEW*>(lying.data())->dmDriverExtra = 4000;
  const std::vector<BYTE> lyingBefore = lying;
  EXPECT_FALSE(RestorePlugInBlocks(reinterpret_cast<DEVMODEW*>(lying.data()), static_cast<DWORD>(lying.size()),
                                   reinterpret_cast<DEVMODEW*>(tmpl.data()), static_cast<DWORD>(tmpl.size()), nullptr,
                                   &bFromTabs));
  EXPECT_EQ(lying, lyingBefore);

  // A tab block whose header does not match its id is not taken.
  std::vector<BYTE> profile2 = WithBlocks(512, {{1, 64, 0xA1}});
  profiletest::TabUIManager ui;
  // The tab answers for 20000 with a block that calls itself 20001. It is passed over like a
  // missing answer, so the current block with 0xC2 is used and the flag stays false. Taking it
  // would put a block in the layout that no search for 20000 could find.
  ui.blocks[20000] = TabBlock(20001, 48, 0x11);
  ASSERT_TRUE(RestorePlugInBlocks(reinterpret_cast<DEVMODEW*>(profile2.data()), static_cast<DWORD>(profile2.size()),
                                  reinterpret_cast<DEVMODEW*>(tmpl.data()), static_cast<DWORD>(tmpl.size()), &ui,
                                  &bFromTabs));
  EXPECT_FALSE(bFromTabs);
  EXPECT_EQ(BlocksOf(profile2), (std::vector<BlockInfo>{{1, 64, 0xA1}, {20000, 48, 0xC2}, {50000, 40, 0xC4}}));
}

}  // namespace

namespace {

TEST(ProfileDevMode, AStoredDevModeIsUsedOnlyWhenItFitsItsBytes) {
  const std::vector<BYTE> current = zvtest::MainDevMode();
  const DWORD cbCurrent = static_cast<DWORD>(current.size());
  const auto* pCurrent = reinterpret_cast<const DEVMODEW*>(current.data());

  // An older, shorter DEVMODE (2268 bytes) grows to the store's size.
  std::vector<BYTE> older = zvtest::DevModeWithArea(2268 - kDevModeWPublicSize);
  zvtest::PutPrivateBlock(older, 0, kBlockIdPoster, kPrivateBlockVersion, 64, 0x33);
  // Marks the last of the 2268 stored bytes. It must come out at index 2267 with zeros from 2268
  // on, which shows that the copy stopped exactly at the stored length.
  older.back() = 0x77;
  bool bGrown = false;
  std::vector<BYTE> ready = ReadyStoredDevMode(older.data(), 2268, cbCurrent, pCurrent, &bGrown);
  ASSERT_EQ(ready.size(), cbCurrent);
  EXPECT_TRUE(bGrown);
  const auto* p = reinterpret_cast<const DEVMODEW*>(ready.data());
  // The grown DEVMODE takes its size fields from the current one. With its old dmDriverExtra the
  // added bytes would lie outside the area that a block walk accepts.
  EXPECT_EQ(p->dmSize, pCurrent->dmSize);
  EXPECT_EQ(p->dmDriverExtra, pCurrent->dmDriverExtra);
  EXPECT_EQ(ready[2267], 0x77) << "the stored bytes";
  EXPECT_EQ(ready[2268], 0) << "nothing behind them";

  // The current size: used as it is.
  ready = ReadyStoredDevMode(current.data(), cbCurrent, cbCurrent, pCurrent, &bGrown);
  EXPECT_EQ(ready, current);
  // The flag was still true from the call before, so this also shows that it is reset when nothing
  // had to grow.
  EXPECT_FALSE(bGrown);

  // A DEVMODE whose sizes claim more than was stored is not used.
  std::vector<BYTE> lying = older;
  reinterpret_cast<DEVMODEW*>(lying.data())->dmDriverExtra = 9000;
  EXPECT_TRUE(ReadyStoredDevMode(lying.data(), static_cast<DWORD>(lying.size()), cbCurrent, pCurrent, &bGrown).empty());
  // 40 bytes are too few to reach the size fields of a DEVMODE, so the length must be checked
  // before they are read. An unusable DEVMODE is reported as an empty vector.
  std::vector<BYTE> tiny(40, 0);
  EXPECT_TRUE(ReadyStoredDevMode(tiny.data(), 40, cbCurrent, pCurrent, &bGrown).empty());
  EXPECT_TRUE(ReadyStoredDevMode(nullptr, 0, cbCurrent, pCurrent, &bGrown).empty());
}

}  // namespace

namespace {

TEST(ProfileDevMode, CustomPaperAgainstTheFirstSourcesBounds) {
  mdtest::ModelImage image;
  const size_t r = image.Add(MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE);
  image.Put<SHORT>(r + offsetof(MDPaperSourceRecord, sMaxLength), 3560);
  image.Put<SHORT>(r + offsetof(MDPaperSourceRecord, sMinLength), 1480);
  image.Put<SHORT>(r + offsetof(MDPaperSourceRecord, sMaxWidth), 2160);
  image.Put<SHORT>(r + offsetof(MDPaperSourceRecord, sMinWidth), 1400);
  const auto* pSource = reinterpret_cast<const ModelDataRecord*>(image.Bytes().data() + r);
  // The record's bounds are in tenths of a millimetre and are compared directly for unit 2: a
  // width of 2160 is the most. For unit 0 they become thousandths of an inch, rounded down to
  // tens: 2160 / 254 * 1000 = 8503, so 8500, and 1400 gives 5511, so 5510. Both ends belong to the
  // range.
  struct Case {
    LONG width, length, unit;
    bool inRange;
  } cases[] = {
      {8500, 11000, 0, true},  // bounds 8500/5510 wide, 14010/5820 long
      {8510, 11000, 0, false}, {5510, 5820, 0, true},  {5500, 5820, 0, false}, {8500, 14020, 0, false},
      {2100, 2970, 2, true},   {2170, 2970, 2, false}, {1400, 1480, 2, true},  {1399, 1480, 2, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsCustomPaperInRange(c.width, c.length, c.unit, pSource), c.inRange) << c.width << "x" << c.length;
  // Without a source record there are no bounds to test against, and the size is refused even
  // though it would pass above.
  EXPECT_FALSE(IsCustomPaperInRange(2100, 2970, 2, nullptr));

  // The language decides between Letter and A4 only when the first argument is 0: 1033 is US
  // English and 1031 German. With 1 it is the DL envelope even for US English, and 2 has no
  // default, which is reported as -1.
  EXPECT_EQ(DefaultPaperSizeFor(0, 1033), DMPAPER_LETTER);
  EXPECT_EQ(DefaultPaperSizeFor(0, 1031), DMPAPER_A4);
  EXPECT_EQ(DefaultPaperSizeFor(1, 1033), DMPAPER_ENV_DL);
  EXPECT_EQ(DefaultPaperSizeFor(2, 1033), -1);
}

}  // namespace

namespace {

TEST(ProfileDevMode, QualitySettingsBackToTheModelsDefaults) {
  // Without the keep bits the quality mode becomes 3 whatever it was. With them, mode 1 is kept
  // and mode 0 is replaced by 1. The expected -3 is a DMRES code and not a resolution; in the
  // other rows dmPrintQuality holds 600 dots per inch.
  struct Case {
    const char* name;
    bool printQualityCodes;  // header +198 bit 21
    bool keepMode;           // header +194 bit 31 and +202 bit 15, a quality record of one slot
    LONG modeBefore;
    LONG modeAfter;
    SHORT printQuality;
    WORD storageAfter;
  } cases[] = {
      {"no quality codes: 600 dpi", false, false, 1, 3, 600, 10},
      {"quality codes: the default record's code", true, false, 1, 3, -3, 10},
      {"kept mode of an acceptable kind", false, true, 1, 1, 600, 10},
      {"kept mode of another kind: the first of kind 2", false, true, 0, 1, 600, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mdtest::ModelImage image;
    const size_t h = image.AddHeader();
    image.Put<WORD>(h + 44, 7);  // the default resolution record
    image.Put<SHORT>(h + 32, 5);
    image.Put<SHORT>(h + 34, 7);
    image.Put<SHORT>(h + 36, 9);
    image.Put<SHORT>(h + 38, 11);
    image.Put<DWORD>(h + 194, c.keepMode ? (1u << 31) : 0u);
    image.Put<DWORD>(h + 198, c.printQualityCodes ? (1u << 21) : 0u);
    image.Put<DWORD>(h + 202, c.keepMode ? (1u << 15) : 0u);
    const size_t q = image.Add(MD_SECTION_PDL_QUALITY, 0, MD_PDL_QUALITY_SIZE);
    image.Put<WORD>(q + offsetof(MDPdlQualityRecord, wSlotCount), 1);
    image.Put<WORD>(q + offsetof(MDPdlQualityRecord, wKindHigh), 1);
    image.Put<WORD>(q + offsetof(MDPdlQualityRecord, wKindProof), 2);
    mdtest::CTestPrinterData pd;
    pd.UseSetup();
    pd.UseImage(image);
    std::vector<BYTE> dm = zvtest::DevModeWithArea(kPrivateAreaSize);
    DWORD at = zvtest::PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
    zvtest::PutPrivateBlock(dm, at, kBlockIdWatermark, kPrivateBlockVersion, kWatermarkBlockSize);
    auto* pMain = reinterpret_cast<PDMAIN*>(zvtest::BlockAt(dm, 0));
    // From here on the values differ from the defaults expected after the reset, so a field the
    // reset forgot would show. In dwFlags the level in bits 20 to 23 and bit 4 must go, while bit
    // 0 must stay, which leaves 1.
    pMain->dwQualityMode = c.modeBefore;
    pMain->dwResolution = 1200;
    pMain->dwFlags = (3u << 20) | (1u << 4) | 1u;
    pMain->ColorAdj.fLightness = 3.5f;
    pMain->MonitorSim.dwGamma = 18;
    pMain->Color.dwColorCorrection = 0xE;
    pMain->dwJobRetention = 10;
    reinterpret_cast<WatermarkBlock*>(zvtest::BlockAt(dm, at))->Enabled = 1;
    // The printer data gets the DEVMODE after the values are in it, and the results are read back
    // through pd. The local vector is only the input.
    pd.UseDevMode(dm);
    ASSERT_TRUE(ResetQualitySettings(&pd));
    const auto* p = reinterpret_cast<const PDMAIN*>(pd.GetMainPrivateData());
    EXPECT_EQ(static_cast<LONG>(p->dwQualityMode), c.modeAfter);
    EXPECT_EQ(static_cast<DWORD>(p->dwResolution), 600u);
    EXPECT_EQ(static_cast<DWORD>(p->wQualityIdx), 7u);
    EXPECT_EQ(static_cast<DWORD>(p->dwFlags), 1u);
    EXPECT_EQ(static_cast<float>(p->ColorAdj.fLightness), 0.0f);
    EXPECT_EQ(static_cast<LONG>(p->MonitorSim.dwGamma), 22);
    EXPECT_EQ(static_cast<DWORD>(p->Color.dwColorCorrection), 1u);
    EXPECT_EQ(static_cast<DWORD>(p->dwJobRetention), static_cast<DWORD>(c.storageAfter)) << "the model has no storage mode test";
    EXPECT_EQ(pd.GetDevModeW()->dmPrintQuality, c.printQuality);
    // The vertical resolution is checked only where dmPrintQuality holds a number of dots per
    // inch; with a quality code there is no 600 to compare it with.
    if (!c.printQualityCodes) {
      EXPECT_EQ(pd.GetDevModeW()->dmYResolution, 600);
    }
    EXPECT_EQ(static_cast<DWORD>(pd.GetDevModeW()->dmICMMethod), static_cast<DWORD>(DMICMMETHOD_NONE));
    const auto* w = reinterpret_cast<const WatermarkBlock*>(pd.FindPrivateBlock(kBlockIdWatermark, 0));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(static_cast<INT>(w->Enabled), 0);
  }
  // Printer data with neither a model nor a DEVMODE makes the reset return false, as a null
  // pointer does, so a caller can tell that nothing was reset.
  mdtest::CTestPrinterData none;
  EXPECT_FALSE(ResetQualitySettings(&none));
  EXPECT_FALSE(ResetQualitySettings(nullptr));
}

}  // namespace
