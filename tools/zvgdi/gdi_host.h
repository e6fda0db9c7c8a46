// zvgdi: the graphics engine's side of printing, as a host program. It
// installs the rendering core, opens a printer DC on an installed printer
// (which loads the core and enables its PDEV and surface) and prints
// documents on it, drawing a demo page on every page and reporting for each
// drawing call whether the driver took it or the engine simplified it.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/types.h"
#include "platform/wingdi_print.h"

namespace zvgdi {

// The demo page's line in the printer's Helvetica.
// The test document's PostScript of its own, sent where the printer allows
// it: at each page's setup the injection defines the gray of the square the
// page then draws through POSTSCRIPT_PASSTHROUGH (one inch wide, one inch
// from the right and the bottom edge of a Letter page in default PostScript
// space). Without the injection before it, the square comes out mid-gray.
inline constexpr char kPageSetupInjection[] = "\n%zvgdi test document: page setup\nuserdict /zvSquareGray 0 put\n";
inline constexpr char kPassThroughSquare[] =
    "\n%zvgdi test document: square\ngsave initgraphics userdict /zvSquareGray known "
    "{userdict /zvSquareGray get} {0.5} ifelse setgray 468 72 72 72 rectfill grestore\n";

inline constexpr std::u16string_view kDeviceFontLine = u"This line is set in Helvetica, a font the printer holds.";

// The pages of a document other than the demo page: counted once the
// printable area is known, then drawn one by one.
class PageSource {
 public:
  virtual ~PageSource() = default;
  // The pages on a printable area of cx x cy pixels at the resolution
  // given; at least 1.
  virtual int Pages(LONG cx, LONG cy, LONG dpiX, LONG dpiY) = 0;
  // Called before page `page` (from 1) starts, for what an application
  // sends ahead of a page (escapes held for the page's setup).
  virtual void BeforePage(HDC, int) {}
  // Draws page `page` (from 1). A drawing call that fails is told with
  // Fail.
  virtual void Draw(HDC hdc, int page, LONG cx, LONG cy) = 0;
  // Why the page last drawn is not whole (the first drawing call that
  // failed), empty when it is; the session asks after each page.
  virtual std::string TakeFailure() { return std::exchange(m_failure, {}); }

 protected:
  void Fail(std::string reason) {
    if (m_failure.empty()) m_failure = std::move(reason);
  }

 private:
  std::string m_failure;
};

struct SessionOptions {
  std::string printer;      // installed printer; empty: the demo printer (installed when missing)
  int documents = 1;
  int pages = 2;
  bool resetBetweenPages = false;  // ResetDC after the first page of each document
  // Every second page of a document on A4: ResetDC turns the DC to A4 before
  // pages 2, 4, ... and back to the DEVMODE's own paper before pages 3, 5, ...
  bool mixedSizes = false;
  std::string documentName = "zvgdi document";
  // The DEVMODE of the device context; empty: the printer's default as the
  // driver completes it.
  std::vector<unsigned char> devmode;
  bool drawDemoPage = true;  // draw the demo page on every page
  bool demoPageImages = true;  // with its images
  // Settings that make the driver buffer the document (written into the
  // DEVMODE's document settings): reverse order, collated copies, pages
  // per sheet.
  bool reverseOrder = false;
  int copies = 1;
  int pagesPerSheet = 1;
  // Where the pages of a printer in raster mode go as PNG files
  // ("page001.png", ...; with several documents in one folder "document-N"
  // each), decoded from the images of the job's PCL XL stream, and each page
  // gets a mark of its number; empty: none are written.
  std::string pngFolder;
  // Whether each page carries a mark of its number on printers whose output
  // can be rendered (raster mode, read from the job's page images;
  // PostScript, rendered by Ghostscript), for the session to read back the
  // order the pages were printed in ("page order: 1 2 0 3", 0 a sheet
  // without ink) and each page's paper source and media type.
  bool readPageOrder = false;
  // A batch of copies, as the Device tab's batch dialog puts it into the
  // DEVMODE: the batch name and up to 10 sets, each with its title, copy
  // count, paper size, paper source, media type and orientation (1
  // portrait, 2 landscape), each set after its cover page; empty sets: no
  // batch. The document is buffered for it.
  struct BatchSet {
    std::string title;
    int copies = 1, paperSize = 1, source = 1, mediaType = 0, orientation = 1;
  };
  std::string batchName;
  std::vector<BatchSet> batchSets;
  // The document's pages in place of `pages` demo pages; null: demo pages.
  PageSource* pageSource = nullptr;
  // Whether the session writes what became of each drawing call (the
  // drawing report, after the documents); off for long jobs whose report
  // nobody reads.
  bool reportDrawing = true;
  // Told of each page the engine sent to the driver (EndPage), from 1.
  std::function<void(int page)> pageSent;
};

// What a session did, for the caller to check.
struct SessionReport {
  unsigned hookCount = 0;
  std::vector<unsigned> hookIndexes;
  unsigned long horzRes = 0, vertRes = 0, bitsPixel = 0;  // of the first PDEV
  unsigned long horzSizeMm = 0, vertSizeMm = 0;
  unsigned long logPixelsX = 0, logPixelsY = 0;
  std::vector<unsigned long> jobIds;
  int pagesSent = 0;
  int resets = 0;
  bool coreInstalled = false;  // the rendering core was copied into the driver folder
  double pageSeconds = 0;      // time spent on pages (start, drawing, end)
  unsigned callsTaken = 0;     // drawing calls the driver took as they were
  unsigned callsSimplified = 0;  // drawing calls the engine simplified after a refusal
  // Per document: the pages the spooler job counted (TotalPages) before
  // its end and after it. Only a buffered document's replay ends spooler
  // pages, so pages counted at the end tell that it was buffered.
  std::vector<unsigned long> totalPagesBeforeEnd;
  std::vector<unsigned long> totalPages;
  // The PNG files written, all documents.
  std::vector<std::string> pngFiles;
  // Per document with page images: the page numbers they carry, in the
  // order the stream holds them (documents whose images carry no readable page
  // mark have no entry).
  std::vector<std::vector<int>> pageOrder;
  // The document events the printer's configuration library answered, in
  // order ("CREATEDCPRE", ...; none when the driver has no such library).
  std::vector<std::string> documentEvents;
  // The report's line of them (DocumentEventsLine), empty without a library.
  std::string documentEventsLine;
};

// The print command's test document without a file: two pages of text,
// lines, filled and outlined rectangles, a scaled colour image and a
// clipped drawing.
std::unique_ptr<PageSource> MakeTestDocument();

// The demo printer, the one a session prints on when none is named.
const char* DemoPrinter();
// Installs the demo driver and the demo printer when it is missing; false,
// with a message on err, when that fails.
bool EnsureDemoPrinter(std::ostream& out, std::ostream& err);

// The DEVMODE an application hands a device context of the printer by
// default: the printer's default DEVMODE (the driver's printer-interface
// library processes it at CREATEDCPRE); empty when the printer has none.
std::vector<unsigned char> DefaultDeviceDevMode(HANDLE hPrinter, const std::string& printer);

// The report's line of the document events a DC's configuration library
// answered: "INFO: document events (VQUU84RE.DLL): CREATEDCPRE, ...";
// empty without a library.
std::string DocumentEventsLine(const std::u16string& library, const std::vector<zv::engine::DocumentEventCall>& calls);

// Runs the session; false (with a message on err) when a step fails.
bool RunSession(const SessionOptions& options, SessionReport* report, std::ostream& out, std::ostream& err);

// Lists a PCL XL job file through the stream reader: one operator a line,
// or one page a line, then one line per image, raster pattern and
// downloaded font (size, compression and blocks; name, kind and character
// codes); 1 when the file cannot be read, breaks a rule or holds an image,
// pattern or font that does not rebuild (the listing names the error).
int ListPclXlFile(const std::string& path, bool bPerPage, std::ostream& out, std::ostream& err);

// zvgdi --list-pcl5 FILE: every command of a PCL 5 job file, one a line,
// then its rasters, patterns and soft fonts; 0 only when the stream passes
// the strict checks, else the listing ends with "ERROR at <offset>: <rule>"
// and the result is 1. --pcl5-pages: one line a page, "page N: W x H,
// <set-up and counts>, P% inked", P the share of the page bitmap's pixels
// that are not white.
int ListPcl5File(const std::string& path, bool bPerPage, std::ostream& out, std::ostream& err);

// Writes the PostScript part of a job file (from "%!PS-Adobe-3.0" to
// "%%EOF", the binary-mode quoting undone) to the output file; 1 when the
// job file cannot be read, holds no PostScript part or ends inside a quoted
// byte, or the output cannot be written.
int WritePostScriptPart(const std::string& jobPath, const std::string& outPath, std::ostream& out,
                        std::ostream& err);

// The command line: zvgdi [--printer NAME] [--documents N] [--pages N] [--reset]
// [--reverse] [--copies N] [--pages-per-sheet N] [--png-folder DIR], or
// zvgdi --list-pclxl FILE | --pclxl-pages FILE, --list-pcl5 FILE | --pcl5-pages FILE, or
// zvgdi --postscript-part JOBFILE OUTFILE.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// zvgdi escapes [--printer NAME]: the QUERYESCSUPPORT answer of the printer
// DC for every escape the driver knows, and GETTECHNOLOGY's text.
int RunEscapes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// zvgdi fonts [--printer NAME]: the fonts of the printer DC (the demo printer
// without --printer) with their type: device fonts and the system's.
int RunFonts(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zvgdi
