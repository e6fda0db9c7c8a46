// The provider the PrintTicket fuzz targets talk to: bound to a printer of
// the demo model, with the base capabilities file in the driver folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "flat_test_printer.h"
#include "framework/module_record.h"
#include "framework/printer_data.h"
#include "platform/com.h"
#include "platform/fs.h"
#include "platform/oleauto.h"
#include "platform/printticket.h"
#include "platform/spooler.h"
#include "platform/xml.h"
#include "print_capabilities.h"
#include "pt_provider.h"

namespace ptfuzz {

inline void CopyToDriverFolder(const char* source, const char* name) {
  const std::filesystem::path target = zv::fs::ToHostPath(zv::spooler::DriverDirectory()) / name;
  std::error_code ec;
  std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) std::abort();
}

// A DEVMODE of the driver's current layout with the main private block.
inline const std::vector<BYTE>& DefaultDevMode() {
  static const std::vector<BYTE> bytes = zvtest::MainDevMode();
  return bytes;
}

// The provider builds its capabilities document on the first request and
// keeps it; a request whose DEVMODE cannot build it builds it again on the
// next. Built here once from the default DEVMODE, before the first input,
// every input works on a copy of the same document: no input pays for the
// build, and what an input does no longer depends on the input that
// happened to come first.
inline void WarmUp(IPrintTicketProvider* p) {
  zv::com::ComPtr<IXMLDOMDocument2> ticket;
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                       reinterpret_cast<void**>(&ticket)) != S_OK ||
      ticket->loadXML(zv::com::Bstr(u"<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/"
                                    u"printing/printschemaframework' version='1'/>"),
                      &ok) != S_OK)
    std::abort();
  std::vector<BYTE> devmode = DefaultDevMode();
  if (p->ConvertDevModeToPrintTicket(static_cast<ULONG>(devmode.size()), reinterpret_cast<DEVMODEW*>(devmode.data()),
                                     ticket.Get()) != S_OK)
    std::abort();
}

// The printer data's current DEVMODE as the warm-up left it, taken once.
inline const std::vector<BYTE>& StartDevMode(IZvPTProvider* p) {
  static const std::vector<BYTE> bytes = [p] {
    const DEVMODEW* pCurrent = p->PrinterData()->GetDevModeW();
    if (!pCurrent) std::abort();
    const size_t cb = size_t{pCurrent->dmSize} + pCurrent->dmDriverExtra;
    if (cb == 0 || cb > p->PrinterData()->GetDevModeSizeW()) std::abort();
    const auto* pBytes = reinterpret_cast<const BYTE*>(pCurrent);
    return std::vector<BYTE>(pBytes, pBytes + cb);
  }();
  return bytes;
}

inline IZvPTProvider* Provider() {
  static IZvPTProvider* provider = [] {
    constexpr char16_t kDriver[] = u"ZV Fuzz Driver";
    constexpr char16_t kPrinter[] = u"ZV Fuzz Printer";
    if (FAILED(CoInitialize(nullptr))) std::abort();
    if (!zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL", {})) std::abort();
    CopyToDriverFolder(ZV_FUZZ_MODEL, "ZV-C4535.xml");
    CopyToDriverFolder(ZV_FUZZ_BASE, "VQBASE2.xml");
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    if (!zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:")) std::abort();
    static HANDLE hPrinter = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(kPrinter, &hPrinter, &defaults)) std::abort();
    // The printer's module records are in place, as an installed printer's
    // are: one feature-set record, switched off, so that no library is
    // loaded. Without any, every request would run the standard modules'
    // install again, to no avail (the package lists no module files).
    ModuleRecord record{};
    record.dwSize = kModuleRecordSize;
    if (SetPrinterDataW(hPrinter, u"FeatureSet1", REG_BINARY, reinterpret_cast<const BYTE*>(&record),
                        sizeof record) != ERROR_SUCCESS)
      std::abort();
    IClassFactory* factory = nullptr;
    IPrintTicketProvider* p = nullptr;
    if (pt::GetClassObject(pt::kProviderClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK ||
        factory->CreateInstance(nullptr, IID_IPrintTicketProvider, reinterpret_cast<void**>(&p)) != S_OK)
      std::abort();
    factory->Release();
    SHIMOPTS options;
    DWORD mask = 0;
    INT cNs = 0;
    BSTR* pNs = nullptr;
    if (p->BindPrinter(hPrinter, 1, &options, &mask, &cNs, &pNs) != S_OK) std::abort();
    WarmUp(p);
    StartDevMode(static_cast<IZvPTProvider*>(p));
    return static_cast<IZvPTProvider*>(p);
  }();
  return provider;
}

// Brings the printer data's current DEVMODE back to the one the warm-up
// left: requests that start from the current DEVMODE (a ticket applied to
// it, a validation that writes its result there) then see the same DEVMODE
// whichever input came before.
inline void ResetCurrentDevMode(IZvPTProvider* p) {
  const std::vector<BYTE>& start = StartDevMode(p);
  if (!p->PrinterData()->SetCurrentDevMode(reinterpret_cast<const DEVMODEW*>(start.data()))) std::abort();
}

// Brings the capabilities' working copy back to the built document, as the
// next request would before it starts. Called at the end of an input, the
// nodes the input's request added are freed within the same input: what one
// input allocates it frees, and the fuzzer has no cause to run it again for
// a leak check.
inline void ResetWorkingCopy(IZvPTProvider* p) {
  IZvPrintCapabilities* caps = p->Capabilities();
  if (!caps) return;
  zv::com::ComPtr<IXMLDOMDocument2> work;
  if (caps->GetWorkingCopy(p->Printer(), p->PrinterData(), &work, nullptr) != S_OK || !work) std::abort();
}

// The text as a ticket, parsed as the print system parses tickets; null when
// refused.
inline zv::com::ComPtr<IXMLDOMDocument2> ParseText(const uint8_t* data, size_t size) {
  zv::com::ComPtr<IStream> stream;
  if (FAILED(zv::com::CreateMemoryStream(data, size, &stream))) std::abort();
  zv::com::ComPtr<IXMLDOMDocument2> doc;
  BSTR message = nullptr;
  const HRESULT hr = zv::printticket::ParseTicket(stream.Get(), &doc, &message);
  SysFreeString(message);
  return SUCCEEDED(hr) ? doc : nullptr;
}

}  // namespace ptfuzz
