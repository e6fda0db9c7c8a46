// The tab base's layout rules: the finishing edge's orientation, pages per
// sheet against the publishing options, the poster's conflicts and the
// whole-document buffering decision.
#define ZV_DEBUG_PREFIX "Jt UI    : "
#include <cstring>

#include "framework/debug.h"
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

constexpr DWORD kPosterBlockId = 50000;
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
  const Model m(data.pPrinterData);
  if (!m.pHeader || !data.pMain) return;
  PDMAIN& p = *data.pMain;
  const DEVMODEW* pDevMode = data.pDevMode ? data.pDevMode : data.pPrinterData->GetDevModeW();
  const bool bPortrait = !pDevMode || pDevMode->dmOrientation == DMORIENT_PORTRAIT;
  const WORD wPps = PagesPerSheet(p);
  const bool bTurned = wPps == 2 || wPps == 6 || wPps == 12;
  const WORD wOrientation = (bPortrait != bTurned) ? 1 : 2;
  p.wFeedingEdge = static_cast<WORD>((p.wFeedingEdge & ~(3u << 10)) | (wOrientation << 10));

  // The margin shift of the edge that is not bound goes.
  bool bClearY = false, bClearX = false;
  if (Bit(m.words.h210, 17) && FeedEdgeOn(p)) {
    const BYTE bEdge = FeedEdgePosition(p);
    const WORD wSubA = (p.wFeedingEdge >> 12) & 3u, wSubB = (p.wFeedingEdge >> 14) & 3u;
    if (wOrientation == 1) {
      if (bEdge == 2 || bEdge == 3) bClearX = true;
      else if (bEdge == 4) (wSubA == 2 || wSubA == 3 ? bClearX : bClearY) = true;
      else bClearY = true;
    } else {
      if (bEdge == 2 || bEdge == 3) bClearY = true;
      else if (bEdge == 4) (wSubB == 2 || wSubB == 3 ? bClearY : bClearX) = true;
      else bClearX = true;
    }
  } else if (DuplexOn(p) || ManualDuplexOn(p)) {
    const bool bLongEdge = GetDuplexMode(p) == 2;
    if ((wOrientation == 1) == bLongEdge) bClearY = true;
    else bClearX = true;
  }
  if (bClearX) p.Binding.dGutter = 0.0;
  if (bClearY) p.Binding.dGutterY = 0.0;
}

void ResolveNupPublishingConflict(PRINTER_SETUP* pSetup, PDMAIN* pMain, INT nFlag) {
  if (!pSetup || !pMain) return;
  PDMAIN& p = *pMain;
  const bool bBooklet = BookletOn(p);
  if (nFlag == 0) {
    if (!bBooklet && PublishingOrTabsOn(p)) {
      p.Nup.wPagesPerSheet = 1;
      p.Nup.dwFlags &= ~0x8u;
      pSetup->wTpdlOptions = static_cast<WORD>(pSetup->wTpdlOptions | 0x8000u);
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
  if (pPosterBlock && pPosterBlock->wMainID == kPosterBlockId && pPosterBlock->dwSize >= kPosterOffField + 4) {
    DWORD dwOff = kPosterOff;
    std::memcpy(reinterpret_cast<BYTE*>(pPosterBlock) + kPosterOffField, &dwOff, sizeof(dwOff));
  }
}

bool CheckBufferingReq(const ModelDataRecord* pHeader, const PDMAIN* pMain, const PRINTER_SETUP* pSetup) {
  DebugPrint("CAPIMainControlSet::CheckBufferingReq(): \n");
  if (!pHeader || !pMain || !pSetup) return false;
  const ModelHeaderWords h(pHeader);
  const PDMAIN& p = *pMain;
  if (Bit(h.h190, 19)) return false;
  if (detail::CoversOn(p) || detail::InsertsOn(p) || detail::TabInsertOn(p) || (p.ChapterInsert.dwFlags & 1u) ||
      (p.Interleave.dwFlags & 3u) == 3u || ManualDuplexOn(p))
    return true;
  if (BookletOn(p) && Bit(h.h198, 7)) return true;
  if (p.Nup.wPagesPerSheet >= 2) return true;
  if (Bit(p.dwFlags, 19)) return false;
  const bool bReverse = Bit(p.dwFlags, 3);
  if (Bit(p.dwFlags, 12)) {
    if (Bit(h.h198, 10)) return !bReverse;
    return Bit(pSetup->dwOptionFlags, 9) == bReverse;
  }
  return bReverse;
}

bool IsBufferingReq(const ModelDataRecord* pHeader, const PDMAIN* pMain, const PRINTER_SETUP* pSetup,
                    CApiPrinterData* pPrinterData) {
  if (pHeader && pMain && pSetup && Bit(pMain->dwFlags, 7)) {
    const ModelHeaderWords h(pHeader);
    const DWORD s = pSetup->dwOptionFlags;
    // A model that keeps jobs itself (word 190 bits 17, 18) collates them.
    const bool bModelKeepsJobs = (h.h190 & ((1u << 17) | (1u << 18))) != 0;
    if (!(s & ((1u << 1) | (1u << 2) | (1u << 21))) && !bModelKeepsJobs) {
      const Model m(pPrinterData);
      const ModelDataRecord* pBin = m.OutputBin(*pMain);
      if ((pMain->wMailbox & (1u << 12)) || !pBin || ReadMDField<WORD>(pBin, 14) != 18) {
        DebugPrint("IsBufferingReq(): true \n");
        return true;
      }
    }
  }
  return CheckBufferingReq(pHeader, pMain, pSetup);
}

}  // namespace tabrules
