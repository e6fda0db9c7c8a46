// CryptUnprotectData with arbitrary bytes: it opens them or refuses them,
// never reads or writes beyond them; bytes it sealed itself open again to
// the same bytes, and one changed byte is refused. The kept-answers record
// the policy module reads after opening goes through its reader too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dpapi.h"
#include "platform/memory.h"
#include "policy_module/answers.h"

namespace {
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  // A state folder of the fuzzer's own, so the user key is made there.
  if (!std::getenv("ZV_STATE_DIR")) {
    char tmpl[] = "/tmp/zv-fuzz-unprotect-XXXXXX";
    if (const char* dir = mkdtemp(tmpl)) setenv("ZV_STATE_DIR", dir, 1);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup();
  std::vector<BYTE> bytes(data, data + size);
  DATA_BLOB in{static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
  DATA_BLOB out{0, nullptr};
  LPWSTR pszDescr = nullptr;
  if (CryptUnprotectData(&in, &pszDescr, nullptr, nullptr, nullptr, 0, &out)) {
    policy_module::Answers answers;
    (void)policy_module::ParseAnswers(
        std::string_view(reinterpret_cast<const char*>(out.pbData), out.cbData), &answers);
    LocalFree(out.pbData);
    LocalFree(pszDescr);
  } else if (out.pbData || pszDescr) {
    __builtin_trap();
  }
  policy_module::Answers raw;
  (void)policy_module::ParseAnswers(std::string_view(reinterpret_cast<const char*>(data), size), &raw);

  if (size > 4096) return 0;
  DATA_BLOB clear{static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
  DATA_BLOB sealed{0, nullptr};
  if (!CryptProtectData(&clear, u"fuzz", nullptr, nullptr, nullptr, 0, &sealed)) return 0;
  DATA_BLOB opened{0, nullptr};
  if (!CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, 0, &opened) || opened.cbData != size ||
      (size && std::memcmp(opened.pbData, data, size) != 0))
    __builtin_trap();
  LocalFree(opened.pbData);
  sealed.pbData[size % sealed.cbData] ^= 0x01;
  DATA_BLOB changed{0, nullptr};
  if (CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, 0, &changed)) __builtin_trap();
  LocalFree(sealed.pbData);
  return 0;
}
