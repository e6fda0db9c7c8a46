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

// Runs one command line (without the program name); normal output goes to
// `out`, messages about failures and usage errors to `err`.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `zvhost model <model file>`: compiles an XML model file and lists its
// sections, or shows why it does not compile (reason and line).
int CmdModel(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zvhost
