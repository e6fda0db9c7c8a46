// The help files of the settings dialogs: the names by language and series,
// and which file is opened from the driver folder.
#include "framework/ui/help_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/strings.h"

namespace {

TEST(HelpFilesTest, ContextHelpFilesByLanguage) {
  struct Case {
    BYTE language;
    const char16_t* file;
  };
  const Case cases[] = {
      {5, u"VQWTCZ84.HLP"},   {7, u"VQWTDE84.HLP"},   {10, u"VQWTSP84.HLP"},  {12, u"VQWTFR84.HLP"},
      {16, u"VQWTIT84.HLP"},  {17, u"VQWTJP84.HLP"},  {21, u"VQWTPL84.HLP"},  {22, u"VQWTPT84.HLP"},
      {25, u"VQWTRU84.HLP"},  {192, u"VQWTCS84.HLP"}, {193, u"VQWTCT84.HLP"},
      // English and every language without a file of its own.
      {9, u"RADUZE84.RIR"},   {6, u"RADUZE84.RIR"},   {0, u"RADUZE84.RIR"},   {19, u"RADUZE84.RIR"},
  };
  for (const Case& c : cases) EXPECT_EQ(zv::ui::ContextHelpFile(c.language), c.file) << int{c.language};
}

TEST(HelpFilesTest, CompiledHelpFilesByLanguageAndSeries) {
  struct Case {
    BYTE language;
    const char* code;
  };
  // Spanish and Polish differ from the context-help codes.
  const Case cases[] = {{1, "AR"},   {5, "CZ"},   {6, "DA"},   {7, "DE"},   {8, "GR"},  {10, "ES"}, {11, "FI"},
                        {12, "FR"},  {13, "HE"},  {14, "HU"},  {16, "IT"},  {17, "JP"}, {18, "KO"}, {19, "NL"},
                        {20, "NO"},  {21, "PO"},  {22, "PT"},  {24, "RO"},  {25, "RU"}, {29, "SW"}, {31, "TU"},
                        {192, "CS"}, {193, "CT"}, {9, "EN"},   {0, "EN"},   {2, "EN"},  {255, "EN"}};
  for (const Case& c : cases) {
    EXPECT_EQ(zv::Utf16ToUtf8(zv::ui::CompiledHelpFile(c.language, false)), std::string("VQGK") + c.code + "84.CHM");
    EXPECT_EQ(zv::Utf16ToUtf8(zv::ui::CompiledHelpFile(c.language, true)), std::string("VQGO") + c.code + "84.CHM");
  }
  EXPECT_FALSE(zv::ui::UsesSecondHelpSeries(nullptr));
}

class HelpFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zv_help_files_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Put(const char* name) { std::ofstream(dir_ / name) << "help"; }
  std::u16string Folder() const { return zv::Utf8ToUtf16(dir_.string() + "/"); }
  std::filesystem::path dir_;
};

// The language's file when it is there, else the English one; the context
// help gives nothing without either, the compiled help the series' English
// file untested.
TEST_F(HelpFolderTest, TheLanguagesFileElseTheEnglishOne) {
  EXPECT_EQ(zv::ui::ChooseContextHelpPath(Folder(), 12), u"");
  EXPECT_EQ(zv::ui::ChooseCompiledHelpFile(Folder(), 12, false), u"VQGKEN84.CHM");
  Put("RADUZE84.RIR");
  EXPECT_EQ(zv::ui::ChooseContextHelpPath(Folder(), 12), Folder() + u"RADUZE84.RIR");
  Put("VQWTFR84.HLP");
  Put("VQGOFR84.CHM");
  EXPECT_EQ(zv::ui::ChooseContextHelpPath(Folder(), 12), Folder() + u"VQWTFR84.HLP");
  EXPECT_EQ(zv::ui::ChooseContextHelpPath(Folder(), 7), Folder() + u"RADUZE84.RIR");
  EXPECT_EQ(zv::ui::ChooseCompiledHelpFile(Folder(), 12, true), u"VQGOFR84.CHM");
  EXPECT_EQ(zv::ui::ChooseCompiledHelpFile(Folder(), 12, false), u"VQGKEN84.CHM");
}

}  // namespace
