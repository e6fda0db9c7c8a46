// The popup record: a question or notice for the user that the rendering
// core sends, one record per mailslot message, to the popup manager of the
// printer, and the 4-byte answer the popup manager writes back to the reply
// mailslot named in the record. The names of both mailslots are made here,
// for the sender, the listener and the popup manager alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/types.h"

#pragma pack(push, 1)
struct PopupMailslotRecord {
  int32_t lSize;              // always kPopupRecordSize
  int32_t lReserved;          // 0
  uint32_t dwStyle;           // the MB_ flags of the message box
  uint8_t bFlags;             // kPopupListMode; every other bit 0
  uint8_t abReserved13[3];    // 0, not read
  uint32_t dwReserved;        // 0, not read
  char16_t szCaption[260];    // at most 259 characters and a NUL
  char16_t szText[300];       // at most 299 characters and a NUL; lines end at '\n'
  char16_t szReplyPath[260];  // the reply mailslot, at most 259 characters and a NUL
};
#pragma pack(pop)

inline constexpr int32_t kPopupRecordSize = 1660;
inline constexpr uint8_t kPopupListMode = 1u;  // the text as the lines of a list window
inline constexpr size_t kPopupCaptionChars = 259;
inline constexpr size_t kPopupTextChars = 299;
inline constexpr size_t kPopupPathChars = 259;
// The answer: one message of exactly this many bytes, a signed 32-bit value
// (the message box's result, or 1 for list mode).
inline constexpr size_t kPopupReplySize = 4;

static_assert(sizeof(PopupMailslotRecord) == 1660);
static_assert(offsetof(PopupMailslotRecord, lSize) == 0);
static_assert(offsetof(PopupMailslotRecord, lReserved) == 4);
static_assert(offsetof(PopupMailslotRecord, dwStyle) == 8);
static_assert(offsetof(PopupMailslotRecord, bFlags) == 12);
static_assert(offsetof(PopupMailslotRecord, abReserved13) == 13);
static_assert(offsetof(PopupMailslotRecord, dwReserved) == 16);
static_assert(offsetof(PopupMailslotRecord, szCaption) == 20);
static_assert(offsetof(PopupMailslotRecord, szText) == 540);
static_assert(offsetof(PopupMailslotRecord, szReplyPath) == 1140);

namespace zv::popup {

// "\\.\mailslot\" and the prefix of every popup manager's mailslot.
inline constexpr std::u16string_view kMailslotPrefix = u"\\\\.\\mailslot\\";
inline constexpr std::u16string_view kPopupManagerPrefix = u"\\\\.\\mailslot\\morvadequel\\vqpopupmanager\\popup\\";

// A record with the style, caption, text and reply path (each cut to its
// field), flags 0 and every other byte zero.
PopupMailslotRecord MakeRecord(uint32_t dwStyle, std::u16string_view caption, std::u16string_view text,
                               std::u16string_view replyPath);

// A record as the popup manager takes it from a message.
struct ReceivedPopup {
  uint32_t dwStyle = 0;
  uint8_t bFlags = 0;  // the flags byte; the reserved bytes after it are not read
  std::u16string caption;
  std::u16string text;
  std::u16string replyPath;
};

// Reads a message as a popup record: nothing unless the message and its size
// field are both kPopupRecordSize. Each text ends at its first NUL or at the
// end of its field, whichever comes first.
std::optional<ReceivedPopup> ReadRecord(const void* pMessage, size_t cbMessage);

// Whether a reply path names a mailslot of this machine ("\\.\mailslot\..."),
// the only place an answer is written to.
bool IsLocalMailslotPath(std::u16string_view path);

// What the names of one printer are made from: the printer-data object's
// printer and connection names and, when they could be read, the server and
// printer names of the spooler's level-4 and the server of its level-2
// information (an unset server is nullopt).
struct PrinterNames {
  std::u16string printerName;
  std::u16string connectionName;
  bool bInfo4 = false;
  std::optional<std::u16string> server4;
  std::u16string printer4;
  bool bInfo2 = false;
  std::optional<std::u16string> server2;
};

// The names of a printer known only by its name (as a popup manager
// started for it knows it).
inline PrinterNames NamesOfPrinter(std::u16string printerName) {
  PrinterNames names;
  names.printerName = std::move(printerName);
  return names;
}

// Reads the "printerName" value of a rendering connection's DsSpooler key
// (a path under HKEY_LOCAL_MACHINE); nothing when the key does not open or
// the value cannot be read.
using DsSpoolerReader = std::function<std::optional<std::u16string>(const std::u16string& keyPath)>;

// The reply mailslot of one question and the printer's short name.
struct ReplyMailslot {
  std::u16string name;
  std::u16string shortName;
};

// The reply rule: "\\.\mailslot\", the server part and a backslash for a
// printer of a server, the short name, then `unique` (a backslash and what
// sets this call apart from every other); the base is cut so that the
// whole name fits the record's reply path.
ReplyMailslot ReplyMailslotName(const PrinterNames& names, const DsSpoolerReader& readDsSpooler,
                                std::u16string_view unique);

// The popup manager's mailslot for the printer: the popup manager prefix,
// the server part and a backslash for a printer of a server, and the short
// name (the printer name when it is empty). A popup manager started for a
// printer serves PopupMailslotName(NamesOfPrinter(name), u"").
std::u16string PopupMailslotName(const PrinterNames& names, std::u16string_view shortName);

// What sets one reply mailslot apart: "\" then the process id, the thread
// id, the call's counter and 16 random hexadecimal digits, joined by '.'.
std::u16string UniqueReplySuffix(uint32_t processId, uint32_t threadId, uint64_t counter, uint64_t random);

}  // namespace zv::popup
