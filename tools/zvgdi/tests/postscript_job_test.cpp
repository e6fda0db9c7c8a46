// The demo printer's job through the real path: the graphics engine's calls,
// the rendering core, the main feature set in vector mode and the
// PostScript-compatible emitter; the spooled job's PostScript part must be
// accepted by Ghostscript.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "gdi_host.h"
#include "platform/spooler.h"
#include "pdl/ps_decode/ps_job_reader.h"

namespace {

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
    const std::string cmd = "gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=nullpage "
                            "-sPAPERSIZE=letter -dFIXEDMEDIA '" +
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
  }
}

// The command line's --postscript-part: the PostScript part of a job file,
// its quoting undone, written to a file; job files without one, or with a
// quote at the very end, are refused and write nothing.
TEST(ZvGdiPostScriptJob, PostScriptPartOfAJobFile) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zvgdi_part_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string kUel = "\x1b%-12345X";
  struct Case {
    const char *name;
    std::string job;
    int status;
    std::string part;
  } cases[] = {
      {"quoted bytes inside a PJL wrapper",
       kUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS-Adobe-3.0\n(\x01M\x01\x5b\x01" "A)\n%%EOF\n\x04" + kUel,
       0, std::string("%!PS-Adobe-3.0\n(\r\x1b\x01)\n%%EOF\n")},
      {"no end of file comment", "%!PS-Adobe-3.0\nshowpage\n", 0, "%!PS-Adobe-3.0\nshowpage\n"},
      {"no PostScript part", kUel + "@PJL\r\n" + kUel, 1, ""},
      {"a quote at the end", "%!PS-Adobe-3.0\nx\x01", 1, ""},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path job = dir / ("job" + std::to_string(n) + ".prn");
    const std::filesystem::path ps = dir / ("job" + std::to_string(n++) + ".ps");
    std::ofstream(job, std::ios::binary) << c.job;
    std::ostringstream out, err;
    EXPECT_EQ(zvgdi::Run({"--postscript-part", job.string(), ps.string()}, out, err), c.status) << err.str();
    if (c.status == 0) {
      std::ifstream in(ps, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), c.part);
      EXPECT_NE(out.str().find(ps.string()), std::string::npos) << out.str();
    } else {
      EXPECT_FALSE(std::filesystem::exists(ps));
      EXPECT_NE(err.str(), "");
    }
  }
  std::ostringstream out, err;
  EXPECT_EQ(zvgdi::Run({"--postscript-part", (dir / "missing.prn").string(), (dir / "x.ps").string()}, out, err), 1);
  std::filesystem::remove_all(dir);
}

} // namespace
