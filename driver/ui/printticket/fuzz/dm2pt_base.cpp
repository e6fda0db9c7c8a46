// Arbitrary XML as the base document of the DEVMODE-to-PrintTicket
// conversion: the walk over its root children, the Feature, parameter and
// property conversions and the copies into the ticket stay within both
// documents and end, whatever the base holds.
//
// Input: the base document's text (UTF-8), at most 1 MiB.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flat_test_printer.h"
#include "dm2pt.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/strings.h"
#include "platform/xml.h"
#include "pt_fuzz_support.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using pt_fuzz::Parse;

namespace {

void AddRecord(std::vector<BYTE>& image, WORD section, WORD index, DWORD length) {
  const size_t at = image.size();
  image.resize(at + length, 0);
  const ModelDataRecord header{section, index, length, MD_SIGNATURE};
  std::memcpy(&image[at], &header, sizeof(header));
}

// A printer-data object over a one-size model with a current DEVMODE.
CPrinterData& PrinterData() {
  static CPrinterData* pd = [] {
    auto* p = new CPrinterData();
    std::vector<BYTE> image;
    AddRecord(image, MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
    AddRecord(image, MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE);
    if (!p->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) std::abort();
    return p;
  }();
  return *pd;
}

std::vector<BYTE> DevMode() { return zvtest::MainDevMode(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static const bool com = SUCCEEDED(CoInitialize(nullptr));
  if (!com) std::abort();
  ComPtr<IXMLDOMDocument2> base = Parse(zv::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(data), size)));
  ComPtr<IXMLDOMDocument2> ticket = Parse(
      u"<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework'/>");
  std::vector<BYTE> devmode = DevMode();
  CPrinterData& pd = PrinterData();
  if (!pd.SetCurrentDevModeWForTest(devmode.data(), devmode.size())) std::abort();
  IZvDM2PT dm(&pd);
  const HRESULT hr =
      dm.DevModeToPrintTicket(kDevModeWSize, reinterpret_cast<DEVMODEW*>(devmode.data()), ticket.Get(), base.Get());
  // The ticket keeps its root, whatever the result.
  ComPtr<IXMLDOMElement> root;
  if (ticket->get_documentElement(&root) != S_OK || !root) std::abort();
  (void)hr;
  return 0;
}
