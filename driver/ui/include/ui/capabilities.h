// The answers of DrvDeviceCapabilities: one routine per list-valued
// capability, each filling the caller's buffer in the layout of its index
// or, without a buffer, answering the count alone.
//
// Layouts of the caller's buffer (written byte by byte, so the buffer needs
// no alignment):
//   name64  64 UTF-16 characters per entry, NUL-terminated (paper names,
//           media-ready names, media-type names)
//   name24  24 UTF-16 characters per entry (bin names)
//   name32  32 UTF-16 characters per entry (personalities)
//   word    a 16-bit id per entry
//   dword   a 32-bit value per entry
//   point   two 32-bit values per entry (x, y)
//
// The routines read the printer through one printer-data object made for
// the call (setup record, model data, current DEVMODE, printer values).
// They answer 0 when their inputs are missing; DCPapers alone answers -1
// (DC_ERROR) without a setup record or for a missing paper record.
#pragma once

#include <vector>

#include "framework/driver_capabilities.h"
#include "framework/modeldata/record.h"
#include "platform/types.h"

class CPrinterData;

namespace zv::ui::caps {

inline constexpr DWORD kNotAvailable = 0xFFFFFFFFu;  // -1

inline constexpr DWORD kName64 = 64;
inline constexpr DWORD kName32 = 32;
inline constexpr DWORD kName24 = 24;

// Ids of the answers.
inline constexpr WORD kPaperUser = 256;          // the "Custom" entry of DC_PAPERS
inline constexpr WORD kPaperCustomFirst = 541;   // custom size j is 541 + j
inline constexpr WORD kMediaTypeBinBase = 10000;  // a media type offered as a bin
inline constexpr WORD kSourceAuto = 7;            // the automatic paper source
inline constexpr UINT kMediaTypeBinString = 2820;  // the UI text before a media type's name in DC_BINNAMES

// The private index of the output bins (framework/driver_capabilities.h).
using ::kDcZvOutBins;

// The user's custom paper sizes as the paper answers see them: "JtCPSCount"
// counted only as far as "JtCPSData" holds whole 48-byte entries, none for
// PDL class 7. Read per user on a client of a shared printer when pdMain
// asks for per-user sizes, else from printer data.
struct CustomSizes {
  DWORD dwCount = 0;
  const BYTE* Entry(DWORD j) const { return data.data() + static_cast<size_t>(j) * kEntrySize; }

  static constexpr DWORD kEntrySize = 48;
  static constexpr DWORD kNameSize = 32;
  static constexpr DWORD kWidth = 32;
  static constexpr DWORD kLength = 36;
  static constexpr DWORD kUnit = 40;
  std::vector<BYTE> data;
};
CustomSizes ReadCustomSizes(CPrinterData* pData);

// The order the paper answers list the model's papers in (record indexes):
// record order, or under list enhancement the papers of the user's
// "PageSizePreference" list by use count (highest first, equal counts in
// stored order) followed by the papers the list does not name, in record
// order. Every paper-size record appears once.
std::vector<WORD> PaperOrder(CPrinterData* pData, WORD wPapers);

// The answer of one index from a printer-data object bound to the printer
// (none for the indexes that need no printer data), with its debug line:
// what DrvDeviceCapabilities answers once it has made and bound the object
// and made the caller's DEVMODE the current one. -1 for an index it does
// not handle and without a setup record.
DWORD Answer(CPrinterData* pData, WORD wIndex, LPWSTR pDeviceName, void* pOutput);

DWORD DCPapers(CPrinterData* pData, void* pOutput);          // 2, word
DWORD DCPaperSize(CPrinterData* pData, void* pOutput);       // 3, point
DWORD DCPaperNames(CPrinterData* pData, void* pOutput);      // 16, name64
DWORD DCMediaReady(CPrinterData* pData, void* pOutput);      // 29, name64
DWORD DCBins(CPrinterData* pData, void* pOutput);            // 6, word
DWORD DCBinNames(CPrinterData* pData, void* pOutput);        // 12, name24
DWORD DCEnumResolutions(CPrinterData* pData, void* pOutput); // 13, point
DWORD DCExtent(CPrinterData* pData, WORD wIndex);            // 4, 5: x low, y high 16 bits
DWORD DCNup(void* pOutput);                                  // 33, dword
DWORD DCPersonality(CPrinterData* pData, const ModelDataRecord* pHeader, void* pOutput);  // 25, name32
DWORD DCMediaTypeNames(CPrinterData* pData, void* pOutput);  // 34, name64
DWORD DCMediaTypes(CPrinterData* pData, void* pOutput);      // 35, dword
DWORD DCOutBins(CPrinterData* pData, void* pOutput);         // 1001, word

}  // namespace zv::ui::caps
