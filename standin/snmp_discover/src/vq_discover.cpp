// vqDiscover.dll: the SNMP library the driver loads from its folder, over the
// net-snmp engine. It answers one object at a time with an SNMP v2c GET.
//
// The engine is used without its start-up (no init_snmp): it reads no
// configuration or MIB file, writes no file and prints nothing. Object ids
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

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "framework/snmp_library.h"
#include "platform/loader.h"
#include "platform/settings.h"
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

}  // namespace

ZV_EXPORT BOOL GetSnmpRequest(LPCSTR pszHost, LPCSTR pszOid, LPSTR pszAnswer, INT cbAnswer, INT /*nValueKind*/,
                              INT /*nNumber1*/, INT /*nNumber2*/, LPCSTR pszReadCommunity,
                              LPCSTR /*pszWriteCommunity*/) {
  if (!pszAnswer || cbAnswer <= 0) return FALSE;
  pszAnswer[0] = '\0';
  vqdiscover::HostAddress target;
  std::vector<oid> arcs;
  if (!vqdiscover::ParseHostAddress(pszHost, &target) || !ParseOid(pszOid, &arcs) || !pszReadCommunity) return FALSE;

  std::call_once(g_engineOnce, PrepareEngine);

  netsnmp_transport* transport = OpenTransport(target);
  if (!transport) return FALSE;
  netsnmp_session session;
  snmp_sess_init(&session);
  session.version = SNMP_VERSION_2c;
  session.community = reinterpret_cast<u_char*>(const_cast<char*>(pszReadCommunity));
  session.community_len = std::strlen(pszReadCommunity);
  const long waitMs = static_cast<long>(zv::settings::GetInt(kWaitSetting, kDefaultWaitMs));
  session.timeout = (waitMs > 0 ? waitMs : kDefaultWaitMs) * 1000L;
  session.retries = kRetries;
  void* handle = snmp_sess_add(&session, transport, nullptr, nullptr);  // owns the transport from here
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
      bAnswered = vqdiscover::ReplyToText(value, pszAnswer, static_cast<size_t>(cbAnswer)) > 0 ||
                  var->type == ASN_OCTET_STR;
    }
  }
  if (request) snmp_free_pdu(request);
  if (response) snmp_free_pdu(response);
  snmp_sess_close(handle);
  return bAnswered;
}
