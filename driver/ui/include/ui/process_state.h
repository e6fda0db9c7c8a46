// The little state every entry point of the printer-interface library
// shares: the module instance, four process-wide locks, the thread-local
// slot of each thread's printer-data cache and two flags of the property
// sheets. Everything else is made per call.
//
// LibraryMain is the library's DllMain; the module forwards to it.
#pragma once

#include <memory>
#include <vector>

#include "platform/sync.h"
#include "platform/types.h"

class CPrinterData;

namespace zv::ui {

// The printer-data objects that stay bound to their printers between calls
// on one thread, most recently used first. The cache owns them.
using PrinterCache = std::vector<std::unique_ptr<CPrinterData>>;

inline constexpr DWORD kNoTlsSlot = 0xFFFFFFFFu;
// Only the upgrade lock spins before it sleeps.
inline constexpr DWORD kUpgradeLockSpinCount = 1024;

struct ProcessState {
  HINSTANCE hInstance = nullptr;
  // Reported in the attach and detach lines only.
  int nThreads = 0;
  DWORD dwTlsIndex = kNoTlsSlot;
  // No code path holds two of these at once.
  CRITICAL_SECTION upgradeLock;       // DrvUpgradePrinter
  CRITICAL_SECTION installLock;       // first-install setup, removal of a printer's data
  CRITICAL_SECTION printMgmtLock;     // the sheet-time print-policy login
  CRITICAL_SECTION documentEventLock; // each print-time prompt
  // 1 while the last sheet opened was a document sheet, 0 a device sheet.
  int nDocumentSheet = 0;
  // 1 while the universal-driver printer selection runs.
  int nPrinterSelection = 0;
};

// The process's state (plain values read and written without a lock; see
// the members).
ProcessState& State();

// The library's DllMain. FALSE only when process attach gets no TLS slot.
BOOL LibraryMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved);

// The calling thread's printer-data cache, made on first use; null when no
// slot or no memory can be had (callers then go on without a cache). The
// caller never frees it.
PrinterCache* GetThreadPrinterCache();
// Deletes every printer-data object of the calling thread's cache (when it
// has one); the cache itself stays.
void EmptyThreadPrinterCache();
// Deletes the calling thread's cache and its objects (thread detach).
void DestroyThreadPrinterCache();

}  // namespace zv::ui
