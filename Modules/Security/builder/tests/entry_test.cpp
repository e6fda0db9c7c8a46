// The export of VQPLSW02 and its two-call protocol, called through the
// module as the security module binds it; and the fragments it answers,
// read back with the PCL XL decoder.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "builder/package.h"
#include "builder_test_support.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"

namespace {

using buildertest::TextBlock;

PFN_CreateSecurityPackageData Export() {
  static void* module = dlopen(ZV_VQPLSW02_PATH, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<PFN_CreateSecurityPackageData>(dlsym(module, kCreateSecurityPackageDataName));
}

// The caller's sequence for one page: the build call, then the copy call
// with buffers of the reported sizes (or the capacities given).
struct Exchange {
  std::vector<uint8_t> output;
  std::vector<uint8_t> footer;
  DWORD built = 0;
  DWORD builtFooter = 0;
};

Exchange Page(SecurityPackageParams& p, DWORD capacity = 0, DWORD footerCapacity = 0) {
  Exchange e;
  PFN_CreateSecurityPackageData f = Export();
  EXPECT_NE(f, nullptr);
  if (f == nullptr) return e;
  p.nStatus = 0;
  p.pOutput = nullptr;
  p.cbOutput = 0;
  p.wm.pFooterData = nullptr;
  p.wm.cbFooterData = 0;
  f(&p);
  e.built = p.cbOutput;
  e.builtFooter = p.wm.cbFooterData;
  if (p.cbOutput == 0) return e;
  e.output.assign(capacity ? capacity : p.cbOutput, 0xEE);
  e.output.push_back(0xCD);  // a guard byte past the capacity
  p.pOutput = e.output.data();
  p.cbOutput = static_cast<DWORD>(e.output.size() - 1);
  if (p.wm.cbFooterData != 0) {
    e.footer.assign(footerCapacity ? footerCapacity : p.wm.cbFooterData, 0xEE);
    e.footer.push_back(0xCD);
    p.wm.pFooterData = e.footer.data();
    p.wm.cbFooterData = static_cast<DWORD>(e.footer.size() - 1);
  }
  f(&p);
  return e;
}

std::string ListingOf(const uint8_t* data, size_t size) {
  const pxldec::Result r = pxldec::Decode(buildertest::WrapPage(data, size), pxldec::Mode::kLenient);
  EXPECT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  return pxldec::Listing(r);
}

size_t Occurrences(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

TEST(PackageEntry, PostScriptPageWithoutOverprintLeavesTheBlock) {
  SecurityPackageParams p = TextBlock(u"COPY", 40);
  p.nStreamType = kSecurityStreamPostScript;
  const SecurityPackageParams before = p;
  Export()(&p);
  for (size_t i = 0; i < sizeof p; ++i) {
    ASSERT_EQ(reinterpret_cast<const uint8_t*>(&p)[i], reinterpret_cast<const uint8_t*>(&before)[i]) << i;
  }
  p.nStreamType = 7;
  const SecurityPackageParams other = p;
  Export()(&p);
  EXPECT_EQ(std::memcmp(&p, &other, sizeof p), 0);
}

TEST(PackageEntry, MaskPathReportsTheCellAndCopiesIt) {
  SecurityPackageParams p = TextBlock(u"COPY", 40);
  p.bOverprint = 1;
  p.nStreamType = kSecurityStreamPostScript;  // the mask path does not look at the language
  const Exchange e = Page(p);
  ASSERT_GT(e.built, 0u);
  EXPECT_EQ(static_cast<DWORD>(p.nOutStride) % 32, 0u);
  EXPECT_EQ(static_cast<DWORD>(p.nOutStride) * static_cast<DWORD>(p.nOutHeight) / 8, e.built);
  EXPECT_EQ(static_cast<DWORD>(p.nOutRows), static_cast<DWORD>(p.nOutHeight));
  EXPECT_EQ(static_cast<DWORD>(p.nOutWidth) % 504, 0u);
  EXPECT_EQ(static_cast<DWORD>(p.cbOutput), e.built);
  EXPECT_EQ(e.output.back(), 0xCD);
  // Without a footer nothing goes to the footer fields.
  EXPECT_EQ(e.builtFooter, 0u);
  EXPECT_EQ(static_cast<DWORD>(p.wm.cbFooterData), 0u);
  // Mostly white (set bits): the background is light.
  size_t set = 0;
  for (size_t i = 0; i + 1 < e.output.size(); ++i) set += static_cast<size_t>(__builtin_popcount(e.output[i]));
  EXPECT_GT(set, e.built * 8 * 8 / 10);
}

TEST(PackageEntry, MaskOfTwoTilesByOne) {
  // A one-character block fits in 504 x 252: stride 512, 16128 bytes.
  SecurityPackageParams p = TextBlock(u"i", 10);
  p.bOverprint = 1;
  PFN_CreateSecurityPackageData f = Export();
  f(&p);
  EXPECT_EQ(static_cast<DWORD>(p.nOutStride), 512u);
  EXPECT_EQ(static_cast<DWORD>(p.nOutWidth), 504u);
  EXPECT_EQ(static_cast<DWORD>(p.nOutRows), 252u);
  EXPECT_EQ(static_cast<DWORD>(p.cbOutput), 16128u);
  std::vector<uint8_t> out(16128);
  p.pOutput = out.data();
  f(&p);
  EXPECT_EQ(static_cast<DWORD>(p.cbOutput), 16128u);
  // A further copy with the same block composes with the last sizes and no glyphs.
  f(&p);
  EXPECT_EQ(static_cast<DWORD>(p.cbOutput), 16128u);
  EXPECT_EQ(static_cast<DWORD>(p.wm.cbFooterData), 0u);
}

TEST(PackageEntry, MaskPathFooterFragment) {
  SecurityPackageParams p = TextBlock(u"COPY", 40);
  p.bOverprint = 1;
  buildertest::SetLine(p, 3, u"AB");
  const Exchange e = Page(p);
  ASSERT_GT(e.builtFooter, 0u);
  EXPECT_EQ(static_cast<DWORD>(p.wm.cbFooterData), e.builtFooter);
  EXPECT_EQ(e.footer.back(), 0xCD);
  const std::string listing = ListingOf(e.footer.data(), e.builtFooter);
  EXPECT_NE(listing.find("PCLXLFOOTFONT"), std::string::npos);
  EXPECT_EQ(listing.find("PCLXLTEXTFONT"), std::string::npos);
  EXPECT_EQ(Occurrences(listing, "BeginChar"), 2u);
  EXPECT_NE(listing.find("Text"), std::string::npos);
  // A small footer buffer gets its first bytes, no more.
  SecurityPackageParams q = p;
  const Exchange small = Page(q, 0, 10);
  EXPECT_EQ(static_cast<DWORD>(q.wm.cbFooterData), 10u);
  EXPECT_EQ(small.footer.back(), 0xCD);
}

TEST(PackageEntry, FragmentPathDownloadsAndDraws) {
  SecurityPackageParams p = TextBlock(u"COPY", 40);
  const Exchange e = Page(p);
  ASSERT_GT(e.built, 0u);
  EXPECT_EQ(static_cast<DWORD>(p.cbOutput), e.built);
  EXPECT_EQ(e.output.back(), 0xCD);
  const std::string listing = ListingOf(e.output.data(), e.built);
  EXPECT_NE(listing.find("PCLXLTEXTFONT"), std::string::npos);
  EXPECT_NE(listing.find("PCLXLPATTERNFONT"), std::string::npos);
  EXPECT_EQ(Occurrences(listing, "BeginFontHeader"), 2u);
  EXPECT_EQ(Occurrences(listing, "BeginRastPattern"), 2u);
  EXPECT_EQ(Occurrences(listing, "BeginPage"), 1u);  // the test's own page
  EXPECT_EQ(Occurrences(listing, "BeginSession"), 1u);
  // Every PushGS has its PopGS.
  EXPECT_EQ(Occurrences(listing, "PushGS"), Occurrences(listing, "PopGS"));
  // A further copy copies nothing.
  PFN_CreateSecurityPackageData f = Export();
  f(&p);
  EXPECT_EQ(static_cast<DWORD>(p.cbOutput), 0u);
}

TEST(PackageEntry, SmallCopyBufferAndReusedBlock) {
  SecurityPackageParams p = TextBlock(u"COPY", 40);
  const Exchange e = Page(p, 100);
  EXPECT_EQ(static_cast<DWORD>(p.cbOutput), 100u);
  EXPECT_EQ(e.output[100], 0xCD);
  // The same block again (a second page): the same fragment.
  SecurityPackageParams q = TextBlock(u"COPY", 40);
  const Exchange a = Page(q);
  const Exchange b = Page(q);
  EXPECT_EQ(a.built, b.built);
  EXPECT_EQ(a.output, b.output);
  // A small mask buffer: the cell's first bytes.
  SecurityPackageParams m = TextBlock(u"COPY", 40);
  m.bOverprint = 1;
  const Exchange small = Page(m, 64);
  EXPECT_EQ(static_cast<DWORD>(m.cbOutput), 64u);
  EXPECT_EQ(small.output[64], 0xCD);
}

TEST(PackageEntry, EmptyBlockProducesNoData) {
  SecurityPackageParams first = TextBlock(u"COPY", 40);
  first.bOverprint = 1;
  Page(first);
  for (BYTE overprint : {BYTE{1}, BYTE{0}}) {
    SecurityPackageParams p = TextBlock(u"", 40);
    p.bOverprint = overprint;
    const Exchange e = Page(p);
    EXPECT_EQ(e.built, 0u) << static_cast<int>(overprint);
  }
}

TEST(PackageEntry, ImageDefinitions) {
  std::vector<uint8_t> image(16 * 50, 0xFF);
  for (size_t i = 0; i < image.size(); i += 3) image[i] = 0x0F;
  SecurityPackageParams p = TextBlock(u"", 40);
  p.wm.bImage = 1;
  p.wm.nFontStyle = 3;
  p.wm.pImageBits = image.data();
  p.wm.cbImageBits = static_cast<DWORD>(image.size());
  p.wm.nImageWidth = 100;
  p.wm.nImageHeight = 50;
  const Exchange e = Page(p);
  ASSERT_GT(e.built, 0u);
  const std::string listing = ListingOf(e.output.data(), e.built);
  EXPECT_EQ(listing.find("PCLXLTEXTFONT"), std::string::npos);
  EXPECT_NE(listing.find("SourceWidth=100"), std::string::npos);
  EXPECT_NE(listing.find("SetPaintTxMode"), std::string::npos);
  // Rows that do not fit the stated size: no image pattern, nothing read past the data.
  SecurityPackageParams q = p;
  std::vector<uint8_t> shortBits(16 * 10, 0);
  q.wm.pImageBits = shortBits.data();
  q.wm.cbImageBits = static_cast<DWORD>(shortBits.size());
  const Exchange s = Page(q);
  ASSERT_GT(s.built, 0u);
  EXPECT_EQ(Occurrences(ListingOf(s.output.data(), s.built), "BeginRastPattern"), 1u);
  // The mask path with the same short image: a cell of background only.
  q.bOverprint = 1;
  const Exchange m = Page(q);
  EXPECT_GT(m.built, 0u);
  EXPECT_EQ(static_cast<DWORD>(q.nStatus), 0u);
}

TEST(PackageEntry, UnboundedSizesAndUnterminatedTexts) {
  SecurityPackageParams p = TextBlock(u"", 40);
  // 64 units without a terminator and a face name of 35 bytes without one.
  std::u16string sixtyFour(64, u'W');
  buildertest::SetLine(p, 0, sixtyFour);
  std::memset(reinterpret_cast<char*>(&p) + offsetof(SecurityPackageParams, wm.szFontName), 'A', 35);
  p.wm.nFontSize = 4;
  const Exchange e = Page(p);
  EXPECT_GT(e.built, 0u);
  // An angle past a full turn is taken at the bound.
  SecurityPackageParams a = TextBlock(u"AB", 20, 100000);
  SecurityPackageParams b = TextBlock(u"AB", 20, 360);
  a.bOverprint = b.bOverprint = 1;
  Page(a);
  Page(b);
  EXPECT_EQ(static_cast<DWORD>(a.nOutWidth), static_cast<DWORD>(b.nOutWidth));
  EXPECT_EQ(static_cast<DWORD>(a.nOutHeight), static_cast<DWORD>(b.nOutHeight));
  // A design outside the catalogue draws none; the package is still built.
  SecurityPackageParams d = TextBlock(u"AB", 20);
  d.wm.nDesign = 77;
  EXPECT_GT(Page(d).built, 0u);
}

TEST(PackageEntry, ColourClassesAndSwappedScreens) {
  for (DWORD colour : {0u, 1u, 2u, 3u}) {
    SecurityPackageParams p = TextBlock(u"AB", 20);
    p.nColorClass = colour;
    const Exchange e = Page(p);
    ASSERT_GT(e.built, 0u);
    const std::string listing = ListingOf(e.output.data(), e.built);
    EXPECT_NE(listing.find(colour == 0 ? "ColorSpace=eGray" : "ColorSpace=eRGB"), std::string::npos) << colour;
  }
  SecurityPackageParams s = TextBlock(u"AB", 20);
  s.wm.bNoOutline = 1;
  const Exchange e = Page(s);
  const std::string job = buildertest::WrapPage(e.output.data(), e.built);
  const pxldec::Result r = pxldec::Decode(job, pxldec::Mode::kLenient);
  const auto rasters = pxldec::Rasters(r, job);
  ASSERT_EQ(rasters.size(), 2u);
  EXPECT_EQ(rasters[0].width, 180);  // the background takes the fine screen
  EXPECT_EQ(rasters[1].width, 112);
}

}  // namespace

namespace {

// A one-page job carrying a small watermark fragment, kept beside the
// snapshots for the decoder's listings.
TEST(PackageEntry, WatermarkJobFile) {
  SecurityPackageParams p = TextBlock(u"AB", 12, 30);
  p.nPageRight = 100;
  p.nPageBottom = 100;
  p.wm.nDesign = 1;
  buildertest::SetLine(p, 3, u"A");
  const Exchange e = Page(p);
  ASSERT_GT(e.built, 0u);
  const std::string job = buildertest::WrapPage(e.output.data(), e.built);
  const std::filesystem::path file = std::filesystem::path(ZV_SNAPSHOT_DIR) / "watermark-job.pxl";
  std::FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fwrite(job.data(), 1, job.size(), f), job.size());
  EXPECT_EQ(std::fclose(f), 0);
  const pxldec::Result r = pxldec::Decode(job, pxldec::Mode::kLenient);
  ASSERT_TRUE(r.ok);
  const std::string content = pxldec::ContentListing(pxldec::Rasters(r, job), pxldec::Fonts(r, job));
  EXPECT_NE(content.find("PCLXLTEXTFONT"), std::string::npos);
  EXPECT_NE(content.find("PCLXLPATTERNFONT"), std::string::npos);
  EXPECT_NE(content.find("PCLXLFOOTFONT"), std::string::npos);
}

}  // namespace
