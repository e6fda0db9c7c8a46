// A page of 66 lines of 10-point text at 600 dpi through the emitter's
// TrueType text path: the first page downloads the face and its characters,
// later pages find them in the font cache and send only the text sequence.
// The face comes from the platform's font service (Liberation Sans).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "collecting_print_job.h"
#include "framework/draw_events.h"
#include "framework/drawing/obj_font.h"
#include "framework/drawing/obj_ttf.h"
#include "framework/drawing/truetype_file.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"

namespace {

// Times one page of text in two benchmarks that share no state. TextPage has Face load a TrueType
// file and split it into tables, prepares all line events before timing, then sends the same page
// through one driver object in each iteration. GhostscriptTextPage writes a short and a long
// PostScript job, runs the external program on both and reports the cost per extra page. BE16 and
// BE32 read the big-endian fields of the font file.
WORD BE16(const BYTE* p) { return static_cast<WORD>(p[0] << 8 | p[1]); }
DWORD BE32(const BYTE* p) { return static_cast<DWORD>(BE16(p)) << 16 | BE16(p + 2); }

struct Face {
  std::vector<BYTE> file;
  CTrueTypeFile tt;
  CObjTtf ttf;
  // Declared after ttf, whose address it is given in Load, so it is destroyed first.
  CObjFont font{nullptr};

  bool Load(const char16_t* pszFace) {
    HDC hdc = CreateCompatibleDC(nullptr);
    HFONT hFont = CreateFontW(-100, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, pszFace);
    if (hdc && hFont) {
      SelectObject(hdc, hFont);
      // Table 0 at offset 0 with no buffer asks for the size of the whole font file; the second
      // call fetches it.
      const DWORD cb = GetFontData(hdc, 0, 0, nullptr, 0);
      if (cb != GDI_ERROR && cb > 12) {
        file.resize(cb);
        // A short read empties the buffer, so it ends in the same failure return as a missing
        // font.
        if (GetFontData(hdc, 0, 0, file.data(), cb) != cb) file.clear();
      }
    }
    // The context goes first because the font is still selected into it.
    if (hdc) DeleteDC(hdc);
    if (hFont) DeleteObject(hFont);
    if (file.empty() || !tt.Open(file.data(), static_cast<DWORD>(file.size()), pszFace)) return false;
    // The table count is at byte 4, and 16-byte records follow the 12-byte header. Record 2 covers
    // bytes 44 to 59, so the bound stops the loop at a directory that is cut short.
    for (WORD i = 0, n = BE16(&file[4]); i < n && 12 + 16u * i + 16 <= file.size(); ++i) {
      const BYTE* e = &file[12 + 16u * i];
      DWORD tag;
      // The tag is copied in file byte order, unlike the offset and length, which are converted.
      std::memcpy(&tag, e, 4);
      const DWORD off = BE32(e + 8), len = BE32(e + 12);
      // The sum is made in size_t, as a DWORD sum could wrap and let a bad range pass. A table
      // reaching past the end of the file is skipped.
      if (off + static_cast<size_t>(len) <= file.size()) ttf.AddTable(tag, &file[off], len);
    }
    ttf.SetVersion(tt.GetSfntVersion());
    FontDescription& d = *font.GetFontInfo();
    d.dwFontId = 1;
    d.dwFlags = kFontTrueType;
    d.fPointSize = 10;
    d.xform.eM11 = d.xform.eM22 = 1;
    d.lUnitsPerEm = 2048;
    d.dwTtfId = 1;
    font.SetName(CObjFont::Name::kFace, pszFace);
    font.SetName(CObjFont::Name::kFamily, pszFace);
    font.SetTtfObject(&ttf);
    return true;
  }
  WORD Glyph(char16_t c) {
    const INT g = tt.GetGlyphIndex(c, false);
    if (g <= 0) return 0;
    // Each glyph is looked up once. It is marked even when it has no data, as a space may have
    // none, so it is not asked for again.
    if (!added[g]) {
      DWORD cb = 0;
      if (const BYTE* p = tt.GetGlyphData(static_cast<DWORD>(g), &cb)) ttf.AddGlyph(static_cast<DWORD>(g), p, cb);
      added[g] = true;
    }
    return static_cast<WORD>(g);
  }
  std::vector<bool> added = std::vector<bool>(65536, false);
};

// The event holds pointers into the three containers beside it, so they must not grow or move once
// it is filled.
struct Line {
  std::u16string text;
  std::vector<POINT> positions;
  std::vector<WORD> glyphs;
  TextOutEvent ev{};
};

void TextPage(benchmark::State& state) {
  Face face;
  if (!face.Load(u"Liberation Sans")) {
    state.SkipWithError("Liberation Sans is not available");
    return;
  }
  const std::u16string words =
      u"The quick brown fox jumps over the lazy dog while twelve boxing wizards jump quickly; "
      u"PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS, 0123456789. ";
  // Sized once, before any event takes a pointer into its line.
  std::vector<Line> lines(66);
  for (size_t l = 0; l < lines.size(); ++l) {
    Line& line = lines[l];
    for (size_t k = 0; k < 80; ++k) line.text.push_back(words[(l * 7 + k) % words.size()]);
    // 10 points at 600 dpi: 83 pixels an em, about 46 a character, lines
    // 100 pixels apart.
    for (size_t k = 0; k < line.text.size(); ++k) {
      // The last of the 80 characters starts at 300 + 46 * 79 = 3934, inside the right bound of
      // 4000 set below.
      line.positions.push_back(POINT{static_cast<LONG>(300 + 46 * k), static_cast<LONG>(400 + 100 * l)});
      line.glyphs.push_back(face.Glyph(line.text[k]));
    }
    line.ev.pFont = &face.font;
    line.ev.pText = line.text.data();
    line.ev.dwTextLength = static_cast<DWORD>(line.text.size());
    line.ev.pPositions = line.positions.data();
    line.ev.dwGlyphCount = static_cast<DWORD>(line.positions.size());
    line.ev.pGlyphIndexes = line.glyphs.data();
    line.ev.rcBounds = RECT{300, static_cast<LONG>(320 + 100 * l), 4000, static_cast<LONG>(420 + 100 * l)};
    line.ev.dwForeMix = 13;
  }

  CCollectingPrintJob job;
  job.output.reserve(1 << 20);
  // Created once outside the loop, so fonts sent with the first page are still known on later
  // ones.
  CPdlPclXL pdl;
  pdl.SetPrintJob(&job);
  CPclXLPrinter& w = *pdl.Writer();
  size_t firstPage = 0;
  size_t bytes = 0;
  bool bFirst = true;
  for (auto _ : state) {
    job.output.clear();
    w.ResetState();
    w.BeginPageCustomNoType(0, 1, 2100, 2970, 2, -1, false);
    for (Line& line : lines) pdl.SendTrueTypeText(&line.ev);
    w.EndPage(1);
    bytes = job.output.size();
    // The first iteration is timed with the others, so its download is spread over the mean time;
    // only the byte counts are kept apart.
    if (bFirst) firstPage = bytes;
    bFirst = false;
  }
  state.counters["first_page_bytes"] = static_cast<double>(firstPage);
  state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(TextPage)->Unit(benchmark::kMicrosecond);

// Ghostscript's PCL XL writer (pxlmono, 600 dpi) on the same page of text
// in PostScript (Helvetica 10 points, 66 lines of 80 characters), for
// comparison: the time and size of one page, measured as the difference
// between a job of 21 pages and a job of one.
std::string PostScriptPages(int pages) {
  // The text goes unescaped into PostScript (...) strings, so it must hold no backslash or
  // unbalanced parenthesis.
  const std::string words =
      "The quick brown fox jumps over the lazy dog while twelve boxing wizards jump quickly; "
      "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS, 0123456789. ";
  std::string ps = "%!PS-Adobe-3.0\n/Helvetica findfont 10 scalefont setfont\n";
  for (int p = 0; p < pages; ++p) {
    for (size_t l = 0; l < 66; ++l) {
      std::string line;
      for (size_t k = 0; k < 80; ++k) line.push_back(words[(l * 7 + k) % words.size()]);
      // Baselines step down 11 points from 780, so the last line is at 780 - 715 = 65, still on
      // the page.
      ps += "36 " + std::to_string(780 - 11 * static_cast<int>(l)) + " moveto (" + line + ") show\n";
    }
    ps += "showpage\n";
  }
  return ps;
}

bool RunGhostscript(const std::string& psPath, const std::string& outPath, double* pSeconds, size_t* pBytes) {
  // The paths go into the shell command unquoted and must hold no spaces.
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pxlmono -r600 -sOutputFile=" + outPath +
                              " " + psPath + " > /dev/null 2>&1";
  const auto t0 = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return false;
  *pSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Opened at its end, so the read position is the file size.
  std::ifstream out(outPath, std::ios::binary | std::ios::ate);
  *pBytes = static_cast<size_t>(out.tellg());
  return true;
}

void GhostscriptTextPage(benchmark::State& state) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) {
    state.SkipWithError("Ghostscript is not installed");
    return;
  }
  // The process id keeps two runs at the same time out of each other's files.
  const std::string dir = "/tmp/zv_bench_pxl_" + std::to_string(static_cast<long>(getpid()));
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string one = dir + "/one.ps", many = dir + "/many.ps";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read.
  std::ofstream(one) << PostScriptPages(1);
  std::ofstream(many) << PostScriptPages(21);
  size_t pageBytes = 0;
  for (auto _ : state) {
    double t1 = 0, t21 = 0;
    size_t b1 = 0, b21 = 0;
    if (!RunGhostscript(one, dir + "/one.pxl", &t1, &b1) || !RunGhostscript(many, dir + "/many.pxl", &t21, &b21)) {
      state.SkipWithError("Ghostscript failed");
      break;
    }
    // Start-up and the first page are in both jobs and cancel out: 200 ms for one page and 600 ms
    // for 21 give 20 ms a page.
    state.SetIterationTime((t21 - t1) / 20);
    pageBytes = (b21 - b1) / 20;
  }
  state.counters["page_bytes"] = static_cast<double>(pageBytes);
  std::filesystem::remove_all(dir, ec);
}
// Manual time makes the value set in the loop count instead of the loop's own duration, which
// covers both jobs.
BENCHMARK(GhostscriptTextPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
