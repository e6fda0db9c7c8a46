// What DEVMODE conversion decides on its own: whether a stored factory
// default may be handed out, and its TrueType option. Also the seam through
// which tests give the conversion the printer-data object it makes per call.
#pragma once

#include "platform/devmode.h"
#include "platform/types.h"

class CPrinterData;

namespace zv::ui {

inline constexpr char kFactoryDefaultValue[] = "ZVP_0000_Default DevMode";

// True when cbData bytes hold a whole driver DEVMODE of the current layout:
// dmSize 220, dmDriverExtra 10172, exactly cbData = 10392 bytes, and a
// private area whose chain of blocks is sound from its first byte (every
// header readable, signed, at least 16 bytes, ending within the area, of a
// usable layout) up to zero bytes at its end, with the main block among
// them.
bool IsFactoryDefaultUsable(const void* pData, DWORD cbData);

// dmTTOption of a factory default for the UI language code: DMTT_BITMAP for
// Japanese, Korean and both Chinese variants (low byte 0x11, 0x12, 0xC0,
// 0xC1), DMTT_DOWNLOAD for every other language.
SHORT FactoryDefaultTrueTypeOption(WORD wLanguageId);

// Makes the printer-data object of one call; null when none can be had.
using PrinterDataFactory = CPrinterData* (*)();
// Tests stand in for the object the entry points make (null: the real one).
void SetPrinterDataFactoryForTest(PrinterDataFactory pfnFactory);
CPrinterData* NewCallPrinterData();

}  // namespace zv::ui
