// Settings the main feature set enforces at render time, in the job's own
// copy of the settings, where the printer setup demands it:
// - forced monochrome (setup +16 bit 7), applied at the start of a document;
// - the fixed print settings of the ID-tracking option (setup +16 bit 18),
//   applied at every settings change and at the start of a document.
// (The substitution of A4 for large papers is the print job's own rule.)
//
// Each reads the job's printer data: the setup record, pdMain, the current
// DEVMODE and its watermark and security-package blocks, and the model data
// (header, quality records of section 19). A missing record skips the steps
// that need it.
#pragma once

#include "platform/types.h"

class CApiPrinterData;
struct ModelDataRecord;

namespace enforced {

// With setup +16 bit 7, a colour mode other than monochrome and pdMain +1000
// clear: monochrome output with the colour settings that go with it. True
// when applied.
bool ApplyForcedMonochrome(CApiPrinterData* pPrinterData);

// With setup +16 bit 18: the fixed quality, colour and resolution settings,
// the watermark off (unless a security package that is off keeps it), no
// colour management, 600 dpi (or the model's symbolic quality). True when
// applied.
bool ApplyIdTrackingSettings(CApiPrinterData* pPrinterData);

// The quality record (model-data section 19) of a PDL class (13 counts as
// 0), else the section's first record; null when the section is empty.
const ModelDataRecord* PdlQualityRecord(CApiPrinterData* pPrinterData, BYTE bPdlClass);

}  // namespace enforced
