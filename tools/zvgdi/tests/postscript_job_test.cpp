// The demo printer's job through the real path: the graphics engine's calls,
// the rendering core, the main feature set in vector mode and the
// PostScript-compatible emitter; the spooled job's PostScript part must be
// accepted by Ghostscript.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gdi_host.h"
#include "platform/spooler.h"
#include "ps_job_reader.h"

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

} // namespace
