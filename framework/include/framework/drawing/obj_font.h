// CObjFont: one font of a print job as its font record describes it, with
// the GDI font made from that description on first use. CObjGlyph: one
// captured glyph image (1 bit per pixel, rows of (width + 7) / 8 bytes) with
// copies turned a quarter turn either way, made on request.
#pragma once

#include <memory>

#include "framework/drawing_objects_api.h"
#include "platform/types.h"
#include "platform/wingdi.h"

class CApiPrinterData;
class CFontManager;

// Flags of a font description.
inline constexpr DWORD kFontDevice = 0x1;
inline constexpr DWORD kFontRaster = 0x2;
inline constexpr DWORD kFontDownload = 0x4;
inline constexpr DWORD kFontTrueType = 0x8;
inline constexpr DWORD kFontGlyphIndexText = 0x10;
inline constexpr DWORD kFontWideName = 0x20;
inline constexpr DWORD kFontItalic = 0x40;
inline constexpr DWORD kFontUnderline = 0x80;
inline constexpr DWORD kFontStrikeOut = 0x100;
inline constexpr DWORD kFontSimulatedBold = 0x200;
inline constexpr DWORD kFontSimulatedItalic = 0x400;
inline constexpr DWORD kFontCellHeight = 0x800;
inline constexpr DWORD kFontXformUnknown = 0x1000;
inline constexpr DWORD kFontXformOffset = 0x2000;
inline constexpr DWORD kFontXformScales = 0x4000;
inline constexpr DWORD kFontXformOther = 0x8000;
inline constexpr DWORD kFontXformGeneral = 0x10000;

// The memory DC shared by the job's fonts (the printer-data object's):
// selects the object into it and answers the DC, made first when missing;
// null when there is no DC or the selection fails. With bRelease the object,
// when it is the one selected last, is replaced by what it replaced, and the
// answer is null.
HDC SelectFontIntoDC(CApiPrinterData* pPrinterData, HGDIOBJ hObject, bool bRelease);

class CObjFont : public CApiObjFont {
 public:
  enum class Name { kFace, kFamily, kStyle, kUnique };

  explicit CObjFont(CApiPrinterData* pPrinterData);
  ~CObjFont() override;

  // Releases the GDI font from the shared DC and deletes it.
  void ReleaseFont();
  // Makes the GDI font from the description (nothing for a device font or a
  // height of 0).
  HFONT Create();
  // Replaces one of the description's names by a copy (null: no name).
  bool SetName(Name which, LPCWSTR pszText);
  void SetTtfObject(CApiObjTtf* pTtf) { m_pTtf = pTtf; }
  DWORD GetId() const { return m_desc.dwFontId; }

  HFONT GetHandle() override;
  FontDescription* GetFontInfo() override { return &m_desc; }
  DWORD GetIndex() override { return m_dwIndex; }
  void SetIndex(DWORD dwIndex) override { m_dwIndex = dwIndex; }
  void CalculateXForm(LONG lDpi, FLOAT fScale, bool bTurn, INT nTurnKind) override;
  // The glyph and metrics service of this font: made on first request with
  // the printer-data object, bound to this font on every request.
  CApiFontManager* GetFontManager() override;
  CApiObjTtf* GetTtfObject() override { return m_pTtf; }

 private:
  LPWSTR* NameField(Name which);

  HFONT m_hFont = nullptr;
  DWORD m_dwIndex = 0;
  CApiPrinterData* m_pPrinterData;
  FontDescription m_desc{};
  CApiObjTtf* m_pTtf = nullptr;
  std::unique_ptr<CFontManager> m_pFontManager;
};

class CObjGlyph : public CApiObjGlyph {
 public:
  CObjGlyph() = default;
  ~CObjGlyph() override = default;

  bool SetGlyphBits(const BYTE* pData, DWORD cbSize);
  bool SetOutlineData(const BYTE* pData, DWORD cbSize);

  // A turn other than -1, 0 or +1, or a turn of bits too short for the
  // header's width and height, answers null.
  GlyphHeader* GetGlyphHeader(INT nTurn) override;
  BYTE* GetGlyphBits(INT nTurn) override;
  DWORD GetBitsSize(bool bTurned) override;
  BYTE* GetOutlineData() override { return m_pOutline.get(); }
  DWORD GetOutlineSize() override { return m_cbOutline; }

 private:
  struct Turned {
    GlyphHeader header{};
    std::unique_ptr<BYTE[]> pBits;
  };

  GlyphHeader m_header{};
  std::unique_ptr<BYTE[]> m_pBits;
  DWORD m_cbBits = 0;
  Turned m_turned[2];  // -1, +1
  std::unique_ptr<BYTE[]> m_pOutline;
  DWORD m_cbOutline = 0;
};
