// The Imaging page's quality entries: presets 0, 1 and 2 and the custom
// entry 3. The quality dialogs read the custom entry when they are made and
// never write it; after each of them the page copies pdMain's quality mode,
// custom resolution, custom Fast-1200 flag, custom smoothing flag and custom
// LeanPrint level back into it.
//
// The custom modes a PDL offers come from the PDL's quality record (model
// data section 19): a count, the listed modes and their mask.
#pragma once

#include "platform/types.h"

class CApiPrinterData;
struct ModelDataRecord;

struct CustomQualityEntry {
  LONG nQualityMode = 3;   // 0, 1, 2 the presets, 3 custom
  LONG nPdlClass = 0;      // PDL class of the printer setup
  LONG nResolution = 600;  // dpi
  BYTE bFast1200 = 0;
  BYTE bSmoothing = 0;
  BYTE bLeanPrintLevel = 0;
  WORD wReserved = 0;
};

// The custom resolution modes of a PDL's quality record: at most 8 listed
// modes (the record's room for them), the count as the record gives it
// limited to that room, and the mask of enabled modes.
struct CustomQualityModes {
  static constexpr INT kMaxListed = 8;
  INT nCount = 0;
  WORD awModes[kMaxListed] = {};
  WORD wEnabledMask = 0;
};

// The modes of a quality record of at least the record size; all empty for
// a missing or short record.
CustomQualityModes ReadCustomQualityModes(const ModelDataRecord* pRecord);
// The same for the quality record of the printer's PDL class (13 counts as
// 0; the section's first record when no record names the class).
CustomQualityModes CustomQualityModesOf(CApiPrinterData* pPrinterData, BYTE bPdlClass);
