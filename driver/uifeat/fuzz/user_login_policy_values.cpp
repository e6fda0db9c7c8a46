// Per-user login and policy-manager values the settings interface reads back
// for a caller who may not change the printer's shared data: the specific
// login's user id and password ("ZvUserLoginIDClient",
// "ZvUserLoginPassClient") and, in sub-key "PolicyManager", the policy
// manager's user name and password ("ZvVqpmIDClient", "ZvVqpmPassClient").
// Input: one byte whose bits 0 to 3 say which of the four values are stored,
// then for each stored one a 2-byte length and its bytes (cut at the end of
// the input). Every answer must end its text inside the caller's field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/settings/flat_api.h"
#include "fuzz_printer.h"
#include "platform/registry.h"
#include "platform/spooler.h"

namespace {

constexpr char16_t kDriver[] = u"Morvade FZ-3 DN";
constexpr char16_t kPrinter[] = u"Fuzz Login Values";
constexpr char16_t kUserKey[] = u"SOFTWARE\\Morvade Quel\\Fuzz Login Values";
constexpr char16_t kPolicyKey[] = u"SOFTWARE\\Morvade Quel\\Fuzz Login Values\\PolicyManager";

struct Value {
  const char16_t* key;
  const char16_t* name;
  DWORD type;
};
const Value kValues[] = {
    {kUserKey, u"ZvUserLoginIDClient", REG_BINARY},
    {kUserKey, u"ZvUserLoginPassClient", REG_BINARY},
    {kPolicyKey, u"ZvVqpmIDClient", REG_SZ},
    {kPolicyKey, u"ZvVqpmPassClient", REG_BINARY},
};

HANDLE OpenAsUser() {
  HANDLE h = zv::fuzz::InstallFuzzPrinter(kDriver, kPrinter);
  if (!h) return nullptr;
  // The policy manager installed (+2832), so that its user name is read.
  std::vector<BYTE> setup(6936, 0);
  const DWORD size = 6936;
  std::memcpy(setup.data(), &size, 4);
  setup[2832] = 1;
  SetPrinterDataW(h, u"Setup", REG_BINARY, setup.data(), size);
  ClosePrinter(h);
  // A caller without the right to change the printer's data keeps these
  // values in its own key.
  zv::spooler::SetAdministrator(false);
  return zv::flatapi::OpenDeviceByName(kPrinter, 124);
}

void Store(const Value& v, const BYTE* p, DWORD cb) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, v.key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  static const BYTE kNone = 0;
  RegSetValueExW(key, v.name, 0, v.type, cb ? p : &kNone, cb);
  RegCloseKey(key);
}

void Remove(const Value& v) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, v.key, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, v.name);
  RegCloseKey(key);
}

// The narrow text ends within its first `chars` + 1 bytes.
void ExpectNarrowEnd(const std::vector<BYTE>& buffer, size_t chars) {
  if (std::memchr(buffer.data(), 0, chars + 1) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HANDLE device = OpenAsUser();
  if (!device || size < 1 || size > 0x10000) return 0;
  size_t at = 1;
  for (int i = 0; i < 4; ++i) {
    if (!(data[0] & (1 << i))) {
      Remove(kValues[i]);
      continue;
    }
    size_t n = at + 2 <= size ? (data[at] | (data[at + 1] << 8)) : 0;
    at = at + 2 <= size ? at + 2 : size;
    if (n > size - at) n = size - at;
    Store(kValues[i], data + at, static_cast<DWORD>(n));
    at += n;
  }
  // Each buffer is as large as the longest answer; the rest is poisoned so
  // that a missing terminator shows.
  std::vector<BYTE> id(400, 0xCC);
  if (zv::flatapi::GetData(device, 3128, id.data())) ExpectNarrowEnd(id, 321);
  std::vector<BYTE> password(400, 0xCC);
  if (zv::flatapi::GetData(device, 3129, password.data())) ExpectNarrowEnd(password, 64);
  std::vector<BYTE> name(2 * 322 + 64, 0xCC);
  if (zv::flatapi::GetData(device, 10004, name.data())) {
    bool ended = false;
    for (size_t i = 0; i <= 321 && !ended; ++i) ended = name[2 * i] == 0 && name[2 * i + 1] == 0;
    if (!ended) std::abort();
  }
  zv::flatapi::GetLastError(device);
  return 0;
}
