// What the job-name and job-information writers share: the job's settings
// read within their fields, the PJL text test, character walking in the
// system code page and in UTF-8, and the per-user value access.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "job_settings.h"
#include "framework/model_header_words.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/types.h"

namespace mh = model_header;

namespace pdljob {

// A text is fit for a PJL quoted string: no byte 1-31, no double quote.
bool IsValidPjlText(std::string_view text);

using pdl_detail::FieldText;
// The text of a fixed WCHAR field.
inline std::u16string FieldTextW(const WCHAR* p, size_t cchField) {
  size_t n = 0;
  while (n < cchField && p[n]) ++n;
  return std::u16string(p, n);
}

// The job's settings as the job-information writers read them: a job
// without pdMain reads as an all-zero block, a job without a setup record
// as an all-zero record, a printer without model data as a header of zeros.
struct JobView : pdl_detail::JobSettings {
  bool bHasMain = false;
  bool bHasSetup = false;
  WORD wJobNameSize = 0;  // model header +288

  explicit JobView(CApiPrintJob* pJob);
};

// Model-header bits of the job information.
inline bool IsUnicodeOutput(const ModelHeaderWords& h) { return h.Has(mh::kUnicodeTitle); }
inline bool IsCustFrnMsg(const ModelHeaderWords& h) { return h.Has(mh::kCustomFrontMessage); }
inline bool HasCustomBox(const ModelHeaderWords& h) { return h.Has(mh::kUserBox); }
inline bool SupportsJobLog(const ModelHeaderWords& h) { return h.Has(mh::kJobLog); }
inline bool HasUnspecifiedMediaType(const ModelHeaderWords& h) { return h.Has(mh::kUnspecifiedMediaType); }

// Characters of a byte text: in UTF-8 (a lead byte and its continuation
// bytes) or in the system ANSI code page (a DBCS pair).
size_t NextCharEnd(std::string_view text, size_t at, bool bUtf8);
// The largest character boundary of text not above limit.
size_t BoundaryAtOrBelow(std::string_view text, size_t limit, bool bUtf8);
// Cuts text to at most limit bytes at a character boundary.
void CutAtBoundary(std::string& text, size_t limit, bool bUtf8);
// Drops the last of an odd run of backslash characters at the end, so the
// text cannot escape the quote that follows it.
void DropDanglingBackslash(std::string& text, bool bUtf8);
// Removes every byte 1-31 and double quote.
void StripUnquotable(std::string& text);

// Writes a whole text to the job.
inline void Write(CApiPrintJob* pJob, std::string_view text) {
  pdl_detail::WriteBytes(pJob, text.data(), text.size());
}

// System ANSI code page <-> UTF-16 <-> UTF-8.
std::u16string AnsiToU16(std::string_view text);
std::string U16ToAnsi(std::u16string_view text);

}  // namespace pdljob
