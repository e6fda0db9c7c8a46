#include "platform/message_text.h"

#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/strings.h"

namespace {

struct Text {
  DWORD code;
  const char* text;
};

// System texts of the codes the platform hands out, in this system's words.
constexpr Text kTexts[] = {
    {0, "The operation succeeded."},
    {1, "The function is not valid here."},
    {2, "No file of that name was found."},
    {3, "No folder of that path was found."},
    {5, "Access was refused."},
    {6, "The handle does not stand for an open object."},
    {8, "There is not enough memory for this operation."},
    {13, "The data are not valid."},
    {14, "Memory ran out."},
    {31, "The device attached to the system does not work."},
    {38, "The end of the file was reached."},
    {50, "This request is not supported."},
    {63, "The print job was cancelled."},
    {87, "A parameter is not valid."},
    {112, "The disk is full."},
    {121, "The time-out of the semaphore ran out."},
    {122, "The buffer given to the call is too small."},
    {123, "The file name, folder name or volume label is not valid."},
    {124, "The information level is not valid for this call."},
    {161, "The path given is not valid."},
    {170, "The resource is in use."},
    {183, "An object of that name already exists."},
    {234, "More data are available."},
    {258, "The wait timed out."},
    {259, "No more data are available."},
    {298, "Too many posts were made to a semaphore."},
    {317, "No text exists for this message number."},
    {995, "The I/O operation was ended because its thread or the object ended it."},
    {1167, "The device is not connected."},
    {1168, "The element was not found."},
    {1338, "The security descriptor does not have a form this system can use."},
    {1404, "The hook handle is not valid."},
    {1426, "The hook kind is not valid."},
    {1428, "A global hook needs the module that holds its procedure."},
    {1460, "The operation ended because its time-out ran out."},
    {1796, "The port named does not exist."},
    {1797, "The printer driver named is not installed."},
    {1801, "The printer name is not valid."},
    {1802, "The printer already exists."},
    {1803, "The printer command is not valid."},
    {1906, "The printer is in a state that does not allow this."},
    {3000, "The print monitor named is not installed."},
    {3004, "No document was started on the printer."},
    {3006, "The print monitor is already installed."},
    {3007, "The print monitor does not offer the functions it needs."},
};

const char* TextOf(DWORD code) {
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
