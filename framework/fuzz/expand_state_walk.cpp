// An arbitrary settings tree and arbitrary per-user values under its key:
// the expand-state walk loads the stored states and saves them back, with
// write denials at chosen keys. No path may pass 255 characters, no walk
// 32 levels of groups; values of other types or sizes must be ignored.
//
// Input: a stream of records. Node: 0x00-0x7F (kind = b % 3: a new top
// group, a child of the last node, a sibling of the last node; state b / 3 %
// 4), then a name length and that many name bytes (folded onto "a"-"d" and
// "\" so names repeat and nest). Value: 0x80-0xFF (a registry value under a
// key of the last path made: type b % 4, length, bytes).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "framework/ui/tree_list.h"
#include "platform/registry.h"

namespace {

class FuzzPrinterData final : public CPrinterData {
 public:
  LPCWSTR GetPrinterName() override { return u"\\\\srv\\Fuzz Laser"; }
};

constexpr char16_t kRoot[] = u"SOFTWARE\\Morvade Quel";
constexpr char16_t kBase[] = u"SOFTWARE\\Morvade Quel\\,,srv,Fuzz Laser\\Display";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzPrinterData printerData;
  RegDeleteTreeW(HKEY_CURRENT_USER, kRoot);
  zv::registry::ClearDenials();
  CTreeList list;
  TreeListNode* last = nullptr;
  std::u16string path = kBase;
  size_t i = 0;
  int nodes = 0;
  while (i < size && nodes < 400) {
    const uint8_t b = data[i++];
    const size_t n = i < size ? data[i++] % 48 : 0;
    std::u16string name;
    for (size_t k = 0; k < n && i < size; ++k, ++i) {
      const uint8_t c = data[i] % 6;
      name.push_back(c == 5 ? u'\\' : static_cast<char16_t>(u'a' + c % 4));
    }
    if (b < 0x80) {
      const int kind = b % 3;
      const INT state = (b / 3) % 4;
      TreeListNode* parent = nullptr;
      if (kind == 1) {
        parent = last;
      } else if (kind == 2 && last) {
        // A sibling: its parent is not kept; a top node then.
        parent = nullptr;
      }
      TreeListNode* node = list.Insert(parent, name.c_str(), u"v", state, 0);
      if (!node) std::abort();
      last = node;
      ++nodes;
      if (kind == 1) path += u"\\" + name;
    } else {
      const DWORD types[] = {REG_DWORD, REG_SZ, REG_BINARY, REG_QWORD};
      const DWORD type = types[b % 4];
      std::vector<BYTE> bytes;
      const size_t cb = i < size ? data[i++] % 12 : 0;
      for (size_t k = 0; k < cb && i < size; ++k) bytes.push_back(data[i++]);
      if (path.size() <= 300) {
        HKEY h = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) ==
            ERROR_SUCCESS) {
          RegSetValueExW(h, name.c_str(), 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
          RegCloseKey(h);
        }
      }
      if (b & 0x40) zv::registry::DenyAccess(HKEY_CURRENT_USER, path, true);
    }
  }
  CTreeList::LoadExpandState(list.GetHead(), &printerData, u"Display");
  for (TreeListNode* p = list.GetHead(); p; p = p->pNext) {
    if (p->szName[TreeListNode::kTextChars - 1] != 0) std::abort();
  }
  CTreeList::SaveExpandState(list.GetHead(), &printerData, u"Display");
  (void)CTreeList::FindItem(list.GetHead(), u"a", (size & 1) != 0);
  zv::registry::ClearDenials();
  return 0;
}
