// The stand-in resource module the page and dialog benchmarks are hosted
// over, loaded once for the program; its path comes from the build.
#pragma once

#include "platform/loader.h"
#include "platform/strings.h"

namespace zvbench {

inline HMODULE StandinResourceModule() {
  static HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(ZV_BENCH_RESMODULE_PATH).c_str());
  return h;
}

}  // namespace zvbench
