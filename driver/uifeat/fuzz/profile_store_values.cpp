// Stored values of any size through the profile store's readers: the table
// and its count, a value list, the application links and a stored
// factory-default DEVMODE. Input: a selector byte, a 4-byte count, then
// the value's bytes. Reads stay within the stored sizes and the caller's
// arrays and end texts inside their fields; the additions keep the table
// at most 26 records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "profile_fuzz_support.h"
#include "profiles/jtprofzvp.h"

namespace {

constexpr char16_t kDriver[] = u"Morvade FZ-V DN";
constexpr char16_t kPrinter[] = u"Fuzz Profile Values";

void NoSleep(DWORD) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5 || size > 0x40000) return 0;
  zv::profiles::SetSleepFunction(NoSleep);
  if (!zv::fuzz::FreshProfilePrinter(kDriver, kPrinter)) return 0;
  const BYTE selector = data[0];
  DWORD count = 0;
  std::memcpy(&count, data + 1, 4);
  const BYTE* value = data + 5;
  const DWORD cb = static_cast<DWORD>(size - 5);
  {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(kPrinter, &h, &d)) return 0;
    static const BYTE kNone = 0;
    const BYTE* p = cb ? value : &kNone;
    switch (selector % 4) {
      case 0:
        SetPrinterDataA(h, kProfileCountValue, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4);
        SetPrinterDataA(h, kProfileDataValue, REG_BINARY, p, cb);
        break;
      case 1: SetPrinterDataA(h, "ZVP_0001", REG_BINARY, p, cb); break;
      case 2:
        SetPrinterDataA(h, kProfileAppCountValue, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4);
        SetPrinterDataA(h, kProfileAppDataValue, REG_BINARY, p, cb);
        break;
      default: SetPrinterDataA(h, "ZVP_0000_Default DevMode", REG_BINARY, p, cb); break;
    }
    ClosePrinter(h);
  }
  JTPROFZVP store(nullptr, kPrinter, INVALID_HANDLE_VALUE, nullptr);
  char names[kMaxProfiles][32];
  char descriptions[kMaxProfiles][512];
  const INT n = store.GetProfileList(names, descriptions);
  if (n < 0 || n > kMaxProfiles) std::abort();
  for (INT i = 0; i < n; ++i) {
    if (!std::memchr(names[i], 0, 32) || !std::memchr(descriptions[i], 0, 512)) std::abort();
  }
  ProfileTableRecord records[kMaxProfiles];
  INT nRecords = kMaxProfiles;
  store.ReadProfileTable(records, &nRecords);
  if (nRecords > kMaxProfiles) std::abort();
  store.FindProfileIndex("Draft");
  store.FindFreeProfileIndex();
  char valueNames[100][32];
  DWORD sizes[100];
  const INT nValues = store.GetProfileValueNames(nullptr, 1, valueNames, sizes);
  if (nValues < 0 || nValues > 100) std::abort();
  for (INT i = 0; i < nValues; ++i) {
    if (!std::memchr(valueNames[i], 0, 32)) std::abort();
  }
  ProfileAppLink links[8];
  INT nLinks = 8;
  store.ReadAppLinkTable(links, &nLinks);
  if (nLinks > 8) std::abort();
  for (INT i = 0; i < nLinks; ++i) {
    if (!std::memchr(links[i].szAppFileName, 0, 32) || !std::memchr(links[i].szProfileName, 0, 32)) std::abort();
  }
  store.AddAppLink("App", "app.exe", "Draft", "", 1);
  if (store.AddProfileRecord("Fuzzed", "", 0, 0, store.FindFreeProfileIndex())) {
    INT nAfter = 0;
    store.ReadProfileTable(nullptr, &nAfter);
    if (nAfter > kMaxProfiles) std::abort();
  }
  std::vector<BYTE> dm(static_cast<size_t>(store.GetDefaultDevModeSize()));
  store.GetDefaultDevMode(dm.data());
  return 0;
}
