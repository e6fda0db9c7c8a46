// Writing a file so that readers see either its old or its new contents:
// the bytes go to a new temporary file beside it, which then replaces it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "platform/types.h"

struct FilePart {
  const void* pData;
  size_t cb;
};

// Writes the parts, in order, to a temporary file next to pszPath and
// renames it over pszPath. On failure pszPath is left as it was and no
// temporary file stays behind.
bool WriteFileReplacing(LPCWSTR pszPath, std::initializer_list<FilePart> parts);
