// The printer-data object's set-up and identity: binding by handle or name,
// names, driver folder, rendering side, client state, process checks, code
// page and help file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "printer_data_test_printers.h"

namespace {

using pdtest::kConnection;
using pdtest::kDriverName;
using pdtest::kLocalPrinter;

std::u16string Str(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(u"(null)"); }

std::u16string DriverFolder() { return zv::fs::SystemDirectory() + u"\\spool\\drivers\\x64\\3\\"; }

LONG RegGetDword(const char16_t* path, const char16_t* name, DWORD* value) {
  HKEY h = nullptr;
  LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &h);
  if (rc != ERROR_SUCCESS) return rc;
  DWORD cb = sizeof(*value), type = 0;
  rc = RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &cb);
  RegCloseKey(h);
  return rc;
}

class PrinterDataSetupTest : public pdtest::PrinterFixture {};

}  // namespace

// A local printer and a connection, bound by handle and by name, tell their
// names, driver folder, rendering side, client state and code
// page; the connection answers as a client.
TEST_F(PrinterDataSetupTest, BindsLocalPrinterAndConnectionByHandleAndByName) {
  struct Case {
    const char16_t* printer;
    bool byHandle;
    bool client;
  } cases[] = {
      {kLocalPrinter, false, false},
      {kLocalPrinter, true, false},
      {kConnection, false, true},
      {kConnection, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.printer) + (c.byHandle ? " by handle" : " by name"));
    HANDLE hPrinter = nullptr;
    if (c.byHandle) {
      ASSERT_TRUE(OpenPrinterW(c.printer, &hPrinter, nullptr));
    }
    {
      CPrinterData pd;
      int owner = 0;
      ASSERT_TRUE(pd.Setup(hPrinter, c.byHandle ? nullptr : c.printer, CPrinterData::kPlatformX64, true, true, &owner,
                           false));
      EXPECT_EQ(Str(pd.GetPrinterName()), c.printer);
      EXPECT_EQ(Str(pd.GetFullPrinterName()), c.printer);
      EXPECT_EQ(Str(pd.GetConnectionName()), c.printer);
      EXPECT_EQ(Str(pd.GetDriverName()), kDriverName);
      EXPECT_EQ(Str(pd.GetDriverDirectory()), DriverFolder());
      EXPECT_EQ(pd.GetPlatform(), CPrinterData::kPlatformX64);
      EXPECT_EQ(pd.GetOwnerObject(), &owner);
      EXPECT_EQ(pd.GetRenderingSide(), 0);
      EXPECT_EQ(pd.IsThisClient(), c.client);
      EXPECT_EQ(pd.HasServerName(), c.client);
      EXPECT_EQ(pd.IsLocalConnection(), !c.client);
      // The user-interface language is not known here: the code page is
      // the system's ANSI code page.
      EXPECT_EQ(pd.GetCodePage(), GetACP());
      if (c.byHandle) {
        EXPECT_EQ(pd.GetPrinterHandle(), hPrinter);
      } else {
        EXPECT_NE(pd.GetPrinterHandle(), nullptr);
      }
    }
    // The object leaves the caller's handle open.
    if (c.byHandle) {
      EXPECT_TRUE(ClosePrinter(hPrinter));
    }
  }
}

TEST_F(PrinterDataSetupTest, KeepsTheSetupFlagsAsStateBits) {
  CPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, false, nullptr, true));
  const DWORD state = pd.GetState();
  EXPECT_TRUE(state & CPrinterData::kStateAccess);
  EXPECT_FALSE(state & CPrinterData::kStateWritePermission);
  EXPECT_TRUE(state & CPrinterData::kStateLastFlag);
  EXPECT_TRUE(pd.IsNoPermission());
  EXPECT_FALSE(pd.HasWritePermission());
  // The printer was opened by name: the object opened it itself.
  EXPECT_TRUE(state & CPrinterData::kStateOwnPrinterHandle);

  CPrinterData writer;
  ASSERT_TRUE(writer.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, false, true, nullptr, false));
  EXPECT_FALSE(writer.IsNoPermission());
  EXPECT_TRUE(writer.HasWritePermission());
  EXPECT_FALSE(writer.GetState() & (CPrinterData::kStateAccess | CPrinterData::kStateLastFlag));
}

TEST_F(PrinterDataSetupTest, RefusesBindingsItCannotMake) {
  struct Case {
    const char* what;
    const char16_t* name;
    INT platform;
  } cases[] = {
      {"no handle, no name", nullptr, CPrinterData::kPlatformX64},
      {"unknown printer", u"No Such Printer", CPrinterData::kPlatformX64},
      {"single-byte platform", kLocalPrinter, 3},
      {"unknown platform", kLocalPrinter, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPrinterData setup;
    EXPECT_FALSE(setup.Setup(nullptr, c.name, c.platform, true, true, nullptr, false));
    CPrinterData jtSetup;
    EXPECT_FALSE(jtSetup.JtSetup(nullptr, c.name, c.platform, true, true, nullptr, false));
  }
}

TEST_F(PrinterDataSetupTest, PlatformOneTakesThe32BitDriverFolder) {
  CPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX86, true, true, nullptr, false));
  EXPECT_EQ(Str(pd.GetDriverDirectory()), zv::fs::SystemDirectory() + u"\\spool\\drivers\\w32x86\\2\\");
}

TEST_F(PrinterDataSetupTest, JtSetupTakesNamesFromThePrinterInformationOnly) {
  CPrinterData pd;
  ASSERT_TRUE(pd.JtSetup(nullptr, u"office laser", CPrinterData::kPlatformX64, true, true, nullptr, false));
  EXPECT_EQ(Str(pd.GetApiPrinterName()), u"office laser");
  // The printer information names it as the spooler keeps it.
  EXPECT_EQ(Str(pd.GetPrinterName()), kLocalPrinter);
  EXPECT_EQ(Str(pd.GetFullPrinterName()), kLocalPrinter);
  EXPECT_EQ(Str(pd.GetConnectionName()), u"");
  EXPECT_EQ(Str(pd.GetDriverName()), u"");
  EXPECT_EQ(Str(pd.GetDriverDirectory()), DriverFolder());
}

// A client-side rendering connection is named by the provider; its
// connection name is the server with the shared name the provider stored.
TEST_F(PrinterDataSetupTest, RenderingConnectionTakesTheProvidersSharedName) {
  const std::u16string key = u"{6D1C0B2A-7E11-4F5C-9C3E-0A1B2C3D4E5F}";
  ASSERT_TRUE(zv::spooler::AddConnection(u"CSR|host", key, kDriverName));
  const std::u16string full = u"\\\\CSR|host\\" + key;
  const std::u16string dsSpooler =
      u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\Client Side Rendering Print Provider"
      u"\\Servers\\host\\Printers\\" + key + u"\\DsSpooler";

  {
    // Without the provider's record the full name is the connection name.
    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, full.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
    EXPECT_EQ(pd.GetRenderingSide(), 1);
    EXPECT_EQ(Str(pd.GetConnectionName()), full);
  }

  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, dsSpooler.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey,
                            nullptr),
            ERROR_SUCCESS);
  const std::u16string shared = u"Floor 3 Colour";
  ASSERT_EQ(RegSetValueExW(hKey, u"printerName", 0, REG_SZ, reinterpret_cast<const BYTE*>(shared.c_str()),
                           static_cast<DWORD>((shared.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(hKey);

  CPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, full.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
  EXPECT_EQ(pd.GetRenderingSide(), 1);
  EXPECT_EQ(Str(pd.GetFullPrinterName()), full);
  EXPECT_EQ(Str(pd.GetConnectionName()), u"\\\\host\\Floor 3 Colour");

  // Per-user values kept under the connection name are found there, and
  // written there while the full name has no key of its own.
  const char16_t connectionKey[] = u"SOFTWARE\\Morvade Quel\\,,host,Floor 3 Colour";
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, connectionKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  const DWORD stored = 42;
  ASSERT_EQ(RegSetValueExW(hKey, u"JtUserData", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), 4),
            ERROR_SUCCESS);
  RegCloseKey(hKey);
  DWORD value = 0, cb = 4;
  EXPECT_TRUE(pd.GetUserReg("JtUserData", &value, &cb));
  EXPECT_EQ(value, 42u);
  value = 43;
  EXPECT_TRUE(pd.SetUserReg("JtUserData", &value, REG_DWORD, 4));
  value = 0;
  cb = 4;
  EXPECT_EQ(RegGetDword(connectionKey, u"JtUserData", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 43u);
  HKEY hFull = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, (u"SOFTWARE\\Morvade Quel\\,,CSR|host," + key).c_str(), 0, KEY_READ,
                          &hFull),
            ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers"),
            ERROR_SUCCESS);
  EXPECT_TRUE(zv::spooler::DeletePrinter(full));
}

// A user without administering rights cannot open a local printer with full
// access: the object counts as a client, which may not write printer data.
TEST_F(PrinterDataSetupTest, ProcessWithoutFullAccessIsAClient) {
  zv::spooler::SetAdministrator(false);
  CPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  EXPECT_TRUE(pd.IsThisClient());
  // The answer is kept for the object's life.
  zv::spooler::SetAdministrator(true);
  EXPECT_TRUE(pd.IsThisClient());
  CPrinterData admin;
  ASSERT_TRUE(admin.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  EXPECT_FALSE(admin.IsThisClient());
}

TEST_F(PrinterDataSetupTest, ReplacingTheHandleClosesTheOneTheObjectOpened) {
  CPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  HANDLE hOwn = pd.GetPrinterHandle();
  HANDLE hCaller = nullptr;
  ASSERT_TRUE(OpenPrinterW(kLocalPrinter, &hCaller, nullptr));
  pd.SetPrinterHandle(hCaller);
  EXPECT_EQ(pd.GetPrinterHandle(), hCaller);
  EXPECT_FALSE(pd.GetState() & CPrinterData::kStateOwnPrinterHandle);
  EXPECT_FALSE(ClosePrinter(hOwn));  // already closed by the object
  pd.SetPrinterHandle(nullptr);
  EXPECT_TRUE(ClosePrinter(hCaller));  // the caller's stays the caller's
}

// The process the object serves: its path in lower case, or for a process
// printing on behalf of another, the application with the focus window.
TEST(PrinterDataProcessTest, RecordsTheApplicationItServes) {
  struct Case {
    const char* host;
    const char* foreground;  // null: no focus window of another process
    const char16_t* path;
    const char16_t* application;
    BYTE excel;
    bool powerPoint;
  } cases[] = {
      {"C:\\Program Files\\Office\\EXCEL.EXE", nullptr, u"c:\\program files\\office\\excel.exe", u"", 1, false},
      {"C:\\Apps\\Writer.exe", nullptr, u"c:\\apps\\writer.exe", u"c:\\apps\\writer.exe", 0, false},
      {"C:\\Reader\\AcroRd32.exe", nullptr, u"c:\\reader\\acrord32.exe", u"", 0, false},
      {"C:\\Windows\\System32\\spoolsv.exe", "C:\\Office\\POWERPNT.EXE", u"c:\\office\\powerpnt.exe", u"", 0, true},
      {"C:\\Windows\\splwow64.exe", "C:\\Apps\\Notes.exe", u"c:\\apps\\notes.exe", u"c:\\apps\\notes.exe", 0, false},
      {"C:\\Windows\\System32\\spoolsv.exe", nullptr, u"c:\\windows\\system32\\spoolsv.exe",
       u"c:\\windows\\system32\\spoolsv.exe", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.host);
    zv::settings::ScopedSetting foreground(zv::process::kForegroundImageSetting, c.foreground ? c.foreground : c.host);
    CPrinterData pd;
    EXPECT_EQ(Str(pd.GetModuleFileNameOfProcess()), c.path);
    EXPECT_EQ(Str(pd.GetApplicationName()), c.application);
    EXPECT_EQ(pd.IsExcelProcess(), c.excel);
    EXPECT_EQ(pd.IsPowerPointProcess(), c.powerPoint);
  }
}

TEST(PrinterDataProcessTest, UnboundObjectHasNoIdentity) {
  CPrinterData pd;
  EXPECT_EQ(Str(pd.GetPrinterName()), u"");
  EXPECT_EQ(Str(pd.GetFullPrinterName()), u"");
  EXPECT_EQ(pd.GetPrinterHandle(), nullptr);
  EXPECT_EQ(pd.GetPlatform(), 0);
  EXPECT_FALSE(pd.IsClusterPrinter());  // this machine is no cluster node
  EXPECT_EQ(pd.GetRenderingSide(), -1);  // nothing to read the name from
  pd.SetDialogMode(3);
  EXPECT_EQ(pd.GetDialogMode(), 3);
}

namespace {

// A printer-data object whose user-interface language, setup record and
// model header a test chooses (they come from other parts of the object).
class CLanguagePrinterData : public CPrinterData {
 public:
  WORD wLanguage = 9;
  PRINTER_SETUP* pSetup = nullptr;
  bool bModel = false;
  WORD GetLanguageId() override { return wLanguage; }
  PRINTER_SETUP* GetPrinterSetup() override { return pSetup; }
  ModelDataRecord* GetModelHeader() override { return bModel ? GetMDRecord(MD_SECTION_HEADER, 0) : nullptr; }
};

}  // namespace

TEST(PrinterDataCodePageTest, FollowsTheLanguageAndItsOverride) {
  struct Case {
    WORD uiLanguage;
    bool overrideOn;
    WORD overrideLanguage;
    UINT codePage;
    bool overrideAfter;
  } cases[] = {
      {0x0403, false, 0, 1252, false},     // Catalan
      {0x0411, false, 0, 932, false},      // Japanese
      {192, false, 0, 936, false},         // Simplified Chinese
      {0x0427, false, 0, 1257, false},     // Lithuanian
      {0x0409, true, 0x0412, 949, true},   // English, overridden by Korean
      {0x0411, true, 0x0409, 932, false},  // Japanese may not be overridden: switched off
      {0x0405, true, 0x0419, 1251, true},  // Czech, overridden by Russian
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uiLanguage);
    PRINTER_SETUP setup{};
    setup.bUserSetChange = c.overrideOn ? 1 : 0;
    setup.dwUserLangID = c.overrideLanguage;
    CLanguagePrinterData pd;
    pd.wLanguage = c.uiLanguage;
    pd.pSetup = &setup;
    EXPECT_EQ(pd.GetCodePage(), c.codePage);
    EXPECT_EQ(setup.bUserSetChange != 0, c.overrideAfter);
  }

  for (UINT acp : {1252u, 932u}) {
    zv::settings::ScopedSetting ansi("AnsiCodePage", std::to_string(acp));
    CLanguagePrinterData pd;
    pd.wLanguage = 0x0436;  // Afrikaans: not in the table
    EXPECT_EQ(pd.GetCodePage(), acp);
    pd.wLanguage = 0x0409;
    EXPECT_EQ(pd.GetCodePage(), 1252u);  // no setup record: no override
  }
}

namespace {

std::vector<BYTE> ModelWithHelpFiles(DWORD helpWord, DWORD brandWord,
                                     const std::vector<std::pair<std::u16string, WORD>>& helpFiles) {
  std::vector<BYTE> image;
  auto append = [&image](WORD section, WORD index, DWORD length) {
    size_t at = image.size();
    image.resize(at + length, 0);
    const ModelDataRecord header{section, index, length, MD_SIGNATURE};
    std::memcpy(&image[at], &header, sizeof(header));
    return at;
  };
  size_t header = append(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
  std::memcpy(&image[header + 194], &brandWord, 4);
  std::memcpy(&image[header + 198], &helpWord, 4);
  for (size_t i = 0; i < helpFiles.size(); ++i) {
    size_t at = append(20, static_cast<WORD>(i), 80);
    const std::u16string& name = helpFiles[i].first;
    std::memcpy(&image[at + 12], name.data(), std::min<size_t>(name.size(), 32) * 2);
    std::memcpy(&image[at + 76], &helpFiles[i].second, 2);
  }
  return image;
}

void PutDriverFile(const std::u16string& name) {
  zv::spooler::DriverDirectory();  // made when missing
  std::u16string path = DriverFolder() + name;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

}  // namespace

TEST_F(PrinterDataSetupTest, ChoosesTheHelpFileOfTheLanguage) {
  const std::vector<std::pair<std::u16string, WORD>> files = {
      {u"VQHLPDE01.chm", 1031}, {u"VQHLPJA07.chm", 1041}, {u"VQHLPEN03.chm", 1033}, {u"VQHLPFR01.hlp", 1036}};
  struct Case {
    const char* what;
    DWORD helpWord;
    DWORD brandWord;
    WORD language;
    const char16_t* presentFile;  // placed in the driver folder
    bool selected;
    const char16_t* help;
  } cases[] = {
      {"no help support, brand 1", 0, 1u << 5, 17, nullptr, false, u"VQJTGEN.HLP"},
      {"no help support, brand 2", 0, 2u << 5, 17, nullptr, false, u"VQGEN.HLP"},
      {"Japanese file present", 1, 0, 17, u"VQHLPJA84.CHM", true, u"VQHLPJA84.CHM"},
      {"Japanese file missing", 1, 0, 17, nullptr, true, u"VQHLPEN84.CHM"},
      {"German file present", 1, 0, 7, u"VQHLPDE01.chm", true, u"VQHLPDE01.chm"},
      {"unlisted language", 1, 0, 21, nullptr, true, u"VQHLPEN84.CHM"},
      {"French file missing", 1, 0, 12, nullptr, true, u"VQHLPEN84.CHM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CLanguagePrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    std::vector<BYTE> image = ModelWithHelpFiles(c.helpWord, c.brandWord, files);
    ASSERT_TRUE(pd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
    pd.bModel = true;
    if (c.presentFile) PutDriverFile(c.presentFile);
    EXPECT_EQ(pd.SelectHelpFile(c.language), c.selected);
    pd.wLanguage = c.language;
    EXPECT_EQ(Str(pd.GetHelpFileName()), c.help);
    if (c.presentFile) DeleteFileW((DriverFolder() + c.presentFile).c_str());
  }
}

TEST_F(PrinterDataSetupTest, HelpFileWithoutModelOrCompiledNameIsTheGenericOne) {
  CLanguagePrinterData pd;
  EXPECT_FALSE(pd.SelectHelpFile(9));
  EXPECT_EQ(Str(pd.GetHelpFileName()), u"VQJTGEN.HLP");

  // A Japanese record whose file is not compiled help ends the choice.
  std::vector<BYTE> image = ModelWithHelpFiles(1, 2u << 5, {{u"VQHLPJA.HLP", 1041}, {u"VQHLPEN03.chm", 1033}});
  ASSERT_TRUE(pd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
  pd.bModel = true;
  EXPECT_FALSE(pd.SelectHelpFile(17));
}

TEST_F(PrinterDataSetupTest, HelpFileFollowsTheSetupLanguageOverride) {
  PRINTER_SETUP setup{};
  setup.bUserSetChange = 1;
  setup.dwUserLangID = 0x0407;  // German
  CLanguagePrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  std::vector<BYTE> image = ModelWithHelpFiles(1, 0, {{u"VQHLPDE01.chm", 1031}, {u"VQHLPEN03.chm", 1033}});
  ASSERT_TRUE(pd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
  pd.bModel = true;
  pd.pSetup = &setup;
  PutDriverFile(u"VQHLPDE01.chm");
  EXPECT_EQ(Str(pd.GetHelpFileName()), u"VQHLPDE01.chm");
  // The path is the driver folder and that file, as ANSI text.
  char szPath[260] = {};
  ASSERT_TRUE(pd.GetHelpFilePath(szPath, sizeof szPath));
  EXPECT_EQ(zv::Utf8ToUtf16(szPath), DriverFolder() + u"VQHLPDE01.chm");
  // A buffer one byte short of the path and its end takes nothing.
  const DWORD cbNeeded = static_cast<DWORD>(std::strlen(szPath) + 1);
  EXPECT_FALSE(pd.GetHelpFilePath(szPath, cbNeeded - 1));
  EXPECT_EQ(szPath[0], '\0');
  EXPECT_TRUE(pd.GetHelpFilePath(szPath, cbNeeded));
  setup.bUserSetChange = 0;
  EXPECT_EQ(Str(pd.GetHelpFileName()), u"VQHLPEN84.CHM");
  // The English file of the UI language when the German one is not wanted.
  ASSERT_TRUE(pd.GetHelpFilePath(szPath, sizeof szPath));
  EXPECT_EQ(zv::Utf8ToUtf16(szPath), DriverFolder() + u"VQHLPEN84.CHM");
  DeleteFileW((DriverFolder() + u"VQHLPDE01.chm").c_str());
}
