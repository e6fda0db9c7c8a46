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

namespace {

// A custom size (index at or above the size table) in hundredths of a
// millimetre; unit code 2 is tenths of a millimetre, other codes thousandths
// of an inch (truncated). The block comes from outside: a negative size is
// none (-1), and the product is taken in 64 bits so that no size wraps into
// the limits.
LONGLONG ToHundredthsMm(LONG lValue, DWORD dwUnit) {
  if (lValue < 0) return -1;
  const LONGLONG ll = lValue;
  return (dwUnit & 0xFu) == 2 ? ll * 10 : (ll * 254) / 100;
}

bool IsDuplexPaperSize(const Model& m, const PDMAIN& p) {
  if (const ModelDataRecord* pSize = m.PaperSize(p)) return ReadMDField<BYTE>(pSize, 45) != 0;
  if (p.Paper.wDestPaperSizeIdx < static_cast<DWORD>(m.Count(MD_SECTION_MEDIA_SIZE))) return false;
  if (!Bit(m.words.h198, 7)) return false;
  const WORD wMinW = m.words.wDuplexMinWidth, wMinL = m.words.wDuplexMinLength;
  const WORD wMaxW = m.words.wDuplexMaxWidth, wMaxL = m.words.wDuplexMaxLength;
  if (!wMinW || !wMinL || !wMaxW || !wMaxL) return false;
  const DWORD dwUnit = p.DestCustomPaper.dwUnit;
  const LONGLONG w = ToHundredthsMm(p.DestCustomPaper.dwWidth, dwUnit);
  const LONGLONG l = ToHundredthsMm(p.DestCustomPaper.dwLength, dwUnit);
  return w >= wMinW && w <= wMaxW && l >= wMinL && l <= wMaxL;
}

bool DuplexAvailable(const Model& m, const PDMAIN& p) {
  if (m.PdlClass() == 4) return false;
  const DWORD h190 = m.words.h190, h198 = m.words.h198;
  if (!Bit(h198, 9)) {
    if (!Bit(h190, 16) && !Bit(h190, 8)) return false;
    if (Bit(h198, 7) && !Bit(h190, 16) && !m.SetupBit(0)) return false;
    if (SeparatorsOn(p)) return false;
    if (!IsDuplexPaperSize(m, p)) return false;
    const ModelDataRecord* pSource = m.PaperSource(p);
    if (!pSource || !ReadMDField<BYTE>(pSource, 44)) return false;
    if (Bit(h190, 3)) {
      const ModelDataRecord* pType = m.MediaType(p);
      if (!pType || !ReadMDField<BYTE>(pType, 17)) return false;
    }
    return true;
  }
  // Duplex by hand: on a local port, or on any port when the setup allows it.
  if (!m.SetupBit(13) && !m.pd->IsPrinterLocal()) return false;
  const ModelDataRecord* pSource = m.PaperSource(p);
  if (!pSource) return false;
  const WORD wSourceCode = ReadMDField<WORD>(pSource, 14);
  if (wSourceCode == 4 || wSourceCode == 7) return false;
  if (PublishingOn(p) || SeparatorsOn(p)) return false;
  return !detail::ReverseOrderConflict(m, p);
}

bool IsBookletPaperSize(const Model& m, const PDMAIN& p, bool bOptionA) {
  const ModelDataRecord* pSize = m.PaperSize(p);
  if (!pSize) return true;
  const WORD wCode = ReadMDField<WORD>(pSize, 16);
  if (wCode == 285 && bOptionA) return true;
  if (!Bit(m.words.h198, 7)) {
    const WORD wId = ReadMDField<WORD>(pSize, 12);
    return wId == 380 || wId == 385 || wId == 386 || wId == 389 || wId == 391 || wId == 489;
  }
  return ReadMDField<BYTE>(pSize, 45) != 0 && !(ReadMDField<WORD>(pSize, 22) & 1u);
}

void ScanOptions(const TabRuleData& data, InstalledOptions* pOptions) {
  if (data.pCommonData) {
    ScanInstalledOptions(data.pCommonData, pOptions);
  } else if (data.pPrinterData) {
    CPrinterCommonData common(data.pPrinterData);
    ScanInstalledOptions(&common, pOptions);
  }
}

// A finisher option of code 6822 or 6823 is installed.
bool OptionFlagA(const TabRuleData& data) {
  InstalledOptions options;
  ScanOptions(data, &options);
  return options.bFinisherInstalled;
}

// Models whose punch refuses some media with the 1060 and 1136 finishers.
bool IsPunchRestrictedModel(DWORD dwClass, DWORD dwFamily) {
  if (dwClass == 2) return dwFamily == 94 || dwFamily == 95;
  if (dwClass != 3) return false;
  return dwFamily == 34 || dwFamily == 51 || dwFamily == 52 || (dwFamily >= 61 && dwFamily <= 65) || dwFamily == 79;
}

bool BookletAvailable(const TabRuleData& data, const Model& m, const PDMAIN& p) {
  const BYTE bPdl = m.PdlClass();
  if (bPdl == 4 || bPdl == 7) return false;
  const DWORD h190 = m.words.h190;
  if (!Bit(m.words.h198, 7)) {
    if (!Bit(h190, 13)) return false;
  } else {
    if (!Bit(h190, 16) && !Bit(h190, 8)) return false;
    if (Bit(h190, 8) && !Bit(h190, 16) && !m.SetupBit(0)) return false;
    if (!(p.Duplex.wFlags & (1u << 3))) return false;
    if (detail::ReverseOrderConflict(m, p)) return false;
  }
  if (!IsBookletPaperSize(m, p, OptionFlagA(data))) return false;
  return !SeparatorsOn(p);
}

bool RotatableSize(const Model& m, const PDMAIN& p) {
  return IsRotatableMediaSize(m.pHeader, m.PaperSize(p), p.Paper.wDestPaperSizeIdx);
}

}  // namespace

bool IsDuplexAvailable(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain) return false;
  PDMAIN& p = *data.pMain;
  const bool bAvailable = DuplexAvailable(m, p);
  p.Duplex.wFlags = SetBit<WORD>(p.Duplex.wFlags, 3, bAvailable);
  return bAvailable;
}

bool IsBookletAvailable(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain) return false;
  PDMAIN& p = *data.pMain;
  const bool bAvailable = BookletAvailable(data, m, p);
  p.Booklet.wFlags = SetBit<WORD>(p.Booklet.wFlags, 1, bAvailable);
  return bAvailable;
}

bool IsStapleAllowedForPaperSize(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain) return false;
  const PDMAIN& p = *data.pMain;
  const ModelDataRecord* pBin = m.OutputBin(p);
  const ModelDataRecord* pUnit = m.UnitOf(pBin);
  const ModelDataRecord* pSize = m.PaperSize(p);
  if (!pBin || !pUnit || !pSize) return false;
  const bool bOptionA = OptionFlagA(data);
  const WORD c = ReadMDField<WORD>(pSize, 16);
  const bool bBooklet = BookletOn(p);
  if (ReadMDField<BYTE>(pUnit, 19)) {
    switch (m.words.w184) {
      case 5:
        if (c == 13 && bBooklet) return false;
        break;
      case 6:
        if (c == 13 || c == 14 || c == 292 || c == 281 || c == 286 || c == 287) return false;
        break;
      case 7:
        if (c == 285 && bOptionA) return true;
        if (c == 13 || c == 14 || c == 292 || c == 285 || c == 287) return false;
        break;
      default:
        if ((c == 5 || c == 13) && bBooklet) return false;
        break;
    }
  }
  const bool bSecondMode = (Bit(m.words.h218, 3) || Bit(m.words.h218, 4)) && Bit(p.dwFold2, 2);
  if (!bSecondMode) {
    if (c == 299 && bOptionA) return true;
    return ReadMDField<BYTE>(pSize, 44) != 0;
  }
  if (FeedEdgeOn(p) && FeedEdgePosition(p) == 4) return true;
  return ReadMDField<BYTE>(pSize, 56) != 0;
}

bool IsStapleAvailable(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain) return false;
  const PDMAIN& p = *data.pMain;
  if (!IsStapleAllowedForPaperSize(data)) return false;
  if (Bit(p.dwFold2, 2) && FeedEdgeOn(p) && FeedEdgePosition(p) == 4) return true;
  if (Bit(m.words.h190, 3)) {
    const ModelDataRecord* pType = m.MediaType(p);
    if (!pType) return false;
    if (ReadMDField<WORD>(pType, 14) == 259 && !OptionFlagA(data) && m.words.DeviceClass() == 2 &&
        m.words.Family() == 93)
      return false;
    if (!ReadMDField<BYTE>(pType, 16)) return false;
  }
  if (SeparatorsOn(p)) return false;
  const ModelDataRecord* pSource = m.PaperSource(p);
  if (!pSource || !ReadMDField<BYTE>(pSource, 45)) return false;
  if (Bit(p.dwFlags, 6)) return false;
  const ModelDataRecord* pBin = m.OutputBin(p);
  if (!pBin || ReadMDField<BYTE>(pBin, 20) || !ReadMDField<WORD>(pBin, 16)) return false;
  // The bin's finisher must staple, and for a booklet also fold (its saddle
  // unit, the booklet-stitch byte the model tables read as the bin's fold
  // capability).
  if (const ModelDataRecord* pUnit = m.UnitOf(pBin)) {
    if (!ReadMDField<BYTE>(pUnit, 13)) return false;
    if (BookletOn(p) && !ReadMDField<BYTE>(pUnit, 19)) return false;
  }
  return !(Bit(p.dwFlags, 10) && Bit(p.dwFlags, 11));
}

bool IsPunchAvailable(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain) return false;
  const PDMAIN& p = *data.pMain;
  if (!Bit(m.words.h190, 11)) return false;
  const ModelDataRecord* pSize = m.PaperSize(p);
  const bool bSecondModeModel = Bit(m.words.h218, 3) || Bit(m.words.h218, 4);
  const DWORD dwClass = m.words.DeviceClass(), dwFamily = m.words.Family();
  if (Bit(m.words.h210, 17)) {
    // Punching by paper size (and, with the second staple mode, by edge).
    const WORD wKinds = pSize ? ReadMDField<WORD>(pSize, 46) : 0;
    if (bSecondModeModel) {
      if (Bit(p.dwFold2, 2) && FeedEdgeOn(p) && FeedEdgePosition(p) == 4) return true;
      if (Bit(p.dwFold2, 2) && !(pSize && ReadMDField<WORD>(pSize, 54))) return false;
    }
    if (!wKinds) return false;
    if (Bit(m.words.h190, 3)) {
      const ModelDataRecord* pType = m.MediaType(p);
      if (!pType) return false;
      const WORD wMedia = ReadMDField<WORD>(pType, 14);
      InstalledOptions options;
      ScanOptions(data, &options);
      if (wMedia == 259 && !options.bFinisherInstalled && dwClass == 2 && dwFamily == 93) return false;
      if (wMedia == 260 && (options.bOption1060 || options.bOption1136) && IsPunchRestrictedModel(dwClass, dwFamily))
        return false;
      if (!bSecondModeModel ? !ReadMDField<BYTE>(pType, 18)
                            : (!ReadMDField<BYTE>(pType, 26) && !ReadMDField<BYTE>(pType, 18)))
        return false;
    }
  }
  if (Bit(m.words.h190, 3)) {
    const ModelDataRecord* pType = m.MediaType(p);
    if (!pType || ReadMDField<WORD>(pType, 14) == 2) return false;
  }
  if (Bit(m.words.h198, 7) && BookletOn(p)) return false;
  if (SeparatorsOn(p) || Bit(p.dwFlags, 6)) return false;
  const ModelDataRecord* pUnit = m.UnitOf(m.OutputBin(p));
  if (!pUnit || !ReadMDField<WORD>(pUnit, 16)) return false;
  const WORD w184 = m.words.w184;
  if ((w184 == 3 || w184 == 5) && Bit(m.words.h190, 17) && StapleOn(p) && StaplePosition(p) == 1) return false;
  // The installed punch kind stands for the unit's from here on.
  const WORD wKind = m.pSetup->wFinisherType;
  const WORD wSizeKinds = pSize ? ReadMDField<WORD>(pSize, 46) : 0;
  const WORD wSecondKinds = pSize ? ReadMDField<WORD>(pSize, 54) : 0;
  const BYTE bEdge = FeedEdgePosition(p);
  if (wKind == 1 && FeedEdgeOn(p)) {
    if (wSizeKinds == 4 || (wSizeKinds == 3 && bEdge <= 1)) return false;
  }
  if (wKind == 4 && FeedEdgeOn(p)) {
    const bool bSecond = Bit(p.dwFold2, 2);
    if (wSizeKinds == 2 || (bSecond && wSecondKinds == 2)) return false;
    if ((wSizeKinds == 1 || wSizeKinds == 3 || (bSecond && wSecondKinds == 1)) && (bEdge == 2 || bEdge == 3) &&
        RotatableSize(m, p))
      return false;
  }
  return true;
}

bool IsFeedEdgeAvailable(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready()) return false;
  if (m.PdlClass() == 7 || !Bit(m.words.h210, 17)) return false;
  if (data.pMain && StapleOn(*data.pMain) && StaplePosition(*data.pMain) == 1) return false;
  return true;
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
  if (Bit(m.words.h190, 3)) {
    const ModelDataRecord* pType = m.MediaType(p);
    if (!pType || !ReadMDField<WORD>(pType, dwTypeField)) return false;
  }
  return true;
}
}  // namespace

bool IsBiFoldAvailable(const TabRuleData& data) { return FoldAvailable(data, 48, 20); }
bool IsTriFoldAvailable(const TabRuleData& data) { return FoldAvailable(data, 52, 24); }

bool IsRotatablePaperSize(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain) return false;
  return RotatableSize(m, *data.pMain);
}

bool IsRotateCollateAvailable(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.Ready() || !data.pMain) return false;
  PDMAIN& p = *data.pMain;
  const bool bStorage = m.SetupBit(1) || m.SetupBit(21) ||
                        (m.SetupBit(2) && m.pSetup->dwInstalledMemory >= m.words.w52) ||
                        (m.words.h190 & ((1u << 17) | (1u << 18)));
  const bool bAvailable = bStorage && Bit(p.dwFlags, 7) && RotatableSize(m, p);
  if (!bAvailable) p.dwFlags = SetBit<DWORD>(p.dwFlags, 6, false);
  return bAvailable;
}

bool IsLongPaper(const TabRuleData& data) {
  const Model m(data.pPrinterData);
  if (!m.pHeader || !data.pMain) return false;
  PDMAIN& p = *data.pMain;
  const bool bCustom = p.Paper.wPaperSizeIdx >= static_cast<DWORD>(m.Count(MD_SECTION_MEDIA_SIZE));
  bool bLong = false;
  if (bCustom) {
    const DWORD dwFamily = m.words.Family();
    const bool bLongFamily = dwFamily == 51 || dwFamily == 52 || dwFamily == 58 || dwFamily == 59 ||
                             (dwFamily >= 62 && dwFamily <= 65);
    const bool bTenthsMm = (p.CustomPaper.dwUnit & 0xFu) == 2;
    const DWORD dwLimit = bLongFamily ? (bTenthsMm ? 4881u : 19220u) : (bTenthsMm ? 4701u : 18510u);
    bLong = p.CustomPaper.dwLength > dwLimit;
  }
  p.bNo1200Dpi = bLong ? 1 : 0;
  return bLong;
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
  const Model m(data.pPrinterData);
  if (!m.Ready()) return 0;
  if (Bit(m.words.h190, 19)) return 0;
  if (!data.pMain) return 1;
  const PDMAIN& p = *data.pMain;
  if (Bit(p.dwFlags, 19)) return 0;
  const BYTE bPdl = m.PdlClass();
  const bool bBusy = BookletOn(p) || ManualDuplexOn(p) || (bPdl != 1 && bPdl != 2 && PublishingOn(p));
  if (!bBusy) return 1;
  if (!Bit(p.dwFlags, 12)) return 0;
  if (!Bit(m.words.h198, 10)) return m.SetupBit(9) ? 2 : 0;
  return 0;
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
