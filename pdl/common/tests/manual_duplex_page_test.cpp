// The manual-duplex instruction page: the bitmap drawn with GDI (texts,
// boxes and arrows where the page puts them, by language and duplex edge)
// and the command-language page (its commands in order, its texts cleaned
// and kept within the 4000-byte page).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/drawing/obj_bitmap.h"
#include "framework/pdl_module_api.h"
#include "mapping_fixture.h"
#include "pdl/pdl_init.h"
#include "platform/strings.h"

namespace {

// A render object that answers the one-shot DIB-section request.
class RequestRender : public CApiRender {
 public:
  CApiRender* SetPrintJob(CApiPrintJob*) override { return this; }
  void DevModeChanged() override {}
  CApiRender* SetRenderIndex(INT) override { return this; }
  INT GetRenderIndex() override { return 1; }
  CApiRender* SetDirty() override {
    m_bRequested = true;
    return this;
  }
  // Returns the old flag and clears it in one step, so one SetDirty call is answered with true
  // once and later calls get false until the next request.
  bool TestAndClearDirty() override { return std::exchange(m_bRequested, false); }

 private:
  bool m_bRequested = false;
};

// Printer data whose UI texts and platform the test sets.
class CTextPrinterData : public mdtest::CTestPrinterData {
 public:
  // Keyed by string id. A test overwrites single entries to see which id the page asked for, or
  // clears the map to take every text away.
  std::map<UINT, std::u16string> texts;
  // The default 2 is the wide case; the test of the narrow drawing sets 3.
  INT nPlatform = 2;
  // Returns the number of characters copied, without the terminator. An unknown id leaves an empty
  // string and returns 0, and a long text is cut to cch - 1 characters: "Short" with cch 4 gives
  // "Sho" and 3.
  INT GetString(UINT uId, LPWSTR psz, UINT cch, INT*, BYTE) override {
    if (!psz || !cch) return 0;
    psz[0] = 0;
    const auto it = texts.find(uId);
    if (it == texts.end()) return 0;
    const size_t n = std::min<size_t>(it->second.size(), cch - 1);
    std::copy_n(it->second.data(), n, psz);
    psz[n] = 0;
    return static_cast<INT>(n);
  }
  INT GetPlatform() override { return nPlatform; }
};

// Each text is stored under two ids, 2200 + i and 8920 + i, so the page finds the same words
// whichever of the two ranges its language selects. Tests that must tell the ranges apart
// overwrite one of them.
std::map<UINT, std::u16string> EnglishTexts() {
  std::map<UINT, std::u16string> t;
  const char16_t* const kTexts[] = {u"Manual Duplex Printing", u"Turn over along the long edge", u"1. Take the pages",
                                    u"2. Turn the stack",       u"3. Put it back",                u"4. Press GO",
                                    nullptr,                    u"Short-edge note",               u"Keep every sheet",
                                    u"Turn over along the short edge"};
  // Index 6 is null, so ids 2206 and 8926 stay absent and GetString answers them with 0.
  for (UINT i = 0; i < 10; ++i)
    if (kTexts[i]) t[2200 + i] = t[8920 + i] = kTexts[i];
  return t;
}

// A job at 100 dots per inch on A4 (827 x 1169 pixels), its page surface a
// white 24-bit top-down bitmap of that size.
class CPageJob : public CTestPrintJob {
 public:
  // Builds the model image, the device mode and the page surface from one spec. With
  // bLandscapeSurface the surface is 1169 x 827 instead of 827 x 1169; the spec's orientation is
  // separate, so a landscape test has to pass both.
  explicit CPageJob(const maptest::JobSpec& desc, bool bLandscapeSurface = false) {
    m_image = maptest::BuildImage(desc);
    data.SetModelDataForTest(m_image.data(), static_cast<DWORD>(m_image.size()));
    std::vector<BYTE> devmode = mdtest::MakeDevMode(desc.sPaper);
    auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    pDevMode->dmOrientation = desc.sOrientation;
    pDevMode->dmPrintQuality = desc.sDpi;
    pDevMode->dmYResolution = desc.sDpi;
    // The driver's private PDMAIN part follows the public DEVMODEW in the same buffer, so
    // desc.main edits it in place, before the buffer is handed to the printer data.
    auto* pMain = reinterpret_cast<PDMAIN*>(devmode.data() + kDevModeWPublicSize);
    if (desc.main) desc.main(*pMain);
    data.SetCurrentDevModeWForTest(devmode.data(), devmode.size());
    data.UseSetup();
    data.texts = EnglishTexts();
    pageState[0] = desc.dwPageState;
    pRender = &render;
    surface.AttachJob(this, kBitmapIdPageSurface);
    // A negative height makes the DIB top-down: its first row in memory is the top row of the
    // page.
    surface.ResetFormat(bLandscapeSurface ? 1169 : 827, bLandscapeSurface ? -827 : -1169, 24, 1);
  }
  CApiPrinterData* GetPrinterData() override { return &data; }
  CApiObjBitmap* GetPageSurface() override { return &surface; }
  // Forwards the printer data's platform, so the job and its data cannot disagree when a test
  // changes nPlatform.
  DWORD GetPlatform() override { return static_cast<DWORD>(data.nPlatform); }

  CTextPrinterData data;
  RequestRender render;
  CObjBitmap surface;

 private:
  // Kept as a member because the printer data is given its address; the bytes have to outlive the
  // constructor.
  std::vector<BYTE> m_image;
};

// In these tests wDuplex 2 means the long edge and 3 the short edge. The orientation also goes
// into the page state, shifted left by four bits: 1 becomes 0x10 and 2 becomes 0x20.
maptest::JobSpec Spec(WORD wDuplex = 2, SHORT sOrientation = 1) {
  maptest::JobSpec desc;
  desc.sDpi = 100;
  desc.sOrientation = sOrientation;
  desc.dwPageState = static_cast<DWORD>(sOrientation) << 4;
  // Captures wDuplex by value, because the function is called later from the CPageJob constructor,
  // when this parameter no longer exists.
  desc.main = [wDuplex](PDMAIN& m) {
    m.Duplex.wFlags = 0x7;
    m.Duplex.wDuplex = wDuplex;
  };
  return desc;
}

// The drawn page.
struct Page {
  std::unique_ptr<CObjBitmap> bitmap = std::make_unique<CObjBitmap>();
  bool bDrawn = false;
  LONG W = 0, H = 0;
  float sx = 0, sy = 0;

  // Has to run before At, X, Y or the ink searches, which depend on the bitmap and the sizes set
  // here. The header is read even after a failed draw, so GetBitmapInfo must then still return
  // one.
  void Draw(CPageJob& job, CPDLInit& base) {
    bitmap->AttachJob(&job, 0);
    bDrawn = base.DrawManualDuplexInstructionPage(&job, bitmap.get());
    const BITMAPINFOHEADER* h = bitmap->GetBitmapInfo();
    W = h->biWidth;
    // The height is negative for a top-down bitmap, so only its magnitude serves as a row count.
    H = std::abs(h->biHeight);
    // The layout is measured in inches of an 8.5 x 11 page stretched over the real one. On A4 at
    // 100 dpi this gives 827 / 8.5 = 97.3 pixels across and 1169 / 11 = 106.3 down, not 100 each
    // way.
    sx = W / 8.5f;
    sy = H / 11.0f;
  }
  // Reads a 24-bit pixel, stored as blue, green, red. Row 0 is the top only because the bitmap is
  // top-down, and x and y are not checked, so callers must stay inside W and H.
  COLORREF At(int x, int y) const {
    const BYTE* p = static_cast<const BYTE*>(bitmap->GetBits()) + static_cast<size_t>(y) * bitmap->GetStride() + 3 * x;
    return RGB(p[2], p[1], p[0]);
  }
  // Fractions are dropped, not rounded: X(0.625) is 60.8 and gives 60. The probes below therefore
  // stand a few pixels away from the edges they test.
  int X(double in) const { return static_cast<int>(in * sx); }
  int Y(double in) const { return static_cast<int>(in * sy); }
  // Ink inside the boxes' outlines.
  std::pair<int, int> InkInside(int top, int bottom) const { return InkColumns(top, bottom, X(0.7), W - X(0.7)); }
  // The columns holding black pixels in rows top to bottom - 1: first and
  // last; {-1, -1} when none.
  std::pair<int, int> InkColumns(int top, int bottom, int left = 0, int right = -1) const {
    // Only pure black counts, so the grey arrows and the softened edges of smoothed glyphs are not
    // ink.
    const COLORREF ink = 0;
    if (right < 0) right = W;
    int first = -1, last = -1;
    // The bounds are clamped to the bitmap, which keeps At within its memory; bottom and right are
    // exclusive.
    for (int y = std::max(top, 0); y < std::min<int>(bottom, H); ++y)
      for (int x = std::max(left, 0); x < std::min<int>(right, W); ++x)
        if (At(x, y) == ink) {
          if (first < 0 || x < first) first = x;
          last = std::max(last, x);
        }
    return {first, last};
  }
};

constexpr COLORREF kGrey = RGB(105, 105, 105);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST(ManualDuplexBitmapPage, BoxesRuleTextsAndArrowsSitWhereThePagePutsThem) {
  for (WORD wDuplex : {2, 3}) {
    const bool bShort = wDuplex == 3;
    CPageJob job(Spec(wDuplex));
    CPDLInit base;
    Page page;
    page.Draw(job, base);
    ASSERT_TRUE(page.bDrawn);
    ASSERT_EQ(page.W, 827);
    ASSERT_EQ(page.H, 1169);
    const int cx = page.W / 2;
    // Title centred on 1.25 in, the rule at 1.5 in for 0.1875 in.
    const auto title = page.InkColumns(page.Y(1.0), page.Y(1.45));
    // The search gives -1 for an empty band, so this stops the test before a missing title is
    // judged by its centre.
    ASSERT_GE(title.first, 0) << wDuplex;
    EXPECT_NEAR((title.first + title.second) / 2.0, cx, 4);
    // The rule starts at row Y(1.5) = 159 and is Y(0.1875) = 19 rows high. The probes take row
    // 161, inside it, and row 181, just below it.
    EXPECT_EQ(page.At(cx, page.Y(1.5) + 2), kBlack);
    EXPECT_EQ(page.At(page.X(0.625) + 1, page.Y(1.6)), kBlack);
    EXPECT_EQ(page.At(page.X(0.625) - 2, page.Y(1.6)), kWhite);
    EXPECT_EQ(page.At(cx, page.Y(1.5) + page.Y(0.1875) + 3), kWhite);
    // The upper box: its outline, white inside, the shadow right and below.
    EXPECT_EQ(page.At(cx, page.Y(2.0)), kBlack);
    EXPECT_EQ(page.At(page.X(0.625), page.Y(2.2)), kBlack);
    EXPECT_EQ(page.At(page.X(0.8), page.Y(2.2)), kWhite);
    // This is column 827 - 58 = 769, just beyond 767, the mirror image of the left outline's
    // column 60.
    EXPECT_EQ(page.At(page.W - page.X(0.6), page.Y(3.0)), kBlack);  // shadow
    EXPECT_EQ(page.At(cx, page.Y(3.53)), kBlack);                    // shadow below
    // The instruction and the note inside the box.
    EXPECT_NE(page.InkInside(page.Y(2.3), page.Y(2.7)).first, -1);
    EXPECT_NE(page.InkInside(page.Y(3.0), page.Y(3.25)).first, -1);
    // Arrows: grey, down for the long edge, up for the short edge.
    const double tops[][2] = {{0, 4.0}, {-1.25, 5.25}, {1.25, 5.25}, {-2.5, 6.5}, {0, 6.5}, {2.5, 6.5}};
    // Each entry is an arrow's horizontal offset from the page centre and its top, in layout
    // inches. They form rows of one, two and three arrows.
    for (const auto& t : tops) {
      const int x = static_cast<int>(cx + t[0] * page.sx);
      const int y = page.Y(t[1]);
      // The direction is told by width: the head is still grey 0.3 in to either side of the axis,
      // where the shaft has already turned white. For the first long-edge arrow the top is row
      // 425, so the head is probed at row 515 and the shaft at row 462, at columns 384, 413 and
      // 442. For the short edge the two rows change places.
      const int head = static_cast<int>(y + (bShort ? 0.35 : 0.85) * page.sy);
      const int shaft = static_cast<int>(y + (bShort ? 0.85 : 0.35) * page.sy);
      const int off = static_cast<int>(0.3 * page.sx);
      EXPECT_EQ(page.At(x, head), kGrey) << wDuplex << " " << t[0] << "," << t[1];
      EXPECT_EQ(page.At(x - off, head), kGrey) << wDuplex;
      EXPECT_EQ(page.At(x + off, head), kGrey) << wDuplex;
      EXPECT_EQ(page.At(x, shaft), kGrey) << wDuplex;
      EXPECT_EQ(page.At(x - off, shaft), kWhite) << wDuplex;
      EXPECT_EQ(page.At(x + off, shaft), kWhite) << wDuplex;
    }
    // The lower box and its four lines, left-aligned at 1 in.
    EXPECT_EQ(page.At(cx, page.Y(8.0)), kBlack);
    for (int i = 0; i < 4; ++i) {
      // The lines are 0.375 in apart and the band is 0.3 in high, so bands do not overlap: the
      // first covers rows 863 to 893 and the second starts at 903. A line that is missing or out
      // of place cannot borrow its neighbour's ink.
      const int y = page.Y(8.125 + 0.375 * i);
      const auto ink = page.InkInside(y, y + page.Y(0.3));
      EXPECT_NEAR(ink.first, page.X(1.0), 5) << i;
    }
  }
}

TEST(ManualDuplexBitmapPage, LanguagesChooseTextsPlacementAndNarrowDrawing) {
  // The instruction text of the short edge differs in length from the long
  // edge's, so the ink of the instruction line tells which was drawn.
  auto instructionWidth = [](CPageJob& job) {
    CPDLInit base;
    Page page;
    page.Draw(job, base);
    const auto ink = page.InkInside(page.Y(2.3), page.Y(2.7));
    return ink.second - ink.first;
  };
  {
    CPageJob longEdge(Spec(2)), shortEdge(Spec(3));
    shortEdge.data.texts[2209] = u"Short";
    // The long-edge text has 29 characters against 5, so a factor of 3 holds despite differing
    // glyph widths, but fails if both jobs draw the same text.
    EXPECT_GT(instructionWidth(longEdge), 3 * instructionWidth(shortEdge));
  }
  // Hebrew: the four lines end 1.125 in from the right edge.
  {
    CPageJob job(Spec());
    job.data.wLanguage = 13;
    CPDLInit base;
    Page page;
    page.Draw(job, base);
    ASSERT_TRUE(page.bDrawn);
    for (int i = 0; i < 4; ++i) {
      const int y = page.Y(8.125 + 0.375 * i);
      const auto ink = page.InkInside(y - page.Y(0.05), y + page.Y(0.3));
      // Right alignment is shown by both ends: the ink stops near column 827 - 109 = 718 and
      // starts beyond 194, while a left-aligned line would start near 97.
      EXPECT_NEAR(ink.second, page.W - page.X(1.125), 6) << i;
      EXPECT_GT(ink.first, page.X(2.0)) << i;
    }
  }
  // The user's own language choice in the setup record wins over the UI's.
  {
    CPageJob job(Spec());
    job.data.wLanguage = 9;
    job.data.setup.bUserSetChange = 1;
    // The low byte 0x0D is 13, the language number used in the block above, while wLanguage 9
    // alone would leave the lines left-aligned.
    job.data.setup.dwUserLangID = 0x040D;  // Hebrew
    CPDLInit base;
    Page page;
    page.Draw(job, base);
    const auto ink = page.InkInside(page.Y(8.05), page.Y(8.4));
    EXPECT_GT(ink.first, page.X(2.0));
  }
  // Japanese texts in the Japanese face, and French accents, draw ink.
  for (WORD wLang : {17, 12}) {
    CPageJob job(Spec());
    job.data.wLanguage = wLang;
    // Only the title is replaced, so the width measured below belongs to these characters: more
    // than X(1.5) = 145 pixels.
    job.data.texts[2200] = wLang == 17 ? u"\u624B\u52D5\u4E21\u9762\u5370\u5237" : u"Impression \u00E9\u00E0";
    CPDLInit base;
    Page page;
    page.Draw(job, base);
    EXPECT_GT(page.InkColumns(page.Y(1.0), page.Y(1.45)).second - page.InkColumns(page.Y(1.0), page.Y(1.45)).first,
              page.X(1.5))
        << wLang;
  }
  // The narrow platform draws the same page from the converted texts.
  {
    CPageJob wide(Spec()), narrow(Spec());
    narrow.data.nPlatform = 3;
    CPDLInit b1, b2;
    Page p1, p2;
    p1.Draw(wide, b1);
    p2.Draw(narrow, b2);
    ASSERT_TRUE(p1.bDrawn && p2.bDrawn);
    // Compares the whole pixel memory, so the conversion to narrow text must not change even one
    // glyph or its position.
    EXPECT_EQ(std::memcmp(p1.bitmap->GetBits(), p2.bitmap->GetBits(), p1.bitmap->GetBitmapInfo()->biSizeImage), 0);
  }
  // Without texts the page keeps its boxes and arrows, and nothing else.
  {
    CPageJob job(Spec());
    job.data.texts.clear();
    CPDLInit base;
    Page page;
    page.Draw(job, base);
    ASSERT_TRUE(page.bDrawn);
    EXPECT_EQ(page.InkColumns(page.Y(0.5), page.Y(1.45)).first, -1);
    EXPECT_EQ(page.InkInside(page.Y(2.2), page.Y(3.3)).first, -1);
    // Searching the full width finds the outline at column 59. This shows that the rows just
    // reported empty inside the box were really drawn.
    EXPECT_EQ(page.InkColumns(page.Y(2.2), page.Y(3.3)).first, page.X(0.625) - 1);  // the outline
  }
}

TEST(ManualDuplexBitmapPage, LandscapeExchangesTheSizeAndFailuresDrawNothing) {
  // Both the spec and the surface are landscape here, yet the instruction page must come out
  // upright at 827 x 1169.
  CPageJob job(Spec(2, 2), true);
  CPDLInit base;
  Page page;
  page.Draw(job, base);
  ASSERT_TRUE(page.bDrawn);
  EXPECT_EQ(page.W, 827);
  EXPECT_EQ(page.H, 1169);
  // Page::Draw takes the magnitude of the height, so H alone would not reveal a lost sign. At also
  // relies on the top-down order.
  EXPECT_LT(page.bitmap->GetBitmapInfo()->biHeight, 0);  // still top-down
  EXPECT_EQ(page.At(page.W / 2, page.Y(1.5) + 2), kBlack);

  // Without a render object nobody can answer the DIB-section request. Drawing must then return
  // false and leave the bitmap without bits.
  CPageJob noRender(Spec());
  noRender.pRender = nullptr;
  Page failed;
  failed.Draw(noRender, base);
  EXPECT_FALSE(failed.bDrawn);
  EXPECT_EQ(failed.bitmap->GetBits(), nullptr);
}

// ---- Command-language page

std::string SendPage(CPageJob& job, CPDLInit& base) {
  // Called once before sending, so that the text returned at the end is the page alone. The page
  // must go out in a single write.
  job.Take();
  EXPECT_TRUE(base.SendManualDuplexInstructionPage(&job));
  EXPECT_EQ(job.nWrites, 1);
  return job.Take();
}

TEST(ManualDuplexQuillcodePage, LongEdgeOutsideTheLanguageSetUsesTheOtherTexts) {
  CPageJob job(Spec(2));
  // Language 17 is not in the set that reads the 2200 ids, so the texts come from the 8920 range.
  // Each is given its own id as content, which makes a wrong id visible in the output.
  job.data.wLanguage = 17;
  job.data.texts[8920] = u"T8920";
  job.data.texts[8921] = u"T8921";
  job.data.texts[8928] = u"T8928";
  for (UINT i = 0; i < 4; ++i) job.data.texts[8922 + i] = u"T892" + std::u16string(1, u'2' + i);
  CPDLInit base;
  // The comparison is byte for byte, including the space after the title, the tab in one MZP
  // command and the uneven spacing. The two spaces in the first "GPAT 0.375;  FILL;" matter to the
  // next test, which looks for that exact string.
  const std::string expected =
      "!R! RES; UNIT C;CSET  9U;MZP 3.5, 3;SFNT 'Arial', 30;TEXT \"T8920 \";"
      "MZP 1, 3.25;BOX 18.5, 0.3; BLK 18.5, 0.5; PAT 9;MZP 1, 4.5;BOX 18.5, 4;MZP 1.1, 8.5; SPD 0.15; "
      "DRP 18.5, 0, 0, -3.9;MZP 3, 6.5; SFNT 'Arial', 45;TEXT \"T8921\";"
      "MZP 6, 7.5;SFNT 'Arial', 20;TEXT \"T8928\";"
      "NEWP;PMZP 10.5, 12.5;PDRP 1.25,  -1.5, -0.75, 0,0,  -1.5, -1,    0,0,   1.5, -0.75, 0,1.25,   1.5;"
      "GPAT 0.875; FILL;"
      "NEWP;PMZP 7, 15;PDRP 1.25,  -1.5, -0.75, 0,0,  -1.5, -1,    0,0,   1.5, -0.75, 0,1.25,   1.5;"
      "GPAT 0.625; FILL;"
      "NEWP;PMZP 14, 15;PDRP 1.25,  -1.5, -0.75, 0,0,  -1.5, -1,    0,0,   1.5, -0.75, 0,1.25,   1.5;"
      "GPAT 0.625; FILL;"
      "NEWP;PMZP 4, 18;PDRP 1.25,  -1.5, -0.75, 0,0,  -1.5, -1,    0,0,   1.5, -0.75, 0,1.25,   1.5;"
      "GPAT 0.375;  FILL;"
      "NEWP;PMZP 10.5, 18;PDRP 1.25,  -1.5, -0.75, 0,0,  -1.5, -1,    0,0,   1.5, -0.75, 0,1.25,   1.5;"
      "GPAT 0.375; FILL;"
      "NEWP;PMZP 16.5, 18;PDRP 1.25,  -1.5, -0.75, 0,0,  -1.5, -1,    0,0,   1.5, -0.75, 0,1.25,   1.5;"
      "GPAT 0.375; FILL;"
      "SLS 0.8;SFNT 'Arial', 24;MZP \t1, 20; SPD 0.02; BOX 18.5, 5;MZP 1.1, 25; SPD 0.15;DRP 18.45, 0, 0, -4.9;"
      "MZP 1.8, 21; TEXT \"T8922\";MZP 1.8, 22; TEXT \"T8923\";MZP 1.8, 23; TEXT \"T8924\";"
      "MZP 1.8, 24; TEXT \"T8925\";PAGE; EXIT; ";
  EXPECT_EQ(SendPage(job, base), expected);
}

TEST(ManualDuplexQuillcodePage, LanguageSetSizesShortEdgeArrowsAndTexts) {
  struct Case {
    WORD wLang;
    WORD wDuplex;
    // Font sizes in output order: title, turning instruction, note, and the four numbered lines.
    const char* sizes[4];
    const char* instruction;
    const char* note;
  } cases[] = {
      {12, 3, {"28", "40", "20", "18"}, "Retournez sur le bord court", "Note courte"},
      {7, 2, {"20", "45", "20", "20"}, "Lange Kante", "Hinweis"},
      {10, 2, {"24", "27", "19", "22"}, "Lange Kante", "Hinweis"},
      {19, 3, {"26", "35", "20", "21"}, "Retournez sur le bord court", "Note courte"},
      {22, 2, {"28", "37", "18", "18"}, "Lange Kante", "Hinweis"},
      {9, 3, {"30", "45", "20", "24"}, "other short", "other short note"},
  };
  for (const Case& c : cases) {
    CPageJob job(Spec(c.wDuplex));
    job.data.wLanguage = c.wLang;
    // Every id gets a distinct text, so the output shows the choice made. Languages in the set use
    // 2201 and 2208 for the long edge and 2209 and 2207 for the short one; language 9 uses 8929
    // and 8927 for its short edge.
    job.data.texts[2209] = u"Retournez sur le bord court";
    job.data.texts[2207] = u"Note courte";
    job.data.texts[2201] = u"Lange Kante";
    job.data.texts[2208] = u"Hinweis";
    job.data.texts[8929] = u"other short";
    job.data.texts[8927] = u"other short note";
    CPDLInit base;
    const std::string out = SendPage(job, base);
    size_t at = 0;
    for (const char* s : c.sizes) {
      at = out.find(std::string("SFNT 'Arial', ") + s + ";", at);
      ASSERT_NE(at, std::string::npos) << c.wLang << " size " << s;
    }
    EXPECT_NE(out.find(std::string("TEXT \"") + c.instruction + "\";"), std::string::npos) << c.wLang;
    EXPECT_NE(out.find(std::string("TEXT \"") + c.note + "\";"), std::string::npos) << c.wLang;
    const bool bShort = c.wDuplex == 3;
    // Comparing the search result with bShort checks both ways: the short edge must have this
    // start point and the long edge must not.
    EXPECT_EQ(out.find("PMZP 10.5, 9;") != std::string::npos, bShort) << c.wLang;
    // The same arrow outline with its vertical steps reversed: the first step is +1.5 here and
    // -1.5 for the long edge.
    EXPECT_EQ(out.find("PDRP 1,  1.5,  -0.5, 0,0,  1.5,    -1, 0,0, -1.5,  -0.5, 0,1, -1.5;") != std::string::npos,
              bShort);
    EXPECT_EQ(out.find("GPAT 0.375;  FILL;") != std::string::npos, !bShort) << c.wLang;
    // The fills in order: 0.875, then 0.625 twice (the third arrow too).
    const size_t f1 = out.find("GPAT 0.875; FILL;");
    const size_t f2 = out.find("GPAT 0.625; FILL;", f1);
    // Starting one character past the previous match finds the next fill instead of the same one
    // again.
    const size_t f3 = out.find("GPAT 0.625; FILL;", f2 + 1);
    EXPECT_NE(f3, std::string::npos) << c.wLang;
    EXPECT_EQ(out.find("GPAT 0.625; FILL;", f3 + 1), std::string::npos) << c.wLang;
  }
}

TEST(ManualDuplexQuillcodePage, TextsLoseQuotesSemicolonsAndControlBytes) {
  CPageJob job(Spec());
  job.data.wLanguage = 12;
  // A quote would end the TEXT string and a semicolon the command, so what follows could run as
  // commands. The literal is split before "end" because the letter e is a hexadecimal digit and
  // would be read as part of \x7F.
  job.data.texts[2200] = u"Say \"hi\"; EXIT; !R! PAGE;\r\n\x01\x7F" u"end";
  job.data.texts[2201] = u"caf\u00E9";
  CPDLInit base;
  const std::string out = SendPage(job, base);
  // The words EXIT, !R! and PAGE remain as plain printed text; only the characters that could
  // break out of the string are gone. The last space is the one the page adds to the title.
  EXPECT_NE(out.find("TEXT \"Say hi EXIT !R! PAGEend \";"), std::string::npos);
  EXPECT_NE(out.find("TEXT \"caf\xE9\";"), std::string::npos);  // the low byte without a code page
  EXPECT_EQ(out.find('\r'), std::string::npos);
  size_t quotes = 0;
  for (char ch : out) quotes += ch == '"';
  // Title, instruction, note and four lines make seven texts with two quotes each, 14 in all. Any
  // further quote would have come from a text.
  EXPECT_EQ(quotes, 2u * 7u);  // the seven text commands' own
}

TEST(ManualDuplexQuillcodePage, LongDoubleByteTextsAreCutToTheBufferAtCharacterBoundaries) {
  CPageJob job(Spec());
  job.data.wLanguage = 17;
  CPDLInit base;
  // With this code page set, texts are converted to double-byte characters instead of keeping the
  // low byte of each character.
  base.m_dwCodePage = 932;
  // 260 characters that are two bytes each in code page 932, for every text.
  const std::u16string longText(260, u'\u3042');
  for (UINT id = 8920; id <= 8929; ++id) job.data.texts[id] = longText;
  const std::string out = SendPage(job, base);
  EXPECT_LE(out.size(), CPDLInit::kInstructionPageBufferSize - 1);
  // With the 4000-byte buffer the size must be 3998 or 3999. One byte may stay unused because half
  // a double-byte character must not be written.
  EXPECT_GT(out.size(), CPDLInit::kInstructionPageBufferSize - 3);  // filled up to a character
  ASSERT_GE(out.size(), 12u);
  // The closing commands must survive a full buffer, so it is the texts that give way and not the
  // commands.
  EXPECT_EQ(out.substr(out.size() - 12), "PAGE; EXIT; ");
  // Every text is whole double-byte characters; the commands after them stand.
  size_t at = 0, texts = 0;
  while ((at = out.find("TEXT \"", at)) != std::string::npos) {
    // Skips the six characters of TEXT, space and quote. The next quote byte is the closing one,
    // since 0x22 cannot be the second byte of a character in code page 932.
    at += 6;
    const size_t end = out.find('"', at);
    ASSERT_NE(end, std::string::npos);
    const std::string text = out.substr(at, end - at);
    std::string body = text;
    if (!body.empty() && body.back() == ' ') body.pop_back();  // the title's space
    EXPECT_EQ(body.size() % 2, 0u) << texts;
    // The character is stored as 0x82 0xA0 and only the first is a lead byte, so a text that lost
    // half a character fails here or in the length check above.
    for (size_t i = 0; i < body.size(); i += 2) EXPECT_TRUE(IsDBCSLeadByteEx(932, static_cast<BYTE>(body[i])));
    at = end + 1;
    ++texts;
  }
  // A text may be shortened, but its command must still be sent.
  EXPECT_EQ(texts, 7u);
  EXPECT_NE(out.find("SLS 0.8;SFNT 'Arial', 24;MZP \t1, 20;"), std::string::npos);
  EXPECT_NE(out.find("MZP 1.8, 24; TEXT \""), std::string::npos);
}

}  // namespace
