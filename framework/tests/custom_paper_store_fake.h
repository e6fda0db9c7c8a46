// A printer-data object whose printer data and per-user values live in
// memory, for the custom paper list: a test chooses whether the process is a
// client of a shared printer, whether a full-access handle can be had and
// which writes fail; every write is logged in order.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "printer_data_model_test_support.h"

namespace cpstest {

template <typename Base>
class CStoreValues : public Base {
 public:
  std::map<std::string, std::vector<BYTE>> printer, user;
  std::vector<std::string> log;  // "printer:NAME" or "user:NAME", in write order
  bool bClient = false;
  bool bHandle = true;
  std::string refusePrinter, refuseUser;  // a value name whose write fails ("*": every write)

  bool IsThisClient() override { return bClient; }
  HANDLE GetOwnHandle() override { return bHandle ? reinterpret_cast<HANDLE>(0x51) : nullptr; }
  bool SetPrinterReg(LPCSTR name, DWORD, LPCVOID pData, DWORD cb, HANDLE h) override {
    if (!h) return false;
    return Put(printer, "printer:", refusePrinter, name, pData, cb);
  }
  bool SetPrinterRegData(LPCSTR name, DWORD, LPCVOID pData, DWORD cb) override {
    return Put(printer, "printer:", refusePrinter, name, pData, cb);
  }
  bool SetUserReg(LPCSTR name, LPCVOID pData, DWORD, DWORD cb) override {
    return Put(user, "user:", refuseUser, name, pData, cb);
  }
  bool GetPrinterRegData(LPCSTR name, LPVOID pData, LPDWORD pcb) override { return Get(printer, name, pData, pcb); }
  bool GetUserReg(LPCSTR name, LPVOID pData, LPDWORD pcb) override { return Get(user, name, pData, pcb); }

  DWORD Count(const std::map<std::string, std::vector<BYTE>>& m) const {
    auto it = m.find("JtCPSCount");
    DWORD v = 0xDEAD;
    if (it != m.end() && it->second.size() == 4) std::memcpy(&v, it->second.data(), 4);
    return v;
  }
  size_t DataSize(const std::map<std::string, std::vector<BYTE>>& m) const {
    auto it = m.find("JtCPSData");
    return it == m.end() ? 0 : it->second.size();
  }

 private:
  bool Put(std::map<std::string, std::vector<BYTE>>& m, const char* place, const std::string& refuse, LPCSTR name,
           LPCVOID pData, DWORD cb) {
    if (refuse == "*" || refuse == name) return false;
    const BYTE* p = static_cast<const BYTE*>(pData);
    m[name].assign(p, p + cb);
    log.push_back(std::string(place) + name);
    return true;
  }
  static bool Get(const std::map<std::string, std::vector<BYTE>>& m, LPCSTR name, LPVOID pData, LPDWORD pcb) {
    auto it = m.find(name);
    if (it == m.end()) {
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

using CStorePrinterData = CStoreValues<mdtest::CTestPrinterData>;

}  // namespace cpstest
