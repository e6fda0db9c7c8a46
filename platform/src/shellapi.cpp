#include "platform/shellapi.h"

#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/strings.h"

namespace {

std::mutex g_mutex;
std::u16string g_line;
bool g_bSet = false;

// One argument quoted so that the splitting gives it back.
std::u16string Quote(const std::u16string& arg) {
  if (!arg.empty() && arg.find_first_of(u" \t\"") == std::u16string::npos) return arg;
  std::u16string out = u"\"";
  size_t slashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++slashes;
      continue;
    }
    out.append(c == u'"' ? slashes * 2 + 1 : slashes, u'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, u'\\');
  return out + u"\"";
}

std::u16string RealCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string line;
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\0', at);
    if (end == std::string::npos) end = all.size();
    if (!line.empty()) line += u' ';
    line += Quote(zv::Utf8ToUtf16(all.substr(at, end - at)));
    at = end + 1;
  }
  return line;
}

}  // namespace

LPWSTR GetCommandLineW() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_bSet) {
    g_line = RealCommandLine();
    g_bSet = true;
  }
  return g_line.data();
}

LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs) {
  if (!pNumArgs) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::vector<std::u16string> args =
      zv::process::SplitCommandLine(lpCmdLine ? std::u16string_view(lpCmdLine) : std::u16string_view());
  size_t chars = 0;
  for (const auto& a : args) chars += a.size() + 1;
  const size_t cbPointers = (args.size() + 1) * sizeof(LPWSTR);
  auto* block = static_cast<BYTE*>(LocalAlloc(LPTR, cbPointers + chars * sizeof(char16_t)));
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* argv = reinterpret_cast<LPWSTR*>(block);
  auto* text = reinterpret_cast<char16_t*>(block + cbPointers);
  for (size_t i = 0; i < args.size(); ++i) {
    argv[i] = text;
    std::memcpy(text, args[i].c_str(), (args[i].size() + 1) * sizeof(char16_t));
    text += args[i].size() + 1;
  }
  argv[args.size()] = nullptr;
  *pNumArgs = static_cast<int>(args.size());
  return argv;
}

void zv::shell::SetCommandLineForTests(const char16_t* line) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_bSet = line != nullptr;
  g_line = line ? line : u"";
}
