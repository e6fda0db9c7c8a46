// Whether a file can be read: the check made before a file is named to
// another part (a help file, a model's data file, a program to start).
#pragma once

#include <string>

#include "platform/types.h"

namespace zv::fw {

// The file opens for reading, others may read it too (it is closed again at
// once). A wide path, or an 8-bit one in the system's code page.
bool CanReadFile(LPCWSTR pszPath);
bool CanReadFile(LPCSTR pszPath);
inline bool CanReadFile(const std::u16string& path) { return CanReadFile(path.c_str()); }
inline bool CanReadFile(const std::string& path) { return CanReadFile(path.c_str()); }

}  // namespace zv::fw
