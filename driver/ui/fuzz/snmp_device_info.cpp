// The device information queries fed arbitrary reply bytes: each GET takes
// the next piece of the input as the device's reply (any bytes, zeros
// included), through the detail, status, search, host-name and model
// queries, then the Search page worker's record of a reported device.
//
// Input: pieces of one length byte and that many bytes; past the end the
// device is silent.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/printer_data.h"
#include "ui/device_query.h"
#include "ui/search_worker.h"

namespace {

class FuzzPd final : public CPrinterData {
 public:
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT*, BYTE) override {
    if (!pszBuffer || cchBuffer < 8) return 0;
    const std::string s = std::to_string(uStringId);
    size_t i = 0;
    for (; i < s.size(); ++i) pszBuffer[i] = static_cast<WCHAR>(s[i]);
    pszBuffer[i] = 0;
    return static_cast<INT>(i);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zv::selection;
  FuzzPd pd;
  SnmpSettings snmp{};
  CDeviceQuery q(&pd, &snmp);
  size_t at = 0;
  q.SetAsker([&](const std::string&, const char*, int, bool) {
    if (at >= size) return std::string();
    const size_t n = std::min<size_t>(data[at], size - at - 1);
    std::string reply(reinterpret_cast<const char*>(data + at + 1), n);
    at += 1 + n;
    return reply;
  });
  DeviceEntry e;
  e.address = u"127.0.0.1";
  q.QueryEntryDetails(&e);
  DeviceEntry s;
  s.address = u"127.0.0.1";
  q.QuerySearchDetails(&s, (size & 1) != 0);
  std::u16string status = q.QueryPrinterStatus(e.address);
  std::u16string host = q.QueryHostName(e.address);
  std::u16string model = q.QueryModel(e.address);
  for (const std::u16string* t : {&e.hostName, &e.contact, &e.location, &e.serial, &e.type, &s.hostName, &s.serial,
                                  &s.status, &status, &host, &model})
    if (t->size() > kFieldChars) __builtin_trap();
  for (char16_t c : s.serial)
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) __builtin_trap();
  // The worker's record of a reported device (model and address as the
  // library reported them), its colour from the next reply.
  CSearchWorker worker(&pd, &snmp);
  worker.SetQueries(nullptr, [](void* c, const std::string& a) {
    return IsColourSupply(DecodeNumber(static_cast<CDeviceQuery*>(c)->Ask(a, kThirdSupply, 2), false));
  }, &q);
  for (int i = 0; i < 3; ++i) {
    const std::string model = q.Ask("127.0.0.1", kHrDeviceDescr, 4);
    const std::string address = q.Ask("127.0.0.1", kHrDeviceDescr, 4);
    worker.QueueDevice(model, address);
    std::string m, a;
    if (!worker.PopDevice(&m, &a)) __builtin_trap();
    SearchResultRecord* r = worker.ProcessDevice(m, a);
    if (r) {
      if (r->szModel[259] != 0 || r->szName[259] != 0 || r->bColour > 1) __builtin_trap();
      FreeResultRecord(r);
    } else if (!a.empty() && i == 0) {
      __builtin_trap();  // a first, non-empty address is listed
    }
  }
  return 0;
}
