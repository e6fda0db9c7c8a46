// Calls whose bodies come with the print-policy client: until then the
// policy step lets the job go on without a policy login.
#include "framework/debug.h"
#include "ui/print_option.h"

namespace zv::ui {

int CPrintOption::RunPrintPolicy(CPrinterData*, LPCWSTR, LPCWSTR) {
  DebugPrint("CPrintOption::RunPrintPolicy() - the print-policy client is not available yet\n");
  return 1;
}

}  // namespace zv::ui
