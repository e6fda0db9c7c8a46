// Arbitrary text as the Watermark tab's typed input: the first two bytes
// are the page language, the rest the text, read both as UTF-16 (numbers,
// names, paths, resource texts) and as ANSI (the page list). The checks
// never read past the text, the mnemonic and tip shaping never make a text
// longer, and a page list the check accepts answers every page query.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/page_list.h"
#include "watermark/watermark_page.h"

namespace {

size_t Length(const std::u16string& s) { return std::char_traits<char16_t>::length(s.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const WORD wLanguage = static_cast<WORD>(data[0] | (data[1] << 8));
  data += 2;
  size -= 2;
  std::u16string wide(size / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  wide.push_back(u'\0');

  const bool bNumeric = wmpage::IsNumericText(wide.c_str());
  (void)wmpage::LeadingNumber(wide.c_str());
  const INT nType = wmpage::GetImageType(wide.c_str());
  if (nType < 0 || nType > 4) std::abort();
  // A number has its "-" only in front.
  if (bNumeric && wide.find(u'-', 1) < Length(wide)) std::abort();

  std::u16string text = wide;
  const size_t before = Length(text);
  wmpage::RemoveMnemonic(wLanguage, text.data());
  if (Length(text) > before) std::abort();
  std::u16string tip = wide;
  wmpage::ShapeTipText(wLanguage, tip.data());
  if (Length(tip) > before) std::abort();
  (void)wmpage::TipButtonAt(static_cast<INT>(wLanguage), 0);

  // The page list: at most 40 ANSI characters, as the edit holds.
  char list[41] = {};
  std::memcpy(list, data, size < 40 ? size : 40);
  (void)CheckPageListChars(list);
  char checked[41];
  std::memcpy(checked, list, sizeof(checked));
  if (CheckPageList(checked)) {
    for (DWORD page : {0u, 1u, 2u, 5u, 100u, 0xFFFFFFFFu}) (void)IsPageInList(page, list, sizeof(list));
  }
  return 0;
}
