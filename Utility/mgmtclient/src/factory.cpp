#include "factory.h"

#include <new>

#include "platform/strings.h"
#include "trace.h"

namespace rqclient {

CRqClientImpl* CRqClientFactory::Find(const RqClientParams& p) const {
  for (const auto& c : clients_) {
    const KeptParams& k = c->Kept();
    if (lstrcmpiA(p.address, k.address.c_str()) == 0 && lstrcmpiA(p.port, k.port.c_str()) == 0 &&
        zv::EqualsI(p.userName, k.userName) && (p.isWindowsAuth != 0) == (k.isWindowsAuth != 0))
      return c.get();
  }
  return nullptr;
}

int32_t CRqClientFactory::GetInstance(const RqClientParams& p, uint8_t forceInit, CRqClient** out) {
  const int32_t check = CheckParams(p);
  if (check != VQRQC_RESULT_OK) return check;
  Trace("CRqClientFactory::GetInstance(%s:%s, username(%s), isWindowsAuth(%d), forceInit(%d))", p.address, p.port,
        ToAnsi(p.userName).c_str(), p.isWindowsAuth, forceInit);
  int32_t rc;
  if (CRqClientImpl* found = Find(p)) {
    Trace("CRqClientFactory::GetInstance(): found existing instance, rqClientImp(%X)",
          static_cast<unsigned>(reinterpret_cast<uintptr_t>(found)));
    rc = found->Init(p, forceInit);
    if (rc == VQRQC_RESULT_OK) *out = found;
  } else {
    std::unique_ptr<CRqClientImpl> created(new (std::nothrow) CRqClientImpl());
    if (!created) return VQRQC_RESULT_INTERNAL_ERROR;
    Trace("CRqClientFactory::GetInstance(): new instance, rqClientImpl(%X)",
          static_cast<unsigned>(reinterpret_cast<uintptr_t>(created.get())));
    rc = created->Init(p, forceInit);
    if (rc == VQRQC_RESULT_OK) {
      *out = created.get();
      clients_.push_back(std::move(created));
    }
  }
  Trace("CRqClientFactory::GetInstance(): returning %d.", rc);
  return rc;
}

}  // namespace rqclient
