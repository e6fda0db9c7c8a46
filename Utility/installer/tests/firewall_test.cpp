#include <gtest/gtest.h>

#include <map>
#include <string>

#include "firewall.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/strings.h"

namespace {

constexpr char16_t kListKey[] =
    u"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\StandardProfile\\"
    u"GloballyOpenPorts\\List";

// The current profile's entries: value name -> text.
std::map<std::string, std::string> Entries() {
  std::map<std::string, std::string> out;
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kListKey, 0, KEY_READ, &h) != ERROR_SUCCESS) return out;
  for (DWORD i = 0;; ++i) {
    char16_t name[64] = {}, text[256] = {};
    DWORD cchName = 64, cb = sizeof text - 2, type = 0;
    if (RegEnumValueW(h, i, name, &cchName, nullptr, &type, reinterpret_cast<BYTE*>(text), &cb) != ERROR_SUCCESS)
      break;
    out[zv::Utf16ToUtf8(name)] = zv::Utf16ToUtf8(text);
  }
  RegCloseKey(h);
  return out;
}

void Put(const char16_t* name, const std::u16string& text) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kListKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(h);
}

const std::map<std::string, std::string> kAllFour = {
    {"9245:TCP", "9245:TCP:*:Enabled:XNSERVICE 9245"},
    {"9246:TCP", "9246:TCP:*:Enabled:XNSERVICE 9246"},
    {"9247:TCP", "9247:TCP:*:Enabled:XNSERVICE 9247"},
    {"9422:TCP", "9422:TCP:*:Enabled:XN Service Port"},
};

class FirewallTest : public testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kListKey); }
  void TearDown() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kListKey); }
};

TEST_F(FirewallTest, TheMissingPortsAreAddedWithTheirNames) {
  AddFirewallRules();
  EXPECT_EQ(Entries(), kAllFour);
  AddFirewallRules();
  EXPECT_EQ(Entries(), kAllFour) << "all four open: nothing changes";
}

TEST_F(FirewallTest, OnlyMissingOrDisabledEntriesAreAdded) {
  Put(u"9246:TCP", u"9246:TCP:*:Enabled:kept by the user");
  Put(u"9247:TCP", u"9247:TCP:*:Disabled:switched off");
  Put(u"9422:UDP", u"9422:UDP:*:Enabled:another protocol");
  AddFirewallRules();
  std::map<std::string, std::string> want = kAllFour;
  want["9246:TCP"] = "9246:TCP:*:Enabled:kept by the user";
  want["9422:UDP"] = "9422:UDP:*:Enabled:another protocol";
  EXPECT_EQ(Entries(), want);
}

TEST_F(FirewallTest, NoManagerAddsNothing) {
  zv::settings::ScopedSetting off("FirewallUnavailable", "1");
  FirewallProfile fw;
  EXPECT_TRUE(FAILED(InitFirewallProfile(&fw)));
  EXPECT_FALSE(IsPortOpen(fw, 9422));
  AddFirewallRules();
  EXPECT_TRUE(Entries().empty());
}

}  // namespace
