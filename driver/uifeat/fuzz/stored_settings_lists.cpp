// Stored values the settings interface reads back as lists and IDs: the
// custom box count and data, and the enciphered job ID, through the flat
// settings interface on an opened printer. Input: one byte choosing what is
// stored (bit 0: the box list, else the job ID), a 4-byte box count, then the
// value's bytes. Every read must stay inside the value and the caller's
// record and end its texts inside their fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "framework/private_block.h"
#include "framework/settings/flat_api.h"
#include "fuzz_printer.h"
#include "platform/devmode.h"
#include "platform/spooler.h"

namespace {

constexpr char16_t kDriver[] = u"Morvade FZ-2 DN";
constexpr char16_t kPrinter[] = u"Fuzz Lists";
constexpr size_t kBoxSize = 414;
constexpr DWORD kMaxRead = 64;  // boxes the record has room for

HANDLE g_hPrinter = nullptr;

HANDLE OpenFuzzPrinter() {
  g_hPrinter = zv::fuzz::InstallFuzzPrinter(kDriver, kPrinter);
  if (!g_hPrinter) return nullptr;
  HANDLE device = zv::flatapi::OpenDeviceByName(kPrinter, 124);
  // Job storage with an ID, the ID asked at print time: the stored ID is
  // then read back by every job-storage read.
  BYTE storage[72] = {};
  storage[0] = 2;
  storage[4] = 1;
  if (device) zv::flatapi::SetData(device, 80, storage);
  return device;
}

// A text of n UTF-16 characters ends inside its field.
void ExpectTerminated(const BYTE* p, size_t nChars) {
  for (size_t i = 0; i < nChars; ++i)
    if (p[2 * i] == 0 && p[2 * i + 1] == 0) return;
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HANDLE device = OpenFuzzPrinter();
  if (!device || size < 5 || size > 0x40000) return 0;
  DWORD count = 0;
  std::memcpy(&count, data + 1, 4);
  const BYTE* value = data + 5;
  const DWORD cbValue = static_cast<DWORD>(size - 5);
  static const BYTE kNone = 0;
  if (data[0] & 1) {
    SetPrinterDataW(g_hPrinter, u"JtUBOXCount", REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4);
    SetPrinterDataW(g_hPrinter, u"JtUBOXData", REG_BINARY, cbValue ? value : &kNone, cbValue);
    std::vector<BYTE> list(4 + kBoxSize * kMaxRead, 0xCC);
    std::memcpy(list.data(), &kMaxRead, 4);
    if (zv::flatapi::GetData(device, 3006, list.data())) {
      DWORD n = 0;
      std::memcpy(&n, list.data(), 4);
      if (n > kMaxRead || n > count || n * kBoxSize > cbValue) std::abort();
      for (DWORD i = 0; i < n; ++i) {
        const BYTE* box = list.data() + 4 + i * kBoxSize;
        ExpectTerminated(box, 65);
        ExpectTerminated(box + 130, 129);
        if (box[388 + 4] != 0 || std::memchr(box + 393, 0, 17) == nullptr) std::abort();
      }
    }
    std::vector<BYTE> one(4 + kBoxSize, 0);
    one[0] = static_cast<BYTE>(count);
    zv::flatapi::GetData(device, 3007, one.data());
  } else {
    SetPrinterDataW(g_hPrinter, u"JobId", REG_SZ, cbValue ? value : &kNone, cbValue);
    BYTE storage[72] = {};
    if (zv::flatapi::GetData(device, 80, storage)) ExpectTerminated(storage + 6, 33);
  }
  zv::flatapi::GetLastError(device);
  return 0;
}
