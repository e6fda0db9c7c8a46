// The user-login, user-box, print-management, carbon-copy and quiet-mode
// lines and the command-language colour groups, driven through the test
// print job; the print-management login against the policy module of the
// tests in the driver folder; passwords in stored and in older clear form;
// outside texts that try to leave their quotes; debug output without
// secrets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "debug_switch_support.h"
#include "framework/protected_password.h"
#include "job_header_fixture.h"
#include "platform/debug.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "policy_mgr_stand_in.h"
#include "policy_stand_in_module.h"
#include "test_state_dir.h"
#include "status_lines_fixture.h"
#include "system_report_fixture.h"

using sltest::Stored;

namespace {

constexpr char16_t kDriver[] = u"Morvade TL-1 DN";
constexpr char16_t kPrinter[] = u"Job Info Printer";
constexpr char16_t kPolicyModule[] = u"VQPC60_ZV.DLL";
constexpr char16_t kPolicyPath[] = u"HKEY_CURRENT_USER\\SOFTWARE\\Morvade Quel\\Job Info Printer\\PolicyManager";
// Its presence alone tells the child process from the parent; the value is not read.
constexpr char kChildEnv[] = "ZV_LOGIN_LINES_CHILD";

constexpr DWORD kHardDisk = 1u << 1;
// The job retention that makes a user-box job. The same bit 20 with a 3 in place of the 10 gives
// no box lines.
constexpr DWORD kUserBoxRetention = (1u << 20) | 10;

// Both arguments are the texts as they appear on the line, so the caller escapes quotes and
// backslashes. Empty values still give both lines.
std::string Login(const std::string& id, const std::string& password) {
  return "@PJL SET KLOGINID=\"" + id + "\"\r\n@PJL SET KLOGINPWD=\"" + password + "\"\r\n";
}
// The number is passed as text because the writer pads it to four digits: 7 goes out as "0007".
std::string Box(const std::string& number, const std::string& password) {
  return "@PJL SET HOLD=KUSERBOX\r\n@PJL SET KUSERBOXID=\"" + number + "\"\r\n@PJL SET KUSERBOXPASSWORD=\"" +
         password + "\"\r\n";
}

}  // namespace

class LoginLinesTest : public sltest::TicketLinesTest {
 protected:
  CPDLInit writer;

  // wForm decides where ID and password are read: 0 takes the short fields of sAdminFlags2, 1 the
  // long ones of sAdminFlags3, and 2 gives empty values. wThirdForm 1 moves the ID alone to
  // szUserIDExt4; the password still follows wForm.
  void LoginOn(WORD wForm = 0, WORD wThirdForm = 0) {
    SetupRecord().sAdminFlags2.bUserLogin = 1;
    SetModel(sltest::Model{.wExtUserLogin = wForm, .wMaxUserName = wThirdForm});
  }
  // Sets up what the box lines need: the hard-disk option, the retention and the box itself. With
  // wMode 1 the number and password given here are used; with 0 they are passed over for the
  // values asked for at print time. A case that wants one of the conditions missing must undo it
  // after this call.
  void BoxJob(WORD wMode, WORD wNumber, const std::string& storedPassword) {
    SetupRecord().dwOptionFlags |= kHardDisk;
    Main().dwJobRetention = kUserBoxRetention;
    Main().UserBox.wUserBoxMode = wMode;
    Main().UserBox.wBoxNumber = wNumber;
    PutText(Main().UserBox.szBoxPassword, storedPassword);
  }
};

// Every writer of the group over the cases that decide its lines.
TEST_F(LoginLinesTest, LinesByCase) {
  zv::settings::ScopedSetting os("OsVersion", "10.0.19045");
  using W = void (CPDLInit::*)(CApiPrintJob*);
  struct Case {
    const char* what;
    W writer;
    // Runs after Reset(), so a case states just what differs from the fixture's defaults. The
    // lambdas hold the fixture by reference and write straight into its records.
    std::function<void()> arrange;
    std::string expected;
  };
  const Case cases[] = {
      // User login.
      {"login off", &CPDLInit::SendPJL_SETUSERLOGIN, [&] { PutText(SetupRecord().sAdminFlags2.szUserID, "alice"); },
       ""},
      {"print management in use", &CPDLInit::SendPJL_SETUSERLOGIN,
       [&] {
         LoginOn();
         // The login is switched on, but with print management in use this writer stays silent;
         // the login lines then come from SendPJL_SETVQPM2.
         SetupRecord().bVqpm = 1;
       },
       ""},
      {"short form", &CPDLInit::SendPJL_SETUSERLOGIN,
       [&] {
         LoginOn(0);
         PutText(SetupRecord().sAdminFlags2.szUserID, "alice");
         PutBytes(SetupRecord().sAdminFlags2.szPassword, Stored("pw-short", kSetupLoginPasswordWidth));
       },
       Login("alice", "pw-short")},
      {"long form", &CPDLInit::SendPJL_SETUSERLOGIN,
       [&] {
         LoginOn(1);
         // A decoy: the long form must not fall back on the short ID.
         PutText(SetupRecord().sAdminFlags2.szUserID, "short-id");
         PutText(SetupRecord().sAdminFlags3.szUserIDExt3, "long.user@example.test");
         PutBytes(SetupRecord().sAdminFlags3.szPasswordExt3,
                  Stored("a-long-password-of-forty-characters-0123", kSetupLoginPasswordExtWidth));
       },
       Login("long.user@example.test", "a-long-password-of-forty-characters-0123")},
      {"third form ID, password by the login form", &CPDLInit::SendPJL_SETUSERLOGIN,
       [&] {
         LoginOn(0, 1);
         PutText(SetupRecord().sAdminFlags3.szUserIDExt4, "third-form-id");
         PutBytes(SetupRecord().sAdminFlags2.szPassword, Stored("pw3", kSetupLoginPasswordWidth));
       },
       Login("third-form-id", "pw3")},
      {"unknown login form sends empty values", &CPDLInit::SendPJL_SETUSERLOGIN,
       [&] {
         // Values stand ready in both the setup record and the printer data, yet form 2 takes
         // neither.
         LoginOn(2);
         PutText(SetupRecord().sAdminFlags2.szUserID, "alice");
         job->pd.printer["ZvUserLoginIDClient"] = Text("printer-id");
         job->pd.printer["ZvUserLoginPassClient"] = Stored("printer-pw", 260);
       },
       Login("", "")},
      {"server: the printer's values", &CPDLInit::SendPJL_SETUSERLOGIN,
       [&] {
         LoginOn(0);
         // The setup's ID is filled to show that on a server the printer's value goes first.
         PutText(SetupRecord().sAdminFlags2.szUserID, "alice");
         job->pd.printer["ZvUserLoginIDClient"] = Text("printer-id");
         job->pd.printer["ZvUserLoginPassClient"] = Stored("printer-pw", 260);
       },
       Login("printer-id", "printer-pw")},
      {"server, login locked: the setup's ID", &CPDLInit::SendPJL_SETUSERLOGIN,
       [&] {
         LoginOn(0);
         // The lock keeps the printer's ID out. No password is stored anywhere in this case, so
         // that line is empty.
         SetupRecord().sAdminFlags2.bUserIDList = 1;
         PutText(SetupRecord().sAdminFlags2.szUserID, "alice");
         job->pd.printer["ZvUserLoginIDClient"] = Text("printer-id");
       },
       Login("alice", "")},
      {"client: the user's values", &CPDLInit::SendPJL_SETUSERLOGIN,
       [&] {
         LoginOn(0);
         job->pd.bClient = true;
         // Three IDs compete here: the setup's, the printer's and the user's. On a client the
         // user's registry value wins.
         PutText(SetupRecord().sAdminFlags2.szUserID, "alice");
         job->pd.printer["ZvUserLoginIDClient"] = Text("printer-id");
         UserValue(u"ZvUserLoginIDClient", Text("user-id"));
         UserValue(u"ZvUserLoginPassClient", Stored("user-pw", 260));
       },
       Login("user-id", "user-pw")},
      {"client: a password sealed for the user", &CPDLInit::SendPJL_SETUSERLOGIN,
       [&] {
         LoginOn(0);
         job->pd.bClient = true;
         PutText(SetupRecord().sAdminFlags2.szUserID, "alice");
         UserValue(u"ZvUserLoginIDClient", Text("user-id"));
         // The password is wrapped twice: first into the stored form, then sealed. The writer has
         // to undo both layers before the text can go out.
         const std::string block = Stored("sealed-pw", 17);
         const std::vector<BYTE> sealed = SealPasswordBlock(block.data(), static_cast<DWORD>(block.size()));
         UserValue(u"ZvUserLoginPassClient", std::string(sealed.begin(), sealed.end()));
       },
       Login("user-id", "sealed-pw")},
      {"client without values: the setup's, never the printer's", &CPDLInit::SendPJL_SETUSERLOGIN,
       [&] {
         LoginOn(0);
         // The server name alone makes this job count as a client; bClient stays unset.
         job->pd.bServerName = true;
         PutText(SetupRecord().sAdminFlags2.szUserID, "alice");
         PutBytes(SetupRecord().sAdminFlags2.szPassword, Stored("pw-short", kSetupLoginPasswordWidth));
         job->pd.printer["ZvUserLoginIDClient"] = Text("printer-id");
         job->pd.printer["ZvUserLoginPassClient"] = Stored("printer-pw", 260);
       },
       Login("alice", "pw-short")},
      {"browser on a client, third and long form: the printer's values", &CPDLInit::SendPJL_SETUSERLOGIN,
       [&] {
         LoginOn(1, 1);
         job->pd.bClient = true;
         // A browser process turns the order round: although the job is on a client, the printer's
         // values go first, ahead of the setup's third-form ID.
         Process("C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE");
         PutText(SetupRecord().sAdminFlags3.szUserIDExt4, "setup-id");
         job->pd.printer["ZvUserLoginIDClient"] = Text("printer-id");
         job->pd.printer["ZvUserLoginPassClient"] = Stored("printer-pw", 260);
       },
       Login("printer-id", "printer-pw")},
      {"ID with a quote and a backslash", &CPDLInit::SendPJL_SETUSERLOGIN,
       [&] {
         LoginOn(0);
         PutText(SetupRecord().sAdminFlags2.szUserID, "ab\"c\\d");
       },
       Login("ab\\\"c\\\\d", "")},
      // User box.
      {"no hard disk", &CPDLInit::SendPJL_SETUSERBOX,
       [&] {
         BoxJob(1, 7, Stored("boxpw", 17));
         // Must come after BoxJob, which sets the hard-disk option itself.
         SetupRecord().dwOptionFlags = 0;
       },
       ""},
      {"not a user-box job", &CPDLInit::SendPJL_SETUSERBOX,
       [&] {
         BoxJob(1, 7, Stored("boxpw", 17));
         Main().dwJobRetention = (1u << 20) | 3;
       },
       ""},
      {"the box of the private block", &CPDLInit::SendPJL_SETUSERBOX,
       [&] { BoxJob(1, 7, Stored("boxpw", 17)); }, Box("0007", "boxpw")},
      {"five digits unpadded", &CPDLInit::SendPJL_SETUSERBOX,
       [&] { BoxJob(1, 12345, Stored("boxpw", 17)); }, Box("12345", "boxpw")},
      {"desktop shell: never the private block", &CPDLInit::SendPJL_SETUSERBOX,
       [&] {
         BoxJob(1, 7, Stored("boxpw", 17));
         // The process name steers the choice. Under explorer.exe the box 7 of the private block
         // is passed over for the custom values in the registry.
         Process("C:\\Windows\\explorer.exe");
         UserValue(u"CustomBoxNum", Word(42));
         UserValue(u"CustomBoxPass", Stored("custom-pw", 260));
       },
       Box("0042", "custom-pw")},
      {"desktop shell without custom values", &CPDLInit::SendPJL_SETUSERBOX,
       [&] {
         BoxJob(1, 7, Stored("boxpw", 17));
         // Without custom values the result is box 0 with an empty password, not a return to the
         // private block.
         Process("C:\\Windows\\explorer.exe");
       },
       Box("0000", "")},
      {"asked at print time", &CPDLInit::SendPJL_SETUSERBOX,
       [&] {
         // Mode 0 makes the writer ignore number 7 and "boxpw" and read the two Zv values instead.
         BoxJob(0, 7, Stored("boxpw", 17));
         UserValue(u"ZvBoxNumber", Word(31));
         UserValue(u"ZvBoxPassword", Stored("prompt-pw", 260));
       },
       Box("0031", "prompt-pw")},
      {"spreadsheet, printer on a server: the user's custom values", &CPDLInit::SendPJL_SETUSERBOX,
       [&] {
         BoxJob(1, 7, Stored("boxpw", 17));
         // The extension marks the job as a spreadsheet, and its upper case must not matter.
         Document(u"Budget.XLSX");
         job->pd.bLocalConnection = false;
         job->pd.user["CustomBoxNumber"] = Word(88);
         job->pd.user["CustomBoxPassword"] = Stored("sheet-pw", 260);
         // The printer's number 99 is there to lose against the user's 88.
         job->pd.printer["CustomBoxNumber"] = Word(99);
       },
       Box("0088", "sheet-pw")},
      {"spreadsheet, local printer: the printer's spreadsheet values", &CPDLInit::SendPJL_SETUSERBOX,
       [&] {
         BoxJob(1, 7, Stored("boxpw", 17));
         Document(u"data.csv");
         // On a local connection this switch goes with the Excel-named values of the printer data.
         job->pd.bCustomBoxInfo = true;
         job->pd.printer["ExcelCustomBoxNumber"] = Word(5);
         job->pd.printer["ExcelCustomBoxPassword"] = Stored("excel-pw", 260);
       },
       Box("0005", "excel-pw")},
      {"spreadsheet without values: the private block's box", &CPDLInit::SendPJL_SETUSERBOX,
       [&] {
         BoxJob(1, 7, Stored("boxpw", 17));
         // Nothing is stored for spreadsheets here, so the private block's box is used. The
         // desktop shell, by contrast, has no such fallback.
         Document(u"data.xls");
       },
       Box("0007", "boxpw")},
      {"box password cut to 16 bytes", &CPDLInit::SendPJL_SETUSERBOX,
       [&] {
         // No ZvBoxNumber is stored, which gives box 0000. The 19 characters of the password lose
         // their last three.
         BoxJob(0, 1, "");
         UserValue(u"ZvBoxPassword", Text("0123456789abcdefXYZ"));
       },
       Box("0000", "0123456789abcdef")},
      // Carbon copy and quiet mode.
      {"three carbon copies", &CPDLInit::SendPJL_CARBONCOPY,
       [&] {
         Main().bCarbonCopy = 1;
         // The number on the line counts entries in use, not copies: the entries 0, 4 and 15 give
         // 3, although their copies add up to 4. Entry 7 has a source but no copies and is left
         // out.
         Main().CarbonCopies[0].dwCopies = 1;
         Main().CarbonCopies[4].dwCopies = 2;
         Main().CarbonCopies[15].dwCopies = 1;
         Main().CarbonCopies[7].dwSource = 3;  // not in use
       },
       "@PJL COMMENT=\"CARBONCOPY 3;\"\r\n"},
      {"carbon copy on without entries", &CPDLInit::SendPJL_CARBONCOPY, [&] { Main().bCarbonCopy = 1; }, ""},
      {"quiet mode on", &CPDLInit::SendPJL_KQUIETMODE, [&] { Main().bQuietMode = 1; },
       "@PJL SET KQUIETMODE=ON\r\n"},
      {"quiet mode off", &CPDLInit::SendPJL_KQUIETMODE, [] {}, "@PJL SET KQUIETMODE=OFF\r\n"},
      // Command-language colour groups.
      {"colour settings, full colour level", &CPDLInit::SendQuillcode_ColorSettings,
       [&] {
         // At level 4 the group ends with CRES and GRAY, which the level 1 case below does not
         // send.
         SetModel(sltest::Model{.h194 = sltest::ColorLevel(4)});
         Main().Color.dwMonitorSimulation = 1;
         Main().Color.wFlags = 1u << 5;  // gloss high
       },
       "CMOD 1;SMNT 0;GLOS 1;CRES;GRAY 0;"},
      {"colour settings, level 1: no gloss, no adjustment", &CPDLInit::SendQuillcode_ColorSettings,
       [&] {
         // Level 1 also leaves out GLOS, even as 0.
         SetModel(sltest::Model{.h194 = sltest::ColorLevel(1)});
         Main().Color.dwColorCorrection = 1u << 1;
         Main().Color.wFlags = 1u << 7;
       },
       "CMOD 1;SMNT 0;MCLR 2;"},
      {"colour settings, screen commands held back", &CPDLInit::SendQuillcode_ColorSettings,
       [&] {
         SetModel(sltest::Model{.h194 = sltest::ColorLevel(4)});
         // With bit 2 set beside bit 1, neither SMNT nor MCLR is sent; the gloss command still
         // goes out, as 0.
         Main().Color.dwColorCorrection = (1u << 2) | (1u << 1);
       },
       "CMOD 1;GLOS 0;CRES;GRAY 0;"},
      {"colour settings, monochrome of mode 3", &CPDLInit::SendQuillcode_ColorSettings,
       [&] {
         SetModel(sltest::Model{.h194 = sltest::ColorLevel(4)});
         // The monitor simulation is set as in the first colour case, but a monochrome job sends
         // no SMNT and no GRAY.
         SetColorMode(Main(), 3);
         Main().Color.dwMonitorSimulation = 1;
         Main().Color.wFlags = (1u << 6) | (1u << 7);
       },
       "CMOD 0;GLOS 0;CRES;"},
      {"colour adjustment, full set", &CPDLInit::SendQuillcode_ColorAdjust,
       [&] {
         SetModel(sltest::Model{.h194 = sltest::ColorLevel(4)});
         // Hue, contrast, lightness and saturation each get their own command. Contrast goes out
         // as LGHT 1 ahead of lightness as LGHT 0; the fractions have six decimals and the hue is
         // a whole number.
         Main().ColorAdj.nCustomId = 1;
         Main().ColorAdj.dwMode = 3;
         Main().ColorAdj.nHue = -20;
         Main().ColorAdj.fContrast = 2.5f;
         Main().ColorAdj.fLightness = -1.0f;
         Main().ColorAdj.fSaturation = 3.0f;
       },
       "CRES;GRAY 0;LGHT 1,2.500000;LGHT 0,-1.000000;SATU 3.000000;HUE 0,-20;"},
      {"colour adjustment, RGB levels", &CPDLInit::SendQuillcode_ColorAdjust,
       [&] {
         SetModel(sltest::Model{.h194 = sltest::ColorLevel(3)});
         Main().ColorAdj.nCustomId = 1;
         // Mode 1 sends all three levels even when just red is set, the others as zero. At level 3
         // no CRES or GRAY leads the group.
         Main().ColorAdj.dwMode = 1;
         Main().ColorAdj.fRed = 1.5f;
       },
       "RGBL 0,1.500000;RGBL 1,0.000000;RGBL 2,0.000000;"},
      {"colour adjustment of a monochrome job", &CPDLInit::SendQuillcode_ColorAdjust,
       [&] {
         SetModel(sltest::Model{.h194 = sltest::ColorLevel(3)});
         // The same adjustment as in the case above; the colour mode alone silences it.
         SetColorMode(Main(), 2);
         Main().ColorAdj.nCustomId = 1;
         Main().ColorAdj.dwMode = 1;
       },
       ""},
      {"command language switched off by the model", &CPDLInit::SendQuillcode_ColorSettings,
       [&] { SetModel(sltest::Model{.h194 = sltest::ColorLevel(4), .h214 = 1u << 6}); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    c.arrange();
    // A new writer for each case, so nothing one case left in the object can decide the next one's
    // lines.
    CPDLInit fresh;
    EXPECT_EQ(Run(c.writer, fresh), c.expected);
  }
}

// The values asked for at print time serve one job (unless the PDL class
// is 3); the "PrinterName" hand-off value goes after the prompt and the
// custom cases.
TEST_F(LoginLinesTest, PrintTimeBoxServesOneJob) {
  for (BYTE bPdlClass : {BYTE{0}, BYTE{3}}) {
    SCOPED_TRACE(bPdlClass);
    Reset();
    // Mode 0 selects the print-time values, and the private block is empty, so what the second job
    // gets shows whether they were deleted.
    BoxJob(0, 0, "");
    SetupRecord().bPdlId = bPdlClass;
    UserValue(u"ZvBoxNumber", Word(7));
    UserValue(u"ZvBoxPassword", Stored("once", 260));
    HKEY hKey = nullptr;
    // "PrinterName" lies one level above the printer's own key, so the UserValue helper cannot
    // place it.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &hKey, nullptr),
              ERROR_SUCCESS);
    const char16_t kName[] = u"Job Info Printer";
    // sizeof counts the terminating zero too, as a REG_SZ value should include it.
    RegSetValueExW(hKey, u"PrinterName", 0, REG_SZ, reinterpret_cast<const BYTE*>(kName), sizeof kName);
    EXPECT_EQ(Run(&CPDLInit::SendPJL_SETUSERBOX, writer), Box("0007", "once"));
    // Writing the box lines used up the hand-off value. The key opened before the run still shows
    // its current state.
    EXPECT_NE(RegQueryValueExW(hKey, u"PrinterName", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(hKey);
    if (bPdlClass == 3) {
      // Class 3 keeps the values, so a second job goes to the same box with the same password.
      EXPECT_EQ(Run(&CPDLInit::SendPJL_SETUSERBOX, writer), Box("0007", "once"));
    } else {
      EXPECT_FALSE(jitest::HasUserValue(u"ZvBoxNumber"));
      EXPECT_FALSE(jitest::HasUserValue(u"ZvBoxPassword"));
      // With the values gone, the next job falls to box 0 with an empty password.
      EXPECT_EQ(Run(&CPDLInit::SendPJL_SETUSERBOX, writer), Box("0000", ""));
    }
  }
}

// Older clear-text passwords still read; stored ones arrive deciphered,
// escaped. A value holding a control byte goes out empty.
TEST_F(LoginLinesTest, PasswordsStoredOrClear) {
  struct Case {
    const char* what;
    // The same bytes are tried in three places: the setup's login password, the box password in
    // pdMain, and the printer's login value.
    std::string field;  // as the setup record, pdMain or a value holds it
    std::string login;  // the login password, whole
    // The 17 characters that fill the field come out as 16 here but whole in the login. The CR LF
    // case shows that the check applies to the deciphered text, since its stored form does not
    // reveal the line end.
    std::string box;    // the box password, at most 16 bytes
  };
  const Case cases[] = {
      {"stored", Stored("s\"e\\c", 17), "s\\\"e\\\\c", "s\\\"e\\\\c"},
      {"older clear text", "clear\"pw", "clear\\\"pw", "clear\\\"pw"},
      {"clear text filling the field", "0123456789abcdefg", "0123456789abcdefg", "0123456789abcdef"},
      {"stored text with CR LF", Stored("a\r\n@PJL", 17), "", ""},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    LoginOn(0);
    PutBytes(SetupRecord().sAdminFlags2.szPassword, c.field);
    EXPECT_EQ(Run(&CPDLInit::SendPJL_SETUSERLOGIN, writer), Login("", c.login));
    BoxJob(1, 9, c.field);
    EXPECT_EQ(Run(&CPDLInit::SendPJL_SETUSERBOX, writer), Box("0009", c.box));
    // Clears the setup's password, so the last run can take its text from the printer's value
    // alone.
    Reset();
    LoginOn(0);
    // An empty case still stores a value of 260 zero bytes: this tests a value that is present but
    // blank, not a missing one.
    job->pd.printer["ZvUserLoginPassClient"] = c.field.empty() ? std::string(260, '\0') : c.field;
    EXPECT_EQ(Run(&CPDLInit::SendPJL_SETUSERLOGIN, writer), Login("", c.login));
  }
}

// Outside texts with quotes, backslashes, line ends, semicolons and control
// bytes: each line keeps its quotes and follows the value's rule.
TEST_F(LoginLinesTest, OutsideTextsStayInTheirQuotes) {
  struct Case {
    const char* what;
    std::string text;
    // A refused text leaves an empty value, but its line is still sent. Bytes above 0x7F pass
    // unchanged, and a semicolon needs no escape.
    std::string loginValue;  // as KLOGINID / KLOGINPWD / KUSERBOXPASSWORD
  };
  const Case cases[] = {
      {"quotes", "a\"b\"", "a\\\"b\\\""},
      {"trailing backslash", "abc\\", "abc\\\\"},
      {"semicolon", "a;b", "a;b"},
      {"CR LF and a command", "x\r\n@PJL SET COPIES=99", ""},
      {"escape byte", "x\x1b%-12345X", ""},
      {"tab", "a\tb", ""},
      {"high bytes", "caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    LoginOn(0);
    job->pd.printer["ZvUserLoginIDClient"] = Text(c.text);
    job->pd.printer["ZvUserLoginPassClient"] = Text(c.text);
    EXPECT_EQ(Run(&CPDLInit::SendPJL_SETUSERLOGIN, writer), Login(c.loginValue, c.loginValue));
    // A longer text would be cut to 16 bytes for the box, and loginValue would no longer be the
    // right expectation.
    if (c.text.size() <= 16) {
      // Mode 0 without a ZvBoxNumber gives box 0000; the 3 is ignored, and just the password is
      // under test.
      BoxJob(0, 3, "");
      UserValue(u"ZvBoxPassword", Text(c.text));
      EXPECT_EQ(Run(&CPDLInit::SendPJL_SETUSERBOX, writer), Box("0000", c.loginValue));
    }
  }
}

// ---- Print-management login with the policy module -----------------------------------

class PolicyLoginTest : public LoginLinesTest {
 protected:
  void SetUp() override {
    // The child process must not run these tests, so it stops here before the printer or the
    // module is touched.
    if (std::getenv(kChildEnv)) GTEST_SKIP() << "parent process only";
    LoginLinesTest::SetUp();
    InstallPrinter();
    // The assertions in InstallPrinter return from that function only. Without this check the
    // set-up would go on with a printer that was not added.
    if (HasFatalFailure()) return;
    hStandIn = LoadStandIn(&state);
    ASSERT_NE(state, nullptr);
    Attach();
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp skipped, so the same test keeps the child from
    // tearing down what it did not set up and from deleting the parent's printer.
    if (std::getenv(kChildEnv)) return;
    mgr.reset();
    if (hStandIn) FreeLibrary(hStandIn);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    LoginLinesTest::TearDown();
  }
  static void InstallPrinter() {
    // The policy module is listed among the driver's additional files, which ties it to this
    // printer's driver.
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"TL1.XML", u"VQUU84RE.DLL",
                                              {std::u16string(kPolicyModule)}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  }
  static HMODULE LoadStandIn(pdtest::PolicyStandInModuleState** ppState) {
    return pdtest::LoadPolicyStandIn(ZV_FW_POLICY_STANDIN_PATH, kPolicyModule, ppState);
  }
  // The job's printer data reaches the module manager and the driver folder.
  void Attach() {
    // The fixture owns the manager, and the printer data gets a plain pointer to it. Both
    // print-management switches start on; cases turn them off again in arrange.
    mgr = std::make_unique<CModuleMgr>(kPrinter);
    job->pd.pModuleMgr = mgr.get();
    job->pd.driverFolder = zv::spooler::DriverDirectory();
    SetupRecord().bInstallVqpm = 1;
    SetupRecord().bVqpm = 1;
  }
  // Attach() follows Reset() because the manager pointer, the folder and the switches live in the
  // job and setup record that Reset() renews. A new state sets the object counts and the policy's
  // tables back, so the counts checked afterwards belong to one case.
  void Fresh() {
    Reset();
    Attach();
    *state = pdtest::PolicyStandInModuleState{};
  }
  void UserName(const std::u16string& name) { zv::StrCopy(Main().Vqpm.wszUsernameVqpm, 322, name); }
  pdtest::CPolicyMgrStandIn& Policy() { return state->policy; }

  std::unique_ptr<CModuleMgr> mgr;
  HMODULE hStandIn = nullptr;
  pdtest::PolicyStandInModuleState* state = nullptr;
};

TEST_F(PolicyLoginTest, LoginLinesByCase) {
  // Families above 15 are given by the model word (flag 30 of +198).
  auto policyModel = [&](WORD wFamily) {
    // FamilyBits(12) is a decoy: flag 30 makes the model word wFamily count instead. Policy models
    // here are device class 2 with family 18 or 21.
    SetModel(sltest::Model{.h194 = sltest::DeviceClass(2) | sltest::FamilyBits(12), .h198 = 1u << 30,
                           .wModelNumber = wFamily});
  };
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string expected;
    int objects;  // policy objects made (and destroyed)
  };
  const Case cases[] = {
      {"private block: stored credential, user name in UTF-8",
       [&] {
         // The name is UTF-16 in pdMain and goes out as UTF-8, so the one unit U+00F6 becomes two
         // bytes.
         UserName(u"J\u00F6rg");
         PutBytes(Main().Vqpm.bPasswordVqpm, Stored("cred\"1684", 130));
       },
       Login("J\xC3\xB6rg", "cred\\\"1684"), 1},
      {"private block: a clear credential is not sent",
       [&] {
         UserName(u"Erin");
         // The login and box passwords accept older clear text; this field does not, and the
         // password line goes out empty.
         PutBytes(Main().Vqpm.bPasswordVqpm, "clear-cred");
       },
       Login("Erin", ""), 1},
      {"per-user values",
       [&] {
         UserName(u"Erin");
         PutBytes(Main().Vqpm.bPasswordVqpm, Stored("cred", 130));
         // Both values differ from the private block's, so the expected lines show that the ID and
         // the password were each replaced.
         UserValue(u"ZvQNPMUserID", Text("erin.user"));
         UserValue(u"ZvQNPMPassword", Stored("user-pm-pw", 260));
       },
       Login("erin.user", "user-pm-pw"), 1},
      {"logged-on user: per-user values ignored",
       [&] {
         // Same data as in the case above; this one setting sends the writer back to the private
         // block.
         SetupRecord().dwPolicyManagerAuthentication = 1;
         UserName(u"Erin");
         PutBytes(Main().Vqpm.bPasswordVqpm, Stored("cred", 130));
         UserValue(u"ZvQNPMUserID", Text("erin.user"));
         UserValue(u"ZvQNPMPassword", Stored("user-pm-pw", 260));
       },
       Login("Erin", "cred"), 1},
      {"policy model: the object's password for the printer's key",
       [&] {
         policyModel(21);
         // The logged-on setting shuts out the per-user password here as well, so the policy
         // object is asked. Its answer is escaped like any other text.
         SetupRecord().dwPolicyManagerAuthentication = 1;
         UserName(u"Erin");
         UserValue(u"ZvQNPMPassword", Stored("user-pm-pw", 260));
         Policy().passwordsByPath[kPolicyPath] = u"key\\pw";
       },
       Login("Erin", "key\\\\pw"), 1},
      {"policy model: per-user password first",
       [&] {
         policyModel(18);
         UserName(u"Erin");
         // Without the logged-on setting the per-user password comes before the object's.
         UserValue(u"ZvQNPMPassword", Stored("user-pm-pw", 260));
         Policy().passwordsByPath[kPolicyPath] = u"key-pw";
       },
       Login("Erin", "user-pm-pw"), 1},
      {"family 18 of another device class: the private block",
       [&] {
         // Family 18 alone does not make a policy model: with device class 3 the object's password
         // is left unused.
         SetModel(sltest::Model{.h194 = sltest::DeviceClass(3), .h198 = 1u << 30, .wModelNumber = 18});
         PutBytes(Main().Vqpm.bPasswordVqpm, Stored("cred", 130));
         Policy().passwordsByPath[kPolicyPath] = u"key-pw";
       },
       Login("", "cred"), 1},
      {"policy model without per-user password",
       [&] {
         policyModel(18);
         UserName(u"Erin");
         Policy().passwordsByPath[kPolicyPath] = u"key-pw";
       },
       Login("Erin", "key-pw"), 1},
      {"site server", [&] {
         SetupRecord().bAutoDetectSiteServer = 1;
         // The host goes out on a third line after the login pair, with its quote escaped.
         job->pd.policyValues[u"ZvQpvSiteServerHost"] = u"site\"01.example.test";
       },
       Login("", "") + "@PJL SET SITESERVERIP=\"site\\\"01.example.test\"\r\n", 1},
      {"site server missing", [&] { SetupRecord().bAutoDetectSiteServer = 1; },
       Login("", "") + "@PJL SET SITESERVERIP=\"\"\r\n", 1},
      {"site server with a line end refused",
       [&] {
         SetupRecord().bAutoDetectSiteServer = 1;
         // The line end empties the value, but the line itself is still sent, just as when no host
         // is known.
         job->pd.policyValues[u"ZvQpvSiteServerHost"] = u"10.0.0.1\r\n@PJL RESET";
       },
       Login("", "") + "@PJL SET SITESERVERIP=\"\"\r\n", 1},
      {"print management off", [&] { SetupRecord().bVqpm = 0; }, "", 1},
      {"module not installed", [&] { SetupRecord().bInstallVqpm = 0; }, "", 0},
      {"no module manager", [&] { job->pd.pModuleMgr = nullptr; }, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    c.arrange();
    CPDLInit fresh;
    // The writer runs after arrange, so a case that cleared a switch or the manager overrides what
    // Attach() set.
    EXPECT_EQ(Run(&CPDLInit::SendPJL_SETVQPM2, fresh), c.expected);
    EXPECT_EQ(state->objectsMade, c.objects);
    // Equal counts show that no policy object outlives the call, including the case where one is
    // made but no lines are written.
    EXPECT_EQ(state->objectsDestroyed, c.objects);
    if (c.objects) {
      EXPECT_EQ(state->classArgument, kPolicyModule);
    }
    // Print management off: the module stays until the writer goes.
    EXPECT_EQ(fresh.m_hPolicyModule != nullptr, std::string(c.what) == "print management off");
    EXPECT_EQ(fresh.m_pPolicy, nullptr);
  }
}

// The policy model hands the printer's policy key over before it asks for
// the password.
TEST_F(PolicyLoginTest, PolicyKeyHandedOverFirst) {
  SetModel(sltest::Model{.h194 = sltest::DeviceClass(2), .h198 = 1u << 30, .wModelNumber = 21});
  SetupRecord().dwPolicyManagerAuthentication = 1;
  // This password is not tied to a path, so it is the sequence of calls below that shows the key
  // was handed over.
  Policy().texts[kPolicyTextPassword] = u"plain-19";
  EXPECT_EQ(Run(&CPDLInit::SendPJL_SETVQPM2, writer), Login("", "plain-19"));
  // A fatal check, because the next two lines index into the list.
  ASSERT_EQ(Policy().calls.size(), 2u);
  EXPECT_EQ(Policy().calls[0], "SetValue 8");
  EXPECT_EQ(Policy().calls[1], "GetString 19");
  EXPECT_EQ(Policy().setTexts[kPolicySetRegistryPath], kPolicyPath);
}

// With debug output on, the writers leave no password, credential or login
// ID in it. A source file reads the debug switch once, so the check runs
// in a child started with the switch on.
TEST_F(PolicyLoginTest, DebugOutputCarriesNoSecrets) {
  // Set before the child starts, since a switch turned on later would not be noticed there. The
  // environment variable lets the child's fixture run and is inherited by it.
  zvtest::SetDebugSwitch(true);
  setenv(kChildEnv, "1", 1);
  const int status = zvtest::RunSelfInChild("LoginLinesChild.*");
  // Left set, it would make the remaining policy tests in this process skip themselves.
  unsetenv(kChildEnv);
  zvtest::SetDebugSwitch(false);
  // A failed expectation in the child shows up here just as a non-zero exit status.
  EXPECT_EQ(status, 0);
}

// The mirror image of its base: it runs in the child and skips in the parent. SetUp calls
// LoginLinesTest's version directly, because PolicyLoginTest's would skip, and then repeats the
// later steps. It neither installs nor deletes the printer, which belongs to the parent.
class LoginLinesChild : public PolicyLoginTest {
 protected:
  void SetUp() override {
    if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs in a child process";
    LoginLinesTest::SetUp();
    hStandIn = LoadStandIn(&state);
    ASSERT_NE(state, nullptr);
    Attach();
  }
  void TearDown() override {
    if (!std::getenv(kChildEnv)) return;
    mgr.reset();
    if (hStandIn) FreeLibrary(hStandIn);
    LoginLinesTest::TearDown();
  }
};

TEST_F(LoginLinesChild, NoSecretsInDebugOutput) {
  // Made-up words that would not turn up in a debug line by chance, one for each source of an ID
  // or password.
  const char* const kSecrets[] = {"IdKxq", "PwSetupVbn", "PwValueJhg", "BoxPwRtz", "CredLmw", "PmIdQas", "PmPwZui"};
  // Must exist before the first writer runs, or the lines written earlier would escape the check.
  zv::debug::ScopedCapture capture;
  // User login from the setup record and from the printer's values.
  LoginOn(0);
  PutText(SetupRecord().sAdminFlags2.szUserID, "IdKxq");
  PutBytes(SetupRecord().sAdminFlags2.szPassword, Stored("PwSetupVbn", 17));
  // Attach() in SetUp switched print management on, which would silence the user login.
  SetupRecord().bVqpm = 0;
  CPDLInit w1;
  EXPECT_EQ(Run(&CPDLInit::SendPJL_SETUSERLOGIN, w1), Login("IdKxq", "PwSetupVbn"));
  job->pd.printer["ZvUserLoginPassClient"] = Stored("PwValueJhg", 260);
  // Just the password has a printer value, so the ID still comes from the setup record: the two
  // are looked up separately.
  EXPECT_EQ(Run(&CPDLInit::SendPJL_SETUSERLOGIN, w1), Login("IdKxq", "PwValueJhg"));
  // A user box; a value with a control byte.
  BoxJob(1, 4, Stored("BoxPwRtz", 17));
  EXPECT_EQ(Run(&CPDLInit::SendPJL_SETUSERBOX, w1), Box("0004", "BoxPwRtz"));
  // Print management from the private block and from the user's values.
  Fresh();
  UserName(u"PmIdQas");
  PutBytes(Main().Vqpm.bPasswordVqpm, Stored("CredLmw", 130));
  CPDLInit w2;
  EXPECT_EQ(Run(&CPDLInit::SendPJL_SETVQPM2, w2), Login("PmIdQas", "CredLmw"));
  UserValue(u"ZvQNPMPassword", Stored("PmPwZui", 260));
  // Again one half changes: the per-user password replaces the credential while the name stays
  // that of the private block.
  EXPECT_EQ(Run(&CPDLInit::SendPJL_SETVQPM2, w2), Login("PmIdQas", "PmPwZui"));

  const std::vector<std::string> lines = capture.Take();
  bool bSources = false;
  for (const std::string& line : lines) {
    for (const char* secret : kSecrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    if (line.find("password from per-user value") != std::string::npos) bSources = true;
  }
  // Guards against an empty pass: with no debug output at all, the loop above would find no secret
  // and prove nothing.
  EXPECT_TRUE(bSources) << "the debug lines name their sources";
}

// ---- One richly featured full header ---------------------------------------------------

namespace {

// The workstation's report for this job: a PCL5c job of two copies on A4
// with a long-edge gutter of 0.1.
SystemReport RichJobReport() {
  // Starts from the shared filled report and changes only what this job needs, so the golden
  // headers also depend on FilledReport().
  SystemReport r = reporttest::FilledReport();
  reporttest::Put(r.szPdlSelection, u"Pcl5C");
  reporttest::Put(r.szPrintSize, u"A4\n");
  r.fGutterLongEdge = 0.1f;
  r.sCopies = 2;
  return r;
}

}  // namespace

// A duplex colour PCL5c job on a client with status notification, colour
// adjustment and the job-information block, once with print management in
// use and a user box, once with the user's own login and a stored job
// kept under a private key (print management installed but not in use).
TEST_F(PolicyLoginTest, RichHeadersMatchTheirGoldens) {
  zv::settings::ScopedSetting os("OsVersion", "10.0.19045");
  zv::settings::ScopedSetting lockKey(CPDLInit::kLockKeySetting, "4711042");
  for (const bool bPrintManagement : {true, false}) {
    SCOPED_TRACE(bPrintManagement);
    // Both passes use the same job and writer. Fresh() clears the first pass's settings and the
    // object count, while the writer is carried over.
    Fresh();
    SetModel(sltest::Model{.h190 = 1u | (1u << 16), .h194 = sltest::ColorLevel(4), .h206 = 1});
    job->pd.bClient = true;
    job->pd.report = RichJobReport();
    writer.m_dwPdlId = CPDLInit::kPdlIdPcl5c;
    // Writes by byte offset into pdMain, so the numbers below depend on the record's exact layout.
    // memcpy keeps the types and the alignment out of it, but nothing checks the bounds.
    auto put = [&](size_t off, const void* p, size_t cb) { std::memcpy(reinterpret_cast<BYTE*>(&Main()) + off, p, cb); };
    Main().bJobNameOverwrite = 1;
    Main().dwFlags |= 1u << 24;  // job-information block
    Main().Duplex.wFlags = 9;
    Main().Duplex.wDuplex = 2;  // long edge
    // Status notification.
    const DWORD dwOn = 1, dwPort = 0;
    put(680, &dwOn, 4);
    put(684, &dwPort, 4);
    // This text and the two below are copied without a terminator, so they rely on zero bytes
    // already standing behind them.
    put(688, "192168001010", 12);
    put(704, "Hello", 5);
    put(737, "Notify me", 9);
    put(820, &dwOn, 4);
    // Colour mode 1 with a hue, saturation, lightness and contrast set.
    const WORD wColour = 1, wProduct = 1;
    const DWORD dwKind = 3;
    const LONG lHue = -5;
    const FLOAT fLight = 0.0f, fContrast = -3.25f, fSaturation = 12.5f;
    put(408, &wColour, 2);
    put(612, &dwOn, 4);
    put(552, &dwKind, 4);
    put(560, &lHue, 4);
    put(588, &fLight, 4);
    put(592, &fContrast, 4);
    put(596, &fSaturation, 4);
    put(678, &wProduct, 2);
    // Agrees with the two copies in the workstation's report.
    job->pd.GetDevModeW()->dmCopies = 2;
    SetupRecord().dwOptionFlags |= kHardDisk;
    // Six bytes, so the terminator is copied with the name.
    std::memcpy(reinterpret_cast<BYTE*>(&SetupRecord()) + 4986, "alice", 6);
    // The user's own login on the client.
    SetupRecord().sAdminFlags2.bUserLogin = 1;  // login form 0 (model word 258)
    PutText(SetupRecord().sAdminFlags2.szUserID, "setup-id");
    // These login values are stored in both passes. With print management in use they must not
    // show in the header.
    UserValue(u"ZvUserLoginIDClient", Text("user-id"));
    UserValue(u"ZvUserLoginPassClient", Stored("user-pw", 260));
    if (bPrintManagement) {
      UserName(u"Erin");
      PutBytes(Main().Vqpm.bPasswordVqpm, Stored("cred", 130));
      UserValue(u"ZvQNPMUserID", Text("erin.user"));
      UserValue(u"ZvQNPMPassword", Stored("user-pm-pw", 260));
      // An older clear-text password with a quote, so the golden header also covers the escaping
      // in the box lines.
      BoxJob(1, 42, "b\"x");
    } else {
      SetupRecord().bVqpm = 0;
      // Takes the place of a user-box retention, so this header has no box lines; the private key
      // is read from the value stored next.
      Main().dwJobRetention = (1u << 20) | (1u << 21) | 2u;  // stored, with a private key
      UserValue(u"JobJStorageId", Stored("2468", 5));
    }
    // Empties the job's output, so the golden comparison sees the header alone.
    job->Take();
    writer.SendPJLJobHeader(job.get());
    jhtest::ExpectGolden(bPrintManagement ? "full_rich_print_management" : "full_rich_user_login", job->Take());
    // The object is made in both passes, since being installed is enough for that; being in use
    // decides only the lines.
    EXPECT_EQ(state->objectsMade, 1);
  }
}
