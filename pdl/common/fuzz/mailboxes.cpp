// Arbitrary "JtVMBCount", "JtVMBData" and "JtVMBData2" values through the
// virtual-mailbox loader, then every loaded list through the list parser.
#include <cstdlib>
#include <cstring>
#include <string>

#include "job_fuzz_support.h"
#include "pdl/pdl_init.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jobfuzz::Input in(data, size);
  jobfuzz::FuzzJob job;
  const uint8_t present = in.Byte();
  const std::string count = in.Take(present & 8 ? 4 : in.Byte() % 6);
  if (present & 1) job.pd.printer["JtVMBCount"] = count;
  const std::string first = in.Take(in.Dword() % 30000);
  if (present & 2) job.pd.printer["JtVMBData"] = first;
  const std::string second = in.Rest();
  if (present & 4) job.pd.printer["JtVMBData2"] = second;

  CPDLInit base;
  if (base.LoadVirtualMailboxes(&job)) {
    if (!base.m_pVmbRecords || base.m_dwVmbCount == 0 || base.m_dwVmbCount > CPDLInit::kVmbMaxCount) std::abort();
    for (DWORD i = 0; i < base.m_dwVmbCount; ++i) {
      const char* list = reinterpret_cast<const char*>(base.m_pVmbRecords + i * CPDLInit::kVmbRecordSize + 64);
      if (strnlen(list, 33) > 32) std::abort();
      base.ParseMailboxList(list);
    }
  } else if (base.m_pVmbRecords || base.m_dwVmbCount) {
    std::abort();
  }
  // The raw second value as a list too.
  base.ParseMailboxList(std::string(second.c_str()).c_str());
  return 0;
}
