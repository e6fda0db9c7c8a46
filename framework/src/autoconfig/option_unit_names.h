// The unit-name table of the option recognition: per input option (by name
// string id) and per output option (by kind) the names to look for, in order.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace zv::autoconfig::units {

// Which reader tries a name: both, or only the one named (a UnitReader).
inline constexpr BYTE kBothReaders = 0;
inline constexpr BYTE kSilentRunOnly = 1;
inline constexpr BYTE kDevicePageOnly = 2;

// A name and its start in the input list: 0 from the first entry, else this
// base minus the list's shift flag. A name with unlessListed is not tried
// while that name stands anywhere in the input list.
struct InputCandidate {
  const char* name;
  int base;
  BYTE only = kBothReaders;
  const char* unlessListed = nullptr;
};
struct InputRow {
  WORD stringId;
  const InputCandidate* candidates;
  size_t count;
};
// A name of the output list, tried only for options of one of the two name
// string ids when they are not 0.
struct OutputCandidate {
  const char* name;
  WORD onlyFor1;
  WORD onlyFor2;
  BYTE only = kBothReaders;
};
struct OutputRow {
  WORD kind;
  const OutputCandidate* candidates;
  size_t count;
};

extern const InputRow kInputRows[];
extern const size_t kInputRowCount;
extern const OutputRow kOutputRows[];
extern const size_t kOutputRowCount;
extern const char* const kPairFirst[2];
extern const char* const kPairSecond[2];
extern const char* const kPagePairFirst[2];
extern const char* const kPagePairSecond[2];
// Whether a reader tries a name of the table.
inline bool TriedBy(BYTE only, BYTE reader) { return only == kBothReaders || only == reader; }

}  // namespace zv::autoconfig::units
