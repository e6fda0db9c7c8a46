// What a CPDLInit writer reads of its print job: the printer data, pdMain
// (only when the block is complete), the setup record and the model-header
// words, each looked up once per writer call. Private to pdl_common.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/model_header_words.h"
#include "framework/pdmain.h"
#include "framework/pjl_text.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/types.h"

namespace pdl_detail {

inline CApiPrinterData* PrinterDataOf(CApiPrintJob* pJob) { return pJob ? pJob->GetPrinterData() : nullptr; }

// pdMain of the job's current DEVMODE, or null when there is none or it is
// shorter than its layout.
inline const PDMAIN* MainOf(CApiPrinterData* pData) {
  const PrivateBlockHeader* p = pData ? pData->GetMainPrivateData() : nullptr;
  if (!p || p->dwSize < sizeof(PDMAIN)) return nullptr;
  return reinterpret_cast<const PDMAIN*>(p);
}

struct JobSettings {
  CApiPrinterData* pData;
  const PDMAIN* pMain;
  const PRINTER_SETUP* pSetup;
  ModelHeaderWords header;

  explicit JobSettings(CApiPrintJob* pJob)
      : pData(PrinterDataOf(pJob)),
        pMain(MainOf(pData)),
        pSetup(pData ? pData->GetPrinterSetup() : nullptr),
        header(pData ? pData->GetModelHeader() : nullptr) {}

  // The model's command-language level.
  DWORD ColorClass() const { return header.CommandLanguageLevel(); }
  // Bits 0-1 of the header word at 206 clear, or bit 14 of 190 set.
  bool HasFullFinishingVocabulary() const { return header.ModelGeneration() == 0 || header.Has(model_header::kFullFinishingVocabulary); }
};

// Hands the bytes to the job in one write and returns what the write
// returned; nothing (FALSE) for an empty text.
inline BOOL WriteBytes(CApiPrintJob* pJob, const char* p, size_t cb) {
  if (!pJob || !p || !cb) return FALSE;
  return pJob->WritePrinterData(p, static_cast<DWORD>(cb));
}

// Formats one command into a local buffer and writes it; a command that does
// not fit is not written at all (never a cut command) and gives FALSE.
template <typename... Args>
BOOL WriteFormatted(CApiPrintJob* pJob, const char* pszFormat, Args... args) {
  char sz[256];
  const int n = std::snprintf(sz, sizeof sz, pszFormat, args...);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof sz) return FALSE;
  return WriteBytes(pJob, sz, static_cast<size_t>(n));
}

// ---- Texts of the job-ticket lines

// The text of a fixed byte field: up to its first NUL, never past the field.
inline std::string FieldText(const void* p, size_t cbField) {
  const char* s = static_cast<const char*>(p);
  return std::string(s, strnlen(s, cbField));
}

// True when the text holds a byte from 1 to 31.
inline bool HasControlByte(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 1 && c <= 31) return true;
  return false;
}

// The PJL quoting helpers the job lines use.
using pjltext::EscapePjl;
using pjltext::TrailingBackslashes;

// A quoted value is read byte by byte: an odd run of backslash bytes at its
// end (whatever character they belong to) would escape the closing quote,
// so the last of them goes.
inline void DropEscapingBackslash(std::string& text) {
  if (TrailingBackslashes(text) % 2) text.pop_back();
}

}  // namespace pdl_detail
