// The Search page's engine: discovery over the SNMP library's scan list of
// snmpd agents on loopback, the queue, the result worker and destruction.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/threads.h"
#include "platform/winuser.h"
#include "selection_fixture.h"
#include "snmp_setting_test_support.h"
#include "snmpd_server.h"
#include "ui/device_query.h"
#include "ui/search_worker.h"

namespace {

using namespace zv::selection;
using zvtest::SnmpdServer;
using Answers = std::vector<SnmpdServer::Answer>;

// The agents answer to this community, and SetUp stores the same text as a wide literal for the
// worker's settings, so the two have to change together.
constexpr char kCommunity[] = "zv-search-ro";

// What the test window's procedure reaches through GWLP_USERDATA. The fixture owns it; done counts
// the search-done messages and is never set back, so a fixture can wait for one search only.
struct Page {
  CSearchWorker* worker = nullptr;
  std::vector<SearchResultRecord> results;
  int done = 0;
};

// Stands in for the Search page. The worker's device and discovery messages are handed back to it
// on the thread that owns the window, so discovery advances only while that thread handles
// messages. Before the user data is set, everything goes to DefWindowProcW.
LRESULT PageProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  auto* page = reinterpret_cast<Page*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (page) {
    switch (msg) {
      case WM_UPD_DEVICEFOUND:
        page->worker->OnDeviceFound(w, l);
        return 0;
      case WM_UPD_DISCOVERYDONE:
        page->worker->OnDiscoveryDone();
        return 0;
      case WM_UPD_RESULT: {
        auto* r = reinterpret_cast<SearchResultRecord*>(w);
        // The message hands over the record: it is copied first, because the tests read the
        // results after it has been freed.
        page->results.push_back(*r);
        FreeResultRecord(r);
        return 0;
      }
      case WM_UPD_SEARCHDONE:
        ++page->done;
        return 0;
    }
  }
  return DefWindowProcW(h, msg, w, l);
}

class SearchWorkerTest : public seltest::SelectionFixture {
 protected:
  void SetUp() override {
    seltest::SelectionFixture::SetUp();
    snmptest::StoreSetting(*pd_, u"<SNMPVersion>v1v2c</SNMPVersion><ReadCommunity>" +
                                     snmptest::Enciphered(u"zv-search-ro") + u"</ReadCommunity>");
    zv::autoconfig::ReadSnmpCommunities(pd_.get(), &snmp_);
    WNDCLASSW wc{};
    wc.lpfnWndProc = PageProc;
    wc.lpszClassName = u"ZvSearchTestPage";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(0, u"ZvSearchTestPage", u"Search", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    worker_ = std::make_unique<CSearchWorker>(pd_.get(), &snmp_);
    page_.worker = worker_.get();
    // Set last, when page_ already holds the worker, so PageProc cannot call through a null worker
    // while the window is being created.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&page_));
  }
  void TearDown() override {
    // The order matters. Destroy comes first, then the queue is emptied while the worker object
    // still exists, because a queued device message calls into it. Only then do the worker and the
    // window go, and the thread count is checked last.
    if (worker_) worker_->Destroy();
    // Results posted before the end are the page's to free.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    worker_.reset();
    if (hwnd_) DestroyWindow(hwnd_);
    EXPECT_TRUE(zv::threads::WaitForRunningCount(0, 10000)) << "every thread of the search ended";
    seltest::SelectionFixture::TearDown();
  }
  // Pumps the page's messages until the search is done.
  void RunUntilDone() {
    MSG msg;
    while (page_.done == 0 && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }
  SnmpSettings snmp_{};
  HWND hwnd_ = nullptr;
  Page page_;
  std::unique_ptr<CSearchWorker> worker_;
};

// The third supply decides the colour flag here: 21 gives 1 and 4 gives 0. The count is checked on
// the vector, since the map is keyed by address and would hide a device listed twice.
TEST_F(SearchWorkerTest, TheScanListsDevicesAreListedOnceWithTheirModelAndColour) {
  SnmpdServer colour, mono;
  ZV_START_SNMPD(colour, kCommunity,
                 (Answers{{kHrDeviceDescr, "octet_str", "ZV M4125"}, {kThirdSupply, "integer", "21"}}));
  ZV_START_SNMPD(mono, kCommunity, (Answers{{kHrDeviceDescr, "octet_str", "ZV B2000"}, {kThirdSupply, "integer", "4"}}));
  // The colour device twice: reported twice, listed once.
  zv::settings::ScopedSetting scan("SnmpScan", colour.Address() + ";" + mono.Address() + ";" + colour.Address());
  ASSERT_TRUE(worker_->Attach(hwnd_));
  ASSERT_TRUE(worker_->LoadDiscoveryLibrary());
  worker_->StartSearch();
  RunUntilDone();
  std::map<std::string, std::pair<std::string, int>> found;
  for (const SearchResultRecord& r : page_.results) found[r.szName] = {r.szModel, r.bColour};
  ASSERT_EQ(page_.results.size(), 2u);
  EXPECT_EQ(found[colour.Address()], (std::pair<std::string, int>{"ZV M4125", 1}));
  EXPECT_EQ(found[mono.Address()], (std::pair<std::string, int>{"ZV B2000", 0}));
  EXPECT_FALSE(worker_->IsSearching());
}

TEST_F(SearchWorkerTest, HostNamesDecideWhichDevicesAreListed) {
  struct Ctx {
    std::map<std::string, std::string> names;
  } ctx{{{"127.0.0.1", "localhost"}, {"127.0.0.2", "localhost"}, {"127.0.0.3", ""}, {"127.0.0.4", "127.0.0.9"}}};
  // The first query gives the host name of an address, the second its colour answer. Neither
  // lambda captures anything; the names are reached through the context pointer.
  worker_->SetQueries([](void* c, const std::string& a) { return static_cast<Ctx*>(c)->names[a]; },
                      [](void*, const std::string&) { return false; }, &ctx);
  const struct {
    const char* address;
    bool listed;
    const char* why;
  } cases[] = {{"127.0.0.1", true, "its name resolves to its address"},
               {"127.0.0.2", false, "the same host name again"},
               {"127.0.0.3", false, "no host name"},
               {"127.0.0.4", false, "a name that resolves to another address"},
               {"127.0.0.1", false, "the same device again"}};
  worker_->SetUseHostNames(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    SearchResultRecord* r = worker_->ProcessDevice("ZV M4125", c.address);
    EXPECT_EQ(r != nullptr, c.listed);
    if (r) {
      EXPECT_STREQ(r->szName, "localhost");
    }
    // Also reached with a null record, for the four refused rows.
    FreeResultRecord(r);
  }
  std::string address;
  ASSERT_TRUE(worker_->FindAddressOfHost("localhost", &address));
  EXPECT_EQ(address, "127.0.0.1");
  EXPECT_FALSE(worker_->AddHostAddress("localhost", "127.0.0.2"));
  worker_->ClearHostAddresses();
  EXPECT_FALSE(worker_->FindAddressOfHost("localhost", &address));
  // Without host names the address is the name.
  worker_->SetUseHostNames(false);
  worker_->ClearSeenNames();
  SearchResultRecord* r = worker_->ProcessDevice("ZV M4125", "127.0.0.3");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->szName, "127.0.0.3");
  FreeResultRecord(r);
}

TEST_F(SearchWorkerTest, LongReportedTextsArriveCutTo259Bytes) {
  worker_->SetQueries(nullptr, [](void*, const std::string&) { return true; }, nullptr);
  ASSERT_TRUE(worker_->Attach(hwnd_));
  const std::string model(300, 'm'), address(300, 'a');
  // Sent, not posted: PageProc has returned before the call does, so pointers to the local strings
  // are enough. The address travels in WPARAM and the model in LPARAM.
  SendMessageW(hwnd_, WM_UPD_DEVICEFOUND, reinterpret_cast<WPARAM>(address.c_str()),
               reinterpret_cast<LPARAM>(model.c_str()));
  SendMessageW(hwnd_, WM_UPD_DEVICEFOUND, 0, reinterpret_cast<LPARAM>(model.c_str()));  // ignored
  // No library is loaded in this test, so the end of discovery is reported by hand to let the
  // worker finish.
  PostMessageW(hwnd_, WM_UPD_DISCOVERYDONE, 0, 0);
  RunUntilDone();
  ASSERT_EQ(page_.results.size(), 1u);
  EXPECT_EQ(std::string(page_.results[0].szModel), std::string(259, 'm'));
  EXPECT_EQ(std::string(page_.results[0].szName), std::string(259, 'a'));
  EXPECT_EQ(page_.results[0].bColour, 1);
}

TEST_F(SearchWorkerTest, WithoutASignalTheSearchEndsAfterItsIdleTime) {
  zv::clock::ScopedManualClock clock;
  worker_->SetMarqueeRunning(true);
  ASSERT_TRUE(worker_->Attach(hwnd_));
  RunUntilDone();
  EXPECT_EQ(page_.done, 1);
  EXPECT_TRUE(page_.results.empty());
  // Destroyed here while the manual clock is still in force, as that ends with the test body.
  // TearDown calls Destroy once more, so a second call has to be harmless.
  worker_->Destroy();
}

TEST_F(SearchWorkerTest, DestroyingDuringASweepStopsItAndEveryThreadEnds) {
  SnmpdServer a, b;
  ZV_START_SNMPD(a, kCommunity, (Answers{{kHrDeviceDescr, "octet_str", "ZV M4125"}}));
  ZV_START_SNMPD(b, kCommunity, (Answers{{kHrDeviceDescr, "octet_str", "ZV M4125"}}));
  zv::settings::ScopedSetting scan("SnmpScan", a.Address() + ";" + b.Address());
  ASSERT_TRUE(worker_->Attach(hwnd_));
  ASSERT_TRUE(worker_->LoadDiscoveryLibrary());
  worker_->StartSearch();
  EXPECT_TRUE(worker_->IsSearching());
  // No message is pumped after StartSearch, so Destroy meets a search still under way, with the
  // agents and the scan setting still alive. TearDown then checks that no thread is left.
  worker_->Destroy();
  EXPECT_FALSE(worker_->HasLibrary());
  EXPECT_FALSE(worker_->IsSearching());
}

}  // namespace
