// The stored font substitution table ("JtFontSubW") as the font table
// dialog reads and writes it, over bytes of any size: the entries read are
// terminated within their 32 units and name only the model's device fonts
// (or none); the entries with a device font, stored again as the dialog's OK
// stores them, read back entry for entry; a value of no whole record gives
// no entry.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fdf/fdf_writer.h"
#include "framework/device_fonts.h"
#include "framework/font_sub_list.h"
#include "framework/printer_data.h"

namespace {

void Check(bool b) {
  if (!b) std::abort();
}

// Printer data whose values live in memory, with four device fonts.
class TablePrinterData : public CPrinterData {
 public:
  std::map<std::string, std::vector<BYTE>> values;
  CDeviceFonts fonts{nullptr};

  TablePrinterData() {
    fdf::File file;
    file.glyphSets = {fdf::AsciiGlyphSet()};
    for (const char16_t* face : {u"Helvetica", u"Courier", u"\xFF24\xFF26 Gothic", u"Garamond Condensed Extra Bold X"}) {
      fdf::Font f = fdf::Courier();
      f.recordFace = face;
      f.recordStyle = u"Regular";
      file.fonts.push_back(f);
    }
    const std::vector<uint8_t> bytes = fdf::Build(file, nullptr);
    auto* image = static_cast<BYTE*>(std::malloc(bytes.size()));
    if (image) {
      std::memcpy(image, bytes.data(), bytes.size());
      fonts.AdoptImage(image, static_cast<DWORD>(bytes.size()));
    }
  }
  CDeviceFonts* GetDeviceFonts() override { return &fonts; }
  bool GetPrinterRegData(LPCSTR name, LPVOID pData, LPDWORD pcb) override { return Read(name, pData, pcb); }
  bool GetUserReg(LPCSTR, LPVOID, LPDWORD pcb) override {
    if (pcb) *pcb = 0;
    return false;
  }
  bool SetPrinterRegData(LPCSTR name, DWORD, LPCVOID pData, DWORD cb) override {
    const BYTE* p = static_cast<const BYTE*>(pData);
    values[name].assign(p, p + cb);
    return true;
  }

 private:
  bool Read(LPCSTR name, LPVOID pData, LPDWORD pcb) {
    auto it = values.find(name);
    if (it == values.end()) {
      if (pcb) *pcb = 0;
      return false;
    }
    const DWORD have = pcb ? *pcb : 0;
    if (pcb) *pcb = static_cast<DWORD>(it->second.size());
    if (!pData || have < it->second.size()) return false;
    std::memcpy(pData, it->second.data(), it->second.size());
    return true;
  }
};

struct Item {
  std::u16string face;
  WORD device;
  bool operator==(const Item& o) const { return face == o.face && device == o.device; }
};

std::vector<Item> Read(CFontSubList& list) {
  DWORD n = 0;
  const FontSubEntry* p = list.GetFontSubData(&n, 0);
  std::vector<Item> out;
  Check(p || n == 0);
  for (DWORD i = 0; p && i < n; ++i) {
    size_t len = 0;
    while (len < kFontSubNameChars && p[i].szFaceName[len]) ++len;
    Check(len < kFontSubNameChars);  // terminated within its field
    Check(p[i].wDeviceFont <= list.GetDeviceFontCount() + 1);
    out.push_back({std::u16string(p[i].szFaceName, len), p[i].wDeviceFont});
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TablePrinterData* pd = new TablePrinterData;
  pd->values.clear();
  pd->values[kFontSubValueName].assign(data, data + size);
  CFontSubList list(pd);
  list.EnsureFontLists();
  const std::vector<Item> first = Read(list);
  if (size % 128 != 0 && size % 66 != 0) Check(first.empty());
  // Each device font an entry names is a listed one (the dialog shows it).
  const DWORD* numbers = list.GetDeviceFontNumbers();
  std::vector<FontSubEntry> kept;
  for (const Item& it : first) {
    if (it.device == 0) continue;
    bool listed = false;
    for (DWORD p = 1; numbers && p <= list.GetDeviceFontCount(); ++p) listed = listed || numbers[p] == it.device;
    Check(listed);
    FontSubEntry e{};
    std::memcpy(e.szFaceName, it.face.data(), it.face.size() * sizeof(char16_t));
    e.wDeviceFont = it.device;
    kept.push_back(e);
  }
  if (kept.empty()) return 0;
  Check(list.SetFontSubData(kept.data(), static_cast<DWORD>(kept.size())) == 0);
  Check(pd->values[kFontSubValueName].size() == kept.size() * sizeof(FontSubRecord));
  const std::vector<Item> again = Read(list);
  Check(again.size() == kept.size());
  for (size_t i = 0; i < kept.size(); ++i) Check(again[i] == (Item{std::u16string(kept[i].szFaceName), kept[i].wDeviceFont}));
  return 0;
}
