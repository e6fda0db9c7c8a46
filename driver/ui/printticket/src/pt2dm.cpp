// PrintTicket to DEVMODE: the converter object, the entry, the dispatch
// tables and their dispatchers, and the rules every reader shares.

#define ZV_DEBUG_PREFIX "Jt User  : "
#include "pt2dm.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/devmode_check.h"
#include "framework/dm_constraint.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_data_api.h"
#include "platform/no_coverage.h"
#include "platform/wingdi.h"
#include "pt2dm_fields.h"
#include "pt2dm_reader_support.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using namespace pt;
using namespace pt2dm;

namespace {

// The low bytes of the units up to the first zero or the count, four units
// at a time while none of the four is zero (little-endian units); what
// follows in the output stays as it was.
ZV_NO_COVERAGE void NarrowUnits(const WCHAR* text, DWORD cch, char* narrow) {
  static_assert(std::endian::native == std::endian::little, "the narrowing reads little-endian units");
  DWORD i = 0;
  // The condition keeps a whole group inside the count, so the 8-byte load stays within cch units;
  // memcpy makes it valid for text of any alignment.
  for (; i + 4 <= cch; i += 4) {
    uint64_t four;
    std::memcpy(&four, text + i, sizeof four);
    // Whole 16-bit units are tested, not bytes: U+0100 has a zero low byte but does not end the
    // text. On a zero unit the group is left unwritten and the loop below takes it from the same
    // i.
    if ((four & 0xFFFFull) == 0 || (four & 0xFFFF0000ull) == 0 || (four & 0xFFFF00000000ull) == 0 ||
        (four & 0xFFFF000000000000ull) == 0)
      break;
    // Packs the low byte of each unit into 32 bits. "ABCD" loads as 0x0044004300420041; the four
    // masks give 0x41, 0x4200, 0x430000 and 0x44000000, together 0x44434241, which is stored as
    // the bytes A, B, C, D.
    const uint32_t bytes = static_cast<uint32_t>((four & 0xFF) | ((four >> 8) & 0xFF00) | ((four >> 16) & 0xFF0000) |
                                                 ((four >> 24) & 0xFF000000));
    std::memcpy(narrow + i, &bytes, sizeof bytes);
  }
  // Takes the units before a zero in a broken-off group, and the one to three left when the count
  // is no multiple of four. With cch 6 and no zero, the loop above writes 0 to 3 and this one 4
  // and 5. No terminator is written, so a caller that needs one clears the output first.
  for (; i < cch && text[i]; ++i) narrow[i] = static_cast<char>(text[i] & 0xFF);
}

using R = IZvPT2DM::Rule;
using T = IZvPT2DM;

// The done flags of the names other code tests and sets.
constexpr uint16_t kFlagPageMediaSize = 12;
// Shared by the dispatch row and the early snapshot read in PrintTicketToDevMode, which marks it
// so that the walk over the children passes the same element by.
constexpr uint16_t kFlagSnapshot = 100;

// Feature names of the Print Schema keywords, in table order.
constexpr IZvPT2DM::DispatchRow kKeywordFeatureRows[] = {
    {u"JobCollateAllDocuments", R::Ranked, T::kScopeCollate, &T::ReadCollate, nullptr, 0, 0},
    {u"DocumentCollate", R::Ranked, T::kScopeCollate, &T::ReadCollate, nullptr, 0, 1},
    {u"PageOutputColor", R::Once, T::kScopeNone, &T::ReadOutputColor, nullptr, 0, 2},
    {u"JobDuplexAllDocumentsContiguously", R::Ranked, T::kScopeDuplex, &T::ReadDuplex, nullptr, 0, 3},
    {u"DocumentDuplex", R::Ranked, T::kScopeDuplex, &T::ReadDuplex, nullptr, 0, 4},
    {u"PageICMRenderingIntent", R::Once, T::kScopeNone, &T::ReadRenderingIntent, nullptr, 0, 5},
    {u"PageColorManagement", R::Once, T::kScopeNone, &T::ReadColorManagement, nullptr, 0, 6},
    {u"JobInputBin", R::Ranked, T::kScopeInputBin, &T::ReadInputBin, nullptr, 0, 7},
    {u"DocumentInputBin", R::Ranked, T::kScopeInputBin, &T::ReadInputBin, nullptr, 0, 8},
    {u"PageInputBin", R::Ranked, T::kScopeInputBin, &T::ReadInputBin, nullptr, 0, 9},
    {u"PageMediaType", R::Once, T::kScopeNone, &T::ReadMediaType, nullptr, 0, 10},
    {u"PageOrientation", R::Once, T::kScopeNone, &T::ReadOrientation, nullptr, 0, 11},
    {u"PageMediaSize", R::Once, T::kScopeNone, &T::ReadMediaSize, nullptr, 0, kFlagPageMediaSize},
    {u"PageResolution", R::Once, T::kScopeNone, &T::ReadResolution, nullptr, 0, 13},
    {u"PageScaling", R::Once, T::kScopeNone, &T::ReadScaling, nullptr, 0, 14},
    {u"PageTrueTypeFontMode", R::Once, T::kScopeNone, &T::ReadTrueTypeFontMode, nullptr, 0, 15},
    {u"JobOutputBin", R::Ranked, T::kScopeOutputBin, &T::ReadOutputBin, nullptr, 0, 16},
    {u"DocumentOutputBin", R::Ranked, T::kScopeOutputBin, &T::ReadOutputBin, nullptr, 0, 17},
    {u"PageOutputBin", R::Ranked, T::kScopeOutputBin, &T::ReadOutputBin, nullptr, 0, 18},
    {u"JobNUpAllDocumentsContiguously", R::FirstSuccess, T::kScopeNUp, &T::ReadNUp, nullptr, 0, 19},
    {u"DocumentNUp", R::FirstSuccess, T::kScopeNUp, &T::ReadNUp, nullptr, 0, 20},
    {u"JobPageOrder", R::Once, T::kScopeNone, &T::ReadPageOrder, nullptr, 0, 21},
    {u"JobStapleAllDocuments", R::FirstSuccess, T::kScopeStaple, &T::ReadStaple, nullptr, 0, 22},
    {u"DocumentStaple", R::FirstSuccess, T::kScopeStaple, &T::ReadStaple, nullptr, 0, 23},
    {u"JobHolePunch", R::FirstSuccess, T::kScopeHolePunch, &T::ReadHolePunch, nullptr, 0, 24},
    {u"DocumentHolePunch", R::FirstSuccess, T::kScopeHolePunch, &T::ReadHolePunch, nullptr, 0, 25},
    {u"PageMirrorImage", R::Once, T::kScopeNone, &T::ReadMirrorImage, nullptr, 0, 26},
    {u"PageNegativeImage", R::Once, T::kScopeNone, &T::ReadNegativeImage, nullptr, 0, 27},
    {u"PagePoster", R::Once, T::kScopeNone, &T::ReadPoster, nullptr, 0, 28},
    {u"PageWatermark", R::Once, T::kScopeNone, &T::ReadWatermark, nullptr, 0, 29},
    {u"JobBindAllDocuments", R::FirstSuccess, T::kScopeBinding, &T::ReadBinding, nullptr, 0, 30},
    {u"DocumentBinding", R::FirstSuccess, T::kScopeBinding, &T::ReadBinding, nullptr, 0, 31},
    {u"JobPrimaryCoverBack", R::Ranked, T::kScopeCoverBack, &T::ReadBackCover, nullptr, 0, 32},
    {u"DocumentCoverBack", R::Ranked, T::kScopeCoverBack, &T::ReadBackCover, nullptr, 0, 33},
    {u"JobPrimaryCoverFront", R::Ranked, T::kScopeCoverFront, &T::ReadFrontCover, nullptr, 0, 34},
    {u"DocumentCoverFront", R::Ranked, T::kScopeCoverFront, &T::ReadFrontCover, nullptr, 0, 35},
    {u"JobOutputOptimization", R::Once, T::kScopeNone, &T::ReadOutputOptimization, nullptr, 0, 36},
};

// The screen and overprint modes are private Features in the tickets the
// driver writes and private ParameterInits in older ones: both forms reach
// the same reader under one flag of their own each.
constexpr uint16_t kFlagScreenMode = 60;
constexpr uint16_t kFlagOverPrintMode = 61;

// Flag numbers are unique over all four tables, except 60 and 61, which a Feature and a
// ParameterInit share on purpose. A new row needs a number of its own: with one already taken,
// whichever name came first in a ticket would silence the other.
constexpr IZvPT2DM::DispatchRow kPrivateFeatureRows[] = {
    {u"PageWatermarkPageSelection", R::Once, T::kScopeNone, &T::ReadWatermarkPageSelection, nullptr, 0, 40},
    {u"JobLeanPrint", R::Once, T::kScopeNone, &T::ReadLeanPrint, nullptr, 0, 41},
    {u"JobJobName", R::Once, T::kScopeNone, &T::ReadJobName, nullptr, 0, 42},
    {u"JobPageInsert", R::Once, T::kScopeNone, &T::ReadPageInsert, nullptr, 0, 43},
    {u"JobChapterPageInsert", R::Once, T::kScopeNone, &T::ReadChapterPageInsert, nullptr, 0, 44},
    {u"JobTransparencyInterleaving", R::Once, T::kScopeNone, &T::ReadTransparencyInterleaving, nullptr, 0, 45},
    {u"JobStorage", R::Once, T::kScopeNone, &T::ReadJobStorage, nullptr, 0, 46},
    {u"JobGlossMode", R::Once, T::kScopeNone, &T::ReadGlossMode, nullptr, 0, 47},
    {u"JobSeparation", R::Once, T::kScopeNone, &T::ReadSeparation, nullptr, 0, 48},
    {u"JobBlackText", R::Once, T::kScopeNone, &T::ReadBlackText, nullptr, 0, 49},
    {u"JobBlackGraphics", R::Once, T::kScopeNone, &T::ReadBlackGraphics, nullptr, 0, 50},
    {u"JobPrintGraysWithBlackToner", R::Once, T::kScopeNone, &T::ReadPrintGraysWithBlackToner, nullptr, 0, 51},
    {u"JobPatternScaling", R::Ranked, T::kScopePatternScaling, &T::ReadPatternScaling, nullptr, 0, 52},
    {u"PagePatternScaling", R::Ranked, T::kScopePatternScaling, &T::ReadPatternScaling, nullptr, 0, 53},
    {u"JobEdgeSmoothing", R::Once, T::kScopeNone, &T::ReadEdgeSmoothing, nullptr, 0, 54},
    {u"JobColorCorrection", R::Once, T::kScopeNone, &T::ReadColorCorrection, nullptr, 0, 55},
    {u"JobColorAdjustment", R::Once, T::kScopeNone, &T::ReadColorAdjustment, nullptr, 0, 56},
    {u"JobFold", R::Once, T::kScopeNone, &T::ReadFold, nullptr, 0, 57},
    {u"PageColorTrapping", R::Once, T::kScopeNone, &T::ReadColorTrapping, nullptr, 0, 58},
    {u"JobSaveAndPrint", R::Once, T::kScopeNone, &T::ReadSaveAndPrint, nullptr, 0, 59},
    {u"JobScreenMode", R::Once, T::kScopeNone, &T::ReadScreenMode, nullptr, 0, kFlagScreenMode},
    {u"JobOverPrintMode", R::Once, T::kScopeNone, &T::ReadOverPrintMode, nullptr, 0, kFlagOverPrintMode},
};

// The two CoverBackSource rows carry neither reader pointer, because Dispatch picks the reader for
// them from the model header. The three copies names share one family, whose byte holds a set of
// bits instead of a level.
constexpr IZvPT2DM::DispatchRow kKeywordParameterRows[] = {
    {u"JobCopiesAllDocuments", R::Copies, T::kScopeCopies, &T::ReadCopies, nullptr, 0, 70},
    {u"DocumentCopiesAllPages", R::Copies, T::kScopeCopies, &T::ReadCopies, nullptr, 0, 71},
    {u"PageCopies", R::Copies, T::kScopeCopies, &T::ReadCopies, nullptr, 0, 72},
    {u"PageMediaSizeMediaSizeWidth", R::Once, T::kScopeNone, &T::ReadMediaSizeWidth, nullptr, 0, 73},
    {u"PageMediaSizeMediaSizeHeight", R::Once, T::kScopeNone, &T::ReadMediaSizeHeight, nullptr, 0, 74},
    {u"PageScalingOffsetWidth", R::Once, T::kScopeNone, &T::SkipScalingParameter, nullptr, 0, 75},
    {u"PageScalingOffsetHeight", R::Once, T::kScopeNone, &T::SkipScalingParameter, nullptr, 0, 76},
    {u"PageScalingScaleWidth", R::Once, T::kScopeNone, &T::SkipScalingParameter, nullptr, 0, 77},
    {u"PageScalingScale", R::Once, T::kScopeNone, &T::ReadScalingScale, nullptr, 0, 78},
    {u"PageScalingScaleHeight", R::Once, T::kScopeNone, &T::SkipScalingParameter, nullptr, 0, 79},
    {u"PageWatermarkOriginWidth", R::Once, T::kScopeNone, &T::ReadWatermarkOriginWidth, nullptr, 0, 80},
    {u"PageWatermarkOriginHeight", R::Once, T::kScopeNone, &T::ReadWatermarkOriginHeight, nullptr, 0, 81},
    {u"PageWatermarkTextColor", R::Once, T::kScopeNone, &T::ReadWatermarkTextColor, nullptr, 0, 82},
    {u"PageWatermarkTextFontSize", R::Once, T::kScopeNone, &T::ReadWatermarkFontSize, nullptr, 0, 83},
    {u"PageWatermarkTextText", R::Once, T::kScopeNone, &T::ReadWatermarkText, nullptr, 0, 84},
    {u"PageWatermarkTextAngle", R::Once, T::kScopeNone, &T::ReadWatermarkAngle, nullptr, 0, 85},
    {u"PageWatermarkTransparency", R::Once, T::kScopeNone, &T::ReadWatermarkTransparency, nullptr, 0, 86},
    {u"JobBindAllDocumentsGutter", R::Once, T::kScopeNone, &T::ReadGutter, nullptr, 0, 87},
    {u"DocumentCoverFrontSource", R::Ranked, T::kScopeCoverFrontSource, &T::ReadCoverSource, nullptr, 0, 88},
    {u"JobPrimaryCoverFrontSource", R::Ranked, T::kScopeCoverFrontSource, &T::ReadCoverSource, nullptr, 0, 89},
    {u"DocumentCoverBackSource", R::CoverBackSource, T::kScopeCoverBackSource, nullptr, nullptr, 0, 90},
    {u"JobPrimaryCoverBackSource", R::CoverBackSource, T::kScopeCoverBackSource, nullptr, nullptr, 0, 91},
};

// Rows with the second pointer share one reader and tell it by the index which value is meant:
// JobGreenLevel calls ReadRGBLevel with 1, JobSaturation calls ReadHSLValue with 7. The index has
// to fit the order the reader expects, so these rows cannot be renumbered alone.
constexpr IZvPT2DM::DispatchRow kPrivateParameterRows[] = {
    {u"PageDevmodeSnapshot", R::Once, T::kScopeNone, &T::ReadDevmodeSnapshot, nullptr, 0, kFlagSnapshot},
    {u"JobStapleCount", R::Once, T::kScopeNone, &T::ReadStapleCount, nullptr, 0, 101},
    {u"PagePosterOverlapEdgesSize", R::Once, T::kScopeNone, &T::ReadPosterOverlapSize, nullptr, 0, 102},
    {u"PageWatermarkTextFontName", R::Once, T::kScopeNone, &T::ReadWatermarkFontName, nullptr, 0, 103},
    {u"PageWatermarkTextFontStyle", R::Once, T::kScopeNone, &T::ReadWatermarkFontStyle, nullptr, 0, 104},
    {u"PageWatermarkTextCount", R::Once, T::kScopeNone, &T::ReadWatermarkTextCount, nullptr, 0, 105},
    {u"PageWatermarkTextCountSize", R::Once, T::kScopeNone, &T::ReadWatermarkTextCountSize, nullptr, 0, 106},
    {u"PageWatermarkBitmapFilePath", R::Once, T::kScopeNone, &T::ReadWatermarkBitmapPath, nullptr, 0, 107},
    {u"PageWatermarkBitmapColor", R::Once, T::kScopeNone, &T::ReadWatermarkBitmapColor, nullptr, 0, 108},
    {u"PageWatermarkScaleOption", R::Once, T::kScopeNone, &T::ReadWatermarkScaleOption, nullptr, 0, 109},
    {u"PageWatermarkBitmapScaleValue", R::Once, T::kScopeNone, &T::ReadWatermarkBitmapScale, nullptr, 0, 110},
    {u"JobBindAllDocumentsBookletBinding", R::Once, T::kScopeNone, &T::ReadBookletBinding, nullptr, 0, 111},
    {u"JobBindAllDocumentsGutterY", R::Once, T::kScopeNone, &T::ReadGutterY, nullptr, 0, 112},
    {u"PageScalingValue", R::Once, T::kScopeNone, &T::ReadScalingValue, nullptr, 0, 113},
    {u"JobScaleToFit", R::Once, T::kScopeNone, &T::ReadScaleToFit, nullptr, 0, 114},
    {u"JobNameNoApplicationName", R::Once, T::kScopeNone, &T::ReadNoApplicationName, nullptr, 0, 115},
    {u"JobNameCustomName", R::Once, T::kScopeNone, &T::ReadCustomJobName, nullptr, 0, 116},
    {u"JobNameOverwriteMode", R::Once, T::kScopeNone, &T::ReadOverwriteMode, nullptr, 0, 117},
    {u"JobPageInsertMedia", R::Once, T::kScopeNone, &T::ReadPageInsertMedia, nullptr, 0, 118},
    {u"JobPageInsertPageDescription", R::Once, T::kScopeNone, &T::ReadPageInsertPages, nullptr, 0, 119},
    {u"JobChapterPageInsertPageDescription", R::Once, T::kScopeNone, &T::ReadChapterPages, nullptr, 0, 120},
    {u"JobTransparencyInterleavingMedia", R::Once, T::kScopeNone, &T::ReadInterleavingMedia, nullptr, 0, 121},
    {u"JobStorageAccessCode", R::Once, T::kScopeNone, &T::ReadBoxSelection, nullptr, 0, 122},
    {u"JobStorageHPBSelection", R::Once, T::kScopeNone, &T::ReadBoxSelection, nullptr, 0, 123},
    {u"JobStorageUseAccessCode", R::Once, T::kScopeNone, &T::ReadUseAccessCode, nullptr, 0, 124},
    {u"JobUserBoxNumber", R::Once, T::kScopeNone, &T::ReadUserBoxNumber, nullptr, 0, 125},
    {u"JobUserBoxPassword", R::Once, T::kScopeNone, &T::ReadUserBoxPassword, nullptr, 0, 126},
    {u"JobColorTemperature", R::Once, T::kScopeNone, &T::ReadColorTemperature, nullptr, 0, 127},
    {u"JobCIEChromaticityRedX", R::Once, T::kScopeNone, &T::ReadChromaticityRedX, nullptr, 0, 128},
    // The vocabulary spells this name so.
    {u"JobCIEChromatocityRedY", R::Once, T::kScopeNone, &T::ReadChromaticityRedY, nullptr, 0, 129},
    {u"JobCIEChromaticityGreenX", R::Once, T::kScopeNone, &T::ReadChromaticityGreenX, nullptr, 0, 130},
    {u"JobCIEChromaticityGreenY", R::Once, T::kScopeNone, &T::ReadChromaticityGreenY, nullptr, 0, 131},
    {u"JobCIEChromaticityBlueX", R::Once, T::kScopeNone, &T::ReadChromaticityBlueX, nullptr, 0, 132},
    {u"JobCIEChromaticityBlueY", R::Once, T::kScopeNone, &T::ReadChromaticityBlueY, nullptr, 0, 133},
    {u"JobGammaAdjustment", R::Once, T::kScopeNone, &T::ReadGammaAdjustment, nullptr, 0, 134},
    {u"JobColorAdjustmentID", R::Once, T::kScopeNone, &T::ReadColorAdjustmentID, nullptr, 0, 135},
    {u"JobRedLevel", R::Once, T::kScopeNone, nullptr, &T::ReadRGBLevel, 0, 136},
    {u"JobGreenLevel", R::Once, T::kScopeNone, nullptr, &T::ReadRGBLevel, 1, 137},
    {u"JobBlueLevel", R::Once, T::kScopeNone, nullptr, &T::ReadRGBLevel, 2, 138},
    {u"JobHueMaster", R::Once, T::kScopeNone, nullptr, &T::ReadHSLValue, 0, 139},
    {u"JobHueRed", R::Once, T::kScopeNone, nullptr, &T::ReadHSLValue, 1, 140},
    {u"JobHueGreen", R::Once, T::kScopeNone, nullptr, &T::ReadHSLValue, 2, 141},
    {u"JobHueBlue", R::Once, T::kScopeNone, nullptr, &T::ReadHSLValue, 3, 142},
    {u"JobHueCyan", R::Once, T::kScopeNone, nullptr, &T::ReadHSLValue, 4, 143},
    {u"JobHueMagenta", R::Once, T::kScopeNone, nullptr, &T::ReadHSLValue, 5, 144},
    {u"JobHueYellow", R::Once, T::kScopeNone, nullptr, &T::ReadHSLValue, 6, 145},
    {u"JobSaturation", R::Once, T::kScopeNone, nullptr, &T::ReadHSLValue, 7, 146},
    {u"JobLightness", R::Once, T::kScopeNone, nullptr, &T::ReadHSLValue, 8, 147},
    {u"JobContrast", R::Once, T::kScopeNone, nullptr, &T::ReadHSLValue, 9, 148},
    {u"JobMonochromeBrightness", R::Once, T::kScopeNone, &T::ReadMonochromeBrightness, nullptr, 0, 149},
    {u"JobMonochromeContrast", R::Once, T::kScopeNone, &T::ReadMonochromeContrast, nullptr, 0, 150},
    {u"PageColorTrappingLevel", R::Once, T::kScopeNone, &T::ReadColorTrappingLevel, nullptr, 0, 151},
    {u"JobScreenMode", R::Once, T::kScopeNone, &T::ReadScreenMode, nullptr, 0, kFlagScreenMode},
    {u"JobOverPrintMode", R::Once, T::kScopeNone, &T::ReadOverPrintMode, nullptr, 0, kFlagOverPrintMode},
    {u"JobSavePath", R::Once, T::kScopeNone, &T::ReadSavePath, nullptr, 0, 152},
    {u"JobSavePathType", R::Once, T::kScopeNone, &T::ReadSavePathType, nullptr, 0, 153},
    {u"JobSaveNamingMode", R::Once, T::kScopeNone, &T::ReadSaveNamingMode, nullptr, 0, 154},
};

// The row count comes from the array bound, so a row added to an array is searched without a
// second edit. The table keeps a pointer to the rows, which therefore must have static storage.
template <size_t N>
constexpr IZvPT2DM::DispatchTable MakeTable(Ns ns, const IZvPT2DM::DispatchRow (&rows)[N]) {
  return {ns, rows, N};
}

// Two texts alike up to and with their terminating zero; the dispatch
// tables are searched row by row with it.
ZV_NO_COVERAGE bool Equal(const WCHAR* a, const char16_t* b) {
  // A null text matches nothing, not even another null.
  if (!a || !b) return false;
  for (; *a && *a == *b; ++a, ++b) {
  }
  // The loop stops at the first difference or at the end of a, and the units found there decide.
  // "JobFold" against "JobFoldX" stops at zero against X and is false; two equal texts stop at
  // zero against zero. The case of letters counts.
  return *a == *b;
}

// The role of a namespace URI: the keywords, the private namespace, or
// neither (-1).
int RoleOf(BSTR uri) {
  // The length comes from the BSTR itself, so the whole URI is compared and a mere prefix does not
  // match. The result is an int so that -1 can stand beside the two Ns values.
  if (!uri) return -1;
  const std::u16string_view v(uri, SysStringLen(uri));
  if (zv::SameUnits(v, kPsk)) return static_cast<int>(Ns::Keywords);
  if (zv::SameUnits(v, kPriv)) return static_cast<int>(Ns::Private);
  return -1;
}

// A fixed ASCII set that does not depend on the locale. A no-break space is not in it, so the
// number parsers stop there and find no digits.
bool IsSpace(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; }
bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }
WCHAR Lower(WCHAR c) { return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c + 32) : c; }

}  // namespace

// MakeTable is constexpr over constexpr rows, so these four tables are constant-initialized and
// are ready before any dynamic initializer runs.
const IZvPT2DM::DispatchTable IZvPT2DM::kKeywordFeatures = MakeTable(Ns::Keywords, kKeywordFeatureRows);
const IZvPT2DM::DispatchTable IZvPT2DM::kPrivateFeatures = MakeTable(Ns::Private, kPrivateFeatureRows);
const IZvPT2DM::DispatchTable IZvPT2DM::kKeywordParameters = MakeTable(Ns::Keywords, kKeywordParameterRows);
const IZvPT2DM::DispatchTable IZvPT2DM::kPrivateParameters = MakeTable(Ns::Private, kPrivateParameterRows);

// The table is chosen by namespace and element kind before the name is compared, since a name such
// as JobScreenMode stands in both private tables. Null comes back for a namespace without a table,
// a null name or an unknown name.
const IZvPT2DM::DispatchRow* IZvPT2DM::FindRow(bool bParameter, Ns ns, const WCHAR* pszName) {
  const DispatchTable* pTable = nullptr;
  if (ns == Ns::Keywords) pTable = bParameter ? &kKeywordParameters : &kKeywordFeatures;
  if (ns == Ns::Private) pTable = bParameter ? &kPrivateParameters : &kPrivateFeatures;
  if (!pTable || !pszName) return nullptr;
  for (size_t i = 0; i < pTable->cRows; ++i)
    if (Equal(pszName, pTable->pRows[i].pszName)) return &pTable->pRows[i];
  return nullptr;
}

// A name without a row counts as not read, so false does not prove that the name is known.
bool IZvPT2DM::IsNameRead(bool bParameter, Ns ns, const WCHAR* pszName) const {
  const DispatchRow* pRow = FindRow(bParameter, ns, pszName);
  return pRow && IsRead(pRow->wFlag);
}

// Uses up a name without running its reader: Dispatch then skips a later element of that name. For
// a flag shared by a Feature and a ParameterInit, marking one form marks both. Unknown names are
// ignored.
void IZvPT2DM::MarkNameRead(bool bParameter, Ns ns, const WCHAR* pszName) {
  if (const DispatchRow* pRow = FindRow(bParameter, ns, pszName)) MarkRead(pRow->wFlag);
}

// ---- The object ----------------------------------------------------------------

IZvPT2DM::IZvPT2DM(CApiPrinterData* pPrinterData)
    : m_pSupport(new (std::nothrow) CPTPCSupport()), m_pPrinterData(pPrinterData) {
  // The trailing parentheses zero the bytes, so each family starts at level 0 and the first job,
  // document or page name in it outranks what is there.
  m_pScope = new (std::nothrow) uint8_t[kScopeFamilyCount]();
  // Without printer data the model header is not looked up here. Dispatch later hands the header
  // to DeviceClass and ModelFamily to choose the reader of the back cover source.
  if (m_pPrinterData) m_pModelHeader = m_pPrinterData->GetMDRecord(MD_SECTION_HEADER, 0);
  ResetReadFlags();
}

// The printer data is borrowed: it is not deleted here and has to outlive the converter. The
// support object, the scope bytes and the constraint object are owned; deleting one that was never
// created does nothing.
IZvPT2DM::~IZvPT2DM() {
  delete m_pSupport;
  delete[] m_pScope;
  delete m_pConstraint;
}

// Flags left from an earlier ticket would make Dispatch take its names for ones already read and
// skip them, so each conversion clears them before it reads anything.
void IZvPT2DM::ResetReadFlags() {
  for (uint32_t& w : m_adwRead) w = 0;
}

// The first letter of a table name gives its scope: J for job, D for document, P for page. The
// numbers grow as the scope narrows, which the Ranked rule relies on. 0 is no scope, and a Ranked
// name with it would be refused, as 0 never exceeds the stored level.
uint8_t IZvPT2DM::GetScopeLevel(const WCHAR* pszName) {
  if (!pszName) return 0;
  switch (pszName[0]) {
    case u'J':
      return 1;
    case u'D':
      return 2;
    case u'P':
      return 4;
    default:
      return 0;
  }
}

// The cache does not remember which DEVMODE it was filled from. Whoever switches to another
// DEVMODE, or replaces the contents, has to set m_pMain to null first, or the readers would go on
// with the old block. A search that finds nothing leaves null and is repeated on the next call.
PrivateBlockHeader* IZvPT2DM::CacheMain(DEVMODEW* pDevMode) {
  if (!m_pMain && pDevMode) m_pMain = CPTPCSupport::FindPrivateData(pDevMode, kBlockIdMain, 0);
  return m_pMain;
}

// Created on first use and kept until the destructor, so the imaging defaults and the final
// resolving share one object. Null means that memory ran out, and callers turn it into
// E_OUTOFMEMORY.
CDMConstraint* IZvPT2DM::EnsureConstraint() {
  if (!m_pConstraint) m_pConstraint = new (std::nothrow) CDMConstraint(m_pPrinterData);
  return m_pConstraint;
}

// ---- The conversion ------------------------------------------------------------

HRESULT IZvPT2DM::PrintTicketToDevMode(IXMLDOMDocument2* pTicket, ULONG cbDevModeIn, DEVMODEW* pDevModeIn,
                                       ULONG* pcbDevModeOut, DEVMODEW** ppDevModeOut) {
  if (!pTicket || cbDevModeIn == 0 || !pDevModeIn || !pcbDevModeOut || !ppDevModeOut) return E_INVALIDARG;
  // The conversion writes every field of the public part: a DEVMODE of an
  // older, shorter form has no room for them and is refused.
  if (pDevModeIn->dmSize < kDevModeWPublicSize) return E_INVALIDARG;
  ZvPTXMLHandler xml;
  HRESULT hr = xml.SetDocument(pTicket);
  // A document without an element is not attached (S_FALSE): it holds no
  // reference of the helper's to give back, and it sets nothing.
  const bool bAttached = hr == S_OK;
  // Gives back what SetDocument took. Each return after a successful SetDocument has to call it
  // first, or the root element and the ticket keep a reference too many.
  auto release = [&] {
    xml.ReleaseRootElement();
    if (bAttached) pTicket->Release();
  };
  if (FAILED(hr)) return hr;  // nothing attached

  const DWORD cb = DWORD{pDevModeIn->dmSize} + pDevModeIn->dmDriverExtra;
  // The defaults go into the input DEVMODE, not the output. This has to come before the copy
  // below, so that the output starts from the changed values.
  if (CPTPCSupport::FindPrivateData(pDevModeIn, kBlockIdSecurityPackage, 0)) {
    if (!EnsureConstraint()) {
      release();
      return E_OUTOFMEMORY;
    }
    const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
    if (pSetup && (pSetup->sAdminFlags.dwFlags & 0x40000u)) m_pConstraint->ApplyImagingDefaults(pDevModeIn);
  }

  // A null pointer asks for a new block, which the caller later frees with GlobalFree: GMEM_FIXED
  // makes the returned handle the address itself. A pointer that is already set is used as the
  // output buffer.
  if (!*ppDevModeOut) {
    *ppDevModeOut = static_cast<DEVMODEW*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, cb));
    if (!*ppDevModeOut) {
      release();
      return E_OUTOFMEMORY;
    }
  }
  DEVMODEW* pOut = *ppDevModeOut;
  // The output starts as a full copy, so a setting the ticket does not name keeps the input's
  // value. The copy count is the exception: it starts at 1 and changes only if a snapshot, a
  // copies parameter or the constraints change it. memmove also allows input and output to be the
  // same buffer.
  std::memmove(pOut, pDevModeIn, cb);
  *pcbDevModeOut = cb;
  pOut->dmCopies = 1;

  ResetReadFlags();
  // The cached block belongs to whatever DEVMODE was converted before; clearing it makes CacheMain
  // search the new output.
  m_pMain = nullptr;

  // A document without an element has no root and skips the whole reading part, but the
  // constraints and paper dimensions below are still worked out on the copy.
  if (IXMLDOMElement* pRoot = xml.RootElement()) {
    Bstr framework, keywords, priv;
    // The XPath for the snapshot uses prefixes, so the ticket's own prefixes have to be found and
    // registered before the query. A failure in this chain costs only the snapshot lookup: hr is
    // set anew when the walk over the children starts.
    hr = xml.GetNamespacePrefix(kPsf, framework.Out());
    if (SUCCEEDED(hr)) hr = xml.GetNamespacePrefix(kPsk, keywords.Out());
    if (SUCCEEDED(hr)) hr = xml.GetNamespacePrefix(kPriv, priv.Out());
    if (SUCCEEDED(hr)) hr = xml.SetSelectionNamespaces(framework, keywords, priv);
    if (SUCCEEDED(hr)) {
      ComPtr<IXMLDOMNode> node;
      // The snapshot is fetched before the walk, wherever it stands in the ticket, because it
      // replaces the whole DEVMODE. Read in document order, it would wipe out the settings of the
      // elements before it.
      hr = pRoot->selectSingleNode(Bstr(kSnapshotXPath), &node);
      ComPtr<IXMLDOMElement> snapshot;
      // A query without a match succeeds with a null node, so the status alone does not show that
      // a snapshot exists.
      if (SUCCEEDED(hr) && node &&
          SUCCEEDED(hr = node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&snapshot)))) {
        hr = ReadDevmodeSnapshot(&xml, snapshot.Get(), pOut);
        // A snapshot that fails its checks also returns S_OK and is marked, so it is not decoded a
        // second time in the walk. Any other result leaves the name open for the ParameterInit
        // dispatch.
        if (hr == S_OK) MarkRead(kFlagSnapshot);
      }
    }

    // Visits the direct children of the root in document order, on which the dispatch rules
    // depend. Text, comments and other nodes that are not elements are passed over.
    ComPtr<IXMLDOMNode> child;
    hr = pRoot->get_firstChild(&child);
    while (SUCCEEDED(hr) && child) {
      DOMNodeType type = NODE_INVALID;
      hr = child->get_nodeType(&type);
      if (SUCCEEDED(hr) && type == NODE_ELEMENT) {
        ComPtr<IXMLDOMElement> element;
        hr = child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element));
        Bstr base;
        if (SUCCEEDED(hr)) hr = child->get_baseName(base.Out());
        if (SUCCEEDED(hr)) {
          // The results of the three Apply calls are dropped on purpose of the walk: one setting
          // that cannot be read does not keep the rest of the ticket from being applied. hr here
          // reports only errors in moving through the DOM.
          switch (ZvPTXMLHandler::GetElementKind(base)) {
            case kKindFeature:
              ApplyFeature(&xml, element.Get(), pOut);
              break;
            case kKindParameterInit:
              ApplyParameterInit(&xml, element.Get(), pOut);
              break;
            case kKindProperty:
              ApplyProperty(&xml, element.Get(), pOut);
              break;
            default:
              break;
          }
        }
      }
      // A DOM error ends the walk but not the conversion: the constraints still run on what was
      // read so far, the references are released, and the error is returned at the end.
      if (FAILED(hr)) break;
      ComPtr<IXMLDOMNode> next;
      // At the last child this succeeds with S_FALSE and a null sibling. The null then ends the
      // loop, while hr keeps the status of the child just handled.
      const HRESULT hrNext = child->get_nextSibling(&next);
      if (FAILED(hrNext)) {
        hr = hrNext;
        break;
      }
      child = std::move(next);
    }
  }

  // The constraints wait until all elements are read, because one setting may rule out another
  // that comes later in the ticket. The paper dimensions are filled in after them, from the paper
  // size they leave.
  ApplyConstraints(pOut);
  CompletePaperDimensions(pOut);
  release();
  // The end of a sibling list is no failure.
  return FAILED(hr) ? hr : S_OK;
}

// Lengths are in tenths of a millimetre: Letter is 215.9 by 279.4 mm, so 2159 by 2794, and A4 is
// 2100 by 2970. A side is filled only if its dmFields bit declares it valid and its value is 0; a
// given value stays, and so does a 0 with any other paper size.
void IZvPT2DM::CompletePaperDimensions(DEVMODEW* pDevMode) {
  if (!pDevMode) return;
  if ((pDevMode->dmFields & DM_PAPERLENGTH) && pDevMode->dmPaperLength == 0) {
    if (pDevMode->dmPaperSize == DMPAPER_LETTER) pDevMode->dmPaperLength = 2794;
    if (pDevMode->dmPaperSize == DMPAPER_A4) pDevMode->dmPaperLength = 2970;
  }
  if ((pDevMode->dmFields & DM_PAPERWIDTH) && pDevMode->dmPaperWidth == 0) {
    if (pDevMode->dmPaperSize == DMPAPER_LETTER) pDevMode->dmPaperWidth = 2159;
    if (pDevMode->dmPaperSize == DMPAPER_A4) pDevMode->dmPaperWidth = 2100;
  }
}

HRESULT IZvPT2DM::ApplyConstraints(DEVMODEW* pDevMode) {
  if (!EnsureConstraint()) return E_OUTOFMEMORY;
  return m_pConstraint->ResolveConstraints(pDevMode);
}

// ---- Dispatch ------------------------------------------------------------------

HRESULT IZvPT2DM::RunRow(const DispatchRow& row, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement,
                         DEVMODEW* pDevMode) {
  // The plain reader comes first, then the indexed one. A row with neither does nothing and
  // succeeds; the CoverBackSource rows are such rows, but Dispatch handles them without coming
  // here.
  if (row.pfnReader) return (this->*row.pfnReader)(pXml, pElement, pDevMode);
  if (row.pfnIndexed) return (this->*row.pfnIndexed)(pXml, pElement, pDevMode, row.index);
  return S_OK;
}

// Finds the row for the name, lets its flag stop repeats, and then lets the row's rule decide
// whether the reader may run. The rules settle what happens when job, document and page names set
// the same thing, using one byte for each family.
HRESULT IZvPT2DM::Dispatch(const DispatchTable& table, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement,
                           DEVMODEW* pDevMode, const WCHAR* pszLocal) {
  const DispatchRow* pRow = nullptr;
  for (size_t i = 0; i < table.cRows && !pRow; ++i)
    if (Equal(pszLocal, table.pRows[i].pszName)) pRow = &table.pRows[i];
  if (!pRow || IsRead(pRow->wFlag)) return S_OK;
  // Marked before the rule is checked and the reader runs, so the first element of a name uses it
  // up even if it is outranked or its reader fails. A second element of the same name is ignored.
  MarkRead(pRow->wFlag);

  const uint8_t level = GetScopeLevel(pszLocal);
  switch (pRow->rule) {
    case Rule::Once:
      return RunRow(*pRow, pXml, pElement, pDevMode);
    case Rule::Ranked:
      // The narrowest scope wins, in any order. With JobInputBin, PageInputBin, DocumentInputBin
      // in the ticket, 1 beats 0 and is read, 4 beats 1 and is read over it, and 2 does not beat 4
      // and is skipped. The level is stored before the reader runs, whatever the reader returns.
      if (level <= ScopeByte(pRow->family)) return S_OK;
      SetScopeByte(pRow->family, level);
      return RunRow(*pRow, pXml, pElement, pDevMode);
    case Rule::CoverBackSource: {
      if (level <= ScopeByte(pRow->family)) return S_OK;
      SetScopeByte(pRow->family, level);
      // Ranked like the other families, but the reader depends on the model: both conditions have
      // to hold for the separate back cover reader, otherwise the reader of the front cover source
      // serves the back as well.
      if (DeviceClass(m_pModelHeader) >= 3 && ModelFamily(m_pModelHeader) >= 62)
        return ReadBackCoverSource(pXml, pElement, pDevMode);
      return ReadCoverSource(pXml, pElement, pDevMode);
    }
    case Rule::FirstSuccess: {
      // Here document order decides, not scope. If JobStapleAllDocuments comes first and returns
      // S_FALSE, the family stays open and DocumentStaple is tried; if it returns S_OK, the family
      // is closed and DocumentStaple is skipped.
      if (ScopeByte(pRow->family) == kScopeClosed) return S_OK;
      const HRESULT hr = RunRow(*pRow, pXml, pElement, pDevMode);
      if (hr == S_OK) SetScopeByte(pRow->family, kScopeClosed);
      return hr;
    }
    case Rule::Copies: {
      // For copies the widest scope wins, the reverse of the Ranked rule. Take page 3, document 2,
      // job 5 in that order: each finds its own bit still clear and overwrites the one before,
      // which ends at 5. In the opposite order the job count sets all three bits and the other two
      // are skipped.
      const uint8_t flags = ScopeByte(pRow->family);
      const uint8_t own = level == 1 ? kCopiesJob : level == 2 ? kCopiesDocument : kCopiesPage;
      if (flags & own) return S_OK;
      const HRESULT hr = RunRow(*pRow, pXml, pElement, pDevMode);
      if (hr == S_OK) {
        // A scope that was read closes itself and the narrower ones and leaves the wider ones
        // open. Only S_OK gets here, so a count that could not be read closes nothing.
        const uint8_t closes = level == 1   ? (kCopiesJob | kCopiesDocument | kCopiesPage)
                               : level == 2 ? (kCopiesDocument | kCopiesPage)
                                            : kCopiesPage;
        SetScopeByte(pRow->family, static_cast<uint8_t>(flags | closes));
      }
      return hr;
    }
  }
  return S_OK;
}

namespace {
// Reads the element's name attribute, each part at most 260 characters.
HRESULT ReadElementName(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, Bstr& ns, WCHAR (&local)[261]) {
  Bstr localBstr;
  HRESULT hr = pXml->GetNameAttribute(pElement, ns.Out(), localBstr.Out());
  if (hr != S_OK) return hr;
  // A longer namespace is turned away with S_FALSE, and the callers then return without applying
  // the element.
  if (ns && SysStringLen(ns) > 260) return S_FALSE;
  // 261 units hold the 260 characters and the terminating zero that Equal needs to find the end.
  ZvXMLHandler::CopyBstr(localBstr, local, 261);
  return S_OK;
}
}  // namespace

// The common path of Features and ParameterInits: read the name, find the role of its namespace,
// and pass it to the matching table. S_FALSE means that something needed is null or the name could
// not be used; a namespace that is neither of the two known ones is skipped with S_OK.
HRESULT IZvPT2DM::ApplyNamed(bool bParameter, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode || !m_pPrinterData || !m_pSupport) return S_FALSE;
  // Has to come before the dispatch, so that m_pMain is already looked up when a reader runs.
  CacheMain(pDevMode);
  Bstr ns;
  WCHAR local[261] = {};
  const HRESULT hr = ReadElementName(pXml, pElement, ns, local);
  if (hr != S_OK) return hr;
  const int role = RoleOf(ns);
  if (role == static_cast<int>(Ns::Keywords))
    return Dispatch(bParameter ? kKeywordParameters : kKeywordFeatures, pXml, pElement, pDevMode, local);
  if (role == static_cast<int>(Ns::Private))
    return Dispatch(bParameter ? kPrivateParameters : kPrivateFeatures, pXml, pElement, pDevMode, local);
  return S_OK;
}

HRESULT IZvPT2DM::ApplyFeature(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ApplyNamed(false, pXml, pElement, pDevMode);
}

HRESULT IZvPT2DM::ApplyParameterInit(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ApplyNamed(true, pXml, pElement, pDevMode);
}

// Reads the name only for its status, so a Property without a usable name reports that status
// while every other one gives S_OK. The DEVMODE is tested for null but not changed.
HRESULT IZvPT2DM::ApplyProperty(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode || !m_pPrinterData || !m_pSupport) return S_FALSE;
  Bstr ns;
  WCHAR local[261] = {};
  const HRESULT hr = ReadElementName(pXml, pElement, ns, local);
  if (hr != S_OK) return hr;
  // "PageImageableSize" is known; no Property changes the DEVMODE.
  return S_OK;
}

// ---- Reader rules --------------------------------------------------------------

HRESULT IZvPT2DM::ReadValueText(ZvPTXMLHandler* pXml, IXMLDOMNode* pElement, WCHAR* pszBuffer, size_t cchBuffer) {
  if (!pszBuffer || cchBuffer == 0) return E_INVALIDARG;
  // Terminated before anything can fail, so that after each later return that does not reach
  // GetValueText the buffer holds an empty text, not old contents.
  pszBuffer[0] = 0;
  if (!pXml || !pElement) return S_FALSE;
  VARIANT_BOOL has = VARIANT_FALSE;
  const HRESULT hr = pElement->hasChildNodes(&has);
  if (FAILED(hr)) return hr;
  if (has == VARIANT_FALSE) return S_OK;  // an empty text
  return pXml->GetValueText(pElement, pszBuffer, cchBuffer);
}

// Reads the longest number at the start of the text and ignores the rest: " 12.5mm" gives 12.5. A
// null text, or one without digits, counts as 0 and succeeds. False comes back for a null pValue,
// for nan or inf, and for a value too large for a double; the last two leave 0 in pValue.
bool IZvPT2DM::ParseReal(const WCHAR* pszText, double* pValue) {
  if (!pValue) return false;
  *pValue = 0;
  if (!pszText) return true;
  const WCHAR* p = pszText;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  // from_chars accepts neither leading spaces nor a plus sign, so both are taken off here, and the
  // minus is put back on the result at the end.
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  // Not-a-number and infinities are no numbers a ticket may give.
  if ((Lower(p[0]) == u'n' && Lower(p[1]) == u'a' && Lower(p[2]) == u'n') ||
      (Lower(p[0]) == u'i' && Lower(p[1]) == u'n' && Lower(p[2]) == u'f'))
    return false;
  // Collects just the characters of the number as ASCII. from_chars then reads them with a point
  // as the decimal separator, whatever the locale.
  std::string digits;
  bool any = false;
  while (IsDigit(*p)) {
    digits += static_cast<char>(*p++);
    any = true;
  }
  if (*p == u'.') {
    digits += '.';
    ++p;
    while (IsDigit(*p)) {
      digits += static_cast<char>(*p++);
      any = true;
    }
  }
  if (!any) return true;  // no digits: 0
  // The exponent is added only if at least one digit follows it, so "5em" reads as 5 and "1.5E+3"
  // as 1500. E is written as a small e, which the range check below searches for.
  if (*p == u'e' || *p == u'E') {
    const WCHAR* q = p + 1;
    std::string exponent = "e";
    if (*q == u'+' || *q == u'-') exponent += static_cast<char>(*q++);
    if (IsDigit(*q)) {
      while (IsDigit(*q)) exponent += static_cast<char>(*q++);
      digits += exponent;
    }
  }
  if (digits[0] == '.') digits.insert(digits.begin(), '0');
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  (void)end;
  // from_chars leaves value as it was in this case and does not say which end of the range was
  // passed, so the text has to tell: 1e-999 succeeds with 0, while 1e999 is refused.
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as 0; overflow is no finite number.
    bool allSmall = true;
    // Looks at the digits before the exponent; if none of them is 1 to 9, the number is zero
    // whatever its exponent.
    for (char c : digits) {
      if (c == 'e') break;
      if (c >= '1' && c <= '9') allSmall = false;
    }
    const size_t e = digits.find('e');
    const bool negativeExponent = e != std::string::npos && e + 1 < digits.size() && digits[e + 1] == '-';
    if (allSmall || negativeExponent) return true;
    return false;
  }
  if (ec != std::errc()) return true;
  *pValue = negative ? -value : value;
  return true;
}

// Reads an optional sign and the digits after it and stops at the first other character, so "12.7"
// gives 12. A null text or one without digits gives 0 and succeeds; a number outside the 64-bit
// range returns false with 0 in pValue.
bool IZvPT2DM::ParseInteger(const WCHAR* pszText, int64_t* pValue) {
  if (!pValue) return false;
  *pValue = 0;
  if (!pszText) return true;
  const WCHAR* p = pszText;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  uint64_t value = 0;
  // 2 to the power 63 is the size of the lowest int64_t, one more than the highest. The loop
  // allows it for both signs, and the check after the loop takes it away from positive numbers.
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  while (IsDigit(*p)) {
    const uint64_t digit = static_cast<uint64_t>(*p++ - u'0');
    // Tests before multiplying, so that value cannot pass the limit. At 922337203685477580 a
    // further 8 is allowed, as (limit - 8) / 10 is the same number; with a 9 the quotient is one
    // less and the text is refused.
    if (value > (kLimit - digit) / 10) return false;
    value = value * 10 + digit;
  }
  // 9223372036854775808 is refused here, but with a minus it passes: 0 - value in unsigned
  // arithmetic is again 2 to the power 63, which converts to INT64_MIN. Negating a signed number
  // would overflow there.
  if (!negative && value > static_cast<uint64_t>(INT64_MAX)) return false;
  *pValue = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
  return true;
}

// S_OK does not mean that a value was stored: without an option, or with one outside the keyword
// namespace, pValue keeps what the caller put there. The caller therefore sets its default first.
HRESULT IZvPT2DM::ReadOnOffOption(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DWORD* pValue) {
  if (!pXml || !pElement || !pValue) return S_FALSE;
  ComPtr<IXMLDOMElement> option;
  int role = -1;
  Bstr local;
  const HRESULT hr = ReadFirstOptionName(pXml, pElement, &option, &role, local.Out());
  if (hr != S_OK || !option) return hr;
  // Any keyword other than exactly "On" counts as off.
  if (role == static_cast<int>(Ns::Keywords)) *pValue = Equal(local, u"On") ? 1 : 0;
  return S_OK;
}

// The caller owns the option element and the local name it gets back. Both can be null, and S_OK
// with a null option means that the element has none, so callers test the pointer as well as the
// status.
HRESULT IZvPT2DM::ReadFirstOptionName(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, IXMLDOMElement** ppOption,
                                      int* pRole, BSTR* pLocal) {
  *ppOption = nullptr;
  *pRole = -1;
  *pLocal = nullptr;
  HRESULT hr = pXml->GetOption(pElement, ppOption, 0);
  if (hr != S_OK || !*ppOption) return hr;
  Bstr ns, local;
  // If this fails, the option is already in ppOption and stays the caller's to release, while the
  // role is still -1 and the name null.
  hr = pXml->GetNameAttribute(*ppOption, ns.Out(), local.Out());
  if (hr != S_OK) return hr;
  *pRole = RoleOf(ns);
  *pLocal = local.Detach();
  return S_OK;
}

// Run under the Copies rule of Dispatch, where the return value matters: S_OK closes this scope
// and the narrower ones, anything else leaves them open.
HRESULT IZvPT2DM::ReadCopies(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode) return S_FALSE;
  int32_t copies = 0;
  bool readable = false;
  const HRESULT hr = ReadTruncatedValue(pXml, pElement, 32, &copies, &readable);
  if (hr != S_OK) return hr;
  // A number outside the 32-bit range is no copy count; a later copies
  // parameter may still give one.
  if (!readable) return S_FALSE;
  // dmCopies has 16 bits, so the low half of the number is kept: 3 is stored as 3, 65538 as 2.
  // Going through unsigned types makes the cut well defined for negative numbers too.
  pDevMode->dmCopies = static_cast<SHORT>(static_cast<uint16_t>(static_cast<uint32_t>(copies) & 0xFFFFu));
  return S_OK;
}

// ---- The snapshot --------------------------------------------------------------

bool IZvPT2DM::IsSnapshotUsable(const BYTE* pDecoded, size_t cbDecoded, const DEVMODEW* pDevMode, BYTE* pOut) {
  const DWORD cbTarget = DWORD{pDevMode->dmSize} + pDevMode->dmDriverExtra;
  // Decoded bytes beyond the target size are allowed and ignored; fewer could not fill the DEVMODE
  // that is to be replaced.
  if (cbDecoded < cbTarget || cbTarget < kDevModeWPublicSize) return false;
  DWORD cbClaimed = 0;
  if (!IsDevModeWithinBuffer(pDecoded, cbDecoded, DevModeCharSet::kWide, &cbClaimed)) return false;
  // The decoded data is a plain byte buffer, so the fields are read by offset instead of through a
  // DEVMODEW pointer, which would need suitable alignment.
  const WORD wSize = zv::ReadAt<WORD>(pDecoded, offsetof(DEVMODEW, dmSize));
  const WORD wExtra = zv::ReadAt<WORD>(pDecoded, offsetof(DEVMODEW, dmDriverExtra));
  // The total has to equal the target exactly, since the result is copied over a buffer of that
  // size. With equal public sizes, a snapshot with 996 private bytes is refused for a target with
  // 1000.
  if (wSize != kDevModeWPublicSize || DWORD{wSize} + wExtra != cbTarget) return false;

  // The private chain: every block sound and within the area, up to a zero
  // header or the end; pdMain among them, of the driver's current layout.
  const BYTE* pArea = pDecoded + wSize;
  const DWORD cbArea = wExtra;
  DWORD offset = 0;
  bool bMain = false;
  // Stops when no full header fits any more, so the memcpy below stays inside the area. Bytes left
  // over after the last block are not an error.
  while (offset + kPrivateBlockHeaderSize <= cbArea) {
    PrivateBlockHeader header;
    std::memcpy(&header, pArea + offset, sizeof header);
    if (header.dwSignature == 0 && header.dwSize == 0) break;  // the end of the chain
    // Comparing with the room that is left avoids a sum that could wrap around: at offset 400 of
    // 500, a size of 120 is more than 100 and is refused. The loop moves on by dwSize, so the
    // soundness check must not let a size of 0 pass.
    if (!IsPrivateBlockHeaderSound(&header) || header.dwSize > cbArea - offset) return false;
    if (header.wMainID == kBlockIdMain && header.wSubID == 0 && !bMain) {
      // pdMain has to be the first block, with exactly the size and version this driver uses,
      // since the readers work on it by its current layout. A later block with the same ids is
      // held only to the general checks.
      if (offset != 0 || header.dwSize != kPdMainSize || header.wVersion != kPdMainVersion) return false;
      bMain = true;
    }
    offset += header.dwSize;
  }
  if (!bMain) return false;

  // The check every DEVMODE gets when it enters the driver: the printer-data
  // object's collections look at its private data. Run on the snapshot as
  // the printer data's current DEVMODE, whose own is put back afterwards.
  auto* pData = dynamic_cast<CPrinterData*>(m_pPrinterData);
  // Another implementation of the printer data has no such collections to ask, so there the checks
  // on size and layout decide alone.
  if (!pData) {
    std::memcpy(pOut, pDecoded, cbTarget);
    return true;
  }
  // Holds a copy of the current DEVMODE, because the object's own is replaced during the check. It
  // stays empty if there was none, which the end of the function uses to choose how to put things
  // back.
  std::vector<BYTE> kept;
  if (DEVMODEW* pCurrent = pData->GetDevModeW()) {
    const DWORD cbCurrent = DWORD{pCurrent->dmSize} + pCurrent->dmDriverExtra;
    kept.assign(reinterpret_cast<const BYTE*>(pCurrent), reinterpret_cast<const BYTE*>(pCurrent) + cbCurrent);
  }
  // Cut to the target size, which drops any decoded bytes after the DEVMODE, and separate from
  // pDecoded, which is const and stays as it is.
  std::vector<BYTE> candidate(pDecoded, pDecoded + cbTarget);
  bool bPassed = pData->ReplaceCurrentDevModeW(candidate.data(), candidate.size()) &&
                 pData->VerifyPrivateDevModeData();
  if (bPassed) {
    // What the collections made of it is what the conversion goes on with.
    const DEVMODEW* pChecked = pData->GetDevModeW();
    // The sizes are checked again because the verification may have changed the DEVMODE; without
    // this the memcpy could read or deliver the wrong number of bytes.
    bPassed = pChecked && pChecked->dmSize == kDevModeWPublicSize &&
              DWORD{pChecked->dmSize} + pChecked->dmDriverExtra == cbTarget;
    if (bPassed) std::memcpy(pOut, pChecked, cbTarget);
  }
  // Reached whether or not the check passed, so the snapshot does not stay behind as the printer
  // data's DEVMODE. pOut was filled before this, because pChecked is no longer valid once the
  // DEVMODE is replaced or freed.
  if (!kept.empty())
    pData->ReplaceCurrentDevModeW(kept.data(), kept.size());
  else
    pData->FreeDevModeW();
  return bPassed;
}

// Reads the text, narrows it, decodes the Base64 and has the result checked in a buffer of its
// own. The output DEVMODE is touched only when everything has passed, so a refused snapshot leaves
// the conversion on the input's settings.
HRESULT IZvPT2DM::ReadDevmodeSnapshot(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode) return S_FALSE;
  const DWORD cbTarget = DWORD{pDevMode->dmSize} + pDevMode->dmDriverExtra;
  // The text length follows from the size of the target DEVMODE, which bounds all buffers below
  // whatever the ticket holds.
  const DWORD cch = CPTPCSupport::GetBase64Length(cbTarget, 2);
  std::unique_ptr<WCHAR[]> text(new (std::nothrow) WCHAR[size_t{cch} + 1]());
  if (!text) return E_OUTOFMEMORY;
  const HRESULT hr = ReadValueText(pXml, pElement, text.get(), size_t{cch} + 1);
  if (hr != S_OK) return hr;
  std::unique_ptr<char[]> narrow(new (std::nothrow) char[size_t{cch} + 2]());
  std::unique_ptr<BYTE[]> decoded(new (std::nothrow) BYTE[size_t{cch} + 2]());
  if (!narrow || !decoded) return E_OUTOFMEMORY;
  // NarrowUnits writes no terminator; the buffer was allocated zeroed, so what follows a shorter
  // text is zero.
  NarrowUnits(text.get(), cch, narrow.get());
  // Goes in as the room in decoded and comes back as the number of bytes. Limiting it afterwards
  // makes sure that the checks do not read beyond the buffer.
  DWORD cbDecoded = cch + 2;
  CPTPCSupport::DecodeBase64(narrow.get(), cch, decoded.get(), &cbDecoded);
  if (cbDecoded > cch + 2) cbDecoded = cch + 2;

  std::unique_ptr<BYTE[]> checked(new (std::nothrow) BYTE[cbTarget]());
  if (!checked) return E_OUTOFMEMORY;
  if (!IsSnapshotUsable(decoded.get(), cbDecoded, pDevMode, checked.get())) {
    DebugPrint("IZvPT2DM::ReadDevmodeSnapshot() - the snapshot fails the DEVMODE checks; ignored\n");
    return S_OK;
  }
  // Overwrites everything, including the copy count of 1 set at the start; the elements read in
  // the walk then change the restored values.
  std::memcpy(pDevMode, checked.get(), cbTarget);
  m_bSnapshotRestored = 1;
  // pdMain of the restored DEVMODE is found afresh.
  m_pMain = nullptr;
  CacheMain(pDevMode);
  return S_OK;
}
