// The page-layout and watermark ParameterInits of a ticket: media size,
// scaling, binding, covers, inserts, poster and watermark, each case a row.
// Expected values follow the parameters' definitions; the watermark text
// extent is measured here with FreeType on the face fontconfig picks.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../../uifeat/tests/values_printer_data.h"
#include "dm2pt.h"
#include "framework/pdmain.h"
#include "pt_test_support.h"
#include "pt_xml_handler.h"

using namespace pttest;

namespace {

// The prefixes declared here have to cover those that Def and kParameters use (psf, psk, ns0000,
// xsi, xsd). An undeclared one would make the base document ill-formed, as Def also puts prefixed
// names into xsi:type attributes.
const std::string kRootOpen = std::string("<psf:PrintCapabilities xmlns:psf='") + zv::Utf16ToUtf8(kPsf) +
                              "' xmlns:psk='" + zv::Utf16ToUtf8(kPsk) + "' xmlns:ns0000='" + zv::Utf16ToUtf8(kPriv) +
                              "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                              "xmlns:xsd='http://www.w3.org/2001/XMLSchema'>";
const std::string kRootClose = "</psf:PrintCapabilities>";

// The parameters of these writers, with their namespace prefix.
const char* const kParameters[] = {
    "psk:PageMediaSizeMediaSizeWidth", "psk:PageMediaSizeMediaSizeHeight", "psk:PageScalingOffsetWidth",
    "psk:PageScalingOffsetHeight", "psk:PageScalingScaleWidth", "psk:PageScalingScaleHeight", "psk:PageScalingScale",
    "psk:JobBindAllDocumentsGutter", "psk:PageWatermarkOriginWidth", "psk:PageWatermarkOriginHeight",
    "psk:PageWatermarkTextColor", "psk:PageWatermarkTextFontSize", "psk:PageWatermarkTextText",
    "psk:PageWatermarkTransparency", "psk:PageWatermarkTextAngle", "psk:DocumentCoverBackSource",
    "psk:DocumentCoverFrontSource", "psk:JobPrimaryCoverBackSource", "psk:JobPrimaryCoverFrontSource",
    "ns0000:JobBindAllDocumentsGutterY", "ns0000:PagePosterOverlapEdgesSize", "ns0000:PageWatermarkTextFontName",
    "ns0000:PageWatermarkTextFontStyle", "ns0000:PageWatermarkTextCount", "ns0000:PageWatermarkTextCountSize",
    "ns0000:PageWatermarkBitmapFilePath", "ns0000:PageWatermarkBitmapColor", "ns0000:PageWatermarkScaleOption",
    "ns0000:PageWatermarkBitmapScaleValue", "ns0000:PageWatermarkPageRange", "ns0000:JobBindAllDocumentsSP",
    "ns0000:JobBindAllDocumentsSL", "ns0000:JobBindAllDocumentsLP", "ns0000:JobBindAllDocumentsLL",
    "ns0000:JobBindAllDocumentsBookletBinding", "ns0000:JobBindAllDocumentsBaseOrientation",
    "ns0000:PageScalingValue", "ns0000:JobScaleToFit", "ns0000:JobPageInsertMedia",
    "ns0000:JobPageInsertPageDescription", "ns0000:JobChapterPageInsertPageDescription",
    "ns0000:JobTransparencyInterleavingMedia",
};

// Builds one ParameterDef for the base document. The declared type is integer for every parameter,
// including those whose expected value is text, such as the watermark's font name. Whatever is
// passed in extra lands inside the element just before its end tag, which is how one row adds a
// MinValue and a MaxValue.
std::string Def(const std::string& name, const std::string& extra = "") {
  return "<psf:ParameterDef name='" + name +
         "'><psf:Property name='psf:DataType'><psf:Value xsi:type='xsd:QName'>xsd:integer</psf:Value></psf:Property>"
         "<psf:Property name='psf:Mandatory'><psf:Value xsi:type='xsd:QName'>psk:Conditional</psf:Value></psf:Property>" +
         extra + "</psf:ParameterDef>";
}

// The printable size and the operating-system code are services of the
// printer data; fixed here.
class LayoutPrinterData : public ValuesPrinterData {
 public:
  // The scaling rows derive their offsets from these two numbers: a horizontal offset of 10
  // percent of 4800 is expected as 480, so changing them changes those expectations.
  SIZEL printable{4800, 6800};
  // With 16 the watermark rows expect an extent measured from the font; the test of stored text
  // sizes sets 18 instead. Model::Build is not given this value, so a test that changes it has to
  // do so itself.
  DWORD os = 16;
  // The same size is reported whatever paper index or job is asked for, so the offset expectations
  // do not depend on the selected paper.
  bool GetPrintableSizeDevUnits(SIZEL* pSize, INT, CApiPrintJob*) override {
    *pSize = printable;
    return true;
  }
  DWORD GetOSVersionCode() override { return os; }
};

// Private blocks are laid end to end: the public DEVMODEW, the main block, then the watermark
// block, then the poster block. The poster offset assumes a full watermark block before it, so a
// poster row has to write that block's header as well.
constexpr size_t kWatermarkAt = kDevModeWPublicSize + kMainBlockSize;
constexpr size_t kPosterAt = kWatermarkAt + kWatermarkBlockSize;

// The extent of a text at ppem pixels an em, as the platform measures it:
// the unhinted advances rounded one by one; the height is the rounded
// Windows ascent plus descent.
SIZE FreeTypeExtent(const char* family, bool bold, const std::u16string& text, int ppem) {
  // Stays at -1 by -1 when no font file is found or FreeType cannot open it. The watermark test
  // asserts a positive width first, so a missing font fails there and not as a puzzling position
  // mismatch.
  SIZE out{-1, -1};
  FcInit();
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  // Both substitutions have to run before FcFontMatch, which expects a pattern already completed
  // by the configuration's rules and the defaults. Without them aliases and unset properties would
  // not take part in the choice.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult r;
  FcPattern* match = FcFontMatch(nullptr, pat, &r);
  FcChar8* file = nullptr;
  std::string path;
  // The string returned through file belongs to the matched pattern, so it is copied into path
  // before that pattern is destroyed on the next line.
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pat);
  FT_Library lib;
  // The empty path is tested first, so no library is created on that return and nothing is left to
  // release.
  if (path.empty() || FT_Init_FreeType(&lib)) return out;
  FT_Face face;
  if (FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
    // The size is given in 1/64 points, and at 72 dots an inch one point is one pixel. 480 x 64
    // therefore sets exactly 480 pixels an em.
    FT_Set_Char_Size(face, 0, ppem * 64, 72, 72);
    long cx = 0;
    for (char16_t c : text) {
      FT_Fixed adv = 0;
      // Without FT_LOAD_NO_SCALE the advance comes back in 16.16 fixed-point pixels, hence the
      // division by 65536 below.
      FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP, &adv);
      // Rounding each glyph before adding matters: three advances of 10.4 give 30, while rounding
      // their sum of 31.2 would give 31. Kerning is not added. The loop takes one UTF-16 unit at a
      // time, so it suits texts without surrogate pairs.
      cx += std::lround(adv / 65536.0);
    }
    // The table is owned by the face and has to be read before FT_Done_Face. A face without an
    // OS/2 table gives a null pointer, and the height then stays -1.
    const auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Converts font design units to pixels; with 2048 units an em, 480 / 2048 is about 0.234
    // pixels a unit. Ascent and descent are rounded separately below, which can differ by one from
    // rounding their sum.
    const double scale = static_cast<double>(ppem) / face->units_per_EM;
    out.cx = cx;
    out.cy = os2 ? std::lround(os2->usWinAscent * scale) + std::lround(os2->usWinDescent * scale) : -1;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return out;
}

// Position = P/2 + (p x P)/100 - s x 26.458334 / 2, rounded half away from zero.
int Position(int printable, int percent, int extent) {
  // The half and the percentage are integer divisions, done before the conversion to float. The
  // factor is 25400 / 960, micrometres for each 1/960 inch. For 210000, 0 percent and an extent of
  // 1000: 105000 + 0 - 13229.17 = 91770.83, which rounds to 91771.
  const float v = static_cast<float>(printable / 2) + static_cast<float>(percent * printable / 100) -
                  static_cast<float>(extent) * 26.458334f / 2.0f;
  // The cast truncates towards zero, so the half has to carry the sign of v: -39.69 becomes -40.19
  // and then -40, where adding 0.5 would give -39.
  return static_cast<int>(v > 0 ? v + 0.5f : v - 0.5f);
}

// The fixture pairs a printer model with a DEVMODE. A test starts from Model::Build, pokes single
// fields by byte offset through Main, Wm or Put, then calls Convert, which runs the converter and
// returns the written parameters as a map. The members are public because the row lambdas and
// RunCases reach them through a plain PageLayoutTest reference.
class PageLayoutTest : public ::testing::Test {
 public:
  void SetUp() override {
    // COM has to be initialised before Convert loads its DOM documents. Those documents are held
    // by locals of Convert, so they are released before TearDown closes COM again.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    model.Build(pd);
  }
  void TearDown() override { CoUninitialize(); }

  // Asked for anew on each use, so that no pointer into the DEVMODE is held across a later Build.
  DEVMODEW* Dm() { return pd.GetDevModeW(); }
  // Offsets are in bytes from the start of the DEVMODEW; the cast keeps the addition from counting
  // in whole structures.
  BYTE* At(size_t offset) { return reinterpret_cast<BYTE*>(Dm()) + offset; }
  template <typename T>
  void Put(size_t offset, T v) {
    // Copied bytewise because an offset need not be aligned for T. The width written is that of T,
    // which is why callers spell the type out: a plain int literal would overwrite the two bytes
    // after a WORD field.
    std::memcpy(At(offset), &v, sizeof(T));
  }
  template <typename T>
  void Main(size_t offset, T v) {
    // Takes an offset within PDMAIN, as offsetof gives it, and moves it past the public part of
    // the DEVMODEW.
    Put<T>(kDevModeWPublicSize + offset, v);
  }
  template <typename T>
  void Wm(size_t offset, T v) {
    // Offsets count from the start of the watermark block with its header included, since AddBlock
    // writes the header at that same base.
    Put<T>(kWatermarkAt + offset, v);
  }
  // Writes the header alone; the fields behind it keep what they held. Nothing here checks that
  // the blocks are contiguous, so the caller has to pick kWatermarkAt or kPosterAt.
  void AddBlock(size_t at, WORD id, DWORD size) {
    const PrivateBlockHeader h{kPrivateBlockSignature, id, 0, kPrivateBlockVersion, 0, size};
    std::memcpy(At(at), &h, sizeof(h));
  }
  // A text watermark, on, with the given face and size.
  void TextWatermark(const char* face, int16_t points, const std::u16string& text) {
    AddBlock(kWatermarkAt, kBlockIdWatermark, kWatermarkBlockSize);
    Wm<DWORD>(20, 1);
    // The face field is 40 bytes, from 236 up to the colour at 276. strncpy copies at most 39 and
    // pads with zeros, leaving the last byte alone, so a terminator at full length relies on that
    // byte being zero.
    std::strncpy(reinterpret_cast<char*>(At(kWatermarkAt + 236)), face, 39);
    Wm<int16_t>(284, points);
    // No terminator is written, so the text ends where the block already holds zeros. The field
    // has room for 40 characters, 156 to 235; a longer text would run into the face name.
    std::memcpy(At(kWatermarkAt + 156), text.data(), 2 * text.size());
  }

  // Media-size record 1 an A3 of the size and vertical margin given (tenths
  // of a millimetre; 0 leaves the field zero), and a DEVMODE on A3 at 100
  // percent that scales to 80 percent.
  void ScaleOnA3(WORD width, WORD length, WORD margin) {
    // Starts from a fresh model and DEVMODE, so settings made before this call should not be
    // relied on.
    model.Build(pd);
    const size_t a3 = model.image.Add(MD_SECTION_MEDIA_SIZE, 1, MD_MEDIA_SIZE_SIZE);
    model.image.Put<WORD>(a3 + 16, DMPAPER_A3);
    model.image.Put<WORD>(a3 + 24, width);
    model.image.Put<WORD>(a3 + 26, length);
    model.image.Put<WORD>(a3 + 30, margin);
    // The record has to be complete before the image is handed to the printer data, so the edits
    // to the image come first.
    pd.UseImage(model.image);
    Dm()->dmFields |= DM_SCALE | DM_PAPERSIZE;
    Dm()->dmPaperSize = DMPAPER_A3;
    Dm()->dmScale = 100;
    // Both the destination and the source index point at the record added above, so the paper in
    // use is the A3 record in either role.
    Main<WORD>(offsetof(PDMAIN, Paper.wDestPaperSizeIdx), 1);
    Main<WORD>(offsetof(PDMAIN, Paper.wPaperSizeIdx), 1);
    Main<WORD>(offsetof(PDMAIN, Scale.wScalePercent), 80);
  }

  // Converts against a base of every parameter of these writers; the
  // values by parameter name (prefixed), and the ticket passes the judge.
  std::map<std::string, std::string> Convert(const std::string& gutterYExtra = "") {
    std::string base = kRootOpen;
    // Each parameter gets a definition in the base, so one missing from the ticket was left out by
    // the converter and not for want of a ParameterDef. The extra properties reach the vertical
    // gutter only.
    for (const char* p : kParameters)
      base += Def(p, std::string(p) == "ns0000:JobBindAllDocumentsGutterY" ? gutterYExtra : "");
    base += kRootClose;
    ComPtr<IXMLDOMDocument2> baseDoc = Load(base);
    ComPtr<IXMLDOMDocument2> ticket = Load("<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "' version='1'/>");
    IZvDM2PT dm(&pd);
    // A non-fatal check: if the conversion fails, the ticket is still read, and the resulting map
    // usually fails the row's comparison too, showing what was written up to then.
    EXPECT_EQ(dm.DevModeToPrintTicket(kDevModeWSize, Dm(), ticket.Get(), baseDoc.Get()), S_OK);
    const std::string xml = Xml(ticket.Get());
    // The judge answers with an empty string when it has no objection; the whole ticket is printed
    // with any other answer.
    EXPECT_EQ(ptjudge::Judge(xml), "") << xml;
    std::map<std::string, std::string> out;
    // Only names in kParameters are looked up. A new parameter has to be added there as well, or
    // rows would neither see it nor complain about it.
    for (const char* p : kParameters) {
      Count(ticket.Get(), "/");
      ComPtr<IXMLDOMNode> node;
      const std::u16string q =
          zv::Utf8ToUtf16("/psf:PrintTicket/psf:ParameterInit[@name='" + std::string(p) + "']/psf:Value");
      // selectSingleNode returns S_FALSE when nothing matches, so the test is against S_OK and not
      // SUCCEEDED. A parameter that was not written leaves no key, which keeps it distinct from
      // one written as 0.
      if (ticket->selectSingleNode(Bstr(q), &node) != S_OK || !node) continue;
      Bstr text;
      node->get_text(text.Out());
      out[p] = zv::Utf16ToUtf8(text.View());
    }
    return out;
  }

  Model model;
  LayoutPrinterData pd;
};

// One row: set changes the fresh model or DEVMODE, and expected is compared with the whole map
// from Convert. An empty map therefore claims that none of the listed parameters is written.
struct Case {
  const char* name;
  std::function<void(PageLayoutTest&)> set;
  std::map<std::string, std::string> expected;  // exactly these parameters are written
  // The default lets rows leave the last member out of their braces; only the clamping row
  // supplies it.
  std::string gutterYExtra = "";
};

void RunCases(PageLayoutTest& t, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows may change the model itself, for example h210, so it is replaced and not just rebuilt.
    // The rows also count on Build giving a fresh DEVMODE: the row without DM_PAPERWIDTH would
    // otherwise inherit that flag from the row before it.
    t.model = Model();
    t.model.Build(t.pd);
    c.set(t);
    // An expectation and not an assertion, so the remaining rows still run; the trace names the
    // row that failed.
    EXPECT_EQ(t.Convert(c.gutterYExtra), c.expected);
  }
}

using M = std::map<std::string, std::string>;

// Sizes are expected in micrometres and percentages as whole numbers. Several rows set a field
// while leaving its dmFields flag out, to show that the flag decides and not the value.
TEST_F(PageLayoutTest, MediaSizeAndScaling) {
  const std::vector<Case> cases = {
      {"standard size inside the model's sizes", [](PageLayoutTest&) {}, {}},
      {"user size with width and length",
       [](PageLayoutTest& t) {
         // DEVMODE sizes are tenths of a millimetre, so 1480 x 100 = 148000 micrometres.
         t.Dm()->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
         t.Dm()->dmPaperSize = DMPAPER_USER;
         t.Dm()->dmPaperWidth = 1480;
         t.Dm()->dmPaperLength = 2100;
       },
       {{"psk:PageMediaSizeMediaSizeWidth", "148000"}, {"psk:PageMediaSizeMediaSizeHeight", "210000"}}},
      {"user size without DM_PAPERWIDTH",
       [](PageLayoutTest& t) {
         // The width field holds 1480, but without its flag it counts as 0. The parameter is still
         // written, because the length is there and the paper is a user size.
         t.Dm()->dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH;
         t.Dm()->dmPaperSize = DMPAPER_USER;
         t.Dm()->dmPaperWidth = 1480;
         t.Dm()->dmPaperLength = 2100;
       },
       {{"psk:PageMediaSizeMediaSizeWidth", "0"}, {"psk:PageMediaSizeMediaSizeHeight", "210000"}}},
      {"custom print size in tenths of a millimetre",
       [](PageLayoutTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, Paper.wPaperSizeIdx), 1);
         t.Main<DWORD>(offsetof(PDMAIN, CustomPaper.dwWidth), 2100);
         t.Main<DWORD>(offsetof(PDMAIN, CustomPaper.dwLength), 2970);
         // Unit 2 stands for tenths of a millimetre: 2100 x 100 = 210000. The next row leaves the
         // unit alone and gets thousandths of an inch, 8500 x 25.4 = 215900.
         t.Main<DWORD>(offsetof(PDMAIN, CustomPaper.dwUnit), 2);
       },
       {{"psk:PageMediaSizeMediaSizeWidth", "210000"}, {"psk:PageMediaSizeMediaSizeHeight", "297000"}}},
      {"custom print size in thousandths of an inch",
       [](PageLayoutTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, Paper.wPaperSizeIdx), 1);
         t.Main<DWORD>(offsetof(PDMAIN, CustomPaper.dwWidth), 8500);
         t.Main<DWORD>(offsetof(PDMAIN, CustomPaper.dwLength), 11000);
       },
       {{"psk:PageMediaSizeMediaSizeWidth", "215900"}, {"psk:PageMediaSizeMediaSizeHeight", "279400"}}},
      {"scale without DM_SCALE",
       [](PageLayoutTest& t) {
         // Both scales differ from 100, yet nothing is expected, as DM_SCALE is missing from
         // dmFields.
         t.Dm()->dmScale = 150;
         t.Main<WORD>(offsetof(PDMAIN, Scale.wScalePercent), 90);
       },
       {}},
      {"scales both 100",
       [](PageLayoutTest& t) {
         t.Dm()->dmFields |= DM_SCALE;
         t.Dm()->dmScale = 100;
         t.Main<WORD>(offsetof(PDMAIN, Scale.wScalePercent), 100);
       },
       {}},
      // Offsets: percent / columns x printable device units x 0.01 + 0.5.
      {"dmScale 100, pdMain 90",
       [](PageLayoutTest& t) {
         t.Dm()->dmFields |= DM_SCALE;
         t.Dm()->dmScale = 100;
         // One scale away from 100 is enough for the parameters to be written. dmScale itself is
         // still 100, which is why psk:PageScalingScale is absent here and present in the row with
         // 150.
         t.Main<WORD>(offsetof(PDMAIN, Scale.wScalePercent), 90);
         t.Main<float>(offsetof(PDMAIN, fCenterOffsetX), 10.0f);
         // The 0.5 is added for negative values too and the result is then truncated: -5 x 6800 x
         // 0.01 + 0.5 = -339.5, which gives -339 and not -340.
         t.Main<float>(offsetof(PDMAIN, fCenterOffsetY), -5.0f);
       },
       {{"psk:PageScalingOffsetWidth", "480"},
        {"psk:PageScalingOffsetHeight", "-339"},
        {"psk:PageScalingScaleWidth", "90"},
        {"psk:PageScalingScaleHeight", "90"},
        {"ns0000:PageScalingValue", "90"}}},
      {"dmScale 150",
       [](PageLayoutTest& t) {
         t.Dm()->dmFields |= DM_SCALE;
         t.Dm()->dmScale = 150;
         t.Main<WORD>(offsetof(PDMAIN, Scale.wScalePercent), 150);
       },
       {{"psk:PageScalingOffsetWidth", "0"},
        {"psk:PageScalingOffsetHeight", "0"},
        {"psk:PageScalingScaleWidth", "150"},
        {"psk:PageScalingScaleHeight", "150"},
        {"psk:PageScalingScale", "150"},
        {"ns0000:PageScalingValue", "150"}}},
  };
  RunCases(*this, cases);
}

TEST_F(PageLayoutTest, ScalingOnA3ReducesToTheA4Record) {
  // Record 0 is A4 (210 x 297 mm) without margins; record 1 an A3 of
  // 297 x 420 mm with 10 mm vertical margins: 210/297 and 297/400 give
  // min(70, 74) = 70 percent.
  ScaleOnA3(2970, 4200, 100);
  const M got = Convert();
  // 80 x 70 / 100 = 56. The smaller of the two ratios is applied to both directions, so width and
  // height stay equal.
  EXPECT_EQ(got.at("psk:PageScalingScaleWidth"), std::to_string(80 * 70 / 100));
  EXPECT_EQ(got.at("psk:PageScalingScaleHeight"), std::to_string(80 * 70 / 100));
  // The DEVMODE scale is 100 here, and the 80 percent from PDMAIN alone does not bring this
  // parameter in.
  EXPECT_EQ(got.count("psk:PageScalingScale"), 0u);
}

// A gutter is expected with 0.2 inch added to the stored one, so a gutter left at zero comes out
// as 0.2 x 25400 = 5080. Most rows without an explicit gutter show that number.
TEST_F(PageLayoutTest, BindingGuttersAndEdges) {
  const std::vector<Case> cases = {
      {"nothing set", [](PageLayoutTest&) {}, {}},
      // (0.5 + 0.2) x 25400 = 17780; (0.25 + 0.2) x 25400 = 11430. The model
      // takes gutters (bit 17 of +210).
      {"gutters",
       [](PageLayoutTest& t) {
         t.Main<double>(offsetof(PDMAIN, Binding.dGutter), 0.5);
         t.Main<double>(offsetof(PDMAIN, Binding.dGutterY), 0.25);
       },
       {{"psk:JobBindAllDocumentsGutter", "17780"},
        {"ns0000:JobBindAllDocumentsGutterY", "11430"},
        {"ns0000:JobScaleToFit", "True"}}},
      {"vertical gutter clamped to the ParameterDef",
       [](PageLayoutTest& t) {
         t.Main<double>(offsetof(PDMAIN, Binding.dGutterY), 0.25);
         // Bit 17 of dwFlags turns JobScaleToFit to False; the row above, without it, expects
         // True. The vertical gutter works out at 11430 and is cut to the 10000 passed as MaxValue
         // below, while the horizontal one has no limit to meet.
         t.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 17);
       },
       {{"psk:JobBindAllDocumentsGutter", "5080"},
        {"ns0000:JobBindAllDocumentsGutterY", "10000"},
        {"ns0000:JobScaleToFit", "False"}},
       "<psf:Property name='psf:MinValue'><psf:Value xsi:type='xsd:integer'>0</psf:Value></psf:Property>"
       "<psf:Property name='psf:MaxValue'><psf:Value xsi:type='xsd:integer'>10000</psf:Value></psf:Property>"},
      {"gutter on a model that takes none",
       [](PageLayoutTest& t) {
         t.model.h210 = 0;
         // The change to h210 needs this second Build to take effect. The image is patched after
         // it and handed over again, and the gutter comes last because Build prepares the DEVMODE
         // afresh.
         t.model.Build(t.pd);
         t.model.image.Put<DWORD>(t.model.header + 198, 1u << 12);
         t.pd.UseImage(t.model.image);
         t.Main<double>(offsetof(PDMAIN, Binding.dGutter), 0.5);
       },
       {}},
      {"booklet writes the horizontal gutter only",
       [](PageLayoutTest& t) { t.Main<WORD>(offsetof(PDMAIN, Booklet.wFlags), 0x3 | (1 << 2)); },
       {{"psk:JobBindAllDocumentsGutter", "5080"}, {"ns0000:JobBindAllDocumentsBookletBinding", "BindRight"}}},
      {"booklet edge 2 writes no booklet binding", [](PageLayoutTest& t) { t.Main<WORD>(offsetof(PDMAIN, Booklet.wFlags), 0x3 | (2 << 2)); },
       {{"psk:JobBindAllDocumentsGutter", "5080"}}},
      {"bind all documents of kind 4",
       [](PageLayoutTest& t) {
         // Several fields are packed in one word: the kind in the low bits (4), then bit 9, then
         // two-bit fields from bit 10 upwards. In the next word the value 2 in bits 2 and 3 goes
         // with Portrait, where the last row's 1 goes with Landscape.
         t.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), static_cast<WORD>(4 | (1 << 9) | (1 << 10) | (1 << 12) | (2 << 14)));
         t.Main<WORD>(offsetof(PDMAIN, wFeedingEdge2), static_cast<WORD>(3 | (2 << 2)));
       },
       {{"psk:JobBindAllDocumentsGutter", "5080"},
        {"ns0000:JobBindAllDocumentsGutterY", "5080"},
        {"ns0000:JobScaleToFit", "True"},
        {"ns0000:JobBindAllDocumentsSP", "BindRight"},
        {"ns0000:JobBindAllDocumentsSL", "BindLeft"},
        {"ns0000:JobBindAllDocumentsLP", "BindBottom"},
        {"ns0000:JobBindAllDocumentsLL", "BindLeft"},
        {"ns0000:JobBindAllDocumentsBaseOrientation", "Portrait"}}},
      // Gutters from a DEVMODE of any origin: too large saturates, not a
      // number gives 0, instead of an undefined conversion.
      {"gutter beyond the integer range and not a number",
       [](PageLayoutTest& t) {
         // 1e12 inches would be 2.54e16 micrometres, far above the 2147483647 expected.
         t.Main<double>(offsetof(PDMAIN, Binding.dGutter), 1e12);
         t.Main<double>(offsetof(PDMAIN, Binding.dGutterY), std::nan(""));
       },
       {{"psk:JobBindAllDocumentsGutter", "2147483647"},
        {"ns0000:JobBindAllDocumentsGutterY", "0"},
        {"ns0000:JobScaleToFit", "True"}}},
      {"bind all documents of another kind, large landscape edge 1",
       [](PageLayoutTest& t) {
         // Kind 3 still writes the gutters and the base orientation, but none of the four
         // BindAllDocuments edge parameters that kind 4 brings.
         t.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), static_cast<WORD>(3 | (1 << 9)));
         t.Main<WORD>(offsetof(PDMAIN, wFeedingEdge2), static_cast<WORD>(1 << 2));
       },
       {{"psk:JobBindAllDocumentsGutter", "5080"},
        {"ns0000:JobBindAllDocumentsGutterY", "5080"},
        {"ns0000:JobScaleToFit", "True"},
        {"ns0000:JobBindAllDocumentsBaseOrientation", "Landscape"}}},
  };
  RunCases(*this, cases);
}

// Cover, insert and interleaving words mostly share one packing: a flag in bit 0 and the value
// above it, so (2 << 1) | 1 = 5 selects value 2 by media type. Each result is a medium name,
// written for the document and the job cover alike.
TEST_F(PageLayoutTest, CoverInsertAndInterleavingMedia) {
  const std::vector<Case> cases = {
      {"front cover by media type",
       [](PageLayoutTest& t) {
         // Bit 0 switches the covers on, as the row with 0x6 shows by writing nothing. Bit 1
         // limits the result to the front cover.
         t.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 0x3);
         t.Main<WORD>(offsetof(PDMAIN, Cover.wMediaType), static_cast<WORD>((2 << 1) | 1));  // transparency
       },
       {{"psk:DocumentCoverFrontSource", "Transparency"}, {"psk:JobPrimaryCoverFrontSource", "Transparency"}}},
      {"only bit 2 besides bit 0 writes front and back",
       [](PageLayoutTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 0x5);
         t.Main<WORD>(offsetof(PDMAIN, Cover.wSource), static_cast<WORD>((4 << 1) | 1));  // manual feed
       },
       {{"psk:DocumentCoverFrontSource", "Manual"},
        {"psk:JobPrimaryCoverFrontSource", "Manual"},
        {"psk:DocumentCoverBackSource", "Manual"},
        {"psk:JobPrimaryCoverBackSource", "Manual"}}},
      {"both flags give the default cassette",
       [](PageLayoutTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 0x3);
         // With both flags set neither stored value is used: the result is Cassette, not the
         // Transparency or Manual that each word gives alone.
         t.Main<WORD>(offsetof(PDMAIN, Cover.wMediaType), static_cast<WORD>((2 << 1) | 1));
         t.Main<WORD>(offsetof(PDMAIN, Cover.wSource), static_cast<WORD>((4 << 1) | 1));
       },
       {{"psk:DocumentCoverFrontSource", "Cassette"}, {"psk:JobPrimaryCoverFrontSource", "Cassette"}}},
      {"neither flag gives plain paper", [](PageLayoutTest& t) { t.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 0x3); },
       {{"psk:DocumentCoverFrontSource", "Plain"}, {"psk:JobPrimaryCoverFrontSource", "Plain"}}},
      {"covers off", [](PageLayoutTest& t) { t.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 0x6); }, {}},
      {"back cover of a newer model from its own words",
       [](PageLayoutTest& t) {
         // These image words are what makes the back cover read BackCover. In the row with 0x5 on
         // the unchanged model the back simply repeats the front's medium. The image is handed
         // over again once all three words are in.
         t.model.image.Put<DWORD>(t.model.header + 194, 3u << 5);
         t.model.image.Put<DWORD>(t.model.header + 198, 1u << 30);
         t.model.image.Put<WORD>(t.model.header + 250, 62);
         t.pd.UseImage(t.model.image);
         t.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 0x5);
         t.Main<WORD>(offsetof(PDMAIN, Cover.wMediaType), static_cast<WORD>((2 << 1) | 1));
         t.Main<WORD>(offsetof(PDMAIN, BackCover.wMediaType), static_cast<WORD>((257 << 1) | 1));  // bond
       },
       {{"psk:DocumentCoverFrontSource", "Transparency"},
        {"psk:JobPrimaryCoverFrontSource", "Transparency"},
        {"psk:DocumentCoverBackSource", "Bond"},
        {"psk:JobPrimaryCoverBackSource", "Bond"}}},
      // The insert's media-type word keeps its flag in bit 1.
      {"page insert by media type and its list",
       [](PageLayoutTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, Insert.dwFlags), 1);
         // The value starts at bit 2 here, so 2 is stored as (2 << 2) | 2 = 10. The source word of
         // the next row keeps the usual packing with its flag in bit 0.
         t.Main<WORD>(offsetof(PDMAIN, Insert.wMediaType), static_cast<WORD>((2 << 2) | 2));
         // The 1 is dropped and the rest keep their stored order, 5 before 2, so the list is
         // filtered but not sorted.
         const WORD pages[] = {5, 1, 2, 3};
         for (int i = 0; i < 4; ++i) t.Main<WORD>(offsetof(PDMAIN, wInsertPages) + 2 * i, pages[i]);
       },
       {{"ns0000:JobPageInsertMedia", "Transparency"}, {"ns0000:JobPageInsertPageDescription", "5,2,3"}}},
      {"page insert list from 3 with bits 2 and 3 of +124",
       [](PageLayoutTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, Insert.dwFlags), 1);
         // These two bits raise the lowest page accepted from 2 to 3, so the same four entries
         // shrink to 5,3.
         t.Main<DWORD>(offsetof(PDMAIN, Cover.dwPrintSides), 0xC);
         t.Main<WORD>(offsetof(PDMAIN, Insert.wSource), static_cast<WORD>((5 << 1) | 1));
         const WORD pages[] = {5, 1, 2, 3};
         for (int i = 0; i < 4; ++i) t.Main<WORD>(offsetof(PDMAIN, wInsertPages) + 2 * i, pages[i]);
       },
       {{"ns0000:JobPageInsertMedia", "Envelope"}, {"ns0000:JobPageInsertPageDescription", "5,3"}}},
      {"chapter list up to 999",
       [](PageLayoutTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, ChapterInsert.dwFlags), 1);
         // Here 1 is accepted, unlike in the page list. 1000 is left out without ending the list,
         // as the 4 behind it still appears.
         const WORD pages[] = {1, 999, 1000, 4};
         for (int i = 0; i < 4; ++i) t.Main<WORD>(offsetof(PDMAIN, ChapterInsert.wPages) + 2 * i, pages[i]);
         // The hundredth entry sits behind a run of unset ones and is still expected, so empty
         // entries are skipped and do not terminate the list.
         t.Main<WORD>(offsetof(PDMAIN, ChapterInsert.wPages[99]), 7);
       },
       {{"ns0000:JobChapterPageInsertPageDescription", "1,999,4,7"}}},
      {"interleaving by source",
       [](PageLayoutTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 1);
         t.Main<WORD>(offsetof(PDMAIN, Interleave.wSource), static_cast<WORD>((4 << 1) | 1));
       },
       {{"ns0000:JobTransparencyInterleavingMedia", "Manual"}}},
      {"poster overlap",
       [](PageLayoutTest& t) {
         // Behind a watermark block that is off.
         t.AddBlock(kWatermarkAt, kBlockIdWatermark, kWatermarkBlockSize);
         t.AddBlock(kPosterAt, kBlockIdPoster, kPosterBlockSize);
         t.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 28);
         // This field decides whether the overlap is written; the next row stores the same 250
         // without it and expects nothing.
         t.Put<DWORD>(kPosterAt + 16, 1);
         t.Put<int32_t>(kPosterAt + 296, 250);
       },
       {{"ns0000:PagePosterOverlapEdgesSize", "250"}}},
      {"poster without overlap edges",
       [](PageLayoutTest& t) {
         // Behind a watermark block that is off.
         t.AddBlock(kWatermarkAt, kBlockIdWatermark, kWatermarkBlockSize);
         t.AddBlock(kPosterAt, kBlockIdPoster, kPosterBlockSize);
         t.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 28);
         t.Put<int32_t>(kPosterAt + 296, 250);
       },
       {}},
  };
  RunCases(*this, cases);
}

// The watermark names Arial while the expected extents are measured on Liberation Sans, so the
// text rows need a system where Arial resolves to that family.
TEST_F(PageLayoutTest, WatermarkParameters) {
  // 36 points at 960 units an inch: 480 pixels an em.
  const SIZE regular = FreeTypeExtent("Liberation Sans", false, u"DRAFT", 480);
  const SIZE bold = FreeTypeExtent("Liberation Sans", true, u"DRAFT", 480);
  ASSERT_GT(regular.cx, 0);
  // Guards the bold row: if fontconfig gave the same face for both weights, that row could not
  // tell whether the weight was taken into account.
  ASSERT_GT(bold.cx, regular.cx);
  const int pw = 210000, ph = 297000;  // the A4 record, no margins
  auto text = [](PageLayoutTest& t) {
    t.TextWatermark("Arial", 36, u"DRAFT");
    // The colour is stored as a COLORREF, with red in the lowest byte: 0x40 red, 0x80 green, 0xFF
    // blue. The ticket wants alpha, red, green, blue, hence #FF4080FF.
    t.Wm<DWORD>(276, 0x00FF8040);
    t.Wm<int16_t>(290, 45);
    t.Wm<int16_t>(292, 2);
    t.Wm<int16_t>(294, 12);
  };
  const std::vector<Case> cases = {
      {"no watermark block", [](PageLayoutTest&) {}, {}},
      {"watermark off",
       [&](PageLayoutTest& t) {
         text(t);
         // Has to follow text(t), which switches the watermark on through the same field.
         t.Wm<DWORD>(20, 0);
       },
       {}},
      {"centred text", text,
       {{"psk:PageWatermarkOriginWidth", std::to_string(Position(pw, 0, regular.cx))},
        {"psk:PageWatermarkOriginHeight", std::to_string(Position(ph, 0, regular.cy))},
        {"psk:PageWatermarkTextColor", "#FF4080FF"},
        {"psk:PageWatermarkTextFontSize", "36"},
        {"psk:PageWatermarkTextText", "DRAFT"},
        {"psk:PageWatermarkTransparency", "50"},
        {"psk:PageWatermarkTextAngle", "45"},
        {"ns0000:PageWatermarkTextFontName", "Arial"},
        {"ns0000:PageWatermarkTextFontStyle", "Regular"},
        {"ns0000:PageWatermarkTextCount", "2"},
        {"ns0000:PageWatermarkTextCountSize", "12"}}},
      {"bold text moved, on specified pages",
       [&](PageLayoutTest& t) {
         text(t);
         t.Wm<DWORD>(280, 4);
         // Percentages of the printable size: 10 percent of 210000 moves the origin by 21000, and
         // the -25 below moves it by -74250 of 297000.
         t.Wm<int16_t>(286, 10);
         t.Wm<int16_t>(288, -25);
         // The page list is written only in this row, where the value 3 is set; the centred row
         // leaves the field alone and expects no range.
         t.Wm<DWORD>(16, 3);
         std::strcpy(reinterpret_cast<char*>(t.At(kWatermarkAt + 104)), "1-3,7");
       },
       {{"psk:PageWatermarkOriginWidth", std::to_string(Position(pw, 10, bold.cx))},
        {"psk:PageWatermarkOriginHeight", std::to_string(Position(ph, -25, bold.cy))},
        {"psk:PageWatermarkTextColor", "#FF4080FF"},
        {"psk:PageWatermarkTextFontSize", "36"},
        {"psk:PageWatermarkTextText", "DRAFT"},
        {"psk:PageWatermarkTransparency", "50"},
        {"psk:PageWatermarkTextAngle", "45"},
        {"ns0000:PageWatermarkTextFontName", "Arial"},
        {"ns0000:PageWatermarkTextFontStyle", "Bold"},
        {"ns0000:PageWatermarkTextCount", "2"},
        {"ns0000:PageWatermarkTextCountSize", "12"},
        {"ns0000:PageWatermarkPageRange", "1-3,7"}}},
      {"image watermark keeps its stored position",
       [](PageLayoutTest& t) {
         t.AddBlock(kWatermarkAt, kBlockIdWatermark, kWatermarkBlockSize);
         t.Wm<DWORD>(20, 1);
         // Marks the watermark as an image. Positions are then copied as stored, -40 and 33, with
         // no printable size or extent involved, and none of the text or font parameters is
         // expected.
         t.Wm<BYTE>(298, 1);
         t.Wm<int16_t>(286, -40);
         t.Wm<int16_t>(288, 33);
         t.Wm<int16_t>(290, 30);
         const std::u16string path = u"C:\\Marks\\logo.bmp";
         std::memcpy(t.At(kWatermarkAt + 300), path.data(), 2 * path.size());
         t.Wm<DWORD>(820, 1);
         t.Wm<DWORD>(824, 120);
         t.Wm<BYTE>(828, 1);
         // The stored value is the complement of the one in the ticket: 100 - 30 = 70. The text
         // rows set nothing here and expect 50.
         t.Wm<DWORD>(832, 30);
       },
       {{"psk:PageWatermarkOriginWidth", "-40"},
        {"psk:PageWatermarkOriginHeight", "33"},
        {"psk:PageWatermarkTransparency", "70"},
        {"psk:PageWatermarkTextAngle", "30"},
        {"ns0000:PageWatermarkBitmapFilePath", "C:\\Marks\\logo.bmp"},
        {"ns0000:PageWatermarkBitmapColor", "Color"},
        {"ns0000:PageWatermarkScaleOption", "AutoFit"},
        {"ns0000:PageWatermarkBitmapScaleValue", "120"}}},
  };
  RunCases(*this, cases);
}

// An A3 record without a printable area leaves the fit at 100 percent
// instead of dividing by zero.
TEST_F(PageLayoutTest, ScalingOnA3WithoutPrintableAreaKeepsTheScale) {
  ScaleOnA3(0, 0, 0);
  const M got = Convert();
  // A fit of 100 percent leaves 80 x 100 / 100 = 80.
  EXPECT_EQ(got.at("psk:PageScalingScaleWidth"), "80");
  EXPECT_EQ(got.at("psk:PageScalingScaleHeight"), "80");
}

// Under operating-system code 18 the stored text size stands in for the
// measurement; a custom paper gives the printable size from +320/+324 less
// 8400; negative positions round away from zero.
TEST_F(PageLayoutTest, WatermarkPositionFromTheStoredSizeAndCustomPaper) {
  // Each row is worked by the same formula as Position. For the user size, 201600 / 2 + 20 percent
  // of 201600 = 100800 + 40320 = 141120. Either DMPAPER_USER or index 1 makes the custom
  // destination paper count.
  struct PositionCase {
    const char* name;
    SHORT paper;
    WORD index;
    DWORD paperWidth, paperLength, unit;  // the custom destination paper
    int16_t px, py;
    // The stored extent is in 1/960 inch. A zero extent subtracts nothing, so those rows would
    // fail if DRAFT were measured after all.
    int32_t sw, sh;
    const char *width, *height;
  };
  // Tenths of a millimetre: 2100 x 2970 gives 201600 x 288600.
  // Thousandths of an inch: 8500 x 11000 gives 207500 x 271000.
  const PositionCase cases[] = {
      {"A4 record", DMPAPER_A4, 0, 0, 0, 0, 0, 0, 1000, 2000, "91771", "122042"},
      {"user size, tenths", DMPAPER_USER, 0, 2100, 2970, 2, 20, 0, 0, 0, "141120", "144300"},
      {"custom index, inches", DMPAPER_A4, 1, 8500, 11000, 0, -50, 50, 0, 0, "0", "271000"},
      // No printable size (8.4 mm less 8400 micrometres): -3 x 13.229167 =
      // -39.69 becomes -40.
      {"no printable size", DMPAPER_A4, 1, 84, 84, 2, 0, 0, 3, 1, "-40", "-13"},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    model.Build(pd);
    // Set after Build and before Convert; the text and font below are filled in as usual although
    // their measured size should play no part.
    pd.os = 18;
    TextWatermark("Arial", 36, u"DRAFT");
    Dm()->dmPaperSize = c.paper;
    Main<WORD>(offsetof(PDMAIN, Paper.wDestPaperSizeIdx), c.index);
    Main<DWORD>(offsetof(PDMAIN, DestCustomPaper.dwWidth), c.paperWidth);
    Main<DWORD>(offsetof(PDMAIN, DestCustomPaper.dwLength), c.paperLength);
    Main<DWORD>(offsetof(PDMAIN, DestCustomPaper.dwUnit), c.unit);
    Main<int32_t>(offsetof(PDMAIN, nWatermarkTextWidth), c.sw);
    Main<int32_t>(offsetof(PDMAIN, nWatermarkTextHeight), c.sh);
    Wm<int16_t>(286, c.px);
    Wm<int16_t>(288, c.py);
    const M got = Convert();
    EXPECT_EQ(got.at("psk:PageWatermarkOriginWidth"), c.width);
    EXPECT_EQ(got.at("psk:PageWatermarkOriginHeight"), c.height);
  }
}

// Texts and names stay within their fields: an unterminated 40-character
// text, a 40-byte face name and page list without terminator.
TEST_F(PageLayoutTest, WatermarkTextsAreCutToTheirFields) {
  // Only the header, the switch and the size of this call survive; text and face are overwritten
  // below, so the call has to come first.
  TextWatermark("", 12, u"");
  // Fills bytes 156 to 235 completely, so the face name begins straight after the last character
  // with no zero between them.
  for (int i = 0; i < 40; ++i) Wm<WCHAR>(156 + 2 * i, static_cast<WCHAR>(u'A' + i % 26));
  std::memset(At(kWatermarkAt + 236), 'F', 40);
  Wm<DWORD>(16, 3);
  std::memset(At(kWatermarkAt + 104), '9', 40);
  // Non-zero bytes directly behind the list, so reading past its 40 bytes would add an X to the
  // range.
  std::memset(At(kWatermarkAt + 144), 'X', 4);  // the word after the page list
  // Its three low bytes are the letter A, so reading beyond the face name would append AAA to the
  // run of F. The same value also has to come out as the colour, #FF414141.
  Wm<DWORD>(276, 0x00414141);                    // the colour right after the face name
  const M got = Convert();
  EXPECT_EQ(got.at("psk:PageWatermarkTextText").size(), 40u);
  EXPECT_EQ(got.at("ns0000:PageWatermarkTextFontName"), std::string(40, 'F'));
  EXPECT_EQ(got.at("ns0000:PageWatermarkPageRange"), std::string(40, '9'));
  EXPECT_EQ(got.at("psk:PageWatermarkTextColor"), "#FF414141");
}

}  // namespace
