// `zvhost capabilities`: every capability index the driver answers (or the
// ones named) through the spooler's DeviceCapabilitiesW.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "host_text.h"
#include "platform/devcaps.h"
#include "platform/errors.h"
#include "platform/strings.h"

namespace zvhost {
namespace {

// How the entries of a list answer are laid out in the buffer.
enum class Layout { kNone, kWord, kDword, kPoint, kName24, kName32, kName64 };

// One row of the capability table: the number passed to the driver, the spelling shown and
// accepted on the command line, and how a list answer is decoded.
struct Index {
  WORD index;
  const char* name;
  Layout layout;
};

// Lies outside the run of standard DC_ numbers, so it is defined here and listed in the table by
// hand.
constexpr WORD kDcZvOutBins = 1001;

// Row order is the output order when no index is named. Names must be upper case, because
// FindIndex compares them with upper-cased input. Layout::kNone means the return value is the
// whole answer and no buffer is requested; a wrong layout would missize the buffer. The range
// quoted in CmdCapabilities' error message has to follow this table.
constexpr Index kIndexes[] = {
    {DC_FIELDS, "DC_FIELDS", Layout::kNone},
    {DC_PAPERS, "DC_PAPERS", Layout::kWord},
    {DC_PAPERSIZE, "DC_PAPERSIZE", Layout::kPoint},
    {DC_MINEXTENT, "DC_MINEXTENT", Layout::kNone},
    {DC_MAXEXTENT, "DC_MAXEXTENT", Layout::kNone},
    {DC_BINS, "DC_BINS", Layout::kWord},
    {DC_DUPLEX, "DC_DUPLEX", Layout::kNone},
    {DC_SIZE, "DC_SIZE", Layout::kNone},
    {DC_EXTRA, "DC_EXTRA", Layout::kNone},
    {DC_VERSION, "DC_VERSION", Layout::kNone},
    {DC_DRIVER, "DC_DRIVER", Layout::kNone},
    {DC_BINNAMES, "DC_BINNAMES", Layout::kName24},
    {DC_ENUMRESOLUTIONS, "DC_ENUMRESOLUTIONS", Layout::kPoint},
    {DC_FILEDEPENDENCIES, "DC_FILEDEPENDENCIES", Layout::kName64},
    {DC_TRUETYPE, "DC_TRUETYPE", Layout::kNone},
    {DC_PAPERNAMES, "DC_PAPERNAMES", Layout::kName64},
    {DC_ORIENTATION, "DC_ORIENTATION", Layout::kNone},
    {DC_COPIES, "DC_COPIES", Layout::kNone},
    {DC_BINADJUST, "DC_BINADJUST", Layout::kNone},
    {DC_EMF_COMPLIANT, "DC_EMF_COMPLIANT", Layout::kNone},
    {DC_DATATYPE_PRODUCED, "DC_DATATYPE_PRODUCED", Layout::kNone},
    {DC_COLLATE, "DC_COLLATE", Layout::kNone},
    {DC_MANUFACTURER, "DC_MANUFACTURER", Layout::kNone},
    {DC_MODEL, "DC_MODEL", Layout::kNone},
    {DC_PERSONALITY, "DC_PERSONALITY", Layout::kName32},
    {DC_PRINTRATE, "DC_PRINTRATE", Layout::kNone},
    {DC_PRINTRATEUNIT, "DC_PRINTRATEUNIT", Layout::kNone},
    {DC_PRINTERMEM, "DC_PRINTERMEM", Layout::kNone},
    {DC_MEDIAREADY, "DC_MEDIAREADY", Layout::kName64},
    {DC_STAPLE, "DC_STAPLE", Layout::kNone},
    {DC_PRINTRATEPPM, "DC_PRINTRATEPPM", Layout::kNone},
    {DC_COLORDEVICE, "DC_COLORDEVICE", Layout::kNone},
    {DC_NUP, "DC_NUP", Layout::kDword},
    {DC_MEDIATYPENAMES, "DC_MEDIATYPENAMES", Layout::kName64},
    {DC_MEDIATYPES, "DC_MEDIATYPES", Layout::kDword},
    {kDcZvOutBins, "DC_ZV_OUTBINS", Layout::kWord},
};

// Size of one list entry in bytes; names count UTF-16 units of two bytes, so kName64 takes 128.
// Zero tells ShowIndex that there is no list to fetch.
size_t EntryBytes(Layout layout) {
  switch (layout) {
    case Layout::kWord: return 2;
    case Layout::kDword: return 4;
    case Layout::kPoint: return 8;
    case Layout::kName24: return 24 * 2;
    case Layout::kName32: return 32 * 2;
    case Layout::kName64: return 64 * 2;
    case Layout::kNone: return 0;
  }
  return 0;
}

// An index given by its number or its name (any letter case).
const Index* FindIndex(const std::string& text) {
  // The unsigned char parameter matters: std::toupper is undefined for negative char values, which
  // non-ASCII input can produce.
  std::string upper = text;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  // The empty check is needed because all_of is true for an empty range and stoul would throw.
  // Five digits cover every WORD and keep stoul from overflowing.
  const bool bNumber = !text.empty() && text.size() <= 5 &&
                       std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
  for (const Index& i : kIndexes) {
    // The number is compared unnarrowed, so 65569 does not wrap round to 33, while "033" does
    // match 33.
    if (bNumber ? std::stoul(text) == i.index : upper == i.name) return &i;
  }
  return nullptr;
}

// pEntry must have EntryBytes(layout) readable bytes. Values are copied out with memcpy, so the
// entry needs no particular alignment.
std::string EntryText(const BYTE* pEntry, Layout layout) {
  switch (layout) {
    case Layout::kWord: {
      WORD w = 0;
      std::memcpy(&w, pEntry, sizeof(w));
      return std::to_string(w);
    }
    case Layout::kDword: {
      DWORD d = 0;
      std::memcpy(&d, pEntry, sizeof(d));
      return std::to_string(d);
    }
    case Layout::kPoint: {
      LONG xy[2] = {};
      std::memcpy(xy, pEntry, sizeof(xy));
      return std::to_string(xy[0]) + " x " + std::to_string(xy[1]);
    }
    // Names are fixed-width fields, terminated only when shorter than the field. "Tray 1" in a
    // 24-unit field is cut at 6; a full field has no terminator, find gives npos, and min keeps
    // all 24.
    default: {
      const size_t cch = EntryBytes(layout) / 2;
      std::u16string text(cch, u'\0');
      std::memcpy(text.data(), pEntry, cch * 2);
      text.resize(std::min(text.find(u'\0'), cch));
      return ShownName(zv::Utf16ToUtf8(text));
    }
  }
}

// One index: its line, then the entries of a list answer.
void ShowIndex(const std::u16string& printer, const Index& i, std::ostream& out) {
  // With no output buffer the driver returns the value itself or, for a list, its number of
  // entries.
  const int answer = DeviceCapabilitiesW(printer.c_str(), nullptr, i.index, nullptr, nullptr);
  out << i.index << " " << i.name << " " << answer << "\n";
  const size_t cbEntry = EntryBytes(i.layout);
  if (answer <= 0 || cbEntry == 0) return;
  // Ten paper names need 10 * 128 = 1280 bytes. The cast widens the count before the
  // multiplication.
  std::vector<BYTE> buffer(static_cast<size_t>(answer) * cbEntry, 0);
  const int filled =
      DeviceCapabilitiesW(printer.c_str(), nullptr, i.index, reinterpret_cast<LPWSTR>(buffer.data()), nullptr);
  if (filled < 0) {
    out << "  (the list could not be read: " << Explain(GetLastError()) << ")\n";
    return;
  }
  // The second answer may differ from the first. If 10 entries were announced and 12 come back,
  // only the 10 that fit the buffer are read; if 8 come back, only 8 are shown.
  const size_t count = std::min(static_cast<size_t>(filled), static_cast<size_t>(answer));
  for (size_t k = 0; k < count; ++k) out << "  " << EntryText(buffer.data() + k * cbEntry, i.layout) << "\n";
}

}  // namespace

// args[1] is the printer and the capability indexes start at args[2].
int CmdCapabilities(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 2) {
    return UsageError(err, "capabilities needs a printer name, and optionally capability indexes.");
  }
  std::vector<const Index*> chosen;
  // All indexes are resolved before anything is printed, so one wrong word leaves no partial
  // listing. Order and duplicates are kept as given.
  for (size_t a = 2; a < args.size(); ++a) {
    const Index* pIndex = FindIndex(args[a]);
    if (!pIndex) {
      err << "zvhost: " << ShownName(args[a])
          << " is no capability index (a number of 1 to 35 or 1001, or a name such as DC_PAPERS).\n";
      return kExitFailed;
    }
    chosen.push_back(pIndex);
  }
  if (!IsInstalledPrinter(args[1])) {
    err << "zvhost: " << NotInstalled(args[1]) << ".\n";
    return kExitFailed;
  }
  // The pointers refer to the static table and stay valid for the whole run.
  if (chosen.empty())
    for (const Index& i : kIndexes) chosen.push_back(&i);
  const std::u16string printer = zv::Utf8ToUtf16(args[1]);
  for (const Index* pIndex : chosen) ShowIndex(printer, *pIndex, out);
  // An answer of -1 or an unreadable list is part of the report and does not change the exit code.
  return kExitOk;
}

}  // namespace zvhost
