// Stored printer-wide lists the settings interface reads back: the job
// accounting code list in its wide and narrow forms (with the user names per
// code) and the output-bin reassignment list, through the flat settings
// interface on an opened printer. Input: one byte choosing what is stored
// (0 the wide code list, 1 the narrow one, 2 the reassignment list), a 4-byte
// count, then the value's bytes. Every read must stay inside the value, the
// count and the caller's record, and end its texts inside their fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/settings/flat_api.h"
#include "fuzz_printer.h"
#include "platform/spooler.h"

namespace {

constexpr char16_t kDriver[] = u"Morvade FZ-2 DN";
constexpr char16_t kPrinter[] = u"Fuzz Wide Lists";
constexpr size_t kApiEntry = 96;
constexpr DWORD kMaxRead = 16;  // entries the records have room for

HANDLE g_hPrinter = nullptr;

HANDLE OpenFuzzPrinter() {
  g_hPrinter = zv::fuzz::InstallFuzzPrinter(kDriver, kPrinter);
  if (!g_hPrinter) return nullptr;
  // A driver above 6.2 (user names per code) and the reassignment list in use.
  std::vector<BYTE> setup(6936, 0);
  const DWORD size = 6936, flags = 1u << 8;
  std::memcpy(setup.data(), &size, 4);
  std::memcpy(setup.data() + 8, &flags, 4);
  SetPrinterDataW(g_hPrinter, u"Setup", REG_BINARY, setup.data(), size);
  return zv::flatapi::OpenDeviceByName(kPrinter, 124);
}

void ExpectTerminated(const BYTE* p, size_t nChars) {
  for (size_t i = 0; i < nChars; ++i)
    if (p[2 * i] == 0 && p[2 * i + 1] == 0) return;
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HANDLE device = OpenFuzzPrinter();
  if (!device || size < 5 || size > 0x80000) return 0;
  DWORD count = 0;
  std::memcpy(&count, data + 1, 4);
  const BYTE* value = data + 5;
  const DWORD cbValue = static_cast<DWORD>(size - 5);
  static const BYTE kNone = 0;
  const int which = data[0] % 3;
  if (which == 2) {
    SetPrinterDataW(g_hPrinter, u"BinReassign", REG_BINARY, cbValue ? value : &kNone, cbValue);
    std::vector<BYTE> list(4 + 4 * kMaxRead, 0xCC);
    std::memcpy(list.data(), &kMaxRead, 4);
    zv::flatapi::GetData(device, 3404, list.data());
    DWORD n = 0;
    std::memcpy(&n, list.data(), 4);
    if (n * 4 > cbValue) std::abort();
  } else {
    DeletePrinterDataW(g_hPrinter, u"JtManageList2W");
    DeletePrinterDataW(g_hPrinter, u"JtManageList2A");
    SetPrinterDataW(g_hPrinter, u"JtManageListCount", REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4);
    SetPrinterDataW(g_hPrinter, which == 0 ? u"JtManageList2W" : u"JtManageList2A", REG_BINARY,
                    cbValue ? value : &kNone, cbValue);
    std::vector<BYTE> list(4 + kApiEntry * kMaxRead, 0xCC);
    std::memcpy(list.data(), &kMaxRead, 4);
    if (zv::flatapi::GetData(device, 3115, list.data())) {
      DWORD n = 0;
      std::memcpy(&n, list.data(), 4);
      const size_t entry = which == 0 ? 25696 : 56;
      if (n > kMaxRead || n > count || n * entry > cbValue) std::abort();
      for (DWORD i = 0; i < n; ++i) {
        ExpectTerminated(list.data() + 4 + kApiEntry * i, 9);
        ExpectTerminated(list.data() + 4 + kApiEntry * i + 18, 39);
      }
      if (n > 0) {
        // The names of the first code, with room for all of them.
        std::vector<BYTE> names(24 + 256 * 100, 0);
        std::memcpy(names.data(), list.data() + 4, 16);
        const DWORD room = 100;
        std::memcpy(names.data() + 20, &room, 4);
        if (zv::flatapi::GetData(device, 3137, names.data()))
          for (DWORD k = 0; k < 100; ++k) ExpectTerminated(names.data() + 24 + 256 * k, 128);
      }
    }
    std::vector<BYTE> item(8 + kApiEntry, 0);
    item[0] = static_cast<BYTE>(count);
    if (zv::flatapi::GetData(device, 3117, item.data())) {
      ExpectTerminated(item.data() + 8, 9);
      ExpectTerminated(item.data() + 8 + 18, 39);
    }
  }
  zv::flatapi::GetLastError(device);
  return 0;
}
