// The session of zvgdi: the rendering core enabled through its exports and
// driven through its hook table, with the engine stand-in of the platform.
#include "gdi_host.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "demo_driver.h"
#include "framework/dll_cache.h"
#include "framework/escape_blocks.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "host_guard.h"
#include "host_text.h"
#include "install_step.h"
#include "print_command.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "pdl/ps_decode/ps_job_reader.h"
#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/winddi.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"

namespace zvgdi {
namespace {

constexpr char kDemoDriver[] = "Morvade Universal Driver";
// The demo printer the host prints on when none is named; the install step
// gives it its language (the PostScript-compatible one).
constexpr const char* kDemoPrinter = zvhost::kDemoPrinterPostScript;
constexpr char16_t kCoreModule[] = u"VQUC84RE.DLL";

}  // namespace

const char* DemoPrinter() { return kDemoPrinter; }

bool EnsureDemoPrinter(std::ostream& out, std::ostream& err) {
  const std::u16string name = zv::Utf8ToUtf16(kDemoPrinter);
  auto installed = [&] {
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.c_str(), &h, nullptr)) return false;
    ClosePrinter(h);
    return zvhost::IsInstallComplete(kDemoPrinter);
  };
  if (installed()) return true;
  // One install at a time: a print that finds the demo printer missing, or
  // added by another process whose install has not finished, waits for that
  // install and then uses the printer it made.
  const std::filesystem::path lockFile = zv::state::Folder() / "demo-install.lock";
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    err << "zvgdi: cannot open " << lockFile.string() << " (" << std::strerror(errno) << ").\n";
    return false;
  }
  struct Unlock {
    int fd;
    ~Unlock() { ::close(fd); }  // the lock goes with the descriptor
  } unlock{fd};
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    err << "zvgdi: cannot lock " << lockFile.string() << " (" << std::strerror(errno) << ").\n";
    return false;
  }
  if (installed()) return true;
  HANDLE h = nullptr;
  const bool exists = OpenPrinterW(name.c_str(), &h, nullptr);
  if (exists) ClosePrinter(h);
  if (!exists && !zvhost::InstallDemoDriver(kDemoDriver, ZV_DEMO_MODEL, out, err)) return false;
  // Added, or an install cut short completed as the demo install completes it.
  return zvhost::AddOrCompleteDemoPrinter(kDemoPrinter, out, err);
}

namespace {

// Whether two files hold the same bytes: same size, then compared block by
// block. False when either cannot be read.
bool SameContent(const std::filesystem::path& a, const std::filesystem::path& b) {
  const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
  if (fa < 0) return false;
  const int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
  if (fb < 0) {
    ::close(fa);
    return false;
  }
  struct stat sa {}, sb {};
  bool same = ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) &&
              sa.st_size == sb.st_size;
  std::vector<char> ba(1 << 16), bb(1 << 16);
  while (same) {
    const ssize_t na = ::read(fa, ba.data(), ba.size());
    if (na <= 0) {
      same = na == 0 && ::read(fb, bb.data(), 1) == 0;
      break;
    }
    ssize_t got = 0;
    while (got < na) {
      const ssize_t nb = ::read(fb, bb.data() + got, static_cast<size_t>(na - got));
      if (nb <= 0) break;
      got += nb;
    }
    same = got == na && std::memcmp(ba.data(), bb.data(), static_cast<size_t>(na)) == 0;
  }
  ::close(fa);
  ::close(fb);
  return same;
}

// Writes a copy of `source` as a new file of its own beside `target` (a
// name no other process uses), flushed to the disk, then renames it over
// `target` in one step: a process that has the old file mapped keeps its
// image, and none ever sees a part-written file under the target's name.
// An empty text on success, else the reason.
std::string CopyOver(const std::filesystem::path& source, const std::filesystem::path& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return "cannot read " + source.string() + ": " + std::strerror(errno);
  struct stat st {};
  if (::fstat(in, &st) != 0) {
    const int e = errno;
    ::close(in);
    return "cannot read " + source.string() + ": " + std::strerror(e);
  }
  std::string temp = target.string() + ".installing.XXXXXX";
  const int out = ::mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    return "cannot create a file in " + target.parent_path().string() + ": " + std::strerror(e);
  }
  std::string failure;
  auto fail = [&](const char* what) {
    if (failure.empty()) failure = std::string(what) + " " + temp + ": " + std::strerror(errno);
  };
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = "cannot read " + source.string() + ": " + std::strerror(errno);
      break;
    }
    if (n == 0) break;
    ssize_t done = 0;
    while (done < n) {
      const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        if (w == 0) errno = ENOSPC;
        fail("cannot write");
        break;
      }
      done += w;
    }
    if (!failure.empty()) break;
  }
  ::close(in);
  if (failure.empty() && ::fchmod(out, st.st_mode & 0777) != 0) fail("cannot set the mode of");
  if (failure.empty() && ::fsync(out) != 0) fail("cannot flush");
  if (::close(out) != 0) fail("cannot close");
  if (failure.empty() && ::rename(temp.c_str(), target.c_str()) != 0) fail("cannot rename");
  if (!failure.empty()) {
    ::unlink(temp.c_str());
    return failure;
  }
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

// The rendering core in the driver folder, installed from the built modules
// when it is missing there or its bytes differ from the built one's;
// *installed tells whether it was. Several first prints may install it at
// once: each writes a file of its own and renames it into place.
std::u16string CoreModulePath(bool* installed, std::ostream& err) {
  namespace fs = std::filesystem;
  const std::u16string target = zv::spooler::DriverDirectory() + u"\\" + kCoreModule;
  const fs::path source = zvhost::ModuleDirectory() / "VQUC84RE.DLL";
  const fs::path hostTarget = zv::fs::ToHostPath(target);
  *installed = false;
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) {
    err << "zvgdi: cannot read the built rendering core " << source << " ("
        << (ec ? ec.message() : std::string("not a file")) << ").\n";
    return {};
  }
  if (SameContent(source, hostTarget)) return target;
  const std::string reason = CopyOver(source, hostTarget);
  if (!reason.empty()) {
    err << "zvgdi: cannot copy the rendering core into the driver folder (" << reason << ").\n";
    return {};
  }
  *installed = true;
  return target;
}

// The folder of one document's page images, made when missing; empty when
// it cannot be made.
std::filesystem::path DocumentPngFolder(const SessionOptions& options, int document, std::ostream& err) {
  std::filesystem::path folder = options.pngFolder;
  if (options.documents > 1) folder /= "document-" + std::to_string(document);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    err << "zvgdi: cannot make the folder " << folder << " for the page images (" << ec.message() << ").\n";
    return {};
  }
  return std::filesystem::absolute(folder, ec);
}

void DrawPageMark(HDC hdc, LONG cx, LONG cy, int number);
int ReadPageMark(const PclXlPage& page, LONG cx, LONG cy, double scale = 1.0);

// Whether a page image holds any ink: a pixel darker than near white.
bool HasInk(const PclXlPage& page) {
  for (unsigned char c : page.rgb)
    if (c < 0xF0) return true;
  return false;
}

// The paper source, media type and size each page of a PCL XL stream names
// in its BeginPage, one line a page.
std::vector<std::string> PclXlPageMediaLines(const std::string& job) {
  std::vector<std::string> lines;
  const pxldec::Result r = pxldec::Decode(job, pxldec::Mode::kLenient);
  const std::vector<pxldec::PageSummary> pages = pxldec::Pages(r);
  size_t at = 0;
  for (const pxldec::Item& it : r.items) {
    if (it.kind != pxldec::Item::Kind::kOperator || it.op != 0x43 || at >= pages.size()) continue;  // BeginPage
    const pxldec::Attribute* type = it.Find(0x27);  // MediaType
    const pxldec::PageSummary& page = pages[at++];
    lines.push_back("  page " + std::to_string(page.index) + ": paper source " +
                    (page.source < 0 ? std::string("-") : std::to_string(page.source)) + ", media type " +
                    (type && !type->bytes.empty() ? "\"" + type->bytes + "\"" : std::string("-")) + ", size " +
                    page.media + "\n");
  }
  return lines;
}

// The pages of a document as the printer in raster mode sends them: images
// in its PCL XL stream, decoded and drawn into page bitmaps (as the print
// command's --png does), written to the folder and listed when one is given,
// and the order of the pages read from their marks (said only when every
// page carries one or no ink at all, a blank sheet, shown as 0; cx x cy is
// the printable area they were drawn on), then each page's paper source and
// media type. False when the stream does not decode or a file cannot be
// written.
bool ReportPageImages(const std::string& printer, const std::vector<BYTE>& jobBytes,
                      const std::filesystem::path& folder, LONG cx, LONG cy, SessionReport& rep, std::ostream& out,
                      std::ostream& err) {
  const std::string job(jobBytes.begin(), jobBytes.end());
  if (!HasPclXlPageImages(printer, job)) {
    if (!folder.empty())
      out << "  No page images in " << folder.string()
          << " (the printer is not in raster mode: only a raster printer's PCL XL stream carries its pages as"
             " images).\n";
    return true;
  }
  std::vector<std::string> lines;
  std::vector<int> order;
  bool readable = true;
  std::string reason;
  const bool ok = ComposePclXlPages(
      job,
      [&](const PclXlPage& page) {
        if (!folder.empty()) {
          const std::filesystem::path file = PagePng(folder, page.index);
          if (!WritePclXlPagePng(page, file)) {
            reason = "cannot write " + file.string();
            return false;
          }
          rep.pngFiles.push_back(file.string());
          lines.push_back("  page " + std::to_string(page.index) + ": " + file.string() + " (" +
                          std::to_string(page.width) + " x " + std::to_string(page.height) + " pixels, " +
                          (page.colour ? "colour" : "grey") + ")\n");
        }
        const int number = HasInk(page) ? ReadPageMark(page, cx, cy) : 0;
        readable = readable && (number > 0 || !HasInk(page));
        order.push_back(number);
        return true;
      },
      &reason);
  if (!ok) {
    err << "zvgdi: the page images: " << reason << ".\n";
    return false;
  }
  if (order.empty()) {
    if (!folder.empty())
      out << "  No page images in " << folder.string() << " (the job's PCL XL stream holds no page).\n";
    return true;
  }
  if (!lines.empty()) {
    out << "  Page images (raster mode, decoded from the job's PCL XL stream):\n";
    for (const std::string& line : lines) out << line;
  }
  if (!readable) {
    out << "  The page order cannot be read from the page images (their page marks are not as drawn, as on sheets"
           " of several pages).\n";
    return true;
  }
  rep.pageOrder.push_back(order);
  out << "  page order:";
  for (int number : order) out << " " << number;
  out << "\n";
  for (const std::string& line : PclXlPageMediaLines(job)) out << line;
  return true;
}

// The pages of a job's PostScript part as Ghostscript renders them, grey
// at dpi, as page images (3 bytes a pixel); false with the reason when the
// job has no PostScript part or Ghostscript fails.
bool RenderPostScriptPages(const std::string& job, int dpi, std::vector<PclXlPage>* pPages, std::string* pReason) {
  const pstest::PostScriptPart part = pstest::ReadPostScriptPart(job);
  if (part.status != pstest::PostScriptPart::Status::kOk) return *pReason = "the job holds no PostScript part", false;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec) / ("zvgdi_order_" + std::to_string(::getpid()));
  const fs::path ps = base.string() + ".ps", pgm = base.string() + ".pgm", log = base.string() + ".log";
  {
    std::ofstream file(ps, std::ios::binary | std::ios::trunc);
    if (!(file << part.text) || !file.flush()) return *pReason = "cannot write " + ps.string(), false;
  }
  const int rc = RunProgram({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=pgmraw",
                             "-r" + std::to_string(dpi), "-sOutputFile=" + pgm.string(), "-f", ps.string()},
                            log.string());
  std::ifstream in(pgm, std::ios::binary);
  const std::string raster((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  fs::remove(ps, ec);
  fs::remove(pgm, ec);
  fs::remove(log, ec);
  if (rc != 0)
    return *pReason = rc < 0 ? "Ghostscript could not be started" : "Ghostscript failed (exit " + std::to_string(rc) + ")",
           false;
  // Binary PGM pages back to back: "P5", width, height, maxval (comments
  // allowed between them), one white-space byte, the pixels.
  size_t at = 0;
  auto skipSpace = [&] {
    while (at < raster.size()) {
      if (raster[at] == '#') {
        while (at < raster.size() && raster[at] != '\n') ++at;
      } else if (std::isspace(static_cast<unsigned char>(raster[at]))) {
        ++at;
      } else {
        break;
      }
    }
  };
  auto number = [&](long* pValue) {
    skipSpace();
    long v = 0;
    size_t digits = 0;
    while (at < raster.size() && std::isdigit(static_cast<unsigned char>(raster[at])) && digits < 7) {
      v = v * 10 + (raster[at++] - '0');
      ++digits;
    }
    *pValue = v;
    return digits > 0;
  };
  while (at + 2 <= raster.size() && raster.compare(at, 2, "P5") == 0) {
    at += 2;
    long width = 0, height = 0, maxval = 0;
    if (!number(&width) || !number(&height) || !number(&maxval) || width <= 0 || height <= 0 || maxval != 255)
      return *pReason = "Ghostscript's page images do not read", false;
    ++at;
    const size_t cb = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (at > raster.size() || raster.size() - at < cb) return *pReason = "a page image of Ghostscript is cut", false;
    PclXlPage page;
    page.index = static_cast<int>(pPages->size()) + 1;
    page.width = width;
    page.height = height;
    page.rgb.resize(cb * 3);
    for (size_t i = 0; i < cb; ++i) page.rgb[i * 3] = page.rgb[i * 3 + 1] = page.rgb[i * 3 + 2] =
        static_cast<unsigned char>(raster[at + i]);
    at += cb;
    pPages->push_back(std::move(page));
  }
  return true;
}

// The paper source and media type of each page of a job's PostScript part
// as its features name them ("%%BeginFeature: *InputSlot (Tray 2)"), one
// line a page: what the document's setup chose, changed by the features
// before a page begins or in its page setup, and put back to the document's
// where the part restores its saved page device.
std::vector<std::string> PostScriptPageMediaLines(const std::string& job) {
  std::vector<std::string> lines;
  const pstest::PostScriptPart part = pstest::ReadPostScriptPart(job);
  if (part.status != pstest::PostScriptPart::Status::kOk) return lines;
  std::string docSource, docMedia, source, media;
  bool inPage = false, listed = false, setupDone = false;
  auto list = [&] {
    lines.push_back("  page " + std::to_string(lines.size() + 1) + ": paper source " +
                    (source.empty() ? "-" : source) + ", media type " + (media.empty() ? "-" : media) + "\n");
    listed = true;
  };
  std::istringstream in(part.text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto feature = [&line](const char* name) -> std::optional<std::string> {
      const std::string key = std::string("%%BeginFeature: ") + name + " ";
      if (line.rfind(key, 0) != 0) return std::nullopt;
      return line.substr(key.size());
    };
    if (const auto v = feature("*InputSlot")) {
      (setupDone ? source : docSource) = *v;
    } else if (const auto m = feature("*MediaType")) {
      (setupDone ? media : docMedia) = *m;
    } else if (line == "%%EndSetup") {
      setupDone = true;
      source = docSource;
      media = docMedia;
    } else if (line.find("PageDevice setpagedevice") != std::string::npos) {
      source = docSource;
      media = docMedia;
    } else if (line.rfind("%%Page: ", 0) == 0) {
      if (inPage && !listed) list();
      if (!setupDone) {
        setupDone = true;
        source = docSource;
        media = docMedia;
      }
      inPage = true;
      listed = false;
    } else if (line == "%%EndPageSetup" && inPage && !listed) {
      list();
    } else if (line == "%%Trailer" && inPage && !listed) {
      list();
    }
  }
  if (inPage && !listed) list();
  return lines;
}

// The order the pages of a PostScript job were printed in, read from their
// marks in Ghostscript's rendering at a low resolution (a page without ink
// is a blank sheet, 0), then each page's paper source and media type. cx x
// cy is the printable area the marks were drawn on, at dpi, offset by
// (offsetX, offsetY) device pixels on the paper. False when Ghostscript does
// not render the job.
bool ReportPostScriptPageOrder(const std::vector<BYTE>& jobBytes, LONG cx, LONG cy, LONG dpi, LONG offsetX,
                               LONG offsetY, SessionReport& rep, std::ostream& out, std::ostream& err) {
  const std::string job(jobBytes.begin(), jobBytes.end());
  constexpr int kRenderDpi = 30;
  std::vector<PclXlPage> pages;
  std::string reason;
  if (!RenderPostScriptPages(job, kRenderDpi, &pages, &reason)) {
    // Without Ghostscript the order is not read, which fails nothing; a job
    // Ghostscript refuses is a fault of the job.
    if (reason == "Ghostscript could not be started") {
      out << "  The page order is not read (Ghostscript could not be started).\n";
      return true;
    }
    err << "zvgdi: the page order: " << reason << ".\n";
    return false;
  }
  if (pages.empty() || dpi <= 0) return true;
  const double scale = static_cast<double>(kRenderDpi) / dpi;
  std::vector<int> order;
  bool readable = true;
  for (PclXlPage& page : pages) {
    page.originX = static_cast<long>(offsetX * scale + 0.5);
    page.originY = static_cast<long>(offsetY * scale + 0.5);
    const bool inked = HasInk(page);
    const int number = inked ? ReadPageMark(page, cx, cy, scale) : 0;
    readable = readable && (number > 0 || !inked);
    order.push_back(number);
  }
  if (!readable) {
    out << "  The page order cannot be read from the rendered pages (their page marks are not as drawn, as on"
           " sheets of several pages).\n";
    return true;
  }
  rep.pageOrder.push_back(order);
  out << "  page order:";
  for (int number : order) out << " " << number;
  out << "\n";
  for (const std::string& line : PostScriptPageMediaLines(job)) out << line;
  return true;
}

// The DEVMODE the session hands CreateDC and ResetDC: the given one, else
// the printer's default, as an application holds it. The driver's
// printer-interface library processes it in its document events before the
// PDEV gets it.
std::vector<BYTE> ApplicationDevMode(HANDLE hPrinter, const std::vector<BYTE>& given = {}) {
  return given.empty() ? zv::engine::PrinterDefaultDevMode(hPrinter) : given;
}

}  // namespace

std::vector<unsigned char> DefaultDeviceDevMode(HANDLE hPrinter, const std::string& /*printer*/) {
  return ApplicationDevMode(hPrinter);
}

std::string DocumentEventsLine(const std::u16string& library, const std::vector<zv::engine::DocumentEventCall>& calls) {
  if (library.empty()) return {};
  std::string line = "INFO: document events (" + zv::Utf16ToUtf8(library) + "):";
  for (size_t i = 0; i < calls.size(); ++i)
    line += std::string(i ? ", " : " ") + zv::engine::DocumentEventName(calls[i].iEvent);
  return line + "\n";
}

namespace {

// A packed 24-bpp DIB of a colour gradient, cx x cy pixels, top-down.
struct Image {
  BITMAPINFO info{};
  std::vector<BYTE> bits;
};
Image Gradient(LONG cx, LONG cy, WORD bitCount) {
  Image img;
  img.info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), cx, -cy, 1, bitCount, BI_RGB, 0, 0, 0, 0, 0};
  const DWORD stride = DibStride(cx, bitCount);
  img.bits.assign(static_cast<size_t>(stride) * static_cast<size_t>(cy), 0);
  for (LONG y = 0; y < cy; ++y) {
    for (LONG x = 0; x < cx; ++x) {
      BYTE* p = &img.bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
      p[0] = static_cast<BYTE>(x * 255 / cx);  // blue
      p[1] = static_cast<BYTE>(y * 255 / cy);  // green
      p[2] = 0xC0;                             // red
    }
  }
  return img;
}

// The demo page: lines, a filled and a stroked path, a path both filled and
// stroked, a hatched fill, a clipped image and a stretch with colour
// adjustment, a paragraph of text and a line of Japanese text, within the
// page's printable area.
void DrawDemoPage(HDC hdc, LONG cx, LONG cy, bool bImages) {
  const LONG m = std::min(cx, cy) / 20;  // margin and unit
  HPEN black = CreatePen(PS_SOLID, 1, 0x000000);
  HGDIOBJ oldPen = SelectObject(hdc, black);
  for (int i = 0; i < 5; ++i) {
    MoveToEx(hdc, m, m + i * m / 2, nullptr);
    LineTo(hdc, cx - m, m + i * m / 2);
  }
  // A filled triangle.
  HBRUSH blue = CreateSolidBrush(0xC06020);
  HGDIOBJ oldBrush = SelectObject(hdc, blue);
  BeginPath(hdc);
  MoveToEx(hdc, m, 5 * m, nullptr);
  LineTo(hdc, 5 * m, 5 * m);
  LineTo(hdc, 3 * m, 8 * m);
  CloseFigure(hdc);
  EndPath(hdc);
  FillPath(hdc);
  // A stroked path with a dashed geometric pen.
  LOGBRUSH red{BS_SOLID, 0x0000C0, 0};
  HPEN dashed = ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, static_cast<DWORD>(m / 10 + 1),
                             &red, 0, nullptr);
  SelectObject(hdc, dashed);
  BeginPath(hdc);
  MoveToEx(hdc, 6 * m, 5 * m, nullptr);
  LineTo(hdc, 10 * m, 5 * m);
  LineTo(hdc, 10 * m, 8 * m);
  LineTo(hdc, 6 * m, 8 * m);
  CloseFigure(hdc);
  EndPath(hdc);
  StrokePath(hdc);
  // A path filled and stroked at once.
  BeginPath(hdc);
  MoveToEx(hdc, 11 * m, 5 * m, nullptr);
  LineTo(hdc, 15 * m, 5 * m);
  LineTo(hdc, 13 * m, 8 * m);
  CloseFigure(hdc);
  EndPath(hdc);
  StrokeAndFillPath(hdc);
  // A hatched fill.
  LOGBRUSH hatchDesc{BS_HATCHED, 0x008000, HS_DIAGCROSS};
  HBRUSH hatch = CreateBrushIndirect(&hatchDesc);
  RECT area{m, 9 * m, 7 * m, 12 * m};
  FillRect(hdc, &area, hatch);
  // An image clipped by a rectangle, then a stretch with colour adjustment.
  if (bImages) {
  const Image img = Gradient(64, 64, 24);
  HRGN clip = CreateRectRgn(8 * m, 9 * m, 8 * m + 48, 9 * m + 48);
  SelectClipRgn(hdc, clip);
  StretchDIBits(hdc, 8 * m, 9 * m, 64, 64, 0, 0, 64, 64, img.bits.data(), &img.info, DIB_RGB_COLORS, SRCCOPY);
  SelectClipRgn(hdc, nullptr);
  COLORADJUSTMENT ca{};
  ca.caSize = sizeof(ca);
  ca.caRedGamma = ca.caGreenGamma = ca.caBlueGamma = 10000;
  ca.caReferenceWhite = 10000;
  ca.caContrast = 20;
  SetColorAdjustment(hdc, &ca);
  StretchDIBits(hdc, 11 * m, 9 * m, 4 * m, 3 * m, 0, 0, 64, 64, img.bits.data(), &img.info, DIB_RGB_COLORS,
                SRCCOPY);
  SetColorAdjustment(hdc, nullptr);
  DeleteObject(clip);
  }
  // Text: a paragraph of Liberation Sans and a line of IPAGothic, each line
  // one text call.
  auto font = [&](const char16_t* face) {
    LOGFONTW lf{};
    lf.lfHeight = -(m * 2 / 5);
    for (size_t i = 0; face[i] && i + 1 < LF_FACESIZE; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
  };
  HFONT sans = font(u"Liberation Sans");
  HFONT gothic = font(u"IPAGothic");
  HGDIOBJ oldFont = SelectObject(hdc, sans);
  SetBkMode(hdc, TRANSPARENT);
  static const char16_t* const kParagraph[] = {u"This paragraph is set in Liberation Sans: each of its lines",
                                               u"is one text call, which the driver records as text together",
                                               u"with the TrueType font and the glyphs it uses on the page."};
  LONG y = 13 * m;
  for (const char16_t* line : kParagraph) {
    ExtTextOutW(hdc, m, y, 0, nullptr, line, static_cast<UINT>(std::u16string_view(line).size()), nullptr);
    y += m / 2;
  }
  SelectObject(hdc, gothic);
  const std::u16string_view japanese = u"\u65e5\u672c\u8a9e\u306e\u884c\u3002IPA\u30b4\u30b7\u30c3\u30af";
  ExtTextOutW(hdc, m, y + m / 2, 0, nullptr, japanese.data(), static_cast<UINT>(japanese.size()), nullptr);
  // A line in the printer's own Helvetica (a device font where the printer
  // holds it, the system's nearest face elsewhere).
  HFONT resident = font(u"Helvetica");
  SelectObject(hdc, resident);
  ExtTextOutW(hdc, m, y + m + m / 2, 0, nullptr, kDeviceFontLine.data(), static_cast<UINT>(kDeviceFontLine.size()),
              nullptr);
  SelectObject(hdc, oldFont);
  DeleteObject(sans);
  DeleteObject(gothic);
  DeleteObject(resident);
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
  for (HGDIOBJ h : {static_cast<HGDIOBJ>(black), static_cast<HGDIOBJ>(blue), static_cast<HGDIOBJ>(dashed),
                    static_cast<HGDIOBJ>(hatch)})
    DeleteObject(h);
}

// The print command's test document: two pages, each a heading, the demo
// page's drawing (lines, paths, a hatched fill, a clipped image and a
// scaled colour image, text) and below it a row of filled and outlined
// rectangles and a drawing clipped by an ellipse-like region of
// rectangles.
class TestDocument : public PageSource {
 public:
  int Pages(LONG, LONG, LONG, LONG) override { return 2; }
  // On a printer that takes PostScript from applications: the injection for
  // the page's setup, held by the driver until the page starts.
  void BeforePage(HDC hdc, int page) override {
    if (!Supports(hdc, POSTSCRIPT_INJECTION)) return;
    const std::string text = kPageSetupInjection;
    std::string data(8, '\0');
    const DWORD cb = static_cast<DWORD>(text.size());
    const SHORT sPoint = 101;  // PSINJECT_BEGINPAGESETUP
    const WORD wPage = static_cast<WORD>(page);
    std::memcpy(data.data(), &cb, 4);
    std::memcpy(data.data() + 4, &sPoint, 2);
    std::memcpy(data.data() + 6, &wPage, 2);
    data += text;
    if (ExtEscape(hdc, POSTSCRIPT_INJECTION, static_cast<int>(data.size()), data.data(), 0, nullptr) <= 0)
      Fail("POSTSCRIPT_INJECTION was refused");
  }
  void Draw(HDC hdc, int page, LONG cx, LONG cy) override {
    DrawPage(hdc, page, cx, cy);
    if (!Supports(hdc, POSTSCRIPT_PASSTHROUGH)) return;
    const std::string square = kPassThroughSquare;
    std::string data(2, '\0');
    const WORD wCount = static_cast<WORD>(square.size());
    std::memcpy(data.data(), &wCount, 2);
    data += square;
    if (ExtEscape(hdc, POSTSCRIPT_PASSTHROUGH, static_cast<int>(data.size()), data.data(), 0, nullptr) !=
        static_cast<int>(square.size()))
      Fail("POSTSCRIPT_PASSTHROUGH was refused");
  }

 private:
  static bool Supports(HDC hdc, int iEscape) {
    const WORD wAsked = static_cast<WORD>(iEscape);
    return ExtEscape(hdc, QUERYESCSUPPORT, sizeof wAsked, reinterpret_cast<LPCSTR>(&wAsked), 0, nullptr) == 1;
  }
  void DrawPage(HDC hdc, int page, LONG cx, LONG cy) {
    const LONG m = std::min(cx, cy) / 20;
    LOGFONTW lf{};
    lf.lfHeight = -(m * 3 / 5);
    const std::u16string_view face = u"Liberation Sans";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT heading = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(hdc, heading);
    SetBkMode(hdc, TRANSPARENT);
    const std::u16string title = u"zvgdi test document, page " + zv::Utf8ToUtf16(std::to_string(page)) + u" of 2";
    ExtTextOutW(hdc, m, m / 4, 0, nullptr, title.data(),
                static_cast<UINT>(title.size()), nullptr);
    SelectObject(hdc, oldFont);
    DeleteObject(heading);
    DrawDemoPage(hdc, cx, cy, true);
    // Filled and outlined rectangles and the clipped drawing: below the
    // demo drawing on a portrait page, beside it on a landscape one.
    const bool bWide = cx > cy;
    const LONG left = bWide ? 16 * m : m, top = bWide ? 5 * m : 33 * m / 2;
    HPEN pen = CreatePen(PS_SOLID, static_cast<int>(m / 12 + 1), 0x000000);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    static const COLORREF kFills[] = {0x2020C0, 0x20A020, 0xC02020};
    for (int i = 0; i < 3; ++i) {
      HBRUSH fill = CreateSolidBrush(kFills[(i + page - 1) % 3]);
      const RECT r{left + i * 3 * m, top, left + i * 3 * m + 2 * m, top + 2 * m};
      FillRect(hdc, &r, fill);
      DeleteObject(fill);
    }
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    for (int i = 0; i < 3; ++i)
      Rectangle(hdc, left + i * 3 * m, top + 5 * m / 2, left + i * 3 * m + 2 * m, top + 9 * m / 2);
    // A drawing clipped to a rectangle: stripes that overrun it.
    HRGN clip = CreateRectRgn(left, top + 5 * m, left + 7 * m, top + 7 * m);
    SelectClipRgn(hdc, clip);
    HBRUSH stripe = CreateSolidBrush(page == 1 ? 0x808000 : 0x008080);
    for (LONG x = left - m; x < left + 9 * m; x += m) {
      const RECT r{x, top + 4 * m, x + m / 2, top + 8 * m};
      FillRect(hdc, &r, stripe);
    }
    SelectClipRgn(hdc, nullptr);
    DeleteObject(stripe);
    DeleteObject(clip);
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
  }
};

// The page mark: the page's number within its document in the top margin,
// so that a page image tells which page it is. A row of square cells, each
// followed by a gap of its width: the first cell always black, then one cell
// per bit of the number, lowest first, black for 1.
constexpr int kMarkBits = 10;  // numbers 1 to 1023
struct MarkGeometry {
  LONG cell, top, left;
  explicit MarkGeometry(LONG cx, LONG cy) {
    const LONG m = std::min(cx, cy) / 20;
    cell = std::max<LONG>(m / 4, 2);
    top = m / 4;
    left = m;
  }
  LONG CellLeft(int i) const { return left + 2 * cell * i; }
};

void DrawPageMark(HDC hdc, LONG cx, LONG cy, int number) {
  const MarkGeometry g(cx, cy);
  HBRUSH black = CreateSolidBrush(0x000000);
  for (int i = 0; i <= kMarkBits; ++i) {
    if (i > 0 && !(number & (1 << (i - 1)))) continue;
    const RECT cell{g.CellLeft(i), g.top, g.CellLeft(i) + g.cell, g.top + g.cell};
    FillRect(hdc, &cell, black);
  }
  DeleteObject(black);
}

// The page number a page image carries in its mark (drawn on a printable
// area of cx x cy device pixels; the image has `scale` of its pixels to a
// device pixel, 1 for the raster printer's own images, less for a page
// rendered at a lower resolution), or 0 when the image has no readable mark:
// the printable area not on the page, or cells and gaps not as drawn (as on
// a sheet of several pages).
int ReadPageMark(const PclXlPage& page, LONG cx, LONG cy, double scale) {
  const MarkGeometry g(cx, cy);
  if (g.CellLeft(kMarkBits + 1) >= cx) return 0;
  auto px = [scale](double device) { return static_cast<long>(device * scale); };
  if (page.originX < 0 || page.originY < 0 || page.originX + px(cx) > page.width ||
      page.originY + px(cy) > page.height)
    return 0;
  // A cell of fewer than two image pixels cannot be told from its gap.
  if (g.cell * scale < 2) return 0;
  const size_t y = static_cast<size_t>(page.originY + px(g.top + g.cell / 2.0));
  auto dark = [&](double x) {
    const unsigned char* p =
        &page.rgb[(y * static_cast<size_t>(page.width) + static_cast<size_t>(page.originX + px(x))) * 3];
    return p[0] * 299 + p[1] * 587 + p[2] * 114 < 128 * 1000;
  };
  if (!dark(g.CellLeft(0) + g.cell / 2.0)) return 0;
  int number = 0;
  for (int i = 0; i <= kMarkBits; ++i) {
    if (dark(g.CellLeft(i) + g.cell + g.cell / 2.0)) return 0;  // the gap after each cell
    if (i > 0 && dark(g.CellLeft(i) + g.cell / 2.0)) number |= 1 << (i - 1);
  }
  return number;
}

// What became of a drawing call: text taken as text or drawn by the engine
// as glyph bitmaps, other calls taken or simplified.
std::string CallOutcome(const zv::engine::DrawCall& c) {
  const bool bText = c.call.find("TextOut") != std::string::npos;
  if (c.taken) return bText ? "taken by the driver as text" : "taken by the driver";
  if (bText && c.note == "drawn as glyph bitmaps") return "drawn by the engine as glyph bitmaps";
  return "simplified by the engine (" + c.note + ")";
}

}  // namespace

std::unique_ptr<PageSource> MakeTestDocument() { return std::make_unique<TestDocument>(); }

namespace {

// The document settings of the DEVMODE (the main private block follows the
// public part) that make the driver buffer: reverse order and the
// job-buffered switch, collated copies, pages per sheet.
void ApplyBufferingSettings(const SessionOptions& options, std::vector<BYTE>* pDevmode) {
  auto* pdm = reinterpret_cast<DEVMODEW*>(pDevmode->data());
  const size_t main = pdm->dmSize;
  if (pdm->dmDriverExtra < 504 || main + 504 > pDevmode->size()) return;
  BYTE* pMain = pDevmode->data() + main;
  DWORD dwFlags = 0;
  std::memcpy(&dwFlags, pMain + 16, 4);
  dwFlags |= 1u << 16;  // job buffered
  if (options.reverseOrder) dwFlags |= 1u << 3;
  if (options.copies > 1) dwFlags |= 1u << 7;  // collate
  std::memcpy(pMain + 16, &dwFlags, 4);
  const WORD wPps = static_cast<WORD>(options.pagesPerSheet);
  std::memcpy(pMain + 500, &wPps, 2);
  pdm->dmCopies = static_cast<SHORT>(options.copies);
  pdm->dmCollate = options.copies > 1 ? 1 : 0;
  pdm->dmFields |= DM_COPIES | DM_COLLATE;
}

// The batch of the options in the DEVMODE's main private block, with the
// job-buffered switch the batch needs; false when the DEVMODE has no room
// for it.
bool ApplyBatchSettings(const SessionOptions& options, std::vector<BYTE>* pDevmode) {
  auto* pdm = reinterpret_cast<DEVMODEW*>(pDevmode->data());
  const size_t main = pdm->dmSize;
  if (pdm->dmDriverExtra < sizeof(PDMAIN) || main + sizeof(PDMAIN) > pDevmode->size()) return false;
  PDMAIN pdMain;
  std::memcpy(&pdMain, pDevmode->data() + main, sizeof pdMain);
  pdMain.dwFlags |= 1u << 16;  // job buffered
  pdMain.bBatchCopy = 1;
  pdMain.bBatchCopyCovers = 1;
  const size_t sets = std::min<size_t>(options.batchSets.size(), std::size(pdMain.BatchCopySet));
  pdMain.dwBatchSetCount = static_cast<DWORD>(sets);
  const std::u16string name = zv::Utf8ToUtf16(options.batchName);
  std::memset(pdMain.wszBatchJobName, 0, sizeof pdMain.wszBatchJobName);
  std::memcpy(pdMain.wszBatchJobName, name.data(),
              std::min(name.size(), std::size(pdMain.wszBatchJobName) - 1) * sizeof(char16_t));
  for (size_t i = 0; i < sets; ++i) {
    const SessionOptions::BatchSet& set = options.batchSets[i];
    BYTE* p = pdMain.BatchCopySet[i];
    std::memset(p, 0, sizeof pdMain.BatchCopySet[i]);
    // The title (at most 40 characters and its terminator), then the copy
    // count, paper size, paper source, media type and orientation words.
    const std::u16string title = zv::Utf8ToUtf16(set.title);
    std::memcpy(p, title.data(), std::min<size_t>(title.size(), 40) * sizeof(char16_t));
    const WORD words[5] = {static_cast<WORD>(set.copies), static_cast<WORD>(set.paperSize),
                           static_cast<WORD>(set.source), static_cast<WORD>(set.mediaType),
                           static_cast<WORD>(set.orientation)};
    std::memcpy(p + 82, words, sizeof words);
  }
  std::memcpy(pDevmode->data() + main, &pdMain, sizeof pdMain);
  return true;
}

// Reads "NAME:TITLE,COPIES,SIZE,SOURCE,MEDIA,ORIENTATION[;...]" into the
// batch of the options; false when it does not read.
bool ParseBatch(const std::string& text, SessionOptions* pOptions) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  pOptions->batchName = text.substr(0, colon);
  pOptions->batchSets.clear();
  std::istringstream sets(text.substr(colon + 1));
  for (std::string set; std::getline(sets, set, ';');) {
    std::vector<std::string> fields;
    std::istringstream in(set);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    if (fields.size() != 6) return false;
    SessionOptions::BatchSet s;
    s.title = fields[0];
    int* values[5] = {&s.copies, &s.paperSize, &s.source, &s.mediaType, &s.orientation};
    for (size_t i = 0; i < 5; ++i) {
      const std::string& f = fields[i + 1];
      if (f.empty() || f.size() > 5 || f.find_first_not_of("0123456789") != std::string::npos) return false;
      *values[i] = std::stoi(f);
      if (*values[i] > 0xFFFF) return false;
    }
    if (s.orientation != 1 && s.orientation != 2) return false;
    pOptions->batchSets.push_back(s);
  }
  return !pOptions->batchSets.empty() && pOptions->batchSets.size() <= 10;
}

// Whether the job's bytes are one copy of the document sent `copies` times,
// as the driver sends copies it made from the document's captured output.
bool IsRepeatedCopy(const std::vector<BYTE>& bytes, int copies) {
  if (copies < 2 || bytes.empty() || bytes.size() % static_cast<size_t>(copies) != 0) return false;
  const size_t cbCopy = bytes.size() / static_cast<size_t>(copies);
  for (size_t at = cbCopy; at < bytes.size(); at += cbCopy)
    if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cbCopy),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at)))
      return false;
  return true;
}

// The spooler job's TotalPages, 0 when it cannot be read.
unsigned long SpoolerTotalPages(HANDLE hPrinter, DWORD dwJobId) {
  DWORD cb = 0;
  GetJobW(hPrinter, dwJobId, 1, nullptr, 0, &cb);
  if (cb == 0) return 0;
  std::vector<BYTE> info(cb);
  if (!GetJobW(hPrinter, dwJobId, 1, info.data(), cb, &cb)) return 0;
  return reinterpret_cast<const JOB_INFO_1W*>(info.data())->TotalPages;
}

}  // namespace

bool RunSession(const SessionOptions& options, SessionReport* report, std::ostream& out, std::ostream& err) {
  SessionReport local;
  SessionReport& rep = report ? *report : local;
  // The driver's module libraries stay cached for the session and are given
  // back at its end (or at the end of the command that runs it).
  CDllCacheScope cache;

  std::string printer = options.printer;
  if (printer.empty()) {
    if (!EnsureDemoPrinter(out, err)) return false;
    printer = kDemoPrinter;
  }
  std::u16string printerName = zv::Utf8ToUtf16(printer);
  HANDLE hPrinter = nullptr;
  if (!OpenPrinterW(printerName.c_str(), &hPrinter, nullptr)) {
    const DWORD dwError = GetLastError();
    if (dwError == ERROR_INVALID_PRINTER_NAME)
      err << "zvgdi: " << zvhost::NotInstalled(printer) << ".\n";
    else
      err << "zvgdi: cannot open the printer " << zvhost::ShownName(printer) << " (error " << dwError << ").\n";
    return false;
  }
  struct PrinterCloser {
    HANDLE h;
    ~PrinterCloser() { ClosePrinter(h); }
  } closer{hPrinter};

  std::vector<BYTE> devmode = ApplicationDevMode(hPrinter, options.devmode);
  if (devmode.empty()) {
    err << "zvgdi: the printer \"" << printer << "\" has no default DEVMODE.\n";
    return false;
  }
  if (options.reverseOrder || options.copies > 1 || options.pagesPerSheet > 1) ApplyBufferingSettings(options, &devmode);
  if (!options.batchSets.empty() && !ApplyBatchSettings(options, &devmode)) {
    err << "zvgdi: the printer \"" << printer << "\" has no room for a batch in its DEVMODE.\n";
    return false;
  }
  // The DEVMODE of the A4 pages of a mixed-size document; the driver
  // completes it at the reset as the first one (its paper geometry follows
  // the new size).
  std::vector<BYTE> a4Devmode;
  if (options.mixedSizes) {
    a4Devmode = devmode;
    auto* pdm = reinterpret_cast<DEVMODEW*>(a4Devmode.data());
    pdm->dmPaperSize = DMPAPER_A4;
    pdm->dmFields = (pdm->dmFields | DM_PAPERSIZE) & ~static_cast<DWORD>(DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME);
  }

  bool coreInstalled = false;
  const std::u16string corePath = CoreModulePath(&coreInstalled, err);
  if (corePath.empty()) return false;
  if (report) report->coreInstalled = coreInstalled;
  // The DC loads the rendering core from the driver folder, where the
  // spooler's driver entry names it, and its configuration library, whose
  // document events are recorded for the report.
  std::vector<zv::engine::DocumentEventCall> events;
  zv::engine::RecordDocumentEvents(&events);
  struct EventLogStop {
    ~EventLogStop() { zv::engine::RecordDocumentEvents(nullptr); }
  } eventLogStop;

  HDC hdc = CreateDCW(u"WINSPOOL", printerName.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
  if (!hdc) {
    err << "zvgdi: cannot create a DC for the printer (error " << GetLastError() << "; "
        << zv::loader::LastLoadError() << ").\n";
    return false;
  }
  struct DcCloser {
    HDC h;
    ~DcCloser() {
      if (h) DeleteDC(h);
    }
  } dcCloser{hdc};
  const std::u16string eventLibrary = zv::engine::DocumentEventLibrary(hdc);
  zv::engine::PrinterDcInfo info;
  zv::engine::GetPrinterDcInfo(hdc, &info);
  rep.hookCount = static_cast<unsigned>(info.hookIndexes.size());
  rep.hookIndexes.assign(info.hookIndexes.begin(), info.hookIndexes.end());
  out << "Rendering core enabled: " << rep.hookCount << " hooks, interface version 0x" << std::hex
      << info.iDriverVersion << std::dec << ".\n";
  const GDIINFO& g = info.gdi;
  rep.horzRes = g.ulHorzRes;
  rep.vertRes = g.ulVertRes;
  rep.bitsPixel = g.cBitsPixel;
  rep.horzSizeMm = g.ulHorzSize;
  rep.vertSizeMm = g.ulVertSize;
  rep.logPixelsX = g.ulLogPixelsX;
  rep.logPixelsY = g.ulLogPixelsY;
  out << "PDEV enabled: " << g.ulHorzRes << " x " << g.ulVertRes << " pixels (" << g.ulHorzSize << " x "
      << g.ulVertSize << " mm), " << g.ulLogPixelsX << " x " << g.ulLogPixelsY << " dpi, " << g.cBitsPixel
      << " bits per pixel.\n";

  const int pages = options.pageSource
                        ? options.pageSource->Pages(static_cast<LONG>(g.ulHorzRes), static_cast<LONG>(g.ulVertRes),
                                                    static_cast<LONG>(g.ulLogPixelsX), static_cast<LONG>(g.ulLogPixelsY))
                        : options.pages;
  bool ok = true;
  std::u16string docName = zv::Utf8ToUtf16(options.documentName);
  std::ostringstream drawing;
  const bool rasterPrinter = zvhost::IsRasterMode(printer);
  for (int d = 0; ok && d < options.documents; ++d) {
    std::filesystem::path pngFolder;
    if (!options.pngFolder.empty()) {
      pngFolder = DocumentPngFolder(options, d + 1, err);
      if (pngFolder.empty()) {
        ok = false;
        break;
      }
      RemovePagePngs(pngFolder);
    }
    // The pages of a printer in raster mode carry their number, for the
    // order they were printed in to be read from the job.
    // Which language the job comes in is known from its bytes: every page
    // is marked, and the job's PostScript part, when it has one, is rendered.
    const bool readOrder = !pngFolder.empty() || options.readPageOrder;
    DOCINFOW doc{sizeof(DOCINFOW), docName.c_str(), nullptr, nullptr, 0};
    const int jobId = StartDocW(hdc, &doc);
    if (jobId <= 0) {
      err << "zvgdi: StartDoc failed (error " << GetLastError() << ").\n";
      ok = false;
      break;
    }
    rep.jobIds.push_back(static_cast<unsigned long>(jobId));
    // The escapes the printer-interface library sends while the document
    // starts are not the first page's drawing.
    zv::engine::TakeDrawCalls(hdc);
    for (int p = 0; ok && p < pages; ++p) {
      if (p > 0 && (options.resetBetweenPages || options.mixedSizes)) {
        const std::vector<BYTE>& next = options.mixedSizes && p % 2 == 1 ? a4Devmode : devmode;
        if (!ResetDCW(hdc, reinterpret_cast<const DEVMODEW*>(next.data()))) {
          err << "zvgdi: ResetDC failed.\n";
          ok = false;
          break;
        }
        ++rep.resets;
      }
      // The page's printable area: a mixed-size document's pages differ.
      LONG cxPage = static_cast<LONG>(g.ulHorzRes), cyPage = static_cast<LONG>(g.ulVertRes);
      if (options.mixedSizes) {
        cxPage = GetDeviceCaps(hdc, HORZRES);
        cyPage = GetDeviceCaps(hdc, VERTRES);
      }
      const auto pageStart = std::chrono::steady_clock::now();
      if (options.pageSource) options.pageSource->BeforePage(hdc, p + 1);
      const bool started = StartPage(hdc) > 0;
      bool pageOk = started;
      if (!started) err << "zvgdi: page " << p + 1 << " failed (the driver did not start it).\n";
      if (pageOk && (options.drawDemoPage || options.pageSource)) {
        if (options.pageSource) {
          options.pageSource->Draw(hdc, p + 1, cxPage, cyPage);
          if (const std::string failure = options.pageSource->TakeFailure(); !failure.empty()) {
            err << "zvgdi: page " << p + 1 << ": " << failure << ".\n";
            pageOk = false;
          }
        } else {
          DrawDemoPage(hdc, cxPage, cyPage, options.demoPageImages);
        }
        const std::vector<zv::engine::DrawCall> calls = zv::engine::TakeDrawCalls(hdc);
        if (options.reportDrawing) drawing << "Drawing on document " << d + 1 << ", page " << p + 1 << ":\n";
        for (const zv::engine::DrawCall& c : calls) {
          if (options.reportDrawing) drawing << "  " << c.call << ": " << CallOutcome(c) << "\n";
          (c.taken ? rep.callsTaken : rep.callsSimplified)++;
          // A call that neither the driver nor the engine drew leaves the
          // page without it: the page failed.
          if (!c.taken && c.note.rfind("refused", 0) == 0 && pageOk) {
            err << "zvgdi: page " << p + 1 << ": the driver refused the drawing call " << c.call
                << (c.note == "refused" ? std::string() : " (" + c.note + ")") << ".\n";
            pageOk = false;
          }
        }
      }
      if (pageOk && readOrder) {
        // The page's number, for the page images to tell their order; not
        // part of the drawing report.
        DrawPageMark(hdc, static_cast<LONG>(g.ulHorzRes), static_cast<LONG>(g.ulVertRes), p + 1);
        zv::engine::TakeDrawCalls(hdc);
      }
      const bool drawn = pageOk;
      // A page that started is ended, also when its drawing failed.
      const bool ended = started && EndPage(hdc) > 0;
      pageOk = pageOk && ended;
      // A job cancelled in the spooler takes no more pages, whatever the
      // driver answered.
      zv::spooler::JobRecord record;
      if (pageOk && zv::spooler::FindJob(static_cast<DWORD>(jobId), &record) && (record.status & JOB_STATUS_DELETED)) {
        err << "zvgdi: page " << p + 1 << ": the job was cancelled in the spooler; the page did not reach it.\n";
        pageOk = false;
      }
      rep.pageSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - pageStart).count();
      if (!pageOk) {
        if (drawn && !ended) err << "zvgdi: page " << p + 1 << " failed (the driver did not end it).\n";
        ok = false;
        break;
      }
      ++rep.pagesSent;
      if (options.pageSent) options.pageSent(p + 1);
    }
    rep.totalPagesBeforeEnd.push_back(SpoolerTotalPages(hPrinter, static_cast<DWORD>(jobId)));
    if (EndDoc(hdc) <= 0) {
      err << "zvgdi: EndDoc failed.\n";
      ok = false;
    }
    rep.totalPages.push_back(SpoolerTotalPages(hPrinter, static_cast<DWORD>(jobId)));
    if (ok) {
      // What the spooler holds for the device; empty while the printer has
      // no page-description module to write the job's language.
      // The bytes are read only where they are looked at: a long raster job
      // is not held in memory to tell its size.
      const DWORD id = static_cast<DWORD>(jobId);
      std::error_code ec;
      const uintmax_t cbFile = std::filesystem::file_size(zv::spooler::JobFilePath(id), ec);
      const std::vector<BYTE> jobBytes =
          options.copies > 1 || readOrder ? zv::spooler::ReadJobBytes(id) : std::vector<BYTE>();
      const size_t cbJob = ec ? 0 : static_cast<size_t>(cbFile);
      out << "Document " << d + 1 << " printed as job " << id << ": " << pages
          << (pages == 1 ? " page, " : " pages, ") << cbJob << (cbJob == 1 ? " byte" : " bytes")
          << " in " << zv::spooler::JobFilePath(id).string() << ".\n";
      const unsigned long total = rep.totalPages.back();
      std::string how = "sent page by page";
      // A replayed document's pages are counted by the driver as it sends
      // them at the end (EndPagePrinter), those of any other by the spooler
      // from the pages drawn.
      zv::spooler::JobRecord record;
      if (zv::spooler::FindJob(id, &record) && record.pages > 0 && rep.totalPagesBeforeEnd.back() == 0)
        how = "buffered and replayed at its end";
      else if (IsRepeatedCopy(jobBytes, options.copies))
        how = "captured and sent " + std::to_string(options.copies) + " times";
      out << "  " << how << "; the spooler job counts " << total << (total == 1 ? " page" : " pages")
          << " (TotalPages).\n";
      if ((!pngFolder.empty() || (readOrder && rasterPrinter)) &&
          !ReportPageImages(printer, jobBytes, pngFolder, static_cast<LONG>(g.ulHorzRes),
                            static_cast<LONG>(g.ulVertRes), rep, out, err))
        ok = false;
      if (options.readPageOrder && !rasterPrinter &&
          pstest::ReadPostScriptPart(std::string(jobBytes.begin(), jobBytes.end())).status ==
              pstest::PostScriptPart::Status::kOk &&
          !ReportPostScriptPageOrder(jobBytes, static_cast<LONG>(g.ulHorzRes), static_cast<LONG>(g.ulVertRes),
                                     static_cast<LONG>(g.ulLogPixelsX), g.ptlPhysOffset.x, g.ptlPhysOffset.y, rep,
                                     out, err))
        ok = false;
    }
  }
  out << drawing.str();
  DeleteDC(hdc);
  dcCloser.h = nullptr;
  for (const zv::engine::DocumentEventCall& c : events) rep.documentEvents.push_back(zv::engine::DocumentEventName(c.iEvent));
  rep.documentEventsLine = DocumentEventsLine(eventLibrary, events);
  out << rep.documentEventsLine;
  return ok;
}

int ListPclXlFile(const std::string& path, bool bPerPage, std::ostream& out, std::ostream& err) {
  std::string stream, reason;
  if (!zvtools::ReadHostFile(path, &stream, &reason)) return err << "ERROR: " << reason << "\n", 1;
  const pxldec::Result result = pxldec::Decode(stream);
  out << (bPerPage ? pxldec::PageListing(result) : pxldec::Listing(result));
  // Then the images, raster patterns and downloaded fonts, rebuilt from
  // their data.
  const std::vector<pxldec::Raster> rasters = pxldec::Rasters(result, stream);
  const std::vector<pxldec::SoftFont> fonts = pxldec::Fonts(result, stream);
  out << pxldec::ContentListing(rasters, fonts);
  bool ok = result.ok;
  for (const pxldec::Raster& r : rasters) ok = ok && r.ok;
  for (const pxldec::SoftFont& f : fonts) ok = ok && f.ok;
  return ok ? 0 : 1;
}

int ListPcl5File(const std::string& path, bool bPerPage, std::ostream& out, std::ostream& err) {
  std::string stream, reason;
  if (!zvtools::ReadHostFile(path, &stream, &reason)) return err << "ERROR: " << reason << "\n", 1;
  const pcl5dec::Result result = pcl5dec::Decode(stream);
  if (!bPerPage) {
    out << pcl5dec::Listing(result) << pcl5dec::ContentListing(result);
    return result.ok ? 0 : 1;
  }
  if (!result.ok) {
    out << "ERROR at " << result.error.offset << ": " << result.error.rule << "\n";
    return 1;
  }
  // One page drawn at a time.
  size_t i = 0;
  const bool drawn = pcl5dec::RenderEachPage(
      result, stream,
      [&](const pcl5dec::PageBitmap& bitmap) {
        if (i >= result.pages.size()) return true;
        char inked[32];
        std::snprintf(inked, sizeof inked, "%.2f%% inked", bitmap.Inked() * 100.0);
        out << "page " << result.pages[i].index << ": " << bitmap.width << " x " << bitmap.height << ", "
            << pcl5dec::PageSetUp(result.pages[i]) << ", " << inked << "\n";
        // Resident-font text is drawn in stand-in faces: each run is named.
        for (const std::string& note : bitmap.notes) out << "  " << note << "\n";
        ++i;
        return true;
      },
      &reason);
  if (!drawn) return err << "ERROR: " << reason << "\n", 1;
  return 0;
}

int WritePostScriptPart(const std::string& jobPath, const std::string& outPath, std::ostream& out,
                        std::ostream& err) {
  std::string job, reason;
  if (!zvtools::ReadHostFile(jobPath, &job, &reason)) return err << "ERROR: " << reason << "\n", 1;
  const pstest::PostScriptPart part = pstest::ReadPostScriptPart(job);
  if (part.status == pstest::PostScriptPart::Status::kCutQuoting)
    return err << "zvgdi: the PostScript part of " << jobPath << " ends inside a quoted byte.\n", 1;
  if (part.status != pstest::PostScriptPart::Status::kOk)
    return err << "zvgdi: " << jobPath << " holds no PostScript part (no %!PS-Adobe-3.0).\n", 1;
  const std::string* ps = &part.text;
  std::ofstream file(std::filesystem::path(outPath), std::ios::binary | std::ios::trunc);
  if (!(file << *ps) || !file.flush()) return err << "zvgdi: cannot write " << outPath << ".\n", 1;
  out << "The PostScript part of " << jobPath << " (" << ps->size() << (ps->size() == 1 ? " byte" : " bytes")
      << ") is in " << outPath << ".\n";
  return 0;
}

namespace {

const std::string kUsage = std::string(
    "usage: zvgdi [--printer NAME] [--documents N] [--pages N] [--reset] [--mixed-sizes] [--reverse]"
    " [--copies N] [--pages-per-sheet N] [--batch SETS] [--png-folder DIR]\n"
    "       zvgdi --list-pclxl FILE | --pclxl-pages FILE\n"
    "       zvgdi --list-pcl5 FILE | --pcl5-pages FILE\n"
    "       zvgdi --postscript-part JOBFILE OUTFILE\n"
    "       zvgdi escapes [--printer NAME]\n"
    "       zvgdi fonts [--printer NAME]\n"
    "  --batch NAME:TITLE,COPIES,SIZE,SOURCE,MEDIA,ORIENTATION[;...]: a batch of up to 10 sets, each\n"
    "    printed after its cover page with its own copy count (orientation 1 portrait, 2 landscape)\n"
    "  --mixed-sizes: every second page on A4, the DC turned to A4 and back through ResetDC\n"
    "  --png-folder DIR: the pages a printer in raster mode sends as images in its PCL XL stream,\n"
    "    decoded from the job and written as DIR/page001.png, ...; each page carries its number as\n"
    "    a mark in its top margin, from which zvgdi reports the order the pages were printed in\n"
    "  --list-pclxl FILE: lists a PCL XL job file, one operator a line; --pclxl-pages: one page a line;\n"
    "    both then list its images, raster patterns and downloaded fonts\n"
    "  --list-pcl5 FILE: lists a PCL 5 job file, one command a line, then its rasters, patterns and\n"
    "    soft fonts; exit 0 only when the stream passes the strict checks; --pcl5-pages: one page a\n"
    "    line with its size, set-up, counts and the share of its bitmap that is inked\n"
    "  --postscript-part JOBFILE OUTFILE: writes the PostScript part of a job file (from\n"
    "    %!PS-Adobe-3.0 to the last %%EOF line before the universal exit that ends it, the\n"
    "    binary-mode quoting undone as a printer undoes it) to OUTFILE\n"
    "  escapes: the printer DC's QUERYESCSUPPORT answer for every escape the driver knows, and\n"
    "    GETTECHNOLOGY's text (the demo printer without --printer)\n"
    "  fonts: the fonts the printer DC lists, each with its type (device: held by the printer)\n") +
    "\n" + kPrintUsage;

}  // namespace

namespace {

// The printer DC of a command that takes [--printer NAME] alone (the demo
// printer without it); null with the exit code in *pCode.
HDC CommandPrinterDc(const char* command, const std::vector<std::string>& args, std::string* pPrinter,
                     std::ostream& out, std::ostream& err, int* pCode) {
  std::string& printer = *pPrinter;
  *pCode = 1;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--printer" && i + 1 < args.size() && !args[i + 1].empty()) {
      printer = args[++i];
    } else {
      err << "usage: zvgdi " << command << " [--printer NAME]\n";
      *pCode = 2;
      return nullptr;
    }
  }
  DLM_Initialize();
  if (printer.empty()) {
    if (!EnsureDemoPrinter(out, err)) return nullptr;
    printer = kDemoPrinter;
  }
  const std::u16string printerName = zv::Utf8ToUtf16(printer);
  HANDLE hPrinter = nullptr;
  if (!OpenPrinterW(printerName.c_str(), &hPrinter, nullptr)) {
    err << "zvgdi: " << zvhost::NotInstalled(printer) << ".\n";
    return nullptr;
  }
  std::vector<BYTE> devmode = ApplicationDevMode(hPrinter);
  ClosePrinter(hPrinter);
  bool coreInstalled = false;
  if (CoreModulePath(&coreInstalled, err).empty()) return nullptr;
  HDC hdc = CreateDCW(u"WINSPOOL", printerName.c_str(), nullptr,
                      devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data()));
  if (!hdc) err << "zvgdi: cannot create a DC for the printer (error " << GetLastError() << ").\n";
  return hdc;
}

struct ListedFont {
  std::string name;
  DWORD type;
};

int CollectFont(const LOGFONTW* plf, const TEXTMETRICW*, DWORD type, LPARAM lParam) {
  auto* fonts = reinterpret_cast<std::vector<ListedFont>*>(lParam);
  size_t n = 0;
  while (n < LF_FACESIZE && plf->lfFaceName[n]) ++n;
  ListedFont font{zv::Utf16ToUtf8(std::u16string(plf->lfFaceName, n)), type};
  for (const ListedFont& f : *fonts)
    if (f.name == font.name && f.type == font.type) return 1;
  fonts->push_back(std::move(font));
  return 1;
}

const char* FontTypeName(DWORD type) {
  if (type & DEVICE_FONTTYPE) return "device";
  if (type & TRUETYPE_FONTTYPE) return "TrueType";
  if (type & RASTER_FONTTYPE) return "raster";
  return "vector";
}

}  // namespace

int RunFonts(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string printer;
  int code = 0;
  HDC hdc = CommandPrinterDc("fonts", args, &printer, out, err, &code);
  if (!hdc) return code;
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  std::vector<ListedFont> fonts;
  EnumFontFamiliesExW(hdc, &lf, &CollectFont, reinterpret_cast<LPARAM>(&fonts), 0);
  DeleteDC(hdc);
  size_t cDevice = 0;
  for (const ListedFont& f : fonts) cDevice += (f.type & DEVICE_FONTTYPE) ? 1 : 0;
  out << "Fonts of " << zvhost::ShownName(printer) << " (" << cDevice << " device, " << fonts.size() - cDevice
      << " system):\n";
  for (const ListedFont& f : fonts) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-40s %s\n", f.name.c_str(), FontTypeName(f.type));
    out << line;
  }
  return 0;
}

int RunEscapes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string printer;
  int code = 0;
  HDC hdc = CommandPrinterDc("escapes", args, &printer, out, err, &code);
  if (!hdc) return code;
  struct Named {
    int iEscape;
    const char* name;
  };
  static const Named kEscapes[] = {
      {QUERYESCSUPPORT, "QUERYESCSUPPORT"}, {GETPHYSPAGESIZE, "GETPHYSPAGESIZE"},
      {GETPRINTINGOFFSET, "GETPRINTINGOFFSET"}, {GETSCALINGFACTOR, "GETSCALINGFACTOR"},
      {SETCOPYCOUNT, "SETCOPYCOUNT"}, {PASSTHROUGH, "PASSTHROUGH"}, {GETTECHNOLOGY, "GETTECHNOLOGY"},
      {EPSPRINTING, "EPSPRINTING"}, {POSTSCRIPT_DATA, "POSTSCRIPT_DATA"}, {POSTSCRIPT_IGNORE, "POSTSCRIPT_IGNORE"},
      {GETDEVICEUNITS, "GETDEVICEUNITS"}, {BEGIN_PATH, "BEGIN_PATH"}, {CLIP_TO_PATH, "CLIP_TO_PATH"},
      {END_PATH, "END_PATH"}, {DOWNLOADHEADER, "DOWNLOADHEADER"}, {POSTSCRIPT_PASSTHROUGH, "POSTSCRIPT_PASSTHROUGH"},
      {POSTSCRIPT_IDENTIFY, "POSTSCRIPT_IDENTIFY"}, {POSTSCRIPT_INJECTION, "POSTSCRIPT_INJECTION"},
      {GET_PS_FEATURESETTING, "GET_PS_FEATURESETTING"}, {SPCLPASSTHROUGH2, "SPCLPASSTHROUGH2"},
      {static_cast<int>(ZV_TAGGEDDATA_ESC), "tagged data"},
      {static_cast<int>(ZV_CUSTOMBOXINFO_ESC), "ZV_CUSTOMBOXINFO_ESC"},
      {static_cast<int>(ZV_CUSTOMBOXSET_ESC), "ZV_CUSTOMBOXSET_ESC"},
      {static_cast<int>(ZV_JOBRETENTION_ESC), "job retention"}, {static_cast<int>(ZV_DUPLEX_ESC), "duplex"},
      {static_cast<int>(ZV_MEDIATYPE_ESC), "media type"},
      {static_cast<int>(ZV_NOTIFYMODE_ESC), "notification modes"},
      {static_cast<int>(ZV_BOOKLET_ESC), "booklet"}, {static_cast<int>(ZV_VQPM_GET_ESC), "ZV_VQPM_GET_ESC"},
      {static_cast<int>(ZV_VQPM_SET_ESC), "ZV_VQPM_SET_ESC"}, {static_cast<int>(ZV_JOBPROMPT_ESC), "job prompt"},
      {static_cast<int>(ZV_DEVMODE_ESC), "DEVMODE exchange"},
      {static_cast<int>(ZV_PROFILEFLAG_ESC), "profile flag"},
  };
  out << "Escapes of " << zvhost::ShownName(printer) << " (QUERYESCSUPPORT):\n";
  for (const Named& e : kEscapes) {
    char line[120];
    if (e.iEscape > 0xFFFF) {
      // The query carries the escape number as a 16-bit word: these cannot
      // be asked for.
      std::snprintf(line, sizeof line, "  %-24s %6d (0x%05X): - (beyond the query's 16 bits)\n", e.name, e.iEscape,
                    static_cast<unsigned>(e.iEscape));
    } else {
      const WORD wAsked = static_cast<WORD>(e.iEscape);
      const int answer =
          ExtEscape(hdc, QUERYESCSUPPORT, sizeof wAsked, reinterpret_cast<LPCSTR>(&wAsked), 0, nullptr);
      std::snprintf(line, sizeof line, "  %-24s %6d (0x%05X): %d\n", e.name, e.iEscape,
                    static_cast<unsigned>(e.iEscape), answer);
    }
    out << line;
  }
  char technology[8] = {};
  const int got = ExtEscape(hdc, GETTECHNOLOGY, 0, nullptr, sizeof technology, technology);
  technology[sizeof technology - 1] = 0;
  out << "GETTECHNOLOGY: " << (got > 0 ? technology : "(no answer)") << "\n";
  DeleteDC(hdc);
  return 0;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // One command's libraries, given back when it is done (see CDllCacheScope).
  CDllCacheScope cache;
  SessionOptions options;
  if (!args.empty() && args[0] == "print") return RunPrint(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  if (!args.empty() && args[0] == "escapes")
    return RunEscapes(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  if (!args.empty() && args[0] == "fonts")
    return RunFonts(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  if (args.size() == 2 && (args[0] == "--list-pclxl" || args[0] == "--pclxl-pages"))
    return ListPclXlFile(args[1], args[0] == "--pclxl-pages", out, err);
  if (args.size() == 2 && (args[0] == "--list-pcl5" || args[0] == "--pcl5-pages"))
    return ListPcl5File(args[1], args[0] == "--pcl5-pages", out, err);
  if (args.size() == 3 && args[0] == "--postscript-part") return WritePostScriptPart(args[1], args[2], out, err);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto number = [&](int* pValue) {
      if (i + 1 >= args.size()) return false;
      try {
        *pValue = std::stoi(args[++i]);
      } catch (...) {
        return false;
      }
      return *pValue >= 0 && *pValue <= 1000;
    };
    if (a == "--printer" && i + 1 < args.size()) {
      options.printer = args[++i];
    } else if (a == "--documents") {
      if (!number(&options.documents)) return err << "zvgdi: --documents needs a count.\n", 2;
    } else if (a == "--pages") {
      if (!number(&options.pages)) return err << "zvgdi: --pages needs a count.\n", 2;
    } else if (a == "--reset") {
      options.resetBetweenPages = true;
    } else if (a == "--batch") {
      if (i + 1 >= args.size() || !ParseBatch(args[i + 1], &options))
        return err << "zvgdi: --batch needs NAME:TITLE,COPIES,SIZE,SOURCE,MEDIA,ORIENTATION[;...] (at most 10"
                      " sets, orientation 1 or 2).\n",
               2;
      ++i;
    } else if (a == "--mixed-sizes") {
      options.mixedSizes = true;
    } else if (a == "--reverse") {
      options.reverseOrder = true;
    } else if (a == "--copies") {
      if (!number(&options.copies) || options.copies < 1) return err << "zvgdi: --copies needs a count.\n", 2;
    } else if (a == "--pages-per-sheet") {
      if (!number(&options.pagesPerSheet) || options.pagesPerSheet < 1)
        return err << "zvgdi: --pages-per-sheet needs a count.\n", 2;
    } else if (a == "--png-folder") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return err << "zvgdi: --png-folder needs a folder.\n", 2;
      options.pngFolder = args[++i];
    } else {
      err << kUsage;
      return 2;
    }
  }
  options.readPageOrder = true;
  SessionReport report;
  const bool ok = RunSession(options, &report, out, err);
  // Nothing takes the jobs after this process: their spool files go, unless
  // the printer keeps printed jobs.
  for (unsigned long id : report.jobIds)
    if (!ok || !zv::spooler::ReleaseJob(static_cast<DWORD>(id))) zv::spooler::DiscardJob(static_cast<DWORD>(id));
  return ok ? 0 : 1;
}

}  // namespace zvgdi
