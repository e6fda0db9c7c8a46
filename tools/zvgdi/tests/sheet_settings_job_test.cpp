// The printing preferences sheet, the settings command and a printed job on
// one state folder: what the sheet shows is what `zvhost settings` reads and
// what the next job prints; OK on a sheet left as it was changes nothing;
// the job's summary comment counts the copies its body asks for, whichever
// way the copies were set.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "install_step.h"
#include "headless_state_folder.h"
#include "zvgdi_test_support.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
  int code = -1;
  std::string out, err;
};

Ran Host(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Ran r;
  r.code = zvhost::Run(args, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

class SheetSettingsJob : public zvtest::HeadlessStateFolder {
 protected:
  void SetUp() override {
    HeadlessStateFolder::SetUp();
    const Ran demo = Host({"demo"});
    ASSERT_EQ(demo.code, 0) << demo.out << demo.err;
  }
  fs::path File(const std::string& name) const { return folder_ / name; }
  // The document sheet's Basic page with these actions, headless.
  Ran Sheet(const std::string& printer, const std::string& actions) {
    const fs::path file = File("actions.txt");
    std::ofstream(file) << actions;
    return Host({"properties", printer, "--document", "--tab", "Basic", "--png", File("png").string(), "--actions",
                 file.string()});
  }
  // `zvhost settings PRINTER`: every setting it reads.
  std::string AllSettings(const std::string& printer) {
    const Ran r = Host({"settings", printer});
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
  }
  // A job of one text page; its bytes.
  std::string PrintJob(const std::string& printer, std::vector<std::string> extra = {}) {
    const fs::path text = File("page.txt"), job = File("job.prn");
    std::ofstream(text) << "One page.\n";
    std::vector<std::string> args{"print", "-d", printer, "--output", job.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(text.string());
    std::ostringstream out, err;
    EXPECT_EQ(zvgdi::Run(args, out, err), 0) << err.str();
    return zvgditest::ReadFile(job);
  }
};

const std::string kPostScript = "Morvade Demo Printer";
const std::string kPclXl = "Morvade PCL XL Printer";

// The number after `key` in the text, -1 when it is not there.
int NumberAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return -1;
  return std::atoi(text.c_str() + at + key.size());
}

// The copies of the summary comment's copy item ("COPY n;", "QTY n;",
// "SQTY n;"), -1 without one.
int HeaderCopies(const std::string& job) {
  std::smatch m;
  const std::regex item("@PJL COMMENT=\"INFO:[^\"]*? (S?QTY|COPY) ([0-9]+);");
  return std::regex_search(job, m, item) ? std::stoi(m[2]) : -1;
}

TEST_F(SheetSettingsJob, TheSheetShowsWhatTheSettingsSavedAndOkLeavesIt) {
  // The sheet's copies are saved and read back.
  ASSERT_EQ(Sheet(kPclXl, "type 1508 5\nok\n").code, 0);
  EXPECT_NE(Host({"settings", kPclXl, "get", "copies"}).out.find("copies = 5"), std::string::npos);
  // The settings command's copies: the sheet shows them and the job prints them.
  ASSERT_EQ(Host({"settings", kPclXl, "set", "copies", "2", "save"}).code, 0);
  const Ran shown = Sheet(kPclXl, "print 1508\ncancel\n");
  ASSERT_EQ(shown.code, 3) << shown.err;  // the actions' cancel
  EXPECT_NE(shown.out.find("1508 text=2 "), std::string::npos) << shown.out;
  EXPECT_EQ(NumberAfter(PrintJob(kPclXl), "@PJL SET COPIES="), 2);
  // OK on a sheet that nobody changed keeps every setting as it was.
  const std::string before = AllSettings(kPclXl);
  ASSERT_EQ(Sheet(kPclXl, "ok\n").code, 0);
  EXPECT_EQ(AllSettings(kPclXl), before);
}

// Two-sided printing saved through the settings command on a printer whose
// sheet never ran: the sheet shows it (the check box and the picture radio
// of the binding), the job prints it, and OK on the sheet left as it was
// keeps it. The printer's installed default names a paper source the
// model's installed options leave out, which the sheet replaces by the
// model's default source before the duplex rules read the source.
TEST_F(SheetSettingsJob, TheSheetShowsTheDuplexTheSettingsSaved) {
  const struct {
    const char* duplex;
    const char* shown;  // the picture radio checked: 1701 off, 1702 long edge, 1703 short edge
    const char* check;  // "Print on Both Sides"
    const char* job;    // the PostScript feature of the job
  } cases[] = {
      {"2", "1702", "1", "*Duplex DuplexNoTumble"},
      {"3", "1703", "1", "*Duplex DuplexTumble"},
      {"1", "1701", "0", "*Duplex None"},
      {"2", "1702", "1", "*Duplex DuplexNoTumble"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duplex);
    ASSERT_EQ(Host({"settings", kPostScript, "set", "duplex", c.duplex, "save"}).code, 0);
    const Ran shown = Sheet(kPostScript, "print 1340\nprint " + std::string(c.shown) + "\ncancel\n");
    ASSERT_EQ(shown.code, 3) << shown.err;  // the actions' cancel
    EXPECT_NE(shown.out.find("1340 text=Print on &Both Sides check=" + std::string(c.check)), std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find(std::string(c.shown) + " text= check=1"), std::string::npos) << shown.out;
    EXPECT_NE(PrintJob(kPostScript).find(c.job), std::string::npos);
    ASSERT_EQ(Sheet(kPostScript, "ok\n").code, 0);
    EXPECT_EQ(Host({"settings", kPostScript, "get", "duplex"}).out, "duplex = " + std::string(c.duplex) + "\n");
    EXPECT_NE(PrintJob(kPostScript).find(c.job), std::string::npos);
  }
  // The PCL XL printer's sheet, also opened for the first time.
  ASSERT_EQ(Host({"settings", kPclXl, "set", "duplex", "3", "save"}).code, 0);
  const Ran shown = Sheet(kPclXl, "print 1340\nprint 1703\ncancel\n");
  EXPECT_NE(shown.out.find("1340 text=Print on &Both Sides check=1"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("1703 text= check=1"), std::string::npos) << shown.out;
}

// The PDL chosen through the preview panel's PDL picture (1009) in the PDL
// dialog's list (1046): after OK on the dialog and the sheet the settings
// command reads it, the next job is written in it, and OK on the sheet left
// as it was keeps it.
TEST_F(SheetSettingsJob, ThePdlChosenFromThePanelIsThePdlTheSettingsReadAndTheJobPrints) {
  ASSERT_EQ(Host({"settings", kPostScript, "get", "pdl"}).out, "pdl = 3\n");
  EXPECT_NE(PrintJob(kPostScript).find("@PJL ENTER LANGUAGE=POSTSCRIPT"), std::string::npos);
  const Ran chosen = Sheet(kPostScript, "click 1009\nprint 1046\nselect 1046 0\nprint 1046\nok\nok\n");
  ASSERT_EQ(chosen.code, 0) << chosen.err;
  EXPECT_NE(chosen.out.find("1046 text=PostScript "), std::string::npos) << chosen.out;
  EXPECT_NE(chosen.out.find("1046 text=PCL XL "), std::string::npos) << chosen.out;
  EXPECT_EQ(Host({"settings", kPostScript, "get", "pdl"}).out, "pdl = 0\n");
  EXPECT_NE(PrintJob(kPostScript).find("@PJL ENTER LANGUAGE=PCLXL"), std::string::npos);
  ASSERT_EQ(Sheet(kPostScript, "ok\n").code, 0);
  EXPECT_EQ(Host({"settings", kPostScript, "get", "pdl"}).out, "pdl = 0\n");
  EXPECT_NE(PrintJob(kPostScript).find("@PJL ENTER LANGUAGE=PCLXL"), std::string::npos);
  // Back through the settings command: the job and the panel's dialog follow.
  ASSERT_EQ(Host({"settings", kPostScript, "set", "pdl", "3", "save"}).code, 0);
  EXPECT_NE(PrintJob(kPostScript).find("@PJL ENTER LANGUAGE=POSTSCRIPT"), std::string::npos);
  const Ran shown = Sheet(kPostScript, "click 1009\nprint 1046\ncancel\ncancel\n");
  EXPECT_NE(shown.out.find("1046 text=PostScript "), std::string::npos) << shown.out;
}

// Each source of copies: the sheet, the settings command, the print
// command's option and a print ticket. The body is the job's PostScript
// copy count, the header the summary comment of its PJL part.
TEST_F(SheetSettingsJob, TheJobsHeaderCountsTheCopiesItsBodyPrints) {
  const fs::path ticket = File("ticket.xml");
  std::ofstream(ticket) << "<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/"
                           "printschemaframework' xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/"
                           "printschemakeywords' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                           "xmlns:xsd='http://www.w3.org/2001/XMLSchema' version='1'>"
                           "<psf:ParameterInit name='psk:JobCopiesAllDocuments'><psf:Value xsi:type='xsd:integer'>6"
                           "</psf:Value></psf:ParameterInit></psf:PrintTicket>";
  // The sheet first leaves 9 copies in the driver's own settings.
  ASSERT_EQ(Sheet(kPostScript, "type 1508 9\nok\n").code, 0);
  struct Case {
    const char* source;
    std::vector<std::string> settings;  // `settings ... save` before the job
    std::string sheet;                  // sheet actions before the job
    std::vector<std::string> print;     // print options
    int copies;
  } cases[] = {
      {"settings", {"set", "copies", "1"}, "", {}, 1},
      {"settings", {"set", "copies", "3"}, "", {}, 3},
      {"sheet", {}, "type 1508 4\nok\n", {}, 4},
      {"print option", {}, "", {"-n", "2"}, 2},
      {"print ticket", {"set", "copies", "1"}, "", {"--ticket", ticket.string()}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    if (!c.settings.empty()) {
      std::vector<std::string> args{"settings", kPostScript};
      args.insert(args.end(), c.settings.begin(), c.settings.end());
      args.push_back("save");
      ASSERT_EQ(Host(args).code, 0);
    }
    if (!c.sheet.empty()) {
      ASSERT_EQ(Sheet(kPostScript, c.sheet).code, 0);
    }
    const std::string job = PrintJob(kPostScript, c.print);
    EXPECT_EQ(NumberAfter(job, "/NumCopies "), c.copies);
    EXPECT_EQ(HeaderCopies(job), c.copies);
  }
}

}  // namespace

namespace {

// The media line of the job's first page as the stream reader lists it.
std::string JobMedia(const std::string& job) {
  std::string listed;
  zvgditest::RunOnPclXlStream(job, "--pclxl-pages", "sheet_settings_media", &listed);
  std::smatch m;
  return std::regex_search(listed, m, std::regex("media [0-9]+")) ? m.str() : listed;
}

// Another paper and back again, as the README changes a setting and puts it
// back: every setting reads as before, and the jobs print on the paper the
// settings name, with the sheet showing it.
TEST_F(SheetSettingsJob, ThePaperChangedAndPutBackEndsWhereItStarted) {
  const std::string start = AllSettings(kPclXl);
  ASSERT_NE(start.find("paper = 1\n"), std::string::npos) << start;
  ASSERT_NE(start.find("print-size = 0\n"), std::string::npos) << start;
  const std::string letter = JobMedia(PrintJob(kPclXl));
  ASSERT_EQ(Host({"settings", kPclXl, "set", "paper", "9", "save"}).code, 0);
  const Ran a4 = Host({"settings", kPclXl, "get", "paper", "get", "print-size"});
  EXPECT_EQ(a4.out, "paper = 9\nprint-size = 0\n");
  const std::string a4Media = JobMedia(PrintJob(kPclXl));
  EXPECT_NE(a4Media, letter) << "the job prints on the new paper";
  const Ran shown = Sheet(kPclXl, "print 1337\ncancel\n");
  EXPECT_NE(shown.out.find("1337 text=A4"), std::string::npos) << shown.out;
  ASSERT_EQ(Host({"settings", kPclXl, "set", "paper", "1", "save"}).code, 0);
  EXPECT_EQ(AllSettings(kPclXl), start);
  EXPECT_EQ(JobMedia(PrintJob(kPclXl)), letter);
}

}  // namespace

namespace {

// The copies field as a person uses it: typed, stepped with its arrows from
// what was typed, emptied, and given counts outside the model's 1 .. 999;
// the field shows the count that OK saves.
TEST_F(SheetSettingsJob, TheCopiesFieldShowsTheCountOkSaves) {
  const struct {
    const char* actions;
    const char* shown;  // the field's text before OK
    int saved;
  } cases[] = {
      {"type 1508 5\nspin 1935 1\n", "6", 6},
      {"type 1508 3\nspin 1935 -2\n", "1", 1},
      {"type 1508 4\ntype 1508\n", "", 4},
      {"type 1508 0\n", "1", 1},
      {"type 1508 5000\n", "999", 999},
      {"type 1508 998\nspin 1935 3\n", "999", 999},
      // Leaving the emptied field shows the kept count again.
      {"type 1508 4\ntype 1508\nkey TAB\n", "4", 4},
      {"type 1508 12\nkey TAB\n", "12", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.actions);
    const Ran r = Sheet(kPclXl, std::string(c.actions) + "print 1508\nok\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("1508 text=" + std::string(c.shown) + " check=0"), std::string::npos) << r.out;
    EXPECT_NE(Host({"settings", kPclXl, "get", "copies"}).out.find("copies = " + std::to_string(c.saved) + "\n"),
              std::string::npos);
  }
}

// Enter in the copies field presses the sheet's default button, OK: the
// count typed is saved and the run ends as OK does.
TEST_F(SheetSettingsJob, EnterInTheCopiesFieldSavesAsOkDoes) {
  const Ran r = Sheet(kPclXl, "type 1508 7\nkey RETURN\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("are saved as its default"), std::string::npos) << r.out;
  EXPECT_NE(Host({"settings", kPclXl, "get", "copies"}).out.find("copies = 7\n"), std::string::npos);
}

}  // namespace

namespace {

// The printer's default DEVMODE, as the spooler keeps it.
std::vector<BYTE> StoredDefault(HANDLE h) {
  DWORD cb = 0;
  GetPrinterW(h, 2, nullptr, 0, &cb);
  std::vector<BYTE> info(cb ? cb : 1);
  if (!cb || !GetPrinterW(h, 2, info.data(), cb, &cb)) return {};
  const DEVMODEW* pdm = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  if (!pdm) return {};
  const auto* p = reinterpret_cast<const BYTE*>(pdm);
  return std::vector<BYTE>(p, p + pdm->dmSize + pdm->dmDriverExtra);
}

// A per-user DEVMODE of the user (as an older driver or another program
// may have left it) with 9 copies and A4, the printer's default with 1 copy
// and Letter: the sheet shows what the settings say and what the next job
// prints, and its OK on a sheet left as it was changes none of them.
TEST_F(SheetSettingsJob, AnOlderPerUserDevModeDoesNotStandBetweenTheSheetAndTheJob) {
  const std::string letter = JobMedia(PrintJob(kPclXl));
  // The installed default leaves the quality mode and the N-up order open
  // until a sheet's first OK decides them; that OK comes first here.
  ASSERT_EQ(Sheet(kPclXl, "ok\n").code, 0);
  ASSERT_EQ(Host({"settings", kPclXl, "set", "copies", "9", "set", "paper", "9", "save"}).code, 0);
  HANDLE h = nullptr;
  const std::u16string name(kPclXl.begin(), kPclXl.end());
  ASSERT_TRUE(OpenPrinterW(name.c_str(), &h, nullptr));
  std::vector<BYTE> user = StoredDefault(h);
  ASSERT_FALSE(user.empty());
  PRINTER_INFO_9W info9{reinterpret_cast<DEVMODEW*>(user.data())};
  ASSERT_TRUE(SetPrinterW(h, 9, reinterpret_cast<LPBYTE>(&info9), 0)) << GetLastError();
  ClosePrinter(h);
  ASSERT_EQ(Host({"settings", kPclXl, "set", "copies", "1", "set", "paper", "1", "save"}).code, 0);
  const std::string settings = AllSettings(kPclXl);
  ASSERT_NE(("\n" + settings).find("\ncopies = 1\n"), std::string::npos) << settings;
  ASSERT_NE(("\n" + settings).find("\npaper = 1\n"), std::string::npos) << settings;
  const Ran shown = Sheet(kPclXl, "print 1508\nprint 1339\nok\n");
  ASSERT_EQ(shown.code, 0) << shown.err;
  EXPECT_NE(shown.out.find("1508 text=1 "), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("1339 text=Letter "), std::string::npos) << shown.out;
  EXPECT_EQ(AllSettings(kPclXl), settings);
  const std::string job = PrintJob(kPclXl);
  EXPECT_EQ(NumberAfter(job, "@PJL SET COPIES="), 1);
  EXPECT_EQ(JobMedia(job), letter);
}

}  // namespace

namespace {

// The page order the settings chose for several pages per sheet stays
// through OK on the printing preferences, and the job reads it.
TEST_F(SheetSettingsJob, OkOnTheSheetKeepsThePageOrderTheSettingsChose) {
  for (const char* nup : {"4,1,5", "2,0,1", "1,0,3", "4,0,12"}) {
    SCOPED_TRACE(nup);
    ASSERT_EQ(Host({"settings", kPclXl, "set", "nup", nup, "save"}).code, 0);
    const Ran shown = Sheet(kPclXl, "ok\n");
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(Host({"settings", kPclXl, "get", "nup"}).out, std::string("nup = ") + nup + "\n");
  }
}

}  // namespace

namespace {

// A new printer's default leaves the quality mode to the model: the
// settings say so (-1) until the printing preferences' first OK decides
// it; from then on OK keeps it, and the settings' own choice stays.
TEST_F(SheetSettingsJob, TheUndecidedQualityModeIsShownAndDecidedOnce) {
  auto mode = [&] { return Host({"settings", kPclXl, "get", "quality"}).out; };
  EXPECT_EQ(mode().rfind("quality = -1,", 0), 0u) << mode();
  ASSERT_EQ(Sheet(kPclXl, "ok\n").code, 0);
  const std::string decided = mode();
  EXPECT_EQ(decided.rfind("quality = 1,", 0), 0u) << decided;
  ASSERT_EQ(Sheet(kPclXl, "ok\n").code, 0);
  EXPECT_EQ(mode(), decided);
  ASSERT_EQ(Host({"settings", kPclXl, "set", "quality", "2", "save"}).code, 0);
  ASSERT_EQ(Sheet(kPclXl, "ok\n").code, 0);
  EXPECT_EQ(mode().rfind("quality = 2,", 0), 0u) << mode();
}

}  // namespace

namespace {

// A Letter page printed on A4: the Basic page's "Paper Size" list shows the
// paper the job prints on (print-size, with the fit), its "Print Size" list
// the page (paper), and the job prints on A4 as a job whose page is A4 does.
TEST_F(SheetSettingsJob, ThePaperTheJobPrintsOnIsTheSheetsPaperSize) {
  ASSERT_EQ(Host({"settings", kPclXl, "set", "paper", "9", "save"}).code, 0);
  const std::string a4 = JobMedia(PrintJob(kPclXl));
  ASSERT_EQ(Host({"settings", kPclXl, "set", "paper", "1", "set", "print-size", "9", "save"}).code, 0);
  EXPECT_EQ(Host({"settings", kPclXl, "get", "paper", "get", "print-size"}).out, "paper = 1\nprint-size = 9\n");
  const Ran shown = Sheet(kPclXl, "print 1337\nprint 1339\ncancel\n");
  EXPECT_NE(shown.out.find("1337 text=A4  [97%] "), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("1339 text=Letter "), std::string::npos) << shown.out;
  EXPECT_EQ(JobMedia(PrintJob(kPclXl)), a4);
  ASSERT_EQ(Host({"settings", kPclXl, "set", "print-size", "0", "save"}).code, 0);
  EXPECT_NE(JobMedia(PrintJob(kPclXl)), a4);
}

}  // namespace

namespace {

// Several pages per sheet are printed collated: the settings that chose
// them say so at once, and the job collates exactly when they say it does.
TEST_F(SheetSettingsJob, TheCollationTheSettingsShowIsTheOneTheJobPrints) {
  struct Case {
    const char* nup;
    bool bCollated;
  } const cases[] = {{"1,0,0", false}, {"4,0,0", true}, {"2,1,0", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nup);
    ASSERT_EQ(Host({"settings", kPostScript, "set", "collate", "0,0,0", "set", "nup", c.nup, "save"}).code, 0);
    const std::string shown = Host({"settings", kPostScript, "get", "collate"}).out;
    EXPECT_EQ(shown, std::string("collate = ") + (c.bCollated ? "1" : "0") + ",0,0\n");
    const std::string job = PrintJob(kPostScript);
    const bool bTrue = job.find("%%BeginFeature: *Collate true") != std::string::npos;
    const bool bFalse = job.find("%%BeginFeature: *Collate false") != std::string::npos;
    ASSERT_NE(bTrue, bFalse) << "the job says nothing, or both, about collation";
    EXPECT_EQ(bTrue, c.bCollated);
    EXPECT_EQ(bTrue, NumberAfter(shown, "collate = ") == 1);
  }
}

}  // namespace
