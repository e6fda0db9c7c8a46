// Arbitrary model header, pdMain, setup record, access codes, accounting
// codes, mailbox list and document name through the job-name, job-storage
// and finishing line writers. Every byte they send must form CR LF lines
// without other control bytes, each quoted value closing at the end of its
// line with only escaped quotes inside.
#include <cstdlib>
#include <cstring>
#include <string>

#include "job_fuzz_support.h"
#include "pdl/pdl_init.h"

namespace {

// Walks the stream line by line and aborts at the first violation, which the fuzzer reports as a
// crash. Empty output passes.
void CheckLines(const std::string& out) {
  size_t start = 0;
  while (start < out.size()) {
    const size_t end = out.find("\r\n", start);
    // Text after the last CR LF is an unfinished line and fails too.
    if (end == std::string::npos) std::abort();
    const std::string line = out.substr(start, end - start);
    if (line.rfind("@PJL ", 0) != 0) std::abort();
    for (const char c : line)
      if (static_cast<unsigned char>(c) < 0x20) std::abort();
    const size_t open = line.find('"');
    if (open != std::string::npos) {
      // A backslash is skipped together with the byte after it, so the scan stops at the first
      // unescaped quote, which must be the last byte of the line. For "ab\" the scan jumps from
      // index 3 to 5, past the last index 4, and the check fails because the closing quote was
      // escaped.
      size_t i = open + 1;
      while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
      if (i != line.size() - 1) std::abort();
    }
    start = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jobfuzz::Input in(data, size);
  // Fields are taken from the input in a fixed order; reordering these reads changes what an
  // existing input means.
  const uint8_t choice = in.Byte();
  jobfuzz::FuzzJob job;
  job.pd.UseHeader(in.Take(in.Byte() * 2));
  job.pd.UseMain(in.Take(in.Dword() % 4700));
  // The + 1 makes the full record size reachable while the copy below still cannot overrun setup.
  // A shorter string leaves the tail zero.
  const std::string setup = in.Take(in.Dword() % (sizeof(PRINTER_SETUP) + 1));
  std::memcpy(&job.pd.setup, setup.data(), setup.size());

  // Access codes and accounting codes of the user, the printer's values.
  static const char16_t* const kUserValues[] = {u"ZvJobStorageAccessCode", u"ZvPrivatePrintAccessCode",
                                                u"JobJStorageId", u"JobPPId", u"ZvJobAccountClient",
                                                u"ZvUseJobAccountClient"};
  for (size_t i = 0; i < std::size(kUserValues); ++i) {
    // The bytes are consumed even when the value is then removed, so the position of later fields
    // does not depend on choice.
    const std::string value = in.Take(in.Byte() % 48);
    // Bit i of choice decides whether value i is stored. A choice of 5 stores the first and third
    // and removes the other four.
    jobfuzz::PutUserValue(kUserValues[i], (choice >> (i % 8)) & 1 ? &value : nullptr);
  }
  job.pd.printer["ZvJobAccountClient"] = in.Take(in.Byte() % 40);
  // The count, 0 to 3, also sizes the record data below, so the two agree unless the input runs
  // out early.
  const DWORD count = in.Byte() % 4;
  job.pd.printer["JtVMBCount"] = std::string(reinterpret_cast<const char*>(&count), sizeof count);
  job.pd.printer["JtVMBData"] = in.Take(count * CPDLInit::kVmbRecordSize);
  const std::string doc = in.Rest();
  // Two bytes make one UTF-16 unit; an odd last byte is dropped.
  job.document.assign(reinterpret_cast<const char16_t*>(doc.data()), doc.size() / 2);

  CPDLInit base;
  using Writer = void (CPDLInit::*)(CApiPrintJob*);
  static const Writer kWriters[] = {
      &CPDLInit::SendPJL_JOBNAME,          &CPDLInit::SendPJL_EOJNAME,
      &CPDLInit::SendPJL_DUPLEX,           &CPDLInit::SendPJL_KJOBMANAGERCODE, &CPDLInit::SendPJL_MJOBMANAGERCODE,
      &CPDLInit::SendPJL_MTANDEM,          &CPDLInit::SendPJL_PAGEPROTECT,     &CPDLInit::SendPJL_MSORT,
      &CPDLInit::SendPJL_MBOOKLET,         &CPDLInit::SendPJL_MSTAPLER,        &CPDLInit::SendPJL_MHOLEPUNCH,
      &CPDLInit::SendPJL_MCOVER,           &CPDLInit::SendPJL_MINSERTTRAY,     &CPDLInit::SendPJL_MINPUT,
      &CPDLInit::SendPJL_MOUTBIN,          &CPDLInit::SendPJL_MJOBPROCESS,     &CPDLInit::SendPJL_FINISH,
      &CPDLInit::SendPJL_QTY,              &CPDLInit::SendPJL_OUTBIN,          &CPDLInit::SendPJL_RET,
      &CPDLInit::SendPJL_MJOBRESERVE,      &CPDLInit::SendPJL_KOUTBIN,         &CPDLInit::SendPJL_KFOLD,
      &CPDLInit::SendPJL_STAPLEOPTION,     &CPDLInit::SendPJL_STAPLEOPTIONEX,  &CPDLInit::SendPJL_KPUNCHOPTION,
      &CPDLInit::SendPJL_KPUNCHOPTIONEX,   &CPDLInit::SendPJL_KROTATEDCOLLATION, &CPDLInit::SendPJL_KCOLORPRODUCT,
      &CPDLInit::SendPJL_HOLDKVIRTUALMAILBOX};
  // The writers share one CPDLInit and one job, so their lines follow each other in table order
  // and are checked together at the end.
  for (const Writer w : kWriters) (base.*w)(&job);
  base.SendPJL_JOBSTORAGE(&job);
  CheckLines(job.output);
  return 0;
}
