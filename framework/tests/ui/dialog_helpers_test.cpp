// The free dialog helpers: their font table, texts, copies, list-view texts,
// host names, file lines, registry and process checks, and the transparent
// bitmaps.
#include "framework/ui/dialog_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"

namespace {

using zv::settings::ScopedSetting;
using namespace zv::ui;

// The bool in a row switches only US English here: 0x0409 gets Segoe UI with it and the two Sans
// Serif faces without it, while 0x0c0c and 0x0405 keep the Sans Serif pair although it is set.
// Languages with their own script also get a charset of their own, such as 204 for 0x0419 or 128
// for 0x0411.
TEST(DialogHelpersTest, GetDialogFontTable) {
  struct Case {
    WORD language;
    bool vista;
    INT points;
    BYTE charset;
    std::u16string first, second;
  };
  const std::u16string ss = u"Sans Serif", mss = u"Microsoft Sans Serif", seg = u"Segoe UI";
  const Case cases[] = {
      {0x0409, true, 8, 1, seg, seg},          {0x0409, false, 8, 1, ss, mss},
      {0x0c0c, true, 8, 1, ss, mss},           {0x0405, true, 8, 1, ss, mss},
      {0x0401, true, 9, 178, ss, mss},         {0x0429, true, 9, 178, ss, mss},
      {0x0402, true, 8, 204, ss, mss},         {0x0419, true, 8, 204, ss, mss},
      {0x0408, true, 9, 161, ss, mss},         {0x040d, true, 9, 177, ss, mss},
      {0x041e, true, 9, 222, ss, mss},         {0x0411, true, 9, 128, u"Ms UI Gothic", u"Ms UI Gothic"},
      {0x0412, false, 9, 129, u"Gulim", u"Gulim"}, {0x00c0, true, 9, 134, u"Simsun", u"Simsun"},
      {0x00c1, true, 9, 136, u"PMingliu", u"PMingliu"},
  };
  for (const Case& c : cases) {
    DialogFontDesc d{};
    GetDialogFont(c.language, c.vista, &d);
    EXPECT_EQ(d.nPoints, c.points) << std::hex << c.language;
    EXPECT_EQ(d.bCharset, c.charset) << std::hex << c.language;
    EXPECT_EQ(std::u16string(d.szFirstFace), c.first) << std::hex << c.language;
    EXPECT_EQ(std::u16string(d.szSecondFace), c.second) << std::hex << c.language;
  }
  // The screen resolution has to be in force before the font is made, because the height in pixels
  // is worked out from it.
  ScopedSetting dpi("ScreenDpi", "144");
  DialogFontDesc d{};
  GetDialogFont(0x0411, true, &d);
  HFONT h = CreateFontFromDesc(d);
  LOGFONTW lf{};
  // GetObjectW returns the number of bytes it stored. Anything less than a full LOGFONTW would
  // make the field checks below meaningless, hence the ASSERT.
  ASSERT_EQ(GetObjectW(h, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
  // 9 points at 144 dots per inch are 9 * 144 / 72 = 18 pixels. The minus sign makes GDI take the
  // value as the character height and not as the cell height.
  EXPECT_EQ(lf.lfHeight, -18);
  EXPECT_EQ(lf.lfCharSet, 128);
  EXPECT_EQ(lf.lfClipPrecision, 0x80);
  DeleteObject(h);
}

TEST(DialogHelpersTest, ComCtl6) { EXPECT_TRUE(IsComCtl6OrLater()); }

TEST(DialogHelpersTest, IsValidHostName) {
  struct Case {
    const char* name;
    bool valid;
  };
  // Fifteen characters pass and sixteen fail, the limit of a NetBIOS computer name. Hyphen and
  // underscore pass; dot, space and a byte above 0x7F do not. The empty name counts as valid but a
  // null pointer does not, so a caller that needs a name has to test for emptiness itself.
  const Case cases[] = {{"PRINTER-01", true}, {"print_srv", true},  {"A23456789012345", true},
                        {"A234567890123456", false}, {"host.local", false}, {"has space", false},
                        {"caf\xe9", false},       {"", true},           {nullptr, false}};
  for (const Case& c : cases) EXPECT_EQ(IsValidHostName(c.name), c.valid) << (c.name ? c.name : "null");
}

// The size given to the copies includes the terminator: four units hold "abc" and a zero. A null
// destination comes back as null, and a null source leaves an empty text.
TEST(DialogHelpersTest, CopiesStayInTheirBuffers) {
  char a[4];
  EXPECT_STREQ(StrCopyA(a, sizeof(a), "abcdef"), "abc");
  EXPECT_EQ(StrCopyA(nullptr, 4, "x"), nullptr);
  // For wide buffers the size is a count of characters, not of bytes: 4 and not sizeof(w).
  WCHAR w[4];
  EXPECT_EQ(std::u16string(StrCopyW(w, 4, u"abcdef")), u"abc");
  EXPECT_EQ(std::u16string(StrCopyW(w, 4, nullptr)), u"");
  char narrow[8];
  // Code page 1251 maps U+0416 to the byte 0xC6. Code page 0 converts nothing and keeps the low
  // byte of the character, so 0x0416 becomes 0x16.
  EXPECT_STREQ(CopyString(narrow, sizeof(narrow), u"\u0416x", 1251, false), "\xc6x");
  EXPECT_STREQ(CopyString(narrow, sizeof(narrow), u"\u0416x", 0, false), "\x16x");
  WCHAR wide[8];
  EXPECT_EQ(std::u16string(CopyString(wide, 8, "\xc6x", 1251, false)), u"\u0416x");
  // Code page 54321 cannot be converted from, and the result is then an empty text, even for plain
  // ASCII input.
  EXPECT_EQ(std::u16string(CopyString(wide, 8, "x", 54321, true)), u"");
}

TEST(DialogHelpersTest, GlobalBlocks) {
  // Both outputs start as non-null values, so the checks below prove that a refused size of zero
  // resets them and does not merely leave them alone.
  void* p = reinterpret_cast<void*>(1);
  HGLOBAL h = reinterpret_cast<HGLOBAL>(1);
  EXPECT_FALSE(AllocGlobalBlock(&p, &h, 0));
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(h, nullptr);
  // The pointer is read in the loop that follows, so the test has to stop here if the block was
  // not allocated.
  ASSERT_TRUE(AllocGlobalBlock(&p, &h, 96));
  const auto* bytes = static_cast<const BYTE*>(p);
  // The block comes back zero-filled; the loop checks its full 96 bytes.
  for (int i = 0; i < 96; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // The block is released through its handle, not through the pointer, and p must not be used
  // after this.
  FreeGlobalBlock(h);
}

TEST(DialogHelpersTest, ListViewTextsWithinTheItemsCount) {
  // The null third entry lies within the count of 3, which separates a missing text from an index
  // out of range.
  const LPCWSTR texts[] = {u"Name", u"Value", nullptr};
  ListViewItemTexts item{3, texts};
  struct Case {
    int subItem;
    UINT mask;
    int cch;
    std::u16string expected;
  };
  // A room of 3 characters gives "Va" and the terminator. A null text (2), an index equal to the
  // count (3) and a negative index all give an empty text. Without LVIF_TEXT in the mask the
  // buffer is not written at all.
  const Case cases[] = {{0, LVIF_TEXT, 32, u"Name"}, {1, LVIF_TEXT, 32, u"Value"}, {1, LVIF_TEXT, 3, u"Va"},
                        {2, LVIF_TEXT, 32, u""},     {3, LVIF_TEXT, 32, u""},      {-1, LVIF_TEXT, 32, u""},
                        {0, 0, 32, u"untouched"}};
  for (const Case& c : cases) {
    // The buffer is filled beforehand so that an emptied text and an untouched buffer can be told
    // apart.
    WCHAR buffer[32] = u"untouched";
    NMLVDISPINFOW info{};
    info.item.mask = c.mask;
    info.item.iSubItem = c.subItem;
    info.item.pszText = buffer;
    info.item.cchTextMax = c.cch;
    // The handler finds the texts through lParam, which holds the address of the item's
    // ListViewItemTexts, so that object has to outlive the notification.
    info.item.lParam = reinterpret_cast<LPARAM>(&item);
    OnListViewGetDispInfo(nullptr, &info);
    EXPECT_EQ(std::u16string(buffer), c.expected) << c.subItem;
  }
  // With lParam zero there is no item to read from; the handler then writes an empty text over the
  // "x".
  NMLVDISPINFOW noData{};
  WCHAR buffer[8] = u"x";
  noData.item.mask = LVIF_TEXT;
  noData.item.pszText = buffer;
  noData.item.cchTextMax = 8;
  OnListViewGetDispInfo(nullptr, &noData);
  EXPECT_EQ(buffer[0], 0);
  // A null notification has nothing to check afterwards: the call just has to return.
  OnListViewGetDispInfo(nullptr, nullptr);
}

class FileLineTest : public ::testing::Test {
 protected:
  // Writes the bytes unchanged, then opens the file again so that reading starts at its first
  // byte. CREATE_ALWAYS drops what an earlier call wrote. The caller owns the returned handle and
  // has to close it before the next call, because the file is opened without sharing.
  HANDLE Open(const std::string& bytes) {
    WCHAR dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    path_ = std::u16string(dir) + u"zv_file_line.txt";
    HANDLE h = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(h);
    h = CreateFileW(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    return h;
  }
  void TearDown() override { DeleteFileW(path_.c_str()); }
  std::u16string path_;
};

TEST_F(FileLineTest, ReadsCrLfLinesWithinTheBuffer) {
  HANDLE h = Open("first\r\nsecond line\r\nno end");
  char buf[16];
  // The reader is told of 15 bytes, so index 15 is outside its buffer and has to keep the '#'.
  buf[15] = '#';
  // The count includes CR LF but not the terminator: 5 + 2 = 7. The next call goes on from there
  // on the same handle, at byte 7, and returns 11 + 2 = 13.
  EXPECT_EQ(ReadFileLine(h, buf, 15), 7u);
  EXPECT_STREQ(buf, "first\r\n");
  EXPECT_EQ(ReadFileLine(h, buf, 15), 13u);
  EXPECT_STREQ(buf, "second line\r\n");
  EXPECT_EQ(ReadFileLine(h, buf, 15), 0u);  // the end of the file before CR LF
  EXPECT_EQ(buf[15], '#');
  CloseHandle(h);

  struct Case {
    std::string bytes;
    DWORD cb;
    DWORD expected;
  };
  // The room has to cover the line, its CR LF and a terminator: "abc" needs 3 + 2 + 1 = 6 bytes.
  // An empty line returns 2, so 0 is free to mean that no whole line was read, be it for lack of
  // room or at the end of the file.
  const Case cases[] = {
      {"abc\r\n", 6, 5},   // exactly room for the line and its terminator
      {"abcd\r\n", 6, 0},  // one byte short
      {"a\nb\r\n", 16, 5},  // a lone LF is text
      {"\r\n", 3, 2},
      {"", 8, 0},
      {"x\r\n", 1, 0},
  };
  for (const Case& c : cases) {
    // One byte more than the reader is told of, as a guard behind the buffer.
    std::vector<char> buffer(c.cb + 1, '#');
    HANDLE f = Open(c.bytes);
    EXPECT_EQ(ReadFileLine(f, buffer.data(), c.cb), c.expected) << c.bytes.size() << " " << c.cb;
    EXPECT_EQ(buffer[c.cb], '#');
    CloseHandle(f);
  }
  char one[4];
  // CreateFileW reports failure with INVALID_HANDLE_VALUE and not with null, so both forms of a
  // missing file are tried.
  EXPECT_EQ(ReadFileLine(nullptr, one, 4), 0u);
  EXPECT_EQ(ReadFileLine(INVALID_HANDLE_VALUE, one, 4), 0u);
}

TEST(DialogHelpersTest, RegistryAndProcess) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade\\ZvHelperTest", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &h, nullptr),
            ERROR_SUCCESS);
  const DWORD v = 7;
  ASSERT_EQ(RegSetValueExW(h, u"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof(v)), ERROR_SUCCESS);
  RegCloseKey(h);
  DWORD out = 0, cb = sizeof(out);
  EXPECT_TRUE(ReadHKLMValueA("SOFTWARE\\Morvade\\ZvHelperTest", "Value", reinterpret_cast<BYTE*>(&out), &cb));
  EXPECT_EQ(out, 7u);
  // The size argument states the room in the buffer, so it is set afresh after the successful
  // read.
  cb = sizeof(out);
  EXPECT_FALSE(ReadHKLMValueA("SOFTWARE\\Morvade\\ZvHelperTest", "Missing", reinterpret_cast<BYTE*>(&out), &cb));
  EXPECT_FALSE(ReadHKLMValueA("SOFTWARE\\Morvade\\NoSuchKey", "Value", reinterpret_cast<BYTE*>(&out), &cb));
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade\\ZvHelperTest");

  {
    // The inner block ends this setting before the next one is made. The image is recognised in
    // upper case and behind a folder path; note that the function is true for processes other than
    // Explorer.
    ScopedSetting host("HostImage", "C:\\Windows\\EXPLORER.EXE");
    EXPECT_FALSE(IsNotExplorerProcess());
  }
  ScopedSetting host("HostImage", "C:\\Program Files\\Writer\\writer.exe");
  EXPECT_TRUE(IsNotExplorerProcess());
}

// The machine-wide helpers of the 3-D binding and the auto-configuration
// code on the platform registry: a write creates a missing key and keeps the
// value's type, a read needs room for the whole value, a delete reports a
// missing value or key.
TEST(DialogHelpersTest, MachineWideWriteReadDelete) {
  constexpr char kKey[] = "SOFTWARE\\Morvade\\ZvHklmTest\\Inner";
  // Clears what an interrupted run may have left. Otherwise the first write could find the key and
  // would not show that it creates one, here two levels deep.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade\\ZvHklmTest");
  const DWORD one = 1, two = 2;
  ASSERT_TRUE(WriteHKLMValueA(kKey, "Show3D", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4)) << "key created";
  ASSERT_TRUE(WriteHKLMValueA(kKey, "Show3D", REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4)) << "key opened";
  const BYTE flag = 1;
  ASSERT_TRUE(WriteHKLMValueA(kKey, "printDuplexSupported", REG_BINARY, &flag, 1));
  // What the platform registry holds, read through its own API.
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade\\ZvHklmTest\\Inner", 0, KEY_READ, &h), ERROR_SUCCESS);
  DWORD type = 0, value = 0, cb = sizeof(value);
  EXPECT_EQ(RegQueryValueExW(h, u"Show3D", nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 2u);
  BYTE b = 0;
  cb = 1;
  EXPECT_EQ(RegQueryValueExW(h, u"printDuplexSupported", nullptr, &type, &b, &cb), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(cb, 1u);
  RegCloseKey(h);

  value = 0;
  cb = sizeof(value);
  EXPECT_TRUE(ReadHKLMValueA(kKey, "Show3D", reinterpret_cast<BYTE*>(&value), &cb));
  EXPECT_EQ(value, 2u);
  // Two bytes cannot hold the four of a REG_DWORD, and the read fails as a whole.
  BYTE small[2] = {};
  cb = sizeof(small);
  EXPECT_FALSE(ReadHKLMValueA(kKey, "Show3D", small, &cb)) << "no room for four bytes";

  EXPECT_TRUE(DeleteHKLMValueA(kKey, "Show3D"));
  // cb still belongs to the two-byte buffer. With the full four bytes given, the failure below can
  // come only from the deleted value and not from lack of room.
  cb = sizeof(value);
  EXPECT_FALSE(ReadHKLMValueA(kKey, "Show3D", reinterpret_cast<BYTE*>(&value), &cb));
  EXPECT_FALSE(DeleteHKLMValueA(kKey, "Show3D")) << "already gone";
  EXPECT_FALSE(DeleteHKLMValueA("SOFTWARE\\Morvade\\ZvHklmTest\\Missing", "Show3D"));
  EXPECT_FALSE(WriteHKLMValueA(nullptr, "Show3D", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4));
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade\\ZvHklmTest");
}

// A 4 x 2 bitmap: red, green, red, blue / green, red, red, red.
HBITMAP MakeBitmap(HDC hdc) {
  // Made from the caller's DC and not from the memory DC, which starts with a monochrome bitmap
  // and would give a one-bit result without colours.
  HBITMAP h = CreateCompatibleBitmap(hdc, 4, 2);
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, h);
  const COLORREF px[2][4] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 0, 255)},
                             {RGB(0, 255, 0), RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0)}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(mem, x, y, px[y][x]);
  // A bitmap can be selected into only one DC at a time, so it is taken out before it goes to the
  // caller, who has to delete it.
  SelectObject(mem, old);
  DeleteDC(mem);
  return h;
}

TEST(DialogHelpersTest, CreateBitmapMaskBothFlags) {
  HDC screen = GetDC(nullptr);
  // The function changes the source bitmap as well as returning a mask, so each round starts with
  // a new one.
  for (bool copy : {false, true}) {
    HBITMAP bmp = MakeBitmap(screen);
    HBITMAP mask = CreateBitmapMask(screen, bmp, RGB(255, 0, 0), copy);
    ASSERT_NE(mask, nullptr);
    BITMAP bm{};
    GetObjectW(mask, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 2);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, mask);
    // True where MakeBitmap paints red, the key colour; those pixels are white in the mask and the
    // others black.
    const bool key[2][4] = {{true, false, true, false}, {false, true, true, true}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(GetPixel(mem, x, y), key[y][x] ? RGB(255, 255, 255) : RGB(0, 0, 0)) << x << "," << y;
    // Puts the source bitmap in the mask's place. This works only if CreateBitmapMask has released
    // it from any DC of its own.
    SelectObject(mem, bmp);
    // Clear flag: key pixels black, the others kept; set: key colour over
    // black.
    const COLORREF others[2][4] = {{0, RGB(0, 255, 0), 0, RGB(0, 0, 255)}, {RGB(0, 255, 0), 0, 0, 0}};
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) {
        // Pixel (1, 0) is green: it stays green with the flag clear and turns black with it set.
        // Pixel (0, 0) is red: it turns black with the flag clear and stays red with it set.
        const COLORREF want = copy ? (key[y][x] ? RGB(255, 0, 0) : RGB(0, 0, 0)) : (key[y][x] ? 0 : others[y][x]);
        EXPECT_EQ(GetPixel(mem, x, y), want) << copy << " " << x << "," << y;
      }
    }
    // Both bitmaps have to be out of the DC before they are deleted, since GDI does not delete a
    // bitmap that is still selected.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(mask);
    DeleteObject(bmp);
  }
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(CreateBitmapMask(nullptr, nullptr, 0, false), nullptr);
}

}  // namespace
