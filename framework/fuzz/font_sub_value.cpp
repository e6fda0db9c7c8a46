// Arbitrary stored "JtFontSubW" values through the font substitution list.
// Input: one byte (bit 0: the value lies in the per-user store instead of
// printer data), then the value, kept in a buffer of exactly its size. The
// model has no device fonts, so every entry read has no device font. A value
// of 128-byte records, or else of 66-byte entries, gives one entry per item
// with a terminated face name of at most 31 characters; any other size gives
// none. Writing the entries stores 128-byte records that read back to the
// same entries.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/device_fonts.h"
#include "framework/font_sub_list.h"
#include "framework/printer_data.h"

namespace {

class FuzzPrinterData : public CPrinterData {
 public:
  std::map<std::string, std::vector<BYTE>> printer, user;
  CDeviceFonts fonts{nullptr};

  static bool Get(const std::map<std::string, std::vector<BYTE>>& store, LPCSTR pszName, LPVOID pData,
                  LPDWORD pcb) {
    auto it = store.find(pszName);
    if (it == store.end()) {
      *pcb = 0;
      return false;
    }
    const DWORD cb = static_cast<DWORD>(it->second.size());
    const bool fits = pData && *pcb >= cb;
    if (fits && cb) std::memcpy(pData, it->second.data(), cb);
    *pcb = cb;
    return fits || (!pData && cb == 0);
  }
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override { return Get(printer, pszName, pData, pcb); }
  bool GetUserReg(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override { return Get(user, pszName, pData, pcb); }
  bool SetPrinterRegData(LPCSTR pszName, DWORD, LPCVOID pData, DWORD cb) override {
    const BYTE* p = static_cast<const BYTE*>(pData);
    printer[pszName].assign(p, p + cb);
    return true;
  }
  bool SetUserReg(LPCSTR, LPCVOID, DWORD, DWORD) override { return false; }
  CDeviceFonts* GetDeviceFonts() override { return &fonts; }
  PRINTER_SETUP* GetPrinterSetup() override { return nullptr; }
  ModelDataRecord* GetModelHeader() override { return nullptr; }
  ModelDataRecord* GetMDRecord(WORD, WORD) override { return nullptr; }
};

size_t NameLength(const FontSubEntry& e) {
  size_t n = 0;
  while (n < kFontSubNameChars && e.szFaceName[n]) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size - 1 > 0x100000) return 0;
  const bool bUser = (data[0] & 1u) != 0;
  const size_t cb = size - 1;
  FuzzPrinterData pd;
  (bUser ? pd.user : pd.printer)[kFontSubValueName].assign(data + 1, data + size);

  // The value read in place, from a buffer of exactly its size.
  std::unique_ptr<BYTE[]> copy(new BYTE[cb ? cb : 1]);
  if (cb) std::memcpy(copy.get(), data + 1, cb);
  const CFontSubValue value(copy.get(), cb);
  size_t expected = 0;
  if (cb % 128 == 0) expected = cb / 128;
  else if (cb % 66 == 0) expected = cb / 66;
  if (value.GetCount() != expected) std::abort();
  for (size_t i = 0; i < value.GetCount(); ++i)
    if (value.GetFaceName(i).size() > kFontSubNameChars || value.GetDeviceFontName(i).size() > kFontSubNameChars)
      std::abort();

  CFontSubList list(&pd);
  DWORD cEntries = 12345;
  const FontSubEntry* pTable = list.GetFontSubData(&cEntries, 0);
  if (cEntries != expected || (pTable == nullptr) != (expected == 0)) std::abort();
  std::vector<FontSubEntry> entries(pTable, pTable + cEntries);
  for (const FontSubEntry& e : entries) {
    if (NameLength(e) >= kFontSubNameChars || e.wDeviceFont != 0) std::abort();
  }
  if (entries.empty()) return 0;

  // Written back as records, the entries read the same.
  if (list.SetFontSubData(entries.data(), static_cast<DWORD>(entries.size())) != 0) std::abort();
  if (pd.printer[kFontSubValueName].size() != entries.size() * sizeof(FontSubRecord)) std::abort();
  pd.user.clear();
  DWORD cAgain = 0;
  const FontSubEntry* pAgain = list.GetFontSubData(&cAgain, 0);
  if (cAgain != entries.size() || !pAgain) std::abort();
  for (DWORD i = 0; i < cAgain; ++i)
    if (std::memcmp(pAgain[i].szFaceName, entries[i].szFaceName, sizeof(entries[i].szFaceName)) != 0) std::abort();
  return 0;
}
