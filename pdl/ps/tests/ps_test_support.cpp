/*
 * Runs PostScript programs through a child gs process and turns the rendered page into samples
 * that tests can compare. TestProlog supplies the operators a drawing stream expects in front of
 * it. RenderPage passes one program to RunGhostscript twice, for a raw page that ReadPnm loads and
 * for a PNG kept to look at, and CountDiffering then compares two loaded pages. Failures come back
 * as values, a status other than 0 or an empty Raster, so a caller has to check them before it
 * reads samples.
 */
#include "ps_test_support.h"

#include <sys/wait.h>
#include <unistd.h>

namespace pstesting {

// The text opens page 1 and leaves TPDLBASE on the dictionary stack, so the short names resolve in
// whatever the caller appends. A procedure may use a name defined further down, as RC42 does with
// concatstrings, because bind replaces only operators and other names are looked up when the
// procedure runs. The redefined setpattern needs its bind: the inner setpattern is tied to the
// operator before the name changes, and without that it would call itself.
std::string TestProlog() {
  return R"PS(%!PS-Adobe-3.0
%%Pages: 1
%%EndComments
/TPDLBASE 400 dict def TPDLBASE begin
/d {def} bind def
/G {gsave} bind def /H {grestore} bind def /T {translate} bind def /S {scale} bind def
/M {moveto} bind def /- {lineto} bind def /r- {rlineto} bind def /~ {curveto} bind def /r~ {rcurveto} bind def
/C {closepath} bind def /N {newpath} bind def /cf {currentfile} bind def /q {cleartomark} bind def
/rcl {rectclip} bind def /F {fill} bind def /O {eofill} bind def /K {stroke} bind def
/sJ {setlinejoin} bind def /sD {setdash} bind def /sW {setlinewidth} bind def /sC {setlinecap} bind def
/sM {setmiterlimit} bind def /SHOWPAGE {showpage} bind def
/RSF {4 copy 0 setlinejoin [] 0 setdash 1 setlinewidth 0 setlinecap rectfill rectstroke} bind def
/RNSF {rectfill} bind def
/RP {4 dict begin /t exch def /l exch def /b exch def /r exch def
  r t moveto l t lineto l b lineto r b lineto closepath end} bind def
/B {4 dict begin /y exch def /x exch def /h exch def /w exch def
  x y moveto w 0 rlineto 0 h rlineto w neg 0 rlineto closepath end} bind def
/BR {4 dict begin /y exch def /x exch def /h exch def /w exch def
  x y moveto w neg 0 rlineto 0 h rlineto w 0 rlineto closepath end} bind def
/elps {4 dict begin /cy exch def /cx exch def /h exch def /w exch def
  matrix currentmatrix cx cy translate w 2 div h 2 div scale 1 0 moveto 0 0 1 0 360 arc closepath setmatrix end} bind def
/arcpath {6 dict begin /cy exch def /cx exch def /h exch def /w exch def /a2 exch def /a1 exch def
  matrix currentmatrix cx cy translate w 2 div h 2 div scale} bind def
/ARC {arcpath a1 cos a1 sin moveto 0 0 1 a1 a2 arc setmatrix end} bind def
/CHORD {arcpath a1 cos a1 sin moveto 0 0 1 a1 a2 arc closepath setmatrix end} bind def
/PIE {arcpath 0 0 moveto 0 0 1 a1 a2 arc closepath setmatrix end} bind def
/SCG {/DeviceGray setcolorspace} bind def /SCR {/DeviceRGB setcolorspace} bind def
/SGI {/ixs exch def /ixh exch def [/Indexed /DeviceGray ixh ixs] setcolorspace} bind def
/SCI {/ixs exch def /ixh exch def [/Indexed /DeviceRGB ixh ixs] setcolorspace} bind def
/imgsrc {/a85 exch def currentfile a85 {/ASCII85Decode filter} if} bind def
/iDP {6 dict begin /h exch def /w exch def /bpc exch def /dec exch def imgsrc /RunLengthDecode filter /src exch def
  << /ImageType 1 /Width w /Height h /BitsPerComponent bpc /Decode dec /ImageMatrix [w 0 0 h neg 0 h]
     /DataSource src >> image end} bind def
/IDP {6 dict begin /h exch def /w exch def /bpc exch def /dec exch def imgsrc /RunLengthDecode filter /src exch def
  << /ImageType 1 /Width w /Height h /BitsPerComponent 1 /Decode dec /ImageMatrix [w 0 0 h neg 0 h]
     /DataSource src >> imagemask end} bind def
/jDP {6 dict begin /h exch def /w exch def /bpc exch def /dec exch def imgsrc /DCTDecode filter /src exch def
  << /ImageType 1 /Width w /Height h /BitsPerComponent bpc /Decode dec /ImageMatrix [w 0 0 h 0 0]
     /DataSource src >> image end} bind def
/hatch {8 dict begin /y exch def /x exch def 0.5 setlinewidth} bind def
/HH {hatch 0 4 moveto 8 4 lineto stroke end} bind def
/VH {hatch 4 0 moveto 4 8 lineto stroke end} bind def
/FH {hatch 0 0 moveto 8 8 lineto stroke end} bind def
/BH {hatch 0 8 moveto 8 0 lineto stroke end} bind def
/CH {hatch 0 4 moveto 8 4 lineto 4 0 moveto 4 8 lineto stroke end} bind def
/DH {hatch 0 0 moveto 8 8 lineto 0 8 moveto 8 0 lineto stroke end} bind def
/CP {7 dict begin /sc exch 116 eq def /sy exch def /sx exch def /pt exch def /ch exch def /cw exch def
  << /PatternType 1 /PaintType pt /TilingType 1 /BBox [0 0 cw ch] /XStep cw /YStep ch
     /PaintProc {pop PatProc} >> sc {matrix sx sy scale} {matrix} ifelse makepattern
  end userdict exch /ImagePattern exch put} bind def
/t true def /f false def
/setpattern {dup /PaintType get 2 eq currentcolorspace 0 get /Pattern ne and
  {[/Pattern /DeviceGray] setcolorspace} if setpattern} bind def
/SF3 {findfont exch makefont setfont} bind def
/LATENC {ISOLatin1Encoding} bind def
/reencode {findfont dup length dict begin {1 index /FID ne {def} {pop pop} ifelse} forall
  /Encoding 3 -1 roll def currentdict end definefont pop} bind def
/FD3 {12 dict begin /FontType 3 def /FontMatrix [1 0 0 1 0 0] def /FontBBox [0 0 1 1] def
  /Encoding 256 array def 0 1 255 {Encoding exch /.notdef put} for /Glyphs 256 dict def
  /BuildChar {exch begin Glyphs exch 2 copy known {get} {pop pop null} ifelse dup null eq {pop 0 0 setcharwidth}
    {12 dict begin dup length 9 gt {dup 9 get} {()} ifelse /bm exch def 0 9 getinterval aload pop
     /oy exch def /ox exch def /bh exch def /bw exch def /ury exch def /urx exch def /lly exch def /llx exch def
     /aw exch def aw 0 llx lly urx ury setcachedevice bw 0 gt bh 0 gt and bm length 0 gt and
     {gsave llx lly translate urx llx sub ury lly sub scale bw bh true [bw 0 0 bh neg 0 bh] bm imagemask grestore}
     if end} ifelse end} def
  currentdict end definefont pop} bind def
/BC3 {findfont begin} bind def /EC3 {end} bind def
/AC3 {exch Glyphs 3 1 roll put} bind def
/ND3 {pop} bind def
/AR42 {256 array 0 1 255 {1 index exch /.notdef put} for} bind def
/FD42 {/FDname exch def /FDenc exch def 4 array astore /FDbbox exch def
  12 dict begin /FontType 42 def /FontMatrix [1 0 0 1 0 0] def /FontName FDname def /Encoding FDenc def
  /FontBBox FDbbox def /PaintType 0 def /CharStrings 512 dict dup /.notdef 0 put def /sfnts} bind def
/GS42 {pop} bind def
/GD42 {sfnts 0 get exch (glyx) putinterval sfnts 0 get exch (locx) putinterval /GlyphDirectory 512 dict def} bind def
/ED42 {currentdict end dup /FontName get exch definefont pop} bind def
/AC42 {findfont /GlyphDirectory get 3 1 roll put pop pop} bind def
/RC42 {findfont 4 dict begin /fn exch def /c exch def /g exch def 12 string cvs (G) exch concatstrings cvn /k exch def
  fn /Encoding get c k put fn /CharStrings get k g put end} bind def
/NFD42 {findfont dup length 1 add dict begin {1 index /FID ne {def} {pop pop} ifelse} forall
  /Encoding 256 array def 0 1 255 {Encoding exch /.notdef put} for currentdict end definefont pop} bind def
/uf {undefinefont} bind def
/concatstrings {exch dup length 2 index length add string dup dup 4 2 roll copy length 4 -1 roll putinterval}
  bind def
%%EndProlog
%%Page: 1 1
)PS";
}

// Writes the program to a file, runs gs on it through the shell and collects everything it prints.
// The status stays -1 when the pipe can't be opened; a shell that doesn't find gs gives its own
// exit status, 127.
GsResult RunGhostscript(const std::string& program, const std::string& extraArgs) {
  GsResult r;
  const std::filesystem::path dir = zv::fs::Root() / "gs";
  std::filesystem::create_directories(dir);
  static int n = 0;
  // The process id keeps test programs that run side by side apart, and the counter keeps the
  // calls of one process apart: process 4711 writes page4711_0.ps, then page4711_1.ps.
  const std::filesystem::path in = dir / ("page" + std::to_string(::getpid()) + "_" + std::to_string(n++) + ".ps");
  {
    // The inner block closes the stream, so the whole program is on disk before gs opens the file.
    std::ofstream out(in, std::ios::binary);
    out << program;
  }
  // extraArgs goes in unquoted so that the shell splits it into separate options; only the input
  // path is quoted. -dBATCH and -dNOPAUSE make gs exit after the file instead of waiting for
  // input, and 2>&1 brings error output into the same pipe.
  const std::string cmd = "gs -dSAFER -dBATCH -dNOPAUSE -q -sPAPERSIZE=a4 " +
                          (extraArgs.empty() ? std::string("-sDEVICE=nullpage") : extraArgs) + " '" +
                          in.string() + "' 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  // The pipe is read to its end before pclose, which waits for the child; a child with a full pipe
  // and no reader would not finish.
  size_t got;
  while ((got = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), got);
  const int status = ::pclose(p);
  // A child ended by a signal has no exit code and is reported as -1, the same value as a run that
  // never started.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Every refusal returns an empty Raster, so w == 0 is the test for failure. Comment lines are
// skipped only between the magic and the width.
Raster ReadPnm(const std::filesystem::path& file) {
  Raster r;
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int maxv = 0;
  in >> magic;
  while (in >> std::ws && in.peek() == '#') in.ignore(1 << 16, '\n');
  in >> r.w >> r.h >> maxv;
  // Exactly one whitespace byte separates the header from the samples. Skipping all whitespace
  // here would also swallow leading samples with values such as 10 or 32.
  in.get();
  r.channels = magic == "P5" ? 1 : magic == "P6" ? 3 : 0;
  // A maximum of 255 means one byte a sample, which the size below and Raster::At both rely on.
  if (r.channels == 0 || r.w <= 0 || r.h <= 0 || maxv != 255) return Raster{};
  // The factors are widened first so that the product is formed in size_t. A colour page of 10 by
  // 4 pixels takes 10 * 4 * 3 = 120 bytes.
  r.px.resize(static_cast<size_t>(r.w) * static_cast<size_t>(r.h) * static_cast<size_t>(r.channels));
  in.read(reinterpret_cast<char*>(r.px.data()), static_cast<std::streamsize>(r.px.size()));
  // A file shorter than its header promises sets the fail state, so a page cut off halfway is
  // refused rather than padded with zeros.
  if (!in) return Raster{};
  return r;
}

// The folder is not created here and has to exist. pErrors must not be null; it ends up empty when
// the first run printed nothing and returned 0.
Raster RenderPage(const std::string& program, const std::filesystem::path& folder, const std::string& name,
                  const std::string& args, bool bColor, int nDpi, std::string* pErrors) {
  // The page read back is made in this process's own folder: copies of the
  // program run side by side share the review folder.
  const std::filesystem::path raw =
      zv::fs::Root() / "gs" / (name + "_" + std::to_string(::getpid()) + (bColor ? ".ppm" : ".pgm"));
  std::filesystem::create_directories(raw.parent_path());
  const std::filesystem::path png = folder / (name + ".png");
  std::ofstream(folder / (name + ".ps"), std::ios::binary) << program;
  // One alpha bit switches smoothing off for text and graphics, so edges stay hard and two
  // renderings can be compared pixel by pixel.
  const std::string common = args + " -r" + std::to_string(nDpi) + " -dTextAlphaBits=1 -dGraphicsAlphaBits=1";
  // ppmraw and pgmraw write the binary P6 and P5 forms, the two that ReadPnm accepts.
  const GsResult r = RunGhostscript(
      program, common + (bColor ? " -sDEVICE=ppmraw" : " -sDEVICE=pgmraw") + " -sOutputFile=" + raw.string());
  *pErrors = r.output + (r.status ? "\nstatus " + std::to_string(r.status) : "");
  // The result of this run is dropped: the PNG is only for viewing, and the errors reported are
  // those of the first run.
  RunGhostscript(program, common + (bColor ? " -sDEVICE=png16m" : " -sDEVICE=pnggray") + " -sOutputFile=" + png.string());
  // If gs produced no page the file is missing, ReadPnm returns an empty Raster, and the remove
  // below has nothing to do.
  Raster page = ReadPnm(raw);
  std::filesystem::remove(raw);
  return page;
}

// Width and channels come from a, and coordinates are not checked, so b must match a and y1 may
// not exceed the height. The limit is strict: with 64 levels a difference of 64 is not counted and
// 65 is. An empty row range gives 0.
long CountDiffering(const Raster& a, const Raster& b, int y0, int y1, int nLevels) {
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < a.w; ++x) n += a.Difference(b, x, y) > nLevels;
  return n;
}

}  // namespace pstesting
