// The engine of the Search page's list: a discovery thread lets the SNMP
// library sweep the network, the page window queues what it reports, and a
// result worker checks each device and posts one record per accepted device
// to the page window. One object per page (reached through the page).
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/autoconfig.h"
#include "framework/snmp_library.h"
#include "platform/types.h"

class CApiPrinterData;

namespace zv::selection {

// Messages to the page window.
inline constexpr UINT WM_UPD_RESULT = 1125;         // wParam: SearchResultRecord*
inline constexpr UINT WM_UPD_SEARCHDONE = 1126;
inline constexpr UINT WM_UPD_DEVICEFOUND = 1128;    // wParam: address, lParam: model (narrow)
inline constexpr UINT WM_UPD_DISCOVERYDONE = 1129;
inline constexpr LONG kMaxSignals = 5001;
inline constexpr DWORD kWorkerIdleMs = 45000;
inline constexpr DWORD kDiscoveryStopWaitMs = 10000;
inline constexpr size_t kTextBytes = 260;

#pragma pack(push, 1)
// One accepted device, owned by the page from the moment it is posted.
struct SearchResultRecord {
  CHAR szModel[kTextBytes];
  CHAR szName[kTextBytes];  // the address, or the host name when host names are used
  BYTE bColour;
};
#pragma pack(pop)
static_assert(sizeof(SearchResultRecord) == 521);
static_assert(offsetof(SearchResultRecord, szName) == 260);
static_assert(offsetof(SearchResultRecord, bColour) == 520);

// A text cut to 259 bytes (and at its first zero).
std::string CutText(std::string_view text);
// A record of the three values (texts cut to 259 bytes); null when it
// cannot be allocated. Freed with FreeResultRecord.
SearchResultRecord* MakeResultRecord(std::string_view model, std::string_view name, bool bColour);
void FreeResultRecord(SearchResultRecord* pRecord);

class CSearchWorker {
 public:
  // The SNMP settings are copied when a search starts.
  CSearchWorker(CApiPrinterData* pData, const SnmpSettings* pSnmp);
  ~CSearchWorker();
  CSearchWorker(const CSearchWorker&) = delete;
  CSearchWorker& operator=(const CSearchWorker&) = delete;

  // Binds the page window and starts the result worker.
  bool Attach(HWND hPage);
  // Loads the SNMP library from the driver folder (by its plain name).
  bool LoadDiscoveryLibrary();
  bool HasLibrary() const { return m_hLib != nullptr; }
  void SetUseHostNames(bool b) { m_bUseHostNames = b; }
  void SetMarqueeRunning(bool b) { m_bMarquee = b; }
  bool IsSearching() const { return m_bDiscoveryRunning.load(); }

  void StartSearch();
  // Stops the library's sweep and waits until the discovery thread has
  // returned (the result worker keeps running).
  void StopDiscovery();
  // StopDiscovery, then the library is released (LoadDiscoveryLibrary binds
  // it again).
  void ReleaseLibrary();
  // The page window's handlers (UI thread).
  void OnDeviceFound(WPARAM wParam, LPARAM lParam);
  void OnDiscoveryDone();
  // The page window's destruction: the worker ends first, then the sweep is
  // stopped and the discovery thread ends by its own return.
  void Destroy();

  // Bookkeeping (under the queue mutex).
  bool QueueDevice(std::string_view model, std::string_view address);
  bool PopDevice(std::string* pModel, std::string* pAddress);
  bool IsQueueEmpty();
  bool MarkNameSeen(std::string_view name);
  bool AddHostAddress(std::string_view host, std::string_view address);
  bool FindAddressOfHost(std::string_view host, std::string* pAddress);
  void ClearHostAddresses();
  void ClearSeenNames();
  // The host's IPv4 address as dotted text, or the name unchanged.
  static std::string ResolveToAddress(const std::string& name);
  // One queued device checked: its record, or null when it is dropped.
  SearchResultRecord* ProcessDevice(const std::string& model, const std::string& address);

  // Test hooks: the host-name and colour queries (default: SNMP).
  using HostQuery = std::string (*)(void* ctx, const std::string& address);
  void SetQueries(HostQuery hostName, bool (*colour)(void*, const std::string&), void* ctx) {
    m_pfnHost = hostName, m_pfnColour = colour, m_pQueryCtx = ctx;
  }

 private:
  static DWORD WorkerProc(LPVOID p);
  static DWORD DiscoveryProc(LPVOID p);
  DWORD RunWorker();
  DWORD RunDiscovery();
  void Post(UINT msg, WPARAM w = 0);
  void Lock();
  void Unlock();

  CApiPrinterData* m_pData;
  const SnmpSettings* m_pSnmp;
  SnmpSettings m_snmpCopy{};
  HWND m_hPage = nullptr;
  HANDLE m_hMutex = nullptr;
  HANDLE m_hSignal = nullptr;
  HANDLE m_hWorker = nullptr;
  std::atomic<HANDLE> m_hDiscovery{nullptr};
  std::atomic<bool> m_bDiscoveryRunning{false};
  std::atomic<bool> m_bWorkerStop{false};
  std::atomic<bool> m_bDiscoveryStop{false};
  std::atomic<bool> m_bUseHostNames{false};
  std::atomic<bool> m_bMarquee{false};
  bool m_bV3 = false;
  bool m_bDestroyed = false;

  std::vector<std::pair<std::string, std::string>> m_queue;  // model, address
  std::vector<std::string> m_seen;
  std::vector<std::pair<std::string, std::string>> m_hosts;  // host, address

  HMODULE m_hLib = nullptr;
  PFN_DiscoverDevicesByOID m_pfnDiscover = nullptr;
  PFN_DiscoverSnmpV3 m_pfnDiscoverV3 = nullptr;
  PFN_IsIPv6Supported m_pfnIPv6 = nullptr;
  PFN_StopDiscoverSnmp m_pfnStop = nullptr;

  HostQuery m_pfnHost = nullptr;
  bool (*m_pfnColour)(void*, const std::string&) = nullptr;
  void* m_pQueryCtx = nullptr;
};

}  // namespace zv::selection
