// The download-cache callbacks of CPclXLPrinter (how fonts and raster
// patterns are hashed, compared, removed and sent) and the font names.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/device_fonts.h"
#include "framework/drawing/truetype_file.h"
#include "framework/drawing_objects_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pclxl/pclxl_printer.h"

using namespace pclxl;

namespace {

// Flag bits of a font description.
constexpr DWORD kDescDeviceFont = 1u << 0;
constexpr DWORD kDescDoubleByte = 1u << 4;
constexpr DWORD kDescStrikeOut = 1u << 8;
constexpr DWORD kDescBold = 1u << 9;
constexpr DWORD kDescItalic = 1u << 10;
constexpr DWORD kDescBitmap = 1u << 17;
// The same meanings in a cache entry's flags.
constexpr DWORD kEntryBitmap = 1u << 1;
// Bold and italic sit at other bits here than in a font description (5 and 6 against 9 and 10), so
// the two flag words cannot be compared directly; CompareFont reduces each bit to a bool first.
constexpr DWORD kEntryBold = 1u << 5;
constexpr DWORD kEntryItalic = 1u << 6;

// Copies the header out instead of casting, so the stored bytes need no particular alignment.
PclXlPatternHeader HeaderOf(const CDownloadPattern& p) {
  PclXlPatternHeader h{};
  std::memcpy(&h, p.header, sizeof(h));
  return h;
}

// A stored block: its header and the data bytes it really holds (the
// header's length, bounded by the bytes stored).
struct BlockView {
  PclXlPatternBlockHeader header{};
  const BYTE* pData = nullptr;
  DWORD cbData = 0;
};

// A chunk too short for a header gives a zeroed header and no data. The view points into the
// chunk, so it must not outlive it or be used after the chunk is resized.
BlockView ViewOf(const std::vector<BYTE>& chunk) {
  BlockView v;
  if (chunk.size() < sizeof(PclXlPatternBlockHeader)) return v;
  std::memcpy(&v.header, chunk.data(), sizeof(v.header));
  const size_t cbHeld = chunk.size() - sizeof(PclXlPatternBlockHeader);
  // A header that claims 100 bytes in a chunk holding 60 yields 60, which keeps hashing, comparing
  // and sending inside the chunk.
  v.cbData = static_cast<DWORD>(std::min<size_t>(v.header.dwDataLength, cbHeld));
  v.pData = chunk.data() + sizeof(PclXlPatternBlockHeader);
  return v;
}

size_t Length(LPCWSTR psz) {
  size_t n = 0;
  if (psz)
    while (psz[n]) ++n;
  return n;
}

// Packs two UTF-16 units, the first in the low half: "Ar" gives 0x00720041. Both units must exist,
// hence the length checks in HashFont.
DWORD Pair(LPCWSTR p) { return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 16); }

// A null name counts as empty.
bool SameText(const std::u16string& s, LPCWSTR psz) { return s == std::u16string_view(psz ? psz : u""); }

// n may be at most 4, since a fifth byte would shift by the full width of a DWORD. The bytes 01 02
// give 0x0201 on any host.
DWORD LittleEndian(const BYTE* p, size_t n) {
  DWORD v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<DWORD>(p[i]) << (8 * i);
  return v;
}

}  // namespace

// The hash only rejects quickly; since different patterns can share one, the header fields and
// every block are compared as well. Destination size and persistence are not compared, so patterns
// that differ only there match.
bool CPclXLPrinter::ComparePattern(CDownloadPattern* pCached, CDownloadPattern* pPending) {
  if (!pCached || !pPending) return false;
  if (pCached->dwHash != pPending->dwHash) return false;
  const PclXlPatternHeader a = HeaderOf(*pCached);
  const PclXlPatternHeader b = HeaderOf(*pPending);
  if (a.wSourceWidth != b.wSourceWidth || a.wSourceHeight != b.wSourceHeight || a.bColorDepth != b.bColorDepth ||
      a.bColorMapping != b.bColorMapping)
    return false;
  if (pCached->chunks.size() != pPending->chunks.size()) return false;
  for (size_t i = 0; i < pCached->chunks.size(); ++i) {
    const BlockView x = ViewOf(pCached->chunks[i]);
    const BlockView y = ViewOf(pPending->chunks[i]);
    if (x.cbData != y.cbData || x.header.bCompressMode != y.header.bCompressMode ||
        x.header.wStartLine != y.header.wStartLine || x.header.wBlockHeight != y.header.wBlockHeight)
      return false;
    if (x.cbData && std::memcmp(x.pData, y.pData, x.cbData) != 0) return false;
  }
  if (pCached->bHasExtra) {
    if (!pPending->bHasExtra || pCached->extra != pPending->extra) return false;
  }
  return true;
}

// Mixes in only what ComparePattern looks at, because patterns that should match must hash alike.
// The header fields are packed first: an 8 x 8 pattern with depth 0 and mapping 1 starts as
// 0x01080008.
DWORD CPclXLPrinter::HashPattern(CDownloadPattern* pPending) {
  if (!pPending) return 0;
  const PclXlPatternHeader hdr = HeaderOf(*pPending);
  DWORD h = hdr.wSourceWidth ^ (static_cast<DWORD>(hdr.bColorDepth) << 8) ^
            (static_cast<DWORD>(hdr.wSourceHeight) << 16) ^ (static_cast<DWORD>(hdr.bColorMapping) << 24);
  for (const auto& chunk : pPending->chunks) {
    const BlockView v = ViewOf(chunk);
    DWORD s = 0;
    for (DWORD i = 0; i < v.cbData; ++i) {
      const DWORD b = v.pData[i];
      // The shift moves on by 7 bits a byte and wraps at 32 (0, 7, 14, 21, 28, 3), so the position
      // of a byte counts as well as its value. It starts again at 0 for each block.
      h ^= b << (s % 32);
      h += b;
      s += 7;
    }
  }
  if (pPending->bHasExtra) {
    const size_t n = pPending->extra.size();
    const BYTE* p = pPending->extra.data();
    h ^= static_cast<DWORD>(n);
    // One to three bytes are taken whole. Longer data goes in by whole 4-byte words, so of 10
    // bytes the last two affect the hash only through the length; ComparePattern still compares
    // them.
    if (n >= 1 && n <= 3) {
      h ^= LittleEndian(p, n);
    } else {
      for (size_t i = 0; i + 4 <= n; i += 4) h ^= LittleEndian(p + i, 4);
    }
  }
  return h;
}

// Writes one begin operator, a read operator with its data for each block, and one end operator.
// In PCL XL the attributes come before the operator they belong to, so the order of the calls
// matters.
bool CPclXLPrinter::DownloadPattern(CDownloadPattern* pPending) {
  if (!pPending) return false;
  const PclXlPatternHeader hdr = HeaderOf(*pPending);
  Rewind();
  AttrUByte(kAttrColorDepth, hdr.bColorDepth);
  AttrUByte(kAttrColorMapping, hdr.bColorMapping);
  AttrUInt16(kAttrSourceWidth, hdr.wSourceWidth);
  AttrUInt16(kAttrSourceHeight, hdr.wSourceHeight);
  AttrUInt16XY(kAttrDestinationSize, hdr.wDestWidth, hdr.wDestHeight);
  // The attribute is signed: an id from 0x8000 up goes out negative with the same 16 bits, 0xC000
  // as -16384.
  AttrSInt16(kAttrPatternDefineID, static_cast<SHORT>(pPending->wDownloadId));
  AttrUByte(kAttrPatternPersistence, hdr.bPersistence);
  WriteOperator(kBeginRastPattern);
  for (const auto& chunk : pPending->chunks) {
    const BlockView v = ViewOf(chunk);
    Rewind();
    AttrUByte(kAttrCompressMode, v.header.bCompressMode);
    AttrUInt16(kAttrStartLine, v.header.wStartLine);
    AttrUInt16(kAttrBlockHeight, v.header.wBlockHeight);
    PutByte(kReadRastPattern);
    // The length sent is that of the bytes really held, not the one the block header claims.
    WriteEmbeddedData(v.cbData, v.pData);
  }
  Rewind();
  WriteOperator(kEndRastPattern);
  return true;
}

// Condenses the description into a key that CompareFont checks before anything else. A device font
// is known by its face number alone, in both methods.
DWORD CPclXLPrinter::HashFont(CApiObjFont* pFont) {
  const FontDescription* a = pFont ? pFont->GetFontInfo() : nullptr;
  if (!a) return 0;
  if (a->dwFlags & kDescDeviceFont) return a->dwDeviceFace;
  DWORD h = 0;
  DWORD e = 0;
  const size_t l1 = Length(a->pszFamilyName);
  const size_t l2 = Length(a->pszStyleName);
  // Takes the first two and last two characters, "Ar" and "al" for "Arial". Names of one or two
  // characters add only their length, through the last step.
  if (l1 > 2) h ^= Pair(a->pszFamilyName) ^ Pair(a->pszFamilyName + l1 - 2);
  if (l2 > 2) h ^= Pair(a->pszStyleName) << 8;
  h ^= a->bCharSet;
  if (a->dwFlags & kDescDoubleByte) h += 1;
  if (a->dwFlags & kDescBitmap) {
    // Out-of-range sizes hash as 0 rather than overflow the conversion.
    const double size = static_cast<double>(a->fPointSize) * 600.0;
    // Size matters only for bitmap fonts, whose glyphs are made for one size; a size of 12 adds
    // 7200.
    if (std::isfinite(size) && std::fabs(size) < 2147483648.0) h ^= static_cast<DWORD>(static_cast<INT>(size));
    if (a->dwFlags & kDescBold) e += 64;
    if (a->dwFlags & kDescItalic) e += 128;
    if (a->dwFlags & kDescStrikeOut) e += 128;
  }
  DWORD v = a->dwFontId;
  // With a TrueType object, the length of its name table replaces the font id, so the hash does
  // not depend on that id. A missing table counts as 0.
  if (CApiObjTtf* pTtf = pFont->GetTtfObject()) {
    DWORD cb = 0;
    v = pTtf->FindTable(TtfTag("name"), &cb) ? cb : 0;
  }
  h ^= v;
  h ^= (e + static_cast<DWORD>(l1)) * 1365u + 0x11110421u;
  return h;
}

// The hash must agree first, then the kind of font, the names, character set and source. The names
// are compared in full here, where HashFont samples only a few characters.
bool CPclXLPrinter::CompareFont(CDownloadFont* pEntry, DWORD dwHash, CApiObjFont* pFont) {
  const FontDescription* a = pFont ? pFont->GetFontInfo() : nullptr;
  if (!pEntry || !a) return false;
  if (pEntry->dwHash != dwHash) return false;
  const bool bDevice = (a->dwFlags & kDescDeviceFont) != 0;
  if (pEntry->IsDeviceFont() != bDevice) return false;
  if (bDevice) return pEntry->dwDeviceFont == a->dwDeviceFace;
  const bool bBitmap = (a->dwFlags & kDescBitmap) != 0;
  if (((pEntry->dwFlags & kEntryBitmap) != 0) != bBitmap) return false;
  if (!SameText(pEntry->faceName, a->pszFaceName) || !SameText(pEntry->styleName, a->pszStyleName)) return false;
  if (pEntry->dwCharSet != a->bCharSet || pEntry->IsDoubleByte() != ((a->dwFlags & kDescDoubleByte) != 0) ||
      pEntry->dwSourceId != a->dwTtfId)
    return false;
  // An outline font matches at any size or transform, so one entry serves them all. A bitmap font
  // must also agree in size, bold, italic and all six transform values, compared exactly.
  if (!bBitmap) return true;
  const FLOAT xform[6] = {a->xform.eM11, a->xform.eM12, a->xform.eM21, a->xform.eM22, a->xform.eDx, a->xform.eDy};
  if (pEntry->fPointSize != a->fPointSize || ((pEntry->dwFlags & kEntryBold) != 0) != ((a->dwFlags & kDescBold) != 0) ||
      ((pEntry->dwFlags & kEntryItalic) != 0) != ((a->dwFlags & kDescItalic) != 0))
    return false;
  for (int i = 0; i < 6; ++i)
    if (pEntry->afTransform[i] != xform[i]) return false;
  return true;
}

void CPclXLPrinter::RemoveFont(CDownloadFont* pEntry) { SendRemoveFont(pEntry); }

INT CPclXLPrinter::SendRemoveFont(const CDownloadFont* pEntry) {
  // A device font has no download to remove, so nothing is written, and the result is 1 either
  // way.
  if (!pEntry || pEntry->IsDeviceFont()) return 1;
  char szName[kFontNameSize] = {};
  GetFontName(pEntry, szName);
  Rewind();
  AttrUByteArray(kAttrFontName, static_cast<UINT>(std::strlen(szName)), reinterpret_cast<const BYTE*>(szName));
  WriteOperator(kRemoveFont);
  return 1;
}

void CPclXLPrinter::GetFontName(const CDownloadFont* pEntry, char (&szName)[kFontNameSize]) {
  szName[0] = '\0';
  if (!pEntry) return;
  // Device numbers are one-based in the entry: 1 asks for index 0 of the resident fonts. An entry
  // with number 0 skips this branch and is named by its id.
  if (pEntry->IsDeviceFont() && pEntry->dwDeviceFont != 0) {
    CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
    CDeviceFonts* pFonts = pData ? pData->GetDeviceFonts() : nullptr;
    LPCSTR pszResident = pFonts ? static_cast<CApiDeviceFonts*>(pFonts)->GetPclXlFontName(pEntry->dwDeviceFont - 1)
                                : nullptr;
    // Keeps at most 16 characters of the resident name; a font without one gets an empty name.
    std::snprintf(szName, sizeof(szName), "%.16s", pszResident ? pszResident : "");
    return;
  }
  // A downloaded font is named by its id in upper-case hex without padding, so id 255 becomes
  // "FF".
  std::snprintf(szName, sizeof(szName), "%0X", pEntry->dwId);
}

// SendBitmapFont puts this one result in both the font header and the text sequence, so the two
// agree. Character sets not listed, 0 among them, get 629.
WORD CPclXLPrinter::GetSymbolSet(WORD wCharSet) {
  switch (wCharSet) {
    case 2:
      return 621;
    case 128:
      return 619;
    case 134:
      return 611;
    case 162:
      return 308;
    case 178:
      return 2;
    case 238:
      return 293;
    default:
      return 629;
  }
}
