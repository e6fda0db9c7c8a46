// The favourite printer store over a key tree of any names and values:
// loaded, saved, loaded and saved again; nothing loaded passes its limits,
// and the second and third loads agree item for item (when no value holds
// a tag of its own: the record text has no escaping).
//
// Input: sub-keys, each one byte of name length and the name (bytes
// widened), one byte of value count, then per value one byte of name
// length and the name, one byte of type (bit 0: REG_DWORD, else REG_SZ),
// two bytes of data length (little endian) and the data. The tree is
// stored in one store transaction (one write of the store's log per input
// rather than one per key and value); the code under test reads it as
// before.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/transaction.h"
#include "ui/favorite_store.h"

namespace {

class FuzzPd final : public CPrinterData {
 public:
  LPCWSTR GetFullPrinterName() override { return u"Fuzz Printer"; }
  LPSTR ConvertPrinterNameToRegPrinterNameA(LPSTR pszPrinterName) override { return pszPrinterName; }
  bool DeleteKey(HKEY hRoot, LPCSTR pszKeyPath) override {
    if (!pszKeyPath) return false;
    return RegDeleteTreeW(hRoot, zv::Utf8ToUtf16(pszKeyPath).c_str()) == ERROR_SUCCESS;
  }
};

struct Reader {
  const uint8_t* data;
  size_t size, at = 0;
  bool Byte(uint8_t* b) {
    if (at >= size) return false;
    *b = data[at++];
    return true;
  }
  std::u16string Text(size_t n) {
    std::u16string s;
    for (; n && at < size; --n) s.push_back(static_cast<char16_t>(data[at++]));
    return s;
  }
};

void Check(const zv::selection::FavoriteTree& t) {
  for (const auto& i : t.items) {
    if (i.bPrinter && (i.record.size() > zv::selection::kMaxRecordChars || !i.children.empty())) __builtin_trap();
    for (const auto& c : i.children)
      if (!c.bPrinter || c.record.size() > zv::selection::kMaxRecordChars) __builtin_trap();
  }
}

bool Same(const zv::selection::FavoriteTree& a, const zv::selection::FavoriteTree& b) {
  if (a.items.size() != b.items.size()) return false;
  for (size_t i = 0; i < a.items.size(); ++i) {
    const auto &x = a.items[i], &y = b.items[i];
    if (x.label != y.label || x.bPrinter != y.bPrinter || x.record != y.record ||
        x.children.size() != y.children.size())
      return false;
    for (size_t j = 0; j < x.children.size(); ++j)
      if (x.children[j].label != y.children[j].label || x.children[j].record != y.children[j].record) return false;
  }
  return true;
}

// The key tree of the input, alone under the favourites key.
void StoreTree(const uint8_t* data, size_t size, const std::u16string& path) {
  zv::state::StoreTransaction transaction;
  RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
  Reader r{data, size};
  uint8_t n = 0;
  int keys = 0;
  while (keys++ < 8 && r.Byte(&n)) {
    std::u16string name = r.Text(n);
    for (char16_t& c : name)
      if (c == 0) c = u'_';
    if (name.empty()) name.push_back(u'k');
    HKEY h = nullptr;
    std::u16string full = path;
    full.push_back(u'\\');
    full.append(name);
    if (RegCreateKeyExW(HKEY_CURRENT_USER, full.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                        nullptr) != ERROR_SUCCESS)
      break;
    uint8_t values = 0;
    r.Byte(&values);
    for (int v = 0; v < (values & 15); ++v) {
      uint8_t nl = 0, type = 0, l0 = 0, l1 = 0;
      if (!r.Byte(&nl)) break;
      const std::u16string vname = r.Text(nl);
      if (!r.Byte(&type) || !r.Byte(&l0) || !r.Byte(&l1)) break;
      const size_t len = std::min<size_t>(l0 | (l1 << 8), r.size - r.at);
      const BYTE* p = data + r.at;
      r.at += len;
      RegSetValueExW(h, vname.c_str(), 0, (type & 1) ? REG_DWORD : REG_SZ, p, static_cast<DWORD>(len));
    }
    RegCloseKey(h);
  }
  // A transaction that did not begin has had each write made on its own.
  if (transaction.Status() == ERROR_SUCCESS && transaction.Commit() != ERROR_SUCCESS) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zv::selection;
  FuzzPd pd;
  const std::u16string path = FavoritesKeyPath(&pd);
  StoreTree(data, size, path);
  FavoriteTree first;
  LoadFavorites(&pd, &first);
  Check(first);
  SaveFavorites(&pd, &first, true);
  FavoriteTree second;
  LoadFavorites(&pd, &second);
  Check(second);
  SaveFavorites(&pd, &second, true);
  FavoriteTree third;
  LoadFavorites(&pd, &third);
  // Records whose values hold no tags of their own come back unchanged.
  bool clean = true;
  for (const auto& i : second.items) {
    auto ok = [](const FavoriteItem& p) {
      return MakeRecordText(GetElement(p.record, u"NickName"), DeviceFromRecord(p.record)) == p.record;
    };
    if (i.bPrinter) clean = clean && ok(i);
    for (const auto& c : i.children) clean = clean && ok(c);
  }
  if (clean && !Same(second, third)) __builtin_trap();
  RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
  return 0;
}
