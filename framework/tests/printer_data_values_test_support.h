// A test printer-data object whose printer-data values live in memory: read
// as the printer data reads them (a size query with a null or short buffer),
// set by the tests.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "printer_data_model_test_support.h"

namespace mdtest {

class CValuesPrinterData : public CTestPrinterData {
 public:
  std::map<std::string, std::vector<BYTE>> values;

  void SetDword(const std::string& name, DWORD value) {
    values[name].assign(reinterpret_cast<const BYTE*>(&value), reinterpret_cast<const BYTE*>(&value) + 4);
  }
  bool GetPrinterRegData(LPCSTR name, LPVOID pData, LPDWORD pcb) override {
    auto it = values.find(name);
    if (it == values.end()) {
      if (pcb) *pcb = 0;
      return false;
    }
    const DWORD cbHave = pcb ? *pcb : 0;
    if (pcb) *pcb = static_cast<DWORD>(it->second.size());
    if (!pData || cbHave < it->second.size()) return false;
    std::memcpy(pData, it->second.data(), it->second.size());
    return true;
  }
};

}  // namespace mdtest
