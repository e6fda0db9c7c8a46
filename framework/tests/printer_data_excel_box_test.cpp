// The spreadsheet custom box: number and password kept beside the general
// custom box, in stored form, where the printer's values live.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "printer_data_test_printers.h"

namespace {

using pdtest::kConnection;
using pdtest::kLocalPrinter;

std::u16string KeyName(const char16_t* printer) {
  std::u16string name = printer;
  for (char16_t& c : name)
    if (c == u'\\') c = u',';
  return name;
}
std::u16string DataKey(const char16_t* printer) {
  return std::u16string(zv::spooler::kPrintersKey) + u"\\" + KeyName(printer) + u"\\PrinterDriverData";
}
std::u16string UserKey(const char16_t* printer) { return std::u16string(pdtest::kPerUserRoot) + u"\\" + KeyName(printer); }

std::vector<BYTE> Get(HKEY root, const std::u16string& key, const char16_t* value) {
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

void Put(HKEY root, const std::u16string& key, const char16_t* value, const std::vector<BYTE>& data, DWORD type) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(h, value, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  RegCloseKey(h);
}

std::vector<BYTE> Dword(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

class ExcelBoxTest : public pdtest::PrinterFixture {
 protected:
  static void Bind(CPrinterData& pd, const char16_t* printer) {
    ASSERT_TRUE(pd.Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
  // The pair as Get delivers it; number 0xFFFF and "?" when nothing is.
  static bool Read(CPrinterData& pd, WORD* pwNumber, std::string* pPassword,
                   const char* pszNumber = "ExcelCustomBoxNumber", const char* pszPassword = "ExcelCustomBoxPassword") {
    *pwNumber = 0xFFFF;
    char sz[17] = "?";
    const bool bFound = pd.GetCustomBoxInfoExcel(pszNumber, pszPassword, pwNumber, sz);
    *pPassword = sz;
    return bFound;
  }
};

}  // namespace

// On a local printer the pair lives in the printer data, the password only
// in stored form; the general names do not reach it.
TEST_F(ExcelBoxTest, LocalPrinterKeepsThePairInPrinterData) {
  CPrinterData pd;
  Bind(pd, kLocalPrinter);
  WORD wNumber;
  std::string password;
  EXPECT_FALSE(Read(pd, &wNumber, &password));

  ASSERT_TRUE(pd.SetCustomBoxInfoExcel("ExcelCustomBoxNumber", 65535, nullptr));
  EXPECT_FALSE(pd.HasCustomBoxInfo());
  EXPECT_TRUE(Read(pd, &wNumber, &password));
  EXPECT_EQ(wNumber, 65535);
  EXPECT_EQ(password, "?");  // no password stored: the output stays as it was

  const std::string sixteen = "0123456789abcdef";
  ASSERT_TRUE(pd.SetCustomBoxInfoExcel("ExcelCustomBoxPassword", 0, sixteen.c_str()));
  EXPECT_TRUE(pd.HasCustomBoxInfo());
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter), u"ExcelCustomBoxNumber"), Dword(65535));
  const std::vector<BYTE> stored = Get(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter), u"ExcelCustomBoxPassword");
  ASSERT_EQ(stored.size(), 17u);
  EXPECT_TRUE(IsStoredForm(stored.data(), 17));
  EXPECT_TRUE(Get(HKEY_CURRENT_USER, UserKey(kLocalPrinter), u"ExcelCustomBoxNumber").empty());
  EXPECT_TRUE(Read(pd, &wNumber, &password));
  EXPECT_EQ(password, sixteen);

  // 17 characters leave no room for the end mark: refused, nothing changed.
  EXPECT_FALSE(pd.SetCustomBoxInfoExcel("ExcelCustomBoxPassword", 0, "0123456789abcdefg"));
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter), u"ExcelCustomBoxPassword"), stored);
  // Other names write nothing.
  EXPECT_TRUE(pd.SetCustomBoxInfoExcel("CustomBoxNumber", 3, nullptr));
  EXPECT_TRUE(Get(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter), u"CustomBoxNumber").empty());
  EXPECT_FALSE(Read(pd, &wNumber, &password, "CustomBoxNumber", "CustomBoxPassword"));
}

// A clear password of an older version is still read.
TEST_F(ExcelBoxTest, OlderClearPasswordsAreRead) {
  Put(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter), u"ExcelCustomBoxNumber", Dword(4), REG_DWORD);
  Put(HKEY_LOCAL_MACHINE, DataKey(kLocalPrinter), u"ExcelCustomBoxPassword", {'o', 'l', 'd', 0}, REG_BINARY);
  CPrinterData pd;
  Bind(pd, kLocalPrinter);
  WORD wNumber;
  std::string password;
  ASSERT_TRUE(Read(pd, &wNumber, &password));
  EXPECT_EQ(wNumber, 4);
  EXPECT_EQ(password, "old");
}

// A printer reached through a server keeps the pair per user; a pair found
// only in the printer data is read, but does not count as kept.
TEST_F(ExcelBoxTest, ServerPrinterKeepsThePairPerUser) {
  Put(HKEY_LOCAL_MACHINE, DataKey(kConnection), u"ExcelCustomBoxNumber", Dword(12), REG_DWORD);
  std::vector<BYTE> field(17);
  ASSERT_TRUE(WriteStoredPassword(field.data(), 17, "shared"));
  Put(HKEY_LOCAL_MACHINE, DataKey(kConnection), u"ExcelCustomBoxPassword", field, REG_BINARY);
  CPrinterData pd;
  Bind(pd, kConnection);
  ASSERT_FALSE(pd.IsLocalConnection());
  WORD wNumber;
  std::string password;
  ASSERT_TRUE(Read(pd, &wNumber, &password));
  EXPECT_EQ(wNumber, 12);
  EXPECT_EQ(password, "shared");
  EXPECT_FALSE(pd.HasCustomBoxInfo());

  ASSERT_TRUE(pd.SetCustomBoxInfoExcel("ExcelCustomBoxNumber", 0x1234, nullptr));
  ASSERT_TRUE(pd.SetCustomBoxInfoExcel("ExcelCustomBoxPassword", 0, "mine"));
  EXPECT_EQ(Get(HKEY_CURRENT_USER, UserKey(kConnection), u"ExcelCustomBoxNumber"), Dword(0x1234));
  EXPECT_TRUE(pd.HasCustomBoxInfo());
  ASSERT_TRUE(Read(pd, &wNumber, &password));
  EXPECT_EQ(wNumber, 0x1234);
  EXPECT_EQ(password, "mine");

  EXPECT_TRUE(pd.ClearCustomBoxInfoExcel());
  EXPECT_TRUE(Get(HKEY_CURRENT_USER, UserKey(kConnection), u"ExcelCustomBoxNumber").empty());
  EXPECT_TRUE(Get(HKEY_CURRENT_USER, UserKey(kConnection), u"ExcelCustomBoxPassword").empty());
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, DataKey(kConnection), u"ExcelCustomBoxNumber"), Dword(12));
  ASSERT_TRUE(Read(pd, &wNumber, &password));
  EXPECT_EQ(wNumber, 12);
}
