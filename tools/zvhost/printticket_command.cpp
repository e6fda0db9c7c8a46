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

}  // namespace

int CmdPrintTicket(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> printer, output, devmodeFile;
  bool capabilities = false, fromDevMode = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--capabilities") {
      capabilities = true;
    } else if (a == "--from-devmode") {
      fromDevMode = true;
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) devmodeFile = args[++i];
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
  if (capabilities == fromDevMode)
    return Usage(err, "printticket needs one of --capabilities and --from-devmode.");

  const std::u16string name = zv::Utf8ToUtf16(*printer);
  HANDLE hProbe = nullptr;
  if (!OpenPrinterW(name.c_str(), &hProbe, nullptr)) {
    err << "zvhost: there is no printer " << ShownName(*printer) << ".\n";
    return kExitFailed;
  }
  ClosePrinter(hProbe);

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
