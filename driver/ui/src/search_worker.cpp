// The Search page's discovery thread, queue and result worker.
#include "ui/search_worker.h"

#include <cstring>
#include <new>

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "platform/loader.h"
#include "platform/threads.h"
#include "platform/version.h"
#include "platform/winsock.h"
#include "platform/winuser.h"
#include "selection_support.h"
#include "ui/device_query.h"

namespace zv::selection {

namespace {
constexpr DWORD kStopSliceMs = 100;
}  // namespace

std::string CutText(std::string_view text) {
  const size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  return std::string(text.substr(0, kTextBytes - 1));
}

SearchResultRecord* MakeResultRecord(std::string_view model, std::string_view name, bool bColour) {
  auto* r = new (std::nothrow) SearchResultRecord;
  if (!r) return nullptr;
  std::memset(r, 0, sizeof *r);
  const std::string m = CutText(model), n = CutText(name);
  std::memcpy(r->szModel, m.data(), m.size());
  std::memcpy(r->szName, n.data(), n.size());
  r->bColour = bColour ? 1 : 0;
  return r;
}

void FreeResultRecord(SearchResultRecord* pRecord) { delete pRecord; }

CSearchWorker::CSearchWorker(CApiPrinterData* pData, const SnmpSettings* pSnmp) : m_pData(pData), m_pSnmp(pSnmp) {
  m_hMutex = CreateMutexW(nullptr, FALSE, nullptr);
  m_hSignal = CreateSemaphoreW(nullptr, 0, kMaxSignals, nullptr);
}

CSearchWorker::~CSearchWorker() {
  Destroy();
  zv::autoconfig::WipeSnmpSettings(&m_snmpCopy);
}

void CSearchWorker::Lock() {
  if (m_hMutex) WaitForSingleObject(m_hMutex, INFINITE);
}
void CSearchWorker::Unlock() {
  if (m_hMutex) ReleaseMutex(m_hMutex);
}

bool CSearchWorker::Attach(HWND hPage) {
  m_hPage = hPage;
  if (m_hWorker || !m_hMutex || !m_hSignal) return m_hWorker != nullptr;
  m_hWorker = CreateThread(nullptr, 0, &CSearchWorker::WorkerProc, this, 0, nullptr);
  return m_hWorker != nullptr;
}

bool CSearchWorker::LoadDiscoveryLibrary() {
  if (m_hLib) return true;
  // A clustered printer's library is in the cluster's driver folder.
  std::u16string path = zv::selection::DiscoveryFolder(m_pData);
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  path += zv::snmp::kLibraryFile;
  m_hLib = LoadLibraryW(path.c_str());
  return m_hLib != nullptr;
}

void CSearchWorker::Post(UINT msg, WPARAM w) {
  if (m_hPage && IsWindow(m_hPage)) PostMessageW(m_hPage, msg, w, 0);
}

void CSearchWorker::StartSearch() {
  if (!m_hLib || m_bDiscoveryRunning) return;
  m_bV3 = m_pData && zv::autoconfig::GetSnmpVersion(m_pData) == u"v3";
  m_pfnDiscover = nullptr;
  m_pfnDiscoverV3 = nullptr;
  if (m_bV3)
    m_pfnDiscoverV3 = reinterpret_cast<PFN_DiscoverSnmpV3>(GetProcAddress(m_hLib, zv::snmp::kDiscoverSnmpV3Export));
  else
    m_pfnDiscover =
        reinterpret_cast<PFN_DiscoverDevicesByOID>(GetProcAddress(m_hLib, zv::snmp::kDiscoverDevicesByOIDExport));
  if (!m_pfnDiscover && !m_pfnDiscoverV3) DebugPrint("ADDPORT Fail 0\n");
  m_pfnIPv6 = reinterpret_cast<PFN_IsIPv6Supported>(GetProcAddress(m_hLib, zv::snmp::kIsIPv6SupportedExport));
  m_pfnStop = reinterpret_cast<PFN_StopDiscoverSnmp>(GetProcAddress(m_hLib, zv::snmp::kStopDiscoverSnmpExport));
  // The threads work with a copy taken now.
  zv::autoconfig::WipeSnmpSettings(&m_snmpCopy);
  if (m_pSnmp) m_snmpCopy = *m_pSnmp;
  m_bDiscoveryStop = false;
  m_bDiscoveryRunning = true;
  HANDLE h = CreateThread(nullptr, 0, &CSearchWorker::DiscoveryProc, this, 0, nullptr);
  if (!h) {
    m_bDiscoveryRunning = false;
    return;
  }
  m_hDiscovery = h;
}

DWORD CSearchWorker::DiscoveryProc(LPVOID p) { return static_cast<CSearchWorker*>(p)->RunDiscovery(); }
DWORD CSearchWorker::WorkerProc(LPVOID p) { return static_cast<CSearchWorker*>(p)->RunWorker(); }

DWORD CSearchWorker::RunDiscovery() {
  const bool bBound = m_pfnDiscover || m_pfnDiscoverV3;
  bool bIPv6 = false;
  if (bBound && m_pfnIPv6) bIPv6 = m_pfnIPv6() != 0;
  auto sweep = [&](BYTE family) {
    if (m_pfnDiscoverV3) {
      const SnmpSettings& s = m_snmpCopy;
      m_pfnDiscoverV3(m_hPage, WM_UPD_DEVICEFOUND, zv::snmp::kDiscoverWaitMs, family, s.szUserName, 1, s.szAuthPass, 1,
                      s.szPrivPass, s.szAuthMode, s.szPrivMode);
    } else if (m_pfnDiscover) {
      BYTE buffer[zv::snmp::kDiscoverBufferSize] = {};
      m_pfnDiscover(m_hPage, WM_UPD_DEVICEFOUND, zv::snmp::kDiscoverWaitMs, family, zv::snmp::kDeviceDescrOid, buffer,
                    m_snmpCopy.szReadCommunityW, m_snmpCopy.szWriteCommunityW);
    }
  };
  if (bBound) {
    OSVERSIONINFOW vi{};
    vi.dwOSVersionInfoSize = sizeof vi;
    GetVersionExW(&vi);
    if (bIPv6 && vi.dwMajorVersion > 5 && !m_bDiscoveryStop) sweep(1);
    if (!m_bDiscoveryStop) sweep(0);
  }
  Post(WM_UPD_DISCOVERYDONE);
  m_bDiscoveryRunning = false;
  return 0;
}

void CSearchWorker::OnDeviceFound(WPARAM wParam, LPARAM lParam) {
  const char* pszAddress = reinterpret_cast<const char*>(wParam);
  const char* pszModel = reinterpret_cast<const char*>(lParam);
  if (!pszAddress || !pszModel) return;
  // The library's texts are copied into 260-byte buffers while handled.
  QueueDevice(std::string_view(pszModel, strnlen(pszModel, kTextBytes - 1)),
              std::string_view(pszAddress, strnlen(pszAddress, kTextBytes - 1)));
  if (m_hSignal) ReleaseSemaphore(m_hSignal, 1, nullptr);
}

void CSearchWorker::OnDiscoveryDone() {
  if (m_hSignal) ReleaseSemaphore(m_hSignal, 1, nullptr);
  HANDLE h = m_hDiscovery.exchange(nullptr);
  if (h) {
    // The thread posted its last message: it returns at once.
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
  }
}

SearchResultRecord* CSearchWorker::ProcessDevice(const std::string& model, const std::string& address) {
  std::string name;
  if (m_bUseHostNames) {
    name = m_pfnHost ? CutText(m_pfnHost(m_pQueryCtx, address)) : std::string();
    if (!m_pfnHost) {
      CDeviceQuery q(m_pData, &m_snmpCopy);
      name = q.Narrow(q.QueryHostName(std::u16string(address.begin(), address.end())));
    }
    if (name.empty() || ResolveToAddress(name) != address || MarkNameSeen(name)) return nullptr;
    AddHostAddress(name, address);
  } else {
    name = address;
    if (name.empty() || MarkNameSeen(name)) return nullptr;
  }
  bool bColour = false;
  if (m_pfnColour) {
    bColour = m_pfnColour(m_pQueryCtx, address);
  } else {
    CDeviceQuery q(m_pData, &m_snmpCopy);
    bColour = q.IsColorDevice(std::u16string(address.begin(), address.end()));
  }
  return MakeResultRecord(model, name, bColour);
}

DWORD CSearchWorker::RunWorker() {
  for (;;) {
    const DWORD w = WaitForSingleObject(m_hSignal, kWorkerIdleMs);
    if (w == WAIT_OBJECT_0 && m_bWorkerStop) break;
    if (w == WAIT_OBJECT_0) {
      std::string model, address;
      if (PopDevice(&model, &address)) {
        SearchResultRecord* r = ProcessDevice(model, address);
        if (r && !(m_hPage && IsWindow(m_hPage) && PostMessageW(m_hPage, WM_UPD_RESULT, reinterpret_cast<WPARAM>(r), 0)))
          FreeResultRecord(r);
        continue;
      }
      Post(WM_UPD_SEARCHDONE);
      continue;
    }
    if (m_bWorkerStop) break;
    // No signal for 45 seconds.
    if (m_bDiscoveryRunning) {
      if (m_pfnStop) m_pfnStop();
      Post(WM_UPD_SEARCHDONE);
    } else if (m_bMarquee) {
      Post(WM_UPD_SEARCHDONE);
    }
  }
  std::string model, address;
  while (PopDevice(&model, &address)) {
  }
  return 0;
}

void CSearchWorker::StopDiscovery() {
  HANDLE h = m_hDiscovery.exchange(nullptr);
  if (!h && !m_bDiscoveryRunning) return;
  if (m_pfnStop) m_pfnStop();
  m_bDiscoveryStop = true;
  // The thread may be inside the library, which may go next: it is never
  // killed, it ends by its own return. Waited in slices, taking the
  // messages the library may be sending to this thread's window meanwhile.
  DWORD waited = 0;
  while (h && WaitForSingleObject(h, kStopSliceMs) == WAIT_TIMEOUT) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_UPD_DEVICEFOUND, WM_UPD_DEVICEFOUND, PM_REMOVE)) {
    }
    waited += kStopSliceMs;
    if (waited % kDiscoveryStopWaitMs == 0)
      DebugPrint("CSearchWorker: the discovery thread has not ended after %u s\n", static_cast<unsigned>(waited / 1000));
  }
  if (h) CloseHandle(h);
}

void CSearchWorker::ReleaseLibrary() {
  if (!m_hLib) return;
  StopDiscovery();
  m_pfnDiscover = nullptr;
  m_pfnDiscoverV3 = nullptr;
  m_pfnIPv6 = nullptr;
  m_pfnStop = nullptr;
  FreeLibrary(m_hLib);
  m_hLib = nullptr;
}

void CSearchWorker::Destroy() {
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  if (m_hWorker) {
    m_bWorkerStop = true;
    ReleaseSemaphore(m_hSignal, 1, nullptr);
    WaitForSingleObject(m_hWorker, INFINITE);
    CloseHandle(m_hWorker);
    m_hWorker = nullptr;
  }
  ClearHostAddresses();
  ClearSeenNames();
  ReleaseLibrary();
  if (m_hMutex) CloseHandle(m_hMutex);
  if (m_hSignal) CloseHandle(m_hSignal);
  m_hMutex = nullptr;
  m_hSignal = nullptr;
  m_queue.clear();
}

bool CSearchWorker::QueueDevice(std::string_view model, std::string_view address) {
  Lock();
  m_queue.emplace_back(CutText(model), CutText(address));
  Unlock();
  return true;
}

bool CSearchWorker::PopDevice(std::string* pModel, std::string* pAddress) {
  Lock();
  const bool bAny = !m_queue.empty();
  if (bAny) {
    *pModel = std::move(m_queue.front().first);
    *pAddress = std::move(m_queue.front().second);
    m_queue.erase(m_queue.begin());
  }
  Unlock();
  return bAny;
}

bool CSearchWorker::IsQueueEmpty() {
  Lock();
  const bool b = m_queue.empty();
  Unlock();
  return b;
}

bool CSearchWorker::MarkNameSeen(std::string_view name) {
  const std::string n = CutText(name);
  Lock();
  bool seen = false;
  for (const std::string& s : m_seen) seen = seen || s == n;
  if (!seen) m_seen.push_back(n);
  Unlock();
  return seen;
}

bool CSearchWorker::AddHostAddress(std::string_view host, std::string_view address) {
  Lock();
  bool known = false;
  for (const auto& e : m_hosts) known = known || e.first == host;
  if (!known) m_hosts.emplace_back(std::string(host), std::string(address));
  Unlock();
  return !known;
}

bool CSearchWorker::FindAddressOfHost(std::string_view host, std::string* pAddress) {
  Lock();
  bool found = false;
  for (const auto& e : m_hosts)
    if (e.first == host) {
      *pAddress = e.second;
      found = true;
      break;
    }
  Unlock();
  return found;
}

void CSearchWorker::ClearHostAddresses() {
  Lock();
  m_hosts.clear();
  Unlock();
}

void CSearchWorker::ClearSeenNames() {
  Lock();
  m_seen.clear();
  Unlock();
}

std::string CSearchWorker::ResolveToAddress(const std::string& name) {
  WSADATA wsa{};
  const bool bStarted = WSAStartup(0x0202, &wsa) == 0;
  std::string out = name;
  HOSTENT* he = bStarted ? gethostbyname(name.c_str()) : nullptr;
  ULONG a = 0;
  if (he && he->h_addr_list && he->h_addr_list[0]) {
    std::memcpy(&a, he->h_addr_list[0], 4);
  } else {
    a = inet_addr(name.c_str());
    if (a == INADDR_NONE) a = 0;
  }
  if (a) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&a);
    out = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
  }
  if (bStarted) WSACleanup();
  return out;
}

}  // namespace zv::selection
