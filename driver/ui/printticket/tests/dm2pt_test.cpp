#include "dm2pt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../../uifeat/tests/values_printer_data.h"
#include "framework/model_header.h"
#include "framework/pjl_text.h"
#include "model_flag_words_support.h"
#include "pt_test_support.h"
#include "pt_xml_handler.h"

using namespace pttest;
using mdtest::FlagList;
namespace mh = model_header;

namespace {

// The 88 parameter names as the conversion publishes them (test data).
const char* const kKeywordParameters[] = {
    "JobCopiesAllDocuments",     "PageMediaSizeMediaSizeWidth", "PageMediaSizeMediaSizeHeight",
    "PageScalingOffsetWidth",    "PageScalingOffsetHeight",     "PageScalingScaleWidth",
    "PageScalingScaleHeight",    "PageScalingScale",            "JobBindAllDocumentsGutter",
    "PageWatermarkOriginWidth",  "PageWatermarkOriginHeight",   "PageWatermarkTextColor",
    "PageWatermarkTextFontSize", "PageWatermarkTextText",       "PageWatermarkTransparency",
    "PageWatermarkTextAngle",    "DocumentCoverBackSource",     "DocumentCoverFrontSource",
    "JobPrimaryCoverBackSource", "JobPrimaryCoverFrontSource",
};
const char* const kPrivateParameters[] = {
    "PageDevmodeSnapshot", "JobBindAllDocumentsGutterY", "JobStapleCount", "PagePosterOverlapEdgesSize",
    "PageWatermarkTextFontName", "PageWatermarkTextFontStyle", "PageWatermarkTextCount",
    "PageWatermarkTextCountSize", "PageWatermarkBitmapFilePath", "PageWatermarkBitmapColor",
    "PageWatermarkScaleOption", "PageWatermarkBitmapScaleValue", "PageWatermarkPageRange", "JobBindAllDocumentsSP",
    "JobBindAllDocumentsSL", "JobBindAllDocumentsLP", "JobBindAllDocumentsLL", "JobBindAllDocumentsBookletBinding",
    "JobBindAllDocumentsBaseOrientation", "PageScalingValue", "JobScaleToFit", "PageOutputColorMode",
    "JobNameNoApplicationName", "JobNameCustomName", "JobNameOverwriteMode", "JobPageInsertMedia",
    "JobPageInsertPageDescription", "JobChapterPageInsertPageDescription", "JobTransparencyInterleavingMedia",
    "JobStorageAccessCode", "JobStorageUseAccessCode", "JobStorageHPBSelection", "JobColorTemperature",
    "JobCIEChromaticityRedX", "JobCIEChromatocityRedY", "JobCIEChromaticityGreenX", "JobCIEChromaticityGreenY",
    "JobCIEChromaticityBlueX", "JobCIEChromaticityBlueY", "JobGammaAdjustment", "JobColorAdjustmentID",
    "JobRedLevel", "JobGreenLevel", "JobBlueLevel", "JobHueMaster", "JobHueRed", "JobHueGreen", "JobHueBlue",
    "JobHueCyan", "JobHueMagenta", "JobHueYellow", "JobSaturation", "JobLightness", "JobContrast",
    "JobMonochromeBrightness", "JobMonochromeContrast", "JobAccountID", "JobUserLoginID", "JobUserLoginPassword",
    "JobUserBoxNumber", "JobUserBoxPassword", "JobFoldSheetCount", "PageColorTrappingLevel",
    "JobEmailNotificationAddress", "JobLeanPrintLevel", "JobSavePath", "JobSavePathType", "JobSaveNamingMode",
};

const std::string kRootOpen = std::string("<psf:PrintCapabilities xmlns:psf='") + zv::Utf16ToUtf8(kPsf) +
                              "' xmlns:psk='" + zv::Utf16ToUtf8(kPsk) + "' xmlns:ns0000='" + zv::Utf16ToUtf8(kPriv) +
                              "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                              "xmlns:xsd='http://www.w3.org/2001/XMLSchema'>";
const std::string kRootClose = "</psf:PrintCapabilities>";

std::string Def(const std::string& name, const std::string& mandatory, const std::string& type = "xsd:string",
                const std::string& def = "D") {
  return "<psf:ParameterDef name='" + name +
         "'><psf:Property name='psf:DataType'><psf:Value xsi:type='xsd:QName'>" + type +
         "</psf:Value></psf:Property><psf:Property name='psf:DefaultValue'><psf:Value xsi:type='" + type + "'>" +
         def + "</psf:Value></psf:Property><psf:Property name='psf:Mandatory'><psf:Value xsi:type='xsd:QName'>" +
         mandatory + "</psf:Value></psf:Property></psf:ParameterDef>";
}

class NamedPrinterData : public ValuesPrinterData {
 public:
  std::u16string driverName = u"ZV Test Driver";
  LPCWSTR GetDriverName() override { return driverName.c_str(); }
  // The default DEVMODE: the current layout with pdMain.
  DEVMODEW* CreateDefaultDevMode() override {
    const std::vector<BYTE> bytes = mdtest::MakeDevMode(9);
    return SetCurrentDevModeWForTest(bytes.data(), bytes.size()) ? GetDevModeW() : nullptr;
  }
};

class DM2PTTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    model.Build(pd);
  }
  void TearDown() override { CoUninitialize(); }

  DEVMODEW* DevMode() { return pd.GetDevModeW(); }
  PrivateBlockHeader* Main() { return pd.GetMainPrivateData(); }

  ComPtr<IXMLDOMDocument2> EmptyTicket() {
    return Load("<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "' version='1'/>");
  }
  // Converts the DEVMODE against a base document; the ticket in *pTicket.
  HRESULT Convert(const std::string& base, ComPtr<IXMLDOMDocument2>& ticketOut, DEVMODEW* pDevMode = nullptr,
                  DWORD cb = kDevModeWSize) {
    baseDoc = Load(base);
    ticketOut = EmptyTicket();
    IZvDM2PT dm(&pd);
    return dm.DevModeToPrintTicket(cb, pDevMode ? pDevMode : DevMode(), ticketOut.Get(), baseDoc.Get());
  }
  std::string ValueOf(IXMLDOMDocument2* doc, const std::string& initName) {
    Count(doc, "/");  // sets the selection namespaces
    ComPtr<IXMLDOMNode> node;
    const std::u16string q = zv::Utf8ToUtf16("/psf:PrintTicket/psf:ParameterInit[@name='" + initName + "']/psf:Value");
    if (doc->selectSingleNode(Bstr(q), &node) != S_OK || !node) return "<none>";
    Bstr text;
    node->get_text(text.Out());
    return zv::Utf16ToUtf8(text.View());
  }

  Model model;
  NamedPrinterData pd;
  ComPtr<IXMLDOMDocument2> baseDoc;
};

TEST_F(DM2PTTest, TablesHoldTheEightyEightParameterNamesEachWithItsOwnMark) {
  ASSERT_EQ(IZvDM2PT::kParameterCount, 88u);
  std::vector<std::pair<pt::Ns, std::string>> expected;
  for (const char* n : kKeywordParameters) expected.emplace_back(pt::Ns::Keywords, n);
  for (const char* n : kPrivateParameters) expected.emplace_back(pt::Ns::Private, n);
  ASSERT_EQ(expected.size(), 88u);
  std::set<uint16_t> marks;
  for (size_t i = 0; i < IZvDM2PT::kFeatureCount; ++i) marks.insert(IZvDM2PT::kFeatures[i].wMark);
  const size_t featureMarks = marks.size();
  for (size_t i = 0; i < 88; ++i) {
    EXPECT_EQ(IZvDM2PT::kParameters[i].ns, expected[i].first) << expected[i].second;
    EXPECT_EQ(zv::Utf16ToUtf8(IZvDM2PT::kParameters[i].pszName), expected[i].second);
    marks.insert(IZvDM2PT::kParameters[i].wMark);
  }
  EXPECT_EQ(marks.size(), featureMarks + 88) << "a parameter shares a mark";
  EXPECT_LT(*marks.rbegin(), IZvDM2PT::kMarkWords * 32);
}

// The base file speaks the vocabulary: its ParameterDefs are exactly the 88
// parameters, its Features are names the conversion knows, its root
// Properties the five job properties.
TEST_F(DM2PTTest, BaseFileHoldsTheVocabulary) {
  ComPtr<IXMLDOMDocument2> base = Load(ReadFile(DataFolder() / "VQBASE2.xml"));
  auto names = [&](const char* xpath) {
    Count(base.Get(), "/");
    std::multiset<std::string> found;
    ComPtr<IXMLDOMNodeList> list;
    EXPECT_EQ(base->selectNodes(Bstr(zv::Utf8ToUtf16(xpath)), &list), S_OK);
    LONG n = 0;
    list->get_length(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IXMLDOMNode> node;
      list->get_item(i, &node);
      Bstr text;
      node->get_text(text.Out());
      found.insert(zv::Utf16ToUtf8(text.View()));
    }
    return found;
  };
  std::multiset<std::string> expected;
  for (const char* n : kKeywordParameters) expected.insert(std::string("psk:") + n);
  for (const char* n : kPrivateParameters) expected.insert(std::string("ns0000:") + n);
  EXPECT_EQ(names("/psf:PrintCapabilities/psf:ParameterDef/@name"), expected);
  const std::set<std::string> features = {
      "psk:JobBindAllDocuments", "ns0000:JobBindAllDocumentsFeedingEdge", "psk:JobStapleAllDocuments",
      "psk:JobHolePunch",        "ns0000:HoleCount",                      "psk:PagePoster",
      "ns0000:JobChapterPageInsert", "ns0000:JobSaveAndPrint",
      // Written from the model for every printer; the base file's options stand in.
      "psk:PageInputBin", "psk:PageMediaSize", "psk:PageMediaType", "psk:PageOutputBin", "psk:PageOrientation",
      "psk:PageTrueTypeFontMode", "psk:PageDeviceFontSubstitution", "ns0000:JobLeanPrint", "ns0000:JobPageInsert",
      // Completed by the writers: collation, duplex, scaling and watermark.
      "psk:JobCollateAllDocuments", "psk:JobDuplexAllDocumentsContiguously", "psk:PageScaling", "psk:PageWatermark",
      "psk:Layering",
      // Pages per sheet, chosen by its PagesPerSheet, with the page order and
      // the border nested in it.
      "psk:JobNUpAllDocumentsContiguously", "psk:PresentationDirection", "ns0000:BorderStyle"};
  const auto found = names("//psf:Feature/@name");
  EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), features);
  EXPECT_EQ(found.size(), features.size());
  EXPECT_EQ(names("/psf:PrintCapabilities/psf:Property/@name"),
            (std::multiset<std::string>{"ns0000:JobPagesPerSheet", "ns0000:JobHardDiskSupport", "ns0000:JobRamSupport",
                                        "ns0000:JobUserName", "ns0000:JobNameSize"}));
  // Every ParameterDef has its type, default, bounds, mandatory and unit.
  EXPECT_EQ(Count(base.Get(), "/psf:PrintCapabilities/psf:ParameterDef[psf:Property[@name='psf:DataType'] and "
                              "psf:Property[@name='psf:DefaultValue'] and psf:Property[@name='psf:Mandatory'] and "
                              "psf:Property[@name='psf:UnitType'] and (psf:Property[@name='psf:MaxValue'] or "
                              "psf:Property[@name='psf:MaxLength'])]"),
            88);
  EXPECT_EQ(ptjudge::Judge(ReadFile(DataFolder() / "VQBASE2.xml")), "");
  EXPECT_EQ(ReadFile(DataFolder() / "VQBASE2.xml"), ReadFile(DataFolder() / "ZVBASE2.xml"));
}

TEST_F(DM2PTTest, FeatureMarksAreOwnExceptTheCoverPairs) {
  std::map<std::string, uint16_t> mark;
  for (size_t i = 0; i < IZvDM2PT::kFeatureCount; ++i)
    mark[zv::Utf16ToUtf8(IZvDM2PT::kFeatures[i].pszName)] = IZvDM2PT::kFeatures[i].wMark;
  EXPECT_EQ(IZvDM2PT::kFeatureCount, 76u);
  EXPECT_EQ(mark["DocumentCoverFront"], mark["JobPrimaryCoverFront"]);
  EXPECT_EQ(mark["DocumentCoverBack"], mark["JobPrimaryCoverBack"]);
  EXPECT_NE(mark["DocumentCoverFront"], mark["DocumentCoverBack"]);
  EXPECT_NE(mark["JobInputBin"], mark["PageInputBin"]);
  std::set<uint16_t> distinct;
  for (auto& [name, m] : mark) distinct.insert(m);
  EXPECT_EQ(distinct.size(), 74u);
}

TEST_F(DM2PTTest, BaseFileTicketHasTheSnapshotOptionsAndPropertiesAndPassesTheJudge) {
  ComPtr<IXMLDOMDocument2> ticket;
  ASSERT_EQ(Convert(ReadFile(DataFolder() / "VQBASE2.xml"), ticket), S_OK);
  const std::string xml = Xml(ticket.Get());
  EXPECT_EQ(ptjudge::Judge(xml), "") << xml.substr(0, 2000);
  // The snapshot: the whole DEVMODE, 13856 characters for 10392 bytes.
  const std::string snapshot = ValueOf(ticket.Get(), "ns0000:PageDevmodeSnapshot");
  ASSERT_EQ(snapshot.size(), 13856u);
  EXPECT_EQ(snapshot.find('='), std::string::npos);
  std::vector<BYTE> decoded(kDevModeWSize);
  DWORD cb = kDevModeWSize;
  ASSERT_EQ(CPTPCSupport::DecodeBase64(snapshot.c_str(), static_cast<DWORD>(snapshot.size()), decoded.data(), &cb),
            1);
  ASSERT_EQ(cb, kDevModeWSize);
  EXPECT_EQ(std::memcmp(decoded.data(), DevMode(), kDevModeWSize), 0);
  // The ParameterInits whose settings apply to the test DEVMODE on its
  // monochrome model: copies, the snapshot, the colour mode, the job-name
  // switches and the monochrome values.
  EXPECT_EQ(Count(ticket.Get(), "/psf:PrintTicket/psf:ParameterInit"), 7);
  for (const char* name : {"psk:JobCopiesAllDocuments", "ns0000:PageDevmodeSnapshot", "ns0000:PageOutputColorMode",
                           "ns0000:JobNameNoApplicationName", "ns0000:JobNameOverwriteMode",
                           "ns0000:JobMonochromeBrightness", "ns0000:JobMonochromeContrast"})
    EXPECT_EQ(Count(ticket.Get(), (std::string("/psf:PrintTicket/psf:ParameterInit[@name='") + name + "']").c_str()),
              1)
        << name;
  // Every top-level Feature of the base file has its writer (binding,
  // stapling and punching off, a poster of one sheet, no chapters, print, the
  // paper, source, bins, orientation, fonts, inserts and toner saving off,
  // uncollated, one-sided; no scaling without DM_SCALE, no watermark without
  // its block).
  EXPECT_EQ(Count(ticket.Get(), "/psf:PrintTicket/psf:Feature"), 17) << xml;
  EXPECT_EQ(Count(ticket.Get(),
                  "/psf:PrintTicket/psf:Feature[@name='ns0000:JobLeanPrint']/psf:Option[@name='psk:Off']"),
            1);
  for (const char* off : {"psk:JobBindAllDocuments", "psk:JobStapleAllDocuments", "psk:JobHolePunch"})
    EXPECT_EQ(Count(ticket.Get(), (std::string("/psf:PrintTicket/psf:Feature[@name='") + off +
                                   "']/psf:Option[@name='psk:None']")
                                      .c_str()),
              1)
        << off;
  EXPECT_EQ(Count(ticket.Get(),
                  "/psf:PrintTicket/psf:Feature[@name='ns0000:JobSaveAndPrint']/psf:Option[@name='ns0000:Print']"),
            1);
  EXPECT_EQ(Count(ticket.Get(), "/psf:PrintTicket/psf:Feature[@name='ns0000:JobChapterPageInsert']/"
                                "psf:Option[@name='ns0000:NoChapterPageInsert']"),
            1);
  // The five job properties.
  EXPECT_EQ(Count(ticket.Get(), "/psf:PrintTicket/psf:Property"), 5);
  EXPECT_EQ(Count(ticket.Get(), "/psf:PrintTicket/psf:Property[@name='ns0000:JobPagesPerSheet']/psf:Value[.='1']"),
            1);
  EXPECT_EQ(Count(ticket.Get(), "/psf:PrintTicket/psf:Property[@name='ns0000:JobUserName']/psf:Value[.='No UserName']"),
            1);
  // The ticket took the base document's prefix for the private namespace.
  EXPECT_NE(xml.find("xmlns:ns0000="), std::string::npos);
}

TEST_F(DM2PTTest, SnapshotPadsSizesThatAreNotMultiplesOfThree) {
  struct Case {
    WORD extra;
    size_t length;
    const char* tail;
  };
  // 220 + extra bytes: 4 characters per 3 bytes, "=" padding.
  const Case cases[] = {{kPrivateAreaSize, 13856, ""}, {kPrivateAreaSize - 1, 13856, "="},
                        {kPrivateAreaSize - 2, 13856, "=="}, {kPrivateAreaSize - 3, 13852, ""}};
  for (const Case& c : cases) {
    std::vector<BYTE> bytes(model.devmode);
    reinterpret_cast<DEVMODEW*>(bytes.data())->dmDriverExtra = c.extra;
    ComPtr<IXMLDOMDocument2> ticket = EmptyTicket();
    ZvPTXMLHandler xml;
    ASSERT_EQ(xml.SetDocument(ticket.Get()), S_OK);
    IZvDM2PT dm(&pd);
    ASSERT_EQ(dm.WritePageDevmodeSnapshot(&xml, reinterpret_cast<DEVMODEW*>(bytes.data())), S_OK);
    xml.ReleaseRootElement();
    ticket->Release();
    const std::string text = ValueOf(ticket.Get(), "ns0000:PageDevmodeSnapshot");
    EXPECT_EQ(text.size(), c.length) << c.extra;
    const std::string tail = text.substr(text.size() - 2);
    EXPECT_EQ(std::count(tail.begin(), tail.end(), '='), static_cast<long>(std::strlen(c.tail))) << c.extra;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(ptjudge::Judge(Xml(ticket.Get())), "");
  }
}

// An older DEVMODE is converted to the current layout first; the snapshot
// holds the converted bytes.
TEST_F(DM2PTTest, OlderDevModeIsConvertedFirstAndItsSnapshotHoldsTheConvertedBytes) {
  std::vector<BYTE> old(model.devmode.begin(), model.devmode.begin() + kDevModeWPublicSize + 9216);
  reinterpret_cast<DEVMODEW*>(old.data())->dmDriverExtra = 9216;
  const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, 300, 0, 4000};
  std::memcpy(old.data() + kDevModeWPublicSize, &main, sizeof(main));
  ComPtr<IXMLDOMDocument2> ticket;
  ASSERT_EQ(Convert(ReadFile(DataFolder() / "VQBASE2.xml"), ticket, reinterpret_cast<DEVMODEW*>(old.data()),
                    static_cast<DWORD>(old.size())),
            S_OK);
  const std::string snapshot = ValueOf(ticket.Get(), "ns0000:PageDevmodeSnapshot");
  std::vector<BYTE> decoded(kDevModeWSize + 16);
  DWORD cb = static_cast<DWORD>(decoded.size());
  ASSERT_EQ(CPTPCSupport::DecodeBase64(snapshot.c_str(), static_cast<DWORD>(snapshot.size()), decoded.data(), &cb), 1);
  EXPECT_EQ(cb, kDevModeWSize);
  EXPECT_EQ(reinterpret_cast<DEVMODEW*>(decoded.data())->dmDriverExtra, kPrivateAreaSize);
  EXPECT_EQ(ptjudge::Judge(Xml(ticket.Get())), "");
}

TEST_F(DM2PTTest, SaveAndPrintOptionFollowsTheSetupRecord) {
  struct Case {
    WORD flags;
    DWORD options;
    const char* option;
  };
  const Case cases[] = {
      {0, 0, "Print"}, {1, 0, "Save"}, {1, 1, "SaveAndPrint"}, {1, 2, "Print"}, {1, 0x101, "SaveAndPrint"},
      {2, 1, "Print"},
  };
  for (const Case& c : cases) {
    pd.setup.wXpsSaveFlags = c.flags;
    pd.setup.dwXpsSaveOptions = c.options;
    ComPtr<IXMLDOMDocument2> ticket;
    ASSERT_EQ(Convert(ReadFile(DataFolder() / "VQBASE2.xml"), ticket), S_OK);
    EXPECT_EQ(Count(ticket.Get(), ("/psf:PrintTicket/psf:Feature[@name='ns0000:JobSaveAndPrint']/psf:Option[@name='ns0000:" +
                                   std::string(c.option) + "']")
                                      .c_str()),
              1)
        << c.flags << " " << c.options;
    // Copied options keep their scored properties.
    if (std::string(c.option) != "Print") {
      EXPECT_EQ(Count(ticket.Get(), "//psf:Feature[@name='ns0000:JobSaveAndPrint']/psf:Option/psf:ScoredProperty"), 3)
          << c.option;
    }
  }
}

TEST_F(DM2PTTest, ChapterInsertOptionFollowsPdMain) {
  mdtest::PutMain<DWORD>(pd, 2704, 1);
  ComPtr<IXMLDOMDocument2> ticket;
  ASSERT_EQ(Convert(ReadFile(DataFolder() / "VQBASE2.xml"), ticket), S_OK);
  EXPECT_EQ(Count(ticket.Get(),
                  "//psf:Feature[@name='ns0000:JobChapterPageInsert']/psf:Option[@name='ns0000:PrintFront']"),
            1);
}

TEST_F(DM2PTTest, CopiedOptionsLoseTheirPropertiesAndConstrainedAndAFeatureIsWrittenOnce) {
  const std::string feature =
      "<psf:Feature name='ns0000:JobSaveAndPrint'><psf:Option name='ns0000:Print' constrained='psk:DeviceSettings'>"
      "<psf:Property name='psf:DisplayName'><psf:Value xsi:type='xsd:string'>Print</psf:Value></psf:Property>"
      "<psf:ScoredProperty name='ns0000:SavePath'><psf:Value xsi:type='xsd:string'>x</psf:Value></psf:ScoredProperty>"
      "</psf:Option></psf:Feature>";
  ComPtr<IXMLDOMDocument2> ticket;
  ASSERT_EQ(Convert(kRootOpen + feature + feature + kRootClose, ticket), S_OK);
  const std::string xml = Xml(ticket.Get());
  EXPECT_EQ(Count(ticket.Get(), "/psf:PrintTicket/psf:Feature"), 1) << xml;
  EXPECT_EQ(Count(ticket.Get(), "//psf:Option/psf:Property"), 0) << xml;
  EXPECT_EQ(Count(ticket.Get(), "//psf:Option/psf:ScoredProperty"), 1) << xml;
  EXPECT_EQ(xml.find("constrained"), std::string::npos) << xml;
  EXPECT_EQ(ptjudge::Judge(xml), "");
}

TEST_F(DM2PTTest, FeaturesWithoutWriterOrOptionStayOut) {
  const std::string base = kRootOpen +
                           "<psf:Feature name='ns0000:JobStorage'><psf:Option name='psk:None'/>"
                           "<psf:Feature name='ns0000:JobUserBox'><psf:Option name='psk:None'/></psf:Feature></psf:Feature>"
                           // A Feature of another namespace.
                           "<psf:Feature name='xsd:JobCollateAllDocuments'><psf:Option name='psk:Collated'/></psf:Feature>"
                           // The selected option is missing: no Feature, no error.
                           "<psf:Feature name='ns0000:JobSaveAndPrint'><psf:Option name='ns0000:Save'/></psf:Feature>"
                           "<psf:Feature name='ns0000:Unknown'><psf:Option name='ns0000:On'/></psf:Feature>" +
                           kRootClose;
  ComPtr<IXMLDOMDocument2> ticket;
  ASSERT_EQ(Convert(base, ticket), S_OK);
  // Job storage is off; the user box has no option on a model without user
  // boxes and stays out with the other three.
  EXPECT_EQ(Count(ticket.Get(), "//psf:Feature"), 1) << Xml(ticket.Get());
  EXPECT_EQ(Count(ticket.Get(), "/psf:PrintTicket/psf:Feature[@name='ns0000:JobStorage']/psf:Option[@name='psk:None']"),
            1);
}

TEST_F(DM2PTTest, ParameterNamesInTheWrongNamespaceAndDuplicatesGoToTheMandatoryDefault) {
  struct Case {
    const char* name;
    std::string defs;
    const char* init;
    std::string expected;
  };
  const Case cases[] = {
      // A known keyword name in the private namespace: not a writer's.
      {"keyword name private", Def("ns0000:JobCopiesAllDocuments", "psk:Unconditional", "xsd:integer", "1"),
       "ns0000:JobCopiesAllDocuments", "1"},
      // The snapshot name in the keywords namespace: its default, no snapshot.
      {"snapshot in psk", Def("psk:PageDevmodeSnapshot", "psk:Unconditional", "xsd:string", "none"),
       "psk:PageDevmodeSnapshot", "none"},
      {"optional", Def("ns0000:JobOwn", "psk:Optional"), "ns0000:JobOwn", "<none>"},
      {"other prefix", Def("ns0000:JobOwn", "k:Unconditional"), "ns0000:JobOwn", "<none>"},
      {"third namespace", Def("xsd:JobOwn", "psk:Unconditional"), "xsd:JobOwn", "<none>"},
      // A second ParameterDef of a known name: its default replaces the
      // written value when mandatory without condition, else stays away.
      {"duplicate unconditional",
       Def("ns0000:PageDevmodeSnapshot", "psk:Conditional") + Def("ns0000:PageDevmodeSnapshot", "psk:Unconditional"),
       "ns0000:PageDevmodeSnapshot", "D"},
  };
  for (const Case& c : cases) {
    ComPtr<IXMLDOMDocument2> ticket;
    ASSERT_EQ(Convert(kRootOpen + c.defs + kRootClose, ticket), S_OK) << c.name;
    EXPECT_EQ(ValueOf(ticket.Get(), c.init), c.expected) << c.name;
    EXPECT_EQ(ptjudge::Judge(Xml(ticket.Get())), "") << c.name << Xml(ticket.Get());
  }
  // The default's type is the data type's local part in the XML Schema
  // namespace.
  ComPtr<IXMLDOMDocument2> ticket;
  ASSERT_EQ(Convert(kRootOpen + Def("ns0000:JobOwn", "psk:Unconditional", "xsd:integer", "7") + kRootClose, ticket),
            S_OK);
  EXPECT_NE(Xml(ticket.Get()).find(":integer\">7<"), std::string::npos) << Xml(ticket.Get());
  EXPECT_EQ(Xml(ticket.Get()).find(":xsd:"), std::string::npos) << Xml(ticket.Get());
  // A duplicate that is only conditional leaves the snapshot.
  ASSERT_EQ(Convert(kRootOpen + Def("ns0000:PageDevmodeSnapshot", "psk:Conditional") +
                        Def("ns0000:PageDevmodeSnapshot", "psk:Conditional") + kRootClose,
                    ticket),
            S_OK);
  EXPECT_EQ(ValueOf(ticket.Get(), "ns0000:PageDevmodeSnapshot").size(), 13856u);
}

// A failure in the middle of the walk is the result; the walk still ends.
TEST_F(DM2PTTest, FirstFailureOfTheWalkIsTheResult) {
  const std::string longName = "ns0000:" + std::string(ZvXMLHandler::kMaxNamePart, 'L');
  const std::string base = kRootOpen + Def(longName, "psk:Unconditional") +
                           "<psf:Feature name='ns0000:JobSaveAndPrint'><psf:Option name='ns0000:Print'/></psf:Feature>" +
                           kRootClose;
  ComPtr<IXMLDOMDocument2> ticket;
  EXPECT_TRUE(FAILED(Convert(base, ticket)));
  EXPECT_EQ(Count(ticket.Get(), "//psf:Feature[@name='ns0000:JobSaveAndPrint']"), 1);
}

TEST_F(DM2PTTest, RefusesMissingArgumentsAndDevModesLargerThanGiven) {
  baseDoc = Load(kRootOpen + kRootClose);
  ComPtr<IXMLDOMDocument2> ticket = EmptyTicket();
  IZvDM2PT dm(&pd);
  EXPECT_EQ(dm.DevModeToPrintTicket(0, DevMode(), ticket.Get(), baseDoc.Get()), E_INVALIDARG);
  EXPECT_EQ(dm.DevModeToPrintTicket(kDevModeWSize, nullptr, ticket.Get(), baseDoc.Get()), E_INVALIDARG);
  EXPECT_EQ(dm.DevModeToPrintTicket(kDevModeWSize, DevMode(), nullptr, baseDoc.Get()), E_INVALIDARG);
  EXPECT_EQ(dm.DevModeToPrintTicket(kDevModeWSize, DevMode(), ticket.Get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(dm.DevModeToPrintTicket(kDevModeWSize - 1, DevMode(), ticket.Get(), baseDoc.Get()), E_INVALIDARG);
  EXPECT_EQ(dm.DevModeToPrintTicket(100, DevMode(), ticket.Get(), baseDoc.Get()), E_INVALIDARG);
}

TEST_F(DM2PTTest, JobPropertiesFollowModelSetupAndUserName) {
  const std::string props = "<psf:Property name='ns0000:JobHardDiskSupport'/><psf:Property name='ns0000:JobRamSupport'/>"
                            "<psf:Property name='ns0000:JobUserName'/><psf:Property name='ns0000:JobNameSize'/>"
                            "<psf:Property name='psk:JobPagesPerSheet'/>";
  struct Case {
    const char* name;
    FlagList flags;
    DWORD s8;
    const char* user;
    const char *disk, *ram, *userName;
  };
  const Case cases[] = {
      {"none", {}, 0, "", "Off", "Off", "No UserName"},
      {"model disk and ram", {mh::kDeviceStorage, mh::kDeviceStorage2}, 0, "ABC", "On", "On", "ABC"},
      {"installed disk", {}, 0x2, "", "On", "Off", "No UserName"},
      {"installed ram", {}, 0x4, "", "Off", "On", "No UserName"},
      {"quote in the name", {}, 0, "A\"B", "Off", "Off", ""},
      {"control character", {}, 0, "A\tB", "Off", "Off", ""},
  };
  for (const Case& c : cases) {
    model.h190 = mdtest::WordOf(c.flags, 190);
    model.Build(pd);
    pd.setup.dwOptionFlags = c.s8;
    std::strncpy(pd.setup.szUserName, c.user, sizeof(pd.setup.szUserName) - 1);
    ComPtr<IXMLDOMDocument2> ticket;
    ASSERT_EQ(Convert(kRootOpen + props + kRootClose, ticket), S_OK);
    auto prop = [&](const char* n) {
      ComPtr<IXMLDOMNode> node;
      const std::u16string q =
          zv::Utf8ToUtf16(std::string("/psf:PrintTicket/psf:Property[@name='ns0000:") + n + "']/psf:Value");
      if (ticket->selectSingleNode(Bstr(q), &node) != S_OK) return std::string("<none>");
      Bstr t;
      node->get_text(t.Out());
      return zv::Utf16ToUtf8(t.View());
    };
    Count(ticket.Get(), "/");
    EXPECT_EQ(prop("JobHardDiskSupport"), c.disk) << c.name;
    EXPECT_EQ(prop("JobRamSupport"), c.ram) << c.name;
    EXPECT_EQ(prop("JobUserName"), c.userName) << c.name;
    EXPECT_EQ(prop("JobNameSize"), "0") << c.name;
    // A keywords Property writes nothing.
    EXPECT_EQ(Count(ticket.Get(), "/psf:PrintTicket/psf:Property"), 4) << c.name;
    EXPECT_EQ(ptjudge::Judge(Xml(ticket.Get())), "") << c.name;
  }
}

TEST_F(DM2PTTest, UniversalDriverByName) {
  IZvDM2PT dm(&pd);
  EXPECT_FALSE(dm.IsUniversalDriver());
  pd.driverName = u"ZV Universal Printer";
  EXPECT_TRUE(dm.IsUniversalDriver());
  pd.driverName = u"ZV universal Printer";
  EXPECT_FALSE(dm.IsUniversalDriver());
}

TEST_F(DM2PTTest, KeepsDuplexSettingRules) {
  struct Case {
    const char* name;
    FlagList flags;
    DWORD s8, f16;
    DWORD at;  // a pdMain field set to 1 (0: none)
    bool expected;
  };
  const Case cases[] = {
      {"plain simplex", {}, 0, 0, 0, false},
      {"bit 3 set", {}, 0, 0x8, 0, true},
      {"model header +190 bit 19", {mh::kMainTrayDelivery}, 0, 0x8, 116, false},
      {"cover on", {}, 0, 0, 116, true},
      {"page insert on", {}, 0, 0, 128, true},
      {"chapter insert", {}, 0, 0, 2704, true},
      {"+2459 byte", {}, 0, 0, 2459, true},
      {"booklet without +198 bit 7", {}, 0, 0, 68, false},
      {"booklet with +198 bit 7", {mh::kBookletLinkedDuplex}, 0, 0, 68, true},
      {"F bit 19", {}, 0, (1u << 19) | 0x8, 0, false},
      {"bit 12, +198 bit 10, bit 3 clear", {mh::kReversesNupDuplex}, 0, 1u << 12, 0, true},
      {"bit 12, +198 bit 10, bit 3 set", {mh::kReversesNupDuplex}, 0, (1u << 12) | 0x8, 0, false},
      {"bit 12, setup bit 9 clear", {}, 0, 1u << 12, 0, true},
      {"bit 12, setup bit 9 set", {}, 1u << 9, 1u << 12, 0, false},
  };
  for (const Case& c : cases) {
    model.h190 = mdtest::WordOf(c.flags, 190);
    model.Build(pd);
    pd.setup.dwOptionFlags = c.s8;
    auto* hdr = pd.GetModelHeader();
    const DWORD h198 = mdtest::WordOf(c.flags, 198);
    std::memcpy(reinterpret_cast<BYTE*>(hdr) + 198, &h198, 4);
    mdtest::PutMain<DWORD>(pd, 16, c.f16);
    if (c.at == 2459) {
      mdtest::PutMain<BYTE>(pd, c.at, 1);
    } else if (c.at == 68) {
      mdtest::PutMain<WORD>(pd, c.at, 1);
    } else if (c.at) {
      mdtest::PutMain<DWORD>(pd, c.at, 1);
    }
    EXPECT_EQ(IZvDM2PT::KeepsDuplexSetting(hdr, Main(), &pd.setup), c.expected) << c.name;
  }
  EXPECT_FALSE(IZvDM2PT::KeepsDuplexSetting(nullptr, Main(), &pd.setup));
}

// ---- The imageable-size property ------------------------------------------------

class ImageableSizeTest : public DM2PTTest {
 protected:
  struct Sizes {
    std::string w, h, ox, oy, ew, eh;
  };
  Sizes Write(HRESULT expected = S_OK) {
    ComPtr<IXMLDOMDocument2> caps = Load(kRootOpen + kRootClose);
    ZvPTXMLHandler xml;
    EXPECT_EQ(xml.SetDocument(caps.Get()), S_OK);
    IZvDM2PT dm(&pd);
    EXPECT_EQ(dm.WritePageImageableSize(&xml, DevMode()), expected);
    xml.ReleaseRootElement();
    caps->Release();
    EXPECT_EQ(ptjudge::Judge(Xml(caps.Get())), "");
    Count(caps.Get(), "/");
    auto v = [&](const std::string& path) {
      ComPtr<IXMLDOMNode> node;
      const std::u16string q =
          zv::Utf8ToUtf16("/psf:PrintCapabilities/psf:Property[@name='psk:PageImageableSize']/" + path + "/psf:Value");
      if (caps->selectSingleNode(Bstr(q), &node) != S_OK) return std::string("<none>");
      Bstr t;
      node->get_text(t.Out());
      return zv::Utf16ToUtf8(t.View());
    };
    const std::string area = "psf:Property[@name='psk:ImageableArea']/";
    return {v("psf:Property[@name='psk:ImageableSizeWidth']"), v("psf:Property[@name='psk:ImageableSizeHeight']"),
            v(area + "psf:Property[@name='psk:OriginWidth']"),  v(area + "psf:Property[@name='psk:OriginHeight']"),
            v(area + "psf:Property[@name='psk:ExtentWidth']"),  v(area + "psf:Property[@name='psk:ExtentHeight']")};
  }
  // A custom paper entry: width, length, unit flag.
  static std::vector<BYTE> Papers(std::initializer_list<std::array<DWORD, 3>> entries) {
    std::vector<BYTE> data;
    for (const auto& e : entries) {
      std::vector<BYTE> rec(48, 0);
      std::memcpy(&rec[32], &e[0], 4);
      std::memcpy(&rec[36], &e[1], 4);
      std::memcpy(&rec[40], &e[2], 4);
      data.insert(data.end(), rec.begin(), rec.end());
    }
    return data;
  }
};

TEST_F(ImageableSizeTest, CustomPaperInLandscape) {
  // Letter stored in thousandths of an inch, as custom size 0 (index 1 of a
  // model with one media size).
  pd.SetDword("JtCPSCount", 1);
  pd.values["JtCPSData"] = Papers({{8500, 11000, 0}});
  mdtest::PutMain<WORD>(pd, 372, 1);
  DevMode()->dmOrientation = 2;
  const Sizes s = Write();
  EXPECT_EQ(s.w, "279400");
  EXPECT_EQ(s.h, "215900");
  EXPECT_EQ(s.ox, "4200");
  EXPECT_EQ(s.oy, "4200");
  EXPECT_EQ(s.ew, "271000");
  EXPECT_EQ(s.eh, "207500");
}

TEST_F(ImageableSizeTest, CustomPaperEntriesTheValueDoesNotHoldGiveZeros) {
  struct Case {
    const char* name;
    DWORD count;
    std::vector<BYTE> data;
    WORD index;
    const char *w, *h;
  };
  const Case cases[] = {
      {"tenths of a millimetre", 2, Papers({{1000, 2000, 0}, {1480, 2100, 1}}), 2, "148000", "210000"},
      {"count larger than the data", 5, Papers({{1480, 2100, 1}}), 2, "0", "0"},
      {"part of an entry", 2, [] {
         auto d = Papers({{1480, 2100, 1}, {1480, 2100, 1}});
         d.resize(48 + 40);
         return d;
       }(), 2, "0", "0"},
      {"entry beyond the count", 1, Papers({{1480, 2100, 1}, {1480, 2100, 1}}), 2, "0", "0"},
      {"no count", 0, Papers({{1480, 2100, 1}}), 1, "0", "0"},
  };
  for (const Case& c : cases) {
    pd.SetDword("JtCPSCount", c.count);
    pd.values["JtCPSData"] = c.data;
    mdtest::PutMain<WORD>(pd, 372, c.index);
    const Sizes s = Write();
    EXPECT_EQ(s.w, c.w) << c.name;
    EXPECT_EQ(s.h, c.h) << c.name;
    EXPECT_EQ(s.ox, "4200") << c.name;
  }
}

TEST_F(ImageableSizeTest, ModelSizeMarginsFromThePdlMediaRecord) {
  // Without a per-PDL record: no margins.
  Sizes s = Write();
  EXPECT_EQ(s.w, "210000");
  EXPECT_EQ(s.h, "297000");
  EXPECT_EQ(s.ox, "0");
  EXPECT_EQ(s.ew, "210000");
  EXPECT_EQ(s.eh, "297000");
  // With one for PDL 0 and A4: the portrait or the landscape margins.
  const size_t r = model.image.Add(MD_SECTION_MEDIA_SIZE_PDL, 0, MD_MEDIA_SIZE_PDL_SIZE);
  model.image.Put<WORD>(r + 12, 0);
  model.image.Put<WORD>(r + 14, 9);
  model.image.Put<WORD>(r + 16, 42);
  model.image.Put<WORD>(r + 18, 50);
  model.image.Put<WORD>(r + 24, 60);
  model.image.Put<WORD>(r + 26, 70);
  pd.UseImage(model.image);
  s = Write();
  EXPECT_EQ(s.ox, "4200");
  EXPECT_EQ(s.oy, "5000");
  EXPECT_EQ(s.ew, "201600");
  EXPECT_EQ(s.eh, "287000");
  DevMode()->dmOrientation = 2;
  s = Write();
  EXPECT_EQ(s.w, "297000");
  EXPECT_EQ(s.h, "210000");
  EXPECT_EQ(s.ox, "6000");
  EXPECT_EQ(s.oy, "7000");
  EXPECT_EQ(s.ew, "285000");
  EXPECT_EQ(s.eh, "196000");
}

TEST_F(ImageableSizeTest, NoMainPrivateBlockLeavesAnEmptyProperty) {
  std::memset(reinterpret_cast<BYTE*>(DevMode()) + kDevModeWPublicSize, 0, 16);
  const Sizes s = Write(S_FALSE);
  EXPECT_EQ(s.w, "<none>");
}

}  // namespace
