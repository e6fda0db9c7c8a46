// The calibration sample job: its PJL header and trailer on the platform
// spooler (the bytes read back from the job file), the login and code
// lines, the per-user values it deletes and the job's failure paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "module_library_test_support.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/version.h"
#include "security/security_pkg.h"
#include "security_block_support.h"

namespace {

constexpr zvtest::ModuleLibrarySetup kCalSetup{u"Morvade PCL XL Printer", u"Security Laser", u"VQSP84RE.DLL",
                                               ZV_MODULE_DIR, "FeatureSet"};

// Printer data built from plain members, so a test sets up a device by writing fields of setup,
// main and devmode or bytes of the model record. The getters hand out pointers into this object,
// and a change takes effect on the next header without any reload.
class CalPrinterData : public sectest::SecurityPrinterData {
 public:
  SecurityPackageBlock block{};
  PDMAIN main{};
  // Aligned because GetMDRecord hands these bytes out as a ModelDataRecord.
  alignas(8) BYTE model[400] = {};
  DEVMODEW devmode{};
  std::u16string name = u"Security Laser";
  CalPrinterData() {
    // The record starts with its own header, carrying the full size of 400 bytes and the
    // signature; everything after it stays zero until a test sets it.
    const ModelDataRecord head{1, 0, sizeof(model), MD_SIGNATURE};
    std::memcpy(model, &head, sizeof(head));
    devmode.dmSize = sizeof(devmode);
    devmode.dmPrintQuality = 600;
  }
  // Offsets count from the start of the record, header included. The copy goes through memcpy
  // because offsets such as 190 are not multiples of four.
  void SetModelDword(size_t at, DWORD v) { std::memcpy(model + at, &v, sizeof(v)); }
  void SetModelWord(size_t at, WORD v) { std::memcpy(model + at, &v, sizeof(v)); }
  PrivateBlockHeader* FindPrivateBlock(WORD wMain, WORD) override {
    return wMain == kBlockIdSecurityPackage ? &block.header : nullptr;
  }
  PrivateBlockHeader* GetMainPrivateData() override { return &main.header; }
  ModelDataRecord* GetMDRecord(WORD wType, WORD) override {
    return wType == 1 ? reinterpret_cast<ModelDataRecord*>(model) : nullptr;
  }
  DEVMODEW* GetDevModeW() override { return &devmode; }
  LPCWSTR GetPrinterName() override { return name.c_str(); }
  LPCWSTR GetFullPrinterName() override { return name.c_str(); }
  LPCWSTR GetConnectionName() override { return name.c_str(); }
  // At 600 dpi, 5100 by 6600 is 8.5 by 11 inches, or 612 by 792 points, the PageSize that the
  // PostScript test expects.
  bool GetPaperSizeDevUnits(SIZEL* p, INT) override {
    *p = {5100, 6600};
    return true;
  }
};

std::string Text(const std::vector<BYTE>& v) { return std::string(v.begin(), v.end()); }

class CalibrationTest : public zvtest::ModuleLibraryTest {
 protected:
  CalibrationTest() : ModuleLibraryTest(kCalSetup) {}
  void SetUp() override {
    // The base class has to run first: the lines below use its mgr_.
    ModuleLibraryTest::SetUp();
    pd.pMgr = &*mgr_;
    pd.folder = mdtest::DriverFolder();
    pd.UseSetup();
    pd.wLanguage = 1033;
    pd.block.header.wMainID = kBlockIdSecurityPackage;
    pd.block.header.dwSize = kSecurityPackageBlockSize;
    // Drops message boxes left from earlier, so that a test counts only its own.
    zv::msgbox::Clear();
  }
  void TearDown() override {
    // The result is ignored, because a test that stores no user values may have no such key.
    RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Morvade Quel\\Security Laser");
    ModuleLibraryTest::TearDown();
  }
  // The header and trailer alone, as one job.
  std::string HeaderAndTrailer() {
    // Each call uses a new CSecurityPkg, so nothing held in the package carries over between
    // calls; changes to pd do.
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(pd.name.c_str(), &h, nullptr));
    std::u16string doc = u"t";
    DOC_INFO_1W info{doc.data(), nullptr, nullptr};
    const DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(id, 0u);
    CSecurityPkg pkg;
    pkg.SendJobHeader(h, &pd);
    DWORD written = 0;
    // A single marker byte between the two parts. Tests cut the job at the first '|' to look at
    // the trailer alone, or match it in place to see what ends the header and what begins the
    // trailer.
    EXPECT_TRUE(WritePrinter(h, const_cast<char*>("|"), 1, &written));
    pkg.SendJobTrailer(h, &pd);
    EXPECT_TRUE(EndDocPrinter(h));
    ClosePrinter(h);
    return Text(zv::spooler::ReadJobBytes(id));
  }
  // The calibration jobs in the printer's queue.
  size_t CalibrationJobs(std::string* pLast = nullptr) {
    // Counts by document name and, if asked, returns the bytes of the last match in queue order.
    // The tests compare counts from before and after a call, so jobs already in the queue do no
    // harm.
    HANDLE h = nullptr;
    if (!OpenPrinterW(pd.name.c_str(), &h, nullptr)) return 0;
    DWORD needed = 0, count = 0;
    // The first call has no buffer and serves to learn the size; the second one fetches the
    // entries. The extra byte keeps the vector from being empty when the queue is.
    EnumJobsW(h, 0, 100, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buf(needed + 1);
    size_t n = 0;
    if (needed && EnumJobsW(h, 0, 100, 1, buf.data(), needed, &needed, &count)) {
      const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buf.data());
      for (DWORD i = 0; i < count; ++i)
        if (jobs[i].pDocument && std::u16string(jobs[i].pDocument) == u"SecurityWatermarkCalibration") {
          ++n;
          if (pLast) *pLast = Text(zv::spooler::ReadJobBytes(jobs[i].JobId));
        }
    }
    ClosePrinter(h);
    return n;
  }
  void SetUserValue(const char* pszKey, const char16_t* pszName, const std::u16string& value) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, pszKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminator: "mary" is stored as (4 + 1) * 2 = 10
    // bytes.
    ASSERT_EQ(RegSetValueExW(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(hKey);
  }
  // Asks for the size only, with no buffer, so the value itself is not read.
  bool UserValueExists(const char* pszName) {
    CSecurityPkg pkg;
    DWORD cb = 0;
    return pkg.GetUserRegValue(&pd, pszName, nullptr, &cb);
  }

  CalPrinterData pd;
};

// The PJL Universal Exit Language sequence, which ends the current printer language. The expected
// streams below use it as a boundary.
const std::string kUel = "\x1B%-12345X";

// The rows vary device class, language and colour to show what each one decides: class 12 gives
// stream version 2;1 and class 20 gives 2;0, while the media size byte depends on class and
// language together.
TEST_F(CalibrationTest, StreamHeadsByDeviceClassLanguageAndColour) {
  struct Row {
    WORD wDevice;
    WORD wLanguage;
    bool bColor;
    const char* pszVersion;
    BYTE bMediaSize;
  } rows[] = {
      {12, 1033, true, ";2;1;", 0},
      {20, 1033, true, ";2;0;", 106},
      {20, 1041, true, ";2;0;", 108},
      {12, 1041, false, ";2;1;", 2},
  };
  for (const Row& row : rows) {
    // Puts class and language into one number for failure output: 12 and 1033 give 121033.
    SCOPED_TRACE(row.wDevice * 10000 + row.wLanguage);
    pd.SetModelWord(178, row.wDevice);
    pd.SetModelDword(190, row.bColor ? 1u : 0u);
    pd.wLanguage = row.wLanguage;
    const std::string job = HeaderAndTrailer();
    // Searching backwards from position 0 can match only at the start, so this checks that the job
    // begins with the text.
    EXPECT_EQ(job.rfind("!R!SEM6;EXIT;" + kUel + "@PJL JOB NAME=\"SecurityWatermarkCalibration\"\r\n"
                        "@PJL SET TIMEOUT=300 \r\n@PJL SET RESOLUTION=600\r\n",
                        0),
              0u);
    EXPECT_NE(job.find("@PJL SET BITSPERPIXEL=1 \r\n"), std::string::npos);
    EXPECT_NE(job.find("@PJL SET KSECURITYWATERMARK=ON \r\n@PJL ENTER LANGUAGE=PCLXL \r\n!R!SIR0;EXIT;) HP-PCL XL" +
                       std::string(row.pszVersion)),
              std::string::npos);
    // MediaSize, then MediaType "Auto".
    const std::string media{'\xC0', static_cast<char>(row.bMediaSize), '\xF8', '\x25', '\xC8', '\xC1', '\x04', '\x00'};
    EXPECT_NE(job.find(media + "Auto"), std::string::npos);
    // The lengths are given explicitly because the grey string contains a zero byte, at which a
    // plain C string would end.
    const std::string rgb = std::string("\xC0\x02\xF8\x03\x6A", 5);
    const std::string grey = std::string("\xC0\x01\xF8\x03\x6A\xC0\x00\xF8\x09\x63", 10);
    EXPECT_NE(job.find(row.bColor ? rgb : grey), std::string::npos);
    // The trailer: the PCL XL end, UEL, EOJ, ready message, UEL.
    EXPECT_EQ(job.substr(job.find('|') + 1),
              std::string("\xC1\x01\x00\xF8\x31\x44\x49\x42", 8) + kUel +
                  "@PJL EOJ NAME=\"SecurityWatermarkCalibration\"\r\n@PJL RDYMSG DISPLAY=\"\"\r\n" + kUel);
  }
}

// The three parts share one pd, so the later settings add to the earlier ones: the colour-product
// checks still run with bPdlId 1.
TEST_F(CalibrationTest, PostScriptAndPclClassesOpenTheirLanguages) {
  pd.setup.bPdlId = 3;
  std::string job = HeaderAndTrailer();
  EXPECT_EQ(job.rfind("!R!SEM9;EXIT;\n" + kUel, 0), 0u);
  // The marker shows where the parts meet: setpagedevice ends the header, and showpage already
  // belongs to the trailer.
  EXPECT_NE(job.find("@PJL ENTER LANGUAGE=TPDL \r\n%!PS_Adobe_3.0\n<< /Policies <</PageSize 7>> /PageSize [612 792] "
                     "/ImagingBBox null>> setpagedevice\n|showpage\n%%EOF\n" + kUel),
            std::string::npos);

  pd.setup.bPdlId = 1;
  pd.devmode.dmPrintQuality = 1200;
  job = HeaderAndTrailer();
  EXPECT_EQ(job.rfind(kUel, 0), 0u);
  // The device mode asks for 1200 here, yet the header still has to say 600.
  EXPECT_NE(job.find("@PJL SET RESOLUTION=600\r\n"), std::string::npos);
  // Nothing may follow the ENTER LANGUAGE line in the header, and the trailer starts directly with
  // the exit sequence.
  EXPECT_NE(job.find("@PJL ENTER LANGUAGE=PCL \r\n|" + kUel), std::string::npos);
  EXPECT_EQ(job.find("HP-PCL XL"), std::string::npos);

  // The colour-product line on a colour device of class 5: selection 5 has
  // none, selection 10 is PHOTO.
  pd.SetModelDword(190, 1);
  pd.SetModelDword(194, 5u << 26);
  pd.main.wColorTableId = 5;
  EXPECT_EQ(HeaderAndTrailer().find("KCOLORPRODUCT"), std::string::npos);
  pd.main.wColorTableId = 10;
  EXPECT_NE(HeaderAndTrailer().find("@PJL SET KCOLORPRODUCT=PHOTO \r\n"), std::string::npos);
}

TEST_F(CalibrationTest, LoginLineForms) {
  pd.setup.sAdminFlags2.bUserLogin = 1;
  std::strcpy(pd.setup.sAdminFlags2.szUserID, "ab\"c\\");
  std::string job = HeaderAndTrailer();
  EXPECT_NE(job.find("@PJL SET KLOGINID=\"ab\\\"c\\\\\"\r\n@PJL SET KLOGINPWD=\"\"\r\n"), std::string::npos);

  // A control byte sends an empty value.
  std::strcpy(pd.setup.sAdminFlags2.szUserID, "a\r\n@PJL X");
  job = HeaderAndTrailer();
  EXPECT_NE(job.find("@PJL SET KLOGINID=\"\"\r\n"), std::string::npos);
  // The line break would otherwise end the PJL line and turn the rest of the ID into a command of
  // its own.
  EXPECT_EQ(job.find("@PJL X"), std::string::npos);

  // The USERNAME form has no password line.
  std::strcpy(pd.setup.sAdminFlags2.szUserID, "joe");
  pd.setup.sAdminFlags2.bPrompt = 1;
  pd.setup.bPolicyOverride = 1;
  job = HeaderAndTrailer();
  EXPECT_NE(job.find("@PJL SET USERNAME=\"joe\"\r\n"), std::string::npos);
  EXPECT_EQ(job.find("KLOGINPWD"), std::string::npos);

  // Print management switches the login lines off.
  pd.setup.bVqpm = 1;
  // bPrompt and bPolicyOverride are still set from above, so bVqpm alone makes the USERNAME line
  // disappear.
  EXPECT_EQ(HeaderAndTrailer().find("@PJL SET USERNAME"), std::string::npos);
}

// Both addresses are filled in for every row, so the model number alone decides which one is sent.
// Each row also checks that the other address is absent.
TEST_F(CalibrationTest, JobFinishNoticeTakesTheLongAddressOnTheLongFormSeries) {
  pd.SetModelDword(214, 0x40000);   // the notice line is offered
  pd.SetModelDword(194, 3u << 5);   // series code A 3
  pd.SetModelDword(198, 1u << 30);  // series code B is the model number
  pd.setup.bJobEmail = 1;
  pd.setup.bJobEmailPrompt = 1;
  const std::u16string shortAddress = u"short@example.org";
  // The long address has 200 + 12 = 212 characters.
  std::u16string longAddress(200, u'a');
  longAddress += u"@example.org";
  std::memcpy(pd.setup.wszJobEmail, shortAddress.c_str(), (shortAddress.size() + 1) * 2);
  std::memcpy(pd.setup.wszJobEmailExt, longAddress.c_str(), (longAddress.size() + 1) * 2);
  const std::string longLine = "@PJL SET KJOBFINISHNOTICE=\"" + std::string(200, 'a') + "@example.org\"\r\n";
  const std::string shortLine = "@PJL SET KJOBFINISHNOTICE=\"short@example.org\"\r\n";
  struct Row {
    WORD wModel;
    bool bLong;
  };
  for (const Row& row : {Row{54, true}, Row{36, true}, Row{57, true}, Row{53, false}, Row{44, false}}) {
    pd.SetModelWord(250, row.wModel);
    const std::string job = HeaderAndTrailer();
    EXPECT_NE(job.find(row.bLong ? longLine : shortLine), std::string::npos) << row.wModel;
    EXPECT_EQ(job.find(row.bLong ? shortLine : longLine), std::string::npos) << row.wModel;
  }
  // No notice byte: no line.
  pd.setup.bJobEmail = 0;
  EXPECT_EQ(HeaderAndTrailer().find("KJOBFINISHNOTICE"), std::string::npos);
}

// Values stored for the user win over the setup's ID for one job and are gone afterwards; the
// second job then falls back to the setup.
TEST_F(CalibrationTest, PerUserLoginValuesAreUsedAndDeleted) {
  SetUserValue("SOFTWARE\\Morvade Quel", u"PrinterName", u"Security Laser");
  const char* key = "SOFTWARE\\Morvade Quel\\Security Laser";
  SetUserValue(key, u"ZvUseUserLoginClient", u"1");
  SetUserValue(key, u"ZvUserLoginIDClient", u"mary");
  {
    // The older clear form of the password value.
    HKEY hKey = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_ALL_ACCESS, &hKey), ERROR_SUCCESS);
    // Stored as bytes, not as wide text: six letters and the terminator make 7.
    ASSERT_EQ(RegSetValueExA(hKey, "ZvUserLoginPassClient", 0, REG_BINARY, reinterpret_cast<const BYTE*>("secret"), 7),
              ERROR_SUCCESS);
    RegCloseKey(hKey);
  }
  pd.setup.sAdminFlags2.bUserLogin = 1;
  pd.setup.sAdminFlags2.bUserIDList = 1;
  ASSERT_TRUE(UserValueExists("ZvUserLoginIDClient"));
  const std::string job = HeaderAndTrailer();
  EXPECT_NE(job.find("@PJL SET KLOGINID=\"mary\"\r\n@PJL SET KLOGINPWD=\"secret\"\r\n"), std::string::npos);
  EXPECT_FALSE(UserValueExists("ZvUseUserLoginClient"));
  EXPECT_FALSE(UserValueExists("ZvUserLoginIDClient"));
  EXPECT_FALSE(UserValueExists("ZvUserLoginPassClient"));
  // Without the switch value the setup's ID is used again.
  std::strcpy(pd.setup.sAdminFlags2.szUserID, "setup");
  EXPECT_NE(HeaderAndTrailer().find("@PJL SET KLOGINID=\"setup\"\r\n"), std::string::npos);
}

// The code is sent as it stands or not at all, unlike the login ID, which gets escaped. A bare
// quote or a single final backslash would upset the closing quote, and a newline would end the
// line; the two backslashes of the fourth row form a complete pair and pass.
TEST_F(CalibrationTest, ManagementCodeThatWouldLeaveItsLineIsRefused) {
  pd.setup.sAdminFlags.dwFlags = 1u << 2;
  pd.SetModelDword(190, 1u << 12);
  pd.SetModelDword(198, 1u << 26);
  struct Row {
    const char* pszCode;
    bool bSent;
  } rows[] = {{"1234", true}, {"12\"3", false}, {"12\\", false}, {"12\\\\", true}, {"1\n2", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pszCode);
    // Clears the whole field, so nothing of a longer code from the row before remains behind the
    // terminator.
    std::memset(pd.setup.sAdminFlags.szManageCode, 0, sizeof pd.setup.sAdminFlags.szManageCode);
    std::strcpy(pd.setup.sAdminFlags.szManageCode, row.pszCode);
    const std::string job = HeaderAndTrailer();
    EXPECT_EQ(job.find("@PJL SET KJOBMANAGERCODE=\"" + std::string(row.pszCode) + "\"\r\n") != std::string::npos,
              row.bSent);
    if (!row.bSent) {
      // Looks for the bare keyword as well, so a refused code cannot slip through in a changed
      // form.
      EXPECT_EQ(job.find("KJOBMANAGERCODE"), std::string::npos);
    }
  }
}

// This test does not copy VQPLSW01.DLL, so loading the builder fails and exactly one error box
// appears.
TEST_F(CalibrationTest, WithoutABuilderOneBoxAndNoJob) {
  SecurityWmarkDefinition def{};
  CSecurityPkg pkg;
  EXPECT_EQ(pkg.PrintCalibrationSample(&pd, &def, 4, 1), 0);
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"VQSPXXXX.dll");
  EXPECT_EQ(shown[0].caption, u"Cannot load VQPLSW01.dll");
  // The mask 0xF0 picks the icon bits out of the box type; buttons and other flags are not
  // compared.
  EXPECT_EQ(shown[0].type & 0xF0u, static_cast<UINT>(MB_ICONERROR));
  // A printer that cannot be opened: nothing shown.
  zv::msgbox::Clear();
  // The builder is still absent, so the lack of a box shows that a printer that fails to open ends
  // the call before the builder is asked for.
  pd.name = u"No Such Printer";
  EXPECT_EQ(pkg.PrintCalibrationSample(&pd, &def, 4, 1), 0);
  EXPECT_TRUE(zv::msgbox::Shown().empty());
}

TEST_F(CalibrationTest, SampleJobCarriesHeaderPackageAndTrailer) {
  ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, u"VQPLSW01.DLL"));
  SecurityWmarkDefinition def{};
  // Seven 16-bit units, the terminator included, make 14 bytes.
  std::memcpy(def.wszName, u"Sample", 14);
  CSecurityPkg pkg;
  const size_t before = CalibrationJobs();
  ASSERT_EQ(pkg.PrintCalibrationSample(&pd, &def, 3, 2), 1);
  std::string job;
  EXPECT_EQ(CalibrationJobs(&job), before + 1);
  // The third argument lands in nContrast and the fourth in nShading; using 3 and 2 would reveal a
  // swap.
  EXPECT_EQ(pkg.CalibrationDefinition()->nContrast, 3u);
  EXPECT_EQ(pkg.CalibrationDefinition()->nShading, 2u);
  EXPECT_EQ(job.rfind("!R!SEM6;EXIT;" + kUel, 0), 0u);
  const size_t body = job.find("\x7F");
  // Searched from the end, because the same bytes could also occur inside the package.
  const size_t end = job.rfind(std::string("\xC1\x01\x00\xF8\x31\x44\x49\x42", 8));
  ASSERT_NE(body, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  EXPECT_GT(end, body + 1);  // the package lies between the opening and the trailer
  // The page origin 100, 100 as a sint16 pair (tag 0xD3), then SetPageOrigin.
  EXPECT_NE(job.find(std::string("\x74\xD3\x64\x00\x64\x00\xF8\x2A\x75", 9)), std::string::npos);
}

// The code prompt of the printer-interface library: a cancel there starts
// no document; before Windows 5 the prompt is the older library's, which
// this driver does not list, so the job goes on without one.
TEST_F(CalibrationTest, ACancelledPromptStartsNoDocumentAndOldWindowsAsksTheOlderLibrary) {
  ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, u"VQPLSW01.DLL"));
  ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_SECURITY_TEST_PROMPT_DIR, u"VQUU84RE.DLL"));
  // Kept for the clean-up at the end: the copied prompt library has to leave the driver folder
  // again.
  const std::filesystem::path prompt = zv::fs::ToHostPath(zvtest::DriverFolderFile(u"VQUU84RE.DLL"));
  SecurityWmarkDefinition def{};
  struct Row {
    const char* osVersion;
    const char* answer;
    INT result;
    int prompts;
    size_t jobs;
  };
  const Row rows[] = {
      {"10.0.19045", "2", 0, 1, 0},  // cancelled: no document, the printer closed
      {"10.0.19045", "1", 1, 1, 1},  // answered: the sample prints
      {"4.0", "2", 1, 0, 1},         // the older library is not there: no prompt
  };
  for (const Row& row : rows) {
    zv::settings::ScopedSetting version(zv::version::kSetting, row.osVersion);
    // The test's prompt library takes its answer from this variable and counts its calls in the
    // next one, which therefore goes back to 0 for each row.
    setenv("ZV_TEST_PROMPT_RESULT", row.answer, 1);
    setenv("ZV_TEST_PROMPT_CALLS", "0", 1);
    const size_t before = CalibrationJobs();
    CSecurityPkg pkg;
    EXPECT_EQ(pkg.PrintCalibrationSample(&pd, &def, 4, 1), row.result) << row.osVersion << " " << row.answer;
    EXPECT_EQ(std::atoi(std::getenv("ZV_TEST_PROMPT_CALLS")), row.prompts) << row.osVersion;
    EXPECT_EQ(CalibrationJobs(), before + row.jobs) << row.osVersion << " " << row.answer;
  }
  unsetenv("ZV_TEST_PROMPT_RESULT");
  unsetenv("ZV_TEST_PROMPT_CALLS");
  std::error_code ec;
  // Removing a file that is already gone sets no error, so the check below fails only when the
  // deletion itself fails.
  std::filesystem::remove(prompt, ec);
  EXPECT_FALSE(ec);
}

}  // namespace
