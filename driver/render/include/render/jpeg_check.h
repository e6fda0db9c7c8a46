// The check a JPEG image passes before the driver lets an application hand
// it to the printer unchanged: a baseline colour image (or an extended
// sequential one of 8-bit samples) in a JFIF 1.02 file.
//
// The data is the application's: the scan reads only bytes inside it, and a
// segment too short for the field the check tests ends the scan like a
// segment that runs past the data.
#pragma once

#include <cstddef>

#include "platform/types.h"

enum class JpegVerdict {
  kSupported,        // a supported frame and the end-of-image marker last
  kUnsupported,      // a frame or version the printer does not take (marker given)
  kInvalidStart,     // no start-of-image marker
  kBadFirstSegment,  // a marker after the start that is not the JFIF segment
  kMarkerExpected,   // a byte other than 0xFF where a marker must stand
  kBadLength,        // a segment length with 0xFF as its high byte
  kNoEnd,            // supported, but the data does not end with FF D9
  kEnded,            // the data ended before a verdict
};

// Data shorter than this is refused without parsing.
inline constexpr size_t kJpegCheckMinBytes = 0x4000;

// Scans the segments; *pMarker (when given) receives the marker code of an
// unsupported verdict.
JpegVerdict CheckJpegData(const BYTE* pData, size_t cbData, BYTE* pMarker = nullptr);
