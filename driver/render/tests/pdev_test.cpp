// The PDEV: enabling it, the DEVMODE it keeps and the device description it
// reports to the graphics engine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/private_block.h"
#include "pdev_test_support.h"
#include "platform/clock.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "render/printer.h"

namespace {

using rtest::BuildDevMode;
using rtest::RenderPrinterTest;

// The tests enable a PDEV through CNtKernel::DrvEnablePDEV and compare what lands in gdi, dev and
// the returned CPrinter with values worked out by hand. The usual path is to store the setup
// record and the model file, build a DEVMODE in memory, and then call the fixture's Enable, which
// clears gdi and dev first and queues the PDEV for teardown. Changes to setup or to the model
// therefore have to be stored before Enable, not after. The PdlSnapshotTest cases need no printer,
// as they call a static function on a setup record on the stack.
std::u16string Face(const LOGFONTW& lf) { return std::u16string(lf.lfFaceName); }

// ---- GDIINFO and DEVINFO, field by field -------------------------------------

struct DescriptionCase {
  // Becomes the suffix of the generated test name, so it must be unique in the list and hold only
  // letters, digits or underscores.
  const char* name;
  // Used for both dmPrintQuality and dmYResolution, so these cases cannot show which axis a value
  // came from; the landscape test does that.
  SHORT dpi;
  WORD wQualityIndex;  // 0 monochrome, 1 colour
  // Sizes are whole millimetres, rounded to nearest: 4800 x 2540 / 60000 = 203.2 gives 203, and
  // 6800 gives 287.9, so 288. aspectXY is the diagonal of the two resolutions: 600 x 1.4142 =
  // 848.5 gives 849, 300 gives 424.3, so 424.
  ULONG horzRes, vertRes, horzSize, vertSize, aspectXY, denStyleStep;
  // In device pixels, rounded to nearest; one offset serves both axes because the test DEVMODE
  // stores kOffset for x and y.
  LONG offset, physCx, physCy;
  // These two change together with the quality: 1 bit goes with format 0, 24 bits with format 6.
  ULONG bitsPixel, htFormat;
  // Scales with the resolution so that the text keeps its size on paper: 90 / 600 and 45 / 300 are
  // both 0.15 inch.
  LONG fontHeight;
};

// Adds the case parameter to the printer fixture, so every case starts from a newly stored setup
// record and a newly written model.
class DeviceDescriptionTest : public RenderPrinterTest, public ::testing::WithParamInterface<DescriptionCase> {};

TEST_P(DeviceDescriptionTest, ComesFromModelDataAndDevMode) {
  const DescriptionCase& c = GetParam();
  // Orientation 1 selects the portrait area. The quality index selects one of the model's two
  // resolution records, which BuildModel marks as kind 1 and kind 2.
  std::vector<BYTE> devmode = BuildDevMode(c.dpi, c.dpi, 1, c.wQualityIndex);
  CPrinter* pPrinter = Enable(devmode);
  // Has to be an ASSERT, since pPrinter is dereferenced further down; on a refusal gdi and dev
  // would also still be the zeros Enable put there.
  ASSERT_NE(pPrinter, nullptr);

  EXPECT_EQ(gdi.ulVersion, 0x410u);
  EXPECT_EQ(gdi.ulTechnology, 2u);
  EXPECT_EQ(gdi.ulHorzRes, c.horzRes);
  EXPECT_EQ(gdi.ulVertRes, c.vertRes);
  EXPECT_EQ(gdi.ulHorzSize, c.horzSize);
  EXPECT_EQ(gdi.ulVertSize, c.vertSize);
  EXPECT_EQ(gdi.cBitsPixel, c.bitsPixel);
  EXPECT_EQ(gdi.cPlanes, 1u);
  EXPECT_EQ(gdi.ulNumColors, 8u);
  EXPECT_EQ(gdi.flRaster, 0u);
  EXPECT_EQ(gdi.ulLogPixelsX, static_cast<ULONG>(c.dpi));
  EXPECT_EQ(gdi.ulLogPixelsY, static_cast<ULONG>(c.dpi));
  EXPECT_EQ(gdi.flTextCaps, 0x19D7u);
  EXPECT_EQ(gdi.ulDACRed + gdi.ulDACGreen + gdi.ulDACBlue, 0u);
  EXPECT_EQ(gdi.ulAspectX, static_cast<ULONG>(c.dpi));
  EXPECT_EQ(gdi.ulAspectY, static_cast<ULONG>(c.dpi));
  EXPECT_EQ(gdi.ulAspectXY, c.aspectXY);
  EXPECT_EQ(gdi.xStyleStep, 1);
  EXPECT_EQ(gdi.yStyleStep, 1);
  EXPECT_EQ(gdi.denStyleStep, static_cast<LONG>(c.denStyleStep));
  EXPECT_EQ(gdi.ptlPhysOffset.x, c.offset);
  EXPECT_EQ(gdi.ptlPhysOffset.y, c.offset);
  EXPECT_EQ(gdi.szlPhysSize.cx, c.physCx);
  EXPECT_EQ(gdi.szlPhysSize.cy, c.physCy);
  EXPECT_EQ(gdi.ulNumPalReg, 8u);
  // BuildModel writes the bytes 1, 2, 3 and so on at offset 54 of the model header, so a copy that
  // starts one byte off, or stops early, fails at a known index.
  const auto* pColor = reinterpret_cast<const BYTE*>(&gdi.ciDevice);
  for (size_t i = 0; i < sizeof(COLORINFO); ++i) ASSERT_EQ(pColor[i], i + 1) << "colour information byte " << i;
  EXPECT_EQ(gdi.ulDevicePelsDPI, static_cast<ULONG>(c.dpi));
  EXPECT_EQ(gdi.ulPrimaryOrder, 0u);
  EXPECT_EQ(gdi.ulHTPatternSize, 6u);
  EXPECT_EQ(gdi.ulHTOutputFormat, c.htFormat);
  EXPECT_EQ(gdi.flHTFlags, 2u);
  // Equal to ulHorzRes only because this is not full bleed; FullBleedUsesThePaper shows the two
  // apart.
  EXPECT_EQ(gdi.ulPanningHorzRes, c.horzRes);
  EXPECT_EQ(gdi.ulPanningVertRes, c.vertRes);
  EXPECT_EQ(gdi.pHTPatA, nullptr);
  // The surface has the same pixel size as the area reported to the engine; the two must change
  // together.
  EXPECT_EQ(pPrinter->m_cxSurface, c.horzRes);
  EXPECT_EQ(pPrinter->m_cySurface, c.vertRes);

  // A 64-bit application, no spooling bits in the model: RAW spooling.
  EXPECT_EQ(dev.flGraphicsCaps, 0x240005FFu | GCAPS_DONTJOURNAL);
  EXPECT_EQ(dev.cFonts, 0xFFFFFFFFu);
  EXPECT_EQ(dev.iDitherFormat, static_cast<ULONG>(BMF_24BPP));
  EXPECT_EQ(dev.cxDither + dev.cyDither, 0);
  // Checked before the mode is read from it. The palette belongs to the PDEV and goes away with
  // it, as DisablingThePdevDeletesItsPalette shows.
  ASSERT_NE(dev.hpalDefault, nullptr);
  EXPECT_EQ(zv::engine::GetPaletteMode(dev.hpalDefault), static_cast<ULONG>(PAL_RGB));
  EXPECT_EQ(dev.flGraphicsCaps2, 1u);
  EXPECT_EQ(dev.lfDefaultFont.lfHeight, c.fontHeight);
  EXPECT_EQ(dev.lfDefaultFont.lfWeight, 400);
  EXPECT_EQ(dev.lfDefaultFont.lfPitchAndFamily, 0x31);
  EXPECT_EQ(Face(dev.lfDefaultFont), u"Courier");
  EXPECT_EQ(dev.lfDefaultFont.lfCharSet, 0);  // code page 1252
  EXPECT_EQ(Face(dev.lfAnsiVarFont), u"Helvetica");
  EXPECT_EQ(dev.lfAnsiVarFont.lfPitchAndFamily, 0x22);
  EXPECT_EQ(dev.lfAnsiVarFont.lfHeight, c.fontHeight);
  EXPECT_EQ(Face(dev.lfAnsiFixFont), u"Courier");
  EXPECT_EQ(dev.lfAnsiFixFont.lfPitchAndFamily, 0x31);
  EXPECT_EQ(dev.lfAnsiFixFont.lfItalic + dev.lfAnsiFixFont.lfWidth + dev.lfAnsiFixFont.lfEscapement, 0);
}

// 600 dpi: area 4800 x 6800 at base 600; 2540/60000 mm per pixel;
// offset 50 x 600 / 254 = 118.1; paper 2100 x 600 / 254 = 4960.6.
// 300 dpi: half of it; 50 x 300 / 254 = 59.06; 2970 x 300 / 254 = 3507.9.
INSTANTIATE_TEST_SUITE_P(
    ResolutionsAndColourModes, DeviceDescriptionTest,
    ::testing::Values(DescriptionCase{"mono600", 600, 0, 4800, 6800, 203, 288, 849, 24, 118, 4961, 7016, 1, 0, 90},
                      DescriptionCase{"colour600", 600, 1, 4800, 6800, 203, 288, 849, 24, 118, 4961, 7016, 24, 6, 90},
                      DescriptionCase{"mono300", 300, 0, 2400, 3400, 203, 288, 424, 12, 59, 2480, 3508, 1, 0, 45},
                      DescriptionCase{"colour300", 300, 1, 2400, 3400, 203, 288, 424, 12, 59, 2480, 3508, 24, 6,
                                      45}),
    [](const ::testing::TestParamInfo<DescriptionCase>& info) { return std::string(info.param.name); });

TEST_F(RenderPrinterTest, LandscapeTakesTheWidthFromPrintQualityAndSwapsTheAspect) {
  // The two resolutions differ on purpose: with equal values, a factor taken from the wrong axis
  // would give the same result and go unnoticed.
  std::vector<BYTE> devmode = BuildDevMode(600, 300, 2, 1);
  ASSERT_NE(Enable(devmode), nullptr);
  // The x values report dmYResolution and the y values dmPrintQuality, the reverse of portrait,
  // while the printable width below is still scaled by the print quality.
  EXPECT_EQ(gdi.ulAspectX, 300u);
  EXPECT_EQ(gdi.ulAspectY, 600u);
  EXPECT_EQ(gdi.ulLogPixelsX, 300u);
  EXPECT_EQ(gdi.ulLogPixelsY, 600u);
  EXPECT_EQ(gdi.ulHorzRes, static_cast<ULONG>(rtest::kLandAreaWidth));       // x 600 / 600
  EXPECT_EQ(gdi.ulVertRes, static_cast<ULONG>(rtest::kLandAreaHeight / 2));  // x 300 / 600
  // Offsets use the swapped resolutions, 300 across and 600 down, unlike the area above.
  EXPECT_EQ(gdi.ptlPhysOffset.x, 71);  // 60 x 300 / 254 = 70.9
  // The exact quotient is 94.488, just below the half, so rounding to nearest gives 94 and not 95.
  EXPECT_EQ(gdi.ptlPhysOffset.y, 94);  // 40 x 600 / 254 = 94.5
  // Paper 2100 x 300 / 254 and 2970 x 600 / 254, then swapped.
  EXPECT_EQ(gdi.szlPhysSize.cx, 7016);
  // 2100 x 300 / 254 = 2480.3 was the width before the swap, and 2970 x 600 / 254 = 7015.7 the
  // height.
  EXPECT_EQ(gdi.szlPhysSize.cy, 2480);
}

TEST_F(RenderPrinterTest, UnknownOrientationIsKeptAsPortrait) {
  // Orientation 0 is neither portrait (1) nor landscape (2).
  std::vector<BYTE> devmode = BuildDevMode(600, 600, 0, 0);
  CPrinter* pPrinter = Enable(devmode);
  ASSERT_NE(pPrinter, nullptr);
  // Checks the printer's own copy: the value is normalised there, so later readers of m_pDevMode
  // find a 1 and not the 0 that was handed in.
  EXPECT_EQ(pPrinter->m_pDevMode->dmOrientation, 1);
  EXPECT_EQ(gdi.ulHorzRes, static_cast<ULONG>(rtest::kAreaWidth));
}

TEST_F(RenderPrinterTest, FullBleedUsesThePaper) {
  std::vector<BYTE> devmode = BuildDevMode(600, 600, 1, 0);
  // Sets the full-bleed word in pdMain. It must follow BuildDevMode, because PutMain finds pdMain
  // through the dmSize already in the buffer.
  rtest::PutMain<WORD>(devmode, 1030, 1);
  CPrinter* pPrinter = Enable(devmode);
  ASSERT_NE(pPrinter, nullptr);
  EXPECT_EQ(gdi.ptlPhysOffset.x, 0);
  EXPECT_EQ(gdi.ptlPhysOffset.y, 0);
  // The whole sheet in pixels, 2100 x 600 / 254 = 4960.6, in place of the 4800 of the printable
  // area.
  EXPECT_EQ(gdi.ulHorzRes, 4961u);
  EXPECT_EQ(gdi.ulVertRes, 7016u);
  // The paper's 2100 tenths of a millimetre, as whole millimetres.
  EXPECT_EQ(gdi.ulHorzSize, 210u);
  EXPECT_EQ(gdi.ulVertSize, 297u);
  // Panning keeps the printable area even here, so it cannot be derived from ulHorzRes.
  EXPECT_EQ(gdi.ulPanningHorzRes, 4800u);
  EXPECT_EQ(pPrinter->m_cxSurface, 4961u);
}

TEST_F(RenderPrinterTest, GdiModeOnAMonochromeModelGivesGreyAndFewerCaps) {
  // Bit 0 switches on GDI mode. It takes effect only through StoreSetup, since the PDEV reads the
  // record stored with the printer and not this member.
  setup.dwRasterFlags |= 1;
  StoreSetup();
  std::vector<BYTE> devmode = BuildDevMode(600, 600, 1, 0);
  ASSERT_NE(Enable(devmode), nullptr);
  EXPECT_EQ(gdi.cBitsPixel, 8u);
  // Compared with the 0x240005FF of the normal case, the bits 0x04000003 are missing. The journal
  // bit is masked out because it depends on the spooling type, which has its own test.
  EXPECT_EQ(dev.flGraphicsCaps & ~GCAPS_DONTJOURNAL, 0x200005FCu);

  // A colour device in GDI mode stays at 1 bit for its monochrome quality.
  WriteModel(rtest::BuildModel({.dwFlags190 = 1, .fontFiles = {}}));
  // The setup record still has GDI mode on, so the change from 8 bits to 1 comes from the model's
  // colour bit alone.
  std::vector<BYTE> devmode2 = BuildDevMode(600, 600, 1, 0);
  ASSERT_NE(Enable(devmode2), nullptr);
  EXPECT_EQ(gdi.cBitsPixel, 1u);
}

TEST_F(RenderPrinterTest, CharacterSetFollowsTheAnsiCodePage) {
  const struct {
    const char* cp;
    BYTE charset;
  } cases[] = {{"1250", 238}, {"1251", 0}, {"932", 128}, {"1361", 130}, {"866", 204}};
  for (const auto& c : cases) {
    // Declared ahead of Enable in the loop body, so the code page is in force while the fonts are
    // described.
    zv::settings::ScopedSetting cp("AnsiCodePage", c.cp);
    std::vector<BYTE> devmode = BuildDevMode(600, 600, 1, 0);
    ASSERT_NE(Enable(devmode), nullptr);
    EXPECT_EQ(dev.lfDefaultFont.lfCharSet, c.charset) << c.cp;
    // Only the default font follows the code page; the variable-pitch font keeps character set 0
    // in every case here.
    EXPECT_EQ(dev.lfAnsiVarFont.lfCharSet, 0) << c.cp;
  }
}

TEST_F(RenderPrinterTest, SpoolingType) {
  // Bits of the spooling value that BuildModel stores at offset 206 of the model header.
  const DWORD F12 = 1u << 12, F24 = 1u << 24, F31 = 1u << 31;
  const struct {
    const char* host;
    DWORD spooling;
    bool emf;     // pdMain +16 bit 27
    bool j;       // pdMain +64 bit 1
    BYTE pdl;
    // The expected answer. Bits 31 and 12 without bit 24 rule RAW out, and adding bit 24 brings it
    // back. With bit 24 the EMF request in pdMain wins, except for PDL 4, which stays RAW. The
    // splwow64 host and the pdMain +64 bit each rule RAW out with no model bits set.
    bool raw;
  } cases[] = {
      {"C:\\Windows\\splwow64.exe", 0, false, false, 0, false},
      {"C:\\app\\word.exe", 0, false, false, 0, true},
      {"C:\\app\\word.exe", 0, false, true, 0, false},
      {"C:\\app\\word.exe", F31 | F12, false, false, 0, false},
      {"C:\\app\\word.exe", F31 | F12 | F24, false, false, 0, true},
      {"C:\\app\\word.exe", F31 | F12 | F24, true, false, 0, false},
      {"C:\\app\\word.exe", F24, true, false, 4, true},
      {"C:\\app\\word.exe", F24, true, false, 2, false},
      {"C:\\app\\word.exe", F24, false, false, 2, true},
  };
  for (const auto& c : cases) {
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.host);
    // The model, the setup record and the host name must all be in place before Enable, as the
    // spooling type is decided from them together with the DEVMODE.
    WriteModel(rtest::BuildModel({.dwSpooling206 = c.spooling, .fontFiles = {}}));
    setup.bPdlId = c.pdl;
    StoreSetup();
    // Built again for each case, so that a flag set for one row does not leak into the next.
    std::vector<BYTE> devmode = BuildDevMode(600, 600, 1, 0);
    if (c.emf) rtest::PutMain<DWORD>(devmode, 16, 1u << 27);
    if (c.j) rtest::PutMain<WORD>(devmode, 64, 2);
    ASSERT_NE(Enable(devmode), nullptr);
    // RAW spooling shows from outside only as this capability bit, so the test reads the decision
    // there.
    EXPECT_EQ((dev.flGraphicsCaps & GCAPS_DONTJOURNAL) != 0, c.raw)
        << c.host << " spooling " << std::hex << c.spooling << " pdl " << int(c.pdl);
  }
}

// ---- Enabling ---------------------------------------------------------------------

TEST_F(RenderPrinterTest, PrinterNameIsCutTo31Characters) {
  std::vector<BYTE> devmode = BuildDevMode(600, 600, 1, 0);
  // Longer than the field allows. The handle passed by Enable still belongs to the real printer,
  // so only the name copy is affected.
  const std::u16string name(40, u'N');
  CPrinter* pPrinter = Enable(devmode, name.c_str());
  ASSERT_NE(pPrinter, nullptr);
  // Building the string reads up to a zero, so this also shows that the cut name is terminated.
  EXPECT_EQ(std::u16string(pPrinter->m_szPrinterName), name.substr(0, 31));
}

TEST_F(RenderPrinterTest, RefusesWhenUnloadIsSetOrTheDevModeIsMissing) {
  std::vector<BYTE> devmode = BuildDevMode(600, 600, 1, 0);
  DWORD one = 1;
  ASSERT_EQ(SetPrinterDataW(hPrinter, u"UnLoad", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), 0u);
  EXPECT_EQ(Enable(devmode), nullptr);
  DWORD zero = 0;
  // The value is set to 0 rather than deleted, which shows that its content decides and not its
  // presence.
  ASSERT_EQ(SetPrinterDataW(hPrinter, u"UnLoad", REG_DWORD, reinterpret_cast<BYTE*>(&zero), 4), 0u);
  EXPECT_NE(Enable(devmode), nullptr);

  // Called directly because Enable always passes a buffer. UnLoad is 0 again by now, so the null
  // DEVMODE is the reason for the refusal.
  DHPDEV dhpdev = CNtKernel::DrvEnablePDEV(nullptr, const_cast<LPWSTR>(rtest::kPrinter), 0, nullptr, sizeof(gdi),
                                           reinterpret_cast<ULONG*>(&gdi), sizeof(dev), &dev, nullptr, nullptr,
                                           hPrinter);
  EXPECT_EQ(dhpdev, nullptr);
}

TEST_F(RenderPrinterTest, MissingSetupIsRetriedTenTimesThenRefused) {
  // Removes the record that SetUp stored, so that no attempt to read it can succeed.
  ASSERT_EQ(DeletePrinterDataW(hPrinter, kPrinterSetupValueNameW), 0u);
  zv::clock::ScopedManualClock clock;
  const size_t palettes = zv::engine::PaletteCount();
  std::vector<BYTE> devmode = BuildDevMode(600, 600, 1, 0);
  EXPECT_EQ(Enable(devmode), nullptr);
  // Ten waits of 1000 ms each, counted on the manual clock, so the test itself does not take ten
  // seconds.
  EXPECT_EQ(zv::clock::SleptMilliseconds(), 10000u);
  // A refused enable must not leave a palette behind, as the engine gets no handle with which to
  // release it.
  EXPECT_EQ(zv::engine::PaletteCount(), palettes);
}

TEST_F(RenderPrinterTest, TooSmallEngineBuffersAreRefused) {
  std::vector<BYTE> devmode = BuildDevMode(600, 600, 1, 0);
  // Only the GDIINFO size is short, by four bytes; the DEVINFO size is right, so the first check
  // alone must refuse.
  DHPDEV dhpdev = CNtKernel::DrvEnablePDEV(reinterpret_cast<DEVMODEW*>(devmode.data()),
                                           const_cast<LPWSTR>(rtest::kPrinter), 0, nullptr, sizeof(gdi) - 4,
                                           reinterpret_cast<ULONG*>(&gdi), sizeof(dev), &dev, nullptr, nullptr,
                                           hPrinter);
  EXPECT_EQ(dhpdev, nullptr);
}

TEST_F(RenderPrinterTest, PatternHandlesAreCleared) {
  std::vector<BYTE> devmode = BuildDevMode(600, 600, 1, 0);
  // Arbitrary non-null values that are never used as surfaces; they make it visible that the slots
  // were written.
  HSURF patterns[3] = {reinterpret_cast<HSURF>(8), reinterpret_cast<HSURF>(12), reinterpret_cast<HSURF>(16)};
  DHPDEV dhpdev = CNtKernel::DrvEnablePDEV(reinterpret_cast<DEVMODEW*>(devmode.data()),
                                           const_cast<LPWSTR>(rtest::kPrinter), 3, patterns, sizeof(gdi),
                                           reinterpret_cast<ULONG*>(&gdi), sizeof(dev), &dev, nullptr, nullptr,
                                           hPrinter);
  ASSERT_NE(dhpdev, nullptr);
  // This PDEV did not come through Enable, so it has to be queued by hand for TearDown to disable
  // it.
  pdevs.push_back(dhpdev);
  for (HSURF h : patterns) EXPECT_EQ(h, nullptr);
}

TEST_F(RenderPrinterTest, DisablingThePdevDeletesItsPalette) {
  const size_t palettes = zv::engine::PaletteCount();
  std::vector<BYTE> devmode = BuildDevMode(600, 600, 1, 0);
  ASSERT_NE(Enable(devmode), nullptr);
  EXPECT_EQ(zv::engine::PaletteCount(), palettes + 1);
  CNtKernel::DrvDisablePDEV(pdevs.back());
  // Taken off the list so that TearDown does not disable the same PDEV a second time.
  pdevs.pop_back();
  EXPECT_EQ(zv::engine::PaletteCount(), palettes);
}

// ---- The DEVMODE copy and its signature probe -------------------------------------

// The DEVMODE with its public part cut to publicSize while dmSize still says
// 220 (as an older application hands it over).
std::vector<BYTE> WithShortPublicPart(const std::vector<BYTE>& devmode, WORD publicSize) {
  std::vector<BYTE> out(devmode.begin(), devmode.begin() + publicSize);
  // The private area moves up to directly behind the shortened public part: by 32 bytes for 188,
  // by 8 for 212.
  out.insert(out.end(), devmode.begin() + kDevModeWPublicSize, devmode.end());
  out.resize(devmode.size(), 0);  // the caller's buffer is as long as dmSize + dmDriverExtra claims
  return out;
}

TEST_F(RenderPrinterTest, PrivateAreaIsFoundAtAnOlderPublicSize) {
  for (WORD publicSize : {WORD{188}, WORD{212}}) {
    // Uses the colour quality, because its index is not zero: a read from the wrong offset could
    // find a zero and pass for monochrome.
    std::vector<BYTE> devmode = WithShortPublicPart(BuildDevMode(600, 600, 1, 1), publicSize);
    CPrinter* pPrinter = Enable(devmode);
    ASSERT_NE(pPrinter, nullptr) << publicSize;
    // The copy records the public size that was found, not the 220 the caller claimed.
    EXPECT_EQ(pPrinter->m_pDevMode->dmSize, publicSize);
    ASSERT_NE(pPrinter->m_pMain, nullptr);
    EXPECT_EQ(reinterpret_cast<BYTE*>(pPrinter->m_pMain), reinterpret_cast<BYTE*>(pPrinter->m_pDevMode) + publicSize);
    EXPECT_EQ(gdi.cBitsPixel, 24u) << "pdMain was read at the probed offset";
  }
}

// dmSize says 212 while the real public part is 220 and the private area
// follows it: the buffer holds only the 212 + dmDriverExtra bytes claimed.
TEST_F(RenderPrinterTest, PrivateAreaPastAShortDmSizeIsCutToTheBytesReceived) {
  std::vector<BYTE> full = BuildDevMode(600, 600, 1, 1);
  auto* pFull = reinterpret_cast<DEVMODEW*>(full.data());
  // The true length of the private area, kept for working out the expected size after the cut.
  const WORD wExtra = pFull->dmDriverExtra;
  pFull->dmSize = 212;
  // A heap block of exactly the claimed size, so that a read past it shows.
  std::vector<BYTE> received(full.begin(), full.begin() + 212 + wExtra);
  CPrinter* pPrinter = Enable(received);
  ASSERT_NE(pPrinter, nullptr);
  EXPECT_EQ(pPrinter->m_pDevMode->dmSize, kDevModeWPublicSize);
  // The total stays the same: 212 + wExtra bytes arrived, and with 220 of them public, 8 fewer
  // remain for the private area.
  EXPECT_EQ(pPrinter->m_pDevMode->dmDriverExtra, wExtra - (kDevModeWPublicSize - 212));
  ASSERT_NE(pPrinter->m_pMain, nullptr);
  // The lost 8 bytes come off the end of the private area, so the main block at its start is still
  // whole.
  EXPECT_EQ(std::memcmp(pPrinter->m_pMain, full.data() + kDevModeWPublicSize, kMainBlockSize), 0);
  EXPECT_EQ(gdi.cBitsPixel, 24u);
}

TEST_F(RenderPrinterTest, DevModeWithoutPrivateAreaNeedsAnEarlierCopy) {
  std::vector<BYTE> publicOnly(kDevModeWPublicSize, 0);
  auto* pdm = reinterpret_cast<DEVMODEW*>(publicOnly.data());
  pdm->dmSize = kDevModeWPublicSize;
  pdm->dmOrientation = 2;
  pdm->dmPrintQuality = 300;
  pdm->dmYResolution = 300;
  pdm->dmScale = 100;
  // A new PDEV holds no earlier private area to fall back on, so a public part alone is not
  // enough.
  EXPECT_EQ(Enable(publicOnly), nullptr);

  std::vector<BYTE> devmode = BuildDevMode(600, 600, 1, 1);
  CPrinter* pPrinter = Enable(devmode);
  ASSERT_NE(pPrinter, nullptr);
  // This printer already has a private area. The call takes the public fields from the new DEVMODE
  // and keeps the private blocks from the old one, which the checks below tell apart.
  ASSERT_TRUE(pPrinter->SetupDevMode(pdm));
  EXPECT_EQ(pPrinter->m_pDevMode->dmSize, kDevModeWPublicSize);
  EXPECT_EQ(pPrinter->m_pDevMode->dmDriverExtra, kPrivateAreaSize);
  EXPECT_EQ(pPrinter->m_pDevMode->dmOrientation, 2);
  EXPECT_EQ(pPrinter->m_pDevMode->dmPrintQuality, 300);
  ASSERT_NE(pPrinter->m_pMain, nullptr);
  EXPECT_EQ(std::memcmp(pPrinter->m_pMain, devmode.data() + kDevModeWPublicSize, kMainBlockSize), 0);
}

TEST_F(RenderPrinterTest, DevModeWithoutMainBlockIsRefused) {
  std::vector<BYTE> devmode = BuildDevMode(600, 600, 1, 0);
  // The area is still there and has its size, but its first block no longer carries the main
  // block's id, so the search finds none.
  reinterpret_cast<PrivateBlockHeader*>(devmode.data() + kDevModeWPublicSize)->wMainID = 7;
  EXPECT_EQ(Enable(devmode), nullptr);
}

TEST_F(RenderPrinterTest, BlockClaimingMoreThanTheAreaIsNotFollowed) {
  std::vector<BYTE> devmode = BuildDevMode(600, 600, 1, 0);
  auto* pdm = reinterpret_cast<DEVMODEW*>(devmode.data());
  auto* pMain = reinterpret_cast<PrivateBlockHeader*>(devmode.data() + kDevModeWPublicSize);
  // 16 bytes more than the whole private area, so following the block would lead past the end of
  // the DEVMODE.
  pMain->dwSize = pdm->dmDriverExtra + 16u;
  EXPECT_EQ(FindDevModeBlock(pdm, kBlockIdMain, 0), nullptr);
  EXPECT_EQ(Enable(devmode), nullptr);
}

// ---- The PDL snapshot (block 1001) ----------------------------------------------

std::vector<BYTE> Snapshot(DWORD date, DWORD time, BYTE pdlClass) {
  std::vector<BYTE> block(kPdlSettingBlockSize, 0);
  PrivateBlockHeader header{kPrivateBlockSignature, kBlockIdPdlSetting, 0, kPrivateBlockVersion, 0,
                            kPdlSettingBlockSize};
  std::memcpy(block.data(), &header, sizeof(header));
  // A non-zero pattern that repeats every 7 bytes, so a copy shifted by 4 or 8 bytes does not
  // match. It must come before the fixed fields below, which it would otherwise overwrite.
  for (size_t i = 16; i < block.size(); ++i) block[i] = static_cast<BYTE>(0xA0 + i % 7);
  // Marks the snapshot as present; with 0 here it is refused.
  block[64] = 1;
  block[65] = pdlClass;
  std::memcpy(block.data() + 716, &date, 4);
  std::memcpy(block.data() + 720, &time, 4);
  return block;
}

TEST(PdlSnapshotTest, OnlyANewerSnapshotIsCopied) {
  alignas(8) PRINTER_SETUP setup{};
  setup.dwSaveDate = 0x07E80101;
  setup.dwSaveTime = 0x0C000000;
  auto* pTo = reinterpret_cast<BYTE*>(&setup);
  // Same date and time as the setup record: equal is not newer, and the target stays untouched.
  std::vector<BYTE> same = Snapshot(0x07E80101, 0x0C000000, 2);
  EXPECT_FALSE(CPrinter::ApplyPdlSnapshot(same.data(), &setup));
  EXPECT_EQ(pTo[48], 0);

  std::vector<BYTE> newer = Snapshot(0x07E80101, 0x0C000001, 2);
  // Bits 0 and 21 lie outside the copied mask, so they must survive the copy.
  DWORD options = 0x1u | (1u << 21);
  std::memcpy(pTo + 8, &options, 4);
  ASSERT_TRUE(CPrinter::ApplyPdlSnapshot(newer.data(), &setup));
  // Source ranges and their places in the setup record. Bytes 72 to 79 and 104 to 107 are left
  // out: the options at 72 are merged under a mask, and the flags at 104 have their own test.
  EXPECT_EQ(std::memcmp(pTo + 48, newer.data() + 16, 44), 0);
  EXPECT_EQ(std::memcmp(pTo + 92, newer.data() + 60, 4), 0);
  EXPECT_EQ(std::memcmp(pTo + 192, newer.data() + 64, 8), 0);
  EXPECT_EQ(std::memcmp(pTo + 208, newer.data() + 80, 24), 0);
  EXPECT_EQ(std::memcmp(pTo + 412, newer.data() + 108, 80), 0);
  EXPECT_EQ(std::memcmp(pTo + 492, newer.data() + 188, 528), 0);
  EXPECT_EQ(std::memcmp(pTo + 4456, newer.data() + 724, 528), 0);
  // The stamp is taken over as well, so applying the same snapshot again would be refused.
  EXPECT_EQ(setup.dwSaveTime, 0x0C000001u);
  DWORD blockOptions = 0;
  std::memcpy(&blockOptions, newer.data() + 72, 4);
  const DWORD mask = (1u << 18) | (1u << 19) | (1u << 20) | (1u << 22) | (1u << 23) | (1u << 24) | (3u << 25);
  std::memcpy(&options, pTo + 8, 4);
  // The pattern at 72 reads 0xA5A4A3A2; under the mask 0x07DC0000 that leaves 0x05840000, and with
  // the two kept bits the result is 0x05A40001.
  EXPECT_EQ(options, (0x1u | (1u << 21)) | (blockOptions & mask));
}

TEST(PdlSnapshotTest, RefusesUnknownClassesAbsentAndShortBlocks) {
  // Its date and time are zero, so a snapshot dated 1 counts as newer and each refusal below has
  // another cause.
  alignas(8) PRINTER_SETUP setup{};
  std::vector<BYTE> unknownClass = Snapshot(1, 0, 5);
  EXPECT_FALSE(CPrinter::ApplyPdlSnapshot(unknownClass.data(), &setup));
  std::vector<BYTE> absent = Snapshot(1, 0, 2);
  absent[64] = 0;
  EXPECT_FALSE(CPrinter::ApplyPdlSnapshot(absent.data(), &setup));
  std::vector<BYTE> shortBlock = Snapshot(1, 0, 2);
  // Ends just before the date at offset 716, so the block is too short to hold its own stamp.
  reinterpret_cast<PrivateBlockHeader*>(shortBlock.data())->dwSize = 716;
  EXPECT_FALSE(CPrinter::ApplyPdlSnapshot(shortBlock.data(), &setup));
  EXPECT_FALSE(CPrinter::ApplyPdlSnapshot(nullptr, &setup));
}

TEST(PdlSnapshotTest, TpdlFlagIsDroppedOutsideTheShell) {
  const struct {
    const char* host;
    WORD expected;
  } cases[] = {{"C:\\app\\word.exe", 0x0001}, {"C:\\Windows\\explorer.exe", 0x0005}};
  for (const auto& c : cases) {
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.host);
    alignas(8) PRINTER_SETUP setup{};
    setup.bPdlId = 2;
    // Bit 2 is set beforehand, so the expected 0x0001 proves that it is cleared and not merely
    // left uncopied.
    setup.wTpdlOptions = 0x4;
    std::vector<BYTE> block = Snapshot(1, 0, 3);
    const WORD flags = 0x0005;
    std::memcpy(block.data() + 104, &flags, 2);
    ASSERT_TRUE(CPrinter::ApplyPdlSnapshot(block.data(), &setup));
    EXPECT_EQ(setup.wTpdlOptions, c.expected) << c.host;
    WORD kept = 0;
    // The flag is dropped in the setup record only; the source block must still hold 0x0005.
    std::memcpy(&kept, block.data() + 104, 2);
    EXPECT_EQ(kept, flags) << "the DEVMODE's block is not changed";
  }
}

TEST_F(RenderPrinterTest, EnableAppliesTheSnapshotOfTheDevMode) {
  std::vector<BYTE> devmode = BuildDevMode(600, 600, 1, 0);
  std::vector<BYTE> block = Snapshot(1, 0, 2);
  // Puts the snapshot right behind the main block, where the search through the private area
  // reaches it next.
  std::memcpy(devmode.data() + kDevModeWPublicSize + kMainBlockSize, block.data(), block.size());
  CPrinter* pPrinter = Enable(devmode);
  ASSERT_NE(pPrinter, nullptr);
  EXPECT_EQ(pPrinter->m_setup.bPdlId, 2);
  // The fixture's record has date 0, so the value 1 can come only from the snapshot.
  EXPECT_EQ(pPrinter->m_setup.dwSaveDate, 1u);
}

}  // namespace
