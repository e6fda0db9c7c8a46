/*
 * Answers the WOW64 query from the "Wow64" setting: TRUE only for "1", whatever the process
 * handle.
 */
#include "platform/wow64.h"

#include "platform/errors.h"
#include "platform/settings.h"

BOOL IsWow64Process(HANDLE, PBOOL Wow64Process) {
  if (!Wow64Process) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *Wow64Process = zv::settings::Get("Wow64").value_or("") == "1" ? TRUE : FALSE;
  return TRUE;
}
