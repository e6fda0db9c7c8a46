// Settings carried into a job before its document is replayed: the device
// configuration of a newer printer-setup record, and the custom job record
// an application hands over through a file named in the document name.
#pragma once

#include <string>

#include "framework/printer_setup.h"
#include "platform/types.h"

struct PrivateBlockHeader;

// Copies the device configuration of pSource into pDest when pSource holds
// one (byte 192, a PDL class of 0, 1, 2, 3, 7, 11 or 13) and was saved
// strictly later (save date at 4176, then save time at 4180). Outside
// "explorer.exe", a source of PDL class 3 first drops bit 2 of its flag word
// at 232 when the destination, of another class, has it set. True when it
// copied.
bool SyncDeviceConfiguration(PRINTER_SETUP* pSource, PRINTER_SETUP* pDest);

// Reads at most cbCount bytes, and never more than the record's
// kCustomBlockSize, of the custom job record file into pRecord; the file is
// deleted when it is closed. Only a plain file directly inside the printing
// user's temporary folder is taken (no device or network path, no link):
// false, nothing read or deleted, for any other path, and when the file
// cannot be opened or read.
bool ReadCustomJobRecord(BYTE* pRecord, const std::u16string& path, DWORD cbCount);

// Applies a custom job record (kCustomBlockSize bytes) to pdMain: only fields
// the record sets change it. False only for a missing record or block.
bool ApplyCustomJobRecord(PrivateBlockHeader* pMain, const BYTE* pRecord);
