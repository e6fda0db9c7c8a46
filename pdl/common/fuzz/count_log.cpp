// The colour page-count log's pruning over arbitrary file contents, with the
// clock set from the input: the first line always stays, the rest is kept
// from some line start on unchanged, and nothing is read beyond the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pdl/pdl_init.h"
#include "platform/clock.h"
#include "platform/fs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  zv::clock::UseManualClock();
  zv::clock::SetLocalOffsetMinutes(0);
  // Some day between 1990 and 2100.
  const uint64_t kDay = 864000000000ULL;
  const uint64_t k1990 = 124976736000000000ULL;
  zv::clock::SetSystemTime(k1990 + (static_cast<uint64_t>(data[0] | (data[1] << 8)) % 40177) * kDay);
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  char szDir[MAX_PATH] = {};
  GetSystemDirectoryA(szDir, MAX_PATH);
  const std::string path = std::string(szDir) + "\\VQACNT-fuzz.log";
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) std::abort();
  DWORD dw = 0;
  if (!text.empty() && !WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &dw, nullptr)) std::abort();
  CPDLInit base;
  bool bTruncated = false;
  if (!base.ManageColorCountLog(h, static_cast<DWORD>(text.size()), &bTruncated)) std::abort();
  const DWORD cbAfter = GetFileSize(h, nullptr);
  std::string after(cbAfter, '\0');
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  if (cbAfter && (!ReadFile(h, after.data(), cbAfter, &dw, nullptr) || dw != cbAfter)) std::abort();
  CloseHandle(h);
  zv::clock::UseRealClock();

  const size_t crlf = text.find("\r\n");
  const size_t firstEnd = crlf == std::string::npos ? text.size() : crlf + 2;
  if (!bTruncated) {
    if (after != text) std::abort();
    return 0;
  }
  // The first line, then a tail of the old text that starts a line.
  if (after.compare(0, firstEnd, text, 0, firstEnd) != 0 || after.size() >= text.size()) std::abort();
  const std::string tail = after.substr(firstEnd);
  const size_t from = text.size() - tail.size();
  if (text.compare(from, std::string::npos, tail) != 0) std::abort();
  if (!tail.empty() && text.compare(from - 2, 2, "\r\n") != 0) std::abort();
  return 0;
}
