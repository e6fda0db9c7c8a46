// Save to a PDF file: the user's answers to the printer-interface library's
// file prompt taken into a job's setup copy (CUserDriver::OnPDFSaveToFile).
#pragma once

#include <string>

#include "framework/printer_setup.h"
#include "platform/types.h"

// Where the two per-user answers come from: each value is read once and
// deleted. TakeValue fills at most cbData bytes and gives the bytes read.
class PdfSaveAnswers {
 public:
  virtual ~PdfSaveAnswers() = default;
  virtual bool TakeValue(LPCWSTR pszValueName, void* pData, DWORD cbData, DWORD* pcbRead) = 0;
};

// The port test, the default-file rule and the two answers ("ZvPDFFileState",
// "ZvPDFFile") applied to a setup record of the PDF output; the port name is
// the printer's (at most 260 characters are looked at).
void ApplyPdfSaveAnswers(PRINTER_SETUP* pSetup, const std::u16string& portName, PdfSaveAnswers& answers);
