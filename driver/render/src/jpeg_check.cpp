// The JPEG pass-through check of DrvQueryDeviceSupport.
#include "render/jpeg_check.h"

namespace {

constexpr BYTE kMarker = 0xFF;
constexpr BYTE kSoi = 0xD8;
constexpr BYTE kEoi = 0xD9;
constexpr BYTE kApp0 = 0xE0;
constexpr BYTE kSofBaseline = 0xC0;
constexpr BYTE kSofExtended = 0xC1;

// Frames of the processes the printer cannot decode.
bool IsUnsupportedFrame(BYTE m) {
  return m == 0xC2 || m == 0xC3 || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB) || (m >= 0xCD && m <= 0xCF);
}

}  // namespace

JpegVerdict CheckJpegData(const BYTE* p, size_t n, BYTE* pMarker) {
  if (!p || n < 2 || p[0] != kMarker || p[1] != kSoi) return JpegVerdict::kInvalidStart;
  if (n >= 4 && p[2] == kMarker && p[3] != kApp0) return JpegVerdict::kBadFirstSegment;

  enum class Open { kOpen, kSupported, kUnsupported } verdict = Open::kOpen;
  size_t pos = 2;
  while (verdict == Open::kOpen && pos < n) {
    if (p[pos] != kMarker) return JpegVerdict::kMarkerExpected;
    if (n - pos < 4) return JpegVerdict::kEnded;  // marker code and length
    const BYTE code = p[pos + 1];
    if (p[pos + 2] == kMarker) return JpegVerdict::kBadLength;
    const size_t length = (size_t{p[pos + 2]} << 8) | p[pos + 3];
    const size_t segmentEnd = pos + 2 + length;  // one past the segment
    if (segmentEnd > n) return JpegVerdict::kEnded;
    // A field at offset `at` from the marker must lie inside the segment.
    auto field = [&](size_t at, BYTE* pValue) {
      if (pos + at >= segmentEnd) return false;
      *pValue = p[pos + at];
      return true;
    };
    BYTE value = 0;
    if (code == kSofBaseline) {
      if (!field(9, &value)) return JpegVerdict::kEnded;  // component count
      verdict = value == 3 ? Open::kSupported : Open::kUnsupported;
    } else if (code == kSofExtended) {
      if (!field(4, &value)) return JpegVerdict::kEnded;  // sample precision
      verdict = value == 8 ? Open::kSupported : Open::kUnsupported;
    } else if (IsUnsupportedFrame(code)) {
      verdict = Open::kUnsupported;
    } else if (code == kApp0) {
      // The JFIF version of the file's first segment (data offsets 11 and
      // 12); the first APP0 must hold it whole.
      if (n <= 12 || (pos == 2 && segmentEnd <= 12)) return JpegVerdict::kEnded;
      if (p[11] != 1 || p[12] != 2) verdict = Open::kUnsupported;
    }
    if (verdict == Open::kUnsupported) {
      if (pMarker) *pMarker = code;
      return JpegVerdict::kUnsupported;
    }
    if (verdict == Open::kOpen) pos = segmentEnd;
  }
  if (verdict != Open::kSupported) return JpegVerdict::kEnded;
  return p[n - 2] == kMarker && p[n - 1] == kEoi ? JpegVerdict::kSupported : JpegVerdict::kNoEnd;
}
