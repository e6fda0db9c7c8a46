// `zvhost printticket`: the print system's PrintTicket calls on a printer.
#include "printticket_command.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "framework/devmode_check.h"
#include "framework/printer_data.h"
#include "host_text.h"
#include "settings_command.h"
#include "platform/com.h"
#include "platform/loader.h"
#include "platform/printticket.h"
#include "platform/spooler.h"
#include "platform/strings.h"

using zv::com::ComPtr;
using zv::com::ComScope;

namespace zvhost {
namespace {

// The printer's default DEVMODE, as the printer data gives it.
bool DefaultDevMode(const std::u16string& printer, std::vector<BYTE>* pBytes) {
  CPrinterData pd;
  if (!pd.Setup(nullptr, printer.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false)) return false;
  DEVMODEW* pDevMode = pd.GetDevModeW();
  const DWORD cb = pd.GetDevModeSizeW();
  if (!pDevMode || cb == 0) return false;
  // The bytes are copied so that they outlive pd, which ends with this function.
  pBytes->assign(reinterpret_cast<const BYTE*>(pDevMode), reinterpret_cast<const BYTE*>(pDevMode) + cb);
  return true;
}

// Binds the prefixes used in the XPath queries, so elements are matched by namespace whatever
// prefix the document uses. The tests on @name compare plain text, though, and do depend on the
// document writing "psf:".
constexpr char16_t kSummarySelection[] =
    u"xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
    u"xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords'";

// Gives "" for a node that is not an element and for an attribute that is missing, so callers
// cannot tell a missing attribute from an empty one.
std::string Attribute(IXMLDOMNode* node, const char16_t* name) {
  ComPtr<IXMLDOMElement> element;
  if (FAILED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))) || !element) return "";
  zv::com::Variant value;
  zv::com::Bstr bname(name);
  // Compared with S_OK because a missing attribute is reported as S_FALSE, which SUCCEEDED would
  // let through.
  if (element->getAttribute(bname, &value) != S_OK || value.vt != VT_BSTR || !value.bstrVal) return "";
  return zv::Utf16ToUtf8(std::u16string(value.bstrVal, SysStringLen(value.bstrVal)));
}

// Collects the matches in a vector. A query that fails or matches nothing gives an empty one, so
// the callers' loops simply do not run.
std::vector<ComPtr<IXMLDOMNode>> Select(IXMLDOMNode* at, const char16_t* xpath) {
  std::vector<ComPtr<IXMLDOMNode>> nodes;
  ComPtr<IXMLDOMNodeList> list;
  if (at->selectNodes(zv::com::Bstr(xpath), &list) != S_OK || !list) return nodes;
  LONG n = 0;
  list->get_length(&n);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IXMLDOMNode> node;
    if (list->get_item(i, &node) == S_OK && node) nodes.push_back(node);
  }
  return nodes;
}

// Text of the first match, or "" when there is none; CapabilitiesSummary uses the empty result to
// leave out properties a parameter does not have.
std::string Text(IXMLDOMNode* at, const char16_t* xpath) {
  ComPtr<IXMLDOMNode> node;
  if (at->selectSingleNode(zv::com::Bstr(xpath), &node) != S_OK || !node) return "";
  zv::com::Bstr text;
  node->get_text(text.Out());
  return zv::Utf16ToUtf8(text.View());
}

// Writes one line per feature and then calls itself for the nested ones, so a parent's line comes
// before those of its children. The full name is handed down: a feature "ns:Inner" inside
// "ns:Outer" is listed as "ns:Outer/ns:Inner".
void SummariseFeature(IXMLDOMNode* feature, const std::string& outer, std::string* out) {
  const std::string name = (outer.empty() ? "" : outer + "/") + Attribute(feature, u"name");
  std::string line = "Feature " + name + ":";
  bool first = true;
  for (auto& option : Select(feature, u"psf:Option")) {
    line += first ? " " : ", ";
    first = false;
    line += Attribute(option.Get(), u"name");
    const std::string level = Attribute(option.Get(), u"constrained");
    // The prefix is cut off before the comparison: "psk:PrintTicketSettings" is shown as
    // "[PrintTicketSettings]", while "psk:None" and a missing attribute add nothing.
    const size_t colon = level.find(':');
    const std::string local = colon == std::string::npos ? level : level.substr(colon + 1);
    if (!local.empty() && local != "None") line += " [" + local + "]";
  }
  *out += line + "\n";
  for (auto& nested : Select(feature, u"psf:Feature")) SummariseFeature(nested.Get(), name, out);
}

}  // namespace

// Returns "" when the XML cannot be parsed or its root is not PrintCapabilities. A root without
// features and parameters gives "" as well, and CmdPrintTicket reports both cases as the same
// error.
std::string CapabilitiesSummary(const std::string& xml) {
  // Declared first so that it is destroyed last: the document and node pointers below are released
  // while COM is still initialised.
  ComScope com;
  ComPtr<IXMLDOMDocument2> doc;
  if (FAILED(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                              reinterpret_cast<void**>(&doc))) ||
      !doc)
    return "";
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Both results are tested because loadXML reports malformed XML as S_FALSE with ok set to false,
  // which is not a failure code.
  if (doc->loadXML(zv::com::Bstr(zv::Utf8ToUtf16(xml)), &ok) != S_OK || ok != VARIANT_TRUE) return "";
  // Both properties are set before the first query, which would otherwise fail on the unknown
  // prefix psf.
  doc->setProperty(zv::com::Bstr(u"SelectionLanguage"), zv::com::Variant::String(u"XPath"));
  doc->setProperty(zv::com::Bstr(u"SelectionNamespaces"), zv::com::Variant::String(kSummarySelection));
  ComPtr<IXMLDOMNode> root;
  if (doc->selectSingleNode(zv::com::Bstr(u"/psf:PrintCapabilities"), &root) != S_OK || !root) return "";
  std::string out;
  for (auto& feature : Select(root.Get(), u"psf:Feature")) SummariseFeature(feature.Get(), "", &out);
  for (auto& def : Select(root.Get(), u"psf:ParameterDef")) {
    // The type loses its prefix: "xsd:integer" becomes "integer". With limits 1 and 999, unit
    // "copies" and default 1, a parameter "ns:Count" is listed as: ParameterDef ns:Count: integer
    // 1..999 copies, default "1".
    std::string type = Text(def.Get(), u"psf:Property[@name='psf:DataType']/psf:Value");
    const size_t colon = type.find(':');
    if (colon != std::string::npos) type = type.substr(colon + 1);
    std::string line = "ParameterDef " + Attribute(def.Get(), u"name") + ": " + type;
    const std::string min = Text(def.Get(), u"psf:Property[@name='psf:MinValue']/psf:Value");
    const std::string max = Text(def.Get(), u"psf:Property[@name='psf:MaxValue']/psf:Value");
    const std::string minLen = Text(def.Get(), u"psf:Property[@name='psf:MinLength']/psf:Value");
    const std::string maxLen = Text(def.Get(), u"psf:Property[@name='psf:MaxLength']/psf:Value");
    // One limit is enough to print the range, and the other side then stays open: a minimum of 1
    // without a maximum gives "1..".
    if (!min.empty() || !max.empty()) line += " " + min + ".." + max;
    if (!minLen.empty() || !maxLen.empty()) line += " length " + minLen + ".." + maxLen;
    const std::string unit = Text(def.Get(), u"psf:Property[@name='psf:UnitType']/psf:Value");
    if (!unit.empty()) line += " " + unit;
    // The default is quoted so that an empty or absent one still shows, as "".
    line += ", default \"" + Text(def.Get(), u"psf:Property[@name='psf:DefaultValue']/psf:Value") + "\"";
    out += line + "\n";
  }
  return out;
}

namespace {

// What the result means: the Windows error behind it, or its number.
std::string Reason(HRESULT hr) {
  // The upper half 0x8007 marks a failure that wraps a Windows error code, which is in the lower
  // half. 0x80070005 is explained as error 5, while 0x80004005 is shown as its number.
  if ((static_cast<unsigned>(hr) & 0xFFFF0000u) == 0x80070000u) return Explain(static_cast<unsigned>(hr) & 0xFFFF);
  return "result " + HexCode(static_cast<unsigned>(hr));
}

// Reads in binary mode, so the bytes reach the print system unchanged. An empty file is a success
// with empty text.
bool ReadWholeFile(const std::string& path, std::string* pText) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  pText->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Replaces an existing file. A failed open is not tested on its own: it sets the stream's fail
// state, which write and close do not clear, so the last line covers opening, writing and
// flushing.
bool WriteWholeFile(const std::string& path, const void* pData, size_t cb) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(pData), static_cast<std::streamsize>(cb));
  file.close();
  return static_cast<bool>(file);
}

// Takes the length from the BSTR itself rather than looking for a terminator, and gives "" for
// null. The string stays the caller's to free.
std::string Message(BSTR bstr) {
  return bstr ? zv::Utf16ToUtf8(std::u16string_view(bstr, SysStringLen(bstr))) : std::string();
}

// --to-devmode and --validate: the ticket files, the print system's call,
// and what it gave.
int TicketCommand(const std::string& printer, const std::u16string& name, const std::vector<std::string>& tickets,
                  bool toDevMode, const std::optional<std::string>& output, std::ostream& out, std::ostream& err) {
  // Filled in argument order, so streams[0] is the base ticket and streams[1], when present, the
  // one merged into it. The caller has made sure of at least one. The files are read before the
  // provider is opened, so a read error leaves nothing to close.
  std::vector<ComPtr<IStream>> streams;
  for (const std::string& file : tickets) {
    std::string text;
    if (!ReadWholeFile(file, &text)) {
      err << "zvhost: cannot read the PrintTicket file " << ShownName(file) << ".\n";
      return kExitFailed;
    }
    ComPtr<IStream> s;
    if (FAILED(zv::com::CreateMemoryStream(text.data(), text.size(), &s))) {
      err << "zvhost: out of memory.\n";
      return kExitFailed;
    }
    streams.push_back(std::move(s));
  }
  // The PrintTicket provider calls need COM initialised on this thread.
  ComScope com;
  HPTPROVIDER hProvider = nullptr;
  // 1 is the Print Schema version asked for. Once this has succeeded, failures set code instead of
  // returning, so that the frees at the end are reached.
  HRESULT hr = PTOpenProvider(name.c_str(), 1, &hProvider);
  if (FAILED(hr)) {
    err << "zvhost: cannot open the PrintTicket provider of " << ShownName(printer) << ": " << Reason(hr) << ".\n";
    return kExitFailed;
  }
  BSTR bstrError = nullptr;
  int code = kExitOk;
  if (toDevMode) {
    ULONG cb = 0;
    DEVMODEW* pDevMode = nullptr;
    // Settings the ticket does not mention come from the printer's default DEVMODE. Job scope lets
    // the job, document and page settings of the ticket all count.
    hr = PTConvertPrintTicketToDevMode(hProvider, streams[0].Get(), kPrinterDefaultDevmode, kPTJobScope, &cb,
                                       &pDevMode, &bstrError);
    if (FAILED(hr)) {
      err << "zvhost: " << ShownName(tickets[0]) << " was refused";
      if (bstrError) err << ": " << Message(bstrError);
      err << " (" << HexCode(static_cast<unsigned>(hr)) << ").\n";
      code = kExitFailed;
    } else if (output) {
      // cb is the size the conversion gave, so the driver's private data behind the public fields
      // is written too.
      if (!WriteWholeFile(*output, pDevMode, cb)) {
        err << "zvhost: cannot write " << ShownName(*output) << ".\n";
        code = kExitFailed;
      } else {
        out << "DEVMODE of " << ShownName(printer) << " written to " << *output << " (" << cb << " bytes).\n";
      }
    } else {
      HANDLE hPrinter = nullptr;
      // The order matters: the settings are listed only with an open printer handle, and hPrinter
      // is still closed below when the listing fails.
      if (!OpenPrinterW(name.c_str(), &hPrinter, nullptr) || !ListDevModeSettings(hPrinter, pDevMode, out)) {
        err << "zvhost: the settings of the DEVMODE cannot be read.\n";
        code = kExitFailed;
      }
      if (hPrinter) ClosePrinter(hPrinter);
    }
    // The print system allocated this DEVMODE, so it goes back through PTReleaseMemory and not
    // through free or delete.
    PTReleaseMemory(pDevMode);
  } else {
    ComPtr<IStream> result;
    hr = zv::com::CreateMemoryStream(nullptr, 0, &result);
    // With a single file the second ticket is null and the first is validated alone. With two, the
    // settings of the second override those of the first before validation.
    if (SUCCEEDED(hr))
      hr = PTMergeAndValidatePrintTicket(hProvider, streams[0].Get(), streams.size() > 1 ? streams[1].Get() : nullptr,
                                         kPTJobScope, result.Get(), &bstrError);
    if (FAILED(hr)) {
      err << "zvhost: the PrintTicket was refused";
      if (bstrError) err << ": " << Message(bstrError);
      err << " (" << HexCode(static_cast<unsigned>(hr)) << ").\n";
      code = kExitFailed;
    } else {
      const std::string text = zv::com::StreamText(result.Get());
      // S_PT_CONFLICT_RESOLVED is a success code, so it gets past the FAILED test above: a ticket
      // that had to be changed still exits with kExitOk, and the verdict is what tells the two
      // cases apart.
      const char* verdict =
          hr == S_PT_CONFLICT_RESOLVED ? "Validated: conflicts were resolved.\n" : "Validated: no conflicts.\n";
      if (output) {
        if (!WriteWholeFile(*output, text.data(), text.size())) {
          err << "zvhost: cannot write " << ShownName(*output) << ".\n";
          code = kExitFailed;
        } else {
          out << "PrintTicket of " << ShownName(printer) << " written to " << *output << " (" << text.size()
              << " bytes).\n"
              << verdict;
        }
      } else {
        out << text;
        if (!text.empty() && text.back() != '\n') out << "\n";
        // The verdict stays out of the ticket text.
        err << verdict;
      }
    }
  }
  // bstrError may have been filled by either call and is freed here for both. SysFreeString
  // accepts null.
  SysFreeString(bstrError);
  PTCloseProvider(hProvider);
  return code;
}

// --pdev-adjustment: the printable area and resolution the XPS document
// converter gets for the DEVMODE, from the export of the printer's
// printer-interface library.
int PageAdjustment(const std::string& printer, const std::u16string& name, std::vector<BYTE>& devmode,
                   std::ostream& out, std::ostream& err) {
  HANDLE hPrinter = nullptr;
  if (!OpenPrinterW(name.c_str(), &hPrinter, nullptr)) {
    err << "zvhost: there is no printer " << ShownName(printer) << ".\n";
    return kExitFailed;
  }
  DWORD cb = 0;
  // Asks for the needed size and is expected to fail for lack of a buffer, so its return value is
  // not looked at. cb staying 0 means that there is no driver information to fetch.
  GetPrinterDriverW(hPrinter, nullptr, 2, nullptr, 0, &cb);
  std::vector<BYTE> info(cb);
  std::u16string config;
  // The size is compared before the cast, so the fixed part of the structure lies inside the
  // buffer. When either condition fails, config stays empty and the message below says that the
  // driver is not installed.
  if (cb >= sizeof(DRIVER_INFO_2W) && GetPrinterDriverW(hPrinter, nullptr, 2, info.data(), cb, &cb))
    config = zv::U16(reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pConfigFile);
  HMODULE module = config.empty() ? nullptr : LoadLibraryW(config.c_str());
  auto adjust =
      module ? reinterpret_cast<PFN_MXDCGETPDEVADJUSTMENT>(GetProcAddress(module, "MxdcGetPDEVAdjustment")) : nullptr;
  if (!adjust) {
    err << "zvhost: the printer-interface library of " << ShownName(printer);
    // Three causes end here: no driver file name, a file that does not load, and a library without
    // the export. In the last case the module is loaded and has to be freed.
    if (!module)
      err << " cannot be loaded: " << (config.empty() ? "the driver is not installed." : zv::loader::LastLoadError())
          << "\n";
    else
      err << " has no MxdcGetPDEVAdjustment.\n";
    if (module) FreeLibrary(module);
    ClosePrinter(hPrinter);
    return kExitFailed;
  }
  RECT area{};
  // The answers come back through these two entries. The area is written into the caller's RECT,
  // so its size and address go in beforehand; the resolution is returned in the entry itself, of
  // which only the type is preset.
  PrintNamedProperty properties[2] = {};
  properties[0].pszName = const_cast<WCHAR*>(kMxdcImageableArea);
  properties[0].value.dwType = kPropertyTypeBuffer;
  properties[0].value.value.buffer.cbBuffer = sizeof area;
  properties[0].value.value.buffer.pBuffer = &area;
  properties[1].pszName = const_cast<WCHAR*>(kMxdcDotsPerInch);
  properties[1].value.dwType = kPropertyTypeInt32;
  // The 2 has to match the length of the properties array.
  PrintPropertiesCollection collection{2, properties};
  const HRESULT hr = adjust(hPrinter, static_cast<DWORD>(devmode.size()), reinterpret_cast<DEVMODEW*>(devmode.data()),
                            0, nullptr, 1, &collection);
  // The library can go now, because the results lie in the locals area and properties. Both are
  // read only after the FAILED test.
  FreeLibrary(module);
  ClosePrinter(hPrinter);
  if (FAILED(hr)) {
    err << "zvhost: the driver refused the DEVMODE of " << ShownName(printer) << " (" << HexCode(static_cast<unsigned>(hr)) << ").\n";
    return kExitFailed;
  }
  // Width and height are differences of the edges: left 5000 and right 205000 give a width of
  // 200000 micrometres, which is 200 mm.
  out << "MxdcImageableArea: left " << area.left << ", top " << area.top << ", right " << area.right << ", bottom "
      << area.bottom << " (micrometres; " << (area.right - area.left) << " x " << (area.bottom - area.top)
      << ")\n";
  out << "MxdcDotsPerInch: " << properties[1].value.value.nInt32 << "\n";
  return kExitOk;
}

}  // namespace

int CmdPrintTicket(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> printer, output, devmodeFile, capsTicket;
  std::vector<std::string> tickets;
  bool capabilities = false, fromDevMode = false, toDevMode = false, validate = false, summary = false,
       adjustment = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--capabilities") {
      capabilities = true;
    } else if (a == "--summary") {
      summary = true;
    } else if (a == "--from-devmode" || a == "--pdev-adjustment") {
      (a == "--from-devmode" ? fromDevMode : adjustment) = true;
      // The file is optional, and the next argument is taken for it unless it starts with "--".
      // The printer name therefore has to stand before this option or after another one: in
      // "--from-devmode P", P is read as the file.
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) devmodeFile = args[++i];
    } else if (a == "--to-devmode" || a == "--validate") {
      (a == "--to-devmode" ? toDevMode : validate) = true;
      // The loop takes file names up to this limit. "--validate a.xml b.xml P" leaves P as the
      // printer, but "--validate a.xml P" reads P as the second ticket.
      const size_t most = a == "--to-devmode" ? 1 : 2;
      while (tickets.size() < most && i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
        tickets.push_back(args[++i]);
      if (tickets.empty()) return UsageError(err, a + " needs a PrintTicket file.");
    } else if (a == "--ticket") {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return UsageError(err, "--ticket needs a PrintTicket file.");
      capsTicket = args[++i];
    } else if (a == "--output") {
      if (i + 1 >= args.size()) return UsageError(err, "--output needs a file name.");
      // Unlike the ticket options, this takes the next argument even when it starts with "--".
      output = args[++i];
    } else if (a.rfind("--", 0) == 0) {
      return UsageError(err, "unknown option " + ShownName(a) + " for printticket.");
    } else if (!printer) {
      printer = a;
    } else {
      return UsageError(err, "printticket takes one printer name; unexpected " + ShownName(a) + ".");
    }
  }
  if (!printer || printer->empty()) return UsageError(err, "printticket needs a printer name.");
  // The flags add up to the number of actions asked for, so both none and a combination of two are
  // refused.
  if (int(capabilities) + int(fromDevMode) + int(toDevMode) + int(validate) + int(adjustment) != 1)
    return UsageError(err,
                 "printticket needs one of --capabilities and --from-devmode, or --to-devmode, --validate or "
                 "--pdev-adjustment.");
  if (summary && !capabilities) return UsageError(err, "--summary goes with --capabilities.");
  if (capsTicket && !capabilities) return UsageError(err, "--ticket goes with --capabilities.");
  if (adjustment && output) return UsageError(err, "--pdev-adjustment writes no file; --output does not go with it.");

  const std::u16string name = zv::Utf8ToUtf16(*printer);
  // Opened just to report an unknown printer before files are read or a provider is opened. The
  // handle is closed at once, and the later steps open their own.
  HANDLE hProbe = nullptr;
  if (!OpenPrinterW(name.c_str(), &hProbe, nullptr)) {
    err << "zvhost: there is no printer " << ShownName(*printer) << ".\n";
    return kExitFailed;
  }
  ClosePrinter(hProbe);

  if (toDevMode || validate) return TicketCommand(*printer, name, tickets, toDevMode, output, out, err);

  // The DEVMODE, checked as any DEVMODE from outside.
  std::vector<BYTE> devmode;
  if (fromDevMode || adjustment) {
    if (devmodeFile) {
      std::ifstream in(*devmodeFile, std::ios::binary);
      if (!in) {
        err << "zvhost: cannot read the DEVMODE file " << ShownName(*devmodeFile) << ".\n";
        return kExitFailed;
      }
      devmode.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      // Checked before the bytes are used as a DEVMODEW, here and in PageAdjustment, because the
      // driver relies on the sizes the structure claims. For --capabilities the vector stays empty
      // and is not used.
      if (!IsDevModeWithinBuffer(devmode.data(), devmode.size(), DevModeCharSet::kWide)) {
        err << "zvhost: " << ShownName(*devmodeFile)
            << " is not a DEVMODE: its size fields claim more bytes than the file holds.\n";
        return kExitFailed;
      }
    } else if (!DefaultDevMode(name, &devmode)) {
      err << "zvhost: the default DEVMODE of " << ShownName(*printer) << " cannot be read.\n";
      return kExitFailed;
    }
  }
  if (adjustment) return PageAdjustment(*printer, name, devmode, out, err);

  // --capabilities --ticket: the ticket whose conflicts the capabilities mark.
  ComPtr<IStream> ticketStream;
  // Without --ticket the stream stays null, which PTGetPrintCapabilities accepts as no ticket
  // given.
  if (capsTicket) {
    std::string text;
    if (!ReadWholeFile(*capsTicket, &text)) {
      err << "zvhost: cannot read the PrintTicket file " << ShownName(*capsTicket) << ".\n";
      return kExitFailed;
    }
    if (FAILED(zv::com::CreateMemoryStream(text.data(), text.size(), &ticketStream))) {
      err << "zvhost: out of memory.\n";
      return kExitFailed;
    }
  }

  ComScope com;
  HPTPROVIDER hProvider = nullptr;
  HRESULT hr = PTOpenProvider(name.c_str(), 1, &hProvider);
  if (FAILED(hr)) {
    err << "zvhost: cannot open the PrintTicket provider of " << ShownName(*printer) << ": "
        << Reason(hr) << ".\n";
    return kExitFailed;
  }
  ComPtr<IStream> result;
  hr = zv::com::CreateMemoryStream(nullptr, 0, &result);
  if (SUCCEEDED(hr)) {
    // The other three actions have returned by now, so what is not --capabilities is
    // --from-devmode.
    if (capabilities)
      hr = PTGetPrintCapabilities(hProvider, ticketStream.Get(), result.Get(), nullptr);
    else
      hr = PTConvertDevModeToPrintTicket(hProvider, static_cast<ULONG>(devmode.size()),
                                         reinterpret_cast<DEVMODEW*>(devmode.data()), kPTJobScope, result.Get());
  }
  // Closed before hr is tested, so that success and refusal both release the provider. The
  // document is already in the result stream.
  PTCloseProvider(hProvider);
  if (FAILED(hr)) {
    err << "zvhost: the driver refused " << (capabilities ? "the capabilities" : "the DEVMODE") << " of "
        << ShownName(*printer) << " (" << HexCode(static_cast<unsigned>(hr)) << ").\n";
    return kExitFailed;
  }
  std::string text = zv::com::StreamText(result.Get());
  if (summary) {
    // The summary replaces the XML, so --output and the byte count further down apply to the
    // summary.
    text = CapabilitiesSummary(text);
    if (text.empty()) {
      err << "zvhost: the capabilities of " << ShownName(*printer) << " are not a PrintCapabilities document.\n";
      return kExitFailed;
    }
  }
  if (output) {
    std::ofstream file(*output, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    // One test after close covers opening, writing and flushing, since a failure in an earlier
    // step stays set in the stream.
    if (!file) {
      err << "zvhost: cannot write " << ShownName(*output) << ".\n";
      return kExitFailed;
    }
    out << (capabilities ? "PrintCapabilities" : "PrintTicket") << " of " << ShownName(*printer) << " written to "
        << *output << " (" << text.size() << " bytes).\n";
  } else {
    out << text;
    // The line end is added on the console only; a file gets the text exactly as it is, which
    // keeps the reported byte count true.
    if (!text.empty() && text.back() != '\n') out << "\n";
  }
  return kExitOk;
}

}  // namespace zvhost
