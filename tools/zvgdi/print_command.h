// `zvgdi print`: an lp-like print command. Files (UTF-8 text, PNG and JPEG
// images) or the built-in test document are printed on an installed
// printer through the driver, with options set through the driver's own
// settings code; progress is reported in the form of a CUPS filter.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace zvgdi {

// The print command's help text.
extern const char kPrintUsage[];

// Runs `print` with its arguments (those after the word "print"). Progress
// goes to err as "INFO: ", "PAGE: <n> <copies>" and "ERROR: " lines; help
// to out. 0 when the job was printed, 1 when it failed, 2 for a usage
// error (an unknown option or value, named in the ERROR: line).
int RunPrint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The images of a PCL XL stream (a raster printer's pages) drawn into page
// bitmaps at the stream's resolution, each at its cursor and page origin,
// scaled to its destination size, written as dir/page001.png, ...: what the
// printer receives. False, with an ERROR: line, when the stream does not
// decode or an image does not rebuild; pages without images are white,
// with an INFO: line.
bool PclXlPagePngs(const std::string& stream, const std::filesystem::path& dir, int* pWritten, std::ostream& err);

}  // namespace zvgdi
