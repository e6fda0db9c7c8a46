// The capability feature writers of the first group, the media and the
// job-storage writers, and the stored lists of every request, judged per
// model.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dm2pt.h"
#include "framework/user_box_list.h"
#include "option_names.h"
#include "platform/settings.h"
#include "print_capabilities.h"
#include "pt2dm.h"
#include "caps_test_rig.h"
#include "../../../../framework/tests/model_flag_words_support.h"
#include "pt_test_support.h"
#include "pt_xml_handler.h"

using namespace pttest;
using mdtest::FlagList;
namespace mh = model_header;

namespace {

// A model with the records each test adds behind the small model.
struct CapsModel : Model {
  // Each of these is the DWORD that BuildAll puts at that byte offset of the model header; h190
  // and h210 come from the base Model. They start at zero, so a test sets just the bits it is
  // about, such as h194 = 5u << 26. BuildAll copies them into a new image, so a change made after
  // BuildAll does not reach the printer data.
  DWORD h194 = 0, h198 = 0, h202 = 0, h206 = 0;
  WORD wModelClass = 0, wLeanPrintLevels = 0;
  // The word at header +250. The resolution test uses it as a family number and sets bit 30 of
  // h198 along with it.
  WORD wModelNumber = 0, wCustomColorTables = 0, wResolutionGroup = 0;
  // Goes to two places: the setup's bPdlId and the PDL quality record. BuildAll writes both, so a
  // test that changes bPdlId afterwards leaves the record as it was.
  BYTE pdl = 0;
  std::vector<WORD> qualities;  // the quality ids of the PDL's record
  // Lets a record announce more qualities than it holds. With eight ids and a count of 40, the
  // record says 40 while just eight slots are filled.
  int qualityCount = -1;        // the record's count (-1: that of the ids)
  WORD qualityFlags = 0;        // the record's resolution flags (+34)
  // The position in this vector matters: it is the record's index, it gives the name text (600 +
  // index) and it selects the bit in the entry code's source mask.
  std::vector<std::pair<WORD, bool>> sources;  // kind, enabled
  // The paper code comes first and the text id second. The record has them the other way round:
  // text at +12, code at +16.
  std::vector<std::pair<WORD, WORD>> sizes;    // paper code, text
  std::vector<WORD> mediaTypes;
  // A bin's name text is 800 + code, so code 62 shows up as T862. The output bin test expects face
  // 1 to read FaceDown and face 2 to read FaceUp.
  std::vector<std::pair<WORD, WORD>> bins;     // code, face

  // Runs the base Build on the printer data first, then replaces the image with one built record
  // by record from the fields above. Empty size, source and bin lists are filled with a single
  // default and the default is stored in the model itself, so it is still there after the call.
  // Media types and qualities get no default: leaving them empty is how a test asks for a model
  // without them.
  void BuildAll(CapsPrinterData& pd) {
    Build(pd);
    // Starts from an empty image, so record indexes begin at 0 again and nothing is left of an
    // image the model held before.
    image = mdtest::ModelImage();
    header = image.AddHeader();
    image.Put<DWORD>(header + 190, h190);
    image.Put<DWORD>(header + 194, h194);
    image.Put<DWORD>(header + 198, h198);
    image.Put<DWORD>(header + 202, h202);
    image.Put<DWORD>(header + 206, h206);
    image.Put<DWORD>(header + 210, h210);
    image.Put<WORD>(header + 184, wModelClass);
    image.Put<WORD>(header + 296, wLeanPrintLevels);
    image.Put<WORD>(header + 250, wModelNumber);
    image.Put<WORD>(header + 292, wCustomColorTables);
    image.Put<WORD>(header + 308, wResolutionGroup);
    if (sizes.empty()) sizes = {{9, 380}};
    WORD idx = 0;
    for (auto [code, text] : sizes) {
      const size_t r = image.Add(MD_SECTION_MEDIA_SIZE, idx++, MD_MEDIA_SIZE_SIZE);
      image.Put<WORD>(r + 12, text);
      image.Put<WORD>(r + 16, code);
      // Sizes are in tenths of a millimetre: 2159 by 2794 for code 1 comes out of the capabilities
      // as 215900 by 279400 micrometres. Every other code gets 2100 by 2970, the A4 measures, so a
      // test that adds a third size and checks its measures has to extend this choice.
      image.Put<WORD>(r + 24, code == 1 ? 2159 : 2100);
      image.Put<WORD>(r + 26, code == 1 ? 2794 : 2970);
    }
    if (sources.empty()) sources = {{1, true}};
    idx = 0;
    // Gathers one bit per enabled source. The sources {4, on}, {1, off}, {261, on} give bits 0 and
    // 2, which is 0x5. The record of a disabled source is still added, since the capabilities must
    // list it.
    DWORD sourceMask = 0;
    for (auto [kind, enabled] : sources) {
      const size_t r = image.Add(MD_SECTION_PAPER_SOURCE, idx, MD_PAPER_SOURCE_SIZE);
      image.Put<WORD>(r + 12, static_cast<WORD>(600 + idx));
      image.Put<WORD>(r + 14, kind);
      // These four words are the limits the custom size test expects back, times 100: heights from
      // 1480 to 4318 become 148000 to 431800 micrometres, and widths from 900 to 2970 become 90000
      // to 297000. All sources carry the same values, so the limits do not depend on which sources
      // a test picks.
      image.Put<WORD>(r + 32, 4318);  // lengths
      image.Put<WORD>(r + 34, 1480);
      image.Put<WORD>(r + 36, 2970);  // widths
      image.Put<WORD>(r + 38, 900);
      if (enabled) sourceMask |= 1u << idx;
      ++idx;
    }
    idx = 0;
    for (WORD t : mediaTypes) {
      const size_t r = image.Add(MD_SECTION_MEDIA_TYPE, idx++, MD_MEDIA_TYPE_SIZE);
      // The text id follows from the media type code, not from the index: type 1 is expected as
      // T701 wherever it stands in the list.
      image.Put<WORD>(r + 12, static_cast<WORD>(700 + t));
      image.Put<WORD>(r + 14, t);
    }
    if (bins.empty()) bins = {{0, 1}};
    idx = 0;
    for (auto [code, face] : bins) {
      const size_t r = image.Add(MD_SECTION_OUTPUT_BIN, idx++, MD_OUTPUT_BIN_SIZE);
      image.Put<WORD>(r + 12, static_cast<WORD>(800 + code));
      image.Put<WORD>(r + 14, code);
      image.Put<WORD>(r + 18, face);
    }
    // One entry code record carries the source mask at +16. The DWORD at +20 has every bit set in
    // all tests, so the source mask is the one part of this record that varies.
    const size_t entry = image.Add(MD_SECTION_ENTRY_CODE, 0, MD_ENTRY_CODE_SIZE);
    image.Put<DWORD>(entry + 16, sourceMask);
    image.Put<DWORD>(entry + 20, 0xFFFFFFFFu);
    image.Add(MD_SECTION_FINISHER, 0, MD_FINISHER_SIZE);
    const size_t q = image.Add(MD_SECTION_PDL_QUALITY, 0, MD_PDL_QUALITY_SIZE);
    // A PDL id of 13 is written into the record as 0, while bPdlId below keeps the 13. For every
    // other id the two agree.
    image.Put<WORD>(q + 12, pdl == 13 ? 0 : pdl);
    // A qualityCount of zero or more overrides the real number of ids; the default of -1 falls
    // back to qualities.size().
    image.Put<WORD>(q + 14, qualityCount >= 0 ? static_cast<WORD>(qualityCount) : static_cast<WORD>(qualities.size()));
    // The record has eight slots of two bytes, from +16 to +31. The bound of 8 keeps a longer list
    // out of the fields behind them: a tenth id would land at +34, on the resolution flags.
    for (size_t i = 0; i < qualities.size() && i < 8; ++i) image.Put<WORD>(q + 16 + 2 * i, qualities[i]);
    image.Put<WORD>(q + 34, qualityFlags);
    // The image is handed over once all records are in it; a record to be added by a later change
    // belongs above this line.
    pd.UseImage(image);
    pd.setup.bPdlId = pdl;
  }
};

// The base class supplies the printer handle that every request needs. Tests without a request,
// such as the name helper tests, are plain TESTs and do not use this class.
class CapsWritersTest : public InstalledPrinterTest {
 protected:
  // A request's copy: the held document plus the per-request pass.
  ComPtr<IXMLDOMDocument2> Request(IZvPrintCapabilities& caps, CapsPrinterData& pd) {
    return RequestCapabilities(caps, hPrinter, pd);
  }
  // The short way for tests that need nothing between filling the printer data and asking for the
  // capabilities. Tests that patch the DEVMODE's main block call BuildAll and Request themselves,
  // because the patch must come after the first and before the second.
  ComPtr<IXMLDOMDocument2> Build(CapsModel& m, CapsPrinterData& pd, IZvPrintCapabilities& caps) {
    m.BuildAll(pd);
    return Request(caps, pd);
  }
  std::string Value(IXMLDOMDocument2* doc, const std::string& xpath) { return TextAt(doc, xpath); }

};

// Addresses an option of a top-level feature; a nested feature such as JobUserBox under JobStorage
// needs its path written out. Both names carry their own prefix, psk for the public schema
// keywords and ns0000 for the private ones, so a wrong prefix gives no match.
std::string Opt(const std::string& feature, const std::string& option) {
  return "/psf:PrintCapabilities/psf:Feature[@name='" + feature + "']/psf:Option[@name='" + option + "']";
}
// Unless a test puts strings into pd.texts, the expected names are a T followed by the text id.
// T701 therefore tells that text 701 was used, and T6113T6112 that two texts were joined.
std::string Name(const std::string& path) { return path + "/psf:Property[@name='psk:DisplayName']/psf:Value"; }
std::string Scored(const std::string& path, const std::string& p) {
  return path + "/psf:ScoredProperty[@name='" + p + "']/psf:Value";
}
// The property name is given without its prefix, as psf: is added here, while the parameter's name
// must come with psk: or ns0000:.
std::string Def(const std::string& name, const std::string& prop) {
  return "/psf:PrintCapabilities/psf:ParameterDef[@name='" + name + "']/psf:Property[@name='psf:" + prop +
         "']/psf:Value";
}

// Checks that StripMnemonic edits the label in place and picks its rule by the UserLanguage
// setting, as the function takes no language argument.
TEST(CapsNameHelpers, MnemonicRemovalFollowsTheLanguage) {
  struct Case {
    const char* lang;
    std::u16string in, out;
  };
  // Two rules show here. Under 0x0411 and 0x0412 the text is cut at the bracketed mnemonic, even
  // when the bracket is not closed, as in the Sta case, and under 0x0411 a bare ampersand stays.
  // Under 0x0409 and 0x0407 a single ampersand is dropped and the rest kept, so Staple(&S) turns
  // into Staple(S), while a doubled ampersand is left doubled.
  const Case cases[] = {
      {"0x0411", u"Staple(&S)", u"Staple"},     {"0x0411", u"&Staple", u"&Staple"},
      {"0x0411", u"Sta(&", u"Sta"},             {"0x0409", u"&Staple", u"Staple"},
      {"0x0409", u"Save && Print", u"Save && Print"}, {"0x0409", u"Staple(&S)", u"Staple(S)"},
      {"0x0407", u"&Heften", u"Heften"},        {"0x0412", u"Staple(&S)", u"Staple"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that the setting's scope ends with each case and the next one
    // starts with its own language.
    zv::settings::ScopedSetting language("UserLanguage", c.lang);
    WCHAR label[260] = {};
    // Copies two bytes per character and one character more for the terminator: the 13 characters
    // of Save && Print take 28 bytes.
    std::memcpy(label, c.in.c_str(), (c.in.size() + 1) * 2);
    IZvPrintCapabilities::StripMnemonic(label);
    EXPECT_EQ(std::u16string(label), c.out) << c.lang << " " << zv::Utf16ToUtf8(c.in);
  }
}

// Two classes each offer a lookup from media type code to an index into pt::kMediaTypeNames. The
// capabilities and the ticket must name a type alike, or a ticket's option would not be found in
// the capabilities, so both lookups are compared for every code.
TEST(CapsNameHelpers, MediaTypeNamesAreOneTableBehindBothNames) {
  struct Case {
    int code;
    const char16_t* name;
    bool priv;
  };
  // The flag tells names of the private namespace from public keywords. Code 999 stands for a code
  // the table does not hold and is expected to fall back to AutoSelect, the same public name that
  // 284 gives.
  const Case cases[] = {{1, u"Plain", false},   {2, u"Transparency", false}, {258, u"Recycled", true},
                        {266, u"Custom1", true}, {273, u"Custom8", true},    {284, u"AutoSelect", false},
                        {285, u"Unknown", true}, {290, u"Unspecified", true}, {999, u"AutoSelect", false}};
  CapsPrinterData pd;
  CapsModel m;
  m.BuildAll(pd);
  for (const Case& c : cases) {
    // Started at -1, which is neither of the flag's meanings. If a lookup left it unwritten it
    // would read as private, and the cases with a public name would fail.
    int priv = -1, priv2 = -1;
    const int a = IZvPrintCapabilities::MediaTypeToMediaTypeIndex(c.code, &priv, &pd);
    const int b = IZvDM2PT::MediaTypeToMediaTypeIndex(c.code, &priv2, &pd);
    EXPECT_EQ(a, b);
    EXPECT_EQ(priv, priv2);
    EXPECT_EQ(std::u16string(pt::kMediaTypeNames[a]), c.name) << c.code;
    EXPECT_EQ(priv != 0, c.priv) << c.code;
  }
}

TEST_F(CapsWritersTest, PaperSourcesListEverySourceWithItsProperties) {
  CapsPrinterData pd;
  CapsModel m;
  // The middle source is disabled. The kinds 4, 1 and 261 are expected as the options Manual,
  // Cassette and SideDeck, and the name T600 of the first comes from index 0, not from its kind.
  m.sources = {{4, true}, {1, false}, {261, true}};
  IZvPrintCapabilities caps;
  auto doc = Build(m, pd, caps);
  ASSERT_TRUE(doc);
  const std::string manual = Opt("psk:PageInputBin", "psk:Manual");
  EXPECT_EQ(Value(doc.Get(), Name(manual)), "T600");
  EXPECT_EQ(Value(doc.Get(), Scored(manual, "psk:BinType")), "_Undefined_");
  EXPECT_EQ(Value(doc.Get(), Scored(manual, "psk:MediaCapacity")), "Standard");
  EXPECT_EQ(Value(doc.Get(), Scored(manual, "psk:MediaSheetCapacity")), "1000");
  EXPECT_EQ(Value(doc.Get(), manual + "/psf:Property[@name='psk:FeedFace']/psf:Value"), "psk:FaceDown");
  EXPECT_EQ(Value(doc.Get(), manual + "/psf:Property[@name='psk:FeedDirection']/psf:Value"), "psk:ShortEdgeFirst");
  // A source the entry code disables is listed and constrained.
  EXPECT_EQ(Value(doc.Get(), Opt("psk:PageInputBin", "psk:Cassette") + "/@constrained"), "psk:DeviceSettings");
  EXPECT_EQ(Value(doc.Get(), Scored(Opt("psk:PageInputBin", "psk:Cassette"), "psk:BinType")), "SheetFeed");
  // An enabled source states psk:None explicitly, so the attribute is expected on open options too
  // and not just on constrained ones.
  EXPECT_EQ(Value(doc.Get(), Opt("psk:PageInputBin", "ns0000:SideDeck") + "/@constrained"), "psk:None");
  EXPECT_EQ(Value(doc.Get(), Scored(Opt("psk:PageInputBin", "ns0000:SideDeck"), "psk:MediaCapacity")), "High");
  // Three records, three options: the disabled source is not dropped, and no option without a
  // record remains.
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='psk:PageInputBin']/psf:Option"), 3);
}

// The default of the custom size depends on the language and on the sizes the model has, while its
// limits come from the paper sources. The source is the default one in every case, so the four
// limits are the same throughout.
TEST_F(CapsWritersTest, MediaSizesAndTheCustomSizeFollowLanguageAndPdl) {
  struct Case {
    const char* lang;
    std::vector<std::pair<WORD, WORD>> sizes;
    BYTE pdl;
    const char* width;
    const char* height;
    LONG custom;
  };
  // With both sizes present, 0x0407 is expected to pick A4 although code 1 is listed first, and
  // 0x0409 picks code 1. In the last case PDL 7 takes away the CustomMediaSize option, but the
  // width and height parameters are still expected with their values.
  const Case cases[] = {
      {"0x0407", {{1, 1101}, {9, 1105}}, 0, "210000", "297000", 1},
      {"0x0409", {{1, 1101}, {9, 1105}}, 0, "215900", "279400", 1},
      {"0x0407", {{1, 1101}}, 0, "215900", "279400", 1},  // no A4: the first size
      {"0x0409", {{1, 1101}, {9, 1105}}, 7, "215900", "279400", 0},
  };
  for (const Case& c : cases) {
    zv::settings::ScopedSetting language("UserLanguage", c.lang);
    CapsPrinterData pd;
    CapsModel m;
    m.sizes = c.sizes;
    m.pdl = c.pdl;
    IZvPrintCapabilities caps;
    auto doc = Build(m, pd, caps);
    ASSERT_TRUE(doc);
    EXPECT_EQ(Value(doc.Get(), Def("psk:PageMediaSizeMediaSizeWidth", "DefaultValue")), c.width) << c.lang;
    EXPECT_EQ(Value(doc.Get(), Def("psk:PageMediaSizeMediaSizeHeight", "DefaultValue")), c.height) << c.lang;
    EXPECT_EQ(Value(doc.Get(), Def("psk:PageMediaSizeMediaSizeWidth", "MaxValue")), "297000");
    EXPECT_EQ(Value(doc.Get(), Def("psk:PageMediaSizeMediaSizeWidth", "MinValue")), "90000");
    EXPECT_EQ(Value(doc.Get(), Def("psk:PageMediaSizeMediaSizeHeight", "MaxValue")), "431800");
    EXPECT_EQ(Value(doc.Get(), Def("psk:PageMediaSizeMediaSizeHeight", "MinValue")), "148000");
    // The parameter must occur once. A second definition of the same name would go unnoticed by
    // the value checks if they read just the first match.
    EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:ParameterDef[@name='psk:PageMediaSizeMediaSizeWidth']"), 1);
    EXPECT_EQ(Count(doc.Get(), (Opt("psk:PageMediaSize", "psk:CustomMediaSize")).c_str()), c.custom);
    const std::string a4 = Opt("psk:PageMediaSize", "psk:ISOA4");
    // The cases with two sizes are those that hold paper code 9; the third case has no A4 option
    // to look at.
    if (c.sizes.size() == 2) {
      EXPECT_EQ(Value(doc.Get(), Name(a4)), "T1105");
      EXPECT_EQ(Value(doc.Get(), Scored(a4, "psk:MediaSizeWidth")), "210000");
    }
  }
}

TEST_F(CapsWritersTest, MediaTypesAndTheirPropertiesOrNoFeature) {
  CapsPrinterData pd;
  CapsModel m;
  m.h190 = 0x8;
  // Each code exercises another outcome: 2 gives a Material property, 261 the private name
  // Letterhead with a PrePrinted property, and 284 the AutoSelect option.
  m.mediaTypes = {1, 2, 261, 284};
  IZvPrintCapabilities caps;
  auto doc = Build(m, pd, caps);
  ASSERT_TRUE(doc);
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='psk:PageMediaType']/psf:Option"), 4);
  EXPECT_EQ(Value(doc.Get(), Scored(Opt("psk:PageMediaType", "psk:Transparency"), "psk:Material")), "Transparency");
  EXPECT_EQ(Value(doc.Get(), Scored(Opt("psk:PageMediaType", "ns0000:Letterhead"), "psk:PrePrinted")), "Letterhead");
  EXPECT_EQ(Value(doc.Get(), Name(Opt("psk:PageMediaType", "psk:Plain"))), "T701");
  // AutoSelect carries no properties.
  EXPECT_EQ(Count(doc.Get(), (Opt("psk:PageMediaType", "psk:AutoSelect") + "/psf:ScoredProperty").c_str()), 0);

  // Without mask 0x8 the base file's feature goes too.
  CapsPrinterData pd2;
  // This model differs from the one above in two ways: h190 is zero and it has no media type
  // records. The transparency interleaving feature is expected to go together with the media
  // types.
  CapsModel none;
  IZvPrintCapabilities caps2;
  auto doc2 = Build(none, pd2, caps2);
  ASSERT_TRUE(doc2);
  EXPECT_EQ(Count(doc2.Get(), "/psf:PrintCapabilities/psf:Feature[@name='psk:PageMediaType']"), 0);
  EXPECT_EQ(Count(doc2.Get(), "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobTransparencyInterleaving']"), 0);
}

// One bin record with code 62 is expected to expand into seven options that share the record's
// text, type and face. Only the names differ: the first has no number at its end, the others run
// from 2 to 7.
TEST_F(CapsWritersTest, AMailboxBinGivesSevenOptions) {
  CapsPrinterData pd;
  CapsModel m;
  m.bins = {{1, 2}, {62, 1}};
  IZvPrintCapabilities caps;
  auto doc = Build(m, pd, caps);
  ASSERT_TRUE(doc);
  const char* names[] = {"DestMailbox2FD", "DestMailbox2FD2", "DestMailbox2FD3", "DestMailbox2FD4",
                         "DestMailbox2FD5", "DestMailbox2FD6", "DestMailbox2FD7"};
  for (const char* n : names) {
    const std::string o = Opt("psk:PageOutputBin", std::string("ns0000:") + n);
    EXPECT_EQ(Value(doc.Get(), Name(o)), "T862") << n;
    EXPECT_EQ(Value(doc.Get(), Scored(o, "psk:BinType")), "MailBox") << n;
    EXPECT_EQ(Value(doc.Get(), o + "/psf:Property[@name='psk:FeedFace']/psf:Value"), "psk:FaceDown");
  }
  // Seven mailbox options and the one of the bin with code 1 make eight. That bin has face 2,
  // which the next check expects as FaceUp.
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='psk:PageOutputBin']/psf:Option"), 8);
  EXPECT_EQ(Value(doc.Get(), Opt("psk:PageOutputBin", "ns0000:DestTopTray") +
                                 "/psf:Property[@name='psk:FeedFace']/psf:Value"),
            "psk:FaceUp");
}

// First goes through the lean print variants with a model per case, then checks the remaining
// features of the group on a single model, and last the conditions under which edge smoothing and
// gloss are left out.
TEST_F(CapsWritersTest, GroupOneWritersFollowTheModel) {
  struct Case {
    const char* name;
    WORD wLeanPrintLevels;
    FlagList flags;
    std::vector<std::string> lean;  // options of JobLeanPrint; empty: no feature
    bool levelDef;
  };
  // The level count and the percent flag each change the result. A count of 5 gives a level
  // parameter with maximum 5 and default 3; the flag turns On into two percent steps. With both
  // set the feature is expected to have no options, yet the level parameter is still there.
  const Case cases[] = {
      {"levels", 5, {}, {"psk:Off", "psk:On"}, true},
      {"percent steps", 0, {mh::kSeveralLeanPrintLevels}, {"psk:Off", "ns0000:LeanPrint75", "ns0000:LeanPrint50"},
       false},
      {"plain", 0, {}, {"psk:Off", "psk:On"}, false},
      {"levels and percent steps", 5, {mh::kSeveralLeanPrintLevels}, {}, true},
  };
  for (const Case& c : cases) {
    CapsPrinterData pd;
    CapsModel m;
    m.wLeanPrintLevels = c.wLeanPrintLevels;
    mdtest::SetFlags(m, c.flags);
    IZvPrintCapabilities caps;
    auto doc = Build(m, pd, caps);
    ASSERT_TRUE(doc) << c.name;
    const std::string f = "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobLeanPrint']";
    EXPECT_EQ(Count(doc.Get(), (f + "/psf:Option").c_str()), static_cast<LONG>(c.lean.size())) << c.name;
    for (const std::string& o : c.lean) {
      EXPECT_EQ(Count(doc.Get(), Opt("ns0000:JobLeanPrint", o).c_str()), 1) << o;
    }
    if (c.levelDef) {
      EXPECT_EQ(Value(doc.Get(), Def("ns0000:JobLeanPrintLevel", "MaxValue")), "5") << c.name;
      EXPECT_EQ(Value(doc.Get(), Def("ns0000:JobLeanPrintLevel", "DefaultValue")), "3") << c.name;
    }
    // On must point to the level parameter, or a client could not connect the two. The case with
    // both settings is left out, as it has no On option to look into.
    if (c.levelDef && !c.lean.empty()) {
      EXPECT_EQ(Count(doc.Get(), (Opt("ns0000:JobLeanPrint", "psk:On") +
                                  "/psf:ScoredProperty[@name='ns0000:LeanPrintLevel']/psf:ParameterRef"
                                  "[@name='ns0000:JobLeanPrintLevel']")
                                     .c_str()),
                1);
    }
  }
  // Orientation, TrueType, inserts, black text and graphics, pattern scaling.
  CapsPrinterData pd;
  CapsModel m;
  // The interleaving count further down needs this mask bit and a media type record: the media
  // type test expects that feature to be absent on a model with neither.
  m.h190 = 0x8;
  m.mediaTypes = {1};
  IZvPrintCapabilities caps;
  auto doc = Build(m, pd, caps);
  ASSERT_TRUE(doc);
  // The reversed orientations are named by two texts put together without a space: 6113, which
  // both share, followed by 6112 for landscape or 6111 for portrait.
  EXPECT_EQ(Value(doc.Get(), Name(Opt("psk:PageOrientation", "psk:ReverseLandscape"))), "T6113T6112");
  EXPECT_EQ(Value(doc.Get(), Name(Opt("psk:PageOrientation", "psk:ReversePortrait"))), "T6113T6111");
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='psk:PageOrientation']/psf:Option"), 4);
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='psk:PageTrueTypeFontMode']/psf:Option"), 3);
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobPageInsert']/psf:Option"), 5);
  EXPECT_EQ(Count(doc.Get(), (Opt("ns0000:JobPageInsert", "ns0000:PrintBoth") +
                              "/psf:ScoredProperty[@name='ns0000:PageInsertMedia']")
                                 .c_str()),
            1);
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:ParameterDef[@name='ns0000:JobPageInsertMedia']"), 1);
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobTransparencyInterleaving']/psf:Option"), 3);
  EXPECT_EQ(Count(doc.Get(), Opt("ns0000:JobBlackText", "psk:On").c_str()), 1);
  EXPECT_EQ(Count(doc.Get(), Opt("ns0000:JobBlackGraphics", "psk:Off").c_str()), 1);
  EXPECT_EQ(Count(doc.Get(), Opt("ns0000:JobGlossMode", "psk:On").c_str()), 1);
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='ns0000:PagePatternScaling']/psf:Option"), 4);
  EXPECT_EQ(Value(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='ns0000:PagePatternScaling']/"
                             "psf:Property[@name='psk:DisplayName']/psf:Value"),
            "T4256");
  EXPECT_EQ(Count(doc.Get(), Opt("ns0000:JobEdgeSmoothing", "psk:On").c_str()), 1);
  EXPECT_EQ(Value(doc.Get(), Name(Opt("psk:JobBindAllDocuments", "psk:BindLeft"))), "T6201");
  EXPECT_EQ(Value(doc.Get(), Def("psk:JobBindAllDocumentsGutter", "MinValue")), "5000");
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:ParameterDef[@name='psk:JobBindAllDocumentsGutter']"), 1);
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:ParameterDef[@name='ns0000:JobScaleToFit']"), 1);
  // No separation unit: no feature.
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobSeparation']"), 0);

  // PDL class 11: the writer leaves the document as it is.
  {
    // Changes the PDL id in the setup alone; the image and its quality record stay those of PDL 0.
    // The block then calls the writer directly instead of going through a whole request.
    pd.setup.bPdlId = 11;
    ComPtr<IXMLDOMDocument2> copy;
    ASSERT_EQ(caps.BuildPrintCapabilities(hPrinter, &pd, &copy, nullptr), S_OK);
    ZvPTXMLHandler xml;
    ASSERT_EQ(xml.SetDocument(copy.Get()), S_OK);
    copy->Release();
    // The feature has to be taken out first. It was written for PDL 0, as the check above shows,
    // so without the removal its presence would say nothing about what the direct call did.
    caps.RemoveFeature(&xml, nullptr, kPriv, u"JobEdgeSmoothing");
    EXPECT_EQ(caps.BuildJobEdgeSmoothing(&xml, &pd), S_OK);
    xml.ReleaseRootElement();
    EXPECT_EQ(Count(copy.Get(), "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobEdgeSmoothing']"), 0);
    pd.setup.bPdlId = 0;
  }
  CapsPrinterData pd3;
  CapsModel m3;
  // The flag is expected to remove the gloss feature and nothing of its neighbour: edge smoothing
  // is checked on the same model to show that the two do not hang together.
  mdtest::SetFlag(m3, model_header::kNoGloss);
  IZvPrintCapabilities caps3;
  auto doc3 = Build(m3, pd3, caps3);
  ASSERT_TRUE(doc3);
  EXPECT_EQ(Count(doc3.Get(), "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobGlossMode']"), 0);
  EXPECT_EQ(Count(doc3.Get(), Opt("ns0000:JobEdgeSmoothing", "psk:On").c_str()), 1);
}

// The storage flags decide which set of options JobStorage offers, and with it which parameters
// and nested features appear. Each case names the complete set, so that an option of another set
// that slips in changes the count and fails.
TEST_F(CapsWritersTest, JobStorageOptionSetsPerModel) {
  struct Case {
    const char* name;
    FlagList flags;
    WORD wModelClass;
    std::vector<std::string> options;
    std::vector<std::string> defs;
    bool barcode, prompt, userBox;
  };
  // In the first case stored jobs come with the two access code parameters. The barcode flag
  // replaces those options by Temporary and Permanent with a barcode feature. Adding the user box
  // flag then exchanges VirtualMailBox for UserBox, and the mailbox prompt for the user box
  // feature. The last case gets its set with model class 3 and the device storage flag.
  const Case cases[] = {
      {"stored jobs only", {mh::kDiskStorage, mh::kJobRetentionStorage}, 0,
       {"psk:None", "ns0000:QuickCopy", "ns0000:ProofHold", "ns0000:JobStorage", "ns0000:PrivatePrint"},
       {"JobStorageAccessCode", "JobStorageUseAccessCode"}, false, false, false},
      {"code jobs and mailboxes", {mh::kStoredJobBarcode, mh::kDiskStorage}, 0,
       {"psk:None", "ns0000:Temporary", "ns0000:Permanent", "ns0000:VirtualMailBox"}, {}, true, true, false},
      {"user boxes", {mh::kStoredJobBarcode, mh::kDiskStorage, mh::kUserBox}, 0,
       {"psk:None", "ns0000:Temporary", "ns0000:Permanent", "ns0000:UserBox"}, {}, true, false, true},
      {"harbor boxes", {mh::kDiskStorage, mh::kDeviceStorage, mh::kNoForcedCollation}, 3,
       {"psk:None", "ns0000:HarborPrintBox", "ns0000:FormGallery", "ns0000:SharedDataBox"},
       {"JobStorageHPBSelection"}, false, false, false},
  };
  for (const Case& c : cases) {
    CapsPrinterData pd;
    CapsModel m;
    mdtest::SetFlags(m, c.flags);
    m.wModelClass = c.wModelClass;
    IZvPrintCapabilities caps;
    auto doc = Build(m, pd, caps);
    ASSERT_TRUE(doc) << c.name;
    const std::string f = "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobStorage']";
    EXPECT_EQ(Count(doc.Get(), (f + "/psf:Option").c_str()), static_cast<LONG>(c.options.size())) << c.name;
    for (const std::string& o : c.options) {
      EXPECT_EQ(Count(doc.Get(), Opt("ns0000:JobStorage", o).c_str()), 1) << o;
    }
    // All three parameters are looked for in every case, so one that belongs to another case is
    // caught as well as one that is lacking.
    for (const char* d : {"JobStorageAccessCode", "JobStorageUseAccessCode", "JobStorageHPBSelection"}) {
      bool want = false;
      for (const std::string& w : c.defs) want = want || w == d;
      EXPECT_EQ(Count(doc.Get(), (std::string("/psf:PrintCapabilities/psf:ParameterDef[@name='ns0000:") + d + "']").c_str()),
                want ? 1 : 0)
          << c.name << " " << d;
    }
    EXPECT_EQ(Count(doc.Get(), (f + "/psf:Feature[@name='ns0000:JobBarcode']").c_str()), c.barcode ? 1 : 0) << c.name;
    EXPECT_EQ(Count(doc.Get(), (f + "/psf:Feature[@name='ns0000:JobStorageVMBPrompt']").c_str()), c.prompt ? 1 : 0)
        << c.name;
    EXPECT_EQ(Count(doc.Get(), (f + "/psf:Feature[@name='ns0000:JobUserBox']").c_str()), c.userBox ? 1 : 0) << c.name;
    if (c.barcode) {
      const std::string pos = f + "/psf:Feature[@name='ns0000:JobBarcode']/psf:Feature[@name='ns0000:BarcodePosition']";
      EXPECT_EQ(Count(doc.Get(), (pos + "/psf:Option").c_str()), 4);
      // Texts of their own for the lower positions.
      EXPECT_EQ(Value(doc.Get(), pos + "/psf:Option[@name='ns0000:LowerLeft']/psf:Property/psf:Value"), "T257");
      EXPECT_EQ(Value(doc.Get(), pos + "/psf:Option[@name='ns0000:LowerRight']/psf:Property/psf:Value"), "T258");
    }
    if (c.userBox) {
      // The list of stored boxes is expected to end at the same number: 1200 stored boxes give
      // 1000 options in the user box test.
      EXPECT_EQ(Value(doc.Get(), Def("ns0000:JobUserBoxNumber", "MaxValue")), "1000");
      EXPECT_EQ(Value(doc.Get(), Def("ns0000:JobUserBoxPassword", "MaxLength")), "16");
    }
    // Job names go with job storage.
    EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobJobName']/psf:Option"), 2);
    EXPECT_EQ(Value(doc.Get(), Def("ns0000:JobNameOverwriteMode", "DefaultValue")), "AppendDateTime");
    EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:ParameterDef[@name='ns0000:JobNameCustomName']"), 1);
  }
  // Without job storage: no storage, no job name.
  CapsPrinterData pd;
  // A model with all flags at their defaults. JobJobName is expected to disappear with JobStorage,
  // although it is a top-level feature of its own.
  CapsModel m;
  IZvPrintCapabilities caps;
  auto doc = Build(m, pd, caps);
  ASSERT_TRUE(doc);
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobStorage']"), 0);
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobJobName']"), 0);
}

// ---- Stored lists of every request.

std::string CustomPapers(const std::vector<std::tuple<std::string, DWORD, DWORD, DWORD>>& papers) {
  // Builds the stored value as records of 48 bytes: the name from 0, width at 32, length at 36 and
  // unit at 40, the last four bytes staying zero. Unit 0 means thousandths of an inch and unit 1
  // tenths of a millimetre, as the expected sizes show.
  std::string out;
  for (const auto& [name, w, l, unit] : papers) {
    std::string e(48, '\0');
    // At most 31 characters are copied into the 32-byte name field, so the zero fill leaves a
    // terminator even behind a name that is too long.
    std::memcpy(e.data(), name.data(), std::min<size_t>(name.size(), 31));
    std::memcpy(e.data() + 32, &w, 4);
    std::memcpy(e.data() + 36, &l, 4);
    std::memcpy(e.data() + 40, &unit, 4);
    out += e;
  }
  return out;
}

std::string Mailboxes(int n) {
  // Builds records of 98 bytes: the box name as UTF-16 from 0 and the tray name as single-byte
  // characters from 64. The zero fill ends both strings, so no terminator is copied.
  std::string out;
  for (int i = 0; i < n; ++i) {
    std::string e(98, '\0');
    const std::u16string name = zv::Utf8ToUtf16("Box " + std::to_string(i));
    std::memcpy(e.data(), name.data(), name.size() * 2);
    const std::string tray = "tray" + std::to_string(i);
    std::memcpy(e.data() + 64, tray.data(), tray.size());
    out += e;
  }
  return out;
}

std::string UserBoxes(int n, const std::vector<int>& listed, bool verify = false) {
  // Builds n user box records. An empty list of indexes marks every box as listed, so a caller who
  // wants none listed has to pass an index that does not occur, such as -1.
  std::string out;
  for (int i = 0; i < n; ++i) {
    std::string e(zv::kUserBoxSize, '\0');
    const std::u16string name = zv::Utf8ToUtf16("Box" + std::to_string(i));
    std::memcpy(e.data(), name.data(), name.size() * 2);
    const std::u16string user = u"ann";
    std::memcpy(e.data() + 130, user.data(), user.size() * 2);
    // The remainder keeps the number at four digits, which the copy of four bytes below relies on:
    // box 8999 gets 9999 and box 9000 starts again at 1000.
    const std::string number = std::to_string(1000 + i % 9000);
    std::memcpy(e.data() + 388, number.data(), 4);
    // Each record holds a readable password so that the test can search the whole finished
    // document for it.
    std::memcpy(e.data() + 393, "secret", 6);
    // Byte 410 holds the verify flag and byte 411 whether the box is listed. The test expects the
    // first as the VerifyPassword property and the second to decide whether the box becomes an
    // option.
    e[410] = verify ? 1 : 0;
    bool on = listed.empty();
    for (int l : listed) on = on || l == i;
    e[411] = on ? 1 : 0;
    out += e;
  }
  return out;
}

TEST_F(CapsWritersTest, StoredCustomPapersAreListedInMicrometres) {
  CapsPrinterData pd;
  CapsModel m;
  // Two papers with different units and nine more make eleven, enough for the index in the option
  // name to pass 9 and show that it is hexadecimal.
  std::vector<std::tuple<std::string, DWORD, DWORD, DWORD>> papers = {{"Inch", 8500, 11000, 0},
                                                                      {"Metric", 2100, 2970, 1}};
  for (int i = 2; i < 11; ++i) papers.emplace_back("P" + std::to_string(i), 1000, 1000, 1);
  pd.SetDword("JtCPSCount", 11);
  pd.values["JtCPSData"] = CustomPapers(papers);
  IZvPrintCapabilities caps;
  auto doc = Build(m, pd, caps);
  ASSERT_TRUE(doc);
  const std::string inch = Opt("psk:PageMediaSize", "ns0000:CustomPaper000");
  EXPECT_EQ(Value(doc.Get(), Name(inch)), "Inch");
  // 8500 thousandths of an inch times 25.4 is 215900 micrometres, and 11000 gives 279400. The
  // metric paper's 2100 tenths of a millimetre times 100 gives 210000.
  EXPECT_EQ(Value(doc.Get(), Scored(inch, "psk:MediaSizeWidth")), "215900");
  EXPECT_EQ(Value(doc.Get(), Scored(inch, "psk:MediaSizeHeight")), "279400");
  const std::string metric = Opt("psk:PageMediaSize", "ns0000:CustomPaper001");
  EXPECT_EQ(Value(doc.Get(), Scored(metric, "psk:MediaSizeWidth")), "210000");
  EXPECT_EQ(Value(doc.Get(), Scored(metric, "psk:MediaSizeHeight")), "297000");
  // The index has three hexadecimal digits and starts at 0, so the eleventh paper is 00A. 00B
  // would be a twelfth, which is not stored.
  EXPECT_EQ(Count(doc.Get(), Opt("psk:PageMediaSize", "ns0000:CustomPaper00A").c_str()), 1);
  EXPECT_EQ(Count(doc.Get(), Opt("psk:PageMediaSize", "ns0000:CustomPaper00B").c_str()), 0);

  // A count above what the value holds: only the whole entries.
  pd.SetDword("JtCPSCount", 40);
  // Three whole records and 20 bytes of a fourth, 164 bytes in all. The announced count of 40 must
  // not carry the reader past the end of the value, and the partial record must not become an
  // option.
  pd.values["JtCPSData"] = CustomPapers(papers).substr(0, 48 * 3 + 20);
  auto doc2 = Request(caps, pd);
  ASSERT_TRUE(doc2);
  EXPECT_EQ(Count(doc2.Get(), Opt("psk:PageMediaSize", "ns0000:CustomPaper002").c_str()), 1);
  EXPECT_EQ(Count(doc2.Get(), Opt("psk:PageMediaSize", "ns0000:CustomPaper003").c_str()), 0);

  // PDL class 7: none.
  CapsPrinterData pd7;
  CapsModel m7;
  m7.pdl = 7;
  // Takes over the stored value with its three whole papers, so the missing option is owed to the
  // PDL and not to an empty store.
  pd7.values = pd.values;
  IZvPrintCapabilities caps7;
  auto doc7 = Build(m7, pd7, caps7);
  ASSERT_TRUE(doc7);
  EXPECT_EQ(Count(doc7.Get(), Opt("psk:PageMediaSize", "ns0000:CustomPaper000").c_str()), 0);
}

TEST_F(CapsWritersTest, StoredMailboxesAndUserBoxes) {
  {
    CapsPrinterData pd;
    CapsModel m;
    // With these bits the model is expected to have a JobStorage feature, which the mailbox list
    // is nested in.
    m.h190 = 0x40 | 0x10;
    pd.SetDword("JtVMBCount", 3);
    pd.values["JtVMBData"] = Mailboxes(3);
    IZvPrintCapabilities caps;
    auto doc = Build(m, pd, caps);
    ASSERT_TRUE(doc);
    const std::string list =
        "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobStorage']/psf:Feature[@name='ns0000:JobStorageVMBList']";
    EXPECT_EQ(Value(doc.Get(), list + "/psf:Property[@name='psf:SelectionType']/psf:Value"), "psk:PickMany");
    EXPECT_EQ(Count(doc.Get(), (list + "/psf:Option").c_str()), 3);
    // Mailbox options are numbered from 0, so VMB0002 is the third record, named Box 2. User boxes
    // are numbered from 1.
    EXPECT_EQ(Value(doc.Get(), list + "/psf:Option[@name='ns0000:VMB0002']/psf:Property/psf:Value"), "Box 2");
    EXPECT_EQ(Value(doc.Get(), list + "/psf:Option[@name='ns0000:VMB0000']/psf:ScoredProperty"
                                      "[@name='ns0000:VirtualOutputTray']/psf:Value"),
              "tray0");
    // A count the value does not hold: only the whole records.
    pd.SetDword("JtVMBCount", 9);
    // One record of 98 bytes and 50 bytes of the next: of the nine announced mailboxes a single
    // one may be listed.
    pd.values["JtVMBData"] = Mailboxes(2).substr(0, 98 + 50);
    auto doc2 = Request(caps, pd);
    ASSERT_TRUE(doc2);
    EXPECT_EQ(Count(doc2.Get(), (list + "/psf:Option").c_str()), 1);
  }
  struct Case {
    const char* name;
    int stored;
    std::vector<int> listed;
    LONG options;
    std::vector<std::string> present;
  };
  // The option number is the record's place plus one, not its rank among the listed boxes: the
  // listed entries 0 and 2 become 0001 and 0003. Of 1200 boxes the list stops at 1000, written
  // 03E8 in hexadecimal. The index -1 matches no box, so nothing is listed.
  const Case cases[] = {
      {"entries 0 and 2 listed", 4, {0, 2}, 2, {"UserBox0001", "UserBox0003"}},
      {"1200 listed", 1200, {}, 1000, {"UserBox0001", "UserBox03E8"}},
      {"none listed", 3, {-1}, 0, {}},
      {"count above the value", -1, {}, 3, {"UserBox0003"}},
  };
  for (const Case& c : cases) {
    CapsPrinterData pd;
    CapsModel m;
    m.h190 = 0x40 | 0x10;
    // This bit makes the model one with user boxes. The mailbox block above leaves it clear and
    // gets the mailbox list instead.
    m.h206 = 1u << 30;
    // A stored count of -1: 1200 announced, three boxes and a part held.
    pd.SetDword("JtUBOXCount", c.stored < 0 ? 1200u : static_cast<DWORD>(c.stored));
    // Three records of 414 bytes and 100 bytes of a fourth, 1342 in all, against an announced
    // count of 1200. Three options are expected.
    pd.values["JtUBOXData"] = c.stored < 0 ? UserBoxes(4, {}, true).substr(0, 3 * 414 + 100)
                                           : UserBoxes(c.stored, c.listed, true);
    IZvPrintCapabilities caps;
    auto doc = Build(m, pd, caps);
    ASSERT_TRUE(doc) << c.name;
    const std::string box =
        "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobStorage']/psf:Feature[@name='ns0000:JobUserBox']";
    const std::string list = box + "/psf:Feature[@name='ns0000:JobUserBoxList']";
    EXPECT_EQ(Count(doc.Get(), (list + "/psf:Option").c_str()), c.options) << c.name;
    for (const std::string& p : c.present) {
      EXPECT_EQ(Count(doc.Get(), (list + "/psf:Option[@name='ns0000:" + p + "']").c_str()), 1) << p;
    }
    // With no listed box the list feature is left out altogether, since a feature without options
    // offers nothing to pick. The two options that depend on the list stay but are constrained,
    // while PromptOnly remains open.
    if (c.options == 0) {
      EXPECT_EQ(Count(doc.Get(), list.c_str()), 0);
      EXPECT_EQ(Value(doc.Get(), box + "/psf:Option[@name='ns0000:DisplayList']/@constrained"), "psk:DeviceSettings");
      EXPECT_EQ(Value(doc.Get(), box + "/psf:Option[@name='ns0000:VerifyUsername']/@constrained"),
                "psk:DeviceSettings");
      EXPECT_EQ(Value(doc.Get(), box + "/psf:Option[@name='ns0000:PromptOnly']/@constrained"), "psk:None");
    } else {
      const std::string first = list + "/psf:Option[@name='ns0000:UserBox0001']";
      EXPECT_EQ(Value(doc.Get(), first + "/psf:ScoredProperty[@name='ns0000:BoxName']/psf:Value"), "Box0");
      EXPECT_EQ(Value(doc.Get(), first + "/psf:ScoredProperty[@name='ns0000:BoxNumber']/psf:Value"), "1000");
      // The property is there with an empty value although the stored record has a password.
      // VerifyPassword tells that one is asked for, and the search below covers the rest of the
      // document.
      EXPECT_EQ(Value(doc.Get(), first + "/psf:ScoredProperty[@name='ns0000:Password']/psf:Value"), "");
      EXPECT_EQ(Value(doc.Get(), first + "/psf:ScoredProperty[@name='ns0000:UserName']/psf:Value"), "ann");
      EXPECT_EQ(Value(doc.Get(), first + "/psf:ScoredProperty[@name='ns0000:VerifyPassword']/psf:Value"), "True");
      EXPECT_EQ(Xml(doc.Get()).find("secret"), std::string::npos);
    }
  }
}

// The lists are written into each request's copy: what is stored between
// two requests shows in the second copy only, never in the held document.
TEST_F(CapsWritersTest, EveryRequestReadsTheStoredListsAgain) {
  CapsPrinterData pd;
  CapsModel m;
  m.h190 = 0x40 | 0x10;
  m.h206 = 0;
  IZvPrintCapabilities caps;
  // Taken before anything is stored. It serves later to show that a copy already handed out does
  // not change when another request is made.
  auto first = Build(m, pd, caps);
  ASSERT_TRUE(first);
  pd.SetDword("JtCPSCount", 1);
  pd.values["JtCPSData"] = CustomPapers({{"Mine", 2000, 3000, 1}});
  pd.SetDword("JtVMBCount", 1);
  pd.values["JtVMBData"] = Mailboxes(1);
  // The same capabilities object is asked again, without a rebuild of the model, so the new
  // entries can only come from reading the stored values anew.
  auto second = Request(caps, pd);
  ASSERT_TRUE(second);
  EXPECT_EQ(Count(first.Get(), Opt("psk:PageMediaSize", "ns0000:CustomPaper000").c_str()), 0);
  EXPECT_EQ(Count(second.Get(), Opt("psk:PageMediaSize", "ns0000:CustomPaper000").c_str()), 1);
  EXPECT_EQ(Count(first.Get(), "//psf:Option[@name='ns0000:VMB0000']"), 0);
  EXPECT_EQ(Count(second.Get(), "//psf:Option[@name='ns0000:VMB0000']"), 1);
  // The held document stays without them.
  ComPtr<IXMLDOMDocument2> held;
  // Unlike Request, this call returns the document without the per-request pass, which makes it
  // the way to look at what is held.
  ASSERT_EQ(caps.BuildPrintCapabilities(hPrinter, &pd, &held, nullptr), S_OK);
  EXPECT_EQ(Count(held.Get(), "//psf:Option[@name='ns0000:CustomPaper000']"), 0);
  EXPECT_EQ(Count(held.Get(), "//psf:Option[@name='ns0000:VMB0000']"), 0);

  // User boxes on a user-box model.
  CapsPrinterData pdU;
  CapsModel mU;
  mU.h190 = 0x40 | 0x10;
  mU.h206 = 1u << 30;
  IZvPrintCapabilities capsU;
  auto before = Build(mU, pdU, capsU);
  ASSERT_TRUE(before);
  pdU.SetDword("JtUBOXCount", 1);
  pdU.values["JtUBOXData"] = UserBoxes(1, {});
  auto after = Request(capsU, pdU);
  ASSERT_TRUE(after);
  EXPECT_EQ(Count(before.Get(), "//psf:Option[@name='ns0000:UserBox0001']"), 0);
  EXPECT_EQ(Count(after.Get(), "//psf:Option[@name='ns0000:UserBox0001']"), 1);
}


// ---- Resolutions by the model's resolution class.

struct ResolutionOption {
  std::string name, dpi, level;
  std::string conversion;  // "" none
  std::string bits;        // "" none
  std::string text;
};

// Texts with mnemonics: the qualities' own texts keep theirs.
void UseResolutionTexts(CapsPrinterData& pd) {
  // The expected names show which texts are stripped: 39, 31, 34 and 36 lose their ampersand, as
  // &Fine becomes Fine, while 43, 44 and 1912 keep it, as in &600 dpi.
  pd.texts = {{39, u"Print &Quality"}, {31, u"&Fine"},    {34, u"Fa&st"},      {36, u"&Quality"},
              {43, u"&600 dpi"},       {44, u"&300 dpi"}, {1912, u"&Custom"}};
}

// A quality id has no fixed option. The resolution class, the mode, the PDL, the custom dpi and
// the model family together decide its name, level, conversion and bits, so each case gives all
// inputs and the complete list of options in order.
TEST_F(CapsWritersTest, ResolutionsFollowTheQualitiesAndTheResolutionClass) {
  // Stripping depends on the language. Under 0x0409 a plain ampersand is removed; under 0x0411 it
  // would stay and the expected names would not match.
  zv::settings::ScopedSetting language("UserLanguage", "0x0409");
  struct Case {
    const char* name;
    WORD cls;
    std::vector<WORD> qualities;
    BYTE pdl;
    LONG mode;          // pdMain +540
    DWORD customDpi;    // pdMain +536
    DWORD deviceClass;  // model header +194 bits 5 to 8
    WORD family;        // 0: none
    std::vector<ResolutionOption> options;
  };
  // Neighbouring cases differ in few inputs to show what each does. In class 6 with mode 2, PDL 1
  // raises the level of the 600 dpi option from Normal to High. In class 6, quality 1 gives
  // Resolution1200Fast in mode 0 but Resolution600 with mode 3 and a custom 600. In class 3 with
  // mode 0, family 82 gives Resolution600 and family 84 Resolution1200. The last case expects two
  // options of one name: they are not merged.
  const Case cases[] = {
      {"class 6, mode 2", 6, {0, 1, 3}, 0, 2, 0, 0, 0,
       {{"Resolution1200Fine", "1200", "High", "On", "1", "Fine"},
        {"Resolution600", "600", "Normal", "Off", "1", "Fast"},
        {"Resolution300", "300", "Draft", "Off", "1", "&300 dpi"}}},
      {"class 6, mode 2, PDL 1", 6, {0, 1, 3}, 1, 2, 0, 0, 0,
       {{"Resolution1200Fine", "1200", "High", "On", "1", "Fine"},
        {"Resolution600", "600", "High", "Off", "1", "Fast"},
        {"Resolution300", "300", "Draft", "Off", "1", "&300 dpi"}}},
      {"class 6, mode 0", 6, {1}, 0, 0, 0, 0, 0, {{"Resolution1200Fast", "600", "Normal", "Off", "2", "Fast"}}},
      {"class 6, custom 600", 6, {1}, 0, 3, 600, 0, 0, {{"Resolution600", "600", "Normal", "Off", "1", "Fast"}}},
      {"class 1", 1, {0, 1, 2, 3}, 0, 0, 0, 0, 0,
       {{"Resolution1200Fine", "1200", "High", "", "2", "Quality"},
        {"Resolution1200Fast", "600", "Normal", "", "2", "Fast"},
        {"Resolution600", "600", "Normal", "", "4", "&600 dpi"},
        {"Resolution300", "300", "Draft", "", "4", "&300 dpi"}}},
      {"class 0, PDL 3", 0, {1, 2}, 3, 0, 0, 0, 5,
       {{"Resolution1200Fast", "600", "High", "", "8", "Fast"},
        {"Resolution600", "600", "Normal", "", "8", "&600 dpi"}}},
      {"class 0, family 79", 0, {2}, 0, 0, 0, 2, 79, {{"Resolution600", "600", "High", "", "4", "&600 dpi"}}},
      {"class 3, mode 1", 3, {1}, 0, 1, 0, 2, 82, {{"Resolution1200", "600", "Other", "On", "8", "Quality"}}},
      {"class 3, mode 0, family 82", 3, {1}, 0, 0, 0, 2, 82,
       {{"Resolution600", "600", "Normal", "Off", "8", "Quality"}}},
      {"class 3, mode 0, family 84", 3, {1}, 0, 0, 0, 2, 84,
       {{"Resolution1200", "600", "Other", "On", "8", "Quality"}}},
      {"class 4", 4, {0, 1}, 0, 0, 0, 0, 0,
       {{"Resolution1200Fine", "1200", "High", "On", "8", "Fine"},
        {"Resolution1200", "1200", "High", "On", "8", "Quality"}}},
      {"class 5", 5, {0, 2}, 0, 0, 0, 0, 0,
       {{"Resolution1200", "1200", "High", "Off", "8", "Quality"},
        {"Resolution600", "600", "Normal", "Off", "8", "&600 dpi"}}},
      {"quality 7", 0, {7}, 0, 0, 0, 0, 0, {{"Resolution600", "600", "Other", "", "8", "&Custom"}}},
      {"two qualities, one name", 0, {2, 7}, 0, 0, 0, 0, 0,
       {{"Resolution600", "600", "High", "", "8", "&600 dpi"},
        {"Resolution600", "600", "Other", "", "8", "&Custom"}}},
  };
  for (const Case& c : cases) {
    CapsPrinterData pd;
    UseResolutionTexts(pd);
    CapsModel m;
    m.wResolutionGroup = c.cls;
    m.qualities = c.qualities;
    // 1200, fast 1200, 600 and 300 dpi all allowed: the per-request pass
    // leaves every option the writer made open.
    m.qualityFlags = 0xF;
    m.pdl = c.pdl;
    // Places the value at bits 5 and up, so a device class of 2 sets 0x40 in the DWORD at +194.
    m.h194 = c.deviceClass << 5;
    if (c.family) {
      m.h198 = 1u << 30;  // the family number is the word at +250
      m.wModelNumber = c.family;
    }
    m.BuildAll(pd);
    // These DEVMODE fields are patched after BuildAll, which runs the base Build on the printer
    // data, and before the request that reads them.
    mdtest::PutMain<LONG>(pd, 540, c.mode);
    mdtest::PutMain<DWORD>(pd, 536, c.customDpi);
    mdtest::PutMain<BYTE>(pd, 548, 0);
    IZvPrintCapabilities caps;
    auto doc = Request(caps, pd);
    ASSERT_TRUE(doc) << c.name;
    const std::string f = "/psf:PrintCapabilities/psf:Feature[@name='psk:PageResolution']";
    EXPECT_EQ(Value(doc.Get(), f + "/psf:Property[@name='psf:SelectionType']/psf:Value"), "psk:PickOne");
    EXPECT_EQ(Value(doc.Get(), f + "/psf:Property[@name='psk:DisplayName']/psf:Value"), "Print Quality");
    // Stops the case when the number is wrong, as the loop below reads options by position and
    // would report one missing option as many mismatches.
    ASSERT_EQ(Count(doc.Get(), (f + "/psf:Option").c_str()), static_cast<LONG>(c.options.size())) << c.name;
    for (size_t i = 0; i < c.options.size(); ++i) {
      const ResolutionOption& o = c.options[i];
      // Options are addressed by position, because two of them may share a name. XPath counts from
      // 1, hence i + 1.
      const std::string at = f + "/psf:Option[" + std::to_string(i + 1) + "]";
      const std::string what = std::string(c.name) + " #" + std::to_string(i);
      EXPECT_EQ(Value(doc.Get(), at + "/@name"), "ns0000:" + o.name) << what;
      EXPECT_EQ(Value(doc.Get(), at + "/@constrained"), "psk:None") << what;
      EXPECT_EQ(Value(doc.Get(), Name(at)), o.text) << what;
      EXPECT_EQ(Value(doc.Get(), Scored(at, "psk:ResolutionX")), o.dpi) << what;
      EXPECT_EQ(Value(doc.Get(), Scored(at, "psk:ResolutionY")), o.dpi) << what;
      EXPECT_EQ(Value(doc.Get(), Scored(at, "psk:QualitativeResolution")), o.level) << what;
      // An option without a conversion is expected to lack the property altogether, which the path
      // helper reports as the word none in angle brackets; an empty string would mean a property
      // that exists without a value.
      EXPECT_EQ(Value(doc.Get(), Scored(at, "ns0000:ResolutionConversion")), o.conversion.empty() ? "<none>" : o.conversion)
          << what;
      EXPECT_EQ(Value(doc.Get(), Scored(at, "ns0000:BitsPerPixel")), o.bits) << what;
      // Matches the type attribute by its local name, so the check does not depend on the prefix
      // the document uses for that namespace.
      EXPECT_EQ(Value(doc.Get(), at + "/psf:ScoredProperty[@name='psk:ResolutionX']/psf:Value/@*[local-name()='type']"), "xsd:integer")
          << what;
    }
  }
}

TEST_F(CapsWritersTest, ResolutionsReadNoFurtherThanTheRecordsSlots) {
  // No qualities: no feature (the base file has none).
  {
    // The default model has a quality record with a count of 0, which must give no feature at all
    // instead of one without options.
    CapsPrinterData pd;
    CapsModel m;
    IZvPrintCapabilities caps;
    auto doc = Build(m, pd, caps);
    ASSERT_TRUE(doc);
    EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='psk:PageResolution']"), 0);
  }
  // A count of 40 in a record of eight slots: eight options.
  CapsPrinterData pd;
  CapsModel m;
  // All eight slots hold the same id, so each slot read gives one more Resolution300 and the
  // number of options equals the number of slots read.
  m.qualities = {3, 3, 3, 3, 3, 3, 3, 3};
  m.qualityCount = 40;
  IZvPrintCapabilities caps;
  auto doc = Build(m, pd, caps);
  ASSERT_TRUE(doc);
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='psk:PageResolution']/psf:Option"), 8);
  EXPECT_EQ(Count(doc.Get(), Opt("psk:PageResolution", "ns0000:Resolution300").c_str()), 8);
}

// The DEVMODE's resolution picks its option from the written feature, and
// the option read back gives the DEVMODE's resolution again.
TEST_F(CapsWritersTest, AResolutionGoesToTheTicketAndBack) {
  struct Case {
    const char* name;
    WORD cls;
    std::vector<WORD> qualities;
    LONG mode;
    DWORD dpi;
    bool fast;  // pdMain +528 bit 0
    const char* option;
  };
  // The fast bit tells the two 600 dpi choices apart: with it the DEVMODE is expected to select
  // Resolution1200Fast, without it Resolution600. The way back must therefore restore the bit as
  // well as the dpi.
  const Case cases[] = {
      {"class 6, 1200", 6, {0, 1, 3}, 0, 1200, false, "ns0000:Resolution1200Fine"},
      {"class 6, 600 fast", 6, {0, 1, 3}, 0, 600, true, "ns0000:Resolution1200Fast"},
      {"class 6, 300", 6, {0, 1, 3}, 0, 300, false, "ns0000:Resolution300"},
      {"class 6, 600, mode 2", 6, {0, 1, 3}, 2, 600, false, "ns0000:Resolution600"},
      {"class 1, 600", 1, {0, 1, 2, 3}, 0, 600, false, "ns0000:Resolution600"},
      {"class 1, 600 fast", 1, {0, 1, 2, 3}, 0, 600, true, "ns0000:Resolution1200Fast"},
      {"class 0, 600", 0, {1, 2}, 0, 600, false, "ns0000:Resolution600"},
      {"class 0, 600 fast", 0, {1, 2}, 0, 600, true, "ns0000:Resolution1200Fast"},
  };
  for (const Case& c : cases) {
    CapsPrinterData pd;
    CapsModel m;
    m.wResolutionGroup = c.cls;
    m.qualities = c.qualities;
    m.BuildAll(pd);
    mdtest::PutMain<LONG>(pd, 540, c.mode);
    // The resolution is at +532 and its fast bit at +528. Both are set before the capabilities are
    // requested and the ticket is written from the same DEVMODE.
    mdtest::PutMain<DWORD>(pd, 532, c.dpi);
    mdtest::PutMain<DWORD>(pd, 528, c.fast ? 1u : 0u);
    IZvPrintCapabilities caps;
    auto capsDoc = Request(caps, pd);
    ASSERT_TRUE(capsDoc) << c.name;

    // The ticket starts as a bare root element, so the resolution feature found later was added by
    // the conversion.
    ComPtr<IXMLDOMDocument2> ticket = Load("<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "' version='1'/>");
    ASSERT_TRUE(ticket);
    {
      IZvDM2PT dm(&pd);
      ASSERT_EQ(dm.DevModeToPrintTicket(pd.GetDevModeSizeW(), pd.GetDevModeW(), ticket.Get(), capsDoc.Get()), S_OK)
          << c.name;
    }
    EXPECT_EQ(Value(ticket.Get(), "//psf:Feature[@name='psk:PageResolution']/psf:Option/@name"), c.option) << c.name;

    // Back, without the snapshot, onto a DEVMODE of another resolution.
    ComPtr<IXMLDOMNode> snapshot, parent, removed;
    // The node is removed through its parent, as the DOM has no call by which a node removes
    // itself. From here on the option is what carries the resolution back.
    ASSERT_EQ(ticket->selectSingleNode(Bstr(u"//psf:ParameterInit[@name='ns0000:PageDevmodeSnapshot']"), &snapshot),
              S_OK);
    ASSERT_EQ(snapshot->get_parentNode(&parent), S_OK);
    ASSERT_EQ(parent->removeChild(snapshot.Get(), &removed), S_OK);
    // A copy of the DEVMODE, private data included, so the changes below leave the one in the
    // printer data untouched.
    std::vector<BYTE> in(reinterpret_cast<const BYTE*>(pd.GetDevModeW()),
                         reinterpret_cast<const BYTE*>(pd.GetDevModeW()) + pd.GetDevModeSizeW());
    auto* pIn = reinterpret_cast<DEVMODEW*>(in.data());
    PrivateBlockHeader* pInMain = const_cast<PrivateBlockHeader*>(CPTPCSupport::FindPrivateData(pIn, kBlockIdMain, 0));
    ASSERT_NE(pInMain, nullptr);
    // Both values are turned to something else: 300 becomes 1200, any other resolution becomes
    // 300, and the fast bit is inverted. A conversion that merely passed its input on would fail
    // both checks at the end.
    const DWORD other = c.dpi == 300 ? 1200 : 300;
    std::memcpy(reinterpret_cast<BYTE*>(pInMain) + 532, &other, 4);
    const DWORD flags = c.fast ? 0u : 1u;
    std::memcpy(reinterpret_cast<BYTE*>(pInMain) + 528, &flags, 4);
    // The output buffer also starts with the altered values, so a conversion that writes nothing
    // is noticed too.
    std::vector<BYTE> out = in;
    auto* pOut = reinterpret_cast<DEVMODEW*>(out.data());
    ULONG cb = 0;
    {
      IZvPT2DM pt(&pd);
      ASSERT_TRUE(SUCCEEDED(pt.PrintTicketToDevMode(ticket.Get(), static_cast<ULONG>(in.size()), pIn, &cb, &pOut)))
          << c.name;
    }
    // The main block is looked up again from pOut, since the call takes the pointer's address and
    // may set it, and a pointer into the input would show the altered values.
    const PrivateBlockHeader* pOutMain = CPTPCSupport::FindPrivateData(pOut, kBlockIdMain, 0);
    ASSERT_NE(pOutMain, nullptr);
    EXPECT_EQ(mdtest::Field<DWORD>(pOutMain, 532), c.dpi) << c.name;
    EXPECT_EQ(mdtest::Field<DWORD>(pOutMain, 528) & 1u, c.fast ? 1u : 0u) << c.name;
  }
}


// ---- Colour correction and colour adjustment.

const std::vector<std::string> kPresets = {"PrinterSettings", "TextGraphics", "TextPhotos", "VividColors",
                                           "Publications",    "LineArt",      "Graph"};
// The order in this list and in the presets above is part of the expectation, as the options are
// compared by position. The six monitor simulations come before the four ink simulations.
const std::vector<std::string> kSimulations = {
    "MonitorSimulationRGBHDTV",    "MonitorSimulationSMPTE240M", "MonitorSimulationSonyTrinitron",
    "MonitorSimulationAppleRGB",   "MonitorSimulationNTSC",      "MonitorSimulationCustom",
    "InkSimulationEuroscalePress", "InkSimulationSWOPPress",     "InkSimulationTOYO",
    "InkSimulationDIC"};

// The names are matched letter for letter against the document, the spelling
// JobCIEChromatocityRedY included; it has to agree with the writer's.
const char* const kCorrectionDefs[] = {"JobColorTemperature",     "JobCIEChromaticityRedX",  "JobCIEChromatocityRedY",
                                       "JobCIEChromaticityGreenX", "JobCIEChromaticityGreenY", "JobCIEChromaticityBlueX",
                                       "JobCIEChromaticityBlueY",  "JobGammaAdjustment"};
// These fourteen are expected on colour models and absent on monochrome ones. The two monochrome
// parameters are not in the list, because both kinds of model have them.
const char* const kColourAdjustmentDefs[] = {"JobColorAdjustmentID", "JobRedLevel",  "JobGreenLevel", "JobBlueLevel",
                                             "JobHueMaster",         "JobHueRed",    "JobHueGreen",   "JobHueBlue",
                                             "JobHueCyan",           "JobHueMagenta", "JobHueYellow", "JobSaturation",
                                             "JobLightness",         "JobContrast"};

LONG DefCount(IXMLDOMDocument2* doc, const std::string& name) {
  return Count(doc, ("/psf:PrintCapabilities/psf:ParameterDef[@name='ns0000:" + name + "']").c_str());
}

// The colour class selects the groups of options, and flags, PDL and custom tables then add or
// remove some. What stays the same in all cases is the frame: None first, RedStamp last, and the
// full set of correction parameters.
TEST_F(CapsWritersTest, ColourCorrectionOptionsFollowTheColourClassAndMasks) {
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // Drops the last preset, which is Graph. The list above must keep it in last place for this to
  // hold.
  const std::vector<std::string> presetsNoGraph(kPresets.begin(), kPresets.end() - 1);
  struct Case {
    const char* name;
    DWORD cls;
    FlagList flags;
    BYTE pdl;
    WORD wCustomColorTables;
    std::vector<std::string> options;  // behind psk:None, all private
  };
  // Class 5 gets the presets, class 2 the simulations and class 7 both, with ICM in between.
  // Pantone and CustomTable come behind ICM in the case with PDL 3 and a custom table. The
  // no-presets flag takes the presets from class 7 but leaves its simulations.
  const Case cases[] = {
      {"class 5", 5, {}, 0, 0, join({kPresets, {"ICM", "RedStamp"}})},
      {"class 5, PDL 3, custom table", 5, {}, 3, 1, join({kPresets, {"ICM", "Pantone", "CustomTable", "RedStamp"}})},
      {"class 2", 2, {}, 0, 0, join({{"ICM"}, kSimulations, {"RedStamp"}})},
      {"class 7", 7, {}, 0, 0, join({kPresets, {"ICM"}, kSimulations, {"RedStamp"}})},
      {"class 4 without Graph", 4, {mh::kColourReproductionModes}, 0, 0, join({presetsNoGraph, {"ICM", "RedStamp"}})},
      {"class 7 without presets", 7, {mh::kNoColourModePresets}, 0, 0, join({{"ICM"}, kSimulations, {"RedStamp"}})},
      {"class 3 without presets", 3, {mh::kNoColourModePresets}, 0, 0, {"ICM", "RedStamp"}},
  };
  for (const Case& c : cases) {
    CapsPrinterData pd;
    CapsModel m;
    m.h190 = 0x1;
    // The class sits at bit 26 and up: 5 gives 0x14000000. These plain assignments come before
    // SetFlags; placed after it, they would wipe any flag bit it had set in the same field.
    m.h194 = c.cls << 26;
    mdtest::SetFlags(m, c.flags);
    m.pdl = c.pdl;
    m.wCustomColorTables = c.wCustomColorTables;
    IZvPrintCapabilities caps;
    auto doc = Build(m, pd, caps);
    ASSERT_TRUE(doc) << c.name;
    const std::string f = "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobColorCorrection']";
    EXPECT_EQ(Value(doc.Get(), f + "/psf:Property[@name='psk:DisplayName']/psf:Value"), "T6441") << c.name;
    EXPECT_EQ(Value(doc.Get(), f + "/psf:Property[@name='psf:SelectionType']/psf:Value"), "psk:PickOne");
    // One more than the list holds, for psk:None, which is checked by itself at position 1.
    ASSERT_EQ(Count(doc.Get(), (f + "/psf:Option").c_str()), static_cast<LONG>(c.options.size() + 1)) << c.name;
    EXPECT_EQ(Value(doc.Get(), f + "/psf:Option[1]/@name"), "psk:None") << c.name;
    for (size_t i = 0; i < c.options.size(); ++i) {
      // The list starts behind psk:None and XPath counts from 1, so entry 0 of the list is
      // Option[2].
      const std::string at = f + "/psf:Option[" + std::to_string(i + 2) + "]";
      EXPECT_EQ(Value(doc.Get(), at + "/@name"), "ns0000:" + c.options[i]) << c.name;
      EXPECT_EQ(Value(doc.Get(), at + "/@constrained"), "psk:None") << c.name << " " << c.options[i];
    }
    EXPECT_EQ(Value(doc.Get(), Name(Opt("ns0000:JobColorCorrection", "ns0000:RedStamp"))), "T6473") << c.name;
    for (const char* d : kCorrectionDefs) EXPECT_EQ(DefCount(doc.Get(), d), 1) << c.name << " " << d;
  }
}

TEST_F(CapsWritersTest, ColourCorrectionTextsAndParameters) {
  zv::settings::ScopedSetting language("UserLanguage", "0x0409");
  CapsPrinterData pd;
  pd.texts = {{6447, u"&Monitor Simulation: "}, {297, u"&Trinitron"}, {1180, u"&Printer Settings"}};
  CapsModel m;
  m.h190 = 0x1;
  // Class 7 is used because it offers presets and simulations side by side, and their names are
  // made differently: a preset from one text, a simulation from two.
  m.h194 = 7u << 26;
  IZvPrintCapabilities caps;
  auto doc = Build(m, pd, caps);
  ASSERT_TRUE(doc);
  // The first text stripped, the second appended as it is.
  EXPECT_EQ(Value(doc.Get(), Name(Opt("ns0000:JobColorCorrection", "ns0000:MonitorSimulationSonyTrinitron"))),
            "Monitor Simulation: &Trinitron");
  EXPECT_EQ(Value(doc.Get(), Name(Opt("ns0000:JobColorCorrection", "ns0000:InkSimulationTOYO"))), "T6448T313");
  EXPECT_EQ(Value(doc.Get(), Name(Opt("ns0000:JobColorCorrection", "ns0000:PrinterSettings"))), "Printer Settings");
  EXPECT_EQ(Value(doc.Get(), Name(Opt("ns0000:JobColorCorrection", "psk:None"))), "T6446");

  struct DefCase {
    const char* def;
    const char* prop;
    const char* value;
  };
  // The chromaticities are whole thousandths, as their unit says: a default of 640 stands for
  // 0.640, within 0 to 1000. The colour temperature is a string whose equal minimum and maximum
  // length require exactly four characters, as in 6500. Gamma runs from 1000 to 3000 in steps of
  // 100.
  const DefCase defs[] = {
      {"JobColorTemperature", "DataType", "xsd:string"},   {"JobColorTemperature", "DefaultValue", "6500"},
      {"JobColorTemperature", "MaxLength", "4"},           {"JobColorTemperature", "MinLength", "4"},
      {"JobColorTemperature", "UnitType", "characters"},   {"JobCIEChromaticityRedX", "DefaultValue", "640"},
      {"JobCIEChromatocityRedY", "DefaultValue", "330"},   {"JobCIEChromaticityGreenX", "DefaultValue", "300"},
      {"JobCIEChromaticityGreenY", "DefaultValue", "600"}, {"JobCIEChromaticityBlueX", "DefaultValue", "150"},
      {"JobCIEChromaticityBlueY", "DefaultValue", "60"},   {"JobCIEChromaticityBlueY", "MaxValue", "1000"},
      {"JobCIEChromaticityBlueY", "MinValue", "0"},        {"JobCIEChromaticityBlueY", "UnitType", "1 over 1000"},
      {"JobCIEChromaticityRedX", "Mandatory", "psk:Conditional"},
      {"JobGammaAdjustment", "DefaultValue", "2200"},      {"JobGammaAdjustment", "MaxValue", "3000"},
      {"JobGammaAdjustment", "MinValue", "1000"},          {"JobGammaAdjustment", "Multiple", "100"},
  };
  for (const DefCase& d : defs)
    EXPECT_EQ(Value(doc.Get(), Def(std::string("ns0000:") + d.def, d.prop)), d.value) << d.def << " " << d.prop;
  // No option refers to them.
  EXPECT_EQ(Count(doc.Get(), "//psf:Feature[@name='ns0000:JobColorCorrection']//psf:ParameterRef"), 0);
}

TEST_F(CapsWritersTest, ColourAdjustmentOnColourAndMonochromeModels) {
  // A colour model: four modes and sixteen parameters.
  {
    CapsPrinterData pd;
    CapsModel m;
    m.h190 = 0x1;
    m.h194 = 5u << 26;
    IZvPrintCapabilities caps;
    auto doc = Build(m, pd, caps);
    ASSERT_TRUE(doc);
    const std::string f = "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobColorAdjustment']";
    EXPECT_EQ(Value(doc.Get(), f + "/psf:Property[@name='psk:DisplayName']/psf:Value"), "T6434");
    EXPECT_EQ(Count(doc.Get(), (f + "/psf:Option").c_str()), 4);
    const char* names[] = {"psk:None", "ns0000:Monochrome", "ns0000:RGB", "ns0000:HSL"};
    const char* texts[] = {"T294", "T6427", "T545", "T544"};
    for (int i = 0; i < 4; ++i) {
      const std::string at = f + "/psf:Option[" + std::to_string(i + 1) + "]";
      EXPECT_EQ(Value(doc.Get(), at + "/@name"), names[i]);
      EXPECT_EQ(Value(doc.Get(), Name(at)), texts[i]);
    }
    // Lists an option's scored properties in document order, each as the property's name, a
    // greater-than sign and the name of the parameter it refers to. One comparison thus covers the
    // number, the order and the targets.
    auto refs = [&](const char* option) {
      std::vector<std::string> out;
      ComPtr<IXMLDOMNodeList> list;
      Count(doc.Get(), "/");
      const std::string q = Opt("ns0000:JobColorAdjustment", option) + "/psf:ScoredProperty";
      EXPECT_EQ(doc->selectNodes(Bstr(zv::Utf8ToUtf16(q)), &list), S_OK);
      LONG n = 0;
      list->get_length(&n);
      for (LONG i = 0; i < n; ++i) {
        ComPtr<IXMLDOMNode> sp, ref;
        list->get_item(i, &sp);
        Bstr name;
        ComPtr<IXMLDOMNamedNodeMap> attrs;
        sp->get_attributes(&attrs);
        ComPtr<IXMLDOMNode> a;
        attrs->getNamedItem(Bstr(u"name"), &a);
        a->get_text(name.Out());
        sp->selectSingleNode(Bstr(u"psf:ParameterRef/@name"), &ref);
        Bstr target;
        // A property without a reference leaves the target empty, which gives an entry that ends
        // in the greater-than sign and so differs from every expected one.
        if (ref) ref->get_text(target.Out());
        out.push_back(zv::Utf16ToUtf8(name.View()) + ">" + zv::Utf16ToUtf8(target.View()));
      }
      return out;
    };
    EXPECT_EQ(refs("psk:None"), std::vector<std::string>{});
    EXPECT_EQ(refs("ns0000:Monochrome"),
              (std::vector<std::string>{"ns0000:Brightness>ns0000:JobMonochromeBrightness",
                                        "ns0000:Contrast>ns0000:JobMonochromeContrast"}));
    EXPECT_EQ(refs("ns0000:RGB"),
              (std::vector<std::string>{"ns0000:ColorAdjustmentID>ns0000:JobColorAdjustmentID",
                                        "ns0000:RedLevel>ns0000:JobRedLevel", "ns0000:GreenLevel>ns0000:JobGreenLevel",
                                        "ns0000:BlueLevel>ns0000:JobBlueLevel"}));
    const std::vector<std::string> hsl = refs("ns0000:HSL");
    // The adjustment id, seven hues, saturation, lightness and contrast make eleven. The check has
    // to stop the test on failure, because the next lines take elements from the list.
    ASSERT_EQ(hsl.size(), 11u);
    EXPECT_EQ(hsl.front(), "ns0000:ColorAdjustmentID>ns0000:JobColorAdjustmentID");
    EXPECT_EQ(hsl[1], "ns0000:HueMaster>ns0000:JobHueMaster");
    EXPECT_EQ(hsl.back(), "ns0000:Contrast>ns0000:JobContrast");
    for (const char* d : kColourAdjustmentDefs) EXPECT_EQ(DefCount(doc.Get(), d), 1) << d;
    struct DefCase {
      const char* def;
      const char* prop;
      const char* value;
    };
    // The values are compared as text, so the two decimals of the level parameters are part of the
    // expectation: 0.00 and 10.00, with the type decimal. The hues are integers from -180 to 180.
    const DefCase defs[] = {
        {"JobMonochromeBrightness", "MaxValue", "100"}, {"JobMonochromeBrightness", "MinValue", "-100"},
        {"JobMonochromeContrast", "UnitType", "value"},  {"JobColorAdjustmentID", "MaxValue", "3"},
        {"JobColorAdjustmentID", "UnitType", "ID"},      {"JobRedLevel", "DataType", "xsd:decimal"},
        {"JobRedLevel", "DefaultValue", "0.00"},         {"JobRedLevel", "MaxValue", "10.00"},
        {"JobBlueLevel", "MinValue", "-10.00"},          {"JobGreenLevel", "Multiple", "0.01"},
        {"JobHueYellow", "MaxValue", "180"},             {"JobHueCyan", "MinValue", "-180"},
        {"JobHueMaster", "DataType", "xsd:integer"},     {"JobContrast", "MaxValue", "10.00"},
        {"JobLightness", "MinValue", "-10.00"},          {"JobSaturation", "UnitType", "value"},
    };
    for (const DefCase& d : defs)
      EXPECT_EQ(Value(doc.Get(), Def(std::string("ns0000:") + d.def, d.prop)), d.value) << d.def << " " << d.prop;
    EXPECT_EQ(Value(doc.Get(), Def("ns0000:JobRedLevel", "MaxValue") + "/@*[local-name()='type']"), "xsd:decimal");
  }
  // A monochrome model: no correction, two modes, two parameters.
  CapsPrinterData pd;
  CapsModel m;
  // The class bits are those of class 7, but bit 0 of h190 stays clear. The model must count as
  // monochrome, so the class by itself may not bring in the colour features.
  m.h194 = 7u << 26;
  IZvPrintCapabilities caps;
  auto doc = Build(m, pd, caps);
  ASSERT_TRUE(doc);
  EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobColorCorrection']"), 0);
  const std::string f = "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobColorAdjustment']";
  EXPECT_EQ(Count(doc.Get(), (f + "/psf:Option").c_str()), 2);
  EXPECT_EQ(Value(doc.Get(), f + "/psf:Option[1]/@name"), "psk:None");
  EXPECT_EQ(Value(doc.Get(), f + "/psf:Option[2]/@name"), "ns0000:Monochrome");
  EXPECT_EQ(DefCount(doc.Get(), "JobMonochromeBrightness"), 1);
  EXPECT_EQ(DefCount(doc.Get(), "JobMonochromeContrast"), 1);
  // A parameter left behind without the option that refers to it would be of no use to a client,
  // so both lists must be entirely absent here.
  for (const char* d : kColourAdjustmentDefs) EXPECT_EQ(DefCount(doc.Get(), d), 0) << d;
  for (const char* d : kCorrectionDefs) EXPECT_EQ(DefCount(doc.Get(), d), 0) << d;
}

}  // namespace
