// The character set of a font face as the font list gives it.
#include <gtest/gtest.h>

#include "framework/face_charset.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"

namespace {

TEST(FaceCharSet, AListedFaceGivesItsCharacterSetAndAnUnknownOneTheDefault) {
  struct Case {
    const char* face;
    BYTE expected;
  };
  const Case cases[] = {
      {"DejaVu Sans", ANSI_CHARSET},        // a Western face
      {"No Such Face Anywhere", DEFAULT_CHARSET},
      {"", DEFAULT_CHARSET},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFaceCharSet(c.face), c.expected) << c.face;
  EXPECT_EQ(GetFaceCharSet(nullptr), DEFAULT_CHARSET);
}

}  // namespace
