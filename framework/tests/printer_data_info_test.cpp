// Printer, driver and system information of the printer-data object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "printer_data_test_printers.h"

namespace {

using pdtest::kConnection;
using pdtest::kDriverName;
using pdtest::kLocalPrinter;

std::u16string Str(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(u"(null)"); }

class PrinterDataInfoTest : public pdtest::PrinterFixture {
 protected:
  void Bind(CPrinterData& pd, const char16_t* printer) {
    ASSERT_TRUE(pd.Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
};

}  // namespace

// Printer and driver information is read once and kept.
TEST_F(PrinterDataInfoTest, PrinterAndDriverInformationIsReadOnceAndKept) {
  CPrinterData pd;
  Bind(pd, kLocalPrinter);

  const auto* pInfo2 = reinterpret_cast<const PRINTER_INFO_2W*>(pd.GetPrinterInfoW(2));
  ASSERT_NE(pInfo2, nullptr);
  EXPECT_EQ(Str(pInfo2->pPrinterName), kLocalPrinter);
  EXPECT_EQ(Str(pInfo2->pPortName), u"LPT1:");
  const auto* pDriver3 = reinterpret_cast<const DRIVER_INFO_3W*>(pd.GetDriverInfoW(3));
  ASSERT_NE(pDriver3, nullptr);
  EXPECT_EQ(Str(pDriver3->pName), kDriverName);

  // Changed after the first read, the printer still answers from the kept
  // information.
  std::vector<BYTE> update(pInfo2 ? sizeof(PRINTER_INFO_2W) : 0);
  std::memcpy(update.data(), pInfo2, update.size());
  auto* pUpdate = reinterpret_cast<PRINTER_INFO_2W*>(update.data());
  char16_t comment[] = u"moved to floor 3";
  pUpdate->pComment = comment;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(kLocalPrinter, &h, &admin));
  ASSERT_TRUE(SetPrinterW(h, 2, update.data(), 0));
  ClosePrinter(h);

  EXPECT_EQ(pd.GetPrinterInfoW(2), reinterpret_cast<const BYTE*>(pInfo2));
  EXPECT_NE(Str(pInfo2->pComment), comment);
  EXPECT_EQ(pd.GetDriverInfoW(3), reinterpret_cast<const BYTE*>(pDriver3));
  CPrinterData fresh;
  Bind(fresh, kLocalPrinter);
  EXPECT_EQ(Str(reinterpret_cast<const PRINTER_INFO_2W*>(fresh.GetPrinterInfoW(2))->pComment), comment);

  // Levels that are not kept.
  EXPECT_EQ(pd.GetPrinterInfoW(3), nullptr);
  EXPECT_EQ(pd.GetPrinterInfoW(1), nullptr);
  EXPECT_EQ(pd.GetDriverInfoW(0), nullptr);
  EXPECT_EQ(pd.GetDriverInfoW(4), nullptr);
}

TEST_F(PrinterDataInfoTest, ReadsThroughTheSpoolerInTwoSteps) {
  CPrinterData pd;
  Bind(pd, kConnection);
  DWORD needed = 0;
  EXPECT_FALSE(pd.GetPrinterInfo(4, nullptr, 0, &needed));
  ASSERT_GE(needed, sizeof(PRINTER_INFO_4W));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(pd.GetPrinterInfo(4, buffer.data(), needed, &needed));
  const auto* pInfo4 = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  EXPECT_EQ(Str(pInfo4->pPrinterName), kConnection);
  EXPECT_EQ(Str(pInfo4->pServerName), u"\\\\srv");

  needed = 0;
  EXPECT_FALSE(pd.GetDriverInfo(1, nullptr, 0, &needed));
  buffer.assign(needed, 0);
  ASSERT_TRUE(pd.GetDriverInfo(1, buffer.data(), needed, &needed));
  EXPECT_EQ(Str(reinterpret_cast<const DRIVER_INFO_1W*>(buffer.data())->pName), kDriverName);

  // Without a printer to open nothing is asked.
  CPrinterData unbound;
  needed = 0;
  EXPECT_FALSE(unbound.GetPrinterInfo(4, nullptr, 0, &needed));
  EXPECT_EQ(unbound.GetPrinterInfoW(4), nullptr);
  EXPECT_EQ(unbound.GetDriverInfoW(1), nullptr);
}

TEST_F(PrinterDataInfoTest, FullAccessHandleOnlyForAdministrators) {
  CPrinterData pd;
  Bind(pd, kLocalPrinter);
  HANDLE hOwn = pd.GetOwnHandle();
  ASSERT_NE(hOwn, nullptr);
  EXPECT_NE(hOwn, pd.GetPrinterHandle());
  EXPECT_EQ(pd.GetOwnHandle(), hOwn);

  zv::spooler::SetAdministrator(false);
  CPrinterData user;
  Bind(user, kLocalPrinter);
  EXPECT_EQ(user.GetOwnHandle(), nullptr);
  EXPECT_EQ(user.GetOwnHandle(), nullptr);
  // Granted later, it is tried again.
  zv::spooler::SetAdministrator(true);
  EXPECT_NE(user.GetOwnHandle(), nullptr);

  CPrinterData client;
  Bind(client, kConnection);
  EXPECT_EQ(client.GetOwnHandle(), nullptr);
}

TEST_F(PrinterDataInfoTest, RegistryFormOfPrinterNamesFollowsThePort) {
  ASSERT_TRUE(zv::spooler::AddConnection(u"srv", u"Office", kDriverName));                   // port \\srv\Office
  ASSERT_TRUE(zv::spooler::AddConnection(u"srv", u"Lab", kDriverName, u"IP_10.0.0.5"));      // TCP/IP port
  ASSERT_TRUE(zv::spooler::AddConnection(u"web", u"Hall", kDriverName, u"http://web/Hall"));  // web port
  struct Case {
    const char16_t* name;
    const char16_t* regName;
  } cases[] = {
      {u"\\\\srv\\Office", u",,srv,Office"},
      {u"\\\\srv\\Lab", u"\\\\srv\\Lab"},
      {u"\\\\web\\Hall", u",,web,Hall"},
      {u"Office Laser", u"Office Laser"},
      {u"\\\\nobody\\Nothing", u"\\\\nobody\\Nothing"},  // no port found
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.name));
    CPrinterData pd;  // nothing cached
    WCHAR name[MAX_PATH] = {};
    zv::StrCopy(name, MAX_PATH, c.name);
    EXPECT_EQ(pd.ConvertPrinterNameToRegPrinterName(name), name);
    EXPECT_EQ(Str(name), c.regName);

    char narrow[MAX_PATH] = {};
    std::string source = zv::Utf16ToUtf8(c.name);
    std::memcpy(narrow, source.c_str(), source.size() + 1);
    EXPECT_EQ(pd.ConvertPrinterNameToRegPrinterNameA(narrow), narrow);
    EXPECT_EQ(std::string(narrow), zv::Utf16ToUtf8(c.regName));
  }

  // The port found is kept for that name: the conversion still works when
  // the printer can no longer be opened.
  CPrinterData pd;
  WCHAR name[MAX_PATH] = u"\\\\srv\\Office";
  pd.ConvertPrinterNameToRegPrinterName(name);
  ASSERT_TRUE(zv::spooler::DeletePrinter(std::u16string_view(u"\\\\srv\\Office")));
  zv::StrCopy(name, MAX_PATH, u"\\\\srv\\Office");
  pd.ConvertPrinterNameToRegPrinterName(name);
  EXPECT_EQ(Str(name), u",,srv,Office");

  EXPECT_TRUE(zv::spooler::DeletePrinter(std::u16string_view(u"\\\\srv\\Lab")));
  EXPECT_TRUE(zv::spooler::DeletePrinter(std::u16string_view(u"\\\\web\\Hall")));
}

TEST_F(PrinterDataInfoTest, DriverInstalledMarker) {
  CPrinterData pd;
  Bind(pd, kLocalPrinter);
  EXPECT_FALSE(pd.VerifyDriverInstalled());
  for (DWORD value : {0u, 1u, 2u}) {
    ASSERT_TRUE(pd.SetPrinterRegData("Installed", REG_DWORD, &value, 4));
    EXPECT_EQ(pd.VerifyDriverInstalled(), value != 0) << value;
  }
}

namespace {

void PutFile(const std::u16string& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

bool FileExists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

TEST_F(PrinterDataInfoTest, RemovesTheModelsStaleBitmaps) {
  const std::u16string folder = zv::spooler::DriverDirectory() + u"\\";
  const std::vector<std::u16string> stale = {u"AB-123.bmp", u"AB-1234x.BMP", u"ab-123 old.bmp"};
  const std::vector<std::u16string> kept = {u"AB-12.bmp", u"CD-5678.bmp", u"AB-1234.txt"};

  struct Case {
    const char16_t* driver;
    bool removes;
  } cases[] = {
      {kDriverName, true},            // "Morvade " + "AB-123" + "4 DN"
      {u"Morvade", false},            // no model part
      {u"Morvade *", false},          // a wildcard would widen the match
      {u"Morvade ..\u015C3\u015CA", false},  // low bytes "..\\3\\A": a path, not a name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.driver));
    for (const auto& f : stale) PutFile(folder + f);
    for (const auto& f : kept) PutFile(folder + f);
    if (c.driver != kDriverName) {
      ASSERT_TRUE(zv::spooler::AddPrinterDriver(c.driver, u"VQUC84RE.DLL", u"X.XML", u"VQUU84RE.DLL", {}));
    }
    ASSERT_TRUE(zv::spooler::AddPrinter(u"Bitmap Test", c.driver, u"LPT1:"));
    {
      CPrinterData pd;
      Bind(pd, u"Bitmap Test");
      pd.RemoveBitmap_31();
    }
    for (const auto& f : stale) EXPECT_EQ(FileExists(folder + f), !c.removes) << zv::Utf16ToUtf8(f);
    for (const auto& f : kept) EXPECT_TRUE(FileExists(folder + f)) << zv::Utf16ToUtf8(f);
    zv::spooler::DeletePrinter(std::u16string_view(u"Bitmap Test"));
  }
  for (const auto& f : stale) DeleteFileW((folder + f).c_str());
  for (const auto& f : kept) DeleteFileW((folder + f).c_str());
}

TEST(PrinterDataSystemTest, WindowsVersionTests) {
  struct Case {
    const char* version;
    bool vista, win7, win8, win10;
  } cases[] = {
      {"5.1.2600", false, false, false, false}, {"6.0.6002", true, false, false, false},
      {"6.1.7601", true, true, false, false},   {"6.2.9200", true, true, true, false},
      {"6.3.9600", true, true, true, false},    {"10.0.19045", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    zv::settings::ScopedSetting version(zv::version::kSetting, c.version);
    CPrinterData pd;
    EXPECT_EQ(pd.IsWinVistaOrLater(), c.vista);
    EXPECT_EQ(pd.IsWin7OrLater(), c.win7);
    EXPECT_EQ(pd.IsWin8OrLater(), c.win8);
    EXPECT_EQ(pd.IsWin10OrLater(), c.win10);
  }
}

TEST(PrinterDataSystemTest, ScreenResolutionAndSize) {
  struct Case {
    const char* dpi;
    bool medium, high;
  } cases[] = {
      {"96", false, false}, {"119", false, false}, {"120", true, false},
      {"143", true, false}, {"144", false, true},  {"192", false, true},
  };
  CPrinterData pd;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    zv::settings::ScopedSetting dpi(zv::screen::kDpiSetting, c.dpi);
    EXPECT_EQ(pd.IsMediumDpiScreen(), c.medium);
    EXPECT_EQ(pd.IsHighDpiScreen(), c.high);
  }
  EXPECT_EQ(pd.GetScreenWidth(), 1920);
  EXPECT_EQ(pd.GetScreenHeight(), 1080);
  zv::settings::ScopedSetting width(zv::screen::kWidthSetting, "2560");
  zv::settings::ScopedSetting height(zv::screen::kHeightSetting, "1440");
  EXPECT_EQ(pd.GetScreenWidth(), 2560);
  EXPECT_EQ(pd.GetScreenHeight(), 1440);

  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right, 2560);
  HDC hdc = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), 96);
  EXPECT_EQ(ReleaseDC(nullptr, hdc), 1);
}

namespace {

class CFontRulePrinterData : public CPrinterData {
 public:
  WORD wLanguage = 9;
  WORD GetLanguageId() override { return wLanguage; }
  ModelDataRecord* GetModelHeader() override { return GetMDRecord(MD_SECTION_HEADER, 0); }
};

}  // namespace

TEST(PrinterDataSystemTest, ModelFontFileRule) {
  struct Case {
    bool model;
    DWORD word194;
    WORD language;
    bool allowed;
  } cases[] = {
      {false, 0, 17, false},
      {true, 0, 9, true},
      {true, 1u << 20, 9, false},
      {true, 1u << 20, 0x0411, true},
      {true, 1u << 19, 9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word194);
    CFontRulePrinterData pd;
    pd.wLanguage = c.language;
    if (c.model) {
      std::vector<BYTE> image(MD_MODEL_HEADER_SIZE, 0);
      const ModelDataRecord header{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
      std::memcpy(image.data(), &header, sizeof(header));
      std::memcpy(&image[194], &c.word194, 4);
      ASSERT_TRUE(pd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
    }
    EXPECT_EQ(pd.IsModelFontFileAllowed(), c.allowed);
  }
}
