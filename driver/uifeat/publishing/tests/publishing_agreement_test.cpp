// The Publishing page and the settings interface agree: what the page
// stores for covers and page inserts (through the test driver, then
// DeActivate) the settings interface reads back, and the same record
// written by the interface into a copy of the DEVMODE the page had gives
// the same cover and insert fields; a DEVMODE the interface wrote shows on
// the page. Where the page writes more than the interface, a row names it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "framework/modeldata/mdx_data.h"
#include "framework/settings/driver_control.h"
#include "framework/tab_print.h"
#include "pub_fixture.h"
#include "settings_test_support.h"

using namespace publishing;
using pubtest::World;

namespace {

// A settings object over a copy of a DEVMODE and the page's model.
struct Accessor {
  std::vector<BYTE> devmode;
  PRINTER_SETUP setup{};
  CDriverControl dc;
  Accessor(const std::vector<BYTE>& bytes, const std::vector<BYTE>& model, const PRINTER_SETUP& s) : devmode(bytes) {
    setup = s;
    DriverControlTestAccess::SetDevMode(dc, reinterpret_cast<DEVMODEW*>(devmode.data()));
    auto* data = new CMDXData();
    const std::string file = mdtest::CompiledModelFile(model);
    EXPECT_TRUE(data->ReadMDXBytes(file.data(), file.size()));
    DriverControlTestAccess::SetModelData(dc, data);
    DriverControlTestAccess::SetSetup(dc, &setup);
  }
  // Over a copy of these DEVMODE bytes and the page's model and setup.
  Accessor(World& w, const std::vector<BYTE>& bytes) : Accessor(bytes, w.pd.ModelBytes(), *w.pd.GetPrinterSetup()) {}
  PDMAIN& Main() { return *dc.GetMainBlock(); }
};

std::vector<BYTE> DevModeBytes(World& w) {
  const DEVMODEW* dm = w.Dev();
  const BYTE* b = reinterpret_cast<const BYTE*>(dm);
  return std::vector<BYTE>(b, b + dm->dmSize + dm->dmDriverExtra);
}

void Choose(World& w, INT id, INT index) {
  HWND h = w.Item(id);
  ASSERT_NE(h, nullptr);
  ASSERT_GT(SendMessageW(h, CB_GETCOUNT, 0, 0), index);
  SendMessageW(h, CB_SETCURSEL, index, 0);
  SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(h));
  zv::ui::PumpUntilIdle();
}

struct CoverRecord {
  DWORD dwFlags;
  DWORD dwForm;
  INT nValue;
};
static_assert(sizeof(CoverRecord) == 12);

#pragma pack(push, 1)
struct InsertRecord {
  DWORD dwFlags;
  WORD awPages[50];
  DWORD dwForm;
  INT nValue;
};
#pragma pack(pop)
static_assert(sizeof(InsertRecord) == 112);
static_assert(offsetof(InsertRecord, dwForm) == 104);

}  // namespace

// Covers through the page: on, front only or front and back, the list's
// first or second source; the interface reads the page's choice, and its
// write of that choice gives the page's cover fields. The page also keeps
// the printed-face bits the interface derives (+124 bit 6) and marks the
// sides it offered in pdMain +16 (0x80/0x8000) and resets N-up (25.106),
// which the interface leaves: only the cover fields are compared.
TEST(PublishingAgreement, CoverModeThroughThePageAndThroughTheSettings) {
  struct Row {
    const char* what;
    INT faces;   // kFrontOnly or kFrontBack
    INT source;  // index in the front source list (media types first, then trays); -1 the last
  } rows[] = {{"front cover, first media type", kFrontOnly, 0},
              {"front cover, second media type", kFrontOnly, 1},
              {"front and back covers, second media type", kFrontBack, 1},
              {"front cover, the last tray", kFrontOnly, -1}};
  std::vector<std::pair<DWORD, INT>> chosen;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    World w;
    const std::vector<BYTE> before = DevModeBytes(w);
    ASSERT_TRUE(w.Open());
    w.Click(kCoverCheck);
    w.Click(r.faces);
    const INT n = static_cast<INT>(SendMessageW(w.Item(kCoverSource), CB_GETCOUNT, 0, 0));
    Choose(w, kCoverSource, r.source < 0 ? n - 1 : r.source);
    ASSERT_TRUE(w.tab->DeActivate(0));
    const PDMAIN& page = *w.Main();
    ASSERT_NE(page.Cover.dwFlags & 1u, 0u);

    Accessor read(w, DevModeBytes(w));
    CoverRecord got{};
    ASSERT_TRUE(read.dc.GetCoverMode(&got));
    EXPECT_EQ(got.dwFlags & 1u, 1u);
    EXPECT_EQ((got.dwFlags & 2u) != 0, r.faces == kFrontBack);
    chosen.emplace_back(got.dwForm, got.nValue);

    Accessor write(w, before);
    ASSERT_TRUE(write.dc.SetCoverMode(&got)) << "the interface refuses what the page stored";
    const PDMAIN& s = write.Main();
    EXPECT_EQ(s.Cover.dwFlags & 7u, page.Cover.dwFlags & 7u);
    EXPECT_EQ(s.Cover.dwPrintSides & 0x3Cu, page.Cover.dwPrintSides & 0x3Cu);
    const bool bForm0 = page.Cover.wMediaType & 1u;
    if (bForm0) {
      EXPECT_EQ(s.Cover.wMediaType, page.Cover.wMediaType);
      EXPECT_EQ(s.Cover.wSource & 1u, 0u);
    } else {
      EXPECT_EQ(s.Cover.wSource, page.Cover.wSource);
      EXPECT_EQ(s.Cover.wMediaType & 1u, 0u);
    }
  }
  ASSERT_EQ(chosen.size(), 4u);
  EXPECT_NE(chosen[0], chosen[1]) << "the two media types are stored apart";
  EXPECT_EQ(chosen[0].first, 0u) << "a media type is the record's form 0";
  EXPECT_EQ(chosen[3].first, 1u) << "a tray is the record's form 1";
}

// Covers written by the interface show on the page: the check box, the
// faces and the chosen source.
TEST(PublishingAgreement, CoversTheSettingsWroteShowOnThePage) {
  World probe;
  ASSERT_TRUE(probe.Open());
  probe.Click(kCoverCheck);
  Choose(probe, kCoverSource, 1);
  ASSERT_TRUE(probe.tab->DeActivate(0));
  Accessor read(probe, DevModeBytes(probe));
  CoverRecord second{};
  ASSERT_TRUE(read.dc.GetCoverMode(&second));

  for (bool bBoth : {false, true}) {
    SCOPED_TRACE(bBoth ? "front and back" : "front only");
    World w;
    Accessor write(w, DevModeBytes(w));
    CoverRecord rec = second;
    rec.dwFlags = 1u | (bBoth ? 2u : 0u);
    ASSERT_TRUE(write.dc.SetCoverMode(&rec));
    std::memcpy(w.Main(), &write.Main(), sizeof(PDMAIN));
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.Checked(kCoverCheck));
    EXPECT_EQ(w.Checked(kFrontBack), bBoth);
    EXPECT_EQ(w.Checked(kFrontOnly), !bBoth);
    EXPECT_EQ(SendMessageW(w.Item(kCoverSource), CB_GETCURSEL, 0, 0), 1);
  }
}

// A page insert with a typed page list: the interface reads the pages and
// the source, and its write gives the page's insert fields and list.
TEST(PublishingAgreement, PageInsertWithAPageList) {
  World w;
  const std::vector<BYTE> before = DevModeBytes(w);
  ASSERT_TRUE(w.Open());
  w.Click(kInsertCheck);
  w.Type(kInsertPages, "3, 7-9");
  Choose(w, kInsertSource, 1);
  ASSERT_TRUE(w.tab->DeActivate(0));
  const PDMAIN& page = *w.Main();
  ASSERT_NE(page.Insert.dwFlags & 1u, 0u);

  Accessor read(w, DevModeBytes(w));
  InsertRecord got{};
  ASSERT_TRUE(read.dc.GetPageInsert(&got));
  const WORD expected[] = {3, 7, 8, 9, 0};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(got.awPages[i], expected[i]) << i;

  Accessor write(w, before);
  ASSERT_TRUE(write.dc.SetPageInsert(&got));
  const PDMAIN& s = write.Main();
  EXPECT_EQ(s.Insert.dwFlags & 7u, page.Insert.dwFlags & 7u);
  EXPECT_EQ(std::memcmp(s.wInsertPages, page.wInsertPages, sizeof s.wInsertPages), 0);
  if (page.Insert.wMediaType & 2u) {
    EXPECT_EQ(s.Insert.wMediaType, page.Insert.wMediaType);
  } else {
    EXPECT_EQ(s.Insert.wSource, page.Insert.wSource);
  }
}

// Chapter pages typed on the page: the interface reads the same list, and
// its write of it gives the page's chapter fields; chapter pages the
// interface wrote show in the page's list.
TEST(PublishingAgreement, ChapterPages) {
  struct ChapterRecord {
    DWORD dwOn;
    WORD awPages[100];
  };
  static_assert(sizeof(ChapterRecord) == 204);
  World w;
  const std::vector<BYTE> before = DevModeBytes(w);
  ASSERT_TRUE(w.Open());
  w.Click(kChapterButton);
  w.Type(kChapterPages, "5, 20-22");
  ASSERT_TRUE(w.tab->DeActivate(0));
  const PDMAIN& page = *w.Main();
  ASSERT_NE(page.ChapterInsert.dwFlags & 1u, 0u);

  Accessor read(w, DevModeBytes(w));
  ChapterRecord got{};
  ASSERT_TRUE(read.dc.GetChapterPageInsert(&got));
  EXPECT_EQ(got.dwOn, 1u);
  const WORD expected[] = {5, 20, 21, 22, 0};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(got.awPages[i], expected[i]) << i;

  Accessor write(w, before);
  ASSERT_TRUE(write.dc.SetChapterPageInsert(&got));
  EXPECT_EQ(write.Main().ChapterInsert.dwFlags & 1u, 1u);
  EXPECT_EQ(std::memcmp(write.Main().ChapterInsert.wPages, page.ChapterInsert.wPages,
                        sizeof page.ChapterInsert.wPages),
            0);

  World shown;
  Accessor other(shown, DevModeBytes(shown));
  ChapterRecord rec{};
  rec.dwOn = 1;
  rec.awPages[0] = 3;
  rec.awPages[1] = 9;
  ASSERT_TRUE(other.dc.SetChapterPageInsert(&rec));
  std::memcpy(shown.Main(), &other.Main(), sizeof(PDMAIN));
  ASSERT_TRUE(shown.Open());
  EXPECT_TRUE(shown.Checked(kChapterButton));
  EXPECT_EQ(shown.EditText(kChapterPages), "3, 9");
}

// Index-tab printing turned on with each of the list's fixed kinds (the
// custom kind opens its dialog) and one tab: the interface reads the kind
// as one of its modes, and its write of that mode gives the page's tab
// fields (the tab list itself is block 60004, which both keep through
// CTabPrint).
TEST(PublishingAgreement, IndexTabKinds) {
  struct TabRecord {
    DWORD dwMode;
    DWORD dwReserved[2];
    INT nCount;  // 0: no entries asked for or given
  };
  static_assert(sizeof(TabRecord) == 16);
  std::vector<DWORD> modes;
  for (INT kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    World w;
    const std::vector<BYTE> before = DevModeBytes(w);
    ASSERT_TRUE(w.Open());
    w.Click(kTabButton);
    Choose(w, kTabKind, kind);
    TabEntry e{};  // one tab on page 2, so that the page may be left
    e.bPrint = 1;
    e.wPage = 2;
    e.sInsertMode = 1;
    ASSERT_TRUE(w.tab->TabPrint()->AddTab(&e));
    ASSERT_TRUE(w.tab->DeActivate(0));
    const PDMAIN& page = *w.Main();
    ASSERT_EQ(page.TabPrintSettings.bTabInsert, 1);

    Accessor read(w, DevModeBytes(w));
    TabRecord got{};
    ASSERT_TRUE(read.dc.GetTabInsert(&got));
    EXPECT_GE(got.dwMode, 1u) << "the interface has no mode for the page's kind " << page.TabPrintSettings.nPaperKind;
    modes.push_back(got.dwMode);

    Accessor write(w, before);
    TabRecord rec{};
    rec.dwMode = got.dwMode;
    ASSERT_TRUE(write.dc.SetTabInsert(&rec));
    EXPECT_EQ(write.Main().TabPrintSettings.bTabInsert, 1);
    EXPECT_EQ(write.Main().TabPrintSettings.nPaperKind, page.TabPrintSettings.nPaperKind);
  }
  ASSERT_EQ(modes.size(), 4u);
  for (size_t i = 1; i < modes.size(); ++i) EXPECT_NE(modes[i], modes[i - 1]) << "kinds " << i - 1 << " and " << i;
}

namespace {

// The fixture model with its transparency media type given the public
// transparency code 2 (the fixture's media types count from 256), so that
// the page offers backing sheets. The file goes when the object does.
struct TransparencyModel {
  std::string path;
  TransparencyModel() {
    std::ifstream in(mdtest::TestDataFolder() / "models" / pubtest::kColourModel);
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    const size_t type = xml.find("<Type name=\"Transparency\">");
    const std::string from = "<ValueID>258</ValueID>";
    const size_t at = type == std::string::npos ? type : xml.find(from, type);
    EXPECT_NE(at, std::string::npos) << "the fixture model has no transparency media type";
    if (at != std::string::npos) xml.replace(at, from.size(), "<ValueID>2</ValueID>");
    path = testing::TempDir() + "zv-publishing-transparency-" + std::to_string(getpid()) + ".xml";
    std::ofstream out(path, std::ios::binary);
    out << xml;
    out.close();
    EXPECT_TRUE(out.good()) << path;
  }
  ~TransparencyModel() { std::remove(path.c_str()); }
};

// A simplex transparency job on that model.
void MakeTransparencyJob(World& w) {
  w.Dev()->dmMediaType = kMediaTransparency;
  w.Dev()->dmDuplex = DMDUP_SIMPLEX;
  w.Main()->Duplex.wFlags &= ~1u;
  w.Main()->Booklet.wFlags &= ~1u;
}

struct OhpRecord {
  DWORD dwFlags;  // bit 0 on, bit 1 printed on the backing sheet
  DWORD dwForm;   // 0 media type, 1 tray
  INT nValue;
};
static_assert(sizeof(OhpRecord) == 12);

}  // namespace

// Backing sheets through the page: on, with and without printing on them,
// the list's first or last source; the interface reads the page's choice,
// and its write of that choice gives the page's backing-sheet fields. The
// page also sets collate (+16 mask 0x80) for the sheets left on (25.114),
// which the interface leaves: only +148 to +154 are compared.
TEST(PublishingAgreement, BackingSheetsThroughThePageAndThroughTheSettings) {
  TransparencyModel model;
  struct Row {
    const char* what;
    bool print;
    INT source;  // index in the source list; -1 the last
  } rows[] = {{"backing sheets, first source", false, 0},
              {"printed backing sheets, first source", true, 0},
              {"backing sheets, the last source", false, -1}};
  std::vector<std::pair<DWORD, INT>> chosen;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    World w(model.path.c_str());
    MakeTransparencyJob(w);
    const std::vector<BYTE> before = DevModeBytes(w);
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.Visible(kOhpCheck)) << "the model offers no transparency media";
    ASSERT_TRUE(w.Enabled(kOhpCheck));
    w.Click(kOhpCheck);
    ASSERT_TRUE(w.Enabled(kOhpPrint));
    if (r.print) w.Click(kOhpPrint);
    const INT n = static_cast<INT>(SendMessageW(w.Item(kOhpSource), CB_GETCOUNT, 0, 0));
    ASSERT_GT(n, 0);
    Choose(w, kOhpSource, r.source < 0 ? n - 1 : r.source);
    ASSERT_TRUE(w.tab->DeActivate(0));
    const PDMAIN& page = *w.Main();
    ASSERT_EQ(page.Interleave.dwFlags & 1u, 1u);
    EXPECT_EQ((page.Interleave.dwFlags & 2u) != 0, r.print);
    EXPECT_EQ(page.Cover.dwFlags & 1u, 0u);
    EXPECT_EQ(page.Insert.dwFlags & 1u, 0u);

    Accessor read(w, DevModeBytes(w));
    OhpRecord got{};
    ASSERT_TRUE(read.dc.GetOhpInsert(&got));
    EXPECT_EQ(got.dwFlags, r.print ? 3u : 1u);
    chosen.emplace_back(got.dwForm, got.nValue);

    Accessor write(w, before);
    ASSERT_TRUE(write.dc.SetOhpInsert(&got)) << "the interface refuses what the page stored";
    const PDMAIN& s = write.Main();
    EXPECT_EQ(s.Interleave.dwFlags & 3u, page.Interleave.dwFlags & 3u);
    if (got.dwForm == 0) {
      EXPECT_EQ(s.Interleave.wMediaType, page.Interleave.wMediaType);
      EXPECT_EQ(s.Interleave.wSource & 1u, 0u);
    } else {
      EXPECT_EQ(s.Interleave.wSource, page.Interleave.wSource);
      EXPECT_EQ(s.Interleave.wMediaType & 1u, 0u);
    }
  }
  ASSERT_EQ(chosen.size(), 3u);
  EXPECT_EQ(chosen[0], chosen[1]) << "printing on the sheets leaves the source";
  EXPECT_NE(chosen[0], chosen[2]) << "the first and last sources are stored apart";
}

// Backing sheets the interface wrote show on the page: the check box, the
// print box and the chosen source; for a job that is not on transparencies
// the interface refuses them and the page offers none.
TEST(PublishingAgreement, BackingSheetsTheSettingsWroteShowOnThePage) {
  TransparencyModel model;
  World probe(model.path.c_str());
  MakeTransparencyJob(probe);
  ASSERT_TRUE(probe.Open());
  probe.Click(kOhpCheck);
  const INT n = static_cast<INT>(SendMessageW(probe.Item(kOhpSource), CB_GETCOUNT, 0, 0));
  ASSERT_GT(n, 1);
  Choose(probe, kOhpSource, n - 1);
  ASSERT_TRUE(probe.tab->DeActivate(0));
  Accessor read(probe, DevModeBytes(probe));
  OhpRecord last{};
  ASSERT_TRUE(read.dc.GetOhpInsert(&last));

  for (bool bPrint : {false, true}) {
    SCOPED_TRACE(bPrint ? "printed" : "not printed");
    World w(model.path.c_str());
    MakeTransparencyJob(w);
    Accessor write(w, DevModeBytes(w));
    OhpRecord rec = last;
    rec.dwFlags = 1u | (bPrint ? 2u : 0u);
    ASSERT_TRUE(write.dc.SetOhpInsert(&rec));
    std::memcpy(w.Main(), &write.Main(), sizeof(PDMAIN));
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.Checked(kOhpCheck));
    EXPECT_EQ(w.Checked(kOhpPrint), bPrint);
    EXPECT_EQ(SendMessageW(w.Item(kOhpSource), CB_GETCURSEL, 0, 0), n - 1);
    if (bPrint) w.Snapshot("backing-sheets-on");
  }

  World plain(model.path.c_str());
  MakeTransparencyJob(plain);
  plain.Dev()->dmMediaType = 1;
  Accessor refused(plain, DevModeBytes(plain));
  OhpRecord rec = last;
  EXPECT_FALSE(refused.dc.SetOhpInsert(&rec));
  EXPECT_EQ(refused.Main().Interleave.dwFlags & 1u, 0u);
  ASSERT_TRUE(plain.Open());
  plain.Click(kOhpCheck);
  EXPECT_FALSE(plain.Checked(kOhpCheck));
  EXPECT_EQ(plain.Main()->Interleave.dwFlags & 1u, 0u);
  plain.Snapshot("backing-sheets-not-transparency");
}

// A page set up while carbon copy locks it, then given a DEVMODE without
// carbon copy (a simplex transparency job with nothing else on, so that
// the backing-sheet section is on): entering it enables the sections'
// groups, backing sheets' 1410 among them, and leaves the section check
// boxes the lock disabled as they are, 1010 like 1255 and 1338.
TEST(PublishingAgreement, EnteringAfterALockEnablesTheGroupsNotTheCheckBoxes) {
  TransparencyModel model;
  World w(model.path.c_str());
  MakeTransparencyJob(w);
  w.Main()->bCarbonCopy = 1;
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.Visible(kOhpCheck)) << "the model offers no transparency media";
  for (INT id : {kCoverCheck, kInsertCheck, kOhpCheck}) ASSERT_FALSE(w.Enabled(id)) << id;
  w.Main()->bCarbonCopy = 0;
  w.tab->DevModeChanged(&w.pd);
  ASSERT_TRUE(w.tab->Activate(0));
  zv::ui::PumpUntilIdle();
  for (INT id : {kCoverGroup, kInsertGroup, kOhpGroup}) EXPECT_TRUE(w.Enabled(id)) << id;
  for (INT id : {kCoverCheck, kInsertCheck, kOhpCheck}) EXPECT_FALSE(w.Enabled(id)) << id;
  EXPECT_FALSE(w.Checked(kOhpCheck));
  EXPECT_EQ(w.Main()->Interleave.dwFlags & 1u, 0u);
}
