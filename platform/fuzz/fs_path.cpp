// Arbitrary UTF-16 text after "C:\": the path must map inside the state
// folder (no "..", dots or separators can lead out of the drive root), and
// back to a path on drive C.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  static const std::filesystem::path root = zv::fs::Root().lexically_normal();

  std::filesystem::path host = zv::fs::ToHostPath(u"C:\\" + text);
  if (!host.empty()) {
    std::filesystem::path rel = host.lexically_normal().lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") std::abort();
    if (zv::fs::ToWindowsPath(host).rfind(u"C:\\", 0) != 0) std::abort();
  }
  WCHAR full[MAX_PATH];
  LPWSTR part = nullptr;
  DWORD n = GetFullPathNameW((u"C:\\" + text).c_str(), MAX_PATH, full, &part);
  if (n < MAX_PATH && n > 0 && (full[0] != u'C' || full[1] != u':')) std::abort();
  zv::fs::ToHostPath(text);  // relative and other forms: must not crash
  return 0;
}
