// The universal-driver run: before the property sheets of a universal-driver
// printer open, it decides from the printer's values and the last known
// device's answer to an echo whether the printer selection is shown, and
// runs the silent auto-configuration with the status window. One object per
// property-sheet callback.
#pragma once

#include <memory>
#include <string>

#include "framework/autoconfig_network.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CPrinterData;
class CJSACT;

namespace zv::selection {

class CUPDStatusDlg;

// Bit 17 of the setup record's device-flag word: the silent configuration.
inline constexpr DWORD kSilentAutoConfigBit = 0x20000;
// Bit 0 of the setup record's word at +1316: the printer selection is offered.
inline constexpr DWORD kPrinterSelectionBit = 0x1;

class CUPD {
 public:
  explicit CUPD(CPrinterData* pData);
  ~CUPD();
  CUPD(const CUPD&) = delete;
  CUPD& operator=(const CUPD&) = delete;

  // CJSACT::Init's result.
  bool Init();
  // The caller's process is the shell ("explorer.exe").
  void SetCalledFromExplorer(bool bExplorer) { m_bExplorer = bExplorer; }
  // nKind 1 printer properties, 2 printing preferences. 1 when the user
  // cancelled the printer selection (no sheet then), else 0.
  int Run(int nKind);
  // The silent configuration with the status window (one at a time in the
  // process); a failure is told in a warning box.
  void RunSilentAutoConfig(bool bForce);
  // The module whose templates the dialogs use (default: the printer
  // interface library's, by its module name).
  void SetModule(HINSTANCE hModule) { m_hModule = hModule; m_bModuleGiven = true; }
  // What the last run did (for tests and debug output).
  bool SelectionShown() const { return m_bSelectionShown; }
  int SilentRuns() const { return m_nSilentRuns; }

 private:
  static DWORD StatusThread(LPVOID p);
  // The address an echo is sent to for the last known port: before Windows
  // Vista the first piece of an "IP_" port text.
  std::string DeviceAddress() const;
  bool PingLastKnownDevice();
  void RefreshPrinterInfo();
  bool WritePrinterInfo(BYTE* pInfo);
  void PutSavedPortBack();

  CPrinterData* m_pData;
  std::unique_ptr<CJSACT> m_pJsact;
  std::unique_ptr<CUPDStatusDlg> m_pStatus;
  zv::autoconfig::CNetworkHelpers m_net;
  bool m_bExplorer = false;
  CHAR m_szLastKnownName[260] = {};
  CHAR m_szLastKnownPort[260] = {};
  HINSTANCE m_hModule = nullptr;
  bool m_bModuleGiven = false;
  HWND m_hOwner = nullptr;
  bool m_bManagementPort = false;
  std::u16string m_savedPort;
  bool m_bSelectionShown = false;
  int m_nSilentRuns = 0;
};

}  // namespace zv::selection
