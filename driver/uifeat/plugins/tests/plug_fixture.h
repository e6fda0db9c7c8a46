// The Plug-ins page hosted as the sheet hosts it, over the stand-in
// resource module, with plug-in modules named by "FeatureSet%d" records
// (the watermark module and the stand-in plug-ins of standin/plugin_module),
// a port, per-user and per-printer values of the test's own, and the
// snapshots in <build>/snapshots/plugins/.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/module_mgr_impl.h"
#include "framework/module_record.h"
#include "framework/printer_setup.h"
#include "platform/spooler.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "plugins/plugins_tab.h"
#include "publishing/tests/pub_fixture.h"

namespace plugtest {

class PlugPrinterData : public pubtest::PubPrinterData {
 public:
  std::vector<std::string> files;  // FeatureSet1, 2, ...: the module files
  std::vector<std::string> classes;  // their feature-set classes, where given
  std::map<std::string, std::vector<BYTE>> user, printer;
  std::u16string folder = zv::Utf8ToUtf16(std::string(ZV_MODULE_DIR) + "/");
  std::u16string fullName = u"Plug-ins Test Printer";
  std::u16string port = u"ZVPLUG1:";
  bool bClient = false;
  INT nServerPort = 0;
  CModuleMgr mgr{u"Plug-ins Test Printer"};

  CModuleMgr* GetModuleMgr() override { return &mgr; }
  bool GetModuleRegistryEntry(LPCSTR pszValueName, ModuleRecord* pRecord) override {
    unsigned n = 0;
    if (std::sscanf(pszValueName, "FeatureSet%u", &n) != 1 || n == 0 || n > files.size()) return false;
    *pRecord = ModuleRecord{};
    pRecord->dwSize = sizeof(ModuleRecord);
    std::strncpy(pRecord->szModuleFile, files[n - 1].c_str(), sizeof pRecord->szModuleFile - 1);
    if (n <= classes.size())
      std::strncpy(pRecord->szFeatureSetClass, classes[n - 1].c_str(), sizeof pRecord->szFeatureSetClass - 1);
    pRecord->dwFlags = kModuleFlagActive;
    return true;
  }
  LPCWSTR GetDriverDirectory() override { return folder.c_str(); }
  LPCWSTR GetFullPrinterName() override { return fullName.c_str(); }
  bool IsThisClient() override { return bClient; }
  INT DetectQPVServerPort() override { return nServerPort; }
  LPBYTE GetPrinterInfoW(DWORD dwLevel) override {
    if (dwLevel != 2) return nullptr;
    m_info = PRINTER_INFO_2W{};
    m_info.pPrinterName = fullName.data();
    m_info.pPortName = port.data();
    return reinterpret_cast<LPBYTE>(&m_info);
  }
  bool SetUserReg(LPCSTR name, LPCVOID pData, DWORD, DWORD cb) override { return Put(user, name, pData, cb); }
  bool GetUserReg(LPCSTR name, LPVOID pData, LPDWORD pcb) override { return Get(user, name, pData, pcb); }
  bool GetPrinterRegData(LPCSTR name, LPVOID pData, LPDWORD pcb) override { return Get(printer, name, pData, pcb); }
  DWORD UserDword(const char* name) {
    auto it = user.find(name);
    DWORD v = 0;
    if (it != user.end() && it->second.size() == 4) std::memcpy(&v, it->second.data(), 4);
    return v;
  }
  void SetUserDword(const char* name, DWORD v) { Put(user, name, &v, sizeof v); }
  // The status-monitor type of the model (header word +282).
  void SetStatusMonitorType(WORD wType) {
    ModelDataRecord* h = GetModelHeader();
    ASSERT_NE(h, nullptr);
    std::memcpy(reinterpret_cast<BYTE*>(h) + kStatusMonitorTypeOffset, &wType, sizeof wType);
  }
  static constexpr DWORD kStatusMonitorTypeOffset = 282;

 private:
  using Store = std::map<std::string, std::vector<BYTE>>;
  static bool Put(Store& s, LPCSTR name, LPCVOID pData, DWORD cb) {
    const BYTE* p = static_cast<const BYTE*>(pData);
    s[name].assign(p, p + cb);
    return true;
  }
  // As the registry answers: the size alone for a null buffer, false for a
  // buffer too small.
  static bool Get(Store& s, LPCSTR name, LPVOID pData, LPDWORD pcb) {
    auto it = s.find(name);
    if (it == s.end() || !pcb) return false;
    if (!pData) {
      *pcb = static_cast<DWORD>(it->second.size());
      return true;
    }
    if (*pcb < it->second.size()) return false;
    std::memcpy(pData, it->second.data(), it->second.size());
    *pcb = static_cast<DWORD>(it->second.size());
    return true;
  }
  PRINTER_INFO_2W m_info{};
};

struct World : tabtest::TabWorld<PlugPrinterData, pubtest::PubUIManager, CControlSetPlugins> {
  World() : TabWorld({u"ZvPlugTestSheet", u"ZvPlugTestPage", 560, 440, 400, 404, false}, kTabIdPlugIns) {}
  void Snapshot(const std::string& name) {
    zv::ui::SnapshotPaths paths = zv::ui::DefaultSnapshotPaths();
    paths.outputDir = ZV_PLUGINS_SNAPSHOT_DIR;
    WriteSnapshot("plugins", name, paths);
  }
  std::vector<std::string> ButtonNames() {
    std::vector<std::string> names;
    for (INT i = 0; i < tab->ButtonCount(); ++i) names.push_back(tab->Button(i).pModule->name);
    return names;
  }
  void Command(INT id) {
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    zv::ui::PumpUntilIdle();
  }
  void Press(HWND hButton) {
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(hButton));
    zv::ui::PumpUntilIdle();
  }
};

inline RECT ChildRect(HWND hPage, HWND h) {
  RECT rc{};
  GetWindowRect(h, &rc);
  MapWindowPoints(nullptr, hPage, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

}  // namespace plugtest
