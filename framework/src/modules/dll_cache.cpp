// The DLL cache (dll_cache.h).
#include "framework/dll_cache.h"

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include "framework/debug.h"
#include "platform/fs.h"
#include "platform/loader.h"

namespace {

constexpr std::string_view kDriversFolder = "\\spool\\drivers";
constexpr std::string_view kDriverSubFolder = "\\x64\\3";
constexpr std::string_view kClusterDriverSubFolder = "\\Drivers\\x64\\3";

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsAsciiI(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

bool StartsWithAsciiI(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsAsciiI(s.substr(0, prefix.size()), prefix);
}

bool EndsWithAsciiI(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && EqualsAsciiI(s.substr(s.size() - suffix.size()), suffix);
}

// One step of a path that names a file or folder by itself: not empty, no
// separator or stream mark, and not made of dots and blanks only (the system
// trims trailing dots and blanks, so ". ." would climb like "..").
bool IsPlainStep(std::string_view step) {
  if (step.empty()) return false;
  bool onlyDots = true;
  for (char c : step) {
    if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    if (c != '.' && c != ' ') onlyDots = false;
  }
  return !onlyDots;
}

CDllLoadMgr g_DllLoadMgr;

}  // namespace

bool IsDriverComponentPath(LPCSTR pszPath) {
  if (!pszPath) return false;
  const size_t len = strnlen(pszPath, kDllCacheNameSize);
  if (len == 0 || len >= kDllCacheNameSize) return false;
  const std::string_view path(pszPath, len);
  const bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (len < 4 || !drive || path[1] != ':' || path[2] != '\\') return false;
  if (path.find('/') != std::string_view::npos) return false;
  const size_t slash = path.rfind('\\');
  if (!IsPlainStep(path.substr(slash + 1))) return false;
  const std::string_view folder = path.substr(0, slash);

  char szSystem[MAX_PATH] = {};
  const UINT cchSystem = GetSystemDirectoryA(szSystem, MAX_PATH);
  if (cchSystem == 0 || cchSystem >= MAX_PATH) return false;
  const std::string drivers = std::string(szSystem, cchSystem) + std::string(kDriversFolder);

  // The driver folder of this machine.
  if (EqualsAsciiI(folder, drivers + std::string(kDriverSubFolder))) return true;

  // A cluster driver folder: <drivers>\<resource id>\Drivers\x64\3.
  if (folder.size() <= drivers.size() + 1 + kClusterDriverSubFolder.size()) return false;
  if (!StartsWithAsciiI(folder, drivers) || folder[drivers.size()] != '\\') return false;
  if (!EndsWithAsciiI(folder, kClusterDriverSubFolder)) return false;
  const std::string_view id = folder.substr(drivers.size() + 1, folder.size() - drivers.size() - 1 -
                                                                   kClusterDriverSubFolder.size());
  return IsPlainStep(id);
}

CDllLoadMgr::CDllLoadMgr() = default;

CDllLoadMgr::~CDllLoadMgr() { FreeNodes(true); }

void CDllLoadMgr::Init() {
  if (m_bInitialized.load()) return;
  InitializeCriticalSectionAndSpinCount(&m_csLoad, kDllCacheSpinCount);
  m_bInitialized.store(1);
}

CDllLoadMgr::Entry* CDllLoadMgr::Find(LPCSTR pszName) {
  for (Node* pNode = m_pHead; pNode; pNode = pNode->pNext)
    if (EqualsAsciiI(pNode->pEntry->szName, pszName)) return pNode->pEntry;
  return nullptr;
}

bool CDllLoadMgr::Append(Entry* pEntry) {
  Node* pNode = new (std::nothrow) Node{pEntry, nullptr};
  if (!pNode) return false;
  if (m_pTail)
    m_pTail->pNext = pNode;
  else
    m_pHead = pNode;
  m_pTail = pNode;
  return true;
}

HMODULE CDllLoadMgr::LoadDll(LPCSTR pszName) {
  if (!m_bInitialized.load()) {
    DebugPrint("DLM returned NULL!");
    return nullptr;
  }
  if (!pszName) return nullptr;
  if (strnlen(pszName, kDllCacheNameSize) >= kDllCacheNameSize) {
    DebugPrint("CDllLoadMgr::LoadDll(): refused a name of %u or more characters\n",
               static_cast<unsigned>(kDllCacheNameSize));
    return nullptr;
  }
  if (!IsDriverComponentPath(pszName)) {
    DebugPrint("CDllLoadMgr::LoadDll(): refused %s - not a file of the driver folder\n", pszName);
    return nullptr;
  }

  EnterCriticalSection(&m_csLoad);
  // A dispose that ran while this thread waited leaves the cache closed.
  if (!m_bInitialized.load()) {
    LeaveCriticalSection(&m_csLoad);
    DebugPrint("DLM returned NULL!");
    return nullptr;
  }
  if (Entry* pEntry = Find(pszName)) {
    HMODULE hModule = pEntry->hModule;
    LeaveCriticalSection(&m_csLoad);
    return hModule;
  }

  DebugPrint("DLL %s is not loaded. Loading it...\n", pszName);
  HMODULE hModule = LoadLibraryA(pszName);
  if (!hModule) {
    // The name as bytes, each byte one UTF-16 unit.
    WCHAR szWide[kDllCacheNameSize] = {};
    for (size_t i = 0; i < kDllCacheNameSize - 1 && pszName[i]; ++i)
      szWide[i] = static_cast<WCHAR>(static_cast<unsigned char>(pszName[i]));
    hModule = LoadLibraryW(szWide);
  }
  if (hModule) {
    Entry* pEntry = new (std::nothrow) Entry{};
    if (pEntry) {
      std::memcpy(pEntry->szName, pszName, strnlen(pszName, kDllCacheNameSize - 1));
      pEntry->hModule = hModule;
    }
    if (!pEntry || !Append(pEntry)) {
      // Not cached means never freed: give the library back.
      delete pEntry;
      FreeLibrary(hModule);
      hModule = nullptr;
    }
  }
  LeaveCriticalSection(&m_csLoad);
  return hModule;
}

void CDllLoadMgr::UnloadEntries() {
  for (Node* pNode = m_pHead; pNode; pNode = pNode->pNext) {
    Entry* pEntry = pNode->pEntry;
    char szFile[MAX_PATH] = {};
    GetModuleFileNameA(pEntry->hModule, szFile, MAX_PATH);
    szFile[MAX_PATH - 1] = '\0';
    DebugPrint("Unloading module: %s\n", szFile);
    FreeLibrary(pEntry->hModule);
    pEntry->hModule = nullptr;
    std::memset(pEntry->szName, 0, sizeof(pEntry->szName));
  }
  FreeNodes(true);
}

void CDllLoadMgr::FreeNodes(bool bFreeEntries) {
  Node* pNode = m_pHead;
  while (pNode) {
    Node* pNext = pNode->pNext;
    if (bFreeEntries) delete pNode->pEntry;
    delete pNode;
    pNode = pNext;
  }
  m_pHead = nullptr;
  m_pTail = nullptr;
}

void CDllLoadMgr::UnloadAll() {
  if (!m_bInitialized.load()) return;
  EnterCriticalSection(&m_csLoad);
  UnloadEntries();
  LeaveCriticalSection(&m_csLoad);
}

size_t CDllLoadMgr::GetCount() {
  EnterCriticalSection(&m_csLoad);
  size_t count = 0;
  for (Node* pNode = m_pHead; pNode; pNode = pNode->pNext) ++count;
  LeaveCriticalSection(&m_csLoad);
  return count;
}

void CDllLoadMgr::dispose() {
  ZV_TRACE_SCOPE("CDllLoadMgr::dispose()");
  if (!m_bInitialized.load()) return;
  m_bInitialized.store(0);
  EnterCriticalSection(&m_csLoad);
  UnloadEntries();
  LeaveCriticalSection(&m_csLoad);
  DeleteCriticalSection(&m_csLoad);

  // The lock as it was left: free (-1) unless a thread still holds it.
  const std::thread::id owner = m_csLoad.owner.load();
  const int owningThread =
      owner == std::thread::id() ? 0 : static_cast<int>(std::hash<std::thread::id>{}(owner) & 0x7FFFFFFF);
  DebugPrint("m_csLoad.LockCount= %d\n", m_csLoad.RecursionCount > 0 ? 0 : -1);
  DebugPrint("m_csLoad.RecursionCount= %d\n", static_cast<int>(m_csLoad.RecursionCount));
  DebugPrint("m_csLoad.OwningThread= %d\n", owningThread);
  DebugPrint("m_csLoad.SpinCount= %d\n", static_cast<int>(m_csLoad.SpinCount));
}

void DLM_Initialize() { g_DllLoadMgr.Init(); }

void DLM_Dispose() { g_DllLoadMgr.dispose(); }

CDllCacheScope::CDllCacheScope() : m_bOwner(!g_DllLoadMgr.IsInitialized()) { g_DllLoadMgr.Init(); }

CDllCacheScope::~CDllCacheScope() {
  if (m_bOwner) g_DllLoadMgr.dispose();
}

HMODULE DLM_LoadLibrary(LPCSTR pszName) { return g_DllLoadMgr.LoadDll(pszName); }

void DLM_UnloadAllDlls() {
  ZV_TRACE_SCOPE("DLM_UnloadAllDlls()");
  g_DllLoadMgr.UnloadAll();
}
