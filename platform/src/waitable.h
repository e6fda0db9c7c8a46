// Objects WaitForSingleObject / WaitForMultipleObjects wait on. Their state
// changes under the hub mutex, and every change that can satisfy a wait is
// followed by NotifyAll.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/handles.h"
#include "platform/types.h"

namespace zv::waits {

class Waitable : public zv::handles::HandleObject {
 public:
  // Both are called with the hub mutex held.
  virtual bool Ready() = 0;    // a wait would be satisfied now
  virtual bool TryTake() = 0;  // satisfies a wait (resets, decrements) when ready
  // True when another process can change the state (waiters poll).
  virtual bool Shared() const { return false; }
  // Called with the hub mutex held right after TryTake succeeded: true when
  // that take found the object abandoned by an owner that ended.
  virtual bool TakeAbandoned() { return false; }
};

std::mutex& HubMutex();
void NotifyAll();

// The wait itself: WAIT_OBJECT_0 + index, WAIT_ABANDONED_0 + index, or
// WAIT_TIMEOUT.
DWORD Wait(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll, DWORD timeout);

}  // namespace zv::waits
