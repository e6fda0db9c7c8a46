// The dialog base's texts and the panel's settings tree: LoadDlgStrings over
// 100 controls in at most 1 ms (strings answered at once, so the texts, the
// small font and the growth are measured), FindItem over ten tabs of 200
// nodes each, for the last node, in at most 20 us.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/printer_data.h"
#include "framework/ui/base_dlg.h"
#include "framework/ui/tree_list.h"
#include "platform/winuser.h"

namespace {

// Two separate measurements share this file. The first gives a dialog a collection that leads to a
// string source answering from memory, then loads the texts of 100 child windows and one caption,
// so no resource lookup is in the time. The second builds a two-level tree and searches it from
// the head for the node inserted last. Windows and tree are set up before the loops, and each pass
// works on the same ones.
class QuickStrings final : public CPrinterData {
 public:
  INT GetString(UINT uId, LPWSTR pszBuffer, UINT cchBuffer, INT*, BYTE) override {
    const std::u16string text = u"Setting " + std::u16string(1, static_cast<char16_t>(u'A' + uId % 26));
    if (!pszBuffer || cchBuffer == 0) return 0;
    // One unit is kept for the terminator, and a longer text is cut: with a buffer of 5, "Setting
    // A" becomes "Sett" and 4 is returned, the terminator not counted.
    const size_t n = std::min<size_t>(text.size(), cchBuffer - 1);
    text.copy(pszBuffer, n);
    pszBuffer[n] = 0;
    return static_cast<INT>(n);
  }
  WORD GetLanguageId() override { return 0x0412; }  // 9 points: the controls grow too
};

class Collection final : public CApiCtrlSetCollection {
 public:
  // Not owned: the collection only hands this pointer back, so the printer data must outlive its
  // use here.
  CApiPrinterData* pd = nullptr;
  void SetModuleIndex(INT) override {}
  INT GetModuleIndex() override { return 0; }
  INT GetCount(DWORD) override { return 0; }
  void SetUIManager(CApiUIManager*) override {}
  CApiControlSet* GetControlSet(INT, DWORD) override { return nullptr; }
  CApiUIManager* GetUIManager() override { return nullptr; }
  bool SetPrinterData(CApiPrinterData* p) override {
    pd = p;
    return true;
  }
  CApiPrinterData* GetPrinterData() override { return pd; }
  bool CheckPrivateData(CApiPrinterData*) override { return true; }
  void VerifyPrivateData(DWORD) override {}
  bool OnUIManagerReady(CApiPrinterData*) override { return true; }
  void DevModeChanged(CApiPrinterData*) override {}
  void PrivateDataChanged(DWORD) override {}
  void InvalidateDevMode() override {}
  void OnSheetDestroy() override {}
  void NotifyControlSets(DWORD) override {}
  bool ConvertPrivateData(CApiPrinterData*, DEVMODEW*, DEVMODEW*) override { return false; }
  void AfterDevModeChanged() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }
};

class BenchDlg final : public BaseDlg {};

void BM_LoadDlgStrings100Controls(benchmark::State& state) {
  QuickStrings pd;
  Collection collection;
  collection.SetPrinterData(&pd);
  HWND hDlg = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 800, 2400, nullptr, nullptr, nullptr, nullptr);
  std::vector<zv::ui::DlgControlString> controls;
  for (int i = 0; i < 100; ++i) {
    CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 20 * i, 200, 16, hDlg, reinterpret_cast<HMENU>(1000 + i),
                    nullptr, nullptr);
    // Pairs a control id with its string id, 1000 with 2000 up to 1099 with 2099. The control id
    // must match the one given as the child's menu argument above. String 2000 reads "Setting Y",
    // as 2000 % 26 = 24.
    controls.push_back({static_cast<WORD>(1000 + i), static_cast<WORD>(2000 + i)});
  }
  WCHAR caption[400];
  const zv::ui::DlgCaptionString captions[] = {{3000, caption, 400}};
  BenchDlg dlg;
  // The collection already carries the printer data when the dialog receives it.
  dlg.Init(nullptr, nullptr, &collection);
  for (auto _ : state) {
    dlg.LoadDlgStrings(hDlg, controls.data(), static_cast<INT>(controls.size()), captions, 1);
    benchmark::DoNotOptimize(caption[0]);
  }
  DestroyWindow(hDlg);
}
BENCHMARK(BM_LoadDlgStrings100Controls)->Unit(benchmark::kMicrosecond);

void BM_FindItemTenTabs(benchmark::State& state) {
  CTreeList list;
  for (int tab = 0; tab < 10; ++tab) {
    const std::u16string group = u"Tab " + std::u16string(1, static_cast<char16_t>(u'0' + tab));
    TreeListNode* root = list.Insert(nullptr, group.c_str(), nullptr, kTreeNodeExpanded, 0);
    // With its root, each tab has 200 nodes. The two letters keep names distinct within a tab, the
    // first changing fastest: i = 25 gives "za", i = 26 gives "ab".
    for (int i = 0; i < 199; ++i) {
      const std::u16string name = group + u" setting " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                                  std::u16string(1, static_cast<char16_t>(u'a' + i / 26));
      list.Insert(root, name.c_str(), u"value", kTreeNodeSetting, 1);
    }
  }
  // For i = 198, 198 % 26 = 16 gives q and 198 / 26 = 7 gives h. A change to the node count or
  // naming has to be followed here, or the search ends in the error below.
  const char16_t* target = u"Tab 9 setting qh";  // the last node of the last tab
  for (auto _ : state) {
    TreeListNode* found = CTreeList::FindItem(list.GetHead(), target, false);
    if (!found) state.SkipWithError("not found");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindItemTenTabs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
