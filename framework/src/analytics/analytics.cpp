// The usage-statistics sender.
#include "framework/analytics.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "framework/debug.h"
#include "framework/pdmain.h"
#include "platform/errors.h"
#include "platform/identity.h"
#include "platform/registry.h"
#include "platform/rpc.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/testpoint.h"

struct Analytics::RequestState {
  // Set only from 0 to 1 by the callback.
  std::atomic<DWORD> dwDone{0};
  std::atomic<DWORD> dwError{0};
  // The request's last notification has come: nothing touches this state
  // afterwards.
  bool bClosed = false;
  std::mutex mutex;
  std::condition_variable cv;
};

namespace {

constexpr char kUserAgent[] = "ZV Telemetry/7.0";
constexpr char kDriverKey[] = "SOFTWARE\\Morvade\\ZvDriver";

// Placeholder property ids of ours; deployments configure their own.
constexpr char kDefaultPropertyMain[] = "UA-00000000-1";
constexpr char kDefaultPropertyUniversal[] = "UA-00000000-2";
constexpr char kDefaultPropertyTest[] = "UA-00000000-9";

// "https://HOST[:PORT]" with an optional closing "/".
bool ParseEndpoint(const std::string& url, std::u16string* host, INTERNET_PORT* port) {
  const std::string scheme = "https://";
  if (url.compare(0, scheme.size(), scheme) != 0) return false;
  std::string rest = url.substr(scheme.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  const size_t colon = rest.find(':');
  std::string name = rest.substr(0, colon);
  if (name.empty() || name.size() > 253) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
      return false;
  long p = INTERNET_DEFAULT_HTTPS_PORT;
  if (colon != std::string::npos) {
    const std::string digits = rest.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    p = std::strtol(digits.c_str(), nullptr, 10);
    if (p < 1 || p > 65535) return false;
  }
  *host = zv::Utf8ToUtf16(name);
  *port = static_cast<INTERNET_PORT>(p);
  return true;
}

// A wide text in the ANSI code page, at most `limit` bytes, cut on a
// character boundary.
std::string ToMultiByte(LPCWSTR text, size_t limit) {
  if (!text || !*text) return {};
  const int cb = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (cb <= 1) return {};
  std::string out(static_cast<size_t>(cb), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), cb, nullptr, nullptr) != cb) return {};
  out.resize(static_cast<size_t>(cb - 1));
  if (out.size() <= limit) return out;
  size_t end = 0;
  for (const char* p = out.c_str(); *p;) {
    const char* next = CharNextA(p);
    const size_t n = static_cast<size_t>(next - out.c_str());
    if (next == p || n > limit) break;
    end = n;
    p = next;
  }
  out.resize(end);
  return out;
}

template <class T>
T BlockValue(const BYTE* p, DWORD cb, DWORD offset) {
  T v{};
  if (p && offset + sizeof(T) <= cb) std::memcpy(&v, p + offset, sizeof(T));
  return v;
}

const char* PaperLabel(SHORT code) {
  switch (code) {
    case 1: return "Paper Size: Letter";
    case 4: return "Paper Size: Ledger";
    case 5: return "Paper Size: Legal";
    case 6: return "Paper Size: Statement";
    case 7: return "Paper Size: Executive";
    case 8: return "Paper Size: A3";
    case 9: return "Paper Size: A4";
    case 11: return "Paper Size: A5";
    case 12: return "Paper Size: B4";
    case 13: return "Paper Size: B5 (JIS)";
    case 14: return "Paper Size: Folio";
    case 19: return "Paper Size: Envelope #9";
    case 20: return "Paper Size: Envelope #10";
    case 27: return "Paper Size: Envelope DL";
    case 28: return "Paper Size: Envelope C5";
    case 30: return "Paper Size: Envelope C4";
    case 31:
    case 279: return "Paper Size: Youkei 2";
    case 37: return "Paper Size: Envelope Monarch";
    case 43:
    case 267: return "Paper Size: Hagaki";
    case 70: return "Paper Size: A6";
    case 71: return "Paper Size: Kakugata 2";
    case 73: return "Paper Size: Nagagata 3";
    case 74: return "Paper Size: Nagagata 4";
    case 82:
    case 268: return "Paper Size: Oufuku Hagaki";
    case 91:
    case 280: return "Paper Size: Youkei 4";
    case 258: return "Paper Size: B6";
    case 259: return "Paper Size: B5 (ISO) ";
    case 260: return "Paper Size: Envelope #6";
    case 281: return "Paper Size: Oficio II";
    case 286: return "Paper Size: 8K";
    case 287: return "Paper Size: 16K";
    case 540: return "Paper Size: Younaga 3";
    case 541: return "Paper Size: Custom";
    default: return "";
  }
}

}  // namespace

Analytics::Analytics() = default;

Analytics::~Analytics() { CloseHandles(); }

void Analytics::CloseHandles() {
  // A request is never left open between hits; the connection and the
  // session carry no context of ours.
  if (m_hRequest) {
    WinHttpCloseHandle(m_hRequest);
    m_hRequest = nullptr;
  }
  if (m_hConnect) {
    WinHttpCloseHandle(m_hConnect);
    m_hConnect = nullptr;
  }
  if (m_hSession) {
    WinHttpCloseHandle(m_hSession);
    m_hSession = nullptr;
  }
}

bool Analytics::ReadRegistryValue(const char* name, DWORD* pValue) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDriverKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  DWORD type = 0, value = 0, cb = sizeof value;
  const LONG rc = RegQueryValueExA(hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS || type != REG_DWORD || cb != sizeof value) return false;
  *pValue = value;
  return true;
}

DWORD Analytics::Crc32(const char* text) {
  DWORD crc = 0xFFFFFFFFu;
  for (const char* p = text; p && *p; ++p) {
    crc ^= static_cast<BYTE>(*p);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string Analytics::CreateClientId() {
  UUID uuid{};
  UuidCreateSequential(&uuid);
  char user[257 + 1] = {};
  DWORD cb = 257;
  if (!GetUserNameA(user, &cb)) user[0] = '\0';
  user[257] = '\0';
  char text[12 + 258];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x%s", uuid.Data4[2], uuid.Data4[3], uuid.Data4[4],
                uuid.Data4[5], uuid.Data4[6], uuid.Data4[7], user);
  char id[16];
  std::snprintf(id, sizeof id, "%d", static_cast<int>(Crc32(text)));
  return id;
}

DWORD Analytics::Initialize(BOOL bUniversalDriver, DWORD dwVariantCode) {
  DWORD dwTest = 0;
  if (ReadRegistryValue("ZVTELEMETRYTEST", &dwTest) && dwTest == 1)
    m_propertyId = zv::settings::Get("TelemetryPropertyTest").value_or(kDefaultPropertyTest);
  else if (bUniversalDriver && dwVariantCode == 2)
    m_propertyId = zv::settings::Get("TelemetryPropertyUniversal").value_or(kDefaultPropertyUniversal);
  else
    m_propertyId = zv::settings::Get("TelemetryPropertyMain").value_or(kDefaultPropertyMain);
  m_clientId = CreateClientId();

  CloseHandles();
  SetLastError(ERROR_SUCCESS);
  std::u16string host;
  INTERNET_PORT port = 0;
  const std::string url = zv::settings::Get("TelemetryUrl").value_or("");
  if (!ParseEndpoint(url, &host, &port)) {
    // No endpoint configured: nothing is opened, every hit counts as
    // delivered.
    if (!url.empty()) DebugPrint("Analytics: the endpoint is no https://HOST[:PORT]\n");
    return GetLastError();
  }
  const std::u16string agent = zv::Utf8ToUtf16(kUserAgent);
  m_hSession = WinHttpOpen(reinterpret_cast<LPCWSTR>(agent.c_str()), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                           WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
  if (m_hSession) {
    WinHttpSetStatusCallback(m_hSession, StatusCallback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
    m_hConnect = WinHttpConnect(m_hSession, reinterpret_cast<LPCWSTR>(host.c_str()), port, 0);
  }
  return GetLastError();
}

void Analytics::SetJobSettings(const BYTE* pMain, DWORD cbMain, const DEVMODEW* pDevmode) {
  if (!pMain) return;
  const DWORD dwFlags = BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwFlags));
  m_settings.wColorMode = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Color.wColorMode)) & 7u;
  m_settings.wDuplex = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wDuplex)) & 0x3FFFu;
  m_settings.bLeanPrint = (dwFlags >> 5) & 1u;
  m_settings.dwCollate = (dwFlags >> 7) & 1u;
  m_settings.wPagesPerSheet = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wPagesPerSheet));
  m_settings.wCopies = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, wCopies));
  m_settings.wPdl = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, wPdlId));
  m_settings.sPaperSize = pDevmode ? pDevmode->dmPaperSize : 0;
}

std::string Analytics::FileFormatOf(const std::string& title) {
  const bool bDash = title.find(" - ") != std::string::npos;
  if (bDash && title.find("Microsoft ") != std::string::npos) return title.substr(0, title.find('-'));
  if (bDash) return "Others";
  const size_t dot = title.rfind('.');
  if (dot == std::string::npos) return "Others";
  return title.substr(dot);
}

void Analytics::SetJobInfo(const JOB_INFO_1W* pInfo) {
  if (!pInfo) return;
  m_job.printerName = ToMultiByte(pInfo->pPrinterName, kTextSize - 1);
  m_job.dwTotalPages = pInfo->TotalPages;
  m_job.dwPagesPrinted = pInfo->PagesPrinted;
  if (pInfo->pDocument) m_job.fileFormat = FileFormatOf(ToMultiByte(pInfo->pDocument, kTextSize - 1));
}

std::string Analytics::EscapeText(const std::string& text) {
  // Form-encoding of everything that would change the meaning of the body;
  // the spaces then go through the platform's URL escape.
  std::string encoded;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '&' || c == '=' || c == '+' || c == '%' || c < 0x20 || c > 0x7E) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    } else {
      encoded += ch;
    }
  }
  DWORD cch = 1;
  char probe[1];
  if (UrlEscapeA(encoded.c_str(), probe, &cch, URL_ESCAPE_SPACES_ONLY) == S_OK) return encoded;  // empty
  std::string out(cch, '\0');
  if (UrlEscapeA(encoded.c_str(), out.data(), &cch, URL_ESCAPE_SPACES_ONLY) != S_OK) return {};
  out.resize(cch);
  return out;
}

std::string Analytics::BuildHitPrefix() const {
  return "v=1&tid=" + m_propertyId + "&cid=" + m_clientId + "&aip=1&";
}

std::string Analytics::BuildEventPayload(const Event& event, size_t prefixLength) {
  std::string head = "t=event&ec=" + EscapeText(event.category) + "&ea=" + EscapeText(event.action);
  const std::string tail = event.value.empty() ? std::string() : "&ev=" + EscapeText(event.value);
  const size_t room = kBodySize - 1;
  if (prefixLength + head.size() + tail.size() > room) return {};
  if (!event.label.empty()) {
    const size_t fixed = prefixLength + head.size() + 4 + tail.size();
    if (fixed <= room) {
      // The label character by character, as long as it fits.
      std::string label;
      const char* p = event.label.c_str();
      const char* end = p + event.label.size();
      while (p < end && *p) {
        const char* next = CharNextA(p);
        if (next <= p || next > end) next = p + 1;
        const std::string piece = EscapeText(std::string(p, next));
        if (fixed + label.size() + piece.size() > room) {
          DebugPrint("Analytics: a label was cut to fit the hit\n");
          break;
        }
        label += piece;
        p = next;
      }
      head += "&el=" + label;
    }
  }
  return head + tail;
}

bool Analytics::SendEvent(const Event& event) {
  const std::string payload = BuildEventPayload(event, BuildHitPrefix().size());
  if (payload.empty()) {
    DebugPrint("Analytics: an event too long for a hit is not sent\n");
    return false;
  }
  return SendData(payload);
}

void Analytics::StatusCallback(HINTERNET hInternet, DWORD_PTR dwContext, DWORD dwInternetStatus, LPVOID, DWORD) {
  auto* pState = reinterpret_cast<RequestState*>(dwContext);
  if (!pState) return;  // the session's and the connection's own notifications
  switch (dwInternetStatus) {
    case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
      std::lock_guard<std::mutex> lock(pState->mutex);
      pState->dwError.store(1);
      pState->cv.notify_all();
      break;
    }
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: {
      std::lock_guard<std::mutex> lock(pState->mutex);
      pState->dwDone.store(1);
      pState->cv.notify_all();
      break;
    }
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      WinHttpReceiveResponse(hInternet, nullptr);
      break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: {
      // The last word on this request: after the unlock the state may go.
      std::lock_guard<std::mutex> lock(pState->mutex);
      pState->bClosed = true;
      pState->cv.notify_all();
      break;
    }
    default:
      break;
  }
}

void Analytics::CloseRequest(RequestState* pState) {
  if (!m_hRequest) return;
  WinHttpCloseHandle(m_hRequest);
  m_hRequest = nullptr;
  std::unique_lock<std::mutex> lock(pState->mutex);
  pState->cv.wait(lock, [&] { return pState->bClosed; });
}

bool Analytics::SendData(const std::string& payload) {
  DebugPrint("Analytics::SendData -Start- \n ");
  std::string body = BuildHitPrefix() + payload;
  if (body.size() > kBodySize - 1) {
    DebugPrint("Analytics: a hit too long for its body is not sent\n");
    return false;
  }
  SetLastError(ERROR_SUCCESS);
  if (m_hConnect && !m_hRequest) {
    m_hRequest = WinHttpOpenRequest(m_hConnect, u"POST", u"collect", u"HTTP/1.1", WINHTTP_NO_REFERER,
                                    WINHTTP_DEFAULT_ACCEPT_TYPES,
                                    WINHTTP_FLAG_SECURE | WINHTTP_FLAG_BYPASS_PROXY_CACHE);
  }
  if (!m_hRequest) return true;

  // The state outlives the request: it goes only after HANDLE_CLOSING.
  auto state = std::make_unique<RequestState>();
  if (!WinHttpAddRequestHeaders(m_hRequest, u"content-type:application/x-www-form-urlencoded", DWORD(-1),
                                WINHTTP_ADDREQ_FLAG_ADD)) {
    WinHttpCloseHandle(m_hRequest);  // nothing was sent: no notification carries the state
    m_hRequest = nullptr;
    return true;
  }
  if (!WinHttpSendRequest(m_hRequest, WINHTTP_NO_ADDITIONAL_HEADERS, 0, body.data(), DWORD(body.size()),
                          DWORD(body.size()), reinterpret_cast<DWORD_PTR>(state.get()))) {
    DebugPrint("Analytics !!!!!Error occured!!!!!\n ");
    WinHttpCloseHandle(m_hRequest);
    m_hRequest = nullptr;
    return false;
  }

  const int64_t timeoutMs = std::max<int64_t>(0, zv::settings::GetInt("TelemetryTimeoutMs", 10000));
  zv::testpoint::Reach("analytics-hit-wait");
  bool bResult;
  {
    std::unique_lock<std::mutex> lock(state->mutex);
    state->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                       [&] { return state->dwDone.load() || state->dwError.load(); });
    if (state->dwDone.load()) {
      bResult = true;
    } else if (state->dwError.load()) {
      DebugPrint("Analytics !!!!!Error occured!!!!!\n ");
      bResult = false;
    } else {
      DebugPrint("Analytics - Timeout occured. Exit all process.\n");
      bResult = false;
    }
  }
  if (!bResult && !state->dwError.load() && !state->dwDone.load()) zv::testpoint::Reach("analytics-hit-timed-out");
  CloseRequest(state.get());
  return bResult;
}

void Analytics::SendPrintSettings(const std::string& category, const std::string& action) {
  const SettingsSummary& s = m_settings;
  const char* color = s.wColorMode == 0 ? "Color Mode: Full Color"
                      : s.wColorMode == 4 ? "Color Mode: Auto Color"
                      : s.wColorMode == 2 ? "Color Mode: Black"
                                          : "";
  const char* duplex = s.wDuplex == 1 ? "Duplex: Simplex"
                       : s.wDuplex == 2 ? "Duplex: Long edge"
                       : s.wDuplex == 3 ? "Duplex: Short edge"
                                        : "";
  const char* pdl = "";
  switch (s.wPdl) {
    case 0: pdl = "PDL: PCLXL"; break;
    case 1: pdl = "PDL: PCL5C"; break;
    case 2: pdl = "PDL: PCL5E"; break;
    case 3: pdl = "PDL: TPDL"; break;
    case 7: pdl = "PDL: PDF"; break;
    case 11: pdl = "PDL: XPS"; break;
    default: break;
  }
  const Event events[] = {
      {category, action, color, "1"},
      {category, action, duplex, "1"},
      {category, action, s.bLeanPrint ? "Leanprint: On" : "Leanprint: Off", "1"},
      {category, action, "N-Up: " + std::to_string(s.wPagesPerSheet), ""},
      {category, action, pdl, "1"},
      {category, action, s.dwCollate ? "Collate: On" : "Collate: Off", "1"},
      {category, action, "Copies: " + std::to_string(s.wCopies), ""},
      {category, action, PaperLabel(s.sPaperSize), ""},
  };
  for (const Event& e : events)
    if (!SendEvent(e)) return;
}

void Analytics::SendPrintOutput(const std::string& category, const std::string& action) {
  const Event events[] = {
      {category, action, "Total Pages: " + std::to_string(m_job.dwTotalPages), ""},
      {category, action, "Total Pages Printed: " + std::to_string(m_job.dwPagesPrinted), ""},
      {category, action, m_job.printerName, ""},
      {category, action, "File Format: " + m_job.fileFormat, ""},
  };
  for (const Event& e : events)
    if (!SendEvent(e)) return;
}
