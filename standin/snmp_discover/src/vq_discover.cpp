// vqDiscover.dll: the SNMP library the driver loads from its folder, over the
// net-snmp engine. It answers one object at a time with an SNMP v2c or v3
// GET, and discovers devices by asking each address of a scan list (the
// setting "SnmpScan": loopback has no broadcast).
//
// The engine is used without its full start-up (no init_snmp; only its SNMP
// v3 security model): it reads no configuration or MIB file, writes no file
// and prints nothing. Object ids
// are numeric; the UDP transport is made here from an address checked by
// ParseHostAddress, so a caller cannot pick another transport. The module stays
// mapped once loaded (-z nodelete): the engine's process state is made once,
// under std::call_once, whatever thread comes first.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/snmpIPBaseDomain.h>
#include <net-snmp/library/snmpUDPDomain.h>
#include <net-snmp/library/snmpUDPIPv6Domain.h>
#include <netdb.h>
#include <sys/socket.h>

#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "framework/snmp_library.h"
#include "framework/snmp_setting.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "snmp_discover/reply.h"

namespace {

constexpr char kWaitSetting[] = "SnmpWaitMs";
constexpr long kDefaultWaitMs = 1000;
constexpr int kRetries = 1;
constexpr size_t kMaxArcs = 128;

static_assert(sizeof(oid) == sizeof(unsigned long), "object ids are passed as unsigned long arcs");

std::once_flag g_engineOnce;

// The engine's process state, once: no configuration files, no log output.
void PrepareEngine() {
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
  // Messages of the engine go nowhere (without any handler they would go to
  // the standard error).
  netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_EMERG);
  netsnmp_session probe;
  snmp_sess_init(&probe);  // the engine's own one-time set-up
  // The user-based security model of SNMP v3 (its configuration handlers are
  // registered, no file is read or written: see above).
  netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_APPTYPE, "vqDiscover");
  init_snmpv3("vqDiscover");
  // What the engine's start-up does once its (here: no) configuration is
  // read: the security model's own discovery user among them.
  snmp_call_callbacks(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_POST_PREMIB_READ_CONFIG, nullptr);
  snmp_call_callbacks(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_POST_READ_CONFIG, nullptr);
}

// A numeric object id ("1.3.6..." with or without a leading dot).
bool ParseOid(const char* text, std::vector<oid>* arcs) {
  if (!text) return false;
  const char* p = text;
  if (*p == '.') ++p;
  arcs->clear();
  while (*p) {
    if (*p < '0' || *p > '9') return false;
    unsigned long long arc = 0;
    while (*p >= '0' && *p <= '9') {
      arc = arc * 10 + static_cast<unsigned>(*p - '0');
      if (arc > 0xFFFFFFFFull) return false;
      ++p;
    }
    arcs->push_back(static_cast<oid>(arc));
    if (arcs->size() > kMaxArcs) return false;
    if (*p == '.') {
      ++p;
      if (!*p) return false;
    } else if (*p) {
      return false;
    }
  }
  return arcs->size() >= 2;
}

// The UDP transport to the host, or null.
netsnmp_transport* OpenTransport(const vqdiscover::HostAddress& target) {
  addrinfo hints{};
  hints.ai_family = target.bIPv6 ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = target.bIPv6 ? AI_NUMERICHOST : 0;
  addrinfo* found = nullptr;
  if (getaddrinfo(target.host.c_str(), nullptr, &hints, &found) != 0 || !found) return nullptr;
  netsnmp_transport* transport = nullptr;
  for (addrinfo* a = found; a && !transport; a = a->ai_next) {
    netsnmp_ep ep;
    std::memset(&ep, 0, sizeof(ep));
    if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
      std::memcpy(&ep.a.sin, a->ai_addr, sizeof(sockaddr_in));
      ep.a.sin.sin_port = htons(target.port);
      transport = netsnmp_udp_transport(&ep, 0);
    } else if (a->ai_family == AF_INET6 && a->ai_addrlen >= sizeof(sockaddr_in6)) {
      std::memcpy(&ep.a.sin6, a->ai_addr, sizeof(sockaddr_in6));
      ep.a.sin6.sin6_port = htons(target.port);
      transport = netsnmp_udp6_transport(&ep, 0);
    }
  }
  freeaddrinfo(found);
  return transport;
}

std::mutex g_v3Mutex;

// Drops a v3 user (and its keys) from the engine's list.
void ForgetUser(std::vector<u_char>& engineId, const std::string& name) {
  for (int i = 0; i < 4; ++i) {
    usmUser* user = usm_get_user(engineId.empty() ? nullptr : engineId.data(), engineId.size(), const_cast<char*>(name.c_str()));
    if (!user) break;
    usm_remove_user(user);
    usm_free_user(user);
  }
}

// What a request is asked with.
struct Credentials {
  long version = SNMP_VERSION_2c;
  std::string community;
  std::string user;
  bool bAuth = false;
  bool bPriv = false;
  std::string authPassword;
  std::string privPassword;
  const oid* authProto = nullptr;
  size_t authProtoLen = 0;
  const oid* privProto = nullptr;
  size_t privProtoLen = 0;
  ~Credentials() {
    for (std::string* p : {&community, &authPassword, &privPassword})
      if (!p->empty()) {
        volatile char* c = p->data();
        for (size_t i = 0; i < p->size(); ++i) c[i] = 0;
      }
  }
};

std::string Narrow(LPCWSTR psz) { return psz ? zv::Utf16ToUtf8(psz) : std::string(); }

// The v3 credentials; false for an unknown mode or a switch without its
// pass phrase.
bool V3Credentials(LPCWSTR pszUser, BYTE bAuth, LPCWSTR pszAuthPassword, BYTE bPriv, LPCWSTR pszPrivPassword,
                   LPCWSTR pszAuthMode, LPCWSTR pszPrivMode, Credentials* c) {
  c->version = SNMP_VERSION_3;
  c->user = Narrow(pszUser);
  if (c->user.empty()) return false;
  c->bAuth = bAuth != 0;
  c->bPriv = bPriv != 0 && c->bAuth;  // privacy needs authentication
  if (c->bAuth) {
    const std::string mode = Narrow(pszAuthMode);
    struct {
      const char* name;
      const oid* proto;
    } const kAuth[] = {{"MD5", usmHMACMD5AuthProtocol},
                       {"SHA1", usmHMACSHA1AuthProtocol},
                       {"SHA-2(224)", usmHMAC128SHA224AuthProtocol},
                       {"SHA-2(256)", usmHMAC192SHA256AuthProtocol},
                       {"SHA-2(384)", usmHMAC256SHA384AuthProtocol},
                       {"SHA-2(512)", usmHMAC384SHA512AuthProtocol}};
    for (const auto& a : kAuth)
      if (strcasecmp(mode.c_str(), a.name) == 0) c->authProto = a.proto, c->authProtoLen = 10;
    c->authPassword = Narrow(pszAuthPassword);
    if (!c->authProto || c->authPassword.size() < 8) return false;
  }
  if (c->bPriv) {
    const std::string mode = Narrow(pszPrivMode);
    if (strcasecmp(mode.c_str(), "DES") == 0) c->privProto = usmDESPrivProtocol, c->privProtoLen = 10;
    if (strcasecmp(mode.c_str(), "AES") == 0) c->privProto = usmAESPrivProtocol, c->privProtoLen = 10;
    c->privPassword = Narrow(pszPrivPassword);
    if (!c->privProto || c->privPassword.size() < 8) return false;
  }
  return true;
}

long WaitMs() {
  const long waitMs = static_cast<long>(zv::settings::GetInt(kWaitSetting, kDefaultWaitMs));
  return waitMs > 0 ? waitMs : kDefaultWaitMs;
}

// One GET of the object; the answer as text. True when the device answered
// with a value.
BOOL Ask(const vqdiscover::HostAddress& target, const std::vector<oid>& arcs, const Credentials& c, long waitMs,
         int retries, LPSTR pszAnswer, size_t cbAnswer) {
  std::call_once(g_engineOnce, PrepareEngine);
  // The engine keeps SNMP v3 users with their keys in one process-wide list:
  // v3 requests go one at a time, and each request's user leaves the list
  // with the request, so that no later request finds its keys.
  std::unique_lock<std::mutex> v3Lock(g_v3Mutex, std::defer_lock);
  if (c.version == SNMP_VERSION_3) v3Lock.lock();
  netsnmp_session session;
  snmp_sess_init(&session);
  session.version = c.version;
  session.timeout = waitMs * 1000L;
  session.retries = retries;
  void* handle = nullptr;
  if (c.version == SNMP_VERSION_3) {
    // The engine opens the transport itself, so that it finds the device's
    // engine id first; the peer is built here from the checked address.
    const std::string peer = (target.bIPv6 ? "udp6:[" + target.host + "]:" : "udp:" + target.host + ":") +
                             std::to_string(target.port);
    session.peername = const_cast<char*>(peer.c_str());
    session.securityName = const_cast<char*>(c.user.c_str());
    session.securityNameLen = c.user.size();
    session.securityLevel = c.bPriv ? SNMP_SEC_LEVEL_AUTHPRIV : c.bAuth ? SNMP_SEC_LEVEL_AUTHNOPRIV
                                                                        : SNMP_SEC_LEVEL_NOAUTH;
    // A key from a pass phrase, hashed with the authentication protocol.
    auto key = [&](const std::string& pass, u_char* pKey, size_t* pcbKey, size_t cbKey) {
      *pcbKey = cbKey;
      return generate_Ku(session.securityAuthProto, static_cast<u_int>(session.securityAuthProtoLen),
                         reinterpret_cast<const u_char*>(pass.data()), pass.size(), pKey, pcbKey) == SNMPERR_SUCCESS;
    };
    bool bKeys = true;
    if (c.bAuth) {
      session.securityAuthProto = const_cast<oid*>(c.authProto);
      session.securityAuthProtoLen = c.authProtoLen;
      bKeys = key(c.authPassword, session.securityAuthKey, &session.securityAuthKeyLen, USM_AUTH_KU_LEN);
    }
    if (bKeys && c.bPriv) {
      session.securityPrivProto = const_cast<oid*>(c.privProto);
      session.securityPrivProtoLen = c.privProtoLen;
      bKeys = key(c.privPassword, session.securityPrivKey, &session.securityPrivKeyLen, USM_PRIV_KU_LEN);
    }
    if (bKeys) handle = snmp_sess_open(&session);
  } else {
    netsnmp_transport* transport = OpenTransport(target);
    if (!transport) return FALSE;
    session.community = reinterpret_cast<u_char*>(const_cast<char*>(c.community.c_str()));
    session.community_len = c.community.size();
    handle = snmp_sess_add(&session, transport, nullptr, nullptr);  // owns the transport from here
  }
  // The session copied the keys.
  std::memset(session.securityAuthKey, 0, sizeof(session.securityAuthKey));
  std::memset(session.securityPrivKey, 0, sizeof(session.securityPrivKey));
  if (!handle) return FALSE;

  BOOL bAnswered = FALSE;
  netsnmp_pdu* request = snmp_pdu_create(SNMP_MSG_GET);
  netsnmp_pdu* response = nullptr;
  if (request && snmp_add_null_var(request, arcs.data(), arcs.size())) {
    const int status = snmp_sess_synch_response(handle, request, &response);
    request = nullptr;  // freed by the engine
    if (status == STAT_SUCCESS && response && response->errstat == SNMP_ERR_NOERROR && response->variables) {
      const netsnmp_variable_list* var = response->variables;
      vqdiscover::ReplyValue value;
      value.type = var->type;
      value.data = var->val.string;
      value.length = var->val_len;
      bAnswered = vqdiscover::ReplyToText(value, pszAnswer, cbAnswer) > 0 || var->type == ASN_OCTET_STR;
    }
  }
  if (request) snmp_free_pdu(request);
  if (response) snmp_free_pdu(response);
  std::vector<u_char> engineId;
  if (c.version == SNMP_VERSION_3)
    if (netsnmp_session* open = snmp_sess_session(handle))
      engineId.assign(open->securityEngineID, open->securityEngineID + open->securityEngineIDLen);
  snmp_sess_close(handle);
  if (c.version == SNMP_VERSION_3) ForgetUser(engineId, c.user);
  return bAnswered;
}

BOOL Request(LPCSTR pszHost, LPCSTR pszOid, LPSTR pszAnswer, INT cbAnswer, const Credentials& c) {
  if (!pszAnswer || cbAnswer <= 0) return FALSE;
  pszAnswer[0] = '\0';
  vqdiscover::HostAddress target;
  std::vector<oid> arcs;
  if (!vqdiscover::ParseHostAddress(pszHost, &target) || !ParseOid(pszOid, &arcs)) return FALSE;
  return Ask(target, arcs, c, WaitMs(), kRetries, pszAnswer, static_cast<size_t>(cbAnswer));
}

// ---- Discovery -------------------------------------------------------------

std::atomic<bool> g_stop{false};

// The scan list: entries of "SnmpScan" separated by ';', ',' or blanks.
std::vector<std::string> ScanList() {
  std::vector<std::string> out;
  const std::string list = zv::settings::Get("SnmpScan").value_or("");
  std::string entry;
  for (char ch : list + ";") {
    if (ch == ';' || ch == ',' || ch == ' ') {
      if (!entry.empty()) out.push_back(entry);
      entry.clear();
    } else {
      entry.push_back(ch);
    }
  }
  return out;
}

// Asks each listed address of the family for the object and tells the
// window of each that answered.
BOOL Discover(HWND hWnd, UINT uMsg, DWORD dwWaitMs, BYTE bIPv6, const char* pszOid, const Credentials& c) {
  g_stop = false;
  std::vector<oid> arcs;
  if (!ParseOid(pszOid, &arcs)) return FALSE;
  const long waitMs = dwWaitMs > 0 ? static_cast<long>(dwWaitMs) : kDefaultWaitMs;
  for (const std::string& entry : ScanList()) {
    if (g_stop) break;
    vqdiscover::HostAddress target;
    if (!vqdiscover::ParseHostAddress(entry.c_str(), &target) || target.bIPv6 != (bIPv6 != 0)) continue;
    char answer[zv::snmp::kAnswerSize] = {};
    if (!Ask(target, arcs, c, waitMs, 0, answer, sizeof(answer)) || g_stop) continue;
    std::string address = entry;
    if (hWnd)
      SendMessageW(hWnd, uMsg, reinterpret_cast<WPARAM>(address.c_str()), reinterpret_cast<LPARAM>(answer));
  }
  return TRUE;
}

constexpr char kDeviceDescr[] = ".1.3.6.1.2.1.25.3.2.1.3.1";

}  // namespace

ZV_EXPORT BOOL GetSnmpRequest(LPCSTR pszHost, LPCSTR pszOid, LPSTR pszAnswer, INT cbAnswer, INT /*nValueKind*/,
                              INT /*nNumber1*/, INT /*nNumber2*/, LPCSTR pszReadCommunity,
                              LPCSTR /*pszWriteCommunity*/) {
  if (pszAnswer && cbAnswer > 0) pszAnswer[0] = '\0';
  if (!pszReadCommunity) return FALSE;
  Credentials c;
  c.community = pszReadCommunity;
  return Request(pszHost, pszOid, pszAnswer, cbAnswer, c);
}

ZV_EXPORT BOOL GetSnmpRequestV3(LPCSTR pszHost, LPCSTR pszOid, LPSTR pszAnswer, INT cbAnswer, INT /*nValueKind*/,
                                INT /*nNumber1*/, INT /*nNumber2*/, LPCWSTR pszUserName, BYTE bAuth,
                                LPCWSTR pszAuthPassword, BYTE bPriv, LPCWSTR pszPrivPassword, LPCWSTR pszAuthMode,
                                LPCWSTR pszPrivMode) {
  if (pszAnswer && cbAnswer > 0) pszAnswer[0] = '\0';
  Credentials c;
  if (!V3Credentials(pszUserName, bAuth, pszAuthPassword, bPriv, pszPrivPassword, pszAuthMode, pszPrivMode, &c))
    return FALSE;
  return Request(pszHost, pszOid, pszAnswer, cbAnswer, c);
}

ZV_EXPORT BYTE IsIPv6Supported() {
  const int fd = socket(AF_INET6, SOCK_DGRAM, 0);
  if (fd < 0) return 0;
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_addr = in6addr_loopback;
  const bool bOk = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  close(fd);
  return bOk ? 1 : 0;
}

ZV_EXPORT BOOL DiscoverSnmp(HWND hWnd, UINT uMsg, DWORD dwWaitMs, BYTE bIPv6) {
  Credentials c;
  c.community = zv::snmp::kDefaultCommunity;
  return Discover(hWnd, uMsg, dwWaitMs, bIPv6, kDeviceDescr, c);
}

ZV_EXPORT BOOL DiscoverDevicesByOID(HWND hWnd, UINT uMsg, DWORD dwWaitMs, BYTE bIPv6, LPCWSTR pszOid,
                                    LPVOID /*pBuffer*/, LPCWSTR pszReadCommunity, LPCWSTR /*pszWriteCommunity*/) {
  Credentials c;
  c.community = pszReadCommunity ? Narrow(pszReadCommunity) : std::string(zv::snmp::kDefaultCommunity);
  const std::string oidText = Narrow(pszOid);
  return Discover(hWnd, uMsg, dwWaitMs, bIPv6, oidText.c_str(), c);
}

ZV_EXPORT BOOL DiscoverSnmpV3(HWND hWnd, UINT uMsg, DWORD dwWaitMs, BYTE bIPv6, LPCWSTR pszUserName, BYTE bAuth,
                              LPCWSTR pszAuthPassword, BYTE bPriv, LPCWSTR pszPrivPassword, LPCWSTR pszAuthMode,
                              LPCWSTR pszPrivMode) {
  Credentials c;
  if (!V3Credentials(pszUserName, bAuth, pszAuthPassword, bPriv, pszPrivPassword, pszAuthMode, pszPrivMode, &c))
    return FALSE;
  return Discover(hWnd, uMsg, dwWaitMs, bIPv6, kDeviceDescr, c);
}

ZV_EXPORT void StopDiscoverSnmp() { g_stop = true; }
