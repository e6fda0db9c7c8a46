// The UI call log: calls from many threads are all kept, each thread's in
// its order, and a clear empties it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/ui_calllog.h"

namespace {

TEST(UiCallLog, KeepsEveryCallFromEveryThread) {
  zv::ui::ClearCallLog();
  constexpr int kThreads = 4, kCalls = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kCalls; ++i) zv::ui::RecordCall("T" + std::to_string(t), std::to_string(i));
    });
  for (std::thread& th : threads) th.join();
  const std::vector<zv::ui::LoggedCall> calls = zv::ui::ReadCallLog();
  ASSERT_EQ(calls.size(), static_cast<size_t>(kThreads * kCalls));
  std::vector<int> next(kThreads, 0);
  for (const zv::ui::LoggedCall& c : calls) {
    const int t = std::stoi(c.name.substr(1));
    EXPECT_EQ(c.args, std::to_string(next[t]++));
  }
  zv::ui::ClearCallLog();
  EXPECT_TRUE(zv::ui::ReadCallLog().empty());
}

}  // namespace
