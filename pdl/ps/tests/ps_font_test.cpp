// Font downloads and text decisions of the PostScript-compatible emitter:
// the Type 1 charstring builder, the font-format choice and the Type 3,
// Type 42 and font-file paths, the font-mode decision, and text runs in
// real faces rendered by Ghostscript with the module's own procedure set.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdl/pdl_init.h"
#include "framework/draw_events.h"
#include "ps_doc_fixture.h"
#include "ps_font_fixture.h"
#include "ps_test_support.h"

namespace {

using pstesting::Bytes;
using pstesting::CGdiFace;
using pstesting::CTestFont;
using pstesting::CTestGlyph;
using pstesting::TextRun;

// ---------------------------------------------------------------------------
// Helpers

// A charstring decrypted and listed: numbers and operator names.
std::string ListCharString(Bytes cs) {
  // Type 1 charstring decryption with its standard start key. The key advances with the encrypted
  // byte, so that byte is saved before it is overwritten with the plain one.
  uint32_t r = 4330;
  for (BYTE& b : cs) {
    const BYTE c = b;
    b = static_cast<BYTE>(c ^ (r >> 8));
    r = ((c + r) * 52845u + 22719u) & 0xFFFF;
  }
  std::string out;
  auto put = [&](const std::string& s) { out += (out.empty() ? "" : " ") + s; };
  // The first four decrypted bytes are the lead-in that Type 1 encryption puts before the data, so
  // listing starts at the fifth.
  for (size_t i = 4; i < cs.size();) {
    const int v = cs[i];
    // One-byte numbers cover -107 to 107: byte 139 is 0 and byte 246 is 107.
    if (v >= 32 && v <= 246) {
      put(std::to_string(v - 139));
      i += 1;
    } else if (v >= 247 && v <= 250 && i + 1 < cs.size()) {
      // Two-byte positive numbers cover 108 to 1131: bytes 250, 255 give 3 * 256 + 255 + 108 =
      // 1131.
      put(std::to_string((v - 247) * 256 + cs[i + 1] + 108));
      i += 2;
    } else if (v >= 251 && v <= 254 && i + 1 < cs.size()) {
      // The negative counterpart covers -108 to -1131: bytes 251, 0 give -108 and bytes 254, 255
      // give -1131.
      put(std::to_string(-(v - 251) * 256 - cs[i + 1] - 108));
      i += 2;
    } else if (v == 255 && i + 4 < cs.size()) {
      // The top byte is widened to unsigned before the shift, so a negative number such as
      // 0xFFFFFB94 is assembled without shifting into the sign bit of an int.
      const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(cs[i + 1]) << 24 | cs[i + 2] << 16 |
                                             cs[i + 3] << 8 | cs[i + 4]);
      put(std::to_string(n));
      i += 5;
    } else if (v == 12 && i + 1 < cs.size()) {
      put(cs[i + 1] == 7 ? "sbw" : "esc" + std::to_string(cs[i + 1]));
      i += 2;
    } else {
      // Unknown operators are listed by number instead of being dropped. A number cut off at the
      // end lands here as well, because the length checks above reject it: a last lone byte 255 is
      // listed as "op255", which makes the comparison fail visibly.
      static const std::map<int, std::string> kOps = {{4, "vmoveto"},  {5, "rlineto"},     {6, "hlineto"},
                                                     {7, "vlineto"},  {8, "rrcurveto"},   {9, "closepath"},
                                                     {13, "hsbw"},    {14, "endchar"},    {21, "rmoveto"},
                                                     {22, "hmoveto"}, {30, "vhcurveto"},  {31, "hvcurveto"}};
      const auto it = kOps.find(v);
      put(it == kOps.end() ? "op" + std::to_string(v) : it->second);
      i += 1;
    }
  }
  return out;
}

// The charstrings the writer received: it is a real writer, so they are
// taken back out of its Type 1 section (eexec hex) of the job's bytes.
Bytes EexecDecode(const std::string& text) {
  // Hex digits are paired and line breaks between them are skipped; only upper-case letters count
  // as digits, and an odd last digit is dropped. The bytes are then decrypted with the eexec start
  // key. The four lead-in bytes stay at the front of the result, so callers search it for text and
  // do not rely on fixed offsets.
  Bytes bin;
  int hi = -1;
  for (char ch : text) {
    int v = -1;
    if (ch >= '0' && ch <= '9') v = ch - '0';
    else if (ch >= 'A' && ch <= 'F') v = ch - 'A' + 10;
    if (v < 0) continue;
    if (hi < 0) hi = v;
    else bin.push_back(static_cast<BYTE>(hi * 16 + v)), hi = -1;
  }
  uint32_t r = 55665;
  for (BYTE& b : bin) {
    const BYTE c = b;
    b = static_cast<BYTE>(c ^ (r >> 8));
    r = ((c + r) * 52845u + 22719u) & 0xFFFF;
  }
  return bin;
}

// The charstrings of a Type 1 section: each "<len> <code> AC1\n" and its
// bytes, listed.
std::vector<std::string> Type1Chars(const std::string& out) {
  // The section starts six characters further on, behind "eexec" and its line feed. Without the
  // closing marker everything up to the end of the job is decoded; without "eexec" the list is
  // empty.
  const size_t at = out.find("eexec\n");
  const size_t end = out.find("[ cf closefile");
  if (at == std::string::npos) return {};
  const Bytes clear = EexecDecode(out.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6));
  const std::string s(clear.begin(), clear.end());
  std::vector<std::string> chars;
  // "<len> <code> AC1\n", read backwards from the operator.
  auto numberBefore = [&](size_t end, size_t* pStart) {
    // Collects the digits that end just before the given position. The start of the number is
    // handed back even when there are no digits, in which case the result is -1.
    size_t b = end;
    while (b > 0 && std::isdigit(static_cast<unsigned char>(s[b - 1]))) --b;
    *pStart = b;
    return b < end ? std::stoi(s.substr(b, end - b)) : -1;
  };
  // Charstring bytes are binary and could contain the operator's text by chance, so a match counts
  // only with two numbers in front of it and enough bytes behind it. For "57 65 AC1" the code is
  // 65, the length is 57, and the charstring starts five characters after the space before AC1.
  for (size_t p = s.find(" AC1\n"); p != std::string::npos; p = s.find(" AC1\n", p + 1)) {
    size_t b = 0;
    const int code = numberBefore(p, &b);
    if (code < 0 || b == 0 || s[b - 1] != ' ') continue;
    const int len = numberBefore(b - 1, &b);
    if (len < 0 || p + 5 + static_cast<size_t>(len) > s.size()) continue;
    chars.push_back(ListCharString(Bytes(s.begin() + p + 5, s.begin() + p + 5 + len)));
  }
  return chars;
}

// The harness the tests share: an emitter at 300 dpi writing into a test job. The job is declared
// first because the emitter holds a pointer to it, so the emitter is destroyed before the job.
// Tests set the driver options through DevMode and AllowOutlines, run one emitter method, and read
// the bytes back with job.Take, which also empties the job.
struct FontJob {
  pstesting::CPsJob job;
  CPdlTpdl pdl{pstest::ResourceModule()};
  FontJob() {
    pdl.SetPrintJob(&job);
    pdl.m_nColorMode = 1;
    // The resolution equals the one Render passes to Ghostscript, which lets the tests check text
    // positions directly as pixel coordinates.
    pdl.m_nResX = pdl.m_nResY = 300;
  }
  DEVMODEW& DevMode() { return *job.fonts.GetDevModeW(); }
  void AllowOutlines(bool b = true) {
    // A four-byte value, low byte first; the explicit length keeps its zero bytes in the string.
    // Go by the ChooseFontMode cases and not by the value's name: 1 goes with the outline
    // downloads there.
    const std::string v = b ? std::string("\1\0\0\0", 4) : std::string("\0\0\0\0", 4);
    job.registry["SOFTWARE\\Morvade Quel\\Shared Files|DisableOutlineFont"] = v;
  }
  CTpdlPrinter& writer() { return *pdl.GetPrinter(); }
  // A page with the module's procedure set around the body.
  std::string Document(const std::string& body) {
    // The procedure set is written into the same job and taken out at once, so the caller has to
    // take its body from the job before calling this. Otherwise the pending body would land in
    // front of the procedures it uses.
    pdl.WriteResource("Macro_Basic", 102);
    return "%!PS\n" + job.Take() + "TPDLBASE begin\n" + pstesting::PageStart() + body + pstesting::PageEnd();
  }
};

void RequireGs() {
  if (pstesting::HaveGhostscript()) return;
  // Under CI a missing interpreter counts as a failure, so the rendering checks cannot drop out of
  // a CI run unnoticed.
  if (std::getenv("CI")) FAIL() << "Ghostscript (gs) is required under CI";
  GTEST_SKIP() << "Ghostscript is not installed";
}

// A rendered grey page (300 dpi, A4).
struct Raster {
  int w = 0, h = 0;
  std::vector<BYTE> px;
  // The position is not checked against the page, so callers stay inside it or go through Count.
  // Grey 0 is black, hence ink is the darker half of the range.
  bool Ink(int x, int y) const { return px[static_cast<size_t>(y) * w + x] < 128; }
  long Count(int x0, int y0, int x1, int y1) const {
    long n = 0;
    // The rectangle is clipped to the page, so a caller may pass one that reaches over the edge.
    // The right and lower bounds are exclusive.
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) n += Ink(x, y);
    return n;
  }
};

// Renders one document and reads the page back as grey pixels. The text in pOutput stays empty
// only if Ghostscript printed nothing and ended with status 0, which is why the tests compare it
// with an empty string. A page that was not made gives an empty raster of width 0.
Raster Render(const std::string& ps, std::string* pOutput, const std::string& name) {
  // Kept beside the test program for review. The page is made in this
  // process's own folder and read from there: copies of the program run
  // side by side write the review files of the same names.
  const std::filesystem::path review = std::filesystem::current_path() / "ps_font_pages";
  std::filesystem::create_directories(review);
  std::ofstream(review / (name + ".ps"), std::ios::binary) << ps;
  const std::filesystem::path out = std::filesystem::path(testing::TempDir()) / (name + ".pgm");
  const pstesting::GsResult r = pstesting::RunGhostscript(ps, "-sDEVICE=pgmraw -r300 -sOutputFile=" + out.string());
  // With the error code given, a copy that fails, for example because there is no page, does not
  // throw; the test then fails on its own checks.
  std::error_code ec;
  std::filesystem::copy_file(out, review / (name + ".pgm"), std::filesystem::copy_options::overwrite_existing, ec);
  *pOutput = r.output + (r.status ? "\nstatus " + std::to_string(r.status) : "");
  Raster img;
  std::ifstream in(out, std::ios::binary);
  std::string magic;
  int maxv = 0;
  in >> magic;
  while (in >> std::ws && in.peek() == '#') in.ignore(1 << 16, '\n');
  in >> img.w >> img.h >> maxv;
  // Exactly one separator byte stands between the header and the pixels. Skipping white space here
  // instead would also swallow leading pixels whose values happen to be white-space codes.
  in.get();
  if (magic != "P5" || img.w <= 0 || img.h <= 0) return Raster{};
  img.px.resize(static_cast<size_t>(img.w) * img.h);
  in.read(reinterpret_cast<char*>(img.px.data()), static_cast<std::streamsize>(img.px.size()));
  return img;
}

// ---------------------------------------------------------------------------
// Type 1 charstring builder

TEST(Type1Builder, NumbersTakeTheirShortestForm) {
  // The values sit on both sides of the limits between the forms: 107 is the last one-byte number,
  // 1131 the last two-byte one. 1132 is 4 * 256 + 108, hence the bytes 0, 0, 4, 108 after the
  // marker 255; the negative values follow in two's complement.
  struct Case {
    INT v;
    Bytes bytes;
  } cases[] = {
      {0, {139}},           {107, {246}},         {108, {247, 0}},       {1131, {250, 255}},
      {1132, {255, 0, 0, 4, 108}}, {-107, {32}},  {-108, {251, 0}},      {-1131, {254, 255}},
      {-1132, {255, 0xFF, 0xFF, 0xFB, 0x94}},     {-40000, {255, 0xFF, 0xFF, 0x63, 0xC0}},
  };
  for (const Case& c : cases) {
    Bytes b;
    CPSFont::AddCharStringNumber(&b, c.v);
    EXPECT_EQ(b, c.bytes) << c.v;
  }
}

TEST(Type1Builder, OperatorsTakeTheirShortForms) {
  // A short operator leaves out the arguments it implies. The curve 5 0 6 7 0 8 starts
  // horizontally and ends vertically, so its two zeros go and "5 6 7 8 hvcurveto" remains. An
  // advance without a y part takes hsbw in the same way, and sbw is kept for the others.
  struct Case {
    const char* name;
    INT op;
    std::vector<INT> args;
    const char* listed;
  } cases[] = {
      {"zero line: dy tested first", CPSFont::kOpRLineTo, {0, 0}, "0 hlineto"},
      {"vertical line", CPSFont::kOpRLineTo, {0, -5}, "-5 vlineto"},
      {"diagonal line", CPSFont::kOpRLineTo, {3, 4}, "3 4 rlineto"},
      {"zero move", CPSFont::kOpRMoveTo, {0, 0}, "0 hmoveto"},
      {"vertical move", CPSFont::kOpRMoveTo, {0, 9}, "9 vmoveto"},
      {"upright advance", CPSFont::kOpSbw, {10, 0, 500, 0}, "10 500 hsbw"},
      {"advance with y", CPSFont::kOpSbw, {10, 0, 500, 20}, "10 0 500 20 sbw"},
      {"horizontal then vertical", CPSFont::kOpRRCurveTo, {5, 0, 6, 7, 0, 8}, "5 6 7 8 hvcurveto"},
      {"vertical then horizontal", CPSFont::kOpRRCurveTo, {0, 5, 6, 7, 8, 0}, "5 6 7 8 vhcurveto"},
      {"general curve", CPSFont::kOpRRCurveTo, {1, 2, 3, 4, 5, 6}, "1 2 3 4 5 6 rrcurveto"},
  };
  for (const Case& c : cases) {
    Bytes b;
    // The charstring has to be opened with kOpBegin and closed with kOpEndChar: ListCharString
    // skips four lead-in bytes and decrypts, so a buffer that was not closed would be listed as
    // nonsense.
    CPSFont::AddCharStringOp(&b, CPSFont::kOpBegin, 0, nullptr);
    CPSFont::AddCharStringOp(&b, c.op, static_cast<INT>(c.args.size()), c.args.data());
    CPSFont::AddCharStringOp(&b, CPSFont::kOpEndChar, 0, nullptr);  // encrypts
    EXPECT_EQ(ListCharString(b), std::string(c.listed) + " endchar") << c.name;
  }
}

TEST(Type1Builder, MatrixInversion) {
  FontJob f;
  FLOAT w[6];
  const FLOAT scaled[6] = {0, 2, -3, 0, 0, 0};  // a 90-degree font transform after the rotation is dropped:
  const FLOAT upright[6] = {2, 0, 0, 3, 0, 0};  // diag(|eM12|, |eM21|)
  EXPECT_TRUE(f.pdl.InvertMatrix(w, upright));
  EXPECT_FLOAT_EQ(w[0], 0.5f);
  EXPECT_FLOAT_EQ(w[3], 1.0f / 3);
  EXPECT_FLOAT_EQ(w[1], 0.0f);
  // The determinant is 0 * 0 - 2 * (-3) = 6, so the terms 2 and -3 come out as 2/6 and -3/6.
  EXPECT_TRUE(f.pdl.InvertMatrix(w, scaled));
  EXPECT_FLOAT_EQ(w[1], 2.0f / 6);  // off-diagonal terms keep their signs
  EXPECT_FLOAT_EQ(w[2], -3.0f / 6);
  // The determinant is 1 * 4 - 2 * 2 = 0. The method then reports false and still fills the result
  // with the identity, so a caller that goes on has a usable matrix. The array held the previous
  // result, which shows that it is really overwritten.
  const FLOAT singular[6] = {1, 2, 2, 4, 0, 0};
  EXPECT_FALSE(f.pdl.InvertMatrix(w, singular));
  EXPECT_EQ(std::vector<FLOAT>(w, w + 6), (std::vector<FLOAT>{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(f.job.Take(), "");  // the report goes to the debug output, not into the job
}

// One character built from outline records, listed as the writer sent it.
struct Type1Case {
  const char* name;
  Bytes outline;
  bool bNoOutline;
  CPSFont::Type1Metrics metrics;
  const char* listed;  // nullptr: no charstring sent; "" for "ND1"
};

TEST(Type1Builder, OutlinesBecomeCharstrings) {
  const FLOAT identity[6] = {1, 0, 0, 1, 0, 0};
  const FLOAT charMatrix[6] = {0.0125f, 0, 0, 0.0125f, 0, 0};
  // Joins several records into one outline, in the order given.
  auto rec = [](std::initializer_list<std::pair<DWORD, std::vector<POINT>>> rs) {
    Bytes b;
    for (const auto& r : rs) pstesting::AddRecord(&b, r.first, r.second);
    return b;
  };
  // The record still claims two points but has bytes for one and a half. The expected listing has
  // no move at all, so a record that does not fit is dropped as a whole and its readable first
  // point is not used.
  Bytes cut = rec({{0x110, {{0, 0}, {100, 0}}}});
  cut.resize(cut.size() - 4);  // the second point is cut short
  // With this matrix the coordinates shrink tenfold and y is flipped: 1000 becomes 100. In the
  // offset case the left offset -200 becomes a side bearing of 20, and since the pen starts there,
  // the point at 10 is reached by a move of -10. A Bezier record needs three points per curve:
  // seven points alone do not divide, while after a move one is used up and six are left for two
  // curves.
  const Type1Case cases[] = {
      {"square in sixteenths, y down", rec({{0x10, {{0, 0}, {1000, 0}, {1000, -1000}}}, {0x180, {{0, -1000}}}}),
       false, {0, 64, 0}, "0 64 hsbw 0 hmoveto 100 hlineto 100 vlineto -100 hlineto closepath endchar"},
      {"left offset and advance y", rec({{0x190, {{100, 0}}}}), false, {-200, 60, 5},
       "20 0 60 -5 sbw -10 hmoveto closepath endchar"},
      {"move with a curve", rec({{0x194, {{0, 0}, {100, 0}, {200, -100}, {200, -200}}}}), false, {},
       "0 0 hsbw 0 hmoveto 10 10 10 10 hvcurveto closepath endchar"},
      {"clamps: lines and moves both ways, curves only above",
       rec({{0x10, {{400000, -400000}}}, {0x0, {{-400000, 0}}}, {0x104, {{0, 400000}, {0, 0}, {-400000, 0}}}}),
       false, {}, "0 0 hsbw 32767 32768 rmoveto -65535 -32768 rlineto 32768 -32767 0 32767 -40000 0 rrcurveto endchar"},
      {"hidden points draw nothing", rec({{0x18, {{0, 0}, {50, 50}}}, {0x2100, {{0, 0}, {10, 10}}}}), false, {},
       "0 0 hsbw 0 hmoveto endchar"},
      {"record longer than its bytes ends the outline", cut, false, {}, "0 0 hsbw endchar"},
      {"Bezier of 7 points without a move: not sent", rec({{0x104, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}}}),
       false, {}, nullptr},
      {"Bezier of 7 points after a move", rec({{0x114, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}}}}),
       false, {}, "0 0 hsbw 0 hmoveto 1 0 1 0 1 0 rrcurveto 1 0 1 0 1 0 rrcurveto endchar"},
      {"no outline", {}, true, {}, ""},
  };
  // A new job and a new font per case keep characters downloaded for one case from affecting the
  // next. In the clamp case x = 400000 is held at 32767 and the line's x at -32768, a step of
  // -65535. The curve's last x is not held below and stays at -40000.
  for (const Type1Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontJob f;
    CTestFont font(u"Outline", u"Regular");
    font.desc.dwFontId = 3;
    CTpdlPrinter& w = f.writer();
    w.SetDownloadKind(&font, CTpdlPrinter::kKindType1);
    w.BeginFontDownload(&font, false);
    // An outline size of -1 stands for a glyph without an outline, whereas the empty outline would
    // be size 0. The metrics are the left offset, the advance in x and the advance in y.
    f.pdl.DownloadType1Char(&w, c.metrics, c.outline.empty() ? nullptr : c.outline.data(), charMatrix, identity,
                            c.bNoOutline ? -1 : static_cast<INT>(c.outline.size()), 'A');
    w.EndFontDownload();
    // The job is read after the font download has ended, so the eexec section is complete when
    // Type1Chars looks for it.
    const std::string out = f.job.Take();
    EXPECT_EQ(out.find("JACKPOT"), std::string::npos);
    const std::vector<std::string> chars = Type1Chars(out);
    // There are three outcomes to tell apart: no charstring at all, the character defined through
    // ND1 without a charstring, and exactly one charstring with the listed content.
    if (!c.listed) {
      EXPECT_TRUE(chars.empty());
    } else if (!*c.listed) {
      EXPECT_TRUE(chars.empty());
      const Bytes clear = EexecDecode(out.substr(out.find("eexec\n") + 6));
      EXPECT_NE(std::string(clear.begin(), clear.end()).find("1 ND1"), std::string::npos);
    } else {
      ASSERT_EQ(chars.size(), 1u) << out;
      EXPECT_EQ(chars[0], c.listed);
    }
  }
}

TEST(Type1Builder, CharstringsTooLongForTheirLengthAreNotCut) {
  const FLOAT identity[6] = {1, 0, 0, 1, 0, 0};
  Bytes outline;
  std::vector<POINT> pts;
  // The points zigzag 20000 sixteenths from side to side and move 17 further after each pair, so
  // that neither the lines nor their numbers collapse into something short.
  for (int i = 0; i < 14000; ++i) pts.push_back(POINT{(i % 2) * 20000, (i / 2) * 17});
  pstesting::AddRecord(&outline, 0x110, pts);
  FontJob f;
  CTestFont font(u"Long", u"Regular");
  CTpdlPrinter& w = f.writer();
  w.SetDownloadKind(&font, CTpdlPrinter::kKindType1);
  w.BeginFontDownload(&font, false);
  f.pdl.DownloadType1Char(&w, {}, outline.data(), identity, identity, static_cast<INT>(outline.size()), 'L');
  w.EndFontDownload();
  const std::string out = f.job.Take();
  // A charstring that has grown too long is not sent in part: the character is defined through
  // ND1, just as one without an outline.
  EXPECT_TRUE(Type1Chars(out).empty());
  const Bytes clear = EexecDecode(out.substr(out.find("eexec\n") + 6));
  EXPECT_NE(std::string(clear.begin(), clear.end()).find("1 ND1"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Font download: format choice, bitmaps, font files

TEST(FontDownload, FormatChoice) {
  // The results are 2 for Type 1 and 3 for Type 42. The cases show that the option alone does not
  // decide: charsets 128 and 134 and a font without the TrueType flag 0x8 get Type 1 in spite of
  // option 257, and a z@ face at an escapement of 900 gets Type 42 in spite of option 2.
  struct Case {
    const char* name;
    SHORT ttOption;
    BYTE charset;
    const char16_t* face;
    DWORD flags;
    LONG escapement;
    INT result;
    const char* marker;
  } cases[] = {
      {"option 2: Type 1", 2, 0, u"Arial", 0x8, 0, 2, "eexec"},
      {"option 4: Type 1", 4, 0, u"Arial", 0x8, 0, 2, "eexec"},
      {"option 257: Type 42", 257, 0, u"Arial", 0x8, 0, 3, "FD42"},
      {"option 1: Type 42", 1, 0, u"Arial", 0x8, 0, 3, "FD42"},
      {"option 257, Shift-JIS: Type 1", 257, 128, u"Arial", 0x8, 0, 2, "eexec"},
      {"option 257, GB2312: Type 1", 257, 134, u"Arial", 0x8, 0, 2, "eexec"},
      {"option 257, no TrueType data: Type 1", 257, 0, u"Arial", 0x0, 0, 2, "eexec"},
      {"rotated z@ face: Type 42", 2, 0, u"z@Face", 0x18, 900, 3, "FD42"},
      {"unrotated z@ face: Type 1", 2, 0, u"z@Face", 0x18, 0, 2, "eexec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontJob f;
    CGdiFace face(u"DejaVu Sans", 40, 7);
    // Skipping returns from the whole test, so without the face none of the cases is run.
    if (!face.Ok()) GTEST_SKIP() << "DejaVu Sans is not available";
    // Only the description is changed to suit the case; glyphs and tables remain those of DejaVu
    // Sans. Sync follows the change of the name, as elsewhere in these tests, so that the
    // description matches it.
    face.Font().familyName = c.face;
    face.Font().Sync();
    face.Font().desc.bCharSet = c.charset;
    face.Font().desc.dwFlags = c.flags;
    face.Font().desc.lEscapement = c.escapement;
    f.DevMode().dmTTOption = c.ttOption;
    TextRun run(face, u"AB", 100, 200);
    face.Register(&f.job, run.text);
    std::vector<WCHAR> buf(8);
    EXPECT_EQ(f.pdl.DownloadFont(&f.writer(), buf.data(), &run.event, 1, nullptr), c.result);
    EXPECT_NE(f.job.Take().find(c.marker), std::string::npos);
  }
}

// The rendering core records a TrueType font without its glyph table and
// each glyph of the text in a record of its own: the Type 42 download of
// such a font sends the same glyphs and the same font header as from the
// whole font.
TEST(FontDownload, Type42FromGlyphRecordsMatchesTheWholeFont) {
  // The first pass keeps the output of the complete font, the second that of the same font with
  // its glyph table taken apart. Both use the same face, font id, size and text, so the two
  // strings can be compared byte for byte.
  std::string sent[2];
  for (int recorded = 0; recorded < 2; ++recorded) {
    SCOPED_TRACE(recorded ? "glyphs in records of their own" : "the whole font");
    FontJob f;
    CGdiFace face(u"DejaVu Sans", 40, 7);
    if (!face.Ok()) GTEST_SKIP() << "DejaVu Sans is not available";
    f.DevMode().dmTTOption = 257;
    TextRun run(face, u"Type 42", 100, 200);
    face.Register(&f.job, run.text);
    if (recorded) {
      std::map<DWORD, Bytes>& tables = face.Manager().tables;
      // These are copies, not references, because the glyph table is erased from the map further
      // down.
      const Bytes glyf = tables[pstesting::Tag("glyf")], loca = tables[pstesting::Tag("loca")],
                  head = tables[pstesting::Tag("head")];
      ASSERT_GE(head.size(), 54u);
      // The 'head' table says at bytes 50 and 51, high byte first, how 'loca' stores its offsets:
      // 0 for two-byte entries, otherwise four-byte ones. The size check above covers this read.
      const bool bLong = (head[50] << 8 | head[51]) != 0;
      // Gives the start of glyph i in 'glyf'. Two-byte entries hold half the offset: an entry of
      // 291 means byte 582.
      auto at = [&](size_t i) -> size_t {
        return bLong ? (size_t{loca[4 * i]} << 24 | size_t{loca[4 * i + 1]} << 16 | size_t{loca[4 * i + 2]} << 8 |
                        loca[4 * i + 3])
                     : 2 * (size_t{loca[2 * i]} << 8 | loca[2 * i + 1]);
      };
      for (DWORD i = 0; i < run.event.dwGlyphCount; ++i) {
        const WORD g = run.event.pGlyphIndexes[i];
        // A glyph ends where the next one starts, so entry g + 1 has to exist as well.
        ASSERT_LT(static_cast<size_t>(g) + 1, loca.size() / (bLong ? 4 : 2));
        // Equal offsets mean a glyph without data, such as the space in this text; it gets no
        // record of its own.
        if (at(g + 1) > at(g))
          face.Manager().storedGlyphs[g] = Bytes(glyf.begin() + at(g), glyf.begin() + at(g + 1));
      }
      // Erased only after the glyphs have been copied out. From here on the font has no whole
      // glyph table, and the download depends on storedGlyphs.
      tables.erase(pstesting::Tag("glyf"));
    }
    std::vector<WCHAR> buf(16);
    EXPECT_EQ(f.pdl.DownloadFont(&f.writer(), buf.data(), &run.event, 1, nullptr), 3);
    sent[recorded] = f.job.Take();
    EXPECT_NE(sent[recorded].find("FD42"), std::string::npos);
  }
  // Comparing the complete output also covers the font header and the order in which the glyphs
  // are sent.
  EXPECT_EQ(sent[1], sent[0]);
}

TEST(FontDownload, BitmapCharacters) {
  FontJob f;
  CTestFont font(u"Bits", u"Regular");
  font.desc.dwFontId = 4;
  CTpdlPrinter& w = f.writer();
  w.SetDownloadKind(&font, CTpdlPrinter::kKindType3);
  w.BeginFontDownload(&font, false);
  GlyphHeader h{};
  h.lOriginX = 1;
  h.lOriginY = -3;
  h.dwWidth = h.dwHeight = 3;
  // One byte per row with the leftmost pixel in the top bit: 111, 101, 111, a ring around an empty
  // centre.
  const BYTE bits[3] = {0xE0, 0xA0, 0xE0};
  f.pdl.DownloadType3Char(&w, &h, bits, 3, 'a', 0.2f);  // 1 x 1, first value trunc(0.6) = 0
  f.pdl.DownloadType3Char(&w, &h, bits, 3, 'b', 1.0f);  // unchanged
  // Three rows of one byte are needed and two are given. The character still receives its code, 3,
  // but is defined through ND3 without an image.
  f.pdl.DownloadType3Char(&w, &h, bits, 2, 'c', 1.0f);  // bytes too few for the image
  w.EndFontDownload();
  const std::string out = f.job.Take();
  EXPECT_NE(out.find("[0 0 0 1 1 1 1 0 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("]1 AC3"), std::string::npos) << out;
  // The line for 'b' can be traced from the header: the box runs from 1, -3 to 1 + 3 = 4 and -3 +
  // 3 = 0, then come width and height 3 3, and the origin with its signs turned, -1 3.
  EXPECT_NE(out.find("[3 1 -3 4 0 3 3 -1 3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("3 ND3"), std::string::npos) << out;

  // A run whose glyphs are all downloaded sends nothing, not even an end.
  TextOutEvent t{};
  // Both characters went out in the download above, so the font's record of what was sent is what
  // makes this run silent.
  const WCHAR text[] = u"ab";
  const POINT pos[2] = {{0, 0}, {10, 0}};
  t.pFont = &font;
  t.pText = text;
  t.dwTextLength = t.dwGlyphCount = 2;
  t.pPositions = const_cast<POINT*>(pos);
  std::vector<WCHAR> buf(4);
  f.pdl.DownloadFont(&w, buf.data(), &t, 0, nullptr);
  EXPECT_EQ(f.job.Take(), "");
}

// Builds one segment of a wrapped font file: the start byte 0x80, the type and, for text (1) and
// binary (2), the length with its low byte first. A length of 5000 is 0x1388 and is written 88 13
// 00 00. Other types get no length, which suits the two-byte end marker 3.
Bytes Segment(BYTE type, const std::string& data) {
  Bytes b{0x80, type};
  if (type == 1 || type == 2) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(n >> (8 * i)));
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST(FontDownload, FontFileSegments) {
  const std::string binary(64, '\x5A');
  std::string hexLine;
  // Binary data is written as hex with 32 bytes to a line, so 64 bytes fill two lines exactly; the
  // expected empty line follows because the data ends on a full line.
  for (int i = 0; i < 32; ++i) hexLine += "5A";
  const std::string hexLines = hexLine + "\n" + hexLine + "\n\n";
  // The result is 1 only for a file that reaches its end segment. CR LF and LF CR count as one
  // line end and CR CR as two, which is why c and d are an empty line apart. The failing cases
  // also expect no output, so nothing of a broken small file reaches the job.
  struct Case {
    const char* name;
    Bytes file;
    INT result;
    std::string out;
  } cases[] = {
      {"CR LF, LF CR and CR CR", [] {
         Bytes b = Segment(1, "a\r\nb\n\rc\r\rd");
         Bytes e = Segment(3, "");
         b.insert(b.end(), e.begin(), e.end());
         return b;
       }(), 1, "a\nb\nc\n\nd"},
      {"64 binary bytes: two lines and an empty one", [&] {
         Bytes b = Segment(2, binary);
         Bytes e = Segment(3, "");
         b.insert(b.end(), e.begin(), e.end());
         return b;
       }(), 1, hexLines},
      {"no end segment: the buffered tail is dropped", Segment(1, "%!FontType1\n"), 0, ""},
      {"invalid start code", Bytes{0x7F, 1}, 0, ""},
      {"unknown section", Segment(5, ""), 0, ""},
      {"segment longer than the data", [] {
         Bytes b = Segment(1, "abc");
         b.resize(b.size() - 1);
         return b;
       }(), 0, ""},
      {"type byte missing", Bytes{0x80}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontJob f;
    EXPECT_EQ(f.pdl.DownloadType1FontFile(c.file.data(), static_cast<DWORD>(c.file.size())), c.result);
    EXPECT_EQ(f.job.Take(), c.out);
  }
  // A text segment larger than the 2048-byte buffer is passed on whole.
  FontJob f;
  // The end segment is appended here too; without it the method would report failure, as the case
  // without one shows.
  Bytes big = Segment(1, std::string(5000, 'x'));
  Bytes e = Segment(3, "");
  big.insert(big.end(), e.begin(), e.end());
  EXPECT_EQ(f.pdl.DownloadType1FontFile(big.data(), static_cast<DWORD>(big.size())), 1);
  EXPECT_EQ(f.job.Take(), std::string(5000, 'x'));
}

TEST(FontDownload, CompositeGlyphsPullInTheirComponentsOnce) {
  // Glyph 1: a composite of 2 and 3; glyph 3: a composite of 1 (a loop).
  pstesting::CTableFontManager mgr;
  // Builds a composite glyph: a ten-byte header whose contour count is -1, then six bytes per
  // component with flags, glyph number and two one-byte offsets, high bytes first.
  auto composite = [](std::vector<WORD> comps) {
    Bytes g(10, 0);
    g[0] = 0xFF, g[1] = 0xFF;
    for (size_t i = 0; i < comps.size(); ++i) {
      // Flag 0x20 says that another component follows, so it is set on all but the last one; a
      // reader would otherwise run past the end of the glyph.
      const WORD flags = i + 1 < comps.size() ? 0x20 : 0;
      const BYTE rec[6] = {BYTE(flags >> 8), BYTE(flags), BYTE(comps[i] >> 8), BYTE(comps[i]), 0, 0};
      g.insert(g.end(), rec, rec + 6);
    }
    return g;
  };
  const Bytes simple(12, 0);
  // The glyphs take 12, 22, 12 and 16 bytes, so the offsets written below are 0, 12, 34, 46 and,
  // as the closing entry, 62.
  const std::vector<Bytes> glyphs = {simple, composite({2, 3}), simple, composite({1})};
  Bytes glyf, loca;
  for (const Bytes& g : glyphs) {
    const uint32_t at = static_cast<uint32_t>(glyf.size());
    for (int k = 3; k >= 0; --k) loca.push_back(static_cast<BYTE>(at >> (8 * k)));
    glyf.insert(glyf.end(), g.begin(), g.end());
  }
  // One entry more than there are glyphs: the length of glyph 3 is 62 - 46 = 16 and could not be
  // found without it.
  for (int k = 3; k >= 0; --k) loca.push_back(static_cast<BYTE>(glyf.size() >> (8 * k)));
  Bytes head(54, 0);
  // Bytes 18 and 19 make the em 2048 units, and the 1 at byte 51 announces the four-byte offsets
  // used above. In 'maxp' the glyph count 4 is at bytes 4 and 5.
  head[18] = 0x08, head[51] = 1;
  mgr.tables[pstesting::Tag("head")] = head;
  mgr.tables[pstesting::Tag("loca")] = loca;
  mgr.tables[pstesting::Tag("glyf")] = glyf;
  mgr.tables[pstesting::Tag("maxp")] = Bytes{0, 1, 0, 0, 0, 4};
  for (bool bWhole : {false, true}) {
    SCOPED_TRACE(bWhole ? "whole font" : "text output");
    FontJob f;
    CTestFont font(u"Composite", u"Regular", &mgr);
    font.desc.dwFontId = 11;
    font.desc.dwFlags = 0x8;
    const WCHAR text[] = {u'x', 0};
    WORD ids[] = {1};
    const POINT pos[1] = {{0, 0}};
    TextOutEvent t{};
    t.pFont = &font;
    t.pText = text;
    t.dwTextLength = t.dwGlyphCount = 1;
    t.pGlyphIndexes = ids;
    // A run without positions stands for the download of a whole font. Components are pulled in
    // for text output only, as the different counts for glyphs 2 and 3 show.
    t.pPositions = bWhole ? nullptr : const_cast<POINT*>(pos);
    std::vector<WCHAR> buf(4);
    f.pdl.DownloadType42Font(&f.writer(), buf.data(), &t, nullptr);
    const std::string out = f.job.Take();
    // Counts how often a glyph was defined. The operator is searched for and the line in front of
    // it is read as code and glyph number; on the very first line rfind finds nothing, and adding
    // 1 to that wraps round to position 0.
    auto defined = [&](int g) {
      int n = 0;
      for (size_t p = out.find(" RC42"); p != std::string::npos; p = out.find(" RC42", p + 1)) {
        const size_t b = out.rfind('\n', p);
        const std::string line = out.substr(b + 1, p - b - 1);
        int code, glyph;
        if (std::sscanf(line.c_str(), "%d %d", &code, &glyph) == 2 && glyph == g) ++n;
      }
      return n;
    };
    // Glyph 1 comes back as a component of glyph 3. Exactly one definition shows that the loop
    // ends and that nothing is sent twice.
    EXPECT_EQ(defined(1), 1);
    EXPECT_EQ(defined(2), bWhole ? 0 : 1);
    EXPECT_EQ(defined(3), bWhole ? 0 : 1);
  }
}

// ---------------------------------------------------------------------------
// Text decisions

TEST(TextDecisions, HasEudcOrMissingGlyph) {
  pstesting::CTableFontManager mgr;
  // With flag 0x10 the text holds glyph numbers, which are compared with the count in 'maxp': of
  // 10 glyphs, 9 is the last valid number and 10 is missing. A table too short to hold the count
  // is treated like an absent one, and the answer is false. Otherwise the charset's end-user range
  // decides: for charset 128, U+E757 is inside and U+E758 is not.
  struct Case {
    const char* name;
    DWORD flags;
    BYTE charset;
    Bytes maxp;
    std::u16string text;
    bool expected;
  } cases[] = {
      {"device font", 0x1, 128, {}, u"\xE000", false},
      {"glyph ids below the count", 0x10, 0, {0, 1, 0, 0, 0, 10}, u"\x0009", false},
      {"glyph id at the count", 0x10, 0, {0, 1, 0, 0, 0, 10}, u"\x000A", true},
      {"maxp of 5 bytes is unreadable", 0x10, 0, {0, 1, 0, 0, 0}, u"\x0100", false},
      {"no maxp", 0x10, 0, {}, u"\x0100", false},
      {"simulated italic: ranges", 0x410, 128, {0, 1, 0, 0, 0, 10}, u"\xE757", true},
      {"Shift-JIS end-user character", 0x0, 128, {}, u"a\xE757", true},
      {"Shift-JIS past its range", 0x0, 128, {}, u"\xE758", false},
      {"Big5 range", 0x0, 136, {}, u"\xF848", true},
      {"Latin font", 0x0, 0, {}, u"\xE000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The manager is shared by the cases, so the table of the previous one has to go before a case
    // without 'maxp' is tried.
    mgr.tables.clear();
    if (!c.maxp.empty()) mgr.tables[pstesting::Tag("maxp")] = c.maxp;
    CTestFont font(u"F", u"", &mgr);
    font.desc.dwFlags = c.flags;
    font.desc.bCharSet = c.charset;
    TextOutEvent t{};
    t.pFont = &font;
    t.pText = c.text.c_str();
    t.dwTextLength = t.dwGlyphCount = static_cast<DWORD>(c.text.size());
    EXPECT_EQ(CPDLInit::HasEudcOrMissingGlyph(&t), c.expected);
  }
}

TEST(TextDecisions, ChooseFontMode) {
  // The method may also change the font it is asked about, so flags and device face are checked
  // afterwards. When a device font cannot show the text, bit 0x1 and the device face are cleared
  // and mode 1 is returned; a simulated italic loses its TrueType bit, 0x408 becoming 0x400.
  // Escapement is in tenths of a degree: 900 still allows outlines, 450 does not.
  struct Case {
    const char* name;
    SHORT ttOption;
    int disable;  // -1 missing
    const char16_t* face;
    DWORD flags;
    DWORD deviceFace;
    LONG escapement;
    BYTE charset;
    const char16_t* text;
    bool glyphIds;
    INT mode;
    DWORD flagsAfter;
    DWORD deviceFaceAfter;
  } cases[] = {
      {"device font without face name", 2, -1, u"", 0x1, 2, 0, 0, u"ab", true, 3, 0x1, 2},
      {"TrueType font: bitmaps", 2, -1, u"Arial", 0x8, 0, 0, 0, u"ab", true, 1, 0x8, 0},
      {"TrueType font with a device font selected", 2, -1, u"Arial", 0x9, 2, 0, 0, u"ab", true, 3, 0x9, 2},
      {"outlines allowed, escapement 450", 2, 1, u"Arial", 0x8, 0, 450, 0, u"ab", true, 1, 0x8, 0},
      {"outlines allowed, escapement 900", 2, 1, u"Arial", 0x8, 0, 900, 0, u"ab", true, 2, 0x8, 0},
      {"outlines allowed, no glyph data", 2, 1, u"Arial", 0x8, 0, 0, 0, u"ab", false, 1, 0x8, 0},
      {"option 257 allowed", 257, 1, u"Arial", 0x8, 0, 0, 0, u"ab", true, 257, 0x8, 0},
      {"option 4 allowed", 4, 1, u"Arial", 0x8, 0, 0, 0, u"ab", true, 4, 0x8, 0},
      {"not TrueType", 2, 1, u"Raster", 0x0, 0, 0, 0, u"ab", true, 1, 0x0, 0},
      {"simulated italic in an upright style", 2, 1, u"Arial", 0x408, 0, 0, 0, u"ab", true, 1, 0x400, 0},
      {"Shift-JIS device font, unrepresentable character", 3, -1, u"", 0x1, 2, 0, 128, u"a\x0100", true, 1, 0x0, 0},
      {"Shift-JIS device font, representable", 3, -1, u"", 0x1, 2, 0, 128, u"a\x3042", true, 3, 0x1, 2},
      {"device font with a face, wide character", 3, -1, u"Dev", 0x1, 2, 0, 0, u"a\x0100", true, 1, 0x0, 0},
      {"option 3 without a substitute: download", 3, -1, u"Arial", 0x8, 0, 0, 0, u"ab", true, 2, 0x8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontJob f;
    f.DevMode().dmTTOption = c.ttOption;
    // At -1 nothing is written, so the method meets a missing registry value, which is a different
    // case from a value of 0.
    if (c.disable >= 0) f.AllowOutlines(c.disable != 0);
    CTestFont font(c.face, u"Regular");
    font.desc.dwFlags = c.flags;
    font.desc.dwDeviceFace = c.deviceFace;
    font.desc.lEscapement = c.escapement;
    font.desc.bCharSet = c.charset;
    // A device font without a face name has a null pointer here, not an empty string.
    if (!*c.face) font.desc.pszFaceName = nullptr;
    const std::u16string text = c.text;
    std::vector<WORD> ids(text.size(), 1);
    TextOutEvent t{};
    t.pFont = &font;
    t.pText = text.c_str();
    t.dwTextLength = t.dwGlyphCount = static_cast<DWORD>(text.size());
    t.pGlyphIndexes = c.glyphIds ? ids.data() : nullptr;
    // This is the raster operation SRCCOPY, which paints the text plainly over the page.
    t.dwForeMix = 0xCC0020;
    EXPECT_EQ(f.pdl.ChooseFontMode(&t), c.mode);
    EXPECT_EQ(font.desc.dwFlags, c.flagsAfter);
    EXPECT_EQ(font.desc.dwDeviceFace, c.deviceFaceAfter);
  }
}

// Glyph bitmaps are forced for the universal driver on another maker's
// device, and for a font that is not a device font when the printer data
// cannot make its memory device context.
TEST(TextDecisions, BitmapsForcedByTheUniversalDriverAndAMissingMemoryDC) {
  // The same two fonts go through the different settings. A TrueType font falls back to bitmaps
  // for either reason; a device font does so under the universal driver but not for the missing
  // memory device context.
  struct Case {
    const char* name;
    bool universal, ownDevice, noMemoryDC;
    const char16_t* face;
    DWORD flags, deviceFace;
    INT expected;  // PrepareTextFont: 1 bitmaps, 0 device font, else a download
  } cases[] = {
      {"outline download", false, false, false, u"Arial", 0x8, 0, 3},
      {"universal driver, another maker's device", true, false, false, u"Arial", 0x8, 0, 1},
      {"universal driver, the maker's own device", true, true, false, u"Arial", 0x8, 0, 3},
      {"no memory DC, TrueType font", false, false, true, u"Arial", 0x8, 0, 1},
      {"no memory DC, device font", false, false, true, u"", 0x1, 2, 0},
      {"universal driver, device font", true, false, false, u"", 0x1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontJob f;
    f.DevMode().dmTTOption = 2;
    f.AllowOutlines(true);
    f.job.fonts.SetUniversalDriverFlag(c.universal ? 1 : 0);
    f.job.fonts.bOwnDevice = c.ownDevice;
    f.job.fonts.bNoMemoryDC = c.noMemoryDC;
    CTestFont font(c.face, u"Regular");
    font.desc.dwFlags = c.flags;
    font.desc.dwDeviceFace = c.deviceFace;
    // At 90 degrees outlines are still allowed, as the ChooseFontMode cases show, so a result of 1
    // here comes from the setting under test and not from the rotation.
    font.desc.lEscapement = 900;
    if (!*c.face) font.desc.pszFaceName = nullptr;
    const std::u16string text = u"ab";
    std::vector<WORD> ids(text.size(), 1);
    TextOutEvent t{};
    t.pFont = &font;
    t.pText = text.c_str();
    t.dwTextLength = t.dwGlyphCount = static_cast<DWORD>(text.size());
    t.pGlyphIndexes = ids.data();
    t.dwForeMix = 0xCC0020;
    WCHAR scratch[512] = {};
    const INT got = f.pdl.PrepareTextFont(scratch, &t);
    // In this table 3 only means that the font is downloaded; the exact number is left open, and
    // anything above 1 passes.
    if (c.expected == 3)
      EXPECT_GT(got, 1);
    else
      EXPECT_EQ(got, c.expected);
    // Drawn from its glyphs, a device font is no longer selected as one (the
    // writer would name the printer's font at the bitmap font's unit size).
    if (c.universal && !c.ownDevice) {
      EXPECT_EQ(font.desc.dwFlags & 0x1u, 0u);
      EXPECT_EQ(font.desc.dwDeviceFace, 0u);
    }
  }
}

// A substitution table of 66-byte entries.
std::vector<BYTE> SubTable(std::initializer_list<std::pair<std::u16string, WORD>> entries) {
  // An entry is a name of 32 UTF-16 units, low byte first, and a device font number in the last
  // two bytes. Shorter names are padded with zeros and longer ones are cut at 32 units.
  std::vector<BYTE> t;
  for (const auto& e : entries) {
    BYTE rec[66] = {};
    for (size_t i = 0; i < e.first.size() && i < 32; ++i) {
      rec[2 * i] = static_cast<BYTE>(e.first[i]);
      rec[2 * i + 1] = static_cast<BYTE>(e.first[i] >> 8);
    }
    rec[64] = static_cast<BYTE>(e.second);
    rec[65] = static_cast<BYTE>(e.second >> 8);
    t.insert(t.end(), rec, rec + 66);
  }
  return t;
}

TEST(TextDecisions, DeviceSubstitutes) {
  // Mode 3 means a device font was substituted and mode 2 that the font is downloaded instead. A
  // substitute adds bit 0x1 to the flags, 0x8 becoming 0x9; the bold case also gets 0x200 for
  // simulated bold, which makes 0x209. Entries numbered 0 or past the device fonts count as no
  // substitute, and the font then stays unchanged.
  struct Case {
    const char* name;
    const char16_t* face;
    const char16_t* style;
    LONG weight;
    std::vector<BYTE> table;
    INT mode;
    DWORD deviceFace;
    DWORD flags;
  } cases[] = {
      {"face found", u"Arial", u"Regular", 400, SubTable({{u"Times", 3}, {u"Arial", 2}}), 3, 2, 0x9},
      {"face with its style looked up without it", u"Arial Black", u"Black", 400, SubTable({{u"Arial", 2}}), 3, 2,
       0x9},
      {"no entry", u"Verdana", u"Regular", 400, SubTable({{u"Arial", 2}}), 2, 0, 0x8},
      {"entry without a device font", u"Arial", u"Regular", 400, SubTable({{u"Arial", 0}}), 2, 0, 0x8},
      {"number past the device fonts", u"Arial", u"Regular", 400, SubTable({{u"Arial", 40}}), 2, 0, 0x8},
      {"bold whose next entry is another face: regular face, simulated bold", u"Arial", u"Regular", 700,
       SubTable({{u"Arial", 1}}), 3, 1, 0x209},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontJob f;
    f.DevMode().dmTTOption = 3;
    // The table of the case is supplied through the emitter's hook. The lambda refers to the loop
    // variable, so it may be called only within this pass, which holds because the emitter is
    // local to it as well.
    f.pdl.m_fnFontSubTable = [&](CApiPrintJob*) { return c.table; };
    CTestFont font(c.face, c.style);
    font.desc.dwFlags = 0x8;
    font.desc.lWeight = c.weight;
    const std::u16string text = u"ab";
    std::vector<WORD> ids(2, 1);
    TextOutEvent t{};
    t.pFont = &font;
    t.pText = text.c_str();
    t.dwTextLength = t.dwGlyphCount = 2;
    t.pGlyphIndexes = ids.data();
    EXPECT_EQ(f.pdl.ChooseFontMode(&t), c.mode);
    EXPECT_EQ(font.desc.dwDeviceFace, c.deviceFace);
    EXPECT_EQ(font.desc.dwFlags, c.flags);
  }
}

TEST(TextDecisions, MixedWidthVerticalRuns) {
  FontJob f;
  CTestFont font(u"@Mincho", u"");
  font.desc.dwFlags = 0x1;
  font.desc.dwDeviceFace = 1;
  font.desc.bCharSet = 128;
  // Width here is the byte width in the font's charset: in Shift-JIS "a" takes one byte and U+3042
  // two. In the last case the wide character comes after 600 narrow ones, so a check that looked
  // at the first 511 characters only would miss it.
  struct Case {
    std::u16string text;
    bool mixed;
  } cases[] = {
      {u"abc", false},
      {u"\x3042\x3044", false},
      {u"a\x3042", true},
      {std::u16string(600, u'a') + u"\x3042", true},  // longer than 511 characters
  };
  for (const Case& c : cases) {
    TextOutEvent t{};
    t.pFont = &font;
    t.pText = c.text.c_str();
    t.dwTextLength = t.dwGlyphCount = static_cast<DWORD>(c.text.size());
    EXPECT_EQ(f.pdl.IsMixedWidthVerticalText(&t), c.mixed) << c.text.size();
  }
  // The same font without the leading @ is no longer a vertical face, and the same mixed text
  // gives false.
  font.familyName = u"Mincho";
  font.Sync();
  TextOutEvent t{};
  const std::u16string mixed = u"a\x3042";
  t.pFont = &font;
  t.pText = mixed.c_str();
  t.dwTextLength = t.dwGlyphCount = 2;
  EXPECT_FALSE(f.pdl.IsMixedWidthVerticalText(&t));  // not a vertical face

  // The piece writer: every character in exactly one piece, pieces of equal
  // byte width, each with the font selected again.
  font.familyName = u"@Mincho";
  font.Sync();
  // The run falls into three pieces: 520 one-byte characters, two two-byte ones and a final
  // one-byte one. The first is longer than 511 characters and must still come out as a single
  // piece.
  const std::u16string run = std::u16string(520, u'a') + u"\x3042\x3044" + u"b";
  std::vector<POINT> pos;
  for (size_t i = 0; i < run.size(); ++i) pos.push_back(POINT{LONG(10 * i), 100});
  t.pText = run.c_str();
  t.dwTextLength = t.dwGlyphCount = static_cast<DWORD>(run.size());
  t.pPositions = pos.data();
  FLOAT m[6] = {20, 0, 0, -20, 0, 0};
  // Drops whatever the checks above may have written, so that only the pieces are counted.
  f.job.Take();
  f.pdl.EmitTextByByteWidthRuns(&t, 6, m, false);
  const std::string out = f.job.Take();
  size_t selections = 0;
  for (size_t p = out.find("SF3"); p != std::string::npos; p = out.find("SF3", p + 1)) ++selections;
  EXPECT_EQ(selections, 3u) << out.substr(0, 400);
  // In Shift-JIS U+3042 is 82 A0 and U+3044 is 82 A2. Finding them in one string shows that
  // neighbours of equal width are not separated.
  EXPECT_NE(out.find("<82A082A2>"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Ghostscript: text in real faces, font files, hostile outlines

struct FormCase {
  const char* name;
  SHORT ttOption;
  bool allowOutlines;
  INT expectedK;  // 1 bitmaps, 2 Type 1, 3 Type 42
  const char* marker;
};
// The order matters: the first form is the reference the other two are compared with, and the
// index into this table is also the index into the rasters. The number 3 of the Type 42 entry
// additionally switches on the second rendering.
const FormCase kForms[] = {
    {"Type 42", 257, true, 3, "FD42"},
    {"Type 1 from outlines", 2, true, 2, "cf eexec"},
    {"Type 3 bitmaps", 1, false, 1, "FD3"},
};

TEST(FontGhostscript, RealFacesInEveryFormRenderAlike) {
  RequireGs();
  for (const char16_t* faceName : {u"Liberation Sans", u"DejaVu Sans"}) {
    std::vector<Raster> rasters;
    for (const FormCase& form : kForms) {
      SCOPED_TRACE(std::string(form.name) + (faceName[0] == u'L' ? " Liberation" : " DejaVu"));
      FontJob f;
      CGdiFace face(faceName, 80, 21);
      if (!face.Ok()) GTEST_SKIP() << "face missing";
      f.DevMode().dmTTOption = form.ttOption;
      f.AllowOutlines(form.allowOutlines);
      TextRun run(face, u"Hamburgefonstiv 0123", 300, 600);
      face.Register(&f.job, run.text);
      // Empties the job, so that the body holds the output of this one text run and nothing from
      // the setup.
      f.job.Take();
      f.pdl.EmitTextOut(1, &run.event);
      const std::string body = f.job.Take();
      EXPECT_NE(body.find(form.marker), std::string::npos) << body.substr(0, 300);
      std::string output;
      const std::string name =
          std::string("font_form_") + std::to_string(form.expectedK) + (faceName[0] == u'L' ? "_lib" : "_dejavu");
      // Type 42 also goes the way of interpreters older than version 2015
      // (glyphs added to the 'sfnts' strings rather than a GlyphDirectory):
      // the same page with the version test answering false, which also
      // leaves a mark that it was asked.
      const std::string document = f.Document(body);
      std::string older;
      if (form.expectedK == 3) {
        const std::string pageStart = "TPDLBASE begin\n" + pstesting::PageStart();
        // The insertion point lies behind "TPDLBASE begin" and before the page start. The new
        // definition therefore goes into the dictionary that has just been opened and replaces the
        // version test before the font is defined.
        const size_t at = document.find(pageStart);
        ASSERT_NE(at, std::string::npos);
        older = document;
        older.insert(at + pageStart.size() - pstesting::PageStart().size(),
                     "/Ver2015? { userdict /zvOlderPath true put false } def\n");
        // If the replaced test was never called, this line prints a message. The output is then
        // not empty and the check below fails, so a page that took the newer path cannot pass for
        // the older one.
        older += "userdict /zvOlderPath known not { (older Type 42 path not taken) = } if\n";
      }
      const Raster r = Render(document, &output, name);
      // Besides errors this catches anything the page itself prints; the body is shown to help
      // find the cause.
      EXPECT_EQ(output, "") << body.substr(0, 2000);
      ASSERT_GT(r.w, 0);
      if (!older.empty()) {
        std::string olderOutput;
        const Raster o = Render(older, &olderOutput, name + "_pre2015");
        EXPECT_EQ(olderOutput, "");
        ASSERT_EQ(o.w, r.w);
        ASSERT_EQ(o.h, r.h);
        long diff = 0;
        // Pixels are compared as ink or no ink, and not one may differ, since both paths draw the
        // same glyph data.
        for (size_t i = 0; i < r.px.size(); ++i) diff += (o.px[i] < 128) != (r.px[i] < 128);
        EXPECT_EQ(diff, 0) << "the two Type 42 paths draw different glyphs";
      }
      // Ink on and above the baseline, none far below it or left of the run.
      const long above = r.Count(300, 600 - 80, 300 + 1000, 600 + 2);
      EXPECT_GT(above, 2000);
      EXPECT_EQ(r.Count(0, 700, r.w, r.h), 0);
      EXPECT_EQ(r.Count(0, 0, 295, r.h), 0);
      rasters.push_back(r);
    }
    // The three forms draw the same glyphs: differing pixels stay a small
    // share of the ink.
    if (rasters.size() == 3) {
      // The window encloses the whole run with a margin and lies well inside an A4 page at 300
      // dpi, as it must, because Ink does not check its position. Outlines and bitmaps round their
      // edges differently, so up to a fifth of the reference's ink may differ.
      for (size_t k : {1u, 2u}) {
        long diff = 0, ink = 0;
        for (int y = 450; y < 650; ++y)
          for (int x = 280; x < 1400; ++x) {
            ink += rasters[0].Ink(x, y);
            diff += rasters[0].Ink(x, y) != rasters[k].Ink(x, y);
          }
        EXPECT_LT(diff, ink / 5) << kForms[k].name << " differs from Type 42";
      }
    }
  }
}

// The wrapped segments of a Type 1 font file that is kept as one file (the
// text part, the binary part after "eexec" and the zeros and "cleartomark").
Bytes WrapInSegments(const std::string& file) {
  // A file that already begins with the segment start byte is used as it is.
  if (file.size() > 1 && static_cast<BYTE>(file[0]) == 0x80) return Bytes(file.begin(), file.end());
  // The binary part begins behind "eexec" and its line end. The file must contain both "eexec" and
  // "cleartomark", since the results of these searches are used as positions straight away.
  size_t binStart = file.find("eexec");
  binStart = file.find_first_not_of("\r\n", binStart + 5);
  // From "cleartomark" the position is moved back over the zeros and line ends in front of it, so
  // that they go into the closing text segment and not into the binary one, where they would be
  // written out as hex.
  size_t tail = file.rfind("cleartomark");
  while (tail > binStart && std::strchr("0\r\n ", file[tail - 1])) --tail;
  Bytes out = Segment(1, file.substr(0, binStart));
  const Bytes bin = Segment(2, file.substr(binStart, tail - binStart));
  const Bytes text = Segment(1, file.substr(tail));
  const Bytes end = Segment(3, "");
  for (const Bytes* b : {&bin, &text, &end}) out.insert(out.end(), b->begin(), b->end());
  return out;
}

TEST(FontGhostscript, TypeOneFontFileThroughTheFontDownload) {
  RequireGs();
  const char* path = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (std::getenv("CI")) FAIL() << path << " is required under CI";
    GTEST_SKIP() << "fonts-urw-base35 is not installed";
  }
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Bytes pfb = WrapInSegments(file);
  FontJob f;
  // A record without a font object carries the bytes of a font file; the whole-font test below
  // does the reverse, with an object and no bytes.
  FontDownloadEvent record{nullptr, static_cast<DWORD>(pfb.size()), pfb.data()};
  f.job.Take();
  EXPECT_EQ(f.pdl.EmitDownloadTpdlFont(1, &record), 0);
  const std::string download = f.job.Take();
  // The line ends of the text segments have become plain line feeds. The binary part cannot bring
  // in a CR either, because it is sent as hex.
  EXPECT_EQ(download.find('\r'), std::string::npos);
  EXPECT_NE(download.find("currentfile eexec\n"), std::string::npos);
  // The negative y scale keeps the text upright on a page whose y runs downwards. The count below
  // looks at 540 to 602, one em above the baseline at 600 and two pixels under it.
  const std::string body = download + "/NimbusSans-Regular findfont [60 0 0 -60 0 0] makefont setfont\n"
                                      "300 600 moveto (Hamburgefonstiv) show\n";
  std::string output;
  const Raster r = Render(f.Document(body), &output, "font_file_urw");
  EXPECT_EQ(output, "");
  EXPECT_GT(r.Count(300, 540, 900, 602), 1500);
}

TEST(FontGhostscript, WholeFontDownloadOfAFontObject) {
  RequireGs();
  FontJob f;
  CGdiFace face(u"Liberation Sans", 60, 33);
  if (!face.Ok()) GTEST_SKIP() << "face missing";
  f.DevMode().dmTTOption = 2;
  face.Register(&f.job, u"AB");
  // The method needs the TrueType flag while it works, so the test starts with it cleared and
  // checks afterwards that the caller's description has not kept it.
  face.Font().desc.dwFlags = 0;  // set for the call only
  FontDownloadEvent record{&face.Font(), 0, nullptr};
  f.job.Take();
  f.pdl.EmitDownloadTpdlFont(1, &record);
  EXPECT_EQ(face.Font().desc.dwFlags & 0x8, 0u);
  const std::string download = f.job.Take();
  // The characters sent are the two registered for this font, since the record itself names no
  // text.
  EXPECT_EQ(Type1Chars(download).size(), 2u);
  // An explicit download names its font without a serial.
  const Bytes clear = EexecDecode(download.substr(download.find("eexec\n") + 6));
  const std::string text(clear.begin(), clear.end());
  // The font's name is the text between the last slash before FD1 and that operator. It is read
  // from the decrypted section and reused below to select the font.
  const size_t fd = text.find(" FD1");
  ASSERT_NE(fd, std::string::npos);
  const size_t slash = text.rfind('/', fd);
  const std::string name = text.substr(slash + 1, fd - slash - 1);
  EXPECT_EQ(name, "LiberationESansSRegular.Reg.Reg.0.0");
  // Characters are numbered from 1 in the order in which they were sent, so A and B are shown with
  // the codes 01 and 02 and not with their character codes.
  const std::string body = download + "[60 0 0 -60 0 0]/" + name + " SF3 300 600 moveto <0102> show\n";
  std::string output;
  const Raster r = Render(f.Document(body), &output, "font_whole_type1");
  EXPECT_EQ(output, "") << download.substr(0, 400);
  EXPECT_GT(r.Count(300, 540, 420, 602), 300);
}

TEST(FontGhostscript, HostileOutlinesInATypeOneDownloadLeaveAValidJob) {
  RequireGs();
  // An all-zero transform has no inverse, so the download has to get by with the identity that
  // InvertMatrix leaves; the ordinary one shows that the outlines alone do no harm either.
  struct Case {
    const char* name;
    XFORM xform;
  } cases[] = {
      {"singular font transform", XFORM{0, 0, 0, 0, 0, 0}},
      {"ordinary transform", XFORM{1, 0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontJob f;
    f.DevMode().dmTTOption = 2;
    f.AllowOutlines();
    CTestFont font(u"Hostile", u"Regular");
    font.desc.dwFontId = 77;
    font.desc.dwFlags = 0x8;
    font.desc.lHeight = 50;
    font.desc.xform = c.xform;
    CTestGlyph bad, good, missing;
    // Seven Bezier points without a move cannot be divided into curves, so this character is given
    // up in the middle of the font. The next glyph is an ordinary square, which shows that the
    // download goes on after it.
    pstesting::AddRecord(&bad.outline, 0x104, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
    pstesting::AddRecord(&good.outline, 0x10, {{0, 0}, {400, 0}, {400, -400}});
    pstesting::AddRecord(&good.outline, 0x180, {{0, -400}});
    missing.bNoOutline = true;
    // The job keeps plain pointers to these locals, so they have to live until the text has been
    // emitted. D is left out on purpose: its lookup finds no glyph.
    f.job.glyphs[{77, u'A'}] = &bad;
    f.job.glyphs[{77, u'B'}] = &good;
    f.job.glyphs[{77, u'C'}] = &missing;
    const std::u16string text = u"ABCD";
    std::vector<WORD> ids = {1, 2, 3, 4};
    std::vector<POINT> pos = {{300, 600}, {340, 600}, {380, 600}, {420, 600}};
    TextOutEvent t{};
    t.pFont = &font;
    t.pText = text.c_str();
    t.dwTextLength = t.dwGlyphCount = 4;
    t.pPositions = pos.data();
    t.pGlyphIndexes = ids.data();
    t.dwTextAlign = 24;
    f.job.Take();
    f.pdl.EmitTextOut(1, &t);
    const std::string body = f.job.Take();
    EXPECT_EQ(body.find("JACKPOT"), std::string::npos);
    EXPECT_NE(body.find("cf eexec"), std::string::npos);
    EXPECT_EQ(Type1Chars(body).size(), 1u);  // B only: A abandoned, C defined empty, D has no glyph
    std::string output;
    Render(f.Document(body), &output, "font_hostile");
    // The page need not look like anything in particular, but Ghostscript must get through it
    // without a message: the abandoned character may not leave a half-written definition behind.
    EXPECT_EQ(output, "") << body.substr(0, 1500);
  }
}

}  // namespace
