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

// --- The processor --------------------------------------------------------
// GetSystemInfo reports the machine's processors. The architecture is x64
// (level 6, revision 0) unless the settings "ProcessorArchitecture",
// "ProcessorLevel" and "ProcessorRevision" give other numbers; the number of
// processors is the machine's, or the setting "NumberOfProcessors".
inline constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
inline constexpr WORD PROCESSOR_ARCHITECTURE_MIPS = 1;
inline constexpr WORD PROCESSOR_ARCHITECTURE_ALPHA = 2;
inline constexpr WORD PROCESSOR_ARCHITECTURE_PPC = 3;
inline constexpr WORD PROCESSOR_ARCHITECTURE_ARM = 5;
inline constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;
static_assert(sizeof(SYSTEM_INFO) == 48);

// Fills the record; a null pointer does nothing.
void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);

// The processors the process may run on (bit n: processor n, the first 64)
// and those of the machine. Only the current process (GetCurrentProcess's
// handle) is known: another handle, or a null mask pointer, fails with
// ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER.
BOOL GetProcessAffinityMask(HANDLE hProcess, DWORD_PTR* lpProcessAffinityMask, DWORD_PTR* lpSystemAffinityMask);
