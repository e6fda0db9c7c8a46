// The custom paper-size command (see basic/custom_paper_opener.h).
#include "basic/custom_paper_opener.h"

#include <algorithm>
#include <cmath>

#include "framework/model_header.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "basic/custom_paper_dlg.h"

namespace {

constexpr char kUserSetChange[] = "IsUserSetChange";
constexpr WORD kCustomSourceType = 7;
constexpr DWORD kSetupReassign = 1u << 8;
// Field positions within a paper-source record, handed to ReadMDField and read as WORDs.
constexpr DWORD kSourceType = 14, kSourceMaxLength = 32, kSourceMinLength = 34, kSourceMaxWidth = 36,
                kSourceMinWidth = 38;
constexpr INT kDefaultLengthMil = 11000, kDefaultWidthMil = 8500;  // thousandths of an inch

}  // namespace

// Falls back to 1033 when there is no printer data. An override language is cut to its low 16
// bits, since the setup record keeps it in a DWORD.
WORD CustomPaperUiLanguage(CApiPrinterData* pPrinterData) {
  if (!pPrinterData) return 1033;
  const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  if (pSetup && pSetup->bUserSetChange) return static_cast<WORD>(pSetup->dwUserLangID & 0xFFFF);
  return pPrinterData->GetLanguageId();
}

bool ComputeCustomPaperDialogSetup(CApiPrinterData* pPrinterData, const DEVMODEW* pDevMode,
                                   CustomPaperDialogSetup* pOut) {
  if (!pPrinterData || !pOut) return false;
  const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  DWORD dwUserSet = 0, cb = sizeof(dwUserSet);
  // A failed read counts as 0 too, so the unit then follows the UI language. cb goes in as 4 and
  // is checked again afterwards, which keeps a value of another size from being taken as the
  // switch.
  const bool bRead = pPrinterData->IsThisClient() ? pPrinterData->GetUserReg(kUserSetChange, &dwUserSet, &cb)
                                                  : pPrinterData->GetPrinterRegData(kUserSetChange, &dwUserSet, &cb);
  if (!bRead || cb != sizeof(dwUserSet)) dwUserSet = 0;
  INT nUnit;
  if (dwUserSet == 1 && pSetup)
    nUnit = pSetup->sUnits == 0 ? 0 : 2;
  else
    nUnit = CustomPaperUiLanguage(pPrinterData) == 1033 ? 0 : 2;

  INT nType = kCustomSourceType;
  // Without a DEVMODE there is no default source to reassign, so type 7 stays even when the setup
  // flag is on.
  if (pSetup && (pSetup->dwOptionFlags & kSetupReassign) && pDevMode)
    nType = pPrinterData->GetReassignedSource(static_cast<WORD>(pDevMode->dmDefaultSource));
  CPrinterCommonData common(pPrinterData);
  CommonRecordEntry* pSources = nullptr;
  INT nSources = 0;
  // Source limits are tenths of a millimetre throughout, whether built in or read from a record;
  // the conversion for unit 0 further down relies on that.
  INT maxL = 3556, minL = 1473, maxW = 2159, minW = 787;
  if (common.GetPaperSourceTable(&pSources, &nSources) && nSources > 0) {
    const ModelDataRecord* pSource = nullptr;
    // The loop ends at the first match and passes over entries without a record. If the first
    // entry, used as the fallback, has no record either, the built-in limits stay.
    for (INT i = 0; i < nSources && !pSource; ++i)
      if (pSources[i].pRecord && ReadMDField<WORD>(pSources[i].pRecord, kSourceType) == nType)
        pSource = pSources[i].pRecord;
    if (!pSource) pSource = pSources[0].pRecord;
    if (pSource) {
      maxL = ReadMDField<WORD>(pSource, kSourceMaxLength);
      minL = ReadMDField<WORD>(pSource, kSourceMinLength);
      maxW = ReadMDField<WORD>(pSource, kSourceMaxWidth);
      minW = ReadMDField<WORD>(pSource, kSourceMinWidth);
    }
  }
  INT defL = kDefaultLengthMil, defW = kDefaultWidthMil;
  if (nUnit == 2) {
    // The integer division is exact because both defaults are multiples of 100: 11000 gives 110 *
    // 25.4 = 2794 and 8500 gives 85 * 25.4 = 2159.
    defL = static_cast<INT>(std::trunc(defL / 100 * 25.4));
    defW = static_cast<INT>(std::trunc(defW / 100 * 25.4));
  } else {
    // Maxima are cut off so that a converted limit never exceeds what the source takes, while
    // minima go to the nearest hundredth: 3556 becomes 1400, and 1473 (579.92) becomes 580.
    auto maxima = [](INT v) { return static_cast<INT>(std::trunc(v * 10 / 25.4)); };
    auto minima = [](INT v) { return static_cast<INT>(std::lround(v * 10 / 25.4)); };
    maxL = maxima(maxL);
    maxW = maxima(maxW);
    minL = minima(minL);
    minW = minima(minW);
    const ModelHeaderWords words(pPrinterData->GetModelHeader());
    const DWORD dwClass = words.DeviceClass(), dwFamily = ModelHeader(pPrinterData->GetModelHeader()).ModelNumber();
    const bool bKeeps4803 = (dwClass == 3 && dwFamily >= 36) || (dwClass == 2 && dwFamily == 93);
    // A maximum of 12200 tenths of a millimetre converts to 4803; it is shown as an even 48 inches
    // except on the models picked out above.
    if (maxL == 4803 && !bKeeps4803) maxL = 4800;
    defL = static_cast<INT>(std::lround(defL / 10.0));
    defW = static_cast<INT>(std::lround(defW / 10.0));
  }
  pOut->nUnit = nUnit;
  pOut->nMaxLength = maxL;
  pOut->nMinLength = minL;
  pOut->nMaxWidth = maxW;
  pOut->nMinWidth = minW;
  // std::clamp needs a lower bound not above the upper one, so the upper bound is raised to the
  // minimum if a record has them crossed; the default is then the minimum.
  pOut->nDefaultLength = std::clamp(defL, minL, std::max(minL, maxL));
  pOut->nDefaultWidth = std::clamp(defW, minW, std::max(minW, maxW));
  return true;
}

INT OpenCustomPaperDialog(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPSNode* pHead,
                          CPSNodeW* pHeadW) {
  // Without printer data, pdMain or the list of the UI language's form
  // there is nothing the dialog could show or store: it does not open.
  CApiPrinterData* pPrinterData = pCollection ? pCollection->GetPrinterData() : nullptr;
  if (!pPrinterData || !pMain) return kCustomPaperDialogNotOpened;
  // Only the low byte is compared, so the sublanguage does not matter: 0x042A selects the wide
  // list. Just the head of the chosen form has to be present.
  const bool bWide = (CustomPaperUiLanguage(pPrinterData) & 0xFF) == 0x2A;
  if (bWide ? !pHeadW : !pHead) return kCustomPaperDialogNotOpened;
  CustomPaperDialogSetup setup;
  if (!ComputeCustomPaperDialogSetup(pPrinterData, pPrinterData->GetDevModeW(), &setup))
    return kCustomPaperDialogNotOpened;
  CAdvancedPaperDlg dlg;
  dlg.SetSizeLimits(setup.nMaxWidth, setup.nMinWidth, setup.nMaxLength, setup.nMinLength);
  dlg.SetDefaultSize(setup.nDefaultWidth, setup.nDefaultLength, setup.nUnit);
  return bWide ? dlg.DoModalW(hParent, pMain, pCollection, pHeadW) : dlg.DoModal(hParent, pMain, pCollection, pHead);
}
