// `zvhost settings`: a printer's settings read, changed and saved as its
// defaults through the driver's flat settings interface, as another program
// would: the user-interface feature library is loaded from the driver folder
// and reached only through its exported functions.
#include "settings_command.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "framework/settings/flat_api.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"

#include "host_text.h"

namespace zvhost {
namespace {

using PFN_OPENBYNAME = HANDLE (*)(LPCWSTR, INT);
using PFN_ONEHANDLE = INT (*)(HANDLE);
using PFN_DATA = INT (*)(HANDLE, INT, void*);

constexpr INT kCallerVersion = 124;
constexpr INT kRecordSlots = 64;

// The settings the command knows by name.
enum class Kind { Number, Flag, Paper, CustomPaper, Text };
struct Setting {
  const char* name;
  INT featureId;
  Kind kind;
  const char* meaning;
  const char* allowed;  // the values the setting takes, for a refusal
};
constexpr Setting kSettings[] = {
    {"paper", 1, Kind::Paper, "paper size code (9 = A4, 1 = Letter, 256 = custom)",
     "a paper size code the printer's model lists"},
    {"custom-paper", 1, Kind::CustomPaper, "custom paper size WxL in tenths of a millimetre",
     "a size within the model's custom-size limits"},
    {"orientation", 4, Kind::Number, "1 portrait, 2 landscape", "1 (portrait) or 2 (landscape)"},
    {"copies", 3, Kind::Number, "copies, 1 to 999", "1 to 999"},
    {"nup", 20, Kind::Number, "pages per sheet", "1, 2, 4, 6, 9, 12, 16 or 25"},
    {"admin-lock", 3105, Kind::Text, "administrator password (set only; giving the current one removes it)",
     "a text of 1 to 32 characters"},
    {"admin-unlock", 3131, Kind::Text, "administrator password, lifting the administrator lock for this run",
     "the administrator password set now"},
    {"gui-lock", 3107, Kind::Number, "mask of the locked setting groups", "a mask of the group bits 0x02 to 0x80"},
};

// "error 8, a value is outside its allowed range or set"
std::string CodeText(INT code) {
  return "error " + std::to_string(code) + ", " + zv::flatapi::ErrorText(static_cast<DWORD>(code));
}

const Setting* FindSetting(const std::string& name) {
  for (const Setting& s : kSettings)
    if (name == s.name) return &s;
  return nullptr;
}

std::optional<INT> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(text, &used, 0);
  } catch (...) {
    return std::nullopt;
  }
  if (used != text.size() || value < INT32_MIN || value > UINT32_MAX) return std::nullopt;
  return static_cast<INT>(value);
}

// "2100x2970" as width and length.
bool ParseSize(const std::string& text, INT* pWidth, INT* pLength) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  std::optional<INT> w = ParseNumber(text.substr(0, x));
  std::optional<INT> l = ParseNumber(text.substr(x + 1));
  if (!w || !l || *w < 1 || *l < 1 || *w > 0xFFFF || *l > 0xFFFF) return false;
  *pWidth = *w;
  *pLength = *l;
  return true;
}

class FlatInterface {
 public:
  // The library stays loaded for the life of the process, as in any program
  // that uses the interface: what it keeps for the process (its table of
  // open objects) stays reachable.
  ~FlatInterface() {
    if (device_) close_(device_);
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
    if (!open_ || !close_ || !set_ || !get_ || !save_ || !lastError_) {
      err << "zvhost: " << zv::Utf16ToUtf8(path) << " lacks the flat settings interface.\n";
      return false;
    }
    return true;
  }
  bool Open(const std::string& printer, std::ostream& err) {
    device_ = open_(zv::Utf8ToUtf16(printer).c_str(), kCallerVersion);
    if (!device_) err << "zvhost: cannot open the settings of " << ShownName(printer) << ".\n";
    return device_ != nullptr;
  }
  INT Set(INT id, INT* record) { return set_(device_, id, record); }
  INT Get(INT id, INT* record) { return get_(device_, id, record); }
  INT Save() { return save_(device_); }
  INT LastError() { return lastError_(device_); }

 private:
  HMODULE module_ = nullptr;
  HANDLE device_ = nullptr;
  PFN_OPENBYNAME open_ = nullptr;
  PFN_ONEHANDLE close_ = nullptr;
  PFN_DATA set_ = nullptr;
  PFN_DATA get_ = nullptr;
  PFN_ONEHANDLE save_ = nullptr;
  PFN_ONEHANDLE lastError_ = nullptr;
};

int Usage(std::ostream& err, const std::string& message) {
  err << "zvhost: " << message << "\nTry 'zvhost --help'.\n";
  return kExitUsage;
}

bool GetOne(FlatInterface& api, const Setting& s, std::ostream& out, std::ostream& err) {
  if (s.kind == Kind::Text) {
    err << "zvhost: " << s.name << " can only be set.\n";
    return false;
  }
  INT record[kRecordSlots] = {};
  if (!api.Get(s.featureId, record)) {
    err << "zvhost: cannot read " << s.name << " (" << CodeText(api.LastError()) << ").\n";
    return false;
  }
  out << s.name << " = ";
  if (s.kind == Kind::CustomPaper) {
    if (record[0] == 256)
      out << record[2] << "x" << record[1];
    else
      out << "none (paper " << record[0] << ")";
  } else {
    out << record[0];
  }
  out << "\n";
  return true;
}

bool SetOne(FlatInterface& api, const Setting& s, const std::string& value, std::ostream& out, std::ostream& err) {
  INT record[kRecordSlots] = {};
  switch (s.kind) {
    case Kind::CustomPaper: {
      INT width = 0, length = 0;
      if (!ParseSize(value, &width, &length)) {
        err << "zvhost: " << ShownName(value) << " is not a size WxL in tenths of a millimetre.\n";
        return false;
      }
      record[0] = 256;
      record[1] = length;
      record[2] = width;
      break;
    }
    case Kind::Text:
      if (value.size() >= sizeof(record)) {
        err << "zvhost: the text for " << s.name << " is too long.\n";
        return false;
      }
      std::memcpy(record, value.data(), value.size());
      break;
    default: {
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
  if (s.kind == Kind::Number) {
    INT current[kRecordSlots] = {};
    api.Get(s.featureId, current);
  }
  if (!api.Set(s.featureId, record)) {
    const INT code = api.LastError();
    if (s.kind == Kind::Text && code == 0)
      err << "zvhost: " << s.name << " refused: the text is not the administrator password set now.\n";
    else if (code == 101)
      err << "zvhost: " << s.name << " refused: the administrator settings are locked (set admin-unlock first).\n";
    else if (code == 103)
      err << "zvhost: " << s.name << " refused: the setting is locked in the user interface (" << CodeText(code)
          << ").\n";
    else if (code == 8 || code == 0)
      err << "zvhost: " << s.name << " refused: " << ShownName(value) << " is not allowed; it must be " << s.allowed << " ("
          << CodeText(8) << ").\n";
    else
      err << "zvhost: " << s.name << " refused (" << CodeText(code) << ").\n";
    return false;
  }
  out << "Set " << s.name << ".\n";
  return true;
}

}  // namespace

int CmdSettings(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 2) return Usage(err, "settings needs a printer name.");
  const std::string& printer = args[1];
  // Check the command line before anything is opened.
  for (size_t i = 2; i < args.size();) {
    const std::string& verb = args[i];
    const size_t operands = verb == "get" ? 1 : verb == "set" ? 2 : verb == "save" ? 0 : SIZE_MAX;
    if (operands == SIZE_MAX) return Usage(err, "unknown settings action \"" + verb + "\".");
    if (operands > 0 && i + operands >= args.size())
      return Usage(err, verb + " needs " + (operands == 1 ? "a setting name." : "a setting name and a value."));
    if (operands > 0 && !FindSetting(args[i + 1])) return Usage(err, "unknown setting \"" + args[i + 1] + "\".");
    i += 1 + operands;
  }

  FlatInterface api;
  if (!api.Load(err) || !api.Open(printer, err)) return kExitFailed;
  if (args.size() == 2) {
    for (const Setting& s : kSettings)
      if (s.kind != Kind::Text && !GetOne(api, s, out, err)) return kExitFailed;
    return kExitOk;
  }
  for (size_t i = 2; i < args.size();) {
    const std::string& verb = args[i];
    if (verb == "get") {
      if (!GetOne(api, *FindSetting(args[i + 1]), out, err)) return kExitFailed;
      i += 2;
    } else if (verb == "set") {
      if (!SetOne(api, *FindSetting(args[i + 1]), args[i + 2], out, err)) return kExitFailed;
      i += 3;
    } else {
      if (!api.Save()) {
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
