// The editor's resource base: the shared holder, the library search with the
// editor's own module as fallback, the language choice and the loaders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "imageedit/res_lib.h"
#include "platform/loader.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "platform/winuser_menu.h"

namespace {

// The buffer starts full of 'x', so the text is right only if LoadString writes the terminator
// itself, also for a missing string. Each call also checks that the returned count is the length
// without the terminator.
std::string Load(UINT id, int size = 260) {
  std::vector<char> buffer(static_cast<size_t>(size), 'x');
  const int n = CCPEResLib::LoadString(id, buffer.data(), size);
  EXPECT_EQ(static_cast<size_t>(n), std::strlen(buffer.data())) << id;
  return buffer.data();
}

std::string Ansi(const std::u16string& text, UINT codePage) {
  // Two bytes for each UTF-16 unit are enough for the double-byte page 936 used here; the extra
  // byte keeps the size above zero, which would make WideCharToMultiByte report the needed length
  // instead of converting.
  std::string out(text.size() * 2 + 1, '\0');
  const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                    static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(static_cast<size_t>(std::max(n, 0)));
  return out;
}

class ResLibTest : public imageedit_test::EditorTest {};

TEST_F(ResLibTest, LanguagesComeFromTheStringTables) {
  CCPEResLib holder;
  EXPECT_TRUE(CCPEResLib::ResourceModuleLoaded());
  std::vector<int> languages = CCPEResLib::Languages();
  // Sorted because the order in which the tables are listed is not part of the check.
  std::sort(languages.begin(), languages.end());
  EXPECT_EQ(languages, (std::vector<int>{1031, 1033, 2052}));
  EXPECT_EQ(CCPEResLib::CurrentLanguage(), 1033);  // the system's default locale
}

TEST_F(ResLibTest, SelectsTheLanguageByTheRules) {
  CCPEResLib holder;
  // The low ten bits of a language id are its primary language: 2055 (0x0807) and 1031 (0x0407)
  // share 0x07, 3081 (0x0C09) and 1033 (0x0409) share 0x09, while 1041 (0x0411) has 0x11, which no
  // table has.
  const struct {
    int requested;
    int chosen;
  } rows[] = {
      {193, 2052},   // 1028 missing: the same primary language
      {2055, 1031},  // German (Switzerland): German
      {1041, 1033},  // Japanese missing: English (United States)
      {192, 2052},   // Simplified Chinese
      {0, 1033},     // no neutral table, no primary language 0
      {1031, 1031},
      {3081, 1033},  // English (Australia): the first English table
  };
  for (const auto& row : rows) {
    // The rows run on one holder, so each choice starts from the one before. The row for 1041
    // follows one that left 1031 current: reaching 1033 shows a real fallback, not a selection
    // left unchanged.
    CCPEResLib::SelectLanguage(row.requested);
    EXPECT_EQ(CCPEResLib::CurrentLanguage(), row.chosen) << row.requested;
  }
}

TEST_F(ResLibTest, LoadsStringsInTheLanguagesCodePage) {
  CCPEResLib holder;
  EXPECT_EQ(Load(101), "Watermark Image Editor");
  CCPEResLib::SelectLanguage(1031);
  EXPECT_EQ(Load(165), "Wei\xdf");  // code page 1252
  CCPEResLib::SelectLanguage(2052);
  const std::u16string title = u"\u6c34\u5370\u56fe\u50cf\u7f16\u8f91\u5668";
  EXPECT_EQ(Load(101), Ansi(title, 936));
  // The cap counts UTF-8 bytes (21 here) but cuts the code page's bytes;
  // a double-byte character is never cut in half.
  EXPECT_EQ(Load(101, 10), Ansi(title.substr(0, 4), 936));
  // Seven characters make 14 bytes in page 936. A size of 10 leaves nine bytes for text, so four
  // characters (8 bytes) fit; a size of 2 leaves one byte, too little for any character.
  EXPECT_EQ(Load(101, 2), "");
}

TEST_F(ResLibTest, CutsALongStringToTheBuffer) {
  CCPEResLib holder;
  // 400 bytes hold the whole string, which then serves as the reference for the cut one below.
  const std::string text = Load(4095, 400);
  ASSERT_EQ(text.size(), 300u);
  char buffer[260];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(CCPEResLib::LoadString(4095, buffer, 260), 259);
  EXPECT_EQ(buffer[259], '\0');
  EXPECT_EQ(std::string(buffer), text.substr(0, 259));
}

TEST_F(ResLibTest, FindsAStringInItsBlock) {
  CCPEResLib holder;
  // Id 190 is entry 14 of block 12.
  DWORD size = 0;
  const BYTE* block = CCPEResLib::FindData(RT_STRING, 12, &size);
  ASSERT_NE(block, nullptr);
  DWORD at = 0;
  // A block packs its strings without terminators, each a 16-bit count followed by that many
  // UTF-16 units. An entry can only be reached by stepping over those before it; an empty one
  // still takes its two count bytes.
  for (int i = 0; i < 14; ++i) {
    uint16_t n;
    std::memcpy(&n, block + at, 2);
    at += 2 + n * 2u;
  }
  uint16_t n;
  std::memcpy(&n, block + at, 2);
  std::u16string entry(n, u'\0');
  std::memcpy(entry.data(), block + at + 2, n * 2u);
  // UTF-8 can be compared with the code page's bytes here because this English text is plain
  // ASCII.
  EXPECT_EQ(zv::Utf16ToUtf8(entry), Load(190));
  EXPECT_EQ(Load(190), "The operation could not be carried out.");
  // Missing strings and blocks leave the buffer empty.
  EXPECT_EQ(Load(191), "");
  // Id 191 is the last entry of block 12, which exists; 3000 falls in block 3000 / 16 + 1 = 188.
  EXPECT_EQ(Load(3000), "");
}

TEST_F(ResLibTest, LoadsMenusBitmapsAndDialogsOfTheLanguage) {
  CCPEResLib holder;
  // The loop ends on 2052, so the bitmaps and dialogs below are looked up with Chinese selected.
  for (int language : {1033, 1031, 2052}) {
    CCPEResLib::SelectLanguage(language);
    HMENU menu = CCPEResLib::LoadMenu(129);
    ASSERT_NE(menu, nullptr) << language;
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    DestroyMenu(menu);
    HMENU context = CCPEResLib::LoadMenu(156);
    ASSERT_NE(context, nullptr);
    DestroyMenu(context);
  }
  EXPECT_EQ(CCPEResLib::LoadMenu(130), nullptr);

  // The darkest shade cell: 14 of every 4 x 4 pixels black.
  HBITMAP cell = CCPEResLib::LoadBitmap(160);
  ASSERT_NE(cell, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(cell, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 64);
  EXPECT_EQ(info.bmHeight, 64);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, cell);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 2, 1), RGB(255, 255, 255));  // threshold 14
  EXPECT_EQ(GetPixel(dc, 0, 3), RGB(255, 255, 255));  // threshold 15
  // The pattern repeats every four pixels, so (63, 63) is cell position (3, 3), one of the 14
  // black ones.
  EXPECT_EQ(GetPixel(dc, 63, 63), RGB(0, 0, 0));
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(cell);
  HBITMAP lightest = CCPEResLib::LoadBitmap(153);
  ASSERT_NE(lightest, nullptr);
  old = SelectObject(dc, lightest);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteObject(lightest);
  DeleteDC(dc);
  HBITMAP strip = CCPEResLib::LoadBitmap(150);
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(GetObjectW(strip, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 320);  // ten 32 x 32 pictures
  EXPECT_EQ(info.bmHeight, 32);
  DeleteObject(strip);
  EXPECT_EQ(CCPEResLib::LoadBitmap(161), nullptr);

  HWND dialog = CCPEResLib::CreateDialog(
      144, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(GetDlgItem(dialog, 1027), nullptr);
  DestroyWindow(dialog);
  EXPECT_EQ(CCPEResLib::CreateDialog(
                145, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0),
            nullptr);
  auto endAtOnce = [](HWND h, UINT msg, WPARAM, LPARAM param) -> INT_PTR {
    // Ending the dialog with its init parameter makes the 7 travel both ways: into WM_INITDIALOG
    // and back as DialogBox's result. A missing template gives 0 instead.
    if (msg == WM_INITDIALOG) EndDialog(h, static_cast<INT_PTR>(param));
    return msg == WM_INITDIALOG;
  };
  EXPECT_EQ(CCPEResLib::DialogBox(129, nullptr, endAtOnce, 7), 7);
  EXPECT_EQ(CCPEResLib::DialogBox(145, nullptr, endAtOnce, 7), 0);
}

TEST_F(ResLibTest, TheFirstHolderLoadsAndTheLastReleases) {
  EXPECT_EQ(CCPEResLib::HolderCount(), 0);
  {
    // 0x0407 is 1031, so the first holder must start in German rather than in the usual 1033.
    zv::settings::ScopedSetting system("SystemLanguage", "0x0407");
    // Held by pointer so that it can be released inside the block, while the setting is still in
    // place.
    auto first = std::make_unique<CCPEResLib>();
    HMODULE library = CCPEResLib::ResourceModule();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(CCPEResLib::CurrentLanguage(), 1031);
    CCPEResLib::SelectLanguage(2052);
    {
      CCPEResLib second;
      EXPECT_EQ(CCPEResLib::HolderCount(), 2);
      // Two holders share one load of the library; the second neither loads it again nor resets
      // the selected language.
      EXPECT_EQ(zv::loader::RefCount(library), 1);
      EXPECT_EQ(CCPEResLib::CurrentLanguage(), 2052);
    }
    EXPECT_EQ(CCPEResLib::CurrentLanguage(), 2052);
    first.reset();
    EXPECT_EQ(zv::loader::RefCount(library), 0);
    EXPECT_EQ(GetModuleHandleA("VQIEDITRES.DLL"), nullptr);
    EXPECT_EQ(CCPEResLib::ResourceModule(), nullptr);
    EXPECT_TRUE(CCPEResLib::Languages().empty());
  }
  // A later first holder starts from the system default again.
  CCPEResLib again;
  // Neither the 2052 selected earlier nor the German setting, whose scope has ended, carries over.
  EXPECT_EQ(CCPEResLib::CurrentLanguage(), 1033);
  EXPECT_EQ(Load(101), "Watermark Image Editor");
}

TEST_F(ResLibTest, WithoutTheLibraryTheEditorsOwnModuleServes) {
  // Must come before the holder is made, since the first holder is what loads the library.
  HideResourceLibrary();
  // Taken as a baseline, so the check at the end holds whatever number of references the fixture
  // itself keeps.
  const int references = zv::loader::RefCount(editor_);
  {
    CCPEResLib holder;
    EXPECT_FALSE(CCPEResLib::ResourceModuleLoaded());
    EXPECT_EQ(CCPEResLib::ResourceModule(), editor_);
    EXPECT_EQ(CCPEResLib::Languages(), std::vector<int>{1033});
    EXPECT_EQ(Load(100), "VQIHENG.chm");
    EXPECT_EQ(Load(207), "htpopups.txt");
    EXPECT_EQ(Load(101), "WLCPFRE1.chm");  // the help names, not the caption
    EXPECT_EQ(CCPEResLib::LoadMenu(129), nullptr);
    EXPECT_EQ(CCPEResLib::LoadBitmap(160), nullptr);
    EXPECT_EQ(CCPEResLib::DialogBox(144, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0),
              0);
  }
  // The last holder leaves the editor library loaded.
  EXPECT_EQ(zv::loader::RefCount(editor_), references);
  EXPECT_NE(GetProcAddress(editor_, "DllMain"), nullptr);
}

}  // namespace
