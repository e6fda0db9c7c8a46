// The print-policy comment lines that the PCL modules write at the end of a
// print-policy job: server and port, colour mode, duplex and binding,
// staple, punch and booklet, each a complete "!R! CMNT ...; EXIT;" line.
#pragma once

#include <string>
#include <vector>

class CApiPrintJob;

// The lines in their order; only the first ends with a line feed. Server
// and port lose ';', control characters and DEL, and the server is
// shortened first so that the first line keeps its line feed within
// kPrintPolicyLineSize - 1 bytes. The Binding line only for duplex jobs.
inline constexpr size_t kPrintPolicyLineSize = 260;
std::vector<std::string> PrintPolicyCommentLines(CApiPrintJob* pJob);
