// The security previews through the headless window layer: a host window
// made with the security module's instance paints a CDrawPreview or a
// CIDTPreview into its preview control in WM_PAINT, as the page and the
// dialogs do, and the tests read the painted pixels back from the window's
// snapshot. Each state is also written into snapshots/security/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "flat_test_printer.h"
#include "framework/custom_paper_list.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/security_package_settings.h"
#include "module_library_test_support.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/window.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_controls.h"
#include "security/security_dialogs.h"
#include "dialogs/dialog_test_support.h"
#include "security_block_support.h"

namespace {

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Security Preview Laser", u"VQSP84RE.DLL",
                                            ZV_MODULE_DIR, "FeatureSet"};
// The same number serves as the static control's id in Paint and as the argument of Draw, so the
// two must stay equal for the preview to paint into that control.
constexpr int kCtrl = 2565;
// Where the control lies in the host's client area. Paint makes the host 20 pixels wider and
// higher than the control, and At adds these offsets again, so the tests can give coordinates from
// the control's own corner.
constexpr int kLeft = 10, kTop = 10;
// The pixels of a 200 x 150 preview inside its one-pixel frame.
constexpr int kInside = 198 * 148;

// Channels are ints from 0 to 255, so that they print as numbers. There is an equality but no
// ordering, which is why Colours uses a tuple as its map key.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
// GoogleTest finds this operator by argument lookup and prints a mismatch as "(158, 158, 158)"
// rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlackRgb{0, 0, 0};
constexpr Rgb kGreyRgb{128, 128, 128};

// The printer of the previews: values in memory, per-user values, the
// model's media sizes chosen by the test.
class PreviewPrinterData : public sectest::SecurityPrinterData {
 public:
  // When true, the solid design's switch is taken from userValues and no longer from the printer's
  // values; the fallback test relies on a missing user value not being replaced by the printer's.
  bool bClient = false;
  std::map<std::string, std::vector<BYTE>> userValues;
  std::vector<MDMediaSizeRecord> media;
  bool IsThisClient() override { return bClient; }
  // The size goes back through pcb before the buffer is checked, so a caller can ask with a null
  // pData and then call again. For a 4-byte value and a *pcb of 2, *pcb becomes 4, nothing is
  // copied and the result is false. A null pcb counts as a buffer of 0 bytes.
  bool GetUserReg(LPCSTR name, LPVOID pData, LPDWORD pcb) override {
    auto it = userValues.find(name);
    if (it == userValues.end()) return false;
    const DWORD cbHave = pcb ? *pcb : 0;
    if (pcb) *pcb = static_cast<DWORD>(it->second.size());
    if (!pData || cbHave < it->second.size()) return false;
    std::memcpy(pData, it->second.data(), it->second.size());
    return true;
  }
  // Section 3 is the media list that the test fills with AddMedia; the other sections are answered
  // by the base class.
  INT GetMDRecordCount(WORD wSection) override {
    if (wSection == 3) return static_cast<INT>(media.size());
    return sectest::SecurityPrinterData::GetMDRecordCount(wSection);
  }
  ModelDataRecord* GetMDRecord(WORD wSection, WORD wIndex) override {
    // The pointer leads into the vector, so it holds only until the next AddMedia, which may move
    // the elements. Add the media before a preview is built. An index past the end gives null.
    if (wSection == 3) return wIndex < media.size() ? &media[wIndex].hdr : nullptr;
    return sectest::SecurityPrinterData::GetMDRecord(wSection, wIndex);
  }
  // Sizes are in tenths of a millimetre: A4 is 2100 x 2970. The record's index is the list's
  // length before the push, so the order of the calls decides which paper index means which size.
  void AddMedia(SHORT w, SHORT h) {
    MDMediaSizeRecord r{};
    r.hdr.wSection = 3;
    r.hdr.wIndex = static_cast<WORD>(media.size());
    r.hdr.dwLength = sizeof r;
    r.sWidth = w;
    r.sLength = h;
    media.push_back(r);
  }
};

// What the host's WM_PAINT draws.
std::function<void(HWND, const PAINTSTRUCT*)> g_paint;

// BeginPaint and EndPaint run even when g_paint is empty, because they validate the update region;
// without them Windows would go on sending WM_PAINT and the message pump would not come to rest.
LRESULT HostProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps{};
    BeginPaint(hWnd, &ps);
    if (g_paint) g_paint(hWnd, &ps);
    EndPaint(hWnd, &ps);
    return 0;
  }
  return DefWindowProcW(hWnd, msg, wParam, lParam);
}

// Writes an uncompressed 24-bit bitmap. The callback px takes x from the left and y from the top.
// Rows are padded to a multiple of 4 bytes as the format demands: a width of 10 needs 30 bytes and
// gets (30 + 3) & ~3 = 32.
void WriteBmp24(const std::u16string& path, int w, int h, const std::function<Rgb(int, int)>& px) {
  const int stride = (w * 3 + 3) & ~3;
  std::string body;
  // A positive height in the header means that the bottom row is stored first, hence the count
  // downwards. Within a pixel the order is blue, green, red.
  for (int y = h - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < w; ++x) {
      const Rgb c = px(x, y);
      row += static_cast<char>(c.b);
      row += static_cast<char>(c.g);
      row += static_cast<char>(c.r);
    }
    row.resize(static_cast<size_t>(stride), '\0');
    body += row;
  }
  std::string file = "BM";
  auto put32 = [&file](uint32_t v) {
    for (int i = 0; i < 4; ++i) file += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto put16 = [&file](uint16_t v) {
    file += static_cast<char>(v & 0xFF);
    file += static_cast<char>(v >> 8);
  };
  // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
  // pixels further down. The "BM" already stands in the string. For the 24 x 12 picture the rows
  // take 72 bytes each, the body 864 and the file 918.
  put32(static_cast<uint32_t>(54 + body.size()));
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<uint32_t>(w));
  put32(static_cast<uint32_t>(h));
  put16(1);
  put16(24);
  put32(0);
  put32(static_cast<uint32_t>(body.size()));
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  mdtest::WriteFile(path, file + body);
}

// A test calls one of the Paint helpers, which builds a host, forces WM_PAINT and stores the
// snapshot. The preview object lives only inside that paint, so whatever a test wants to check is
// copied into the members there and read afterwards through At, Colours and Count.
class PreviewTest : public zvtest::ModuleLibraryTest {
 protected:
  PreviewTest() : ModuleLibraryTest(kSetup) {}
  // The base class goes first, because the lines after it use mgr_ and module_. The window class
  // must be registered here, before Paint creates a host by its name.
  void SetUp() override {
    ModuleLibraryTest::SetUp();
    pd.pMgr = &*mgr_;
    pd.folder = mdtest::DriverFolder();
    pd.UseSetup();
    devmode = zvtest::MainDevMode();
    pd.UseDevMode(devmode);
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = Instance();
    wc.lpszClassName = u"ZvSecurityPreviewHost";
    RegisterClassW(&wc);
    // This flag is a global of the preview code and outlives a fixture; setting it here keeps one
    // test's redraw request from reaching the next.
    secpreview::g_bRedrawWatermarkPreview = false;
  }
  // The callback is dropped before the window goes, because it holds pointers to settings that
  // were locals of the finished test body; a paint during the destruction would use them. The
  // files are removed since a custom tile left in the driver folder would change which tile a
  // later test gets. The error code makes a missing file no failure.
  void TearDown() override {
    g_paint = nullptr;
    if (host) DestroyWindow(host);
    for (const char16_t* f : {u"VQSWCUBG.BGP", u"VQSWCUIC.BMP", u"picture.bmp", u"picture.mie"}) {
      std::error_code ec;
      std::filesystem::remove(mdtest::HostOf(mdtest::DriverFolder() + f), ec);
    }
    ModuleLibraryTest::TearDown();
  }
  HINSTANCE Instance() { return reinterpret_cast<HINSTANCE>(module_); }
  // The tests change settings through this pointer and Paint hands the same record to the preview,
  // so a change has to be made before the preview is built or painted.
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData()); }
  DEVMODEW* DevMode() { return reinterpret_cast<DEVMODEW*>(pd.GetDevModeW()); }

  // Paints the host with the preview and keeps the window's pixels.
  void Paint(int w, int h, const std::function<void(HWND, const PAINTSTRUCT*)>& paint) {
    // One host exists at a time. The control's size is kept in width and height, because Colours
    // needs it to leave out the frame.
    if (host) DestroyWindow(host);
    width = w;
    height = h;
    host = CreateWindowExW(0, u"ZvSecurityPreviewHost", u"Preview", WS_POPUP | WS_VISIBLE, 0, 0, w + 2 * kLeft,
                           h + 2 * kTop, nullptr, nullptr, Instance(), nullptr);
    // Fatal assertions need a function returning void, so Paint delivers its results in members
    // and not as a return value.
    ASSERT_NE(host, nullptr);
    CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, kLeft, kTop, w, h, host,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCtrl)), Instance(), nullptr);
    // The callback is set once the control exists, so that the forced paint finds it.
    // InvalidateRect marks the whole client area and UpdateWindow sends WM_PAINT straight away, so
    // the members written by the callback are filled before the snapshot is taken.
    g_paint = paint;
    InvalidateRect(host, nullptr, TRUE);
    UpdateWindow(host);
    zv::ui::PumpUntilIdle();
    ASSERT_TRUE(zv::ui::SnapshotPixels(host, false, &pixels, &snapW, &snapH));
  }
  // With the default size the inside of the frame has kInside pixels; a test that passes another
  // size cannot compare against that constant. The preview is created and destroyed within the
  // paint, as its surface is needed no longer than that.
  void PaintWatermark(CSPKGSettings* pSettings, BOOL bDraw = TRUE, int w = 200, int h = 150) {
    Paint(w, h, [this, pSettings, bDraw](HWND hWnd, const PAINTSTRUCT* ps) {
      CDrawPreview preview(hWnd, Main(), nullptr, &pd, DevMode(), pSettings, bDraw);
      drawn = preview.Draw(ps, kCtrl);
    });
  }
  // The area is 200 x 250 here, so kInside does not apply. The sheet and content rectangles are
  // copied while the preview still exists, since it is gone when the callback returns.
  void PaintIDTracking(CSPKGSettings* pSettings, int w = 200, int h = 250) {
    Paint(w, h, [this, pSettings](HWND hWnd, const PAINTSTRUCT* ps) {
      CIDTPreview preview(hWnd, Main(), nullptr, &pd, DevMode(), pSettings, 1);
      drawn = preview.Draw(ps, kCtrl);
      sheet = preview.Sheet();
      content = preview.Content();
    });
  }
  // A pixel of the preview control.
  Rgb At(int x, int y) const {
    // A snapshot pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, in rows of
    // snapW pixels. At(0, 0) is the corner of the black frame, element 10 * snapW + 10. There is
    // no range check, so x and y must stay within the host.
    const uint32_t p = pixels[static_cast<size_t>(kTop + y) * snapW + static_cast<size_t>(kLeft + x)];
    return Rgb{static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
  }
  // The colours the preview shows inside the control's frame, and how often.
  std::map<std::tuple<int, int, int>, int> Colours() const {
    std::map<std::tuple<int, int, int>, int> m;
    // Running from 1 to height - 2, and likewise across, leaves out the control's one-pixel frame.
    // For 200 x 150 the counts add up to 198 * 148 = 29304.
    for (int y = 1; y + 1 < height; ++y)
      for (int x = 1; x + 1 < width; ++x) {
        const Rgb c = At(x, y);
        ++m[{c.r, c.g, c.b}];
      }
    return m;
  }
  int Count(const Rgb& c) const {
    auto m = Colours();
    auto it = m.find({c.r, c.g, c.b});
    return it == m.end() ? 0 : it->second;
  }
  void Snap(const std::string& name) { secdlgtest::WritePixels(pixels, snapW, snapH, name); }

  // A text definition (type 1; type 2 is an image) with only the first line filled. Tests that
  // want the background alone set that line to an empty string afterwards.
  static CSPKGSettings TextWatermark(DWORD dwColor, DWORD dwPattern) {
    CSPKGSettings s(kSPKGKindWatermark);
    SecurityWmarkDefinition* d = s.GetWatermark();
    d->nType = 1;
    d->nPattern = dwPattern;
    d->dwColorNameId = dwColor;
    d->nFontSize = 72;
    std::strcpy(d->szFontName, "Arial");
    s.SetProperty(kSPKGLine1, u"Confidential");
    return s;
  }

  PreviewPrinterData pd;
  std::vector<BYTE> devmode;
  HWND host = nullptr;
  std::vector<uint32_t> pixels;
  int snapW = 0, snapH = 0, width = 0, height = 0;
  bool drawn = false;
  // RECT is a packed record: aligned here so that the checks, which bind
  // its fields by reference, read aligned integers.
  alignas(alignof(LONG)) RECT sheet{};
  alignas(alignof(LONG)) RECT content{};
};

// ---- The watermark preview: surface, tiles, shades.

TEST_F(PreviewTest, WithoutADefinitionNothingIsDrawnAndTheFrameStays) {
  secpreview::g_bRedrawWatermarkPreview = true;
  PaintWatermark(nullptr);
  EXPECT_FALSE(drawn);
  EXPECT_TRUE(secpreview::g_bRedrawWatermarkPreview);  // nothing was drawn, the request stands
}

TEST_F(PreviewTest, ADrawClearsTheRedrawFlag) {
  CSPKGSettings s = TextWatermark(1870, 0);
  secpreview::g_bRedrawWatermarkPreview = true;
  PaintWatermark(&s);
  EXPECT_TRUE(drawn);
  EXPECT_FALSE(secpreview::g_bRedrawWatermarkPreview);
}

// Unlike a null definition, which draws nothing and returns false, settings of the other kind
// count as drawn: the result is true and the frame's inside is plain white.
TEST_F(PreviewTest, ADefinitionOfAnotherKindGivesAWhiteArea) {
  CSPKGSettings s(kSPKGKindIDTracking);
  PaintWatermark(&s);
  EXPECT_TRUE(drawn);
  EXPECT_EQ(Count(kWhite), kInside);
}

// Every design lays its own tile: the image type without a path shows the
// tinted tile alone, so the preview's top-left 16 x 16 is the tile.
TEST_F(PreviewTest, EveryDesignLaysItsOwnTile) {
  // Designs 20 and 22 need this value and the file written next. Without them both would fall back
  // to tile 2740, which design 14 already uses, and the comparison of the tiles would fail.
  pd.SetDword("Zv_SWMSolid", 1);
  mdtest::WriteFile(mdtest::DriverFolder() + u"VQSWCUBG.BGP", "custom");
  std::vector<std::vector<bool>> tiles;
  for (DWORD design = 0; design < 23; ++design) {
    CSPKGSettings s(kSPKGKindWatermark);
    s.GetWatermark()->nType = 2;
    s.GetWatermark()->nPattern = design;
    s.GetWatermark()->dwColorNameId = 1870;
    // 64 x 48 is enough: the test reads up to pixel 32 in both directions, the tile and its
    // repeat. The frame covers row and column 0, so the 16 x 16 pixels start at 1; that shift is
    // the same for every design and does not disturb the comparison.
    PaintWatermark(&s, FALSE, 64, 48);
    std::vector<bool> tile;
    int dark = 0;
    for (int y = 1; y < 17; ++y)
      for (int x = 1; x < 17; ++x) {
        const Rgb c = At(x, y);
        ASSERT_TRUE(c == kWhite || c == (Rgb{158, 158, 158})) << "design " << design << " " << c;
        tile.push_back(c == kWhite);
        dark += c == kWhite ? 0 : 1;
        // The tile repeats to the right and below.
        EXPECT_EQ(At(x + 16, y), c);
        EXPECT_EQ(At(x, y + 16), c);
      }
    if (design == 20) {
      EXPECT_EQ(dark, 256) << "Solid is all ground";
    } else {
      EXPECT_LT(dark, 256) << "design " << design << " shows its lines";
    }
    EXPECT_GT(dark, 0) << "design " << design;
    // Each tile is compared with all those before it, so two designs that share a picture are
    // reported with both their numbers. For 23 designs that makes 253 pairs.
    for (size_t k = 0; k < tiles.size(); ++k) EXPECT_NE(tiles[k], tile) << "designs " << k << " and " << design;
    tiles.push_back(tile);
    Snap("preview-design-" + std::to_string(design));
  }
}

TEST_F(PreviewTest, SolidAndCustomFallBackToGearUnlessTheirValueOrFileIsThere) {
  // ChooseTile gives the resource id of the tile and can be asked without a window or a paint. A
  // new preview is built for each call, so changes to the printer's values and files between the
  // calls take effect.
  auto tileOf = [this](DWORD design) {
    CSPKGSettings s(kSPKGKindWatermark);
    s.GetWatermark()->nType = 2;
    s.GetWatermark()->nPattern = design;
    CDrawPreview p(nullptr, Main(), nullptr, &pd, DevMode(), &s, 1);
    return p.ChooseTile();
  };
  EXPECT_EQ(tileOf(20), 2740u);  // no "Zv_SWMSolid"
  pd.SetDword("Zv_SWMSolid", 0);
  EXPECT_EQ(tileOf(20), 2740u);
  // Any value other than 0 switches the solid design on, so 3 does the same as 1.
  pd.SetDword("Zv_SWMSolid", 3);
  EXPECT_EQ(tileOf(20), 2504u);
  pd.bClient = true;  // a client reads its own value
  EXPECT_EQ(tileOf(20), 2740u);
  // The four bytes are a little-endian DWORD of 1. The printer's own value is still 3, so the step
  // before this one shows that a client does not fall back to it.
  pd.userValues["Zv_SWMSolid"] = {1, 0, 0, 0};
  EXPECT_EQ(tileOf(20), 2504u);
  EXPECT_EQ(tileOf(22), 2740u);  // no "VQSWCUBG.BGP"
  mdtest::WriteFile(mdtest::DriverFolder() + u"VQSWCUBG.BGP", "custom");
  EXPECT_EQ(tileOf(22), 2767u);
  // Designs run from 0 to 22. A number beyond them, 23 as well as -1 taken as unsigned, gets tile
  // 2508, which is not the fallback of designs 20 and 22.
  EXPECT_EQ(tileOf(23), 2508u);
  EXPECT_EQ(tileOf(static_cast<DWORD>(-1)), 2508u);
  EXPECT_EQ(tileOf(14), 2740u);
}

TEST_F(PreviewTest, TheCustomTileComesFromTheDriverFolderWhenThere) {
  mdtest::WriteFile(mdtest::DriverFolder() + u"VQSWCUBG.BGP", "custom");
  CSPKGSettings s = TextWatermark(1870, 22);
  // With the text gone, the colours counted below belong to the tile alone, so the two maps can be
  // compared as a whole.
  s.SetProperty(kSPKGLine1, u"");
  PaintWatermark(&s);
  // Without "VQSWCUIC.BMP": the module's tile 2767 (a "C").
  const auto fromResource = Colours();
  // With it: a picture of black left half, white right half (8 x 8).
  WriteBmp24(mdtest::DriverFolder() + u"VQSWCUIC.BMP", 8, 8,
             [](int x, int) { return x < 4 ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; });
  PaintWatermark(&s);
  // The 8 x 8 picture repeats from the control's corner, with its column 0 under the frame. So x =
  // 1 to 3 are dark, 4 to 7 white, and 8 starts again with 8 % 8 = 0, dark. Black is tinted to the
  // ground's shade while white stays white.
  for (int x = 1; x < 17; ++x) EXPECT_EQ(At(x, 3), x % 8 < 4 ? (Rgb{158, 158, 158}) : kWhite) << x;
  EXPECT_NE(Colours(), fromResource);
  Snap("preview-custom-file");
  // A file that is not a picture: the resource tile again.
  mdtest::WriteFile(mdtest::DriverFolder() + u"VQSWCUIC.BMP", "not a picture");
  PaintWatermark(&s);
  EXPECT_EQ(Colours(), fromResource);
}

TEST_F(PreviewTest, ShadesFollowTheColourAndTheMonochromeRule) {
  // On a solid ground, dark is the ground and light the text. Colours 1875 and 1877 keep full
  // channels and lower only the rest, while 1873 shows the same greys as 1870. The lock turns
  // every colour into those greys.
  struct Case {
    DWORD dwColor;
    bool bLocked;
    Rgb light, dark;
  } cases[] = {
      {1870, false, {236, 236, 236}, {158, 158, 158}}, {1875, false, {236, 255, 255}, {138, 255, 255}},
      {1877, false, {255, 236, 255}, {255, 138, 255}}, {1873, false, {236, 236, 236}, {158, 158, 158}},
      {1875, true, {236, 236, 236}, {158, 158, 158}},  {1877, true, {236, 236, 236}, {158, 158, 158}},
  };
  for (const Case& c : cases) {
    pd.setup.sAdminFlags.dwFlags = c.bLocked ? 0x80 : 0;
    Main()->bColorLockReleased = 0;
    CSPKGSettings s = TextWatermark(c.dwColor, 20);  // Solid: all ground, text lighter
    pd.SetDword("Zv_SWMSolid", 1);
    PaintWatermark(&s);
    EXPECT_GT(Count(c.dark), 1000) << c.dwColor;
    EXPECT_GT(Count(c.light), 200) << c.dwColor;
    // The two shades together fill the whole inside, which proves that no third colour, such as a
    // smoothed glyph edge, gets in.
    EXPECT_EQ(Count(c.dark) + Count(c.light), kInside) << c.dwColor;
  }
  // The lock released: the colour shows again.
  pd.setup.sAdminFlags.dwFlags = 0x80;
  Main()->bColorLockReleased = 1;
  // Design 20 still has its solid tile, because the value set in the loop stays in the printer's
  // data. The flag 0x80 is the same as in the locked cases; only the released byte differs.
  CSPKGSettings s = TextWatermark(1875, 20);
  PaintWatermark(&s);
  EXPECT_GT(Count({138, 255, 255}), 1000);
}

// The draw flag alone does not decide the result. Switched off, it gives a white area for a text
// definition, but an image definition without a path still shows its tinted tile.
TEST_F(PreviewTest, ATextDefinitionWithTheDrawFlagOffIsWhiteAnImageWithoutPathIsTinted) {
  CSPKGSettings text = TextWatermark(1870, 0);
  PaintWatermark(&text, FALSE);
  EXPECT_EQ(Count(kWhite), kInside);
  CSPKGSettings image(kSPKGKindWatermark);
  image.GetWatermark()->nType = 2;
  PaintWatermark(&image, FALSE);
  EXPECT_GT(Count({158, 158, 158}), 100);
  EXPECT_EQ(Count({158, 158, 158}) + Count(kWhite), kInside);
}

TEST_F(PreviewTest, AnAreaThatIsNoMultipleOfTheTileIsCoveredToItsEdges) {
  CSPKGSettings s(kSPKGKindWatermark);
  s.GetWatermark()->nType = 2;
  s.GetWatermark()->nPattern = 0;
  // Neither side is a multiple of 16: 203 = 12 * 16 + 11 and 101 = 6 * 16 + 5, so the last tile is
  // cut off in both directions.
  PaintWatermark(&s, FALSE, 203, 101);
  // The tile's column 0 repeats every 16 pixels up to the last column and row.
  auto tile = [this](int x, int y) { return At(x % 16 + 16, y % 16 + 16); };
  // Column 201 and row 99 are the last ones inside the frame. The lambda maps a pixel to the
  // second tile, (201, 99) to (25, 19), which keeps the reference pixel clear of the frame at 0.
  for (int y = 1; y < 100; ++y) EXPECT_EQ(At(201, y), tile(201, y)) << y;
  for (int x = 1; x < 202; ++x) EXPECT_EQ(At(x, 99), tile(x, 99)) << x;
}

// ---- The text layer.

TEST_F(PreviewTest, TextBlocksLieInBrickBondWithOneBlockOnTheCentre) {
  // A solid ground has one shade, so a pixel in the lighter shade can come only from the text.
  pd.SetDword("Zv_SWMSolid", 1);
  for (int angle : {0, 45, 90}) {
    for (DWORD size : {36u, 48u, 72u}) {
      CSPKGSettings s = TextWatermark(1870, 20);
      s.GetWatermark()->nAngle = angle;
      s.GetWatermark()->nFontSize = size;
      // The middle line is drawn on the block's centre.
      s.SetProperty(kSPKGLine1, u"");
      s.SetProperty(kSPKGLine2, u"AB");
      PaintWatermark(&s, TRUE, 240, 180);
      const Rgb light{236, 236, 236};
      // The centre block: text near the centre.
      int nearCentre = 0;
      // The area is 240 x 180, so its centre is (120, 90) and the loops cover 10 pixels to each
      // side of it. Some text pixel must fall there at each angle and size, which fails if the
      // bond has a gap in the middle.
      for (int y = 80; y < 100; ++y)
        for (int x = 110; x < 130; ++x) nearCentre += At(x, y) == light;
      EXPECT_GT(nearCentre, 0) << angle << " " << size;
      EXPECT_GT(Count(light), 0);
      Snap("preview-text-angle" + std::to_string(angle) + "-size" + std::to_string(size));
    }
  }
}

TEST_F(PreviewTest, FontHeightsFollowTheSizeTheResolutionAndLanguage11) {
  HDC hdc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(hdc, LOGPIXELSY);
  // The expected points are two fifths of the size, cut to an integer: 72 gives 28, 48 gives 19
  // and 36 gives 14. Sizes 0 and 1 end at a height of -3. Languages 0x0B and 0x40B share the
  // primary language in the low ten bits, so both get five sixths of the height.
  struct Case {
    DWORD size;
    WORD language;
    LONG expected;
  } cases[] = {{72, 9, -MulDiv(28, dpi, 72)}, {36, 9, -MulDiv(14, dpi, 72)}, {48, 9, -MulDiv(19, dpi, 72)},
               {72, 0x0B, -MulDiv(28, dpi, 72) * 5 / 6}, {72, 0x40B, -MulDiv(28, dpi, 72) * 5 / 6}, {1, 9, -3}, {0, 9, -3}};
  for (const Case& c : cases) {
    CSPKGSettings s = TextWatermark(1870, 0);
    s.GetWatermark()->nFontSize = c.size;
    pd.wLanguage = c.language;
    CDrawPreview p(nullptr, Main(), nullptr, &pd, DevMode(), &s, 1);
    EXPECT_EQ(p.GetFontHeight(hdc), c.expected) << c.size << " " << c.language;
  }
  // A fixed number beside the formula: at 96 dpi MulDiv(28, 96, 72) is 37, and -37 * 5 / 6 is -185
  // / 6, which C++ cuts towards zero to -30.
  if (dpi == 96) {
    CSPKGSettings s = TextWatermark(1870, 0);
    pd.wLanguage = 0x0B;
    CDrawPreview p(nullptr, Main(), nullptr, &pd, DevMode(), &s, 1);
    EXPECT_EQ(p.GetFontHeight(hdc), -30);
  }
  // The setup's language override holds over the printer's language.
  pd.wLanguage = 9;
  pd.setup.bUserSetChange = 1;
  pd.setup.dwUserLangID = 0x0B;
  CSPKGSettings s = TextWatermark(1870, 0);
  CDrawPreview p(nullptr, Main(), nullptr, &pd, DevMode(), &s, 1);
  EXPECT_EQ(p.GetFontHeight(hdc), -MulDiv(28, dpi, 72) * 5 / 6);
  ReleaseDC(nullptr, hdc);
}

TEST_F(PreviewTest, AllLinesEmptyShowsOnlyTheBackground) {
  CSPKGSettings s = TextWatermark(1870, 0);
  s.SetProperty(kSPKGLine1, u"");
  PaintWatermark(&s);
  EXPECT_EQ(Count({236, 236, 236}), 0);
  EXPECT_GT(Count({158, 158, 158}), 100);
}

TEST_F(PreviewTest, CopyStringKeepsLowBytesWithoutACodePage) {
  CSPKGSettings s(kSPKGKindWatermark);
  CDrawPreview p(nullptr, Main(), nullptr, &pd, DevMode(), &s, 1);
  // The byte-wise copy is used only when no code page applies, and that depends on the machine's
  // ANSI code page, so elsewhere the expectation below would not hold.
  if (p.CodePage() != 0) GTEST_SKIP() << "the test machine's ANSI code page is in the list";
  char out[8];
  // The buffer takes 7 characters and the closing zero, so the text is cut after "f". U+0141 has
  // the low byte 0x41 and therefore arrives as a second "A".
  p.CopyString(out, sizeof out, u"A\u0141Bcdefghij");
  // The literal is split because a hex escape takes all hex digits that follow; in one piece, "B"
  // and "c" would become part of \x41.
  EXPECT_EQ(std::string(out), std::string("A\x41" "Bcdef"));
}

// ---- The image layer.

TEST_F(PreviewTest, ABitmapFileIsLaidInBrickBondInTheLighterShade) {
  pd.SetDword("Zv_SWMSolid", 1);
  // 24 x 12: black with a white border column on the right.
  WriteBmp24(mdtest::DriverFolder() + u"picture.bmp", 24, 12,
             [](int x, int) { return x < 20 ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; });
  CSPKGSettings s(kSPKGKindWatermark);
  s.GetWatermark()->nType = 2;
  s.GetWatermark()->nPattern = 20;
  const std::u16string path = mdtest::DriverFolder() + u"picture.bmp";
  s.SetProperty(kSPKGImagePath, path.c_str());
  // The pitch is the picture's size plus 20 pixels each way: 24 + 20 = 44 across and 12 + 20 = 32
  // down. The centre tile therefore starts at (88, 69), its black part ends at x = 107 and the row
  // above has its centre line at y = 75 - 32 = 43.
  PaintWatermark(&s, TRUE, 200, 150);
  const Rgb light{236, 236, 236}, dark{158, 158, 158};
  // One tile centred: (100 - 12, 75 - 6) to (100 + 8, 75 + 6) is light.
  EXPECT_EQ(At(100, 75), light);
  EXPECT_EQ(At(88, 69), light);
  EXPECT_EQ(At(107, 80), light);
  EXPECT_EQ(At(109, 75), dark);  // the picture's white part shows the ground
  // The next tile to the right, one pitch (44) on.
  EXPECT_EQ(At(144, 75), light);
  // The row above is shifted by half the pitch (22): its tile centres at 78.
  EXPECT_EQ(At(78, 75 - 32), light);
  EXPECT_EQ(At(100, 75 - 32), dark);
  // Only two shades may occur: black turns into the light one and white lets the ground through,
  // without blended pixels between them.
  EXPECT_EQ(Count(light) + Count(dark), kInside);
  Snap("preview-image-bmp");
}

TEST_F(PreviewTest, ABitmapThatCannotBeReadGivesThePlainGround) {
  pd.SetDword("Zv_SWMSolid", 1);
  // The length is passed because the literal contains zero bytes that would end a plain C string.
  // 2 + 4 + 7 characters and the closing zero make 14 bytes, just a bitmap file header's length,
  // so no info header follows it.
  mdtest::WriteFile(mdtest::DriverFolder() + u"picture.bmp", std::string("BM\x10\0\0\0garbage", 14));
  CSPKGSettings s(kSPKGKindWatermark);
  s.GetWatermark()->nType = 2;
  s.GetWatermark()->nPattern = 20;
  const std::u16string path = mdtest::DriverFolder() + u"picture.bmp";
  s.SetProperty(kSPKGImagePath, path.c_str());
  PaintWatermark(&s);
  EXPECT_EQ(Count({158, 158, 158}), kInside);
}

TEST_F(PreviewTest, AnEditorImageIsMeasuredInUnitsOfFifteenAndDrawnByTheEditor) {
  // The tests' editor measures every file as 40 x 20 units: 2 x 1 pixels.
  ASSERT_TRUE(zvtest::CopyBuiltModuleAs(ZV_SECURITY_TEST_EDITOR_DIR, "VQIEDIT.DLL", u"VQIEDIT.DLL"));
  pd.SetDword("Zv_SWMSolid", 1);
  CSPKGSettings s(kSPKGKindWatermark);
  s.GetWatermark()->nType = 2;
  s.GetWatermark()->nPattern = 20;
  const std::u16string path = mdtest::DriverFolder() + u"picture.mie";
  mdtest::WriteFile(path, "mie");
  s.SetProperty(kSPKGImagePath, path.c_str());
  PaintWatermark(&s);
  // The editor drew the left half black: one light pixel a tile, at the
  // centre's left (the tile at (100 - 1, 75 - 0)).
  EXPECT_EQ(At(99, 75), (Rgb{236, 236, 236}));
  EXPECT_GT(Count({236, 236, 236}), 10);
  std::error_code ec;
  // TearDown does not remove the editor module, so the test does it; with the module left in the
  // driver folder, editor images would be drawn in later tests too.
  std::filesystem::remove(mdtest::HostOf(mdtest::DriverFolder() + u"VQIEDIT.DLL"), ec);
}

TEST_F(PreviewTest, AnEditorImageBelowFifteenUnitsIsEmptyALargerOneIsLaid) {
  ASSERT_TRUE(zvtest::CopyBuiltModuleAs(ZV_SECURITY_TEST_EDITOR_DIR, "VQIEDIT.DLL", u"VQIEDIT.DLL"));
  pd.SetDword("Zv_SWMSolid", 1);
  CSPKGSettings s(kSPKGKindWatermark);
  s.GetWatermark()->nType = 2;
  s.GetWatermark()->nPattern = 20;
  s.GetWatermark()->dwColorNameId = 1877;
  const std::u16string path = mdtest::DriverFolder() + u"picture.mie";
  s.SetProperty(kSPKGImagePath, path.c_str());
  // 14 units wide: no pixel, an empty image, the plain ground.
  mdtest::WriteFile(path, "ZVTESTMIE 14 300\n");
  PaintWatermark(&s);
  EXPECT_EQ(Count({255, 138, 255}), kInside);
  // 600 x 300 units: 40 x 20 pixels, its left half drawn by the editor.
  mdtest::WriteFile(path, "ZVTESTMIE 600 300\n");
  PaintWatermark(&s);
  const Rgb light{255, 236, 255}, dark{255, 138, 255};
  EXPECT_EQ(At(85, 75), light);   // the centre tile's left half: (80 .. 99, 65 .. 84)
  // The right half keeps the button face the picture was filled with
  // before the editor drew, tinted: it is no white, so it covers the ground.
  const COLORREF face = GetSysColor(COLOR_BTNFACE) | RGB(255, 236, 255);
  // The tint is a bitwise OR with the light shade. A button face of (240, 240, 240), for example,
  // becomes (255, 252, 255). The face is read from the system at run time, so the test does not
  // depend on the colour scheme.
  const Rgb tintedFace{GetRValue(face), GetGValue(face), GetBValue(face)};
  EXPECT_EQ(At(110, 75), tintedFace);
  EXPECT_EQ(At(85, 95), dark);    // between the rows: the ground
  EXPECT_EQ(Count(light) + Count(dark) + Count(tintedFace), kInside);
  Snap("preview-image-mie");
  std::error_code ec;
  std::filesystem::remove(mdtest::HostOf(mdtest::DriverFolder() + u"VQIEDIT.DLL"), ec);
}

TEST_F(PreviewTest, WithoutAnEditorAnEditorImageLeavesTheAreaWhite) {
  std::error_code ec;
  // A test that stopped at a failed assertion may have left its copy of the editor behind, and
  // this test needs the folder without one.
  std::filesystem::remove(mdtest::HostOf(mdtest::DriverFolder() + u"VQIEDIT.DLL"), ec);
  CSPKGSettings s(kSPKGKindWatermark);
  s.GetWatermark()->nType = 2;
  s.SetProperty(kSPKGImagePath, u"C:\\pictures\\logo.BMP");  // capitals: an editor image
  PaintWatermark(&s);
  // The area stays white and does not even show the tinted ground, which is a different result
  // from that of a bitmap file that cannot be read.
  EXPECT_EQ(Count(kWhite), kInside);
}

TEST_F(PreviewTest, APresetImageIsTakenFromTheSystemDriverFolder) {
  WCHAR folder[MAX_PATH];
  CDrawPreview::GetSystemDriverFolder(folder);
  const std::u16string f(folder);
  // The next line takes the last 20 characters, the exact length of the expected ending. With a
  // shorter string the unsigned subtraction would wrap round and substr would throw.
  ASSERT_GE(f.size(), 20u);
  EXPECT_EQ(f.substr(f.size() - 20), u"\\spool\\drivers\\x64\\3");
  pd.SetDword("Zv_SWMSolid", 1);
  WriteBmp24(f + u"\\preset.bmp", 10, 10, [](int, int) { return Rgb{0, 0, 0}; });
  CSPKGSettings s(kSPKGKindWatermark);
  s.GetWatermark()->nType = 2;
  s.GetWatermark()->nPattern = 20;
  s.GetWatermark()->bImageInDriverFolder = 1;
  // Only the file name counts once bImageInDriverFolder is set. The folder in the stored path does
  // not hold the picture, so a light pixel at the centre shows that the copy in the driver folder
  // was found.
  s.SetProperty(kSPKGImagePath, u"D:\\elsewhere\\preset.bmp");
  PaintWatermark(&s);
  EXPECT_EQ(At(100, 75), (Rgb{236, 236, 236}));
  std::error_code ec;
  std::filesystem::remove(mdtest::HostOf(f + u"\\preset.bmp"), ec);
}

// Each draw leaves the process's GDI objects as they were but for the one
// surface the preview keeps until it goes (the host runs under a quota).
TEST_F(PreviewTest, ADrawLeavesNoGdiObjectBehind) {
  pd.SetDword("Zv_SWMSolid", 1);
  ASSERT_TRUE(zvtest::CopyBuiltModuleAs(ZV_SECURITY_TEST_EDITOR_DIR, "VQIEDIT.DLL", u"VQIEDIT.DLL"));
  WriteBmp24(mdtest::DriverFolder() + u"picture.bmp", 24, 12, [](int x, int) { return x < 20 ? Rgb{0, 0, 0} : kWhite; });
  mdtest::WriteFile(mdtest::DriverFolder() + u"picture.mie", "ZVTESTMIE 600 300\n");
  CSPKGSettings text = TextWatermark(1875, 3);
  CSPKGSettings bmp(kSPKGKindWatermark), mie(kSPKGKindWatermark), tinted(kSPKGKindWatermark);
  for (CSPKGSettings* p : {&bmp, &mie, &tinted}) p->GetWatermark()->nType = 2;
  bmp.SetProperty(kSPKGImagePath, (mdtest::DriverFolder() + u"picture.bmp").c_str());
  mie.SetProperty(kSPKGImagePath, (mdtest::DriverFolder() + u"picture.mie").c_str());
  CSPKGSettings idt(kSPKGKindIDTracking);
  idt.GetIDTracking()->wMode = 1;
  HDC screen = GetDC(nullptr);
  HDC hdc = CreateCompatibleDC(screen);
  // Selected after each draw, so that the surface is free to go with its
  // preview (as Draw puts the DC's bitmap back).
  HBITMAP hSpare = CreateCompatibleBitmap(screen, 1, 1);
  // Counted after the DC and the spare bitmap exist, so both are part of the base value and the
  // difference shows only what the previews create.
  const size_t before = zv::gdi::ObjectCount();
  for (CSPKGSettings* p : {&text, &bmp, &mie, &tinted}) {
    CDrawPreview preview(nullptr, Main(), nullptr, &pd, DevMode(), p, 1);
    preview.DrawPage(hdc, screen, 120, 90);
    preview.DrawPage(hdc, screen, 120, 90);  // a second draw replaces the surface
    // GDI does not delete a bitmap that is still selected into a DC. Selecting the spare one frees
    // the surface, so that it can go with the preview at the end of the loop's body and the count
    // drops back to the base value.
    SelectObject(hdc, hSpare);
    EXPECT_EQ(zv::gdi::ObjectCount(), before + 1);
  }
  EXPECT_EQ(zv::gdi::ObjectCount(), before);
  {
    // With a shift set, the preview also draws the margin arrows, so the objects used for them are
    // covered by the count as well.
    Main()->Binding.dGutter = 0.4;
    CIDTPreview preview(nullptr, Main(), nullptr, &pd, DevMode(), &idt, 1);
    preview.DrawPage(hdc, screen, 120, 150);
    preview.DrawPage(hdc, screen, 120, 150);
    SelectObject(hdc, hSpare);
    EXPECT_EQ(zv::gdi::ObjectCount(), before + 1);
  }
  EXPECT_EQ(zv::gdi::ObjectCount(), before);
  // The DC goes first because the spare bitmap is still selected into it and could not be deleted
  // before.
  DeleteDC(hdc);
  DeleteObject(hSpare);
  ReleaseDC(nullptr, screen);
  std::error_code ec;
  std::filesystem::remove(mdtest::HostOf(mdtest::DriverFolder() + u"VQIEDIT.DLL"), ec);
}

// ---- The ID-tracking preview.

class IDTPreviewTest : public PreviewTest {
 protected:
  // The order of the AddMedia calls fixes the paper indexes used below: 0 is A4, 1 is Letter, and
  // the stored custom sizes follow from 2. wPaperSizeIdx selects the document's page and
  // wDestPaperSizeIdx the sheet. One page per sheet at 100 percent is the plain case that the
  // tests start from.
  void SetUp() override {
    PreviewTest::SetUp();
    pd.AddMedia(2100, 2970);  // A4
    pd.AddMedia(2159, 2794);  // Letter
    Main()->Paper.wPaperSizeIdx = 0;
    Main()->Paper.wDestPaperSizeIdx = 0;
    Main()->Nup.wPagesPerSheet = 1;
    Main()->Scale.wScalePercent = 100;
  }
  static CSPKGSettings Tracking(DWORD dwColor, WORD wMode) {
    CSPKGSettings s(kSPKGKindIDTracking);
    s.GetIDTracking()->dwColorNameId = dwColor;
    s.GetIDTracking()->wMode = wMode;
    return s;
  }
};

TEST_F(IDTPreviewTest, APortraitA4SheetIsFittedIntoTheArea) {
  CSPKGSettings s = Tracking(1870, 3);
  PaintIDTracking(&s);
  ASSERT_TRUE(drawn);
  // The sheet is 200 pixels high, and its width follows from A4's proportion: 200 * 2100 / 2970 =
  // 141.4, cut to 141. Hence right = 28 + 141 and bottom = 20 + 200.
  EXPECT_EQ(sheet.left, 28);
  EXPECT_EQ(sheet.top, 20);
  EXPECT_EQ(sheet.right, 169);
  EXPECT_EQ(sheet.bottom, 220);
  // Grey around, black last column and row, the sheet outlined.
  EXPECT_EQ(At(5, 5), kGreyRgb);
  EXPECT_EQ(At(190, 100), kGreyRgb);
  EXPECT_EQ(At(28, 100), kBlackRgb);
  // The outline is drawn on the right and bottom coordinates themselves, so here they belong to
  // the sheet, unlike the exclusive edges usual for a RECT.
  EXPECT_EQ(At(169, 100), kBlackRgb);
  EXPECT_EQ(At(100, 220), kBlackRgb);
  EXPECT_EQ(At(100, 230), kGreyRgb);
  Snap("preview-idtracking-a4-verify");
}

TEST_F(IDTPreviewTest, SheetsFollowTheSizeTheOrientationAndThePagesPerSheet) {
  // Two pages per sheet turn the sheet against the document's orientation, while 4 and 9 keep it.
  // A landscape document with 2 pages is therefore turned twice and ends up on an upright sheet.
  struct Case {
    WORD wDest;
    SHORT orientation;
    WORD pages;
    bool wide;  // the sheet is wider than high
  } cases[] = {{0, DMORIENT_PORTRAIT, 1, false}, {0, DMORIENT_LANDSCAPE, 1, true}, {1, DMORIENT_PORTRAIT, 1, false},
               {0, DMORIENT_PORTRAIT, 2, true},  {0, DMORIENT_LANDSCAPE, 2, false}, {0, DMORIENT_PORTRAIT, 4, false},
               {0, DMORIENT_LANDSCAPE, 9, true}};
  for (const Case& c : cases) {
    Main()->Paper.wDestPaperSizeIdx = c.wDest;
    Main()->Nup.wPagesPerSheet = c.pages;
    DevMode()->dmOrientation = c.orientation;
    CSPKGSettings s = Tracking(1870, 0);
    PaintIDTracking(&s);
    const LONG w = sheet.right - sheet.left, h = sheet.bottom - sheet.top;
    EXPECT_EQ(w > h, c.wide) << c.wDest << " " << c.orientation << " " << c.pages;
    const double stored = c.wDest == 0 ? 2100.0 / 2970 : 2159.0 / 2794;
    // Both ratios are short side over long side, so a turned sheet can be compared with the stored
    // size. The tolerance takes up the rounding to whole pixels: 141 / 200 is 0.705 against 0.707
    // for A4.
    const double shown = c.wide ? static_cast<double>(h) / w : static_cast<double>(w) / h;
    EXPECT_NEAR(shown, stored, 0.02);
  }
  DevMode()->dmOrientation = DMORIENT_LANDSCAPE;
  Main()->Nup.wPagesPerSheet = 1;
  CSPKGSettings s = Tracking(1875, 1);
  PaintIDTracking(&s);
  Snap("preview-idtracking-landscape-upper-right-cyan");
}

TEST_F(IDTPreviewTest, CustomSizesComeFromTheStoredList) {
  // Two entries: 8500 x 11000 thousandths of an inch and 1000 x 3000 tenths
  // of a millimetre.
  std::vector<BYTE> data(2 * 48, 0);
  // Each stored entry takes 48 bytes, with the width at offset 32, the length at 36 and the unit
  // at 40. Unit 0 means thousandths of an inch and 2 tenths of a millimetre.
  auto put = [&data](size_t at, LONG v) { std::memcpy(&data[at], &v, 4); };
  put(32, 8500);
  put(36, 11000);
  put(40, 0);
  put(48 + 32, 1000);
  put(48 + 36, 3000);
  put(48 + 40, 2);
  pd.SetDword("JtCPSCount", 2);
  pd.values["JtCPSData"] = data;
  // The model has two media sizes, so index 2 is the first stored entry and 3 the second. The
  // first is converted to tenths of a millimetre: 8500 * 254 / 1000 = 2159 and 11000 * 254 / 1000
  // = 2794.
  Main()->Paper.wPaperSizeIdx = 2;
  Main()->Paper.wDestPaperSizeIdx = 3;
  CSPKGSettings s = Tracking(1870, 0);
  CIDTPreview p(nullptr, Main(), nullptr, &pd, DevMode(), &s, 1);
  EXPECT_EQ(p.PageWidth(), 2159);
  EXPECT_EQ(p.PageHeight(), 2794);
  EXPECT_EQ(p.SheetWidth(), 1000);
  EXPECT_EQ(p.SheetHeight(), 3000);
  // An index past the stored list: no size.
  Main()->Paper.wDestPaperSizeIdx = 4;
  CIDTPreview q(nullptr, Main(), nullptr, &pd, DevMode(), &s, 1);
  EXPECT_EQ(q.SheetWidth(), 0);
  // A stored entry of a size no sheet has (negative) is not used.
  put(48 + 32, -5);
  // The printer's values hold a copy of the vector, so a change made by put reaches the preview
  // only after it is assigned again.
  pd.values["JtCPSData"] = data;
  Main()->Paper.wDestPaperSizeIdx = 3;
  CIDTPreview r(nullptr, Main(), nullptr, &pd, DevMode(), &s, 1);
  EXPECT_EQ(r.SheetWidth(), 0);
  // And the preview still draws a sheet (in A4's proportion).
  PaintIDTracking(&s);
  EXPECT_TRUE(drawn);
  EXPECT_GT(sheet.right - sheet.left, 100);
}

TEST_F(IDTPreviewTest, PicturesFollowTheColourAndTheMode) {
  EXPECT_EQ(CIDTPreview::DotPicture(1875, true), 2728u);
  EXPECT_EQ(CIDTPreview::DotPicture(1877, false), 2729u);
  EXPECT_EQ(CIDTPreview::DotPicture(1873, true), 2732u);
  // A colour id outside the list still gets a picture, and so does the mode 7 below.
  EXPECT_EQ(CIDTPreview::DotPicture(4711, true), 2726u);
  EXPECT_EQ(CIDTPreview::PositionPicture(0, true), 2754u);
  EXPECT_EQ(CIDTPreview::PositionPicture(1, false), 2724u);
  EXPECT_EQ(CIDTPreview::PositionPicture(2, true), 2719u);
  EXPECT_EQ(CIDTPreview::PositionPicture(7, false), 2722u);
  // The dots show in the definition's colour on the sheet.
  struct Case {
    DWORD colour;
    Rgb dot;
  } cases[] = {{1870, {0, 0, 0}}, {1875, {0, 160, 230}}, {1877, {220, 0, 130}}, {1873, {235, 200, 0}}};
  for (const Case& c : cases) {
    for (WORD mode : {0, 1, 2, 3}) {
      CSPKGSettings s = Tracking(c.colour, mode);
      PaintIDTracking(&s);
      EXPECT_GT(Count(c.dot), 50) << c.colour;
      if (mode == 1) {
        EXPECT_GT(Count({220, 0, 0}), 20) << "the corner of Upper right";
      }
      Snap("preview-idtracking-colour" + std::to_string(c.colour) + "-mode" + std::to_string(mode));
    }
  }
}

TEST_F(IDTPreviewTest, MonochromeShowsTheBlackDots) {
  // Three separate ways to monochrome: colour mode 2, mode 3 together with flag 0x40, and the lock
  // flag 0x80 while it is not released. In each of them the chosen 1875 gives way to 1870.
  struct Case {
    WORD colourMode;
    WORD flags428;
    DWORD adminFlags;
    BYTE released;
  } cases[] = {{2, 0, 0, 0}, {3, 0x40, 0, 0}, {0, 0, 0x80, 0}};
  for (const Case& c : cases) {
    Main()->Color.wColorMode = c.colourMode;
    Main()->Color.wFlags = c.flags428;
    Main()->bColorLockReleased = c.released;
    pd.setup.sAdminFlags.dwFlags = c.adminFlags;
    CSPKGSettings s = Tracking(1875, 0);
    CIDTPreview p(nullptr, Main(), nullptr, &pd, DevMode(), &s, 1);
    EXPECT_EQ(p.ColorId(), 1870u) << c.colourMode;
  }
  // Mode 3 without the flag 0x40 keeps the chosen colour, which shows that in the second case
  // above the flag made the difference and not the mode.
  Main()->Color.wColorMode = 3;
  Main()->Color.wFlags = 0;
  pd.setup.sAdminFlags.dwFlags = 0;
  CSPKGSettings s = Tracking(1875, 0);
  CIDTPreview p(nullptr, Main(), nullptr, &pd, DevMode(), &s, 1);
  EXPECT_EQ(p.ColorId(), 1875u);
}

TEST_F(IDTPreviewTest, MarginShiftsMoveTheContentAndDrawArrows) {
  Main()->Binding.dGutter = 0.5;
  Main()->Binding.dGutterY = 0;
  CSPKGSettings s = Tracking(1870, 0);
  CIDTPreview p(nullptr, Main(), nullptr, &pd, DevMode(), &s, 1);
  p.GetShiftFractions();
  // The gutter is in inches and the paper in tenths of a millimetre, 254 to the inch. Half an inch
  // is 127 of A4's 2100, a fraction of about 0.0605.
  EXPECT_NEAR(p.ShiftX(), 254 * 0.5 / 2100, 1e-12);
  EXPECT_EQ(p.ShiftY(), 0);
  PaintIDTracking(&s);
  const LONG sw = sheet.right - sheet.left;
  // Moved by 6 % of the sheet's width, shrunk in proportion to end at the
  // sheet's right edge, then one pixel in on every side.
  EXPECT_EQ(content.left, sheet.left + std::lround(254 * 0.5 / 2100 * sw) + 1);
  EXPECT_EQ(content.top, sheet.top + 1);
  EXPECT_EQ(content.right, sheet.right - 1);
  // Because the content keeps its proportion, it gets lower as well as narrower. On the 141-pixel
  // sheet the shift is 9 pixels, which leaves a width of 132, so the height shrinks too and the
  // bottom ends above the sheet's edge.
  EXPECT_LT(content.bottom, sheet.bottom - 1);
  Snap("preview-idtracking-shift");
  // Landscape documents take the shift against the sheet's other side; so
  // do 2 pages per sheet (swapped once more).
  DevMode()->dmOrientation = DMORIENT_LANDSCAPE;
  CIDTPreview q(nullptr, Main(), nullptr, &pd, DevMode(), &s, 1);
  q.GetShiftFractions();
  EXPECT_NEAR(q.ShiftX(), 254 * 0.5 / 2970, 1e-12);
  Main()->Nup.wPagesPerSheet = 2;
  CIDTPreview r(nullptr, Main(), nullptr, &pd, DevMode(), &s, 1);
  r.GetShiftFractions();
  EXPECT_NEAR(r.ShiftX(), 254 * 0.5 / 2100, 1e-12);
  // Outside values in a stored pdMain count as no shift.
  Main()->Binding.dGutter = std::nan("");
  Main()->Binding.dGutterY = 1e300;
  CIDTPreview t(nullptr, Main(), nullptr, &pd, DevMode(), &s, 1);
  t.GetShiftFractions();
  // NaN compares unequal to everything, itself included, so this check would also fail if the
  // stored value were passed on unchanged.
  EXPECT_EQ(t.ShiftX(), 0);
  EXPECT_EQ(t.ShiftY(), 0);
}

TEST_F(IDTPreviewTest, TheArrowsAreDrawnInTheirColourAlongTheLeftEdge) {
  HDC screen = GetDC(nullptr);
  HDC hdc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 200, 250);
  HGDIOBJ old = SelectObject(hdc, bmp);
  // Gives the pixels that are not drawn on a known colour, so that the check between the arrows
  // does not depend on what the new bitmap contains.
  PatBlt(hdc, 0, 0, 200, 250, WHITENESS);
  Main()->Binding.dGutter = 0.5;
  CSPKGSettings s = Tracking(1870, 0);
  CIDTPreview p(nullptr, Main(), nullptr, &pd, DevMode(), &s, 1);
  p.GetShiftFractions();
  const RECT rs{28, 20, 169, 220};
  // The call does two things: it returns the shifted rectangle and draws the arrows into the DC.
  // The rectangle passed in is the sheet of the A4 test above. The left edge comes out as 28 + 9 =
  // 37, without the one-pixel inset that Content has.
  const RECT rc = p.GetContentRect(hdc, rs);
  EXPECT_EQ(rc.left, 28 + std::lround(254 * 0.5 / 2100 * 141));
  const COLORREF arrow = RGB(155, 87, 98);
  // Horizontal arrows at y = 25, 37, ...: the shaft from x = 29.
  for (int y = 25; y < 220; y += 12) EXPECT_EQ(GetPixel(hdc, 30, y), arrow) << y;
  // y = 31 lies halfway between the arrows at 25 and 37, so the colour there must differ; a filled
  // area would pass the loop above but not this.
  EXPECT_NE(GetPixel(hdc, 30, 31), arrow);
  SelectObject(hdc, old);
  DeleteObject(bmp);
  DeleteDC(hdc);
  ReleaseDC(nullptr, screen);
}

TEST_F(IDTPreviewTest, WithoutADefinitionNothingIsDrawn) {
  PaintIDTracking(nullptr);
  EXPECT_FALSE(drawn);
}

TEST_F(IDTPreviewTest, PagesPerSheetLayoutTable) {
  // Orientation 1 is portrait and 2 is landscape. The counts 2, 6, 8 and 12 turn the sheet: 6
  // pages of a portrait document lie in 3 columns and 2 rows on a landscape sheet. Square layouts
  // keep the orientation. A count without a layout, such as 7, is treated as a single page.
  struct Case {
    WORD pages;
    SHORT doc;
    INT cols, rows;
    SHORT sheet;
  } cases[] = {{2, 1, 2, 1, 2},  {2, 2, 1, 2, 1},  {4, 1, 2, 2, 1},  {4, 2, 2, 2, 2},  {6, 1, 3, 2, 2},
               {6, 2, 2, 3, 1},  {8, 1, 4, 2, 2},  {8, 2, 2, 4, 1},  {9, 1, 3, 3, 1},  {9, 2, 3, 3, 2},
               {12, 1, 4, 3, 2}, {12, 2, 3, 4, 1}, {16, 1, 4, 4, 1}, {16, 2, 4, 4, 2}, {25, 1, 5, 5, 1},
               {25, 2, 5, 5, 2}, {1, 1, 1, 1, 1},  {1, 2, 1, 1, 2},  {7, 1, 1, 1, 1}};
  for (const Case& c : cases) {
    INT cols = 0, rows = 0;
    SHORT orient = 0;
    CIDTPreview::PagesLayout(c.pages, c.doc, &cols, &rows, &orient);
    EXPECT_EQ(cols, c.cols) << c.pages << "/" << c.doc;
    EXPECT_EQ(rows, c.rows) << c.pages << "/" << c.doc;
    EXPECT_EQ(orient, c.sheet) << c.pages << "/" << c.doc;
  }
}

// ---- The ID-tracking preview's page layout.

TEST(IDTPreviewLayout, ReadingOrderFollowsThePageOrderCode) {
  // The vector lists, cell by cell, which place that cell has in the reading order. {0, 2, 1, 3}
  // on 2 x 2 means that the top right cell is read third, so the order runs down the left column
  // first. Codes outside the known ones, 13 and 0xFFFF here, read like code 0.
  struct Case {
    WORD code;
    INT columns, rows;
    std::vector<INT> order;  // cell order: left to right, then down
  } cases[] = {
      {0, 2, 2, {0, 1, 2, 3}},  {1, 2, 2, {1, 0, 3, 2}},  {2, 2, 2, {0, 2, 1, 3}},  {4, 2, 2, {0, 2, 1, 3}},
      {3, 2, 2, {3, 1, 2, 0}},  {5, 2, 2, {2, 0, 3, 1}},  {6, 2, 2, {1, 3, 0, 2}},  {9, 2, 2, {2, 3, 0, 1}},
      {11, 3, 3, {8, 7, 6, 5, 4, 3, 2, 1, 0}},          {13, 2, 2, {0, 1, 2, 3}},  {0xFFFF, 2, 1, {0, 1}},
  };
  for (const Case& c : cases) {
    std::vector<INT> got;
    for (INT j = 0; j < c.rows; ++j)
      for (INT i = 0; i < c.columns; ++i) got.push_back(CIDTPreview::ReadingOrder(c.code, i, j, c.columns, c.rows));
    EXPECT_EQ(got, c.order) << "code " << c.code;
  }
}

TEST_F(IDTPreviewTest, ThePagesOfTheSheetAreNumberedAndLinkedInReadingOrder) {
  const Rgb kLine{175, 175, 175}, kNumber{0, 0, 255}, kArrowRgb{199, 31, 48};
  struct Case {
    WORD pages;
    WORD code;
    size_t cells;
    const char* name;
  } cases[] = {{1, 0, 1, "1-up"}, {4, 2, 4, "4-up-code-2"}, {9, 11, 9, "9-up-code-11"}, {25, 0, 25, "25-up"},
               {3, 0, 1, "3-up"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Main()->Nup.wPagesPerSheet = c.pages;
    Main()->Nup.wOrder = c.code;
    Main()->Nup.dwFlags |= 1;  // borders
    CSPKGSettings s = Tracking(1870, 0);
    std::vector<CIDTPreview::PreviewCell> cells;
    std::vector<POINT> anchors;
    // The test paints by itself instead of through PaintIDTracking because it also needs the cells
    // and anchors, which have to be copied before the preview is gone. The larger area gives the
    // 25 cells room for their lines and numbers.
    Paint(300, 300, [&](HWND hWnd, const PAINTSTRUCT* ps) {
      CIDTPreview preview(hWnd, Main(), nullptr, &pd, DevMode(), &s, 1);
      drawn = preview.Draw(ps, kCtrl);
      cells = preview.Cells();
      anchors = preview.Anchors();
      sheet = preview.Sheet();
    });
    ASSERT_TRUE(drawn);
    // Cells are stored by their place on the sheet, left to right and then down, and anchors by
    // reading order. The checks for 4 and 9 pages depend on that difference. For 3 pages there is
    // no layout, so a single cell is expected.
    ASSERT_EQ(cells.size(), c.cells);
    EXPECT_GT(Count(kLine), 0);
    for (const auto& cell : cells) EXPECT_GE(cell.nLinePitch, 2);
    // With a single page there is no order to show, so neither numbers nor linking arrows may
    // appear.
    if (c.cells == 1) {
      EXPECT_EQ(Count(kNumber), 0);
      EXPECT_EQ(Count(kArrowRgb), 0);
    } else {
      EXPECT_GT(Count(kNumber), 0);
      EXPECT_GT(Count(kArrowRgb), 0);
    }
    if (c.pages == 4) {
      // Top to bottom, then right: 1 and 2 on the left, 3 and 4 on the right.
      EXPECT_EQ(anchors[0].x, anchors[1].x);
      EXPECT_LT(anchors[0].y, anchors[1].y);
      EXPECT_GT(anchors[2].x, anchors[1].x);
      EXPECT_EQ(anchors[2].x, anchors[3].x);
    }
    if (c.pages == 9) {
      EXPECT_EQ(cells[8].wReadingOrder, 0);  // bottom right
      EXPECT_EQ(cells[0].wReadingOrder, 8);  // top left
    }
    Snap("preview-idtracking-layout-" + std::string(c.name));
  }
  Main()->Nup.wOrder = 0;
  Main()->Nup.dwFlags &= ~1u;
}

TEST_F(IDTPreviewTest, AScaledPageIsADottedBoxCutAtTheSheet) {
  const Rgb kBox{106, 143, 181}, kLine{175, 175, 175};
  // 50 percent makes the box smaller than the sheet, and 400 percent makes it far larger, which is
  // the case where it has to be cut off.
  for (WORD scale : {WORD{50}, WORD{400}}) {
    SCOPED_TRACE(scale);
    Main()->Scale.wScalePercent = scale;
    CSPKGSettings s = Tracking(1870, 0);
    PaintIDTracking(&s);
    ASSERT_TRUE(drawn);
    EXPECT_GT(Count(kBox), 0);
    EXPECT_GT(Count(kLine), 0);
    // Nothing of the box lies beyond the sheet.
    for (int y = 1; y + 1 < height; ++y) {
      // The probe runs 3 pixels beyond the sheet's right edge, clear of its black outline, over
      // the full height of the control. A box that was not cut would cross this column at 400
      // percent.
      EXPECT_NE(At(sheet.right + 3, y), kBox) << y;
      EXPECT_NE(At(sheet.right + 3, y), kLine) << y;
    }
    for (int x = 1; x + 1 < width; ++x) EXPECT_NE(At(x, sheet.bottom + 3), kLine) << x;
    Snap("preview-idtracking-scale-" + std::to_string(scale));
  }
  Main()->Scale.wScalePercent = 100;
}

}  // namespace
