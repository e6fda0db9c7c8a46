// The ANSI forms of the INI-file functions, and the null device "NUL".
#include "platform/profile_ansi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/fs.h"

namespace {

TEST(ProfileAnsi, WritesAndReadsThroughTheWideForms) {
  const std::string file = "C:\\profile_ansi.ini";
  ASSERT_TRUE(WritePrivateProfileStringA("CPEditInfo", "ZOOM", "75", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("CPEditInfo", "Name", "Gr\xfc\xdf" "e", file.c_str()));  // 1252
  EXPECT_EQ(GetPrivateProfileIntA("cpeditinfo", "zoom", -1, file.c_str()), 75u);
  EXPECT_EQ(GetPrivateProfileIntA("CPEditInfo", "Missing", 12, file.c_str()), 12u);
  // The wide form sees the same text.
  char16_t wide[16] = {};
  GetPrivateProfileStringW(u"CPEditInfo", u"Name", u"", wide, 16, u"C:\\profile_ansi.ini");
  EXPECT_EQ(std::u16string(wide), u"Gr\u00fc\u00dfe");
  char value[16] = {};
  EXPECT_EQ(GetPrivateProfileStringA("CPEditInfo", "Name", "", value, sizeof value, file.c_str()), 5u);
  EXPECT_STREQ(value, "Gr\xfc\xdf" "e");
  // A value that does not fit is cut; the key list ends with two NULs.
  char small[4] = {};
  EXPECT_EQ(GetPrivateProfileStringA("CPEditInfo", "Name", "", small, sizeof small, file.c_str()), 3u);
  EXPECT_STREQ(small, "Gr\xfc");
  char keys[32];
  std::memset(keys, 'x', sizeof keys);
  EXPECT_EQ(GetPrivateProfileStringA("CPEditInfo", nullptr, "", keys, sizeof keys, file.c_str()), 10u);
  EXPECT_EQ(std::string(keys, 11), std::string("ZOOM\0Name\0", 10) + '\0');
  EXPECT_EQ(GetPrivateProfileStringA("Nothing", "ZOOM", "dflt", value, sizeof value, file.c_str()), 4u);
  EXPECT_STREQ(value, "dflt");
  // Deleting the key.
  ASSERT_TRUE(WritePrivateProfileStringA("CPEditInfo", "ZOOM", nullptr, file.c_str()));
  EXPECT_EQ(GetPrivateProfileIntA("CPEditInfo", "ZOOM", 7, file.c_str()), 7u);
}

TEST(ProfileAnsi, TheNullDeviceKeepsNothing) {
  for (const char* name : {"NUL", "nul"}) {
    EXPECT_TRUE(WritePrivateProfileStringA("CPEditInfo", "ZOOM", "75", name));
    EXPECT_EQ(GetPrivateProfileIntA("CPEditInfo", "ZOOM", -1, name), static_cast<UINT>(-1));
    char value[8] = {};
    EXPECT_EQ(GetPrivateProfileStringA("CPEditInfo", "ZOOM", "none", value, sizeof value, name), 4u);
    EXPECT_STREQ(value, "none");
  }
  // Nothing was written into the Windows folder under that name.
  EXPECT_FALSE(std::filesystem::exists(zv::fs::ToHostPath(u"C:\\Windows\\NUL")));
  EXPECT_FALSE(std::filesystem::exists(zv::fs::ToHostPath(u"C:\\Windows\\nul")));
}

}  // namespace
