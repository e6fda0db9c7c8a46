// CPSFont: the font-downloader base of the PostScript-compatible emitter.
// It holds the job the emitter writes to and the one line buffer in which
// every operation of the emitter formats its output, a line at a time,
// before handing the line with its length to the job.
#pragma once

#include <cstddef>

#include "platform/types.h"

class CApiPrintJob;

class CPSFont {
 public:
  // Bytes of the line buffer.
  static constexpr size_t kLineBufferSize = 520;

  CPSFont() = default;
  virtual ~CPSFont() = default;
  CPSFont(const CPSFont&) = delete;
  CPSFont& operator=(const CPSFont&) = delete;

  // The job the lines go to (the emitter's SetPrintJob passes it on).
  void SetFontJob(CApiPrintJob* pJob) { m_pFontJob = pJob; }
  CApiPrintJob* GetFontJob() const { return m_pFontJob; }

 protected:
  CApiPrintJob* m_pFontJob = nullptr;
  char m_szLine[kLineBufferSize] = {};
};
