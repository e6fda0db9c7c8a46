// PrintTicket readers of covers, page inserts and their page list, chapter
// pages and their page list, transparency interleaving, job separation, and
// the page order and border of N-up printing.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "framework/pdmain.h"
#include "pt2dm.h"
#include "pt2dm_page_lists.h"
#include "pt2dm_reader_support.h"
#include "pt_xml_handler.h"

using namespace pt2dm;
using zv::com::ComPtr;

// ---- Page lists ---------------------------------------------------------------------

namespace pt2dm {

// Returns 0 for a page within the bounds, otherwise a code for the lower bound in force: 2 when it
// is raised, 1 when it is not. The code does not tell too low from too high: with the raised
// bound, page 2 and page 70000 both give 2.
int CheckPage(PageList kind, int64_t page, bool bRaisedBound) {
  // 65535 is the largest value a WORD holds, so an accepted page survives the narrowing in
  // ReadPageListInto.
  const int64_t upper = kind == PageList::Insert ? 65535 : 999;
  const int64_t lower = bRaisedBound ? 3 : 2;
  if (page >= lower && page <= upper) return 0;
  return bRaisedBound ? 2 : 1;
}

namespace {

// A space does not separate items: "4, 7" splits into "4" and " 7", and ReadNumber skips the
// leading space.
bool IsItemSeparator(char c) { return c == ',' || c == '\t' || c == '\n'; }
bool IsNumberSeparator(char c) { return c == '-' || c == '\t' || c == '\n'; }

// A decimal integer as the page lists write it: white space, a sign, digits
// (0 without digits). Saturates far outside every page bound instead of
// overflowing.
int64_t ReadNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  // Once v reaches 1000000000000, further digits are consumed but no longer added, so v cannot
  // overflow.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    if (v < 1000000000000LL) v = v * 10 + (s[i] - '0');
  return negative ? -v : v;
}

bool Contains(const int32_t* pages, size_t count, int64_t page) {
  for (size_t i = 0; i < count; ++i)
    if (pages[i] == page) return true;
  return false;
}

}  // namespace

namespace {

// Appends the pages in the order written, without repeats: "5,3-4,5" gives 5, 3, 4. The first bad
// item ends the parse with 1 and leaves the pages found so far in pPages; ParsePageList clears
// them.
int ParseInto(PageList kind, std::u16string_view text, bool bRaisedBound, int32_t* pPages) {
  const size_t capacity = kind == PageList::Insert ? kInsertPages : kChapterPages;
  if (text.empty()) return 1;
  std::string narrow(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) narrow[i] = static_cast<char>(text[i] & 0xFF);

  // count is the number of pages stored, items the number of non-empty items read; a repeated item
  // raises only items.
  size_t count = 0, items = 0;
  size_t pos = 0;
  while (pos < narrow.size()) {
    size_t end = pos;
    while (end < narrow.size() && !IsItemSeparator(narrow[end])) ++end;
    std::string_view item(narrow.data() + pos, end - pos);
    pos = end + 1;
    // Doubled and trailing separators are skipped: "3,,5," holds two items.
    if (item.empty()) continue;
    if (++items > capacity) return 1;
    if (kind == PageList::Insert) {
      // Long items are treated by kind: an insert item is cut to its first 9 characters, a chapter
      // item of 12 or more fails the list.
      if (item.size() > 9) item = item.substr(0, 9);
    } else if (item.size() >= 12) {
      return 1;
    }
    // Without this test the sign would pass as a number separator and "-5" would read as page 5.
    if (item[0] == '-') return 1;

    int64_t numbers[2] = {0, 0};
    size_t n = 0;
    size_t p = 0;
    while (p < item.size()) {
      size_t e = p;
      while (e < item.size() && !IsNumberSeparator(item[e])) ++e;
      // Empty pieces are skipped, so "5-" is the single page 5 and "3--7" the range 3 to 7. A
      // third number, as in "3-5-7", fails the list.
      if (e > p) {
        if (n == 2) return 1;
        const int64_t v = ReadNumber(item.substr(p, e - p));
        // Text without digits reads as 0, which is below either lower bound, so "abc" fails here.
        if (CheckPage(kind, v, bRaisedBound) != 0) return 1;
        numbers[n++] = v;
      }
      p = e + 1;
    }
    if (n == 1) {
      // A repeated page is passed over before the capacity test, so it is accepted even when the
      // list is full.
      if (!Contains(pPages, count, numbers[0])) {
        if (count == capacity) return 1;
        pPages[count++] = static_cast<int32_t>(numbers[0]);
      }
    } else if (n == 2) {
      int64_t a = numbers[0], b = numbers[1];
      // A range may be written backwards: "9-5" is read as 5 to 9.
      if (b < a) std::swap(a, b);
      // The whole range must fit in the free entries, counting pages that are already listed. With
      // 10 entries free, "5-15" needs 11 and fails. This bound is also what keeps the loop below
      // from writing past the end.
      if (b - a + 1 > static_cast<int64_t>(capacity - count)) return 1;
      for (int64_t page = a; page <= b; ++page)
        if (!Contains(pPages, count, page)) pPages[count++] = static_cast<int32_t>(page);
    }
  }
  // A text of separators alone stores nothing and counts as a failure.
  return count > 0 ? 0 : 1;
}

}  // namespace

// pPages must have room for the full capacity of its kind. Page 0 is never valid, so 0 marks an
// unused entry, and clearing the array first gives a short list a tail of zeros.
int ParsePageList(PageList kind, std::u16string_view text, bool bRaisedBound, int32_t* pPages) {
  const size_t capacity = kind == PageList::Insert ? kInsertPages : kChapterPages;
  for (size_t i = 0; i < capacity; ++i) pPages[i] = 0;
  const int result = ParseInto(kind, text, bRaisedBound, pPages);
  // A failed list keeps no page.
  if (result != 0)
    for (size_t i = 0; i < capacity; ++i) pPages[i] = 0;
  return result;
}

}  // namespace pt2dm

namespace {

// Reads a page list parameter into its field: at most cchText - 1
// characters, the whole field zeroed when the list fails.
HRESULT ReadPageListInto(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, PDMAIN* m, PageList kind) {
  const size_t cchText = kind == PageList::Insert ? 256 : 500;
  WCHAR text[500];
  HRESULT hr = conv.ReadValueText(pXml, pElement, text, cchText);
  // A value that cannot be read leaves the stored list as it was, whereas a list that fails to
  // parse overwrites it with zeros.
  if (hr != S_OK) return hr;
  // ReadFrontCover sets bit 2 for a printed front and bit 3 for a printed back. With both set the
  // first allowed page is 3 instead of 2, so the front cover has to be read before the page lists.
  const bool raised = (m->Cover.dwPrintSides & 0xCu) == 0xCu;
  int32_t pages[kChapterPages];
  const int result = ParsePageList(kind, std::u16string_view(text), raised, pages);
  const size_t capacity = kind == PageList::Insert ? kInsertPages : kChapterPages;
  BYTE* pField = reinterpret_cast<BYTE*>(m) +
                 (kind == PageList::Insert ? offsetof(PDMAIN, wInsertPages) : offsetof(PDMAIN, ChapterInsert.wPages));
  for (size_t i = 0; i < capacity; ++i) {
    const WORD w = static_cast<WORD>(pages[i]);
    // Copying bytes makes no demand on the alignment of the field.
    std::memcpy(pField + 2 * i, &w, sizeof w);
  }
  // S_FALSE reports a failed list, although the zeroed field has been stored by then.
  return result == 0 ? S_OK : S_FALSE;
}

// The cover a Feature's first option names (a keyword): a blank cover, or
// one printed on the front, the back or both sides.
struct CoverChoice {
  // Stays false for an option that is none of the four known names, which the callers treat as no
  // cover.
  bool named = false;
  bool blank = false;
  bool front = false;  // PrintFront or PrintBoth
  bool back = false;   // PrintBack or PrintBoth
};

HRESULT ReadCoverChoice(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, CoverChoice* pCover) {
  FirstOption opt;
  const HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  // On these paths pCover keeps its defaults, so the callers see no cover whatever the result is.
  if (hr != S_OK || !opt.option || opt.where != Where::Keywords) return hr;
  const std::u16string_view name(opt.name);
  const bool both = name == u"PrintBoth";
  pCover->blank = name == u"BlankCover";
  pCover->front = both || name == u"PrintFront";
  pCover->back = both || name == u"PrintBack";
  pCover->named = pCover->blank || pCover->front || pCover->back;
  return hr;
}

}  // namespace

// ---- Covers ----------------------------------------------------------------------------

HRESULT IZvPT2DM::ReadBackCover(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  DWORD flags = m->Cover.dwFlags, sides = m->Cover.dwPrintSides;
  // Bit 0 is shared by both covers, bit 1 belongs to the front cover and bit 2 to the back. The
  // shared bit is dropped only when the front cover does not hold it.
  if (!Has(flags, 1)) flags &= ~0x1u;
  flags &= ~0x4u;
  sides &= ~0x30u;
  CoverChoice cover;
  const HRESULT hr = ReadCoverChoice(pXml, pElement, &cover);
  if (cover.named) {
    // The back cover takes precedence: it clears the front cover's bit 1. A blank front cover
    // (0x3) followed by a back cover "PrintFront" ends as 0xD.
    flags = (flags | 0x5u) & ~0x2u;
    if (!cover.blank) flags |= 0x8u;
    // The side bits are mirrored between the covers: here the front side has the higher bit, in
    // ReadFrontCover the lower one.
    if (cover.front) sides |= 0x20u;
    if (cover.back) sides |= 0x10u;
  }
  // Stored even when the read failed, so a Feature without a usable option removes an earlier back
  // cover.
  m->Cover.dwFlags = flags;
  m->Cover.dwPrintSides = sides;
  return hr;
}

HRESULT IZvPT2DM::ReadFrontCover(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  DWORD flags = m->Cover.dwFlags, sides = m->Cover.dwPrintSides;
  // Bit 0 stays when the back cover, bit 2, still needs it.
  if (!Has(flags, 2)) flags &= ~0x1u;
  flags &= ~0x2u;
  sides &= ~0xCu;
  CoverChoice cover;
  const HRESULT hr = ReadCoverChoice(pXml, pElement, &cover);
  if (cover.named) {
    flags |= 0x1u;
    // With a back cover present bit 1 stays clear, so the outcome for bits 1 and 2 is the same in
    // whichever order the two covers are read.
    if (!Has(flags, 2)) flags |= 0x2u;
    if (!cover.blank) flags |= 0x8u;
    if (cover.front) sides |= 0x4u;
    if (cover.back) sides |= 0x48u;
  }
  m->Cover.dwFlags = flags;
  m->Cover.dwPrintSides = sides;
  return hr;
}

// ---- Inserts and interleaving ----------------------------------------------------------------

HRESULT IZvPT2DM::ReadPageInsert(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  FirstOption opt;
  const HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  if (hr != S_OK || !opt.option) return hr;
  DWORD flags = m->Insert.dwFlags;
  // Bit 0 switches the insert on, bit 1 prints its front and bit 2 its back; a blank insert has
  // bit 0 alone.
  static const struct {
    const char16_t* name;
    DWORD bits;  // bits 0 to 2
  } kInserts[] = {{u"BlankPageInsert", 0x1}, {u"PrintFront", 0x3}, {u"PrintBack", 0x5}, {u"PrintBoth", 0x7}};
  bool found = false;
  if (opt.where == Where::Private)
    for (const auto& row : kInserts)
      if (opt.name == row.name) {
        flags = (flags & ~0x7u) | row.bits;
        found = true;
      }
  // Any other option switches the insert off but keeps the side bits.
  if (!found) flags &= ~0x1u;
  m->Insert.dwFlags = flags;
  // Bit 0 of the media word follows the back-side bit, so "PrintBack" and "PrintBoth" set it. With
  // the insert off it is left alone.
  if (Has(flags, 0)) m->Insert.wMediaType = WithBit(m->Insert.wMediaType, 0, Has(flags, 2));
  return S_OK;
}

HRESULT IZvPT2DM::ReadChapterPageInsert(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  FirstOption opt;
  const HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  if (hr != S_OK || !opt.option) return hr;
  // Only the private "PrintFront" turns chapter pages on; every other option found turns them off.
  m->ChapterInsert.dwFlags =
      WithBit(m->ChapterInsert.dwFlags, 0, opt.where == Where::Private && opt.name == u"PrintFront");
  return S_OK;
}

HRESULT IZvPT2DM::ReadPageInsertPages(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  return ReadPageListInto(*this, pXml, pElement, m, PageList::Insert);
}

HRESULT IZvPT2DM::ReadChapterPages(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  return ReadPageListInto(*this, pXml, pElement, m, PageList::Chapter);
}

HRESULT IZvPT2DM::ReadTransparencyInterleaving(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  FirstOption opt;
  const HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  if (hr != S_OK || !opt.option) return hr;
  // Bit 0 is interleaving itself, bit 1 printing on the interleaved sheet. Switching off clears
  // bit 0 only.
  DWORD flags = m->Interleave.dwFlags;
  if (opt.where == Where::Private && opt.name == u"BlankInterleaving")
    flags = (flags | 0x1u) & ~0x2u;
  else if (opt.where == Where::Private && opt.name == u"PrintBacking")
    flags |= 0x3u;
  else
    flags &= ~0x1u;
  m->Interleave.dwFlags = flags;
  return S_OK;
}

// ---- Separation ---------------------------------------------------------------------------------

HRESULT IZvPT2DM::ReadSeparation(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  FirstOption opt;
  const HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  // An option outside the private namespace leaves the separation as it was.
  if (hr != S_OK || !opt.option || opt.where != Where::Private) return hr;
  constexpr DWORD kRotate = 1u << 6, kOffset = 1u << 10;
  // Both bits go first, so rotate and offset are never on together, and any other private name
  // turns both off.
  DWORD flags = m->dwFlags & ~(kRotate | kOffset);
  if (opt.name == u"Offset")
    flags |= kOffset;
  else if (opt.name == u"Rotate")
    flags |= kRotate;
  m->dwFlags = flags;
  return S_OK;
}

// ---- N-up order and border ---------------------------------------------------------------------------

HRESULT IZvPT2DM::ReadPresentationDirection(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  FirstOption opt;
  const HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  if (hr != S_OK || !opt.option) return hr;
  const std::u16string_view name(opt.name);
  if (opt.where == Where::Private) {
    // 12 is the automatic order; other private names change nothing.
    if (name == u"Auto") m->Nup.wOrder = 12;
    return S_OK;
  }
  if (opt.where != Where::Keywords) return S_OK;
  // Two pages on a sheet have only two orders per orientation, so the eight names collapse into
  // pairs. "RightBottom" gives 0 in portrait, 2 in landscape and 8 with any other page count. The
  // page count must therefore be in pdMain already.
  if (m->Nup.wPagesPerSheet == 2) {
    // 1 is portrait; every other value is handled as landscape.
    if (pDevMode->dmOrientation == 1) {
      const bool first = name == u"RightBottom" || name == u"BottomRight" || name == u"RightTop" ||
                         name == u"TopRight";
      m->Nup.wOrder = first ? 0 : 1;
    } else {
      const bool first = name == u"RightBottom" || name == u"BottomRight" || name == u"LeftBottom" ||
                         name == u"BottomLeft";
      m->Nup.wOrder = first ? 2 : 3;
    }
    return S_OK;
  }
  static const struct {
    const char16_t* name;
    WORD order;
  } kOrders[] = {{u"RightBottom", 8}, {u"BottomRight", 4}, {u"LeftBottom", 10}, {u"BottomLeft", 5},
                 {u"RightTop", 9},    {u"TopRight", 6},    {u"LeftTop", 11},    {u"TopLeft", 7}};
  // A keyword that matches no row falls back to the automatic order.
  WORD order = 12;
  for (const auto& row : kOrders)
    if (name == row.name) order = row.order;
  m->Nup.wOrder = order;
  return S_OK;
}

HRESULT IZvPT2DM::ReadBorderStyle(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  FirstOption opt;
  const HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  if (hr != S_OK || !opt.option) return hr;
  // "Line" counts only as a private name and "None" only as a keyword; anything else keeps the
  // border flag.
  if (opt.where == Where::Private && opt.name == u"Line")
    m->Nup.dwFlags |= 0x1u;
  else if (opt.where == Where::Keywords && opt.name == u"None")
    m->Nup.dwFlags &= ~0x1u;
  return S_OK;
}
