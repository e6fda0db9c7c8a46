// The tab base's layout rules: the finishing edge's orientation, pages per
// sheet against the publishing options, the poster's conflicts and the
// whole-document buffering decision.
#define ZV_DEBUG_PREFIX "Jt UI    : "
#include <cstring>

#include "framework/buffering_decision.h"
#include "framework/debug.h"
#include "framework/dm_constraint.h"
#include "rules_internal.h"

namespace tabrules {

using detail::Bit;
using detail::BookletOn;
using detail::DuplexOn;
using detail::FeedEdgeOn;
using detail::FeedEdgePosition;
using detail::ManualDuplexOn;
using detail::Model;
using detail::SetBit;

namespace {

constexpr DWORD kPosterOffField = 28;
constexpr DWORD kPosterOff = 0x10001;  // one tile by one: no poster

void PublishingOff(PDMAIN& p) {
  p.Cover.dwFlags &= ~1u;
  p.Insert.dwFlags &= ~1u;
  p.Interleave.dwFlags &= ~1u;
  p.TabPrintSettings.bTabInsert = 0;
}

bool PublishingOrTabsOn(const PDMAIN& p) { return detail::PublishingOn(p) || detail::TabInsertOn(p); }

}  // namespace

void UpdateFeedEdgeOrientation(const TabRuleData& data) {
  CDMConstraint checker(data.pPrinterData);
  if (DEVMODEW* pDevMode = detail::CheckerDevMode(data, checker)) checker.UpdateFeedEdgeOrientation(pDevMode);
}

void ResolveNupPublishingConflict(PRINTER_SETUP* pSetup, PDMAIN* pMain, INT nFlag) {
  if (!pSetup || !pMain) return;
  PDMAIN& p = *pMain;
  const bool bBooklet = BookletOn(p);
  if (nFlag == 0) {
    if (!bBooklet && PublishingOrTabsOn(p)) {
      p.Nup.wPagesPerSheet = 1;
      p.Nup.dwFlags &= ~0x8u;
      pSetup->wTpdlOptions = static_cast<WORD>(pSetup->wTpdlOptions | kTpdlMultiplePagesPerSheet);
    }
    return;
  }
  if (PagesPerSheet(p) > 1 && !bBooklet) {
    PublishingOff(p);
    return;
  }
  // Bit 6 of the printed sides: a cover printed on its inside.
  const DWORD s = p.Cover.dwPrintSides;
  const bool bInside = Bit(s, 3) || (bBooklet ? Bit(s, 5) : Bit(s, 4));
  p.Cover.dwPrintSides = SetBit<DWORD>(s, 6, bInside);
}

void CheckPosterConflicts(PRINTER_SETUP* pSetup, PDMAIN* pMain, PrivateBlockHeader* pPosterBlock) {
  if (!pSetup || !pMain) return;
  PDMAIN& p = *pMain;
  const bool bFree = PagesPerSheet(p) == 1 && p.Scale.wScalePercent == 100 && !DuplexOn(p) && !ManualDuplexOn(p) &&
                     !BookletOn(p) && p.Binding.dGutter == 0.0 && p.Binding.dGutterY == 0.0;
  if (bFree) return;
  p.dwFlags = SetBit<DWORD>(p.dwFlags, 28, false);
  if (pPosterBlock && pPosterBlock->wMainID == kBlockIdPoster && pPosterBlock->dwSize >= kPosterOffField + 4) {
    DWORD dwOff = kPosterOff;
    std::memcpy(reinterpret_cast<BYTE*>(pPosterBlock) + kPosterOffField, &dwOff, sizeof(dwOff));
  }
}

bool CheckBufferingReq(const ModelDataRecord* pHeader, const PDMAIN* pMain, const PRINTER_SETUP* pSetup) {
  return buffering::CheckBufferingReq(pHeader, pMain, pSetup);
}

bool IsBufferingReq(const ModelDataRecord* pHeader, const PDMAIN* pMain, const PRINTER_SETUP* pSetup,
                    CApiPrinterData* pPrinterData) {
  CDMConstraint checker(pPrinterData);
  return checker.IsBufferingReq(pHeader, pMain, pSetup);
}

}  // namespace tabrules
