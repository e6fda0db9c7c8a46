// zvspool: the spooler's printing side on the command line. Ports of the
// raw TCP port monitor, jobs sent through the port service (language
// monitor and port monitor), an outside tool that talks to the language
// monitor over its mailslots, the memory query and the power broadcast.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zvspool {

// Runs one command line (without the program name); returns the exit code.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The outside tool's records (little-endian, UTF-16LE texts with their
// terminating zero). Exposed for tests.
std::string BuildOpenRecord(const std::u16string& port, const std::u16string& replySlot,
                            const std::u16string& printer);
std::string BuildPostPrinter(const std::string& bytes);
std::string BuildLifeTick(uint32_t deadline);
std::string BuildGetPnpId();
std::string BuildClose();

// Splits "host:port"; false when it is not one.
bool SplitAddress(const std::string& text, std::string* host, uint16_t* port);

}  // namespace zvspool
