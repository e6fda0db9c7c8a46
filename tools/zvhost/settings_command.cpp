// `zvhost settings`: a printer's settings read, changed and saved as its
// defaults through the driver's flat settings interface, as another program
// would: the user-interface feature library is loaded from the driver folder
// and reached only through its exported functions.
#include "settings_command.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/custom_paper_list.h"
#include "framework/driver_control_api.h"
#include "framework/printer_data.h"
#include "framework/password_cipher.h"
#include "framework/settings/flat_api.h"
#include "framework/snmp_setting.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"

#include "host_text.h"
#include "index_tab_records.h"
#include "setting_table.h"

namespace zvhost {
namespace {

using PFN_OPENBYNAME = HANDLE (*)(LPCWSTR, INT);
using PFN_ONEHANDLE = INT (*)(HANDLE);
using PFN_DATA = INT (*)(HANDLE, INT, void*);

constexpr INT kCallerVersion = 124;
// The record is 256 slots of 4 bytes, 1024 bytes in all, and the length checks in SetOne measure
// against that size: a narrow text may fill 1023 bytes and a UTF-16 text 511 units, which leaves a
// terminator in the cleared record. Tighter limits of a setting are left to the driver's refusal.
constexpr INT kRecordSlots = 256;  // room for the longest text (an address of 256 characters)

bool IsReadOnly(Kind kind) { return IsReadOnlyKind(kind); }
bool IsSetOnly(Kind kind) { return IsSetOnlyKind(kind); }
// Decides where a value must not be typed or repeated openly: CmdSettings insists on "-" for these
// kinds, and SetOne leaves the value out of its refusal. Login and Snmp have checks of their own
// in CmdSettings, since part of their value is public.
bool IsSecret(Kind kind) { return kind == Kind::Secret || kind == Kind::SecretCode || kind == Kind::WideSecret; }

// One line of standard input without its line end; false at its end. The
// text is a secret: the caller wipes it.
bool ReadSecretLine(std::string* pLine) {
  // getline fails at the end of input with nothing read, but a last line without a line end still
  // counts. An empty line succeeds with an empty string, so callers that need content test for
  // that themselves.
  if (!std::getline(std::cin, *pLine)) return false;
  // getline drops the line feed but keeps a carriage return, so input piped with CR LF line ends
  // would otherwise carry an extra character into the password.
  if (!pLine->empty() && pLine->back() == '\r') pLine->pop_back();
  return true;
}

// The bytes are overwritten before clear(), because clear() just sets the length to zero: it would
// leave them in the buffer and lose the size that the wipe needs.
void Wipe(std::string& s) {
  WipeSecret(s.data(), s.size());
  s.clear();
}

// "error 8, a value is outside its allowed range or set"
std::string CodeText(INT code) {
  return "error " + std::to_string(code) + ", " + zv::flatapi::ErrorText(static_cast<DWORD>(code));
}


// Base 0 lets the prefix choose the number system: "128" and "0x80" both give 128, while a leading
// zero means octal, so "010" is 8. stoll throws for text without digits and for numbers beyond 64
// bits, and both end as an empty result.
std::optional<INT> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(text, &used, 0);
  } catch (...) {
    return std::nullopt;
  }
  // used tells how far stoll read: "12a" yields 12 with 2 of 3 characters used and is refused. The
  // upper bound is that of an unsigned 32-bit value, which lets full masks be written; 4294967295
  // comes out as -1 with the same bits.
  if (used != text.size() || value < INT32_MIN || value > UINT32_MAX) return std::nullopt;
  return static_cast<INT>(value);
}

// "2100x2970" as width and length.
bool ParseSize(const std::string& text, INT* pWidth, INT* pLength) {
  // The first x or X splits the text, so "2100x2970" gives 2100 and 2970. A hexadecimal width
  // cannot be written: "0x64x100" splits after the 0 and is refused.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  std::optional<INT> w = ParseNumber(text.substr(0, x));
  std::optional<INT> l = ParseNumber(text.substr(x + 1));
  if (!w || !l || *w < 1 || *l < 1 || *w > 0xFFFF || *l > 0xFFFF) return false;
  *pWidth = *w;
  *pLength = *l;
  return true;
}

// Pages per sheet: the count, the border switch and the page order.
constexpr INT kNupId = 20;

// Carbon copies: the on word, the count of sets, then copies, paper source
// and media type of each set (at most 16).
constexpr INT kCarbonCopiesId = 11;
constexpr INT kCarbonSets = 16;

// The slots a setting of kind Slots shows. Carbon copies show the sets up
// to the last one with copies, that count in the count slot.
int SlotsShown(INT featureId, INT* record) {
  switch (featureId) {
    case 40:
      return 4;
    case 63:
      return 3;
    case kCarbonCopiesId: {
      INT sets = 0;
      for (INT i = 0; i < kCarbonSets; ++i)
        if (record[2 + 3 * i] != 0) sets = i + 1;
      // ReadOne put 16 here to ask for the full list, so the count is replaced by the last set
      // that has copies. Sets without copies in between stay: copies in the first and third set
      // give a count of 3 and 2 + 3 * 3 = 11 slots shown, and no copies at all gives the on word
      // and 0.
      record[1] = sets;
      return 2 + 3 * sets;
    }
    case 8:
    case 20:
      return 3;
    // A Slots setting with more or fewer than two values needs its own case, or a read would drop
    // values or show unused slots.
    default:
      return 2;
  }
}

// "1,2,0" as slots of a record; false for anything else or too many values.
bool ParseSlots(const std::string& text, INT* record, size_t capacity) {
  // Slots that the text does not mention keep what the record held, which is 0 in SetOne, so "4"
  // for nup means 4,0,0. Values are stored as they are read, and the record may be partly filled
  // when the result is false.
  size_t n = 0, start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    std::optional<INT> v = ParseNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    // An empty piece fails in ParseNumber, so "1,,2" and "1," are refused. The capacity is tested
    // before the write.
    if (!v || n >= capacity) return false;
    record[n++] = *v;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// "0.25,0.1,1": two gutter widths in inches (plain decimals with a point,
// at most 12 characters each) and the switch 0 or 1; false for anything
// else. The widths' range is the settings interface's to check.
bool ParseGutter(const std::string& text, float* pfLong, float* pfShort, INT* pnSwitch) {
  // In "0.25,0.1,1" the commas are at 4 and 8, so the pieces are "0.25", "0.1" and "1". Exactly
  // two commas are required.
  const size_t c1 = text.find(',');
  const size_t c2 = c1 == std::string::npos ? std::string::npos : text.find(',', c1 + 1);
  if (c2 == std::string::npos || text.find(',', c2 + 1) != std::string::npos) return false;
  // The character test comes before strtof because strtof would also take signs, exponents,
  // hexadecimal and "inf", and would stop silently at a second point. ".5" and "5." pass; a lone
  // point does not.
  auto width = [](const std::string& t, float* pf) {
    if (t.empty() || t.size() > 12 || t.find_first_not_of("0123456789.") != std::string::npos ||
        std::count(t.begin(), t.end(), '.') > 1 || t == ".")
      return false;
    *pf = std::strtof(t.c_str(), nullptr);
    return true;
  };
  const std::string sw = text.substr(c2 + 1);
  if (!width(text.substr(0, c1), pfLong) || !width(text.substr(c1 + 1, c2 - c1 - 1), pfShort)) return false;
  if (sw != "0" && sw != "1") return false;
  *pnSwitch = sw == "1" ? 1 : 0;
  return true;
}

// Read before a watermark selection is read or set, for its effect on the recorded error and not
// for its value: a code of 0 afterwards is then not mixed up with an older code.
constexpr INT kEmfSpoolingId = 130;
constexpr char kNoSelectionBlock[] = "the printer's settings carry no block of the watermark module for it";

// The watermark selection record (ids 110 and 120): flags (bit 0 on, bit 1
// the second switch), number, an 80-byte name and an 80-byte second text.
constexpr size_t kSelNumberAt = 4, kSelNameAt = 8, kSelTextAt = 88, kSelTextBytes = 80;

// "off" or "NUMBER,NAME[,TEXT[,SECOND]]" into the record; false for anything
// else. Lengths are the settings interface's to check, but a text that does
// not fit its field with a terminator is refused here.
bool ParseSelection(const std::string& text, INT* record) {
  // "off" leaves the record alone and depends on the caller passing it cleared: with bit 0 of the
  // flags at 0 the selection is off. The same clearing supplies the terminators of the two texts
  // below.
  if (text == "off") return true;
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() < 2 || parts.size() > 4 || parts[1].empty()) return false;
  const std::optional<INT> number = ParseNumber(parts[0]);
  // A field has 80 bytes, so 79 are the most that leave a terminator. The size is in bytes, not
  // characters. An empty TEXT, as in "1,Draft,,1", is allowed.
  if (!number || parts[1].size() >= kSelTextBytes || (parts.size() > 2 && parts[2].size() >= kSelTextBytes))
    return false;
  if (parts.size() > 3 && parts[3] != "0" && parts[3] != "1") return false;
  BYTE* p = reinterpret_cast<BYTE*>(record);
  // "1,Draft,2-4,1" gives flags 1 | 2 = 3, number 1 at byte 4, "Draft" from byte 8 and "2-4" from
  // byte 88; the record ends at 88 + 80 = 168 bytes.
  record[0] = 1 | (parts.size() > 3 && parts[3] == "1" ? 2 : 0);
  std::memcpy(p + kSelNumberAt, &*number, 4);
  std::memcpy(p + kSelNameAt, parts[1].data(), parts[1].size());
  if (parts.size() > 2) std::memcpy(p + kSelTextAt, parts[2].data(), parts[2].size());
  return true;
}

// A selection that is on is written with its four parts even when the text is empty, as in
// "1,Draft,,0", a form ParseSelection takes back. strnlen keeps the reading inside the 80-byte
// fields if one has no terminator.
std::string ShowSelection(const INT* record) {
  if (!(record[0] & 1)) return "off";
  const char* p = reinterpret_cast<const char*>(record);
  INT number = 0;
  std::memcpy(&number, p + kSelNumberAt, 4);
  return std::to_string(number) + "," + std::string(p + kSelNameAt, strnlen(p + kSelNameAt, kSelTextBytes)) + "," +
         std::string(p + kSelTextAt, strnlen(p + kSelTextAt, kSelTextBytes)) + "," + ((record[0] & 2) ? "1" : "0");
}

// The page-insert record: flags, 50 pages, form and value.
constexpr size_t kInsertPagesAt = 4, kInsertFormAt = 104, kInsertValueAt = 108;
// Pages are 16-bit values from byte 4 on: 50 of them end at 4 + 2 * 50 = 104, just where the form
// begins, and 100 chapter pages end at byte 204. A changed page count moves these offsets.
constexpr size_t kInsertPages = 50, kChapterPages = 100, kChapterPagesAt = 4;

// "1,3,7,1,2" (flags, pages, form, value) or "0" into the page-insert record.
bool ParseInserts(const std::string& text, INT* record) {
  INT v[kInsertPages + 3] = {};
  const size_t n = std::count(text.begin(), text.end(), ',') + 1;
  if (n > kInsertPages + 3 || !ParseSlots(text, v, n)) return false;
  record[0] = v[0];
  // A single value can be just the 0 that switches inserts off; flags without a form and a value
  // are refused.
  if (n == 1) return v[0] == 0;
  if (n < 3) return false;
  auto* bytes = reinterpret_cast<BYTE*>(record);
  // For "1,3,7,1,2" n is 5, so the loop takes v[1] and v[2] as pages 3 and 7 at bytes 4 and 6 and
  // leaves form 1 and value 2 for the copies below. With three values it does not run and the page
  // list stays empty.
  for (size_t i = 1; i + 2 < n; ++i) {
    // A 0 must not get into the list, since PageList takes the first 0 as its end, and a number
    // above 65535 would lose its upper half in the 16-bit field.
    if (v[i] < 1 || v[i] > 0xFFFF) return false;
    const WORD w = static_cast<WORD>(v[i]);
    std::memcpy(bytes + kInsertPagesAt + 2 * (i - 1), &w, 2);
  }
  std::memcpy(bytes + kInsertFormAt, &v[n - 2], 4);
  std::memcpy(bytes + kInsertValueAt, &v[n - 1], 4);
  return true;
}

// "4,7" (chapter pages, chapters on) or "0" (off) into the chapter record.
bool ParseChapters(const std::string& text, INT* record) {
  INT v[kChapterPages] = {};
  const size_t n = std::count(text.begin(), text.end(), ',') + 1;
  if (n > kChapterPages || !ParseSlots(text, v, n)) return false;
  // A lone 0 means off; a 0 among other pages reaches the range test below and is refused.
  if (n == 1 && v[0] == 0) {
    record[0] = 0;
    return true;
  }
  record[0] = 1;
  auto* bytes = reinterpret_cast<BYTE*>(record);
  for (size_t i = 0; i < n; ++i) {
    if (v[i] < 1 || v[i] > 0xFFFF) return false;
    const WORD w = static_cast<WORD>(v[i]);
    std::memcpy(bytes + kChapterPagesAt + 2 * i, &w, 2);
  }
  return true;
}

// The pages of a record's page list up to its first 0, comma-separated.
std::string PageList(const INT* record, size_t at, size_t count) {
  std::string text;
  const auto* bytes = reinterpret_cast<const BYTE*>(record);
  // A full list has no closing 0, so count is what stops the loop then.
  for (size_t i = 0; i < count; ++i) {
    WORD w = 0;
    std::memcpy(&w, bytes + at + 2 * i, 2);
    if (!w) break;
    text += (text.empty() ? "" : ",") + std::to_string(w);
  }
  return text;
}

// Two ways in share this class. After Load() and then Open(), calls go through the functions
// exported by the library; after OpenDevMode(), reads go straight to the driver control. Set() and
// Save() have no driver-control branch and call pointers that Load() fills, so they need the first
// way. Get() gives 0 for a refusal and, for the media and paper-source counts, the number of
// entries. The object owns what it opened and is passed by reference; a copy would release the
// same handles twice.
class FlatInterface {
 public:
  // The device is closed before the library is freed, because close_ points into that library. If
  // Load() finds a function missing or Open() fails, device_ is still null and just the module is
  // released.
  ~FlatInterface() {
    if (device_) close_(device_);
    if (control_) DestroyDriverControl(control_);
    if (module_) FreeLibrary(module_);
  }
  // The settings of a given DEVMODE of the printer instead of its defaults.
  bool OpenDevMode(HANDLE hPrinter, DEVMODEW* pDevMode) {
    control_ = CreateDriverControl(hPrinter, pDevMode, nullptr);
    return control_ != nullptr;
  }
  bool Load(std::ostream& err) {
    const std::u16string path = zv::spooler::DriverDirectory() + u"\\VQFS84RE.DLL";
    module_ = LoadLibraryW(path.c_str());
    if (!module_) {
      err << "zvhost: cannot load " << zv::Utf16ToUtf8(path) << " (" << zv::loader::LastLoadError()
          << "); install the driver first (zvhost demo).\n";
      return false;
    }
    open_ = reinterpret_cast<PFN_OPENBYNAME>(GetProcAddress(module_, "JTPDapi_OpenDeviceByName"));
    close_ = reinterpret_cast<PFN_ONEHANDLE>(GetProcAddress(module_, "JTPDapi_CloseDevice"));
    set_ = reinterpret_cast<PFN_DATA>(GetProcAddress(module_, "JTPDapi_SetData"));
    get_ = reinterpret_cast<PFN_DATA>(GetProcAddress(module_, "JTPDapi_GetData"));
    save_ = reinterpret_cast<PFN_ONEHANDLE>(GetProcAddress(module_, "JTPDapi_SaveSettingsAsDefault"));
    lastError_ = reinterpret_cast<PFN_ONEHANDLE>(GetProcAddress(module_, "JTPDapi_GetLastError"));
    // The six pointers are demanded together before the first call, so the later methods use them
    // without a test.
    if (!open_ || !close_ || !set_ || !get_ || !save_ || !lastError_) {
      err << "zvhost: " << zv::Utf16ToUtf8(path) << " lacks the flat settings interface.\n";
      return false;
    }
    return true;
  }
  bool Open(const std::string& printer, std::ostream& err) {
    // Kept because GetCustomSizes opens the printer once more by this name.
    printer_ = printer;
    device_ = open_(zv::Utf8ToUtf16(printer).c_str(), kCallerVersion);
    if (device_) return true;
    if (const std::string why = CannotOpenPrinter(printer); !why.empty()) {
      err << "zvhost: " << why << ".\n";
      return false;
    }
    err << "zvhost: cannot open the settings of " << ShownName(printer) << ".\n";
    return device_ != nullptr;
  }
  INT Set(INT id, INT* record) { return set_(device_, id, record); }
  INT Get(INT id, INT* record) {
    if (control_) return DriverControl_GetData(control_, static_cast<DWORD>(id), record);
    return get_(device_, id, record);
  }
  INT Save() { return save_(device_); }
  // A driver control gives no code here, so for a DEVMODE a refused read is reported with code 0;
  // for a watermark selection ReadOne takes that 0 as the sign that the block is lacking.
  INT LastError() { return control_ ? 0 : lastError_(device_); }
  // The printer opened by name (empty for a DEVMODE).
  const std::string& Printer() const { return printer_; }

 private:
  HMODULE module_ = nullptr;
  HANDLE device_ = nullptr;
  PFN_OPENBYNAME open_ = nullptr;
  PFN_ONEHANDLE close_ = nullptr;
  PFN_DATA set_ = nullptr;
  PFN_DATA get_ = nullptr;
  PFN_ONEHANDLE save_ = nullptr;
  PFN_ONEHANDLE lastError_ = nullptr;
  CDriverControl* control_ = nullptr;
  std::string printer_;
};

// The model tables: the count, then the table.
bool GetTable(FlatInterface& api, const Setting& s, std::ostream& out, std::string* pError) {
  INT count[kRecordSlots] = {};
  if (s.kind == Kind::Languages) {
    std::vector<INT> record(1 + 2 * 64, 0);
    // The first slot goes in as the room for pairs and comes back as the number of languages. The
    // pairs follow from slot 1, so the ids shown are in slots 1, 3, 5 and so on.
    record[0] = 64;
    if (!api.Get(s.featureId, record.data())) return *pError = CodeText(api.LastError()), false;
    out << s.name << " = " << record[0];
    for (INT i = 0; i < record[0] && i < 64; ++i) out << (i ? ", " : ": ") << record[1 + 2 * i];
    out << "\n";
    return true;
  }
  // For these tables the count is the return value, not a slot, and the table below is sized from
  // it once it is known to be positive.
  const INT n = api.Get(s.featureId, count);
  if (n <= 0) return *pError = CodeText(api.LastError()), false;
  const size_t entryBytes = s.kind == Kind::Media ? 12 : 48;
  std::vector<BYTE> table(entryBytes * static_cast<size_t>(n), 0);
  // The table has the id after the count's: 1002 for media and 1013 for paper sources. Three media
  // sizes need 3 * 12 = 36 bytes, three sources 3 * 48 = 144.
  if (!api.Get(s.featureId + 1, reinterpret_cast<INT*>(table.data()))) return *pError = CodeText(api.LastError()), false;
  out << s.name << " = " << n;
  for (INT i = 0; i < n; ++i) {
    const BYTE* e = table.data() + entryBytes * static_cast<size_t>(i);
    DWORD code;
    // The code stands first in a media entry, followed by width and length as floats; in a source
    // entry it is at byte 4. memcpy avoids reading through a pointer that need not be aligned for
    // the type.
    std::memcpy(&code, e + (s.kind == Kind::Media ? 0 : 4), 4);
    out << (i ? ", " : ": ") << code;
    if (s.kind == Kind::Media) {
      float w, l;
      std::memcpy(&w, e + 4, 4);
      std::memcpy(&l, e + 8, 4);
      out << " (" << w << "x" << l << " mm)";
    }
  }
  out << "\n";
  return true;
}

// The stored custom paper sizes through the store's reader, from where the
// printer's list lives for this user.
bool GetCustomSizes(const FlatInterface& api, const Setting& s, std::ostream& out, std::string* pError) {
  // For a DEVMODE listing the name is empty, so custom-sizes appears there as not available.
  if (api.Printer().empty()) return *pError = "no printer", false;
  HANDLE h = nullptr;
  const std::u16string name = zv::Utf8ToUtf16(api.Printer());
  if (!OpenPrinterW(name.c_str(), &h, nullptr)) return *pError = "cannot open the printer", false;
  // Closes the handle on the returns below. It is declared before pd, so pd, which is set up with
  // the handle, is destroyed first while the handle is still open.
  struct Closer {
    HANDLE h;
    ~Closer() { ClosePrinter(h); }
  } closer{h};
  CPrinterData pd;
  if (!pd.Setup(h, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false))
    return *pError = "cannot read the printer's data", false;
  auto list = std::make_unique<CustomPaperList>();
  const PDMAIN* pMain = reinterpret_cast<const PDMAIN*>(pd.GetMainPrivateData());
  ReadCustomPaperList(&pd, pMain, pd.GetLanguageId(), list.get());
  out << s.name << " = " << list->dwCount << "\n";
  for (DWORD i = 0; i < list->dwCount; ++i) {
    // bWide tells which name field of an entry holds the name. Sizes are printed as stored, with
    // their unit: 8500 x 11000 at 0.001in is 8.5 by 11 inches.
    const CustomPaperListEntry& e = list->entries[i];
    const std::string entryName =
        list->bWide ? zv::Utf16ToUtf8(std::u16string_view(e.wszName)) : std::string(e.szName);
    out << ShownName(entryName) << " " << e.nWidth << " x " << e.nLength << " "
        << (e.nUnit == 0 ? "0.001in" : "0.1mm") << (e.bSelected ? " *" : "") << "\n";
  }
  return true;
}

// The SNMP settings without their secrets.
void ShowSnmp(const SnmpSettingsRecord& r, std::ostream& out) {
  static const char* const kAuth[] = {"off", "MD5", "SHA1"};
  static const char* const kEnc[] = {"off", "DES", "AES"};
  if (r.dwVersion != 2) {
    out << "v1 (communities not shown)";
    return;
  }
  size_t n = 0;
  while (n < 32 && r.szUserName[n]) ++n;
  // The modes index the name arrays, so the test for at most 2 keeps an unexpected value from
  // reading past their end; it prints "?" instead. The user name is cut at 32 units if no
  // terminator was found.
  out << "v3, user " << ShownName(zv::Utf16ToUtf8(std::u16string_view(r.szUserName, n))) << ", authentication "
      << (r.dwAuthMode <= 2 ? kAuth[r.dwAuthMode] : "?") << ", encryption " << (r.dwEncMode <= 2 ? kEnc[r.dwEncMode] : "?")
      << " (password not shown)";
}

// Fills the SNMP record from "v1" or "v3:AUTH:ENC:USER" and the secrets on
// standard input; false with a message when they do not fit.
bool ReadSnmpRecord(const std::string& value, SnmpSettingsRecord* r, std::ostream& err) {
  // Takes up to 32 UTF-16 units and then writes a terminator, so a field needs room for 33. The
  // length is measured after conversion, where a character outside the basic plane counts as two.
  auto put = [](WCHAR* field, const std::string& text) {
    const std::u16string wide = zv::Utf8ToUtf16(text);
    if (wide.size() > 32) return false;
    std::copy(wide.begin(), wide.end(), field);
    field[wide.size()] = 0;
    return true;
  };
  if (value == "v1") {
    std::string read, write;
    const bool got = ReadSecretLine(&read) && ReadSecretLine(&write);
    const bool ok = got && put(r->szReadCommunity, read) && put(r->szWriteCommunity, write);
    // Both strings are wiped before ok is looked at, so the error path clears them too.
    Wipe(read);
    Wipe(write);
    if (!ok) {
      err << "zvhost: snmp v1 needs the read and the write community, of at most 32 characters each, on two lines "
             "of standard input.\n";
      return false;
    }
    r->dwVersion = 1;
    return true;
  }
  if (value.rfind("v3:", 0) == 0) {
    // "v3:2:1:monitor" has a at 4 and e at 6, which gives SHA1, DES and the user "monitor".
    // Whatever follows the third colon is the name, so it may contain colons itself.
    const size_t a = value.find(':', 3);
    const size_t e = a == std::string::npos ? a : value.find(':', a + 1);
    std::optional<INT> auth = a == std::string::npos ? std::nullopt : ParseNumber(value.substr(3, a - 3));
    std::optional<INT> enc = e == std::string::npos ? std::nullopt : ParseNumber(value.substr(a + 1, e - a - 1));
    // The order of the tests matters: e + 1 is used just when enc exists and e is therefore a real
    // position. The modes are checked for being numbers here, not for their range.
    if (!auth || !enc || !put(r->szUserName, value.substr(e + 1))) {
      err << "zvhost: " << ShownName(value) << " is not v3:AUTH:ENC:USER with a user name of at most 32 characters.\n";
      return false;
    }
    std::string password;
    // Read after the value has been parsed, so a mistyped value uses up no line of standard input.
    const bool ok = ReadSecretLine(&password) && put(r->szPassword, password);
    Wipe(password);
    if (!ok) {
      err << "zvhost: snmp v3 needs the password, of at most 32 characters, on standard input.\n";
      return false;
    }
    r->dwVersion = 2;
    r->dwAuthMode = static_cast<DWORD>(*auth);
    r->dwEncMode = static_cast<DWORD>(*enc);
    return true;
  }
  err << "zvhost: " << ShownName(value) << " is not v1 or v3:AUTH:ENC:USER.\n";
  return false;
}

// The PDL settings dialog's switches are asked for the language in use: the
// record is the PDL, the size of the options (three switches of 4 bytes
// after the head) and the switches.
constexpr INT kPdlId = 3300;
constexpr INT kQualityId = 40;
constexpr INT kPdlOptionsSize = 12;

// The language is fetched anew on each call, because it goes into the record and an earlier action
// in the same run may have set pdl. The record needs five slots: the two filled here and the
// switches in slots 2 to 4.
bool PdlOptionsRecord(FlatInterface& api, INT* record, std::string* pError) {
  INT pdl[kRecordSlots] = {};
  if (!api.Get(kPdlId, pdl)) return *pError = CodeText(api.LastError()), false;
  record[0] = pdl[0];
  record[1] = kPdlOptionsSize;
  return true;
}

bool GetPdlOptionSwitches(FlatInterface& api, const Setting& s, std::ostream& out, std::string* pError) {
  INT record[kRecordSlots] = {};
  if (!PdlOptionsRecord(api, record, pError)) return false;
  if (!api.Get(s.featureId, record)) return *pError = CodeText(api.LastError()), false;
  out << s.name << " = " << record[2] << "," << record[3] << "," << record[4] << "\n";
  return true;
}

// Tested at the top of ReadOne and SetOne, ahead of the shared record. Without it an index-tab
// text would reach the default case of SetOne and be read as one number.
bool IsIndexTabKind(Kind kind) {
  return kind == Kind::IndexTabs || kind == Kind::IndexTabText || kind == Kind::IndexTabStock;
}

// The index-tab records, larger than the slots of the others.
bool ReadIndexTabs(FlatInterface& api, const Setting& s, std::ostream& out, std::string* pError) {
  std::vector<BYTE> record = s.kind == Kind::IndexTabs ? IndexTabsReadRecord() : std::vector<BYTE>(kIndexTabTextRecordSize, 0);
  if (!api.Get(s.featureId, reinterpret_cast<INT*>(record.data()))) {
    *pError = CodeText(api.LastError());
    return false;
  }
  const std::string shown = s.kind == Kind::IndexTabs      ? ShowIndexTabs(record)
                            : s.kind == Kind::IndexTabText ? ShowIndexTabText(record)
                                                           : ShowIndexTabStock(record);
  out << s.name << " = " << EscapedText(shown) << "\n";
  return true;
}

bool SetIndexTabs(FlatInterface& api, const Setting& s, const std::string& value, std::ostream& out,
                  std::ostream& err) {
  // The parsers fill the record themselves and explain a refusal in why. Parsing comes first, so a
  // malformed value is reported without a call to the driver.
  std::vector<BYTE> record;
  std::string why;
  const bool parsed = s.kind == Kind::IndexTabs      ? ParseIndexTabs(value, &record, &why)
                      : s.kind == Kind::IndexTabText ? ParseIndexTabText(value, &record, &why)
                                                     : ParseIndexTabStock(value, &record, &why);
  if (!parsed) {
    err << "zvhost: " << ShownName(value) << " is not " << s.name << " " << s.meaning << " (" << why << ").\n";
    return false;
  }
  // A read first records success, as for the other settings.
  std::vector<BYTE> current = s.kind == Kind::IndexTabs ? IndexTabsReadRecord() : std::vector<BYTE>(64, 0);
  api.Get(s.featureId, reinterpret_cast<INT*>(current.data()));
  if (!api.Set(s.featureId, reinterpret_cast<INT*>(record.data()))) {
    const INT code = api.LastError();
    err << "zvhost: " << s.name << " refused" << (code ? " (" + CodeText(code) + ")" : std::string()) << "; it takes "
        << s.allowed << ".\n";
    return false;
  }
  out << "Set " << s.name << ".\n";
  return true;
}

// Reads one setting; *pError gets the refusal when it cannot be read.
bool ReadOne(FlatInterface& api, const Setting& s, std::ostream& out, std::string* pError) {
  // Kinds with a layout of their own are sent off first; the rest share the 256-slot record.
  // Nothing is written to out before the reads have succeeded, so on failure the caller can print
  // a line of its own in place of this one.
  if (IsIndexTabKind(s.kind)) return ReadIndexTabs(api, s, out, pError);
  if (s.kind == Kind::Media || s.kind == Kind::Sources || s.kind == Kind::Languages) return GetTable(api, s, out, pError);
  if (s.kind == Kind::CustomSizes) return GetCustomSizes(api, s, out, pError);
  if (s.kind == Kind::PdlOptions) return GetPdlOptionSwitches(api, s, out, pError);
  INT record[kRecordSlots] = {};
  if (s.featureId == kCarbonCopiesId) record[1] = kCarbonSets;  // every set asked for
  // The quality mode is written only once decided: an undecided mode (the
  // model's default kind) shows as -1, not as the preset 0.
  if (s.featureId == kQualityId) record[0] = -1;
  // A selection refused without a code of its own: the DEVMODE lacks the
  // module's block. A read of EMF spooling first records success.
  if (s.kind == Kind::Selection) {
    INT emf[kRecordSlots] = {};
    api.Get(kEmfSpoolingId, emf);
  }
  if (!api.Get(s.featureId, record)) {
    *pError = s.kind == Kind::Selection && api.LastError() == 0 ? kNoSelectionBlock : CodeText(api.LastError());
    return false;
  }
  out << s.name << " = ";
  if (s.kind == Kind::NarrowText) {
    out << ShownName(std::string(reinterpret_cast<const char*>(record), strnlen(reinterpret_cast<const char*>(record), sizeof(record))));
  } else if (s.kind == Kind::WideText) {
    const char16_t* p = reinterpret_cast<const char16_t*>(record);
    size_t n = 0;
    while (n < sizeof(record) / 2 && p[n]) ++n;
    out << ShownName(zv::Utf16ToUtf8(std::u16string_view(p, n)));
  } else if (s.kind == Kind::Snmp) {
    ShowSnmp(*reinterpret_cast<const SnmpSettingsRecord*>(record), out);
  } else if (s.kind == Kind::JobStorage) {
    // The job ID is a secret: only the mode and the ask flag are shown.
    out << record[0] << "," << (reinterpret_cast<const BYTE*>(record)[4] ? 1 : 0);
    // The whole record is overwritten, not just the two parts shown, because the ID may have come
    // back in it.
    WipeSecret(record, sizeof(record));
  } else if (s.kind == Kind::CustomPaper) {
    // The record holds the length before the width, so the slots are swapped for display: 256,
    // 2970, 2100 is shown as 2100x2970, the form that ParseSize reads.
    if (record[0] == 256)
      out << record[2] << "x" << record[1];
    else
      out << "none (paper " << record[0] << ")";
  } else if (s.kind == Kind::Inserts) {
    const std::string pages = PageList(record, kInsertPagesAt, kInsertPages);
    INT form = 0, value = 0;
    std::memcpy(&form, reinterpret_cast<const BYTE*>(record) + kInsertFormAt, 4);
    std::memcpy(&value, reinterpret_cast<const BYTE*>(record) + kInsertValueAt, 4);
    // Bit 0 is the switch. With it off the line is the 0 that ParseInserts accepts, whatever pages
    // are stored; with it on and no pages the extra comma is left out, as in "1,1,2".
    if (record[0] & 1)
      out << record[0] << (pages.empty() ? "" : ",") << pages << "," << form << "," << value;
    else
      out << 0;
  } else if (s.kind == Kind::Chapters) {
    const std::string pages = PageList(record, kChapterPagesAt, kChapterPages);
    out << ((record[0] & 1) && !pages.empty() ? pages : "0");
  } else if (s.kind == Kind::Gutter) {
    float fLong = 0, fShort = 0;
    // The first two slots hold the bit patterns of floats, so they are copied as bytes; a
    // conversion from INT would give another number.
    std::memcpy(&fLong, &record[0], 4);
    std::memcpy(&fShort, &record[1], 4);
    char sz[64];
    std::snprintf(sz, sizeof sz, "%.4f,%.4f,%d", static_cast<double>(fLong), static_cast<double>(fShort),
                  record[2] ? 1 : 0);
    out << sz;
  } else if (s.kind == Kind::Selection) {
    out << ShownName(ShowSelection(record));
  } else if (s.kind == Kind::Slots) {
    // The smoothing slot of the quality record is one byte.
    if (s.featureId == 40) record[2] &= 0xFF;
    // Called before the loop because for carbon copies it also rewrites record[1], which the loop
    // then prints.
    const int shown = SlotsShown(s.featureId, record);
    for (int i = 0; i < shown; ++i) out << (i ? "," : "") << record[i];
  } else {
    // Number, Paper and Login end here with their first slot; for user-login that is the mode,
    // without the name.
    out << record[0];
  }
  out << "\n";
  return true;
}

bool GetOne(FlatInterface& api, const Setting& s, std::ostream& out, std::ostream& err) {
  if (IsSetOnly(s.kind)) {
    err << "zvhost: " << s.name << " can only be set.\n";
    return false;
  }
  std::string error;
  if (ReadOne(api, s, out, &error)) return true;
  err << "zvhost: cannot read " << s.name << " (" << error << ").\n";
  return false;
}

// Skip blank pages (3304) hands back in slots 1 to 3 of its record what
// switching a method on changed (the raster mode of PCL XL and of
// PostScript, a PostScript option), and switching it off again restores
// them from there. Between runs of zvhost they are kept in the printer's
// data.
constexpr char16_t kBlankPageSavesValue[] = u"ZvHostBlankPageSaves";
constexpr INT kBlankPageSaveFeature = 3304;
constexpr size_t kBlankPageSaveSlots = 3;

// Reports nothing: if the printer cannot be opened, or the value is absent or of another shape,
// pSlots keeps what it held, which is zeros when SetOne calls it.
void LoadBlankPageSaves(const std::string& printer, INT* pSlots) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(zv::Utf8ToUtf16(printer).c_str(), &h, nullptr)) return;
  DWORD type = 0, needed = 0;
  INT slots[kBlankPageSaveSlots] = {};
  // Read into a local array and copied once the type and the exact size of 12 bytes match, so a
  // value of another shape does not reach the record in part.
  if (GetPrinterDataW(h, kBlankPageSavesValue, &type, reinterpret_cast<BYTE*>(slots), sizeof slots, &needed) ==
          ERROR_SUCCESS &&
      type == REG_BINARY && needed == sizeof slots)
    std::memcpy(pSlots, slots, sizeof slots);
  ClosePrinter(h);
}

bool StoreBlankPageSaves(const std::string& printer, const INT* pSlots) {
  // Writing printer data needs administer access, which the null defaults used for reading do not
  // ask for.
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  if (!OpenPrinterW(zv::Utf8ToUtf16(printer).c_str(), &h, &defaults)) return false;
  const DWORD rc = SetPrinterDataW(h, kBlankPageSavesValue, REG_BINARY, reinterpret_cast<const BYTE*>(pSlots),
                                   sizeof(INT) * kBlankPageSaveSlots);
  ClosePrinter(h);
  return rc == ERROR_SUCCESS;
}

// Works in steps: refuse kinds that cannot be set, turn the value or standard input into the
// cleared record, for some kinds make a read that resets the recorded error, then call Set() and
// explain a refusal. It changes the settings of the open device; making them the printer's
// defaults is the separate save action. The clearing matters throughout, because texts get their
// terminators and lists their missing values from it.
bool SetOne(FlatInterface& api, const std::string& printer, const Setting& s, const std::string& value,
            std::ostream& out, std::ostream& err) {
  if (IsIndexTabKind(s.kind)) return SetIndexTabs(api, s, value, out, err);
  INT record[kRecordSlots] = {};
  // Secrets in the record are wiped however the call ends.
  struct WipeRecord {
    // wipe is declared after record, so it is destroyed first, while the array still exists.
    INT* p;
    ~WipeRecord() { WipeSecret(p, sizeof(INT) * kRecordSlots); }
  } wipe{record};
  if (IsReadOnly(s.kind)) {
    err << "zvhost: " << s.name << " can only be read.\n";
    return false;
  }
  switch (s.kind) {
    case Kind::Secret:
    case Kind::SecretCode: {
      std::string secret;
      if (!ReadSecretLine(&secret) || secret.empty()) {
        err << "zvhost: " << s.name << " needs " << (s.kind == Kind::Secret ? "the password" : "the code")
          << " on standard input.\n";
        return false;
      }
      const bool fits = secret.size() < sizeof(record);
      if (fits) std::memcpy(record, secret.data(), secret.size());
      Wipe(secret);
      if (!fits) {
        err << "zvhost: the text for " << s.name << " is too long.\n";
        return false;
      }
      break;
    }
    case Kind::WideSecret: {
      std::string secret;
      if (!ReadSecretLine(&secret) || secret.empty()) {
        err << "zvhost: " << s.name << " needs the password on standard input.\n";
        return false;
      }
      std::u16string wide = zv::Utf8ToUtf16(secret);
      Wipe(secret);
      // The added unit is the terminator: 511 units need (511 + 1) * 2 = 1024 bytes and just fit.
      const bool fits = (wide.size() + 1) * 2 <= sizeof(record);
      if (fits) std::memcpy(record, wide.data(), wide.size() * 2);
      WipeSecret(wide.data(), wide.size() * 2);
      if (!fits) {
        err << "zvhost: the text for " << s.name << " is too long.\n";
        return false;
      }
      break;
    }
    case Kind::Login: {
      if (value.rfind("1:", 0) == 0) {
        const std::string name = value.substr(2);
        std::string password;
        if (!ReadSecretLine(&password)) {
          err << "zvhost: user-login 1:NAME needs the password on standard input.\n";
          return false;
        }
        // mode 1, the name, its terminator, one separator byte, the password
        const bool fits = 4 + name.size() + 2 + password.size() + 1 <= sizeof(record);
        // With the name "guest" and a password of 8 characters, the name is at byte 4, its
        // terminator at 9, the separator at 10 and the password from 11, so 4 + 5 + 2 + 8 + 1 = 20
        // bytes are needed. The two gap bytes stay 0 from the cleared record.
        if (fits) {
          record[0] = 1;
          BYTE* p = reinterpret_cast<BYTE*>(record) + 4;
          std::memcpy(p, name.data(), name.size());
          std::memcpy(p + name.size() + 2, password.data(), password.size());
        }
        Wipe(password);
        if (!fits || name.empty()) {
          err << "zvhost: user-login 1:NAME needs a name and a password of at most 128 characters together.\n";
          return false;
        }
        break;
      }
      std::optional<INT> n = ParseNumber(value);
      // A bare 1 is refused because mode 1 needs the name and password that the 1:NAME form
      // supplies.
      if (!n || *n == 1) {
        err << "zvhost: " << ShownName(value) << " is not a login mode; it must be " << s.allowed << ".\n";
        return false;
      }
      record[0] = *n;
      break;
    }
    case Kind::Snmp:
      if (!ReadSnmpRecord(value, reinterpret_cast<SnmpSettingsRecord*>(record), err)) return false;
      break;
    case Kind::WideText: {
      const std::u16string wide = zv::Utf8ToUtf16(value);
      if ((wide.size() + 1) * 2 > sizeof(record)) {
        err << "zvhost: the text for " << s.name << " is too long.\n";
        return false;
      }
      std::memcpy(record, wide.data(), wide.size() * 2);
      break;
    }
    case Kind::JobStorage: {
      INT slots[3] = {};
      const size_t dash = value.rfind(",-");
      // The "-" counts just at the very end: "3,1,-" leaves "3,1" for the numbers, while "3,-1"
      // goes on after the minus and is parsed as two numbers. An ASK left out becomes 0.
      const bool bIdFromInput = dash != std::string::npos && dash + 2 == value.size();
      const std::string numbers = bIdFromInput ? value.substr(0, dash) : value;
      if (!ParseSlots(numbers, slots, 2)) {
        err << "zvhost: " << ShownName(value) << " is not MODE[,ASK[,-]].\n";
        return false;
      }
      // The mode takes bytes 0 to 3, the flag is the single byte at 4, and an ID follows from byte
      // 6 as UTF-16.
      record[0] = slots[0];
      reinterpret_cast<BYTE*>(record)[4] = slots[1] ? 1 : 0;
      if (bIdFromInput) {
        std::string id;
        if (!ReadSecretLine(&id) || id.empty()) {
          err << "zvhost: " << s.name << " needs the job ID on standard input.\n";
          return false;
        }
        std::u16string wide = zv::Utf8ToUtf16(id);
        Wipe(id);
        const bool fits = wide.size() <= 32;
        if (fits) std::memcpy(reinterpret_cast<BYTE*>(record) + 6, wide.data(), 2 * wide.size());
        WipeSecret(wide.data(), 2 * wide.size());
        if (!fits) {
          err << "zvhost: the job ID is too long; it must be at most 32 characters.\n";
          return false;
        }
      }
      break;
    }
    case Kind::CustomPaper: {
      INT width = 0, length = 0;
      if (!ParseSize(value, &width, &length)) {
        err << "zvhost: " << ShownName(value) << " is not a size WxL in tenths of a millimetre.\n";
        return false;
      }
      // The length goes before the width, the reverse of the order typed: "2100x2970" becomes 256,
      // 2970, 2100.
      record[0] = 256;
      record[1] = length;
      record[2] = width;
      break;
    }
    case Kind::Slots:
      if (!ParseSlots(value, record, s.featureId == kNupId ? 3 : kRecordSlots)) {
        err << "zvhost: " << ShownName(value) << " is not a list of numbers separated by commas"
            << (s.featureId == kNupId ? " (pages[,border,order])" : "") << ".\n";
        return false;
      }
      // The border is a switch and the order a 16-bit code.
      if (s.featureId == kNupId && (record[1] < 0 || record[1] > 1 || record[2] < 0 || record[2] > 0xFFFF)) {
        err << "zvhost: " << ShownName(value) << " is not pages[,border,order]: the border is 0 or 1, the order "
            << "0 to 65535.\n";
        return false;
      }
      break;
    case Kind::Gutter: {
      float fLong = 0, fShort = 0;
      INT nSwitch = 0;
      if (!ParseGutter(value, &fLong, &fShort, &nSwitch)) {
        err << "zvhost: " << ShownName(value) << " is not LONG,SHORT,SWITCH (inches, switch 0 or 1).\n";
        return false;
      }
      // The bits of the floats are stored; a plain assignment to an INT slot would cut 0.25 to 0.
      std::memcpy(&record[0], &fLong, 4);
      std::memcpy(&record[1], &fShort, 4);
      record[2] = nSwitch;
      break;
    }
    case Kind::PdlOptions: {
      INT switches[3] = {};
      // ParseSlots alone would accept fewer values and leave the rest 0, so the commas are counted
      // to make sure that the three switches are spelled out.
      const bool three = std::count(value.begin(), value.end(), ',') == 2;
      if (!three || !ParseSlots(value, switches, 3) ||
          std::any_of(std::begin(switches), std::end(switches), [](INT v) { return v != 0 && v != 1; })) {
        err << "zvhost: " << ShownName(value) << " is not A,B,C (three switches 0 or 1).\n";
        return false;
      }
      std::string why;
      if (!PdlOptionsRecord(api, record, &why)) {
        err << "zvhost: cannot read the language of the printer (" << why << ").\n";
        return false;
      }
      std::copy(std::begin(switches), std::end(switches), record + 2);
      break;
    }
    case Kind::Selection:
      if (!ParseSelection(value, record)) {
        err << "zvhost: " << ShownName(value) << " is not off or NUMBER,NAME[,TEXT[,SECOND]] (SECOND 0 or 1).\n";
        return false;
      }
      break;
    case Kind::Inserts:
      if (!ParseInserts(value, record)) {
        err << "zvhost: " << ShownName(value) << " is not FLAGS,PAGE...,FORM,VALUE (or 0).\n";
        return false;
      }
      break;
    case Kind::Chapters:
      if (!ParseChapters(value, record)) {
        err << "zvhost: " << ShownName(value) << " is not a list of up to 100 pages (or 0).\n";
        return false;
      }
      break;
    case Kind::NarrowText:
      if (value.size() >= sizeof(record)) {
        err << "zvhost: the text for " << s.name << " is too long.\n";
        return false;
      }
      std::memcpy(record, value.data(), value.size());
      break;
    default: {
      // Number and Paper come through here and fill slot 0 alone. The range is left to Set(),
      // whose refusal is explained from s.allowed.
      std::optional<INT> n = ParseNumber(value);
      if (!n) {
        err << "zvhost: " << ShownName(value) << " is not a number.\n";
        return false;
      }
      record[0] = *n;
      break;
    }
  }
  // A read of the setting first records success: an accessor that refuses
  // without recording a code of its own then leaves 0, not an older code.
  if (s.kind == Kind::Number || s.kind == Kind::Slots || s.kind == Kind::Inserts || s.kind == Kind::Chapters) {
    INT current[kRecordSlots] = {};
    // current is a separate array, because reading into record would overwrite the value about to
    // be set.
    api.Get(s.featureId, current);
  } else if (s.kind == Kind::Selection) {
    INT emf[kRecordSlots] = {};
    api.Get(kEmfSpoolingId, emf);
  }
  // Put into slots 1 to 3 before Set(), since switching a method off restores from them; with
  // nothing stored yet they are zeros.
  if (s.featureId == kBlankPageSaveFeature) LoadBlankPageSaves(printer, record + 1);
  if (!api.Set(s.featureId, record)) {
    // The tests below go from the special to the general. The one for secrets stands before the
    // one that quotes the value, so a refused value that may carry a secret is not printed.
    const INT code = api.LastError();
    if (s.kind == Kind::Selection && code == 0)
      err << "zvhost: " << s.name << " refused: " << kNoSelectionBlock << ", or the name or text is too long.\n";
    else if ((s.featureId == 3105 || s.featureId == 3131) && code == 0)
      err << "zvhost: " << s.name << " refused: the text is not the administrator password set now.\n";
    else if (code == 101)
      err << "zvhost: " << s.name << " refused: the administrator settings are locked (set admin-unlock first).\n";
    else if (code == 103)
      err << "zvhost: " << s.name << " refused: the setting is locked in the user interface (" << CodeText(code)
          << ").\n";
    else if (IsSecret(s.kind) || s.kind == Kind::JobStorage)
      // The value may carry a secret: it is not shown.
      err << "zvhost: " << s.name << " refused: it must be " << s.allowed << " (" << CodeText(code) << ").\n";
    else if (code == 8 || code == 0)
      // The API's own code, or none when it recorded none.
      err << "zvhost: " << s.name << " refused: " << ShownName(value) << " is not allowed; it must be " << s.allowed
          << (code != 0 ? " (" + CodeText(code) + ")" : std::string()) << ".\n";
    else
      err << "zvhost: " << s.name << " refused (" << CodeText(code) << ").\n";
    return false;
  }
  // Reached after a successful Set(), so a refusal leaves the stored slots as they were. Failing
  // to keep them gives a message but not a failed command, since the setting itself was changed.
  if (s.featureId == kBlankPageSaveFeature && !StoreBlankPageSaves(printer, record + 1))
    err << "zvhost: the raster mode to restore when " << s.name << " goes back to 0 could not be kept (error "
        << ::GetLastError() << ").\n";
  out << "Set " << s.name << ".\n";
  return true;
}

}  // namespace

// Returns false just when the driver control cannot be created; a setting that cannot be read gets
// a line saying so and the listing goes on. The lines have the same form as those of the settings
// command, as both come from ReadOne.
bool ListDevModeSettings(HANDLE hPrinter, DEVMODEW* pDevMode, std::ostream& out) {
  FlatInterface api;
  if (!api.OpenDevMode(hPrinter, pDevMode)) return false;
  for (const Setting& s : Settings()) {
    if (IsSetOnly(s.kind)) continue;
    std::string error;
    if (!ReadOne(api, s, out, &error)) out << s.name << " = (not available: " << error << ")\n";
  }
  return true;
}

int CmdSettings(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 2) return UsageError(err, "settings needs a printer name.");
  const std::string& printer = args[1];
  // Check the command line before anything is opened.
  for (size_t i = 2; i < args.size();) {
    const std::string& verb = args[i];
    // SIZE_MAX marks an unknown verb and is dealt with first, because adding it to i in the next
    // test would wrap around.
    const size_t operands = verb == "get" ? 1 : verb == "set" ? 2 : verb == "save" ? 0 : SIZE_MAX;
    if (operands == SIZE_MAX) return UsageError(err, "unknown settings action \"" + verb + "\".");
    if (operands > 0 && i + operands >= args.size())
      return UsageError(err, verb + " needs " + (operands == 1 ? "a setting name." : "a setting name and a value."));
    // The tests below dereference FindSetting() on the strength of this one, and so does the loop
    // that carries out the actions.
    if (operands > 0 && !FindSetting(args[i + 1])) return UsageError(err, "unknown setting \"" + args[i + 1] + "\".");
    // Passwords never come from the command line, where other users see them
    // in the process list.
    if (verb == "set" && IsSecret(FindSetting(args[i + 1])->kind) && args[i + 2] != "-")
      return UsageError(err, args[i + 1] + " takes its " +
                            (FindSetting(args[i + 1])->kind == Kind::SecretCode ? "code" : "password") +
                            " from standard input, never from the command line: give \"-\".");
    if (verb == "set" && FindSetting(args[i + 1])->kind == Kind::Snmp && args[i + 2] != "v1" &&
        args[i + 2].rfind("v3:", 0) != 0)
      return UsageError(err, "snmp takes v1 or v3:AUTH:ENC:USER; communities and passwords come from standard input.");
    // One colon belongs to 1:NAME, and a second would mean a password after the name. It follows
    // that a login name with a colon cannot be given.
    if (verb == "set" && FindSetting(args[i + 1])->kind == Kind::Login && std::count(args[i + 2].begin(), args[i + 2].end(), ':') > 1)
      return UsageError(err, "user-login takes the password from standard input, never from the command line.");
    i += 1 + operands;
  }

  // Load() must come first because Open() calls through a pointer it fills. The destructor
  // releases what was opened on the returns below.
  FlatInterface api;
  if (!api.Load(err) || !api.Open(printer, err)) return kExitFailed;
  if (args.size() == 2) {
    // Every readable setting; one the printer's model does not offer shows
    // its refusal.
    for (const Setting& s : Settings()) {
      if (IsSetOnly(s.kind)) continue;
      std::string error;
      if (!ReadOne(api, s, out, &error)) out << s.name << " = (not available: " << error << ")\n";
    }
    return kExitOk;
  }
  // The actions run in the order given on the one open device and stop at the first failure. A
  // save therefore comes too early for the sets after it, and a failed set keeps a later save from
  // running.
  for (size_t i = 2; i < args.size();) {
    const std::string& verb = args[i];
    if (verb == "get") {
      if (!GetOne(api, *FindSetting(args[i + 1]), out, err)) return kExitFailed;
      i += 2;
    } else if (verb == "set") {
      if (!SetOne(api, printer, *FindSetting(args[i + 1]), args[i + 2], out, err)) return kExitFailed;
      i += 3;
    } else {
      if (!api.Save()) {
        // Taken before LastError(), which calls into the driver library and might change the
        // thread's error.
        const DWORD system = ::GetLastError();
        const INT code = api.LastError();
        err << "zvhost: cannot save the settings of " << ShownName(printer) << " as its defaults; nothing was saved ("
            << CodeText(code);
        if (system != ERROR_SUCCESS) err << "; " << Explain(system);
        err << ").\n";
        return kExitFailed;
      }
      out << "Saved the settings of " << ShownName(printer) << " as its defaults.\n";
      i += 1;
    }
  }
  return kExitOk;
}

}  // namespace zvhost
