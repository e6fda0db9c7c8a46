// Raster patterns of CPclXLPrinter: a pattern's blocks are collected in the
// pattern cache and the pattern reaches the printer only when no equal one
// was sent before in the session (DownloadPattern).
#include <cstring>

#include "framework/debug.h"
#include "pdl/pclxl/pclxl_printer.h"

namespace {

// Patterns are always defined for the session.
constexpr BYTE kSessionPersistence = 2;
// The colour mapping of an indexed pattern.
constexpr BYTE kIndexedMapping = 1;

}  // namespace

INT CPclXLPrinter::BeginRastPattern(BYTE bDepth, BYTE bMapping, WORD wSrcWidth, WORD wSrcHeight, WORD wDestWidth,
                                    WORD wDestHeight, WORD wPattern, BYTE /*bPersistence*/, INT /*nIgnored*/) {
  CTraceScope scope("CPclXLPrinter::BeginRastPattern");
  PclXlPatternHeader h{};
  h.wPatternNumber = wPattern;
  h.wSourceWidth = wSrcWidth;
  h.wSourceHeight = wSrcHeight;
  h.bColorDepth = bDepth;
  h.bColorMapping = bMapping;
  h.wDestWidth = wDestWidth;
  h.wDestHeight = wDestHeight;
  h.bPersistence = kSessionPersistence;
  BYTE abHeader[sizeof(h)];
  std::memcpy(abHeader, &h, sizeof(h));
  if (bMapping == kIndexedMapping) {
    const WORD cbPalette = m_cbPalette <= sizeof(m_abPalette) ? m_cbPalette : 0;
    BeginPatternWithData(abHeader, cbPalette, m_abPalette);
  } else {
    BeginPattern(abHeader);
  }
  return 1;
}

INT CPclXLPrinter::ReadRastPattern(BYTE bCompress, WORD wStartLine, WORD wBlockHeight, DWORD cbData,
                                   const void* pData) {
  CTraceScope scope("CPclXLPrinter::ReadRastPattern");
  PclXlPatternBlockHeader b{};
  b.bCompressMode = bCompress;
  b.wStartLine = wStartLine;
  b.wBlockHeight = wBlockHeight;
  b.dwDataLength = pData ? cbData : 0;
  BYTE abHeader[sizeof(b)];
  std::memcpy(abHeader, &b, sizeof(b));
  AddPatternData(abHeader, static_cast<const BYTE*>(pData));
  return 1;
}

INT CPclXLPrinter::EndRastPattern() {
  EndPattern();
  return 1;
}
