// The session of zvgdi: the rendering core enabled through its exports and
// driven through its hook table, with the engine stand-in of the platform.
#include "gdi_host.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "demo_driver.h"
#include "framework/dll_cache.h"
#include "framework/printer_data.h"
#include "install_step.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/winddi.h"

namespace zvgdi {
namespace {

constexpr char kDemoDriver[] = "Morvade Universal Driver";
constexpr char kDemoPrinter[] = "Morvade Demo Printer";
constexpr char16_t kCoreModule[] = u"VQUC84RE.DLL";

using PFN_QUERY = BOOL (*)(DWORD, PVOID, DWORD, PDWORD);
using PFN_ENABLE = BOOL (*)(ULONG, ULONG, DRVENABLEDATA*);
using PFN_DISABLE = void (*)();
using PFN_ENABLEPDEV = DHPDEV (*)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                                  HANDLE);
using PFN_COMPLETEPDEV = void (*)(DHPDEV, HDEV);
using PFN_PDEV = void (*)(DHPDEV);
using PFN_ENABLESURFACE = HSURF (*)(DHPDEV);
using PFN_RESETPDEV = BOOL (*)(DHPDEV, DHPDEV);
using PFN_STARTDOC = BOOL (*)(SURFOBJ*, LPWSTR, DWORD);
using PFN_PAGE = BOOL (*)(SURFOBJ*);
using PFN_ENDDOC = BOOL (*)(SURFOBJ*, FLONG);

// The hooks the session calls, taken from the table by index.
struct Hooks {
  PFN_ENABLEPDEV enablePdev = nullptr;
  PFN_COMPLETEPDEV completePdev = nullptr;
  PFN_PDEV disablePdev = nullptr;
  PFN_ENABLESURFACE enableSurface = nullptr;
  PFN_PDEV disableSurface = nullptr;
  PFN_RESETPDEV resetPdev = nullptr;
  PFN_STARTDOC startDoc = nullptr;
  PFN_PAGE startPage = nullptr;
  PFN_PAGE sendPage = nullptr;
  PFN_ENDDOC endDoc = nullptr;
};

template <class T>
T As(PFN pfn) {
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(pfn));
}

// One device context: engine device, PDEV, surface.
struct DeviceContext {
  HDEV hdev = nullptr;
  DHPDEV dhpdev = nullptr;
  HSURF hsurf = nullptr;
  SURFOBJ* pso = nullptr;
  GDIINFO gdi{};
  DEVINFO dev{};
};

bool EnsureDemoPrinter(std::ostream& out, std::ostream& err) {
  HANDLE h = nullptr;
  const std::u16string name = zv::Utf8ToUtf16(kDemoPrinter);
  if (OpenPrinterW(name.c_str(), &h, nullptr)) {
    ClosePrinter(h);
    return true;
  }
  if (!zvhost::InstallDemoDriver(kDemoDriver, ZV_DEMO_MODEL, out, err)) return false;
  if (!zv::spooler::AddPrinter(name, zv::Utf8ToUtf16(kDemoDriver), u"FILE:")) {
    err << "zvgdi: cannot add the demo printer (error " << GetLastError() << ").\n";
    return false;
  }
  return zvhost::InstallPrinterData(kDemoPrinter, out, err);
}

// The rendering core in the driver folder, installed from the built modules
// when it is missing there or differs from the built one (size or time of
// last change); *installed tells whether it was.
std::u16string CoreModulePath(bool* installed, std::ostream& err) {
  namespace fs = std::filesystem;
  const std::u16string target = zv::spooler::DriverDirectory() + u"\\" + kCoreModule;
  const fs::path source = zvhost::ModuleDirectory() / "VQUC84RE.DLL";
  const fs::path hostTarget = zv::fs::ToHostPath(target);
  *installed = false;
  std::error_code ec, ec2;
  const auto sourceSize = fs::file_size(source, ec);
  const auto sourceTime = fs::last_write_time(source, ec2);
  if (ec || ec2) {
    err << "zvgdi: cannot read the built rendering core " << source << " (" << (ec ? ec : ec2).message() << ").\n";
    return {};
  }
  const auto targetSize = fs::file_size(hostTarget, ec);
  const auto targetTime = fs::last_write_time(hostTarget, ec2);
  if (!ec && !ec2 && targetSize == sourceSize && targetTime == sourceTime) return target;
  // Copied beside its place and renamed over the old file, so that a process
  // that has the old one loaded keeps its image.
  const fs::path temp = hostTarget.string() + ".installing";
  fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::last_write_time(temp, sourceTime, ec);
  if (!ec) fs::rename(temp, hostTarget, ec);
  if (ec) {
    fs::remove(temp, ec2);
    err << "zvgdi: cannot copy the rendering core into the driver folder (" << ec.message() << ").\n";
    return {};
  }
  *installed = true;
  return target;
}

// The printer's default DEVMODE (PRINTER_INFO_2).
std::vector<BYTE> DefaultDevMode(HANDLE hPrinter) {
  DWORD cbNeeded = 0;
  GetPrinterW(hPrinter, 2, nullptr, 0, &cbNeeded);
  if (!cbNeeded) return {};
  std::vector<BYTE> info(cbNeeded);
  if (!GetPrinterW(hPrinter, 2, info.data(), cbNeeded, &cbNeeded)) return {};
  const DEVMODEW* pdm = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  if (!pdm) return {};
  const auto* p = reinterpret_cast<const BYTE*>(pdm);
  return std::vector<BYTE>(p, p + pdm->dmSize + pdm->dmDriverExtra);
}

// The DEVMODE of a new device context: the printer's default as the
// driver's DEVMODE processing completes it (what the user-interface library
// hands the engine before the PDEV is enabled).
std::vector<BYTE> DeviceContextDevMode(HANDLE hPrinter, const std::u16string& printerName) {
  std::vector<BYTE> input = DefaultDevMode(hPrinter);
  if (input.empty()) return input;
  CPrinterData pd;
  if (!pd.Setup(nullptr, printerName.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false)) return input;
  std::vector<BYTE> output(std::max<size_t>(pd.GetDevModeSizeW(), input.size()), 0);
  if (!pd.ProcessDevMode(reinterpret_cast<const DEVMODEW*>(input.data()), static_cast<DWORD>(input.size()),
                         reinterpret_cast<DEVMODEW*>(output.data()), static_cast<DWORD>(output.size()),
                         DM_IN_BUFFER | DM_OUT_BUFFER, true))
    return input;
  const auto* pdm = reinterpret_cast<const DEVMODEW*>(output.data());
  output.resize(std::min<size_t>(output.size(), size_t{pdm->dmSize} + pdm->dmDriverExtra));
  return output;
}

bool OpenDevice(const Hooks& hooks, std::vector<BYTE>& devmode, std::u16string& printerName, HANDLE hPrinter,
                DeviceContext* pdc, std::ostream& err) {
  pdc->hdev = zv::engine::CreateDevice();
  pdc->dhpdev = hooks.enablePdev(reinterpret_cast<DEVMODEW*>(devmode.data()), printerName.data(), 0, nullptr,
                                 sizeof(pdc->gdi), reinterpret_cast<ULONG*>(&pdc->gdi), sizeof(pdc->dev), &pdc->dev,
                                 pdc->hdev, printerName.data(), hPrinter);
  if (!pdc->dhpdev) {
    err << "zvgdi: DrvEnablePDEV failed.\n";
    return false;
  }
  zv::engine::BindDevice(pdc->hdev, pdc->dhpdev);
  hooks.completePdev(pdc->dhpdev, pdc->hdev);
  pdc->hsurf = hooks.enableSurface(pdc->dhpdev);
  if (!pdc->hsurf) {
    err << "zvgdi: DrvEnableSurface failed (" << pdc->gdi.ulHorzRes << " x " << pdc->gdi.ulVertRes << " pixels).\n";
    return false;
  }
  pdc->pso = EngLockSurface(pdc->hsurf);
  return pdc->pso != nullptr;
}

void CloseDevice(const Hooks& hooks, DeviceContext* pdc) {
  if (pdc->pso) EngUnlockSurface(pdc->pso);
  if (pdc->dhpdev) {
    hooks.disableSurface(pdc->dhpdev);
    hooks.disablePdev(pdc->dhpdev);
  }
  if (pdc->hdev) zv::engine::DeleteDevice(pdc->hdev);
  *pdc = DeviceContext{};
}

}  // namespace

bool RunSession(const SessionOptions& options, SessionReport* report, std::ostream& out, std::ostream& err) {
  SessionReport local;
  SessionReport& rep = report ? *report : local;
  DLM_Initialize();

  std::string printer = options.printer;
  if (printer.empty()) {
    if (!EnsureDemoPrinter(out, err)) return false;
    printer = kDemoPrinter;
  }
  std::u16string printerName = zv::Utf8ToUtf16(printer);
  HANDLE hPrinter = nullptr;
  if (!OpenPrinterW(printerName.c_str(), &hPrinter, nullptr)) {
    err << "zvgdi: cannot open the printer \"" << printer << "\" (error " << GetLastError() << ").\n";
    return false;
  }
  struct PrinterCloser {
    HANDLE h;
    ~PrinterCloser() { ClosePrinter(h); }
  } closer{hPrinter};

  std::vector<BYTE> devmode =
      options.devmode.empty() ? DeviceContextDevMode(hPrinter, printerName) : std::vector<BYTE>(options.devmode);
  if (devmode.empty()) {
    err << "zvgdi: the printer \"" << printer << "\" has no default DEVMODE.\n";
    return false;
  }

  bool coreInstalled = false;
  const std::u16string corePath = CoreModulePath(&coreInstalled, err);
  if (corePath.empty()) return false;
  if (report) report->coreInstalled = coreInstalled;
  HMODULE hCore = LoadLibraryW(corePath.c_str());
  if (!hCore) {
    err << "zvgdi: cannot load the rendering core (" << zv::loader::LastLoadError() << ").\n";
    return false;
  }
  struct ModuleCloser {
    HMODULE h;
    ~ModuleCloser() { FreeLibrary(h); }
  } moduleCloser{hCore};

  auto query = reinterpret_cast<PFN_QUERY>(GetProcAddress(hCore, "DrvQueryDriverInfo"));
  auto enable = reinterpret_cast<PFN_ENABLE>(GetProcAddress(hCore, "DrvEnableDriver"));
  auto disable = reinterpret_cast<PFN_DISABLE>(GetProcAddress(hCore, "DrvDisableDriver"));
  if (!query || !enable || !disable) {
    err << "zvgdi: the rendering core lacks its exports.\n";
    return false;
  }
  DWORD dwUserMode = 0;
  DWORD cbNeeded = 0;
  if (!query(DRVQUERY_USERMODE, &dwUserMode, sizeof(dwUserMode), &cbNeeded) || dwUserMode != 1) {
    err << "zvgdi: the rendering core is not a user-mode driver.\n";
    return false;
  }
  DRVENABLEDATA ded{};
  if (!enable(ENGINE_VERSION_CURRENT, sizeof(ded), &ded)) {
    err << "zvgdi: DrvEnableDriver failed.\n";
    return false;
  }
  rep.hookCount = ded.c;
  std::map<ULONG, PFN> table;
  for (ULONG i = 0; i < ded.c; ++i) {
    rep.hookIndexes.push_back(ded.pdrvfn[i].iFunc);
    table[ded.pdrvfn[i].iFunc] = ded.pdrvfn[i].pfn;
  }
  Hooks hooks;
  hooks.enablePdev = As<PFN_ENABLEPDEV>(table[INDEX_DrvEnablePDEV]);
  hooks.completePdev = As<PFN_COMPLETEPDEV>(table[INDEX_DrvCompletePDEV]);
  hooks.disablePdev = As<PFN_PDEV>(table[INDEX_DrvDisablePDEV]);
  hooks.enableSurface = As<PFN_ENABLESURFACE>(table[INDEX_DrvEnableSurface]);
  hooks.disableSurface = As<PFN_PDEV>(table[INDEX_DrvDisableSurface]);
  hooks.resetPdev = As<PFN_RESETPDEV>(table[INDEX_DrvResetPDEV]);
  hooks.startDoc = As<PFN_STARTDOC>(table[INDEX_DrvStartDoc]);
  hooks.startPage = As<PFN_PAGE>(table[INDEX_DrvStartPage]);
  hooks.sendPage = As<PFN_PAGE>(table[INDEX_DrvSendPage]);
  hooks.endDoc = As<PFN_ENDDOC>(table[INDEX_DrvEndDoc]);
  if (!hooks.enablePdev || !hooks.completePdev || !hooks.disablePdev || !hooks.enableSurface ||
      !hooks.disableSurface || !hooks.resetPdev || !hooks.startDoc || !hooks.startPage || !hooks.sendPage ||
      !hooks.endDoc) {
    err << "zvgdi: the hook table lacks a document hook.\n";
    disable();
    return false;
  }
  out << "Rendering core enabled: " << ded.c << " hooks, interface version 0x" << std::hex << ded.iDriverVersion
      << std::dec << ".\n";

  DeviceContext dc;
  bool ok = OpenDevice(hooks, devmode, printerName, hPrinter, &dc, err);
  if (ok) {
    rep.horzRes = dc.gdi.ulHorzRes;
    rep.vertRes = dc.gdi.ulVertRes;
    rep.bitsPixel = dc.gdi.cBitsPixel;
    out << "PDEV enabled: " << dc.gdi.ulHorzRes << " x " << dc.gdi.ulVertRes << " pixels, " << dc.gdi.ulLogPixelsX
        << " x " << dc.gdi.ulLogPixelsY << " dpi, " << dc.gdi.cBitsPixel << " bits per pixel.\n";
  }
  std::u16string docName = zv::Utf8ToUtf16(options.documentName);
  for (int d = 0; ok && d < options.documents; ++d) {
    DOC_INFO_1W info{docName.data(), nullptr, nullptr};
    const DWORD jobId = StartDocPrinterW(hPrinter, 1, reinterpret_cast<LPBYTE>(&info));
    if (!jobId) {
      err << "zvgdi: StartDocPrinter failed (error " << GetLastError() << ").\n";
      ok = false;
      break;
    }
    rep.jobIds.push_back(jobId);
    if (!hooks.startDoc(dc.pso, docName.data(), jobId)) {
      err << "zvgdi: DrvStartDoc failed (error " << GetLastError() << ").\n";
      EndDocPrinter(hPrinter);
      ok = false;
      break;
    }
    for (int p = 0; ok && p < options.pages; ++p) {
      if (p > 0 && options.resetBetweenPages) {
        // ResetDC: a new PDEV and surface take the document over.
        DeviceContext next;
        if (!OpenDevice(hooks, devmode, printerName, hPrinter, &next, err) || !hooks.resetPdev(dc.dhpdev, next.dhpdev)) {
          err << "zvgdi: DrvResetPDEV failed.\n";
          CloseDevice(hooks, &next);
          ok = false;
          break;
        }
        CloseDevice(hooks, &dc);
        dc = next;
        ++rep.resets;
        if (!hooks.startDoc(dc.pso, docName.data(), jobId)) {
          err << "zvgdi: DrvStartDoc after the reset failed.\n";
          ok = false;
          break;
        }
      }
      const auto pageStart = std::chrono::steady_clock::now();
      const bool pageOk = hooks.startPage(dc.pso) && hooks.sendPage(dc.pso);
      rep.pageSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - pageStart).count();
      if (!pageOk) {
        err << "zvgdi: page " << p + 1 << " failed.\n";
        ok = false;
        break;
      }
      ++rep.pagesSent;
    }
    if (!hooks.endDoc(dc.pso, 0)) {
      err << "zvgdi: DrvEndDoc failed.\n";
      ok = false;
    }
    EndDocPrinter(hPrinter);
    if (ok) {
      // What the spooler holds for the device; empty while the printer has
      // no page-description module to write the job's language.
      const size_t cbJob = zv::spooler::ReadJobBytes(jobId).size();
      out << "Document " << d + 1 << " printed as job " << jobId << ": " << options.pages
          << (options.pages == 1 ? " page, " : " pages, ") << cbJob << (cbJob == 1 ? " byte" : " bytes")
          << " in " << zv::spooler::JobFilePath(jobId).string() << ".\n";
    }
  }
  CloseDevice(hooks, &dc);
  disable();
  return ok;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  SessionOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto number = [&](int* pValue) {
      if (i + 1 >= args.size()) return false;
      try {
        *pValue = std::stoi(args[++i]);
      } catch (...) {
        return false;
      }
      return *pValue >= 0 && *pValue <= 1000;
    };
    if (a == "--printer" && i + 1 < args.size()) {
      options.printer = args[++i];
    } else if (a == "--documents") {
      if (!number(&options.documents)) return err << "zvgdi: --documents needs a count.\n", 2;
    } else if (a == "--pages") {
      if (!number(&options.pages)) return err << "zvgdi: --pages needs a count.\n", 2;
    } else if (a == "--reset") {
      options.resetBetweenPages = true;
    } else {
      err << "usage: zvgdi [--printer NAME] [--documents N] [--pages N] [--reset]\n";
      return 2;
    }
  }
  return RunSession(options, nullptr, out, err) ? 0 : 1;
}

}  // namespace zvgdi
