// Window messages: SendMessage to a window of the same thread in at most
// 150 ns, a posted message retrieved and dispatched in at most 1 us, and
// SendMessage to a window of another thread (which waits in GetMessage) in
// at most 20 us (the target counters, in nanoseconds).
#include <benchmark/benchmark.h>

#include <future>
#include <thread>

#include "platform/threads.h"
#include "platform/winuser.h"

namespace {

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) return static_cast<LRESULT>(w) + 1;
  return DefWindowProcW(h, m, w, l);
}

HWND MakeWindow() {
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"ZvBenchWindow";
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(0, u"ZvBenchWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

void BM_SendMessageSameThread(benchmark::State& state) {
  HWND h = MakeWindow();
  WPARAM i = 0;
  for (auto _ : state) {
    LRESULT r = SendMessageW(h, WM_USER, i, 0);
    if (r != static_cast<LRESULT>(i) + 1) state.SkipWithError("wrong answer");
    ++i;
  }
  DestroyWindow(h);
  state.counters["target_ns"] = 150;
}
BENCHMARK(BM_SendMessageSameThread);

void BM_PostAndDispatch(benchmark::State& state) {
  HWND h = MakeWindow();
  MSG m;
  for (auto _ : state) {
    PostMessageW(h, WM_USER, 1, 0);
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) state.SkipWithError("nothing queued");
    benchmark::DoNotOptimize(DispatchMessageW(&m));
  }
  DestroyWindow(h);
  state.counters["target_ns"] = 1000;
}
BENCHMARK(BM_PostAndDispatch);

void BM_SendMessageAcrossThreads(benchmark::State& state) {
  std::promise<std::pair<HWND, DWORD>> made;
  std::thread ui([&] {
    HWND h = MakeWindow();
    made.set_value({h, GetCurrentThreadId()});
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    DestroyWindow(h);
  });
  auto [h, tid] = made.get_future().get();
  WPARAM i = 0;
  for (auto _ : state) {
    if (SendMessageW(h, WM_USER, i, 0) != static_cast<LRESULT>(i) + 1) state.SkipWithError("wrong answer");
    ++i;
  }
  PostThreadMessageW(tid, WM_QUIT, 0, 0);
  ui.join();
  state.counters["target_ns"] = 20000;
}
BENCHMARK(BM_SendMessageAcrossThreads)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
