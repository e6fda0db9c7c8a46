// The Search Printer page on a host window of its own: the first search over
// snmpd agents on loopback, the result rows by the supported-model list, the
// sort, the Information group of a picked device and the address mode.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "framework/snmp_objects.h"
#include "platform/commctrl.h"
#include "platform/msgbox.h"
#include "platform/comctl_version.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "search_page_fixture.h"
#include "selection_fixture.h"
#include "snmp_setting_test_support.h"
#include "snmpd_server.h"
#include "ui/device_query.h"
#include "ui/search_page.h"

namespace {

using namespace zv::selection;
using seltest::kCommunity;
using seltest::SearchPageTest;
using zvtest::SnmpdServer;
using Answers = std::vector<SnmpdServer::Answer>;

TEST(SearchPageTemplate, TheLanguageAndTheSystemChooseTheTemplate) {
  struct Case {
    WORD language;
    DWORD major;
    INT tmpl;
    bool rtl;
  } cases[] = {{9, 10, 830, false}, {9, 5, 836, false}, {17, 6, 830, false}, {1, 10, 1149, true}, {13, 5, 1149, true}};
  for (const Case& c : cases) {
    bool rtl = !c.rtl;
    EXPECT_EQ(CSearchPrinterPage::ChooseTemplate(c.language, c.major, &rtl), c.tmpl) << c.language;
    EXPECT_EQ(rtl, c.rtl);
  }
}

// The first show finds both agents of the scan list, lists them by the
// model list and a second show starts no other search; the picked device's
// answers fill the Information group.
TEST_F(SearchPageTest, TheFirstShowSearchesOnceAndAPickedDeviceShowsItsAnswers) {
  SnmpdServer mono, colour;
  ZV_START_SNMPD(mono, kCommunity,
                 (Answers{{kHrDeviceDescr, "octet_str", "ZV M4125"},
                          {kThirdSupply, "integer", "21"},
                          {kHrPrinterStatus, "integer", "3"},
                          {zv::snmp::kHostName, "octet_str", "zv-mono"},
                          {kSysContact, "octet_str", "Desk 4"},
                          {kSysLocation, "octet_str", "Floor 2"},
                          {kPrtSerialNumber, "octet_str", "AB12345"},
                          {kMediaPath2, "integer", "4"}}));
  ZV_START_SNMPD(colour, kCommunity,
                 (Answers{{kHrDeviceDescr, "octet_str", "ZV C4535"}, {kThirdSupply, "integer", "4"}}));
  zv::settings::ScopedSetting scan("SnmpScan", mono.Address() + ";" + colour.Address());
  Open();
  ASSERT_FALSE(page_->UsesHostNames());
  page_->ShowPage(false, snmp_);
  EXPECT_TRUE(page_->FirstSearchStarted());
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_->Window(), kIdRefresh))) << "Refresh waits for the search";
  RunSearch();
  page_->HidePage();
  page_->ShowPage(false, snmp_);
  EXPECT_FALSE(page_->Worker()->IsSearching()) << "a later show starts no search";
  std::map<std::u16string, std::vector<std::u16string>> rows;
  for (const auto& r : page_->Rows()) rows[r[1]] = r;
  ASSERT_EQ(rows.size(), 2u);
  // The listed kinds decide the type column, not the device's supply.
  EXPECT_EQ(rows[zv::Utf8ToUtf16(mono.Address())],
            (std::vector<std::u16string>{u"ZV M4125", zv::Utf8ToUtf16(mono.Address()), String(kStrTypeMono)}));
  EXPECT_EQ(rows[zv::Utf8ToUtf16(colour.Address())][2], String(kStrTypeColour));
  EXPECT_FALSE(IsWindowEnabled(ok_));

  int monoRow = page_->Rows()[0][1] == zv::Utf8ToUtf16(mono.Address()) ? 0 : 1;
  zv::ui::ClickListViewItem(List(), monoRow);
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(IsWindowEnabled(ok_));
  EXPECT_TRUE(page_->IsOkAllowed());
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page_->Window(), kIdSave)));
  const DeviceEntry& d = page_->CurrentDevice();
  EXPECT_EQ(d.hostName, u"zv-mono");
  EXPECT_EQ(d.portName, zv::Utf8ToUtf16(mono.Address()));
  EXPECT_EQ(Line(1020), String(8420) + u": " + zv::Utf8ToUtf16(mono.Address()));
  EXPECT_EQ(Line(1022), String(8415) + u": zv-mono");
  EXPECT_EQ(Line(1026), String(8422) + u": Desk 4");
  EXPECT_EQ(Line(1027), String(8423) + u": Floor 2");
  EXPECT_EQ(Line(1028), String(8424) + u": AB12345");
  EXPECT_EQ(Line(1029), String(8443) + u": " + String(kStrDuplexPaths) + u" / " + String(kStrMonochrome));
  EXPECT_EQ(Line(1030), String(8432) + u": " + String(kStrStatusIdle));
  Snapshot("search-found");
}

// Rows by the model list (listed colour and mono, another kind by the
// device's answer, unlisted only with show-all), then the header sort.
TEST_F(SearchPageTest, RowsFollowTheModelListAndTheHeaderSortsThem) {
  zv::settings::ScopedSetting scan("SnmpScan", "");
  Open();
  page_->ShowPage(false, snmp_);
  RunSearch();
  Post("ZV T9000", "10.0.0.3", true);    // another kind: the device's colour
  Post("ZV M4125", "10.0.0.1", true);    // listed mono
  Post("ZV X1", "10.0.0.9", true);       // unlisted: no row
  Post("zv c4535", "10.0.0.5", false);   // the list's names are exact
  Post("ZV C4535", "", false);           // no name: no row
  Post("ZV C4535", "10.0.0.2", false);   // listed colour
  zv::ui::PumpUntilIdle();
  auto column = [&](int c) {
    std::vector<std::u16string> v;
    for (const auto& r : page_->Rows()) v.push_back(r[c]);
    return v;
  };
  EXPECT_EQ(column(1), (std::vector<std::u16string>{u"10.0.0.3", u"10.0.0.1", u"10.0.0.2"}));
  EXPECT_EQ(column(2), (std::vector<std::u16string>{String(kStrTypeColour), String(kStrTypeMono),
                                                     String(kStrTypeColour)}));
  // Show-all lists the unlisted model by its colour answer.
  page_->ShowPage(true, snmp_);
  Post("ZV X1", "10.0.0.9", false);
  zv::ui::PumpUntilIdle();
  ASSERT_EQ(page_->Rows().size(), 4u);
  EXPECT_EQ(page_->Rows()[3][2], String(kStrTypeMono));

  ASSERT_NE(Header(), nullptr);
  ClickHeader(1);
  EXPECT_EQ(column(1), (std::vector<std::u16string>{u"10.0.0.1", u"10.0.0.2", u"10.0.0.3", u"10.0.0.9"}));
  ClickHeader(1);
  EXPECT_EQ(column(1), (std::vector<std::u16string>{u"10.0.0.9", u"10.0.0.3", u"10.0.0.2", u"10.0.0.1"}));
  EXPECT_TRUE(page_->IsDescending(1));
  ClickHeader(0);  // another column: ascending, lower-cased
  EXPECT_EQ(page_->SortedColumn(), 0);
  EXPECT_FALSE(page_->IsDescending(1));
  EXPECT_EQ(column(0), (std::vector<std::u16string>{u"ZV C4535", u"ZV M4125", u"ZV T9000", u"ZV X1"}));
  Snapshot("search-rows");
}

// With common controls before version 6 the sorted column shows bitmap 138
// (ascending) or 137 (descending) on the right of its text; with version 6
// the sort-up or sort-down format. The other columns show neither.
TEST_F(SearchPageTest, OlderCommonControlsShowTheSortMarksAsBitmaps) {
  zv::settings::ScopedSetting scan("SnmpScan", "");
  struct Mark {
    int fmt;       // sort and bitmap format bits
    char picture;  // 'u' up, 'd' down, '-' no bitmap
  };
  // The marks' pictures: the triangle's point is on the top row (up) or its
  // base (down); the loader maps the greys to the 3-D colours.
  auto pictureOf = [](HBITMAP hbm) {
    if (!hbm) return '-';
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, hbm);
    const COLORREF corner = GetPixel(dc, 0, 0), middle = GetPixel(dc, 4, 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    if (corner == GetSysColor(COLOR_3DFACE) && middle == GetSysColor(COLOR_3DSHADOW)) return 'u';
    if (corner == GetSysColor(COLOR_3DSHADOW) && middle == GetSysColor(COLOR_3DSHADOW)) return 'd';
    return '?';
  };
  constexpr int kBits = HDF_SORTUP | HDF_SORTDOWN | HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
  constexpr int kOldMark = HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
  struct Row {
    const char* version;
    Mark ascending, descending;
  } rows[] = {{"5.82", {kOldMark, 'u'}, {kOldMark, 'd'}},
              {"5.81.4704", {kOldMark, 'u'}, {kOldMark, 'd'}},
              {"6.0.2600", {HDF_SORTUP, '-'}, {HDF_SORTDOWN, '-'}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    zv::settings::ScopedSetting version(zv::comctl::kVersionSetting, row.version);
    Open();
    page_->ShowPage(false, snmp_);
    RunSearch();
    Post("ZV M4125", "10.0.0.1", true);
    Post("ZV C4535", "10.0.0.2", false);
    zv::ui::PumpUntilIdle();
    HWND hHeader = Header();
    ASSERT_NE(hHeader, nullptr);
    auto markOf = [&](int c) {
      HDITEMW hd{};
      hd.mask = HDI_FORMAT | HDI_BITMAP;
      SendMessageW(hHeader, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&hd));
      return Mark{hd.fmt & kBits, pictureOf(hd.hbm)};
    };
    auto expectMarks = [&](int sorted, const Mark& mark) {
      for (int c = 0; c < 3; ++c) {
        const Mark want = c == sorted ? mark : Mark{0, '-'};
        const Mark got = markOf(c);
        EXPECT_EQ(got.fmt, want.fmt) << "column " << c;
        EXPECT_EQ(got.picture, want.picture) << "column " << c;
      }
    };
    ClickHeader(1);
    expectMarks(1, row.ascending);
    if (std::string(row.version) == "5.82") Snapshot("search-rows-old-controls");
    ClickHeader(1);
    expectMarks(1, row.descending);
    ClickHeader(0);  // the mark moves to the column sorted now
    expectMarks(0, row.ascending);
    page_.reset();
  }
}

// A device that does not answer shows address, model and the not-responding
// status only; a serial number with a dash or a space is shown empty.
TEST_F(SearchPageTest, TheInformationOfSilentDevicesAndOfOddSerialNumbers) {
  SnmpdServer dashed;
  ZV_START_SNMPD(dashed, kCommunity,
                 (Answers{{kHrPrinterStatus, "integer", "4"}, {kPrtSerialNumber, "octet_str", "AB-123"},
                          {zv::snmp::kSerialNumber, "octet_str", "XY 77"}}));
  zv::settings::ScopedSetting scan("SnmpScan", "");
  Open();
  page_->ShowPage(false, snmp_);
  RunSearch();
  page_->ShowDeviceInformation(u"ZV M4125", zv::Utf8ToUtf16(dashed.Address()), false);
  EXPECT_EQ(page_->CurrentDevice().serial, u"");
  EXPECT_EQ(page_->CurrentDevice().status, String(kStrStatusPrinting));
  // A closed port on loopback: nothing answers.
  page_->ShowDeviceInformation(u"ZV M4125", u"127.0.0.1:9", true);
  const DeviceEntry& d = page_->CurrentDevice();
  EXPECT_EQ(d.status, String(kStrUnreachable));
  EXPECT_TRUE(d.hostName.empty() && d.contact.empty() && d.location.empty() && d.serial.empty() && d.type.empty());
  EXPECT_EQ(Line(1024), String(8421) + u": ZV M4125");
  EXPECT_EQ(Line(1029), String(8443) + u": ");
}

// With host names on (the stored option), the port address is the device's
// host name, an empty one included.
TEST_F(SearchPageTest, WithHostNamesThePortAddressIsTheHostNameEvenAnEmptyOne) {
  SnmpdServer named, nameless;
  ZV_START_SNMPD(named, kCommunity,
                 (Answers{{kHrPrinterStatus, "integer", "3"}, {kSysName, "octet_str", "zv-named"}}));
  ZV_START_SNMPD(nameless, kCommunity, (Answers{{kHrPrinterStatus, "integer", "3"}, {kSysName, "octet_str", ""}}));
  zv::settings::ScopedSetting scan("SnmpScan", "");
  PutDword("ZvUpdSearchUseHostName", 1);
  Open();
  ASSERT_TRUE(page_->UsesHostNames());
  EXPECT_EQ(IsDlgButtonChecked(page_->Window(), kIdUseHostName), static_cast<UINT>(BST_CHECKED));
  page_->ShowPage(false, snmp_);
  RunSearch();
  page_->ShowDeviceInformation(u"ZV M4125", zv::Utf8ToUtf16(named.Address()), false);
  EXPECT_EQ(page_->CurrentDevice().portName, u"zv-named") << "sysName, the last fallback";
  page_->ShowDeviceInformation(u"ZV M4125", zv::Utf8ToUtf16(nameless.Address()), false);
  EXPECT_EQ(page_->CurrentDevice().status, String(kStrStatusIdle));
  EXPECT_TRUE(page_->CurrentDevice().portName.empty());
}

// The address mode: OK and Check Connection follow the typed text; the hint
// text typed back counts as nothing typed.
TEST_F(SearchPageTest, TheAddressModeAllowsOkForATypedAddressOnly) {
  zv::settings::ScopedSetting scan("SnmpScan", "");
  Open();
  page_->ShowPage(false, snmp_);
  RunSearch();
  HWND hPage = page_->Window();
  zv::ui::Click(GetDlgItem(hPage, kIdAddressRadio));
  zv::ui::PumpUntilIdle();
  EXPECT_FALSE(page_->IsSearchMode());
  EXPECT_FALSE(IsWindowEnabled(List()));
  EXPECT_FALSE(IsWindowEnabled(ok_)) << "the hint text is no address";
  struct Case {
    std::u16string text;
    bool ok;
  } cases[] = {{u"192.0.2.7", true}, {u"", false}, {String(8404), false}, {u"printer.example", true}};
  for (const Case& c : cases) {
    SetDlgItemTextW(hPage, kIdAddressEdit, c.text.c_str());
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(IsWindowEnabled(ok_) != FALSE, c.ok) << zv::Utf16ToUtf8(c.text);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(hPage, kIdCheckConnection)) != FALSE, c.ok);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hPage, kIdSave)));
  }
  Snapshot("search-address");
  zv::ui::Click(GetDlgItem(hPage, kIdSearchRadio));
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(page_->IsSearchMode());
  EXPECT_FALSE(IsWindowEnabled(ok_));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hPage, kIdRefresh)));
}

}  // namespace
