// CXMLParser: the model header record (section 1) and the feature readers
// that fill its capability words from option lists and embedded numbers.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "framework/debug.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/modeldata/xml_text.h"
#include "platform/strings.h"

using namespace zv::xmltext;

namespace {

// MDHFlagIndex turns a word's number, such as 194, into its index in dwFlags. Only the one bit
// changes: word 194 with bit 13 works on 0x2000 and keeps the other 31 bits. The bit must be below
// 32, since a wider shift is undefined.
void SetFlag(MDModelHeaderRecord* pHeader, DWORD word, UINT bit, bool bOn) {
  UINT i = MDHFlagIndex(word);
  DWORD value = pHeader->dwFlags[i];
  value = bOn ? (value | (1u << bit)) : (value & ~(1u << bit));
  pHeader->dwFlags[i] = value;
}

// Lets a reader depend on a bit that an earlier step has stored; ReadLeanPrint and
// ReadStatusMonitorSupport use it this way, so their place in BuildModelHeader matters.
bool TestFlag(const MDModelHeaderRecord* pHeader, DWORD word, UINT bit) {
  return (pHeader->dwFlags[MDHFlagIndex(word)] >> bit) & 1u;
}

// Replaces width bits from shift upwards and leaves the rest of the word alone. A value too large
// for the field loses its high bits: shift 5 and width 2 give mask 0x60, so the value 5 becomes
// 0xA0 and is stored as 0x20, which reads back as 1.
void SetFlagField(MDModelHeaderRecord* pHeader, DWORD word, UINT shift, UINT width, DWORD value) {
  UINT i = MDHFlagIndex(word);
  // Width 32 has its own case because shifting a 32-bit one by 32 is undefined.
  DWORD mask = (width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u)) << shift;
  pHeader->dwFlags[i] = (pHeader->dwFlags[i] & ~mask) | ((value << shift) & mask);
}

// The offset counts bytes from the start of the record. It is not checked here, so offset plus two
// must stay within the record. The copy through memcpy works for offsets of any alignment.
void PutWord(MDModelHeaderRecord* pHeader, DWORD offset, WORD value) {
  std::memcpy(reinterpret_cast<BYTE*>(pHeader) + offset, &value, sizeof(value));
}

// Option-list normalising: blanks always go; the rest as the reader says.
std::u16string Normalized(std::u16string text, bool bRemoveStar, bool bUpper, bool bRemoveLineFeeds = false) {
  RemoveAll(&text, u' ');
  // Readers that look for the star themselves, such as ReadTrapping, pass false here; those that
  // compare whole option names pass true, so that a starred option still matches.
  if (bRemoveStar) RemoveAll(&text, u'*');
  if (bRemoveLineFeeds) RemoveAll(&text, u'\n');
  return bUpper ? UpperAscii(text) : text;
}

// The decimal fraction read from the text's first digit on; 0 without one.
double FractionAtFirstDigit(std::u16string_view text) {
  // Whatever stands before the digit is skipped, a minus sign included, so a text such as
  // "PCLXL3.0" is read from "3.0" on.
  size_t first = FindFirstDigit(text);
  double value = 0.0;
  if (first != std::u16string_view::npos) ParseFraction(text.substr(first), &value);
  return value;
}

// The decimal number read from the text's first digit on; 0 without one.
LONG NumberAtFirstDigit(std::u16string_view text) {
  size_t first = FindFirstDigit(text);
  LONGLONG value = 0;
  // The limits passed in are those of a 32-bit integer, so an accepted value fits the cast to LONG
  // below.
  if (first != std::u16string_view::npos) ParseDecimal(text.substr(first), INT32_MIN, INT32_MAX, &value);
  return static_cast<LONG>(value);
}

// Unlike NumberAtFirstDigit, this skips nothing: the caller has to cut the text so that it begins
// with the number.
LONG DecimalOrZero(std::u16string_view text) {
  LONGLONG value = 0;
  ParseDecimal(text, INT32_MIN, INT32_MAX, &value);
  return static_cast<LONG>(value);
}

// One flag element of the header: a yes/no bit or a small number.
enum class FlagKind : BYTE { Bool, NotBool, StarBool, Number };
// One row is one target in the header. The same element name may stand in several rows, as
// "Booklet" does for word 190 bit 13 and word 198 bit 7; it is then read once for each row.
struct FlagElement {
  const char16_t* pszName;
  // The word's number as MDHFlagIndex takes it, not an index into dwFlags.
  DWORD word;
  // The bit itself for the yes/no kinds, the lowest bit of the field for Number.
  BYTE shift;
  BYTE width;  // Number: bits taken from the element's value
  FlagKind kind;
  // Handed to ReadBool as its default. Number rows do not use it; they are read with default 0.
  BYTE bDefault;
};

constexpr FlagKind B = FlagKind::Bool;
// The bit is the opposite of the value read, so a 0 sets it.
constexpr FlagKind NOT = FlagKind::NotBool;
// Read like Bool, but with the last argument of ReadBool set to true.
constexpr FlagKind STAR = FlagKind::StarBool;
constexpr FlagKind NUM = FlagKind::Number;

// Words 194 (bits 13, 14), 190, 194 (the rest) and 198 up to bit 12.
constexpr FlagElement kFlagsBeforeTone[] = {
    {u"ColorCorrect", 194, 13, 1, B, 0},
    {u"ColorAdjust", 194, 14, 1, B, 0},
    {u"Custom_Paper_Size_Support", 190, 2, 1, B, 0},
    {u"XL_Font_Download_Class", 190, 5, 1, B, 0},
    {u"HDD", 190, 6, 1, B, 0},
    {u"RAM_Disk", 190, 7, 1, B, 0},
    {u"Punch", 190, 11, 1, B, 0},
    {u"Booklet", 190, 13, 1, B, 0},
    {u"TPDLNewVMB", 190, 22, 1, B, 0},
    {u"PJLTIMEOUTSupport", 190, 24, 1, B, 0},
    {u"FrontPanelSupport", 190, 25, 1, B, 0},
    {u"OEM_ID", 190, 27, 1, B, 0},
    {u"OEM_Res_ID", 194, 0, 5, NUM, 0},
    {u"HideGDIMode", 194, 15, 1, B, 0},
    {u"A3_or_A4_Machine", 194, 19, 1, B, 0},
    {u"Color_UI_Type", 194, 26, 4, NUM, 0},
    {u"SMX", 194, 31, 1, NOT, 0},
    {u"HelpSupport", 198, 0, 1, B, 0},
    {u"NewDeviceSettingsUI", 198, 1, 1, B, 1},
    {u"DuplexIsCass1", 198, 2, 1, B, 0},
    {u"NoTPDLCmd", 198, 4, 1, B, 0},
    {u"EnableGDIPCL5e", 198, 5, 2, NUM, 0},
    {u"Booklet", 198, 7, 1, B, 0},
    {u"JobOffsetSupport", 198, 8, 1, B, 0},
    {u"DisableReverseOrder", 198, 10, 1, B, 0},
    {u"DisableAdvMedia", 198, 11, 1, B, 0},
    {u"Gutter_Settings", 198, 12, 1, NOT, 0},
};

// Word 198 from bit 14, words 202, 206, 210 and 214 up to bit 24.
constexpr FlagElement kFlagsBetweenTones[] = {
    {u"DisableAdvMediaType", 198, 14, 1, B, 0},
    {u"SupportJACT", 198, 16, 1, B, 0},
    {u"Rotate_Collate_f_or_w", 198, 18, 1, B, 0},
    {u"Custom_PCL5e", 198, 19, 1, B, 0},
    {u"New_PDLPrintArea", 198, 20, 1, B, 1},
    {u"SysJapanese", 198, 21, 1, B, 0},
    {u"MonochromeOnly", 198, 22, 1, B, 0},
    {u"Staple", 198, 23, 1, B, 0},
    {u"VQN41DeviceConstraint", 198, 24, 1, B, 0},
    {u"Job_Retention_via_RAM_DISK", 198, 25, 1, B, 0},
    {u"PCLXLDuplexIssue", 198, 28, 1, B, 1},
    {u"RotateCollate_Paper_Size", 198, 29, 1, B, 0},
    {u"ExtGroupIDFlag", 198, 30, 1, B, 0},
    {u"CompatiblePrintArea", 198, 31, 1, B, 0},
    {u"TPDLBinaryFWSupport", 202, 1, 1, B, 0},
    {u"DisableReverseOrderFD", 202, 2, 1, B, 0},
    {u"LimitRC", 202, 3, 1, B, 0},
    {u"PGdefaultN31", 202, 4, 1, B, 0},
    {u"PGdefaultN41", 202, 5, 1, B, 0},
    {u"New_XLCommand", 202, 6, 1, B, 1},
    {u"Custom_UI", 202, 7, 8, NUM, 0},
    {u"New_LeanPrint", 202, 22, 1, B, 0},
    {u"Staple_Count", 202, 23, 1, B, 0},
    {u"Default_BPP", 202, 24, 8, NUM, 0},
    {u"Model_Generation", 206, 0, 2, NUM, 0},
    {u"UncheckCollate", 206, 2, 1, B, 0},
    {u"CRESOutput", 206, 3, 1, B, 0},
    {u"Support2byteWP", 206, 5, 1, B, 0},
    {u"SupportOutputManagement", 206, 6, 1, B, 1},
    {u"DisableMediaSource", 206, 8, 1, B, 0},
    {u"RC4_Security", 206, 9, 1, B, 0},
    {u"DuplexCompatible", 206, 10, 1, B, 0},
    {u"UnicodeOutput", 206, 11, 1, B, 0},
    {u"EMFcheckBox", 206, 12, 1, B, 0},
    {u"Print_text_as_black", 206, 13, 1, STAR, 0},
    {u"Print_graphic_as_black", 206, 14, 1, STAR, 0},
    {u"Advanced_Media", 206, 15, 1, B, 0},
    {u"UncheckAppIgnore", 206, 16, 1, B, 0},
    {u"Interstage", 206, 18, 1, B, 0},
    {u"CUST_FRN_MSG", 206, 19, 1, B, 0},
    {u"Driver_Priority_Mode", 206, 20, 1, B, 0},
    {u"Default_PDL", 206, 21, 1, B, 0},
    {u"EMFcheckBox", 206, 24, 1, B, 0},
    {u"ZVLITE", 206, 25, 1, B, 0},
    {u"JPEGCompSupport", 206, 26, 1, B, 0},
    {u"Color_Type_ThreeD", 206, 27, 1, B, 0},
    {u"OutputAPICmd", 206, 28, 1, B, 0},
    {u"SupportJobLog", 206, 29, 1, B, 0},
    {u"HBPSModel", 206, 31, 1, B, 0},
    {u"HidePoster", 210, 0, 1, B, 0},
    {u"GrayOutMemory", 210, 1, 1, B, 0},
    {u"HidePanel40", 210, 3, 1, B, 0},
    {u"SUltraFineSupport", 210, 4, 1, B, 0},
    {u"FAXMemStandard", 210, 5, 1, B, 0},
    {u"HBPS1bpp", 210, 6, 1, B, 0},
    {u"ReverseBooklet", 210, 7, 1, B, 0},
    {u"LongEdgeFeedSupport", 210, 8, 1, B, 0},
    {u"SkipBlankPage", 210, 9, 1, B, 0},
    {u"PCLLeanPrint", 210, 10, 1, B, 0},
    {u"Cie_Optimization", 210, 11, 1, B, 0},
    {u"Spool_and_Print", 210, 12, 1, B, 0},
    {u"TPDLNewVMB", 210, 13, 1, B, 0},
    {u"Gloss_Mode", 210, 14, 1, NOT, 0},
    {u"OEM_Lean_Print", 210, 15, 1, B, 0},
    {u"Feeding_Edge", 210, 17, 1, B, 0},
    {u"DisableAdaptiveCompression", 210, 18, 1, B, 0},
    {u"IDTrkShowEmbedCount", 210, 19, 1, B, 0},
    {u"SupportJACT2", 210, 20, 1, B, 0},
    {u"SupportSNMPSet", 210, 23, 1, B, 0},
    {u"SupportNUPCount", 210, 24, 1, B, 0},
    {u"Color_Synk", 210, 26, 1, B, 0},
    {u"DisableRDYMSG", 210, 28, 1, B, 0},
    {u"Security_Watermark_Security_Package", 210, 29, 1, B, 0},
    {u"SupportHalfSpeedMode", 210, 30, 1, B, 0},
    {u"PaperSizeInfo", 214, 0, 1, B, 0},
    {u"SupportDP", 214, 1, 1, B, 0},
    {u"DefaultOverprintSW", 214, 2, 1, B, 0},
    {u"DefSharedBoxOn", 214, 3, 1, B, 0},
    {u"SupportImageCompMode", 214, 4, 1, B, 0},
    {u"CMYK_Processing_or_Color_Conversion", 214, 5, 1, B, 0},
    {u"RemoveQuillcode", 214, 6, 1, B, 0},
    {u"HidePublishing", 214, 7, 1, B, 0},
    {u"HideProEpi", 214, 8, 1, B, 0},
    {u"HideNativeDownload", 214, 10, 1, B, 0},
    {u"HidePDLDisplay", 214, 11, 1, B, 0},
    {u"Print_grays_with_black_toner", 214, 12, 1, B, 0},
    {u"SupportFullBleed", 214, 15, 1, B, 0},
    {u"Print_Completed_STM", 214, 16, 1, B, 0},
    {u"Support_ThinLine_Device", 214, 17, 1, B, 0},
    {u"Print_Completed_Email", 214, 18, 1, B, 0},
    {u"Index_tab_dividers", 214, 19, 1, B, 0},
    {u"Screen_Settings_New_Halftone", 214, 20, 1, B, 0},
    {u"Overprint", 214, 21, 1, B, 0},
    {u"Envelope_Mode", 214, 22, 1, B, 0},
    {u"SilentMode", 214, 23, 1, B, 0},
    {u"PrintSuspendEmail", 214, 24, 1, B, 0},
};

// The rest of word 214, word 218 bits 0 to 2 (the "Dummy" elements follow).
constexpr FlagElement kFlagsAfterTones[] = {
    {u"SSD8GB", 214, 26, 1, B, 0},
    {u"Chapter_page_insert", 214, 27, 1, B, 0},
    {u"SupportHalftoneScreen", 214, 28, 1, B, 0},
    {u"CheckCorrectFineLine", 214, 30, 1, B, 0},
    {u"Job_Storage_AlphaNumeric", 214, 31, 1, B, 0},
    {u"Moire_Prevention", 218, 0, 1, B, 0},
    {u"Group_Staple", 218, 1, 1, B, 0},
    {u"AI_Solution", 218, 2, 1, B, 0},
};

// The offset is in bytes from the start of the record, ready for PutWord.
struct WordElement {
  const char16_t* pszName;
  DWORD offset;
};

// u16 fields from 226 to 278 (266 is a yes/no value, read apart).
constexpr WordElement kWordsBeforeMonitor[] = {
    {u"Max_Sheet_Booklet", 226}, {u"Custom_Dev_Option", 252}, {u"RAM_Default_Size", 254},
    {u"ExtUserLogin", 258},      {u"SpoolerVerMajor", 260},   {u"SpoolerVerMinor", 262},
    {u"SWMKBaseDensity", 264},   {u"SWMKShadingMethod", 266}, {u"SWMKTextContrast", 268},
    {u"EnableRCSizeLower", 270}, {u"EnableRCSizeUpper", 272}, {u"IDTrkThresholdVal", 276},
    {u"Select_ThreeD_Color", 278},
};

// u16 fields from 284 to 318.
constexpr WordElement kWordsAfterMonitor[] = {
    {u"SWMKBaseDensityCyan", 284},   {u"SWMKBaseDensityMagenta", 286}, {u"JobNameSize", 288},
    {u"FAXCapability", 290},         {u"Max_Sheet_Fold", 300},         {u"Max_Staple_Count", 302},
    {u"Time_Out_STM", 304},          {u"PrintBoxNum", 306},            {u"NewResolutionGroupID", 308},
    {u"TrayA_to_Mailbox", 310},      {u"JPUserLogin", 312},            {u"LineThinningDefault", 314},
    {u"Job_Storage_AlphaNumeric", 316}, {u"EnergyStarV3", 318},
};

// One number of the color table: where it is found in the XML, where it goes in lColorAdjust, and
// what it is without an entry of its own.
struct ColorAdjustValue {
  const char16_t* pszKey;
  // Serves directly as the index into lColorAdjust. Index 29, the last one, corresponds to byte
  // offset 54 + 4 * 29 = 170.
  BYTE offsetIndex;  // (offset - 54) / 4
  // Which number under the key to take, counted from 0; the Chroma keys carry three, the others
  // one.
  BYTE field;
  float fDefault;
};

// The index runs from 0 to 29 without gaps or repeats, so a pass over the table writes each of the
// 30 values once. A new row needs its own index.
constexpr ColorAdjustValue kColorAdjust[] = {
    {u"ChromaRed", 0, 0, 1.0f},          {u"ChromaRed", 1, 1, 1.0f},          {u"ChromaRed", 2, 2, 0.0f},
    {u"ChromaGreen", 3, 0, 1.0f},        {u"ChromaGreen", 4, 1, 1.0f},        {u"ChromaGreen", 5, 2, 0.0f},
    {u"ChromaBlue", 6, 0, 1.0f},         {u"ChromaBlue", 7, 1, 1.0f},         {u"ChromaBlue", 8, 2, 0.0f},
    {u"ChromaCyan", 9, 0, 1.0f},         {u"ChromaCyan", 10, 1, 1.0f},        {u"ChromaCyan", 11, 2, 0.0f},
    {u"ChromaMagenta", 12, 0, 1.0f},     {u"ChromaMagenta", 13, 1, 1.0f},     {u"ChromaMagenta", 14, 2, 0.0f},
    {u"ChromaYellow", 15, 0, 1.0f},      {u"ChromaYellow", 16, 1, 1.0f},      {u"ChromaYellow", 17, 2, 0.0f},
    {u"ChromaAlignWhite", 18, 0, 1.0f},  {u"ChromaAlignWhite", 19, 1, 1.0f},  {u"ChromaAlignWhite", 20, 2, 0.0f},
    {u"GammaRed", 21, 0, 1.0f},          {u"GammaGreen", 22, 0, 1.0f},        {u"GammaBlue", 23, 0, 1.0f},
    {u"MagentaInCyan", 24, 0, 0.0f},     {u"YellowInCyan", 25, 0, 0.0f},      {u"CyanInMagenta", 26, 0, 0.0f},
    {u"YellowInMagenta", 27, 0, 0.0f},   {u"CyanInYellow", 28, 0, 0.0f},      {u"MagentaInYellow", 29, 0, 0.0f},
};
// Catches a row added or dropped without a change to the record layout. It compares only the
// number of rows, not their indexes.
static_assert(sizeof(kColorAdjust) / sizeof(kColorAdjust[0]) == MDH_COLOR_ADJUST_VALUES);

}  // namespace

// ---- The header builder ---------------------------------------------------------

BOOL CXMLParser::BuildModelHeader() {
  ZV_TRACE_SCOPE("CXMLParser::BuildModelHeader()");
  if (!m_pTopList) return FALSE;
  m_strContext.clear();

  // Collected in a local list because the record cannot be sized, and so not appended, before the
  // count is final.
  PdlList pdls;
  ReadPdlList(&pdls);
  // A model that can print to PDF offers PDF among its languages.
  MDModelHeaderRecord scratch = {};
  // Only the return value counts here, and the scratch record is thrown away. The real record does
  // not exist yet; the version goes into it when ReadPdfOutput runs again below.
  if (ReadPdfOutput(&scratch)) {
    bool bHasPdf = false;
    for (UINT i = 0; i < pdls.wCount; ++i) bHasPdf = bHasPdf || pdls.awIds[i] == kPdlPdf;
    // PDF goes to the end, so the listed languages keep their positions. A list that is already
    // full is left without it.
    if (!bHasPdf && pdls.wCount < kMaxPdls) pdls.awIds[pdls.wCount++] = kPdlPdf;
  }

  // The language ids follow the fixed header directly, two bytes each, so three languages make the
  // record six bytes longer.
  BYTE* pRecord = AppendRecord(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE + 2u * pdls.wCount);
  if (!pRecord) return FALSE;
  auto* h = reinterpret_cast<MDModelHeaderRecord*>(pRecord);
  h->wPdlCount = pdls.wCount;
  h->wPclXlVersion = pdls.wPclXlVersion;
  // The level has four bits, 16 to 19, so a level above 15 would lose its upper part.
  SetFlagField(h, MDH_WORD_202, 16, 4, static_cast<DWORD>(pdls.lTpdlLevel));
  std::memcpy(pRecord + MD_MODEL_HEADER_SIZE, pdls.awIds, 2u * pdls.wCount);
  m_wPdlCount = pdls.wCount;
  // Cleared first so that a shorter list leaves no ids from an earlier header behind; the copy
  // below takes at most 20.
  std::memset(m_awPdlIds, 0, sizeof(m_awPdlIds));
  std::memcpy(m_awPdlIds, pdls.awIds, sizeof(WORD) * (pdls.wCount < 20 ? pdls.wCount : 20));

  // Has to run before ReadLeanPrint, which tests the color bit stored here (word 190 bit 0).
  ReadColorMode(h);
  ReadDuplexUnit(h);
  ReadBoxSupport(h);
  ReadJobAccountingSupport(h);
  ReadDeviceViewData(h);
  ReadLeanPrint(h);
  ReadColorReproductionModes(h);
  ReadCategory(h);
  ReadUserLogin(h);
  ReadTrapping(h);
  ReadFoldModes(h);
  ReadColorAdjustTable(h);
  ReadPrintSpeed(h);
  ReadBypassDuplexLimits(h);
  ReadDefaultPdl(h);
  // Second reading of the element, this time for the version field of the real record.
  ReadPdfOutput(h);
  ReadStandardFeeder(h);

  // Wraps ReadWord so that a field can be filled by one assignment. Unless the caller says
  // otherwise, the default is 0 and the first value of the element is taken.
  auto word = [this](std::u16string_view name, WORD wDefault = 0, int field = 0) {
    WORD value = 0;
    ReadWord(name, &value, wDefault, field);
    return value;
  };
  // The signed twin of the helper above, with default 0 and the first value.
  auto signedWord = [this](std::u16string_view name) {
    SHORT value = 0;
    ReadShort(name, &value, 0, 0);
    return value;
  };
  h->wDefNameId = word(u"DefNameID");
  h->sDefPrinterSetup = signedWord(u"DefPrinterSetup");
  h->sDefEntryCode = signedWord(u"DefEntryCode");
  h->sDefMediaSize = signedWord(u"DefMediaSize");
  h->sDefMediaType = signedWord(u"DefMediaType");
  h->sDefMediaSource = signedWord(u"DefMediaSource");
  h->sDefOutputBin = signedWord(u"DefOutputBin");
  // One element holds both numbers: field 0 and field 1 fill the two entries, each with 600 as its
  // default.
  h->wRefResolution[0] = word(u"RefResolution", 600, 0);
  h->wRefResolution[1] = word(u"RefResolution", 600, 1);
  h->wMinRAMMemory = word(u"MinRAMMemory");
  h->wMaxCopy = word(u"Max_Copy");
  DWORD sizeConstraint = 0;
  ReadDword(u"SizeConstraint", &sizeConstraint, 0, 0);
  h->dwSizeConstraint = sizeConstraint;
  h->wStapleType = word(u"VQStapleType");
  h->wMaxPageInsert = word(u"MaxPageInsert");

  // Walks one table and stores each row in its word. Every row writes its target, also when the
  // value is 0, so bits left from before do not survive.
  auto readFlags = [&](const FlagElement* pBegin, const FlagElement* pEnd) {
    for (const FlagElement* f = pBegin; f != pEnd; ++f) {
      if (f->kind == FlagKind::Number) {
        SHORT value = 0;
        ReadShort(f->pszName, &value, 0, 0);
        // Only the low bits fit: a 33 in "OEM_Res_ID", five bits wide, would be stored as 1.
        SetFlagField(h, f->word, f->shift, f->width, static_cast<WORD>(value));
      } else {
        BYTE value = 0;
        ReadBool(f->pszName, &value, f->bDefault, 0, f->kind == FlagKind::StarBool);
        // For NotBool rows the test is turned round: a 0 read for "Gutter_Settings" sets word 198
        // bit 12.
        SetFlag(h, f->word, f->shift, f->kind == FlagKind::NotBool ? value == 0 : value != 0);
      }
    }
  };
  readFlags(std::begin(kFlagsBeforeTone), std::end(kFlagsBeforeTone));
  // The tables leave out word 198 bit 13 and word 214 bit 25, which belong to this reader. Each of
  // its calls writes both bits from the same element.
  ReadContinuousTone(h);
  readFlags(std::begin(kFlagsBetweenTones), std::end(kFlagsBetweenTones));
  ReadContinuousTone(h);
  readFlags(std::begin(kFlagsAfterTones), std::end(kFlagsAfterTones));
  // The numbers run on over two words. "Dummy153" is word 218 bit 6 and "Dummy178" its bit 31;
  // "Dummy179" starts word 222 at bit 0 and "Dummy199" ends at bit 20. Bits 0 to 4 of word 218
  // belong to the last table and to ReadFoldModes.
  for (UINT n = 153; n <= 199; ++n) {
    std::u16string name = u"Dummy" + zv::Utf8ToUtf16(std::to_string(n));
    BYTE value = 0;
    ReadBool(name, &value, 0, 0, false);
    if (n <= 178)
      SetFlag(h, MDH_WORD_218, n - 147, value != 0);
    else
      SetFlag(h, MDH_WORD_222, n - 179, value != 0);
  }

  // Four characters without a terminating zero. This and the two fields below are constants, not
  // clock readings, so the same input gives the same header on any day.
  std::memcpy(h->abDate, "DATE", 4);
  h->wDateMonthDay = 0x0802;
  h->wDateYear = 0x2013;

  for (const WordElement& e : kWordsBeforeMonitor) {
    if (e.offset == 266) {
      BYTE value = 0;
      ReadBool(e.pszName, &value, 0, 0, false);
      // The byte is widened to a word, so both bytes of the field are written.
      PutWord(h, e.offset, value);
    } else {
      PutWord(h, e.offset, word(e.pszName));
    }
  }
  // Must come after the flag tables, because it tests word 214 bit 22, which the "Envelope_Mode"
  // row fills.
  ReadStatusMonitorSupport(h);
  for (const WordElement& e : kWordsAfterMonitor) {
    // "Job_Storage_AlphaNumeric" is also a yes/no value (word 214 bit 31):
    // a word there is no wrong number.
    m_bQuietValues = e.offset == 316;
    PutWord(h, e.offset, word(e.pszName));
    // Switched off again at once, so that the setting covers this one element only.
    m_bQuietValues = false;
  }
  // "ExtDummy041" goes to entry 0 and "ExtDummy099" to entry 58, so the array needs at least 59
  // entries.
  for (UINT n = 41; n <= 99; ++n) {
    h->wExtDummy[n - 41] = word(u"ExtDummy0" + zv::Utf8ToUtf16(std::to_string(n)));
  }
  return TRUE;
}

// ---- Feature readers ------------------------------------------------------------------

BOOL CXMLParser::ReadPdlList(PdlList* pList) {
  if (!pList) return FALSE;
  // Cleared before the lookup, so a caller that ignores the result, as BuildModelHeader does, gets
  // an empty list when the element is absent.
  std::memset(pList, 0, sizeof(*pList));
  INT position = FindElement(u"PDL");
  if (position < 0) return FALSE;
  std::unique_ptr<CXmlNodeList> pEntries = GetElementChildren(position);
  LONG count = GetNodeCount(pEntries.get());
  for (LONG i = 0; i < count && pList->wCount < kMaxPdls; ++i) {
    std::u16string text;
    GetNodeText(pEntries->GetItem(i), &text);
    RemoveAll(&text, u' ');
    // Set beforehand, so that the id has a value even if the name lookup does not supply one.
    WORD id = kPdlPclXl;
    PdlNameToId(text, &id);
    // An entry that names no known language would silently count as PCL XL.
    static constexpr const char16_t* kKnown[] = {u"PCLXL", u"XPS",  u"PCL5C", u"PCL5E", u"TPDL",
                                                 u"QUILLCODE", u"TIFF", u"PDF",   u"CANON"};
    bool bKnown = false;
    // A known name anywhere in the entry is enough, so a version behind it does no harm.
    for (const char16_t* pszName : kKnown) bKnown = bKnown || Contains(text, pszName);
    if (!bKnown)
      NoteWrongValue(u"PDL[" + zv::Utf8ToUtf16(std::to_string(i)) + u"]", text,
                     "a known page-description language (PCLXL, PCL5C, PCL5E, TPDL, QUILLCODE, TIFF, PDF, CANON, XPS)");
    // An entry reported above as unknown is added all the same, which keeps the count in step with
    // the entries.
    pList->awIds[pList->wCount++] = id;
    if (Contains(text, u"PCLXL")) {
      float version = static_cast<float>(FractionAtFirstDigit(text));
      // The version is kept in tenths: "PCLXL3.0" gives 3.0 and is stored as 30. Without a digit
      // it is 0.
      pList->wPclXlVersion = static_cast<WORD>(static_cast<DWORD>(TruncateToLong(version * 10.0f)));
    } else if (Contains(text, u"TPDL")) {
      LONG level = TruncateToLong(static_cast<float>(FractionAtFirstDigit(text)));
      // A plain "TPDL" without a number counts as level 2, while "TPDL3" gives 3.
      pList->lTpdlLevel = level ? level : 2;
    }
  }
  return TRUE;
}

// Like most readers here, returns FALSE and leaves the record alone if the element is absent, and
// first resets its main bit if it is present.
BOOL CXMLParser::ReadColorMode(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  INT position = FindElement(u"Color_mode");
  if (position < 0) return FALSE;
  SetFlag(pHeader, MDH_WORD_190, 0, false);
  std::unique_ptr<CXmlNodeList> pEntries = GetElementChildren(position);
  for (LONG i = 0; i < GetNodeCount(pEntries.get()); ++i) {
    std::u16string text;
    GetNodeText(pEntries->GetItem(i), &text);
    text = Normalized(text, true, true);
    // "2-COLOR" contains "COLOR" too, so a two-color entry sets this bit as well as the one below.
    if (Contains(text, u"COLOR")) SetFlag(pHeader, MDH_WORD_190, 0, true);
    if (Contains(text, u"2-COLOR")) SetFlag(pHeader, MDH_WORD_214, 29, true);
  }
  return TRUE;
}

// Tells three cases apart. An empty element sets word 198 bit 9 alone; "Standard" in any case sets
// word 190 bits 8 and 16 and word 202 bit 21; any other text sets word 190 bit 8 alone. An absent
// element changes nothing.
BOOL CXMLParser::ReadDuplexUnit(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  std::u16string text;
  if (!GetElementText(u"Duplex_Unit", &text)) return FALSE;
  SetFlag(pHeader, MDH_WORD_198, 9, true);
  SetFlag(pHeader, MDH_WORD_190, 8, false);
  SetFlag(pHeader, MDH_WORD_190, 16, false);
  SetFlag(pHeader, MDH_WORD_202, 21, false);
  if (!text.empty()) {
    SetFlag(pHeader, MDH_WORD_190, 8, true);
    SetFlag(pHeader, MDH_WORD_198, 9, false);
    if (UpperAscii(text) == u"STANDARD") {
      SetFlag(pHeader, MDH_WORD_190, 16, true);
      SetFlag(pHeader, MDH_WORD_202, 21, true);
    }
  }
  return TRUE;
}

// The names are compared without blanks and in capitals, so "Job Retention" matches
// "JOBRETENTION". Each entry can add a bit, and none takes one away.
BOOL CXMLParser::ReadBoxSupport(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  INT position = FindElement(u"QBX_eQBX");
  if (position < 0) return FALSE;
  SetFlag(pHeader, MDH_WORD_190, 9, false);
  std::unique_ptr<CXmlNodeList> pEntries = GetElementChildren(position);
  for (LONG i = 0; i < GetNodeCount(pEntries.get()); ++i) {
    std::u16string text;
    GetNodeText(pEntries->GetItem(i), &text);
    text = Normalized(text, true, true);
    if (Contains(text, u"JOBRETENTION")) SetFlag(pHeader, MDH_WORD_190, 9, true);
    if (Contains(text, u"CUSTOMBOX")) SetFlag(pHeader, MDH_WORD_206, 30, true);
  }
  return TRUE;
}

// Entries are applied in order and add up: a "Yes" entry sets the three bits, and a "Max" entry
// next to it supplies the limit. If two entries contradict each other, the later one holds.
BOOL CXMLParser::ReadJobAccountingSupport(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  INT position = FindElement(u"Max._Job_Account_Management_code_support");
  if (position < 0) return FALSE;
  SetFlag(pHeader, MDH_WORD_190, 12, false);
  SetFlag(pHeader, MDH_WORD_198, 15, false);
  SetFlag(pHeader, MDH_WORD_198, 26, false);
  pHeader->wJobAccountLimit = 0;
  std::unique_ptr<CXmlNodeList> pEntries = GetElementChildren(position);
  for (LONG i = 0; i < GetNodeCount(pEntries.get()); ++i) {
    std::u16string text;
    GetNodeText(pEntries->GetItem(i), &text);
    text = Normalized(text, true, true);
    if (Contains(text, u"YES")) {
      SetFlag(pHeader, MDH_WORD_190, 12, true);
      SetFlag(pHeader, MDH_WORD_198, 15, true);
      SetFlag(pHeader, MDH_WORD_198, 26, true);
    } else if (Contains(text, u"NO")) {
      SetFlag(pHeader, MDH_WORD_190, 12, false);
      SetFlag(pHeader, MDH_WORD_198, 15, true);
      SetFlag(pHeader, MDH_WORD_198, 26, true);
      pHeader->wJobAccountLimit = 1000;
    } else if (Contains(text, u"MAX")) {
      // "Max. 500" becomes "MAX.500" and gives 500. The field has 16 bits, so larger numbers wrap:
      // 70000 would be stored as 4464.
      pHeader->wJobAccountLimit = static_cast<WORD>(static_cast<DWORD>(NumberAtFirstDigit(text)));
    }
  }
  return TRUE;
}

// Takes two numbers out of a file-like name. "X1203.bmp" loses its extension, the first digit is
// 1, the 2 after it goes to word 194 bits 5 to 8, and "03" becomes wDeviceView 3.
BOOL CXMLParser::ReadDeviceViewData(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  std::u16string text;
  if (!GetElementText(u"ThreeD-Data", &text)) return FALSE;
  pHeader->wDeviceView = 0;
  SetFlagField(pHeader, MDH_WORD_194, 5, 4, 0);
  if (text.empty()) return TRUE;
  // The ending is cut off at the last dot, so that a digit in it is not taken for part of the
  // number.
  size_t dot = text.rfind(u'.');
  if (dot != std::u16string::npos) text.resize(dot);
  size_t first = FindFirstDigit(text);
  if (first == std::u16string::npos) return TRUE;
  std::u16string_view rest = std::u16string_view(text).substr(first);
  // The character after the first digit, then the two after that.
  WCHAR digit = rest.size() > 1 ? rest[1] : u'\0';
  // A missing or non-digit character counts as 0; the zero character used for a short text falls
  // under this too.
  SetFlagField(pHeader, MDH_WORD_194, 5, 4, IsDigit(digit) ? static_cast<DWORD>(DigitValue(digit)) : 0);
  // The length is tested because substr throws when its start lies behind the end of the view.
  std::u16string_view number = rest.size() > 2 ? rest.substr(2, 2) : std::u16string_view();
  pHeader->wDeviceView = static_cast<WORD>(static_cast<DWORD>(DecimalOrZero(number)));
  return TRUE;
}

// Sorts the text into not available (word 202 bit 15), on/off, or a number of levels. Word 210 bit
// 25 is set for on/off only on color models, but for levels on every model. Other text just leaves
// both bits clear.
BOOL CXMLParser::ReadLeanPrint(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  std::u16string text;
  if (!GetElementText(u"Lean_Print", &text)) return FALSE;
  text = Normalized(text, true, true);
  SetFlag(pHeader, MDH_WORD_202, 15, true);
  SetFlag(pHeader, MDH_WORD_210, 25, false);
  pHeader->wLeanPrintLevels = 0;
  if (text.empty() || text == u"NOTAVAILABLE") return TRUE;
  SetFlag(pHeader, MDH_WORD_202, 15, false);
  if (Contains(text, u"ON") && Contains(text, u"OFF")) {
    // Relies on ReadColorMode having run on the same record.
    if (TestFlag(pHeader, MDH_WORD_190, 0)) SetFlag(pHeader, MDH_WORD_210, 25, true);
  } else if (size_t levels = text.find(u"LEVELS"); levels != std::u16string::npos) {
    // Skips the six letters of "LEVELS" and looks at no more than nine characters behind them.
    // "Levels 0-5" leaves "0-5", and the number after the dash gives 5; without a dash the count
    // stays 0.
    std::u16string_view behind = std::u16string_view(text).substr(levels + 6, 9);
    size_t dash = behind.find(u'-');
    pHeader->wLeanPrintLevels =
        dash == std::u16string_view::npos ? 0 : static_cast<WORD>(static_cast<DWORD>(DecimalOrZero(behind.substr(dash + 1))));
    SetFlag(pHeader, MDH_WORD_210, 25, true);
  }
  return TRUE;
}

// Any entry at all sets the bit; only entries that read exactly "CUSTOMTABLE", starred or not, are
// counted.
BOOL CXMLParser::ReadColorReproductionModes(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  INT position = FindElement(u"Printer_profile_Color_Reproduction_Mode");
  if (position < 0) return FALSE;
  SetFlag(pHeader, MDH_WORD_210, 21, false);
  pHeader->wCustomColorTables = 0;
  std::unique_ptr<CXmlNodeList> pEntries = GetElementChildren(position);
  for (LONG i = 0; i < GetNodeCount(pEntries.get()); ++i) {
    std::u16string text;
    GetNodeText(pEntries->GetItem(i), &text);
    text = Normalized(text, true, true);
    SetFlag(pHeader, MDH_WORD_210, 21, true);
    if (text == u"CUSTOMTABLE") pHeader->wCustomColorTables = static_cast<WORD>(pHeader->wCustomColorTables + 1);
  }
  return TRUE;
}

BOOL CXMLParser::ReadCategory(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  std::u16string text;
  if (!GetElementText(u"Category", &text)) return FALSE;
  SetFlag(pHeader, MDH_WORD_194, 20, false);
  // Only the case is evened out here, so the whole text has to be "LS"; a longer text that
  // contains it does not count.
  if (UpperAscii(text) == u"LS") SetFlag(pHeader, MDH_WORD_194, 20, true);
  return TRUE;
}

// Each entry before a "No" sets the bit, and one with "MultiDomain" also gives the count, so
// "MultiDomain 5" stores 5.
BOOL CXMLParser::ReadUserLogin(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  INT position = FindElement(u"User_Login");
  if (position < 0) return FALSE;
  SetFlag(pHeader, MDH_WORD_206, 23, false);
  pHeader->wMultiDomainCount = 0;
  std::unique_ptr<CXmlNodeList> pEntries = GetElementChildren(position);
  for (LONG i = 0; i < GetNodeCount(pEntries.get()); ++i) {
    std::u16string text;
    GetNodeText(pEntries->GetItem(i), &text);
    text = Normalized(text, true, true);
    // Ends the reading without undoing what earlier entries have set, so a leading "No" leaves the
    // bit and the count at zero.
    if (text == u"NO") break;
    // The search for the number starts behind the 11 letters of the word, so a digit in front of
    // it is not picked up.
    if (size_t multi = text.find(u"MULTIDOMAIN"); multi != std::u16string::npos)
      pHeader->wMultiDomainCount =
          static_cast<WORD>(static_cast<DWORD>(NumberAtFirstDigit(std::u16string_view(text).substr(multi + 11))));
    SetFlag(pHeader, MDH_WORD_206, 23, true);
  }
  return TRUE;
}

// The star is kept while normalising because it marks the default, which is stored as the entry's
// position from 0. Without a star the field stays 0, just as if the first entry were starred; with
// several, the last one counts.
BOOL CXMLParser::ReadTrapping(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  INT position = FindElement(u"Trapping");
  if (position < 0) return FALSE;
  SetFlag(pHeader, MDH_WORD_210, 22, false);
  pHeader->wDefaultTrapping = 0;
  std::unique_ptr<CXmlNodeList> pEntries = GetElementChildren(position);
  for (LONG i = 0; i < GetNodeCount(pEntries.get()); ++i) {
    std::u16string text;
    GetNodeText(pEntries->GetItem(i), &text);
    text = Normalized(text, false, true);
    if (Contains(text, u"*")) pHeader->wDefaultTrapping = static_cast<WORD>(i);
    SetFlag(pHeader, MDH_WORD_210, 22, true);
  }
  return TRUE;
}

// Both the bits of word 214 and those of word 218 are cleared first, then each entry adds its own.
// Stars may stay in the text, since only parts of it are compared.
BOOL CXMLParser::ReadFoldModes(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  INT position = FindElement(u"Fold");
  if (position < 0) return FALSE;
  SetFlag(pHeader, MDH_WORD_214, 13, false);
  SetFlag(pHeader, MDH_WORD_214, 14, false);
  SetFlag(pHeader, MDH_WORD_218, 3, false);
  SetFlag(pHeader, MDH_WORD_218, 4, false);
  std::unique_ptr<CXmlNodeList> pEntries = GetElementChildren(position);
  for (LONG i = 0; i < GetNodeCount(pEntries.get()); ++i) {
    std::u16string text;
    GetNodeText(pEntries->GetItem(i), &text);
    text = Normalized(text, false, true);
    if (Contains(text, u"2FOLD")) SetFlag(pHeader, MDH_WORD_214, 13, true);
    if (Contains(text, u"3FOLD")) SetFlag(pHeader, MDH_WORD_214, 14, true);
    if (Contains(text, u"ZFOLD")) SetFlag(pHeader, MDH_WORD_218, 3, true);
    // Such an entry also contains "ZFOLD", so it sets bit 3 of word 218 in addition to bit 4.
    if (Contains(text, u"HALFZFOLD")) SetFlag(pHeader, MDH_WORD_218, 4, true);
  }
  return TRUE;
}

// The header has room for one set of values, so with several tables each readable one overwrites
// the one before, defaults included, and the last one remains.
BOOL CXMLParser::ReadColorAdjustTable(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  INT position = FindElement(u"Color_Adjust_Table");
  if (position < 0) return FALSE;
  std::unique_ptr<CXmlNodeList> pTables = GetElementChildren(position);
  for (LONG i = 0; i < GetNodeCount(pTables.get()); ++i) {
    std::unique_ptr<CXmlNodeList> pValues = CXmlNodeList::ChildrenOf(pTables->GetItem(i));
    // A table without a child list is passed over, and the values stored so far stay.
    if (!pValues) continue;
    // Goes with the clear after the loop; without that, the context of the last table would still
    // be in place for the readers that follow.
    SetContext(u"Color_Adjust_Table", i);
    for (const ColorAdjustValue& v : kColorAdjust) {
      FLOAT value = v.fDefault;
      ReadChildFloat(pValues.get(), v.pszKey, &value, v.fDefault, v.field);
      float scaled = value * 10000.0f;
      // The values are stored in ten-thousandths. Adding a half before the cut rounds a positive
      // value to the nearest unit: 0.12346 gives 1234.6, then 1235.1, and 1235 is stored; a
      // default of 1.0 gives 10000.
      scaled = scaled + 0.5f;
      pHeader->lColorAdjust[v.offsetIndex] = TruncateToLong(scaled);
    }
  }
  m_strContext.clear();
  return TRUE;
}

// Of two speeds separated by a slash only the second is kept, so "35/50" gives 50, while "30"
// alone gives 30.
BOOL CXMLParser::ReadPrintSpeed(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  std::u16string text;
  if (!GetElementText(u"Print_Speed", &text)) return FALSE;
  // Line feeds go as well, so a value broken over two lines is still read as one text.
  text = Normalized(text, true, true, true);
  pHeader->wPrintSpeed = 0;
  if (text.empty()) return TRUE;
  size_t slash = text.find(u'/');
  std::u16string_view number = slash == std::u16string::npos ? std::u16string_view(text)
                                                             : std::u16string_view(text).substr(slash + 1);
  pHeader->wPrintSpeed = static_cast<WORD>(static_cast<DWORD>(DecimalOrZero(number)));
  return TRUE;
}

// Collects up to four numbers in the order in which they stand and stores them in hundredths:
// "5.5x8.5" gives 550 and 850, and the two limits left over stay 0. Blanks are removed first, so
// two numbers need some other character between them; "8 11" would be read as 811.
BOOL CXMLParser::ReadBypassDuplexLimits(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  std::u16string text;
  if (!GetElementText(u"Duplex_allowed_from_MP_Tray_or_Bypass", &text)) return FALSE;
  text = Normalized(text, false, true, true);
  for (SHORT& limit : pHeader->sBypassDuplex) limit = 0;
  size_t taken = 0;
  // Stops after four numbers; anything behind them is ignored.
  for (size_t i = 0; i < text.size() && taken < 4;) {
    if (!IsDigit(text[i])) {
      ++i;
      continue;
    }
    // A number begins with a digit and takes in the digits and dots that follow; a dot in front of
    // it is skipped.
    size_t end = i;
    while (end < text.size() && (IsDigit(text[end]) || text[end] == u'.')) ++end;
    double value = 0.0;
    ParseFraction(std::u16string_view(text).substr(i, end - i), &value);
    float scaled = static_cast<float>(value) * 100.0f;
    // The fraction left after scaling is cut off, not rounded. The result has to fit a signed
    // 16-bit field, so values up to 327.67 can be held.
    pHeader->sBypassDuplex[taken++] = static_cast<SHORT>(static_cast<WORD>(static_cast<DWORD>(TruncateToLong(scaled))));
    i = end;
  }
  return TRUE;
}

// An empty element or an unknown name ends up as TPDL, while an absent element leaves the field
// untouched.
BOOL CXMLParser::ReadDefaultPdl(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  std::u16string text;
  if (!GetElementText(u"Default_PDL_ID", &text)) return FALSE;
  RemoveAll(&text, u' ');
  pHeader->wDefaultPdl = kPdlTpdl;
  if (text.empty()) return TRUE;
  static constexpr struct {
    const char16_t* pszName;
    WORD id;
  } kDefaults[] = {{u"PCLXL", kPdlPclXl}, {u"XPS", kPdlXps},   {u"PCL5C", kPdlPcl5c}, {u"PCL5E", kPdlPcl5e},
                   {u"TPDL", kPdlTpdl},   {u"QUILLCODE", kPdlQuillcode}, {u"TIFF", kPdlTiff}, {u"CANON", kPdlCanon}};
  // The first row whose name occurs in the text wins, so the order of the rows decides when a text
  // names several languages.
  for (const auto& d : kDefaults) {
    if (Contains(text, d.pszName)) {
      pHeader->wDefaultPdl = d.id;
      break;
    }
  }
  return TRUE;
}

// The result says whether the model offers PDF output: FALSE for "No" or an absent element, TRUE
// for any other text, even an empty one. BuildModelHeader uses this to extend the language list.
BOOL CXMLParser::ReadPdfOutput(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  std::u16string text;
  if (!GetElementText(u"Output_to_PDF", &text)) return FALSE;
  text = Normalized(text, false, true);
  pHeader->wPdfVersion = 0;
  if (text == u"NO") return FALSE;
  if (!text.empty()) {
    float version = static_cast<float>(FractionAtFirstDigit(text));
    // Only versions above 1.5 are stored, in tenths: "1.7" gives 17. For 1.5 or less, or without a
    // number, the field stays 0 although the method returns TRUE.
    if (version > 1.5f) pHeader->wPdfVersion = static_cast<WORD>(static_cast<DWORD>(TruncateToLong(version * 10.0f)));
  }
  return TRUE;
}

// One entry that contains "CASSETTE" or "PF" is enough to set the bit; the other entries do not
// clear it again.
BOOL CXMLParser::ReadStandardFeeder(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  INT position = FindElement(u"Standard_Feeder");
  if (position < 0) return FALSE;
  SetFlag(pHeader, MDH_WORD_194, 16, false);
  std::unique_ptr<CXmlNodeList> pEntries = GetElementChildren(position);
  for (LONG i = 0; i < GetNodeCount(pEntries.get()); ++i) {
    std::u16string text;
    GetNodeText(pEntries->GetItem(i), &text);
    text = Normalized(text, false, true);
    if (Contains(text, u"CASSETTE") || Contains(text, u"PF")) SetFlag(pHeader, MDH_WORD_194, 16, true);
  }
  return TRUE;
}

// Stores 0 without a "Yes", 4 for "Yes" with "V5", and otherwise 2 or 1 depending on word 214 bit
// 22, which must already be filled.
BOOL CXMLParser::ReadStatusMonitorSupport(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  std::u16string text;
  if (!GetElementText(u"SupportStatusMonitor", &text)) return FALSE;
  text = Normalized(text, false, true);
  pHeader->wStatusMonitor = 0;
  if (Contains(text, u"YES")) {
    if (Contains(text, u"V5"))
      pHeader->wStatusMonitor = 4;
    else
      pHeader->wStatusMonitor = TestFlag(pHeader, MDH_WORD_214, 22) ? 2 : 1;
  }
  return TRUE;
}

// Word 214 bit 25 means that neither "On" nor "Off" is listed, and word 198 bit 13 that "On" is
// the starred entry.
BOOL CXMLParser::ReadContinuousTone(MDModelHeaderRecord* pHeader) {
  if (!pHeader) return FALSE;
  SetFlag(pHeader, MDH_WORD_198, 13, false);
  // Both bits get their starting values before the lookup, unlike in the other readers, so an
  // absent element still leaves a definite state.
  SetFlag(pHeader, MDH_WORD_214, 25, true);
  INT position = FindElement(u"Continuous_tone");
  if (position < 0) return FALSE;
  std::unique_ptr<CXmlNodeList> pEntries = GetElementChildren(position);
  for (LONG i = 0; i < GetNodeCount(pEntries.get()); ++i) {
    std::u16string text;
    GetNodeText(pEntries->GetItem(i), &text);
    RemoveAll(&text, u' ');
    // Remembered before the star is removed, because the comparisons below need the bare word.
    bool bStarred = Contains(text, u"*");
    RemoveAll(&text, u'*');
    text = UpperAscii(text);
    if (text == u"ON") {
      SetFlag(pHeader, MDH_WORD_214, 25, false);
      if (bStarred) SetFlag(pHeader, MDH_WORD_198, 13, true);
    } else if (text == u"OFF") {
      SetFlag(pHeader, MDH_WORD_214, 25, false);
      if (bStarred) SetFlag(pHeader, MDH_WORD_198, 13, false);
    }
  }
  return TRUE;
}
