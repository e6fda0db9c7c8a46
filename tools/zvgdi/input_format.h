// The formats the print command recognises but does not print, by their
// signatures, and the checks of the places its output goes, made before a
// job starts.
#pragma once

#include <string>
#include <string_view>

namespace zvgdi {

// The message for a file in a format the print command does not print
// (GIF, TIFF, BMP, WebP, PDF, PostScript), found by its first bytes:
// "GIF images are not supported; PNG and JPEG are". Empty for any other
// file.
std::string UnsupportedFormat(std::string_view bytes);

// Whether a file can be written at the path (an existing file that may be
// written, or a new one in a folder that may be written to); false with the
// reason.
bool CanWriteFile(const std::string& path, std::string* pReason);

// Makes the folder (and its parents) when missing and checks that files
// can be made in it; false with the reason.
bool MakeWritableFolder(const std::string& path, std::string* pReason);

}  // namespace zvgdi
