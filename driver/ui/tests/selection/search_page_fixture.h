// A Search Printer page on a host window of its own (a page frame and an OK
// button), with the printer's SNMP settings read from a stored v1 setting.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "platform/threads.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "selection_fixture.h"
#include "snmp_setting_test_support.h"
#include "ui/search_page.h"

namespace seltest {

using namespace zv::selection;

inline constexpr char kCommunity[] = "zv-page-ro";

// Runs the thread's messages until the page's search has ended.
inline void RunSearchOf(CSearchPrinterPage* page) {
  MSG msg;
  while (page->Worker() && (page->Worker()->IsSearching() || !IsWindowEnabled(GetDlgItem(page->Window(), kIdRefresh))) &&
         GetMessageW(&msg, nullptr, 0, 0) > 0)
    DispatchMessageW(&msg);
  zv::ui::PumpUntilIdle();
}

class SearchPageTest : public seltest::SelectionFixture {
 protected:
  void SetUp() override {
    seltest::SelectionFixture::SetUp();
    snmptest::StoreSetting(*pd_, u"<SNMPVersion>v1v2c</SNMPVersion><ReadCommunity>" +
                                     snmptest::Enciphered(u"zv-page-ro") + u"</ReadCommunity>");
    zv::autoconfig::ReadSnmpCommunities(pd_.get(), &snmp_);
    host_ = MakePageHost(u"ZvSelectionTestHost", &ok_);
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    page_.reset();
    zv::ui::PumpUntilIdle();
    if (host_) DestroyWindow(host_);
    EXPECT_TRUE(zv::threads::WaitForRunningCount(0, 10000)) << "every thread of the search ended";
    seltest::SelectionFixture::TearDown();
  }
  void Open() {
    page_ = std::make_unique<CSearchPrinterPage>();
    ASSERT_TRUE(page_->CreatePage(host_, GetModuleHandleW(nullptr), pd_.get(), 0, nullptr));
  }
  // Pumps until the running search has ended.
  void RunSearch() { RunSearchOf(page_.get()); }
  bool SearchDone() { return IsWindowEnabled(GetDlgItem(page_->Window(), kIdRefresh)) != FALSE; }
  void Post(const char* model, const char* name, bool colour) {
    PostMessageW(page_->Window(), WM_UPD_RESULT, reinterpret_cast<WPARAM>(MakeResultRecord(model, name, colour)), 0);
  }
  HWND List() { return GetDlgItem(page_->Window(), kIdResultList); }
  HWND Header() { return reinterpret_cast<HWND>(SendMessageW(List(), LVM_GETHEADER, 0, 0)); }
  // A click in the middle of a column's header item, as a user sorts.
  void ClickHeader(int c) {
    RECT r{};
    SendMessageW(Header(), HDM_GETITEMRECT, c, reinterpret_cast<LPARAM>(&r));
    zv::ui::Click(Header(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    zv::ui::PumpUntilIdle();
  }
  std::u16string Line(int id) { return zv::ui::Text(GetDlgItem(page_->Window(), id)); }
  void Snapshot(const char* name) { SnapshotForReview(host_, name); }

  SnmpSettings snmp_{};
  HWND host_ = nullptr, ok_ = nullptr;
  std::unique_ptr<CSearchPrinterPage> page_;
};

}  // namespace seltest
