// A report list view of two columns filled with 10,000 items, each with a
// sub-item text, in at most 20 ms (the target counter).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/commctrl.h"
#include "platform/winuser.h"

namespace {

// Measures building one list from nothing: the control is created, gets both columns, then its
// rows in order, each followed by its second text. The control is destroyed with the clock
// stopped, so every pass starts with a new, empty one. The passes share one parent window and ten
// texts made before the loop.
void BM_FillReportListView(benchmark::State& state) {
  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  std::u16string texts[10];
  for (int i = 0; i < 10; ++i) texts[i] = u"Item text " + std::u16string(1, static_cast<char16_t>(u'0' + i));
  for (auto _ : state) {
    HWND lv = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 400, 300, parent,
                              nullptr, nullptr, nullptr);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 150;
    col.pszText = const_cast<char16_t*>(u"Name");
    SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    col.pszText = const_cast<char16_t*>(u"Value");
    SendMessageW(lv, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&col));
    // Sent before the first insert, so that the control can reserve room for all rows at once.
    SendMessageW(lv, LVM_SETITEMCOUNT, 10000, 0);
    for (int i = 0; i < 10000; ++i) {
      LVITEMW it{};
      it.mask = LVIF_TEXT | LVIF_PARAM;
      it.iItem = i;
      it.lParam = i;
      it.pszText = const_cast<char16_t*>(texts[i % 10].c_str());
      SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
      // The structure is reused for column 1; this message takes the row from wParam. Row 8 gets
      // text 8 first and text 1 here, as (8 + 3) % 10 = 1.
      it.iSubItem = 1;
      it.pszText = const_cast<char16_t*>(texts[(i + 3) % 10].c_str());
      SendMessageW(lv, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    }
    if (SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0) != 10000) state.SkipWithError("items missing");
    UpdateWindow(lv);
    state.PauseTiming();
    DestroyWindow(lv);
    state.ResumeTiming();
  }
  DestroyWindow(parent);
  state.counters["target_ms"] = 20;
}
BENCHMARK(BM_FillReportListView)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
