// The demo printer's job through the real path: the graphics engine's calls,
// the rendering core, the main feature set in vector mode and the
// PostScript-compatible emitter; the spooled job's PostScript part must be
// accepted by Ghostscript.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gdi_host.h"
#include "platform/spooler.h"
#include "ps_job_reader.h"

namespace {

// The width and height of each page of a file of binary PGM pages, back to
// back as Ghostscript's pgmraw device writes them.
std::vector<std::pair<int, int>> PgmPageSizes(std::istream &in) {
  std::vector<std::pair<int, int>> sizes;
  auto number = [&in](int &n) {
    for (int c = in.peek(); c != EOF; c = in.peek()) {
      if (c == '#') {
        std::string comment;
        std::getline(in, comment);
      } else if (std::isspace(c)) {
        in.get();
      } else {
        break;
      }
    }
    return static_cast<bool>(in >> n);
  };
  std::string magic;
  while (in >> magic && magic == "P5") {
    int width = 0, height = 0, maxval = 0;
    if (!number(width) || !number(height) || !number(maxval) || width <= 0 || height <= 0)
      break;
    in.get();  // the one white-space byte before the pixels
    in.ignore(static_cast<std::streamsize>(width) * height);
    sizes.emplace_back(width, height);
  }
  return sizes;
}

TEST(ZvGdiPostScriptJob, DemoDocumentIsAcceptedByGhostscript) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) {
    if (std::getenv("CI"))
      FAIL() << "Ghostscript (gs) is missing";
    GTEST_SKIP() << "Ghostscript (gs) is missing";
  }
  for (const bool bDemoPage : {false, true}) {
    SCOPED_TRACE(bDemoPage ? "demo page" : "empty pages");
    zvgdi::SessionOptions options;
    options.pages = 3;
    options.drawDemoPage = bDemoPage;
    options.documentName = "demo.txt";
    zvgdi::SessionReport report;
    std::ostringstream out, err;
    ASSERT_TRUE(zvgdi::RunSession(options, &report, out, err))
        << out.str() << err.str();
    ASSERT_EQ(report.jobIds.size(), 1u);
    const std::vector<BYTE> bytes =
        zv::spooler::ReadJobBytes(static_cast<DWORD>(report.jobIds[0]));
    const std::string job(bytes.begin(), bytes.end());
    const std::string ps =
        pstest::UnquoteBinary(pstest::ExtractPostScript(job)).value_or("");
    ASSERT_FALSE(ps.empty()) << job.size() << " bytes: " << job.substr(0, 400) << "\n" << out.str() << err.str();
    EXPECT_NE(ps.find("%%Pages: 3\n"), std::string::npos)
        << ps.substr(ps.size() > 600 ? ps.size() - 600 : 0);
    EXPECT_NE(job.find("@PJL ENTER LANGUAGE=POSTSCRIPT"), std::string::npos);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("zvgdi_ps_" + std::to_string(::getpid()) + ".ps");
    std::ofstream(file, std::ios::binary) << ps;
    // Ghostscript starts on A4 media that the job may change: the job's own
    // page-size feature has to make every page letter (8.5 x 11 in, 170 x
    // 220 pixels at 20 dpi; A4 would be 165 x 234).
    const std::filesystem::path pages = file.string() + ".pgm";
    const std::string cmd = "gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=pgmraw -r20 "
                            "-sPAPERSIZE=a4 -sOutputFile='" + pages.string() + "' '" +
                            file.string() + "' 2>&1";
    FILE *p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string gsOut;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, p)) > 0)
      gsOut.append(buf, got);
    const int status = ::pclose(p);
    std::filesystem::remove(file);
    EXPECT_EQ(WEXITSTATUS(status), 0) << gsOut;
    EXPECT_EQ(gsOut, "");
    std::ifstream raster(pages, std::ios::binary);
    const std::vector<std::pair<int, int>> sizes = PgmPageSizes(raster);
    raster.close();
    std::filesystem::remove(pages);
    const std::vector<std::pair<int, int>> letterPages(3, {170, 220});
    EXPECT_EQ(sizes, letterPages);
  }
}

} // namespace
