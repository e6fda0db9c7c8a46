// Custom box values and stored codes: where they live, that passwords are
// kept in stored form, and that the document settings win over the stored
// values outside the shell.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "printer_data_test_printers.h"

namespace {

using pdtest::kConnection;
using pdtest::kLocalPrinter;

// A printer-data object whose model header says whether stored codes are
// 33 bytes long.
class CBoxPrinterData : public CPrinterData {
 public:
  explicit CBoxPrinterData(bool bLongCodes = false) {
    std::vector<BYTE> image(MD_MODEL_HEADER_SIZE, 0);
    const ModelDataRecord header{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
    std::memcpy(image.data(), &header, sizeof(header));
    const DWORD h214 = bLongCodes ? 1u << 31 : 0;
    std::memcpy(&image[214], &h214, 4);
    EXPECT_TRUE(SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
  }
  ModelDataRecord* GetModelHeader() override { return GetMDRecord(MD_SECTION_HEADER, 0); }
};

std::vector<BYTE> StoredForm(const char* text, int width) {
  std::vector<BYTE> field(static_cast<size_t>(width));
  EXPECT_TRUE(WriteStoredPassword(field.data(), width, text));
  return field;
}

std::vector<BYTE> Dword(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

// A wide DEVMODE whose pdMain carries a box number and password field.
std::vector<BYTE> DevModeWithBox(WORD number, const std::vector<BYTE>& password) {
  std::vector<BYTE> dm(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(dm.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  const PrivateBlockHeader h{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  BYTE* pMain = &dm[kDevModeWPublicSize];
  std::memcpy(pMain, &h, sizeof(h));
  std::memcpy(pMain + 852, &number, 2);
  std::memcpy(pMain + 854, password.data(), std::min<size_t>(password.size(), 17));
  return dm;
}

class PrinterSetupBoxesTest : public pdtest::PrinterFixture {
 protected:
  static void Bind(CPrinterData& pd, const char16_t* printer) {
    ASSERT_TRUE(pd.Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
  static std::u16string KeyName(const char16_t* printer) {
    std::u16string name = printer;
    for (char16_t& c : name)
      if (c == u'\\') c = u',';
    return name;
  }
  static std::u16string DataKey(const char16_t* printer) {
    return std::u16string(zv::spooler::kPrintersKey) + u"\\" + KeyName(printer) + u"\\PrinterDriverData";
  }
  static std::u16string UserKey(const char16_t* printer) {
    return std::u16string(pdtest::kPerUserRoot) + u"\\" + KeyName(printer);
  }
  static void Put(HKEY root, const std::u16string& key, const char16_t* value, const std::vector<BYTE>& data,
                  DWORD type) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(h, value, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    RegCloseKey(h);
  }
  static std::vector<BYTE> Get(HKEY root, const std::u16string& key, const char16_t* value) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return {};
    DWORD cb = 0, type = 0;
    std::vector<BYTE> data;
    if (RegQueryValueExW(h, value, nullptr, &type, nullptr, &cb) == ERROR_SUCCESS) {
      data.resize(cb);
      if (RegQueryValueExW(h, value, nullptr, &type, data.data(), &cb) != ERROR_SUCCESS) data.clear();
    }
    RegCloseKey(h);
    return data;
  }

  static WORD Number(CPrinterData& pd, BYTE bIgnore, bool* pOk) {
    WORD w = 0xFFFF;
    *pOk = pd.GetCustomBoxInfo("CustomBoxNumber", &w, nullptr, bIgnore);
    return w;
  }
  static std::string Password(CPrinterData& pd, BYTE bIgnore, bool* pOk) {
    char sz[17];
    std::memset(sz, 'x', sizeof(sz));
    sz[16] = '\0';
    *pOk = pd.GetCustomBoxInfo("CustomBoxPassword", nullptr, sz, bIgnore);
    return sz;
  }
};

}  // namespace

// On a local printer the values go to the printer data; the password only in
// stored form, at most 16 characters.
TEST_F(PrinterSetupBoxesTest, LocalPrinterKeepsBoxValuesInPrinterDataInStoredForm) {
  CBoxPrinterData pd;
  Bind(pd, kLocalPrinter);
  ASSERT_FALSE(pd.IsThisClient());
  const std::string sixteen = "0123456789abcdef";
  EXPECT_TRUE(pd.SetCustomBoxInfo("CustomBoxNumber", 7, nullptr));
  EXPECT_TRUE(pd.SetCustomBoxInfo("CustomBoxPassword", 0, sixteen.c_str()));
  EXPECT_TRUE(pd.SetCustomBoxInfo("SomethingElse", 9, "ignored"));

  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter), u"CustomBoxNumber"), Dword(7));
  const std::vector<BYTE> stored = Get(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter), u"CustomBoxPassword");
  ASSERT_EQ(stored.size(), 17u);
  EXPECT_TRUE(IsStoredForm(stored.data(), 17));
  EXPECT_EQ(std::search(stored.begin(), stored.end(), sixteen.begin(), sixteen.begin() + 4), stored.end());
  EXPECT_TRUE(Get(HKEY_CURRENT_USER, UserKey(kLocalPrinter), u"CustomBoxNumber").empty());

  bool ok = false;
  EXPECT_EQ(Number(pd, 1, &ok), 7);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Password(pd, 1, &ok), sixteen);
  EXPECT_TRUE(ok);

  // 17 characters leave no room for the end mark: refused, nothing changed.
  EXPECT_FALSE(pd.SetCustomBoxInfo("CustomBoxPassword", 0, "0123456789abcdefg"));
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter), u"CustomBoxPassword"), stored);
  // An empty password is stored as an empty field.
  EXPECT_TRUE(pd.SetCustomBoxInfo("CustomBoxPassword", 0, ""));
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter), u"CustomBoxPassword"), std::vector<BYTE>(17, 0));
  EXPECT_EQ(Password(pd, 1, &ok), "");
}

// Values an application set in the document settings win, except in the
// shell or when the caller asks for the stored ones; a box password without
// a box number is not delivered.
TEST_F(PrinterSetupBoxesTest, DocumentSettingsWinOutsideTheShell) {
  Put(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter), u"CustomBoxNumber", Dword(3), REG_DWORD);
  Put(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter), u"CustomBoxPassword", StoredForm("stored", 17), REG_BINARY);
  struct Case {
    const char* what;
    const char* process;
    BYTE ignore;
    std::vector<BYTE> docPassword;
    WORD number;
    std::string password;
  } cases[] = {
      {"application", "C:\\Apps\\writer.exe", 0, StoredForm("doc", 17), 7, "doc"},
      {"application, clear text of older settings", "C:\\Apps\\writer.exe", 0, {'d', 'o', 'c', 0}, 7, "doc"},
      {"application, documents ignored", "C:\\Apps\\writer.exe", 1, StoredForm("doc", 17), 3, "stored"},
      {"shell", "C:\\Windows\\Explorer.EXE", 0, StoredForm("doc", 17), 3, "stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.process);
    CBoxPrinterData pd;
    Bind(pd, kLocalPrinter);
    std::vector<BYTE> dm = DevModeWithBox(7, c.docPassword);
    ASSERT_TRUE(pd.SetCurrentDevModeWForTest(dm.data(), dm.size()));
    bool ok = false;
    EXPECT_EQ(Number(pd, c.ignore, &ok), c.number);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Password(pd, c.ignore, &ok), c.password);
    EXPECT_TRUE(ok);
  }
  {
    SCOPED_TRACE("no document settings");
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, "C:\\Apps\\writer.exe");
    CBoxPrinterData pd;
    Bind(pd, kLocalPrinter);
    bool ok = true;
    Number(pd, 0, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Number(pd, 1, &ok), 3);
    EXPECT_TRUE(ok);
  }
  {
    SCOPED_TRACE("password without a number");
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter).c_str(), 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    RegDeleteValueW(h, u"CustomBoxNumber");
    RegCloseKey(h);
    CBoxPrinterData pd;
    Bind(pd, kLocalPrinter);
    bool ok = true;
    Password(pd, 1, &ok);
    EXPECT_FALSE(ok);
    Number(pd, 1, &ok);
    EXPECT_FALSE(ok);
  }
}

// A printer reached through a server keeps the values per user and reads a
// value missing there from the printer data; clearing removes the per-user
// values.
TEST_F(PrinterSetupBoxesTest, ServerPrinterKeepsValuesPerUser) {
  Put(HKEY_LOCAL_MACHINE, DataKey(kConnection), u"CustomBoxNumber", Dword(12), REG_DWORD);
  CBoxPrinterData pd;
  Bind(pd, kConnection);
  ASSERT_FALSE(pd.IsLocalConnection());
  bool ok = false;
  EXPECT_EQ(Number(pd, 1, &ok), 12);
  EXPECT_TRUE(ok);

  EXPECT_TRUE(pd.SetCustomBoxInfo("CustomBoxNumber", 0x1234, nullptr));
  EXPECT_TRUE(pd.SetCustomBoxInfo("CustomBoxPassword", 0, "box pw"));
  EXPECT_EQ(Get(HKEY_CURRENT_USER, UserKey(kConnection), u"CustomBoxNumber"), Dword(0x1234));
  EXPECT_TRUE(IsStoredForm(Get(HKEY_CURRENT_USER, UserKey(kConnection), u"CustomBoxPassword").data(), 17));
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, DataKey(kConnection), u"CustomBoxNumber"), Dword(12));
  EXPECT_EQ(Number(pd, 1, &ok), 0x1234);
  EXPECT_EQ(Password(pd, 1, &ok), "box pw");

  EXPECT_TRUE(pd.ClearCustomBoxInfo());
  EXPECT_TRUE(Get(HKEY_CURRENT_USER, UserKey(kConnection), u"CustomBoxNumber").empty());
  EXPECT_TRUE(Get(HKEY_CURRENT_USER, UserKey(kConnection), u"CustomBoxPassword").empty());
  EXPECT_EQ(Number(pd, 1, &ok), 12);
  EXPECT_TRUE(pd.ClearCustomBoxInfo());  // nothing left to clear
}

// Stored codes: 5 or 33 bytes by the model, deciphered, or read as clear
// text of earlier versions; all zero is an empty code.
TEST_F(PrinterSetupBoxesTest, StoredCodesAreReadByTheModelsWidth) {
  const std::string long32(32, 'k');
  struct Case {
    const char* what;
    bool longCodes;
    std::vector<BYTE> stored;  // empty: no value
    bool ok;
    std::string text;
  } cases[] = {
      {"33 zero bytes", true, std::vector<BYTE>(33, 0), true, ""},
      {"short code", false, StoredForm("1234", 5), true, "1234"},
      {"long code of 32 characters", true, StoredForm(long32.c_str(), 33), true, long32},
      {"older clear text", false, {'4', '2', 0, 0, 0}, true, "42"},
      {"shorter than the field", false, {'7', 0}, true, "7"},
      // The private-print PIN is 5 bytes whatever the model's codes: read as
      // its own field, not with 28 bytes that are no part of it.
      {"5-byte PIN under long codes", true, StoredForm("8642", 5), true, "8642"},
      {"no value", false, {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegDeleteValueW(h, u"JobId");
    RegCloseKey(h);
    if (!c.stored.empty()) Put(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter), u"JobId", c.stored, REG_BINARY);
    CBoxPrinterData pd(c.longCodes);
    Bind(pd, kLocalPrinter);
    char szText[33];
    std::memset(szText, 'x', sizeof(szText));
    szText[32] = '\0';
    EXPECT_EQ(pd.GetStoredPassword("JobId", szText), c.ok);
    if (c.ok) {
      EXPECT_EQ(std::string(szText), c.text);
    }
  }
}
