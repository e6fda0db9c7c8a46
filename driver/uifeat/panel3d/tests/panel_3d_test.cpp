// The panel's 3-D pictures: the tables of camera distances and highlight
// masks, the model word, the drawer's stream check, and, with the 3-D
// drawer stand-in and its variants in the driver folder, the binding's
// switches, the recorded call sequence, the cache values and file, and the
// painted device page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/dll_cache.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "module_library_test_support.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/screen.h"
#include "platform/spooler.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi_raster.h"
#include "printer_data_model_test_support.h"
#include "uifeat/panel_3d.h"
#include "uifeat/view3d_binding.h"
#include "tests/bitmap_stream_pixels.h"
#include "view3d_fixture.h"

namespace {

using zv::uifeat::CheckBitmapStream;
using zv::uifeat::CPanel3D;
using zv::uifeat::HighlightMaskFor;
using zv::uifeat::HighlightResult;
using zv::uifeat::ModelWordOf;
using zv::uifeat::ViewDistanceFor;

// ---- Tables -----------------------------------------------------------------

TEST(Panel3DTables, CameraDistances) {
  // The fields c and f are the device class and model family that later tests set through the
  // model header. The distance and the left flag mean something only where found is true; the
  // other rows carry 0 and false as filler.
  struct Case {
    DWORD c, f;
    bool found;
    float distance;
    bool left;
  };
  // A class alone does not decide the result: class 2 family 7 gives 2.0 with the left side, class
  // 2 family 75 gives 1.35 without it, and class 2 family 5 has no entry at all.
  const Case cases[] = {
      {1, 8, false, 0, false},   {2, 7, true, 2.0f, true},   {2, 6, true, 2.0f, true},  {2, 8, true, 1.75f, true},
      {1, 16, true, 1.5f, true}, {1, 18, true, 2.8f, false}, {1, 47, true, 2.0f, false}, {1, 100, true, 2.0f, false},
      {1, 101, false, 0, false}, {2, 75, true, 1.35f, false}, {2, 5, false, 0, false},  {3, 35, true, 3.0f, false},
      {3, 37, false, 0, false},  {3, 83, true, 1.5f, false}, {4, 1, false, 0, false},   {1, 6, true, 1.25f, false},
  };
  for (const Case& k : cases) {
    // The preset values differ from those of a typical found row, so a lookup that returns true
    // without writing its outputs shows up in the comparisons below.
    float f = -1;
    bool left = false;
    EXPECT_EQ(ViewDistanceFor(k.c, k.f, &f, &left), k.found) << k.c << "/" << k.f;
    // For a pair without an entry only the return value is checked, so the test sets no rule for
    // what the two outputs hold then.
    if (!k.found) continue;
    EXPECT_FLOAT_EQ(f, k.distance) << k.c << "/" << k.f;
    EXPECT_EQ(left, k.left) << k.c << "/" << k.f;
  }
}

TEST(Panel3DTables, HighlightMasks) {
  // Bits of the installed options word. They select between masks for the same source: code 2 on
  // class 1 family 18 gives 16 with O3, 8 with O3 and O1, 256 with O4, and 64 with O4 and O1.
  constexpr DWORD O1 = 2, O3 = 8, O4 = 16;
  struct Case {
    WORD code;
    DWORD c, f;
    bool variant;
    DWORD installed;
    // Three outcomes have to stay apart. kMask means a mask to send, and that mask may be 0, as
    // for code 7. kNone means a known code with nothing to highlight on this model, as for code 4
    // on class 4. kUnknown means a code the table does not have, such as 1, 256 or 277.
    HighlightResult r;
    DWORD mask;
  };
  using R = HighlightResult;
  // Some codes look only at the source, others also at class, family, variant or options. Code 2
  // on class 2 family 14 gives 8 without the variant and 4 with it; code 4 on class 1 gives 2048
  // for family 39 but 4096 for families 15 and 40.
  const Case cases[] = {
      {2, 2, 14, false, 0, R::kMask, 8},        {2, 2, 14, true, 0, R::kMask, 4},
      {2, 1, 18, false, O3, R::kMask, 16},      {2, 1, 18, false, O3 | O1, R::kMask, 8},
      {2, 1, 18, false, O4, R::kMask, 256},     {2, 1, 18, false, O4 | O1, R::kMask, 64},
      {2, 2, 16, false, 0, R::kMask, 4},        {3, 2, 4, false, 0, R::kMask, 4},
      {3, 1, 18, false, O3, R::kMask, 8},       {3, 1, 18, false, O3 | O1, R::kMask, 2},
      {3, 1, 18, false, O4, R::kMask, 64},      {3, 1, 5, false, O3, R::kMask, 2},
      {4, 1, 15, false, 0, R::kMask, 4096},     {4, 1, 39, false, 0, R::kMask, 2048},
      {4, 1, 40, false, 0, R::kMask, 4096},     {4, 2, 29, false, 0, R::kMask, 2048},
      {4, 2, 30, false, 0, R::kMask, 4096},     {4, 3, 1, false, 0, R::kMask, 4096},
      {4, 4, 1, false, 0, R::kNone, 0},         {5, 1, 1, false, 0, R::kMask, 4096},
      {260, 1, 1, false, 0, R::kMask, 4096},    {7, 1, 1, false, 0, R::kMask, 0},
      {11, 2, 13, false, 0, R::kMask, 512},     {262, 2, 12, false, 0, R::kMask, 256},
      {263, 1, 13, false, 0, R::kMask, 256},    {14, 1, 1, false, 0, R::kMask, 1},
      {257, 1, 18, false, 0, R::kNone, 0},      {257, 1, 18, false, O3, R::kMask, 32},
      {257, 2, 16, false, O3 | O1, R::kMask, 16}, {257, 1, 18, false, O4, R::kMask, 512},
      {257, 1, 18, false, O4 | O1, R::kMask, 256}, {257, 1, 1, false, 0, R::kMask, 8},
      {258, 1, 18, false, O3 | O1, R::kMask, 32}, {258, 1, 18, false, O4 | O1, R::kMask, 512},
      {258, 1, 18, false, O3, R::kNone, 0},     {258, 2, 3, false, 0, R::kMask, 16},
      {259, 1, 1, false, 0, R::kMask, 32},      {261, 3, 65, false, 0, R::kMask, 16},
      {261, 1, 46, false, 0, R::kMask, 16},     {261, 3, 60, false, 0, R::kMask, 512},
      {264, 1, 1, false, O3, R::kMask, 16},     {264, 1, 1, false, O3 | O1, R::kMask, 8},
      {264, 1, 1, false, O4, R::kMask, 256},    {264, 1, 1, false, O4 | O1, R::kMask, 64},
      {264, 1, 1, false, 0, R::kMask, 4},       {265, 1, 1, false, O3, R::kMask, 32},
      {265, 1, 1, false, O4 | O1, R::kMask, 256}, {265, 1, 1, false, 0, R::kNone, 0},
      {266, 1, 1, false, O3 | O1, R::kMask, 32}, {266, 1, 1, false, O4 | O1, R::kMask, 512},
      {266, 1, 1, false, O3, R::kNone, 0},      {267, 1, 1, false, 0, R::kMask, 1024},
      {268, 1, 1, false, 0, R::kMask, 2},       {269, 1, 1, false, 0, R::kMask, 4},
      {273, 1, 1, false, 0, R::kMask, 4},       {270, 1, 1, false, 0, R::kMask, 8},
      {274, 1, 1, false, 0, R::kMask, 8},       {271, 1, 1, false, 0, R::kMask, 16},
      {272, 1, 1, false, 0, R::kMask, 64},      {276, 1, 1, false, 0, R::kMask, 64},
      {275, 1, 1, false, 0, R::kMask, 32},      {1, 1, 1, false, 0, R::kUnknown, 0},
      {256, 1, 1, false, 0, R::kUnknown, 0},    {277, 1, 1, false, 0, R::kUnknown, 0},
  };
  for (const Case& k : cases) {
    // 0xDEAD is not a mask in the table, so a kMask result that leaves the output unwritten fails
    // the comparison, also in the row whose expected mask is 0.
    DWORD m = 0xDEAD;
    EXPECT_EQ(HighlightMaskFor(k.code, k.c, k.f, k.variant, k.installed, &m), k.r)
        << k.code << " " << k.c << "/" << k.f << " " << k.installed;
    if (k.r == R::kMask) {
      EXPECT_EQ(m, k.mask) << k.code << " " << k.c << "/" << k.f << " " << k.installed;
    }
  }
}

TEST(Panel3DTables, TabItemsByData) {
  struct Case {
    LPARAM data;
    INT page;
    UINT picture;
  };
  // Data 0 and 2 select pages 0 and 2, while 7 and -1 fall back to page 1 as data 1 does. The
  // picture number follows the page, 50280 plus the page, so both functions need the same
  // fallback.
  for (const Case& c : {Case{0, 0, 50280}, Case{1, 1, 50281}, Case{2, 2, 50282}, Case{7, 1, 50281}, Case{-1, 1, 50281}}) {
    EXPECT_EQ(zv::uifeat::PicturePageForTabData(c.data), c.page) << c.data;
    EXPECT_EQ(zv::uifeat::TabPictureForData(c.data), c.picture) << c.data;
  }
}

TEST(Panel3DTables, ModelWord) {
  // The rows fix the special cases: normally the second word is taken, but "ZV" there falls back
  // to the first word, and "Quel" is passed over for the word after it, or gives "VQ-" when
  // nothing follows. A single word is returned as it is, and null is treated like empty text.
  EXPECT_EQ(ModelWordOf("Morvade Printer 6200 ZV"), "Printer");
  EXPECT_EQ(ModelWordOf("Morvade ZV Universal"), "Morvade");
  EXPECT_EQ(ModelWordOf("Morvade Quel"), "VQ-");
  EXPECT_EQ(ModelWordOf("Morvade Quel C300"), "C300");
  EXPECT_EQ(ModelWordOf("Single"), "Single");
  EXPECT_EQ(ModelWordOf(""), "");
  EXPECT_EQ(ModelWordOf(nullptr), "");
}

// Builds a bottom-up bitmap in memory with a 14-byte file header, a 40-byte info header and zeroed
// pixels. The parameters let a test spoil one header field while the rest stays consistent. No
// palette is written, also not at 8 bits per pixel.
std::vector<BYTE> Bmp(LONG w, LONG h, WORD bpp = 24, DWORD off = 54) {
  // Bitmap rows are padded to four bytes. For w = 10 at 24 bits this is (240 + 31) / 32 = 8 words,
  // so 32 bytes instead of the 30 that the pixels need. A width of zero or less gives an empty
  // image.
  const DWORD stride = ((static_cast<DWORD>(w > 0 ? w : 0) * bpp + 31) / 32) * 4;
  // A negative height still gets its full pixel area, so in that row only the sign is unusual and
  // not the length of the data.
  const DWORD image = stride * static_cast<DWORD>(h > 0 ? h : -h);
  std::vector<BYTE> b(54 + image, 0);
  b[0] = 'B';
  b[1] = 'M';
  // Writes n bytes with the lowest one first, the byte order of bitmap headers, whatever the order
  // of the host.
  auto put = [&](size_t at, DWORD v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  put(2, static_cast<DWORD>(b.size()), 4);
  put(10, off, 4);
  put(14, 40, 4);
  put(18, static_cast<DWORD>(w), 4);
  put(22, static_cast<DWORD>(h), 4);
  put(26, 1, 2);
  put(28, bpp, 2);
  return b;
}

TEST(Panel3DTables, BitmapStreamCheck) {
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    size_t cut;  // bytes taken off the end
    bool ok;
  };
  // Bmp(10, 8) is 54 + 320 = 374 bytes long. An offset of 54 + 320 + 1 = 375 therefore lies past
  // the end, and cutting 320 bytes leaves the bare headers. The widths and heights of 191 and 201
  // are one more than the 190 by 200 limit passed below.
  const Case cases[] = {
      {"24-bit", Bmp(10, 8), 0, true},
      {"32-bit", Bmp(10, 8, 32), 0, true},
      {"8-bit", Bmp(10, 8, 8), 0, false},
      {"one byte short", Bmp(10, 8), 1, false},
      {"offset past the end", Bmp(10, 8, 24, 54 + 320 + 1), 0, false},
      {"offset inside the header", Bmp(10, 8, 24, 20), 0, false},
      {"zero width", Bmp(0, 8), 0, false},
      {"negative height", Bmp(10, -8), 0, false},
      {"wider than the area", Bmp(191, 8), 0, false},
      {"taller than the area", Bmp(10, 201), 0, false},
      {"headers only", Bmp(10, 8), 320, false},
  };
  for (const Case& c : cases) {
    zv::uifeat::BitmapStreamView v;
    // The cut is applied to the reported size only; the vector keeps its bytes. The check has to
    // go by the size it is told.
    EXPECT_EQ(CheckBitmapStream(c.bytes.data(), c.bytes.size() - c.cut, 190, 200, &v), c.ok) << c.what;
  }
  // A reported size above 64 MB is refused whatever the headers say.
  std::vector<BYTE> b = Bmp(10, 8);
  // The vector really holds 374 bytes, so the refusal has to come from the size itself, before any
  // byte near the claimed end is touched.
  EXPECT_FALSE(CheckBitmapStream(b.data(), 64u * 1024 * 1024 + 1, 190, 200, nullptr));
}

// ---- With the stand-in --------------------------------------------------------

TEST_F(Panel3DTest, TheSwitchesDecideTheModeAndTheRenderer) {
  // Each row gives the registry switches before the page is set up, then the expected mode, the
  // switches afterwards and the renderer number passed to RX3Da_CreateBmp.
  struct Case {
    const char* what;
    const char16_t* drawer;
    long long show, disable, rx3d;  // -1 missing
    DWORD mode;
    long long showAfter, disableAfter;
    const char* createBmp;  // null: not called
  };
  // Disable3D is an input that gets turned into Show3D: in each row it is gone afterwards, and
  // Show3D holds the final mode. A missing Show3D is filled in, a stored 5 is kept. Mode 2 creates
  // renderer 1, modes 1 and 5 create renderer 2, and mode 0 creates none.
  const Case cases[] = {
      {"first run", u"VQ3M84RE.DLL", -1, -1, -1, 1, 1, -1, "RX3Da_CreateBmp(2)"},
      {"first run, critical display driver", u"VQ3MCR84.DLL", -1, -1, -1, 2, 2, -1, "RX3Da_CreateBmp(1)"},
      {"first run, no check export", u"VQ3MNK84.DLL", -1, -1, -1, 2, 2, -1, "RX3Da_CreateBmp(1)"},
      {"Disable3D 1", u"VQ3M84RE.DLL", -1, 1, -1, 0, 0, -1, nullptr},
      {"Disable3D 0", u"VQ3M84RE.DLL", -1, 0, -1, 1, 1, -1, "RX3Da_CreateBmp(2)"},
      {"Show3D 0 and Disable3D 1", u"VQ3M84RE.DLL", 0, 1, -1, 0, 0, -1, nullptr},
      {"Show3D 5", u"VQ3M84RE.DLL", 5, -1, -1, 5, 5, -1, "RX3Da_CreateBmp(2)"},
      {"Show3D 2", u"VQ3M84RE.DLL", 2, -1, -1, 2, 2, -1, "RX3Da_CreateBmp(1)"},
      {"without RX3Da_SetAlert", u"VQ3MNA84.DLL", -1, -1, -1, 0, 0, -1, nullptr},
      {"RX3D_DLL 1 without the library", u"VQ3M84RE.DLL", -1, -1, 1, 0, 0, -1, nullptr},
  };
  for (const Case& c : cases) {
    // The binding writes Show3D itself, so the value left by one row would otherwise decide the
    // mode of the next and the "first run" rows would not be first runs.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
    if (c.show >= 0) SetShared(u"Show3D", static_cast<DWORD>(c.show));
    if (c.disable >= 0) SetShared(u"Disable3D", static_cast<DWORD>(c.disable));
    if (c.rx3d >= 0) SetShared(u"RX3D_DLL", static_cast<DWORD>(c.rx3d));
    m_log = nullptr;
    UsePrinter(c.drawer);
    {
      CPanel3D panel(pd.get());
      // Setting up the page succeeds even when 3-D ends up off; the mode, and not this return
      // value, tells whether a picture exists.
      EXPECT_EQ(panel.InitPicturePage(Page(), RECT{0, 0, 190, 400}), 1) << c.what;
      EXPECT_EQ(panel.Mode(), c.mode) << c.what;
      EXPECT_EQ(Shared(u"Show3D"), c.showAfter) << c.what;
      EXPECT_EQ(Shared(u"Disable3D"), c.disableAfter) << c.what;
      const auto bmp = Only(Calls(), {"RX3Da_CreateBmp"});
      if (c.createBmp) {
        // The count is asserted before the element is read, because an empty list has no bmp[0].
        ASSERT_EQ(bmp.size(), 1u) << c.what;
        EXPECT_EQ(bmp[0], c.createBmp) << c.what;
        EXPECT_NE(panel.MediaPicture(), nullptr) << c.what;
      } else {
        EXPECT_TRUE(bmp.empty()) << c.what;
        EXPECT_EQ(panel.MediaPicture(), nullptr) << c.what;
      }
    }
  }
}

// The panel's list with one export missing at each place in turn: the
// binding stops there (those before stay bound, none after), turns 3-D off
// and draws nothing.
TEST_F(Panel3DTest, EachMissingExportTurnsThreeDOff) {
  // The order of the names is part of the test: the binding goes through the list from front to
  // back, and the check on the slots below relies on it.
  static const char* const kNames[] = {"RX3Da_Create",       "RX3Da_SetPicture",   "RX3Da_SetHighlight",
                                       "RX3Da_SetColor",     "RX3Da_SetOption",    "RX3Da_ShowLeftSide",
                                       "RX3Da_SetDistance",  "RX3Da_GetBitmapStream", "RX3Da_CreateBmp",
                                       "RX3Da_SetDataPath",  "RX3Da_SetAlert"};
  UsePrinter(u"VQ3M84RE.DLL");
  for (size_t missing = 0; missing < 11; ++missing) {
    // A failed round leaves Show3D at 0, which alone would keep 3-D off. Without this reset the
    // later rounds would pass without trying to bind anything.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
    ClearLog();
    // The slots start as null, so a value that is not null afterwards proves that this entry was
    // bound in this round.
    FARPROC slots[11] = {};
    zv::view3d::EntryPoint list[11];
    // Only the name is replaced; the slot address stays. The binding therefore meets a list of the
    // usual length with one export that cannot be found.
    for (size_t i = 0; i < 11; ++i) list[i] = {i == missing ? "RX3Da_NotThere" : kNames[i], &slots[i]};
    bool cacheRead = false;
    // The callback stands for reading the cache. It must not run when binding fails, since there
    // is then no drawer to use the values.
    zv::uifeat::CView3DBinding binding(pd.get(), list, 11, [&] { cacheRead = true; });
    binding.Load3DLibrary();
    EXPECT_EQ(binding.Mode(), 0u) << kNames[missing];
    EXPECT_EQ(Shared(u"Show3D"), 0) << kNames[missing];
    EXPECT_FALSE(cacheRead) << kNames[missing];
    // With missing = 3, slots 0 to 2 are set and slots 3 to 10 stay null, although the names after
    // the missing one do exist in the drawer.
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(slots[i] != nullptr, i < missing) << kNames[missing] << " " << i;
    EXPECT_TRUE(Only(Calls(), {"RX3Da_CreateBmp"}).empty()) << kNames[missing];
  }
  // The whole list binds.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
  FARPROC slots[11] = {};
  zv::view3d::EntryPoint list[11];
  for (size_t i = 0; i < 11; ++i) list[i] = {kNames[i], &slots[i]};
  // No callback is given here, so the binding has to work without one. Mode 1 is the value of a
  // first run with a complete drawer.
  zv::uifeat::CView3DBinding binding(pd.get(), list, 11);
  binding.Load3DLibrary();
  EXPECT_EQ(binding.Mode(), 1u);
  for (FARPROC p : slots) EXPECT_NE(p, nullptr);
}

TEST(Panel3DNames, OnlyPlainFileNames) {
  using zv::uifeat::IsPlainFileName;
  // A plain name has no slash of either kind, no drive colon and no double dot. The dots are
  // refused anywhere, so "x..dll" fails although it is not a step to a parent folder. Empty and
  // null names are refused too.
  EXPECT_TRUE(IsPlainFileName("VQ3M84RE.DLL"));
  EXPECT_TRUE(IsPlainFileName("PrinterMedia1.bmp"));
  for (const char* bad : {"", "..\\x.dll", "a/b.dll", "a\\b.dll", "C:x.dll", "x..dll"})
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  EXPECT_FALSE(IsPlainFileName(nullptr));
}

TEST_F(Panel3DTest, TheRecordedCallSequenceAndPictureSizes) {
  struct Case {
    RECT area;
    const char* stream;
  };
  // A tall area, a wide one and one that does not start at the origin all lead to the same request
  // of 190 by 200.
  for (const Case& c : {Case{{0, 0, 190, 400}, "RX3Da_GetBitmapStream(190,200,null,0)"},
                        Case{{0, 0, 400, 200}, "RX3Da_GetBitmapStream(190,200,null,0)"},
                        Case{{10, 10, 210, 210}, "RX3Da_GetBitmapStream(190,200,null,0)"}}) {
    // The user settings of the previous round are dropped, so each area is handled as on a first
    // start.
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
    UsePrinter(u"VQ3M84RE.DLL");
    // Device class 2, model family 7 (left side, 2.0); colour picture variant.
    UseHeader((2u << 5) | (7u << 9), 1u << 27);
    pd->setup.dwInstalledOptions = 0;
    // Source 14 has mask 1 on any model in the highlight table, which gives the
    // RX3Da_SetHighlight(null,0,1) in the list below: previous mask 0, new mask 1.
    UseSource(14);
    CPanel3D panel(pd.get(), RGB(10, 20, 30));
    ASSERT_EQ(panel.InitPicturePage(Page(), c.area), 1);
    const std::string folder = panel.Binding().DriverFolder();
    // The display driver check comes first because its answer picks the renderer for
    // RX3Da_CreateBmp. The background RGB(10, 20, 30) is logged as 0x1E140A, since a COLORREF
    // keeps red in the lowest byte. The left side and the distance 2.00 are the table's row for
    // class 2 family 7.
    const std::vector<std::string> want = {
        "RX3Da_CheckDisplayDriver(null)",
        "RX3Da_CreateBmp(2)",
        "RX3Da_SetDataPath(null," + folder + ")",
        "RX3Da_SetPicture(null,2,7,0x0,1)",
        "RX3Da_SetColor(null,1,0x1E140A)",
        "RX3Da_SetColor(null,2,0xB4E119)",
        "RX3Da_ShowLeftSide(null)",
        "RX3Da_SetDistance(null,2.00)",
        "RX3Da_SetOption(null,16)",
        "RX3Da_SetHighlight(null,0,1)",
        c.stream,
    };
    const std::vector<std::string> calls = Calls();
    // One call more than the list is needed: the stream is fetched twice, first with a null buffer
    // to learn its size, then with a buffer of that size.
    ASSERT_GE(calls.size(), want.size() + 1);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(calls[i], want[i]) << i;
    // A search that may match only at position 0 is a test for a prefix. The rest of the text,
    // with the buffer size, is left open.
    EXPECT_EQ(calls[want.size()].rfind("RX3Da_GetBitmapStream(190,200,buffer,", 0), 0u) << calls[want.size()];
    // The picture is 190 x 200 pixels.
    zv::uifeat::BitmapStreamView v;
    ASSERT_TRUE(CheckBitmapStream(panel.MediaPicture(), panel.MediaPictureSize(), 190, 200, &v));
    EXPECT_EQ(v.lWidth, 190);
    EXPECT_EQ(v.lHeight, 200);
    // The next highlight passes the mask sent before.
    EXPECT_TRUE(panel.Highlight3DPaperSource(268));
    // The drawer is told the old mask as well as the new one. Source 14 left mask 1 and code 268
    // has mask 2, hence (1,2).
    EXPECT_EQ(Only(Calls(), {"RX3Da_SetHighlight"}).back(), "RX3Da_SetHighlight(null,1,2)");
    // Code 256 is not in the highlight table, so the call reports false.
    EXPECT_FALSE(panel.Highlight3DPaperSource(256));
  }
}

TEST_F(Panel3DTest, DistanceAndHighlightRowsThroughTheLog) {
  UsePrinter(u"VQ3M84RE.DLL");
  struct Case {
    DWORD c, f;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {1, 8, {}},
      {2, 7, {"RX3Da_ShowLeftSide(null)", "RX3Da_SetDistance(null,2.00)"}},
      {1, 18, {"RX3Da_SetDistance(null,2.80)"}},
      {3, 61, {"RX3Da_SetDistance(null,3.00)"}},
  };
  for (const Case& k : cases) {
    UseModel(k.c, k.f);
    CPanel3D panel(pd.get());
    ASSERT_EQ(panel.InitPicturePage(Page(), RECT{0, 0, 100, 100}), 1);
    // Setting up the page has already sent a distance. Clearing the log leaves only what the
    // direct call below sends.
    ClearLog();
    // The return value tells whether the table has the pair. Class 1 family 8 has no entry, so it
    // returns false and sends neither call.
    EXPECT_EQ(panel.Set3DViewDistance(), !k.calls.empty()) << k.c << "/" << k.f;
    EXPECT_EQ(Only(Calls(), {"RX3Da_ShowLeftSide", "RX3Da_SetDistance"}), k.calls) << k.c << "/" << k.f;
  }
  // Code 257 on class 1 family 18 with neither option: no call, true.
  UseSource(14);
  UseHeader((1u << 5) | (2u << 9) | (1u << 17));
  {
    CPanel3D panel(pd.get());
    ASSERT_EQ(panel.InitPicturePage(Page(), RECT{0, 0, 100, 100}), 1);
    // The page setup has already highlighted source 14, so the first call logged below starts from
    // mask 1.
    EXPECT_EQ(panel.LastHighlight(), 1u);
    ClearLog();
    // Code 7 has the real mask 0, so the drawer is called to take the highlight away, (1,0). That
    // 0 is then remembered and becomes the old mask for source 14, (0,1), and its 1 the old mask
    // for 268, (1,2).
    EXPECT_TRUE(panel.Highlight3DPaperSource(7));
    EXPECT_TRUE(panel.Highlight3DPaperSource(14));
    EXPECT_TRUE(panel.Highlight3DPaperSource(268));
    EXPECT_EQ(Only(Calls(), {"RX3Da_SetHighlight"}),
              (std::vector<std::string>{"RX3Da_SetHighlight(null,1,0)", "RX3Da_SetHighlight(null,0,1)",
                                        "RX3Da_SetHighlight(null,1,2)"}));
  }
}

TEST_F(Panel3DTest, AnEmptyHighlightCellKeepsThePreviousMask) {
  UsePrinter(u"VQ3M84RE.DLL");
  UseSource(14);
  // Device class 1, model family 18 by the word at 250 (bit 30 of 198).
  image = mdtest::ModelImage();
  // AddHeader returns the place of the new header in the image, and the field offsets that follow
  // count from there.
  const size_t h = image.AddHeader();
  image.Put<DWORD>(h + 194, 1u << 5);
  image.Put<DWORD>(h + 198, 1u << 30);
  image.Put<WORD>(h + 250, 18);
  pd->UseImage(image);
  pd->setup.dwInstalledOptions = 0;
  CPanel3D panel(pd.get());
  ASSERT_EQ(panel.InitPicturePage(Page(), RECT{0, 0, 100, 100}), 1);
  // Makes sure the family was taken from the word at 250. With another family code 257 could have
  // a mask of its own, such as 8 for class 1 family 1, and the test would miss the empty cell.
  ASSERT_EQ(panel.Binding().ModelFamily(), 18u);
  ClearLog();
  // With no option installed, code 257 has nothing to highlight on this model. That counts as
  // handled, so the result is true, but no call is made and mask 1 stays, matching what the drawer
  // still shows.
  EXPECT_TRUE(panel.Highlight3DPaperSource(257));
  EXPECT_TRUE(Only(Calls(), {"RX3Da_SetHighlight"}).empty());
  EXPECT_EQ(panel.LastHighlight(), 1u);
}

TEST_F(Panel3DTest, CacheValuesAreWrittenOnceAndTheFileHoldsThePicture) {
  UsePrinter(u"VQ3M84RE.DLL");
  UseSource(14);
  const std::u16string cache = zvtest::DriverFolderFile(u"Panel3DMedia1.bmp");
  std::error_code ec;
  // Removes a file left by an earlier test, so the bytes read back below were written here. The
  // error code overload does not throw when there is nothing to remove.
  std::filesystem::remove_all(zv::fs::ToHostPath(cache), ec);
  {
    CPanel3D panel(pd.get());
    ASSERT_EQ(panel.InitPicturePage(Page(), RECT{0, 0, 190, 400}), 1);
    ASSERT_NE(panel.MediaPicture(), nullptr);
    EXPECT_FALSE(panel.CacheDisabled());
    EXPECT_EQ(UserDword("Media3DBmpSize"), static_cast<long long>(panel.MediaPictureSize()));
    // Despite its name the value holds the paper source code, not the mask sent to the drawer.
    EXPECT_EQ(UserDword("Media3DHighLight"), static_cast<long long>(panel.CurrentPaperSource()));
    WCHAR name[260] = {};
    // The size is in bytes: 260 characters of two bytes each.
    DWORD cb = 520;
    ASSERT_TRUE(pd->GetUserReg("Media3DBmpName", name, &cb));
    EXPECT_EQ(std::u16string(name), cache);
    std::ifstream in(zv::fs::ToHostPath(cache), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The lengths are compared first because memcmp below reads that many bytes from both buffers.
    ASSERT_EQ(bytes.size(), panel.MediaPictureSize());
    EXPECT_EQ(std::memcmp(bytes.data(), panel.MediaPicture(), bytes.size()), 0);
  }
  // The updates render and show the picture again but save nothing.
  CPanel3D panel(pd.get());
  ASSERT_EQ(panel.InitPicturePage(Page(), RECT{0, 0, 190, 400}), 1);
  // The setup has just stored these values. With them deleted, a save by either update would bring
  // them back and show in the last two checks.
  ASSERT_TRUE(pd->DeleteUserReg("Media3DBmpSize"));
  ASSERT_TRUE(pd->DeleteUserReg("Media3DHighLight"));
  // Source 268 has mask 2, different from the 1 of source 14, so LastHighlight proves that the
  // update took the new source.
  UseSource(268);
  panel.UpdateMediaSource3D();
  panel.UpdatePaperSource3D();
  EXPECT_EQ(panel.LastHighlight(), 2u);
  EXPECT_EQ(panel.ShownPicture(), panel.MediaPicture());
  EXPECT_EQ(UserDword("Media3DBmpSize"), -1);
  EXPECT_EQ(UserDword("Media3DHighLight"), -1);
}

TEST_F(Panel3DTest, CacheValuesAreDeletedWhenTheFileCannotBeMade) {
  UsePrinter(u"VQ3M84RE.DLL");
  UseSource(14);
  const std::u16string cache = zvtest::DriverFolderFile(u"Panel3DMedia1.bmp");
  std::error_code ec;
  std::filesystem::remove_all(zv::fs::ToHostPath(cache), ec);
  // A folder in the file's place: the name is new, the file cannot be written.
  std::filesystem::create_directories(std::filesystem::path(zv::fs::ToHostPath(cache)) / "x", ec);
  // The inner folder "x" keeps the outer one from being empty, so a plain file delete cannot clear
  // the way for the cache file.
  ASSERT_FALSE(ec);
  {
    CPanel3D panel(pd.get());
    ASSERT_EQ(panel.InitPicturePage(Page(), RECT{0, 0, 190, 400}), 1);
    ASSERT_NE(panel.MediaPicture(), nullptr);
    // The size and options describe a file that does not exist and must not stay, or a later start
    // could take them for a usable cache. The source value does not depend on the file and is
    // kept.
    EXPECT_EQ(UserDword("Media3DBmpSize"), -1);
    EXPECT_EQ(UserDword("Media3DOptions"), -1);
    EXPECT_NE(UserDword("Media3DHighLight"), -1);
  }
  // The blocking folder is removed again, since other tests write their cache under the same name.
  std::filesystem::remove_all(zv::fs::ToHostPath(cache), ec);
}

TEST_F(Panel3DTest, AStoredNameOutsideTheDriverFolderIsNeverWritten) {
  UsePrinter(u"VQ3M84RE.DLL");
  const std::filesystem::path outside = std::filesystem::temp_directory_path() / "panel3d_outside.bmp";
  std::error_code ec;
  std::filesystem::remove(outside, ec);
  const std::string text = outside.string();
  // Widens the path byte by byte, which is right for plain ASCII paths.
  std::u16string wide(text.begin(), text.end());
  // The registry size is in bytes and includes the closing zero, hence (length + 1) * 2.
  ASSERT_TRUE(pd->SetUserReg("Media3DBmpName", wide.c_str(), REG_SZ, static_cast<DWORD>((wide.size() + 1) * 2)));
  const DWORD one = 1;
  ASSERT_TRUE(pd->SetUserReg("Media3DOptions", &one, REG_DWORD, 4));
  // Name, options and size are all present now, so the stored entry is not passed over merely for
  // lacking a value.
  ASSERT_TRUE(pd->SetUserReg("Media3DBmpSize", &one, REG_DWORD, 4));
  {
    CPanel3D panel(pd.get());
    ASSERT_EQ(panel.InitPicturePage(Page(), RECT{0, 0, 190, 400}), 1);
    // The stored name is replaced by one that begins with the driver folder; the panel does not
    // simply go without a name.
    EXPECT_EQ(std::string(panel.CacheFileName()).rfind(panel.Binding().DriverFolder(), 0), 0u)
        << panel.CacheFileName();
  }
  EXPECT_FALSE(std::filesystem::exists(outside));
}


// A cache file name over 128 characters is not cut into the name of
// another file: the picture is made, the cache is off and nothing is
// stored or written.
TEST_F(Panel3DTest, ACacheNameOverTheLimitTurnsTheCacheOff) {
  const std::u16string word(130, u'L');
  // The long word stands second because that is the word ModelWordOf takes. It has 130 characters,
  // so the file name is over the limit before any ending is added.
  const std::u16string driver = u"Morvade " + word + u" Test";
  UsePrinter(u"VQ3M84RE.DLL", driver.c_str());
  UseSource(14);
  {
    CPanel3D panel(pd.get());
    ASSERT_EQ(panel.InitPicturePage(Page(), RECT{0, 0, 190, 400}), 1);
    EXPECT_NE(panel.MediaPicture(), nullptr);
    EXPECT_TRUE(panel.CacheDisabled());
    // The name is left empty instead of shortened, so no later step can find a path to write to.
    EXPECT_STREQ(panel.CacheFileName(), "");
  }
  WCHAR name[260] = {};
  DWORD cb = 520;
  EXPECT_FALSE(pd->GetUserReg("Media3DBmpName", name, &cb));
  for (const char* value : {"Media3DOptions", "Media3DBmpSize", "Media3DHighLight"}) EXPECT_EQ(UserDword(value), -1) << value;
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(zv::fs::ToHostPath(zvtest::DriverFolderFile(u"x"))).parent_path();
  // A shortened name would still begin with the letters L, so the prefix finds it wherever it was
  // cut. If the folder cannot be opened, the error code makes the loop run zero times.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    EXPECT_NE(entry.path().filename().string().rfind("LLLL", 0), 0u) << entry.path();
}

TEST_F(Panel3DTest, ADamagedStreamIsNotDrawn) {
  struct Case {
    const char16_t* drawer;
    bool drawn;
  };
  for (const Case& c : {Case{u"VQ3M84RE.DLL", true}, Case{u"VQ3MDM84.DLL", false}}) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
    UsePrinter(c.drawer);
    // Source 14 highlights a part: the stand-in paints the middle of its
    // picture in colour 2; the page's fill is the background colour.
    UseSource(14);
    CPanel3D panel(pd.get(), RGB(200, 10, 10));
    ASSERT_EQ(panel.InitPicturePage(Page(), RECT{0, 0, 190, 400}), 1);
    // The picture buffer is filled for the damaged drawer as well. The stream is rejected when it
    // is painted, not when it is fetched.
    ASSERT_NE(panel.MediaPicture(), nullptr);
    // The point (95, 100) is the middle of the 190 by 200 picture, where the highlight colour lies
    // when the stream is drawn.
    const COLORREF px = PaintAndRead(panel, 95, 100, c.drawn ? "device-media-picture" : "device-damaged-stream");
    EXPECT_EQ(px, c.drawn ? CPanel3D::kSecondColour : RGB(200, 10, 10)) << c.drawn;
  }
}

TEST_F(Panel3DTest, WithoutThreeDThePageShowsTheNo3DPicture) {
  SetShared(u"Show3D", 0);
  UsePrinter(u"VQ3M84RE.DLL");
  CPanel3D panel(pd.get(), RGB(200, 10, 10));
  ASSERT_EQ(panel.InitPicturePage(Page(), RECT{0, 0, 190, 400}), 1);
  EXPECT_EQ(panel.Mode(), 0u);
  EXPECT_TRUE(Only(Calls(), {"RX3Da_CreateBmp", "RX3Da_GetBitmapStream"}).empty());
  // Without a picture control the no-3-D picture covers the picture area in black.
  EXPECT_EQ(PaintAndRead(panel, 5, 5, "device-no-3d"), 0u);
  // PaintDevicePage paints only while page 0 is selected; on page 1 it returns 0 and leaves the
  // device context to others.
  panel.SetPicturePage(1);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(panel.PaintDevicePage(screen), 0);
  ReleaseDC(nullptr, screen);
}

// On a window the no-3-D picture covers the area it is given at each paint,
// a wider one after a narrower one, and nothing beside it.
TEST_F(Panel3DTest, OnAWindowTheNo3DPictureCoversTheAreaOfEachPaint) {
  SetShared(u"Show3D", 0);
  UsePrinter(u"VQ3M84RE.DLL");
  CPanel3D panel(pd.get(), RGB(200, 10, 10));
  HWND hPage = Page();
  // The same panel and window serve all four widths: wider, the same again, then narrower. A
  // picture kept at the size of an earlier paint would fail at one of the changes.
  for (const LONG right : {190, 300, 300, 120}) {
    ASSERT_EQ(panel.InitPicturePage(hPage, RECT{0, 0, right, 400}), 1);
    ASSERT_EQ(panel.Mode(), 0u);
    HDC hdc = GetDC(hPage);
    ASSERT_NE(hdc, nullptr);
    // White is the opposite of the black picture, so any pixel the paint did not reach can be told
    // apart.
    PatBlt(hdc, 0, 0, 600, 600, WHITENESS);
    EXPECT_EQ(panel.PaintDevicePage(hdc), 1);
    ReleaseDC(hPage, hdc);
    std::vector<uint32_t> pixels;
    int cx = 0, cy = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(hPage, false, &pixels, &cx, &cy));
    ASSERT_EQ(cx, 600);
    // The pixels lie row after row, so the index is y * cx + x. The mask drops the top byte, which
    // is not part of the colour.
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(cx) + x] & 0xFFFFFFu; };
    // The points lie close to the edges on both sides. For a right edge of 190, x = 187 must be
    // black and x = 193 white; y = 395 and 405 do the same for the bottom edge at 400.
    EXPECT_EQ(at(right - 3, 5), 0u) << right;
    EXPECT_EQ(at(right - 3, 395), 0u) << right;
    EXPECT_EQ(at(right + 3, 5), 0xFFFFFFu) << right;
    EXPECT_EQ(at(5, 405), 0xFFFFFFu) << right;
  }
}

TEST_F(Panel3DTest, WithoutAModuleManagerTheModeIsZero) {
  // Plain printer data without the fixture's UsePrinter setup, so there is nothing through which a
  // drawer could be loaded.
  mdtest::CTestPrinterData bare;
  CPanel3D panel(&bare);
  EXPECT_EQ(panel.InitPicturePage(Page(), RECT{0, 0, 190, 400}), 1);
  EXPECT_EQ(panel.Mode(), 0u);
  // Unlike a failed binding, this path leaves the switch unwritten, so a later start with a module
  // manager still counts as a first run.
  EXPECT_EQ(Shared(u"Show3D"), -1);
  EXPECT_EQ(panel.MediaPicture(), nullptr);
}

TEST_F(Panel3DTest, WithoutAPageWindowNothingIsLoaded) {
  UsePrinter(u"VQ3M84RE.DLL");
  CPanel3D panel(pd.get());
  // The missing window is noticed before any drawer call or registry write, and the result is 0
  // instead of 1.
  EXPECT_EQ(panel.InitPicturePage(nullptr, RECT{0, 0, 190, 400}), 0);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(Shared(u"Show3D"), -1);
}

}  // namespace

// ---- Output-picture rectangle and the environment picture ---------------------------

TEST(Panel3DTables, OutputPictureIsCutToNineteenTwentiethsOfTheAreaHeight) {
  struct Case {
    RECT area, fitted;
  };
  // The limit t is 19/20 of the height, not of the bottom coordinate: the third area runs from 20
  // to 220, so its height is 200 and t is 190, the same as its width. The left and top edges stay
  // where they are.
  const Case cases[] = {
      {{0, 0, 190, 400}, {0, 0, 190, 380}},     // narrower: the height is cut to t = 380
      {{0, 0, 400, 200}, {0, 0, 190, 200}},     // wider: the width is cut to t = 190
      {{10, 20, 200, 220}, {10, 20, 200, 220}},  // width equal to t: unchanged
      {{5, 5, 5, 5}, {5, 5, 5, 5}},              // empty area
  };
  for (const Case& c : cases) {
    const RECT r = zv::uifeat::FitOutputPicture(c.area);
    EXPECT_EQ(r.left, c.fitted.left);
    EXPECT_EQ(r.top, c.fitted.top);
    EXPECT_EQ(r.right, c.fitted.right) << c.area.right << "x" << c.area.bottom;
    EXPECT_EQ(r.bottom, c.fitted.bottom) << c.area.right << "x" << c.area.bottom;
  }
}

TEST_F(Panel3DTest, EnvironmentPictureIsMadeOnceWithTheModelsAlert) {
  struct Case {
    WORD wModelNumber;
    const char* alert;
  };
  const std::u16string file = zvtest::DriverFolderFile(u"Panel3DEnvMode.bmp");
  std::error_code ec;
  for (const Case& c : {Case{33, "RX3Da_SetAlert(null,60001)"}, Case{38, "RX3Da_SetAlert(null,40034)"},
                        Case{12, "RX3Da_SetAlert(null,0)"}}) {
    // The picture is made only while its file is absent, so the file of the previous model has to
    // go first.
    std::filesystem::remove_all(zv::fs::ToHostPath(file), ec);
    UsePrinter(u"VQ3M84RE.DLL");
    UseHeader((1u << 5) | (3u << 9), 0, 0, 0, c.wModelNumber);
    UseSource(14);
    CPanel3D panel(pd.get());
    ASSERT_EQ(panel.InitPicturePage(Page(), RECT{0, 0, 190, 400}), 1);
    // (Clearing the log would drop the drawer's view: the calls are taken
    // from the end of the log instead.)
    const size_t nBefore = Calls().size();
    ASSERT_TRUE(panel.PrepareEnvironmentPicture()) << c.wModelNumber;
    const std::vector<std::string> all = Calls();
    const std::vector<std::string> calls(all.begin() + static_cast<std::ptrdiff_t>(nBefore), all.end());
    const auto alerts = Only(calls, {"RX3Da_SetAlert"});
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], c.alert);
    const auto streams = Only(calls, {"RX3Da_GetBitmapStream"});
    // As for the media picture, one call asks for the size and one fills the buffer, here at 200
    // by 200.
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0], "RX3Da_GetBitmapStream(200,200,null,0)");
    // The file holds the 200 x 200 picture, which is now the media picture.
    std::ifstream in(zv::fs::ToHostPath(file), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The environment picture has taken the place of the 190 by 200 media picture in the panel, so
    // the file is compared with the panel's current size.
    ASSERT_EQ(bytes.size(), panel.MediaPictureSize());
    zv::uifeat::BitmapStreamView v;
    ASSERT_TRUE(CheckBitmapStream(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), 200, 200, &v));
    EXPECT_EQ(v.lWidth, 200);
    // The name is kept in the printer data (not a client of a shared printer).
    WCHAR name[260] = {};
    DWORD cb = sizeof(name);
    ASSERT_TRUE(pd->GetPrinterRegData("EnvMode3DBmpName", name, &cb));
    EXPECT_EQ(std::u16string(name), file);
    // Once the file is there nothing is made again.
    const size_t nStreams = Only(Calls(), {"RX3Da_GetBitmapStream"}).size();
    // False here means that nothing new was made, not that an error occurred. The unchanged number
    // of stream calls confirms that the drawer was not asked again.
    EXPECT_FALSE(panel.PrepareEnvironmentPicture());
    EXPECT_EQ(Only(Calls(), {"RX3Da_GetBitmapStream"}).size(), nStreams);
  }
  std::filesystem::remove_all(zv::fs::ToHostPath(file), ec);
}

// ---- With the 3-D device view library -----------------------------------------

// With "RX3D_DLL" 1 the panel binds the library built from Utility/view3d
// (no stand-in in the way) and shows its drawing of the demo device's model
// file for device class 1, model family 3: the background colour the panel
// sets around a shaded device of many colours.
TEST_F(Panel3DTest, WithRx3dDllTheLibraryDrawsTheDevice) {
  InstallDeviceView(u"VQ310310.dat");
  SetShared(u"RX3D_DLL", 1);
  UsePrinter(u"VQ3D84RE.DLL");
  pd->setup.dwInstalledOptions = 0;
  UseSource(14);
  constexpr COLORREF kBackground = RGB(0x62, 0x97, 0xC1);
  CPanel3D panel(pd.get(), kBackground);
  ASSERT_EQ(panel.InitPicturePage(Page(), RECT{0, 0, 190, 400}), 1);
  EXPECT_NE(panel.Mode(), 0u);
  ASSERT_NE(panel.MediaPicture(), nullptr);
  const std::vector<uint32_t> pixels = uifeattest::StreamPixels(panel.MediaPicture(), panel.MediaPictureSize());
  ASSERT_EQ(pixels.size(), 190u * 200u);
  // The same colour as kBackground in the order red, green, blue, which the decoded pixels use;
  // the COLORREF itself holds it the other way round as 0xC19762.
  const uint32_t background = 0x6297C1u;
  EXPECT_EQ(pixels.front(), background) << "a corner";
  std::set<uint32_t> colours(pixels.begin(), pixels.end());
  const auto device = std::count_if(pixels.begin(), pixels.end(), [&](uint32_t c) { return c != background; });
  // The picture has 190 * 200 = 38000 pixels, so more than 3800 must differ from the background.
  EXPECT_GT(device, static_cast<std::ptrdiff_t>(pixels.size() / 10)) << "the device is drawn";
  // The background is one of the colours counted, so the device itself must show at least six.
  EXPECT_GT(colours.size(), 6u) << "shaded, not flat";
  // Painted on the page.
  EXPECT_NE(PaintAndRead(panel, 95, 100, "device-real-3d"), CLR_INVALID);
  // The other tests find neither.
  for (const char16_t* file : {u"VQ310310.dat", u"VQ3D84RE.DLL"})
    std::remove(zv::fs::ToHostPath(zvtest::DriverFolderFile(file)).string().c_str());
}
