// Arbitrary bytes as a GUI description: through the loader's in-memory path
// (the one the resource takes), the walk into items and the arrangement of
// the items by an arbitrary stored order. Whatever the input, no list holds
// more than the list bound, no walk goes deeper than the nesting bound, names
// stay terminated, and the arrangement keeps every item exactly once with
// positions -1 or a stored place.
//
// Input: 40 bytes of stored ids (20 little-endian 16-bit values), one byte of
// device flags (bit 0 colour, 1 duplex option, 2 staple, 3 punch), then the
// description's bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "fuzz_input.h"
#include "framework/pdmain.h"
#include "uifeat/quick_print_items.h"
#include "uifeat/xml_gui.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckList(const DynamicGUIItemList& list, int depth) {
  Check(list.size() <= CXMLGUIParser::kMaxListItems);
  Check(depth <= CXMLGUIParser::kMaxGroupDepth || list.empty());
  for (const auto& item : list) {
    Check(item != nullptr);
    Check(std::memchr(item->szName, 0, sizeof(item->szName)) != nullptr ||
          item->szName[DynamicGUIItem::kNameChars - 1] == 0);
    Check(item->uKind >= kGuiGroupBox && item->uKind <= kGuiText);
    Check(item->uKind == kGuiGroupBox || item->children.empty());
    CheckList(item->children, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20) + 41) return 0;
  PDMAIN main;
  std::memset(&main, 0, sizeof(main));
  for (SHORT& id : main.QuickPrintControlIds) id = uifeatfuzz::Take<SHORT>(data, size);
  const uint8_t flags = uifeatfuzz::Take<uint8_t>(data, size);

  auto loader = std::make_unique<CXMLGUIHandler>();
  const HRESULT hr = loader->LoadXMLFromMemory(data, static_cast<DWORD>(size));
  Check(hr == S_OK ? loader->GetDocument() != nullptr : loader->GetDocument() == nullptr);

  QuickPrintDevice device;
  device.bColourUsable = flags & 1;
  device.dwModelFlags190 = (flags & 2) ? (1u << 8) : 0;
  device.bAnyTrayStaples = device.bInstalledTrayStaples = (flags & 4) != 0;
  device.bPunchModel = device.bInstalledTrayPunches = (flags & 8) != 0;

  CQuickPrintItemControls controls;
  controls.Bind(nullptr, nullptr, nullptr, &main, 0x0409, device);
  controls.BuildWith(std::move(loader));
  CheckList(controls.Items(), 1);

  std::set<const DynamicGUIItem*> seen;
  for (const auto& item : controls.Items()) {
    Check(seen.insert(item.get()).second);
    Check(item->nPosition >= -1 && item->nPosition < CQuickPrintItemControls::kStoredIds);
    Check(item->bShown == 0 || item->bAvailable == 1);
  }
  BYTE shown[24];
  controls.GetShownItems(shown, sizeof(shown));
  controls.NoItemShown();
  return 0;
}
