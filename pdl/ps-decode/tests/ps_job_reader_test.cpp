// The PostScript part of job streams as a printer reads it: the section
// after the ENTER LANGUAGE line up to its universal exit, the switch to the
// tagged binary protocol and its quoting, and the part's end at the last
// "%%EOF" line whatever comments and titles hold.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "pdl/ps_decode/ps_job_reader.h"

namespace {

const std::string kUel = "\x1b%-12345X";

// The driver's form of a binary-mode job: PJL header, the language line,
// two blank lines, the switch, the quoted program, 0x04, the closing UEL.
std::string DriverJob(const std::string& quotedProgram) {
  return kUel + "@PJL JOB NAME=\"j\"\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\n\n\n\x01M" + quotedProgram + "\x04" + kUel +
         "@PJL EOJ NAME=\"j\"\r\n" + kUel;
}

TEST(PostScriptJobReader, SectionsAsAPrinterReadsThem) {
  using Status = pstest::PostScriptPart::Status;
  struct Case {
    const char* name;
    std::string job;
    Status status;
    std::string text;
  } cases[] = {
      // ESC, 0x04 and 0x01 inside the program come quoted (0x01 b is
      // b XOR 0x40); the unquoted 0x04 ends the job.
      {"quoted bytes after the switch",
       DriverJob("%!PS-Adobe-3.0\n(\x01\x5b\x01\x44\x01\x41)\n%%EOF\n"), Status::kOk,
       "%!PS-Adobe-3.0\n(\x1b\x04\x01)\n%%EOF\n"},
      // A "%%EOF" inside a title or a comment is no end of the part.
      {"a title holding %%EOF",
       DriverJob("%!PS-Adobe-3.0\n%%Title: (a %%EOF b)\n%%EOF x\n%%Pages: 1\nshowpage\n%%EOF\n"), Status::kOk,
       "%!PS-Adobe-3.0\n%%Title: (a %%EOF b)\n%%EOF x\n%%Pages: 1\nshowpage\n%%EOF\n"},
      // Without the switch the bytes go to the interpreter as they are.
      {"no switch: 0x01 is data",
       kUel + "@PJL ENTER LANGUAGE = postscript\r\n%!PS-Adobe-3.0\n(\x01\x5b)\n%%EOF\r\n\x04" + kUel,
       Status::kOk, "%!PS-Adobe-3.0\n(\x01\x5b)\n%%EOF\r\n"},
      // No "%%EOF" line: the part runs to the universal exit.
      {"no %%EOF line", kUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS-Adobe-3.0\nshowpage\n" + kUel + "@PJL\r\n",
       Status::kOk, "%!PS-Adobe-3.0\nshowpage\n"},
      // A bare file, and a PJL job whose language the printer tells from
      // the data.
      {"a bare file", "\x01M%!PS-Adobe-3.0\n(\x01\x5b)\n", Status::kOk, "%!PS-Adobe-3.0\n(\x1b)\n"},
      {"no language line", kUel + "@PJL JOB\r\n%!PS-Adobe-3.0\n%%EOF\n" + kUel, Status::kOk,
       "%!PS-Adobe-3.0\n%%EOF\n"},
      // A "%!PS-Adobe-3.0" in the PJL header is not the program.
      {"the program's header only after the language line",
       kUel + "@PJL JOB NAME=\"%!PS-Adobe-3.0\"\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS-Adobe-3.0 x\n%%EOF\n" + kUel,
       Status::kOk, "%!PS-Adobe-3.0 x\n%%EOF\n"},
      {"a quote cut by the end of the section",
       kUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\n\x01M%!PS-Adobe-3.0\nx\x01" + kUel, Status::kCutQuoting, ""},
      {"no PostScript part", kUel + "@PJL\r\n" + kUel, Status::kNoPart, ""},
      {"a PCL XL section", kUel + "@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;0\r\n" + kUel, Status::kNoPart, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pstest::PostScriptPart part = pstest::ReadPostScriptPart(c.job);
    EXPECT_EQ(part.status, c.status);
    EXPECT_EQ(part.text, c.text);
  }
}

TEST(PostScriptJobReader, InterpretsTheSectionOnlyAfterTheSwitch) {
  // The switch may follow blank lines; what comes before it stays.
  EXPECT_EQ(pstest::InterpretSection("\r\n\n\x01M%!\n(\x01\x51\x01\x53)\x04junk"), "\r\n\n%!\n(\x11\x13)");
  EXPECT_EQ(pstest::InterpretSection("%!\n\x01M"), "%!\n\x01M");
  EXPECT_EQ(pstest::InterpretSection(" \x01M%!"), " \x01M%!");
  EXPECT_FALSE(pstest::InterpretSection("\x01M%!\x01"));
  EXPECT_EQ(pstest::InterpretSection("\x01"), "\x01");
  // Fed a byte at a time, the same.
  for (const std::string& section : {std::string("\n\x01M(\x01\x5b)\x04x"), std::string("\x01"),
                                    std::string("\r\x01N\x01"), std::string("\x01M\x01")}) {
    pstest::SectionReader reader;
    std::string out;
    for (const char c : section) reader.Feed(std::string_view(&c, 1), &out);
    const bool whole = reader.Finish(&out);
    const std::optional<std::string> once = pstest::InterpretSection(section);
    EXPECT_EQ(whole, once.has_value());
    EXPECT_EQ(out, once.value_or(out));
  }
  EXPECT_EQ(pstest::PostScriptSection(kUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\nabc" + kUel + "def"), "abc");
  EXPECT_EQ(pstest::PostScriptSection(kUel + kUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\nabc"), "abc");
}

// The bytes as they stand: the part ends at the last "%%EOF" line before
// the universal exit after it.
TEST(PostScriptJobReader, ExtractsUpToTheLastEofLine) {
  EXPECT_EQ(pstest::ExtractPostScript("%!PS-Adobe-3.0\n%%Title: %%EOF\n%%EOF\n\x04" + kUel + "%%EOF\n"),
            "%!PS-Adobe-3.0\n%%Title: %%EOF\n%%EOF\n");
  EXPECT_EQ(pstest::ExtractPostScript("x%!PS-Adobe-3.0\n%%EOF"), "%!PS-Adobe-3.0\n%%EOF");
  EXPECT_EQ(pstest::ExtractPostScript("%!PS-Adobe-3.0\n%%EOFX\n"), "%!PS-Adobe-3.0\n%%EOFX\n");
}

}  // namespace
