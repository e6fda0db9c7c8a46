// The DLL cache: the libraries that a deliverable keeps loaded for as long as
// it is loaded itself (the UI and OEM resource modules, the module libraries
// whose control-set collections the printer-data object holds).
//
// Each deliverable that links the framework has one cache, a global object.
// Its DllMain calls DLM_Initialize on process attach and DLM_Dispose on
// process detach; the dispose frees every cached library.
//
// The cache loads a name once and hands the same module handle to every
// later request for that name (names compared ignoring ASCII letter case).
// It keeps one LoadLibrary reference per entry and counts nothing: the
// handles stay valid until DLM_UnloadAllDlls or the dispose.
//
// Only driver components are loaded here, and only by absolute path: the
// file must lie directly in the driver folder
// "<system folder>\spool\drivers\x64\3" or in the cluster driver folder
// "<system folder>\spool\drivers\<spooler resource id>\Drivers\x64\3". A bare
// name, a relative path, a path with "." or ".." steps or a file elsewhere
// is refused and logged, so no search path or current directory is ever
// consulted.
#pragma once

#include <atomic>
#include <cstddef>

#include "platform/sync.h"
#include "platform/types.h"

// The spin count of the cache's critical section.
inline constexpr DWORD kDllCacheSpinCount = 1024;
// The name field of an entry; names of kDllCacheNameSize characters or more
// are refused.
inline constexpr size_t kDllCacheNameSize = 264;

class CDllLoadMgr {
 public:
  // Empty and not initialised: every load fails until Init.
  CDllLoadMgr();
  // Frees the entries still listed without freeing their libraries (at
  // process exit the loader has already detached them).
  ~CDllLoadMgr();
  CDllLoadMgr(const CDllLoadMgr&) = delete;
  CDllLoadMgr& operator=(const CDllLoadMgr&) = delete;

  // Sets up the lock (spin count 1024) once; a second call does nothing.
  void Init();
  // The module handle cached under the name, loading the file first when
  // it is not cached yet. Null when the cache is not initialised, the name
  // is refused or the file cannot be loaded; a failed load caches nothing.
  HMODULE LoadDll(LPCSTR pszName);
  // Frees every cached library and empties the cache, which stays usable.
  void UnloadAll();
  // Frees every cached library, deletes the lock and leaves the cache not
  // initialised; a second call does nothing.
  void dispose();

  bool IsInitialized() const { return m_bInitialized.load() != 0; }
  // The number of cached libraries.
  size_t GetCount();
  DWORD GetSpinCount() const { return m_csLoad.SpinCount; }

 private:
  struct Entry {
    char szName[kDllCacheNameSize];  // the name as the caller passed it
    HMODULE hModule;
  };
  struct Node {
    Entry* pEntry;
    Node* pNext;
  };

  // The entry of that name, or null. Called with the lock held.
  Entry* Find(LPCSTR pszName);
  bool Append(Entry* pEntry);
  // Frees each library in list order, then the entries and nodes. Called
  // with the lock held.
  void UnloadEntries();
  void FreeNodes(bool bFreeEntries);

  Node* m_pHead = nullptr;
  Node* m_pTail = nullptr;
  CRITICAL_SECTION m_csLoad;
  std::atomic<BYTE> m_bInitialized{0};
};

// Whether the name is an absolute path of a file directly in the driver
// folder or in a cluster driver folder (see above).
bool IsDriverComponentPath(LPCSTR pszPath);

// The deliverable's own cache.
void DLM_Initialize();
void DLM_Dispose();
HMODULE DLM_LoadLibrary(LPCSTR pszName);
void DLM_UnloadAllDlls();

// The cache of a host program for one piece of its work (a command): set up
// when it was not, and disposed again at the end by the scope that set it
// up. A program that runs many commands in one process, over printers and
// driver folders that come and go, so keeps no library a finished command
// loaded. Nested scopes leave the cache to the outermost.
class CDllCacheScope {
 public:
  CDllCacheScope();
  ~CDllCacheScope();
  CDllCacheScope(const CDllCacheScope&) = delete;
  CDllCacheScope& operator=(const CDllCacheScope&) = delete;

 private:
  bool m_bOwner;
};
