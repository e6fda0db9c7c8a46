// Finishing and paper rules of the constraint checker: whether duplex,
// booklet, staple, punch, rotated collation, the finishing edge and reverse
// order are possible, whether a paper size fits the paper source, and the
// resolvers that correct the finishing settings in place.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include "dm_constraint_internal.h"
#include "framework/buffering_decision.h"
#include "framework/debug.h"
#include "framework/paper_rotation.h"
#include "framework/printer_common_data.h"

using namespace dmc;

namespace {

// A custom size in hundredths of a millimetre (unit code 2: tenths of a
// millimetre, other codes thousandths of an inch, truncated); negative sizes
// from a damaged block read as none.
LONGLONG ToHundredthsMm(LONG lValue, DWORD dwUnit) {
  if (lValue < 0) return -1;
  const LONGLONG ll = lValue;
  // 2100 in unit 2 gives 21000, and 8500 thousandths of an inch gives 8500 * 254 / 100 = 21590.
  // The 64-bit type keeps the product from overflowing for large LONG values.
  return (dwUnit & 0xFu) == 2 ? ll * 10 : (ll * 254) / 100;
}

// The value id comes first and the direction second; swapped arguments would match other bins.
bool IsPlainPair(WORD k, WORD sk) {
  return (k == 0 && sk == 0) || (k == 1 && sk == 1) || (k == 20 && sk == 1) || (k == 45 && sk == 2) ||
         (k == 46 && sk == 1);
}

}  // namespace

// ---- Duplex and booklet -------------------------------------------------------------

bool CDMConstraint::IsDuplexPaperSize(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  if (!pMain || !e.Ready()) return false;
  const PDMAIN& p = *pMain;
  // For a size the model lists, the record's duplex byte is the whole answer; the limits below
  // apply only to custom sizes.
  if (LoadPaperSizeRecord(d)) return Rd<BYTE>(m_paperSize, offsetof(MDMediaSizeRecord, bDuplex)) != 0;
  // An index inside the table whose record could not be loaded is not a custom size, so it is
  // refused instead of being measured. LoadPaperSizeRecord has just refreshed the count.
  if (p.Paper.wDestPaperSizeIdx < m_wPaperSizeCount) return false;
  if (!e.w.Has(mh::kBookletLinkedDuplex)) return false;
  const WORD minW = e.w.wDuplexMinWidth, minL = e.w.wDuplexMinLength;
  const WORD maxW = e.w.wDuplexMaxWidth, maxL = e.w.wDuplexMaxLength;
  // A zero limit means that the range is incomplete, and duplex is then refused for custom sizes.
  if (!minW || !minL || !maxW || !maxL) return false;
  const LONGLONG w = ToHundredthsMm(p.DestCustomPaper.dwWidth, p.DestCustomPaper.dwUnit);
  const LONGLONG l = ToHundredthsMm(p.DestCustomPaper.dwLength, p.DestCustomPaper.dwUnit);
  return w >= minW && w <= maxW && l >= minL && l <= maxL;
}

// Without a DEVMODE, bModelOnly must be true and only the model and setup are asked. A DEVMODE
// that is given is checked in full even if bModelOnly is set, and one without a main block fails.
// Manual-duplex models take a separate path that depends on the port and the paper source instead
// of duplex hardware.
bool CDMConstraint::IsDuplexAvailable(DEVMODEW* d, bool bModelOnly) {
  const Env e(m_pPrinterData);
  if (!e.Ready() || (!d && !bModelOnly)) return false;
  PDMAIN* p = d ? FindMain(d) : nullptr;
  if (d && !p) return false;
  if (e.Pdl() == 4) return false;
  const ModelHeaderWords& w = e.w;
  if (!w.Has(mh::kManualDuplexModel)) {
    if (!w.Has(mh::kDuplexStandard) && !w.Has(mh::kDuplexUnit)) return false;
    // On linked-duplex models without standard duplex, setup bit 0 must confirm the optional unit.
    if (w.Has(mh::kBookletLinkedDuplex) && !w.Has(mh::kDuplexStandard) && !e.S(0)) return false;
    if (p) {
      if (Excluded(*p) || !IsDuplexPaperSize(d)) return false;
      if (!LoadPaperSourceRecord(d) || !Rd<BYTE>(m_paperSource, offsetof(MDPaperSourceRecord, bDuplex))) return false;
      // The media type is consulted only on models that offer a choice; there a record that fails
      // to load refuses duplex.
      if (w.Has(mh::kMediaTypeSelection) && (!LoadMediaTypeRecord(d) || !Rd<BYTE>(m_mediaType, offsetof(MDMediaTypeRecord, bDuplex)))) return false;
    }
    return true;
  }
  if (!IsLocalPort() && !e.S(13)) return false;
  if (p) {
    if (!LoadPaperSourceRecord(d)) return false;
    const WORD wCode = Rd<WORD>(m_paperSource, offsetof(MDPaperSourceRecord, wValueId));
    if (wCode == 4 || wCode == 7) return false;
    // Publishing blocks manual duplex here, while ResolvePublishingConflicts works the other way
    // round and drops publishing once manual duplex is on.
    if (PublishingOn(*p) || Excluded(*p) || ReverseConflict(e, *p)) return false;
  }
  return true;
}

bool CDMConstraint::IsBookletPaperSize(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  if (!FindMain(d) || !e.Ready()) return false;
  // Needed before m_bOptionA is read below.
  ScanInstalledOptions();
  // A size without a record, such as a custom one, is accepted; no range is checked here.
  if (!LoadPaperSizeRecord(d)) return true;
  const WORD wCode = Rd<WORD>(m_paperSize, offsetof(MDMediaSizeRecord, wValueId));
  // Accepts this size on both kinds of model, before the string-id list or the record's duplex
  // byte can refuse it.
  if (wCode == 285 && m_bOptionA) return true;
  if (!e.w.Has(mh::kBookletLinkedDuplex)) {
    const WORD id = Rd<WORD>(m_paperSize, offsetof(MDMediaSizeRecord, wStringId));
    return id == 380 || id == 385 || id == 386 || id == 389 || id == 391 || id == 489;
  }
  return Rd<BYTE>(m_paperSize, offsetof(MDMediaSizeRecord, bDuplex)) != 0 && !(Rd<WORD>(m_paperSize, offsetof(MDMediaSizeRecord, wAttribute)) & 1u);
}

// Models without kBookletLinkedDuplex need only kBookletOffered and do not require duplex. Linked
// models need duplex hardware and also the duplex setting to be possible. As in IsDuplexAvailable,
// a null DEVMODE is accepted only with bModelOnly.
bool CDMConstraint::IsBookletAvailable(DEVMODEW* d, bool bModelOnly) {
  const Env e(m_pPrinterData);
  if (!e.Ready() || (!d && !bModelOnly)) return false;
  PDMAIN* p = d ? FindMain(d) : nullptr;
  if (d && !p) return false;
  if (e.Pdl() == 4 || e.Pdl() == 7) return false;
  const ModelHeaderWords& w = e.w;
  if (!w.Has(mh::kBookletLinkedDuplex)) {
    if (!w.Has(mh::kBookletOffered)) return false;
    if (p && (!IsBookletPaperSize(d) || Excluded(*p))) return false;
    return true;
  }
  if (!w.Has(mh::kDuplexStandard) && !w.Has(mh::kDuplexUnit)) return false;
  if (w.Has(mh::kDuplexUnit) && !e.S(0)) return false;
  if (p) {
    // Bit 3 is a stored result, written by step 6 of ApplyConstraints. A caller that changes the
    // paper or source must refresh it first, or this test uses the former answer.
    if (!(p->Duplex.wFlags & (1u << 3))) return false;
    if (ReverseConflict(e, *p) || !IsBookletPaperSize(d) || Excluded(*p)) return false;
  }
  return true;
}

// ---- Staple and punch ------------------------------------------------------------------

bool CDMConstraint::IsStapleAllowedForPaperSize(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  if (!pMain || !e.Ready()) return false;
  const PDMAIN& p = *pMain;
  // Reloaded on purpose: LoadOutputUnitRecord would otherwise reuse a cached bin record that may
  // belong to another bin.
  LoadOutputTrayRecord(d);
  // Both records are required, so a bin without a unit or a custom size cannot be stapled.
  if (!LoadOutputUnitRecord(d) || !LoadPaperSizeRecord(d)) return false;
  ScanInstalledOptions();
  const WORD c = Rd<WORD>(m_paperSize, offsetof(MDMediaSizeRecord, wValueId));
  const bool bBooklet = BookletOn(p);
  // These exclusions apply only to units with a booklet stitcher. Classes 6 and 7 refuse their
  // sizes outright, while class 5 and the default refuse theirs only with a booklet on.
  if (Rd<BYTE>(m_outputUnit, offsetof(MDFinisherRecord, bBookletStitch))) {
    switch (e.w.ModelClass()) {
      case 5:
        if (c == 13 && bBooklet) return false;
        break;
      case 6:
        if (c == 13 || c == 14 || c == 292 || c == 281 || c == 286 || c == 287) return false;
        break;
      case 7: {
        // Has to stand before the list below, which contains 285 too and would refuse it despite
        // the option.
        if (c == 285 && m_bOptionA) return true;
        if (c == 13 || c == 14 || c == 292 || c == 285 || c == 287) return false;
        break;
      }
      default:
        if ((c == 5 || c == 13) && bBooklet) return false;
        break;
    }
  }
  // Fold-unit models in the second staple mode use the record's bZStaple byte; in the other cases
  // bStaple decides. Size 299 passes without its byte when the scan found option 6822 or 6823.
  const bool bModelSecond = e.w.Has(mh::kZFoldUnit) || e.w.Has(mh::kFold9162Unit);
  if (!bModelSecond || !SecondStapleMode(p)) {
    if (c == 299 && (m_wOptionCode == 6822 || m_wOptionCode == 6823)) return true;
    return Rd<BYTE>(m_paperSize, offsetof(MDMediaSizeRecord, bStaple)) != 0;
  }
  // Position 4 is accepted without asking bZStaple.
  if (FeedEdgeOn(p) && FeedEdgePosition(p) == 4) return true;
  return Rd<BYTE>(m_paperSize, offsetof(MDMediaSizeRecord, bZStaple)) != 0;
}

bool CDMConstraint::IsStapleAvailable(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  if (!pMain || !e.Ready()) return false;
  const PDMAIN& p = *pMain;
  // Runs first for its side effects as well: it scans the options, so m_bOptionA is current for
  // the media test below, and it loads the current bin and unit.
  if (!IsStapleAllowedForPaperSize(d)) return false;
  // Skips the media, source and bin tests below; at this point only the paper size and the
  // presence of a unit have been checked.
  if (SecondStapleMode(p) && FeedEdgeOn(p) && FeedEdgePosition(p) == 4) return true;
  if (e.w.Has(mh::kMediaTypeSelection)) {
    if (!LoadMediaTypeRecord(d)) return false;
    if (Rd<WORD>(m_mediaType, offsetof(MDMediaTypeRecord, wValueId)) == 259 && !m_bOptionA && e.DeviceClass() == 2 && e.Family() == 93) return false;
    if (Rd<BYTE>(m_mediaType, offsetof(MDMediaTypeRecord, bStaple)) == 0) return false;
  }
  if (Excluded(p)) return false;
  if (!LoadPaperSourceRecord(d) || !Rd<BYTE>(m_paperSource, offsetof(MDPaperSourceRecord, bStaple))) return false;
  if (Bit(p.dwFlags, 6)) return false;
  // Only a bin that leads to an output unit staples, and no sorter bin
  // (the bin record's sorter byte +20).
  if (!LoadOutputTrayRecord(d) || Rd<BYTE>(m_outputTray, offsetof(MDOutputBinRecord, bSorter)) ||
      !Rd<WORD>(m_outputTray, offsetof(MDOutputBinRecord, wFinisher)))
    return false;
  if (LoadOutputUnitRecord(d)) {
    if (!Rd<BYTE>(m_outputUnit, offsetof(MDFinisherRecord, bStaple))) return false;
    if (BookletOn(p) && !Rd<BYTE>(m_outputUnit, offsetof(MDFinisherRecord, bBookletStitch))) return false;
  }
  // Bits 10 and 11 exclude stapling only together; one alone is accepted here.
  return !(Bit(p.dwFlags, 10) && Bit(p.dwFlags, 11));
}

// A null DEVMODE asks whether the model offers a punch unit at all. Otherwise the paper, media,
// unit and staple must agree, and last the finisher type is checked against the finishing edge.
bool CDMConstraint::IsPunchAvailable(DEVMODEW* d, bool bModelOnly) {
  const Env e(m_pPrinterData);
  if (!e.Ready() || (!d && !bModelOnly)) return false;
  PDMAIN* pMain = d ? FindMain(d) : nullptr;
  if (d && !pMain) return false;
  if (!e.w.Has(mh::kPunchUnit)) return false;
  ScanInstalledOptions();
  if (!pMain) return true;
  const PDMAIN& p = *pMain;
  const bool bModelSecond = e.w.Has(mh::kZFoldUnit) || e.w.Has(mh::kFold9162Unit);
  LoadPaperSizeRecord(d);
  const WORD w46 = Rd<WORD>(m_paperSize, offsetof(MDMediaSizeRecord, wPunch)), w54 = Rd<WORD>(m_paperSize, offsetof(MDMediaSizeRecord, wZPunch));
  if (e.w.Has(mh::kFeedingEdge)) {
    bool bDecided = false;
    // Without a fold unit wPunch alone decides. With one, the second staple mode looks at wZPunch
    // as well as wPunch, and position 4 with the edge on settles the answer as yes.
    if (!bModelSecond) {
      if (w46 == 0) return false;
    } else {
      if (SecondStapleMode(p) && FeedEdgeOn(p) && FeedEdgePosition(p) == 4) bDecided = true;
      else if (SecondStapleMode(p) && w54 == 0) return false;
      else if (w46 == 0) return false;
    }
    // Returns before the media, booklet and unit tests, so those restrictions do not apply to
    // position 4.
    if (bDecided) return true;
    if (e.w.Has(mh::kMediaTypeSelection)) {
      if (!LoadMediaTypeRecord(d)) return false;
      const WORD wMedia = Rd<WORD>(m_mediaType, offsetof(MDMediaTypeRecord, wValueId));
      if (wMedia == 259 && !m_bOptionA && e.DeviceClass() == 2 && e.Family() == 93) return false;
      if (wMedia == 260 && (m_bOptionB || m_bOptionC) && IsPunchRestrictedModel()) return false;
      if (!bModelSecond) {
        if (!Rd<BYTE>(m_mediaType, offsetof(MDMediaTypeRecord, bPunch))) return false;
      } else if (!Rd<BYTE>(m_mediaType, offsetof(MDMediaTypeRecord, bZPunch)) && !Rd<BYTE>(m_mediaType, offsetof(MDMediaTypeRecord, bPunch))) {
        return false;
      }
    }
  }
  if (e.w.Has(mh::kMediaTypeSelection)) {
    if (!LoadMediaTypeRecord(d) || Rd<WORD>(m_mediaType, offsetof(MDMediaTypeRecord, wValueId)) == 2) return false;
  }
  if (e.w.Has(mh::kBookletLinkedDuplex) && BookletOn(p)) return false;
  if (Excluded(p) || Bit(p.dwFlags, 6)) return false;
  // Uses the cached bin if there is one. That is why the bin search in ResolveFinishingOutputBin
  // empties the caches around each candidate.
  if (!LoadOutputUnitRecord(d) || Rd<WORD>(m_outputUnit, offsetof(MDFinisherRecord, wPunch)) == 0) return false;
  if ((e.w.ModelClass() == 3 || e.w.ModelClass() == 5) && e.w.Has(mh::kDeviceStorage) && StapleOn(p) && StaplePosition(p) == 1) return false;
  const WORD wKind = e.s->wFinisherType;
  const BYTE bEdge = FeedEdgePosition(p);
  if (wKind == 1 && FeedEdgeOn(p)) {
    // With finisher type 1 and the edge on, wPunch 3 is refused for positions 0 and 1 but accepted
    // for 2; wPunch 4 is refused at each position.
    if (w46 == 4 || (w46 == 3 && bEdge <= 1)) return false;
  }
  if (wKind == 4 && FeedEdgeOn(p)) {
    const bool bSecond = SecondStapleMode(p);
    if (w46 == 2 || (bSecond && w54 == 2)) return false;
    // With finisher type 4, positions 2 and 3 are refused only for paper that can be rotated, so
    // the same punch value may pass on a size that cannot.
    if ((w46 == 1 || w46 == 3 || (bSecond && w54 == 1)) && (bEdge == 2 || bEdge == 3) && IsRotatablePaperSize(d))
      return false;
  }
  return true;
}

// ---- Collation, rotation, finishing edge and order ---------------------------------------

bool CDMConstraint::IsRotateCollateAvailable(DEVMODEW* d, bool bCheckSettings) {
  const Env e(m_pPrinterData);
  if (!e.Ready()) return false;
  // One source of storage is enough: setup bit 1 or 21, bit 2 with at least the memory the header
  // asks for, or a model that buffers by its own flags.
  const bool bStorage = e.S(1) || e.S(21) || (e.S(2) && e.s->dwInstalledMemory >= e.w.RotateSeparationMemory()) ||
                        buffering::ModelNeedsBuffering(e.h);
  if (!bStorage) return false;
  // With bCheckSettings false the DEVMODE is not read; with true, collation must be on and the
  // paper must be rotatable.
  if (!bCheckSettings) return true;
  PDMAIN* p = FindMain(d);
  if (!p || !Bit(p->dwFlags, 7)) return false;
  return IsRotatablePaperSize(d);
}

bool CDMConstraint::IsRotatablePaperSize(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* p = FindMain(d);
  if (!p || !e.Ready() || !LoadPaperSizeRecord(d)) return false;
  // The cached copy can stand in for the record because CopyRecord wrote a matching length into
  // it. The index still refers to the model's own table.
  return IsRotatableMediaSize(e.h, reinterpret_cast<const ModelDataRecord*>(m_paperSize.data()),
                              p->Paper.wDestPaperSizeIdx);
}

bool CDMConstraint::IsFeedEdgeAvailable(DEVMODEW* d, bool bModelOnly) {
  const Env e(m_pPrinterData);
  if (!e.Ready() || (!d && !bModelOnly)) return false;
  PDMAIN* p = d ? FindMain(d) : nullptr;
  if (d && !p) return false;
  if (e.Pdl() == 7 || !e.w.Has(mh::kFeedingEdge)) return false;
  if (p) {
    if (StapleOn(*p) && StaplePosition(*p) == 1) return false;
    // Offset in bit 10 rules out the finishing edge unless the second staple mode is on or
    // CheckModelCapability allows both.
    if (Bit(p->dwFlags, 10) && !SecondStapleMode(*p) && !m_pPrinterData->CheckModelCapability()) return false;
    if (Bit(p->dwFlags, 6)) return false;
  }
  return true;
}

// Returns 0 for not possible, 1 for possible and 2 for possible through setup bit 9. A plain job
// gives 1. A job with a booklet gives 0 if bit 12 is clear; if it is set, a model without
// kReversesNupDuplex gives 2 with setup bit 9 and 0 without it.
INT CDMConstraint::IsReverseOrderAvailable(DEVMODEW* d, bool bModelOnly) {
  const Env e(m_pPrinterData);
  if (!e.Ready() || (!d && !bModelOnly)) return 0;
  PDMAIN* pMain = d ? FindMain(d) : nullptr;
  if (d && !pMain) return 0;
  if (e.w.Has(mh::kMainTrayDelivery)) return 0;
  if (!pMain) return 1;
  const PDMAIN& p = *pMain;
  // Bit 19 is written by ResolveFinishingOutputBin from the delivery bin, so the answer is only as
  // current as the last run of that method.
  if (Bit(p.dwFlags, 19)) return 0;
  const BYTE bPdl = e.Pdl();
  // Publishing does not count for PDL 1 and 2, the same ids for which ResolvePublishingConflicts
  // normally switches it off.
  const bool bBusy = BookletOn(p) || ManualDuplexOn(p) || (bPdl != 1 && bPdl != 2 && PublishingOn(p));
  if (!bBusy) return 1;
  if (!Bit(p.dwFlags, 12)) return 0;
  if (!e.w.Has(mh::kReversesNupDuplex)) return e.S(9) ? 2 : 0;
  return 0;
}

// ---- Paper against the source -------------------------------------------------------------

bool CDMConstraint::IsPaperSizeAllowedForSource(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  if (!pMain || !e.Ready()) return false;
  const PDMAIN& p = *pMain;
  WORD wSourceCode = static_cast<WORD>(d->dmDefaultSource);
  // The source code is mapped before the search, since the records are compared with the
  // reassigned value.
  if (e.S(8)) wSourceCode = static_cast<WORD>(m_pPrinterData->GetReassignedSource(wSourceCode));
  const INT nSources = e.Count(MD_SECTION_PAPER_SOURCE);
  WORD wSourceIndex = 0;
  const ModelDataRecord* pSource = nullptr;
  for (INT i = 0; i < nSources; ++i) {
    const ModelDataRecord* r = e.Record(MD_SECTION_PAPER_SOURCE, static_cast<DWORD>(i));
    if (r && ReadMDField<WORD>(r, 14) == wSourceCode) {
      pSource = r;
      wSourceIndex = static_cast<WORD>(i);
      break;
    }
  }
  // An unknown source is judged by record 0. wSourceIndex is still 0 then, so the custom-size
  // check below uses the same record.
  if (!pSource) pSource = e.Record(MD_SECTION_PAPER_SOURCE, 0);
  if (!pSource) return false;
  const INT nSizes = e.Count(MD_SECTION_MEDIA_SIZE);
  const DWORD dwIndex = p.Paper.wDestPaperSizeIdx;
  if (nSizes > 0 && dwIndex < static_cast<DWORD>(nSizes)) {
    ULONGLONG mask = ReadMDField<ULONGLONG>(pSource, 16);
    bool bAllowed = true;
    // The 64-bit mask has one bit per size index. Mask 0b101 refuses index 1 and allows index 2;
    // an index above the highest set bit is not refused by the mask. Shifting one step at a time
    // avoids an undefined shift for an index of 64 or more.
    for (DWORD i = 0; i < dwIndex; ++i) {
      mask >>= 1;
      if (mask == 0) break;
    }
    if (mask != 0) bAllowed = (mask & 1u) != 0;
    if (!bAllowed) return false;
    const WORD wCode = ReadMDField<WORD>(e.Record(MD_SECTION_MEDIA_SIZE, dwIndex), 16);
    if (wCode == 266 || (wCode >= 293 && wCode <= 298)) return false;
    // Sizes 8 and 12 need kKeepsLargePaper and a clear policy bit 2, even if the source mask
    // allows them.
    if ((wCode == 8 || wCode == 12) && (Bit(p.Vqpm.dwPolicyFlags, 2) || !e.w.Has(mh::kKeepsLargePaper))) return false;
    return true;
  }
  return IsCustomSizeInSourceRange(wSourceIndex, p.DestCustomPaper.dwWidth, p.DestCustomPaper.dwLength,
                                   p.DestCustomPaper.dwUnit & 0xFu);
}

bool CDMConstraint::IsCustomSizeInSourceRange(WORD wSourceIndex, LONG lWidth, LONG lLength, DWORD dwUnit) {
  const Env e(m_pPrinterData);
  const ModelDataRecord* r = e.Record(MD_SECTION_PAPER_SOURCE, wSourceIndex);
  if (!r) return false;
  LONGLONG maxL = ReadMDField<WORD>(r, 32), minL = ReadMDField<WORD>(r, 34);
  LONGLONG maxW = ReadMDField<WORD>(r, 36), minW = ReadMDField<WORD>(r, 38);
  if (dwUnit == 0) {
    // For unit 0 the limits are converted and truncated to a multiple of ten: 2100 gives 826.77,
    // then 826, then 8260. For other units the record's numbers are compared as they are.
    auto toInch = [](LONGLONG l) { return static_cast<LONGLONG>(static_cast<double>(l) * 10.0 / 25.4) * 10; };
    maxL = toInch(maxL);
    minL = toInch(minL);
    maxW = toInch(maxW);
    minW = toInch(minW);
  }
  // Both ends of each range belong to it.
  return minL <= lLength && lLength <= maxL && minW <= lWidth && lWidth <= maxW;
}

bool CDMConstraint::IsLongPaper() {
  const Env e(m_pPrinterData);
  if (!e.h || !m_pPrinterData) return false;
  // Works on the printer data's own main block, not on a DEVMODE handed in, and writes bNo1200Dpi
  // there as well as returning the result.
  PrivateBlockHeader* pBlock = m_pPrinterData->GetMainPrivateData();
  if (!pBlock || pBlock->dwSize < kPdMainSize) return false;
  PDMAIN& p = *reinterpret_cast<PDMAIN*>(pBlock);
  const INT nSizes = e.Count(MD_SECTION_MEDIA_SIZE);
  // A size the model lists is not treated as long, and the flag of an earlier custom size is
  // removed.
  if (p.Paper.wPaperSizeIdx < static_cast<DWORD>(nSizes > 0 ? nSizes : 0)) {
    p.bNo1200Dpi = 0;
    return false;
  }
  const DWORD f = e.Family();
  bool bLong = false;
  if (e.DeviceClass() == 3 &&
      (f == 51 || f == 52 || f == 58 || f == 59 || f == 62 || f == 63 || f == 64 || f == 65)) {
    // Both limits are about 488 mm, in thousandths of an inch or tenths of a millimetre. This
    // branch measures the destination paper; the other one measures the print paper.
    const LONGLONG limit = (p.DestCustomPaper.dwUnit & 0xFu) == 0 ? 19220 : 4881;
    bLong = p.DestCustomPaper.dwLength >= limit;
  } else {
    const bool b19 = e.w.Has(mh::kKeepsLargePaper);
    const bool bInch = (p.CustomPaper.dwUnit & 0xFu) != 2;
    // Each pair is one length in two units: 18510 and 4701 are about 470 mm, 14020 and 3561 about
    // 356 mm.
    const DWORD limit = b19 ? (bInch ? 18510u : 4701u) : (bInch ? 14020u : 3561u);
    bLong = p.CustomPaper.dwLength >= limit;
  }
  p.bNo1200Dpi = bLong ? 1 : 0;
  return bLong;
}

// ---- Resolvers -----------------------------------------------------------------------------

void CDMConstraint::ResolveFeedEdge(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* p = FindMain(d);
  if (!p || !e.Ready()) return;
  // Positions 0 and 1 are replaced by 2 when the paper cannot be rotated. Only the low byte
  // changes, so the flag and orientation bits above it stay.
  if (e.w.Has(mh::kFeedingEdge) && FeedEdgeOn(*p) && !IsRotatablePaperSize(d) && FeedEdgePosition(*p) <= 1)
    p->wFeedingEdge = static_cast<WORD>((p->wFeedingEdge & 0xFF00u) | 2u);
}

void CDMConstraint::ResolveBookletStaple(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  if (!pMain || !e.Ready()) return;
  PDMAIN& p = *pMain;
  auto setPosition = [&](BYTE b) { p.Staple.wStaple = static_cast<WORD>((p.Staple.wStaple & 0xFF00u) | b); };
  // Reads the caches without filling them. If either record is missing, a booklet only has its
  // position moved from 1 to 2.
  if (m_outputTray.empty() || m_outputUnit.empty()) {
    if (StaplePosition(p) == 1 && BookletOn(p)) setPosition(2);
    return;
  }
  // Besides the permission, a true result means that both caches have been reloaded for the
  // current bin, so the reads below match it.
  if (!IsStapleAvailable(d)) return;
  const WORD t = e.w.ModelClass();
  const WORD wBinKind = Rd<WORD>(m_outputTray, offsetof(MDOutputBinRecord, wValueId));
  const bool bStitch = Rd<BYTE>(m_outputUnit, offsetof(MDFinisherRecord, bBookletStitch)) != 0;
  if (((t == 3 || t == 4 || t == 5) && wBinKind == 34 && bStitch) || (wBinKind == 69 && bStitch)) {
    const bool b13 = e.w.Has(mh::kBiFoldUnit), b14 = e.w.Has(mh::kTriFoldUnit);
    // If the model has a fold unit, centre stitching is chosen only for a booklet whose fold field
    // in bits 12 and 13 is zero; without fold units it is chosen for these bins in general.
    if ((!b13 && !b14) || (BookletOn(p) && ((p.Booklet.wFlags >> 12) & 3u) == 0)) {
      SetBit(p.Staple.wStaple, 9, true);
      setPosition(1);
    }
  }
  if (BookletOn(p) && bStitch && StaplePosition(p) == 1 && LoadPaperSizeRecord(d)) {
    const WORD c = Rd<WORD>(m_paperSize, offsetof(MDMediaSizeRecord, wValueId));
    bool bMove = false;
    if (t == 5) bMove = c == 13;
    else if (t == 6 || t == 7) bMove = c == 13 || c == 14 || c == 292;
    else bMove = c == 5 || c == 13;
    if (bMove) setPosition(2);
  }
}

void CDMConstraint::ResolvePublishingConflicts(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  if (!pMain || !e.Ready()) return;
  PDMAIN& p = *pMain;
  const BYTE bPdl = e.Pdl();
  if (!e.w.Has(mh::kMainTrayDelivery) && (bPdl == 1 || bPdl == 2)) {
    PublishingOff(p);
  } else if (!e.w.Has(mh::kManualDuplexModel) && e.w.Has(mh::kBookletLinkedDuplex)) {
    if (ReverseConflict(e, p)) PublishingOff(p);
    // Publishing is trimmed to the layout. One-sided jobs lose cover-side bits 1, 3 and 4 and
    // insert bit 2, two-sided jobs lose interleaving, and booklets also lose inserts and device
    // inserts and have their cover flags fixed.
    if (!BookletOn(p) && !DuplexOn(p)) {
      p.Cover.dwPrintSides &= ~((1u << 1) | (1u << 3) | (1u << 4));
      p.Insert.dwFlags &= ~(1u << 2);
    } else if (!BookletOn(p)) {
      p.Interleave.dwFlags &= ~3u;
    } else {
      SetBit(p.Cover.dwFlags, 1, false);
      SetBit(p.Cover.dwFlags, 2, true);
      p.Insert.dwFlags &= ~7u;
      p.dwDeviceInsert &= ~3u;
      p.Interleave.dwFlags &= ~3u;
    }
  }
  // A separate test because manual-duplex models do not enter the linked-duplex branch above.
  if (e.w.Has(mh::kManualDuplexModel) && ManualDuplexOn(p)) PublishingOff(p);
}

void CDMConstraint::ResolveNupPublishingConflict(DEVMODEW* d, bool bNupChosen) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  if (!pMain || !e.Ready()) return;
  PDMAIN& p = *pMain;
  // The flag says which setting gives way. If n-up was just chosen, publishing is switched off for
  // two or more pages without a booklet. Otherwise publishing wins and n-up returns to one page,
  // unless policy bit 3 holds it.
  if (bNupChosen) {
    if (p.Nup.wPagesPerSheet < 2 || BookletOn(p)) {
      const DWORD s = p.Cover.dwPrintSides;
      // Rebuilds bit 6 from bit 3 and the side bit of the layout: 5 for a booklet, 4 for other
      // jobs.
      SetBit(p.Cover.dwPrintSides, 6, Bit(s, 3) || (BookletOn(p) ? Bit(s, 5) : Bit(s, 4)));
    } else {
      PublishingOff(p);
    }
    return;
  }
  if (!Bit(p.Vqpm.dwPolicyFlags, 3) && !BookletOn(p) && PublishingOn(p)) {
    p.Nup.wPagesPerSheet = 1;
    SetBit(p.Nup.dwFlags, 3, false);
    SetBit(e.s->wTpdlOptions, 15, true);
  }
}

void CDMConstraint::UpdateFeedEdgeOrientation(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  if (!pMain || !e.Ready()) return;
  PDMAIN& p = *pMain;
  const WORD n = p.Nup.wPagesPerSheet;
  const bool bTurned = n == 2 || n == 6 || n == 12;
  // 2, 6 and 12 pages per sheet turn the sheet. Portrait with one page gives 1 and with two pages
  // gives 2; anything but portrait is treated as landscape and gives the reverse. The result goes
  // to bits 10 and 11.
  const WORD o = d->dmOrientation == DMORIENT_PORTRAIT ? (bTurned ? 2 : 1) : (bTurned ? 1 : 2);
  p.wFeedingEdge = static_cast<WORD>((p.wFeedingEdge & ~(3u << 10)) | (o << 10));
  const bool bEdgeModel = e.w.Has(mh::kFeedingEdge), bEdge = FeedEdgeOn(p);
  if ((!bEdgeModel || !bEdge) && (DuplexOn(p) || ManualDuplexOn(p))) {
    // Binding keeps a gutter on one axis only. Duplex value 2 is DMDUP_VERTICAL: with orientation
    // 1 the Y gutter is zeroed and dGutter stays, with orientation 2 it is the other way round.
    const bool bLong = (p.Duplex.wDuplex & 0x3FFFu) == 2;
    if (bLong) {
      if (o == 1) p.Binding.dGutterY = 0.0;
      else p.Binding.dGutter = 0.0;
    } else {
      if (o == 1) p.Binding.dGutter = 0.0;
      else p.Binding.dGutterY = 0.0;
    }
  } else if (bEdgeModel && bEdge) {
    const BYTE pos = FeedEdgePosition(p);
    // Used for position 4 only, to choose the gutter that goes: bits 12 and 13 count in
    // orientation 1, bits 14 and 15 in orientation 2.
    const DWORD b12 = (p.wFeedingEdge >> 12) & 3u, b14 = (p.wFeedingEdge >> 14) & 3u;
    if (o == 1) {
      if (pos == 0 || pos == 1) p.Binding.dGutterY = 0.0;
      else if (pos == 2 || pos == 3) p.Binding.dGutter = 0.0;
      else if (pos == 4) (b12 == 2 || b12 == 3) ? (p.Binding.dGutter = 0.0) : (p.Binding.dGutterY = 0.0);
      else p.Binding.dGutterY = 0.0;
    } else {
      if (pos == 0 || pos == 1) p.Binding.dGutter = 0.0;
      else if (pos == 2 || pos == 3) p.Binding.dGutterY = 0.0;
      else if (pos == 4) (b14 == 2 || b14 == 3) ? (p.Binding.dGutterY = 0.0) : (p.Binding.dGutter = 0.0);
      else p.Binding.dGutter = 0.0;
    }
  }
}

void CDMConstraint::CheckPosterConflicts(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  if (!pMain || !e.Ready()) return;
  PDMAIN& p = *pMain;
  PrivateBlockHeader* pPoster = FindPrivateBlock(d, kBlockIdPoster, 0);
  DWORD dwTiles = 0;
  // Without a readable tile field, or with tiling already off, there is no conflict to resolve.
  if (!BlockDword(pPoster, 28, &dwTiles) || dwTiles == kPosterNoTiling) return;
  const WORD w64 = p.Duplex.wFlags, w68 = p.Booklet.wFlags;
  // Tiling stays only if every condition holds. The duplex masks need possible and on together:
  // flags 0x8 keep the poster, 0x9 or 0xA end it.
  const bool bKeep = p.Nup.wPagesPerSheet == 1 && p.Scale.wScalePercent == 100 && (w64 & 9u) != 9u &&
                     !PublishingOn(p) && !FeedEdgeOn(p) && (w64 & 0xAu) != 0xAu && p.wMoirePrevention != 1 &&
                     (w68 & 3u) != 3u && p.Binding.dGutter == 0.0 && p.Binding.dGutterY == 0.0;
  if (bKeep) return;
  SetBit(p.dwFlags, 28, false);
  // Goes with clearing bit 28 above, so that the main block and the poster block agree.
  PutBlockDword(pPoster, 28, kPosterNoTiling);
}

void CDMConstraint::ResolveFinishingOutputBin(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  if (!pMain || !e.Ready()) return;
  PDMAIN& p = *pMain;
  const bool bAnyOn = StapleOn(p) || PunchOn(p) || Bit(p.dwFlags, 10) || Bit(p.dwFlags, 6);
  // With no finishing that depends on a bin, the chosen bin and the delivery bits 12 and 19 stay
  // as they are.
  if (!bAnyOn) return;
  if (!HasStapleFinisher() && !IsPunchSupported() && !IsSeparationSupported()) return;
  if (!LoadOutputBinTable()) return;
  // The result may be ignored: without the table unitOf returns null for each bin, and the helpers
  // below read a null unit as zero.
  LoadOutputUnitTable();
  const WORD t184 = e.w.ModelClass();
  const bool bTypes35 = t184 == 3 || t184 == 4 || t184 == 5;
  // The unit of an enabled bin, or none.
  auto unitOf = [&](INT i) -> const CommonFinisherEntry* {
    const CommonRecordEntry& bin = m_pBins[i];
    if (!bin.pRecord || !bin.bFlag) return nullptr;
    const WORD wUnit = ReadMDField<WORD>(bin.pRecord, 16);
    // Unit 0 means none, and the bound keeps a damaged bin record from indexing past the table.
    if (wUnit == 0 || !m_pUnits || wUnit >= static_cast<WORD>(m_nUnits)) return nullptr;
    return &m_pUnits[wUnit];
  };
  auto uByte = [](const CommonFinisherEntry* u, DWORD off) { return u && u->abRecord[off] != 0; };
  auto uWord = [](const CommonFinisherEntry* u, DWORD off) {
    WORD w = 0;
    if (u) std::memcpy(&w, u->abRecord + off, 2);
    return w;
  };
  // Tests a candidate bin with a rule; p +404 goes back to 0 unless kept.
  auto test = [&](INT i, auto&& rule) {
    p.wOutputBin = static_cast<WORD>(i);
    // The caches are emptied before the rule so that it loads the candidate's records, and again
    // after it so that a later reader does not get them.
    m_outputTray.clear();
    m_outputUnit.clear();
    const bool b = rule();
    p.wOutputBin = 0;
    m_outputTray.clear();
    m_outputUnit.clear();
    return b;
  };
  auto staple = [&] { return IsStapleAvailable(d); };

  const WORD o = p.wOutputBin;
  INT stitchBin = -1, stapleBin = -1, punchBin = -1, offsetBin = -1, rotationBin = -1;
  // Candidates are searched only for bin 0. A bin the user chose leaves all five indexes at -1,
  // and the steps below then keep that bin.
  if (o == 0) {
    // Centre-stitch bin.
    if (!BookletOn(p)) {
      for (INT i = 0; i < m_nBins; ++i) {
        const CommonFinisherEntry* u = unitOf(i);
        if (!uByte(u, 19)) continue;
        if (!bTypes35) {
          stitchBin = i;
          break;
        }
        // Classes 3 to 5 must pass the full staple test. The search goes on after a hit, so the
        // result is the first passing bin with value 649 at +12, or else the last one that passed.
        if (test(i, staple)) {
          stitchBin = i;
          if (ReadMDField<WORD>(m_pBins[i].pRecord, 12) == 649) break;
        }
      }
    }
    // Staple bin.
    bool bKept = false;
    if (!BookletOn(p)) {
      for (INT i = 0; i < m_nBins && stapleBin < 0; ++i)
        if (uByte(unitOf(i), 13)) stapleBin = i;
    } else {
      for (INT i = 0; i < m_nBins; ++i) {
        // A booklet needs a unit that can stitch, so the plain staple byte is not enough in this
        // pass.
        if (!uByte(unitOf(i), 19)) continue;
        if (!bTypes35) {
          stapleBin = i;
          bKept = true;
          break;
        }
        if (test(i, staple)) {
          stapleBin = i;
          if (ReadMDField<WORD>(m_pBins[i].pRecord, 12) == 649) {
            bKept = true;
            break;
          }
        }
      }
    }
    if (stapleBin < 0) {
      // Fallback for a booklet without a stitching bin: the first bin with a stapling unit is
      // taken.
      for (INT i = 0; i < m_nBins && stapleBin < 0; ++i)
        if (uByte(unitOf(i), 13)) {
          stapleBin = i;
          bKept = BookletOn(p);
        }
    }
    // Stored only after the searches, because each test resets the bin to 0.
    if (bKept && stapleBin >= 0) p.wOutputBin = static_cast<WORD>(stapleBin);
    // Punch bin.
    if (stapleBin >= 0 && uWord(unitOf(stapleBin), 16) != 0) {
      // If the staple bin's unit also punches, both jobs share that bin.
      punchBin = stapleBin;
    } else {
      // The tests below set the bin to 0, so the value is saved here and put back after the loop.
      const WORD wKept = p.wOutputBin;
      for (INT i = 0; i < m_nBins && punchBin < 0; ++i)
        if (uWord(unitOf(i), 16) != 0 && test(i, [&] { return IsPunchAvailable(d, false); })) punchBin = i;
      p.wOutputBin = wKept;
    }
    // Offset bin.
    for (INT i = 0; i < m_nBins && offsetBin < 0; ++i)
      if (uByte(unitOf(i), 18)) offsetBin = i;
    // Rotation bin.
    if (e.w.Has(mh::kRotateSeparation)) {
      const WORD wKept = p.wOutputBin;
      for (INT i = 0; i < m_nBins && rotationBin < 0; ++i) {
        const CommonRecordEntry& bin = m_pBins[i];
        if (!bin.pRecord || !bin.bFlag) continue;
        if (!test(i, [&] { return IsRotateCollateAvailable(d, false); })) {
          SetBit(p.dwFlags, 6, false);
          continue;
        }
        if (IsPlainPair(ReadMDField<WORD>(bin.pRecord, 14), ReadMDField<WORD>(bin.pRecord, 18))) rotationBin = i;
      }
      p.wOutputBin = wKept;
    }
  }
  // The bin may differ from the one the caches were filled for, so the next loader has to fetch
  // the records again.
  m_outputTray.clear();
  m_outputUnit.clear();

  // 2. Staple.
  WORD tBin = o;
  if (StapleOn(p)) {
    // Position 1 is centre stitching, which makes sense only as a booklet: the code turns on the
    // booklet bit, two pages per sheet and order 12.
    if (StaplePosition(p) == 1) {
      if (stitchBin >= 0) p.wOutputBin = static_cast<WORD>(stitchBin);
      SetBit(p.Booklet.wFlags, 0, true);
      if (((p.Booklet.wFlags >> 2) & 3u) > 1) p.Booklet.wFlags &= static_cast<WORD>(~(3u << 2));
      p.Booklet.wFlags &= static_cast<WORD>(~(3u << 12));
      // Value 3 is DMDUP_HORIZONTAL; the two top bits are kept, so 0x4002 becomes 0x4003.
      if (DuplexOn(p)) p.Duplex.wDuplex = static_cast<WORD>((p.Duplex.wDuplex & 0xC000u) | 3u);
      SetBit(p.Nup.dwFlags, 0, false);
      p.Nup.wPagesPerSheet = 2;
      p.Nup.wOrder = 12;
      SetBit(e.s->wTpdlOptions, 15, false);
      SetBit(p.Nup.dwFlags, 3, true);
    } else if (tBin == 0) {
      if (stapleBin >= 0) {
        p.wOutputBin = static_cast<WORD>(stapleBin);
        // Remembered so that the punch step, which acts only while tBin is 0, does not replace the
        // staple bin.
        tBin = static_cast<WORD>(stapleBin);
      }
    } else {
      p.wOutputBin = tBin;
    }
    // Stapling excludes offset and rotated separation; with both bits cleared, step 4 below is
    // skipped.
    p.dwFlags &= ~((1u << 10) | (1u << 6));
  }
  // 3. Punch.
  if (PunchOn(p) && tBin == 0 && punchBin >= 0) p.wOutputBin = static_cast<WORD>(punchBin);
  // 4. Offset or rotated separation.
  if ((Bit(p.dwFlags, 10) || Bit(p.dwFlags, 6)) && (tBin == 0 || rotationBin < 0)) {
    // Offset takes precedence if both bits are on.
    const INT bin = Bit(p.dwFlags, 10) ? offsetBin : rotationBin;
    if (bin >= 0) p.wOutputBin = static_cast<WORD>(bin);
    if (tBin == 0) tBin = p.wOutputBin;
    else p.wOutputBin = tBin;
  }
  // 5. The delivery of bin t.
  const ModelDataRecord* pBin = e.Record(MD_SECTION_OUTPUT_BIN, tBin);
  if (pBin) {
    const WORD wUnit = ReadMDField<WORD>(pBin, 16), wSub = ReadMDField<WORD>(pBin, 18);
    const ModelDataRecord* pUnit = wUnit ? e.Record(MD_SECTION_FINISHER, wUnit) : nullptr;
    // Bits 12 and 19 are read by IsReverseOrderAvailable and CheckBufferingReq, so this method
    // must run before both. A missing bin record leaves them unchanged.
    SetBit(p.dwFlags, 12, (wUnit == 0 && wSub == 2) || (pUnit && ReadMDField<WORD>(pUnit, 20) == 2));
    SetBit(p.dwFlags, 19, ReadMDField<WORD>(pBin, 14) == 0 && wSub == 0);
  }
}
