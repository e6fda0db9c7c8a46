// Arbitrary text as a PrintTicket that an application hands to the print
// system's ticket-to-DEVMODE conversion, onto the printer's default DEVMODE:
// nothing is read outside any buffer, and the DEVMODE handed out is one the
// driver takes back (its size fields within its bytes, the main block in
// place, and the printer data's check of any DEVMODE it is given). The same
// ticket handed to GetPrintCapabilities gives capabilities, with the
// ticket's conflicts marked, that pass the judge. Each input starts from
// the printer state the first one found.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../tests/pt_judge.h"
#include "framework/devmode_check.h"
#include "framework/pjl_text.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/oleauto.h"
#include "platform/strings.h"
#include "pt_fuzz_provider.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  IZvPTProvider* provider = ptfuzz::Provider();
  zv::com::ComPtr<IXMLDOMDocument2> ticket = ptfuzz::ParseText(data, size);
  if (!ticket) return 0;
  // Every input starts from the same printer state: the check below makes
  // the DEVMODE handed out current.
  ptfuzz::ResetCurrentDevMode(provider);
  std::vector<BYTE> input = ptfuzz::DefaultDevMode();
  DEVMODEW* pOut = nullptr;
  ULONG cbOut = 0;
  const HRESULT hr = provider->ConvertPrintTicketToDevMode(ticket.Get(), static_cast<ULONG>(input.size()),
                                                           reinterpret_cast<DEVMODEW*>(input.data()), &cbOut, &pOut);
  if (SUCCEEDED(hr)) {
    if (!pOut || cbOut != input.size() || !IsDevModeWithinBuffer(pOut, cbOut, DevModeCharSet::kWide) ||
        !CPTPCSupport::FindPrivateData(pOut, kBlockIdMain, 0) || !provider->PrinterData()->SetCurrentDevMode(pOut)) {
      std::fprintf(stderr, "the DEVMODE handed out is not one the driver takes (hr 0x%08X, %lu of %zu bytes)\n",
                   static_cast<unsigned>(hr), static_cast<unsigned long>(cbOut), input.size());
      std::abort();
    }
  }
  if (pOut) GlobalFree(pOut);

  zv::com::ComPtr<IXMLDOMDocument2> caps;
  const HRESULT hrCaps = provider->GetPrintCapabilities(ticket.Get(), &caps);
  if (caps) {
    zv::com::Bstr xml;
    if (caps->get_xml(xml.Out()) != S_OK) std::abort();
    const std::string fault = ptjudge::Judge(zv::Utf16ToUtf8(xml.View()));
    if (!fault.empty()) {
      std::fprintf(stderr, "capabilities with the ticket fail the judge (hr 0x%08X): %s\n",
                   static_cast<unsigned>(hrCaps), fault.c_str());
      std::abort();
    }
  }
  ptfuzz::ResetWorkingCopy(provider);
  return 0;
}
