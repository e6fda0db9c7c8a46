// ANSI and Unicode procedures in one subclass chain: texts and characters
// cross between the forms through the ANSI code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/settings.h"
#include "ui_wm_test_util.h"

namespace {

struct Seen {
  std::vector<std::string> ansiTexts;     // WM_SETTEXT at the ANSI subclass
  std::vector<std::u16string> wideTexts;  // WM_SETTEXT at the Unicode subclass
  std::vector<unsigned> ansiChars;        // WM_CHAR at the ANSI subclass
  std::vector<unsigned> wideChars;        // WM_CHAR at the Unicode subclass
  std::vector<unsigned> baseChars;        // WM_CHAR at the class procedure
};
Seen g_seen;
WNDPROC g_aNext = nullptr;
WNDPROC g_wNext = nullptr;

LRESULT BaseProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CHAR) g_seen.baseChars.push_back(static_cast<unsigned>(w));
  return DefWindowProcW(h, m, w, l);
}

LRESULT AnsiSub(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_SETTEXT && l) g_seen.ansiTexts.push_back(reinterpret_cast<const char*>(l));
  if (m == WM_CHAR) g_seen.ansiChars.push_back(static_cast<unsigned>(w));
  return CallWindowProcA(g_aNext, h, m, w, l);
}

LRESULT WideSub(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_SETTEXT && l) g_seen.wideTexts.push_back(reinterpret_cast<const char16_t*>(l));
  if (m == WM_CHAR) g_seen.wideChars.push_back(static_cast<unsigned>(w));
  return CallWindowProcW(g_wNext, h, m, w, l);
}

HWND MakeChain() {
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = BaseProc;
    wc.hInstance = uiwm_test::TestInstance();
    wc.lpszClassName = u"ZvAnsiBase";
    return RegisterClassExW(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  HWND h = CreateWindowExW(0, u"ZvAnsiBase", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           uiwm_test::TestInstance(), nullptr);
  // Unicode class procedure, then an ANSI subclass, then a Unicode one on top.
  g_aNext = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AnsiSub)));
  EXPECT_FALSE(IsWindowUnicode(h));
  g_wNext = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WideSub)));
  EXPECT_TRUE(IsWindowUnicode(h));
  EXPECT_NE(reinterpret_cast<void*>(g_aNext), reinterpret_cast<void*>(BaseProc))
      << "an ANSI caller gets a stand-in for a Unicode procedure";
  EXPECT_NE(reinterpret_cast<void*>(g_wNext), reinterpret_cast<void*>(AnsiSub));
  EXPECT_EQ(GetWindowLongPtrW(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(WideSub));
  return h;
}

TEST(WmAnsi, TextsAndCharactersCrossTheChainInBothCodePages) {
  struct Case {
    const char* acp;
    std::u16string text;
    std::string ansi;          // the text in the code page
    char16_t ch;               // a character sent as WM_CHAR
    std::vector<unsigned> chBytes;
    int shortBuffer;           // an ANSI buffer ...
    std::string shortAnswer;   // ... and what fits into it without cutting a character
  };
  const std::vector<Case> cases = {
      {"1252", u"Gr\u00fc\u00dfe", "Gr\xfc\xdf" "e", u'\u00fc', {0xFC}, 4, "Gr\xfc"},
      {"932", u"\u65e5\u672c\u8a9e", "\x93\xfa\x96\x7b\x8c\xea", u'\u65e5', {0x93, 0xFA}, 4, "\x93\xfa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acp);
    zv::settings::ScopedSetting acp("AnsiCodePage", c.acp);
    g_seen = Seen{};
    HWND h = MakeChain();
    ASSERT_TRUE(SetWindowTextW(h, c.text.c_str()));
    ASSERT_EQ(g_seen.wideTexts.size(), 1u);
    EXPECT_EQ(g_seen.wideTexts[0], c.text);
    ASSERT_EQ(g_seen.ansiTexts.size(), 1u);
    EXPECT_EQ(g_seen.ansiTexts[0], c.ansi);
    WCHAR wide[16] = {};
    EXPECT_EQ(GetWindowTextW(h, wide, 16), static_cast<int>(c.text.size()));
    EXPECT_EQ(std::u16string(wide), c.text);
    char ansi[16] = {};
    EXPECT_EQ(GetWindowTextA(h, ansi, 16), static_cast<int>(c.ansi.size()));
    EXPECT_EQ(std::string(ansi), c.ansi);
    EXPECT_EQ(GetWindowTextLengthA(h), static_cast<int>(c.ansi.size()));
    EXPECT_EQ(GetWindowTextLengthW(h), static_cast<int>(c.text.size()));
    // A count far above the text (the buffer holds the text): only the text is copied.
    char roomy[32] = {};
    EXPECT_EQ(GetWindowTextA(h, roomy, 0x7FFFFFFF), static_cast<int>(c.ansi.size()));
    EXPECT_EQ(std::string(roomy), c.ansi);
    char small[8] = {'x', 'x', 'x', 'x', 'x', 0};
    EXPECT_EQ(GetWindowTextA(h, small, c.shortBuffer), static_cast<int>(c.shortAnswer.size()));
    EXPECT_EQ(std::string(small), c.shortAnswer);

    // An ANSI text sent in comes out the same on the Unicode side.
    g_seen.wideTexts.clear();
    ASSERT_TRUE(SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.ansi.c_str())));
    ASSERT_EQ(g_seen.wideTexts.size(), 1u);
    EXPECT_EQ(g_seen.wideTexts[0], c.text);

    // A character: one WM_CHAR at the Unicode procedures, a byte each at the
    // ANSI one.
    SendMessageW(h, WM_CHAR, c.ch, 1);
    EXPECT_EQ(g_seen.wideChars, std::vector<unsigned>{c.ch});
    EXPECT_EQ(g_seen.ansiChars, c.chBytes);
    EXPECT_EQ(g_seen.baseChars, std::vector<unsigned>{c.ch});
    // The same as ANSI bytes from outside.
    g_seen.baseChars.clear();
    for (unsigned b : c.chBytes) SendMessageA(h, WM_CHAR, b, 1);
    EXPECT_EQ(g_seen.baseChars, std::vector<unsigned>{c.ch});

    // CallWindowProcA converts towards the Unicode procedure behind a stand-in.
    char viaCall[16] = {};
    WNDPROC aView = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h, GWLP_WNDPROC));
    EXPECT_EQ(CallWindowProcA(aView, h, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(viaCall)),
              static_cast<LRESULT>(c.ansi.size()));
    EXPECT_EQ(std::string(viaCall), c.ansi);
    DestroyWindow(h);
  }
}

TEST(WmAnsi, AnAnsiClassGetsAnsiCreationTexts) {
  zv::settings::ScopedSetting acp("AnsiCodePage", "1252");
  static std::string s_name;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_CREATE) s_name = reinterpret_cast<CREATESTRUCTA*>(l)->lpszName;
    return DefWindowProcA(h, m, w, l);
  };
  wc.hInstance = uiwm_test::TestInstance();
  wc.lpszClassName = "ZvAnsiClass";
  static const bool registered = RegisterClassExA(&wc) != 0;
  ASSERT_TRUE(registered);
  HWND h = CreateWindowExW(0, u"ZvAnsiClass", u"Caf\u00e9", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                           uiwm_test::TestInstance(), nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(IsWindowUnicode(h));
  EXPECT_EQ(s_name, "Caf\xe9");
  WCHAR t[8];
  GetWindowTextW(h, t, 8);
  EXPECT_EQ(std::u16string(t), u"Caf\u00e9") << "DefWindowProcA kept the text";
  EXPECT_EQ(SendMessageW(h, WM_NOTIFYFORMAT, 0, NF_QUERY), NFR_ANSI);
  DestroyWindow(h);
}

}  // namespace
