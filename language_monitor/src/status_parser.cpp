// Replies of the printer applied to the port: spooler port status, memory
// sizes, raw reply text under the monitor key and the end of jobs.
#include <cstdio>
#include <cstring>
#include <string>

#include "error_log.h"
#include "monitor.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/errors.h"
#include "session_bridge.h"

namespace {

struct StatusCodeMap {
  DWORD pjl;
  DWORD portStatus;
};

constexpr StatusCodeMap kStatusCodeMap[] = {
    {10001, 0},
    {10002, 0},
    {11002, 0},
    {40022, PORT_STATUS_PAPER_JAM},
    {40034, PORT_STATUS_PAPER_PROBLEM},
    {40079, PORT_STATUS_OFFLINE},
    {40019, PORT_STATUS_OUTPUT_BIN_FULL},
    {10003, PORT_STATUS_WARMING_UP},
    {10006, PORT_STATUS_TONER_LOW},
    {40038, PORT_STATUS_TONER_LOW},
    {30016, PORT_STATUS_OUT_OF_MEMORY},
    {40021, PORT_STATUS_DOOR_OPEN},
    {30078, PORT_STATUS_POWER_SAVE},
    {41002, PORT_STATUS_PAPER_PROBLEM},
    {35078, PORT_STATUS_POWER_SAVE},
    {0, 0},
};

void PublishRawStatus(const char* text, size_t length) {
  if (!HasMonitorKeyPath()) return;
  WriteMonitorSetting(u"StatusRaw", REG_BINARY, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(length));
  DWORD change = 0;
  DWORD next = ReadMonitorDword(u"StatusChange", &change) ? change + 1 : 1;
  if (next == 0) next = 1;
  WriteMonitorSetting(u"StatusChange", REG_DWORD, reinterpret_cast<const BYTE*>(&next), 4);
}

void DebugName(DWORD result) {
  OutputDebugStringA(PjlResultName(result));
  OutputDebugStringA("\n");
}

void EndOfJob(IniPort* port, DWORD jobId) {
  char line[64];
  std::snprintf(line, sizeof line, "#### Detect EOJ( Job=%d ) ####\n", static_cast<int>(jobId));
  OutputDebugStringA(line);
  // The newest job is looked up under the port-list lock and used by
  // reference (StartDocPort may retire it meanwhile): the printer data read
  // and the command write below hold up no other port.
  JobRef job = NewestJob(port);
  DWORD watchdog = job ? ReadPrinterDword(job->hPrinter, u"Watchdog", 15000) : 15000;
  g_dwWatchdogDeadline = watchdog;
  if (watchdog != 0) {
    SetPortFlags(port, PP_RUN_THREAD | PP_WATCHDOG);
    PJLMonLog("PM enter Watchdog. (%d msec)\r\n", static_cast<int>(watchdog));
    g_dwWatchdogDeadline = GetTickCount() + watchdog;
  }
  job = NewestJob(port);
  if (job && (job->dwJobFlags.load() & JOB_FLAG_HEADER_SENT) && !PortHasSession(port) && watchdog == 0 &&
      (g_settings.statusMode.load() & 0x30) != 0x10)
    WriteCommand(port, "\x1b%-12345X@PJL USTATUS DEVICE=OFF\r\n\x1b%-12345X");
  job.reset();
  if (g_settings.delayEnd.load() != 0) {
    if (IsLptPort(port)) TryEndDocPort(port, FALSE);
    PJLMonLog("PM marks EOJ.[%u]\r\n", jobId);
    RemoveJobs(port, jobId);
  }
}

}  // namespace

DWORD ParsePjlReply(IniPort* port, char* text, DWORD* consumed) {
  *consumed = 0;
  size_t length = std::strlen(text);
  const char* end = text + length;
  {
    // One debug line per call: "String to process: <", the text, ">\n".
    char line[1100];
    if (length <= sizeof line - 24) {
      std::memcpy(line, "String to process: <", 20);
      std::memcpy(line + 20, text, length);
      std::memcpy(line + 20 + length, ">\n", 3);
      OutputDebugStringA(line);
    } else {
      OutputDebugStringA(("String to process: <" + std::string(text, length) + ">\n").c_str());
    }
  }
  const char* rest = text;
  if (rest == end) return STATUS_REACHED_END_OF_COMMAND_OK;
  for (;;) {
    PublishRawStatus(rest, static_cast<size_t>(end - rest));
    TokenPair pairs[kMaxTokenPairs];
    PjlParseState state;
    InitPjlParseState(&state, rest, end, pairs);
    DWORD result = ScanPjlCommand(&state);
    DWORD scanned = static_cast<DWORD>(state.pos - rest);
    if (result == STATUS_REACHED_END_OF_COMMAND_OK) {
      SetPortFlags(port, PP_BIDI);
      ApplyStatusTokens(port, pairs, state.stored);
    } else {
      DebugName(result);
      if (result == STATUS_END_OF_STRING) return result;
    }
    *consumed += scanned;
    rest = state.pos;
    if (rest >= end) return result;
  }
}

// A reply that reports the printer's condition (a status code) sets the
// port status anew; any other reply (a job or page report, an echo, the
// device id, memory sizes) says nothing about the condition and leaves the
// status shown as it is, so that a jam stays shown until the printer
// reports it cleared.
void ApplyStatusTokens(IniPort* port, TokenPair* tokenPairs, DWORD nTokenParsed) {
  DWORD old = port->dwDeviceStatus.load();
  DWORD status = 0;
  DWORD severity = 0;
  bool bStatusReported = false;
  for (DWORD i = 0; i < nTokenParsed; ++i) {
    const TokenPair& t = tokenPairs[i];
    PJLMonLog("pjlmon! nTokenParsed=%d, Token=0x%x, Value=%d\r\n", static_cast<int>(nTokenParsed), t.token,
              static_cast<int>(t.value));
    char line[64];
    switch (t.token) {
      case TK_MEMORY_TOTAL:
        std::snprintf(line, sizeof line, "PJLMON available memory %d\n", static_cast<int>(t.value));
        OutputDebugStringA(line);
        port->dwAvailableMemory = static_cast<DWORD>(t.value);
        break;
      case TK_CONFIG_MEMORY:
      case TK_CONFIG_MEMORY_SPACED:
        std::snprintf(line, sizeof line, "PJLMON installed memory %d\n", static_cast<int>(t.value));
        OutputDebugStringA(line);
        port->dwInstalledMemory = static_cast<DWORD>(t.value);
        break;
      case TK_STATUS_ONLINE:
      case TK_DEVICE_ONLINE:
        PJLMonLog("PJLMON:ONLINE = %d\r\n", static_cast<int>(t.value));
        break;
      case TK_STATUS_CODE:
      case TK_DEVICE_CODE: {
        DWORD v = static_cast<DWORD>(t.value);
        bStatusReported = true;
        const StatusCodeMap* row = kStatusCodeMap;
        while (row->pjl != 0 && row->pjl != v) ++row;
        if (row->pjl != 0) {
          status = row->portStatus;
          if ((v >= 10000 && v <= 11999) || (v >= 30000 && v <= 30999) || (v >= 35000 && v <= 35999)) {
            severity = PORT_STATUS_TYPE_WARNING;
            ClearPortFlags(port, PP_DEVICE_ERROR);
            g_bAttention = 0;
          } else if (v >= 40001 && v <= 41999) {
            severity = PORT_STATUS_TYPE_ERROR;
            SetPortFlags(port, PP_DEVICE_ERROR);
            g_bAttention = 1;
          } else {
            severity = PORT_STATUS_TYPE_INFO;
            ClearPortFlags(port, PP_DEVICE_ERROR);
            g_bAttention = 0;
          }
          PJLMonLog("PM pMap->pjl == tokenPairs[i].value [%d]\r\n", static_cast<int>(v));
          break;
        }
        if (HasMonitorKeyPath()) WriteMonitorSetting(u"StatusCode", REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
        if ((v > 11101 && v < 12000) || (v > 41101 && v < 42000)) {
          status = PORT_STATUS_PAPER_OUT;
          severity = PORT_STATUS_TYPE_ERROR;
          SetPortFlags(port, PP_DEVICE_ERROR);
          g_bAttention = 1;
        } else if (v > 40000) {
          status = PORT_STATUS_USER_INTERVENTION;
          severity = PORT_STATUS_TYPE_ERROR;
          SetPortFlags(port, PP_DEVICE_ERROR);
          g_bAttention = 1;
        } else {
          g_bAttention = 0;
        }
        break;
      }
      case TK_JOB_ID:
        if (g_settings.ownJob.load() != 0) EndOfJob(port, static_cast<DWORD>(t.value));
        break;
      default:
        break;
    }
  }
  if (!bStatusReported) return;
  port->dwDeviceStatus = status;
  if (status != old) {
    PORT_INFO_3W info{};
    info.dwStatus = status;
    info.pszStatus = nullptr;
    info.dwSeverity = severity;
    if (!SetPortW(nullptr, port->pszPortName, 3, reinterpret_cast<LPBYTE>(&info))) {
      PJLMonLog("PM (failed) SetPort [%S]\r\n", port->pszPortName);
      port->dwDeviceStatus = old;
    }
  }
}
