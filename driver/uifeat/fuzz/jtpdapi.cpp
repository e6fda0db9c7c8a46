// Drives the flat settings interface with arbitrary feature ids and records on
// an opened printer. Input: a 32-bit feature id, one byte choosing Set or Get
// (bit 0), a null record (bit 1) and, for the model-table, login and identity
// ids, unterminated texts (bit 2), then the record's bytes. The record buffer
// is larger than any feature's record and zero past the input; for the
// model-table, login and identity ids it is exactly as large as the largest
// record they read or fill on the test model, so any read or write past it
// shows under AddressSanitizer, and with bit 2 it holds no zero byte past the
// input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "framework/private_block.h"
#include "framework/settings/flat_api.h"
#include "fuzz_printer.h"
#include "platform/devmode.h"
#include "platform/spooler.h"

namespace {

constexpr char16_t kDriver[] = u"Morvade FZ-1 DN";
constexpr char16_t kPrinter[] = u"Fuzz Laser";
constexpr size_t kRecordBytes = 64 * 1024;

// Installs the printer once.
bool InstallFuzzPrinterOnce() {
  HANDLE h = zv::fuzz::InstallFuzzPrinter(kDriver, kPrinter);
  if (!h) return false;
  ClosePrinter(h);
  return true;
}

// Ids whose records the exact-size buffer serves.
bool IsSizedId(int32_t id) {
  return (id >= 1001 && id <= 1014 && id != 1011) || id == 3100 || id == 3111 || (id >= 3134 && id <= 3136) ||
         (id >= 3200 && id <= 3203);
}

// The largest record of those ids on the test model: its tables by their
// counts, the model header, the language list, the texts.
size_t SizedRecordBytes(HANDLE device) {
  std::vector<uint32_t> slot(64, 0);
  auto count = [&](int32_t id) {
    const int32_t n = zv::flatapi::GetData(device, id, slot.data());
    return n > 0 ? static_cast<size_t>(n) : 0;
  };
  const size_t candidates[] = {count(1001) * 16, count(1003) * 20, count(1012) * 48, 438, 4 + 25 * 8, 514, 260, 4 + 129 + 1 + 65};
  size_t largest = 0;
  for (size_t c : candidates) largest = c > largest ? c : largest;
  return largest;
}

}  // namespace

// Each input gets a device of its own, opened from the stored settings and
// closed after its call: what one input set (its change log, its queued
// registry entries) neither reaches the next input nor piles up.
class Device {
 public:
  Device() : handle_(zv::flatapi::OpenDeviceByName(kPrinter, 124)) {}
  ~Device() {
    if (handle_) zv::flatapi::CloseDevice(handle_);
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = InstallFuzzPrinterOnce();
  static std::vector<uint32_t> record(kRecordBytes / 4);
  if (size < 5 || !installed) return 0;
  const Device owner;
  const HANDLE device = owner.get();
  int32_t id;
  std::memcpy(&id, data, 4);
  const bool set = data[4] & 1;
  std::memset(record.data(), 0, kRecordBytes);
  const size_t n = size - 5 < kRecordBytes ? size - 5 : kRecordBytes;
  std::memcpy(record.data(), data + 5, n);
  void* pRecord = (data[4] & 2) ? nullptr : record.data();
  // The index-tab record states its entries' room (16 bytes, then 1700 an
  // entry); a caller never states more than it has.
  if (pRecord && id == 12) {
    int32_t count;
    std::memcpy(&count, reinterpret_cast<const uint8_t*>(record.data()) + 12, 4);
    const int32_t room = static_cast<int32_t>((kRecordBytes - 16) / 1700);
    count = count < room ? count : room;
    std::memcpy(reinterpret_cast<uint8_t*>(record.data()) + 12, &count, 4);
  }
  std::vector<uint8_t> sized;
  if (pRecord && IsSizedId(id)) {
    static const size_t sizedBytes = SizedRecordBytes(device);
    sized.assign(n > sizedBytes ? n : sizedBytes, (data[4] & 4) ? 0x41 : 0);
    std::memcpy(sized.data(), data + 5, n);
    // A caller states the room it gives; it never states more than it has.
    if (id == 1008 && sized.size() >= 12) {
      uint32_t capacity;
      std::memcpy(&capacity, sized.data() + 8, 4);
      const uint32_t room = static_cast<uint32_t>((sized.size() - 12) / 2);
      capacity = capacity < room ? capacity : room;
      std::memcpy(sized.data() + 8, &capacity, 4);
    }
    if (id == 1014 && sized.size() >= 4) {
      int32_t capacity;
      std::memcpy(&capacity, sized.data(), 4);
      const int32_t room = static_cast<int32_t>((sized.size() - 4) / 8);
      capacity = capacity < room ? capacity : room;
      std::memcpy(sized.data(), &capacity, 4);
    }
    pRecord = sized.data();
  }
  // The lists a caller hands over hold the entries their count names.
  if (pRecord == record.data() && (id == 3006 || id == 3115 || id == 3116 || id == 3404)) {
    const uint32_t entry = id == 3006 ? 414 : id == 3115 ? 96 : id == 3116 ? 528 : 4;
    const uint32_t room = static_cast<uint32_t>((kRecordBytes - 4) / entry);
    if (record[0] > room) record[0] = room;
  }
  if (set)
    zv::flatapi::SetData(device, id, pRecord);
  else
    zv::flatapi::GetData(device, id, pRecord);
  zv::flatapi::GetLastError(device);
  return 0;
}
