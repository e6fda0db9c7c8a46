// Small file helpers of the buffering file and the capture file.
#pragma once

#include <cstring>

class CApiPoster;
class CPrintJob;

#include "platform/fs.h"
#include "platform/types.h"
#include "render/user_driver.h"

namespace render_detail {

inline bool FileSeek(HANDLE h, LONGLONG llPos, DWORD dwFrom = FILE_BEGIN) {
  LARGE_INTEGER li{};
  li.QuadPart = llPos;
  return SetFilePointerEx(h, li, nullptr, dwFrom) != FALSE;
}

// The current position, or -1.
inline LONGLONG FileTell(HANDLE h) {
  LARGE_INTEGER zero{};
  LARGE_INTEGER pos{};
  return SetFilePointerEx(h, zero, &pos, FILE_CURRENT) ? pos.QuadPart : -1;
}

// Reads exactly cb bytes; false on a failed or short read.
inline bool FileRead(HANDLE h, void* p, DWORD cb) {
  DWORD cbRead = 0;
  return ReadFile(h, p, cb, &cbRead, nullptr) && cbRead == cb;
}

// Writes exactly cb bytes; false on a failed or short write.
inline bool FileWrite(HANDLE h, const void* p, DWORD cb) {
  DWORD cbWritten = 0;
  return WriteFile(h, p, cb, &cbWritten, nullptr) && cbWritten == cb;
}

inline LONGLONG Join64(DWORD dwLow, DWORD dwHigh) {
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(dwHigh) << 32) | dwLow);
}
inline DWORD Low32(LONGLONG ll) { return static_cast<DWORD>(static_cast<ULONGLONG>(ll) & 0xFFFFFFFFu); }
inline DWORD High32(LONGLONG ll) { return static_cast<DWORD>(static_cast<ULONGLONG>(ll) >> 32); }

inline LONGLONG HeaderNext(const BufferPageHeader& h) { return Join64(h.dwNextLow, h.dwNextHigh); }
inline LONGLONG HeaderEnd(const BufferPageHeader& h) { return Join64(h.dwEndLow, h.dwEndHigh); }
inline LONGLONG HeaderGap(const BufferPageHeader& h) { return Join64(h.dwGapLow, h.dwGapHigh); }

inline bool IsOpenFile(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

// Writes a little-endian value inside a block of cbBlock bytes; nothing
// when it does not lie wholly inside it.
template <class T>
void PutBlockValue(void* pBlock, DWORD cbBlock, size_t offset, T value) {
  if (pBlock && offset + sizeof(T) <= cbBlock) std::memcpy(static_cast<BYTE*>(pBlock) + offset, &value, sizeof(T));
}

// The job's pdMain and its size (0 without one).
BYTE* JobMainBlock(CPrintJob* pJob, DWORD* pcb);
// The job's poster feature set when pdMain asks for a poster and the
// poster says it is one; else null.
CApiPoster* ActivePoster(CPrintJob* pJob);

}  // namespace render_detail
