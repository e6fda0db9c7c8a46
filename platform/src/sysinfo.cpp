// Memory and processor figures of the computer.
#include "platform/sysinfo.h"

#include <sched.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/threads.h"

// Fills in the Windows memory, system and affinity structures from Linux calls, with settings
// overriding some of the figures. The memory and system calls zero the caller's structure first,
// so a figure that cannot be read stays 0, and they return quietly on a null pointer. The affinity
// call reports bad arguments through SetLastError instead. No state is kept between calls, so each
// call asks the kernel and the settings again.
void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer) {
  if (!lpBuffer) return;
  std::memset(lpBuffer, 0, sizeof(*lpBuffer));
  lpBuffer->dwLength = sizeof(*lpBuffer);

  struct sysinfo si {};
  if (sysinfo(&si) == 0) {
    // The kernel counts memory in blocks of mem_unit bytes; a unit of 0 is taken as plain bytes.
    const SIZE_T unit = si.mem_unit ? si.mem_unit : 1;
    lpBuffer->dwTotalPhys = static_cast<SIZE_T>(si.totalram) * unit;
    lpBuffer->dwAvailPhys = static_cast<SIZE_T>(si.freeram + si.bufferram) * unit;
    lpBuffer->dwTotalPageFile = lpBuffer->dwTotalPhys + static_cast<SIZE_T>(si.totalswap) * unit;
    lpBuffer->dwAvailPageFile = lpBuffer->dwAvailPhys + static_cast<SIZE_T>(si.freeswap) * unit;
  }
  // -1 stands for "not set", so 0 is a valid override. Overrides replace the physical figures
  // only; the page file totals above keep the kernel's numbers.
  const int64_t total = zv::settings::GetInt(zv::sysinfo::kTotalPhysicalSetting, -1);
  const int64_t avail = zv::settings::GetInt(zv::sysinfo::kAvailablePhysicalSetting, -1);
  if (total >= 0) lpBuffer->dwTotalPhys = static_cast<SIZE_T>(total);
  if (avail >= 0) lpBuffer->dwAvailPhys = static_cast<SIZE_T>(avail);
  // An override can leave more available than total, which would make the unsigned percentage
  // below wrap. With 8000 total and 2000 available the load is 100 - 25 = 75.
  if (lpBuffer->dwAvailPhys > lpBuffer->dwTotalPhys) lpBuffer->dwAvailPhys = lpBuffer->dwTotalPhys;
  if (lpBuffer->dwTotalPhys)
    lpBuffer->dwMemoryLoad =
        static_cast<DWORD>(100 - (lpBuffer->dwAvailPhys * 100) / lpBuffer->dwTotalPhys);
  // The address space of a 64-bit process.
  lpBuffer->dwTotalVirtual = static_cast<SIZE_T>(1) << 47;
  lpBuffer->dwAvailVirtual = lpBuffer->dwTotalVirtual;
}

void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) {
  if (!lpSystemInfo) return;
  std::memset(lpSystemInfo, 0, sizeof(*lpSystemInfo));
  // A setting outside 0 to 0xFFFF is replaced by the fallback rather than cut to 16 bits: a
  // ProcessorLevel of 70000 gives 6.
  const auto word = [](const char* name, int64_t fallback) {
    const int64_t v = zv::settings::GetInt(name, fallback);
    return static_cast<WORD>(v >= 0 && v <= 0xFFFF ? v : fallback);
  };
  lpSystemInfo->wProcessorArchitecture = word("ProcessorArchitecture", PROCESSOR_ARCHITECTURE_AMD64);
  lpSystemInfo->wProcessorLevel = word("ProcessorLevel", 6);
  lpSystemInfo->wProcessorRevision = word("ProcessorRevision", 0);
  lpSystemInfo->dwPageSize = 4096;
  lpSystemInfo->dwAllocationGranularity = 65536;
  lpSystemInfo->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t{0x10000});
  lpSystemInfo->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t{0x7FFFFFFEFFFF});
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  int64_t count = zv::settings::GetInt("NumberOfProcessors", online > 0 ? online : 1);
  if (count < 1 || count > 64) count = online > 0 ? online : 1;
  lpSystemInfo->dwNumberOfProcessors = static_cast<DWORD>(count);
  // One bit per processor: 4 processors give 0xF. Shifting a 64-bit value by 64 is undefined, so a
  // count of 64 takes the all-ones branch.
  lpSystemInfo->dwActiveProcessorMask =
      count >= 64 ? ~DWORD_PTR{0} : ((DWORD_PTR{1} << count) - 1);
  lpSystemInfo->dwProcessorType = 8664;  // PROCESSOR_AMD_X8664
}

BOOL GetProcessAffinityMask(HANDLE hProcess, DWORD_PTR* lpProcessAffinityMask, DWORD_PTR* lpSystemAffinityMask) {
  if (hProcess != GetCurrentProcess()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!lpProcessAffinityMask || !lpSystemAffinityMask) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 on failure, which the clamp turns into one processor.
  const long n = std::clamp<long>(online, 1, 64);
  const DWORD_PTR system = n >= 64 ? ~DWORD_PTR{0} : ((DWORD_PTR{1} << n) - 1);
  DWORD_PTR process = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    // The mask has 64 bits, so higher processors are left out. Processors 0 and 2 give 5.
    for (int cpu = 0; cpu < 64 && cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &set)) process |= DWORD_PTR{1} << cpu;
  }
  // Without the kernel's answer the process may run on every processor.
  *lpProcessAffinityMask = process ? process : system;
  *lpSystemAffinityMask = system;
  return TRUE;
}
