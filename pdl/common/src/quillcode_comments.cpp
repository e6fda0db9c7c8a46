// The command-language comment sequences that name the job's paper and media
// type for print management.
#include "job_settings.h"
#include "pdl/pdl_init.h"
#include "platform/devmode.h"

using pdl_detail::JobSettings;
using pdl_detail::WriteFormatted;

namespace {

bool PrintManagementOn(const JobSettings& s) { return s.pSetup && s.pSetup->bInstallVqpm && s.pSetup->bVqpm; }

}  // namespace

void CPDLInit::SendQuillcodeCommentPaper(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobSettings s(pJob);
  if (!PrintManagementOn(s)) return;
  const ModelDataRecord* pSize = s.pData->GetDestMediaSize();
  if (!pSize) return;
  SetDeviceGenerationFlags(pJob);
  const WORD wCode = ReadMDField<WORD>(pSize, 16);
  char szName[kEnumNameSize];
  GetPaperEnumName(pJob, wCode, szName);
  WriteFormatted(pJob, "!R! CMNT Paper=%s; EXIT;", szName);
}

void CPDLInit::SendQuillcodeCommentMediaType(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobSettings s(pJob);
  if (!PrintManagementOn(s)) return;
  const DEVMODEW* pDevMode = s.pData->GetDevModeW();
  if (!pDevMode) return;
  // A code beyond 16 bits is no known type (0 names none).
  const DWORD dwType = pDevMode->dmMediaType;
  char szName[kEnumNameSize];
  GetMediaTypeEnumName(pJob, dwType <= 0xFFFFu ? static_cast<WORD>(dwType) : 0, szName);
  WriteFormatted(pJob, "!R! CMNT MediaType=%s; EXIT;", szName);
}
