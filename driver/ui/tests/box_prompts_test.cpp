// The user-box, private-print, job-storage and envelope prompts of the start
// of a document, on an installed printer with the rendering core's
// templates: when each prompt asks and when it stays silent, the owner match
// and the box chosen without asking, the refusal without the right to
// administer the printer, the remembered codes deleted before the code
// dialog, its owner window, and what OK and Cancel leave behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../../framework/tests/debug_switch_support.h"
#include "framework/job_entry_lists.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/user_box_list.h"
#include "job_dialog_fixture.h"
#include "job_dialog_script.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "ui/device_image_dlg.h"
#include "ui/print_option.h"
#include "ui/print_option_ubox_dlg.h"

namespace {

using jobdlg_test::ClickButton;
using jobdlg_test::DialogScript;
using jobdlg_test::TypeInto;
using zv::settings::ScopedSetting;
using zv::ui::CPrintOption;
using zv::ui::PrintOptionUBoxDlg;

// Printer data whose rights and kind of connection a test chooses.
class BoxPrinterData : public jobdlg_test::JobPrinterData {
 public:
  int writable = -1, local = -1, client = -1;  // -1: as the printer says
  // With 0 or 1 the test decides, and with -1 the call goes on to CPrinterData, so a test
  // overrides just the answers it is about.
  bool HasWritePermission() override { return writable < 0 ? CPrinterData::HasWritePermission() : writable != 0; }
  bool IsLocalConnection() override { return local < 0 ? CPrinterData::IsLocalConnection() : local != 0; }
  bool IsThisClient() override { return client < 0 ? CPrinterData::IsThisClient() : client != 0; }
};

// Each test gets its own printer handle and printer data in bp. Device-side values are written
// through printer_, the prompts run on bp, and the per-user lists they leave are read back from
// bp.
class BoxPromptTest : public jobdlg_test::JobDialogTest {
 protected:
  // The prompts' debug lines are read for secrets (each source file reads
  // the switch once, at its first line).
  static void SetUpTestSuite() {
    // The switch goes on before the base class prepares the suite. A source file that ran its
    // first debug line earlier would have read it as off and would stay silent, and the log checks
    // would then prove nothing.
    zvtest::SetDebugSwitch(true);
    JobDialogTest::SetUpTestSuite();
  }
  static void TearDownTestSuite() { zvtest::SetDebugSwitch(false); }
  void SetUp() override {
    JobDialogTest::SetUp();
    // No per-user list of an earlier test's printer-data object is left.
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
    // The tests write and delete printer values through this handle, so it is opened with full
    // access.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(jobdlg_test::kPrinter, &printer_, &defaults));
    Bind(&bp);
  }
  void TearDown() override {
    // The handle is null when SetUp() stopped before OpenPrinterW, so it is tested before it is
    // closed.
    if (printer_) ClosePrinter(printer_);
    JobDialogTest::TearDown();
  }
  // Binds printer data to the test printer with the setup's user-box option
  // and a DEVMODE with the driver's main block.
  void Bind(BoxPrinterData* p, const char16_t* printer = jobdlg_test::kPrinter) {
    // A failed ASSERT leaves just this helper. When SetUp() calls it, the test body is then
    // skipped; a test that calls Bind() itself goes on after the failure.
    ASSERT_TRUE(p->Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
    p->UseSetup();
    p->jobs = 0;
    p->setup.dwOptionFlags = 0x2;
    image = mdtest::ModelImage();
    const size_t h = image.AddHeader();
    // The model header takes its values from the members at the time of the call, so a test that
    // wants another model number or flag has to set the member before Bind().
    image.Put<WORD>(h + 250, wModelNumber);
    image.Put<DWORD>(h + 190, h190);
    p->UseImage(image);
    p->UseDevMode(mdtest::MakeDevMode(9));
    ASSERT_NE(MainOf(p), nullptr);
  }
  static PDMAIN* MainOf(CPrinterData* p) { return reinterpret_cast<PDMAIN*>(p->GetMainPrivateData()); }
  // Bit 20 says whether retention is on, and the mode sits in the low bits. Retention(true, 3)
  // stores 0x100003, while Retention(false, 3) stores 3, which keeps the mode but switches it off.
  void Retention(bool on, DWORD mode, WORD boxMode = 0) {
    MainOf(&bp)->dwJobRetention = mode | (on ? 1u << 20 : 0);
    MainOf(&bp)->UserBox.wUserBoxMode = boxMode;
  }
  static UserBoxRecord Box(int number, const char16_t* owner, bool shared, bool locked = false,
                           const char* password = nullptr) {
    // The record starts zeroed, and the names below are copied without their terminators; the
    // zeros that remain end them.
    UserBoxRecord r{};
    const std::u16string name = u"Box " + zv::Utf8ToUtf16(std::to_string(number));
    std::memcpy(r.szBoxName, name.c_str(), name.size() * sizeof(WCHAR));
    std::memcpy(r.szBoxUserName, owner, std::char_traits<char16_t>::length(owner) * sizeof(WCHAR));
    // Adding 10000 and dropping the first digit pads the number to four places: 42 becomes "10042"
    // and then "0042". The modulo keeps larger numbers to four digits, so 12345 gives "2345".
    const std::string digits = std::to_string(10000 + number % 10000).substr(1);
    std::memcpy(r.szBoxNumber, digits.c_str(), 4);
    if (password) {
      EXPECT_TRUE(WriteUserBoxPassword(&r, password));
    }
    // The lock is independent of the password, so a box can carry a password and still count as
    // open.
    r.bPasswordCheck = locked ? 1 : 0;
    r.bShared = shared ? 1 : 0;
    return r;
  }
  void SetValue(const char* name, const void* data, size_t cb, DWORD type = REG_BINARY) {
    ASSERT_EQ(SetPrinterDataA(printer_, name, type, static_cast<const BYTE*>(data), static_cast<DWORD>(cb)),
              static_cast<DWORD>(ERROR_SUCCESS))
        << name;
  }
  void DeleteValue(const char* name) { DeletePrinterDataA(printer_, name); }
  bool HasValue(const char* name) {
    DWORD type = 0, cb = 0;
    // The call passes no buffer and so can't deliver the data. An existing value shows itself by
    // ERROR_MORE_DATA or by a size above 0.
    return GetPrinterDataA(printer_, name, &type, nullptr, 0, &cb) == ERROR_MORE_DATA || cb > 0;
  }
  void ClearBoxValues() {
    // Both the newer and the older names are removed, along with the chunks, so that a value from
    // an earlier case can't be read in place of the one under test.
    for (const char* n : {"JtUBOXCount", "UBOXCount", "JtUBOXData", "UBOXData", "JtUBOXData2", "JtUBOXData2A",
                          "JtUBOXData2B", "JtUBOXData2C"})
      DeleteValue(n);
  }
  // The device list stored whole in "JtUBOXData".
  void StoreBoxes(const std::vector<UserBoxRecord>& boxes) {
    ClearBoxValues();
    const DWORD n = static_cast<DWORD>(boxes.size());
    SetValue("JtUBOXCount", &n, 4, REG_DWORD);
    // An empty vector stores a count of 0 and no records, which differs from ClearBoxValues(),
    // where the count itself is absent.
    if (n) SetValue("JtUBOXData", boxes.data(), boxes.size() * sizeof(UserBoxRecord));
  }
  // The entries of the per-user box list: number, password, flag.
  struct Handed {
    WORD number;
    std::string password;
    BYTE flag;
  };
  // A list that can't be loaded and a list without entries both come back empty, so callers can
  // test for "nothing handed over" in one way.
  std::vector<Handed> HandedBoxes() {
    CUserBoxList list;
    std::vector<Handed> out;
    if (!bp.LoadUserBoxList(&list)) return out;
    list.Rewind();
    for (INT i = 0; i < list.GetCount(); ++i) {
      WORD w = 0;
      char pw[18] = {};
      // The 9 is neither of the flags the tests store or expect, so an entry that left the flag
      // unset would show up.
      BYTE flag = 9;
      EXPECT_TRUE(list.GetCurrentEntry(&w, pw, sizeof pw, &flag));
      out.push_back({w, pw, flag});
      list.MoveNext();
    }
    return out;
  }
  // Runs a prompt; a dialog it shows is cancelled. Whether one was shown.
  template <typename Fn>
  int RunCancelling(Fn prompt, bool* pbDialog, std::u16string* pTitle = nullptr) {
    // The script has to exist before the prompt runs, because a modal dialog blocks the call until
    // something clicks a button in it.
    DialogScript script([&](HWND dlg) {
      if (pTitle) *pTitle = zv::ui::Text(dlg);
      ClickButton(dlg, IDCANCEL);
    });
    const int r = prompt();
    // Messages still waiting are handled before the script is asked whether it ran.
    zv::ui::PumpUntilIdle();
    *pbDialog = script.Ran();
    return r;
  }

  HANDLE printer_ = nullptr;
  BoxPrinterData bp;
  WORD wModelNumber = 0;
  DWORD h190 = 0;
};

// ---- User box ---------------------------------------------------------------------

TEST_F(BoxPromptTest, TheUserBoxPromptAsksOnlyWhenItsSettingsSayHow) {
  // The user name is fixed because the prompt compares it with the owners of the boxes; the cases
  // below use alice as the user's own box and bob as another's.
  ScopedSetting user("User", "alice");
  struct Case {
    const char* name;
    bool on;
    DWORD mode;
    WORD boxMode;
    DWORD setupBits;   // setup +8
    DWORD modelFlags;  // model header +190
    BYTE userLogin;
    std::vector<UserBoxRecord> boxes;
    // Tells a stored count of 0 from a missing count. Both come with an empty boxes vector, and
    // the loop prepares them differently.
    bool countZero;  // "JtUBOXCount" holds 0
    int result;
    bool dialog;
    WORD boxModeAfter;
  };
  const std::vector<UserBoxRecord> shared = {Box(3, u"bob", true)};
  const std::vector<UserBoxRecord> privateOnly = {Box(3, u"alice", false)};
  // A result of 0 goes with silence and 2 with a cancelled dialog. The last column shows that
  // modes 2 and 3 fall back to 0 when no usable box is found. With user login on, the private box
  // is enough to keep mode 2. The user's own locked box still asks, but leaves mode 3 in place.
  const Case cases[] = {
      {"retention off", false, 10, 0, 0x2, 0, 0, shared, false, 0, false, 0},
      {"retention mode 3", true, 3, 0, 0x2, 0, 0, shared, false, 0, false, 0},
      {"retention mode 2", true, 2, 0, 0x2, 0, 0, shared, false, 0, false, 0},
      {"neither the setup bit nor the model flag", true, 10, 0, 0x4, 0, 0, shared, false, 0, false, 0},
      {"box mode 1", true, 10, 1, 0x2, 0, 0, shared, false, 0, false, 1},
      {"box mode 0 asks", true, 10, 0, 0x2, 0, 0, shared, false, 2, true, 0},
      {"the model flag alone", true, 10, 0, 0, 0x20000, 0, shared, false, 2, true, 0},
      {"box mode 2 with a shared box", true, 10, 2, 0x2, 0, 0, shared, false, 2, true, 2},
      {"box mode 2 without a list", true, 10, 2, 0x2, 0, 0, {}, false, 2, true, 0},
      {"box mode 2, login off, no shared box", true, 10, 2, 0x2, 0, 0, privateOnly, false, 2, true, 0},
      {"box mode 2, login on, no shared box", true, 10, 2, 0x2, 0, 1, privateOnly, false, 2, true, 2},
      {"box mode 3, login off, no shared box", true, 10, 3, 0x2, 0, 0, privateOnly, false, 2, true, 0},
      {"box mode 3, count 0", true, 10, 3, 0x2, 0, 0, {}, true, 2, true, 0},
      {"box mode 3, own locked box", true, 10, 3, 0x2, 0, 0, {Box(4, u"ALICE", true, true)}, false, 2, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zv::msgbox::Clear();
    if (c.countZero) {
      ClearBoxValues();
      const DWORD zero = 0;
      SetValue("JtUBOXCount", &zero, 4, REG_DWORD);
    } else if (c.boxes.empty()) {
      ClearBoxValues();
    } else {
      StoreBoxes(c.boxes);
    }
    // The setup bit and the model flag are set apart from each other, since either one is enough
    // to allow the prompt and the case with neither must stay silent.
    bp.setup.dwOptionFlags = c.setupBits;
    bp.setup.sAdminFlags2.bUserLogin = c.userLogin;
    h190 = c.modelFlags;
    image = mdtest::ModelImage();
    image.Put<DWORD>(image.AddHeader() + 190, c.modelFlags);
    bp.UseImage(image);
    // The prompt may have changed the box mode in the previous case, so both values are written
    // anew for each one.
    Retention(c.on, c.mode, c.boxMode);
    bool dialog = false;
    std::u16string title;
    const int r = RunCancelling([&] { return CPrintOption().OnUserBoxCodeDlg(&bp, nullptr); }, &dialog);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(dialog, c.dialog);
    EXPECT_EQ(MainOf(&bp)->UserBox.wUserBoxMode, c.boxModeAfter);
    // A silent prompt must not fall back to a message box, and a cancelled one must leave the
    // per-user list as empty as before.
    EXPECT_TRUE(zv::msgbox::Shown().empty());
    EXPECT_TRUE(HandedBoxes().empty()) << "nothing handed over without OK";
  }
}

// The cases fix three rules. Case does not matter, so "Alice" matches "aLICE". The whole name must
// match, so "alice2", "alic" and an empty owner do not. A box that isn't shared counts just when
// user login is on.
TEST_F(BoxPromptTest, TheOwnerMatchIgnoresLetterCaseAndCountsSharedBoxesUnlessUserLoginIsOn) {
  struct Case {
    const char16_t* owner;
    bool shared;
    BYTE userLogin;
    const char16_t* user;
    DWORD matches;
  };
  const Case cases[] = {
      {u"ALICE", true, 0, u"alice", 1},  {u"Alice", true, 1, u"aLICE", 1}, {u"alice", false, 0, u"alice", 0},
      {u"alice", false, 1, u"alice", 1}, {u"alice2", true, 0, u"alice", 0}, {u"alic", true, 0, u"alice", 0},
      {u"", true, 0, u"alice", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.owner) + " / " + zv::Utf16ToUtf8(c.user));
    bp.setup.sAdminFlags2.bUserLogin = c.userLogin;
    // Two boxes share the tested owner, hence the doubled count below. Bob's box comes first, so a
    // search that simply returned the head of the list would be caught.
    StoreBoxes({Box(1, u"bob", true), Box(2, c.owner, c.shared), Box(5, c.owner, c.shared)});
    UserBoxNode* head = nullptr;
    ASSERT_TRUE(CPrintOption::LoadDeviceUserBoxes(&bp, &head));
    EXPECT_EQ(CPrintOption::CountUserBoxes(&bp, c.user, head), 2 * c.matches);
    UserBoxNode* first = CPrintOption::FindUserBox(&bp, head, c.user);
    if (c.matches) {
      ASSERT_NE(first, nullptr);
      EXPECT_STREQ(first->entry.szBoxNumber, "0002") << "the first match in stored order";
    } else {
      EXPECT_EQ(first, nullptr);
    }
    // The loader allocates the nodes and the test has to free them, so the node that was found is
    // read before this call.
    FreeUserBoxList(&head);
  }
}

// Records are numbered through across the chunks, so order can be checked at the seams: with 2500
// boxes the last record of A is "0999" and the first of B is "1000".
TEST_F(BoxPromptTest, TheDeviceListIsReadChunkByChunkInStoredOrder) {
  struct Case {
    const char* name;
    DWORD count;
    // Each entry names a printer value, the number of its first record and how many records it
    // holds; {"JtUBOXData2C", {2000, 500}} covers 2000 to 2499.
    std::vector<std::pair<const char*, std::pair<int, int>>> values;  // value, first number, records
    bool loaded;
    DWORD expected;
  };
  const Case cases[] = {
      {"2500 in A, B and C", 2500, {{"JtUBOXData2A", {0, 1000}}, {"JtUBOXData2B", {1000, 1000}},
                                    {"JtUBOXData2C", {2000, 500}}}, true, 2500},
      {"1000 in A", 1000, {{"JtUBOXData2A", {0, 1000}}}, true, 1000},
      {"12 in JtUBOXData only", 12, {{"JtUBOXData", {0, 12}}}, true, 12},
      {"12 in the older UBOXData", 12, {{"UBOXData", {0, 12}}}, true, 12},
      {"count without records", 12, {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearBoxValues();
    // The count is written by hand because StoreBoxes() puts the records into one value, while
    // these cases spread them or leave them out.
    SetValue("JtUBOXCount", &c.count, 4, REG_DWORD);
    for (const auto& v : c.values) {
      std::vector<UserBoxRecord> records;
      for (int i = 0; i < v.second.second; ++i) records.push_back(Box((v.second.first + i) % 10000, u"u", true));
      SetValue(v.first, records.data(), records.size() * sizeof(UserBoxRecord));
    }
    // The head starts as null, so the walk below counts 0 nodes when nothing was loaded.
    UserBoxNode* head = nullptr;
    EXPECT_EQ(CPrintOption::LoadDeviceUserBoxes(&bp, &head), c.loaded);
    DWORD n = 0;
    bool ordered = true;
    // n counts the nodes and also gives the number expected next, so a missing, repeated or
    // swapped record breaks the order check.
    for (UserBoxNode* p = head; p; p = p->pNext, ++n) {
      char expected[8];
      std::snprintf(expected, sizeof expected, "%04u", n % 10000);
      if (std::strcmp(p->entry.szBoxNumber, expected) != 0) ordered = false;
    }
    EXPECT_EQ(n, c.expected);
    EXPECT_TRUE(ordered);
    FreeUserBoxList(&head);
  }
}

TEST_F(BoxPromptTest, TheUsersOnlyOpenBoxIsChosenWithoutAskingAndRecordedProtected) {
  ScopedSetting user("User", "alice");
  constexpr char kBoxPassword[] = "Wq83zr";
  // Box 42 belongs to the user despite the different case and isn't locked, though it has a
  // password; bob's box must not count as a second match. That leaves one candidate, which mode 3
  // takes without a dialog.
  StoreBoxes({Box(9, u"bob", true), Box(42, u"ALICE", true, false, kBoxPassword)});
  bp.setup.sAdminFlags2.bUserLogin = 0;
  Retention(true, 10, 3);
  // Earlier entries go when no job is queued.
  CUserBoxList earlier;
  // Box 7 stands for an entry of an earlier print. With no job queued it has to be gone after the
  // prompt, so the list holds box 42 alone.
  ASSERT_TRUE(earlier.AddTail(7, "", 1));
  ASSERT_TRUE(bp.SaveUserBoxList(&earlier));
  bp.jobs = 0;
  zv::debug::ScopedCapture capture;
  bool dialog = true;
  EXPECT_EQ(RunCancelling([&] { return CPrintOption().OnUserBoxCodeDlg(&bp, nullptr); }, &dialog), 0);
  EXPECT_FALSE(dialog);
  const auto handed = HandedBoxes();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].number, 42);
  EXPECT_EQ(handed[0].password, kBoxPassword);
  EXPECT_EQ(handed[0].flag, 0);
  // With a job queued the list grows.
  bp.jobs = 1;
  // Now the earlier entry may still be needed by the queued job, so the new one is added and the
  // list holds two.
  EXPECT_EQ(CPrintOption().OnUserBoxCodeDlg(&bp, nullptr), 0);
  EXPECT_EQ(HandedBoxes().size(), 2u);
  // The password is neither in the per-user value nor in a debug line.
  std::vector<BYTE> raw(4096);
  DWORD cb = static_cast<DWORD>(raw.size());
  ASSERT_TRUE(bp.GetUserReg(CUserBoxList::kValueName, raw.data(), &cb));
  // The buffer is cut to the size that was read, so the search covers the stored value and not the
  // zeros after it.
  raw.resize(cb);
  // The range ends after six characters, the length of the password, so the terminator isn't part
  // of the search.
  EXPECT_EQ(std::search(raw.begin(), raw.end(), kBoxPassword, kBoxPassword + 6), raw.end());
  // Finding no password in an empty log would prove nothing. The line about saving shows that the
  // debug output was really captured.
  bool saved = false;
  for (const std::string& line : capture.Take()) {
    EXPECT_EQ(line.find(kBoxPassword), std::string::npos) << line;
    saved = saved || line.find("SaveUserBoxListToReg") != std::string::npos;
  }
  EXPECT_TRUE(saved) << "the debug line that the list was saved";
}

TEST_F(BoxPromptTest, TwoBoxesWithoutTheRightToAdministerAreRefusedWithAMessage) {
  ScopedSetting user("User", "alice");
  // Both boxes match the user, so none can be picked without asking, and the prompt has to show
  // the choice or refuse it.
  StoreBoxes({Box(1, u"alice", true), Box(2, u"Alice", true)});
  bp.setup.sAdminFlags2.bUserLogin = 0;
  struct Case {
    int writable;
    WORD extLogin;
    int result;
    bool dialog;
    UINT text;
  };
  // With the right to write the printer opens with full access: the dialog.
  const Case cases[] = {{0, 0, 2, false, 3425}, {0, 1, 2, false, 3472}, {1, 0, 2, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    zv::msgbox::Clear();
    image = mdtest::ModelImage();
    // This header field selects the wording of the refusal: 0 gives text 3425 and 1 gives text
    // 3472. The image is rebuilt for each case so that no earlier value remains.
    image.Put<WORD>(image.AddHeader() + 258, c.extLogin);
    bp.UseImage(image);
    bp.writable = c.writable;
    Retention(true, 10, 3);
    // The size is compared with its value before the call, so the check holds whatever the list
    // contained at that point.
    const size_t handedBefore = HandedBoxes().size();
    bool dialog = false;
    // Both outcomes return 2, for the refusal and for the cancelled dialog, so the dialog flag and
    // the message list are what tell them apart.
    EXPECT_EQ(RunCancelling([&] { return CPrintOption().OnUserBoxCodeDlg(&bp, nullptr); }, &dialog), c.result);
    EXPECT_EQ(dialog, c.dialog);
    const auto shown = zv::msgbox::Shown();
    if (c.text) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, Text(c.text));
      std::u16string caption = Text(7015);
      EXPECT_EQ(shown[0].caption.find(u'&'), std::u16string::npos) << "the caption loses its mnemonic";
      EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OK));
      EXPECT_EQ(shown[0].owner, nullptr);
    } else {
      EXPECT_TRUE(shown.empty());
    }
    EXPECT_EQ(HandedBoxes().size(), handedBefore) << "nothing handed over";
  }
}

TEST_F(BoxPromptTest, TheBoxDialogsOkHandsTheBoxOverAndKeepsThePasswordOutOfTheLog) {
  constexpr char16_t kTyped[] = u"Pz41k";
  // Box mode 0 asks even with no box stored on the device, so the test needs no StoreBoxes() call.
  Retention(true, 10, 0);
  zv::debug::ScopedCapture capture;
  DialogScript script([&](HWND dlg) {
    TypeInto(dlg, PrintOptionUBoxDlg::kNumberEdit, u"17");
    TypeInto(dlg, PrintOptionUBoxDlg::kPasswordEdit, kTyped);
    ClickButton(dlg, IDOK);
  });
  // OK returns 1, in contrast to the 2 of a cancelled dialog, and is what puts the typed box into
  // the per-user list.
  EXPECT_EQ(CPrintOption().OnUserBoxCodeDlg(&bp, nullptr), 1);
  EXPECT_TRUE(script.Ran());
  const auto handed = HandedBoxes();
  ASSERT_EQ(handed.size(), 1u);
  // The number is handed over as a value and not as the typed text, so "17" arrives as 17.
  EXPECT_EQ(handed[0].number, 17);
  EXPECT_EQ(handed[0].password, "Pz41k");
  for (const std::string& line : capture.Take()) EXPECT_EQ(line.find("Pz41k"), std::string::npos) << line;
}

// ---- Private print and job storage -----------------------------------------------

TEST_F(BoxPromptTest, EachCodePromptAsksOnlyForItsOwnRetentionMode) {
  struct Case {
    bool on;
    DWORD mode;
    bool privatePrompt;
    bool dialog;
    UINT title;
  };
  // Mode 3 belongs to private print and mode 2 to job storage. Each prompt is also run with the
  // other's mode, with mode 10 and with retention off, and has to return 0 without a dialog there.
  const Case cases[] = {
      {true, 3, true, true, 7032},   {true, 2, false, true, 4691}, {true, 2, true, false, 0},
      {true, 3, false, false, 0},    {false, 3, true, false, 0},   {false, 2, false, false, 0},
      {true, 10, true, false, 0},    {true, 10, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.on ? " on " : " off ") + (c.privatePrompt ? "private" : "storage"));
    Retention(c.on, c.mode);
    bool dialog = false;
    std::u16string title;
    const int r = RunCancelling(
        [&] {
          CPrintOption option;
          return c.privatePrompt ? option.OnPrivatePrintDlg(&bp, nullptr) : option.OnJobStorageDlg(&bp, nullptr);
        },
        &dialog, &title);
    EXPECT_EQ(dialog, c.dialog);
    EXPECT_EQ(r, c.dialog ? 2 : 0);
    if (c.dialog) {
      // The title shows that the right one of the two dialogs came up, which the result 2 alone
      // could not.
      EXPECT_EQ(title, Text(c.title));
    }
  }
}

// A remembered code can be kept with the user or with the printer. The kind of connection decides
// which store is emptied, and the other one must keep its codes.
TEST_F(BoxPromptTest, TheRememberedCodesAreDeletedWhereTheConnectionKeepsThem) {
  struct Case {
    const char* name;
    int local, client;
    bool perUserGone, printerGone;
  };
  const Case cases[] = {
      {"local printer", 1, 0, false, true},
      {"client of a shared printer", 1, 1, true, false},
      {"connection", 0, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bp.local = c.local;
    bp.client = c.client;
    // Both stores are filled for both names, so the deletion in one and the survival in the other
    // can be seen in the same run. The 5 bytes are four digits and the terminator.
    for (const char* n : {"JobId", "JobJSId"}) {
      ASSERT_TRUE(bp.SetUserReg(n, "1234", REG_BINARY, 5));
      SetValue(n, "5678", 5);
    }
    // The codes are not stored again between the two prompts. The private prompt already has to
    // remove both names, and the storage prompt then has to leave the other store untouched.
    for (DWORD mode : {3u, 2u}) {
      Retention(true, mode);
      bool dialog = false;
      RunCancelling(
          [&] {
            CPrintOption option;
            return mode == 3 ? option.OnPrivatePrintDlg(&bp, nullptr) : option.OnJobStorageDlg(&bp, nullptr);
          },
          &dialog);
      EXPECT_TRUE(dialog);
      for (const char* n : {"JobId", "JobJSId"}) {
        DWORD cb = 0;
        // A query without a buffer is enough here, since just the presence of the value matters.
        const bool perUser = bp.GetUserReg(n, nullptr, &cb) && cb > 0;
        EXPECT_EQ(!perUser, c.perUserGone) << n;
        EXPECT_EQ(!HasValue(n), c.printerGone) << n;
      }
    }
  }
}

TEST_F(BoxPromptTest, InInternetExplorerFromWindows7OnTheCodeDialogBelongsToTheForegroundWindow) {
  HWND front = CreateWindowExW(0, u"STATIC", u"front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(front, nullptr);
  struct Case {
    const char* image;
    const char* os;
    bool foreground;
  };
  // Both conditions must hold: the process image is the browser's, and the version is 6.1 or
  // later. The last two rows each break one of them, and the dialog must then not belong to the
  // front window.
  const Case cases[] = {
      {"C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE", "6.1.7601", true},
      {"C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE", "10.0.19045", true},
      {"C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE", "6.0.6002", false},
      {"C:\\Apps\\Notepad.exe", "10.0.19045", false},
  };
  Retention(true, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.image) + " " + c.os);
    ScopedSetting host("HostImage", c.image);
    ScopedSetting os("OsVersion", c.os);
    // The dialog of the previous case may have taken the foreground, so the window is brought back
    // to the front before each run.
    SetForegroundWindow(front);
    zv::ui::PumpUntilIdle();
    HWND expected = c.foreground ? GetForegroundWindow() : GetDesktopWindow();
    // Checks the precondition: if the window had not come to the front, the owner comparison below
    // would say nothing about the prompt.
    if (c.foreground) {
      ASSERT_EQ(expected, front);
    }
    // Starts with a value that is neither null nor a window, so an owner the script did not read
    // can't pass for a real answer.
    HWND owner = reinterpret_cast<HWND>(-1);
    DialogScript script([&](HWND dlg) {
      // The owner has to be read while the dialog exists, which means before the click that ends
      // it.
      owner = GetWindow(dlg, GW_OWNER);
      ClickButton(dlg, IDCANCEL);
    });
    EXPECT_EQ(CPrintOption().OnPrivatePrintDlg(&bp, nullptr), 2);
    ASSERT_TRUE(script.Ran());
    EXPECT_EQ(owner == front, c.foreground);
  }
  DestroyWindow(front);
}

TEST_F(BoxPromptTest, TheCodeDialogsOkHandsTheCodeOverAndCancelLeavesNothing) {
  Retention(true, 3);
  zv::debug::ScopedCapture capture;
  {
    // The block ends this script before RunCancelling() sets up its own for the second dialog.
    DialogScript script([&](HWND dlg) {
      TypeInto(dlg, PrintOptionUBoxDlg::kPasswordEdit, u"8264");
      ClickButton(dlg, IDOK);
    });
    EXPECT_EQ(CPrintOption().OnPrivatePrintDlg(&bp, nullptr), 1);
  }
  CPrivatePrintList list;
  ASSERT_TRUE(bp.LoadPrivatePrintList(&list));
  ASSERT_EQ(list.GetCount(), 1);
  char code[40] = {};
  BYTE flag = 0;
  list.Rewind();
  ASSERT_TRUE(list.GetCurrentEntry(code, sizeof code, &flag));
  EXPECT_STREQ(code, "8264");
  for (const std::string& line : capture.Take()) EXPECT_EQ(line.find("8264"), std::string::npos) << line;
  // The first half has left a list in the registry; it is removed so that the second half starts
  // with nothing stored.
  RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
  Retention(true, 2);
  bool dialog = false;
  EXPECT_EQ(RunCancelling([&] { return CPrintOption().OnJobStorageDlg(&bp, nullptr); }, &dialog), 2);
  CJobStorageList stored;
  // After Cancel it makes no difference whether the list is absent or present without entries.
  EXPECT_TRUE(!bp.LoadJobStorageList(&stored) || stored.GetCount() == 0);
}

// ---- Envelope mode ---------------------------------------------------------------

TEST_F(BoxPromptTest, TheUniversalDriverAsksWithAMessageByDeviceClass) {
  constexpr char16_t kUniversal[] = u"Morvade Universal Test Driver";
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kUniversal, u"VQUC84RE.DLL", u"JOBDLG.XML", u"VQUU84RE.DLL",
                                            {u"VQRc60_ENU.dll", u"VQUC84RE.DLL"}));
  // A printer of this name left from an earlier run is removed first, so that AddPrinter creates
  // it anew with this driver.
  zv::spooler::DeletePrinter(std::u16string_view(u"Universal Box Printer"));
  ASSERT_TRUE(zv::spooler::AddPrinter(u"Universal Box Printer", kUniversal, u"LPT1:"));
  struct Case {
    WORD deviceClass;
    int answer;
    UINT text;
  };
  // Classes 0x25 and 0x26 share text 8917, while 0x21 and 0 get 8911. Both texts are also answered
  // with Cancel, to show that the answer doesn't depend on the wording.
  const Case cases[] = {{0x25, IDOK, 8917}, {0x26, IDOK, 8917}, {0x21, IDOK, 8911}, {0x25, IDCANCEL, 8917},
                        {0, IDCANCEL, 8911}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deviceClass);
    BoxPrinterData u;
    // Bind() copies this member into the model header at +250, so it has to be set first.
    wModelNumber = c.deviceClass;
    Bind(&u, u"Universal Box Printer");
    ASSERT_TRUE(CPrintOption::IsUniversalDriver(&u));
    zv::msgbox::Clear();
    // The answer is queued before the prompt runs, as the message box takes it in place of a
    // click.
    zv::msgbox::ScriptAnswers({c.answer});
    bool dialog = false;
    // The prompt passes on the button of the message box, IDOK or IDCANCEL, unchanged.
    EXPECT_EQ(RunCancelling([&] { return CPrintOption().OnEnvelopeModeDlg(&u, nullptr); }, &dialog), c.answer);
    // The script inside RunCancelling() waits for a dialog window; its silence shows that the
    // question came as a message box alone.
    EXPECT_FALSE(dialog);
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Text(c.text));
    EXPECT_EQ(shown[0].caption, Text(8912));
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
    EXPECT_EQ(shown[0].owner, GetDesktopWindow());
  }
  wModelNumber = 0;
  zv::spooler::DeletePrinter(std::u16string_view(u"Universal Box Printer"));
}

// With the fixture's ordinary driver the same prompt opens a dialog in place of the message box,
// and the button that closes it becomes the result.
TEST_F(BoxPromptTest, AnotherDriverShowsTheDevicePictureDialogWhoseButtonsDecide) {
  EXPECT_FALSE(CPrintOption::IsUniversalDriver(&bp));
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    zv::msgbox::Clear();
    DialogScript script([&](HWND dlg) {
      // The message control identifies the device picture dialog, so another dialog that also has
      // OK and Cancel would not pass.
      EXPECT_NE(GetDlgItem(dlg, zv::ui::CDeviceImageDlg::kMessageId), nullptr);
      ClickButton(dlg, button);
    });
    EXPECT_EQ(CPrintOption().OnEnvelopeModeDlg(&bp, nullptr), button);
    EXPECT_TRUE(script.Ran());
    EXPECT_TRUE(zv::msgbox::Shown().empty());
  }
}

}  // namespace
