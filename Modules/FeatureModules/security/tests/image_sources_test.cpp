// The pictures a security package takes from files: the watermark image of
// a ".bmp" or, through the image editor, a ".mie", the tiled ".bgp"
// background, the editor's binding, and files whose headers promise more
// than they hold.
#include "security/security_image_sources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "module_library_test_support.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "security/mie_edit_if.h"
#include "security_block_support.h"

namespace {

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Security Laser", u"VQSP84RE.DLL",
                                            ZV_MODULE_DIR, "FeatureSet"};

void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}

// A bitmap file: headers, for depths up to 8 a palette of 2^(planes x bits)
// entries (the first one black unless firstWhite), then the pixel bytes.
std::string PictureFile(int32_t width, int32_t height, const std::string& pixels, uint16_t bits = 1,
                        uint16_t planes = 1, bool firstWhite = false, uint32_t pixelOffset = 0) {
  std::string s(54, '\0');
  s[0] = 'B';
  s[1] = 'M';
  Put32(s, 14, 40);
  Put32(s, 18, static_cast<uint32_t>(width));
  Put32(s, 22, static_cast<uint32_t>(height));
  Put16(s, 26, planes);
  Put16(s, 28, bits);
  if (bits <= 8) {
    const size_t entries = size_t{1} << (planes * bits);
    for (size_t i = 0; i < entries; ++i) {
      const char v = (i == 0) == firstWhite ? '\xFF' : '\0';
      s += std::string{v, v, v, '\0'};
    }
  }
  Put32(s, 10, pixelOffset ? pixelOffset : static_cast<uint32_t>(s.size()));
  Put32(s, 2, static_cast<uint32_t>(s.size() + pixels.size()));
  return s + pixels;
}

// Rows of a one-bit picture, bottom-up in file order, from the top row down
// as the test writes them: each row given as its padded bytes.
std::string Rows(const std::vector<std::string>& topDown) {
  std::string s;
  for (auto it = topDown.rbegin(); it != topDown.rend(); ++it) s += *it;
  return s;
}

class ImageSourcesTest : public zvtest::ModuleLibraryTest {
 protected:
  ImageSourcesTest() : ModuleLibraryTest(kSetup) {}
  void SetUp() override {
    ModuleLibraryTest::SetUp();
    pd.pMgr = &*mgr_;
    pd.folder = mdtest::DriverFolder();
    zv::msgbox::Clear();
  }
  void TearDown() override {
    FreeSecurityImage(&image);
    ModuleLibraryTest::TearDown();
  }
  std::u16string Write(const std::u16string& name, const std::string& bytes) {
    const std::u16string path = pd.folder + name;
    mdtest::WriteFile(path, bytes);
    return path;
  }
  void PlaceEditor(const char* builtDir) { ASSERT_TRUE(zvtest::CopyBuiltModule(builtDir, u"VQIEDIT.DLL")); }
  void RemoveEditor() {
    std::error_code ec;
    std::filesystem::remove(mdtest::HostOf(pd.folder + u"VQIEDIT.DLL"), ec);
  }
  std::vector<std::u16string> Messages() {
    std::vector<std::u16string> texts;
    for (const auto& r : zv::msgbox::Shown()) texts.push_back(r.text);
    return texts;
  }

  sectest::SecurityPrinterData pd;
  SecurityImage image;
};

bool ImageIsClear(const SecurityImage& i) {
  return !i.pImageBits && !i.cbImageBits && !i.nImageWidth && !i.nImageHeight && !i.nImageStride && !i.nImageRows;
}

// One-bit 33 x 3 picture: 8 bytes a row.
const std::string kRows33x3 = Rows({std::string("\x81\x42\x24\x18\x80\0\0\0", 8), std::string(8, '\x55'),
                                    std::string("\xFF\0\0\0\0\0\0\x01", 8)});

TEST_F(ImageSourcesTest, ImageFilesLoadOrFailAsTheirHeadersAndBytesSay) {
  const std::u16string kBadFormat = u"Invalid image file format. Please specify another file.";
  struct Case {
    const char* what;
    std::u16string name;
    std::string bytes;  // "<none>": no file
    bool result;
    bool loaded;
    std::u16string message;  // empty: none
  };
  const std::vector<Case> cases = {
      {"one-bit .bmp", u"a.bmp", PictureFile(33, 3, kRows33x3), true, true, u""},
      {"extension in capitals loads nothing", u"b.BMP", PictureFile(33, 3, kRows33x3), true, false, u""},
      {"other extension loads nothing", u"c.png", PictureFile(33, 3, kRows33x3), true, false, u""},
      {"empty file loads nothing", u"d.bmp", "", true, false, u""},
      {"24-bit", u"e.bmp", PictureFile(2, 2, std::string(16, '\0'), 24), false, false, kBadFormat},
      {"two planes", u"f.bmp", PictureFile(33, 3, kRows33x3, 1, 2), false, false, kBadFormat},
      {"pixels fewer than the rows", u"g.bmp", PictureFile(33, 3, kRows33x3.substr(0, 23)), false, false,
       kBadFormat},
      {"negative height", u"h.bmp", PictureFile(33, -3, kRows33x3), false, false, kBadFormat},
      {"width 0", u"i.bmp", PictureFile(0, 3, kRows33x3), false, false, kBadFormat},
      {"height 0", u"j.bmp", PictureFile(33, 0, kRows33x3), false, false, kBadFormat},
      {"width above 32767", u"k.bmp", PictureFile(32768, 1, std::string(4096, '\0')), false, false, kBadFormat},
      {"height above 32767", u"l.bmp", PictureFile(1, 32768, std::string(4 * 32768, '\0')), false, false,
       kBadFormat},
      {"width and height that overflow 32 bits", u"m.bmp", PictureFile(-1, 65537, kRows33x3), false, false,
       kBadFormat},
      {"headers cut short", u"n.bmp", PictureFile(33, 3, kRows33x3).substr(0, 58), false, false, kBadFormat},
      {"missing file", u"none.bmp", "<none>", false, false,
       u"Specified image file was not found. Printing will be aborted."},
      {"empty name", u"", "<none>", false, false, u"Please enter an image filename."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zv::msgbox::Clear();
    const std::u16string path = c.bytes == "<none>" ? (c.name.empty() ? u"" : pd.folder + c.name) : Write(c.name, c.bytes);
    // Fields of an earlier picture are always replaced.
    image.pImageBits = new BYTE[4];
    image.cbImageBits = 4;
    image.nImageWidth = 7;
    EXPECT_EQ(LoadSecurityImage(&pd, path.c_str(), true, &image), c.result);
    if (c.loaded) {
      ASSERT_NE(image.pImageBits, nullptr);
      EXPECT_EQ(image.cbImageBits, 24u);
      EXPECT_EQ(image.nImageWidth, 33);
      EXPECT_EQ(image.nImageHeight, 3);
      EXPECT_EQ(image.nImageStride, 64);
      EXPECT_EQ(image.nImageRows, 3);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(image.pImageBits), 24), kRows33x3);
    } else {
      EXPECT_TRUE(ImageIsClear(image));
    }
    const auto shown = zv::msgbox::Shown();
    if (c.message.empty()) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, c.message);
      EXPECT_EQ(shown[0].caption, u"Security Watermark");
      EXPECT_EQ(shown[0].type & 0xF, static_cast<UINT>(MB_OK));
    }
    FreeSecurityImage(&image);
    // Without errors to show, the same result and no box.
    zv::msgbox::Clear();
    EXPECT_EQ(LoadSecurityImage(&pd, path.c_str(), false, &image), c.result);
    EXPECT_TRUE(zv::msgbox::Shown().empty());
    FreeSecurityImage(&image);
  }
  EXPECT_FALSE(LoadSecurityImage(&pd, nullptr, true, &image));
  EXPECT_TRUE(zv::msgbox::Shown().empty());
}

TEST_F(ImageSourcesTest, PixelsAreTakenBehindThePaletteWhateverTheHeaderSays) {
  // The file header points 16 bytes further; the pixels still start at 62.
  const std::string file = PictureFile(33, 3, kRows33x3 + std::string(16, '\x77'), 1, 1, false, 78);
  ASSERT_TRUE(LoadSecurityImage(&pd, Write(u"offset.bmp", file).c_str(), true, &image));
  ASSERT_EQ(image.cbImageBits, 40u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image.pImageBits), 24), kRows33x3);
}

// Pixel x of row y (from the bottom) of a one-bit image.
int Bit(const SecurityImage& i, int x, int y) {
  const BYTE* row = i.pImageBits + static_cast<size_t>(y) * (i.nImageStride / 8);
  return (row[x / 8] >> (7 - x % 8)) & 1;
}

TEST_F(ImageSourcesTest, DrawingFilesAreDrawnByTheEditorOfTheDriverFolder) {
  PlaceEditor(ZV_SECURITY_TEST_EDITOR_DIR);
  const std::u16string path = Write(u"logo.MIE", "drawing");
  ASSERT_TRUE(LoadSecurityImage(&pd, path.c_str(), true, &image));
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  ASSERT_NE(image.pImageBits, nullptr);
  EXPECT_EQ(image.nImageWidth, 40);
  EXPECT_EQ(image.nImageHeight, 20);
  EXPECT_EQ(image.nImageStride, 64);
  EXPECT_EQ(image.nImageRows, 20);
  EXPECT_EQ(image.cbImageBits, 160u);
  // The editor's picture: a black left half on white (index 0 is black).
  for (int y : {0, 19})
    for (int x : {0, 19, 20, 39}) EXPECT_EQ(Bit(image, x, y), x < 20 ? 0 : 1) << x << "," << y;
}

TEST_F(ImageSourcesTest, WithoutTheEditorsCommandEntryDrawingFilesLoadNothingAndShowNothing) {
  const std::u16string path = Write(u"logo.mie", "drawing");
  struct Case {
    const char* what;
    const char* editorDir;  // null: no editor in the driver folder
  };
  for (const Case& c : {Case{"no editor", nullptr}, Case{"an editor without VQIEProcess",
                                                         ZV_SECURITY_TEST_EDITOR_NO_ENTRY_DIR}}) {
    SCOPED_TRACE(c.what);
    RemoveEditor();
    if (c.editorDir) PlaceEditor(c.editorDir);
    zv::msgbox::Clear();
    EXPECT_FALSE(LoadSecurityImage(&pd, path.c_str(), true, &image));
    EXPECT_TRUE(ImageIsClear(image));
    EXPECT_TRUE(zv::msgbox::Shown().empty());
  }
}

TEST_F(ImageSourcesTest, TheEditorIsBoundOnlyFromTheDriverFolder) {
  PlaceEditor(ZV_SECURITY_TEST_EDITOR_DIR);
  char szFolder[MAX_PATH] = {};
  for (size_t i = 0; i < pd.folder.size(); ++i) szFolder[i] = static_cast<char>(pd.folder[i]);
  {
    CMIEEditIF editor(szFolder);
    EXPECT_NE(editor.m_hLibrary, nullptr);
    ASSERT_NE(editor.m_pfnProcess, nullptr);
    MieCommandBlock block{};
    block.Command = kMieCommandMeasure;
    EXPECT_EQ(editor.m_pfnProcess(&block), 1);
    EXPECT_EQ(block.Width, 40);
  }
  // No folder: no bare-name lookup, even with an editor in the system folder.
  {
    WCHAR szSystem[MAX_PATH] = {};
    ASSERT_NE(GetSystemDirectoryW(szSystem, MAX_PATH), 0u);
    const std::u16string systemEditor = std::u16string(szSystem) + u"\\VQIEDIT.DLL";
    mdtest::WriteFile(systemEditor, mdtest::ReadHostFile(std::filesystem::path(ZV_SECURITY_TEST_EDITOR_DIR) /
                                                         "VQIEDIT.DLL"));
    HMODULE hBare = LoadLibraryA("VQIEDIT.DLL");
    EXPECT_NE(hBare, nullptr) << "the system folder's editor is found by its bare name";
    if (hBare) FreeLibrary(hBare);
    {
      CMIEEditIF editor(nullptr);
      EXPECT_EQ(editor.m_hLibrary, nullptr);
      EXPECT_EQ(editor.m_pfnProcess, nullptr);
    }
    std::error_code ec;
    std::filesystem::remove(mdtest::HostOf(systemEditor), ec);
  }
  // A folder whose path with the file name would not fit in 260 characters.
  {
    const std::string longFolder = std::string(szFolder) + std::string(260 - std::strlen(szFolder) - 11, 'x');
    CMIEEditIF editor(longFolder.c_str());
    EXPECT_EQ(editor.m_pfnProcess, nullptr);
    EXPECT_EQ(editor.m_hLibrary, nullptr);
  }
  // The library without the entry is still loaded, and freed with the binding.
  RemoveEditor();
  PlaceEditor(ZV_SECURITY_TEST_EDITOR_NO_ENTRY_DIR);
  {
    CMIEEditIF editor(szFolder);
    EXPECT_NE(editor.m_hLibrary, nullptr);
    EXPECT_EQ(editor.m_pfnProcess, nullptr);
  }
}

// ---- background patterns ----

struct Page {
  INT W, H;
  std::vector<BYTE> bits;
  Page(INT w, INT h) : W(w), H(h), bits(static_cast<size_t>(((w + 31) & ~31) / 8) * h, 0) {}
  size_t T() const { return static_cast<size_t>(((W + 31) & ~31) / 8); }
  int Bit(int x, int y) const { return (bits[y * T() + x / 8] >> (7 - x % 8)) & 1; }
};

// A 32 x 32 pattern whose top row is 0x11 0x22 0x33 0x44 and whose row r
// from the top starts with byte r.
std::vector<std::string> Pattern32() {
  std::vector<std::string> rows;
  for (int r = 0; r < 32; ++r) rows.push_back(r == 0 ? std::string("\x11\x22\x33\x44") : std::string{char(r), 0, 0, 0});
  return rows;
}

std::string Complement(std::string s) {
  for (char& c : s) c = static_cast<char>(~c);
  return s;
}

TEST_F(ImageSourcesTest, BackgroundPatternsAreCentredAndTiled) {
  const std::string file = PictureFile(32, 32, Rows(Pattern32()));
  struct Case {
    const char* what;
    INT W, H;
    bool bottomUp;
    std::string firstBytes;  // page row 0 from the top, bytes 0..3
    int topRowAt;            // the page row (top-down) that holds the pattern's top row
  };
  const std::vector<Case> cases = {
      // 4960 = 155 x 32: no turn.
      {"page a multiple of the pattern", 4960, 64, false, "\x11\x22\x33\x44", 0},
      // s = 32 - ((2485 - 16) mod 32) = 27, B = 3: each row turns left by three bytes.
      {"page 4970 wide", 4970, 64, false, "\x44\x11\x22\x33", 0},
      // Bottom-up: page row H - 1 holds the top row.
      {"bottom-up buffer", 4960, 64, true, "\x11\x22\x33\x44", 0},
      // H = 40: t = 32 - ((20 - 16) mod 32) = 28; the top line takes file row
      // 27 (the fifth row from the top) and the top row comes fourth.
      {"page 40 rows high", 4960, 40, false, std::string("\x04\0\0\0", 4), 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page page(c.W, c.H);
    ASSERT_TRUE(LoadBackgroundPattern(Write(u"VQSWCUBG.BGP", file).c_str(), page.bits.data(), c.W, c.H, c.bottomUp));
    const size_t topRow = c.bottomUp ? static_cast<size_t>(c.H - 1) : 0;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&page.bits[topRow * page.T()]), 4), c.firstBytes);
    // Every tile across the row repeats the first (up to the page's width).
    for (int x = 0; x < c.W; ++x) {
      const int y = static_cast<int>(topRow);
      ASSERT_EQ(page.Bit(x, y), page.Bit(x % 32, y)) << x;
    }
    // Rows repeat every 32 rows; the pattern's top row where expected.
    const size_t at = c.bottomUp ? static_cast<size_t>(c.H - 1 - c.topRowAt) : static_cast<size_t>(c.topRowAt);
    const std::string top(reinterpret_cast<char*>(&page.bits[at * page.T()]), 4);
    EXPECT_TRUE(top == "\x11\x22\x33\x44" || top == "\x44\x11\x22\x33") << c.topRowAt;
    if (c.H > 32 + c.topRowAt) {
      const size_t again = c.bottomUp ? at - 32 : at + 32;
      EXPECT_EQ(std::memcmp(&page.bits[at * page.T()], &page.bits[again * page.T()], page.T()), 0);
    }
  }
}

TEST_F(ImageSourcesTest, BackgroundPatternBitsAtWidthsNotAMultipleOfEight) {
  // 12 x 1, bits 1000 0000 0001: on a 110-pixel page s = 12 - (49 mod 12) = 11,
  // B = 1: the twelve bits turn left by 8, page bit x = pattern bit (x + 8) mod 12.
  const std::string file = PictureFile(12, 1, std::string("\x80\x10\0\0", 4));
  Page page(110, 3);
  ASSERT_TRUE(LoadBackgroundPattern(Write(u"narrow.bgp", file).c_str(), page.bits.data(), 110, 3, false));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 110; ++x) {
      const int b = (x + 8) % 12;
      ASSERT_EQ(page.Bit(x, y), b == 0 || b == 11 ? 1 : 0) << x << "," << y;
    }
  // Nothing behind the page's width.
  for (int x = 110; x < 128; ++x) EXPECT_EQ(page.Bit(x, 0), 0) << x;
}

TEST_F(ImageSourcesTest, InvertedPaletteGivesTheSamePageBits) {
  const std::string plain = PictureFile(32, 32, Rows(Pattern32()));
  const std::string inverted = PictureFile(32, 32, Complement(Rows(Pattern32())), 1, 1, true);
  Page a(4970, 70), b(4970, 70);
  ASSERT_TRUE(LoadBackgroundPattern(Write(u"plain.bgp", plain).c_str(), a.bits.data(), a.W, a.H, false));
  ASSERT_TRUE(LoadBackgroundPattern(Write(u"inverted.bgp", inverted).c_str(), b.bits.data(), b.W, b.H, false));
  EXPECT_EQ(a.bits, b.bits);
}

TEST_F(ImageSourcesTest, UnusablePatternFilesLeaveThePageAsItWas) {
  const std::string rows = Rows(Pattern32());
  struct Case {
    const char* what;
    std::u16string name;
    std::string bytes;  // "<none>": no file
    bool result;
  };
  const std::vector<Case> cases = {
      {"rows that do not fit", u"short.bgp", PictureFile(32, 32, rows.substr(0, 127)), true},
      {"rows far beyond the file", u"huge.bgp", PictureFile(32767, 32767, rows), true},
      {"two bits a pixel", u"deep.bgp", PictureFile(32, 32, rows + rows, 2), true},
      {"negative height", u"neg.bgp", PictureFile(32, -32, rows), true},
      {"width 0", u"zero.bgp", PictureFile(0, 32, rows), true},
      {"headers cut short", u"cut.bgp", PictureFile(32, 32, rows).substr(0, 50), true},
      {"empty file", u"empty.bgp", "", true},
      {"not a .bgp", u"pattern.bmp", PictureFile(32, 32, rows), true},
      {"missing file", u"none.bgp", "<none>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page page(100, 40);
    page.bits.assign(page.bits.size(), 0x5A);
    const std::vector<BYTE> before = page.bits;
    const std::u16string path = c.bytes == "<none>" ? pd.folder + c.name : Write(c.name, c.bytes);
    EXPECT_EQ(LoadBackgroundPattern(path.c_str(), page.bits.data(), 100, 40, false), c.result);
    EXPECT_EQ(page.bits, before);
  }
  Page page(100, 40);
  EXPECT_FALSE(LoadBackgroundPattern(u"", page.bits.data(), 100, 40, false));
  EXPECT_FALSE(LoadBackgroundPattern(nullptr, page.bits.data(), 100, 40, false));
}

}  // namespace
