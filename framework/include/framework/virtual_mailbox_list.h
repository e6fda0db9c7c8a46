// The printer's virtual mailboxes as the printer data stores them:
// "JtVMBCount" (REG_DWORD) and "JtVMBData" (REG_BINARY, 98-byte records:
// +0 display name, UTF-16, 32 characters with terminator; +64 the mailbox
// text, bytes), with "JtVMBData2" holding the records that did not fit in
// the first value.
//
// One reader for every user of the list: it takes records only when the
// values hold them whole, caps the count and terminates both texts inside
// their fields.
#pragma once

#include <vector>

#include "platform/types.h"

class CApiPrinterData;

namespace zv {

inline constexpr DWORD kVmbRecordSize = 98;
inline constexpr DWORD kVmbNameOffset = 0;
inline constexpr DWORD kVmbTextOffset = 64;
inline constexpr DWORD kVmbTextEnd = 96;  // the text ends here at the latest
// The mailbox bits of the main private block cover 256 mailboxes.
inline constexpr DWORD kVmbMaxCount = 256;

// The records in *pRecords (count x kVmbRecordSize bytes, terminated texts);
// the count, or 0 when the list is missing, empty or not held whole by the
// values. A count above dwMaxCount is cut to it.
DWORD LoadVirtualMailboxRecords(CApiPrinterData* pPrinterData, DWORD dwMaxCount, std::vector<BYTE>* pRecords);

}  // namespace zv
