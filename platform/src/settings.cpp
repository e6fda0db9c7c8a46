#include "platform/settings.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <map>
#include <mutex>

namespace zv::settings {
namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

struct Store {
  std::mutex mutex;
  std::map<std::string, std::string> values;  // key: upper-cased name
};

std::atomic<uint64_t> g_generation{0};

Store& TheStore() {
  static Store* store = new Store;  // never destroyed: usable during exit
  return *store;
}

std::optional<std::string> GetInProcess(const std::string& key) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.values.find(key);
  if (it == s.values.end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::string EnvName(std::string_view name) { return "ZV_" + Upper(name); }

std::optional<std::string> Get(std::string_view name) {
  if (auto v = GetInProcess(Upper(name))) return v;
  if (const char* env = std::getenv(EnvName(name).c_str())) return std::string(env);
  return std::nullopt;
}

void Set(std::string_view name, std::string_view value) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.values[Upper(name)] = std::string(value);
  g_generation.fetch_add(1, std::memory_order_acq_rel);
}

void Clear(std::string_view name) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.values.erase(Upper(name));
  g_generation.fetch_add(1, std::memory_order_acq_rel);
}

uint64_t Generation() { return g_generation.load(std::memory_order_acquire); }

int64_t GetInt(std::string_view name, int64_t fallback) {
  std::optional<std::string> v = Get(name);
  if (!v) return fallback;
  std::string_view t = *v;
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  bool negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty()) return fallback;
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
  if (ec != std::errc() || end != t.data() + t.size()) return fallback;
  if (negative) {
    if (magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return fallback;
    return static_cast<int64_t>(0 - magnitude);
  }
  if (magnitude > static_cast<uint64_t>(INT64_MAX)) return fallback;
  return static_cast<int64_t>(magnitude);
}

ScopedSetting::ScopedSetting(std::string_view name, std::string_view value)
    : name_(name), previous_(GetInProcess(Upper(name))) {
  Set(name, value);
}

ScopedSetting::~ScopedSetting() {
  if (previous_)
    Set(name_, *previous_);
  else
    Clear(name_);
}

}  // namespace zv::settings
