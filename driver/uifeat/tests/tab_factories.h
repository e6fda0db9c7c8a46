// Tab factories for a test or benchmark: only the tabs it names are made.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "uifeat/main_control_sets.h"

namespace tabtest {

// Gives table tabs a factory for the life of the object; the other tabs of
// the table have none meanwhile (their factories come back after), so that
// a test sees only the tabs it names.
class TabFactories {
 public:
  TabFactories(std::initializer_list<std::pair<DWORD, MainTabFactory>> rows) {
    const MainTabEntry* table = MainTabTable();
    for (INT i = 0; i < kMainTabCount; ++i) {
      m_saved.emplace_back(table[i].dwTabId, table[i].pfnCreate);
      SetMainTabFactoryForTest(table[i].dwTabId, nullptr);
    }
    for (auto& [id, f] : rows) SetMainTabFactoryForTest(id, f);
  }
  ~TabFactories() {
    for (auto& [id, f] : m_saved) SetMainTabFactoryForTest(id, f);
  }
  TabFactories(const TabFactories&) = delete;
  TabFactories& operator=(const TabFactories&) = delete;

 private:
  std::vector<std::pair<DWORD, MainTabFactory>> m_saved;
};

}  // namespace tabtest
