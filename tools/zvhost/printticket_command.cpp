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
#include "platform/printticket.h"
#include "platform/spooler.h"
#include "platform/strings.h"

using zv::com::ComPtr;
using zv::com::ComScope;

namespace zvhost {
namespace {

// The stream's whole text.
std::string StreamText(IStream* s) {
  LARGE_INTEGER zero{};
  s->Seek(zero, STREAM_SEEK_SET, nullptr);
  std::string text;
  char buffer[4096];
  ULONG n = 0;
  while (SUCCEEDED(s->Read(buffer, sizeof buffer, &n)) && n > 0) text.append(buffer, n);
  return text;
}

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

// The printer's default DEVMODE, as the printer data gives it.
bool DefaultDevMode(const std::u16string& printer, std::vector<BYTE>* pBytes) {
  CPrinterData pd;
  if (!pd.Setup(nullptr, printer.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false)) return false;
  DEVMODEW* pDevMode = pd.GetDevModeW();
  const DWORD cb = pd.GetDevModeSizeW();
  if (!pDevMode || cb == 0) return false;
  pBytes->assign(reinterpret_cast<const BYTE*>(pDevMode), reinterpret_cast<const BYTE*>(pDevMode) + cb);
  return true;
}

int Usage(std::ostream& err, const std::string& message) {
  err << "zvhost: " << message << "\n" << "Try 'zvhost --help'.\n";
  return kExitUsage;
}

// What the result means: the Windows error behind it, or its number.
std::string Reason(HRESULT hr) {
  if ((static_cast<unsigned>(hr) & 0xFFFF0000u) == 0x80070000u) return Explain(static_cast<unsigned>(hr) & 0xFFFF);
  return "result " + Hex(hr);
}

bool ReadWholeFile(const std::string& path, std::string* pText) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  pText->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteWholeFile(const std::string& path, const void* pData, size_t cb) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(pData), static_cast<std::streamsize>(cb));
  file.close();
  return static_cast<bool>(file);
}

std::string Message(BSTR bstr) {
  return bstr ? zv::Utf16ToUtf8(std::u16string_view(bstr, SysStringLen(bstr))) : std::string();
}

// --to-devmode and --validate: the ticket files, the print system's call,
// and what it gave.
int TicketCommand(const std::string& printer, const std::u16string& name, const std::vector<std::string>& tickets,
                  bool toDevMode, const std::optional<std::string>& output, std::ostream& out, std::ostream& err) {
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
  ComScope com;
  HPTPROVIDER hProvider = nullptr;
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
    hr = PTConvertPrintTicketToDevMode(hProvider, streams[0].Get(), kPrinterDefaultDevmode, kPTJobScope, &cb,
                                       &pDevMode, &bstrError);
    if (FAILED(hr)) {
      err << "zvhost: " << ShownName(tickets[0]) << " was refused";
      if (bstrError) err << ": " << Message(bstrError);
      err << " (" << Hex(hr) << ").\n";
      code = kExitFailed;
    } else if (output) {
      if (!WriteWholeFile(*output, pDevMode, cb)) {
        err << "zvhost: cannot write " << ShownName(*output) << ".\n";
        code = kExitFailed;
      } else {
        out << "DEVMODE of " << ShownName(printer) << " written to " << *output << " (" << cb << " bytes).\n";
      }
    } else {
      HANDLE hPrinter = nullptr;
      if (!OpenPrinterW(name.c_str(), &hPrinter, nullptr) || !ListDevModeSettings(hPrinter, pDevMode, out)) {
        err << "zvhost: the settings of the DEVMODE cannot be read.\n";
        code = kExitFailed;
      }
      if (hPrinter) ClosePrinter(hPrinter);
    }
    PTReleaseMemory(pDevMode);
  } else {
    ComPtr<IStream> result;
    hr = zv::com::CreateMemoryStream(nullptr, 0, &result);
    if (SUCCEEDED(hr))
      hr = PTMergeAndValidatePrintTicket(hProvider, streams[0].Get(), streams.size() > 1 ? streams[1].Get() : nullptr,
                                         kPTJobScope, result.Get(), &bstrError);
    if (FAILED(hr)) {
      err << "zvhost: the PrintTicket was refused";
      if (bstrError) err << ": " << Message(bstrError);
      err << " (" << Hex(hr) << ").\n";
      code = kExitFailed;
    } else {
      const std::string text = StreamText(result.Get());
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
  SysFreeString(bstrError);
  PTCloseProvider(hProvider);
  return code;
}

}  // namespace

int CmdPrintTicket(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> printer, output, devmodeFile;
  std::vector<std::string> tickets;
  bool capabilities = false, fromDevMode = false, toDevMode = false, validate = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--capabilities") {
      capabilities = true;
    } else if (a == "--from-devmode") {
      fromDevMode = true;
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) devmodeFile = args[++i];
    } else if (a == "--to-devmode" || a == "--validate") {
      (a == "--to-devmode" ? toDevMode : validate) = true;
      const size_t most = a == "--to-devmode" ? 1 : 2;
      while (tickets.size() < most && i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
        tickets.push_back(args[++i]);
      if (tickets.empty()) return Usage(err, a + " needs a PrintTicket file.");
    } else if (a == "--output") {
      if (i + 1 >= args.size()) return Usage(err, "--output needs a file name.");
      output = args[++i];
    } else if (a.rfind("--", 0) == 0) {
      return Usage(err, "unknown option " + ShownName(a) + " for printticket.");
    } else if (!printer) {
      printer = a;
    } else {
      return Usage(err, "printticket takes one printer name; unexpected " + ShownName(a) + ".");
    }
  }
  if (!printer || printer->empty()) return Usage(err, "printticket needs a printer name.");
  if (int(capabilities) + int(fromDevMode) + int(toDevMode) + int(validate) != 1)
    return Usage(err, "printticket needs one of --capabilities and --from-devmode, or --to-devmode or --validate.");

  const std::u16string name = zv::Utf8ToUtf16(*printer);
  HANDLE hProbe = nullptr;
  if (!OpenPrinterW(name.c_str(), &hProbe, nullptr)) {
    err << "zvhost: there is no printer " << ShownName(*printer) << ".\n";
    return kExitFailed;
  }
  ClosePrinter(hProbe);

  if (toDevMode || validate) return TicketCommand(*printer, name, tickets, toDevMode, output, out, err);

  // The DEVMODE, checked as any DEVMODE from outside.
  std::vector<BYTE> devmode;
  if (fromDevMode) {
    if (devmodeFile) {
      std::ifstream in(*devmodeFile, std::ios::binary);
      if (!in) {
        err << "zvhost: cannot read the DEVMODE file " << ShownName(*devmodeFile) << ".\n";
        return kExitFailed;
      }
      devmode.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
    if (capabilities)
      hr = PTGetPrintCapabilities(hProvider, nullptr, result.Get(), nullptr);
    else
      hr = PTConvertDevModeToPrintTicket(hProvider, static_cast<ULONG>(devmode.size()),
                                         reinterpret_cast<DEVMODEW*>(devmode.data()), kPTJobScope, result.Get());
  }
  PTCloseProvider(hProvider);
  if (FAILED(hr)) {
    err << "zvhost: the driver refused " << (capabilities ? "the capabilities" : "the DEVMODE") << " of "
        << ShownName(*printer) << " (" << Hex(hr) << ").\n";
    return kExitFailed;
  }
  const std::string text = StreamText(result.Get());
  if (output) {
    std::ofstream file(*output, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) {
      err << "zvhost: cannot write " << ShownName(*output) << ".\n";
      return kExitFailed;
    }
    out << (capabilities ? "PrintCapabilities" : "PrintTicket") << " of " << ShownName(*printer) << " written to "
        << *output << " (" << text.size() << " bytes).\n";
  } else {
    out << text;
    if (!text.empty() && text.back() != '\n') out << "\n";
  }
  return kExitOk;
}

}  // namespace zvhost
