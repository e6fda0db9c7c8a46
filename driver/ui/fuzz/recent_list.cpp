// The recent printer list read from stored bytes of any size, a device
// added at its head and the list written and read back.
//
// Input: bytes 0-3 the stored count (little endian), byte 4 bit 0 whether
// the last-known printer is given; then the stored list's bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "ui/recent_list.h"

namespace {

// Printer data kept in a map, so the values SaveRecentList stores are the ones the second
// ReadRecentList gets back.
class FuzzPd final : public CPrinterData {
 public:
  std::map<std::string, std::vector<BYTE>> values;

  bool GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) override {
    auto it = values.find(pszValueName ? pszValueName : "");
    if (it == values.end()) {
      if (pcbData) *pcbData = 0;
      return false;
    }
    const DWORD cb = static_cast<DWORD>(it->second.size());
    // A null pcbData counts as no room, so a non-empty value then fails.
    const DWORD room = pcbData ? *pcbData : 0;
    // The full size is reported before the room check, so a caller whose buffer is missing or too
    // small still learns how much to allocate.
    if (pcbData) *pcbData = cb;
    if (!pData || room < cb) return false;
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (cb) std::memcpy(pData, it->second.data(), cb);
    return true;
  }
  bool SetPrinterRegData(LPCSTR pszValueName, DWORD, LPCVOID pData, DWORD cbData) override {
    const BYTE* p = static_cast<const BYTE*>(pData);
    values[pszValueName].assign(p, p + cbData);
    return true;
  }
  bool DeletePrinterRegData(LPCSTR pszValueName) override { return values.erase(pszValueName) > 0; }
  LPCWSTR GetDriverName() override { return u"Morvade Universal Driver"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zv::selection;
  if (size < 5) return 0;
  FuzzPd pd;
  std::vector<BYTE> count(data, data + 4);
  // The count is stored apart from the list bytes and may claim far more entries than they hold.
  pd.values[kRecentCountValue] = count;
  pd.values[kRecentDataValue].assign(data + 5, data + size);
  if (data[4] & 1) {
    const std::u16string port = u"IP_10.0.0.1";
    const BYTE* p = reinterpret_cast<const BYTE*>(port.c_str());
    // The size is in bytes and takes in the terminator: 11 characters give (11 + 1) * 2 = 24.
    pd.values[kLastKnownPortValue].assign(p, p + (port.size() + 1) * 2);
    // The name reuses the list's own bytes, at most 700 of them, with no terminator added.
    pd.values[kLastKnownNameValue].assign(data + 5, data + std::min<size_t>(size, 5 + 700));
  }
  RecentList list;
  ReadRecentList(&pd, &list);
  // Bit 1 of byte 4 chooses the last argument, independently of bit 0.
  SeedFromLastKnown(&pd, &list, (data[4] & 2) != 0);
  if (list.entries.size() > kMaxRecentEntries) __builtin_trap();
  for (const DeviceEntry& e : list.entries)
    if (e.address.size() > kFieldChars || e.model.size() > kFieldChars || e.portName.size() > kFieldChars ||
        !e.status.empty())
      __builtin_trap();
  DeviceEntry added;
  added.address = u"10.1.2.3";
  // Copying the last entry's host name and serial makes the new device share them with one already
  // listed.
  added.hostName = list.entries.empty() ? u"" : list.entries.back().hostName;
  added.serial = list.entries.empty() ? u"" : list.entries.back().serial;
  AddRecentEntry(&list, added);
  // The count is raised here, before saving, because the check after the second read derives the
  // expected number of entries from it.
  ++list.count;
  SaveRecentList(&pd, list);
  RecentList back;
  ReadRecentList(&pd, &back);
  if (back.entries.size() != std::min<size_t>(list.count, kMaxRecentEntries)) __builtin_trap();
  for (size_t i = 0; i < back.entries.size() && i < list.entries.size(); ++i)
    if (back.entries[i].address != list.entries[i].address || back.entries[i].serial != list.entries[i].serial)
      __builtin_trap();
  return 0;
}
