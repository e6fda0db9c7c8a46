// The commands of zvhost, callable without a process of their own.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zvhost {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the command could not be carried out
inline constexpr int kExitUsage = 2;   // the command line is wrong
inline constexpr int kExitCancelled = 3;  // a property sheet was cancelled: nothing was saved

// Runs one command line (without the program name); normal output goes to
// `out`, messages about failures and usage errors to `err`.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// What a Windows error code means, for the end of a message:
// "The disk is full. (error 112)". When the settings
// store could not be opened, its own account follows, naming the files
// concerned ("the settings store is damaged: ...").
std::string Explain(unsigned long code);

// `zvhost model <model file>`: compiles an XML model file and lists its
// sections, or shows why it does not compile (reason and line).
int CmdModel(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost autoconfig <printer> [<address>]`: the Device tab's automatic
// configuration of the printer (on a new Standard TCP/IP port of the address
// first, when one is given).
int CmdAutoconfig(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost modules <printer>`, `add-module <printer> <file>`, `remove-module
// <printer> <file>`: the printer's module records, and a module installed or
// removed through its install (601) and remove (602) commands.
int CmdModules(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CmdAddModule(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CmdRemoveModule(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zvhost
