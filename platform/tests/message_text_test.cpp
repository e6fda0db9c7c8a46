#include "platform/message_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"
#include "platform/memory.h"

namespace {

TEST(FormatMessage, SystemTextsAllocatedOrCopiedAndUnknownCodesRefused) {
  struct Case {
    DWORD code;
    bool known;
  } cases[] = {{5, true}, {87, true}, {995, true}, {1167, true}, {31, true}, {0x7FFF1234, false}};
  for (const Case& c : cases) {
    LPWSTR text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, c.code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                             reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    EXPECT_EQ(n != 0, c.known) << c.code;
    if (!c.known) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
      EXPECT_EQ(text, nullptr);
      continue;
    }
    ASSERT_NE(text, nullptr);
    std::u16string s(text, n);
    EXPECT_EQ(s.size(), std::char_traits<char16_t>::length(text));
    EXPECT_EQ(s.substr(s.size() - 2), u"\r\n");
    EXPECT_EQ(s.substr(0, s.size() - 2), zv::errors::SystemMessage(c.code));
    EXPECT_EQ(LocalFree(text), nullptr);

    WCHAR small[4];
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, c.code, 0, small, 4, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char narrow[256];
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, c.code, 0, narrow, 256, nullptr), n);
  }
  WCHAR buf[64];
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"x", 0, 0, buf, 64, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
