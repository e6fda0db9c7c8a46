// The rule engine of the installed device options, shared by the settings
// object and the Device tab: every option of the model gets a check-box
// state; switching one applies the model's exclusions and needs and keeps
// the setup record's device flags in step.
//
// States: 1 not installed, 2 installed, 3 excluded by an installed option,
// 4 a need is not met, 5 installed and fixed. Actions: 0 check, 1 set not
// installed, 2 toggle, 4 exclude, 5 mark a need unmet, 6 fix.
//
// Also the memory and RAM-disk rules of the setup record (largest memory
// step not above a request; the RAM-disk maximum of a memory size).
#pragma once

#include "framework/modeldata/mdx_data.h"
#include "framework/modeldata/record.h"
#include "framework/printer_setup.h"
#include "platform/types.h"

namespace zv::devopts {

enum : INT {
  kStateAvailable = 1,
  kStateInstalled = 2,
  kStateExcluded = 3,
  kStateNeeds = 4,
  kStateFixed = 5,
};
enum : INT {
  kActionCheck = 0,
  kActionUncheck = 1,
  kActionToggle = 2,
  kActionDisableByConflict = 4,
  kActionDisableByRequirement = 5,
  kActionFix = 6,
};
inline constexpr INT kMaxOptions = 32;

inline bool IsInstalledState(INT s) { return s == kStateInstalled || s == kStateFixed; }

// One engine over the caller's option table, state array (kMaxOptions
// entries) and setup record; nothing is owned.
class InstallOptionRules {
 public:
  InstallOptionRules(const ModelDataRecord* pHeader, const DeviceOptionEntry* pOptions, INT nOptions, INT* anStates,
                     PRINTER_SETUP* pSetup);

  // The options that take part: at most kMaxOptions.
  INT Count() const { return m_nOptions; }
  const DeviceOptionEntry& Option(INT i) const { return m_pOptions[i]; }
  bool IsInstalled(INT i) const { return i >= 0 && i < m_nOptions && IsInstalledState(m_anStates[i]); }

  // States from the setup record's installed mask, then the needs and the
  // exclusions of the installed options. False without header or setup.
  bool Define();
  // Applies an action to option i (see above); false for an index outside
  // the table.
  bool SetCheck(INT i, INT nAction);
  void CheckRequirement(DWORD dwMask, INT i);
  void DisableConflicts(DWORD dwMask);
  void ReleaseConflicts(DWORD dwMask, INT i);
  // Sets or clears the setup's device flag of an option type.
  void SetTypeFlag(DWORD dwType, bool bOn);
  // The installed mask of the states (bit i: option i installed or fixed).
  DWORD InstalledMask() const;

 private:
  const ModelDataRecord* m_pHeader;
  const DeviceOptionEntry* m_pOptions;
  INT m_nOptions;
  INT* m_anStates;
  PRINTER_SETUP* m_pSetup;
};

// A device-option entry from its section-2 record.
void FillDeviceOptionEntry(const ModelDataRecord* pRecord, DeviceOptionEntry* pEntry);

// The memory step a request of nMB megabytes gives: the largest of the n
// little-endian u16 values at pList that is not above the request, the
// first value when the request lies below it.
WORD ChooseMemoryStep(const BYTE* pList, INT n, INT nMB);

// The largest RAM disk (MB) for dwMemory megabytes: the memory less the
// model's deduction (header word 188; 0 means 9), or with deduction 999 the
// RAM-disk list's value at the memory's place in the memory list.
enum class RamLimit {
  kOk,        // *pMax holds the maximum (at least 1)
  kNoValues,  // memory below the model's minimum (word 52), not in the list, or a maximum below 1
  kNoList,    // deduction 999 without a memory list
};
RamLimit RamDiskMaximum(const ModelDataRecord* pHeader, DWORD dwMemory, const BYTE* pMemory, INT nMemory,
                        const BYTE* pRam, INT nRam, LONGLONG* pMax);

}  // namespace zv::devopts
