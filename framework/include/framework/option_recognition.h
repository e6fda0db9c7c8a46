// The recognition of the auto-configuration tool's reported units: which of a
// model's device options the tool's input and output lists and summary
// record show as installed. One set of rules and one table of unit names
// serve the two readers of the tool's findings: the auto-configuration
// object's silent run (its own option table) and the Device page (its tree
// entries). Each reader hands its options over as an OptionUnitTarget.
#pragma once

#include "framework/autoconfig.h"
#include "platform/types.h"

namespace zv::autoconfig {

// Who reads the findings: a few rows differ between the two.
enum class UnitReader : BYTE {
  SilentRun = 1,   // the auto-configuration object
  DevicePage = 2,  // the Device page's installed-options tree
};

// The options one recognition acts on. States and actions are those of the
// option table (OptionNotInstalled .., OptionActionInstall ..).
class OptionUnitTarget {
 public:
  virtual INT UnitOptionCount() const = 0;
  virtual WORD UnitOptionPath(INT i) const = 0;      // 1 input, 2 output, 3 other
  virtual WORD UnitOptionKind(INT i) const = 0;      // the record's kind (description id)
  virtual WORD UnitOptionStringId(INT i) const = 0;  // the record's name string id
  virtual WORD UnitOptionState(INT i) const = 0;
  virtual void ChangeUnitOption(INT i, INT nAction) = 0;
  // The model's storage rule (header +214 bit 26: the hard disk counts
  // above 16384 only, the second storage kind follows the hard disk) and
  // the least memory of a RAM disk (+52, MB).
  virtual bool UnitStorageBySize() const = 0;
  virtual WORD UnitRamDiskMinimum() const = 0;
  // The equipment rules' side effects, which differ between the readers:
  // the hard disk found; the RAM disk with too little memory, in use with a
  // size, installed otherwise, not installed otherwise.
  virtual void HardDiskFound(INT i) = 0;
  virtual void RamDiskWithTooLittleMemory(INT i) = 0;
  virtual void RamDiskInUse(INT i, WORD wSizeMB) = 0;
  virtual void RamDiskInstalledOtherwise(INT i) = 0;
  virtual void RamDiskNotInstalledOtherwise(INT i) = 0;
  // The newer families visit the option of string id 6818 last and end the
  // pass there (silent run only).
  virtual bool VisitsLastTrayOptionLast() const { return false; }

 protected:
  ~OptionUnitTarget() = default;
};

// Both passes over the target's options.
void RecogniseOptionUnits(OptionUnitTarget& target, UnitReader reader, const ToolResults& r);
// One try: the name searched in list nList (1 input, 2 output) from nStart;
// the option ends installed when found, not installed when not.
bool MatchUnitName(OptionUnitTarget& target, UnitReader reader, INT nIndex, int nList, const ToolResults& r,
                   const char* pszName, int nStart);
// Whether the name stands anywhere in the list (no option changes).
bool HasUnitName(int nList, const ToolResults& r, const char* pszName);
// The first-cassette correction of the input list (0 or 1) and the count of
// optional trays (every entry but the standard trays, named exactly).
int FirstCassetteShift(const ToolResults& r);
int OptionalTrayCount(const ToolResults& r);
// The punch-unit kind the reported hole patterns give (false: keep the
// setup's).
bool PunchUnitKindOf(const ReturnValRecord& ret, WORD* pwKind);

// The state changes of a try.
void MarkUnitInstalled(OptionUnitTarget& target, INT i);
void MarkUnitNotInstalled(OptionUnitTarget& target, INT i);
void ForceUnitInstalled(OptionUnitTarget& target, INT i);

}  // namespace zv::autoconfig
