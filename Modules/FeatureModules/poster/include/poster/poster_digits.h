// The built-in digits of the poster's assembly marks: ten 30 x 44 pictures
// at 1 bit a pixel, rows of 4 bytes stored from the bottom row up, 176
// bytes a digit. Clear bits draw the figure in palette entry 0 (red) on
// entry 1 (white).
#pragma once

#include "platform/types.h"

inline constexpr LONG kPosterDigitWidth = 30;
inline constexpr LONG kPosterDigitHeight = 44;
inline constexpr DWORD kPosterDigitStride = 4;
inline constexpr DWORD kPosterDigitBytes = kPosterDigitStride * kPosterDigitHeight;
inline constexpr DWORD kPosterDigitCount = 10;

extern const BYTE kPosterDigitBits[kPosterDigitCount][kPosterDigitBytes];
static_assert(sizeof(kPosterDigitBits) == 1760);
