// The job setup helpers: the device configuration of a newer setup record,
// the custom job record applied to pdMain, and the record's file, read only
// from the printing user's temporary folder and gone once read.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../src/job_setup.h"
#include "framework/byte_fields.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "user_driver_test_support.h"

namespace {

// A setup record with its device configuration present, PDL class, save
// stamp and a marker in every copied block.
struct SetupRecord {
  alignas(8) PRINTER_SETUP setup{};
  SetupRecord(BYTE bPresent, BYTE bPdlClass, DWORD dwDate, DWORD dwTime, BYTE bMark) {
    auto* p = Bytes();
    p[192] = bPresent;
    p[193] = bPdlClass;
    zv::WriteAt<DWORD>(p, 4176, dwDate);
    zv::WriteAt<DWORD>(p, 4180, dwTime);
    for (size_t at : {48u, 91u, 92u, 194u, 199u, 208u, 231u, 412u, 491u, 492u, 1019u, 4456u, 4983u}) p[at] = bMark;
    p[96] = bMark;  // outside the device configuration
    zv::WriteAt<DWORD>(p, 8, bMark == 0xAA ? 0xFFFFFFFFu : 0);
  }
  BYTE* Bytes() { return reinterpret_cast<BYTE*>(&setup); }
};

constexpr DWORD kDate = (2026u << 16) | (12u << 8) | 18u;
constexpr DWORD kTime = (9u << 24) | (30u << 16);
constexpr DWORD kDeviceBits = 0x07DC0000u;  // bits 18-20 and 22-26

TEST(JobSetupHelpers, DeviceConfigurationOfANewerRecord) {
  struct Case {
    const char* what;
    BYTE bPresent, bClass;
    DWORD dwDate, dwTime;
    bool copied;
  };
  const Case cases[] = {
      {"one second later", 1, 0, kDate, kTime + (1u << 8), true},
      {"same stamp", 1, 0, kDate, kTime, false},
      {"later date, earlier time", 1, 2, kDate + 1, kTime - (1u << 16), true},
      {"earlier date, later time", 1, 2, kDate - 1, kTime + (1u << 24), false},
      {"not present", 0, 0, kDate + 1, kTime, false},
      {"PDL class 5", 1, 5, kDate + 1, kTime, false},
      {"PDL class 13", 1, 13, kDate + 1, kTime, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetupRecord from(c.bPresent, c.bClass, c.dwDate, c.dwTime, 0xAA);
    SetupRecord to(1, 0, kDate, kTime, 0x11);
    EXPECT_EQ(SyncDeviceConfiguration(&from.setup, &to.setup), c.copied);
    BYTE* p = to.Bytes();
    for (size_t at : {48u, 91u, 92u, 194u, 199u, 208u, 231u, 412u, 491u, 492u, 1019u, 4456u, 4983u})
      EXPECT_EQ(p[at], c.copied ? 0xAA : 0x11) << at;
    EXPECT_EQ(p[96], 0x11);
    EXPECT_EQ(zv::ReadAt<DWORD>(p, 8), c.copied ? kDeviceBits : 0u);
    EXPECT_EQ(zv::ReadAt<DWORD>(p, 4176), c.copied ? c.dwDate : kDate);
  }
  SetupRecord any(1, 0, kDate, kTime, 1);
  EXPECT_FALSE(SyncDeviceConfiguration(nullptr, &any.setup));
  EXPECT_FALSE(SyncDeviceConfiguration(&any.setup, nullptr));
}

// A PostScript-class source drops its device-copies bit (232 bit 2) over a
// destination of another class that has it, except in explorer.exe.
TEST(JobSetupHelpers, DeviceCopiesBitOfAPostScriptSource) {
  struct Case {
    const char* host;
    BYTE bToClass;
    bool kept;
  };
  const Case cases[] = {
      {"C:\\Windows\\explorer.exe", 0, true},
      {"C:\\Program Files\\Office\\WINWORD.EXE", 0, false},
      {"C:\\Program Files\\Office\\WINWORD.EXE", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.host);
    SetupRecord from(1, 3, kDate + 1, kTime, 0);
    SetupRecord to(1, c.bToClass, kDate, kTime, 0);
    zv::WriteAt<WORD>(from.Bytes(), 232, 0x0005);
    zv::WriteAt<WORD>(to.Bytes(), 232, 0x0004);
    ASSERT_TRUE(SyncDeviceConfiguration(&from.setup, &to.setup));
    EXPECT_EQ(zv::ReadAt<WORD>(to.Bytes(), 232), c.kept ? 0x0005 : 0x0001);
  }
}

// ---- The custom job record ------------------------------------------------------

template <typename T>
T At(const std::vector<BYTE>& devmode, size_t offset) {
  T v{};
  std::memcpy(&v, devmode.data() + kDevModeWPublicSize + offset, sizeof(T));
  return v;
}

struct Record {
  std::vector<BYTE> bytes = std::vector<BYTE>(kCustomBlockSize, 0);
  template <typename T>
  Record& Put(size_t offset, T v) {
    std::memcpy(bytes.data() + offset, &v, sizeof(T));
    return *this;
  }
};

TEST(JobSetupHelpers, CustomJobRecordChangesOnlyWhatItSets) {
  struct Case {
    const char* what;
    Record record;
    DWORD dw380Before;
    bool bBit31;
  };
  const Case cases[] = {
      {"both sizes equal keep bit 31", Record().Put<BYTE>(0, 1).Put<DWORD>(4, 210).Put<DWORD>(8, 297).Put<BYTE>(12, 1)
                                           .Put<DWORD>(16, 210).Put<DWORD>(20, 297),
       0x80000000u, true},
      {"sizes differ clear it", Record().Put<BYTE>(0, 1).Put<DWORD>(4, 210).Put<DWORD>(8, 297).Put<BYTE>(12, 1)
                                    .Put<DWORD>(16, 210).Put<DWORD>(20, 298),
       0x80000000u, false},
      {"one size only clears it", Record().Put<BYTE>(12, 1).Put<DWORD>(16, 100).Put<DWORD>(20, 100), 0x80000000u,
       false},
      {"equal paper codes set it", Record().Put<SHORT>(26, 9).Put<SHORT>(28, 9), 0, true},
      {"different paper codes clear it", Record().Put<SHORT>(26, 9).Put<SHORT>(28, 5), 0x80000000u, false},
      {"no paper code keeps it", Record(), 0x80000000u, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0);
    rtest::PutMain<DWORD>(devmode, 380, c.dw380Before | 0x1234);
    auto* pMain = reinterpret_cast<PrivateBlockHeader*>(devmode.data() + kDevModeWPublicSize);
    ASSERT_TRUE(ApplyCustomJobRecord(pMain, c.record.bytes.data()));
    EXPECT_EQ((At<DWORD>(devmode, 380) & 0x80000000u) != 0, c.bBit31);
    EXPECT_EQ(At<DWORD>(devmode, 380) & 0x7FFFFFFFu, 0x1234u);
  }

  // Every field at once.
  Record r;
  r.Put<BYTE>(0, 1).Put<DWORD>(4, 210).Put<DWORD>(8, 297);
  r.Put<WORD>(24, 3).Put<WORD>(30, 2).Put<BYTE>(32, 1).Put<WORD>(34, 0xFFFD).Put<WORD>(36, 3);
  r.Put<WORD>(216, 0).Put<WORD>(218, 150).Put<WORD>(220, 1).Put<DWORD>(224, 0xCAFE).Put<WORD>(358, 1);
  std::memset(r.bytes.data() + 228, 'a', 16);  // no terminator: cut to 15
  std::memcpy(r.bytes.data() + 244, "group text", 11);
  std::memset(r.bytes.data() + 277, 'z', 81);  // cut to 80
  std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0);
  rtest::PutMain<WORD>(devmode, 408, 0xFF00);
  rtest::PutMain<DWORD>(devmode, 284, 0xF0F);
  rtest::PutMain<DWORD>(devmode, 820, 0);
  auto* pMain = reinterpret_cast<PrivateBlockHeader*>(devmode.data() + kDevModeWPublicSize);
  ASSERT_TRUE(ApplyCustomJobRecord(pMain, r.bytes.data()));
  EXPECT_TRUE(At<DWORD>(devmode, 16) & (1u << 17));
  EXPECT_EQ(At<WORD>(devmode, 428) & 0x30, 0x30);
  EXPECT_EQ(At<DWORD>(devmode, 680) & 1u, 1u);
  EXPECT_EQ(At<DWORD>(devmode, 684), 0xCAFEu);
  EXPECT_EQ(At<DWORD>(devmode, 820) & 1u, 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(devmode.data() + kDevModeWPublicSize + 688)), std::string(15, 'a'));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(devmode.data() + kDevModeWPublicSize + 704)), "group text");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(devmode.data() + kDevModeWPublicSize + 737)), std::string(80, 'z'));
  EXPECT_EQ(At<DWORD>(devmode, 272), 2100u);
  EXPECT_EQ(At<DWORD>(devmode, 276), 2970u);
  EXPECT_EQ(At<DWORD>(devmode, 284), 0xF02u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(devmode.data() + kDevModeWPublicSize + 288)), "PellanCustom");
  EXPECT_FLOAT_EQ(At<float>(devmode, 512), 1.5f);
  EXPECT_EQ(At<WORD>(devmode, 404), 3);
  EXPECT_EQ(At<WORD>(devmode, 500), 2);
  EXPECT_TRUE(At<DWORD>(devmode, 504) & 8u);
  EXPECT_EQ(At<WORD>(devmode, 408), 0xFF05);

  // Pages per sheet 4: no bit 3; a set value at 216 clears flag 17.
  Record four;
  four.Put<WORD>(30, 4).Put<WORD>(216, 1);
  std::vector<BYTE> dm4 = rtest::BuildDevMode(600, 600, 1, 0);
  rtest::PutMain<DWORD>(dm4, 16, 1u << 17);
  ASSERT_TRUE(ApplyCustomJobRecord(reinterpret_cast<PrivateBlockHeader*>(dm4.data() + kDevModeWPublicSize),
                                   four.bytes.data()));
  EXPECT_EQ(At<WORD>(dm4, 500), 4);
  EXPECT_FALSE(At<DWORD>(dm4, 504) & 8u);
  EXPECT_FALSE(At<DWORD>(dm4, 16) & (1u << 17));
  EXPECT_FALSE(ApplyCustomJobRecord(nullptr, four.bytes.data()));
  EXPECT_FALSE(ApplyCustomJobRecord(reinterpret_cast<PrivateBlockHeader*>(dm4.data() + kDevModeWPublicSize), nullptr));
}

// The record file: only a plain file of the user's temporary folder, at most
// the byte count and never more than the record, gone once read.
TEST(JobSetupHelpers, RecordFileFromTheTemporaryFolder) {
  WCHAR szTemp[MAX_PATH + 1] = {};
  ASSERT_NE(GetTempPathW(MAX_PATH + 1, szTemp), 0u);
  std::filesystem::path temp = zv::fs::ToHostPath(std::u16string(szTemp));
  if (!temp.has_filename()) temp = temp.parent_path();
  std::filesystem::create_directories(temp);
  const std::filesystem::path other = temp.parent_path() / "not-temp";
  std::filesystem::create_directories(other);
  auto write = [](const std::filesystem::path& p, size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i % 251 + 1);
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  struct Case {
    const char* what;
    std::filesystem::path file;
    size_t size;
    DWORD count;
    bool read;
    size_t filled;  // bytes of the record that came from the file
  };
  const Case cases[] = {
      {"whole record", temp / "rec1.cfg", 2000, 4096, true, 1024},
      {"byte count", temp / "rec2.cfg", 2000, 10, true, 10},
      {"shorter file", temp / "rec3.cfg", 100, 1024, true, 100},
      {"other folder", other / "rec4.cfg", 2000, 1024, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.file, c.size);
    std::vector<BYTE> record(kCustomBlockSize + 16, 0xEE);
    std::fill(record.begin(), record.begin() + kCustomBlockSize, 0);
    EXPECT_EQ(ReadCustomJobRecord(record.data(), zv::fs::ToWindowsPath(c.file), c.count), c.read);
    for (size_t i = 0; i < kCustomBlockSize; ++i)
      ASSERT_EQ(record[i], i < c.filled ? static_cast<BYTE>(i % 251 + 1) : 0) << i;
    EXPECT_EQ(record[kCustomBlockSize], 0xEE);
    EXPECT_EQ(std::filesystem::exists(c.file), !c.read);
    std::error_code ec;
    std::filesystem::remove(c.file, ec);
  }
  std::vector<BYTE> record(kCustomBlockSize, 0);
  EXPECT_FALSE(ReadCustomJobRecord(record.data(), zv::fs::ToWindowsPath(temp / "missing.cfg"), 1024));
  EXPECT_FALSE(ReadCustomJobRecord(nullptr, zv::fs::ToWindowsPath(temp / "missing.cfg"), 1024));
}

// Start of document takes the device configuration of the PDEV's newer
// setup record into the job's.
using JobSetupStartDocTest = utest::UserDriverTest;
TEST_F(JobSetupStartDocTest, StartOfDocumentSyncsTheNewerPdevSetup) {
  Model(0, 0);
  auto* p = reinterpret_cast<BYTE*>(&setup);
  p[192] = 1;
  p[48] = 0x5C;
  zv::WriteAt<DWORD>(p, 4176, 2099u << 16);  // later than any save of the stored record
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  const auto* pJobSetup = reinterpret_cast<const BYTE*>(JobSetup(pJob));
  EXPECT_EQ(pJobSetup[48], 0x5C);
  EXPECT_EQ(pJobSetup[192], 1);
}

}  // namespace
