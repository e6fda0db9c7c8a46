// Any bytes as a ".zvp" file: the index, the entry search, the entry lists,
// the section seek, the DEVMODE read from the file and the import into a
// store. Every read stays within the file and the reader's buffers, and the
// import stores nothing but "Default DevMode" and the values a profile
// keeps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/printer_setup.h"
#include "profile_fuzz_support.h"
#include "profiles/jtprofzvp.h"

namespace {

constexpr char16_t kDriver[] = u"Morvade FZ-P DN";
constexpr char16_t kPrinter[] = u"Fuzz Profiles";

void NoSleep(DWORD) {}

bool IsStorable(const char* name, DWORD cb) {
  if (std::strcmp(name, kProfileDevModeValue) == 0) return true;
  if (std::strcmp(name, kProfileSetupValue) == 0) return cb == kPrinterSetupSize;
  return ProfileValueRestoreTarget(name, cb, kPrinterSetupSize) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x40000) return 0;
  zv::profiles::SetSleepFunction(NoSleep);
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("fuzz_profile_file_" + std::to_string(::getpid()) + ".zvp")).string();
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  if (!zv::fuzz::FreshProfilePrinter(kDriver, kPrinter)) return 0;
  JTPROFZVP store(nullptr, kPrinter, INVALID_HANDLE_VALUE, nullptr);
  if (!store.OpenProfileFile(path.c_str(), 2)) return 0;
  const INT n = store.ReadProfileFileIndex(nullptr, nullptr);
  if (n < 0 || n > 32767) std::abort();
  std::vector<char[32]> names(static_cast<size_t>(n) + 1);
  std::vector<char[512]> descriptions(static_cast<size_t>(n) + 1);
  std::vector<char[128]> models(static_cast<size_t>(n) + 1);
  if (store.ReadProfileFileIndexEx(names.data(), descriptions.data(), models.data()) != n) std::abort();
  for (INT i = 0; i < n; ++i) {
    if (!std::memchr(names[static_cast<size_t>(i)], 0, 32) || !std::memchr(models[static_cast<size_t>(i)], 0, 128))
      std::abort();
  }
  ProfileFileHeader header{};
  store.GetFileHeader(&header);
  const char* first = n > 0 ? names[0] : "Crafted";
  ProfileFileEntry entry{};
  store.FindProfileInFile(first, &entry);
  BYTE s1[64];
  BYTE s2[256];
  store.ReadEntryLists(first, s1, sizeof(s1), s2, sizeof(s2));
  if (store.SeekToEntrySection(first, 2)) {
    BYTE rest[300];
    store.ReadFile(rest, sizeof(rest));
  }
  std::vector<BYTE> dm(static_cast<size_t>(store.GetDefaultDevModeSize()));
  store.ReadProfileDevModeFromFile(first, dm.data());
  store.CloseProfileFile();

  char wanted[1][32] = {};
  std::memcpy(wanted[0], first, std::strlen(first) + 1);
  store.ImportProfiles(path.c_str(), wanted, 1, (size > 0 && (data[size - 1] & 1)) ? 1 : 0);

  // Every stored value is one a profile keeps; the printer's own values
  // outside the allow-list were not written.
  JTPROFZVP check(nullptr, kPrinter, INVALID_HANDLE_VALUE, nullptr);
  for (INT index = 0; index <= 2; ++index) {
    char valueNames[100][32] = {};
    DWORD sizes[100] = {};
    const INT nValues = check.GetProfileValueNames(nullptr, index, valueNames, sizes);
    for (INT v = 0; v < nValues; ++v) {
      if (!IsStorable(valueNames[v], sizes[v])) std::abort();
    }
  }
  for (const char* name : {"FeatureSet1", "IDTPassword", "PDL1", "Setup"}) {
    if (check.GetPrinterRegDataSize(nullptr, name) != 0) std::abort();
  }
  return 0;
}
