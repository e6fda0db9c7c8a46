/*
 * Keeps the library's process-wide state and gives threads their own printer caches. LibraryMain
 * routes the loader's calls: process attach records the instance and reserves a thread-local slot,
 * and the detach calls release what was set up. The slot holds a pointer to a PrinterCache that is
 * created when a thread first asks for it, so threads that do not print carry none. Everything
 * here works on the one ProcessState from State(), where kNoTlsSlot marks a missing slot.
 */
#include "ui/process_state.h"

#include <new>

#include "framework/debug.h"
#include "framework/dll_cache.h"
#include "framework/printer_data.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/threads.h"

namespace zv::ui {

// A function-local static is built at the first call, so it is ready even for callers that run
// during static initialisation.
ProcessState& State() {
  static ProcessState state;
  return state;
}

namespace {

void ProcessAttach(HINSTANCE hInstance) {
  ProcessState& s = State();
  DebugPrint("VQUU84RE.dll: DllMain(): PROCESS_ATTACH: START\n");
  char szFileName[MAX_PATH] = {};
  GetModuleFileNameA(hInstance, szFileName, MAX_PATH);
  // Older Windows versions can leave a path cut at MAX_PATH without a terminator, and the text
  // goes to a %s below.
  szFileName[MAX_PATH - 1] = 0;
  DLM_Initialize();
  s.hInstance = hInstance;
  ++s.nThreads;
  DebugPrint("VQUU84RE.dll: DllMain(): PROCESS_ATTACH: nNumThreads = %d,  \n,FileName = %s\n", s.nThreads,
             szFileName);
}

BOOL FinishProcessAttach() {
  ProcessState& s = State();
  s.dwTlsIndex = TlsAlloc();
  if (s.dwTlsIndex == TLS_OUT_OF_INDEXES) {
    // The failure value is replaced by kNoTlsSlot, the one mark the cache functions test for.
    s.dwTlsIndex = kNoTlsSlot;
    DebugPrint("VQUU84RE.dll: DllMain(): PROCESS_ATTACH: START - TlsAlloc() failed. error = %d\n",
               static_cast<int>(GetLastError()));
    // The load fails: undo what was set up, so that nothing outlives it.
    DLM_Dispose();
    --s.nThreads;
    s.hInstance = nullptr;
    return FALSE;
  }
  InitializeCriticalSectionAndSpinCount(&s.upgradeLock, kUpgradeLockSpinCount);
  InitializeCriticalSection(&s.installLock);
  InitializeCriticalSection(&s.printMgmtLock);
  InitializeCriticalSection(&s.documentEventLock);
  DebugPrint("VQUU84RE.dll: DllMain(): PROCESS_ATTACH: END\n");
  return TRUE;
}

// Creates no cache for the new thread; GetThreadPrinterCache does that on demand. Windows sends no
// such call for threads that were running before the load, so nThreads does not count those.
void ThreadAttach() {
  ProcessState& s = State();
  DebugPrint("VQUU84RE.dll: DllMain(): DLL_THREAD_ATTACH: START\n");
  ++s.nThreads;
  char szFileName[MAX_PATH] = {};
  GetModuleFileNameA(s.hInstance, szFileName, MAX_PATH);
  szFileName[MAX_PATH - 1] = 0;
  DebugPrint("VQUU84RE.dll: DllMain(): THREAD_ATTACH: filename = %s, nNumThreads = %d, dwThreadId = %d, "
             "dwTlsIndex = %d\n",
             szFileName, s.nThreads, static_cast<int>(GetCurrentThreadId()), static_cast<int>(s.dwTlsIndex));
  DebugPrint("VQUU84RE.dll: DllMain(): DLL_THREAD_ATTACH: END\n");
}

void ThreadDetach() {
  ProcessState& s = State();
  DebugPrint("VQUU84RE.dll: DllMain(): THREAD_DETACH: START\n");
  --s.nThreads;
  DebugPrint("VQUU84RE.dll: DllMain(): THREAD_DETACH: nNumThreads = %d, dwThreadId = %d, dwTlsIndex = %d\n",
             s.nThreads, static_cast<int>(GetCurrentThreadId()), static_cast<int>(s.dwTlsIndex));
  // Windows releases the slot's value but not what it points to, so the cache has to be deleted
  // while its thread still runs.
  DestroyThreadPrinterCache();
  DebugPrint("VQUU84RE.dll: DllMain(): THREAD_DETACH: END\n");
}

void ProcessDetach(LPVOID pReserved) {
  ProcessState& s = State();
  DebugPrint("VQUU84RE.dll: DllMain(): PROCESS_DETACH: START\n");
  --s.nThreads;
  // A non-null pReserved means that the process is ending, null that the library is being
  // unloaded.
  DebugPrint(pReserved ? "VQUU84RE.dll: DllMain(): ****************** PROCESS_DETACH, dwProcessId = %d, Process "
                         "Termination \n"
                       : "VQUU84RE.dll: DllMain(): ****************** PROCESS_DETACH, dwProcessId = %d, "
                         "FreeLibrary \n",
             static_cast<int>(GetCurrentProcessId()));
  DLM_Dispose();
  // Must come before TlsFree, because the cache can be reached only through the slot.
  DestroyThreadPrinterCache();
  if (s.dwTlsIndex != kNoTlsSlot) {
    TlsFree(s.dwTlsIndex);
    s.dwTlsIndex = kNoTlsSlot;
  }
  DeleteCriticalSection(&s.upgradeLock);
  DeleteCriticalSection(&s.installLock);
  DeleteCriticalSection(&s.printMgmtLock);
  DeleteCriticalSection(&s.documentEventLock);
  DebugPrint("VQUU84RE.dll: DllMain(): PROCESS_DETACH: END\n");
}

}  // namespace

// The return value matters to the loader for process attach alone, where FALSE makes the load
// fail.
BOOL LibraryMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved) {
  switch (dwReason) {
    case DLL_PROCESS_ATTACH:
      ProcessAttach(hInstance);
      return FinishProcessAttach();
    case DLL_THREAD_ATTACH:
      ThreadAttach();
      return TRUE;
    case DLL_THREAD_DETACH:
      ThreadDetach();
      return TRUE;
    case DLL_PROCESS_DETACH:
      ProcessDetach(pReserved);
      return TRUE;
    default:
      return TRUE;
  }
}

// Returns the calling thread's cache, reserving the slot and creating the cache if needed. The
// slot keeps ownership, so callers must not delete the result; null means that no slot or memory
// was to be had.
PrinterCache* GetThreadPrinterCache() {
  ProcessState& s = State();
  if (s.dwTlsIndex == kNoTlsSlot) {
    const DWORD dwIndex = TlsAlloc();
    if (dwIndex == TLS_OUT_OF_INDEXES) return nullptr;
    s.dwTlsIndex = dwIndex;
  }
  auto* pCache = static_cast<PrinterCache*>(TlsGetValue(s.dwTlsIndex));
  if (pCache) return pCache;
  pCache = new (std::nothrow) PrinterCache;
  if (!pCache) return nullptr;
  // A cache that could not be stored would be lost to later calls, so it is deleted and the call
  // fails.
  if (!TlsSetValue(s.dwTlsIndex, pCache)) {
    delete pCache;
    return nullptr;
  }
  return pCache;
}

// Frees the thread's printer objects but keeps the cache itself. Pointers that GetPrinterClass
// handed out on this thread are invalid afterwards.
void EmptyThreadPrinterCache() {
  const DWORD dwIndex = State().dwTlsIndex;
  if (dwIndex == kNoTlsSlot) return;
  if (auto* pCache = static_cast<PrinterCache*>(TlsGetValue(dwIndex))) pCache->clear();
}

void DestroyThreadPrinterCache() {
  const DWORD dwIndex = State().dwTlsIndex;
  if (dwIndex == kNoTlsSlot) return;
  auto* pCache = static_cast<PrinterCache*>(TlsGetValue(dwIndex));
  if (!pCache) return;
  // Cleared before the delete, so that the slot does not point to a cache being destroyed and a
  // repeated call ends at the null test.
  TlsSetValue(dwIndex, nullptr);
  delete pCache;
}

}  // namespace zv::ui
