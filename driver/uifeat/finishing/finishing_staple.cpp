// The Finishing page's staple group (positions by model class and unit,
// saddle stitch with booklet, the staple-set size) and the page's commands.
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <memory>

#include "finishing/finishing_tab.h"
#include "finishing/finishing_edge_dlg.h"
#include "finishing/punch_position_dlg.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/ui_manager_api.h"
#include "layout/dialogs/gutter_dlg.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace finishing;

namespace finishing {

// Picks the message text from paper code, staple corner and orientation. bTwo is true for
// kStapleCorner, so comparing it with bPortrait gives the same text for the corner in portrait as
// for the other corner in landscape. Paper 9 with the corner code gives 977 in portrait and 978 in
// landscape; the other corner gives 978 and 977. Unlisted papers get 979 whatever the orientation.
UINT StaplePaperMessageText(INT nPaperCode, WORD wCode, bool bPortrait) {
  const bool bTwo = wCode == kStapleCorner;
  switch (nPaperCode) {
    case 1:
    case 9: return bTwo == bPortrait ? 977 : 978;
    case 3:
    case 4:
    case 5:
    case 8:
    case 12:
    case 14: return bTwo == bPortrait ? 979 : 978;
    case 13: return bTwo == bPortrait ? 977 : 979;
    default: return 979;
  }
}

// Renames the two corner items to suit the feeding edge. The edge code e, the orientation field o
// and, for e 4, the position x are first reduced to a position from 0 to 3, and finisher class
// nClass then picks the string. With e 1, o 1 and class 1 the position is 1, so 6306 becomes 443
// and 6307 stays. Other string ids, and combinations with no case of their own, come back
// unchanged.
UINT StapleItemText(UINT nId, INT e, INT o, INT x, INT nClass) {
  if (nId != 6306 && nId != 6307) return nId;
  INT pos = -1;
  if (e == 4) {
    // With e 4 the edge is set separately for each orientation, so x carries the position. For o 1
    // it is used as it is; for o 2 it is turned by two steps, so 2, 3, 0 and 1 become 0, 1, 2 and
    // 3. Any other o leaves pos at -1, which keeps the id.
    if (o == 1) pos = x;
    else if (o == 2) pos = x == 2 ? 0 : x == 3 ? 1 : x == 0 ? 2 : x == 1 ? 3 : -1;
  } else if ((e == 0 && o == 1) || (e == 2 && o == 2)) {
    pos = 0;
  } else if ((e == 1 && o == 1) || (e == 3 && o == 2)) {
    pos = 1;
  } else if ((e == 0 && o == 2) || (e == 2 && o == 1)) {
    pos = 2;
  } else if ((e == 1 && o == 2) || (e == 3 && o == 1)) {
    pos = 3;
  }
  const bool b6306 = nId == 6306;
  switch (pos) {
    case 0:
      if (nClass == 3) return b6306 ? 6306 : 442;
      break;
    case 1:
      if (nClass == 1 || nClass == 2) return b6306 ? 443 : 6307;
      if (nClass == 3) return b6306 ? 6307 : 443;
      break;
    case 2:
      if (nClass == 1 || nClass == 2) return 6307;
      break;
    case 3:
      if (nClass >= 1 && nClass <= 3) return b6306 ? 442 : 443;
      break;
    default: break;
  }
  return nId;
}

}  // namespace finishing

namespace {

// Both ends of a range belong to it, so the pair {29, 29} matches the single type 29.
bool InTypes(WORD t, std::initializer_list<std::pair<WORD, WORD>> ranges) {
  for (auto [a, b] : ranges)
    if (t >= a && t <= b) return true;
  return false;
}

bool SaddleTrayType(WORD t) { return InTypes(t, {{29, 29}, {40, 44}, {54, 59}, {64, 68}}); }

}  // namespace

// ---- Small helpers ----------------------------------------------------------------

WORD CControlSetFinishing::StapleCode() const { return m_pdMain ? LOBYTE(m_pdMain->Staple.wStaple) : 0; }

// Replaces just the low byte of wStaple. The high byte stays as it is, so a new position does not
// disturb what is stored there.
void CControlSetFinishing::SetStapleCode(WORD wCode) {
  if (m_pdMain) m_pdMain->Staple.wStaple = static_cast<WORD>((m_pdMain->Staple.wStaple & 0xFF00) | (wCode & 0xFF));
}

bool CControlSetFinishing::StapleOn() const { return m_pdMain && (m_pdMain->Staple.wStaple & kStapleOn); }
bool CControlSetFinishing::BookletOn() const { return m_pdMain && (m_pdMain->Booklet.wFlags & 1u); }
// The mode is bits 12 and 13 of the booklet flags, so it runs from 0 to 3. Flags of 0x1001 mean
// booklet on with mode 1, and masking with ~0x3000, as several methods here do, means mode 0.
WORD CControlSetFinishing::BookletMode() const { return m_pdMain ? (m_pdMain->Booklet.wFlags >> 12) & 3u : 0; }

// Reads the paper from the destination media record of the printer data, whereas SelectedPaperCode
// looks it up through the index stored in PDMAIN. Both give 0 when there is nothing to read, and 0
// matches none of the paper codes tested on this page.
INT CControlSetFinishing::DestPaperCode() {
  const ModelDataRecord* r = m_pPrinterData ? m_pPrinterData->GetDestMediaSize() : nullptr;
  return r ? ReadMDField<WORD>(r, offsetof(MDMediaSizeRecord, wValueId)) : 0;
}

INT CControlSetFinishing::SelectedPaperCode() {
  if (!m_pPrinterData || !m_pdMain) return 0;
  const WORD i = m_pdMain->Paper.wDestPaperSizeIdx;
  // The index comes from the stored settings and can lie beyond the table of the current model, so
  // it is checked before the record is fetched.
  if (static_cast<INT>(i) >= m_pPrinterData->GetMDRecordCount(3)) return 0;
  return ReadMDField<WORD>(m_pPrinterData->GetMDRecord(3, i), offsetof(MDMediaSizeRecord, wValueId));
}

void CControlSetFinishing::Repaint(INT nCtrlId) {
  HWND h = GetPageWindow();
  RECT rc{};
  // This just marks the picture's rectangle as needing paint, with its background erased. The
  // drawing happens at the next WM_PAINT, which is why some handlers call UpdateWindow afterwards.
  if (h && GetDlgItemClientRect(nCtrlId, &rc, h)) InvalidateRect(h, &rc, TRUE);
}

// The separation group's three pictures: no separation, offset, rotate.
void CControlSetFinishing::RepaintSeparationPictures() {
  for (INT id : {kPicNoSeparation, kPicOffset, kPicRotate}) Repaint(id);
}

// What an entering repaints: the edge and staple pictures, the five punch
// pictures and the separation group's three; the fold pictures repaint
// with their own groups' refreshes.
void CControlSetFinishing::RepaintEnteringPictures() {
  for (INT id : {kPicEdge, kPicStaple, kPicPunch1, kPicPunch2, kPicPunch3, kPicPunch4, kPicPunch5, kPicNoSeparation,
                 kPicOffset, kPicRotate})
    Repaint(id);
}

void CControlSetFinishing::RepaintAll() {
  for (INT id : {kPicStaple, kPicNoSeparation, kPicOffset, kPicRotate, kPicEdge, kPicPunch1, kPicPunch2, kPicPunch3,
                 kPicPunch4, kPicPunch5, kPicBiFold, kPicTriFold, kPicZFold, kPicFold9162})
    Repaint(id);
}

void CControlSetFinishing::FocusControl(INT nCtrlId) {
  HWND h = GetPageWindow();
  // A last argument of 1 tells the dialog that wParam is a control handle. Going through
  // WM_NEXTDLGCTL instead of SetFocus lets the dialog manager keep the default button's border in
  // step with the focus.
  if (HWND c = h ? GetDlgItem(h, nCtrlId) : nullptr) SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(c), 1);
}

bool CControlSetFinishing::IsPaper286Excluded() {
  if (DestPaperCode() != 286) return false;
  return m_bModelGroupA || m_bModelGroupB || m_bModelGroupC || (m_nDeviceClass == 3 && m_nModelFamily == 59);
}

// Decides whether the saddle stitch item may be offered. The two callers differ in two ways:
// ShowStapleGroup passes true and tests the destination paper, FillStapleList passes false and
// tests the selected paper. With booklet on and just one of the two fold units present, the first
// gets true at once while the second goes on to the full test below.
bool CControlSetFinishing::SaddleItemTest(bool bForShow) {
  if (!m_pdMain) return false;
  const WORD t = TrayType(m_nTrayIndex);
  if (t == 34 || t == 69) return true;
  if (BookletOn()) {
    if (bForShow ? !(m_bFoldUnitA && m_bFoldUnitB) : !(m_bFoldUnitA || m_bFoldUnitB)) return true;
  }
  const bool bDuplexAvail = (m_pdMain->Duplex.wFlags & 8u) != 0;
  const bool bBookletAvail = (m_pdMain->Booklet.wFlags & 2u) != 0;
  const ModelDataRecord* pMedia = m_pPrinterData ? m_pPrinterData->GetCurrentMediaTypeRecord() : nullptr;
  const INT code = bForShow ? DestPaperCode() : SelectedPaperCode();
  // With booklet off this is false, so apart from tray types 34 and 69 the item depends on
  // booklet. When booklet is on, the line is reached with both fold units present for the show
  // case, or at least one for the fill case.
  return BookletOn() && UnitSaddle(UnitOf(m_nTrayIndex)) &&
         ((bDuplexAvail && bBookletAvail && m_nFinisherClass != 3) ||
          (bBookletAvail && ReadMDField<BYTE>(pMedia, offsetof(MDMediaTypeRecord, bStaple)) != 0)) &&
         code != 13 && code != 287 && code != 292 && code != 285 && !IsPaper286Excluded();
}

// ---- Items -----------------------------------------------------------------------------

INT CControlSetFinishing::AddStapleItem(INT nCtrlId, UINT nStringId, WORD wCode) {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !m_pPrinterData) return CB_ERR;
  // Only the wording of a staple item depends on the feeding edge; the code stored with it does
  // not. The edge settings therefore have to be up to date before the list is filled, or the
  // corner names will describe the former edge.
  if (nCtrlId == kStapleList && HasEdgeUnit() && (m_pdMain->wFeedingEdge & kEdgeOn)) {
    const WORD w = m_pdMain->wFeedingEdge, w2 = m_pdMain->wFeedingEdge2;
    // The edge code is the low byte and the orientation field is bits 10 and 11. For edge code 4
    // the position comes from wFeedingEdge on rotatable paper sizes and from wFeedingEdge2 on the
    // others, with separate bits for each orientation. Bits of 0x2404 give e 4 and o 1, and on a
    // rotatable size x 2.
    const INT e = LOBYTE(w), o = (w >> 10) & 3;
    INT x = 0;
    if (e == 4) {
      const bool bRot = IsRotatablePaperSize();
      x = o == 1 ? (bRot ? (w >> 12) & 3 : w2 & 3) : (bRot ? (w >> 14) & 3 : (w2 >> 2) & 3);
    }
    nStringId = StapleItemText(nStringId, e, o, x, m_nFinisherClass);
  }
  WCHAR sz[401] = {};
  INT nForm = 0;
  m_pPrinterData->GetString(nStringId, sz, 400, &nForm, 0);
  StripMnemonic(sz);
  const LRESULT i = SendDlgItemMessageW(h, nCtrlId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
  // The staple code travels as item data because the rows differ by model, tray and booklet state,
  // so a row number says nothing about the position. The other methods find and read items by this
  // value. A negative result means that no row was added, and then there is nothing to attach it
  // to.
  if (i >= 0) SendDlgItemMessageW(h, nCtrlId, CB_SETITEMDATA, static_cast<WPARAM>(i), wCode);
  return static_cast<INT>(i);
}

// Selects the row whose item data equals *pwCode. If there is none, the first row is selected and
// its code is handed back through pwCode, so a caller that wants the settings to follow the list
// must store the value afterwards. With an empty list nothing is selected and the code stays as it
// was.
void CControlSetFinishing::SelectItemByCode(INT nCtrlId, WORD* pwCode) {
  HWND h = GetPageWindow();
  if (!h || !pwCode) return;
  // Saddle stitch can't stay selected when the unit of the current tray lacks it. Unlike the
  // fallback to the first row, this replacement is also written straight to PDMAIN, so even a
  // caller that merely shows the list can change the stored code here.
  if (nCtrlId == kStapleList && *pwCode == kStapleSaddle && !UnitSaddle(UnitOf(m_nTrayIndex))) {
    SetStapleCode(kStapleTwo);
    *pwCode = kStapleTwo;
  }
  const LRESULT n = SendDlgItemMessageW(h, nCtrlId, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    if (static_cast<WORD>(SendDlgItemMessageW(h, nCtrlId, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == *pwCode) {
      SendDlgItemMessageW(h, nCtrlId, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
  SendDlgItemMessageW(h, nCtrlId, CB_SETCURSEL, 0, 0);
  if (n > 0) *pwCode = static_cast<WORD>(SendDlgItemMessageW(h, nCtrlId, CB_GETITEMDATA, 0, 0));
}

void CControlSetFinishing::AddSideStapleItems() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  // Models with a staple-set size whose output tray has sets are left to
  // AddSideStapleItemsForSetSize, which tests the opposite condition. FillStapleList can therefore
  // call both, and at most one of them changes the list.
  if (HeaderHas(model_header::kStapleCount) && UnitSets(UnitOf(m_pdMain->wOutputBin))) return;
  const LRESULT n = SendDlgItemMessageW(h, kStapleList, CB_GETCOUNT, 0, 0);
  // The three side items take the place of the plain two-staple item. The loop stops at the first
  // match because deleting a row shifts those after it and makes the count in n stale.
  for (LRESULT i = 0; i < n; ++i) {
    if (SendDlgItemMessageW(h, kStapleList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == kStapleTwo) {
      SendDlgItemMessageW(h, kStapleList, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
      break;
    }
  }
  // FillStapleList can get here twice in one pass, once for its model branch and once for a code
  // from 5 to 7. Looking for the code first keeps the items from being listed twice.
  auto has = [&](WORD w) {
    const LRESULT c = SendDlgItemMessageW(h, kStapleList, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < c; ++i)
      if (SendDlgItemMessageW(h, kStapleList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == w) return true;
    return false;
  };
  const std::pair<UINT, WORD> items[] = {{6309, kStapleTwoLeft}, {6310, kStapleTwoRight}, {6311, kStapleTwoTop}};
  for (auto [id, code] : items)
    if (!has(code)) AddStapleItem(kStapleList, id, code);
}

void CControlSetFinishing::AddSideStapleItemsForSetSize() {
  if (!m_pdMain || !HeaderHas(model_header::kStapleCount) || !UnitSets(UnitOf(m_pdMain->wOutputBin))) return;
  // For header classes other than 3 and 5 the plain two-staple item stays, even though the tray
  // has sets.
  const WORD c = Header().ModelClass();
  if (c != 3 && c != 5) return;
  HWND h = GetPageWindow();
  const LRESULT n = SendDlgItemMessageW(h, kStapleList, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    if (SendDlgItemMessageW(h, kStapleList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == kStapleTwo) {
      SendDlgItemMessageW(h, kStapleList, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
      break;
    }
  }
  const std::pair<UINT, WORD> items[] = {{6309, kStapleTwoLeft}, {6310, kStapleTwoRight}, {6311, kStapleTwoTop}};
  for (auto [id, code] : items) {
    bool bHas = false;
    const LRESULT m = SendDlgItemMessageW(h, kStapleList, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < m; ++i)
      if (SendDlgItemMessageW(h, kStapleList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == code) bHas = true;
    if (!bHas) AddStapleItem(kStapleList, id, code);
  }
}

// ---- Show, hide, enable, disable ---------------------------------------------------------

void CControlSetFinishing::ShowStapleGroup() {
  HWND h = GetPageWindow();
  if (!h) return;
  m_bStapleShown = 1;
  for (INT id : {kStapleGroupTitle, kSeparationLine, kPicStaple, kStapleCheck, kStapleListLabel, kStapleList})
    ShowDlgItem(h, id);
  SendDlgItemMessageW(h, kStapleList, CB_RESETCONTENT, 0, 0);
  // The third row is either saddle stitch or the two-staple position, never both here.
  // FillStapleList later rebuilds the list with finer rules and can offer the two together.
  const bool bSaddle = SaddleItemTest(true);
  const UINT sId = bSaddle ? 6312 : 6308;
  const WORD sCode = bSaddle ? kStapleSaddle : kStapleTwo;
  const bool bSetBit = HeaderHas(model_header::kStapleCount);
  if (m_bExtendedFinishing) {
    AddStapleItem(kStapleList, 6306, kStapleCorner);
    AddStapleItem(kStapleList, 6307, kStapleOtherCorner);
    AddStapleItem(kStapleList, sId, sCode);
    ShowStapleSetSize();
  } else {
    AddStapleItem(kStapleList, 6306, kStapleCorner);
    // Without extended finishing, class 1 gets both corners and the third item, class 2 gets the
    // two corners, and the remaining classes get one corner and the third item.
    if (m_wModelClass == 1 || m_wModelClass == 2) AddStapleItem(kStapleList, 6307, kStapleOtherCorner);
    if (m_wModelClass != 2) AddStapleItem(kStapleList, sId, sCode);
    if (bSetBit) ShowStapleSetSize();
  }
  // On this model the list is hidden but still filled and given a selection, because
  // OnStapleToggle reads the staple code from the selected row.
  if (m_nDeviceClass == 3 && m_nModelFamily == 56) {
    HideDlgItem(h, kStapleListLabel);
    HideDlgItem(h, kStapleList);
  }
  // A local copy is passed, so falling back to the first row changes what is shown but not the
  // stored code. The exception is the saddle replacement inside SelectItemByCode, which writes to
  // PDMAIN itself.
  WORD wCode = StapleCode();
  SelectItemByCode(kStapleList, &wCode);
  if (SendDlgItemMessageW(h, kStapleList, CB_GETCURSEL, 0, 0) == CB_ERR)
    SendDlgItemMessageW(h, kStapleList, CB_SETCURSEL, 0, 0);
  CheckDlgButton(h, kStapleCheck, StapleOn() ? BST_CHECKED : BST_UNCHECKED);
}

void CControlSetFinishing::HideStapleGroup() {
  HWND h = GetPageWindow();
  static constexpr INT kGroup[] = {kStapleGroupTitle, kPicStaple, kStapleListLabel, kStapleCheck,
                                   kStapleList,       kSetSizeLabel, kSetSizeList,   kSeparationLine};
  // A hidden group keeps nothing of the settings it last showed: its
  // controls are as the page was made (enabled, the check box clear, no
  // staple positions), so that showing it again for other settings starts
  // where a page that never showed it does. The set sizes stay listed.
  for (INT id : kGroup) {
    HideDlgItem(h, id);
    EnableDlgItem(h, id);
  }
  CheckDlgButton(h, kStapleCheck, BST_UNCHECKED);
  SendDlgItemMessageW(h, kStapleList, CB_RESETCONTENT, 0, 0);
}

void CControlSetFinishing::ClearStaple() {
  // The low byte is not reset, so ClearStaple switches stapling off and marks it unavailable
  // without choosing another position.
  if (m_pdMain) m_pdMain->Staple.wStaple &= static_cast<WORD>(~(kStapleAvailable | kStapleOn));
  m_bStapleShown = 0;
  Repaint(kPicStaple);
  HideStapleGroup();
}

void CControlSetFinishing::EnableStapleGroup() {
  HWND h = GetPageWindow();
  EnableDlgItem(h, kStapleGroupTitle);
  EnableDlgItem(h, kSeparationLine);
  if (m_bEditable) EnableDlgItem(h, kStapleCheck);
  if (StapleOn()) {
    FillStapleList();
    UpdateStapleState();
    if (m_bOffsetOffered || m_bRotateOffered) DisableSeparationGroup();
  } else {
    DisableStapleList();
  }
  // Cleared at the end because the calls above can set it: DisableStapleList does so when booklet
  // is on, and UpdateStapleState has cases of its own. While it is set, FillStapleList and
  // OnStapleToggle return without doing anything.
  m_bStapleDisabled = 0;
  CheckDlgButton(h, kStapleCheck, StapleOn() ? BST_CHECKED : BST_UNCHECKED);
  Repaint(kPicStaple);
}

void CControlSetFinishing::DisableStapleGroup() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  // With this fold bit set and separate edges for each orientation, UpdateStapleState treats
  // stapling as possible in spite of the paper, so the group must not be switched off here.
  if ((m.dwFold2 & 4u) && (m.wFeedingEdge & kEdgeOn) && LOBYTE(m.wFeedingEdge) == 4) return;
  // The on bit is settled before DisableStapleList runs, since that method resets the staple code
  // and the set size when it finds stapling off. A saddle-stitched booklet in mode 0 on a blocked
  // paper keeps stapling on although its controls are disabled; in the other cases stapling is
  // switched off.
  if (IsStapleBlockedPaper() && StapleCode() == kStapleSaddle && BookletOn() && BookletMode() == 0)
    m.Staple.wStaple |= kStapleOn;
  else
    m.Staple.wStaple &= static_cast<WORD>(~kStapleOn);
  HWND h = GetPageWindow();
  DisableDlgItem(h, kStapleListLabel);
  DisableDlgItem(h, kStapleList);
  DisableStapleList();
  m_bStapleDisabled = 1;
  DisableDlgItem(h, kStapleCheck);
  CheckDlgButton(h, kStapleCheck, StapleOn() ? BST_CHECKED : BST_UNCHECKED);
  Repaint(kPicStaple);
}

void CControlSetFinishing::DisableStapleList() {
  HWND h = GetPageWindow();
  DisableDlgItem(h, kStapleListLabel);
  DisableDlgItem(h, kStapleList);
  // While stapling is on, the code and the set size survive and the list is merely greyed. When it
  // is off they return to their starting values: the saddle code for a booklet in mode 2, the
  // corner code otherwise, and no set size.
  if (!StapleOn()) {
    SetStapleCode(BookletOn() && BookletMode() == 2 ? kStapleSaddle : kStapleCorner);
    m_nStapleSetSize = 0;
    WORD w = 0;
    SelectItemByCode(kSetSizeList, &w);
  }
  DisableStapleSetSize();
  // A booklet decides about stapling itself, so the flag locks the group. UpdateStapleState clears
  // the flag just before it calls this method, which leaves the flag reflecting booklet alone at
  // that moment.
  if (BookletOn()) m_bStapleDisabled = 1;
}

// Brings the staple code into line with booklet in both directions. With booklet off, a leftover
// saddle code becomes the corner code; with booklet on, the saddle code is forced and the list is
// greyed. FillStapleList calls it before its final selection, so that the row shown matches the
// code set here.
void CControlSetFinishing::BookletClose() {
  HWND h = GetPageWindow();
  if (!BookletOn()) {
    if (StapleCode() == kStapleSaddle) SetStapleCode(kStapleCorner);
  } else {
    SetStapleCode(kStapleSaddle);
    DisableDlgItem(h, kStapleListLabel);
    DisableDlgItem(h, kStapleList);
  }
}

void CControlSetFinishing::FillStapleList() {
  // While m_bStapleDisabled is set the list is not rebuilt, so a caller that wants new contents
  // has to clear the flag first, as UpdateStapleState does.
  if (!m_bEditable || m_bStapleDisabled || !StapleOn() || !m_pdMain) return;
  HWND h = GetPageWindow();
  PDMAIN& m = *m_pdMain;
  // 1, 2.
  tabrules::InstalledOptions o;
  ScanInstalledOptions(&o);
  // Evaluated before the tray index can change on the following line, so the answer is for the
  // tray that was current on entry.
  const bool bSaddle = SaddleItemTest(false);
  // Index 0 stands for no tray picked yet, and the stapling tray takes its place. This has to come
  // before the model class and the tray type are looked up, because both are derived from the
  // index.
  if (m_nStapleTray != 0 && m_nTrayIndex == 0) m_nTrayIndex = m_nStapleTray;
  if (HeaderHas(model_header::kModelClassByTray)) m_wModelClass = ClassForTrayType(TrayType(m_nTrayIndex));
  const WORD t = TrayType(m_nTrayIndex);
  const WORD wClass = Header().ModelClass();
  const bool bDuplexAvail = (m.Duplex.wFlags & 8u) != 0, bBookletAvail = (m.Booklet.wFlags & 2u) != 0;
  auto rebuild = [&]() {
    SendDlgItemMessageW(h, kStapleList, CB_RESETCONTENT, 0, 0);
    EnableDlgItem(h, kStapleListLabel);
    EnableDlgItem(h, kStapleList);
  };
  auto add = [&](UINT id, WORD code) { AddStapleItem(kStapleList, id, code); };
  // 4.
  if (m_nSaddleTray > 0 || bSaddle) {
    if (m_bExtendedFinishing) {
      // For other tray types the list is left as it is: rebuild is not called, so the rows from
      // the last fill or from ShowStapleGroup remain.
      if (SaddleTrayType(t)) {
        rebuild();
        add(6306, 2);
        add(6307, 4);
        add(6308, 3);
        if (bDuplexAvail && bBookletAvail) add(6312, 1);
        if (!BookletOn()) {
          ShowStapleSetSize();
          AddSideStapleItems();
          if (StapleCode() == 1) SetStapleCode(2);
        } else {
          SetStapleCode(1);
          DisableDlgItem(h, kStapleListLabel);
          DisableDlgItem(h, kStapleList);
        }
      }
    } else if (m_wModelClass == 1) {
      rebuild();
      add(6306, 2);
      add(6307, 4);
      add(6308, 3);
      const INT code = SelectedPaperCode();
      const ModelDataRecord* pMedia = m_pPrinterData->GetCurrentMediaTypeRecord();
      // Matters mostly for paper 285, which bThird rules out. Paper 299 normally passes bThird
      // anyway and needs this test just for media type 259 on model group A.
      const bool bFirst = ((bDuplexAvail && bBookletAvail) || (!bBookletAvail && ReadMDField<BYTE>(pMedia, offsetof(MDMediaTypeRecord, bStaple)))) &&
                          o.bFinisherInstalled && (code == 285 || code == 299);
      const bool bThird = code != 13 && code != 287 && code != 292 && code != 285 && code != 286 &&
                          !(m_bModelGroupA && ReadMDField<WORD>(pMedia, offsetof(MDMediaTypeRecord, wValueId)) == 259);
      if (IsDuplexAvailable() && !m.bCarbonCopy && (m_bFoldUnitA || m_bFoldUnitB) &&
          (bFirst || IsPaper286Excluded() || bThird))
        add(6312, 1);
      BookletClose();
    } else if (m_wModelClass == 2) {
      rebuild();
      add(6306, 2);
      add(6307, 4);
      BookletClose();
    } else {
      rebuild();
      // On tray type 69 with a fold unit, saddle stitch is the one position offered, so the corner
      // and two-staple rows are left out.
      if (!(t == 69 && AnyFoldUnit())) {
        add(6306, 2);
        add(6308, 3);
      }
      if (t == 69 || (bDuplexAvail && bBookletAvail)) add(6312, 1);
      if (!AnyFoldUnit()) BookletClose();
    }
  } else {
    // 5.
    rebuild();
    add(6306, 2);
    const WORD c = StapleCode();
    if (!m_bExtendedFinishing && m_wModelClass == 1) {
      if (!m_bSimpleFinisher) {
        add(6307, 4);
        if (IsSaddleItemAllowed()) add(6308, 3);
      }
      // The code set here need not be in the list. With a simple finisher and header class 4, code
      // 1 becomes 3 although only the corner row exists; SelectItemByCode then falls back to the
      // first row, and code 2 is what gets stored at the end.
      if (c == 1) SetStapleCode(wClass < 6 ? 3 : 2);
    } else if (!m_bExtendedFinishing && m_wModelClass == 2) {
      add(6307, 4);
      if (c == 1 || c == 3) SetStapleCode(2);
    } else if (!m_bExtendedFinishing) {
      add(6308, 3);
      if (c == 1) SetStapleCode(3);
    } else if (!m_bMultiFinisher) {
      if (wClass != 4) add(6307, 4);
      if (c != 2 && c != 4) SetStapleCode(2);
    } else {
      add(6307, 4);
      add(6308, 3);
      AddSideStapleItems();
      // Code 5 is one of the side positions, which is why AddSideStapleItems has to run first.
      // Header class 4 takes the plain two-staple code 3 instead.
      if (c == 1 || c == 3) SetStapleCode(wClass == 4 ? 3 : 5);
    }
  }
  // 6, 7.
  const WORD c = StapleCode();
  if (c >= 5 && c <= 7) {
    AddSideStapleItems();
    EnableStapleSetSize();
  }
  // Has the last word on the set-size controls: a model without a staple-set size gets them
  // disabled even if the step above has just enabled them, and saddle stitch takes no set size
  // either.
  if (!HeaderHas(model_header::kStapleCount) || c == 1) {
    DisableStapleSetSize();
  } else {
    AddSideStapleItemsForSetSize();
    EnableStapleSetSize();
  }
  WORD w = StapleCode();
  SelectItemByCode(kStapleList, &w);
  // The code is stored again because the lookup may have replaced it. After this the stored
  // position is one that the list offers, provided the list has rows.
  SetStapleCode(w);
  // 8.
  if (SendDlgItemMessageW(h, kStapleList, CB_GETCURSEL, 0, 0) == CB_ERR &&
      !IsWindowEnabled(GetDlgItem(h, kStapleList)))
    SendDlgItemMessageW(h, kStapleList, CB_SETCURSEL, 0, 0);
}

void CControlSetFinishing::ClearStapleSetSizeInMain() {
  if (!m_pdMain) return;
  // Depending on the model the set size is kept in the low byte of a word of its own or in masked
  // bits of the staple word, and only that part is cleared.
  if (Header().HasOwnStapleCount()) m_pdMain->wStapleCount &= 0xFF00;
  else m_pdMain->Staple.wStaple &= static_cast<WORD>(~kStapleSetMask);
}

// Works out from tray, paper, booklet and fold units whether stapling is possible, then corrects
// the staple word, the booklet settings and the controls to match. Handlers that change the tray,
// the feeding edge or the staple position call it after storing their change, since it reads
// everything back from PDMAIN and m_nTrayIndex.
void CControlSetFinishing::UpdateStapleState() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  HWND h = GetPageWindow();
  auto selectAndWrite = [&]() {
    WORD w = StapleCode();
    SelectItemByCode(kStapleList, &w);
    SetStapleCode(w);
  };
  // 1.
  const bool b9162Edge = (m.dwFold2 & 4u) && (m.wFeedingEdge & kEdgeOn) && LOBYTE(m.wFeedingEdge) == 4;
  if (b9162Edge) m_bStapleAtTray = 1;
  // If the tray has no stapler and the edge case above does not apply, nothing is touched, neither
  // the settings nor the controls.
  if (!m_bStapleAtTray) return;
  // 2.
  const BYTE* u = UnitOf(m_nTrayIndex);
  // A booklet job needs a unit that can saddle stitch; without booklet any available stapler will
  // do. The separate-edge case overrides the paper block but not the other two conditions.
  const bool bPossible = (!IsStapleBlockedPaper() || b9162Edge) && IsStapleAvailable() && (!BookletOn() || UnitSaddle(u));
  const WORD t = TrayType(m_nTrayIndex);
  if (bPossible) {
    if (!m_bExtendedFinishing || !UnitSaddle(u)) {
      // 3.
      if (t == 69 && (!AnyFoldUnit() || StapleOn() || (BookletOn() && BookletMode() == 0))) {
        // Tray type 69 is tied to saddle stitch, so stapling is switched on and the code forced.
        // The on bit must be set before DisableStapleList, which would otherwise reset the code to
        // the corner.
        m.Staple.wStaple |= kStapleOn;
        SetStapleCode(kStapleSaddle);
        if (AnyFoldUnit() && (m.Booklet.wFlags & 2u) && !BookletOn()) {
          // Switches booklet on and clears its mode, along with bits 2 and 3. Flags of 0x2006
          // become 0x0003: still available, now on, mode 0. Duplex and two pages per sheet are set
          // together with it, since the booklet layout depends on them.
          m.Booklet.wFlags = static_cast<WORD>((m.Booklet.wFlags | 1u) & ~0x300Cu);
          m.Duplex.wFlags |= 1u;
          m.Duplex.wDuplex = static_cast<WORD>((m.Duplex.wDuplex & 0xC000) | 3);
          m.Nup.wPagesPerSheet = 2;
          if (m_pPrinterSetup) m_pPrinterSetup->wTpdlOptions &= static_cast<WORD>(~(1u << 15));
          m.Nup.wOrder = 12;
          m.Nup.dwFlags &= ~1u;
          DisableFeedEdge();
          DisableDlgItem(h, kShiftButton);
        }
        m_bStapleDisabled = 0;
        DisableStapleList();
        selectAndWrite();
        UpdatePunchAllowed();
      } else {
        // The flag has to be cleared first, because FillStapleList returns at once while it is
        // set.
        m_bStapleDisabled = 0;
        EnableDlgItem(h, kStapleGroupTitle);
        EnableDlgItem(h, kSeparationLine);
        if (StapleOn()) FillStapleList();
        else DisableStapleList();
        // Set after the fill so that the list is still built. From here on the check box is not
        // enabled below, and OnStapleToggle ignores clicks, so the booklet can't lose its staples.
        if (BookletOn() && !AnyFoldUnit() && StapleCode() == kStapleSaddle && StapleOn()) m_bStapleDisabled = 1;
      }
    } else {
      // 4.
      if (SaddleTrayType(t)) {
        if (BookletOn() && (m_bFoldUnitA || m_bFoldUnitB)) {
          // Moves the booklet to mode 1 before the group is disabled. In mode 0 DisableStapleGroup
          // could switch stapling back on for a blocked paper.
          m.Booklet.wFlags = static_cast<WORD>((m.Booklet.wFlags & ~0x3000u) | 0x1000u);
          m.Staple.wStaple &= static_cast<WORD>(~(kStapleAvailable | kStapleOn));
          selectAndWrite();
          DisableStapleGroup();
        } else if (!BookletOn()) {
          m_bStapleDisabled = 0;
          EnableDlgItem(h, kStapleGroupTitle);
          EnableDlgItem(h, kSeparationLine);
          if (StapleOn()) FillStapleList();
          else DisableStapleList();
        } else {
          m.Staple.wStaple |= kStapleOn;
          SetStapleCode(kStapleSaddle);
          m_bStapleDisabled = 0;
          DisableStapleList();
          selectAndWrite();
          UpdatePunchAllowed();
        }
      } else if (BookletOn() && BookletMode() == 0) {
        m.Staple.wStaple |= kStapleOn;
        SetStapleCode(kStapleSaddle);
        m_bStapleDisabled = 0;
        DisableStapleList();
        selectAndWrite();
        UpdatePunchAllowed();
      }
    }
    // 5.
    selectAndWrite();
    m.Staple.wStaple |= kStapleAvailable;
  } else {
    // 6.
    m.Staple.wStaple &= static_cast<WORD>(~(kStapleAvailable | kStapleOn));
    // The saddle code is replaced first if the tray's unit can't do it. DisableStapleGroup then
    // sees the corrected code, which matters because a saddle code is one of its conditions for
    // keeping stapling on.
    selectAndWrite();
    DisableStapleGroup();
  }
  // 7.
  if (m.wOutputBin != 0 && BookletOn() && (m.Duplex.wFlags & 8u) && (m.Booklet.wFlags & 2u) &&
      UnitSaddle(UnitOf(m.wOutputBin)) && !AnyFoldUnit() && !m_bSeparationChosen)
    m.Staple.wStaple |= kStapleOn;
  // 8.
  if (!(m.Staple.wStaple & kStapleAvailable)) ClearStapleSetSizeInMain();
  // 9.
  const INT dest = DestPaperCode();
  if ((dest == 299 || dest == 285) && TrayType(m.wOutputBin) == 9) {
    m.Punch.wPunch &= static_cast<WORD>(~(1u << 14));
    UpdatePunchAllowed();
  }
  // 10.
  if (m_bEditable && !m_bStapleDisabled) EnableDlgItem(h, kStapleCheck);
  CheckDlgButton(h, kStapleCheck, StapleOn() ? BST_CHECKED : BST_UNCHECKED);
  Repaint(kPicStaple);
}

void CControlSetFinishing::RefreshSeparationAfterStaple() {
  if (!m_pdMain) return;
  HWND h = GetPageWindow();
  // Stapling and offset separation exclude each other, and stapling wins: the offset flag is
  // dropped, and m_bSortDisabled makes OnSeparationCommand ignore clicks. If stapling is off and
  // offset is on, the staple group is disabled instead. With neither on, the separation title and
  // frame are enabled again.
  if (StapleOn()) {
    m_pdMain->dwFlags &= ~kOffsetSeparation;
    m_bSortDisabled = 1;
    UpdateSeparationRadios();
  } else if (m_pdMain->dwFlags & kOffsetSeparation) {
    UpdateSeparationRadios();
    DisableStapleGroup();
  } else {
    m_bSortDisabled = 0;
    EnableDlgItem(h, kSeparationTitle);
    EnableDlgItem(h, kSeparationFrame);
    UpdateSeparationRadios();
  }
  RepaintAll();
}

bool CControlSetFinishing::IsStapleBlockedPaper() {
  tabrules::InstalledOptions o;
  ScanInstalledOptions(&o);
  return m_bModelGroupA && DestPaperCode() == 299 && (m_wFinisherOption == 6822 || m_wFinisherOption == 6823);
}

INT CControlSetFinishing::ShowStaplePaperMessage(UINT nTag) {
  // Tag 1489 stands for the corner; any other tag, such as the 1750 that OnStapleList passes, for
  // the other corner. Without a DEVMODE the page counts as portrait.
  const WORD wCode = nTag == 1489 ? kStapleCorner : kStapleOtherCorner;
  const bool bPortrait = !m_pDevMode || m_pDevMode->dmOrientation == 1;
  ShowMessage(GetPageWindow(), StaplePaperMessageText(SelectedPaperCode(), wCode, bPortrait), 976, MB_OK);
  return 0;
}

// ---- Staple-set size -------------------------------------------------------------------

void CControlSetFinishing::ShowStapleSetSize() {
  HWND h = GetPageWindow();
  ShowDlgItem(h, kSetSizeLabel);
  ShowDlgItem(h, kSetSizeList);
}

void CControlSetFinishing::EnableStapleSetSize() {
  HWND h = GetPageWindow();
  EnableDlgItem(h, kSetSizeLabel);
  EnableDlgItem(h, kSetSizeList);
  RefreshStapleSetSize();
}

void CControlSetFinishing::DisableStapleSetSize() {
  HWND h = GetPageWindow();
  DisableDlgItem(h, kSetSizeLabel);
  DisableDlgItem(h, kSetSizeList);
}

// Gives the largest staple set for the current tray and paper, or 0 when the model or the tray's
// unit has no set size. RefreshStapleSetSize takes 0 as a sign to leave the controls alone.
INT CControlSetFinishing::GetMaxStapleSetSize() {
  if (!HeaderHas(model_header::kStapleCount)) return 0;
  const BYTE* u = UnitOf(m_nTrayIndex);
  if (!UnitSets(u)) return 0;
  INT nSmall = 0, nLarge = 0;
  // With option 6822 or 6823 installed, fixed limits replace those in the unit record: paper 9
  // then gives 100 and paper 8 gives 38. Otherwise the limits are read from bytes 32 and 34 of the
  // record, with memcpy because a byte pointer promises no alignment for a WORD.
  if (OptionInstalled(13, 6822) || OptionInstalled(13, 6823)) {
    nSmall = 100;
    nLarge = 38;
  } else {
    WORD a = 0, b = 0;
    std::memcpy(&a, u + 32, 2);
    std::memcpy(&b, u + 34, 2);
    nSmall = a;
    nLarge = b;
  }
  const INT code = DestPaperCode();
  if (code == 9 || code == 13 || code == 1) return nSmall;
  if (code == 287 && ((m_nDeviceClass == 2 && (m_nModelFamily == 39 || m_nModelFamily > 41)) ||
                      (m_nDeviceClass == 1 && m_nModelFamily == 46))) {
    // Paper 287 on these models takes the unit's own first limit, even when an installed option
    // has set the fixed ones above.
    WORD a = 0;
    std::memcpy(&a, u + 32, 2);
    return a;
  }
  return nLarge;
}

void CControlSetFinishing::FillStapleSetSizeList() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !m_pPrinterData) return;
  // 1, 2.
  m_nStapleSetMax = GetMaxStapleSetSize();
  const LRESULT nItems = SendDlgItemMessageW(h, kSetSizeList, CB_GETCOUNT, 0, 0);
  if (m_nStapleSetMax != 0 && nItems != 0) {
    if (nItems == m_nStapleSetMax + 1) return;
    SendDlgItemMessageW(h, kSetSizeList, CB_RESETCONTENT, 0, 0);
  }
  // A maximum of 0 still gives a list, with 50 as its limit. The limit is then cut to the size of
  // m_awStapleSetValues, so that the loop filling the table can't run past its end.
  INT nMax = m_nStapleSetMax == 0 ? 50 : m_nStapleSetMax;
  // The list's value table holds at most its own size.
  const INT nTable = static_cast<INT>(sizeof(m_awStapleSetValues) / sizeof(m_awStapleSetValues[0]));
  if (nMax > nTable) nMax = nTable;
  if (SendDlgItemMessageW(h, kSetSizeList, CB_GETCOUNT, 0, 0) > 0) return;
  // 3, 4.
  for (INT i = 0; i < nMax; ++i) m_awStapleSetValues[i] = static_cast<WORD>(i + 2);
  WCHAR sz[401] = {};
  INT nForm = 0;
  m_pPrinterData->GetString(6368, sz, 400, &nForm, 0);
  LRESULT idx = SendDlgItemMessageW(h, kSetSizeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
  if (idx >= 0) SendDlgItemMessageW(h, kSetSizeList, CB_SETITEMDATA, static_cast<WPARAM>(idx), 0);
  // Row 0 holds the text for no set size, and row k shows the number k + 1. With a limit of 50 the
  // rows after the first read 2 to 50, which makes 50 rows in all.
  for (INT k = 1; k < nMax; ++k) {
    char a[12];
    std::snprintf(a, sizeof(a), "%d", k + 1);
    const std::u16string w = zv::Utf8ToUtf16(a);
    idx = SendDlgItemMessageW(h, kSetSizeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str()));
    // The item data equals the row index, and the other set-size methods count on it: the size is
    // the data plus one. A sorted combo box would break this, because rows would no longer land in
    // the order they are added.
    if (idx >= 0) SendDlgItemMessageW(h, kSetSizeList, CB_SETITEMDATA, static_cast<WPARAM>(idx), idx);
  }
  // 5.
  if (SendDlgItemMessageW(h, kSetSizeList, CB_GETCURSEL, 0, 0) == CB_ERR) {
    if (PdlClass() != 7 && !m_pPrinterData->HasWritePermission()) {
      INT stored = StoredStapleSetSize();
      // Turns a stored size into a row index, so 5 becomes 4. A value of 0 or one above the limit
      // goes through SelectItemByCode, which falls back to the first row if no item carries it.
      if (stored != 0) --stored;
      if (stored == 0 || stored > nMax) {
        WORD w = static_cast<WORD>(stored);
        SelectItemByCode(kSetSizeList, &w);
      } else {
        SendDlgItemMessageW(h, kSetSizeList, CB_SETCURSEL, static_cast<WPARAM>(stored), 0);
      }
    } else {
      SendDlgItemMessageW(h, kSetSizeList, CB_SETCURSEL, 0, 0);
    }
  }
}

void CControlSetFinishing::UpdateStapleSetSizeLabel() {
  HWND h = GetPageWindow();
  if (!h || !m_pPrinterData) return;
  WCHAR sz[401] = {};
  INT nForm = 0;
  m_pPrinterData->GetString(665, sz, 380, &nForm, 0);
  const BYTE b = LOBYTE(m_wLanguage);
  char tail[24];
  // The tail closes a parenthesis that string 665 has to open. For these three language values the
  // access key follows in its own brackets after the number. m_nStapleSetMax must be current here,
  // which is why RefreshStapleSetSize computes it first.
  std::snprintf(tail, sizeof(tail), (b == 1 || b == 13 || b == 41) ? " %d)(&L)" : " %d)", m_nStapleSetMax);
  const std::u16string text = std::u16string(sz) + zv::Utf8ToUtf16(tail);
  SetDlgItemTextW(h, kSetNoneRadio, text.c_str());
}

void CControlSetFinishing::RefreshStapleSetSize() {
  m_nStapleSetMax = GetMaxStapleSetSize();
  if (m_nStapleSetMax == 0) return;
  UpdateStapleSetSizeLabel();
  FillStapleSetSizeList();
  HWND h = GetPageWindow();
  // A size within the limit maps directly to its row, so 5 selects index 4. A size above it is
  // looked up by item data and normally ends on the first row; m_nStapleSetSize itself is not
  // corrected here.
  if (m_nStapleSetSize != 0 && m_nStapleSetSize <= m_nStapleSetMax) {
    SendDlgItemMessageW(h, kSetSizeList, CB_SETCURSEL, static_cast<WPARAM>(m_nStapleSetSize - 1), 0);
  } else {
    WORD w = static_cast<WORD>(m_nStapleSetSize ? m_nStapleSetSize - 1 : 0);
    SelectItemByCode(kSetSizeList, &w);
  }
}

// ---- Commands ------------------------------------------------------------------------------

bool CControlSetFinishing::IsSaddleChoice(WORD wCode) const {
  if (wCode != kStapleSaddle) return false;
  // The saddle code calls for the booklet setup in two cases: a fold unit is present, no separate
  // saddle tray exists and the current tray can stitch, or there is a separate saddle tray to send
  // the job to.
  return (AnyFoldUnit() && m_nSaddleTray == 0 && SaddleAtTray()) || m_nSaddleTray > 0;
}

// Makes the whole job a booklet once saddle stitch is chosen: booklet flags, duplex, two pages per
// sheet, then the panel's list and preview. It uses m_pdMain without a test, so callers must have
// checked it. bFromList is true when the user picked the position in the list, and then the 9162
// fold and the scaling are reset as well.
void CControlSetFinishing::BookletSetUp(bool bFromList) {
  PDMAIN& m = *m_pdMain;
  HWND h = GetPageWindow();
  // 1, 2.
  m.Booklet.wFlags = static_cast<WORD>((m.Booklet.wFlags | 1u) & ~0x000Cu);
  if (StapleCode() == kStapleSaddle) m.Booklet.wFlags &= static_cast<WORD>(~0x3000u);
  m.Duplex.wFlags |= 1u;
  m.Duplex.wDuplex = static_cast<WORD>((m.Duplex.wDuplex & 0xC000) | 3);
  m.Nup.dwFlags &= ~1u;
  // 3.
  if (bFromList && StapleCode() == kStapleSaddle) ResetFold9162();
  // 4.
  CheckDlgButton(h, kSetNoneRadio, BST_CHECKED);
  CheckDlgButton(h, kSetCountRadio, BST_UNCHECKED);
  m_nStapleSetSize = 0;
  // 5.
  m.Nup.wPagesPerSheet = 2;
  if (m_pPrinterSetup) m_pPrinterSetup->wTpdlOptions &= static_cast<WORD>(~(1u << 15));
  m.Nup.wOrder = 12;
  m.Nup.dwFlags |= 1u << 3;
  // 6.
  CPanelDlg* pPanel = Panel();
  auto* pList = pPanel ? pPanel->GetSettingsList() : nullptr;
  if (bFromList && m.Nup.wPagesPerSheet != 1) {
    m.Scale.wScalePercent = 100;
    if (pList) pList->UpdateScaling("100%", nullptr);
  }
  // 7.
  ApplyConstraints();
  // The panel is told after ApplyConstraints, so the preview and the list are refreshed from
  // settings to which the rules have been applied.
  if (pPanel) {
    pPanel->UpdateDocumentView();
    if (pList) {
      pList->UpdateN_Up(m.Nup.wPagesPerSheet, nullptr);
      pList->UpdateDuplex(3, false, nullptr);
    }
    pPanel->ShowLayoutImage(false);
  }
}

void CControlSetFinishing::ChooseTrayAfterStaple(bool bFromList) {
  PDMAIN& m = *m_pdMain;
  if (IsSaddleChoice(StapleCode())) {
    // The stored output tray and m_nTrayIndex are moved together here and below. Later steps read
    // one or the other, so changing just one would have them judge different trays.
    if (!SaddleAtTray()) {
      m.wOutputBin = static_cast<WORD>(m_nSaddleTray);
      m_nTrayIndex = m_nSaddleTray;
    }
    BookletSetUp(bFromList);
  } else if (m_nTrayIndex != 0) {
    m.wOutputBin = static_cast<WORD>(m_nTrayIndex);
  } else {
    m.wOutputBin = static_cast<WORD>(m_nStapleTray);
    m_nTrayIndex = m_nStapleTray;
  }
  // Moving the job marks the tray's stapling capability with it.
  if (StapleOn()) m.Staple.wStaple |= kStapleAvailable;
  if (CPanelDlg* pPanel = Panel()) {
    if (auto* pList = pPanel->GetSettingsList()) pList->UpdateDestination(m.wOutputBin, nullptr);
    pPanel->UpdateDestination3D(m.wOutputBin);
  }
  // The tray is applied first and the staple state recomputed after it, because UpdateStapleState
  // judges the tray that has just been chosen.
  ApplyOutputTray();
  UpdateStapleState();
}

void CControlSetFinishing::OnStapleToggle() {
  if (!m_bInitialized || m_bStapleDisabled || !m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  HWND h = GetPageWindow();
  // Refuses the click where booklet decides: staples can't be taken from a saddle-stitched booklet
  // in mode 0, nor added to one in mode 1 when no folding output tray exists. Nothing has been
  // marked or changed at this point.
  if (StapleCode() == kStapleSaddle && BookletOn() &&
      ((StapleOn() && BookletMode() == 0) || (!StapleOn() && BookletMode() == 1 && !HasFoldingOutputTray())))
    return;
  // 1.
  MarkChanged();
  m.Staple.wStaple ^= kStapleOn;
  const bool bCapability = m_pPrinterData->CheckModelCapability();
  if (StapleOn()) {
    // 2.
    if (HasEdgeUnit() && bCapability && !m_bSeparationChosen && StapleCode() != kStapleSaddle &&
        !((m.wFullBleed & 1u) && HeaderHas(model_header::kFullBleedRestriction)) &&
        !(HeaderHas(model_header::kBiFoldUnit) && (m.Fold.dwFold & 1u)) &&
        !(HeaderHas(model_header::kTriFoldUnit) && (m.Fold.dwFold & 2u)) && !m.TabPrintSettings.bTabInsert &&
        PdlClass() != 7) {
      // Stapling brings the feeding edge with it unless separation, full bleed, folding or index
      // tabs forbid it. This comes before FillStapleList because AddStapleItem words the corner
      // items by the edge.
      m.wFeedingEdge |= kEdgeOn;
      UpdatePunchRadios();
    }
    FillStapleList();
    const LRESULT sel = SendDlgItemMessageW(h, kStapleList, CB_GETCURSEL, 0, 0);
    // The code is taken from the row actually selected, so that the tray chosen next suits a
    // position the rebuilt list really offers.
    if (sel != CB_ERR)
      SetStapleCode(static_cast<WORD>(SendDlgItemMessageW(h, kStapleList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0)));
    ChooseTrayAfterStaple(false);
    if (HeaderHas(model_header::kFold9162Unit) && StapleCode() != kStapleSaddle) EnableFold9162Group();
    if (m_bOffsetOffered || m_bRotateOffered) DisableSeparationGroup();
    if (BothFoldUnits()) {
      ResetBiFold();
      ResetTriFold();
      if (HeaderHas(model_header::kZFoldUnit)) ResetZFold();
      WORD w = static_cast<WORD>(m.Staple.wStaple >> kStapleSetShift);
      SelectItemByCode(kSetSizeList, &w);
    }
  } else {
    // 3.
    DisableStapleList();
    // The edge is shared with punching, so it is released only when no punch is on. The mask
    // clears the on bit and the edge code together.
    if (HasEdgeUnit() && bCapability && !(m.Punch.wPunch & kPunchOn)) {
      m.wFeedingEdge = static_cast<WORD>(m.wFeedingEdge & ~(kEdgeOn | 0xFF));
      UpdatePunchRadios();
    }
    // Separation comes back only if the edge went off as well; an edge kept for punching still
    // excludes it.
    if ((m_bOffsetOffered || m_bRotateOffered) && !(m.wFeedingEdge & kEdgeOn)) EnableSeparationGroup();
    if (m_bSeparationOffered && m_bSeparationAtTray) UpdateSeparationGroup();
    if (!BookletOn() && m_nStapleTray > 0 && StapleCode() == kStapleSaddle) SetStapleCode(kStapleCorner);
    if (GetDlgItemInt(h, kSetCountEdit, nullptr, FALSE) != 0) SetDlgItemInt(h, kSetCountEdit, 0, FALSE);
    ClearStapleSetSizeInMain();
    m_nStapleSetSize = 0;
    if (AnyFoldUnit()) {
      WORD w = 0;
      SelectItemByCode(kSetSizeList, &w);
    }
    CheckDlgButton(h, kSetNoneRadio, BST_CHECKED);
    CheckDlgButton(h, kSetCountRadio, BST_UNCHECKED);
    UpdateStapleState();
  }
  // 4.
  ApplyForcedCollation();
  if (HasEdgeUnit()) UpdateFeedEdge();
  FocusControl(kStapleCheck);
  // 5.
  if (StapleCode() == kStapleSaddle) m.Booklet.wFlags &= static_cast<WORD>(~0x3000u);
  // 6.
  if (StapleOn() && !(m.wFeedingEdge & kEdgeOn) && HasEdgeUnit() && (BookletMode() != 0 || !BookletOn())) {
    // Catches the cases where the edge was not switched on above, for instance on models without
    // the capability. A booklet in mode 0 is left out, as its staples need no feeding edge.
    m.wFeedingEdge |= kEdgeOn;
    EnableFeedEdgeControls();
    UpdateStapleState();
  }
  // 7.
  UpdatePunchRadios();
  CheckDlgButton(h, kStapleCheck, StapleOn() ? BST_CHECKED : BST_UNCHECKED);
  RepaintAll();
  UpdateWindow(h);
  RefreshPanel(kStapleList, true);
}

void CControlSetFinishing::OnStapleList(WORD wNotify) {
  HWND h = GetPageWindow();
  // This notification just refreshes the panel. The settings change on CBN_SELENDOK, so that a
  // selection the user abandons does not reach them.
  if (wNotify == CBN_SELCHANGE) {
    RefreshPanel(kStapleList, true);
    return;
  }
  if (wNotify != CBN_SELENDOK || !m_pdMain) return;
  const LRESULT sel = SendDlgItemMessageW(h, kStapleList, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR) return;
  const LRESULT data = SendDlgItemMessageW(h, kStapleList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  if (data == CB_ERR) return;
  // 1.
  MarkChanged();
  WORD code = static_cast<WORD>(data & 0xFF);
  SetStapleCode(code);
  // 2.
  ChooseTrayAfterStaple(true);
  // 3.
  if (m_bOffsetOffered || m_bRotateOffered) DisableSeparationGroup();
  // 4.
  code = StapleCode();
  // The code and the unit are read anew because ChooseTrayAfterStaple may have moved the job to
  // another tray and UpdateStapleState may have replaced the code.
  const BYTE* u = UnitOf(m_nTrayIndex);
  const bool bSets = HeaderHas(model_header::kStapleCount) && UnitSets(u);
  if (code == kStapleCorner || code == kStapleOtherCorner) {
    if (!m_bExtendedFinishing || bSets) {
      if (Header().ModelClass() != 4 && m_wModelClass == 2) ShowStaplePaperMessage(code == kStapleCorner ? 1489 : 1750);
    } else {
      DisableDlgItem(h, 1807);
    }
  }
  // 5.
  auto finish = [&](bool bPanel) {
    Repaint(kPicStaple);
    UpdateWindow(h);
    if (bPanel) RefreshPanel(kStapleList, true);
  };
  if (code == 1 || code == 3 || code == 5 || code == 6 || code == 7) {
    const bool bSaddle = UnitSaddle(u);
    // From here the chosen position is checked against booklet. Without booklet, or on a unit that
    // can't saddle stitch, models without extended finishing keep code 3 and accept code 1 while a
    // stapler is available; anything else becomes 3.
    if (!BookletOn() || !bSaddle) {
      if (!m_bExtendedFinishing) {
        if (code == 3) {
          UpdateFeedEdge();
          finish(false);
          return;
        }
        if (code == 1 && IsStapleAvailable()) return;
        SetStapleCode(3);
      } else {
        if (!bSets) DisableStapleSetSize();
        if (code >= 5) {
          finish(false);
          return;
        }
      }
    } else if (!m_bExtendedFinishing) {
      if (code != 1) {
        // A booklet on a unit with saddle stitch takes no other position here, so picking 3 is
        // turned back into 1. The lookup below then moves the list to the corrected code.
        SetStapleCode(1);
      } else {
        UpdateFeedEdge();
        finish(true);
        return;
      }
    } else if (!m_bFoldUnitA && !m_bFoldUnitB) {
      if (!bSets) DisableStapleSetSize();
      if (code == 1) {
        finish(false);
        return;
      }
      SetStapleCode(1);
    } else {
      if (!bSets) DisableStapleSetSize();
      if (code >= 5) {
        finish(false);
        return;
      }
    }
    WORD w = StapleCode();
    SelectItemByCode(kStapleList, &w);
    SetStapleCode(w);
  }
  // 6.
  if (m_bExtendedFinishing) {
    UpdatePunchAllowed();
    if (HeaderHas(model_header::kStapleCount) && StapleCode() != kStapleSaddle) EnableStapleSetSize();
  }
  UpdateWindow(h);
  RefreshPanel(kStapleList, true);
}

void CControlSetFinishing::OnStapleSetList(WORD wNotify) {
  HWND h = GetPageWindow();
  if (wNotify == CBN_SELCHANGE) {
    RefreshPanel(kSetSizeList, true);
    return;
  }
  if (wNotify != CBN_SELENDOK) return;
  const LRESULT sel = SendDlgItemMessageW(h, kSetSizeList, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR) return;
  const LRESULT d = SendDlgItemMessageW(h, kSetSizeList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  if (d == CB_ERR) return;
  // The inverse of the row layout made by FillStapleSetSizeList: data 4 is the row reading 5 and
  // gives size 5, while data 0 means no set size, not 1.
  m_nStapleSetSize = d == 0 ? 0 : static_cast<INT>(d) + 1;
  MarkChanged();
}

void CControlSetFinishing::OnSetCountEdit(WORD wNotify) {
  HWND h = GetPageWindow();
  if (wNotify == EN_CHANGE) {
    SendDlgItemMessageW(h, kSetCountEdit, EM_LIMITTEXT, 2, 0);
    char sz[3] = {};
    GetDlgItemTextA(h, kSetCountEdit, sz, sizeof(sz));
    // A character that is not a digit puts back the last accepted number. SetDlgItemInt raises
    // EN_CHANGE again, and that nested call finds digits only, so it ends there.
    for (const char* p = sz; *p; ++p) {
      if (*p < '0' || *p > '9') {
        SetDlgItemInt(h, kSetCountEdit, static_cast<UINT>(m_nStapleSetSize), FALSE);
        return;
      }
    }
    if (sz[0]) {
      INT v = std::atoi(sz);
      const INT before = v;
      // With a maximum of 50, typing 75 becomes 50 and 0 becomes 2. A single 1 is let through
      // because it may be the start of 12; leaving the field raises it to 2.
      if (v > 0 && v > m_nStapleSetMax) v = m_nStapleSetMax;
      if (v <= 0) v = 2;
      // Written only when the value was corrected. Each write raises EN_CHANGE, so writing
      // unconditionally would make the handler call itself without end.
      if (v != before) SetDlgItemInt(h, kSetCountEdit, static_cast<UINT>(v), FALSE);
      m_nStapleSetSize = v;
    }
    MarkChanged();
  } else if (wNotify == EN_KILLFOCUS) {
    char sz[3] = {};
    GetDlgItemTextA(h, kSetCountEdit, sz, sizeof(sz));
    // An empty field, 0 and 1 are not sets that can be stapled, so leaving the field with one of
    // them stores 2.
    if (sz[0] && std::atoi(sz) > 1) return;
    SetDlgItemInt(h, kSetCountEdit, 2, FALSE);
    m_nStapleSetSize = 2;
  }
}

void CControlSetFinishing::OnSeparationCommand(INT nCtrlId) {
  // m_bSortDisabled is set while stapling excludes separation, so clicks on the pictures and
  // radios have no effect then.
  if (m_bSortDisabled || !m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  const DWORD before = m.dwFlags;
  if (nCtrlId == kNoSeparationRadio || nCtrlId == kPicNoSeparation) {
    if (m_bSeparationChosen) MarkChanged();
    m_bSeparationChosen = 0;
    FocusControl(kNoSeparationRadio);
    if (before & (kOffsetSeparation | kRotateSeparation)) {
      m.dwFlags &= ~(kOffsetSeparation | kRotateSeparation);
      OnSeparationChanged();
    }
  } else if (nCtrlId == kOffsetRadio || nCtrlId == kPicOffset) {
    if (!m_bHasOffsetControl || !m_bOffsetOffered) return;
    if (!(before & kOffsetSeparation)) MarkChanged();
    m_bSeparationChosen = 1;
    if (!(before & kOffsetSeparation) || (before & kRotateSeparation)) {
      // Offset and rotate are mutually exclusive flags, so setting one clears the other in the
      // same step. OnSeparationChanged runs only when the flags really change; choosing the active
      // kind again does not trigger it.
      m.dwFlags = (m.dwFlags | kOffsetSeparation) & ~kRotateSeparation;
      OnSeparationChanged();
      FocusControl(kOffsetRadio);
    }
  } else {
    if (!m_bHasRotateControl || !m_bRotateOffered || !m_bRotateUsable) return;
    if (!(before & kRotateSeparation)) MarkChanged();
    m_bSeparationChosen = 1;
    if ((before & kOffsetSeparation) || !(before & kRotateSeparation)) {
      m.dwFlags = (m.dwFlags & ~kOffsetSeparation) | kRotateSeparation;
      OnSeparationChanged();
      FocusControl(kRotateRadio);
    }
  }
  // Index tabs take no fold, staple, punch or finishing edge.
  if (TabInsertOn() && nCtrlId != kRotateRadio && nCtrlId != kPicRotate) ResetFinishingForIndexTab();
  ApplyForcedCollation();
  UpdateWindow(GetPageWindow());
  RefreshPanel(nCtrlId, true);
}

void CControlSetFinishing::OnEdgeToggle(INT nCtrlId) {
  if (!HasEdgeUnit() || !m_bInitialized || !m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  // The edge can't be toggled while something else governs it: a separation, a saddle stitch, a
  // fold, full bleed or index tabs. Models with the capability are refused too, because there
  // OnStapleToggle and OpenPunchPositionDialog set the edge along with staples and punch holes.
  if ((m_bSeparationChosen && !(m.dwFold2 & 4u)) || (StapleOn() && StapleCode() == kStapleSaddle) ||
      ((m.wFullBleed & 1u) && HeaderHas(model_header::kFullBleedRestriction)) ||
      (HeaderHas(model_header::kBiFoldUnit) && BiFoldOn()) || (HeaderHas(model_header::kTriFoldUnit) && TriFoldOn()) ||
      (HeaderHas(model_header::kZFoldUnit) && ZFoldOn()) || m.TabPrintSettings.bTabInsert || PdlClass() == 7 ||
      m_pPrinterData->CheckModelCapability())
    return;
  MarkChanged();
  m.wFeedingEdge ^= kEdgeOn;
  UpdateFeedEdge();
  if (m.wFeedingEdge & kEdgeOn) {
    EnableFeedEdgeControls();
    if ((m_bOffsetOffered && !(m.dwFold2 & 4u)) || m_bRotateOffered) DisableSeparationGroup();
    m.dwFlags &= ~(1u << 28);
  } else {
    if ((m_bOffsetOffered || m_bRotateOffered) && !StapleOn()) EnableSeparationGroup();
    // Switching the edge off also drops the edge code, and UpdateFeedEdge runs a second time so
    // that the controls follow the cleared value.
    m.wFeedingEdge &= 0xFF00;
    UpdateFeedEdge();
  }
  // With an output tray set, both stapling and punching depend on the new edge. With tray 0 there
  // is no particular unit to judge, so just the punch is rechecked.
  if (m.wOutputBin != 0) {
    UpdateStapleState();
    UpdatePunchAllowed();
  } else if (IsPunchAvailable()) {
    RecheckPunchAfterFeedEdge(nCtrlId);
  }
  UpdateFeedEdgeOrientation();
  FocusControl(kEdgeCheck);
  RefreshPanel(kPanelEdgeToggle, true);
  UpdateSeparationRadios();
  UpdatePunchRadios();
  RepaintAll();
}

void CControlSetFinishing::OnEdgeList(WORD wNotify) {
  HWND h = GetPageWindow();
  if (wNotify == CBN_SELCHANGE) {
    m_nEdgeSelection = static_cast<INT>(SendDlgItemMessageW(h, kEdgeList, CB_GETCURSEL, 0, 0));
    RefreshPanel(kEdgeList, true);
    return;
  }
  if (wNotify != CBN_SELENDOK || !m_pdMain) return;
  const LRESULT sel = SendDlgItemMessageW(h, kEdgeList, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR) return;
  const LRESULT d = SendDlgItemMessageW(h, kEdgeList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  if (d == CB_ERR) return;
  MarkChanged();
  // Replaces the edge code in the low byte; the on bit and the orientation fields above it stay as
  // they were.
  m_pdMain->wFeedingEdge = static_cast<WORD>((m_pdMain->wFeedingEdge & 0xFF00) | (d & 0xFF));
  UpdateFeedEdge();
  if (m_pdMain->wOutputBin != 0) {
    UpdateStapleState();
    UpdatePunchAllowed();
  } else if (IsPunchAvailable()) {
    RecheckPunchAfterFeedEdge(kEdgeList);
  }
  UpdateFeedEdgeOrientation();
  UpdateSeparationRadios();
  UpdatePunchRadios();
  RepaintAll();
  RefreshPanel(kEdgeList, true);
  // The separate edges of each orientation: the finishing-edge dialog opens
  // once the list has closed.
  if ((d & 0xFF) == 4) PostMessageW(h, WM_COMMAND, MAKEWPARAM(kEdgeSettings, BN_CLICKED), 0);
}

INT_PTR CControlSetFinishing::OpenMarginShiftDialog() {
  if (!m_pPrinterData || !m_pdMain) return 0;
  // 1, 2.
  DWORD dwUserSet = 0, cb = sizeof(dwUserSet);
  // The setting is read from the user's registry on a client and from the printer's registry data
  // otherwise. The stored unit counts only if the read succeeds, returns a whole DWORD and holds
  // 1; failing that, language 1033 gets unit 0 and any other language unit 2.
  const bool bRead = m_pPrinterData->IsThisClient()
                         ? m_pPrinterData->GetUserReg("IsUserSetChange", &dwUserSet, &cb)
                         : m_pPrinterData->GetPrinterRegData("IsUserSetChange", &dwUserSet, &cb);
  WORD wUnit = 0;
  if (bRead && cb == sizeof(DWORD) && dwUserSet == 1 && m_pPrinterSetup)
    wUnit = static_cast<WORD>(m_pPrinterSetup->sUnits);
  else
    wUnit = m_pPrinterData->GetLanguageId() == 1033 ? 0 : 2;
  // 3.
  if (wUnit == 0) {
    // Unit 0 works in inches, any other value in millimetres; the maximum is the same length in
    // both, 1.0 inch or 25.4 mm. The limits must be set before the dialog is created, since it
    // takes them in its constructor.
    m_dShiftMax = 1.0;
    m_dShiftMin = 0.20185039370078742;
  } else {
    m_dShiftMax = 25.4;
    m_dShiftMin = 5.0;
  }
  // 4.
  auto dialog = std::make_unique<AdvLayoutDlg2>(m_dShiftMax, m_dShiftMin);
  const INT_PTR r = dialog->DoModal(GetPageWindow(), m_pdMain, GetUIManager(), Panel());
  // The page is marked by comparing the settings with the defaults, not by the dialog's result.
  if (!IsSameAsDefault() && m_bEditable) MarkChanged();
  return r;
}

INT_PTR CControlSetFinishing::OpenPunchPositionDialog() {
  if (!m_pdMain) return 0;
  PDMAIN& m = *m_pdMain;
  StaplePosDlg dialog(m.Punch.wPunch & kPunchCodeMask);
  const INT_PTR r = dialog.DoModal(GetPageWindow(), m_pdMain, GetUIManager(), Panel());
  if (r == IDOK) {
    ApplyTrayUnit();
    if (m_bSeparationOffered && m_bSeparationAtTray) UpdateSeparationGroup();
    UpdatePunchRadios();
    RepaintPunchPictures();
    // The feed edge follows the punch position on models whose capability
    // says so.
    if (HasEdgeUnit() && m_pPrinterData->CheckModelCapability() &&
        !(m.dwFlags & (kOffsetSeparation | kRotateSeparation)) && !AutoEdgeBlocked()) {
      // The edge is switched on only after the dialog was confirmed and only where no separation
      // is active, since the two exclude each other.
      m.wFeedingEdge |= kEdgeOn;
      UpdateFeedEdge();
      UpdatePunchRadios();
      Repaint(kPicEdge);
      RefreshPanel(kPanelEdgeToggle, false);
    }
    if (HWND h = GetPageWindow()) InvalidateRect(h, nullptr, TRUE);
  }
  // Runs after a cancelled dialog as well as a confirmed one.
  RestoreRule();
  return r;
}

// Routes the page's commands and returns true for each of them, including those ignored because
// the page is not editable or not yet initialized. A picture shares its handler with the check box
// or radio button it belongs to, so a click on either has the same effect.
bool CControlSetFinishing::OnCommand(WPARAM wParam, LPARAM) {
  if (!m_bEditable || !m_bInitialized) return true;
  const INT id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  switch (id) {
    case kStapleCheck:
    case kPicStaple: OnStapleToggle(); break;
    case kStapleList: OnStapleList(code); break;
    case kSetSizeList: OnStapleSetList(code); break;
    case kSetNoneRadio:
      DisableDlgItem(GetPageWindow(), kSetCountEdit);
      DisableDlgItem(GetPageWindow(), kSetCountSpin);
      // A size of 0 means that no set size was asked for. The count button below instead takes
      // over whatever number the edit field still holds.
      m_nStapleSetSize = 0;
      MarkChanged();
      break;
    case kSetCountRadio:
      EnableDlgItem(GetPageWindow(), kSetCountEdit);
      EnableDlgItem(GetPageWindow(), kSetCountSpin);
      m_nStapleSetSize = static_cast<INT>(GetDlgItemInt(GetPageWindow(), kSetCountEdit, nullptr, TRUE));
      MarkChanged();
      break;
    case kSetCountEdit: OnSetCountEdit(code); break;
    case kNoSeparationRadio:
    case kPicNoSeparation:
    case kOffsetRadio:
    case kPicOffset:
    case kRotateRadio:
    case kPicRotate: OnSeparationCommand(id); break;
    case kEdgeCheck:
    case kPicEdge: OnEdgeToggle(id); break;
    case kEdgeList: OnEdgeList(code); break;
    case kShiftButton:
      if (HasEdgeUnit()) {
        OpenMarginShiftDialog();
        FocusControl(kShiftButton);
        RefreshPanel(kShiftButton, false);
      }
      break;
    case kBiFoldCheck:
    // Folds are passed on under the id of their check box, whichever control was clicked, while
    // the punch choices below use the id of their picture. New controls must follow the convention
    // of their handler.
    case kPicBiFold: OnFoldToggle(kBiFoldCheck); break;
    case kTriFoldCheck:
    case kPicTriFold: OnFoldToggle(kTriFoldCheck); break;
    case kZFoldCheck:
    case kPicZFold: OnFoldToggle(kZFoldCheck); break;
    case kFold9162Check:
    case kPicFold9162: OnFoldToggle(kFold9162Check); break;
    case kBiCountList:
    case kTriCountList:
    case kTriOpeningList:
    case kTriSideList:
    case kBiSideList: OnFoldList(id, code); break;
    case kPunchRadio1:
    case kPicPunch1: OnPunchOff(); break;
    case kPunchRadio2:
    case kPicPunch2: OnPunchChoice(kPicPunch2); break;
    case kPunchRadio3:
    case kPicPunch3: OnPunchChoice(kPicPunch3); break;
    case kPunchRadio4:
    case kPicPunch4: OnPunchChoice(kPicPunch4); break;
    case kPunchRadio5:
    case kPicPunch5: OnPunchChoice(kPicPunch5); break;
    case kPunchSettings:
      // Only a button the punch rules enabled opens the dialog.
      if (IsWindowEnabled(GetDlgItem(GetPageWindow(), kPunchSettings))) {
        OpenPunchPositionDialog();
        FocusControl(kPunchSettings);
        RefreshPanel(kPunchSettings, false);
      }
      break;
    case kEdgeSettings:
      // The edge list's separate-orientation code sends this command; only
      // a model with the feed edge has the dialog.
      if (HasEdgeUnit()) {
        FINISHINGEDGEDLG dialog;
        dialog.DoModal(GetPageWindow(), m_pdMain, GetUIManager(), Panel());
        if (!IsSameAsDefault() && m_bEditable) MarkChanged();
        FocusControl(kEdgeSettings);
        RefreshPanel(kEdgeSettings, false);
      }
      break;
    case kDefaultButton: OnRestoreDefaults(); break;
    default: break;
  }
  return true;
}
