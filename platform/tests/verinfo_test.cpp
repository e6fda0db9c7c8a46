/*
 * Checks the version-information calls against real module files and against deliberately damaged
 * data. Built modules are first copied into a Windows driver folder on the host, then the size
 * call and the data call produce a block, and the query helpers pick the fixed part or a text out
 * of it. Failures are provoked at two stages: by changing the bytes of an image before it is
 * placed, or the bytes of a block after it was read. The tests share the folder and reuse file
 * names, so each one places its own copy before reading.
 */
#include "platform/verinfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "test_state_dir.h"

namespace {

namespace stdfs = std::filesystem;

// The calls under test get this Windows spelling; files are written through the host path that
// ToHostPath derives from it.
const char kFolder[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";

// A file that cannot be opened gives an empty string and no test failure here, so a wrong path
// shows up only in the checks that follow.
std::string FileBytes(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes bytes to a file of the driver folder; returns its Windows path.
std::u16string PlaceBytes(const std::string& bytes, const std::string& fileName) {
  std::u16string folder = zv::Utf8ToUtf16(kFolder);
  stdfs::path host = zv::fs::ToHostPath(folder);
  stdfs::create_directories(host);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // caller reads the file. Truncation matters because tests reuse names: a shorter file must not
  // keep the tail of a longer one.
  std::ofstream(host / fileName, std::ios::binary | std::ios::trunc) << bytes;
  return folder + u"\\" + zv::Utf8ToUtf16(fileName);
}

// The file name is free to differ from the name in the version resource: VQTEST84.DLL still
// reports ZvResTest.DLL as its OriginalFilename.
std::u16string Place(const stdfs::path& built, const std::string& fileName) {
  return PlaceBytes(FileBytes(built), fileName);
}

// The whole version information of a file (empty on failure).
std::vector<BYTE> VersionInfo(const std::u16string& file) {
  // Starts at 1 so that the check for 0 proves the call wrote the handle.
  DWORD handle = 1;
  DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  // Callers must assert that the result is not empty before they query it, since an empty vector
  // has no block to point at.
  if (size == 0) return {};
  std::vector<BYTE> block(size);
  EXPECT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, block.data()));
  return block;
}

// Copies the structure out, so the result outlives the block and does not depend on its alignment.
// If the query fails, the failure is recorded and an all-zero structure is returned.
VS_FIXEDFILEINFO Fixed(const std::vector<BYTE>& block) {
  VS_FIXEDFILEINFO info{};
  LPVOID p = nullptr;
  UINT len = 0;
  EXPECT_TRUE(VerQueryValueW(block.data(), u"\\", &p, &len));
  EXPECT_EQ(len, sizeof info);
  if (p) std::memcpy(&info, p, sizeof info);
  return info;
}

// A text value, or "<error N>".
std::u16string Text(const void* block, const std::u16string& path) {
  LPVOID p = nullptr;
  UINT len = 0;
  // Cleared first so that the number in the error text comes from this query and not from an
  // earlier call.
  SetLastError(0);
  if (!VerQueryValueW(block, path.c_str(), &p, &len)) return u"<error " + zv::Utf8ToUtf16(std::to_string(GetLastError())) + u">";
  std::u16string s = zv::U16(static_cast<LPCWSTR>(p));
  EXPECT_EQ(len, s.size() + 1) << zv::Utf16ToUtf8(path);
  return s;
}

// The 64-bit file version the module manager works with.
uint64_t FileVersion(const std::vector<BYTE>& block) {
  // The high half comes from the MS field: 0x00020002 and 0x00040025 join to 0x0002000200040025.
  VS_FIXEDFILEINFO info = Fixed(block);
  return (uint64_t{info.dwFileVersionMS} << 32) | info.dwFileVersionLS;
}

uint64_t VersionNumber(const char* text) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  EXPECT_EQ(std::sscanf(text, "%u.%u.%u.%u", &a, &b, &c, &d), 4);
  return (uint64_t{a} << 48) | (uint64_t{b} << 32) | (uint64_t{c} << 16) | d;
}

TEST(VerInfo, ReadsAModuleFileWithoutRunningIt) {
  const stdfs::path log = stdfs::path(zvtest::StateDir()) / "resmodule.log";
  // Loading the module writes to the file named here. The variable must be set before the version
  // calls, or a module that did run would leave no log and the check for its absence would prove
  // nothing.
  setenv("ZV_RESMODULE_LOG", log.c_str(), 1);
  const std::u16string file = Place(ZV_RESMODULE_PATH, "VQTEST84.DLL");

  std::vector<BYTE> block = VersionInfo(file);
  ASSERT_FALSE(block.empty());
  VS_FIXEDFILEINFO info = Fixed(block);
  EXPECT_EQ(info.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(info.dwStrucVersion, VS_FFI_STRUCVERSION);
  EXPECT_EQ(info.dwFileVersionMS, 0x00020002u);
  EXPECT_EQ(info.dwFileVersionLS, 0x00040025u);
  EXPECT_EQ(info.dwProductVersionMS, 0x00020002u);
  EXPECT_EQ(info.dwProductVersionLS, 0x00040025u);
  EXPECT_EQ(info.dwFileType, VFT_DLL);
  EXPECT_EQ(info.dwFileOS, VOS_NT_WINDOWS32);
  EXPECT_EQ(FileVersion(block), 0x0002000200040025u);  // 2.2.4.37

  // Nothing of the module ran and it is not loaded.
  EXPECT_FALSE(stdfs::exists(log));
  EXPECT_EQ(GetModuleHandleW(file.c_str()), nullptr);
  // (The check above can see code run: loading does.)
  HMODULE m = LoadLibraryW(file.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(FileBytes(log), "init\n");
  FreeLibrary(m);
  unsetenv("ZV_RESMODULE_LOG");
}

// The paths show the lookup rules: case does not matter, the leading backslash may be left out,
// and an absent string, language table or block gives 1813, ERROR_RESOURCE_TYPE_NOT_FOUND.
TEST(VerInfo, QueriesTextsAndTranslations) {
  std::vector<BYTE> block = VersionInfo(Place(ZV_RESMODULE_PATH, "VQTEST84.DLL"));
  ASSERT_FALSE(block.empty());
  const struct {
    const char16_t* path;
    const char16_t* text;
  } cases[] = {
      {u"\\StringFileInfo\\040904b0\\FileVersion", u"2.2.4.37"},
      {u"\\stringfileinfo\\040904B0\\fileversion", u"2.2.4.37"},
      {u"StringFileInfo\\040904b0\\ProductVersion", u"2.2.4.37"},
      {u"\\StringFileInfo\\040904b0\\CompanyName", u"Zv Test"},
      {u"\\StringFileInfo\\040904b0\\FileDescription", u"Resource test module \u00fc"},
      {u"\\StringFileInfo\\040904b0\\OriginalFilename", u"ZvResTest.DLL"},
      {u"\\StringFileInfo\\040904b0\\InternalName", u"ZvResTest"},
      {u"\\StringFileInfo\\040904b0\\Comments", u"<error 1813>"},
      {u"\\StringFileInfo\\04070000\\FileVersion", u"<error 1813>"},
      {u"\\NoSuchBlock", u"<error 1813>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(block.data(), c.path), c.text) << zv::Utf16ToUtf8(c.path);

  LPVOID p = nullptr;
  UINT len = 0;
  // This value is binary, so its length is in bytes: two WORDs, language then code page. Written
  // as hex digits, they form the name of the string table, 040904b0.
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &p, &len));
  ASSERT_EQ(len, 4u);
  WORD pair[2];
  std::memcpy(pair, p, 4);
  EXPECT_EQ(pair[0], 0x0409);
  EXPECT_EQ(pair[1], 0x04b0);

  SetLastError(0);
  EXPECT_FALSE(VerQueryValueW(nullptr, u"\\", &p, &len));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(VerInfo, AnsiFormsConvertTexts) {
  const std::string file = zv::Utf16ToUtf8(Place(ZV_RESMODULE_PATH, "VQTEST84.DLL"));
  // The reported size has to be allocated in full, because the ANSI queries need room in the block
  // for their converted texts.
  DWORD size = GetFileVersionInfoSizeA(file.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(file.c_str(), 0, size, block.data()));

  LPVOID description = nullptr, company = nullptr, fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileDescription", &description, &len));
  EXPECT_EQ(std::string(static_cast<const char*>(description)), "Resource test module \xfc");  // code page 1252
  // 22 characters and the terminator. In UTF-8 the last letter would take two bytes and the length
  // would be 24.
  EXPECT_EQ(len, 23u);  // with the terminator
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\CompanyName", &company, &len));
  // Both texts stay valid side by side.
  EXPECT_EQ(std::string(static_cast<const char*>(company)), "Zv Test");
  EXPECT_EQ(std::string(static_cast<const char*>(description)), "Resource test module \xfc");
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &fixed, &len));
  EXPECT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  // The wide forms still read the same block.
  EXPECT_EQ(Text(block.data(), u"\\StringFileInfo\\040904b0\\CompanyName"), u"Zv Test");
}

TEST(VerInfo, EveryModuleAndTheHostCarryAVersion) {
  // The test module built without a description has the project's version.
  std::vector<BYTE> block = VersionInfo(Place(ZV_TESTLIB_PATH, "VQTESTLIB.DLL"));
  ASSERT_FALSE(block.empty());
  // The number and the text are stored separately in the resource, so both are compared with the
  // project version.
  EXPECT_EQ(FileVersion(block), VersionNumber(ZV_PROJECT_VERSION));
  EXPECT_EQ(Text(block.data(), u"\\StringFileInfo\\040904b0\\FileVersion"), zv::Utf8ToUtf16(ZV_PROJECT_VERSION));
  EXPECT_EQ(Text(block.data(), u"\\StringFileInfo\\040904b0\\OriginalFilename"), u"ZvTestLib.DLL");

  // The host program's own image path reads the host's table.
  block = VersionInfo(zv::loader::HostImagePath());
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(FileVersion(block), VersionNumber(ZV_PROJECT_VERSION));
  EXPECT_EQ(Fixed(block).dwFileType, VFT_APP);

  // A bare name is taken from the system folder.
  std::u16string system = zv::fs::SystemDirectory();
  stdfs::copy_file(ZV_RESMODULE_PATH, zv::fs::ToHostPath(system) / "ZvResBare.dll",
                   stdfs::copy_options::overwrite_existing);
  // The case differs from the copied file's name on purpose: the lookup must find it even on a
  // case-sensitive host file system.
  block = VersionInfo(u"zvresbare.DLL");
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(FileVersion(block), 0x0002000200040025u);
}

TEST(VerInfo, FilesWithoutVersionFail) {
  const std::string image = FileBytes(ZV_RESMODULE_PATH);
  // The resource table is found by its first eight bytes. The count is read at offset 12, and
  // entries of 24 bytes start at offset 24, so entry 2 lies at table + 72.
  const size_t table = image.find(std::string("ZVRT\x01\x00\x18\x00", 8));
  ASSERT_NE(table, std::string::npos);
  // Turn the version resource's type (16) into another one.
  std::string noVersion = image;
  uint32_t count;
  std::memcpy(&count, image.data() + table + 12, 4);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = table + 24 + i * 24;
    // Overwriting one byte in place keeps the image length and every offset, so only the type
    // lookup can fail.
    if (noVersion[entry] == 16 && noVersion[entry + 8] == 0) noVersion[entry] = 17;
  }
  std::string damaged = image;
  // These are the lowest and highest bytes of a little-endian 32-bit size, which makes it at least
  // 0x7F0000FF whatever the middle bytes hold.
  damaged[table + 8] = '\xff';  // total size beyond the exported block
  damaged[table + 11] = '\x7f';

  // The errors keep the causes apart: a table without a version entry, a damaged table, a file
  // that is no module, a missing file and an empty name each have their own code.
  const struct {
    std::u16string file;
    DWORD error;
  } cases[] = {
      {Place(ZV_NORESMODULE_PATH, "ZvNoRes.DLL"), ERROR_RESOURCE_DATA_NOT_FOUND},
      {PlaceBytes(noVersion, "NoVersion.dll"), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {PlaceBytes(damaged, "Damaged.dll"), ERROR_INVALID_DATA},
      {PlaceBytes("just text\r\n", "readme.txt"), ERROR_BAD_EXE_FORMAT},
      {zv::Utf8ToUtf16(kFolder) + u"\\Missing.dll", ERROR_FILE_NOT_FOUND},
      {u"", ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    DWORD handle = 1;
    EXPECT_EQ(GetFileVersionInfoSizeW(c.file.c_str(), &handle), 0u) << zv::Utf16ToUtf8(c.file);
    EXPECT_EQ(GetLastError(), c.error) << zv::Utf16ToUtf8(c.file);
    EXPECT_EQ(handle, 0u);
    BYTE buf[64];
    EXPECT_FALSE(GetFileVersionInfoW(c.file.c_str(), 0, sizeof buf, buf));
  }
}

TEST(VerInfo, ShortBuffersAreCut) {
  const std::u16string file = Place(ZV_RESMODULE_PATH, "VQTEST84.DLL");
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), nullptr);
  ASSERT_GT(size, 100u);

  // Only the start of the block fits: the fixed part is readable, the rest
  // is outside the block.
  std::vector<BYTE> small(100, 0xEE);
  ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, 100, small.data()));
  WORD length;
  std::memcpy(&length, small.data(), 2);
  EXPECT_EQ(length, 100);
  EXPECT_EQ(Fixed(small).dwFileVersionLS, 0x00040025u);
  EXPECT_EQ(Text(small.data(), u"\\StringFileInfo\\040904b0\\FileVersion"), u"<error 13>");

  // The whole block without room for ANSI texts: the wide forms work, the
  // ANSI text queries fail.
  std::vector<BYTE> noRoom(size - 1);
  ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size - 1, noRoom.data()));
  EXPECT_EQ(Text(noRoom.data(), u"\\StringFileInfo\\040904b0\\FileVersion"), u"2.2.4.37");
  LPVOID p = nullptr;
  UINT len = 0;
  EXPECT_FALSE(VerQueryValueA(noRoom.data(), "\\StringFileInfo\\040904b0\\FileVersion", &p, &len));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));

  SetLastError(0);
  // Unlike the 100 bytes above, 4 bytes cannot even hold the root's 6-byte header, so the call
  // fails instead of cutting.
  EXPECT_FALSE(GetFileVersionInfoW(file.c_str(), 0, 4, small.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(VerInfo, VersionResourceOfALoadedModule) {
  HMODULE m = LoadLibraryW(Place(ZV_RESMODULE_PATH, "VQTEST84.DLL").c_str());
  ASSERT_NE(m, nullptr);
  HRSRC res = FindResourceW(m, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  ASSERT_NE(res, nullptr);
  // The block points into the loaded module, so the queries must come before FreeLibrary.
  const void* block = LockResource(LoadResource(m, res));
  EXPECT_EQ(Text(block, u"\\StringFileInfo\\040904b0\\CompanyName"), u"Zv Test");
  LPVOID p = nullptr;
  UINT len = 0;
  EXPECT_TRUE(VerQueryValueA(block, "\\", &p, &len));
  // No room for ANSI texts in the module's read-only data.
  EXPECT_FALSE(VerQueryValueA(block, "\\StringFileInfo\\040904b0\\CompanyName", &p, &len));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  FreeLibrary(m);
}

TEST(VerInfo, DamagedBlocksAreRefused) {
  const std::vector<BYTE> good = VersionInfo(Place(ZV_RESMODULE_PATH, "VQTEST84.DLL"));
  ASSERT_FALSE(good.empty());
  // Searches the block for the UTF-16 bytes of the key and returns the byte offset of the first
  // match.
  auto find = [&](std::u16string_view key) {
    std::string bytes(reinterpret_cast<const char*>(good.data()), good.size());
    size_t at = bytes.find(std::string(reinterpret_cast<const char*>(key.data()), key.size() * 2));
    EXPECT_NE(at, std::string::npos);
    return at;
  };
  // A node starts with three WORDs, its length, value length and type, and the key follows them;
  // hence the 6 bytes.
  const size_t stringFileInfo = find(u"StringFileInfo") - 6;  // its node header
  const size_t version = find(u"2.2.4.37");                  // FileVersion's value
  const std::u16string fileVersion = u"\\StringFileInfo\\040904b0\\FileVersion";
  auto set16 = [](std::vector<BYTE>& b, size_t at, WORD v) { std::memcpy(b.data() + at, &v, 2); };

  const struct {
    const char* what;
    std::function<void(std::vector<BYTE>&)> damage;
    const char16_t* query;
    DWORD error;
  } cases[] = {
      {"root key", [&](auto& b) { b[6] = 'X'; }, u"\\", ERROR_INVALID_DATA},
      {"root shorter than its header", [&](auto& b) { set16(b, 0, 4); }, u"\\", ERROR_INVALID_DATA},
      {"root ends inside its key", [&](auto& b) { set16(b, 0, 20); }, u"\\", ERROR_INVALID_DATA},
      {"fixed signature", [&](auto& b) { b[40] ^= 1; }, u"\\", ERROR_INVALID_DATA},
      {"fixed size", [&](auto& b) { set16(b, 2, 50); }, u"\\", ERROR_INVALID_DATA},
      {"child past its parent", [&](auto& b) { set16(b, stringFileInfo, 0xFFF0); }, fileVersion.c_str(),
       ERROR_INVALID_DATA},
      {"child of length 0", [&](auto& b) { set16(b, stringFileInfo, 0); }, fileVersion.c_str(), ERROR_INVALID_DATA},
      {"text without terminator", [&](auto& b) { set16(b, version + 16, 'x'); }, fileVersion.c_str(),
       ERROR_INVALID_DATA},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps the damage from adding up.
    std::vector<BYTE> b = good;
    c.damage(b);
    LPVOID p = nullptr;
    UINT len = 0;
    SetLastError(0);
    EXPECT_FALSE(VerQueryValueW(b.data(), c.query, &p, &len)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

}  // namespace
