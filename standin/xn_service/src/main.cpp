// The print service stand-in, installed as "XNService.exe": it appends
// "start PID" to XNService.log in the state folder when it starts and
// "stop PID" when it is asked to end (SIGTERM), then ends.
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/state.h"

namespace {

bool Record(const char* what) {
  std::ofstream out(zv::state::Folder() / "XNService.log", std::ios::app);
  out << what << ' ' << getpid() << '\n';
  return static_cast<bool>(out.flush());
}

}  // namespace

int main() {
  // The stop is waited for, not caught: none can slip past the wait.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  if (sigprocmask(SIG_BLOCK, &stops, nullptr) != 0) return 1;
  if (!Record("start")) return 1;
  int signal = 0;
  if (sigwait(&stops, &signal) != 0) return 1;
  return Record("stop") ? 0 : 1;
}
