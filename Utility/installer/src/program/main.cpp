// XnrInst.exe: sets up the print service on a point-and-print client.
#include "flow.h"
#include "platform/shellapi.h"

int main() {
  const LPCWSTR line = GetCommandLineW();
  return XnrInstMain(ParametersOf(line), line);
}
