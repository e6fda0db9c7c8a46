// `zvgdi print`: an lp-like print command. Files (UTF-8 text, PNG and JPEG
// images) or the built-in test document are printed on an installed
// printer through the driver, with options set through the driver's own
// settings code; progress is reported in the form of a CUPS filter.
#pragma once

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

}  // namespace zvgdi
