// The Device page's auto setup through the older tool: the tool's start for
// the printer's device, the wait for its "Status", the check of its findings
// against the model and the findings onto the page's option entries.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/autoconfig_network.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/option_recognition.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/winuser.h"
#include "device/control_set_device.h"
#include "uifeat/jact_dlg.h"

namespace ac = zv::autoconfig;
using zv::uifeat::kDevAutoConfig;
using zv::uifeat::kDevMemoryEdit;

// The page's entries as the unit recognition's target: every change goes
// through SetOptionState on the entry's tree item.
class CControlSetDevice::UnitTarget final : public ac::OptionUnitTarget {
 public:
  explicit UnitTarget(CControlSetDevice& page) : p_(page), header_(page.m_pModelHeader) {}
  INT UnitOptionCount() const override {
    return static_cast<INT>(std::min(p_.m_options.size(), p_.m_items.size()));
  }
  WORD UnitOptionPath(INT i) const override { return static_cast<WORD>(p_.m_options[i].dwPath); }
  WORD UnitOptionKind(INT i) const override { return static_cast<WORD>(p_.m_options[i].dwDescriptionId); }
  WORD UnitOptionStringId(INT i) const override { return static_cast<WORD>(p_.m_options[i].dwStringId); }
  WORD UnitOptionState(INT i) const override { return static_cast<WORD>(p_.m_anStates[i]); }
  void ChangeUnitOption(INT i, INT nAction) override {
    p_.m_hCurrentItem = p_.m_items[i];
    p_.SetOptionState(p_.m_items[i], nAction, 0);
  }
  bool UnitStorageBySize() const override { return header_.Present() && header_.Has(model_header::kHardDiskBySize); }
  WORD UnitRamDiskMinimum() const override { return header_.Present() ? header_.RotateSeparationMemory() : WORD{0}; }
  void HardDiskFound(INT) override { p_.DisableRamDisk(); }
  void RamDiskWithTooLittleMemory(INT i) override {
    p_.UpdateRamDiskOption();
    ChangeUnitOption(i, zv::devopts::kActionDisableByRequirement);
    p_.DisableRamDiskOption();
  }
  void RamDiskInUse(INT i, WORD wSizeMB) override {
    if (p_.m_pPrinterSetup) p_.m_pPrinterSetup->dwRamDiskSize = wSizeMB;
    p_.UpdateRamDiskOption();
    p_.EnableRamDisk();
    p_.UpdateRamDiskRange();
    ac::ForceUnitInstalled(*this, i);
  }
  void RamDiskInstalledOtherwise(INT i) override {
    p_.UpdateRamDiskOption();
    ChangeUnitOption(i, zv::devopts::kActionToggle);
  }
  void RamDiskNotInstalledOtherwise(INT) override {}

 private:
  CControlSetDevice& p_;
  const ModelHeader header_;
};

bool CControlSetDevice::MatchOptionUnit(INT nIndex, int nList, const ac::ToolResults& r, const char* pszName,
                                        int nStart) {
  UnitTarget target(*this);
  if (nIndex < 0 || nIndex >= target.UnitOptionCount() || !pszName) return false;
  m_bApplyingFindings = true;
  const bool bFound = ac::MatchUnitName(target, ac::UnitReader::DevicePage, nIndex, nList, r, pszName, nStart);
  m_bApplyingFindings = false;
  return bFound;
}

void CControlSetDevice::ApplyDetectedUnits(const ac::ToolResults& r) {
  if (!m_pPrinterSetup) return;
  UnitTarget target(*this);
  m_bApplyingFindings = true;
  ac::RecogniseOptionUnits(target, ac::UnitReader::DevicePage, r);
  m_bApplyingFindings = false;
  // The record lists what the entries now show, also where the findings
  // changed no entry: an installed bit of an option the model lacks, or of
  // one an installed option excludes, does not outlast the run.
  StoreInstalledMask();
  WORD wKind = 0;
  if (ac::PunchUnitKindOf(r.ret, &wKind)) m_pPrinterSetup->wFinisherType = wKind;
  RefreshTreeStates(true);
}

// ---- The tool's run -------------------------------------------------------------

namespace {

constexpr char kCaption[] = "Auto Configuration";
constexpr char kOlderToolKey[] = "Software\\Wow6432Node\\Morvade Quel\\BIDI Support\\";
constexpr char kResultRoot[] = " /O:HKEY_CURRENT_USER\\Software\\Morvade Quel";
constexpr UINT_PTR kWaitTimer = 99;
constexpr DWORD kPollMs = 200;
constexpr size_t kLineBytes = 1024;

void ShowLiteral(bool bInteractive, HWND hOwner, const std::string& text, const char* pszCaption = kCaption) {
  if (bInteractive) MessageBoxA(hOwner, text.c_str(), pszCaption, MB_OK);
}

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

HWND CControlSetDevice::ShowJactProgress(HWND hParent) {
  if (!m_pJactDlg) m_pJactDlg = std::make_unique<CJactDlg>();
  CApiPrinterData* pd = GetPrinterData();
  return m_pJactDlg->Create(hParent, pd ? reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData()) : nullptr,
                            GetUIManager());
}

bool CControlSetDevice::CloseJactProgress(HWND hDlg) {
  if (!m_pJactDlg) m_pJactDlg = std::make_unique<CJactDlg>();
  m_pJactDlg->Close(hDlg);
  return true;
}

bool CControlSetDevice::W9xAutoSetup(bool bInteractive) {
  CApiPrinterData* pd = GetPrinterData();
  HWND hPage = GetPageWindow();
  if (!pd) return false;
  const ModelHeader header(m_pModelHeader);
  const INT nPlatform = pd->GetPlatform();
  const bool bNewer =
      header.Present() && header.Has(model_header::kAutoConfigTool) && nPlatform != 3 && nPlatform != 1;

  // The printer's name, port, port kind and device address, found as the
  // auto-configuration object finds them.
  CJSACT act(pd);
  ac::ToolPort tp;
  ac::ToolPortFailure failure = ac::ToolPortFailure::None;
  LONG rc = ERROR_SUCCESS;
  if (!act.InspectToolPort(&tp, &failure, &rc)) {
    if (failure == ac::ToolPortFailure::PortValue)
      ShowLiteral(bInteractive, hPage, "Can not get 'Port' value. Error Code: " + std::to_string(rc));
    return false;
  }

  // The tool and its folder.
  std::string dir;
  if (bNewer) {
    CHAR szDir[MAX_PATH] = {};
    CopyString(szDir, MAX_PATH, pd->GetDriverDirectory() ? pd->GetDriverDirectory() : u"");
    dir = szDir;
  } else {
    HKEY hKey = nullptr;
    rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOlderToolKey, 0, KEY_READ, &hKey);
    if (rc != ERROR_SUCCESS) {
      ShowLiteral(bInteractive, hPage, std::to_string(rc), "Error");
    } else {
      CHAR szDir[256] = {};
      DWORD cb = 255;
      rc = RegQueryValueExA(hKey, "InstallPath", nullptr, nullptr, reinterpret_cast<BYTE*>(szDir), &cb);
      RegCloseKey(hKey);
      szDir[std::min<DWORD>(cb, 255)] = '\0';
      dir = szDir;
    }
    if (rc != ERROR_SUCCESS) {
      ShowLiteral(bInteractive, hPage, "Can not get 'InstallPath' value. Error Code: " + std::to_string(rc));
      return false;
    }
  }
  while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  const std::string toolPath = dir + (bNewer ? "\\jact2.exe" : "\\jact");

  // The device segment by the port's kind; an address enters the line only
  // when it is well formed. The community is the standard read community.
  const bool bAddressKind = tp.kind == ac::PortKindTcpIp || tp.kind == ac::PortKindHost ||
                            tp.kind == ac::PortKindUrl || (tp.kind == ac::PortKindWsd && !tp.address.empty());
  const bool bSafe = !bAddressKind || ac::IsSafeDeviceAddress(tp.address);
  if (!bSafe) DebugPrint("CControlSetDevice::W9xAutoSetup - the device address is not usable, no device given\n");
  const std::string community = zv::Utf16ToUtf8(ac::kDefaultPortCommunity);
  std::string device, deviceShown;
  switch (tp.kind) {
    case ac::PortKindLocal:
      device = deviceShown = tp.port + " /N:" + tp.printer;
      break;
    case ac::PortKindTcpIp:
    case ac::PortKindWsd:
      if (nPlatform != 3 && bSafe && !tp.address.empty()) {
        device = "IP=" + tp.address + ":" + community;
        deviceShown = "IP=" + tp.address + ":****";
      }
      break;
    case ac::PortKindHost:
    case ac::PortKindUrl:
      if (bSafe) device = deviceShown = "HOST=" + tp.address;
      break;
    default:
      break;
  }
  const std::string head = "\"" + toolPath + "\" /C:";
  std::string line = head + device + kResultRoot;
  std::string shown = head + deviceShown + kResultRoot;
  if (bNewer) {
    std::string tail = " /F:JACT2";
    if (header.Present() && header.Has(model_header::kAutoConfigToolGetsPrinter)) tail += " \"/P:" + Escaped(tp.printer) + "\"";
    line += tail;
    shown += tail;
  }
  if (line.size() >= kLineBytes) {
    DebugPrint("CControlSetDevice::W9xAutoSetup - the command line is longer than %d bytes, the tool is not started\n",
               static_cast<int>(kLineBytes - 1));
    return false;
  }
  DebugPrint("RUN JACT [%s]\n", shown.c_str());

  // An earlier run's findings go before the start, so that what is read
  // afterwards is this run's.
  const std::u16string resultKey = ac::kResultKeyW;
  ac::ClearToolFindings(resultKey);
  if (!ac::StartToolProcess(toolPath, zv::Utf8ToUtf16(line))) {
    DebugPrint("Failed to launch jact.exe");
    return false;
  }
  zv::testpoint::Reach(kAutoSetupStartedPoint);

  // To the next whole second, then the result key (five more tries).
  Sleep(static_cast<DWORD>(1000 - GetTickCount64() % 1000));
  HKEY hResult = nullptr;
  for (int i = 0; i < 6; ++i) {
    if (i) Sleep(500);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, resultKey.c_str(), 0, KEY_READ, &hResult) == ERROR_SUCCESS) break;
    hResult = nullptr;
  }
  if (!hResult) {
    DebugPrint("CControlSetDevice::W9xAutoSetup - cannot open the result key\n");
    return false;
  }
  // "Status": the tool writes 0xFF while it works; a value not written yet
  // (the findings were deleted before the start) is a tool still starting.
  int status = ac::ReadToolStatus(hResult, &rc);
  if (status == -2) {
    ShowLiteral(bInteractive, hPage, "Can not get 'Status' value. Error Code: " + std::to_string(rc));
    RegCloseKey(hResult);
    return false;
  }
  if (status < 0 || status == 0xFF) {
    HWND hProgress = bInteractive && hPage ? ShowJactProgress(hPage) : nullptr;
    const ULONGLONG start = GetTickCount64() / 1000;
    if (hPage) SetTimer(hPage, kWaitTimer, kPollMs, nullptr);
    ULONGLONG now = start;
    while ((status < 0 || status == 0xFF) && now - start < ac::kNewerToolWaitSeconds) {
      status = ac::ReadToolStatus(hResult, &rc);
      if (status == -2) {
        RegCloseKey(hResult);
        if (hPage) KillTimer(hPage, kWaitTimer);
        if (hProgress) CloseJactProgress(hProgress);
        return false;
      }
      now = GetTickCount64() / 1000;
      // One message a pass (timer 99 brings one at least every 200 ms), so
      // that the windows paint; a quit request stays for the sheet's loop.
      MSG msg{};
      if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT &&
          PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      Sleep(kPollMs);
    }
    if (hPage) KillTimer(hPage, kWaitTimer);
    if (hProgress) CloseJactProgress(hProgress);
  }
  // Only a finished run that reports success counts: a tool that ends with
  // another status failed, whether it ended before the first read or later.
  m_bAutoSetupResult = status == 0;
  RegCloseKey(hResult);
  return true;
}

// ---- The findings onto the page ----------------------------------------------------

bool CControlSetDevice::OnAutoSetup(bool bInteractive) {
  DebugPrint("CControlSetDevice::OnAutoSetup\n");
  m_bAutoSetupResult = false;
  HWND hPage = GetPageWindow();
  if (hPage) {
    SendMessageW(hPage, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hPage, kDevAutoConfig)), TRUE);
    DisableDlgItem(hPage, kDevAutoConfig);
  }
  HKEY hKey = nullptr;
  auto finish = [&](bool bDone) {
    if (hKey) RegCloseKey(hKey);
    if (hPage) EnableDlgItem(hPage, kDevAutoConfig);
    return bDone;
  };
  W9xAutoSetup(bInteractive);
  if (!m_bAutoSetupResult) return finish(false);
  hKey = OpenLocalSystemUserRegW(ac::kResultKeyW);
  if (!hKey) {
    DebugPrint("CControlSetDevice::OnAutoSetup - the result key cannot be opened\n");
    return finish(false);
  }
  return finish(TakeToolFindings(hKey, bInteractive));
}

bool CControlSetDevice::TakeToolFindings(HKEY hKey, bool bInteractive) {
  CApiPrinterData* pd = GetPrinterData();
  HWND hPage = GetPageWindow();
  if (!pd || !hKey) return false;
  auto valueError = [&](const char* pszValue) {
    DWORD cb = 0;
    return static_cast<int>(RegQueryValueExA(hKey, pszValue, nullptr, nullptr, nullptr, &cb));
  };
  CHAR szDriver[MAX_PATH] = {};
  CopyString(szDriver, MAX_PATH, pd->GetDriverName() ? pd->GetDriverName() : u"");
  std::string model;
  if (!ac::ReadToolModelName(hKey, &model)) {
    ShowLiteral(bInteractive, hPage,
                "Can not get 'ModelName' value information. Error Code: " + std::to_string(valueError(ac::kModelNameValue)));
    return false;
  }
  m_pPrinterSetup = pd->GetPrinterSetup();
  if (!m_pPrinterSetup) return false;
  const ModelHeader header(m_pModelHeader);
  // A family-3 device may put its paper size in front of the name. A name
  // that was nothing but that prefix names no model (as an empty text it
  // would be found in any driver's name).
  const ModelHeaderWords words(m_pModelHeader);
  if (words.ModelCode() == 3 && (model.rfind("A3-", 0) == 0 || model.rfind("A4-", 0) == 0)) model.erase(0, 3);
  if (model.empty()) {
    ShowMessage(hPage, header.Present() && header.Has(model_header::kAutoConfigToolGetsPrinter) ? 1956 : 1954, 1950, MB_ICONWARNING);
    return false;
  }
  std::string container = szDriver;
  if (pd->GetUniversalDriverFlag() && pd->IsUniversalDriverOff()) {
    CHAR szUniversal[MAX_PATH] = {};
    container = pd->GetUniversalModelName(szUniversal);
  }
  if (container.find(model) == std::string::npos) {
    ShowMessage(hPage, 1953, 1950, MB_ICONWARNING);
    return false;
  }
  ac::ToolResults r;
  const char* pszFailed = nullptr;
  if (!ac::ReadToolReturnVal(hKey, &r.ret))
    pszFailed = ac::kReturnValValue;
  else if (!ac::ReadToolIntrays(hKey, r.ret.wIntrayCount, &r.intrays))
    pszFailed = ac::kIntrayValue;
  else if (!ac::ReadToolOuttrays(hKey, r.ret.wOuttrayCount, &r.outtrays))
    pszFailed = ac::kOuttrayValue;
  if (pszFailed) {
    ShowLiteral(bInteractive, hPage,
                std::string("Can not get '") + pszFailed + "' value. Error Code: " + std::to_string(valueError(pszFailed)));
    return false;
  }

  // The memory snaps to the model's sizes as typed memory does; the edit
  // takes the number (its unit is the label beside it).
  if (hPage) {
    SetDlgItemInt(hPage, kDevMemoryEdit, r.ret.dwMemorySize, FALSE);
    OnMemoryEdit(EN_KILLFOCUS);
  }
  ApplyDetectedUnits(r);
  m_dwPictureOptions = ComputeDeviceViewOptions();
  if (m_b3DActive) {
    m_bPictureReady = SetupDevicePicture(m_dwPictureOptions);
    RenderDevicePicture();
  }
  if (hPage) {
    InvalidateRect(hPage, &m_rcPicture, FALSE);
    UpdateWindow(hPage);
  }
  return true;
}
