// Arbitrary values of the peer monitor's key copied into the monitor key:
// what is written is the peer's own status text of at most 256 bytes or a
// 93-byte status line in its template (its fixed texts, the closing quote
// at 74, "TRUE " or "FALSE" at 84), never more.
//
// Input: byte 0 the values present (bit 0 "StatusRaw", 1 "PJL Status", 2
// "PJL Status Message", 3 "PJL Online State"), bytes 1-2 the length of the
// raw text, 3-4 that of the message, then the two DWORDs and the texts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "monitor.h"
#include "outside_tools.h"
#include "platform/registry.h"

namespace {

constexpr char16_t kPeer[] = u"System\\CurrentControlSet\\Control\\Print\\Monitors\\Morvade PJL Language Monitor";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 13) return 0;
  const BYTE present = data[0];
  size_t rawLength = data[1] | (data[2] << 8), messageLength = data[3] | (data[4] << 8);
  DWORD code, online;
  std::memcpy(&code, data + 5, 4);
  std::memcpy(&online, data + 9, 4);
  const uint8_t* p = data + 13;
  size_t left = size - 13;
  rawLength = rawLength < left ? rawLength : left;
  const uint8_t* raw = p;
  p += rawLength;
  left -= rawLength;
  messageLength = messageLength < left ? messageLength : left;
  const uint8_t* message = p;

  static bool ready = [] {
    SetMonitorKeyPath(kMonitorKeyPath);
    return true;
  }();
  (void)ready;
  HKEY monitor = nullptr, peer = nullptr;
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kPeer);
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMonitorKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &monitor, nullptr) !=
          ERROR_SUCCESS ||
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPeer, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &peer, nullptr) != ERROR_SUCCESS)
    std::abort();
  RegDeleteValueW(monitor, u"StatusRaw");
  if (present & 1) RegSetValueExW(peer, u"StatusRaw", 0, REG_BINARY, raw, static_cast<DWORD>(rawLength));
  if (present & 2) RegSetValueExW(peer, u"PJL Status", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&code), 4);
  if (present & 4) RegSetValueExW(peer, u"PJL Status Message", 0, REG_BINARY, message, static_cast<DWORD>(messageLength));
  if (present & 8) RegSetValueExW(peer, u"PJL Online State", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&online), 4);

  const DWORD wrote = CUtilitySession::CopyPeerStatus(nullptr, peer);
  BYTE out[1024];
  DWORD cb = sizeof out;
  const bool have = RegQueryValueExW(monitor, u"StatusRaw", nullptr, nullptr, out, &cb) == ERROR_SUCCESS;
  if (have != (wrote == 1)) std::abort();
  if (have) {
    if (cb > 256) std::abort();
    const bool copied = (present & 1) && rawLength <= 256;
    if (copied && (cb != rawLength || std::memcmp(out, raw, cb) != 0)) std::abort();
    if (!copied) {
      if (cb != 93 || std::memcmp(out, "@PJL USTATUS DEVICE\r\nCODE=", 26) != 0 || out[74] != '"' ||
          (std::memcmp(out + 84, "TRUE ", 5) != 0 && std::memcmp(out + 84, "FALSE", 5) != 0) ||
          std::memcmp(out + 89, "\r\n\a\f", 4) != 0)
        std::abort();
      for (int i = 26; i < 31; ++i)
        if (out[i] < '0' || out[i] > '9') std::abort();
    }
  }
  RegCloseKey(peer);
  RegCloseKey(monitor);
  return 0;
}
