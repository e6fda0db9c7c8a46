#include "platform/message_text.h"

#include <cstdlib>
#include <cstring>

#include "platform/error_text.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/strings.h"

namespace {

struct Text {
  DWORD code;
  const char* text;
};

// Texts of the codes the platform hands out that the common error table
// (platform/error_text.h) does not hold: the codes of threads, waits,
// mailslots, hooks and print monitors.
constexpr Text kTexts[] = {
    {121, "The time-out of the semaphore ran out."},
    {161, "The path given is not valid."},
    {298, "Too many posts were made to a semaphore."},
    {317, "No text exists for this message number."},
    {995, "The I/O operation was ended because its thread or the object ended it."},
    {1167, "The device is not connected."},
    {1338, "The security descriptor does not have a form this system can use."},
    {1404, "The hook handle is not valid."},
    {1426, "The hook kind is not valid."},
    {1428, "A global hook needs the module that holds its procedure."},
    {3000, "The print monitor named is not installed."},
    {3006, "The print monitor is already installed."},
    {3007, "The print monitor does not offer the functions it needs."},
};

const char* TextOf(DWORD code) {
  if (const char* common = zv::ErrorText(code)) return common;
  for (const Text& t : kTexts)
    if (t.code == code) return t.text;
  return nullptr;
}

}  // namespace

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  if (uFlags & ~LMEM_ZEROINIT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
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
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    if (!buffer) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    size_t count = n + 1 > size ? n + 1 : size;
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
