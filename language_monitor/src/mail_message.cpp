// Records of the outside tools' protocol.
#include "mail_message.h"

#include <cstring>
#include <new>
#include <string>

#include "error_log.h"
#include "platform/debug.h"

namespace {

// Checks, takes apart and builds the records exchanged with outside tools: a 4-byte type, then
// lengths and data whose place depends on the type. Parse expects the record in the buffer already
// and sets the type, the session values and, for an open record, pointers into the buffer; Build
// makes a complete outgoing record. The accessors work on the raw bytes and check them against
// m_dwReceived. Fields are copied with memcpy because a variable text in front of them can leave
// them unaligned. Pointers handed out last only as long as the buffer.
DWORD ReadU32(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}
void WriteU32(BYTE* p, DWORD v) { std::memcpy(p, &v, 4); }

// True when [data, data + n) contains the byte text t.
bool Contains(const BYTE* data, DWORD n, const char* t) {
  size_t m = std::strlen(t);
  if (n < m) return false;
  // The sum i + m stays within n, so the comparison does not read past data that need not end with
  // a zero.
  for (DWORD i = 0; i + m <= n; ++i)
    if (std::memcmp(data + i, t, m) == 0) return true;
  return false;
}

// A UTF-16 text of `bytes` bytes (even, at least one character) ending with
// its zero.
bool IsTerminatedText(const BYTE* p, DWORD bytes) {
  if (bytes < 2 || (bytes & 1)) return false;
  return p[bytes - 2] == 0 && p[bytes - 1] == 0;
}

}  // namespace

// A capacity of 12 or less would leave no room for data behind the 12-byte head that Build writes,
// so 1036 is taken instead.
CMailMessage::CMailMessage(DWORD capacity) { Allocate(capacity <= 12 ? 1036 : capacity); }

CMailMessage::CMailMessage() = default;

// Copies the received bytes only, so the copy's capacity equals its length. They are parsed again
// because the text pointers must lead into the copy's own buffer. An empty source or a failed
// allocation gives an empty message.
CMailMessage::CMailMessage(const CMailMessage& other) {
  if (!other.m_pBuffer || other.m_dwReceived == 0) return;
  Allocate(other.m_dwReceived);
  if (!m_pBuffer) return;
  std::memcpy(m_pBuffer, other.m_pBuffer, other.m_dwReceived);
  Parse(other.m_dwReceived);
  // Parse clears this flag and sets it only for a record from the own process, so it is carried
  // over by hand.
  m_bShutdown = other.m_bShutdown;
}

CMailMessage::~CMailMessage() {
  delete[] m_pBuffer;
  m_pBuffer = nullptr;
  ClearViews();
}

// The buffer comes zeroed, and Build relies on that for the fields it does not write. On failure
// the capacity is 0, which makes a later Parse treat the message as empty.
void CMailMessage::Allocate(DWORD bytes) {
  delete[] m_pBuffer;
  m_pBuffer = new (std::nothrow) BYTE[bytes ? bytes : 1]();
  m_dwCapacity = m_pBuffer ? bytes : 0;
}

void CMailMessage::ClearViews() {
  m_pPortName = m_pPrinterName = m_pReplySlot = nullptr;
  m_cbPortName = m_cbPrinterName = m_cbReplySlot = 0;
  m_dwActivateValue = 0;
  m_qwSession = 0;
  m_bShutdown = false;
}

void CMailMessage::Clear() {
  delete[] m_pBuffer;
  m_pBuffer = nullptr;
  ClearViews();
  m_dwCapacity = m_dwReceived = m_dwType = 0;
}

// The count is cut to the capacity, so without a buffer it becomes 0 and nothing is read. Records
// of 1 to 3 bytes get the type 0xFFFFFFFF and end in the default branch.
void CMailMessage::Parse(DWORD count, bool fromOwnProcess) {
  ClearViews();
  if (count > m_dwCapacity) count = m_dwCapacity;
  m_dwReceived = count;
  if (count == 0) {
    m_dwType = typeIdle;
    return;
  }
  m_dwType = count >= 4 ? ReadU32(m_pBuffer) : 0xFFFFFFFFu;
  if (m_dwType != typeLifeTick) ErrorLogPrintf("SS got message(%u)\r\n", m_dwType);
  switch (m_dwType) {
    case typeOpen: {
      // Lp at 4, port name at 8, Lr at 8 + Lp, reply slot at 12 + Lp, Ln at
      // 12 + Lp + Lr, printer name at 16 + Lp + Lr.
      uint64_t lp = count >= 8 ? ReadU32(m_pBuffer + 4) : 0;
      // The sums are 64-bit so that a huge length cannot wrap: Lp = 0xFFFFFFF8 plus 12 would be 4
      // in 32 bits and pass the check. With Lp 10, Lr 20 and Ln 8 the texts start at 8, 22 and 46
      // and the record needs 54 bytes.
      uint64_t lr = (count >= 8 && 12 + lp <= count) ? ReadU32(m_pBuffer + 8 + lp) : 0;
      uint64_t ln = (12 + lp <= count && 16 + lp + lr <= count) ? ReadU32(m_pBuffer + 12 + lp + lr) : 0;
      ErrorLogPrintf("SS typeOpen set parameter OK %d, %d, %d\r\n", static_cast<int>(lp), static_cast<int>(lr),
                     static_cast<int>(ln));
      // A record that does not fit keeps its type but leaves all three pointers null, so users of
      // an open record have to test them.
      if (16 + lp + lr + ln > count) break;
      const BYTE* port = m_pBuffer + 8;
      const BYTE* reply = m_pBuffer + 12 + lp;
      const BYTE* printer = m_pBuffer + 16 + lp + lr;
      if (!IsTerminatedText(port, static_cast<DWORD>(lp)) || !IsTerminatedText(reply, static_cast<DWORD>(lr)) ||
          !IsTerminatedText(printer, static_cast<DWORD>(ln)))
        break;
      // Set only after all three texts passed, so there are either three names or none. The even
      // lengths also keep each text on an even offset.
      m_pPortName = reinterpret_cast<const WCHAR*>(port);
      m_pReplySlot = reinterpret_cast<const WCHAR*>(reply);
      m_pPrinterName = reinterpret_cast<const WCHAR*>(printer);
      m_cbPortName = static_cast<DWORD>(lp);
      m_cbReplySlot = static_cast<DWORD>(lr);
      m_cbPrinterName = static_cast<DWORD>(ln);
      break;
    }
    case typeOpenReply:
    case typePostHost:
    case typePostPrinter:
    case typeClose:
    case typeLifeTick:
    case typeGetPnpId:
    case typeEndAll:
      break;
    case typeActivate:
      // A shorter record leaves the value and the session at 0.
      if (count >= sizeof(MailActivate)) {
        MailActivate r;
        std::memcpy(&r, m_pBuffer, sizeof r);
        m_dwActivateValue = r.value;
        m_qwSession = r.session;
      }
      break;
    case typeEndSession:
      if (count >= 16) std::memcpy(&m_qwSession, m_pBuffer + 8, 8);
      break;
    default:
      ErrorLogPrintf("SS got invalid message.[0x%0x]\r\n", m_dwType);
      // The shutdown text has no type of its own: its first four bytes are read as one and match
      // no known type. From another process the same text only gets the log line.
      if (fromOwnProcess && count >= kShutdownRecordBytes &&
          std::memcmp(m_pBuffer, u"!shutdown!", kShutdownRecordBytes) == 0)
        m_bShutdown = true;
      break;
  }
}

// Replaces the old content. An unsupported type or a failed allocation leaves no buffer and a
// length of 0, though m_dwType still holds the requested type. Bytes 4 to 7 of a reply stay 0
// until SetStatus fills them.
void CMailMessage::Build(DWORD type, const DWORD* count, const void* source) {
  delete[] m_pBuffer;
  m_pBuffer = nullptr;
  ClearViews();
  m_dwCapacity = m_dwReceived = 0;
  m_dwType = type;
  DWORD n = count ? *count : 0;
  switch (type) {
    case typeOpenReply: {
      std::u16string text = source ? std::u16string(static_cast<const char16_t*>(source)) : std::u16string();
      // Counts the terminating zero: "AB" gives 6 bytes and a record of 18. The source must be
      // zero-terminated, as `count` is not used here.
      DWORD l = static_cast<DWORD>(text.size() * 2 + 2);
      Allocate(12 + l);
      if (!m_pBuffer) break;
      WriteU32(m_pBuffer, typeOpenReply);
      WriteU32(m_pBuffer + 8, l);
      std::memcpy(m_pBuffer + 12, text.c_str(), l);
      m_dwReceived = 12 + l;
      break;
    }
    case typePostHost:
    case typePnpId: {
      if (type == typePnpId && (!count || !source)) n = 0;
      // Keeps 12 + n far from the 32-bit limit; a larger request leaves the message empty.
      if (n > 0x10000000u) break;
      Allocate(12 + n);
      if (!m_pBuffer) break;
      WriteU32(m_pBuffer, type);
      WriteU32(m_pBuffer + 8, n);
      if (source && n) std::memcpy(m_pBuffer + 12, source, n);
      m_dwReceived = 12 + n;
      break;
    }
    case typeClose:
    case typeEndAll:
      Allocate(12);
      if (!m_pBuffer) break;
      WriteU32(m_pBuffer, type);
      WriteU32(m_pBuffer + 4, 4);
      m_dwReceived = 12;
      break;
    default:
      break;
  }
  if (!m_pBuffer) m_dwCapacity = m_dwReceived = 0;
}

// Works out the length from the record's own fields and returns 0 if it is unknown or exceeds what
// was received. A typePostPrinter record with 5 data bytes has the length 13: with 12 bytes
// received the result is 0, with 20 it is 13.
DWORD CMailMessage::GetLength() const {
  if (!m_pBuffer || m_dwReceived < 4) return 0;
  uint64_t len = 0;
  DWORD type = ReadU32(m_pBuffer);
  switch (type) {
    case typeOpen: {
      if (m_dwReceived < 8) return 0;
      uint64_t lp = ReadU32(m_pBuffer + 4);
      if (12 + lp > m_dwReceived) return 0;
      uint64_t lr = ReadU32(m_pBuffer + 8 + lp);
      if (16 + lp + lr > m_dwReceived) return 0;
      uint64_t ln = ReadU32(m_pBuffer + 12 + lp + lr);
      len = lp + lr + ln + 16;
      break;
    }
    case 1: case 3: case 4: case 6: case 9: case 10: case 253: case 254: case 255:
      if (m_dwReceived < 12) return 0;
      len = uint64_t{ReadU32(m_pBuffer + 8)} + 12;
      break;
    case typePostPrinter:
      if (m_dwReceived < 8) return 0;
      len = uint64_t{ReadU32(m_pBuffer + 4)} + 8;
      break;
    default:
      return 0;
  }
  return len <= m_dwReceived ? static_cast<DWORD>(len) : 0;
}

// Returns 0 for an empty payload and also for a stated length that exceeds the received bytes. The
// head is checked first, so the subtractions cannot wrap.
DWORD CMailMessage::PayloadLength() const {
  if (!m_pBuffer) return 0;
  DWORD type = m_dwReceived >= 4 ? ReadU32(m_pBuffer) : 0xFFFFFFFFu;
  if (type == typePostPrinter) {
    if (m_dwReceived < 8) return 0;
    DWORD n = ReadU32(m_pBuffer + 4);
    return n <= m_dwReceived - 8 ? n : 0;
  }
  if (type == typePostHost || type == typePnpId || type == typeOpenReply) {
    if (m_dwReceived < 12) return 0;
    DWORD n = ReadU32(m_pBuffer + 8);
    return n <= m_dwReceived - 12 ? n : 0;
  }
  return 0;
}

// Can be non-null while PayloadLength is 0, so the two have to be used together.
const BYTE* CMailMessage::Payload() const {
  if (!m_pBuffer || m_dwReceived < 4) return nullptr;
  DWORD type = ReadU32(m_pBuffer);
  if (type == typePostPrinter) return m_dwReceived >= 8 ? m_pBuffer + 8 : nullptr;
  if (type == typePostHost || type == typePnpId || type == typeOpenReply)
    return m_dwReceived >= 12 ? m_pBuffer + 12 : nullptr;
  return nullptr;
}

// Leaves *tick untouched when it returns false.
bool CMailMessage::GetLifeTick(DWORD* tick) const {
  if (!m_pBuffer || m_dwReceived < 16 || ReadU32(m_pBuffer) != typeLifeTick) return false;
  if (ReadU32(m_pBuffer + 8) != 4) return false;
  *tick = ReadU32(m_pBuffer + 12);
  return true;
}

// Reads the field at offset 4 whatever the type. In typeOpen and typePostPrinter records a length
// stands there, so the result is a status only for the other layouts.
DWORD CMailMessage::Status() const {
  if (!m_pBuffer || m_dwReceived < 8) return 0xFFFFFFFFu;
  return ReadU32(m_pBuffer + 4);
}

void CMailMessage::SetStatus(DWORD status) {
  if (m_pBuffer && m_dwReceived >= 8) WriteU32(m_pBuffer + 4, status);
}

void CMailMessage::Dump() const {
  if (!m_pBuffer || m_dwReceived < 4) return;
  DWORD type = ReadU32(m_pBuffer);
  const char* text;
  if (type == typePostPrinter)
    text = "SS Dump : to device : %u bytes\r\n";
  else if (type == typePostHost)
    text = "SS Dump : to host : %u bytes\r\n";
  else
    return;
  DWORD n = PayloadLength();
  ErrorLogPrintf(text, n);
  // The payload is outside text (to the host: the device's own).
  if (n) ErrorLogWriteDeviceText(Payload(), n);
  if (n) {
    std::string narrow(reinterpret_cast<const char*>(Payload()), n);
    // The debug output takes a C string, so the copy is cut at the first zero byte, whereas the
    // log above shows the whole payload.
    narrow.resize(std::strlen(narrow.c_str()));
    if (!narrow.empty()) OutputDebugStringA(narrow.c_str());
  }
  ErrorLogWrite("\r\n");
}

// Returns 1 for DEVICE=ON, -1 for DEVICE=OFF, 2 for another USTATUS command and 0 for none. A
// payload that holds both device commands gives 1, since ON is looked for first.
int CMailMessage::GetDeviceStatusRequest() const {
  if (!m_pBuffer || m_dwReceived < 8 || ReadU32(m_pBuffer) != typePostPrinter) return 0;
  DWORD n = PayloadLength();
  const BYTE* p = m_pBuffer + 8;
  if (!Contains(p, n, "USTATUS")) return 0;
  if (Contains(p, n, "DEVICE=ON")) return 1;
  if (Contains(p, n, "DEVICE=OFF")) return -1;
  return 2;
}

DWORD CMailMessage::ScanEcho() const {
  DWORD n = PayloadLength();
  const BYTE* p = Payload();
  if (!p || m_dwType != typePostHost) return 0;
  DWORD flags = 0;
  DWORD i = 0;
  // k <= n is tested first because n - k is unsigned and would wrap for a position past the end.
  auto at = [&](DWORD k, const char* t) {
    size_t m = std::strlen(t);
    return k <= n && n - k >= m && std::memcmp(p + k, t, m) == 0;
  };
  while (i < n) {
    if (p[i] != '@') {
      ++i;
      continue;
    }
    // Stops at an '@' with too little behind it: in a payload of 20 bytes one at offset 4 is still
    // examined, while one at offset 5 ends the scan.
    if (n - i <= 15) break;
    ++i;
    if (!at(i, "PJL ")) continue;
    i += 4;
    if (at(i, "ECHO")) {
      i += 5;
      if (at(i, "BEGIN")) {
        // A BEGIN after an end opens a new pair and drops the end mark, while a second BEGIN
        // without an end between them is invalid.
        if (flags & kEchoEnd) {
          flags = (flags & ~kEchoEnd) | kEchoBegin;
        } else if (flags & kEchoBegin) {
          flags = kEchoInvalid;
        } else {
          flags |= kEchoBegin;
        }
        // The five digits after "BEGIN" and one byte must lie in the payload.
        if (i + 11 > n) {
          flags = kEchoInvalid;
        } else {
          // With i on the 'B', offsets 0 to 4 hold "BEGIN", 5 the separator and 6 to 10 the
          // digits, which is why 11 bytes are needed.
          for (DWORD k = 6; k <= 10; ++k)
            if (p[i + k] > '9') flags = kEchoInvalid;
        }
        i += 5;
      } else if (at(i, "ENDEND")) {
        if (flags & kEchoEnd)
          flags = kEchoInvalid;
        else
          flags |= kEchoEnd;
        i += 6;
      }
    } else if (at(i, "USTATUS ")) {
      flags |= kEchoUstatus;
    } else {
      flags |= kEchoOtherPjl;
    }
  }
  return flags;
}

// `bytes` includes the terminator, so 4 is the shortest name, one character and its zero.
bool IsAcceptableReplySlotName(const WCHAR* name, DWORD bytes) {
  if (!name || bytes < 4 || (bytes & 1)) return false;
  std::u16string s(name, bytes / 2 - 1);
  // A zero inside would make a user of the C string see a shorter name than the one checked here.
  if (s.find(u'\0') != std::u16string::npos) return false;
  if (s.empty() || s.size() > kMaxReplySlotChars) return false;
  if (s.find(u"..") != std::u16string::npos) return false;
  for (char16_t c : s)
    if (c == u'/' || c == u':' || c < 0x20) return false;
  // Parts between backslashes: none empty, "." or "..".
  size_t start = 0;
  for (;;) {
    // Splits at each backslash: "tool\reply" has two good parts, while a leading, trailing or
    // doubled backslash yields an empty part and is refused.
    size_t end = s.find(u'\\', start);
    std::u16string part = s.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (part.empty() || part == u"." || part == u"..") return false;
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  // Nothing under the monitor's own folder.
  std::u16string lower;
  // Only A to Z are lowered for the comparison. "LangMonitor\x" is refused, while "langmonitor2\x"
  // passes because the folder name must be followed by a backslash or the end.
  for (char16_t c : s) lower += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  if (lower.rfind(u"langmonitor\\", 0) == 0 || lower == u"langmonitor") return false;
  return true;
}
