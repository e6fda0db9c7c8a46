// Help for the driver's dialogs: the compiled help file by language and
// model line, and web help through the launcher program.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/strings.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

using mdtest::ModelImage;

// A printer-data object whose driver folder holds a space, and which counts
// its printer-data reads.
class HelpPrinterData : public mdtest::CTestPrinterData {
 public:
  std::u16string folder;
  int reads = 0;
  LPCWSTR GetDriverDirectory() override { return folder.c_str(); }
  bool GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) override {
    ++reads;
    return CPrinterData::GetPrinterRegData(pszValueName, pData, pcbData);
  }
};

class HelpTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    WCHAR temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    folder = std::u16string(temp) + u"Driver Files\\";
    host = zv::fs::ToHostPath(folder.substr(0, folder.size() - 1));
    std::filesystem::remove_all(host);
    std::filesystem::create_directories(host);
    pd.folder = folder;
    ASSERT_TRUE(pd.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
  void TearDown() override {
    std::filesystem::remove_all(host);
    PrinterFixture::TearDown();
  }
  void InstallLauncher() {
    const std::filesystem::path p = host / "ZvWebHelp.exe";
    std::ofstream(p) << "#!/bin/sh\nd=\"$(dirname \"$0\")\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/args.tmp\"\n"
                        "mv \"$d/args.tmp\" \"$d/args.txt\"\n";
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
  }
  void Touch(const char* name) { std::ofstream(host / name) << "help"; }
  void SetText(const char* value, const std::u16string& text) {
    ASSERT_TRUE(pd.SetPrinterRegData(value, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2)));
  }
  void UseModel(DWORD oemFlag190, DWORD oemWord194) {
    image = ModelImage();
    const size_t h = image.AddHeader();
    image.Put<DWORD>(h + 190, oemFlag190);
    image.Put<DWORD>(h + 194, oemWord194);
    pd.UseImage(image);
  }
  // The launcher's arguments, once it has written them.
  std::vector<std::string> LauncherArgs() {
    const std::filesystem::path p = host / "args.txt";
    for (int i = 0; i < 200 && !std::filesystem::exists(p); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream in(p);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    std::filesystem::remove(p);
    return args;
  }
  std::string Chm() {
    char path[MAX_PATH] = {};
    EXPECT_TRUE(pd.GetChmHelpPath(path));
    const std::string full(path);
    const std::string prefix = zv::Utf16ToUtf8(folder);
    EXPECT_EQ(full.substr(0, prefix.size()), prefix);
    return full.substr(prefix.size());
  }

  HelpPrinterData pd;
  ModelImage image;
  std::u16string folder;
  std::filesystem::path host;
};

TEST_F(HelpTest, ChmFileByLanguageAndModelLine) {
  for (const char* f : {"VQGKDE84.CHM", "VQGKJP84.CHM", "VQGOFR84.CHM", "VQGKCS84.CHM"}) Touch(f);
  struct Case {
    WORD language;
    BYTE overrideFlag;
    DWORD overrideValue;
    bool oem;
    const char* expected;
  };
  const Case cases[] = {
      {0x0407, 0, 0, false, "VQGKDE84.CHM"},
      {0x0410, 0, 0, false, "VQGKEN84.CHM"},  // Italian file absent: English
      {0x0407, 1, 17, false, "VQGKJP84.CHM"},  // the setup's language wins
      {0x0409, 0, 0, false, "VQGKEN84.CHM"},
      {15, 0, 0, false, "VQGKEN84.CHM"},
      {192, 0, 0, false, "VQGKCS84.CHM"},
      {12, 0, 0, true, "VQGOFR84.CHM"},
      {7, 0, 0, true, "VQGOEN84.CHM"},  // the OEM line's English file, unchecked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.language) + (c.oem ? " OEM" : ""));
    pd.wLanguage = c.language;
    pd.UseSetup();
    pd.setup.bUserSetChange = c.overrideFlag;
    pd.setup.dwUserLangID = c.overrideValue;
    UseModel(c.oem ? 1u << 27 : 0, 0);
    EXPECT_EQ(Chm(), c.expected);
  }
  char name[13];
  CPrinterData::SelectChmName(name, 193);
  EXPECT_STREQ(name, "VQGKCT84.CHM");
  CPrinterData::SelectOemChmName(name, 31);
  EXPECT_STREQ(name, "VQGOTU84.CHM");
  CPrinterData::SelectOemChmName(name, 0);
  EXPECT_STREQ(name, "VQGOEN84.CHM");
}

TEST_F(HelpTest, WebHelpStartsTheLauncherWithTwoArguments) {
  InstallLauncher();
  const std::string chm = zv::Utf16ToUtf8(folder) + "VQGKDE84.CHM";
  struct Case {
    const char* what;
    DWORD oemId;
    std::u16string staging;  // empty: no value
    std::u16string vq;
    std::u16string qb;
    BYTE language;
    const char* url;  // nullptr: not started
  };
  const Case cases[] = {
      {"maker's model", 0, u"", u"https://help.example/vq/", u"", 7, "https://help.example/vq/de/T100"},
      {"unlisted language", 3, u"", u"http://help.example/vq/", u"", 15, "http://help.example/vq/en/T100"},
      {"staging for OEM 1", 1, u"https://staging.example/", u"", u"", 193, "https://staging.example/zhtw/T100"},
      {"OEM 1 has none", 1, u"", u"https://help.example/vq/", u"", 7, nullptr},
      {"OEM 2 without its own", 2, u"", u"https://help.example/vq/", u"", 7, nullptr},
      {"OEM 2", 2, u"", u"https://help.example/vq/", u"https://help.example/qb/", 22,
       "https://help.example/qb/ptbr/T100"},
      {"no server", 0, u"", u"", u"", 7, nullptr},
      {"not a web address", 0, u"", u"file:///etc/", u"", 7, nullptr},
      {"white space", 0, u"", u"https://x.example/ --evil", u"", 7, nullptr},
      {"quote", 0, u"", u"https://x.example/\"", u"", 7, nullptr},
      {"too long", 0, u"", u"https://x.example/" + std::u16string(250, u'a'), u"", 7, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* v : {"ZvWebHelpStagingServer", "ZvWebHelpServerVQ", "ZvWebHelpServerQB"}) pd.DeletePrinterRegData(v);
    if (!c.staging.empty()) SetText("ZvWebHelpStagingServer", c.staging);
    if (!c.vq.empty()) SetText("ZvWebHelpServerVQ", c.vq);
    if (!c.qb.empty()) SetText("ZvWebHelpServerQB", c.qb);
    UseModel(0, c.oemId);
    EXPECT_EQ(pd.ZvWebHelp(c.language, "T100", chm.c_str()), c.url != nullptr);
    if (c.url) {
      EXPECT_EQ(LauncherArgs(), (std::vector<std::string>{c.url, chm}));
    }
  }
}

TEST_F(HelpTest, WebHelpEdgeCases) {
  // Without the launcher nothing is read.
  SetText("ZvWebHelpServerVQ", u"https://help.example/");
  UseModel(0, 0);
  pd.reads = 0;
  EXPECT_FALSE(pd.ZvWebHelp(7, "T", "x.chm"));
  EXPECT_EQ(pd.reads, 0);

  // A model without a header and no staging server: no prefix.
  InstallLauncher();
  HelpPrinterData bare;
  bare.folder = folder;
  ASSERT_TRUE(bare.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  ASSERT_EQ(bare.GetModelHeader(), nullptr);
  EXPECT_FALSE(bare.ZvWebHelp(7, "T", "x.chm"));

  // Quotes and trailing backslashes in the topic and path come through as
  // they are; the topic is cut to 19 characters.
  EXPECT_TRUE(pd.ZvWebHelp(9, "a\"b c\\0123456789ABCDEFGH", "C:\\help dir\\"));
  EXPECT_EQ(LauncherArgs(), (std::vector<std::string>{"https://help.example/en/a\"b c\\0123456789ABC", "C:\\help dir\\"}));
}

}  // namespace
