// Arbitrary model header, pdMain, setup record, virtual-mailbox table,
// adapter address and system report through the device, identification and
// job-information lines. Every PJL line must be one "@PJL" line without a
// control byte but its ending, whose quoted value closes at the line's end.
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/system_report.h"
#include "job_fuzz_support.h"
#include "pdl/pdl_init.h"
#include "platform/iphlpapi.h"

namespace {

class DeviceFuzzData : public jobfuzz::FuzzPrinterData {
 public:
  SystemReport report{};
  bool bReport = false;
  SystemReport* BuildSystemReport() override { return bReport ? &report : nullptr; }
};

class DeviceFuzzJob : public jobfuzz::FuzzJob {
 public:
  DeviceFuzzData data;
  CApiPrinterData* GetPrinterData() override { return &data; }
};

// Lines ended by `end`, each starting "@PJL " and quoted at most once.
void CheckLines(const std::string& out, const char* end) {
  const size_t cbEnd = std::strlen(end);
  size_t start = 0;
  while (start < out.size()) {
    const size_t stop = out.find(end, start);
    if (stop == std::string::npos) std::abort();
    const std::string line = out.substr(start, stop - start);
    if (line.compare(0, 5, "@PJL ") != 0) std::abort();
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20) std::abort();
    const size_t first = line.find('"');
    if (first != std::string::npos) {
      // A backslash escapes the byte after it; the one unescaped quote after
      // the first is the line's last byte.
      bool bClosed = false;
      for (size_t i = first + 1; i < line.size(); ++i) {
        if (line[i] == '\\') {
          ++i;
        } else if (line[i] == '"') {
          if (i + 1 != line.size()) std::abort();
          bClosed = true;
        }
      }
      if (!bClosed) std::abort();
    }
    start = stop + cbEnd;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jobfuzz::Input in(data, size);
  DeviceFuzzJob job;
  job.data.UseHeader(in.Take(in.Byte() * 2));
  job.data.UseMain(in.Take(in.Dword() % 4700));
  const std::string setup = in.Take(in.Dword() % (sizeof(PRINTER_SETUP) + 1));
  std::memcpy(&job.data.setup, setup.data(), setup.size());
  job.data.nPlatform = in.Byte() & 3;
  const DWORD count = in.Byte() % 4;
  job.data.printer["JtVMBCount"] = std::string(reinterpret_cast<const char*>(&count), 4);
  job.data.printer["JtVMBData"] = in.Take(count * 98);
  zv::netif::Adapter adapter;
  adapter.name = "eth0";
  const std::string v4 = in.Take(4);
  adapter.ipv4.push_back({});
  std::memcpy(adapter.ipv4[0].addr.data(), v4.data(), v4.size());
  zv::netif::ScopedAdapters script({adapter});
  job.data.bReport = in.Byte() & 1;
  const std::string report = in.Rest();
  std::memcpy(&job.data.report, report.data(), std::min(report.size(), sizeof job.data.report));

  CPDLInit base;
  base.m_dwPdlId = in.Byte() % 16;
  using Writer = void (CPDLInit::*)(CApiPrintJob*);
  static constexpr Writer kPjlWriters[] = {
      &CPDLInit::SendPJL_TIMEOUT,        &CPDLInit::SendPJL_RDYMSG,       &CPDLInit::SendPJL_RESOLUTION,
      &CPDLInit::SendPJL_BITSPERPIXEL,   &CPDLInit::SendPJL_KRESOLUTIONCONVERSION,
      &CPDLInit::SendPJL_ECONOMODE,      &CPDLInit::SendPJL_ECONOMODE_LEVEL, &CPDLInit::SendPJL_KECOPLEVEL,
      &CPDLInit::SendPJL_BOOKLET,        &CPDLInit::SendPJL_INFO,         &CPDLInit::SendPJL_ISPM,
      &CPDLInit::SendPJL_KPJRI,          &CPDLInit::SendPJL_ENTERLANGUAGE,
  };
  for (Writer w : kPjlWriters) {
    job.output.clear();
    (base.*w)(&job);
    CheckLines(job.output, "\r\n");
  }
  job.output.clear();
  base.SendPJL_JOBINFO(&job);
  CheckLines(job.output, "\n");
  job.output.clear();
  base.SendQuillcode_VMB(&job);
  if (job.output.find_first_of("\r\n\"") != std::string::npos) std::abort();
  return 0;
}
