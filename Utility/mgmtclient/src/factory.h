// The process-wide factory of client objects, keyed by address, port, user
// name (without regard to case) and authentication mode.
#pragma once

#include <memory>
#include <vector>

#include "client_impl.h"

namespace rqclient {

class CRqClientFactory {
 public:
  int32_t GetInstance(const RqClientParams& params, uint8_t forceInit, CRqClient** out);
  size_t Count() const { return clients_.size(); }

 private:
  CRqClientImpl* Find(const RqClientParams& params) const;
  std::vector<std::unique_ptr<CRqClientImpl>> clients_;
};

}  // namespace rqclient
