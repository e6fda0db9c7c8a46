// Session, data source, page frame, comments and pass-through data of the
// PCL XL stream, and the image operators.
#include <cstring>

#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pclxl/pclxl_printer.h"

using namespace pclxl;

namespace {

// Bit 2 of pdMain's word at 4648: leave the media size out of BeginPage.
constexpr DWORD kMediaSizeOmitBit = 1u << 2;

// One row ties a media-size code to the name sent in its place; GetMediaSizeName is the reader of
// these rows.
struct MediaName {
  BYTE bCode;
  const char* pszName;
};
// The codes have gaps (106, for example) and need no order, since the lookup scans from the front
// and takes the first match. A code added twice would therefore answer with its earlier row.
constexpr MediaName kMediaNames[] = {
    {101, "MONARCH"}, {102, "COM10"},  {103, "DL"},     {104, "C5"},     {105, "EXEC"},
    {107, "LEGAL"},   {108, "A4"},     {109, "JIS B5"}, {110, "A3"},     {111, "B4"},
    {112, "LEDGER"},  {113, "A5"},     {114, "A6"},     {115, "B6"},     {116, "COM9"},
    {117, "COM6"},    {118, "ISO B5"}, {130, "C4"},     {139, "ROC8K"},  {140, "ROC16K"},
    {150, "STATEMENT"},
};

}  // namespace

// In PCL XL an operator consumes the attributes written ahead of it, so the three attributes must
// come before WriteOperator. The other methods here keep the same order.
INT CPclXLPrinter::BeginSession(BYTE bMeasure, WORD wUnitsX, WORD wUnitsY, BYTE bErrorReport) {
  Rewind();
  AttrUByte(kAttrMeasure, bMeasure);
  AttrUInt16XY(kAttrUnitsPerMeasure, wUnitsX, wUnitsY);
  AttrUByte(kAttrErrorReport, bErrorReport);
  WriteOperator(kBeginSession);
  return 1;
}

INT CPclXLPrinter::EndSession() {
  Rewind();
  WriteOperator(kEndSession);
  return 1;
}

INT CPclXLPrinter::OpenDataSource(BYTE bSourceType, BYTE bDataOrg) {
  Rewind();
  AttrUByte(kAttrSourceType, bSourceType);
  AttrUByte(kAttrDataOrg, bDataOrg);
  WriteOperator(kOpenDataSource);
  return 1;
}

INT CPclXLPrinter::CloseDataSource() {
  Rewind();
  WriteOperator(kCloseDataSource);
  return 1;
}

// Never returns null, so callers can take strlen of the result directly.
LPCSTR CPclXLPrinter::GetMediaSizeName(UINT uCode) {
  // Only the low byte counts: 364 (0x16C) becomes 108 and gives "A4".
  const BYTE bCode = static_cast<BYTE>(uCode);
  for (const MediaName& m : kMediaNames)
    if (m.bCode == bCode) return m.pszName;
  // A code without a row falls back to this name.
  return "LETTER";
}

// Shared tail of the page-opening methods. It must be called last, because it writes the operator
// that closes the attribute list.
void CPclXLPrinter::WriteDuplexAndBeginPage(SHORT nDuplex, bool bFront) {
  // -1 means simplex; another value goes out as the duplex mode itself.
  if (nDuplex == -1) {
    AttrUByte(kAttrSimplexPageMode, 0);
  } else {
    AttrUByte(kAttrDuplexPageMode, static_cast<UINT>(nDuplex));
    // The side attribute is written for a front side only; a back side goes out without one.
    if (bFront) AttrUByte(kAttrDuplexPageSide, 0);
  }
  WriteOperator(kBeginPage);
}

// Common body of BeginPage and BeginPageCustom. Returns 0, with no BeginPage operator written,
// when the job, its printer data or the main private block is absent; otherwise 1.
INT CPclXLPrinter::BeginPageFramed(BYTE bOrientation, BYTE bSource, const PageMedia& media, LPCSTR pszMediaType,
                                   SHORT nDuplex, bool bFront, bool bOmitTest) {
  ResetState();
  Rewind();
  AttrUByte(kAttrOrientation, bOrientation);
  AttrUByte(kAttrMediaSource, bSource);
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const PrivateBlockHeader* pMain = pData ? pData->GetMainPrivateData() : nullptr;
  if (!pMain) {
    Rewind();
    return 0;
  }
  // A block too short to hold the word leaves the bit clear.
  DWORD dwOmitWord = 0;
  if (pMain->dwSize >= offsetof(PDMAIN, dwFold2) + sizeof(DWORD))
    std::memcpy(&dwOmitWord, reinterpret_cast<const BYTE*>(pMain) + offsetof(PDMAIN, dwFold2), sizeof(dwOmitWord));
  // The bit has effect only when the caller asks for the test. A word of 4 omits the size, a word
  // of 3 does not.
  const bool bOmit = bOmitTest && (dwOmitWord & kMediaSizeOmitBit) != 0;
  if (media.bCustom) {
    // Omission drops the custom size alone; its units are still written below.
    if (!bOmit) AttrUInt16XY(kAttrCustomMediaSize, media.wWidth, media.wHeight);
    AttrUByte(kAttrCustomMediaSizeUnits, media.bUnits);
  } else if (!bOmit) {
    // A universal driver on a device not its own names the size in text: code 108 goes out as the
    // two bytes of "A4", without a terminator. Otherwise the byte 108 is sent.
    if (pData->GetUniversalDriverFlag() && !pData->GetUniversalOwnDevice()) {
      const char* pszName = GetMediaSizeName(media.bSizeCode);
      AttrUByteArray(kAttrMediaSize, static_cast<UINT>(std::strlen(pszName)),
                     reinterpret_cast<const BYTE*>(pszName));
    } else {
      AttrUByte(kAttrMediaSize, media.bSizeCode);
    }
  }
  // Null leaves the attribute out, whereas an empty string still writes it with length 0.
  if (pszMediaType)
    AttrUByteArray(kAttrMediaType, static_cast<UINT>(std::strlen(pszMediaType)),
                   reinterpret_cast<const BYTE*>(pszMediaType));
  WriteDuplexAndBeginPage(nDuplex, bFront);
  return 1;
}

INT CPclXLPrinter::BeginPage(BYTE bOrientation, BYTE bSource, BYTE bSizeCode, LPCSTR pszMediaType, SHORT nDuplex,
                             bool bFront, bool bOmitTest) {
  PageMedia media;
  // bCustom stays at its PageMedia default, and the size code is used only while that is false.
  media.bSizeCode = bSizeCode;
  return BeginPageFramed(bOrientation, bSource, media, pszMediaType, nDuplex, bFront, bOmitTest);
}

INT CPclXLPrinter::BeginPageCustom(BYTE bOrientation, BYTE bSource, WORD wWidth, WORD wHeight, BYTE bUnits,
                                   LPCSTR pszMediaType, SHORT nDuplex, bool bFront, bool bOmitTest) {
  PageMedia media;
  media.wWidth = wWidth;
  media.wHeight = wHeight;
  media.bUnits = bUnits;
  media.bCustom = true;
  return BeginPageFramed(bOrientation, bSource, media, pszMediaType, nDuplex, bFront, bOmitTest);
}

// Reads no printer data, so unlike BeginPageCustom it has no failure return and always writes the
// size.
INT CPclXLPrinter::BeginPageCustomNoType(BYTE bOrientation, BYTE bSource, WORD wWidth, WORD wHeight, BYTE bUnits,
                                         SHORT nDuplex, bool bFront) {
  ResetState();
  Rewind();
  AttrUByte(kAttrOrientation, bOrientation);
  AttrUByte(kAttrMediaSource, bSource);
  AttrUInt16XY(kAttrCustomMediaSize, wWidth, wHeight);
  AttrUByte(kAttrCustomMediaSizeUnits, bUnits);
  WriteDuplexAndBeginPage(nDuplex, bFront);
  return 1;
}

INT CPclXLPrinter::EndPage(INT nCopies) {
  Rewind();
  // A negative count leaves the attribute out; 0 is written as 0.
  if (nCopies >= 0) AttrUInt16(kAttrPageCopies, static_cast<UINT>(nCopies));
  WriteOperator(kEndPage);
  return 1;
}

INT CPclXLPrinter::SetPageDefaultCTM() {
  Rewind();
  WriteOperator(kSetPageDefaultCTM);
  return 1;
}

INT CPclXLPrinter::SetPageOrigin(SHORT x, SHORT y) {
  Rewind();
  AttrSInt16XY(kAttrPageOrigin, x, y);
  WriteOperator(kSetPageOrigin);
  return 1;
}

INT CPclXLPrinter::Comment(WORD cbText, const BYTE* pText) {
  Rewind();
  // Null text gives an empty comment, whatever cbText says.
  AttrUByteArray(kAttrCommentData, pText ? cbText : 0, pText);
  WriteOperator(kComment);
  return 1;
}

INT CPclXLPrinter::PassThrough(DWORD cbData, const void* pData) {
  Rewind();
  // The operator byte goes first because the embedded data follows its operator, unlike
  // attributes.
  PutByte(kPassThrough);
  WriteEmbeddedData(pData ? cbData : 0, pData);
  return 1;
}

INT CPclXLPrinter::BeginImage(BYTE bDepth, BYTE bMapping, WORD wSrcWidth, WORD wSrcHeight, WORD wDestWidth,
                              WORD wDestHeight) {
  CTraceScope scope("CPclXLPrinter::BeginImage");
  Rewind();
  AttrUByte(kAttrColorDepth, bDepth);
  AttrUByte(kAttrColorMapping, bMapping);
  AttrUInt16(kAttrSourceWidth, wSrcWidth);
  AttrUInt16(kAttrSourceHeight, wSrcHeight);
  // A destination side of 0 is raised to 1, so 0 x 300 is sent as 1 x 300. Source sizes pass
  // unchanged.
  AttrUInt16XY(kAttrDestinationSize, wDestWidth ? wDestWidth : 1, wDestHeight ? wDestHeight : 1);
  WriteOperator(kBeginImage);
  return 1;
}

// Sends one block of rows between BeginImage and EndImage. SendImageBlocks passes consecutive
// start lines, such as 0, 200 and 400 for 200-row blocks, with bCompress 0 for raw rows, 1 for run
// length and 3 for delta rows; SendJPEGData passes 2.
INT CPclXLPrinter::ReadImage(BYTE bCompress, WORD wStartLine, WORD wBlockHeight, DWORD cbData, const void* pData) {
  CTraceScope scope("CPclXLPrinter::ReadImage");
  Rewind();
  AttrUByte(kAttrCompressMode, bCompress);
  AttrUInt16(kAttrStartLine, wStartLine);
  AttrUInt16(kAttrBlockHeight, wBlockHeight);
  PutByte(kReadImage);
  WriteEmbeddedData(pData ? cbData : 0, pData);
  return 1;
}

// Closes the image SendImage opened. SendJPEGData calls this only when it succeeds; on 0 the image
// stays open for SendImageBlocks to fill and close.
INT CPclXLPrinter::EndImage() {
  CTraceScope scope("CPclXLPrinter::EndImage");
  Rewind();
  WriteOperator(kEndImage);
  // The position remembered from before the image no longer counts as known afterwards.
  m_nCurX = m_nCurY = kUnknownPosition;
  return 1;
}
