// Arbitrary printer-data values (any names, types and sizes) in the driver
// data of a printer and in a settings set, through saving, restoring,
// loading and exporting the set. The current DEVMODE lies in a buffer of
// exactly its size; a load keeps its sizes.
//
// Input: a flags byte (bit 0 prefixed form, bit 1 the values go into the
// set rather than the driver data), then values, each: a name length byte
// and the name, a type byte, a 16-bit data length and the data.
//
// The values are stored through one key handle in one store transaction:
// the store then writes its log once per input rather than twice per value,
// and the code under test reads the same stored values as before.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/transaction.h"

namespace {

constexpr char16_t kDriver[] = u"Morvade FZ-2 DN";
constexpr char16_t kPrinter[] = u"Sets Laser";
constexpr char16_t kDriverData[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Sets Laser\\PrinterDriverData";

bool MakePrinter() {
  return zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"FZ2.XML", u"VQUU84RE.DLL", {}) &&
         zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:");
}

class CFuzzPrinterData : public CPrinterData {
 public:
  DWORD NotifyPrivateDataChanged() override { return 0; }
};

// The driver data (or the set under it) holds just the input's values.
void StoreValues(const uint8_t* data, size_t size, const std::u16string& key) {
  zv::state::StoreTransaction transaction;
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kDriverData);
  HKEY h = nullptr;  // made with the first value, as each value's write would
  size_t at = 1;
  while (at < size) {
    const size_t cchName = data[at++];
    if (at + cchName + 3 > size) break;
    std::u16string name;
    for (size_t i = 0; i < cchName; ++i) name += static_cast<char16_t>(data[at + i]);
    at += cchName;
    const DWORD type = data[at++];
    DWORD cb = data[at] | (data[at + 1] << 8);
    at += 2;
    if (cb > size - at) cb = static_cast<DWORD>(size - at);
    if (!h && RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr) != ERROR_SUCCESS)
      h = nullptr;
    if (h) RegSetValueExW(h, name.c_str(), 0, type, data + at, cb);
    at += cb;
  }
  if (h) RegCloseKey(h);
  // A transaction that did not begin has had each value written on its own.
  if (transaction.Status() == ERROR_SUCCESS && transaction.Commit() != ERROR_SUCCESS) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool bReady = MakePrinter();
  if (!bReady) std::abort();
  if (size < 1 || size > 64 * 1024) return 0;
  const bool bPrefixed = data[0] & 1;
  const std::u16string key = std::u16string(kDriverData) + ((data[0] & 2) ? u"\\S" : u"");
  StoreValues(data, size, key);

  CFuzzPrinterData pd;
  if (!pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false)) std::abort();
  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDm = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDm->dmSpecVersion = 0x401;
  pDm->dmSize = kDevModeWPublicSize;
  pDm->dmDriverExtra = kPrivateAreaSize;
  if (!pd.SetCurrentDevModeWForTest(devmode.data(), devmode.size())) std::abort();
  pd.SaveSettingsValues(HKEY_LOCAL_MACHINE, bPrefixed ? "_S_" : "S", bPrefixed);
  pd.RestoreSettingsValues(HKEY_LOCAL_MACHINE, "S", bPrefixed);
  pd.LoadSettingsDevMode(HKEY_LOCAL_MACHINE, "S", bPrefixed);
  const DEVMODEW* pCurrent = pd.GetDevModeW();
  if (!pCurrent || pCurrent->dmSize != kDevModeWPublicSize || pCurrent->dmDriverExtra != kPrivateAreaSize)
    std::abort();
  pd.ExportSettingsToFile(HKEY_LOCAL_MACHINE, "S", 1, "fuzz", "C:\\settings_set_values.txt");
  pd.DeleteSavedSettings(HKEY_LOCAL_MACHINE, "S", bPrefixed);
  return 0;
}
