// `zvhost devmode`: DrvConvertDevMode of the printer's configuration file,
// called as the spooler calls it. The driver default (CDM_DRIVER_DEFAULT),
// or a DEVMODE from a file converted into an output that first holds the
// driver default (CDM_CONVERT) or converted as from an older system
// (CDM_CONVERT351). The output buffer has --size bytes (10392 by default).

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "framework/devmode_check.h"
#include "framework/private_block.h"
#include "host_text.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/winddiui.h"

namespace zvhost {
namespace {

using PFN_DrvConvertDevMode = BOOL (*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);

constexpr LONG kDefaultSize = 10392;
// The largest --size accepted, 1048576 bytes; it bounds the output buffer allocated below.
constexpr LONG kMaxSize = 1 << 20;

const char* ModeName(DWORD mode) {
  switch (mode) {
    case CDM_CONVERT: return "CDM_CONVERT";
    case CDM_CONVERT351: return "CDM_CONVERT351";
    default: return "CDM_DRIVER_DEFAULT";
  }
}

// Reads plain decimal digits only, so a sign, a blank or a suffix is refused. At most eight
// characters are taken, which keeps n at or below 99999999 and within a LONG before the range
// check: "1048576" passes, "1048577" does not. 0 is a valid size.
std::optional<LONG> ParseSize(const std::string& s) {
  if (s.empty() || s.size() > 8) return std::nullopt;
  LONG n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n > kMaxSize) return std::nullopt;
  return n;
}

// A DEVMODE file: refused, naming it, when it is shorter than its own
// dmSize + dmDriverExtra.
std::optional<std::vector<BYTE>> ReadDevModeFile(const std::string& path, std::ostream& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << "zvhost: the DEVMODE file " << ShownName(path) << " cannot be read.\n";
    return std::nullopt;
  }
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DWORD cb = 0;
  if (!IsDevModeWithinBuffer(bytes.data(), bytes.size(), DevModeCharSet::kWide, &cb)) {
    WORD dmSize = 0, dmDriverExtra = 0;
    // The two size fields are read for the message only when the file is long enough to hold them;
    // memcpy takes them from the raw bytes without treating a short file as a whole DEVMODEW.
    if (bytes.size() >= kDevModeWMinPublicSize) {
      std::memcpy(&dmSize, bytes.data() + offsetof(DEVMODEW, dmSize), sizeof dmSize);
      std::memcpy(&dmDriverExtra, bytes.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof dmDriverExtra);
      err << "zvhost: the DEVMODE file " << ShownName(path) << " holds " << bytes.size()
          << " bytes, fewer than its dmSize + dmDriverExtra (" << dmSize << " + " << dmDriverExtra
          << "); it is not converted.\n";
    } else {
      err << "zvhost: the DEVMODE file " << ShownName(path) << " holds " << bytes.size()
          << " bytes, too few for a DEVMODE's size fields; it is not converted.\n";
    }
    return std::nullopt;
  }
  // Anything in the file after the DEVMODE's own length is dropped, so the driver gets the DEVMODE
  // alone.
  bytes.resize(cb);
  return bytes;
}

// The version of pdMain in an output of cbOut bytes, 0 when it has none.
WORD MainVersion(const std::vector<BYTE>& output) {
  DWORD cb = 0;
  if (!IsDevModeWithinBuffer(output.data(), output.size(), DevModeCharSet::kWide, &cb)) return 0;
  // The walk is given a writable pointer, so it runs on a copy and the output that is later
  // written to a file stays as the driver left it.
  std::vector<BYTE> copy(output.begin(), output.begin() + cb);
  auto* dm = reinterpret_cast<DEVMODEW*>(copy.data());
  // The private blocks start dmSize bytes in; this keeps that start inside the copy.
  if (dm->dmSize > cb) return 0;
  PrivateBlockWalk rule;
  PrivateBlockWalkResult r = WalkPrivateBlocks(copy.data() + dm->dmSize, dm->dmDriverExtra, kBlockIdMain, 0, rule);
  return r.pBlock ? r.pBlock->wVersion : 0;
}

}  // namespace

// On success the caller owns the module and must release it with FreeLibrary. On each failure the
// reason is already on err, so callers only return their exit code.
HMODULE LoadConfigFile(const std::u16string& printer, const std::string& shown, std::ostream& err) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(printer.c_str(), &h, nullptr)) {
    err << "zvhost: there is no printer " << shown << ".\n";
    return nullptr;
  }
  DWORD cb = 0;
  // The first call has no buffer and only asks for the size. If it leaves cb at 0, config stays
  // empty and the driver is reported as not installed.
  GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &cb);
  std::vector<BYTE> info(cb);
  std::u16string config;
  if (cb && GetPrinterDriverW(h, nullptr, 2, info.data(), cb, &cb))
    config = zv::U16(reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pConfigFile);
  // config is a string of its own by now, so neither the handle nor the info buffer is needed for
  // the load.
  ClosePrinter(h);
  if (config.empty()) {
    err << "zvhost: the driver of " << shown << " is not installed.\n";
    return nullptr;
  }
  HMODULE m = LoadLibraryW(config.c_str());
  if (!m) {
    err << "zvhost: the printer-interface library of " << shown << " (" << zv::Utf16ToUtf8(config)
        << ") cannot be loaded: " << zv::loader::LastLoadError() << "\n";
  }
  return m;
}

// Works in stages: parse the whole command line, read the input file, load the library, convert,
// then check and report the output. Usage errors therefore come before any file or printer is
// touched, and an unusable input file is reported before the driver is loaded.
int CmdDevMode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const char* const kForm =
      "devmode needs a printer name and one of default, convert FILE, convert351 FILE, then optionally --size N"
      " and --output FILE.";
  if (args.size() < 3) return UsageError(err, kForm);
  const std::string printer = args[1];
  DWORD mode = 0;
  std::string inputFile;
  // Options start after the command, printer and mode words; the convert modes move this on by one
  // for their FILE.
  size_t i = 3;
  if (args[2] == "default") {
    mode = CDM_DRIVER_DEFAULT;
  } else if (args[2] == "convert" || args[2] == "convert351") {
    mode = args[2] == "convert" ? CDM_CONVERT : CDM_CONVERT351;
    if (args.size() < 4) return UsageError(err, args[2] + " needs a DEVMODE file.");
    inputFile = args[3];
    i = 4;
  } else {
    return UsageError(err, kForm);
  }
  LONG size = kDefaultSize;
  std::string outputFile;
  for (; i < args.size(); ++i) {
    // Checked before either branch steps to the value, so args[++i] stays in range. When an option
    // is repeated, the last value counts.
    if ((args[i] == "--size" || args[i] == "--output") && i + 1 >= args.size())
      return UsageError(err, args[i] + " needs a value.");
    if (args[i] == "--size") {
      std::optional<LONG> n = ParseSize(args[++i]);
      if (!n) return UsageError(err, "--size needs a number of bytes from 0 to " + std::to_string(kMaxSize) + ".");
      size = *n;
    } else if (args[i] == "--output") {
      outputFile = args[++i];
    } else {
      return UsageError(err, "unknown option " + ShownName(args[i]) + " for devmode.");
    }
  }

  std::vector<BYTE> input;
  if (!inputFile.empty()) {
    std::optional<std::vector<BYTE>> read = ReadDevModeFile(inputFile, err);
    if (!read) return kExitFailed;
    input = std::move(*read);
  }
  const std::u16string name = zv::Utf8ToUtf16(printer);
  HMODULE module = LoadConfigFile(name, ShownName(printer), err);
  if (!module) return kExitFailed;
  auto convert = reinterpret_cast<PFN_DrvConvertDevMode>(GetProcAddress(module, "DrvConvertDevMode"));
  if (!convert) {
    err << "zvhost: the printer-interface library of " << ShownName(printer) << " has no DrvConvertDevMode.\n";
    FreeLibrary(module);
    return kExitFailed;
  }
  // The driver function takes a non-const, zero-terminated name, hence the writable copy with its
  // own terminator.
  std::vector<WCHAR> spoolerName(name.begin(), name.end());
  spoolerName.push_back(0);
  std::vector<BYTE> output(static_cast<size_t>(size), 0);
  // With --size 0 the driver gets a null output and a count of 0, and the report line shows the
  // size it leaves in cb.
  DEVMODEW* pOut = output.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(output.data());
  if (mode == CDM_CONVERT) {
    // As the spooler fills it: the output starts as the driver default.
    LONG cbDefault = size;
    // This call gets its own count, as the driver may change it; the conversion below must still
    // start from the full buffer size. Its result is not checked, the command reports on the
    // conversion alone.
    convert(spoolerName.data(), nullptr, pOut, &cbDefault, CDM_DRIVER_DEFAULT);
  }
  LONG cb = size;
  // Cleared so that an error left by the default fill or an earlier call is not shown as the
  // conversion's.
  SetLastError(ERROR_SUCCESS);
  const BOOL ok = convert(spoolerName.data(), input.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(input.data()),
                          pOut, &cb, mode);
  // Taken before FreeLibrary, which may itself change the last error.
  const DWORD error = GetLastError();
  FreeLibrary(module);
  out << "DrvConvertDevMode(" << ModeName(mode) << ") on " << ShownName(printer) << ": " << (ok ? "TRUE" : "FALSE")
      << ", last error " << error << ", size " << cb << "\n";
  // The report line is printed for a refused conversion too; only then does the command fail.
  if (!ok) return kExitFailed;
  DWORD cbOut = 0;
  // TRUE from the driver is not enough: the sizes in the output must fit the buffer before its
  // fields are read, and cbOut then gives the length to save.
  if (!IsDevModeWithinBuffer(output.data(), output.size(), DevModeCharSet::kWide, &cbOut)) {
    err << "zvhost: the output is no DEVMODE within its " << output.size() << " bytes.\n";
    return kExitFailed;
  }
  const auto* dm = reinterpret_cast<const DEVMODEW*>(output.data());
  out << "Output: dmSize " << dm->dmSize << ", dmDriverExtra " << dm->dmDriverExtra << ", pdMain version "
      << MainVersion(output) << "\n";
  if (!outputFile.empty()) {
    std::ofstream file(outputFile, std::ios::binary | std::ios::trunc);
    // Only the DEVMODE itself is saved, cbOut bytes, not the unused rest of the buffer.
    file.write(reinterpret_cast<const char*>(output.data()), static_cast<std::streamsize>(cbOut));
    file.close();
    // The stream keeps a failure from opening, writing or closing, so this one test after close()
    // covers all three, including data flushed only at the close.
    if (!file) {
      err << "zvhost: the output file " << ShownName(outputFile) << " cannot be written.\n";
      return kExitFailed;
    }
    out << "Wrote " << cbOut << " bytes to " << ShownName(outputFile) << ".\n";
  }
  return kExitOk;
}

}  // namespace zvhost
