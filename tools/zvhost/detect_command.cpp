// `zvhost detect`: the universal driver's device detections run on one
// printer as its auto-configuration runs them.
#include "commands.h"

#include <ostream>
#include <string>

#include "framework/printer_data.h"
#include "framework/snmp_library.h"
#include "platform/fs.h"
#include "platform/strings.h"

#include "host_text.h"

namespace zvhost {

// Checks the arguments, that the printer is installed and that the SNMP library file is present,
// each failure ending the command, then runs three detections in table order on one printer-data
// object. What is shown comes from the value found in the printer's data after each call, not from
// the call's own result. A device without the units still gives kExitOk.
int CmdDetect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 3) {
    return UsageError(err, "detect needs a printer name and the device's address.");
  }
  const std::string& printer = args[1];
  const std::string& address = args[2];
  // The limit leaves room for the terminator in the MAX_PATH buffer below; it counts bytes, not
  // characters on screen.
  if (address.empty() || address.size() >= MAX_PATH) {
    return UsageError(err, "the address must have 1 to 259 characters.");
  }
  if (!IsInstalledPrinter(printer)) {
    err << "zvhost: " << NotInstalled(printer) << ".\n";
    return kExitFailed;
  }
  CPrinterData pd;
  if (!pd.Setup(nullptr, zv::Utf8ToUtf16(printer).c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false)) {
    err << "zvhost: cannot open the printer " << ShownName(printer) << ".\n";
    return kExitFailed;
  }
  std::u16string library = zv::U16(pd.GetDriverDirectory());
  if (!library.empty() && library.back() != u'\\') library += u'\\';
  library += zv::snmp::kLibraryFile;
  // Looked for before the detections run, so that a missing library gets its own message instead
  // of three "not detected" lines.
  if (GetFileAttributesW(library.c_str()) == INVALID_FILE_ATTRIBUTES) {
    err << "zvhost: the SNMP library " << zv::Utf16ToUtf8(zv::snmp::kLibraryFile)
        << " is not in the driver folder; nothing was asked (install the driver again).\n";
    return kExitFailed;
  }
  struct Detection {
    const char* what;
    bool (CPrinterData::*detect)(LPSTR);
    const char* value;
  };
  const Detection detections[] = {
      {"duplex unit", &CPrinterData::SnmpDetectDevice, "UniversalDuplexerDetected"},
      {"hard disk", &CPrinterData::SnmpDetectDevice2, "UniversalHardDiskDetected"},
      {"RAM disk", &CPrinterData::SnmpDetectDevice3, "UniversalRAMDiskDetected"},
  };
  for (const Detection& d : detections) {
    // The detections take a writable string, so each gets its own copy of the address. copy() adds
    // no terminator; the zeroed buffer supplies it.
    char buffer[MAX_PATH] = {};
    address.copy(buffer, MAX_PATH - 1);
    (pd.*d.detect)(buffer);
    DWORD value = 0, cb = sizeof(value);
    // Only a value of exactly four bytes counts as stored. A stored 1 shows "detected", a stored 0
    // "not detected (... = 0)", and a missing value "not detected (... = not stored)".
    const bool stored = pd.GetPrinterRegData(d.value, &value, &cb) && cb == sizeof(value);
    out << d.what << ": " << (stored && value == 1 ? "detected" : "not detected") << " (" << d.value << " = "
        << (stored ? std::to_string(value) : std::string("not stored")) << ")\n";
  }
  return kExitOk;
}

}  // namespace zvhost
