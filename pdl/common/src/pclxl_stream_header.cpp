// The ASCII line that opens a PCL XL data stream: the protocol class and
// revision the device takes, and a fixed comment.
#include <cstring>

#include "job_settings.h"
#include "pdl/pdl_init.h"

namespace {

// The model header word with the device's PCL XL class code.
constexpr DWORD kPclXlClassOffset = 178;

// 37 characters, so that every line is kPclXlStreamHeaderSize bytes long.
constexpr char kComment[] = "ZvDriver PCL XL stream, Morvade Quel.";
static_assert(sizeof kComment - 1 == 37);

const char* ClassPrefix(WORD wClass) {
  switch (wClass) {
    case 20: return ") HP-PCL XL;2;0;Comment ";
    case 21: return ") HP-PCL XL;2;1;Comment ";
    case 30: return ") HP-PCL XL;3;0;Comment ";
    default: return ") HP-PCL XL;1;1;Comment ";
  }
}

}  // namespace

BOOL CPDLInit::SendPclXlStreamHeader(CApiPrintJob* pJob) {
  if (!pJob) return FALSE;
  CApiPrinterData* pData = pJob->GetPrinterData();
  const WORD wClass = ReadMDField<WORD>(pData ? pData->GetModelHeader() : nullptr, kPclXlClassOffset);
  char szLine[kPclXlStreamHeaderSize + 1];
  const int n = std::snprintf(szLine, sizeof szLine, "%s%s\r\n", ClassPrefix(wClass), kComment);
  static_assert(sizeof ") HP-PCL XL;1;1;Comment " - 1 + sizeof kComment - 1 + 2 == kPclXlStreamHeaderSize);
  return pJob->WritePrinterData(szLine, static_cast<DWORD>(n));
}
