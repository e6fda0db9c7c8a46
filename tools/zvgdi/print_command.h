// `zvgdi print`: an lp-like print command. Files (UTF-8 text, PNG and JPEG
// images) or the built-in test document are printed on an installed
// printer through the driver, with options set through the driver's own
// settings code; progress is reported in the form of a CUPS filter.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace zvgdi {

// The print command's help text.
extern const char kPrintUsage[];

// Runs `print` with its arguments (those after the word "print"). Progress
// goes to err as "INFO: ", "PAGE: <n> <copies>" and "ERROR: " lines; help
// to out. 0 when the job was printed, 1 when it failed, 2 for a usage
// error (an unknown option or value, named in the ERROR: line).
int RunPrint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same with the standard input given (the answers' "type ID -" lines
// read from it).
int RunPrint(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// The printer's default DEVMODE with -o options (NAME=VALUE words) set
// through the driver's settings as `print` sets them, the printer opened by
// its name. False, with the ERROR: line and *pDevMode empty, when the
// printer or its settings cannot be opened or an option is refused;
// *pUsage when an option or value is unknown. INFO: lines name the
// printer and each setting made.
bool MakeJobDevMode(const std::string& printer, const std::vector<std::string>& options,
                    std::vector<unsigned char>* pDevMode, bool* pUsage, std::ostream& err);

// The language a job enters ("POSTSCRIPT", "PCLXL"), empty when none.
std::string JobLanguage(std::string_view job);

// A page of a raster printer's PCL XL stream as the printer receives it:
// the stream's images drawn into a white bitmap of the page's media at the
// stream's resolution, each at its cursor plus the page origin, scaled to
// its destination size.
struct PclXlPage {
  int index = 0;  // from 1, in the stream's order
  long width = 0, height = 0;
  // The page origin (the last SetPageOrigin before the page's first image,
  // in pixels): where the printer puts the driver's pixel (0, 0), the
  // corner of the printable area.
  long originX = 0, originY = 0;
  int images = 0;
  bool colour = false;  // an image in RGB
  std::vector<unsigned char> rgb;  // top row first, 3 bytes a pixel
  size_t streamOffset = 0;  // of the page's EndPage: the stream before it is read
};

// Composes the pages of a PCL XL stream one after the other as the stream
// is read, handing each to onPage (which returns false to stop); pages
// without images are white. Neither the decoded stream nor its pages stand
// in memory whole. False when the stream does not decode (also after the
// pages before the fault were handed on) or an image does not rebuild, with
// the reason in *pReason, or when onPage stopped (*pReason left as it is).
// A page of more than maxPagePixels pixels (by default A3 at 1200 dpi
// fits) is refused with the reason.
bool ComposePclXlPages(std::string_view stream, const std::function<bool(const PclXlPage&)>& onPage,
                       std::string* pReason, size_t maxPagePixels = size_t{300} << 20);

// Writes a composed page as a PNG file (grey when it holds no colour
// image); false when the file cannot be written.
bool WritePclXlPagePng(const PclXlPage& page, const std::filesystem::path& file);

// The file of a page image: dir/page001.png, ...
std::filesystem::path PagePng(const std::filesystem::path& dir, int page);

// Removes the page images of an earlier run from a folder (page001.png
// on, up to the first missing one).
void RemovePagePngs(const std::filesystem::path& dir);

// Whether a job carries its pages as images: a PCL XL job of a printer in
// raster mode.
bool HasPclXlPageImages(const std::string& printer, std::string_view job);

// The pages of a PCL XL stream composed as above, written as
// dir/page001.png, ...: what the printer receives. False, with an ERROR:
// line, when the stream does not decode, an image does not rebuild or a
// file cannot be written; an INFO: line for each page without images.
// `read` (when given) is told, as each page is written, the offset before
// which the stream has been read (the caller may give that memory back).
bool PclXlPagePngs(std::string_view stream, const std::filesystem::path& dir, int* pWritten, std::ostream& err,
                   const std::function<void(size_t)>& read = {});

// The pages of a PCL 5 stream drawn by the PCL 5 reader (fills, HP-GL/2,
// rasters and text), written as dir/page001.png, ...; false,
// with an ERROR: line, when the stream fails the strict checks or a file
// cannot be written. The stream is read a page at a time; `read` as above.
bool Pcl5PagePngs(std::string_view stream, const std::filesystem::path& dir, int* pWritten, std::ostream& err,
                  const std::function<void(size_t)>& read = {});

// The point reached before each file of a job is read (platform/testpoint.h).
inline constexpr char kReadingFilePoint[] = "print-reading-file";

// Runs a program with an argument vector (no shell), its output and errors
// into a log file; its exit status, -1 when it cannot be started.
int RunProgram(const std::vector<std::string>& argv, const std::string& log);

}  // namespace zvgdi
