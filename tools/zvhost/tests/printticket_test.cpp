/*
 * Runs the printticket command through Host and checks its exit code, standard output and standard
 * error. The fixture tests work in a state folder of their own and first run `demo`, which sets up
 * the printer that the later commands name. From there they follow the command both ways:
 * capabilities and tickets out of the printer, and ticket files back into a DEVMODE. The XML is
 * searched as plain text, not parsed, so the expected fragments depend on the exact quoting,
 * attribute order and lack of whitespace in the output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host_run.h"
#include "own_state_folder.h"

using hosttest::Host;
using hosttest::Result;

namespace {

// The demo printers in a state folder of their own.
class ZvHostPrintTicket : public zvtest::OwnStateFolder {};

// Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa".
size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(ZvHostPrintTicket, CapabilitiesAndTicketOfTheDemoPrinter) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const Result caps = Host({"printticket", "Morvade Demo Printer", "--capabilities"});
  ASSERT_EQ(caps.code, 0) << caps.err;
  // The fragment stops before the closing bracket because the namespace attributes follow the
  // element name.
  EXPECT_NE(caps.out.find("<psf:PrintCapabilities"), std::string::npos);
  // The 88 parameters, less the staple count on a printer without a stapler
  // and the harbor-box selection on one without harbor boxes.
  const bool stapler = caps.out.find("psk:JobStapleAllDocuments") != std::string::npos;
  const bool harbor = caps.out.find("ns0000:HarborPrintBox") != std::string::npos;
  // The expected number follows from the options found in this same output: with a stapler but no
  // harbor boxes it is 88 - 0 - 1 = 87.
  EXPECT_EQ(Occurrences(caps.out, "<psf:ParameterDef "), 88u - (stapler ? 0u : 1u) - (harbor ? 0u : 1u));

  // The summary: one line per feature, the demo's paper sizes among them.
  const Result summary = Host({"printticket", "Morvade Demo Printer", "--capabilities", "--summary"});
  ASSERT_EQ(summary.code, 0) << summary.err;
  EXPECT_NE(summary.out.find("Feature psk:PageMediaSize: "), std::string::npos);
  EXPECT_NE(summary.out.find("psk:ISOA4"), std::string::npos);
  EXPECT_NE(summary.out.find("ParameterDef psk:PageMediaSizeMediaSizeWidth: integer "), std::string::npos);
  // The summary belongs to the capabilities; asking for it with a ticket is a usage error, not a
  // request that is ignored.
  EXPECT_EQ(Host({"printticket", "Morvade Demo Printer", "--from-devmode", "--summary"}).code, 2);  // usage

  // With no file name after it, --from-devmode takes the printer's own DEVMODE.
  const Result ticket = Host({"printticket", "Morvade Demo Printer", "--from-devmode"});
  ASSERT_EQ(ticket.code, 0) << ticket.err;
  EXPECT_NE(ticket.out.find("<psf:PrintTicket"), std::string::npos);
  EXPECT_EQ(Occurrences(ticket.out, "name=\"ns0000:PageDevmodeSnapshot\""), 1u);

  // Written to a file instead.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "zvhost_printticket_test.xml";
  const Result written =
      Host({"printticket", "Morvade Demo Printer", "--capabilities", "--output", file.string()});
  ASSERT_EQ(written.code, 0) << written.err;
  // Binary mode keeps line endings as written, so the comparison below sees the file's real bytes.
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file may lack the final newline that standard output ends with, so one is added when
  // absent. Everything else must equal the earlier run's output.
  EXPECT_EQ(text + (text.back() == '\n' ? "" : "\n"), caps.out);
  std::filesystem::remove(file);
}

TEST_F(ZvHostPrintTicket, ClearMessagesForWhatCannotBeDone) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::filesystem::path shortFile = dir / "zvhost_printticket_short.bin";
  {
    // A DEVMODE whose size fields claim more than the file holds.
    std::string bytes(220, '\0');
    // Offsets 68 and 70 are dmSize and dmDriverExtra, little-endian words whose high bytes stay
    // zero. They claim 220 + 16 = 236 bytes, while the file holds 220.
    bytes[68] = static_cast<char>(220);
    bytes[70] = 0x10;
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // command reads it.
    std::ofstream(shortFile, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Code 1 marks a well-formed command that could not be carried out, code 2 a wrong command line.
  // The message is a part of the error text, not the whole of it.
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"printticket", "No Such Printer", "--capabilities"}, 1, "there is no printer"},
      {{"printticket", "Morvade Demo Printer", "--from-devmode", (dir / "missing.bin").string()}, 1,
       "cannot read the DEVMODE file"},
      {{"printticket", "Morvade Demo Printer", "--from-devmode", shortFile.string()}, 1, "is not a DEVMODE"},
      {{"printticket", "Morvade Demo Printer"}, 2, "needs one of --capabilities and --from-devmode"},
      {{"printticket", "Morvade Demo Printer", "--capabilities", "--from-devmode"}, 2, "needs one of"},
      {{"printticket"}, 2, "needs a printer name"},
      {{"printticket", "Morvade Demo Printer", "--capabilities", "--output"}, 2, "--output needs a file name"},
      {{"printticket", "Morvade Demo Printer", "--bogus"}, 2, "unknown option"},
  };
  for (const auto& c : cases) {
    const Result r = Host(c.args);
    EXPECT_EQ(r.code, c.code) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The loop uses EXPECT, which does not leave the test on a mismatch, so this removal is still
  // reached.
  std::filesystem::remove(shortFile);
}

TEST_F(ZvHostPrintTicket, TicketsOntoTheDefaultDevModeAndValidated) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::filesystem::path ticket = dir / "zvhost_printticket_copies.xml", bad = dir / "zvhost_printticket_bad.xml",
                              devmode = dir / "zvhost_printticket_devmode.bin";
  // The ticket sets nothing but the copies.
  std::ofstream(ticket) << "<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/"
                           "printschemaframework' xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/"
                           "printschemakeywords' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                           "xmlns:xsd='http://www.w3.org/2001/XMLSchema' version='1'>"
                           "<psf:ParameterInit name='psk:JobCopiesAllDocuments'><psf:Value xsi:type='xsd:integer'>3"
                           "</psf:Value></psf:ParameterInit></psf:PrintTicket>";
  // A start tag that never ends, so the file is not well-formed XML.
  std::ofstream(bad) << "<psf:PrintTicket";
  const Result listed = Host({"printticket", "Morvade Demo Printer", "--to-devmode", ticket.string()});
  ASSERT_EQ(listed.code, 0) << listed.err;
  // Without --output the settings are listed as text. The newlines on both sides make this match a
  // whole line, so "copies = 30" would not pass.
  EXPECT_NE(listed.out.find("\ncopies = 3\n"), std::string::npos) << listed.out;
  const Result written =
      Host({"printticket", "Morvade Demo Printer", "--to-devmode", ticket.string(), "--output", devmode.string()});
  ASSERT_EQ(written.code, 0) << written.err;
  // The file is a DEVMODE that --from-devmode takes.
  const Result back = Host({"printticket", "Morvade Demo Printer", "--from-devmode", devmode.string()});
  ASSERT_EQ(back.code, 0) << back.err;
  EXPECT_EQ(Occurrences(back.out, "name=\"ns0000:PageDevmodeSnapshot\""), 1u);
  // --validate accepts a second ticket file; here both are the same ticket.
  const Result validated = Host({"printticket", "Morvade Demo Printer", "--validate", ticket.string(), ticket.string()});
  ASSERT_EQ(validated.code, 0) << validated.err;
  EXPECT_NE(validated.out.find("<psf:PrintTicket"), std::string::npos);
  // The notice goes to standard error, which leaves the ticket alone on standard output.
  EXPECT_NE(validated.err.find("Validated: conflicts were resolved."), std::string::npos) << validated.err;
  for (const char* option : {"--to-devmode", "--validate"}) {
    const Result refused = Host({"printticket", "Morvade Demo Printer", option, bad.string()});
    EXPECT_EQ(refused.code, 1) << option;
    EXPECT_NE(refused.err.find("refused"), std::string::npos) << refused.err;
    // A refused ticket must leave no partial result on standard output.
    EXPECT_EQ(refused.out, "") << option;
  }
  const Result missing = Host({"printticket", "Morvade Demo Printer", "--validate"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("--validate needs a PrintTicket file"), std::string::npos) << missing.err;
  for (const auto& f : {ticket, bad, devmode}) std::filesystem::remove(f);
}

// A plain TEST without the fixture, since the help text needs no demo printer.
TEST(ZvHostPrintTicketHelp, HelpListsTheCommand) {
  const Result r = Host({"--help"});
  EXPECT_NE(r.out.find("printticket <name> (--capabilities [--summary] | --from-devmode"), std::string::npos);
}

}  // namespace

namespace {

// The text of the ticket's Feature of this name (through its closing tag),
// or empty.
std::string FeatureText(const std::string& ticket, const std::string& name) {
  // The quote after the name keeps a longer name that begins the same way from matching.
  const size_t at = ticket.find("<psf:Feature name=\"" + name + "\"");
  if (at == std::string::npos) return {};
  // Nested features close before this one: count the opening and closing
  // tags.
  int depth = 0;
  // The first pass finds the feature's own opening tag and sets depth to 1. With one nested
  // feature the depth then goes 2, 1, 0, and the text ends at the tag that brings it to 0.
  for (size_t pos = at; pos < ticket.size();) {
    const size_t open = ticket.find("<psf:Feature", pos);
    const size_t close = ticket.find("</psf:Feature>", pos);
    // No closing tag is left, so the feature is cut off and counts as not found.
    if (close == std::string::npos) return {};
    if (open != std::string::npos && open < close) {
      ++depth;
      pos = open + 1;
    } else {
      // 14 is the length of the closing tag, which the returned text includes.
      if (--depth == 0) return ticket.substr(at, close + 14 - at);
      pos = close + 1;
    }
  }
  return {};
}

// The Value text of the PagesPerSheet scored property in a feature's text.
std::string PagesPerSheet(const std::string& feature) {
  // A failed search hands npos on through the next steps, so a missing property or value ends as
  // an empty string. The first such property in the text is taken, so callers pass a single
  // feature.
  const size_t at = feature.find("<psf:ScoredProperty name=\"psk:PagesPerSheet\">");
  // Finds the Value tag first and then its closing bracket, which skips any attributes such as
  // xsi:type.
  const size_t value = at == std::string::npos ? at : feature.find('>', feature.find("<psf:Value", at));
  const size_t end = value == std::string::npos ? value : feature.find('<', value);
  return end == std::string::npos ? std::string() : feature.substr(value + 1, end - value - 1);
}

// The settings a user makes give their features in the ticket of the
// printer's DEVMODE: pages per sheet 2 as the N-up option with
// PagesPerSheet 2, the page order and the border as its nested features,
// A5, landscape and monochrome.
TEST_F(ZvHostPrintTicket, TheSavedSettingsGiveTheirFeaturesInTheTicket) {
  const Result demo = Host({"demo"});
  ASSERT_EQ(demo.code, 0) << demo.out << demo.err;
  // The ticket is made by a later command, so the settings have to be saved to reach it. Paper 11
  // and orientation 2 are the DEVMODE numbers for A5 and landscape, but color-mode has its own
  // numbering: 2 is monochrome here, whereas dmColor 2 means color.
  const Result set = Host({"settings", "Morvade Demo Printer", "set", "paper", "11", "set", "orientation", "2", "set",
                           "nup", "2", "set", "color-mode", "2", "save"});
  ASSERT_EQ(set.code, 0) << set.out << set.err;
  const Result ticket = Host({"printticket", "Morvade Demo Printer", "--from-devmode"});
  ASSERT_EQ(ticket.code, 0) << ticket.err;
  // Cutting out this feature first ties the checks below to features nested in it, not to ones
  // elsewhere in the ticket.
  const std::string nup = FeatureText(ticket.out, "psk:JobNUpAllDocumentsContiguously");
  ASSERT_FALSE(nup.empty()) << ticket.out;
  EXPECT_EQ(PagesPerSheet(nup), "2") << nup;
  // Order 0: from the right, then down.
  EXPECT_NE(nup.find("<psf:Feature name=\"psk:PresentationDirection\"><psf:Option name=\"psk:RightBottom\""),
            std::string::npos)
      << nup;
  EXPECT_NE(nup.find("<psf:Feature name=\"ns0000:BorderStyle\"><psf:Option name=\"psk:None\""), std::string::npos)
      << nup;
  // FeatureText gives an empty string for a missing feature, in which nothing is found, so these
  // checks fail for an absent feature as well as for a wrong option.
  EXPECT_NE(FeatureText(ticket.out, "psk:PageMediaSize").find("psk:ISOA5"), std::string::npos);
  EXPECT_NE(FeatureText(ticket.out, "psk:PageOrientation").find("psk:Landscape"), std::string::npos);
  EXPECT_NE(FeatureText(ticket.out, "psk:PageOutputColor").find("psk:Monochrome"), std::string::npos);

  // One page per sheet is the option with PagesPerSheet 1.
  ASSERT_EQ(Host({"settings", "Morvade Demo Printer", "set", "nup", "1", "save"}).code, 0);
  const Result one = Host({"printticket", "Morvade Demo Printer", "--from-devmode"});
  ASSERT_EQ(one.code, 0) << one.err;
  // The feature must still be there for one page per sheet; if it were left out, the helper would
  // return an empty string instead of "1".
  EXPECT_EQ(PagesPerSheet(FeatureText(one.out, "psk:JobNUpAllDocumentsContiguously")), "1");
}

}  // namespace
