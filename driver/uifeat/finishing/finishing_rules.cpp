// The Finishing page's availability rules: the installed finisher and fold
// units, the trays that can staple, punch, offset or rotate, which groups
// are offered, locked or hidden, and what the selected output tray switches
// off. Also the job-separation group, the feed-edge group and the punch
// group as far as the page offers it.
#include <cstddef>
#include <cstring>

#include "finishing/finishing_tab.h"
#include "framework/buffering_decision.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace finishing;

namespace finishing {

// The pairs 0/0 and 1/1 pass only while bOption6817 is off, and each returns at once, so the last
// line is not reached for them. Type 20 or 46 with attribute 1 and type 45 with attribute 2 pass
// whatever the option says, and every other pair fails. For example 45/2 passes with the option
// on, while 1/1 then fails.
bool PassesRotateTrayRule(WORD wType, WORD wAttribute, bool bOption6817) {
  if (wType == 0 && wAttribute == 0) return !bOption6817;
  if (wType == 1 && wAttribute == 1) return !bOption6817;
  return (wType == 20 && wAttribute == 1) || (wType == 45 && wAttribute == 2) || (wType == 46 && wAttribute == 1);
}

}  // namespace finishing

namespace {

// A field of a finisher unit's record copy (the record header included).
template <class T>
T UnitField(const BYTE* pUnit, size_t offset) {
  // The value starts at zero, so a null unit reads as 0 and the Unit tests below answer false
  // without a null check of their own. The memcpy reads a field at any byte offset, aligned or
  // not.
  T v{};
  if (pUnit) std::memcpy(&v, pUnit + offset, sizeof(T));
  return v;
}

}  // namespace

// ---- Tables ------------------------------------------------------------------------

bool CControlSetFinishing::LoadOutputTrays() {
  CPrinterCommonData* pCommon = GetPrinterCommonData();
  // Pointer and count are cleared before the query, so without common data the tray loops run zero
  // times and TrayRecord returns null.
  m_pOutputTrays = nullptr;
  m_nTrays = 0;
  return pCommon && pCommon->GetOutputBinTable(&m_pOutputTrays, &m_nTrays) && m_pOutputTrays && m_nTrays > 0;
}

bool CControlSetFinishing::LoadFinisherUnits() {
  CPrinterCommonData* pCommon = GetPrinterCommonData();
  m_pFinishers = nullptr;
  m_nFinishers = 0;
  return pCommon && pCommon->GetFinisherTable(&m_pFinishers, &m_nFinishers) && m_pFinishers && m_nFinishers > 0;
}

// Every read of a tray record goes through this bounds check. Callers may pass an index outside
// the table and must be ready for null. The record belongs to the tray table, so the pointer is of
// no use once LoadOutputTrays has replaced that table.
const ModelDataRecord* CControlSetFinishing::TrayRecord(INT nTray) const {
  if (!m_pOutputTrays || nTray < 0 || nTray >= m_nTrays) return nullptr;
  return m_pOutputTrays[nTray].pRecord;
}

bool CControlSetFinishing::TrayInstalled(INT nTray) const {
  // TrayRecord comes first because it checks the table and the index. Only then may the entry
  // itself be indexed for its flag.
  return TrayRecord(nTray) && m_pOutputTrays[nTray].bFlag != 0;
}

WORD CControlSetFinishing::TrayType(INT nTray) const { return ReadMDField<WORD>(TrayRecord(nTray), offsetof(MDOutputBinRecord, wValueId)); }
WORD CControlSetFinishing::TrayAttribute(INT nTray) const { return ReadMDField<WORD>(TrayRecord(nTray), offsetof(MDOutputBinRecord, wDirection)); }

// A unit index of 0 in the tray record stands for no unit. Since 0 is also the position of the
// first unit record, this test is what tells the two readings apart.
bool CControlSetFinishing::TrayHasUnit(INT nTray) const {
  const ModelDataRecord* r = TrayRecord(nTray);
  return r && ReadMDField<WORD>(r, offsetof(MDOutputBinRecord, wFinisher)) != 0;
}

// The unit of a tray with a unit; null for a tray without one, without the
// unit list, or with a unit index past the list.
const BYTE* CControlSetFinishing::UnitOf(INT nTray) const {
  if (!TrayHasUnit(nTray)) return nullptr;
  return UnitOfAnyIndex(nTray);
}

// The unit at the tray's unit index, 0 reading the first record.
const BYTE* CControlSetFinishing::UnitOfAnyIndex(INT nTray) const {
  const ModelDataRecord* r = TrayRecord(nTray);
  if (!r || !m_pFinishers) return nullptr;
  // The index is used as it stands, with nothing subtracted. With three units, 0 to 2 give a
  // record and 3 gives null. A tray without a unit therefore gets the first record here, and
  // callers that must not see it go through UnitOf.
  const WORD w = ReadMDField<WORD>(r, offsetof(MDOutputBinRecord, wFinisher));
  if (static_cast<INT>(w) >= m_nFinishers) return nullptr;
  return m_pFinishers[w].abRecord;
}

bool CControlSetFinishing::UnitStaples(const BYTE* p) const { return UnitField<BYTE>(p, offsetof(MDFinisherRecord, bStaple)) != 0; }
bool CControlSetFinishing::UnitOffsets(const BYTE* p) const { return UnitField<BYTE>(p, offsetof(MDFinisherRecord, bOffset)) != 0; }
bool CControlSetFinishing::UnitPunches(const BYTE* p) const { return UnitField<WORD>(p, offsetof(MDFinisherRecord, wPunch)) != 0; }
bool CControlSetFinishing::UnitSaddle(const BYTE* p) const { return UnitField<BYTE>(p, offsetof(MDFinisherRecord, bBookletStitch)) != 0; }
bool CControlSetFinishing::UnitSets(const BYTE* p) const { return UnitField<BYTE>(p, offsetof(MDFinisherRecord, bStapleCount)) != 0; }

bool CControlSetFinishing::SaddleAtTray() const {
  // The tray number from the settings is compared with the table before use. A number past the end
  // answers false.
  if (!m_pdMain || !m_pFinishers || !m_pOutputTrays || m_pdMain->wOutputBin >= m_nTrays) return false;
  return UnitSaddle(UnitOf(m_pdMain->wOutputBin));
}

// Searches the table that ScanFinisherOptions loads and counts an entry only if it is marked
// installed and has a record. Both kind and code must match. While the table pointer is null the
// loop does not start and the answer is false.
bool CControlSetFinishing::OptionInstalled(WORD wKind, WORD wCode) const {
  for (INT i = 0; m_pDeviceOptions && i < m_nDeviceOptions; ++i) {
    const CommonOptionEntry& e = m_pDeviceOptions[i];
    if (!e.bInstalled || !e.pRecord) continue;
    if (ReadMDField<WORD>(e.pRecord, offsetof(MDDeviceOptionRecord, wDescriptionId)) == wKind && ReadMDField<WORD>(e.pRecord, offsetof(MDDeviceOptionRecord, wStringId)) == wCode) return true;
  }
  return false;
}

bool CControlSetFinishing::InstalledOptionCode(WORD wCode) const {
  tabrules::InstalledOptions o;
  const_cast<CControlSetFinishing*>(this)->ScanInstalledOptions(&o);
  return o.dwFinisherOption == wCode;
}

// Type 4 depends on the feed-edge unit, 16, 25 and 63 give class 1, and 33 gives class 2. Any
// other type keeps the class of the model header, so a new tray type needs a case here only if it
// differs from that.
WORD CControlSetFinishing::ClassForTrayType(WORD wType) const {
  switch (wType) {
    case 4: return HasEdgeUnit() ? 1 : 2;
    case 16:
    case 25:
    case 63: return 1;
    case 33: return 2;
    default: return Header().ModelClass();
  }
}

// The tab base judges the tray at +404: each test puts the tray there and,
// unless told to leave it, puts 0 back.
bool CControlSetFinishing::StapleAvailableAt(INT nTray, bool bLeave) {
  m_pdMain->wOutputBin = static_cast<WORD>(nTray);
  const bool b = IsStapleAvailable();
  // What goes back is 0 and not the tray that was set before. A caller that needs the former tray
  // must save it first, as the punch search in ScanFinishingTraysForCommand does.
  if (!bLeave) m_pdMain->wOutputBin = 0;
  return b;
}

bool CControlSetFinishing::PunchAvailableAt(INT nTray) {
  m_pdMain->wOutputBin = static_cast<WORD>(nTray);
  const bool b = IsPunchAvailable();
  m_pdMain->wOutputBin = 0;
  return b;
}

// Unlike the two tests above, this one does not put nTray into the settings. Its callers set
// wOutputBin to the same tray beforehand, so that IsRotateCollateAvailable and the tray rule are
// asked about one tray.
bool CControlSetFinishing::RotatePassesAt(INT nTray) {
  tabrules::InstalledOptions o;
  ScanInstalledOptions(&o);
  return HeaderHas(model_header::kRotateSeparation) && IsRotateCollateAvailable() &&
         PassesRotateTrayRule(TrayType(nTray), TrayAttribute(nTray), o.bOption6817);
}

// ---- Finisher class and fold units ---------------------------------------------------

DWORD CControlSetFinishing::ScanFinisherOptions() {
  CPrinterCommonData* pCommon = GetPrinterCommonData();
  m_pDeviceOptions = nullptr;
  m_nDeviceOptions = 0;
  DWORD dwFlags = 0;
  if (pCommon && pCommon->GetDeviceOptionTable(&m_pDeviceOptions, &m_nDeviceOptions))
    dwFlags = pCommon->GetOptionFlags(m_pDeviceOptions, m_nDeviceOptions, false);
  // The unit marks and the class are rebuilt from nothing on each scan, so a unit that is no
  // longer installed drops out.
  m_bMultiFinisher = m_bFoldUnitA = m_bSimpleFinisher = m_bFoldUnitB = 0;
  m_nFinisherClass = 0;
  const INT dc = m_nDeviceClass, f = m_nModelFamily;
  // Just these four codes are taken over. Any other code leaves m_wFinisherOption as it is.
  auto takeCode = [&](WORD wCode) {
    if (wCode == 6822 || wCode == 6811 || wCode == 1136 || wCode == 6823) m_wFinisherOption = wCode;
  };
  // Later entries overwrite the class set by earlier ones, so table order matters. Kind 13
  // followed by kind 31 ends in class 1; the other way round it ends in class 3, with
  // m_bSimpleFinisher set in both cases.
  for (INT i = 0; m_pDeviceOptions && i < m_nDeviceOptions; ++i) {
    const CommonOptionEntry& e = m_pDeviceOptions[i];
    if (!e.bInstalled || !e.pRecord) continue;
    const WORD wKind = ReadMDField<WORD>(e.pRecord, offsetof(MDDeviceOptionRecord, wDescriptionId));
    const WORD wCode = ReadMDField<WORD>(e.pRecord, offsetof(MDDeviceOptionRecord, wStringId));
    switch (wKind) {
      case 13:
      case 24:
        m_nFinisherClass = 3;
        takeCode(wCode);
        break;
      case 21: {
        // The same option kind means class 3 on these models and class 2 on the rest. For device
        // class 3, family 63 falls in the range 61 to 65 and gives class 3, while family 60 gives
        // class 2 and, with a feed-edge unit, also marks the simple finisher.
        const bool bClass3 = (dc == 2 && (f == 79 || f == 80 || f == 94 || f == 95)) ||
                             (dc == 3 && (f == 34 || f == 35 || f == 36 || f == 51 || f == 52 || (f >= 61 && f <= 65)));
        if (bClass3) {
          m_nFinisherClass = 3;
          takeCode(wCode);
        } else {
          m_nFinisherClass = 2;
          if (HasEdgeUnit()) m_bSimpleFinisher = 1;
        }
        break;
      }
      case 25: m_bMultiFinisher = 1; break;
      case 28: m_bFoldUnitA = 1; break;
      case 31:
        m_bSimpleFinisher = 1;
        m_nFinisherClass = 1;
        break;
      case 35:
      case 42:
        m_nFinisherClass = 3;
        if (wCode == 1060) m_wFinisherOption = 1060;
        break;
      case 46: m_bFoldUnitB = 1; break;
      default: break;
    }
  }
  return dwFlags;
}

// ---- Offered and at-tray predicates ----------------------------------------------------

bool CControlSetFinishing::AnyTrayHasStapler() {
  // This asks what the model's tray table can offer, so it does not look at the installed flag. It
  // also reads through UnitOfAnyIndex, where unit index 0 gives the first record. TrayHasStapler
  // is the stricter question for the selected tray.
  for (INT i = 0; i < m_nTrays; ++i)
    if (UnitStaples(UnitOfAnyIndex(i))) return true;
  return false;
}

// The first installed tray whose unit staples wins. The output is written only on success, so a
// caller keeps its own start value on false, and it may pass null when it needs just the answer.
bool CControlSetFinishing::FindInstalledStapleTray(INT* pnTray) {
  for (INT i = 0; i < m_nTrays; ++i) {
    if (TrayInstalled(i) && UnitStaples(UnitOfAnyIndex(i))) {
      if (pnTray) *pnTray = i;
      return true;
    }
  }
  return false;
}

bool CControlSetFinishing::ModelHasPunch() { return HeaderHas(model_header::kPunchUnit); }

bool CControlSetFinishing::IsSeparationOffered() {
  bool b = false;
  if (HeaderHas(model_header::kRotateSeparation)) {
    // The test also records which of the two separation controls the page has. ShowSeparationGroup
    // and UpdateSeparationRadios read these marks, so this must run before either of them. The
    // marks are raised here and not cleared.
    m_bHasRotateControl = 1;
    b = true;
  }
  for (INT i = 0; i < m_nTrays; ++i) {
    if (UnitOffsets(UnitOfAnyIndex(i))) {
      m_bHasOffsetControl = 1;
      b = true;
      break;
    }
  }
  return b;
}

bool CControlSetFinishing::TrayHasStapler() { return m_pdMain && UnitStaples(UnitOf(m_pdMain->wOutputBin)); }

bool CControlSetFinishing::TrayHasPunch() { return m_pdMain && UnitPunches(UnitOf(m_pdMain->wOutputBin)); }

bool CControlSetFinishing::IsSeparationAtTray() {
  if (!m_pdMain) return false;
  const INT nTray = m_pdMain->wOutputBin;
  const bool bOffset = UnitOffsets(UnitOf(nTray));
  // The offset mark is raised here but not lowered, while the rotate mark is written either way.
  // HideSeparationGroup lowers both, so a fresh evaluation starts with it, as
  // RefreshFinishingGroups does.
  if (bOffset) m_bOffsetOffered = 1;
  if (RotatePassesAt(nTray)) {
    m_bRotateOffered = 1;
    return true;
  }
  m_bRotateOffered = 0;
  return bOffset;
}

bool CControlSetFinishing::RecheckSeparationAtTray() {
  if (!m_pdMain) return false;
  tabrules::InstalledOptions o;
  ScanInstalledOptions(&o);
  // With a tray selected, that tray alone decides. With tray 0 the installed trays are searched
  // instead, offset and rotate each on their own, so the two may come from different trays.
  if (m_pdMain->wOutputBin != 0) {
    m_bSeparationAtTray = IsSeparationAtTray();
    return m_bSeparationAtTray != 0;
  }
  bool bOffset = false, bRotate = false;
  for (INT i = 0; i < m_nTrays; ++i) {
    if (!TrayInstalled(i) || !UnitOf(i)) continue;
    if (UnitOffsets(UnitOf(i))) {
      m_bOffsetOffered = 1;
      bOffset = true;
      break;
    }
    m_bOffsetOffered = 0;
  }
  for (INT i = 0; i < m_nTrays; ++i) {
    if (!TrayInstalled(i)) continue;
    // This part runs only while the settings hold tray 0, so putting 0 back after the test
    // restores what was there. The tray has to be set because RotatePassesAt leaves that to its
    // caller.
    m_pdMain->wOutputBin = static_cast<WORD>(i);
    const bool bPass = RotatePassesAt(i);
    m_pdMain->wOutputBin = 0;
    m_bRotateOffered = bPass ? 1 : 0;
    if (bPass) {
      bRotate = true;
      break;
    }
  }
  m_bSeparationAtTray = bOffset || bRotate;
  return m_bSeparationAtTray != 0;
}

// ---- Refreshes ------------------------------------------------------------------------------

bool CControlSetFinishing::PunchRefusedByModel() {
  const INT dc = m_nDeviceClass, f = m_nModelFamily;
  const bool bModel = (dc == 2 && (f == 94 || f == 95)) ||
                      (dc == 3 && (f == 34 || f == 51 || f == 52 || (f >= 61 && f <= 65)));
  if (!bModel) return false;
  // The settings are read without a null check, so the caller has to make sure they exist.
  // ScanFinishingTraysForCommand returns early when they do not.
  const WORD e = m_pdMain->wFeedingEdge;
  // Paper code 11 refuses punching while the feed edge is on with edge code 0 or 1, the code being
  // the low byte. With the edge off, or with code 2, the decision passes to the media test below.
  if (DestPaperCode() == 11 && (e & kEdgeOn) && LOBYTE(e) <= 1) return true;
  const ModelDataRecord* pMedia = m_pPrinterData ? m_pPrinterData->GetCurrentMediaTypeRecord() : nullptr;
  return (m_wFinisherOption == 1136 || m_wFinisherOption == 1060) && pMedia && ReadMDField<WORD>(pMedia, offsetof(MDMediaTypeRecord, wValueId)) == 260 &&
         m_bModelGroupA;
}

// Works out what the model offers before any tray is judged. For a tray other than 0 it stops
// there; for tray 0 it goes on to the full search, which picks a tray for each kind of finishing.
void CControlSetFinishing::ScanFinishingTrays(INT nTray) {
  if (!m_pdMain) return;
  // 1, 2.
  HideFinishingGroups();
  m_bStapleOffered = AnyTrayHasStapler();
  m_bPunchOffered = ModelHasPunch();
  m_bSeparationOffered = IsSeparationOffered();
  // 3.
  if (nTray != 0) return;
  ScanFinishingTraysForCommand(-1, 0);
}

// The shared body of the two scans; nTray -1 marks the full scan.
void CControlSetFinishing::ScanFinishingTraysForCommand(INT nTray, UINT nCtrlId) {
  if (!m_pdMain) return;
  const bool bFull = nTray < 0;
  // A command that already names a tray needs no search, so the search runs for the full scan and
  // for tray 0 only.
  if (!bFull && nTray != 0) return;
  PDMAIN& m = *m_pdMain;
  const bool bBooklet = BookletOn();
  auto candidate = [&](INT i) { return TrayInstalled(i) && m_pFinishers && UnitOf(i); };
  // 4. The saddle tray.
  if (!bBooklet) {
    for (INT i = 0; i < m_nTrays; ++i) {
      if (!candidate(i) || !UnitSaddle(UnitOf(i))) continue;
      // Without extended finishing the first tray with a saddle unit is taken untested. With it,
      // each must also pass the staple test and a later one replaces an earlier one, until string
      // id 649 ends the search. If trays 2 and 4 both pass and neither has that id, 4 is kept; if
      // tray 2 has it, 2 is kept.
      if (!m_bExtendedFinishing) {
        m_nSaddleTray = i;
        break;
      }
      if (StapleAvailableAt(i, false)) {
        m_nSaddleTray = i;
        if (ReadMDField<WORD>(TrayRecord(i), offsetof(MDOutputBinRecord, wStringId)) == 649) break;
      }
    }
  }
  // 5. The staple tray.
  bool bStaplePossible = false;
  // Tells a tray of the right kind apart from stapling being possible there. Outside a booklet the
  // first stapling tray ends the search even when the test on it says no, and the second search
  // below must not run then.
  bool bFound = false;
  for (INT i = 0; i < m_nTrays; ++i) {
    if (!candidate(i)) continue;
    const BYTE* u = UnitOf(i);
    if (UnitStaples(u) && !bBooklet) {
      m_nStapleTray = i;
      bStaplePossible = StapleAvailableAt(i, false);
      bFound = true;
      break;
    }
    if (UnitSaddle(u) && bBooklet && !m_bExtendedFinishing) {
      m_nStapleTray = i;
      // For a booklet the tested tray stays in the settings, whereas the plain staple test above
      // puts 0 back.
      bStaplePossible = StapleAvailableAt(i, true);
      bFound = true;
      break;
    }
    if (UnitSaddle(u) && bBooklet) {
      if (StapleAvailableAt(i, true)) {
        m_nStapleTray = i;
        bStaplePossible = true;
        bFound = true;
        if (ReadMDField<WORD>(TrayRecord(i), offsetof(MDOutputBinRecord, wStringId)) == 649) break;
      } else {
        bStaplePossible = false;
      }
      continue;
    }
    bStaplePossible = false;
    m_nStapleTray = 0;
  }
  // Outside a booklet a stapling tray would have been found above, so this search can only yield
  // one for a booklet with no usable saddle tray. The booklet then falls back to the first tray
  // with a plain stapler.
  if (!bFound) {
    for (INT i = 0; i < m_nTrays; ++i) {
      if (!candidate(i)) continue;
      if (UnitStaples(UnitOf(i))) {
        m_nStapleTray = i;
        bStaplePossible = StapleAvailableAt(i, bBooklet);
        break;
      }
      m_nStapleTray = 0;
    }
  }
  m_bStapleAtTray = bStaplePossible;
  // 6. The punch tray.
  const WORD wTrayBefore = m.wOutputBin;
  bool bPunchPossible = false;
  for (INT i = 0; i < m_nTrays; ++i) {
    if (!candidate(i)) continue;
    if (UnitPunches(UnitOf(i))) {
      m_nPunchTray = i;
      bPunchPossible = PunchAvailableAt(i);
      // The model's refusal is applied in the full scan alone. A scan started by a command takes
      // the tray's answer as it is.
      if (bFull && PunchRefusedByModel()) bPunchPossible = false;
      break;
    }
    m_nPunchTray = 0;
  }
  // PunchAvailableAt leaves 0 in the settings, so the tray held before the punch search is put
  // back here. Without this a tray chosen for a booklet in step 5 would be lost.
  m.wOutputBin = wTrayBefore;
  // If the staple tray can punch too, it is preferred, so that one tray does both. With tray 1
  // punching only and tray 3 stapling and punching, the loop stops at 1 and this line moves the
  // choice to 3.
  if (UnitPunches(UnitOf(m_nStapleTray))) m_nPunchTray = m_nStapleTray;
  m_bPunchAtTray = bPunchPossible;
  if (!bPunchPossible) {
    m.Punch.wPunch &= static_cast<WORD>(~kPunchOn);
    if (nCtrlId != 1017) UpdatePunchRadios();
  }
  // 7. The offset tray.
  tabrules::InstalledOptions o;
  ScanInstalledOptions(&o);
  bool bOffset = false;
  for (INT i = 0; i < m_nTrays; ++i) {
    if (!candidate(i)) continue;
    if (UnitOffsets(UnitOf(i))) {
      m_bOffsetOffered = 1;
      m_nOffsetTray = i;
      bOffset = true;
      break;
    }
    m_bOffsetOffered = 0;
    m_nOffsetTray = 0;
  }
  // 8. The rotate tray.
  const WORD wBeforeRotate = m.wOutputBin;
  bool bRotate = false;
  for (INT i = 0; i < m_nTrays; ++i) {
    if (!TrayInstalled(i)) continue;
    // RotatePassesAt expects the tray in the settings, so each candidate is put there first. A
    // tray needs no unit to rotate, which is why this loop asks for installed trays and not for
    // candidates.
    m.wOutputBin = static_cast<WORD>(i);
    if (RotatePassesAt(i)) {
      m_bRotateOffered = 1;
      m_nRotateTray = i;
      m.wOutputBin = 0;
      bRotate = true;
      break;
    }
    m_bRotateOffered = 0;
    m_nRotateTray = 0;
    // UpdateSeparationGroup can reach RecheckSeparationAtTray, which judges the tray in the
    // settings. The call therefore comes before the tray is set back to 0.
    UpdateSeparationGroup();
    m.wOutputBin = 0;
  }
  // A tray that can rotate leaves 0 in the settings, so nothing is preselected. Otherwise the
  // former tray returns, except for a booklet, where step 10 sets the staple tray if stapling is
  // possible and the booklet mode is 0.
  if (!bRotate && !bBooklet) m.wOutputBin = wBeforeRotate;
  // 9.
  m_bSeparationAtTray = bOffset || bRotate;
  // 10. Booklet stapling.
  CPanelDlg* pPanel = Panel();
  auto* pList = pPanel ? pPanel->GetSettingsList() : nullptr;
  // A booklet of mode 0 with a usable tray is switched to saddle stapling, and its tray becomes
  // the selected one. The reverse case below turns a saddle staple left over from a booklet into a
  // corner staple, so that the saddle code does not outlive the booklet.
  if (bStaplePossible && m_nStapleTray > 0 && bBooklet && BookletMode() == 0) {
    m.wOutputBin = static_cast<WORD>(m_nStapleTray);
    m.Staple.wStaple |= kStapleOn;
    SetStapleCode(kStapleSaddle);
    UpdateFeedEdge();
    if (pList) pList->UpdateStaple(1, nullptr);
  } else if (bStaplePossible && m_nStapleTray > 0 && !bBooklet && StapleOn() && StapleCode() == kStapleSaddle) {
    SetStapleCode(kStapleCorner);
  }
  // 11.
  if (m.wOutputBin != 0) {
    // ApplyOutputTray works from m_nTrayIndex and not from the settings, so the index has to
    // follow the tray before it is called.
    m_nTrayIndex = m.wOutputBin;
    if (pList && nCtrlId != 1017) pList->UpdateDestination(m.wOutputBin, nullptr);
    ScanFinisherOptions();
    if (bFull)
      RefreshFinishingGroups();
    else
      RefreshTrayGroups(nCtrlId);
    ApplyOutputTray();
  }
  // 12 to 14.
  ShowGroupsForTray(true);
  // 15.
  if (bFull) PlaceGroups();
  // 16.
  if (!bOffset && !bRotate) {
    // ShowGroupsForTray may write this flag itself, so the lock is set after it. The radios read
    // the flag and are refreshed once it has its final value.
    m_bSortDisabled = 1;
    if (nCtrlId != 1017) UpdateSeparationRadios();
    if (m_bRotateOffered) UpdateRotateUsable();
  }
}

void CControlSetFinishing::RefreshFinishingGroups() {
  if (!m_pdMain) return;
  // Hiding comes first because it also clears the offset and rotate marks, which
  // IsSeparationAtTray then raises for the current tray. The offered flags must be ready before
  // ApplyTrayUnit, whose switch-offs skip a group that is not offered.
  HideFinishingGroups();
  m_bStapleOffered = AnyTrayHasStapler();
  m_bPunchOffered = ModelHasPunch();
  m_bSeparationOffered = IsSeparationOffered();
  m_bStapleAtTray = TrayHasStapler();
  m_bPunchAtTray = TrayHasPunch();
  m_bSeparationAtTray = IsSeparationAtTray();
  ApplyTrayUnit();
  // 4.
  ApplyFoldGate(false);
  // 5, 6.
  RefreshTrayGroups(0);
  // 7.
  PlaceGroups();
}

void CControlSetFinishing::PlaceGroups() {
  // Counts which of separation, stapling and feed edge are missing. With all three gone the punch
  // group moves up to the place of the edge title. With separation and stapling gone but the edge
  // present the count is 2, so just the dividing line is hidden.
  const INT nMissing = (!m_bSeparationOffered ? 1 : 0) + (!m_bStapleOffered ? 1 : 0) + (!HasEdgeUnit() ? 1 : 0);
  if (nMissing == 3) PlacePunchGroup(kEdgeGroupTitle);
  if (nMissing >= 2) HideDlgItem(GetPageWindow(), kGroupLine);
}

void CControlSetFinishing::ShowGroupsForTray(bool bUpdateSeparation) {
  // Each group has two flags: offered decides whether it is on the page, and at-tray whether it
  // can be used. Both must be worked out before this call.
  if (m_bStapleOffered) {
    ShowStapleGroup();
    if (m_bStapleAtTray) EnableStapleGroup();
    else DisableStapleGroup();
  } else {
    // A group the model does not offer (here and for punching and
    // separation below) is cleared and hidden, not switched off: what
    // switched it off for the settings before goes with them, as on a page
    // that never had those settings.
    ClearStaple();
    m_bStapleDisabled = 0;
  }
  if (m_bPunchOffered) {
    ShowPunchGroup();
    if (m_bPunchAtTray) EnablePunchGroup();
    else DisablePunchGroup();
  } else {
    ClearPunch();
    m_bPunchDisabled = 0;
  }
  if (m_bSeparationOffered) {
    ShowSeparationGroup();
    // The update can end in RecheckSeparationAtTray, which rewrites m_bSeparationAtTray. It has to
    // run before the test on the next line.
    if (bUpdateSeparation) UpdateSeparationGroup();
    if (m_bSeparationAtTray) EnableSeparationGroup();
    else DisableSeparationGroup();
  } else {
    HideSeparationGroup();
    m_bSortDisabled = 0;
    // Offset and rotate go, and with them the choice a scan of the trays
    // took from them before: nothing is chosen, as on a page that never had
    // them.
    m_bSeparationChosen = 0;
    if (m_pdMain) m_pdMain->dwFlags &= ~(kSeparationShown | kOffsetSeparation | kRotateSeparation);
  }
}

void CControlSetFinishing::RefreshTrayGroups(UINT nCtrlId) {
  if (!m_pdMain) return;
  // Control id 0 means the caller has just worked out the at-tray flags, as RefreshFinishingGroups
  // does, so they are only shown. Any other id first derives them again from the tray in the
  // settings.
  if (nCtrlId != 0) {
    m_bStapleAtTray = TrayHasStapler();
    m_bPunchAtTray = TrayHasPunch();
    m_bSeparationAtTray = IsSeparationAtTray();
    ApplyTrayUnit();
    ApplyFoldGate(true);
  }
  ShowGroupsForTray(false);
}

void CControlSetFinishing::ApplyOutputTray() {
  if (!m_pdMain || !m_pPrinterSetup) return;
  PDMAIN& m = *m_pdMain;
  const INT nTray = m_nTrayIndex;
  // 1. Face-up delivery.
  auto faceUp = [&](bool b) { m.dwFlags = b ? (m.dwFlags | kFaceUp) : (m.dwFlags & ~kFaceUp); };
  // For a tray with a unit, the unit's direction decides on face-up delivery; otherwise the tray's
  // own attribute does. The value 2 means face up in both. If the unit cannot be found the flag is
  // cleared.
  if (TrayHasUnit(nTray)) faceUp(m_pFinishers && UnitField<WORD>(UnitOf(nTray), offsetof(MDFinisherRecord, wDirection)) == 2);
  else faceUp(TrayAttribute(nTray) == 2);
  // 2, 3.
  tabrules::InstalledOptions o;
  ScanInstalledOptions(&o);
  const bool bMain = TrayRecord(nTray) && TrayType(nTray) == 0 && TrayAttribute(nTray) == 0;
  m.dwFlags = bMain ? (m.dwFlags | kMainTray) : (m.dwFlags & ~kMainTray);
  // 4.
  if (TrayHasUnit(nTray)) {
    ApplyTrayUnit();
  } else {
    // A tray without a unit can still rotate if the printer has somewhere to hold the pages: one
    // of two option bits, option bit 2 together with enough installed memory, or a model that
    // needs buffering anyway. The model must also support rotation and the tray must pass the
    // rule.
    const DWORD opt = m_pPrinterSetup->dwOptionFlags;
    const bool bStorage = (opt & (1u << 1)) || (opt & (1u << 21)) ||
                          ((opt & (1u << 2)) && m_pPrinterSetup->dwInstalledMemory >= Header().RotateSeparationMemory()) ||
                          buffering::ModelNeedsBuffering(m_pModelHeader);
    m_bRotateOffered = HeaderHas(model_header::kRotateSeparation) && bStorage &&
                       PassesRotateTrayRule(TrayType(m.wOutputBin), TrayAttribute(m.wOutputBin), o.bOption6817);
    DisableStapleGroup();
    // The lock is set before UpdateSeparationGroup, which has the last word and lifts it if a
    // separation is offered and nothing else stands against it.
    m_bSortDisabled = 1;
    if (m_bRotateOffered) UpdateRotateUsable();
    UpdateSeparationGroup();
  }
  // 5.
  if (CPanelDlg* pPanel = Panel()) {
    if (auto* pList = pPanel->GetSettingsList()) {
      if (HeaderHas(model_header::kMainTrayDelivery) || (m.dwFlags & kMainTray))
        pList->UpdateRow6141(true, nullptr);
      else
        pList->UpdateCollate((m.dwFlags & kCollate) != 0, (m.dwFlags & (1u << 3)) != 0, nullptr);
    }
  }
  // 6.
  UpdateSeparationRadios();
  UpdatePunchRadios();
  RepaintAll();
}

void CControlSetFinishing::ApplyTrayUnit() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  // 1, 2.
  m_nTrayIndex = m.wOutputBin;
  // Index 0 reads the first unit record here, so a tray without a unit is still given that
  // record's capabilities below. The face-up choice asks TrayHasUnit instead and does not use that
  // record for such a tray.
  const BYTE* u = UnitOfAnyIndex(m_nTrayIndex);
  if (TrayHasUnit(m_nTrayIndex)) {
    m.dwFlags = (u && UnitField<WORD>(u, offsetof(MDFinisherRecord, wDirection)) == 2) ? (m.dwFlags | kFaceUp) : (m.dwFlags & ~kFaceUp);
  } else {
    m.dwFlags = TrayAttribute(m_nTrayIndex) == 2 ? (m.dwFlags | kFaceUp) : (m.dwFlags & ~kFaceUp);
  }
  // 3.
  if (HeaderHas(model_header::kModelClassByTray)) m_wModelClass = ClassForTrayType(TrayType(m_nTrayIndex));
  // Without a unit record the method ends here. The face-up flag and the model class have been
  // updated by then, but the groups keep their state.
  if (!u) return;
  // 4.
  const bool s = UnitStaples(u), o = UnitOffsets(u), p = UnitPunches(u);
  auto stapleOff = [&]() {
    if (!m_bStapleOffered) return;
    m.Staple.wStaple &= static_cast<WORD>(~kStapleOn);
    DisableStapleList();
    Repaint(kPicStaple);
  };
  auto stapleOn = [&]() {
    Repaint(kPicStaple);
    FillStapleList();
    UpdateStapleState();
  };
  auto punchOff = [&]() {
    if (!m_bPunchOffered) return;
    m.Punch.wPunch &= static_cast<WORD>(~kPunchOn);
    DisablePunchPositionButton();
    UpdatePunchRadios();
  };
  auto punchOn = [&]() {
    UpdatePunchRadios();
    EnablePunchGroup();
    UpdatePunchAllowed();
  };
  auto offsetOff = [&]() {
    if (!m_bSeparationOffered) return;
    m.dwFlags &= ~kOffsetSeparation;
    UpdateSeparationRadios();
  };
  auto separationOn = [&]() {
    m_bSortDisabled = 0;
    EnableDlgItem(GetPageWindow(), kSeparationTitle);
    EnableDlgItem(GetPageWindow(), kSeparationFrame);
    UpdateSeparationRadios();
  };
  // Stays true when a case has acted on the groups. The cases that leave everything alone clear
  // it, and the rotate check at the end is then skipped.
  bool bRan = true;
  if (!s && o && !p) {
    stapleOff();
    punchOff();
    separationOn();
  } else if (!s && !o && !p) {
    // Family 32 keeps its settings on a tray that can do none of the three. On other models such a
    // tray switches all of them off.
    if (m_nModelFamily != 32) {
      punchOff();
      stapleOff();
      offsetOff();
    } else {
      bRan = false;
    }
  } else if (!s && !o && p) {
    stapleOff();
    punchOn();
    offsetOff();
  } else if (s && !o && !p) {
    stapleOn();
    punchOff();
    offsetOff();
  } else if (s && !o && p) {
    offsetOff();
    stapleOn();
    punchOn();
  } else if (s && o && !p) {
    punchOff();
    stapleOn();
    RefreshSeparationAfterStaple();
    separationOn();
  } else if (s && o && p) {
    // A tray that can do all three refreshes its groups only while no fold is chosen in the two
    // fold fields. With a fold on, the groups are left as the fold has set them.
    if (!(m.Fold.dwFold & 3u) && !(m.dwFold2 & 2u)) {
      stapleOn();
      punchOn();
      separationOn();
    } else {
      bRan = false;
    }
  } else {
    bRan = false;
  }
  if (bRan && m_bRotateOffered) UpdateRotateUsable();
}

// ---- Switch-offs -------------------------------------------------------------------------

void CControlSetFinishing::HideFinishingGroups() {
  HideSeparationGroup();
  // Cleared along with the group because IsCollationForced counts a staple only while the group is
  // shown.
  m_bStapleShown = 0;
  HideStapleGroup();
  HidePunchGroup();
}

bool CControlSetFinishing::DisableAllFinishing() {
  HWND h = GetPageWindow();
  m_bRestoreEnabled = 0;
  DisableStapleList();
  m_bStapleDisabled = 1;
  DisableDlgItem(h, kPunchSettings);
  m_bPunchDisabled = 1;
  // Must be set before UpdateSeparationRadios below, which greys the separation radios on the
  // strength of this flag.
  m_bSortDisabled = 1;
  for (INT id : {kEdgeListLabel, kEdgeCheck, kEdgeList, kShiftButton, kStapleCheck, kDefaultButton})
    DisableDlgItem(h, id);
  UpdatePunchRadios();
  UpdateSeparationRadios();
  RepaintAll();
  return true;
}

void CControlSetFinishing::DisableFinishingNoTables() {
  m_bHasOutputBins = 0;
  DisableAllFinishing();
}

bool CControlSetFinishing::DisableStapleAndPunch() {
  HWND h = GetPageWindow();
  m_bRestoreEnabled = 0;
  DisableStapleList();
  m_bStapleDisabled = 1;
  DisableDlgItem(h, kPunchSettings);
  m_bPunchDisabled = 1;
  // Unlike DisableAllFinishing, which merely greys the edge controls, this takes the edge out of
  // the settings when the model has the unit. Separation is not locked here.
  DisableFeedEdge();
  // DisableFeedEdge may enable the shift button again, so the button is switched off after that
  // call. In the other order it could stay usable.
  DisableDlgItem(h, kShiftButton);
  DisableDlgItem(h, kStapleCheck);
  UpdatePunchRadios();
  RepaintAll();
  return true;
}

// ---- Job separation --------------------------------------------------------------------

bool CControlSetFinishing::RotateRestricted() const {
  // The multi-finisher mark comes from ScanFinisherOptions, so the answer holds for the options as
  // last scanned.
  return m_nDeviceClass == 2 && (m_nModelFamily == 20 || m_nModelFamily == 32) && m_bMultiFinisher;
}

void CControlSetFinishing::ShowSeparationGroup() {
  HWND h = GetPageWindow();
  if (m_pdMain) m_pdMain->dwFlags |= kSeparationShown;
  for (INT id : {kSeparationTitle, kSeparationFrame, kPicNoSeparation, kSeparationState, kNoSeparationRadio})
    ShowDlgItem(h, id);
  if (m_bHasOffsetControl) {
    ShowDlgItem(h, kPicOffset);
    ShowDlgItem(h, kOffsetRadio);
  }
  if (m_bHasRotateControl) {
    ShowDlgItem(h, kPicRotate);
    ShowDlgItem(h, kRotateRadio);
  }
  // Both has-control marks must have been set by IsSeparationOffered, otherwise neither picture
  // nor radio would be shown above.
  if (m_bHasRotateControl && !m_bHasOffsetControl) {
    // Rotate takes the offset's place.
    auto alignLeft = [&](INT nCtrl, INT nAnchor) {
      RECT rc{}, ra{};
      HWND hc = GetDlgItem(h, nCtrl), ha = GetDlgItem(h, nAnchor);
      if (!hc || !ha) return;
      GetWindowRect(hc, &rc);
      GetWindowRect(ha, &ra);
      // The shift is the difference of the left edges in screen coordinates: with the offset radio
      // at 120 and the rotate radio at 200 it is -80. Once aligned the difference is 0, so showing
      // the group again does not move the controls further.
      if (rc.left != ra.left) MoveDlgItem(h, nCtrl, ra.left - rc.left, 0);
    };
    alignLeft(kRotateRadio, kOffsetRadio);
    alignLeft(kPicRotate, kPicOffset);
    Repaint(kPicRotate);
  }
  m_bSeparationHidden = 0;
}

void CControlSetFinishing::HideSeparationGroup() {
  HWND h = GetPageWindow();
  // The two marks say what the trays can do and must be worked out again before the group is used.
  // The marks for which controls exist stay as they are. The three radios are not in the list
  // below, because UpdateSeparationRadios shows and hides them.
  m_bOffsetOffered = m_bRotateOffered = 0;
  for (INT id : {kSeparationTitle, kSeparationFrame, kPicNoSeparation, kPicOffset, kPicRotate, kSeparationState})
    HideDlgItem(h, id);
  m_bSeparationHidden = 1;
}

void CControlSetFinishing::EnableSeparationGroup() {
  HWND h = GetPageWindow();
  EnableDlgItem(h, kSeparationTitle);
  EnableDlgItem(h, kSeparationFrame);
  m_bSortDisabled = 0;
  // The choice is read from the settings and not kept apart from them, so a restored offset or
  // rotate bit is picked up here. The lock must be lifted before the refreshes, since the radios
  // are drawn from it.
  m_bSeparationChosen = m_pdMain && (m_pdMain->dwFlags & (kOffsetSeparation | kRotateSeparation));
  if (m_bSeparationChosen) {
    RefreshSeparationChosen();
    LockForRotate();
  } else {
    RefreshSeparationNone();
  }
}

void CControlSetFinishing::DisableSeparationGroup() {
  if (m_pdMain) m_pdMain->dwFlags &= ~(kOffsetSeparation | kRotateSeparation);
  m_bSortDisabled = 1;
  m_bSeparationChosen = 0;
  RefreshSeparationNone();
}

void CControlSetFinishing::RefreshSeparationChosen() {
  // On a restricted model the rotate bit is dropped before the radios are drawn, so they cannot
  // show a rotation the finisher does not allow.
  if (RotateRestricted() && m_pdMain) {
    m_pdMain->dwFlags &= ~kRotateSeparation;
    m_bRotateUsable = 0;
  }
  UpdateSeparationRadios();
  RepaintSeparationPictures();
}

void CControlSetFinishing::RefreshSeparationNone() {
  if (m_pdMain) m_pdMain->dwFlags &= ~(kOffsetSeparation | kRotateSeparation);
  UpdateSeparationRadios();
  RepaintSeparationPictures();
}

void CControlSetFinishing::UpdateRotateUsable() {
  // Losing usability also removes the rotation from the settings, so that the job does not ask for
  // something the page has switched off.
  m_bRotateUsable = IsRotateCollateAvailable() && !RotateRestricted();
  if (!m_bRotateUsable && m_pdMain) m_pdMain->dwFlags &= ~kRotateSeparation;
}

void CControlSetFinishing::UpdateRotateOffered() {
  RecheckSeparationAtTray();
  // The recheck above writes m_bRotateOffered afresh, so the ban on rotation together with
  // inserted tabs has to follow it. In the other order the recheck would undo it.
  if (m_pdMain && m_pdMain->TabPrintSettings.bTabInsert) m_bRotateOffered = 0;
  if (RotateRestricted()) {
    if (m_pdMain) m_pdMain->dwFlags &= ~kRotateSeparation;
    m_bRotateUsable = 0;
  } else if (m_bRotateOffered && IsRotateCollateAvailable()) {
    m_bRotateUsable = 1;
  }
}

void CControlSetFinishing::LockForRotate() {
  // This only sets the two locks. When rotation is switched off, lifting them is left to the code
  // that enables the staple and punch groups.
  if (m_pdMain && (m_pdMain->dwFlags & kRotateSeparation)) m_bPunchDisabled = m_bStapleDisabled = 1;
}

void CControlSetFinishing::UpdateSeparationGroup() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  HWND h = GetPageWindow();
  // 1, 2.
  if (!IsRotateCollateAvailable()) m.dwFlags &= ~kRotateSeparation;
  m_bSeparationChosen = (m.dwFlags & (kOffsetSeparation | kRotateSeparation)) != 0;
  const bool bOffered = m_bOffsetOffered || m_bRotateOffered;
  const bool bFolds = (m.Fold.dwFold & 3u) || (m.dwFold2 & 2u);
  const bool bEdgeOn = (m.wFeedingEdge & kEdgeOn) != 0;
  // 3.
  const bool bCapability = m_pPrinterData && m_pPrinterData->CheckModelCapability();
  auto unlock = [&]() {
    m_bSortDisabled = 0;
    EnableDlgItem(h, kSeparationTitle);
    EnableDlgItem(h, kSeparationFrame);
    UpdateRotateOffered();
  };
  // Separation opens only if a tray offers it and no staple is on. A model with a feed edge must
  // in addition have the capability, or have no fold chosen and either the edge off or bit 2 of
  // dwFold2 set. So with the edge on, no capability and that bit clear, the group stays locked.
  if (bOffered && !StapleOn() &&
      (!HasEdgeUnit() || bCapability || ((!bEdgeOn || (m.dwFold2 & 4u)) && !bFolds)))
    unlock();
  else
    m_bSortDisabled = 1;
  // 4.
  if (StapleOn() || (HasEdgeUnit() && (bEdgeOn || bFolds))) {
    UpdateSeparationRadios();
    RepaintSeparationPictures();
    return;
  }
  if (!m_bSeparationChosen && !bOffered) {
    RefreshSeparationNone();
  } else if (m_bSeparationChosen) {
    RefreshSeparationChosen();
    LockForRotate();
  } else {
    unlock();
    RefreshSeparationNone();
  }
}

void CControlSetFinishing::UpdateSeparationRadios() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  if (!m_bSeparationOffered) {
    for (INT id : {kNoSeparationRadio, kOffsetRadio, kRotateRadio}) HideDlgItem(h, id);
    return;
  }
  ShowDlgItem(h, kNoSeparationRadio);
  if (m_bHasOffsetControl) ShowDlgItem(h, kOffsetRadio);
  else HideDlgItem(h, kOffsetRadio);
  if (m_bHasRotateControl) ShowDlgItem(h, kRotateRadio);
  else HideDlgItem(h, kRotateRadio);
  const DWORD f = m_pdMain->dwFlags;
  const bool bWrite = m_pPrinterData && m_pPrinterData->HasWritePermission();
  auto check = [&](INT nChecked, UINT nText) {
    // All three radios are written on each call, so exactly the chosen one ends up checked.
    for (INT id : {kNoSeparationRadio, kOffsetRadio, kRotateRadio})
      CheckDlgButton(h, id, id == nChecked ? BST_CHECKED : BST_UNCHECKED);
    SetItemTextWrapped(kSeparationState, nText);
  };
  auto disableAll = [&]() {
    DisableDlgItem(h, kNoSeparationRadio);
    if (m_bHasOffsetControl) DisableDlgItem(h, kOffsetRadio);
    if (m_bHasRotateControl) DisableDlgItem(h, kRotateRadio);
  };
  // A bit in the settings is not enough. The tray must offer the separation and the page must have
  // its control, otherwise the radio for no separation is shown as checked.
  const bool bOffsetChosen = m_bOffsetOffered && m_bHasOffsetControl && (f & kOffsetSeparation);
  const bool bRotateChosen = m_bRotateOffered && m_bHasRotateControl && (f & kRotateSeparation);
  if (bWrite) {
    // While locked, the radios are greyed and the method returns before the marks and the text are
    // written, so both keep what they last showed.
    if (m_bSortDisabled) {
      disableAll();
      return;
    }
    EnableDlgItem(h, kNoSeparationRadio);
    if (m_bOffsetOffered) EnableDlgItem(h, kOffsetRadio);
    else DisableDlgItem(h, kOffsetRadio);
    if (m_bRotateOffered && m_bRotateUsable) EnableDlgItem(h, kRotateRadio);
    else DisableDlgItem(h, kRotateRadio);
  } else {
    // Without write permission the radios are greyed but the current choice is still shown. Only a
    // page with neither control and no choice is left with empty radios and no text.
    disableAll();
    if (!bOffsetChosen && !bRotateChosen && !m_bHasOffsetControl && !m_bHasRotateControl) {
      for (INT id : {kNoSeparationRadio, kOffsetRadio, kRotateRadio}) CheckDlgButton(h, id, BST_UNCHECKED);
      SetItemTextWrapped(kSeparationState, 0);
      return;
    }
  }
  // Offset is tested first, so it is the one shown if both bits are set.
  if (bOffsetChosen) check(kOffsetRadio, 6332);
  else if (bRotateChosen) check(kRotateRadio, 6333);
  else check(kNoSeparationRadio, 562);
}

void CControlSetFinishing::OnSeparationChanged() {
  if (!m_bInitialized || !GetPageWindow() || !m_pdMain || !m_pModelHeader) return;
  PDMAIN& m = *m_pdMain;
  CPanelDlg* pPanel = Panel();
  auto* pList = pPanel ? pPanel->GetSettingsList() : nullptr;
  // 1, 2.
  if (m_bSeparationChosen) {
    // Runs while no tray is chosen or no rotate tray is known. The separation proposes its own
    // tray, but a tray already chosen takes precedence. With index 0 and offset tray 3, both the
    // settings and the index become 3; with index 2 and no rotate tray, the settings go back to 2.
    if (m_nTrayIndex == 0 || m_nRotateTray == 0) {
      if (m.dwFlags & kRotateSeparation) {
        m.wOutputBin = static_cast<WORD>(m_nRotateTray);
        m_bPunchDisabled = m_bStapleDisabled = 1;
      } else if (m.dwFlags & kOffsetSeparation) {
        m.wOutputBin = static_cast<WORD>(m_nOffsetTray);
      }
      if (m_nTrayIndex != 0) m.wOutputBin = static_cast<WORD>(m_nTrayIndex);
      else m_nTrayIndex = m.wOutputBin;
      if (pList) pList->UpdateDestination(m.wOutputBin, nullptr);
      if (pPanel) pPanel->UpdateDestination3D(m.wOutputBin);
    }
    RefreshSeparationChosen();
    LockForRotate();
  } else {
    RefreshSeparationNone();
  }
  // 3.
  ApplyOutputTray();
  UpdateFeedEdge();
  RefreshBiFold();
  RefreshTriFold();
  RefreshZFold();
  RefreshFold9162();
  UpdateSeparationRadios();
  UpdatePunchRadios();
  RepaintAll();
  // 4.
  if (!m_bSeparationChosen && m_nTrayIndex == 0) ScanFinishingTrays(0);
  // 5.
  if (pList) {
    // A chosen separation shows collation as on whatever the collate bit says, because sets can be
    // told apart only when they are delivered one by one.
    if (m_bSeparationChosen) pList->UpdateCollate(true, false, nullptr);
    else pList->UpdateCollate((m.dwFlags & kCollate) != 0, (m.dwFlags & (1u << 3)) != 0, nullptr);
  }
}

bool CControlSetFinishing::IsCollationForced() {
  m_bCollateForced = 0;
  if (!m_pdMain || !m_pPrinterSetup) return false;
  const PDMAIN& m = *m_pdMain;
  const DWORD storage = m.dwJobRetention;
  const bool bStorageOn = (storage & (1u << 20)) != 0;
  // The low 20 bits hold the kind and bit 20 says whether storage is on. The value 0x100003 is
  // therefore kind 3 with storage on, and 0x3 is the same kind with it off.
  const DWORD kind = storage & 0xFFFFF;
  // Any single condition here is enough, and the storage rules further down are then not
  // consulted. A staple counts only while its group is shown, and a separation only while the tray
  // offers it, so a leftover bit alone does not force collation.
  const bool bForced =
      CheckBufferingReq(m_pModelHeader, m_pdMain, m_pPrinterSetup) ||
      (StapleOn() && !HeaderHas(model_header::kStapleKeepsCollation) && m_bStapleShown) ||
      ((m.dwFlags & kOffsetSeparation) && m_bOffsetOffered) || ((m.dwFlags & kRotateSeparation) && m_bRotateOffered) ||
      m.bPreview != 0 ||
      (!HeaderHas(model_header::kMainTrayDelivery) && m_pDevMode && m_pDevMode->dmMediaType == 2 && (m.Interleave.dwFlags & 1u)) ||
      (HeaderHas(model_header::kMemoryStorage) && (m_pPrinterSetup->dwOptionFlags & (1u << 2)) && bStorageOn &&
       (kind == 1 || kind == 3)) ||
      (m_bExtendedFinishing && UnitSaddle(UnitOf(m_nTrayIndex)) && TrayType(m_nTrayIndex) == 34);
  if (bForced) {
    m_bCollateForced = 1;
    return true;
  }
  // The remaining rules need disk storage on the model, and either device storage or option bit 1.
  // Without them the answer is no.
  if (!HeaderHas(model_header::kDiskStorage)) return false;
  if (!HeaderHas(model_header::kDeviceStorage) && !(m_pPrinterSetup->dwOptionFlags & (1u << 1))) return false;
  // With extended finishing, active storage forces collation unless the kind is 8 or 9. Only when
  // this does not apply can the model's exemption answer no. After that, option bit 5 lets the
  // storage state, or else bit 30 of the alternative mode, decide.
  if (m_bExtendedFinishing && bStorageOn && kind != 8 && kind != 9) m_bCollateForced = 1;
  else if (HeaderHas(model_header::kNoForcedCollation)) return false;
  else if (m_pPrinterSetup->dwOptionFlags & (1u << 5))
    m_bCollateForced = bStorageOn ? 1 : ((m.JobStorage.dwAltMode & (1u << 30)) ? 1 : 0);
  return m_bCollateForced != 0;
}

void CControlSetFinishing::ApplyForcedCollation() {
  if (!m_pdMain) return;
  // The forced mark is taken off first and set again only if a reason still holds. The collate bit
  // itself is switched on when forced but not switched off afterwards, so collation stays on when
  // the reason goes away.
  m_pdMain->dwFlags &= ~kCollateForced;
  if (IsCollationForced()) m_pdMain->dwFlags |= kCollate | kCollateForced;
}

// ---- Feed edge ---------------------------------------------------------------------------

void CControlSetFinishing::ShowFeedEdgeGroup() {
  // A model without the feed edge keeps the group hidden.
  if (!HasEdgeUnit()) return;
  HWND h = GetPageWindow();
  m_bEdgeGroupShown = 1;
  for (INT id : {kEdgeGroupTitle, kGroupLine, kEdgeCheck, kPicEdge, kEdgeListLabel, kEdgeList, kEdgeSettings})
    ShowDlgItem(h, id);
  // With the group shown the punch group's position button takes the text
  // that names the edge it punches along.
  WCHAR szPunch[260] = {};
  LoadTabString(91, szPunch, 260);
  if (h && szPunch[0]) SetDlgItemTextW(h, kPunchSettings, szPunch);
  // Models without the margin shift do not offer its button.
  if (HeaderHas(model_header::kNoGutter)) HideDlgItem(h, kShiftButton);
  else ShowDlgItem(h, kShiftButton);
  FillFeedEdgeList();
}

void CControlSetFinishing::FillFeedEdgeList() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !GetDlgItem(h, kEdgeList)) return;
  // Emptying the list also drops its selection, and filling it selects nothing. UpdateFeedEdge
  // makes the selection afterwards from the settings.
  SendDlgItemMessageW(h, kEdgeList, CB_RESETCONTENT, 0, 0);
  // The edges by the paper and the orientation state (+902 bits 10-11): a
  // paper that cannot turn offers only the edges 2 to 4.
  const bool bFirstState = ((m_pdMain->wFeedingEdge >> 10) & 3u) == 1;
  const UINT texts[] = {bFirstState ? 6343u : 6347u, bFirstState ? 6344u : 6348u, bFirstState ? 6345u : 6349u,
                        bFirstState ? 6346u : 6350u, 398u};
  for (LONG code = IsRotatablePaperSize() ? 0 : 2; code <= 4; ++code) {
    WCHAR text[260] = {};
    LoadTabString(texts[code], text, 260);
    const LRESULT i = SendDlgItemMessageW(h, kEdgeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (i < 0) return;
    // The edge code is stored with each entry because position and code can differ. For a paper
    // that cannot turn, the list starts at code 2, so its first entry, position 0, carries 2.
    SendDlgItemMessageW(h, kEdgeList, CB_SETITEMDATA, static_cast<WPARAM>(i), code);
  }
}

void CControlSetFinishing::SelectFeedEdgeCode() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  const LRESULT n = SendDlgItemMessageW(h, kEdgeList, CB_GETCOUNT, 0, 0);
  if (n <= 0) return;
  // The edge code is the low byte. The high byte holds other state, such as the orientation bits,
  // and must survive a change of the code.
  const LONG code = m_pdMain->wFeedingEdge & 0xFF;
  for (LRESULT i = 0; i < n; ++i)
    if (SendDlgItemMessageW(h, kEdgeList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == code) {
      SendDlgItemMessageW(h, kEdgeList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  // A code the list does not offer is its first entry's.
  SendDlgItemMessageW(h, kEdgeList, CB_SETCURSEL, 0, 0);
  const LRESULT first = SendDlgItemMessageW(h, kEdgeList, CB_GETITEMDATA, 0, 0);
  // The settings follow the list, so that what is shown is also what is printed. With 0x0401 in
  // the settings and a list starting at code 2, the value becomes 0x0402.
  m_pdMain->wFeedingEdge = static_cast<WORD>((m_pdMain->wFeedingEdge & 0xFF00) | (first & 0xFF));
}

void CControlSetFinishing::HideFeedEdgeGroup() {
  // A model without the feed edge can neither use nor switch it on,
  // whatever the settings say.
  if (m_pdMain) m_pdMain->wFeedingEdge &= static_cast<WORD>(~(kEdgeAvailable | kEdgeOn));
  m_bEdgeGroupShown = 0;
  CheckDlgButton(GetPageWindow(), kPanelEdgeToggle, BST_UNCHECKED);
  HideFeedEdgeControls();
}

void CControlSetFinishing::HideFeedEdgeControls() {
  HWND h = GetPageWindow();
  for (INT id : {kEdgeGroupTitle, kGroupLine, kEdgeCheck, kPicEdge, kEdgeListLabel, kEdgeList, kEdgeSettings,
                 kShiftButton})
    HideDlgItem(h, id);
  // Hiding a control does not stop its access key from working in a dialog, so the check box and
  // the button are disabled as well.
  for (INT id : {kEdgeCheck, kShiftButton}) DisableDlgItem(h, id);
}

bool CControlSetFinishing::FeedEdgeBlockedByFinishing() const {
  const bool bFoldUnit = HeaderHas(model_header::kBiFoldUnit) || HeaderHas(model_header::kTriFoldUnit);
  const bool bZUnit = HeaderHas(model_header::kZFoldUnit) || HeaderHas(model_header::kFold9162Unit);
  // A booklet blocks the edge in every mode but 1. Folds count only where the model header has a
  // matching unit, so a fold bit on a model without one does not block anything.
  return (StapleOn() && StapleCode() == kStapleSaddle) || (BookletOn() && BookletMode() != 1) ||
         (bFoldUnit && (BiFoldOn() || TriFoldOn())) || (bZUnit && ZFoldOn());
}

bool CControlSetFinishing::FeedEdgeBlockedForJob() {
  const bool bSeparation =
      m_bSeparationChosen && m_pPrinterData && !m_pPrinterData->CheckModelCapability() && !Fold9162Chosen();
  return bSeparation || IsLongPaper() || (HeaderHas(model_header::kFullBleedRestriction) && FullBleedOn()) ||
         PdlClass() == 7;
}

// Takes the first entry without looking for the current code, which is what a blocked edge needs.
// SelectFeedEdgeCode is the counterpart that keeps a code the list still offers.
void CControlSetFinishing::SelectFirstFeedEdge() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || SendDlgItemMessageW(h, kEdgeList, CB_GETCOUNT, 0, 0) <= 0) return;
  SendDlgItemMessageW(h, kEdgeList, CB_SETCURSEL, 0, 0);
  const LRESULT first = SendDlgItemMessageW(h, kEdgeList, CB_GETITEMDATA, 0, 0);
  m_pdMain->wFeedingEdge = static_cast<WORD>((m_pdMain->wFeedingEdge & 0xFF00) | (first & 0xFF));
}

bool CControlSetFinishing::PosterOff() {
  PrivateBlockHeader* p = m_pPrinterData ? m_pPrinterData->FindPrivateBlock(kBlockIdPoster, 0) : nullptr;
  // A DEVMODE without the poster's block has no poster.
  if (!p || p->dwSize < kPosterBlockSize) return true;
  return reinterpret_cast<const PosterBlock*>(p)->dwTiling == kPosterNoTiling;
}

void CControlSetFinishing::UpdateFeedEdge() {
  HWND h = GetPageWindow();
  // Without the unit the edge stays off and its hidden group untouched.
  if (!h || !m_pdMain || !HasEdgeUnit()) return;
  PDMAIN& m = *m_pdMain;
  const bool bLong = IsLongPaper();
  if (FeedEdgeBlockedByFinishing()) {
    // The first entry is written before the edge is switched off. DisableFeedEdge clears the on
    // bit, so in both blocked branches the poster reset and the code 4 test further down do not
    // apply.
    SelectFirstFeedEdge();
    DisableFeedEdge();
    if (HeaderHas(model_header::kBiFoldUnit) || HeaderHas(model_header::kTriFoldUnit)) {
      DisableDlgItem(h, kShiftButton);
      UpdateSeparationGroup();
    }
  } else if (FeedEdgeBlockedForJob()) {
    SelectFirstFeedEdge();
    DisableFeedEdge();
    if (bLong) {
      ClearMarginShifts();
      DisableDlgItem(h, kShiftButton);
      Repaint(kPicEdge);
    }
    if (m_bSeparationOffered && m_bSeparationAtTray) UpdateSeparationGroup();
  } else {
    SelectFeedEdgeCode();
    EnableFeedEdgeControls();
    UpdateSeparationGroup();
  }
  // The feed edge and a poster exclude each other, and here the edge wins: the poster block is
  // reset and its flag removed from the settings.
  if (m.wFeedingEdge & kEdgeOn) {
    PrivateBlockHeader* p = m_pPrinterData ? m_pPrinterData->FindPrivateBlock(kBlockIdPoster, 0) : nullptr;
    if (p && p->dwSize >= kPosterBlockSize) ResetPosterBlock(reinterpret_cast<PosterBlock*>(p));
    m.dwFlags &= ~kPosterOn;
  }
  // DisableFeedEdge can leave the shift button enabled, so long paper switches it off once more
  // after the branches and clears both gutters.
  if (bLong) {
    DisableDlgItem(h, kShiftButton);
    m.Binding.dGutter = 0.0;
    m.Binding.dGutterY = 0.0;
  }
  CheckDlgButton(h, kEdgeCheck, (m.wFeedingEdge & kEdgeOn) ? BST_CHECKED : BST_UNCHECKED);
  // Fold kind 9162 goes with the separate edges of code 4; otherwise it
  // stays only where both the paper and the media are made for it.
  if ((m.wFeedingEdge & kEdgeOn) && LOBYTE(m.wFeedingEdge) == 4) {
    EnableFold9162Group();
  } else {
    auto fits = [](WORD w) { return w == 5 || w == 6; };
    if (!fits(PaperFold(offsetof(MDMediaSizeRecord, wZFold))) ||
        !fits(MediaFold(offsetof(MDMediaTypeRecord, wZFold), false)))
      ResetFold9162();
  }
  Repaint(kPicEdge);
}

void CControlSetFinishing::DisableFeedEdge() {
  HWND h = GetPageWindow();
  if (!m_pdMain || !HasEdgeUnit()) return;
  m_pdMain->wFeedingEdge &= static_cast<WORD>(~kEdgeOn);
  for (INT id : {kEdgeListLabel, kEdgeCheck, kEdgeList, kEdgeSettings}) DisableDlgItem(h, id);
  // The margin shift does not depend on the feed edge, so its button stays usable when the edge
  // goes off. It is greyed for a booklet, a poster, restricted full bleed, language class 7 or a
  // page that cannot be edited.
  if (BookletOn() || !PosterOff() || (HeaderHas(model_header::kFullBleedRestriction) && FullBleedOn()) ||
      PdlClass() == 7 || !m_bEditable)
    DisableDlgItem(h, kShiftButton);
  else
    EnableDlgItem(h, kShiftButton);
  Repaint(kPicEdge);
}

void CControlSetFinishing::EnableFeedEdgeControls() {
  HWND h = GetPageWindow();
  // With full bleed on, or on a page that cannot be edited, nothing is enabled and the controls
  // keep their present state.
  if (!m_pdMain || !HasEdgeUnit() || FullBleedOn() || !m_bEditable) return;
  for (INT id : {kEdgeGroupTitle, kGroupLine, kEdgeCheck}) EnableDlgItem(h, id);
  // The finishing-edge settings belong to the chosen edge: they go with the
  // list.
  if (!EdgeOn() || (BookletOn() && BookletMode() == 0)) {
    for (INT id : {kEdgeListLabel, kEdgeList, kEdgeSettings}) DisableDlgItem(h, id);
  } else {
    for (INT id : {kEdgeListLabel, kEdgeList, kEdgeSettings}) EnableDlgItem(h, id);
    // Edge code 4 with language class 11 cannot be combined with a gutter, so both gutter values
    // are set to zero as soon as the list is opened for use.
    if (LOBYTE(m_pdMain->wFeedingEdge) == 4 && PdlClass() == 11) {
      m_pdMain->Binding.dGutter = 0.0;
      m_pdMain->Binding.dGutterY = 0.0;
    }
  }
  if (BookletOn() || !PosterOff()) DisableDlgItem(h, kShiftButton);
  else EnableDlgItem(h, kShiftButton);
}

void CControlSetFinishing::RecheckPunchAfterFeedEdge(INT nCtrlId) {
  // Only the edge list, its picture and its check box can change the edge. Other controls leave
  // the punch group as it is.
  if (nCtrlId != kEdgeList && nCtrlId != kPicEdge && nCtrlId != kEdgeCheck) return;
  const bool bModel = (m_nDeviceClass == 2 && (m_nModelFamily == 94 || m_nModelFamily == 95)) ||
                      (m_nDeviceClass == 3 && (m_nModelFamily == 51 || m_nModelFamily == 52 ||
                                               (m_nModelFamily >= 62 && m_nModelFamily <= 65)));
  if (!bModel || !m_pdMain) return;
  const bool bEdgeZeroOrOne = EdgeOn() && LOBYTE(m_pdMain->wFeedingEdge) <= 1;
  // Any one reason blocks punching: paper code 11 with edge code 0 or 1 switched on, no finisher
  // option found, or a tray that cannot punch. With paper code 11 and edge code 2, a known option
  // and a punching tray, it is allowed again.
  if ((DestPaperCode() == 11 && bEdgeZeroOrOne) || m_wFinisherOption == 0 || !m_bPunchAtTray) BlockPunch();
  else AllowPunch();
}
