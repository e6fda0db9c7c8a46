// Mirror and negative image, the poster with its nested Features and its
// overlap size, the zoom factor and scale to fit, read through the
// dispatchers. Block fields are checked at their offsets.
#include <gtest/gtest.h>

#include <string>

#include "pt2dm_walk_rig.h"

using namespace ptrig;

namespace {

// pdMain
constexpr size_t kFlags = 16, kScalePercent = 386, kGraphics = 648;
// Both bits live in the DWORD at kFlags. The second has an inverted sense: set means that scale to
// fit is off.
constexpr DWORD kPosterBit = 1u << 28, kNoFitBit = 1u << 17;
// The poster block
constexpr size_t kOverlap = 16, kCrop = 20, kAssembly = 24, kTiling = 28, kFormat = 32, kOverlapSize = 296,
                 kSheets = 300;

// The fixture builds one model with a poster block, and most tests then walk several tickets over
// the same DEVMODE. Values therefore carry over from case to case, and a case must preset the
// fields it checks.
class PosterScalingTest : public WalkRig {
 protected:
  DWORD poster = 0;
  void SetUp() override {
    WalkRig::SetUp();
    // The block has to be added before Build; P() later turns the value kept here into a pointer
    // to the block.
    poster = AddBlock(kBlockIdPoster, kPosterBlockSize);
    ASSERT_NO_FATAL_FAILURE(Build());
  }
  // The byte view lets the checks use fixed offsets, so they do not depend on the field names of
  // the structure.
  BYTE* M() { return reinterpret_cast<BYTE*>(Main()); }
  BYTE* P() { return BlockAt<BYTE>(poster); }
  // The poster's options all on, from an earlier reading.
  void PosterOptionsOn() {
    // All five values differ from 0, so a field that gets cleared can be told from one that is
    // left alone.
    PutAt<DWORD>(P(), kOverlap, 1);
    PutAt<DWORD>(P(), kCrop, 1);
    PutAt<DWORD>(P(), kAssembly, 1);
    PutAt<WORD>(P(), kFormat, 2);
    PutAt<DWORD>(P(), kOverlapSize, 500);
  }
  // Empty sheets leave the SheetsPerPage property out altogether, which is not the same as an
  // empty value. The nested Features become siblings of the option inside psk:PagePoster.
  static std::string PosterFeature(const std::string& sheets, const std::string& nested = "") {
    return Feature("psk:PagePoster", "psk:Poster", sheets.empty() ? "" : Scored("psk:SheetsPerPage", sheets),
                   nested);
  }
};

// Mirror is taken for the languages 3 and 7 and refused for 0, 1, 2 and 13; negative is taken for
// 3 and refused for 1 and 13. A refused option still clears its bit, so language 1 with a mirror
// option turns 0x0106 into 0x0102. The private spelling of a mirror option does not count as on.
TEST_F(PosterScalingTest, MirrorAndNegativePerLanguage) {
  struct Case {
    BYTE pdl;
    const char* feature;
    const char* option;
    WORD bit;
    bool on;
  } const cases[] = {
      {3, "psk:PageMirrorImage", "psk:MirrorImageWidth", 4, true},
      {3, "psk:PageMirrorImage", "psk:MirrorImageHeight", 4, true},
      {3, "psk:PageMirrorImage", "psk:None", 4, false},
      {3, "psk:PageMirrorImage", "ns0000:MirrorImageWidth", 4, false},
      {1, "psk:PageMirrorImage", "psk:MirrorImageWidth", 4, false},
      {0, "psk:PageMirrorImage", "psk:MirrorImageWidth", 4, false},
      {2, "psk:PageMirrorImage", "psk:MirrorImageWidth", 4, false},
      {13, "psk:PageMirrorImage", "psk:MirrorImageWidth", 4, false},
      {7, "psk:PageMirrorImage", "psk:MirrorImageWidth", 4, true},
      {3, "psk:PageNegativeImage", "psk:Negative", 2, true},
      {3, "psk:PageNegativeImage", "psk:None", 2, false},
      {1, "psk:PageNegativeImage", "psk:Negative", 2, false},
      {13, "psk:PageNegativeImage", "psk:Negative", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.feature) + " " + c.option + " on language " + std::to_string(c.pdl));
    pd.setup.bPdlId = c.pdl;
    // Both bits set before: the reader's own bit is cleared first.
    PutAt<WORD>(M(), kGraphics, 0x0106);
    ASSERT_NO_FATAL_FAILURE(Walk(Feature(c.feature, c.option)));
    // The bit that belongs to the other Feature must survive, as must 0x0100.
    const WORD other = c.bit == 4 ? 2 : 4;
    EXPECT_EQ(At<WORD>(M(), kGraphics), static_cast<WORD>(0x0100 | other | (c.on ? c.bit : 0)));
  }
}

// Tiling packs two counts into the high and low words, and landscape swaps them: 8 sheets give
// 0x00040002 in portrait and 0x00020004 in landscape. Fractions are dropped, so 16.7 counts as 16.
// An unsupported count such as 3 is still stored, with a tiling of one by one and the poster off.
// A missing, negative or too large value leaves tiling and count alone but also turns the poster
// off.
TEST_F(PosterScalingTest, SheetsPerPage) {
  struct Case {
    // 65540 is 65536 + 4, so cutting it to 16 bits would wrongly yield a valid 4.
    const char* sheets;  // empty: the option has no SheetsPerPage
    SHORT orientation;
    DWORD tiling, count;  // tiling and sheets afterwards, from 0x00050005 and 25
    bool poster;
  } const cases[] = {
      {"2", DMORIENT_PORTRAIT, 0x00020001, 2, true},  {"2", DMORIENT_LANDSCAPE, 0x00010002, 2, true},
      {"8", DMORIENT_PORTRAIT, 0x00040002, 8, true},  {"8", DMORIENT_LANDSCAPE, 0x00020004, 8, true},
      {"9", DMORIENT_PORTRAIT, 0x00030003, 9, true},  {"4", DMORIENT_LANDSCAPE, 0x00020002, 4, true},
      {"16.7", DMORIENT_PORTRAIT, 0x00040004, 16, true}, {"3", DMORIENT_PORTRAIT, 0x00010001, 3, false},
      {"1", DMORIENT_PORTRAIT, 0x00010001, 1, false}, {"", DMORIENT_PORTRAIT, 0x00050005, 25, false},
      {"-4", DMORIENT_PORTRAIT, 0x00050005, 25, false}, {"65540", DMORIENT_PORTRAIT, 0x00050005, 25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("sheets ") + c.sheets + (c.orientation == DMORIENT_PORTRAIT ? " portrait" : " landscape"));
    Dm()->dmOrientation = c.orientation;
    // The poster bit starts set, so switching it off is visible, and the extra 0x1 shows that the
    // other flags are kept.
    PutAt<DWORD>(M(), kFlags, kPosterBit | 0x1);
    PutAt<DWORD>(P(), kTiling, 0x00050005);
    PutAt<DWORD>(P(), kSheets, 25);
    PosterOptionsOn();
    ASSERT_NO_FATAL_FAILURE(Walk(PosterFeature(c.sheets)));
    EXPECT_EQ(At<DWORD>(P(), kTiling), c.tiling);
    EXPECT_EQ(At<DWORD>(P(), kSheets), c.count);
    EXPECT_EQ(At<DWORD>(M(), kFlags), c.poster ? (kPosterBit | 0x1) : 0x1u);
    // Without poster printing the options are cleared; with it the ticket
    // (which has no nested Features here) leaves them.
    const DWORD on = c.poster ? 1 : 0;
    EXPECT_EQ(At<DWORD>(P(), kOverlap), on);
    EXPECT_EQ(At<DWORD>(P(), kCrop), on);
    EXPECT_EQ(At<DWORD>(P(), kAssembly), on);
    EXPECT_EQ(At<WORD>(P(), kFormat), c.poster ? 2 : 0);
    EXPECT_EQ(At<DWORD>(P(), kOverlapSize), c.poster ? 500u : 0u);
  }
}

// Format values come from private option names: an unknown private name gives 0, while a psk name
// leaves the 2 in place. Overlap and the marks work the other way round and react to the psk
// names. Turning overlap off also sets the overlap size to 0; turning it on keeps the 500.
TEST_F(PosterScalingTest, NestedPosterFeatures) {
  struct Case {
    const char* what;
    std::string nested;
    DWORD overlap, crop, assembly;
    WORD format;
    DWORD size;  // from all on, format 2, size 500
  } const cases[] = {
      {"proof sheet", Feature("ns0000:PrintFormat", "ns0000:ProofSheet"), 1, 1, 1, 1, 500},
      {"poster pages", Feature("ns0000:PrintFormat", "ns0000:PosterPages"), 1, 1, 1, 0, 500},
      {"both", Feature("ns0000:PrintFormat", "ns0000:PosterAndProof"), 1, 1, 1, 2, 500},
      {"unknown format", Feature("ns0000:PrintFormat", "ns0000:Other"), 1, 1, 1, 0, 500},
      {"format of keywords", Feature("ns0000:PrintFormat", "psk:ProofSheet"), 1, 1, 1, 2, 500},
      {"overlap off", Feature("ns0000:OverlapEdges", "psk:Off"), 0, 1, 1, 2, 0},
      {"overlap on", Feature("ns0000:OverlapEdges", "psk:On"), 1, 1, 1, 2, 500},
      {"overlap private", Feature("ns0000:OverlapEdges", "ns0000:Off"), 1, 1, 1, 2, 500},
      {"crop marks off", Feature("ns0000:CropMarks", "psk:Off"), 1, 0, 1, 2, 500},
      {"assembly marks off", Feature("ns0000:AssemblyMarks", "psk:None"), 1, 1, 0, 2, 500},
      {"all four", Feature("ns0000:PrintFormat", "ns0000:ProofSheet") + Feature("ns0000:OverlapEdges", "psk:Off") +
                       Feature("ns0000:CropMarks", "psk:Off") + Feature("ns0000:AssemblyMarks", "psk:Off"),
       0, 0, 0, 1, 0},
      {"keyword names are not the private ones", Feature("psk:CropMarks", "psk:Off"), 1, 1, 1, 2, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PosterOptionsOn();
    // The count of 4 keeps poster printing on. With an unsupported count the options would be
    // cleared and the nested Features could not be judged.
    ASSERT_NO_FATAL_FAILURE(Walk(PosterFeature("4", c.nested)));
    EXPECT_EQ(At<DWORD>(P(), kOverlap), c.overlap);
    EXPECT_EQ(At<DWORD>(P(), kCrop), c.crop);
    EXPECT_EQ(At<DWORD>(P(), kAssembly), c.assembly);
    EXPECT_EQ(At<WORD>(P(), kFormat), c.format);
    EXPECT_EQ(At<DWORD>(P(), kOverlapSize), c.size);
  }
}

// The size is taken if overlap is on at the moment the parameter is read, so document order
// matters. Parameter first with overlap on: 500 becomes 250, then the poster's psk:Off makes it 0.
// Parameter first with overlap off: it is ignored, and the later psk:On finds 500 still there.
TEST_F(PosterScalingTest, OverlapSize) {
  struct Case {
    const char* what;
    std::string ticket;
    DWORD overlapBefore;
    DWORD size;  // from 500
  } const cases[] = {
      {"overlap on", Param("ns0000:PagePosterOverlapEdgesSize", "250.9", "xsd:integer"), 1, 250},
      {"overlap off", Param("ns0000:PagePosterOverlapEdgesSize", "250", "xsd:integer"), 0, 500},
      {"negative", Param("ns0000:PagePosterOverlapEdgesSize", "-5", "xsd:integer"), 1, 500},
      {"parameter before the poster, snapshot's overlap on",
       Param("ns0000:PagePosterOverlapEdgesSize", "250", "xsd:integer") +
           PosterFeature("4", Feature("ns0000:OverlapEdges", "psk:Off")),
       1, 0},
      {"parameter after the overlap went off",
       PosterFeature("4", Feature("ns0000:OverlapEdges", "psk:Off")) +
           Param("ns0000:PagePosterOverlapEdgesSize", "250", "xsd:integer"),
       1, 0},
      {"parameter before the poster, snapshot's overlap off",
       Param("ns0000:PagePosterOverlapEdgesSize", "250", "xsd:integer") +
           PosterFeature("4", Feature("ns0000:OverlapEdges", "psk:On")),
       0, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutAt<DWORD>(P(), kOverlap, c.overlapBefore);
    PutAt<DWORD>(P(), kOverlapSize, 500);
    ASSERT_NO_FATAL_FAILURE(Walk(c.ticket));
    EXPECT_EQ(At<DWORD>(P(), kOverlapSize), c.size);
  }
}

// The two zoom parameters write different fields and have different lower limits:
// psk:PageScalingScale takes 1 to 500 into dmScale, the private value takes 20 to 500 into pdMain.
// Out-of-range values leave the field alone, fractions are dropped, and the offset and per-axis
// parameters change nothing. Scale to fit accepts exactly "True"; "true" and "False" both turn
// fitting off.
TEST_F(PosterScalingTest, ZoomAndScaleToFit) {
  struct Case {
    const char* name;
    // 65636 and -65436 both become 100 when cut to 16 bits, so the range has to be checked on the
    // full number.
    const char* value;
    SHORT scale;     // dmScale from 77
    WORD percent;    // pdMain +386 from 77
    bool noFit;      // bit 17 of +16 afterwards, from clear
  } const cases[] = {
      {"psk:PageScalingScale", "150", 150, 77, false}, {"psk:PageScalingScale", "0", 77, 77, false},
      {"psk:PageScalingScale", "501", 77, 77, false},  {"psk:PageScalingScale", "99.9", 99, 77, false},
      {"psk:PageScalingScale", "1", 1, 77, false},     {"psk:PageScalingScale", "65636", 77, 77, false},
      {"psk:PageScalingScale", "-65436", 77, 77, false},
      {"ns0000:PageScalingValue", "19", 77, 77, false}, {"ns0000:PageScalingValue", "20", 77, 20, false},
      {"ns0000:PageScalingValue", "500", 77, 500, false}, {"ns0000:PageScalingValue", "501", 77, 77, false},
      {"ns0000:PageScalingValue", "99.9", 77, 99, false},
      {"ns0000:JobScaleToFit", "True", 77, 77, false}, {"ns0000:JobScaleToFit", "true", 77, 77, true},
      {"ns0000:JobScaleToFit", "False", 77, 77, true},
      {"psk:PageScalingOffsetWidth", "5000", 77, 77, false}, {"psk:PageScalingScaleWidth", "150", 77, 77, false},
      {"psk:PageScalingScaleHeight", "150", 77, 77, false}, {"psk:PageScalingOffsetHeight", "5", 77, 77, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    // 77 is not among the tested values, so a result of 77 means that the field was not written.
    Dm()->dmScale = 77;
    PutAt<WORD>(M(), kScalePercent, 77);
    PutAt<DWORD>(M(), kFlags, 0x1);
    ASSERT_NO_FATAL_FAILURE(Walk(Param(c.name, c.value, "xsd:integer")));
    EXPECT_EQ(Dm()->dmScale, c.scale);
    EXPECT_EQ(At<WORD>(M(), kScalePercent), c.percent);
    EXPECT_EQ(At<DWORD>(M(), kFlags), c.noFit ? (kNoFitBit | 0x1) : 0x1u);
  }
  // "True" turns fitting back on.
  PutAt<DWORD>(M(), kFlags, kNoFitBit);
  // The table starts with the bit clear and so cannot show "True" removing it; this walk starts
  // with it set.
  ASSERT_NO_FATAL_FAILURE(Walk(Param("ns0000:JobScaleToFit", "True")));
  EXPECT_EQ(At<DWORD>(M(), kFlags), 0u);
}

// SetUp has already built a model with the poster block, so model and blocks are both reset before
// building again. P() must not be used here, as the block behind it is gone.
TEST_F(PosterScalingTest, WithoutThePosterBlock) {
  Reset();
  ResetBlocks();
  ASSERT_NO_FATAL_FAILURE(Build());
  PutAt<DWORD>(M(), kFlags, kPosterBit);
  ASSERT_NO_FATAL_FAILURE(Load(Ticket(PosterFeature("4") + Param("ns0000:PagePosterOverlapEdgesSize", "250"))));
  ComPtr<IXMLDOMElement> feature = Top("psk:PagePoster"), size = Top("ns0000:PagePosterOverlapEdgesSize");
  EXPECT_EQ(conv->ReadPoster(&xml, feature.Get(), Dm()), S_OK);
  // Four sheets would normally turn the poster on; without a block to hold the settings the bit is
  // cleared, and the reader still returns S_OK.
  EXPECT_EQ(At<DWORD>(M(), kFlags), 0u);
  EXPECT_EQ(conv->ReadPosterOverlapSize(&xml, size.Get(), Dm()), S_FALSE);
  // Missing pieces.
  EXPECT_EQ(conv->ReadPoster(&xml, nullptr, Dm()), S_FALSE);
  // A missing DEVMODE gets the same S_FALSE as a missing element.
  EXPECT_EQ(conv->ReadScalingScale(&xml, size.Get(), nullptr), S_FALSE);
  // The skipping reader does not look at the name: it returns S_OK for this element although it is
  // no scaling parameter.
  EXPECT_EQ(conv->SkipScalingParameter(&xml, size.Get(), Dm()), S_OK);
  EXPECT_EQ(conv->SkipScalingParameter(&xml, nullptr, Dm()), S_FALSE);
}

TEST_F(PosterScalingTest, FixtureTicket) {
  // Language 3 is needed for the mirror and negative bits that are checked further down.
  pd.setup.bPdlId = 3;
  Dm()->dmScale = 100;
  // Starting from 0 allows an exact comparison: poster and no-fit together give 0x10020000, and
  // any stray flag would fail it.
  PutAt<DWORD>(M(), kFlags, 0);
  ASSERT_NO_FATAL_FAILURE(WalkDocument(Fixture("pt2dm_poster_scaling.xml")));
  EXPECT_EQ(At<DWORD>(M(), kFlags), kPosterBit | kNoFitBit);
  EXPECT_EQ(At<DWORD>(P(), kTiling), 0x00030003u);
  EXPECT_EQ(At<DWORD>(P(), kSheets), 9u);
  EXPECT_EQ(At<WORD>(P(), kFormat), 2);
  EXPECT_EQ(At<DWORD>(P(), kOverlap), 1u);
  EXPECT_EQ(At<DWORD>(P(), kOverlapSize), 250u);
  EXPECT_EQ(At<DWORD>(P(), kCrop), 1u);
  EXPECT_EQ(At<DWORD>(P(), kAssembly), 0u);
  EXPECT_EQ(At<WORD>(M(), kGraphics) & 0x6, 0x6);
  EXPECT_EQ(Dm()->dmScale, 150);
  EXPECT_EQ(At<WORD>(M(), kScalePercent), 150);
}

}  // namespace
