// Formats the print command does not print, and the checks of its output
// places.
#include "input_format.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zvgdi {
namespace {

// A file shorter than the signature just compares unequal, since substr cuts at the end of the
// data.
bool StartsWith(std::string_view bytes, std::string_view signature) { return bytes.substr(0, signature.size()) == signature; }

// The caller makes sure that at + 3 lies inside the data. The casts through unsigned char keep
// bytes of 0x80 and up from sign-extending into the higher bits; the bytes 28 00 00 00 give 40.
uint32_t Le32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// A Windows bitmap: "BM", then the reserved words zero and the size of one
// of the known info headers (a text that starts with "BM" is not one).
bool IsBmp(std::string_view b) {
  // The size check comes first: 26 bytes are the 14-byte file header and the smallest info header
  // (12), and they cover both Le32 reads.
  if (b.size() < 26 || !StartsWith(b, "BM") || Le32(b, 6) != 0) return false;
  const uint32_t header = Le32(b, 14);
  return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 ||
         header == 124;
}

}  // namespace

std::string UnsupportedFormat(std::string_view b) {
  const char* const kImages = " images are not supported; PNG and JPEG are";
  const char* const kDocuments = " documents are not supported; UTF-8 text, PNG and JPEG are";
  if (StartsWith(b, "GIF87a") || StartsWith(b, "GIF89a")) return std::string("GIF") + kImages;
  // The lengths are given because both signatures contain a zero byte, where a plain literal would
  // end.
  if (StartsWith(b, std::string_view("II*\0", 4)) || StartsWith(b, std::string_view("MM\0*", 4)))
    return std::string("TIFF") + kImages;
  if (IsBmp(b)) return std::string("BMP") + kImages;
  // RIFF is a container that WAV and AVI files use too, so the form type at byte 8 decides.
  if (b.size() >= 12 && StartsWith(b, "RIFF") && b.substr(8, 4) == "WEBP") return std::string("WebP") + kImages;
  if (StartsWith(b, "%PDF-")) return std::string("PDF") + kDocuments;
  // PostScript: its header comment, or the binary header of an EPS file.
  if (StartsWith(b, "%!PS") || StartsWith(b, "\x04%!PS") || StartsWith(b, "\xC5\xD0\xD3\xC6"))
    return std::string("PostScript") + kDocuments;
  return {};
}

bool CanWriteFile(const std::string& path, std::string* pReason) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p(path);
  // With the error code a missing path gives a status instead of an exception, and the check moves
  // on to its folder.
  const fs::file_status status = fs::status(p, ec);
  if (fs::is_directory(status)) {
    *pReason = "it is a folder";
    return false;
  }
  if (fs::exists(status)) {
    // Only the permission is asked for; the existing file is neither opened nor truncated.
    if (::access(p.c_str(), W_OK) != 0) {
      *pReason = std::strerror(errno);
      return false;
    }
    return true;
  }
  // A bare name such as "job.prn" has no parent path and goes into the current folder.
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec)) {
    *pReason = "the folder " + folder.string() + " does not exist";
    return false;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    *pReason = "the folder " + folder.string() + " cannot be written to (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

bool MakeWritableFolder(const std::string& path, std::string* pReason) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path), ec);
  // The error code decides, because create_directories also returns false for a folder that
  // already exists.
  if (ec) {
    *pReason = ec.message();
    return false;
  }
  if (::access(path.c_str(), W_OK | X_OK) != 0) {
    *pReason = std::string("it cannot be written to (") + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

}  // namespace zvgdi
