// Reading the stored setup value (raw and from the layout with the wide text
// at +492), the "PDL%d" record lookup and the printer tests: port monitor,
// per-user key, cover and booklet tests, the machine value write and the
// model-data text header.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "model_flag_words_support.h"
#include "printer_data_test_printers.h"

namespace {

using pdtest::kConnection;
using pdtest::kLocalPrinter;

class PrinterSetupReadingTest : public pdtest::PrinterFixture {
 protected:
  static void Bind(CPrinterData& pd, const char16_t* printer) {
    ASSERT_TRUE(pd.Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
  static void PutData(const char* name, const std::vector<BYTE>& data) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kLocalPrinter, &h, &defaults));
    std::u16string wide(name, name + std::strlen(name));
    EXPECT_EQ(SetPrinterDataW(h, wide.c_str(), REG_BINARY, data.data(), static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    ClosePrinter(h);
  }
};

template <typename T>
void PutAt(std::vector<BYTE>& b, size_t offset, T value) {
  std::memcpy(&b[offset], &value, sizeof(T));
}
template <typename T>
T At(const void* p, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const BYTE*>(p) + offset, sizeof(T));
  return value;
}

}  // namespace

TEST_F(PrinterSetupReadingTest, RawReadFollowsTheSizeRules) {
  CPrinterData pd;
  Bind(pd, kLocalPrinter);
  std::vector<BYTE> buffer(kPrinterSetupSize + 8, 0);
  DWORD cb = static_cast<DWORD>(buffer.size());
  EXPECT_FALSE(pd.JtReadPrinterSetup(buffer.data(), &cb));
  EXPECT_EQ(cb, 0u);  // nothing stored

  std::vector<BYTE> stored(kPrinterSetupSize);
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<BYTE>(i);
  PutData("Setup", stored);
  cb = 0;
  EXPECT_FALSE(pd.JtReadPrinterSetup(buffer.data(), &cb));
  EXPECT_EQ(cb, kPrinterSetupSize);
  EXPECT_FALSE(pd.JtReadPrinterSetup(static_cast<BYTE*>(nullptr), &cb));
  EXPECT_TRUE(pd.JtReadPrinterSetup(buffer.data(), &cb));
  EXPECT_EQ(cb, kPrinterSetupSize);
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), buffer.begin()));
}

// The old layout: offsets up to 491 as today, a wide text at +492 and the
// data that now starts at +492 520 bytes further on.
TEST_F(PrinterSetupReadingTest, ConvertingReadMovesTheDataBehindTheWideText) {
  std::vector<BYTE> old(kPrinterSetupSize, 0);
  for (size_t i = 0; i < 492; ++i) old[i] = static_cast<BYTE>(0x40 + i % 50);
  PutAt<DWORD>(old, 0, kPrinterSetupSize);
  PutAt<DWORD>(old, 4, 290);
  std::memset(&old[96], 'u', 40);       // a user name without a terminator in its 32 bytes
  std::memcpy(&old[422], "perm\0", 5);  // clear passwords of the old layout
  std::memset(&old[427], 0, 27);
  std::memcpy(&old[454], "open\0", 5);
  std::memset(&old[459], 0, 27);
  PutAt<WORD>(old, 412, 0xFFFA);  // bits 0 to 2: 2
  const std::u16string folder = u"C:\\Output\\PDF";
  std::memcpy(&old[492], folder.c_str(), (folder.size() + 1) * 2);
  for (size_t i = 1012; i < 1916; ++i) old[i] = static_cast<BYTE>(i * 3);
  PutData("Setup", old);

  CPrinterData pd;
  Bind(pd, kLocalPrinter);
  PRINTER_SETUP setup;
  std::memset(&setup, 0xCC, sizeof(setup));
  setup.wPdfFlags = 0x0020;  // bit 5 is the caller's
  DWORD cb = kPrinterSetupSize;
  ASSERT_TRUE(pd.JtReadPrinterSetup(&setup, &cb));
  const BYTE* p = reinterpret_cast<const BYTE*>(&setup);

  EXPECT_EQ(setup.dwVersion, 290u);
  EXPECT_EQ(std::memcmp(p + 8, &old[8], 8), 0);
  EXPECT_EQ(std::memcmp(p + 264, &old[264], 104), 0);
  EXPECT_EQ(std::string(setup.szUserNameOld), std::string(31, 'u'));
  EXPECT_EQ(setup.wPdfFlags, 0x0022);
  EXPECT_EQ(ReadStoredPassword(setup.szPdfPermissionsPassword, kSetupPdfPasswordWidth), "perm");
  EXPECT_TRUE(IsStoredForm(setup.szPdfOpenPassword, kSetupPdfPasswordWidth));
  EXPECT_EQ(ReadStoredPassword(setup.szPdfOpenPassword, kSetupPdfPasswordWidth), "open");
  EXPECT_EQ(std::memcmp(p + 492, &old[1012], 528), 0);
  EXPECT_EQ(std::memcmp(p + 1020, &old[1540], 304), 0);
  EXPECT_EQ(std::memcmp(p + 1324, &old[1844], 72), 0);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(p + 1396)), folder);
  EXPECT_EQ(p[1396 + (folder.size() + 1) * 2], 0xCC);  // copied up to and with the terminator
  EXPECT_EQ(p[6000], 0xCC);                            // bytes the old layout does not carry stay

  // A short stored value is read as far as it goes.
  PutData("Setup", std::vector<BYTE>(old.begin(), old.begin() + 480));
  std::memset(&setup, 0xCC, sizeof(setup));
  cb = kPrinterSetupSize;
  ASSERT_TRUE(pd.JtReadPrinterSetup(&setup, &cb));
  EXPECT_EQ(cb, 480u);
  EXPECT_EQ(std::string(setup.szUserNameOld), std::string(31, 'u'));
  EXPECT_EQ(p[1020], 0);
  EXPECT_EQ(At<WORD>(p, 1396), 0);
}

TEST_F(PrinterSetupReadingTest, ActivePdlRecordIsFoundUntilTheFirstGap) {
  auto record = [](bool active, BYTE pdl) {
    std::vector<BYTE> r(160, 0);
    PutAt<DWORD>(r, 0, 160);
    PutAt<DWORD>(r, 136, (active ? 0x100u : 0u) | pdl);
    return r;
  };
  CPrinterData pd;
  Bind(pd, kLocalPrinter);
  EXPECT_EQ(pd.FindActivePdlRecord(3), 0u);
  PutData("PDL1", record(false, 3));
  PutData("PDL2", record(true, 3));
  PutData("PDL3", record(true, 0));
  PutData("PDL5", record(true, 1));  // behind the gap at 4
  EXPECT_EQ(pd.FindActivePdlRecord(3), 2u);
  EXPECT_EQ(pd.FindActivePdlRecord(0), 3u);
  EXPECT_EQ(pd.FindActivePdlRecord(1), 0u);
  PutData("PDL2", record(false, 3));
  EXPECT_EQ(pd.FindActivePdlRecord(3), 0u);  // only inactive records have it
}

TEST_F(PrinterSetupReadingTest, VodirAvorPortNeedsItsMonitor) {
  ASSERT_TRUE(zv::spooler::AddPort(u"VAP_1:", u"VodirAvor VPort", u"VodirAvor port"));
  ASSERT_TRUE(zv::spooler::AddPort(u"VAP_2:", u"Other Monitor", u"VodirAvor port"));
  struct Case {
    const char16_t* printer;
    const char16_t* port;
    bool want;
  } cases[] = {{u"On VodirAvor", u"VAP_1:", true}, {u"On Other", u"VAP_2:", false}, {kLocalPrinter, nullptr, false}};
  for (const Case& c : cases) {
    if (c.port) {
      ASSERT_TRUE(zv::spooler::AddPrinter(c.printer, pdtest::kDriverName, c.port));
    }
    CPrinterData pd;
    Bind(pd, c.printer);
    EXPECT_EQ(pd.IsVodirAvorPort(), c.want);
    if (c.port) zv::spooler::DeletePrinter(std::u16string_view(c.printer));
  }
  zv::spooler::DeletePort(u"VAP_1:");
  zv::spooler::DeletePort(u"VAP_2:");
}

TEST_F(PrinterSetupReadingTest, UserKeyExistsUnderTheRegistryFormOfTheName) {
  for (const char16_t* printer : {kLocalPrinter, kConnection}) {
    CPrinterData pd;
    Bind(pd, printer);
    EXPECT_FALSE(pd.UserKeyExists(true));
    std::u16string name = printer;
    for (char16_t& ch : name)
      if (ch == u'\\') ch = u',';
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::u16string(pdtest::kPerUserRoot) + u"\\" + name).c_str(), 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
    EXPECT_TRUE(pd.UserKeyExists(true));
    EXPECT_FALSE(pd.UserKeyExists(false));
  }
}

namespace {

// A printer-data object whose current output bin is the first output-bin
// record of its model.
class CBinPrinterData : public CPrinterData {
 public:
  CBinPrinterData(DWORD h210, WORD binId) {
    std::vector<BYTE> image(MD_MODEL_HEADER_SIZE + MD_OUTPUT_BIN_SIZE, 0);
    const ModelDataRecord header{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
    const ModelDataRecord bin{MD_SECTION_OUTPUT_BIN, 0, MD_OUTPUT_BIN_SIZE, MD_SIGNATURE};
    std::memcpy(&image[0], &header, sizeof(header));
    std::memcpy(&image[210], &h210, 4);
    std::memcpy(&image[MD_MODEL_HEADER_SIZE], &bin, sizeof(bin));
    std::memcpy(&image[MD_MODEL_HEADER_SIZE + 14], &binId, 2);
    EXPECT_TRUE(SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
  }
  ModelDataRecord* GetCurrentOutputBinRecord() override { return GetMDRecord(MD_SECTION_OUTPUT_BIN, 0); }

  // Makes a DEVMODE current whose pdMain has these words.
  void UseMain(WORD booklet, DWORD covers, DWORD coverPrint, WORD staple) {
    std::vector<BYTE> dm(kDevModeWSize, 0);
    auto* pDevMode = reinterpret_cast<DEVMODEW*>(dm.data());
    pDevMode->dmSize = kDevModeWPublicSize;
    pDevMode->dmDriverExtra = kPrivateAreaSize;
    BYTE* m = &dm[kDevModeWPublicSize];
    const PrivateBlockHeader h{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
    std::memcpy(m, &h, sizeof(h));
    std::memcpy(m + 68, &booklet, 2);
    std::memcpy(m + 116, &covers, 4);
    std::memcpy(m + 124, &coverPrint, 4);
    std::memcpy(m + 430, &staple, 2);
    ASSERT_TRUE(SetCurrentDevModeWForTest(dm.data(), dm.size()));
  }
};

}  // namespace

TEST(PrinterSetupDocumentTest, CoverTestDependsOnBookletAndCoverPrinting) {
  struct Case {
    WORD booklet;
    DWORD covers;
    DWORD coverPrint;
    bool want;
  } cases[] = {
      {0, 1, 1u << 2, false}, {1, 1, 1u << 2, true}, {0, 1, 1u << 3, true},  {0, 1, 1u << 4, true},
      {1, 1, 1u << 4, false}, {1, 1, 1u << 5, true}, {0, 1, 1u << 5, false}, {1, 0, 0x3C, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "booklet " << c.booklet << " covers " << c.covers << " print " << c.coverPrint);
    CBinPrinterData pd(0, 0);
    pd.UseMain(c.booklet, c.covers, c.coverPrint, 0);
    EXPECT_EQ(pd.IsPrintPolicyActive(), c.want);
  }
  CBinPrinterData none(0, 0);
  EXPECT_FALSE(none.IsPrintPolicyActive());  // no pdMain
}

TEST(PrinterSetupDocumentTest, SeparatorOptionNeedsBookletTrayAndStapleOrMode) {
  const ModelHeaderFlag kModel = model_header::kBookletMaker;
  struct Case {
    const char* what;
    mdtest::FlagList flags;
    WORD binId;
    WORD booklet;
    WORD staple;
    bool want;
  } cases[] = {
      {"stapled booklet", {kModel}, 69, 1, (1u << 9) | 1, true},
      {"booklet mode 2", {kModel}, 69, 1 | (2u << 12), 0, true},
      {"booklet mode 3", {kModel}, 69, 1 | (3u << 12), 0, false},
      {"staple kind 2", {kModel}, 69, 1, (1u << 9) | 2, false},
      {"booklet off", {kModel}, 69, 2u << 12, (1u << 9) | 1, false},
      {"other tray", {kModel}, 68, 1, (1u << 9) | 1, false},
      {"model without the option", {}, 69, 1, (1u << 9) | 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBinPrinterData pd(mdtest::WordOf(c.flags, 210), c.binId);
    pd.UseMain(c.booklet, 0, 0, c.staple);
    EXPECT_EQ(pd.NeedsSeparatorOption(), c.want);
  }
  CBinPrinterData none(mdtest::WordOf({kModel}, 210), 69);
  EXPECT_FALSE(none.NeedsSeparatorOption());  // no pdMain
}

TEST(PrinterSetupMachineValueTest, WritesAndCreatesTheSubKey) {
  CPrinterData pd;
  const char kKey[] = "SOFTWARE\\Morvade\\Test\\BidiSupport";
  const char kPath[] = "C:\\Program Files\\Morvade\\";
  EXPECT_TRUE(pd.WriteMachineRegValue(kKey, "InstallPath", REG_SZ, kPath, sizeof(kPath)));
  const DWORD one = 1;
  EXPECT_TRUE(pd.WriteMachineRegValue(kKey, "Count", REG_DWORD, &one, 4));  // the key exists now
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &h), ERROR_SUCCESS);
  char text[64] = {};
  DWORD cb = sizeof(text), type = 0;
  EXPECT_EQ(RegQueryValueExA(h, "InstallPath", nullptr, &type, reinterpret_cast<BYTE*>(text), &cb), ERROR_SUCCESS);
  EXPECT_STREQ(text, kPath);
  RegCloseKey(h);
  EXPECT_FALSE(pd.WriteMachineRegValue(nullptr, "x", REG_DWORD, &one, 4));
}

TEST(PrinterSetupMachineValueTest, LanguageHeaderOfAModelText) {
  WCHAR folder[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
  const std::u16string path = std::u16string(folder) + u"zvlang.txt";
  HANDLE hw = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(hw, INVALID_HANDLE_VALUE);
  const char text[] = "*Lang0409*Lan";
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(hw, text, 13, &written, nullptr));
  CloseHandle(hw);

  CPrinterData pd;
  HANDLE h =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD flag = 7;
  EXPECT_TRUE(pd.ReadMdxLangHeader(h, &flag));
  EXPECT_EQ(flag, 32u);
  EXPECT_TRUE(pd.ReadMdxLangHeader(h, &flag));  // "0409*"
  EXPECT_EQ(flag, 0u);
  flag = 7;
  EXPECT_TRUE(pd.ReadMdxLangHeader(h, &flag));  // "Lan" and the end of the file
  EXPECT_EQ(flag, 0u);
  CloseHandle(h);
  EXPECT_FALSE(pd.ReadMdxLangHeader(INVALID_HANDLE_VALUE, &flag));
  DeleteFileW(path.c_str());
}
