// The fixture tickets of the source, colour, output, finishing and cover
// readers: each gives the fields its readers' tables say, whatever prefixes
// the ticket uses; the sources and colour also through the whole conversion
// (the constraint step of the small model leaves them as read).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pt2dm_rig.h"

using namespace ptrig;

namespace {

// The fixture tickets beside the tests.
std::string Fixture(const char* name) {
#ifdef ZV_PT_TEST_DATA
  const std::filesystem::path folder(ZV_PT_TEST_DATA);
#else
  const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path() / "data";
#endif
  return pttest::ReadFile(folder / name);
}

class FixtureTest : public ReaderRig {
 protected:
  // One model that switches on every rule these tickets touch.
  void SetUp() override {
    ReaderRig::SetUp();
    HeadBit(190, 0);   // colour
    HeadBit(190, 3);   // media types
    HeadBit(190, 11);  // punch unit
    HeadBit(206, 20);  // a media type keeps the source
    HeadBit(210, 17);  // feeding edge
    HeadBit(214, 14);  // tri-fold
    HeadBit(202, 23);  // two-staple positions
    Head<WORD>(184, 3);  // edge punching
    Head<WORD>(302, 1);  // wide staple count
    Head<WORD>(40, 11);
    Head<WORD>(42, 12);
    Head<WORD>(44, 13);
    Head<WORD>(46, 14);
    for (WORD id : {7, 4, 14, 268, 269, 270, 271}) AddSource(id);
    for (WORD id : {1, 2, 258, 284}) AddMedia(id);
    AddUnit();
    AddUnit(1, 1);
    AddBin(0);
    AddBin(4, 1);
    AddBin(62, 0, 0, 1);
    AddEntry(0, 0x7F, 0x7);
  }
  // Converts the fixture onto a copy of the rig's DEVMODE.
  void Convert(const char* name) {
    ASSERT_NO_FATAL_FAILURE(Build());
    const std::string text = Fixture(name);
    ASSERT_FALSE(text.empty()) << name;
    ASSERT_NO_FATAL_FAILURE(Load(text));
    IZvPT2DM c(&pd);
    out = devmode;
    DEVMODEW* pOut = reinterpret_cast<DEVMODEW*>(out.data());
    ULONG cb = 0;
    ASSERT_TRUE(SUCCEEDED(c.PrintTicketToDevMode(doc.Get(), static_cast<ULONG>(devmode.size()), Dm(), &cb, &pOut)));
    ASSERT_EQ(cb, devmode.size());
    ASSERT_EQ(pOut, reinterpret_cast<DEVMODEW*>(out.data()));
  }
  // The walk alone: every top-level element through its dispatcher, in
  // document order, on the rig's DEVMODE (no snapshot, no constraint step:
  // what the readers' tables give).
  void Walk(const char* name) {
    ASSERT_NO_FATAL_FAILURE(Build());
    const std::string text = Fixture(name);
    ASSERT_FALSE(text.empty()) << name;
    ASSERT_NO_FATAL_FAILURE(Load(text));
    ComPtr<IXMLDOMNode> node;
    ASSERT_EQ(xml.RootElement()->get_firstChild(&node), S_OK);
    while (node) {
      ComPtr<IXMLDOMElement> element;
      if (node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)) == S_OK && element) {
        Bstr base;
        ASSERT_EQ(element->get_baseName(base.Out()), S_OK);
        if (base.View() == u"Feature") conv->ApplyFeature(&xml, element.Get(), Dm());
        if (base.View() == u"ParameterInit") conv->ApplyParameterInit(&xml, element.Get(), Dm());
      }
      ComPtr<IXMLDOMNode> next;
      ASSERT_TRUE(SUCCEEDED(node->get_nextSibling(&next)));
      node = next;
    }
    out = devmode;
  }
  DEVMODEW* Out() { return reinterpret_cast<DEVMODEW*>(out.data()); }
  PDMAIN* OutMain() { return reinterpret_cast<PDMAIN*>(CPTPCSupport::FindPrivateData(Out(), kBlockIdMain, 0)); }

  std::vector<BYTE> out;
};

TEST_F(FixtureTest, Sources) {
  ASSERT_NO_FATAL_FAILURE(Convert("pt2dm_sources.xml"));
  EXPECT_EQ(Out()->dmDefaultSource, 269);
  EXPECT_EQ(Out()->dmMediaType, 258u);
  EXPECT_EQ(OutMain()->Paper.wSourceIdx, 4);
  EXPECT_EQ(OutMain()->Paper.wMediaTypeIdx, 2);
  EXPECT_EQ(OutMain()->Cover.wSource & 0x1, 1);
  EXPECT_EQ(OutMain()->Cover.wSource >> 1, 14);
  EXPECT_EQ(OutMain()->Cover.wMediaType & 0x1, 0);
  EXPECT_EQ(OutMain()->Insert.wMediaType >> 2, 1);
  EXPECT_EQ(OutMain()->Insert.wMediaType & 0x2, 0x2);
  EXPECT_EQ(OutMain()->Insert.wSource & 0x1, 0);
  EXPECT_EQ(OutMain()->Interleave.wMediaType, (2 << 1) | 1);
}

TEST_F(FixtureTest, Colour) {
  ASSERT_NO_FATAL_FAILURE(Convert("pt2dm_colour.xml"));
  EXPECT_EQ(OutMain()->Color.wColorMode & 0x7, 1);
  EXPECT_EQ(OutMain()->Color.wFlags & 0x40, 0);
  EXPECT_EQ(Out()->dmBitsPerPel, 24u);
  EXPECT_EQ(Out()->dmYResolution, 300);
  EXPECT_EQ(OutMain()->dwResolution, 300u);
  EXPECT_EQ(OutMain()->dwResolutionIdx, 3u);
  EXPECT_EQ(OutMain()->wQualityIdx, 14);
  EXPECT_EQ(OutMain()->dwCustomResolution, 300u);
}

TEST_F(FixtureTest, OutputBinAndStaple) {
  ASSERT_NO_FATAL_FAILURE(Build());
  const WORD mailbox = Main()->wMailbox;
  ASSERT_NO_FATAL_FAILURE(Walk("pt2dm_output.xml"));
  EXPECT_EQ(OutMain()->wOutputBin, 1);
  EXPECT_EQ(OutMain()->Staple.wStaple & 0x300, 0x300);
  EXPECT_EQ(OutMain()->Staple.wStaple & 0xFF, 5);
  // The document bin (a mailbox) was never read.
  EXPECT_EQ(OutMain()->wMailbox, mailbox);
}

TEST_F(FixtureTest, Finishing) {
  ASSERT_NO_FATAL_FAILURE(Walk("pt2dm_finishing.xml"));
  EXPECT_EQ(OutMain()->Punch.wPunch, 0xC000 | 9);
  EXPECT_EQ(OutMain()->Fold.dwFold, 0x2u | (5u << 8) | 0xC000u);
  EXPECT_EQ(OutMain()->wStapleCount & 0xFF, 44);
  EXPECT_EQ(OutMain()->Booklet.wFlags & 0xF, 0x3 | (1 << 2));
  EXPECT_EQ(OutMain()->wFeedingEdge & 0xFFF, 0xB02);
  const double gutter = OutMain()->Binding.dGutter, gutterY = OutMain()->Binding.dGutterY;
  EXPECT_DOUBLE_EQ(gutter, 0.5);
  EXPECT_DOUBLE_EQ(gutterY, 0.0);
}

TEST_F(FixtureTest, CoversInsertsAndLayout) {
  ASSERT_NO_FATAL_FAILURE(Walk("pt2dm_covers.xml"));
  PDMAIN* m = OutMain();
  EXPECT_EQ(m->Cover.dwFlags, 0xDu);
  EXPECT_EQ(m->Cover.dwPrintSides, 0x4Cu);
  EXPECT_EQ(m->Insert.dwFlags & 0x7, 0x3u);
  const WORD inserts[] = {3, 5, 6, 7, 0};
  for (size_t i = 0; i < std::size(inserts); ++i) EXPECT_EQ(m->wInsertPages[i], inserts[i]) << i;
  EXPECT_EQ(m->ChapterInsert.dwFlags & 0x1, 0x1u);
  const WORD chapters[] = {4, 10, 11, 12, 0};
  for (size_t i = 0; i < std::size(chapters); ++i) EXPECT_EQ(m->ChapterInsert.wPages[i], chapters[i]) << i;
  EXPECT_EQ(m->Interleave.dwFlags & 0x3, 0x3u);
  EXPECT_EQ(m->dwFlags & 0x440, 0x40u);
  EXPECT_EQ(m->Nup.wPagesPerSheet, 4);
  EXPECT_EQ(m->Nup.wOrder, 7);
  EXPECT_EQ(m->Nup.dwFlags & 0x1, 0x1u);
}

}  // namespace
