// Moving a job to an output bin for the finishing it needs.
//
// When stapling or punching is switched on while the job's output bin
// cannot do it, the settings object and the Quick Print page move the job
// to a bin that can. The print-time finishing lines need the bin's
// capability bit beside the on bit (staple word +430 bit 8, punch word +432
// bit 14); a job moved without it would lose the feature it was moved for.
#pragma once

#include "framework/pdmain.h"

namespace zv::finishing {

inline constexpr WORD kStapleCapable = 1u << 8;
inline constexpr WORD kPunchCapable = 1u << 14;

// Output bin +404 := wBinIndex, and the capability bit of each feature moved
// for.
inline void MoveJobToBin(PDMAIN& pd, WORD wBinIndex, bool bForStaple, bool bForPunch) {
  pd.wOutputBin = wBinIndex;
  if (bForStaple) pd.Staple.wStaple = static_cast<WORD>(pd.Staple.wStaple | kStapleCapable);
  if (bForPunch) pd.Punch.wPunch = static_cast<WORD>(pd.Punch.wPunch | kPunchCapable);
}

}  // namespace zv::finishing
