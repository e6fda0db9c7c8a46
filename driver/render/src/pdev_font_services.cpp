// What the text, device-font and escape hooks ask the PDEV: the glyph form
// for a font, whether a memory device context can be made, installed and
// substituted face names, face-name indexes, tagged data and an integer
// vector length.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/font_sub_list.h"
#include "pdev_internal.h"
#include "platform/wingdi.h"
#include "render/cache.h"
#include "render/printer.h"

namespace {

constexpr char16_t kFontSubstValue[] = u"JtFontSubW";
// A kept substitution entry: a face name of 32 UTF-16 units (NUL-terminated
// within them unless it fills them) and an unused 16-bit field.
constexpr size_t kSubstNameChars = 32;
constexpr size_t kSubstEntrySize = kSubstNameChars * sizeof(WCHAR) + sizeof(WORD);
static_assert(kSubstEntrySize == 66);

// Fonts at this size or above are drawn by the engine.
constexpr int kLargeFontPoints = 500;

bool SameName(LPCWSTR a, LPCWSTR b) {
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

int CountFonts(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lParam) {
  ++*reinterpret_cast<int*>(lParam);
  return 1;
}

// The size in points of a font at its device resolution; 0 when unknown.
int FontPoints(FONTOBJ* pfo) {
  IFIMETRICS* pifi = FONTOBJ_pifi(pfo);
  XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
  if (!pifi || !pxo) return 0;
  XFORML xf{};
  if (XFORMOBJ_iGetXform(pxo, &xf) == DDI_ERROR) return 0;
  const float em = static_cast<float>(pifi->fwdUnitsPerEm);
  if ((pfo->flFontType & FO_VERT_FACE) && pfo->sizLogResPpi.cy != 0) {
    const float scale = std::sqrt(xf.eM21 * xf.eM21 + xf.eM22 * xf.eM22);
    return static_cast<int>(0.5f + scale * em * 72.0f) / pfo->sizLogResPpi.cy;
  }
  if (pfo->sizLogResPpi.cx != 0) {
    const float scale = std::sqrt(xf.eM11 * xf.eM11 + xf.eM12 * xf.eM12);
    return static_cast<int>(0.5f + scale * em * 72.0f) / pfo->sizLogResPpi.cx;
  }
  return 0;
}

}  // namespace

ULONG CPrinter::GetGlyphMode(FONTOBJ* pfo) {
  if (!m_pUserDriver) return 1;
  const DWORD answer = render_detail::UserDriverGetGlyphMode(m_pUserDriver, m_pJob);
  if (pfo && FontPoints(pfo) >= kLargeFontPoints) return 1;
  return answer == 0 ? 1 : 0;
}

bool CPrinter::CanCreateMemoryDC() {
  if (m_dwMemDcState == 0) {
    HDC hdc = CreateCompatibleDC(nullptr);
    m_dwMemDcState = hdc ? 1 : 2;
    if (hdc) DeleteDC(hdc);
  }
  return m_dwMemDcState == 1;
}

bool CPrinter::IsFontInstalled(LPCWSTR pszFaceName) {
  if (m_bNoDc || !pszFaceName) return false;
  for (const InstalledFontNode* p = m_pInstalledFonts; p; p = p->pNext) {
    if (SameName(p->pszFaceName, pszFaceName)) return p->bInstalled != FALSE;
  }
  HDC hdc = CreateCompatibleDC(nullptr);
  if (!hdc) {
    m_bNoDc = 1;
    return false;
  }
  int count = 0;
  EnumFontsW(hdc, pszFaceName, &CountFonts, reinterpret_cast<LPARAM>(&count));
  DeleteDC(hdc);

  const bool bInstalled = count > 0;
  // Without memory for the entry the answer is still right; the face is
  // asked again next time.
  size_t cch = 0;
  while (pszFaceName[cch]) ++cch;
  auto* pNode = new (std::nothrow) InstalledFontNode{nullptr, bInstalled ? TRUE : FALSE, nullptr};
  WCHAR* pCopy = pNode ? new (std::nothrow) WCHAR[cch + 1] : nullptr;
  if (!pCopy) {
    delete pNode;
    return bInstalled;
  }
  std::copy(pszFaceName, pszFaceName + cch + 1, pCopy);
  pNode->pszFaceName = pCopy;
  InstalledFontNode** ppTail = &m_pInstalledFonts;
  while (*ppTail) ppTail = &(*ppTail)->pNext;
  *ppTail = pNode;
  return bInstalled;
}

bool CPrinter::IsSubstitutedFont(LPCWSTR pszFaceName) {
  if (!pszFaceName) return false;
  if (!m_pSubstTable) {
    DWORD cb = 0;
    GetPrinterRegData(kFontSubstValue, nullptr, &cb);
    if (cb == 0) return false;
    std::unique_ptr<BYTE[]> pValue(new (std::nothrow) BYTE[cb]);
    if (!pValue) return false;
    DWORD cbRead = cb;
    if (!GetPrinterRegData(kFontSubstValue, pValue.get(), &cbRead) || cbRead == 0) return false;
    // The value is read as the substitution list stores it (128-byte
    // records, or older 66-byte entries); only the face names are kept, in
    // entries of their own.
    const CFontSubValue value(pValue.get(), std::min(cb, cbRead));
    const size_t cEntries = value.GetCount();
    if (cEntries == 0) return false;
    BYTE* pTable = new (std::nothrow) BYTE[cEntries * kSubstEntrySize]();
    if (!pTable) return false;
    for (size_t i = 0; i < cEntries; ++i) {
      const std::u16string face = value.GetFaceName(i);
      std::memcpy(pTable + i * kSubstEntrySize, face.data(), face.size() * sizeof(WCHAR));
    }
    m_pSubstTable = pTable;
    m_cSubstEntries = static_cast<DWORD>(cEntries);
  }
  for (DWORD i = 0; i < m_cSubstEntries; ++i) {
    // Entries are compared within their 32 units; one that fills them ends
    // there.
    const BYTE* pEntry = m_pSubstTable + i * kSubstEntrySize;
    size_t k = 0;
    for (; k < kSubstNameChars; ++k) {
      WCHAR c;
      std::memcpy(&c, pEntry + k * sizeof(WCHAR), sizeof(c));
      if (c != pszFaceName[k]) break;
      if (c == 0) return true;
    }
    if (k == kSubstNameChars && pszFaceName[k] == 0) return true;
  }
  return false;
}

bool CPrinter::GetFaceNameIndex(LPCWSTR pszFaceName, ULONG* pulIndex) {
  if (pulIndex) *pulIndex = 0;
  if (!m_pFaceNames) m_pFaceNames = new (std::nothrow) CTrueTypeNameTable();
  if (!m_pFaceNames) return false;
  return m_pFaceNames->FindOrAdd(pszFaceName, pulIndex);
}

bool CPrinter::SetTaggedData(INT id, const void* pData, INT cbData) {
  try {
    m_taggedData.Set(id, pData, cbData);
    return true;
  } catch (const std::bad_alloc&) {
    DebugPrint("CPrinter::SetTaggedData(): out of memory\n");
    return false;
  }
}

LONG IntegerHypot(LONG a, LONG b) {
  const uint64_t x = a < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(a)) : static_cast<uint64_t>(a);
  const uint64_t y = b < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(b)) : static_cast<uint64_t>(b);
  constexpr uint64_t kMax = 0x7FFFFFFF;
  if (x == 0) return static_cast<LONG>(std::min(y, kMax));
  if (y == 0) return static_cast<LONG>(std::min(x, kMax));
  // Both are at most 2^31, so the sum of squares fits 64 bits unsigned.
  const uint64_t sum = x * x + y * y;
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(sum)));
  while (r * r < sum) ++r;
  while (r > 0 && (r - 1) * (r - 1) >= sum) --r;
  return static_cast<LONG>(std::min(r, kMax));
}
