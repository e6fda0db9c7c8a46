// The finishing, job-processing and job-hold blocks of the document setup:
// staple and saddle fold with every position rule and the feed-edge tables,
// punch, booklet, rotated collation; job management, tandem, spool and
// print, document management, barcode; job retention with its access codes,
// job storage, collate with the user box; and Ghostscript's verdict on a job
// with every block on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <tuple>

#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/testpoint.h"
#include "ps_doc_fixture.h"

namespace {

using pstest::Model;
using pstest::PsDocTest;

// Checks the setup part of the driver's PostScript output for finishing and job-handling features,
// by comparing whole feature blocks with text built from small helper functions. A case shapes a
// Model, loads it through the fixture, writes settings into the job's data, the printer setup, the
// DEVMODE or the registry, and then has the header emitted and cuts one block out of it. The order
// matters: model changes go before Load and settings after it, because Load resets the setup and
// the paper. The registry tree under this key is shared state that Load leaves alone, so tests
// that write there delete it between cases. The last test sends complete jobs to Ghostscript,
// which judges the syntax that the text comparisons take for granted.
constexpr char16_t kMakerKey[] = u"SOFTWARE\\Morvade Quel";
// This lies below kMakerKey, so deleting that tree removes the per-printer values as well. Its
// last component has to match the name that Load gives the job and the name HandOff writes.
constexpr char16_t kPrinterKey[] = u"SOFTWARE\\Morvade Quel\\PS Extras Printer";
// Closes the procedure that a block opens with BF{ and then the feature itself. The expected texts
// end with it, so a block that is cut short fails the comparison.
const std::string kEnd = "}EF\n%%EndFeature\n";
// The known test creates the dictionary just when userdict has none yet, so entries put there by
// an earlier block survive a later one.
const std::string kKnown = "    userdict /UICollateDetails known not {userdict /UICollateDetails 10 # put} if\n";
// Turns collation on and hands over the dictionary that the preceding lines filled, so it has to
// come after the entries in the expected text.
const std::string kUse = "    <</Collate t /CollateDetails UICollateDetails>> SP\n";

// Setup option bits (PRINTER_SETUP +8).
constexpr DWORD kOpt1 = 1u << 1, kOpt2 = 1u << 2, kOpt5 = 1u << 5, kOpt7 = 1u << 7, kOpt12 = 1u << 12;
// Unlike the bits above, these two belong to pdMain's dwJobRetention, whose low four bits hold the
// mode. For example, kStorageOn | kStorageType | 2 is mode 2 with the storage type set.
constexpr DWORD kStorageOn = 1u << 20, kStorageType = 1u << 21;

// Returns the first feature whose name starts with the given text, from its opening comment to the
// end of its closing line. A prefix is enough, so "*Spool" finds "*Spool and Print ON". An absent
// feature gives an empty string, which is how cases state that no block is expected.
std::string Block(const std::string& out, const std::string& opening) {
  const size_t at = out.find("%%BeginFeature: " + opening);
  if (at == std::string::npos) return "";
  const size_t end = out.find("%%EndFeature\n", at);
  // The closing line has 12 characters and a newline, hence 13. A block that is never closed comes
  // back with all the text after it, so it differs from the expected text instead of passing as
  // absent.
  return end == std::string::npos ? out.substr(at) : out.substr(at, end + 13 - at);
}

// Supplies the text for failure messages. It leaves out the closing comment and gives an empty
// string if either mark is absent, as for a header that stops halfway.
std::string SetupOf(const std::string& out) {
  const size_t at = out.find("%%BeginSetup\n");
  const size_t end = out.find("%%EndSetup\n");
  return (at == std::string::npos || end == std::string::npos) ? "" : out.substr(at, end - at);
}

// An ASSERT inside a helper leaves the helper alone, not the calling test, so after a registry
// failure the test goes on and reports its own mismatches too.
void PutValue(const char16_t* path, const char16_t* name, const std::string& bytes) {
  HKEY hKey = nullptr;
  // Creates the key with any absent parents, or opens it if it exists, so callers need no set-up
  // of their own.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  // The length comes from the string object and not from a terminator. Bytes after an embedded
  // zero are stored, and a final zero is stored just when the caller put one in.
  ASSERT_EQ(RegSetValueExW(hKey, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(hKey);
}
void UserValue(const char16_t* name, const std::string& bytes) { PutValue(kPrinterKey, name, bytes); }
// A key that cannot be opened counts as an absent value. Type and data are not asked for, so the
// answer says nothing about the content.
bool HasValue(const char16_t* path, const char16_t* name) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  const bool b = RegQueryValueExW(hKey, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(hKey);
  return b;
}
// The UTF-16 hand-off value naming the printer.
void HandOff() {
  // Must equal the last component of kPrinterKey, or the values to be deleted would be looked for
  // under another printer.
  const std::u16string name = u"PS Extras Printer";
  PutValue(kMakerKey, u"PrinterName",
           std::string(reinterpret_cast<const char*>(name.c_str()), (name.size() + 1) * 2));
}

// Builds a fixed-width field in the stored password form, zero-filled before writing. The width
// has to suit the place that will hold it: here 17 for the box password in pdMain, 33 for a long
// access code and 260 for box passwords in the registry or the printer data. A failed write is
// reported but still returns the bytes.
std::string Stored(const char* text, int width) {
  std::string bytes(static_cast<size_t>(width), '\0');
  EXPECT_TRUE(WriteStoredPassword(bytes.data(), width, text));
  return bytes;
}
// Gives the two bytes as they lie in memory, the form in which the box numbers are stored; 31
// becomes 1F 00 on a little-endian machine.
std::string Word(WORD w) { return std::string(reinterpret_cast<const char*>(&w), 2); }

// Header words the fixture's model does not set.
std::function<void(mdtest::ModelImage&, size_t)> Header(WORD wKind, WORD wOwnStapleCount = 0) {
  // Captures by value because the function runs later, when the fixture builds the model and these
  // parameters no longer exist.
  return [=](mdtest::ModelImage& image, size_t h) {
    image.Put<WORD>(h + 184, wKind);
    // Written even when the caller names only a kind, so Header(1) also puts 0 into this word.
    image.Put<WORD>(h + 302, wOwnStapleCount);
  };
}

// Redeclares the fixture's members as public, because the case lambdas and RunFeedTable reach them
// through a JobBlocksTest reference from outside the class.
class JobBlocksTest : public PsDocTest {
 public:
  using PsDocTest::DevMode;
  using PsDocTest::job;
  using PsDocTest::Main;
  using PsDocTest::PageState;
  using PsDocTest::PrinterSetup;

  // Cleaning before the test as well as after it keeps values from an aborted run out of the first
  // case.
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  // Deletes the whole tree, including the printer's key below it. The result is ignored because
  // the key is often not there. Loops over cases that write values call this too, since Load does
  // not touch the registry.
  static void Clean() { RegDeleteTreeW(HKEY_CURRENT_USER, kMakerKey); }

  // Puts the job back to one baseline and then loads the model. Whatever a case wants to change in
  // the paper, the options, the printer values or the document name has to be set afterwards, or
  // it is lost here.
  void Load(const Model& m = Model()) {
    // Width below height, which is what the cases call narrow; Wide swaps the two.
    job.data.paper = {4961, 7016};
    job.data.printable = {4761, 6816};
    // Clears the option bits, the accounting data and the finisher type left by the case before.
    job.data.setup = PRINTER_SETUP{};
    job.data.name = u"PS Extras Printer";
    job.data.printerValues.clear();
    job.pszDocumentName = nullptr;
    // Saddle blocks take their fold count from this word, so a count left from one case would
    // produce a block in the next.
    job.pageState[1] = 0;
    PageState(1);
    // The qualification is needed: this method hides the base one, and a plain call would recurse
    // without end.
    PsDocTest::Load(m);
  }
  // Call it after Load, which restores the narrow sizes. Paper and printable area are turned
  // together so that they stay consistent.
  void Wide() {
    job.data.paper = {7016, 4961};
    job.data.printable = {6816, 4761};
  }
  // Replaces all the option bits, so one call has to name every bit the case needs.
  void Options(DWORD dw) { PrinterSetup().dwOptionFlags = dw; }
  // Writes bytes at an offset from the start of pdMain. No terminator is added; a caller that
  // needs one includes it in the string, as in "12" with an explicit zero and length 3.
  void Text(DWORD offset, const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) Main<char>(offset + static_cast<DWORD>(i), s[i]);
  }
  // Emits the header alone, without printing a page, and returns what was written. The colour mode
  // and page number are set first so that runs do not depend on what came before. Emitting has
  // side effects: one-shot registry values and the hand-off value are deleted, so a second call
  // sees a different registry.
  std::string HeaderText(INT nOrientation = 1) {
    PageState(nOrientation);
    pdl->m_nColorMode = 1;
    pdl->m_nPageNumber = 1;
    pdl->EmitPSHeader();
    return job.Take();
  }
};

// ---- Finishing ----

std::string StapleBlock(const std::string& option, INT nPosition, unsigned nCount = 0) {
  // Covers positions that staple. The "None" and "Saddle" blocks have other bodies and are spelled
  // out in the cases.
  std::string s = "%%BeginFeature: *Staple (" + option + ")\nBF{\n  << /Staple 3 >> SP\n" +
                  "  userdict /UIStapleDetails known not {userdict /UIStapleDetails 10 # put} if\n";
  // A count of 0 stands for no count line at all, not for a line with the value 0. With a count,
  // the line comes before the position.
  if (nCount) s += "  userdict /UIStapleDetails g /Count " + std::to_string(nCount) + " put\n";
  s += "  userdict /UIStapleDetails g /StaplePosition " + std::to_string(nPosition) +
       " put <</StapleDetails UIStapleDetails>> SP\n";
  return s + kEnd;
}

TEST_F(JobBlocksTest, StapleAndSaddleBlocks) {
  // Two separate bits with the position code below them. Bit 8 alone gives the block with "None"
  // and /Staple 0, bit 9 alone gives no block, and both together staple at the coded position. The
  // count sits higher, from bit 10 on.
  constexpr WORD kOnSet = 0x300;
  const std::string kSaddle = "%%BeginFeature: *Staple (Saddle)\nBF{\n";
  struct Case {
    const char* name;
    // An empty function leaves the fixture's default model as it is.
    std::function<void(Model&)> model;
    std::function<void(JobBlocksTest&)> settings;
    std::string expected;
  } cases[] = {
      {"staple on, no position", nullptr, [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), 0x100 | 2); },
       "%%BeginFeature: *Staple (None)\nBF{\n  << /Staple 0 >> SP\n" + kEnd},
      {"staple off", nullptr, [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), 0x200 | 2); }, ""},
      {"model kind 1 has no staple block", [](Model& m) { m.addRecords = Header(1); },
       [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 2); }, ""},
      {"upper left into bin 41", [](Model& m) { m.wBinId = 41; },
       [](JobBlocksTest& t) {
         // Narrow A4 without a bin gives position 2 in a later case; bin 41 makes it 50, and 51
         // for the upper right.
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 2);
         t.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), (1u << 9) | 3);  // feed edge, overruled by the bin
       },
       StapleBlock("UpperLeft", 50)},
      {"upper right into bin 41", [](Model& m) { m.wBinId = 41; },
       [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 4); }, StapleBlock("UpperRight", 51)},
      {"upper right into bin 66", [](Model& m) { m.wBinId = 66; },
       [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 4); }, StapleBlock("UpperRight", 51)},
      {"upper left, A4, narrow", nullptr,
       [](JobBlocksTest& t) {
         // The next eight cases pin one rule. For the upper left, a small size on narrow paper
         // gives 2 and A3 gives 1; wide paper swaps these, so A4 gives 1 and A3 gives 2. The upper
         // right has the opposite number each time, for instance 1 for narrow Letter. Paper codes
         // are the DEVMODE ones: 1 Letter, 8 A3, 9 A4.
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 2);
         t.DevMode().dmPaperSize = 9;
       },
       StapleBlock("UpperLeft", 2)},
      {"upper left, A3, narrow", nullptr,
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 2);
         t.DevMode().dmPaperSize = 8;
       },
       StapleBlock("UpperLeft", 1)},
      {"upper left, A4, wide", nullptr,
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 2);
         t.DevMode().dmPaperSize = 9;
         t.Wide();
       },
       StapleBlock("UpperLeft", 1)},
      {"upper left, A3, wide", nullptr,
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 2);
         t.DevMode().dmPaperSize = 8;
         t.Wide();
       },
       StapleBlock("UpperLeft", 2)},
      {"upper right, Letter, narrow", nullptr,
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 4);
         t.DevMode().dmPaperSize = 1;
       },
       StapleBlock("UpperRight", 1)},
      {"upper right, A3, narrow", nullptr,
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 4);
         t.DevMode().dmPaperSize = 8;
       },
       StapleBlock("UpperRight", 2)},
      {"upper right, A4, wide", nullptr,
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 4);
         t.DevMode().dmPaperSize = 9;
         t.Wide();
       },
       StapleBlock("UpperRight", 2)},
      {"upper right, A3, wide", nullptr,
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 4);
         t.DevMode().dmPaperSize = 8;
         t.Wide();
       },
       StapleBlock("UpperRight", 1)},
      {"square paper counts as narrow without feed edge", nullptr,
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 2);
         t.DevMode().dmPaperSize = 9;
         // Equal sides give 2 here, the narrow A4 result, where wide A4 gives 1. The feed-edge
         // tables treat the same square as wide, so the two comparisons must not be merged.
         t.job.data.paper = {4961, 4961};
       },
       StapleBlock("UpperLeft", 2)},
      {"scaled: the rule paper is the output size's record (Letter)", nullptr,
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 2);
         t.DevMode().dmPaperSize = 8;
         // The two scale percentages sit at bits 7 and 19; 100 in both means unscaled. At 90 the
         // rule takes record 1, Letter, and gives 2, while the DEVMODE's A3 would have given 1.
         t.Main<DWORD>(offsetof(PDMAIN, dwPrintSize), (90u << 7) | (90u << 19));
         t.Main<WORD>(offsetof(PDMAIN, Paper.wDestPaperSizeIdx), 1);
       },
       StapleBlock("UpperLeft", 2)},
      {"scaled, size index past the records: paper 541", nullptr,
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 2);
         t.DevMode().dmPaperSize = 9;
         // One percentage other than 100 is enough to count as scaled. Index 7 lies past the
         // records, so the paper becomes 541, which is not a small size: the result is 1, where
         // the DEVMODE's A4 would give 2.
         t.Main<DWORD>(offsetof(PDMAIN, dwPrintSize), (90u << 7) | (100u << 19));
         t.Main<WORD>(offsetof(PDMAIN, Paper.wDestPaperSizeIdx), 7);
       },
       StapleBlock("UpperLeft", 1)},
      {"negative scale word: the DEVMODE paper", nullptr,
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 2);
         t.DevMode().dmPaperSize = 9;
         // With bit 31 set the word is negative as a signed number, and the output size is not
         // consulted. A4 from the DEVMODE gives 2; going by index 7, as in the case before, would
         // give 1.
         t.Main<DWORD>(offsetof(PDMAIN, dwPrintSize), 0x80000000u | (90u << 7));
         t.Main<WORD>(offsetof(PDMAIN, Paper.wDestPaperSizeIdx), 7);
       },
       StapleBlock("UpperLeft", 2)},
      {"code 3", nullptr, [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 3); }, StapleBlock("Booklet", 3)},
      {"code 0", nullptr, [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 0); }, StapleBlock("Booklet", 3)},
      {"code 9", nullptr, [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 9); }, StapleBlock("Booklet", 3)},
      {"code 5", nullptr, [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 5); }, StapleBlock("Booklet Left", 52)},
      {"code 6", nullptr, [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 6); }, StapleBlock("Booklet Right", 53)},
      {"code 7", nullptr, [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 7); }, StapleBlock("Booklet Upper", 54)},
      {"staple count in the staple word", nullptr,
       [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), (2u << 10) | kOnSet | 3); }, StapleBlock("Booklet", 3, 2)},
      {"staple count setting of its own (model half 302)", [](Model& m) { m.addRecords = Header(0, 1); },
       [](JobBlocksTest& t) {
         // Both places hold a count, 2 in the staple word and 4 in the separate setting, so the
         // expected 4 proves which one the model half selects.
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), (2u << 10) | kOnSet | 3);
         t.Main<WORD>(offsetof(PDMAIN, wStapleCount), 4);
       },
       StapleBlock("Booklet", 3, 4)},
      {"extended finishing: the corner of the page", [](Model& m) { m.h190 = 1u << 11; },
       [](JobBlocksTest& t) {
         // The same settings on a model without extended finishing give position 2; here the
         // corner of the page gives 1.
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 2);
         t.DevMode().dmPaperSize = 9;
       },
       StapleBlock("UpperLeft", 1)},
      {"saddle, fold count 0, bin 34", [](Model& m) { m.wBinId = 34; },
       [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 1); },
       kSaddle + "  << /Fold 3 /FoldDetails <</FoldMode 1 /FoldCount 0>> >> SP\n" + kEnd},
      {"saddle, fold count 3 from the page state", nullptr,
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 1);
         // A count above 0 is enough for the saddle block without a bin or model kind. With the
         // same staple word and a count of 0, the default model gives nothing, as a later case
         // shows.
         t.job.pageState[1] = 3;
       },
       kSaddle + "  << /Fold 3 /FoldDetails <</FoldMode 1 /FoldCount 3>> >> SP\n" + kEnd},
      {"saddle, fold model into bin 69", [](Model& m) { m.h210 = 1u << 7; m.wBinId = 69; },
       [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 1); },
       kSaddle + "  << /Fold 3 /FoldDetails <</FoldMode 2 /FoldCount 0>> >> SP\n" + kEnd},
      {"saddle, model kind 5", [](Model& m) { m.addRecords = Header(5); },
       [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 1); },
       kSaddle + "  << /Fold 3 /FoldDetails <</FoldMode 1 /FoldCount 0>> >> SP\n" + kEnd},
      {"saddle without folds, kind or bin: nothing", nullptr,
       [](JobBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 1); }, ""},
      {"a fold mode clears the staple", nullptr,
       [](JobBlocksTest& t) {
         // This word would staple at the upper left by itself. The nonzero fold setting below is
         // what makes the whole block vanish.
         t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), kOnSet | 2);
         t.Main<DWORD>(offsetof(PDMAIN, Fold.dwFold), 1);
       },
       ""},
  };
  // Each round builds a new model and loads it, so a case depends on nothing but its own two
  // functions.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    // Calling an empty std::function throws, so both optional functions are tested first.
    if (c.model) c.model(m);
    Load(m);
    // Unscaled print: the DEVMODE paper is the rule paper.
    Main<DWORD>(offsetof(PDMAIN, dwPrintSize), (100u << 7) | (100u << 19));
    // Runs after the unscaled default above, because the scaling cases overwrite that very word.
    if (c.settings) c.settings(*this);
    const std::string out = HeaderText();
    EXPECT_EQ(Block(out, "*Staple"), c.expected) << SetupOf(out);
  }
}

// The feed-edge tables: a, c, t in pdMain +902 bits 10-15, p and q in +904.
struct FeedCase {
  // Chooses between the paper Load sets and the one Wide sets, so it is the shape of the sheet and
  // not the page orientation.
  bool bNarrow;
  // F goes into the bits below 9; the others have two bits each and so range from 0 to 3. A larger
  // value would spill into its neighbour when the words are packed.
  unsigned F, a, c, t, p, q;
  // Picks A4 instead of A3. In the tables it shows its effect in pairs of rows that differ in
  // nothing else.
  bool bSmall;
  INT nPosition;
  const char* option;
};

// Runs one table for one staple code and compares the whole staple block for each row. The rows
// are numbered from 0 in the failure message, along with their inputs, because they have no names.
void RunFeedTable(JobBlocksTest& t, BYTE byCode, const FeedCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const FeedCase& c = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i << ": " << (c.bNarrow ? "narrow" : "wide") << " F" << c.F
                                    << " a" << c.a << " c" << c.c << " t" << c.t << " p" << c.p << " q" << c.q
                                    << (c.bSmall ? " small" : ""));
    Model m;
    // Set for each row, together with bit 9 of the feed word below; the tables are pinned for this
    // combination.
    m.h210 = 1u << 17;
    m.wPaper = c.bSmall ? 9 : 8;  // A4 is one of the small (rotated-collation) sizes
    t.Load(m);
    // Has to follow Load, which sets the narrow paper again.
    if (!c.bNarrow) t.Wide();
    t.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), 0x300 | byCode);
    // Packs F, the feed-edge bit 9, then a at bit 10, c at 12 and t at 14. For F 4, a 1, c 2, t 2
    // this is 0x0004 + 0x0200 + 0x0400 + 0x2000 + 0x8000 = 0xA604. The cast is needed because the
    // sum is computed in a wider type.
    t.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), static_cast<WORD>(c.F | (1u << 9) | (c.a << 10) | (c.c << 12) | (c.t << 14)));
    // p fills bits 0 and 1, q bits 2 and 3; p 3 with q 2 gives 3 + 8 = 11.
    t.Main<WORD>(offsetof(PDMAIN, wFeedingEdge2), static_cast<WORD>(c.p | (c.q << 2)));
    EXPECT_EQ(Block(t.HeaderText(), "*Staple"), StapleBlock(c.option, c.nPosition));
  }
}

TEST_F(JobBlocksTest, FeedEdgeTableUpperLeft) {
  const char* UL = "UpperLeft";
  const char* UR = "UpperRight";
  const char* LL = "LowerLeft";
  // F 0 to 3 are settled by F, a and the paper shape; F 4 brings in c, t, p, q and the size. For
  // narrow F 4 with p 2 and the rest 0, A3 gives 2 and A4 gives 1. Values of F beyond the known
  // ones fall back to "UpperLeft", 2 on narrow paper (5 and 200) and 1 on wide (6). The option
  // text can change with the number, so a row checks both.
  const FeedCase cases[] = {
      // Narrow paper.
      {true, 0, 1, 0, 0, 0, 0, false, 2, UL},
      {true, 0, 0, 0, 0, 0, 0, false, 1, UL},
      {true, 1, 1, 0, 0, 0, 0, false, 1, UR},
      {true, 1, 2, 0, 0, 0, 0, false, 2, LL},
      {true, 2, 1, 0, 0, 0, 0, false, 1, UL},
      {true, 3, 0, 0, 0, 0, 0, false, 2, LL},
      {true, 5, 1, 0, 0, 0, 0, false, 2, UL},
      {true, 200, 0, 0, 0, 0, 0, false, 2, UL},
      {true, 4, 0, 0, 0, 0, 0, false, 1, UL},
      {true, 4, 1, 0, 0, 0, 0, false, 2, UL},
      {true, 4, 0, 0, 0, 2, 0, false, 2, UL},
      {true, 4, 1, 0, 0, 2, 0, false, 1, UL},
      {true, 4, 0, 0, 0, 2, 0, true, 1, UL},
      {true, 4, 0, 1, 0, 0, 0, false, 2, LL},
      {true, 4, 1, 1, 0, 0, 0, false, 1, UR},
      {true, 4, 1, 1, 0, 3, 3, false, 2, UR},
      {true, 4, 1, 1, 0, 3, 3, true, 1, UR},
      {true, 4, 1, 1, 1, 3, 3, false, 2, LL},
      {true, 4, 0, 1, 1, 3, 3, false, 1, UR},
      {true, 4, 0, 1, 1, 3, 3, true, 2, LL},
      {true, 4, 1, 2, 0, 0, 0, false, 1, UL},
      {true, 4, 1, 2, 2, 3, 2, false, 2, UL},
      {true, 4, 1, 2, 2, 3, 2, true, 1, UL},
      {true, 4, 0, 2, 2, 3, 2, false, 1, UL},
      {true, 4, 1, 3, 0, 0, 0, false, 2, LL},
      {true, 4, 1, 3, 2, 2, 2, false, 1, LL},
      {true, 4, 1, 3, 3, 2, 3, false, 1, LL},
      {true, 4, 1, 3, 3, 2, 3, true, 2, LL},
      {true, 4, 0, 3, 2, 2, 2, false, 2, LL},
      // Wide paper.
      {false, 0, 2, 0, 0, 0, 0, false, 1, UL},
      {false, 0, 0, 0, 0, 0, 0, false, 2, UL},
      {false, 1, 2, 0, 0, 0, 0, false, 2, LL},
      {false, 1, 1, 0, 0, 0, 0, false, 1, UR},
      {false, 2, 0, 0, 0, 0, 0, false, 2, UL},
      {false, 3, 0, 0, 0, 0, 0, false, 1, UR},
      {false, 6, 0, 0, 0, 0, 0, false, 1, UL},
      {false, 4, 0, 1, 2, 0, 0, false, 2, UL},
      {false, 4, 0, 0, 3, 0, 0, false, 1, UR},
      {false, 4, 0, 0, 1, 0, 0, false, 1, UR},
      {false, 4, 2, 0, 1, 0, 0, false, 2, LL},
      {false, 4, 2, 0, 1, 0, 3, false, 1, UR},
      {false, 4, 0, 0, 1, 0, 3, false, 2, LL},
      {false, 4, 0, 0, 1, 0, 3, true, 1, UR},
      {false, 4, 0, 0, 0, 0, 0, false, 2, UL},
      {false, 4, 2, 0, 0, 0, 0, false, 1, UL},
      {false, 4, 2, 0, 0, 0, 2, false, 2, UL},
      {false, 4, 0, 0, 0, 0, 2, false, 1, UL},
      {false, 4, 0, 0, 0, 0, 2, true, 2, UL},
  };
  // The staple code 2 is the upper left, and std::size keeps the row count in step with the table.
  RunFeedTable(*this, 2, cases, std::size(cases));
}

TEST_F(JobBlocksTest, FeedEdgeTableUpperRight) {
  const char* UR = "UpperRight";
  const char* LL = "LowerLeft";
  const char* LR = "LowerRight";
  // Same inputs as for the upper left, but code 4 has its own answers and cannot be derived by
  // renaming. Narrow F 0 with a 1 gives "LowerLeft" 1 here and "UpperLeft" 2 there. An unknown F,
  // 5 in these rows, gives "UpperRight", 1 on narrow paper and 2 on wide.
  const FeedCase cases[] = {
      // Narrow paper.
      {true, 0, 1, 0, 0, 0, 0, false, 1, LL},
      {true, 0, 0, 0, 0, 0, 0, false, 2, UR},
      {true, 1, 1, 0, 0, 0, 0, false, 2, LR},
      {true, 1, 0, 0, 0, 0, 0, false, 1, LR},
      {true, 2, 0, 0, 0, 0, 0, false, 2, UR},
      {true, 3, 0, 0, 0, 0, 0, false, 1, LR},
      {true, 5, 0, 0, 0, 0, 0, false, 1, UR},
      {true, 4, 1, 0, 0, 0, 0, false, 1, LL},
      {true, 4, 1, 0, 0, 2, 0, false, 2, UR},
      {true, 4, 0, 0, 0, 2, 0, false, 1, LL},
      {true, 4, 0, 0, 0, 2, 0, true, 2, UR},
      {true, 4, 0, 1, 0, 0, 0, false, 1, UR},
      {true, 4, 1, 1, 0, 0, 0, false, 2, UR},
      {true, 4, 1, 1, 0, 3, 3, false, 1, UR},
      {true, 4, 1, 1, 0, 3, 3, true, 2, UR},
      {true, 4, 1, 1, 1, 3, 3, false, 1, UR},
      {true, 4, 0, 1, 1, 3, 3, false, 2, UR},
      {true, 4, 1, 1, 1, 3, 3, true, 2, UR},
      {true, 4, 1, 2, 0, 0, 0, false, 2, UR},
      {true, 4, 1, 2, 2, 3, 2, false, 1, UR},
      {true, 4, 1, 2, 2, 3, 2, true, 2, UR},
      {true, 4, 1, 3, 0, 0, 0, false, 1, LR},
      {true, 4, 1, 3, 2, 2, 2, false, 2, LR},
      {true, 4, 1, 3, 3, 2, 3, false, 2, LR},
      {true, 4, 1, 3, 2, 2, 2, true, 1, LR},
      // Wide paper.
      {false, 0, 2, 0, 0, 0, 0, false, 2, UR},
      {false, 0, 0, 0, 0, 0, 0, false, 1, LL},
      {false, 1, 2, 0, 0, 0, 0, false, 1, LR},
      {false, 1, 0, 0, 0, 0, 0, false, 2, LR},
      {false, 2, 0, 0, 0, 0, 0, false, 1, LL},
      {false, 3, 0, 0, 0, 0, 0, false, 2, LR},
      {false, 5, 0, 0, 0, 0, 0, false, 2, UR},
      {false, 4, 0, 0, 2, 0, 0, false, 1, LL},
      {false, 4, 0, 0, 3, 0, 0, false, 2, LR},
      {false, 4, 2, 0, 1, 0, 0, false, 1, UR},
      {false, 4, 0, 0, 1, 0, 0, false, 2, UR},
      {false, 4, 2, 0, 1, 0, 3, false, 2, UR},
      {false, 4, 0, 0, 1, 0, 3, false, 1, UR},
      {false, 4, 0, 0, 1, 0, 3, true, 2, UR},
      {false, 4, 2, 0, 0, 0, 0, false, 2, UR},
      {false, 4, 0, 0, 0, 0, 0, false, 1, LL},
      {false, 4, 2, 0, 0, 0, 2, false, 1, LL},
      {false, 4, 0, 0, 0, 0, 2, false, 2, UR},
      {false, 4, 0, 0, 0, 0, 2, true, 1, LL},
      // Square paper counts as wide in the tables.
  };
  RunFeedTable(*this, 4, cases, std::size(cases));
  // Square paper: wide, F 2 gives 1 "LowerLeft" (narrow would give 2).
  Model m;
  m.h210 = 1u << 17;
  Load(m);
  // Set by hand after Load because a table row can express just narrow or wide.
  job.data.paper = {4961, 4961};
  Main<WORD>(offsetof(PDMAIN, Staple.wStaple), 0x300 | 4);
  // F 2 and the feed-edge bit give 0x202, with a, c and t all 0.
  Main<WORD>(offsetof(PDMAIN, wFeedingEdge), static_cast<WORD>(2 | (1u << 9)));
  EXPECT_EQ(Block(HeaderText(), "*Staple"), StapleBlock("LowerLeft", 1));
}

// Wraps a body made by PunchLine, which brings its own newline.
std::string PunchBlock(const std::string& option, const std::string& body) {
  return "%%BeginFeature: *Punch (" + option + ")\nBF{\n" + body + kEnd;
}
// Produces three forms. Mode 0 is the "no punch" line and ignores the position, a negative
// position leaves the position entry out, and anything else writes both. PunchLine(1, 6) gives
// mode 1 at position 6.
std::string PunchLine(int mode, int position = -1) {
  if (mode == 0) return "  << /Punch 0 >> SP\n";
  if (position < 0) return "  << /Punch 3 /PunchDetails << /PunchMode " + std::to_string(mode) + ">> >> SP\n";
  return "  << /Punch 3 /PunchDetails << /PunchMode " + std::to_string(mode) + " /PunchPosition " +
         std::to_string(position) + ">> >> SP\n";
}

TEST_F(JobBlocksTest, PunchBlockEveryKind) {
  const std::string M = "Main Punch", S = "Sub Punch", N = "None";
  struct Case {
    // The low 14 bits of the punch word; 0x3FFF is the largest value that fits and gives "None",
    // as 14 does.
    unsigned k;
    // The finisher type from the printer setup. It decides between main and sub punch for the same
    // kind: kind 5 gives "Sub Punch" with unit 2 and "Main Punch" with unit 0, both at position 1.
    // Kinds 11 to 13 do the same with unit 3 as the sub punch.
    SHORT unit;
    std::string option;
    int mode, position;  // position -1: no position line
  } cases[] = {
      {0, 0, M, 1, -1},  {1, 0, N, 0, -1},  {2, 2, S, 2, -1},  {2, 3, M, 1, -1},  {3, 2, M, 1, -1},
      {4, 3, S, 2, -1},  {4, 2, M, 1, -1},  {5, 2, S, 2, 1},   {5, 0, M, 1, 1},   {6, 2, S, 2, 2},
      {6, 3, M, 1, 2},   {7, 2, S, 2, 3},   {8, 2, M, 1, 1},   {9, 3, M, 1, 2},   {10, 0, M, 1, 3},
      {11, 3, S, 2, 1},  {11, 2, M, 1, 1},  {12, 3, S, 2, 2},  {13, 3, S, 2, 3},  {13, 2, M, 1, 3},
      {14, 0, N, 0, -1}, {0x3FFF, 3, N, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.k << " unit " << c.unit);
    Load();
    // Written after Load, which clears the whole printer setup.
    PrinterSetup().wFinisherType = static_cast<WORD>(c.unit);
    // The two top bits are separate switches. The cases further down show that bit 14 alone writes
    // the block with "None", while bit 15 alone writes no block.
    Main<WORD>(offsetof(PDMAIN, Punch.wPunch), static_cast<WORD>(0xC000u | c.k));
    EXPECT_EQ(Block(HeaderText(), "*Punch"), PunchBlock(c.option, PunchLine(c.mode, c.position)));
  }
  struct Other {
    const char* name;
    std::function<void(Model&)> model;
    WORD wPunch;  // pdMain's punch word
    std::string expected;
  } others[] = {
      {"on, not set", nullptr, 0x4000 | 5, PunchBlock(N, PunchLine(0))},
      {"off", nullptr, 0x8000 | 5, ""},
      {"no job blocks on the model", [](Model& m) { m.h198 = 1u << 4; }, 0xC000 | 5, ""},
      // The corner of the extended positions: booklet staples punch at 6.
      {"extended finishing", [](Model& m) { m.h190 = 1u << 11; }, 0xC000 | 3, PunchBlock(M, PunchLine(1, 6))},
  };
  for (const Other& o : others) {
    SCOPED_TRACE(o.name);
    Model m;
    if (o.model) o.model(m);
    Load(m);
    Main<WORD>(offsetof(PDMAIN, Punch.wPunch), o.wPunch);
    // Set for all four cases but meant for the last. Kind 3 has no position of its own in the
    // table above, so the 6 expected there comes from this staple code.
    Main<WORD>(offsetof(PDMAIN, Staple.wStaple), 0x300 | 5);
    EXPECT_EQ(Block(HeaderText(), "*Punch"), o.expected);
  }
}

TEST_F(JobBlocksTest, BookletAndRotatedCollation) {
  // Shared tail of both edges; what differs is the number in front of setjtbooklet, 1 for the left
  // edge and 2 for the right.
  const std::string kBody = "  & ` t setduplexmode t settumble E\n";
  struct Case {
    const char* name;
    std::function<void(Model&)> model;
    // A block needs bit 0 and also bit 1 or 2. The cases with kOpt1 alone and with 1 alone each
    // lack one half and expect nothing.
    DWORD options;
    // Bit 0 switches the booklet on and the field from bit 2 selects the edge, so 1 | (2 << 2) = 9
    // is the right edge. Bit 14 set suppresses the block.
    WORD wBooklet;  // pdMain's booklet flags
    std::string expected;
  } cases[] = {
      {"left edge", nullptr, 1 | kOpt1, 1,
       "%%BeginFeature: *Booklet LEFTEDGE\nBF{\n  1 statusdict /setjtbooklet get exec\n" + kBody + kEnd},
      {"right edge", nullptr, 1 | kOpt2, 1 | (2u << 2),
       "%%BeginFeature: *Booklet RIGHTEDGE\nBF{\n  2 statusdict /setjtbooklet get exec\n" + kBody + kEnd},
      {"bits 14-15 set", nullptr, 1 | kOpt1, 1 | 0x4000, ""},
      {"booklet off", nullptr, 1 | kOpt1, 0, ""},
      {"no storage", nullptr, kOpt1, 1, ""},
      {"no finisher", nullptr, 1, 1, ""},
      {"not a booklet model", [](Model& m) { m.h198 = 1u << 7; }, 1 | kOpt1, 1, ""},
      {"no job blocks", [](Model& m) { m.h198 = 1u << 4; }, 1 | kOpt1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    // Comes before the case's own function, so the last two cases suppress the block through the
    // word at 198 although this bit is on.
    m.h190 = 1u << 13;
    if (c.model) c.model(m);
    Load(m);
    Options(c.options);
    Main<WORD>(offsetof(PDMAIN, Booklet.wFlags), c.wBooklet);
    EXPECT_EQ(Block(HeaderText(), "*Booklet"), c.expected);
  }
  const std::string kRotated =
      "%%BeginFeature: *RotatedCollation ON\nBF{\n  t & /setjtrotatedcollation g e\n" + kEnd;
  // Both the model bit 29 and bit 6 of dwFlags are needed. The fourth tuple adds model bit 4,
  // which removes the booklet, punch and collate blocks elsewhere in this suite but not this one.
  // The tuples must have one common type, hence std::string() and not a plain literal.
  for (const auto& [h198, w16, expected] :
       {std::tuple{1u << 29, 1u << 6, kRotated}, std::tuple{0u, 1u << 6, std::string()},
        std::tuple{1u << 29, 0u, std::string()}, std::tuple{(1u << 29) | (1u << 4), 1u << 6, kRotated}}) {
    Model m;
    m.h198 = h198;
    Load(m);
    Main<DWORD>(offsetof(PDMAIN, dwFlags), w16);
    EXPECT_EQ(Block(HeaderText(), "*RotatedCollation"), expected) << h198 << " " << w16;
  }
}

// ---- Job processing ----

std::string ManagementBlock(const std::string& code) {
  // The code appears twice, in the feature name and in the string operand. Callers pass it already
  // escaped, since this function inserts it as it is.
  return "%%BeginFeature: *JobManagement (" + code + ")\nBF{\n  (" + code + ") & /setmanagementnumber get exec\n" +
         kEnd;
}

TEST_F(JobBlocksTest, JobProcessingBlocks) {
  // Switches accounting on and stores the code in the printer setup. It needs to run after Load,
  // and the code with its terminator has to fit the fixed array.
  auto accounting = [](JobBlocksTest& t, const char* code) {
    t.PrinterSetup().sAdminFlags.dwFlags |= 1u << 2;
    std::strcpy(t.PrinterSetup().sAdminFlags.szManageCode, code);
  };
  struct Case {
    const char* name;
    std::function<void(Model&)> model;
    std::function<void(JobBlocksTest&)> settings;
    const char* opening;
    std::string expected;
  } cases[] = {
      {"stored code", [](Model& m) { m.h190 = 1u << 12; }, [&](JobBlocksTest& t) { accounting(t, "4711"); },
       "*JobManagement", ManagementBlock("4711")},
      {"no management model", nullptr, [&](JobBlocksTest& t) { accounting(t, "4711"); }, "*JobManagement", ""},
      {"accounting off: no block even with a per-user code", [](Model& m) { m.h190 = 1u << 12; },
       [](JobBlocksTest& t) {
         // The accounting bit is left off on purpose. A stored and a per-user code are both
         // present, so an empty result can be due to nothing but that bit.
         std::strcpy(t.PrinterSetup().sAdminFlags.szManageCode, "4711");
         UserValue(u"ZvUseJobAccountClient", "1");
         // The explicit length keeps the final zero; built from the literal alone, the string
         // would stop before it.
         UserValue(u"ZvJobAccountClient", std::string("9999\0", 5));
       },
       "*JobManagement", ""},
      {"per-user code in use, escaped", nullptr,
       [&](JobBlocksTest& t) {
         // With an empty stored code, the number in the block can come from nowhere but the user's
         // value.
         accounting(t, "");
         UserValue(u"ZvUseJobAccountClient", "1");
         // Six characters and a zero. Both brackets and the backslash gain a backslash, so 8(8)\\1
         // with one real backslash is expected as nine characters plus the digit's neighbours
         // unchanged.
         UserValue(u"ZvJobAccountClient", std::string("8(8)\\1\0", 7));
       },
       "*JobManagement", ManagementBlock("8\\(8\\)\\\\1")},
      {"per-user code in use without a code: the stored code", nullptr,
       [&](JobBlocksTest& t) {
         // The code 135 is written although this model lacks the management bit, without which the
         // stored code 4711 gave no block above. The per-user switch opens the way, and the absent
         // user code falls back to the stored one.
         accounting(t, "135");
         UserValue(u"ZvUseJobAccountClient", "1");
       },
       "*JobManagement", ManagementBlock("135")},
      {"per-user code with a control byte is refused", nullptr,
       [&](JobBlocksTest& t) {
         // The newline in the user's code drops the block altogether. The stored 135 does not step
         // in, unlike the case with no user code at all.
         accounting(t, "135");
         UserValue(u"ZvUseJobAccountClient", "1");
         UserValue(u"ZvJobAccountClient", std::string("12\n%!\0", 6));
       },
       "*JobManagement", ""},
      {"printer-data code with the switch", [](Model& m) { m.h190 = 1u << 12; },
       [&](JobBlocksTest& t) {
         accounting(t, "4711");
         // With this switch the printer's own data wins over the stored 4711. The next case has
         // the same two codes without the switch and expects 4711.
         t.PrinterSetup().sAdminFlags.bFixedCode = 1;
         t.job.data.printerValues["ZvJobAccountClient"] = std::string("5150\0", 5);
       },
       "*JobManagement", ManagementBlock("5150")},
      {"printer-data code without the switch", [](Model& m) { m.h190 = 1u << 12; },
       [&](JobBlocksTest& t) {
         accounting(t, "4711");
         t.job.data.printerValues["ZvJobAccountClient"] = std::string("5150\0", 5);
       },
       "*JobManagement", ManagementBlock("4711")},
      {"variant 17 needs the management model", [](Model& m) { mdtest::SetDeviceCode(m, 17); },
       [&](JobBlocksTest& t) {
         // The same kind of per-user code works on the default model without a management bit, so
         // this empty result is particular to device code 17. The case after it adds the bit and
         // gets the block.
         accounting(t, "");
         UserValue(u"ZvUseJobAccountClient", "1");
         UserValue(u"ZvJobAccountClient", std::string("77\0", 3));
       },
       "*JobManagement", ""},
      {"variant 17 with the management model and no stored code",
       [](Model& m) {
         mdtest::SetDeviceCode(m, 17);
         mdtest::SetFlag(m, model_header::kJobAccounting);
       },
       [&](JobBlocksTest& t) {
         accounting(t, "");
         UserValue(u"ZvUseJobAccountClient", "1");
         UserValue(u"ZvJobAccountClient", std::string("77\0", 3));
       },
       "*JobManagement", ManagementBlock("77")},
      {"no job blocks on the model", [](Model& m) { m.h190 = 1u << 12; m.h198 = 1u << 4; },
       [&](JobBlocksTest& t) { accounting(t, "4711"); }, "*JobManagement", ""},
      {"tandem on", [](Model& m) { m.addRecords = Header(3); },
       [](JobBlocksTest& t) {
         // Tandem needs this option as well as the flag below. Without the option, a model of kind
         // 3 or 5 still writes the block, but as OFF; other kinds write none.
         t.Options(kOpt7);
         t.Main<DWORD>(offsetof(PDMAIN, dwTandemFlags), 1);
       },
       "*TandemPrint", "%%BeginFeature: *TandemPrint ON\nBF{\n  <</Mtandem t >> SP\n" + kEnd},
      {"tandem without the option", [](Model& m) { m.addRecords = Header(5); },
       [](JobBlocksTest& t) { t.Main<DWORD>(offsetof(PDMAIN, dwTandemFlags), 1); }, "*TandemPrint",
       "%%BeginFeature: *TandemPrint OFF\nBF{\n  <</Mtandem f >> SP\n" + kEnd},
      {"tandem on another kind", nullptr, [](JobBlocksTest& t) { t.Options(kOpt7); }, "*TandemPrint", ""},
      {"spool and print on", [](Model& m) { m.h210 = 1u << 12; },
       [](JobBlocksTest& t) {
         // Option 1 or 2 makes the block appear, and the value 2 in the word below turns it from
         // OFF to ON. With neither option there is no block.
         t.Options(kOpt2);
         t.Main<WORD>(offsetof(PDMAIN, wPdlOptions), 2);
       },
       "*Spool", "%%BeginFeature: *Spool and Print ON\nBF{\n  & ` t setjtjobspoolprint E\n" + kEnd},
      {"spool and print off", [](Model& m) { m.h210 = 1u << 12; }, [](JobBlocksTest& t) { t.Options(kOpt1); },
       "*Spool", "%%BeginFeature: *Spool and Print OFF\nBF{\n  & ` f setjtjobspoolprint E\n" + kEnd},
      {"spool and print without a storage option", [](Model& m) { m.h210 = 1u << 12; }, nullptr, "*Spool", ""},
      {"document management, box 12", [](Model& m) { m.addRecords = Header(3); },
       [](JobBlocksTest& t) {
         t.Options(kOpt5);
         // Mode 8 becomes JobprocessMode 2 and is the case that carries a box number. Mode 9
         // becomes 1 without a box, and mode 3 gives the OFF form with 0.
         t.Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | 8);
         // The box number is held as text at this byte offset of pdMain, terminated by the zero
         // that the explicit length keeps.
         t.Text(244, std::string("12\0", 3));
       },
       "*DocumentManagement",
       "%%BeginFeature: *DocumentManagement (Quospar)\nBF{\n"
       "  <</Mjobprocess t  /MjobprocessDetails << /JobprocessMode 2 /BoxNo 12>>>> SP\n" +
           kEnd},
      {"document management, mode 9", [](Model& m) { m.addRecords = Header(5); },
       [](JobBlocksTest& t) {
         t.Options(kOpt5);
         t.Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | 9);
       },
       "*DocumentManagement",
       "%%BeginFeature: *DocumentManagement (Tavrellin)\nBF{\n"
       "  <</Mjobprocess t  /MjobprocessDetails << /JobprocessMode 1 >>>> SP\n" +
           kEnd},
      {"document management, another mode", [](Model& m) { m.addRecords = Header(3); },
       [](JobBlocksTest& t) {
         t.Options(kOpt5);
         t.Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | 3);
       },
       "*DocumentManagement",
       "%%BeginFeature: *DocumentManagement (OFF)\nBF{\n"
       "  <</Mjobprocess f  /MjobprocessDetails << /JobprocessMode 0 >>>> SP\n" +
           kEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the per-user codes of the previous case, which would otherwise take part in this
    // one.
    Clean();
    Model m;
    if (c.model) c.model(m);
    Load(m);
    if (c.settings) c.settings(*this);
    const std::string out = HeaderText();
    EXPECT_EQ(Block(out, c.opening), c.expected) << SetupOf(out);
  }
}

TEST_F(JobBlocksTest, PerUserAccountingCodeRemovesTheHandOff) {
  Load();
  PrinterSetup().sAdminFlags.dwFlags |= 1u << 2;
  UserValue(u"ZvUseJobAccountClient", "1");
  UserValue(u"ZvJobAccountClient", std::string("31\0", 3));
  // Written last so that the value is certainly there when the header is emitted; the final check
  // would pass trivially without it.
  HandOff();
  EXPECT_EQ(Block(HeaderText(), "*JobManagement"), ManagementBlock("31"));
  // Using a per-user accounting code consumes the hand-off value. The cases above look at the
  // block alone and would not notice if it stayed.
  EXPECT_FALSE(HasValue(kMakerKey, u"PrinterName"));
}

// The value is written in the feature name and in the dictionary, so the two cannot disagree in an
// expected text.
std::string BarcodeBlock(int value, int position) {
  return "%%BeginFeature: *Barcode " + std::to_string(value) + "\nBF{\n" + kKnown +
         "    userdict /UICollateDetails g @ /Barcode " + std::to_string(value) + "  put\n" +
         "    /BarcodePosition " + std::to_string(position) + " put\n" +
         "    <</CollateDetails UICollateDetails>> SP\n" + kEnd;
}

TEST_F(JobBlocksTest, BarcodeBlock) {
  struct Case {
    const char* name;
    // In the barcode word bit 0 says the setting is present, bit 1 asks for each page, bit 2 adds
    // the print id and the position starts at bit 3. Value 1 or 0 for each page or first page
    // needs bit 0 and collate details set by job storage; otherwise the value is 2.
    DWORD options, storage, barcode;
    // Landscape, 2, remaps the position: 7 becomes 1. The print id then adds 128, which gives the
    // expected 129.
    INT orientation;
    // When set, the landscape remapping is skipped and position 7 stays 7. The loop writes it
    // through bNo1200Dpi.
    BYTE portraitOnly;
    std::string expected;
  } cases[] = {
      {"no collate details: value 2", kOpt1, 0, 1 | 2 | (5u << 3), 1, 0, BarcodeBlock(2, 5)},
      {"landscape, position 7", kOpt1, 0, 7u << 3, 2, 0, BarcodeBlock(2, 1)},
      {"landscape, position 7, print id", kOpt1, 0, 4 | (7u << 3), 2, 0, BarcodeBlock(2, 129)},
      {"landscape, portrait only", kOpt1, 0, 7u << 3, 2, 1, BarcodeBlock(2, 7)},
      {"job storage sets the details: every page", kOpt1 | kOpt5, kStorageOn | 5, 1 | 2 | (3u << 3), 1, 0,
       BarcodeBlock(1, 3)},
      {"job storage sets the details: first page", kOpt1 | kOpt5, kStorageOn | 6, 1 | (3u << 3), 1, 0,
       BarcodeBlock(0, 3)},
      {"job storage, barcode setting absent", kOpt1 | kOpt5, kStorageOn | 5, 2 | (3u << 3), 1, 0,
       BarcodeBlock(2, 3)},
      {"virtual mailbox leaves the details", kOpt1 | kOpt5, kStorageOn | 7, 1 | 2, 1, 0, BarcodeBlock(2, 0)},
      {"no option", kOpt2, 0, 1, 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    // Storage modes 5 and 6 need option 5 beside option 1 to set the details; the barcode block
    // itself appears with option 1 alone.
    Options(c.options);
    Main<DWORD>(offsetof(PDMAIN, dwJobRetention), c.storage);
    Main<DWORD>(offsetof(PDMAIN, Barcode.dwFlags), c.barcode);
    Main<BYTE>(offsetof(PDMAIN, bNo1200Dpi), c.portraitOnly);
    const std::string out = HeaderText(c.orientation);
    EXPECT_EQ(Block(out, "*Barcode"), c.expected) << SetupOf(out);
  }
}

// ---- Job retention, storage and collate ----

std::string Retention(unsigned r, const std::string& guard, const std::string& hold) {
  // The guard, if there is one, stands outside the braces, between the feature name and BF{. The
  // hold text continues the Type line and must end with a newline, because kUse starts a new one.
  return "%%BeginFeature: *JobRetention " + std::to_string(r) + "\n" + guard + "BF{\n" + kKnown +
         "    userdict /UICollateDetails g @ /Mode 0 put @ /Type 8 put" + hold + kUse + kEnd;
}
// Raises a configuration error on a device whose page device has no Collate entry. That is why the
// Ghostscript test supplies such an entry.
const std::string kStoreGuard = "currentpagedevice /Collate known not { /JobStorage cvx /configurationerror cvx .error }if\n";
const std::string kPrivateGuard =
    "currentpagedevice /Collate known not { /PrivatePrint cvx /configurationerror cvx .error }if\n";
// Differs from PrivateHold in the Hold number, 2 against 1. Both expect a key that is already
// escaped.
std::string StoreHold(const std::string& key) { return " @ /Hold 2 put @ /HoldType 1 put /HoldKey (" + key + ") put\n"; }
std::string PrivateHold(const std::string& key) {
  return " @ /Hold 1 put @ /HoldType 1 put /HoldKey (" + key + ") put\n";
}
// The body has to bring its own newline; the use line and the closing follow directly.
std::string Storage(unsigned v, const std::string& body) {
  return "%%BeginFeature: *JobStorage " + std::to_string(v) + "\nBF{\n" + kKnown + body + kUse + kEnd;
}

TEST_F(JobBlocksTest, JobRetentionStorageAndCollate) {
  // The mode may carry kStorageType besides its number. Mode 2 with that bit puts the key into the
  // dictionary; without it the block pushes the name and key and then pops both with the
  // dictionary, so no key is set.
  auto retain = [](JobBlocksTest& t, DWORD mode) {
    t.Options(kOpt1 | kOpt5);
    t.Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | mode);
  };
  struct Case {
    const char* name;
    std::function<void(Model&)> model;
    std::function<void(JobBlocksTest&)> settings;
    const char* opening;
    std::string expected;
  } cases[] = {
      {"retention 0", nullptr, [&](JobBlocksTest& t) { retain(t, 0); }, "*JobRetention",
       Retention(0, "", " /Hold 1 put\n")},
      {"retention 1", nullptr, [&](JobBlocksTest& t) { retain(t, 1); }, "*JobRetention",
       Retention(1, "", " /Hold 3 put\n")},
      {"retention 4", nullptr, [&](JobBlocksTest& t) { retain(t, 4); }, "*JobRetention",
       Retention(4, "", " /Hold 1 put\n")},
      {"retention 2 with the storage type, no prompt, no stored code: the default code", nullptr,
       [&](JobBlocksTest& t) { retain(t, kStorageType | 2); }, "*JobRetention",
       Retention(2, kStoreGuard, StoreHold("7391"))},
      {"retention 2 without the storage type", nullptr, [&](JobBlocksTest& t) { retain(t, 2); }, "*JobRetention",
       Retention(2, "", " @ /Hold 2 put @ /HoldType 0 put /HoldKey (7391) pop pop pop\n")},
      {"retention 3, default code", nullptr, [&](JobBlocksTest& t) { retain(t, 3); }, "*JobRetention",
       Retention(3, kPrivateGuard, PrivateHold("7391"))},
      {"retention through option 21", nullptr,
       [](JobBlocksTest& t) {
         // This bit 21 is in the option flags and has nothing to do with kStorageType, which is
         // bit 21 of the retention word.
         t.Options((1u << 21) | kOpt5);
         t.Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | 1);
       },
       "*JobRetention", Retention(1, "", " /Hold 3 put\n")},
      {"retention through option 2 on a retention model", [](Model& m) { m.h198 = 1u << 25; },
       [](JobBlocksTest& t) {
         // Option 2 leads to retention just because the model bit 25 is set. The next case uses
         // identical settings without it, and mode 1 ends up in a *JobStorage block instead.
         t.Options(kOpt2 | kOpt5);
         t.Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | 1);
       },
       "*JobRetention", Retention(1, "", " /Hold 3 put\n")},
      {"option 2 without the retention model: job storage", nullptr,
       [](JobBlocksTest& t) {
         t.Options(kOpt2 | kOpt5);
         t.Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | 1);
       },
       "*JobStorage", Storage(1, "    userdict /UICollateDetails g /Mode 1 put\n")},
      {"private prompt: four digit values as digits", nullptr,
       [&](JobBlocksTest& t) {
         retain(t, 3);
         t.Main<WORD>(offsetof(PDMAIN, wAskJobId), 1);
         // The four bytes are the values 1 to 4 and not the characters, and come out as the text
         // 1234.
         UserValue(u"ZvPrivatePrintAccessCode", std::string("\x01\x02\x03\x04", 4));
       },
       "*JobRetention", Retention(3, kPrivateGuard, PrivateHold("1234"))},
      {"storage prompt", nullptr,
       [&](JobBlocksTest& t) {
         retain(t, kStorageType | 2);
         // The value 4 marks the storage prompt. A prompted and a stored code are both present,
         // and the expected 9876 shows that the prompted one wins; the next case drops it and gets
         // the stored 2468.
         t.Main<WORD>(offsetof(PDMAIN, wPrintNotify), 4);
         UserValue(u"ZvJobStorageAccessCode", std::string("\x09\x08\x07\x06", 4));
         UserValue(u"JobJStorageId", std::string("2468\0", 5));
       },
       "*JobRetention", Retention(2, kStoreGuard, StoreHold("9876"))},
      {"storage prompt without a value: the stored code", nullptr,
       [&](JobBlocksTest& t) {
         retain(t, kStorageType | 2);
         t.Main<WORD>(offsetof(PDMAIN, wPrintNotify), 4);
         UserValue(u"JobJStorageId", std::string("2468\0", 5));
       },
       "*JobRetention", Retention(2, kStoreGuard, StoreHold("2468"))},
      {"stored code without the prompt", nullptr,
       [&](JobBlocksTest& t) {
         retain(t, 3);
         // A prompted value without wAskJobId is ignored, so the stored 5555 is used and not 1111.
         UserValue(u"ZvPrivatePrintAccessCode", std::string("\x01\x01\x01\x01", 4));
         UserValue(u"JobPPId", std::string("5555\0", 5));
       },
       "*JobRetention", Retention(3, kPrivateGuard, PrivateHold("5555"))},
      {"stored code too long for four digits: the default code", nullptr,
       [&](JobBlocksTest& t) {
         retain(t, 3);
         // Six digits are not shortened to four; the code is discarded and the default takes its
         // place.
         UserValue(u"JobPPId", std::string("123456\0", 7));
       },
       "*JobRetention", Retention(3, kPrivateGuard, PrivateHold("7391"))},
      {"long codes: stored form with brackets and a backslash, escaped", [](Model& m) { m.h214 = 1u << 31; },
       [&](JobBlocksTest& t) {
         retain(t, 3);
         // On a model with long codes the stored value is read in password form, 33 bytes wide,
         // where the other cases hold plain digits. Brackets and backslash are escaped on output.
         UserValue(u"JobPPId", Stored("a(b)c\\d", 33));
       },
       "*JobRetention", Retention(3, kPrivateGuard, PrivateHold("a\\(b\\)c\\\\d"))},
      {"long codes: a prompted code with a control byte counts as missing", [](Model& m) { m.h214 = 1u << 31; },
       [&](JobBlocksTest& t) {
         retain(t, kStorageType | 2);
         t.Main<WORD>(offsetof(PDMAIN, wPrintNotify), 4);
         // The newline makes the code count as absent, and with nothing stored the default is
         // used. Written as it is, the closing bracket would have ended the PostScript string
         // early.
         UserValue(u"ZvJobStorageAccessCode", std::string(") put\n(x\0", 9));
       },
       "*JobRetention", Retention(2, kStoreGuard, StoreHold("7391"))},
      {"long codes: 32 characters", [](Model& m) { m.h214 = 1u << 31; },
       [&](JobBlocksTest& t) {
         retain(t, 3);
         t.Main<WORD>(offsetof(PDMAIN, wAskJobId), 1);
         // A prompted long code is plain text with a terminator, unlike the stored form. 32
         // characters are sent in full.
         UserValue(u"ZvPrivatePrintAccessCode", std::string(32, 'k') + '\0');
       },
       "*JobRetention", Retention(3, kPrivateGuard, PrivateHold(std::string(32, 'k')))},
      {"storage 5", nullptr, [&](JobBlocksTest& t) { retain(t, 5); }, "*JobStorage",
       Storage(5, "    userdict /UICollateDetails g /Mode 1 put\n")},
      {"storage 6", nullptr, [&](JobBlocksTest& t) { retain(t, 6); }, "*JobStorage",
       Storage(6, "    userdict /UICollateDetails g /Mode 2 put\n")},
      {"older storage word", nullptr,
       [](JobBlocksTest& t) {
         t.Options(kOpt1);
         // This word has its own switch at bit 30 and its mode in the low bits, and works without
         // option 5. The following case has the mode but not the switch and expects no storage
         // block.
         t.Main<DWORD>(offsetof(PDMAIN, JobStorage.dwAltMode), (1u << 30) | 3);
       },
       "*JobStorage", Storage(3, "    userdict /UICollateDetails g /Mode 1 put\n")},
      {"older storage word off: collate", nullptr,
       [](JobBlocksTest& t) {
         t.Options(kOpt1);
         t.Main<DWORD>(offsetof(PDMAIN, JobStorage.dwAltMode), 3);
       },
       "*JobStorage", ""},
      {"no request: collate false", nullptr, nullptr, "*Collate",
       "%%BeginFeature: *Collate false\nBF{\n  <</Collate f>> SP\n" + kEnd},
      {"request from pdMain, output-bin flag", nullptr,
       [](JobBlocksTest& t) {
         t.Options(kOpt12);
         // The bit counts together with option 12; the next case sets it alone and the DEVMODE,
         // which asks for no collation, decides.
         t.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 7);
       },
       "*Collate", "%%BeginFeature: *Collate true\nBF{\n  <</Collate t>> SP\n" + kEnd},
      {"pdMain bit without option 12: the DEVMODE decides", nullptr,
       [](JobBlocksTest& t) { t.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 7); }, "*Collate",
       "%%BeginFeature: *Collate false\nBF{\n  <</Collate f>> SP\n" + kEnd},
      {"DEVMODE collate without the output-bin flag", [](Model& m) { m.byBinFlag = 0; },
       [](JobBlocksTest& t) {
         // dmCollate is valid only when dmFields names it, so both are set. With the output-bin
         // flag at 0 the block fills the details dictionary instead of writing the bare Collate
         // line.
         t.DevMode().dmFields |= DM_COLLATE;
         t.DevMode().dmCollate = 1;
       },
       "*Collate",
       "%%BeginFeature: *Collate true\nBF{\n" + kKnown + "    userdict /UICollateDetails g @ /Mode 0 put /Hold 0 put\n" +
           kUse + kEnd},
      {"user box on a class 2 model number 20: the details line twice",
       [](Model& m) {
         m.byBinFlag = 0;
         m.h194 = 2u << 5;
         m.h198 = 1u << 30;
         // Class 2 models take the user box from number 28 on, so 20 falls short: the creation
         // line appears twice and no box entries follow.
         m.wModelNumber = 20;
       },
       [](JobBlocksTest& t) {
         t.Options(kOpt5);
         t.Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | 10);
         t.DevMode().dmFields |= DM_COLLATE;
         t.DevMode().dmCollate = 1;
       },
       "*Collate", "%%BeginFeature: *Collate true\nBF{\n" + kKnown + kKnown + kUse + kEnd},
      {"no job blocks on the model", [](Model& m) { m.h198 = 1u << 4; }, nullptr, "*Collate", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clean();
    Model m;
    if (c.model) c.model(m);
    Load(m);
    if (c.settings) c.settings(*this);
    const std::string out = HeaderText();
    EXPECT_EQ(Block(out, c.opening), c.expected) << SetupOf(out);
  }
}

TEST_F(JobBlocksTest, ConfiguredDefaultAccessCode) {
  // Only exactly four digits are taken. Five digits and a letter among four characters both lead
  // back to 7391, and 12345 is not cut to 1234.
  for (const auto& [setting, expected] : {std::pair{"0815", "0815"}, std::pair{"12345", "7391"}, std::pair{"12a4", "7391"}}) {
    SCOPED_TRACE(setting);
    // Lives until the end of the round, so it is in force while the header is emitted.
    zv::settings::ScopedSetting code("DefaultAccessCode", setting);
    Load();
    Options(kOpt1 | kOpt5);
    Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | 3);
    EXPECT_EQ(Block(HeaderText(), "*JobRetention"), Retention(3, kPrivateGuard, PrivateHold(expected)));
  }
}

// A stored access code that finds no buffer stops the header in the middle
// of the job-retention block: nothing of the code, no later block, no device
// transform and no "%%EndSetup"; the stored code and the hand-off stay. Where
// no stored code is read, the header is whole.
TEST_F(JobBlocksTest, NoBufferForAStoredCodeStopsTheHeader) {
  struct PointGuard {
    PointGuard() {
      // Throws std::bad_alloc at the point where the buffer for the stored code is obtained, as a
      // real shortage of memory would.
      zv::testpoint::SetForTests(CPDLInit::kStoredCodeBufferPoint, [] { throw std::bad_alloc(); });
    }
    // The destructor removes the hook on every way out of the scope, so no later header runs into
    // it.
    ~PointGuard() { zv::testpoint::SetForTests(CPDLInit::kStoredCodeBufferPoint, nullptr); }
  };
  // The last text that is written before the stored code is read. It has no newline because the
  // hold entries would continue the same line.
  const std::string kOpened = "    userdict /UICollateDetails g @ /Mode 0 put @ /Type 8 put";
  struct Case {
    const char* name;
    DWORD mode;
    std::function<void(JobBlocksTest&)> values;
    // True where the settings lead to a stored code being read. In the other two cases the hook is
    // set as well but is not reached, so the header must come out whole.
    bool stops;
    std::string whole;  // the block when the header goes on
  } cases[] = {
      {"stored job-storage code", kStorageType | 2,
       [](JobBlocksTest&) { UserValue(u"JobJStorageId", std::string("2468\0", 5)); }, true, ""},
      {"stored private-print code", 3, [](JobBlocksTest&) { UserValue(u"JobPPId", std::string("5555\0", 5)); },
       true, ""},
      {"storage prompt without its value: the stored code is read", kStorageType | 2,
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, wPrintNotify), 4);
         UserValue(u"JobJStorageId", std::string("2468\0", 5));
       },
       true, ""},
      {"no stored code: the default code", 3, nullptr, false, Retention(3, kPrivateGuard, PrivateHold("7391"))},
      {"prompted code: no stored code is read", 3,
       [](JobBlocksTest& t) {
         // The stored 5555 is present too. If it were read although a prompted code exists, the
         // hook would stop the header and the case would fail.
         t.Main<WORD>(offsetof(PDMAIN, wAskJobId), 1);
         UserValue(u"ZvPrivatePrintAccessCode", std::string("\x01\x02\x03\x04", 4));
         UserValue(u"JobPPId", std::string("5555\0", 5));
       },
       false, Retention(3, kPrivateGuard, PrivateHold("1234"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clean();
    Load();
    Options(kOpt1 | kOpt5);
    Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | c.mode);
    HandOff();
    if (c.values) c.values(*this);
    // Declared outside the braces so that the hook is already gone while the output is being
    // checked.
    std::string out;
    {
      const PointGuard guard;
      out = HeaderText();
    }
    // Drops kStorageType and keeps the mode number, so kStorageType | 2 is printed as 2.
    const unsigned r = c.mode & 0xFu;
    const std::string opening = "%%BeginFeature: *JobRetention " + std::to_string(r) + "\n" +
                                (r == 2 ? kStoreGuard : kPrivateGuard) + "BF{\n" + kKnown + kOpened;
    if (c.stops) {
      // Has to be an ASSERT: with a shorter output the subtraction below would wrap around to a
      // huge offset and substr would throw.
      ASSERT_GE(out.size(), opening.size());
      // Compares the end of the output, which proves that the text stops exactly here and not
      // merely that the block was opened.
      EXPECT_EQ(out.substr(out.size() - opening.size()), opening) << SetupOf(out);
      EXPECT_EQ(out.find("%%EndSetup"), std::string::npos);
      EXPECT_EQ(out.find("/DTM"), std::string::npos);
      EXPECT_EQ(out.find("HoldKey"), std::string::npos);
      EXPECT_EQ(out.find("*Barcode"), std::string::npos);
      // Looks for the value belonging to the mode, the storage code for 2 and the private-print
      // code for 3.
      EXPECT_TRUE(HasValue(kPrinterKey, r == 2 ? u"JobJStorageId" : u"JobPPId"));
      EXPECT_TRUE(HasValue(kMakerKey, u"PrinterName"));
    } else {
      EXPECT_EQ(Block(out, "*JobRetention"), c.whole);
      // The barcode block comes later in a whole header, which gives meaning to the check for its
      // absence in the other branch.
      EXPECT_NE(out.find("%%BeginFeature: *Barcode"), std::string::npos);
      EXPECT_NE(out.find("%%EndSetup\n"), std::string::npos);
    }
  }
  // Without the fault the same job's header is whole.
  Clean();
  Load();
  Options(kOpt1 | kOpt5);
  Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | 3);
  UserValue(u"JobPPId", std::string("5555\0", 5));
  const std::string out = HeaderText();
  EXPECT_EQ(Block(out, "*JobRetention"), Retention(3, kPrivateGuard, PrivateHold("5555")));
  // The closing comment is 10 characters and a newline, hence 11, and is the last thing a whole
  // header contains.
  EXPECT_EQ(out.substr(out.size() - 11), "%%EndSetup\n");
}

TEST_F(JobBlocksTest, VirtualMailboxStorage) {
  Load();
  Options(kOpt1 | kOpt5);
  Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | 7);
  const std::string block = Block(HeaderText(), "*JobStorage");
  // Finding the text at index 0 makes this a prefix test. It ends at the opening bracket, so the
  // destinations themselves are not pinned.
  EXPECT_EQ(block.rfind("%%BeginFeature: *JobStorage 7\n"
                        "currentpagedevice /Collate known not { /VMB cvx /configurationerror cvx .error }if\nBF{\n" +
                            kKnown + "    userdict /UICollateDetails g @ /Mode 8 put /Destination [\n",
                        0),
            0u)
      << block;
  // Modes 1, 5 and others in the storage cases write Mode 1; the mailbox has Mode 8 in its place.
  EXPECT_EQ(block.find("/Mode 1 put"), std::string::npos);
  EXPECT_NE(block.find(kUse + kEnd), std::string::npos) << block;
}

TEST_F(JobBlocksTest, OneShotValuesAndTheHandOffAreConsumed) {
  // The two codes live under different value names, so each deletion is checked separately.
  for (const bool bStore : {true, false}) {
    SCOPED_TRACE(bStore ? "job storage" : "private print");
    Clean();
    Load();
    Options(kOpt1 | kOpt5);
    Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | (bStore ? kStorageType | 2 : 3));
    // Addressed by byte offset, with the same values, 4 and 1, that the prompt cases give
    // wPrintNotify and wAskJobId.
    Main<WORD>(bStore ? 2020 : 2012, bStore ? 4 : 1);
    const char16_t* name = bStore ? u"ZvJobStorageAccessCode" : u"ZvPrivatePrintAccessCode";
    UserValue(name, std::string("\x04\x03\x02\x01", 4));
    // The hand-off value names the printer for the deletion.
    HandOff();
    const std::string out = HeaderText();
    // Makes sure the prompted bytes 4, 3, 2, 1 were used before their deletion is checked.
    EXPECT_NE(out.find("/HoldKey (4321)"), std::string::npos) << SetupOf(out);
    EXPECT_FALSE(HasValue(kPrinterKey, name));
    EXPECT_FALSE(HasValue(kMakerKey, u"PrinterName"));
    // Without the hand-off value the printer data deletes it.
    UserValue(name, std::string("\x04\x03\x02\x01", 4));
    // The first run removed the hand-off value, so this one has to find the printer's name
    // elsewhere. The code was put back above, or the last check would hold without any deletion.
    HeaderText();
    EXPECT_FALSE(HasValue(kPrinterKey, name));
  }
}

// ---- User box ----

std::string UserBox(const std::string& holdKey, const std::string& destination) {
  // Writes the collate block for a box. An empty key gives HoldType 0 and no key entry, a key
  // gives HoldType 1. The destination is inserted as given, so callers write it padded.
  return "%%BeginFeature: *Collate true\nBF{\n" + kKnown +
         "    userdict /UICollateDetails g @ /Mode 0 put @ /Type 8 put @ /Hold 4 put" +
         (holdKey.empty() ? std::string(" @ /HoldType 0 put") : " @ /HoldType 1 put @ /HoldKey (" + holdKey + ") put") +
         " /Destination [" + destination + "] put\n" + kUse + kEnd;
}

TEST_F(JobBlocksTest, UserBoxLines) {
  // Static, so the captureless lambdas can name it and the pointer stored in the job stays valid
  // until Load resets it.
  static char16_t kBook[] = u"Budget.xlsx";
  struct Case {
    const char* name;
    std::function<void(JobBlocksTest&)> settings;
    std::string expected;
    // The default lets most rows leave the host program out; one row replaces it with the desktop
    // shell.
    const char* host = "C:\\Apps\\Writer.exe";
  } cases[] = {
      {"box 5 with its password",
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, UserBox.wUserBoxMode), 1);
         // Numbers are padded to at least four digits: 5 becomes 0005 and 123 becomes 0123, while
         // 12345 keeps its five.
         t.Main<WORD>(offsetof(PDMAIN, UserBox.wBoxNumber), 5);
         // The box password in pdMain is a 17-byte field in stored form, and its brackets and
         // backslash are escaped on output.
         t.Text(854, Stored("p(w)\\", 17));
       },
       UserBox("p\\(w\\)\\\\", "0005")},
      {"box 12345", [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, UserBox.wUserBoxMode), 1);
         t.Main<WORD>(offsetof(PDMAIN, UserBox.wBoxNumber), 12345);
       },
       UserBox("", "12345")},
      {"box 123", [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, UserBox.wUserBoxMode), 1);
         t.Main<WORD>(offsetof(PDMAIN, UserBox.wBoxNumber), 123);
       },
       UserBox("", "0123")},
      {"print-time values",
       [](JobBlocksTest& t) {
         // Mode 2 takes number and password from the one-shot registry values instead of pdMain.
         t.Main<WORD>(offsetof(PDMAIN, UserBox.wUserBoxMode), 2);
         UserValue(u"ZvBoxNumber", Word(31));
         UserValue(u"ZvBoxPassword", Stored("once", 260));
       },
       UserBox("once", "0031")},
      {"custom values of a document",
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, UserBox.wUserBoxMode), 1);
         // In mode 1 these values, when present, are used for the box; the case after this one has
         // none and falls back to pdMain's box 64.
         UserValue(u"CustomBoxNum", Word(77));
         UserValue(u"CustomBoxPass", Stored("cu", 260));
       },
       UserBox("cu", "0077")},
      {"spreadsheet from the desktop shell without custom values: the pdMain box",
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, UserBox.wUserBoxMode), 1);
         t.Main<WORD>(offsetof(PDMAIN, UserBox.wBoxNumber), 64);
         t.Text(854, Stored("sheet", 17));
         t.job.pszDocumentName = kBook;
       },
       UserBox("sheet", "0064"), "C:\\Windows\\explorer.exe"},
      {"spreadsheet custom values from the printer data",
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, UserBox.wUserBoxMode), 1);
         t.Main<WORD>(offsetof(PDMAIN, UserBox.wBoxNumber), 64);
         t.job.pszDocumentName = kBook;
         // The printer data spells the names in full, CustomBoxNumber and CustomBoxPassword, while
         // the registry values above are CustomBoxNum and CustomBoxPass. They win over box 64 in
         // pdMain.
         t.job.data.printerValues["CustomBoxNumber"] = Word(9);
         t.job.data.printerValues["CustomBoxPassword"] = Stored("prn", 260);
       },
       UserBox("prn", "0009")},
      {"a password with a control byte is not sent",
       [](JobBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, UserBox.wUserBoxMode), 2);
         UserValue(u"ZvBoxNumber", Word(8));
         // Only the password is dropped. The job still goes to box 8, with HoldType 0 and no key.
         UserValue(u"ZvBoxPassword", Stored(") put\n(", 260));
       },
       UserBox("", "0008")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clean();
    // In place before Load and the header, since one case depends on which program is printing.
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.host);
    Model m;
    m.byBinFlag = 0;
    m.h194 = 2u << 5;
    m.h198 = 1u << 30;
    // The first number of class 2 that takes a box; the table after the loop checks both sides of
    // the limit.
    m.wModelNumber = 28;
    Load(m);
    Options(kOpt5 | kOpt12);
    Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | 10);
    // Asks for collation through option 12 and this bit, since the box lines are part of the
    // *Collate true block.
    Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 7);
    c.settings(*this);
    HandOff();
    const std::string out = HeaderText();
    EXPECT_EQ(Block(out, "*Collate"), c.expected) << SetupOf(out);
    // Checked after every case, so the two one-shot values are gone whether or not the mode used
    // them.
    EXPECT_FALSE(HasValue(kPrinterKey, u"ZvBoxNumber"));
    EXPECT_FALSE(HasValue(kPrinterKey, u"ZvBoxPassword"));
    EXPECT_FALSE(HasValue(kMakerKey, u"PrinterName"));
  }
  // The model classes and numbers that take the user box.
  struct Box {
    DWORD cls;
    WORD number;
    // Class 1 takes the box from 34, class 2 from 28 and class 3 from 30; the rows give the last
    // number without and the first with it. Class 4 takes none even at 60.
    bool bBox;
  } boxes[] = {{2, 27, false}, {2, 28, true}, {1, 33, false}, {1, 34, true}, {3, 29, false}, {3, 30, true},
               {4, 60, false}};
  for (const Box& b : boxes) {
    SCOPED_TRACE(testing::Message() << "class " << b.cls << " model " << b.number);
    Model m;
    m.byBinFlag = 0;
    m.h194 = b.cls << 5;
    m.h198 = 1u << 30;
    m.wModelNumber = b.number;
    Load(m);
    Options(kOpt5 | kOpt12);
    Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | 10);
    Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 7);
    const std::string block = Block(HeaderText(), "*Collate");
    EXPECT_EQ(block.find("/Hold 4 put") != std::string::npos, b.bBox) << block;
  }
  // The model number from the word at 194 without bit 30.
  Model m;
  m.byBinFlag = 0;
  // Class 3 at bit 5 and number 15 at bit 9. Since 15 is below the 30 that class 3 needs, no box
  // entries may appear.
  m.h194 = (3u << 5) | (15u << 9);
  Load(m);
  Options(kOpt5 | kOpt12);
  Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | 10);
  Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 7);
  EXPECT_EQ(Block(HeaderText(), "*Collate").find("/Hold 4 put"), std::string::npos);
}

TEST_F(JobBlocksTest, LongValuesAreWrittenWholeWithTheirStringsClosed) {
  // Escaped, each value is longer than a formatted line can hold.
  const std::string code(300, ')');
  // Doubles the 300 brackets to 600 characters. Each one is escaped separately, so a value cut
  // anywhere would change the text or leave the string open.
  const std::string escaped = [&] {
    std::string e;
    for (char ch : code) e += std::string("\\") + ch;
    return e;
  }();
  Load();
  PrinterSetup().sAdminFlags.dwFlags |= 1u << 2;
  UserValue(u"ZvUseJobAccountClient", "1");
  UserValue(u"ZvJobAccountClient", code + '\0');
  EXPECT_EQ(Block(HeaderText(), "*JobManagement"), ManagementBlock(escaped));

  Clean();
  Model m;
  m.byBinFlag = 0;
  m.h194 = 2u << 5;
  m.h198 = 1u << 30;
  m.wModelNumber = 28;
  Load(m);
  Options(kOpt5 | kOpt12);
  Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | 10);
  Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 7);
  Main<WORD>(offsetof(PDMAIN, UserBox.wUserBoxMode), 2);
  // 250 characters fit the 260-byte stored field and become 500 when escaped.
  const std::string password(250, '(');
  UserValue(u"ZvBoxPassword", Stored(password.c_str(), 260));
  std::string escapedPassword;
  for (char ch : password) escapedPassword += std::string("\\") + ch;
  // No box number was written, so the box is 0 and appears as 0000.
  EXPECT_EQ(Block(HeaderText(), "*Collate"), UserBox(escapedPassword, "0000"));
}

// ---- Ghostscript ----

// Ghostscript's page device has no /Collate entry, so the job-storage guards
// would stop the job as they stop it on a device that cannot collate; the
// job runs as on a device that collates.
const std::string kCollatingDevice =
    "/currentpagedevice { currentpagedevice dup /Collate known not "
    "{ dup length 1 add dict copy dup /Collate false put } if } bind def\n";

TEST_F(JobBlocksTest, JobWithEveryBlockRunsInGhostscript) {
  ZV_REQUIRE_GHOSTSCRIPT();
  // The three modes lead to different blocks: job retention, job storage and collate with the user
  // box. A single job can have just one of them, so three runs are needed.
  for (const DWORD mode : {DWORD{kStorageType | 2}, DWORD{5}, DWORD{10}}) {
    SCOPED_TRACE(mode);
    Clean();
    Model m;
    // The model bits combine what the single tests need: management and booklet here, then rotated
    // collation and the model number, spool and the feed edge.
    m.h190 = (1u << 12) | (1u << 13);
    m.h194 = 2u << 5;
    m.h198 = (1u << 29) | (1u << 30);
    m.h210 = (1u << 12) | (1u << 17);
    m.wModelNumber = 28;
    m.byBinFlag = 0;
    m.addRecords = Header(3);
    Load(m);
    Options(1 | kOpt1 | kOpt2 | kOpt5 | kOpt7);
    PrinterSetup().sAdminFlags.dwFlags |= 1u << 2;
    // Brackets in this code, and the lone bracket and backslash in the box password below, test
    // the escaping with a real interpreter. An unescaped one would upset the string syntax for the
    // rest of the job.
    std::strcpy(PrinterSetup().sAdminFlags.szManageCode, "4(7)1");
    PrinterSetup().wFinisherType = 2;
    Main<WORD>(offsetof(PDMAIN, Staple.wStaple), (2u << 10) | 0x300 | 2);
    // F 4 with a 1 and c 1, packed as in RunFeedTable to 0x1604.
    Main<WORD>(offsetof(PDMAIN, wFeedingEdge), static_cast<WORD>(4 | (1u << 9) | (1u << 10) | (1u << 12)));
    Main<WORD>(offsetof(PDMAIN, Punch.wPunch), 0xC000 | 5);
    Main<WORD>(offsetof(PDMAIN, Booklet.wFlags), 1);
    Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 6);
    Main<DWORD>(offsetof(PDMAIN, dwTandemFlags), 1);
    Main<WORD>(offsetof(PDMAIN, wPdlOptions), 2);
    Main<DWORD>(offsetof(PDMAIN, dwJobRetention), kStorageOn | mode);
    Main<DWORD>(offsetof(PDMAIN, Barcode.dwFlags), 1 | 2 | (3u << 3));
    Main<WORD>(offsetof(PDMAIN, UserBox.wUserBoxMode), 1);
    Main<WORD>(offsetof(PDMAIN, UserBox.wBoxNumber), 5);
    Text(854, Stored("b)x\\", 17));
    DevMode().dmFields |= DM_COLLATE;
    DevMode().dmCollate = 1;
    // A halftone screen of 60 lines per inch.
    Main<DWORD>(offsetof(PDMAIN, dwHalftoneFlags), 1u << 4);
    // The screen is given in tenths, so 600 stands for the 60 lines.
    Main<WORD>(offsetof(PDMAIN, HalftoneScreens), 600);
    PrintDocument(2);
    const std::string ps = pstest::PostScriptPart(job.Take());
    // Confirms that each block is really in the job; otherwise Ghostscript could accept a job that
    // lacks the very text it is meant to judge.
    for (const char* opening : {"*Staple", "*Punch", "*Booklet", "*JobManagement", "*TandemPrint", "*Spool",
                                "*DocumentManagement", "*Barcode", "*RotatedCollation"})
      EXPECT_NE(ps.find(std::string("%%BeginFeature: ") + opening), std::string::npos) << opening;
    // Any one of the three is accepted, because the mode of the round decides which it is.
    EXPECT_TRUE(ps.find("%%BeginFeature: *JobRetention") != std::string::npos ||
                ps.find("%%BeginFeature: *JobStorage") != std::string::npos ||
                ps.find("%%BeginFeature: *Collate true") != std::string::npos);
    std::string output;
    // The replacement for currentpagedevice goes in front, so it is defined before the job's
    // guards call it. Exit code 0 means the interpreter ran to the end without an error.
    EXPECT_EQ(pstest::RunGhostscript(kCollatingDevice + ps, &output), 0) << output << "\n----\n" << SetupOf(ps);
  }
}

}  // namespace
