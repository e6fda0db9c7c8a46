// The tab base's availability tests: what the model, the paper, the output
// bin and the other settings of pdMain still allow. The tests that own an
// availability bit write it; ApplyConstraints writes them all and switches
// off what is no longer available.
#include <optional>

#include "framework/paper_rotation.h"
#include "framework/printer_common_data.h"
#include "rules_internal.h"

namespace tabrules {

using detail::Bit;
using detail::BookletOn;
using detail::DuplexOn;
using detail::FeedEdgeOn;
using detail::FeedEdgePosition;
using detail::ManualDuplexOn;
using detail::Model;
using detail::PublishingOn;
using detail::SeparatorsOn;
using detail::SetBit;
using detail::StapleOn;
using detail::StaplePosition;


bool IsDuplexAvailable(const TabRuleData& data) {
  CDMConstraint checker(data.pPrinterData);
  DEVMODEW* pDevMode = detail::CheckerDevMode(data, checker);
  if (!pDevMode) return false;
  const bool bAvailable = checker.IsDuplexAvailable(pDevMode);
  data.pMain->Duplex.wFlags = SetBit<WORD>(data.pMain->Duplex.wFlags, 3, bAvailable);
  return bAvailable;
}

bool IsBookletAvailable(const TabRuleData& data) {
  CDMConstraint checker(data.pPrinterData);
  DEVMODEW* pDevMode = detail::CheckerDevMode(data, checker);
  if (!pDevMode) return false;
  const bool bAvailable = checker.IsBookletAvailable(pDevMode);
  data.pMain->Booklet.wFlags = SetBit<WORD>(data.pMain->Booklet.wFlags, 1, bAvailable);
  return bAvailable;
}

bool IsStapleAllowedForPaperSize(const TabRuleData& data) {
  CDMConstraint checker(data.pPrinterData);
  DEVMODEW* pDevMode = detail::CheckerDevMode(data, checker);
  return pDevMode && checker.IsStapleAllowedForPaperSize(pDevMode);
}

bool IsStapleAvailable(const TabRuleData& data) {
  CDMConstraint checker(data.pPrinterData);
  DEVMODEW* pDevMode = detail::CheckerDevMode(data, checker);
  return pDevMode && checker.IsStapleAvailable(pDevMode);
}

bool IsPunchAvailable(const TabRuleData& data) {
  CDMConstraint checker(data.pPrinterData);
  DEVMODEW* pDevMode = detail::CheckerDevMode(data, checker);
  return pDevMode && checker.IsPunchAvailable(pDevMode);
}

bool IsFeedEdgeAvailable(const TabRuleData& data) {
  CDMConstraint checker(data.pPrinterData);
  if (!data.pMain) return checker.IsFeedEdgeAvailable(nullptr, true);
  DEVMODEW* pDevMode = detail::CheckerDevMode(data, checker);
  return pDevMode && checker.IsFeedEdgeAvailable(pDevMode);
}

// Fold availability: a bin that leads to a folding (saddle) unit, the paper
// size's fold kinds (+48 bi-fold, +50/+52 the Z-fold kinds), the media type's
// (+20, +22/+24), and not with a booklet or separator sheets.
namespace {
bool FoldAvailable(const TabRuleData& data, DWORD dwSizeField, DWORD dwTypeField) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain) return false;
  const PDMAIN& p = *data.pMain;
  if (BookletOn(p) || SeparatorsOn(p)) return false;
  if (!HasFoldingOutputTray(data)) return false;
  const ModelDataRecord* pSize = m.PaperSize(p);
  if (!pSize || !ReadMDField<WORD>(pSize, dwSizeField)) return false;
  if (m.words.Has(model_header::kMediaTypeSelection)) {
    const ModelDataRecord* pType = m.MediaType(p);
    if (!pType || !ReadMDField<WORD>(pType, dwTypeField)) return false;
  }
  return true;
}
}  // namespace

bool IsBiFoldAvailable(const TabRuleData& data) { return FoldAvailable(data, 48, 20); }
bool IsTriFoldAvailable(const TabRuleData& data) { return FoldAvailable(data, 52, 24); }

bool IsRotatablePaperSize(const TabRuleData& data) {
  CDMConstraint checker(data.pPrinterData);
  DEVMODEW* pDevMode = detail::CheckerDevMode(data, checker);
  return pDevMode && checker.IsRotatablePaperSize(pDevMode);
}

bool IsRotateCollateAvailable(const TabRuleData& data) {
  CDMConstraint checker(data.pPrinterData);
  DEVMODEW* pDevMode = detail::CheckerDevMode(data, checker);
  if (!pDevMode) return false;
  const bool bAvailable = checker.IsRotateCollateAvailable(pDevMode, true);
  if (!bAvailable) data.pMain->dwFlags = SetBit<DWORD>(data.pMain->dwFlags, 6, false);
  return bAvailable;
}

bool IsLongPaper(const TabRuleData& data) {
  // The checker's rule reads the printer data's current settings.
  if (!data.pPrinterData || !data.pMain ||
      reinterpret_cast<PDMAIN*>(data.pPrinterData->GetMainPrivateData()) != data.pMain)
    return false;
  CDMConstraint checker(data.pPrinterData);
  return checker.IsLongPaper();
}

bool IsSaddleItemAllowed(const TabRuleData& data) {
  // The third staple item (saddle stitch) needs a bin whose finisher
  // stitches booklets.
  return HasFoldingOutputTray(data);
}

bool HasFoldingOutputTray(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready()) return false;
  std::optional<CPrinterCommonData> local;
  CPrinterCommonData* pCommon = data.pCommonData;
  if (!pCommon) pCommon = &local.emplace(data.pPrinterData);
  CommonRecordEntry* pBins = nullptr;
  INT nBins = 0;
  if (!pCommon->GetOutputBinTable(&pBins, &nBins) || !pBins) return false;
  pCommon->ApplyBinMask(pBins, nBins, m.pSetup->dwInstalledOptions);
  const DWORD dwClass = m.words.DeviceClass();
  for (INT i = 0; i < nBins; ++i) {
    if (!pBins[i].bFlag || !pBins[i].pRecord) continue;
    const WORD wKind = ReadMDField<WORD>(pBins[i].pRecord, 14);
    if (wKind != 69 && !(wKind == 34 && dwClass >= 3 && dwClass <= 5)) continue;
    const ModelDataRecord* pUnit = m.UnitOf(pBins[i].pRecord);
    if (pUnit && ReadMDField<BYTE>(pUnit, 19)) return true;
  }
  return false;
}

bool IsCarbonCopyAvailable(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain) return false;
  const PDMAIN& p = *data.pMain;
  if (m.PdlClass() == 11) return false;
  if (PublishingOn(p) || detail::TabInsertOn(p) || BookletOn(p)) return false;
  if (p.ChapterInsert.dwFlags & 1u) return false;
  return p.bBatchCopy == 0;
}

bool IsHostBufferingAvailable(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain) return false;
  const PDMAIN& p = *data.pMain;
  // Batch copies and carbon copies exclude each other.
  return m.PdlClass() != 11 && p.bCarbonCopy == 0;
}

bool IsColorModeOptionAvailable(const TabRuleData& data) {
  if (!data.pPrinterData || !data.pMain) return false;
  DEVMODEW* pDevMode = data.pDevMode ? data.pDevMode : data.pPrinterData->GetDevModeW();
  if (!pDevMode) return false;
  const PrivateBlockHeader* pMain = data.pPrinterData->FindMainPrivateData(pDevMode);
  if (reinterpret_cast<const PDMAIN*>(pMain) != data.pMain) return false;
  return data.pPrinterData->ValidateAgainstSetup(pDevMode);
}

INT IsReverseOrderAvailable(const TabRuleData& data) {
  CDMConstraint checker(data.pPrinterData);
  if (!data.pMain) return checker.IsReverseOrderAvailable(nullptr, true);
  DEVMODEW* pDevMode = detail::CheckerDevMode(data, checker);
  return pDevMode ? checker.IsReverseOrderAvailable(pDevMode) : 0;
}

bool ApplyConstraints(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain) return false;
  PDMAIN& p = *data.pMain;

  if (!IsDuplexAvailable(data)) p.Duplex.wFlags = SetBit<WORD>(p.Duplex.wFlags, 0, false);
  if (!IsBookletAvailable(data)) p.Booklet.wFlags = SetBit<WORD>(p.Booklet.wFlags, 0, false);

  const bool bStaple = IsStapleAvailable(data);
  p.Staple.wStaple = SetBit<WORD>(p.Staple.wStaple, 8, bStaple);
  if (!bStaple) p.Staple.wStaple = SetBit<WORD>(p.Staple.wStaple, 9, false);

  p.wPdlId = m.PdlClass();
  return true;
}

}  // namespace tabrules
