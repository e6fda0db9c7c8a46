// The per-user favourite printer tree and the favourite data list.
#include "ui/favorite_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/winsock.h"

namespace zv::selection {

namespace {

// MakeRecordText pairs these tags with its values by index, so an entry added or moved here has to
// change there too. Searches for a tag respect case.
constexpr std::u16string_view kTags[] = {u"NickName", u"Model", u"IP",   u"Host", u"Contact",
                                         u"Location", u"Serial", u"Type", u"PORT"};

// Pads the number to three digits, so 7 with the suffix _Printer gives 007_Printer. A number
// outside 1 to kMaxItemNumber gives an empty string, which the save code takes to mean that no
// slot is left.
std::u16string Numbered(int n, std::u16string_view suffix) {
  if (n < 1 || n > kMaxItemNumber) return {};
  std::u16string digits = Utf8ToUtf16(std::to_string(n));
  while (digits.size() < 3) digits.insert(digits.begin(), u'0');
  return digits + std::u16string(suffix);
}

// A string value, at most cbMax bytes; false when missing, empty or longer.
bool ReadString(HKEY hKey, LPCWSTR pszName, DWORD cbMax, std::u16string* pText) {
  DWORD cb = 0, type = 0;
  // This query asks for the size alone, so the limit is checked before anything is allocated.
  if (RegQueryValueExW(hKey, pszName, nullptr, &type, nullptr, &cb) != ERROR_SUCCESS || cb == 0) return false;
  if (cb > cbMax) return false;
  std::vector<BYTE> data(cb + 2, 0);
  // cb still holds the size from the first query, so a value that has grown in between fails here
  // instead of overrunning the buffer.
  if (RegQueryValueExW(hKey, pszName, nullptr, &type, data.data(), &cb) != ERROR_SUCCESS) return false;
  std::u16string s(cb / 2, u'\0');
  if (!s.empty()) std::memcpy(s.data(), data.data(), s.size() * 2);
  // A registry string may be stored with or without its terminator, and cutting at the first zero
  // handles both. Ten bytes with four characters and a terminator give five units, then a text of
  // four.
  const size_t zero = s.find(u'\0');
  if (zero != std::u16string::npos) s.resize(zero);
  *pText = s;
  return true;
}

// A missing total, or one that is not the size of a DWORD, counts as zero, so the group reads as
// empty.
DWORD ReadTotal(HKEY hKey) {
  DWORD total = 0, cb = sizeof total, type = 0;
  if (RegQueryValueExW(hKey, kTotalValue, nullptr, &type, reinterpret_cast<BYTE*>(&total), &cb) != ERROR_SUCCESS ||
      cb != sizeof total)
    return 0;
  return total;
}

// The copy supplies the terminator that a string view need not have. The size is in bytes and
// includes it: "Lab" is stored as (3 + 1) * 2 = 8 bytes.
bool WriteString(HKEY hKey, LPCWSTR pszName, std::u16string_view text) {
  const std::u16string t(text);
  return RegSetValueExW(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(t.c_str()),
                        static_cast<DWORD>((t.size() + 1) * 2)) == ERROR_SUCCESS;
}

bool WriteTotal(HKEY hKey, DWORD total) {
  return RegSetValueExW(hKey, kTotalValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&total), sizeof total) ==
         ERROR_SUCCESS;
}

// Reads the numbered printer values of a group into `parent`.
void ReadPrinters(HKEY hKey, std::vector<FavoriteItem>* pParent) {
  const DWORD total = ReadTotal(hKey);
  if (total > static_cast<DWORD>(kMaxItemNumber))
    DebugPrint("LoadFavorites(): %u printers stored, those past %d are left out\n", static_cast<unsigned>(total),
               kMaxItemNumber);
  // The minimum is taken while both sides are still DWORD, so a huge stored total cannot turn
  // negative in the cast.
  const int last = static_cast<int>(std::min<DWORD>(total, kMaxItemNumber));
  // The total is the highest number to try, not a promise that each value exists. With a total of
  // 3 and no 002_Printer, printers 1 and 3 are still loaded.
  for (int n = 1; n <= last; ++n) {
    const std::u16string name = PrinterValueName(n);
    std::u16string record;
    // A record of at most 519 characters and its terminator.
    if (!ReadString(hKey, name.c_str(), (kMaxRecordChars + 1) * 2, &record)) continue;
    // The byte limit above covers the record as a whole; this also rejects a record with one
    // overlong element, by the same test SavePrinter applies before writing.
    if (!IsStorableRecord(record)) {
      DebugPrint("LoadFavorites(): printer %d left out (a text over its limit)\n", n);
      continue;
    }
    // A value that holds just a terminator is read successfully as empty text and would otherwise
    // become a printer without a name.
    if (record.empty()) continue;
    InsertPrinterItem(pParent, record);
  }
}

bool IsIPv4(std::u16string_view ip) {
  std::string narrow;
  for (char16_t c : ip) {
    // inet_addr takes narrow text, so a character beyond ASCII fails here rather than being cut
    // down to a different one by the cast.
    if (c > 0x7F) return false;
    narrow.push_back(static_cast<char>(c));
  }
  return inet_addr(narrow.c_str()) != INADDR_NONE;
}

// The counters of one save. `folder` numbers the current folder key and `printer` the next slot in
// it. `rootPrinter` is kept apart because SaveFavorites resets `printer` after each top-level
// item, while root printers may lie between folders and still share one key.
struct SaveState {
  HKEY hRoot = nullptr;
  int folder = 1, printer = 1, rootPrinter = 1;
  bool bVista = true;
};

// Null means that the key is absent or cannot be opened. The save code uses this answer to tell a
// folder's printers from those under the root. The caller closes the handle.
HKEY OpenSub(HKEY hRoot, const std::u16string& name) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(hRoot, name.c_str(), 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS) return nullptr;
  return h;
}

HKEY CreateSub(HKEY hRoot, const std::u16string& name) {
  HKEY h = nullptr;
  if (RegCreateKeyExW(hRoot, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return nullptr;
  return h;
}

// Chooses the target by whether the current folder key exists. SaveItem makes that key before it
// visits the children, so a child finds it; a root printer arrives while the number is still
// unused and goes to the default group.
void SavePrinter(SaveState* s, const FavoriteItem& item) {
  // The label may have been changed in the tree, so the record is rebuilt with it as NickName, and
  // the limits are tested on the rebuilt text.
  const std::u16string record = BuildRecordText(item.label, item.record, s->bVista);
  if (!IsStorableRecord(record)) {
    DebugPrint("SaveFavorites(): a printer with a text over its limit is not stored\n");
    return;
  }
  const std::u16string folderKey = FolderKeyName(s->folder);
  HKEY hFolder = folderKey.empty() ? nullptr : OpenSub(s->hRoot, folderKey);
  if (hFolder) {
    const std::u16string value = PrinterValueName(s->printer);
    if (value.empty()) {
      DebugPrint("SaveFavorites(): folder %d holds more than %d printers, the rest are not stored\n", s->folder,
                 kMaxItemNumber);
    } else {
      WriteString(hFolder, value.c_str(), record);
      // The total is rewritten with each printer and so matches the last slot used. The slot
      // advances once that total has been stored.
      if (WriteTotal(hFolder, static_cast<DWORD>(s->printer))) ++s->printer;
    }
    RegCloseKey(hFolder);
    return;
  }
  // The default group is made when the first root printer needs it. LoadFavorites recognises it by
  // its name value and puts its printers back under the root.
  HKEY hDefault = OpenSub(s->hRoot, kDefaultGroup);
  if (!hDefault) {
    hDefault = CreateSub(s->hRoot, kDefaultGroup);
    if (hDefault) WriteString(hDefault, kFolderNameValue, kDefaultGroup);
  }
  if (hDefault) {
    const std::u16string value = PrinterValueName(s->rootPrinter);
    if (value.empty()) {
      DebugPrint("SaveFavorites(): more than %d printers under the root, the rest are not stored\n", kMaxItemNumber);
    } else {
      WriteString(hDefault, value.c_str(), record);
      if (WriteTotal(hDefault, static_cast<DWORD>(s->rootPrinter))) ++s->rootPrinter;
    }
    RegCloseKey(hDefault);
  }
  // A root-level printer uses up no folder number.
  --s->folder;
}

void SaveItem(SaveState* s, const FavoriteItem& item) {
  if (item.bPrinter) {
    SavePrinter(s, item);
    return;
  }
  const std::u16string key = FolderKeyName(s->folder);
  // Returning here leaves out the children as well. Saved on their own, they would find no folder
  // key and end up in the default group.
  if (key.empty() || item.label.size() > kMaxElementChars) {
    DebugPrint("SaveFavorites(): folder %d is not stored (past %d folders or its name is too long)\n", s->folder,
               kMaxItemNumber);
    return;
  }
  HKEY h = OpenSub(s->hRoot, key);
  if (!h) {
    h = CreateSub(s->hRoot, key);
    if (h) WriteString(h, kFolderNameValue, item.label);
  }
  if (h) RegCloseKey(h);
  for (const FavoriteItem& child : item.children) SaveItem(s, child);
}

}  // namespace

// Takes the text between the first opening and the first closing tag. An absent element and an
// empty one both give an empty string; HasElement tells them apart. For a record that starts with
// a Type of "Laser", start is 6 and e is 11, so five characters are taken.
std::u16string GetElement(std::u16string_view record, std::u16string_view tag) {
  const std::u16string open = u"<" + std::u16string(tag) + u">";
  const std::u16string close = u"</" + std::u16string(tag) + u">";
  const size_t b = record.find(open);
  const size_t e = record.find(close);
  if (b == std::u16string_view::npos || e == std::u16string_view::npos) return {};
  const size_t start = b + open.size();
  if (e < start) return {};
  return std::u16string(record.substr(start, e - start));
}

bool HasElement(std::u16string_view record, std::u16string_view tag) {
  return record.find(u"<" + std::u16string(tag) + u">") != std::u16string_view::npos &&
         record.find(u"</" + std::u16string(tag) + u">") != std::u16string_view::npos;
}

// Writes nine elements, empty ones included, so a record made here has a PORT element whatever its
// value.
std::u16string MakeRecordText(std::u16string_view nickName, const DeviceEntry& d) {
  const std::u16string_view values[] = {nickName,   d.model,  d.address, d.hostName, d.contact,
                                        d.location, d.serial, d.type,    d.portName};
  std::u16string out;
  for (size_t i = 0; i < 9; ++i)
    out += u"<" + std::u16string(kTags[i]) + u">" + std::u16string(values[i]) + u"</" + std::u16string(kTags[i]) +
           u">";
  return out;
}

// NickName is not read here; the shown name comes from DisplayName. BuildRecordText reads the
// elements without FieldText, so the two must not be swapped for one another.
DeviceEntry DeviceFromRecord(std::u16string_view record) {
  DeviceEntry d;
  d.model = FieldText(GetElement(record, u"Model"));
  d.address = FieldText(GetElement(record, u"IP"));
  d.hostName = FieldText(GetElement(record, u"Host"));
  d.contact = FieldText(GetElement(record, u"Contact"));
  d.location = FieldText(GetElement(record, u"Location"));
  d.serial = FieldText(GetElement(record, u"Serial"));
  d.type = FieldText(GetElement(record, u"Type"));
  d.portName = FieldText(GetElement(record, u"PORT"));
  return d;
}

std::u16string DisplayName(std::u16string_view record) {
  std::u16string name = GetElement(record, u"NickName");
  if (name.empty()) name = GetElement(record, u"Model");
  return name;
}

std::u16string BuildRecordText(std::u16string_view label, std::u16string_view record, bool bVistaOrLater) {
  DeviceEntry d;
  d.model = GetElement(record, u"Model");
  d.address = GetElement(record, u"IP");
  d.hostName = GetElement(record, u"Host");
  d.contact = GetElement(record, u"Contact");
  d.location = GetElement(record, u"Location");
  d.serial = GetElement(record, u"Serial");
  d.type = GetElement(record, u"Type");
  // Asks for the element, not for its text: a record with an empty PORT takes the address, while
  // one without PORT goes through the version rule below.
  if (HasElement(record, u"PORT")) {
    d.portName = GetElement(record, u"PORT");
    if (d.portName.empty()) d.portName = d.address;
  } else if (bVistaOrLater) {
    d.portName = d.address;
  } else if (d.address.find(u"IP_") == std::u16string::npos && IsIPv4(d.address)) {
    // Only a plain IPv4 address gets the prefix. A host name, or a text that already contains IP_,
    // becomes the port name unchanged.
    d.portName = u"IP_" + d.address;
  } else {
    d.portName = d.address;
  }
  return MakeRecordText(label, d);
}

// Used on both reading and saving, so the two sides agree on the limits. An empty record passes,
// which is why ReadPrinters tests for that separately.
bool IsStorableRecord(std::u16string_view record) {
  if (record.size() > kMaxRecordChars) return false;
  for (std::u16string_view tag : kTags)
    if (GetElement(record, tag).size() > kMaxElementChars) return false;
  return true;
}

std::u16string FolderKeyName(int n) { return Numbered(n, u"_FavFolder"); }
std::u16string PrinterValueName(int n) { return Numbered(n, u"_Printer"); }

std::u16string FavoritesKeyPath(CApiPrinterData* pData) {
  LPCWSTR pszFull = pData->GetFullPrinterName();
  std::string narrow = Utf16ToUtf8(pszFull ? pszFull : u"");
  std::vector<char> buf(narrow.begin(), narrow.end());
  // The conversion works in place on a narrow buffer. It gets at least 520 bytes, and at least one
  // more than the name, so the text stays terminated.
  buf.resize(std::max<size_t>(buf.size() + 1, 520), '\0');
  pData->ConvertPrinterNameToRegPrinterNameA(buf.data());
  std::string reg(buf.data());
  // A backslash would open another level in the registry path. A name such as \\srv\lab has to
  // stay one key and becomes ,,srv,lab.
  std::replace(reg.begin(), reg.end(), '\\', ',');
  return u"SOFTWARE\\Morvade Quel\\" + Utf8ToUtf16(reg) + u"\\" + kFavoritesKeyName;
}

void InsertPrinterItem(std::vector<FavoriteItem>* pParent, std::u16string_view record) {
  FavoriteItem item;
  item.bPrinter = true;
  // One character is kept free for the terminator of a buffer of kRecordBufferChars. The label is
  // then taken from the cut text.
  item.record = std::u16string(record.substr(0, kRecordBufferChars - 1));
  item.label = DisplayName(item.record);
  pParent->push_back(std::move(item));
}

void LoadFavorites(CApiPrinterData* pData, FavoriteTree* pTree) {
  const std::u16string path = FavoritesKeyPath(pData);
  HKEY hKey = nullptr;
  // Read access is tried first and the key is made only when that fails, so a first use yields an
  // empty key and an empty tree.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS &&
      RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &hKey, nullptr) != ERROR_SUCCESS)
    hKey = nullptr;
  // Cleared before the handle is tested, so a failed open leaves no items of an earlier load
  // behind. The root label is not touched.
  pTree->items.clear();
  if (!hKey) return;
  for (DWORD index = 0;; ++index) {
    WCHAR szName[260] = {};
    // The call overwrites this with the length of the name, so it has to be set again on each
    // turn.
    DWORD cch = 260;
    if (RegEnumKeyExW(hKey, index, szName, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY hSub = nullptr;
    if (RegOpenKeyExW(hKey, szName, 0, KEY_READ, &hSub) != ERROR_SUCCESS) break;
    std::u16string folderName;
    // The limit is in bytes: 520 is 260 UTF-16 units with the terminator. A subkey without a
    // readable name value is passed over as no group.
    if (!ReadString(hSub, kFolderNameValue, 520, &folderName)) {
      RegCloseKey(hSub);
      continue;
    }
    if (folderName == kDefaultGroup) {
      ReadPrinters(hSub, &pTree->items);
    } else {
      FavoriteItem folder;
      folder.label = folderName;
      ReadPrinters(hSub, &folder.children);
      pTree->items.push_back(std::move(folder));
    }
    RegCloseKey(hSub);
  }
  RegCloseKey(hKey);
}

// Appends the printers of the unorganized subkey to the root items and then deletes that subkey,
// so they are not imported twice. False means there was nothing to import.
bool ImportUnorganized(CApiPrinterData* pData, FavoriteTree* pTree) {
  const std::u16string path = FavoritesKeyPath(pData) + u"\\" + kUnorganizedKey;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  if (ReadTotal(hKey) == 0) {
    RegCloseKey(hKey);
    return false;
  }
  ReadPrinters(hKey, &pTree->items);
  RegCloseKey(hKey);
  pData->DeleteKey(HKEY_CURRENT_USER, Utf16ToUtf8(path).c_str());
  return true;
}

bool SaveFavorites(CApiPrinterData* pData, FavoriteTree* pTree, bool bVistaOrLater) {
  // This has to come before the deletion below, because the unorganized printers lie under the
  // very key that is deleted. The caller's tree gains them.
  ImportUnorganized(pData, pTree);
  const std::u16string path = FavoritesKeyPath(pData);
  // Folders and printers no longer in the tree would stay stored without this, and OpenSub would
  // find old folder keys where a root printer expects none.
  pData->DeleteKey(HKEY_CURRENT_USER, Utf16ToUtf8(path).c_str());
  SaveState s;
  s.bVista = bVistaOrLater;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &s.hRoot, nullptr) != ERROR_SUCCESS) {
    DebugPrint("SaveFavorites(): the favourites key cannot be made\n");
    return true;
  }
  // The folder number advances after each item; SavePrinter has already taken that step back for a
  // root printer. For folder A, a printer, folder B: A uses 1, the printer goes from 2 to 1 and
  // back to 2, and B uses 2.
  for (const FavoriteItem& item : pTree->items) {
    SaveItem(&s, item);
    s.printer = 1;
    ++s.folder;
  }
  RegCloseKey(s.hRoot);
  return true;
}

// Makes the label unique among the root printers, ignoring case; folders and their printers are
// not looked at. With Lab and Lab (1) present, another Lab becomes Lab (2). Returns the index of
// the new item.
size_t AddFavorite(FavoriteTree* pTree, std::u16string_view record) {
  const std::u16string base = DisplayName(record);
  auto taken = [&](const std::u16string& name) {
    for (const FavoriteItem& i : pTree->items)
      if (i.bPrinter && StrCmpI(i.label, name) == 0) return true;
    return false;
  };
  std::u16string label = base;
  for (int n = 1; taken(label); ++n) label = base + u" (" + Utf8ToUtf16(std::to_string(n)) + u")";
  // This sets the label from the record, so the unique one is put in afterwards. The record keeps
  // its own NickName until a save rebuilds it.
  InsertPrinterItem(&pTree->items, record);
  pTree->items.back().label = label;
  return pTree->items.size() - 1;
}

std::vector<DeviceEntry> ReadFavoriteDataList(CApiPrinterData* pData) {
  std::vector<DeviceEntry> out;
  DWORD count = 0, cb = sizeof count;
  if (!pData->GetPrinterRegData(kFavoriteCountValue, &count, &cb) || cb == 0 || count == 0) return out;
  DWORD cbValue = 0;
  pData->GetPrinterRegData(kFavoriteDataValue, nullptr, &cbValue);
  if (cbValue == 0) return out;
  // The stored count decides how much is allocated below, so it is capped first.
  if (count > kMaxFavoriteData) {
    DebugPrint("ReadFavoriteDataList(): stored count %u read as %u\n", static_cast<unsigned>(count),
               static_cast<unsigned>(kMaxFavoriteData));
    count = kMaxFavoriteData;
  }
  std::vector<BYTE> bytes(cbValue);
  DWORD cbRead = cbValue;
  if (!pData->GetPrinterRegData(kFavoriteDataValue, bytes.data(), &cbRead)) return out;
  // Count and data are separate values and may disagree, so the copy is bounded by both. With a
  // count of 3 and data for two records, the third keeps its initial value.
  std::vector<RecentPrinterRecord> records(count);
  std::memcpy(records.data(), bytes.data(),
              std::min<size_t>(std::min<size_t>(cbRead, bytes.size()), records.size() * sizeof records[0]));
  for (const RecentPrinterRecord& r : records) {
    DeviceEntry e;
    e.address = ReadField(r.szAddress);
    e.hostName = ReadField(r.szHostName);
    e.model = ReadField(r.szModel);
    e.contact = ReadField(r.szContact);
    e.location = ReadField(r.szLocation);
    e.serial = ReadField(r.szSerial);
    e.type = ReadField(r.szType);
    out.push_back(std::move(e));
  }
  return out;
}

bool WriteFavoriteDataList(CApiPrinterData* pData, const std::vector<DeviceEntry>& list) {
  // Entries past the limit are dropped from the end, where AddToFavoriteDataList leaves the oldest
  // ones. Port and status are not stored.
  const DWORD count = static_cast<DWORD>(std::min<size_t>(list.size(), kMaxFavoriteData));
  if (!pData->SetPrinterRegData(kFavoriteCountValue, REG_DWORD, &count, sizeof count)) return false;
  std::vector<RecentPrinterRecord> records(count);
  std::memset(records.data(), 0, records.size() * sizeof records[0]);
  for (DWORD i = 0; i < count; ++i) {
    WriteField(records[i].szAddress, list[i].address);
    WriteField(records[i].szHostName, list[i].hostName);
    WriteField(records[i].szModel, list[i].model);
    WriteField(records[i].szContact, list[i].contact);
    WriteField(records[i].szLocation, list[i].location);
    WriteField(records[i].szSerial, list[i].serial);
    WriteField(records[i].szType, list[i].type);
  }
  return pData->SetPrinterRegData(kFavoriteDataValue, REG_BINARY, records.data(),
                                  static_cast<DWORD>(records.size() * sizeof records[0]));
}

bool AddToFavoriteDataList(CApiPrinterData* pData, const DeviceEntry& entry) {
  std::vector<DeviceEntry> list = ReadFavoriteDataList(pData);
  DeviceEntry e = entry;
  for (std::u16string* t : {&e.address, &e.hostName, &e.model, &e.contact, &e.location, &e.serial, &e.type})
    *t = FieldText(*t);
  // The stored records carry neither status nor port, so both are cleared before the entry is
  // compared with those read back.
  e.status.clear();
  e.portName.clear();
  // A printer that is added again moves to the front instead of appearing twice.
  for (auto it = list.begin(); it != list.end(); ++it)
    if (SameDevice(*it, e)) {
      list.erase(it);
      break;
    }
  // Makes room for one entry, so that the list is within the limit after the insertion.
  if (list.size() >= kMaxFavoriteData) list.resize(kMaxFavoriteData - 1);
  list.insert(list.begin(), std::move(e));
  return WriteFavoriteDataList(pData, list);
}

}  // namespace zv::selection
