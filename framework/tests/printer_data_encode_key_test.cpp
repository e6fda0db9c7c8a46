// The encode-before-print key: its own printer-data value in stored form,
// the read-only fallback to an older record's clear key field, and the move
// of that clear key into the value at install and upgrade.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "printer_data_test_printers.h"

namespace {

using pdtest::kLocalPrinter;

class EncodeKeyTest : public pdtest::PrinterFixture {
 protected:
  static void Bind(CPrinterData& pd) {
    ASSERT_TRUE(pd.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    ASSERT_NE(pd.GetPrinterSetup(), nullptr);
  }
  // Stores a setup record whose key field holds these raw bytes.
  static void SaveField(const std::string& bytes) {
    std::vector<BYTE> record(kPrinterSetupSize, 0);
    auto* ps = reinterpret_cast<PRINTER_SETUP*>(record.data());
    ps->dwSize = kPrinterSetupSize;
    ps->dwVersion = kPrinterSetupVersion;
    std::memcpy(ps->abOptions376, bytes.data(), bytes.size());
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kLocalPrinter, &h, &defaults));
    EXPECT_EQ(SetPrinterDataW(h, u"Setup", REG_BINARY, record.data(), kPrinterSetupSize), ERROR_SUCCESS);
    ClosePrinter(h);
  }
  // The key field of the stored setup record.
  static std::string SavedField() {
    std::vector<BYTE> record(kPrinterSetupSize, 0);
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(kLocalPrinter, &h, nullptr));
    DWORD type = 0, cb = 0;
    EXPECT_EQ(GetPrinterDataW(h, u"Setup", &type, record.data(), kPrinterSetupSize, &cb), ERROR_SUCCESS);
    ClosePrinter(h);
    return std::string(reinterpret_cast<const char*>(record.data()) + offsetof(PRINTER_SETUP, abOptions376), 32);
  }
  static std::string Read(CPrinterData& pd) {
    char key[kEncodeKeyMaxChars + 1];
    const int n = ReadEncodeKey(&pd, key, sizeof(key));
    EXPECT_EQ(n, static_cast<int>(std::strlen(key)));
    return key;
  }
  static bool ValueBytes(CPrinterData& pd, std::string* bytes) {
    char data[64] = {};
    DWORD cb = sizeof(data);
    if (!pd.GetPrinterRegData(kEncodeKeyValueName, data, &cb)) return false;
    bytes->assign(data, cb);
    return true;
  }
};

const std::string k32(32, 'k');

}  // namespace

TEST_F(EncodeKeyTest, ValueWinsElseTheClearFieldIsReadWithoutWriting) {
  struct Row {
    const char* what;
    const char* value;  // null: no value
    std::string field;
    std::string expected;
  };
  const Row rows[] = {
      {"nothing held", nullptr, "", ""},
      {"clear field", nullptr, "abcd", "abcd"},
      {"full field without terminator", nullptr, k32, k32},
      {"value over field", "valuekey", "fieldkey", "valuekey"},
      {"emptied value falls back", "", "fieldkey", "fieldkey"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SaveField(row.field);
    CPrinterData pd;
    Bind(pd);
    if (row.value) {
      ASSERT_TRUE(pd.WriteEncodeKey(row.value));
    } else {
      std::string ignored;
      if (ValueBytes(pd, &ignored)) {
        ASSERT_TRUE(pd.WriteEncodeKey(""));
      }
    }
    std::string before;
    const bool bHadValue = ValueBytes(pd, &before);
    EXPECT_EQ(Read(pd), row.expected);
    // Reading changes nothing: the field stays, no value appears.
    std::string after;
    EXPECT_EQ(ValueBytes(pd, &after), bHadValue);
    EXPECT_EQ(after, before);
    EXPECT_EQ(SavedField().substr(0, row.field.size()), row.field);
  }
}

TEST_F(EncodeKeyTest, ValueIsStoredFormOfAtMost32Characters) {
  SaveField("");
  CPrinterData pd;
  Bind(pd);
  ASSERT_TRUE(pd.WriteEncodeKey("Tr0ub4dor&3"));
  std::string bytes;
  ASSERT_TRUE(ValueBytes(pd, &bytes));
  EXPECT_EQ(bytes.size(), static_cast<size_t>(kEncodeKeyStoredSize));
  EXPECT_EQ(bytes.find("Tr0ub4dor"), std::string::npos);
  EXPECT_EQ(Read(pd), "Tr0ub4dor&3");

  ASSERT_TRUE(pd.WriteEncodeKey(k32.c_str()));
  EXPECT_EQ(Read(pd), k32);
  EXPECT_FALSE(pd.WriteEncodeKey((k32 + "x").c_str()));
  EXPECT_EQ(Read(pd), k32);  // a refused key leaves the old one
  ASSERT_TRUE(pd.WriteEncodeKey(""));
  EXPECT_EQ(Read(pd), "");
}

TEST_F(EncodeKeyTest, ClearFieldMovesIntoTheValueOnceAndIsZeroed) {
  SaveField("oldclearkey");
  {
    CPrinterData pd;
    Bind(pd);
    ASSERT_TRUE(pd.MigrateEncodeKey());
    std::string bytes;
    ASSERT_TRUE(ValueBytes(pd, &bytes));
    EXPECT_EQ(bytes.find("oldclearkey"), std::string::npos);
  }
  EXPECT_EQ(SavedField(), std::string(32, '\0'));
  CPrinterData pd;
  Bind(pd);
  EXPECT_EQ(Read(pd), "oldclearkey");
  EXPECT_TRUE(pd.MigrateEncodeKey());  // nothing left to move
  EXPECT_EQ(Read(pd), "oldclearkey");

  // A key an administrator already set is kept; the old field only goes.
  SaveField("stalekey");
  CPrinterData again;
  Bind(again);
  ASSERT_TRUE(again.MigrateEncodeKey());
  EXPECT_EQ(Read(again), "oldclearkey");
  EXPECT_EQ(SavedField(), std::string(32, '\0'));
}

TEST_F(EncodeKeyTest, PrinterUpgradeMovesTheClearKey) {
  SaveField(k32);
  {
    CPrinterData pd;
    Bind(pd);
    pd.UpgradePrinter(true);
  }
  EXPECT_EQ(SavedField(), std::string(32, '\0'));
  CPrinterData pd;
  Bind(pd);
  EXPECT_EQ(Read(pd), k32);
}
