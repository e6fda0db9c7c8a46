/*
 * Checks how the print capabilities document of an installed printer is made: a base XML file in
 * the driver folder is loaded, trimmed to what the model offers and handed out as a copy. Many
 * tests fill one printer data object from a model, request a document, then query the same builder
 * again, because what it keeps between requests is part of the behaviour. Documents are compared
 * as text or by counting XPath hits, and the judge returns an empty string when it has no
 * complaint. A build answers S_OK with a document; the S_FALSE and error results tested here leave
 * the pointer empty.
 */
#include "print_capabilities.h"

#include <gtest/gtest.h>

#include "framework/model_header.h"
#include "model_flag_words_support.h"
#include "pt_test_support.h"
#include "pt_xml_handler.h"

using namespace pttest;
using mdtest::FlagList;
namespace mh = model_header;

namespace {

// gtest constructs a new fixture object for each test, so the builder starts with nothing built
// and no printer data carries over. hPrinter comes from the base class.
class PrintCapabilitiesTest : public InstalledPrinterTest {
 protected:
  // A first build on a fresh builder over the model.
  HRESULT Build(Model& m, ComPtr<IXMLDOMDocument2>& doc) {
    // Refills pd before the request. Tests that want a repeat request on unchanged data call the
    // builder directly instead of coming through here.
    m.Build(pd);
    return caps.BuildPrintCapabilities(hPrinter, &pd, &doc, nullptr);
  }

  mdtest::CTestPrinterData pd;
  IZvPrintCapabilities caps;
};

TEST_F(PrintCapabilitiesTest, BaseFileNameFollowsTheConfigurationFile) {
  struct Case {
    std::u16string config;
    std::u16string expected;
  };
  // The choice is case sensitive: ZVUU84RE.DLL gets ZVBASE2.xml, while the same name in lower case
  // and the mixed-case Zv.DLL both fall to VQBASE2.xml, as the VQ name does.
  const Case cases[] = {
      {u"ZVUU84RE.DLL", u"ZVBASE2.xml"},
      {u"zvuu84re.dll", u"VQBASE2.xml"},
      {u"VQUU84RE.DLL", u"VQBASE2.xml"},
      {u"Zv.DLL", u"VQBASE2.xml"},
  };
  for (const Case& c : cases) {
    RemovePrinter(hPrinter);
    // The new handle goes back into hPrinter, so the member never stays on the printer just
    // removed. Each case also uses its own builder, so no file name found for an earlier case can
    // answer.
    hPrinter = InstallPrinter(c.config);
    IZvPrintCapabilities b;
    WCHAR path[IZvPrintCapabilities::kMaxPath] = {};
    // The result is 0 when the base file is found and 1 when it is missing, not an HRESULT.
    ASSERT_EQ(b.GetPrintCapabilitiesFileName(hPrinter, path, IZvPrintCapabilities::kMaxPath), 0)
        << zv::Utf16ToUtf8(c.config);
    // Beside the data file, in the driver folder.
    EXPECT_EQ(std::u16string(path), DriverFolder() + c.expected) << zv::Utf16ToUtf8(c.config);
  }
}

TEST_F(PrintCapabilitiesTest, MissingBaseFileGivesNotImplementedAndNoDocument) {
  // The fixture's default printer resolves to VQBASE2.xml, so taking this one file away is enough
  // to make both the name lookup and the build fail.
  RemoveDriverFile(u"VQBASE2.xml");
  WCHAR path[IZvPrintCapabilities::kMaxPath] = {};
  EXPECT_EQ(caps.GetPrintCapabilitiesFileName(hPrinter, path, IZvPrintCapabilities::kMaxPath), 1);
  Model m;
  ComPtr<IXMLDOMDocument2> doc;
  EXPECT_EQ(Build(m, doc), E_NOTIMPL);
  EXPECT_FALSE(doc);
}

TEST_F(PrintCapabilitiesTest, DamagedBaseFileGivesTheParserErrorEachTime) {
  // The file exists, so the name lookup succeeds and the failure comes from parsing: the unclosed
  // element makes the XML not well formed.
  WriteDriverFile(u"VQBASE2.xml", "<psf:PrintCapabilities xmlns:psf='x'><unclosed></psf:PrintCapabilities>");
  Model m;
  ComPtr<IXMLDOMDocument2> doc;
  const HRESULT hr = Build(m, doc);
  EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
  EXPECT_FALSE(doc);
  // Mended, the next request loads it again.
  WriteDriverFile(u"VQBASE2.xml", ReadFile(DataFolder() / "VQBASE2.xml"));
  // The same builder is used on purpose: a failed load must not be remembered, or a repaired file
  // would go unnoticed for the builder's lifetime.
  EXPECT_EQ(caps.BuildPrintCapabilities(hPrinter, &pd, &doc, nullptr), S_OK);
  EXPECT_TRUE(doc);
}

TEST_F(PrintCapabilitiesTest, MissingArgumentsAreRefused) {
  Model m;
  // pd is filled properly so that each call below lacks exactly one argument. The last parameter
  // is null in the successful builds too, so it is not what gets refused.
  m.Build(pd);
  ComPtr<IXMLDOMDocument2> doc;
  EXPECT_EQ(caps.BuildPrintCapabilities(nullptr, &pd, &doc, nullptr), E_INVALIDARG);
  EXPECT_EQ(caps.BuildPrintCapabilities(hPrinter, nullptr, &doc, nullptr), E_INVALIDARG);
  EXPECT_EQ(caps.BuildPrintCapabilities(hPrinter, &pd, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(PrintCapabilitiesTest, TwoRequestsGiveIndependentEqualCopiesThatPassTheJudge) {
  Model m;
  ComPtr<IXMLDOMDocument2> first, second;
  ASSERT_EQ(Build(m, first), S_OK);
  ASSERT_EQ(caps.BuildPrintCapabilities(hPrinter, &pd, &second, nullptr), S_OK);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(caps.IsBuilt());
  EXPECT_EQ(Xml(first.Get()), Xml(second.Get()));
  // An empty string is the passing result; a failure prints the judge's complaint.
  EXPECT_EQ(ptjudge::Judge(Xml(first.Get())), "");
  // A change to one copy does not show in the other or in a later copy.
  ComPtr<IXMLDOMElement> root;
  ASSERT_EQ(first->get_documentElement(&root), S_OK);
  ComPtr<IXMLDOMNode> child;
  ASSERT_EQ(root->get_firstChild(&child), S_OK);
  ComPtr<IXMLDOMNode> removed;
  // Removing the first child changes the first copy in place. If copies shared nodes with the
  // builder's own document, the third request would come back without that child.
  ASSERT_EQ(root->removeChild(child.Get(), &removed), S_OK);
  ComPtr<IXMLDOMDocument2> third;
  ASSERT_EQ(caps.BuildPrintCapabilities(hPrinter, &pd, &third, nullptr), S_OK);
  // Proves that the removal really altered the text; without it the equality on the next line
  // could hold for a change that did nothing.
  EXPECT_NE(Xml(first.Get()), Xml(second.Get()));
  EXPECT_EQ(Xml(second.Get()), Xml(third.Get()));
  // The base file's prefixes stay.
  EXPECT_NE(Xml(third.Get()).find("xmlns:ns0000="), std::string::npos);
  EXPECT_NE(Xml(third.Get()).find("<psf:PrintCapabilities"), std::string::npos);
}

TEST_F(PrintCapabilitiesTest, TheModelTablesAreLoaded) {
  Model m;
  ComPtr<IXMLDOMDocument2> doc;
  ASSERT_EQ(Build(m, doc), S_OK);
  INT n = 0;
  EXPECT_NE(caps.PaperSources(&n), nullptr);
  EXPECT_EQ(n, 1);
  EXPECT_NE(caps.MediaSizes(&n), nullptr);
  EXPECT_EQ(n, 1);
  EXPECT_NE(caps.OutputBins(&n), nullptr);
  EXPECT_EQ(n, 2);
  // No media types without +190 mask 0x8: nothing loaded, no failure.
  EXPECT_EQ(caps.MediaTypes(&n), nullptr);
  // n still held 2 from the output bins, so the 0 shows that the count is written even when null
  // is returned.
  EXPECT_EQ(n, 0);
  // The size is counted in units of the record size, so this means one record. It comes from the
  // model itself, at index 0 with the value 600.
  EXPECT_EQ(caps.QualityRecords().size(), IZvPrintCapabilities::kQualityRecordSize);
  EXPECT_EQ(caps.QualityIndex(), 0);
  EXPECT_EQ(caps.QualityValue(), 600);
}

TEST_F(PrintCapabilitiesTest, QualityRecordOfThePrinterPdlLastMatchWins) {
  Model m;
  m.Build(pd);
  for (WORD i = 1; i <= 3; ++i) {
    const size_t q = m.image.Add(MD_SECTION_PDL_QUALITY, i, MD_PDL_QUALITY_SIZE);
    // The word at +12 is the PDL the record belongs to and the one at +14 its value. The three
    // added records are PDL 4 with 100, PDL 5 with 200 and PDL 4 with 300.
    m.image.Put<WORD>(q + 12, i == 2 ? 5 : 4);
    m.image.Put<WORD>(q + 14, static_cast<WORD>(100 * i));
  }
  // pd was filled before the records were added, so it has to be given the extended image again.
  pd.UseImage(m.image);
  pd.setup.bPdlId = 4;
  EXPECT_EQ(caps.LoadQualityRecords(&pd), 0);
  EXPECT_EQ(caps.QualityRecords().size(), 4 * IZvPrintCapabilities::kQualityRecordSize);
  // With PDL 4, records 1 and 3 both match and the later one wins, giving 300. The index counts
  // the model's own record as 0, hence 3 and not 2.
  EXPECT_EQ(caps.QualityIndex(), 3);
  EXPECT_EQ(caps.QualityValue(), 300);
  // Class 13 is looked up as class 0.
  pd.setup.bPdlId = 13;
  EXPECT_EQ(caps.LoadQualityRecords(&pd), 0);
  // PDL 0 belongs to the model's own record, so the index and value must leave the earlier match
  // and return to 0 and 600.
  EXPECT_EQ(caps.QualityIndex(), 0);
  EXPECT_EQ(caps.QualityValue(), 600);
}

// A build that fails after the base file was loaded hands out no unfinished
// document: it is reported on every request and tried again.
TEST_F(PrintCapabilitiesTest, FailedBuildIsReportedEachTimeAndTriedAgain) {
  Model m;
  m.bQuality = false;
  ComPtr<IXMLDOMDocument2> doc;
  // S_FALSE passes the SUCCEEDED macro, so a caller has to compare with S_OK before using the
  // document.
  EXPECT_EQ(Build(m, doc), S_FALSE);
  EXPECT_FALSE(doc);
  EXPECT_FALSE(caps.IsBuilt());
  EXPECT_EQ(caps.BuildPrintCapabilities(hPrinter, &pd, &doc, nullptr), S_FALSE);
  EXPECT_FALSE(doc);
  // Once the model has its quality record, the next request builds.
  m.bQuality = true;
  // pd must be filled again, because setting the flag on the model does not by itself change the
  // printer data already built.
  m.Build(pd);
  EXPECT_EQ(caps.BuildPrintCapabilities(hPrinter, &pd, &doc, nullptr), S_OK);
  EXPECT_TRUE(doc);
  EXPECT_TRUE(caps.IsBuilt());
}

TEST_F(PrintCapabilitiesTest, NoMainPrivateBlockFailsTheBuild) {
  Model m;
  // A private area without blocks.
  std::memset(m.devmode.data() + kDevModeWPublicSize, 0, kPrivateAreaSize);
  ComPtr<IXMLDOMDocument2> doc;
  // The result is the same S_FALSE as for a missing quality record, not an error code.
  EXPECT_EQ(Build(m, doc), S_FALSE);
  EXPECT_FALSE(doc);
}

TEST_F(PrintCapabilitiesTest, TrimmingFollowsTheModel) {
  // Each row after the first takes away one capability, and the numbers are the expected hits of
  // each XPath. The flags work in opposite senses: the poster flag hides its feature when set,
  // while the feeding edge and punch flags must be set for theirs to stay.
  struct Case {
    const char* name;
    FlagList flags;
    bool bStapler;
    LONG poster, edge, staple, stapleCount, punch;
  };
  const Case cases[] = {
      {"all offered", {mh::kPunchUnit, mh::kFeedingEdge}, true, 1, 1, 1, 1, 1},
      {"no poster (+210 mask 0x1)", {mh::kPunchUnit, mh::kHidePoster, mh::kFeedingEdge}, true, 0, 1, 1, 1, 1},
      {"no feeding edge (+210 without 0x20000)", {mh::kPunchUnit}, true, 1, 0, 1, 1, 1},
      {"no staple finisher", {mh::kPunchUnit, mh::kFeedingEdge}, false, 1, 1, 0, 0, 1},
      {"no punch unit (+190 without 0x800)", {mh::kFeedingEdge}, true, 1, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    Model m;
    // One flag list serves both header words; WordOf is asked for word 190 and word 210
    // separately.
    m.h190 = mdtest::WordOf(c.flags, 190);
    m.h210 = mdtest::WordOf(c.flags, 210);
    m.bStapler = c.bStapler;
    // A builder keeps its finished document, so reusing one would give every later case the
    // trimming of the first.
    IZvPrintCapabilities b;
    m.Build(pd);
    ComPtr<IXMLDOMDocument2> doc;
    ASSERT_EQ(b.BuildPrintCapabilities(hPrinter, &pd, &doc, nullptr), S_OK) << c.name;
    EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='psk:PagePoster']"), c.poster) << c.name;
    EXPECT_EQ(Count(doc.Get(),
                    "/psf:PrintCapabilities/psf:Feature[@name='psk:JobBindAllDocuments']/"
                    "psf:Feature[@name='ns0000:JobBindAllDocumentsFeedingEdge']"),
              c.edge)
        << c.name;
    // The binding feature itself stays in all cases, also when its feeding edge child has been
    // removed.
    EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='psk:JobBindAllDocuments']"), 1) << c.name;
    EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='psk:JobStapleAllDocuments']"), c.staple)
        << c.name;
    // The count parameter goes together with the staple feature; left alone it would describe a
    // feature the document no longer offers.
    EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:ParameterDef[@name='ns0000:JobStapleCount']"),
              c.stapleCount)
        << c.name;
    EXPECT_EQ(Count(doc.Get(), "/psf:PrintCapabilities/psf:Feature[@name='psk:JobHolePunch']"), c.punch) << c.name;
    EXPECT_EQ(ptjudge::Judge(Xml(doc.Get())), "") << c.name;
  }
}

TEST_F(PrintCapabilitiesTest, RemoveStapleTakesTheCountWithoutTheFeature) {
  // A hand-made document isolates the removal step: it has the staple count but no staple feature,
  // plus an unrelated parameter that must survive.
  auto doc = Load(std::string("<psf:PrintCapabilities xmlns:psf='") + zv::Utf16ToUtf8(kPsf) + "' xmlns:ns0000='" +
                  zv::Utf16ToUtf8(kPriv) +
                  "'><psf:ParameterDef name='ns0000:JobStapleCount'/><psf:ParameterDef "
                  "name='ns0000:JobSavePath'/></psf:PrintCapabilities>");
  ZvPTXMLHandler xml;
  ASSERT_EQ(xml.SetDocument(doc.Get()), S_OK);
  // Finding the count alone is enough for S_OK; the absent feature does not end the removal early.
  EXPECT_EQ(caps.RemoveStaple(&xml), S_OK);
  EXPECT_EQ(Count(doc.Get(), "//psf:ParameterDef"), 1);
  EXPECT_EQ(Count(doc.Get(), "//psf:ParameterDef[@name='ns0000:JobSavePath']"), 1);
  // Without a binding feature there is no feeding edge to remove.
  EXPECT_EQ(caps.RemoveBindingFeedingEdge(&xml), S_FALSE);
  // S_FALSE reports that there was nothing to remove, which is not a failure.
  EXPECT_EQ(caps.RemovePagePoster(&xml), S_FALSE);
  EXPECT_EQ(caps.RemoveHolePunch(&xml), S_FALSE);
  xml.ReleaseRootElement();
  doc->Release();
}

TEST(PrintCapabilitiesTable, FortySevenWriterRowsInCallingOrder) {
  // The first, the binding, the staple and the last rows, as the builder's
  // calling order has them.
  EXPECT_EQ(IZvPrintCapabilities::kWriterCount, 47u);
  // Indexes are zero based, so row 46 is the last of 47. Inserting or moving a writer shifts the
  // rows behind it, and these positions have to follow.
  EXPECT_STREQ(IZvPrintCapabilities::kWriters[0].pszWritten, "PageInputBin");
  EXPECT_STREQ(IZvPrintCapabilities::kWriters[7].pszWritten, "JobBindAllDocuments");
  EXPECT_STREQ(IZvPrintCapabilities::kWriters[35].pszWritten, "JobStapleAllDocuments");
  EXPECT_STREQ(IZvPrintCapabilities::kWriters[46].pszWritten, "JobSaveAndPrint");
}

TEST_F(PrintCapabilitiesTest, GetCommonDataIsMadeOnceAndNeedsPrinterData) {
  // This must come before the valid call: once the object exists, even null returns it, as the
  // last check shows.
  EXPECT_EQ(caps.GetCommonData(nullptr), nullptr);
  CPrinterCommonData* p = caps.GetCommonData(&pd);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(caps.GetCommonData(&pd), p);
  EXPECT_EQ(caps.GetCommonData(nullptr), p);
}

}  // namespace

namespace {

// The text of the node an XPath selects; "<none>" when it selects none.
std::string XmlAt(IXMLDOMDocument2* doc, const char* xpath) {
  Count(doc, "/");  // sets the selection language and namespaces
  ComPtr<IXMLDOMNode> node;
  // selectSingleNode answers S_FALSE when nothing matches, so the test is against S_OK. The fixed
  // text lets two documents that both lack a feature compare as equal.
  if (doc->selectSingleNode(Bstr(zv::Utf8ToUtf16(xpath)), &node) != S_OK || !node) return "<none>";
  return Xml(node.Get());
}

TEST_F(PrintCapabilitiesTest, KeepingTheStoredListFeaturesLeavesThemAsBuilt) {
  EXPECT_EQ(caps.KeepStoredListFeatures(), E_UNEXPECTED);  // nothing built yet
  Model m;
  ComPtr<IXMLDOMDocument2> whole, kept, copy;
  ASSERT_EQ(Build(m, whole), S_OK);
  // Cuts the document inside the builder. The copy in whole was handed out earlier and stays
  // complete, which makes it the reference for the comparisons.
  ASSERT_EQ(caps.KeepStoredListFeatures(), S_OK);
  ASSERT_EQ(caps.BuildPrintCapabilities(hPrinter, &pd, &kept, nullptr), S_OK);
  const char* const features[] = {"/psf:PrintCapabilities/psf:Feature[@name='psk:PageMediaSize']",
                                  "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobStorage']",
                                  "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobAccounting']",
                                  "/psf:PrintCapabilities/psf:Feature[@name='ns0000:JobUserLogin']"};
  // Sums the listed features this model really has. The optional ones may be absent, so a fixed
  // total of four would be wrong for such a model.
  LONG present = 0;
  for (const char* f : features) {
    present += Count(whole.Get(), f);
    EXPECT_EQ(Count(kept.Get(), f), Count(whole.Get(), f)) << f;
    EXPECT_EQ(XmlAt(kept.Get(), f), XmlAt(whole.Get(), f)) << f;
  }
  ASSERT_EQ(Count(whole.Get(), features[0]), 1);
  // Shows that the uncut document had other features as well, so the next check proves that
  // something was removed.
  EXPECT_GT(Count(whole.Get(), "/psf:PrintCapabilities/psf:Feature"), present);
  EXPECT_EQ(Count(kept.Get(), "/psf:PrintCapabilities/psf:Feature"), present);
  EXPECT_GT(Count(whole.Get(), "/psf:PrintCapabilities/psf:ParameterDef"), 0);
  EXPECT_EQ(Count(kept.Get(), "/psf:PrintCapabilities/psf:ParameterDef"), 0);
  EXPECT_GT(Count(whole.Get(), "/psf:PrintCapabilities/psf:Property"), 0);
  // Properties directly under the root are kept in full, unlike the parameter definitions, which
  // all go.
  EXPECT_EQ(Count(kept.Get(), "/psf:PrintCapabilities/psf:Property"),
            Count(whole.Get(), "/psf:PrintCapabilities/psf:Property"));
  EXPECT_EQ(ptjudge::Judge(Xml(kept.Get())), "");
  // The working copies are copies of the cut document.
  ASSERT_EQ(caps.GetWorkingCopy(hPrinter, &pd, &copy, nullptr), S_OK);
  EXPECT_EQ(Xml(copy.Get()), Xml(kept.Get()));
}

}  // namespace
