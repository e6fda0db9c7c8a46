// The PDEV's device-font list: the model's device-font file (devfont_file.h)
// read once, with its metrics and glyph sets converted to the 64-bit forms
// the graphics engine asks for.
#pragma once

#include "framework/devfont_file.h"
#include "platform/types.h"
#include "platform/winddi.h"

class CDevFonts {
 public:
  // Sets the system-8 flag when the system reports version 6.2 exactly.
  CDevFonts();
  virtual ~CDevFonts();
  CDevFonts(const CDevFonts&) = delete;
  CDevFonts& operator=(const CDevFonts&) = delete;

  // Loads, checks and converts the file once; the font count when it did,
  // else 0 (also for every call after the first load). A missing file, a
  // failed or short read, a version other than 5 and a file that breaks
  // its own layout leave the list without fonts.
  ULONG SetFontFileName(LPCWSTR pszPath);

  // The font count for a PDL class: the file's count, one less when the
  // class is neither 1 nor 2 and either bLastIsJapanese is set or the file
  // is the combined "vqagjp.fdf"; 0 without a file.
  ULONG GetFontCount(BYTE bPdlClass, BOOL bLastIsJapanese) const;

  // Per font (0-based index); null without a file or for an index past the
  // file's count.
  const BYTE* GetFontRecord(ULONG iFont) const;
  // The converted metrics. The face-name and system-version rules are
  // applied to the stored structure before it is returned.
  IFIMETRICS* GetIfiMetrics(ULONG iFont);
  LPCWSTR GetPostScriptName(ULONG iFont) const;
  // One width per glyph handle of the font's glyph set, in font units.
  const WORD* GetWidthTable(ULONG iFont) const;
  FD_GLYPHSET* GetGlyphSet(ULONG iFont) const;

  LPCWSTR GetFileName() const { return m_szFileName; }
  bool IsSystem8() const { return m_bSystem8 != 0; }

 private:
  const DevFontRecord* Record(ULONG iFont) const;
  bool ConvertGlyphSets(const DevFontFileLayout& layout);
  bool ConvertMetrics(const DevFontFileLayout& layout);
  void Release();

  BYTE* m_pFile = nullptr;  // the whole file (malloc)
  DWORD m_cbFile = 0;
  DWORD m_cFonts = 0;
  BYTE* m_pMetrics = nullptr;    // u32 offsets x N, then the converted IFIMETRICS (malloc)
  BYTE* m_pGlyphSets = nullptr;  // every converted glyph set (malloc)
  FD_GLYPHSET* m_apGlyphSets[kDevFontMaxGlyphSets] = {};
  WCHAR m_szFileName[260] = {};  // lower-cased
  BYTE m_bSystem8 = 0;
};
