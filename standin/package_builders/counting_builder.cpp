// A counting go-between for a package builder: installed under a builder's
// name, it loads the real builder from the path in the environment value
// ZV_COUNTED_BUILDER, hands every CreateSecurityPackageData call on to it
// and writes one line a call to the call log ("COUNT first kind=N" or
// "COUNT second kind=N"), so a test sees how often a job built a package.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "builder_log.h"
#include "framework/security_package_params.h"

namespace {

using Create = void (*)(SecurityPackageParams*);

Create RealBuilder() {
  static Create create = [] () -> Create {
    const char* path = std::getenv("ZV_COUNTED_BUILDER");
    if (!path || !*path) return nullptr;
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    return module ? reinterpret_cast<Create>(dlsym(module, "CreateSecurityPackageData")) : nullptr;
  }();
  return create;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void CreateSecurityPackageData(SecurityPackageParams* p) {
  if (!p) return;
  const bool bSecond = p->pOutput && p->cbOutput;
  AppendBuilderLog(std::string("COUNT ") + (bSecond ? "second" : "first") + " kind=" + std::to_string(p->nKind));
  if (Create create = RealBuilder()) create(p);
}
