#include "platform/testpoint.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "platform/settings.h"

namespace zv::testpoint {
namespace {

std::mutex g_mu;
std::map<std::string, std::function<void()>, std::less<>>* g_actions = nullptr;  // guarded by g_mu
std::set<std::string, std::less<>>* g_failing = nullptr;                           // guarded by g_mu
std::map<std::string, int, std::less<>>* g_failedCounts = nullptr;                 // guarded by g_mu

// The action the environment gives for `name`, or an empty view.
std::string_view EnvAction(std::string_view all, std::string_view name) {
  while (!all.empty()) {
    size_t end = all.find(';');
    std::string_view item = all.substr(0, end);
    all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
    size_t eq = item.find('=');
    if (eq != std::string_view::npos && item.substr(0, eq) == name) return item.substr(eq + 1);
  }
  return {};
}

long Number(std::string_view s) {
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
    if (v > 100000000) return -1;
  }
  return s.empty() ? -1 : v;
}

void Pause(const std::string& path) {
  namespace fs = std::filesystem;
  std::ofstream(path + ".reached").put('1');
  fs::path go = path + ".go";
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::error_code ec;
  while (!fs::exists(go, ec) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  fs::remove(go, ec);
}

void RunEnvAction(std::string_view action) {
  if (action == "kill") {
    ::kill(::getpid(), SIGKILL);
    ::_exit(137);
  }
  size_t colon = action.find(':');
  std::string_view verb = action.substr(0, colon);
  std::string_view arg = colon == std::string_view::npos ? std::string_view() : action.substr(colon + 1);
  if (verb == "exit") {
    long code = Number(arg);
    ::_exit(code < 0 ? 1 : static_cast<int>(code & 0xFF));
  } else if (verb == "stall") {
    long ms = Number(arg);
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  } else if (verb == "pause" && !arg.empty()) {
    Pause(std::string(arg));
  }
}

// Runs the point's action; true when the setting asks it to fail.
bool Act(const char* name) {
  std::function<void()> action;
  {
    std::lock_guard lock(g_mu);
    if (g_actions) {
      if (auto it = g_actions->find(std::string_view(name)); it != g_actions->end()) action = it->second;
    }
  }
  if (action) {
    action();
    return false;
  }
  std::optional<std::string> env = zv::settings::Get("TestPoint");
  if (!env || env->empty()) return false;
  std::string_view what = EnvAction(*env, name);
  if (what == "fail") return true;
  if (!what.empty()) RunEnvAction(what);
  return false;
}

}  // namespace

void Reach(const char* name) { Act(name); }

bool Fails(const char* name) {
  {
    std::lock_guard lock(g_mu);
    if (g_failing && g_failing->find(std::string_view(name)) != g_failing->end()) {
      if (!g_failedCounts) g_failedCounts = new std::map<std::string, int, std::less<>>;
      ++(*g_failedCounts)[name];
      return true;
    }
  }
  return Act(name);
}

int FailedCountForTests(const char* name) {
  std::lock_guard lock(g_mu);
  if (!g_failedCounts) return 0;
  auto it = g_failedCounts->find(std::string_view(name));
  return it == g_failedCounts->end() ? 0 : it->second;
}

void SetFailingForTests(const char* name, bool bFail) {
  std::lock_guard lock(g_mu);
  if (!g_failing) g_failing = new std::set<std::string, std::less<>>;
  if (bFail) g_failing->insert(name);
  else g_failing->erase(std::string(name));
}

void SetForTests(const char* name, std::function<void()> action) {
  std::lock_guard lock(g_mu);
  if (!g_actions) g_actions = new std::map<std::string, std::function<void()>, std::less<>>;
  if (action) (*g_actions)[name] = std::move(action);
  else g_actions->erase(std::string(name));
}

}  // namespace zv::testpoint
