// The security feature set: its slots, the page selection, the
// presentation-mode scaling, the package builds through the stand-in
// builders of the driver folder (the two-call exchange, reuse, the font
// removal prefix, the ID-tracking status boxes and the cancel latch) and the
// PCL XL raster-pattern bytes.
#include "security/security_pkg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fake_print_job.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "module_library_test_support.h"
#include "platform/clock.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "security_block_support.h"
#include "vtable_slots.h"

namespace {

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Security Laser", u"VQSP84RE.DLL",
                                            ZV_MODULE_DIR, "FeatureSet"};

// A quality record of 600 x 600 dpi (x at +14, y at +16).
struct QualityRecord {
  // Kept as the first member so that its address can be handed out as the record, as
  // GetCurrentQualityRecord does.
  ModelDataRecord head;
  WORD w12;
  WORD wX;
  WORD wY;
  WORD w18;
};

// The job's printer data: block 60003 and the main block in memory, a
// page of 4800 x 6600 device pixels at 600 dpi.
class PkgPrinterData : public sectest::SecurityPrinterData {
 public:
  SecurityPackageBlock block{};
  PDMAIN main{};
  bool bBlock = true;
  QualityRecord quality{{0, 0, sizeof(QualityRecord), 0}, 0, 600, 600, 0};
  SIZEL printable{4800, 6600};
  // Returns the member itself, so a test changes the job's settings by writing to pd.block. The
  // package sees the change at its next look, with no DEVMODE to rebuild.
  PrivateBlockHeader* FindPrivateBlock(WORD wMain, WORD) override {
    if (wMain == kBlockIdSecurityPackage && bBlock) return &block.header;
    return nullptr;
  }
  PrivateBlockHeader* GetMainPrivateData() override { return &main.header; }
  ModelDataRecord* GetCurrentQualityRecord() override { return &quality.head; }
  ModelDataRecord* GetMDRecord(WORD, WORD) override { return nullptr; }
  bool GetPrintableSizeDevUnits(SIZEL* p, INT, CApiPrintJob*) override {
    *p = printable;
    return true;
  }
  // Paper is 200 units larger than the printable area each way. With the offset of 100 below, the
  // printable area lies centred on the sheet.
  bool GetPaperSizeDevUnits(SIZEL* p, INT) override {
    *p = {printable.cx + 200, printable.cy + 200};
    return true;
  }
  bool GetPrintableOffsetDevUnits(POINTL* p, INT) override {
    *p = {100, 100};
    return true;
  }
  INT GetEffectiveOrientation(INT n) override { return n; }
};

// A render object whose bitmaps are plain memory.
class PlainRender : public CApiRender {
 public:
  CApiRender* SetPrintJob(CApiPrintJob*) override { return this; }
  void DevModeChanged() override {}
  CApiRender* SetRenderIndex(INT) override { return this; }
  INT GetRenderIndex() override { return 1; }
  INT nStretchBlts = 0;
  StretchBltEvent last{};
  std::vector<BYTE> lastBits;
  // The pixels are copied during the call, because the source bitmap belongs to the caller. The
  // kept event is a shallow copy, so tests read its sizes and the saved bits but do not follow its
  // source pointer.
  bool RenderStretchBlt(StretchBltEvent* e, INT) override {
    ++nStretchBlts;
    last = *e;
    if (e->pSource && e->pSource->GetBits()) {
      const BYTE* p = static_cast<const BYTE*>(e->pSource->GetBits());
      lastBits.assign(p, p + e->pSource->GetStride() * static_cast<size_t>(e->lSrcHeight));
    }
    return true;
  }
};

// A job that keeps what is written to it.
class PkgJob : public CFakePrintJob {
 public:
  PlainRender render;
  PkgJob() { pRender = &render; }
  CApiPrinterData* pData = nullptr;
  std::vector<BYTE> written;
  DWORD dwState = 0x10;  // portrait
  PageTransform transform{};
  // Appends in call order, so an offset in the buffer is a position in the printer stream and
  // tests can compare which bytes came first.
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    written.insert(written.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + cb);
    return TRUE;
  }
  CApiPrinterData* GetPrinterData() override { return pData; }
  // Hands out the address, so the flags can be changed in place. Tests that print several pages
  // set them again before each page.
  DWORD* GetPageState() override { return &dwState; }
  PageTransform* GetPageTransform() override { return &transform; }
};

// A job with a page image.
class PageJob : public PkgJob {
 public:
  // Not owned. The tests declare the bitmap after the job, so it is destroyed before the job it is
  // attached to.
  CObjBitmap* pPage = nullptr;
  CApiObjBitmap* GetPageSurface() override { return pPage; }
};

// A file that cannot be opened yields an empty string. The tests that expect no builder call
// depend on this, as their log may not exist.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Returns the offset of the first match at or after from, or npos. Passing the last hit plus one
// finds the next occurrence.
size_t Find(const std::vector<BYTE>& hay, const std::vector<BYTE>& needle, size_t from = 0) {
  if (needle.size() > hay.size()) return std::string::npos;
  for (size_t i = from; i + needle.size() <= hay.size(); ++i)
    if (std::memcmp(hay.data() + i, needle.data(), needle.size()) == 0) return i;
  return std::string::npos;
}

// Low byte first, negative values in two's complement: -456 is 0xFE38 and becomes 38 FE.
std::vector<BYTE> Le16(std::initializer_list<INT> values) {
  std::vector<BYTE> v;
  for (INT x : values) {
    v.push_back(static_cast<BYTE>(x & 0xFF));
    v.push_back(static_cast<BYTE>((x >> 8) & 0xFF));
  }
  return v;
}

// A fill's PatternSelectID 1 and PatternOrigin (ox, oy).
std::vector<BYTE> FillHead(INT ox, INT oy) {
  // PCL XL writes a value ahead of the attribute it belongs to, so the origin stands between two
  // fixed parts. The whole run is searched for at once, which ties the origin to its fill.
  std::vector<BYTE> v{0xC3, 0x01, 0x00, 0xF8, 0x08, 0xD3};
  const auto o = Le16({ox, oy});
  v.insert(v.end(), o.begin(), o.end());
  v.insert(v.end(), {0xF8, 0x0C});
  return v;
}

class SecurityPkgTest : public zvtest::ModuleLibraryTest {
 protected:
  SecurityPkgTest() : ModuleLibraryTest(kSetup) {}
  void SetUp() override {
    ModuleLibraryTest::SetUp();
    pd.pMgr = &*mgr_;
    pd.folder = mdtest::DriverFolder();
    pd.UseSetup();
    // The block starts zeroed, so its id and size are filled in by hand. Security is switched on
    // for all tests; those about the off state clear the flag themselves.
    pd.block.header.wMainID = kBlockIdSecurityPackage;
    pd.block.header.dwSize = kSecurityPackageBlockSize;
    pd.block.bSecurityOn = 1;
    pd.main.Color.wColorMode = 1;
    job.pData = &pd;
    logPath = ::testing::TempDir() + "security_builder_log.txt";
    // The path is the same for each test, so a log left by an earlier one has to go before builder
    // calls are counted.
    std::remove(logPath.c_str());
    ::setenv("ZV_PACKAGE_BUILDER_LOG", logPath.c_str(), 1);
    zv::msgbox::Clear();
  }
  void TearDown() override {
    ::unsetenv("ZV_PACKAGE_BUILDER_LOG");
    ModuleLibraryTest::TearDown();
  }
  // An ASSERT in a helper leaves just the helper, so callers wrap this in ASSERT_NO_FATAL_FAILURE
  // to stop as well. The second builder is copied under another name, because the package looks
  // builders up by file name.
  void InstallBuilders() {
    ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, u"VQPLSW01.DLL"));
    ASSERT_TRUE(zvtest::CopyBuiltModuleAs(ZV_MODULE_DIR, "ZvIdtBuilder.DLL", u"VQPLID01.DLL"));
  }
  // Type 1 is a watermark and type 2 ID tracking. The index of the type not chosen is reset to 0,
  // so an earlier selection has no influence.
  void Select(INT nType, DWORD nIndex) {
    pd.block.nSecurityType = nType;
    pd.block.nSWMIndex = nType == 1 ? nIndex : 0;
    pd.block.nIDTIndex = nType == 2 ? nIndex : 0;
  }
  std::string Log() { return ReadFile(logPath); }

  PkgPrinterData pd;
  PkgJob job;
  std::string logPath;
};

TEST(SecurityPkgSlots, FifteenOperationsInTheirOrder) {
  using zv::test::SlotOf;
  // Counting starts at 2 because a virtual destructor takes two entries in the Itanium C++ ABI.
  EXPECT_EQ(SlotOf(&CSecurityPkg::SetPrintJob), 2u);
  EXPECT_EQ(SlotOf(&CSecurityPkg::DevModeChanged), 3u);
  EXPECT_EQ(SlotOf(&CSecurityPkg::SetIndex), 4u);
  EXPECT_EQ(SlotOf(&CSecurityPkg::GetIndex), 5u);
  EXPECT_EQ(SlotOf(&CSecurityPkg::GetEventTable), 6u);
  EXPECT_EQ(SlotOf(&CSecurityPkg::IsKind), 7u);
  EXPECT_EQ(SlotOf(&CSecurityPkg::OnPdlEvent), 8u);
  EXPECT_EQ(SlotOf(&CSecurityPkg::ResetForJob), 9u);
  EXPECT_EQ(SlotOf(&CSecurityPkg::SetDocumentText), 10u);
  EXPECT_EQ(SlotOf(&CSecurityPkg::PrepareForPdl), 11u);
  EXPECT_EQ(SlotOf(&CSecurityPkg::PrepareForRaster), 12u);
  EXPECT_EQ(SlotOf(&CSecurityPkg::BuildAndScale), 13u);
  EXPECT_EQ(SlotOf(&CSecurityPkg::ScaleRect), 14u);
  EXPECT_EQ(SlotOf(&CSecurityPkg::IsActive), 15u);
  CSecurityPkg pkg;
  EXPECT_TRUE(pkg.IsKind(9));
  EXPECT_FALSE(pkg.IsKind(0));
  EXPECT_EQ(pkg.GetEventTable(), nullptr);
}

TEST(SecurityPkgPages, PageListRows) {
  struct Row {
    const char* list;
    std::vector<DWORD> selected;  // among pages 1 to 10
  };
  // A range may run backwards, stay open at its end, or be chained, where 1-3-5 covers 1 to 5. An
  // empty list selects each page from 1 on, while a list of just 0 selects none. Blanks and stray
  // letters are skipped, so " 2 , x9" gives 2 and 9.
  const Row rows[] = {
      {"1,3,5-7", {1, 3, 5, 6, 7}},
      {"8-5", {5, 6, 7, 8}},
      {"5-", {5, 6, 7, 8, 9, 10}},
      {"1-3-5", {1, 2, 3, 4, 5}},
      {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"0", {}},
      {" 2 , x9", {2, 9}},
      {"5-5", {5}},
  };
  CSecurityPkg pkg;
  for (const Row& row : rows) {
    std::vector<DWORD> got;
    for (DWORD p = 1; p <= 10; ++p)
      if (pkg.IsPageInList(p, row.list)) got.push_back(p);
    EXPECT_EQ(got, row.selected) << '"' << row.list << '"';
  }
  // Page 0 is in no list, not even the empty one that selects all numbered pages.
  EXPECT_FALSE(pkg.IsPageInList(0, ""));
  // A list that fills its whole field without a terminator is read within it.
  char full[80];
  // Eighty digits are also far more than a DWORD holds, so the number must not wrap round to a
  // match for page 2.
  std::memset(full, '1', sizeof(full));
  EXPECT_FALSE(pkg.IsPageInList(2, full));
}

TEST(SecurityPkgStrings, AccessKeysByLanguage) {
  struct Row {
    BYTE language;
    std::u16string in, out;
  };
  // Languages 9 and 17 keep the text as it is. For 18 and 192 the whole bracketed key goes,
  // wherever it stands. For 10 a single ampersand is dropped, but a doubled one stays, being a
  // literal ampersand.
  const Row rows[] = {{9, u"&Print", u"&Print"},       {17, u"Print(&P)", u"Print(&P)"},
                      {18, u"Print(&P) now", u"Print now"}, {192, u"Abc(&A)", u"Abc"},
                      {10, u"&Print", u"Print"},       {10, u"A&&B", u"A&&B"},
                      {10, u"None", u"None"}};
  for (const Row& row : rows) {
    std::u16string s = row.in;
    // The text is edited in place, so it needs a writable buffer with a terminator; the padding
    // supplies both. Reading back through c_str() ignores what is left behind the terminator.
    s.resize(64);
    CSecurityPkg::StripAccessKey(s.data(), row.language);
    EXPECT_EQ(std::u16string(s.c_str()), row.out) << int(row.language);
  }
}

TEST_F(SecurityPkgTest, WatermarkOnTheFirstPageOnlyAndAgainAfterAChange) {
  ASSERT_NO_FATAL_FAILURE(InstallBuilders());
  Select(1, 2);  // "Sample": an underlay watermark sent as built
  // Mode 1 prints on the first page only.
  pd.block.nPageMode = 1;
  CSecurityPkg pkg;
  pkg.SetPrintJob(&job);
  pkg.ResetForJob();
  std::vector<size_t> sizes;
  RECT rc{0, 0, 4800, 6600};
  for (INT page = 1; page <= 3; ++page) {
    // The block is changed between two pages of the same job, with no ResetForJob, so the package
    // has to notice the new index by itself.
    if (page == 3) pd.block.nSWMIndex = 3;  // another definition from page 3 on
    job.dwState = 0x10 | kSecStateStartOfSheet | kSecStateEndOfSheet;
    const size_t before = job.written.size();
    SecurityPageEntry entry{static_cast<DWORD>(page), kSecPageNumbered};
    // The order of a real page: PrepareForRaster takes up the settings and page entry,
    // PrepareForPdl answers whether more is due at the end of the page, and OnPdlEvent writes. For
    // an underlay watermark that answer is false.
    pkg.PrepareForRaster(&job, page, &entry);
    const bool bEnd = pkg.PrepareForPdl(0, nullptr, &job, 0);
    EXPECT_FALSE(bEnd);
    pkg.OnPdlEvent(0, nullptr, &job, 0, &rc, 1.0f, page, &entry);
    sizes.push_back(job.written.size() - before);
  }
  EXPECT_GT(sizes[0], 0u);
  EXPECT_EQ(sizes[1], 0u);
  EXPECT_GT(sizes[2], 0u);
  // Page 3's package is rebuilt and starts with the removal of the fonts of the first.
  const std::vector<BYTE> remove = SecurityRemoveFontSequence(kSecFontText);
  // Page 2 wrote nothing, so the bytes of page 3 begin at sizes[0] and the search starts there.
  // Fonts of the first package would otherwise remain in the printer under the same names.
  EXPECT_NE(Find(job.written, remove, sizes[0]), std::string::npos);
  // Two builds for three pages: page 2 is not selected and must not call the builder.
  EXPECT_EQ(Count(Log(), "SW01 first"), 2u);
  // After the change the pages count from 2, so page 3 is number 3 - 2 = 1 of the new definition
  // and the first-page mode prints it.
  EXPECT_EQ(pkg.GetPageNumberBase(), 2u);
}

TEST_F(SecurityPkgTest, SecurityOffWritesNothingAndLoadsNoBuilder) {
  ASSERT_NO_FATAL_FAILURE(InstallBuilders());
  pd.block.bSecurityOn = 0;
  Select(1, 0);
  CSecurityPkg pkg;
  pkg.SetPrintJob(&job);
  RECT rc{0, 0, 4800, 6600};
  job.dwState = 0x10 | 3;
  SecurityPageEntry entry{1, kSecPageNumbered};
  EXPECT_FALSE(pkg.PrepareForPdl(0, nullptr, &job, 0));
  pkg.OnPdlEvent(0, nullptr, &job, 0, &rc, 1.0f, 1, &entry);
  EXPECT_TRUE(job.written.empty());
  // Kind 0 means that no builder is bound: with security off the library is not even loaded.
  EXPECT_EQ(pkg.GetBoundBuilderKind(), 0);
  EXPECT_TRUE(Log().empty());
}

TEST_F(SecurityPkgTest, IdTrackingPatternOnEveryPageAndReusedWithoutABuilderCall) {
  ASSERT_NO_FATAL_FAILURE(InstallBuilders());
  Select(2, 0);
  CSecurityPkg pkg;
  pkg.SetPrintJob(&job);
  pkg.ResetForJob();
  RECT rc{0, 0, 4800, 6600};
  for (INT page = 1; page <= 2; ++page) {
    job.dwState = 0x10 | kSecStateStartOfSheet | kSecStateEndOfSheet;
    SecurityPageEntry entry{static_cast<DWORD>(page), kSecPageNumbered};
    pkg.PrepareForRaster(&job, page, &entry);
    // Unlike the underlay watermark, ID tracking asks for the event at the end of the page, which
    // the loop sends with 1 and no page entry.
    ASSERT_TRUE(pkg.PrepareForPdl(0, nullptr, &job, 0));
    pkg.OnPdlEvent(0, nullptr, &job, 0, &rc, 1.0f, page, &entry);
    pkg.OnPdlEvent(0, nullptr, &job, 1, &rc, 1.0f, page, nullptr);
  }
  const std::string log = Log();
  // The exchange with the builder takes a first and a second call. One of each for two pages shows
  // that page 2 reuses the package kept from page 1.
  EXPECT_EQ(Count(log, "ID01 first"), 1u) << log;
  EXPECT_EQ(Count(log, "ID01 second"), 1u);
  EXPECT_NE(log.find("kind=16"), std::string::npos);
  // Two pages, each with BeginRastPattern (B3) after its strip head and a fill.
  const std::vector<BYTE> begin{0xF8, 0x68, 0xB3};
  const size_t first = Find(job.written, begin);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(Find(job.written, begin, first + 1), std::string::npos);
  EXPECT_EQ(pkg.GetBoundBuilderKind(), 2);
}

TEST_F(SecurityPkgTest, PresentationModeFactorAndScaledRectangles) {
  ASSERT_NO_FATAL_FAILURE(InstallBuilders());
  Select(2, 0);
  CSecurityPkg pkg;
  pkg.SetPrintJob(&job);
  // The state has to be set before PrepareForRaster, which runs for the start of a sheet here.
  job.dwState = 0x10 | kSecStateStartOfSheet;
  SecurityPageEntry entry{1, kSecPageNumbered};
  pkg.PrepareForRaster(&job, 1, &entry);
  ASSERT_NE(pkg.GetIDTracking(), nullptr);
  // A presentation-mode definition with coarse dots: a 512 x 512 pattern.
  auto* pDef = const_cast<IDTrackingDefinition*>(pkg.GetIDTracking());
  // GetIDTracking returns the package's working definition as const. Casting that away lets the
  // test choose modes that the built-in definition does not have.
  pDef->wMode = 2;
  pDef->wDotSize = 1;
  RECT rc{0, 0, 4800, 6600};
  ASSERT_TRUE(pkg.BuildAndScale(false, false, &rc));
  EXPECT_NEAR(pkg.GetScaleFactor(), 0.91273f, 1e-5f);
  // The page rectangle is scaled in place and its fractions are cut off: 4800 * 0.91273 = 4381.1
  // becomes 4381.
  EXPECT_EQ(rc.right, static_cast<LONG>(4800 * pkg.GetScaleFactor()));
  EXPECT_EQ(rc.bottom, static_cast<LONG>(6600 * pkg.GetScaleFactor()));
  RECT draw{100, 200, 1001, 3001};
  EXPECT_TRUE(pkg.ScaleRect(&draw));
  // Coordinates are truncated, not rounded: 200 * 0.91273 = 182.5 gives 182, and 1001 * 0.91273 =
  // 913.6 gives 913.
  EXPECT_EQ(draw.left, 91);
  EXPECT_EQ(draw.top, 182);
  EXPECT_EQ(draw.right, 913);
  EXPECT_EQ(draw.bottom, 2739);
  // The job's transform carries the same factor, so drawing that goes through the transform
  // matches the rectangles scaled here.
  EXPECT_FLOAT_EQ(job.transform.fScale, pkg.GetScaleFactor());
  // Outside presentation mode rectangles stay.
  pDef->wMode = 0;
  RECT same{100, 200, 1001, 3001};
  pkg.ScaleRect(&same);
  EXPECT_EQ(same.right, 1001);
}

TEST_F(SecurityPkgTest, EmbeddingStatusBoxesAndTheCancelLatch) {
  ASSERT_NO_FATAL_FAILURE(InstallBuilders());
  Select(2, 1);
  // Mode 3 asks for verification, but without this flag the fill switches it off and no status box
  // would appear.
  pd.setup.dwRasterFlags = 1;  // verification allowed
  // An all-black page image: no dot verifies, the embedder answers status 2.
  PageJob pageJob;
  CObjBitmap page;
  page.AttachJob(&pageJob, 0);
  ASSERT_TRUE(page.ResetFormat(64, 64, 8, 1));
  std::vector<BYTE> black(64 * 64, 0);
  ASSERT_TRUE(page.SetBits(black.data(), static_cast<DWORD>(black.size()), 0));
  // The image size is stated explicitly: 64 * 64 pixels of one byte are 4096 bytes.
  page.GetBitmapInfo()->biSizeImage = static_cast<DWORD>(black.size());
  pageJob.pData = &pd;
  pageJob.pPage = &page;
  struct Row {
    int answer;
    bool bResult;
  };
  // Either answer closes one error box. OK accepts the package although its dots do not verify,
  // while Cancel makes the build fail and latches the failure.
  const Row rows[] = {{IDOK, true}, {IDCANCEL, false}};
  for (const Row& row : rows) {
    zv::msgbox::Clear();
    CSecurityPkg pkg;
    pkg.SetPrintJob(&pageJob);
    pkg.PrepareForRaster(&pageJob, 1, nullptr);
    ASSERT_NE(pkg.GetIDTracking(), nullptr);
    const_cast<IDTrackingDefinition*>(pkg.GetIDTracking())->wMode = 3;
    // BuildPackage is called directly here, so the builder has to be bound by hand first.
    ASSERT_TRUE(pkg.LoadBuilder(2));
    // The answer must be queued before the build, which shows its box and reads the reply within
    // the call.
    zv::msgbox::ScriptAnswers({row.answer});
    BYTE* p = nullptr;
    DWORD cb = 0;
    pkg.SetPageGeometry({0, 0}, {4800, 6600}, {0, 0});
    EXPECT_EQ(pkg.BuildPackage(0, 2, &p, &cb, false), row.bResult);
    // After a cancel IsActive answers true; after OK it stays false.
    EXPECT_EQ(pkg.IsActive(), !row.bResult);
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, u"Traceline Tracker Print Error");
    EXPECT_NE(shown[0].text.find(u"Upper Right"), std::u16string::npos);
    // The definition keeps its own mode for the next page.
    EXPECT_EQ(pkg.GetIDTracking()->wMode, 3);
    if (!row.bResult) {
      // Latched: the next build returns at once, until the next document.
      EXPECT_FALSE(pkg.BuildPackage(0, 2, &p, &cb, false));
      // The latch belongs to the document, and starting the next one clears it.
      pkg.ResetForJob();
      EXPECT_FALSE(pkg.IsActive());
    }
  }
  // The payload status of the embedder: a verification without a usable
  // mask (no page image) is switched off by the mask step, so status 4 does
  // not come; a too-long payload cannot be filled by the module.
}

TEST_F(SecurityPkgTest, RasterPatternBytesForIdTracking) {
  ASSERT_NO_FATAL_FAILURE(InstallBuilders());
  Select(2, 0);
  struct Row {
    WORD wMode;
    INT x0, y0;
    bool bWhiteBox;
  };
  // Origins (-456, -456) and (-352, -480); the first strip's first fill
  // lies above the page, so its first one drawn is one tile further down.
  const Row rows[] = {{0, -456, -456 + 512, false}, {1, -352, -480 + 512, true}};
  for (const Row& row : rows) {
    CSecurityPkg pkg;
    pkg.SetPrintJob(&job);
    pkg.PrepareForRaster(&job, 1, nullptr);
    ASSERT_NE(pkg.GetIDTracking(), nullptr);
    const_cast<IDTrackingDefinition*>(pkg.GetIDTracking())->wMode = row.wMode;
    ASSERT_TRUE(pkg.LoadBuilder(2));
    // Whatever the setup wrote is dropped, because the clip is expected at the very first byte.
    job.written.clear();
    // 512 pixels at one bit each are 64 bytes a row, so the pattern is 64 * 512 = 32768 bytes.
    std::vector<BYTE> pattern(64 * 512, 0xAA);
    pkg.ComposePackage(pattern.data(), static_cast<DWORD>(pattern.size()), 512, 512, 0, 0, 4800, 6600, 0, 0, true);
    // Clip to the page.
    std::vector<BYTE> clip{0xC0, 0x00, 0xF8, 0x53, 0xE3};
    const auto box = Le16({0, 0, 4800, 6600});
    clip.insert(clip.end(), box.begin(), box.end());
    clip.insert(clip.end(), {0xF8, 0x42, 0x68});
    ASSERT_GE(job.written.size(), clip.size());
    EXPECT_TRUE(std::equal(clip.begin(), clip.end(), job.written.begin()));
    // The monochrome white box of the upper-right corner.
    std::vector<BYTE> white{0x85, 0xC0, 0xFF, 0xF8, 0x09, 0x63, 0xC0, 0x00, 0xF8, 0x05, 0x79,
                            0xC0, 0xF0, 0xF8, 0x2C, 0x7B, 0xE3};
    // The box is 576 units square and ends at the right edge: 4800 - 576 = 4224. It appears in
    // mode 1 but not in mode 0.
    const auto wbox = Le16({4224, 0, 4800, 576});
    white.insert(white.end(), wbox.begin(), wbox.end());
    EXPECT_EQ(Find(job.written, white) != std::string::npos, row.bWhiteBox);
    // Two strips of 256 rows, each with its head, 8192 data bytes and its end.
    std::vector<BYTE> head{0xC0, 0x00, 0xF8, 0x62, 0xC0, 0x01, 0xF8, 0x64, 0xC1, 0x00, 0x02, 0xF8, 0x6C,
                           0xC1, 0x00, 0x01, 0xF8, 0x6B, 0xD1, 0x00, 0x02, 0x00, 0x01, 0xF8, 0x67};
    const size_t h1 = Find(job.written, head);
    ASSERT_NE(h1, std::string::npos);
    EXPECT_NE(Find(job.written, head, h1 + 1), std::string::npos);
    std::vector<BYTE> count{0xB4, 0xFA, 0x00, 0x40, 0x00, 0x00};
    // The length of one strip, low byte first: 256 rows of 64 bytes are 16384, or 0x4000.
    EXPECT_NE(Find(job.written, count), std::string::npos);
    // The expected origins follow from the row: -456 + 512 = 56 down for mode 0, and -480 + 512 =
    // 32 for mode 1.
    EXPECT_NE(Find(job.written, FillHead(row.x0, row.y0)), std::string::npos) << row.wMode;
  }
}

TEST_F(SecurityPkgTest, RasterPatternOriginsForAWatermarkTileAndShortStrips) {
  ASSERT_NO_FATAL_FAILURE(InstallBuilders());
  Select(1, 0);
  CSecurityPkg pkg;
  pkg.SetPrintJob(&job);
  pkg.PrepareForRaster(&job, 1, nullptr);
  ASSERT_TRUE(pkg.LoadBuilder(1));
  // 600 x 400 on 4800 x 6600: x0 -300, y0 -100, row counter from 8: the
  // rows with an odd counter start half a tile further left.
  std::vector<BYTE> tile(76 * 400, 0x55);
  // A row of 600 pixels is 75 bytes, padded to 76 for a multiple of four. The 2 near the end is
  // the colour class, which the palette check below finds as magenta.
  pkg.ComposePackage(tile.data(), static_cast<DWORD>(tile.size()), 600, 400, 0, 0, 4800, 6600, 2, 0, true);
  EXPECT_NE(Find(job.written, FillHead(-300, -100)), std::string::npos);
  // The row at 300 has counter 9, which is odd, so it starts 300 units further left at -600.
  EXPECT_NE(Find(job.written, FillHead(-600, 300)), std::string::npos);
  // The row at 3100 is eight tiles below -100, so its counter is 8 + 8 = 16. That is even, hence
  // -300 and no fill at -600.
  EXPECT_NE(Find(job.written, FillHead(-300, 3100)), std::string::npos);
  EXPECT_EQ(Find(job.written, FillHead(-600, 3100)), std::string::npos);
  // Magenta and white in the palette.
  const std::vector<BYTE> palette{0xC8, 0xC1, 0x06, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_NE(Find(job.written, palette), std::string::npos);

  // 300 rows: strips of 256 and 44 rows.
  job.written.clear();
  // A second package object, so that the composition kept by the first cannot be reused for the
  // new tile size.
  CSecurityPkg other;
  other.SetPrintJob(&job);
  other.PrepareForRaster(&job, 1, nullptr);
  ASSERT_TRUE(other.LoadBuilder(1));
  std::vector<BYTE> rows300(64 * 300, 0xFF);
  other.ComposePackage(rows300.data(), static_cast<DWORD>(rows300.size()), 512, 300, 0, 0, 4800, 6600, 0, 0, true);
  const std::vector<BYTE> h256{0xC1, 0x00, 0x01, 0xF8, 0x6B};
  const std::vector<BYTE> h44{0xC1, 0x2C, 0x00, 0xF8, 0x6B};
  const size_t a = Find(job.written, h256), b = Find(job.written, h44);
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  // The full strip comes before the short remainder, 256 + 44 = 300 rows, so the strips follow the
  // order of the pattern's rows.
  EXPECT_LT(a, b);
}

TEST_F(SecurityPkgTest, ShortBuilderReplyIsNotComposed) {
  ASSERT_NO_FATAL_FAILURE(InstallBuilders());
  Select(2, 0);
  CSecurityPkg pkg;
  pkg.SetPrintJob(&job);
  pkg.PrepareForRaster(&job, 1, nullptr);
  ASSERT_TRUE(pkg.LoadBuilder(2));
  std::vector<BYTE> few(100, 0);
  // A 512 x 512 pattern needs 32768 bytes and just 100 are offered. The size is checked before any
  // output, so neither stream nor kept bitmap holds half a pattern.
  pkg.ComposePackage(few.data(), static_cast<DWORD>(few.size()), 512, 512, 0, 0, 4800, 6600, 0, 0, true);
  EXPECT_TRUE(job.written.empty());
  EXPECT_FALSE(pkg.HasCompositionBitmap());
}

TEST_F(SecurityPkgTest, BuilderBindingByFileNameAndKindSwitch) {
  ASSERT_NO_FATAL_FAILURE(InstallBuilders());
  CSecurityPkg pkg;
  pkg.SetPrinterData(&pd);
  // No VQPLSW02 in the driver folder: the fallback VQPLSW01 is bound.
  ASSERT_TRUE(pkg.LoadBuilder(1));
  EXPECT_EQ(pkg.GetBoundBuilderKind(), 1);
  // One builder is bound at a time: loading the other kind replaces the first.
  ASSERT_TRUE(pkg.LoadBuilder(2));
  EXPECT_EQ(pkg.GetBoundBuilderKind(), 2);
  pkg.FreeBuilder();
  EXPECT_EQ(pkg.GetBoundBuilderKind(), 0);
  // Kinds other than a watermark or ID tracking have no builder; for 3 the load answers false.
  EXPECT_FALSE(pkg.LoadBuilder(3));
}

TEST_F(SecurityPkgTest, PageMaskUsesTheRowStrideAtAnOddWidth) {
  // An 8-bit page image 5 pixels wide (rows of 8 bytes) with pixel (4, 1)
  // black and every other pixel white, and a 24-bit one 3 pixels wide.
  struct Row {
    WORD bits;
    LONG width;
    DWORD stride;
    size_t x, y;
  };
  // Rows are padded to four bytes: 5 pixels of one byte take 8, and 3 pixels of three bytes take
  // 9, hence 12. Stepping by the width instead would look for pixel (4, 1) at byte 9 rather than
  // 12.
  const Row rows[] = {{8, 5, 8, 4, 1}, {24, 3, 12, 2, 1}};
  for (const Row& row : rows) {
    PageJob pageJob;
    pageJob.pData = &pd;
    pd.setup.dwRasterFlags = 1;
    CObjBitmap page;
    page.AttachJob(&pageJob, 0);
    ASSERT_TRUE(page.ResetFormat(row.width, 2, row.bits, 1));
    std::vector<BYTE> bits(row.stride * 2, 0xFF);
    const size_t bpp = row.bits / 8;
    // All bytes of the pixel are cleared, one at 8 bits and three at 24, so it is pure black in
    // both formats.
    for (size_t k = 0; k < bpp; ++k) bits[row.y * row.stride + row.x * bpp + k] = 0;
    ASSERT_TRUE(page.SetBits(bits.data(), static_cast<DWORD>(bits.size()), 0));
    page.GetBitmapInfo()->biSizeImage = static_cast<DWORD>(bits.size());
    pageJob.pPage = &page;
    CSecurityPkg pkg;
    pkg.SetPrintJob(&pageJob);
    pkg.SetPrinterData(&pd);
    SecurityPackageParams params{};
    // The mask is built for verification, so the request is set by hand, together with the raster
    // flag above that allows it.
    params.idt.bVerify = 1;
    pkg.BuildPageMask(&params);
    ASSERT_NE(params.pMaskBits, nullptr);
    // The mask stride counts pixels: 32 of them are the 4 bytes by which the index below steps
    // from row to row. Rows are rounded up as well, from 2 to 32, while the width stays that of
    // the page.
    EXPECT_EQ(params.nMaskStride, 32u);
    EXPECT_EQ(params.nMaskRows, 32u);
    EXPECT_EQ(params.nMaskWidth, row.width);
    EXPECT_EQ(params.pMaskBits[0], 0xFF) << row.bits;
    // A black pixel is a cleared bit, counted from the high end: x = 4 gives 0xF7 and x = 2 gives
    // 0xDF.
    EXPECT_EQ(params.pMaskBits[4 * row.y], static_cast<BYTE>(~(0x80u >> row.x))) << row.bits;
  }
}

}  // namespace

namespace {

TEST_F(SecurityPkgTest, GetClassMakesTheFeatureSetByNameOrAlias) {
  ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, u"VQSP84RE.DLL"));
  const std::u16string path = mdtest::DriverFolder() + u"VQSP84RE.DLL";
  HMODULE h = LoadLibraryW(path.c_str());
  ASSERT_NE(h, nullptr);
  using GetClassFn = void* (*)(LPCSTR, DWORD);
  auto pfn = reinterpret_cast<GetClassFn>(GetProcAddress(h, "GetClass"));
  ASSERT_NE(pfn, nullptr);
  for (const char* name : {"CSecurityPkg", "csecuritypkg", "CApiCommonFeatureSet"}) {
    auto* pSet = static_cast<CApiCommonFeatureSet*>(pfn(name, 14));
    ASSERT_NE(pSet, nullptr) << name;
    EXPECT_TRUE(pSet->IsKind(kFeatureSetKindSecurity));
    EXPECT_EQ(pSet->GetEventTable(), nullptr);
    pSet->SetIndex(4);
    EXPECT_EQ(pSet->GetIndex(), 4);
    auto* pPkg = static_cast<CApiSecurityPkg*>(pSet);
    EXPECT_FALSE(pPkg->IsActive());
    // The object's destructor is code of the loaded library, so each object has to be deleted
    // before FreeLibrary.
    delete pSet;
  }
  // The second argument must match what the module expects: 13 yields null although the name is
  // known.
  EXPECT_EQ(pfn("CSecurityPkg", 13), nullptr);
  FreeLibrary(h);
}

}  // namespace

namespace {

// A media-size record: id at +16, printable offsets at +24/+26, margins at
// +28/+30 (0.1 mm), size at +32/+34.
struct MediaRecord {
  ModelDataRecord head;
  BYTE abPad12[4];
  WORD wId;
  BYTE abPad18[6];
  WORD wOffsetX;
  WORD wOffsetY;
  WORD wLeft;
  WORD wTop;
  WORD wWidth;
  WORD wHeight;
};
// The code under test reads the record by byte offset, so a shifted member would feed it wrong
// values; this stops the build instead.
static_assert(offsetof(MediaRecord, wId) == 16 && offsetof(MediaRecord, wLeft) == 28);

// A missing text becomes an empty string, so the comparison fails with a message instead of
// crashing.
std::u16string TextOf(const char16_t* p) { return p ? std::u16string(p) : std::u16string(); }

TEST_F(SecurityPkgTest, CalibrationLayoutPositionsOnLetter) {
  MediaRecord media{};
  media.head.dwLength = sizeof(media);
  media.wId = 1;
  // Tenths of a millimetre: 6.3 mm are 17.86 points, which gives the 18 expected for the left
  // edge.
  media.wLeft = 63;
  media.wTop = 63;
  CSecurityPkg pkg;
  pkg.SetPrinterData(&pd);
  pkg.CalibrationDefinition()->nContrast = 4;
  pkg.CalibrationDefinition()->crColor = 0x00FF00FF;
  pkg.CalibrationDefinition()->nPattern = 9;
  // The date line carries the user locale's short date.
  zv::settings::ScopedSetting german("UserLanguage", "0x0407");
  zv::clock::ScopedManualClock manual;
  // With an offset of 0 the noon set below stays on 5 March in local time, whatever zone the
  // machine is in.
  zv::clock::SetLocalOffsetMinutes(0);
  // The third member is the weekday. It may stay 0, because SystemTimeToFileTime ignores it.
  SYSTEMTIME day{2024, 3, 0, 5, 12, 0, 0, 0};
  FILETIME ft{};
  ASSERT_TRUE(SystemTimeToFileTime(&day, &ft));
  zv::clock::SetSystemTime((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  CalibrationLayout* p = pkg.BuildCalibrationLayout(&media.head);
  // The offset is global, so it is reset before the first ASSERT that could leave the test early.
  zv::clock::SetLocalOffsetMinutes(std::nullopt);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(TextOf(p->dateLine.pText), u"Date: 05.03.2024");
  // X = 18, Y0 = 18 + 19 = 37 points from the top (a 96-dpi screen).
  EXPECT_EQ(p->title.x, 18);
  // The layout counts from the bottom edge, while the distances are from the top. Letter is 11 *
  // 72 = 792 points high, so the title lies at 792 - 37 - 14 = 741.
  EXPECT_EQ(p->title.y, 792 - 37 - 14);
  EXPECT_EQ(TextOf(p->title.pText), u"Security Watermark");
  EXPECT_EQ(p->printerName.x, 18 + 540);
  EXPECT_EQ(p->printerName.nAlign, 2);
  EXPECT_EQ(p->headingFrame.y1, 792 - (37 + 18));
  EXPECT_EQ(p->heading.nFontSize, 21);
  // Cells are numbered from 1 and stored from 0, so contrast 4 selects number 5 at index 4.
  EXPECT_EQ(p->cells[4].nCell, 5);
  EXPECT_EQ(p->cells[4].x1, 18 + 207);
  EXPECT_EQ(p->cells[4].y1, 792 - (37 + 118 + 171));
  EXPECT_EQ(TextOf(p->cells[8].pLabel), u"9");
  // The selection frame is the box of cell nContrast + 1.
  EXPECT_EQ(p->selX1, p->cells[4].x1);
  EXPECT_EQ(p->selY2, p->cells[4].y2);
  EXPECT_EQ(TextOf(p->colourName.pText), u"Magenta");
  EXPECT_EQ(TextOf(p->patternName.pText), u"Punk");
  EXPECT_EQ(TextOf(p->shadingName.pText), u"Light");
  EXPECT_EQ(p->closingRule.y1, 792 - (37 + 712));
  EXPECT_EQ(p->bFilled, 1);
  ASSERT_NE(p->pszFontName, nullptr);
  // The caller owns the layout and gives it back through this function instead of deleting it.
  CSecurityPkg::FreeCalibrationLayout(p);
  // Without a module manager there is no layout.
  pd.pMgr = nullptr;
  EXPECT_EQ(pkg.BuildCalibrationLayout(&media.head), nullptr);
}

}  // namespace

namespace {

// Stops at the terminator or after 64 units, so a completely filled field is not read past its
// end.
std::u16string Wide64(const char16_t* p) {
  size_t n = 0;
  while (n < 64 && p[n]) ++n;
  return std::u16string(p, n);
}

// Taking the array by reference fixes the field at 40 units. The text must be at most 39 long to
// leave a terminator; its length is not checked.
void PutText(char16_t (&field)[40], const std::u16string& s) {
  std::memset(field, 0, sizeof(field));
  std::memcpy(field, s.data(), s.size() * 2);
}

TEST_F(SecurityPkgTest, WatermarkFillMapsColoursStylesFooterAndDesign) {
  struct Row {
    DWORD crColor, dwFontStyle, nContrast, nPattern;
    std::u16string line1, line3;
    DWORD colourClass, fontStyle, contrast, design;
    std::u16string footer;
  };
  // Colours are 0x00BBGGRR, so 0x00FFFF00 is cyan and 0x000000FF red, which shares class 2 with
  // magenta here. Contrast and design are the stored value plus one, but patterns 20 and 22 both
  // become design 15. The footer takes the first line, or the third if the first is empty.
  const Row rows[] = {
      {0x00000000, 6, 0, 5, u"A", u"", 0, 1, 1, 6, u"A"},
      {0x00FFFF00, 0, 8, 19, u"", u"C", 1, 3, 9, 20, u"C"},
      {0x00FF00FF, 2, 3, 20, u"", u"", 2, 2, 4, 15, u""},
      {0x000000FF, 4, 1, 22, u"B", u"", 2, 0, 2, 15, u"B"},
  };
  for (const Row& row : rows) {
    CSecurityPkg pkg;
    pkg.SetPrinterData(&pd);
    // A reference to the package's own definition, so the assignments below are what FillParams
    // reads when its last argument is true.
    SecurityWmarkDefinition& d = *pkg.CalibrationDefinition();
    d.nType = 1;
    d.crColor = row.crColor;
    d.dwFontStyle = row.dwFontStyle;
    d.nContrast = row.nContrast;
    d.nPattern = row.nPattern;
    d.bFooter = 1;
    d.nLineSource[0] = d.nLineSource[1] = d.nLineSource[2] = 1;
    PutText(d.wszLine[0], row.line1);
    PutText(d.wszLine[2], row.line3);
    SecurityPackageParams params{};
    ASSERT_TRUE(pkg.FillParams(&params, 0, 1, true));
    SCOPED_TRACE(row.crColor);
    EXPECT_EQ(static_cast<DWORD>(params.nKind), 1u);
    EXPECT_EQ(static_cast<DWORD>(params.nColorClass), row.colourClass);
    EXPECT_EQ(static_cast<DWORD>(params.wm.nFontStyle), row.fontStyle);
    EXPECT_EQ(static_cast<DWORD>(params.wm.nContrast), row.contrast);
    EXPECT_EQ(static_cast<DWORD>(params.wm.nDesign), row.design);
    EXPECT_EQ(Wide64(params.wm.wszFooter), row.footer);
    EXPECT_EQ(static_cast<DWORD>(params.bOverprint), 0u);  // never for the sample
    EXPECT_EQ(static_cast<DWORD>(params.dwVersion), 1u);
    EXPECT_EQ(static_cast<DWORD>(params.nStreamType), 2u);
    EXPECT_EQ(static_cast<DWORD>(params.nResolution), 600u);
  }
  // PostScript gets stream type 1.
  CSecurityPkg pkg;
  pkg.SetPrinterData(&pd);
  SecurityPackageParams params{};
  // The second argument is the PDL id: 0 gives stream type 2 above, 3 gives type 1.
  pkg.FillParams(&params, 3, 1, true);
  EXPECT_EQ(static_cast<DWORD>(params.nStreamType), 1u);
}

TEST_F(SecurityPkgTest, WatermarkSelectionByIndexBelowFourElseByName) {
  struct Row {
    DWORD index;
    std::u16string name;
    std::u16string line1;
  };
  // Index 3 is the fourth built-in ("Copy"); 4 goes by the name.
  const Row rows[] = {{3, u"Sample", u"Copy"}, {4, u"Sample", u"Sample"}};
  // Both rows carry the name "Sample". Index 3 ignores it and yields "Copy", while index 4 lets
  // the name decide.
  for (const Row& row : rows) {
    Select(1, row.index);
    std::memset(pd.block.wszDefinitionName, 0, sizeof(pd.block.wszDefinitionName));
    std::memcpy(pd.block.wszDefinitionName, row.name.data(), row.name.size() * 2);
    CSecurityPkg pkg;
    pkg.SetPrintJob(&job);
    // Takes up pd.block as it is now, so the selection must be complete before this call.
    pkg.BindBlock();
    SecurityPackageParams params{};
    ASSERT_TRUE(pkg.FillParams(&params, 0, 1, false)) << row.index;
    EXPECT_EQ(Wide64(params.wm.wszLine1), row.line1) << row.index;
  }
  // A name that no definition has: the fill fails.
  Select(1, 9);
  PutText(pd.block.wszDefinitionName, u"Nowhere");
  CSecurityPkg pkg;
  pkg.SetPrintJob(&job);
  pkg.BindBlock();
  SecurityPackageParams params{};
  // Index 9 goes by the name, and no definition has this one. The fill reports failure rather than
  // falling back to some other watermark.
  EXPECT_FALSE(pkg.FillParams(&params, 0, 1, false));
  EXPECT_FALSE(pkg.IsActive());
}

TEST_F(SecurityPkgTest, IdTrackingFillColoursDotsVerificationAndPassword) {
  Select(2, 0);
  CSecurityPkg pkg;
  pkg.SetPrintJob(&job);
  pkg.BindBlock();
  SecurityPackageParams params{};
  // The first fill is there to give the package a working definition; the rows then change that
  // copy.
  ASSERT_TRUE(pkg.FillParams(&params, 0, 2, false));
  auto* d = const_cast<IDTrackingDefinition*>(pkg.GetIDTracking());
  ASSERT_NE(d, nullptr);
  struct Row {
    DWORD crColor;
    WORD wDotSize, wMode;
    DWORD rasterFlags;
    DWORD colourClass, dotSize, verify;
    WORD modeAfter;
  };
  // Red is class 3 here, unlike in a watermark. Dot size is 2 for a stored 0 and 4 for a stored 1.
  // Verification needs both mode 3 and the raster flag: the first row has the mode alone, the
  // third the flag alone.
  const Row rows[] = {
      {0x000000FF, 0, 3, 0, 3, 2, 0, 0},  // verification not allowed: switched off in the copy
      {0x00FF00FF, 1, 3, 1, 2, 4, 1, 3},
      {0x00FFFF00, 0, 1, 1, 1, 2, 0, 1},
  };
  for (const Row& row : rows) {
    d->crColor = row.crColor;
    d->wDotSize = row.wDotSize;
    d->wMode = row.wMode;
    pd.setup.dwRasterFlags = row.rasterFlags;
    // Cleared for each row, so that a field the fill leaves out cannot pass with the value of the
    // row before.
    params = {};
    ASSERT_TRUE(pkg.FillParams(&params, 0, 2, false));
    EXPECT_EQ(static_cast<DWORD>(params.nKind), 16u);
    EXPECT_EQ(static_cast<DWORD>(params.nColorClass), row.colourClass);
    EXPECT_EQ(static_cast<DWORD>(params.idt.nDotSize), row.dotSize);
    EXPECT_EQ(static_cast<DWORD>(params.idt.bVerify), row.verify);
    EXPECT_EQ(d->wMode, row.modeAfter);
    EXPECT_EQ(static_cast<DWORD>(params.bOverprint), 1u);
    EXPECT_EQ(static_cast<DWORD>(params.nColorModel), 1u);
    EXPECT_EQ(static_cast<DWORD>(params.idt.nThreshold), 5u);
  }
  // A stored clear password is the payload's first item (type 1).
  const std::string password = "s3cret";
  pd.values["IDTPassword"].assign(password.begin(), password.end());
  // The stored value has a fixed length of 32 bytes, padded with zeros. The payload must carry the
  // text without the padding.
  pd.values["IDTPassword"].resize(32, 0);
  params = {};
  ASSERT_TRUE(pkg.FillParams(&params, 0, 2, false));
  ASSERT_GE(static_cast<DWORD>(params.idt.cbPayload), password.size() + 2);
  EXPECT_EQ(params.idt.abPayload[0], 1);
  // An item is its type, its length and its bytes, so this one takes 2 + 6 = 8 bytes and the
  // length reads 6, not 32.
  EXPECT_EQ(params.idt.abPayload[1], password.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(params.idt.abPayload + 2), password.size()), password);
}

TEST_F(SecurityPkgTest, CustomBackgroundDesignReachesTheFirstCallAs14ThenTheSecondAs23) {
  ASSERT_NO_FATAL_FAILURE(InstallBuilders());
  // The custom background pattern of the driver folder.
  {
    // The inner block closes the stream, so the file is complete on disk before the builder step
    // looks for it.
    std::ofstream f(zv::fs::ToHostPath(mdtest::DriverFolder() + u"VQSWCUBG.BGP"), std::ios::binary);
    f << "BM";
  }
  Select(1, 0);
  CSecurityPkg pkg;
  pkg.SetPrintJob(&job);
  pkg.PrepareForRaster(&job, 1, nullptr);
  ASSERT_TRUE(pkg.LoadBuilder(1));
  SecurityWmarkDefinition& d = *pkg.CalibrationDefinition();
  d.nType = 1;
  // Pattern 22 is the custom background; as design it is 22 + 1 = 23, which the second call has to
  // carry.
  d.nPattern = 22;
  d.nLineSource[0] = 1;
  PutText(d.wszLine[0], u"Calibration");
  BYTE* p = nullptr;
  DWORD cb = 0;
  ASSERT_TRUE(pkg.BuildPackage(0, 1, &p, &cb, true));
  const std::string log = Log();
  const size_t first = log.find("SW01 first"), second = log.find("SW01 second");
  ASSERT_NE(first, std::string::npos) << log;
  ASSERT_NE(second, std::string::npos) << log;
  // The log is cut at the second call, so each value is looked for in its own call. The blank
  // behind the number keeps 14 from matching a longer one.
  EXPECT_NE(log.substr(first, second - first).find("design=14 "), std::string::npos) << log;
  EXPECT_NE(log.substr(first, second - first).find("calibration=1 "), std::string::npos) << log;
  EXPECT_NE(log.substr(second).find("design=23 "), std::string::npos) << log;
  // Sent as built (no overprint for the sample): the stand-in's rectangle.
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(cb, 17u);
  std::error_code ec;
  // Removed so that no later test meets a custom background in this folder. The error_code form
  // does not throw if the removal fails.
  std::filesystem::remove(zv::fs::ToHostPath(mdtest::DriverFolder() + u"VQSWCUBG.BGP"), ec);
}

}  // namespace

namespace {

TEST_F(SecurityPkgTest, CoverInsertedAndListedPagesOfAnUnderlayWatermark) {
  ASSERT_NO_FATAL_FAILURE(InstallBuilders());
  struct Row {
    const char* what;
    SecurityPageEntry entry;
    INT nPageMode;
    const char* list;
    INT bCover;
    bool drawn;
  };
  // The rows separate the three sources of the decision. A cover depends on the cover flag alone,
  // an inserted page stays blank even with that flag set, and a numbered page follows the page
  // mode: 2 leaves out the first page and 3 uses the list.
  const Row rows[] = {
      {"front cover, printed on covers", {0, kSecPageCover}, 0, "", 1, true},
      {"front cover, not on covers", {0, kSecPageCover}, 0, "", 0, false},
      {"an inserted page", {0, kSecPageInserted}, 0, "", 1, false},
      {"page 2 of the list 2", {2, kSecPageNumbered}, 3, "2", 0, true},
      {"page 3 not in the list 2", {3, kSecPageNumbered}, 3, "2", 0, false},
      {"page 1 of all but the first", {1, kSecPageNumbered}, 2, "", 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Select(1, 2);
    pd.block.nPageMode = row.nPageMode;
    std::memset(pd.block.szPageList, 0, sizeof(pd.block.szPageList));
    std::strcpy(pd.block.szPageList, row.list);
    pd.block.bPrintOnCover = row.bCover;
    job.written.clear();
    // A new package for each row, since a kept one would carry the page count and built watermark
    // of the row before.
    CSecurityPkg pkg;
    pkg.SetPrintJob(&job);
    pkg.ResetForJob();
    job.dwState = 0x10 | kSecStateStartOfSheet | kSecStateEndOfSheet;
    RECT rc{0, 0, 4800, 6600};
    SecurityPageEntry entry = row.entry;
    pkg.PrepareForRaster(&job, static_cast<INT>(entry.dwPage), &entry);
    pkg.PrepareForPdl(0, nullptr, &job, 0);
    pkg.OnPdlEvent(0, nullptr, &job, 0, &rc, 1.0f, static_cast<INT>(entry.dwPage), &entry);
    // For an undrawn page nothing at all may be written, not even font removal or setup commands.
    EXPECT_EQ(!job.written.empty(), row.drawn);
  }
}

TEST_F(SecurityPkgTest, OtherPdlIdsOnlyCountPages) {
  ASSERT_NO_FATAL_FAILURE(InstallBuilders());
  Select(1, 2);
  CSecurityPkg pkg;
  pkg.SetPrintJob(&job);
  pkg.ResetForJob();
  job.dwState = 0x10 | 3;
  RECT rc{0, 0, 4800, 6600};
  // PDL id 0 is the one that writes in the other tests. These ids go through the same event, but
  // just raise the highest page seen, from 11 to 13.
  for (INT id : {1, 2, 3}) {
    SecurityPageEntry entry{static_cast<DWORD>(10 + id), kSecPageNumbered};
    pkg.OnPdlEvent(id, nullptr, &job, 0, &rc, 1.0f, 10 + id, &entry);
  }
  EXPECT_TRUE(job.written.empty());
  EXPECT_EQ(pkg.GetHighestPage(), 13u);
  EXPECT_TRUE(Log().empty());
}

}  // namespace

namespace {

TEST_F(SecurityPkgTest, PreviewDrawsOneBitmapThroughTheRenderModule) {
  ASSERT_NO_FATAL_FAILURE(InstallBuilders());
  Select(2, 0);
  struct Row {
    INT w, h;
    LONG drawnW, drawnH;
  };
  // A small tile fills the page; a pattern within 32 pixels and 8 rows of the
  // page keeps its size (cut to the page's rows); a larger one is cut from
  // its centre.
  const Row rows[] = {{64, 64, 800, 600}, {810, 604, 810, 600}, {900, 620, 800, 600}};
  // On an 800 x 600 page, 810 x 604 exceeds the width by 10 and the height by 4 and is drawn 810
  // wide with 600 rows. At 900 the excess of 100 pixels is over 32, so it is cut to the page.
  for (const Row& row : rows) {
    CSecurityPkg pkg;
    pkg.SetPrintJob(&job);
    pkg.PrepareForRaster(&job, 1, nullptr);
    pkg.SetPreview(true);
    job.render.nStretchBlts = 0;
    // Rows are padded to 32 bits: 810 pixels make 26 groups, or 104 bytes.
    const size_t stride = (static_cast<size_t>(row.w) + 31) / 32 * 4;
    std::vector<BYTE> pattern(stride * static_cast<size_t>(row.h), 0xFF);
    // One black pixel in the pattern's centre.
    pattern[stride * static_cast<size_t>(row.h / 2) + static_cast<size_t>(row.w / 2) / 8] =
        static_cast<BYTE>(~(0x80u >> ((row.w / 2) % 8)));
    pkg.ComposePackage(pattern.data(), static_cast<DWORD>(pattern.size()), row.w, row.h, 0, 0, 800, 600, 2, 0, true);
    EXPECT_EQ(job.render.nStretchBlts, 1) << row.w;
    EXPECT_EQ(job.render.last.lDstWidth, row.drawnW) << row.w;
    EXPECT_EQ(job.render.last.lDstHeight, row.drawnH) << row.w;
    EXPECT_EQ(job.render.last.dwForeRop, 0x00880000u);
    // In preview the pattern goes to the render object, and the printer stream stays empty.
    EXPECT_TRUE(job.written.empty());
    // Some pixel of the drawn bitmap is black.
    bool black = false;
    for (BYTE b : job.render.lastBits) black = black || b != 0xFF;
    EXPECT_TRUE(black) << row.w;
    // The next page draws the kept bitmap again.
    pkg.ComposePackage(pattern.data(), static_cast<DWORD>(pattern.size()), row.w, row.h, 0, 0, 800, 600, 2, 0, false);
    // With false as last argument the bitmap kept from the first call is drawn again, which adds
    // one more call to the render object.
    EXPECT_EQ(job.render.nStretchBlts, 2);
  }
}

}  // namespace

namespace {

TEST_F(SecurityPkgTest, AStoredIdTrackingPasswordLocksTheFeatureAtTheFirstPage) {
  struct Row {
    std::vector<BYTE> stored;
    BYTE latch;
  };
  std::vector<BYTE> clear(32, 0);
  std::memcpy(clear.data(), "pw", 2);
  // A value of zeros counts as no password, while a short value of two bytes without padding locks
  // just like the full field.
  const Row rows[] = {{clear, 1}, {std::vector<BYTE>(32, 0), 0}, {std::vector<BYTE>{'a', 'b'}, 1}};
  for (const Row& row : rows) {
    pd.values["IDTPassword"] = row.stored;
    // Security itself is off, which shows that the lock depends on the stored password and not on
    // the feature being in use.
    pd.block.bSecurityOn = 0;
    // The latch starts cleared and the unlock set, the opposite of the locked state, so the checks
    // see what PrepareForRaster changes.
    pd.main.bIdTrackingLatch = 0;
    pd.main.bIdTrackingUnlocked = 1;
    CSecurityPkg pkg;
    pkg.SetPrintJob(&job);
    job.dwState = 0x10 | 3;
    pkg.PrepareForRaster(&job, 1, nullptr);
    EXPECT_EQ(static_cast<DWORD>(pd.main.bIdTrackingLatch), static_cast<DWORD>(row.latch)) << row.stored.size();
    if (row.latch) {
      EXPECT_EQ(static_cast<DWORD>(pd.main.bIdTrackingUnlocked), 0u);
    }
    EXPECT_EQ(pkg.GetMode(), 0);
  }
}

}  // namespace

namespace {

// The columns of a target row (counted from the top) that are coloured.
std::vector<INT> ColouredColumns(const std::vector<BYTE>& target, INT W, INT H, INT t) {
  const size_t stride = (static_cast<size_t>(W) + 31) / 32 * 4;
  // The target is stored bottom row first, as in a Windows bitmap, so row t from the top is row H
  // - 1 - t in memory.
  const BYTE* row = target.data() + stride * static_cast<size_t>(H - 1 - t);
  std::vector<INT> v;
  for (INT x = 0; x < W; ++x)
    if (!((row[x / 8] >> (7 - x % 8)) & 1)) v.push_back(x);
  return v;
}

std::vector<INT> Every(INT from, INT step, INT below) {
  std::vector<INT> v;
  for (INT x = from; x < below; x += step) v.push_back(x);
  return v;
}

TEST(SecurityPatternFit, EachFittingPlacesThePatternAsTheBitmapFormDoes) {
  struct Row {
    const char* what;
    INT w, h, W, H;
    INT px, py;  // the one coloured pixel of the pattern
    std::vector<std::pair<INT, std::vector<INT>>> rows;  // target row: its coloured columns
  };
  // In the first row the cut starts 6 whole bytes, or 48 pixels, in and 10 rows down, so pixel
  // (58, 15) lands at (10, 5). In the last, (604 - 600) / 2 = 2 rows are cut from the top, so
  // pattern row 2 becomes target row 0.
  const Row rows[] = {
      // Cut from the centre: from byte (356 - 256) / 16 = 6 and row (84 - 64) / 2 = 10.
      {"centre", 356, 84, 256, 64, 58, 15, {{5, {10}}, {4, {}}, {6, {}}}},
      // Tiles in both directions from a tile at (368, 276); the tile rows at
      // an odd distance from it are shifted by half a tile (brick bond).
      {"tiles", 64, 48, 800, 600, 0, 0,
       {{276, Every(48, 64, 800)}, {324, Every(16, 64, 800)}, {228, Every(16, 64, 800)}, {277, {}}}},
      // A 100-pixel tile starts on a whole byte (352 for 350); half of it is
      // six bytes and four bits.
      {"tiles-100", 100, 40, 800, 600, 0, 0,
       {{280, Every(52, 100, 800)}, {320, Every(0, 100, 800)}, {240, Every(0, 100, 800)}}},
      // About as wide as the page: the tile rows repeat, the centred one cut
      // from the middle, the others turned by half a row.
      {"rows", 260, 100, 256, 600, 0, 0,
       {{250, {0}}, {350, {132}}, {150, {132}}, {50, {0}}, {251, {}}}},
      // About as high as the page: the centre rows, each repeating the row
      // from a centred tile.
      {"columns", 64, 604, 800, 600, 0, 2, {{0, Every(48, 64, 800)}, {1, {}}, {599, {}}}},
  };
  for (const Row& row : rows) {
    const size_t stride = (static_cast<size_t>(row.w) + 31) / 32 * 4;
    std::vector<BYTE> pattern(stride * static_cast<size_t>(row.h), 0xFF);
    // One cleared bit is one coloured pixel; with all others white, each coloured column found
    // traces back to it.
    pattern[stride * static_cast<size_t>(row.py) + static_cast<size_t>(row.px / 8)] =
        static_cast<BYTE>(~(0x80u >> (row.px % 8)));
    const std::vector<BYTE> target = FitSecurityPattern(pattern.data(), row.w, row.h, row.W, row.H);
    ASSERT_EQ(target.size(), (static_cast<size_t>(row.W) + 31) / 32 * 4 * static_cast<size_t>(row.H)) << row.what;
    for (const auto& [t, columns] : row.rows)
      EXPECT_EQ(ColouredColumns(target, row.W, row.H, t), columns) << row.what << " row " << t;
  }
}

// A pattern a few rows lower than the page, centred on it: the rows above
// and below it stay white, and nothing past its last row is read (the bytes
// after it are coloured here).
TEST(SecurityPatternFit, RowsOutsideALowerCentredPatternStayWhite) {
  const INT w = 64, h = 592, W = 800, H = 600;
  const size_t stride = (static_cast<size_t>(w) + 31) / 32 * 4;
  // Coloured throughout, with four rows more than the stated height: reading beyond the last row
  // would show up as colour in the lower margin.
  const std::vector<BYTE> pattern(stride * static_cast<size_t>(h + 4), 0x00);
  const std::vector<BYTE> target = FitSecurityPattern(pattern.data(), w, h, W, H);
  for (INT t : {0, 3, 596, 599}) EXPECT_EQ(ColouredColumns(target, W, H, t), std::vector<INT>{}) << "row " << t;
  // The margin is (600 - 592) / 2 = 4 rows, so rows 4 and 595 are the first and last of the
  // pattern, next to the white rows 3 and 596.
  for (INT t : {4, 595}) EXPECT_EQ(ColouredColumns(target, W, H, t), Every(0, 1, W)) << "row " << t;
}

TEST(SecurityPatternFit, ANarrowerRowCutFromTheMiddleReadsOnlyThePatternsBytes) {
  // 230 pixels on a 256-pixel rectangle: the cut starts one byte before the
  // pattern row; what lies outside it stays white.
  const INT w = 230, h = 50, W = 256, H = 600;
  const size_t stride = (static_cast<size_t>(w) + 31) / 32 * 4;
  std::vector<BYTE> pattern(stride * static_cast<size_t>(h), 0x00);
  const std::vector<BYTE> target = FitSecurityPattern(pattern.data(), w, h, W, H);
  const INT centred = H / 2 - h / 2;
  // The row is copied in whole bytes: 230 pixels take 29 bytes, or 232 pixels, starting one byte
  // in. Columns 8 to 239 are coloured and the rest stays white.
  EXPECT_EQ(ColouredColumns(target, W, H, centred), Every(8, 1, 8 + 232));
  // An empty or missing pattern gives an empty result, which callers can tell from a white page.
  EXPECT_TRUE(FitSecurityPattern(pattern.data(), 0, h, W, H).empty());
  EXPECT_TRUE(FitSecurityPattern(nullptr, w, h, W, H).empty());
}

}  // namespace
