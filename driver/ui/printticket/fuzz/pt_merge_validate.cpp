// A base and a delta PrintTicket merged and validated as the print system
// does it: nothing is read outside any buffer, and a base and delta that
// pass the judge give a validated ticket that passes it too. Each input
// starts from the printer state the first one found.
//
// Input: 2 bytes of base length (little-endian, cut to what there is), the
// base ticket's text, then the delta's.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../tests/pt_judge.h"
#include "platform/strings.h"
#include "pt_fuzz_provider.h"

namespace {
std::string Text(IXMLDOMDocument2* doc) {
  zv::com::Bstr xml;
  if (doc->get_xml(xml.Out()) != S_OK) std::abort();
  return zv::Utf16ToUtf8(xml.View());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 16)) return 0;
  IZvPTProvider* provider = ptfuzz::Provider();
  uint16_t cbBase = 0;
  std::memcpy(&cbBase, data, 2);
  const size_t base = cbBase < size - 2 ? cbBase : size - 2;
  zv::com::ComPtr<IXMLDOMDocument2> ticket = ptfuzz::ParseText(data + 2, base);
  if (!ticket) return 0;
  zv::com::ComPtr<IXMLDOMDocument2> delta = ptfuzz::ParseText(data + 2 + base, size - 2 - base);
  const bool judged = ptjudge::Judge(Text(ticket.Get())).empty() && (!delta || ptjudge::Judge(Text(delta.Get())).empty());
  if (delta && FAILED(zv::printticket::MergeTickets(ticket.Get(), delta.Get()))) return 0;
  // The validation applies the ticket to the current DEVMODE and leaves the
  // result there: every input starts from the same one.
  ptfuzz::ResetCurrentDevMode(provider);
  const HRESULT hr = provider->ValidatePrintTicket(ticket.Get());
  if (judged) {
    const std::string fault = ptjudge::Judge(Text(ticket.Get()));
    if (!fault.empty()) {
      std::fprintf(stderr, "validated ticket fails the judge (hr 0x%08X): %s\n", static_cast<unsigned>(hr),
                   fault.c_str());
      std::abort();
    }
  }
  ptfuzz::ResetWorkingCopy(provider);
  return 0;
}
