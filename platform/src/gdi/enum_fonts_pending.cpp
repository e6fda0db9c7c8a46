// Until the font service lists the installed faces: the fixed set's
// Liberation Sans under its own name and its alias Arial, one face each.
#include <string>

#include "platform/wingdi.h"

int EnumFontsW(HDC, LPCWSTR pszFace, FONTENUMPROCW pfn, LPARAM lParam) {
  const std::u16string face = pszFace ? pszFace : u"";
  if (pfn && (face == u"Liberation Sans" || face == u"Arial")) pfn(nullptr, nullptr, 4, lParam);
  return 1;
}
