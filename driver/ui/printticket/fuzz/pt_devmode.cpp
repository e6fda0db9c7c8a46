// Arbitrary bytes as the DEVMODE that an application hands to the
// provider's ConvertDevModeToPrintTicket, with the first four bytes as the
// size it claims to hand over (cut to the bytes there are): nothing is read
// outside the bytes, and every ticket the provider fills passes the judge.
//
// Input: 4 bytes of given size (little-endian), then the DEVMODE bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../tests/pt_judge.h"
#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/xml.h"
#include "pt_fuzz_provider.h"

using zv::com::Bstr;
using zv::com::ComPtr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 16)) return 0;
  IZvPTProvider* provider = ptfuzz::Provider();
  uint32_t given = 0;
  std::memcpy(&given, data, 4);
  // The bytes in a buffer of their own size, so that any read past them is
  // caught.
  std::vector<BYTE> devmode(data + 4, data + size);
  if (given > devmode.size()) given = static_cast<uint32_t>(devmode.size());
  ComPtr<IXMLDOMDocument2> ticket;
  if (CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                       reinterpret_cast<void**>(&ticket)) != S_OK)
    std::abort();
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (ticket->loadXML(Bstr(u"<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/"
                           u"printschemaframework' version='1'/>"),
                      &ok) != S_OK)
    std::abort();
  const HRESULT hr = provider->ConvertDevModeToPrintTicket(
      given, devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()), ticket.Get());
  Bstr xml;
  if (ticket->get_xml(xml.Out()) != S_OK) std::abort();
  const std::string fault = ptjudge::Judge(xml.View());
  if (!fault.empty()) {
    std::fprintf(stderr, "ticket fails the judge (hr 0x%08X): %s\n", static_cast<unsigned>(hr), fault.c_str());
    std::abort();
  }
  ptfuzz::ResetWorkingCopy(provider);
  return 0;
}
