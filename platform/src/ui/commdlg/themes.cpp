// Themes and sounds: answered from settings, recorded in the call log.
#include <cstdio>

#include "platform/ui_calllog.h"
#include "platform/winuser.h"

BOOL MessageBeep(UINT uType) {
  char args[16];
  std::snprintf(args, sizeof args, "0x%x", uType);
  zv::ui::RecordCall("MessageBeep", args);
  return TRUE;
}
