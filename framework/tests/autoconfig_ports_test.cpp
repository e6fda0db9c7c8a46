// Whether the outside tool may run for a printer: the port kinds by Windows
// version, the Windows families, the tool generations and the registry text
// reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "autoconfig_test_support.h"
#include "framework/autoconfig.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"

namespace {

// Fixture that rebuilds a printer named Port Probe for each row. OnPort records the ports it adds
// in added_, and both TearDown and the row loop delete from that list, so a port put in the
// spooler by other means would outlive the test.
class ToolEligibility : public actest::AutoConfigFixture {
 protected:
  void TearDown() override {
    for (const auto& port : added_) zv::spooler::DeletePort(port);
    zv::spooler::DeletePrinter(std::u16string_view(u"Port Probe"));
    actest::AutoConfigFixture::TearDown();
  }
  // A printer on the port; the port is added unless it is built in.
  void OnPort(const std::u16string& port, const std::u16string& monitor, const std::u16string& description) {
    // The printer name is the same for every row, so the previous row's printer has to go before
    // AddPrinter can create it on the new port.
    zv::spooler::DeletePrinter(std::u16string_view(u"Port Probe"));
    // An empty monitor marks a built-in port such as LPT1: or FILE:. It is neither added nor
    // recorded, so the cleanup leaves it alone.
    if (!monitor.empty()) {
      ASSERT_TRUE(zv::spooler::AddPort(port, monitor, description));
      added_.push_back(port);
    }
    ASSERT_TRUE(zv::spooler::AddPrinter(u"Port Probe", pdtest::kDriverName, port));
    Open(actest::Model{}, 0, 0, u"Port Probe");
  }
  std::vector<std::u16string> added_;
};

TEST_F(ToolEligibility, PortKindsByWindowsVersion) {
  struct Case {
    const char* version;
    std::u16string port, monitor, description;
    bool bLocal, bEnabled;
  };
  // Local and enabled are separate answers: LV_1 is not local under either version, yet the tool
  // may run for it under 5.0 and not under 10.0. OTHER_1 shows that a non-local port alone is not
  // enough.
  const Case cases[] = {
      {"10.0", u"LPT1:", u"", u"", true, false},
      {"10.0", u"FILE:", u"", u"", true, false},
      {"10.0", u"USB001", u"USB Monitor", u"Virtual printer port for USB", true, false},
      {"10.0", u"IP_10.1.1.1", u"Standard TCP/IP Port", u"Standard TCP/IP Port", false, true},
      {"6.1", u"WSD-1234", u"WSD Port", u"WSD Port", false, true},
      {"10.0", u"LV_1", u"Lorvet Port", u"Lorvet Port", false, false},
      {"5.0", u"LV_1", u"Lorvet Port", u"Lorvet Port", false, true},
      {"5.0", u"PSU_1", u"Port Set Up", u"Port Set Up Port", false, true},
      {"10.0", u"PSU_1", u"Port Set Up", u"Port Set Up Port", false, false},
      {"10.0", u"OTHER_1", u"Other Monitor", u"Some Port", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + zv::Utf16ToUtf8(c.port));
    zv::settings::ScopedSetting version("OsVersion", c.version);
    // LV_1 and PSU_1 each appear in two rows under different versions, so the earlier row's port
    // is removed before OnPort adds the same name again.
    for (const auto& port : added_) zv::spooler::DeletePort(port);
    added_.clear();
    OnPort(c.port, c.monitor, c.description);
    CJSACT act(pd_.get());
    EXPECT_EQ(act.IsLocalPort(), c.bLocal);
    EXPECT_EQ(act.ShouldJactBeEnabled(), c.bEnabled);
    pd_.reset();
  }
}

TEST_F(ToolEligibility, WindowsFamilies) {
  // The split follows the minor version, not age: 5.0, 6.0 and 10.0 give 2, while 5.1, 6.1 and 6.3
  // give 1.
  const std::pair<const char*, int> cases[] = {{"5.0", 2}, {"6.0", 2}, {"10.0", 2}, {"5.1", 1}, {"6.1", 1}, {"6.3", 1}};
  for (const auto& [version, family] : cases) {
    SCOPED_TRACE(version);
    zv::settings::ScopedSetting v("OsVersion", version);
    EXPECT_EQ(CJSACT(nullptr).GetWindowsFamily(), family);
  }
}

TEST_F(ToolEligibility, ToolGenerations) {
  // The newer tool: "jact2.exe" in the driver folder.
  actest::Model newer;
  // Bit 20 of the word at 210 selects the check for the newer tool; the default model further down
  // has it clear and is judged by the folder value.
  newer.h210 = 1u << 20;
  Open(newer);
  // The file name is appended without a separator, so the driver directory must end in a
  // backslash.
  const std::u16string tool = std::u16string(pd_->GetDriverDirectory()) + u"jact2.exe";
  EXPECT_FALSE(CJSACT(pd_.get()).IsJactInstalled());
  // Two bytes are enough: the check looks for the file's presence, not for a program that can run.
  mdtest::WriteFile(tool, "MZ");
  EXPECT_TRUE(CJSACT(pd_.get()).IsJactInstalled());
  // Its folder value is not what the newer tool needs.
  SetToolFolder(false);
  EXPECT_TRUE(CJSACT(pd_.get()).IsJactInstalled());
  DeleteFileW(tool.c_str());
  EXPECT_FALSE(CJSACT(pd_.get()).IsJactInstalled());

  // The older tool: its folder value.
  Open(actest::Model{});
  // The folder value is still switched off from the newer tool's part, which is why the first
  // answer here is false.
  EXPECT_FALSE(CJSACT(pd_.get()).IsJactInstalled());
  SetToolFolder(true);
  EXPECT_TRUE(CJSACT(pd_.get()).IsJactInstalled());
}

TEST_F(ToolEligibility, RegistryTextOfAnyValueType) {
  constexpr char kKey[] = "Software\\Morvade Quel\\ActTest";
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  const std::string text = "C:\\Tools";
  // The size of 9 is the eight characters of the path plus the terminator, and the reader returns
  // that same count.
  ASSERT_EQ(RegSetValueExA(hKey, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), 9), ERROR_SUCCESS);
  const std::string full(260, 'x');  // fills the buffer, no terminator
  ASSERT_EQ(RegSetValueExA(hKey, "Full", 0, REG_BINARY, reinterpret_cast<const BYTE*>(full.data()), 260),
            ERROR_SUCCESS);
  // With its terminator this is 301 bytes, more than the 260-byte buffer holds; the reader then
  // returns 0 and an empty string instead of a cut one.
  const std::string longer(300, 'y');
  ASSERT_EQ(RegSetValueExA(hKey, "Long", 0, REG_SZ, reinterpret_cast<const BYTE*>(longer.c_str()), 301),
            ERROR_SUCCESS);
  // The bytes lie in memory as 43 42 41 00, so the zero top byte ends the text and the returned
  // size is 4.
  const DWORD number = 0x00414243;  // "CBA" little-endian
  ASSERT_EQ(RegSetValueExA(hKey, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  RegCloseKey(hKey);

  struct Case {
    const char* key;
    const char* value;
    DWORD size;
    std::string out;
  };
  // The size is the stored byte count, not the text length: Full returns 260 although its last
  // character gives way to the terminator, leaving 259. A missing value empties the buffer, but a
  // missing key leaves it as it was.
  const Case cases[] = {
      {kKey, "Text", 9, "C:\\Tools"},
      {kKey, "Full", 260, std::string(259, 'x')},
      {kKey, "Long", 0, ""},
      {kKey, "Number", 4, "CBA"},
      {kKey, "Missing", 0, ""},
      {"Software\\Morvade Quel\\NoSuchKey", "Text", 0, "untouched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    char out[260];
    // The marker text tells a buffer that was emptied from one that was never written.
    std::strcpy(out, "untouched");
    EXPECT_EQ(GetRegValueString(HKEY_CURRENT_USER, c.key, c.value, out), c.size);
    EXPECT_EQ(std::string(out), c.out);
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\ActTest");
}

TEST_F(ToolEligibility, StringCopies) {
  CJSACT act(nullptr);
  std::vector<char> buffer(16384);  // the size the conversion may fill
  char* narrow = buffer.data();
  EXPECT_STREQ(act.CopyString(narrow, u"Net Laser"), "Net Laser");
  WCHAR wide[64];
  // The single byte E9 must become U+00E9, which holds for a Western single-byte code page; read
  // as UTF-8 it would be an incomplete sequence.
  EXPECT_EQ(std::u16string(act.CopyStringA2W(wide, "caf\xe9")), u"caf\u00e9");
  EXPECT_EQ(std::u16string(StrCopyW(wide, u"abc")), u"abc");
  EXPECT_STREQ(StrCopyA(narrow, "abc"), "abc");
}

}  // namespace
