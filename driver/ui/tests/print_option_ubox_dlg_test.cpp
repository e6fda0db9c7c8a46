// The user-box, private-print and job-storage prompt, headless through the
// test driver, with a real printer-data object on an installed printer and
// the rendering core's templates: template choice, the printer's box list
// (chunks, older names, 999 against 1000 records), every form's filters and
// OK rules, and what reaches the per-user hand-over lists and the box list.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../../framework/tests/debug_switch_support.h"
#include "../../../framework/tests/printer_data_model_test_support.h"
#include "framework/job_entry_lists.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/user_box_list.h"
#include "module_library_test_support.h"
#include "platform/debug.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "ui/print_option_ubox_dlg.h"

namespace {

using zv::ui::PrintOptionUBoxDlg;

constexpr char16_t kDriver[] = u"Morvade UBox Test";
constexpr char16_t kPrinter[] = u"UBox Printer";
// The WM_APP range is set aside for an application's own messages, so this one cannot be mistaken
// for a system message in HelperProc.
constexpr UINT kRunScript = WM_APP + 71;

// The defaults, class 3 with family 62, are a pair for which private print accepts an empty code.
// Tests fill this struct by position, as in {false, 3, 70}, so the order of the fields matters.
struct ModelBits {
  bool bLongCodes = false;
  DWORD dwDeviceClass = 3;
  WORD wFamily = 62;
};

class UBoxPrinterData : public mdtest::CTestPrinterData {
 public:
  // The header is taken from record 0 of the header section, the one that Prepare fills in its
  // image, so the bits a test sets there are the bits the prompt reads.
  ModelDataRecord* GetModelHeader() override { return GetMDRecord(MD_SECTION_HEADER, 0); }
  // The spooler stand-in prints at once and never reports queued jobs: a
  // test gives the number of jobs the queue holds.
  DWORD dwQueuedJobs = 0;
  // The real read runs first and only the job count is replaced, so the rest of the level 2 data
  // stays genuine. A size query, which has no buffer, and a failed read pass through unchanged.
  bool GetPrinterInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) override {
    const bool bRead = CPrinterData::GetPrinterInfo(dwLevel, pBuffer, cbBuffer, pcbNeeded);
    if (bRead && dwLevel == 2 && pBuffer && cbBuffer >= sizeof(PRINTER_INFO_2W))
      reinterpret_cast<PRINTER_INFO_2W*>(pBuffer)->cJobs = dwQueuedJobs;
    return bRead;
  }
};

// The dialog is driven from a helper window's message, posted before Run:
// the modal loop delivers it once the dialog is up.
std::function<void(HWND)> g_script;
// Set by HelperProc when a script returns with the dialog still up. RunWith clears it before each
// run and turns it into a test failure afterwards.
bool g_leftOpen = false;

// Runs inside the modal loop of the dialog under test. #32770 is the window class of standard
// dialogs, so the search finds the prompt without a handle from it. If no dialog is up, the script
// is skipped.
LRESULT HelperProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == kRunScript) {
    HWND dlg = zv::ui::FindByClass(u"#32770");
    // The dialog's pending messages are worked off first, so the script meets it in a settled
    // state.
    zv::ui::PumpUntilIdle();
    if (g_script && dlg) g_script(dlg);
    zv::ui::PumpUntilIdle();
    // Run would never return while its dialog stays open, so a forgotten dialog is ended here. The
    // result 99 differs from 1 (OK) and 2 (Cancel), which the tests expect.
    if (dlg && IsWindowVisible(dlg)) {
      g_leftOpen = true;
      EndDialog(dlg, 99);
    }
    return 0;
  }
  return DefWindowProcW(h, msg, w, l);
}

// Each test gets a new printer, an open handle to it, the template module and a helper window.
// Tests call Prepare for the model and modes they need, then RunWith for a visible dialog, or Run
// with no module when only the decisions made before showing matter.
class UBoxDlgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The prompt's debug lines are read (each source file reads the switch
    // once, at its first line).
    zvtest::SetDebugSwitch(true);
    zv::spooler::SetAdministrator(true);
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"UBOX.XML", u"VQUU84RE.DLL",
                                              {u"VQRc60_ENU.dll"}));
    // Both modules are installed from the build's module folder. SetUp loads VQUC84RE.DLL back
    // from the driver folder for its templates, and a later test loads VQRc60_ENU.dll as a module
    // that has none.
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {std::filesystem::path(ZV_MODULE_DIR) / "VQRc60_ENU.dll",
                                                          std::filesystem::path(ZV_MODULE_DIR) / "VQUC84RE.DLL"}));
    WNDCLASSW wc{};
    wc.lpfnWndProc = &HelperProc;
    wc.lpszClassName = u"ZvUBoxHelper";
    RegisterClassW(&wc);
  }

  static void TearDownTestSuite() { zvtest::SetDebugSwitch(false); }

  // A printer of the same name left by an interrupted run is removed first, so stored box values
  // cannot carry over from it. Prepare comes last because it needs the open printer handle.
  void SetUp() override {
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    // Full access is asked for because the tests write box lists through this same handle with
    // SetPrinterDataA.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, &printer_, &defaults));
    templates_ = LoadLibraryW(zvtest::DriverFolderFile(u"VQUC84RE.DLL").c_str());
    ASSERT_NE(templates_, nullptr) << zv::loader::LastLoadError();
    helper_ = CreateWindowExW(0, u"ZvUBoxHelper", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(helper_, nullptr);
    zv::msgbox::Clear();
    Prepare({});
  }

  // The printer-data object was set up with the printer handle, so it goes before the handle is
  // closed. The script is dropped first, as it may refer to locals of a test that has ended.
  void TearDown() override {
    g_script = nullptr;
    zv::msgbox::Clear();
    pd_.reset();
    if (helper_) DestroyWindow(helper_);
    if (templates_) FreeLibrary(templates_);
    ClosePrinter(printer_);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    // The per-user tree outlives the printer, so it is deleted separately. Otherwise a hand-over
    // list from one test could be read by the next.
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
  }

  // A fresh printer-data object with the model bits, job-retention mode,
  // user-box mode, language and login flag.
  void Prepare(const ModelBits& model, DWORD dwMode = 10, WORD wBoxMode = 0, WORD wLanguage = 9,
               bool bUserLogin = true) {
    // The new object starts with dwQueuedJobs at 0. A test that wants a busy queue must therefore
    // set the count after Prepare, not before it.
    pd_ = std::make_unique<UBoxPrinterData>();
    ASSERT_TRUE(pd_->Setup(printer_, nullptr, CPrinterData::kPlatformX64, true, true, nullptr, false));
    mdtest::ModelImage image;
    const size_t h = image.AddHeader();
    // Long codes are switched by the top bit of this DWORD. With bLongCodes false the whole field
    // is 0.
    image.Put<DWORD>(h + 214, model.bLongCodes ? 1u << 31 : 0);
    // The class is kept from bit 5 upwards: class 3 is written as 3 << 5 = 96, class 2 as 64.
    image.Put<DWORD>(h + 194, model.dwDeviceClass << 5);
    image.Put<DWORD>(h + 198, 1u << 30);
    image.Put<WORD>(h + 250, model.wFamily);
    pd_->UseImage(image);
    pd_->UseSetup();
    pd_->setup.sAdminFlags2.bUserLogin = bUserLogin ? 1 : 0;
    pd_->wLanguage = wLanguage;
    // The device mode has to be in place before Main() is called below, since the job settings are
    // then changed directly in the private data.
    pd_->UseDevMode(mdtest::MakeDevMode(9));
    PDMAIN* pMain = Main();
    ASSERT_NE(pMain, nullptr);
    // The mode sits in the low bits beside bit 20, so mode 3 is stored as 3 + 1048576 = 1048579.
    // Here 10 leads to the user-box forms, 3 to private print and 2 to job storage.
    pMain->dwJobRetention = dwMode | (1u << 20);
    pMain->UserBox.wUserBoxMode = wBoxMode;
  }
  // The pointer leads into data obtained from pd_. Fetch it again after each Prepare, which
  // replaces that object.
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(pd_->GetMainPrivateData()); }

  // Runs the prompt with the script acting on the dialog once it is up.
  INT_PTR RunWith(const std::function<void(HWND)>& script, PrintOptionUBoxDlg* pDlg = nullptr) {
    // The script is kept in a global because HelperProc has no other way to reach it. It is
    // cleared again before returning, so lambdas that capture a test's locals by reference are not
    // kept beyond the call.
    g_script = script;
    g_leftOpen = false;
    // Every message box the rules show is answered with OK.
    zv::msgbox::ScriptAnswers({IDOK, IDOK, IDOK, IDOK});
    // Run does not return until the dialog has ended, so the message must be in the queue
    // beforehand. Posting, unlike sending, leaves it there until the modal loop fetches it.
    PostMessageW(helper_, kRunScript, 0, 0);
    PrintOptionUBoxDlg own;
    PrintOptionUBoxDlg& dlg = pDlg ? *pDlg : own;
    // The value returned is the dialog's own: 1 after an accepted OK, 2 after Cancel or when the
    // prompt cannot be shown.
    const INT_PTR r = dlg.Run(nullptr, templates_, pd_.get());
    // If Run came back without a modal loop, the posted message is still waiting. It is taken out
    // here, while g_script is still set, so it cannot start the script of a later run.
    zv::ui::PumpUntilIdle();
    g_script = nullptr;
    EXPECT_FALSE(g_leftOpen) << "the dialog was still open after its script";
    return r;
  }

  void SetPrinterValue(const char* name, DWORD type, const void* data, size_t cb) {
    ASSERT_EQ(SetPrinterDataA(printer_, name, type, static_cast<const BYTE*>(data), static_cast<DWORD>(cb)),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  // Asks for the size first and then reads that many bytes. A value that does not exist reports no
  // size and gives an empty vector, as does a failed second read.
  std::vector<BYTE> PrinterValue(const char* name) {
    DWORD type = 0, cb = 0;
    GetPrinterDataA(printer_, name, &type, nullptr, 0, &cb);
    std::vector<BYTE> data(cb);
    if (cb && GetPrinterDataA(printer_, name, &type, data.data(), cb, &cb) != ERROR_SUCCESS) data.clear();
    return data;
  }
  // The record starts zeroed, so the texts copied in without a terminator still end in a null.
  // Every field not named in the parameters stays 0.
  static UserBoxRecord Box(int number, const std::u16string& owner, bool shared, const char* password = nullptr,
                           bool bRequires = false) {
    UserBoxRecord r{};
    const std::u16string name = u"Box " + zv::Utf8ToUtf16(std::to_string(number));
    std::memcpy(r.szBoxName, name.data(), name.size() * 2);
    // The owner's name is cut at 128 characters to stay within its field; sizes are doubled
    // because the text is UTF-16.
    std::memcpy(r.szBoxUserName, owner.data(), std::min<size_t>(owner.size(), 128) * 2);
    // Adding 10000 and dropping the first digit pads with zeros: 7 becomes 10007 and then "0007".
    // Numbers from 10000 up wrap round, so 10007 would also give "0007".
    const std::string digits = std::to_string(10000 + number % 10000).substr(1);
    std::memcpy(r.szBoxNumber, digits.data(), 4);
    // The password goes in as plain text. A test that needs the stored form writes it over this
    // field with WriteStoredPassword.
    if (password) std::memcpy(r.szBoxPassword, password, std::strlen(password));
    r.bPasswordCheck = bRequires;
    r.bShared = shared;
    return r;
  }
  // Count and data are separate printer values. An empty list writes a count of 0 and leaves the
  // data value untouched.
  void StoreBoxes(const std::vector<UserBoxRecord>& boxes, const char* countName = "JtUBOXCount",
                  const char* dataName = "JtUBOXData") {
    const DWORD n = static_cast<DWORD>(boxes.size());
    SetPrinterValue(countName, REG_DWORD, &n, 4);
    if (n) SetPrinterValue(dataName, REG_BINARY, boxes.data(), boxes.size() * sizeof(UserBoxRecord));
  }
  // Call this only while no prompt is up: the probe is itself a dialog object and would take the
  // place of the running one.
  std::u16string User() {
    PrintOptionUBoxDlg probe;
    return probe.CurrentUserName();
  }
  // The hand-over entries as the rendering core would read them.
  std::vector<std::pair<WORD, std::string>> HandedBoxes() {
    // Reads the list back through the printer-data object instead of looking into the registry, so
    // the stored format is checked as well. A list that cannot be loaded counts as empty.
    CUserBoxList list;
    std::vector<std::pair<WORD, std::string>> out;
    if (!pd_->LoadUserBoxList(&list)) return out;
    // Entries are read at a cursor: Rewind sets it to the first one and MoveNext at the end of
    // each round advances it. Without the Rewind, reading would start wherever loading left it.
    list.Rewind();
    for (INT i = 0; i < list.GetCount(); ++i) {
      WORD w = 0;
      char pw[18] = {};
      // 9 is a value no entry should carry. The check for 0 below then fails if the call returns
      // without writing the flag.
      BYTE flag = 9;
      EXPECT_TRUE(list.GetCurrentEntry(&w, pw, sizeof pw, &flag));
      EXPECT_EQ(flag, 0);
      out.emplace_back(w, pw);
      list.MoveNext();
    }
    return out;
  }
  std::vector<std::string> HandedCodes(bool bPrivatePrint, bool bLong) {
    CPrivatePrintList pp;
    CJobStorageList js;
    // The casts are needed because the two list classes are unrelated to each other except through
    // their base, and both branches of ?: must have one type.
    CJobCodeList& list = bPrivatePrint ? static_cast<CJobCodeList&>(pp) : static_cast<CJobCodeList&>(js);
    std::vector<std::string> out;
    if (!(bPrivatePrint ? pd_->LoadPrivatePrintList(&pp) : pd_->LoadJobStorageList(&js))) return out;
    list.Rewind();
    for (INT i = 0; i < list.GetCount(); ++i) {
      // Room for the longest code the tests use, 32 characters, and its terminator.
      char code[40] = {};
      BYTE flag = 9;
      // Long codes have their own reader, so bLong must match the model that was prepared when the
      // code was handed over.
      EXPECT_TRUE(bLong ? list.GetCurrentLongEntry(code, sizeof code, &flag)
                        : list.GetCurrentEntry(code, sizeof code, &flag));
      // Entries of the code lists carry 1 here, while the box entries read in HandedBoxes carry 0.
      EXPECT_EQ(flag, 1);
      out.emplace_back(code);
      list.MoveNext();
    }
    return out;
  }
  // Expected messages, captions and labels are looked up by id through the same printer-data
  // object the prompt uses. The tests therefore hold no wording that would have to follow a change
  // of the resources.
  std::u16string Str(UINT id) {
    WCHAR sz[401] = {};
    pd_->GetString(id, sz, 401, nullptr, 0);
    return sz;
  }
  // Goes through focus and keystrokes, so the limits and filters that act during typing take part.
  // SetWindowTextW, used in a few tests, puts text in without any typing. Focus comes first
  // because the keys go to the focused window.
  static void TypeInto(HWND dlg, int id, const std::u16string& text) {
    HWND edit = GetDlgItem(dlg, id);
    ASSERT_NE(edit, nullptr) << id;
    SetFocus(edit);
    zv::ui::Type(text);
    zv::ui::PumpUntilIdle();
  }
  // Messages are worked off after the click, so on return the dialog has either closed or shown
  // its message and stayed. Callers rely on that when they test IsWindowVisible straight
  // afterwards.
  static void ClickOk(HWND dlg) {
    zv::ui::Click(GetDlgItem(dlg, IDOK));
    zv::ui::PumpUntilIdle();
  }
  static void ClickCancel(HWND dlg) {
    zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
    zv::ui::PumpUntilIdle();
  }

  // Open for the whole test. The printer-data object and the helpers that read and write printer
  // values share it.
  HANDLE printer_ = nullptr;
  HMODULE templates_ = nullptr;
  HWND helper_ = nullptr;
  // Replaced by every Prepare. Hand-over lists survive the change because they are not kept in
  // this object.
  std::unique_ptr<UBoxPrinterData> pd_;
};

// ---- Template choice ---------------------------------------------------------------

TEST_F(UBoxDlgTest, TheTemplateFollowsLanguageModeAndOwnBoxes) {
  struct Case {
    WORD language;
    bool vista;
    WORD mode;
    bool ownBox;
    WORD id;
  };
  // Mode 3 with a box of one's own takes the same template as mode 2: language 9 gives 156 for
  // both, language 17 gives 132. For language 9 the system version also counts, 154 against 125 in
  // mode 0, while 3084 gets 125 even on 10.0.
  const Case cases[] = {
      {9, true, 0, false, 154},    {9, false, 0, false, 125},  {9, true, 2, false, 156},   {9, false, 2, false, 133},
      {9, true, 3, false, 155},    {9, false, 3, false, 139},  {9, true, 3, true, 156},    {9, false, 3, true, 133},
      {9, true, 1, false, 125},    {17, true, 0, false, 126},  {17, true, 2, false, 132},  {17, true, 3, false, 138},
      {17, true, 3, true, 132},    {17, true, 5, false, 125},  {18, true, 0, false, 127},  {18, true, 3, false, 140},
      {192, true, 2, false, 135},  {192, true, 3, false, 142}, {193, true, 3, false, 141}, {193, true, 3, true, 136},
      {3084, true, 0, false, 125}, {1036, true, 0, false, 154}, {2070, true, 2, false, 133}, {1046, true, 2, false, 156},
      {13, true, 0, false, 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "language " << c.language << " vista " << c.vista << " mode " << c.mode
                                    << " own " << c.ownBox);
    // The version stays in force for both Prepare and Run, and is put back when the round of the
    // loop ends.
    zv::settings::ScopedSetting os("OsVersion", c.vista ? "10.0" : "5.1");
    Prepare({}, 10, c.mode, c.language);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
    // Another user's box is present in every case, so a count of 0 shows that boxes are matched by
    // owner and not just counted.
    std::vector<UserBoxRecord> boxes = {Box(5, u"someone else", true)};
    if (c.ownBox) boxes.push_back(Box(6, User(), true));
    StoreBoxes(boxes);
    PrintOptionUBoxDlg dlg;
    // Without a module no window can open and Run returns 2. By then the template has been chosen
    // and the boxes counted, so both can be checked without driving a dialog.
    EXPECT_EQ(dlg.Run(nullptr, nullptr, pd_.get()), 2) << "no template module";
    EXPECT_EQ(dlg.GetLocalizedDlgID(), c.id);
    EXPECT_EQ(dlg.OwnBoxCount(), c.ownBox ? 1u : 0u);
  }
}

TEST_F(UBoxDlgTest, TheCodeTemplateAndTheEmptyCodeRule) {
  struct Case {
    WORD language;
    bool vista;
    WORD id;
  };
  // Only language 9 is tried on both versions, 170 on 10.0 and 169 on 5.1. Languages 1, 13 and 41
  // share 171 and include a case on 5.1; 17 and 3084 use 169 although the version is 10.0.
  for (const Case& c : {Case{9, true, 170}, Case{9, false, 169}, Case{1, true, 171}, Case{13, false, 171},
                        Case{41, true, 171}, Case{17, true, 169}, Case{3084, true, 169}}) {
    zv::settings::ScopedSetting os("OsVersion", c.vista ? "10.0" : "5.1");
    Prepare({}, 3, 0, c.language);
    PrintOptionUBoxDlg dlg;
    dlg.Run(nullptr, nullptr, pd_.get());
    EXPECT_EQ(dlg.GetCodeDlgID(), c.id) << c.language;
  }
  struct Empty {
    DWORD dwClass;
    WORD wFamily;
    bool allowed;
  };
  // Within class 3 the family decides: 62 may leave the code empty, 61 and 70 may not. Class 2
  // refuses even family 62, and class 4 accepts with family 71.
  for (const Empty& e : {Empty{3, 62, true}, Empty{3, 70, false}, Empty{2, 62, false}, Empty{4, 71, true},
                         Empty{3, 61, false}}) {
    Prepare({false, e.dwClass, e.wFamily}, 3);
    PrintOptionUBoxDlg dlg;
    dlg.Run(nullptr, nullptr, pd_.get());
    EXPECT_EQ(dlg.AllowsEmptyCode(), e.allowed) << e.dwClass << "/" << e.wFamily;
  }
  // This object has not been through Run, so it has no printer data to ask. The answer must then
  // be the strict one.
  PrintOptionUBoxDlg unbound;
  EXPECT_FALSE(unbound.AllowsEmptyCode()) << "no model header";
}

// ---- The printer's box list ------------------------------------------------------------

TEST_F(UBoxDlgTest, TheBoxListFromChunksAndOlderNames) {
  // Only the leading numbers are listed, which is enough to show the order. The full length is
  // compared separately through count.
  struct Case {
    const char* name;
    std::function<void()> store;
    bool read;
    std::vector<std::string> first;  // the first numbers
    size_t count;
  };
  // Writes n boxes with consecutive numbers under one value name: first 7 and n 3 give 0007, 0008
  // and 0009. The count value is left to the caller, so a case can make the two disagree.
  auto many = [&](const char* value, int first, int n) {
    std::vector<UserBoxRecord> boxes;
    for (int i = 0; i < n; ++i) boxes.push_back(Box(first + i, u"u", true));
    SetPrinterValue(value, REG_BINARY, boxes.data(), boxes.size() * sizeof(UserBoxRecord));
  };
  // These are named variables because the stores need an address to write from. They must outlive
  // the table, whose lambdas capture them by reference.
  const DWORD c2500 = 2500, c3 = 3, c0 = 0, c4 = 4;
  // The count sets the goal and the data decides what is found. 2500 is met by 1000 + 1000 + 500
  // from three values and 4 by 2 + 2 from two, but a count of 2500 over two records yields a list
  // of 2.
  const Case cases[] = {
      {"older count and data",
       [&] {
         SetPrinterValue("UBOXCount", REG_DWORD, &c3, 4);
         many("UBOXData", 7, 3);
       },
       true, {"0007", "0008", "0009"}, 3},
      {"2500 in chunks A, B, C",
       [&] {
         SetPrinterValue("JtUBOXCount", REG_DWORD, &c2500, 4);
         many("JtUBOXData2A", 0, 1000);
         many("JtUBOXData2B", 1000, 1000);
         many("JtUBOXData2C", 2000, 500);
       },
       true, {"0000", "0001"}, 2500},
      {"count 0", [&] { SetPrinterValue("JtUBOXCount", REG_DWORD, &c0, 4); }, false, {}, 0},
      {"no count", [] {}, false, {}, 0},
      {"a list split in two values, a stale chunk name beside it",
       [&] {
         SetPrinterValue("JtUBOXCount", REG_DWORD, &c4, 4);
         many("JtUBOXData", 1, 2);
         many("JtUBOXData2", 3, 2);
       },
       true, {"0001", "0002", "0003", "0004"}, 4},
      {"a value shorter than its count",
       [&] {
         SetPrinterValue("JtUBOXCount", REG_DWORD, &c2500, 4);
         many("JtUBOXData", 40, 2);
       },
       true, {"0040", "0041"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All value names used by the cases are removed before each one, since a leftover chunk would
    // be read as part of the next list.
    for (const char* v : {"JtUBOXCount", "UBOXCount", "JtUBOXData", "UBOXData", "JtUBOXData2", "JtUBOXData2A",
                          "JtUBOXData2B", "JtUBOXData2C"})
      DeletePrinterDataA(printer_, v);
    c.store();
    PrintOptionUBoxDlg dlg;
    // This run shows nothing; it ties the dialog object to the printer data, which LoadBoxList
    // then reads.
    dlg.Run(nullptr, nullptr, pd_.get());
    EXPECT_EQ(dlg.LoadBoxList(), c.read);
    EXPECT_EQ(dlg.BoxCount(), c.count);
    std::vector<std::string> numbers;
    // Stops once as many numbers are gathered as the case lists, so 2500 boxes are not all copied.
    // The length is bounded at 5, four digits and the terminator.
    for (const UserBoxNode* p = dlg.BoxListHead(); p && numbers.size() < c.first.size(); p = p->pNext)
      numbers.emplace_back(p->entry.szBoxNumber, strnlen(p->entry.szBoxNumber, 5));
    EXPECT_EQ(numbers, c.first);
  }
}

// ---- Box number and password (mode 0) --------------------------------------------------

TEST_F(UBoxDlgTest, BoxNumberRulesAtOk) {
  struct Case {
    std::u16string number;
    std::u16string field;  // what the field then shows
    bool accepted;
  };
  // The field holds at most 1000: after 123 the digit 4 would make 1234, so the field changes to
  // 1000. Zero can be typed, as 0 or 0000, but is refused at OK just like an empty field.
  const Case cases[] = {{u"0", u"0", false},       {u"0000", u"0000", false}, {u"", u"", false},
                        {u"1234", u"1000", true},  {u"7", u"7", true},        {u"1000", u"1000", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.number));
    Prepare({}, 10, 0);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
    zv::msgbox::Clear();
    std::u16string shown;
    const INT_PTR r = RunWith([&](HWND dlg) {
      TypeInto(dlg, PrintOptionUBoxDlg::kNumberEdit, c.number);
      TypeInto(dlg, PrintOptionUBoxDlg::kPasswordEdit, u"pw1");
      // Read before OK, because an accepted OK destroys the dialog together with its fields.
      shown = zv::ui::Text(GetDlgItem(dlg, PrintOptionUBoxDlg::kNumberEdit));
      ClickOk(dlg);
      // A refused OK leaves the dialog up. Cancel then ends it, which is why the refused cases
      // expect 2.
      if (IsWindowVisible(dlg)) ClickCancel(dlg);
    });
    EXPECT_EQ(shown, c.field);
    const auto boxes = zv::msgbox::Shown();
    if (c.accepted) {
      EXPECT_EQ(r, 1);
      EXPECT_TRUE(boxes.empty());
      const auto handed = HandedBoxes();
      ASSERT_EQ(handed.size(), 1u);
      // The number is handed over as a value and not as text, so the field's "1000" arrives as
      // 1000.
      EXPECT_EQ(handed[0].first, static_cast<WORD>(std::stoi(zv::Utf16ToUtf8(c.field))));
      EXPECT_EQ(handed[0].second, "pw1");
    } else {
      EXPECT_EQ(r, 2);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, Str(7101));
      EXPECT_EQ(boxes[0].caption, Str(7102));
      EXPECT_EQ(boxes[0].type & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
      EXPECT_TRUE(HandedBoxes().empty()) << "Cancel hands nothing over";
    }
  }
}

TEST_F(UBoxDlgTest, FiltersOfTheBoxNumberAndPassword) {
  Prepare({}, 10, 0);
  const INT_PTR r = RunWith([&](HWND dlg) {
    HWND number = GetDlgItem(dlg, PrintOptionUBoxDlg::kNumberEdit);
    TypeInto(dlg, PrintOptionUBoxDlg::kNumberEdit, u"12");
    // A letter (pasted: the field takes digits only) is refused.
    SendMessageW(number, EM_SETSEL, 2, 2);
    SendMessageW(number, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"x"));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(zv::ui::Text(number), u"12");
    DWORD start = 0, end = 0;
    SendMessageW(number, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The caret must stay behind the two digits. A filter that simply rewrote the text would leave
    // it at the start, and the next digit would land in front.
    EXPECT_EQ(start, 2u);
    // a, b, c and an accented e: the field keeps the three letters.
    TypeInto(dlg, PrintOptionUBoxDlg::kPasswordEdit, u"abc\u00E9");
    EXPECT_EQ(zv::ui::Text(GetDlgItem(dlg, PrintOptionUBoxDlg::kPasswordEdit)), u"abc");
    EXPECT_TRUE(GetWindowLongPtrW(GetDlgItem(dlg, PrintOptionUBoxDlg::kPasswordEdit), GWL_STYLE) & ES_PASSWORD);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, PrintOptionUBoxDlg::kNumberCombo)));
    ClickOk(dlg);
  });
  EXPECT_EQ(r, 1);
  const auto handed = HandedBoxes();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0], (std::pair<WORD, std::string>{12, "abc"}));
}

TEST_F(UBoxDlgTest, RightToLeftReadingOnlyForTheMessagesThatAskForIt) {
  // Language 13 is read from right to left. The first message must follow that, and those after it
  // must not.
  Prepare({}, 10, 0, 13);
  zv::msgbox::Clear();
  RunWith([&](HWND dlg) {
    ClickOk(dlg);  // empty box number: 7101
    TypeInto(dlg, PrintOptionUBoxDlg::kNumberEdit, u"5");
    // 17 characters through the window text (the field stops typing at 16).
    SetWindowTextW(GetDlgItem(dlg, PrintOptionUBoxDlg::kPasswordEdit), u"abcdefghijklmnopq");
    // The limit is raised so that the field itself does not stand in the way of a text longer than
    // 16 characters.
    SendMessageW(GetDlgItem(dlg, PrintOptionUBoxDlg::kPasswordEdit), EM_LIMITTEXT, 20, 0);
    ClickOk(dlg);
    ClickCancel(dlg);
  });
  const auto boxes = zv::msgbox::Shown();
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Str(7101));
  // Both bits are compared against the full mask, so a message with only one of them set fails.
  EXPECT_EQ(boxes[0].type & (MB_RTLREADING | MB_RIGHT), MB_RTLREADING | MB_RIGHT);
  for (size_t i = 1; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].type & MB_RTLREADING, 0u) << "7103 reads left to right";
}

// ---- New box (mode 3, no own box) --------------------------------------------------------

TEST_F(UBoxDlgTest, ANewBoxIsRecordedWithFourDigitsAndItsPasswordStored) {
  Prepare({}, 10, 3, 9, false);  // no user login: the new box is shared
  StoreBoxes({Box(100, u"other", true), Box(101, u"other", false)});
  const std::u16string user = User();  // (a second object while the dialog runs would take its place)
  const INT_PTR r = RunWith([&](HWND dlg) {
    // With no user login the shared setting is ticked and locked. The password field stays
    // disabled until a password is required.
    EXPECT_EQ(zv::ui::Text(GetDlgItem(dlg, PrintOptionUBoxDlg::kUserEdit)), user);
    EXPECT_EQ(IsDlgButtonChecked(dlg, PrintOptionUBoxDlg::kSharedBox), static_cast<UINT>(BST_CHECKED));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, PrintOptionUBoxDlg::kSharedBox)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, PrintOptionUBoxDlg::kPasswordEdit)));
    // This has to come before the password is typed, since a disabled field takes no input.
    zv::ui::Click(GetDlgItem(dlg, PrintOptionUBoxDlg::kRequirePassword));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(IsDlgButtonChecked(dlg, PrintOptionUBoxDlg::kRequirePassword), static_cast<UINT>(BST_CHECKED))
        << zv::ui::Dump(dlg);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, PrintOptionUBoxDlg::kPasswordEdit)));
    TypeInto(dlg, PrintOptionUBoxDlg::kNumberEdit, u"7");
    TypeInto(dlg, PrintOptionUBoxDlg::kPasswordEdit, u"s3cret");
    ClickOk(dlg);
  });
  EXPECT_EQ(r, 1);
  const std::vector<BYTE> count = PrinterValue("JtUBOXCount");
  ASSERT_EQ(count.size(), 4u);
  // Only the lowest byte of the DWORD is looked at, which suffices for small counts: two boxes
  // stored before and one new make 3.
  EXPECT_EQ(count[0], 3);
  const std::vector<BYTE> data = PrinterValue("JtUBOXData");
  ASSERT_EQ(data.size(), 3 * sizeof(UserBoxRecord));
  UserBoxRecord added{};
  // New boxes are appended, so with two records before it the new one is at index 2.
  std::memcpy(&added, &data[2 * sizeof(UserBoxRecord)], sizeof added);
  EXPECT_STREQ(added.szBoxNumber, "0007");
  EXPECT_EQ(added.bCreatedAtPrint, 1);
  EXPECT_EQ(added.bShared, 1);
  EXPECT_EQ(added.bPasswordCheck, 1);
  EXPECT_EQ(std::u16string(added.szBoxUserName), User());
  EXPECT_TRUE(IsStoredForm(added.szBoxPassword, 17)) << "never kept in clear";
  EXPECT_EQ(ReadStoredPassword(added.szBoxPassword, 17), "s3cret");
  // The whole value is searched, not just the password field, so a clear copy in any part of any
  // record would be found.
  const std::string all(data.begin(), data.end());
  EXPECT_EQ(all.find("s3cret"), std::string::npos);
  // The box is handed over for the job too.
  const auto handed = HandedBoxes();
  ASSERT_EQ(handed.size(), 1u);
  // The job's entry holds the number as 7 and the password in readable form, unlike the printer's
  // record with "0007" and the stored form.
  EXPECT_EQ(handed[0], (std::pair<WORD, std::string>{7, "s3cret"}));
}

TEST_F(UBoxDlgTest, APersonalNewBoxKeepsNoPassword) {
  Prepare({}, 10, 3, 9, true);  // user login: "Shared Box" is the user's choice
  StoreBoxes({Box(100, u"other", true)});
  RunWith([&](HWND dlg) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, PrintOptionUBoxDlg::kSharedBox)));
    EXPECT_EQ(IsDlgButtonChecked(dlg, PrintOptionUBoxDlg::kSharedBox), static_cast<UINT>(BST_UNCHECKED));
    TypeInto(dlg, PrintOptionUBoxDlg::kNumberEdit, u"42");
    // Set as window text, without typing, while no password is required. The record must then
    // ignore the field's content.
    SetWindowTextW(GetDlgItem(dlg, PrintOptionUBoxDlg::kPasswordEdit), u"ignored");
    ClickOk(dlg);
  });
  const std::vector<BYTE> data = PrinterValue("JtUBOXData");
  ASSERT_EQ(data.size(), 2 * sizeof(UserBoxRecord));
  UserBoxRecord added{};
  std::memcpy(&added, &data[sizeof(UserBoxRecord)], sizeof added);
  EXPECT_STREQ(added.szBoxNumber, "0042");
  EXPECT_EQ(added.bShared, 0);
  EXPECT_EQ(added.bPasswordCheck, 0);
  // Every byte is checked, not just the first, so remains of a password behind a leading null
  // would also be noticed.
  for (char c : added.szBoxPassword) EXPECT_EQ(c, 0);
}

TEST_F(UBoxDlgTest, ANewBoxNumberAlreadyListedIsRefused) {
  Prepare({}, 10, 3, 9, false);
  StoreBoxes({Box(7, u"other", true)});  // stored as 0007
  zv::msgbox::Clear();
  const INT_PTR r = RunWith([&](HWND dlg) {
    // The typed 7 must be brought to four digits before it is compared with the list; as plain
    // text "7" and "0007" would not match.
    TypeInto(dlg, PrintOptionUBoxDlg::kNumberEdit, u"7");
    ClickOk(dlg);
    // After the message the focus is back on the number, the field that has to be corrected.
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, PrintOptionUBoxDlg::kNumberEdit));
    ClickCancel(dlg);
  });
  EXPECT_EQ(r, 2);
  const auto boxes = zv::msgbox::Shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Str(7107));
  EXPECT_EQ(PrinterValue("JtUBOXCount")[0], 1) << "Cancel records nothing";
  EXPECT_TRUE(HandedBoxes().empty());
}

TEST_F(UBoxDlgTest, NineHundredNinetyNineBoxesTakeANewOneAThousandDoNot) {
  for (int n : {999, 1000}) {
    SCOPED_TRACE(n);
    Prepare({}, 10, 3, 9, false);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
    std::vector<UserBoxRecord> boxes;
    // Numbers run from 0001 upwards, one for each index: index 0 gives 0001 and index 998 gives
    // 0999.
    for (int i = 0; i < n; ++i) boxes.push_back(Box(1 + i % 9000, u"other", true));
    // With 1000 boxes the last would be number 1000, the very one typed below, and OK would refuse
    // it as already listed. Moving the last to 9999 leaves only the length of the list to decide.
    boxes.back() = Box(9999, u"other", true);
    StoreBoxes(boxes);
    const INT_PTR r = RunWith([&](HWND dlg) {
      TypeInto(dlg, PrintOptionUBoxDlg::kNumberEdit, u"1000");
      ClickOk(dlg);
    });
    EXPECT_EQ(r, 1);
    DWORD stored = 0;
    std::memcpy(&stored, PrinterValue("JtUBOXCount").data(), 4);
    // From 999 the new box brings the count to 1000. From 1000 it stays at 1000, so the same
    // figure is expected in both rounds, as is the size of the data.
    EXPECT_EQ(stored, 1000u) << (n == 999 ? "recorded as the 1000th" : "not recorded beyond 1000");
    EXPECT_EQ(PrinterValue("JtUBOXData").size(), 1000 * sizeof(UserBoxRecord));
    EXPECT_EQ(HandedBoxes().size(), 1u) << "the box is handed over either way";
  }
}

// ---- A box from the list (mode 2) ----------------------------------------------------------

TEST_F(UBoxDlgTest, ABoxFromTheListWithAndWithoutItsPassword) {
  // An empty handed text means that no entry may be handed over at all, not an entry with an empty
  // password.
  struct Case {
    const char* name;
    int row;
    std::u16string typed;
    INT_PTR result;
    UINT message;  // 0: none
    std::string handed;
  };
  // Row 0 is box 11, open to all, and row 1 is box 12, which asks for its password. In the first
  // case the field's text is ignored and the box's own password goes over.
  const Case cases[] = {
      {"no password needed: OK at once, its stored password handed over", 0, u"anything", 1, 0, "open1"},
      {"a wrong password", 1, u"wrong", 2, 3424, ""},
      {"the right password", 1, u"right2", 1, 0, "right2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare({}, 10, 2);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
    UserBoxRecord open = Box(11, u"a", true, "open1", false);
    UserBoxRecord locked = Box(12, u"b", true, nullptr, true);
    // Written after the record is built without a password, so box 12 holds only the stored form.
    // Comparing the typed text with it requires reading that form back.
    WriteStoredPassword(locked.szBoxPassword, 17, "right2");
    StoreBoxes({open, locked});
    zv::msgbox::Clear();
    const INT_PTR r = RunWith([&](HWND dlg) {
      HWND list = GetDlgItem(dlg, PrintOptionUBoxDlg::kBoxList);
      ASSERT_EQ(zv::ui::ListViewItemCount(list), 2);
      // Columns are number, box name and user name, from 0 to 2.
      EXPECT_EQ(zv::ui::ListViewItemText(list, 0, 0), u"0011");
      EXPECT_EQ(zv::ui::ListViewItemText(list, 1, 1), u"Box 12");
      EXPECT_EQ(zv::ui::ListViewItemText(list, 1, 2), u"b");
      zv::ui::ClickListViewItem(list, c.row);
      zv::ui::PumpUntilIdle();
      // Selecting a row sets the password field: enabled for the box that requires a password,
      // disabled for the other.
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, PrintOptionUBoxDlg::kPasswordEdit)) != 0, c.row == 1);
      // Row 0 leaves the field disabled, so its text is set directly instead of typed.
      if (c.row == 1)
        TypeInto(dlg, PrintOptionUBoxDlg::kPasswordEdit, c.typed);
      else
        SetWindowTextW(GetDlgItem(dlg, PrintOptionUBoxDlg::kPasswordEdit), c.typed.c_str());
      ClickOk(dlg);
      if (IsWindowVisible(dlg)) ClickCancel(dlg);
    });
    EXPECT_EQ(r, c.result);
    const auto boxes = zv::msgbox::Shown();
    if (c.message) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, Str(c.message));
      EXPECT_EQ(boxes[0].caption, Str(3420));
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    const auto handed = HandedBoxes();
    if (c.handed.empty()) {
      EXPECT_TRUE(handed.empty());
    } else {
      ASSERT_EQ(handed.size(), 1u);
      EXPECT_EQ(handed[0].first, c.row == 0 ? 11 : 12);
      EXPECT_EQ(handed[0].second, c.handed);
    }
  }
}

TEST_F(UBoxDlgTest, AnEmptyListLetsOnlyCancelEndTheDialog) {
  // SetUp has just created the printer and no boxes are stored here, so the list has no row to
  // select.
  Prepare({}, 10, 2);
  const INT_PTR r = RunWith([&](HWND dlg) {
    EXPECT_EQ(zv::ui::ListViewItemCount(GetDlgItem(dlg, PrintOptionUBoxDlg::kBoxList)), 0);
    ClickOk(dlg);
    EXPECT_TRUE(IsWindowVisible(dlg)) << "OK does nothing";
    ClickCancel(dlg);
  });
  EXPECT_EQ(r, 2);
}

// ---- Private print and job storage ------------------------------------------------------------

// The code form's label carries the password prompt of its kind of codes
// ("Password:" for short codes, the login password's prompt for long ones)
// and shows it whole beside the field: nothing in the form is clipped or
// lies over another control.
TEST_F(UBoxDlgTest, TheCodeFormShowsItsPromptWholeForShortAndLongCodes) {
  for (const char* os : {"10.0", "5.1"})
  for (bool bLong : {false, true}) {
    SCOPED_TRACE(std::string(os) + (bLong ? " long" : " short"));
    // Each version brings its own code template for this language, 170 on 10.0 and 169 on 5.1, so
    // both layouts are measured.
    zv::settings::ScopedSetting version("OsVersion", os);
    Prepare({bLong}, 3);
    std::u16string label;
    std::vector<std::string> faults;
    RunWith([&](HWND dlg) {
      // Text and layout are gathered while the dialog is up and judged after it has closed.
      label = zv::ui::Text(GetDlgItem(dlg, 1014));
      faults = zv::ui::LayoutFaults(dlg);
      ClickCancel(dlg);
    });
    EXPECT_EQ(label, Str(bLong ? 3405 : 468));
    // Each fault is reported on its own, so one run names all of them instead of stopping at the
    // first.
    for (const std::string& f : faults) ADD_FAILURE() << f;
  }
}

TEST_F(UBoxDlgTest, CodeRulesOfBothForms) {
  struct Case {
    const char* name;
    DWORD mode;  // 3 private print, 2 job storage
    ModelBits model;
    std::u16string typed;
    bool accepted;
    UINT message;
    std::string handed;
  };
  // Long codes need 4 to 32 characters, so "abc" is refused and "abcd" passes. A hyphen is dropped
  // during typing: "ab-cd" becomes "abcd" and is then long enough. An empty code can pass in
  // private print on a suitable model, but not in job storage.
  const Case cases[] = {
      {"private print, long: three letters", 3, {true}, u"abc", false, 9094, ""},
      {"private print, long: four", 3, {true}, u"abcd", true, 0, "abcd"},
      {"private print, long: 32", 3, {true}, u"A1234567890123456789012345678901", true, 0,
       "A1234567890123456789012345678901"},
      {"private print, long: a hyphen cannot be typed", 3, {true}, u"ab-cd", true, 0, "abcd"},
      {"private print, short: 4 digits", 3, {false}, u"1234", true, 0, "1234"},
      {"private print, short: 3 digits", 3, {false}, u"123", false, 1100, ""},
      {"private print, empty on class 3 family 62", 3, {false, 3, 62}, u"", true, 0, ""},
      {"private print, empty on family 70", 3, {false, 3, 70}, u"", false, 1100, ""},
      {"private print, empty on class 2", 3, {false, 2, 62}, u"", false, 1100, ""},
      {"private print, long, empty allowed", 3, {true, 3, 62}, u"", true, 0, ""},
      {"job storage, empty never", 2, {false, 3, 62}, u"", false, 1100, ""},
      {"job storage, long: 4 to 32", 2, {true}, u"Zq09", true, 0, "Zq09"},
      {"job storage, long: three", 2, {true}, u"Zq0", false, 9094, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.model, c.mode);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
    zv::msgbox::Clear();
    // Capturing begins before the dialog runs, so lines written while the code is typed and
    // checked are caught as well.
    zv::debug::ScopedCapture capture;
    // The form has two code fields and shows one of them, depending on the model. The script also
    // checks that the other stays hidden.
    const int field = c.model.bLongCodes ? PrintOptionUBoxDlg::kLongCodeEdit : PrintOptionUBoxDlg::kPasswordEdit;
    const INT_PTR r = RunWith([&](HWND dlg) {
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, field)));
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, field == PrintOptionUBoxDlg::kLongCodeEdit
                                                       ? PrintOptionUBoxDlg::kPasswordEdit
                                                       : PrintOptionUBoxDlg::kLongCodeEdit)));
      EXPECT_EQ(zv::ui::Text(dlg), Str(c.mode == 3 ? 7032 : 4691));
      if (!c.typed.empty()) TypeInto(dlg, field, c.typed);
      ClickOk(dlg);
      if (IsWindowVisible(dlg)) {
        // A refused code puts the focus back in the field that was used, ready for another try.
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, field));
        ClickCancel(dlg);
      }
    });
    EXPECT_EQ(r, c.accepted ? 1 : 2);
    const auto boxes = zv::msgbox::Shown();
    if (c.message) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, Str(c.message));
      EXPECT_EQ(boxes[0].caption, Str(478));
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    // An empty code is left out, because searching for empty text would match in every line.
    if (!c.typed.empty()) {
      // The code as a number of its own: digits of a handle or address
      // printed in a line may hold the same few digits by chance.
      const std::string code = zv::Utf16ToUtf8(c.typed);
      auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
      for (const std::string& line : zv::debug::TakeCaptured())
        for (size_t at = line.find(code); at != std::string::npos; at = line.find(code, at + 1)) {
          // With the code 1234, a line holding 512345 is excused since digits adjoin it, while "=
          // 1234" or a 1234 at the end of a line fails.
          const bool joined = (at > 0 && digit(line[at - 1])) ||
                              (at + code.size() < line.size() && digit(line[at + code.size()]));
          EXPECT_TRUE(joined) << "a code in a debug line: " << line;
        }
    }
    const auto handed = HandedCodes(c.mode == 3, c.model.bLongCodes);
    if (c.accepted) {
      // An accepted empty code still makes an entry: the list has one item whose text is empty.
      ASSERT_EQ(handed.size(), 1u);
      EXPECT_EQ(handed[0], c.handed);
    } else {
      EXPECT_TRUE(handed.empty());
    }
  }
}

// A hand-over while jobs are queued is appended to the entries before it;
// with the queue empty the list starts afresh.
TEST_F(UBoxDlgTest, TheQueueStateDecidesWhetherTheHandOverListStartsAfresh) {
  Prepare({false}, 3);
  CPrivatePrintList earlier;
  ASSERT_TRUE(earlier.AddTail("1111", 1));
  // This entry stands for an earlier print. It must be gone after the next hand-over, as the queue
  // holds no jobs.
  ASSERT_TRUE(pd_->SavePrivatePrintList(&earlier));
  auto typeCode = [&](const std::u16string& code) {
    return RunWith([&](HWND dlg) {
      TypeInto(dlg, PrintOptionUBoxDlg::kPasswordEdit, code);
      ClickOk(dlg);
    });
  };
  EXPECT_EQ(typeCode(u"2222"), 1);
  EXPECT_EQ(HandedCodes(true, false), (std::vector<std::string>{"2222"})) << "queue empty: a fresh list";

  // A job in the queue.
  Prepare({false}, 3);
  // Set after Prepare, whose new object starts at 0. The 2222 from the previous object is still
  // there to be appended to.
  pd_->dwQueuedJobs = 1;
  EXPECT_EQ(typeCode(u"3333"), 1);
  EXPECT_EQ(HandedCodes(true, false), (std::vector<std::string>{"2222", "3333"}));

  // The same for the boxes.
  Prepare({}, 10, 0);
  pd_->dwQueuedJobs = 1;
  auto typeBox = [&](const std::u16string& number) {
    return RunWith([&](HWND dlg) {
      TypeInto(dlg, PrintOptionUBoxDlg::kNumberEdit, number);
      ClickOk(dlg);
    });
  };
  // No box has been handed over yet, so appending starts from an empty list. The codes above are
  // in a list of their own and do not appear among the boxes.
  EXPECT_EQ(typeBox(u"5"), 1);
  EXPECT_EQ(typeBox(u"6"), 1);
  EXPECT_EQ(HandedBoxes(), (std::vector<std::pair<WORD, std::string>>{{5, ""}, {6, ""}}));
  // Once the queue is empty, the next box replaces both 5 and 6.
  pd_->dwQueuedJobs = 0;
  EXPECT_EQ(typeBox(u"8"), 1);
  EXPECT_EQ(HandedBoxes(), (std::vector<std::pair<WORD, std::string>>{{8, ""}}));
}

// ---- Cannot be shown ------------------------------------------------------------------------------

TEST_F(UBoxDlgTest, APromptThatCannotBeShownCancelsTheJob) {
  zv::debug::ScopedCapture capture;
  Prepare({}, 10, 0);
  // A separate object is used for each failure, so the second starts without anything left from
  // the first.
  PrintOptionUBoxDlg noModule;
  EXPECT_EQ(noModule.Run(nullptr, nullptr, pd_.get()), 2);
  // A module without the templates.
  HMODULE other = LoadLibraryW(zvtest::DriverFolderFile(u"VQRc60_ENU.dll").c_str());
  ASSERT_NE(other, nullptr);
  PrintOptionUBoxDlg noTemplate;
  EXPECT_EQ(noTemplate.Run(nullptr, other, pd_.get()), 2);
  FreeLibrary(other);
  const std::vector<std::string> lines = zv::debug::TakeCaptured();
  size_t named = 0;
  // A line counts only if it names both the method and the cancelling. Two failed runs must give
  // exactly two such lines, one each.
  for (const std::string& line : lines)
    if (line.find("PrintOptionUBoxDlg::Run()") != std::string::npos && line.find("cancelled") != std::string::npos)
      ++named;
  EXPECT_EQ(named, 2u);
}


// ---- Language layouts, fonts and sorting -------------------------------------------------------

// The controls' client rectangles in a form run with the language.
std::vector<RECT> UBoxDlgTestRects(HWND dlg, const std::vector<int>& ids) {
  // The rectangles come back in the order of ids and are plain copies, so they can be compared
  // after the dialog has closed.
  std::vector<RECT> out;
  for (int id : ids) {
    RECT rc{};
    zv::ui::GetDlgItemClientRect(dlg, id, &rc);
    out.push_back(rc);
  }
  return out;
}

TEST_F(UBoxDlgTest, LayoutMovesByLanguage) {
  struct Case {
    const char* name;
    DWORD mode;
    WORD box;
    bool longCodes;
    WORD language;
    std::vector<int> ids;
    // left, top, width, height changes against English, per control
    std::vector<std::array<int, 4>> change;
  };
  const int F = PrintOptionUBoxDlg::kPasswordEdit, L = PrintOptionUBoxDlg::kLongCodeEdit;
  // A wider label pushes its field along: in Russian the label grows by 100, and the field starts
  // 100 further right and is 100 narrower, so its right edge stays. Spanish differs: the field
  // moves by 20 but loses 18, so its right edge shifts by 2.
  const Case cases[] = {
      {"new box, Russian", 10, 3, false, 25, {1012, 1005}, {{{0, 0, 100, 0}}, {{100, 0, -100, 0}}}},
      {"new box, Greek", 10, 3, false, 8, {1012, 1005}, {{{0, 0, 20, 0}}, {{10, 0, -10, 0}}}},
      {"new box, Lithuanian", 10, 3, false, 39, {1012, 1005}, {{{0, 0, 30, 0}}, {{30, 0, -30, 0}}}},
      {"code, Italian", 3, 0, false, 16, {1014, F}, {{{0, 0, 30, 0}}, {{30, 0, -30, 0}}}},
      {"code, Brazilian Portuguese", 3, 0, true, 1046, {1014, L}, {{{0, 0, 25, 0}}, {{25, 0, -25, 0}}}},
      {"code, Spanish", 2, 0, false, 10, {1014, F}, {{{-15, 0, 25, 10}}, {{20, 0, -18, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zv::settings::ScopedSetting os("OsVersion", "5.1");  // one template for every Western language
    std::vector<RECT> base, moved;
    // Language 9 is English and is measured first as the base. The same form is then opened again
    // in the language of the case.
    for (WORD language : {WORD{9}, c.language}) {
      Prepare({c.longCodes}, c.mode, c.box, language, false);
      RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
      RunWith([&](HWND dlg) {
        (language == 9 ? base : moved) = UBoxDlgTestRects(dlg, c.ids);
        ClickCancel(dlg);
      });
    }
    // If a script did not run, its vector would be empty. Stopping here keeps the loop below from
    // reading past the end.
    ASSERT_EQ(base.size(), c.ids.size());
    ASSERT_EQ(moved.size(), c.ids.size());
    for (size_t i = 0; i < c.ids.size(); ++i) {
      SCOPED_TRACE(c.ids[i]);
      EXPECT_EQ(moved[i].left - base[i].left, c.change[i][0]);
      EXPECT_EQ(moved[i].top - base[i].top, c.change[i][1]);
      EXPECT_EQ((moved[i].right - moved[i].left) - (base[i].right - base[i].left), c.change[i][2]);
      EXPECT_EQ((moved[i].bottom - moved[i].top) - (base[i].bottom - base[i].top), c.change[i][3]);
    }
  }
}

TEST_F(UBoxDlgTest, AJapaneseInterfaceGivesThePasswordTheWesternFont) {
  zv::settings::ScopedSetting os("OsVersion", "10.0");
  Prepare({}, 10, 0, 17);
  std::u16string face;
  RunWith([&](HWND dlg) {
    // WM_GETFONT gives null when a control uses the system font. The face then stays empty and the
    // comparison at the end fails.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(dlg, PrintOptionUBoxDlg::kPasswordEdit), WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    // The name is copied while the dialog is up, because the font may go away with it.
    if (font && GetObjectW(font, sizeof lf, &lf)) face = lf.lfFaceName;
    ClickCancel(dlg);
  });
  EXPECT_EQ(face, u"Segoe UI");
}

TEST_F(UBoxDlgTest, AColumnClickSortsTheBoxListBothWays) {
  Prepare({}, 10, 2);
  StoreBoxes({Box(30, u"carol", true), Box(10, u"alice", true), Box(20, u"bob", true)});
  RunWith([&](HWND dlg) {
    HWND list = GetDlgItem(dlg, PrintOptionUBoxDlg::kBoxList);
    // Sends the dialog the notification a list view gives its parent when a column header is
    // clicked. The item is -1 because a header click concerns no row; iSubItem holds the column.
    auto clickColumn = [&](int column) {
      NMLISTVIEW nm{};
      nm.hdr.hwndFrom = list;
      nm.hdr.idFrom = PrintOptionUBoxDlg::kBoxList;
      nm.hdr.code = LVN_COLUMNCLICK;
      nm.iItem = -1;
      nm.iSubItem = column;
      SendMessageW(dlg, WM_NOTIFY, PrintOptionUBoxDlg::kBoxList, reinterpret_cast<LPARAM>(&nm));
    };
    // Before any click the boxes appear in the order in which they are stored, not sorted.
    EXPECT_EQ(zv::ui::ListViewItems(list), (std::vector<std::u16string>{u"0030", u"0010", u"0020"}));
    clickColumn(0);  // ascending to descending
    EXPECT_EQ(zv::ui::ListViewItems(list), (std::vector<std::u16string>{u"0030", u"0020", u"0010"}));
    clickColumn(0);
    EXPECT_EQ(zv::ui::ListViewItems(list), (std::vector<std::u16string>{u"0010", u"0020", u"0030"}));
    // The user names from high to low are carol, bob and alice, which gives 0030, 0020 and 0010.
    // The previous click on column 0 had sorted upwards, so this one turns the direction round
    // although the column is new.
    clickColumn(2);  // by user name, descending
    EXPECT_EQ(zv::ui::ListViewItems(list), (std::vector<std::u16string>{u"0030", u"0020", u"0010"}));
    ClickCancel(dlg);
  });
}

}  // namespace
