// Arbitrary Function Discovery tables walked for a port's address: the
// input is split at 0x00 bytes into rows of "port|address[;address...]|order"
// (UTF-8), then the port of the first row is looked up. The answer always
// ends within its 260-character buffer.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "platform/function_discovery.h"
#include "platform/registry.h"
#include "platform/strings.h"

// Builds up to four instances from the input, runs one lookup on a CJSACT without printer data,
// and aborts on a failed call, an unterminated answer or a changed guard word.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The table outlives one call, so entries of an earlier input could otherwise answer this
  // lookup.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, zv::fd::kPnpTableKey);
  std::vector<std::string> rows;
  size_t at = 0;
  // With <=, empty input still gives one empty row.
  while (at <= text.size() && rows.size() < 4) {
    size_t end = text.find('\0', at);
    if (end == std::string::npos) end = text.size();
    rows.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::string firstPort;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& r = rows[i];
    const size_t bar = r.find('|');
    const std::string port = r.substr(0, bar);
    std::vector<std::u16string> addresses;
    bool bAddressFirst = false;
    if (bar != std::string::npos) {
      const size_t bar2 = r.find('|', bar + 1);
      // For "P|a;b|1", bar is 1 and bar2 is 5, so the list is "a;b" and r[6] sets the flag.
      std::string list = r.substr(bar + 1, bar2 == std::string::npos ? std::string::npos : bar2 - bar - 1);
      bAddressFirst = bar2 != std::string::npos && r.size() > bar2 + 1 && r[bar2 + 1] == '1';
      size_t s = 0;
      while (s <= list.size() && addresses.size() < 4) {
        size_t e = list.find(';', s);
        if (e == std::string::npos) e = list.size();
        // Empty pieces are skipped and don't count towards the four.
        if (e > s) addresses.push_back(zv::Utf8ToUtf16(list.substr(s, e - s)));
        s = e + 1;
      }
    }
    if (i == 0) firstPort = port;
    zv::fd::AddPnpInstance(u"i" + std::u16string(1, static_cast<char16_t>(u'0' + i)), zv::Utf8ToUtf16(port), addresses,
                           bAddressFirst);
  }
  WCHAR out[261];
  // The lookup leaves the buffer untouched when no instance matches, so it must start empty.
  out[0] = 0;
  // Guard word just past the 260 characters the callee may write.
  out[260] = 0x5A5A;
  CJSACT act(nullptr);
  if (!act.GetIPAddressFromWSDPort(out, firstPort.c_str())) std::abort();
  size_t n = 0;
  while (n < 260 && out[n]) ++n;
  if (n >= 260 || out[260] != 0x5A5A) std::abort();
  return 0;
}
