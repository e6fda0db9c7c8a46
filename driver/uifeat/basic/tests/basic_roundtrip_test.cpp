// A change made on the Basic page and confirmed with OK leaves the DEVMODE
// as the settings interface leaves it for that setting, and a value the
// settings interface wrote shows on the page once it is activated.
#include <cstddef>
#include <functional>

#include "basic_fixture.h"
#include "modal_script.h"
#include "basic/basic_dialogs.h"

using namespace basictab;
using namespace basic;

namespace {

// A field of the DEVMODE: in its public part (bPrivate false) or at an
// offset of pdMain.
struct FieldSpec {
  const char* name;
  bool bPrivate;
  size_t offset;
  // At most 4, because ReadField copies the field into a single DWORD.
  size_t size;
  DWORD mask;  // compared bits (0: all)
};

// Reads one field from a raw DEVMODE image. mainOffset is the distance from its start to pdMain
// and counts only for private fields, so one FieldSpec serves both images under comparison.
// Example: kBinding takes the word at pdMain+66 and keeps bits 0-13, so 0xC005 compares as 5.
DWORD ReadField(const BYTE* pDev, size_t mainOffset, const FieldSpec& f) {
  // Zeroed first, since a 2-byte field fills only the low half and the comparison takes all 32
  // bits.
  DWORD v = 0;
  std::memcpy(&v, pDev + (f.bPrivate ? mainOffset : 0) + f.offset, f.size);
  return f.mask ? (v & f.mask) : v;
}

constexpr FieldSpec kDmDuplex{"dmDuplex", false, offsetof(DEVMODEW, dmDuplex), 2, 0};
constexpr FieldSpec kDmCollate{"dmCollate", false, offsetof(DEVMODEW, dmCollate), 2, 0};
constexpr FieldSpec kDmCopies{"dmCopies", false, offsetof(DEVMODEW, dmCopies), 2, 0};
constexpr FieldSpec kDmOrientation{"dmOrientation", false, offsetof(DEVMODEW, dmOrientation), 2, 0};
constexpr FieldSpec kDmSource{"dmDefaultSource", false, offsetof(DEVMODEW, dmDefaultSource), 2, 0};
// Four bytes, as dmMediaType is a DWORD; the other public fields listed here are 16 bits wide.
constexpr FieldSpec kDmMediaType{"dmMediaType", false, offsetof(DEVMODEW, dmMediaType), 4, 0};
constexpr FieldSpec kDmPaperSize{"dmPaperSize", false, offsetof(DEVMODEW, dmPaperSize), 2, 0};
constexpr FieldSpec kDuplexOnBit{"pdMain+64 bit 0", true, 64, 2, 0x1};
constexpr FieldSpec kBinding{"pdMain+66 binding", true, 66, 2, 0x3FFF};
constexpr FieldSpec kRotatedBit{"pdMain+16 bit 2", true, 16, 4, 1u << 2};
// Bits 7, 3 and 16 of one DWORD, mask 0x10088. A difference in any of them fails the row; the
// other bits of pdMain+16 are not looked at.
constexpr FieldSpec kCollateBits{"pdMain+16 collate, reverse, buffered", true, 16, 4, (1u << 7) | (1u << 3) | (1u << 16)};
constexpr FieldSpec kMediaIndex{"pdMain+370", true, 370, 2, 0};
constexpr FieldSpec kPaperIndex{"pdMain+376", true, 376, 2, 0};

constexpr FieldSpec kOutputBin{"pdMain+404", true, 404, 2, 0};
constexpr FieldSpec kBinBits{"pdMain+16 bin bits 11, 12, 19", true, 16, 4, (1u << 11) | (1u << 12) | (1u << 19)};
// Bits 0-12: the mailbox number in the low bits and bit 12 for "chosen", so mailbox 1 reads as
// 0x1001.
constexpr FieldSpec kMailboxWord{"pdMain+402 number and mailbox chosen", true, 402, 2, 0x1FFF};

// One change made in two ways: onTab works the page's controls, withSetter calls the settings
// interface on the Setter's own DEVMODE. Both must agree on the listed fields only; a difference
// elsewhere goes unreported.
struct RoundTrip {
  const char* name;
  std::function<void(World&)> onTab;
  // False when a setter refuses its value; the test asserts on it, so a refusal cannot pass for
  // matching bytes. The World is handed in because some rows look up their code in the model's
  // tables.
  std::function<bool(Setter&, World&)> withSetter;
  std::vector<FieldSpec> fields;
  // True for rows that the run on the monochrome model skips.
  bool bDemoOnly;
  // Before the page is made (units the row needs installed).
  std::function<void(World&)> before = {};
};

// The demo model's finisher (device option 1) and mail box (option 2): all
// four output bins installed.
void InstallFinisherAndMailbox(World& w) { w.pd.GetPrinterSetup()->dwInstalledOptions |= (1u << 1) | (1u << 2); }

// The demo model's mail-box bin (value 260): its position in the bin table.
constexpr INT kMailboxBin = 3;

// A mailbox number typed into the mailbox dialog of the page and confirmed.
void ChooseMailbox(World& w, UINT nNumber) {
  // Scripted before the button is clicked: the dialog is modal, so the code after the click runs
  // only once the dialog has closed.
  zvtest::ModalScript script;
  bool bShown = false;
  script.Then([&](HWND hDlg) {
    bShown = true;
    SetDlgItemInt(hDlg, kMailboxNumber, nNumber, FALSE);
    SendMessageW(GetDlgItem(hDlg, IDOK), BM_CLICK, 0, 0);
    // A number the dialog refuses keeps it open: closed, and a failure.
    if (IsWindowVisible(hDlg)) {
      // Records the failure without leaving the lambda, so the Cancel below still closes the
      // dialog and the test can go on.
      ADD_FAILURE() << "the mailbox dialog refused " << nNumber;
      SendMessageW(GetDlgItem(hDlg, IDCANCEL), BM_CLICK, 0, 0);
    }
  });
  w.Click(kMailboxButton);
  EXPECT_TRUE(bShown) << "the mailbox dialog did not open";
}

// The code SetInputBin takes for list position i, the WORD at +14 of the source's model record.
// Past the end of the table, or for an entry without a record, the answer is 0.
WORD SourceCode(World& w, INT i) {
  CommonRecordEntry* p = nullptr;
  INT n = 0;
  EXPECT_TRUE(w.tab->GetPrinterCommonData()->GetPaperSourceTable(&p, &n));
  return (i < n && p[i].pRecord) ? ReadMDField<WORD>(p[i].pRecord, 14) : 0;
}

// The same for media types, but here the entry holds the record's bytes itself and not a pointer
// to them, so the index is the only thing to check.
WORD MediaCode(World& w, INT i) {
  CommonMediaTypeEntry* p = nullptr;
  INT n = 0;
  EXPECT_TRUE(w.tab->GetPrinterCommonData()->GetMediaTypeTable(&p, &n));
  WORD v = 0;
  if (i < n) std::memcpy(&v, p[i].abRecord + 14, 2);
  return v;
}

// For paper sizes the code is at +16 of the record, not at +14 as for sources and media types.
WORD PaperCode(World& w, INT i) {
  CommonRecordEntry* p = nullptr;
  INT n = 0;
  EXPECT_TRUE(w.tab->GetPrinterCommonData()->GetMediaSizeTable(&p, &n));
  return (i < n && p[i].pRecord) ? ReadMDField<WORD>(p[i].pRecord, 16) : 0;
}

// SetDlgItemInt changes the text without the focus ever entering the field, so no focus loss would
// follow by itself. The notification is sent by hand to make the page take the number.
void TypeCopies(World& w, UINT n) {
  SetDlgItemInt(w.Page(), kCopiesEdit, n, FALSE);
  SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kCopiesEdit, EN_KILLFOCUS), reinterpret_cast<LPARAM>(w.Item(kCopiesEdit)));
}

std::vector<RoundTrip> Cases() {
  return {
      {"long-edge duplex", [](World& w) { w.Click(kLongEdgeRadio); },
       [](Setter& s, World&) { return s.dc.SetDuplex(DMDUP_VERTICAL) == TRUE; },
       {kDmDuplex, kDuplexOnBit, kBinding}, true},
      {"short-edge duplex", [](World& w) { w.Click(kPicShortEdge); },
       [](Setter& s, World&) { return s.dc.SetDuplex(DMDUP_HORIZONTAL) == TRUE; },
       {kDmDuplex, kDuplexOnBit, kBinding}, true},
      {"duplex on then off",
       [](World& w) {
         // The settings side also goes through long-edge duplex before switching it off, so both
         // sides have the same state to undo. The binding is not among this row's fields.
         w.Click(kLongEdgeRadio);
         w.Click(kDuplexOffRadio);
       },
       [](Setter& s, World&) { return s.dc.SetDuplex(DMDUP_VERTICAL) && s.dc.SetDuplex(DMDUP_SIMPLEX); },
       {kDmDuplex, kDuplexOnBit}, true},
      {"copies 5", [](World& w) { TypeCopies(w, 5); }, [](Setter& s, World&) { return s.dc.SetCopies(5) == TRUE; },
       {kDmCopies}, false},
      {"landscape", [](World& w) { w.Click(kLandscapeRadio); },
       [](Setter& s, World&) { return s.dc.SetOrientation(DMORIENT_LANDSCAPE) == TRUE; }, {kDmOrientation}, false},
      {"rotated portrait", [](World& w) { w.Click(kPortraitRotatedRadio); },
       [](Setter& s, World&) { return s.dc.SetOrientation(DMORIENT_PORTRAIT) && s.dc.SetRotated(1); },
       {kDmOrientation, kRotatedBit}, false},
      {"uncollated", [](World& w) { w.Click(kUncollatedRadio); },
       [](Setter& s, World&) { return s.dc.SetFinish(FALSE, 0, FALSE) == TRUE; }, {kDmCollate, kCollateBits}, false},
      {"collated", [](World& w) { w.Click(kCollatedRadio); },
       [](Setter& s, World&) { return s.dc.SetFinish(TRUE, 0, FALSE) == TRUE; }, {kDmCollate, kCollateBits}, false},
      {"collated, reverse", [](World& w) { w.Click(kCollatedReverseRadio); },
       [](Setter& s, World&) { return s.dc.SetFinish(TRUE, 0, TRUE) == TRUE; }, {kDmCollate, kCollateBits}, false},
      {"paper source 1", [](World& w) { ASSERT_TRUE(w.Choose(kPaperSourceList, 1)); },
       [](Setter& s, World& w) { return s.dc.SetInputBin(SourceCode(w, 1)) == TRUE; }, {kDmSource}, false},
      {"media type 1", [](World& w) { ASSERT_TRUE(w.Choose(kMediaTypeList, 1)); },
       [](Setter& s, World& w) { return s.dc.SetMediaType(MediaCode(w, 1)) == TRUE; }, {kDmMediaType, kMediaIndex},
       false},
      {"output bin 1", [](World& w) { ASSERT_TRUE(w.Choose(kDestinationList, 1)); },
       [](Setter& s, World&) { return s.dc.SetOutputBin(1, -1) == TRUE; }, {kOutputBin, kBinBits}, true},
      {"finisher tray", [](World& w) { ASSERT_TRUE(w.Choose(kDestinationList, 2)); },
       [](Setter& s, World&) { return s.dc.SetOutputBin(2, -1) == TRUE; }, {kOutputBin, kBinBits}, true,
       InstallFinisherAndMailbox},
      // The bin's mailbox parameter (1) is the highest number.
      {"mailbox 1",
       [](World& w) {
         // The bin comes first: the mailbox button is disabled while the inner tray is the
         // destination. The settings side keeps the same order.
         ASSERT_TRUE(w.Choose(kDestinationList, kMailboxBin));
         ChooseMailbox(w, 1);
       },
       [](Setter& s, World&) { return s.dc.SetOutputBin(kMailboxBin, -1) && s.dc.SetMailBox(TRUE, 1); },
       {kOutputBin, kBinBits, kMailboxWord}, true, InstallFinisherAndMailbox},
      {"paper size 1", [](World& w) { ASSERT_TRUE(w.Choose(kPaperSizeList, 1, true)); },
       [](Setter& s, World& w) {
         // One choice in the page's list stands against two setter calls, page size and print
         // size, both with the same code.
         return s.dc.SetPageSize(PaperCode(w, 1), 0, 0) && s.dc.SetPrintSize(PaperCode(w, 1));
       },
       {kDmPaperSize, kPaperIndex}, false},
  };
}

// The parameter is the model the World is built from; the suite at the end of the file supplies
// the two values.
class BasicRoundTrip : public ::testing::TestWithParam<Model> {};

// Each row gets a fresh World. The Setter is made after the first OK and before the row's change:
// earlier, it would miss what a plain OK alters; later, it would already contain the change under
// test. A failed ASSERT in this body ends the remaining rows for the model, while a differing
// field is reported and the loop goes on.
TEST_P(BasicRoundTrip, TabAndOkGiveTheSettersBytes) {
  for (const RoundTrip& c : Cases()) {
    if (c.bDemoOnly && GetParam() != Model::kDemo) continue;
    World w(GetParam());
    if (c.before) c.before(w);
    ASSERT_TRUE(w.Open()) << c.name;
    // The start: the DEVMODE as the page leaves it after a plain OK.
    ASSERT_TRUE(w.Ok());
    ASSERT_TRUE(w.tab->Activate(0));
    Setter s(w.Dev(), w.pd.model, w.pd.GetPrinterSetup());
    // An ASSERT inside a row's lambda leaves only that lambda; the steps below still run.
    c.onTab(w);
    ASSERT_TRUE(w.Ok()) << c.name;
    ASSERT_TRUE(c.withSetter(s, w)) << c.name;
    const auto* pTab = reinterpret_cast<const BYTE*>(w.Dev());
    const auto* pSet = reinterpret_cast<const BYTE*>(s.Dev());
    // The distance to pdMain is worked out for each image separately, so nothing depends on the
    // two being laid out at the same place.
    const size_t mainTab = reinterpret_cast<const BYTE*>(w.Main()) - pTab;
    const size_t mainSet = reinterpret_cast<const BYTE*>(s.Main()) - pSet;
    for (const FieldSpec& f : c.fields)
      EXPECT_EQ(ReadField(pTab, mainTab, f), ReadField(pSet, mainSet, f)) << c.name << ": " << f.name;
  }
}

// The settings interface writes; the page shows it after activation.
TEST_P(BasicRoundTrip, SettersValueShowsOnTheTab) {
  World w(GetParam());
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.Ok());
  {
    // This object writes straight into the page's own DEVMODE, so nothing has to be copied back
    // before the page is activated.
    CDriverControl dc;
    DriverControlTestAccess::SetDevMode(dc, w.Dev());
    // A copy, so that whatever the settings interface does to its setup record stays out of the
    // page's.
    PRINTER_SETUP setup = *w.pd.GetPrinterSetup();
    DriverControlTestAccess::SetSetup(dc, &setup);
    ASSERT_TRUE(dc.SetCopies(7));
    ASSERT_TRUE(dc.SetOrientation(DMORIENT_LANDSCAPE));
    ASSERT_TRUE(dc.SetRotated(1));
    ASSERT_TRUE(dc.SetFinish(TRUE, 0, TRUE));
    if (GetParam() == Model::kDemo) {
      ASSERT_TRUE(dc.SetDuplex(DMDUP_HORIZONTAL));
    }
    // Detached before the object goes out of scope, as the DEVMODE belongs to the World.
    DriverControlTestAccess::SetDevMode(dc, nullptr);
  }
  // The settings interface leaves pdMain's copies to the print path: the
  // page shows what the DEVMODE says.
  w.Main()->wCopies = static_cast<WORD>(w.Dev()->dmCopies);
  w.Main()->Paper.wSourceIdx = 1;
  ASSERT_TRUE(w.tab->Activate(0));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(w.Text(kCopiesEdit), "7");
  EXPECT_TRUE(w.Checked(kLandscapeRotatedRadio));
  EXPECT_TRUE(w.Checked(kRotateCheck));
  // Counts only where the page shows this radio button; when it is hidden, the check box below
  // carries the test for collation.
  EXPECT_TRUE(w.Checked(kCollatedReverseRadio) || !w.Visible(kCollatedReverseRadio));
  EXPECT_TRUE(w.Checked(kCollateCheck));
  EXPECT_EQ(w.SelectedData(kPaperSourceList), 1);
  if (GetParam() == Model::kDemo) {
    EXPECT_TRUE(w.Checked(kShortEdgeRadio));
    EXPECT_TRUE(w.Checked(kBindingShortRadio));
    EXPECT_TRUE(w.Checked(kDuplexCheck));
  }
}

// The bin and mailbox the settings interface chose show on the page: the
// destination selected, the mailbox button usable and its dialog showing
// the number.
TEST(BasicRoundTripBins, SettersBinAndMailboxShowOnTheTab) {
  World w(Model::kDemo);
  // Before Open, as with the rows' "before" step, so that the page is made with the mailbox bin
  // installed.
  InstallFinisherAndMailbox(w);
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.Ok());
  EXPECT_FALSE(w.Enabled(kMailboxButton)) << "the inner tray has no mailbox";
  {
    Setter s(w.Dev(), w.pd.model, w.pd.GetPrinterSetup());
    ASSERT_TRUE(s.dc.SetOutputBin(kMailboxBin, -1));
    ASSERT_TRUE(s.dc.SetMailBox(TRUE, 1));
    // Guards the copy below: dmSize plus dmDriverExtra is the whole length of the page's DEVMODE,
    // and a longer buffer would write past its end.
    ASSERT_EQ(s.devmode.size(), static_cast<size_t>(w.Dev()->dmSize + w.Dev()->dmDriverExtra));
    std::memcpy(w.Dev(), s.devmode.data(), s.devmode.size());
  }
  ASSERT_TRUE(w.tab->Activate(0));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(w.SelectedData(kDestinationList), kMailboxBin);
  EXPECT_TRUE(w.Visible(kMailboxButton));
  EXPECT_TRUE(w.Enabled(kMailboxButton));
  zvtest::ModalScript script;
  std::string shown;
  script.Then([&](HWND hDlg) {
    shown = zv::Utf16ToUtf8(zv::ui::Text(GetDlgItem(hDlg, kMailboxNumber)));
    SendMessageW(GetDlgItem(hDlg, IDCANCEL), BM_CLICK, 0, 0);
  });
  w.Click(kMailboxButton);
  EXPECT_EQ(shown, "1");
  // 0x1001 is bit 12, mailbox chosen, together with number 1.
  EXPECT_EQ(w.Main()->wMailbox & 0x1FFF, 0x1001) << "Cancel keeps the mailbox";
}

// The name function labels the runs Demo and Mono. Names within a suite must be unique, so a third
// model needs a branch of its own, or it would be called Mono as well.
INSTANTIATE_TEST_SUITE_P(Models, BasicRoundTrip, ::testing::Values(Model::kDemo, Model::kMono),
                         [](const ::testing::TestParamInfo<Model>& i) {
                           return i.param == Model::kDemo ? std::string("Demo") : std::string("Mono");
                         });

}  // namespace
