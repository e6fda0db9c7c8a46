// Arbitrary text as the page list of page inserts and chapter pages: the
// parser stays inside its 50 or 100 pages, every page it keeps lies within
// the list's bounds and appears once, and a failed list leaves no page.
//
// Input: one flag byte (bit 0 chapter list, bit 1 raised lower bound), then
// the text, one byte per character, at most 4096 characters.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pt2dm_page_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4097) return 0;
  const bool chapter = (data[0] & 1) != 0, raised = (data[0] & 2) != 0;
  std::u16string text;
  for (size_t i = 1; i < size; ++i) text += static_cast<char16_t>(data[i]);
  const auto kind = chapter ? pt2dm::PageList::Chapter : pt2dm::PageList::Insert;
  const size_t capacity = chapter ? pt2dm::kChapterPages : pt2dm::kInsertPages;
  // One entry beyond the list: the parser must never write it.
  int32_t pages[pt2dm::kChapterPages + 1];
  pages[capacity] = 0x5A5A5A5A;
  const int result = pt2dm::ParsePageList(kind, text, raised, pages);
  if (pages[capacity] != 0x5A5A5A5A) std::abort();
  size_t count = 0;
  while (count < capacity && pages[count] != 0) ++count;
  if ((result == 0) != (count > 0)) std::abort();
  for (size_t i = 0; i < capacity; ++i) {
    if (i >= count) {
      if (pages[i] != 0) std::abort();
      continue;
    }
    if (pt2dm::CheckPage(kind, pages[i], raised) != 0) std::abort();
    for (size_t j = 0; j < i; ++j)
      if (pages[j] == pages[i]) std::abort();
  }
  return 0;
}
