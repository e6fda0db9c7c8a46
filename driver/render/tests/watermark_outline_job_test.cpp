// The watermark's outline as a printed job receives it: the printer-interface
// library, loaded by the graphics engine as the printer's configuration
// library, sends the outline of the DEVMODE's watermark text to the rendering
// core after the device context is made or reset; the core keeps it for the
// job's tagged-data record, and the job's main feature set reads it back at
// the end of the page from the tagged data that record brought. The outline
// is judged against the glyphs of the same text: the figures of its letters,
// the points and types of the system's path of it, and a box centred on the
// origin within the text's extent in the font of height 500.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/escape_blocks.h"
#include "framework/private_block.h"
#include "job_module_test_support.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_text.h"
#include "user_driver_test_support.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr char kUiFile[] = "VQUU84RE.DLL";
constexpr char kTabsFile[] = "ZvTestTabs.DLL";
constexpr int kHeight = 500;

struct Path {
  std::vector<POINT> points;
  std::vector<BYTE> types;
  SIZE extent{};
};

// The system's flattened path of the text in the face at height 500, moved
// by half the text's extent (rounded toward zero).
Path SystemPath(const char16_t* face, int weight, const std::u16string& text) {
  Path path;
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_NE(dc, nullptr);
  if (!dc) return path;
  LOGFONTW lf{};
  lf.lfHeight = kHeight;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  std::memcpy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face) * 2);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &path.extent);
  BeginPath(dc);
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
  EndPath(dc);
  FlattenPath(dc);
  const int n = GetPath(dc, nullptr, nullptr, 0);
  if (n > 0) {
    path.points.resize(static_cast<size_t>(n));
    path.types.resize(static_cast<size_t>(n));
    EXPECT_EQ(GetPath(dc, path.points.data(), path.types.data(), n), n);
  }
  for (POINT& p : path.points) p.x -= path.extent.cx / 2, p.y -= path.extent.cy / 2;
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return path;
}

Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    unsigned v = 0;
    if (std::sscanf(hex.c_str() + i, "%2x", &v) != 1) break;
    out.push_back(static_cast<BYTE>(v));
  }
  return out;
}

// The payloads the job's main feature set logged at the ends of its pages
// ("Main.TaggedData(2,<hex>)"): what followed the kind in the block.
std::vector<Bytes> Payloads(const std::vector<std::string>& lines) {
  std::vector<Bytes> out;
  const std::string head = "Main.TaggedData(2,";
  for (const std::string& line : lines)
    if (line.compare(0, head.size(), head) == 0 && line.back() == ')')
      out.push_back(FromHex(line.substr(head.size(), line.size() - head.size() - 1)));
  return out;
}

// A payload read as count, points, types; false when its size is not
// 4 + 9 * count.
bool ReadPayload(const Bytes& payload, Path* pPath) {
  if (payload.size() < 4) return false;
  DWORD n = 0;
  std::memcpy(&n, payload.data(), 4);
  if (payload.size() != 4 + 9 * uint64_t{n}) return false;
  for (DWORD i = 0; i < n; ++i) {
    int32_t xy[2];
    std::memcpy(xy, payload.data() + 4 + 8 * size_t{i}, 8);
    pPath->points.push_back(POINT{xy[0], xy[1]});
  }
  pPath->types.assign(payload.begin() + 4 + 8 * std::ptrdiff_t{n}, payload.end());
  return true;
}

int Figures(const Path& p) {
  return static_cast<int>(
      std::count_if(p.types.begin(), p.types.end(), [](BYTE t) { return (t & ~PT_CLOSEFIGURE) == PT_MOVETO; }));
}

class WatermarkOutlineJob : public jobtest::JobModuleTest {
 protected:
  void SetUp() override {
    jobtest::JobModuleTest::SetUp();
    PutStandardRecords();
    // The library's main control sets make the DEVMODE's pdMain, the tests'
    // feature set logs the job's events, and the watermark module's stand-in
    // hands the watermark block on.
    CopyModuleOnce(jobtest::kUiFeatureFile);
    CopyModuleOnce(kTabsFile, ZV_UI_TEST_TABS_PATH);
    ModuleRecord main = Record(jobtest::kUiFeatureFile, "CMainFeatureSet", kModuleFlagStandard);
    std::snprintf(main.szControlSetClass, sizeof main.szControlSetClass, "%s", "CMainControlSets");
    Put("FeatureSet1", main);
    Put("FeatureSet2", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
    ModuleRecord watermark = Record(kTabsFile, "");
    std::snprintf(watermark.szControlSetClass, sizeof watermark.szControlSetClass, "%s", "CZvTestWatermark");
    watermark.wPrivateDataId = kBlockIdWatermark;
    Put("FeatureSet3", watermark);
    utest::SetDefaultDevMode(hPrinter);
    utest::InstallUiStrings();
    CopyModuleOnce(jobtest::kCoreFile);
    CopyModuleOnce(kUiFile);
    devmode = rtest::BuildDevMode(600, 600, 1, 0);
  }
  // The job's DEVMODE with a watermark block after pdMain.
  Bytes WithWatermark(INT enabled, const std::u16string& text, DWORD style, BYTE isImage) const {
    Bytes dm = devmode;
    const size_t at = reinterpret_cast<const DEVMODEW*>(dm.data())->dmSize + kMainBlockSize;
    EXPECT_LE(at + kWatermarkBlockSize, dm.size());
    if (at + kWatermarkBlockSize > dm.size()) return dm;
    WatermarkBlock wm{};
    wm.header = PrivateBlockHeader{kPrivateBlockSignature, kBlockIdWatermark, 0, kPrivateBlockVersion, 0,
                                   kWatermarkBlockSize};
    wm.Enabled = enabled;
    std::memcpy(wm.Text, text.data(), std::min<size_t>(text.size(), 39) * 2);
    std::snprintf(wm.FontName, sizeof wm.FontName, "%s", "DejaVu Sans");
    wm.FontStyle = style;
    wm.IsImage = isImage;
    std::memcpy(dm.data() + at, &wm, sizeof wm);
    return dm;
  }
  // Prints one empty page on a printer DC made with the DEVMODE (and reset
  // to the second one when given); the outline payloads the job read back.
  std::vector<Bytes> PrintPage(const Bytes& dm, const Bytes* pReset = nullptr) {
    HDC hdc = CreateDCW(u"WINSPOOL", rtest::kPrinter, nullptr, reinterpret_cast<const DEVMODEW*>(dm.data()));
    EXPECT_NE(hdc, nullptr) << GetLastError();
    if (!hdc) return {};
    if (pReset) {
      EXPECT_EQ(ResetDCW(hdc, reinterpret_cast<const DEVMODEW*>(pReset->data())), hdc);
    }
    log.clear();
    DOCINFOW doc{sizeof(DOCINFOW), u"Watermark", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(hdc, &doc), 0);
    EXPECT_GT(StartPage(hdc), 0);
    EXPECT_GT(EndPage(hdc), 0);
    EXPECT_GT(EndDoc(hdc), 0);
    EXPECT_TRUE(DeleteDC(hdc));
    EXPECT_EQ(Calls("Main.EndPage").empty(), false) << "the job's pages reached the feature set";
    return Payloads(Calls("Main.TaggedData("));
  }
};

TEST_F(WatermarkOutlineJob, TheJobReadsTheWatermarkTextsOutlineFromItsTaggedData) {
  struct Case {
    const char* name;
    INT enabled;
    const char16_t* text;
    DWORD style;
    BYTE isImage;
    bool sent;
    int weight;
    int figures;  // the contours of the letters' glyphs
  };
  const Case cases[] = {
      {"regular", 1, u"DRAFT", 0, 0, true, 400, 8},  // D, R and A have a hole each
      {"bold", 1, u"DRAFT", 4, 0, true, 700, 8},
      {"with a space and a digit", 1, u"Copy 2", 0, 0, true, 400, 7},  // o and p have a hole each
      {"no watermark", 0, u"DRAFT", 0, 0, false, 0, 0},
      {"an image watermark without text", 1, u"", 0, 1, false, 0, 0},
      {"an empty text: a block without points", 1, u"", 0, 0, true, 400, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Bytes> payloads = PrintPage(WithWatermark(c.enabled, c.text, c.style, c.isImage));
    if (!c.sent) {
      EXPECT_TRUE(payloads.empty());
      continue;
    }
    ASSERT_EQ(payloads.size(), 1u) << "one page, one outline";
    Path got;
    ASSERT_TRUE(ReadPayload(payloads[0], &got)) << payloads[0].size() << " bytes";
    const std::u16string text = c.text;
    if (text.empty()) {
      EXPECT_EQ(payloads[0], Bytes(4, 0)) << "a count of 0 and nothing after it";
      continue;
    }
    const Path expected = SystemPath(u"DejaVu Sans", c.weight, text);
    ASSERT_FALSE(expected.points.empty());
    EXPECT_EQ(got.points.size(), expected.points.size());
    EXPECT_EQ(got.types, expected.types);
    bool bSame = got.points.size() == expected.points.size();
    for (size_t i = 0; bSame && i < got.points.size(); ++i)
      bSame = got.points[i].x == expected.points[i].x && got.points[i].y == expected.points[i].y;
    EXPECT_TRUE(bSame) << "the points of the system's path of the text";
    EXPECT_EQ(Figures(got), c.figures);
    EXPECT_EQ(got.types.front() & ~PT_CLOSEFIGURE, PT_MOVETO);
    // Centred on the origin, within half the text's extent each way; the
    // font's cell is 500 high, and capital letters fill a good part of it.
    LONG minX = got.points[0].x, maxX = minX, minY = got.points[0].y, maxY = minY;
    for (const POINT& p : got.points)
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    // The ink of a letter may reach a little past its advance (1% of the
    // height is allowed).
    const LONG halfW = expected.extent.cx / 2, halfH = expected.extent.cy / 2, slack = kHeight / 100;
    EXPECT_NEAR(expected.extent.cy, kHeight, 1);
    EXPECT_LT(minX, 0);
    EXPECT_GT(maxX, 0);
    EXPECT_LT(minY, 0);
    EXPECT_GT(maxY, 0);
    EXPECT_GE(minX, -halfW - slack);
    EXPECT_LE(maxX, expected.extent.cx - halfW + slack);
    EXPECT_GE(minY, -halfH - slack);
    EXPECT_LE(maxY, expected.extent.cy - halfH + slack);
    EXPECT_GT(maxY - minY, kHeight / 2) << "capital letters";
    EXPECT_GT(maxX - minX, expected.extent.cx * 3 / 4);
  }
}

// A reset of the device context sends the outline of the new DEVMODE's
// text, which replaces the first in the job's tagged data.
TEST_F(WatermarkOutlineJob, AResetSendsTheNewTextsOutline) {
  const Bytes first = WithWatermark(1, u"DRAFT", 0, 0);
  const Bytes second = WithWatermark(1, u"AB", 0, 0);
  const std::vector<Bytes> payloads = PrintPage(first, &second);
  ASSERT_EQ(payloads.size(), 1u);
  Path got;
  ASSERT_TRUE(ReadPayload(payloads[0], &got));
  const Path expected = SystemPath(u"DejaVu Sans", 400, u"AB");
  EXPECT_EQ(got.points.size(), expected.points.size());
  EXPECT_EQ(got.types, expected.types);
  EXPECT_EQ(Figures(got), 5) << "A has a hole, B two";
  EXPECT_NE(got.points.size(), SystemPath(u"DejaVu Sans", 400, u"DRAFT").points.size());
}

}  // namespace
