// The setup-record locks, pdMain policy and flag bits the Imaging page's
// rules test, named once for all of the page's files.
#pragma once

#include "platform/types.h"

namespace imaging::bits {

inline constexpr DWORD kLockBlackAndWhite = 1u << 7;  // setup +16: black and white only
inline constexpr DWORD kSettingsLock = 1u << 18;      // setup +16: imaging settings held
inline constexpr DWORD kLeanPrintLock = 1u << 19;     // setup +16: LeanPrint held
inline constexpr DWORD kLockWordLeanPrint = 1u << 6;  // setup +1920: no LeanPrint
inline constexpr WORD kTpdlOption = 1u << 2;          // setup +232
inline constexpr DWORD kPolicyForceBlack = 1u << 1;   // pdMain +1816
inline constexpr DWORD kPolicyLeanPrint = 1u << 5;    // pdMain +1816
inline constexpr DWORD kDeviceFontsOff = 1u << 18;    // pdMain +16
inline constexpr DWORD kPosterBit = 1u << 28;         // pdMain +16
inline constexpr DWORD kPrintGraysBit = 1u << 30;     // pdMain +16
inline constexpr WORD kTextAsBlackBit = 1u << 0;      // pdMain +648

}  // namespace imaging::bits
