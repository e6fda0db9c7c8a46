// The printer's custom box list through the settings object (features 3006
// to 3008): changes wait for the save, passwords are kept in stored form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "settings_test_support.h"

namespace {

#pragma pack(push, 1)
struct Box {
  char16_t name[65];
  char16_t user[129];
  char number[5];
  char password[17];
  BYTE flags[3];
  BYTE reserved;
};
struct BoxRecord {
  INT index;
  Box box;
};
#pragma pack(pop)
static_assert(sizeof(Box) == 414);
static_assert(offsetof(Box, number) == 388);
static_assert(offsetof(Box, password) == 393);
static_assert(offsetof(Box, flags) == 410);

Box MakeBox(const char* number, const std::u16string& name, const char* password, BYTE flag = 0) {
  Box b{};
  std::memcpy(b.name, name.data(), 2 * name.size());
  std::memcpy(b.user, u"alice", 10);
  std::strncpy(b.number, number, 4);
  std::memcpy(b.password, password, std::strlen(password));
  b.flags[0] = flag;
  return b;
}

class CustomBoxes : public settingstest::AttachedControlFixture {
 protected:
  BoxRecord Rec(INT index, const Box& b) { return BoxRecord{index, b}; }
  bool Add(INT position, const Box& b) {
    BoxRecord r = Rec(position, b);
    return dc_->SetData(3007, &r) == 1;
  }
  std::vector<Box> List() {
    std::vector<BYTE> rec(4 + 414 * 16, 0);
    const DWORD capacity = 16;
    std::memcpy(rec.data(), &capacity, 4);
    EXPECT_EQ(dc_->GetData(3006, rec.data()), 1);
    DWORD n = 0;
    std::memcpy(&n, rec.data(), 4);
    std::vector<Box> boxes(n);
    if (n) std::memcpy(boxes.data(), rec.data() + 4, 414 * n);
    return boxes;
  }
  std::vector<std::string> Numbers() {
    std::vector<std::string> v;
    for (const Box& b : List()) v.emplace_back(b.number);
    return v;
  }
  // The queued "JtUBOXData" bytes.
  std::vector<BYTE> QueuedData() {
    for (const PendingRegEntry& e : dc_->GetPendingWrites())
      if (std::u16string(e.pszName) == u"JtUBOXData") return std::vector<BYTE>(e.pData, e.pData + e.cbData);
    return {};
  }
};

TEST_F(CustomBoxes, AddReplaceInsertAndDelete) {
  ASSERT_TRUE(Add(0, MakeBox("0001", u"First", "pw1")));
  ASSERT_TRUE(Add(0, MakeBox("0002", u"Second", "pw2")));
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"0001", "0002"}));
  // Position 1 of a two-box list: the new box goes second.
  ASSERT_TRUE(Add(1, MakeBox("0003", u"Third", "pw3")));
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"0001", "0003", "0002"}));
  // The same number again replaces name, password and flags in place.
  ASSERT_TRUE(Add(0, MakeBox("0001", u"Renamed", "new", 1)));
  std::vector<Box> boxes = List();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(std::u16string(boxes[0].name), u"Renamed");
  EXPECT_STREQ(boxes[0].password, "new");
  EXPECT_EQ(boxes[0].flags[0], 1);

  // Stored bytes hold the password enciphered; the caller sees it plain.
  const std::vector<BYTE> stored = QueuedData();
  ASSERT_EQ(stored.size(), 3u * 414);
  EXPECT_NE(std::memcmp(&stored[393], "new", 3), 0);
  EXPECT_EQ(ReadStoredPassword(&stored[393], 17), "new");

  // Reading one box by number, then by index.
  BoxRecord r = Rec(0, MakeBox("0002", u"", ""));
  ASSERT_EQ(dc_->GetData(3007, &r), 1);
  EXPECT_EQ(std::u16string(r.box.name), u"Second");
  r = Rec(1, Box{});
  ASSERT_EQ(dc_->GetData(3007, &r), 1);
  EXPECT_STREQ(r.box.number, "0003");
  r = Rec(0, MakeBox("0009", u"", ""));
  EXPECT_EQ(dc_->GetData(3007, &r), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 121u);

  // Deleting by index 5 of three changes nothing; by number removes it.
  r = Rec(5, Box{});
  EXPECT_EQ(dc_->SetData(3008, &r), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 121u);
  EXPECT_EQ(Numbers().size(), 3u);
  r = Rec(0, MakeBox("0003", u"", ""));
  ASSERT_EQ(dc_->SetData(3008, &r), 1);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"0001", "0002"}));

  // Nothing reaches the printer before the save.
  DWORD type = 0, needed = 0;
  GetPrinterDataW(h_, u"JtUBOXData", &type, nullptr, 0, &needed);
  EXPECT_EQ(needed, 0u);
}

TEST_F(CustomBoxes, ListReadAndWritten) {
  std::vector<BYTE> rec(4 + 414 * 3, 0);
  const DWORD three = 3;
  std::memcpy(rec.data(), &three, 4);
  for (int i = 0; i < 3; ++i) {
    Box b = MakeBox(("000" + std::to_string(i)).c_str(), u"Box", "p");
    std::memcpy(rec.data() + 4 + 414 * i, &b, 414);
  }
  ASSERT_EQ(dc_->SetData(3006, rec.data()), 1);
  std::vector<BYTE> small(4 + 414, 0);
  const DWORD one = 1;
  std::memcpy(small.data(), &one, 4);
  EXPECT_EQ(dc_->GetData(3006, small.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 4u);
  DWORD count = 0;
  std::memcpy(&count, small.data(), 4);
  EXPECT_EQ(count, 3u);

  // A password that fills its whole field is refused, nothing queued anew.
  Box full = MakeBox("0042", u"Full", "");
  std::memset(full.password, 'x', sizeof(full.password));
  EXPECT_FALSE(Add(0, full));
  EXPECT_EQ(dc_->GetLastErrorCode(), 15u);
  EXPECT_EQ(List().size(), 3u);

  // A count of 0 removes both values.
  const DWORD zero = 0;
  std::memcpy(rec.data(), &zero, 4);
  ASSERT_EQ(dc_->SetData(3006, rec.data()), 1);
  EXPECT_TRUE(List().empty());
  EXPECT_EQ(dc_->GetPendingDeletes().size(), 2u);
}

TEST_F(CustomBoxes, StoredDataShorterThanItsCountAndOldClearPasswords) {
  // Two boxes claimed, one and a half stored; the password kept in clear.
  std::vector<BYTE> data(414 + 200, 0);
  Box b = MakeBox("0007", u"Old", "clear");
  std::memcpy(data.data(), &b, 414);
  const DWORD two = 2;
  ASSERT_EQ(SetPrinterDataW(h_, u"JtUBOXCount", REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(SetPrinterDataW(h_, u"JtUBOXData", REG_BINARY, data.data(), static_cast<DWORD>(data.size())),
            static_cast<DWORD>(ERROR_SUCCESS));
  std::vector<Box> boxes = List();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_STREQ(boxes[0].password, "clear");
  BoxRecord r = Rec(1, Box{});
  EXPECT_EQ(dc_->GetData(3007, &r), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 121u);
}

TEST_F(CustomBoxes, RefusedWhileLockedUntilUnlocked) {
  ASSERT_TRUE(Add(0, MakeBox("0001", u"Kept", "pw")));
  PRINTER_SETUP setup{};
  DriverControlTestAccess::SetSetup(*dc_, &setup);
  ASSERT_TRUE(dc_->SetAdminPassword(const_cast<char*>("adm")));
  const std::vector<BYTE> before = QueuedData();
  EXPECT_FALSE(Add(0, MakeBox("0002", u"New", "pw")));
  EXPECT_EQ(dc_->GetLastErrorCode(), 101u);
  BoxRecord r = Rec(0, MakeBox("0001", u"", ""));
  EXPECT_EQ(dc_->SetData(3008, &r), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 101u);
  EXPECT_EQ(QueuedData(), before);
  ASSERT_TRUE(dc_->TempUnlockAdminSettings(const_cast<char*>("adm")));
  EXPECT_TRUE(Add(0, MakeBox("0002", u"New", "pw")));
  DriverControlTestAccess::SetSetup(*dc_, nullptr);
}

TEST_F(CustomBoxes, RefusedWithoutSharedAccess) {
  zv::spooler::SetAdministrator(false);
  HANDLE hUse = settingstest::OpenWithAccess(pdtest::kLocalPrinter, PRINTER_ACCESS_USE);
  ASSERT_NE(hUse, nullptr);
  CDriverControl user;
  DriverControlTestAccess::Attach(user, hUse, "Office Laser");
  BoxRecord r{0, MakeBox("0001", u"x", "y")};
  EXPECT_EQ(user.SetData(3007, &r), 0);
  EXPECT_EQ(user.GetLastErrorCode(), 17u);
  EXPECT_TRUE(user.GetPendingWrites().empty());
  DriverControlTestAccess::Attach(user, nullptr, nullptr);
  ClosePrinter(hUse);
}

}  // namespace
