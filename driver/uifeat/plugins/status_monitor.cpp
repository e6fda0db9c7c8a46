// The option column of the Plug-ins page (which rows exist, how the rows
// below an absent one close up), the status-monitor button's tests (the
// port's description, the program in the driver folder and a running
// monitor's per-printer mutex) and the colour-list reload after a
// ColorTuner plug-in ran.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "colour/color_adj_list.h"
#include "colour/color_list_store.h"
#include "platform/spooler.h"
#include "platform/threads.h"
#include "platform/winuser.h"
#include "plugins/plugins_tab.h"
#include "uifeat/about_dlg.h"

using namespace plugins;

namespace {

constexpr size_t kMaxPathChars = 259;

std::string Narrow(const char16_t* p) {
  std::string s;
  if (p)
    for (; *p; ++p) s.push_back(static_cast<char>(*p));
  return s;
}

}  // namespace

namespace plugins {

bool PortDescriptionFits(WORD wType, bool bNarrowType1, const char* pszDescription) {
  static const char* const kType1Narrow[] = {"USB", "Morvade", "ZEMO", "PALVENOR", "VQprint", nullptr};
  static const char* const kType12[] = {"TCP/IP", "USB",   "Morvade", "ZEMO", "PALVENOR",
                                        "WSD",    "Lorvet", "Internet Port", nullptr};
  static const char* const kType3[] = {"TCP/IP", "WSD", "Lorvet", "Internet Port", nullptr};
  static const char* const kType4[] = {"TCP/IP", "USB", "Morvade", "ZEMO", "PALVENOR", "WSD", "Internet Port", nullptr};
  const char* const* words = nullptr;
  switch (wType) {
    case 1: words = bNarrowType1 ? kType1Narrow : kType12; break;
    case 2: words = kType12; break;
    case 3: words = kType3; break;
    case 4: words = kType4; break;
    default: return false;
  }
  if (!pszDescription) return false;
  for (; *words; ++words)
    if (std::strstr(pszDescription, *words)) return true;
  return false;
}

std::string StatusMonitorMutexName(const char16_t* pszFullPrinterName) {
  std::string name = "morvade_xnrstm500_monitor_";
  for (char c : Narrow(pszFullPrinterName)) name.push_back(c == '\\' ? '_' : c);
  if (name.size() > kMaxPathChars) return std::string();
  return name;
}

}  // namespace plugins

void CControlSetPlugins::ArrangeOptionRows() {
  HWND hPage = GetPageWindow();
  if (!hPage || !m_pPrinterData || !m_pdMain) return;
  RECT rcEmf{}, rcProfiles{};
  GetDlgItemClientRect(kEmfSpooling, &rcEmf);
  GetDlgItemClientRect(kUserProfiles, &rcProfiles);
  const INT d = rcEmf.top - rcProfiles.top;
  auto move = [&](std::initializer_list<INT> ids) {
    for (INT id : ids) MoveDlgItem(hPage, id, 0, d);
  };
  const BYTE k = PdlClass();
  const WORD wType = HeaderWord(282);
  // 1.
  if (!HeaderHas(model_header::kQuietModeRow) || k == 11) {
    HideDlgItem(hPage, kQuietMode);
    DisableDlgItem(hPage, kQuietMode);
    move({kEmfSpooling, kUserProfiles, kUserLists, kStatusMonitor});
  }
  // 2.
  if (!HeaderHas(model_header::kEmfSpoolingRow)) move({kUserProfiles, kUserLists, kStatusMonitor, kStatusCompanion});
  // 3.
  if (!m_pPrinterData->IsThisClient()) move({kStatusMonitor, kStatusCompanion});
  // 4.
  if (wType == 0) {
    DisableDlgItem(hPage, kStatusMonitor);
    HideDlgItem(hPage, kStatusMonitor);
    HideDlgItem(hPage, kStatusCompanion);
  }
  // 5.
  if (m_pPrinterData->DetectQPVServerPort() == 1 || m_pPrinterSetup->bPolicyOverride) {
    DisableDlgItem(hPage, kStatusMonitor);
    m_pdMain->wStatusMonitor &= static_cast<WORD>(~3u);
    m_pdMain->wPrintNotify &= static_cast<WORD>(~3u);
  }
  // 6.
  if (!IsStatusMonitorPort()) DisableDlgItem(hPage, kStatusMonitor);
  // 7.
  if (!IsStatusMonitorInstalled() || (wType >= 4 && k == 11)) {
    DisableDlgItem(hPage, kStatusMonitor);
    HideDlgItem(hPage, kStatusMonitor);
  }
  // 8.
  if (wType >= 4 && IsStatusMonitorRunning()) DisableDlgItem(hPage, kStatusMonitor);
  // 9.
  if (IsStatusMonitorInstalled() && !m_pPrinterData->HasWritePermission()) DisableDlgItem(hPage, kStatusMonitor);
  // 10.
  if (m_pPrinterData->GetUniversalDriverFlag()) {
    DisableDlgItem(hPage, kStatusMonitor);
    HideDlgItem(hPage, kStatusMonitor);
    HideDlgItem(hPage, kStatusCompanion);
  }
}

bool CControlSetPlugins::IsStatusMonitorPort() {
  if (!m_pPrinterData) return false;
  std::string port;
  if (auto* pInfo = reinterpret_cast<PRINTER_INFO_2W*>(m_pPrinterData->GetPrinterInfoW(2)))
    port = Narrow(pInfo->pPortName);
  DWORD cbNeeded = 0, nPorts = 0;
  EnumPortsA(nullptr, 2, nullptr, 0, &cbNeeded, &nPorts);
  if (cbNeeded == 0) return false;
  std::vector<BYTE> buffer(cbNeeded);
  if (!EnumPortsA(nullptr, 2, buffer.data(), cbNeeded, &cbNeeded, &nPorts) || nPorts == 0) return false;
  const auto* ports = reinterpret_cast<const PORT_INFO_2A*>(buffer.data());
  const WORD wType = HeaderWord(282);
  const bool bNarrow = HeaderHas(model_header::kNoQuillcode);
  for (DWORD i = 0; i < nPorts; ++i) {
    if (!ports[i].pPortName || port != ports[i].pPortName || !ports[i].pDescription) continue;
    if (!PortDescriptionFits(wType, bNarrow, ports[i].pDescription)) return false;
  }
  return true;
}

bool CControlSetPlugins::FileExistsInDriverFolder(const char* pszFile) {
  if (!m_pPrinterData || !pszFile) return false;
  std::string path = Narrow(m_pPrinterData->GetDriverDirectory()) + pszFile;
  if (path.size() > kMaxPathChars) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool CControlSetPlugins::IsStatusMonitorInstalled() {
  return FileExistsInDriverFolder(HeaderWord(282) < 4 ? "VQSTMVM.EXE" : "XNRSTM.EXE");
}

bool CControlSetPlugins::IsStatusMonitorRunning() {
  if (!m_pPrinterData) return false;
  const std::string name = StatusMonitorMutexName(m_pPrinterData->GetFullPrinterName());
  if (name.empty()) return false;
  HANDLE h = CreateMutexA(nullptr, TRUE, name.c_str());
  const bool bExists = GetLastError() == ERROR_ALREADY_EXISTS;
  if (h) CloseHandle(h);
  return h && bExists;
}

bool CControlSetPlugins::ShowStatusMonitorDialog() {
  CAboutStatusMonitorDlg dlg;
  return dlg.DoModal(GetPageWindow(), m_pdMain, GetUIManager()) != 0;
}

void CControlSetPlugins::ReloadColorListEntry() {
  if (!m_pdMain || m_pdMain->ColorAdj.nCustomId == 0) return;
  ColorAdjEntry entry{};
  CColorAdjList::InitEntry(&entry);
  ColorListStore::FindEntry(m_pPrinterData, static_cast<INT>(m_pdMain->ColorAdj.nCustomId), &entry);
  ColorListStore::ApplyEntry(entry, m_pdMain);
}
