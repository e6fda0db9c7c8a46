// `zvhost modules`, `add-module` and `remove-module`: the module records of
// a printer, and modules (plug-ins among them) installed and removed through
// their own install and remove commands, as the driver's module manager
// runs them.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "framework/module_exports.h"
#include "framework/module_mgr_impl.h"
#include "framework/module_record.h"
#include "host_text.h"
#include "platform/errors.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace zvhost {
namespace {

// Lists, installs and removes a printer's module records, with CModuleMgr doing the work on the
// records. Each command first passes its arguments through NeedPrinter, so a manager is only
// created for an installed printer. Adding has a fixed order: read the driver's file list,
// register it again with the module in it, copy the file, and only then run the install command.
// Adding and removing both end by asking the module for its state, but the exit code comes from
// the install or remove status alone.
constexpr const char* kStems[] = {kModuleStemFeatureSet, kModuleStemPdl, kModuleStemRender};
// Upper bound on the record numbers tried for each stem, so the listing ends even if every lookup
// succeeds.
constexpr DWORD kMaxRecords = 64;

std::string StatusText(DWORD s) {
  switch (s) {
    case kModuleStatusOk: return "0 (done)";
    case kModuleStatusNotUsable: return "2 (the module cannot be loaded or used)";
    case kModuleStatusNoPrinter: return "8 (the printer cannot be opened)";
    case kModuleStatusPdlNotSupported: return "9 (the model does not list the module's printer language)";
    case kModuleStatusUnknownCommand: return "10 (the module does not know the command)";
    case kModuleStatusNoRecord: return "11 (no record names the module)";
    case kModuleStatusFailed: return "65535 (nothing was done)";
    default: return std::to_string(s);
  }
}

std::string StateText(DWORD s) {
  switch (s) {
    case kModuleStateActive: return "901 (active)";
    case kModuleStateInactive: return "902 (inactive)";
    case kModuleStateNotInstalled: return "903 (not installed)";
    default: return std::to_string(s);
  }
}

std::string Version(ULONGLONG v) {
  return std::to_string((v >> 48) & 0xFFFF) + "." + std::to_string((v >> 32) & 0xFFFF) + "." +
         std::to_string((v >> 16) & 0xFFFF) + "." + std::to_string(v & 0xFFFF);
}

// The printer's driver: name, main files and dependent file names.
struct DriverFiles {
  std::u16string name, driverPath, dataFile, configFile, helpFile;
  std::vector<std::u16string> dependents;
};

// Cuts after the last slash of either kind: in "C:\drv\a.dll" the last one is at index 6, so
// "a.dll" remains. A null path gives an empty name, and a name without a slash comes back whole.
std::u16string FileNameOf(const char16_t* path) {
  if (!path) return {};
  std::u16string p = path;
  const size_t at = p.find_last_of(u"\\/");
  return at == std::u16string::npos ? p : p.substr(at + 1);
}

bool ReadDriverFiles(const std::string& printer, DriverFiles* pFiles, std::ostream& err) {
  HANDLE h = nullptr;
  const std::u16string name = zv::Utf8ToUtf16(printer);
  if (!OpenPrinterW(name.c_str(), &h, nullptr)) {
    err << "zvhost: cannot open the printer " << ShownName(printer) << ": " << Explain(GetLastError()) << "\n";
    return false;
  }
  DWORD cb = 0;
  // The first call passes no buffer and only asks for the needed size. If cb stays 0, the size
  // test below fails and the second call is skipped.
  GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &cb);
  std::vector<BYTE> buf(cb ? cb : 1);
  const bool ok = cb >= sizeof(DRIVER_INFO_3W) && GetPrinterDriverW(h, nullptr, 3, buf.data(), cb, &cb);
  // Saved before ClosePrinter, which may overwrite the thread's last error.
  const DWORD error = GetLastError();
  ClosePrinter(h);
  if (!ok) {
    err << "zvhost: the printer's driver cannot be read: " << Explain(error) << "\n";
    return false;
  }
  // The structure's string pointers lead into buf, so everything is copied into pFiles before buf
  // goes out of scope.
  const auto* p = reinterpret_cast<const DRIVER_INFO_3W*>(buf.data());
  pFiles->name = p->pName ? p->pName : u"";
  pFiles->driverPath = FileNameOf(p->pDriverPath);
  pFiles->dataFile = FileNameOf(p->pDataFile);
  pFiles->configFile = FileNameOf(p->pConfigFile);
  pFiles->helpFile = FileNameOf(p->pHelpFile);
  // The list is a run of zero-terminated names closed by an empty one. For "a.dll", "b.dll" the
  // step is 5 + 1 = 6 units, and the empty name after the second stops the loop; a null list adds
  // nothing.
  for (const char16_t* d = p->pDependentFiles; d && *d; d += std::char_traits<char16_t>::length(d) + 1)
    pFiles->dependents.push_back(FileNameOf(d));
  return true;
}

// Folds only a to z, by subtracting 32 ('a' 97 becomes 'A' 65); other letters must match exactly.
bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The count n includes the command name in args[0], so a command with one operand passes 2.
// Callers return on any non-zero result, so going on relies on kExitOk being 0.
int NeedPrinter(const std::vector<std::string>& args, size_t n, const char* what, std::ostream& err) {
  if (args.size() != n) {
    return UsageError(err, args[0] + " needs " + what + ".");
  }
  if (!IsInstalledPrinter(args[1])) {
    err << "zvhost: " << NotInstalled(args[1]) << ".\n";
    return kExitFailed;
  }
  return kExitOk;
}

// The state the module's query command reports.
void ShowState(CModuleMgr& mgr, const std::u16string& file, std::ostream& out) {
  ModuleAttributes a{};
  const DWORD s = mgr.GetModuleAttr(file.c_str(), &a);
  if (s == kModuleStatusOk)
    out << "State: " << StateText(a.dwState) << "\n";
  else
    out << "State: not known (query status " << StatusText(s) << ")\n";
}

}  // namespace

int CmdModules(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (int rc = NeedPrinter(args, 2, "a printer name", err)) return rc;
  CModuleMgr mgr(zv::Utf8ToUtf16(args[1]).c_str());
  out << "Module records of " << ShownName(args[1]) << ":\n";
  int n = 0;
  for (const char* stem : kStems) {
    for (DWORD i = 1; i <= kMaxRecords; ++i) {
      char name[kModuleValueNameSize];
      std::snprintf(name, sizeof(name), "%s%u", stem, static_cast<unsigned>(i));
      ModuleRecord r{};
      // Numbers start at 1, and the first one without a record ends the listing for this stem; the
      // next stem starts again at 1.
      if (!mgr.GetModuleRegistryEntry(name, &r)) break;
      // One byte longer than the record's field and zeroed, so a name that fills the field is
      // still terminated.
      char file[sizeof(r.szModuleFile) + 1] = {};
      std::memcpy(file, r.szModuleFile, sizeof(r.szModuleFile));
      out << "  " << name << ": " << ShownName(file) << ", kind " << r.dwKind << ", "
          << ((r.dwFlags & kModuleFlagActive) ? "active" : "inactive")
          << ((r.dwFlags & kModuleFlagStandard) ? ", standard" : "") << ", version " << Version(r.ullFileVersion)
          << "\n";
      ++n;
    }
  }
  if (n == 0) out << "  (none)\n";
  return kExitOk;
}

int CmdAddModule(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (int rc = NeedPrinter(args, 3, "a printer name and a module file", err)) return rc;
  const std::filesystem::path file(args[2]);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    err << "zvhost: the module file " << ShownName(args[2]) << " does not exist.\n";
    return kExitFailed;
  }
  const std::u16string fileName = file.filename().u16string();
  // Tested before the driver is changed. The >= keeps one place for the terminator: a name as long
  // as the field is refused, one shorter passes.
  if (fileName.size() >= sizeof(ModuleRecord::szModuleFile)) {
    err << "zvhost: a module file name has at most " << sizeof(ModuleRecord::szModuleFile) - 1 << " characters.\n";
    return kExitFailed;
  }
  DriverFiles d;
  if (!ReadDriverFiles(args[1], &d, err)) return kExitFailed;
  bool bListed = false;
  // A module already listed, in whatever ASCII case, is not added twice, yet its file is still
  // copied again below, so a rebuilt module replaces the earlier copy.
  for (const std::u16string& f : d.dependents) bListed = bListed || EqualNoCase(f, fileName);
  if (!bListed) d.dependents.push_back(fileName);
  // The driver is registered with its existing main files and the whole dependent list, not just
  // the new name. The copy runs only if that succeeded, so GetLastError belongs to the step that
  // failed.
  if (!zv::spooler::AddPrinterDriver(d.name, d.driverPath, d.dataFile, d.configFile, d.dependents, d.helpFile) ||
      !zv::spooler::InstallDriverFiles(d.name, {file})) {
    err << "zvhost: cannot copy the module into the driver folder: " << Explain(GetLastError()) << "\n";
    return kExitFailed;
  }
  out << "Copied " << ShownName(zv::Utf16ToUtf8(fileName)) << " into the driver folder"
      << (bListed ? "" : " and listed it among the driver's files") << ".\n";
  CModuleMgr mgr(zv::Utf8ToUtf16(args[1]).c_str());
  const DWORD s = mgr.AddModule(fileName.c_str(), 0);
  out << "Install command (601): status " << StatusText(s) << "\n";
  ShowState(mgr, fileName, out);
  // A failed install command leaves the copied file and the list entry in place; nothing here
  // takes them back.
  return s == kModuleStatusOk ? kExitOk : kExitFailed;
}

int CmdRemoveModule(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (int rc = NeedPrinter(args, 3, "a printer name and a module file name", err)) return rc;
  // Only the name part counts, so a full path works too and the file need not exist there. The
  // driver's file list is not edited here.
  const std::u16string fileName = std::filesystem::path(args[2]).filename().u16string();
  CModuleMgr mgr(zv::Utf8ToUtf16(args[1]).c_str());
  const DWORD s = mgr.RemoveModule(fileName.c_str(), 0);
  out << "Remove command (602): status " << StatusText(s) << "\n";
  ShowState(mgr, fileName, out);
  return s == kModuleStatusOk ? kExitOk : kExitFailed;
}

}  // namespace zvhost
