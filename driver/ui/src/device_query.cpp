// The device information queries of the printer selection pages.
#include "ui/device_query.h"

#include <cstdlib>
#include <cstring>

#include "framework/printer_data_api.h"
#include "framework/snmp_objects.h"
#include "platform/loader.h"

namespace zv::selection {

// Asks a network printer over SNMP for its status, names, serial number, model and type, and turns
// the replies into page texts. Every query narrows the address to bytes and goes through Ask,
// which sends one request and returns an empty string when nothing came back. Open and Close count
// their nesting, so a query that opens first keeps the SNMP library loaded over its whole series,
// while a lone Ask loads and frees it itself. When m_asker is set, it answers in place of the
// library.
int DecodeNumber(const std::string& reply, bool bFirstByteRule) {
  // The loop's bound on n admits at most nine significant digits, so n stays at 999999999 or below
  // and cannot overflow. Text after the digits is ignored: "12 pages" gives 12.
  int n = 0;
  size_t i = 0;
  while (i < reply.size() && reply[i] >= '0' && reply[i] <= '9' && n < 100000000) n = n * 10 + (reply[i++] - '0');
  // A number may come as a raw byte instead of digits: "\x03" gives 3 under this rule and 0
  // without it. An empty reply is 0 either way.
  if (n == 0 && bFirstByteRule && !reply.empty()) n = static_cast<unsigned char>(reply[0]);
  return n;
}

UINT StatusStringId(int status) {
  switch (status) {
    case 3:
      return kStrStatusIdle;
    case 4:
      return kStrStatusPrinting;
    case 5:
      return kStrStatusWarmup;
    default:
      return kStrStatusOther;
  }
}

bool IsColourSupply(int supplyType) { return supplyType == 3 || supplyType == 21; }

// One character outside 0-9, A-Z and a-z rejects the whole serial instead of being stripped:
// "AB-12" gives an empty text, not "AB12".
std::u16string AlnumSerial(std::u16string_view serial) {
  for (char16_t c : serial) {
    const bool ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if (!ok) return {};
  }
  return std::u16string(serial);
}

CDeviceQuery::CDeviceQuery(CApiPrinterData* pData, const SnmpSettings* pSnmp) : m_pData(pData), m_pSnmp(pSnmp) {}

CDeviceQuery::~CDeviceQuery() {
  // Setting the count to 1 makes the single Close below unload the library, however many Open
  // calls are still unmatched.
  m_nOpen = 1;
  Close();
}

bool CDeviceQuery::Open() {
  if (m_asker) return true;
  // The count rises even when the load fails, so each Open needs its Close whatever it returned.
  // Nested calls report the first call's outcome and do not try the load again.
  if (m_nOpen++ > 0) return m_hLib != nullptr;
  std::u16string path = m_pData && m_pData->GetDriverDirectory() ? m_pData->GetDriverDirectory() : u"";
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  path += zv::snmp::kLibraryFile;
  m_hLib = LoadLibraryW(path.c_str());
  if (m_hLib) {
    m_pfnGet = reinterpret_cast<PFN_GetSnmpRequest>(GetProcAddress(m_hLib, zv::snmp::kGetSnmpRequestExport));
    m_pfnGetV3 = reinterpret_cast<PFN_GetSnmpRequestV3>(GetProcAddress(m_hLib, zv::snmp::kGetSnmpRequestV3Export));
    // Both or nothing: a library without either sends no request.
    if (!m_pfnGet || !m_pfnGetV3) m_pfnGet = nullptr, m_pfnGetV3 = nullptr;
  }
  return m_hLib != nullptr;
}

void CDeviceQuery::Close() {
  // A surplus Close finds the count at 0 and does nothing, so the count cannot go negative.
  if (m_asker || m_nOpen == 0) return;
  if (--m_nOpen > 0) return;
  if (m_hLib) FreeLibrary(m_hLib);
  m_hLib = nullptr;
  m_pfnGet = nullptr;
  m_pfnGetV3 = nullptr;
}

std::string CDeviceQuery::Ask(const std::string& host, const char* oid, int kind, bool bV1Only) {
  if (m_asker) {
    std::string r = m_asker(host, oid, kind, bV1Only);
    // A reply is read as a terminated text within its 260 bytes.
    const size_t zero = r.find('\0');
    if (zero != std::string::npos) r.resize(zero);
    if (r.size() > zv::snmp::kAnswerSize - 1) r.resize(zv::snmp::kAnswerSize - 1);
    return r;
  }
  Open();
  CHAR answer[zv::snmp::kAnswerSize] = {};
  // bV1Only skips the version setting and takes the community request even where "v3" is
  // configured. There is no fallback from one request to the other.
  const bool bV3 = !bV1Only && m_pData && zv::autoconfig::GetSnmpVersion(m_pData) == u"v3";
  static const SnmpSettings kNone{};
  const SnmpSettings& s = m_pSnmp ? *m_pSnmp : kNone;
  if (bV3 && m_pfnGetV3) {
    m_pfnGetV3(host.c_str(), oid, answer, zv::snmp::kAnswerSize, 2, 5, 1, s.szUserName, s.bAuth, s.szAuthPass,
               s.bPriv, s.szPrivPass, s.szAuthMode, s.szPrivMode);
  } else if (!bV3 && m_pfnGet) {
    const char* read = s.szReadCommunity[0] ? s.szReadCommunity : zv::snmp::kDefaultCommunity;
    const char* write = s.szWriteCommunity[0] ? s.szWriteCommunity : zv::snmp::kDefaultCommunity;
    m_pfnGet(host.c_str(), oid, answer, zv::snmp::kAnswerSize, kind, 5, 1, read, write);
  }
  // The buffer starts zeroed and its last byte is forced to zero, so a request that was not sent
  // reads as empty and a full buffer still ends in time.
  answer[zv::snmp::kAnswerSize - 1] = '\0';
  Close();
  return answer;
}

std::u16string CDeviceQuery::String(UINT id) {
  WCHAR sz[260] = {};
  if (m_pData) m_pData->GetString(id, sz, 260, nullptr, 0);
  sz[259] = 0;
  return sz;
}

std::u16string CDeviceQuery::ReplyText(const std::string& reply) const {
  std::u16string out;
  for (char c : reply) {
    if (c == '\0') break;
    // Going through unsigned char keeps bytes above 0x7F positive: 0xE9 becomes U+00E9, not
    // U+FFE9. Each byte is one character; multi-byte encodings are not decoded.
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  }
  return FieldText(out);
}

std::string CDeviceQuery::Narrow(const std::u16string& text) const {
  std::string out;
  // Only the low byte survives, which suits plain ASCII addresses; U+0141 would turn into "A".
  for (char16_t c : text) out.push_back(static_cast<char>(c & 0xFF));
  return out;
}

std::u16string CDeviceQuery::TypeText(const std::string& host, bool bColour, bool bAskColour) {
  // One answering media path, the second or the third, is enough for the duplex text; the third is
  // asked only if the second gave nothing.
  const bool bPaths = !Ask(host, kMediaPath2, 2).empty() || !Ask(host, kMediaPath3, 2).empty();
  // With bAskColour the caller's bColour is overwritten. No reply decodes to 0, which is no colour
  // supply, so a silent device is shown as monochrome.
  if (bAskColour) bColour = IsColourSupply(DecodeNumber(Ask(host, kThirdSupply, 2), false));
  return FieldText(String(bPaths ? kStrDuplexPaths : kStrNoDuplexPaths) + u" / " +
                   String(bColour ? kStrColour : kStrMonochrome));
}

void CDeviceQuery::QueryEntryDetails(DeviceEntry* e) {
  Open();
  const std::string host = Narrow(e->address);
  // Three objects are tried in turn and the first non-empty reply wins, so later ones cost a
  // request only when needed.
  std::string name = Ask(host, zv::snmp::kHostName, 2);
  if (name.empty()) name = Ask(host, zv::snmp::kSecondHostName, 4);
  if (name.empty()) name = Ask(host, kSysName, 4);
  e->hostName = ReplyText(name);
  e->contact = ReplyText(Ask(host, kSysContact, 4));
  e->location = ReplyText(Ask(host, kSysLocation, 4));
  std::string serial = Ask(host, kPrtSerialNumber, 4);
  if (serial.empty()) serial = Ask(host, zv::snmp::kSerialNumber, 4);
  e->serial = ReplyText(serial);
  e->type = TypeText(host, false, true);
  Close();
}

std::u16string CDeviceQuery::QueryPrinterStatus(const std::u16string& address) {
  // No reply decodes to 0 and gives the "other" text here, unlike QuerySearchDetails, which shows
  // such a device as unreachable.
  return String(StatusStringId(DecodeNumber(Ask(Narrow(address), kHrPrinterStatus, 2), true)));
}

void CDeviceQuery::QuerySearchDetails(DeviceEntry* e, bool bColour) {
  Open();
  // The Search page's rule: a status outside 1 to 5 (no answer among them)
  // marks the device as not responding, and nothing more is asked.
  const int nStatus = DecodeNumber(Ask(Narrow(e->address), kHrPrinterStatus, 2), true);
  const UINT uStatus = nStatus >= 1 && nStatus <= 5 ? StatusStringId(nStatus) : kStrUnreachable;
  e->status = String(uStatus);
  // The fields are emptied so that details from an earlier query do not stay beside the
  // unreachable status. This early return needs its own Close to balance the Open above.
  if (uStatus == kStrUnreachable) {
    e->hostName.clear(), e->contact.clear(), e->location.clear(), e->serial.clear(), e->type.clear();
    Close();
    return;
  }
  const std::string host = Narrow(e->address);
  std::string name = Ask(host, zv::snmp::kHostName, 2);
  if (name.empty()) name = Ask(host, zv::snmp::kSecondHostName, 4);
  if (name.empty()) name = Ask(host, kSysName, 4);
  e->hostName = ReplyText(name);
  e->contact = ReplyText(Ask(host, kSysContact, 4));
  e->location = ReplyText(Ask(host, kSysLocation, 4));
  std::string serial = Ask(host, kPrtSerialNumber, 4);
  if (serial.empty()) serial = Ask(host, zv::snmp::kSerialNumber, 4);
  // Unlike QueryEntryDetails, a serial with other characters is left blank here, and the colour
  // comes from the caller instead of a request.
  e->serial = AlnumSerial(ReplyText(serial));
  e->type = TypeText(host, bColour, false);
  Close();
}

std::u16string CDeviceQuery::QueryHostName(const std::u16string& address) {
  Open();
  const std::string host = Narrow(address);
  // The last argument keeps this lookup, like the one in QueryModel, on the community request
  // whatever SNMP version is set.
  std::string name = Ask(host, zv::snmp::kHostName, 2, true);
  if (name.empty()) name = Ask(host, zv::snmp::kSecondHostName, 4, true);
  if (name.empty()) name = Ask(host, kSysName, 4, true);
  Close();
  return ReplyText(name);
}

std::u16string CDeviceQuery::QueryModel(const std::u16string& address) {
  Open();
  const std::string host = Narrow(address);
  std::string model = Ask(host, zv::snmp::kModelName, 4, true);
  if (model.empty()) model = Ask(host, kHrDeviceDescr, 4, true);
  Close();
  return ReplyText(model);
}

bool CDeviceQuery::IsColorDevice(const std::u16string& address) {
  return IsColourSupply(DecodeNumber(Ask(Narrow(address), kThirdSupply, 2), false));
}

}  // namespace zv::selection
