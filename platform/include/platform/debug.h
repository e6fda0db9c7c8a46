// The system debug output. Every OutputDebugString call of the process lands
// in one sink; tests capture it, and it can be mirrored to standard error or a
// file through the setting "DEBUG_OUT" (environment ZV_DEBUG_OUT): "stderr",
// or a file path to append to. Wide text is stored as UTF-8.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

void OutputDebugStringA(LPCSTR lpOutputString);
void OutputDebugStringW(LPCWSTR lpOutputString);

namespace zv::debug {

// Name of the mirroring setting (environment ZV_DEBUG_OUT).
inline constexpr const char* kMirrorSetting = "DEBUG_OUT";

// While capturing, each OutputDebugString call is kept as one entry, exactly
// as passed. At most kMaxCaptured entries are kept (the oldest go first).
inline constexpr size_t kMaxCaptured = 200000;

void StartCapture();
void StopCapture();
bool IsCapturing();

// Returns the captured entries and empties the capture.
std::vector<std::string> TakeCaptured();

// Empties the capture.
void ClearCaptured();

// Captures for the lifetime of the object (starting empty) and stops after.
class ScopedCapture {
 public:
  ScopedCapture();
  ~ScopedCapture();
  ScopedCapture(const ScopedCapture&) = delete;
  ScopedCapture& operator=(const ScopedCapture&) = delete;
  std::vector<std::string> Take() { return TakeCaptured(); }
};

}  // namespace zv::debug
