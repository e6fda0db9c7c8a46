// The font substitution list: the installed TrueType faces (through the
// platform's font enumeration), the model's device fonts (a device-font file
// made from its description), the default table of each PDL class, and the
// stored "JtFontSubW" value in the printer's data and the per-user store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fdf/fdf_writer.h"
#include "framework/device_fonts.h"
#include "framework/font_sub_list.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

// One font of the description: face and style go into the record's name fields through the writer,
// word52 is patched into the built bytes afterwards. A font's place in the description gives its
// number, counted from 1.
struct DevFont {
  std::u16string face;
  std::u16string style;
  uint16_t word52 = 0;
};

// A printer-data object whose device fonts are made from a description.
class CSubPrinterData : public mdtest::CTestPrinterData {
 public:
  // The list under test gets its fonts through the override below, so a test changes the device
  // fonts by refilling this member and no device-font file is opened by the test.
  CDeviceFonts fonts{nullptr};
  CDeviceFonts* GetDeviceFonts() override { return &fonts; }

  // Builds a device-font file in memory and hands it to the member. Each font starts as the
  // writer's Courier with just the two record names replaced, so the fonts differ in nothing but
  // names and the word at 52.
  void UseFonts(const std::vector<DevFont>& list) {
    fdf::File file;
    file.glyphSets = {fdf::AsciiGlyphSet()};
    for (const DevFont& d : list) {
      fdf::Font f = fdf::Courier();
      f.recordFace = d.face;
      f.recordStyle = d.style;
      file.fonts.push_back(f);
    }
    // Build reports here where each record landed; the patch below needs those offsets.
    fdf::Placement at;
    std::vector<uint8_t> bytes = fdf::Build(file, &at);
    // Byte 52 of record i takes the descriptor word. memcpy is used because the target is a plain
    // byte position with no promise of alignment. An empty description runs no round.
    for (size_t i = 0; i < list.size(); ++i) std::memcpy(&bytes[at.records[i] + 52], &list[i].word52, 2);
    // The vector dies when this method returns, so the image goes over as a malloc copy, which is
    // not freed here after the hand-over.
    auto* image = static_cast<BYTE*>(std::malloc(bytes.size()));
    std::memcpy(image, bytes.data(), bytes.size());
    fonts.AdoptImage(image, static_cast<DWORD>(bytes.size()));
  }
};

// Stops at the field's length as well as at a zero, so a name that fills its field is not read
// past the end.
std::u16string Name(const WCHAR* field) {
  size_t n = 0;
  while (n < kFontSubNameChars && field[n]) ++n;
  return std::u16string(field, n);
}

// A table entry in comparable form. The equality lets whole vectors be compared in one
// expectation, and the stream operator makes a mismatch readable in the test output.
struct Pair {
  std::u16string face;
  WORD number;
  bool operator==(const Pair& o) const { return face == o.face && number == o.number; }
};
std::ostream& operator<<(std::ostream& os, const Pair& p) {
  return os << zv::Utf16ToUtf8(p.face) << "=" << p.number;
}

// A null table gives an empty vector whatever the count says, so tests that care about the count
// check it separately.
std::vector<Pair> Pairs(const FontSubEntry* p, DWORD n) {
  std::vector<Pair> out;
  for (DWORD i = 0; p && i < n; ++i) out.push_back({Name(p[i].szFaceName), p[i].wDeviceFont});
  return out;
}

// At most 31 characters are copied into the zeroed entry, so the last unit of the face field stays
// the terminator.
FontSubEntry Entry(const std::u16string& face, WORD number) {
  FontSubEntry e{};
  std::memcpy(e.szFaceName, face.data(), std::min<size_t>(face.size(), 31) * 2);
  e.wDeviceFont = number;
  return e;
}

// A model whose device-font record names the file, with the two-files flag.
mdtest::ModelImage FontModel(const std::u16string& file) {
  mdtest::ModelImage image;
  image.AddHeader();
  // The size is 20 fixed bytes plus the UTF-16 name with its terminator, rounded up to a multiple
  // of 4. A name of 11 characters gives 20 + 24 = 44; one of 12 gives 46, rounded to 48.
  const size_t rec = image.Add(11, 0, static_cast<DWORD>((20 + 2 * (file.size() + 1) + 3) & ~size_t{3}));
  image.Put<WORD>(rec + 12, 1);
  image.Put<WORD>(rec + 14, 1);
  // This 20 is the offset within the record at which the name is put next; the two must change
  // together, along with the 20 in the size above.
  image.Put<DWORD>(rec + 16, 20);
  image.PutBytes(rec + 20, file.data(), 2 * file.size());
  return image;
}

// The model fonts of most tests, in model order (numbers 1 to 6).
const std::vector<DevFont> kModelFonts = {
    {u"Helvetica Bold", u"Bold"}, {u"Helvetica", u"Regular"}, {u"Courier", u"Regular"},
    {u"Times New Roman", u"Regular"}, {u"QUILLCODE", u"Regular"}, {u"Palatino", u"Regular"},
};

class FontSubListTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    // A fatal failure here keeps the test body from running, so no test works on printer data that
    // was not set up.
    ASSERT_TRUE(pd_.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd_.UseSetup();
    // Class 3 selects the fixed rows of the default table; the test by PDL class overwrites it for
    // each case.
    pd_.setup.bPdlId = 3;
    pd_.UseFonts(kModelFonts);
  }
  // Denials are set through free functions and not through the fixture, so they are lifted here,
  // where they go even after a test that stopped halfway.
  void TearDown() override {
    zv::spooler::ClearDenials();
    zv::registry::ClearDenials();
    PrinterFixture::TearDown();
  }
  // Asks for the size with a null buffer, then reads. A missing value and a stored empty one both
  // come back as an empty vector; HasStoredTable tells them apart.
  std::vector<BYTE> Stored(bool bUser = false) {
    DWORD cb = 0;
    bUser ? pd_.GetUserReg(kFontSubValueName, nullptr, &cb) : pd_.GetPrinterRegData(kFontSubValueName, nullptr, &cb);
    std::vector<BYTE> v(cb);
    if (cb != 0) {
      bUser ? pd_.GetUserReg(kFontSubValueName, v.data(), &cb) : pd_.GetPrinterRegData(kFontSubValueName, v.data(), &cb);
    }
    return v;
  }
  // An empty vector may have a null data pointer, so a dummy byte stands in and the value is
  // stored with length 0. A failed assertion leaves just this helper; the calling test goes on.
  void Store(const std::vector<BYTE>& v) {
    static const BYTE kNone = 0;
    ASSERT_TRUE(pd_.SetPrinterRegData(kFontSubValueName, REG_BINARY, v.empty() ? &kNone : v.data(),
                                      static_cast<DWORD>(v.size())));
  }

  CSubPrinterData pd_;
};

// Lays out the stored form: 128 bytes a row, the face in the first 64 and the device-font name in
// the second 64, zero filled. Names of 32 characters or more fill their half with no terminator.
std::vector<BYTE> Records(const std::vector<std::pair<std::u16string, std::u16string>>& rows) {
  std::vector<BYTE> v(rows.size() * 128, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    std::memcpy(&v[128 * i], rows[i].first.data(), 2 * std::min<size_t>(rows[i].first.size(), 32));
    std::memcpy(&v[128 * i + 64], rows[i].second.data(), 2 * std::min<size_t>(rows[i].second.size(), 32));
  }
  return v;
}

}  // namespace

// The installed faces come sorted, once each, without vertical forms, and
// under the Windows names of the alias table as well.
TEST_F(FontSubListTest, ListsInstalledFacesSortedOnceWithTheirWindowsNames) {
  CFontSubList list(&pd_);
  ASSERT_EQ(list.EnsureFontLists(), S_OK);
  std::vector<std::u16string> faces;
  for (DWORD i = 0; i < list.GetTrueTypeCount(); ++i) faces.push_back(Name(list.GetTrueTypeNames()[i]));
  ASSERT_FALSE(faces.empty());
  EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
  // Comparing neighbours finds every duplicate only because the list was checked to be sorted just
  // before.
  EXPECT_EQ(std::adjacent_find(faces.begin(), faces.end()), faces.end()) << "a face listed twice";
  for (const std::u16string& f : faces) EXPECT_NE(f[0], u'@') << zv::Utf16ToUtf8(f);
  for (const char16_t* f : {u"Arial", u"Courier New", u"Times New Roman", u"Liberation Sans", u"DejaVu Sans"})
    EXPECT_NE(std::find(faces.begin(), faces.end(), f), faces.end()) << zv::Utf16ToUtf8(f);
}

// The device-font list: the style cut off with the blank before it, the
// first font of a family giving its number, "QUILLCODE" left out, and the
// two number arrays.
TEST_F(FontSubListTest, DeviceFontsByFamilyWithTheirNumbers) {
  CFontSubList list(&pd_);
  ASSERT_EQ(list.EnsureFontLists(), S_OK);
  std::vector<std::u16string> names;
  for (DWORD i = 0; i < list.GetDeviceFontCount(); ++i) names.push_back(Name(list.GetDeviceFontNames()[i]));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Courier", u"Helvetica", u"Palatino", u"Times New Roman"}));
  const DWORD* numbers = list.GetDeviceFontNumbers();
  const DWORD* positions = list.GetDeviceFontPositions();
  ASSERT_TRUE(numbers && positions);
  // Indexed by list position from 1, with slot 0 unused: Courier is font 3, Helvetica 1, Palatino
  // 6, Times New Roman 4. Hence five values for four names.
  EXPECT_EQ(std::vector<DWORD>(numbers, numbers + 5), (std::vector<DWORD>{0, 3, 1, 6, 4}));
  // The inverse, indexed by font number 0 to 6. Font 1 is at position 2; font 2 gives 0 because
  // font 1 already stands for Helvetica; font 5 gives 0 because QUILLCODE is not listed.
  EXPECT_EQ(std::vector<DWORD>(positions, positions + 7), (std::vector<DWORD>{0, 2, 0, 1, 4, 0, 3}));
}

TEST_F(FontSubListTest, DeviceFontNameRules) {
  // 40 characters, and its style is given as Regular, so nothing is cut as a style. The first 31
  // end in the blank after "Family", which stays in the expected name.
  const std::u16string long40 = u"A Very Long Device Font Family Name Bold";
  struct Case {
    const char* name;
    std::vector<DevFont> fonts;
    // Picks the file name put into the model's record. The fonts still come from the description,
    // so the name alone switches the rule.
    bool bitFontSet;
    std::vector<std::u16string> expected;
  } cases[] = {
      {"empty style and a style at the start leave the name whole",
       {{u"Optima", u""}, {u"Bold Face", u"Bold"}, {u"Univers Italic", u"Italic"}},
       false,
       {u"Bold Face", u"Optima", u"Univers"}},
      {"names past 31 characters are cut",
       {{long40, u"Regular"}},
       false,
       {long40.substr(0, 31)}},
      {"bit font set: styled fonts with a descriptor word dropped, but two kept whole",
       {{u"Garamond Bold", u"Bold", 1},
        {u"Garamond", u"Regular", 1},
        {u"ITC Zapf Chancery SWA", u"SWA", 1},
        {u"Audrey Two SWC", u"SWC", 1},
        {u"Optima Bold", u"Bold", 0}},
       true,
       {u"Audrey Two SWC", u"Garamond", u"ITC Zapf Chancery SWA", u"Optima"}},
      {"without the bit font set the style is cut whatever the word",
       {{u"Garamond Bold", u"Bold", 1}, {u"ITC Zapf Chancery SWA", u"SWA", 1}},
       false,
       {u"Garamond", u"ITC Zapf Chancery"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mdtest::ModelImage image = FontModel(c.bitFontSet ? u"VqBitPS.fdf" : u"VqAgfa1.fdf");
    pd_.UseImage(image);
    pd_.UseFonts(c.fonts);
    // A new list for each case, made once image and fonts are in place, so no names carry over
    // from the case before.
    CFontSubList list(&pd_);
    ASSERT_EQ(list.EnsureFontLists(), S_OK);
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < list.GetDeviceFontCount(); ++i) names.push_back(Name(list.GetDeviceFontNames()[i]));
    EXPECT_EQ(names, c.expected);
  }
}

// PDL class 3 maps the faces through the fixed rows; any other class maps a
// face to the device font of the same name.
TEST_F(FontSubListTest, DefaultTableByPdlClass) {
  // Arial gets 1 because the first Helvetica font in model order is "Helvetica Bold", whose name
  // is cut to the family. In class 0 Palatino gives no entry although it is a device font, so the
  // case relies on no installed face having that name.
  struct Case {
    const char* name;
    BYTE pdlClass;
    std::vector<DevFont> fonts;
    std::vector<Pair> expected;
  } cases[] = {
      {"class 3: Arial, Courier and Courier New, Times New Roman",
       3,
       kModelFonts,
       {{u"Arial", 1}, {u"Courier", 3}, {u"Courier New", 3}, {u"Times New Roman", 4}}},
      {"class 3: a row whose device font the model lacks gives no entry",
       3,
       {{u"Helvetica", u"Regular"}, {u"Palatino", u"Regular"}},
       {{u"Arial", 1}}},
      {"another class: faces of the same name",
       0,
       kModelFonts,
       {{u"Courier", 3}, {u"Helvetica", 1}, {u"Times New Roman", 4}}},
      {"no device fonts: an empty table", 3, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pd_.setup.bPdlId = c.pdlClass;
    pd_.UseFonts(c.fonts);
    CFontSubList list(&pd_);
    // Preset to a value no case expects, so a count left unwritten shows up, above all for the
    // empty table.
    DWORD count = 99;
    const FontSubEntry* p = list.GetFontSubData(&count, 1);
    EXPECT_EQ(Pairs(p, count), c.expected);
    EXPECT_EQ(count, c.expected.size());
    EXPECT_EQ(p == nullptr, c.expected.empty());
  }
}

// The default goes to printer data as 128-byte records; a stored table,
// even an empty one, is kept unless forced.
TEST_F(FontSubListTest, InitStoresTheDefaultOnceUnlessForced) {
  CFontSubList list(&pd_);
  EXPECT_FALSE(list.HasStoredTable());
  ASSERT_EQ(list.InitFontSubData(0), S_OK);
  EXPECT_EQ(Stored(), Records({{u"Arial", u"Helvetica"},
                               {u"Courier", u"Courier"},
                               {u"Courier New", u"Courier"},
                               {u"Times New Roman", u"Times New Roman"}}));

  // A value of length 0 still counts as a stored table: the unforced call below leaves it alone,
  // and the forced one replaces it with the four default records.
  Store({});
  CFontSubList again(&pd_);
  EXPECT_TRUE(again.HasStoredTable());
  ASSERT_EQ(again.InitFontSubData(0), S_OK);
  EXPECT_TRUE(Stored().empty());
  DWORD count = 7;
  EXPECT_EQ(again.GetFontSubData(&count, 0), nullptr);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(again.InitFontSubData(1), S_OK);
  EXPECT_EQ(Stored().size(), 4u * 128);

  CFontSubList none(nullptr);
  // Without a printer-data object there is nowhere to store, and even the forced call answers 1.
  EXPECT_EQ(none.InitFontSubData(1), 1);
}

// Reading the stored value: records by device-font name, older 66-byte
// entries as they stand, and the size rule between them.
TEST_F(FontSubListTest, ReadsStoredValuesBySize) {
  std::vector<BYTE> entries(3 * 66, 0);
  // An older entry is 64 bytes of face followed by the number as a word. The name length is not
  // checked, so callers must keep it below 32 characters to leave a terminator.
  auto putEntry = [&entries](size_t i, const std::u16string& face, WORD n) {
    std::memcpy(&entries[66 * i], face.data(), 2 * face.size());
    std::memcpy(&entries[66 * i + 64], &n, 2);
  };
  putEntry(0, u"Arial", 2);
  putEntry(1, u"Tahoma", 6);
  putEntry(2, u"Verdana", 7);  // past the model's six fonts
  std::vector<BYTE> unterminated(128, 0);
  // Sets the low byte of all 32 units of the face field, which leaves it with no zero; the
  // device-font half stays empty and so gives number 0.
  for (size_t i = 0; i < 64; i += 2) unterminated[i] = 'W';
  // 33 records take 4224 bytes, which is also 64 entries of 66 bytes. This is a size that fits
  // both forms, and it must be read as records.
  std::vector<BYTE> of33 = Records(std::vector<std::pair<std::u16string, std::u16string>>(33, {u"Arial", u"Helvetica"}));
  std::vector<BYTE> odd = Records({{u"Arial", u"Helvetica"}});
  // 100 is a multiple of neither 128 nor 66.
  odd.resize(100);

  struct Case {
    const char* name;
    std::vector<BYTE> value;
    std::vector<Pair> expected;
  } cases[] = {
      {"records: device fonts by name, unknown names give 0",
       Records({{u"Arial", u"Helvetica"}, {u"Symbol", u"Zapf"}, {u"Courier New", u"Courier"}, {u"Tahoma", u""}}),
       {{u"Arial", 1}, {u"Symbol", 0}, {u"Courier New", 3}, {u"Tahoma", 0}}},
      {"66-byte entries as they stand, a number past the model's fonts as 0",
       entries,
       {{u"Arial", 2}, {u"Tahoma", 6}, {u"Verdana", 0}}},
      {"an unterminated face name is cut at 31 characters",
       unterminated,
       {{std::u16string(31, u'W'), 0}}},
      {"4224 bytes are 33 records", of33, std::vector<Pair>(33, Pair{u"Arial", 1})},
      {"any other size is no table", odd, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store(c.value);
    CFontSubList list(&pd_);
    DWORD count = 99;
    const FontSubEntry* p = list.GetFontSubData(&count, 0);
    EXPECT_EQ(Pairs(p, count), c.expected);
    // Unit 31 is the last of the face field; the unterminated case is the one that would fail here
    // if the cut were missing.
    for (DWORD i = 0; p && i < count; ++i) EXPECT_EQ(p[i].szFaceName[31], 0);
  }
}

// Writing: records carry the device-font name of the entry's number; a
// number of no listed font (0, QUILLCODE, a later font of a family, one past
// the model's fonts) writes an empty name; nothing to write gives 1.
TEST_F(FontSubListTest, WritesRecordsAndReadsThemBack) {
  CFontSubList list(&pd_);
  // Number 2 is the font whose full name is "Helvetica", yet it writes an empty name, since number
  // 1 stands for the family. 300 lies far past the six fonts.
  const FontSubEntry in[] = {Entry(u"Arial", 1), Entry(u"Symbol", 0), Entry(u"Tahoma", 5), Entry(u"Verdana", 2),
                             Entry(u"Wingdings", 300)};
  ASSERT_EQ(list.SetFontSubData(in, 5), 0u);
  EXPECT_EQ(Stored(), Records({{u"Arial", u"Helvetica"},
                               {u"Symbol", u""},
                               {u"Tahoma", u""},
                               {u"Verdana", u""},
                               {u"Wingdings", u""}}));
  DWORD count = 0;
  const FontSubEntry* p = list.GetFontSubData(&count, 0);
  // The stored form holds names and no numbers, so Tahoma's 5, Verdana's 2 and Wingdings' 300 are
  // lost on the way and come back as 0.
  EXPECT_EQ(Pairs(p, count), (std::vector<Pair>{{u"Arial", 1}, {u"Symbol", 0}, {u"Tahoma", 0}, {u"Verdana", 0},
                                                {u"Wingdings", 0}}));
  EXPECT_EQ(list.SetFontSubData(in, 0), 1u);
  EXPECT_EQ(list.SetFontSubData(nullptr, 3), 1u);
}

// Without the right to write printer data the table goes to the per-user
// store, and is read from there.
TEST_F(FontSubListTest, FallsBackToThePerUserStore) {
  zv::spooler::DenyPrinterData(pdtest::kLocalPrinter, true);
  // Denied along with the spooler call above, so that the machine-wide printers key offers no
  // other way to the printer's data.
  zv::registry::DenyAccess(HKEY_LOCAL_MACHINE, zv::spooler::kPrintersKey, true);
  CFontSubList list(&pd_);
  const FontSubEntry in[] = {Entry(u"Courier New", 3)};
  ASSERT_EQ(list.SetFontSubData(in, 1), 0u);
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(Stored(true), Records({{u"Courier New", u"Courier"}}));
  EXPECT_TRUE(list.HasStoredTable());
  DWORD count = 0;
  const FontSubEntry* p = list.GetFontSubData(&count, 0);
  EXPECT_EQ(Pairs(p, count), (std::vector<Pair>{{u"Courier New", 3}}));
}

TEST(FontSubListText, CopyStringAndStrCopyStayInTheirBuffers) {
  CFontSubList list(nullptr);
  char sz[6];
  // U+0141 comes out as "A", its low byte 0x41, so units are narrowed and not converted. Six bytes
  // hold five characters and the terminator.
  EXPECT_STREQ(list.CopyString(sz, sizeof sz, u"Ab\u0141cdefg", 0), "AbAcd");
  EXPECT_STREQ(list.CopyString(sz, sizeof sz, u"Abc", 1), "Abc");
  EXPECT_STREQ(CFontSubList::StrCopy(sz, sizeof sz, "Helvetica"), "Helve");
  // A null source gives an empty string, so the buffer does not keep "Helve" from the call before.
  EXPECT_STREQ(CFontSubList::StrCopy(sz, sizeof sz, nullptr), "");
}
