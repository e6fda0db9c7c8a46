// The profile settings viewer: its texts (code pages, separators, line
// breaks, mnemonics), paper and poster sizes, the row table's bounds, and
// the rows it lists for a stored profile on the fixture model.
#include "profile/display_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "framework/model_header.h"
#include "framework/private_block.h"
#include "platform/commctrl_listview.h"
#include "platform/settings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/window.h"
#include "platform/winuser.h"
#include "profile/profile_devmode.h"
#include "profile_test_printer.h"
#include "tab_ui_manager.h"

namespace {

using profiletest::ProfilePageTest;

// Gives one char per UTF-16 unit and turns everything from 0x80 up into '?', so expected rows can
// be written as plain string literals and a non-ASCII character still shows as a mismatch at its
// own position.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// The viewer's strings, as the resource module would give them (the
// separator is ':' here so that the labels read as usual).
void GiveViewerStrings(profiletest::CPagePrinterData& pd) {
  // The keys are the string ids under which pd.strings is filled. Some texts carry marks the
  // viewer must take off: '&' as in "&Watermark", the bracket form "Security W(&S)", and a
  // trailing '*'. The expected rows further down hold the stripped forms, so changing a mark here
  // can change what those tests prove.
  const std::pair<UINT, const char16_t*> texts[] = {
      {8, u"Prolog/Epilog"},        {9, u"&Watermark"},         {12, u"&Poster"},
      {36, u"Quality 1200"},        {39, u"Print &Quality"},    {41, u"Fine 1200 dpi"},
      {42, u"600 dpi fine"},        {43, u"600 dpi"},           {44, u"300 dpi"},
      {45, u"Draft"},               {917, u"On"},               {918, u"Off"},
      {1376, u"mm"},                {1918, u"Setting"},         {1919, u"Value"},
      {1933, u"Description:"},      {1944, u"Same as the defaults"},
      {1956, u"Security W(&S)"},    {1957, u"Watermark(&W)"},   {1958, u"Poster(&P)"},
      {1966, u"Security P(&K)"},    {2709, u":"},               {4031, u"Paper Size"},
      {8000, u"Security Watermark"}, {8200, u"Security Package"}, {8511, u"in"},
      {8581, u"Settings"},          {8582, u"Changed"},         {9152, u"List Enhancement"},
      {6101, u"Print Size"},        {114, u"Paper Source"},     {487, u"Orientation"},
      {116, u"Portrait"},           {117, u"Landscape"},        {6211, u"Pages per Sheet"},
      {207, u"Scaling"},            {6137, u"Duplex"},          {208, u"Manual Duplex"},
      {1855, u"Color Mode"},        {148, u"Color"},            {563, u"Grayscale"},
      {2124, u"Not Found"},         {118, u"Rotate 180"},       {4243, u"Text as Black"},
      {451, u"Copies"},             {6103, u"Output Tray"},     {6122, u"Collate"},
      {455, u"Staple"},             {465, u"Proof and Hold"},   {6359, u"Bi-&Fold"},
      {8980, u"Carbon Copy"},       {561, u"On"},               {6161, u"Separator Pages"},
      {6162, u"Printed"},           {500, u"Covers"},
      // The rows from the media type to the overprint.
      {115, u"Media &Type"},        {8583, u"Booklet"},         {203, u"Left Edge"},
      {204, u"Right Edge"},         {8516, u"Full &Bleed"},     {273, u"Image Shift"},
      {277, u"Mirror"},             {21, u"&Toner Save"},       {22, u"Edge Smoothing"},
      {6422, u"Color Reproduction"}, {1161, u"Vivid Output"},   {1181, u"Text and Graphics"},
      {28, u"Black and White Tone"}, {29, u"Brightness"},       {30, u"Contrast"},
      {8584, u"TrueType Fonts"},    {102, u"Download as Outline"}, {130, u"Output Optimization"},
      {132, u"Optimize for Portability"}, {6405, u"Print &Grays with Black Toner"}, {141, u"Black and White"},
      {8586, u"Color Correction"},  {149, u"System (ICM)"},     {703, u"Device"},
      {704, u"Custom*"},            {705, u"Monitor Simulation*"}, {8587, u"Color Adjustment:"},
      {8940, u"Application"},       {6460, u"Vivid"},           {6461, u"Photo"},
      {6462, u"Screen Match"},      {6483, u"Fine Line Boost"}, {6484, u"Light"},
      {8985, u"&Overprint"},
  };
  // Assignment by id replaces a text that is already there, so a test may later give one id
  // another text, as Separators does with 2709.
  for (const auto& t : texts) pd.strings[t.first] = t.second;
}

// Holds one bound printer with a default DEVMODE, a list view and a viewer tied to both. A test
// edits the current settings or stores a profile, calls UpdateListView, and compares Rows() with
// the expected list.
class DisplayProfileTest : public ProfilePageTest {
 protected:
  // The order matters. The model is put in place before Bind reads the printer, and the current
  // settings are adjusted before StoreDefaultDevMode, so that the stored defaults equal them. A
  // profile copied from the current DEVMODE without edits therefore has no difference to list. A
  // failed ASSERT here ends SetUp, and the test body is then skipped while TearDown still runs.
  void SetUp() override {
    ProfilePageTest::SetUp();
    GiveViewerStrings(pd);
    InstallModel();
    ASSERT_TRUE(Bind(profiletest::kModelPrinter));
    coln.SetUIManager(&ui);
    // The current settings as the driver makes them: a paper source of the
    // model, the print size as the paper (no print-size row).
    pd.GetDevModeW()->dmDefaultSource = static_cast<SHORT>(
        ReadMDField<WORD>(pd.GetMDRecord(MD_SECTION_PAPER_SOURCE, 0), offsetof(MDPaperSourceRecord, wValueId)));
    // Bit 31 set keeps the "Print Size" row out. The cases that want that row clear the bit again
    // in their own profile.
    CurrentMain()->dwPrintSize |= 0x80000000u;
    // Custom colour correction: the colour-correction row, which compares
    // nothing, is then left out of every list below but its own cases.
    CurrentMain()->Color.dwColorCorrection |= 1u;
    // The factory default profile's DEVMODE, which the driver stores at the
    // printer's first use: the store's default DEVMODE.
    ASSERT_TRUE(StoreDefaultDevMode());
    ASSERT_EQ(Page().InitProfileData(nullptr, true), 1);
    // The model's name of the current paper.
    const INT nPaper = CPrinterData::FindPaperRecordIndex(&pd, pd.GetDevModeW()->dmPaperSize);
    ASSERT_GE(nPaper, 0);
    // The string id is read from the model's own record for the paper in dmPaperSize, so "Current
    // Paper" names that paper whatever id the model gives it.
    pd.strings[ReadMDField<WORD>(pd.GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(nPaper)),
                                 offsetof(MDMediaSizeRecord, wStringId))] = u"Current Paper";
    list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_POPUP | LVS_REPORT, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(list, nullptr);
    // This runs with the default test language. A test that changes pd.language afterwards calls
    // Initialize again before it lists anything.
    viewer.Initialize(&coln, list);
  }
  void TearDown() override {
    // The handle is still null when SetUp stopped at an earlier ASSERT, hence the check. The
    // window goes before the base class takes down the printer.
    if (list) DestroyWindow(list);
    ProfilePageTest::TearDown();
  }
  // The printer's model before the printer data is bound: the colour
  // fixture model unless a test's fixture puts another.
  virtual void InstallModel() {}
  // This points at the live private data and not at a copy: a write through it changes the current
  // settings, which StoreDevMode then takes as the starting point of a profile.
  PDMAIN* CurrentMain() { return reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData()); }
  // The viewer's rows, "label\tvalue" each.
  std::vector<std::string> Rows() {
    // A row without a value still gets its tab, so a heading reads "[Settings]\t" and a blank row
    // reads "\t". Expected lists have to include it.
    std::vector<std::string> rows;
    for (INT i = 0; i < viewer.GetRowCount(); ++i) {
      std::u16string label, value;
      viewer.GetRow(i, &label, &value);
      rows.push_back(Narrow(label) + "\t" + Narrow(value));
    }
    // Each call also checks that the list control holds as many items as the viewer's row table.
    // Being an EXPECT, it reports a mismatch and still returns the rows.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), viewer.GetRowCount());
    return rows;
  }
  // The current DEVMODE, made the stored profile name with the changes of
  // edit, in the store's form.
  template <typename Edit>
  void StoreDevMode(const char* name, INT nRegNum, Edit edit, DWORD cbTotal = kDevModeWSize) {
    // Takes dmSize + dmDriverExtra bytes, that is, the public part and the private data behind it.
    // The edit then works on this copy, and the current settings stay as they are.
    const DEVMODEW* cur = pd.GetDevModeW();
    std::vector<BYTE> dm(reinterpret_cast<const BYTE*>(cur),
                         reinterpret_cast<const BYTE*>(cur) + cur->dmSize + cur->dmDriverExtra);
    // The edit sees the DEVMODE at its full current size; only afterwards is it cut or extended to
    // cbTotal. Bytes an edit writes beyond cbTotal are lost with the cut.
    edit(dm);
    auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
    // dmDriverExtra is a WORD, so cbTotal must be at least dmSize and the difference must fit in
    // 16 bits. With kDevModeWSize + 8 the stored header claims 8 bytes more than the usual size.
    p->dmDriverExtra = static_cast<WORD>(cbTotal - p->dmSize);
    // A smaller cbTotal drops the tail, a larger one appends zero bytes, so the buffer's real
    // length agrees with the header written just before.
    dm.resize(cbTotal, 0);
    p = reinterpret_cast<DEVMODEW*>(dm.data());  // the resize may move the bytes
    // The conversion works on the buffer in place and is given its final size, so it has to come
    // after the resize and before the bytes are written to the store.
    CProfileDevModeConverter(&pd, pd.GetModelHeader(), nullptr).ConvertDevMode(p, static_cast<DWORD>(dm.size()));
    JTPROFZVP* pStore = Page().GetProfileStore();
    ASSERT_NE(pStore, nullptr);
    // The value is filed under both the name and the number. A test that reads the profile back
    // passes the same pair to UpdateListView.
    pStore->SetProfileValue(name, nRegNum, "Default DevMode", dm.data(), static_cast<DWORD>(dm.size()), REG_BINARY);
  }
  template <typename Edit>
  void StoreProfile(const char* name, INT nRegNum, Edit edit, DWORD cbTotal = kDevModeWSize) {
    StoreDevMode(name, nRegNum, edit, cbTotal);
    // The record is zero-filled first because the copy below leaves out the terminating null. The
    // name must therefore be shorter than szName.
    ProfileTableRecord record{};
    std::memcpy(record.szName, name, std::strlen(name));
    record.nRegNum = nRegNum;
    // A profile needs its table entry as well as the DEVMODE value stored above. A failed ASSERT
    // in this helper leaves the helper only; the calling test goes on and fails at its own row
    // checks.
    ASSERT_NE(Page().GetStore()->AddProfile(&record, 0), nullptr);
    ASSERT_TRUE(Page().GetStore()->SaveProfiles());
  }

  profiletest::TabUIManager ui;
  HWND list = nullptr;
  CDisplayProfile viewer;
};

// ---- Texts ----

TEST(DisplayProfileText, CodePageByLanguage) {
  // The whole language id counts here. 0x0405 gives 1250 while 0x041B gives 852, and 0x04C0 and
  // 0x04C1 lead to different code pages, 936 and 950. The last pair covers an id that ends at
  // 1252.
  const std::pair<WORD, UINT> cases[] = {{0x0409, 1252}, {0x0401, 1256}, {0x0429, 1256}, {0x0419, 1251},
                                         {0x0405, 1250}, {0x041B, 852},  {0x040D, 1255}, {0x0411, 932},
                                         {0x0412, 949},  {0x042A, 1258}, {0x04C0, 936},  {0x04C1, 950},
                                         {0x0477, 1252}};
  for (const auto& c : cases) {
    // A new viewer for each case carries no language over. No printer and no Initialize call is
    // needed, since the language is set directly.
    CDisplayProfile v;
    v.SetLanguageForTest(c.first);
    EXPECT_EQ(v.GetCodePage(), c.second) << std::hex << c.first;
  }
}

TEST(DisplayProfileText, LineBreaksAndMnemonics) {
  // Only a CR directly followed by LF is removed. The lone CR before 'd' and the lone LF before
  // 'e' stay. The texts are arrays because the removal is done in place and a string literal must
  // not be written to.
  char a[] = "a\r\nb\r\nc\rd\ne";
  CDisplayProfile::RemoveLineBreaksA(a);
  EXPECT_STREQ(a, "abc\rd\ne");
  // Covers two pairs in a row at the start and one at the very end, so the scan must look again at
  // the position where it has just removed a pair.
  char16_t w[] = u"\r\n\r\nx\r\n";
  CDisplayProfile::RemoveLineBreaksW(w);
  EXPECT_EQ(std::u16string(w), u"x");

  // The narrow and the wide form differ on purpose of the table. For 0x0409 and "R&&D &Print" the
  // narrow one drops the first '&' alone and gives "R&D &Print", while the wide one keeps the
  // doubled mark and drops the single one, giving "R&&D Print". For 0x0411 only a bracketed "(&W)"
  // goes, in front or behind, and the plain '&' of "A&B" stays.
  struct Case {
    WORD lang;
    const char* in;
    const char* narrow;
    const char16_t* wide;
  } cases[] = {
      {0x0411, "Watermark(&W)", "Watermark", u"Watermark"},
      {0x0411, "(&W)Watermark", "Watermark", u"Watermark"},
      {0x0411, "A&B", "A&B", u"A&B"},
      {0x0409, "R&&D &Print", "R&D &Print", u"R&&D Print"},
      {0x0409, "Plain", "Plain", u"Plain"},
      {0x0409, "&Watermark", "Watermark", u"Watermark"},
  };
  for (const Case& c : cases) {
    CDisplayProfile v;
    v.SetLanguageForTest(c.lang);
    char n[260];
    std::strcpy(n, c.in);
    v.StripMnemonicA(n);
    EXPECT_STREQ(n, c.narrow) << c.in;
    std::u16string wide;
    // The inputs are ASCII, so widening them char by char is enough. The copy below takes size + 1
    // units of two bytes each to bring the terminating null along.
    for (const char* p = c.in; *p; ++p) wide.push_back(static_cast<char16_t>(*p));
    char16_t wb[260] = {};
    std::memcpy(wb, wide.c_str(), (wide.size() + 1) * 2);
    v.StripMnemonicW(wb);
    EXPECT_EQ(std::u16string(wb), c.wide) << c.in;
  }
  CDisplayProfile v;
  // A null text must simply be accepted. There is no result to compare; the test fails by
  // crashing.
  v.StripMnemonicW(nullptr);
}

TEST_F(DisplayProfileTest, Separators) {
  // With '|' as the separator, the literal ':' and the configured separator can be told apart. In
  // the default strings both are ':'.
  pd.strings[2709] = u"|";
  struct Case {
    const char* in;
    const char* trimmed;
  } trims[] = {{"Paper::", "Paper:"}, {"Paper:", "Paper"}, {"Paper|", "Paper"}, {"Paper", "Paper"}, {"", ""}};
  // One character at most is taken from the end, and it may be either ':' or the configured
  // separator: "Paper::" keeps one colon. Texts without a separator, and the empty text, come back
  // unchanged.
  for (const Case& c : trims) {
    char sz[64];
    std::strcpy(sz, c.in);
    viewer.TrimLabelSeparator(sz, sizeof(sz));
    EXPECT_STREQ(sz, c.trimmed) << c.in;
  }
  char prefixed[64] = "Paper|";
  // The configured '|' is taken off the end, but what goes in front is a ':' and not the '|'. The
  // size is that of the whole buffer.
  viewer.PrefixLabelSeparatorA(prefixed, sizeof(prefixed));
  EXPECT_STREQ(prefixed, ":Paper");

  // A null string is accepted here as well. The calls after it show that the separator is added
  // only to a label that does not already end in ':' or '|'.
  viewer.AppendLabelSeparator(nullptr);
  std::u16string colon = u"Paper:", sep = u"Paper|", plain = u"Paper";
  viewer.AppendLabelSeparator(&colon);
  viewer.AppendLabelSeparator(&sep);
  viewer.AppendLabelSeparator(&plain);
  EXPECT_EQ(colon, u"Paper:");
  EXPECT_EQ(sep, u"Paper|");
  EXPECT_EQ(plain, u"Paper|");
  // For 0x040C a space goes in front of the separator, so the label ends in " |" and not just "|".
  viewer.SetLanguageForTest(0x040C);
  std::u16string french = u"Papier";
  viewer.AppendLabelSeparator(&french);
  EXPECT_EQ(french, u"Papier |");
}

// ---- Paper and poster ----

TEST_F(DisplayProfileTest, PaperDimensionsInTheDisplayUnit) {
  PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  ASSERT_NE(pSetup, nullptr);
  PDMAIN* m = CurrentMain();
  const INT nSizes = pd.GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  ASSERT_GT(nSizes, 0);
  // The display unit decides the unit of the result, the stored unit how the numbers are read.
  // 8500 in unit 0 is 8.5 in, times 25.4 is 215.9 mm; 2159 in unit 2 is 215.9 mm, divided by 25.4
  // is 8.5 in. Display unit 1 skips the conversion, so 2100 stays 2100.
  struct Case {
    const char* name;
    SHORT displayUnit;
    DWORD width, length, unit;
    float expectWidth, expectLength;
  } cases[] = {
      {"8500 thousandths of an inch in millimetres", 2, 8500, 11000, 0, 215.9f, 279.4f},
      {"2159 tenths of a millimetre in inches", 0, 2159, 2794, 2, 8.5f, 11.0f},
      {"inches as inches", 0, 8500, 11000, 0, 8.5f, 11.0f},
      {"millimetres as millimetres", 2, 2100, 2970, 2, 210.0f, 297.0f},
      {"display unit 1 keeps the stored custom numbers", 1, 2100, 2970, 2, 2100.0f, 2970.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pSetup->sUnits = c.displayUnit;
    // The model's records have the indexes 0 to nSizes - 1. The index one past them, nSizes,
    // selects the custom paper, so the CustomPaper numbers set below are the ones used.
    m->Paper.wPaperSizeIdx = static_cast<WORD>(nSizes);
    m->CustomPaper.dwWidth = c.width;
    m->CustomPaper.dwLength = c.length;
    m->CustomPaper.dwUnit = c.unit;
    pd.GetDevModeW()->dmOrientation = DMORIENT_PORTRAIT;
    EXPECT_NEAR(viewer.GetPaperWidth(1), c.expectWidth, 0.01);
    // The argument multiplies the size, as a poster of that many sheets needs it. With 2 the
    // length doubles, and the tolerance is doubled along with it.
    EXPECT_NEAR(viewer.GetPaperLength(2), 2 * c.expectLength, 0.02);
    // Only the orientation changes here; the stored width and length stay. The swap is therefore
    // made by the viewer when it reads the size.
    pd.GetDevModeW()->dmOrientation = DMORIENT_LANDSCAPE;
    EXPECT_NEAR(viewer.GetPaperWidth(1), c.expectLength, 0.01) << "landscape swaps them";
  }
}

TEST_F(DisplayProfileTest, PosterSizeTextsOfA4) {
  PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  PDMAIN* m = CurrentMain();
  const INT nA4 = CPrinterData::FindPaperRecordIndex(&pd, DMPAPER_A4);
  ASSERT_GE(nA4, 0);
  m->Paper.wPaperSizeIdx = static_cast<WORD>(nA4);
  pd.GetDevModeW()->dmOrientation = DMORIENT_PORTRAIT;
  char sz[260];
  char16_t wide[260] = {};
  pSetup->sUnits = 2;
  // A4 is 210 x 297 mm, so 2 x 2 sheets give 420 x 594 mm and the leading 4 is the number of
  // sheets. The narrow buffer's size is passed in bytes, the wide one's in characters.
  ASSERT_TRUE(viewer.FormatPosterSize(sz, sizeof(sz), wide, 260, 2, 2));
  EXPECT_STREQ(sz, "4 - 420 x 594 mm");
  // One by two sheets would be 210 x 594 mm. Doubling the width gives 420 x 594, while the leading
  // number stays at the 2 sheets.
  ASSERT_TRUE(viewer.FormatPosterSizeDoubleWidth(sz, sizeof(sz), wide, 260, 1, 2));
  EXPECT_STREQ(sz, "2 - 420 x 594 mm");
  // The counterpart: two by one sheets are 420 x 297 mm, and the doubled length makes them 420 x
  // 594, again counted as 2.
  ASSERT_TRUE(viewer.FormatPosterSizeDoubleLength(sz, sizeof(sz), wide, 260, 2, 1));
  EXPECT_STREQ(sz, "2 - 420 x 594 mm");
  pSetup->sUnits = 0;
  ASSERT_TRUE(viewer.FormatPosterSize(sz, sizeof(sz), wide, 260, 2, 2));
  EXPECT_STREQ(sz, "4 - 16 x 23 in") << "16.53 and 23.39 cut toward zero";
}

// ---- The row table ----

TEST_F(DisplayProfileTest, RowTableHoldsAtMost128RowsOfWholeTexts) {
  ASSERT_TRUE(viewer.InsertColumns(list));
  const std::string longText(400, 'x');
  // Two rows are special. Row 0 gets a label of 400 characters to check the cut, and row 1 passes
  // 1 as the last argument, which keeps the '&' in its value. The others have "V&alue" stripped to
  // "Value".
  for (INT i = 0; i < CDisplayProfile::kMaxRows; ++i)
    ASSERT_TRUE(viewer.AddRowA(list, i == 0 ? longText.c_str() : "Label", "V&alue", i == 1 ? 1 : 0)) << i;
  // The table is full now. Both the narrow and the wide call must refuse the row, and the item
  // count below shows that neither added an item to the list control either.
  EXPECT_FALSE(viewer.AddRowA(list, "One too many", "", 0));
  EXPECT_FALSE(viewer.AddRowW(list, u"One too many", u"", 0));
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), CDisplayProfile::kMaxRows);
  std::u16string label, value;
  ASSERT_TRUE(viewer.GetRow(0, &label, &value));
  EXPECT_EQ(label.size(), 255u) << "cut to the record";
  EXPECT_EQ(value, u"Value");
  ASSERT_TRUE(viewer.GetRow(1, &label, &value));
  EXPECT_EQ(value, u"V&alue") << "the flag keeps the value's marks";
  // Valid row indexes end at kMaxRows - 1, so the first index past the table is refused even when
  // the table is full.
  EXPECT_FALSE(viewer.GetRow(CDisplayProfile::kMaxRows, &label, &value));
  // Clearing must empty the control and the viewer's table together; Rows() relies on the two
  // counts being equal.
  viewer.ClearList(list);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(viewer.GetRowCount(), 0);

  // A Japanese text is cut between characters, never inside one.
  viewer.SetLanguageForTest(0x0411);
  std::string sjis;
  while (sjis.size() < 300) sjis += "\x82\xa0";  // a double-byte character of code page 932
  sjis = "x" + sjis;
  ASSERT_TRUE(viewer.AddRowA(list, sjis.c_str(), "", 0));
  ASSERT_TRUE(viewer.GetRow(0, &label, &value));
  EXPECT_EQ(label.size(), 1u + 127u) << "254 bytes: the last character did not fit whole";
}

TEST_F(DisplayProfileTest, ColumnsWideOrNarrowByPlatform) {
  // Both platform values are held to the same widths, 110 for the first column and 180 for the
  // second. A list of its own for each pass keeps the columns of one pass from adding to those of
  // the other.
  for (INT platform : {2, 3}) {
    SCOPED_TRACE(platform);
    ui.nPlatform = platform;
    HWND lv = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_POPUP | LVS_REPORT, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_TRUE(viewer.InsertColumns(lv));
    char16_t text[64] = {};
    LVCOLUMNW c{};
    // The control fills in only what the mask asks for, and it copies the text to the buffer given
    // in pszText, up to cchTextMax characters.
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = text;
    c.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(lv, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&c)));
    EXPECT_EQ(std::u16string(text), u"Value");
    EXPECT_EQ(c.cx, 180);
    EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0), 110);
    DestroyWindow(lv);
  }
}

// ---- The rows of a profile ----

TEST_F(DisplayProfileTest, TheFactoryDefaultShowsTheHeadingsPaperResolutionAndTheClosingRow) {
  // Resolution mode 0 on a model outside the resolution groups 1, 2 and 5.
  ASSERT_EQ(CurrentMain()->dwResolutionIdx, 0u);
  // The text for resolution mode 0 depends on this group. A fixture model in group 1, 2 or 5 would
  // make the "Fine 1200 dpi" expected below meaningless, so the test stops here with the group's
  // number.
  const WORD wGroup = ModelHeader(pd.GetModelHeader()).ResolutionGroup();
  ASSERT_TRUE(wGroup != 1 && wGroup != 2 && wGroup != 5) << wGroup;
  viewer.UpdateListView(list, "Factory Default", 0, nullptr, 1);
  // This is the frame other tests count on: the first heading at 0, the paper at 1, the resolution
  // at 2, a blank row, and "[Changed]" at 4. Rows from 5 on are the compared settings, or the
  // closing row when nothing differs. Feature-block rows go between the resolution and the blank
  // row and move the rest down.
  const std::vector<std::string> expected = {
      "[Settings]\t", "Paper Size\tCurrent Paper", "Print Quality:\tFine 1200 dpi", "\t", "[Changed]\t",
      "Same as the defaults\t",
  };
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_FOCUSED), static_cast<LRESULT>(LVIS_FOCUSED))
      << "item 0 focused";
  // A second update leaves none of the first's rows.
  viewer.UpdateListView(list, "Factory Default", 0, "First line\r\nsecond", 1);
  // A description puts three rows in front: its heading, the text with the CR LF pair taken out,
  // and a blank row. The rest of the list is unchanged.
  std::vector<std::string> withDescription = {"[Description]\t", "First linesecond\t", "\t"};
  withDescription.insert(withDescription.end(), expected.begin(), expected.end());
  EXPECT_EQ(Rows(), withDescription);
  // A description of line breaks only gives the heading and the blank row.
  viewer.UpdateListView(list, "Factory Default", 0, "\r\n\r\n", 1);
  // Once the line breaks are removed the description is empty, and an empty text gets no row. Two
  // rows are added where a real description adds three.
  EXPECT_EQ(Rows().size(), expected.size() + 2);
  EXPECT_EQ(Rows()[1], "\t");
}

TEST_F(DisplayProfileTest, ProfilesThatCannotBeShownGiveOnlyTheHeadings) {
  // Eight bytes more than kDevModeWSize make the stored DEVMODE unusable. The description still
  // appears because the caller passes it in and it does not depend on the profile.
  StoreProfile("Long", 1, [](std::vector<BYTE>&) {}, kDevModeWSize + 8);
  viewer.UpdateListView(list, "Long", 1, "About it", 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"[Description]\t", "About it\t", "\t", "[Settings]\t"}))
      << "dmSize + dmDriverExtra must be 10392";
  // A shorter one grows to the store's size and is shown.
  StoreProfile("Short", 2, [](std::vector<BYTE>&) {}, kDevModeWSize - 8);
  viewer.UpdateListView(list, "Short", 2, nullptr, 0);
  // Six rows is the full list of an unchanged profile: four rows up to the blank one, "[Changed]"
  // and the closing row.
  EXPECT_EQ(Rows().size(), 6u);
  // No profile is stored under this name and number, which ends the list at the same point as an
  // unusable size does.
  viewer.UpdateListView(list, "Nobody", 7, nullptr, 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"[Settings]\t"}));
}

TEST_F(DisplayProfileTest, AnEmptyNameShowsTheCurrentSettings) {
  // Mode 7 takes its figure from dwResolution, so 600 gives "600 dpi". No profile is stored in
  // this test; the values reach the list through the current settings.
  CurrentMain()->dwResolutionIdx = 7;
  CurrentMain()->dwResolution = 600;
  CurrentMain()->bListEnhancement = 1;
  viewer.UpdateListView(list, "", 0, nullptr, 0);
  const std::vector<std::string> rows = Rows();
  ASSERT_GE(rows.size(), 4u);
  // The enhancement row comes before the resolution and moves it from row 2 to row 3.
  EXPECT_EQ(rows[2], "List Enhancement:\tOn");
  EXPECT_EQ(rows[3], "Print Quality:\t600 dpi") << "mode 7 with 600";
}

// The rows of the feature blocks, in the DEVMODE's order.
TEST_F(DisplayProfileTest, BlockRows) {
  // The offset counts from the start of the block's header, and value is written there as a DWORD.
  // For the poster it holds two WORDs: 0x00020001 at offset 28 puts 1 at 28 and 2 at 30, one by
  // two sheets. 0x00010001 is a single sheet and gives no row. A text, where there is one, goes to
  // offset 24.
  struct Case {
    const char* name;
    WORD lang;
    WORD id;
    DWORD offset, value;
    const char16_t* text;
    std::vector<std::string> rows;
  } cases[] = {
      {"watermark on", 0x0409, kBlockIdWatermark, 20, 1, u"Draft", {"Watermark:\tDraft"}},
      {"watermark off", 0x0409, kBlockIdWatermark, 20, 0, u"Draft", {}},
      {"watermark in Japanese", 0x0411, kBlockIdWatermark, 20, 1, u"Draft", {"Watermark:\tDraft"}},
      {"prolog", 0x0409, kBlockIdPrologEpilog, 16, 1, nullptr, {"Prolog/Epilog:\tOn"}},
      {"no poster", 0x0409, kBlockIdPoster, 28, 0x00010001u, nullptr, {}},
      {"poster 1 x 2, width doubled", 0x0409, kBlockIdPoster, 28, 0x00020001u, nullptr, {"Poster:\t2 - 420 x 594 mm"}},
      {"poster 2 x 2", 0x0409, kBlockIdPoster, 28, 0x00020002u, nullptr, {"Poster:\t4 - 420 x 594 mm"}},
      {"security watermark", 0x0409, kBlockIdSecurityWatermark, 20, 1, u"Secret", {"Security Watermark:\tSecret"}},
      {"security package without the module", 0x0409, kBlockIdSecurityPackage, 20, 1, u"Pkg", {}},
      {"overlay", 0x0409, kBlockIdOverlay, 16, 1, nullptr, {}},
      {"profile block", 0x0409, kBlockIdProfile, 16, 1, nullptr, {}},
  };
  const INT nA4 = CPrinterData::FindPaperRecordIndex(&pd, DMPAPER_A4);
  ASSERT_GE(nA4, 0);
  CurrentMain()->Paper.wPaperSizeIdx = static_cast<WORD>(nA4);
  pd.GetPrinterSetup()->sUnits = 2;
  INT nRegNum = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pd.language = (c.lang);
    const std::string name = "Blocks " + std::to_string(nRegNum);
    // The current DEVMODE carries the block (its feature off), as the
    // driver's does, so that the restore keeps the profile's.
    std::vector<BYTE> current = zvtest::MainDevMode();
    {
      auto* p = reinterpret_cast<DEVMODEW*>(current.data());
      // The same 600 is stated in the header here and used below as the number of bytes cleared
      // for the block, so the two have to be changed together.
      PrivateBlockHeader h{kPrivateBlockSignature, c.id, 0, kPrivateBlockVersion, 0, 600};
      std::memcpy(current.data() + p->dmSize + kMainBlockSize, &h, sizeof(h));
      // This DEVMODE is built anew for each case and has none of the values that SetUp gave the
      // current one. The paper, the suppressed "Print Size" row and the paper source are set
      // again, since a difference in them would add rows.
      reinterpret_cast<PDMAIN*>(current.data() + p->dmSize)->Paper.wPaperSizeIdx = static_cast<WORD>(nA4);
      reinterpret_cast<PDMAIN*>(current.data() + p->dmSize)->dwPrintSize |= 0x80000000u;
      p->dmDefaultSource = pd.GetDevModeW()->dmDefaultSource;
      ASSERT_TRUE(pd.SetCurrentDevModeWForTest(current.data(), current.size()));
    }
    StoreProfile(name.c_str(), nRegNum, [&](std::vector<BYTE>& dm) {
      // Put the block behind the main one, in the room left.
      auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
      PrivateBlockHeader h{kPrivateBlockSignature, c.id, 0, kPrivateBlockVersion, 0, 600};
      const size_t at = p->dmSize + kMainBlockSize;
      // The whole block is cleared before the header, value and text go in, so the case's own
      // value and text are the only settings in it. Clearing later would wipe them.
      std::memset(dm.data() + at, 0, 600);
      std::memcpy(dm.data() + at, &h, sizeof(h));
      std::memcpy(dm.data() + at + c.offset, &c.value, sizeof(c.value));
      // The length is size + 1 units of two bytes, so that the terminating null is stored with the
      // text.
      if (c.text) std::memcpy(dm.data() + at + 24, c.text, (std::u16string(c.text).size() + 1) * 2);
    });
    // The language was changed at the top of the loop, and the viewer is initialized again before
    // it lists the profile.
    viewer.Initialize(&coln, list);
    viewer.UpdateListView(list, name.c_str(), static_cast<DWORD>(nRegNum), nullptr, 0);
    std::vector<std::string> rows = Rows();
    // Between the resolution row and the blank row before the second heading.
    ASSERT_GE(rows.size(), 6u);
    // Cuts off the three rows up to the resolution and the last three: the blank row, "[Changed]"
    // and one row after it. This needs exactly one row under the second heading. A case with one
    // block row has 7 rows and leaves row 3. The check for at least 6 keeps the range valid.
    std::vector<std::string> blockRows(rows.begin() + 3, rows.end() - 3);
    EXPECT_EQ(blockRows, c.rows);
    // A number and name of its own for each case keep a later case from reading the DEVMODE stored
    // by an earlier one.
    ++nRegNum;
  }
}

TEST_F(DisplayProfileTest, RightToLeftLabelsBeginWithTheColon) {
  pd.language = (0x040D);
  // pd.language was changed after SetUp had initialized the viewer, hence the second call.
  viewer.Initialize(&coln, list);
  viewer.UpdateListView(list, "Factory Default", 0, nullptr, 1);
  const std::vector<std::string> rows = Rows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[2], ":Print &Quality\tFine 1200 dpi") << "the bracket-mnemonic languages keep a plain '&'";
}

// A window with the settings list as the Profile page holds it: the list
// asks its owner for the texts, which the viewer's row records answer.
LRESULT ViewerOwnerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // The parameter is taken as an NMHDR only for WM_NOTIFY; the && keeps other messages from being
  // read that way. A notification that AnswerDispInfo does not handle goes on to the default
  // procedure.
  if (msg == WM_NOTIFY && CDisplayProfile::AnswerDispInfo(reinterpret_cast<NMHDR*>(l))) return 0;
  return DefWindowProcW(h, msg, w, l);
}

TEST_F(DisplayProfileTest, SnapshotOfTheSettingsList) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ViewerOwnerProc;
  wc.lpszClassName = u"ZvProfileViewerOwner";
  RegisterClassW(&wc);
  HWND owner = CreateWindowExW(0, u"ZvProfileViewerOwner", u"Profile settings", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0,
                               330, 260, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  // For a child window the menu argument carries the control id, here 1074. The notifications for
  // item texts go to the parent, so the owner needs the procedure above for the list to show
  // anything.
  HWND lv = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, 8, 8, 300, 200,
                            owner, reinterpret_cast<HMENU>(static_cast<uintptr_t>(1074)), nullptr, nullptr);
  ASSERT_NE(lv, nullptr);
  const INT nA4 = CPrinterData::FindPaperRecordIndex(&pd, DMPAPER_A4);
  ASSERT_GE(nA4, 0);
  pd.GetPrinterSetup()->sUnits = 2;
  std::vector<BYTE> current = zvtest::MainDevMode();
  {
    auto* p = reinterpret_cast<DEVMODEW*>(current.data());
    PrivateBlockHeader h{kPrivateBlockSignature, kBlockIdWatermark, 0, kPrivateBlockVersion, 0, 600};
    std::memcpy(current.data() + p->dmSize + kMainBlockSize, &h, sizeof(h));
    // The header is reused for a second block of 64 bytes that starts 600 bytes after the first,
    // right where the first block's stated size ends. The edit below finds the poster value by the
    // same 600.
    h.wMainID = kBlockIdPoster;
    h.dwSize = 64;
    std::memcpy(current.data() + p->dmSize + kMainBlockSize + 600, &h, sizeof(h));
    reinterpret_cast<PDMAIN*>(current.data() + p->dmSize)->Paper.wPaperSizeIdx = static_cast<WORD>(nA4);
    // The source and the print size are both A4, and bit 31 of dwPrintSize is not set here as
    // SetUp does it, so this list does get a "Print Size" row.
    reinterpret_cast<PDMAIN*>(current.data() + p->dmSize)->Paper.wDestPaperSizeIdx = static_cast<WORD>(nA4);
    ASSERT_TRUE(pd.SetCurrentDevModeWForTest(current.data(), current.size()));
  }
  StoreProfile("Drafts", 1, [](std::vector<BYTE>& dm) {
    const size_t at = reinterpret_cast<DEVMODEW*>(dm.data())->dmSize + kMainBlockSize;
    const DWORD on = 1, poster = 0x00020002u;
    std::memcpy(dm.data() + at + 20, &on, 4);
    // "Draft" is five characters plus the null, at two bytes each: 12 bytes.
    std::memcpy(dm.data() + at + 24, u"Draft", 12);
    std::memcpy(dm.data() + at + 600 + 28, &poster, 4);
  });
  // This viewer holds the row records from which the list draws its texts, so it has to outlive
  // the owner window, which is destroyed at the end of the test.
  CDisplayProfile shown;
  shown.Initialize(&coln, lv);
  ASSERT_TRUE(shown.InsertColumns(lv));
  shown.UpdateListView(lv, "Drafts", 1, "Quick drafts for the team", 0);
  // Three description rows, then the heading, paper and resolution (3 to 5), the watermark (6),
  // the poster (7), a blank row, "[Changed]" (9), the print size (10) and the colour correction
  // (11) make 12.
  EXPECT_EQ(shown.GetRowCount(), 12);
  std::u16string label, value;
  ASSERT_TRUE(shown.GetRow(10, &label, &value));
  // Only the first 13 characters, the paper's name, are compared; what follows them in the value
  // is left open.
  EXPECT_EQ(value.substr(0, 13), u"Current Paper") << "the print size on A4 paper";
  ASSERT_TRUE(shown.GetRow(11, &label, &value));
  EXPECT_EQ(Narrow(label + u"\t" + value), "Color Correction\tOff") << "no correction mode, printing in colour";
  LVITEMW item{};
  char16_t text[260] = {};
  item.iSubItem = 1;
  item.pszText = text;
  item.cchTextMax = 260;
  // Asking the control for row 6, column 1 makes it ask its owner in turn, so this covers the
  // whole path through ViewerOwnerProc and not just the row table.
  SendMessageW(lv, LVM_GETITEMTEXTW, 6, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(std::u16string(text), u"Draft") << "the list's text comes from the row record";
  EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 0);
  ShowWindow(owner, SW_SHOW);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(owner, true, &pixels, &w, &h));
  // The view only points into the pixel vector, with four bytes to a pixel and w * 4 to a line.
  // The vector must stay alive and unchanged while the view is in use.
  zv::ui::SurfaceView view{w, h, w * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  EXPECT_FALSE(zv::ui::WriteSnapshotForReview("profile", "settings_viewer", view).empty());
  EXPECT_TRUE(zv::ui::LayoutFaults(owner).empty());
  // Destroying the owner destroys the child list with it, so lv needs no call of its own.
  DestroyWindow(owner);
}

// A profile made by changing one setting lists that setting's row alone.
TEST_F(DisplayProfileTest, OneChangedSettingGivesItsRow) {
  const bool bColor = ModelHeader(pd.GetModelHeader()).IsColorDevice();
  // This is record 1, while SetUp gave the current settings the source of record 0. The two must
  // differ for the paper source case to list a change.
  const WORD wFirstSource =
      ReadMDField<WORD>(pd.GetMDRecord(MD_SECTION_PAPER_SOURCE, 1), offsetof(MDPaperSourceRecord, wValueId));
  pd.strings[ReadMDField<WORD>(pd.GetMDRecord(MD_SECTION_PAPER_SOURCE, 1), offsetof(MDPaperSourceRecord, wStringId))] =
      u"Tray 2";
  struct Case {
    const char* name;
    // A plain function pointer, so the edits cannot capture anything. The paper source is known
    // only at run time and is therefore passed to every edit as the third argument.
    void (*edit)(DEVMODEW*, PDMAIN*, WORD);
    std::vector<std::string> rows;
  } cases[] = {
      {"orientation", [](DEVMODEW* d, PDMAIN*, WORD) { d->dmOrientation = DMORIENT_LANDSCAPE; },
       {"Orientation\tLandscape"}},
      {"paper source", [](DEVMODEW* d, PDMAIN*, WORD w) { d->dmDefaultSource = static_cast<SHORT>(w); },
       {"Paper Source\tTray 2"}},
      {"pages per sheet", [](DEVMODEW*, PDMAIN* m, WORD) { m->Nup.wPagesPerSheet = 4; }, {"Pages per Sheet\t4"}},
      {"scaling", [](DEVMODEW*, PDMAIN* m, WORD) { m->Scale.wScalePercent = 50; }, {"Scaling\t50%"}},
      {"duplex", [](DEVMODEW*, PDMAIN* m, WORD) { m->Duplex.wFlags |= 1u; }, {"Duplex\tOn"}},
      {"rotated", [](DEVMODEW*, PDMAIN* m, WORD) { m->dwFlags |= 4u; }, {"Rotate 180:\tOn"}},
      {"text as black", [](DEVMODEW*, PDMAIN* m, WORD) { m->Graphics.wFlags |= 1u; }, {"Text as Black:\tOn"}},
      {"print size row", [](DEVMODEW*, PDMAIN* m, WORD) { m->dwPrintSize &= ~0x80000000u; }, {"Print Size\t"}},
      {"copies", [](DEVMODEW* d, PDMAIN*, WORD) { d->dmCopies = 3; }, {"Copies\t3"}},
      {"collate", [](DEVMODEW*, PDMAIN* m, WORD) { m->dwFlags ^= 1u << 7; }, {"Collate:\tOn"}},
      {"staple", [](DEVMODEW*, PDMAIN* m, WORD) { m->Staple.wStaple |= 1u << 9; }, {"Staple:\tOn"}},
      {"carbon copy", [](DEVMODEW*, PDMAIN* m, WORD) { m->bCarbonCopy = 1; }, {"Carbon Copy:\tOn"}},
      {"bi-fold", [](DEVMODEW*, PDMAIN* m, WORD) { m->Fold.dwFold |= 1u; }, {"Bi-Fold:\tOn"}},
      {"separator pages", [](DEVMODEW*, PDMAIN* m, WORD) { m->dwFlags |= 1u << 29; }, {"Separator Pages\tPrinted"}},
      {"covers", [](DEVMODEW*, PDMAIN* m, WORD) { m->Cover.dwFlags |= 1u; }, {"Covers:\tOn"}},
      {"job storage", [](DEVMODEW*, PDMAIN* m, WORD) { m->dwJobRetention = (1u << 20) | 1u; },
       {"Proof and Hold:\tOn"}},
  };
  INT nRegNum = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "One " + std::to_string(nRegNum);
    StoreProfile(name.c_str(), nRegNum, [&](std::vector<BYTE>& dm) {
      auto* d = reinterpret_cast<DEVMODEW*>(dm.data());
      // ProfileMain finds the private data inside the copy being edited, so the current settings,
      // which the next case starts from, are not touched.
      c.edit(d, ProfileMain(d, static_cast<DWORD>(dm.size())), wFirstSource);
    });
    viewer.UpdateListView(list, name.c_str(), static_cast<DWORD>(nRegNum), nullptr, 0);
    std::vector<std::string> rows = Rows();
    ASSERT_GE(rows.size(), 6u);
    // Skips the five fixed rows. What is left must be the changed setting's row alone, without the
    // closing row.
    std::vector<std::string> compared(rows.begin() + 5, rows.end());
    if (std::string(c.name) == "print size row") {
      // The value of this row depends on the model's paper, so only the label and its tab are
      // compared.
      ASSERT_EQ(compared.size(), 1u);
      EXPECT_EQ(compared[0].substr(0, 11), "Print Size\t");
    } else {
      EXPECT_EQ(compared, c.rows);
    }
    ++nRegNum;
  }
  // The output tray: stored by its bin code, shown by its name.
  if (pd.GetMDRecordCount(MD_SECTION_OUTPUT_BIN) > 1) {
    pd.strings[ReadMDField<WORD>(pd.GetMDRecord(MD_SECTION_OUTPUT_BIN, 1), offsetof(MDOutputBinRecord, wStringId))] =
        u"Upper Tray";
    StoreProfile("Tray", 31, [](std::vector<BYTE>& dm) {
      auto* d = reinterpret_cast<DEVMODEW*>(dm.data());
      ProfileMain(d, static_cast<DWORD>(dm.size()))->wOutputBin = 1;
    });
    viewer.UpdateListView(list, "Tray", 31, nullptr, 0);
    EXPECT_EQ(Rows().back(), "Output Tray\tUpper Tray");
  }
  // The colour mode, on a colour model.
  if (bColor) {
    StoreProfile("Grey", 30, [](std::vector<BYTE>& dm) {
      auto* d = reinterpret_cast<DEVMODEW*>(dm.data());
      PDMAIN* m = ProfileMain(d, static_cast<DWORD>(dm.size()));
      // The low three bits of wColorMode hold the mode. They are cleared before 2, greyscale, is
      // put in, and the other bits keep their values.
      m->Color.wColorMode = static_cast<WORD>((m->Color.wColorMode & ~7u) | 2u);
    });
    viewer.UpdateListView(list, "Grey", 30, nullptr, 0);
    EXPECT_EQ(Rows().back(), "Color Mode\tGrayscale");
  }
  // The printer's default duplex on: a profile without duplex says off,
  // unless the page asks for no duplex row.
  const DWORD on = 1;
  // This comes after the other cases because they pass 0 as the last argument: with the printer's
  // default duplex on, their profiles without duplex would list "Duplex\tOff" too.
  ASSERT_TRUE(pd.SetPrinterRegData("ZVDuplexDefault", REG_DWORD, &on, sizeof(on)));
  viewer.UpdateListView(list, "Factory Default", 0, nullptr, 0);
  EXPECT_EQ(Rows().back(), "Duplex\tOff");
  viewer.UpdateListView(list, "Factory Default", 0, nullptr, 1);
  EXPECT_EQ(Rows().back(), "Same as the defaults\t");
}

// A stored profile can hold any sizes: a custom print size far beyond a custom paper of a
// tenth of a millimetre still gives its row (the scale is held to what an int carries).
TEST_F(DisplayProfileTest, APrintSizeFarBeyondItsPaperStillGivesItsRow) {
  const INT nSizes = pd.GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  ASSERT_GT(nSizes, 0);
  StoreProfile("Far", 29, [nSizes](std::vector<BYTE>& dm) {
    auto* d = reinterpret_cast<DEVMODEW*>(dm.data());
    PDMAIN* m = ProfileMain(d, static_cast<DWORD>(dm.size()));
    m->dwPrintSize &= ~0x80000000u;
    // Both papers are custom, one 1 unit wide and the other 0x7FFFFFFF. The ratio in percent is
    // 2147483647 * 100, about a hundred times what a 32-bit int can hold.
    m->Paper.wPaperSizeIdx = static_cast<WORD>(nSizes);
    m->CustomPaper.dwWidth = 1;
    m->CustomPaper.dwLength = 1;
    m->CustomPaper.dwUnit = 2;
    m->Paper.wDestPaperSizeIdx = static_cast<WORD>(nSizes);
    m->DestCustomPaper.dwWidth = 0x7FFFFFFFu;
    m->DestCustomPaper.dwLength = 0x7FFFFFFFu;
    m->DestCustomPaper.dwUnit = 2;
  });
  viewer.UpdateListView(list, "Far", 29, nullptr, 0);
  const std::vector<std::string> rows = Rows();
  // Looks for the row by its prefix anywhere in the list, since neither its position nor its value
  // is the point here. rfind with start 0 matches at the beginning of the string only.
  EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                         [](const std::string& r) { return r.rfind("Print Size\t", 0) == 0; }),
            rows.end());
}

// The regional rows follow the user's home region: thin-line mode 0 is
// listed only in region 45, mode 3 only elsewhere.
TEST_F(DisplayProfileTest, RegionalRowsByHomeRegion) {
  pd.strings[6490] = u"Thin Lines";
  pd.strings[6491] = u"Standard";
  pd.strings[6494] = u"Fine";
  StoreProfile("Thin3", 1, [](std::vector<BYTE>& dm) {
    auto* d = reinterpret_cast<DEVMODEW*>(dm.data());
    ProfileMain(d, static_cast<DWORD>(dm.size()))->wThinLine = 3;
  });
  // The four cases cross the two regions with thin-line modes 0 and 3. "Thin3" differs from the
  // defaults in both regions, yet in region 45 the difference is passed over and the list ends
  // with the closing row.
  struct Case {
    const char* region;
    const char* profile;
    INT number;
    std::string last;
  } cases[] = {
      {"45", "Factory Default", 0, "Thin Lines\tStandard"},
      {"244", "Factory Default", 0, "Same as the defaults\t"},
      {"45", "Thin3", 1, "Same as the defaults\t"},
      {"244", "Thin3", 1, "Thin Lines\tFine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.region) + " " + c.profile);
    // The region must be set before the update, since the rows are chosen while the list is being
    // built.
    zv::settings::Set("UserGeoId", c.region);
    viewer.UpdateListView(list, c.profile, static_cast<DWORD>(c.number), nullptr, 1);
    EXPECT_EQ(Rows().back(), c.last);
  }
  // The region setting is kept outside the fixture's printer data, so it is cleared here and does
  // not reach later tests.
  zv::settings::Clear("UserGeoId");
}

// The rows from the media type to the overprint, one changed setting (or a
// set mode, for the rows that compare nothing) at a time, against the
// defaults of the colour fixture model.
TEST_F(DisplayProfileTest, ComparisonRowsOfPrintingColourAndOverprint) {
  const ModelHeader header(pd.GetModelHeader());
  ASSERT_TRUE(header.IsColorDevice());
  // The cases rely on these two defaults: setting the booklet bit or another colour mode counts as
  // a change only when the default has it clear.
  ASSERT_EQ(CurrentMain()->Color.wColorMode & 7u, 0u) << "the defaults print in colour";
  ASSERT_EQ(CurrentMain()->Booklet.wFlags & 1u, 0u);
  const WORD wMediaType =
      ReadMDField<WORD>(pd.GetMDRecord(MD_SECTION_MEDIA_TYPE, 1), offsetof(MDMediaTypeRecord, wValueId));
  // The first case stores this media type. If it were the current one already, the profile would
  // equal the defaults and no row would appear.
  ASSERT_NE(static_cast<DWORD>(wMediaType), pd.GetDevModeW()->dmMediaType);
  pd.strings[ReadMDField<WORD>(pd.GetMDRecord(MD_SECTION_MEDIA_TYPE, 1), offsetof(MDMediaTypeRecord, wStringId))] =
      u"Thick &Paper";
  // Colour reproduction 1 reads 1181 on a model with header +210 bit 21.
  const std::string repro = header.Has(model_header::kColourReproductionModes) ? "Text and Graphics" : "Vivid Output";
  // The toner-save level 1: a model with levels names it 6488.
  pd.strings[6488] = u"Level 1";
  const std::string lean = header.LeanPrintLevels() ? "Level 1" : "On";

  using Edit = void (*)(DEVMODEW*, PDMAIN*);
  using Setup = void (*)(PRINTER_SETUP*);
  // The overprint restriction: PDL mode 3, overprint on, the TPDL option.
  static constexpr Edit kOverprint = [](DEVMODEW*, PDMAIN* m) {
    // The shared edits are static, so the captureless lambdas in the table can call them and still
    // convert to plain function pointers.
    m->wPdlId = 3;
    m->wOverPrint = 1;
  };
  static constexpr Setup kTpdl = [](PRINTER_SETUP* s) {
    s->dwRasterFlags &= ~1u;
    s->wTpdlOptions |= kTpdlOptionBit;
  };
  // The edit changes the stored profile and the setup changes the printer's settings while the
  // list is built. An empty rows list means that "[Changed]" stays the last row: a difference was
  // found, but neither a row nor the closing row is given.
  struct Case {
    const char* name;
    Edit edit;
    Setup setup;
    std::vector<std::string> rows;
  } cases[] = {
      {"media type of the model", [](DEVMODEW*, PDMAIN*) {}, nullptr, {"Media Type\tThick Paper"}},
      {"media type the model lacks", [](DEVMODEW* d, PDMAIN*) { d->dmMediaType = 999; }, nullptr,
       {"Media Type\tNot Found"}},
      {"booklet on the left edge", [](DEVMODEW*, PDMAIN* m) { m->Booklet.wFlags |= 1u; }, nullptr,
       {"Booklet\tLeft Edge"}},
      {"booklet on the right edge (bits 2 and 3 read 1)",
       [](DEVMODEW*, PDMAIN* m) { m->Booklet.wFlags = static_cast<WORD>((m->Booklet.wFlags & ~0xCu) | 0x5u); },
       nullptr, {"Booklet\tRight Edge"}},
      {"full bleed on", [](DEVMODEW*, PDMAIN* m) { m->wFullBleed |= 1u; }, nullptr, {"Full Bleed:\tOn"}},
      {"shift of 0.1 in, shown in inches", [](DEVMODEW*, PDMAIN* m) { m->Binding.dGutter += 0.1; },
       [](PRINTER_SETUP* s) { s->sUnits = 0; }, {"Image Shift X:\t0.30 in"}},
      {"shift of 0.1 in, shown in millimetres", [](DEVMODEW*, PDMAIN* m) { m->Binding.dGutterY += 0.1; },
       [](PRINTER_SETUP* s) { s->sUnits = 2; }, {"Image Shift Y:\t7.5 mm"}},
      {"a shift that is no number counts as changed",
       [](DEVMODEW*, PDMAIN* m) { m->Binding.dGutter = std::nan(""); }, [](PRINTER_SETUP* s) { s->sUnits = 0; },
       {"Image Shift X:\tnan in"}},
      {"a booklet hides the shift and the mirror",
       [](DEVMODEW*, PDMAIN* m) {
         // All three settings differ from the defaults, but with the booklet on only its own row
         // may appear.
         m->Booklet.wFlags |= 1u;
         m->Binding.dGutter += 0.1;
         m->dwFlags ^= 1u << 17;
       },
       nullptr, {"Booklet\tLeft Edge"}},
      {"mirror bit set reads off", [](DEVMODEW*, PDMAIN* m) { m->dwFlags |= 1u << 17; }, nullptr, {"Mirror:\tOff"}},
      {"toner save level 1", [](DEVMODEW*, PDMAIN* m) { m->dwFlags = (m->dwFlags & ~(0xFu << 20)) | (1u << 20); },
       nullptr, {"Toner Save:\t" + lean}},
      {"colour reproduction 1", [](DEVMODEW*, PDMAIN* m) { m->wColorTableId = 1; }, nullptr,
       {"Color Reproduction:\t" + repro}},
      {"colour reproduction 15 without the red stamp: no row",
       [](DEVMODEW*, PDMAIN* m) {
         m->wColorTableId = 15;
         m->bRedStamp = 0;
       },
       nullptr, {"Same as the defaults\t"}},
      {"colour reproduction 4 is not listed", [](DEVMODEW*, PDMAIN* m) { m->wColorTableId = 4; }, nullptr, {}},
      {"brightness while printing in colour: no tone rows", [](DEVMODEW*, PDMAIN* m) { m->sMonoBrightness = 3; },
       nullptr, {"Same as the defaults\t"}},
      {"brightness in colour mode 1: no tone rows",
       [](DEVMODEW*, PDMAIN* m) {
         m->sMonoBrightness = 3;
         m->Color.wColorMode = static_cast<WORD>((m->Color.wColorMode & ~7u) | 1u);
       },
       nullptr, {"Color Mode\tBlack and White"}},
      {"brightness in greyscale",
       [](DEVMODEW*, PDMAIN* m) {
         // One changed value gives the whole tone group: its heading, the brightness and the
         // contrast, though the contrast is as in the defaults. In colour, the same brightness
         // gives no row at all.
         m->sMonoBrightness = 3;
         m->Color.wColorMode = static_cast<WORD>((m->Color.wColorMode & ~7u) | 2u);
       },
       nullptr,
       {"Black and White Tone:\t", "  Brightness:\t3", "  Contrast:\t" + std::to_string(CurrentMain()->sMonoContrast),
        "Color Mode\tGrayscale"}},
      {"TrueType as outline", [](DEVMODEW* d, PDMAIN*) { d->dmTTOption = 2; }, nullptr,
       {"TrueType Fonts\tDownload as Outline"}},
      {"output optimisation of PostScript",
       [](DEVMODEW*, PDMAIN* m) { m->Graphics.wFlags = static_cast<WORD>((m->Graphics.wFlags & ~0x3C0u) | 0x40u); },
       [](PRINTER_SETUP* s) { s->bPdlId = 3; }, {"Output Optimization:\tOptimize for Portability"}},
      {"output optimisation of another PDL",
       [](DEVMODEW*, PDMAIN* m) { m->Graphics.wFlags = static_cast<WORD>((m->Graphics.wFlags & ~0x3C0u) | 0x40u); },
       nullptr, {"Same as the defaults\t"}},
      {"greys with black toner while printing in colour", [](DEVMODEW*, PDMAIN* m) { m->dwFlags ^= 1u << 30; },
       nullptr, {"Print Grays with Black Toner:\t" + std::string(CurrentMain()->dwFlags & (1u << 30) ? "Off" : "On")}},
      {"greys with black toner in greyscale: only the colour mode",
       [](DEVMODEW*, PDMAIN* m) {
         m->dwFlags ^= 1u << 30;
         m->Color.wColorMode = static_cast<WORD>((m->Color.wColorMode & ~7u) | 2u);
       },
       nullptr, {"Color Mode\tGrayscale"}},
      {"no colour correction mode", [](DEVMODEW*, PDMAIN* m) { m->Color.dwColorCorrection = 0; }, nullptr,
       {"Color Correction\tOff"}},
      {"device colour correction", [](DEVMODEW*, PDMAIN* m) { m->Color.dwColorCorrection = 1u << 1; }, nullptr,
       {"Color Correction\tDevice"}},
      {"device and system: the device's is the later",
       [](DEVMODEW*, PDMAIN* m) { m->Color.dwColorCorrection = (1u << 1) | (1u << 3); }, nullptr,
       {"Color Correction\tDevice"}},
      {"bit 2 as well: its text without the last character",
       [](DEVMODEW*, PDMAIN* m) { m->Color.dwColorCorrection = 0xEu; }, nullptr, {"Color Correction\tCustom"}},
      {"monitor simulation",
       [](DEVMODEW*, PDMAIN* m) {
         // The device bit alone would read "Device". The simulation bit replaces that text, and
         // the '*' at the end of "Monitor Simulation*" is dropped.
         m->Color.dwColorCorrection = 1u << 1;
         m->Color.dwMonitorSimulation |= 1u;
       },
       nullptr, {"Color Correction\tMonitor Simulation"}},
      {"no colour correction row in greyscale",
       [](DEVMODEW*, PDMAIN* m) {
         m->Color.dwColorCorrection = 1u << 1;
         m->Color.wColorMode = static_cast<WORD>((m->Color.wColorMode & ~7u) | 2u);
       },
       nullptr, {"Color Mode\tGrayscale"}},
      {"colour adjustment 2", [](DEVMODEW*, PDMAIN* m) { m->ColorAdj.nCustomId = 2; }, nullptr,
       {"Color Adjustment:\tPhoto"}},
      {"fine-line boost of PDL mode 3",
       [](DEVMODEW*, PDMAIN* m) {
         // Bits 14 and 15 of the flags hold the boost level. Clearing 0xC000 and setting 0x4000
         // makes it 1, listed as "Light".
         m->wPdlId = 3;
         m->Graphics.wFlags = static_cast<WORD>((m->Graphics.wFlags & ~0xC000u) | 0x4000u);
       },
       nullptr, {"Fine Line Boost\tLight"}},
      {"overprint where the restriction applies; it hides the boost and the colour correction",
       [](DEVMODEW* d, PDMAIN* m) {
         // The correction and the boost are set as well, so that the single expected row shows
         // both of them being held back by the overprint.
         kOverprint(d, m);
         m->dwFlags &= ~(1u << 30);
         m->Color.dwColorCorrection = 1u << 1;
         m->Graphics.wFlags = static_cast<WORD>((m->Graphics.wFlags & ~0xC000u) | 0x4000u);
       },
       kTpdl, {"Overprint:\tOn"}},
      {"overprint without the TPDL option: the restriction holds, no overprint row",
       [](DEVMODEW* d, PDMAIN* m) {
         // The profile still has overprint on; only the printer's option is off. The overprint row
         // goes, and the colour correction, held back in the case above, is listed again.
         kOverprint(d, m);
         m->dwFlags &= ~(1u << 30);
         m->Color.dwColorCorrection = 1u << 1;
       },
       [](PRINTER_SETUP* s) { s->wTpdlOptions &= static_cast<WORD>(~kTpdlOptionBit); }, {"Color Correction\tDevice"}},
      {"overprint in greyscale", [](DEVMODEW* d, PDMAIN* m) {
         kOverprint(d, m);
         m->dwFlags &= ~(1u << 30);
         m->Color.wColorMode = static_cast<WORD>((m->Color.wColorMode & ~7u) | 2u);
       },
       kTpdl, {"Color Mode\tGrayscale"}},
  };
  PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  ASSERT_NE(pSetup, nullptr);
  // A copy of the whole structure. It is put back before each case's setup and again after the
  // update, so no case sees the units, PDL or option bits of another.
  const PRINTER_SETUP saved = *pSetup;
  INT nRegNum = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "Rows " + std::to_string(nRegNum);
    StoreProfile(name.c_str(), nRegNum, [&](std::vector<BYTE>& dm) {
      auto* d = reinterpret_cast<DEVMODEW*>(dm.data());
      // The edits are captureless and cannot carry the media type read from the model, so it is
      // set here for the case whose name begins with "media type of". Renaming that case would
      // silently drop the change.
      if (std::string(c.name).rfind("media type of", 0) == 0) d->dmMediaType = wMediaType;
      c.edit(d, ProfileMain(d, static_cast<DWORD>(dm.size())));
    });
    *pSetup = saved;
    // The profile is already stored at this point, so the setup affects only how it is listed.
    // Cases with no setup run with the saved printer settings.
    if (c.setup) c.setup(pSetup);
    viewer.UpdateListView(list, name.c_str(), static_cast<DWORD>(nRegNum), nullptr, 0);
    *pSetup = saved;
    std::vector<std::string> rows = Rows();
    // At least five rows are needed for the range below to be valid. Exactly five leaves it empty,
    // as the case of colour reproduction 4 expects.
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 5, rows.end()), c.rows);
    ++nRegNum;
  }
}

// The colour adjustment the printer keeps for applications (or inside
// Explorer) is listed with its own label, unless colour mode 7 or a
// security package in use rules it out.
TEST_F(DisplayProfileTest, TheColourAdjustmentValueOfThePrinter) {
  DWORD data[432] = {};
  // Value 3 reads "Screen Match" and value 1, used at the end of this test, "Vivid". Outside
  // Explorer the first element is the one that shows.
  data[0] = 3;  // for applications
  data[1] = 0;  // inside Explorer
  ASSERT_TRUE(pd.SetPrinterRegData("ZVColorData2", REG_BINARY, data, sizeof(data)));
  StoreProfile("Pdl7", 60, [](std::vector<BYTE>& dm) {
    auto* d = reinterpret_cast<DEVMODEW*>(dm.data());
    // Only wPdlId is changed. The printer's value 3 is still in place when this profile is listed,
    // so the absence of the adjustment row comes from the 7.
    ProfileMain(d, static_cast<DWORD>(dm.size()))->wPdlId = 7;
  });
  viewer.UpdateListView(list, "Factory Default", 0, nullptr, 1);
  EXPECT_EQ(Rows().back(), "Color Adjustment (Application):\tScreen Match") << "the separator trimmed first";
  // With a description the profile's own value is read, which it lacks.
  viewer.UpdateListView(list, "Factory Default", 0, "", 1);
  EXPECT_EQ(Rows().back(), "Same as the defaults\t");
  viewer.UpdateListView(list, "Pdl7", 60, nullptr, 1);
  EXPECT_EQ(Rows().back(), "Same as the defaults\t");
  // The profile's own value, by its number.
  StoreProfile("Seven", 7, [](std::vector<BYTE>&) {});
  data[0] = 1;
  // The value's name carries the profile number in four digits, 7 as 0007. The printer's own value
  // is still 3, so "Vivid" can only have come from this one.
  ASSERT_TRUE(pd.SetPrinterRegData("ZVP_0007_ZVColorData2", REG_BINARY, data, sizeof(data)));
  viewer.UpdateListView(list, "Seven", 7, "", 1);
  EXPECT_EQ(Rows().back(), "Color Adjustment (Application):\tVivid");
}

TEST(DisplayProfileText, ModeFiveTextByVariant) {
  // The ids do not follow the order of the variants: 1 gives 9132 and 2 gives 9131. 0, 4 and 7
  // have no text of their own and share 9130.
  const std::pair<DWORD, UINT> cases[] = {{1, 9132}, {2, 9131}, {3, 9133}, {5, 9134},
                                          {6, 9135}, {0, 9130}, {4, 9130}, {7, 9130}};
  for (const auto& c : cases) {
    CDisplayProfile v;
    // Before the first SetMode5TextId call the id is 0, which none of the variants gives.
    EXPECT_EQ(v.GetMode5TextId(), 0u);
    // A zeroed buffer of the structure's size stands for the private data, with dwDualColor as its
    // one set field, so no printer is needed.
    std::vector<BYTE> block(sizeof(PDMAIN), 0);
    reinterpret_cast<PDMAIN*>(block.data())->dwDualColor = c.first;
    v.SetMode5TextId(reinterpret_cast<PDMAIN*>(block.data()));
    EXPECT_EQ(v.GetMode5TextId(), c.second) << c.first;
  }
}

// The viewer on a monochrome model (ZV-M2130).
class DisplayProfileMonoTest : public DisplayProfileTest {
 protected:
  void InstallModel() override {
    // SetUp calls this before Bind. The colour model's printer is removed first because the new
    // one takes its name, and Bind then finds the monochrome model under it. The driver must exist
    // before its model file is installed and before a printer can use it.
    zv::spooler::DeletePrinter(std::u16string_view(profiletest::kModelPrinter));
    static constexpr char16_t kMonoDriver[] = u"Morvade ZV-M2130 Profile";
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kMonoDriver, u"VQUC84RE.DLL", u"ZV-M2130.xml", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kMonoDriver, {mdtest::TestDataFolder() / "models" / "ZV-M2130.xml"}));
    ASSERT_TRUE(zv::spooler::AddPrinter(profiletest::kModelPrinter, kMonoDriver, u"LPT1:"));
    ASSERT_TRUE(profiletest::GiveSetup(profiletest::kModelPrinter));
  }
};

// On a monochrome model a greyscale profile is a change the colour-mode
// row does not list: no row, yet no closing row either, and the colour
// flag it clears keeps the colour correction out.
TEST_F(DisplayProfileMonoTest, GreyscaleIsAChangeWithoutARow) {
  // Confirms that the replaced model is the one that was bound; on the colour model both
  // expectations below would mean something else.
  ASSERT_FALSE(ModelHeader(pd.GetModelHeader()).IsColorDevice());
  ASSERT_EQ(CurrentMain()->Color.wColorMode & 7u, 0u);
  const struct {
    const char* name;
    WORD mode;
    std::string last;
  } cases[] = {
      {"greyscale: neither the colour mode, the correction nor the closing row", 2, "[Changed]\t"},
      {"mode 0 as the defaults: the colour flag is set, the correction listed", 0, "Color Correction\tDevice"},
  };
  INT nRegNum = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "Mono " + std::to_string(nRegNum);
    StoreProfile(name.c_str(), nRegNum, [&](std::vector<BYTE>& dm) {
      auto* d = reinterpret_cast<DEVMODEW*>(dm.data());
      PDMAIN* m = ProfileMain(d, static_cast<DWORD>(dm.size()));
      m->Color.wColorMode = static_cast<WORD>((m->Color.wColorMode & ~7u) | c.mode);
      // Both cases store the device correction, replacing the bit that SetUp sets to keep this row
      // out. The colour mode alone then decides whether the row is listed.
      m->Color.dwColorCorrection = 1u << 1;
    });
    viewer.UpdateListView(list, name.c_str(), static_cast<DWORD>(nRegNum), nullptr, 1);
    EXPECT_EQ(Rows().back(), c.last);
    ++nRegNum;
  }
}

}  // namespace
