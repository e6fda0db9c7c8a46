// The device fonts of a printer, for the page-description modules: the
// model's device-font file (devfont_file.h) read whole, its records, names,
// metrics (in the file's 32-bit form), width tables and glyph sets handed
// out as they stand. The printer-data object makes one on first request
// (CApiPrinterData::GetDeviceFonts) and keeps it.
//
// The modules call the operations by their position: new ones go at the end.
#pragma once

#include <cstddef>
#include <array>
#include <string>
#include <vector>

#include "platform/types.h"

class CApiPrinterData;
struct DevFontRecord;
struct ModelDataRecord;

class CApiDeviceFonts {
 public:
  virtual ~CApiDeviceFonts() = default;
  // The low byte of the file's font count; 0 without a file.
  virtual ULONG GetFontCount() = 0;
  // Per font (0-based index): null or 0 without a file or for an index past
  // the file's count.
  virtual BYTE* GetFontRecord(ULONG iFont) = 0;
  virtual BYTE* GetIfiMetrics(ULONG iFont) = 0;  // the 32-bit form, as in the file
  virtual BYTE* GetBlock12(ULONG iFont) = 0;
  virtual LPCWSTR GetStyleName(ULONG iFont) = 0;
  virtual LPCWSTR GetFaceName(ULONG iFont) = 0;
  virtual BYTE* GetBlock36(ULONG iFont) = 0;
  // The PCL XL font name, at most 16 characters.
  virtual LPCSTR GetPclXlFontName(ULONG iFont) = 0;
  virtual WORD GetTypefaceNumber(ULONG iFont) = 0;
  virtual LPCWSTR GetPostScriptName(ULONG iFont) = 0;
  virtual BYTE* GetBlock64(ULONG iFont) = 0;
  virtual WORD GetValue68(ULONG iFont) = 0;
  // The symbol-set block; its first value is the PCL symbol set
  // (number x 32 + letter - 64).
  virtual const WORD* GetSymbolSet(ULONG iFont) = 0;
  // The low 16 bits of the record's value at 76, halved.
  virtual WORD GetValue76(ULONG iFont) = 0;
  virtual WORD GetValue84(ULONG iFont) = 0;
  // One width per glyph handle, in font units.
  virtual const WORD* GetWidthTable(ULONG iFont) = 0;
  // The font's glyph set in the file's form.
  virtual BYTE* GetGlyphSet(ULONG iFont) = 0;
  virtual BYTE GetPitchAndFamily(ULONG iFont) = 0;
  // The largest GetValue84 and glyph-set size among the fonts that are not
  // Shift-JIS; 0 when there is none.
  virtual WORD GetMaxValue84() = 0;
  virtual WORD GetMaxGlyphSetSize() = 0;
  virtual BYTE* GetHeaderBlock36() = 0;
  // False when the settings keep device fonts to the PCL5 classes and the
  // printer's class is another one.
  virtual bool IsDeviceFontEnabled() = 0;
};

class CDeviceFonts final : public CApiDeviceFonts {
 public:
  // Chooses the model's device-font file and reads it whole; a file that
  // cannot be opened, read or breaks its layout leaves no fonts.
  explicit CDeviceFonts(CApiPrinterData* pPrinterData);
  ~CDeviceFonts() override;
  CDeviceFonts(const CDeviceFonts&) = delete;
  CDeviceFonts& operator=(const CDeviceFonts&) = delete;

  ULONG GetFontCount() override;
  BYTE* GetFontRecord(ULONG iFont) override;
  BYTE* GetIfiMetrics(ULONG iFont) override;
  BYTE* GetBlock12(ULONG iFont) override;
  LPCWSTR GetStyleName(ULONG iFont) override;
  LPCWSTR GetFaceName(ULONG iFont) override;
  BYTE* GetBlock36(ULONG iFont) override;
  LPCSTR GetPclXlFontName(ULONG iFont) override;
  WORD GetTypefaceNumber(ULONG iFont) override;
  LPCWSTR GetPostScriptName(ULONG iFont) override;
  BYTE* GetBlock64(ULONG iFont) override;
  WORD GetValue68(ULONG iFont) override;
  const WORD* GetSymbolSet(ULONG iFont) override;
  WORD GetValue76(ULONG iFont) override;
  WORD GetValue84(ULONG iFont) override;
  const WORD* GetWidthTable(ULONG iFont) override;
  BYTE* GetGlyphSet(ULONG iFont) override;
  BYTE GetPitchAndFamily(ULONG iFont) override;
  WORD GetMaxValue84() override;
  WORD GetMaxGlyphSetSize() override;
  BYTE* GetHeaderBlock36() override;
  bool IsDeviceFontEnabled() override;

  // Takes a file image (malloc'd) in place of the one read, for readers of
  // images that come from elsewhere; an image that breaks the layout is
  // freed and leaves no fonts.
  void AdoptImage(BYTE* pImage, DWORD cbImage);

 private:
  // The record start plus the offset in a field of the record (the record
  // itself for kRecordStart); null without a file or past the count.
  static constexpr size_t kRecordStart = ~size_t{0};
  BYTE* At(ULONG iFont, size_t field);
  const DevFontRecord* Record(ULONG iFont) const;

  CApiPrinterData* m_pPrinterData;  // not owned
  BYTE* m_pImage = nullptr;         // malloc
  DWORD m_cbImage = 0;
  // Each font's PCL XL name, cut at 16 characters and terminated. Copies, so
  // that the image itself is never written: in the file the 16 bytes of a
  // full-length name are followed directly by other data.
  std::vector<std::array<char, 17>> m_pclXlNames;
};

// The device-font file a model uses (its name, without a folder), as the
// PDEV and the device-font tables choose it: pFonts is the model's
// device-font record (section 11, index 0); bTwoFiles the model header's
// two-files flag; bUseFirst whether the first of two files serves the user
// interface's language; bPre2 the settings' flag that keeps device fonts to
// the PCL5 classes. Names are read only within the record; empty when the
// record names none.
std::u16string ChooseDeviceFontFile(const ModelDataRecord* pFonts, bool bTwoFiles, bool bUseFirst, BYTE bPdlClass,
                                    bool bPre2);

// Whether the first of the model's device-font files serves a user
// interface of the language given: false without a model header; a model
// with two files uses the first only under a Japanese user interface.
bool UseFirstFontFile(const ModelDataRecord* pModelHeader, LANGID wLanguage);

// The flag of the model header (+194) that says the model names two
// device-font files, and the pdMain flag (+16) that keeps device fonts to
// the PCL5 classes.
inline constexpr DWORD kModelHeaderTwoDevFontFiles = 1u << 20;
inline constexpr DWORD kMainFlagPcl5DevFontsOnly = 1u << 18;
