// The text method of a run, the resident-font path with its code
// conversion, the face name of font substitution, the same-width pieces of
// mixed vertical runs, and bitmap fonts and glyph images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fdf/fdf_writer.h"
#include "framework/device_fonts.h"
#include "framework/draw_events.h"
#include "framework/drawing/obj_font.h"
#include "framework/drawing_objects_api.h"
#include "framework/font_sub_list.h"
#include "pclxl_test_support.h"
#include "pdl/font_substitution.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "printer_data_test_printers.h"
#include "rndrf/rndr.h"

namespace {

// SetPolicy writes under this key in HKEY_LOCAL_MACHINE and CTextJob::GetRegistryData reads from
// the same registry, so the policy reaches the emitter through a real registry value.
constexpr char kPolicyKey[] = "SOFTWARE\\Morvade Quel\\Shared Files";
constexpr DWORD kResident = 1u << 0;
constexpr DWORD kTrueType = 1u << 3;
constexpr DWORD kGlyphIndex = 1u << 4;
constexpr DWORD kItalic = 1u << 6;
constexpr DWORD kSimBold = 1u << 9;
constexpr DWORD kSimItalic = 1u << 10;

// A font object whose description the test writes.
class CTestFont : public CApiObjFont {
 public:
  FontDescription desc{};
  std::u16string face, style;
  CTestFont() {
    // The glyph tests register their glyphs as job_.glyphs[{7, code}]. With another id here the
    // look-ups would miss and no glyph would be drawn.
    desc.dwFontId = 7;
    desc.xform.eM11 = desc.xform.eM22 = 1.0f;
    desc.lUnitsPerEm = 42;
    desc.fPointSize = 10;
    desc.lWeight = 400;
  }
  // The description holds bare pointers into the face and style members, so both strings are
  // stored first and the object must not be copied or moved afterwards. An empty face becomes a
  // null pointer, which is how the tests describe a resident font without a face name.
  void Names(const std::u16string& f, const std::u16string& s = u"Regular") {
    face = f;
    style = s;
    desc.pszFaceName = face.empty() ? nullptr : face.data();
    desc.pszStyleName = style.data();
  }
  HFONT GetHandle() override { return nullptr; }
  FontDescription* GetFontInfo() override { return &desc; }
  DWORD GetIndex() override { return 0; }
  void SetIndex(DWORD) override {}
  void CalculateXForm(LONG, FLOAT, bool, INT) override {}
  CApiFontManager* GetFontManager() override { return nullptr; }
  CApiObjTtf* GetTtfObject() override { return nullptr; }
};

// Device fonts in model order: the Helvetica family (1-4), Courier (5),
// Times (6), a Shift-JIS Gothic face (7) and a last command-language font (8).
fdf::File ModelFonts() {
  fdf::File file;
  file.glyphSets = {fdf::AsciiGlyphSet()};
  // Device font numbers count from 1 in the order of these rows, so row 7 is the Gothic face. The
  // substitution tables and the expected numbers of the cases rest on that order, and a row
  // inserted in the middle shifts them all.
  const struct {
    const char16_t* face;
    const char16_t* style;
    // Padded with blanks to 16 characters, with the style in the last two where there is one.
    const char* xl;
    // Font 7 has 619 and the others 277; the resident-font test looks for the 619 in the SetFont
    // operator.
    uint16_t symbolSet;
  } rows[] = {
      {u"Helvetica", u"Regular", "Helvetica       ", 277},  {u"Helvetica Bold", u"Bold", "Helvetica     Bd", 277},
      {u"Helvetica Italic", u"Italic", "Helvetica     It", 277},
      {u"Helvetica Bold Italic", u"Bold Italic", "Helvetica     BI", 277},
      {u"Courier", u"Regular", "Courier         ", 277},  {u"Times", u"Regular", "Times           ", 277},
      {u"@Gothic", u"Regular", "Gothic          ", 619},  {u"QUILLCODE", u"Regular", "Quill           ", 277},
  };
  for (const auto& r : rows) {
    // Each row starts as a copy of the library's Courier record and changes four fields, so
    // whatever else the record holds is the same in all eight fonts.
    fdf::Font f = fdf::Courier();
    f.recordFace = r.face;
    f.recordStyle = r.style;
    f.pclXlName = r.xl;
    f.symbolSet = r.symbolSet;
    file.fonts.push_back(f);
  }
  return file;
}

// The model: a header and, when a name is given, the driver-font record
// naming that device-font file.
mdtest::ModelImage Model(const std::u16string& fontFile) {
  mdtest::ModelImage image;
  image.AddHeader();
  if (!fontFile.empty()) {
    // The record is 20 bytes of fixed part plus the name with its terminator, rounded up to a
    // multiple of 4. For "VqDemo.fdf", 10 characters, that is 20 + 22 = 42, rounded to 44.
    const size_t rec = image.Add(11, 0, static_cast<DWORD>((20 + 2 * (fontFile.size() + 1) + 3) & ~size_t{3}));
    image.Put<WORD>(rec + 12, 1);
    image.Put<WORD>(rec + 14, 1);
    // Offset of the name from the start of the record; it has to agree with the position of the
    // PutBytes below.
    image.Put<DWORD>(rec + 16, 20);
    // Copies the characters without the terminator. The size above leaves room for it, so the
    // record must already hold zero there.
    image.PutBytes(rec + 20, fontFile.data(), 2 * fontFile.size());
  }
  return image;
}

class CTextPrinterData : public mdtest::CTestPrinterData {
 public:
  CDeviceFonts fonts{nullptr};
  INT nPlatform = kPlatformX64;
  CDeviceFonts* GetDeviceFonts() override { return &fonts; }
  INT GetPlatform() override { return nPlatform; }
  // The bytes from Build live in a vector that ends with this call, so they are copied to a heap
  // block for AdoptImage. The block is not freed here.
  void UseFonts(const fdf::File& file) {
    const std::vector<uint8_t> bytes = fdf::Build(file);
    auto* image = static_cast<BYTE*>(std::malloc(bytes.size()));
    std::memcpy(image, bytes.data(), bytes.size());
    fonts.AdoptImage(image, static_cast<DWORD>(bytes.size()));
  }
};

// The job: the printer above, machine-wide values from the platform's
// registry.
class CTextJob : public CTestPrintJob {
 public:
  // GetPrinterData returns this object instead of the printer data of the base class, so a test
  // has to fill data for its settings to be seen.
  CTextPrinterData data;
  CApiPrinterData* GetPrinterData() override { return &data; }
  // A missing key, a missing value and a buffer too small for the value all give false. The
  // value's type is not asked for, so it is not checked either.
  bool GetRegistryData(HKEY hRoot, LPCSTR pszKey, LPCSTR pszValue, LPVOID pData, LPDWORD pcbData) override {
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(hRoot, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
    const LONG rc = RegQueryValueExA(hKey, pszValue, nullptr, nullptr, static_cast<LPBYTE>(pData), pcbData);
    RegCloseKey(hKey);
    return rc == ERROR_SUCCESS;
  }
};

// A null pointer means that the policy is absent, which is a different case from a policy of 0.
// The value is then deleted and the key is left in place; if the key cannot be opened, nothing is
// done.
void SetPolicy(const DWORD* pValue) {
  if (!pValue) {
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPolicyKey, 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS) {
      RegDeleteValueA(hKey, "DisableOutlineFont");
      RegCloseKey(hKey);
    }
    return;
  }
  HKEY hKey = nullptr;
  // Opens the key if it exists and creates it otherwise. A failed ASSERT leaves this function but
  // not the test that called it, which goes on with the policy unchanged.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPolicyKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(hKey, "DisableOutlineFont", 0, REG_DWORD, reinterpret_cast<const BYTE*>(pValue), 4);
  RegCloseKey(hKey);
}

FontSubEntry SubEntry(const std::u16string& face, WORD number) {
  FontSubEntry e{};
  // At most 31 characters are copied into an entry that was zeroed above, so the name stays
  // terminated. A number of 0 makes an entry that names a face but gives it no device font.
  std::memcpy(e.szFaceName, face.data(), std::min<size_t>(face.size(), 31) * 2);
  e.wDeviceFont = number;
  return e;
}

// A text run of the font with positions 100 apart along x.
struct TextRun {
  std::u16string codes;
  std::vector<POINT> positions;
  std::vector<WORD> glyphIds;
  // Points into the three containers above, so a run has to stay where it was built and outlive
  // the calls that use it. The emitter may redirect these pointers, which several tests check
  // afterwards.
  TextOutEvent e{};
  TextRun(CApiObjFont* pFont, const std::u16string& text, bool bGlyphIds = true) : codes(text) {
    // For "AB" the positions are (100, 500) and (200, 500).
    for (size_t i = 0; i < codes.size(); ++i) positions.push_back(POINT{static_cast<LONG>(100 + 100 * i), 500});
    glyphIds.assign(codes.size(), 3);
    e.pFont = pFont;
    e.pText = codes.data();
    e.dwTextLength = static_cast<DWORD>(codes.size());
    e.dwGlyphCount = static_cast<DWORD>(codes.size());
    // Taken after the loop, because push_back may move the buffer while the vector grows.
    e.pPositions = positions.data();
    e.dwTextAlign = 24;
    e.dwForeMix = 13;
    e.pGlyphIndexes = bGlyphIds ? glyphIds.data() : nullptr;
  }
};

class TextMethodTest : public pdtest::PrinterFixture {
 protected:
  // The model and the font file are set apart: UseModel can name another device-font file later
  // while the eight fonts loaded here remain in use.
  void SetUp() override {
    PrinterFixture::SetUp();
    ASSERT_TRUE(job_.data.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr,
                                false));
    UseModel(u"VqDemo.fdf");
    job_.data.UseFonts(ModelFonts());
  }
  void TearDown() override {
    // Removes the value a test may have left in the registry, so that the next test starts with
    // the policy absent. This runs after a failed assertion too.
    SetPolicy(nullptr);
    PrinterFixture::TearDown();
  }
  void UseModel(const std::u16string& fontFile) {
    // Kept in a member so that the image lives as long as the printer data that was given it.
    image_ = Model(fontFile);
    job_.data.UseImage(image_);
    job_.data.UseDevMode(mdtest::MakeDevMode());
    job_.data.UseSetup();
    // A new emitter for each model, so that nothing one case downloaded or cached is taken as
    // known in the next.
    pdl_ = std::make_unique<CPdlPclXL>();
    pdl_->SetPrintJob(&job_);
  }
  DEVMODEW* DevMode() { return job_.data.GetDevModeW(); }
  void Table(std::vector<FontSubEntry> entries) {
    CFontSubList list(&job_.data);
    ASSERT_EQ(list.SetFontSubData(entries.data(), static_cast<DWORD>(entries.size())), 0u);
  }
  CPdlPclXL& Pdl() { return *pdl_; }
  // Opens a page around what the emitter writes.
  void OpenPage() {
    // Assigned, not appended: the output of an earlier page in the same test is dropped, and
    // ClosePage then decodes one stream that starts with its own header.
    job_.output = xltest::kStreamHeader;
    CPclXLPrinter& w = *pdl_->Writer();
    w.BeginSession(0, 600, 600, 0);
    w.OpenDataSource(0, 1);
    w.BeginPage(0, 1, 2, nullptr, -1, false, false);
  }
  pxldec::Result ClosePage() {
    CPclXLPrinter& w = *pdl_->Writer();
    w.EndPage(1);
    w.CloseDataSource();
    w.EndSession();
    pxldec::Result r;
    // Each test that closes its page through this method therefore also checks that the emitter's
    // operators form a valid stream, whatever else it looks for.
    EXPECT_TRUE(xltest::DecodesStrictly(job_.output, &r));
    return r;
  }

  mdtest::ModelImage image_;
  CTextJob job_;
  // Declared last and so destroyed first, while the job it points to still exists.
  std::unique_ptr<CPdlPclXL> pdl_;
};

// ---------------------------------------------------------------------------
// The method choice.

struct MethodCase {
  const char* name;
  SHORT ttOption;
  std::u16string face;
  DWORD flags;           // font flags
  // Numbered from 1 in the order of ModelFonts. It goes into the description before the choice;
  // residentAfter is what the choice leaves there.
  DWORD residentNumber;  // device font number, 0 none
  FLOAT points;
  BYTE charSet;
  std::u16string text;
  bool glyphIds;
  // 0 and absent are separate cases, so absence needs a marker of its own. A value of 0 is written
  // to the registry, ~0 deletes the value.
  DWORD policy;  // DisableOutlineFont; ~0: absent
  SHORT resolution;
  DWORD foreMix;
  const char* acp;      // AnsiCodePage
  const char* fontFile;  // model's device-font file
  // By the case names, 1 prints as bitmaps, 2 downloads the font, 3 uses a resident font, 4
  // downloads outlines and 5 is the method for large text.
  INT expected;
  DWORD residentAfter;  // expected device font number after the choice
};

TEST_F(TextMethodTest, MethodChoice) {
  const DWORD kNone = ~0u;
  // Several cases stand in pairs on both sides of a limit. At 600 dpi unsubstituted text is large
  // from 72 points and simulated bold from 40, so 71 and 39 still download outlines; at 1200 dpi
  // the limits are 40 and 32. Others check the order of the rules: Arial is substituted by font 1,
  // but with a euro sign in the text the result is a download and the substitution is gone from
  // the description.
  const std::vector<MethodCase> cases = {
      {"download without glyph ids and a named face", 2, u"Arial", kTrueType, 0, 10, 0, u"AB", false, kNone, 600, 13,
       "1252", "VqDemo.fdf", 1, 0},
      {"download of a TrueType face", 2, u"Arial", kTrueType, 0, 10, 0, u"AB", true, kNone, 600, 13, "1252",
       "VqDemo.fdf", 2, 0},
      {"outline option", 4, u"Arial", kTrueType, 0, 10, 0, u"AB", true, kNone, 600, 13, "1252", "VqDemo.fdf", 4, 0},
      {"a resident font without face name", 2, u"", kResident, 5, 10, 0, u"AB", false, kNone, 600, 13, "1252",
       "VqDemo.fdf", 3, 5},
      {"policy 0 is the model rules", 2, u"Arial.tmp", kTrueType, 0, 10, 0, u"AB", true, 0, 600, 13, "1252",
       "VqDemo.fdf", 2, 0},
      {"policy set: .tmp face prints as bitmaps", 2, u"Arial.tmp", kTrueType, 0, 10, 0, u"AB", true, 1, 600, 13,
       "1252", "VqDemo.fdf", 1, 0},
      {"policy set: .TMP face prints as bitmaps", 2, u"Doc.TMP", kTrueType, 0, 10, 0, u"AB", true, 1, 600, 13, "1252",
       "VqDemo.fdf", 1, 0},
      {"policy set: .Tmp face is downloaded", 2, u"Doc.Tmp", kTrueType, 0, 10, 0, u"AB", true, 1, 600, 13, "1252",
       "VqDemo.fdf", 2, 0},
      {"policy set: Korean download prints as bitmaps", 2, u"Batang", kTrueType, 0, 10, 129, u"AB", true, 1, 600, 13,
       "1252", "VqDemo.fdf", 1, 0},
      {"substitute: 72 points unsubstituted is large", 3, u"Verdana", kTrueType, 0, 72, 0, u"AB", true, kNone, 600,
       13, "1252", "VqDemo.fdf", 5, 0},
      {"substitute: 71 points downloads outlines", 3, u"Verdana", kTrueType, 0, 71, 0, u"AB", true, kNone, 600, 13,
       "1252", "VqDemo.fdf", 4, 0},
      {"substitute: simulated bold large from 40", 3, u"Verdana", kTrueType | kSimBold, 0, 40, 0, u"AB", true, kNone,
       600, 13, "1252", "VqDemo.fdf", 5, 0},
      {"substitute: simulated bold at 39", 3, u"Verdana", kTrueType | kSimBold, 0, 39, 0, u"AB", true, kNone, 600, 13,
       "1252", "VqDemo.fdf", 4, 0},
      {"1200 dpi: large from 40", 3, u"Verdana", kTrueType, 0, 40, 0, u"AB", true, kNone, 1200, 13, "1252",
       "VqDemo.fdf", 5, 0},
      {"1200 dpi: 39 points", 3, u"Verdana", kTrueType, 0, 39, 0, u"AB", true, kNone, 1200, 13, "1252", "VqDemo.fdf",
       4, 0},
      {"1200 dpi: simulated bold large from 32", 3, u"Verdana", kTrueType | kSimBold, 0, 32, 0, u"AB", true, kNone,
       1200, 13, "1252", "VqDemo.fdf", 5, 0},
      {"substituted resident font", 3, u"Arial", kTrueType, 0, 10, 0, u"AB", true, kNone, 600, 13, "1252",
       "VqDemo.fdf", 3, 1},
      {"substituted Latin font with the euro sign downloads", 3, u"Arial", kTrueType, 0, 10, 0, u"A\u20AC", true,
       kNone, 600, 13, "1252", "VqDemo.fdf", 2, 0},
      {"Shift-JIS code the code page lacks", 3, u"", kResident, 7, 10, 128, u"A\u00E9", true, kNone, 600, 13, "1252",
       "VqDemo.fdf", 1, 0},
      {"Shift-JIS resident font", 3, u"", kResident, 7, 10, 128, u"A\u3042", true, kNone, 600, 13, "1252",
       "VqDemo.fdf", 3, 7},
      {"transparent Greek text", 3, u"Verdana", kTrueType, 0, 10, 161, u"AB", true, kNone, 600, 0x00A803A9, "1252",
       "VqDemo.fdf", 1, 0},
      {"glyph-index text downloads", 3, u"Verdana", kTrueType | kGlyphIndex, 0, 10, 0, u"AB", true, kNone, 600, 13,
       "1252", "VqDemo.fdf", 2, 0},
      {"Japanese system code page", 3, u"Verdana", kTrueType, 0, 10, 0, u"AB", true, kNone, 600, 13, "932",
       "VqDemo.fdf", 1, 0},
      {"Chinese character set", 3, u"SimSun", kTrueType, 0, 10, 134, u"AB", true, kNone, 600, 13, "1252",
       "VqDemo.fdf", 1, 0},
      {"no TrueType outlines", 3, u"Verdana", 0, 0, 10, 0, u"AB", true, kNone, 600, 13, "1252", "VqDemo.fdf", 1, 0},
      {"driver bitmap font file", 2, u"Verdana", kTrueType, 0, 10, 0, u"AB", true, 1, 600, 13, "1252",
       "VqBitPCL.fdf", 1, 0},
      {"driver bitmap font file, large", 2, u"Verdana", kTrueType, 0, 80, 0, u"AB", true, 1, 600, 13, "1252",
       "VqBitPCL.fdf", 5, 0},
      {"another device-font file", 2, u"Verdana", kTrueType, 0, 10, 0, u"AB", true, 1, 600, 13, "1252",
       "vqbitpcl.fdf", 2, 0},
  };
  // Verdana is listed with number 0, so the size and character-set cases meet an entry without a
  // device font and stay unsubstituted. The table is written once and serves each model that the
  // loop sets up.
  Table({SubEntry(u"Arial", 1), SubEntry(u"Verdana", 0)});
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Widens the name character by character, which is correct for the plain ASCII names used
    // here.
    UseModel(std::u16string(c.fontFile, c.fontFile + std::strlen(c.fontFile)));
    DevMode()->dmTTOption = c.ttOption;
    DevMode()->dmYResolution = c.resolution;
    // Called in each pass, with null where the policy is absent; otherwise the value of the case
    // before would still be in the registry.
    SetPolicy(c.policy == kNone ? nullptr : &c.policy);
    // Lives until the end of the pass, so the code page of one case does not reach the next.
    zv::settings::ScopedSetting acp("AnsiCodePage", c.acp);
    CTestFont font;
    font.Names(c.face);
    font.desc.dwFlags = c.flags;
    font.desc.dwDeviceFace = c.residentNumber;
    font.desc.fPointSize = c.points;
    font.desc.bCharSet = c.charSet;
    TextRun run(&font, c.text, c.glyphIds);
    run.e.dwForeMix = c.foreMix;
    // The call changes the description as well as returning the method. In the case "substituted
    // resident font" it starts with number 0 and without the resident flag and ends with method 3,
    // number 1 and the flag set, so the two checks below belong to the result.
    EXPECT_EQ(Pdl().SelectTextMethod(&run.e), c.expected);
    EXPECT_EQ(font.desc.dwDeviceFace, c.residentAfter);
    // The resident flag and the number have to agree: a number left behind without the flag, or
    // the flag with number 0, fails.
    EXPECT_EQ((font.desc.dwFlags & kResident) != 0, c.residentAfter != 0);
  }
}

// ---------------------------------------------------------------------------
// Font substitution and its face names.

TEST_F(TextMethodTest, SubstitutionFaceNames) {
  CTestFont font;
  font.Names(u"Arial Bold", u"Bold");
  // The style is cut from the end of the face name when it matches the style name. With the style
  // "Regular" below, the same face keeps its "Bold".
  EXPECT_EQ(Pdl().GetSubstitutionFaceName(&font.desc), u"Arial");
  font.Names(u"Arial Bold", u"Regular");
  EXPECT_EQ(Pdl().GetSubstitutionFaceName(&font.desc), u"Arial Bold");
  // Platform 3 keeps the style on TrueType faces, not on resident ones.
  job_.data.nPlatform = 3;
  font.Names(u"Arial Bold", u"Bold");
  EXPECT_EQ(Pdl().GetSubstitutionFaceName(&font.desc), u"Arial Bold");
  font.desc.dwFlags = kResident;
  font.desc.dwDeviceFace = 2;  // "Helvetica Bold", style "Bold"
  // The name comes from device font 2 and not from the description, which still says "Arial Bold".
  // Its style is cut even on platform 3.
  EXPECT_EQ(Pdl().GetSubstitutionFaceName(&font.desc), u"Helvetica");
  // Shift-JIS faces count as regular and lose the italic flag.
  job_.data.nPlatform = CPrinterData::kPlatformX64;
  // The description is used again, so the resident number and the flags of the step before have to
  // be replaced together.
  font.desc.dwFlags = kItalic | kTrueType;
  font.desc.dwDeviceFace = 0;
  font.desc.bCharSet = 128;
  font.Names(u"MS Mincho Italic", u"Italic");
  EXPECT_EQ(Pdl().GetSubstitutionFaceName(&font.desc), u"MS Mincho Italic");
  // The look-up of the name changes the description too: the italic flag is gone while the
  // TrueType flag stays.
  EXPECT_EQ(font.desc.dwFlags, kTrueType);
}

struct SubstitutionCase {
  const char* name;
  std::u16string face, style;
  LONG weight;
  DWORD flags;
  BYTE charSet;
  // The number of the family member that was reached, which may differ from the one in the
  // substitution table.
  DWORD number;  // device font number after the look-up, 0 none
  DWORD flagsAfter;
};

TEST_F(TextMethodTest, SubstitutionMovesToTheFamilyMember) {
  // Each entry serves one branch: Arial has a whole family behind it, Courier New is followed by a
  // font of another family, Symbolic has no device font, Palatino sits just before the last font,
  // and 9 for Georgia is past the eight fonts of the model.
  Table({SubEntry(u"Arial", 1), SubEntry(u"Courier New", 5), SubEntry(u"Symbolic", 0), SubEntry(u"Palatino", 7),
         SubEntry(u"Georgia", 9)});
  // FindFontSubstitution takes the naming rule as a callback, so the emitter's own rule decides
  // which name is looked up in the table.
  const auto rule = [this](FontDescription* f) { return Pdl().GetSubstitutionFaceName(f); };
  // Arial leads to font 1, and weight 700 moves it to 2, italic to 3 and both to 4. Courier New at
  // 5 has no bold italic neighbour, since font 6 is Times, so it stays and gets both simulation
  // flags. Palatino at 7 would move to 8, the last font, and stays on 7 without a simulation flag.
  const std::vector<SubstitutionCase> cases = {
      {"regular", u"Arial", u"Regular", 400, 0, 0, 1, kResident},
      {"bold by weight, style cut", u"Arial Bold", u"Bold", 700, 0, 0, 2, kResident},
      {"italic", u"Arial", u"Regular", 400, kItalic, 0, 3, kResident | kItalic},
      {"bold italic", u"Arial", u"Regular", 700, kSimItalic, 0, 4, kResident | kItalic | kSimItalic},
      {"members of another family: simulated", u"Courier New", u"Regular", 700, kItalic, 0, 5,
       kResident | kSimBold | kSimItalic},
      {"never onto the last device font", u"Palatino", u"Regular", 700, 0, 0, 7, kResident},
      {"Shift-JIS stays on the entry", u"Palatino", u"Regular", 700, kItalic, 128, 7, kResident},
      {"entry without device font", u"Symbolic", u"Regular", 400, 0, 0, 0, 0},
      {"number past the printer's fonts", u"Georgia", u"Regular", 400, 0, 0, 0, 0},
      {"glyph-index text is not looked up", u"Arial", u"Regular", 400, kGlyphIndex, 0, 0, kGlyphIndex},
  };
  for (const SubstitutionCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTestFont font;
    font.Names(c.face, c.style);
    font.desc.lWeight = c.weight;
    font.desc.dwFlags = c.flags;
    font.desc.bCharSet = c.charSet;
    TextRun run(&font, u"AB");
    // The mode comes back as 3 even when no device font was found, as for Symbolic, so the caller
    // has to read the outcome from the number and the flags.
    EXPECT_EQ(FindFontSubstitution(&job_, &run.e, 3, rule), 3);
    EXPECT_EQ(font.desc.dwDeviceFace, c.number);
    EXPECT_EQ(font.desc.dwFlags, c.flagsAfter);
  }
  // Another mode changes nothing.
  CTestFont font;
  font.Names(u"Arial");
  TextRun run(&font, u"AB");
  // Arial is in the table, so it is the mode alone that keeps the description from being changed.
  EXPECT_EQ(FindFontSubstitution(&job_, &run.e, 2, rule), 2);
  EXPECT_EQ(font.desc.dwFlags & kResident, 0u);
}

// ---------------------------------------------------------------------------
// The resident-font path and the same-width pieces.

TEST_F(TextMethodTest, ResidentTextConvertsCodesThroughTheFontsCodePage) {
  CTestFont font;
  font.Names(u"");
  font.desc.dwFlags = kResident;
  font.desc.dwDeviceFace = 7;
  font.desc.bCharSet = 128;
  TextRun run(&font, u"A\u3042\uFF71");  // A, Hiragana a, half-width katakana a
  OpenPage();
  // Replaces the pText of the record with the converted codes, which is why the checks below read
  // them through the record and not through run.codes.
  Pdl().SendDeviceFontText(&run.e);
  ClosePage();
  // A double-byte code takes one element, so three characters stay three codes and still match
  // their three positions: U+3042 becomes the single value 0x82A0.
  ASSERT_EQ(run.e.dwTextLength, 3u);
  EXPECT_EQ(run.e.pText[0], 0x41);
  EXPECT_EQ(run.e.pText[1], 0x82A0);
  EXPECT_EQ(run.e.pText[2], 0xB1);

  // A Latin resident font: Windows-1252 bytes.
  CTestFont latin;
  latin.Names(u"Arial");
  latin.desc.dwFlags = kResident;
  latin.desc.dwDeviceFace = 1;
  TextRun euro(&latin, u"\u20AC\u00E9");
  // Sent after the page was closed; the test looks at the converted codes and does not decode this
  // output.
  Pdl().SendDeviceFontText(&euro.e);
  EXPECT_EQ(euro.e.pText[0], 0x80);
  EXPECT_EQ(euro.e.pText[1], 0xE9);

  // An empty run keeps its codes.
  TextRun empty(&latin, std::u16string(1, u'\0'));
  // The run has length 1 and its one code is zero. The pointer is kept to show that the record is
  // not moved to a conversion buffer.
  const WCHAR* before = empty.e.pText;
  Pdl().SendDeviceFontText(&empty.e);
  EXPECT_EQ(empty.e.pText, before);
}

TEST_F(TextMethodTest, MixedWidthVerticalRunsGoAsSameWidthPieces) {
  CTestFont font;
  font.Names(u"@MS Gothic");
  font.desc.dwFlags = kTrueType;
  font.desc.bCharSet = 128;
  // Three things have to come together: a face name that begins with '@', character set 128, and
  // codes of both widths. The runs that follow each take one of them away and are expected to be
  // refused.
  TextRun mixed(&font, u"AB\u3042\u3044");
  EXPECT_TRUE(Pdl().IsMixedWidthVerticalText(&mixed.e));
  TextRun single(&font, u"AB");
  EXPECT_FALSE(Pdl().IsMixedWidthVerticalText(&single.e));
  TextRun wide(&font, u"\u3042\u3044");
  EXPECT_FALSE(Pdl().IsMixedWidthVerticalText(&wide.e));
  CTestFont horizontal;
  horizontal.Names(u"MS Gothic");
  horizontal.desc.bCharSet = 128;
  TextRun flat(&horizontal, u"AB\u3042\u3044");
  EXPECT_FALSE(Pdl().IsMixedWidthVerticalText(&flat.e));
  // A resident Shift-JIS font without face name takes the resident one.
  CTestFont resident;
  resident.Names(u"");
  resident.desc.dwFlags = kResident;
  // The description has no face name, so the '@' can come from device font 7 alone.
  resident.desc.dwDeviceFace = 7;  // "@Gothic"
  resident.desc.bCharSet = 128;
  TextRun residentRun(&resident, u"AB\u3042\u3044");
  EXPECT_TRUE(Pdl().IsMixedWidthVerticalText(&residentRun.e));

  // The pieces: the record ends on the last one, its codes converted.
  OpenPage();
  // Sends "AB" and then the two Hiragana, moving the record from piece to piece. It is not put
  // back afterwards, so a caller that needs the whole run again has to keep its own copy.
  Pdl().SendDeviceFontTextByWidth(&residentRun.e);
  ClosePage();
  EXPECT_EQ(residentRun.e.dwTextLength, 2u);
  EXPECT_EQ(residentRun.e.dwGlyphCount, 2u);
  // Unlike after SendDeviceFontText, the text pointer is on the caller's codes again, at the start
  // of the second piece. The converted codes are therefore read from m_awDeviceCodes below.
  EXPECT_EQ(residentRun.e.pText, residentRun.codes.data() + 2);
  EXPECT_EQ(residentRun.e.pPositions, residentRun.positions.data() + 2);
  EXPECT_EQ(residentRun.e.pGlyphIndexes, residentRun.glyphIds.data() + 2);
  EXPECT_EQ(Pdl().m_awDeviceCodes[0], 0x82A0);
  EXPECT_EQ(Pdl().m_awDeviceCodes[1], 0x82A2);
  // The caller's codes are left as they were.
  EXPECT_EQ(residentRun.codes, u"AB\u3042\u3044");
}

// ---------------------------------------------------------------------------
// Bitmap fonts and glyph images.

TEST(BitmapFontRecords, HeaderAndCharacterLayout) {
  BYTE header[CPdlPclXL::kBitmapFontHeaderSize];
  CPdlPclXL::BuildBitmapFontHeader(629, 600, header);
  // The values are big-endian: 629 is 02 75 and 600 is 02 58, given once for each direction. FE
  // and FF 00 are the 254 and 65280 that the decoder reports as technology and character count in
  // the rebuild test.
  EXPECT_EQ(xltest::Hex(std::string(reinterpret_cast<char*>(header), sizeof(header))),
            "00 00 02 75 FE 00 FF 00 42 52 00 00 00 04 02 58 02 58");

  // A 10 x 2 glyph: rows of 2 bytes from the top, origin (-1, -7).
  const BYTE bits[] = {0xFF, 0xC0, 0x81, 0x40};
  GlyphHeader g{};
  g.dwWidth = 10;
  g.dwHeight = 2;
  g.lOriginX = -1;
  g.lOriginY = -7;
  std::vector<BYTE> rec = CPdlPclXL::BuildBitmapChar(g, bits, sizeof(bits), 1.0f);
  // After two zero bytes come left, top, width and height, two bytes each. Left is the origin -1
  // as FF FF, while top is the negated origin, 7 for -7. The rows follow unchanged.
  EXPECT_EQ(xltest::Hex(std::string(rec.begin(), rec.end())), "00 00 FF FF 00 07 00 0A 00 02 FF C0 81 40");
  // Bits fewer than the size needs: no character.
  EXPECT_TRUE(CPdlPclXL::BuildBitmapChar(g, bits, 3, 1.0f).empty());
  // Half scale: 5 x 1, offsets halved and truncated.
  rec = CPdlPclXL::BuildBitmapChar(g, bits, sizeof(bits), 0.5f);
  // The left offset -0.5 becomes 0 and the top 3.5 becomes 3; the size is 10 / 2 = 5 by 2 / 2 = 1.
  // The scaled bits after these ten bytes are not compared.
  EXPECT_EQ(xltest::Hex(std::string(rec.begin(), rec.begin() + 10)), "00 00 00 00 00 03 00 05 00 01");
  // A 1 x 1 glyph stays 1 x 1.
  const BYTE dot[] = {0x80};
  GlyphHeader one{};
  one.dwWidth = one.dwHeight = 1;
  rec = CPdlPclXL::BuildBitmapChar(one, dot, 1, 0.5f);
  // 1 x 0.5 truncates to 0 and is raised to 1, so the smallest dot does not vanish from the
  // character.
  EXPECT_EQ(xltest::Hex(std::string(rec.begin(), rec.end())), "00 00 00 00 00 00 00 01 00 01 80");
  // 65000 bytes of rows make a character, 65001 do not.
  std::vector<BYTE> big(65001, 0x55);
  GlyphHeader limit{};
  limit.dwWidth = 8;
  limit.dwHeight = 65000;
  // One byte per row times 65000 rows, plus the 10 bytes in front of them, gives 65010. The limit
  // applies to the rows without those 10 bytes.
  EXPECT_EQ(CPdlPclXL::BuildBitmapChar(limit, big.data(), 65000, 1.0f).size(), 65010u);
  // 3 bytes per row times 21667 rows is 65001, the first size past the limit that these widths
  // reach.
  limit.dwWidth = 24;
  limit.dwHeight = 21667;
  EXPECT_TRUE(CPdlPclXL::BuildBitmapChar(limit, big.data(), 65001, 1.0f).empty());
}

// A glyph object of the given size (rows from the top) for the job.
std::unique_ptr<CObjGlyph> Glyph(DWORD width, DWORD height, LONG ox, LONG oy, DWORD cbBits = ~0u, BYTE fill = 0xA5) {
  auto g = std::make_unique<CObjGlyph>();
  // Rows are rounded up to whole bytes before the multiplication: 20 x 450 needs 27 / 8 = 3 bytes
  // per row, 1350 in all.
  const DWORD need = (width + 7) / 8 * height;
  // With cbBits given, the glyph holds fewer or more bytes than its size calls for; ~0 stands for
  // exactly the needed amount.
  std::vector<BYTE> bits(cbBits == ~0u ? need : cbBits, fill);
  g->SetGlyphBits(bits.data(), static_cast<DWORD>(bits.size()));
  GlyphHeader* h = g->GetGlyphHeader(0);
  h->dwWidth = width;
  h->dwHeight = height;
  h->lOriginX = ox;
  h->lOriginY = oy;
  h->dwBitsSize = static_cast<DWORD>(bits.size());
  return g;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Moves on by one character after each hit. The operator names searched for cannot overlap
  // themselves, so each occurrence counts once.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(TextMethodTest, GlyphsAboveTheCharacterLimitGoAsImages) {
  CTestFont font;
  font.Names(u"Verdana");
  auto big = Glyph(24, 21667, -2, -21000);  // 65001 bytes
  auto small = Glyph(8, 8, 0, -8);
  job_.glyphs[{7, u'A'}] = big.get();
  job_.glyphs[{7, u'B'}] = small.get();
  // A alone is above the limit, but B has to become an image as well: the choice is made for the
  // whole run and not glyph by glyph.
  TextRun run(&font, u"AB");
  OpenPage();
  Pdl().SendBitmapFontText(&run.e);
  const pxldec::Result r = ClosePage();
  const std::string listing = pxldec::Listing(r);
  // Each glyph of the run is an image; the large one in bands of 200 rows,
  // raw without a render module.
  EXPECT_EQ(Count(listing, "BeginImage"), 2u) << listing;
  EXPECT_EQ(Count(listing, "EndImage"), 2u);
  // 21667 rows in bands of 200 make 108 full bands and one of 67 rows, 109 in all; the 8 rows of B
  // fit in one.
  EXPECT_EQ(Count(listing, "ReadImage"), 109u + 1u);
  EXPECT_NE(listing.find("SourceWidth=24 SourceHeight=21667"), std::string::npos);
  EXPECT_NE(listing.find("SetROP ROP3=226"), std::string::npos) << listing;

  // 65000 bytes: a bitmap-font character, no images.
  auto limit = Glyph(8, 65000, 0, -100);
  job_.glyphs[{7, u'C'}] = limit.get();
  // With C at exactly 65000 bytes the run stays on the bitmap font, B included.
  TextRun fits(&font, u"CB");
  OpenPage();
  Pdl().SendBitmapFontText(&fits.e);
  EXPECT_EQ(Count(pxldec::Listing(ClosePage()), "BeginImage"), 0u);
}

TEST_F(TextMethodTest, GlyphImagesSkipWhatCannotBeDrawn) {
  CTestFont font;
  font.Names(u"Verdana");
  auto wide = Glyph(16, 4, 1, -4);
  auto thin = Glyph(5, 4, 0, -4);              // 0 pixels wide at scale 0.1
  auto shortBits = Glyph(16, 4, 0, -4, 6);     // fewer bits than 2 x 4 bytes
  job_.glyphs[{7, u'W'}] = wide.get();
  job_.glyphs[{7, u'T'}] = thin.get();
  job_.glyphs[{7, u'S'}] = shortBits.get();
  // The short glyph stands before the last W on purpose: three images show that it is passed over
  // and that the run continues after it.
  TextRun run(&font, u"WTSW");
  OpenPage();
  Pdl().SendGlyphImages(1.0f, &run.e);
  std::string listing = pxldec::Listing(ClosePage());
  EXPECT_EQ(Count(listing, "BeginImage"), 3u) << listing;  // the short glyph is skipped
  OpenPage();
  // Sizes are truncated here and a zero is not raised to 1, unlike in BuildBitmapChar, so a glyph
  // that shrinks to nothing in one direction is left out.
  Pdl().SendGlyphImages(0.1f, &run.e);
  listing = pxldec::Listing(ClosePage());
  EXPECT_EQ(Count(listing, "BeginImage"), 0u) << listing;  // 16 x 0.1 = 1 wide but 4 x 0.1 = 0 high
  OpenPage();
  // W gives 16 x 0.25 = 4 by 1 and T gives 1.25, cut to 1, by 1. With W twice in the run that
  // makes three images.
  Pdl().SendGlyphImages(0.25f, &run.e);
  listing = pxldec::Listing(ClosePage());
  // W is 4 x 1; T is 1 x 1; S is skipped.
  EXPECT_EQ(Count(listing, "BeginImage"), 3u) << listing;
  EXPECT_NE(listing.find("SourceWidth=4 SourceHeight=1"), std::string::npos);

  // Glyph origins are added to each position.
  TextRun one(&font, u"W");
  OpenPage();
  Pdl().SendGlyphImages(1.0f, &one.e);
  listing = pxldec::Listing(ClosePage());
  // The position (100, 500) plus the glyph's origin (1, -4).
  EXPECT_NE(listing.find("SetCursor Point=(101,496)"), std::string::npos) << listing;
}

// The images rebuild to the glyph's rows, raw without a render module and
// run-length compressed with one, in bands of 200 rows.
TEST_F(TextMethodTest, GlyphImagesRebuildToTheGlyphBits) {
  CTestFont font;
  font.Names(u"Verdana");
  // 20 x 450: rows of 3 bytes whose last 4 bits are padding (left clear).
  auto g = Glyph(20, 450, 0, -400);
  std::vector<BYTE> bits(3 * 450);
  // The third byte of each row carries 4 pixels and 4 padding bits. The mask clears the padding so
  // that the comparison of whole bytes at the end does not depend on it.
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<BYTE>(i % 3 == 2 ? (i * 37) & 0xF0 : (i * 91) >> 2);
  // 300 bytes are the first 100 rows, so the first band is half empty and half patterned.
  for (size_t i = 0; i < 300; ++i) bits[i] = 0;  // runs for the run-length blocks
  // Replaces the filler bits but not the header; the size is the same 1350 bytes, so width, height
  // and bit count still fit.
  g->SetGlyphBits(bits.data(), static_cast<DWORD>(bits.size()));
  job_.glyphs[{7, u'G'}] = g.get();
  CRndrF render;
  render.SetPrintJob(&job_);
  for (const bool bRender : {false, true}) {
    SCOPED_TRACE(bRender ? "render module" : "no render module");
    job_.pRender = bRender ? &render : nullptr;
    // The job is handed over again after its render module changed, so each pass starts from the
    // job as it now is.
    pdl_->SetPrintJob(&job_);
    TextRun run(&font, u"G");
    OpenPage();
    Pdl().SendGlyphImages(1.0f, &run.e);
    const pxldec::Result r = ClosePage();
    const std::vector<pxldec::Raster> images = pxldec::Rasters(r, job_.output);
    ASSERT_EQ(images.size(), 1u);
    const pxldec::Raster& image = images[0];
    EXPECT_TRUE(image.ok) << image.error.rule;
    EXPECT_EQ(image.width, 20);
    EXPECT_EQ(image.height, 450);
    ASSERT_EQ(image.blocks.size(), 3u);
    for (const pxldec::RasterBlock& b : image.blocks) EXPECT_EQ(b.compression, bRender ? 1 : 0);
    EXPECT_EQ(image.blocks[2].startLine, 400);
    EXPECT_EQ(image.blocks[2].height, 50);
    EXPECT_EQ(image.pixels, bits);
  }
}

// A bitmap-font run downloads the header once and each glyph once, and the
// device rebuilds the recorded glyph bitmaps.
TEST_F(TextMethodTest, BitmapFontRebuildsTheRecordedGlyphs) {
  CTestFont font;
  font.Names(u"Verdana");
  auto a = Glyph(10, 3, -1, -3);
  const BYTE aBits[] = {0xFF, 0xC0, 0x80, 0x40, 0xFF, 0xC0};
  // 10 pixels take 2 bytes per row, 6 for the three rows, with the unused low bits of each second
  // byte clear. The filler from Glyph had the same length, so the header stays valid.
  a->SetGlyphBits(aBits, sizeof(aBits));
  auto b = Glyph(8, 2, 0, -2, ~0u, 0x3C);
  job_.glyphs[{7, u'A'}] = a.get();
  job_.glyphs[{7, u'B'}] = b.get();
  TextRun run(&font, u"ABA");
  OpenPage();
  Pdl().SendBitmapFontText(&run.e);
  // Both characters went down with the first run. This run may add a Text operator but no header
  // and no character, which the counts below verify.
  TextRun again(&font, u"BA");
  Pdl().SendBitmapFontText(&again.e);
  const pxldec::Result r = ClosePage();
  const std::string listing = pxldec::Listing(r);
  EXPECT_EQ(Count(listing, "BeginFontHeader"), 1u) << listing;
  EXPECT_EQ(Count(listing, "BeginChar"), 1u);
  // One ReadChar each for A and B although A is printed three times; both lie within the single
  // BeginChar.
  EXPECT_EQ(Count(listing, "ReadChar"), 2u);
  // The leading line break limits the count to lines that begin with the operator, so other names
  // that contain the word are left out.
  EXPECT_EQ(Count(listing, "\nText "), 2u);
  const std::vector<pxldec::SoftFont> fonts = pxldec::Fonts(r, job_.output);
  ASSERT_EQ(fonts.size(), 1u);
  const pxldec::SoftFont& f = fonts[0];
  EXPECT_TRUE(f.ok) << f.error.rule;
  EXPECT_EQ(f.technology, 254);
  EXPECT_EQ(f.characters, 65280);
  EXPECT_EQ(f.symbolSet, 629);
  // The header's resolution is dmYResolution in both directions, so it has to follow the DEVMODE
  // and not the 600 given to BeginSession.
  EXPECT_EQ(f.xResolution, DevMode()->dmYResolution);
  EXPECT_EQ(f.yResolution, DevMode()->dmYResolution);
  const pxldec::SoftChar* ca = f.FindChar(u'A');
  const pxldec::SoftChar* cb = f.FindChar(u'B');
  ASSERT_TRUE(ca && cb);
  EXPECT_EQ(ca->format, 0);
  EXPECT_EQ(ca->left, -1);
  // Positive 3 for an origin of -3: the downloaded character counts its top upwards, the glyph
  // header downwards.
  EXPECT_EQ(ca->top, 3);
  EXPECT_EQ(ca->width, 10);
  EXPECT_EQ(ca->height, 3);
  EXPECT_EQ(ca->bits, std::string(reinterpret_cast<const char*>(aBits), sizeof(aBits)));
  EXPECT_EQ(cb->bits, std::string(2, '\x3C'));
}

// Resident fonts: SetFont with the printer's name for the font and its
// symbol set, the codes converted through the font's code page.
TEST_F(TextMethodTest, ResidentFontSelectsThePrintersFont) {
  CTestFont font;
  font.Names(u"");
  font.desc.dwFlags = kResident;
  font.desc.dwDeviceFace = 7;  // "Gothic", symbol set 619
  font.desc.bCharSet = 128;
  TextRun run(&font, u"A\u3042");
  OpenPage();
  Pdl().SendDeviceFontText(&run.e);
  const pxldec::Result r = ClosePage();
  const std::string listing = pxldec::Listing(r);
  EXPECT_NE(listing.find("SetFont"), std::string::npos) << listing;
  // 619 belongs to font 7 in ModelFonts, so the number and the name together show that the
  // selection came from the printer's font list.
  EXPECT_NE(listing.find("SymbolSet=619"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Gothic"), std::string::npos) << listing;
  // A resident font is selected by name, and nothing may be downloaded for it.
  EXPECT_EQ(Count(listing, "BeginFontHeader"), 0u);
}

TEST_F(TextMethodTest, TurnedPagesTakeTurnedGlyphs) {
  PageTransform pt{};
  job_.pPageTransform = &pt;
  // A page transform without the capture flag turns nothing; its presence alone is not enough.
  EXPECT_EQ(Pdl().GlyphRotation(), 0);
  pt.dwFlags = kPageTransformCapture;
  // 1 is portrait and 2 landscape in a DEVMODE; they turn the glyphs in opposite directions.
  DevMode()->dmOrientation = 1;
  EXPECT_EQ(Pdl().GlyphRotation(), -1);
  DevMode()->dmOrientation = 2;
  EXPECT_EQ(Pdl().GlyphRotation(), 1);

  // Portrait: the glyph turned by -1 is 21667 wide and 24 high.
  DevMode()->dmOrientation = 1;
  CTestFont font;
  font.Names(u"Verdana");
  // Above the character limit both ways: 24 x 21667 takes 65001 bytes, and turned to 21667 x 24 it
  // takes 2709 x 24 = 65016. The glyph therefore goes as an image, whose size shows the turn.
  auto big = Glyph(24, 21667, -2, -21000);
  job_.glyphs[{7, u'A'}] = big.get();
  TextRun run(&font, u"A");
  OpenPage();
  Pdl().SendBitmapFontText(&run.e);
  const std::string listing = pxldec::Listing(ClosePage());
  // The message is cut to 2000 characters to keep a failure readable.
  EXPECT_NE(listing.find("SourceWidth=21667 SourceHeight=24"), std::string::npos) << listing.substr(0, 2000);
}

TEST_F(TextMethodTest, MissingGlyphStopsTheBitmapRun) {
  CTestFont font;
  font.Names(u"Verdana");
  // Large enough to send the run down the image path, where A alone would give an image.
  auto big = Glyph(24, 21667, 0, 0);
  job_.glyphs[{7, u'A'}] = big.get();
  TextRun run(&font, u"AZ");  // no glyph for Z
  OpenPage();
  Pdl().SendBitmapFontText(&run.e);
  // No image at all, not even for A: a glyph the job does not hold ends the run before its first
  // character is drawn, and the page around it still decodes.
  EXPECT_EQ(Count(pxldec::Listing(ClosePage()), "BeginImage"), 0u);
}

}  // namespace
