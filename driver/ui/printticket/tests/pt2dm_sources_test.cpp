// The paper-source and media-type readers: the input bin and media type of
// the page, the sources of covers, inserts and interleaving sheets, and the
// model lookups behind them.
#include <gtest/gtest.h>

#include <string>

#include "pt2dm_rig.h"

using namespace ptrig;

namespace {

// Sources of the test model, in record order; the entry code's source mask
// enables record n with bit n.
const WORD kSources[] = {7, 4, 14, 268, 269, 270, 271, 258, 261, 3, 2};
// One bit for each of the eleven entries of kSources, so 0x7FF. A source added to the array stays
// disabled in the tests using this mask until the count here grows with it.
constexpr DWORD kAllSources = (1u << 11) - 1;
// Each shift is the position of that id in kSources: 268 stands at index 3, 258 at index 7.
// Reordering the array without changing these would make the tests disable the wrong sources.
constexpr DWORD kSourceBit268 = 1u << 3, kSourceBit269 = 1u << 4, kSourceBit270 = 1u << 5, kSourceBit271 = 1u << 6,
                kSourceBit258 = 1u << 7;

// Shared fixture for bins, media types and sheets. The tests add records first, then build or
// load, then run one reader and look at the DEVMODE and the private PDMAIN behind it.
class SourcesTest : public ReaderRig {
 protected:
  // Adds the same eleven records whatever the mask, so a source left out of the mask still has its
  // record. What the tests see change is therefore availability, not the record numbering.
  void Sources(DWORD mask) {
    for (WORD id : kSources) AddSource(id);
    AddEntry(0, mask, 0);
  }
};

// ---- Input bin ------------------------------------------------------------------

struct BinCase {
  // The prefix counts: "ns0000:Cassette2" gives 268, while "other:Cassette2" gives the automatic
  // source 7.
  const char* option;  // qualified name
  SHORT source;
};

// Every option name of the input-bin list with every source enabled.
const BinCase kInputBins[] = {
    {"psk:AutoSelect", 7},           {"psk:Manual", 4},
    {"psk:Cassette", 14},            {"psk:Other", 7},
    {"ns0000:Cassette2", 268},       {"ns0000:Cassette3", 269},
    {"ns0000:Cassette4", 270},       {"ns0000:Cassette5", 271},
    {"ns0000:Cassette6", 259},       {"ns0000:Envelope", 5},
    {"ns0000:LargeCapacityTray", 11}, {"ns0000:LargeCapacityFeeder", 263},
    {"ns0000:BulkFeeder", 262},      {"ns0000:SideDeck", 261},
    {"ns0000:LargeCapacity1", 264},  {"ns0000:LargeCapacity2", 265},
    {"ns0000:LargeCapacity3", 266},  {"ns0000:UniversalFeeder2", 268},
    {"ns0000:UniversalFeeder3", 269}, {"ns0000:UniversalFeeder4", 270},
    {"ns0000:UniversalFeeder5", 271}, {"ns0000:Cassette7", 272},
    {"ns0000:LargeCapacity3_Lw513", 273}, {"ns0000:LargeCapacity4", 274},
    {"ns0000:LargeCapacity6", 275},  {"ns0000:LargeCapacity7", 276},
    {"ns0000:Inserter1", 279},       {"ns0000:Inserter2", 280},
    {"ns0000:Other", 7},             {"ns0000:AutoSelect", 7},
    {"other:Cassette2", 7},
};

// Runs the reader once for each name. The Feature is written out by hand instead of through the
// helper because it has to declare the prefix of "other:Cassette2"; without that declaration the
// name would belong to no namespace.
TEST_F(SourcesTest, InputBinOptionsGiveTheirSources) {
  Sources(kAllSources);
  for (const BinCase& c : kInputBins) {
    SCOPED_TRACE(c.option);
    // No row expects 1, so a reader that leaves the field alone fails, and so does one that relies
    // on the value of the row before.
    Dm()->dmDefaultSource = 1;
    const std::string body = "<psf:Feature name='psk:PageInputBin' xmlns:other='urn:other'><psf:Option name='" +
                             std::string(c.option) + "'/></psf:Feature>";
    ASSERT_EQ(LoadRun(&IZvPT2DM::ReadInputBin, "psk:PageInputBin", body), S_OK);
    EXPECT_EQ(Dm()->dmDefaultSource, c.source);
    // The source index is the record of the source (0 for none).
    WORD index = 0;
    // The first match counts. Source 268 gives index 3 and 261 gives 8, while 259 has no record
    // and stays at 0, the same index as record 0, which is source 7.
    for (WORD i = 0; i < std::size(kSources); ++i)
      if (kSources[i] == c.source && index == 0) index = i;
    EXPECT_EQ(Main()->Paper.wSourceIdx, index);
  }
}

// With bits 3 to 6 cleared the mask is 0x787. The records of 268 to 271 are still there, so the
// fallback must come from the mask and not from a failed search.
TEST_F(SourcesTest, DisabledCassettesFallBackToTheWindowsBins) {
  // Every driver source of the cassettes disabled by the entry code.
  Sources(kAllSources & ~(kSourceBit268 | kSourceBit269 | kSourceBit270 | kSourceBit271));
  // Only the cassette names fall back. UniversalFeeder2 keeps 268 although that source is
  // disabled, and 257 is given although the model has no record for it.
  const BinCase cases[] = {{"ns0000:Cassette2", 3}, {"ns0000:Cassette3", 2}, {"ns0000:Cassette4", 257},
                           {"ns0000:Cassette5", 258}, {"ns0000:UniversalFeeder2", 268}};
  for (const BinCase& c : cases) {
    SCOPED_TRACE(c.option);
    ASSERT_EQ(LoadRun(&IZvPT2DM::ReadInputBin, "psk:PageInputBin", Feature("psk:PageInputBin", c.option)), S_OK);
    EXPECT_EQ(Dm()->dmDefaultSource, c.source);
  }
}

// Source 271 is disabled while 258 and 261 both stay enabled, so the mask cannot decide between
// them. Without an option the class and family do: 2/39 gives 261 and 2/40 gives 258. Installed
// option 39 or 40 gives 258 even on 2/39.
TEST_F(SourcesTest, Cassette5ByInstalledOptionAndModel) {
  struct Case {
    DWORD cls, family;
    WORD option;  // installed device option code, 0 none
    SHORT source;
  } const cases[] = {
      {2, 39, 40, 258},  // the option code wins over the model
      {2, 39, 39, 258},  {2, 39, 0, 261},  {2, 44, 0, 261}, {1, 46, 0, 261}, {3, 34, 0, 261},
      {3, 65, 0, 261},   {2, 40, 0, 258},  {4, 39, 0, 258}, {1, 45, 0, 258},
  };
  // Reset starts each pass, because the class, the sources and the options are set anew for every
  // model and must not pile up on those of the pass before.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << "/" << c.family << " option " << c.option);
    Reset();
    if (c.family < 16)
      ClassFamily(c.cls, c.family);
    else
      ClassWideFamily(c.cls, static_cast<WORD>(c.family));
    Sources(kAllSources & ~kSourceBit271);
    // Option 7 takes bit 0 and the tested code bit 1, so the reader has to match bits to records.
    // The same setup word also selects the entry code; there is no entry 2, so the first entry,
    // the one made by Sources, still supplies the mask.
    if (c.option) {
      AddOption(7);
      AddOption(c.option);
      pd.setup.dwInstalledOptions = 0x2;  // the second option only
    }
    ASSERT_EQ(LoadRun(&IZvPT2DM::ReadInputBin, "psk:PageInputBin", Feature("psk:PageInputBin", "ns0000:Cassette5")),
              S_OK);
    EXPECT_EQ(Dm()->dmDefaultSource, c.source);
  }
}

// Picking a real bin such as Manual replaces a specific media type by the model's default;
// AutoSelect leaves it at 262. The default is 284, or 290 when bit 27 of the header word at 210 is
// set, but language id 5 brings it back to 284.
TEST_F(SourcesTest, ChosenSourceResetsASpecificMediaType) {
  struct Case {
    bool unspecifiedFlag;
    BYTE pdl;
    const char* option;
    DWORD media;
  } const cases[] = {
      {false, 0, "psk:Manual", 284},     {true, 0, "psk:Manual", 290},  {true, 5, "psk:Manual", 284},
      {true, 13, "psk:Manual", 290},     {false, 0, "psk:AutoSelect", 262},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.option << " flag " << c.unspecifiedFlag << " pdl " << int(c.pdl));
    Reset();
    if (c.unspecifiedFlag) HeadBit(210, 27);
    pd.setup.bPdlId = c.pdl;
    Sources(kAllSources);
    // The order fixes the indexes expected below: 1 is record 0, 284 is record 1, 290 is record 2
    // and 262 is record 3.
    AddMedia(1);
    AddMedia(284);
    AddMedia(290);
    AddMedia(262);
    ASSERT_NO_FATAL_FAILURE(Build());
    // The id and its index are preset as a matching pair. The AutoSelect row can then show that
    // both were left alone, and the other rows that both moved together.
    Dm()->dmMediaType = 262;
    Main()->Paper.wMediaTypeIdx = 3;
    ASSERT_EQ(LoadRun(&IZvPT2DM::ReadInputBin, "psk:PageInputBin", Feature("psk:PageInputBin", c.option)), S_OK);
    EXPECT_EQ(Dm()->dmMediaType, c.media);
    EXPECT_EQ(Main()->Paper.wMediaTypeIdx, c.media == 284 ? 1 : c.media == 290 ? 2 : 3);
  }
}

// Starts from 14 and not from 7, so a reader that fell back to the automatic source on a Feature
// without an Option would be noticed.
TEST_F(SourcesTest, InputBinWithoutOptionChangesNothing) {
  Sources(kAllSources);
  ASSERT_NO_FATAL_FAILURE(Build());
  Dm()->dmDefaultSource = 14;
  LoadRun(&IZvPT2DM::ReadInputBin, "psk:PageInputBin", "<psf:Feature name='psk:PageInputBin'/>");
  EXPECT_EQ(Dm()->dmDefaultSource, 14);
}

// ---- Media type of the page -------------------------------------------------------------

struct MediaCase {
  // Namespace and name decide together: "psk:Plain" is 1 but "ns0000:Plain" is the default 284,
  // and "ns0000:Thick" is 288 while "psk:Thick" gives 284.
  const char* option;
  DWORD media;
};
// Every name of the media-type list; the model's default is 284 here.
const MediaCase kMediaTypes[] = {
    {"psk:AutoSelect", 284},   {"psk:Plain", 1},          {"psk:Transparency", 2},   {"psk:EnvelopePlain", 264},
    {"psk:Label", 276},        {"psk:Bond", 257},         {"psk:CardStock", 265},    {"psk:Thick", 284},
    {"ns0000:PrePrinted", 277}, {"ns0000:Recycled", 258}, {"ns0000:Vellum", 259},    {"ns0000:Rough", 260},
    {"ns0000:Letterhead", 261}, {"ns0000:Color", 262},    {"ns0000:PrePunched", 263}, {"ns0000:Coated", 286},
    {"ns0000:SecondSide", 287}, {"ns0000:Thick", 288},    {"ns0000:FinePaper", 289}, {"ns0000:Custom1", 266},
    {"ns0000:Custom2", 267},   {"ns0000:Custom3", 268},   {"ns0000:Custom4", 269},   {"ns0000:Custom5", 270},
    {"ns0000:Custom6", 271},   {"ns0000:Custom7", 272},   {"ns0000:Custom8", 273},   {"ns0000:Unknown", 285},
    {"ns0000:Unspecified", 290}, {"ns0000:Plain", 284},   {"other:Plain", 284},
};

// Only the media field and its index are checked here; what a media type does to the source has
// its own test below.
TEST_F(SourcesTest, MediaTypeOptionsGiveTheirTypes) {
  HeadBit(206, 20);  // the source stays
  // Just two records, 1 at index 0 and 262 at index 1. Only "ns0000:Color" can therefore give a
  // nonzero index; a type without a record gets 0, as the first record does.
  AddMedia(1);
  AddMedia(262);
  for (const MediaCase& c : kMediaTypes) {
    SCOPED_TRACE(c.option);
    const std::string body = "<psf:Feature name='psk:PageMediaType' xmlns:other='urn:other'><psf:Option name='" +
                             std::string(c.option) + "'/></psf:Feature>";
    ASSERT_EQ(LoadRun(&IZvPT2DM::ReadMediaType, "psk:PageMediaType", body), S_OK);
    EXPECT_EQ(Dm()->dmMediaType, c.media);
    EXPECT_EQ(Main()->Paper.wMediaTypeIdx, c.media == 262 ? 1 : 0);
  }
}

// Both readers work on one DEVMODE, one after the other. Cassette3 stores 269, then the specific
// type 288 overwrites it with 7 and sets the source index back to 0.
TEST_F(SourcesTest, SpecificMediaTypeSendsTheSourceToAutomatic) {
  Sources(kAllSources);
  ASSERT_NO_FATAL_FAILURE(Build());
  // "Thick" after "Cassette3": the later element wins.
  Load(Ticket(Feature("psk:PageInputBin", "ns0000:Cassette3") + Feature("psk:PageMediaType", "ns0000:Thick")));
  // Run takes the ticket loaded above, which holds both Features. The media reader must follow
  // without a new load or a reset source, since its effect on 269 is what is tested.
  ASSERT_EQ(Run(&IZvPT2DM::ReadInputBin, "psk:PageInputBin"), S_OK);
  EXPECT_EQ(Dm()->dmDefaultSource, 269);
  ASSERT_EQ(Run(&IZvPT2DM::ReadMediaType, "psk:PageMediaType"), S_OK);
  EXPECT_EQ(Dm()->dmMediaType, 288u);
  EXPECT_EQ(Dm()->dmDefaultSource, 7);
  EXPECT_EQ(Main()->Paper.wSourceIdx, 0);
  // Automatic media keeps the source.
  Dm()->dmDefaultSource = 14;
  // Source 14 is neither 7 nor the earlier 269, so it survives only if the reader does not touch
  // the source for AutoSelect.
  LoadRun(&IZvPT2DM::ReadMediaType, "psk:PageMediaType", Feature("psk:PageMediaType", "psk:AutoSelect"));
  EXPECT_EQ(Dm()->dmDefaultSource, 14);
}

// ---- Lookups --------------------------------------------------------------------------

TEST_F(SourcesTest, SourceAvailabilityFollowsTheCurrentEntryCode) {
  Sources(0);                                  // entry code 0: nothing
  // The mask is 0x88, records 3 and 7. Source 269 has a record but no bit in it, and 999 has no
  // record at all; both count as unavailable.
  AddEntry(5, kSourceBit268 | kSourceBit258, 0);  // entry code 5
  pd.setup.dwInstalledOptions = 5;
  ASSERT_NO_FATAL_FAILURE(Build());
  EXPECT_TRUE(conv->IsSourceAvailable(268));
  EXPECT_TRUE(conv->IsSourceAvailable(258));
  EXPECT_FALSE(conv->IsSourceAvailable(269));
  EXPECT_FALSE(conv->IsSourceAvailable(999));
  // No entry code of that number: the first record (mask 0).
  pd.setup.dwInstalledOptions = 6;
  // The setup word was changed after Build, so this also shows that the entry code is looked up at
  // the call and not kept from construction. Entry 6 does not exist and entry 0 enables nothing,
  // hence false for 268.
  EXPECT_FALSE(conv->IsSourceAvailable(268));
}

// A full mask enables nothing when there are no records for its bits. The index lookups answer 0
// for "not found", which is also the index of the first record, so a caller cannot tell the two
// apart by the index.
TEST_F(SourcesTest, NoSourceRecordsMeansNothingIsAvailable) {
  AddEntry(0, kAllSources, 0);
  ASSERT_NO_FATAL_FAILURE(Build());
  EXPECT_FALSE(conv->IsSourceAvailable(7));
  EXPECT_EQ(conv->FindSourceIndex(7), 0);
  EXPECT_EQ(conv->FindMediaTypeIndex(1), 0);
}

// The record of 262 is the last one in the image, so its bytes are reached from the end; adding
// anything after it would move the target. With the two marks set, a 32-bit compare would see
// 0x01010106 instead of 0x106 and miss the record.
TEST_F(SourcesTest, MediaTypeIndexComparesTheRecordsId) {
  AddMedia(1);
  AddMedia(262);
  // The bytes behind the 16-bit id (staple and duplex marks) are no part of it.
  image.Put<BYTE>(image.Bytes().size() - MD_MEDIA_TYPE_SIZE + 16, 1);
  image.Put<BYTE>(image.Bytes().size() - MD_MEDIA_TYPE_SIZE + 17, 1);
  ASSERT_NO_FATAL_FAILURE(Build());
  EXPECT_EQ(conv->FindMediaTypeIndex(262), 1);
  EXPECT_EQ(conv->FindMediaTypeIndex(263), 0);
}

// The lookup runs twice for source 4: first as it stands, giving record 1, then mapped to 14,
// giving record 2.
TEST_F(SourcesTest, SourceIndexFollowsTheBinReassignment) {
  Sources(kAllSources);
  // The table is filled before the option flag is set, so the first lookup proves that the table
  // alone has no effect while bit 0x100 is clear.
  pd.reassign[4] = 14;
  pd.reassign[7] = 0xFFFF;
  pd.reassign[268] = 268;
  ASSERT_NO_FATAL_FAILURE(Build());
  EXPECT_EQ(conv->FindSourceIndex(4), 1);
  pd.setup.dwOptionFlags |= 0x100;  // reassignment on
  EXPECT_EQ(conv->FindSourceIndex(4), 2);
  EXPECT_EQ(conv->FindSourceIndex(7), 0);  // a failed reassignment matches nothing
  EXPECT_EQ(conv->FindSourceIndex(268), 3);
}

// The colour table id is cleared for classes 4, 5 and 6 but kept for class 3, and id 22 survives
// in class 5. The correction and simulation words are changed for every class in the table.
TEST_F(SourcesTest, MonochromeResetByColourClass) {
  struct Case {
    DWORD colourClass;
    WORD table, expected;
  } const cases[] = {{5, 100, 0}, {4, 21, 0}, {6, 100, 0}, {3, 100, 100}, {5, 22, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colourClass << " " << c.table);
    Reset();
    // The class sits in the bits from 26 up, so class 5 is written as 0x14000000.
    Head<DWORD>(194, c.colourClass << 26);
    ASSERT_NO_FATAL_FAILURE(Build());
    Main()->Color.dwColorCorrection = 0xE | 0x30;
    Main()->Color.dwMonitorSimulation = 0x3;
    Main()->wColorTableId = c.table;
    conv->ResetColorForMonochrome();
    // The word went in as 0x3E. The low four bits become 1 and the bits above them stay, giving
    // 0x31; the simulation word only loses bit 0, so 3 becomes 2.
    EXPECT_EQ(Main()->Color.dwColorCorrection, 0x31u);
    EXPECT_EQ(Main()->Color.dwMonitorSimulation, 0x2u);
    EXPECT_EQ(Main()->wColorTableId, c.expected);
  }
}

// ---- Special sheets --------------------------------------------------------------------

struct SheetCase {
  // Bare names without a prefix, compared exactly: "plain" in lower case and "Plain " with a
  // trailing blank match nothing and give the default.
  const char* keyword;
  bool source;  // a source id, else a media-type id
  WORD id;
};
// Every keyword of the two tables with every source enabled.
const SheetCase kSheetKeywords[] = {
    {"Manual", true, 4},          {"Cassette", true, 14},        {"Cassette2", true, 268},
    {"Cassette3", true, 269},     {"Cassette4", true, 270},      {"Cassette5", true, 271},
    {"Cassette6", true, 259},     {"Envelope", true, 5},         {"LargeCapacityTray", true, 11},
    {"LargeCapacityFeeder", true, 263}, {"BulkFeeder", true, 262}, {"SideDeck", true, 261},
    {"LargeCapacity1", true, 264}, {"LargeCapacity2", true, 265}, {"LargeCapacity3", true, 266},
    {"UniversalFeeder2", true, 268}, {"UniversalFeeder3", true, 269}, {"UniversalFeeder4", true, 270},
    {"UniversalFeeder5", true, 271}, {"Cassette7", true, 272},    {"LargeCapacity3_Lw513", true, 273},
    {"LargeCapacity4", true, 274}, {"LargeCapacity6", true, 275}, {"LargeCapacity7", true, 276},
    {"Inserter1", true, 279},     {"Inserter2", true, 280},      {"Plain", false, 1},
    {"Transparency", false, 2},   {"EnvelopePlain", false, 264}, {"Label", false, 276},
    {"Bond", false, 257},         {"CardStock", false, 265},     {"PrePrinted", false, 277},
    {"Recycled", false, 258},     {"Vellum", false, 259},        {"Rough", false, 260},
    {"Letterhead", false, 261},   {"Color", false, 262},         {"PrePunched", false, 263},
    {"Coated", false, 286},       {"SecondSide", false, 287},    {"Thick", false, 288},
    {"FinePaper", false, 289},    {"Custom1", false, 266},       {"Custom2", false, 267},
    {"Custom3", false, 268},      {"Custom4", false, 269},       {"Custom5", false, 270},
    {"Custom6", false, 271},      {"Custom7", false, 272},       {"Custom8", false, 273},
    {"Unspecified", false, 290},
    // Neither table: the default (media type 1 on this model).
    {"AutoSelect", false, 1},     {"plain", false, 1},           {"Plain ", false, 1},
    {"", false, 1},
};

// The four readers and their words.
struct SheetReader {
  const char* name;
  HRESULT (IZvPT2DM::*reader)(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*);
  // Byte offsets of the two words in PDMAIN. They are a pair: a sheet is described by the source
  // or by the media type, and the lowest id-side flag bit of each word tells which one is in
  // force.
  size_t media, source;
  unsigned mediaShift;  // the media id's first bit
  // Whether this reader accepts "Manual" as source 4.
  bool manual;
};
const SheetReader kSheetReaders[] = {
    {"psk:DocumentCoverFrontSource", &IZvPT2DM::ReadCoverSource, 120, 122, 1, true},
    {"psk:DocumentCoverBackSource", &IZvPT2DM::ReadBackCoverSource, 4642, 4644, 1, true},
    {"ns0000:JobPageInsertMedia", &IZvPT2DM::ReadPageInsertMedia, 144, 146, 2, true},
    {"ns0000:JobTransparencyInterleavingMedia", &IZvPT2DM::ReadInterleavingMedia, 152, 154, 1, false},
};

// Copies the two bytes instead of casting to a WORD pointer, since the offset is a run-time number
// and the cast would depend on alignment and aliasing.
WORD Word(PDMAIN* m, size_t offset) {
  WORD v;
  std::memcpy(&v, reinterpret_cast<BYTE*>(m) + offset, 2);
  return v;
}
void PutWord(PDMAIN* m, size_t offset, WORD v) { std::memcpy(reinterpret_cast<BYTE*>(m) + offset, &v, 2); }

// Runs every keyword through all four readers. Choosing a source writes its id with the flag and
// clears only the flag of the media word; choosing a media type does the reverse. For "Cassette"
// the source word becomes (14 << 1) | 1 = 29.
TEST_F(SourcesTest, SheetKeywordsInEveryReader) {
  HeadBit(190, 3);  // the model offers media types
  Sources(kAllSources);
  for (const SheetReader& r : kSheetReaders) {
    for (const SheetCase& c : kSheetKeywords) {
      SCOPED_TRACE(testing::Message() << r.name << " '" << c.keyword << "'");
      // The model is the same for all rows, so one build serves the whole loop; only the two words
      // are set back for each row.
      if (!built) {
      ASSERT_NO_FATAL_FAILURE(Build());
    }
      // Both words hold an old id and both flags; bit 0 of the insert's
      // media word belongs to another setting.
      const WORD oldMedia = static_cast<WORD>((99u << r.mediaShift) | ((1u << r.mediaShift) - 1));
      const WORD oldSource = static_cast<WORD>((98u << 1) | 1);
      PutWord(Main(), r.media, oldMedia);
      PutWord(Main(), r.source, oldSource);
      ASSERT_EQ(LoadRun(r.reader, r.name, Param(r.name, c.keyword)), S_OK);
      const WORD media = Word(Main(), r.media), source = Word(Main(), r.source);
      // "Manual" is the one source keyword whose outcome depends on the reader: the interleaving
      // reader stores media type 1 for it.
      const bool asSource = c.source && (r.manual || c.id != 4);
      if (asSource) {
        EXPECT_EQ(source, (c.id << 1) | 1);
        EXPECT_EQ(media, oldMedia & ~(1u << (r.mediaShift - 1)));  // flag cleared, id kept
      } else {
        const WORD id = c.source ? 1 : c.id;  // Manual in the interleaving reader: the default
        EXPECT_EQ(media, (id << r.mediaShift) | (oldMedia & ((1u << r.mediaShift) - 1)));
        EXPECT_EQ(source, oldSource & ~1u);
      }
    }
  }
}

// "AutoSelect" is in neither table, so the reader stores the default. Without bit 3 of the word at
// 190 that is source 14, whatever the other flag says. With it, it is media type 1, or 290 if bit
// 27 at 210 is set and the language id is not 5.
TEST_F(SourcesTest, SheetDefaultByModelAndLanguage) {
  struct Case {
    bool mediaFlag, unspecifiedFlag;
    BYTE pdl;
    bool source;
    WORD id;
  } const cases[] = {
      {false, true, 0, true, 14}, {true, true, 0, false, 290}, {true, true, 5, false, 1},
      {true, true, 11, false, 290}, {true, false, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mediaFlag << c.unspecifiedFlag << " pdl " << int(c.pdl));
    Reset();
    if (c.mediaFlag) HeadBit(190, 3);
    if (c.unspecifiedFlag) HeadBit(210, 27);
    pd.setup.bPdlId = c.pdl;
    ASSERT_EQ(LoadRun(&IZvPT2DM::ReadCoverSource, "psk:JobPrimaryCoverFrontSource",
                      Param("psk:JobPrimaryCoverFrontSource", "AutoSelect")),
              S_OK);
    if (c.source)
      EXPECT_EQ(Main()->Cover.wSource, (c.id << 1) | 1);
    else
      EXPECT_EQ(Main()->Cover.wMediaType, (c.id << 1) | 1);
  }
}

// A failed read still leaves a valid sheet: the result is not S_OK, yet the default goes into the
// word. This model lacks the media flag, so the default is source 14, stored as 29.
TEST_F(SourcesTest, SheetValueThatCannotBeReadStoresTheDefault) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Main()->Cover.wSource = 0;
  // Child nodes but no psf:Value.
  const HRESULT hr = LoadRun(&IZvPT2DM::ReadCoverSource, "psk:DocumentCoverFrontSource",
                             "<psf:ParameterInit name='psk:DocumentCoverFrontSource'><x/></psf:ParameterInit>");
  EXPECT_NE(hr, S_OK);
  EXPECT_EQ(Main()->Cover.wSource, (14 << 1) | 1);
}

// Family 2/53 takes 258 ahead of an enabled 271, while 2/39 takes 271; both end at 261 if their
// first choice is disabled. On 4/1 with an empty mask the cassettes still give 3, 2 and 257, so
// these last choices are not checked against the mask.
TEST_F(SourcesTest, SheetCassettesByModel) {
  struct Case {
    DWORD cls, family, mask;
    const char* keyword;
    WORD id;
  } const cases[] = {
      {2, 53, kAllSources, "Cassette5", 258},
      {2, 53, kAllSources & ~kSourceBit258, "Cassette5", 261},
      {2, 39, kAllSources, "Cassette5", 271},
      {2, 39, kAllSources & ~kSourceBit271, "Cassette5", 261},
      {1, 46, kAllSources & ~kSourceBit271, "Cassette5", 261},
      {4, 1, kAllSources & ~kSourceBit271, "Cassette5", 258},
      {3, 62, 0, "Cassette5", 261},
      {4, 1, 0, "Cassette2", 3},
      {4, 1, 0, "Cassette3", 2},
      {4, 1, 0, "Cassette4", 257},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << "/" << c.family << " " << c.keyword);
    Reset();
    // Small family numbers and wide ones are stored by different helpers; 4/1 goes through the
    // first and 2/53 through the second.
    if (c.family < 16)
      ClassFamily(c.cls, c.family);
    else
      ClassWideFamily(c.cls, static_cast<WORD>(c.family));
    Sources(c.mask);
    ASSERT_EQ(LoadRun(&IZvPT2DM::ReadPageInsertMedia, "ns0000:JobPageInsertMedia",
                      Param("ns0000:JobPageInsertMedia", c.keyword)),
              S_OK);
    EXPECT_EQ(Main()->Insert.wSource, (c.id << 1) | 1);
  }
}

}  // namespace

namespace {

// The cover-source names through the dispatcher: the document name over the
// job name, and the back cover's own words only on the models that have them.
class CoverSourceDispatchTest : public SourcesTest {
 protected:
  // Hands the top-level elements to the converter in document order, on one converter, so that
  // what it remembers of earlier names counts. The converter must have been built before. A fatal
  // assertion only leaves this method, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
  void Apply(const std::string& body) {
    Load(Ticket(body));
    ComPtr<IXMLDOMNode> node;
    ASSERT_EQ(xml.RootElement()->get_firstChild(&node), S_OK);
    while (node) {
      ComPtr<IXMLDOMElement> element;
      if (node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)) == S_OK && element)
        conv->ApplyParameterInit(&xml, element.Get(), Dm());
      ComPtr<IXMLDOMNode> next;
      // At the last sibling MSXML answers S_FALSE with a null pointer. That is a success code, and
      // the null then ends the loop.
      ASSERT_TRUE(SUCCEEDED(node->get_nextSibling(&next)));
      node = next;
    }
  }
};

TEST_F(CoverSourceDispatchTest, DocumentNameWinsInEitherOrder) {
  HeadBit(190, 3);
  Sources(kAllSources);
  // Each order starts from Reset and a new Build, so neither the stored word nor the converter's
  // memory of the first order can help the second. "Envelope" would give 11, "Cassette" gives 29.
  for (bool documentFirst : {true, false}) {
    SCOPED_TRACE(documentFirst);
    Reset();
    HeadBit(190, 3);
    Sources(kAllSources);
    ASSERT_NO_FATAL_FAILURE(Build());
    const std::string doc = Param("psk:DocumentCoverFrontSource", "Cassette");
    const std::string job = Param("psk:JobPrimaryCoverFrontSource", "Envelope");
    ASSERT_NO_FATAL_FAILURE(Apply(documentFirst ? doc + job : job + doc));
    EXPECT_EQ(Main()->Cover.wSource, (14 << 1) | 1);
  }
}

// Class and family both count: 3/62 and 4/70 have separate words, while 2/62 and 3/61 write the
// back cover into the front cover's words.
TEST_F(CoverSourceDispatchTest, BackCoverWordsByModel) {
  struct Case {
    DWORD cls;
    WORD family;
    bool own;  // the back cover has its own words
  } const cases[] = {{3, 62, true}, {4, 70, true}, {2, 62, false}, {3, 61, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << "/" << c.family);
    Reset();
    HeadBit(190, 3);
    ClassWideFamily(c.cls, c.family);
    Sources(kAllSources);
    ASSERT_NO_FATAL_FAILURE(Build());
    Main()->Cover.wMediaType = 0;
    Main()->Cover.wSource = 0;
    Main()->BackCover.wMediaType = 0;
    // Starts with the source flag set. On a model with its own words the back cover's media type
    // must clear it, 11 to 10; on a shared model the word must stay 11, since nothing may write
    // there.
    Main()->BackCover.wSource = (5 << 1) | 1;
    // Front, then back: on shared words the back cover comes last and wins.
    ASSERT_NO_FATAL_FAILURE(Apply(Param("psk:JobPrimaryCoverFrontSource", "Cassette") +
                                  Param("psk:DocumentCoverBackSource", "Recycled")));
    if (c.own) {
      EXPECT_EQ(Main()->BackCover.wMediaType, (258 << 1) | 1);
      EXPECT_EQ(Main()->BackCover.wSource, 5 << 1);
      EXPECT_EQ(Main()->Cover.wSource, (14 << 1) | 1);
      EXPECT_EQ(Main()->Cover.wMediaType, 0);
    } else {
      // Recycled, 258, is stored as 517 in the front cover's media word, and the 29 left by the
      // front cover loses its flag and becomes 28.
      EXPECT_EQ(Main()->Cover.wMediaType, (258 << 1) | 1);
      EXPECT_EQ(Main()->Cover.wSource, 14 << 1);
      EXPECT_EQ(Main()->BackCover.wSource, (5 << 1) | 1);
    }
  }
}

}  // namespace
