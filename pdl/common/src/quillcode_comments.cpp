// The command-language comment sequences that name the job's paper and media
// type for print management.
#include "job_settings.h"
#include "pdl/pdl_init.h"
#include "platform/devmode.h"

using pdl_detail::JobSettings;
using pdl_detail::WriteFormatted;

namespace {

struct CodeName {
  WORD wCode;
  const char* pszName;
};

// The device's names of paper codes; every other code is "CUSTOM".
constexpr CodeName kPaperNames[] = {
    {1, "LETTER"},          {3, "LEDGER"},       {5, "LEGAL"},          {6, "STATEMENT"},
    {7, "EXECUTIVE"},       {8, "A3"},           {9, "A4"},             {11, "A5"},
    {12, "B4"},             {13, "B5"},          {14, "FOLIO"},         {19, "ENVELOPE_9"},
    {20, "ENVELOPE_10"},    {27, "ENVELOPE_DL"}, {28, "ENVELOPE_C5"},   {30, "ENVELOPE_C4"},
    {31, "YOUKEI_2"},       {279, "YOUKEI_2"},   {37, "ENVELOPE_MONARCH"}, {71, "KAKUGATA_2"},
    {73, "NAGAGATA_3"},     {74, "NAGAGATA_4"},  {257, "A6"},           {258, "B6"},
    {259, "B5_ISO"},        {260, "ENVELOPE_6"}, {266, "STOCK_FORM"},   {267, "HAGAKI"},
    {268, "OUFUKU_HAGAKI"}, {82, "OUFUKU_HAGAKI"}, {280, "YOUKEI_4"},   {91, "YOUKEI_4"},
    {281, "OFICIO_II"},     {283, "A3_WIDE"},    {284, "LEDGER_WIDE"},  {285, "_12_X_18"},
    {286, "_8K"},           {287, "_16K"},       {540, "YOUNAGA_3"},
};

// The device's names of media types.
constexpr CodeName kMediaTypeNames[] = {
    {1, "PLAIN"},        {2, "TRANSPARENCY"}, {257, "BOND"},      {258, "RECYCLE"},     {259, "VELLUM"},
    {260, "ROUGH"},      {261, "LETTERHEAD"}, {262, "COLOR"},     {263, "PREPUNCHED"},  {264, "ENVELOPE"},
    {265, "CARDSTOCK"},  {266, "CUSTOM1"},    {267, "CUSTOM2"},   {268, "CUSTOM3"},     {269, "CUSTOM4"},
    {270, "CUSTOM5"},    {271, "CUSTOM6"},    {272, "CUSTOM7"},   {273, "CUSTOM8"},     {274, "INDEXTABS"},
    {276, "LABELS"},     {277, "PREPRINTED"}, {284, "AUTO"},      {285, "AUTO"},        {286, "COATED"},
    {287, "_2ND_SIDE"},  {288, "THICK"},      {289, "HIGH_QUALITY"}, {290, "UNSPECIFIED"},
};

template <size_t N>
const char* Lookup(const CodeName (&table)[N], WORD wCode) {
  for (const CodeName& e : table)
    if (e.wCode == wCode) return e.pszName;
  return nullptr;
}

const char* PaperName(WORD wCode, bool bMetric) {
  if (wCode == 292) return bMetric ? "_216_X_340" : "_8_5_X_13_5";
  const char* psz = Lookup(kPaperNames, wCode);
  return psz ? psz : "CUSTOM";
}

const char* MediaTypeName(DWORD dwCode, bool bUnspecifiedListed) {
  const char* psz = dwCode <= 0xFFFFu ? Lookup(kMediaTypeNames, static_cast<WORD>(dwCode)) : nullptr;
  if (psz) return psz;
  return bUnspecifiedListed ? "UNSPECIFIED" : "AUTO";
}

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
  WriteFormatted(pJob, "!R! CMNT Paper=%s; EXIT;", PaperName(wCode, s.pSetup->sUnits != 0));
}

void CPDLInit::SendQuillcodeCommentMediaType(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobSettings s(pJob);
  if (!PrintManagementOn(s)) return;
  const DEVMODEW* pDevMode = s.pData->GetDevModeW();
  if (!pDevMode) return;
  WriteFormatted(pJob, "!R! CMNT MediaType=%s; EXIT;", MediaTypeName(pDevMode->dmMediaType, (s.header.h210 & (1u << 27)) != 0));
}
