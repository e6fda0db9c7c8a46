// The registry thread of a utility session: new status texts of the monitor
// key to the session's clients, and the peer language monitor's status
// mirrored into the monitor key.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "error_log.h"
#include "mail_message.h"
#include "monitor.h"
#include "outside_tools.h"
#include "platform/registry.h"
#include "platform/threads.h"

namespace {

// The key another language monitor publishes its status under.
constexpr char16_t kPeerKeyPath[] = u"System\\CurrentControlSet\\Control\\Print\\Monitors\\Morvade PJL Language Monitor";

constexpr DWORD kPeerRawBytes = 256;
constexpr DWORD kMessageBytes = 33;
constexpr size_t kLineBytes = 93;
constexpr size_t kCodeAt = 26, kCodeEnd = 31, kMessageAt = 42, kQuoteAt = 74, kOnlineAt = 84;

// The composed status line with its three fields still to fill.
constexpr char kLineTemplate[] =
    "@PJL USTATUS DEVICE\r\n"
    "CODE=yyyyy\r\n"
    "DISPLAY=\"(NULL)                          \"\r\n"
    "ONLINE=zzzzz\r\n\a\f";
static_assert(sizeof(kLineTemplate) - 1 == kLineBytes);
static_assert(kLineTemplate[kCodeAt] == 'y' && kLineTemplate[kCodeEnd] == '\r');
static_assert(kLineTemplate[kMessageAt - 1] == '"' && kLineTemplate[kQuoteAt] == '"');
static_assert(kLineTemplate[kOnlineAt] == 'z');

bool ReadPeer(HKEY hPeer, const char16_t* name, BYTE* data, DWORD* cb) {
  return RegQueryValueExW(hPeer, name, nullptr, nullptr, data, cb) == ERROR_SUCCESS;
}

bool ReadPeerDword(HKEY hPeer, const char16_t* name, DWORD* value) {
  DWORD v = 0, cb = sizeof v;
  if (!ReadPeer(hPeer, name, reinterpret_cast<BYTE*>(&v), &cb) || cb != sizeof v) return false;
  *value = v;
  return true;
}

bool ReadStatusChange(DWORD* value) { return ReadMonitorDword(u"StatusChange", value); }

}  // namespace

DWORD CUtilitySession::PostStatusRaw(CUtilitySession* session) {
  DWORD cb = 0;
  if (!ReadMonitorSetting(u"StatusRaw", nullptr, &cb) || cb == 0) return 0;
  std::unique_ptr<BYTE[]> text(new (std::nothrow) BYTE[cb + 1]());
  if (!text) return 0;
  DWORD cbRead = cb;
  if (ReadMonitorSetting(u"StatusRaw", text.get(), &cbRead) && cbRead <= cb) {
    // The text up to its first zero byte.
    const DWORD n = static_cast<DWORD>(strnlen(reinterpret_cast<const char*>(text.get()), cbRead));
    CMailMessage record;
    record.Build(typePostHost, &n, text.get());
    if (session) session->SendToClients(&record);
  }
  return 1;
}

DWORD CUtilitySession::CopyPeerStatus(CUtilitySession* /*session*/, HKEY hPeer) {
  if (!hPeer) return 0;
  BYTE line[kPeerRawBytes] = {};
  DWORD cbLine = sizeof line;
  if (!ReadPeer(hPeer, u"StatusRaw", line, &cbLine) || cbLine > sizeof line) {
    DWORD code = 0;
    if (!ReadPeerDword(hPeer, u"PJL Status", &code)) return 0;
    std::memcpy(line, kLineTemplate, kLineBytes);
    // The message within its 33 bytes; one that fills them gives its last
    // byte to the closing quote.
    DWORD cbMessage = kMessageBytes;
    if (!ReadPeer(hPeer, u"PJL Status Message", line + kMessageAt, &cbMessage) || cbMessage > kMessageBytes) return 0;
    if (cbMessage == kMessageBytes) line[kQuoteAt] = '"';
    // Five digits; a code above 99999 keeps its last five.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(code % 100000u));
    std::memcpy(line + kCodeAt, digits, 5);
    line[kCodeEnd] = '\r';
    DWORD online = 0;
    if (!ReadPeerDword(hPeer, u"PJL Online State", &online)) return 0;
    std::memcpy(line + kOnlineAt, online ? "TRUE " : "FALSE", 5);
    cbLine = kLineBytes;
  }
  if (WriteMonitorSetting(u"StatusRaw", REG_BINARY, line, cbLine) != ERROR_SUCCESS) return 0;
  return 1;
}

DWORD CUtilitySession::RegistryThreadProc(LPVOID self) {
  auto* s = static_cast<CUtilitySession*>(self);
  std::u16string path;
  if (!s || !GetMonitorKeyPath(&path)) {
    ErrorLogPrintf("VS (reg) no path.\r\n");
    return 0;
  }
  HANDLE hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!hEvent) return 0;
  DWORD dwChange = 0;
  if (ReadStatusChange(&dwChange)) {
    ErrorLogPrintf("VS (reg) got StatusChange [%d]\r\n", static_cast<int>(dwChange));
  } else {
    ErrorLogPrintf("VS (reg) no StatusChange\r\n");
    dwChange = 0;
  }
  DWORD dwHeartbeat = 0xFFFFFFFFu;
  auto statusChanged = [&] {
    DWORD now = 0;
    if (ReadStatusChange(&now) && now != dwChange) {
      PostStatusRaw(s);
      dwChange = now;
    }
  };
  for (;;) {
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
      ErrorLogPrintf("VS (reg) invalid path [%S]\r\n", path.c_str());
      ErrorLogWriteLastError();
      break;
    }
    HKEY hPeer = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPeerKeyPath, 0, KEY_READ, &hPeer) != ERROR_SUCCESS) hPeer = nullptr;
    RegNotifyChangeKeyValue(hKey, FALSE, REG_NOTIFY_CHANGE_LAST_SET, hEvent, TRUE);
    const HANDLE waits[2] = {hEvent, s->m_hPollingEvents[eventKiller]};
    const DWORD w = waits[1] ? WaitForMultipleObjects(2, waits, FALSE, s->m_dwFrequency)
                             : WaitForSingleObject(hEvent, s->m_dwFrequency);
    const bool bEnd = w != WAIT_OBJECT_0 && w != WAIT_TIMEOUT;
    if (w == WAIT_OBJECT_0) {
      statusChanged();
    } else if (w == WAIT_TIMEOUT) {
      statusChanged();
      DWORD beat = 0;
      if (hPeer && ReadPeerDword(hPeer, u"Heartbeat", &beat) && beat != dwHeartbeat) {
        CopyPeerStatus(s, hPeer);
        dwHeartbeat = beat;
      }
    }
    if (hPeer) RegCloseKey(hPeer);
    RegCloseKey(hKey);
    if (bEnd) break;
    ResetEvent(hEvent);
  }
  CloseHandle(hEvent);
  return 0;
}
