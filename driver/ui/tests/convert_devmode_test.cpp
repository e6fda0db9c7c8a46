// DrvConvertDevMode in every mode and DevQueryPrintEx, on a printer of the
// spooler stand-in, with a printer-data object whose model and current
// DEVMODE the test gives: the buffer-size protocol, every failure row, and
// the check of a stored factory default.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"
#include "ui/convert_devmode.h"
#include "ui/entry_points.h"
#include "ui/first_install.h"
#include "ui/process_state.h"

namespace {

using mdtest::ModelImage;

constexpr SHORT kCurrentPaper = 9;   // the object's current DEVMODE
constexpr SHORT kFactoryPaper = 77;  // the stored factory default

// The model: a header and two paper sizes.
ModelImage MakeModel() {
  ModelImage m;
  m.AddHeader();
  for (WORD i = 0; i < 2; ++i) {
    const size_t at = m.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE);
    m.Put<WORD>(at + 16, static_cast<WORD>(i == 0 ? 9 : 1));
  }
  return m;
}

// The object the conversion makes: the test's model and current DEVMODE.
class ConvertPd : public mdtest::CTestPrinterData {
 public:
  static inline WORD language = 0x0409;
  static inline int made = 0;
  ConvertPd() {
    ++made;
    wLanguage = language;
    ModelImage image = MakeModel();
    SetModelDataForTest(image.Bytes().data(), image.Size());
    std::vector<BYTE> dm = mdtest::MakeDevMode(kCurrentPaper);
    SetCurrentDevModeWForTest(dm.data(), dm.size());
  }
  bool InstallStdModules() override { return true; }
  bool UpgradeDefaultDevMode() override { return true; }
  bool VerifyPrinterSetup() override { return true; }
  bool SavePrinterSetup() override { return true; }
  bool ProfileSaveDefaultDevMode(INT) override { return true; }
};

CPrinterData* MakeConvertPd() { return new ConvertPd(); }
CPrinterData* MakeNothing() { return nullptr; }

std::vector<BYTE> FactoryDefault() {
  std::vector<BYTE> dm = mdtest::MakeDevMode(kFactoryPaper);
  reinterpret_cast<DEVMODEW*>(dm.data())->dmTTOption = 3;
  return dm;
}

class ConvertDevModeTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    ASSERT_TRUE(zv::ui::LibraryMain(nullptr, DLL_PROCESS_ATTACH, nullptr));
    zv::ui::SetPrinterDataFactoryForTest(MakeConvertPd);
    ConvertPd::language = 0x0409;
    ConvertPd::made = 0;
    const DWORD one = 1;
    StoreValue(u"UMDriverInstalled", REG_DWORD, &one, sizeof one);
  }
  void TearDown() override {
    zv::ui::SetPrinterDataFactoryForTest(nullptr);
    zv::ui::LibraryMain(nullptr, DLL_PROCESS_DETACH, nullptr);
    PrinterFixture::TearDown();
  }
  static void StoreValue(const char16_t* name, DWORD type, const void* data, DWORD cb) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(pdtest::kLocalPrinter, &h, &full));
    ASSERT_EQ(SetPrinterDataW(h, name, type, static_cast<const BYTE*>(data), cb), static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(h);
  }
  static void DeleteValue(const char16_t* name) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(pdtest::kLocalPrinter, &h, &full));
    DeletePrinterDataW(h, name);
    ClosePrinter(h);
  }
  static BOOL Convert(DEVMODEW* in, DEVMODEW* out, LONG* cb, DWORD mode) {
    WCHAR name[64] = {};
    std::memcpy(name, pdtest::kLocalPrinter, sizeof(pdtest::kLocalPrinter));
    return zv::ui::ConvertDevMode(name, in, out, cb, mode);
  }
  static const DEVMODEW* Dm(const std::vector<BYTE>& b) { return reinterpret_cast<const DEVMODEW*>(b.data()); }
};

TEST_F(ConvertDevModeTest, EveryFailureRow) {
  constexpr DWORD kUntouched = 0xDEAD;
  std::vector<BYTE> out(kDevModeWSize, 0);
  auto* pOut = reinterpret_cast<DEVMODEW*>(out.data());
  std::vector<BYTE> shortHeader = out;
  reinterpret_cast<DEVMODEW*>(shortHeader.data())->dmSize = kDevModeWPublicSize;  // dmDriverExtra 0
  struct Case {
    const char* what;
    DWORD mode;
    bool noSize;
    bool noOutput;
    LONG size;
    const std::vector<BYTE>* outBytes;
    LONG sizeAfter;  // -1: not written
    DWORD error;
  };
  std::vector<BYTE> good = mdtest::MakeDevMode();
  const Case cases[] = {
      {"convert without size pointer", CDM_CONVERT, true, false, 0, &good, -1, ERROR_INVALID_PARAMETER},
      {"convert351 without size pointer", CDM_CONVERT351, true, false, 0, &good, -1, ERROR_INVALID_PARAMETER},
      {"default without size pointer", CDM_DRIVER_DEFAULT, true, false, 0, &good, -1, ERROR_INVALID_PARAMETER},
      {"mode 8 without size pointer", 8, true, false, 0, &good, -1, ERROR_INVALID_PARAMETER},
      {"convert without output", CDM_CONVERT, false, true, 10392, &good, 10392, ERROR_INSUFFICIENT_BUFFER},
      {"convert below 10392", CDM_CONVERT, false, false, 10391, &good, 10392, ERROR_INSUFFICIENT_BUFFER},
      {"convert, output header 220 + 0", CDM_CONVERT, false, false, 20000, &shortHeader, 10392,
       ERROR_INSUFFICIENT_BUFFER},
      {"convert351 with size 0", CDM_CONVERT351, false, false, 0, &good, 10392, ERROR_INSUFFICIENT_BUFFER},
      {"convert351 without output", CDM_CONVERT351, false, true, 10392, &good, 10392, ERROR_INSUFFICIENT_BUFFER},
      {"default without output", CDM_DRIVER_DEFAULT, false, true, 10392, &good, 10392, ERROR_INSUFFICIENT_BUFFER},
      {"default below 10392", CDM_DRIVER_DEFAULT, false, false, 0, &good, 10392, ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    out = *c.outBytes;
    LONG cb = c.size;
    SetLastError(kUntouched);
    EXPECT_FALSE(Convert(reinterpret_cast<DEVMODEW*>(good.data()), c.noOutput ? nullptr : pOut,
                         c.noSize ? nullptr : &cb, c.mode));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(cb, c.sizeAfter < 0 ? c.size : c.sizeAfter);
  }

  // The conversion's own code: no input is ERROR_INVALID_PARAMETER.
  out = good;
  LONG cb = kDevModeWSize;
  EXPECT_FALSE(Convert(nullptr, pOut, &cb, CDM_CONVERT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // No printer-data object: FALSE, the last error left as it was.
  zv::ui::SetPrinterDataFactoryForTest(MakeNothing);
  for (DWORD mode : {CDM_CONVERT, CDM_CONVERT351, CDM_DRIVER_DEFAULT}) {
    out = good;
    cb = kDevModeWSize;
    SetLastError(kUntouched);
    EXPECT_FALSE(Convert(reinterpret_cast<DEVMODEW*>(good.data()), pOut, &cb, mode)) << mode;
    EXPECT_EQ(GetLastError(), kUntouched) << mode;
  }
}

TEST_F(ConvertDevModeTest, AnotherModeAnswersTrueAndTouchesNothing) {
  std::vector<BYTE> out(kDevModeWSize, 0x5A);
  LONG cb = 3;
  SetLastError(0xDEAD);
  EXPECT_TRUE(Convert(nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &cb, 8));
  EXPECT_EQ(GetLastError(), 0xDEADu);
  EXPECT_EQ(cb, 3);
  EXPECT_EQ(out, std::vector<BYTE>(kDevModeWSize, 0x5A));
  EXPECT_EQ(ConvertPd::made, 0);
}

TEST_F(ConvertDevModeTest, ASoundFactoryDefaultIsHandedOutWithTheTrueTypeRule) {
  const std::vector<BYTE> factory = FactoryDefault();
  StoreValue(u"ZVP_0000_Default DevMode", REG_BINARY, factory.data(), static_cast<DWORD>(factory.size()));
  const struct {
    WORD language;
    SHORT ttOption;
  } cases[] = {{0x0409, DMTT_DOWNLOAD}, {0x0411, DMTT_BITMAP}, {0x0012, DMTT_BITMAP}, {0x00C0, DMTT_BITMAP},
               {0x00C1, DMTT_BITMAP}, {0x0407, DMTT_DOWNLOAD}, {0x11C2, DMTT_DOWNLOAD}};
  for (const auto& c : cases) {
    ConvertPd::language = c.language;
    std::vector<BYTE> out(kDevModeWSize + 8, 0xEE);
    LONG cb = static_cast<LONG>(out.size());
    SetLastError(0xDEAD);
    ASSERT_TRUE(Convert(nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &cb, CDM_DRIVER_DEFAULT)) << c.language;
    EXPECT_EQ(GetLastError(), 0u);
    std::vector<BYTE> expected = factory;
    reinterpret_cast<DEVMODEW*>(expected.data())->dmTTOption = c.ttOption;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin())) << std::hex << c.language;
    EXPECT_EQ(out[kDevModeWSize], 0xEE) << "nothing past 10392 bytes";
  }
}

TEST_F(ConvertDevModeTest, AFactoryDefaultThatFailsTheCheckIsNotUsed) {
  struct Case {
    const char* what;
    void (*change)(std::vector<BYTE>&);
  };
  auto put = [](std::vector<BYTE>& b, size_t at, const auto& v) { std::memcpy(b.data() + at, &v, sizeof v); };
  (void)put;
  const Case cases[] = {
      {"one byte short", [](std::vector<BYTE>& b) { b.pop_back(); }},
      {"one byte long", [](std::vector<BYTE>& b) { b.push_back(0); }},
      {"dmSize 212, the rest private",
       [](std::vector<BYTE>& b) {
         auto* d = reinterpret_cast<DEVMODEW*>(b.data());
         d->dmSize = 212;
         d->dmDriverExtra = 10180;
       }},
      {"dmDriverExtra 9216", [](std::vector<BYTE>& b) { reinterpret_cast<DEVMODEW*>(b.data())->dmDriverExtra = 9216; }},
      {"dmSize below its own fields", [](std::vector<BYTE>& b) { reinterpret_cast<DEVMODEW*>(b.data())->dmSize = 8; }},
      {"a block without its signature", [](std::vector<BYTE>& b) { b[kDevModeWPublicSize] ^= 0xFF; }},
      {"a block running past the area",
       [](std::vector<BYTE>& b) {
         const DWORD size = kPrivateAreaSize + 16;
         std::memcpy(b.data() + kDevModeWPublicSize + 12, &size, sizeof size);
       }},
      {"a block smaller than its header",
       [](std::vector<BYTE>& b) {
         const DWORD size = 8;
         std::memcpy(b.data() + kDevModeWPublicSize + 12, &size, sizeof size);
       }},
      {"the main block cut below its fixed size",
       [](std::vector<BYTE>& b) {
         const DWORD size = 1024;
         std::memcpy(b.data() + kDevModeWPublicSize + 12, &size, sizeof size);
       }},
      {"bytes after the last block", [](std::vector<BYTE>& b) { b[kDevModeWPublicSize + kMainBlockSize + 40] = 1; }},
      {"no main block",
       [](std::vector<BYTE>& b) {
         const WORD id = 20000;
         std::memcpy(b.data() + kDevModeWPublicSize + 4, &id, sizeof id);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> factory = FactoryDefault();
    c.change(factory);
    EXPECT_FALSE(zv::ui::IsFactoryDefaultUsable(factory.data(), static_cast<DWORD>(factory.size())));
    DeleteValue(u"ZVP_0000_Default DevMode");
    StoreValue(u"ZVP_0000_Default DevMode", REG_BINARY, factory.data(), static_cast<DWORD>(factory.size()));
    std::vector<BYTE> out(kDevModeWSize, 0);
    LONG cb = kDevModeWSize;
    SetLastError(0xDEAD);
    ASSERT_TRUE(Convert(nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &cb, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(GetLastError(), 0u);
    // The object's DEVMODE instead of the stored bytes.
    EXPECT_EQ(Dm(out)->dmSize, kDevModeWPublicSize);
    EXPECT_EQ(Dm(out)->dmDriverExtra, kPrivateAreaSize);
    EXPECT_EQ(Dm(out)->dmPaperSize, kCurrentPaper);
  }
  EXPECT_TRUE(zv::ui::IsFactoryDefaultUsable(FactoryDefault().data(), kDevModeWSize));
}

TEST_F(ConvertDevModeTest, WithoutAFactoryDefaultTheObjectsDevModeIsWritten) {
  std::vector<BYTE> out(kDevModeWSize, 0);
  LONG cb = kDevModeWSize;
  SetLastError(0xDEAD);
  ASSERT_TRUE(Convert(nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &cb, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(cb, static_cast<LONG>(kDevModeWSize));
  EXPECT_EQ(Dm(out)->dmPaperSize, kCurrentPaper);
  EXPECT_EQ(Dm(out)->dmSize + Dm(out)->dmDriverExtra, kDevModeWSize);
}

TEST_F(ConvertDevModeTest, ConvertAndConvert351MergeIntoTheOutput) {
  // The output holds the driver default, as the spooler fills it.
  std::vector<BYTE> out(kDevModeWSize, 0);
  LONG cb = kDevModeWSize;
  ASSERT_TRUE(Convert(nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &cb, CDM_DRIVER_DEFAULT));
  // An input of the public part alone, in a buffer of exactly its size.
  std::vector<BYTE> in(kDevModeWPublicSize, 0);
  auto* pIn = reinterpret_cast<DEVMODEW*>(in.data());
  pIn->dmSpecVersion = 0x401;
  pIn->dmSize = kDevModeWPublicSize;
  pIn->dmFields = DM_ORIENTATION;
  pIn->dmOrientation = DMORIENT_LANDSCAPE;
  cb = kDevModeWSize;
  SetLastError(0xDEAD);
  EXPECT_TRUE(Convert(pIn, reinterpret_cast<DEVMODEW*>(out.data()), &cb, CDM_CONVERT));
  EXPECT_EQ(cb, static_cast<LONG>(kDevModeWSize));
  EXPECT_EQ(Dm(out)->dmSize + Dm(out)->dmDriverExtra, kDevModeWSize);

  std::vector<BYTE> out351(kDevModeWSize, 0);
  cb = kDevModeWSize;
  EXPECT_TRUE(Convert(pIn, reinterpret_cast<DEVMODEW*>(out351.data()), &cb, CDM_CONVERT351));
  EXPECT_EQ(Dm(out351)->dmSize + Dm(out351)->dmDriverExtra, kDevModeWSize);
}

TEST_F(ConvertDevModeTest, TheInstallCheckRunsTheFirstInstallOnce) {
  DeleteValue(u"UMDriverInstalled");
  std::vector<BYTE> out(kDevModeWSize, 0);
  LONG cb = kDevModeWSize;
  ASSERT_TRUE(Convert(nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &cb, CDM_DRIVER_DEFAULT));
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(pdtest::kLocalPrinter, &h, nullptr));
  DWORD type = 0, value = 0, cbValue = 0;
  EXPECT_EQ(GetPrinterDataW(h, u"UMDriverInstalled", &type, reinterpret_cast<BYTE*>(&value), sizeof value, &cbValue),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 1u);
  cbValue = 0;
  EXPECT_EQ(GetPrinterDataW(h, u"ZvWebHelpServerVQ", &type, nullptr, 0, &cbValue),
            static_cast<DWORD>(ERROR_MORE_DATA));
  ClosePrinter(h);
}

TEST_F(ConvertDevModeTest, DevQueryPrintExLetsEveryJobThrough) {
  WCHAR error[8] = {u'x', 0};
  DEVQUERYPRINT_INFO info{};
  info.cbSize = sizeof info;
  info.Level = 1;
  info.pszErrorStr = error;
  info.cchErrorStr = 8;
  EXPECT_TRUE(zv::ui::QueryPrintEx(&info));
  EXPECT_EQ(error[0], u'x');
  EXPECT_EQ(info.cchNeeded, 0u);
}

}  // namespace
