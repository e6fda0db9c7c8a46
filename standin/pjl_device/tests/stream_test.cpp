/*
 * Checks how a raw print stream is split into UELs, PJL command lines and data sections, how
 * command lines are parsed, and how the digest of job data is formed. Trace receives the
 * splitter's callbacks and writes them as one string, so a whole stream compares against one
 * expected text. The same input is fed in many chunk sizes, since the result must not depend on
 * where a read happens to end. Finish has to follow the last Feed, because it releases bytes still
 * held back as a possible UEL.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pjl_device/device.h"
#include "pjl_device/stream.h"

namespace pjl_device {
namespace {

// Writes what the splitter finds as a readable trace.
class Trace : public StreamSink {
 public:
  // Set after construction, because the splitter takes its sink in the constructor and neither can
  // be built with the other already complete. It is not owned and must be set before the first
  // Feed.
  StreamSplitter* splitter = nullptr;
  std::string out;
  void OnUel() override { out += "<UEL>"; }
  void OnCommand(std::string_view line) override {
    out += "<CMD " + std::string(line) + ">";
    auto c = ParseCommand(line);
    // The splitter does not follow ENTER LANGUAGE by itself. The sink has to call EnterLanguage
    // from within this callback, before the bytes after the line are looked at.
    if (c && c->verb == "ENTER") splitter->EnterLanguage(FindOption(c->rest, "LANGUAGE").value_or(""));
  }
  void OnSectionStart(std::string_view language) override {
    out += "<SEC " + std::string(language) + ">";
    data_open_ = false;
  }
  // A second piece reopens the bracket: "[A]" loses its last character, then B and a new bracket
  // make "[AB]".
  void OnData(const char* d, size_t n) override {
    // Data pieces are joined so that the trace does not depend on chunking.
    if (!data_open_) out += "[";
    else out.pop_back();
    out.append(d, n);
    out += "]";
    data_open_ = true;
  }
  // True when a UEL closed the section, false when the stream simply ended.
  void OnSectionEnd(bool at_uel) override {
    out += at_uel ? "<END uel>" : "<END eof>";
    data_open_ = false;
  }
  void OnOverlongCommand() override { out += "<LONG>"; }

 private:
  bool data_open_ = false;
};

// Feeds the input in pieces of chunk bytes, the last one shorter: 10 bytes by 3 go in as 3, 3, 3
// and 1. chunk must be above zero or the loop would not advance.
std::string Split(const std::string& in, size_t chunk) {
  Trace t;
  StreamSplitter s(t);
  t.splitter = &s;
  for (size_t i = 0; i < in.size(); i += chunk) s.Feed(in.data() + i, std::min(chunk, in.size() - i));
  s.Finish();
  return t.out;
}

// Feeds exactly two pieces. A cut at 0 or at the full length makes one of them empty, and an empty
// Feed must change nothing. cut must not exceed the length.
std::string SplitAt(const std::string& in, size_t cut) {
  Trace t;
  StreamSplitter s(t);
  t.splitter = &s;
  s.Feed(in.data(), cut);
  s.Feed(in.data() + cut, in.size() - cut);
  s.Finish();
  return t.out;
}

const std::string U = "\x1b%-12345X";

TEST(StreamSplitter, SplitsAtUelsTheSameWayWhateverTheChunks) {
  struct Case {
    const char* what;
    std::string in;
    std::string trace;
  };
  // Several rows end on an unfinished sequence. A partial UEL turns out to be data and comes out
  // at Finish, and "@PJX" goes back to being data once the fourth character fails to match, while
  // a command line without its end is dropped. A UEL right after ENTER LANGUAGE still gives a
  // section, with no data in it.
  const std::vector<Case> cases = {
      {"bracketed job", U + "@PJL\r\n@PJL JOB NAME = \"MSJOB 12\"\r\n@PJL USTATUS JOB=ON\r\n" + U + "AB\fC\f" + U +
                            "@PJL EOJ NAME = \"MSJOB 12\"\r\n" + U,
       "<UEL><CMD @PJL><CMD @PJL JOB NAME = \"MSJOB 12\"><CMD @PJL USTATUS JOB=ON><UEL><SEC PCL>[AB\fC\f]<END uel>"
       "<UEL><CMD @PJL EOJ NAME = \"MSJOB 12\"><UEL>"},
      {"enter language", "@PJL ENTER LANGUAGE = POSTSCRIPT\n%!PS\nshowpage\n" + U,
       "<CMD @PJL ENTER LANGUAGE = POSTSCRIPT><SEC POSTSCRIPT>[%!PS\nshowpage\n]<END uel><UEL>"},
      {"guessed postscript", U + "%!PS-Adobe-3.0\nshowpage\n" + U,
       "<UEL><SEC POSTSCRIPT>[%!PS-Adobe-3.0\nshowpage\n]<END uel><UEL>"},
      {"guessed pcl xl", U + ") HP-PCL XL;2;0\r\nxyz" + U, "<UEL><SEC PCLXL>[) HP-PCL XL;2;0\r\nxyz]<END uel><UEL>"},
      {"short section", U + "x" + U, "<UEL><SEC PCL>[x]<END uel><UEL>"},
      {"escapes that are no uel", U + "\x1b" "E\x1b%-1234X\x1b" + U, "<UEL><SEC PCL>[\x1b" "E\x1b%-1234X\x1b]<END uel><UEL>"},
      {"memory probe", "\x1b" "E" + U + "@PJL INFO CONFIG\r\n@PJL INFO MEMORY\r\n",
       "<SEC PCL>[\x1b" "E]<END uel><UEL><CMD @PJL INFO CONFIG><CMD @PJL INFO MEMORY>"},
      {"data cut by the line's end", U + "@PJL JOB\r\nabc", "<UEL><CMD @PJL JOB><SEC PCL>[abc]<END eof>"},
      {"not quite @PJL", "@PJX\n", "<SEC PCL>[@PJX\n]<END eof>"},
      {"uel ends a command line", "@PJL EOJ" + U + "@PJL\n", "<CMD @PJL EOJ><UEL><CMD @PJL>"},
      {"command cut by the line's end", "@PJL INFO ST", ""},
      {"uel after an enter language, stream cut in a command", "@PJL ENTER LANGUAGE =-" + U + "\r@PJ",
       "<CMD @PJL ENTER LANGUAGE =-><SEC -><END uel><UEL>"},
      {"uel cut at the stream's end", U + "AB" + U.substr(0, 5), "<UEL><SEC PCL>[AB\x1b%-12]<END eof>"},
  };
  for (const Case& c : cases) {
    // A UEL has nine bytes, so chunks of 8 always split one, and chunks of 9 hold one whole when
    // it is aligned.
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{8}, size_t{9}, size_t{4096}}) {
      EXPECT_EQ(Split(c.in, chunk), c.trace) << c.what << ", chunks of " << chunk;
    }
    // The stream fed in two chunks, cut at every byte.
    for (size_t cut = 0; cut <= c.in.size(); ++cut) {
      EXPECT_EQ(SplitAt(c.in, cut), c.trace) << c.what << ", cut after " << cut << " bytes";
    }
  }
}

TEST(StreamSplitter, DropsAnOverlongCommandLineAndGoesOn) {
  // The prefix adds 13 characters to a run that already fills the limit. The line is reported once
  // and skipped up to its newline, so the ECHO after it is read normally.
  std::string in = "@PJL COMMENT " + std::string(kMaxCommandLine, 'x') + "\n@PJL ECHO A\n";
  EXPECT_EQ(Split(in, 1000), "<LONG><CMD @PJL ECHO A>");
}

TEST(PjlCommand, ReadsVerbsAndOptions) {
  auto c = ParseCommand("@PJL JOB NAME = \"MSJOB 12\" START=1");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->verb, "JOB");
  // Option names match in any case, spaces around the equals sign are allowed, and the quotes are
  // taken off the value.
  EXPECT_EQ(FindOption(c->rest, "name"), "MSJOB 12");
  EXPECT_EQ(FindOption(c->rest, "START"), "1");
  EXPECT_EQ(FindOption(c->rest, "END"), std::nullopt);
  // An equals sign inside quotes belongs to the value. The next line is the reverse: a NAME=
  // inside quotes is not an option, so the later one wins with 2.
  EXPECT_EQ(FindOption("NAME=\"a=b\" X=Y", "X"), "Y");
  EXPECT_EQ(FindOption("\"NAME=1\" NAME=2", "NAME"), "2");
  EXPECT_EQ(FindOption("NAME=\"unterminated", "NAME"), "unterminated");
  auto u = ParseCommand("@PJL USTATUS TIMED=30");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->verb, "USTATUS");
  EXPECT_EQ(FindOption(u->rest, "TIMED"), "30");
  EXPECT_EQ(FirstWord("  status\r"), "STATUS");
  EXPECT_FALSE(ParseCommand("@PJLX"));
  EXPECT_FALSE(ParseCommand("PJL INFO"));
  // A bare @PJL line is valid and has an empty verb, unlike the two inputs before it, which are no
  // PJL commands at all.
  EXPECT_EQ(ParseCommand("@PJL")->verb, "");
}

}  // namespace
}  // namespace pjl_device

namespace pjl_device {
namespace {

TEST(JobDigest, DoesNotDependOnHowTheBytesCame) {
  std::string bytes;
  // Seven is odd, so the low byte runs through all 256 values before it repeats, bytes above 127
  // included.
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i * 7 + 3));
  const uint64_t whole = DigestOf(bytes);
  // Sizes just below, at and just above 32 bytes show that leftovers carry over from one Add to
  // the next. 999 leaves a single byte for the last call.
  for (size_t chunk : {size_t{1}, size_t{3}, size_t{31}, size_t{32}, size_t{33}, size_t{999}}) {
    Digest d;
    for (size_t i = 0; i < bytes.size(); i += chunk) d.Add(bytes.data() + i, std::min(chunk, bytes.size() - i));
    EXPECT_EQ(d.Value(), whole) << chunk;
  }
  std::string changed = bytes;
  changed[500] ^= 1;
  EXPECT_NE(DigestOf(changed), whole);
  EXPECT_NE(DigestOf(bytes + std::string(1, '\0')), whole);  // a zero byte more is another stream
  // The length counts as well as the content: no bytes and one zero byte must give different
  // digests.
  EXPECT_NE(DigestOf(""), DigestOf(std::string(1, '\0')));
}

}  // namespace
}  // namespace pjl_device
