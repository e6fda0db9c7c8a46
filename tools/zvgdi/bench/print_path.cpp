// The print path side by side with Ghostscript: a text document printed
// through the whole path (the engine, the driver, the spooler) at 600 dpi on
// A4, against Ghostscript converting the PostScript output of the same
// document on the PostScript-compatible demo printer.
//
// The session is driven directly with a page source of the benchmark's own:
// 66 lines a page in Liberation Serif (TrueType), 10 pt at the DC's
// resolution (83 dots an em at 600 dpi), a margin of one em, and a line
// pitch that spreads the 66 lines over the printable height less the
// margins: on A4 at 600 dpi (6402 - 2 * 83) / 66 = 94 dots on the PCL XL
// and raster printers, (6816 - 2 * 83) / 66 = 100 dots on the PostScript
// one, whose printable area is taller. Each line is of prose-like words, at
// most 78 columns. The resolution (custom quality at
// 600 dpi) and the paper (A4, printed at its size) are set through the
// driver's settings object on the printer's default DEVMODE, as the print
// command does; a job of another page count than asked for is an error.
//
//   BM_VectorPclXl  the PCL XL demo printer, against gs -sDEVICE=pxlmono -r600.
//                   Targets: ours at most half of gs's time a page, and no
//                   more bytes a page.
//   BM_RasterPclXl  the raster demo printer in monochrome (grey pages: erase,
//                   render, halftone, compress, emit), against gs
//                   -sDEVICE=ljet4 -r600. Target: at most 80 ms a page;
//                   the goal: ljet4's time and bytes a page (time_ratio and
//                   bytes_ratio at most 1).
//   BM_RasterPclXlLj5mono  the same pages against gs -sDEVICE=lj5mono -r600
//                   (raster PCL XL from Ghostscript).
//   BM_VectorPclXlFlat
//                   ours alone on the PCL XL demo printer at 1, 50 and 1000
//                   pages: the cost a page at 50 and at 1000 pages and their
//                   ratio (target about 1: a page costs the same however
//                   long the job). The smoke run uses 6 and 60 pages.
//   BM_RasterPclXlColour  the raster demo printer in colour (24-bit pages, the
//                   bands as colour images), against gs -sDEVICE=cljet5c
//                   -r600. Target: time_ratio and bytes_ratio at most 1.
//                   Should Ghostscript refuse 600 dpi for the device, it
//                   runs at 300 dpi and its time and bytes are scaled by the
//                   pixel counts (x4), as the label says.
//   BM_RasterColourLetterMemory
//                   ours alone: one 600 dpi colour Letter page on the raster
//                   demo printer holding a photo-like picture over most of
//                   the page and lines of text, as the colour strips go out
//                   (encoded side by side on RasterThreads threads, the
//                   processors this process may use when unset), each run
//                   in a process of its own that printed nothing before
//                   (this program started again). Counters: peak_mb, the growth of the
//                   process's peak resident memory over the memory before
//                   the job (the modules and fonts the job loads, the page
//                   bitmap, the strips in flight and the encoders'
//                   buffers), process_peak_mb, the process's peak,
//                   page_bitmap_mb, the 24-bit bitmap of the whole sheet,
//                   and threads. Target: peak_mb at most 64.
//   BM_PostScriptText
//                   the PostScript-compatible demo printer with its TrueType
//                   faces sent as outline fonts (TrueType option 3, no
//                   printer font standing in for the face, the device taken
//                   for one of the maker's own: Type 42), against gs
//                   -sDEVICE=ps2write on our PostScript of the same
//                   document. Targets: at most 1.0x ps2write's bytes a page
//                   and at most 0.5x its time a page.
//   BM_TextPcl5e    the PCL5e demo printer, against gs -sDEVICE=ljet4 -r600 on
//                   the PostScript demo printer's job of the same document.
//                   Targets: at most half of ljet4's time a page (ratio) and
//                   no more bytes a page (bytes_ratio at most 1).
//
//   BM_VectorPcl5c  a vector page (VectorPage below: a few hundred filled,
//                   stroked, and filled and stroked paths under clips that
//                   change every few paths) on the PCL5c demo printer,
//                   against gs -sDEVICE=cljet5c on the same pages' PostScript
//                   from the PostScript demo printer, at 600 dpi (or at 300
//                   dpi scaled x4 where it refuses 600, as the label says).
//                   Targets: at most half of gs's time a page, and no more
//                   bytes a page (ratio and bytes_ratio).
//
// A benchmark whose Ghostscript device is missing (not in gs -h) is skipped
// with a message.
//
// Start-up (process state, driver load, fonts, Ghostscript's own start) is
// taken out by printing 1 and N pages: a page costs (tN - t1) / (N - 1), and
// bytes a page are (bytesN - bytes1) / (N - 1). N is 50; a smoke run (a
// --benchmark_min_time below 0.1 s, as CI runs benchmarks) prints 6 pages
// once. The time column is ours a page (manual time); targets are counters,
// never failures.
//
// Ghostscript is started with an argument vector (no shell), -dSAFER, its
// output in a temporary file. ZV_PRINT_PATH_JOBS=folder keeps our jobs'
// bytes in that folder.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "framework/worker_pool.h"
#include "gdi_host.h"
#include "print_command.h"
#include "install_step.h"
#include "platform/devmode.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_text.h"


namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLinesPerPage = 66;
constexpr char16_t kFace[] = u"Liberation Serif";
constexpr double kPoints = 10;
constexpr double kTargetRatio = 0.5;
constexpr double kTargetRasterMs = 80;
constexpr double kTargetPsBytesRatio = 1.0;
constexpr char16_t kOwnDeviceValue[] = u"UniversalMorvadeDevice";

int g_pages = 50;       // N
int g_iterations = 3;   // per benchmark

// A temporary folder of the process, removed at exit.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "zv-print-path-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};
TempDir& Dir() {
  static TempDir dir;
  return dir;
}

// The lines of page `page` (from 1): prose-like words, at most 78 columns,
// the same words for a page whatever the document's length.
std::vector<std::u16string> PageLines(int page) {
  static const char* const kWords[] = {
      "the",     "printer", "driver", "renders", "each",     "page",    "of",      "text",    "in",
      "a",       "face",    "that",   "was",     "chosen",   "for",     "clear",   "reading", "at",
      "small",   "sizes",   "while",  "lines",   "keep",     "their",   "measure", "and",     "spacing",
      "between", "words",   "stays",  "even",    "across",   "margins", "with",    "numbers", "like",
      "1987",    "42",      "3.14",   "quotes",  "\"said\"", "commas,", "periods.", "colons:", "(brackets)"};
  constexpr size_t kCount = sizeof kWords / sizeof kWords[0];
  std::vector<std::u16string> lines;
  unsigned seed = 12345u + 7919u * static_cast<unsigned>(page);
  for (int l = 1; l <= kLinesPerPage; ++l) {
    std::string line = "Page " + std::to_string(page) + " line " + std::to_string(l) + ":";
    for (;;) {
      seed = seed * 1103515245u + 12345u;
      const char* word = kWords[(seed >> 16) % kCount];
      if (line.size() + 1 + std::strlen(word) > 78) break;
      line += ' ';
      line += word;
    }
    lines.push_back(zv::Utf8ToUtf16(line));
  }
  return lines;
}

// The document: `pages` pages of 66 lines in the serif face, 10 pt at the
// DC's resolution, the lines spread over the printable height less a
// margin of one em above and below.
class SerifText : public zvgdi::PageSource {
 public:
  // The lines are made before the clock starts: making the document is not
  // printing it.
  explicit SerifText(int pages) : m_pages(pages) {
    for (int page = 1; page <= pages; ++page) m_lines.push_back(PageLines(page));
  }
  int Pages(LONG, LONG cy, LONG, LONG dpiY) override {
    m_em = std::max<LONG>(1, static_cast<LONG>(std::lround(kPoints * dpiY / 72.0)));
    m_margin = m_em;
    m_pitch = std::max<LONG>(1, (cy - 2 * m_margin) / kLinesPerPage);
    return m_pages;
  }
  void Draw(HDC hdc, int page, LONG, LONG) override {
    if (page < 1 || page > static_cast<int>(m_lines.size())) return;
    LOGFONTW lf{};
    lf.lfHeight = -m_em;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    std::copy(std::begin(kFace), std::end(kFace), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(hdc, font);
    SetBkMode(hdc, TRANSPARENT);
    LONG y = m_margin;
    for (const std::u16string& line : m_lines[static_cast<size_t>(page - 1)]) {
      ExtTextOutW(hdc, m_margin, y, 0, nullptr, line.data(), static_cast<UINT>(line.size()), nullptr);
      y += m_pitch;
    }
    SelectObject(hdc, old);
    DeleteObject(font);
  }

 private:
  int m_pages;
  std::vector<std::vector<std::u16string>> m_lines;  // by page
  LONG m_em = 1, m_margin = 0, m_pitch = 1;
};


// The vector document: on every page 300 paths (triangles, boxes and
// five-pointed polygons of 3 to 12 points) filled, stroked, or filled and
// stroked in turn, in greys and colours, the clip changing every five paths
// among no clip, one rectangle and a region of two rectangles. The same
// pages whatever the document's length.
class VectorPage : public zvgdi::PageSource {
 public:
  explicit VectorPage(int pages) : m_pages(pages) {}
  int Pages(LONG cx, LONG cy, LONG, LONG) override {
    m_cx = cx;
    m_cy = cy;
    return m_pages;
  }
  void Draw(HDC hdc, int page, LONG, LONG) override {
    static const COLORREF kColours[] = {0x000000, 0x808080, 0x2020C0, 0x20A020, 0xC02020, 0xC0C0C0};
    unsigned seed = 4099u + 31u * static_cast<unsigned>(page);
    auto next = [&seed](unsigned n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<LONG>((seed >> 16) % n);
    };
    const LONG w = std::max<LONG>(m_cx, 200), h = std::max<LONG>(m_cy, 200);
    HRGN clip = nullptr;
    for (int i = 0; i < kPathsPerPage; ++i) {
      if (i % 5 == 0) {
        SelectClipRgn(hdc, nullptr);
        if (clip) DeleteObject(clip);
        clip = nullptr;
        const LONG x0 = next(static_cast<unsigned>(w / 2)), y0 = next(static_cast<unsigned>(h / 2));
        switch ((i / 5) % 3) {
          case 1: clip = CreateRectRgn(x0, y0, x0 + w / 2, y0 + h / 2); break;
          case 2: {
            // Two rectangles side by side.
            std::vector<BYTE> data(sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
            RGNDATAHEADER head{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 2, static_cast<DWORD>(2 * sizeof(RECT)),
                               RECT{x0, y0, x0 + w / 2, y0 + h / 3}};
            const RECT rects[2] = {{x0, y0, x0 + w / 4, y0 + h / 3}, {x0 + w / 3, y0, x0 + w / 2, y0 + h / 3}};
            std::memcpy(data.data(), &head, sizeof head);
            std::memcpy(data.data() + sizeof head, rects, sizeof rects);
            clip = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
            break;
          }
          default: break;
        }
        if (clip) SelectClipRgn(hdc, clip);
      }
      const COLORREF colour = kColours[static_cast<size_t>(i) % (sizeof kColours / sizeof kColours[0])];
      HBRUSH brush = CreateSolidBrush(colour);
      HPEN pen = CreatePen(PS_SOLID, static_cast<int>(1 + next(8)), kColours[static_cast<size_t>(i + 2) % 6]);
      HGDIOBJ oldBrush = SelectObject(hdc, brush);
      HGDIOBJ oldPen = SelectObject(hdc, pen);
      const int n = 3 + static_cast<int>(next(10));
      const LONG cx = next(static_cast<unsigned>(w)), cy = next(static_cast<unsigned>(h));
      const LONG r = 20 + next(static_cast<unsigned>(std::min(w, h) / 8));
      BeginPath(hdc);
      for (int k = 0; k < n; ++k) {
        const double a = 6.283185307179586 * k / n * (n % 2 ? 2 : 1);
        const LONG x = cx + static_cast<LONG>(std::lround(r * std::cos(a))), y = cy + static_cast<LONG>(std::lround(r * std::sin(a)));
        if (k == 0) MoveToEx(hdc, x, y, nullptr);
        else LineTo(hdc, x, y);
      }
      CloseFigure(hdc);
      EndPath(hdc);
      switch (i % 3) {
        case 0: FillPath(hdc); break;
        case 1: StrokePath(hdc); break;
        default: StrokeAndFillPath(hdc); break;
      }
      SelectObject(hdc, oldBrush);
      SelectObject(hdc, oldPen);
      DeleteObject(brush);
      DeleteObject(pen);
    }
    SelectClipRgn(hdc, nullptr);
    if (clip) DeleteObject(clip);
  }

 private:
  static constexpr int kPathsPerPage = 300;
  int m_pages;
  LONG m_cx = 0, m_cy = 0;
};

// One print: seconds taken, the spooled job's bytes and pages; false with
// the reason.
struct Printed {
  double seconds = 0;
  long faults = 0;  // the process's minor page faults during the session
  long long bytes = 0;
  int pages = 0;
};
// A photo-like page: a 24-bit picture of smooth shades under fine grain
// stretched over the top three quarters of the printable area, and lines of
// text below it. The same page whatever the document's length.
class PhotoPage : public zvgdi::PageSource {
 public:
  explicit PhotoPage(int pages) : m_pages(pages) {
    constexpr LONG kW = 640, kH = 480;
    m_info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    m_info.bmiHeader.biWidth = kW;
    m_info.bmiHeader.biHeight = kH;
    m_info.bmiHeader.biPlanes = 1;
    m_info.bmiHeader.biBitCount = 24;
    m_info.bmiHeader.biCompression = BI_RGB;
    const size_t stride = (static_cast<size_t>(kW) * 3 + 3) & ~size_t{3};
    m_bits.assign(stride * kH, 0);
    unsigned grain = 2463534242u;
    for (LONG y = 0; y < kH; ++y)
      for (LONG x = 0; x < kW; ++x) {
        grain ^= grain << 13;
        grain ^= grain >> 17;
        grain ^= grain << 5;
        const int g = static_cast<int>(grain & 31) - 16;
        unsigned char* px = m_bits.data() + static_cast<size_t>(y) * stride + 3 * static_cast<size_t>(x);
        px[0] = static_cast<unsigned char>(std::clamp(40 + x * 200 / kW + g, 0, 255));
        px[1] = static_cast<unsigned char>(std::clamp(30 + y * 200 / kH + g, 0, 255));
        px[2] = static_cast<unsigned char>(std::clamp(220 - (x + y) * 180 / (kW + kH) + g, 0, 255));
      }
  }
  int Pages(LONG cx, LONG cy, LONG, LONG dpiY) override {
    m_cx = cx;
    m_cy = cy;
    m_em = std::max<LONG>(1, static_cast<LONG>(std::lround(kPoints * dpiY / 72.0)));
    return m_pages;
  }
  void Draw(HDC hdc, int page, LONG, LONG) override {
    const LONG photoRows = m_cy * 3 / 4;
    if (!StretchDIBits(hdc, m_em, m_em, m_cx - 2 * m_em, photoRows - m_em, 0, 0, m_info.bmiHeader.biWidth,
                       m_info.bmiHeader.biHeight, m_bits.data(), &m_info, DIB_RGB_COLORS, SRCCOPY))
      Fail("the picture could not be drawn");
    LOGFONTW lf{};
    lf.lfHeight = -m_em;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    std::copy(std::begin(kFace), std::end(kFace), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(hdc, font);
    SetBkMode(hdc, TRANSPARENT);
    LONG y = photoRows + m_em;
    for (const std::u16string& line : PageLines(page)) {
      if (y + 2 * m_em > m_cy) break;
      ExtTextOutW(hdc, m_em, y, 0, nullptr, line.data(), static_cast<UINT>(line.size()), nullptr);
      y += m_em * 3 / 2;
    }
    SelectObject(hdc, old);
    DeleteObject(font);
  }
  LONG Width() const { return m_cx; }
  LONG Height() const { return m_cy; }

 private:
  int m_pages;
  BITMAPINFO m_info{};
  std::vector<unsigned char> m_bits;
  LONG m_cx = 0, m_cy = 0, m_em = 1;
};

enum class Document { kText, kVector, kPhoto };
bool Print(const char* printer, const std::vector<unsigned char>& devmode, int pages, Printed* pPrinted,
           std::string* pError, std::vector<BYTE>* pJob = nullptr, Document doc = Document::kText) {
  SerifText text(doc == Document::kText ? pages : 0);
  VectorPage vector(pages);
  std::optional<PhotoPage> photo;
  if (doc == Document::kPhoto) photo.emplace(pages);
  zvgdi::SessionOptions options;
  options.printer = printer;
  options.devmode = devmode;
  options.documentName = "print path benchmark";
  options.pageSource = doc == Document::kText    ? static_cast<zvgdi::PageSource*>(&text)
                       : doc == Document::kPhoto ? static_cast<zvgdi::PageSource*>(&*photo)
                                                 : &vector;
  // As the print command runs a job: no drawing report, which nobody reads
  // here and which grows with the job.
  options.reportDrawing = false;
  zvgdi::SessionReport report;
  std::ostringstream out, err;
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const Clock::time_point start = Clock::now();
  const bool ok = zvgdi::RunSession(options, &report, out, err);
  getrusage(RUSAGE_SELF, &after);
  pPrinted->faults = after.ru_minflt - before.ru_minflt;
  // The job is complete when the session ends; reading it back is the
  // benchmark's own work, as Ghostscript's output is not read back either.
  pPrinted->seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<BYTE> bytes;
  if (ok && report.jobIds.size() == 1) bytes = zv::spooler::ReadJobBytes(static_cast<DWORD>(report.jobIds[0]));
  if (!ok || report.jobIds.size() != 1) {
    *pError = std::string("the session on ") + printer + " failed: " + err.str();
    return false;
  }
  if (bytes.empty()) {
    *pError = std::string("the job on ") + printer + " holds no bytes";
    return false;
  }
  pPrinted->pages = report.pagesSent;
  pPrinted->bytes = static_cast<long long>(bytes.size());
  // ZV_PRINT_PATH_JOBS=folder keeps each job's bytes there (the printer's
  // name and the page count name the file), to compare two builds' output.
  if (const char* pFolder = std::getenv("ZV_PRINT_PATH_JOBS"); pFolder && *pFolder) {
    const fs::path file = fs::path(pFolder) / (std::string(printer) + "-" + std::to_string(pages) + ".job");
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f) {
      *pError = "the job's bytes could not be written to " + file.string();
      return false;
    }
  }
  if (pJob) *pJob = std::move(bytes);
  return true;
}

// The prepared state: the demo printers (the raster one in monochrome),
// their DEVMODEs at 600 dpi on A4, and the PostScript output of the
// document at 1 and N pages.
struct Prepared {
  std::string error;  // empty when ready
  std::vector<unsigned char> pclXl, raster, rasterColour, rasterColourLetter, psOutline, pcl5c, pcl5e;  // DEVMODEs
  fs::path ps[2], psOutlineText[2], psVector[2];
};

// The PostScript demo printer's own-device value (the universal driver
// sends outline fonts only to one of the maker's own devices): set for the
// run, put back as it was when the benchmarks end.
bool SetOwnDevice(const DWORD* pValue) {
  HANDLE h = nullptr;
  const std::u16string name = zv::Utf8ToUtf16(zvhost::kDemoPrinterPostScript);
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name.c_str(), &h, &full)) return false;
  const DWORD rc = pValue ? SetPrinterDataW(h, kOwnDeviceValue, REG_DWORD, reinterpret_cast<const BYTE*>(pValue), 4)
                          : DeletePrinterDataW(h, kOwnDeviceValue);
  ClosePrinter(h);
  return rc == ERROR_SUCCESS || (!pValue && rc == ERROR_FILE_NOT_FOUND);
}
struct OwnDevice {
  bool bHad = false, bSet = false;
  DWORD value = 0;
  bool Set() {
    HANDLE h = nullptr;
    const std::u16string name = zv::Utf8ToUtf16(zvhost::kDemoPrinterPostScript);
    if (OpenPrinterW(name.c_str(), &h, nullptr)) {
      DWORD type = 0, cb = 0;
      bHad = GetPrinterDataW(h, kOwnDeviceValue, &type, reinterpret_cast<BYTE*>(&value), sizeof value, &cb) ==
                 ERROR_SUCCESS &&
             cb == sizeof value;
      ClosePrinter(h);
    }
    const DWORD one = 1;
    return bSet = SetOwnDevice(&one);
  }
  void Restore() {
    if (bSet) SetOwnDevice(bHad ? &value : nullptr);
    bSet = false;
  }
};
OwnDevice& TheOwnDevice() {
  static OwnDevice own;
  return own;
}

// Prints the document at 1 and N pages and writes the PostScript parts of
// the two jobs to the files; false with the reason.
bool WritePostScript(const std::vector<unsigned char>& devmode, const char* pszTag, fs::path* pFiles,
                     std::string* pError, Document doc = Document::kText) {
  const int counts[2] = {1, g_pages};
  for (int i = 0; i < 2; ++i) {
    const fs::path job = Dir().path / (pszTag + std::to_string(counts[i]) + ".prn");
    pFiles[i] = Dir().path / (pszTag + std::to_string(counts[i]) + ".ps");
    Printed printed;
    std::vector<BYTE> bytes;
    if (!Print(zvhost::kDemoPrinterPostScript, devmode, counts[i], &printed, pError, &bytes, doc)) return false;
    if (printed.pages != counts[i]) {
      *pError = "the PostScript job has " + std::to_string(printed.pages) + " pages, not " + std::to_string(counts[i]);
      return false;
    }
    std::ofstream(job, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ostringstream wout, werr;
    if (zvgdi::WritePostScriptPart(job.string(), pFiles[i].string(), wout, werr) != 0) {
      *pError = "no PostScript part: " + werr.str();
      return false;
    }
  }
  return true;
}
const Prepared& Prepare() {
  static const Prepared prepared = [] {
    Prepared p;
    if (Dir().path.empty()) {
      p.error = "no temporary folder";
      return p;
    }
    std::ostringstream out, err;
    if (zvhost::Run({"demo"}, out, err) != 0 ||
        zvhost::Run({"add-printer", zvhost::kDemoPrinterRaster, "--port", "FILE:", "--raster"}, out, err) != 0 ||
        zvhost::Run({"settings", zvhost::kDemoPrinterRaster, "set", "color-mode", "0", "save"}, out, err) != 0) {
      p.error = "the demo printers cannot be installed: " + err.str();
      return p;
    }
    // The printer's default DEVMODE at 600 dpi (custom quality at the
    // model's 600 dpi, without smoothing or toner saving) on A4 printed at
    // its size, made as the print command makes it; empty with the reason.
    auto devMode600A4 = [&p](const char* printer, bool bAskResolution = true) {
      std::vector<unsigned char> devmode;
      bool bUsage = false;
      std::ostringstream log;
      std::vector<std::string> settings = {"media=A4"};
      if (bAskResolution) settings.insert(settings.begin(), "printer-resolution=600dpi");
      if (!zvgdi::MakeJobDevMode(printer, settings, &devmode, &bUsage, log))
        p.error = std::string("the settings of ") + printer + " cannot be made: " + log.str();
      return devmode;
    };
    const std::vector<unsigned char> ps = devMode600A4(zvhost::kDemoPrinterPostScript);
    if (ps.empty()) return p;
    p.pclXl = devMode600A4(zvhost::kDemoPrinterPclXl);
    if (p.pclXl.empty()) return p;
    // The PCL5 languages offer no custom quality: the PCL5e printer's own
    // resolution on A4, which must be 600 dpi.
    {
      bool bUsage = false;
      std::ostringstream log;
      if (!zvgdi::MakeJobDevMode(zvhost::kDemoPrinterPcl5e, {"media=A4"}, &p.pcl5e, &bUsage, log)) {
        p.error = std::string("the settings of ") + zvhost::kDemoPrinterPcl5e + " cannot be made: " + log.str();
        return p;
      }
      const auto* pDm = reinterpret_cast<const DEVMODEW*>(p.pcl5e.data());
      if (p.pcl5e.size() < sizeof(DEVMODEW) || pDm->dmPrintQuality != 600) {
        p.error = std::string(zvhost::kDemoPrinterPcl5e) + " does not print at 600 dpi";
        return p;
      }
    }
    // The raster printer's settings in colour first, then in monochrome
    // (which stays its default).
    p.rasterColour = devMode600A4(zvhost::kDemoPrinterRaster);
    if (p.rasterColour.empty()) return p;
    {
      bool bUsage = false;
      std::ostringstream log;
      if (!zvgdi::MakeJobDevMode(zvhost::kDemoPrinterRaster, {"printer-resolution=600dpi", "media=Letter"},
                                 &p.rasterColourLetter, &bUsage, log)) {
        p.error = std::string("the Letter settings of ") + zvhost::kDemoPrinterRaster + " cannot be made: " + log.str();
        return p;
      }
    }
    if (zvhost::Run({"settings", zvhost::kDemoPrinterRaster, "set", "color-mode", "2", "save"}, out, err) != 0) {
      p.error = "the raster demo printer cannot be set to monochrome: " + err.str();
      return p;
    }
    p.raster = devMode600A4(zvhost::kDemoPrinterRaster);
    if (p.raster.empty()) return p;
    // The PostScript output of the same document, for Ghostscript.
    if (!WritePostScript(ps, "text", p.ps, &p.error)) return p;
    // The vector pages on the PCL5c demo printer, and their PostScript.
    // The PCL5c model offers no quality setting: its own 600 dpi.
    p.pcl5c = devMode600A4(zvhost::kDemoPrinterPcl5c, false);
    if (p.pcl5c.empty()) return p;
    if (reinterpret_cast<const DEVMODEW*>(p.pcl5c.data())->dmPrintQuality != 600) {
      p.error = "the PCL5c demo printer does not print at 600 dpi";
      return p;
    }
    if (!WritePostScript(ps, "vector", p.psVector, &p.error, Document::kVector)) return p;
    // The same with the faces sent as outline fonts.
    if (!TheOwnDevice().Set()) {
      p.error = "the own-device value of the PostScript demo printer cannot be set";
      return p;
    }
    p.psOutline = ps;
    reinterpret_cast<DEVMODEW*>(p.psOutline.data())->dmTTOption = 3;
    if (!WritePostScript(p.psOutline, "outline", p.psOutlineText, &p.error)) return p;
    return p;
  }();
  return prepared;
}

// Ghostscript on a PostScript file: seconds taken and the output's bytes.
bool Ghostscript(const char* device, const fs::path& ps, Printed* pPrinted, std::string* pError, int dpi = 600) {
  const fs::path output = Dir().path / (std::string("gs-") + device + ".out");
  const fs::path log = Dir().path / "gs.log";
  const std::vector<std::string> argv = {"gs",  "-dSAFER",        "-dBATCH", "-dNOPAUSE",
                                         "-q",  std::string("-sDEVICE=") + device,
                                         "-r" + std::to_string(dpi), "-sOutputFile=" + output.string(), "-f", ps.string()};
  const Clock::time_point start = Clock::now();
  const int rc = zvgdi::RunProgram(argv, log.string());
  pPrinted->seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (rc != 0) {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    *pError = std::string("Ghostscript (") + device + ") " +
              (rc < 0 ? "could not be started" : "failed (exit " + std::to_string(rc) + "): " + text);
    return false;
  }
  std::error_code ec;
  pPrinted->bytes = static_cast<long long>(fs::file_size(output, ec));
  fs::remove(output, ec);
  return true;
}

// Whether Ghostscript lists the device among its devices (gs -h).
bool GhostscriptHasDevice(const char* device) {
  const fs::path log = Dir().path / "gs-devices.log";
  if (zvgdi::RunProgram({"gs", "-h"}, log.string()) != 0) return false;
  std::ifstream in(log);
  std::string word;
  bool bDevices = false;
  while (in >> word) {
    if (word == "devices:") bDevices = true;
    else if (bDevices && word == device) return true;
    else if (bDevices && word.back() == ':') bDevices = false;  // the next heading
  }
  return false;
}

// Sums of the 1-page and N-page runs over the iterations.
struct Totals {
  double seconds[2] = {0, 0};
  long long bytes[2] = {0, 0};
  void Add(int i, const Printed& p) {
    seconds[i] += p.seconds;
    bytes[i] = p.bytes;
  }
  double MsPerPage(int iterations) const {
    return std::max(0.0, (seconds[1] - seconds[0]) / iterations) * 1000.0 / (g_pages - 1);
  }
  double BytesPerPage() const { return static_cast<double>(bytes[1] - bytes[0]) / (g_pages - 1); }
};

enum class Path { kVector, kRaster, kRasterColour, kPostScript, kVectorPcl5c, kPcl5eText };

void RunPath(benchmark::State& state, const char* printer, const char* gsDevice, Path path) {
  const Prepared& p = Prepare();
  const bool bRaster = path == Path::kRaster || path == Path::kRasterColour;
  const std::vector<unsigned char>& devmode = path == Path::kRaster         ? p.raster
                                              : path == Path::kRasterColour ? p.rasterColour
                                              : path == Path::kPostScript   ? p.psOutline
                                              : path == Path::kVectorPcl5c  ? p.pcl5c
                                              : path == Path::kPcl5eText    ? p.pcl5e
                                                                            : p.pclXl;
  const fs::path* pGsInput = path == Path::kPostScript ? p.psOutlineText : path == Path::kVectorPcl5c ? p.psVector : p.ps;
  const Document doc = path == Path::kVectorPcl5c ? Document::kVector : Document::kText;
  if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
  if (!GhostscriptHasDevice(gsDevice)) {
    const std::string message = std::string("Ghostscript has no ") + gsDevice + " device";
    return state.SkipWithError(message.c_str());
  }
  Totals ours, gs;
  int iterations = 0;
  // Ghostscript's resolution: 600 dpi, or 300 dpi (its time and bytes then
  // scaled by the pixel counts) for a device that refuses 600.
  int gsDpi = 600;
  double gsScale = 1;
  std::string error;
  for (auto _ : state) {
    double oursIteration[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      Printed printed;
      const int expected = i ? g_pages : 1;
      if (!Print(printer, devmode, expected, &printed, &error, nullptr, doc)) return state.SkipWithError(error.c_str());
      if (printed.pages != expected) {
        error = "the job has " + std::to_string(printed.pages) + " pages, not " + std::to_string(expected);
        return state.SkipWithError(error.c_str());
      }
      ours.Add(i, printed);
      oursIteration[i] = printed.seconds;
      if (!Ghostscript(gsDevice, pGsInput[i], &printed, &error, gsDpi)) {
        if (gsDpi != 600 || !Ghostscript(gsDevice, pGsInput[i], &printed, &error, 300))
          return state.SkipWithError(error.c_str());
        gsDpi = 300;
        gsScale = 4;  // (600 / 300)^2 pixels
      }
      printed.seconds *= gsScale;
      printed.bytes = static_cast<long long>(static_cast<double>(printed.bytes) * gsScale);
      gs.Add(i, printed);
    }
    state.SetIterationTime(std::max(0.0, (oursIteration[1] - oursIteration[0]) / (g_pages - 1)));
    ++iterations;
  }
  if (iterations == 0) return;
  const double oursMs = ours.MsPerPage(iterations), gsMs = gs.MsPerPage(iterations);
  state.counters["ours_ms_per_page"] = oursMs;
  state.counters["gs_ms_per_page"] = gsMs;
  state.counters["pages"] = g_pages;
  if (bRaster) {
    if (path == Path::kRaster) state.counters["target_ms_per_page"] = kTargetRasterMs;
    state.counters["time_ratio"] = gsMs > 0 ? oursMs / gsMs : 0;
    state.counters["bytes_ratio"] = gs.BytesPerPage() > 0 ? ours.BytesPerPage() / gs.BytesPerPage() : 0;
  } else {
    state.counters["ratio"] = gsMs > 0 ? oursMs / gsMs : 0;
    state.counters["target_ratio"] = kTargetRatio;
  }
  state.counters["ours_bytes_per_page"] = ours.BytesPerPage();
  state.counters["gs_bytes_per_page"] = gs.BytesPerPage();
  if (path == Path::kVectorPcl5c || path == Path::kPcl5eText) {
    state.counters["bytes_ratio"] = gs.BytesPerPage() > 0 ? ours.BytesPerPage() / gs.BytesPerPage() : 0;
    state.counters["target_bytes_ratio"] = 1.0;
  }
  if (path == Path::kPostScript) {
    state.counters["bytes_ratio"] = gs.BytesPerPage() > 0 ? ours.BytesPerPage() / gs.BytesPerPage() : 0;
    state.counters["target_bytes_ratio"] = kTargetPsBytesRatio;
  }
  state.SetLabel(std::string("gs ") + gsDevice + (gsDpi != 600 ? " at 300 dpi, scaled x4" : ""));
}

void BM_VectorPclXl(benchmark::State& state) { RunPath(state, zvhost::kDemoPrinterPclXl, "pxlmono", Path::kVector); }
void BM_RasterPclXl(benchmark::State& state) { RunPath(state, zvhost::kDemoPrinterRaster, "ljet4", Path::kRaster); }
void BM_RasterPclXlLj5mono(benchmark::State& state) {
  RunPath(state, zvhost::kDemoPrinterRaster, "lj5mono", Path::kRaster);
}
void BM_RasterPclXlColour(benchmark::State& state) {
  RunPath(state, zvhost::kDemoPrinterRaster, "cljet5c", Path::kRasterColour);
}
void BM_VectorPcl5c(benchmark::State& state) {
  RunPath(state, zvhost::kDemoPrinterPcl5c, "cljet5c", Path::kVectorPcl5c);
}
void BM_PostScriptText(benchmark::State& state) {
  RunPath(state, zvhost::kDemoPrinterPostScript, "ps2write", Path::kPostScript);
}
void BM_TextPcl5e(benchmark::State& state) { RunPath(state, zvhost::kDemoPrinterPcl5e, "ljet4", Path::kPcl5eText); }

// Ours alone at 1, 50 and 1000 pages: the cost a page of the short and the
// long job, (tN - t1) / (N - 1), the median over the iterations, and long /
// short; the same for the page faults of the session, which should not grow
// with the job either.
int g_shortPages = 50, g_longPages = 1000;
int g_flatIterations = 5;
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
// The process's resident memory now (VmRSS) or its peak (VmHWM) in KB, -1
// when /proc does not tell.
long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0) return std::strtol(line.c_str() + n, nullptr, 10);
  return -1;
}

constexpr double kTargetPeakMb = 64;
constexpr char kPageMemoryChild[] = "--page-memory-child";

// The child's part: one photo page on the raster printer with the DEVMODE
// of the file, in a process that printed nothing before; writes the
// resident memory before the page (KB), the peak while it printed (KB) and
// its seconds to the output file. 0 when the page printed.
int PageMemoryChild(const char* devmodeFile, const char* outFile) {
  std::ifstream in(devmodeFile, std::ios::binary);
  const std::vector<unsigned char> devmode((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (devmode.size() < sizeof(DEVMODEW)) return 2;
  // The printer as the benchmark set it up, in this process's spooler.
  std::ostringstream out, err;
  if (zvhost::Run({"demo"}, out, err) != 0 ||
      zvhost::Run({"add-printer", zvhost::kDemoPrinterRaster, "--port", "FILE:", "--raster"}, out, err) != 0 ||
      zvhost::Run({"settings", zvhost::kDemoPrinterRaster, "set", "color-mode", "0", "save"}, out, err) != 0) {
    std::fprintf(stderr, "the raster demo printer cannot be installed: %s\n", err.str().c_str());
    return 1;
  }
  const long before = StatusKb("VmRSS:");
  Printed printed;
  std::string error;
  if (!Print(zvhost::kDemoPrinterRaster, devmode, 1, &printed, &error, nullptr, Document::kPhoto)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const long peak = StatusKb("VmHWM:");
  std::ofstream figures(outFile, std::ios::trunc);
  figures << before << ' ' << peak << ' ' << printed.seconds << '\n';
  figures.close();
  return before > 0 && peak > 0 && figures ? 0 : 3;
}

void BM_RasterColourLetterMemory(benchmark::State& state) {
  const Prepared& p = Prepare();
  if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
  const fs::path devmodeFile = Dir().path / "letter-colour.devmode", outFile = Dir().path / "page-memory.txt",
                 log = Dir().path / "page-memory.log";
  {
    std::ofstream f(devmodeFile, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(p.rasterColourLetter.data()),
            static_cast<std::streamsize>(p.rasterColourLetter.size()));
    f.close();
    if (!f) return state.SkipWithError("the Letter DEVMODE cannot be written for the child");
  }
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return state.SkipWithError("the benchmark cannot find its own program");
  std::vector<double> grown, peaks, ms;
  for (auto _ : state) {
    if (zvgdi::RunProgram({self.string(), kPageMemoryChild, devmodeFile.string(), outFile.string()}, log.string()) != 0) {
      std::ifstream in(log);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string error = "the page-memory child failed: " + text;
      return state.SkipWithError(error.c_str());
    }
    std::ifstream in(outFile);
    long before = 0, peak = 0;
    double seconds = 0;
    if (!(in >> before >> peak >> seconds)) return state.SkipWithError("the page-memory child wrote no figures");
    grown.push_back(static_cast<double>(std::max(0L, peak - before)) / 1024.0);
    peaks.push_back(static_cast<double>(peak) / 1024.0);
    ms.push_back(seconds * 1000.0);
    state.SetIterationTime(seconds);
  }
  if (grown.empty()) return;
  const auto* pDm = reinterpret_cast<const DEVMODEW*>(p.rasterColourLetter.data());
  const double inchesW = pDm->dmPaperWidth > 0 ? pDm->dmPaperWidth / 254.0 : 8.5;
  const double inchesH = pDm->dmPaperLength > 0 ? pDm->dmPaperLength / 254.0 : 11.0;
  // The 24-bit bitmap of the whole sheet at 600 dpi, its rows padded to
  // four bytes (the printable area is a little smaller).
  const double pageMb = std::ceil(inchesW * 600 * 3 / 4) * 4 * std::ceil(inchesH * 600) / (1024.0 * 1024.0);
  state.counters["peak_mb"] = Median(grown);
  state.counters["process_peak_mb"] = Median(peaks);
  state.counters["page_bitmap_mb"] = pageMb;
  state.counters["target_peak_mb"] = kTargetPeakMb;
  state.counters["ms_per_page"] = Median(ms);
  // The threads the raster pools take: the setting, at most the processors
  // this process may run on (the page child inherits the set).
  state.counters["threads"] = CWorkerPool::Threads();
}

void BM_VectorPclXlFlat(benchmark::State& state) {
  const Prepared& p = Prepare();
  if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
  const int counts[3] = {1, g_shortPages, g_longPages};
  std::vector<double> ms[2], faults[2];
  std::string error;
  // One page first, uncounted: the printer's first session in the process
  // loads its modules and fonts, which no later job pays for.
  Printed warm;
  if (!Print(zvhost::kDemoPrinterPclXl, p.pclXl, 1, &warm, &error)) return state.SkipWithError(error.c_str());
  for (auto _ : state) {
    Printed printed[3];
    for (int i = 0; i < 3; ++i) {
      if (!Print(zvhost::kDemoPrinterPclXl, p.pclXl, counts[i], &printed[i], &error))
        return state.SkipWithError(error.c_str());
      if (printed[i].pages != counts[i]) {
        error = "the job has " + std::to_string(printed[i].pages) + " pages, not " + std::to_string(counts[i]);
        return state.SkipWithError(error.c_str());
      }
    }
    for (int i = 1; i < 3; ++i) {
      ms[i - 1].push_back(std::max(0.0, printed[i].seconds - printed[0].seconds) * 1000.0 / (counts[i] - 1));
      faults[i - 1].push_back(static_cast<double>(printed[i].faults - printed[0].faults) / (counts[i] - 1));
    }
    state.SetIterationTime(ms[1].back() / 1000.0);
  }
  if (ms[0].empty()) return;
  const double shortMs = Median(ms[0]), longMs = Median(ms[1]);
  const double shortFaults = Median(faults[0]), longFaults = Median(faults[1]);
  state.counters["ms_per_page_short"] = shortMs;
  state.counters["ms_per_page_long"] = longMs;
  state.counters["short_pages"] = counts[1];
  state.counters["long_pages"] = counts[2];
  state.counters["long_short_ratio"] = shortMs > 0 ? longMs / shortMs : 0;
  state.counters["target_ratio"] = 1.0;
  state.counters["faults_per_page_short"] = shortFaults;
  state.counters["faults_per_page_long"] = longFaults;
}

}  // namespace

int main(int argc, char** argv) {
  // The page-memory benchmark's child: one page in a fresh process.
  if (argc == 4 && std::strcmp(argv[1], kPageMemoryChild) == 0) return PageMemoryChild(argv[2], argv[3]);
  // A short --benchmark_min_time (CI's smoke run) prints fewer pages, once.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const std::string key = "--benchmark_min_time=";
    if (a.rfind(key, 0) == 0 && std::strtod(a.c_str() + key.size(), nullptr) < 0.1) {
      g_pages = 6;
      g_iterations = 1;
      g_shortPages = 6;
      g_longPages = 60;
      g_flatIterations = 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (auto [name, fn] : {std::pair{"BM_VectorPclXl", &BM_VectorPclXl}, std::pair{"BM_RasterPclXl", &BM_RasterPclXl},
                          std::pair{"BM_RasterPclXlLj5mono", &BM_RasterPclXlLj5mono},
                          std::pair{"BM_RasterPclXlColour", &BM_RasterPclXlColour},
                          std::pair{"BM_PostScriptText", &BM_PostScriptText},
                          std::pair{"BM_VectorPcl5c", &BM_VectorPcl5c},
                          std::pair{"BM_TextPcl5e", &BM_TextPcl5e}})
    benchmark::RegisterBenchmark(name, fn)->Iterations(g_iterations)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_RasterColourLetterMemory", &BM_RasterColourLetterMemory)
      ->Iterations(g_iterations)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_VectorPclXlFlat", &BM_VectorPclXlFlat)
      ->Iterations(g_flatIterations)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  TheOwnDevice().Restore();
  benchmark::Shutdown();
  return 0;
}
