// Device fonts of a test printer for the writer tests: per font its face
// name and typeface, nothing else.
#pragma once

#include <string>
#include <vector>

#include "framework/device_fonts.h"

namespace pcl5test {

// Device fonts of a test printer: per font its face name and typeface.
class CFakeDeviceFonts : public CApiDeviceFonts {
 public:
  struct Font {
    std::u16string face;
    WORD wTypeface;
  };
  std::vector<Font> fonts;

  ULONG GetFontCount() override { return static_cast<ULONG>(fonts.size()); }
  BYTE* GetFontRecord(ULONG) override { return nullptr; }
  BYTE* GetIfiMetrics(ULONG) override { return nullptr; }
  BYTE* GetBlock12(ULONG) override { return nullptr; }
  LPCWSTR GetStyleName(ULONG) override { return nullptr; }
  LPCWSTR GetFaceName(ULONG i) override {
    return i < fonts.size() ? reinterpret_cast<LPCWSTR>(fonts[i].face.c_str()) : nullptr;
  }
  BYTE* GetBlock36(ULONG) override { return nullptr; }
  LPCSTR GetPclXlFontName(ULONG) override { return nullptr; }
  WORD GetTypefaceNumber(ULONG i) override { return i < fonts.size() ? fonts[i].wTypeface : 0; }
  LPCWSTR GetPostScriptName(ULONG) override { return nullptr; }
  BYTE* GetBlock64(ULONG) override { return nullptr; }
  WORD GetValue68(ULONG) override { return 0; }
  const WORD* GetSymbolSet(ULONG) override { return nullptr; }
  WORD GetValue76(ULONG) override { return 0; }
  WORD GetValue84(ULONG) override { return 0; }
  const WORD* GetWidthTable(ULONG) override { return nullptr; }
  BYTE* GetGlyphSet(ULONG) override { return nullptr; }
  BYTE GetPitchAndFamily(ULONG) override { return 0; }
  WORD GetMaxValue84() override { return 0; }
  WORD GetMaxGlyphSetSize() override { return 0; }
  BYTE* GetHeaderBlock36() override { return nullptr; }
  bool IsDeviceFontEnabled() override { return true; }
};

}  // namespace pcl5test
