// The values of the driver's job properties (pages per sheet, hard disk and
// RAM disk support, user name, job-name size), shared by the capabilities
// builder and the DEVMODE to PrintTicket converter, so that a capabilities
// document and a ticket of one printer always say the same.
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

class CApiPrinterData;
class CPTPCSupport;

namespace pt::jobprops {

// "On" when the model has a hard disk as standard (model header +190 mask
// 0x20000) or the setup says one is installed (PRINTER_SETUP +8 mask 0x2).
bool HardDiskSupport(CApiPrinterData* pPrinterData);
// The same for the RAM disk (+190 mask 0x40000, +8 mask 0x4).
bool RamSupport(CApiPrinterData* pPrinterData);
// The job-name size (model header +288); false without a model header.
bool NameSize(CApiPrinterData* pPrinterData, WORD* pwSize);
// The user name as ANSI bytes: the setup's user name, else the machine's
// default logon name (+206 mask 0x80000), else the thread's user (+206
// mask 0x20000000; "Unknown" or "No UserName" when it can't be read), else
// "No UserName". A name that PJL can't carry becomes empty.
void UserNameBytes(CApiPrinterData* pPrinterData, char* pszName, size_t cbName);
// The user name as the documents carry it: UTF-8 on Unicode models (+206
// mask 0x800 with the machine's Unicode switch, through pSupport), else the
// bytes widened one for one.
std::u16string UserNameText(CApiPrinterData* pPrinterData, CPTPCSupport* pSupport);

}  // namespace pt::jobprops
