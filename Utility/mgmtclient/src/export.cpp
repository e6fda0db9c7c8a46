// rqclient.dll's export and its process attach and detach.
#include <new>

#include "factory.h"
#include "platform/loader.h"
#include "trace.h"

namespace {

rqclient::CRqClientFactory* g_factory = nullptr;

}  // namespace

ZV_EXPORT int32_t RQCLIENT_GetInstance(const RqClientParams* params, uint8_t forceInit, CRqClient** client) {
  if (!params || !client) return VQRQC_RESULT_ARGUMENT_ERROR;
  if (!g_factory) {
    g_factory = new (std::nothrow) rqclient::CRqClientFactory();
    if (!g_factory) return VQRQC_RESULT_INTERNAL_ERROR;
    rqclient::Trace("RQCLIENT_GetInstance(): new CRqClientFactory()");
  }
  const RqClientParams copy = *params;
  return g_factory->GetInstance(copy, forceInit, client);
}

ZV_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    rqclient::Trace("DllMain(): DLL_PROCESS_ATTACH");
  } else if (reason == DLL_PROCESS_DETACH) {
    rqclient::Trace("DllMain(): DLL_PROCESS_DETACH");
    delete g_factory;
    g_factory = nullptr;
  }
  return TRUE;
}
