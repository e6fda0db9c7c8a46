// The printer selection's About box: the picture by series, the pre-release
// switches of the registry and the version file, and where the lines go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modal_script.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/profile_ansi.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "selection_fixture.h"
#include "ui/about_dlg.h"

namespace {

using namespace zv::selection;

constexpr char16_t kSharedFiles[] = u"SOFTWARE\\Morvade Quel\\Shared Files";

class AboutDlgTest : public seltest::SelectionFixture {
 protected:
  void TearDown() override {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
    if (!ini_.empty()) DeleteFileA(ini_.c_str());
    seltest::SelectionFixture::TearDown();
  }
  void RegistryPreRelease(DWORD value) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSharedFiles, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(h, u"IsPreRelease", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }
  void VersionFile(const char* key, const char* value) {
    std::u16string folder = pd_->GetDriverDirectory();
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    ini_ = zv::Utf16ToUtf8(folder) + "JtRX3D.ini";
    ASSERT_TRUE(WritePrivateProfileStringA("Version Number", key, value, ini_.c_str()));
  }
  std::string ini_;
};

TEST(AboutDlgRules, ThePictureOfEachSeries) {
  struct Case {
    bool oem;
    WORD number;
    UINT id;
  } cases[] = {{false, 0, 2587}, {false, 26, 2587}, {true, 1, 148}, {true, 2, 152},
               {true, 3, 144},   {true, 26, 153},   {true, 0, 149}, {true, 9, 149}};
  for (const Case& c : cases) EXPECT_EQ(CUPDAboutDlg::PictureId(c.oem, c.number), c.id) << c.oem << c.number;
}

// The version line, the pre-release label and its place, and the three
// product lines, over an area of 400 x 300 pixels.
TEST(AboutDlgRules, TheLinesAndTheirPlaces) {
  struct Case {
    const char* name;
    AboutFacts facts;
    std::vector<UINT> ids;  // 0: the customer text
    int labelX, labelY;     // -1: no label
  };
  auto facts = [](bool pre, bool oem, WORD n, bool special, const char16_t* side = u"", const char16_t* cust = u"",
                  bool match = false) {
    AboutFacts f;
    f.bPreRelease = pre;
    f.bOem = oem;
    f.wOemNumber = n;
    f.bSpecialLabel = special;
    f.side = side;
    f.customer = cust;
    f.bNameMatches = match;
    return f;
  };
  const Case cases[] = {
      {"released", facts(false, false, 0, false), {2001, 2012, 2010, 2011}, -1, -1},
      {"pre-release, no texts", facts(true, false, 0, false), {2000, 2002, 2012, 2010, 2011}, 174, 133},
      {"pre-release, customer", facts(true, false, 0, false, u"", u"Hall", true), {2001, 0, 2002, 2012, 2010, 2011}, 174,
       133},
      {"own label", facts(false, false, 0, true), {2001, 2003, 2012, 2010, 2011}, 100, 174},
      {"oem 1", facts(true, true, 1, false), {2000, 2002, 2012, 2010, 2011}, 179, 148},
      {"oem 4", facts(true, true, 4, false), {2000, 2002, 2012, 2010, 2011}, 188, 133},
      {"oem 5", facts(true, true, 5, false), {2000, 2002, 2012, 2010, 2011}, 107, 133},
      {"oem 6", facts(true, true, 6, false), {2000, 2002, 2012, 2010, 2011}, 142, 133},
      {"oem 8", facts(true, true, 8, false), {2000, 2002, 2012, 2010, 2011}, 55, 133},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto texts = CUPDAboutDlg::Layout(c.facts, 400, 300);
    std::vector<UINT> ids;
    for (const auto& t : texts) ids.push_back(t.uString);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(texts[0].x, 14);
    EXPECT_EQ(texts[0].y, 204);
    for (const auto& t : texts) {
      if (t.uString == 2002 || t.uString == 2003) {
        EXPECT_EQ(t.x, c.labelX);
        EXPECT_EQ(t.y, c.labelY);
        EXPECT_EQ(t.colour, RGB(255, 0, 0));
        EXPECT_EQ(t.nPoints, 12);
      }
      if (t.uString == 0) {
        EXPECT_EQ(t.text, u"Hall");
        EXPECT_EQ(t.y, 219);
      }
    }
    EXPECT_EQ(texts.back().y, 174 + 102);
  }
  AboutFacts dpi;
  dpi.bHighDpi = true;
  EXPECT_EQ(CUPDAboutDlg::Layout(dpi, 400, 300).back().y, 174 + 108);
}

// The switches: registry value 0 with the version file's 1 is a
// pre-release; the file's name, side and customer texts are read then.
TEST_F(AboutDlgTest, PreReleaseFromTheRegistryOrTheVersionFile) {
  EXPECT_FALSE(CUPDAboutDlg::ReadFacts(pd_.get()).bPreRelease);
  RegistryPreRelease(1);
  EXPECT_TRUE(CUPDAboutDlg::ReadFacts(pd_.get()).bPreRelease);
  RegistryPreRelease(0);
  EXPECT_FALSE(CUPDAboutDlg::ReadFacts(pd_.get()).bPreRelease);
  VersionFile("IsPreRelease", "1");
  VersionFile("DLLside", "Side A");
  VersionFile("DLLcustname", "Hall Printing");
  // The configuration file is VQUU84RE.DLL: characters 5 to 8 are "84RE".
  VersionFile("DLLname", "84RE");
  const AboutFacts f = CUPDAboutDlg::ReadFacts(pd_.get());
  EXPECT_TRUE(f.bPreRelease);
  EXPECT_EQ(f.side, u"Side A");
  EXPECT_EQ(f.customer, u"Hall Printing");
  EXPECT_TRUE(f.bNameMatches);
  VersionFile("DLLname", "99XX");
  EXPECT_FALSE(CUPDAboutDlg::ReadFacts(pd_.get()).bNameMatches);
}

// The box: its caption and OK, the picture painted with the lines over it.
TEST_F(AboutDlgTest, TheBoxShowsThePictureWithItsLines) {
  CUPDAboutDlg dlg;
  bool ran = false;
  zvtest::ModalScript modal;
  modal.Then([&](HWND h) {
    zv::ui::PumpUntilIdle();
    ran = true;
    EXPECT_EQ(zv::ui::Text(h), String(19));
    EXPECT_EQ(zv::ui::Text(GetDlgItem(h, IDOK)), String(915));
    InvalidateRect(h, nullptr, TRUE);
    zv::ui::PumpUntilIdle();
    EXPECT_TRUE(dlg.HasPicture());
    std::vector<uint32_t> pixels;
    int w = 0, hgt = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(h, false, &pixels, &w, &hgt));
    const zv::ui::SurfaceView view{w, hgt, static_cast<ptrdiff_t>(w) * 4,
                                   reinterpret_cast<const uint8_t*>(pixels.data())};
    EXPECT_FALSE(zv::ui::WriteSnapshotForReview("selection", "about", view).empty());
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  EXPECT_EQ(dlg.Run(nullptr, GetModuleHandleW(nullptr), pd_.get()), 1);
  EXPECT_TRUE(ran);
}

}  // namespace
