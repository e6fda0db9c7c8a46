// One network search of the printer selection's Search page over two SNMP
// agents (snmpd on loopback) listed in the discovery's scan list: the
// discovery library's sweep and the result worker, which asks each device
// whether it prints in colour, until the page window has both records.
// Target: within twice the time net-snmp's own snmpget takes, in the same
// run, for the same GETs (for each device its description and the supply
// that tells colour). A search slower than that is reported as an error.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "framework/printer_data.h"
#include "framework/snmp_setting.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/winuser.h"
#include "snmpd_server.h"
#include "ui/device_query.h"
#include "ui/search_worker.h"

extern char** environ;

namespace {

using namespace zv::selection;
using zvtest::SnmpdServer;

constexpr char16_t kDriver[] = u"Morvade Universal Driver Bench";
constexpr char16_t kPrinter[] = u"ZvBench Selection";
constexpr char kCommunity[] = "zv-bench-ro";

struct Page {
  CSearchWorker* worker = nullptr;
  int results = 0;
  bool done = false;
};

LRESULT PageProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  auto* page = reinterpret_cast<Page*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (page && page->worker) {
    switch (msg) {
      case WM_UPD_DEVICEFOUND: page->worker->OnDeviceFound(w, l); return 0;
      case WM_UPD_DISCOVERYDONE: page->worker->OnDiscoveryDone(); return 0;
      case WM_UPD_RESULT:
        ++page->results;
        FreeResultRecord(reinterpret_cast<SearchResultRecord*>(w));
        return 0;
      case WM_UPD_SEARCHDONE: page->done = true; return 0;
    }
  }
  return DefWindowProcW(h, msg, w, l);
}

// Runs the program with its arguments, its output discarded; true when it
// ended with 0.
bool RunQuiet(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The two agents, the universal-driver printer whose driver folder holds the
// discovery library, its SNMP settings and the page window.
struct Setup {
  SnmpdServer mono, colour;
  std::unique_ptr<CPrinterData> pd;
  SnmpSettings snmp{};
  HWND page = nullptr;
  std::string error;

  Setup() {
    const std::vector<SnmpdServer::Answer> monoAnswers = {{kHrDeviceDescr, "octet_str", "ZV M4125"},
                                                          {kThirdSupply, "integer", "4"}};
    const std::vector<SnmpdServer::Answer> colourAnswers = {{kHrDeviceDescr, "octet_str", "ZV C4535"},
                                                            {kThirdSupply, "integer", "21"}};
    if (!mono.Start(kCommunity, monoAnswers) || !colour.Start(kCommunity, colourAnswers)) {
      error = "snmpd cannot start here: " + mono.Error() + colour.Error();
      return;
    }
    zv::settings::Set("SnmpScan", mono.Address() + ";" + colour.Address());
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    if (!zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL",
                                       {u"vqDiscover.dll"}) ||
        !zv::spooler::InstallDriverFiles(kDriver, {ZV_VQDISCOVER_PATH, ZV_BENCH_MODEL}) ||
        !zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:")) {
      error = "the printer cannot be installed";
      return;
    }
    pd = std::make_unique<CPrinterData>();
    if (!pd->Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false)) {
      error = "no printer data";
      return;
    }
    std::u16string community;
    if (!zv::snmp::EncipherText(u"zv-bench-ro", &community)) {
      error = "the community cannot be enciphered";
      return;
    }
    const std::u16string setting =
        u"<SNMPVersion>v1v2c</SNMPVersion><ReadCommunity>" + community + u"</ReadCommunity>";
    if (!pd->SetPrinterRegData(zv::snmp::kSettingValue, REG_SZ, setting.c_str(),
                               static_cast<DWORD>((setting.size() + 1) * sizeof(char16_t)))) {
      error = "the SNMP setting cannot be stored";
      return;
    }
    zv::autoconfig::ReadSnmpCommunities(pd.get(), &snmp);
    WNDCLASSW wc{};
    wc.lpfnWndProc = PageProc;
    wc.lpszClassName = u"ZvBenchSearchPage";
    RegisterClassW(&wc);
    page = CreateWindowExW(0, u"ZvBenchSearchPage", u"Search", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    if (!page) error = "no page window";
  }
};

Setup& TheSetup() {
  static Setup s;  // its agents end with the program
  return s;
}

// One search; false when it did not list both devices.
bool OneSearch(Setup& s) {
  Page state;
  CSearchWorker worker(s.pd.get(), &s.snmp);
  state.worker = &worker;
  SetWindowLongPtrW(s.page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  bool ok = worker.Attach(s.page) && worker.LoadDiscoveryLibrary();
  if (ok) {
    worker.StartSearch();
    MSG msg;
    while (!state.done && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }
  worker.Destroy();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  SetWindowLongPtrW(s.page, GWLP_USERDATA, 0);
  return ok && state.results == 2;
}

// The same GETs by snmpget, one process each; seconds, < 0 when one failed.
double SnmpgetSeconds(Setup& s) {
  const auto start = std::chrono::steady_clock::now();
  for (const SnmpdServer* agent : {&s.mono, &s.colour})
    for (const char* oid : {kHrDeviceDescr, kThirdSupply})
      if (!RunQuiet({"snmpget", "-v1", "-c", kCommunity, "-r", "0", "-t", "2", "-Oqv", agent->Address(), oid}))
        return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SearchTwoAgents(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  double searched = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = OneSearch(s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    searched += seconds;
    if (!ok) {
      state.SkipWithError("the search did not list both devices");
      return;
    }
  }
  // The same GETs by net-snmp's own program, now, on the same agents.
  double baseline = 0;
  constexpr int kRounds = 3;
  for (int i = 0; i < kRounds; ++i) {
    const double t = SnmpgetSeconds(s);
    if (t < 0) {
      state.SkipWithError("snmpget failed (Debian package snmp)");
      return;
    }
    baseline += t;
  }
  baseline /= kRounds;
  const double mean = searched / static_cast<double>(state.iterations());
  state.counters["snmpget_ms"] = baseline * 1000;
  state.counters["ratio"] = mean / baseline;
  if (mean > 2 * baseline) state.SkipWithError("the search took more than twice the time of snmpget's GETs");
}
BENCHMARK(BM_SearchTwoAgents)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
