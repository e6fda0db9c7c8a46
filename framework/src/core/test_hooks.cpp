#include "framework/test_hooks.h"

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <chrono>
#include <filesystem>

#include "platform/settings.h"

namespace zv::testhooks {
namespace {

bool Named(const char* pszSetting, const char* pszPoint) {
  std::optional<std::string> point = zv::settings::Get(pszSetting);
  return point && pszPoint && *point == pszPoint;
}

}  // namespace

void PausePoint(const char* pszPoint) {
  if (!Named("TestPauseAt", pszPoint)) return;
  std::optional<std::string> file = zv::settings::Get("TestPauseFile");
  if (!file || file->empty()) return;
  if (FILE* f = std::fopen(file->c_str(), "w")) std::fclose(f);
  std::error_code ec;
  for (int i = 0; i < 6000 && std::filesystem::exists(*file, ec); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void ExitPoint(const char* pszPoint) {
  if (!Named("TestExitAt", pszPoint)) return;
  std::raise(SIGKILL);
}

}  // namespace zv::testhooks
