// Arbitrary bytes as a version block, queried through VerQueryValueW/A the
// way GetFileVersionInfoW leaves it (with room for ANSI texts after it).
// Every value handed out must lie inside the block, and texts must be
// terminated inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/strings.h"
#include "platform/verinfo.h"

namespace {

const char16_t* const kQueries[] = {
    u"\\",
    u"\\VarFileInfo\\Translation",
    u"\\StringFileInfo\\040904b0\\FileVersion",
    u"\\StringFileInfo\\040904B0\\CompanyName",
    u"\\StringFileInfo",
    u"\\StringFileInfo\\040904b0",
    u"a\\b\\c\\d\\e",
};

size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

void Check(const std::vector<uint8_t>& buf, size_t blockSize, const void* value, UINT length, bool text) {
  const uint8_t* p = static_cast<const uint8_t*>(value);
  const uint8_t* begin = buf.data();
  if (!text) {
    if (length > 0 && (p < begin || p + length > begin + blockSize)) std::abort();
    return;
  }
  if (length == 0) return;
  if (p < begin || p + size_t{length} * 2 > begin + blockSize) std::abort();
  char16_t last;
  std::memcpy(&last, p + (length - 1) * 2, 2);
  if (last != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 0xFFFF) return 0;
  // The block's own length never exceeds the bytes given.
  WORD length;
  std::memcpy(&length, data, 2);
  if (length > size) length = static_cast<WORD>(size);
  std::vector<uint8_t> buf(Align4(size) + 16 + 2 * size, 0);
  std::memcpy(buf.data(), data, size);
  std::memcpy(buf.data(), &length, 2);
  const uint32_t area[4] = {zv::ver::kAnsiAreaMagic, length, ~uint32_t{length}, 0};
  std::memcpy(buf.data() + Align4(length), area, sizeof area);

  for (const char16_t* query : kQueries) {
    // Bounded by the bytes given, not by the block's own length.
    zv::ver::QueryResult r;
    if (zv::ver::Query(data, size, query, &r) == ERROR_SUCCESS && r.text && r.length > 0 &&
        (r.value < data || r.value + r.length * 2u > data + size))
      std::abort();
    // VerQueryValueW agrees with the bounded query over the block.
    r = {};
    DWORD rc = zv::ver::Query(buf.data(), length, query, &r);
    LPVOID value = nullptr;
    UINT len = 0;
    if (VerQueryValueW(buf.data(), query, &value, &len) != (rc == ERROR_SUCCESS)) std::abort();
    if (rc != ERROR_SUCCESS) continue;
    if (value != r.value || len != r.length) std::abort();
    Check(buf, length, value, len, r.text);
    std::string narrow = zv::Utf16ToUtf8(query);
    if (VerQueryValueA(buf.data(), narrow.c_str(), &value, &len) && r.text && len > 0) {
      const char* s = static_cast<const char*>(value);
      if (s < reinterpret_cast<const char*>(buf.data()) ||
          s + len > reinterpret_cast<const char*>(buf.data() + buf.size()) || s[len - 1] != 0)
        std::abort();
    }
  }
  return 0;
}
