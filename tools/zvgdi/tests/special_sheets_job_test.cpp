// A buffered document with covers and an insert sheet on the PostScript demo
// printer, set by name through zvhost: the planned positions reach the
// PostScript part as pages, the cover and insert sheets each select their
// own paper source, and Ghostscript runs the part without error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "ghostscript_test_support.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "pdl/ps_decode/ps_job_reader.h"
#include "print_command.h"
#include "platform/spooler.h"
#include "zvgdi_test_support.h"

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(ZvGdiSpecialSheets, CoversAndInsertSelectTheirSourcesInThePostScriptPart) {
  ZV_REQUIRE_GHOSTSCRIPT();
  constexpr char kPrinter[] = "Special Sheets PS";
  const zvgditest::OwnPrinter own(kPrinter);
  // A front cover from paper source 2; a blank insert sheet from paper
  // source 3 before page 3.
  ASSERT_NO_FATAL_FAILURE(zvgditest::AddPrinterWithSettings(
      kPrinter, {"set", "pdl", "3", "set", "covers", "1,1,2", "set", "inserts", "1,3,1,3"}));
  zvgdi::SessionOptions options;
  options.printer = kPrinter;
  options.pages = 4;
  options.reverseOrder = true;  // the document is buffered
  options.drawDemoPage = false;
  std::vector<BYTE> bytes;
  ASSERT_NO_FATAL_FAILURE(zvgditest::SpoolOneJob(options, &bytes));
  const std::string job(bytes.begin(), bytes.end());
  const std::string ps = pstest::UnquoteBinary(pstest::ExtractPostScript(job)).value_or("");
  ASSERT_FALSE(ps.empty()) << job.substr(0, 3000);
  // Four pages, a blank cover and a blank insert sheet.
  EXPECT_NE(ps.find("%%Pages: 6\n"), std::string::npos) << ps.substr(ps.size() > 600 ? ps.size() - 600 : 0);
  EXPECT_EQ(Count(ps, "*InputSlot (CoverMode 2)"), 1u) << ps;
  EXPECT_EQ(Count(ps, "*InputSlot (PageInsert 3)"), 1u) << ps;
  // In reverse order: 4, 3, the insert sheet, 2, 1, the cover; a sheet's
  // source is chosen just before its page begins.
  auto between = [&](size_t at, const char* before, const char* after) {
    return ps.rfind(before, at) != std::string::npos && ps.find(after, at) != std::string::npos &&
           ps.find("%%Page: ", ps.rfind(before, at) + 1) > at;
  };
  EXPECT_TRUE(between(ps.find("*InputSlot (PageInsert 3)"), "%%Page: 2 2", "%%Page: 3 3"));
  EXPECT_TRUE(between(ps.find("*InputSlot (CoverMode 2)"), "%%Page: 5 5", "%%Page: 6 6"));
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("zvgdi_sheets_" + std::to_string(::getpid()));
  const std::filesystem::path file = base.string() + ".ps", log = base.string() + ".log";
  std::ofstream(file, std::ios::binary) << ps;
  EXPECT_EQ(zvgdi::RunProgram({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=nullpage", file.string()},
                              log.string()),
            0);
  std::ifstream in(log, std::ios::binary);
  const std::string gsOut((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  EXPECT_EQ(gsOut, "");
  std::filesystem::remove(file);
  std::filesystem::remove(log);
}

}  // namespace

namespace {

// The same on PCL XL: each sheet's BeginPage names the paper source of its
// sheet, as the stream decoder reads it.
TEST(ZvGdiSpecialSheets, CoversAndInsertSelectTheirSourcesInThePclXlStream) {
  constexpr char kPrinter[] = "Special Sheets XL";
  const zvgditest::OwnPrinter own(kPrinter);
  ASSERT_NO_FATAL_FAILURE(zvgditest::AddPrinterWithSettings(
      kPrinter, {"set", "pdl", "0", "set", "covers", "1,1,2", "set", "inserts", "1,3,1,3"}));
  zvgdi::SessionOptions options;
  options.printer = kPrinter;
  options.pages = 4;
  options.reverseOrder = true;
  options.drawDemoPage = false;
  std::vector<BYTE> bytes;
  ASSERT_NO_FATAL_FAILURE(zvgditest::SpoolOneJob(options, &bytes));
  const std::string job(bytes.begin(), bytes.end());
  ASSERT_EQ(zvgdi::JobLanguage(job), "PCLXL");
  std::string pages;
  ASSERT_NO_FATAL_FAILURE(zvgditest::RunOnPclXlStream(job, "--pclxl-pages", "zvgdi_sheets", &pages));
  std::vector<std::string> sources;
  std::istringstream lines(pages);
  for (std::string line; std::getline(lines, line);) {
    const size_t s = line.find(" source ");
    if (s != std::string::npos) sources.push_back(line.substr(s + 8, line.find(' ', s + 8) - s - 8));
  }
  // 4, 3, the insert sheet, 2, 1, the cover: the two special sheets each
  // come from their own source (the model's media-source codes of paper
  // sources 3 and 2), the pages from the document's.
  ASSERT_EQ(sources.size(), 6u) << pages;
  for (size_t i : {1u, 3u, 4u}) EXPECT_EQ(sources[i], sources[0]) << pages;
  EXPECT_NE(sources[2], sources[0]) << pages;
  EXPECT_NE(sources[5], sources[0]) << pages;
  EXPECT_NE(sources[2], sources[5]) << pages;
}

}  // namespace

namespace {

// zvgdi reads the order of the sheets back from the output: the blank cover
// and insert sheets carry no ink and show as 0, in their planned places (in
// reverse order 4, 3, the insert sheet before page 3, 2, 1, the front
// cover), and each sheet's line names its paper source, the special sheets
// their own. On the PostScript printer Ghostscript renders the job; the
// raster printer's pages are its PCL XL images.
TEST(ZvGdiSpecialSheets, ThePageOrderShowsTheBlankSheetsInPlace) {
  ZV_REQUIRE_GHOSTSCRIPT();
  struct Case {
    const char* printer;
    std::vector<std::string> add;
    const char* pdl;
    std::vector<const char*> sheetSources;  // substrings of the special sheets' lines
  };
  const Case cases[] = {
      {"Order Sheets PS", {}, "3", {"(PageInsert 3)", "(CoverMode 2)"}},
      {"Order Sheets Raster", {"--raster"}, "0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    const zvgditest::OwnPrinter own(c.printer);
    std::ostringstream hostOut, hostErr;
    ASSERT_EQ(zvhost::Run({"demo"}, hostOut, hostErr), 0) << hostErr.str();
    std::vector<std::string> add{"add-printer", c.printer, "--port", "FILE:"};
    add.insert(add.end(), c.add.begin(), c.add.end());
    ASSERT_EQ(zvhost::Run(add, hostOut, hostErr), 0) << hostErr.str();
    ASSERT_EQ(zvhost::Run({"settings", c.printer, "set", "pdl", c.pdl, "set", "covers", "1,1,2", "set", "inserts",
                           "1,3,1,3", "save"},
                          hostOut, hostErr),
              0)
        << hostErr.str();
    std::ostringstream out, err;
    ASSERT_EQ(zvgdi::Run({"--printer", c.printer, "--pages", "4", "--reverse"}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("  page order: 4 3 0 2 1 0\n"), std::string::npos) << out.str();
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
      if (line.find(": paper source ") != std::string::npos) lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u) << out.str();
    if (!c.sheetSources.empty()) {
      EXPECT_NE(lines[2].find(c.sheetSources[0]), std::string::npos) << lines[2];
      EXPECT_NE(lines[5].find(c.sheetSources[1]), std::string::npos) << lines[5];
    }
    auto source = [](const std::string& line) { return line.substr(0, line.find(", media type")).substr(9); };
    for (size_t i : {1u, 3u, 4u}) EXPECT_EQ(source(lines[i]), source(lines[0])) << out.str();
    EXPECT_NE(source(lines[2]), source(lines[0])) << out.str();
    EXPECT_NE(source(lines[5]), source(lines[0])) << out.str();
  }
}

}  // namespace

namespace {

// The media type each sheet of a job's output names: on PostScript the
// MediaType its page setup requests (the document's where the page sets
// none), on PCL XL its BeginPage's MediaType attribute.
std::vector<std::string> PostScriptSheetMedia(const std::string& ps) {
  std::vector<std::string> media;
  const std::string key = "<</MediaType (";
  const size_t setupEnd = ps.find("%%EndSetup");
  const size_t docAt = setupEnd == std::string::npos ? std::string::npos : ps.rfind(key, setupEnd);
  const std::string document =
      docAt == std::string::npos ? "-" : ps.substr(docAt + key.size(), ps.find(')', docAt) - docAt - key.size());
  for (size_t at = ps.find("%%Page: "); at != std::string::npos;) {
    const size_t next = ps.find("%%Page: ", at + 1);
    const size_t end = std::min(ps.find("%%EndPageSetup", at), next);
    std::string name = document;
    // The sheet's own features stand between the end of the previous page
    // (of the document's setup, for the first) and the end of this page's
    // setup.
    const size_t from = media.empty() ? setupEnd : ps.rfind("%%PageTrailer", at);
    for (size_t m = ps.find(key, from == std::string::npos ? at : from); m != std::string::npos && m < end;
         m = ps.find(key, m + 1))
      name = ps.substr(m + key.size(), ps.find(')', m) - m - key.size());
    media.push_back(name);
    at = next;
  }
  return media;
}

std::vector<std::string> PclXlSheetMedia(const std::string& job) {
  std::vector<std::string> media;
  const size_t at = job.find(") HP-PCL XL");
  if (at == std::string::npos) return media;
  const pxldec::Result r = pxldec::Decode(job.substr(at), pxldec::Mode::kLenient);
  for (const pxldec::Item& it : r.items) {
    if (it.kind != pxldec::Item::Kind::kOperator || it.op != 0x43) continue;  // BeginPage
    const pxldec::Attribute* type = it.Find(0x27);                            // MediaType
    media.push_back(type && !type->bytes.empty() ? type->bytes : "-");
  }
  return media;
}

// Covers and an insert sheet from media types of their own, and a chapter
// start, on the PostScript and the PCL XL printer. The page order comes
// from zvgdi's reading of the output (the PCL XL printer in raster mode, so
// that its pages can be read); each sheet's media type from the job itself,
// also on the PCL XL printer not in raster mode.
TEST(ZvGdiSpecialSheets, CoverInsertAndChapterSheetsCarryTheirMediaTypes) {
  ZV_REQUIRE_GHOSTSCRIPT();
  // A front cover of card stock (265), nothing printed on it; a blank insert
  // sheet of transparency (2) before page 3; 4 pages, one-sided. Then 5
  // pages on both sides with a chapter at page 4: page 4 would fall on a
  // back side, so a blank follows page 3 (1, 2, 3, 0, 4, 5).
  struct Document {
    const char* name;
    std::vector<std::string> settings;
    int pages;
    const char* order;
    std::vector<int> documentSheets;  // sheets with the document's media type
    int coverSheet, insertSheet;      // 1-based; 0 none
  };
  const Document documents[] = {
      {"covers and insert", {"set", "covers", "1,0,265", "set", "inserts", "1,3,0,2"}, 4, "0 1 2 0 3 4",
       {2, 3, 5, 6}, 1, 4},
      {"chapter", {"set", "duplex", "2", "set", "chapters", "4"}, 5, "1 2 3 0 4 5", {1, 2, 3, 4, 5, 6}, 0, 0},
  };
  struct Printer {
    const char* name;
    std::vector<std::string> add;
    const char* pdl;
    const char* cardStock;
    const char* transparency;
    bool bOrderRead;  // the vector PCL XL printer's pages are not rendered
  };
  const Printer printers[] = {
      {"Media Sheets PS", {}, "3", "Card Stock", "Transparency", true},
      {"Media Sheets XL", {"--raster"}, "0", "Card Stock", "Transparency", true},
      {"Media Sheets XL Vector", {}, "0", "Card Stock", "Transparency", false},
  };
  for (const Printer& p : printers) {
    const zvgditest::OwnPrinter own(p.name);
    std::ostringstream hostOut, hostErr;
    ASSERT_EQ(zvhost::Run({"demo"}, hostOut, hostErr), 0) << hostErr.str();
    std::vector<std::string> add{"add-printer", p.name, "--port", "FILE:"};
    add.insert(add.end(), p.add.begin(), p.add.end());
    ASSERT_EQ(zvhost::Run(add, hostOut, hostErr), 0) << hostErr.str();
    for (const Document& d : documents) {
      SCOPED_TRACE(std::string(p.name) + ", " + d.name);
      std::vector<std::string> settings{"settings", p.name, "set", "pdl", p.pdl, "set", "collate", "1,0,0",
                                        "set", "covers", "0,0,0", "set", "inserts", "0", "set", "chapters", "0",
                                        "set", "duplex", "1"};
      settings.insert(settings.end(), d.settings.begin(), d.settings.end());
      settings.push_back("save");
      ASSERT_EQ(zvhost::Run(settings, hostOut, hostErr), 0) << hostErr.str();
      const std::string pagesArg = std::to_string(d.pages);
      std::ostringstream out, err;
      ASSERT_EQ(zvgdi::Run({"--printer", p.name, "--pages", pagesArg.c_str()}, out, err), 0) << err.str();
      if (p.bOrderRead) {
        EXPECT_NE(out.str().find(std::string("  page order: ") + d.order + "\n"), std::string::npos) << out.str();
      }

      zvgdi::SessionOptions options;
      options.printer = p.name;
      options.pages = d.pages;
      options.drawDemoPage = false;
      std::vector<BYTE> bytes;
      ASSERT_NO_FATAL_FAILURE(zvgditest::SpoolOneJob(options, &bytes));
      const std::string job(bytes.begin(), bytes.end());
      std::vector<std::string> media;
      if (std::string(p.pdl) == "3") {
        const std::string ps = pstest::UnquoteBinary(pstest::ExtractPostScript(job)).value_or("");
        ASSERT_FALSE(ps.empty());
        media = PostScriptSheetMedia(ps);
        const std::filesystem::path base =
            std::filesystem::temp_directory_path() / ("zvgdi_media_" + std::to_string(::getpid()));
        const std::filesystem::path file = base.string() + ".ps", log = base.string() + ".log";
        std::ofstream(file, std::ios::binary) << ps;
        EXPECT_EQ(zvgdi::RunProgram({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=nullpage", file.string()},
                                    log.string()),
                  0);
        std::ifstream in(log, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "");
        in.close();
        std::filesystem::remove(file);
        std::filesystem::remove(log);
      } else {
        media = PclXlSheetMedia(job);
      }
      std::string all;
      for (const std::string& m : media) all += "[" + m + "] ";
      ASSERT_EQ(media.size(), 6u) << all;
      for (int sheet : d.documentSheets) {
        EXPECT_EQ(media[sheet - 1], media[d.documentSheets[0] - 1]) << "sheet " << sheet << ": " << all;
        EXPECT_NE(media[sheet - 1], p.cardStock) << all;
        EXPECT_NE(media[sheet - 1], p.transparency) << all;
      }
      if (d.coverSheet) {
        EXPECT_EQ(media[d.coverSheet - 1], p.cardStock) << all;
      }
      if (d.insertSheet) {
        EXPECT_EQ(media[d.insertSheet - 1], p.transparency) << all;
      }
    }
  }
}

}  // namespace
