// The tab base's text helpers over arbitrary texts from resources: the
// access-key marker removed, the ellipsis trimmed in any language, and the
// conversions into destinations of any size. No helper may read or write
// outside its text or destination, and none may lengthen a text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "uifeat/tab_base.h"

namespace {

using uifeatfuzz::Take;

size_t Length(const WCHAR* p) {
  size_t n = 0;
  while (p[n]) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  size_t n = size;
  const BYTE bDestSize = Take<BYTE>(p, n);
  // The rest: a UTF-16 text, ended where the input ends.
  std::vector<WCHAR> text(n / 2 + 1, u'\0');
  if (n >= 2) std::memcpy(text.data(), p, (n / 2) * 2);
  text.back() = u'\0';
  const size_t before = Length(text.data());

  std::vector<WCHAR> stripped(text);
  CAPIMainControlSet::StripMnemonic(stripped.data());
  if (Length(stripped.data()) > before) std::abort();

  CAPIMainControlSet tab(6000, 60000, 1071, 32100);
  std::vector<WCHAR> trimmed(text);
  tab.TrimEllipsis(trimmed.data());
  if (Length(trimmed.data()) > before) std::abort();

  const INT cchDest = bDestSize;
  std::vector<char> narrow(static_cast<size_t>(cchDest) + 1, '\x5A');
  tab.CopyString(narrow.data(), cchDest, text.data());
  if (narrow[static_cast<size_t>(cchDest)] != '\x5A') std::abort();  // never past the destination
  if (cchDest > 0 && std::memchr(narrow.data(), '\0', static_cast<size_t>(cchDest)) == nullptr) std::abort();

  std::vector<WCHAR> wide(static_cast<size_t>(cchDest) + 1, u'\x5A5A');
  std::vector<char> source(narrow.begin(), narrow.end());
  source.back() = '\0';
  tab.CopyString(wide.data(), cchDest, source.data());
  if (wide[static_cast<size_t>(cchDest)] != u'\x5A5A') std::abort();
  return 0;
}
