// The client's debug trace: lines through OutputDebugStringA, each starting
// "rqclient.dll: " and cut at 256 bytes, only when the DWORD "Debug" under
// HKLM "SOFTWARE\Morvade\ZvDriver" is 1 (read once, at the first line).
#pragma once

namespace rqclient {

__attribute__((format(printf, 1, 2))) void Trace(const char* fmt, ...);
// Whether trace lines are written (the value read at the first call).
bool TraceEnabled();

}  // namespace rqclient
