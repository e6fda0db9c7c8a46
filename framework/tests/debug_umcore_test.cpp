// A source file with the graphics-entry prefix, for the debug output tests.
#define ZV_DEBUG_PREFIX "Jt UMCore: "
#include "framework/debug.h"

bool UmCoreIsDebug() { return IsDebug(); }
bool UmCoreDebugPrint(const char* text) { return DebugPrint("%s", text); }
bool UmCoreDebugPrintW(LPCWSTR text) { return DebugPrintW(u"%s", text); }
