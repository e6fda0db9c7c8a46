// The flag words (Hn, 32 bits) and words (Wn, 16 bits) of a model header
// that the printer-data object and the rendering core test, read once; all
// zero without a header.
#pragma once

#include <cstring>

#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "platform/types.h"

// Every word read lies inside the model header record.
static_assert(310 + 2 <= MD_MODEL_HEADER_SIZE);

struct ModelHeaderWords {
  bool bHeader = false;
  DWORD h190 = 0, h194 = 0, h198 = 0, h202 = 0, h206 = 0, h210 = 0, h214 = 0, h218 = 0;
  WORD w176 = 0;  // largest copy count
  WORD w184 = 0;  // staple (finisher) kind
  WORD w226 = 0;  // booklet sheet limit (0: none)
  WORD w228 = 0, w246 = 0, w250 = 0, w252 = 0, w254 = 0;
  WORD w270 = 0, w272 = 0;  // rotatable-paper masks by paper-size index (0 to 15, 16 to 31)
  WORD w278 = 0;            // picture variant of the 3-D device picture (0: by the flag words)
  WORD w292 = 0;            // number of colour-adjustment 13 entries
  WORD w296 = 0;  // lean-print levels
  WORD w302 = 0;  // non-zero: the staple and fold count is a setting of its own (pdMain +1036, where the page order puts a booklet's sheet count)
  WORD w308 = 0;  // resolution-conversion type
  WORD w310 = 0;  // tray-A-to-mailbox value
  // Quality ids: +32..+38 those the DEVMODE codes -4..-1 stand for, +40..+46
  // those of 1200 dpi, 600 dpi fast, 600 dpi and 300 dpi.
  WORD wQualityCode[4] = {}, wQualityId[4] = {};
  WORD w52 = 0;  // memory (MB) that rotated collation needs
  // Custom-size duplex limits in hundredths of a millimetre (0: none):
  // minimum width, minimum length, maximum width, maximum length.
  WORD wDuplexMinWidth = 0, wDuplexMinLength = 0, wDuplexMaxWidth = 0, wDuplexMaxLength = 0;

  explicit ModelHeaderWords(const ModelDataRecord* p) {
    if (!p) return;
    bHeader = true;
    // Pages and rules make one of these per question they ask: a record
    // that holds every word is read without a length test per word.
    if (p->dwLength >= kLastWordEnd)
      Read<true>(p);
    else
      Read<false>(p);
  }
  // The custom-UI (device) code.
  DWORD DeviceCode() const { return (h202 >> 7) & 0xFFu; }
  // The brand (device class) code.
  DWORD DeviceClass() const { return model_header::kDeviceClassBits.Of(h194); }
  // The model code (low five bits of the word at 194).
  DWORD ModelCode() const { return model_header::kOemNumberBits.Of(h194); }
  // The command-language level (bits 26-29 of the word at 194).
  DWORD CommandLanguageLevel() const { return model_header::kColourUiTypeBits.Of(h194); }
  // A flag of the flag words (model_header.h).
  bool Has(ModelHeaderFlag flag) const {
    const DWORD words[] = {h190, h194, h198, h202, h206, h210, h214, h218};
    const DWORD i = (flag.offset - 190) / 4;
    return flag.offset >= 190 && i < 8 && ((words[i] >> flag.bit) & 1u) != 0;
  }
  bool IsColorDevice() const { return Has(model_header::kColorDevice); }
  bool HasBookletMaker() const { return Has(model_header::kBookletMaker); }
  // Bits 0-1 of the word at 206: the model generation (non-zero: the PCL5
  // modules' adaptive raster compression).
  DWORD ModelGeneration() const { return h206 & 3u; }
  // Bit 26 of the word at 210: the newer colour-adjustment engine.
  bool HasNewColourEngine() const { return Has(model_header::kHuesKeepSign); }
  // The colour UI type: bits 26-29 of the word at 194 (the bits of the
  // command-language level), which colour choices a model offers.
  DWORD ColourUiType() const { return CommandLanguageLevel(); }
  // The device reverses pages-per-sheet duplex and face-up output itself.
  bool ReversesNupDuplex() const { return Has(model_header::kReversesNupDuplex); }
  // Words by name: +184 the model class of the finishing rules, +52 the
  // memory (MB) rotated collation needs, +250 the model number, +296 the
  // lean-print levels, +302 non-zero the staple count of its own, +308 the
  // resolution-conversion type, +310 the tray-A-to-mailbox value; the top
  // byte of +202 the colour model byte (device depth).
  WORD ModelClass() const { return w184; }
  WORD RotateSeparationMemory() const { return w52; }
  WORD ModelNumber() const { return w250; }
  WORD LeanPrintLevels() const { return w296; }
  bool HasOwnStapleCount() const { return w302 != 0; }
  WORD ResolutionConversion() const { return w308; }
  WORD TrayAToMailbox() const { return w310; }
  DWORD ColorModelByte() const { return h202 >> 24; }
  // Bits 16-19 of +202: the PostScript language level.
  DWORD PostScriptLevel() const { return (h202 >> 16) & 0xFu; }
  // +246: the default storage option of a new setup record (1 the RAM
  // disk, 2 the hard disk; any other value none).
  WORD DefaultStorageOption() const { return w246; }
  // Words by the name of their element: +176 the largest copy count, +226
  // the most sheets of a booklet, +228 the print speed, +252 the custom
  // device option (the default installed-options mask; 0: none), +254 the
  // default RAM-disk size, +278 the colour of the 3-D device view, +292 the
  // number of custom colour-reproduction tables.
  WORD MaxCopies() const { return w176; }
  WORD MaxBookletSheets() const { return w226; }
  WORD PrintSpeed() const { return w228; }
  WORD CustomDeviceOption() const { return w252; }
  WORD RamDefaultSize() const { return w254; }
  WORD ThreeDColour() const { return w278; }
  WORD CustomColorTables() const { return w292; }
  // The group number (model family).
  DWORD Family() const { return Has(model_header::kSeriesFromModelNumber) ? w250 : model_header::kFamilyBits.Of(h194); }

 private:
  // One past the last byte of the last word read.
  static constexpr DWORD kLastWordEnd = 310 + 2;
  template <bool kWhole, typename T>
  static T Field(const ModelDataRecord* p, DWORD offset) {
    if constexpr (kWhole) {
      T value;
      std::memcpy(&value, reinterpret_cast<const BYTE*>(p) + offset, sizeof(T));
      return value;
    } else {
      return ReadMDField<T>(p, offset);
    }
  }
  template <bool kWhole>
  void Read(const ModelDataRecord* p) {
    h190 = Field<kWhole, DWORD>(p, 190);
    h194 = Field<kWhole, DWORD>(p, 194);
    h198 = Field<kWhole, DWORD>(p, 198);
    h202 = Field<kWhole, DWORD>(p, 202);
    h206 = Field<kWhole, DWORD>(p, 206);
    h210 = Field<kWhole, DWORD>(p, 210);
    h214 = Field<kWhole, DWORD>(p, 214);
    h218 = Field<kWhole, DWORD>(p, 218);
    w176 = Field<kWhole, WORD>(p, 176);
    w184 = Field<kWhole, WORD>(p, 184);
    w226 = Field<kWhole, WORD>(p, 226);
    w228 = Field<kWhole, WORD>(p, 228);
    w246 = Field<kWhole, WORD>(p, 246);
    w250 = Field<kWhole, WORD>(p, 250);
    w252 = Field<kWhole, WORD>(p, 252);
    w254 = Field<kWhole, WORD>(p, 254);
    w270 = Field<kWhole, WORD>(p, 270);
    w272 = Field<kWhole, WORD>(p, 272);
    w278 = Field<kWhole, WORD>(p, 278);
    w292 = Field<kWhole, WORD>(p, 292);
    w296 = Field<kWhole, WORD>(p, 296);
    w302 = Field<kWhole, WORD>(p, 302);
    w308 = Field<kWhole, WORD>(p, 308);
    w310 = Field<kWhole, WORD>(p, 310);
    for (DWORD i = 0; i < 4; ++i) {
      wQualityCode[i] = Field<kWhole, WORD>(p, 32 + 2 * i);
      wQualityId[i] = Field<kWhole, WORD>(p, 40 + 2 * i);
    }
    w52 = Field<kWhole, WORD>(p, 52);
    wDuplexMinWidth = Field<kWhole, WORD>(p, 230);
    wDuplexMinLength = Field<kWhole, WORD>(p, 232);
    wDuplexMaxWidth = Field<kWhole, WORD>(p, 234);
    wDuplexMaxLength = Field<kWhole, WORD>(p, 236);
  }
};
