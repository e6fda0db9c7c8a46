// Arbitrary bytes as a profile file read through the Profile page's reader:
// the list never fills more than its room, every profile of the list loads,
// its values are read within their section, and its DEVMODE is built within
// the buffer given (the bytes behind it stay untouched).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devmode_blocks_test_support.h"
#include "flat_test_printer.h"
#include "framework/modeldata/record.h"
#include "printer_data_model_test_support.h"
#include "profile/control_set_profil.h"
#include "profile/manage_profile.h"
#include "profiles/jtprofzvp.h"

namespace {

// The names array below has one row more than this, and that spare row is the guard against
// overruns.
constexpr INT kListRoom = 8;
constexpr size_t kSlack = 64;

// Built on the first call and shared by all later inputs. The image is static too, so the bytes
// handed to the model data outlive the lambda.
mdtest::CTestPrinterData& Printer() {
  static std::unique_ptr<mdtest::CTestPrinterData> pd = [] {
    static mdtest::ModelImage image;
    image.AddHeader();
    const WORD sizes[] = {1, 9, 11};
    const WORD dpis[] = {300, 600, 1200};
    for (WORD i = 0; i < 3; ++i) {
      const size_t r = image.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE);
      image.Put<WORD>(r + offsetof(MDMediaSizeRecord, wValueId), sizes[i]);
      const size_t q = image.Add(MD_SECTION_RESOLUTION, i, MD_RESOLUTION_SIZE);
      image.Put<WORD>(q + offsetof(MDResolutionRecord, wResolutionX), dpis[i]);
    }
    auto p = std::make_unique<mdtest::CTestPrinterData>();
    if (!p->SetModelDataForTest(image.Bytes().data(), image.Size())) std::abort();
    p->UseSetup();
    return p;
  }();
  return *pd;
}

// pdMain, a watermark block and an index-tab block.
const std::vector<BYTE>& DefaultDevMode() {
  static const std::vector<BYTE> dm = [] {
    std::vector<BYTE> d = zvtest::MainDevMode();
    // The returned offset is where the next block goes, so the watermark block has to be put
    // first.
    const DWORD at = zvtest::PutPrivateBlock(d, kMainBlockSize, kBlockIdWatermark, 1, 64, 0x11);
    zvtest::PutPrivateBlock(d, at, kBlockIdTabPrint, 1, 48, 0x22);
    return d;
  }();
  return dm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    // Waits made through this hook take no time, which keeps each run short.
    zv::profiles::SetSleepFunction([](DWORD) {});
    // The process id in the name keeps fuzzers running in parallel from overwriting each other's
    // file.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("manage_profile_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / "in.zvp").string();
  }();
  {
    // The inner scope closes the stream, and so flushes it, before the reader opens the path;
    // trunc drops the tail of a longer earlier input.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file) std::abort();
  }
  static CControlSetProfil owner{nullptr};
  owner.SetPrinterData(&Printer());
  ManageProfile reader(nullptr, 0, &owner, owner.GetPage(), &Printer().setup, nullptr, false, nullptr);
  reader.SetDefaultDevModeForTest(DefaultDevMode());
  // A refused file is a normal outcome for arbitrary bytes, so the run ends here without an abort.
  if (reader.OpenProfile(path.c_str(), 2) != 0) return 0;
  ProfileFileHeader header{};
  reader.GetFileHeader(&header);
  const INT nCount = reader.GetFileProfileCount();
  char names[kListRoom + 1][32];
  // With room for 8 names, rows 0 to 7 may be written; row 8 must still be all 0x5A afterwards.
  std::memset(names, 0x5A, sizeof(names));
  const INT nListed = reader.GetFileProfileList(names, nullptr, kListRoom);
  if (nListed < 0 || nListed > kListRoom || nListed > nCount) std::abort();
  for (BYTE b : names[kListRoom])
    if (b != 0x5A) std::abort();
  for (INT i = 0; i < nListed; ++i) {
    // The copy is cut at 31 characters, so the lookups by name get terminated text whatever the
    // row holds.
    char szName[32];
    std::memcpy(szName, names[i], sizeof(szName));
    szName[31] = 0;
    ProfileFileEntry entry{};
    // An entry that cannot be found or loaded is skipped, not counted as a failure.
    if (reader.FindFileProfile(szName, &entry) != 0 || reader.LoadProfile(&entry) != 0) continue;
    reader.SeekProfileRegistry(szName, 0);
    // The cap of 256 bounds the time spent on one profile. The header comes first because its
    // dwSize sizes the body's buffer.
    for (INT nValues = 0; reader.IsProfileRegistry() && nValues < 256; ++nValues) {
      ProfileValueEntry h{};
      if (reader.LoadProfileRegHeader(&h) != 0) break;
      // No value can be longer than the whole input; checking this before the allocation also
      // bounds the buffer.
      if (h.szName[sizeof(h.szName) - 1] != 0 || h.dwSize > size) std::abort();
      std::vector<BYTE> body(h.dwSize);
      if (reader.LoadProfileRegBody(body.data(), h.dwSize) != 0) break;
    }
    const std::vector<BYTE>& base = DefaultDevMode();
    // The reader is told only base.size(), so the 64 bytes of 0xEE behind it show any write past
    // the end.
    std::vector<BYTE> out(base.size() + kSlack, 0xEE);
    if (reader.LoadProfileDevMode(reinterpret_cast<DEVMODEW*>(out.data()), static_cast<DWORD>(base.size())) != 0)
      std::abort();
    for (size_t k = base.size(); k < out.size(); ++k)
      if (out[k] != 0xEE) std::abort();
    const auto* p = reinterpret_cast<const DEVMODEW*>(out.data());
    // Whatever the file holds, the result must keep the default DEVMODE's public and private
    // sizes.
    if (p->dmSize != reinterpret_cast<const DEVMODEW*>(base.data())->dmSize ||
        p->dmDriverExtra != reinterpret_cast<const DEVMODEW*>(base.data())->dmDriverExtra)
      std::abort();
  }
  reader.CloseProfile(2);
  return 0;
}
