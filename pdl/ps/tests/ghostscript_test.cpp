// Drawing streams of the emitter judged by Ghostscript: each test document
// is drawn through the emitter's operations, framed by the module's own
// procedure set and a page, and must run without an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_pen.h"
#include "framework/drawing/obj_region.h"
#include "framework/drawing/truetype_file.h"
#include "ps_doc_fixture.h"
#include "ps_job_reader.h"
#include "ps_test_support.h"

namespace {

using pstesting::Bytes;
using pstesting::CTestBitmap;
using pstesting::Emitter;
namespace fs = std::filesystem;

void RequireGhostscript() {
  if (pstesting::HaveGhostscript()) return;
  if (std::getenv("CI")) FAIL() << "Ghostscript (gs) is required under CI";
  GTEST_SKIP() << "Ghostscript is not installed";
}

// Packs the records back to back: a 4-byte type, a 4-byte point count and 8 bytes per point, so a
// record of two points has 24 bytes. The addresses are taken after the resize, which may move the
// storage.
std::vector<BYTE> Path(std::initializer_list<std::pair<DWORD, std::vector<POINT>>> records) {
  std::vector<BYTE> data;
  for (const auto& r : records) {
    const DWORD n = static_cast<DWORD>(r.second.size());
    const size_t at = data.size();
    data.resize(at + 8 + 8 * n);
    std::memcpy(&data[at], &r.first, 4);
    std::memcpy(&data[at + 4], &n, 4);
    for (DWORD i = 0; i < n; ++i) {
      std::memcpy(&data[at + 8 + 8 * i], &r.second[i].x, 4);
      std::memcpy(&data[at + 12 + 8 * i], &r.second[i].y, 4);
    }
  }
  return data;
}

// The draw functions return void, as the ASSERT macros need. A failed ASSERT leaves just the draw
// function; the test then goes on to judge what was drawn so far.
void Vectors(Emitter& e) {
  CPdlTpdl& p = e.pdl;
  CObjBrush solid(&e.job), hatch(&e.job), pattern(&e.job);
  solid.GetLogBrush()->lbStyle = 0;
  solid.GetLogBrush()->lbColor = 0x3060C0;
  hatch.GetLogBrush()->lbStyle = 2;
  hatch.GetLogBrush()->lbColor = 0x0000FF;
  hatch.SetBackColor(0x00FFFF);
  BITMAPINFOHEADER* ph = pattern.CreatePatternDIB(8, 8, 1, 1, 0);
  ASSERT_NE(ph, nullptr);
  auto* bits = static_cast<BYTE*>(pattern.GetPatternBits());
  // The 32 bytes are eight rows of four, since DIB rows are padded to 4 bytes, so each row gets
  // the same 55 AA 55 AA.
  for (int i = 0; i < 32; ++i) bits[i] = static_cast<BYTE>(0x55 << (i % 2));
  const std::vector<BYTE> shapes =
      Path({{0x10, {{100, 100}, {400, 100}, {400, 300}}},
            {0x84, {{500, 300}, {600, 100}, {700, 300}}},
            {0x8, {{800, 100}, {1000, 300}}},
            {0x8, {{1100, 100}, {1400, 250}}},
            {0x2000, {{100, 400}, {300, 600}, {300, 500}, {200, 400}}},
            {0x4000, {{400, 400}, {700, 600}, {700, 500}, {550, 400}}},
            {0x8100, {{800, 400}, {1000, 600}, {1000, 500}, {1000, 500}}}});
  CObjPath path;
  path.SetData(static_cast<DWORD>(shapes.size()), 0, 0, shapes.data(), true);
  const std::vector<BYTE> square = Path({{0x190, {{1200, 1200}, {1200, 1400}, {1500, 1400}, {1500, 1200}}}});
  CObjPath rectPath;
  rectPath.SetData(static_cast<DWORD>(square.size()), 0, 0, square.data(), true);
  int y = 700;
  // Seven styles with four geometries make 28 lines, from y 700 to 1510. They slant by 20 while y
  // moves on by 30, so neighbours do not meet.
  for (DWORD style : {0u, 1u, 2u, 3u, 4u, 5u, 7u}) {
    // Cosmetic; geometric with square cap and bevel join, flat cap and
    // miter join, round cap and round join.
    for (DWORD geo : {0x0u, 0x10000u | 0x100u | 0x1000u, 0x10000u | 0x200u | 0x2000u, 0x10000u}) {
      CObjPen pen;
      pen.SetStyle(style | geo, 0);
      pen.SetWidth(geo ? 6 : 1);
      DWORD user[2] = {3, 1};
      if (style == 7) pen.SetStylesInt(user, 2, true);
      const std::vector<BYTE> line = Path({{0x110, {{100, y}, {1500, y + 20}}}});
      CObjPath linePath;
      linePath.SetData(static_cast<DWORD>(line.size()), 0, 0, line.data(), true);
      StrokePathEvent sp{};
      sp.pPath = &linePath;
      sp.pPen = &pen;
      sp.rcBounds = {100, y, 1500, y + 20};
      p.EmitStrokePath(1, &sp);
      y += 30;
    }
  }
  for (CObjBrush* b : {&solid, &hatch, &pattern}) {
    FillPathEvent fp{};
    fp.pBrush = b;
    fp.pPath = &path;
    fp.dwFillOptions = b == &hatch ? 0x801 : 0;
    p.EmitFillPath(1, &fp);
    FillRectEvent fr{};
    RECT rects[2] = {{100, 1500, 300, 1700}, {400, 1500, 600, 1700}};
    fr.pBrush = b;
    fr.pRects = rects;
    fr.dwRectCount = 2;
    p.EmitFillRect(1, &fr);
    PatBltEvent pb{};
    pb.pBrush = b;
    // Top 1700 and bottom 1500 are swapped against the rectangles above, so EmitPatBlt gets bounds
    // of negative height.
    pb.rcBounds = {700, 1700, 900, 1500};
    p.EmitPatBlt(1, &pb);
  }
  CObjPen pen;
  pen.SetWidth(3);
  StrokeAndFillPathEvent sf{};
  sf.pFillBrush = &hatch;
  sf.pPen = &pen;
  sf.pPath = &rectPath;
  sf.rcBounds = {1200, 1200, 1500, 1400};
  p.EmitStrokeAndFillPath(1, &sf);
  // Clips: a rectangle, regions of 4999 and 5000 rectangles, a path.
  CObjRegion rectClip, small, large, pathClip;
  RECT rc{50, 50, 2000, 3000};
  rectClip.SetRects(&rc, 0, nullptr);
  std::vector<RECT> many(5000);
  // A grid of 50 columns and 100 rows, the rectangles 30 by 8 with gaps of 10 and 2, so no two
  // touch. The small region takes the first 4999 of them.
  for (int i = 0; i < 5000; ++i) many[i] = RECT{(i % 50) * 40, 2000 + (i / 50) * 10, (i % 50) * 40 + 30, 2008 + (i / 50) * 10};
  small.SetRects(&rc, 4999, many.data());
  large.SetRects(&rc, 5000, many.data());
  pathClip.SetPath(static_cast<DWORD>(shapes.size()), 0, 0, shapes.data());
  for (CObjRegion* clip : {&rectClip, &small, &large, &pathClip}) {
    FillRectEvent fr{};
    RECT all{0, 0, 2400, 3400};
    fr.pBrush = &solid;
    fr.pClip = clip;
    fr.pRects = &all;
    fr.dwRectCount = 1;
    p.EmitFillRect(1, &fr);
    LineToEvent l{};
    l.pClip = clip;
    l.pBrush = &solid;
    l.ptStart = {0, 0};
    l.ptEnd = {2400, 3400};
    p.EmitLineTo(1, &l);
  }
}

void Images(Emitter& e) {
  CPdlTpdl& p = e.pdl;
  int x = 100, y = 100;
  // Puts an image at the cursor x, y and moves the cursor 20 past its right edge, or to a new row
  // 300 lower once x passes 2000. Both are captured by reference, so assigning to them between
  // calls moves the cursor too.
  auto place = [&](CApiObjBitmap* bm, DWORD rop, LONG w, LONG h, CApiObjRegion* clip = nullptr) {
    StretchBltEvent s{};
    s.pSource = bm;
    s.pClip = clip;
    s.lSrcWidth = bm->GetBitmapInfo()->biWidth;
    // A top-down DIB has a negative biHeight, so the count of source rows is the absolute value.
    s.lSrcHeight = std::abs(bm->GetBitmapInfo()->biHeight);
    s.lDstLeft = x, s.lDstTop = y, s.lDstWidth = w, s.lDstHeight = h;
    s.dwForeRop = rop;
    p.EmitStretchBlt(1, &s, 0);
    x += w + 20;
    if (x > 2000) x = 100, y += 300;
  };
  for (WORD bits : {1, 4, 8, 16, 24, 32}) {
    CTestBitmap bm(37, 23, bits);
    for (size_t i = 0; i < bm.data.size(); ++i) bm.data[i] = static_cast<BYTE>(i * 13 + 7);
    if (bits <= 8) {
      bm.header.biClrUsed = 1u << bits;
      for (DWORD i = 0; i < bm.header.biClrUsed; ++i)
        bm.colors[i] = RGBQUAD{BYTE(i * 40), BYTE(255 - i * 20), BYTE(i * 90), 0};
    }
    place(&bm, 0xCC0020, 37, 23);      // direct
    place(&bm, 0xCC0020, 111, 69);     // stretched
    place(&bm, 0x330008, 37, 23);      // inverted
    place(&bm, 0x1CC0020, 37, 23);     // mask request
    place(&bm, 0x8800C6, 74, 46);      // rendered
  }
  CTestBitmap big(100, 100, 24);
  for (size_t i = 0; i < big.data.size(); ++i) big.data[i] = static_cast<BYTE>(i);
  CObjRegion clip;
  RECT rc{300, 1650, 450, 1900};
  clip.SetRects(&rc, 0, nullptr);
  // The image covers 100 to 500 across and 1600 to 2000 down, with the clip inside it on all four
  // sides. At four units per source pixel the clip's right edge falls at source column 87.5 and
  // its top at row 12.5, so the cut goes through source pixels.
  x = 100, y = 1600;
  place(&big, 0xCC0020, 400, 400, &clip);
}

void DeviceText(Emitter& e) {
  int y = 300;
  for (DWORD face : {1u, 2u, 3u}) {
    pstesting::CTestFont font(u"Resident", u"");
    font.desc.dwFlags = 0x1;
    font.desc.dwDeviceFace = face;
    font.desc.dwFontId = face;
    font.desc.fPointSize = 50;
    font.desc.xform.eM11 = 1;
    font.desc.xform.eM22 = 1;
    const std::u16string text = u"Grüße, PostScript!";
    std::vector<POINT> pos;
    for (size_t i = 0; i < text.size(); ++i) pos.push_back(POINT{LONG(100 + 30 * i), y});
    TextOutEvent t{};
    t.pFont = &font;
    t.pText = text.c_str();
    t.dwTextLength = t.dwGlyphCount = static_cast<DWORD>(text.size());
    t.pPositions = pos.data();
    t.dwTextAlign = 24;
    t.rcBounds = {100, y - 50, 700, y + 10};
    e.pdl.EmitTextOut(1, &t);
    y += 100;
  }
}

void Type42Text(Emitter& e) {
  static pstesting::CTableFontManager mgr;
  mgr.tables.clear();
  ASSERT_TRUE(mgr.LoadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  static Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CTrueTypeFile ttf;
  ASSERT_TRUE(ttf.Open(file.data(), static_cast<DWORD>(file.size()), u"DejaVu Sans"));
  pstesting::CTestFont font(u"DejaVu Sans", u"Book", &mgr);
  font.desc.dwFontId = 42;
  const std::u16string text = u"Type 42 äöü ÀÉÎ";
  std::vector<WORD> glyphs;
  for (char16_t c : text) glyphs.push_back(static_cast<WORD>(ttf.GetGlyphIndex(c, false)));
  CTpdlPrinter& w = e.writer();
  w.SetDownloadKind(&font, CTpdlPrinter::kKindType42);
  // The filter gets a writable copy, whose first n entries are afterwards the glyphs to send. The
  // original list keeps one index per character, which ShowText needs. The 0 added at the end is
  // not in the count passed.
  std::vector<WORD> codes(glyphs);
  codes.push_back(0);
  const INT n = w.FilterGlyphsForDownload(&font, codes.data(), false, static_cast<INT>(glyphs.size()));
  w.BeginFontDownload(&font, false);
  DWORD header = 0;
  const INT base = w.GetType42StringBase(&font, &header);
  std::vector<WORD> todo(codes.begin(), codes.begin() + n);
  // Glyph 0, the missing-glyph shape of a TrueType font, is sent ahead of the glyphs of the text.
  todo.insert(todo.begin(), 0);
  // The list grows while it is walked: component glyphs that AddType42Glyph reports for a
  // composite one are appended and sent in later passes. Hence the index and the fresh size() in
  // each pass; an iterator would not survive push_back. Nothing here keeps a glyph from being
  // listed twice.
  for (size_t i = 0; i < todo.size(); ++i) {
    DWORD cb = 0;
    const BYTE* g = ttf.GetGlyphData(todo[i], &cb);
    WORD comps[CTpdlPrinter::kMaxComponents];
    const INT k = w.AddType42Glyph(todo[i], g ? cb : 0, g, &font, base, comps);
    for (INT j = 0; j < k; ++j) todo.push_back(comps[j]);
  }
  w.EndFontDownload();
  std::vector<POINT> pos;
  for (size_t i = 0; i < text.size(); ++i) pos.push_back(POINT{LONG(100 + 40 * i), 1000});
  TextOutParams t;
  t.pFont = &font;
  t.dwCount = static_cast<DWORD>(text.size());
  t.pChars = text.c_str();
  t.pPositions = pos.data();
  t.pGlyphIndexes = glyphs.data();
  // Scales the font by 60 and mirrors y, because font outlines rise upwards while the page's y
  // grows downwards.
  FLOAT m[6] = {60, 0, 0, -60, 0, 0};
  w.ForgetPoint();
  w.MoveTo(100, 1000);
  w.ShowText(&t, 6, m, false);
}

void Type3Text(Emitter& e) {
  pstesting::CTestFont font(u"Bitmap Face", u"Regular");
  font.desc.dwFontId = 3;
  CTpdlPrinter& w = e.writer();
  w.SetDownloadKind(&font, CTpdlPrinter::kKindType3);
  w.BeginFontDownload(&font, false);
  const INT metrics[9] = {40, 0, 0, 32, 32, 16, 16, 0, 0};
  BYTE bitmap[32];
  for (int i = 0; i < 32; ++i) bitmap[i] = static_cast<BYTE>(i % 2 ? 0x0F : 0xF0);
  // 300 glyphs are more than the 256 codes a PostScript font's encoding holds, and the text takes
  // glyphs 255, 256 and 257 from around that limit. Its characters are the glyph numbers
  // themselves; no pGlyphIndexes is set.
  for (WORD g = 1; g <= 300; ++g) w.AddType3Glyph(g, 9, metrics, sizeof(bitmap), bitmap, 2);
  w.AddType3Glyph(301, 9, metrics, 0, nullptr, 2);
  w.EndFontDownload();
  const char16_t text[] = {1, 2, 3, 255, 256, 257, 300};
  std::vector<POINT> pos;
  for (int i = 0; i < 7; ++i) pos.push_back(POINT{100 + 50 * i, 1200});
  TextOutParams t;
  t.pFont = &font;
  t.dwCount = 7;
  t.pChars = text;
  t.pPositions = pos.data();
  FLOAT m[6] = {1, 0, 0, -1, 0, 0};
  w.MoveTo(100, 1200);
  w.ShowText(&t, 6, m, false);
}

// Pairs a draw function with the settings it runs under, so one drawing can go through several
// output forms, as Images does in colour, in gray with ASCII85 and with DCT.
struct Document {
  const char* name;
  std::function<void(Emitter&)> draw;
  INT colorMode;
  BYTE ascii85;
  DWORD modelFlags206;
};

// The module's own procedure set as the document prolog carries it, and the
// setup's opening of its dictionary.
std::string ModuleProlog() {
  // Loaded for this call only, so that no later test finds the library
  // already in the process.
  HMODULE hModule = zvtest::CopyBuiltModule(ZV_MODULE_DIR, u"VQPS84RE.DLL")
                        ? LoadLibraryExW(zvtest::DriverFolderFile(u"VQPS84RE.DLL").c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE)
                        : nullptr;
  std::string prolog;
  {
    // The inner block destroys pdl and job before FreeLibrary, since pdl is built on hModule.
    pstesting::CPsJob job;
    CPdlTpdl pdl(hModule);
    pdl.SetPrintJob(&job);
    pdl.WriteResource("Macro_Basic", 102);
    prolog = job.Take();
  }
  if (hModule) FreeLibrary(hModule);
  EXPECT_NE(prolog.find("/TPDLBASE"), std::string::npos) << "the module's procedure set is missing";
  return "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%BeginProlog\n" + prolog +
         "%%EndProlog\n%%BeginSetup\nTPDLBASE begin\n%%EndSetup\n";
}

TEST(Ghostscript, AcceptsTheTestDocuments) {
  RequireGhostscript();
  const Document docs[] = {
      {"vectors in colour", Vectors, 2, 0, 0},
      {"vectors in gray", Vectors, 1, 0, 0},
      {"images in colour, quoted binary", Images, 2, 0, 0},
      {"images in gray, ASCII85", Images, 1, 1, 0},
      {"images with DCT", Images, 2, 0, 1u << 26},
      {"printer-resident text", DeviceText, 2, 0, 0},
      {"Type 42 text", Type42Text, 2, 0, 0},
      {"Type 3 text", Type3Text, 1, 0, 0},
  };
  for (const Document& d : docs) {
    SCOPED_TRACE(d.name);
    // A new emitter for each document, so fonts and graphics state set up by one cannot hide an
    // omission in the next. The settings come before draw, which already writes the stream.
    Emitter e;
    mdtest::ModelImage model = pstesting::DeviceFontModel(d.modelFlags206);
    e.job.fonts.UseImage(model);
    e.pdl.m_nColorMode = d.colorMode;
    e.pdl.m_bAscii85 = d.ascii85;
    d.draw(e);
    e.writer().Flush();
    // The stream is quoted for a binary channel, but Ghostscript gets the program without one, so
    // the quoting is undone first. The prolog and the page frame are added afterwards.
    const auto body = pstest::UnquoteBinary(e.Take());
    ASSERT_TRUE(body);
    const std::string program = ModuleProlog() + pstesting::PageStart() + *body + pstesting::PageEnd() + "%%EOF\n";
    // The variable names an existing folder, as ofstream creates none. Files are numbered by the
    // index in docs, so the printer-resident text is 5.ps, and they are written before Ghostscript
    // runs, so they remain after a failure.
    if (const char* dump = std::getenv("ZV_PS_DUMP")) {
      std::ofstream(std::string(dump) + "/" + std::to_string(&d - docs) + ".ps", std::ios::binary) << program;
    }
    const pstesting::GsResult r = pstesting::RunGhostscript(program);
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
    // The output is searched too, so a reported error fails the test even when the exit status is
    // 0.
    EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output.substr(0, 2000);
  }
}

// An image of 8 bits or fewer stretched under a clip, with the transfer's
// limit-to-target flag and a target smaller than the destination: what
// Ghostscript prints is the unclipped image with everything outside the
// clip left white. The picture has stripes one source pixel wide, so an
// image squeezed into the clip shows.
TEST(Ghostscript, ClippedImagesOfEightBitsOrFewerKeepTheirScale) {
  RequireGhostscript();
  const fs::path folder = fs::current_path() / "ps_clipped_images";
  fs::create_directories(folder);
  // One source pixel covers 10 by 10 units, so the stripes are 10 wide. The clip shows source
  // columns 13 to 32 and rows 8 to 21. Were the 40 columns squeezed into its 200 units, the
  // stripes would be 5 wide.
  constexpr LONG kW = 40, kH = 30;
  const RECT dest{200, 300, 200 + 10 * kW, 300 + 10 * kH};  // left, top, right, bottom
  const RECT clipRect{330, 380, 530, 520};
  struct Case {
    const char* name;
    WORD bits;
    DWORD rop;
    INT colorMode;
  } cases[] = {{"8 bits", 8, 0xCC0020, 2},
               {"1 bit, inverted", 1, 0x330008, 2},
               {"1 bit, inverted, grey", 1, 0x330008, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTestBitmap picture(kW, kH, c.bits);
    picture.header.biClrUsed = 1u << c.bits;
    for (DWORD i = 0; i < picture.header.biClrUsed; ++i)
      picture.colors[i] = RGBQUAD{BYTE(i * 97), BYTE(255 - i * 31), BYTE(i * 57), 0};
    picture.colors[0] = RGBQUAD{0, 0, 0, 0};
    picture.colors[1] = RGBQUAD{255, 255, 255, 0};
    for (LONG y = 0; y < kH; ++y)
      for (LONG x = 0; x < kW; ++x) {
        // The stripes move by one column every ten rows: the odd columns are white in rows 0 to 9,
        // the even ones in rows 10 to 19. At 8 bits the columns between take palette entries 2 to
        // 201.
        const unsigned v = (x + y / 10) % 2 ? 1 : (c.bits == 8 ? 2 + (x * 7 + y) % 200 : 0);
        BYTE* row = picture.Row(y);
        // At 1 bit the highest bit is the leftmost pixel: x = 9 sets 0x40 in byte 1. Bits are just
        // added, so the data has to start as zeros.
        if (c.bits == 8) row[x] = static_cast<BYTE>(v);
        else if (v) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      }
    CTestBitmap target(10, 10, 24);
    CObjRegion clip;
    RECT rc = clipRect;
    clip.SetRects(&rc, 0, nullptr);
    auto render = [&](bool bClipped, const std::string& name) {
      Emitter e;
      e.pdl.m_nColorMode = c.colorMode;
      StretchBltEvent s{};
      s.pSource = &picture;
      s.pTarget = &target;
      s.pClip = bClipped ? &clip : nullptr;
      s.lSrcWidth = kW, s.lSrcHeight = kH;
      s.lDstLeft = dest.left, s.lDstTop = dest.top;
      s.lDstWidth = dest.right - dest.left, s.lDstHeight = dest.bottom - dest.top;
      s.dwForeRop = c.rop;
      e.pdl.EmitStretchBlt(1, &s, bClipped ? 1 : 0);
      e.writer().Flush();
      const auto body = pstest::UnquoteBinary(e.Take());
      // EXPECT, because ASSERT does not compile in a lambda that returns a value. With value_or a
      // stream that cannot be unquoted goes on as an empty body.
      EXPECT_TRUE(body);
      std::string errors;
      const pstesting::Raster page = pstesting::RenderPage(
          ModuleProlog() + pstesting::PageStart() + body.value_or("") + pstesting::PageEnd() + "%%EOF\n", folder,
          name, "", true, 300, &errors);
      EXPECT_EQ(errors, "");
      return page;
    };
    const std::string tag = std::to_string(&c - cases);
    const pstesting::Raster clipped = render(true, "clipped_" + tag);
    const pstesting::Raster whole = render(false, "whole_" + tag);
    ASSERT_GT(whole.w, 600);
    ASSERT_EQ(clipped.w, whole.w);
    ASSERT_EQ(clipped.h, whole.h);
    // Inside the clip the pictures agree: each pixel has its like within
    // two pixels (a window of the image is scaled to the clip on its own and
    // may land its stripes a pixel or two apart). Outside the clip the
    // clipped one is white. The clip's edges, two pixels to each side, are
    // left out.
    auto nearEdge = [](int v, LONG edge) { return v >= edge - 2 && v <= edge + 2; };
    // The search reaches 2 pixels while a stripe is 10 wide, so the middle of a stripe has to
    // match and stripes of a wrong width are still found. A difference of up to 64 per channel
    // passes.
    auto alike = [&](int x, int y) {
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          int d = 0;
          for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(clipped.At(x, y, k) - whole.At(x + dx, y + dy, k)));
          if (d <= 64) return true;
        }
      return false;
    };
    long inside = 0, inked = 0, differ = 0, outsideInk = 0;
    // Drawing coordinates are used as raster coordinates, so the page has to be rendered at one
    // pixel per unit. The window holds the whole destination, 200 to 600 by 300 to 600, and a
    // margin of at least 50, so ink beside the image counts too.
    for (int y = 250; y < 700; ++y)
      for (int x = 150; x < 700; ++x) {
        // These two limit the skipped edges to the clip's own sides: a pixel at x = 330, y = 310
        // is in line with the left edge but well above the clip, and is still checked.
        const bool inX = x >= clipRect.left - 2 && x <= clipRect.right + 2;
        const bool inY = y >= clipRect.top - 2 && y <= clipRect.bottom + 2;
        if ((inY && (nearEdge(x, clipRect.left) || nearEdge(x, clipRect.right))) ||
            (inX && (nearEdge(y, clipRect.top) || nearEdge(y, clipRect.bottom))))
          continue;
        if (x >= clipRect.left && x < clipRect.right && y >= clipRect.top && y < clipRect.bottom) {
          ++inside;
          // Counted on the unclipped page as proof that there is something to compare, since two
          // blank pages would agree as well.
          inked += whole.At(x, y, 0) + whole.At(x, y, 1) + whole.At(x, y, 2) < 3 * 128;
          differ += !alike(x, y);
        } else {
          outsideInk += std::min({clipped.At(x, y, 0), clipped.At(x, y, 1), clipped.At(x, y, 2)}) < 192;
        }
      }
    // Without its edges the clip leaves 195 by 135 = 26325 pixels, so more than 2632 must be dark
    // and at most 263 may differ.
    EXPECT_GT(inked, inside / 10);
    EXPECT_LE(differ, inside / 100) << "of " << inside;
    EXPECT_EQ(outsideInk, 0);
  }
}

}  // namespace
