// The print-time prompt library of the tests, installed in the driver folder
// under the printer-interface library's name: its code-prompt export shows
// nothing and answers the number the environment's ZV_TEST_PROMPT_RESULT
// holds (0 without it; 2 is the user's cancel), counting its calls in
// ZV_TEST_PROMPT_CALLS.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/loader.h"
#include "platform/types.h"

ZV_EXPORT BOOL DllMain(HINSTANCE /*hInstance*/, DWORD /*dwReason*/, LPVOID /*pReserved*/) { return TRUE; }

ZV_EXPORT INT OnManageCodeDlgForCal(HANDLE hPrinter, void* pPrinterData, LPSTR pszManageCode) {
  if (!hPrinter || !pPrinterData || !pszManageCode) return 0;
  const char* calls = std::getenv("ZV_TEST_PROMPT_CALLS");
  const int n = calls ? std::atoi(calls) : 0;
  setenv("ZV_TEST_PROMPT_CALLS", std::to_string(n + 1).c_str(), 1);
  const char* result = std::getenv("ZV_TEST_PROMPT_RESULT");
  return result ? std::atoi(result) : 0;
}
