// The Watermark tab's default face of the East Asian languages: the name
// the language's own fonts carry (strings 1885 to 1888) stands in for it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/printer_data.h"
#include "watermark/control_set_watermark.h"
#include "watermark/watermark_page.h"

namespace {

// Printer data of a given UI language whose strings 1885 to 1888 name the
// localised faces.
class LanguagePrinterData : public CPrinterData {
 public:
  // US English unless a test sets another. Under it "MS PGothic" keeps its name, as the 0x0409 row
  // below shows.
  WORD wLanguage = 0x0409;
  WORD GetLanguageId() override { return wLanguage; }
  // An id outside 1885 to 1888 gives an empty string and 0. A longer text is cut to cchBuffer - 1
  // characters, and the count returned leaves out the terminator.
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT* /*pnForm*/, BYTE /*bEnglish*/) override {
    const char16_t* text = u"";
    switch (uStringId) {
      case 1885: text = u"PGothic (ja)"; break;
      case 1886: text = u"Song (zh-CN)"; break;
      case 1887: text = u"Ming (zh-TW)"; break;
      case 1888: text = u"Gulim (ko)"; break;
      default: break;
    }
    size_t n = std::char_traits<char16_t>::length(text);
    // Must come before the subtraction: cchBuffer is unsigned, so 0 - 1 would wrap and the
    // terminator would land outside the buffer.
    if (cchBuffer == 0) return 0;
    if (n >= cchBuffer) n = cchBuffer - 1;
    std::memcpy(pszBuffer, text, n * sizeof(WCHAR));
    pszBuffer[n] = 0;
    return static_cast<INT>(n);
  }
};

TEST(WatermarkPageFace, TheLanguagesDefaultFaceTakesItsOwnName) {
  // A face is replaced when it is the default of that very language, spelt exactly. The last three
  // rows each miss one condition: English has no such default, MingLiU belongs to Chinese, and "ms
  // pgothic" differs in case.
  const struct {
    WORD language;
    const char* face;
    bool replaced;
    const char* result;
  } cases[] = {{0x0411, "MS PGothic", true, "PGothic (ja)"},  {0x00C1, "MingLiU", true, "Ming (zh-TW)"},
               {0x00C0, "SimSun", true, "Song (zh-CN)"},      {0x0412, "Gulim", true, "Gulim (ko)"},
               {0x0409, "MS PGothic", false, "MS PGothic"},   {0x0411, "MingLiU", false, "MingLiU"},
               {0x0411, "ms pgothic", false, "ms pgothic"}};
  for (const auto& c : cases) {
    LanguagePrinterData pd;
    pd.wLanguage = c.language;
    CControlSetWatermark coln{nullptr};
    coln.SetPrinterData(&pd);
    ApiControlSetWatermark page;
    page.SetUIManager(&coln);
    char face[32] = {};
    std::strncpy(face, c.face, sizeof(face) - 1);
    EXPECT_EQ(page.LocalizeDefaultFace(face), c.replaced) << std::hex << c.language << " " << c.face;
    EXPECT_STREQ(face, c.result);
  }
  // With no UI manager there is no printer data to ask for a string, so the answer is false.
  ApiControlSetWatermark alone;
  char face[32] = "MS PGothic";
  EXPECT_FALSE(alone.LocalizeDefaultFace(face));
}

}  // namespace
