// One record of the outside tools' mailslot protocol: the record bytes plus
// checked views into them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// Record types.
enum : DWORD {
  typeOpen = 0,
  typeOpenReply = 1,
  typePostPrinter = 2,
  typePostHost = 3,
  typeClose = 4,
  typeLifeTick = 6,
  typeGetPnpId = 8,
  typePnpId = 9,
  typeEndAll = 10,
  typeActivate = 252,
  typeIdle = 253,
  typeEndSession = 254,
};

// Limits of the protocol.
inline constexpr DWORD kServerRecordMax = 780;        // a record on the server slot
inline constexpr DWORD kAccessPointRecordMax = 4200;  // a record on an access point's slot
inline constexpr DWORD kMaxReplySlotChars = 233;      // a reply slot name, without its zero

// Fixed records, little-endian.
#pragma pack(push, 1)
struct MailHeaderA {  // type, status, payload length, payload
  DWORD type;
  DWORD status;
  DWORD length;
};
struct MailHeaderB {  // type, payload length, payload
  DWORD type;
  DWORD length;
};
struct MailActivate {
  DWORD type;  // typeActivate
  DWORD value;
  uint64_t session;
};
struct MailEndSession {
  DWORD type;  // typeEndSession
  DWORD zero1;
  uint64_t session;
  DWORD zero2;
  DWORD zero3;
};
#pragma pack(pop)
static_assert(sizeof(MailHeaderA) == 12 && offsetof(MailHeaderA, length) == 8);
static_assert(sizeof(MailHeaderB) == 8 && offsetof(MailHeaderB, length) == 4);
static_assert(sizeof(MailActivate) == 16 && offsetof(MailActivate, session) == 8);
static_assert(sizeof(MailEndSession) == 24 && offsetof(MailEndSession, session) == 8);

// The text "!shutdown!" in UTF-16 with its zero: 22 bytes.
inline constexpr DWORD kShutdownRecordBytes = 22;

class CMailMessage {
 public:
  explicit CMailMessage(DWORD capacity);
  CMailMessage();
  CMailMessage(const CMailMessage& other);
  CMailMessage& operator=(const CMailMessage&) = delete;
  virtual ~CMailMessage();

  // Sets the record's length, type and views from `count` received bytes
  // (never more than the capacity). `fromOwnProcess` tells whether the
  // sender is this process: only then does the "!shutdown!" text count.
  void Parse(DWORD count, bool fromOwnProcess = false);
  // Fills an empty message with an outgoing record; the status word is 0.
  void Build(DWORD type, const DWORD* count, const void* source);
  // The record's length from its type and length words; 0 when the words
  // describe more bytes than the record holds.
  DWORD GetLength() const;
  void Clear();
  // Writes a typePostPrinter or typePostHost payload to the log.
  void Dump() const;
  // typePostPrinter: 0 no USTATUS, 1 DEVICE=ON, -1 DEVICE=OFF, 2 other USTATUS.
  int GetDeviceStatusRequest() const;
  // typePostHost: flags over the payload's PJL lines (kEcho*).
  DWORD ScanEcho() const;

  BYTE* Buffer() const { return m_pBuffer; }
  DWORD Capacity() const { return m_dwCapacity; }
  DWORD Received() const { return m_dwReceived; }
  DWORD Type() const { return m_dwType; }

  // typeOpen: true when the three lengths fit the received bytes and each
  // text ends with its zero; the name views are set only then.
  bool OpenValid() const { return m_pPortName != nullptr; }
  const WCHAR* PortName() const { return m_pPortName; }
  const WCHAR* ReplySlot() const { return m_pReplySlot; }
  const WCHAR* PrinterName() const { return m_pPrinterName; }
  DWORD PortNameBytes() const { return m_cbPortName; }
  DWORD ReplySlotBytes() const { return m_cbReplySlot; }
  DWORD PrinterNameBytes() const { return m_cbPrinterName; }

  // typePostPrinter / typePostHost / typePnpId payload, only within the
  // received bytes (0 and none otherwise).
  DWORD PayloadLength() const;
  const BYTE* Payload() const;
  // typeLifeTick: the tick when the payload is exactly 4 bytes.
  bool GetLifeTick(DWORD* tick) const;
  // Status word of a form-A record (0xFFFFFFFF without one).
  DWORD Status() const;
  void SetStatus(DWORD status);
  // typeActivate value and the session of typeActivate / typeEndSession.
  DWORD ActivateValue() const { return m_dwActivateValue; }
  uint64_t SessionHandle() const { return m_qwSession; }
  // Set by Parse for the "!shutdown!" text from this process.
  bool IsShutdownRequest() const { return m_bShutdown; }

 private:
  void ClearViews();
  void Allocate(DWORD bytes);

  BYTE* m_pBuffer = nullptr;
  const WCHAR* m_pPortName = nullptr;
  const WCHAR* m_pPrinterName = nullptr;
  const WCHAR* m_pReplySlot = nullptr;
  DWORD m_cbPortName = 0;
  DWORD m_cbPrinterName = 0;
  DWORD m_cbReplySlot = 0;
  DWORD m_dwActivateValue = 0;
  uint64_t m_qwSession = 0;
  DWORD m_dwCapacity = 0;
  DWORD m_dwReceived = 0;
  DWORD m_dwType = 0xFFFFFFFFu;
  bool m_bShutdown = false;
};

// ScanEcho flags.
inline constexpr DWORD kEchoBegin = 0x1;
inline constexpr DWORD kEchoEnd = 0x2;
inline constexpr DWORD kEchoOtherPjl = 0x4;
inline constexpr DWORD kEchoUstatus = 0x8;
inline constexpr DWORD kEchoInvalid = 0x100;

// Checks of a typeOpen's reply slot name (relative to the protocol's slot
// folder): at most kMaxReplySlotChars characters, no "..", no empty or "."
// part, not under the monitor's own "langmonitor\" folder.
bool IsAcceptableReplySlotName(const WCHAR* name, DWORD bytes);
