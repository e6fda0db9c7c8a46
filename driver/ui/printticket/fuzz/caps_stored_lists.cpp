// Arbitrary bytes as the stored lists a capabilities request reads: the
// custom papers ("JtCPSCount", "JtCPSData"), the virtual mailboxes
// ("JtVMBCount", "JtVMBData", "JtVMBData2"), the user boxes ("JtUBOXCount",
// "JtUBOXData") and the management-code and user-login lists with their
// counts. No read goes outside a value, and every request's document passes
// the judge. The lists are written into four features only: each form of
// the model is built, marked and judged whole once, and the inputs work on
// a document of those four features.
//
// Input: one flag byte (bit 0 a user-box model, bit 1 PDL class 7, bit 2 the
// second account-list form, bit 3 job accounting and user login on in the
// setup), then per
// value in the order above a 16-bit little-endian length and that many
// bytes; a value the input does not reach is not stored.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/pt_judge.h"
#include "flat_test_printer.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/com.h"
#include "platform/fs.h"
#include "platform/spooler.h"
#include "print_capabilities.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;

namespace {

constexpr const char* kValues[] = {"JtCPSCount",          "JtCPSData",         "JtVMBCount",
                                   "JtVMBData",           "JtVMBData2",        "JtUBOXCount",
                                   "JtUBOXData",          "JtManageListCount", "JtManageList2W",
                                   "JtManageUserIDListCount", "JtManageUserIDListA", "JtManageUserIDSupport",
                                   "JtManageListW",       "JtManageList2A",    "JtManageListA",
                                   "JtManageList",        "ManageListCount",   "JtManageUserIDListB",
                                   "JtManageUserIDList"};

// One stored list's bytes; its buffer is kept from input to input, only
// whether it is stored changes.
struct StoredValue {
  std::vector<BYTE> bytes;
  bool stored = false;
};

class FuzzPrinterData : public CPrinterData {
 public:
  // Looked up by the name as given, without a copy of it.
  std::map<std::string, StoredValue, std::less<>> values;
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    auto it = values.find(std::string_view(pszName ? pszName : ""));
    if (it == values.end() || !it->second.stored || !pcb) return false;
    const std::vector<BYTE>& bytes = it->second.bytes;
    const DWORD size = static_cast<DWORD>(bytes.size());
    if (!pData) {
      *pcb = size;
      return true;
    }
    if (*pcb < size) {
      *pcb = size;
      return false;
    }
    // Exactly the value's bytes: a reader that goes further is caught by
    // the sanitizers on the copy below.
    if (size) std::memcpy(pData, bytes.data(), size);
    *pcb = size;
    return true;
  }
  bool GetUserReg(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override { return GetPrinterRegData(pszName, pData, pcb); }
};

void AddRecord(std::vector<BYTE>& image, WORD section, WORD index, DWORD length, size_t* at = nullptr) {
  const size_t pos = image.size();
  image.resize(pos + length, 0);
  const ModelDataRecord header{section, index, length, MD_SIGNATURE};
  std::memcpy(&image[pos], &header, sizeof(header));
  if (at) *at = pos;
}

template <typename T>
void Put(std::vector<BYTE>& image, size_t at, T v) {
  std::memcpy(&image[at], &v, sizeof v);
}

HANDLE Printer() {
  static HANDLE h = [] {
    constexpr char16_t kDriver[] = u"ZV Caps Fuzz Driver";
    constexpr char16_t kPrinter[] = u"ZV Caps Fuzz Printer";
    if (FAILED(CoInitialize(nullptr))) std::abort();
    if (!zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"MODEL.XML", u"VQUU84RE.DLL", {})) std::abort();
    const std::filesystem::path target = zv::fs::ToHostPath(zv::spooler::DriverDirectory()) / "VQBASE2.xml";
    std::error_code ec;
    std::filesystem::copy_file(ZV_FUZZ_BASE, target, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) std::abort();
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    if (!zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:")) std::abort();
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &handle, &defaults)) std::abort();
    return handle;
  }();
  return h;
}

// A model with job storage, mailboxes or user boxes, job accounting and
// user login, media types, one size, one source, one bin and one quality
// record.
std::vector<BYTE> Model(bool bUserBoxes, bool bSecondAccountForm) {
  std::vector<BYTE> image;
  size_t header = 0, at = 0;
  AddRecord(image, MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, &header);
  Put<DWORD>(image, header + 190, 0x40 | 0x10 | 0x8 | 0x200 | 0x1000);
  Put<DWORD>(image, header + 198, bSecondAccountForm ? 0x8000 : 0);
  Put<DWORD>(image, header + 206, (bUserBoxes ? (1u << 30) : 0) | 0x800000);
  AddRecord(image, MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE, &at);
  Put<WORD>(image, at + 16, 9);
  AddRecord(image, MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE, &at);
  Put<WORD>(image, at + 14, 1);
  AddRecord(image, MD_SECTION_MEDIA_TYPE, 0, MD_MEDIA_TYPE_SIZE, &at);
  Put<WORD>(image, at + 14, 1);
  AddRecord(image, MD_SECTION_OUTPUT_BIN, 0, MD_OUTPUT_BIN_SIZE, &at);
  AddRecord(image, MD_SECTION_ENTRY_CODE, 0, MD_ENTRY_CODE_SIZE, &at);
  Put<DWORD>(image, at + 16, 1);
  Put<DWORD>(image, at + 20, 1);
  AddRecord(image, MD_SECTION_PDL_QUALITY, 0, MD_PDL_QUALITY_SIZE, &at);
  return image;
}

// The printer data of one form of the flag byte, with its capabilities
// builder: the model, the setup and the document built from them depend
// on nothing else.
struct Variant {
  std::vector<BYTE> image;
  std::vector<BYTE> devmode;
  FuzzPrinterData pd;
  IZvPrintCapabilities caps;

  explicit Variant(uint8_t flags) : image(Model(flags & 1, (flags & 4) != 0)), devmode(zvtest::MainDevMode()) {
    if (!pd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) std::abort();
    if (!pd.SetCurrentDevModeWForTest(devmode.data(), devmode.size())) std::abort();
    if (PRINTER_SETUP* pSetup = pd.GetPrinterSetup()) {
      pSetup->bPdlId = (flags & 2) ? 7 : 0;
      if (flags & 8) {
        pSetup->sAdminFlags.dwFlags |= 0x4;
        pSetup->sAdminFlags2.bUserLogin = 1;
      }
    }
  }
};

// The request on a working copy of the builder's document with the lists
// the printer data holds: the option states are updated and the document
// must pass the judge. False when there is no document to work on.
bool Request(HANDLE hPrinter, Variant& v) {
  ComPtr<IXMLDOMDocument2> doc;
  if (v.caps.GetWorkingCopy(hPrinter, &v.pd, &doc, nullptr) != S_OK || !doc) return false;
  {
    ZvPTXMLHandler xml;
    if (xml.SetDocument(doc.Get()) != S_OK) std::abort();
    doc->Release();
    v.caps.UpdateOptionStates(&xml, &v.pd, nullptr);
    xml.ReleaseRootElement();
  }
  Bstr text;
  if (doc->get_xml(text.Out()) != S_OK) std::abort();
  const std::string fault = ptjudge::Judge(text.View());
  if (!fault.empty()) {
    std::fprintf(stderr, "capabilities fail the judge: %s\n", fault.c_str());
    std::abort();
  }
  return true;
}

// The form's printer data and builder, made on its first input. First the
// whole document is built, marked without any stored list and judged, and
// that printer data and builder are released again; then a second builder
// keeps only the features the stored lists are written into, for the
// inputs: every input of the form works on a copy of that document,
// brought back in place, with only its own lists stored. Null when the
// document can't be built.
Variant* VariantFor(HANDLE hPrinter, uint8_t flags) {
  // Kept to the end of the process (the builders release their documents
  // only while the COM layer is still there).
  static Variant* variants[16] = {};
  Variant*& v = variants[flags & 0xF];
  if (v) return v;
  {
    Variant whole(flags);
    if (!Request(hPrinter, whole)) return nullptr;
  }
  auto* made = new Variant(flags);
  ComPtr<IXMLDOMDocument2> doc;
  if (made->caps.BuildPrintCapabilities(hPrinter, &made->pd, &doc, nullptr) != S_OK ||
      made->caps.KeepStoredListFeatures() != S_OK) {
    delete made;
    return nullptr;
  }
  v = made;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  HANDLE hPrinter = Printer();
  Variant* v = VariantFor(hPrinter, data[0]);
  if (!v) return 0;
  FuzzPrinterData& pd = v->pd;
  size_t pos = 1;
  for (const char* name : kValues) {
    if (pos + 2 > size) break;
    const size_t n = std::min<size_t>(data[pos] | (data[pos + 1] << 8), size - pos - 2);
    pos += 2;
    auto it = pd.values.find(std::string_view(name));
    if (it == pd.values.end()) it = pd.values.emplace(name, StoredValue{}).first;
    StoredValue& value = it->second;
    value.bytes.assign(data + pos, data + pos + n);
    value.stored = true;
    pos += n;
  }
  const bool requested = Request(hPrinter, *v);
  for (auto& entry : pd.values) entry.second.stored = false;
  // The working copy back to the kept document now, as the next request
  // would bring it back before it starts: the nodes this input added are
  // freed within the input, and the fuzzer has no cause to run it again
  // for a leak check.
  ComPtr<IXMLDOMDocument2> work;
  if (requested && (v->caps.GetWorkingCopy(hPrinter, &pd, &work, nullptr) != S_OK || !work)) std::abort();
  return 0;
}
