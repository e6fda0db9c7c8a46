// The clipboard: text round trips between the ANSI and Unicode forms, named
// formats, bitmaps, ownership, and the viewer chain's messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "ui_wm_test_util.h"

namespace {

HGLOBAL Block(const void* p, size_t n) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, n);
  EXPECT_NE(g, nullptr);
  std::memcpy(GlobalLock(g), p, n);
  GlobalUnlock(g);
  return g;
}

std::string Narrow(HANDLE h) {
  const char* p = static_cast<const char*>(GlobalLock(h));
  std::string s = p ? p : "";
  GlobalUnlock(h);
  return s;
}

std::u16string Wide(HANDLE h) {
  const char16_t* p = static_cast<const char16_t*>(GlobalLock(h));
  std::u16string s = p ? p : u"";
  GlobalUnlock(h);
  return s;
}

// Viewers: each logs what it is told and passes it on to the next, as a
// viewer must.
struct Viewer {
  std::string name;
  HWND next = nullptr;
};
std::vector<std::string>* g_log = nullptr;

LRESULT ViewerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto* v = reinterpret_cast<Viewer*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (v && g_log) {
    if (m == WM_DRAWCLIPBOARD) {
      g_log->push_back(v->name + ":DRAWCLIPBOARD");
      if (v->next) SendMessageW(v->next, m, w, l);
      return 0;
    }
    if (m == WM_CHANGECBCHAIN) {
      g_log->push_back(v->name + ":CHANGECBCHAIN");
      if (reinterpret_cast<HWND>(w) == v->next)
        v->next = reinterpret_cast<HWND>(l);
      else if (v->next)
        SendMessageW(v->next, m, w, l);
      return 0;
    }
    if (m == WM_DESTROYCLIPBOARD) {
      g_log->push_back(v->name + ":DESTROYCLIPBOARD");
      return 0;
    }
  }
  return DefWindowProcW(h, m, w, l);
}

class UiClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = uiwm_test::RegisterPlainClass(u"ZvClipViewer", ViewerProc);
    ASSERT_TRUE(registered);
    g_log = &log_;
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(CloseClipboard());
  }
  void TearDown() override { g_log = nullptr; }
  HWND MakeViewer(Viewer* v) {
    HWND h = CreateWindowExW(0, u"ZvClipViewer", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(v));
    return h;
  }
  std::vector<std::string> log_;
};

TEST_F(UiClipboard, TextRoundTripsBetweenTheForms) {
  struct Case {
    const char* what;
    bool setWide;
    std::string narrow;      // 1252 bytes
    std::u16string wide;
  };
  const Case cases[] = {
      {"ANSI in, both out", false, "Gr\xFC\xDF" "e", u"Gr\u00FC\u00DFe"},
      {"Unicode in, both out", true, "caf\xE9 \x80", u"caf\u00E9 \u20AC"},
      {"empty text", true, "", u""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    if (c.setWide)
      ASSERT_NE(SetClipboardData(CF_UNICODETEXT, Block(c.wide.c_str(), (c.wide.size() + 1) * 2)), nullptr);
    else
      ASSERT_NE(SetClipboardData(CF_TEXT, Block(c.narrow.c_str(), c.narrow.size() + 1)), nullptr);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT)) << c.what;
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << c.what;
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE a = GetClipboardData(CF_TEXT);
    HANDLE w = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(a, nullptr) << c.what;
    ASSERT_NE(w, nullptr) << c.what;
    EXPECT_EQ(Narrow(a), c.narrow) << c.what;
    EXPECT_EQ(Wide(w), c.wide) << c.what;
    EXPECT_EQ(GetClipboardData(CF_TEXT), a) << c.what;  // made once, kept
    ASSERT_TRUE(CloseClipboard());
  }
  // A new text replaces the one made from the old text.
  ASSERT_TRUE(OpenClipboard(nullptr));
  std::u16string one = u"one";
  SetClipboardData(CF_UNICODETEXT, Block(one.c_str(), 8));
  EXPECT_EQ(Narrow(GetClipboardData(CF_TEXT)), "one");
  std::u16string two = u"two";
  SetClipboardData(CF_UNICODETEXT, Block(two.c_str(), 8));
  EXPECT_EQ(Narrow(GetClipboardData(CF_TEXT)), "two");
  ASSERT_TRUE(CloseClipboard());
  // The edit controls' clipboard is this one.
  EXPECT_EQ(zv::controls::ClipboardText(), u"two");
  zv::controls::SetClipboardText(u"from an edit");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(Narrow(GetClipboardData(CF_TEXT)), "from an edit");
  ASSERT_TRUE(CloseClipboard());
}

TEST_F(UiClipboard, NamedFormatsBitmapsAndOpening) {
  const UINT f = RegisterClipboardFormatW(u"Zv Private");
  EXPECT_GE(f, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatA("zv PRIVATE"), f);  // names without case
  EXPECT_NE(RegisterClipboardFormatW(u"Zv Other"), f);
  EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
  char16_t name[8];
  EXPECT_EQ(GetClipboardFormatNameW(f, name, 8), 7);  // cut to the buffer
  EXPECT_EQ(std::u16string(name), u"Zv Priv");
  EXPECT_EQ(GetClipboardFormatNameW(CF_TEXT, name, 8), 0);  // predefined: no name

  HBITMAP bmp = CreateBitmap(4, 4, 1, 1, nullptr);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  const char data[] = {1, 2, 3};
  ASSERT_NE(SetClipboardData(f, Block(data, 3)), nullptr);
  ASSERT_NE(SetClipboardData(CF_BITMAP, bmp), nullptr);
  EXPECT_EQ(CountClipboardFormats(), 2);
  EXPECT_EQ(EnumClipboardFormats(0), f);
  EXPECT_EQ(EnumClipboardFormats(f), CF_BITMAP);
  EXPECT_EQ(EnumClipboardFormats(CF_BITMAP), 0u);
  EXPECT_EQ(GetClipboardData(CF_BITMAP), bmp);
  HANDLE got = GetClipboardData(f);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(GlobalSize(got), 3u);
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
  ASSERT_TRUE(CloseClipboard());

  // Reading and writing need the clipboard open.
  EXPECT_EQ(GetClipboardData(f), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(CloseClipboard());

  // Another thread cannot open it while this one has it open.
  ASSERT_TRUE(OpenClipboard(nullptr));
  BOOL other = TRUE;
  DWORD error = 0;
  std::thread([&] {
    other = OpenClipboard(nullptr);
    error = GetLastError();
  }).join();
  EXPECT_FALSE(other);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(CloseClipboard());
}

TEST_F(UiClipboard, TheViewerChainIsToldInOrder) {
  Viewer a{"A"}, b{"B"}, c{"C"};
  HWND ha = MakeViewer(&a), hb = MakeViewer(&b), hc = MakeViewer(&c);
  HWND start = GetClipboardViewer();
  a.next = SetClipboardViewer(ha);
  EXPECT_EQ(a.next, start);
  b.next = SetClipboardViewer(hb);
  EXPECT_EQ(b.next, ha);
  c.next = SetClipboardViewer(hc);
  EXPECT_EQ(GetClipboardViewer(), hc);
  // Each new viewer is told at once, before it knows the one after it.
  EXPECT_EQ(log_, (std::vector<std::string>{"A:DRAWCLIPBOARD", "B:DRAWCLIPBOARD", "C:DRAWCLIPBOARD"}));

  // A change is told at CloseClipboard; the owner being replaced is told too.
  log_.clear();
  ASSERT_TRUE(OpenClipboard(hb));
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetOpenClipboardWindow(), hb);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardOwner(), hb);
  ASSERT_TRUE(OpenClipboard(hc));
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(log_, (std::vector<std::string>{"C:DRAWCLIPBOARD", "B:DRAWCLIPBOARD", "A:DRAWCLIPBOARD",
                                            "B:DESTROYCLIPBOARD"}));
  ASSERT_TRUE(CloseClipboard());

  // Opening and closing without a change tells nobody.
  log_.clear();
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(CloseClipboard());
  EXPECT_TRUE(log_.empty());

  // B leaves: the first viewer hears of it and passes it down to C's next.
  log_.clear();
  ChangeClipboardChain(hb, b.next);
  EXPECT_EQ(log_, (std::vector<std::string>{"C:CHANGECBCHAIN"}));
  EXPECT_EQ(c.next, ha);
  // The first viewer leaves: the chain starts at the one after it.
  ChangeClipboardChain(hc, c.next);
  EXPECT_EQ(GetClipboardViewer(), ha);
  ChangeClipboardChain(ha, a.next);
  EXPECT_EQ(GetClipboardViewer(), start);
  DestroyWindow(ha);
  DestroyWindow(hb);
  DestroyWindow(hc);
}

}  // namespace
