// The outline paths handed to the rendering core: the watermark text's
// block (tag, size, code, kind 2, count, points, types) against the path
// the platform gives for the same text, its empty and switched-off forms,
// and the index-tab outline records (tab id, sizes, three paths) packed into
// one block, with the entries read back from the document settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/escape_blocks.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "framework/tab_print.h"
#include "job_dialog_fixture.h"
#include "platform/memory.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "ui/document_events.h"

namespace {

using Bytes = std::vector<BYTE>;

// The fields of a packed block have no guaranteed alignment, so the value is copied out byte by
// byte instead of being read through a cast pointer. The caller must know that offset plus the
// size of T lies inside b; the tests assert the block's size before they read.
template <typename T>
T At(const Bytes& b, size_t offset) {
  T v{};
  std::memcpy(&v, b.data() + offset, sizeof v);
  return v;
}

// The platform's flattened path of a text in a font, moved by half the
// text's extent: points, then types.
struct Path {
  std::vector<POINT> points;
  std::vector<BYTE> types;
};
// Builds the reference the driver's outlines are compared with: the text is drawn into a path
// bracket on a memory DC, flattened to straight lines and shifted so that the middle of its extent
// lies on the origin. If the platform yields no path the result is empty, so callers check for
// points before they trust a match.
Path PlatformPath(const char16_t* face, int height, int weight, const std::u16string& text, int orientation = 0) {
  Path path;
  HDC dc = CreateCompatibleDC(nullptr);
  // Only the advanced graphics mode lets lfOrientation differ from lfEscapement. The escapement
  // stays 0 here, so the single characters turn while the line of text still runs straight.
  if (orientation) SetGraphicsMode(dc, GM_ADVANCED);
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  // Restricts the font choice to TrueType, because a bitmap font has no outlines to put into a
  // path.
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  // Copies the name without its terminator, which the zeroed structure supplies. The name must
  // therefore be shorter than the face name field.
  std::memcpy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face) * 2);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  // The extent has to be measured while the font is selected, since it gives the shift to the
  // origin further down.
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  BeginPath(dc);
  // With an opaque background the text's background box would become part of the path as well.
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
  EndPath(dc);
  FlattenPath(dc);
  // A call with size 0 only returns the number of points. It is -1 on failure, so the test for n >
  // 0 leaves the path empty both then and for a text without outlines.
  const int n = GetPath(dc, nullptr, nullptr, 0);
  if (n > 0) {
    path.points.resize(n);
    path.types.resize(n);
    GetPath(dc, path.points.data(), path.types.data(), n);
  }
  // The halves are whole numbers, rounded towards zero: an extent of 101 by 40 moves each point by
  // 50 and 20. A block centred with another rounding would miss the reference by one unit.
  for (POINT& p : path.points) p.x -= size.cx / 2, p.y -= size.cy / 2;
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return path;
}

// A payload of n points then n types, read back.
Path ReadPath(const BYTE* p, size_t n) {
  Path path;
  // Each point takes 8 bytes, x then y as 32-bit values, and the types follow as one byte each.
  // For n = 3 the points fill bytes 0 to 23 and the types bytes 24 to 26, which gives the 9 bytes
  // per point used in the size checks.
  for (size_t i = 0; i < n; ++i) {
    int32_t xy[2];
    std::memcpy(xy, p + 8 * i, 8);
    path.points.push_back(POINT{xy[0], xy[1]});
  }
  path.types.assign(p + 8 * n, p + 9 * n);
  return path;
}

// The sizes are compared first, so the loop can index both paths with one counter. Two empty paths
// count as equal, which is why the tests also assert that there are points.
bool SamePath(const Path& a, const Path& b) {
  if (a.points.size() != b.points.size() || a.types != b.types) return false;
  for (size_t i = 0; i < a.points.size(); ++i)
    if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
  return true;
}

class OutlinePathTest : public jobdlg_test::JobDialogTest {
 protected:
  // The base fixture has to be set up before pd is used. A fatal failure here keeps the test body
  // from running, so Main() can dereference the main block.
  void SetUp() override {
    JobDialogTest::SetUp();
    pd.UseDevMode(mdtest::MakeDevMode(9));
    ASSERT_NE(pd.GetMainPrivateData(), nullptr);
  }
  // The DEVMODE with the main block and, after it, the watermark block.
  void Watermark(INT enabled, const char16_t* text, const char* face, DWORD style, BYTE isImage,
                 bool withBlock = true) {
    WatermarkBlock wm{};
    wm.header = PrivateBlockHeader{kPrivateBlockSignature, kBlockIdWatermark, 0, kPrivateBlockVersion, 0,
                                   kWatermarkBlockSize};
    wm.Enabled = enabled;
    // At most 39 characters are copied, without a terminator; the zeroed block provides the ending
    // zero.
    std::memcpy(wm.Text, text, std::min<size_t>(std::char_traits<char16_t>::length(text), 39) * 2);
    std::snprintf(wm.FontName, sizeof wm.FontName, "%s", face);
    wm.FontStyle = style;
    wm.IsImage = isImage;
    std::vector<BYTE> dm = mdtest::MakeDevMode(9);
    // The watermark block's place is directly behind the main block. With withBlock false the
    // DEVMODE stays as MakeDevMode built it, which is the case of a document without such a block.
    if (withBlock) std::memcpy(dm.data() + kDevModeWPublicSize + kMainBlockSize, &wm, sizeof wm);
    pd.UseDevMode(dm);
  }
  // Asks pd for the block on each call instead of keeping a pointer, because UseDevMode hands pd
  // another DEVMODE between calls.
  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData()); }
  // Fills one tab entry of up to three lines. The copies carry no terminators, so each line relies
  // on the zeroed entry and has to be shorter than its field.
  static TabEntry Entry(WORD page, BYTE print, const std::u16string& a, const std::u16string& b = u"",
                        const std::u16string& c = u"") {
    TabEntry e{};
    const std::u16string* lines[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) std::memcpy(e.szLine[i], lines[i]->data(), lines[i]->size() * 2);
    e.wPage = page;
    e.bPrint = print;
    return e;
  }
  // Packs the entries as the driver stores them and saves them as the tab block. Extra bytes form
  // a tail behind the last whole entry, and no data at all is saved as a null block of size 0.
  void StoreTabs(const std::vector<TabEntry>& entries, size_t extraBytes = 0) {
    if (entries.empty() && !extraBytes) {
      pd.SaveTabPrintBlock(nullptr, 0);
      return;
    }
    // The tail is filled with a non-zero byte, so a reader that took it for an entry would show up
    // in the count and page checks.
    Bytes raw(entries.size() * sizeof(TabEntry) + extraBytes, 0x5A);
    if (!entries.empty()) std::memcpy(raw.data(), entries.data(), entries.size() * sizeof(TabEntry));
    BYTE* packed = nullptr;
    // Goes in as the raw size and comes back as the packed size, which is the one to save.
    DWORD cb = static_cast<DWORD>(raw.size());
    ASSERT_EQ(CTabPrint::CompressData(raw.data(), &packed, &cb), 0);
    std::unique_ptr<BYTE[]> owned(packed);
    pd.SaveTabPrintBlock(owned.get(), cb);
  }
};

// Expects a 20-byte header (signature, whole size, 1, 2, number of points) followed by the points
// and the types. The rows vary the switch, the text, the style and the image flag to show when no
// block is sent at all and when an empty one is.
TEST_F(OutlinePathTest, TheWatermarkBlockIsThePlatformsPathOfTheTextCentredOnTheOrigin) {
  struct Case {
    const char* name;
    INT enabled;
    const char16_t* text;
    DWORD style;
    BYTE isImage;
    bool sent;
    // The font weight the reference path is drawn with; the styles 4 and 6 both expect 700.
    int weight;
  };
  const Case cases[] = {
      {"no watermark", 0, u"DRAFT", 0, 0, false, 0},
      {"an image watermark without text", 1, u"", 0, 1, false, 0},
      {"an empty text watermark: a block without points", 1, u"", 0, 0, true, 400},
      {"regular", 1, u"DRAFT", 0, 0, true, 400},
      {"bold", 1, u"DRAFT", 4, 0, true, 700},
      {"bold italic", 1, u"Copy 2", 6, 0, true, 700},
      {"an image watermark with a text still sends it", 1, u"AB", 0, 1, true, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watermark(c.enabled, c.text, "DejaVu Sans", c.style, c.isImage);
    const Bytes block = zv::ui::WatermarkOutlineBlock(&pd);
    if (!c.sent) {
      EXPECT_TRUE(block.empty());
      continue;
    }
    ASSERT_GE(block.size(), 20u);
    EXPECT_EQ(std::memcmp(block.data(), "JESC", 4), 0);
    const DWORD n = At<DWORD>(block, 16);
    // The size field counts the header too: 100 points make 20 + 900 = 920 bytes.
    EXPECT_EQ(At<DWORD>(block, 4), 20 + 9 * n);
    EXPECT_EQ(block.size(), 20 + 9 * size_t{n});
    EXPECT_EQ(At<DWORD>(block, 8), 1u) << "tagged data";
    EXPECT_EQ(At<DWORD>(block, 12), 2u) << "a text outline";
    const std::u16string text = c.text;
    // An empty text still sends its header, so the block is exactly 20 bytes. The row must end
    // here, because the checks below read the first point.
    if (text.empty()) {
      EXPECT_EQ(n, 0u);
      continue;
    }
    ASSERT_GT(n, 0u);
    const Path got = ReadPath(block.data() + 20, n);
    // PlatformPath sets no italic, so the path of style 6 cannot be compared with it; that row is
    // held to the centring and type checks only.
    if (c.style != 6) {
      EXPECT_TRUE(SamePath(got, PlatformPath(u"DejaVu Sans", 500, c.weight, text)));
    }
    // Centred: the outline's box straddles the origin both ways.
    LONG minX = got.points[0].x, maxX = minX, minY = got.points[0].y, maxY = minY;
    for (const POINT& p : got.points)
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    EXPECT_LT(minX, 0);
    EXPECT_GT(maxX, 0);
    EXPECT_LT(minY, 0);
    EXPECT_GT(maxY, 0);
    // The close flag can be combined with a point type, so it is masked out before the comparison.
    // An outline has to begin with a move.
    EXPECT_EQ(got.types[0] & ~PT_CLOSEFIGURE, PT_MOVETO);
  }
  // Bold and regular outlines of the same text differ.
  Watermark(1, u"DRAFT", "DejaVu Sans", 0, 0);
  const Bytes regular = zv::ui::WatermarkOutlineBlock(&pd);
  Watermark(1, u"DRAFT", "DejaVu Sans", 4, 0);
  EXPECT_NE(regular, zv::ui::WatermarkOutlineBlock(&pd));
  Watermark(1, u"DRAFT", "DejaVu Sans", 0, 0, false);
  EXPECT_TRUE(zv::ui::WatermarkOutlineBlock(&pd).empty()) << "no block";
}

TEST_F(OutlinePathTest, TabEntriesAreReadWholeAndAtMostFifty) {
  struct Case {
    size_t stored;
    size_t extraBytes;
    size_t expected;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{3, 0, 3}, Case{3, 1000, 3}, Case{50, 0, 50}, Case{53, 0, 50}}) {
    SCOPED_TRACE(c.stored);
    std::vector<TabEntry> entries;
    // Pages are numbered from 1 in storing order, so comparing wPage with n + 1 below checks the
    // order as well as the count.
    for (size_t i = 0; i < c.stored; ++i) entries.push_back(Entry(static_cast<WORD>(i + 1), 1, u"T"));
    StoreTabs(entries, c.extraBytes);
    zv::ui::TabEntryNode* head = zv::ui::ReadTabEntries(&pd);
    size_t n = 0;
    for (const zv::ui::TabEntryNode* p = head; p; p = p->pNext, ++n) EXPECT_EQ(p->entry.wPage, n + 1);
    EXPECT_EQ(n, c.expected);
    // The list belongs to the caller. The row without entries passes null here, as its list is
    // empty.
    zv::ui::FreeTabEntries(head);
  }
  EXPECT_EQ(zv::ui::ReadTabEntries(nullptr), nullptr);
}

// Unpacks the records and walks them by their size fields. Each has a 20-byte header (page, whole
// record size, three path lengths in bytes), then the paths of its lines one after another.
TEST_F(OutlinePathTest, TheTabOutlineRecordsHoldThePathsOfTheMarkedEntriesInOrder) {
  Main().TabPrintSettings.bTabInsert = 1;
  std::snprintf(Main().TabPrintSettings.szFaceName, 32, "%s", "DejaVu Sans");
  Main().TabPrintSettings.sFontSize = 12;
  Main().TabPrintSettings.sDirection = 1;
  StoreTabs({Entry(4, 1, u"Tab A", u"", u"\u0001\u0002"), Entry(5, 0, u"Skipped"), Entry(9, 1, u"", u"B")});
  std::vector<BYTE> dm = mdtest::MakeDevMode(9);
  // This DEVMODE is separate from the one pd uses; its resolution is what turns the font size in
  // points into a height in device units.
  reinterpret_cast<DEVMODEW*>(dm.data())->dmYResolution = 600;
  const Bytes block = zv::ui::TabOutlinesBlock(&pd, reinterpret_cast<const DEVMODEW*>(dm.data()));
  ASSERT_GT(block.size(), 16u);
  EXPECT_EQ(std::memcmp(block.data(), "JESC", 4), 0);
  EXPECT_EQ(At<DWORD>(block, 4), block.size());
  EXPECT_EQ(At<DWORD>(block, 8), 1u);
  EXPECT_EQ(At<DWORD>(block, 12), 4u) << "the tab outlines";
  BYTE* raw = nullptr;
  DWORD cb = 0;
  // Only the 16 bytes in front are plain; the records behind them are packed. The buffer that
  // comes back is the caller's to release with delete[], so it is copied into a vector first.
  ASSERT_EQ(CTabPrint::DecompressData(block.data() + 16, static_cast<DWORD>(block.size() - 16), &raw, &cb), 0);
  const Bytes records(raw, raw + cb);
  delete[] raw;
  // 12 points at 600 dpi: a height of -100.
  const int height = -MulDiv(12, 600, 72);
  const Path a = PlatformPath(u"DejaVu Sans", height, 400, u"Tab A");
  const Path b = PlatformPath(u"DejaVu Sans", height, 400, u"B");
  ASSERT_FALSE(a.points.empty());
  ASSERT_FALSE(b.points.empty());
  // Entry 4: "Tab A", nothing, control characters only (length 0).
  size_t at = 0;
  ASSERT_GE(records.size(), 20u);
  EXPECT_EQ(At<DWORD>(records, 0), 4u);
  EXPECT_EQ(At<DWORD>(records, 8), 9 * a.points.size());
  EXPECT_EQ(At<DWORD>(records, 12), 0u);
  EXPECT_EQ(At<DWORD>(records, 16), 0u) << "control characters without glyphs are dropped";
  // The size covers the header and the three paths, and so is the distance to the next record:
  // with 40 points it is 20 + 360 = 380.
  EXPECT_EQ(At<DWORD>(records, 4), 20 + 9 * a.points.size());
  EXPECT_TRUE(SamePath(ReadPath(records.data() + 20, a.points.size()), a));
  at += At<DWORD>(records, 4);
  // Entry 9 (entry 5 is not marked).
  ASSERT_GE(records.size(), at + 20);
  const Bytes second(records.begin() + static_cast<std::ptrdiff_t>(at), records.end());
  EXPECT_EQ(At<DWORD>(second, 0), 9u);
  EXPECT_EQ(At<DWORD>(second, 8), 0u);
  EXPECT_EQ(At<DWORD>(second, 12), 9 * b.points.size());
  EXPECT_EQ(At<DWORD>(second, 16), 0u);
  // The second record ends exactly where the data ends, so no third one was written for the
  // unmarked entry.
  EXPECT_EQ(second.size(), At<DWORD>(second, 4));
  EXPECT_TRUE(SamePath(ReadPath(second.data() + 20, b.points.size()), b));

  Main().TabPrintSettings.bTabInsert = 0;
  // The entries are still stored at this point; the switch alone suppresses the block.
  EXPECT_TRUE(zv::ui::TabOutlinesBlock(&pd, reinterpret_cast<const DEVMODEW*>(dm.data())).empty());
}

// With direction 2 a font that has an "@" face is drawn in that face without turning, and one that
// lacks it keeps its own face with each character turned. Both rows use the same text and height,
// so only face and orientation differ.
TEST_F(OutlinePathTest, VerticalTabTextTakesTheVerticalFaceOrTurnsTheCharacters) {
  Main().TabPrintSettings.bTabInsert = 1;
  Main().TabPrintSettings.sFontSize = 12;
  Main().TabPrintSettings.sDirection = 2;
  StoreTabs({Entry(1, 1, u"Ab")});
  std::vector<BYTE> dm = mdtest::MakeDevMode(9);
  reinterpret_cast<DEVMODEW*>(dm.data())->dmYResolution = 600;
  const int height = -MulDiv(12, 600, 72);
  struct Case {
    const char* face;
    const char16_t* drawnFace;
    // In tenths of a degree, as LOGFONT counts it: 900 is a quarter turn.
    int orientation;
  };
  // IPAGothic has a vertical form ("@IPAGothic"); DejaVu Sans has none.
  for (const Case& c : {Case{"IPAGothic", u"@IPAGothic", 0}, Case{"DejaVu Sans", u"DejaVu Sans", 900}}) {
    SCOPED_TRACE(c.face);
    std::snprintf(Main().TabPrintSettings.szFaceName, 32, "%s", c.face);
    const Bytes block = zv::ui::TabOutlinesBlock(&pd, reinterpret_cast<const DEVMODEW*>(dm.data()));
    ASSERT_GT(block.size(), 16u);
    BYTE* raw = nullptr;
    DWORD cb = 0;
    ASSERT_EQ(CTabPrint::DecompressData(block.data() + 16, static_cast<DWORD>(block.size() - 16), &raw, &cb), 0);
    const Bytes records(raw, raw + cb);
    delete[] raw;
    ASSERT_GE(records.size(), 20u);
    const Path expected = PlatformPath(c.drawnFace, height, 400, u"Ab", c.orientation);
    ASSERT_FALSE(expected.points.empty());
    EXPECT_EQ(At<DWORD>(records, 8), 9 * expected.points.size());
    EXPECT_TRUE(SamePath(ReadPath(records.data() + 20, expected.points.size()), expected));
    // The turned and the upright reference must differ, otherwise the match above would say
    // nothing about the turning.
    if (c.orientation) {
      EXPECT_FALSE(SamePath(expected, PlatformPath(c.drawnFace, height, 400, u"Ab"))) << "the characters are turned";
    }
  }
}

}  // namespace
