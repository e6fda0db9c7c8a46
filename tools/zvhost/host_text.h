// How the host shows names and codes in its messages.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace zvhost {

// A name in double quotes with control characters, and bytes that are not
// valid UTF-8, shown escaped (\n, \t, \x1b ...), so that a stored name cannot
// steer the terminal.
std::string ShownName(const std::string& utf8);
// The same without the quotes.
std::string EscapedText(const std::string& utf8);

// Whether a printer of the name is installed.
bool IsInstalledPrinter(const std::string& utf8);
// "the printer "NAME" is not installed ('zvhost printers' lists the printers)"
std::string NotInstalled(const std::string& utf8);
// Why the printer cannot be opened: the store's problem when the store is
// the reason ("the printer "X" cannot be opened: the settings store "..."
// cannot be written (No space left on device)"), else NotInstalled; empty
// when it opens.
std::string CannotOpenPrinter(const std::string& utf8);

// A wrong command line: "zvhost: MESSAGE" and where the help is, on `err`;
// answers the usage exit code (kExitUsage).
int UsageError(std::ostream& err, const std::string& message);

// Bytes as hex pairs between blanks: "1a 00 ff".
std::string HexBytes(const unsigned char* p, size_t n);
// A 32-bit result code as 0x and eight hex digits: "0x80070057".
std::string HexCode(unsigned long code);

}  // namespace zvhost
