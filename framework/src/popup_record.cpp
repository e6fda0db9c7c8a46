// The popup record and the names of the popup and reply mailslots.
#include "framework/popup_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/strings.h"

namespace zv::popup {
namespace {

void CopyField(char16_t* pField, size_t limit, std::u16string_view text) {
  const size_t n = std::min(text.size(), limit);
  std::copy_n(text.data(), n, pField);
  pField[n] = 0;
}

std::u16string FieldText(const char16_t* pField, size_t chars) {
  const char16_t* pEnd = std::find(pField, pField + chars, char16_t{0});
  return std::u16string(pField, pEnd);
}

bool Contains(std::u16string_view s, std::u16string_view part) { return s.find(part) != std::u16string_view::npos; }

// A rendering connection's name: "\\CSR|" client side, "\\SSR|" server side.
bool IsRenderingConnection(std::u16string_view s) { return Contains(s, u"\\\\CSR|") || Contains(s, u"\\\\SSR|"); }

// The server as it goes into a mailslot name.
std::u16string ServerPart(const std::u16string& server) {
  if (Contains(server, u"\\CSR|") && server.size() >= 6) return u"\\\\" + server.substr(6);
  return server;
}

}  // namespace

PopupMailslotRecord MakeRecord(uint32_t dwStyle, std::u16string_view caption, std::u16string_view text,
                               std::u16string_view replyPath) {
  PopupMailslotRecord record;
  std::memset(&record, 0, sizeof record);
  record.lSize = kPopupRecordSize;
  record.dwStyle = dwStyle;
  CopyField(record.szCaption, kPopupCaptionChars, caption);
  CopyField(record.szText, kPopupTextChars, text);
  CopyField(record.szReplyPath, kPopupPathChars, replyPath);
  return record;
}

std::optional<ReceivedPopup> ReadRecord(const void* pMessage, size_t cbMessage) {
  if (!pMessage || cbMessage != static_cast<size_t>(kPopupRecordSize)) return std::nullopt;
  PopupMailslotRecord record;
  std::memcpy(&record, pMessage, sizeof record);
  if (record.lSize != kPopupRecordSize) return std::nullopt;
  ReceivedPopup popup;
  popup.dwStyle = record.dwStyle;
  popup.bFlags = record.bFlags;
  popup.caption = FieldText(record.szCaption, std::size(record.szCaption));
  popup.text = FieldText(record.szText, std::size(record.szText));
  popup.replyPath = FieldText(record.szReplyPath, std::size(record.szReplyPath));
  return popup;
}

bool IsLocalMailslotPath(std::u16string_view path) {
  return path.size() > kMailslotPrefix.size() && zv::EqualsI(path.substr(0, kMailslotPrefix.size()), kMailslotPrefix);
}

ReplyMailslot ReplyMailslotName(const PrinterNames& names, const DsSpoolerReader& readDsSpooler,
                                std::u16string_view unique) {
  ReplyMailslot reply{std::u16string(kMailslotPrefix), names.printerName};
  if (names.bInfo4) {
    const std::optional<std::u16string>& server = names.server4;
    // A printer of a server: its mailslots carry the server, as the popup
    // manager's name for the printer ("\\server\printer") does.
    if (server) reply.name += ServerPart(*server) + u"\\";
    const std::u16string& printer = names.printer4;
    if (!printer.empty()) {
      if (!IsRenderingConnection(printer)) {
        reply.shortName = printer;
      } else if (!names.connectionName.empty()) {
        reply.shortName = names.connectionName;
      } else if (server && server->size() >= 7 && readDsSpooler) {
        const size_t brace = printer.find(u'{');
        if (brace != std::u16string::npos) {
          const std::u16string provider = Contains(printer, u"\\\\CSR|") ? u"Client Side Rendering Print Provider"
                                                                         : u"Server Side Rendering Print Provider";
          const std::u16string key = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\" +
                                     provider + u"\\Servers\\" + server->substr(6) + u"\\Printers\\" +
                                     printer.substr(brace) + u"\\DsSpooler";
          if (std::optional<std::u16string> value = readDsSpooler(key)) reply.shortName = *value;
        }
      }
    }
    if (server && !server->empty()) {
      std::u16string prefix = *server;
      if (IsRenderingConnection(prefix)) prefix = prefix.size() >= 6 ? prefix.substr(6) : std::u16string();
      const size_t at = prefix.empty() ? std::u16string::npos : reply.shortName.find(prefix);
      if (at != std::u16string::npos) {
        size_t rest = at + prefix.size();
        while (rest < reply.shortName.size() && reply.shortName[rest] == u'\\') ++rest;
        if (rest < reply.shortName.size()) reply.shortName = reply.shortName.substr(rest);
      }
    }
    reply.name += reply.shortName;
  } else {
    reply.name += names.printerName;
  }
  // The record holds at most kPopupPathChars characters: the distinguishing
  // end is kept whole.
  const size_t room = kPopupPathChars > unique.size() ? kPopupPathChars - unique.size() : 0;
  if (reply.name.size() > room) reply.name.resize(room);
  reply.name += unique;
  return reply;
}

std::u16string PopupMailslotName(const PrinterNames& names, std::u16string_view shortName) {
  std::u16string name(kPopupManagerPrefix);
  if (!names.bInfo2) return name + names.printerName;
  if (names.server2) name += ServerPart(*names.server2) + u"\\";
  name += shortName.empty() ? std::u16string_view(names.printerName) : shortName;
  return name;
}

std::u16string UniqueReplySuffix(uint32_t processId, uint32_t threadId, uint64_t counter, uint64_t random) {
  char sz[80];
  std::snprintf(sz, sizeof sz, "\\%u.%u.%llu.%016llx", processId, threadId, static_cast<unsigned long long>(counter),
                static_cast<unsigned long long>(random));
  return zv::Utf8ToUtf16(sz);
}

}  // namespace zv::popup
