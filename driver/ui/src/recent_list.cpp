// The recent printer list: stored form, conversion of the older record,
// the 15-entry limit and the de-duplication of the head.
#include "ui/recent_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "platform/registry.h"
#include "platform/winsock.h"

namespace zv::selection {

namespace {

// Reads a whole value of any size; empty when missing or unreadable.
std::vector<BYTE> ReadWholeValue(CApiPrinterData* pData, LPCSTR pszName) {
  // Asks for the size first, then reads into a buffer of that size.
  DWORD cb = 0;
  pData->GetPrinterRegData(pszName, nullptr, &cb);
  std::vector<BYTE> bytes;
  if (cb == 0) return bytes;
  bytes.resize(cb);
  DWORD cbRead = cb;
  if (!pData->GetPrinterRegData(pszName, bytes.data(), &cbRead)) {
    bytes.clear();
    return bytes;
  }
  // The value may have changed between the two calls: a shorter one trims the result, and a larger
  // reported size cannot extend it past the buffer.
  bytes.resize(std::min<DWORD>(cbRead, cb));
  return bytes;
}

// Serves both record forms by reading the fields they share. The caller adds the port name where
// the record has one; the status is not stored and stays empty.
template <typename Record>
DeviceEntry EntryFrom(const Record& r) {
  DeviceEntry e;
  e.address = ReadField(r.szAddress);
  e.hostName = ReadField(r.szHostName);
  e.model = ReadField(r.szModel);
  e.contact = ReadField(r.szContact);
  e.location = ReadField(r.szLocation);
  e.serial = ReadField(r.szSerial);
  e.type = ReadField(r.szType);
  return e;
}

// Brings the texts into the form they would have after being stored and read back, so that
// SameDevice compares like with like.
void Cut(DeviceEntry* e) {
  for (std::u16string* s : {&e->address, &e->hostName, &e->model, &e->contact, &e->location, &e->serial, &e->type,
                            &e->status, &e->portName})
    *s = FieldText(*s);
}

}  // namespace

// Host name and serial must both agree, and the address is then ignored: a device that got a new
// address is still the same entry. Past the first test both sides are equal, so testing added for
// emptiness covers stored as well.
bool SameDevice(const DeviceEntry& stored, const DeviceEntry& added) {
  if (stored.hostName != added.hostName || stored.serial != added.serial) return false;
  // Without an identity the address decides.
  if (added.hostName.empty() && added.serial.empty()) return stored.address == added.address;
  return true;
}

// Ends the text at its first NUL, then cuts it to kFieldChars.
std::u16string FieldText(std::u16string_view text) {
  const size_t zero = text.find(u'\0');
  if (zero != std::u16string_view::npos) text = text.substr(0, zero);
  return std::u16string(text.substr(0, kFieldChars));
}

// Stops at kFieldChars even when the stored field has no terminator, since registry content may be
// anything.
std::u16string ReadField(const WCHAR (&field)[kFieldSlots]) {
  size_t n = 0;
  while (n < kFieldChars && field[n]) ++n;
  return std::u16string(field, n);
}

void WriteField(WCHAR (&field)[kFieldSlots], std::u16string_view text) {
  // Clears the whole field, so nothing of a longer earlier text is left behind the new one.
  std::memset(field, 0, sizeof field);
  const std::u16string t = FieldText(text);
  std::copy(t.begin(), t.end(), field);
}

// Appends to pList, which should therefore come in empty. Returns false, with pList untouched, if
// the count is missing or 0 or there is no data.
bool ReadRecentList(CApiPrinterData* pData, RecentList* pList) {
  DWORD dwCount = 0;
  DWORD cb = sizeof dwCount;
  if (!pData->GetPrinterRegData(kRecentCountValue, &dwCount, &cb) || cb == 0 || dwCount == 0) return false;
  DWORD cbValue = 0;
  pData->GetPrinterRegData(kRecentDataValue, nullptr, &cbValue);
  if (cbValue == 0) return false;
  // The list never holds more than its limit: a larger stored count (any
  // value may stand there) is read as the limit, so that no allocation
  // follows the stored number.
  if (dwCount > kMaxRecentEntries) {
    DebugPrint("ReadRecentList(): stored count %u read as %u\n", static_cast<unsigned>(dwCount),
               static_cast<unsigned>(kMaxRecentEntries));
    dwCount = kMaxRecentEntries;
  }
  pList->count = dwCount;
  const std::vector<BYTE> stored = ReadWholeValue(pData, kRecentDataValue);
  const uint64_t cbCurrent = uint64_t{dwCount} * sizeof(RecentPrinterRecord);
  // The stored form is told by size alone: a value too small for dwCount current records is taken
  // as the older form.
  if (uint64_t{cbValue} < cbCurrent) {
    // The older form; the records the value does not fill stay empty.
    std::vector<RecentPrinterRecordV1> records(dwCount);
    std::memcpy(records.data(), stored.data(), std::min<size_t>(stored.size(), records.size() * sizeof records[0]));
    for (const RecentPrinterRecordV1& r : records) AppendRecentEntry(pList, EntryFrom(r));
    // Written back at once in the current form, so the next read does not need to convert again.
    if (!SaveRecentList(pData, *pList)) DebugPrint("ReadRecentList(): the converted list was not written\n");
    return true;
  }
  std::vector<RecentPrinterRecord> records(dwCount);
  // The smaller size is copied: bytes beyond the counted records are ignored, and records the
  // value does not reach stay zero.
  std::memcpy(records.data(), stored.data(), std::min<size_t>(stored.size(), records.size() * sizeof records[0]));
  for (const RecentPrinterRecord& r : records) {
    DeviceEntry e = EntryFrom(r);
    e.portName = ReadField(r.szPortName);
    AppendRecentEntry(pList, std::move(e));
  }
  return true;
}

// Stores list.count records. The count decides, not the number of entries: missing entries become
// blank records and surplus ones are left out, so callers must bring the two into line first.
bool SaveRecentList(CApiPrinterData* pData, const RecentList& list) {
  const DWORD dwCount = list.count;
  const uint64_t cbAll = uint64_t{dwCount} * sizeof(RecentPrinterRecord);
  // The registry takes the size as a DWORD, so a larger list is refused before anything is
  // written.
  if (cbAll > 0xFFFFFFFFull) return false;
  bool bWritten = pData->SetPrinterRegData(kRecentCountValue, REG_DWORD, &dwCount, sizeof dwCount);
  std::vector<RecentPrinterRecord> records;
  try {
    records.resize(dwCount);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::memset(records.data(), 0, records.size() * sizeof records[0]);
  size_t i = 0;
  for (const DeviceEntry& e : list.entries) {
    if (i >= records.size()) break;
    RecentPrinterRecord& r = records[i++];
    WriteField(r.szAddress, e.address);
    WriteField(r.szHostName, e.hostName);
    WriteField(r.szModel, e.model);
    WriteField(r.szContact, e.contact);
    WriteField(r.szLocation, e.location);
    WriteField(r.szSerial, e.serial);
    WriteField(r.szType, e.type);
    WriteField(r.szPortName, e.portName);
  }
  // The call stands before bWritten in the condition, so the records are written even if writing
  // the count failed.
  bWritten = pData->SetPrinterRegData(kRecentDataValue, REG_BINARY, records.data(), static_cast<DWORD>(cbAll)) &&
             bWritten;
  if (!bWritten) DebugPrint("SaveRecentList(): the list was not written\n");
  return true;
}

// Leaves count alone; ReadRecentList and SeedFromLastKnown set it themselves.
void AppendRecentEntry(RecentList* pList, DeviceEntry entry) {
  Cut(&entry);
  entry.status.clear();
  pList->entries.push_back(std::move(entry));
}

// Puts a device at the head, removing at most one older entry for it. The count is lowered for a
// removed entry but not raised for the new one; PutAtHead adds that 1. With 15 entries and a new
// device the last goes, count falls to 14, and the caller brings it back to 15.
void AddRecentEntry(RecentList* pList, DeviceEntry entry) {
  Cut(&entry);
  entry.status.clear();
  auto& v = pList->entries;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (SameDevice(*it, entry)) {
      v.erase(it);
      if (pList->count > 0) --pList->count;
      break;
    }
  }
  // Comes after the duplicate search, so choosing a listed device again does not push out the last
  // entry.
  if (pList->count == kMaxRecentEntries && !v.empty()) {
    v.pop_back();
    --pList->count;
  }
  v.insert(v.begin(), std::move(entry));
}

// Works on a list freshly read from the registry and not on one the caller holds. If none can be
// read, the device starts a new list.
bool PutAtHead(CApiPrinterData* pData, const DeviceEntry& entry) {
  RecentList list;
  if (!ReadRecentList(pData, &list)) {
    list.entries.clear();
    list.count = 0;
  }
  AddRecentEntry(&list, entry);
  ++list.count;
  return SaveRecentList(pData, list);
}

// Fills an empty list from the last known printer name and port, and stores the result. It does
// nothing if either value is missing or the list has entries.
void SeedFromLastKnown(CApiPrinterData* pData, RecentList* pList, bool bBeforeVista) {
  DWORD cbName = 0, cbPort = 0;
  pData->GetPrinterRegData(kLastKnownNameValue, nullptr, &cbName);
  pData->GetPrinterRegData(kLastKnownPortValue, nullptr, &cbPort);
  // Two bytes are just the terminator of an empty UTF-16 text.
  if (cbName <= 2 || cbPort <= 2) return;
  auto text = [&](LPCSTR name) {
    const std::vector<BYTE> b = ReadWholeValue(pData, name);
    // An odd last byte is dropped.
    std::u16string s(b.size() / 2, u'\0');
    if (!s.empty()) std::memcpy(s.data(), b.data(), s.size() * 2);
    return FieldText(s);
  };
  std::u16string name = text(kLastKnownNameValue);
  std::u16string port = text(kLastKnownPortValue);
  LPCWSTR pszDriver = pData->GetDriverName();
  // A name that contains the driver's name is replaced by the port. The test for an empty driver
  // name is needed because find would report an empty text in every name.
  if (pszDriver && *pszDriver && name.find(pszDriver) != std::u16string::npos) name = port;
  if (pList->HasEntries()) return;
  if (bBeforeVista) {
    // The first piece between the delimiters (leading ones skipped).
    const size_t begin = std::min(port.find_first_not_of(u"IP_"), port.size());
    // The search treats I, P and _ as single characters, not as a prefix. For IP_printer_2 begin
    // is 3 and end is 10, giving "printer"; inet_addr rejects that, so the port keeps its full
    // text. The std::min calls turn npos into the end of the text.
    const size_t end = std::min(port.find_first_of(u"IP_", begin), port.size());
    const std::u16string first = port.substr(begin, end - begin);
    std::string narrow(first.begin(), first.end());
    const ULONG a = inet_addr(narrow.c_str());
    if (!first.empty() && a != INADDR_NONE && a != 0) port = first;
  }
  DeviceEntry e;
  e.address = port;
  e.model = name;
  e.portName = port;
  AppendRecentEntry(pList, std::move(e));
  // The list was empty up to here, so the count is exactly 1.
  pList->count = 1;
  SaveRecentList(pData, *pList);
}

// The last known name and port go too; otherwise SeedFromLastKnown would bring an entry back when
// the page is next opened.
void ClearRecentList(CApiPrinterData* pData, RecentList* pList) {
  for (LPCSTR name : {kRecentCountValue, kRecentDataValue, kLastKnownPortValue, kLastKnownNameValue})
    pData->DeletePrinterRegData(name);
  pList->Free();
}

}  // namespace zv::selection
