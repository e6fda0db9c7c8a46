// The custom paper-size dialog driven through the UI test driver on the
// stand-in resource module's templates 11766/11776: the list of model sizes
// and custom entries, New/Save/Delete with the default names, typed and
// stepped length and width within the opener's limits, OK writing the store
// and the pdMain echo, failed writes, Cancel, the client without per-user
// sizes, the Vietnamese wide records; the opener's unit, limits and
// defaults; the value rules. PNG snapshots go to <build>/snapshots/layout/.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "custom_paper_store_fake.h"
#include "framework/custom_paper_list.h"
#include "framework/custom_paper_store.h"
#include "platform/commctrl_tooltip.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/ui_calllog.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"
#include "tests/tab_test_support.h"
#include "basic/custom_paper_dlg.h"
#include "basic/custom_paper_opener.h"
#include "uifeat/main_control_sets.h"

namespace {

using Dlg = CAdvancedPaperDlg;

// Printer data with a value store behind it. Tests fill the printer and user branches directly and
// read the log to see which values were written, where and in what order, for example
// "printer:JtCPSData" and then "printer:JtCPSCount".
class CpsPrinterData : public cpstest::CStoreValues<tabtest::TabPrinterData> {
 public:
  CpsPrinterData() {
    // The tests compare with these texts, so a change here changes their expectations. 6160 has an
    // ampersand on purpose, to show that the window title drops it; 100 to 102 are the names that
    // the sizes in Model refer to.
    strings = {{2117, u"Custom"},     {911, u"mm"},           {1377, u"in."},          {1376, u"millimetres"},
               {6160, u"Paper Si&ze"}, {9003, u"%s"},         {9004, u"Save changes?"}, {9063, u"No name"},
               {1772, u"Name taken"}, {9066, u"Not saved"},   {4156, u"Length tip"},   {4157, u"Width tip"},
               {100, u"A4"},          {101, u"Letter"},       {102, u"A3"},            {6152, u"&New"},
               {6153, u"&Delete"},    {8999, u"&Save"},       {6156, u"&Length:"},     {6157, u"&Width:"},
               {6150, u"Paper Size"}, {6154, u"Custom size"}, {6155, u"&Name:"},     {6161, u"Paper size list"},
               {6162, u"Source sizes"}, {6163, u"All sizes"}, {915, u"OK"},          {916, u"Cancel"}};
  }
};

// The model: A4, Letter and A3; the custom-size source (type 7) feeding A4
// and Letter with the demo printer's limits, width 70-297 mm, length
// 148-1220 mm; a second source first in the table with other limits.
mdtest::ModelImage Model(bool bRadioOption = false, bool bCustomSizes = true) {
  mdtest::ModelImage m;
  const size_t h = m.AddHeader();
  m.Put<DWORD>(h + 190, bCustomSizes ? (1u << 2) : 0);
  m.Put<DWORD>(h + 194, 1u << 19);
  if (bRadioOption) m.Put<DWORD>(h + 210, 1u << 8);
  // Name string, paper code, then width and length in tenths of a millimetre: A4 is code 9 and
  // 2100 x 2970, that is 210.0 x 297.0 mm.
  const WORD sizes[][4] = {{100, 9, 2100, 2970}, {101, 1, 2159, 2794}, {102, 8, 2970, 4200}};
  for (WORD i = 0; i < 3; ++i) {
    const size_t at = m.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE);
    m.Put<WORD>(at + 12, sizes[i][0]);  // the name's string id
    m.Put<WORD>(at + 16, sizes[i][1]);
    m.Put<WORD>(at + 24, sizes[i][2]);
    m.Put<WORD>(at + 26, sizes[i][3]);
  }
  // Source type, then maximum length, minimum length, maximum width and minimum width in tenths of
  // a millimetre. Lengths come before widths here, unlike in the size table above.
  const WORD sources[][5] = {{7, 12200, 1480, 2970, 700}, {4, 4200, 1480, 2970, 900}};
  for (WORD i = 0; i < 2; ++i) {
    const size_t at = m.Add(MD_SECTION_PAPER_SOURCE, i, MD_PAPER_SOURCE_SIZE);
    m.Put<WORD>(at + 14, sources[i][0]);
    // One bit for each size by its position: 0x3 feeds sizes 0 and 1, A4 and Letter; 0x7 feeds A3
    // too. This mask is what keeps A3 out of the dialog's list.
    m.Put<uint64_t>(at + 16, i == 0 ? 0x3u : 0x7u);
    for (WORD k = 0; k < 4; ++k) m.Put<WORD>(at + 32 + 2 * k, sources[i][k + 1]);
    m.Put<BYTE>(at + 40, i == 0 ? 1 : 0);
  }
  return m;
}

// The record starts zeroed and at most 31 characters are copied, so the name stays terminated even
// when it is cut. With unit 2 the sizes are tenths of a millimetre, with unit 0 thousandths of an
// inch: 8500 is 8.50 in.
CPSRecord Rec(const char* name, int32_t w, int32_t l, int32_t unit) {
  CPSRecord r{};
  std::strncpy(r.szName, name, 31);
  r.nWidth = w;
  r.nLength = l;
  r.nUnit = unit;
  return r;
}

using zv::ui::InLoop;

// What one dialog needs around it: printer data, the collection that leads to it, and the heads of
// the narrow and the wide list. The collection is given pointers to pd and manager, which are
// declared before it and so outlive it.
struct World {
  CpsPrinterData pd;
  tabtest::RecordingUIManager manager;
  CMainControlSets sets{nullptr};
  mdtest::ModelImage image;
  CPSNode head;
  CPSNodeW headW;
  HWND hDlg = nullptr;

  explicit World(mdtest::ModelImage m = Model()) : image(std::move(m)) {
    pd.UseImage(image);
    pd.setup.sUnits = 2;
    sets.SetPrinterData(&pd);
    sets.SetModuleIndex(1);
    sets.SetUIManager(&manager);
    // Scripted answers and the record of shown boxes are kept outside the World, so they are
    // cleared at both ends of its life; otherwise one test's answers could reach the next.
    zv::msgbox::Clear();
  }
  ~World() {
    // The heads are members, but the nodes appended to them are separate and have to be freed
    // here.
    CpsFree(&head);
    CpsFree(&headW);
    zv::msgbox::Clear();
  }
  PDMAIN* Main() { return pd.Main(); }
  DEVMODEW* DevMode() { return pd.GetDevModeW(); }
  // Puts the entries both into the chain handed to the opener and into the printer's store, so the
  // two agree at the start. The log is emptied afterwards, which leaves only the dialog's own
  // writes for the tests to compare.
  void Store(std::initializer_list<CPSRecord> recs) {
    for (const CPSRecord& r : recs) CpsAppend(&head, r);
    ASSERT_TRUE(SaveCPSList(&pd, false, &head, static_cast<INT>(recs.size())));
    pd.log.clear();
  }
  // Opens through the opener and runs the script on the dialog.
  INT Open(std::function<void(HWND)> script) {
    // The opener does not return until the dialog closes, so the script is queued first and runs
    // while the dialog is up. A script that leaves the dialog open gets a Cancel, without which
    // the call would never return. The result is the opener's: 1 after OK, 0 after Cancel.
    InLoop loop;
    loop.Then([&] {
      zv::ui::PumpUntilIdle();
      hDlg = zv::ui::Active();
      script(hDlg);
      if (IsWindow(hDlg)) SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    return OpenCustomPaperDialog(nullptr, Main(), &sets, &head, &headW);
  }
};

HWND Item(HWND hDlg, INT id) { return GetDlgItem(hDlg, id); }
std::u16string ItemText(HWND hDlg, INT id) { return zv::ui::Text(Item(hDlg, id)); }
bool Enabled(HWND hDlg, INT id) { return IsWindowEnabled(Item(hDlg, id)) != FALSE; }

void Click(HWND hDlg, INT id) {
  zv::ui::Click(Item(hDlg, id));
  // Lets messages posted by the click be handled before the caller looks at the result.
  zv::ui::PumpUntilIdle();
}

// Focus, replace, one EN_CHANGE per character, as a user types.
void TypeInto(HWND hDlg, INT id, const std::u16string& text) {
  // The focus is set first because typed characters go to the focused window. The focus stays in
  // the field afterwards, so a test can go on typing with zv::ui::Type alone.
  HWND h = Item(hDlg, id);
  SetFocus(h);
  SendMessageW(h, EM_SETSEL, 0, -1);
  SendMessageW(h, WM_CLEAR, 0, 0);
  zv::ui::Type(text);
  zv::ui::PumpUntilIdle();
}

// The up-down's UDN_DELTAPOS with this delta, as its arrow sends it.
void Spin(HWND hDlg, INT id, int delta) {
  // The notification goes to the dialog while the up-down itself does not move, so any change in
  // the field is the dialog's doing. In a millimetre dialog one step is a tenth: a delta of 5
  // turns 250 into 250.5.
  NMUPDOWN nm{};
  nm.hdr.hwndFrom = Item(hDlg, id);
  nm.hdr.idFrom = static_cast<UINT_PTR>(id);
  nm.hdr.code = UDN_DELTAPOS;
  // UDN_DELTAPOS carries the position before the step, with the step apart in iDelta.
  nm.iPos = static_cast<int>(SendMessageW(Item(hDlg, id), UDM_GETPOS32, 0, 0));
  nm.iDelta = delta;
  SendMessageW(hDlg, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&nm));
  zv::ui::PumpUntilIdle();
}

// Sends the focus-loss notification without moving the focus, so the check of this one field runs
// and no other control is entered.
void Leave(HWND hDlg, INT id) {
  SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(Item(hDlg, id)));
  zv::ui::PumpUntilIdle();
}

// Writes a picture for a person to look at and compares it with nothing; it fails only when no
// pixels could be taken or no picture was written.
void Snapshot(HWND hWnd, const std::string& name) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(hWnd, false, &pixels, &w, &h)) << name;
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  EXPECT_FALSE(zv::ui::WriteSnapshotForReview("layout", "custom-paper-" + name, view).empty()) << name;
}

// Reads the stored bytes back as narrow records. Their number follows from the size of the data,
// not from the stored count, so a test can tell the two apart. Looking up a value that is absent
// adds an empty one to the map, and the result is then empty.
std::vector<CPSRecord> Stored(CpsPrinterData& pd, std::map<std::string, std::vector<BYTE>>& store) {
  std::vector<CPSRecord> out(store["JtCPSData"].size() / sizeof(CPSRecord));
  std::memcpy(out.data(), store["JtCPSData"].data(), out.size() * sizeof(CPSRecord));
  (void)pd;
  return out;
}

}  // namespace

// ---- Value rules ------------------------------------------------------------------------

TEST(CustomPaperValues, LabelsNumbersAndNames) {
  // Unit 0 takes thousandths of an inch and shows two decimals, cut and not rounded: 11099 gives
  // 11,09. Other units count as tenths of a millimetre, as the row with unit 5 shows. The width
  // comes first.
  struct Label {
    int32_t w, l, unit;
    bool comma;
    const char16_t* unitText;
    const char16_t* expected;
  } labels[] = {
      {8500, 11000, 0, false, u"in.", u"8.50 x 11.00 in."}, {8050, 11000, 0, false, u"in.", u"8.05 x 11.00 in."},
      {2100, 2970, 2, false, u"mm", u"210.0 x 297.0 mm"},   {2100, 2975, 2, true, u"mm", u"210,0 x 297,5 mm"},
      {8005, 11099, 0, true, u"in.", u"8,00 x 11,09 in."},  {2100, 2970, 5, false, u"mm", u"210.0 x 297.0 mm"},
  };
  for (const Label& c : labels) EXPECT_EQ(Dlg::FormatSizeLabel(c.w, c.l, c.unit, c.comma, c.unitText), c.expected);

  // An empty text passes, so a field may be emptied while typing; a second point, a letter or a
  // sign does not.
  struct Number {
    const char* text;
    bool isNumber;
  } numbers[] = {{"215.9", true}, {"300", true}, {"1.2.3", false}, {"12a", false}, {"", true}, {"-5", false}};
  for (const Number& c : numbers) EXPECT_EQ(Dlg::IsNumberText(c.text, std::strlen(c.text)), c.isNumber) << c.text;

  // The factor turns the shown number into whole units: 215,9 times 10 is 2159 tenths of a
  // millimetre, 8.5 times 100 is 850 hundredths of an inch. Comma and point are both accepted. The
  // eleven nines are refused because the product does not fit an INT.
  INT v = 0;
  double x = 0;
  EXPECT_TRUE(Dlg::ParseDisplayValue("215,9", 10, &v, &x));
  EXPECT_EQ(v, 2159);
  EXPECT_TRUE(Dlg::ParseDisplayValue("8.5", 100, &v, &x));
  EXPECT_EQ(v, 850);
  EXPECT_FALSE(Dlg::ParseDisplayValue("abc", 10, &v, &x));
  EXPECT_FALSE(Dlg::ParseDisplayValue("99999999999", 100, &v, &x));
  // The way back: unit 2 shows one decimal, unit 0 two.
  EXPECT_EQ(Dlg::FormatValue(2159, 2, false), "215.9");
  EXPECT_EQ(Dlg::FormatValue(850, 0, true), "8,50");

  // Record values in the dialog's unit: inch records in hundredths of an
  // inch, millimetre records converted with 0.3937 (rounded) and 2.54 (cut);
  // an unknown unit counts as millimetres.
  struct Convert {
    int32_t value, recordUnit;
    INT dialogUnit, expected;
  } converts[] = {{8500, 0, 0, 850}, {8500, 0, 2, 2159}, {2100, 2, 2, 2100}, {2100, 2, 0, 827}, {2100, 7, 0, 827}};
  // 8500 thousandths of an inch are 850 hundredths, and 850 x 2.54 gives 2159 tenths of a
  // millimetre. The other way, 2100 x 0.3937 is 826.77 and is rounded to 827.
  for (const Convert& c : converts) EXPECT_EQ(Dlg::RecordToDisplay(c.value, c.recordUnit, c.dialogUnit), c.expected);

  // The primary language, the low ten bits of the id, decides: 7 and 0x0407 give the same answer,
  // as do 9 and 0x0409.
  for (WORD lang : {7, 12, 25, 0x0407, 0x040C}) EXPECT_TRUE(Dlg::UsesDecimalComma(lang)) << lang;
  for (WORD lang : {9, 17, 42, 0x0409}) EXPECT_FALSE(Dlg::UsesDecimalComma(lang)) << lang;

  // U+3000, the ideographic space, counts as a blank; the space inside the name stays. The hex
  // escape ends at the N only because N is no hex digit, so a name starting with A to F would be
  // swallowed by it.
  char16_t text[] = u" \t\x3000Name 1 \x3000";
  EXPECT_EQ(std::u16string(Dlg::TrimBlanks(text)), u"Name 1");
  char16_t blank[] = u"  \t";
  EXPECT_EQ(std::u16string(Dlg::TrimBlanks(blank)), u"");
}

// ---- The opener -----------------------------------------------------------------------

TEST(CustomPaperOpener, UnitLimitsAndDefaults) {
  // The language picks the unit, millimetres for 0x0407 and inches for 1033, unless
  // IsUserSetChange is 1; then the setup record's unit decides. Expected values are unit, maximum
  // and minimum width, maximum and minimum length, then default width and length. In inches the
  // source's limits are converted and rounded: 700 x 0.3937 is 275.59, so 276.
  struct Case {
    const char* name;
    DWORD userSet;  // "IsUserSetChange" (0xFFFF: a 2-byte value)
    SHORT setupUnit;
    WORD language;
    WORD maxLength;
    DWORD deviceClass;
    WORD family;
    bool sources;
    CustomPaperDialogSetup expected;
  } cases[] = {
      {"millimetres by language", 0, 0, 0x0407, 12200, 0, 0, true, {2, 2970, 700, 12200, 1480, 2159, 2794}},
      {"inches by language 1033", 0, 2, 1033, 12200, 0, 0, true, {0, 1169, 276, 4800, 583, 850, 1100}},
      {"chosen unit: millimetres", 1, 2, 1033, 12200, 0, 0, true, {2, 2970, 700, 12200, 1480, 2159, 2794}},
      {"chosen unit: inches", 1, 0, 0x0407, 12200, 0, 0, true, {0, 1169, 276, 4800, 583, 850, 1100}},
      {"a value of another size is 0", 0xFFFF, 0, 0x0407, 12200, 0, 0, true, {2, 2970, 700, 12200, 1480, 2159, 2794}},
      {"4803 becomes 4800", 0, 0, 1033, 12200, 3, 20, true, {0, 1169, 276, 4800, 583, 850, 1100}},
      {"class 3 family 36 keeps 4803", 0, 0, 1033, 12200, 3, 36, true, {0, 1169, 276, 4803, 583, 850, 1100}},
      {"class 2 family 93 keeps 4803", 0, 0, 1033, 12200, 2, 93, true, {0, 1169, 276, 4803, 583, 850, 1100}},
      {"class 2 family 94", 0, 0, 1033, 12200, 2, 94, true, {0, 1169, 276, 4800, 583, 850, 1100}},
      {"no sources, millimetres", 0, 0, 0x0407, 0, 0, 0, false, {2, 2159, 787, 3556, 1473, 2159, 2794}},
      {"no sources, inches", 0, 0, 1033, 0, 0, 0, false, {0, 850, 310, 1400, 580, 850, 1100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mdtest::ModelImage m;
    const size_t h = m.AddHeader();
    // The class starts at bit 5 of the DWORD at header +194; the family is the WORD at +250. In
    // the table, only class 3 with family 36 and class 2 with family 93 keep the converted maximum
    // length of 4803.
    m.Put<DWORD>(h + 194, c.deviceClass << 5);
    m.Put<WORD>(h + 250, c.family);
    // Without a source record the expected limits are fixed ones, such as widths from 787 to 2159
    // in millimetre units; the row's maxLength is then not used.
    if (c.sources) {
      const size_t at = m.Add(MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE);
      m.Put<WORD>(at + 14, 7);
      const WORD lim[4] = {c.maxLength, 1480, 2970, 700};
      for (int k = 0; k < 4; ++k) m.Put<WORD>(at + 32 + 2 * k, lim[k]);
    }
    CpsPrinterData pd;
    pd.UseImage(m);
    pd.wLanguage = c.language;
    pd.setup.sUnits = c.setupUnit;
    // 0xFFFF is a mark of this table, not a stored number. Two bytes holding 1 are stored instead:
    // were they taken as 1, the setup unit 0 would give inches, whereas the row expects
    // millimetres.
    if (c.userSet == 0xFFFF)
      pd.printer["IsUserSetChange"] = {1, 0};
    else
      pd.printer["IsUserSetChange"].assign(reinterpret_cast<const BYTE*>(&c.userSet),
                                           reinterpret_cast<const BYTE*>(&c.userSet) + 4);
    CustomPaperDialogSetup s;
    ASSERT_TRUE(ComputeCustomPaperDialogSetup(&pd, pd.GetDevModeW(), &s));
    EXPECT_EQ(s.nUnit, c.expected.nUnit);
    EXPECT_EQ(s.nMaxWidth, c.expected.nMaxWidth);
    EXPECT_EQ(s.nMinWidth, c.expected.nMinWidth);
    EXPECT_EQ(s.nMaxLength, c.expected.nMaxLength);
    EXPECT_EQ(s.nMinLength, c.expected.nMinLength);
    EXPECT_EQ(s.nDefaultWidth, c.expected.nDefaultWidth);
    EXPECT_EQ(s.nDefaultLength, c.expected.nDefaultLength);
  }
  // On a client the user's own value decides.
  mdtest::ModelImage m = Model();
  CpsPrinterData pd;
  pd.UseImage(m);
  // Only the user's branch has the value here. The result is inches, from the setup unit, although
  // language 0x0407 by itself would give millimetres.
  pd.bClient = true;
  pd.wLanguage = 0x0407;
  pd.setup.sUnits = 0;
  const DWORD one = 1;
  pd.user["IsUserSetChange"].assign(reinterpret_cast<const BYTE*>(&one), reinterpret_cast<const BYTE*>(&one) + 4);
  CustomPaperDialogSetup s;
  ASSERT_TRUE(ComputeCustomPaperDialogSetup(&pd, pd.GetDevModeW(), &s));
  EXPECT_EQ(s.nUnit, 0);
}

// Without printer data in the collection, without pdMain or without the
// list of the form in use the opener answers that it did not open: no
// window comes up and the list stays as it was.
TEST(CustomPaperOpener, DoesNotOpenWithoutWhatTheDialogNeeds) {
  World w;
  w.Store({Rec("Kept", 2000, 2500, 2)});
  CMainControlSets empty(nullptr);
  struct Case {
    const char* what;
    CApiCtrlSetCollection* sets;
    bool main, head, headW;
    WORD language;
  } cases[] = {
      {"a collection without printer data", &empty, true, true, true, 0x0409},
      {"no collection", nullptr, true, true, true, 0x0409},
      {"no pdMain", &w.sets, false, true, true, 0x0409},
      {"no narrow list", &w.sets, true, false, true, 0x0409},
      {"no wide list for a Vietnamese UI", &w.sets, true, true, false, 0x042A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 0x042A makes the wide list the one in use, so a missing wide list stops the opener even
    // though the narrow one is there.
    w.pd.wLanguage = c.language;
    bool opened = false;
    INT r = 0;
    {
      InLoop loop;
      // If a dialog does come up, it is noted and cancelled, so the test fails instead of waiting
      // in the modal loop.
      loop.Then([&] {
        zv::ui::PumpUntilIdle();
        if (HWND h = zv::ui::Active()) {
          opened = true;
          SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
      });
      r = OpenCustomPaperDialog(nullptr, c.main ? w.Main() : nullptr, c.sets, c.head ? &w.head : nullptr,
                                c.headW ? &w.headW : nullptr);
    }
    EXPECT_EQ(r, kCustomPaperDialogNotOpened);
    EXPECT_FALSE(opened);
    ASSERT_NE(w.head.pNext, nullptr);
    EXPECT_STREQ(w.head.pNext->rec.szName, "Kept");
  }
}

// ---- The dialog ------------------------------------------------------------------------

// The list: the sizes the custom source feeds (A4 and Letter, not A3), then
// the stored entries within the source limits; the selected entry's values
// in millimetres and its label.
TEST(CustomPaperDialog, ListFieldsAndLabel) {
  World w;
  w.Store({Rec("Card", 1000, 1480, 2), Rec("Inch", 8500, 11000, 0), Rec("Huge", 5000, 1480, 2)});
  // Positions count the three model sizes first, so Card is 3 and Inch is 4. The paper codes of
  // custom entries run from 541, which makes Inch 542.
  w.Main()->Paper.wPaperSizeIdx = 4;  // the second custom entry (3 model sizes + 1)
  w.DevMode()->dmPaperSize = 542;
  const INT r = w.Open([&](HWND h) {
    HWND list = Item(h, Dlg::kPaperList);
    EXPECT_EQ(zv::ui::ListItems(list), (std::vector<std::u16string>{u"A4", u"Letter", u"Card", u"Inch"}))
        << "A3 is not fed by the source; the 500 mm wide entry is out of range";
    // Row 3 and not 4: A3 has a position among the model sizes but no row in the list.
    EXPECT_EQ(zv::ui::ListSelection(list), std::vector<int>{3});
    EXPECT_EQ(ItemText(h, Dlg::kNameEdit), u"Inch");
    // 11000 thousandths of an inch become 1100 hundredths, and times 2.54 that is 2794, shown as
    // 279.4. The label further down keeps the entry's own unit, so it stays in inches.
    EXPECT_EQ(ItemText(h, Dlg::kLengthEdit), u"279.4");
    EXPECT_EQ(ItemText(h, Dlg::kWidthEdit), u"215.9");
    EXPECT_EQ(ItemText(h, Dlg::kSizeLabel), u"8.50 x 11.00 in.");
    EXPECT_EQ(ItemText(h, Dlg::kLengthUnit), u"millimetres");
    EXPECT_TRUE(Enabled(h, Dlg::kNewButton));
    EXPECT_TRUE(Enabled(h, Dlg::kDeleteButton));
    // The title is string 6160 without its access-key mark.
    EXPECT_EQ(zv::ui::Text(h), u"Paper Size");
    Snapshot(h, "mm-custom-selected");
    // A model size: its values within the limits, the name empty, the
    // fields of the name disabled.
    ASSERT_TRUE(zv::ui::SelectListItem(list, 0));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(ItemText(h, Dlg::kLengthEdit), u"297.0");
    EXPECT_EQ(ItemText(h, Dlg::kNameEdit), u"");
    EXPECT_FALSE(Enabled(h, Dlg::kNameEdit));
    EXPECT_EQ(ItemText(h, Dlg::kSizeLabel), u"A4");
    // Selecting a row writes to the DEVMODE at once, before OK. That is why the checks after
    // Cancel look for the old paper code again.
    EXPECT_EQ(w.DevMode()->dmPaperSize, 9);
    Snapshot(h, "mm-model-size");
  });
  EXPECT_EQ(r, 0) << "cancelled";
  EXPECT_EQ(w.DevMode()->dmPaperSize, 542) << "Cancel restores the paper";
  EXPECT_EQ(w.Main()->Paper.wPaperSizeIdx, 4);
  // Counts Huge as well: an entry outside the limits is left out of the list box but not out of
  // the chain.
  EXPECT_EQ(CpsCount(&w.head), 3u) << "the opener's chain is untouched";
  EXPECT_TRUE(w.pd.log.empty()) << "nothing stored";
}

// New three times names the entries _01 to _03; after deleting the second,
// New makes _02 again. OK stores the entries with the selection and the echo.
TEST(CustomPaperDialog, NewNamesDeleteAndOk) {
  World w;
  w.Main()->Paper.wPaperSizeIdx = 0;
  w.DevMode()->dmPaperSize = 9;
  // Yes to whatever the dialog asks along the way. Six answers are an upper bound, not the number
  // of boxes expected.
  zv::msgbox::ScriptAnswers({IDYES, IDYES, IDYES, IDYES, IDYES, IDYES});
  const INT r = w.Open([&](HWND h) {
    HWND list = Item(h, Dlg::kPaperList);
    for (int i = 0; i < 3; ++i) Click(h, Dlg::kNewButton);
    EXPECT_EQ(zv::ui::ListItems(list), (std::vector<std::u16string>{u"A4", u"Letter", u"Custom_01", u"Custom_02",
                                                                     u"Custom_03"}));
    // Rows 0 and 1 are A4 and Letter, so row 3 is Custom_02.
    ASSERT_TRUE(zv::ui::SelectListItem(list, 3));
    zv::ui::PumpUntilIdle();
    Click(h, Dlg::kDeleteButton);
    EXPECT_EQ(zv::ui::ListItems(list),
              (std::vector<std::u16string>{u"A4", u"Letter", u"Custom_01", u"Custom_03"}));
    Click(h, Dlg::kNewButton);
    // The freed number is used again, but the entry goes to the end, so the order becomes 01, 03,
    // 02. The stored records are expected in that order too.
    EXPECT_EQ(zv::ui::ListItems(list).back(), u"Custom_02");
    EXPECT_EQ(ItemText(h, Dlg::kLengthEdit), u"279.4") << "the default length, 11 in";
    EXPECT_EQ(ItemText(h, Dlg::kWidthEdit), u"215.9");
    Snapshot(h, "mm-new-entry");
    // Typed and stepped values, then Save.
    TypeInto(h, Dlg::kLengthEdit, u"250");
    TypeInto(h, Dlg::kWidthEdit, u"180");
    Spin(h, Dlg::kLengthUpDown, 5);
    EXPECT_EQ(ItemText(h, Dlg::kLengthEdit), u"250.5");
    Click(h, Dlg::kSaveButton);
    EXPECT_EQ(ItemText(h, Dlg::kSizeLabel), u"180.0 x 250.5 mm");
    // The selection is the fourth custom entry.
    EXPECT_EQ(w.Main()->Paper.wPaperSizeIdx, 3 + 2);
    EXPECT_EQ(w.DevMode()->dmPaperSize, 541 + 2);
    Click(h, IDOK);
  });
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(zv::msgbox::Shown().empty() || zv::msgbox::Shown().size() <= 6);
  // One write each, the records before their count, and nothing to the user's branch.
  EXPECT_EQ(w.pd.log, (std::vector<std::string>{"printer:JtCPSData", "printer:JtCPSCount"}));
  const std::vector<CPSRecord> stored = Stored(w.pd, w.pd.printer);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_STREQ(stored[0].szName, "Custom_01");
  EXPECT_STREQ(stored[1].szName, "Custom_03");
  EXPECT_STREQ(stored[2].szName, "Custom_02");
  EXPECT_EQ(stored[2].nWidth, 1800);
  EXPECT_EQ(stored[2].nLength, 2505);
  EXPECT_EQ(stored[2].nUnit, 2);
  EXPECT_EQ(stored[0].bSelected + stored[1].bSelected, 0);
  EXPECT_EQ(stored[2].bSelected, 1);
  // The echo and the list handed back.
  EXPECT_EQ(w.Main()->CustomPaper.dwWidth, 1800u);
  EXPECT_EQ(w.Main()->CustomPaper.dwLength, 2505u);
  // The low five bits: 0x10 marks the echo as filled and 2 is the unit, together 0x12.
  EXPECT_EQ(w.Main()->CustomPaper.dwUnit & 0x1F, 0x10u | 2u);
  EXPECT_STREQ(w.Main()->CustomPaper.szName, "Custom_02");
  // The row in the list box, counted from 0: A4, Letter, 01, 03, 02. It differs from
  // wPaperSizeIdx, which is 5 because it counts A3.
  EXPECT_EQ(w.Main()->CustomPaper.wListPosition, 4);
  ASSERT_EQ(CpsCount(&w.head), 3u);
  EXPECT_EQ(CpsNth(&w.head, 2)->rec.nLength, 2505);
  // The one reader reads what the dialog stored.
  CustomPaperList list;
  ASSERT_TRUE(ReadCustomPaperList(&w.pd, w.Main(), 0x0409, &list));
  EXPECT_EQ(list.dwCount, 3u);
  EXPECT_EQ(list.entries[2].bSelected, 1);
}

// Typed values: out of the limits they are corrected when the field is left;
// a letter restores the last text; an emptied field gets its value back.
TEST(CustomPaperDialog, TypedAndSteppedFields) {
  // In the last row the x is taken back as soon as it is typed, which leaves 2. That is below the
  // minimum, so leaving the field gives 148.0. With a German UI the corrected value is written
  // with a comma as well.
  struct Case {
    const char* name;
    WORD language;
    INT field;
    const char16_t* typed;
    const char16_t* shown;  // after leaving the field
  } cases[] = {
      {"width above the maximum", 0x0809, Dlg::kWidthEdit, u"300", u"297.0"},
      {"width below the minimum", 0x0809, Dlg::kWidthEdit, u"50", u"70.0"},
      {"width within the limits", 0x0809, Dlg::kWidthEdit, u"215.9", u"215.9"},
      {"German comma", 0x0407, Dlg::kWidthEdit, u"215,9", u"215,9"},
      {"German comma above the maximum", 0x0407, Dlg::kWidthEdit, u"300,5", u"297,0"},
      {"length above the maximum", 0x0809, Dlg::kLengthEdit, u"1300", u"1220.0"},
      {"a short length becomes the minimum", 0x0809, Dlg::kLengthEdit, u"2x", u"148.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.pd.wLanguage = c.language;
    w.Store({Rec("Card", 1000, 1480, 2)});
    // Position 3 is Card, the only custom entry, so the typing changes an existing entry and does
    // not start a new one.
    w.Main()->Paper.wPaperSizeIdx = 3;
    w.DevMode()->dmPaperSize = 541;
    w.Open([&](HWND h) {
      TypeInto(h, c.field, c.typed);
      Leave(h, c.field);
      EXPECT_EQ(ItemText(h, c.field), c.shown);
    });
  }

  // Spinning at the maximum stays at the maximum; spinning a model size
  // starts a new entry with the spun value.
  World w;
  // The width is already at the source's maximum of 297.0 mm, so a single step up would exceed it.
  w.Store({Rec("Card", 2970, 1480, 2)});
  w.Main()->Paper.wPaperSizeIdx = 3;
  w.Open([&](HWND h) {
    TypeInto(h, Dlg::kLengthEdit, u"250");
    zv::ui::Type(u"x");
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(ItemText(h, Dlg::kLengthEdit), u"250") << "a letter restores the text at once";
    Spin(h, Dlg::kWidthUpDown, 1);
    EXPECT_EQ(ItemText(h, Dlg::kWidthEdit), u"297.0");
    ASSERT_TRUE(zv::ui::SelectListItem(Item(h, Dlg::kPaperList), 0));
    zv::ui::PumpUntilIdle();
    // A4 is 297.0 mm long, and ten steps of a tenth down give 296.0. The model size is not
    // altered; the value goes into the new Custom_01.
    Spin(h, Dlg::kLengthUpDown, -10);
    EXPECT_EQ(zv::ui::ListItems(Item(h, Dlg::kPaperList)).back(), u"Custom_01");
    EXPECT_EQ(ItemText(h, Dlg::kLengthEdit), u"296.0");
  });
}

// A failed write at OK: the dialog says so and stays open with its list;
// Cancel then leaves the chain, the store and pdMain as they were.
TEST(CustomPaperDialog, FailedWriteKeepsTheDialogOpen) {
  World w;
  w.Store({Rec("Card", 1000, 1480, 2)});
  w.Main()->Paper.wPaperSizeIdx = 3;
  w.DevMode()->dmPaperSize = 541;
  const DWORD dwFlagsBefore = w.Main()->CustomPaper.dwUnit;
  // Cleared so that a bit set by an OK that then failed would show in the check at the end.
  w.Main()->dwFlags &= ~(1u << 29);
  // Refuses writes to the printer's branch. Set only after Store, which has to write there itself.
  w.pd.refusePrinter = "*";
  zv::msgbox::ScriptAnswers({IDOK});
  const INT r = w.Open([&](HWND h) {
    Click(h, IDOK);
    EXPECT_TRUE(IsWindow(h)) << "the dialog stays open";
    ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
    EXPECT_EQ(zv::msgbox::Shown()[0].text, u"Not saved");
    EXPECT_EQ(zv::msgbox::Shown()[0].caption, u"Paper Size") << "the dialog's title, without the access key";
    // A4, Letter and Card: the failed write has not cost the dialog its list.
    EXPECT_EQ(zv::ui::ListItems(Item(h, Dlg::kPaperList)).size(), 3u);
  });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(CpsCount(&w.head), 1u);
  EXPECT_STREQ(CpsNth(&w.head, 0)->rec.szName, "Card");
  EXPECT_EQ(w.Main()->CustomPaper.dwUnit, dwFlagsBefore);
  EXPECT_EQ(w.Main()->dwFlags & (1u << 29), 0u) << "the radio choice is not stored";
  // The count written by Store is still there.
  EXPECT_EQ(w.pd.Count(w.pd.printer), 1u);
}

// A client of a shared printer without per-user sizes cannot edit; with the
// option the list goes to the user's branch only.
TEST(CustomPaperDialog, ClientCases) {
  // The user option decides both things: whether the controls can be used and whether OK writes.
  // OK answers 1 in both cases, so the result alone does not say that anything was stored.
  for (bool perUser : {false, true}) {
    SCOPED_TRACE(perUser ? "per-user sizes" : "no per-user sizes");
    World w;
    w.pd.bClient = true;
    w.Main()->bCustomSizesPerUser = perUser ? 1 : 0;
    w.Main()->Paper.wPaperSizeIdx = 0;
    const INT r = w.Open([&](HWND h) {
      EXPECT_EQ(Enabled(h, Dlg::kNewButton), perUser);
      EXPECT_EQ(Enabled(h, Dlg::kLengthEdit), perUser);
      if (perUser) Click(h, Dlg::kNewButton);
      if (!perUser) Snapshot(h, "client-read-only");
      Click(h, IDOK);
    });
    EXPECT_EQ(r, 1);
    if (perUser) {
      EXPECT_EQ(w.pd.log, (std::vector<std::string>{"user:JtCPSData", "user:JtCPSCount"}));
    } else {
      EXPECT_EQ(w.pd.log, std::vector<std::string>{}) << "nothing to write on such a client";
    }
  }
}

// The Vietnamese UI: wide records of 80 bytes, the wide echo, the wider window.
TEST(CustomPaperDialog, VietnameseWideRecords) {
  World w;
  w.pd.wLanguage = 0x042A;
  CPSRecordW rec{};
  // Eight UTF-16 units of two bytes each; the record was zeroed, so the name is terminated.
  std::memcpy(rec.wszName, u"Khổ giấy", 2 * 8);
  rec.nWidth = 1000;
  rec.nLength = 1480;
  rec.nUnit = 2;
  CpsAppend(&w.headW, rec);
  ASSERT_TRUE(SaveCPSListW(&w.pd, false, &w.headW, 1));
  w.pd.log.clear();
  w.Main()->Paper.wPaperSizeIdx = 3;
  const INT r = w.Open([&](HWND h) {
    EXPECT_EQ(zv::ui::ListItems(Item(h, Dlg::kPaperList)).back(), u"Khổ giấy");
    Snapshot(h, "vietnamese");
    Click(h, IDOK);
  });
  EXPECT_EQ(r, 1);
  // One wide record; the narrow ones take 48 bytes each.
  EXPECT_EQ(w.pd.DataSize(w.pd.printer), 80u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(w.Main()->WideCustomPaper.wszName)), u"Khổ giấy");
  // Bit 4 marks the echo as filled, as in the narrow form, but here it is in dwFlags and not in
  // dwUnit.
  EXPECT_EQ(w.Main()->WideCustomPaper.dwFlags & 0x10u, 0x10u);
  EXPECT_EQ(w.Main()->WideCustomPaper.dwWidth, 1000u);
  EXPECT_EQ(CpsCount(&w.headW), 1u);
}

// An inch dialog: model sizes in hundredths of an inch, the unit caption.
TEST(CustomPaperDialog, InchDialog) {
  World w;
  w.pd.wLanguage = 1033;
  w.pd.setup.sUnits = 0;
  // Position 1 is Letter, whose paper code is also 1. Its 2794 tenths of a millimetre times 0.3937
  // round to 1100, shown as 11.00; 2159 gives 850, shown as 8.50.
  w.Main()->Paper.wPaperSizeIdx = 1;
  w.DevMode()->dmPaperSize = 1;
  w.Open([&](HWND h) {
    EXPECT_EQ(ItemText(h, Dlg::kLengthEdit), u"11.00");
    EXPECT_EQ(ItemText(h, Dlg::kWidthEdit), u"8.50");
    EXPECT_EQ(ItemText(h, Dlg::kLengthUnit), u"in.");
    Snapshot(h, "inch-letter");
  });
}

// The right-to-left template for Arabic.
TEST(CustomPaperDialog, RightToLeftTemplate) {
  World w;
  w.pd.wLanguage = 0x0401;
  w.Open([&](HWND h) {
    // The mirrored layout is an extended window style, so it tells which template was used without
    // looking at the controls.
    EXPECT_NE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
    Snapshot(h, "right-to-left");
  });
}

// The commands' edge rules: the duplicate name, the twentieth entry, the
// unsaved-change question, deleting the last entry, PDL class 7, help.
TEST(CustomPaperDialog, CommandRules) {
  {
    SCOPED_TRACE("saving under another entry's name");
    World w;
    w.Store({Rec("Card", 1000, 1480, 2), Rec("Post", 1000, 1500, 2)});
    // Position 4 is Post, so the name typed below collides with the other entry, Card.
    w.Main()->Paper.wPaperSizeIdx = 4;
    zv::msgbox::ScriptAnswers({IDOK});
    w.Open([&](HWND h) {
      TypeInto(h, Dlg::kNameEdit, u"Card");
      // A second change besides the name: the refused Save must not let the new width through
      // either, and the OK that follows must not store it.
      TypeInto(h, Dlg::kWidthEdit, u"120");
      Click(h, Dlg::kSaveButton);
      ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
      EXPECT_EQ(zv::msgbox::Shown()[0].text, u"Name taken");
      EXPECT_EQ(zv::ui::ListItems(Item(h, Dlg::kPaperList)),
                (std::vector<std::u16string>{u"A4", u"Letter", u"Card", u"Post"}));
      Click(h, IDOK);
    });
    const std::vector<CPSRecord> stored = Stored(w.pd, w.pd.printer);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_STREQ(stored[1].szName, "Post");
    EXPECT_EQ(stored[1].nWidth, 1000) << "the entry keeps its size";
  }
  {
    SCOPED_TRACE("twenty entries");
    World w;
    std::vector<CPSRecord> recs;
    // Widths run from 100.0 to 101.9 mm, all within the source's limits, so every entry gets a
    // row: 20 and the two model sizes make 22.
    for (int i = 0; i < 20; ++i) CpsAppend(&w.head, Rec(("S" + std::to_string(i)).c_str(), 1000 + i, 1500, 2));
    ASSERT_TRUE(SaveCPSList(&w.pd, false, &w.head, 20));
    w.Main()->Paper.wPaperSizeIdx = 3;
    w.Open([&](HWND h) {
      EXPECT_FALSE(Enabled(h, Dlg::kNewButton)) << "no 21st entry";
      EXPECT_EQ(zv::ui::ListItems(Item(h, Dlg::kPaperList)).size(), 22u);
      Click(h, IDOK);
    });
    // 20 records of 48 bytes.
    EXPECT_EQ(w.pd.DataSize(w.pd.printer), 960u);
    EXPECT_EQ(w.pd.Count(w.pd.printer), 20u);
  }
  {
    SCOPED_TRACE("leaving a new entry: Cancel keeps it, No drops it");
    World w;
    w.Main()->Paper.wPaperSizeIdx = 0;
    // Used in order: the first attempt to leave the new entry is answered with Cancel, the second
    // with No.
    zv::msgbox::ScriptAnswers({IDCANCEL, IDNO});
    w.Open([&](HWND h) {
      HWND list = Item(h, Dlg::kPaperList);
      Click(h, Dlg::kNewButton);
      ASSERT_EQ(zv::ui::ListItems(list).size(), 3u);
      ASSERT_TRUE(zv::ui::SelectListItem(list, 1));
      zv::ui::PumpUntilIdle();
      // Row 2 is the new entry after A4 and Letter; the click on row 1 has been undone.
      EXPECT_EQ(zv::ui::ListSelection(list), std::vector<int>{2}) << "Cancel keeps the new entry selected";
      ASSERT_TRUE(zv::ui::SelectListItem(list, 1));
      zv::ui::PumpUntilIdle();
      EXPECT_EQ(zv::ui::ListItems(list).size(), 2u) << "No deletes the new entry";
      EXPECT_EQ(zv::msgbox::Shown().size(), 2u);
    });
  }
  {
    SCOPED_TRACE("deleting the last entry");
    World w;
    w.Store({Rec("Card", 1000, 1480, 2)});
    w.Main()->Paper.wPaperSizeIdx = 3;
    // 0x12 is the filled mark with unit 2, as an earlier OK would leave it. Deleting the last
    // entry and confirming has to take the mark away.
    w.Main()->CustomPaper.dwUnit = 0x12;
    const INT r = w.Open([&](HWND h) {
      Click(h, Dlg::kDeleteButton);
      EXPECT_FALSE(Enabled(h, Dlg::kDeleteButton));
      EXPECT_EQ(w.DevMode()->dmPaperSize, 9) << "the default paper of a non-US language";
      EXPECT_EQ(w.Main()->Paper.wPaperSizeIdx, 0);
      Click(h, IDOK);
    });
    EXPECT_EQ(r, 1);
    // With no entries left only the count is written, as 0; the record data is not rewritten.
    EXPECT_EQ(w.pd.log, std::vector<std::string>{"printer:JtCPSCount"});
    EXPECT_EQ(w.pd.Count(w.pd.printer), 0u);
    EXPECT_EQ(w.Main()->CustomPaper.dwUnit & 0x10u, 0u);
    EXPECT_EQ(CpsCount(&w.head), 0u);
  }
  {
    SCOPED_TRACE("PDL class 7 stores nothing");
    World w;
    w.pd.setup.bPdlId = 7;
    // Set beforehand because OK is expected to clear the top bit even though it stores no list.
    w.Main()->dwPrintSize = 0x80000000u;
    const INT r = w.Open([&](HWND h) {
      EXPECT_FALSE(Enabled(h, Dlg::kNewButton));
      Click(h, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(w.pd.log.empty());
    EXPECT_EQ(w.Main()->dwPrintSize & 0x80000000u, 0u);
  }
  {
    SCOPED_TRACE("help");
    World w;
    // The log may hold calls from before this block, and an older help call would satisfy the
    // search below.
    zv::ui::ClearCallLog();
    w.Open([&](HWND h) {
      HELPINFO hi{};
      hi.cbSize = sizeof(hi);
      hi.iCtrlId = Dlg::kPaperList;
      hi.hItemHandle = Item(h, Dlg::kPaperList);
      SendMessageW(h, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
    });
    const std::vector<zv::ui::LoggedCall> log = zv::ui::ReadCallLog();
    bool bFound = false;
    // The commas around the two numbers are part of the search text, so they match only as
    // complete arguments and not as pieces of longer numbers.
    for (const auto& c : log) bFound = bFound || (c.name == "CallBigHelp" && c.args.find(", 1078, 4107, ") != std::string::npos);
    EXPECT_TRUE(bFound);
  }
}

// The length picture's tip: shown on a mouse move, not added twice.
TEST(CustomPaperDialog, PictureTips) {
  World w;
  w.Open([&](HWND h) {
    HWND pic = Item(h, Dlg::kLengthPicture);
    zv::ui::Hover(pic, POINT{5, 5});
    // Moves to another point, so that this is a second mouse move; a tip added on each move would
    // make the count 2.
    zv::ui::Hover(pic, POINT{6, 6});
    HWND tip = zv::ui::FindByClass(u"tooltips_class32");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  });
}
