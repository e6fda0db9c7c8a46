#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/security_package_params.h"
#include "idtrack/inscriber.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/spooler.h"

namespace {

namespace stdfs = std::filesystem;
using idtrack::CellClass;

std::unique_ptr<SecurityPackageParams> NewBlock(int payloadLength, BYTE fill = 0) {
  auto p = std::make_unique<SecurityPackageParams>();
  std::memset(p.get(), 0, sizeof *p);
  p->dwVersion = 1;
  p->nKind = kSecurityPackageIDTracking;
  p->idt.nDotSize = 2;
  p->idt.cbPayload = static_cast<WORD>(payloadLength);
  for (int i = 0; i < payloadLength && i < kIDTrackingPayloadBytes; ++i)
    p->idt.abPayload[i] = static_cast<BYTE>(fill + i * 13);
  return p;
}

// Build call, then the copy call into a buffer of the reported size.
std::vector<BYTE> BuildAndCopy(SecurityPackageParams* p) {
  idtrack::CreateSecurityPackageData(p);
  std::vector<BYTE> out(p->cbOutput);
  if (out.empty()) return out;
  p->pOutput = out.data();
  idtrack::CreateSecurityPackageData(p);
  p->pOutput = nullptr;
  p->cbOutput = 0;
  return out;
}

bool Ink(const std::vector<BYTE>& tile, int side, int x, int y) {
  return ((tile[static_cast<size_t>(y) * 2 * side + x / 8] >> (7 - x % 8)) & 1) == 0;
}

// A reader's decoding of the tile: per data cell the unit that holds the dot
// among the 3 x 3 around the grid point; the symbol from its direction.
// Returns the frame bytes; fails the test on a malformed cell.
std::vector<BYTE> ReadFrame(const std::vector<BYTE>& tile, int side) {
  static const int kDx[8] = {1, 1, 1, 0, -1, -1, 0, -1}, kDy[8] = {0, 1, -1, 1, -1, 0, -1, 1};
  const int capacity = (side * side / 2 - 3) / 3;
  std::vector<BYTE> symbols;
  for (int r = 0; r < side; ++r)
    for (int q = 0; q < side; ++q) {
      if (idtrack::ClassOf(q, r) != CellClass::kData) continue;
      if (static_cast<int>(symbols.size()) == 3 * capacity) continue;
      const int gx = 4 * q + 1, gy = 4 * r + 1;
      int found = -1, inked = 0;
      for (int s = 0; s < 8; ++s)
        if (Ink(tile, side, 4 * (gx + kDx[s]), 4 * (gy + kDy[s]))) {
          found = s;
          ++inked;
        }
      EXPECT_EQ(inked, 1) << "cell " << q << "," << r;
      EXPECT_FALSE(Ink(tile, side, 4 * gx, 4 * gy)) << "cell " << q << "," << r;
      symbols.push_back(static_cast<BYTE>(found < 0 ? 0 : found));
    }
  std::vector<BYTE> frame;
  for (size_t i = 0; i + 2 < symbols.size(); i += 3) {
    const BYTE b = static_cast<BYTE>((symbols[i] << 5) | (symbols[i + 1] << 2) | (symbols[i + 2] >> 1));
    int ones = 0;
    for (int k = 0; k < 8; ++k) ones += (b >> k) & 1;
    EXPECT_EQ(symbols[i + 2] & 1, ones & 1) << "parity of byte " << i / 3;
    frame.push_back(b);
  }
  return frame;
}

TEST(InscriberChecks, KnownValues) {
  const BYTE digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  const BYTE abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(idtrack::FrameCheck32(digits, 9), 0x4D3A139Eu);
  EXPECT_EQ(idtrack::FrameCheck32(abc, 3), 0x00616263u);
  EXPECT_EQ(idtrack::Crc16X25(digits, 9), 0x906Eu);
}

struct SizingRow {
  int length, side, capacity, filler, pixels;
};

TEST(InscriberSizing, ExampleRowsThroughTheBuildCall) {
  const SizingRow rows[] = {
      {0, 16, 41, 32, 256}, {32, 16, 41, 0, 256}, {33, 18, 53, 11, 288}, {100, 26, 111, 2, 416},
      {3200, 140, 3265, 56, 2240},
  };
  for (const SizingRow& row : rows) {
    SCOPED_TRACE(row.length);
    const idtrack::TileSizing s = idtrack::SizeFor(row.length);
    EXPECT_EQ(s.side, row.side);
    EXPECT_EQ(s.capacity, row.capacity);
    EXPECT_EQ(s.filler, row.filler);
    auto p = NewBlock(row.length);
    p->nStatus = 0x77;  // never written on success
    idtrack::CreateSecurityPackageData(p.get());
    EXPECT_EQ(static_cast<DWORD>(p->nStatus), 0x77u);
    EXPECT_EQ(static_cast<DWORD>(p->nResolution), 600u);
    EXPECT_EQ(static_cast<DWORD>(p->cbOutput), static_cast<DWORD>(32 * row.side * row.side));
    for (DWORD v : {static_cast<DWORD>(p->nOutStride), static_cast<DWORD>(p->nOutRows),
                    static_cast<DWORD>(p->nOutWidth), static_cast<DWORD>(p->nOutHeight)})
      EXPECT_EQ(v, static_cast<DWORD>(row.pixels));
    EXPECT_TRUE(idtrack::HasPendingTile());
  }
  EXPECT_EQ(32 * 140 * 140, 627200);
}

// The tile read back as a reader outside the system reads it: header, both
// checks over the scrambled bytes, then payload and filler descrambled.
TEST(InscriberFrame, DecodedBackFromTheTile) {
  for (int length : {0, 32, 33, 100, 3200}) {
    SCOPED_TRACE(length);
    auto p = NewBlock(length, static_cast<BYTE>(length));
    const std::vector<BYTE> tile = BuildAndCopy(p.get());
    const idtrack::TileSizing s = idtrack::SizeFor(length);
    ASSERT_EQ(tile.size(), static_cast<size_t>(32 * s.side * s.side));
    std::vector<BYTE> frame = ReadFrame(tile, s.side);
    ASSERT_EQ(frame.size(), static_cast<size_t>(s.capacity));
    const size_t c = frame.size();
    EXPECT_EQ(frame[0], s.side / 2);
    EXPECT_EQ(frame[1], s.side / 2);
    EXPECT_EQ(frame[2], s.filler);
    const uint16_t crc = static_cast<uint16_t>(frame[c - 6] | (frame[c - 5] << 8));
    EXPECT_EQ(crc, idtrack::Crc16X25(&frame[2], c - 8));
    const uint32_t check = frame[c - 4] | (frame[c - 3] << 8) | (frame[c - 2] << 16) | (uint32_t{frame[c - 1]} << 24);
    EXPECT_EQ(check, idtrack::FrameCheck32(&frame[2], c - 6));
    // Bytes 0 and 1 are covered by neither check.
    std::vector<BYTE> changed = frame;
    changed[0] ^= 1;
    EXPECT_EQ(idtrack::FrameCheck32(&changed[2], c - 6), check);
    idtrack::Scramble(frame.data(), c);
    for (int i = 0; i < length; ++i) ASSERT_EQ(frame[3 + i], p->idt.abPayload[i]) << i;
    for (int i = 0; i < s.filler; ++i) ASSERT_EQ(frame[3 + length + i], (5 * i) % 95 + 32) << i;
  }
}

TEST(InscriberFrame, ScrambleChangesThePayloadBytes) {
  BYTE payload[8] = {};
  const std::vector<BYTE> frame = idtrack::BuildFrame(payload, 8, idtrack::SizeFor(8));
  // Zero bytes become the complement of the key: lower-case letters
  // complemented have the top bit set.
  for (int i = 0; i < 8; ++i) {
    const BYTE key = static_cast<BYTE>(~frame[3 + i]);
    EXPECT_GE(key, 'a');
    EXPECT_LE(key, 'z');
  }
}

TEST(InscriberBuild, RefusedBlocksLeaveNothingPending) {
  // A tile pending from before goes too.
  auto before = NewBlock(4);
  idtrack::CreateSecurityPackageData(before.get());
  ASSERT_TRUE(idtrack::HasPendingTile());

  auto p = NewBlock(0);
  p->idt.cbPayload = 3201;
  p->cbOutput = 0;
  idtrack::CreateSecurityPackageData(p.get());
  EXPECT_EQ(static_cast<DWORD>(p->nStatus), 1u);
  EXPECT_EQ(static_cast<DWORD>(p->cbOutput), 0u);
  EXPECT_EQ(static_cast<DWORD>(p->nResolution), 600u);
  EXPECT_FALSE(idtrack::HasPendingTile());

  std::vector<BYTE> mask(5 * 64, 0xFF);
  auto q = NewBlock(10);
  q->idt.bVerify = 1;
  q->pMaskBits = mask.data();
  q->cbMaskBits = static_cast<DWORD>(mask.size());
  q->nMaskStride = 40;
  q->nMaskRows = 64;
  idtrack::CreateSecurityPackageData(q.get());
  EXPECT_EQ(static_cast<DWORD>(q->nStatus), 4u);
  EXPECT_EQ(static_cast<DWORD>(q->cbOutput), 0u);
  EXPECT_FALSE(idtrack::HasPendingTile());

  // The same odd width without verify is not looked at.
  q->idt.bVerify = 0;
  q->nStatus = 0;
  idtrack::CreateSecurityPackageData(q.get());
  EXPECT_EQ(static_cast<DWORD>(q->nStatus), 0u);
  EXPECT_TRUE(idtrack::HasPendingTile());
}

TEST(InscriberBuild, CellClassesAndTheSymbolLessCells) {
  EXPECT_EQ(idtrack::ClassOf(0, 0), CellClass::kMarker);
  EXPECT_EQ(idtrack::ClassOf(3, 0), CellClass::kMarker);
  EXPECT_EQ(idtrack::ClassOf(2, 1), CellClass::kMarker);
  EXPECT_EQ(idtrack::ClassOf(4, 0), CellClass::kData);
  EXPECT_EQ(idtrack::ClassOf(3, 1), CellClass::kData);
  EXPECT_EQ(idtrack::ClassOf(5, 0), CellClass::kFixed);
  EXPECT_EQ(idtrack::ClassOf(4, 1), CellClass::kInterpolated);
  int data = 0;
  for (int r = 0; r < 16; ++r)
    for (int q = 0; q < 16; ++q) data += idtrack::ClassOf(q, r) == CellClass::kData;
  EXPECT_EQ(data, 16 * 16 / 2 - 3);

  // S = 16: 125 data cells, 41 bytes give 123 symbols; the last two data
  // cells (row 15, columns 13 and 15) keep their dot at the grid point.
  auto p = NewBlock(20);
  const std::vector<BYTE> tile = BuildAndCopy(p.get());
  for (int q : {13, 15}) {
    const int gx = 4 * q + 1, gy = 4 * 15 + 1;
    EXPECT_TRUE(Ink(tile, 16, 4 * gx, 4 * gy)) << q;
  }
  // A data cell with a symbol has none at its grid point.
  EXPECT_FALSE(Ink(tile, 16, 4 * (4 * 11 + 1), 4 * (4 * 15 + 1)));
  // Markers and fixed cells keep theirs.
  for (auto [q, r] : {std::pair{0, 0}, {3, 0}, {2, 1}, {5, 0}, {15, 14}})
    EXPECT_TRUE(Ink(tile, 16, 16 * q + 4, 16 * r + 4)) << q << "," << r;
}

TEST(InscriberBuild, SymbolsOfAByte) {
  BYTE s[3];
  idtrack::SymbolsOf(0xB6, s);  // 101 101 10, five one bits
  EXPECT_EQ(s[0], 5);
  EXPECT_EQ(s[1], 5);
  EXPECT_EQ(s[2], (2 << 1) ^ 1);
  idtrack::SymbolsOf(0x03, s);
  EXPECT_EQ(s[2], 6);
}

TEST(InscriberBuild, EveryDotSize) {
  const struct {
    DWORD design;
    int w, h;
  } rows[] = {{0, 2, 2}, {1, 3, 2}, {2, 3, 3}, {3, 4, 3}, {4, 4, 4}, {9, 3, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.design);
    auto p = NewBlock(0);
    p->idt.nDotSize = row.design;
    const std::vector<BYTE> tile = BuildAndCopy(p.get());
    // The marker at cell (0, 0): unit (1, 1), pixels 4..7.
    for (int y = 4; y < 8; ++y)
      for (int x = 4; x < 8; ++x) EXPECT_EQ(Ink(tile, 16, x, y), x - 4 < row.w && y - 4 < row.h) << x << "," << y;
  }
}

TEST(InscriberBuild, VerifyOffLeavesCountAndStatus) {
  auto p = NewBlock(5);
  p->idt.nEmbeddedCount = 123;
  p->idt.nThreshold = 50;
  p->nStatus = 0;
  idtrack::CreateSecurityPackageData(p.get());
  EXPECT_EQ(static_cast<DWORD>(p->idt.nEmbeddedCount), 123u);
  EXPECT_EQ(static_cast<DWORD>(p->nStatus), 0u);
}

TEST(InscriberCopy, CopiesAtMostTheTileAndOnlyWhenPending) {
  auto p = NewBlock(0);
  idtrack::CreateSecurityPackageData(p.get());
  ASSERT_EQ(static_cast<DWORD>(p->cbOutput), 8192u);
  std::vector<BYTE> out(8192 + 64, 0x5A);
  p->pOutput = out.data();
  p->cbOutput = static_cast<DWORD>(out.size());
  idtrack::CreateSecurityPackageData(p.get());
  EXPECT_FALSE(idtrack::HasPendingTile());
  for (size_t i = 8192; i < out.size(); ++i) ASSERT_EQ(out[i], 0x5A) << i;
  EXPECT_NE(std::count(out.begin(), out.begin() + 8192, 0xFF), 8192);
  // No tile pending: nothing copied.
  std::fill(out.begin(), out.end(), 0x11);
  idtrack::CreateSecurityPackageData(p.get());
  EXPECT_EQ(std::count(out.begin(), out.end(), 0x11), static_cast<long>(out.size()));
  // A smaller buffer takes the start of the tile.
  auto q = NewBlock(0);
  const std::vector<BYTE> whole = BuildAndCopy(q.get());
  idtrack::CreateSecurityPackageData(q.get());
  std::vector<BYTE> part(100, 0);
  q->pOutput = part.data();
  q->cbOutput = 100;
  idtrack::CreateSecurityPackageData(q.get());
  EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin()));
}

// --- Readability -------------------------------------------------------------

// A page of the given size in points with a mask of the given size (all no
// ink) and ink spots at mask pixels.
struct Page {
  std::vector<BYTE> mask;
  DWORD width = 0, height = 0;

  Page(DWORD w, DWORD h) : mask(static_cast<size_t>(w / 8) * h, 0xFF), width(w), height(h) {}
  void Spot(int x, int y, int size = 1) {
    for (int j = 0; j < size; ++j)
      for (int i = 0; i < size; ++i)
        mask[static_cast<size_t>(y + j) * (width / 8) + (x + i) / 8] &= static_cast<BYTE>(~(0x80u >> ((x + i) % 8)));
  }
};

std::unique_ptr<SecurityPackageParams> Verified(int widthPts, int heightPts, Page* page, DWORD threshold = 0) {
  auto p = NewBlock(20);
  p->idt.bVerify = 1;
  p->idt.nThreshold = threshold;
  p->nPageLeft = 10;
  p->nPageRight = 10 + widthPts;
  p->nPageTop = heightPts + 5;  // the sides may come in either order
  p->nPageBottom = 5;
  if (page) {
    p->pMaskBits = page->mask.data();
    p->cbMaskBits = static_cast<DWORD>(page->mask.size());
    p->nMaskStride = page->width;
    p->nMaskRows = page->height;
  }
  return p;
}

DWORD Count(SecurityPackageParams* p) {
  p->idt.nEmbeddedCount = 0xDEAD;
  idtrack::CreateSecurityPackageData(p);
  return p->idt.nEmbeddedCount;
}

// S = 16: 46 x 45 points are 384 x 375 pixels, one candidate (its first
// marker at 60, 60 needs 60 + 256 + 56 below the width and the height).
TEST(InscriberReadability, AreaSizesAndCandidates) {
  const struct {
    int w, h;
    DWORD count;
  } rows[] = {{46, 45, 1}, {46, 44, 0}, {42, 45, 0}, {77, 45, 2}, {77, 76, 4}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.w << " x " << row.h);
    Page page(1024, 1024);
    auto p = Verified(row.w, row.h, &page);
    EXPECT_EQ(Count(p.get()), row.count);
    EXPECT_EQ(static_cast<DWORD>(p->nStatus), 0u);
    EXPECT_TRUE(idtrack::HasPendingTile());
  }
}

// In pixels: for S = 16 an area 384 wide holds one candidate when it is 373
// rows high (60 + 256 + 56 < 373), none at 372; 352 wide holds none.
TEST(InscriberReadability, TheAreaEdgeInPixels) {
  auto p = NewBlock(20);
  const std::vector<BYTE> tile = BuildAndCopy(p.get());
  Page page(1024, 1024);
  const struct {
    int64_t w, h;
    DWORD count;
  } rows[] = {{384, 373, 1}, {384, 372, 0}, {352, 373, 0}, {640, 373, 2}, {640, 628, 2}, {640, 629, 4}};
  for (const auto& row : rows) {
    DWORD count = 0xDEAD;
    ASSERT_TRUE(idtrack::CountReadableOnArea(row.w, row.h, page.mask.data(), static_cast<DWORD>(page.mask.size()),
                                             page.width, page.height, tile, 16, &count));
    EXPECT_EQ(count, row.count) << row.w << " x " << row.h;
  }
}

TEST(InscriberReadability, EveryDesignReadsOnABlankPage) {
  for (DWORD design : {0u, 1u, 2u, 3u, 4u}) {
    for (int length : {0, 33, 100}) {
      Page page(2048, 2048);
      auto p = Verified(200, 200, &page);
      p->idt.nDotSize = design;
      p->idt.cbPayload = static_cast<WORD>(length);
      const DWORD side = 16 * idtrack::SizeFor(length).side;
      const DWORD w = (200 * 600 / 72 + 31) / 32 * 32, h = 200 * 600 / 72;
      const DWORD across = (w - 60 - 56 - 1) / side;
      const DWORD down = (h - 60 - 56 - 1) / side;
      EXPECT_EQ(Count(p.get()), across * down) << design << " " << length;
    }
  }
}

TEST(InscriberReadability, ThresholdAboveTheCountGivesStatus2) {
  Page page(1024, 1024);
  auto p = Verified(46, 45, &page, 2);
  EXPECT_EQ(Count(p.get()), 1u);
  EXPECT_EQ(static_cast<DWORD>(p->nStatus), 2u);
  EXPECT_TRUE(idtrack::HasPendingTile());
  EXPECT_EQ(static_cast<DWORD>(p->cbOutput), 8192u);
  // A page too small for one candidate.
  auto q = Verified(20, 20, &page, 1);
  EXPECT_EQ(Count(q.get()), 0u);
  EXPECT_EQ(static_cast<DWORD>(q->nStatus), 2u);
}

TEST(InscriberReadability, MissingOrShortMaskGivesStatus4) {
  Page page(1024, 1024);
  {
    auto p = Verified(46, 45, nullptr, 1);
    EXPECT_EQ(Count(p.get()), 0xDEADu);
    EXPECT_EQ(static_cast<DWORD>(p->nStatus), 4u);
    EXPECT_TRUE(idtrack::HasPendingTile());
  }
  {
    auto p = Verified(46, 45, &page, 1);
    p->nMaskRows = 0;
    EXPECT_EQ(Count(p.get()), 0xDEADu);
    EXPECT_EQ(static_cast<DWORD>(p->nStatus), 4u);
  }
  {
    // Rows x height beyond the mask's size: nothing read, nothing counted.
    auto p = Verified(46, 45, &page, 1);
    p->cbMaskBits -= 1;
    EXPECT_EQ(Count(p.get()), 0xDEADu);
    EXPECT_EQ(static_cast<DWORD>(p->nStatus), 4u);
    EXPECT_TRUE(idtrack::HasPendingTile());
  }
  {
    // A page whose area would be too large to build.
    auto p = Verified(0x7FFFFFF0, 0x7FFFFFF0, &page, 1);
    p->nPageLeft = -0x7FFFFFF0;
    EXPECT_EQ(Count(p.get()), 0xDEADu);
    EXPECT_EQ(static_cast<DWORD>(p->nStatus), 4u);
  }
}

// Area 384 x 375 (48 bytes a row). A mask of fewer bytes a row is centred:
// 40 bytes move right by 4 bytes (32 pixels), and 288 rows down by 43. Ink
// at (65, 65), in the no-ink ring around the first marker's dot at (60, 60),
// keeps the tile from being found.
TEST(InscriberReadability, MaskCentring) {
  const struct {
    DWORD w, h;
    int x, y;
    DWORD count;
  } rows[] = {
      {320, 288, 33, 22, 0},   // centred both ways into the first marker's ring
      {320, 512, 33, 65, 0},   // centred across only: the mask is higher
      {384, 288, 33, 22, 1},   // as wide: top-left, even though less high
      {384, 288, 65, 65, 0},   // the marker's ring itself
      {512, 512, 65, 65, 0},   // wider: top-left
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.w << "x" << row.h << " at " << row.x << "," << row.y);
    Page page(row.w, row.h);
    page.Spot(row.x, row.y);
    auto p = Verified(46, 45, &page);
    EXPECT_EQ(Count(p.get()), row.count);
  }
}

// Two candidates in a row (first markers at x 60 and 316): ink on the grid
// point of a data cell fails that cell; the flags of the two tiles add up.
TEST(InscriberReadability, FlagsUniteAcrossTiles) {
  const int first = 60 + 64, second = 60 + 96;  // row 0, columns 4 and 6
  const struct {
    std::vector<std::pair<int, int>> spots;
    DWORD count;
  } rows[] = {
      {{}, 2},
      {{{first, 60}, {first + 256, 60}}, 0},
      {{{first, 60}, {second + 256, 60}}, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.spots.size());
    Page page(1024, 1024);
    for (auto [x, y] : row.spots) page.Spot(x, y, 2);
    auto p = Verified(77, 45, &page);
    EXPECT_EQ(Count(p.get()), row.count);
  }
}

// The cells without a symbol (row 15, columns 13 and 15 for S = 16) are not
// tested: ink all over them keeps the tile readable; over a cell with a
// symbol in the same row it does not.
TEST(InscriberReadability, SymbolLessCellsAreNeverTested) {
  for (auto [column, count] : {std::pair{13, 1u}, {15, 1u}, {1, 0u}}) {
    Page page(1024, 1024);
    page.Spot(60 + 16 * column, 60 + 16 * 15, 4);
    auto p = Verified(46, 45, &page);
    EXPECT_EQ(Count(p.get()), count) << column;
  }
}

// The module installed in the driver folder and bound by name, as the
// security module binds it.
TEST(InscriberModule, ExportBuildsAndCopiesTheSameTile) {
  const std::u16string folder = zv::spooler::DriverDirectory();
  const stdfs::path host = zv::fs::ToHostPath(folder);
  stdfs::create_directories(host);
  stdfs::copy_file(ZV_VQPLID01_PATH, host / "VQPLID01.DLL", stdfs::copy_options::overwrite_existing);
  HMODULE h = LoadLibraryW((folder + u"\\VQPLID01.DLL").c_str());
  ASSERT_NE(h, nullptr) << zv::loader::LastLoadError();
  auto fn = reinterpret_cast<PFN_CreateSecurityPackageData>(GetProcAddress(h, kCreateSecurityPackageDataName));
  ASSERT_NE(fn, nullptr);
  auto p = NewBlock(100);
  fn(p.get());
  ASSERT_EQ(static_cast<DWORD>(p->cbOutput), 32u * 26 * 26);
  std::vector<BYTE> fromModule(p->cbOutput);
  p->pOutput = fromModule.data();
  fn(p.get());
  FreeLibrary(h);
  auto q = NewBlock(100);
  EXPECT_EQ(BuildAndCopy(q.get()), fromModule);
}

}  // namespace
