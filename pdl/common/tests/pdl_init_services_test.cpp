/*
 * Checks the helper services of CPDLInit one at a time: the pattern scale, the text clip state,
 * the device generation flags and the PJL user name line. ServiceRig feeds them through
 * model-header words, pdMain and the setup record, while ClipRig feeds them through a text event
 * with a fixed glyph and clip. Results are read from return values, from the base's fields or from
 * the bytes the test job captured. Most cases build a fresh rig, because both the base and the job
 * keep state between calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_font.h"
#include "framework/drawing/obj_region.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "pdl/pdl_init.h"
#include "platform/settings.h"
#include "test_print_job.h"

namespace {

// A job whose printer has a model header with the given words and a DEVMODE
// with pdMain and a setup record.
struct ServiceRig {
  // Declared before the job, so it is destroyed after it.
  mdtest::ModelImage image;
  CTestPrintJob job;
  CPDLInit base;

  // The arguments land in the header words at 194, 198 and 250. The DEVMODE has to be installed
  // here because Main() reads its private part.
  explicit ServiceRig(DWORD h194 = 0, DWORD h198 = 0, WORD wModelNumber = 0) {
    const size_t at = image.AddHeader();
    image.Put<DWORD>(at + 194, h194);
    image.Put<DWORD>(at + 198, h198);
    image.Put<WORD>(at + 250, wModelNumber);
    job.printerData.UseImage(image);
    job.printerData.UseDevMode(mdtest::MakeDevMode());
    job.printerData.UseSetup();
  }
  // A reference into the job's own DEVMODE, so a test changes pdMain by assigning through it.
  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(job.printerData.GetMainPrivateData()); }
};

TEST(PdlInitServices, FirstPageSourceFlag) {
  CPDLInit base;
  EXPECT_FALSE(base.IsFirstPageSourceUsed());
  base.SetFirstPageSourceUsed(true);
  EXPECT_TRUE(base.IsFirstPageSourceUsed());
  // The field is compared with 1 itself, not merely tested for being non-zero.
  EXPECT_EQ(base.m_bFirstPageSourceUsed, 1);
  base.SetFirstPageSourceUsed(false);
  EXPECT_FALSE(base.IsFirstPageSourceUsed());
}

TEST(PdlInitServices, PatternScale) {
  // Indexed by the three-bit value in bits 11-13 of wFlags: 2 gives scale 2, 3 gives scale 1, and
  // the other six give 4.
  const int expected[8] = {4, 4, 2, 1, 4, 4, 4, 4};
  for (WORD v = 0; v < 8; ++v) {
    ServiceRig rig;
    // 0xC7FF sets every bit except 11-13, so a read with too wide a mask or a wrong shift would
    // fail. For v = 2 the word is 0xD7FF and the scale 2.
    rig.Main().Graphics.wFlags = static_cast<WORD>((v << 11) | 0xC7FFu);  // other bits set around it
    rig.base.m_pPrintJob = &rig.job;
    EXPECT_EQ(rig.base.GetPatternScale(), expected[v]) << v;
  }
  // Without a print job there is no pdMain to read, and the answer is the default 4.
  CPDLInit unattached;
  EXPECT_EQ(unattached.GetPatternScale(), 4);
}

TEST(PdlInitServices, CopyMixFill) {
  CTestPrintJob job;
  CObjBrush hatched(&job);
  hatched.GetLogBrush()->lbStyle = BS_HATCHED;
  CObjBrush solid(&job);
  solid.GetLogBrush()->lbStyle = BS_SOLID;
  CPDLInit base;
  // Only this combination answers true: a hatched brush with the mixes 13 and 11. Each later line
  // changes one input, and a null brush is answered with false.
  EXPECT_TRUE(base.IsCopyMixFill(&hatched, 13, 11));
  EXPECT_FALSE(base.IsCopyMixFill(&hatched, 13, 13));
  EXPECT_FALSE(base.IsCopyMixFill(&hatched, 11, 11));
  EXPECT_FALSE(base.IsCopyMixFill(&solid, 13, 11));
  EXPECT_FALSE(base.IsCopyMixFill(nullptr, 13, 11));
}

// A glyph whose two variants have their own origin and cell.
class CFixedGlyph : public CApiObjGlyph {
 public:
  GlyphHeader variants[2] = {};
  GlyphHeader* GetGlyphHeader(INT n) override { return (n == 0 || n == 1) ? &variants[n] : nullptr; }
  BYTE* GetGlyphBits(INT) override { return nullptr; }
  DWORD GetBitsSize(bool) override { return 0; }
  BYTE* GetOutlineData() override { return nullptr; }
  DWORD GetOutlineSize() override { return 0; }
};

// Keeps everything the event points to as members, so the event stays usable after Run returns and
// can be passed to GetTextClipState again.
struct ClipRig {
  CTestPrintJob job;
  CPDLInit base;
  CObjFont font{nullptr};
  CObjRegion clip;
  CFixedGlyph glyph;  // 10 x 20 cell, origin (0, -20): the cell sits on the baseline
  std::u16string text;
  std::vector<POINT> positions;
  TextOutEvent event{};

  ClipRig() {
    base.m_pPrintJob = &job;
    // The same id keys the glyph map in Run; with a different id the lookup would find no glyph.
    font.GetFontInfo()->dwFontId = 7;
    font.SetName(CObjFont::Name::kFace, u"Serif");
    const RECT bounds{100, 100, 200, 200};
    clip.SetRects(&bounds, 0, nullptr);
    glyph.variants[0] = GlyphHeader{7, 0, 0, -20, 10, 20, 0, 0, 0};
    glyph.variants[1] = GlyphHeader{7, 0, 0, -20, 10, 20, 0, 0, 0};
  }
  // Characters at the given baseline positions; every code has the glyph.
  INT Run(std::u16string codes, std::vector<POINT> at, bool bClip = true) {
    text = std::move(codes);
    positions = std::move(at);
    // Entries stay in the map between calls on one rig, so a test of a missing glyph has to clear
    // it after Run.
    for (char16_t c : text) job.glyphs[{7, c}] = &glyph;
    event.pFont = &font;
    event.pClip = bClip ? &clip : nullptr;
    event.pText = text.data();
    event.dwTextLength = static_cast<DWORD>(text.size());
    event.pPositions = positions.data();
    event.dwGlyphCount = static_cast<DWORD>(positions.size());
    return base.GetTextClipState(&event);
  }
};

// The expected states are 0 for wholly inside, 1 for wholly outside and 2 for partly clipped. A
// cell spans x to x + 10 and y - 20 to y: (100, 120) covers 100-110 by 100-120 and is inside
// although it touches two edges, while (90, 150) ends exactly at 100 and is already partly
// clipped.
TEST(PdlInitServices, TextClipState) {
  const struct {
    const char* name;
    std::vector<POINT> at;
    INT expected;
  } cases[] = {
      {"wholly inside", {{100, 120}, {150, 200}}, 0},
      {"wholly outside left and below", {{50, 150}, {150, 260}}, 1},
      {"touching the edge from outside counts as partly", {{90, 150}}, 2},
      {"one in, one out", {{120, 150}, {300, 150}}, 2},
      {"crossing the right edge", {{195, 150}}, 2},
  };
  for (const auto& c : cases) {
    ClipRig rig;
    EXPECT_EQ(rig.Run(std::u16string(c.at.size(), u'A'), c.at), c.expected) << c.name;
  }
}

TEST(PdlInitServices, TextClipStateWithoutClipOrGlyphs) {
  {
    ClipRig rig;
    // Without a clip the positions still matter: a negative x gives 2, whereas x = 5000 in the
    // next block gives 0.
    EXPECT_EQ(rig.Run(u"AB", {{10, 10}, {-1, 10}}, false), 2);
  }
  {
    ClipRig rig;
    EXPECT_EQ(rig.Run(u"AB", {{10, 10}, {5000, 0}}, false), 0);
  }
  {
    // A missing glyph: the run counts as unclipped.
    ClipRig rig;
    rig.Run(u"A", {{0, 0}});
    rig.job.glyphs.clear();
    // Called directly, since Run would put the glyph back into the map.
    EXPECT_EQ(rig.base.GetTextClipState(&rig.event), 0);
  }
  {
    // A device font without a face name is not looked at.
    ClipRig rig;
    rig.font.GetFontInfo()->dwDeviceFace = 3;
    rig.font.SetName(CObjFont::Name::kFace, nullptr);
    // The cell at (0, 0) lies outside the clip, so 0 shows that the run was not examined; once the
    // face has a name the same position gives 1.
    EXPECT_EQ(rig.Run(u"A", {{0, 0}}), 0);
    rig.font.SetName(CObjFont::Name::kFace, u"Courier");
    EXPECT_EQ(rig.Run(u"A", {{0, 0}}), 1);
  }
  {
    // A clip of several rectangles: partly clipped.
    ClipRig rig;
    const RECT bounds{0, 0, 400, 400};
    const RECT rects[2] = {{0, 0, 200, 200}, {200, 200, 400, 400}};
    rig.clip.SetRects(&bounds, 2, rects);
    // The cell, 120-130 by 130-150, fits wholly in the first rectangle, yet the answer is 2: with
    // several rectangles, lying inside one of them does not make the run unclipped.
    EXPECT_EQ(rig.Run(u"A", {{120, 150}}), 2);
  }
  CPDLInit base;
  EXPECT_EQ(base.GetTextClipState(nullptr), 0);
}

TEST(PdlInitServices, TextClipStateScaleAndVariant) {
  // The page scale widens the cell and moves the origin: 10 x 20 at scale 3
  // is 30 x 60 from (x, y - 60).
  ClipRig rig;
  PageTransform transform{};
  transform.dwFlags = kPageTransformScale;
  transform.fScale = 3.0f;
  rig.job.pPageTransform = &transform;
  EXPECT_EQ(rig.Run(u"A", {{180, 190}}), 2);  // 180 + 30 > 200
  EXPECT_EQ(rig.Run(u"A", {{160, 170}}), 0);
  // Variant 1 is taken when the transform's bit 2 is set.
  rig.glyph.variants[1].dwWidth = 100;
  // The wide variant is not used yet, because the capture flag is still clear. Once it is set, the
  // cell is 100 * 3 = 300 wide and runs from 160 to 460, past the edge at 200.
  EXPECT_EQ(rig.Run(u"A", {{160, 170}}), 0);
  transform.dwFlags |= kPageTransformCapture;
  EXPECT_EQ(rig.Run(u"A", {{160, 170}}), 2);
}

TEST(PdlInitServices, IdeographicSpaceIsSkippedOnCodePage932) {
  const struct {
    const char* acp;
    DWORD fontFlags;
    INT expected;
  } cases[] = {
      {"932", 0, 2},          // skipped, yet counted in the total
      {"932", 1u << 4, 0},    // glyph-index text: looked up like any code
      {"1252", 0, 0},
  };
  for (const auto& c : cases) {
    zv::settings::ScopedSetting acp("AnsiCodePage", c.acp);
    ClipRig rig;
    rig.font.GetFontInfo()->dwFlags = c.fontFlags;
    // All three cells are inside the clip. When the space is skipped, two of three characters
    // count as inside, which reads as partly clipped. The literal is split because B is a hex
    // digit and would otherwise join the \x escape.
    EXPECT_EQ(rig.Run(u"A\x3000" u"B", {{110, 150}, {130, 150}, {150, 150}}), c.expected) << c.acp;
  }
}

// The rows are not ordered by model number: in generation 3, model 51 sets the first flag, 53 sets
// none and 60 counts as older, so a single threshold cannot replace the rules.
TEST(PdlInitServices, DeviceGenerationFlagsAndOlderGeneration) {
  const struct {
    DWORD generation;
    bool bWideModel;  // model number in the u16 at 250
    WORD model;
    bool bFlagA, bFlagB, bOlder;
  } cases[] = {
      {3, true, 53, false, false, false}, {3, true, 60, false, false, true}, {3, true, 51, true, false, false},
      {3, true, 50, false, false, true},  {3, true, 61, true, false, false}, {3, true, 62, true, true, false},
      {2, true, 62, false, false, true},  {4, false, 15, false, false, true}, {15, true, 65535, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.generation) + "/" + std::to_string(c.model));
    // The generation starts at bit 5 and the narrow model number at bit 9: generation 4 with model
    // 15 gives 0x80 | 0x1E00 = 0x1E80. Bit 30 of the word at 198 selects the wide number instead;
    // when it is clear, 0x7777 sits in the wide field to expose a read from the wrong place.
    const DWORD h194 = (c.generation << 5) | (c.bWideModel ? 0u : (DWORD{c.model} << 9));
    ServiceRig rig(h194, c.bWideModel ? (1u << 30) : 0u, c.bWideModel ? c.model : WORD{0x7777});
    rig.base.SetDeviceGenerationFlags(&rig.job);
    EXPECT_EQ(rig.base.m_nDeviceGeneration, static_cast<INT>(c.generation));
    EXPECT_EQ(rig.base.m_nModelNumber, static_cast<INT>(c.model));
    EXPECT_EQ(rig.base.m_bNewPaperCodes, c.bFlagA ? 1 : 0);
    EXPECT_EQ(rig.base.m_bNewerDevice, c.bFlagB ? 1 : 0);
    EXPECT_EQ(rig.base.IsOlderDeviceGeneration(&rig.job), c.bOlder);
  }
}

TEST(PdlInitServices, DeviceGenerationFlagsAreNeverCleared) {
  ServiceRig newer(3u << 5, 1u << 30, 62);
  ServiceRig older(2u << 5, 1u << 30, 40);
  // One base sees both jobs: generation and model follow the latest job, the two flags stay set,
  // and a null job changes nothing.
  CPDLInit base;
  base.SetDeviceGenerationFlags(&newer.job);
  base.SetDeviceGenerationFlags(&older.job);
  EXPECT_EQ(base.m_nDeviceGeneration, 2);
  EXPECT_EQ(base.m_nModelNumber, 40);
  EXPECT_EQ(base.m_bNewPaperCodes, 1);
  EXPECT_EQ(base.m_bNewerDevice, 1);
  base.SetDeviceGenerationFlags(nullptr);
  EXPECT_EQ(base.m_nModelNumber, 40);
}

// A quote, line end or escape character drops the whole name, not just that character, and the
// line is still sent with an empty value. Otherwise the name could close the quoted string and
// start a PJL command of its own.
TEST(PdlInitServices, PrintManagementUserName) {
  const struct {
    const char* name;
    std::u16string user;
    std::string expected;
  } cases[] = {
      {"plain", u"jdoe", "@PJL SET USERNAME=\"jdoe\"\r\n"},
      {"empty", u"", "@PJL SET USERNAME=\"\"\r\n"},
      {"utf-8", u"Jos\u00e9 \u5c71\u7530", "@PJL SET USERNAME=\"Jos\xc3\xa9 \xe5\xb1\xb1\xe7\x94\xb0\"\r\n"},
      {"backslash and semicolon pass", u"DOM\\user;x", "@PJL SET USERNAME=\"DOM\\user;x\"\r\n"},
      {"quote", u"a\"\r\n@PJL SET X=1", "@PJL SET USERNAME=\"\"\r\n"},
      {"line end", u"a\r\nb", "@PJL SET USERNAME=\"\"\r\n"},
      {"escape", u"\x1b%-12345X", "@PJL SET USERNAME=\"\"\r\n"},
  };
  for (const auto& c : cases) {
    ServiceRig rig;
    // The extra character copies the terminator, which ends the name inside the field.
    std::memcpy(rig.job.printerData.setup.wszPrintOptionJobRelay, c.user.c_str(), (c.user.size() + 1) * 2);
    rig.base.SendPJL_PrintManagementUserName(&rig.job);
    EXPECT_EQ(rig.job.Take(), c.expected) << c.name;
    EXPECT_LE(rig.job.nWrites, 1);
  }
}

TEST(PdlInitServices, PrintManagementUserNameIsReadWithinItsField) {
  ServiceRig rig;
  auto& field = rig.job.printerData.setup.wszPrintOptionJobRelay;
  for (auto& c : field) c = u'\u4e00';  // three UTF-8 bytes each, no terminator
  // What follows the field must not be read; a quote there would refuse it.
  rig.base.SendPJL_PrintManagementUserName(&rig.job);
  const std::string out = rig.job.Take();
  const std::string head = "@PJL SET USERNAME=\"";
  // Fatal on failure, because the substr below relies on this prefix. The 3 it subtracts is the
  // closing quote, CR and LF.
  ASSERT_EQ(out.compare(0, head.size(), head), 0);
  const std::string name = out.substr(head.size(), out.size() - head.size() - 3);
  // 322 characters of 3 bytes are cut to 170 whole characters (510 bytes).
  EXPECT_EQ(name.size(), 510u);
  EXPECT_EQ(name.substr(0, 3), "\xe4\xb8\x80");
  EXPECT_EQ(out.substr(out.size() - 3), "\"\r\n");
}

}  // namespace
