// The Quick Print customise dialog's choice over arbitrary items and a
// stored quick-print control list: up to 24 items of any positions, flags
// and ids; the stored ids (+956, 20 values) arranged on them as the page
// does for its own items, then the dialog's working copy, its shown rows
// and its OK. Nothing may loop long or read out of bounds; the rows are
// at most five distinct shown entries in position order; OK keeps every
// item (a permutation), puts the shown ones first in position order and
// stores only ids of items with a position, -1 behind them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "fuzz_input.h"
#include "uifeat/edit_quick_print_dlg.h"

namespace {

using uifeatfuzz::Take;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  size_t n = size;
  const size_t nItems = Take<BYTE>(p, n) % 25;
  DynamicGUIItemList items;
  std::set<const DynamicGUIItem*> before;
  for (size_t i = 0; i < nItems; ++i) {
    auto item = std::make_unique<DynamicGUIItem>();
    const BYTE flags = Take<BYTE>(p, n);
    item->nPosition = Take<INT>(p, n);
    item->nDefaultPosition = Take<INT>(p, n);
    item->bShown = flags & 1u;
    item->bAvailable = (flags >> 1) & 1u;
    item->uStringId = Take<WORD>(p, n);
    item->uId = Take<UINT>(p, n);
    item->uKind = flags >> 4;
    // Now and then a short position (the page's own range).
    if (flags & 4u) item->nPosition = static_cast<INT>(static_cast<BYTE>(item->nPosition) % 8) - 1;
    before.insert(item.get());
    items.push_back(std::move(item));
  }

  std::vector<QuickPrintEditEntry> entries;
  if (!CEditQuickPrintDlg::CopyEntries(items, &entries) || entries.size() != items.size()) std::abort();
  const std::vector<INT> rows = CEditQuickPrintDlg::ChooseShownRows(&entries);
  if (rows.size() > static_cast<size_t>(CEditQuickPrintDlg::kMaxShown)) std::abort();
  std::set<INT> seen;
  INT last = -1;
  for (INT r : rows) {
    if (r < 0 || static_cast<size_t>(r) >= entries.size() || !seen.insert(r).second) std::abort();
    const QuickPrintEditEntry& e = entries[static_cast<size_t>(r)];
    if (!e.bShown || e.nPosition <= last) std::abort();
    last = e.nPosition;
  }

  SHORT ids[CEditQuickPrintDlg::kStoredIds];
  CEditQuickPrintDlg::WriteChoice(entries, &items, ids);
  std::set<const DynamicGUIItem*> after;
  for (const auto& item : items) after.insert(item.get());
  if (after != before || items.size() != nItems) std::abort();
  // The stored ids: those of the first items, up to the first without a
  // position; -1 behind.
  size_t k = 0;
  while (k < items.size() && k < 20 && items[k]->nPosition != -1) {
    if (ids[k] != static_cast<SHORT>(items[k]->uId & 0xFFFF)) std::abort();
    ++k;
  }
  for (size_t i = k; i < 20; ++i)
    if (ids[i] != -1) std::abort();
  // When only shown items have positions, the shown ones are in position
  // order (a hidden item that kept a position stays where it was and may
  // stand between them).
  bool bOnlyShownPlaced = true;
  for (const auto& item : items)
    if (!item->bShown && item->nPosition != -1) bOnlyShownPlaced = false;
  if (!bOnlyShownPlaced) return 0;
  INT prev = -1;
  bool bFirst = true;
  for (const auto& item : items) {
    if (item->nPosition == -1) break;
    if (!item->bShown) continue;
    if (!bFirst && item->nPosition < prev) std::abort();
    prev = item->nPosition;
    bFirst = false;
  }
  return 0;
}
