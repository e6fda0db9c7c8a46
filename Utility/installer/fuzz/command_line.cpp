// The installer's command line over arbitrary text: the parameters after
// the program name and the "-r" host, which never exceeds its buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "discovery.h"
#include "flow.h"
#include "platform/memory.h"
#include "platform/shellapi.h"
#include "platform/strings.h"
#include "zvapi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string line(size / 2, u'\0');
  if (!line.empty()) std::memcpy(line.data(), data, line.size() * 2);
  line = line.substr(0, zv::StrLenN(line.c_str(), line.size()));
  const std::u16string parameters = ParametersOf(line);
  if (parameters.size() > line.size()) __builtin_trap();
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &argc);
  if (!argv) return 0;
  // The "-r" form only: the registry search waits a minute.
  if (argc >= 3 && std::u16string(argv[1]) == u"-r") {
    char16_t host[kInstallerPathChars + 8];
    for (auto& c : host) c = u'#';
    GetRemoteHostName(line.c_str(), host);
    if (zv::StrLenN(host, kInstallerPathChars) >= kInstallerPathChars) __builtin_trap();
    for (size_t i = kInstallerPathChars; i < kInstallerPathChars + 8; ++i)
      if (host[i] != u'#') __builtin_trap();
  }
  LocalFree(argv);
  return 0;
}
