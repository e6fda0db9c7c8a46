// Memory figures of the computer.
#include "platform/sysinfo.h"

#include <sys/sysinfo.h>

#include <cstring>

#include "platform/settings.h"

void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer) {
  if (!lpBuffer) return;
  std::memset(lpBuffer, 0, sizeof(*lpBuffer));
  lpBuffer->dwLength = sizeof(*lpBuffer);

  struct sysinfo si {};
  if (sysinfo(&si) == 0) {
    const SIZE_T unit = si.mem_unit ? si.mem_unit : 1;
    lpBuffer->dwTotalPhys = static_cast<SIZE_T>(si.totalram) * unit;
    lpBuffer->dwAvailPhys = static_cast<SIZE_T>(si.freeram + si.bufferram) * unit;
    lpBuffer->dwTotalPageFile = lpBuffer->dwTotalPhys + static_cast<SIZE_T>(si.totalswap) * unit;
    lpBuffer->dwAvailPageFile = lpBuffer->dwAvailPhys + static_cast<SIZE_T>(si.freeswap) * unit;
  }
  const int64_t total = zv::settings::GetInt(zv::sysinfo::kTotalPhysicalSetting, -1);
  const int64_t avail = zv::settings::GetInt(zv::sysinfo::kAvailablePhysicalSetting, -1);
  if (total >= 0) lpBuffer->dwTotalPhys = static_cast<SIZE_T>(total);
  if (avail >= 0) lpBuffer->dwAvailPhys = static_cast<SIZE_T>(avail);
  if (lpBuffer->dwAvailPhys > lpBuffer->dwTotalPhys) lpBuffer->dwAvailPhys = lpBuffer->dwTotalPhys;
  if (lpBuffer->dwTotalPhys)
    lpBuffer->dwMemoryLoad =
        static_cast<DWORD>(100 - (lpBuffer->dwAvailPhys * 100) / lpBuffer->dwTotalPhys);
  // The address space of a 64-bit process.
  lpBuffer->dwTotalVirtual = static_cast<SIZE_T>(1) << 47;
  lpBuffer->dwAvailVirtual = lpBuffer->dwTotalVirtual;
}
