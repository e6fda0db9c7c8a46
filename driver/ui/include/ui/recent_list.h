// The recent printer list of a universal-driver printer: the devices last
// chosen for it, most recent first, kept in two printer-data values. The
// Recently Used, Search and Favorites pages each keep a RecentList of their
// own and work on it through these functions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/types.h"

class CApiPrinterData;

namespace zv::selection {

// Characters a stored field keeps (the terminator makes 260).
inline constexpr size_t kFieldChars = 259;
inline constexpr size_t kFieldSlots = 260;

inline constexpr char kRecentCountValue[] = "ZvUpdRecentDataCount";
inline constexpr char kRecentDataValue[] = "ZvUpdRecentData";
inline constexpr char kLastKnownNameValue[] = "UniversalLastKnownPrinterName";
inline constexpr char kLastKnownPortValue[] = "UniversalLastKnownPrinterPort";
// The list's limit.
inline constexpr DWORD kMaxRecentEntries = 15;

#pragma pack(push, 1)
// One stored device (the current form). Each field is a terminated UTF-16
// text of at most 259 characters, the rest zero.
struct RecentPrinterRecord {
  WCHAR szAddress[kFieldSlots];
  WCHAR szHostName[kFieldSlots];
  WCHAR szModel[kFieldSlots];
  WCHAR szContact[kFieldSlots];
  WCHAR szLocation[kFieldSlots];
  WCHAR szSerial[kFieldSlots];
  WCHAR szType[kFieldSlots];
  WCHAR szStatus[kFieldSlots];  // always stored as zeros
  WCHAR szPortName[kFieldSlots];
};
// The older form: the same without the port name.
struct RecentPrinterRecordV1 {
  WCHAR szAddress[kFieldSlots];
  WCHAR szHostName[kFieldSlots];
  WCHAR szModel[kFieldSlots];
  WCHAR szContact[kFieldSlots];
  WCHAR szLocation[kFieldSlots];
  WCHAR szSerial[kFieldSlots];
  WCHAR szType[kFieldSlots];
  WCHAR szStatus[kFieldSlots];
};
#pragma pack(pop)
static_assert(sizeof(RecentPrinterRecord) == 4680);
static_assert(offsetof(RecentPrinterRecord, szAddress) == 0);
static_assert(offsetof(RecentPrinterRecord, szHostName) == 520);
static_assert(offsetof(RecentPrinterRecord, szModel) == 1040);
static_assert(offsetof(RecentPrinterRecord, szContact) == 1560);
static_assert(offsetof(RecentPrinterRecord, szLocation) == 2080);
static_assert(offsetof(RecentPrinterRecord, szSerial) == 2600);
static_assert(offsetof(RecentPrinterRecord, szType) == 3120);
static_assert(offsetof(RecentPrinterRecord, szStatus) == 3640);
static_assert(offsetof(RecentPrinterRecord, szPortName) == 4160);
static_assert(sizeof(RecentPrinterRecordV1) == 4160);
static_assert(offsetof(RecentPrinterRecordV1, szType) == 3120);
static_assert(offsetof(RecentPrinterRecordV1, szStatus) == 3640);

// One device in memory. Every text is at most 259 characters (the setters
// of the functions below cut longer ones).
struct DeviceEntry {
  std::u16string address, hostName, model, contact, location, serial, type;
  std::u16string status;  // of the last refresh; never stored
  std::u16string portName;
};

// Cuts a text to a stored field's 259 characters (and at its first zero).
std::u16string FieldText(std::u16string_view text);
// The text of a stored field: up to its first zero, at most 259 characters.
std::u16string ReadField(const WCHAR (&field)[kFieldSlots]);
// Writes a text into a stored field (cut to 259 characters, rest zero).
void WriteField(WCHAR (&field)[kFieldSlots], std::u16string_view text);

// The list a page keeps: the entries (head first) and the count of records
// it stands for, kept by the operations (not derived from the entries).
struct RecentList {
  std::vector<DeviceEntry> entries;
  DWORD count = 0;

  bool HasEntries() const { return !entries.empty(); }
  // Frees every entry; the count stays.
  void Free() { entries.clear(); }
};

// Reads the stored list, appending to `list` (the caller empties it first),
// and sets the count. The older form is converted and written back at once.
// False when there is no stored list.
bool ReadRecentList(CApiPrinterData* pData, RecentList* pList);
// Writes the count and count records (records past the last entry zero).
bool SaveRecentList(CApiPrinterData* pData, const RecentList& list);
// Appends an entry at the tail (status empty); the count is not changed.
void AppendRecentEntry(RecentList* pList, DeviceEntry entry);
// Puts an entry at the head: drops the first entry of the same device (and
// lowers the count), then the oldest when the count is at the limit. The
// caller raises the count by one afterwards and saves.
//
// Two entries are the same device when host names and serial numbers are
// equal; when both are empty in the new entry, their addresses must be equal
// too (two devices typed by address would otherwise count as one).
void AddRecentEntry(RecentList* pList, DeviceEntry entry);
// The identity rule of AddRecentEntry (also the favourite data list's).
bool SameDevice(const DeviceEntry& stored, const DeviceEntry& added);
// Puts the chosen device at the head of the stored list: read again, add,
// count + 1, save. What a page does when it ends with a device.
bool PutAtHead(CApiPrinterData* pData, const DeviceEntry& entry);
// Seeds an empty list from the last known printer (and saves it).
void SeedFromLastKnown(CApiPrinterData* pData, RecentList* pList, bool bBeforeVista);
// Clear All: deletes the stored list and the last known printer.
void ClearRecentList(CApiPrinterData* pData, RecentList* pList);

}  // namespace zv::selection
