// Installed fonts by character set: the setting's answer for tests, and
// fontconfig's over a font folder of the test's own. fontconfig reads its
// configuration once per process, so each folder is tried in a child.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/locale.h"
#include "platform/settings.h"
#include "test_state_dir.h"

namespace {

namespace stdfs = std::filesystem;
using zv::locale::HasFontForCharset;

constexpr char kModeEnv[] = "ZV_FONTS_TEST_MODE";
const stdfs::path kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string Mode() {
  const char* p = std::getenv(kModeEnv);
  return p ? p : "";
}

struct CharsetCase {
  int charset;
  bool installed;
};

}  // namespace

TEST(FontCharsetTest, TheSettingListsTheInstalledSets) {
  if (!Mode().empty()) GTEST_SKIP() << "parent process only";
  {
    zv::settings::ScopedSetting fonts("FontCharsets", "128, 134,x,0");
    for (const CharsetCase& c : {CharsetCase{128, true}, {134, true}, {0, true}, {129, false}, {1, false}})
      EXPECT_EQ(HasFontForCharset(c.charset), c.installed) << c.charset;
  }
  zv::settings::ScopedSetting none("FontCharsets", "");
  EXPECT_FALSE(HasFontForCharset(128));
}

// Runs the child's checks with fontconfig reading only `folder`.
TEST(FontCharsetTest, FontconfigAnswersByTheFontsItFinds) {
  if (!Mode().empty()) GTEST_SKIP() << "parent process only";
  if (!stdfs::exists(kLatinFont)) GTEST_SKIP() << "no DejaVu Sans on this machine";
  const std::string saved = std::getenv("ZV_FONTCHARSETS") ? std::getenv("ZV_FONTCHARSETS") : "";
  unsetenv("ZV_FONTCHARSETS");
  for (const char* mode : {"empty", "latin"}) {
    const stdfs::path root = stdfs::path(zvtest::StateDir()) / (std::string("fonts-") + mode);
    stdfs::create_directories(root / "fonts");
    if (std::string(mode) == "latin")
      stdfs::copy_file(kLatinFont, root / "fonts" / kLatinFont.filename(), stdfs::copy_options::overwrite_existing);
    std::ofstream(root / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << (root / "fonts").string()
                                       << "</dir>\n<cachedir>" << (root / "cache").string()
                                       << "</cachedir>\n</fontconfig>\n";
    setenv("FONTCONFIG_FILE", (root / "fonts.conf").c_str(), 1);
    setenv(kModeEnv, mode, 1);
    EXPECT_EQ(zvtest::RunSelfInChild("FontCharsetChild.*"), 0) << mode;
  }
  unsetenv(kModeEnv);
  unsetenv("FONTCONFIG_FILE");
  if (!saved.empty()) setenv("ZV_FONTCHARSETS", saved.c_str(), 1);
}

TEST(FontCharsetChild, SetsOfTheFontsFound) {
  const std::string mode = Mode();
  if (mode.empty()) GTEST_SKIP() << "runs in a child process";
  const bool latin = mode == "latin";
  const CharsetCase cases[] = {
      {0, latin},    // ANSI
      {1, latin},    // default: any font
      {204, latin},  // Cyrillic, which DejaVu Sans covers
      {128, false}, {129, false}, {134, false}, {136, false},
      {999, false},  // no such set
  };
  for (const CharsetCase& c : cases) EXPECT_EQ(HasFontForCharset(c.charset), c.installed) << mode << " " << c.charset;
}
