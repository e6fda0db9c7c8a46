#include "transport.h"

#include <cstring>
#include <vector>

#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/winhttp.h"
#include "trace.h"

namespace rqclient {
namespace {

constexpr int kDefaultConnectMs = 60000;
constexpr int kDefaultReceiveMs = 30000;

// The handles of one exchange, closed in reverse order.
struct Handles {
  HINTERNET session = nullptr, connect = nullptr, request = nullptr;
  ~Handles() { Close(); }
  void CloseRequest() {
    if (request) WinHttpCloseHandle(request);
    request = nullptr;
  }
  void Close() {
    CloseRequest();
    if (connect) WinHttpCloseHandle(connect);
    if (session) WinHttpCloseHandle(session);
    connect = session = nullptr;
  }
};

struct Answer {
  DWORD status = 0;
  std::string body;
};

// Reads the whole answer body.
bool ReadBody(HINTERNET request, std::string* body) {
  body->clear();
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available)) return false;
    if (available == 0) return true;
    std::vector<char> chunk(available);
    DWORD read = 0;
    if (!WinHttpReadData(request, chunk.data(), available, &read)) return false;
    if (read == 0) return true;
    if (body->size() + read > policy_soap::kMaxBodyBytes) return false;
    body->append(chunk.data(), read);
  }
}

// One POST on the open connection: *pClientError for what failed before an
// answer came.
bool PostOn(Handles& h, const SoapRequest& req, bool bHttp10, Answer* out, int* pClientError, DWORD* pSystemError) {
  const std::u16string path = zv::Utf8ToUtf16(req.path);
  LPCWSTR accept[] = {u"text/*", nullptr};
  h.CloseRequest();
  h.request = WinHttpOpenRequest(h.connect, u"POST", path.c_str(), bHttp10 ? u"HTTP/1.0" : u"HTTP/1.1",
                                 WINHTTP_NO_REFERER, accept, WINHTTP_FLAG_SECURE);
  if (!h.request) {
    *pClientError = kClientErrorOpenRequest;
    *pSystemError = GetLastError();
    return false;
  }
  std::string headers = std::string("SOAPAction: ") + policy_soap::kSoapAction + "\r\n" +
                        "Content-Type: text/xml; charset=utf-8\r\n";
  if (!req.authorization.empty()) headers += "Authorization: Basic " + req.authorization;
  std::u16string wide = zv::Utf8ToUtf16(headers);
  const BOOL added = WinHttpAddRequestHeaders(h.request, wide.c_str(), static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD);
  std::fill(wide.begin(), wide.end(), u'\0');
  std::fill(headers.begin(), headers.end(), '\0');
  if (!added) {
    *pClientError = kClientErrorPrepare;
    *pSystemError = GetLastError();
    return false;
  }
  if (req.body.size() > 0xFFFFFFFFu) {
    *pClientError = kClientErrorBody;
    return false;
  }
  const DWORD cb = static_cast<DWORD>(req.body.size());
  if (!WinHttpSendRequest(h.request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, const_cast<char*>(req.body.data()), cb, cb, 0) ||
      !WinHttpReceiveResponse(h.request, nullptr)) {
    *pClientError = kClientErrorConnect;
    *pSystemError = GetLastError();
    return false;
  }
  DWORD status = 0, cbStatus = sizeof status;
  if (!WinHttpQueryHeaders(h.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &cbStatus, WINHTTP_NO_HEADER_INDEX)) {
    *pClientError = kClientErrorConnect;
    *pSystemError = GetLastError();
    return false;
  }
  out->status = status;
  if (!ReadBody(h.request, &out->body)) out->body.clear();
  return true;
}

bool Connect(Handles& h, const std::string& host, WORD port, int* pClientError, DWORD* pSystemError) {
  if (h.connect) WinHttpCloseHandle(h.connect);
  h.CloseRequest();
  const std::u16string wide = zv::Utf8ToUtf16(host);
  h.connect = WinHttpConnect(h.session, wide.c_str(), port, 0);
  if (!h.connect) {
    *pClientError = kClientErrorConnect;
    *pSystemError = GetLastError();
    return false;
  }
  return true;
}

// A SOAP fault body: an element "Fault" of any prefix.
bool ReadFault(const std::string& body, std::string* faultString) {
  const size_t at = body.find("Fault>");
  if (at == std::string::npos) return false;
  const size_t fs = body.find("<faultstring>");
  if (fs != std::string::npos) {
    const size_t end = body.find("</faultstring>", fs);
    if (end != std::string::npos) *faultString = body.substr(fs + 13, end - fs - 13).substr(0, 128);
  }
  return true;
}

}  // namespace

std::string ShortHostName(const std::string& host) {
  if (host.find(':') != std::string::npos || host.find('[') != std::string::npos) return {};
  if (host.find_first_not_of("0123456789.") == std::string::npos) return {};
  const size_t dot = host.find('.');
  if (dot == std::string::npos || dot < 2) return {};
  std::string shortHost = host.substr(0, dot);
  for (char& c : shortHost)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return shortHost;
}

SoapOutcome PostSoap(const SoapRequest& req) {
  SoapOutcome out;
  out.host = req.host;
  Handles h;
  h.session = WinHttpOpen(u"VCSoapClient", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                          WINHTTP_NO_PROXY_BYPASS, 0);
  if (!h.session) {
    out.clientError = kClientErrorPrepare;
    out.systemError = GetLastError();
    return out;
  }
  const int64_t seconds = req.timeoutSeconds > 0 ? req.timeoutSeconds : zv::settings::GetInt("RqClientTimeout", 0);
  const int connectMs = seconds > 0 && seconds < 3600 ? static_cast<int>(seconds * 1000) : kDefaultConnectMs;
  const int receiveMs = seconds > 0 && seconds < 3600 ? static_cast<int>(seconds * 1000) : kDefaultReceiveMs;
  WinHttpSetTimeouts(h.session, 0, connectMs, receiveMs, receiveMs);
  Answer answer;
  if (!Connect(h, req.host, req.port, &out.clientError, &out.systemError) ||
      !PostOn(h, req, false, &answer, &out.clientError, &out.systemError))
    return out;
  if (answer.status == 401) {
    // Refused for the full host name: the server may know this host by its
    // short name only. The same request over HTTP/1.0 to the short host;
    // when that is let in, the request once more in the normal way.
    const std::string shortHost = ShortHostName(req.host);
    bool bRetried = false;
    if (!shortHost.empty()) {
      int probeError = 0;
      DWORD probeSystem = 0;
      Answer probe;
      if (Connect(h, shortHost, req.port, &probeError, &probeSystem) &&
          PostOn(h, req, true, &probe, &probeError, &probeSystem) && probe.status == 200) {
        Answer second;
        if (!PostOn(h, req, false, &second, &out.clientError, &out.systemError)) return out;
        answer = std::move(second);
        out.host = shortHost;
        bRetried = true;
      }
    }
    if (!bRetried) {
      Trace("PostSoap(): the credentials were refused, the short-host retry failed (%s)",
            shortHost.empty() ? "no short host" : shortHost.c_str());
      out.clientError = kClientErrorShortHost;
    }
  }
  out.bExchanged = true;
  out.httpStatus = answer.status;
  if (answer.status == 500) {
    std::string faultString;
    if (ReadFault(answer.body, &faultString)) {
      out.clientError = kClientErrorSoapFault;
      Trace("PostSoap(): SOAP fault (%s)", faultString.c_str());
    } else {
      out.clientError = kClientErrorReadFault;
    }
    return out;
  }
  if (!policy_soap::ReadReply(answer.body, &out.items)) {
    if (out.clientError != kClientErrorShortHost) out.clientError = kClientErrorReadReply;
    out.items.clear();
  }
  std::fill(answer.body.begin(), answer.body.end(), '\0');
  return out;
}

}  // namespace rqclient
