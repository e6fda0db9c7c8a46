// The Finishing page's punch choices: which hole counts the punch unit
// behind the tray offers for the paper, the feed edge and the fold, the
// code each choice writes, when punching stays possible, the radio buttons,
// pictures and state text, the group's place on the page, and the punch
// commands with the feed edge they switch on.
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "finishing/finishing_tab.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace finishing;

namespace finishing {

// Maps a punch code to its hole count. Codes not named here, such as 2, 5, 6 and 7, count as two
// holes, so an unexpected value also reads as two. Code 0 is a real code, the single choice, and
// does not mean that punching is off; kPunchOn tells that.
INT PunchHoleCount(WORD wCode) {
  switch (wCode) {
    case 0: return 1;
    case 3: case 8: case 9: case 10: return 3;
    case 4: case 11: case 12: case 13: return 4;
    default: return 2;
  }
}

// Keeps the code family when the hole count changes. With families the codes run in steps of
// three: 5, 8, 11, then 6, 9, 12, then 7, 10, 13. A current code of 9 with kPicPunch4 gives 12,
// while 2 lies in no family and falls to the first. Without families the plain codes 2, 3 and 4
// are used.
WORD PunchCodeForChoice(INT nPicture, WORD wCurrent, bool bFamilies) {
  WORD two = 2, three = 3, four = 4;
  if (bFamilies) {
    if (wCurrent == 6 || wCurrent == 9 || wCurrent == 12) two = 6, three = 9, four = 12;
    else if (wCurrent == 7 || wCurrent == 10 || wCurrent == 13) two = 7, three = 10, four = 13;
    else two = 5, three = 8, four = 11;
  }
  switch (nPicture) {
    case kPicPunch2: return two;
    case kPicPunch3: return three;
    case kPicPunch4: return four;
    case kPicPunch5: return 0;
    // kPicPunch1 also lands here, so choosing no punch leaves the code as it was.
    default: return wCurrent;
  }
}

// Fits a stored code to what the unit kind can punch: kind 1 two holes, kind 2 two or three, kind
// 3 two or four, kind 4 four. A code that fits is kept, else the unit's basic code is taken and,
// when x is set, raised to the first family.
WORD DefaultPunchCode(WORD wKind, WORD c, bool x) {
  switch (wKind) {
    case 1:
      if (x) return (c >= 5 && c <= 7) ? c : 5;
      return 2;
    case 2: {
      // Code 0 is kept for this kind only among 1 to 4, because the single choice belongs to units
      // of kind 2.
      const bool keep = c == 0 || c == 2 || c == 3 || (c >= 5 && c <= 10);
      WORD r = keep ? c : 2;
      if (x && r == 2) r = 5;
      if (x && r == 3) r = 8;
      return r;
    }
    case 3: {
      const bool keep = c == 2 || c == 4 || (c >= 5 && c <= 7) || (c >= 11 && c <= 13);
      // A code outside the list loses its family: with x set, 9 becomes 2 and then 5, not 6. A
      // plain 4 is kept and then raised to 11.
      WORD r = keep ? c : 2;
      if (x && r == 2) r = 5;
      if (x && r == 4) r = 11;
      return r;
    }
    case 4:
      if (x) return (c >= 11 && c <= 13) ? c : 11;
      return 4;
    default: return c;
  }
}

UINT PunchStateText(bool bOn, WORD wCode) {
  if (!bOn) return 562;
  switch (PunchHoleCount(wCode)) {
    case 1: return 600;
    case 3: return 6323;
    case 4: return 6324;
    default: return 6322;
  }
}

}  // namespace finishing

namespace {

// This table and the next are read with the same index, in the order none, two, three, four,
// single. The shown, state, image and active arrays in the methods below use that order too, so a
// new choice must take the same place in all of them.
constexpr INT kPunchPictures[5] = {kPicPunch1, kPicPunch2, kPicPunch3, kPicPunch4, kPicPunch5};
constexpr INT kPunchRadios[5] = {kPunchRadio1, kPunchRadio2, kPunchRadio3, kPunchRadio4, kPunchRadio5};

}  // namespace

// ---- Small helpers ----------------------------------------------------------------

WORD CControlSetFinishing::PunchCode() const { return m_pdMain ? static_cast<WORD>(m_pdMain->Punch.wPunch & kPunchCodeMask) : 0; }
bool CControlSetFinishing::PunchOn() const { return m_pdMain && (m_pdMain->Punch.wPunch & kPunchOn); }

// Replaces only the bits under kPunchCodeMask, so the remaining bits of wPunch survive a change of
// code.
void CControlSetFinishing::SetPunchCode(WORD wCode) {
  if (m_pdMain)
    m_pdMain->Punch.wPunch = static_cast<WORD>((m_pdMain->Punch.wPunch & ~kPunchCodeMask) | (wCode & kPunchCodeMask));
}

bool CControlSetFinishing::PunchFamilies() const { return m_bExtendedFinishing && Header().ModelClass() != 4; }

// Returns 0 when the tray has no unit record, which the callers read as no punch unit. The field
// is copied out bytewise because the record is held as plain bytes and may not be aligned for a
// WORD.
WORD CControlSetFinishing::PunchKindAt(INT nTray) const {
  const BYTE* u = UnitOf(nTray);
  WORD w = 0;
  if (u) std::memcpy(&w, u + offsetof(MDFinisherRecord, wPunch), sizeof(w));
  return w;
}

// With tray index 0 the choices are judged for m_nPunchTray, the tray OnPunchChanged moves the job
// to once punching is switched on.
INT CControlSetFinishing::PunchRuleTray() const { return m_nTrayIndex != 0 ? m_nTrayIndex : m_nPunchTray; }

bool CControlSetFinishing::IsSinglePunchCase(INT nTray, WORD wKind) const {
  const WORD t = TrayType(nTray);
  return wKind == 2 && Header().ModelClass() == 0 && (t == 25 || t == 63);
}

bool CControlSetFinishing::Fold9162Chosen() const { return m_pdMain && (m_pdMain->dwFold2 & kFold9162); }

bool CControlSetFinishing::PictureVisible(INT nCtrlId) const {
  HWND h = GetPageWindow();
  HWND c = h ? GetDlgItem(h, nCtrlId) : nullptr;
  // Reads the control's own style bit. IsWindowVisible would also ask the parents and would report
  // each picture as hidden while the page itself is not shown.
  return c && (GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE);
}

// The paper's punch class and its class with fold kind 9162 (0 unless that
// fold is chosen), the feed edge and the rotatable-paper test.
CControlSetFinishing::PunchPaper CControlSetFinishing::ReadPunchPaper() {
  // Without a paper record the remaining fields are not filled in, so callers test bRecord before
  // they rely on the paper classes.
  PunchPaper p;
  const ModelDataRecord* r = m_pPrinterData ? m_pPrinterData->GetDestMediaSize() : nullptr;
  p.bRecord = r != nullptr;
  if (!r) return p;
  p.nClass = ReadMDField<WORD>(r, offsetof(MDMediaSizeRecord, wPunch));
  p.nClass9162 = Fold9162Chosen() ? ReadMDField<WORD>(r, offsetof(MDMediaSizeRecord, wZPunch)) : 0;
  p.nPaperCode = ReadMDField<WORD>(r, offsetof(MDMediaSizeRecord, wValueId));
  const WORD e = m_pdMain ? m_pdMain->wFeedingEdge : 0;
  p.bEdgeOn = HasEdgeUnit() && (e & kEdgeOn);
  // wFeedingEdge holds the edge number in its low byte and the kEdgeOn switch apart from it, so a
  // number can be present while the edge is switched off.
  p.nEdge = LOBYTE(e);
  p.bRotatable = IsRotatablePaperSize();
  p.bCapable = m_pPrinterData->CheckModelCapability();
  return p;
}

// ---- Model groups ------------------------------------------------------------------------

void CControlSetFinishing::SetModelGroups() {
  // The flags are only ever set here, not cleared, so a second call for another model would keep
  // what the first one found.
  const INT dc = m_nDeviceClass, f = m_nModelFamily;
  if (dc == 3 && (f == 51 || f == 52 || (f >= 62 && f <= 65))) m_bModelGroupA = 1;
  if (dc == 2 && f == 93) m_bModelGroupB = 1;
  if (dc == 3 && f == 58) m_bModelGroupC = 1;
}

// ---- Punch group as a whole ---------------------------------------------------------------

void CControlSetFinishing::ShowPunchGroup() {
  HWND h = GetPageWindow();
  if (m_pdMain) m_pdMain->Punch.wPunch |= kPunchShown;
  for (INT id : std::initializer_list<INT>{kPunchTitle, kPunchFrame, kPunchState}) ShowDlgItem(h, id);
  // Decides which pictures and radio buttons appear. The title, frame and state text shown before
  // it are the parts that do not depend on the unit.
  ArrangePunchChoices();
  if (Header().ModelClass() == 4) HideDlgItem(h, kPunchSettings);
  else if (m_bExtendedFinishing) ShowDlgItem(h, kPunchSettings);
}

void CControlSetFinishing::HidePunchGroup() {
  HWND h = GetPageWindow();
  for (INT id : std::initializer_list<INT>{kPunchTitle, kPunchFrame, kPunchSettings, kPunchRadio1, kPunchRadio2, kPunchRadio3, kPunchRadio4})
    HideDlgItem(h, id);
  // Hiding alone is not enough: a hidden dialog control that stays enabled can still be reached by
  // its keyboard mnemonic.
  for (INT id : std::initializer_list<INT>{kPunchRadio1, kPunchRadio2, kPunchRadio3, kPunchRadio4, kPunchSettings}) DisableDlgItem(h, id);
  for (INT id : std::initializer_list<INT>{kPicPunch1, kPicPunch2, kPicPunch3, kPicPunch4, kPunchState}) HideDlgItem(h, id);
  // The single choice goes with the group (its own layout shows it again).
  HideDlgItem(h, kPunchRadio5);
  HideDlgItem(h, kPicPunch5);
}

void CControlSetFinishing::EnablePunchGroup() {
  if (!m_bEditable) return;
  HWND h = GetPageWindow();
  EnableDlgItem(h, kPunchTitle);
  EnableDlgItem(h, kPunchFrame);
  // Unlocked before the punch rule runs, so that a lock the rule decides
  // for the paper or the fold stays.
  m_bPunchDisabled = 0;
  // The punch rule runs only while punching is on. If it refuses, BlockPunch clears kPunchOn and
  // sets m_bPunchDisabled again, and the two refresh calls at the end then draw the locked state.
  if (PunchOn()) {
    EnablePunchPositionButton();
    UpdatePunchAllowed();
  } else {
    ArrangePunchChoices();
    DisablePunchPositionButton();
  }
  UpdatePunchRadios();
  RepaintPunchPictures();
}

// Locks the group without touching wPunch. While m_bPunchDisabled is set, UpdatePunchRadios checks
// the first button and writes the off text whatever kPunchOn says, so a caller that wants punching
// really off must clear the bit itself, as BlockPunch does.
void CControlSetFinishing::DisablePunchGroup() {
  DisablePunchPositionButton();
  m_bPunchDisabled = 1;
  UpdatePunchRadios();
  RepaintPunchPictures();
}

void CControlSetFinishing::ClearPunch() {
  if (m_pdMain) m_pdMain->Punch.wPunch &= static_cast<WORD>(~(kPunchOn | kPunchShown));
  UpdatePunchRadios();
  RepaintPunchPictures();
  // Must come last, because UpdatePunchRadios shows the first radio button again as long as
  // punching is offered.
  HidePunchGroup();
}

void CControlSetFinishing::EnablePunchPositionButton() {
  if (m_bExtendedFinishing) EnableDlgItem(GetPageWindow(), kPunchSettings);
  // Runs on every model, not just those with the settings button, so a call to this method may
  // also change the layout and the stored punch code.
  ArrangePunchChoices();
}

void CControlSetFinishing::DisablePunchPositionButton() {
  if (m_bExtendedFinishing) DisableDlgItem(GetPageWindow(), kPunchSettings);
}

void CControlSetFinishing::SetDefaultPunchCode() {
  if (!m_pdMain) return;
  SetPunchCode(DefaultPunchCode(PunchKindAt(m_nTrayIndex), PunchCode(), PunchFamilies()));
}

void CControlSetFinishing::RepaintPunchPictures() {
  for (INT id : kPunchPictures) Repaint(id);
}

// ---- Which choices the unit offers ----------------------------------------------------------

void CControlSetFinishing::ShowPunchChoices(bool bTwo, bool bThree, bool bFour, bool bSingle) {
  // The visibility set here is state that other methods read back: UpdatePunchRadios and
  // PaintPunchPictures use PictureVisible to learn which choices the unit has.
  HWND h = GetPageWindow();
  const bool shown[5] = {true, bTwo, bThree, bFour, bSingle};
  for (INT i = 0; i < 5; ++i) {
    if (shown[i]) {
      ShowDlgItem(h, kPunchPictures[i]);
      ShowDlgItem(h, kPunchRadios[i]);
    } else {
      HideDlgItem(h, kPunchPictures[i]);
      HideDlgItem(h, kPunchRadios[i]);
    }
  }
}

void CControlSetFinishing::AlignLeftTo(INT nCtrlId, INT nReference) {
  RECT rc{}, rr{};
  HWND h = GetPageWindow();
  if (!GetDlgItemClientRect(nCtrlId, &rc, h) || !GetDlgItemClientRect(nReference, &rr, h)) return;
  // MoveDlgItem takes a distance, not a position. With lefts of 120 and 80 the control moves by
  // -40, and a repeated call finds them equal and does nothing, so the layout can be redone at
  // will.
  if (rc.left != rr.left) MoveDlgItem(h, nCtrlId, rr.left - rc.left, 0);
}

// Lays out the choices for the unit kind and also writes the punch code: where the paper, edge or
// fold leaves a single hole count, or the stored code does not suit the unit, wPunch is changed
// here. It gives up early, with the earlier layout kept, when the tray, unit, model or paper data
// is not there.
void CControlSetFinishing::ArrangePunchChoices() {
  HWND h = GetPageWindow();
  if (!h) return;
  ShowDlgItem(h, kPicPunch1);
  if ((!m_pOutputTrays && !LoadOutputTrays()) || (!m_pFinishers && !LoadFinisherUnits())) return;
  if (!m_pModelHeader || !m_pdMain) return;
  const PunchPaper p = ReadPunchPaper();
  if (!p.bRecord) return;
  const INT nTray = PunchRuleTray();
  const WORD kind = PunchKindAt(nTray);
  const bool x = PunchFamilies();
  // Worked out before any branch changes the code, so the fallback stays in the user's family: a
  // stored 12 gives 6.
  const WORD two = PunchCodeForChoice(kPicPunch2, PunchCode(), x);
  auto enable = [&](INT id, bool b) {
    if (b) EnableDlgItem(h, id);
    else DisableDlgItem(h, id);
  };
  // Leaves one hole count usable and moves the stored code to it, so that the setting cannot stay
  // on a button that has just been disabled.
  auto only = [&](INT nRadio, INT nPicture) {
    for (INT id : std::initializer_list<INT>{kPunchRadio2, kPunchRadio3, kPunchRadio4}) enable(id, id == nRadio);
    SetPunchCode(PunchCodeForChoice(nPicture, PunchCode(), x));
  };
  const INT pc = p.nClass, c9 = p.nClass9162, e = p.nEdge;
  const bool rot = p.bRotatable;
  // The first two tests leave just two holes. The third is the opposite case and leaves just the
  // unit's other count, three for kind 2 and four for kind 3. Class 3 shows the split: on
  // rotatable paper, edge 2 or 3 gives two holes, edge 0 or 1 the other count.
  const bool r1 = (pc == 1 || pc == 3 || c9 == 1) && rot && (e == 2 || e == 3);
  const bool rClass2 = pc == 2 || c9 == 2;
  const bool rOnly = (pc == 3 && rot && e <= 1) || pc == 4;
  switch (kind) {
    case 1:
      ShowPunchChoices(true, false, false, false);
      enable(kPunchRadio2, true);
      enable(kPunchRadio3, false);
      enable(kPunchRadio4, false);
      return;
    case 4:
      ShowPunchChoices(false, false, true, false);
      // The picture for two holes is hidden on this unit, so the four-hole choice takes its place
      // next to the first one and leaves no gap.
      AlignLeftTo(kPunchRadio4, kPunchRadio2);
      AlignLeftTo(kPicPunch4, kPicPunch2);
      only(kPunchRadio4, kPicPunch4);
      Repaint(kPicPunch4);
      return;
    case 2:
      if (IsSinglePunchCase(nTray, kind)) {
        ShowPunchChoices(false, false, false, true);
        AlignLeftTo(kPunchRadio5, kPunchRadio2);
        AlignLeftTo(kPicPunch5, kPicPunch2);
        for (INT id : std::initializer_list<INT>{kPunchRadio2, kPunchRadio3, kPunchRadio4}) enable(id, false);
        enable(kPunchRadio5, true);
        // Code 0 is what makes PunchHoleCount answer 1 and UpdatePunchRadios check the fifth
        // button.
        SetPunchCode(0);
        Repaint(kPicPunch5);
        return;
      }
      ShowPunchChoices(true, true, false, false);
      if (p.bEdgeOn) {
        if (r1 || (p.bCapable && e == 4) || rClass2) only(kPunchRadio2, kPicPunch2);
        else if (rOnly) only(kPunchRadio3, kPicPunch3);
        else if ((pc == 5 || pc == 6) && rot && (e == 2 || e == 3)) only(kPunchRadio2, kPicPunch2);
        else {
          enable(kPunchRadio2, true);
          enable(kPunchRadio3, true);
          // A four-hole code can be left over from another unit. This one punches two or three, so
          // it falls back to two holes.
          if (PunchHoleCount(PunchCode()) == 4) SetPunchCode(two);
        }
      } else {
        enable(kPunchRadio2, true);
        const bool bThreeOff = rClass2;
        enable(kPunchRadio3, !bThreeOff);
        if (PunchHoleCount(PunchCode()) == 4) SetPunchCode(two);
        if (bThreeOff && pc == 2 && PunchCode() == 3) SetPunchCode(two);
      }
      return;
    case 3:
      ShowPunchChoices(true, false, true, false);
      AlignLeftTo(kPunchRadio4, kPunchRadio3);
      AlignLeftTo(kPicPunch4, kPicPunch3);
      if (p.bEdgeOn) {
        const bool r3 = (pc == 1 || pc == 2 || pc == 5 || c9 == 1 || c9 == 2) && rot && e == 4 && p.bCapable;
        if (r1 || rClass2 || r3) only(kPunchRadio2, kPicPunch2);
        else if (rOnly) only(kPunchRadio4, kPicPunch4);
        else if (pc == 5 && rot) only(kPunchRadio2, kPicPunch2);
        else {
          enable(kPunchRadio2, true);
          enable(kPunchRadio4, true);
          // The mirror of the check for kind 2: this unit punches two or four holes, so a stored
          // three-hole code such as 10 becomes 7.
          if (PunchHoleCount(PunchCode()) == 3) SetPunchCode(two);
        }
      } else {
        enable(kPunchRadio2, true);
        const bool bFourOff = (pc == 5 && rot) || rClass2;
        enable(kPunchRadio4, !bFourOff);
        if (PunchHoleCount(PunchCode()) == 3) SetPunchCode(two);
        if (bFourOff && rClass2 && PunchCode() == 4) SetPunchCode(two);
      }
      Repaint(kPicPunch4);
      return;
    default: break;
  }
  // No punch unit behind the tray: while punching is offered but not
  // possible here, the layout of another tray's unit, every hole count
  // locked.
  if (!m_bPunchOffered || m_bPunchAtTray) return;
  INT nOther = m_nPunchTray;
  // No punch tray is known, so the first installed tray with a punch unit lends its layout. If
  // none is found, the switch below ends in its default case and shows two, three and four holes.
  if (nOther == 0) {
    for (INT i = 0; i < m_nTrays; ++i) {
      if (TrayInstalled(i) && PunchKindAt(i) != 0) {
        nOther = i;
        break;
      }
    }
  }
  // The staple tray wins over the tray found above when it has a punch unit of its own.
  if (PunchKindAt(m_nStapleTray) != 0) nOther = m_nStapleTray;
  const WORD other = PunchKindAt(nOther);
  switch (other) {
    case 1: ShowPunchChoices(true, false, false, false); break;
    case 2:
      if (IsSinglePunchCase(nOther, other)) {
        ShowPunchChoices(false, false, false, true);
        AlignLeftTo(kPunchRadio5, kPunchRadio2);
        AlignLeftTo(kPicPunch5, kPicPunch2);
        DisableDlgItem(h, kPunchRadio5);
      } else {
        ShowPunchChoices(true, true, false, false);
      }
      break;
    case 3:
      ShowPunchChoices(true, false, true, false);
      AlignLeftTo(kPunchRadio4, kPunchRadio3);
      AlignLeftTo(kPicPunch4, kPicPunch3);
      break;
    case 4:
      ShowPunchChoices(false, false, true, false);
      AlignLeftTo(kPunchRadio4, kPunchRadio2);
      AlignLeftTo(kPicPunch4, kPicPunch2);
      break;
    default: ShowPunchChoices(true, true, true, false); break;
  }
  for (INT id : std::initializer_list<INT>{kPunchRadio2, kPunchRadio3, kPunchRadio4}) DisableDlgItem(h, id);
}

// Tells which choices the paper, edge and fold allow, without writing the punch code. Every answer
// is false when punching is locked or data is missing, and each pointer may be null if that answer
// is not wanted.
void CControlSetFinishing::GetPunchChoiceStates(bool* pbNone, bool* pbTwo, bool* pbThree, bool* pbFour, bool* pbSingle) {
  bool f[5] = {false, false, false, false, false};
  auto answer = [&]() {
    if (pbNone) *pbNone = f[0];
    if (pbTwo) *pbTwo = f[1];
    if (pbThree) *pbThree = f[2];
    if (pbFour) *pbFour = f[3];
    if (pbSingle) *pbSingle = f[4];
  };
  if (m_bPunchDisabled || PdlClass() == 7 || !m_pdMain || !m_pModelHeader) return answer();
  if ((!m_pOutputTrays && !LoadOutputTrays()) || (!m_pFinishers && !LoadFinisherUnits())) return answer();
  const PunchPaper p = ReadPunchPaper();
  if (!p.bRecord) return answer();
  // From here choices are only struck off. An answer may stay true for a count the unit does not
  // have, such as four holes on kind 2, so the radio and painting code also checks that the
  // picture is visible.
  for (bool& b : f) b = true;
  const INT nTray = PunchRuleTray();
  const WORD kind = PunchKindAt(nTray);
  const INT pc = p.nClass, c9 = p.nClass9162, e = p.nEdge;
  const bool rot = p.bRotatable;
  // These tests repeat those of ArrangePunchChoices. UpdatePunchRadios sets the buttons from the
  // answers given here, after the layout has set them, so a change to one set of conditions has to
  // be weighed against the other.
  const bool r1 = (pc == 1 || pc == 3 || c9 == 1) && rot && (e == 2 || e == 3);
  const bool rClass2 = pc == 2 || c9 == 2;
  const bool rEdge4 = (pc == 1 || pc == 2 || pc == 5 || c9 == 1 || c9 == 2) && rot && e == 4 && p.bCapable;
  const bool rOnly = (pc == 3 && rot && e <= 1) || pc == 4;
  if (kind == 2 && !IsSinglePunchCase(nTray, kind)) {
    if (!p.bEdgeOn) {
      if (rClass2) f[2] = false;
    } else if (r1 || (e == 4 && p.bCapable)) {
      f[2] = false;
    } else if (rClass2 || rEdge4) {
      f[2] = false;
    } else if (rOnly) {
      f[1] = false;
    } else if ((pc == 5 || pc == 6) && rot && (e == 2 || e == 3 || e == 4)) {
      f[2] = false;
    }
  } else if (kind == 3) {
    if (!p.bEdgeOn) {
      if (rClass2) f[3] = false;
    } else if (r1 || rClass2 || rEdge4) {
      f[3] = false;
    } else if (rOnly) {
      f[1] = false;
    }
    // Applies with the feed edge on or off. It cannot leave the unit without a choice, because two
    // holes are struck off only for paper classes 3 and 4.
    if (pc == 5 && rot) f[3] = false;
  }
  answer();
}

// Returns false and writes nothing for kPicPunch1, since no punch is expressed by kPunchOn and has
// no code.
bool CControlSetFinishing::SetPunchCodeForChoice(INT nCtrlId) {
  if (!m_pdMain) return false;
  if (nCtrlId != kPicPunch2 && nCtrlId != kPicPunch3 && nCtrlId != kPicPunch4 && nCtrlId != kPicPunch5) return false;
  SetPunchCode(PunchCodeForChoice(nCtrlId, PunchCode(), PunchFamilies()));
  return true;
}

// ---- Radio buttons, pictures and panel -------------------------------------------------------

void CControlSetFinishing::UpdatePunchRadios() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  // 1.
  if (!m_bPunchOffered) {
    for (INT id : std::initializer_list<INT>{kPunchRadio1, kPunchRadio2, kPunchRadio3, kPunchRadio4}) {
      HideDlgItem(h, id);
      DisableDlgItem(h, id);
    }
    HideDlgItem(h, kPunchState);
    return;
  }
  // 2.
  ShowDlgItem(h, kPunchRadio1);
  // A button follows its picture, so the layout last made by ShowPunchChoices decides which ones
  // appear.
  for (INT i = 1; i < 5; ++i)
    if (PictureVisible(kPunchPictures[i])) ShowDlgItem(h, kPunchRadios[i]);
  // 3 to 5.
  const bool bOn = PunchOn();
  const WORD code = PunchCode();
  // Without write permission the buttons are only greyed and control runs on to the check mark, so
  // the stored choice stays readable. The locked case below shows punching as off instead and
  // returns.
  if (!m_pPrinterData->HasWritePermission()) {
    for (INT id : kPunchRadios) DisableDlgItem(h, id);
  } else if (m_bPunchDisabled || PdlClass() == 7) {
    for (INT id : kPunchRadios) {
      DisableDlgItem(h, id);
      CheckDlgButton(h, id, id == kPunchRadio1 ? BST_CHECKED : BST_UNCHECKED);
    }
    SetItemTextWrapped(kPunchState, 562);
    return;
  } else {
    bool s[5] = {};
    GetPunchChoiceStates(&s[0], &s[1], &s[2], &s[3], &s[4]);
    EnableDlgItem(h, kPunchRadio1);
    for (INT i = 1; i < 4; ++i) {
      if (!PictureVisible(kPunchPictures[i])) continue;
      if (s[i]) EnableDlgItem(h, kPunchRadios[i]);
      else DisableDlgItem(h, kPunchRadios[i]);
    }
    // The single choice has no paper rule, so being visible is enough to enable it.
    if (PictureVisible(kPicPunch5)) EnableDlgItem(h, kPunchRadio5);
  }
  // 6. Exactly one check mark, and the state text.
  INT nChecked = kPunchRadio2;
  // Code 0 counts as one hole, so it passes the tests for three and four and reaches its own. Code
  // 12 counts as four holes and checks the fourth button.
  if (!bOn) nChecked = kPunchRadio1;
  else if (PunchHoleCount(code) == 3) nChecked = kPunchRadio3;
  else if (PunchHoleCount(code) == 4) nChecked = kPunchRadio4;
  else if (code == 0) nChecked = kPunchRadio5;
  for (INT id : kPunchRadios) CheckDlgButton(h, id, id == nChecked ? BST_CHECKED : BST_UNCHECKED);
  SetItemTextWrapped(kPunchState, PunchStateText(bOn, code));
}

void CControlSetFinishing::PaintPunchPictures() {
  if (!m_bPunchOffered || !m_pdMain) return;
  // Images per picture: normal, under the cursor, chosen, chosen under the
  // cursor, disabled, chosen and disabled.
  struct Images {
    UINT normal, hot, chosen, chosenHot, disabled, chosenDisabled;
  };
  static constexpr Images kImages[5] = {{50683, 50686, 50687, 50688, 50684, 50685},
                                        {50665, 50668, 50669, 50670, 50666, 50667},
                                        {50671, 50674, 50675, 50676, 50672, 50673},
                                        {50677, 50680, 50681, 50682, 50678, 50679},
                                        {50689, 50692, 50693, 50694, 50690, 50691}};
  BYTE* const active[5] = {&m_bPunchOffPictureActive, &m_bPunch2PictureActive, &m_bPunch3PictureActive,
                           &m_bPunch4PictureActive, &m_bPunchSinglePictureActive};
  // 1.
  for (BYTE* p : active) *p = 1;
  INT chosen = 0;
  if (PunchOn()) {
    const WORD code = PunchCode();
    chosen = code == 0 ? 4 : PunchHoleCount(code) == 3 ? 2 : PunchHoleCount(code) == 4 ? 3 : 1;
    // The stored code may name a choice the present layout hides. The two-hole picture is then
    // marked in its place, or with -1 none at all.
    if (!PictureVisible(kPunchPictures[chosen])) chosen = PictureVisible(kPicPunch2) ? 1 : -1;
  }
  const bool bWrite = m_pPrinterData->HasWritePermission();
  const bool bLocked = m_bPunchDisabled || PdlClass() == 7;
  // The "not installed" mark goes over the choices when they are locked and
  // no installed tray leads to a punch unit.
  const bool bOverlay = (!bWrite || bLocked) && IsPictureUnitMissing(kPicPunch1);
  bool s[5] = {true, true, true, true, true};
  if (bWrite && !bLocked) GetPunchChoiceStates(&s[0], &s[1], &s[2], &s[3], &s[4]);
  for (INT i = 0; i < 5; ++i) {
    if (i > 0 && !PictureVisible(kPunchPictures[i])) {
      ShowPicture(kPunchPictures[i], 0);
      continue;
    }
    const Images& im = kImages[i];
    UINT id = 0;
    if (!bWrite || bLocked) {
      // 2. and 3.
      const bool bChosen = bWrite ? i == 0 : i == chosen;
      // Matches the radio buttons: a locked group marks the first picture, while a page without
      // write permission marks the stored choice.
      id = bChosen ? im.chosenDisabled : im.disabled;
      *active[i] = 0;
    } else if (i == chosen) {
      // 4.
      id = UnderCursor(kPunchPictures[i]) ? im.chosenHot : im.chosen;
    } else if (i == 0 || i == 4 || s[i]) {
      id = UnderCursor(kPunchPictures[i]) ? im.hot : im.normal;
    } else {
      id = im.disabled;
      *active[i] = 0;
    }
    // 5.
    ShowPicture(kPunchPictures[i], id, i > 0 && bOverlay);
  }
}

void CControlSetFinishing::UpdatePanelPunch(const TreeListNode* pNodes) {
  CPanelDlg* pPanel = Panel();
  auto* pList = pPanel ? pPanel->GetSettingsList() : nullptr;
  if (!pList || !m_pPrinterData) return;
  char16_t sz[260] = {};
  // Passes true, so the panel text names the hole count even while punching is off.
  LoadTabString(PunchStateText(true, PunchCode()), sz, 260);
  char szText[520] = {};
  CopyString(szText, static_cast<INT>(sizeof(szText)), sz);
  pList->UpdatePunch(szText, pNodes);
}

// ---- Place of the group -------------------------------------------------------------------

void CControlSetFinishing::PlacePunchGroup(INT nFrameId) {
  HWND h = GetPageWindow();
  RECT rf{}, rp{};
  // The group boxes measure the places: the titles are fitted to their
  // texts (and the finishing edge's title is not on right-to-left pages),
  // the boxes keep one width.
  const INT nBox = nFrameId == kEdgeGroupTitle ? kGroupLine : nFrameId;
  if (!h || !GetDlgItemClientRect(nBox, &rf, h) || !GetDlgItemClientRect(kPunchFrame, &rp, h)) return;
  const INT dy = rf.top - rp.top;
  // On right-to-left pages the group lines up by its right edge: frame rights of 400 and 380 give
  // a shift of 20.
  const INT dx = IsRTLLanguage() ? rf.right - rp.right : rf.left - rp.left;
  if (dx != 0 || dy != 0) {
    // All controls move by the same distance, the frame included. As the frame is also what is
    // measured, a second call for the same place finds a distance of 0.
    for (INT id : std::initializer_list<INT>{kPunchTitle, kPunchFrame, kPicPunch1, kPicPunch2, kPicPunch3, kPicPunch4, kPunchSettings,
                   kPunchRadio1, kPunchRadio2, kPunchRadio3, kPunchRadio4, kPicPunch5, kPunchRadio5, kPunchState})
      MoveDlgItem(h, id, dx, dy);
  }
  UpdatePunchRadios();
  RepaintPunchPictures();
}

// ---- The punch rule --------------------------------------------------------------------------

void CControlSetFinishing::UpdatePunchAllowed() {
  if (!m_pdMain || !m_pModelHeader) return;
  PDMAIN& m = *m_pdMain;
  const PunchPaper p = ReadPunchPaper();
  const WORD kind = PunchKindAt(m_nTrayIndex);
  const INT e = p.nEdge;
  // 1.
  if (Fold9162Chosen() && p.bEdgeOn && e == 4) m_bPunchAtTray = 1;
  // 2.
  bool bStop = !IsPunchAvailable() || !m_bPunchAtTray || (m_bExtendedFinishing && StapleOn() && StapleCode() == kStapleSaddle);
  // This unit has only two holes, so it must refuse the paper and edge cases in which units with a
  // second hole count would be left with that other count.
  if (!bStop && p.bRecord && kind == 1 && p.bEdgeOn && (p.nClass == 4 || (p.nClass == 3 && e <= 1))) bStop = true;
  if (!bStop && p.bRecord && kind == 4 && p.bEdgeOn) {
    const WORD z = Fold9162Chosen() ? ReadMDField<WORD>(m_pPrinterData->GetDestMediaSize(), offsetof(MDMediaSizeRecord, wZPunch)) : 0;
    if (p.nClass == 1 || p.nClass == 2 || p.nClass == 3 || p.nClass == 5 || (Fold9162Chosen() && (z == 2 || z == 5)) ||
        (Fold9162Chosen() && z == 1 && p.bRotatable && (e == 2 || e == 3)))
      bStop = true;
  }
  // 3, 4.
  if (!bStop && PunchRefusedByModel()) bStop = true;
  // The tray type is looked up with the stored output bin here, not with m_nTrayIndex as the unit
  // kind above.
  if (!bStop && (p.nPaperCode == 299 || p.nPaperCode == 285) && TrayType(m.wOutputBin) == 9) bStop = true;
  if (bStop) BlockPunch();
  else AllowPunch();
}

void CControlSetFinishing::BlockPunch() {
  if (!m_pdMain) return;
  // The bit is cleared directly and not through OnPunchChanged, so folds and tray stay as they
  // are. The code is kept, but AllowPunch does not switch punching on again.
  m_pdMain->Punch.wPunch &= static_cast<WORD>(~kPunchOn);
  UpdatePunchRadios();
  RepaintPunchPictures();
  DisablePunchGroup();
}

void CControlSetFinishing::AllowPunch() {
  HWND h = GetPageWindow();
  // Must precede UpdatePunchRadios, which would otherwise still draw the locked state.
  m_bPunchDisabled = 0;
  EnableDlgItem(h, kPunchTitle);
  EnableDlgItem(h, kPunchFrame);
  UpdatePunchRadios();
  RepaintPunchPictures();
  // The hover text shown over a punch picture goes: the choices it spoke of
  // may have changed.
  if (GetToolTipWindow()) DeactivateToolTip();
  if (PunchOn()) {
    EnablePunchPositionButton();
    // Brings the code in line with the current tray's unit: a 2 on a four-hole unit becomes 4, or
    // 11 with families.
    SetDefaultPunchCode();
  } else {
    DisablePunchPositionButton();
  }
}

// Carries a punch change through the rest of the page. Callers write wPunch first, because the
// branch taken depends on the new state of kPunchOn.
void CControlSetFinishing::OnPunchChanged() {
  if (!m_bInitialized || !m_pdMain || !GetPageWindow() || !m_pModelHeader) return;
  PDMAIN& m = *m_pdMain;
  CPanelDlg* pPanel = Panel();
  auto* pList = pPanel ? pPanel->GetSettingsList() : nullptr;
  // 1.
  MarkChanged();
  if (PunchOn()) {
    // 2.
    if (m_nTrayIndex == 0) {
      // Tray index 0 cannot stay once punching is on, so the job goes to the punch tray, and the
      // panel is told before the tray's groups are refreshed.
      m.wOutputBin = static_cast<WORD>(m_nPunchTray);
      if (pList) pList->UpdateDestination(m.wOutputBin, nullptr);
      if (pPanel) pPanel->UpdateDestination3D(m.wOutputBin);
      RefreshTrayGroups(kPicPunch2);
      ApplyOutputTray();
    }
    if (HeaderHas(model_header::kFold9162Unit)) EnableFold9162Group();
    ApplyTrayUnit();
    if (m_bSeparationOffered && m_bSeparationAtTray) UpdateSeparationGroup();
    if (BothFoldUnits()) {
      ResetBiFold();
      ResetTriFold();
    }
    if (HeaderHas(model_header::kZFoldUnit) && HeaderHas(model_header::kFold9162Unit)) ResetZFold();
  } else {
    // 3. Switching off writes the two-hole code, the group's bits kept.
    SetPunchCode(2);
    // Adapts the 2 just written to the unit, giving for example 11 on a four-hole unit with
    // families. The user's former family is forgotten, so the next choice starts from 5, 8 or 11.
    SetDefaultPunchCode();
    DisablePunchPositionButton();
    if (BothFoldUnits()) {
      EnableBiFoldGroup();
      EnableTriFoldGroup();
    }
    if (HeaderHas(model_header::kZFoldUnit) && HeaderHas(model_header::kFold9162Unit)) {
      EnableZFoldGroup();
      EnableFold9162Group();
    }
  }
  // 4.
  RefreshPanel(kPanelPunchToggle, true);
  UpdatePunchRadios();
  RepaintPunchPictures();
  Repaint(kPicEdge);
  if (m_bPainted && pList) pList->UpdateProfile(0, nullptr);
}

// ---- Commands -------------------------------------------------------------------------------

bool CControlSetFinishing::AutoEdgeBlocked() const {
  // Reads m_pdMain without a test, so the caller must have checked it, as OnPunchChoice does.
  const PDMAIN& m = *m_pdMain;
  return (StapleOn() && StapleCode() == kStapleSaddle) ||
         ((m.wFullBleed & 1u) && HeaderHas(model_header::kFullBleedRestriction)) ||
         (HeaderHas(model_header::kBiFoldUnit) && (m.Fold.dwFold & kBiFoldOn)) ||
         (HeaderHas(model_header::kTriFoldUnit) && (m.Fold.dwFold & kTriFoldOn)) || m.TabPrintSettings.bTabInsert ||
         PdlClass() == 7;
}

void CControlSetFinishing::OnPunchOff() {
  if (!m_pdMain || !m_bPunchOffered || m_bPunchDisabled || !PunchOn()) return;
  PDMAIN& m = *m_pdMain;
  // 1.
  m.Punch.wPunch &= static_cast<WORD>(~kPunchOn);
  OnPunchChanged();
  FocusControl(kPunchRadio1);
  // 2.
  if (HasEdgeUnit() && m_pPrinterData->CheckModelCapability() && !StapleOn()) {
    // Clears the switch and the edge number together. With a staple on this step is skipped and
    // the feed edge stays as set.
    m.wFeedingEdge = static_cast<WORD>(m.wFeedingEdge & ~(kEdgeOn | 0xFFu));
    if (m_bOffsetOffered || m_bRotateOffered) EnableSeparationGroup();
    UpdateFeedEdge();
    // Needed a second time because the allowed hole counts depend on the feed edge, which has just
    // changed.
    UpdatePunchRadios();
  }
  // 3.
  RefreshPanel(kPanelEdgeToggle, false);
  UpdateWindow(GetPageWindow());
}

void CControlSetFinishing::OnPunchChoice(INT nPicture) {
  if (!m_pdMain || !m_bPunchOffered || m_bPunchDisabled) return;
  bool s[5] = {};
  // The answers are asked for afresh, so a click on a picture is judged by the same rule that
  // enables its radio button.
  GetPunchChoiceStates(&s[0], &s[1], &s[2], &s[3], &s[4]);
  INT nRadio = 0;
  bool bAllowed = false;
  switch (nPicture) {
    case kPicPunch2: nRadio = kPunchRadio2, bAllowed = s[1]; break;
    case kPicPunch3: nRadio = kPunchRadio3, bAllowed = s[2]; break;
    case kPicPunch4: nRadio = kPunchRadio4, bAllowed = s[3]; break;
    case kPicPunch5: nRadio = kPunchRadio5, bAllowed = s[4]; break;
    default: return;
  }
  if (!bAllowed) return;
  PDMAIN& m = *m_pdMain;
  // 1, 2.
  const WORD before = m.Punch.wPunch;
  m.Punch.wPunch |= kPunchOn;
  SetPunchCodeForChoice(nPicture);
  // Choosing what is already set ends here, before anything is marked as changed. Only the switch
  // and the code are compared: going from 5 to 11 with punching on counts as a change, choosing 5
  // again does not.
  if ((before & (kPunchOn | kPunchCodeMask)) == (m.Punch.wPunch & (kPunchOn | kPunchCodeMask))) return;
  // 3.
  OnPunchChanged();
  RefreshPanel(kPanelHoleCount, false);
  FocusControl(nRadio);
  // 4. The feed edge follows the punch on models whose capability says so.
  const bool bExtra = nPicture != kPicPunch5 || !m_bSeparationChosen;
  // The single choice leaves the feed edge alone while m_bSeparationChosen is set; the other hole
  // counts are not held back by it.
  if (HasEdgeUnit() && m_pPrinterData->CheckModelCapability() && bExtra && !AutoEdgeBlocked()) {
    m.wFeedingEdge |= kEdgeOn;
    UpdateFeedEdge();
    // Switching the edge on can change which counts the paper allows, so the layout is worked out
    // again before the buttons are updated.
    if (nPicture == kPicPunch4) ArrangePunchChoices();
    UpdatePunchRadios();
    Repaint(kPicEdge);
    RefreshPanel(kPanelEdgeToggle, false);
  }
  // 5.
  UpdateWindow(GetPageWindow());
}
