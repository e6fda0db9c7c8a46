// One security-package definition: property and item access with the
// model's overprint rule, the defaults of both kinds, the security module's
// strings, copies, and the values a definition prints (names, MAC and IP
// address from the platform's IP helper tables, date and time pictures).
#include "framework/security_package_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "platform/fs.h"
#include "platform/identity.h"
#include "platform/iphlpapi.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "printer_data_model_test_support.h"

namespace {

using zv::netif::Adapter;
using zv::netif::ScopedAdapters;
using zv::settings::ScopedSetting;

constexpr char16_t kDriver[] = u"Morvade SP-1 DN";
constexpr char16_t kPrinter[] = u"Security Laser";

// A printer-data object whose source paper the test chooses.
class CSecPrinterData : public mdtest::CTestPrinterData {
 public:
  // The buffer is handed out as a ModelDataRecord through a cast, so it carries the alignment such
  // a record may need. UsePaper fills in the header and the two size words, and the rest stays
  // zero.
  alignas(8) BYTE paper[58] = {};
  // Until UsePaper sets this, GetSourceMediaSize answers null, as for a printer without a source
  // paper.
  bool bPaper = false;
  std::u16string folder;  // empty: the printer's driver folder
  // The pointer belongs to the folder member, so it goes stale as soon as a test assigns another
  // folder.
  LPCWSTR GetDriverDirectory() override {
    return folder.empty() ? mdtest::CTestPrinterData::GetDriverDirectory() : folder.c_str();
  }
  ModelDataRecord* GetSourceMediaSize() override {
    return bPaper ? reinterpret_cast<ModelDataRecord*>(paper) : nullptr;
  }
  // Sizes are in tenths of a millimetre, so A4 is 2100 by 2970. The header gives the full 58 bytes
  // as the record's size, and the width and length go in as two-byte words at offsets 24 and 26.
  void UsePaper(WORD width, WORD length) {
    const ModelDataRecord header{3, 0, sizeof paper, MD_SIGNATURE};
    std::memcpy(paper, &header, sizeof header);
    std::memcpy(paper + 24, &width, 2);
    std::memcpy(paper + 26, &length, 2);
    bPaper = true;
  }
  // A model header with the overprint bit and the contrast word.
  void UseModel(bool bOverprintFixed, WORD wContrast) {
    // Each call builds a new image and replaces the whole model, so a test that changes one of the
    // two values has to pass the other again.
    mdtest::ModelImage image;
    const size_t at = image.AddHeader();
    image.Put<DWORD>(at + 214, bOverprintFixed ? 0x4u : 0x2u);
    image.Put<WORD>(at + 268, wContrast);
    UseImage(image);
  }
  void UseOrientation(SHORT orientation) {
    std::vector<BYTE> dm = mdtest::MakeDevMode(9);
    reinterpret_cast<DEVMODEW*>(dm.data())->dmOrientation = orientation;
    UseDevMode(dm);
  }
};

// Reads a fixed-size text field without running past it. A field of 40 units may hold at most 39
// characters, because a text that fills all 40 leaves no room for the terminator and is reported
// as a failure.
std::u16string W(const void* p, size_t cch) {
  const auto* s = static_cast<const WCHAR*>(p);
  size_t n = 0;
  while (n < cch && s[n]) ++n;
  // This expectation doesn't stop the helper. With no terminator, n equals cch and the whole field
  // is returned, so the caller's comparison still shows what was stored.
  EXPECT_LT(n, cch) << "not terminated in its field";
  return std::u16string(s, n);
}

// Gives each test an installed driver and printer, the string module in the driver folder, and
// printer data with a known model, orientation and paper. Tests change pd_ before they build or
// fill a definition.
class SecurityPackageTest : public ::testing::Test {
 protected:
  // The order matters: the driver must exist before files are installed for it and before a
  // printer can name it, and the module must lie in the driver folder before it is loaded from
  // there.
  void SetUp() override {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"SP1.XML", u"VQUU84RE.DLL",
                                              {u"VQSP60_ENU.dll"}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {ZV_FW_SECPKGMODULE_PATH}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    module_ = LoadLibraryW((mdtest::DriverFolder() + u"VQSP60_ENU.dll").c_str());
    ASSERT_NE(module_, nullptr) << zv::loader::LastLoadError();
    ASSERT_TRUE(pd_.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd_.UseSetup();
    // A fatal assertion inside a helper only leaves that helper. The wrapper carries the failure
    // on, so that SetUp stops here too.
    ASSERT_NO_FATAL_FAILURE(pd_.UseModel(false, 3));
    ASSERT_NO_FATAL_FAILURE(pd_.UseOrientation(1));
    pd_.UsePaper(2100, 2970);  // A4
  }
  // This also runs when SetUp stopped halfway, hence the check on module_. The steps undo SetUp in
  // reverse: the module is released first, then the printer goes before the driver it uses.
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    zv::spooler::DeletePrinterDriver(kDriver);
  }
  // Declared ahead of the other members, so the English user language is in force before pd_ is
  // constructed and is withdrawn after pd_ is gone. The English texts the tests expect depend on
  // it.
  ScopedSetting ui_{"UserLanguage", "0x0409"};
  HMODULE module_ = nullptr;
  CSecPrinterData pd_;
};

// ---- Kinds and properties -------------------------------------------------

TEST(SecurityPackageRecord, KindsClearTheirBytes) {
  // Kinds 1 and 2 select a definition. No argument and the unknown value 3 both end as
  // kSPKGKindNone.
  EXPECT_EQ(CSPKGSettings().GetKind(), kSPKGKindNone);
  EXPECT_EQ(CSPKGSettings(1).GetKind(), kSPKGKindWatermark);
  EXPECT_EQ(CSPKGSettings(2).GetKind(), kSPKGKindIDTracking);
  EXPECT_EQ(CSPKGSettings(3).GetKind(), kSPKGKindNone);
  CSPKGSettings s(1);
  const std::vector<BYTE> zero(sizeof(SecurityWmarkDefinition), 0);
  EXPECT_EQ(std::memcmp(s.GetWatermark(), zero.data(), zero.size()), 0);
  EXPECT_EQ(s.GetPrinterData(), nullptr);
  EXPECT_FALSE(s.HasResourceHandler());
}

TEST(SecurityPackageRecord, NumericPropertiesRoundTripAtTheirOffsets) {
  // Each row ties a property to the byte offset and width of its field in SecurityWmarkDefinition.
  // The angle's value 0xFFFFFFD3 is -45 as a signed 32-bit number, so negative angles must survive
  // unchanged.
  struct Case {
    INT property;
    size_t offset;
    size_t width;
    DWORD value;
  } cases[] = {
      {kSPKGLine1Source, 1436, 4, 8},  {kSPKGLine2Source, 1440, 4, 2},  {kSPKGLine3Source, 1444, 4, 10},
      {kSPKGColour, 84, 4, 0x00FF8040}, {kSPKGColourNameId, 164, 4, 1870}, {kSPKGFontSize, 1512, 4, 36},
      {kSPKGFontStyle, 1516, 4, 6},    {kSPKGAngle, 1520, 4, 0xFFFFFFD3}, {kSPKGFooter, 1524, 1, 1},
      {kSPKGFooterPosition, 1528, 4, 2}, {kSPKGPattern, 172, 4, 21},     {kSPKGShading, 176, 4, 3},
      {kSPKGContrast, 180, 4, 8},      {kSPKGOverprint, 184, 1, 1},     {kSPKGOverprintDefault, 185, 1, 1},
      {kSPKGContent, 188, 4, 2},       {kSPKGSpare, 192, 4, 0x12345678},
  };
  for (const Case& c : cases) {
    CSPKGSettings s(1);
    // A one-byte field takes one byte of the source, never four.
    auto source = std::make_unique<BYTE[]>(c.width);
    // Takes the low bytes of the value, which come first on a little-endian machine. For a
    // one-byte field the value 1 is therefore copied as the single byte 1.
    std::memcpy(source.get(), &c.value, c.width);
    s.SetProperty(c.property, source.get());
    const auto* bytes = reinterpret_cast<const BYTE*>(s.GetWatermark());
    // Starts at zero so that a one-byte field can be compared with the whole DWORD value.
    DWORD stored = 0;
    std::memcpy(&stored, bytes + c.offset, c.width);
    EXPECT_EQ(stored, c.value) << c.property;
    // GetProperty returns the address of the field inside the definition, not a copy, so a caller
    // can change the definition through it.
    EXPECT_EQ(s.GetProperty(c.property), bytes + c.offset) << c.property;
    // All other bytes must still be zero. A four-byte store to the one-byte footer flag at 1524,
    // for example, would reach 1525 to 1527, and this loop would catch any nonzero byte there.
    for (size_t i = 0; i < sizeof(SecurityWmarkDefinition); ++i) {
      if (i >= c.offset && i < c.offset + c.width) continue;
      ASSERT_EQ(bytes[i], 0) << c.property << " byte " << i;
    }
  }
}

TEST(SecurityPackageRecord, TextPropertiesAreCutToTheirFields) {
  struct Case {
    INT property;
    size_t offset;
    size_t chars;
  } cases[] = {
      {kSPKGName, 0, 40}, {kSPKGLine1, 716, 40}, {kSPKGLine2, 796, 40}, {kSPKGLine3, 876, 40},
      {kSPKGColourName, 88, 38}, {kSPKGImagePath, 196, 260},
  };
  for (const Case& c : cases) {
    CSPKGSettings s(1);
    // A short text in a buffer of its own size: nothing past it is read.
    const std::u16string shortText = u"Abc";
    auto exact = std::make_unique<WCHAR[]>(shortText.size() + 1);
    std::memcpy(exact.get(), shortText.c_str(), (shortText.size() + 1) * 2);
    s.SetProperty(c.property, exact.get());
    const auto* bytes = reinterpret_cast<const BYTE*>(s.GetWatermark());
    EXPECT_EQ(W(bytes + c.offset, c.chars), shortText) << c.property;

    // The text is 20 units longer than the field. A 40-unit field must keep 39 of them and end
    // with the terminator.
    const std::u16string longText(c.chars + 20, u'x');
    s.SetProperty(c.property, longText.c_str());
    EXPECT_EQ(W(s.GetProperty(c.property), c.chars), std::u16string(c.chars - 1, u'x')) << c.property;
    for (size_t i = c.offset + c.chars * 2; i < sizeof(SecurityWmarkDefinition); ++i)
      ASSERT_EQ(bytes[i], 0) << c.property << " byte " << i;
  }
  CSPKGSettings s(1);
  // The face name is the one text here made of single bytes. Of the 60 letters, 39 stay and the
  // fortieth byte ends the text.
  const std::string face(60, 'F');
  s.SetProperty(kSPKGFaceName, face.c_str());
  EXPECT_EQ(std::string(s.GetWatermark()->szFontName), std::string(39, 'F'));
  EXPECT_EQ(s.GetWatermark()->nFontSize, 0u) << "the field after the face name";
  s.SetProperty(kSPKGFaceName, "Arial");
  EXPECT_EQ(std::string(static_cast<const char*>(s.GetProperty(kSPKGFaceName))), "Arial");
}

TEST(SecurityPackageRecord, FlagThatReadsOneAndPropertiesWithoutField) {
  CSPKGSettings s(1);
  // Reading this property has a side effect: GetProperty stores 1 in the byte at offset 168 before
  // it returns the address.
  auto* flag = static_cast<BYTE*>(s.GetProperty(kSPKGAlwaysOne));
  ASSERT_EQ(flag, reinterpret_cast<BYTE*>(s.GetWatermark()) + 168);
  EXPECT_EQ(*flag, 1) << "reading the flag stores 1";
  // Cleared directly, past SetProperty, so that the 1 found afterwards must come from the
  // SetProperty call, which ignores the zero it is given.
  s.GetWatermark()->bOutline = 0;
  const DWORD zero = 0;
  s.SetProperty(kSPKGAlwaysOne, &zero);
  EXPECT_EQ(s.GetWatermark()->bOutline, 1);

  // The snapshot is taken after the flag has been written, since the earlier calls change the
  // definition on purpose. The calls below must leave it as it is.
  const std::vector<BYTE> before(reinterpret_cast<BYTE*>(s.GetWatermark()),
                                 reinterpret_cast<BYTE*>(s.GetWatermark()) + sizeof(SecurityWmarkDefinition));
  // All bits are set, so a stray store would show up in the comparison.
  const DWORD value = 0xFFFFFFFF;
  for (INT p : {static_cast<INT>(kSPKGNoField), 27, -1, 100}) {
    EXPECT_EQ(s.GetProperty(p), nullptr) << p;
    s.SetProperty(p, &value);
  }
  EXPECT_EQ(std::memcmp(before.data(), s.GetWatermark(), before.size()), 0);
  EXPECT_EQ(*static_cast<DWORD*>(s.GetProperty(kSPKGKind)), kSPKGKindWatermark);
}

TEST(SecurityPackageRecord, ItemTextsOfTheIDTrackingDefinition) {
  CSPKGSettings s(2);
  // Item 0 is the definition's name. Items 1 to 9 are an array of 80-byte texts that starts at
  // offset 88, so item 9 lies at 88 + 8 * 80 = 728 and ends at 808. Indexes outside 0 to 9 give
  // null on reading and are ignored on writing.
  s.SetItemText(0, u"Tracking");
  EXPECT_EQ(W(s.GetIDTracking()->wszName, 40), u"Tracking");
  EXPECT_EQ(s.GetItemText(0), s.GetIDTracking()->wszName);
  s.SetItemText(9, std::u16string(50, u'n').c_str());
  EXPECT_EQ(reinterpret_cast<BYTE*>(s.GetItemText(9)), reinterpret_cast<BYTE*>(s.GetIDTracking()) + 88 + 8 * 80);
  EXPECT_EQ(W(s.GetItemText(9), 40), std::u16string(39, u'n'));
  EXPECT_EQ(s.GetIDTracking()->nItemKind[0], 0u) << "the field after item 9";
  EXPECT_EQ(s.GetItemText(10), nullptr);
  EXPECT_EQ(s.GetItemText(-1), nullptr);
  s.SetItemText(10, u"ignored");
  // A null text is accepted and leaves the item empty.
  s.SetItemText(1, nullptr);
  EXPECT_EQ(W(s.GetItemText(1), 40), u"");
}

// ---- The model, defaults and strings ----------------------------------------

TEST_F(SecurityPackageTest, OverprintFixedByTheModel) {
  const BYTE zero = 0;
  {
    CSPKGSettings s(&pd_, 1);
    EXPECT_FALSE(s.IsOverprintFixed());
    s.SetProperty(kSPKGOverprint, &zero);
    EXPECT_EQ(*static_cast<BYTE*>(s.GetProperty(kSPKGOverprint)), 0);
  }
  ASSERT_NO_FATAL_FAILURE(pd_.UseModel(true, 3));
  CSPKGSettings s(&pd_, 1);
  EXPECT_TRUE(s.IsOverprintFixed());
  // With a model that fixes overprint, a request for 0 is stored as 1. The separate default flag
  // in bOverprintUser still takes the 0 it is given.
  s.SetProperty(kSPKGOverprint, &zero);
  EXPECT_EQ(s.GetWatermark()->bOverprint, 1);
  s.SetProperty(kSPKGOverprintDefault, &zero);
  EXPECT_EQ(s.GetWatermark()->bOverprintUser, 0);
  // Puts the byte into a state SetProperty would refuse, to show that merely reading
  // kSPKGOverprintDefault sets it back to 1.
  s.GetWatermark()->bOverprint = 0;
  EXPECT_EQ(*static_cast<BYTE*>(s.GetProperty(kSPKGOverprintDefault)), 0);
  EXPECT_EQ(s.GetWatermark()->bOverprint, 1) << "reading 21 fixes the overprint byte first";
  // The defaults don't follow the rule SetProperty keeps: they leave bOverprint at 0 and put the 1
  // in bOverprintUser. The checks below read the fields directly, because a read of
  // kSPKGOverprintDefault would turn bOverprint into 1 again.
  EXPECT_TRUE(s.SetWatermarkDefaults(&pd_));
  EXPECT_EQ(s.GetWatermark()->bOverprint, 0);
  EXPECT_EQ(s.GetWatermark()->bOverprintUser, 1);
}

TEST_F(SecurityPackageTest, WatermarkDefaultsWithThePaperDiagonal) {
  // The expected angle is the paper's diagonal in whole degrees, rounded. A4 portrait gives
  // atan(2970 / 2100) = 54.7, so 55; landscape swaps the sides and gives 35.3, so 35. A width of
  // zero can't be divided by, and the angle becomes 0.
  struct Case {
    SHORT orientation;
    WORD width, length;
    INT angle;
  } cases[] = {
      {1, 2100, 2970, 55},  // A4 portrait: atan(297 / 210)
      {2, 2100, 2970, 35},
      {1, 2159, 2794, 52},  // Letter
      {1, 0, 2970, 0},      // no divisor
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(pd_.UseOrientation(c.orientation));
    pd_.UsePaper(c.width, c.length);
    CSPKGSettings s(1);
    ASSERT_TRUE(s.SetWatermarkDefaults(&pd_));
    EXPECT_EQ(s.GetWatermark()->nAngle, c.angle) << c.orientation << " " << c.width;
  }
  // The paper still has the zero width of the last case, which is why the angle is not among the
  // fields checked from here on.
  CSPKGSettings s(1);
  ASSERT_TRUE(s.SetWatermarkDefaults(&pd_));
  const SecurityWmarkDefinition& d = *s.GetWatermark();
  EXPECT_EQ(W(d.wszName, 40), u"Security Watermark");
  EXPECT_EQ(W(d.wszLine[0], 40), u"Security Watermark");
  EXPECT_EQ(W(d.wszLine[1], 40), u"");
  EXPECT_EQ(d.nLineSource[0], 1u);
  EXPECT_EQ(d.nLineSource[1], 0u);
  EXPECT_EQ(d.nType, 1u);
  EXPECT_EQ(std::string(d.szFontName), "ARIAL");
  EXPECT_EQ(d.crColor, 0u);
  EXPECT_EQ(W(d.wszColorName, 38), u"Black");
  EXPECT_EQ(d.dwColorNameId, 1870u);
  EXPECT_EQ(d.nFontSize, 72u);
  EXPECT_EQ(d.dwFontStyle, 0u);
  EXPECT_EQ(d.bOutline, 1);
  EXPECT_EQ(d.nPattern, 14u);
  EXPECT_EQ(d.nShading, 1u);
  EXPECT_EQ(d.nContrast, 2u) << "model value 3, 0-based";
  EXPECT_EQ(d.bOverprint, 0);
  EXPECT_EQ(d.bOverprintUser, 0);
  EXPECT_FALSE(CSPKGSettings(1).SetWatermarkDefaults(nullptr));
}

TEST_F(SecurityPackageTest, ContrastAndFaceByModelAndLanguage) {
  // The model counts contrast from 1 to 9 and the definition from 0 to 8, so 1 becomes 0 and 9
  // becomes 8. The values 0 and 10 lie outside the range and fall back to 4.
  const struct {
    WORD contrast;
    DWORD expected;
  } contrasts[] = {{1, 0}, {9, 8}, {0, 4}, {10, 4}};
  for (const auto& c : contrasts) {
    ASSERT_NO_FATAL_FAILURE(pd_.UseModel(false, c.contrast));
    CSPKGSettings s(1);
    ASSERT_TRUE(s.SetWatermarkDefaults(&pd_));
    EXPECT_EQ(s.GetWatermark()->nContrast, c.expected) << c.contrast;
  }
  // The language in the printer data selects the face. German, 0x0407, has no face of its own and
  // gets ARIAL.
  const struct {
    WORD language;
    const char* face;
  } faces[] = {{0x0411, "MS PGothic"}, {0x0412, "Gulim"}, {0x041e, "Microsoft Sans Serif"}, {0x00c0, "SimSun"},
               {0x00c1, "MingLiU"},    {0x0407, "ARIAL"}};
  for (const auto& f : faces) {
    pd_.wLanguage = f.language;
    CSPKGSettings s(1);
    ASSERT_TRUE(s.SetWatermarkDefaults(&pd_));
    EXPECT_EQ(std::string(s.GetWatermark()->szFontName), f.face) << std::hex << f.language;
  }
}

TEST_F(SecurityPackageTest, LongStringsOfTheModuleAreCutToTheirFields) {
  // The setup's language override chooses the German table.
  pd_.setup.bUserSetChange = 1;
  pd_.setup.dwUserLangID = 0x0407;
  CSPKGSettings s(1);
  ASSERT_TRUE(s.SetWatermarkDefaults(&pd_));
  // The name field keeps 39 characters, "Sicherheitswasserzeichen mit einem sehr". The colour
  // field is two units shorter and keeps 37, ending in "die".
  EXPECT_EQ(W(s.GetWatermark()->wszName, 40), std::u16string(u"Sicherheitswasserzeichen mit einem sehr langen Namen").substr(0, 39));
  EXPECT_EQ(W(s.GetWatermark()->wszColorName, 38),
            std::u16string(u"Schwarz in einer Farbbezeichnung, die zu lang ist").substr(0, 37));
  // SetIDTrackingDefaults takes no argument, so the printer data must already be in the object,
  // here from the constructor.
  CSPKGSettings t(&pd_, 2);
  t.SetIDTrackingDefaults();
  EXPECT_EQ(W(t.GetIDTracking()->wszName, 40),
            std::u16string(u"Kennzeichnung von Ausdrucken mit einem sehr langen Namen").substr(0, 39));
}

TEST_F(SecurityPackageTest, IDTrackingDefaults) {
  CSPKGSettings s(&pd_, 2);
  // Set to a value other than the default, so that the zero checked below proves the defaults
  // write this field.
  s.GetIDTracking()->wDotSize = 1;
  s.SetIDTrackingDefaults();
  const IDTrackingDefinition& d = *s.GetIDTracking();
  EXPECT_EQ(W(d.wszName, 40), u"ID Tracking");
  const DWORD sources[9] = {4, 5, 2, 3, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(d.nItemKind, sources, sizeof sources), 0);
  for (const auto& item : d.wszItem) EXPECT_EQ(W(item, 40), u"");
  EXPECT_EQ(W(d.wszColorName, 38), u"Black");
  EXPECT_EQ(d.dwColorNameId, 1870u);
  EXPECT_EQ(d.wDotSize, 0);
  EXPECT_EQ(d.wMode, 3);
}

TEST_F(SecurityPackageTest, ResourceStringsWideAndAnsi) {
  WCHAR wide[kSPKGResStringChars] = {};
  char ansi[kSPKGResStringAnsiBytes] = {};
  CSPKGSettings none(1);
  EXPECT_FALSE(none.GetResString(8018, wide, ansi)) << "no printer data";
  CSPKGSettings s(&pd_, 1);
  EXPECT_TRUE(s.HasResourceHandler());
  // The wide buffer is required even when only the byte text is wanted. The byte buffer may be
  // null.
  EXPECT_FALSE(s.GetResString(8018, nullptr, ansi));
  ASSERT_TRUE(s.GetResString(8018, wide, ansi));
  EXPECT_EQ(std::u16string(wide), u"Security Watermark");
  EXPECT_EQ(std::string(ansi), "Security Watermark");
  // True therefore doesn't mean that the string exists. A caller who needs to know must look for
  // an empty text.
  EXPECT_TRUE(s.GetResString(4711, wide, nullptr)) << "a missing string still answers true";
  EXPECT_EQ(std::u16string(wide), u"");

  // Changing the printer data drops the open handler. Unlike the constructor, SetPrinterData
  // doesn't open a new one; the next GetResString does.
  s.SetPrinterData(nullptr);
  EXPECT_FALSE(s.HasResourceHandler());
  EXPECT_FALSE(s.GetResString(8018, wide, nullptr));
  s.SetPrinterData(&pd_);
  EXPECT_FALSE(s.HasResourceHandler()) << "opened on need";
  EXPECT_TRUE(s.GetResString(8018, wide, nullptr));
  EXPECT_TRUE(s.HasResourceHandler());
}

TEST_F(SecurityPackageTest, CopiesOpenTheirOwnHandler) {
  CSPKGSettings source(&pd_, 1);
  ASSERT_TRUE(source.SetWatermarkDefaults(&pd_));
  ASSERT_TRUE(source.HasResourceHandler());
  {
    CSPKGSettings copy;
    // Assignment takes over the kind, the printer-data pointer and the definition, but not the
    // handler. Two objects that shared one handler could both close it.
    copy = source;
    EXPECT_EQ(copy.GetKind(), kSPKGKindWatermark);
    EXPECT_EQ(copy.GetPrinterData(), &pd_);
    EXPECT_FALSE(copy.HasResourceHandler());
    EXPECT_EQ(std::memcmp(copy.GetWatermark(), source.GetWatermark(), sizeof(SecurityWmarkDefinition)), 0);
    WCHAR wide[kSPKGResStringChars] = {};
    ASSERT_TRUE(copy.GetResString(1870, wide, nullptr));
    EXPECT_EQ(std::u16string(wide), u"Black");
    EXPECT_TRUE(copy.HasResourceHandler());
    CSPKGSettings constructed(source);
    EXPECT_FALSE(constructed.HasResourceHandler());
    CSPKGSettings withOwn(&pd_, 2);
    ASSERT_TRUE(withOwn.HasResourceHandler());
    withOwn = source;
    EXPECT_FALSE(withOwn.HasResourceHandler()) << "an assigned object keeps no handler";
  }
  WCHAR wide[kSPKGResStringChars] = {};
  ASSERT_TRUE(source.GetResString(8018, wide, nullptr));
  EXPECT_EQ(std::u16string(wide), u"Security Watermark") << "the source's handler outlives the copies";

  // An ID-tracking copy takes its 936 bytes.
  CSPKGSettings tracking(2);
  tracking.SetItemText(0, u"Mine");
  CSPKGSettings target(1);
  target.GetWatermark()->nFooterAlign = 2;
  target = tracking;
  EXPECT_EQ(target.GetKind(), kSPKGKindIDTracking);
  EXPECT_EQ(W(target.GetItemText(0), 40), u"Mine");
  EXPECT_EQ(target.GetWatermark()->nFooterAlign, 2u) << "past the 936 bytes nothing is copied";
}

// ---- Values a definition prints --------------------------------------------

Adapter MakeAdapter(const std::string& description, DWORD type, std::vector<BYTE> mac,
                    std::vector<std::array<BYTE, 4>> v4 = {}) {
  Adapter a;
  // Adapters of the same type share a name, so the test cases tell them apart by description.
  a.name = "if" + std::to_string(type);
  a.description = description;
  a.type = type;
  a.mac = std::move(mac);
  for (const auto& x : v4) a.ipv4.push_back({x, {255, 255, 255, 0}});
  return a;
}

TEST(SecurityPackageValues, MacAddressFromTheAdapterTables) {
  const std::vector<BYTE> mac = {0x00, 0x0A, 0xB1, 0x22, 0xFF, 0x05};
  // An adapter counts when its type is Ethernet, its description doesn't mark it as PPP or WAN,
  // and its address has six bytes. In the fourth case the search must pass three unsuitable
  // adapters before it finds the second Ethernet one.
  struct Case {
    const char* what;
    std::vector<Adapter> adapters;
    bool found;
    std::u16string text;
  } cases[] = {
      {"Ethernet", {MakeAdapter("Intel Ethernet", kIfTypeEthernet, mac)}, true, u"00-0A-B1-22-FF-05"},
      {"PPP only", {MakeAdapter("PPP Adapter", kIfTypeEthernet, mac)}, false, u""},
      {"WAN only", {MakeAdapter("WAN Miniport (IP)", kIfTypeEthernet, mac)}, false, u""},
      {"wireless and loopback skipped",
       {MakeAdapter("Loopback", kIfTypeLoopback, mac), MakeAdapter("Wi-Fi", kIfTypeIeee80211, mac),
        MakeAdapter("PPP Adapter", kIfTypeEthernet, {1, 2, 3, 4, 5, 6}),
        MakeAdapter("Second Ethernet", kIfTypeEthernet, {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01})},
       true, u"DE-AD-BE-EF-00-01"},
      {"eight-byte address", {MakeAdapter("Firewire", kIfTypeEthernet, {1, 2, 3, 4, 5, 6, 7, 8})}, false, u""},
      {"no adapters", {}, false, u""},
  };
  for (const Case& c : cases) {
    ScopedAdapters scripted(c.adapters);
    CSPKGSettings s(1);
    WCHAR one[kSPKGMACAddressChars] = {u'?'}, two[kSPKGMACAddressChars] = {u'?'}, any[kSPKGMACAddressChars] = {u'?'};
    // The two single methods are only checked for text on success, so their buffers start empty.
    // The third keeps its question mark, because GetMACAddress must itself leave an empty text
    // when nothing is found.
    one[0] = two[0] = 0;
    EXPECT_EQ(s.GetMACAddressMethod1(one), c.found) << c.what;
    EXPECT_EQ(s.GetMACAddressMethod2(two), c.found) << c.what;
    EXPECT_EQ(s.GetMACAddress(any), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(std::u16string(one), c.text) << c.what;
      EXPECT_EQ(std::u16string(two), c.text) << c.what;
    }
    EXPECT_EQ(std::u16string(any), c.text) << c.what;
  }
}

TEST(SecurityPackageValues, IpAddressFromTheAddressTableThenTheAdapterList) {
  struct Case {
    const char* what;
    std::vector<Adapter> adapters;
    bool result;
    std::u16string text;
  } cases[] = {
      {"first usable address",
       {MakeAdapter("Loopback", kIfTypeLoopback, {}, {{127, 0, 0, 1}}),
        MakeAdapter("Ethernet", kIfTypeEthernet, {1, 2, 3, 4, 5, 6}, {{192, 168, 10, 7}})},
       true, u"192.168.10.7"},
      {"only 127.0.0.1: the adapter list's 0.0.0.0",
       {MakeAdapter("Loopback", kIfTypeLoopback, {}, {{127, 0, 0, 1}}),
        MakeAdapter("Ethernet", kIfTypeEthernet, {1, 2, 3, 4, 5, 6})},
       true, u"0.0.0.0"},
      {"adapter list: the last Ethernet adapter wins",
       {MakeAdapter("Ethernet 1", kIfTypeEthernet, {1, 2, 3, 4, 5, 6}, {{127, 0, 0, 1}}),
        MakeAdapter("Wi-Fi", kIfTypeIeee80211, {1, 2, 3, 4, 5, 7}),
        MakeAdapter("Ethernet 2", kIfTypeEthernet, {1, 2, 3, 4, 5, 8}, {{0, 0, 0, 0}})},
       true, u"0.0.0.0"},
      {"adapter list: an Ethernet adapter's loopback text",
       {MakeAdapter("Ethernet 1", kIfTypeEthernet, {1, 2, 3, 4, 5, 6}, {{127, 0, 0, 1}})}, true, u"127.0.0.1"},
      {"no adapters and no printer data", {}, false, u"0.0.0.0"},
  };
  for (const Case& c : cases) {
    ScopedAdapters scripted(c.adapters);
    CSPKGSettings s(1);
    WCHAR buf[kSPKGIPAddressChars];
    // Filled without a terminator, so W reports a failure if a path, including the failing one,
    // doesn't end its text.
    std::fill(std::begin(buf), std::end(buf), u'?');
    EXPECT_EQ(s.GetIPAddress(buf), c.result) << c.what;
    EXPECT_EQ(W(buf, kSPKGIPAddressChars), c.text) << c.what;
  }
}

TEST_F(SecurityPackageTest, IpAddressFromTheAddressLibraryWhenTheAdapterListFails) {
  // More adapters than the 11264-byte adapter buffer holds, none with a
  // usable IPv4 address: the IPv6 address comes from the driver folder's
  // address library.
  std::vector<Adapter> many;
  // The loop runs up to and including the quotient, which makes one adapter more than the buffer
  // has room for and so makes the adapter list fail.
  for (size_t i = 0; i <= 11264 / sizeof(IP_ADAPTER_INFO); ++i)
    many.push_back(MakeAdapter("Ethernet " + std::to_string(i), kIfTypeEthernet, {1, 2, 3, 4, 5, BYTE(i)}));
  zv::netif::Ipv6Address v6;
  v6.addr = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
  many[0].ipv6.push_back(v6);
  ScopedAdapters scripted(many);

  CSPKGSettings s(&pd_, 1);
  WCHAR buf[kSPKGIPAddressChars] = {};
  EXPECT_FALSE(s.GetIPAddress(buf)) << "no VQPLSWIP.DLL in the driver folder";
  EXPECT_EQ(std::u16string(buf), u"0.0.0.0");
  EXPECT_FALSE(CSPKGSettings(1).GetIPAddress(buf)) << "no printer data";

  // The same object succeeds once the library is in place, so the earlier failure must not be
  // remembered between calls.
  ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {ZV_FW_VQPLSWIP_PATH}));
  EXPECT_TRUE(s.GetIPAddress(buf));
  EXPECT_EQ(std::u16string(buf), u"fe80::1");
  // The first check needs a driver folder without this library, so the test takes it out again.
  DeleteFileW((mdtest::DriverFolder() + u"VQPLSWIP.DLL").c_str());
}

TEST_F(SecurityPackageTest, PathsThatDoNotFitAreRefused) {
  // A driver folder of 250 characters: with the module's name the path
  // passes the handler's 255 characters, with "VQPLSWIP.DLL" the 259 of
  // the library path.
  pd_.folder = u"C:\\" + std::u16string(246, u'f') + u"\\";
  ASSERT_EQ(pd_.folder.size(), 250u);
  CSPKGSettings s(&pd_, 1);
  EXPECT_FALSE(s.HasResourceHandler());
  WCHAR wide[kSPKGResStringChars] = {u'?'};
  EXPECT_FALSE(s.GetResString(8018, wide, nullptr));
  // A refused lookup still empties the caller's buffer.
  EXPECT_EQ(std::u16string(wide), u"");

  // The adapter list has to fail again, or GetIPAddress would answer before it tried the library
  // path.
  std::vector<Adapter> many;
  for (size_t i = 0; i <= 11264 / sizeof(IP_ADAPTER_INFO); ++i)
    many.push_back(MakeAdapter("Ethernet " + std::to_string(i), kIfTypeEthernet, {1, 2, 3, 4, 5, BYTE(i)}));
  ScopedAdapters scripted(many);
  WCHAR buf[kSPKGIPAddressChars] = {};
  EXPECT_FALSE(s.GetIPAddress(buf));
  EXPECT_EQ(std::u16string(buf), u"0.0.0.0");

  // 241 characters and the module's 14 still fit.
  pd_.folder = u"C:\\" + std::u16string(237, u'f') + u"\\";
  // This is the exact limit: 241 and 14 make 255. A new object is used because the first one was
  // built with the longer folder.
  CSPKGSettings fits(&pd_, 1);
  EXPECT_TRUE(fits.HasResourceHandler());
}

TEST(SecurityPackageValues, ComputerAndUserNames) {
  ScopedSetting user("User", "alice");
  CSPKGSettings s(1);
  WCHAR buf[64] = {};
  EXPECT_NE(s.GetUserName(buf, 64, 0), 0);
  EXPECT_EQ(std::u16string(buf), u"alice");
  // Overwrites the first answer, so the second call can't pass on text left behind. Both values of
  // the last argument must give the same name.
  std::fill(std::begin(buf), std::end(buf), u'?');
  EXPECT_NE(s.GetUserName(buf, 64, 1), 0);
  EXPECT_EQ(std::u16string(buf), u"alice");

  // A buffer too small for the name: no registry value stands in; the
  // buffer stays terminated within its size.
  WCHAR small[4] = {u'?', u'?', u'?', u'?'};
  // The name needs six units with its terminator and the buffer has four. The call returns 0 and
  // leaves an empty text, not a shortened name.
  EXPECT_EQ(s.GetUserName(small, 4, 0), 0);
  EXPECT_EQ(W(small, 4), u"");
  std::fill(std::begin(small), std::end(small), u'?');
  EXPECT_EQ(s.GetUserName(small, 4, 1), 0);
  EXPECT_EQ(W(small, 4), u"");

  WCHAR expected[32] = {};
  DWORD cch = 32;
  // The expected name comes from the platform, so the test doesn't depend on the machine it runs
  // on.
  ASSERT_TRUE(GetComputerNameW(expected, &cch));
  EXPECT_NE(s.GetComputerName(buf, 64, 0), 0);
  EXPECT_EQ(std::u16string(buf), std::u16string(expected));
  EXPECT_NE(s.GetComputerName(buf, 64, 1), 0);
  EXPECT_EQ(std::u16string(buf), std::u16string(expected));
}

TEST(SecurityPackageValues, DateAndTimePictures) {
  ScopedSetting ui("UserLanguage", "0x0407");
  CSPKGSettings s(1);
  WCHAR wide[64] = {};
  char ansi[64] = {};
  // The result counts the terminator: ten characters of the date picture give 11, and eight of the
  // time picture give 9. The third argument selects the buffer, 0 for the wide one and 1 for the
  // byte one.
  EXPECT_EQ(s.GetDateFormat(wide, ansi, 0, 64), 11);
  EXPECT_EQ(std::u16string(wide), u"dd.MM.yyyy");
  EXPECT_EQ(s.GetTimeFormat(wide, ansi, 1, 64), 9);
  EXPECT_EQ(std::string(ansi), "HH:mm:ss");
  s.GetDateTimeString(wide, ansi, 0, 64);
  EXPECT_EQ(std::u16string(wide), u"dd.MM.yyyy HH:mm:ss");
  s.GetDateTimeString(wide, ansi, 1, 64);
  EXPECT_EQ(std::string(ansi), "dd.MM.yyyy HH:mm:ss");
  WCHAR cut[8];
  std::fill(std::begin(cut), std::end(cut), u'?');
  // The byte buffer may be null when the wide one is selected. Eight units hold seven characters
  // of the joined text and the terminator.
  s.GetDateTimeString(cut, nullptr, 0, 8);
  EXPECT_EQ(W(cut, 8), u"dd.MM.y");
}

TEST(SecurityPackageValues, CopyStringConversions) {
  WCHAR wide[kSPKGResStringChars];
  CSPKGSettings::CopyString(wide, "Caf\xe9");
  EXPECT_EQ(std::u16string(wide), u"Caf\u00e9") << "bytes become units of the same value";
  const std::string tooLong(600, 'a');
  // The wide copy stops after 400 characters, whatever the length of the source.
  CSPKGSettings::CopyString(wide, tooLong.c_str());
  EXPECT_EQ(std::u16string(wide), std::u16string(400, u'a'));
  char ansi[kSPKGResStringAnsiBytes];
  CSPKGSettings::CopyString(ansi, u"Watermark");
  EXPECT_EQ(std::string(ansi), "Watermark");
  const std::u16string wideTooLong(300, u'b');
  CSPKGSettings::CopyString(ansi, wideTooLong.c_str());
  // Only the bound is checked here, not the exact place of the cut: the terminator must lie inside
  // the buffer.
  EXPECT_LT(std::strlen(ansi), sizeof ansi);

  // The code pages of the list convert; Japanese two-byte text.
  ScopedSetting japanese("AnsiCodePage", "932");
  // In code page 932 the bytes 82 A0 form one character, U+3042. The literal is split because the
  // compiler would otherwise read the A as another digit of the hex escape.
  CSPKGSettings::CopyString(wide, "\x82\xa0" "A");
  EXPECT_EQ(std::u16string(wide), u"\u3042A");
  CSPKGSettings::CopyString(ansi, u"\u3042A");
  EXPECT_EQ(std::string(ansi), "\x82\xa0" "A");
}

}  // namespace
