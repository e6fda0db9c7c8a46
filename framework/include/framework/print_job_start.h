// The job's start record: what the start of a document handed to the print
// job, kept by the job with its spooler binding at its head. The job's
// GetPrinterHandleRef answers the address of that head, so the rest of the
// record is reached through the record, never by reading past the 24-byte
// binding.
#pragma once

#include <cstddef>

#include "framework/print_job_api.h"
#include "platform/types.h"

inline constexpr size_t kJobStartTextChars = 260;

struct PrintJobStartRecord {
  PrinterHandleRef handleRef;
  WCHAR szDriverName[kJobStartTextChars];  // terminated
};
static_assert(offsetof(PrintJobStartRecord, handleRef) == 0);
static_assert(offsetof(PrintJobStartRecord, szDriverName) == 24);
static_assert(sizeof(PrintJobStartRecord) == 24 + 2 * kJobStartTextChars);

// The start record whose head a job's GetPrinterHandleRef answered; null
// for a job without one.
inline const PrintJobStartRecord* PrintJobStartRecordOf(const PrinterHandleRef* pHead) {
  return reinterpret_cast<const PrintJobStartRecord*>(pHead);
}
