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
    {0, "Done."},
    {1, "The function is not supported here."},
    {2, "No such file."},
    {3, "No such folder."},
    {4, "The file could not be opened."},
    {5, "Access denied."},
    {6, "Not a valid handle."},
    {8, "Out of memory."},
    {11, "The program file has the wrong format."},
    {13, "The data is not valid."},
    {14, "Out of memory for this operation."},
    {17, "A file cannot be moved to another drive."},
    {18, "No more files."},
    {31, "The device does not work."},
    {32, "The file is in use by another process."},
    {38, "End of file reached."},
    {50, "Not supported."},
    {53, "Network path not found."},
    {63, "The spooled file was removed before it printed."},
    {80, "The file already exists."},
    {87, "A parameter is wrong."},
    {111, "The file name is too long."},
    {112, "The disk is full."},
    {121, "The time-out of the semaphore ran out."},
    {122, "The buffer is too small."},
    {123, "The name is not a valid file, folder or volume name."},
    {124, "Wrong level for this call."},
    {126, "Module not found."},
    {127, "Entry point not found in the module."},
    {131, "Seek before the start of the file."},
    {145, "The folder is not empty."},
    {161, "The path given is not valid."},
    {170, "Busy: the resource is in use."},
    {183, "That file already exists."},
    {193, "Not a loadable program."},
    {206, "The file name or extension is too long."},
    {234, "More data is waiting."},
    {258, "Timed out waiting."},
    {259, "No more data."},
    {267, "Not a valid folder name."},
    {298, "Too many posts were made to a semaphore."},
    {317, "No text exists for this message number."},
    {995, "The I/O operation was ended because its thread or the object ended it."},
    {1004, "The flags are not valid."},
    {1009, "The settings store is damaged."},
    {1010, "Not a valid settings key."},
    {1011, "The settings key could not be opened."},
    {1012, "The settings key could not be read."},
    {1013, "The settings key could not be written."},
    {1015, "The settings store is damaged beyond repair."},
    {1018, "The settings key is being deleted."},
    {1113, "A character has no equivalent in the target code page."},
    {1114, "A module's start-up routine failed."},
    {1167, "The device is not connected."},
    {1168, "Not found."},
    {1215, "The network name is malformed."},
    {1223, "Cancelled by the user."},
    {1338, "The security descriptor does not have a form this system can use."},
    {1400, "Not a valid window handle."},
    {1404, "The hook handle is not valid."},
    {1426, "The hook kind is not valid."},
    {1428, "A global hook needs the module that holds its procedure."},
    {1460, "The time limit ran out."},
    {1796, "Unknown port."},
    {1797, "Unknown printer driver."},
    {1800, "Not a valid priority."},
    {1801, "Not a valid printer name."},
    {1802, "A printer of that name exists already."},
    {1803, "Not a valid printer command."},
    {1805, "Not a valid environment."},
    {1812, "The module has no resources."},
    {1813, "The module has no resources of that type."},
    {1814, "The module has no resource of that name."},
    {1815, "The module has no resource in that language."},
    {1906, "The printer is in a state that does not allow this."},
    {3000, "The print monitor named is not installed."},
    {3004, "No document was started on the printer."},
    {3006, "The print monitor is already installed."},
    {3007, "The print monitor does not offer the functions it needs."},
    {15106, "The listing was stopped by the caller."},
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
