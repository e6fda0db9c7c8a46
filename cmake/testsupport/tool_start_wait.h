// Once the auto-configuration tool is started, a run waits to the next whole
// second of the tick count before it reads the tool's findings (the point
// "jact-started" is reached just before that wait). While the object lives,
// the ticks are moved on there to 50 ms before a whole second, so the wait
// is short instead of up to a second a run; the run does the same. A test
// that sets the point itself replaces this.
#pragma once

#include "platform/clock.h"
#include "platform/testpoint.h"

namespace zvtest {

class ShortToolStartWait {
 public:
  ShortToolStartWait() {
    zv::testpoint::SetForTests("jact-started", [] { zv::clock::SetTicks((GetTickCount64() / 1000 + 1) * 1000 - 50); });
  }
  ~ShortToolStartWait() { zv::testpoint::SetForTests("jact-started", {}); }
  ShortToolStartWait(const ShortToolStartWait&) = delete;
  ShortToolStartWait& operator=(const ShortToolStartWait&) = delete;
};

}  // namespace zvtest
