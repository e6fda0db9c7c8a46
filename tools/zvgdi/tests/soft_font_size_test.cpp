// Upright TrueType text on one of the maker's own devices goes out as a
// TrueType soft font that the printer scales: the font is selected at the
// text's size on the page (PCL5 in points, PCL XL in device units), and the
// page shows text of that size.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands.h"
#include "framework/font_sub_list.h"
#include "gdi_host.h"
#include "install_step.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "zvgdi_test_support.h"

namespace {

// One line of capitals in a face (Liberation Sans unless named) at (x, y)
// whose em height is the given number of device units.
class UprightLine : public zvgdi::PageSource {
 public:
  explicit UprightLine(LONG lEm, POINT at = {300, 300}, std::u16string text = u"HEHEH",
                       std::u16string face = u"Liberation Sans")
      : m_em(lEm), m_at(at), m_text(std::move(text)), m_face(std::move(face)) {}
  int Pages(LONG, LONG, LONG, LONG) override { return 1; }
  void Draw(HDC hdc, int, LONG, LONG) override {
    LOGFONTW lf{};
    lf.lfHeight = -m_em;
    std::copy(m_face.begin(), m_face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(hdc, font);
    HRGN clip = nullptr;
    if (clipTo.right > clipTo.left) {
      clip = CreateRectRgnIndirect(&clipTo);
      SelectClipRgn(hdc, clip);
    }
    drawn = ExtTextOutW(hdc, m_at.x, m_at.y, 0, nullptr, m_text.data(), static_cast<UINT>(m_text.size()), nullptr);
    if (clip) {
      SelectClipRgn(hdc, nullptr);
      DeleteObject(clip);
    }
    SelectObject(hdc, old);
    DeleteObject(font);
  }
  BOOL drawn = FALSE;  // what the text call answered
  RECT clipTo{};       // a clip region for the line when not empty

 private:
  LONG m_em;
  POINT m_at;
  std::u16string m_text;
  std::u16string m_face;
};

// Printers of both PCL5 languages (the "pdl" setting) that download
// TrueType fonts or let the printer's own fonts stand in for them.
struct Pcl5Printer {
  const char* language;
  const char* pdl;
};
constexpr Pcl5Printer kPcl5Printers[] = {{"PCL5c", "1"}, {"PCL5e", "2"}};

// Such a printer, named by the prefix and its language, of one of the
// maker's own devices, for one scope.
class TrueTypePrinter {
 public:
  TrueTypePrinter(const char* pszPrefix, const Pcl5Printer& p)
      : name(std::string(pszPrefix) + p.language), m_added(name) {
    zvgditest::AddPrinterWithSettings(name, {"set", "pdl", p.pdl, "set", "true-type", "3"});
    if (!testing::Test::HasFatalFailure()) m_own.emplace(name.c_str(), true);
  }
  bool Ready() const { return m_own && m_own->Set(); }
  const std::string name;

 private:
  const zvgditest::OwnPrinter m_added;
  std::optional<zvgditest::OwnDevice> m_own;
};

// The heights (ESC(s#V) the job selects fonts with.
std::vector<double> SelectedHeights(const pcl5dec::Result& r) {
  std::vector<double> heights;
  for (const pcl5dec::Item& it : r.items) {
    if (it.kind == pcl5dec::Item::Kind::kEscape && it.group == "(s" && it.terminator == 'V' && it.hasValue)
      heights.push_back(it.value);
  }
  return heights;
}

// The em heights drawn (device units at the demo printers' 600 dpi) and the
// sizes the soft font is selected with.
struct Size {
  LONG em;
  double points;  // PCL5 ESC(s#V
  double charSize;  // PCL XL CharSize
};
constexpr Size kSizes[] = {{100, 12, 100}, {200, 24, 200}, {50, 6, 50}};

class SoftFontSize : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
  }
};

// The rows of the page that hold ink: top and bottom (-1, -1 when blank).
std::pair<long, long> InkedRows(const pcl5dec::PageBitmap& page) {
  long top = -1, bottom = -1;
  for (long y = 0; y < page.height; ++y) {
    for (long x = 0; x < page.width; ++x) {
      const uint8_t* p = page.Pixel(x, y);
      if (p[0] < 128 && p[1] < 128 && p[2] < 128) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
    }
  }
  return {top, bottom};
}

// The job's one page shows a line of capitals about 0.72 of the em (device
// units at 600 dpi) high.
void ExpectCapitalsOfTheEm(const pcl5dec::Result& r, const std::vector<BYTE>& bytes, LONG lEm) {
  std::vector<pcl5dec::PageBitmap> pages;
  std::string why;
  ASSERT_TRUE(pcl5dec::RenderPages(r, bytes.data(), bytes.size(), &pages, &why)) << why;
  ASSERT_EQ(pages.size(), 1u);
  const auto [top, bottom] = InkedRows(pages[0]);
  ASSERT_GE(top, 0) << "the line is drawn";
  const double em = lEm * pages[0].resolution / 600.0;
  const double cap = static_cast<double>(bottom - top + 1);
  EXPECT_GT(cap, 0.6 * em);
  EXPECT_LT(cap, 0.85 * em);
}

TEST_F(SoftFontSize, Pcl5SelectsTheSoftFontAtTheTextsPointSize) {
  for (const Pcl5Printer& p : kPcl5Printers) {
    const TrueTypePrinter printer("Soft Font Size ", p);
    ASSERT_TRUE(printer.Ready());
    const char* pszPrinter = printer.name.c_str();
    for (const Size& s : kSizes) {
      SCOPED_TRACE(std::string(pszPrinter) + ", em " + std::to_string(s.em));
      UprightLine line(s.em);
      zvgdi::SessionOptions options;
      options.printer = pszPrinter;
      options.pageSource = &line;
      std::vector<BYTE> bytes;
      ASSERT_NO_FATAL_FAILURE(zvgditest::SpoolOneJob(options, &bytes));
      const pcl5dec::Result r = pcl5dec::Decode(bytes.data(), bytes.size());
      ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
      ASSERT_EQ(r.fonts.size(), 1u);
      EXPECT_EQ(r.fonts[0].technology, 1) << "a TrueType soft font";
      const std::vector<double> heights = SelectedHeights(r);
      ASSERT_FALSE(heights.empty());
      for (double h : heights) EXPECT_DOUBLE_EQ(h, s.points);
      ExpectCapitalsOfTheEm(r, bytes, s.em);
    }
  }
}

TEST_F(SoftFontSize, PclXlSelectsTheSoftFontAtTheTextsEmHeight) {
  zvgditest::OwnDevice own(zvhost::kDemoPrinterPclXl, true);
  ASSERT_TRUE(own.Set());
  for (const Size& s : kSizes) {
    SCOPED_TRACE("em " + std::to_string(s.em));
    UprightLine line(s.em);
    zvgdi::SessionOptions options;
    options.printer = zvhost::kDemoPrinterPclXl;
    options.pageSource = &line;
    std::vector<BYTE> bytes;
    ASSERT_NO_FATAL_FAILURE(zvgditest::SpoolOneJob(options, &bytes));
    const pxldec::Result r = pxldec::Decode(bytes.data(), bytes.size());
    ASSERT_TRUE(r.ok) << pxldec::Listing(r);
    std::vector<double> sizes;
    for (const pxldec::Item& it : r.items) {
      if (it.kind != pxldec::Item::Kind::kOperator) continue;
      const char* pszName = pxldec::OperatorName(it.op);
      if (!pszName || std::string(pszName) != "SetFont") continue;
      for (const pxldec::Attribute& a : it.attributes) {
        const char* pszAttr = pxldec::AttributeName(a.id);
        if (pszAttr && std::string(pszAttr) == "CharSize" && !a.values.empty()) sizes.push_back(a.values[0]);
      }
    }
    ASSERT_FALSE(sizes.empty()) << pxldec::Listing(r);
    for (double v : sizes) EXPECT_DOUBLE_EQ(v, s.charSize);
    EXPECT_EQ(pxldec::Fonts(r, bytes.data(), bytes.size()).size(), 1u) << "one soft font";
  }
}

// The printer's substitution table: the one TrueType face for its own font.
bool SubstituteFace(const char* pszPrinter, std::u16string_view face, std::u16string_view deviceFont) {
  FontSubRecord record{};
  std::copy(face.begin(), face.end(), record.szFaceName);
  std::copy(deviceFont.begin(), deviceFont.end(), record.szDeviceFont);
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  const std::u16string name = zv::Utf8ToUtf16(pszPrinter);
  if (!OpenPrinterW(name.c_str(), &h, &full)) return false;
  const DWORD rc =
      SetPrinterDataW(h, u"JtFontSubW", REG_BINARY, reinterpret_cast<const BYTE*>(&record), sizeof record);
  ClosePrinter(h);
  return rc == ERROR_SUCCESS;
}

// The line's job on the printer, decoded: no soft font, the printer's own
// font selected at 12 points (the line's 100 pixels at 600 dpi).
void SpoolInTheResidentFont(const char* pszPrinter, UprightLine* pLine, std::vector<BYTE>* pBytes,
                            pcl5dec::Result* pResult) {
  zvgdi::SessionOptions options;
  options.printer = pszPrinter;
  options.pageSource = pLine;
  ASSERT_NO_FATAL_FAILURE(zvgditest::SpoolOneJob(options, pBytes));
  *pResult = pcl5dec::Decode(pBytes->data(), pBytes->size());
  const pcl5dec::Result& r = *pResult;
  ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  EXPECT_TRUE(r.fonts.empty()) << "no soft font";
  const std::vector<double> heights = SelectedHeights(r);
  ASSERT_FALSE(heights.empty()) << pcl5dec::Listing(r);
  for (double h : heights) EXPECT_DOUBLE_EQ(h, 12);
}

// Where each character of the job's text goes: the cursor when it is written.
std::vector<POINT> CharacterPositions(const pcl5dec::Result& r) {
  std::vector<POINT> at;
  POINT cursor{0, 0};
  for (const pcl5dec::Item& it : r.items) {
    if (it.kind == pcl5dec::Item::Kind::kEscape && it.group == "*p" && it.hasValue) {
      if (it.terminator == 'X') cursor.x = static_cast<LONG>(it.value);
      if (it.terminator == 'Y') cursor.y = static_cast<LONG>(it.value);
    } else if (it.kind == pcl5dec::Item::Kind::kText) {
      at.insert(at.end(), static_cast<size_t>(it.chars), cursor);
    }
  }
  return at;
}

// A TrueType face the printer substitutes with its own font keeps the text's
// size: the printer's font is selected at 12 points for a 12-point line, and
// the glyphs are left out only where they fall off the printable page (the
// design size's cell, 2048 pixels high, put every glyph of a line near the
// top of the page above it).
TEST_F(SoftFontSize, Pcl5SubstitutedFontKeepsTheLinesSizeAndGlyphs) {
  constexpr LONG kPageWidth = 4864;  // printable, 600 dpi, Letter
  const std::u16string text = u"HEHEHEHEHE";
  for (const Pcl5Printer& p : kPcl5Printers) {
    const TrueTypePrinter printer("Substituted Size ", p);
    ASSERT_TRUE(printer.Ready());
    const char* pszPrinter = printer.name.c_str();
    ASSERT_TRUE(SubstituteFace(pszPrinter, u"Liberation Sans", u"Helvetica"));
    std::vector<LONG> advance;  // of each character from the line's start
    for (const POINT at : {POINT{300, 400}, POINT{4700, 400}}) {
      SCOPED_TRACE(std::string(pszPrinter) + " at x " + std::to_string(at.x));
      UprightLine line(100, at, text);
      std::vector<BYTE> bytes;
      pcl5dec::Result r;
      ASSERT_NO_FATAL_FAILURE(SpoolInTheResidentFont(pszPrinter, &line, &bytes, &r));

      const std::vector<POINT> chars = CharacterPositions(r);
      if (advance.empty()) {
        // The line well inside the page: every character, on one baseline
        // below the line's top.
        ASSERT_EQ(chars.size(), text.size()) << pcl5dec::Listing(r);
        for (const POINT c : chars) {
          EXPECT_EQ(c.y, chars[0].y);
          advance.push_back(c.x - at.x);
        }
        EXPECT_GT(chars[0].y, at.y);
        EXPECT_LT(chars[0].y, at.y + 100);
        continue;
      }
      // At the right edge: the characters that start on the page.
      std::vector<LONG> expected;
      for (LONG a : advance)
        if (at.x + a < kPageWidth) expected.push_back(at.x + a);
      ASSERT_GT(expected.size(), 0u);
      ASSERT_LT(expected.size(), advance.size());
      std::vector<LONG> written;
      for (const POINT c : chars) written.push_back(c.x);
      EXPECT_EQ(written, expected) << pcl5dec::Listing(r);
    }
  }
}

// The printer's own Helvetica, chosen by the application itself, prints with
// TrueType fonts substituted: the job selects the printer's font (no soft
// font) and writes the line's characters, and the page shows them.
TEST_F(SoftFontSize, Pcl5DeviceFontLinePrintsInThePrintersFont) {
  const std::u16string text = u"HEHEH";
  for (const Pcl5Printer& p : kPcl5Printers) {
    const TrueTypePrinter printer("Device Font Line ", p);
    ASSERT_TRUE(printer.Ready());
    const char* pszPrinter = printer.name.c_str();
    SCOPED_TRACE(pszPrinter);
    UprightLine line(100, {300, 400}, text, u"Helvetica");
    std::vector<BYTE> bytes;
    pcl5dec::Result r;
    ASSERT_NO_FATAL_FAILURE(SpoolInTheResidentFont(pszPrinter, &line, &bytes, &r));
    EXPECT_TRUE(line.drawn) << "the text call succeeds";
    EXPECT_EQ(CharacterPositions(r).size(), text.size()) << pcl5dec::Listing(r);
    ExpectCapitalsOfTheEm(r, bytes, 100);
  }
}

// Clipped, the printer's own font still prints: the printer does not clip
// its fonts, so the job leaves out the characters outside the clip and
// writes the others in that font (the glyph bitmaps the other fonts take
// do not exist for it).
TEST_F(SoftFontSize, Pcl5ClippedDeviceFontLineKeepsTheCharactersInsideTheClip) {
  const std::u16string text = u"HEHEHEHEHE";
  constexpr LONG kClipRight = 600;
  for (const Pcl5Printer& p : kPcl5Printers) {
    const TrueTypePrinter printer("Clipped Device Font ", p);
    ASSERT_TRUE(printer.Ready());
    const char* pszPrinter = printer.name.c_str();
    SCOPED_TRACE(pszPrinter);
    UprightLine line(100, {300, 400}, text, u"Helvetica");
    line.clipTo = RECT{0, 0, kClipRight, 1000};
    std::vector<BYTE> bytes;
    pcl5dec::Result r;
    ASSERT_NO_FATAL_FAILURE(SpoolInTheResidentFont(pszPrinter, &line, &bytes, &r));
    EXPECT_TRUE(line.drawn) << "the text call succeeds";
    const std::vector<POINT> chars = CharacterPositions(r);
    EXPECT_GT(chars.size(), 0u) << pcl5dec::Listing(r);
    EXPECT_LT(chars.size(), text.size()) << pcl5dec::Listing(r);
    for (const POINT c : chars) EXPECT_LT(c.x, kClipRight);
  }
}

}  // namespace
