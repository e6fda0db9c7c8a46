// The user-ID list files both ways: the comma-separated file with its
// header, field and character rules, and the binary file of fixed-width
// records, as exported and imported by the user-ID list dialog and the
// administrator dialog.
#include "framework/user_id_list_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

UserIDEntry Entry(const std::string& name, const std::string& id, const std::string& password) {
  UserIDEntry e{};
  std::memcpy(e.szUserName, name.data(), name.size());
  std::memcpy(e.szUserID, id.data(), id.size());
  std::memcpy(e.szPassword, password.data(), password.size());
  return e;
}

std::vector<std::string> Rows(const std::vector<UserIDEntry>& list) {
  std::vector<std::string> rows;
  for (const auto& e : list)
    rows.push_back(std::string(e.szUserName) + "|" + e.szUserID + "|" + reinterpret_cast<const char*>(e.szPassword));
  return rows;
}

std::string Head(int count) {
  return "Driver,\r\nText,\r\n\r\n\r\nUser ID:," + std::to_string(count) + "\r\nUserName,UserID,Password\r\n";
}

INT ParseText(const std::string& text, const UserIDFileLimits& limits, std::vector<UserIDEntry>* list) {
  return UserIDListFile::Parse(reinterpret_cast<const BYTE*>(text.data()), text.size(), limits, list);
}

TEST(UserIDListFile, ExportAndImportKeepQuotesAndCommas) {
  const std::vector<UserIDEntry> list = {Entry("Smith, \"Al\"", "1234", "99"), Entry("ann", "5678", "")};
  const UserIDListFile::Heading heading{u"Morvade Driver", u"Text of 2001", 1252};
  const std::string text = UserIDListFile::Format(heading, list);
  EXPECT_EQ(text.substr(0, 16), "Morvade Driver,\r");
  EXPECT_NE(text.find("\"'Smith, \"\"Al\"\"\",\"'1234\",\"'99\"\r\n"), std::string::npos);
  std::vector<UserIDEntry> got = {Entry("kept", "1", "")};
  ASSERT_EQ(ParseText(text, {}, &got), kUserIDFileRead);
  EXPECT_EQ(Rows(got), Rows(list));
}

TEST(UserIDListFile, RefusedFilesLeaveTheListAlone) {
  const std::string row = "\"'ann\",\"'1234\",\"'99\"\r\n";
  struct Case {
    const char* what;
    std::string text;
    UserIDFileLimits limits;
    INT result;
  };
  const Case cases[] = {
      {"count 0", Head(0), {}, kUserIDFileCountOutOfRange},
      {"count above the capacity", Head(3) + row, {2, 0, 0, {}, 0, 0, 0}, kUserIDFileCountOutOfRange},
      {"an empty line after the last row", Head(1) + row + "\r\n", {}, kUserIDFileInvalid},
      {"bytes without CR LF after the last row are ignored", Head(1) + row + "tail", {}, kUserIDFileRead},
      {"a row missing", Head(2) + row, {}, kUserIDFileInvalid},
      {"the same user ID twice", Head(2) + row + row, {}, kUserIDFileInvalid},
      {"a non-ASCII user ID", Head(1) + "\"'ann\",\"'12\xc3\xa9\",\"'\"\r\n", {100, 1, 0, {}, 0, 0, 0}, kUserIDFileInvalid},
      {"a letter in a type-0 ID", Head(1) + "\"'ann\",\"'12a\",\"'\"\r\n", {}, kUserIDFileInvalid},
      {"a letter in a type-1 ID", Head(1) + "\"'ann\",\"'12a\",\"'pw\"\r\n", {100, 1, 0, {}, 0, 0, 0}, kUserIDFileRead},
      {"an ID over the type's 16 bytes", Head(1) + "\"'ann\",\"'" + std::string(17, '1') + "\",\"'\"\r\n", {},
       kUserIDFileInvalid},
      {"an ID over the model's limit", Head(1) + "\"'ann\",\"'12345\",\"'\"\r\n", {100, 0, 4, {}, 0, 0, 0}, kUserIDFileInvalid},
      {"a password over 16 bytes", Head(1) + "\"'ann\",\"'1\",\"'" + std::string(17, '2') + "\"\r\n", {},
       kUserIDFileInvalid},
      {"line 3 not empty", "Driver,\r\nText,\r\nx\r\n\r\nUser ID:,1\r\nUserName,UserID,Password\r\n" + row, {},
       kUserIDFileInvalid},
      {"line 6 of another list", "Driver,\r\nText,\r\n\r\n\r\nUser ID:,1\r\nCode,UserID\r\n" + row, {},
       kUserIDFileInvalid},
      {"a header line over 255 bytes", std::string(300, 'x') + "\r\n" + Head(1).substr(9) + row, {},
       kUserIDFileInvalid},
      {"a row with one field: no user ID", Head(1) + "\"'ann\"\r\n", {}, kUserIDFileInvalid},
      {"a row with two fields: an empty password", Head(1) + "\"'ann\",\"'1\"\r\n", {}, kUserIDFileRead},
      {"a NUL inside the user ID", Head(1) + std::string("\"'ann\",\"'\0\0\x19\",\"'\"\r\n", 19), {},
       kUserIDFileInvalid},
      {"a NUL inside the user name", Head(1) + std::string("\"'a\0n\",\"'1\",\"'\"\r\n", 17), {}, kUserIDFileInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<UserIDEntry> got = {Entry("kept", "1", "")};
    EXPECT_EQ(ParseText(c.text, c.limits, &got), c.result);
    if (c.result != kUserIDFileRead) {
      EXPECT_EQ(Rows(got), (std::vector<std::string>{"kept|1|"}));
    }
  }
}

TEST(UserIDBinaryFile, RecordsBothWays) {
  UserIDBinaryFile::Form form;  // IDs of 16 bytes, user names of 128
  const std::vector<UserIDEntry> list = {Entry("ann", "1234", std::string(70, 'p')), Entry("ann", "1234", "")};
  const std::string bytes = UserIDBinaryFile::Format(form, list);
  ASSERT_EQ(bytes.size(), 20u + 2 * (16 + 64 + 128));
  EXPECT_EQ(bytes.substr(0, 9), std::string("MGMTCODE\0", 9));
  std::vector<UserIDEntry> got;
  ASSERT_EQ(UserIDBinaryFile::Parse(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), form, &got),
            kUserIDFileRead);
  // Duplicates come in as they are; the password keeps 64 bytes.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(got[0].szPassword)), std::string(64, 'p'));
  EXPECT_EQ(std::string(got[1].szUserID), "1234");

  struct Case {
    const char* what;
    std::string bytes;
    UserIDBinaryFile::Form form;
    INT result;
  };
  UserIDBinaryFile::Form other = form;
  other.limits.wMaxLength = 20;
  UserIDBinaryFile::Form admin = form;
  admin.cbUserName = 21;
  UserIDBinaryFile::Form small = form;
  small.limits.nCapacity = 1;
  std::string empty(20, '\0');
  std::memcpy(empty.data(), "MGMTCODE", 8);
  std::string negative = empty;
  negative[16] = negative[17] = negative[18] = negative[19] = '\xff';
  const Case cases[] = {
      {"an empty list", empty, form, kUserIDFileRead},
      {"a negative count", negative, form, kUserIDFileInvalid},
      {"another max ID length", bytes, other, kUserIDFileInvalid},
      {"the administrator dialog's variant", bytes, admin, kUserIDFileInvalid},
      {"above the capacity", bytes, small, kUserIDFileCountOutOfRange},
      {"one byte more", bytes + "x", form, kUserIDFileInvalid},
      {"one byte less", bytes.substr(0, bytes.size() - 1), form, kUserIDFileInvalid},
      {"another signature", "MGMTCODX" + bytes.substr(8), form, kUserIDFileInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<UserIDEntry> kept = {Entry("kept", "1", "")};
    EXPECT_EQ(UserIDBinaryFile::Parse(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size(), c.form, &kept),
              c.result);
    if (c.result != kUserIDFileRead) {
      EXPECT_EQ(Rows(kept), (std::vector<std::string>{"kept|1|"}));
    }
  }
}

TEST(UserIDFiles, FilesOnDisk) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zvuseridfiles." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto path = [&](const char* name) {
    const std::string p = (dir / name).string();
    return std::u16string(p.begin(), p.end());
  };
  const std::vector<UserIDEntry> list = {Entry("ann", "1234", "99")};
  ASSERT_TRUE(UserIDListFile::Write(path("ids.csv").c_str(), {u"Driver", u"Text", 0}, list));
  ASSERT_TRUE(UserIDBinaryFile::Write(path("ids.zvc").c_str(), {}, list));
  std::vector<UserIDEntry> a, b;
  EXPECT_EQ(UserIDListFile::Read(path("ids.csv").c_str(), {}, &a), kUserIDFileRead);
  EXPECT_EQ(UserIDBinaryFile::Read(path("ids.zvc").c_str(), {}, &b), kUserIDFileRead);
  EXPECT_EQ(Rows(a), Rows(list));
  EXPECT_EQ(Rows(b), Rows(list));
  EXPECT_EQ(UserIDListFile::Read(path("missing.csv").c_str(), {}, &a), kUserIDFileInvalid);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
