// Whether the driver must hold the whole document before output.
//
// Covers and inserts need the page count, pages per sheet and booklets
// reorder pages, duplex by hand prints one side and then the other, and
// reverse order needs the last page first. The print job, the DEVMODE
// constraint checker and the tab base all decide this with the functions
// here, from the model header, pdMain and the setup record alone.
#pragma once

#include "framework/modeldata/record.h"
#include "platform/types.h"

struct PDMAIN;
struct PRINTER_SETUP;

namespace buffering {

// The model keeps jobs on the device (model header word 190, bit 17 or 18):
// it collates copies itself and counts as storage. Reads nothing else; false
// without a header.
bool ModelNeedsBuffering(const ModelDataRecord* pHeader);

// The settings of pMain need the whole document: covers, inserts, index
// tabs, chapter inserts, backing sheets with their second option, duplex by
// hand, a booklet on a model that builds it itself, pages per sheet, or a
// reverse page order the output path does not already give. Never on a
// model with word 190 bit 19. False when an argument is missing.
bool CheckBufferingReq(const ModelDataRecord* pHeader, const PDMAIN* pMain, const PRINTER_SETUP* pSetup);

}  // namespace buffering
