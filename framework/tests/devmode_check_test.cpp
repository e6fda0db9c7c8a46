// The entry check of a DEVMODE received from outside: its own sizes must lie
// within the bytes received.
#include "framework/devmode_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Case {
  const char* what;
  DevModeCharSet charSet;
  size_t cbReceived;
  WORD dmSize;
  WORD dmDriverExtra;
  bool accepted;
};

// A buffer of cbReceived bytes, one byte into a larger block so that the
// DEVMODE is not aligned, with the size fields written where they fit.
std::vector<BYTE> MakeBuffer(const Case& c) {
  std::vector<BYTE> buffer(c.cbReceived + 1, 0);
  const size_t offSize = c.charSet == DevModeCharSet::kWide ? 68 : 36;
  if (c.cbReceived >= offSize + 2) std::memcpy(buffer.data() + 1 + offSize, &c.dmSize, 2);
  if (c.cbReceived >= offSize + 4) std::memcpy(buffer.data() + 1 + offSize + 2, &c.dmDriverExtra, 2);
  return buffer;
}

}  // namespace

TEST(DevModeCheckTest, SizesMustLieWithinTheBytesReceived) {
  const DevModeCharSet W = DevModeCharSet::kWide;
  const DevModeCharSet A = DevModeCharSet::kAnsi;
  const Case cases[] = {
      {"wide, current layout", W, 10392, 220, 10172, true},
      {"wide, one byte short", W, 10391, 220, 10172, false},
      {"wide, longer buffer", W, 20000, 220, 10172, true},
      {"wide, public part only", W, 220, 220, 0, true},
      {"wide, version 0x400 with 2048", W, 212 + 2048, 212, 2048, true},
      {"wide, smallest public part", W, 72, 72, 0, true},
      {"wide, dmSize below its own fields", W, 300, 71, 0, false},
      {"wide, buffer ends inside dmDriverExtra", W, 71, 0, 0, false},
      {"wide, both sizes at their maximum", W, 131069, 0xFFFF, 0xFFFF, false},
      {"wide, both sizes at their maximum, all received", W, 131070, 0xFFFF, 0xFFFF, true},
      {"ansi, current layout", A, 10328, 156, 10172, true},
      {"ansi, one byte short", A, 10327, 156, 10172, false},
      {"ansi, smallest public part", A, 40, 40, 0, true},
      {"ansi, dmSize below its own fields", A, 100, 39, 0, false},
      {"ansi, buffer ends inside dmDriverExtra", A, 39, 0, 0, false},
      {"nothing received", W, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> buffer = MakeBuffer(c);
    DWORD cbDevMode = 0xDEADu;
    EXPECT_EQ(IsDevModeWithinBuffer(buffer.data() + 1, c.cbReceived, c.charSet, &cbDevMode), c.accepted);
    EXPECT_EQ(cbDevMode, c.accepted ? static_cast<DWORD>(c.dmSize) + c.dmDriverExtra : 0xDEADu);
  }
  EXPECT_FALSE(IsDevModeWithinBuffer(nullptr, 10392, DevModeCharSet::kWide));
}
