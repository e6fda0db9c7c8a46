// The colour sample picture: picture choice, the colour flag, the stored
// list brought into pdMain, recolouring of 24-bit and table pictures by both
// engines, the grey table, and drawing over a control of a window made from
// the stand-in resource module. Snapshots go to <build>/snapshots/colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "colour/color_list_store.h"
#include "framework/color_list_record.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "tests/tab_test_support.h"
#include "uifeat/color_math.h"
#include "uifeat/color_preview.h"
#include "uifeat/main_control_sets.h"

namespace {

using tabtest::TabPrinterData;

constexpr DWORD kNewEngineBit = 1u << 26;  // model header +210

// The fixture model with header words the test sets, and printer values
// (the stored colour list) kept in a map.
class ColourPrinterData : public TabPrinterData {
 public:
  std::map<std::string, std::vector<BYTE>> values;
  ColourPrinterData() {
    mdtest::CompileFixtureModel(model_);
    if (!model_.empty()) {
      EXPECT_TRUE(SetModelDataForTest(model_.data(), static_cast<DWORD>(model_.size())));
    }
  }
  bool IsThisClient() override { return false; }
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    auto it = values.find(pszName);
    if (it == values.end() || !pcb) return false;
    const DWORD n = static_cast<DWORD>(it->second.size());
    const bool ok = !pData || *pcb >= n;
    if (pData) std::memcpy(pData, it->second.data(), std::min(n, *pcb));
    *pcb = n;
    return ok;
  }
  bool GetUserReg(LPCSTR, LPVOID, LPDWORD) override { return false; }
  DWORD Header(DWORD offset) {
    DWORD v = 0;
    if (ModelDataRecord* h = GetModelHeader()) std::memcpy(&v, reinterpret_cast<BYTE*>(h) + offset, 4);
    return v;
  }
  void SetHeader(DWORD offset, DWORD v) {
    ModelDataRecord* h = GetModelHeader();
    ASSERT_NE(h, nullptr);
    std::memcpy(reinterpret_cast<BYTE*>(h) + offset, &v, 4);
  }
  void SetHeaderWord(DWORD offset, WORD v) {
    ModelDataRecord* h = GetModelHeader();
    ASSERT_NE(h, nullptr);
    std::memcpy(reinterpret_cast<BYTE*>(h) + offset, &v, 2);
  }
  // Colour device, colour UI type, engine and model class (device class in
  // +194 bits 5-8, the family in word 250 with +198 bit 30).
  void Model(bool colour, DWORD uiType, bool newEngine, DWORD devClass, WORD family) {
    SetHeader(190, colour ? (Header(190) | 1u) : (Header(190) & ~1u));
    DWORD h194 = Header(194) & ~((0xFu << 26) | (0xFu << 5));
    SetHeader(194, h194 | (uiType << 26) | (devClass << 5));
    SetHeader(210, newEngine ? (Header(210) | kNewEngineBit) : (Header(210) & ~kNewEngineBit));
    SetHeader(198, Header(198) | (1u << 30));
    SetHeaderWord(250, family);
  }
  void StoreList(const std::vector<ColorAdjEntry>& entries) {
    std::vector<BYTE> bytes(entries.size() * sizeof(ColorAdjEntry));
    std::memcpy(bytes.data(), entries.data(), bytes.size());
    const DWORD check = 1, count = static_cast<DWORD>(entries.size());
    values[kColorListCheckName].assign(reinterpret_cast<const BYTE*>(&check), reinterpret_cast<const BYTE*>(&check) + 4);
    values[kColorListLengthName].assign(reinterpret_cast<const BYTE*>(&count), reinterpret_cast<const BYTE*>(&count) + 4);
    values[kColorListName] = bytes;
  }

 private:
  std::vector<BYTE> model_;
};

struct World {
  ColourPrinterData pd;
  CMainControlSets sets{nullptr};
  World() {
    sets.SetPrinterData(&pd);
    sets.SetModuleIndex(1);
    std::memset(&Main().ColorAdj, 0, sizeof(Main().ColorAdj));
    Main().Color.wColorMode = 1;
    Main().Color.wFlags = 0;
    Main().wColorTableId = 0;
  }
  PDMAIN& Main() { return *pd.Main(); }
};

ColorAdjEntry Entry(INT id, INT mode, INT hue, INT sample, FLOAT brightness) {
  ColorAdjEntry e;
  CColorAdjList::InitEntry(&e);
  e.nId = id;
  e.nMode = mode;
  e.nHue = hue;
  e.nSample = sample;
  e.values.fBrightness = brightness;
  return e;
}

// A DIB section in a memory DC.
class Picture {
 public:
  Picture(LONG w, LONG h, WORD bpp, const std::vector<RGBQUAD>& table = {}) {
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader = BITMAPINFOHEADER{40, w, h, 1, bpp, BI_RGB, 0, 0, 0, static_cast<DWORD>(table.size()), 0};
    if (!table.empty()) std::memcpy(bi->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
    dc_ = CreateCompatibleDC(nullptr);
    bmp_ = CreateDIBSection(dc_, bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bmp_);
  }
  ~Picture() {
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bmp_; }
  BYTE* bits() const { return bits_; }
  std::vector<RGBQUAD> Table() const {
    std::vector<RGBQUAD> t(256);
    t.resize(GetDIBColorTable(dc_, 0, 256, t.data()));
    return t;
  }

 private:
  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  HGDIOBJ old_ = nullptr;
  BYTE* bits_ = nullptr;
};

TEST(ColorPreview, PictureTableForBothSets) {
  struct Row {
    bool colour, newer;
    INT sample;
    UINT dialog, panel;
  } rows[] = {
      {false, true, 0, 2586, 2591}, {false, false, 1, 2586, 2591}, {true, true, 0, 401, 2592},
      {true, true, 1, 402, 2593},   {true, true, 2, 403, 2594},    {true, true, 9, 401, 2592},
      {true, true, -1, 401, 2592},  {true, false, 0, 2585, 2590},  {true, false, 1, 2584, 2589},
      {true, false, 2, 2583, 2588}, {true, false, 7, 2583, 2588},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(CColorPreview::PictureId(r.colour, r.newer, r.sample, false), r.dialog) << r.sample;
    EXPECT_EQ(CColorPreview::PictureId(r.colour, r.newer, r.sample, true), r.panel) << r.sample;
  }
}

TEST(ColorPreview, ColourFlagFollowsDeviceAndColourMode) {
  struct Row {
    const char* what;
    bool device;
    WORD mode, options;
    bool colour;
  } rows[] = {
      {"colour job", true, 1, 0, true},
      {"monochrome mode", true, 2, 0, false},
      {"mode 3 printing grey", true, 3, 0x40, false},
      {"mode 3 in colour", true, 3, 0, true},
      {"monochrome device", false, 1, 0, false},
  };
  for (const Row& r : rows) {
    World w;
    w.pd.Model(r.device, 3, true, 2, 30);
    w.Main().Color.wColorMode = r.mode;
    w.Main().Color.wFlags = r.options;
    w.Main().sMonoBrightness = 40;
    CColorPreview p(&w.sets, nullptr);
    ASSERT_TRUE(p.RefreshState()) << r.what;
    EXPECT_EQ(p.IsColour(), r.colour) << r.what;
    EXPECT_EQ(p.MonoBrightness(), r.colour ? 0 : 40) << r.what;
  }
  CColorPreview none(nullptr, nullptr);
  EXPECT_FALSE(none.RefreshState());
}

TEST(ColorPreview, SyncColorListDefaultsAndFallsBackToTheFirstEntry) {
  {
    // No stored list: pdMain's adjustment is reset, the default entries made.
    World w;
    w.pd.Model(true, 2, true, 2, 30);
    w.Main().ColorAdj.dwMode = 0xFFFFFF00u | 1u | (5u << 2);
    w.Main().ColorAdj.nSample = 0;
    w.Main().ColorAdj.fLightness = 4;
    w.Main().ColorAdj.nHue = 90;
    w.Main().ColorAdj.nCustomId = 2;
    CColorPreview p(&w.sets, nullptr);
    ASSERT_TRUE(p.RefreshState());
    EXPECT_EQ(p.ColorList().GetCount(), 4);
    EXPECT_EQ(w.Main().ColorAdj.dwMode, 0xFFFFFF00u | 3u);  // the other bits of the word stay
    EXPECT_EQ(w.Main().ColorAdj.nSample, 2);
    EXPECT_EQ(w.Main().ColorAdj.fLightness, 0.0f);
    EXPECT_EQ(w.Main().ColorAdj.nHue, 0);
    EXPECT_EQ(w.Main().ColorAdj.nCustomId, 2);
  }
  {
    // Custom id 7 with entries 0..3: the first entry's settings, id kept.
    World w;
    w.pd.Model(true, 4, false, 2, 30);
    w.pd.StoreList({Entry(0, 1, 4, 1, 6.5f), Entry(1, 3, 0, 2, -2), Entry(2, 3, 0, 2, 3), Entry(3, 3, 0, 2, 1)});
    w.Main().ColorAdj.nCustomId = 7;
    CColorPreview p(&w.sets, nullptr);
    ASSERT_TRUE(p.RefreshState());
    EXPECT_EQ(w.Main().ColorAdj.dwMode & 0x1Fu, 1u | (4u << 2));
    EXPECT_EQ(w.Main().ColorAdj.nSample, 1);
    EXPECT_EQ(w.Main().ColorAdj.fLightness, 6.5f);
    EXPECT_EQ(w.Main().ColorAdj.nCustomId, 7);
    // Id 2 is found.
    w.Main().ColorAdj.nCustomId = 2;
    ASSERT_TRUE(p.RefreshState());
    EXPECT_EQ(w.Main().ColorAdj.fLightness, 3.0f);
  }
  {
    // Colour UI type 3 does not synchronise.
    World w;
    w.pd.Model(true, 3, false, 2, 30);
    w.Main().ColorAdj.fLightness = 4;
    CColorPreview p(&w.sets, nullptr);
    ASSERT_TRUE(p.RefreshState());
    EXPECT_EQ(w.Main().ColorAdj.fLightness, 4.0f);
  }
}

TEST(ColorPreview, TwentyFourBitRowsKeepTheirPadding) {
  World w;
  w.pd.Model(true, 2, true, 2, 30);
  CColorPreview p(&w.sets, nullptr);
  // Width 3: 9 bytes of pixels and 3 of padding a row.
  Picture pic(3, 2, 24);
  for (int i = 0; i < 24; ++i) pic.bits()[i] = static_cast<BYTE>(10 * i);
  const std::vector<BYTE> before(pic.bits(), pic.bits() + 24);
  for (int row = 0; row < 2; ++row)
    for (int i = 9; i < 12; ++i) pic.bits()[row * 12 + i] = 0xAB;
  CColorPreview::Settings s;
  s.nMode = 1;
  s.values.fRed = 10;   // amount 100: full red
  // -10 maps to -100, and (int)(-100 + 0.5) truncates to -99: blue keeps
  // log10(1.09) of its value.
  s.values.fBlue = -10;
  p.Recolor(pic.dc(), pic.bitmap(), s);
  for (int row = 0; row < 2; ++row) {
    for (int px = 0; px < 3; ++px) {
      const BYTE* q = pic.bits() + row * 12 + px * 3;
      EXPECT_NEAR(q[0], std::floor(before[row * 12 + px * 3] * std::log10(1.09)), 1.0) << row << px;
      EXPECT_EQ(q[1], static_cast<BYTE>(10 * (row * 12 + px * 3 + 1))) << row << px;  // green unchanged
      EXPECT_EQ(q[2], 255) << row << px;
    }
    for (int i = 9; i < 12; ++i) EXPECT_EQ(pic.bits()[row * 12 + i], 0xAB) << row;
  }
}

TEST(ColorPreview, PicturesTooLargeForTheirBuffersAreDrawnAsTheyAre) {
  // 4800 x 4800 at 24 bits is 69 MB of rows: beyond the 64 MiB a sample
  // picture is recoloured at, so its pixels stay.
  World w;
  w.pd.Model(true, 2, true, 2, 30);
  CColorPreview p(&w.sets, nullptr);
  Picture pic(4800, 4800, 24);
  ASSERT_NE(pic.bits(), nullptr);
  CColorPreview::Settings s;
  s.nMode = 1;
  s.values.fRed = 10;
  p.Recolor(pic.dc(), pic.bitmap(), s);
  EXPECT_EQ(pic.bits()[2], 0);
  Picture small(4, 4, 24);
  p.Recolor(small.dc(), small.bitmap(), s);
  EXPECT_EQ(small.bits()[2], 255);
}

TEST(ColorPreview, TablePicturesRecolourTheirEntries) {
  World w;
  w.pd.Model(true, 2, false, 2, 30);  // older engine
  CColorPreview p(&w.sets, nullptr);
  std::vector<RGBQUAD> table;
  for (int i = 0; i < 16; ++i) table.push_back({static_cast<BYTE>(i * 16), 100, static_cast<BYTE>(255 - i * 16), 0});
  Picture pic(5, 3, 4, table);
  ASSERT_EQ(pic.Table().size(), 16u);
  CColorPreview::Settings s;
  s.nMode = 1;
  s.values.fRed = 10;  // midpoint 0.75 in the older engine
  p.Recolor(pic.dc(), pic.bitmap(), s);
  const std::vector<RGBQUAD> after = pic.Table();
  ASSERT_EQ(after.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    const FLOAT r = static_cast<FLOAT>(255 - i * 16) / 255.0f;
    const FLOAT bent = CColorPreview::Bend(0.75f, r);
    EXPECT_EQ(after[i].rgbRed, static_cast<BYTE>(static_cast<INT>(bent * 255.0f + 0.5f))) << i;
    EXPECT_EQ(after[i].rgbGreen, 100) << i;
  }
  // Mode 0 or 2 changes nothing.
  s.nMode = 2;
  p.Recolor(pic.dc(), pic.bitmap(), s);
  EXPECT_EQ(pic.Table()[3].rgbRed, after[3].rgbRed);
}

TEST(ColorPreview, NewerModelSelectsTheFirstShiftAndAppliesThemAll) {
  // Mode 3, hue 2 (yellow), shifts red 0, green 4, yellow 2: a newer model
  // class selects green's and applies the yellow shift too (hue 60 to 72,
  // then green's to 76.8); an older one applies only yellow's (72).
  struct Row {
    WORD family;
    BYTE red;
  } rows[] = {{30, 183}, {10, 204}};
  for (const Row& r : rows) {
    World w;
    w.pd.Model(true, 2, true, 2, r.family);
    CColorPreview p(&w.sets, nullptr);
    CColorPreview::Settings s;
    s.nMode = 3;
    s.nHue = 2;
    s.values.fHueShift[0] = 0;
    s.values.fHueShift[2] = 4;  // green
    s.values.fHueShift[1] = 2;  // yellow
    Picture pic(1, 1, 24);
    pic.bits()[0] = 0;
    pic.bits()[1] = 255;
    pic.bits()[2] = 255;
    p.Recolor(pic.dc(), pic.bitmap(), s);
    EXPECT_NEAR(pic.bits()[2], r.red, 1) << r.family;
    EXPECT_EQ(pic.bits()[1], 255) << r.family;
    EXPECT_EQ(pic.bits()[0], 0) << r.family;
  }
}

TEST(ColorPreview, GreyTableForBrightnessAndContrast) {
  auto grey = [](INT b, INT c, BYTE v) {
    RGBQUAD q{v, v, v, 0x42};
    CColorPreview::AdjustGreyTable(&q, 1, b, c);
    EXPECT_EQ(q.rgbReserved, 0x42);
    return q.rgbRed;
  };
  EXPECT_EQ(grey(0, 0, 77), 77);
  // Brightness +-100: v + B x 0.6375, rounded.
  EXPECT_EQ(grey(100, 0, 10), 74);
  EXPECT_EQ(grey(100, 0, 250), 255);
  EXPECT_EQ(grey(-100, 0, 100), 36);
  EXPECT_EQ(grey(-100, 0, 20), 0);
  // Contrast 100: k = 2, lo 63.75, hi 191.25.
  EXPECT_EQ(grey(0, 100, 60), 0);
  EXPECT_EQ(grey(0, 100, 128), 128);
  EXPECT_EQ(grey(0, 100, 200), 255);
  // Contrast -100: k = 0.5, v / 2 + 63.75.
  EXPECT_EQ(grey(0, -100, 0), 63);
  EXPECT_EQ(grey(0, -100, 255), 191);
  // Values beyond the range count as the range's ends.
  EXPECT_EQ(grey(0, 3000, 128), grey(0, 100, 128));
}

TEST(ColorPreview, NonFiniteAndWildValuesAreDrawnAsLimitedAndNotRewritten) {
  for (bool newer : {true, false}) {
    World w;
    w.pd.Model(true, 2, newer, 2, 30);
    CColorPreview p(&w.sets, nullptr);
    CColorPreview::Settings s;
    s.nMode = 3;
    s.nHue = 3;
    s.values.nHueRotation = std::numeric_limits<INT>::min();
    for (FLOAT& f : s.values.fHueShift) f = std::numeric_limits<FLOAT>::quiet_NaN();
    s.values.fBrightness = std::numeric_limits<FLOAT>::infinity();
    s.values.fContrast = -1e30f;
    s.values.fSaturation = std::numeric_limits<FLOAT>::quiet_NaN();
    Picture pic(7, 3, 24);
    for (int i = 0; i < 7 * 3 * 3; ++i) pic.bits()[i + (i / 21) * 3] = static_cast<BYTE>(i * 37);
    p.Recolor(pic.dc(), pic.bitmap(), s);
    s.nMode = 1;
    s.values.fRed = std::numeric_limits<FLOAT>::infinity();
    s.values.fGreen = 1e38f;
    s.values.fBlue = -std::numeric_limits<FLOAT>::infinity();
    p.Recolor(pic.dc(), pic.bitmap(), s);
    // pdMain's values are read, never written back by drawing.
    w.Main().ColorAdj.dwMode = 3;
    w.Main().ColorAdj.fLightness = std::numeric_limits<FLOAT>::quiet_NaN();
    p.Recolor(pic.dc(), pic.bitmap());
    EXPECT_TRUE(std::isnan(w.Main().ColorAdj.fLightness));
  }
}

}  // namespace

namespace {

// A window of the resource module (its instance is where the pictures are
// looked up) with one control, painted into a 32-bpp surface.
class HostWindow {
 public:
  static constexpr int kCtrl = 1213;
  HostWindow(int cw, int ch) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = tabtest::ResourceModule();
    wc.lpszClassName = u"ZvColourHost";
    RegisterClassExW(&wc);
    hWnd = CreateWindowExW(0, u"ZvColourHost", u"", WS_POPUP, 0, 0, cw + 20, ch + 20, nullptr, nullptr,
                           tabtest::ResourceModule(), nullptr);
    hCtrl = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 10, cw, ch, hWnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCtrl)), tabtest::ResourceModule(), nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{40, cw + 20, -(ch + 20), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    old = SelectObject(dc, bmp);
    w = cw + 20;
    h = ch + 20;
    for (int i = 0; i < w * h; ++i) bits[i] = 0x00FF00FFu;  // magenta: not painted
  }
  ~HostWindow() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    if (IsWindow(hWnd)) DestroyWindow(hWnd);
  }
  COLORREF At(int x, int y) const {
    const uint32_t v = bits[y * w + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  void Write(const std::string& name) const {
    const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(bits)};
    EXPECT_FALSE(zv::ui::WriteSnapshotForReview("colour", name, view).empty()) << name;
  }
  PAINTSTRUCT Paint() const {
    PAINTSTRUCT ps{};
    ps.hdc = dc;
    ps.rcPaint = RECT{0, 0, w, h};
    return ps;
  }
  HWND hWnd = nullptr, hCtrl = nullptr;
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  int w = 0, h = 0;
};

TEST(ColorPreview, HostsDrawAsTheirOwnersAsk) {
  // Panel: the default background over the control, the sample centred.
  {
    World w;
    w.pd.Model(true, 3, true, 2, 30);
    w.Main().ColorAdj.nCustomId = 1;
    w.Main().ColorAdj.dwMode = 3;
    w.Main().ColorAdj.nSample = 0;
    HostWindow win(200, 130);
    CColorPreview p(&w.sets, win.hWnd);
    const PAINTSTRUCT ps = win.Paint();
    ASSERT_TRUE(p.Draw(&ps, HostWindow::kCtrl));
    EXPECT_EQ(win.At(11, 11), RGB(98, 151, 193));
    EXPECT_EQ(win.At(5, 5), RGB(255, 0, 255));   // outside the control: untouched
    EXPECT_NE(win.At(110, 60), RGB(98, 151, 193));  // picture 2592 (161 x 96) in the middle
    // 161 wide in 200: 19 pixels in from the control's left edge.
    EXPECT_EQ(win.At(10 + 18, 60), RGB(98, 151, 193));
    EXPECT_NE(win.At(10 + 19, 60), RGB(98, 151, 193));
    win.Write("preview-panel-host");
  }
  // Advanced dialog: on black, the live values, always recoloured.
  {
    World w;
    w.pd.Model(true, 3, false, 2, 30);
    HostWindow win(200, 130);
    CColorPreview p(&w.sets, win.hWnd);
    p.SetHost(CColorPreview::Host::kAdvancedDialog);
    CColorPreview::Settings s;
    s.nMode = 3;
    s.nHue = 0;
    s.nSample = 1;
    s.values.nHueRotation = 120;
    p.SetLiveSettings(s);
    const PAINTSTRUCT ps = win.Paint();
    ASSERT_TRUE(p.Draw(&ps, HostWindow::kCtrl, nullptr, nullptr, false));
    EXPECT_EQ(win.At(11, 11), RGB(0, 0, 0));
    EXPECT_NE(win.At(110, 60), RGB(0, 0, 0));
    win.Write("preview-advanced-host-rotation-120");
  }
  // Adjustment dialog, monochrome job: the grey picture with the live
  // contrast; the strips beside it take its pixel at (5, 5).
  {
    World w;
    w.pd.Model(true, 3, true, 2, 30);
    w.Main().Color.wColorMode = 2;
    HostWindow win(200, 130);
    CColorPreview p(&w.sets, win.hWnd);
    p.SetHost(CColorPreview::Host::kAdjustmentDialog);
    p.SetLiveGrey(0, 0);
    const PAINTSTRUCT ps = win.Paint();
    ASSERT_TRUE(p.Draw(&ps, HostWindow::kCtrl, nullptr, nullptr, false));
    // Picture 2586 is 140 x 90; its grey at x = 5 is 40 + 200 x 5 / 139.
    EXPECT_EQ(win.At(12, 12), RGB(47, 47, 47));
    EXPECT_EQ(win.At(10 + 30 + 5, 10 + 20 + 5), RGB(47, 47, 47));
    win.Write("preview-adjustment-host-mono");
  }
  // Without a window or a collection nothing is drawn.
  {
    World w;
    HostWindow win(50, 50);
    CColorPreview none(&w.sets, nullptr);
    const PAINTSTRUCT ps = win.Paint();
    EXPECT_FALSE(none.Draw(&ps, HostWindow::kCtrl));
    CColorPreview noCollection(nullptr, win.hWnd);
    EXPECT_FALSE(noCollection.Draw(&ps, HostWindow::kCtrl));
    EXPECT_EQ(win.At(20, 20), RGB(255, 0, 255));
  }
}

}  // namespace
