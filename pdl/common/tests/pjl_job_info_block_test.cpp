#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "device_lines_fixture.h"
#include "system_report_fixture.h"

using dltest::DeviceLinesTest;

using reporttest::FilledReport;
using reporttest::Put;

TEST_F(DeviceLinesTest, JobInformationBlock) {
  job->pd.report = FilledReport();
  base.SendPJL_JOBINFO(job.get());
  EXPECT_EQ(job->Take(),
            "@PJL SET OSVERSION=version 10.0 \n"
            "@PJL SET SERVICEPACKS=\n"
            "@PJL SET REGIONALSETTING=English\n"
            "@PJL SET DRIVERVERSION=4.2.0.40\n"
            "@PJL SET PRINTERMODEL=ZV C4535\n"
            "@PJL SET SERVER=NO\n"
            "@PJL SET WORKSTATION=YES\n"
            "@PJL SET TOTALPHYSICALMEMORY=16777216 K\n"
            "@PJL SET AVAILPHYSICALMEMORY=8388608 K\n"
            "@PJL SET IEVERSION=11.0\n"
            "@PJL SET USERMODEDRIVER=YES\n"
            "@PJL SET KERNELMODEDRIVER=NO\n"
            "@PJL SET PRINTINGPORT=IP_192.168.1.20\n"
            "@PJL SET PDLSELECTION=PclXL\n"
            "@PJL SET GDIMODE=OFF\n"
            "@PJL SET PAGESIZE=A4\n"
            "@PJL SET PRINTSIZE=Letter\n"
            "@PJL SET PAGEORIENTATION=Portrait\n"
            "@PJL SET PAGEROTATED=OFF\n"
            "@PJL SET PAGESPERSHEET=1\n"
            "@PJL SET SCALING=100%\n"
            "@PJL SET DUPLEX=ON\n"
            "@PJL SET BOOKLETMODE=OFF\n"
            "@PJL SET GUTTERWIDTH_LE=25%\n"
            "@PJL SET GUTTERWIDTH_SE=0%\n"
            "@PJL SET REDUCEIMAGETOFIT=ON\n"
            "@PJL SET DOWNLOADTTFBITMAP=OFF\n"
            "@PJL SET DOWNLOADTTFOUTLINE=ON\n"
            "@PJL SET DISABLEDEVICEFONT=OFF\n"
            "@PJL SET PRINTTEXTASBLACK=OFF\n"
            "@PJL SET MIRRORPRINTING=OFF\n"
            "@PJL SET OUTPUTCOPIES=1\n"
            "@PJL SET COLLATE=ON\n"
            "@PJL SET REVERSEORDER=OFF\n"
            "@PJL SET WATERMARK=OFF\n"
            "@PJL SET PROLOGEPILOG=OFF\n");
  EXPECT_EQ(job->nWrites, 72) << "every prefix and every value on its own";
}

TEST_F(DeviceLinesTest, JobInformationValues) {
  // One field at a time; the line it gives.
  const struct {
    const char* what;
    void (*change)(SystemReport&);
    std::string line;
  } cases[] = {
      {"a text ending in LF gets no second one", [](SystemReport& r) { Put(r.szServicePack, u"SP1\n"); },
       "@PJL SET SERVICEPACKS=SP1\n"},
      {"a text without LF gets one", [](SystemReport& r) { Put(r.szPrintingPort, u"LPT1:"); },
       "@PJL SET PRINTINGPORT=LPT1:\n"},
      {"an empty text", [](SystemReport& r) { Put(r.szBrowserVersion, u""); }, "@PJL SET IEVERSION=\n"},
      {"a text cut at CR LF", [](SystemReport& r) { Put(r.szPrintingPort, u"LPT1:\r\n@PJL SET X=1\n"); },
       "@PJL SET PRINTINGPORT=LPT1:\n"},
      {"a text cut at an escape byte", [](SystemReport& r) { Put(r.szPrinterModel, u"ZV\x1B%-12345X"); },
       "@PJL SET PRINTERMODEL=ZV\n"},
      {"a text cut at a double quote", [](SystemReport& r) { Put(r.szPrinterModel, u"ZV \"C4535\""); },
       "@PJL SET PRINTERMODEL=ZV \n"},
      {"a text filling its field", [](SystemReport& r) { Put(r.szPrinterModel, std::u16string(300, u'M')); },
       "@PJL SET PRINTERMODEL=" + std::string(260, 'M') + "\n"},
      {"gutter rounded down", [](SystemReport& r) { r.fGutterLongEdge = 0.254f; }, "@PJL SET GUTTERWIDTH_LE=25%\n"},
      {"gutter rounded up", [](SystemReport& r) { r.fGutterLongEdge = 0.256f; }, "@PJL SET GUTTERWIDTH_LE=26%\n"},
      {"largest stored gutter", [](SystemReport& r) { r.fGutterShortEdge = 0.80315f; },
       "@PJL SET GUTTERWIDTH_SE=80%\n"},
      {"gutter that is no number",
       [](SystemReport& r) { r.fGutterShortEdge = std::numeric_limits<float>::quiet_NaN(); },
       "@PJL SET GUTTERWIDTH_SE=0%\n"},
      {"scaling 400", [](SystemReport& r) { r.sScaling = 400; }, "@PJL SET SCALING=400%\n"},
      {"copies 999", [](SystemReport& r) { r.sCopies = 999; }, "@PJL SET OUTPUTCOPIES=999\n"},
      {"pages per sheet 16", [](SystemReport& r) { r.sPagesPerSheet = 16; }, "@PJL SET PAGESPERSHEET=16\n"},
      {"server", [](SystemReport& r) { r.nServer = 1; }, "@PJL SET SERVER=YES\n"},
      {"bitmap fonts", [](SystemReport& r) { r.dwTrueTypeAsBitmap = 4; }, "@PJL SET DOWNLOADTTFBITMAP=ON\n"},
      {"watermark", [](SystemReport& r) { r.dwWatermark = 1; }, "@PJL SET WATERMARK=ON\n"},
      {"prolog", [](SystemReport& r) { r.dwPrologueEpilogue = 1; }, "@PJL SET PROLOGEPILOG=ON\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    job->pd.report = FilledReport();
    c.change(*job->pd.report);
    base.SendPJL_JOBINFO(job.get());
    const std::string out = job->Take();
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    // Still 36 lines, each one "@PJL SET" line ended by a single LF.
    size_t lines = 0;
    for (size_t at = 0; at < out.size();) {
      const size_t lf = out.find('\n', at);
      ASSERT_NE(lf, std::string::npos);
      EXPECT_EQ(out.compare(at, 9, "@PJL SET "), 0) << out.substr(at, lf - at);
      for (size_t i = at; i < lf; ++i) EXPECT_GE(static_cast<unsigned char>(out[i]), 0x20);
      at = lf + 1;
      ++lines;
    }
    EXPECT_EQ(lines, 36u);
  }
}

TEST_F(DeviceLinesTest, NoJobInformationWithoutAReport) {
  job->pd.report.reset();
  base.SendPJL_JOBINFO(job.get());
  EXPECT_EQ(job->Take(), "");
  EXPECT_EQ(job->nWrites, 0);
}
