// A source file with the discovery prefix and its short line, for the debug
// output tests.
#define ZV_DEBUG_PREFIX "Unknown: "
#define ZV_DEBUG_LINE 256
#include "framework/debug.h"

bool DiscoveryDebugPrint(const char* text) { return DebugPrint("%s", text); }
