// The steps of the tests that show a page in an X window on a virtual X
// server: xdotool without its output, the window messages run, and a bounded
// wait for what the presenter and the page do.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui_present.h"
#include "platform/winuser.h"
#include "xdotool_output.h"

namespace zvtest {

inline bool Xdo(const std::vector<std::string>& args) {
  std::string out;
  return XdoOutput(args, &out);
}

inline void PumpMessages() {
  MSG m;
  for (int i = 0; i < 100000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// Runs the messages and lets the presenter catch up until the condition
// holds; a bounded number of rounds, never a judgement of time.
inline bool WaitForX11(const std::function<bool()>& cond) {
  for (int round = 0; round < 30000; ++round) {
    PumpMessages();
    if (cond()) {
      zv::ui::X11PresenterSync(2000);
      return true;
    }
    zv::ui::X11PresenterSync(2000);
    PumpMessages();
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace zvtest
