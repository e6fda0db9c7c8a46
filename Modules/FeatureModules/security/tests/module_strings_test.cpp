// The English texts the security module's own string table must carry:
// the strings whose wording is fixed (its page, dialogs, colour and style
// lists and print-time messages show them by these texts). Mnemonic
// markers are not part of the compared text.
#include <gtest/gtest.h>

#include <string>

#include "framework/resource_manager.h"
#include "platform/loader.h"
#include "platform/resources.h"
#include "platform/strings.h"

namespace {

// The text as shown: "&" before a character marks its mnemonic.
std::u16string Shown(const std::u16string& s) {
  // "Only on &specified pages" becomes "Only on specified pages".
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // The character after the marker is copied without being looked at, so "&&" gives a single
    // "&". An "&" at the very end has nothing to mark and stays in the text.
    if (s[i] == u'&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

TEST(SecurityModuleStrings, EveryNamedStringCarriesItsText) {
  // The markers written in these rows do not matter, because both sides pass through Shown before
  // they are compared: "&Unlock..." also matches a resource that reads "U&nlock...".
  const struct {
    UINT id;
    const char16_t* text;
  } rows[] = {
      {1870, u"Black"},
      {1873, u"Yellow"},
      {1875, u"Cyan"},
      {1877, u"Magenta"},
      {1881, u"Italic"},
      {1882, u"Bold"},
      {1885, u"MS PGothic"},
      {3424, u"The password is incorrect. Please try again."},
      {4286, u"Angle"},
      {8000, u"Security Watermark"},
      {8006, u"Only on &specified pages"},
      {8015, u"[None]"},
      {8016, u"Confidential"},
      {8018, u"Undefined"},
      {8025, u"Please enter your specified pages."},
      {8029, u"Security watermark name requires you to type a name."},
      {8030, u"Please type valid security watermark text."},
      {8031, u"A print sample is now being sent to the printer. The print sample can be used to compare how different text contrast settings will appear on your printer."},
      {8033, u"You must select at least one option from Line 1, Line 2, or Line 3 text."},
      {8034, u"&Unlock..."},
      {8050, u"Add Security Watermark"},
      {8059, u"Watermark color:"},
      {8060, u"Background pattern:"},
      {8074, u"Job name"},
      {8077, u"Job ID"},
      {8113, u"Align Left"},
      {8114, u"Align Center"},
      {8115, u"Align Right"},
      {8130, u"Adjust Calibration"},
      {8131, u"Pattern shading:"},
      {8135, u"Print Sample"},
      {8140, u"Light"},
      {8144, u"Dark"},
      {8145, u"Normal"},
      {8160, u"Security Watermark"},
      {8161, u"TEXT CONTRAST SAMPLE"},
      {8162, u"Date: "},
      {8163, u"Plug-in version: "},
      {8166, u"Current Settings"},
      {8167, u"Current Selection"},
      {8175, u"Please enter an image filename."},
      {8176, u"Invalid image file format. Please specify another file."},
      {8200, u"Security Watermark"},
      {8206, u"Please enter desired information here!"},
      {8218, u"Undefined"},
      {8219, u"Sample 1"},
      {8220, u"Sample 2"},
      {8254, u"Optional embedded information"},
      {8255, u"Value"},
      {8274, u"Job name"},
      {8276, u"IP address"},
      {8279, u"User-defined"},
      {8330, u"Traceline Tracker Print Error"},
      {8331, u"Error in embedding Traceline Tracker data."},
      {8332, u"Unable to embed tracker data. Press OK to continue print in Upper Right mode. Press Cancel to abort printing."},
      {8383, u"Guard pattern"},
      {8384, u"Specified image file has invalid format. Printing will be aborted."},
      {8385, u"Specified image file was not found. Printing will be aborted."},
      {8407, u"Outside of front cove&r"},
      {8957, u"Unlock Password"},
  };
  const std::string path = std::string(ZV_MODULE_DIR) + "/VQSP84RE.DLL";
  // The strings are read from the built module itself, so a text missing from its resources fails
  // here even if the sources name it.
  HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(path).c_str());
  ASSERT_NE(h, nullptr) << path;
  CResourceManager strings;
  // The table has to be loaded before a language can be chosen from it, and both must succeed
  // before a lookup means anything; hence the fatal assertions.
  ASSERT_TRUE(strings.LoadStringTable(h, MAKEINTRESOURCEA(10000), "Strings"));
  // 0x0409 is the Windows language identifier for US English, the language the expected texts are
  // written in.
  ASSERT_TRUE(strings.SelectLanguage(0x0409));
  for (const auto& r : rows) {
    // The trace adds the string's id to a failure, since the compared texts alone do not tell
    // which row failed: "Security Watermark" stands under 8000, 8160 and 8200.
    SCOPED_TRACE(r.id);
    // One element more than the longest string leaves room for the terminator. The buffer is
    // cleared for each row, so no text carries over from the row before.
    WCHAR text[kMaxResourceString + 1] = {};
    // A negative result means there is no such string. The row is reported and skipped, so one run
    // lists every missing id; an empty string is not negative and fails in the comparison below.
    if (strings.GetString(r.id, text, kMaxResourceString + 1, nullptr) < 0) {
      ADD_FAILURE() << "missing";
      continue;
    }
    EXPECT_EQ(zv::Utf16ToUtf8(Shown(text)), zv::Utf16ToUtf8(Shown(r.text)));
  }
}

}  // namespace
