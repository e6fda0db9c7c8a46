// The UI manager's walk over module records of any shape: records of any
// size, flags, file names and class names, the setup record's PDL and
// render choices, pdMain present or missing and of any version, local or
// remote, upgrades that succeed or fail; then the sort, the layout and the
// sheet record.
//
// Input: one byte of switches (bit 0 pdMain present, bit 1 local printer,
// bit 2 upgrades succeed, bit 3 lite interface, bit 4 an XPS PDL), a byte of
// the pdMain version's low byte, the PDL and render record numbers (a byte
// each), then records of 160 bytes: "FeatureSet1", "FeatureSet2", ...,
// the last two "PDL<k>" and "Render<m>". Every library loads; its
// collection hands out one control set per byte of the record's
// feature-set class field, its tab id picked by that byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../tests/ui_fakes.h"

namespace {

using namespace zvtest::ui;

constexpr DWORD kTabs[] = {15, 20, 200, 5999, 6000, 6001, 6002, 6003, 6004, 6005, 6006, 7000, 0, 0xFFFFFFFFu};

struct AnyLoader final : zv::ui::ModuleLoader {
  HMODULE Load(const std::string& path) override {
    paths.push_back(path);
    return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x1000 * paths.size()));
  }
  PFN_GETCLASS FindGetClass(HMODULE h) override {
    g_current = h;
    return FakeGetClass;
  }
  void Free(HMODULE) override {}
  std::vector<std::string> paths;
};

class FuzzUIManager final : public zv::ui::CUIManager {
 public:
  FuzzUIManager() : CUIManager(nullptr, 2) {}
  void WaitBeforeRetry() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t switches = data[0];
  std::map<HMODULE, FakeModule> modules;
  g_modules = &modules;
  auto* pd = new TestPrinterData;
  pd->hasMain = switches & 1;
  pd->local = switches & 2;
  pd->upgradeResult = switches & 4;
  pd->setup_.dwOptionFlags = (switches & 8) ? (1u << 14) : 0;
  pd->setup_.bPdlId = (switches & 16) ? 11 : 0;
  pd->main_.wVersion = static_cast<WORD>(0x100 | data[1]);
  pd->pdlNumber = data[2];
  pd->setup_.bRenderModuleNo = data[3];
  data += 4;
  size -= 4;
  std::vector<ModuleRecord> records;
  while (size >= sizeof(ModuleRecord) && records.size() < 40) {
    ModuleRecord r;
    std::memcpy(&r, data, sizeof r);
    records.push_back(r);
    data += sizeof r;
    size -= sizeof r;
  }
  size_t n = records.size();
  auto name = [](const char* stem, unsigned k) { return std::string(stem) + std::to_string(k); };
  if (n >= 1) pd->records[name("Render", pd->setup_.bRenderModuleNo)] = records[--n];
  if (n >= 1) pd->records[name("PDL", pd->pdlNumber)] = records[--n];
  for (size_t i = 0; i < n; ++i) pd->records[name("FeatureSet", static_cast<unsigned>(i + 1))] = records[i];
  // Every library answers every class of its records with a collection.
  for (int h = 1; h <= 200; ++h) {
    FakeModule& m = modules[reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x1000 * h))];
    for (const auto& [value, record] : pd->records) {
      const std::string cls(record.szControlSetClass, strnlen(record.szControlSetClass, 31));
      const std::string tabs(record.szFeatureSetClass, strnlen(record.szFeatureSetClass, 31));
      // The plug-in question is answered only by plug-ins.
      if (cls == "CApiPlugInModule") continue;
      m.classes[cls] = [tabs] {
        auto* c = new FakeCollection("c");
        for (unsigned char t : tabs) {
          auto* s = c->Add(std::make_unique<FakeControlSet>("s", kTabs[t % std::size(kTabs)], t,
                                                            SIZE{t * 3 + 1, t * 2 + 1}));
          s->privateId_ = t & 3;
          s->stackable_ = t & 1;
        }
        return c;
      };
    }
  }
  {
    FuzzUIManager ui;
    ui.SetModuleLoader(std::make_unique<AnyLoader>());
    ui.AttachPrinterData(pd);
    auto record = std::make_unique<zv::ui::SheetRecord>();
    std::memset(record.get(), 0, sizeof(zv::ui::SheetRecord));
    if (ui.CreateUI(record.get(), (switches >> 5) & 3)) {
      if (record->dwPageCount > zv::ui::kSheetMaxPages) __builtin_trap();
      for (DWORD i = 0; i < record->dwPageCount; ++i)
        if (record->szTitles[i][zv::ui::kSheetTitleChars - 1] != 0) __builtin_trap();
      ui.LayoutDynamicPage(nullptr, 1);
      ui.SetCurrentPage(0);
      ui.OnNextSubPage();
      ui.OnPrevSubPage();
    }
  }
  delete pd;
  g_modules = nullptr;
  return 0;
}
