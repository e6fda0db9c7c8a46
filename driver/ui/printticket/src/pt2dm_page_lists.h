// The page lists of page inserts and chapter pages: items separated by
// ",", tab or line feed, each a page or a range "a-b", parsed into a fixed
// array of pages in the order first met.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pt2dm {

enum class PageList : uint8_t {
  Insert,   // 50 pages of 2 to 65535, items cut to 9 characters
  Chapter,  // 100 pages of 2 to 999, items of 12 characters or more refused
};

inline constexpr size_t kInsertPages = 50;
inline constexpr size_t kChapterPages = 100;

// 0 for a valid page; 1 out of bounds with the normal lower bound (2), 2 out
// of bounds with the raised one (3, when the front cover is printed on both
// sides).
int CheckPage(PageList kind, int64_t page, bool bRaisedBound);

// Parses the text into pages (kInsertPages or kChapterPages entries): 0 when
// the list holds at least one page, 1 when it fails (every entry 0 then).
int ParsePageList(PageList kind, std::u16string_view text, bool bRaisedBound, int32_t* pPages);

}  // namespace pt2dm
