// System message texts (FormatMessageW / FormatMessageA from the system table).
#pragma once

#include <cstdarg>
#include <string>

#include "platform/types.h"

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu

#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#ifndef MAKELANGID
#define MAKELANGID(p, s) (static_cast<WORD>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))
#endif

// Only FORMAT_MESSAGE_FROM_SYSTEM is served (other sources:
// ERROR_INVALID_PARAMETER); inserts are never expanded (the texts have none).
// The text ends with "\r\n". With FORMAT_MESSAGE_ALLOCATE_BUFFER, lpBuffer is
// really an LPWSTR* that receives a LocalAlloc block (free it with LocalFree)
// and nSize is the least number of characters to allocate. Returns the
// number of characters stored without the terminating zero; 0 with
// ERROR_MR_MID_NOT_FOUND (317) for a code without a text,
// ERROR_INSUFFICIENT_BUFFER when nSize is too small. dwLanguageId is ignored.
DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                     DWORD nSize, va_list* Arguments);
DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                     DWORD nSize, va_list* Arguments);

#define ERROR_MR_MID_NOT_FOUND 317L

namespace zv::errors {
// The system text of an error code without the line end, empty when there is
// none.
std::u16string SystemMessage(DWORD code);
}  // namespace zv::errors
