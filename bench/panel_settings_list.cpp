// The preview panel's settings list built from a tree of 500 setting nodes
// (50 expanded groups of 9 settings): the rows collected, cleaned and
// inserted into the list view in at most 20 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "devmode_merge_support.h"
#include "framework/ui/base_dlg.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "recording_ui_manager.h"
#include "uifeat/panel_settings_list.h"

namespace {

// Feeds a settings list from an in-memory tree and times its complete rebuild. The collection
// hands out its tree, the manager presents that collection as the only one, and the list reaches
// the nodes through the manager. The manager and dialog are declared before the list that is given
// their addresses, so they outlive it.
class TreeCollection : public mergetest::FakeCollection {
 public:
  TreeCollection() : FakeCollection("tree", &log_) {}
  CTreeList tree;
  CTreeList* GetSettingNodes() override { return &tree; }

 private:
  std::vector<std::string> log_;
};

class OneCollectionManager : public tabtest::RecordingUIManager {
 public:
  CApiCtrlSetCollection* item = nullptr;
  CtrlSetCollectionArray array{};
  INT GetCollectionCount() override { return 1; }
  // Refills the array on request, so it points at the current item; the result is valid only as
  // long as this manager.
  const CtrlSetCollectionArray* GetCollections() override {
    array.ppItems = &item;
    array.nCount = 1;
    return &array;
  }
};

void BM_BuildSettingsList500(benchmark::State& state) {
  TreeCollection collection;
  for (int g = 0; g < 50; ++g) {
    const std::u16string group = u"&Group " + zv::Utf8ToUtf16(std::to_string(g)) + u":";
    // The returned group node is the parent of the nine inserts below: 50 x (1 + 9) gives 500
    // nodes. For g = 7 the name is "&Group 7:", with a mnemonic mark and a colon.
    TreeListNode* p = collection.tree.Insert(nullptr, group.c_str(), u" ", kTreeNodeExpanded, 0);
    for (int s = 0; s < 9; ++s) {
      const std::u16string name = u"Setting &" + zv::Utf8ToUtf16(std::to_string(s)) + u":";
      collection.tree.Insert(p, name.c_str(), u"Value", kTreeNodeSetting, 1);
    }
  }
  OneCollectionManager manager;
  manager.item = &collection;
  BaseDlg dlg;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"ZvBenchPanelHost";
  RegisterClassExW(&wc);
  HWND panel = CreateWindowExW(0, u"ZvBenchPanelHost", u"Panel", WS_POPUP, 0, 0, 400, 500, nullptr, nullptr,
                               nullptr, nullptr);
  zv::uifeat::CPanelSettingsList list(&dlg, &manager, nullptr);
  if (!panel || !list.Create(panel, RECT{0, 0, 400, 500})) {
    state.SkipWithError("no list view");
    return;
  }
  for (auto _ : state) {
    // The same list view is reused, so from the second iteration on the rebuild starts from a list
    // already built.
    list.RebuildSettingsList();
    benchmark::DoNotOptimize(SendMessageW(list.GetListView(), LVM_GETITEMCOUNT, 0, 0));
  }
  DestroyWindow(panel);
}
BENCHMARK(BM_BuildSettingsList500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
