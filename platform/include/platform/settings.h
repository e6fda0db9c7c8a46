// Process-wide settings of the platform layer (code pages, host identity,
// ...). A value set in-process wins; otherwise the environment variable
// "ZV_" + the upper-cased name is used ("AnsiCodePage" -> ZV_ANSICODEPAGE).
// Names are case-insensitive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv::settings {

// The value of a setting, or nothing when it is set neither in-process nor in
// the environment.
std::optional<std::string> Get(std::string_view name);

// Sets an in-process value (shadows the environment).
void Set(std::string_view name, std::string_view value);

// Removes the in-process value; the environment applies again.
void Clear(std::string_view name);

// A number that changes whenever an in-process value is set or cleared: a
// value read from the settings stays good while it is the same (the
// environment is taken as fixed for the process's life).
uint64_t Generation();

// The setting as an integer (decimal, or hexadecimal with a 0x prefix, an
// optional leading sign); `fallback` when it is missing or not a whole number.
int64_t GetInt(std::string_view name, int64_t fallback);

// The environment variable that backs a setting.
std::string EnvName(std::string_view name);

// Sets a value for the lifetime of the object and restores the previous
// in-process state afterwards (for tests).
class ScopedSetting {
 public:
  ScopedSetting(std::string_view name, std::string_view value);
  ~ScopedSetting();
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;  // the previous in-process value
};

}  // namespace zv::settings
