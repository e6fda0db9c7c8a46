// The Publishing tab's page-list texts: any text through the character
// check, the tidier (within a buffer of the edits' size and within a
// smaller one, with guard bytes behind), both parsers with both lower
// bounds, and the text of the parsed numbers. Nothing may be written past
// a buffer; every parsed page lies in its list's bounds and no page is
// taken twice; the text of the numbers parses back to the same pages.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "publishing/page_lists.h"

namespace {

using namespace publishing;

void CheckParse(const std::string& text, const PageListLimits& limits, bool bBoth, bool bOn) {
  std::vector<INT> numbers(static_cast<size_t>(limits.nEntries) + 1, -7);
  INT n = -1;
  const INT r = ParsePageList(text.c_str(), limits, bOn, bBoth, numbers.data(), &n);
  if (numbers[static_cast<size_t>(limits.nEntries)] != -7) std::abort();  // wrote past the list
  if (r != kPageListOk) return;
  if (n <= 0 || n > limits.nEntries) std::abort();
  std::set<INT> seen;
  for (INT i = 0; i < n; ++i) {
    const INT p = numbers[static_cast<size_t>(i)];
    if (CheckPage(limits, p, bBoth) != 0 || !seen.insert(p).second) std::abort();
  }
  // Back to text and parsed again: the same pages.
  char szText[kPageListTextBytes];
  FormatPageList(numbers.data(), n, szText, sizeof(szText));
  std::vector<INT> again(static_cast<size_t>(limits.nEntries), 0);
  INT m = 0;
  const INT r2 = ParsePageList(szText, limits, bOn, bBoth, again.data(), &m);
  // A text cut to the buffer keeps a prefix of the pages.
  if (r2 != kPageListOk || m > n) std::abort();
  for (INT i = 0; i < m; ++i)
    if (again[static_cast<size_t>(i)] != numbers[static_cast<size_t>(i)]) std::abort();
}

void CheckNormalize(const std::string& text, size_t cbBuffer) {
  constexpr size_t kGuard = 16;
  std::vector<char> buf(cbBuffer + kGuard, '\x5A');
  const size_t k = text.size() < cbBuffer - 1 ? text.size() : cbBuffer - 1;
  std::memcpy(buf.data(), text.data(), k);
  buf[k] = '\0';
  NormalizePageList(buf.data(), cbBuffer);
  for (size_t i = cbBuffer; i < buf.size(); ++i)
    if (buf[i] != '\x5A') std::abort();
  if (strnlen(buf.data(), cbBuffer) >= cbBuffer) std::abort();
  // Tidied once, tidied again: no change.
  const std::string once(buf.data());
  NormalizePageList(buf.data(), cbBuffer);
  if (once != buf.data()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  const uint8_t flags = size ? data[0] : 0;
  std::string text(reinterpret_cast<const char*>(data) + (size ? 1 : 0), size ? size - 1 : 0);
  // The edits keep no NUL: the text ends at the first.
  text = text.substr(0, text.find('\0'));
  (void)IsPageListText(text.c_str());
  CheckNormalize(text, kPageListTextBytes);
  CheckNormalize(text, 1 + (flags % 40));
  const bool bBoth = (flags & 1) != 0, bOn = (flags & 2) != 0;
  CheckParse(text, kInsertPageLimits, bBoth, bOn);
  CheckParse(text, kChapterPageLimits, bBoth, bOn);
  return 0;
}
