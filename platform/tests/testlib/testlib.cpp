// A module for the loader tests. Every DllMain call is appended as one line
// to the file named by the environment variable ZV_TESTLIB_LOG:
//   "<reason> <reserved: 0 or 1> <the module's own file name>"
// With ZV_TESTLIB_REFUSE=1 the module refuses DLL_PROCESS_ATTACH.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/loader.h"
#include "platform/strings.h"

namespace {

int g_attachCount = 0;

void Log(HINSTANCE self, DWORD reason, LPVOID reserved) {
  const char* path = std::getenv("ZV_TESTLIB_LOG");
  if (!path || !*path) return;
  char name[MAX_PATH] = {};
  GetModuleFileNameA(self, name, MAX_PATH);
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%u %d %s\n", static_cast<unsigned>(reason), reserved ? 1 : 0, name);
    std::fclose(f);
  }
}

}  // namespace

// Not exported: GetProcAddress must not find it.
extern "C" int ZvTestLibHidden() { return 7; }

ZV_EXPORT BOOL DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved) {
  Log(hinstDLL, fdwReason, lpvReserved);
  if (fdwReason == DLL_PROCESS_ATTACH) {
    const char* refuse = std::getenv("ZV_TESTLIB_REFUSE");
    if (refuse && std::strcmp(refuse, "1") == 0) return FALSE;
    ++g_attachCount;
  }
  return TRUE;
}

ZV_EXPORT int ZvTestLibAdd(int a, int b) { return a + b; }

// Attach calls this copy of the module has seen (one per load).
ZV_EXPORT int ZvTestLibAttachCount() { return g_attachCount; }
