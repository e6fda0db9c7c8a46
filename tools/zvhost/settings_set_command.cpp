// `zvhost settings-set`: a printer's settings sets through the printer-data
// object: save its driver values as a set, restore them, load a set's
// DEVMODE as the printer's defaults, delete a set, copy the printer's
// default DEVMODE into a set and export a set as a text file.
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "framework/printer_data.h"
#include "host_text.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace zvhost {
namespace {

struct SetOptions {
  bool bPrefixed = false;
  std::string file;
  DWORD dwNumber = 0;
  std::string text;
};

// The options after the set name; false with the refusal in *pWhy.
bool ParseOptions(const std::vector<std::string>& args, size_t from, SetOptions* pOptions, std::string* pWhy) {
  for (size_t i = from; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--prefixed") {
      pOptions->bPrefixed = true;
      continue;
    }
    if ((a == "--file" || a == "--number" || a == "--text") && i + 1 < args.size()) {
      const std::string& v = args[++i];
      if (a == "--file") {
        pOptions->file = v;
      } else if (a == "--text") {
        pOptions->text = v;
      } else {
        char* end = nullptr;
        const unsigned long n = std::strtoul(v.c_str(), &end, 10);
        if (v.empty() || *end || v[0] == '-' || n > 0xFFFFFFFFul) {
          *pWhy = "--number needs a number from 0 to 4294967295.";
          return false;
        }
        pOptions->dwNumber = static_cast<DWORD>(n);
      }
      continue;
    }
    *pWhy = "settings-set does not know " + ShownName(a) + ".";
    return false;
  }
  return true;
}

// Texts handed to the single-byte interface: in the system code page.
std::string Narrow(const std::string& utf8) { return zv::U16ToMultiByte(CP_ACP, zv::Utf8ToUtf16(utf8)); }

}  // namespace

int CmdSettingsSet(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 4)
    return UsageError(err, "settings-set needs a printer, an action (save, restore, load, delete, copy-default, "
                           "export) and a set name.");
  const std::string& printer = args[1];
  const std::string& action = args[2];
  const std::string name = Narrow(args[3]);
  SetOptions options;
  std::string why;
  if (!ParseOptions(args, 4, &options, &why)) return UsageError(err, why);
  if (action == "export" && options.file.empty()) return UsageError(err, "settings-set ... export needs --file.");
  if (action != "export" && (!options.file.empty() || !options.text.empty()))
    return UsageError(err, "--file and --text belong to export.");
  if (name.empty()) return UsageError(err, "settings-set needs a set name.");

  const std::u16string wide = zv::Utf8ToUtf16(printer);
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(wide.c_str(), &h, &all)) {
    err << "zvhost: cannot open " << ShownName(printer) << ".\n";
    return kExitFailed;
  }
  struct Closer {
    HANDLE h;
    ~Closer() { ClosePrinter(h); }
  } closer{h};
  CPrinterData pd;
  if (!pd.Setup(h, wide.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false)) {
    err << "zvhost: the printer data of " << ShownName(printer) << " cannot be read.\n";
    return kExitFailed;
  }
  const std::string shownSet = EscapedText(args[3]);
  bool ok = false;
  if (action == "save") {
    // The prefixed form is given its whole prefix.
    const std::string prefix = options.bPrefixed ? "_" + name + "_" : name;
    ok = pd.SaveSettingsValues(HKEY_LOCAL_MACHINE, prefix.c_str(), options.bPrefixed);
  } else if (action == "restore") {
    ok = pd.RestoreSettingsValues(HKEY_LOCAL_MACHINE, name.c_str(), options.bPrefixed);
  } else if (action == "delete") {
    ok = pd.DeleteSavedSettings(HKEY_LOCAL_MACHINE, name.c_str(), options.bPrefixed);
  } else if (action == "copy-default") {
    if (options.bPrefixed) return UsageError(err, "copy-default writes the sub-key form only.");
    ok = pd.CopyDevModeToProfileData(HKEY_LOCAL_MACHINE, name.c_str());
  } else if (action == "export") {
    if (options.bPrefixed) return UsageError(err, "export writes the sub-key form only.");
    ok = pd.ExportSettingsToFile(HKEY_LOCAL_MACHINE, name.c_str(), options.dwNumber, Narrow(options.text).c_str(),
                                 Narrow(options.file).c_str());
  } else if (action == "load") {
    const std::vector<BYTE> current = DefaultDevMode(wide);
    if (current.empty() || !pd.LoadModelData() ||
        !pd.SetCurrentDevMode(reinterpret_cast<const DEVMODEW*>(current.data()))) {
      err << "zvhost: the printer's default settings could not be read.\n";
      return kExitFailed;
    }
    ok = pd.LoadSettingsDevMode(HKEY_LOCAL_MACHINE, name.c_str(), options.bPrefixed);
    if (ok && !StoreDefaultDevMode(h, pd.GetDevModeW())) {
      err << "zvhost: the set's settings could not be saved as the defaults of " << ShownName(printer) << ".\n";
      return kExitFailed;
    }
  } else {
    return UsageError(err, "settings-set knows save, restore, load, delete, copy-default and export, not " +
                               ShownName(action) + ".");
  }
  if (!ok) {
    err << "zvhost: " << action << " of settings set " << shownSet << " failed.\n";
    return kExitFailed;
  }
  out << "Settings set " << shownSet << ": " << action << " done.\n";
  return kExitOk;
}

}  // namespace zvhost
