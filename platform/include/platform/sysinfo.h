// What the computer reports about its memory.
//
// The physical memory is the machine's own, unless the settings
// "TotalPhysicalMemory" and "AvailablePhysicalMemory" (bytes; environment
// ZV_TOTALPHYSICALMEMORY, ZV_AVAILABLEPHYSICALMEMORY) give other values.
#pragma once

#include "platform/types.h"

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;  // percent of the physical memory in use
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};
using LPMEMORYSTATUS = MEMORYSTATUS*;
static_assert(sizeof(MEMORYSTATUS) == 56);

// Fills the record (dwLength is set to its size). A null pointer does
// nothing.
void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer);

// The process environment variable lpName (UTF-8 in the environment): the
// number of characters copied without the terminator, or, when nSize is too
// small, the size needed with it; 0 with ERROR_ENVVAR_NOT_FOUND when unset.
DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);

namespace zv::sysinfo {

inline constexpr const char* kTotalPhysicalSetting = "TotalPhysicalMemory";
inline constexpr const char* kAvailablePhysicalSetting = "AvailablePhysicalMemory";

}  // namespace zv::sysinfo
