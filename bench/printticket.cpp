// PrintTicket provider speed and allocation, on a printer of the demo model:
// ConvertDevModeToPrintTicket of the printer's default DEVMODE (target: at
// most 2 ms and 2 MB allocated per call); GetPrintCapabilities, the copy and
// the per-request pass (at most 10 ms and 8 MB, also with stored custom
// papers, mailboxes and user boxes; with a ticket at most 15 ms); the first build with the feature
// writers (at most 50 ms); the copy-out against a plain libxml2 parse and serialisation of the
// same document in the same run (at most 3 times as long); the ticket to
// DEVMODE direction and validation, and the DEVMODE-to-PrintTicket
// converter with every option writer, and MxdcGetPDEVAdjustment (below). The counter
// "bytes" is what one call allocates (operator new and libxml2 together).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlmemory.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "dm2pt.h"
#include "flat_test_printer.h"
#include "framework/private_block.h"
#include "framework/printer_data.h"
#include "pdev_adjustment.h"
#include "platform/com.h"
#include "platform/fs.h"
#include "platform/oleauto.h"
#include "platform/printticket.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/xml.h"
#include "print_capabilities.h"
#include "pt_provider.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;

// ---- Allocation count ------------------------------------------------------------

namespace {
std::atomic<size_t> g_bytes{0};

void* CountedMalloc(size_t n) {
  g_bytes += n;
  return std::malloc(n);
}
void* CountedRealloc(void* p, size_t n) {
  g_bytes += n;
  return std::realloc(p, n);
}
char* CountedStrdup(const char* s) {
  const size_t n = std::strlen(s) + 1;
  g_bytes += n;
  char* p = static_cast<char*>(std::malloc(n));
  if (p) std::memcpy(p, s, n);
  return p;
}
// libxml2's allocations are counted from the first document on.
const bool g_xmlCounted = [] {
  return xmlMemSetup(std::free, CountedMalloc, CountedRealloc, CountedStrdup) == 0;
}();
}  // namespace

// The C allocator behind operator new and delete, called through pointers so
// that the pairs stay opaque to the compiler.
namespace {
void* (*volatile g_malloc)(size_t) = std::malloc;
void (*volatile g_free)(void*) = std::free;
}  // namespace

void* operator new(size_t n) {
  g_bytes += n;
  if (void* p = g_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { g_free(p); }
void operator delete(void* p, size_t) noexcept { g_free(p); }

namespace {

constexpr char16_t kDriver[] = u"ZV Bench Driver";
constexpr char16_t kPrinter[] = u"ZV Bench Printer";

std::vector<BYTE> DefaultDevMode() { return zvtest::MainDevMode(); }

// A printer of the demo model with the base file; its default DEVMODE holds
// the main private block.
struct Printer {
  HANDLE hPrinter = nullptr;
  std::vector<BYTE> devmode = DefaultDevMode();
  bool ok = false;

  Printer() {
    if (FAILED(CoInitialize(nullptr))) return;
    // The user-interface feature library goes with the driver, as with an
    // installed driver: its module records are written on the first setup,
    // and each printer-data setup finds them.
    if (!zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL",
                                       {u"ZV-C4535.xml", u"VQFS84RE.DLL"}))
      return;
    const std::filesystem::path folder = zv::fs::ToHostPath(zv::spooler::DriverDirectory());
    std::error_code ec;
    std::filesystem::copy_file(ZV_BENCH_FEATURE_LIBRARY, folder / "VQFS84RE.DLL",
                               std::filesystem::copy_options::overwrite_existing, ec);
    std::filesystem::copy_file(ZV_BENCH_MODEL, folder / "ZV-C4535.xml", std::filesystem::copy_options::overwrite_existing,
                               ec);
    std::filesystem::copy_file(ZV_BENCH_BASE, folder / "VQBASE2.xml", std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (ec) return;
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    if (!zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:")) return;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(kPrinter, &hPrinter, &defaults)) return;
    PRINTER_INFO_8W info8{reinterpret_cast<DEVMODEW*>(devmode.data())};
    ok = SetPrinterW(hPrinter, 8, reinterpret_cast<LPBYTE>(&info8), 0);
  }
};

Printer& ThePrinter() {
  static Printer printer;
  return printer;
}

IPrintTicketProvider* NewProvider() {
  Printer& p = ThePrinter();
  if (!p.ok) return nullptr;
  IClassFactory* factory = nullptr;
  IPrintTicketProvider* provider = nullptr;
  if (pt::GetClassObject(pt::kProviderClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK)
    return nullptr;
  const HRESULT hr =
      factory->CreateInstance(nullptr, IID_IPrintTicketProvider, reinterpret_cast<void**>(&provider));
  factory->Release();
  if (hr != S_OK) return nullptr;
  SHIMOPTS options;
  DWORD mask = 0;
  INT cNs = 0;
  BSTR* pNs = nullptr;
  if (provider->BindPrinter(p.hPrinter, 1, &options, &mask, &cNs, &pNs) != S_OK) {
    provider->Release();
    return nullptr;
  }
  return provider;
}

ComPtr<IXMLDOMDocument2> EmptyTicket() {
  ComPtr<IXMLDOMDocument2> d;
  CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                   reinterpret_cast<void**>(&d));
  VARIANT_BOOL ok = VARIANT_FALSE;
  d->loadXML(Bstr(u"<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/"
                  u"printschemaframework' version='1'/>"),
             &ok);
  return d;
}

void ReportBytes(benchmark::State& state, size_t before) {
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(g_bytes.load() - before), benchmark::Counter::kAvgIterations);
}

// The copies of the capabilities after a first call that builds them (with
// a ticket: its conflicts marked too).
void MeasureCapabilities(benchmark::State& state, IPrintTicketProvider* provider,
                         IXMLDOMDocument2* pTicket = nullptr) {
  ComPtr<IXMLDOMDocument2> warm;
  provider->GetPrintCapabilities(nullptr, &warm);
  const size_t before = g_bytes.load();
  for (auto _ : state) {
    ComPtr<IXMLDOMDocument2> caps;
    if (FAILED(provider->GetPrintCapabilities(pTicket, &caps)) || !caps) {
      state.SkipWithError("capabilities failed");
      break;
    }
  }
  ReportBytes(state, before);
}

void BM_ConvertDevModeToPrintTicket(benchmark::State& state) {
  IPrintTicketProvider* provider = NewProvider();
  if (!provider) {
    state.SkipWithError("no provider");
    return;
  }
  std::vector<BYTE> devmode = ThePrinter().devmode;
  // The first call builds the capabilities; the calls measured copy them.
  ComPtr<IXMLDOMDocument2> warm = EmptyTicket();
  provider->ConvertDevModeToPrintTicket(kDevModeWSize, reinterpret_cast<DEVMODEW*>(devmode.data()), warm.Get());
  const size_t before = g_bytes.load();
  for (auto _ : state) {
    ComPtr<IXMLDOMDocument2> ticket = EmptyTicket();
    if (provider->ConvertDevModeToPrintTicket(kDevModeWSize, reinterpret_cast<DEVMODEW*>(devmode.data()),
                                              ticket.Get()) != S_OK) {
      state.SkipWithError("conversion failed");
      break;
    }
  }
  ReportBytes(state, before);
  provider->Release();
}
BENCHMARK(BM_ConvertDevModeToPrintTicket)->Unit(benchmark::kMicrosecond);

void BM_GetPrintCapabilities(benchmark::State& state) {
  IPrintTicketProvider* provider = NewProvider();
  if (!provider) {
    state.SkipWithError("no provider");
    return;
  }
  MeasureCapabilities(state, provider);
  provider->Release();
}
BENCHMARK(BM_GetPrintCapabilities)->Unit(benchmark::kMicrosecond);

// The same with a ticket whose paper, source, binding, layout and
// orientation each run their rules (target: at most 15 ms).
void BM_GetPrintCapabilitiesWithTicket(benchmark::State& state) {
  IPrintTicketProvider* provider = NewProvider();
  if (!provider) {
    state.SkipWithError("no provider");
    return;
  }
  ComPtr<IXMLDOMDocument2> ticket = EmptyTicket();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ticket->loadXML(
      Bstr(u"<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
           u"xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' version='1'>"
           u"<psf:Feature name='psk:PageMediaSize'><psf:Option name='psk:NorthAmericaNumber10Envelope'/></psf:Feature>"
           u"<psf:Feature name='psk:PageInputBin'><psf:Option name='psk:Manual'/></psf:Feature>"
           u"<psf:Feature name='psk:JobBindAllDocuments'><psf:Option name='psk:Booklet'/></psf:Feature>"
           u"<psf:Feature name='psk:PageMediaType'><psf:Option name='psk:Bond'/></psf:Feature>"
           u"<psf:Feature name='psk:PageOrientation'><psf:Option name='psk:Landscape'/></psf:Feature>"
           u"</psf:PrintTicket>"),
      &ok);
  if (ok != VARIANT_TRUE) {
    state.SkipWithError("ticket did not load");
    provider->Release();
    return;
  }
  MeasureCapabilities(state, provider, ticket.Get());
  provider->Release();
}
BENCHMARK(BM_GetPrintCapabilitiesWithTicket)->Unit(benchmark::kMicrosecond);

// The same with stored lists the per-request pass writes into every copy:
// 50 custom papers, 20 virtual mailboxes, 20 user boxes and, where the
// model has job accounting, 20 accounts of 10 user names each.
void BM_GetPrintCapabilitiesWithStoredLists(benchmark::State& state) {
  Printer& p = ThePrinter();
  IPrintTicketProvider* provider = NewProvider();
  if (!provider) {
    state.SkipWithError("no provider");
    return;
  }
  auto setDword = [&](const char16_t* name, DWORD v) {
    return SetPrinterDataW(p.hPrinter, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<LPBYTE>(&v), 4);
  };
  std::vector<BYTE> papers(50 * 48, 0), mailboxes(20 * 98, 0), boxes(20 * 414, 0);
  for (int i = 0; i < 50; ++i) {
    std::snprintf(reinterpret_cast<char*>(&papers[48 * i]), 32, "Paper %d", i);
    const DWORD w = 2000 + i, l = 3000, unit = 1;
    std::memcpy(&papers[48 * i + 32], &w, 4);
    std::memcpy(&papers[48 * i + 36], &l, 4);
    std::memcpy(&papers[48 * i + 40], &unit, 4);
  }
  for (int i = 0; i < 20; ++i) {
    mailboxes[98 * i] = 'M';
    mailboxes[98 * i + 64] = 't';
    boxes[414 * i] = 'B';
    std::memcpy(&boxes[414 * i + 388], "0001", 4);
    boxes[414 * i + 411] = 1;
  }
  std::vector<BYTE> accounts(20 * 25696, 0);
  for (int i = 0; i < 20; ++i) {
    BYTE* e = &accounts[25696 * static_cast<size_t>(i)];
    e[0] = static_cast<BYTE>('1' + i % 9);
    e[18] = 'D';
    for (int u = 0; u < 10; ++u) e[84 + 256 * u] = static_cast<BYTE>('a' + u);
  }
  bool ok = setDword(u"JtCPSCount", 50) == ERROR_SUCCESS && setDword(u"JtVMBCount", 20) == ERROR_SUCCESS &&
            setDword(u"JtUBOXCount", 20) == ERROR_SUCCESS && setDword(u"JtManageListCount", 20) == ERROR_SUCCESS;
  for (const char16_t* name : {u"JtManageList2W", u"JtManageListW"})
    ok = ok && SetPrinterDataW(p.hPrinter, const_cast<LPWSTR>(name), REG_BINARY, accounts.data(),
                               static_cast<DWORD>(accounts.size())) == ERROR_SUCCESS;
  ok = ok && SetPrinterDataW(p.hPrinter, const_cast<LPWSTR>(u"JtCPSData"), REG_BINARY, papers.data(),
                             static_cast<DWORD>(papers.size())) == ERROR_SUCCESS;
  ok = ok && SetPrinterDataW(p.hPrinter, const_cast<LPWSTR>(u"JtVMBData"), REG_BINARY, mailboxes.data(),
                             static_cast<DWORD>(mailboxes.size())) == ERROR_SUCCESS;
  ok = ok && SetPrinterDataW(p.hPrinter, const_cast<LPWSTR>(u"JtUBOXData"), REG_BINARY, boxes.data(),
                             static_cast<DWORD>(boxes.size())) == ERROR_SUCCESS;
  if (!ok) {
    state.SkipWithError("stored lists not written");
    provider->Release();
    return;
  }
  MeasureCapabilities(state, provider);
  provider->Release();
  for (const char16_t* name : {u"JtCPSCount", u"JtCPSData", u"JtVMBCount", u"JtVMBData", u"JtUBOXCount", u"JtUBOXData",
                               u"JtManageListCount", u"JtManageList2W", u"JtManageListW"})
    DeletePrinterDataW(p.hPrinter, const_cast<LPWSTR>(name));
}
BENCHMARK(BM_GetPrintCapabilitiesWithStoredLists)->Unit(benchmark::kMicrosecond);

void BM_FirstBuild(benchmark::State& state) {
  Printer& p = ThePrinter();
  CPrinterData pd;
  if (!p.ok || !pd.Setup(p.hPrinter, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false)) {
    state.SkipWithError("no printer");
    return;
  }
  const size_t before = g_bytes.load();
  for (auto _ : state) {
    IZvPrintCapabilities builder;
    ComPtr<IXMLDOMDocument2> caps;
    if (builder.BuildPrintCapabilities(p.hPrinter, &pd, &caps, nullptr) != S_OK) {
      state.SkipWithError("build failed");
      break;
    }
  }
  ReportBytes(state, before);
}
BENCHMARK(BM_FirstBuild)->Unit(benchmark::kMillisecond);

// The copy-out of the built document, and for comparison a plain libxml2
// parse and serialisation of the same text.
std::string BuiltText() {
  IPrintTicketProvider* provider = NewProvider();
  if (!provider) return {};
  ComPtr<IXMLDOMDocument2> caps;
  std::string text;
  if (provider->GetPrintCapabilities(nullptr, &caps) == S_OK) {
    Bstr xml;
    caps->get_xml(xml.Out());
    text = zv::Utf16ToUtf8(xml.View());
  }
  provider->Release();
  return text;
}

void BM_CopyOut(benchmark::State& state) {
  const std::string text = BuiltText();
  ComPtr<IXMLDOMDocument2> doc = EmptyTicket();
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (text.empty() || doc->loadXML(Bstr(zv::Utf8ToUtf16(text)), &ok) != S_OK) {
    state.SkipWithError("no document");
    return;
  }
  ZvPTXMLHandler xml;
  if (xml.SetDocument(doc.Get()) != S_OK) {
    state.SkipWithError("no root");
    return;
  }
  doc->Release();
  const size_t before = g_bytes.load();
  for (auto _ : state) {
    ComPtr<IXMLDOMDocument2> copy;
    if (xml.CloneDocument(&copy) != S_OK) {
      state.SkipWithError("copy failed");
      break;
    }
  }
  ReportBytes(state, before);
  xml.ReleaseRootElement();
}
BENCHMARK(BM_CopyOut)->Unit(benchmark::kMicrosecond);

void BM_PlainLibxml2ParseAndSerialise(benchmark::State& state) {
  const std::string text = BuiltText();
  if (text.empty()) {
    state.SkipWithError("no document");
    return;
  }
  xmlDocPtr source = xmlReadMemory(text.data(), static_cast<int>(text.size()), "caps.xml", nullptr, XML_PARSE_NONET);
  xmlChar* serialised = nullptr;
  int cb = 0;
  xmlDocDumpMemory(source, &serialised, &cb);
  xmlFreeDoc(source);
  const size_t before = g_bytes.load();
  for (auto _ : state) {
    xmlChar* out = nullptr;
    int n = 0;
    xmlDocDumpMemory(source = xmlReadMemory(reinterpret_cast<const char*>(serialised), cb, "caps.xml", nullptr,
                                            XML_PARSE_NONET),
                     &out, &n);
    benchmark::DoNotOptimize(out);
    xmlFree(out);
    xmlFreeDoc(source);
  }
  ReportBytes(state, before);
  xmlFree(serialised);
}
BENCHMARK(BM_PlainLibxml2ParseAndSerialise)->Unit(benchmark::kMicrosecond);

// ---- The other direction -------------------------------------------------------
// ConvertPrintTicketToDevMode of the demo printer's full ticket, as
// ConvertDevModeToPrintTicket writes it (target: at most 2 ms and 2 MB per
// call); ValidatePrintTicket of that ticket (at most 15 ms); and the whole
// round trip DEVMODE -> ticket -> DEVMODE beside them.

ComPtr<IXMLDOMDocument2> FullTicket(IPrintTicketProvider* provider) {
  std::vector<BYTE> devmode = ThePrinter().devmode;
  ComPtr<IXMLDOMDocument2> ticket = EmptyTicket();
  if (provider->ConvertDevModeToPrintTicket(kDevModeWSize, reinterpret_cast<DEVMODEW*>(devmode.data()),
                                            ticket.Get()) != S_OK)
    return nullptr;
  return ticket;
}

void BM_ConvertPrintTicketToDevMode(benchmark::State& state) {
  IPrintTicketProvider* provider = NewProvider();
  ComPtr<IXMLDOMDocument2> ticket = provider ? FullTicket(provider) : nullptr;
  if (!ticket) {
    state.SkipWithError("no provider or ticket");
    if (provider) provider->Release();
    return;
  }
  std::vector<BYTE> devmode = ThePrinter().devmode;
  const size_t before = g_bytes.load();
  for (auto _ : state) {
    DEVMODEW* pOut = nullptr;
    ULONG cbOut = 0;
    if (provider->ConvertPrintTicketToDevMode(ticket.Get(), kDevModeWSize, reinterpret_cast<DEVMODEW*>(devmode.data()),
                                              &cbOut, &pOut) != S_OK) {
      state.SkipWithError("conversion failed");
      break;
    }
    GlobalFree(pOut);
  }
  ReportBytes(state, before);
  provider->Release();
}
BENCHMARK(BM_ConvertPrintTicketToDevMode)->Unit(benchmark::kMicrosecond);

void BM_ValidatePrintTicket(benchmark::State& state) {
  IPrintTicketProvider* provider = NewProvider();
  ComPtr<IXMLDOMDocument2> ticket = provider ? FullTicket(provider) : nullptr;
  if (!ticket) {
    state.SkipWithError("no provider or ticket");
    if (provider) provider->Release();
    return;
  }
  const size_t before = g_bytes.load();
  for (auto _ : state) {
    // Validation of a validated ticket gives it back unchanged: the same
    // document serves every iteration.
    if (provider->ValidatePrintTicket(ticket.Get()) != S_PT_CONFLICT_RESOLVED) {
      state.SkipWithError("validation failed");
      break;
    }
  }
  ReportBytes(state, before);
  provider->Release();
}
BENCHMARK(BM_ValidatePrintTicket)->Unit(benchmark::kMicrosecond);

void BM_DevModeTicketDevModeRoundTrip(benchmark::State& state) {
  IPrintTicketProvider* provider = NewProvider();
  if (!provider) {
    state.SkipWithError("no provider");
    return;
  }
  std::vector<BYTE> devmode = ThePrinter().devmode;
  ComPtr<IXMLDOMDocument2> warm = FullTicket(provider);
  const size_t before = g_bytes.load();
  for (auto _ : state) {
    ComPtr<IXMLDOMDocument2> ticket = EmptyTicket();
    DEVMODEW* pOut = nullptr;
    ULONG cbOut = 0;
    if (provider->ConvertDevModeToPrintTicket(kDevModeWSize, reinterpret_cast<DEVMODEW*>(devmode.data()),
                                              ticket.Get()) != S_OK ||
        provider->ConvertPrintTicketToDevMode(ticket.Get(), kDevModeWSize, reinterpret_cast<DEVMODEW*>(devmode.data()),
                                              &cbOut, &pOut) != S_OK) {
      state.SkipWithError("round trip failed");
      break;
    }
    GlobalFree(pOut);
  }
  ReportBytes(state, before);
  provider->Release();
}
BENCHMARK(BM_DevModeTicketDevModeRoundTrip)->Unit(benchmark::kMicrosecond);

// The converter alone over a base that offers every Feature of its dispatch
// table (each with the words None, Off, On, a one-sheet poster and one page
// per sheet), so that every option writer runs once per call (target: at
// most 2 ms per call).
std::string EveryFeatureBase() {
  std::string b =
      "<psf:PrintCapabilities xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
      "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' "
      "xmlns:ns0000='http://schemas.morvadequel.example/printers/ZvDriver/v_1_0_' "
      "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:xsd='http://www.w3.org/2001/XMLSchema'>";
  for (size_t i = 0; i < IZvDM2PT::kFeatureCount; ++i) {
    const IZvDM2PT::FeatureRow& row = IZvDM2PT::kFeatures[i];
    const std::string name = (row.ns == pt::Ns::Private ? "ns0000:" : "psk:") + zv::Utf16ToUtf8(row.pszName);
    b += "<psf:Feature name='" + name + "'><psf:Option name='psk:None'/><psf:Option name='psk:Off'/>"
         "<psf:Option name='psk:On'/><psf:Option name='psk:One'><psf:ScoredProperty name='psk:SheetsPerPage'>"
         "<psf:Value xsi:type='xsd:integer'>1</psf:Value></psf:ScoredProperty><psf:ScoredProperty "
         "name='psk:PagesPerSheet'><psf:Value xsi:type='xsd:integer'>1</psf:Value></psf:ScoredProperty>"
         "</psf:Option></psf:Feature>";
  }
  return b + "</psf:PrintCapabilities>";
}

void BM_DevModeToPrintTicketEveryWriter(benchmark::State& state) {
  if (!ThePrinter().ok) {
    state.SkipWithError("no printer");
    return;
  }
  CPrinterData pd;
  if (!pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false)) {
    state.SkipWithError("no printer data");
    return;
  }
  std::vector<BYTE> devmode = ThePrinter().devmode;
  const std::u16string text = zv::Utf8ToUtf16(EveryFeatureBase());
  const size_t before = g_bytes.load();
  for (auto _ : state) {
    ComPtr<IXMLDOMDocument2> base;
    CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                     reinterpret_cast<void**>(&base));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    base->loadXML(Bstr(text), &loaded);
    ComPtr<IXMLDOMDocument2> ticket = EmptyTicket();
    IZvDM2PT conv(&pd);
    if (!loaded || conv.DevModeToPrintTicket(kDevModeWSize, reinterpret_cast<DEVMODEW*>(devmode.data()),
                                             ticket.Get(), base.Get()) != S_OK) {
      state.SkipWithError("conversion failed");
      break;
    }
  }
  ReportBytes(state, before);
}
BENCHMARK(BM_DevModeToPrintTicketEveryWriter)->Unit(benchmark::kMicrosecond);

// MxdcGetPDEVAdjustment on the printer's default DEVMODE, as the XPS
// document converter asks before each document: the printable area and
// the resolution (target: at most 0.1 ms a call, binding the printer data
// included).
void BM_MxdcGetPDEVAdjustment(benchmark::State& state) {
  Printer& p = ThePrinter();
  if (!p.ok) {
    state.SkipWithError("no printer");
    return;
  }
  std::vector<BYTE> devmode = p.devmode;
  RECT area{};
  PrintNamedProperty properties[2] = {};
  properties[0].pszName = const_cast<WCHAR*>(kMxdcImageableArea);
  properties[1].pszName = const_cast<WCHAR*>(kMxdcDotsPerInch);
  PrintPropertiesCollection collection{2, properties};
  const size_t before = g_bytes.load();
  for (auto _ : state) {
    properties[0].value.value.buffer.cbBuffer = sizeof area;
    properties[0].value.value.buffer.pBuffer = &area;
    if (pt::GetPdevAdjustment(p.hPrinter, static_cast<DWORD>(devmode.size()),
                              reinterpret_cast<DEVMODEW*>(devmode.data()), 0, nullptr, 1, &collection) != S_OK) {
      state.SkipWithError("the call failed");
      break;
    }
    benchmark::DoNotOptimize(area);
  }
  ReportBytes(state, before);
}
BENCHMARK(BM_MxdcGetPDEVAdjustment)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
