// zvgdi: the graphics engine's side of printing, as a host program. It loads
// the rendering core, enables the driver, creates a PDEV and its surface for
// an installed printer and runs documents through the document and page
// hooks, with the spooler job the engine would open around each.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zvgdi {

struct SessionOptions {
  std::string printer;      // installed printer; empty: the demo printer (installed when missing)
  int documents = 1;
  int pages = 2;
  bool resetBetweenPages = false;  // ResetDC after the first page of each document
  std::string documentName = "zvgdi document";
  // The DEVMODE of the device context; empty: the printer's default as the
  // driver completes it.
  std::vector<unsigned char> devmode;
};

// What a session did, for the caller to check.
struct SessionReport {
  unsigned hookCount = 0;
  std::vector<unsigned> hookIndexes;
  unsigned long horzRes = 0, vertRes = 0, bitsPixel = 0;
  std::vector<unsigned long> jobIds;
  int pagesSent = 0;
  int resets = 0;
  bool coreInstalled = false;  // the rendering core was copied into the driver folder
  double pageSeconds = 0;      // time spent in the page hooks (DrvStartPage and DrvSendPage)
};

// Runs the session; false (with a message on err) when a step fails.
bool RunSession(const SessionOptions& options, SessionReport* report, std::ostream& out, std::ostream& err);

// The command line: zvgdi [--printer NAME] [--documents N] [--pages N] [--reset].
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zvgdi
