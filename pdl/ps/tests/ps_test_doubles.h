// Drawing objects for the emitter's tests and fuzz targets: a font manager
// answering from tables, a font object and a bitmap over memory, each with
// the data its user sets.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "framework/drawing_objects_api.h"
#include "framework/font_manager_api.h"
#include "platform/types.h"

namespace pstesting {

using Bytes = std::vector<BYTE>;

// Packs the four characters with the first in the lowest byte, so Tag("head") is 0x64616568. On a
// little-endian machine this equals the four tag bytes of a font file copied into a DWORD, which
// is how LoadFile builds its keys; both sides must keep this order or lookups miss.
constexpr DWORD Tag(const char (&t)[5]) {
  return static_cast<DWORD>(static_cast<BYTE>(t[0])) | (static_cast<DWORD>(static_cast<BYTE>(t[1])) << 8) |
         (static_cast<DWORD>(static_cast<BYTE>(t[2])) << 16) | (static_cast<DWORD>(static_cast<BYTE>(t[3])) << 24);
}

// A font manager answering from tables its user sets.
class CTableFontManager : public CApiFontManager {
 public:
  // Keyed by tag in the byte order of Tag. LoadFile adds to this map and does not clear it, so
  // tables set earlier stay unless the file holds the same tag.
  std::map<DWORD, Bytes> tables;
  std::map<WORD, WORD> glyphOf;  // character -> glyph index
  std::map<WORD, Bytes> storedGlyphs;  // glyph records of the job, by glyph index
  DWORD version = 0x00010000;

  CTableFontManager() = default;
  CApiFontManager* SetFont(CApiObjFont*) override { return this; }
  CApiFontManager* ResetUsedChars() override { return this; }
  INT FilterNewChars(LPWSTR, INT) override { return 0; }
  DWORD GetMaxGlyphBufferSize(const WORD*, DWORD, UINT) override { return 0; }
  DWORD GetMaxGlyphOutlineSize(const WORD*, const MAT2*, UINT) override { return 0; }
  DWORD GetMaxStoredGlyphSize(const WORD*, INT) override { return 0; }
  DWORD GetMaxGlyphDataSize(const WORD*, DWORD, INT) override { return 0; }
  DWORD GetGlyphOutline(WORD, void*, DWORD, GLYPHMETRICS*, UINT) override { return 0; }
  DWORD GetGlyphOutline(WORD, void*, DWORD, GLYPHMETRICS*, const MAT2*, UINT) override { return 0; }
  DWORD GetGlyphOutline(WORD, void*, DWORD, GLYPHMETRICS*) override { return 0; }
  DWORD GetGlyphData(WORD, INT, void*) override { return 0; }
  // The length comes back with or without a buffer, so a caller can pass null first to learn the
  // size. The buffer's size is not passed in, so it must hold the whole record. A result of 0
  // means either no record or an empty one.
  DWORD GetStoredGlyphData(WORD wGlyph, void* pBuffer) override {
    const auto it = storedGlyphs.find(wGlyph);
    if (it == storedGlyphs.end()) return 0;
    if (pBuffer && !it->second.empty()) std::memcpy(pBuffer, it->second.data(), it->second.size());
    return static_cast<DWORD>(it->second.size());
  }
  WORD GetGlyphIndex(WORD wCode) override {
    const auto it = glyphOf.find(wCode);
    // 0 is the missing-glyph index in TrueType fonts, so an unmapped character looks like one the
    // font lacks.
    return it == glyphOf.end() ? 0 : it->second;
  }
  WORD GetVerticalGlyph(WORD w) override { return w; }
  DWORD GetFontData(DWORD dwTag, DWORD dwOffset, void* pBuffer, DWORD cbLength) override {
    const auto it = tables.find(dwTag);
    // The error value of the Windows call of the same name, which tells an absent table apart from
    // an empty one.
    if (it == tables.end()) return 0xFFFFFFFF;
    const Bytes& t = it->second;
    // A zero length asks for the size of the whole table, whatever the offset.
    if (cbLength == 0) return static_cast<DWORD>(t.size());
    if (dwOffset >= t.size()) return 0;
    // Clips the request to what is left: 20 bytes asked at offset 90 of a 100-byte table gives 10.
    // The check above keeps the subtraction from wrapping below zero.
    const DWORD n = std::min<DWORD>(cbLength, static_cast<DWORD>(t.size()) - dwOffset);
    if (pBuffer) std::memcpy(pBuffer, t.data() + dwOffset, n);
    return n;
  }
  TEXTMETRICW* GetTextMetricW() override { return nullptr; }
  TEXTMETRICA* GetTextMetricA() override { return nullptr; }
  UINT GetTextAlign() override { return 0; }
  BOOL GetCharABCWidths(WORD, WORD, ABC*) override { return FALSE; }
  DWORD GetCharWidth(WORD, WORD, INT*) override { return 0; }
  BOOL GetCharWidthFloat(WORD, WORD, FLOAT*) override { return FALSE; }
  DWORD GetKerningPairs(DWORD, KERNINGPAIR*) override { return 0; }
  UINT GetOutlineTextMetricsW(UINT, OUTLINETEXTMETRICW*) override { return 0; }
  UINT GetOutlineTextMetricsA(UINT, OUTLINETEXTMETRICA*) override { return 0; }
  DWORD GetFontLanguageInfo() override { return 0; }
  INT GetTextFaceW(INT, LPWSTR) override { return 0; }
  INT GetTextFaceA(INT, LPSTR) override { return 0; }
  UINT GetFontCodePage() override { return 1252; }
  UINT GetCharsetCodePage(WORD) override { return 1252; }
  UINT GetFontCharset() override { return 0; }
  DWORD GetSfntVersion() override { return version; }
  bool IsOverstrikeBold() override { return false; }
  bool IsRotatedOverstrikeBold() override { return false; }
  DWORD GetGlyphBitmapSub(LPCWSTR, WORD, void*, DWORD, GLYPHMETRICS*) override { return 0; }

  // The tables of a TrueType file (its table directory read as it stands).
  bool LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header takes 12 bytes; the reads of the version at 0 and the table count at 4 rely on
    // this check.
    if (file.size() < 12) return false;
    auto be16 = [&](size_t at) { return static_cast<DWORD>(file[at] << 8 | file[at + 1]); };
    auto be32 = [&](size_t at) { return be16(at) << 16 | be16(at + 2); };
    version = be32(0);
    const DWORD n = be16(4);
    // Directory records are 16 bytes each and start at byte 12. A directory cut short ends the
    // loop, and the tables found so far still count as a success.
    for (DWORD i = 0; i < n && 12 + 16 * i + 16 <= file.size(); ++i) {
      const size_t e = 12 + 16 * i;
      const DWORD off = be32(e + 8), len = be32(e + 12);
      // Widened to size_t so that, where that is 64 bits, a huge offset plus length can't wrap
      // round and pass. On failure the tables already stored remain.
      if (off + static_cast<size_t>(len) > file.size()) return false;
      DWORD tag;
      std::memcpy(&tag, &file[e], 4);
      tables[tag] = Bytes(file.begin() + off, file.begin() + off + len);
    }
    return true;
  }
  // The glyph's bytes in 'glyf' as 'loca' places them.
  Bytes Glyph(WORD g) {
    // Indexing the map adds an empty entry for an absent table, after which GetFontData answers 0
    // for it instead of 0xFFFFFFFF. The references stay valid because inserting into a std::map
    // moves no element.
    const Bytes& head = tables[Tag("head")];
    const Bytes& loca = tables[Tag("loca")];
    const Bytes& glyf = tables[Tag("glyf")];
    // Bytes 50 and 51 of 'head' select the 'loca' format: zero means 16-bit entries holding half
    // the offset, otherwise 32-bit entries hold it in full. Short entries 10 and 25 thus place a
    // glyph at bytes 20 to 50.
    const bool bShort = head.size() >= 54 && head[50] == 0 && head[51] == 0;
    auto at = [&](size_t i) -> size_t {
      return bShort ? 2 * static_cast<size_t>(loca[2 * i] << 8 | loca[2 * i + 1])
                    : static_cast<size_t>(loca[4 * i]) << 24 | loca[4 * i + 1] << 16 | loca[4 * i + 2] << 8 |
                          loca[4 * i + 3];
    };
    const size_t entries = bShort ? loca.size() / 2 : loca.size() / 4;
    // A glyph ends where the next entry begins, so 'loca' has one entry more than there are
    // glyphs: with 5 entries, glyph 3 is the last that can be read.
    if (static_cast<size_t>(g) + 1 >= entries) return Bytes();
    // Both ends are clamped to 'glyf' and the end is not let below the start, so bad offsets give
    // a shorter or empty result rather than a reversed range.
    const size_t from = std::min(at(g), glyf.size()), to = std::min(std::max(at(g + 1), from), glyf.size());
    return Bytes(glyf.begin() + from, glyf.begin() + to);
  }
};

// A font object with the description and names the test sets.
class CTestFont : public CApiObjFont {
 public:
  explicit CTestFont(std::u16string family = u"", std::u16string style = u"", CApiFontManager* pMgr = nullptr)
      : familyName(std::move(family)), styleName(std::move(style)), pManager(pMgr) {
    Sync();
  }
  // The description points into the string members' own buffers, so call this again after changing
  // familyName or styleName.
  void Sync() {
    desc.pszFaceName = familyName.data();
    desc.pszFamilyName = familyName.data();
    desc.pszStyleName = styleName.data();
  }
  HFONT GetHandle() override { return nullptr; }
  FontDescription* GetFontInfo() override { return &desc; }
  DWORD GetIndex() override { return 0; }
  void SetIndex(DWORD) override {}
  void CalculateXForm(LONG, FLOAT, bool, INT) override {}
  CApiFontManager* GetFontManager() override { return pManager; }
  CApiObjTtf* GetTtfObject() override { return nullptr; }

  std::u16string familyName, styleName;
  // Handed out by GetFontManager and not deleted here; it must outlive its use through this font.
  CApiFontManager* pManager;
  FontDescription desc{};
};

// A bitmap over memory the test fills.
class CTestBitmap : public CApiObjBitmap {
 public:
  CTestBitmap(LONG w, LONG h, WORD bits) {
    header.biSize = 40;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biSizeImage = Stride() * static_cast<DWORD>(std::abs(h));
    data.assign(header.biSizeImage, 0);
  }
  // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which round up to 4
  // units, or 16 bytes.
  DWORD Stride() const { return static_cast<DWORD>(((header.biWidth * header.biBitCount + 31) / 32) * 4); }
  // Counts rows as they lie in memory. With a positive height, row 0 is the bottom of the picture.
  // The index is not checked.
  BYTE* Row(LONG storedRow) { return data.data() + Stride() * storedRow; }
  HBITMAP GetBitmapHandle() override { return nullptr; }
  bool IsValid() override { return true; }
  DWORD GetStride() override { return Stride(); }
  HPALETTE GetPalette() override { return nullptr; }
  // Allocates zeroed pixels for the current header, which is needed after ResetFormat or
  // CopyFormat has emptied them. The result is only a non-null mark of success, not a real handle.
  HANDLE CreateDIB(HDC) override {
    header.biSizeImage = Stride() * static_cast<DWORD>(std::abs(header.biHeight));
    data.assign(header.biSizeImage, 0);
    return reinterpret_cast<HANDLE>(1);
  }
  BITMAPINFOHEADER* GetBitmapInfo() override { return &header; }
  RGBQUAD* GetColorTable() override { return colors; }
  void* GetBits() override { return data.empty() ? nullptr : data.data(); }
  DWORD GetColorUsage() override { return 0; }
  DWORD GetReserved() override { return 0; }
  void SetColorUsage(DWORD) override {}
  bool SetBits(const void* p, DWORD cb, DWORD off) override {
    if (off + static_cast<size_t>(cb) > data.size()) return false;
    std::memcpy(data.data() + off, p, cb);
    return true;
  }
  // Drops the pixels, so GetBits gives null until CreateDIB runs; biSizeImage keeps its old value
  // until then too.
  bool ResetFormat(LONG w, LONG h, WORD bits, WORD) override {
    header.biWidth = w;
    header.biHeight = h;
    header.biBitCount = bits;
    data.clear();
    return true;
  }
  bool SelectPaletteInto(HDC) override { return false; }
  HBITMAP SelectInto(HDC) override { return nullptr; }
  CApiObjBitmap* CopyFormat(CApiObjBitmap* pOther) override {
    header = *pOther->GetBitmapInfo();
    // Copies all 256 entries whatever the bit depth, so the other bitmap's table must be that
    // long.
    std::memcpy(colors, pOther->GetColorTable(), sizeof(colors));
    data.clear();
    return this;
  }
  bool IsPageSurface() override { return false; }
  bool SetJPEGBits(const void*, DWORD, DWORD) override { return false; }
  bool SetTrueColorFormat() override { return false; }

  BITMAPINFOHEADER header{};
  RGBQUAD colors[256] = {};
  Bytes data;
};

}  // namespace pstesting
