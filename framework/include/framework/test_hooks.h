// Named points where a test can stop or end a process: the interleaving and
// crash tests of the settings save and the printer install run the real
// programs and steer them through two settings (environment variables
// ZV_TESTPAUSEAT / ZV_TESTPAUSEFILE and ZV_TESTEXITAT). Without the settings
// the points cost one lookup each and do nothing.
#pragma once

namespace zv::testhooks {

// When the setting "TestPauseAt" names this point, the process creates the
// file named by the setting "TestPauseFile" and waits until that file is
// removed again (at most 60 seconds).
void PausePoint(const char* pszPoint);

// When the setting "TestExitAt" names this point, the process ends at once,
// as kill -9 would end it: nothing is flushed or closed.
void ExitPoint(const char* pszPoint);

}  // namespace zv::testhooks
