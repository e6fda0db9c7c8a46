// A font downloaded to a PCL XL printer once a document: the print command
// keeps one font for its text, and an application that makes a new font
// of the same attributes for every page gets it downloaded once too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "install_step.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "platform/spooler.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "zvgdi_test_support.h"

namespace {

namespace fs = std::filesystem;

// Three pages of text, each drawn with a font of its own made with the
// same attributes (as many applications do), or all with one font.
class FontPerPage : public zvgdi::PageSource {
 public:
  explicit FontPerPage(bool bNewFontEachPage) : m_new(bNewFontEachPage) {}
  ~FontPerPage() override {
    if (m_shared) DeleteObject(m_shared);
  }
  int Pages(LONG, LONG, LONG, LONG) override { return 3; }
  void Draw(HDC hdc, int page, LONG, LONG) override {
    LOGFONTW lf{};
    lf.lfHeight = -100;
    const char16_t face[] = u"Liberation Sans";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    HFONT font = m_new ? CreateFontIndirectW(&lf) : (m_shared ? m_shared : (m_shared = CreateFontIndirectW(&lf)));
    HGDIOBJ old = SelectObject(hdc, font);
    const std::u16string text = u"Page " + std::u16string(1, static_cast<char16_t>(u'0' + page)) + u" of the text";
    ExtTextOutW(hdc, 200, 200, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    SelectObject(hdc, old);
    if (m_new) DeleteObject(font);
  }

 private:
  bool m_new;
  HFONT m_shared = nullptr;
};

// The font headers of the job: one per download.
int FontHeaders(const std::string& job) {
  const pxldec::Result r = pxldec::Decode(job);
  EXPECT_TRUE(r.ok) << pxldec::Listing(r);
  int n = 0;
  for (const pxldec::SoftFont& f : pxldec::Fonts(r, job)) n += f.hasHeader ? 1 : 0;
  return n;
}

class FontDownload : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
  }
};

TEST_F(FontDownload, ANewFontOfTheSameAttributesEachPageIsDownloadedOnce) {
  for (bool bNew : {false, true}) {
    SCOPED_TRACE(bNew ? "a new font each page" : "one font");
    FontPerPage pages(bNew);
    zvgdi::SessionOptions options;
    options.printer = zvhost::kDemoPrinterPclXl;
    options.pageSource = &pages;
    std::vector<BYTE> bytes;
    ASSERT_NO_FATAL_FAILURE(zvgditest::SpoolOneJob(options, &bytes));
    const std::string job(bytes.begin(), bytes.end());
    EXPECT_EQ(FontHeaders(job), 1);
  }
}

// The print command's text pages: one font header for a text of three
// pages.
TEST_F(FontDownload, TheTextOfThePrintCommandIsDownloadedOnce) {
  const fs::path text = fs::temp_directory_path() / ("zvgdi_fonts_" + std::to_string(::getpid()) + ".txt");
  const fs::path job = fs::temp_directory_path() / ("zvgdi_fonts_" + std::to_string(::getpid()) + ".pxl");
  std::ofstream(text, std::ios::binary) << "page one\fpage two\fpage three\n";
  std::ostringstream out, err;
  ASSERT_EQ(zvgdi::Run({"print", "-d", zvhost::kDemoPrinterPclXl, "-o", "printer-resolution=300dpi", "--output",
                        job.string(), text.string()},
                       out, err),
            0)
      << err.str();
  EXPECT_NE(err.str().find("PAGE: 3 1"), std::string::npos) << err.str();
  EXPECT_EQ(FontHeaders(zvgditest::ReadFile(job)), 1);
  fs::remove(text);
  fs::remove(job);
}

}  // namespace
