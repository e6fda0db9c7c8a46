// `zvhost autoconfig`: the Device tab's automatic configuration of one
// printer, run from the command line, optionally on a new Standard TCP/IP
// port of a device address first.
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "framework/autoconfig.h"
#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "host_text.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace zvhost {
namespace {

namespace ac = zv::autoconfig;

// A state outside the five named ones is shown as "unknown", so the option list still gets a line
// for it.
const char* StateName(WORD w) {
  switch (w) {
    case OptionNotInstalled: return "not installed";
    case OptionInstalled: return "installed";
    case OptionExcluded: return "excluded by another option";
    case OptionUnavailable: return "unavailable (a requirement is not met)";
    case OptionStandard: return "standard equipment";
    default: return "unknown";
  }
}

// Gives the printer the port through SetPrinter level 2.
bool SetPrinterPort(const std::string& printer, const std::u16string& port, std::ostream& err) {
  const std::u16string name = zv::Utf8ToUtf16(printer);
  HANDLE h = nullptr;
  // SetPrinter at level 2 needs administrative access to the printer. Opened without these
  // defaults, the handle would carry only the right to print.
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name.c_str(), &h, &full)) {
    err << "zvhost: cannot open the printer " << ShownName(printer) << ": " << Explain(GetLastError()) << "\n";
    return false;
  }
  DWORD cb = 0;
  // This first call has no buffer and is expected to fail; it is made for the size it leaves in
  // cb. If it leaves 0, the buffer still gets one byte, the size test below fails and the second
  // GetPrinterW is skipped.
  GetPrinterW(h, 2, nullptr, 0, &cb);
  std::vector<BYTE> info(cb ? cb : 1);
  bool ok = cb >= sizeof(PRINTER_INFO_2W) && GetPrinterW(h, 2, info.data(), cb, &cb);
  if (ok) {
    auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    // pPortName is a pointer to non-const text, hence the copy, which has to stay alive until
    // SetPrinterW returns. The other fields go back as they were read, since level 2 writes the
    // structure as a whole.
    std::u16string portCopy = port;
    p2->pPortName = portCopy.data();
    p2->pDevMode = nullptr;
    p2->pSecurityDescriptor = nullptr;
    ok = SetPrinterW(h, 2, info.data(), 0);
  }
  // One message serves a failed read and a failed write. It is written before ClosePrinter, which
  // could replace the last error.
  if (!ok) err << "zvhost: cannot give the printer the port: " << Explain(GetLastError()) << "\n";
  ClosePrinter(h);
  return ok;
}

// Why Init refused the printer, in words.
void ExplainRefusal(CPrinterData& pd, CJSACT& act, std::ostream& out) {
  const ModelDataRecord* h = pd.GetModelHeader();
  if (!pd.GetPrinterSetup() || !h || !pd.GetMainPrivateData()) {
    out << "  the printer's setup record or model data cannot be had\n";
    return;
  }
  const ModelHeader header(h);
  const bool bTool = header.Has(model_header::kAutoConfigToolSupport);
  const bool bNewer = header.Has(model_header::kAutoConfigTool);
  const bool bUniversal = pd.GetUniversalDriverFlag() != 0;
  // Under the universal driver either flag is enough; otherwise only kAutoConfigToolSupport
  // counts. A model with just kAutoConfigTool therefore passes in the first case and is reported
  // in the second.
  if (!(bUniversal ? (bTool || bNewer) : bTool)) out << "  the model has no support for the auto-configuration tool\n";
  if (!act.IsJactInstalled())
    out << "  the tool is not installed (" << (bNewer ? "jact2.exe in the driver folder" : "the older tool's folder")
        << ")\n";
  if (!act.ShouldJactBeEnabled()) out << "  the printer is not on a network port\n";
  // A count equal to kMirrorSize is still accepted; only a larger one is reported.
  if (pd.GetMDRecordCount(MD_SECTION_DEVICE_OPTION) > CJSACT::kMirrorSize)
    out << "  the model has more device options than can be configured\n";
}

// The tool's findings under the printer's result key.
void ShowFindings(CPrinterData& pd, std::ostream& out) {
  std::u16string key = ac::kResultKeyW;
  const ModelDataRecord* h = pd.GetModelHeader();
  // Models with kAutoConfigTool have a subkey for each printer, named by its full name; the others
  // are read from the result key itself.
  if (h && ModelHeader(h).Has(model_header::kAutoConfigTool)) key += zv::U16(pd.GetFullPrinterName()) + u"\\";
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
    out << "Findings: none (the tool left no results)\n";
    return;
  }
  std::string model;
  const bool bModel = ac::ReadToolModelName(hKey, &model);
  ac::ToolResults r;
  // This has to come before the tray reads, which take their entry counts from r.ret.
  const bool bRet = ac::ReadToolReturnVal(hKey, &r.ret);
  ac::ReadToolIntrays(hKey, r.ret.wIntrayCount, &r.intrays);
  ac::ReadToolOuttrays(hKey, r.ret.wOuttrayCount, &r.outtrays);
  RegCloseKey(hKey);
  out << "Findings:\n";
  // Three cases are told apart: no model value, a value that is empty, and a name.
  out << "  model: " << (bModel ? (model.empty() ? std::string("(none: the device did not answer)") : ShownName(model))
                                : std::string("(not written)"))
      << "\n";
  // The details below are printed only if the return value was read and the model name is not
  // empty.
  if (!bRet || model.empty()) return;
  out << "  duplex unit: " << (r.ret.bDuplex ? "yes" : "no") << ", hard disk: " << (r.ret.bHardDisk ? "yes" : "no")
      << ", RAM disk: " << (r.ret.bRamDiskMode == 3 ? "on" : "off") << ", memory: " << r.ret.dwMemorySize
      << " MB, colour: " << (r.ret.nColor == 1 ? "no" : "yes") << "\n";
  out << "  punch units: " << r.ret.dwPunchUnits << " (holes " << r.ret.dwPunchHoles1 << ", " << r.ret.dwPunchHoles2
      << ")\n";
  for (const IntrayEntry& e : r.intrays) out << "  input: " << ShownName(ac::UnitName(e)) << "\n";
  for (const OuttrayEntry& e : r.outtrays) out << "  output: " << ShownName(ac::UnitName(e)) << "\n";
}

}  // namespace

// Works in stages: the optional port, the printer's data, the tool's run, the save, the report.
// The port is added and assigned before the tool is tried, so both stay in place when a later
// stage fails.
int CmdAutoconfig(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2 && args.size() != 3) {
    return UsageError(err, "autoconfig needs a printer name and, optionally, the device's address.");
  }
  const std::string& printer = args[1];
  if (!IsInstalledPrinter(printer)) {
    err << "zvhost: " << NotInstalled(printer) << ".\n";
    return kExitFailed;
  }
  if (args.size() == 3) {
    const std::string& address = args[2];
    // Checked before a port name is made from the address or anything on the system changes.
    if (!ac::IsSafeDeviceAddress(address)) {
      return UsageError(err, ShownName(address) + " is not a device address (a host name, an IPv4 address or"
                                                  " [IPv6 address], optionally with :port).");
    }
    const std::u16string wide = zv::Utf8ToUtf16(address);
    const std::u16string port = ac::CNetworkHelpers::PortNameFor(wide);
    ac::CNetworkHelpers net(ac::kSinglePageSelectionNetwork);
    // The port name comes from the address, so a repeated command with the same address finds its
    // port here and adds no second one.
    if (net.PortExists(port.c_str())) {
      out << "Port " << ShownName(zv::Utf16ToUtf8(port)) << " exists.\n";
    } else if (net.AddTcpIpPort(port.c_str(), wide.c_str())) {
      out << "Added the Standard TCP/IP port " << ShownName(zv::Utf16ToUtf8(port)) << ".\n";
    } else {
      err << "zvhost: cannot add the port " << ShownName(zv::Utf16ToUtf8(port)) << ": " << Explain(net.LastPortError())
          << "\n";
      return kExitFailed;
    }
    // SetPrinterPort has already written its own error.
    if (!SetPrinterPort(printer, port, err)) return kExitFailed;
    out << "The printer prints to " << ShownName(zv::Utf16ToUtf8(port)) << ".\n";
  }

  // Opened after the port change, so that Setup meets the printer with its new port.
  CPrinterData pd;
  if (!pd.Setup(nullptr, zv::Utf8ToUtf16(printer).c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false)) {
    err << "zvhost: cannot open the printer " << ShownName(printer) << ".\n";
    return kExitFailed;
  }
  // As the property sheet's callback sets them for printer properties.
  const bool bUniversal = zv::U16(pd.GetDriverName()).find(u"Universal") != std::u16string::npos;
  // The search is case-sensitive and matches "Universal" anywhere in the driver name.
  pd.SetSelectionState(bUniversal ? 1 : 0);
  pd.SetUniversalFlagA(0);
  // The tool's waiting box stays open until the run takes it down. A run
  // that shows no box leaves the answer unused: it goes with the command, so
  // that it never keeps a later command's first box open.
  const bool bNoAnswersBefore = zv::msgbox::PendingAnswers() == 0;
  zv::msgbox::ScriptAnswers({zv::msgbox::kStayOpen});
  struct DropUnusedAnswer {
    // Clear empties the whole queue, so it may run only if nothing was queued before this command.
    // With 0 answers before and 1 left over, the queue is cleared; with 2 before, it is left
    // alone.
    bool bOnlyOurs;
    // Being a destructor, this covers each return below. The object is declared before act, so it
    // acts after act is destroyed.
    ~DropUnusedAnswer() {
      if (bOnlyOurs && zv::msgbox::PendingAnswers() > 0) zv::msgbox::Clear();
    }
  } dropUnused{bNoAnswersBefore};

  CJSACT act(&pd);
  if (!act.Init()) {
    out << "The printer cannot be configured automatically:\n";
    ExplainRefusal(pd, act, out);
    return kExitFailed;
  }
  // The result is tested only after the tool's line and the findings are printed, so a failed run
  // shows them too.
  const bool bRun = act.SilentAutoConfig(true, false);
  if (!act.ShownToolLine().empty()) out << "Tool: " << act.ShownToolLine() << "\n";
  ShowFindings(pd, out);
  if (!bRun) {
    out << "The automatic configuration failed; nothing was saved.\n";
    return kExitFailed;
  }
  // Reached only after a successful run, which the "nothing was saved" message above relies on.
  act.SaveData(false);
  out << "Device options:\n";
  for (INT i = 0; i < act.OptionCount(); ++i) {
    // An option without a record is still listed, with kind 0 and path 0.
    const MDDeviceOptionRecord* r =
        reinterpret_cast<const MDDeviceOptionRecord*>(pd.GetMDRecord(MD_SECTION_DEVICE_OPTION, static_cast<WORD>(i)));
    out << "  " << i << " (kind " << (r ? r->wDescriptionId : 0) << ", path " << (r ? r->wPath : 0)
        << "): " << StateName(act.OptionState(i)) << "\n";
  }
  // Fetched after SaveData, so the line below shows the record as the save left it.
  const PRINTER_SETUP* s = pd.GetPrinterSetup();
  if (!s) return kExitFailed;
  // The flags are single bits: a value of 5 reads as duplex unit on, hard disk off, RAM disk on.
  // std::hex stays in force on the stream, so std::dec must follow the options value, or 16 MB
  // would print as 10.
  out << "Saved into the setup record: +8 duplex unit " << ((s->dwOptionFlags & 1u) ? "on" : "off") << ", hard disk "
      << ((s->dwOptionFlags & 2u) ? "on" : "off") << ", RAM disk " << ((s->dwOptionFlags & 4u) ? "on" : "off")
      << "; +12 punch configuration " << s->wFinisherType << "; +36 installed options 0x" << std::hex
      << s->dwInstalledOptions << std::dec << "; +40 memory " << s->dwInstalledMemory << " MB; +44 RAM disk "
      << s->dwRamDiskSize << " MB\n";
  return kExitOk;
}

}  // namespace zvhost
