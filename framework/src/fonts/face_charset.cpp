#include "framework/face_charset.h"

#include <cstring>
#include <string>

#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"

namespace {

struct FaceSearch {
  std::u16string face;
  BYTE bLast = DEFAULT_CHARSET;
  BYTE bExact = DEFAULT_CHARSET;
  bool bListed = false;
  bool bFound = false;
};

int ListedFace(const LOGFONTA* plf, const TEXTMETRICA*, DWORD, LPARAM lParam) {
  auto* pSearch = reinterpret_cast<FaceSearch*>(lParam);
  pSearch->bListed = true;
  pSearch->bLast = plf->lfCharSet;
  const std::string name(plf->lfFaceName, strnlen(plf->lfFaceName, LF_FACESIZE));
  if (!pSearch->bFound && zv::MultiByteToU16(CP_ACP, name.c_str()) == pSearch->face) {
    pSearch->bFound = true;
    pSearch->bExact = plf->lfCharSet;
  }
  return 1;
}

}  // namespace

BYTE GetFaceCharSet(LPCSTR pszFaceName) {
  if (!pszFaceName) return DEFAULT_CHARSET;
  HDC hdc = CreateCompatibleDC(nullptr);
  if (!hdc) return DEFAULT_CHARSET;
  FaceSearch search;
  const std::string face(pszFaceName, strnlen(pszFaceName, LF_FACESIZE - 1));
  search.face = zv::MultiByteToU16(CP_ACP, face.c_str());
  EnumFontsA(hdc, face.c_str(), &ListedFace, reinterpret_cast<LPARAM>(&search));
  DeleteDC(hdc);
  if (!search.bListed) return DEFAULT_CHARSET;
  return search.bFound ? search.bExact : search.bLast;
}
