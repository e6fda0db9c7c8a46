#include "platform/error_text.h"

#include <algorithm>
#include <iterator>

namespace zv {
namespace {

struct Entry {
  DWORD code;
  const char* text;
};

// Sorted by code.
constexpr Entry kTexts[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {11, "An attempt was made to load a program with an incorrect format."},
    {13, "The data is invalid."},
    {14, "Not enough memory resources are available to complete this operation."},
    {17, "The system cannot move the file to a different disk drive."},
    {18, "There are no more files."},
    {31, "A device attached to the system is not functioning."},
    {32, "The process cannot access the file because it is being used by another process."},
    {38, "Reached the end of the file."},
    {50, "The request is not supported."},
    {53, "The network path was not found."},
    {63, "The file waiting to be printed was deleted."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {111, "The file name is too long."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {124, "The system call level is not correct."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {131, "An attempt was made to move the file pointer before the beginning of the file."},
    {145, "The directory is not empty."},
    {170, "The requested resource is in use."},
    {183, "Cannot create a file when that file already exists."},
    {193, "The file is not a valid application."},
    {206, "The filename or extension is too long."},
    {234, "More data is available."},
    {258, "The wait operation timed out."},
    {259, "No more data is available."},
    {267, "The directory name is invalid."},
    {1004, "Invalid flags."},
    {1009, "The configuration registry database is corrupt."},
    {1010, "The configuration registry key is invalid."},
    {1011, "The configuration registry key could not be opened."},
    {1012, "The configuration registry key could not be read."},
    {1013, "The configuration registry key could not be written."},
    {1015, "The registry is corrupted."},
    {1018, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {1113, "No mapping for the Unicode character exists in the target multi-byte code page."},
    {1114, "A dynamic link library (DLL) initialization routine failed."},
    {1168, "Element not found."},
    {1215, "The format of the specified network name is invalid."},
    {1223, "The operation was canceled by the user."},
    {1400, "Invalid window handle."},
    {1460, "This operation returned because the timeout period expired."},
    {1796, "The specified port is unknown."},
    {1797, "The printer driver is unknown."},
    {1800, "The specified priority is invalid."},
    {1801, "The printer name is invalid."},
    {1802, "The printer already exists."},
    {1803, "The printer command is invalid."},
    {1805, "The environment specified is invalid."},
    {1812, "The specified image file did not contain a resource section."},
    {1813, "The specified resource type cannot be found in the image file."},
    {1814, "The specified resource name cannot be found in the image file."},
    {1815, "The specified resource language ID cannot be found in the image file."},
    {1906, "The state of the printer is invalid."},
    {3004, "No document has been started on the printer."},
    {15106, "User stopped resource enumeration."},
};

constexpr bool Sorted() {
  for (size_t i = 1; i < std::size(kTexts); ++i)
    if (kTexts[i - 1].code >= kTexts[i].code) return false;
  return true;
}
static_assert(Sorted(), "the table is searched by halves");

}  // namespace

const char* ErrorText(DWORD code) {
  if ((code & 0xFFFF0000u) == 0x80070000u) code &= 0xFFFFu;
  const Entry* end = std::end(kTexts);
  const Entry* it = std::lower_bound(std::begin(kTexts), end, code,
                                     [](const Entry& e, DWORD c) { return e.code < c; });
  return it != end && it->code == code ? it->text : nullptr;
}

std::string DescribeError(DWORD code) {
  std::string number = "error " + std::to_string(code);
  const char* text = ErrorText(code);
  return text ? std::string(text) + " (" + number + ")" : number;
}

}  // namespace zv
