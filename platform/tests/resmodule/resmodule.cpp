// A module with resources for the resource and version tests. Loading it
// runs a static initialiser that appends "init" to the file named by the
// environment variable ZV_RESMODULE_LOG, so a test can tell whether the
// module's code ran.
#include <cstdio>
#include <cstdlib>

#include "platform/loader.h"
#include "platform/resources.h"

namespace {

HINSTANCE g_self = nullptr;

struct Init {
  Init() {
    const char* path = std::getenv("ZV_RESMODULE_LOG");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
      std::fputs("init\n", f);
      std::fclose(f);
    }
  }
} g_init;

}  // namespace

ZV_EXPORT BOOL DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID) {
  if (fdwReason == DLL_PROCESS_ATTACH) g_self = hinstDLL;
  return TRUE;
}

// Loads one of the module's own strings through the instance handle it was
// given at attach time.
ZV_EXPORT int ZvResTestOwnString(UINT id, LPWSTR buffer, int capacity) {
  return LoadStringW(g_self, id, buffer, capacity);
}
