// What the job-name, job-storage and finishing line writers share: the
// settings view with the checks every one of them starts with, the quoted
// and plain line builders, and the text tests for values from outside.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdl/pdl_init.h"
#include "quillcode_job.h"

namespace ticket {

// The settings a PJL line writer reads. Ready() is false without pdMain or
// a model header: such a job gets no line from these writers.
struct LineView : quillcode::JobView {
  explicit LineView(CApiPrintJob* job) : quillcode::JobView(job) {}

  bool Ready() const { return settings.pMain != nullptr && pHeader != nullptr; }
  // Bits 0-1 of the header word at 206: the extended job-control lines.
  bool ExtendedJobControl() const { return words.ModelGeneration() != 0; }
  // Bit 14 of the header word at 190: the older variable set.
  bool OlderSet() const { return words.Has(model_header::kSelectiveJobHeader); }
  // A storage option for stored jobs is installed (option bits 1, 2, 21).
  bool StorageOption() const {
    return HardDisk() || RamDisk() || ExtendedStorage();
  }
  WORD HeaderWord(DWORD offset) const { return ReadMDField<WORD>(pHeader, offset); }
};

using pdl_detail::FieldText;
using pdl_detail::HasControlByte;

// A per-user value of the printer (GetJobAccountID): nothing when it is
// missing or empty; a value above kLargestValue bytes reads as
// kLargestValue + 1 zero bytes, too long for anything that takes it.
inline constexpr DWORD kLargestValue = 4096;
std::optional<std::vector<BYTE>> ReadUserValue(CPDLInit& self, const char* pszName, CApiPrintJob* pJob);

// prefix + value + "\r\n" and prefix + '"' + value + '"' + "\r\n".
void WriteLine(CApiPrintJob* pJob, std::string_view prefix, std::string_view value);
void WriteQuoted(CApiPrintJob* pJob, std::string_view prefix, std::string_view value);
// The quoted line of a secret: its value escaped, the line wiped once sent.
void WriteSecretQuoted(CApiPrintJob* pJob, std::string_view prefix, const char* pszSecret);

// The local time as " MM/DD/YYYY hh:mm" in quotes on a KDATE line.
void WriteDateLine(CApiPrintJob* pJob);

}  // namespace ticket
