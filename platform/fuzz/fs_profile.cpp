// Arbitrary bytes as an INI file, read through the profile functions. Every
// key found is then written again and must read back as written.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/strings.h"

namespace {

// Splits a list of NUL-terminated names ended by a second NUL.
std::vector<std::u16string> Names(const WCHAR* list, DWORD length) {
  std::vector<std::u16string> out;
  std::u16string current;
  for (DWORD i = 0; i < length; ++i) {
    // Only a NUL closes a name, so a tail without one is dropped. For "a\0b\0\0" the profile call
    // returns 4, which leaves out the final NUL, and the loop yields "a" and "b".
    if (list[i] == 0) {
      out.push_back(current);
      current.clear();
    } else {
      current += list[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::u16string file = u"C:\\fuzz\\profile.ini";
  static const std::filesystem::path host = [] {
    std::filesystem::path p = zv::fs::ToHostPath(file);
    std::filesystem::create_directories(p.parent_path());
    return p;
  }();
  {
    // The inner scope closes the stream, so the bytes reach the file before the profile functions
    // open it. Truncating removes what the previous input left there.
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    if (size) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  static WCHAR buf[8192];
  DWORD n = GetPrivateProfileStringW(nullptr, nullptr, nullptr, buf, 8192, file.c_str());
  // A list that does not fit is cut and reported as the buffer size minus two, 8192 - 2 = 8190,
  // which leaves room for both closing NULs.
  if (n > 8190) std::abort();
  std::vector<std::u16string> sections = Names(buf, n);
  for (size_t s = 0; s < sections.size() && s < 8; ++s) {
    const std::u16string section = sections[s];
    n = GetPrivateProfileStringW(section.c_str(), nullptr, nullptr, buf, 8192, file.c_str());
    if (n > 8190) std::abort();
    std::vector<std::u16string> keys = Names(buf, n);
    for (size_t k = 0; k < keys.size() && k < 8; ++k) {
      const std::u16string key = keys[k];
      n = GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", buf, 8192, file.c_str());
      // A single value gives up only one place to its NUL, so the limit here is 8191. Testing it
      // first keeps buf[n] inside the buffer.
      if (n > 8191 || buf[n] != 0) std::abort();
      GetPrivateProfileIntW(section.c_str(), key.c_str(), -1, file.c_str());
      if (!WritePrivateProfileStringW(section.c_str(), key.c_str(), u"fuzz value", file.c_str())) continue;
      n = GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", buf, 8192, file.c_str());
      if (zv::U16(buf) != u"fuzz value") std::abort();
    }
  }
  return 0;
}
