// Text from the text hook to the feature sets: the records a text call
// leaves, walked by the user driver's job, become TextOut events whose font
// carries the downloaded TrueType font (its tables and the glyphs the
// records carried), and glyph-bitmap text becomes bit-block events.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/private_block.h"
#include "platform/winddi.h"
#include "render/cache.h"
#include "render/printer.h"
#include "record_capture_test_support.h"
#include "replay_test_support.h"

namespace {

constexpr char kLiberationSans[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

class TextReplayTest : public replaytest::ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    if (HasFatalFailure()) return;
    printer_.SetBlockSink(&Sink, this);
    printer_.m_dwFlags |= kPrinterFlagDocumentMode;
    rcap::GiveMainBlock(printer_, main_, 1024);
    device_ = rcap::DeviceSurface(printer_);
    g_DocState.bColorAdjust = FALSE;
  }
  void TearDown() override {
    printer_.m_pMain = nullptr;
    ReplayTest::TearDown();
  }
  static BOOL Sink(void* pContext, const BYTE* pBlock, DWORD cbBlock, DWORD* pcbWritten) {
    auto* self = static_cast<TextReplayTest*>(pContext);
    *pcbWritten = cbBlock;
    return self->Feed(replaytest::Bytes(pBlock, pBlock + cbBlock)) ? TRUE : FALSE;
  }

  // "Hi" in Liberation Sans, glyph bits 8 x 2 each, at (100, 250) and (130, 250).
  BOOL DrawHi(BYTE pdl, bool bGdi) {
    BYTE* pSetup = reinterpret_cast<BYTE*>(&printer_.m_setup);
    pSetup[193] = pdl;
    pSetup[48] = bGdi ? 1 : 0;
    std::ifstream in(kLiberationSans, std::ios::binary);
    zv::engine::FontSpec spec;
    spec.iUniq = 0x700;
    spec.metrics.fwdUnitsPerEm = 2048;
    spec.metrics.usWinWeight = 400;
    spec.faceName = u"Liberation Sans";
    spec.familyName = u"Liberation Sans";
    spec.fontFile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    font_ = zv::engine::MakeFont(spec);
    for (int i = 0; i < 2; ++i) {
      bits_[i].assign(sizeof(GLYPHBITS) + 2, static_cast<BYTE>(0xF0 + i));
      auto* pgb = reinterpret_cast<GLYPHBITS*>(bits_[i].data());
      pgb->ptlOrigin = POINTL{0, -2};
      pgb->sizlBitmap = SIZEL{8, 2};
      defs_[i].pgb = pgb;
      pos_[i] = GLYPHPOS{static_cast<HGLYPH>(i + 1), &defs_[i], POINTL{100 + 30 * i, 250}};
    }
    str_.cGlyphs = 2;
    str_.pgp = pos_;
    str_.pwszOrg = text_;
    str_.rclBkGround = RECTL{100, 230, 160, 260};
    auto black = zv::engine::MakeBrush({0});
    POINTL org{0, 0};
    const BOOL ok = CNtKernel::DrvTextOut(&device_, &str_, font_.get(), nullptr, nullptr, nullptr, black.get(),
                                          nullptr, &org, 0x0D0D);
    printer_.FlushBuffer();
    return ok;
  }

  CPrinter printer_{nullptr, nullptr, u"Replay"};
  std::vector<BYTE> main_;
  SURFOBJ device_{};
  std::shared_ptr<FONTOBJ> font_;
  std::vector<BYTE> bits_[2];
  GLYPHDEF defs_[2]{};
  GLYPHPOS pos_[2]{};
  char16_t text_[3] = u"Hi";
  STROBJ str_{};
};

TEST_F(TextReplayTest, TextBecomesATextOutEventWithTheDownloadedFont) {
  ASSERT_TRUE(DrawHi(0, false));
  EXPECT_TRUE(dropped.empty());
  // The text, its positions, its first TrueType glyph ('H', 43) and the font
  // the records set up: version 1.0, the nine tables of the PCL XL list and
  // the 164 bytes of 'H'; its font manager answers the face, the 54-byte
  // 'head' table and the stored bytes of 'H', and has the outline of 'H'.
  const std::vector<std::string> expected{
      "Draw.TextOut(0,text=Hi pos=(100,250)(130,250) bounds=(100,230,160,260) fg=#000000 bg=- clip=- "
      "mix=13/13 align=24 tt=43 ttf=00010000/9/164 fm=Liberation Sans/54/164/outline font=1792:w400:Liberation Sans)"};
  std::vector<std::string> events;
  for (const std::string& e : Events("Draw.TextOut(0,")) events.push_back(e);
  EXPECT_EQ(events, expected);
}

TEST_F(TextReplayTest, GlyphBitmapTextBecomesBitBlockEvents) {
  ASSERT_TRUE(DrawHi(0, true));
  EXPECT_TRUE(Events("Draw.TextOut(").empty());
  const std::vector<std::string> blts = Events("Draw.BitBlt(0,");
  ASSERT_EQ(blts.size(), 2u);
  EXPECT_NE(blts[0].find("dst=100,248,8,2"), std::string::npos) << blts[0];
  EXPECT_NE(blts[1].find("dst=130,248,8,2"), std::string::npos) << blts[1];
  EXPECT_NE(blts[0].find("rop=E2"), std::string::npos) << blts[0];
}

}  // namespace
