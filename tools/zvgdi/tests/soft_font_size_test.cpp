// Upright TrueType text on one of the maker's own devices goes out as a
// TrueType soft font that the printer scales: the font is selected at the
// text's size on the page (PCL5 in points, PCL XL in device units), and the
// page shows text of that size.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "install_step.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "zvgdi_test_support.h"

namespace {

// One line of capitals whose em height is the given number of device units.
class UprightLine : public zvgdi::PageSource {
 public:
  explicit UprightLine(LONG lEm) : m_em(lEm) {}
  int Pages(LONG, LONG, LONG, LONG) override { return 1; }
  void Draw(HDC hdc, int, LONG, LONG) override {
    LOGFONTW lf{};
    lf.lfHeight = -m_em;
    const char16_t face[] = u"Liberation Sans";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(hdc, font);
    const std::u16string text = u"HEHEH";
    ExtTextOutW(hdc, 300, 300, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    SelectObject(hdc, old);
    DeleteObject(font);
  }

 private:
  LONG m_em;
};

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

TEST_F(SoftFontSize, Pcl5SelectsTheSoftFontAtTheTextsPointSize) {
  // Printers of both PCL5 languages that download TrueType fonts.
  struct Printer {
    const char* name;
    const char* pdl;
  };
  for (const Printer& p : {Printer{"Soft Font Size PCL5c", "1"}, Printer{"Soft Font Size PCL5e", "2"}}) {
    const char* pszPrinter = p.name;
    const zvgditest::OwnPrinter added(pszPrinter);
    ASSERT_NO_FATAL_FAILURE(
        zvgditest::AddPrinterWithSettings(pszPrinter, {"set", "pdl", p.pdl, "set", "true-type", "3"}));
    zvgditest::OwnDevice own(pszPrinter, true);
    ASSERT_TRUE(own.Set());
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
      std::vector<double> heights;
      for (const pcl5dec::Item& it : r.items) {
        if (it.kind == pcl5dec::Item::Kind::kEscape && it.group == "(s" && it.terminator == 'V' && it.hasValue)
          heights.push_back(it.value);
      }
      ASSERT_FALSE(heights.empty());
      for (double h : heights) EXPECT_DOUBLE_EQ(h, s.points);

      std::vector<pcl5dec::PageBitmap> pages;
      std::string why;
      ASSERT_TRUE(pcl5dec::RenderPages(r, bytes.data(), bytes.size(), &pages, &why)) << why;
      ASSERT_EQ(pages.size(), 1u);
      // Capitals stand about 0.72 em high.
      const auto [top, bottom] = InkedRows(pages[0]);
      ASSERT_GE(top, 0) << "the line is drawn";
      const double em = s.em * pages[0].resolution / 600.0;
      const double cap = static_cast<double>(bottom - top + 1);
      EXPECT_GT(cap, 0.6 * em);
      EXPECT_LT(cap, 0.85 * em);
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

}  // namespace
