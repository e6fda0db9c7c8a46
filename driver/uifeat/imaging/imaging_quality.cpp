// The Imaging page's print quality, LeanPrint and gloss: the quality table
// built from the model's quality record of the PDL class, the quality list,
// the LeanPrint off/on buttons with the level list and the settings dialog,
// and the gloss check box.
#include <cstring>

#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "imaging/imaging_bits.h"
#include "imaging/imaging_tab.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_dialog.h"
#include "uifeat/imaging_dialogs.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace imaging;
using namespace imaging::bits;

namespace {

constexpr WORD kQualitySection = 19;
constexpr INT kMaxQualityRecords = 64;  // far more than any model lists
// Position of the refinement switch in pdMain's dwFlags; ApplyQuality sets or clears it from the
// active entry.
constexpr DWORD kRefinementBit = 1u << 4;
// Indexed by quality kind, so the order must follow the kinds 0 to 3 that FillQualityList walks
// through.
constexpr UINT kQualityTexts[4] = {47, 48, 49, 398};
constexpr UINT kCustomFixedText = 1606;
// Read together with kResolutionFine: the index is the resolution type. Types 1 and 2 are both 600
// dpi and differ in the fine flag alone, so neither table identifies a type without the other.
constexpr DWORD kResolutions[4] = {1200, 600, 600, 300};
constexpr BYTE kResolutionFine[4] = {0, 1, 0, 0};

// The resolution type of a (dpi, fine) pair: 0 1200, 1 600 fine, 2 600,
// 3 300; -1 for any other pair.
INT ResolutionType(LONG nResolution, BYTE bFine) {
  // For example (600, 1) gives 1, (600, 0) gives 2, and (300, 1) gives -1 because 300 dpi has no
  // fine form. Any nonzero flag counts as fine.
  for (INT t = 0; t < 4; ++t)
    if (static_cast<LONG>(kResolutions[t]) == nResolution && kResolutionFine[t] == (bFine ? 1 : 0)) return t;
  return -1;
}

DWORD SetBits(DWORD value, DWORD mask, bool on) { return on ? (value | mask) : (value & ~mask); }

}  // namespace

namespace imaging {

// The mask has one bit per kind and is honoured from 9 to 15, that is with bit 3 and at least one
// lower bit set. Mask 11 (binary 1011) allows kinds 0, 1 and 3 and refuses 2. Any other mask
// allows every kind here, whereas FillQualityList leaves the list empty for it. The ban on the
// custom kind is tested first and holds whatever the mask says.
bool IsQualityTypeAllowed(WORD wMask, LONG nKind, bool bCustomForbidden) {
  if (bCustomForbidden && nKind == kQualityCustom) return false;
  if (wMask < 9 || wMask > 15) return true;
  return nKind >= 0 && nKind <= 3 && ((wMask >> nKind) & 1u) != 0;
}

}  // namespace imaging

// Rebuilds the vector from the model data. A missing record still takes up a slot, so the vector
// index stays equal to the record number. Pointers handed out earlier by QualityRecord don't
// survive this call.
void CControlSetImagingv2::LoadQualityRecords() {
  m_qualityRecords.clear();
  if (!m_pPrinterData) return;
  const INT n = m_pPrinterData->GetMDRecordCount(kQualitySection);
  for (INT i = 0; i < n && i < kMaxQualityRecords; ++i) {
    MDPdlQualityRecord r{};
    // A missing record leaves its slot zeroed; a short one is copied as far
    // as it goes.
    if (const ModelDataRecord* p = m_pPrinterData->GetMDRecord(kQualitySection, static_cast<WORD>(i))) {
      // The copy starts at the record header and is capped at the structure's size, so a longer
      // record is cut off and the tail of a short one stays zero.
      const size_t cb = p->dwLength < sizeof(r) ? p->dwLength : sizeof(r);
      std::memcpy(&r, p, cb);
    }
    m_qualityRecords.push_back(r);
  }
}

// PDL class 13 has no lookup of its own and uses the record of class 0. The loop doesn't stop at a
// match, so the last matching record wins; without a match record 0 is used. The active quality is
// taken over from pdMain at the same time.
void CControlSetImagingv2::SelectQualityRecord() {
  const WORD wPdl = PdlClass() == 13 ? 0 : PdlClass();
  m_nQualityRecord = 0;
  for (size_t i = 0; i < m_qualityRecords.size(); ++i)
    if (m_qualityRecords[i].wPdlId == wPdl) m_nQualityRecord = static_cast<INT>(i);
  if (m_pdMain) m_nQuality = m_pdMain->dwQualityMode;
}

// Returns null while no records are loaded, because SelectQualityRecord leaves the index at 0 even
// for an empty vector. Callers test for null and then keep their earlier values or use a fallback.
const MDPdlQualityRecord* CControlSetImagingv2::QualityRecord() const {
  if (m_nQualityRecord < 0 || static_cast<size_t>(m_nQualityRecord) >= m_qualityRecords.size()) return nullptr;
  return &m_qualityRecords[static_cast<size_t>(m_nQualityRecord)];
}

// Custom quality is forbidden when three things meet: a model with the resolution feature or PDL
// class 11, the lift feature, and a record with exactly one slot. Without a record it stays
// allowed. The record must have been selected before this runs.
void CControlSetImagingv2::UpdateCustomQualityAllowed() {
  const MDPdlQualityRecord* r = QualityRecord();
  m_bCustomAllowed = !((HeaderHas(model_header::kQualityRecordResolution) || PdlClass() == 11) &&
                       HeaderHas(model_header::kQualityRecordLift) && r && r->wSlotCount == 1);
}

// The switch is the DWORD at byte 20 of the private block, hence the minimum size of 24. A missing
// or shorter block counts as off. The bytes are copied out, so the block needs no particular
// alignment.
bool CControlSetImagingv2::SecurityBlockOn(WORD wBlockId) {
  if (!m_pPrinterData || !m_pDevMode) return false;
  PrivateBlockHeader* pBlock = m_pPrinterData->FindPrivateBlockIn(m_pDevMode, wBlockId, 0);
  if (!pBlock || pBlock->dwSize < 24) return false;
  DWORD v = 0;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(pBlock) + 20, sizeof(v));
  return v != 0;
}

// Fills resolution, fine flag and code together so that they can't disagree: type 1 gives 600 dpi,
// fine, and the model's code for type 1. A type or entry above 3 changes nothing.
void CControlSetImagingv2::SetQualityResolution(INT nEntry, WORD wType) {
  if (wType > 3 || nEntry < 0 || nEntry > 3) return;
  QualityEntry& e = m_quality[nEntry];
  e.nResolution = static_cast<LONG>(kResolutions[wType]);
  e.bFine = kResolutionFine[wType];
  e.wCode = Header().ResolutionKindRecord(wType);
}

// The code is derived from the resolution and the fine flag, so this has to follow any change to
// either. A pair outside the table, such as 1200 fine, leaves the previous code in place.
void CControlSetImagingv2::UpdateCustomResolutionCode() {
  QualityEntry& e = m_quality[kQualityCustom];
  const INT t = ResolutionType(e.nResolution, e.bFine);
  if (t >= 0) e.wCode = Header().ResolutionKindRecord(t);
}

// PDL classes 7 and 1 always get plain 600 dpi. For the others the type doesn't choose the
// resolution, which comes from pdMain; it decides whether the stored fast flag may stay.
void CControlSetImagingv2::SetCustomResolution(WORD wType) {
  if (!m_pdMain) return;
  QualityEntry& e = m_quality[kQualityCustom];
  const BYTE pdl = PdlClass();
  if (pdl == 7 || pdl == 1) {
    e.nResolution = 600;
    e.bFine = 0;
  } else {
    // Type 2 is kept for resolution group 3 and turned into type 3 elsewhere. Type 3 then clears
    // the fast flag in pdMain itself, not just in the table entry.
    if (wType == 2 && Header().ResolutionGroup() != 3) wType = 3;
    if (wType > 3) return;
    e.nResolution = static_cast<LONG>(m_pdMain->dwCustomResolution);
    if (wType == 3) m_pdMain->bCustomFast1200 = 0;
    e.bFine = m_pdMain->bCustomFast1200;
  }
  UpdateCustomResolutionCode();
}

// Entries 0 to 2 come from the model's quality record, the custom entry from pdMain. The custom
// resolution passes through several stages, and a later one overrides an earlier one, so their
// order matters. Nothing reaches pdMain's active fields until ApplyQuality runs.
void CControlSetImagingv2::BuildQualityTable() {
  if (!m_pdMain) return;
  const PDMAIN& m = *m_pdMain;
  const MDPdlQualityRecord* r = QualityRecord();
  const LONG pdl = PdlClass();
  const bool bOlderWatermark = SecurityBlockOn(kBlockIdSecurityWatermark);
  const bool bSecurity = bOlderWatermark || SecurityBlockOn(kBlockIdSecurityPackage);
  // Refinement goes off for the three fixed kinds when custom quality is forbidden and one of the
  // two security blocks is on; in every other case it is on.
  const BYTE bRefine = (!m_bCustomAllowed && bSecurity) ? 0 : 1;
  for (INT i = 0; i < 3; ++i) {
    QualityEntry& e = m_quality[i];
    e.nKind = i;
    e.nPdl = pdl;
    e.bRefinement = bRefine;
    // Among the fixed kinds only entry 2 carries LeanPrint, at level 1, or at 0 when refinement is
    // off. This is why the LeanPrint handlers treat draft apart from the other fixed kinds.
    e.bLeanPrintLevel = i == 2 ? bRefine : 0;
    if (r) SetQualityResolution(i, i == 0 ? r->wKindHigh : i == 1 ? r->wKindProof : r->wKindDraft);
  }
  QualityEntry& c = m_quality[kQualityCustom];
  c.nKind = kQualityCustom;
  if (r) SetCustomResolution(r->wKindCustom);
  // The custom entry's refinement and level: the older security watermark
  // with custom quality allowed, and the settings lock, keep them off at
  // 600 dpi.
  auto off600 = [&c] {
    c.bRefinement = 0;
    c.bLeanPrintLevel = 0;
    c.nResolution = 600;
    c.bFine = 0;
  };
  if (bOlderWatermark && m_bCustomAllowed) {
    off600();
  } else {
    c.bRefinement = m.bCustomSmoothing;
    c.bLeanPrintLevel = m.LeanPrint.bLevel;
  }
  if (m_pPrinterSetup && (m_pPrinterSetup->sAdminFlags.dwFlags & kSettingsLock)) {
    off600();
  } else {
    c.bRefinement = m.bCustomSmoothing;
    c.bLeanPrintLevel = m.LeanPrint.bLevel;
  }
  c.nPdl = pdl;
  // A resolution of 1 matches no row of the resolution table, so it is replaced by plain 600 dpi,
  // for which a code can be found.
  if (c.nResolution == 1) {
    c.nResolution = 600;
    c.bFine = 0;
  }
  // The DEVMODE's resolution is taken over once: the flag is cleared so that later rebuilds don't
  // overwrite the user's choice with it. 600 dpi counts as fine when the record's custom kind is
  // 1.
  if (m_bDevModeNoted && m_pDevMode) {
    c.nResolution = m_pDevMode->dmYResolution;
    c.bFine = (c.nResolution == 600 && r && r->wKindCustom == 1) ? 1 : 0;
    m_bDevModeNoted = false;
  }
  // This comes after the DEVMODE step and therefore wins: with 1200 dpi ruled out and custom
  // quality allowed, the custom entry follows the resolution already active in pdMain.
  if (m.bNo1200Dpi && m_bCustomAllowed) {
    c.nResolution = static_cast<LONG>(m.dwResolution);
    c.bFine = static_cast<BYTE>(m.dwResolutionFlags & 1u);
  }
  // Runs after the last override, so that the code belongs to the final resolution and fine flag.
  UpdateCustomResolutionCode();
}

// Copies from pdMain into the custom table entry, the opposite direction to ApplyQuality. It is
// called after a dialog or a LeanPrint change has written to pdMain; without it the next
// ApplyQuality would put the old custom values back. The entry's kind may become a fixed one here,
// until BuildQualityTable sets it to custom again.
void CControlSetImagingv2::StoreCustomQualityState() {
  if (!m_pdMain) return;
  const PDMAIN& m = *m_pdMain;
  QualityEntry& c = m_quality[kQualityCustom];
  // A stored kind outside the table stays the custom kind.
  c.nKind = (m.dwQualityMode >= kQualityHigh && m.dwQualityMode <= kQualityCustom) ? m.dwQualityMode : kQualityCustom;
  c.nResolution = static_cast<LONG>(m.dwCustomResolution);
  c.bFine = m.bCustomFast1200;
  c.bRefinement = m.bCustomSmoothing;
  c.bLeanPrintLevel = m.LeanPrint.bLevel;
  if (c.bLeanPrintLevel && m_pPrinterData && m_pDevMode) {
    // LeanPrint switches the security package off.
    PrivateBlockHeader* pBlock = m_pPrinterData->FindPrivateBlockIn(m_pDevMode, kBlockIdSecurityPackage, 0);
    // Same offset and minimum size as in SecurityBlockOn, which reads this DWORD as the block's
    // switch.
    if (pBlock && pBlock->dwSize >= 24) {
      const DWORD zero = 0;
      std::memcpy(reinterpret_cast<BYTE*>(pBlock) + 20, &zero, sizeof(zero));
    }
  }
  UpdateCustomResolutionCode();
}

// Skipped kinds shift the list positions, so each item carries its kind as item data and readers
// must use that, not the index. With mask 13 (binary 1101) kind 1 is left out and the list offers
// 0, 2 and 3.
void CControlSetImagingv2::FillQualityList(WORD wMask, bool bCustomForbidden, WORD wResolutionMask) {
  HWND h = GetPageWindow();
  if (!h || !GetDlgItem(h, kQualityList)) return;
  SendDlgItemMessageW(h, kQualityList, CB_RESETCONTENT, 0, 0);
  if (wMask < 9 || wMask > 15) return;
  for (LONG k = 0; k <= kQualityCustom; ++k) {
    if (!((wMask >> k) & 1u)) continue;
    // The high kind goes when 1200 dpi is ruled out and bit 0 of the resolution mask, the 1200 dpi
    // type, is set.
    if (k == kQualityHigh && m_pdMain && m_pdMain->bNo1200Dpi && (wResolutionMask & 1u)) continue;
    if (k == kQualityCustom && bCustomForbidden) continue;
    WCHAR text[128] = {};
    // Without a custom dialog the item gets a different text.
    LoadTabString(k == kQualityCustom && !m_bCustomDialog ? kCustomFixedText : kQualityTexts[k], text, 128);
    const LRESULT i = SendDlgItemMessageW(h, kQualityList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (i < 0) return;
    SendDlgItemMessageW(h, kQualityList, CB_SETITEMDATA, static_cast<WPARAM>(i), k);
  }
}

// Selects the item whose data equals *pnMember, comparing the low 16 bits. Without a match it
// selects the first item, writes that item's data back to the caller and returns false: asking for
// 1 in a list of 0 and 3 leaves *pnMember at 0. With an empty list *pnMember stays as it was. Pass
// a copy where the original value must survive.
bool CControlSetImagingv2::SelectListItemByData(INT nListId, LONG* pnMember) {
  HWND h = GetPageWindow();
  if (!h || !pnMember) return false;
  const LRESULT n = SendDlgItemMessageW(h, nListId, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT d = SendDlgItemMessageW(h, nListId, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    if (static_cast<WORD>(d) == static_cast<WORD>(*pnMember)) {
      SendDlgItemMessageW(h, nListId, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return true;
    }
  }
  SendDlgItemMessageW(h, nListId, CB_SETCURSEL, 0, 0);
  if (n > 0) *pnMember = static_cast<LONG>(SendDlgItemMessageW(h, nListId, CB_GETITEMDATA, 0, 0));
  return false;
}

// Writes the table to pdMain and the DEVMODE. The active entry goes into the live fields and the
// custom entry into the separate custom fields, so the custom settings are kept while a fixed kind
// is in use. Both entries must be up to date before the call, because pdMain's values are
// overwritten without being compared.
void CControlSetImagingv2::ApplyQuality() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  const QualityEntry& e = m_quality[m_nQuality & 3];
  m.dwQualityMode = e.nKind;
  m.dwResolution = static_cast<DWORD>(e.nResolution);
  m.dwResolutionFlags = SetBits(m.dwResolutionFlags, 1u, e.bFine != 0);
  m.dwFlags = SetBits(m.dwFlags, kRefinementBit, e.bRefinement != 0);
  SetLeanPrintLevel(m, e.bLeanPrintLevel);
  // The index fields change only for a known pair. For 600 dpi fine the type is 1, so
  // dwResolutionIdx becomes 1 and wQualityIdx the model's code for it.
  const INT t = ResolutionType(e.nResolution, e.bFine);
  if (t >= 0) {
    m.wQualityIdx = Header().ResolutionKindRecord(t);
    m.dwResolutionIdx = static_cast<DWORD>(t);
  }
  const QualityEntry& c = m_quality[kQualityCustom];
  m.dwCustomResolution = static_cast<DWORD>(c.nResolution);
  m.bCustomFast1200 = c.bFine;
  m.bCustomSmoothing = c.bRefinement;
  m.LeanPrint.bLevel = c.bLeanPrintLevel;
  if (m_pDevMode) {
    // dmPrintQuality holds either one of the negative DMRES constants or a positive dpi value.
    // Models with quality codes get the constant, and dmYResolution stays untouched; the others
    // get the dpi in both fields.
    if (HeaderHas(model_header::kQualityCodes)) {
      const ModelHeader hdr = Header();
      if (m.wQualityIdx == hdr.QualityLevelRecord(0)) m_pDevMode->dmPrintQuality = DMRES_HIGH;
      else if (m.wQualityIdx == hdr.QualityLevelRecord(1)) m_pDevMode->dmPrintQuality = DMRES_MEDIUM;
      else if (m.wQualityIdx == hdr.QualityLevelRecord(2)) m_pDevMode->dmPrintQuality = DMRES_LOW;
      // Tested on its own, so a code equal to record 3 ends as draft even if an earlier record
      // matched too. A code that matches none keeps the earlier dmPrintQuality.
      if (m.wQualityIdx == hdr.QualityLevelRecord(3)) m_pDevMode->dmPrintQuality = DMRES_DRAFT;
    } else {
      m_pDevMode->dmPrintQuality = static_cast<SHORT>(e.nResolution);
      m_pDevMode->dmYResolution = static_cast<SHORT>(e.nResolution);
    }
  }
}

// Loads the default settings on first need and returns their main block, or null if loading fails
// or the block is too short for PDMAIN. The pointer leads into the default DEVMODE itself, so a
// write through it, as in AdjustDefaultQuality, changes the defaults.
const PDMAIN* CControlSetImagingv2::DefaultMainBlock() {
  if (!GetDefaultDevMode() && !LoadDefaultSettings()) return nullptr;
  DEVMODEW* pDefault = const_cast<DEVMODEW*>(GetDefaultDevMode());
  PrivateBlockHeader* pBlock = (pDefault && m_pPrinterData) ? m_pPrinterData->FindPrivateBlockInW(pDefault, 1, 0) : nullptr;
  if (!pBlock || pBlock->dwSize < sizeof(PDMAIN)) return nullptr;
  return reinterpret_cast<const PDMAIN*>(pBlock);
}

// Takes the quality kind from the defaults and brings the list, the LeanPrint controls and
// pdMain's mode in line with it. The resolution fields aren't written here; they follow with
// ApplyQuality.
void CControlSetImagingv2::ApplyDefaultQuality() {
  HWND h = GetPageWindow();
  if (!m_pdMain || !h) return;
  const PDMAIN* d = DefaultMainBlock();
  const MDPdlQualityRecord* r = QualityRecord();
  const bool bPolicy = (m_pdMain->Vqpm.dwPolicyFlags & kPolicyLeanPrint) != 0;
  // A stored default of -1 stands for the model's own default, taken from the quality record, or 0
  // without one. Any other default is used unless the LeanPrint policy is on, in which case the
  // current quality stays.
  if (d && d->dwQualityMode == -1) {
    m_nQuality = r ? r->wDefaultQuality : 0;
  } else if (d && !bPolicy) {
    m_nQuality = d->dwQualityMode;
  }
  const bool bLeanLock = m_pPrinterSetup && (m_pPrinterSetup->sAdminFlags.dwFlags & kLeanPrintLock);
  // A local copy, because SelectListItemByData may replace the value with that of the first item.
  LONG nRestoreLevel = d ? d->wLeanPrintRestoreLevel : 0;
  if (m_nQuality == kQualityCustom) {
    if (IsWindowVisible(GetDlgItem(h, kQualityCustomButton)) && PdlClass() != 7) m_bCustomDialog = true;
    if (bLeanLock || bPolicy) {
      if (bPolicy) SendDlgItemMessageW(h, kLeanPrintLevelList, CB_SETCURSEL, 3, 0);
      DisableDlgItem(h, kLeanPrintSettings);
      DisableDlgItem(h, kLeanPrintLevelList);
      SelectListItemByData(kLeanPrintLevelList, &nRestoreLevel);
      FillLeanPrintLevelList();
    } else if (GetLeanPrintLevel(*m_pdMain) && IsColorModeOptionAvailable()) {
      EnableDlgItem(h, kLeanPrintSettings);
      EnableLeanPrintLevels();
    } else {
      DisableDlgItem(h, kLeanPrintSettings);
      DisableLeanPrintLevels();
    }
  } else {
    DisableDlgItem(h, kLeanPrintSettings);
    DisableLeanPrintLevels();
    SelectListItemByData(kLeanPrintLevelList, &nRestoreLevel);
    if (HeaderHas(model_header::kNoGloss) || !m_bColorCapable) DisableDlgItem(h, kGlossCheck);
    else EnableDlgItem(h, kGlossCheck);
  }
  if (PdlClass() != 7 && r) {
    FillQualityList(r->wQualityMask, !m_bCustomAllowed, r->wKindMask);
    if (!SelectListItemByData(kQualityList, &m_nQuality)) {
      // SelectListItemByData took the first item's kind.
    }
  }
  // Written after the list was searched, since a kind missing from the list has been replaced in
  // m_nQuality by the first item's kind.
  m_pdMain->dwQualityMode = m_nQuality;
}

// Changes the loaded defaults in place so that they name nothing the given quality record lacks.
// Where a default doesn't fit, the current setting from pdMain usually takes its place.
void CControlSetImagingv2::AdjustDefaultQuality(INT nRecord) {
  LoadDefaultSettings();
  PDMAIN* d = const_cast<PDMAIN*>(DefaultMainBlock());
  if (!d || !m_pdMain || nRecord < 0 || static_cast<size_t>(nRecord) >= m_qualityRecords.size()) return;
  const MDPdlQualityRecord& r = m_qualityRecords[static_cast<size_t>(nRecord)];
  if (PdlClass() == 2 && d->dwQualityMode == 1) d->dwQualityMode = 0;
  // With mask 13 a default of 1 has no bit and is replaced by the current mode. The range test
  // protects the shift and also lets -1, the model's own default, pass unchanged.
  if (m_pdMain->dwQualityMode != d->dwQualityMode && d->dwQualityMode >= 0 && d->dwQualityMode <= 3 &&
      !((r.wQualityMask >> d->dwQualityMode) & 1u))
    d->dwQualityMode = m_pdMain->dwQualityMode;
  if (m_pdMain->dwCustomResolution != d->dwCustomResolution) {
    const DWORD res = d->dwCustomResolution;
    const WORD mask = r.wKindMask;
    if ((res == 1200 && !(mask & 1u)) || (res == 600 && (!(mask & 2u) || !(mask & 4u))) ||
        (res == 300 && !(mask & 8u)))
      d->dwCustomResolution = m_pdMain->dwCustomResolution;
  }
  // Bit 1 of the kind mask is the 600 fine type; a default fast flag is dropped when the record
  // doesn't offer it.
  if (m_pdMain->bCustomFast1200 != d->bCustomFast1200 && !(r.wKindMask & 2u) && d->bCustomFast1200 == 1)
    d->bCustomFast1200 = 0;
}

// ---- Commands -------------------------------------------------------------------------

void CControlSetImagingv2::UpdateGlossForLeanPrint() {
  // Gloss and LeanPrint exclude each other. A LeanPrint level in the active entry, a model without
  // gloss or a mono model unchecks and disables the box. When the obstacle goes away the box is
  // enabled again but not checked again. The active entry must be current, which is why
  // OnQualityList calls this once more after rebuilding the table.
  HWND h = GetPageWindow();
  if (!h) return;
  if (m_quality[m_nQuality & 3].bLeanPrintLevel || HeaderHas(model_header::kNoGloss) || !m_bColorCapable) {
    m_bGloss = false;
    CheckDlgButton(h, kGlossCheck, BST_UNCHECKED);
    DisableDlgItem(h, kGlossCheck);
  } else if (m_bEditable) {
    EnableDlgItem(h, kGlossCheck);
  }
}

void CControlSetImagingv2::OnQualityList(WORD wNotify, HWND hCtrl) {
  HWND h = GetPageWindow();
  // Besides a real selection change, code 5 is accepted: the LeanPrint buttons send it with a
  // QualityMarker as the control after moving the selection themselves, because CB_SETCURSEL
  // raises no notification.
  if (!m_bInitialized || !h || (wNotify != CBN_SELCHANGE && wNotify != 5)) return;
  const LRESULT sel = SendDlgItemMessageW(h, kQualityList, CB_GETCURSEL, 0, 0);
  LONG nKind = sel < 0 ? -1 : static_cast<LONG>(SendDlgItemMessageW(h, kQualityList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
  // The markers keep the dialog shut when a LeanPrint button made the switch. The test stands
  // before the comparison with m_nQuality, so choosing custom again while it is active opens the
  // dialog again.
  if (nKind == kQualityCustom && hCtrl != QualityMarker(0) && hCtrl != QualityMarker(1) && m_bCustomDialog)
    OnQualityCustom();
  if (nKind == m_nQuality) return;
  MarkChanged();
  // With PDL class 7 the quality list is emptied, so no selection there means the custom kind.
  if (nKind == -1 && PdlClass() == 7) nKind = kQualityCustom;
  if (nKind < 0 || nKind > 3) return;  // no choice outside the table
  m_nQuality = nKind;
  UpdateGlossForLeanPrint();
  if (m_nQuality == kQualityCustom) {
    // The level must be in pdMain before BuildQualityTable runs, because the custom entry's level
    // is read back from LeanPrint.bLevel.
    const BYTE level = m_quality[kQualityCustom].bLeanPrintLevel;
    m_pdMain->LeanPrint.bLevel = level;
    SetLeanPrintLevel(*m_pdMain, level);
    UpdateLeanPrintButtons();
    if (level > 0) {
      EnableDlgItem(h, kLeanPrintSettings);
      EnableLeanPrintLevels();
    }
  } else {
    // A fixed kind changes the active level alone; LeanPrint.bLevel keeps the custom level for a
    // later return to custom.
    SetLeanPrintLevel(*m_pdMain, m_quality[m_nQuality].bLeanPrintLevel);
    UpdateLeanPrintButtons();
    DisableDlgItem(h, kLeanPrintSettings);
    DisableLeanPrintLevels();
  }
  // The table is rebuilt before it is applied, otherwise ApplyQuality would write the entries as
  // they stood before the change.
  BuildQualityTable();
  ApplyQuality();
  UpdateGlossForLeanPrint();
  RefreshPanel();
  // The job storage that goes with the new resolution, shown on the panel
  // (pdMain keeps its mode).
  CPanelDlg* pPanel = GetPanel(false);
  zv::uifeat::CPanelSettingsList* pList = pPanel ? pPanel->GetSettingsList() : nullptr;
  if (pList && ((m_pdMain->dwJobRetention & (1u << 20)) || (m_pdMain->JobStorage.dwAltMode & (1u << 30)))) {
    // The low 20 bits of dwJobRetention hold the mode and bit 20 is a flag above them: 0x100002
    // compares as mode 2. The panel is updated only when the mode differs.
    const LONG mode = GetStorageModeForResolution();
    if (mode != static_cast<LONG>(m_pdMain->dwJobRetention & 0xFFFFFu))
      pList->UpdateJobStorage(static_cast<DWORD>(mode), nullptr);
  }
}

// The common gate for the LeanPrint buttons: the painter, both click handlers and
// UpdateLeanPrintButtons ask it, so picture, button and click agree. The handlers also rely on it
// to know that m_pdMain isn't null.
bool CControlSetImagingv2::LeanPrintButtonsUsable() {
  return m_bInitialized && m_pPrinterSetup && m_pdMain && !(m_pPrinterSetup->sAdminFlags.dwFlags & kLeanPrintLock) &&
         !(m_pdMain->Vqpm.dwPolicyFlags & kPolicyLeanPrint) && IsColorModeOptionAvailable() && m_bEditable &&
         !(m_pPrinterSetup->sAdminFlags3.dwFlags & kLockWordLeanPrint);
}

void CControlSetImagingv2::OnLeanPrintOff(WORD wNotify) {
  HWND h = GetPageWindow();
  if (!LeanPrintButtonsUsable() || wNotify != BN_CLICKED || !h) return;
  PDMAIN& m = *m_pdMain;
  // The level is cleared in three places: the custom value in pdMain, the custom table entry and
  // the active level. One left over would come back with the next ApplyQuality or table rebuild.
  // If LeanPrint is already off, just the focus and the display are refreshed.
  if (GetLeanPrintLevel(m)) {
    m.wLeanPrintRestoreLevel = GetLeanPrintLevel(m);
    m.LeanPrint.bLevel = 0;
    m_quality[kQualityCustom].bLeanPrintLevel = 0;
    SetLeanPrintLevel(m, 0);
    MarkChanged();
    // Draft brings its own LeanPrint level from the table, so switching off means leaving it for
    // custom. The custom entry was zeroed above, so the list handler finds level 0 there.
    // SendMessage returns once that handler is done.
    if (m_nQuality == kQualityDraft) {
      LONG nCustom = kQualityCustom;
      SelectListItemByData(kQualityList, &nCustom);
      SendMessageW(h, WM_COMMAND, MAKEWPARAM(kQualityList, 5), reinterpret_cast<LPARAM>(QualityMarker(0)));
    }
    DisableDlgItem(h, kLeanPrintSettings);
    DisableLeanPrintLevels();
    // Opens no dialog with false; it copies pdMain's new level into the custom entry. This has to
    // come before ApplyQuality, which writes that entry back to pdMain.
    OnLeanPrintSettings(false);
    ApplyQuality();
  }
  // WM_NEXTDLGCTL moves the focus the dialog manager's way, so the default-button border follows
  // it, which SetFocus alone wouldn't do.
  SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(h, kLeanPrintOff)), TRUE);
  UpdateLeanPrintButtons();
  RefreshPanel();
}

void CControlSetImagingv2::OnLeanPrintOn(WORD wNotify) {
  HWND h = GetPageWindow();
  if (!LeanPrintButtonsUsable() || !h) return;
  PDMAIN& m = *m_pdMain;
  // Only draft and custom can carry a level, so another kind is first changed to custom. This
  // stands before the test for a click, so other notifications of the button cause the change as
  // well.
  if (m_nQuality != kQualityCustom && m_nQuality != kQualityDraft) {
    LONG nCustom = kQualityCustom;
    SelectListItemByData(kQualityList, &nCustom);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(kQualityList, 5), reinterpret_cast<LPARAM>(QualityMarker(1)));
  }
  if (wNotify != BN_CLICKED) return;
  if (GetLeanPrintLevel(m) == 0) {
    // Models with several levels start from the low byte of the restore level; the others know
    // just on, which is level 1.
    if (Header().LeanPrintLevels() > 0 || HeaderHas(model_header::kSeveralLeanPrintLevels))
      m.LeanPrint.bLevel = static_cast<BYTE>(m.wLeanPrintRestoreLevel & 0xFF);
    else
      m.LeanPrint.bLevel = 1;
    m_quality[kQualityCustom].bLeanPrintLevel = m.LeanPrint.bLevel;
    SetLeanPrintLevel(m, m.LeanPrint.bLevel);
    MarkChanged();
    EnableDlgItem(h, kLeanPrintSettings);
    EnableLeanPrintLevels();
    OnLeanPrintSettings(false);
    ApplyQuality();
  }
  SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(h, kLeanPrintOn)), TRUE);
  UpdateLeanPrintButtons();
  RefreshPanel();
}

void CControlSetImagingv2::OnLeanPrintLevelList() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  const LRESULT sel = SendDlgItemMessageW(h, kLeanPrintLevelList, CB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  const LRESULT data = SendDlgItemMessageW(h, kLeanPrintLevelList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  if (data < 0 || data > 15) return;  // the level is four bits
  MarkChanged();
  const BYTE level = static_cast<BYTE>(data);
  m_pdMain->LeanPrint.bLevel = level;
  SetLeanPrintLevel(*m_pdMain, level);
  // Level 0 isn't noted, so switching on again doesn't start from an off value.
  if (level > 0) m_pdMain->wLeanPrintRestoreLevel = level;
  OnLeanPrintSettings(false);
  ApplyQuality();
  RefreshPanel();
}

void CControlSetImagingv2::OnGloss() {
  if (!m_pdMain) return;
  // Flips the member without asking the check box, so the two must agree beforehand;
  // RefreshQualityControls and UpdateGlossForLeanPrint set them together. Bit 5 of Color.wFlags
  // stores the choice.
  m_bGloss = !m_bGloss;
  m_pdMain->Color.wFlags = static_cast<WORD>(m_bGloss ? (m_pdMain->Color.wFlags | (1u << 5))
                                                      : (m_pdMain->Color.wFlags & ~(1u << 5)));
  MarkChanged();
  RefreshPanel();
}

// The dialog gets pdMain by address and no result comes back, so callers read pdMain again
// afterwards.
void CControlSetImagingv2::RunDialog(const char* pszName) {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  zv::uifeat::ImagingDialogHost host;
  host.hParent = h;
  host.pMain = m_pdMain;
  host.pCollection = GetUIManager();
  host.pPanel = GetPanel(false);
  zv::uifeat::OpenImagingDialog(pszName, host);
}

void CControlSetImagingv2::OnQualityCustom() {
  RunDialog("custom-quality");
  StoreCustomQualityState();
  UpdateDefaultButton();
  RefreshPanel();
}

void CControlSetImagingv2::OnLeanPrintSettings(bool bDialog) {
  // Models with levels use the list on the page, so no dialog opens for them even when bDialog is
  // true. The steps after this block run in every case; callers passing false come here for those.
  if (Header().LeanPrintLevels() == 0) {
    // The page's Alt keys would take the dialog's own letters while it runs.
    const bool bHotKeys = HotKeysRegistered();
    RegisterHotKeys(false);
    if (bDialog) {
      RunDialog("toner-saving");
      // The dialog may have changed the level and the quality.
      if (m_pdMain)
        m_nQuality = m_pdMain->dwQualityMode >= 0 && m_pdMain->dwQualityMode <= 3 ? m_pdMain->dwQualityMode : m_nQuality;
    }
    if (bHotKeys) RegisterHotKeys(true);
  }
  UpdateDefaultButton();
  StoreCustomQualityState();
  UpdateGlossForLeanPrint();
}

// ---- The level list -------------------------------------------------------------------

bool CControlSetImagingv2::DrawLeanPrintLevelItem(UINT nCtrlId, const DRAWITEMSTRUCT* p) {
  // An item number of -1 means the list has no item to draw, as with an empty combo box. For other
  // controls and focus-only actions the function returns true without drawing.
  if (!p || p->itemID == static_cast<UINT>(-1)) return false;
  if (nCtrlId != static_cast<UINT>(kLeanPrintLevelList) || !(p->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || !p->hDC)
    return true;
  HDC hdc = p->hDC;
  // Outside colour the levels are grey, even in an enabled list.
  COLORREF text = GetSysColor(COLOR_GRAYTEXT), back = GetSysColor(COLOR_BTNFACE);
  if (m_bColorCapable && ColorMode() != kBlackAndWhite) {
    const bool bSelected = (p->itemState & ODS_SELECTED) != 0;
    text = GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    back = GetSysColor(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  }
  WCHAR szText[261] = {};
  // CB_GETLBTEXT takes no buffer size, so the length is asked for first. A text of 261 characters
  // or more is drawn as empty rather than overrunning the buffer.
  const LRESULT cch = SendMessageW(p->hwndItem, CB_GETLBTEXTLEN, p->itemID, 0);
  if (cch > 0 && cch < 261) SendMessageW(p->hwndItem, CB_GETLBTEXT, p->itemID, reinterpret_cast<LPARAM>(szText));
  const UINT len = cch > 0 && cch < 261 ? static_cast<UINT>(cch) : 0;
  const COLORREF oldText = SetTextColor(hdc, text);
  const COLORREF oldBack = SetBkColor(hdc, back);
  // The item in the list's own font, as the page's other lists show theirs.
  HGDIOBJ hOldFont = nullptr;
  if (HFONT hFont = reinterpret_cast<HFONT>(SendMessageW(p->hwndItem, WM_GETFONT, 0, 0))) hOldFont = SelectObject(hdc, hFont);
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  WORD wLanguage = m_pPrinterData ? m_pPrinterData->GetLanguageId() : m_wLanguage;
  // A language set by the user goes before the one from the printer data.
  if (m_pPrinterSetup && m_pPrinterSetup->bUserSetChange) wLanguage = LOWORD(m_pPrinterSetup->dwUserLangID);
  const BYTE b = LOBYTE(wLanguage);
  const bool bRtl = b == 1 || b == 13 || b == 41;
  const LONG c = LOWORD(GetDialogBaseUnits());
  // The integer division comes first: with a base width of 8, c / 4 is 2, giving x = 22, or 97 for
  // right-to-left languages.
  const int x = bRtl ? 27 * (c / 4) + 43 : 2 * (c / 4) + 18;
  const RECT& r = p->rcItem;
  // Centres the line: an item from 0 to 20 with a text height of 16 starts at 2. The font has to
  // be selected before the metrics are read.
  const int y = (r.top + r.bottom - tm.tmHeight) / 2;
  // ETO_OPAQUE fills the whole item with the background colour even for an empty text, which wipes
  // an earlier selection colour.
  ExtTextOutW(hdc, x, y, ETO_CLIPPED | ETO_OPAQUE | (bRtl ? ETO_RTLREADING : 0u), &r, szText, len, nullptr);
  // The DC belongs to the control, so its colours and font are put back before returning.
  SetTextColor(hdc, oldText);
  SetBkColor(hdc, oldBack);
  if (hOldFont) SelectObject(hdc, hOldFont);
  // DrawFocusRect inverts pixels, and drawing it twice would erase it. The background has just
  // been filled, so one call here leaves it visible.
  if (p->itemState & ODS_FOCUS) DrawFocusRect(hdc, &r);
  return true;
}

void CControlSetImagingv2::EnableLeanPrintLevels() {
  HWND h = GetPageWindow();
  if (!h || Header().LeanPrintLevels() == 0) return;
  EnableDlgItem(h, kLeanPrintLabel);
  EnableDlgItem(h, kLeanPrintLevelList);
  // Filled anew each time, because DisableLeanPrintLevels may have emptied the list.
  FillLeanPrintLevelList();
}

void CControlSetImagingv2::ClearLeanPrintLevelList() {
  if (HWND h = GetPageWindow()) SendDlgItemMessageW(h, kLeanPrintLevelList, CB_RESETCONTENT, 0, 0);
}

void CControlSetImagingv2::DisableLeanPrintLevels() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  // The list is emptied only with write permission and no LeanPrint policy; otherwise the disabled
  // list keeps showing its level.
  if (Header().LeanPrintLevels() > 0 && !(m_pdMain->Vqpm.dwPolicyFlags & kPolicyLeanPrint) && m_pPrinterData &&
      m_pPrinterData->HasWritePermission())
    ClearLeanPrintLevelList();
  DisableDlgItem(h, kLeanPrintLevelList);
  // This runs for models without a level list too. A later switch-on that uses the restore level
  // therefore starts at 3 unless another level has been noted since.
  m_pdMain->wLeanPrintRestoreLevel = 3;
}

void CControlSetImagingv2::FillLeanPrintLevelList() {
  HWND h = GetPageWindow();
  if (!h) return;
  ClearLeanPrintLevelList();
  const UINT ids[5] = {6488, 6489, LOBYTE(m_wLanguage) == 17 ? 6497u : 6457u, 6495, 6496};
  for (INT i = 0; i < 5; ++i) {
    WCHAR text[128] = {};
    LoadTabString(ids[i], text, 128);
    const LRESULT n = SendDlgItemMessageW(h, kLeanPrintLevelList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (n < 0) break;
    // The levels are 1 to 5, one more than the list position: position 3 holds level 4. Level 0
    // has no item.
    SendDlgItemMessageW(h, kLeanPrintLevelList, CB_SETITEMDATA, static_cast<WPARAM>(n), i + 1);
  }
  SelectLeanPrintLevel();
}

// Shows the custom entry's level. Level 0 matches no item and so selects the first one; this
// changes the local copy, not the stored level. For a level above 5 the profile name in pdMain is
// compared with a resource text, and a match selects position 3.
void CControlSetImagingv2::SelectLeanPrintLevel() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || Header().LeanPrintLevels() == 0) return;
  LONG level = m_quality[kQualityCustom].bLeanPrintLevel;
  if (level <= 5) {
    SelectListItemByData(kLeanPrintLevelList, &level);
  } else {
    if (!m_bLevelListFilled) SendDlgItemMessageW(h, kLeanPrintLevelList, CB_SETCURSEL, 0, 0);
    WCHAR wide[261] = {};
    LoadTabString(1940, wide, 261);
    char narrow[261] = {};
    CopyString(narrow, 261, wide);
    // One byte longer than the stored field and zeroed, so strcmp finds an end even if the name
    // fills the field completely.
    char stored[sizeof(m_pdMain->szProfileName) + 1] = {};
    std::memcpy(stored, m_pdMain->szProfileName, sizeof(m_pdMain->szProfileName));
    if (std::strcmp(narrow, stored) == 0) SendDlgItemMessageW(h, kLeanPrintLevelList, CB_SETCURSEL, 3, 0);
  }
  m_bLevelListFilled = true;
}

void CControlSetImagingv2::UpdateLeanPrintButtons() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  // Models with the lift feature have no LeanPrint row, so both buttons are hidden; their check
  // marks and enabled state are still kept up.
  const bool bNone = HeaderHas(model_header::kQualityRecordLift);
  for (INT id : {kLeanPrintOff, kLeanPrintOn})
    if (bNone) HideDlgItem(h, id);
    else ShowDlgItem(h, id);
  const bool bOn = m_quality[m_nQuality & 3].bLeanPrintLevel != 0;
  // The two marks are set as opposites from the active table entry, so that entry must be current
  // before the call.
  CheckDlgButton(h, kLeanPrintOn, bOn ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(h, kLeanPrintOff, bOn ? BST_UNCHECKED : BST_CHECKED);
  const bool bUsable = LeanPrintButtonsUsable();
  for (INT id : {kLeanPrintOff, kLeanPrintOn})
    if (bUsable) EnableDlgItem(h, id);
    else DisableDlgItem(h, id);
}

// ---- Initialisation and activation ----------------------------------------------------

void CControlSetImagingv2::InitQualityControls() {
  HWND h = GetPageWindow();
  if (!h) return;
  const ModelHeader hdr = Header();
  // The LeanPrint row: the level list takes the settings button's row on
  // models with levels.
  if (hdr.LeanPrintLevels() != 0) {
    RECT rList{}, rButton{};
    // The vertical offset is the difference of the two tops: a list at 120 and a button at 100
    // give -20. Without both rectangles the list stays where it is.
    if (GetDlgItemClientRect(kLeanPrintLevelList, &rList, h) && GetDlgItemClientRect(kLeanPrintSettings, &rButton, h))
      MoveDlgItem(h, kLeanPrintLevelList, 0, rButton.top - rList.top);
    HideDlgItem(h, kLeanPrintSettings);
  } else {
    HideDlgItem(h, kLeanPrintLevelList);
    // A model without a level list but with several levels keeps the settings button, since its
    // level is chosen in the dialog.
    if (!HeaderHas(model_header::kSeveralLeanPrintLevels)) {
      HideDlgItem(h, kLeanPrintSettings);
      DisableDlgItem(h, kLeanPrintSettings);
    }
  }
  // Needs the quality record to be selected already, as does the dialog decision below.
  UpdateCustomQualityAllowed();
  // The custom quality dialog: not for PDF; PCL5c and PCL5e need a record
  // that lists more than one custom mode.
  const MDPdlQualityRecord* r = QualityRecord();
  if (PdlClass() == 7 || ((PdlClass() == 1 || PdlClass() == 2) && (!r || r->wSlotCount <= 1))) m_bCustomDialog = false;
  if (HeaderHas(model_header::kQualityRecordLift)) {
    for (INT id : {kLeanPrintSettings, kLeanPrintLabel, kLeanPrintLevelList, kPicLeanPrintOff, kPicLeanPrintOn,
                   kLeanPrintOff, kLeanPrintOn})
      HideDlgItem(h, id);
  }
  if (HeaderHas(model_header::kNoGloss) || !m_bColorCapable || Header().ImagingModelClass() == 7) {
    HideDlgItem(h, kGlossCheck);
    DisableDlgItem(h, kGlossCheck);
  }
  m_bGloss = (m_pdMain->Color.wFlags & (1u << 5)) != 0;
}

// Brings the controls in line with pdMain in a fixed order: list and quality, level list,
// ApplyQuality, then locks, gloss and the read-only state. Restrictions come late because earlier
// steps enable controls. The quality table must be built before this is called.
void CControlSetImagingv2::RefreshQualityControls() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  const MDPdlQualityRecord* r = QualityRecord();
  if (PdlClass() != 7 && r) {
    m_nQuality = m_pdMain->dwQualityMode;
    FillQualityList(r->wQualityMask, !m_bCustomAllowed, r->wKindMask);
    SelectListItemByData(kQualityList, &m_nQuality);
    // An empty list can't correct an out-of-range mode, so it falls back to 0 before it is used as
    // a table index.
    if (m_nQuality < 0 || m_nQuality > 3) m_nQuality = 0;
  } else if (PdlClass() == 7) {
    // PDL class 7 offers no choice of quality: the list is emptied and disabled, and an invalid
    // quality becomes custom.
    SendDlgItemMessageW(h, kQualityList, CB_RESETCONTENT, 0, 0);
    DisableDlgItem(h, kQualityList);
    m_bCustomAllowed = false;
    if (m_nQuality < 0 || m_nQuality > 3) m_nQuality = kQualityCustom;
  }
  if (m_nQuality < 0 || m_nQuality > 3) m_nQuality = 0;
  if (m_nQuality == kQualityCustom && GetLeanPrintLevel(*m_pdMain) && IsColorModeOptionAvailable()) {
    EnableDlgItem(h, kLeanPrintSettings);
    EnableLeanPrintLevels();
  } else {
    DisableDlgItem(h, kLeanPrintSettings);
    DisableLeanPrintLevels();
  }
  // Writes the entry for the quality just settled; after a fallback above, this is what corrects
  // pdMain's mode as well.
  ApplyQuality();
  const bool bLeanLock = m_pPrinterSetup && (m_pPrinterSetup->sAdminFlags.dwFlags & kLeanPrintLock);
  const bool bPolicy = (m_pdMain->Vqpm.dwPolicyFlags & kPolicyLeanPrint) != 0;
  if (m_pPrinterSetup && (m_pPrinterSetup->sAdminFlags.dwFlags & kSettingsLock)) {
    m_bCustomAllowed = false;
    DisableDlgItem(h, kLeanPrintSettings);
    DisableDlgItem(h, kQualityList);
    DisableLeanPrintLevels();
  } else if (PdlClass() != 7) {
    if (bLeanLock) DisableDlgItem(h, kQualityList);
    else if (m_bEditable) EnableDlgItem(h, kQualityList);
  }
  // Placed after the general enabling, so a LeanPrint lock or policy has the last word on these
  // three controls. A policy without a stored level shows list position 3.
  if (bLeanLock || bPolicy) {
    DisableDlgItem(h, kLeanPrintSettings);
    DisableDlgItem(h, kLeanPrintLevelList);
    DisableDlgItem(h, kQualityList);
    if (bPolicy && GetLeanPrintLevel(*m_pdMain) == 0) SendDlgItemMessageW(h, kLeanPrintLevelList, CB_SETCURSEL, 3, 0);
  }
  m_bGloss = (m_pdMain->Color.wFlags & (1u << 5)) != 0;
  // Duplex on model class 2 and XPS print no gloss.
  if ((Header().ImagingModelClass() == 2 && (m_pdMain->Duplex.wFlags & 1u)) || PdlClass() == 11) {
    // Clears the stored bit along with the member, so the job and the check box agree.
    m_pdMain->Color.wFlags &= static_cast<WORD>(~(1u << 5));
    m_bGloss = false;
    DisableDlgItem(h, kGlossCheck);
  }
  CheckDlgButton(h, kGlossCheck, m_bGloss ? BST_CHECKED : BST_UNCHECKED);
  // Comes after the box was set from pdMain, since it may have to uncheck and disable it again for
  // LeanPrint.
  UpdateGlossForLeanPrint();
  // A read-only page disables everything that the steps above may have enabled. The LeanPrint
  // buttons aren't in this list because their own gate tests m_bEditable.
  if (!m_bEditable) {
    for (INT id : {kQualityList, kQualityCustomButton, kGlossCheck, kLeanPrintSettings, kLeanPrintLevelList})
      DisableDlgItem(h, id);
  }
  UpdateLeanPrintButtons();
}
