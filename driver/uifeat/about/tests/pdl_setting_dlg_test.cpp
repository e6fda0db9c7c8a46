// The PDL setting dialog over a printer whose driver folder holds the PCL XL
// and PostScript modules: the list by the module records, the binding and
// its refusals, GDI mode and the skip-blank modes, the single-PDL layout,
// and what OK and Cancel leave in the setup record.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include "uifeat/pdl_setting_dlg.h"
#include "uifeat/pdf_settings_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "admin/tests/admin_test_support.h"
#include "framework/module_record.h"
#include "framework/password_cipher.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "modal_script.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "ui/ui_test_support.h"
#include "vtable_slots.h"

namespace {

using zvtest::ModalScript;

// Waits for pending messages first, so the picture shows the finished dialog. The ASSERT leaves
// only this helper: a failed capture marks the test failed, but the calling step goes on and can
// still close its dialog.
void Snapshot(HWND dlg, const std::string& name) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, false, &pixels, &w, &h)) << name;
  // The stride is in bytes, four for each uint32_t pixel, so a dialog 300 pixels wide gives 1200.
  // The view only points into pixels, so the vector has to outlive it.
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  EXPECT_FALSE(zv::ui::WriteSnapshotForReview("about", name, view).empty()) << name;
}

// The entry number is fixed by the order of the virtual functions. A new virtual declared ahead of
// LoadResString would move it off entry 2 and fail here.
TEST(PdlSettingDlgSlots, DestructorAndLoadResString) {
  EXPECT_EQ((ZV_SLOT_OF(PDLSettingDlg, LoadResString)).entry, 2u);
}

// The PDF and XPS dialogs keep the five operations of their base where code
// built separately calls them.
TEST(PdlSettingDlgSlots, ThePdfAndXpsDialogsKeepTheFiveOperations) {
  // Entries 2 to 5 follow the declaration order OnCommand, OnInitDialog, SaveSettings, DoModal.
  // Reordering them, or putting a new virtual between them, shifts the later ones, so additions
  // belong after the last.
  EXPECT_EQ((ZV_SLOT_OF(PDFSettingsDlg, OnCommand)).entry, 2u);
  EXPECT_EQ((ZV_SLOT_OF(PDFSettingsDlg, OnInitDialog)).entry, 3u);
  EXPECT_EQ((ZV_SLOT_OF(PDFSettingsDlg, SaveSettings)).entry, 4u);
  EXPECT_EQ((ZV_SLOT_OF(PDFSettingsDlg, DoModal)).entry, 5u);
  EXPECT_EQ((ZV_SLOT_OF(XPSSettingsDlg, OnCommand)).entry, 2u);
  EXPECT_EQ((ZV_SLOT_OF(XPSSettingsDlg, OnInitDialog)).entry, 3u);
  EXPECT_EQ((ZV_SLOT_OF(XPSSettingsDlg, SaveSettings)).entry, 4u);
  EXPECT_EQ((ZV_SLOT_OF(XPSSettingsDlg, DoModal)).entry, 5u);
}

// A plain name has no part that could lead out of the driver folder: no backslash, no slash, no
// drive colon. Two dots in a row are refused even inside a name, as in a..b.dll, and an empty name
// is refused too.
TEST(PdlSettingDlgModuleFiles, OnlyPlainNamesAreLoaded) {
  struct Case {
    const char* file;
    bool plain;
  } cases[] = {{"VQPS84RE.DLL", true}, {"", false},           {"..\\VQPS84RE.DLL", false}, {"sub\\x.dll", false},
               {"sub/x.dll", false},   {"C:x.dll", false},    {"a..b.dll", false},         {"x.dll", true}};
  for (const Case& c : cases) EXPECT_EQ(PDLSettingDlg::IsPlainModuleFile(c.file, 32), c.plain) << c.file;
  // All 32 bytes are filled, so no zero is left. The check has to stop at the given size and
  // refuse, not read on past the field.
  char full[32];
  std::memset(full, 'a', sizeof(full));
  EXPECT_FALSE(PDLSettingDlg::IsPlainModuleFile(full, sizeof(full))) << "no terminator within the field";
}

// The parts of a ModuleRecord that the cases vary, with the registry value name (PDL1 to PDL8) it
// is stored under. Put turns it into the binary form.
struct Record {
  const char* name;
  const char* file;
  const char* cls;
  DWORD kind;
  // The low byte is the PDL class and 0x100 marks the record active. 0x100 | 3 is therefore an
  // active record of class 3, while a bare 3 is not listed.
  DWORD flags;
};

// Adds the module files and the PDLn records to the admin host's printer. The tests reach the
// printer through pd_ and hand collection_ to the dialogs, both of which come from the base.
class PdlSettingDlgTest : public admintest::AdminHostTest {
 protected:
  void SetUp() override {
    admintest::AdminHostTest::SetUp();
    const std::string dir = std::string(ZV_MODULE_DIR) + "/";
    // Only these two modules are installed here. A test that binds another module has to install
    // its file first, as the PCL5c and PDF tests do.
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(uitest::kDriver, {dir + "VQXL84RE.DLL", dir + "VQPS84RE.DLL"}));
  }
  // Replaces the whole set of records, not just those named: all eight values are deleted first,
  // so a case in a loop does not see the records of the case before it. An empty vector leaves the
  // printer with no module record.
  void Put(const std::vector<Record>& records) {
    for (int n = 1; n <= 8; ++n) {
      const std::string name = "PDL" + std::to_string(n);
      pd_->DeletePrinterRegData(name.c_str());
    }
    for (const Record& r : records) {
      // The record starts zeroed and strncpy copies at most size - 1 characters, so both names end
      // in a zero even when cut short.
      ModuleRecord rec{};
      rec.dwSize = sizeof(rec);
      std::strncpy(rec.szModuleFile, r.file, sizeof(rec.szModuleFile) - 1);
      std::strncpy(rec.szFeatureSetClass, r.cls, sizeof(rec.szFeatureSetClass) - 1);
      rec.dwKind = r.kind;
      rec.dwFlags = r.flags;
      ASSERT_TRUE(pd_->SetPrinterRegData(r.name, REG_BINARY, &rec, sizeof(rec)));
    }
  }
  void PutStandard() {
    Put({{"PDL1", "VQXL84RE.DLL", "CPdlPclXL", 1211, 0x100u | 0},
         {"PDL2", "VQPS84RE.DLL", "CPdlTpdl", 1212, 0x100u | 3}});
  }
  // Reads the texts from the control itself, in display order. CB_GETLBTEXT takes no buffer size,
  // so an entry has to stay below 400 characters.
  static std::vector<std::u16string> Items(HWND list) {
    std::vector<std::u16string> v;
    const LRESULT n = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      WCHAR text[400] = {};
      SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      v.push_back(text);
    }
    return v;
  }
  // The item data packs the PDL class into the high word and the record number into the low word.
  // PDL2 with class 3 gives 0x30002, and PDL1 with class 13 gives 0xD0001.
  static std::vector<DWORD> Data(HWND list) {
    std::vector<DWORD> v;
    const LRESULT n = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) v.push_back(static_cast<DWORD>(SendMessageW(list, CB_GETITEMDATA, i, 0)));
    return v;
  }
  // CB_SETCURSEL moves the selection without telling the parent, so the notification is sent by
  // hand. Without it the dialog would not learn of the new choice.
  static void Choose(HWND dlg, int id, LRESULT index) {
    SendDlgItemMessageW(dlg, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
    zv::ui::PumpUntilIdle();
  }
  static bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }
  // Looks at the control's own WS_VISIBLE style. IsWindowVisible would also ask for visible
  // parents, and so would mix the state of the dialog into the answer.
  static bool Visible(HWND dlg, int id) {
    return (GetWindowLongW(GetDlgItem(dlg, id), GWL_STYLE) & WS_VISIBLE) != 0;
  }
  static bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
  // Returns the live record, not a copy. Tests keep the pointer across a dialog run and read
  // through it what OK or Cancel left behind.
  PRINTER_SETUP* SetupRecord() { return pd_->GetPrinterSetup(); }
  // Runs the dialog with one step; the step closes it.
  // The step runs from the dialog's own loop, once the dialog is up: a
  // message posted before the dialog opens (the "Cannot Load PDL Module!!"
  // box of a failed binding comes up before the dialog is shown).
  INT_PTR Run(PDLSettingDlg& dlg, const std::function<void(HWND)>& step) {
    // The window procedure is a lambda without captures, so it can reach the step only through a
    // static. This allows one waiting step at a time.
    static std::function<void()> s_run;
    // A static initializer runs once per process. Run is called many times, and registering the
    // same class name again would fail.
    static const ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_APP + 90 && s_run) {
          // The step is moved out and the static emptied before the call, because attempt may put
          // itself into s_run again for a retry. Clearing it afterwards would throw that retry
          // away.
          auto run = std::move(s_run);
          s_run = nullptr;
          run();
          return 0;
        }
        return DefWindowProcW(h, m, w, l);
      };
      wc.lpszClassName = u"ZvPdlDlgStep";
      return RegisterClassW(&wc);
    }();
    (void)atom;
    HWND helper = CreateWindowExW(0, u"ZvPdlDlgStep", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    bool done = false;
    // A message box's own loop may take the message first: it is posted
    // again until the dialog shows.
    int tries = 0;
    // Holds references to the locals of Run, itself included. Copies of it in s_run are therefore
    // valid only until Run returns.
    std::function<void()> attempt = [&] {
      HWND d = zv::ui::FindByCaption(u"PDL Settings");
      if (!d || !IsWindowVisible(d)) {
        // The limit keeps a dialog that never shows from causing endless posting. After 100 tries
        // done stays false and the check below reports it.
        if (++tries < 100) {
          s_run = attempt;
          PostMessageW(helper, WM_APP + 90, 0, 0);
        }
        return;
      }
      done = true;
      step(d);
    };
    // Armed and posted before DoModal, because that call does not return until the dialog is
    // closed. The message waits in the queue until a modal loop takes it.
    s_run = attempt;
    PostMessageW(helper, WM_APP + 90, 0, 0);
    const INT_PTR r = dlg.DoModal(nullptr, nullptr, &collection_);
    // Drops a retry that may still be waiting, since it refers to locals that end with this call.
    s_run = nullptr;
    DestroyWindow(helper);
    // Catches a step that never ran. Otherwise a test could pass on the starting values of the
    // variables its step should have filled.
    EXPECT_TRUE(done);
    return r;
  }
};

// The order of the list comes from the model's classes, not from the record numbers. With class 2
// in PDL1, class 1 in PDL2 and class 0 in PDL3 the data reads 0x00003, 0x10002, 0x20001. Class 13
// comes after the model's classes even when it sits in PDL1.
TEST_F(PdlSettingDlgTest, ListsTheModelsClassesWithAnActiveRecord) {
  struct Case {
    const char* what;
    std::vector<Record> records;
    std::vector<std::u16string> items;
    std::vector<DWORD> data;
    // Expected only where an active record of class 7 exists. Such a record is listed under the
    // text PostScript, so the item text alone does not tell it from class 3.
    bool pdfButton;
  };
  const Record xl{"PDL1", "VQXL84RE.DLL", "CPdlPclXL", 1211, 0x100u | 0};
  const Case cases[] = {
      {"PCL XL and PostScript", {xl, {"PDL2", "VQPS84RE.DLL", "CPdlTpdl", 1212, 0x100u | 3}},
       {u"PCL XL", u"PostScript"}, {0x00001u, 0x30002u}, false},
      {"PCL5c and PCL5e follow the model's order",
       {{"PDL1", "VQ5E84RE.DLL", "CPdlPcl5e", 1214, 0x100u | 2}, {"PDL2", "VQ5C84RE.DLL", "CPdlPcl5c", 1213, 0x100u | 1},
        {"PDL3", "VQXL84RE.DLL", "CPdlPclXL", 1211, 0x100u | 0}},
       {u"PCL XL", u"PCL5c", u"PCL5e"}, {0x00003u, 0x10002u, 0x20001u}, false},
      {"an inactive record is not listed", {xl, {"PDL2", "VQPS84RE.DLL", "CPdlTpdl", 1212, 3}}, {u"PCL XL"},
       {0x00001u}, false},
      {"PDF shows its button", {xl, {"PDL2", "VQPD84RE.DLL", "CPdf", 1212, 0x100u | 7}}, {u"PCL XL", u"PostScript"},
       {0x00001u, 0x70002u}, true},
      {"class 11 is not in the model's list", {xl, {"PDL2", "x.dll", "CXps", 1212, 0x100u | 11}}, {u"PCL XL"},
       {0x00001u}, false},
      {"class 13 follows even unlisted",
       {{"PDL1", "x.dll", "C13", 1213, 0x100u | 13}, {"PDL2", "VQXL84RE.DLL", "CPdlPclXL", 1211, 0x100u | 0}}, {u"PCL XL", u"PCL5c"},
       {0x00002u, 0xD0001u}, false},
      {"no record: the fallback XPS", {}, {u"XPS"}, {0xB0001u}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.records);
    zv::msgbox::Clear();
    PDLSettingDlg dlg;
    std::vector<std::u16string> items;
    std::vector<DWORD> data;
    bool pdf = false;
    EXPECT_EQ(Run(dlg,
                  [&](HWND h) {
                    items = Items(GetDlgItem(h, PDLSettingDlg::kPdlList));
                    data = Data(GetDlgItem(h, PDLSettingDlg::kPdlList));
                    pdf = Visible(h, PDLSettingDlg::kPdfSettings);
                    zv::ui::Click(GetDlgItem(h, IDCANCEL));
                  }),
              0);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(pdf, c.pdfButton);
    // Read after the dialog has closed: the object keeps its entries beyond DoModal.
    EXPECT_EQ(dlg.GetEntryCount(), static_cast<INT>(c.items.size()));
  }
}

TEST_F(PdlSettingDlgTest, TheClass4OmissionFollowsTheLanguage) {
  // Windows language identifiers: US English and German keep class 4, Japanese and Arabic omit it.
  for (const auto& [language, omitted] : {std::pair{"0x0409", false}, std::pair{"0x0411", true},
                                          std::pair{"0x0407", false}, std::pair{"0x0401", true}}) {
    pd_ = Bind(language);
    PDLSettingDlg dlg;
    // No window is opened. Init followed by GetTemplateId is enough for OmitsClass4 to give its
    // answer.
    dlg.Init(nullptr, nullptr, &collection_);
    dlg.GetTemplateId();
    EXPECT_EQ(dlg.OmitsClass4(), omitted) << language;
  }
}

// A refused binding does not keep the dialog from opening. It comes up with the PDL list, the GDI
// box and the settings button disabled, and Cancel still closes it with 0.
TEST_F(PdlSettingDlgTest, ABindingIsRefusedForAMissingRecordOrAFolderInTheName) {
  struct Case {
    const char* what;
    std::vector<Record> records;
  } cases[] = {
      {"a module file with a separator", {{"PDL1", "..\\VQXL84RE.DLL", "CPdlPclXL", 1211, 0x100u}}},
      {"a module file with a slash", {{"PDL1", "x/VQXL84RE.DLL", "CPdlPclXL", 1211, 0x100u}}},
      {"a class the module does not make", {{"PDL1", "VQXL84RE.DLL", "CNoSuchClass", 1211, 0x100u}}},
      {"a module that is not there", {{"PDL1", "VQZZ84RE.DLL", "CPdlPclXL", 1211, 0x100u}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.records);
    zv::msgbox::Clear();
    // The message box comes up before the dialog is shown, when no step can run yet, so its answer
    // has to be scripted in advance.
    zv::msgbox::ScriptAnswers({IDOK});
    PDLSettingDlg dlg;
    // They start as true, the opposite of what is expected, so a step that never ran cannot make
    // the checks below pass.
    bool listEnabled = true, gdiEnabled = true, settingsEnabled = true;
    EXPECT_EQ(Run(dlg,
                  [&](HWND h) {
                    listEnabled = Enabled(h, PDLSettingDlg::kPdlList);
                    gdiEnabled = Enabled(h, PDLSettingDlg::kGdiMode);
                    settingsEnabled = Enabled(h, PDLSettingDlg::kModuleSettings);
                    zv::ui::Click(GetDlgItem(h, IDCANCEL));
                  }),
              0);
    EXPECT_FALSE(dlg.HasPdlObject());
    EXPECT_FALSE(listEnabled);
    EXPECT_FALSE(gdiEnabled);
    EXPECT_FALSE(settingsEnabled);
    // An ASSERT because the next line indexes the first box. More than one box for a single failed
    // binding is an error as well.
    ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
    EXPECT_EQ(zv::msgbox::Shown()[0].text, u"Cannot Load PDL Module!!");
  }
}

// The list entry decides two fields together: entry 1 is the PostScript record PDL2 of class 3, so
// OK stores id 3 and number 2. The skip entry becomes the two-bit mode as it is, while the chosen
// PDL decides which pair of skip bits goes with it: 18 and 22 for PCL XL, 23 and 24 for
// PostScript.
TEST_F(PdlSettingDlgTest, OkCommitsTheChoiceAndCancelKeepsTheSetup) {
  PutStandard();
  struct Case {
    const char* what;
    bool ok;
    LRESULT pdl;        // entry of list 1046
    LRESULT skip;       // entry of list 1048
    BYTE pdlId, number; // setup +193, +192 afterwards
    DWORD skipBits;     // setup +8 bits 18, 22, 23, 24
    DWORD mode;         // setup +8 bits 25-26
  } cases[] = {
      {"PostScript chosen", true, 1, 0, 3, 2, 0, 0},
      {"PCL XL with the second kind: both classes skip", true, 0, 2, 0, 1, (1u << 18) | (1u << 22), 2},
      {"PostScript with the first kind", true, 1, 1, 3, 2, (1u << 23) | (1u << 24), 1},
      {"Cancel leaves everything", false, 1, 2, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PRINTER_SETUP* s = SetupRecord();
    // All cases work on the same setup record, so what an earlier OK stored is wiped first. The
    // expected zeros of the Cancel case depend on it.
    s->bPdlId = 0;
    s->bPdlModuleNo = 0;
    s->dwOptionFlags &= ~((1u << 18) | (1u << 22) | (1u << 23) | (1u << 24) | (3u << 25));
    PDLSettingDlg dlg;
    const INT_PTR r = Run(dlg, [&](HWND h) {
      Choose(h, PDLSettingDlg::kPdlList, c.pdl);
      Choose(h, PDLSettingDlg::kSkipList, c.skip);
      zv::ui::Click(GetDlgItem(h, c.ok ? IDOK : IDCANCEL));
    });
    EXPECT_EQ(r, c.ok ? 1 : 0);
    EXPECT_EQ(s->bPdlId, c.pdlId);
    EXPECT_EQ(s->bPdlModuleNo, c.number);
    EXPECT_EQ(s->dwOptionFlags & ((1u << 18) | (1u << 22) | (1u << 23) | (1u << 24)), c.skipBits);
    // The mode is shifted down before the compare: entry 2 is stored as 2 << 25 and reads back as
    // 2.
    EXPECT_EQ((s->dwOptionFlags >> 25) & 3u, c.mode);
  }
}

TEST_F(PdlSettingDlgTest, SkipModesLockGdiModeAndGivingThemUpRestoresIt) {
  PutStandard();
  // Bit 0 is the stored GDI mode, set before the dialog opens so that the box starts checked.
  // Starting from a clear box, the test could not tell restoring from leaving unchecked.
  SetupRecord()->dwRasterFlags |= 1u;
  PDLSettingDlg dlg;
  std::vector<std::pair<bool, bool>> states;  // (enabled, checked) of box 1255
  Run(dlg, [&](HWND h) {
    auto note = [&] { states.push_back({Enabled(h, PDLSettingDlg::kGdiMode), Checked(h, PDLSettingDlg::kGdiMode)}); };
    note();
    Choose(h, PDLSettingDlg::kSkipList, 1);
    note();
    Choose(h, PDLSettingDlg::kSkipList, 0);
    note();
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  // One pair for each note: as opened, with a skip mode chosen, and with the skip mode given up.
  // The middle pair shows the box both disabled and unchecked.
  const std::vector<std::pair<bool, bool>> expected = {{true, true}, {false, false}, {true, true}};
  EXPECT_EQ(states, expected);
  // The unchecking seen during the skip mode was only temporary. OK commits the restored state, so
  // the bit is still set.
  EXPECT_EQ(SetupRecord()->dwRasterFlags & 1u, 1u);
}

// The step writes to the setup record directly, in place of a nested PDF dialog. Cancel has to
// bring back the values from the time this dialog opened, although they were changed behind its
// back.
TEST_F(PdlSettingDlgTest, CancelPutsThePdfFieldsBackButNotBit17) {
  PutStandard();
  PRINTER_SETUP* s = SetupRecord();
  s->wPdfFlags = 0x8005;
  s->wPdfEncryption = 2;
  // Fills the field to its end without a terminator, so it has to be restored as 32 raw bytes and
  // not as a string.
  std::memset(s->szPdfOpenPassword, 0x11, 32);
  s->nPdfPermissions = -4;
  s->dwPdfSaveOptions = 0x10002;
  // 16 bytes are the seven characters of the path and its terminator, two bytes each. The shorter
  // path in the step takes 8.
  std::memcpy(s->wszPdfFolder, u"C:\\Out\\", 16);
  PDLSettingDlg dlg;
  Run(dlg, [&](HWND h) {
    // What the PDF settings dialog may change while this one is open.
    s->wPdfFlags = 0x8002;
    s->wPdfEncryption = 5;
    std::memset(s->szPdfOpenPassword, 0x22, 32);
    s->nPdfPermissions = 192;
    s->dwPdfSaveOptions = 0x20000;
    std::memcpy(s->wszPdfFolder, u"D:\\", 8);
    zv::ui::Click(GetDlgItem(h, IDCANCEL));
  });
  EXPECT_EQ(s->wPdfFlags, 0x8005);
  EXPECT_EQ(s->wPdfEncryption, 2);
  // Index 31 is the last byte of the field, so a copy that stops short is noticed.
  EXPECT_EQ(s->szPdfOpenPassword[31], 0x11);
  EXPECT_EQ(s->nPdfPermissions, -4);
  // The old 0x10002 comes back and only bit 17 of the new 0x20000 is kept, which together make
  // 0x30002.
  EXPECT_EQ(s->dwPdfSaveOptions, 0x30002u) << "bit 17 stays as the PDF dialog set it";
  EXPECT_EQ(std::u16string(s->wszPdfFolder), u"C:\\Out\\");
}

TEST_F(PdlSettingDlgTest, ASinglePdlModelShowsOnlyTheGdiBox) {
  PutStandard();
  // Both model values are set before the dialog is opened, so that it builds its controls from
  // them.
  SetWord(174, 1);
  SetBit(214, 11, true);
  PDLSettingDlg dlg;
  std::vector<int> shown;
  Run(dlg, [&](HWND h) {
    // The ids are tried in this order and the visible ones collected in the same order. The
    // expected vector at the end relies on that.
    for (int id : {PDLSettingDlg::kPdlLabel, PDLSettingDlg::kPdlList, PDLSettingDlg::kModuleSettings,
                   PDLSettingDlg::kGdiMode, PDLSettingDlg::kSkipList, PDLSettingDlg::kSmartDuplex,
                   PDLSettingDlg::kPassThrough, IDOK, IDCANCEL})
      if (Visible(h, id)) shown.push_back(id);
    // The label is hidden in this layout, but its window still has a rectangle. It marks the place
    // the GDI box has to move to.
    const RECT label = zv::ui::WindowRect(GetDlgItem(h, PDLSettingDlg::kPdlLabel));
    const RECT box = zv::ui::WindowRect(GetDlgItem(h, PDLSettingDlg::kGdiMode));
    EXPECT_EQ(box.top, label.top);
    EXPECT_EQ(box.left, label.left);
    Snapshot(h, "pdl-setting-single");
    zv::ui::Click(GetDlgItem(h, IDCANCEL));
  });
  EXPECT_EQ(shown, (std::vector<int>{PDLSettingDlg::kGdiMode, IDOK, IDCANCEL}));
}

// ModalScript takes the place of Run because two dialogs are nested here. The first step handles
// the outer dialog and opens the inner one, and the second step is given the inner one.
TEST_F(PdlSettingDlgTest, TheModulesOwnDialogOpensFromTheSettingsButton) {
  PutStandard();
  PDLSettingDlg dlg;
  std::u16string inner;
  HWND outer = nullptr;
  ModalScript script;
  script.Then([&](HWND h) {
    // Kept for the second step, which receives only the inner window but has to close both.
    outer = h;
    Snapshot(h, "pdl-setting");
    Choose(h, PDLSettingDlg::kPdlList, 1);
    Snapshot(h, "pdl-setting-postscript");
    zv::ui::Click(GetDlgItem(h, PDLSettingDlg::kModuleSettings));
  });
  script.Then([&](HWND inner_dlg) {
    inner = zv::ui::Text(inner_dlg);
    zv::ui::Click(GetDlgItem(inner_dlg, IDCANCEL));
    // Posted and not sent, so that the outer dialog is closed from the message queue and not from
    // within this step.
    PostMessageW(outer, WM_COMMAND, IDCANCEL, 0);
  });
  dlg.DoModal(nullptr, nullptr, &collection_);
  EXPECT_EQ(inner, u"PostScript Settings");
}

// The PCL5c module's dialog from the same button, over a printer whose
// records hold the PCL XL and PCL5c modules.
TEST_F(PdlSettingDlgTest, ThePcl5cDialogOpensFromTheSettingsButton) {
  // The fixture's SetUp does not install this module, and the binding needs its file in the driver
  // folder before the dialog opens.
  ASSERT_TRUE(zv::spooler::InstallDriverFiles(uitest::kDriver, {std::string(ZV_MODULE_DIR) + "/VQ5C84RE.DLL"}));
  Put({{"PDL1", "VQXL84RE.DLL", "CPdlPclXL", 1211, 0x100u | 0},
       {"PDL2", "VQ5C84RE.DLL", "CPdlPcl5C", 1213, 0x100u | 1}});
  // Set before the dialog opens: bit 3 is what makes box 1523 appear checked in the module's
  // dialog.
  SetupRecord()->wPdlOptions216 = 1u << 3;
  PDLSettingDlg dlg;
  std::u16string inner;
  bool checked = false;
  HWND outer = nullptr;
  ModalScript script;
  script.Then([&](HWND h) {
    outer = h;
    Choose(h, PDLSettingDlg::kPdlList, 1);
    zv::ui::Click(GetDlgItem(h, PDLSettingDlg::kModuleSettings));
  });
  script.Then([&](HWND inner_dlg) {
    inner = zv::ui::Text(inner_dlg);
    checked = Checked(inner_dlg, 1523);
    zv::ui::PumpUntilIdle();
    // The capture is written out here because the Snapshot helper files its pictures under
    // "about", while this one belongs under "pdl".
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(inner_dlg, false, &pixels, &w, &h));
    const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
    EXPECT_FALSE(zv::ui::WriteSnapshotForReview("pdl", "pcl5c-from-pdl-setting", view).empty());
    zv::ui::Click(GetDlgItem(inner_dlg, IDCANCEL));
    PostMessageW(outer, WM_COMMAND, IDCANCEL, 0);
  });
  dlg.DoModal(nullptr, nullptr, &collection_);
  EXPECT_EQ(inner, u"PCL5c Settings");
  EXPECT_TRUE(checked) << "the box shows the module's copy of the setting";
}

}  // namespace

namespace {

// Zero means usable, 1 an empty path, 2 a share that cannot be reached, and 3 a form that is not
// accepted, such as a lone backslash or a forward slash. A usable path may name folders that do
// not exist yet, as the check creates them.
TEST(OutputFolderCheck, Codes) {
  struct Case {
    const char16_t* path;
    INT code;
  } cases[] = {
      {u"", 1},
      {u"\\", 3},
      {u"C:\\", 0},
      {u"C:\\ZvPdlOut\\first\\second\\", 0},
      {u"C:\\ZvPdlOut/slash\\", 3},
      {u"\\\\nosuchserver\\share\\x\\", 2},
  };
  // Taken once before the loop, so a folder change left behind by one case also shows in the later
  // ones.
  WCHAR before[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, before);
  for (const Case& c : cases) {
    EXPECT_EQ(zv::uifeat::CheckFolderPath(c.path), c.code) << zv::Utf16ToUtf8(c.path);
    WCHAR now[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, now);
    EXPECT_EQ(std::u16string(now), std::u16string(before)) << "the current folder is put back";
  }
  // Nothing else in the test makes these folders, so finding them shows that the check created
  // every level.
  EXPECT_NE(GetFileAttributesW(u"C:\\ZvPdlOut\\first\\second"), INVALID_FILE_ATTRIBUTES);
  // RemoveDirectoryW removes only empty folders, so the deepest one goes first.
  RemoveDirectoryW(u"C:\\ZvPdlOut\\first\\second");
  RemoveDirectoryW(u"C:\\ZvPdlOut\\first");
  RemoveDirectoryW(u"C:\\ZvPdlOut");
}

// The size counts characters including the terminator. A path that already ends in a backslash
// also gives true and stays unchanged, so a caller may repeat the call.
TEST(OutputFolderCheck, TheBackslashIsAppendedWhenItFits) {
  WCHAR a[260] = u"C:\\Out";
  EXPECT_TRUE(zv::uifeat::AppendFolderBackslash(a, 260));
  EXPECT_EQ(std::u16string(a), u"C:\\Out\\");
  EXPECT_TRUE(zv::uifeat::AppendFolderBackslash(a, 260));
  EXPECT_EQ(std::u16string(a), u"C:\\Out\\") << "only one";
  WCHAR full[260];
  // 259 characters and the terminator fill the buffer of 260. A backslash would need a 261st
  // place, so the call has to report false.
  std::fill(full, full + 259, u'a');
  full[259] = 0;
  EXPECT_FALSE(zv::uifeat::AppendFolderBackslash(full, 260)) << "259 characters leave no room";
}

class XpsSettingsDlgTest : public PdlSettingDlgTest {
 protected:
  // Runs the dialog on its own, without the PDL dialog around it. The check on Pending makes sure
  // that the step really ran.
  INT_PTR RunXps(XPSSettingsDlg& dlg, const std::function<void(HWND)>& step) {
    ModalScript script;
    script.Then(step);
    const INT_PTR r = dlg.DoModal(nullptr, pd_->GetResourceModule(), nullptr, &collection_);
    EXPECT_EQ(script.Pending(), 0u);
    return r;
  }
};

// Bit 0 of the flags stands for saving to a file and bit 1 for the fixed folder. With the folder
// box off, a valid folder is still stored, which gives flags 1 and not 3. A refused folder leaves
// the whole record as it was.
TEST_F(XpsSettingsDlgTest, OkStoresTheModeAndTheFolderAsTyped) {
  struct Case {
    const char* what;
    // Entry 0 prints to the printer, so the stored mode is one less than the entry: entry 2 gives
    // mode 1 and entry 1 gives mode 0.
    LRESULT index;       // entry of list 1065
    bool fixed;          // click 1081
    const char16_t* folder;
    bool ok;
    WORD flags;          // +4456 bits 0-1 afterwards
    DWORD mode;          // +4460 bits 0-7
    const char16_t* stored;
    // Number of message boxes expected. A box means that OK was refused, and the run then ends
    // through Cancel with 0.
    UINT messages;
  } cases[] = {
      {"save with the document name into a fixed folder", 2, true, u"C:\\ZvXps\\out", true, 3, 1,
       u"C:\\ZvXps\\out\\", 0},
      {"ask for the name, folder off but checked and kept", 1, false, u"C:\\ZvXps\\kept", true, 1, 0,
       u"C:\\ZvXps\\kept\\", 0},
      {"a folder with a slash is refused while fixed", 1, true, u"C:\\ZvXps/x", true, 0, 0, u"", 1},
      {"a .. step is stored as typed", 1, true, u"C:\\ZvXps\\a\\..\\b", true, 3, 0, u"C:\\ZvXps\\a\\..\\b\\", 0},
      {"Cancel stores nothing", 2, true, u"C:\\ZvXps\\c", false, 0, 0, u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PRINTER_SETUP* s = SetupRecord();
    // The record is shared by the cases. Clearing the flags also makes the fixed-folder box start
    // unchecked, so the single click in the step turns it on.
    s->wXpsSaveFlags = 0;
    s->dwXpsSaveOptions = 0;
    std::memset(s->wszXpsFolder, 0, sizeof(s->wszXpsFolder));
    zv::msgbox::Clear();
    XPSSettingsDlg dlg;
    const INT_PTR r = RunXps(dlg, [&](HWND h) {
      Choose(h, XPSSettingsDlg::kModeList, c.index);
      if (c.fixed) zv::ui::Click(GetDlgItem(h, XPSSettingsDlg::kFixedFolder));
      SetDlgItemTextW(h, XPSSettingsDlg::kFolder, c.folder);
      if (!c.ok) {
        zv::ui::Click(GetDlgItem(h, IDCANCEL));
        return;
      }
      zv::ui::Click(GetDlgItem(h, IDOK));
      zv::ui::PumpUntilIdle();
      // An accepted OK has already taken the dialog down. After a refusal it is still open, and
      // without this Cancel DoModal would not return.
      if (IsWindowVisible(h)) zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(r, c.ok && c.messages == 0 ? 1 : 0);
    EXPECT_EQ(zv::msgbox::Shown().size(), c.messages);
    EXPECT_EQ(s->wXpsSaveFlags & 3u, c.flags);
    EXPECT_EQ(s->dwXpsSaveOptions & 0xFFu, c.mode);
    EXPECT_EQ(std::u16string(s->wszXpsFolder), std::u16string(c.stored));
  }
  // The inner folders come before C:\ZvXps, which has to be empty to go. The folder b is there
  // because a\..\b leads to it, although the setup record keeps the path as typed.
  for (const char16_t* d : {u"C:\\ZvXps\\out", u"C:\\ZvXps\\kept", u"C:\\ZvXps\\b", u"C:\\ZvXps"}) RemoveDirectoryW(d);
}

TEST_F(XpsSettingsDlgTest, ThePdlDialogOpensItAndItsListHasThreeEntries) {
  // With no record the PDL dialog falls back to its single XPS entry, which offers the XPS
  // settings button used here.
  Put({});
  PDLSettingDlg dlg;
  std::vector<std::u16string> modes;
  HWND outer = nullptr;
  ModalScript script;
  script.Then([&](HWND h) {
    outer = h;
    Snapshot(h, "pdl-setting-no-module");
    zv::ui::Click(GetDlgItem(h, PDLSettingDlg::kXpsSettings));
  });
  script.Then([&](HWND x) {
    modes = Items(GetDlgItem(x, XPSSettingsDlg::kModeList));
    Snapshot(x, "xps-settings");
    zv::ui::Click(GetDlgItem(x, IDCANCEL));
    PostMessageW(outer, WM_COMMAND, IDCANCEL, 0);
  });
  dlg.DoModal(nullptr, nullptr, &collection_);
  EXPECT_EQ(modes, (std::vector<std::u16string>{u"Print to the printer", u"Ask for the file name",
                                                u"Save with the document name"}));
}

}  // namespace

namespace {

// The PDF settings dialog over the stand-in PDF output module (its texts),
// installed and loaded as the PDL setting dialog holds it.
class PdfSettingsDlgTest : public PdlSettingDlgTest {
 protected:
  void SetUp() override {
    PdlSettingDlgTest::SetUp();
    // Names the PDF module among the driver's dependent files. The printer is bound again below,
    // because the base bound it before this change.
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(uitest::kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL",
                                              {u"VQRc60_ENU.dll", u"VQPD84RE.DLL"}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(uitest::kDriver, {std::string(ZV_MODULE_DIR) + "/VQPD84RE.DLL"}));
    pd_ = Bind("0x0409");
    // Loaded from the printer's own driver folder, so the file has to be installed and the printer
    // bound before this line.
    module_ = LoadLibraryW((std::u16string(pd_->GetDriverDirectory()) + u"VQPD84RE.DLL").c_str());
    // When this fails, the test body is skipped but TearDown still runs, which is why TearDown
    // looks at module_ before freeing it.
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    // Released before the base takes down the printer whose folder the module was loaded from.
    if (module_) FreeLibrary(module_);
    PdlSettingDlgTest::TearDown();
  }
  INT_PTR RunPdf(PDFSettingsDlg& dlg, const std::function<void(HWND)>& step) {
    ModalScript script;
    script.Then(step);
    const INT_PTR r = dlg.DoModal(nullptr, pd_->GetResourceModule(), nullptr, &collection_);
    EXPECT_EQ(script.Pending(), 0u);
    return r;
  }
  // Setting a text does not move the focus, so the EN_KILLFOCUS that a user would cause by leaving
  // the field is sent by hand.
  static void TypeText(HWND dlg, int id, const std::u16string& text) {
    SetDlgItemTextW(dlg, id, text.c_str());
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  HMODULE module_ = nullptr;
};

// OK either stores everything or nothing. An empty password whose box is on, a confirmation that
// differs, and equal open and permissions passwords each bring one message and leave the record
// alone.
TEST_F(PdfSettingsDlgTest, OkChecksThePasswordsAndStoresThemOnlyInTheStoredForm) {
  struct Case {
    const char* what;
    bool open, perm;  // click 1052 / 1054
    std::u16string openText, openConfirm, permText, permConfirm;
    std::vector<std::u16string> messages;
    INT_PTR result;
  } cases[] = {
      {"two empty passwords with both flags off", false, false, u"", u"", u"", u"", {}, 1},
      {"an open password", true, false, u"secret1", u"secret1", u"", u"", {}, 1},
      {"both passwords", true, true, u"secret1", u"secret1", u"owner22", u"owner22", {}, 1},
      {"the confirmation differs", true, false, u"secret1", u"secret2", u"", u"", {u"The passwords do not match."}, 0},
      {"open password on and empty", true, false, u"", u"", u"", u"", {u"Enter the password."}, 0},
      {"equal passwords are refused", true, true, u"same", u"same", u"same", u"same",
       {u"The open password and the permissions password must differ."}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PRINTER_SETUP* s = SetupRecord();
    s->wPdfFlags = 2;  // security on
    s->wPdfSaveToFile = 1;  // security needs saving to a file
    // Bits 2 to 5 are set and bits 0 and 1 clear, so both password boxes start off and one click
    // turns each on.
    s->wPdfPasswordFlags = 0x3C;  // the four kept flags
    s->wPdfEncryption = 1;
    // The marker is cleared so that the 1 written by an accepted OK can be told from an earlier
    // one. A refused OK leaves it at 0.
    s->wPdfMarker = 0;
    std::memset(s->szPdfOpenPassword, 0, 32);
    std::memset(s->szPdfPermissionsPassword, 0, 32);
    zv::msgbox::Clear();
    PDFSettingsDlg dlg;
    std::vector<std::u16string> shown;
    const INT_PTR r = RunPdf(dlg, [&](HWND h) {
      if (c.open) zv::ui::Click(GetDlgItem(h, PDFSettingsDlg::kOpenOn));
      if (c.perm) zv::ui::Click(GetDlgItem(h, PDFSettingsDlg::kPermOn));
      TypeText(h, PDFSettingsDlg::kOpen, c.openText);
      TypeText(h, PDFSettingsDlg::kOpenConfirm, c.openConfirm);
      TypeText(h, PDFSettingsDlg::kPerm, c.permText);
      TypeText(h, PDFSettingsDlg::kPermConfirm, c.permConfirm);
      if (c.what == std::string("both passwords")) Snapshot(h, "pdf-settings");
      zv::ui::Click(GetDlgItem(h, IDOK));
      zv::ui::PumpUntilIdle();
      if (IsWindowVisible(h)) zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    for (const auto& rec : zv::msgbox::Shown()) shown.push_back(rec.text);
    EXPECT_EQ(shown, c.messages);
    EXPECT_EQ(r, c.result);
    if (c.result != 1) {
      EXPECT_EQ(s->wPdfMarker, 0) << "nothing stored";
      continue;
    }
    EXPECT_EQ(s->wPdfMarker, 1);
    // Bit 0 is the open password and bit 1 the permissions password, next to the kept 0x3C. With
    // both on, the result is 0x3F.
    EXPECT_EQ(s->wPdfPasswordFlags, (c.open ? 1 : 0) | (c.perm ? 2 : 0) | 0x3C);
    EXPECT_EQ(s->nPdfPermissions, c.perm ? 192 : -4);
    // Reads the stored form back to what was typed. A password that was not set reads back as an
    // empty string.
    EXPECT_EQ(ReadStoredPassword(s->szPdfOpenPassword, 32), zv::Utf16ToUtf8(c.openText));
    EXPECT_EQ(ReadStoredPassword(s->szPdfPermissionsPassword, 32), zv::Utf16ToUtf8(c.permText));
    const auto* b = reinterpret_cast<const char*>(s);
    for (const std::u16string& t : {c.openText, c.permText}) {
      // An empty pattern is found at the very start by std::search, which would look like a
      // password in clear.
      if (t.empty()) continue;
      const std::string clear = zv::Utf16ToUtf8(t);
      // Searches the bytes of the whole setup record, not only the two password fields. Getting
      // the end pointer back means not found.
      EXPECT_EQ(std::search(b, b + sizeof(PRINTER_SETUP), clear.begin(), clear.end()), b + sizeof(PRINTER_SETUP))
          << "never in clear";
    }
  }
}

TEST_F(PdfSettingsDlgTest, SaveModeTwoDropsThePermissionsPasswordAndTheFolderIsStoredAsAFullPath) {
  PRINTER_SETUP* s = SetupRecord();
  s->wPdfFlags = 2;
  s->wPdfSaveToFile = 1;
  s->wPdfPasswordFlags = 2;
  // A password is stored beforehand, so the test can see that OK removes both the flag and the
  // stored form.
  ASSERT_TRUE(WriteStoredPassword(s->szPdfPermissionsPassword, 32, "owner22"));
  s->dwPdfSaveOptions = 1u << 17;
  PDFSettingsDlg dlg;
  size_t entriesWithPermissions = 0, entriesWithout = 0;
  bool permEnabled = true;
  const INT_PTR r = RunPdf(dlg, [&](HWND h) {
    entriesWithPermissions = static_cast<size_t>(SendDlgItemMessageW(h, PDFSettingsDlg::kModeList, CB_GETCOUNT, 0, 0));
    // The box starts on because of password flag 2, so this click turns it off. Only then does the
    // list grow from two entries to three.
    zv::ui::Click(GetDlgItem(h, PDFSettingsDlg::kPermOn));  // off
    entriesWithout = static_cast<size_t>(SendDlgItemMessageW(h, PDFSettingsDlg::kModeList, CB_GETCOUNT, 0, 0));
    // Index 2 exists only while the permissions password is off, so this has to follow the click
    // above. Once it is chosen, the permissions box is locked.
    Choose(h, PDFSettingsDlg::kModeList, 2);
    permEnabled = Enabled(h, PDFSettingsDlg::kPermOn);
    zv::ui::Click(GetDlgItem(h, PDFSettingsDlg::kFixedFolder));
    SetDlgItemTextW(h, PDFSettingsDlg::kFolder, u"C:\\ZvPdf\\a\\..\\b");
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(entriesWithPermissions, 2u);
  EXPECT_EQ(entriesWithout, 3u);
  EXPECT_FALSE(permEnabled);
  EXPECT_EQ(s->dwPdfSaveOptions & 0xFFu, 2u);
  // Bit 16 is the fixed folder. It was clear in the starting value 1 << 17, so the click on the
  // box has set it.
  EXPECT_EQ(s->dwPdfSaveOptions & (1u << 16), 1u << 16);
  EXPECT_EQ(s->wPdfSaveToFile & 1u, 1u);
  // The .. step is resolved before storing, so C:\ZvPdf\a\..\b becomes C:\ZvPdf\b\. The XPS dialog
  // differs here and keeps the path as typed.
  EXPECT_EQ(std::u16string(s->wszPdfFolder), u"C:\\ZvPdf\\b\\");
  EXPECT_EQ(s->wPdfPasswordFlags & 2u, 0u);
  EXPECT_EQ(ReadStoredPassword(s->szPdfPermissionsPassword, 32), "");
  // Starts at 0xFF, so a read that fills in nothing cannot pass for the expected 1.
  BYTE saved = 0xFF;
  DWORD cb = 1;
  EXPECT_TRUE(pd_->GetUserReg("ZvPDFSaveToFile", &saved, &cb));
  EXPECT_EQ(saved, 1);
  RemoveDirectoryW(u"C:\\ZvPdf\\b");
  RemoveDirectoryW(u"C:\\ZvPdf");
}

}  // namespace

namespace {

// The GDI byte of the selected security definition: the older watermark's
// entries of 532 bytes (byte 524 from byte 525), the package's of 1532
// (byte 0 from byte 1); shared entries first, then the user's; the
// temporary twins read when the block says so, the shared value written.
TEST_F(PdlSettingDlgTest, TheSelectedSecurityDefinitionTakesTheGdiByte) {
  // Writes a count and a zeroed block of n entries in which one byte of each entry is marked: the
  // one after the GDI byte gets 0x10 plus the entry's number. Watermark entry 1 thus has 0x11 at
  // 532 + 525.
  auto putList = [&](const char* count, const char* data, DWORD n, DWORD entry, DWORD from, bool user) {
    std::vector<BYTE> v(static_cast<size_t>(n) * entry);
    for (DWORD i = 0; i < n; ++i) v[i * entry + from + 1] = static_cast<BYTE>(0x10 + i);
    if (user) {
      // The two setters take their arguments in different orders: SetUserReg has the data before
      // the type, SetPrinterRegData the type before the data.
      ASSERT_TRUE(pd_->SetUserReg(count, &n, REG_DWORD, 4));
      ASSERT_TRUE(pd_->SetUserReg(data, v.data(), REG_BINARY, static_cast<DWORD>(v.size())));
    } else {
      ASSERT_TRUE(pd_->SetPrinterRegData(count, REG_DWORD, &n, 4));
      ASSERT_TRUE(pd_->SetPrinterRegData(data, REG_BINARY, v.data(), static_cast<DWORD>(v.size())));
    }
  };
  // Asks for the size with a null buffer first and then reads the data. A position outside the
  // data gives -1, which no byte value can equal.
  auto byteOf = [&](const char* data, bool user, DWORD at) {
    DWORD cb = 0;
    if (user) pd_->GetUserReg(data, nullptr, &cb); else pd_->GetPrinterRegData(data, nullptr, &cb);
    std::vector<BYTE> v(cb);
    if (user) pd_->GetUserReg(data, v.data(), &cb); else pd_->GetPrinterRegData(data, v.data(), &cb);
    return at < v.size() ? static_cast<int>(v[at]) : -1;
  };
  struct Case {
    const char* what;
    bool package, temporary;
    // Counts through the shared entries and on into the user's. With two shared and one of the
    // user's, index 2 is the user's first and index 9 matches nothing, so nothing is written.
    DWORD index;
    BYTE gdi;
    bool written;
    const char* value;  // where the byte is read back
    bool user;
    DWORD at;
    // GDI on stores 1, and GDI off copies the byte that follows. For shared watermark entry 1 that
    // is 0x11. The temporary case gives 0x20, where the shared list by itself would have given
    // 0x10.
    int expected;
  } cases[] = {
      {"watermark, shared, GDI on", false, false, 1, 1, true, "JtSecurityWmarkData", false, 532 + 524, 1},
      {"watermark, shared, GDI off", false, false, 1, 0, true, "JtSecurityWmarkData", false, 532 + 524, 0x11},
      {"watermark, the user's first", false, false, 2, 0, true, "JtSecurityWmarkData", true, 524, 0x10},
      {"watermark, beyond the entries", false, false, 9, 1, false, "JtSecurityWmarkData", false, 524, 0},
      {"watermark, temporary twins", false, true, 0, 0, true, "JtSecurityWmarkData", false, 524, 0x20},
      {"package, shared, GDI off", true, false, 1, 0, true, "JtSecurityPkgSWMData", false, 1532, 0x11},
      {"package, shared, GDI on", true, false, 0, 1, true, "JtSecurityPkgSWMData", false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DWORD entry = c.package ? 1532 : 532, gdiByte = c.package ? 0 : 524;
    const char* count = c.package ? "JtSecurityPkgSWMCount" : "JtSecurityWmarkCount";
    const char* data = c.package ? "JtSecurityPkgSWMData" : "JtSecurityWmarkData";
    // Both lists are written afresh for each case, so a byte changed by the case before does not
    // carry over.
    putList(count, data, 2, entry, gdiByte, false);
    putList(count, data, 1, entry, gdiByte, true);
    if (c.temporary) {
      const std::string tc = std::string("Temp") + count, td = std::string("Temp") + data;
      std::vector<BYTE> v(2 * entry);
      // Only entry 0 of the twin is marked, with a value the shared and user lists do not use, so
      // the result shows which list was read.
      v[gdiByte + 1] = 0x20;
      const DWORD n = 2;
      ASSERT_TRUE(pd_->SetPrinterRegData(tc.c_str(), REG_DWORD, &n, 4));
      ASSERT_TRUE(pd_->SetPrinterRegData(td.c_str(), REG_BINARY, v.data(), static_cast<DWORD>(v.size())));
    }
    // The block is filled by raw offsets: 184 says whether the temporary twins are read, 192 holds
    // the watermark index and 196 the package index. The alignment is needed because the start is
    // accessed as a header structure.
    alignas(4) BYTE block[208] = {};
    auto* h = reinterpret_cast<PrivateBlockHeader*>(block);
    h->dwSize = sizeof(block);
    const DWORD twin = c.temporary ? 1 : 0;
    std::memcpy(block + 184, &twin, 4);
    std::memcpy(block + (c.package ? 196 : 192), &c.index, 4);
    PDLSettingDlg dlg;
    dlg.Init(nullptr, nullptr, &collection_);
    // The return value tells whether an entry was found and written. It is false only for the
    // index beyond the entries.
    const bool written = c.package ? dlg.UpdateSecurityPkgDef(h, c.gdi) : dlg.UpdateSecurityWmarkDef(h, c.gdi);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(byteOf(c.value, c.user, c.at), c.expected);
  }
}

}  // namespace
