/*
 * Holds one set of key/value data fetched from the print-management server and answers lookups
 * from it. Init checks its parameters and either keeps the present set or calls loadFromServer,
 * which builds and posts the request and passes a good exchange on to TakeReply. Get reads one
 * value and first runs the same load when the set has grown old. The methods share data_, kept_,
 * lastInit_ and lastAccess_ and take no lock, so calls on one object must not overlap.
 */
#include "client_impl.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/com.h"
#include "platform/strings.h"
#include "trace.h"
#include "transport.h"

namespace rqclient {
namespace {

// Both times must have passed before age alone expires the data: 90 minutes since the load and 5
// minutes since the last access. Data that is read steadily therefore stays.
constexpr int64_t kDataLifetimeSeconds = 5400;
constexpr int64_t kIdleSeconds = 300;

// Writing through a volatile pointer keeps the compiler from dropping the zeroing as dead stores.
// It must come before clear(), after which size() is 0.
template <class T>
void Wipe(std::basic_string<T>& s) {
  volatile T* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

std::u16string Text16(const char16_t* p) { return p ? std::u16string(p) : std::u16string(); }
std::string Text8(const char* p) { return p ? std::string(p) : std::string(); }

// A null text compares as an empty one. Case is ignored by the rules of the user's locale.
bool EqualsIA(const char* a, const std::string& b) { return lstrcmpiA(a ? a : "", b.c_str()) == 0; }

// A UTF-8 text, or nothing when it is not UTF-8.
bool ValidUtf8(const std::string& s) {
  // MultiByteToWideChar fails for a length of 0, so without this line an empty text would count as
  // invalid.
  if (s.empty()) return true;
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0) > 0;
}

// Reply keys whose values the trace shows by their length only.
bool IsSecretKey(const std::string& key) {
  std::string lower = key;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Matches anywhere in the key and in any ASCII case, so "DriverAccess.Credential" is caught as
  // well as "PM.Password".
  return lower.find("credential") != std::string::npos || lower.find("password") != std::string::npos;
}

}  // namespace

// The first call asks for the size and the second converts. The length is passed in, so no
// terminator is counted; a failed conversion gives an empty text.
std::string ToAnsi(const std::u16string& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string Utf8ToAnsi(const std::string& text) { return ToAnsi(zv::Utf8ToUtf16(text)); }

int64_t NowSeconds() { return zv::clock::NowUnixSeconds(); }

// The result only borrows: its pointers lead into this record and into *pointers, and both must
// stay alive and unchanged while it is used. The array address is taken after the last push_back,
// since growing would move it.
RqClientParams KeptParams::View(std::vector<const char*>* pointers) const {
  pointers->clear();
  for (const std::string& a : attributes) pointers->push_back(a.c_str());
  RqClientParams p{};
  p.address = address.c_str();
  p.port = port.c_str();
  p.userName = userName.c_str();
  p.password = password.c_str();
  p.isWindowsAuth = isWindowsAuth;
  p.attributes = pointers->empty() ? nullptr : pointers->data();
  p.attributesCount = static_cast<int32_t>(pointers->size());
  p.requestSiteServer = requestSiteServer;
  // Null and empty are kept apart, so a client address that was not given stays not given on a
  // reload.
  p.clientIP = hasClientIP ? clientIP.c_str() : nullptr;
  return p;
}

// Pointers are tested before their lengths are measured. A length equal to its limit passes, and a
// null attribute list is accepted with a count of 0.
int32_t CheckParams(const RqClientParams& p) {
  if (!p.address || !p.port || !p.userName || !p.password) return VQRQC_RESULT_ARGUMENT_ERROR;
  if (std::strlen(p.address) > kRqMaxAddress || std::strlen(p.port) > kRqMaxPort ||
      zv::StrLen(p.userName) > kRqMaxUserName || zv::StrLen(p.password) > kRqMaxPassword)
    return VQRQC_RESULT_ARGUMENT_ERROR;
  if (p.attributesCount < 0 || (p.attributesCount > 0 && !p.attributes)) return VQRQC_RESULT_ARGUMENT_ERROR;
  for (int32_t i = 0; i < p.attributesCount; ++i)
    if (!p.attributes[i]) return VQRQC_RESULT_ARGUMENT_ERROR;
  return VQRQC_RESULT_OK;
}

CRqClientImpl::~CRqClientImpl() {
  Wipe(kept_.password);
  // All values are wiped, since one of them can be the user's credential text.
  for (auto& [k, v] : data_) Wipe(v);
}

int32_t CRqClientImpl::Init(const RqClientParams& p, uint8_t forceInit) {
  Trace("CRqClientImpl::Init(%s:%s, username(%s), isWindowsAuth(%d), forceInit(%d))", p.address, p.port,
        ToAnsi(Text16(p.userName)).c_str(), p.isWindowsAuth, forceInit);
  const int32_t check = CheckParams(p);
  if (check != VQRQC_RESULT_OK) return check;
  // Reusing the data does not count as an access: lastAccess_ moves only in Get and on a load.
  if (!forceInit && lastInit_ != 0 && !isDataExpired(p)) {
    Trace("CRqClientImpl::Init() returning VQRQC_RESULT_OK");
    return VQRQC_RESULT_OK;
  }
  return loadFromServer(p);
}

bool CRqClientImpl::isDataExpired(const RqClientParams& p) const {
  if (lastInit_ == 0) {
    Trace("CRqClientImpl::isDataExpired(): true, pmData.lastInit == 0");
    return true;
  }
  if (!EqualsIA(p.address, kept_.address) || !EqualsIA(p.port, kept_.port) ||
      !zv::EqualsI(Text16(p.userName), kept_.userName) || (p.isWindowsAuth != 0) != (kept_.isWindowsAuth != 0)) {
    Trace("CRqClientImpl::isDataExpired(): true, address/port/userName/isWindowsAuth has changed.");
    return true;
  }
  // Compared by exact case, unlike the user name. In Windows mode TakeReply keeps no password, so
  // there is nothing to compare with.
  if (!kept_.isWindowsAuth && Text16(p.password) != kept_.password) {
    Trace("CRqClientImpl::isDataExpired(): true, password has changed (username authentication).");
    return true;
  }
  if (p.attributesCount != static_cast<int32_t>(kept_.attributes.size())) {
    Trace("CRqClientImpl::isDataExpired(): true, attributesCound has changed.");
    return true;
  }
  for (int32_t i = 0; i < p.attributesCount; ++i) {
    // Attributes are compared place by place, so the same ones in another order count as a change.
    if (!EqualsIA(p.attributes[i], kept_.attributes[static_cast<size_t>(i)])) {
      Trace("CRqClientImpl::isDataExpired(): true, attribute/s had changed.");
      return true;
    }
  }
  const int64_t now = NowSeconds();
  const int64_t sinceInit = now - lastInit_, sinceAccess = now - lastAccess_;
  // With 6000 seconds since the load but 200 since the last access, the data still counts as
  // fresh.
  if (sinceInit > kDataLifetimeSeconds && sinceAccess > kIdleSeconds) {
    Trace("CRqClientImpl::isDataExpired(): true, (%d > %d) && (%d > %d).", static_cast<int>(sinceInit),
          static_cast<int>(kDataLifetimeSeconds), static_cast<int>(sinceAccess), static_cast<int>(kIdleSeconds));
    return true;
  }
  Trace("CRqClientImpl::isDataExpired(): false.");
  return false;
}

// Meant to be called twice: with a null value it stores the size needed and returns
// VQRQC_RESULT_ARGUMENT_ERROR, then the caller comes back with a buffer. A missing or empty value
// is no error; it gives length 0 and leaves the buffer untouched. On a successful copy *valueLen
// keeps the size passed in.
int32_t CRqClientImpl::Get(const char* key, char* value, int32_t* valueLen) {
  if (!key || !valueLen) return VQRQC_RESULT_ARGUMENT_ERROR;
  const bool bTrace = TraceEnabled();
  if (bTrace) Trace("CRqClientImpl::Get(key(%s))", key);
  // Against the kept record only the age can have changed (the last test
  // of isDataExpired).
  const int64_t now = NowSeconds();
  if (lastInit_ == 0 || (now - lastInit_ > kDataLifetimeSeconds && now - lastAccess_ > kIdleSeconds)) {
    std::vector<const char*> pointers;
    const KeptParams copy = kept_;  // the load replaces the kept record
    const RqClientParams view = copy.View(&pointers);
    if (lastInit_ == 0 || isDataExpired(view)) {
      const int32_t rc = loadFromServer(view);
      if (rc != VQRQC_RESULT_OK) return rc;
    }
  }
  lastAccess_ = std::max(now, lastAccess_);  // a load just now set it already
  // A length of 0 sends a null buffer into the size branch below, so the copy is never reached
  // with it.
  if (!value) *valueLen = 0;
  const auto it = data_.find(std::string_view(key));
  if (it == data_.end() || it->second.empty()) {
    *valueLen = 0;
    return VQRQC_RESULT_OK;
  }
  // The terminator is counted, so "Success" needs 8 bytes.
  const size_t needed = it->second.size() + 1;
  if (*valueLen < 0 || static_cast<size_t>(*valueLen) < needed) {
    *valueLen = static_cast<int32_t>(needed);
    if (bTrace) Trace("CRqClientImpl::Get(valueLen(%d)) returns VQRQC_RESULT_ARGUMENT_ERROR", *valueLen);
    return VQRQC_RESULT_ARGUMENT_ERROR;
  }
  std::memcpy(value, it->second.c_str(), needed);
  if (!bTrace) return VQRQC_RESULT_OK;
  if (IsSecretKey(key))
    Trace("CRqClientImpl::Get(value(<%d bytes>), valueLen(%d))", static_cast<int>(needed - 1), *valueLen);
  else
    Trace("CRqClientImpl::Get(value(%s), valueLen(%d))", value, *valueLen);
  return VQRQC_RESULT_OK;
}

// The HTTP status matters only for the codes 8 to 10: code 9 with status 403 is an authentication
// error, with 404 a service error.
int32_t CRqClientImpl::processClientError(int clientError, DWORD httpStatus) {
  int32_t rc;
  if (clientError == 0)
    rc = VQRQC_RESULT_OK;
  else if (clientError >= 4 && clientError <= 7)
    rc = VQRQC_RESULT_CONNECTION_ERROR;
  else if (clientError >= 8 && clientError <= 10)
    rc = httpStatus == 401 || httpStatus == 403 ? VQRQC_RESULT_AUTHENTICATION_ERROR : VQRQC_RESULT_SERVICE_ERROR;
  else if (clientError == 11)
    rc = VQRQC_RESULT_AUTHENTICATION_ERROR;
  else
    rc = VQRQC_RESULT_INTERNAL_ERROR;
  Trace("CRqClientImpl::processClientError(): returning %d, soapClientError(%d), httpStatusCode(%d).", rc,
        clientError, static_cast<int>(httpStatus));
  return rc;
}

int32_t CRqClientImpl::loadFromServer(const RqClientParams& p) {
  const std::u16string user16 = Text16(p.userName);
  Trace("CRqClientImpl::loadFromServer(%s:%s, username(%s), isWindowsAuth(%d))", p.address ? p.address : "",
        p.port ? p.port : "", ToAnsi(user16).c_str(), p.isWindowsAuth);
  const HRESULT hrCom = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  struct ComScope {
    HRESULT hr;
    ~ComScope() {
      // Each successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize. When the
      // thread already has another apartment model the call fails, nothing is undone and the load
      // goes on.
      if (SUCCEEDED(hr)) CoUninitialize();
    }
  } com{hrCom};

  // The URL: https://address:port/path.
  const std::string address = Text8(p.address), portText = Text8(p.port);
  char* end = nullptr;
  const long port = portText.empty() ? 443 : std::strtol(portText.c_str(), &end, 10);
  // The characters refused in the address would end the host part of a URL or change its meaning.
  // The port must be a number throughout: "443x" leaves *end at the "x" and is refused, while an
  // empty port means 443.
  if (address.empty() || address.find_first_of("/?#@ \r\n\\") != std::string::npos ||
      (!portText.empty() && (!end || *end || port <= 0 || port > 65535))) {
    Trace("CRqClientImpl::loadFromServer(): returning VQRQC_RESULT_CONNECTION_ERROR, err(%d)", 0);
    return VQRQC_RESULT_CONNECTION_ERROR;
  }
  const bool bWindows = p.isWindowsAuth != 0;
  // In Windows mode the request carries an empty password item, and no authorization is set below.
  std::string password = bWindows ? std::string() : zv::Utf16ToUtf8(Text16(p.password));
  std::string escaped = policy_soap::EscapePassword(password);
  Wipe(password);
  const std::string user8 = zv::Utf16ToUtf8(user16);
  std::string clientIP = Text8(p.clientIP);
  // A client address that is not UTF-8 is sent as empty, to keep the body valid.
  if (!ValidUtf8(clientIP)) clientIP.clear();
  policy_soap::Items items = {
      {policy_soap::kUserName, policy_soap::EscapeText(user8)},
      {policy_soap::kPassword, escaped},
      {policy_soap::kIsWindowsAuth, bWindows ? "true" : "false"},
      {policy_soap::kRequestSiteServer, p.requestSiteServer ? "true" : "false"},
      {policy_soap::kClientIp, policy_soap::EscapeText(clientIP)},
  };
  SoapRequest req;
  req.host = address;
  req.port = static_cast<WORD>(port);
  req.path = bWindows ? policy_soap::kWindowsPath : policy_soap::kUserNamePath;
  req.body = policy_soap::BuildRequest(items);
  if (!bWindows) {
    // The credentials carry the escaped password, as the body does: user "alice" with password
    // "a&b" gives "alice:a&amp;b" before Base64.
    std::string credentials = user8 + ":" + escaped;
    req.authorization = policy_soap::Base64(credentials);
    Wipe(credentials);
  }
  Wipe(escaped);
  SoapOutcome outcome = PostSoap(req);
  // The password was copied into the body, the authorization and the items, so each is wiped. This
  // stands before the first return after the exchange, so that failures pass through it too.
  Wipe(req.body);
  Wipe(req.authorization);
  for (auto& kv : items) Wipe(kv.second);

  // Status 500 is reported as a connection error whatever clientError says. The failures up to
  // TakeReply leave the earlier data and its times in place.
  if (!outcome.bExchanged || outcome.httpStatus == 500) {
    Trace("CRqClientImpl::loadFromServer(): returning VQRQC_RESULT_CONNECTION_ERROR, err(%d)",
          static_cast<int>(outcome.systemError));
    return VQRQC_RESULT_CONNECTION_ERROR;
  }
  const int32_t rc = processClientError(outcome.clientError, outcome.httpStatus);
  if (rc != VQRQC_RESULT_OK) return rc;
  return TakeReply(outcome.items, p);
}

// The strings behind p must not belong to kept_, which is overwritten below while p is still being
// read; this is why Get passes a view of a copy.
int32_t CRqClientImpl::TakeReply(const policy_soap::Items& items, const RqClientParams& p) {
  for (auto& [k, v] : data_) Wipe(v);
  data_.clear();
  for (const auto& [key8, value8] : items) {
    std::string key = Utf8ToAnsi(key8), value = Utf8ToAnsi(value8);
    if (IsSecretKey(key))
      Trace("CRqClientImpl::loadFromServer(): key(%s), value(<%d bytes>)", key.c_str(), static_cast<int>(value.size()));
    else
      Trace("CRqClientImpl::loadFromServer(): key(%s), value(%s)", key.c_str(), value.c_str());
    // emplace does not replace, so if two keys become equal in the ANSI code page the first one
    // stays.
    data_.emplace(std::move(key), std::move(value));
  }
  // The record kept (the password only in user-name mode).
  Wipe(kept_.password);
  kept_.address = Text8(p.address);
  kept_.port = Text8(p.port);
  kept_.userName = Text16(p.userName);
  kept_.isWindowsAuth = p.isWindowsAuth ? 1 : 0;
  if (!kept_.isWindowsAuth) kept_.password = Text16(p.password);
  kept_.attributes.clear();
  for (int32_t i = 0; i < p.attributesCount; ++i) kept_.attributes.emplace_back(p.attributes[i]);
  kept_.requestSiteServer = p.requestSiteServer ? 1 : 0;
  kept_.hasClientIP = p.clientIP != nullptr;
  kept_.clientIP = Text8(p.clientIP);
  // Set whatever the verdict below, so a reply with an error code also counts as a load and Get
  // can read its items.
  lastInit_ = lastAccess_ = NowSeconds();

  // The server's verdict.
  const auto it = data_.find(policy_soap::kErrorCode);
  // A missing or empty code, or one of 64 bytes or more, is a service error. "Success" is then
  // accepted in any case, "AccountLockedFault" only as written.
  if (it == data_.end() || it->second.empty() || it->second.size() >= 64) return VQRQC_RESULT_SERVICE_ERROR;
  if (strcasecmp(it->second.c_str(), "Success") == 0) return VQRQC_RESULT_OK;
  if (it->second == "AccountLockedFault") return VQRQC_RESULT_ACCOUNT_LOCKED;
  return VQRQC_RESULT_SERVICE_ERROR;
}

}  // namespace rqclient
