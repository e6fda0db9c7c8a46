// zvsettings-stress: several processes saving settings and printer-data
// values of one printer at once, as the concurrency test and the soak script
// (scripts/soak-settings.sh) drive them.
//
//   worker <printer> <setting> <data value> <seconds> [first]
//       Until the time is up: saves the setting (copies, nup, orientation or
//       paper) through `zvhost settings ... save` and sets the DWORD printer-
//       data value through `zvhost set-data`. Every acknowledged write is
//       printed at once: "ack <setting|value name> <value>". Copies and the
//       data value count up from `first` (default 1): later writes carry
//       larger numbers.
//   reader <printer> <seconds> <data value>...
//       Reads copies and the data values over and over and prints
//       "back <name> <old> <new>" whenever one goes back; at the end
//       "reads <n> back <m>".
//   show <printer> <data value>...
//       Prints "value <name> <stored value>" for copies, nup, orientation,
//       paper and each data value.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "framework/dll_cache.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

using Clock = std::chrono::steady_clock;

int Run(const std::vector<std::string>& args, std::string* pOut = nullptr) {
  std::ostringstream out, err;
  const int code = zvhost::Run(args, out, err);
  if (pOut) *pOut = out.str();
  return code;
}

void Ack(const std::string& name, long long value) {
  std::printf("ack %s %lld\n", name.c_str(), value);
  std::fflush(stdout);
}

// The setting's value for the i-th save: copies count up, the others cycle.
long long SettingValue(const std::string& setting, long long first, long long i) {
  if (setting == "copies") return std::min<long long>(999, first + i);
  if (setting == "nup") {
    static const int kNup[] = {2, 4, 6, 9, 12, 16};
    return kNup[i % 6];
  }
  if (setting == "orientation") return 1 + i % 2;
  if (setting == "paper") return i % 2 ? 1 : 9;  // Letter, A4
  return i;
}

int Worker(char** argv, int argc) {
  if (argc < 6) return 2;
  const std::string printer = argv[2], setting = argv[3], value = argv[4];
  const double seconds = std::atof(argv[5]);
  const long long first = argc > 6 ? std::atoll(argv[6]) : 1;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  for (long long i = 0; Clock::now() < end; ++i) {
    const long long v = SettingValue(setting, first, i);
    if (Run({"settings", printer, "set", setting, std::to_string(v), "save"}) == 0) Ack(setting, v);
    const long long n = first + i;
    if (Run({"set-data", printer, value, "--dword", std::to_string(n)}) == 0) Ack(value, n);
  }
  return 0;
}

// The stored default DEVMODE's fields and the DWORD data values.
bool ReadValues(const std::string& printer, const std::vector<std::string>& values, std::map<std::string, long long>* pOut) {
  std::string listing;
  if (Run({"settings", printer}, &listing) != 0) return false;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find(" = ");
    if (eq == std::string::npos) continue;
    (*pOut)[line.substr(0, eq)] = std::atoll(line.c_str() + eq + 3);
  }
  HANDLE h = nullptr;
  const std::u16string wide = zv::Utf8ToUtf16(printer);
  if (!OpenPrinterW(wide.c_str(), &h, nullptr)) return false;
  for (const std::string& value : values) {
    DWORD type = 0, n = 0, needed = 0;
    const std::u16string name = zv::Utf8ToUtf16(value);
    if (GetPrinterDataW(h, name.c_str(), &type, reinterpret_cast<BYTE*>(&n), sizeof n, &needed) == ERROR_SUCCESS)
      (*pOut)[value] = n;
  }
  ClosePrinter(h);
  return true;
}

int Reader(char** argv, int argc) {
  if (argc < 4) return 2;
  const std::string printer = argv[2];
  const auto end = Clock::now() + std::chrono::duration<double>(std::atof(argv[3]));
  std::vector<std::string> values(argv + 4, argv + argc);
  std::map<std::string, long long> last;
  long long reads = 0, back = 0;
  while (Clock::now() < end) {
    std::map<std::string, long long> now;
    if (!ReadValues(printer, values, &now)) continue;
    ++reads;
    for (const auto& [name, v] : now) {
      const bool bCounts = name == "copies" || std::find(values.begin(), values.end(), name) != values.end();
      if (!bCounts) continue;
      auto it = last.find(name);
      if (it != last.end() && v < it->second) {
        std::printf("back %s %lld %lld\n", name.c_str(), it->second, v);
        ++back;
      }
      last[name] = v;
    }
  }
  std::printf("reads %lld back %lld\n", reads, back);
  return 0;
}

int Show(char** argv, int argc) {
  if (argc < 3) return 2;
  std::map<std::string, long long> now;
  if (!ReadValues(argv[2], std::vector<std::string>(argv + 3, argv + argc), &now)) return 1;
  for (const auto& [name, v] : now) std::printf("value %s %lld\n", name.c_str(), v);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  DLM_Initialize();
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "worker") return Worker(argv, argc);
  if (mode == "reader") return Reader(argv, argc);
  if (mode == "show") return Show(argv, argc);
  std::fprintf(stderr, "usage: zvsettings-stress worker|reader|show <printer> ...\n");
  return 2;
}
