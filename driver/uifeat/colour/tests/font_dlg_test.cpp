// The font dialog and the font substitution table dialog: the model's
// TrueType default once per DEVMODE, the forced box of PDL classes 7 and 13,
// the option rows by class and model, the permission rows, the universal
// driver, the table stored on option 3; the table dialog's lists, the "QL"
// names, Default, Cancel, the cleared table and a damaged value.
#include "uifeat/font_dlg.h"
#include "uifeat/font_table_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "colour_dialog_fixture.h"
#include "fdf/fdf_writer.h"
#include "framework/device_fonts.h"
#include "framework/font_sub_list.h"
#include "platform/winuser_listbox.h"
#include "vtable_slots.h"

namespace {

using namespace zv::uifeat::fontdlg;
using colourtest::Click;
using colourtest::Press;
using dlgtest::Checked;
using dlgtest::Enabled;
using dlgtest::ItemText;
using dlgtest::ModalScript;
namespace ft = zv::uifeat::fonttable;

// Printer data with device fonts of a description, a permission switch and
// the universal driver's answers.
class FontPrinterData : public colourtest::ColourPrinterData {
 public:
  // Starts without an image. UseFonts fills it, and GetDeviceFonts hands out this same object, so
  // the fonts must be in place before a dialog opens.
  CDeviceFonts fonts{nullptr};
  bool bNoPermission = false;
  BYTE bUniversal = 0;
  bool bOwnDevice = true;
  // The table button stays disabled on a client, so the fixture starts as none and the button test
  // sets bClient itself.
  FontPrinterData() { bClient = false; }
  CDeviceFonts* GetDeviceFonts() override { return &fonts; }
  bool IsNoPermission() override { return bNoPermission; }
  BYTE GetUniversalDriverFlag() override { return bUniversal; }
  bool GetUniversalOwnDevice() override { return bOwnDevice; }
  // Keeps what a dialog stores in the values map, where the tests read it back. The bytes are
  // copied, the value type is ignored, and cb = 0 still leaves an entry with no bytes, which
  // HasStored counts as stored.
  bool SetPrinterRegData(LPCSTR name, DWORD, LPCVOID pData, DWORD cb) override {
    const BYTE* p = static_cast<const BYTE*>(pData);
    values[name].assign(p, p + cb);
    return true;
  }
  // Builds a font image with one font per face, in the order given. Each is fdf::Courier() with
  // only the recorded face and style replaced, and the file holds a single ASCII glyph set.
  void UseFonts(const std::vector<std::u16string>& faces) {
    fdf::File file;
    file.glyphSets = {fdf::AsciiGlyphSet()};
    for (const std::u16string& face : faces) {
      fdf::Font f = fdf::Courier();
      f.recordFace = face;
      f.recordStyle = u"Regular";
      file.fonts.push_back(f);
    }
    std::vector<uint8_t> bytes = fdf::Build(file, nullptr);
    // The image must outlive the local vector, so it is copied to a malloc block, which goes to
    // AdoptImage and is not freed here.
    auto* image = static_cast<BYTE*>(std::malloc(bytes.size()));
    std::memcpy(image, bytes.data(), bytes.size());
    fonts.AdoptImage(image, static_cast<DWORD>(bytes.size()));
  }
};

// The model's device fonts, in model order (numbers 1 to 4), a name of 31
// characters and one beginning with the full-width "DF".
const std::u16string kLong = u"Garamond Condensed Extra Bold X";  // 31
// Shown as "QL Gothic" but stored under this name. The space after \xFF26 also ends the hex
// escape; a hex digit there would be read as part of it.
const std::u16string kFullWidth = u"\xFF24\xFF26 Gothic";
const std::vector<std::u16string> kFonts = {u"Helvetica", u"Courier", kLong, kFullWidth};

// A colour printer of PDL class 3 with the four device fonts and no stored table; each test
// changes what it needs before opening a dialog. Members are destroyed in reverse order, so sets
// goes before pd, which it points to, and pd before base, whose image and DEVMODE it was given.
struct Printer {
  colourtest::Printer base;
  FontPrinterData pd;
  CMainControlSets sets{nullptr};
  Printer() {
    base.Header(190, 1);
    // Comes after the header write. A test that changes the header later calls UseImage again, as
    // Model does.
    pd.UseImage(base.image);
    pd.UseDevMode(base.devmode);
    pd.setup.bPdlId = 3;
    sets.SetPrinterData(&pd);
    sets.SetModuleIndex(1);
    pd.UseFonts(kFonts);
    Main()->wPdlId = 3;
  }
  PDMAIN* Main() { return pd.Main(); }
  DEVMODEW* Dm() { return pd.GetDevModeW(); }
  // An absent value and a stored empty one both come back as an empty vector; HasStored tells them
  // apart.
  std::vector<BYTE> Stored() {
    auto it = pd.values.find(kFontSubValueName);
    return it == pd.values.end() ? std::vector<BYTE>{} : it->second;
  }
  bool HasStored() { return pd.values.count(kFontSubValueName) != 0; }
  // Writes the table straight into the values map, past both dialogs. A record takes 128 bytes:
  // the face at +0 and the device font at +64, 32 UTF-16 units each, so the second row's device
  // font starts at 128 + 64 = 192. The buffer is zeroed and at most 31 units are copied, which
  // leaves a terminator even after a 31-character name such as kLong.
  void Store(const std::vector<std::pair<std::u16string, std::u16string>>& rows) {
    std::vector<BYTE> v(rows.size() * 128, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
      std::memcpy(&v[128 * i], rows[i].first.data(), 2 * std::min<size_t>(rows[i].first.size(), 31));
      std::memcpy(&v[128 * i + 64], rows[i].second.data(), 2 * std::min<size_t>(rows[i].second.size(), 31));
    }
    pd.values[kFontSubValueName] = v;
  }
  // The stored records as face = device font.
  std::vector<std::pair<std::u16string, std::u16string>> Records() {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    const std::vector<BYTE> v = Stored();
    // Built from a pointer into v, so v is a named local that lives until the loop is done.
    const CFontSubValue value(v.data(), v.size());
    for (size_t i = 0; i < value.GetCount(); ++i) out.emplace_back(value.GetFaceName(i), value.GetDeviceFontName(i));
    return out;
  }
};

// Model header: group code (+202 bits 7-14), device class (+194 bits 5-8)
// and family (bits 9-12), colour.
void Model(Printer& p, DWORD group, DWORD cls, DWORD family, bool colour) {
  // Group 16 becomes 16 << 7 = 0x800, which is bit 11 of the word.
  p.base.Header(202, group << 7);
  p.base.Header(194, cls << 5);
  // Bits 9-12 hold at most 15, so families 27 and 28 need the separate word.
  p.base.Header(198, 1u << 30);  // the family is the word at +250
  p.base.HeaderWord(250, static_cast<WORD>(family));
  p.base.Header(190, colour ? 1u : 0u);
  p.pd.UseImage(p.base.image);
}

// Opens the font dialog modally and runs the script inside it with the window and the dialog
// object. The script has to close the dialog, here with Press on IDOK or IDCANCEL, before DoModal
// can return. The check of Ran() matters because a dialog that never opened would skip the
// script's expectations without a failure.
INT_PTR RunFont(Printer& p, const std::function<void(HWND, FontDlg&)>& script, WORD* pTemplate = nullptr) {
  FontDlg dlg;
  ModalScript ms([&](HWND h) { script(h, dlg); });
  const INT_PTR r = dlg.DoModal(ms.Owner(), p.Main(), &p.sets, nullptr);
  EXPECT_TRUE(ms.Ran());
  if (pTemplate) *pTemplate = ms.Template();
  return r;
}

// Reads the control's own style bit. IsWindowVisible would also depend on whether the parent
// window is visible.
bool Shown(HWND h, INT id) { return (GetWindowLongW(GetDlgItem(h, id), GWL_STYLE) & WS_VISIBLE) != 0; }
std::u16string Line(HWND h, INT id, INT i) {
  HWND l = GetDlgItem(h, id);
  const LRESULT n = SendMessageW(l, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n < 0) return u"<none>";
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  SendMessageW(l, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(n));
  return s;
}
// Finds a face's line in the assignment list, or -1. The ": <" belongs to the searched prefix, so
// "Courier" does not match the line of "Courier New".
INT LineOfFace(HWND h, const std::u16string& face) {
  const INT n = static_cast<INT>(SendDlgItemMessageW(h, ft::kAssignmentList, LB_GETCOUNT, 0, 0));
  for (INT i = 0; i < n; ++i)
    if (Line(h, ft::kAssignmentList, i).rfind(face + u": <", 0) == 0) return i;
  return -1;
}
// LB_SETCURSEL moves the selection without notifying the parent, so LBN_SELCHANGE is sent by hand
// as a user's click would cause it. Without it the dialog would not learn of the choice.
void SelectLine(HWND h, INT id, INT i) {
  SendDlgItemMessageW(h, id, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  zv::ui::PumpUntilIdle();
}
// Gives LB_ERR (-1) when no line is selected.
INT Sel(HWND h, INT id) { return static_cast<INT>(SendDlgItemMessageW(h, id, LB_GETCURSEL, 0, 0)); }

TEST(FontDialog, SlotsAreTheBasesTwo) {
  EXPECT_EQ(zv::test::SlotOf(&FontDlg::LoadResString), 2u);
  EXPECT_EQ(zv::test::SlotOf(&CFontTableDlg::LoadResString), 2u);
}

TEST(FontDialog, TitleRules) {
  // The value for a widening language is the third argument of TitleWidening, both below and in
  // the layout test.
  EXPECT_EQ(TitleRuleOf(7).kind, TitleRule::kWiden);
  EXPECT_EQ(TitleRuleOf(7).value, -108);
  EXPECT_EQ(TitleRuleOf(39).value, -237);
  EXPECT_EQ(TitleRuleOf(16).kind, TitleRule::kFit);
  EXPECT_EQ(TitleRuleOf(16).value, -92);
  EXPECT_EQ(TitleRuleOf(9).kind, TitleRule::kFit);
  EXPECT_EQ(TitleRuleOf(9).value, 8);
  // Double precision, cut toward zero.
  EXPECT_EQ(TitleWidening(100, 75, -108), -8);
  // The text width is scaled by the OK button's width over 75: 101 * 76 / 75 = 102.35, and the
  // rule's value is added before the cut.
  EXPECT_EQ(TitleWidening(101, 76, -100), 2);    // 102.35 - 100
  // Cutting before the sum would give 53 - 60 = -7, so this pins the cut to the end of the
  // calculation.
  EXPECT_EQ(TitleWidening(50, 80, -60), -6);     // 53.33 - 60 = -6.67
}

// The model's TrueType default, once per DEVMODE.
TEST(FontDialog, ModelDefaultOncePerDevmode) {
  // The last three rows each change one condition of the PostScript row (GDI mode, family, colour)
  // and must then leave the option alone.
  struct Case {
    const char* what;
    DWORD group, cls, family;
    bool colour;
    WORD pdl;
    DWORD raster;
    SHORT before, after;
    bool applied;
  } cases[] = {
      {"group 16", 16, 0, 0, false, 0, 0, DMTT_DOWNLOAD, DMTT_BITMAP, true},
      {"colour class 2 family 28 PostScript", 0, 2, 28, true, 3, 0, DMTT_DOWNLOAD, DMTT_SUBDEV, true},
      {"the same in GDI mode", 0, 2, 28, true, 3, 1, DMTT_DOWNLOAD, DMTT_DOWNLOAD, false},
      {"class 2 family 27", 0, 2, 27, true, 3, 0, DMTT_DOWNLOAD, DMTT_DOWNLOAD, false},
      {"monochrome class 2 family 28", 0, 2, 28, false, 3, 0, DMTT_DOWNLOAD, DMTT_DOWNLOAD, false},
  };
  for (const Case& c : cases) {
    Printer p;
    Model(p, c.group, c.cls, c.family, c.colour);
    p.Main()->wPdlId = c.pdl;
    p.pd.setup.bPdlId = static_cast<BYTE>(c.pdl);
    p.pd.setup.dwRasterFlags = c.raster;
    // Device fonts start switched off so that the check after a default of DMTT_SUBDEV has a flag
    // to see cleared. The assignment also leaves kFontDefaultApplied unset, as in a DEVMODE that
    // has not been opened yet.
    p.Main()->dwFlags = kDeviceFontsOffFlag;
    p.Dm()->dmTTOption = c.before;
    RunFont(p, [&](HWND h, FontDlg& d) {
      // The default is already in effect while the dialog is open, before any button is pressed.
      EXPECT_EQ(d.CurrentOption(), c.after) << c.what;
      Press(h, IDCANCEL);
    });
    // Written at once: Cancel keeps it.
    EXPECT_EQ(p.Dm()->dmTTOption, c.after) << c.what;
    EXPECT_EQ((p.Main()->dwFlags & kFontDefaultApplied) != 0, c.applied) << c.what;
    if (c.after == DMTT_SUBDEV) {
      EXPECT_EQ(p.Main()->dwFlags & kDeviceFontsOffFlag, 0u) << c.what;
    }
    // A second opening changes nothing.
    p.Dm()->dmTTOption = DMTT_DOWNLOAD;
    // The first run left kFontDefaultApplied in the same PDMAIN. For group 16, a default applied
    // again would turn DMTT_DOWNLOAD back into DMTT_BITMAP and fail the check below.
    RunFont(p, [&](HWND h, FontDlg&) { Press(h, IDCANCEL); });
    if (c.applied) {
      EXPECT_EQ(p.Dm()->dmTTOption, DMTT_DOWNLOAD) << c.what;
    }
  }
}

// Stored options by PDL class and language, and what OK writes.
TEST(FontDialog, OptionsByClassAndWhatOkWrites) {
  struct Case {
    const char* what;
    WORD pdl, lang;
    SHORT stored;
    // Control id of the one option expected to be checked. 0 matches none of the four, which is
    // the unknown option's case.
    INT checked;
    bool boxChecked, boxEnabled, subEnabled, pdlEnabled;
    SHORT written;
  } cases[] = {
      {"PDF forces the box; 3 shown as 2", 7, 9, DMTT_SUBDEV, kOutline, true, false, false, false, DMTT_DOWNLOAD},
      {"class 13 the same, far east 1", 13, 17, DMTT_SUBDEV, kBitmap, true, false, false, false, DMTT_BITMAP},
      {"257 outside class 3 as 2", 0, 9, kOptionPdlDownload, kOutline, false, true, true, false, DMTT_DOWNLOAD},
      {"257 outside class 3, far east, as 1", 0, 18, kOptionPdlDownload, kBitmap, false, true, true, false,
       DMTT_BITMAP},
      {"257 in class 3", 3, 9, kOptionPdlDownload, kPdlDownload, false, true, true, true, kOptionPdlDownload},
      {"substitution in class 3", 3, 9, DMTT_SUBDEV, kSubstitute, false, true, true, true, DMTT_SUBDEV},
      {"an unknown option keeps its value", 3, 9, 5, 0, false, true, true, true, 5},
  };
  for (const Case& c : cases) {
    Printer p;
    // setup.bPdlId keeps the fixture's 3, so the expected results follow the class in PDMAIN.
    p.Main()->wPdlId = c.pdl;
    // Marks the model's default as done, so that opening the dialog cannot replace the stored
    // option under test. The other flags are 0, so a checked box in the rows below comes from the
    // PDL class.
    p.Main()->dwFlags = kFontDefaultApplied;
    p.pd.wLanguage = c.lang;
    p.Dm()->dmTTOption = c.stored;
    RunFont(p, [&](HWND h, FontDlg&) {
      for (INT id : {kOutline, kBitmap, kSubstitute, kPdlDownload}) EXPECT_EQ(Checked(h, id), id == c.checked) << c.what;
      EXPECT_EQ(Checked(h, kDeviceFontsOff), c.boxChecked) << c.what;
      EXPECT_EQ(Enabled(h, kDeviceFontsOff), c.boxEnabled) << c.what;
      EXPECT_EQ(Enabled(h, kSubstitute), c.subEnabled) << c.what;
      EXPECT_EQ(Enabled(h, kPdlDownload), c.pdlEnabled) << c.what;
      // Outside class 3 the option is disabled, not hidden.
      EXPECT_TRUE(Shown(h, kPdlDownload)) << c.what;
      if (c.stored == DMTT_SUBDEV && c.pdl == 3) colourtest::Snapshot(h, "font_substitution");
      if (c.stored == kOptionPdlDownload && c.pdl == 3) colourtest::Snapshot(h, "font_pdl_download");
      Press(h, IDOK);
    });
    // OK writes the option as shown, not as stored: in the PDF row DMTT_SUBDEV comes back as
    // DMTT_DOWNLOAD although nothing was clicked. The value 5, which no button stands for, comes
    // back as 5.
    EXPECT_EQ(p.Dm()->dmTTOption, c.written) << c.what;
    EXPECT_EQ((p.Main()->dwFlags & kDeviceFontsOffFlag) != 0, c.boxChecked) << c.what;
  }
}

// The check box with option 3 switches to download and disables option 3.
TEST(FontDialog, DeviceFontsOffLeavesSubstitution) {
  Printer p;
  // Without this the table button would be disabled from the start, and its change after the click
  // could not be seen.
  p.pd.bNoPermission = true;
  p.Main()->dwFlags = kFontDefaultApplied;
  p.Dm()->dmTTOption = DMTT_SUBDEV;
  RunFont(p, [&](HWND h, FontDlg& d) {
    EXPECT_TRUE(Enabled(h, kTable));
    Click(h, kDeviceFontsOff);
    EXPECT_EQ(d.CurrentOption(), DMTT_DOWNLOAD);
    EXPECT_TRUE(Checked(h, kOutline));
    EXPECT_FALSE(Enabled(h, kSubstitute));
    EXPECT_FALSE(Enabled(h, kTable));
    Press(h, IDOK);
  });
  EXPECT_EQ(p.Dm()->dmTTOption, DMTT_DOWNLOAD);
  EXPECT_NE(p.Main()->dwFlags & kDeviceFontsOffFlag, 0u);
}

// The table button: disabled with permission (the printers folder edits
// per-printer data), enabled without it in option 3, never on a client.
TEST(FontDialog, TableButtonByPermissionAndClient) {
  struct Case {
    bool noPermission, client, enabled;
  } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    Printer p;
    p.Main()->dwFlags = kFontDefaultApplied;
    p.Dm()->dmTTOption = DMTT_DOWNLOAD;
    p.pd.bNoPermission = c.noPermission;
    p.pd.bClient = c.client;
    RunFont(p, [&](HWND h, FontDlg&) {
      // With download selected the button is disabled in all three cases, so whatever changes
      // after the click comes from choosing option 3.
      EXPECT_FALSE(Enabled(h, kTable));
      Click(h, kSubstitute);
      EXPECT_EQ(Enabled(h, kTable), c.enabled) << c.noPermission << c.client;
      Press(h, IDCANCEL);
    });
  }
}

// Option 3 on a printer without a stored table stores the default table.
TEST(FontDialog, SubstitutionStoresTheDefaultTable) {
  Printer p;
  p.Main()->dwFlags = kFontDefaultApplied;
  p.Dm()->dmTTOption = DMTT_DOWNLOAD;
  // Makes sure that the value found later was stored by the dialog and not by the fixture.
  ASSERT_FALSE(p.HasStored());
  RunFont(p, [&](HWND h, FontDlg&) {
    Click(h, kSubstitute);
    // The table is stored at the click, before OK, so Cancel does not take it back.
    EXPECT_TRUE(p.HasStored());
    Press(h, IDCANCEL);
  });
  EXPECT_TRUE(p.HasStored());
}

// +214 bits 9 and 10 remove the substitution row, its button and the box;
// the universal driver on another maker's device offers no outline download.
TEST(FontDialog, LayoutByModelAndTheUniversalDriver) {
  RECT en{};
  Printer a;
  a.Main()->dwFlags = kFontDefaultApplied;
  RunFont(a, [&](HWND h, FontDlg&) {
    // The first printer's window is the full layout against which the shortened one is measured.
    GetWindowRect(h, &en);
    EXPECT_TRUE(Enabled(h, kOutline));
    const RECT r1042 = colourtest::ItemRect(h, kBitmap), r1044 = colourtest::ItemRect(h, kPdlDownload);
    EXPECT_GT(r1042.top, r1044.top);
    Press(h, IDCANCEL);
  });
  Printer b;
  b.Main()->dwFlags = kFontDefaultApplied;
  b.base.Header(214, (1u << 9) | (1u << 10));
  b.pd.UseImage(b.base.image);
  RunFont(b, [&](HWND h, FontDlg&) {
    RECT rc{};
    GetWindowRect(h, &rc);
    // The window gives up the room of the removed rows, so its height shrinks instead of leaving a
    // gap.
    EXPECT_LT(rc.bottom - rc.top, en.bottom - en.top);
    for (INT id : {kSubstitute, kTable, kDeviceFontsOff}) EXPECT_FALSE(Shown(h, id)) << id;
    colourtest::Snapshot(h, "font_without_substitution");
    Press(h, IDCANCEL);
  });
  Printer u;
  u.Main()->dwFlags = kFontDefaultApplied;
  // The first printer, with the flag at 0, had outline download enabled; here the flag and the
  // foreign device together disable it.
  u.pd.bUniversal = 1;
  u.pd.bOwnDevice = false;
  RunFont(u, [&](HWND h, FontDlg&) {
    EXPECT_FALSE(Enabled(h, kOutline));
    Press(h, IDCANCEL);
  });
  // Two widening languages: the titles differ by the rule's arithmetic.
  INT widths[2] = {}, estimate = 0, okWidth = 0;
  // Both languages widen the title, 7 by the value -108 and 5 by -122.
  const WORD langs[2] = {7, 5};
  for (int i = 0; i < 2; ++i) {
    Printer g;
    g.Main()->dwFlags = kFontDefaultApplied;
    g.pd.wLanguage = langs[i];
    RunFont(g, [&](HWND h, FontDlg&) {
      const RECT t = colourtest::ItemRect(h, kTitle), ok = colourtest::ItemRect(h, IDOK);
      widths[i] = t.right - t.left;
      char text[60] = {};
      GetDlgItemTextA(h, kTitle, text, 60);
      // Measured from the title text the dialog really shows. Both runs write estimate and
      // okWidth, and the comparison after the loop uses the values of the last one for both
      // languages.
      estimate = BaseDlg::EstimateTextWidth(text, static_cast<INT>(std::strlen(text)));
      okWidth = ok.right - ok.left;
      Press(h, IDCANCEL);
    });
  }
  // Computed through TitleWidening instead of a fixed 14, because each side is cut toward zero on
  // its own. With a scaled width of 110.5 the two sides are 2 and -11, a difference of 13.
  EXPECT_EQ(widths[0] - widths[1], TitleWidening(estimate, okWidth, -108) - TitleWidening(estimate, okWidth, -122));
}

// The setup record's language word follows the printer data's language, in
// memory and in the stored "Setup".
TEST(FontDialog, SetupLanguageWordFollowsTheLanguage) {
  Printer p;
  p.Main()->dwFlags = kFontDefaultApplied;
  p.pd.wLanguage = 7;
  PRINTER_SETUP stored = p.pd.setup;
  stored.dwSize = sizeof(PRINTER_SETUP);
  // Differs from the printer data's language 7, so the stored record has something to be updated.
  stored.wSetupLangID = 9;
  const BYTE* b = reinterpret_cast<const BYTE*>(&stored);
  p.pd.values["Setup"].assign(b, b + sizeof(stored));
  RunFont(p, [&](HWND h, FontDlg&) { Press(h, IDCANCEL); });
  EXPECT_EQ(p.pd.setup.wSetupLangID, 7);
  PRINTER_SETUP after{};
  // Stops here if the value has another size, since the copy below reads a whole record from it.
  ASSERT_EQ(p.pd.values["Setup"].size(), sizeof(after));
  std::memcpy(&after, p.pd.values["Setup"].data(), sizeof(after));
  EXPECT_EQ(after.wSetupLangID, 7);
  // With the old language word put back the record must match the stored one byte for byte, so a
  // change to another field would show.
  after.wSetupLangID = 9;
  EXPECT_EQ(std::memcmp(&after, &stored, sizeof(after)), 0);  // only the language word
}

// ---- The table dialog ----

INT_PTR RunTable(Printer& p, const std::function<void(HWND, CFontTableDlg&)>& script) {
  // Opens the table dialog directly, without the font dialog and the permission rule of its
  // button. Most of the table tests leave bNoPermission false, with which that button would be
  // disabled. The script must close the dialog here too.
  CFontTableDlg dlg;
  ModalScript ms([&](HWND h) { script(h, dlg); });
  const INT_PTR r = dlg.DoModal(ms.Owner(), p.Main(), &p.sets);
  EXPECT_TRUE(ms.Ran());
  return r;
}

TEST(FontTableDialog, ShownNames) {
  EXPECT_EQ(ft::ShownDeviceFontName(kFullWidth.c_str()), u"QL Gothic");
  EXPECT_EQ(ft::ShownDeviceFontName(u"Helvetica"), u"Helvetica");
  // The replacement needs both full-width letters; the first one alone is left as it is.
  EXPECT_EQ(ft::ShownDeviceFontName(u"\xFF24"), u"\xFF24");
  EXPECT_EQ(ft::ShownDeviceFontName(nullptr), u"");
}

// A stored table: faces it names show their fonts (the first of two entries
// counts), others "None", a face not installed is dropped by OK.
TEST(FontTableDialog, StoredTableAndOk) {
  Printer p;
  p.Store({{u"Arial", u"Helvetica"}, {u"Arial", u"Courier"}, {u"Courier New", kFullWidth},
           {u"Not Installed Face", u"Courier"}, {u"DejaVu Sans", kLong}});
  RunTable(p, [&](HWND h, CFontTableDlg&) {
    EXPECT_EQ(Line(h, ft::kDeviceList, 0), u"None");
    const INT arial = LineOfFace(h, u"Arial");
    // The assignment list shows installed faces, so Arial, Courier New, DejaVu Sans and Times New
    // Roman must be installed where this test runs.
    ASSERT_GE(arial, 0);
    EXPECT_EQ(Line(h, ft::kAssignmentList, arial), u"Arial: <Helvetica>");
    EXPECT_EQ(Line(h, ft::kAssignmentList, LineOfFace(h, u"Courier New")), u"Courier New: <QL Gothic>");
    EXPECT_EQ(Line(h, ft::kAssignmentList, LineOfFace(h, u"DejaVu Sans")), u"DejaVu Sans: <" + kLong + u">");
    EXPECT_EQ(Line(h, ft::kAssignmentList, LineOfFace(h, u"Times New Roman")), u"Times New Roman: <None>");
    EXPECT_EQ(LineOfFace(h, u"Not Installed Face"), -1);
    // Choosing a line shows its font; choosing a font assigns it.
    SelectLine(h, ft::kAssignmentList, arial);
    // Compares the selected line's text, not its index, so the test does not depend on the order
    // of the device fonts.
    EXPECT_EQ(Line(h, ft::kDeviceList, Sel(h, ft::kDeviceList)), u"Helvetica");
    const INT times = LineOfFace(h, u"Times New Roman");
    SelectLine(h, ft::kAssignmentList, times);
    EXPECT_EQ(Sel(h, ft::kDeviceList), 0);
    // Looks Courier up among five lines, "None" and the four fonts of kFonts, instead of assuming
    // that the list keeps the model's order.
    INT courier = -1;
    for (INT i = 0; i < 5; ++i)
      if (Line(h, ft::kDeviceList, i) == u"Courier") courier = i;
    ASSERT_GT(courier, 0);
    SelectLine(h, ft::kDeviceList, courier);
    EXPECT_EQ(Line(h, ft::kAssignmentList, times), u"Times New Roman: <Courier>");
    // A list box has no message that changes a line's text, so a new text means a replaced line.
    // The selection must still be on the face afterwards, or the next font chosen would have no
    // face to go to.
    EXPECT_EQ(Sel(h, ft::kAssignmentList), times);
    colourtest::Snapshot(h, "font_table_assignments");
    Press(h, IDOK);
  });
  const auto records = p.Records();
  using R = std::pair<std::u16string, std::u16string>;
  // Searched with std::find, so the test does not fix the order in which OK writes the records.
  EXPECT_NE(std::find(records.begin(), records.end(), R{u"Arial", u"Helvetica"}), records.end());
  EXPECT_NE(std::find(records.begin(), records.end(), R{u"Times New Roman", u"Courier"}), records.end());
  EXPECT_NE(std::find(records.begin(), records.end(), R{u"DejaVu Sans", kLong}), records.end());
  for (const R& r : records) EXPECT_NE(r.first, u"Not Installed Face");
  // The table held two Arial records; after OK only the one that was shown remains.
  EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const R& r) { return r.first == u"Arial"; }), 1);
}

// "None" for every face: OK stores an empty table, so that nothing is
// substituted any more.
TEST(FontTableDialog, NoneForEveryFaceStoresAnEmptyTable) {
  Printer p;
  p.Store({{u"Arial", u"Helvetica"}});
  RunTable(p, [&](HWND h, CFontTableDlg&) {
    SelectLine(h, ft::kAssignmentList, LineOfFace(h, u"Arial"));
    SelectLine(h, ft::kDeviceList, 0);
    EXPECT_EQ(Line(h, ft::kAssignmentList, LineOfFace(h, u"Arial")), u"Arial: <None>");
    Press(h, IDOK);
  });
  // The value must exist and have no bytes. If it were removed instead, the next opening would
  // find no table and store the default one.
  ASSERT_TRUE(p.HasStored());
  EXPECT_TRUE(p.Stored().empty());
  CFontSubList list(&p.pd);
  // Starts at a value other than 0, so the check below proves that the call itself sets the count.
  DWORD n = 7;
  EXPECT_EQ(list.GetFontSubData(&n, 0), nullptr);
  EXPECT_EQ(n, 0u);
}

// Without a stored table opening stores the default; Default shows the
// default without storing; Cancel keeps the stored table.
TEST(FontTableDialog, DefaultAndCancel) {
  Printer fresh;
  RunTable(fresh, [&](HWND h, CFontTableDlg&) { Press(h, IDCANCEL); });
  EXPECT_TRUE(fresh.HasStored());

  Printer p;
  p.Store({{u"Arial", u"Courier"}});
  const std::vector<BYTE> before = p.Stored();
  RunTable(p, [&](HWND h, CFontTableDlg&) {
    EXPECT_EQ(Line(h, ft::kAssignmentList, LineOfFace(h, u"Arial")), u"Arial: <Courier>");
    Press(h, ft::kDefault);
    // Asks only that Courier is gone, not which font the default table gives to Arial.
    EXPECT_NE(Line(h, ft::kAssignmentList, LineOfFace(h, u"Arial")), u"Arial: <Courier>");
    // Compared while the dialog is still open, which shows that the Default button itself stores
    // nothing.
    EXPECT_EQ(p.Stored(), before);
    Press(h, IDCANCEL);
  });
  EXPECT_EQ(p.Stored(), before);
}

// A damaged value (no whole record): no lines, and OK leaves it.
TEST(FontTableDialog, DamagedValueShowsNothingAndStaysStored) {
  Printer p;
  // 100 bytes are fewer than one 128-byte record, so no record can be read from them.
  p.pd.values[kFontSubValueName] = std::vector<BYTE>(100, 0x41);
  const std::vector<BYTE> before = p.Stored();
  RunTable(p, [&](HWND h, CFontTableDlg& d) {
    EXPECT_TRUE(d.TableDamaged());
    EXPECT_EQ(SendDlgItemMessageW(h, ft::kAssignmentList, LB_GETCOUNT, 0, 0), 0);
    // The list has no lines here, as it has no assignments in the test with "None" for every face,
    // but OK must not replace the damaged value with an empty table.
    Press(h, IDOK);
  });
  EXPECT_EQ(p.Stored(), before);
}

// The font dialog's table button opens the table over it.
TEST(FontTableDialog, OpensFromTheFontDialog) {
  Printer p;
  p.Main()->dwFlags = kFontDefaultApplied;
  p.Dm()->dmTTOption = DMTT_SUBDEV;
  // Needed for the table button to be enabled, together with option 3 set above.
  p.pd.bNoPermission = true;
  p.Store({{u"Arial", u"Courier"}});
  RunFont(p, [&](HWND h, FontDlg&) {
    // Set up before the button is pressed, because the table dialog runs modally inside that Press
    // and its script has to be waiting for it. The inner IDOK closes only the table; the font
    // dialog is closed by its own.
    ModalScript table([&](HWND t) {
      EXPECT_EQ(Line(t, ft::kAssignmentList, LineOfFace(t, u"Arial")), u"Arial: <Courier>");
      Press(t, IDOK);
    });
    Press(h, kTable);
    EXPECT_TRUE(table.Ran());
    // The template number shows that the window opened over the font dialog is the table dialog
    // and not some other one.
    EXPECT_EQ(table.Template(), ft::kTemplate);
    Press(h, IDOK);
  });
  // Confirming the table and then the font dialog leaves option 3 as it was.
  EXPECT_EQ(p.Dm()->dmTTOption, DMTT_SUBDEV);
}

}  // namespace
