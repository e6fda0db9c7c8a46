// The unit-name table of the option recognition: per input option (by name
// string id) and per output option (by kind) the names to look for, in order.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace zv::autoconfig::units {

// A name and its start in the input list: 0 from the first entry, else this
// base minus the list's shift flag.
struct InputCandidate {
  const char* name;
  int base;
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
extern const char* const kGenericCassette;

}  // namespace zv::autoconfig::units
