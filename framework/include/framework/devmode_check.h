// The check every DEVMODE gets when it enters the driver from outside: a
// stored value, a conversion buffer, an escape, a capture record, a profile
// or a PrintTicket snapshot.
//
// A DEVMODE describes its own length (dmSize + dmDriverExtra); nothing may
// read it before that length is known to lie within the bytes actually
// received. Each entry point still applies its own rule for dmSize (220,
// 212 for dmSpecVersion 0x400, 156 for the single-byte form ...);
// this check only makes sure that the sizes can be trusted for reading.
#pragma once

#include <cstddef>

#include "platform/devmode.h"
#include "platform/types.h"

enum class DevModeCharSet : BYTE {
  kWide,  // DEVMODEW: dmSize at byte 68, dmDriverExtra at byte 70
  kAnsi,  // DEVMODEA: dmSize at byte 36, dmDriverExtra at byte 38
};

// The smallest dmSize that still covers the DEVMODE's own size fields.
inline constexpr WORD kDevModeWMinPublicSize = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);  // 72
inline constexpr WORD kDevModeAMinPublicSize = offsetof(DEVMODEA, dmDriverExtra) + sizeof(WORD);  // 40

// True when the cbReceived bytes at pDevMode hold the size fields, dmSize
// covers them, and dmSize + dmDriverExtra (summed in 64 bits) is at most
// cbReceived. The DEVMODE may be unaligned. pcbDevMode, when given, receives
// dmSize + dmDriverExtra on success.
bool IsDevModeWithinBuffer(const void* pDevMode, size_t cbReceived, DevModeCharSet charSet,
                           DWORD* pcbDevMode = nullptr);
