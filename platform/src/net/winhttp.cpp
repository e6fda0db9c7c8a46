// The WinHTTP-shaped client over libcurl: one worker thread per sent request.
#include "platform/winhttp.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/http_status.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/testpoint.h"

namespace {

enum class Kind { kSession, kConnect, kRequest };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  const Kind kind;
  HINTERNET handle = nullptr;
  std::atomic<WINHTTP_STATUS_CALLBACK> callback{nullptr};
  std::atomic<DWORD> notifications{0};
};

struct Session : Object {
  Session() : Object(Kind::kSession) {}
  std::string agent;
  bool bAsync = false;
  std::atomic<int> resolveMs{0}, connectMs{60000}, sendMs{30000}, receiveMs{30000};
};

struct Connect : Object {
  Connect() : Object(Kind::kConnect) {}
  std::shared_ptr<Session> session;
  std::string host;
  INTERNET_PORT port = 0;
};

struct Request : Object {
  Request() : Object(Kind::kRequest) {}
  std::shared_ptr<Connect> connect;
  std::string verb, object;
  bool bSecure = false;
  bool bHttp10 = false;              // the version asked was "HTTP/1.0"
  std::vector<std::string> headers;  // "name:value"

  // The transfer, shared with the worker.
  std::mutex mutex;
  std::condition_variable cv;
  bool bSent = false;         // WinHttpSendRequest was called
  bool bReceiveAsked = false; // WinHttpReceiveResponse was called
  bool bClosed = false;       // WinHttpCloseHandle was called
  bool bHeaders = false;      // the answer's headers are in
  long status = 0;
  CURLM* multi = nullptr;     // while the worker transfers
  std::string body;
  DWORD_PTR context = 0;
  // The synchronous form: the answer's body and how much of it was read.
  std::string answer;
  size_t answerRead = 0;
};

// The largest answer body the synchronous form keeps.
constexpr size_t kMaxAnswerBytes = 16u * 1024 * 1024;

std::mutex g_tableMutex;
std::map<HINTERNET, std::shared_ptr<Object>> g_table;
uintptr_t g_nextHandle = 0x10000;

HINTERNET AddHandle(std::shared_ptr<Object> obj) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  g_nextHandle += 8;
  auto h = reinterpret_cast<HINTERNET>(g_nextHandle);
  obj->handle = h;
  g_table.emplace(h, std::move(obj));
  return h;
}

std::shared_ptr<Object> FindHandle(HINTERNET h) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  auto it = g_table.find(h);
  return it == g_table.end() ? nullptr : it->second;
}

template <class T>
std::shared_ptr<T> FindAs(HINTERNET h, Kind kind) {
  std::shared_ptr<Object> obj = FindHandle(h);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (obj->kind != kind) {
    SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return std::static_pointer_cast<T>(obj);
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Narrow(LPCWSTR s) { return s ? zv::Utf16ToUtf8(reinterpret_cast<const char16_t*>(s)) : std::string(); }

void Notify(Object& obj, DWORD_PTR context, DWORD status, LPVOID info, DWORD cbInfo) {
  WINHTTP_STATUS_CALLBACK cb = obj.callback.load();
  if (!cb || cb == WINHTTP_INVALID_STATUS_CALLBACK) return;
  if (!(obj.notifications.load() & status)) return;
  cb(obj.handle, context, status, info, cbInfo);
}

void NotifyError(Request& req, DWORD_PTR api, DWORD error) {
  WINHTTP_ASYNC_RESULT result{api, error};
  Notify(req, req.context, WINHTTP_CALLBACK_STATUS_REQUEST_ERROR, &result, sizeof result);
}

void InitCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Ends the transfer at the blank line after the final status line: the
// answer's body is never read.
struct HeaderState {
  Request* req;
  long status = 0;
  bool bDone = false;
  bool bBad = false;  // a status line that cannot be read
  // The synchronous form reads the body too, up to kMaxAnswerBytes.
  std::string* pBody = nullptr;
  bool bTooLong = false;
};

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
  auto* st = static_cast<HeaderState*>(user);
  const size_t len = size * n;
  std::string_view line(data, len);
  long code = 0;
  if (line.substr(0, 5) == "HTTP/") {
    // Each status line (an interim 1xx answer has its own) starts afresh; one
    // that cannot be read ends the transfer as a bad answer.
    if (!zv::net::ReadStatusLine(line, &code)) {
      st->bBad = true;
      return 0;
    }
    st->status = code;
  } else if (zv::net::IsEndOfHeaders(line) && st->status >= 200) {
    st->bDone = true;
    if (st->pBody) return len;  // the body follows
    return 0;  // stop here: the headers are all in
  }
  return len;
}

size_t OnBody(char* data, size_t size, size_t n, void* user) {
  auto* st = static_cast<HeaderState*>(user);
  const size_t len = size * n;
  if (st && st->pBody) {
    if (st->pBody->size() + len > kMaxAnswerBytes) {
      st->bTooLong = true;
      return 0;
    }
    st->pBody->append(data, len);
  }
  return len;
}

DWORD MapCurlError(CURLcode rc) {
  switch (rc) {
    case CURLE_OPERATION_TIMEDOUT: return ERROR_WINHTTP_TIMEOUT;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST: return ERROR_WINHTTP_CANNOT_CONNECT;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return ERROR_WINHTTP_CONNECTION_ERROR;
    case CURLE_URL_MALFORMAT: return ERROR_WINHTTP_INVALID_URL;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE: return ERROR_WINHTTP_SECURE_FAILURE;
    case CURLE_WEIRD_SERVER_REPLY: return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    default: return ERROR_WINHTTP_INTERNAL_ERROR;
  }
}

// The transfer. Returns the curl result; *pbCancelled when the handle was
// closed meanwhile.
CURLcode Transfer(Request& req, HeaderState* st, bool* pbCancelled) {
  InitCurl();
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (!easy || !multi) {
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    return CURLE_OUT_OF_MEMORY;
  }
  const Connect& con = *req.connect;
  const Session& ses = *con.session;
  std::string object = req.object.empty() || req.object[0] != '/' ? "/" + req.object : req.object;
  std::string host = con.host.find(':') != std::string::npos ? "[" + con.host + "]" : con.host;
  const std::string url = std::string(req.bSecure ? "https://" : "http://") + host + ":" +
                          std::to_string(con.port ? con.port : (req.bSecure ? 443 : 80)) + object;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                   static_cast<long>(req.bHttp10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string caFile = zv::settings::Get("TlsCaFile").value_or("");
  if (!caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
  if (!ses.agent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, ses.agent.c_str());
  if (ses.connectMs > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ses.connectMs));
  if (ses.receiveMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(ses.receiveMs));
  if (req.verb == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, req.body.data());
  } else if (req.verb != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, req.verb.c_str());
    if (!req.body.empty()) {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, req.body.data());
    }
  }
  // Only the caller's headers: none of curl's own defaults.
  curl_slist* list = nullptr;
  bool bType = false;
  for (const std::string& h : req.headers) {
    list = curl_slist_append(list, h.c_str());
    bType = bType || LowerAscii(h.substr(0, h.find(':'))) == "content-type";
  }
  if (!bType) list = curl_slist_append(list, "Content-Type:");
  list = curl_slist_append(list, "Accept:");
  list = curl_slist_append(list, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, st);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, st);
  curl_multi_add_handle(multi, easy);
  {
    std::lock_guard<std::mutex> lock(req.mutex);
    req.multi = multi;
  }
  CURLcode rc = CURLE_OK;
  bool bFinished = false;
  *pbCancelled = false;
  while (!bFinished) {
    {
      std::lock_guard<std::mutex> lock(req.mutex);
      if (req.bClosed) {
        *pbCancelled = true;
        break;
      }
    }
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      rc = CURLE_FAILED_INIT;
      break;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE) {
        rc = msg->data.result;
        bFinished = true;
      }
    }
    if (!bFinished) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  {
    std::lock_guard<std::mutex> lock(req.mutex);
    req.multi = nullptr;
  }
  curl_multi_remove_handle(multi, easy);
  curl_multi_cleanup(multi);
  curl_easy_cleanup(easy);
  curl_slist_free_all(list);
  return rc;
}

void RunRequest(std::shared_ptr<Request> req) {
  HeaderState st{req.get()};
  bool bCancelled = false;
  const CURLcode rc = Transfer(*req, &st, &bCancelled);
  const bool bAnswered = st.bDone;  // a stop at the end of the headers reads as a write error
  bool bClosed;
  {
    std::lock_guard<std::mutex> lock(req->mutex);
    bClosed = req->bClosed;
    if (bAnswered) {
      req->bHeaders = true;
      req->status = st.status;
    }
  }
  if (!bCancelled && !bClosed) {
    if (bAnswered || rc == CURLE_GOT_NOTHING) {
      zv::testpoint::Reach("winhttp-callback");
      Notify(*req, req->context, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE, nullptr, 0);
      std::unique_lock<std::mutex> lock(req->mutex);
      req->cv.wait(lock, [&] { return req->bReceiveAsked || req->bClosed; });
      const bool bDeliver = req->bReceiveAsked;
      lock.unlock();
      if (bDeliver) {
        zv::testpoint::Reach("winhttp-callback");
        if (bAnswered)
          Notify(*req, req->context, WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE, nullptr, 0);
        else
          NotifyError(*req, API_RECEIVE_RESPONSE, ERROR_WINHTTP_CONNECTION_ERROR);
      }
    } else {
      const DWORD error = st.bBad ? ERROR_WINHTTP_INVALID_SERVER_RESPONSE : MapCurlError(rc);
      zv::testpoint::Reach("winhttp-callback");
      if (error == ERROR_WINHTTP_SECURE_FAILURE) {
        DWORD flags = WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA;
        Notify(*req, req->context, WINHTTP_CALLBACK_STATUS_SECURE_FAILURE, &flags, sizeof flags);
      }
      NotifyError(*req, API_SEND_REQUEST, error);
    }
  }
  // The last notification of the request, once it is closed.
  {
    std::unique_lock<std::mutex> lock(req->mutex);
    req->cv.wait(lock, [&] { return req->bClosed; });
  }
  HINTERNET h = req->handle;
  Notify(*req, req->context, WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING, &h, sizeof h);
}

// The workers. A finished worker is joined at the next send; at the end of
// the process every worker whose request was closed is joined, so nothing
// of a closed request outlives the process's own clean-up. Workers of
// requests left open are let go.
//
// The list is made only once curl (and the TLS library under it) is set up:
// the TLS library's own exit clean-up is registered then, so the list's end
// (registered when the list is made) comes before it at exit. A worker of a
// request closed just before the exit (a hit given up at its time-out) is
// thus joined, its thread's TLS state freed with the thread, while the TLS
// library is still whole; joined after that clean-up, its thread's state was
// lost (the library forgets its per-thread key) and it could still be
// freeing its connection in a library already taken down.
struct Worker {
  std::thread thread;
  std::shared_ptr<Request> req;
  std::shared_ptr<std::atomic<bool>> finished;
};

class Workers {
 public:
  Workers() { InitCurl(); }
  ~Workers() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Worker& w : list_) {
      bool bClosed;
      {
        std::lock_guard<std::mutex> reqLock(w.req->mutex);
        bClosed = w.req->bClosed;
      }
      if (bClosed)
        w.thread.join();
      else
        w.thread.detach();
    }
  }
  void Start(std::shared_ptr<Request> req) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = list_.begin(); it != list_.end();) {
      if (it->finished->load()) {
        it->thread.join();
        it = list_.erase(it);
      } else {
        ++it;
      }
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread t([req, finished]() mutable {
      RunRequest(std::move(req));
      finished->store(true);
    });
    list_.push_back(Worker{std::move(t), std::move(req), std::move(finished)});
  }

 private:
  std::mutex mutex_;
  std::list<Worker> list_;
};

Workers& TheWorkers() {
  static Workers workers;
  return workers;
}

// The synchronous form of a send: the whole exchange on the caller's thread,
// the answer's body kept for WinHttpReadData.
BOOL SendNow(Request& req) {
  HeaderState st{&req};
  std::string answer;
  st.pBody = &answer;
  bool bCancelled = false;
  const CURLcode rc = Transfer(req, &st, &bCancelled);
  if (rc != CURLE_OK || !st.bDone) {
    const DWORD error = st.bBad || st.bTooLong ? ERROR_WINHTTP_INVALID_SERVER_RESPONSE
                        : rc == CURLE_OK       ? ERROR_WINHTTP_CONNECTION_ERROR
                                               : MapCurlError(rc);
    SetLastError(error);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(req.mutex);
  req.bHeaders = true;
  req.status = st.status;
  req.answer = std::move(answer);
  req.answerRead = 0;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace

HINTERNET WinHttpOpen(LPCWSTR pszAgentW, DWORD dwAccessType, LPCWSTR, LPCWSTR, DWORD dwFlags) {
  if (dwAccessType != WINHTTP_ACCESS_TYPE_DEFAULT_PROXY && dwAccessType != WINHTTP_ACCESS_TYPE_NO_PROXY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto s = std::make_shared<Session>();
  s->agent = Narrow(pszAgentW);
  s->bAsync = (dwFlags & WINHTTP_FLAG_ASYNC) != 0;
  zv::testpoint::Reach("winhttp-session-opened");
  SetLastError(ERROR_SUCCESS);
  return AddHandle(std::move(s));
}

WINHTTP_STATUS_CALLBACK WinHttpSetStatusCallback(HINTERNET hInternet, WINHTTP_STATUS_CALLBACK cb, DWORD flags,
                                                 DWORD_PTR) {
  std::shared_ptr<Object> obj = FindHandle(hInternet);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WINHTTP_INVALID_STATUS_CALLBACK;
  }
  obj->notifications = flags;
  return obj->callback.exchange(cb);
}

BOOL WinHttpSetTimeouts(HINTERNET hInternet, int nResolve, int nConnect, int nSend, int nReceive) {
  if (nResolve < -1 || nConnect < -1 || nSend < -1 || nReceive < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::shared_ptr<Object> obj = FindHandle(hInternet);
  std::shared_ptr<Session> s;
  if (obj && obj->kind == Kind::kSession) s = std::static_pointer_cast<Session>(obj);
  if (obj && obj->kind == Kind::kConnect) s = std::static_pointer_cast<Connect>(obj)->session;
  if (obj && obj->kind == Kind::kRequest) s = std::static_pointer_cast<Request>(obj)->connect->session;
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto ms = [](int v) { return v < 0 ? 0 : v; };
  s->resolveMs = ms(nResolve);
  s->connectMs = ms(nConnect);
  s->sendMs = ms(nSend);
  s->receiveMs = ms(nReceive);
  return TRUE;
}

HINTERNET WinHttpConnect(HINTERNET hSession, LPCWSTR pswzServerName, INTERNET_PORT nServerPort, DWORD) {
  auto s = FindAs<Session>(hSession, Kind::kSession);
  if (!s) return nullptr;
  std::string host = Narrow(pswzServerName);
  if (host.empty() || host.find_first_of("/?#@ \r\n") != std::string::npos) {
    SetLastError(ERROR_WINHTTP_INVALID_URL);
    return nullptr;
  }
  auto c = std::make_shared<Connect>();
  c->session = s;
  c->host = host;
  c->port = nServerPort;
  c->callback = s->callback.load();
  c->notifications = s->notifications.load();
  SetLastError(ERROR_SUCCESS);
  return AddHandle(std::move(c));
}

HINTERNET WinHttpOpenRequest(HINTERNET hConnect, LPCWSTR pwszVerb, LPCWSTR pwszObjectName, LPCWSTR pwszVersion,
                             LPCWSTR, LPCWSTR*, DWORD dwFlags) {
  auto c = FindAs<Connect>(hConnect, Kind::kConnect);
  if (!c) return nullptr;
  auto r = std::make_shared<Request>();
  r->connect = c;
  r->verb = pwszVerb ? Narrow(pwszVerb) : "GET";
  r->object = Narrow(pwszObjectName);
  if (r->verb.empty() || r->verb.find_first_of(" \r\n") != std::string::npos ||
      r->object.find_first_of(" \r\n") != std::string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  r->bSecure = (dwFlags & WINHTTP_FLAG_SECURE) != 0;
  const std::string version = Narrow(pwszVersion);
  if (!version.empty() && version != "HTTP/1.1" && version != "HTTP/1.0") {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  r->bHttp10 = version == "HTTP/1.0";
  r->callback = c->callback.load();
  r->notifications = c->notifications.load();
  SetLastError(ERROR_SUCCESS);
  return AddHandle(std::move(r));
}

BOOL WinHttpAddRequestHeaders(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength, DWORD dwModifiers) {
  auto r = FindAs<Request>(hRequest, Kind::kRequest);
  if (!r) return FALSE;
  if (!lpszHeaders) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string w = dwHeadersLength == static_cast<DWORD>(-1)
                         ? std::u16string(reinterpret_cast<const char16_t*>(lpszHeaders))
                         : std::u16string(reinterpret_cast<const char16_t*>(lpszHeaders), dwHeadersLength);
  const std::string text = zv::Utf16ToUtf8(w);
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 2;
    if (line.empty()) continue;
    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string::npos || line.find_first_of("\r\n") != std::string::npos) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    lines.push_back(line);
  }
  std::lock_guard<std::mutex> lock(r->mutex);
  if (r->bSent) {
    SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  for (const std::string& line : lines) {
    const std::string name = LowerAscii(line.substr(0, line.find(':')));
    if (dwModifiers & WINHTTP_ADDREQ_FLAG_REPLACE) {
      r->headers.erase(std::remove_if(r->headers.begin(), r->headers.end(),
                                      [&](const std::string& h) { return LowerAscii(h.substr(0, h.find(':'))) == name; }),
                       r->headers.end());
    }
    r->headers.push_back(line);
  }
  return TRUE;
}

BOOL WinHttpSendRequest(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength, LPVOID lpOptional,
                        DWORD dwOptionalLength, DWORD dwTotalLength, DWORD_PTR dwContext) {
  auto r = FindAs<Request>(hRequest, Kind::kRequest);
  if (!r) return FALSE;
  if (dwOptionalLength > dwTotalLength || (dwOptionalLength && !lpOptional)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (lpszHeaders && dwHeadersLength && !WinHttpAddRequestHeaders(hRequest, lpszHeaders, dwHeadersLength,
                                                                   WINHTTP_ADDREQ_FLAG_ADD))
    return FALSE;
  {
    std::lock_guard<std::mutex> lock(r->mutex);
    if (r->bSent || r->bClosed) {
      SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
      return FALSE;
    }
    r->bSent = true;
    r->context = dwContext;
    if (dwOptionalLength) r->body.assign(static_cast<const char*>(lpOptional), dwOptionalLength);
  }
  if (!r->connect->session->bAsync) return SendNow(*r);
  try {
    TheWorkers().Start(r);
  } catch (...) {
    std::lock_guard<std::mutex> lock(r->mutex);
    r->bSent = false;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WinHttpReceiveResponse(HINTERNET hRequest, LPVOID) {
  auto r = FindAs<Request>(hRequest, Kind::kRequest);
  if (!r) return FALSE;
  std::lock_guard<std::mutex> lock(r->mutex);
  if (!r->bSent || r->bReceiveAsked || r->bClosed || (!r->connect->session->bAsync && !r->bHeaders)) {
    SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  r->bReceiveAsked = true;
  r->cv.notify_all();
  return TRUE;
}

BOOL WinHttpQueryHeaders(HINTERNET hRequest, DWORD dwInfoLevel, LPCWSTR, LPVOID lpBuffer, LPDWORD lpdwBufferLength,
                         LPDWORD) {
  auto r = FindAs<Request>(hRequest, Kind::kRequest);
  if (!r) return FALSE;
  if (!lpdwBufferLength || (dwInfoLevel & 0xFFFFu) != WINHTTP_QUERY_STATUS_CODE) {
    SetLastError(dwInfoLevel & 0xFFFFu ? ERROR_WINHTTP_HEADER_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  long status;
  {
    std::lock_guard<std::mutex> lock(r->mutex);
    if (!r->bHeaders) {
      SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
      return FALSE;
    }
    status = r->status;
  }
  if (dwInfoLevel & WINHTTP_QUERY_FLAG_NUMBER) {
    if (*lpdwBufferLength < sizeof(DWORD) || !lpBuffer) {
      *lpdwBufferLength = sizeof(DWORD);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    *static_cast<DWORD*>(lpBuffer) = static_cast<DWORD>(status);
    *lpdwBufferLength = sizeof(DWORD);
    return TRUE;
  }
  const std::u16string text = zv::Utf8ToUtf16(std::to_string(status));
  const DWORD cb = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
  if (*lpdwBufferLength < cb || !lpBuffer) {
    *lpdwBufferLength = cb;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpBuffer, text.c_str(), cb);
  *lpdwBufferLength = cb - sizeof(char16_t);
  return TRUE;
}

BOOL WinHttpCloseHandle(HINTERNET hInternet) {
  std::shared_ptr<Object> obj;
  {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    auto it = g_table.find(hInternet);
    if (it == g_table.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    obj = std::move(it->second);
    g_table.erase(it);
  }
  if (obj->kind == Kind::kRequest) {
    auto& r = static_cast<Request&>(*obj);
    bool bWorker;
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      r.bClosed = true;
      bWorker = r.bSent && r.connect->session->bAsync;
      if (r.multi) curl_multi_wakeup(r.multi);
      r.cv.notify_all();
    }
    // A request that never went out has no worker to say so.
    if (!bWorker) Notify(r, r.context, WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING, &hInternet, sizeof hInternet);
    return TRUE;
  }
  Notify(*obj, 0, WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING, &hInternet, sizeof hInternet);
  return TRUE;
}

HRESULT UrlEscapeA(LPCSTR pszURL, LPSTR pszEscaped, LPDWORD pcchEscaped, DWORD dwFlags) {
  if (!pszURL || !pcchEscaped) return E_INVALIDARG;
  if (dwFlags & ~(URL_ESCAPE_SPACES_ONLY | URL_DONT_ESCAPE_EXTRA_INFO) || !(dwFlags & URL_ESCAPE_SPACES_ONLY))
    return E_INVALIDARG;
  std::string out;
  bool bExtra = false;
  for (const char* p = pszURL; *p; ++p) {
    if ((dwFlags & URL_DONT_ESCAPE_EXTRA_INFO) && (*p == '#' || *p == '?')) bExtra = true;
    if (*p == ' ' && !bExtra)
      out += "%20";
    else
      out += *p;
  }
  if (out.size() + 1 > *pcchEscaped || !pszEscaped) {
    *pcchEscaped = static_cast<DWORD>(out.size() + 1);
    return E_POINTER;
  }
  std::memcpy(pszEscaped, out.c_str(), out.size() + 1);
  *pcchEscaped = static_cast<DWORD>(out.size());
  return S_OK;
}

BOOL WinHttpQueryDataAvailable(HINTERNET hRequest, LPDWORD lpdwNumberOfBytesAvailable) {
  auto r = FindAs<Request>(hRequest, Kind::kRequest);
  if (!r) return FALSE;
  std::lock_guard<std::mutex> lock(r->mutex);
  if (r->connect->session->bAsync || !r->bReceiveAsked) {
    SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  if (lpdwNumberOfBytesAvailable)
    *lpdwNumberOfBytesAvailable = static_cast<DWORD>(r->answer.size() - r->answerRead);
  return TRUE;
}

BOOL WinHttpReadData(HINTERNET hRequest, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead, LPDWORD lpdwNumberOfBytesRead) {
  auto r = FindAs<Request>(hRequest, Kind::kRequest);
  if (!r) return FALSE;
  if (!lpdwNumberOfBytesRead || (dwNumberOfBytesToRead && !lpBuffer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(r->mutex);
  if (r->connect->session->bAsync || !r->bReceiveAsked) {
    SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  const size_t n = std::min<size_t>(dwNumberOfBytesToRead, r->answer.size() - r->answerRead);
  if (n) std::memcpy(lpBuffer, r->answer.data() + r->answerRead, n);
  r->answerRead += n;
  *lpdwNumberOfBytesRead = static_cast<DWORD>(n);
  return TRUE;
}
