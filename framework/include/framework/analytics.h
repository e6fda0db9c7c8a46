// The usage-statistics sender: a short-lived object that posts the job's
// print settings and output figures as web-analytics event hits (measurement
// protocol version 1, one form-encoded POST "collect" per hit) over HTTPS.
//
// Sent only with the user's consent (the caller tests it). Hits go one at a
// time on the caller's thread: each is posted and waited for, at most
// "TelemetryTimeoutMs" milliseconds (default 10000), before the next goes.
//
// Settings (platform/settings.h):
//   TelemetryUrl          https://HOST[:PORT] of the endpoint; without it (or
//                         with another form) no connection is opened and
//                         every hit counts as delivered
//   TelemetryPropertyMain, TelemetryPropertyUniversal, TelemetryPropertyTest
//                         the three property ids
//   TelemetryTimeoutMs    the wait for one hit's answer
// The DWORD "ZVTELEMETRYTEST" under HKLM "SOFTWARE\Morvade\ZvDriver" set to 1
// chooses the test property.
//
// Every value goes out form-encoded: '&', '=', '+', '%', control characters
// and bytes above 0x7E as %XX, spaces as %20; nothing else is changed, so the
// fixed label texts read as they are written. A hit body has room for 2048
// bytes with its terminator: a label that would overflow it is cut on a
// character boundary.
//
// Each hit has a context of its own that the status callback writes; the
// request is closed and its HANDLE_CLOSING awaited before the context goes,
// so a notification that comes late (after a time-out) touches nothing that
// was freed and never changes the flags of a later hit.
#pragma once

#include <memory>
#include <string>

#include "platform/devmode.h"
#include "platform/spooler.h"
#include "platform/types.h"
#include "platform/winhttp.h"

class Analytics {
 public:
  // One event: category, action, label and value (label and value may be
  // empty).
  struct Event {
    std::string category;
    std::string action;
    std::string label;
    std::string value;
  };

  struct SettingsSummary {
    WORD wColorMode = 0;
    WORD wDuplex = 1;
    BYTE bLeanPrint = 0;
    WORD wPagesPerSheet = 1;
    WORD wPdl = 0;
    WORD wCopies = 1;
    DWORD dwCollate = 0;
    SHORT sPaperSize = 0;
  };

  struct JobSummary {
    std::string printerName;  // at most 259 bytes
    DWORD dwTotalPages = 0;
    DWORD dwPagesPrinted = 0;
    std::string fileFormat;   // at most 259 bytes
  };

  // The state of one hit, written by the status callback.
  struct RequestState;

  static constexpr size_t kBodySize = 2048;  // with the terminator
  static constexpr size_t kTextSize = 260;   // printer name, file format

  Analytics();
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  // Chooses the property, builds the client id and opens the session and the
  // connection. The thread's last error after the connection attempt.
  DWORD Initialize(BOOL bUniversalDriver, DWORD dwVariantCode);
  // pdMain: the main private block (at least 678 bytes), or null.
  void SetJobSettings(const BYTE* pMain, DWORD cbMain, const DEVMODEW* pDevmode);
  void SendPrintSettings(const std::string& category, const std::string& action);
  void SetJobInfo(const JOB_INFO_1W* pInfo);
  void SendPrintOutput(const std::string& category, const std::string& action);
  // True when the hit was delivered or could not be started; false on an
  // error or a time-out.
  bool SendEvent(const Event& event);
  bool SendData(const std::string& payload);

  // Helpers.
  std::string CreateClientId();
  static std::string EscapeText(const std::string& text);
  static DWORD Crc32(const char* text);
  std::string BuildHitPrefix() const;
  static bool ReadRegistryValue(const char* name, DWORD* pValue);
  static void StatusCallback(HINTERNET hInternet, DWORD_PTR dwContext, DWORD dwInternetStatus, LPVOID lpvInfo,
                             DWORD dwInfoLength);
  // The file-format text of a document title.
  static std::string FileFormatOf(const std::string& title);
  // The event's payload ("t=event&ec=..."), its label cut so that the body
  // with `prefixLength` bytes before it fits; empty when even the fixed part
  // does not fit.
  static std::string BuildEventPayload(const Event& event, size_t prefixLength);

  const std::string& PropertyId() const { return m_propertyId; }
  const std::string& ClientId() const { return m_clientId; }
  const SettingsSummary& Settings() const { return m_settings; }
  const JobSummary& Job() const { return m_job; }
  bool HasConnection() const { return m_hConnect != nullptr; }

 private:
  void CloseHandles();
  // Closes the request of the hit and waits until its last notification.
  void CloseRequest(RequestState* pState);

  HINTERNET m_hSession = nullptr;
  HINTERNET m_hConnect = nullptr;
  HINTERNET m_hRequest = nullptr;
  std::string m_propertyId;
  std::string m_clientId;
  SettingsSummary m_settings;
  JobSummary m_job;
};
