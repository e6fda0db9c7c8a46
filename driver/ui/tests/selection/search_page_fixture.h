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

inline LRESULT SearchHostProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcW(h, msg, w, l); }

inline constexpr char kCommunity[] = "zv-page-ro";

class SearchPageTest : public seltest::SelectionFixture {
 protected:
  void SetUp() override {
    seltest::SelectionFixture::SetUp();
    snmptest::StoreSetting(*pd_, u"<SNMPVersion>v1v2c</SNMPVersion><ReadCommunity>" +
                                     snmptest::Enciphered(u"zv-page-ro") + u"</ReadCommunity>");
    zv::autoconfig::ReadSnmpCommunities(pd_.get(), &snmp_);
    WNDCLASSW wc{};
    wc.lpfnWndProc = SearchHostProc;
    wc.lpszClassName = u"ZvSelectionTestHost";
    RegisterClassW(&wc);
    host_ = CreateWindowExW(0, u"ZvSelectionTestHost", u"Printer Selection", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                            720, 560, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 8, 8, 660, 460, host_, reinterpret_cast<HMENU>(kIdHostFrame),
                    nullptr, nullptr);
    ok_ = CreateWindowExW(0, u"BUTTON", u"OK", WS_CHILD | WS_VISIBLE, 520, 480, 70, 24, host_,
                          reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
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
  void RunSearch() {
    MSG msg;
    while (page_->Worker() && (page_->Worker()->IsSearching() || !SearchDone()) &&
           GetMessageW(&msg, nullptr, 0, 0) > 0)
      DispatchMessageW(&msg);
    zv::ui::PumpUntilIdle();
  }
  bool SearchDone() { return IsWindowEnabled(GetDlgItem(page_->Window(), kIdRefresh)) != FALSE; }
  void Post(const char* model, const char* name, bool colour) {
    PostMessageW(page_->Window(), WM_UPD_RESULT, reinterpret_cast<WPARAM>(MakeResultRecord(model, name, colour)), 0);
  }
  HWND List() { return GetDlgItem(page_->Window(), kIdResultList); }
  std::u16string Line(int id) { return zv::ui::Text(GetDlgItem(page_->Window(), id)); }
  void Snapshot(const char* name) {
    InvalidateRect(host_, nullptr, TRUE);
    zv::ui::PumpUntilIdle();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(host_, false, &pixels, &w, &h));
    const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4,
                                   reinterpret_cast<const uint8_t*>(pixels.data())};
    EXPECT_FALSE(zv::ui::WriteSnapshotForReview("selection", name, view).empty());
  }

  SnmpSettings snmp_{};
  HWND host_ = nullptr, ok_ = nullptr;
  std::unique_ptr<CSearchPrinterPage> page_;
};

}  // namespace seltest
