// Arbitrary page-box text through the index-tab page lists' strict parser
// and lenient reader: at most 50 pages, none repeated, every page in range
// (the strict parser's accepted lists within its limits), and the sort
// keeps the pages.
//
// Input: byte 0 bit 0 the cover rule; the rest is the text (cut at a zero).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "indextab/tab_page_list.h"

namespace {

using zv::indextab::kTabPageSlots;

// The pages up to the first 0 and no non-zero page after it; none twice.
int CheckList(const WORD (&pages)[kTabPageSlots], WORD wLow) {
  int n = 0;
  while (n < kTabPageSlots && pages[n]) ++n;
  for (int i = n; i < kTabPageSlots; ++i)
    if (pages[i]) __builtin_trap();
  for (int i = 0; i < n; ++i) {
    if (pages[i] < wLow) __builtin_trap();
    for (int k = 0; k < i; ++k)
      if (pages[k] == pages[i]) __builtin_trap();
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool bCover = (data[0] & 1) != 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.substr(0, text.find('\0'));
  WORD pages[kTabPageSlots];
  std::fill(pages, pages + kTabPageSlots, WORD{0xFFFF});
  const INT r = zv::indextab::ParsePageListText(text.c_str(), bCover, pages);
  if (r != 0 && r != 1 && r != 2 && r != 3 && r != 4 && r != 6) __builtin_trap();
  if (r == 0) {
    if (CheckList(pages, bCover ? 3 : 2) == 0) __builtin_trap();
    WORD sorted[kTabPageSlots];
    std::copy(pages, pages + kTabPageSlots, sorted);
    zv::indextab::SortPageList(sorted);
    if (!std::is_sorted(sorted, sorted + CheckList(sorted, 2))) __builtin_trap();
  }
  bool bOverflow = false;
  INT nCount = -1;
  const INT lenient = zv::indextab::ReadPageListText(text.c_str(), bCover, pages, &bOverflow, &nCount);
  if (lenient != 0 && lenient != 1) __builtin_trap();
  if (CheckList(pages, 1) != nCount) __builtin_trap();
  return 0;
}
