// The settings object's printer-data values, pending changes and per-user key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "framework/settings/driver_control.h"
#include "printer_data_test_printers.h"
#include "settings_test_support.h"

namespace {

using settingstest::OpenWithAccess;

class SettingsStorage : public settingstest::AttachedControlFixture {
 protected:

  void Store(const char16_t* name, DWORD value) {
    ASSERT_EQ(SetPrinterDataW(h_, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
  }
  bool Stored(const char16_t* name, DWORD* value = nullptr) {
    return ReadDriverData(pdtest::kLocalPrinter, name, nullptr, value);
  }
  // The cached read as a DWORD; false when the object sees no value.
  bool Cached(const char16_t* name, DWORD* value) {
    DWORD type = 0, cb = 0;
    BYTE* p = dc_->LoadRegDataMemCachedW(h_, name, &type, &cb);
    if (!p) return false;
    EXPECT_EQ(cb, 4u);
    std::memcpy(value, p, 4);
    std::free(p);
    return true;
  }
  BOOL Queue(const char16_t* name, DWORD value) { return dc_->QueueRegDataW(h_, name, REG_DWORD, &value, 4); }

};

TEST_F(SettingsStorage, WriteThenDeleteLeavesTheValueDeletedOnSave) {
  Store(u"ValueA", 1);
  ASSERT_TRUE(Queue(u"ValueA", 2));
  ASSERT_TRUE(dc_->QueueRemoveRegDataW(h_, u"ValueA"));
  DWORD v = 0;
  EXPECT_FALSE(Cached(u"ValueA", &v));
  EXPECT_TRUE(Stored(u"ValueA", &v)) << "nothing is written before the save";
  EXPECT_EQ(v, 1u);
  ASSERT_TRUE(dc_->CommitPendingRegData(h_));
  EXPECT_FALSE(Stored(u"ValueA"));
  EXPECT_TRUE(dc_->GetPendingWrites().empty());
  EXPECT_TRUE(dc_->GetPendingDeletes().empty());
}

TEST_F(SettingsStorage, DeleteThenWriteReadsAndSavesTheQueuedData) {
  Store(u"ValueA", 1);
  ASSERT_TRUE(dc_->QueueRemoveRegDataW(h_, u"ValueA"));
  ASSERT_TRUE(Queue(u"ValueA", 7));
  DWORD v = 0;
  ASSERT_TRUE(Cached(u"valuea", &v)) << "names match without regard to case";
  EXPECT_EQ(v, 7u);
  EXPECT_TRUE(dc_->GetPendingDeletes().empty());
  ASSERT_TRUE(dc_->CommitPendingRegData(h_));
  ASSERT_TRUE(Stored(u"ValueA", &v));
  EXPECT_EQ(v, 7u);
}

TEST_F(SettingsStorage, RepeatedWritesKeepOneEntryWithTheLastDataAndFirstType) {
  ASSERT_TRUE(Queue(u"VALUEA", 3));
  const BYTE bytes[] = {9, 0, 0, 0};
  ASSERT_TRUE(dc_->QueueRegDataW(h_, u"valueA", REG_BINARY, bytes, 4));
  ASSERT_EQ(dc_->GetPendingWrites().size(), 1u);
  DWORD type = 0, cb = 0;
  BYTE* p = dc_->LoadRegDataMemCached(h_, "ValueA", &type, &cb);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(p[0], 9);
  std::free(p);
}

TEST_F(SettingsStorage, ClosingDropsPendingChangesUnwritten) {
  Store(u"Kept", 5);
  ASSERT_TRUE(Queue(u"New", 1));
  ASSERT_TRUE(dc_->QueueRemoveRegDataW(h_, u"Kept"));
  dc_.reset();
  DWORD v = 0;
  EXPECT_FALSE(Stored(u"New"));
  ASSERT_TRUE(Stored(u"Kept", &v));
  EXPECT_EQ(v, 5u);
}

TEST_F(SettingsStorage, CommitGoesOnPastAnEntryWithoutData) {
  const BYTE none = 0;
  ASSERT_TRUE(dc_->QueueRegDataW(h_, u"Empty", REG_BINARY, &none, 0));
  ASSERT_TRUE(Queue(u"After", 4));
  ASSERT_TRUE(dc_->CommitPendingRegData(h_));
  char call[256];
  EXPECT_EQ(dc_->GetLastErrorCode(call), 4u);
  EXPECT_STREQ(call, "SaveRegData");
  EXPECT_FALSE(Stored(u"Empty"));
  EXPECT_TRUE(Stored(u"After"));
  EXPECT_TRUE(dc_->GetPendingWrites().empty());
}

TEST_F(SettingsStorage, QueueRefusesMissingArguments) {
  DWORD v = 1;
  EXPECT_FALSE(dc_->QueueRegDataW(nullptr, u"A", REG_DWORD, &v, 4));
  EXPECT_FALSE(dc_->QueueRegDataW(h_, nullptr, REG_DWORD, &v, 4));
  EXPECT_FALSE(dc_->QueueRegDataW(h_, u"A", REG_DWORD, nullptr, 4));
  EXPECT_FALSE(dc_->QueueRemoveRegDataW(h_, nullptr));
  EXPECT_FALSE(dc_->CommitPendingRegData(nullptr));
  EXPECT_EQ(dc_->LoadRegDataMemCachedW(nullptr, u"A", nullptr, nullptr), nullptr);
  EXPECT_TRUE(dc_->GetPendingWrites().empty());
}

TEST_F(SettingsStorage, DirectReadsWritesAndRemovals) {
  DWORD v = 77;
  EXPECT_FALSE(dc_->GetPrinterRegDW(h_, &v, "Missing"));
  char call[256];
  EXPECT_EQ(dc_->GetLastErrorCode(call), 1u);
  EXPECT_STREQ(call, "GetPrinterRegDW");
  EXPECT_EQ(v, 77u) << "a failed read leaves the out value";

  EXPECT_TRUE(dc_->RemoveRegData(h_, "Missing")) << "an absent value counts as removed";
  EXPECT_FALSE(dc_->RemoveRegData(nullptr, "Missing"));
  EXPECT_EQ(dc_->GetLastErrorCode(call), 4u);
  EXPECT_STREQ(call, "RemoveRegData");

  const DWORD eight = 8;
  ASSERT_TRUE(dc_->SaveRegData(h_, "Eight", REG_DWORD, reinterpret_cast<const BYTE*>(&eight), 4));
  EXPECT_TRUE(dc_->GetPrinterRegDW(h_, &v, "Eight"));
  EXPECT_EQ(v, 8u);
  DWORD type = 0, cb = 0;
  BYTE* p = dc_->LoadRegDataMem(h_, "Eight", &type, &cb);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(cb, 4u);
  std::free(p);
  EXPECT_EQ(dc_->LoadRegDataMem(h_, "Missing", &type, &cb), nullptr);
  EXPECT_TRUE(dc_->RemoveRegData(h_, "Eight"));
  EXPECT_FALSE(Stored(u"Eight"));

  EXPECT_FALSE(dc_->SaveRegData(h_, "Eight", REG_DWORD, nullptr, 4));
  EXPECT_EQ(dc_->GetLastErrorCode(call), 4u);
  EXPECT_STREQ(call, "SaveRegData");
}

// Without the right to change the printer, printer-wide values go to the
// per-user key and writes to the printer data fail with code 7.
TEST_F(SettingsStorage, CallerWithoutWriteRightUsesThePerUserKey) {
  EXPECT_FALSE(dc_->UseUserRegistry());
  EXPECT_TRUE(Stored(u"ZVP_FLAG")) << "the probe stays in the printer data";

  zv::spooler::SetAdministrator(false);
  HANDLE hUse = OpenWithAccess(pdtest::kLocalPrinter, PRINTER_ACCESS_USE);
  ASSERT_NE(hUse, nullptr);
  CDriverControl user;
  DriverControlTestAccess::Attach(user, hUse, "Office Laser");
  EXPECT_TRUE(user.UseUserRegistry());

  const DWORD nine = 9;
  EXPECT_EQ(user.WritePrinterValueW(hUse, u"JtCPSCount", REG_DWORD, &nine, 4), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(Stored(u"JtCPSCount"));
  DWORD v = 0, cb = 4;
  EXPECT_EQ(user.GetUserRegValue("JtCPSCount", &v, &cb, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(v, 9u);
  DWORD type = 0, needed = 0;
  v = 0;
  EXPECT_EQ(user.ReadPrinterValue(hUse, "JtCPSCount", &type, reinterpret_cast<BYTE*>(&v), 4, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(v, 9u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));

  EXPECT_FALSE(user.SaveRegData(hUse, "Direct", REG_DWORD, reinterpret_cast<const BYTE*>(&nine), 4));
  EXPECT_EQ(user.GetLastErrorCode(), 7u);
  ClosePrinter(hUse);
  DriverControlTestAccess::Attach(user, nullptr, "Office Laser");
}

TEST_F(SettingsStorage, PerUserKeyOfAConnectionHasCommasForBackslashes) {
  CDriverControl dc;
  DriverControlTestAccess::Attach(dc, nullptr, "\\\\srv\\Shared Laser");
  EXPECT_EQ(dc.GetRegPrinterName(), ",,srv,Shared Laser");
  const DWORD one = 1;
  ASSERT_EQ(dc.SetUserRegValue("Flag", REG_DWORD, &one, 4, "PolicyManager"), ERROR_SUCCESS);
  HKEY hKey = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel\\,,srv,Shared Laser\\PolicyManager", 0,
                          KEY_READ, &hKey),
            ERROR_SUCCESS);
  RegCloseKey(hKey);
  DWORD v = 0, cb = 4;
  EXPECT_EQ(dc.GetUserRegValue("Flag", &v, &cb, "PolicyManager"), ERROR_SUCCESS);
  EXPECT_EQ(v, 1u);
  EXPECT_NE(dc.GetUserRegValue("Flag", &v, &cb, nullptr), ERROR_SUCCESS);
}

}  // namespace
