// The English texts of the strings whose wording is fixed (the controls and
// messages that show them are named elsewhere by these texts): each one of
// fixed_strings.tsv, read from the module's English table as the driver
// reads it. Mnemonic markers are not part of the compared text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "framework/resource_manager.h"
#include "platform/loader.h"
#include "platform/resources.h"
#include "platform/strings.h"

namespace {

struct Fixed {
  UINT id;
  std::string text;
};

std::vector<Fixed> ReadFixture() {
  std::vector<Fixed> out;
  std::ifstream in(ZV_FIXED_STRINGS_FILE);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    out.push_back({static_cast<UINT>(std::stoul(line.substr(0, tab))), line.substr(tab + 1)});
  }
  return out;
}

// The text as shown: "&" before a character marks its mnemonic ("&&" is one "&").
std::u16string Shown(const std::u16string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

// The module's English table, as the driver reads it.
void OpenEnglishTable(CResourceManager* strings) {
  HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(ZV_RESOURCE_MODULE_PATH).c_str());
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(strings->LoadStringTable(h, MAKEINTRESOURCEA(170), "Strings"));
  ASSERT_TRUE(strings->SelectLanguage(0x0409));
}

TEST(ResourceModuleFixedStrings, EveryFixedStringCarriesItsText) {
  const std::vector<Fixed> fixed = ReadFixture();
  ASSERT_GT(fixed.size(), 10u);
  CResourceManager strings;
  ASSERT_NO_FATAL_FAILURE(OpenEnglishTable(&strings));
  for (const Fixed& f : fixed) {
    SCOPED_TRACE(f.id);
    WCHAR text[kMaxResourceString + 1] = {};
    if (strings.GetString(f.id, text, kMaxResourceString + 1, nullptr) < 0) {
      ADD_FAILURE() << "missing";
      continue;
    }
    EXPECT_EQ(zv::Utf16ToUtf8(Shown(text)), f.text);
  }
}

// Texts once borrowed from other controls: each now says what its own
// control does.
TEST(ResourceModuleFixedStrings, ControlsOwnTheirTexts) {
  CResourceManager strings;
  ASSERT_NO_FATAL_FAILURE(OpenEnglishTable(&strings));
  const struct {
    UINT id;
    const char16_t* text;
  } rows[] = {
      {258, u"P&DL Settings..."},  // the Device page's PDL settings button
      {600, u"Default Order"},     // page order 12, offered for every count
      {468, u"Password:"},         // the private-print code form's label
  };
  for (const auto& r : rows) {
    WCHAR text[kMaxResourceString + 1] = {};
    ASSERT_GE(strings.GetString(r.id, text, kMaxResourceString + 1, nullptr), 0) << r.id;
    EXPECT_EQ(std::u16string(text), r.text) << r.id;
  }
}

}  // namespace

namespace {

// Every paper size of the models the driver is tried with is named by the
// size's own text (the sizes of one string shared by locale variants aside).
TEST(ResourceModuleFixedStrings, PaperSizesOfTheModelsShowTheirNames) {
  CResourceManager strings;
  ASSERT_NO_FATAL_FAILURE(OpenEnglishTable(&strings));
  const std::regex size("<Size name=\"([^\"]+)\">\\s*<StringID>(\\d+)</StringID>");
  int sizes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ZV_MODEL_FILES_DIR)) {
    if (entry.path().extension() != ".xml") continue;
    std::ifstream in(entry.path());
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, int> uses;
    for (std::sregex_iterator m(xml.begin(), xml.end(), size), end; m != end; ++m) ++uses[(*m)[2]];
    for (std::sregex_iterator m(xml.begin(), xml.end(), size), end; m != end; ++m) {
      if (uses[(*m)[2]] > 1) continue;
      SCOPED_TRACE(entry.path().filename().string() + " " + (*m)[1].str());
      WCHAR text[kMaxResourceString + 1] = {};
      EXPECT_GE(strings.GetString(static_cast<UINT>(std::stoul((*m)[2])), text, kMaxResourceString + 1, nullptr), 0);
      EXPECT_EQ(zv::Utf16ToUtf8(text), (*m)[1].str());
      ++sizes;
    }
  }
  EXPECT_GE(sizes, 8);
}

}  // namespace
