// The option writers of the page and job basics and of finishing and page
// decoration: DEVMODE fields in, the option word of each Feature out, over a
// base document that offers every word of the vocabulary.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../../uifeat/tests/values_printer_data.h"
#include "dm2pt.h"
#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "model_flag_words_support.h"
#include "platform/settings.h"
#include "pt_test_support.h"
#include "pt_xml_handler.h"

using namespace pttest;

namespace {

// The element is left open on purpose: a base appends its Features to this string and must close
// psf:PrintCapabilities itself. The ns0000 prefix is bound to the private namespace, so a word
// such as ns0000:Cassette2 in the tables below is a private one, while psk words belong to the
// public keywords.
const std::string kRootOpen = std::string("<psf:PrintCapabilities xmlns:psf='") + zv::Utf16ToUtf8(kPsf) +
                              "' xmlns:psk='" + zv::Utf16ToUtf8(kPsk) + "' xmlns:ns0000='" + zv::Utf16ToUtf8(kPriv) +
                              "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                              "xmlns:xsd='http://www.w3.org/2001/XMLSchema'>";

// The three arguments are pasted in unescaped, so they must not contain quotes or markup
// characters. The type is completed to an XML Schema name: "integer" gives xsi:type='xsd:integer',
// which relies on the xsi and xsd prefixes declared by kRootOpen.
std::string Scored(const std::string& name, const std::string& type, const std::string& value) {
  return "<psf:ScoredProperty name='" + name + "'><psf:Value xsi:type='xsd:" + type + "'>" + value +
         "</psf:Value></psf:ScoredProperty>";
}
// The inner argument is raw XML placed inside the Option, normally the result of Scored; left
// empty, it gives an Option without properties.
std::string Opt(const std::string& name, const std::string& inner = "") {
  return "<psf:Option name='" + name + "'>" + inner + "</psf:Option>";
}
// The extra argument is raw XML that lands behind the options but still inside the Feature, which
// is how nested sub-Features are made. The words get options without properties, so a Feature
// whose options need ScoredProperties is put together by hand with Opt instead.
std::string Feat(const std::string& name, std::initializer_list<const char*> words, const std::string& extra = "") {
  std::string s = "<psf:Feature name='" + name + "'>";
  for (const char* w : words) s += Opt(w);
  return s + extra + "</psf:Feature>";
}

// Every option word of the writers (test data, from the vocabulary).
std::string VocabularyBase() {
  // The conversion can choose only what a base offers, so a word missing here turns the expected
  // option of a row into "" or into a fallback. Some rows depend on such gaps, for example N-up 3
  // and a poster of 2 sheets; adding those words here would break them.
  std::string b = kRootOpen;
  b += Feat("psk:JobCollateAllDocuments", {"psk:Uncollated", "psk:Collated"});
  // The value 99 is a marker that no case expects. ColourOptionCarriesTheBitDepths asks for 24 in
  // its place, so a converter that copies the option without replacing the property is caught.
  b += "<psf:Feature name='psk:PageOutputColor'>" + Opt("psk:Monochrome") +
       Opt("psk:Color", Scored("psk:DriverBitsPerPixel", "integer", "99")) + "</psf:Feature>";
  // The "X" texts are markers in the same way: the last part of the duplex test expects Manual and
  // Print instead. The short-edge option carries both properties, the long-edge one just
  // DuplexMode, so the replacement of the instruction can be checked on the short edge alone.
  b += "<psf:Feature name='psk:JobDuplexAllDocumentsContiguously'>" + Opt("psk:OneSided") +
       Opt("psk:TwoSidedShortEdge", Scored("psk:DuplexMode", "string", "X") +
                                         Scored("ns0000:ManualDuplexInstruction", "string", "X")) +
       Opt("psk:TwoSidedLongEdge", Scored("psk:DuplexMode", "string", "X")) + "</psf:Feature>";
  b += Feat("psk:PageICMRenderingIntent",
            {"psk:AbsoluteColorimetric", "psk:RelativeColorimetric", "psk:Photographs", "psk:BusinessGraphics"});
  b += Feat("psk:PageColorManagement", {"psk:None", "psk:Device", "psk:Driver", "psk:System"});
  b += Feat("psk:PageInputBin", {"psk:Cassette", "psk:Manual", "psk:AutoSelect", "ns0000:Cassette2"});
  b += Feat("psk:PageMediaType", {"psk:Plain", "psk:AutoSelect", "ns0000:Recycled"});
  b += Feat("psk:PageOrientation", {"psk:Landscape", "psk:Portrait", "psk:ReverseLandscape", "psk:ReversePortrait"});
  // The digits of a CustomPaper word are the stored paper's number in hexadecimal: 00A is stored
  // paper 10. Only 000 and 00A are offered, so that another stored paper, such as 004, exercises
  // the fallback.
  b += Feat("psk:PageMediaSize", {"psk:ISOA4", "psk:NorthAmericaLetter", "psk:ISOA3", "psk:CustomMediaSize",
                                  "ns0000:CustomPaper000", "ns0000:CustomPaper00A"});
  // Both options are public words with a ResolutionX value, and no private resolution word is
  // offered, so the choice here has to go by the number. The private words get a base of their own
  // in ResolutionByConversionKind.
  b += "<psf:Feature name='psk:PageResolution'>" + Opt("psk:R600", Scored("psk:ResolutionX", "integer", "600")) +
       Opt("psk:R300", Scored("psk:ResolutionX", "integer", "300")) + "</psf:Feature>";
  b += Feat("psk:PageScaling",
            {"psk:Custom", "psk:FitApplicationMediaSizeToPageMediaSize", "psk:CustomSquare", "psk:None"});
  b += Feat("psk:PageTrueTypeFontMode", {"psk:Automatic", "psk:DownloadAsOutlineFont", "psk:DownloadAsRasterFont",
                                         "psk:DownloadAsNativeTrueTypeFont"});
  b += Feat("psk:PageDeviceFontSubstitution", {"psk:On", "psk:Off"});
  // Two ways to name a bin are offered: an option that carries its code in BinValue, here 15, and
  // a word built for a mailbox. The output bin rows take one each.
  b += "<psf:Feature name='psk:PageOutputBin'>" + Opt("ns0000:ByValue", Scored("ns0000:BinValue", "integer", "15")) +
       Opt("ns0000:DestMailbox2FD3") + Opt("ns0000:DestPrinterDefault") + "</psf:Feature>";
  // The direction and border Features are nested in the N-up Feature. Their rows therefore set one
  // page per sheet, a count that has an option here (N1).
  b += "<psf:Feature name='psk:JobNUpAllDocumentsContiguously'>";
  for (const char* n : {"1", "2", "4"}) b += Opt(std::string("psk:N") + n, Scored("psk:PagesPerSheet", "integer", n));
  b += Feat("psk:PresentationDirection", {"ns0000:Auto", "psk:RightBottom", "psk:BottomRight", "psk:LeftBottom",
                                          "psk:BottomLeft", "psk:RightTop", "psk:TopRight", "psk:LeftTop",
                                          "psk:TopLeft"});
  b += Feat("ns0000:BorderStyle", {"ns0000:Line", "psk:None"});
  b += "</psf:Feature>";
  b += Feat("psk:JobPageOrder", {"psk:Standard", "psk:Reverse"});
  b += Feat("psk:PageMirrorImage", {"psk:MirrorImageHeight", "psk:None"});
  b += Feat("psk:PageNegativeImage", {"psk:Negative", "psk:None"});
  b += Feat("psk:JobOutputOptimization", {"psk:OptimizeForSpeed", "psk:OptimizeForPortability"});
  // Finishing and decoration.
  b += "<psf:Feature name='psk:JobStapleAllDocuments'>";
  // The capacity 7 is a marker. The sheet capacity test expects 50, 30 or 0 and exactly one
  // property, which shows that the value was replaced and not added next to the old one. psk:None
  // is written without the property.
  for (const char* w : {"psk:StapleTopLeft", "psk:StapleTopRight", "psk:StapleBottomLeft", "psk:StapleBottomRight",
                        "psk:StapleDualLeft", "psk:StapleDualRight", "psk:StapleDualTop", "psk:StapleDualBottom",
                        "psk:SaddleStitch", "ns0000:StapleDual"})
    b += Opt(w, Scored("psk:SheetCapacity", "integer", "7"));
  b += Opt("psk:None") + "</psf:Feature>";
  b += Feat("psk:JobHolePunch",
            {"psk:None", "psk:LeftEdge", "psk:RightEdge", "psk:TopEdge", "psk:BottomEdge", "ns0000:On"},
            Feat("ns0000:HoleCount", {"psk:None", "ns0000:TwoHole", "ns0000:ThreeHole", "ns0000:FourHole"}));
  b += Feat("psk:JobBindAllDocuments", {"psk:Booklet", "psk:BindLeft", "psk:None"},
            Feat("ns0000:JobBindAllDocumentsFeedingEdge", {"psk:BindBottom", "psk:BindLeft", "psk:BindRight",
                                                            "psk:BindTop", "ns0000:MixedFeeding", "psk:None"}));
  b += Feat("ns0000:JobFold", {"psk:Off", "ns0000:BiFold", "ns0000:TriFold"},
            Feat("ns0000:JobFoldFace", {"psk:Off", "ns0000:FaceOutside", "ns0000:FaceInside"}) +
                Feat("ns0000:JobFoldOrder", {"psk:Off", "ns0000:RightUp", "ns0000:LeftUp"}));
  // With auto, this braced list becomes a std::initializer_list of const char*, the type Feat
  // takes. Its array lives as long as the variable, so the same list can serve both cover
  // Features.
  const auto covers = {"psk:NoCover", "psk:PrintFront", "psk:PrintBack", "psk:PrintBoth", "psk:BlankCover"};
  b += Feat("psk:DocumentCoverFront", covers);
  b += Feat("psk:DocumentCoverBack", covers);
  b += Feat("ns0000:JobPageInsert", {"ns0000:NoPageInsert", "ns0000:BlankPageInsert", "ns0000:PrintFront",
                                      "ns0000:PrintBack", "ns0000:PrintBoth"});
  b += Feat("ns0000:JobTransparencyInterleaving",
            {"ns0000:NoInterleaving", "ns0000:BlankInterleaving", "ns0000:PrintBacking"});
  b += Feat("ns0000:JobSeparation", {"psk:Off", "ns0000:Offset", "ns0000:Rotate"});
  b += "<psf:Feature name='psk:PagePoster'>";
  // Poster sizes 1, 4 and 9 are offered and 2 is not, which the row "poster of 2: not offered"
  // relies on.
  for (const char* n : {"1", "4", "9"}) b += Opt(std::string("psk:S") + n, Scored("psk:SheetsPerPage", "integer", n));
  b += Feat("ns0000:PrintFormat", {"ns0000:PosterPages", "ns0000:ProofSheet", "ns0000:PosterAndProof"});
  b += Feat("ns0000:OverlapEdges", {"psk:On", "psk:Off"});
  b += Feat("ns0000:CropMarks", {"psk:On", "psk:Off"});
  b += Feat("ns0000:AssemblyMarks", {"psk:On", "psk:Off"});
  b += "</psf:Feature>";
  // Layering offers psk:Overlay alone, so its rows can tell just between that word and no option
  // at all.
  b += Feat("psk:PageWatermark", {"psk:None", "psk:Text", "ns0000:BitmapGraphic"},
            Feat("psk:Layering", {"psk:Overlay"}) + Feat("ns0000:PrintOnCover", {"psk:On", "psk:Off"}) +
                Feat("ns0000:PageWatermarkPageSelection",
                     {"psk:None", "ns0000:AllPages", "ns0000:FirstPageOnly", "ns0000:ExceptFirstPage",
                      "ns0000:OnlyOnSpecifiedPages"}));
  // Closes the root that kRootOpen left open; without it the base would not parse.
  return b + "</psf:PrintCapabilities>";
}

class NamedPrinterData : public ValuesPrinterData {
 public:
  // GetDriverName returns a pointer into this string, so a new name has to be set before the
  // converter reads it, and assigning again can leave an earlier pointer dangling. The universal
  // driver test replaces the name to reach the behaviour that depends on it.
  std::u16string driverName = u"ZV Test Driver";
  // No case in these tests turns this on, so the code under test sees a model without the
  // capability throughout.
  bool capability = false;
  LPCWSTR GetDriverName() override { return driverName.c_str(); }
  bool CheckModelCapability() override { return capability; }
};

// What a case changes: the model before it is built, then the DEVMODE,
// pdMain and the setup record.
struct Env {
  // The members refer to locals of Convert and to the DEVMODE buffer, so an Env must not outlive
  // the call of its tweak.
  Model& model;
  NamedPrinterData& pd;
  DEVMODEW* dm;
  BYTE* main;
  // This pointer and the poster one address the start of the block, where its PrivateBlockHeader
  // lies. Offsets given to Wm and Poster therefore count from the header, and a small offset would
  // overwrite it.
  BYTE* watermark;
  BYTE* poster;
  // The width of the write comes from T alone, so callers name it: Main<WORD> writes two bytes,
  // Main<DWORD> four. The whole field is replaced and nothing is OR-ed in; setting dwFlags to 0x80
  // clears its other flags. Going through memcpy also keeps writes to unaligned offsets valid.
  template <typename T>
  void Main(size_t at, T v) {
    std::memcpy(main + at, &v, sizeof v);
  }
  template <typename T>
  void Wm(size_t at, T v) {
    std::memcpy(watermark + at, &v, sizeof v);
  }
  template <typename T>
  void Poster(size_t at, T v) {
    std::memcpy(poster + at, &v, sizeof v);
  }
};
using ModelTweak = std::function<void(Model&, mdtest::ModelImage&)>;
using Tweak = std::function<void(Env&)>;

// One table case. A null tweak leaves the DEVMODE as Convert builds it, and a null modelTweak
// keeps the standard model. The option is compared with the result of Chosen, where "" covers both
// a Feature that is absent and one that has no Option.
struct Row {
  const char* what;
  const char* feature;  // the Feature's name in the ticket (XPath of its name)
  const char* option;   // the option chosen, "" for a Feature left out
  Tweak tweak;
  ModelTweak modelTweak = nullptr;
};

class DM2PTWritersTest : public ::testing::Test {
 protected:
  // SUCCEEDED also accepts S_FALSE, which COM returns when the thread is already initialised; such
  // a call still has to be balanced by CoUninitialize.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  // The COM documents are locals of the test bodies and are released before this runs, which
  // matters because no interface may be used after COM is shut down.
  void TearDown() override { CoUninitialize(); }

  // Builds the printer and the DEVMODE (with a watermark and a poster block
  // behind pdMain), applies the case and converts against the base.
  std::string Convert(const Tweak& tweak, const ModelTweak& modelTweak, const std::string& base,
                      IXMLDOMDocument2** ppTicket = nullptr, std::vector<BYTE>* pAfter = nullptr) {
    // The order here counts: the block headers go into the DEVMODE, the model is built, the model
    // tweak changes the image, and last the case's tweak writes its fields. A later step would
    // overwrite what an earlier one stored in the same place.
    Model model;
    NamedPrinterData pd;
    model.devmode = mdtest::MakeDevMode(9);
    // The private blocks lie one behind the other after the public part: main, watermark, poster.
    // Each offset is the previous one plus the size of the block before it, so the DEVMODE buffer
    // must reach to the end of the poster block.
    const size_t wmAt = kDevModeWPublicSize + kMainBlockSize, posterAt = wmAt + kWatermarkBlockSize;
    // The size in the header is that of the whole block including the header, as the next block
    // starts exactly that far behind this one.
    PrivateBlockHeader wm{kPrivateBlockSignature, kBlockIdWatermark, 0, kPrivateBlockVersion, 0, kWatermarkBlockSize};
    PrivateBlockHeader poster{kPrivateBlockSignature, kBlockIdPoster, 0, kPrivateBlockVersion, 0, kPosterBlockSize};
    std::memcpy(model.devmode.data() + wmAt, &wm, sizeof wm);
    std::memcpy(model.devmode.data() + posterAt, &poster, sizeof poster);
    if (modelTweak) {
      // The tweak adds records after the standard ones.
      model.Build(pd);
      // The model tweak runs after Build since it needs what Build has laid out: the offset
      // m.header and the records already in the image. The changed image is then handed to the
      // printer data again.
      modelTweak(model, model.image);
      pd.UseImage(model.image);
    } else {
      model.Build(pd);
    }
    // The DEVMODE is taken back from the printer data, not from the local vector, so that the
    // tweaks write to the same bytes the converter is given.
    DEVMODEW* dm = pd.GetDevModeW();
    BYTE* bytes = reinterpret_cast<BYTE*>(dm);
    Env env{model, pd, dm, reinterpret_cast<BYTE*>(pd.GetMainPrivateData()), bytes + wmAt, bytes + posterAt};
    if (tweak) tweak(env);
    ComPtr<IXMLDOMDocument2> baseDoc = Load(base);
    // The ticket starts as a bare root, so a Feature found in it afterwards was put there by the
    // converter.
    ComPtr<IXMLDOMDocument2> ticket = Load("<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "' version='1'/>");
    IZvDM2PT conv(&pd);
    // EXPECT is used because the fatal ASSERT macros return without a value and so do not compile
    // in a function that returns a string. A failed conversion is reported and the rest still
    // runs.
    EXPECT_EQ(conv.DevModeToPrintTicket(kDevModeWSize, dm, ticket.Get(), baseDoc.Get()), S_OK);
    const std::string xml = Xml(ticket.Get());
    // The judge answers with an empty string when it has nothing to report. As it sits in Convert,
    // each table row also has its complete ticket judged, not just the one Feature it names.
    EXPECT_EQ(ptjudge::Judge(xml), "") << xml;
    // The conversion may change the DEVMODE it reads, as the duplex default shows, and the buffer
    // does not outlive this function. A caller that wants the state afterwards therefore gets a
    // copy.
    if (pAfter) pAfter->assign(bytes, bytes + kDevModeWSize);
    // The local ComPtr releases its reference on return, so the caller's pointer needs one of its
    // own. The callers pass the address of a ComPtr, which then gives that reference back.
    if (ppTicket) {
      *ppTicket = ticket.Get();
      ticket->AddRef();
    }
    return xml;
  }

  static std::string Chosen(IXMLDOMDocument2* ticket, const std::string& feature) {
    // The count itself is dropped, so the call matters only for its effect on the document. MSXML
    // resolves a prefix such as psf in a query through the document's SelectionNamespaces
    // property, and nothing else in this function sets it.
    Count(ticket, "/");
    ComPtr<IXMLDOMNode> node;
    // The double slash finds the Feature at any depth, so nested ones such as
    // psk:PresentationDirection work too. The single step to Option keeps the options of a nested
    // Feature from being taken for those of its parent. Names are compared as text, prefix
    // included, and the first match in document order wins.
    const std::u16string q = zv::Utf8ToUtf16("//psf:Feature[@name='" + feature + "']/psf:Option/@name");
    // A query without a match returns S_FALSE, not an error code, hence the comparison with S_OK
    // instead of a test with FAILED.
    if (ticket->selectSingleNode(Bstr(q), &node) != S_OK || !node) return "";
    Bstr text;
    node->get_text(text.Out());
    return zv::Utf16ToUtf8(text.View());
  }

  // The base is built once as text, but each row gets a new model, DEVMODE and ticket from
  // Convert, so rows cannot influence each other and may be reordered. A failing row is reported
  // by its label and the others still run.
  void RunRows(const std::vector<Row>& rows) {
    const std::string base = VocabularyBase();
    for (const Row& r : rows) {
      ComPtr<IXMLDOMDocument2> ticket;
      const std::string xml = Convert(r.tweak, r.modelTweak, base, &ticket);
      EXPECT_EQ(Chosen(ticket.Get(), r.feature), r.option) << r.what;
    }
  }
};

// Model header words of the small model.
void H(mdtest::ModelImage& im, size_t header, size_t at, DWORD v) { im.Put<DWORD>(header + at, v); }

TEST_F(DM2PTWritersTest, BasicWritersChooseTheirWords) {
  // H stores a complete DWORD, so this replaces the whole word at +190 by 0x1 instead of adding
  // bit 0 to what the model had there.
  const ModelTweak colourModel = [](Model& m, mdtest::ModelImage& im) { H(im, m.header, 190, 0x1); };
  const std::vector<Row> rows = {
      // Collation: dmCollate, or pdMain bit 7 when the driver collates.
      {"collate 1", "psk:JobCollateAllDocuments", "psk:Collated", [](Env& e) { e.dm->dmCollate = 1; }},
      {"collate 0", "psk:JobCollateAllDocuments", "psk:Uncollated", [](Env& e) { e.dm->dmCollate = 0; }},
      {"driver collates, bit 7 clear", "psk:JobCollateAllDocuments", "psk:Uncollated",
       [](Env& e) {
         // dmCollate is set against the expected word on purpose. With bit 12 of dwOptionFlags
         // set, pdMain decides, and a converter that still read dmCollate would answer Collated
         // and fail the row.
         e.dm->dmCollate = 1;
         e.pd.setup.dwOptionFlags |= 1u << 12;
       }},
      {"driver collates, bit 7 set", "psk:JobCollateAllDocuments", "psk:Collated",
       [](Env& e) {
         // The mirror image of the row before: dmCollate says no, bit 7 of pdMain (0x80) says yes,
         // and the result must be Collated.
         e.dm->dmCollate = 0;
         e.pd.setup.dwOptionFlags |= 1u << 12;
         e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 0x80);
       }},
      // Colour: a model without colour is monochrome.
      {"mono model", "psk:PageOutputColor", "psk:Monochrome", nullptr},
      {"colour", "psk:PageOutputColor", "psk:Color", nullptr, colourModel},
      {"colour mode 2", "psk:PageOutputColor", "psk:Monochrome", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Color.wColorMode), 2); }, colourModel},
      // Rendering intent and colour management.
      {"intent 1", "psk:PageICMRenderingIntent", "psk:BusinessGraphics", [](Env& e) { e.dm->dmICMIntent = 1; }},
      {"intent 2", "psk:PageICMRenderingIntent", "psk:Photographs", [](Env& e) { e.dm->dmICMIntent = 2; }},
      {"intent 4", "psk:PageICMRenderingIntent", "psk:AbsoluteColorimetric", [](Env& e) { e.dm->dmICMIntent = 4; }},
      {"intent 3", "psk:PageICMRenderingIntent", "psk:RelativeColorimetric", [](Env& e) { e.dm->dmICMIntent = 3; }},
      {"icm 2", "psk:PageColorManagement", "psk:System", [](Env& e) { e.dm->dmICMMethod = 2; }},
      {"icm 3", "psk:PageColorManagement", "psk:Driver", [](Env& e) { e.dm->dmICMMethod = 3; }},
      {"icm 4", "psk:PageColorManagement", "psk:Device", [](Env& e) { e.dm->dmICMMethod = 4; }},
      {"icm 1", "psk:PageColorManagement", "psk:None", [](Env& e) { e.dm->dmICMMethod = 1; }},
      // Source and media type through the shared mappings.
      {"source 4", "psk:PageInputBin", "psk:Manual", [](Env& e) { e.dm->dmDefaultSource = 4; }},
      {"source 3", "psk:PageInputBin", "ns0000:Cassette2", [](Env& e) { e.dm->dmDefaultSource = 3; }},
      {"media 1", "psk:PageMediaType", "psk:Plain", [](Env& e) { e.dm->dmMediaType = 1; }},
      {"media 258", "psk:PageMediaType", "ns0000:Recycled", [](Env& e) { e.dm->dmMediaType = 258; }},
      // Orientation with the rotated bit.
      {"portrait", "psk:PageOrientation", "psk:Portrait", [](Env& e) { e.dm->dmOrientation = 1; }},
      {"landscape", "psk:PageOrientation", "psk:Landscape", [](Env& e) { e.dm->dmOrientation = 2; }},
      {"reverse portrait", "psk:PageOrientation", "psk:ReversePortrait",
       [](Env& e) {
         e.dm->dmOrientation = 1;
         // Bit 2 of dwFlags (0x4) turns the word into its reverse form. Orientation 1 gives
         // Portrait without it and ReversePortrait with it; the landscape pair works alike.
         e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 0x4);
       }},
      {"reverse landscape", "psk:PageOrientation", "psk:ReverseLandscape",
       [](Env& e) {
         e.dm->dmOrientation = 2;
         e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 0x4);
       }},
      {"orientation 0", "psk:PageOrientation", "psk:Portrait", [](Env& e) { e.dm->dmOrientation = 0; }},
      // Resolution by ResolutionX (no private resolution options offered).
      {"600 dpi", "psk:PageResolution", "psk:R600", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwResolution), 600); }},
      {"300 dpi", "psk:PageResolution", "psk:R300", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwResolution), 300); }},
      // Scaling only with DM_SCALE.
      {"no DM_SCALE", "psk:PageScaling", "", [](Env& e) { e.dm->dmScale = 150; }},
      {"fit", "psk:PageScaling", "psk:FitApplicationMediaSizeToPageMediaSize",
       [](Env& e) {
         // The field bit must be set for the Feature to appear: the row above has dmScale 150 but
         // no DM_SCALE and expects no option. With both percentages at 100 the result is the fit
         // word.
         e.dm->dmFields |= DM_SCALE;
         e.dm->dmScale = 100;
         e.Main<WORD>(offsetof(PDMAIN, Scale.wScalePercent), 100);
       }},
      {"zoom 80", "psk:PageScaling", "psk:Custom",
       [](Env& e) {
         e.dm->dmFields |= DM_SCALE;
         e.dm->dmScale = 100;
         // A private percentage other than 100 selects psk:Custom while dmScale stays at 100. In
         // the next row the roles are exchanged: dmScale 150 with a private 100 selects
         // psk:CustomSquare.
         e.Main<WORD>(offsetof(PDMAIN, Scale.wScalePercent), 80);
       }},
      {"scale 150", "psk:PageScaling", "psk:CustomSquare",
       [](Env& e) {
         e.dm->dmFields |= DM_SCALE;
         e.dm->dmScale = 150;
         e.Main<WORD>(offsetof(PDMAIN, Scale.wScalePercent), 100);
       }},
      {"print size follows paper", "psk:PageScaling", "psk:None",
       [](Env& e) {
         e.dm->dmFields |= DM_SCALE;
         e.dm->dmScale = 100;
         e.dm->dmPaperSize = 9;
         e.Main<WORD>(offsetof(PDMAIN, Scale.wScalePercent), 100);
         // The top bit says that the print size follows the paper. With paper 9, 100 percent on
         // both sides and bit 19 set at +194 of the model, nothing is left to scale and the word
         // is psk:None.
         e.Main<DWORD>(offsetof(PDMAIN, dwPrintSize), 0x80000000u);
       },
       [](Model& m, mdtest::ModelImage& im) { H(im, m.header, 194, 1u << 19); }},
      {"size 8 under the A4 rule", "psk:PageScaling", "psk:FitApplicationMediaSizeToPageMediaSize",
       [](Env& e) {
         e.dm->dmFields |= DM_SCALE;
         e.dm->dmScale = 100;
         // The percentages and the print-size word are those of the row before, but the paper is 8
         // and bit 19 at +194 is not set. Under the A4 rule, tested with the media sizes below,
         // such a page goes out as ISOA4, so the fit word is expected where the paper would
         // otherwise count as unscaled.
         e.dm->dmPaperSize = 8;
         e.Main<WORD>(offsetof(PDMAIN, Scale.wScalePercent), 100);
         e.Main<DWORD>(offsetof(PDMAIN, dwPrintSize), 0x80000000u);
       }},
      // TrueType.
      {"tt 1", "psk:PageTrueTypeFontMode", "psk:DownloadAsRasterFont", [](Env& e) { e.dm->dmTTOption = 1; }},
      {"tt 3", "psk:PageTrueTypeFontMode", "psk:DownloadAsRasterFont", [](Env& e) { e.dm->dmTTOption = 3; }},
      {"tt 2", "psk:PageTrueTypeFontMode", "psk:DownloadAsOutlineFont", [](Env& e) { e.dm->dmTTOption = 2; }},
      {"tt 4", "psk:PageTrueTypeFontMode", "psk:DownloadAsOutlineFont", [](Env& e) { e.dm->dmTTOption = 4; }},
      {"tt 257", "psk:PageTrueTypeFontMode", "psk:DownloadAsNativeTrueTypeFont",
       [](Env& e) { e.dm->dmTTOption = 257; }},
      {"substitution 3", "psk:PageDeviceFontSubstitution", "psk:On", [](Env& e) { e.dm->dmTTOption = 3; }},
      {"substitution 2", "psk:PageDeviceFontSubstitution", "psk:Off", [](Env& e) { e.dm->dmTTOption = 2; }},
      // N-up, direction and border.
      {"2 up", "psk:JobNUpAllDocumentsContiguously", "psk:N2", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 2); }},
      {"3 up: no option", "psk:JobNUpAllDocumentsContiguously", "", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 3); }},
      {"order 0", "psk:PresentationDirection", "psk:RightBottom", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1); }},
      {"order 8", "psk:PresentationDirection", "psk:RightBottom", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1); e.Main<WORD>(offsetof(PDMAIN, Nup.wOrder), 8); }},
      {"order 1", "psk:PresentationDirection", "psk:LeftBottom", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1); e.Main<WORD>(offsetof(PDMAIN, Nup.wOrder), 1); }},
      {"order 10", "psk:PresentationDirection", "psk:LeftBottom", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1); e.Main<WORD>(offsetof(PDMAIN, Nup.wOrder), 10); }},
      {"order 2", "psk:PresentationDirection", "psk:BottomRight", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1); e.Main<WORD>(offsetof(PDMAIN, Nup.wOrder), 2); }},
      {"order 4", "psk:PresentationDirection", "psk:BottomRight", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1); e.Main<WORD>(offsetof(PDMAIN, Nup.wOrder), 4); }},
      {"order 3", "psk:PresentationDirection", "psk:TopRight", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1); e.Main<WORD>(offsetof(PDMAIN, Nup.wOrder), 3); }},
      {"order 6", "psk:PresentationDirection", "psk:TopRight", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1); e.Main<WORD>(offsetof(PDMAIN, Nup.wOrder), 6); }},
      {"order 5", "psk:PresentationDirection", "psk:BottomLeft", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1); e.Main<WORD>(offsetof(PDMAIN, Nup.wOrder), 5); }},
      {"order 7", "psk:PresentationDirection", "psk:TopLeft", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1); e.Main<WORD>(offsetof(PDMAIN, Nup.wOrder), 7); }},
      {"order 9", "psk:PresentationDirection", "psk:RightTop", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1); e.Main<WORD>(offsetof(PDMAIN, Nup.wOrder), 9); }},
      {"order 11", "psk:PresentationDirection", "psk:LeftTop", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1); e.Main<WORD>(offsetof(PDMAIN, Nup.wOrder), 11); }},
      {"order 12", "psk:PresentationDirection", "ns0000:Auto", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1); e.Main<WORD>(offsetof(PDMAIN, Nup.wOrder), 12); }},
      {"border", "ns0000:BorderStyle", "ns0000:Line", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1); e.Main<DWORD>(offsetof(PDMAIN, Nup.dwFlags), 1); }},
      {"no border", "ns0000:BorderStyle", "psk:None", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1); e.Main<DWORD>(offsetof(PDMAIN, Nup.dwFlags), 0); }},
      // Page order, mirror, negative, output optimisation.
      {"reverse order", "psk:JobPageOrder", "psk:Reverse", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 0x8); }},
      {"standard order", "psk:JobPageOrder", "psk:Standard", nullptr},
      {"mirror", "psk:PageMirrorImage", "psk:MirrorImageHeight", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 0x4); }},
      {"no mirror", "psk:PageMirrorImage", "psk:None", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 0x2); }},
      {"negative", "psk:PageNegativeImage", "psk:Negative", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 0x2); }},
      {"positive", "psk:PageNegativeImage", "psk:None", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 0x4); }},
      {"speed", "psk:JobOutputOptimization", "psk:OptimizeForSpeed", nullptr},
      {"portability", "psk:JobOutputOptimization", "psk:OptimizeForPortability",
       [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 1 << 6); }},
      {"optimisation 2: none", "psk:JobOutputOptimization", "", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 2 << 6); }},
      // Output bin: the option whose BinValue is the bin code, else the
      // mailbox word of code 62.
      {"bin code 15 by value", "psk:PageOutputBin", "ns0000:ByValue",
       [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wOutputBin), 2); },
       [](Model&, mdtest::ModelImage& im) {
         // The record is added under 2, the value the row stores in wOutputBin. Its code at +14 is
         // 15, equal to the BinValue of ns0000:ByValue in the base, and that equality selects the
         // option, not the option's name.
         const size_t bin = im.Add(MD_SECTION_OUTPUT_BIN, 2, MD_OUTPUT_BIN_SIZE);
         im.Put<WORD>(bin + 14, 15);
       }},
      {"mailbox 2 of code 62", "psk:PageOutputBin", "ns0000:DestMailbox2FD3",
       [](Env& e) {
         // Code 62 has no option with a matching BinValue in the base, so the word is formed from
         // the mailbox number instead: wMailbox 2 leads to ns0000:DestMailbox2FD3.
         e.Main<WORD>(offsetof(PDMAIN, wOutputBin), 2);
         e.Main<WORD>(offsetof(PDMAIN, wMailbox), 2);
       },
       [](Model&, mdtest::ModelImage& im) {
         const size_t bin = im.Add(MD_SECTION_OUTPUT_BIN, 2, MD_OUTPUT_BIN_SIZE);
         im.Put<WORD>(bin + 14, 62);
       }},
      {"no bin record", "psk:PageOutputBin", "", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wOutputBin), 9); }},
  };
  RunRows(rows);
}

TEST_F(DM2PTWritersTest, TrueTypeDefaultFollowsTheLanguage) {
  // Only the tweak of this row is used. The expected word depends on the language and comes from
  // the list below, so the empty option here is not compared with anything.
  const std::vector<Row> rows = {
      {"tt 0", "psk:PageTrueTypeFontMode", "", [](Env& e) { e.dm->dmTTOption = 0; }},
  };
  const std::string base = VocabularyBase();
  for (const auto& [lang, word] : std::vector<std::pair<const char*, const char*>>{
           {"0x0804", "psk:DownloadAsRasterFont"}, {"0x0411", "psk:DownloadAsRasterFont"},
           {"0x0412", "psk:DownloadAsRasterFont"}, {"0x0407", "psk:DownloadAsOutlineFont"}}) {
    // The setting is bound to the scope of one loop pass, so it has to be declared before Convert
    // and stay alive until the ticket is written. Otherwise the conversion would run under another
    // language.
    zv::settings::ScopedSetting language("UserLanguage", lang);
    ComPtr<IXMLDOMDocument2> ticket;
    Convert(rows[0].tweak, nullptr, base, &ticket);
    EXPECT_EQ(Chosen(ticket.Get(), "psk:PageTrueTypeFontMode"), word) << lang;
  }
}

TEST_F(DM2PTWritersTest, MediaSizeCustomWordsFallbacksAndTheUniversalDefault) {
  const std::string base = VocabularyBase();
  // These cases need a user language, which Row has no place for, hence a struct of their own. The
  // language matters for the fallback cases, where the wanted size is not in the base.
  struct Case {
    const char* what;
    const char* lang;
    const char* option;
    Tweak tweak;
  };
  const Case cases[] = {
      {"A4 by DM_PAPERSIZE", "0x0409", "psk:ISOA4",
       [](Env& e) {
         // With DM_PAPERSIZE set, the public paper code decides: 9 is DMPAPER_A4 and gives
         // psk:ISOA4.
         e.dm->dmFields |= DM_PAPERSIZE;
         e.dm->dmPaperSize = 9;
       }},
      {"custom 256", "0x0409", "psk:CustomMediaSize",
       [](Env& e) {
         e.dm->dmFields |= DM_PAPERSIZE;
         // 256 is DMPAPER_USER, the code from which user-defined paper sizes start.
         e.dm->dmPaperSize = 256;
       }},
      // The model has one size: index n + 10 is stored paper 10.
      {"stored paper 600 with DM_PAPERSIZE", "0x0409", "ns0000:CustomPaper00A",
       [](Env& e) {
         e.dm->dmFields |= DM_PAPERSIZE;
         e.dm->dmPaperSize = 600;
         // The index counts the model's sizes first and the stored papers after them. The small
         // model has one size, so 11 means stored paper 11 - 1 = 10, in hexadecimal 00A. This
         // holds even though DM_PAPERSIZE is set, as 600 is not answered by a public word.
         e.Main<WORD>(offsetof(PDMAIN, Paper.wPaperSizeIdx), 11);
       }},
      {"stored paper without DM_PAPERSIZE", "0x0409", "ns0000:CustomPaper00A",
       [](Env& e) {
         e.dm->dmFields &= ~DM_PAPERSIZE;
         e.Main<WORD>(offsetof(PDMAIN, Paper.wPaperSizeIdx), 11);
       }},
      {"paper-size index when the print size follows", "0x0409", "ns0000:CustomPaper000",
       [](Env& e) {
         e.dm->dmFields &= ~DM_PAPERSIZE;
         e.Main<WORD>(offsetof(PDMAIN, Paper.wPaperSizeIdx), 0);
         // When the print size follows the paper, this second index is used instead of
         // wPaperSizeIdx. Here 1 - 1 = 0 gives CustomPaper000, while the first index, 0, would
         // have led to the model's own A4 record.
         e.Main<WORD>(offsetof(PDMAIN, Paper.wDestPaperSizeIdx), 1);
         e.Main<DWORD>(offsetof(PDMAIN, dwPrintSize), 0x80000000u);
       }},
      {"model size record", "0x0409", "psk:ISOA4",
       [](Env& e) {
         e.dm->dmFields &= ~DM_PAPERSIZE;
         // Index 0 is below the model's count of one, so it names a size record of the model and
         // the record's paper code supplies the word.
         e.Main<WORD>(offsetof(PDMAIN, Paper.wPaperSizeIdx), 0);
       }},
      // A size the base lacks (B5, code 13... JISB5 missing) falls back.
      {"missing size under 4105", "0x1009", "psk:NorthAmericaLetter",
       [](Env& e) {
         e.dm->dmFields |= DM_PAPERSIZE;
         // The base has no option for code 13, so the language picks a substitute. 0x1009 is 4105
         // and takes Letter; the next row differs just in the language, 0x040c or 1036, and takes
         // A4.
         e.dm->dmPaperSize = 13;
       }},
      {"missing size under 1036", "0x040c", "psk:ISOA4",
       [](Env& e) {
         e.dm->dmFields |= DM_PAPERSIZE;
         e.dm->dmPaperSize = 13;
       }},
      {"stored paper the base lacks", "0x0409", "psk:NorthAmericaLetter",
       [](Env& e) {
         e.dm->dmFields &= ~DM_PAPERSIZE;
         // Index 5 stands for stored paper 5 - 1 = 4, which would be CustomPaper004. The base does
         // not offer that word, and under 0x0409 the fallback is Letter.
         e.Main<WORD>(offsetof(PDMAIN, Paper.wPaperSizeIdx), 5);
       }},
  };
  for (const Case& c : cases) {
    zv::settings::ScopedSetting language("UserLanguage", c.lang);
    ComPtr<IXMLDOMDocument2> ticket;
    Convert(c.tweak, nullptr, base, &ticket);
    EXPECT_EQ(Chosen(ticket.Get(), "psk:PageMediaSize"), c.option) << c.what;
  }
}

TEST_F(DM2PTWritersTest, UniversalDriverTakesTheLanguagesSizeAndStoresIt) {
  // Three sizes: A4 (id 385), Letter (id 380), A3 (id 380 again, the last
  // one of that id).
  struct Case {
    const char* lang;
    WORD index;
    const char* option;
    WORD id;
  };
  // The first two languages look for id 380, which two records carry. The last one, index 2 with
  // paper code 8, is the one expected, hence ISOA3 and not Letter. The third language looks for id
  // 385 and finds record 0.
  const Case cases[] = {{"0x0409", 2, "psk:ISOA3", 380}, {"0x1009", 2, "psk:ISOA3", 380}, {"0x0407", 0, "psk:ISOA4", 385}};
  for (const Case& c : cases) {
    zv::settings::ScopedSetting language("UserLanguage", c.lang);
    NamedPrinterData pd;
    // The name is what makes the converter treat the printer as the universal driver, so it is set
    // before the converter is created.
    pd.driverName = u"ZV Universal Printing";
    // The image is put together by hand because the small model of the other tests has a single
    // media size, and this case needs several records with a repeated id.
    mdtest::ModelImage image;
    image.AddHeader();
    // Each pair is the size id, stored at +12 of the record, and the paper code, stored at +16.
    const WORD sizes[][2] = {{385, 9}, {380, 1}, {380, 8}};
    WORD i = 0;
    for (const auto& s : sizes) {
      const size_t at = image.Add(MD_SECTION_MEDIA_SIZE, i++, MD_MEDIA_SIZE_SIZE);
      image.Put<WORD>(at + 12, s[0]);
      image.Put<WORD>(at + 16, s[1]);
    }
    pd.UseSetup();
    pd.UseImage(image);
    std::vector<BYTE> bytes = mdtest::MakeDevMode(9);
    pd.UseDevMode(bytes);
    BYTE* main = reinterpret_cast<BYTE*>(pd.GetMainPrivateData());
    // Both start values are chosen so that a missing write shows: 999 is the id of no record, and
    // index 1 is the result of no case.
    const WORD unset = 999, one = 1;
    std::memcpy(main + 954, &unset, 2);
    std::memcpy(main + 372, &one, 2);
    DEVMODEW* dm = pd.GetDevModeW();
    // Without this the public paper size could decide, and the language would not come into play.
    dm->dmFields &= ~DM_PAPERSIZE;
    ComPtr<IXMLDOMDocument2> baseDoc = Load(VocabularyBase());
    ComPtr<IXMLDOMDocument2> ticket = Load("<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "'/>");
    IZvDM2PT conv(&pd);
    // Here ASSERT is possible, as a test body returns void, and it is useful: the checks below
    // would mean nothing after a failed conversion.
    ASSERT_EQ(conv.DevModeToPrintTicket(kDevModeWSize, dm, ticket.Get(), baseDoc.Get()), S_OK);
    EXPECT_EQ(Chosen(ticket.Get(), "psk:PageMediaSize"), c.option) << c.lang;
    // The conversion also writes its choice back into pdMain: the id at +954 and the record's
    // index at +372. For 0x0407 that turns 999 and 1 into 385 and 0.
    EXPECT_EQ(mdtest::Field<WORD>(main, 954), c.id) << c.lang;
    EXPECT_EQ(mdtest::Field<WORD>(main, 372), c.index) << c.lang;
  }
}

// The private resolution words by the model's conversion kind (+308) and the
// 1200-dpi bit of pdMain +528, each with its ResolutionConversion text; the
// base offers every word once per conversion value.
TEST_F(DM2PTWritersTest, ResolutionByConversionKind) {
  std::string base = kRootOpen + "<psf:Feature name='psk:PageResolution'>";
  // The order of the inner values matters. On comes before Off for each word, and the case of kind
  // 0 expects the first option of its word, which is therefore On.
  for (const char* w : {"Resolution600", "Resolution1200", "Resolution1200Fast"})
    for (const char* c : {"On", "Off"})
      base += "<psf:Option name='ns0000:" + std::string(w) + "'>" +
              Scored("ns0000:ResolutionConversion", "string", c) +
              Scored("psk:ResolutionX", "integer", std::string(w) == "Resolution600" ? "600" : "1200") +
              "</psf:Option>";
  // This option has no ResolutionConversion, so it can be reached by its ResolutionX value alone.
  base += Opt("psk:R300", Scored("psk:ResolutionX", "integer", "300")) + "</psf:Feature></psf:PrintCapabilities>";
  struct Case {
    WORD kind;
    bool fine;
    const char* word;
    const char* conversion;
  };
  // The fine bit picks between the 600 and the 1200 words, and the kind settles the conversion
  // text and whether the fast word is used. Kind 7, for example, gives Resolution1200Fast with On
  // when fine and Resolution600 with On when not.
  const Case cases[] = {
      {2, true, "Resolution1200", "Off"},     {2, false, "Resolution600", "On"},
      {3, true, "Resolution1200", "On"},      {4, false, "Resolution600", "Off"},
      {5, true, "Resolution1200", "Off"},     {5, false, "Resolution600", "Off"},
      {6, true, "Resolution1200Fast", "Off"}, {6, false, "Resolution600", "Off"},
      {7, true, "Resolution1200Fast", "On"},  {7, false, "Resolution600", "On"},
      // Kind 0: the first option of the word.
      {0, true, "Resolution1200Fast", "On"},
  };
  for (const Case& c : cases) {
    ComPtr<IXMLDOMDocument2> ticket;
    const bool fine = c.fine;
    const WORD kind = c.kind;
    Convert(
        [fine](Env& e) {
          // dwResolution stays 600 in all cases, also where a 1200 word is expected: the step up
          // comes from bit 0 of dwResolutionFlags.
          e.Main<DWORD>(offsetof(PDMAIN, dwResolution), 600);
          e.Main<DWORD>(offsetof(PDMAIN, dwResolutionFlags), fine ? 1 : 0);
        },
        [kind](Model& m, mdtest::ModelImage& im) { im.Put<WORD>(m.header + 308, kind); }, base, &ticket);
    // Chosen would not do here, since the base holds each private word twice and the name does not
    // tell them apart. The path therefore names the conversion text as well, and a count of 1
    // confirms both.
    const std::string option = "//psf:Feature[@name='psk:PageResolution']/psf:Option[@name='ns0000:" +
                               std::string(c.word) + "']/psf:ScoredProperty[@name='ns0000:ResolutionConversion']/"
                               "psf:Value[.='" + c.conversion + "']";
    EXPECT_EQ(Count(ticket.Get(), option.c_str()), 1) << c.kind << " " << c.fine << "\n" << Xml(ticket.Get());
  }
  // 300 dpi and any resolution without its private word: by ResolutionX.
  ComPtr<IXMLDOMDocument2> ticket;
  Convert([](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwResolution), 300); }, nullptr, base, &ticket);
  EXPECT_EQ(Chosen(ticket.Get(), "psk:PageResolution"), "psk:R300");
}

TEST_F(DM2PTWritersTest, MediaSizeA4RuleForSizesPrintedAtTheirPaper) {
  const std::string base = VocabularyBase();
  struct Case {
    const char* what;
    SHORT paper;
    // Written to dwPrintSize: the top bit means that the print size follows the paper, and 0 means
    // that it does not.
    DWORD follows;
    // An empty list makes the whole word at +194 zero, which leaves the A4 rule in force;
    // kKeepsLargePaper sets the bit that turns it off.
    mdtest::FlagList flags;
    const char* option;
  };
  // The model size is A3 (code 8); under the rule a paper code 8, 12 or 266
  // with the print size following the paper becomes ISOA4.
  const Case cases[] = {
      {"rule, size 8", 8, 0x80000000u, {}, "psk:ISOA4"},
      {"rule, size 12", 12, 0x80000000u, {}, "psk:ISOA4"},
      {"rule, size 9", 9, 0x80000000u, {}, "psk:ISOA3"},
      {"rule, print size zoomed", 8, 0, {}, "psk:ISOA3"},
      {"no rule (+194 bit 19)", 8, 0x80000000u, {model_header::kKeepsLargePaper}, "psk:ISOA3"},
  };
  for (const Case& c : cases) {
    ComPtr<IXMLDOMDocument2> ticket;
    const Case k = c;
    Convert(
        [k](Env& e) {
          // The field bit is cleared so that the model's size record supplies the word, but
          // dmPaperSize is still read for the rule. Row by row: code 8 turns the A3 record into
          // ISOA4, code 9 leaves it at ISOA3.
          e.dm->dmFields &= ~DM_PAPERSIZE;
          e.dm->dmPaperSize = k.paper;
          e.Main<DWORD>(offsetof(PDMAIN, dwPrintSize), k.follows);
        },
        [k](Model& m, mdtest::ModelImage& im) {
          H(im, m.header, 194, mdtest::WordOf(k.flags, 194));
          // The one model size becomes A3.
          im.Put<WORD>(m.header + MD_MODEL_HEADER_SIZE + 16, 8);
        },
        base, &ticket);
    EXPECT_EQ(Chosen(ticket.Get(), "psk:PageMediaSize"), c.option) << c.what;
  }
}

TEST_F(DM2PTWritersTest, DuplexBindingBookletAndTheKeptDefault) {
  // A nonzero word at +318 gives the model a duplex default, which the loop below needs; the rows
  // of the table run without it.
  const ModelTweak defaultModel = [](Model& m, mdtest::ModelImage& im) { im.Put<WORD>(m.header + 318, 1); };
  const std::vector<Row> rows = {
      {"simplex", "psk:JobDuplexAllDocumentsContiguously", "psk:OneSided", [](Env& e) { e.dm->dmDuplex = 1; }},
      {"bits 3 and 0, binding 3", "psk:JobDuplexAllDocumentsContiguously", "psk:TwoSidedShortEdge",
       [](Env& e) {
         e.dm->dmDuplex = 2;
         // 0x9 is bits 3 and 0 together. dmDuplex is 2 in this row and the next, so the different
         // results come from the private binding: 3 gives the short edge, 2 the long edge.
         e.Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 0x9);
         e.Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), 3);
       }},
      {"bits 3 and 0, binding 2", "psk:JobDuplexAllDocumentsContiguously", "psk:TwoSidedLongEdge",
       [](Env& e) {
         e.dm->dmDuplex = 2;
         e.Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 0x9);
         e.Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), 2);
       }},
      {"booklet on a short-edge booklet model", "psk:JobDuplexAllDocumentsContiguously", "psk:TwoSidedShortEdge",
       [](Env& e) {
         e.dm->dmDuplex = 1;
         // Bit 0 switches the booklet on. With bit 13 set at +190 of the model that forces the
         // short edge although dmDuplex says simplex; the next row has the same DEVMODE without
         // the model bit and stays OneSided.
         e.Main<WORD>(offsetof(PDMAIN, Booklet.wFlags), 1);
       },
       [](Model& m, mdtest::ModelImage& im) { H(im, m.header, 190, 1u << 13); }},
      {"booklet elsewhere", "psk:JobDuplexAllDocumentsContiguously", "psk:OneSided",
       [](Env& e) {
         e.dm->dmDuplex = 1;
         e.Main<WORD>(offsetof(PDMAIN, Booklet.wFlags), 1);
       }},
  };
  RunRows(rows);
  // A simplex dmDuplex clears the duplex bit on a model with a duplex
  // default, unless "ZVDuplexDefault" keeps it.
  const std::string base = VocabularyBase();
  for (DWORD keep : {0u, 1u}) {
    std::vector<BYTE> after;
    ComPtr<IXMLDOMDocument2> ticket;
    Convert(
        [keep](Env& e) {
          e.dm->dmDuplex = 1;
          // The private duplex bit is set while dmDuplex says simplex, so the two disagree and the
          // test can see which one wins.
          e.Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 0x9);
          e.Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), 2);
          // The value is stored just for the pass with 1, so the pass with 0 covers a setting that
          // is absent, not one that is stored as 0.
          if (keep) e.pd.SetDword("ZVDuplexDefault", keep);
        },
        defaultModel, base, &ticket, &after);
    // Read from the copy made after the conversion, at +64 of pdMain. The word went in as 0x9, so
    // bit 0 was 1. Without the setting it must now be 0 and the ticket OneSided; with it the bit
    // stays and binding 2 gives the long edge.
    const WORD d = mdtest::Field<WORD>(after.data() + kDevModeWPublicSize, 64);
    EXPECT_EQ(d & 1, keep ? 1 : 0) << keep;
    EXPECT_EQ(Chosen(ticket.Get(), "psk:JobDuplexAllDocumentsContiguously"),
              keep ? "psk:TwoSidedLongEdge" : "psk:OneSided")
        << keep;
  }
  // The found option's duplex mode and instruction are replaced.
  ComPtr<IXMLDOMDocument2> ticket;
  Convert(
      [](Env& e) {
        e.dm->dmDuplex = 3;
        // 0xF adds bits 1 and 2 to the 0x9 used above. With them the option has to carry the mode
        // Manual and the instruction Print.
        e.Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 0xF);
        e.Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), 3);
      },
      nullptr, base, &ticket);
  const char* option = "//psf:Feature[@name='psk:JobDuplexAllDocumentsContiguously']/psf:Option";
  // Two properties in total, the number the base's short-edge option already had. A third would
  // mean that the new values were added beside the "X" ones.
  EXPECT_EQ(Count(ticket.Get(), (std::string(option) + "/psf:ScoredProperty").c_str()), 2);
  EXPECT_EQ(Count(ticket.Get(), (std::string(option) + "/psf:ScoredProperty[@name='psk:DuplexMode']/"
                                                       "psf:Value[.='Manual']")
                                    .c_str()),
            1);
  EXPECT_EQ(Count(ticket.Get(), (std::string(option) + "/psf:ScoredProperty[@name='ns0000:ManualDuplexInstruction']/"
                                                       "psf:Value[.='Print']")
                                    .c_str()),
            1);
}

TEST_F(DM2PTWritersTest, ColourOptionCarriesTheBitDepths) {
  ComPtr<IXMLDOMDocument2> ticket;
  Convert(
      [](Env& e) {
        // The public bit depth goes into DriverBitsPerPixel in place of the base's 99.
        // DeviceBitsPerPixel has no counterpart in the base and must be added, which brings the
        // count of properties to two.
        e.dm->dmBitsPerPel = 24;
        e.Main<WORD>(offsetof(PDMAIN, Color.wFlags), 0x10);
      },
      [](Model& m, mdtest::ModelImage& im) { H(im, m.header, 190, 0x1); }, VocabularyBase(), &ticket);
  const std::string option = "//psf:Feature[@name='psk:PageOutputColor']/psf:Option[@name='psk:Color']";
  EXPECT_EQ(Count(ticket.Get(), (option + "/psf:ScoredProperty").c_str()), 2);
  EXPECT_EQ(Count(ticket.Get(), (option + "/psf:ScoredProperty[@name='psk:DriverBitsPerPixel']/psf:Value[.='24']")
                                    .c_str()),
            1);
  EXPECT_EQ(Count(ticket.Get(), (option + "/psf:ScoredProperty[@name='psk:DeviceBitsPerPixel']/psf:Value[.='4']")
                                    .c_str()),
            1);
}

// Staple words: pdMain +430 position with bits 8 and 9; the feed-edge word
// of +902 (edge E bits 0-7, valid bit 9, O bits 10-11) on a model of +210
// bit 17 (the small model's default).
constexpr WORD kStapleOn = 0x300;
// Packs a feed-edge word with its valid bit (0x200) already set. Feed(2, 1) is 0x602 and Feed(4,
// 2, 0, 3) is 0xCA04. Nothing is masked, so o, g and t must stay within 0 to 3 or they spill into
// the neighbouring field.
WORD Feed(int e, int o, int g = 0, int t = 0) {
  return static_cast<WORD>(e | 0x200 | (o << 10) | (g << 12) | (t << 14));
}
// A kind-3 stapler: device option kind 13 installed.
const ModelTweak kKind3 = [](Model&, mdtest::ModelImage& im) {
  // The record is added under 0, and the staple rows set bit 0 of dwInstalledOptions to go with
  // it. The rows without this tweak have the bit but no such record, and there a corner position
  // is not turned.
  const size_t opt = im.Add(MD_SECTION_DEVICE_OPTION, 0, MD_DEVICE_OPTION_SIZE);
  im.Put<WORD>(opt + 12, 13);
};

TEST_F(DM2PTWritersTest, StaplePositionsFollowTheFeedEdge) {
  // Returns a tweak that holds its own copies of both arguments, so the tables can build one per
  // row. The position is joined with the two switch bits: staple(2, 0) writes 0x302. The row "off"
  // writes a plain 2 and must give psk:None.
  auto staple = [](int p, WORD feed) {
    return [p, feed](Env& e) {
      e.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), static_cast<WORD>(kStapleOn | p));
      e.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), feed);
      e.pd.setup.dwInstalledOptions = 0x1;
    };
  };
  const char* f = "psk:JobStapleAllDocuments";
  // Position 3 names no edge itself: the feed edge supplies it, and without a valid one the
  // private ns0000:StapleDual remains. The corner positions have words of their own, which the
  // feed edge turns when a kind-3 stapler is present. In group 2 that is a quarter turn clockwise:
  // 2 goes from top left to top right, 4 from top right to bottom right.
  const std::vector<Row> rows = {
      {"off", f, "psk:None", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), 2); }},
      {"1", f, "psk:SaddleStitch", staple(1, 0)},
      {"2", f, "psk:StapleTopLeft", staple(2, 0)},
      {"4", f, "psk:StapleTopRight", staple(4, 0)},
      {"5", f, "psk:StapleDualLeft", staple(5, 0)},
      {"6", f, "psk:StapleDualRight", staple(6, 0)},
      {"7", f, "psk:StapleDualTop", staple(7, 0)},
      {"8", f, "psk:StapleBottomLeft", staple(8, 0)},
      {"9", f, "psk:StapleBottomRight", staple(9, 0)},
      {"10", f, "psk:None", staple(10, 0)},
      {"3 without feed edge", f, "ns0000:StapleDual", staple(3, 0)},
      {"3 with E 2 O 1", f, "psk:StapleDualTop", staple(3, Feed(2, 1))},
      {"3 with E 1 O 2", f, "psk:StapleDualBottom", staple(3, Feed(1, 2))},
      {"3 with E 4 O 2 T 3", f, "psk:StapleDualRight", staple(3, Feed(4, 2, 0, 3))},
      {"3 with E 4 O 1 G 1", f, "psk:StapleDualRight", staple(3, Feed(4, 1, 1, 0))},
      {"3 with E 7 O 1", f, "psk:StapleDualLeft", staple(3, Feed(7, 1))},
      {"group 2, kind 3: 2", f, "psk:StapleTopRight", staple(2, Feed(1, 1)), kKind3},
      {"group 2, kind 3: 4", f, "psk:StapleBottomRight", staple(4, Feed(1, 1)), kKind3},
      {"group 1, kind 3: 4", f, "psk:StapleBottomLeft", staple(4, Feed(0, 1)), kKind3},
      {"group 4, kind 3: 2", f, "psk:StapleBottomLeft", staple(2, Feed(1, 2)), kKind3},
      {"group 2, no stapler: 2 stays", f, "psk:StapleTopLeft", staple(2, Feed(1, 1))},
      {"feed edge not valid on the model", f, "psk:StapleTopLeft", staple(2, Feed(1, 1)),
       [](Model& m, mdtest::ModelImage& im) {
         // The kind-3 stapler is kept, so this row differs from "group 2, kind 3: 2" in the model
         // word alone. Clearing bit 17 at +210 makes the feed edge count as invalid although Feed
         // has set its valid bit.
         kKind3(m, im);
         H(im, m.header, 210, 0);
       }},
  };
  RunRows(rows);
}

TEST_F(DM2PTWritersTest, StapleSheetCapacityFromTheFinisher) {
  // Output bin 1 stands behind finisher 1: capacities 50 (A4, letter,
  // code 13) and 30 (every other size).
  auto finisher = [](bool published, BYTE stapler) {
    return [published, stapler](Model& m, mdtest::ModelImage& im) {
      // Bit 23 at +202 makes the model publish its capacities. Without it the ticket says 0 even
      // though the finisher record holds real numbers.
      if (published) H(im, m.header, 202, 1u << 23);
      const size_t unit = im.Add(MD_SECTION_FINISHER, 2, MD_FINISHER_SIZE);
      // Record layout used here: the stapler byte at +30, the larger capacity at +32 and the
      // smaller one at +34.
      im.Put<BYTE>(unit + 30, stapler);
      im.Put<WORD>(unit + 32, 50);
      im.Put<WORD>(unit + 34, 30);
      const size_t bin = im.Add(MD_SECTION_OUTPUT_BIN, 2, MD_OUTPUT_BIN_SIZE);
      // The capacity is found through a chain: wOutputBin 2 leads to this bin, and the bin's word
      // at +16 leads to finisher 2. If one of these numbers changes, the others must follow.
      im.Put<WORD>(bin + 16, 2);
    };
  };
  struct Case {
    const char* what;
    bool published;
    BYTE stapler;
    WORD sizeIndex;
    const char* capacity;
  };
  // Index 0 is the model's own A4 record and gets 50. Index 5 lies beyond the single size of the
  // model, so it counts as a custom paper and gets 30. The last two cases expect 0, not a missing
  // property.
  const Case cases[] = {
      {"A4", true, 1, 0, "50"},
      {"custom paper", true, 1, 5, "30"},
      {"capacity not published", false, 1, 0, "0"},
      {"finisher without stapler", true, 0, 0, "0"},
  };
  for (const Case& c : cases) {
    ComPtr<IXMLDOMDocument2> ticket;
    const WORD index = c.sizeIndex;
    Convert(
        [index](Env& e) {
          e.Main<WORD>(offsetof(PDMAIN, Staple.wStaple), static_cast<WORD>(kStapleOn | 2));
          e.Main<WORD>(offsetof(PDMAIN, wOutputBin), 2);
          // The size that decides the capacity is taken from this index, so the case writes it and
          // leaves wPaperSizeIdx alone.
          e.Main<WORD>(offsetof(PDMAIN, Paper.wDestPaperSizeIdx), index);
        },
        finisher(c.published, c.stapler), VocabularyBase(), &ticket);
    const std::string option = "//psf:Feature[@name='psk:JobStapleAllDocuments']/psf:Option";
    // The base's SheetCapacity (7) is replaced, not joined.
    EXPECT_EQ(Count(ticket.Get(), (option + "/psf:ScoredProperty").c_str()), 1) << c.what;
    EXPECT_EQ(Count(ticket.Get(), (option + "/psf:ScoredProperty[@name='psk:SheetCapacity']/psf:Value[.='" +
                                   c.capacity + "']")
                                      .c_str()),
              1)
        << c.what;
  }
  // An option without a SheetCapacity gets one.
  ComPtr<IXMLDOMDocument2> ticket;
  // A base reduced to one option without properties shows the other path: the property has to be
  // created, with 0 because nothing is stapled.
  const std::string base = kRootOpen + Feat("psk:JobStapleAllDocuments", {"psk:None"}) + "</psf:PrintCapabilities>";
  Convert(nullptr, nullptr, base, &ticket);
  EXPECT_EQ(Count(ticket.Get(), "//psf:Option[@name='psk:None']/psf:ScoredProperty[@name='psk:SheetCapacity']/"
                                "psf:Value[.='0']"),
            1);
}

TEST_F(DM2PTWritersTest, PunchBindAndFold) {
  auto punch = [](int code, WORD feed = 0) {
    return [code, feed](Env& e) {
      // 0xC000 sets bits 14 and 15. The rows "punch off" use 0x4009, code 9 with bit 15 clear, and
      // expect no edge and no holes; punch(9) writes 0xC009 and gives three holes on the right.
      e.Main<WORD>(offsetof(PDMAIN, Punch.wPunch), static_cast<WORD>(0xC000 | code));
      e.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), feed);
    };
  };
  const char* p = "psk:JobHolePunch";
  const char* h = "ns0000:HoleCount";
  // Bits 13 and 14 at +214 stand for the bi-fold and the tri-fold unit. Without either the JobFold
  // Feature is left out; with bit 13 alone a tri-fold request becomes psk:Off.
  const ModelTweak folds = [](Model& m, mdtest::ModelImage& im) { H(im, m.header, 214, (1u << 13) | (1u << 14)); };
  const ModelTweak biOnly = [](Model& m, mdtest::ModelImage& im) { H(im, m.header, 214, 1u << 13); };
  // A punch code yields both a hole count and an edge. Codes 5, 9 and 13 fix the edge themselves,
  // while 2 and 3 take it from the feed edge: 3 without a valid one gives the private ns0000:On
  // but still reports three holes.
  const std::vector<Row> rows = {
      {"punch off", p, "psk:None", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Punch.wPunch), 0x4009); }},
      {"punch off: no holes", h, "psk:None", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, Punch.wPunch), 0x4009); }},
      {"9 right", p, "psk:RightEdge", punch(9)},
      {"9 three holes", h, "ns0000:ThreeHole", punch(9)},
      {"5 left", p, "psk:LeftEdge", punch(5)},
      {"5 two holes", h, "ns0000:TwoHole", punch(5)},
      {"13 top", p, "psk:TopEdge", punch(13)},
      {"13 four holes", h, "ns0000:FourHole", punch(13)},
      {"3 without feed edge", p, "ns0000:On", punch(3)},
      {"3 three holes", h, "ns0000:ThreeHole", punch(3)},
      {"2 E 3 O 1", p, "psk:BottomEdge", punch(2, Feed(3, 1))},
      {"2 E 0 O 2", p, "psk:TopEdge", punch(2, Feed(0, 2))},
      {"2 E 6 O 2", p, "psk:LeftEdge", punch(2, Feed(6, 2))},
      {"14", p, "psk:None", punch(14)},
      // Binding.
      {"booklet whatever the gutters", "psk:JobBindAllDocuments", "psk:Booklet",
       [](Env& e) {
         e.Main<WORD>(offsetof(PDMAIN, Booklet.wFlags), 3);
         // A gutter alone would give psk:BindLeft, so setting one here proves that the booklet is
         // looked at first.
         e.Main<double>(offsetof(PDMAIN, Binding.dGutter), 5.0);
       }},
      {"gutter", "psk:JobBindAllDocuments", "psk:BindLeft", [](Env& e) { e.Main<double>(offsetof(PDMAIN, Binding.dGutterY), 1.5); }},
      {"gutter with a valid feed edge", "psk:JobBindAllDocuments", "psk:None",
       [](Env& e) {
         e.Main<double>(offsetof(PDMAIN, Binding.dGutter), 1.5);
         // 0x200 is just the valid bit, with edge 0 and all other parts 0. It is enough to keep
         // the gutter from being reported as a left binding.
         e.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), 0x200);
       }},
      {"no gutter", "psk:JobBindAllDocuments", "psk:None", nullptr},
      {"edge 0 O 1", "ns0000:JobBindAllDocumentsFeedingEdge", "psk:BindLeft", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), Feed(0, 1)); }},
      {"edge 0 O 2", "ns0000:JobBindAllDocumentsFeedingEdge", "psk:BindTop", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), Feed(0, 2)); }},
      {"edge 1 O 1", "ns0000:JobBindAllDocumentsFeedingEdge", "psk:BindRight", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), Feed(1, 1)); }},
      {"edge 1 O 0", "ns0000:JobBindAllDocumentsFeedingEdge", "psk:BindBottom", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), Feed(1, 0)); }},
      {"edge 2 O 1", "ns0000:JobBindAllDocumentsFeedingEdge", "psk:BindTop", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), Feed(2, 1)); }},
      {"edge 2 O 2", "ns0000:JobBindAllDocumentsFeedingEdge", "psk:BindLeft", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), Feed(2, 2)); }},
      {"edge 3 O 1", "ns0000:JobBindAllDocumentsFeedingEdge", "psk:BindBottom", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), Feed(3, 1)); }},
      {"edge 3 O 2", "ns0000:JobBindAllDocumentsFeedingEdge", "psk:BindRight", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), Feed(3, 2)); }},
      {"edge 4", "ns0000:JobBindAllDocumentsFeedingEdge", "ns0000:MixedFeeding", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), Feed(4, 1)); }},
      {"edge 5", "ns0000:JobBindAllDocumentsFeedingEdge", "psk:None", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), Feed(5, 1)); }},
      {"edge not valid", "ns0000:JobBindAllDocumentsFeedingEdge", "psk:None", [](Env& e) { e.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), 2); }},
      // Folding.
      {"no fold unit", "ns0000:JobFold", "", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Fold.dwFold), 1); }},
      {"bi-fold", "ns0000:JobFold", "ns0000:BiFold", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Fold.dwFold), 1); }, folds},
      {"tri-fold", "ns0000:JobFold", "ns0000:TriFold", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Fold.dwFold), 2); }, folds},
      {"tri-fold on a bi-fold unit", "ns0000:JobFold", "psk:Off", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Fold.dwFold), 2); }, biOnly},
      {"tri-fold on a bi-fold unit with a further kind", "ns0000:JobFold", "",
       [](Env& e) {
         e.Main<DWORD>(offsetof(PDMAIN, Fold.dwFold), 2);
         // This field and bit 3 at +218 are what sets the row apart from the one before. The
         // unsupported tri-fold then leaves the Feature out instead of writing psk:Off.
         e.Main<DWORD>(offsetof(PDMAIN, dwFold2), 2);
       },
       [](Model& m, mdtest::ModelImage& im) {
         H(im, m.header, 214, 1u << 13);
         H(im, m.header, 218, 1u << 3);
       }},
      {"tri-fold face inside", "ns0000:JobFoldFace", "ns0000:FaceInside", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Fold.dwFold), 0x8002); }, folds},
      {"tri-fold face outside", "ns0000:JobFoldFace", "ns0000:FaceOutside", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Fold.dwFold), 2); }, folds},
      {"bi-fold face inside", "ns0000:JobFoldFace", "ns0000:FaceInside",
       [](Env& e) {
         e.Main<DWORD>(offsetof(PDMAIN, Fold.dwFold), 1);
         // For a bi-fold the inward face is kept in bit 0 of dwFold2, while a tri-fold keeps it in
         // bit 15 of dwFold itself (0x8002). The fold order is bit 14 of dwFold (0x4002).
         e.Main<DWORD>(offsetof(PDMAIN, dwFold2), 1);
       },
       folds},
      {"bi-fold face outside", "ns0000:JobFoldFace", "ns0000:FaceOutside", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Fold.dwFold), 1); }, folds},
      {"face off", "ns0000:JobFoldFace", "psk:Off", nullptr, folds},
      {"order left up", "ns0000:JobFoldOrder", "ns0000:LeftUp", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Fold.dwFold), 0x4002); }, folds},
      {"order right up", "ns0000:JobFoldOrder", "ns0000:RightUp", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Fold.dwFold), 2); }, folds},
      {"order off", "ns0000:JobFoldOrder", "psk:Off", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Fold.dwFold), 1); }, folds},
  };
  RunRows(rows);
}

TEST_F(DM2PTWritersTest, CoversInsertsInterleavingAndSeparation) {
  // In the flags, bit 0 switches covers on, bit 1 asks for the front and bit 2 for the back: 3 is
  // a front cover, 5 a back cover, and 2 without bit 0 gives NoCover. The second word uses bits 2
  // and 3 for the front and bits 4 and 5 for the back.
  auto covers = [](DWORD flags, DWORD printing) {
    return [flags, printing](Env& e) {
      e.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), flags);
      e.Main<DWORD>(offsetof(PDMAIN, Cover.dwPrintSides), printing);
    };
  };
  const char* fr = "psk:DocumentCoverFront";
  const char* bk = "psk:DocumentCoverBack";
  const char* ins = "ns0000:JobPageInsert";
  const char* ti = "ns0000:JobTransparencyInterleaving";
  const char* sep = "ns0000:JobSeparation";
  // The back cover words name the side of the sheet, so they run opposite to the front: printed
  // outside is PrintFront for the front cover (0x4) but PrintBack for the back cover (0x10).
  // Inserts and interleaving need their bit 0 in the same way: insert flags 6 ask for both sides
  // but give NoPageInsert. For separation, bit 6 switches it on and bit 10 chooses offset over
  // rotate.
  const std::vector<Row> rows = {
      {"no covers", fr, "psk:NoCover", covers(0, 0)},
      {"front blank", fr, "psk:BlankCover", covers(3, 0)},
      {"front printed outside", fr, "psk:PrintFront", covers(3, 0x4)},
      {"front printed inside", fr, "psk:PrintBack", covers(3, 0x8)},
      {"front both", fr, "psk:PrintBoth", covers(3, 0xC)},
      {"covers off", fr, "psk:NoCover", covers(2, 0x4)},
      {"back only: no front", bk, "psk:BlankCover", covers(5, 0)},
      {"back printed outside", bk, "psk:PrintBack", covers(5, 0x10)},
      {"back printed inside only", bk, "psk:PrintFront", covers(5, 0x20)},
      {"back both", bk, "psk:PrintBoth", covers(5, 0x30)},
      {"no back cover", bk, "psk:NoCover", covers(3, 0x30)},
      {"no insert", ins, "ns0000:NoPageInsert", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Insert.dwFlags), 6); }},
      {"blank insert", ins, "ns0000:BlankPageInsert", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Insert.dwFlags), 1); }},
      {"insert front", ins, "ns0000:PrintFront", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Insert.dwFlags), 3); }},
      {"insert back", ins, "ns0000:PrintBack", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Insert.dwFlags), 5); }},
      {"insert both", ins, "ns0000:PrintBoth", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Insert.dwFlags), 7); }},
      {"no interleaving", ti, "ns0000:NoInterleaving", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 2); }},
      {"blank interleaving", ti, "ns0000:BlankInterleaving", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 1); }},
      {"printed backing", ti, "ns0000:PrintBacking", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 3); }},
      {"offset", sep, "ns0000:Offset", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwFlags), (1u << 10) | (1u << 6)); }},
      {"rotate", sep, "ns0000:Rotate", [](Env& e) { e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 6); }},
      {"no separation", sep, "psk:Off", nullptr},
  };
  RunRows(rows);
}

TEST_F(DM2PTWritersTest, PosterAndWatermark) {
  // The default tiles are the two words 2 and 2. The row "poster of one sheet" passes 65537, which
  // is 0x00010001 or 1 and 1, and expects S1 although the sheet count says 9.
  auto poster = [](DWORD sheets, DWORD tiles = 0x00020002) {
    return [sheets, tiles](Env& e) {
      // Bit 28 of dwFlags switches the poster on. The row "poster off" writes a sheet count of 4
      // without it and must get S1. The nested format and mark rows leave the bit clear too, so
      // their words do not depend on it.
      e.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 28);
      e.Poster<DWORD>(28, tiles);
      e.Poster<DWORD>(300, sheets);
    };
  };
  // Sets what a text watermark needs: the mode at +20, a first character of the text at +156 and
  // of the font name at +236. The font is written as char, not WCHAR. With the font left out, as
  // in "text without font", the result is psk:None.
  auto text = [](DWORD mode) {
    return [mode](Env& e) {
      e.Wm<DWORD>(20, mode);
      e.Wm<WCHAR>(156, u'X');
      e.Wm<char>(236, 'A');
    };
  };
  const char* pp = "psk:PagePoster";
  const char* wm = "psk:PageWatermark";
  const char* sel = "ns0000:PageWatermarkPageSelection";
  const std::vector<Row> rows = {
      {"poster off", pp, "psk:S1", [](Env& e) { e.Poster<DWORD>(300, 4); }},
      {"poster of 4", pp, "psk:S4", poster(4)},
      {"poster of 9", pp, "psk:S9", poster(9)},
      {"poster of one sheet", pp, "psk:S1", poster(9, 65537)},
      {"poster of 2: not offered", pp, "", poster(2)},
      {"format 1", "ns0000:PrintFormat", "ns0000:ProofSheet", [](Env& e) { e.Poster<SHORT>(32, 1); }},
      {"format 2", "ns0000:PrintFormat", "ns0000:PosterAndProof", [](Env& e) { e.Poster<SHORT>(32, 2); }},
      {"format 0", "ns0000:PrintFormat", "ns0000:PosterPages", nullptr},
      {"overlap on", "ns0000:OverlapEdges", "psk:On", [](Env& e) { e.Poster<DWORD>(16, 1); }},
      {"overlap off", "ns0000:OverlapEdges", "psk:Off", [](Env& e) { e.Poster<DWORD>(20, 1); }},
      {"crop on", "ns0000:CropMarks", "psk:On", [](Env& e) { e.Poster<DWORD>(20, 1); }},
      {"crop off", "ns0000:CropMarks", "psk:Off", [](Env& e) { e.Poster<DWORD>(24, 1); }},
      {"assembly on", "ns0000:AssemblyMarks", "psk:On", [](Env& e) { e.Poster<DWORD>(24, 1); }},
      {"assembly off", "ns0000:AssemblyMarks", "psk:Off", nullptr},
      // Watermarks.
      {"no watermark", wm, "psk:None", nullptr},
      {"text", wm, "psk:Text", text(1)},
      {"text without font", wm, "psk:None",
       [](Env& e) {
         e.Wm<DWORD>(20, 1);
         e.Wm<WCHAR>(156, u'X');
       }},
      {"image", wm, "ns0000:BitmapGraphic",
       [](Env& e) {
         e.Wm<DWORD>(20, 1);
         // A nonzero byte at +298 turns the watermark into an image, whose path starts at +300 as
         // wide characters. An image without a path counts as no watermark, just as a text without
         // a font does.
         e.Wm<BYTE>(298, 1);
         e.Wm<WCHAR>(300, u'C');
       }},
      {"image without path", wm, "psk:None",
       [](Env& e) {
         e.Wm<DWORD>(20, 1);
         e.Wm<BYTE>(298, 1);
       }},
      {"mode 2 text", wm, "psk:Text", text(2)},
      {"layering in mode 1", "psk:Layering", "psk:Overlay", text(1)},
      {"no layering in mode 2", "psk:Layering", "", text(2)},
      {"on covers", "ns0000:PrintOnCover", "psk:On",
       [&](Env& e) {
         // The text watermark is applied first and the row's own fields are written on top. The
         // lambdas capture the helper by reference, which holds because the rows are used inside
         // this function, while the helper still exists.
         text(1)(e);
         e.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 1);
         // The DWORD at +148 asks for the watermark on covers, and it counts only while the covers
         // are on. Covers on without it gives psk:Off; with covers off the Feature has no option
         // at all.
         e.Wm<DWORD>(148, 1);
       }},
      {"not on covers", "ns0000:PrintOnCover", "psk:Off",
       [&](Env& e) {
         text(1)(e);
         e.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 1);
       }},
      {"covers off: no option", "ns0000:PrintOnCover", "", text(1)},
      {"mode 2: no cover option", "ns0000:PrintOnCover", "",
       [&](Env& e) {
         // Mode 2 gives no PrintOnCover option even with the covers on, and the page selection
         // below it is psk:None although the field at +16 says 1. In mode 1 that field maps 0 to 3
         // to the four page choices, and 4 falls to psk:None.
         text(2)(e);
         e.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 1);
       }},
      {"all pages", sel, "ns0000:AllPages", text(1)},
      {"first page", sel, "ns0000:FirstPageOnly", [&](Env& e) { text(1)(e); e.Wm<DWORD>(16, 1); }},
      {"except first", sel, "ns0000:ExceptFirstPage", [&](Env& e) { text(1)(e); e.Wm<DWORD>(16, 2); }},
      {"specified pages", sel, "ns0000:OnlyOnSpecifiedPages", [&](Env& e) { text(1)(e); e.Wm<DWORD>(16, 3); }},
      {"selection 4", sel, "psk:None", [&](Env& e) { text(1)(e); e.Wm<DWORD>(16, 4); }},
      {"mode 2: selection none", sel, "psk:None", [&](Env& e) { text(2)(e); e.Wm<DWORD>(16, 1); }},
  };
  RunRows(rows);
}

}  // namespace
