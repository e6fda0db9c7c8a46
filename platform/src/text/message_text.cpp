/*
 * Turns system error codes into message text behind the Win32 FormatMessage calls, with a
 * malloc-based LocalAlloc and LocalFree beside them. Both FormatMessage forms first run
 * CheckFlags, which vets the flags and finds the UTF-8 text, then append a line break and let
 * Deliver copy the result to the caller's buffer or to a new block. Failures return 0 with the
 * reason in SetLastError.
 */
#include "platform/message_text.h"

#include <cstdlib>
#include <cstring>

#include "platform/error_text.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/strings.h"

namespace {

const char* TextOf(DWORD code) { return zv::ErrorText(code); }

}  // namespace

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  // Movable-memory flags are refused, so a returned handle is a direct pointer.
  if (uFlags & ~LMEM_ZEROINIT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A zero-byte request becomes one byte, so a null result means only that memory ran out.
  void* p = (uFlags & LMEM_ZEROINIT) ? std::calloc(1, uBytes ? uBytes : 1) : std::malloc(uBytes ? uBytes : 1);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

HLOCAL LocalFree(HLOCAL hMem) {
  std::free(hMem);
  return nullptr;
}

namespace zv::errors {

std::u16string SystemMessage(DWORD code) {
  const char* t = TextOf(code);
  return t ? zv::Utf8ToUtf16(t) : std::u16string();
}

}  // namespace zv::errors

namespace {

template <class Char>
DWORD Deliver(DWORD flags, const std::basic_string<Char>& text, Char* buffer, DWORD size) {
  const size_t n = text.size();
  // In this mode buffer is really the address of a pointer, which receives a block the caller
  // releases with LocalFree.
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    if (!buffer) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // Here size is a minimum: a 10-unit text with size 32 gets 32 units, with size 0 it gets 11.
    size_t count = n + 1 > size ? n + 1 : size;
    // LPTR zeroes the block, which supplies the terminator that the copy below leaves out.
    auto* block = static_cast<Char*>(LocalAlloc(LPTR, count * sizeof(Char)));
    if (!block) return 0;
    std::memcpy(block, text.data(), n * sizeof(Char));
    *reinterpret_cast<Char**>(buffer) = block;
    return static_cast<DWORD>(n);
  }
  if (!buffer || size < n + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.data(), n * sizeof(Char));
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

bool CheckFlags(DWORD flags, DWORD code, const char** text) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *text = TextOf(code);
  if (!*text) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return false;
  }
  return true;
}

}  // namespace

DWORD FormatMessageW(DWORD dwFlags, LPCVOID /*lpSource*/, DWORD dwMessageId, DWORD /*dwLanguageId*/,
                     LPWSTR lpBuffer, DWORD nSize, va_list* /*Arguments*/) {
  const char* text = nullptr;
  if (!CheckFlags(dwFlags, dwMessageId, &text)) return 0;
  return Deliver<char16_t>(dwFlags, zv::Utf8ToUtf16(text) + u"\r\n", lpBuffer, nSize);
}

DWORD FormatMessageA(DWORD dwFlags, LPCVOID /*lpSource*/, DWORD dwMessageId, DWORD /*dwLanguageId*/,
                     LPSTR lpBuffer, DWORD nSize, va_list* /*Arguments*/) {
  const char* text = nullptr;
  if (!CheckFlags(dwFlags, dwMessageId, &text)) return 0;
  return Deliver<char>(dwFlags, std::string(text) + "\r\n", lpBuffer, nSize);
}
