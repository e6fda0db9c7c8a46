// The Finishing page's fold groups: bi-fold and tri-fold with their sheet
// count, opening and print-side lists, the Z-fold and fold kind 9162; what
// choosing or clearing a fold does to the other finishing groups and the
// output tray, the locks by paper, media and tray, the fold pictures and
// the fold commands.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "finishing/finishing_tab.h"
#include "framework/modeldata/record.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data_api.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace finishing;

namespace {

// The fold word packs the bi-fold count in bits 2 to 7 and the tri-fold count in bits 8 to 13,
// followed by the opening in bit 14 and the print side in bit 15. A tri-fold count of 3 is stored
// as 0x300.
constexpr DWORD kBiCountShift = 2, kBiCountMask = 0x3Fu << 2;
constexpr DWORD kTriCountShift = 8, kTriCountMask = 0x3Fu << 8;
constexpr DWORD kTriOpening = 1u << 14, kTriSide = 1u << 15;
constexpr DWORD kShiftCompanion = 1u << 17;  // pdMain +16, cleared with the margin shifts

// A missing page or control is ignored. CB_SETCURSEL sends no CBN_SELCHANGE, so selecting from
// code does not come back through OnFoldList.
void SelectIndex(HWND h, INT id, LRESULT i) {
  if (HWND c = h ? GetDlgItem(h, id) : nullptr) SendMessageW(c, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

// CB_ERR means either no control or no selection; callers treat both as nothing chosen.
LRESULT SelectedIndex(HWND h, INT id) {
  HWND c = h ? GetDlgItem(h, id) : nullptr;
  return c ? SendMessageW(c, CB_GETCURSEL, 0, 0) : CB_ERR;
}

}  // namespace

namespace finishing {

// Weighs the codes for the two fold units against the code that rules one fold out. No code at all
// blocks, and so does the excluding code unless the other unit has 1. With wExcluding 2, the pair
// (2, 0) blocks while (2, 1) and (0, 3) do not.
bool FoldCodesBlock(WORD a, WORD b, WORD wExcluding) {
  if (a == 0 && b == 0) return true;
  if (a == wExcluding && b != 1) return true;
  return b == wExcluding && a != 1;
}

}  // namespace finishing

// ---- Small helpers ------------------------------------------------------------------------

bool CControlSetFinishing::BiFoldOn() const { return m_pdMain && (m_pdMain->Fold.dwFold & kBiFoldOn); }
// Like the tests beside it, this answers false while no settings are attached.
bool CControlSetFinishing::TriFoldOn() const { return m_pdMain && (m_pdMain->Fold.dwFold & kTriFoldOn); }
bool CControlSetFinishing::ZFoldOn() const { return m_pdMain && (m_pdMain->dwFold2 & kZFold); }
bool CControlSetFinishing::EdgeOn() const { return m_pdMain && (m_pdMain->wFeedingEdge & kEdgeOn); }
bool CControlSetFinishing::FullBleedOn() const { return m_pdMain && (m_pdMain->wFullBleed & 1u); }
bool CControlSetFinishing::TabInsertOn() const { return m_pdMain && m_pdMain->TabPrintSettings.bTabInsert; }

// Returns 0 without a paper record, the same answer as a paper whose code is 0; the lock tests
// below read that as not foldable.
WORD CControlSetFinishing::PaperFold(size_t offset) {
  const ModelDataRecord* r = m_pPrinterData ? m_pPrinterData->GetDestMediaSize() : nullptr;
  return r ? ReadMDField<WORD>(r, offset) : 0;
}

// The width matters: some fields of the media record are single bytes, and reading a word there
// would mix in the neighbouring byte.
WORD CControlSetFinishing::MediaFold(size_t offset, bool bByte) {
  const ModelDataRecord* r = m_pPrinterData ? m_pPrinterData->GetCurrentMediaTypeRecord() : nullptr;
  if (!r) return 0;
  return bByte ? ReadMDField<BYTE>(r, offset) : ReadMDField<WORD>(r, offset);
}

// Puts the tri-fold count back to 1 and clears the opening. The on bit and the print side are left
// to the callers. Z-fold uses the same count and opening, so callers that must spare it test for
// it first.
void CControlSetFinishing::FoldLockReset() {
  if (!m_pdMain) return;
  DWORD& f = m_pdMain->Fold.dwFold;
  f = (f & ~(kTriCountMask | kTriOpening)) | (1u << kTriCountShift);
}

// The opening and count lists serve tri-fold and Z-fold alike, so callers come here when neither
// needs them any more.
void CControlSetFinishing::DisableTriFoldOptions() {
  HWND h = GetPageWindow();
  for (INT id : std::initializer_list<INT>{5147, kTriSideList, 5150, kTriOpeningList, 5149, kTriCountList}) DisableDlgItem(h, id);
}

// Both shifts and their companion flag go together, so the flag does not stay set over shifts of
// zero.
void CControlSetFinishing::ClearMarginShifts() {
  if (!m_pdMain) return;
  m_pdMain->Binding.dGutter = 0.0;
  m_pdMain->Binding.dGutterY = 0.0;
  m_pdMain->dwFlags &= ~kShiftCompanion;
}

void CControlSetFinishing::RepaintFoldPictures() {
  for (INT id : std::initializer_list<INT>{kPicBiFold, kPicTriFold, kPicZFold, kPicFold9162}) Repaint(id);
}

// Marks the page as changed only when the settings now differ from the defaults.
void CControlSetFinishing::RestoreRule() {
  if (!IsSameAsDefault()) MarkChanged();
}

// Looks the stored count up in the table; a count that is not in it leaves the selection where it
// was.
void CControlSetFinishing::SelectTriCount() {
  if (!m_pdMain) return;
  const WORD n = static_cast<WORD>((m_pdMain->Fold.dwFold & kTriCountMask) >> kTriCountShift);
  for (INT i = 0; i < 5; ++i)
    if (m_awTriFoldCounts[i] == n) SelectIndex(GetPageWindow(), kTriCountList, i);
}

// ---- Lists ----------------------------------------------------------------------------------

void CControlSetFinishing::FillFoldCountLists() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  LRESULT lastBi = CB_ERR, lastTri = CB_ERR;
  for (INT i = 0; i < 5; ++i) {
    char16_t sz[8] = {};
    // Writes one digit into a zeroed buffer, so the text is already terminated: a count of 3
    // becomes "3".
    sz[0] = static_cast<char16_t>(u'0' + m_awBiFoldCounts[i] % 10);
    lastBi = SendMessageW(GetDlgItem(h, kBiCountList), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
    if (lastBi >= 0) SendMessageW(GetDlgItem(h, kBiCountList), CB_SETITEMDATA, static_cast<WPARAM>(lastBi), i);
    sz[0] = static_cast<char16_t>(u'0' + m_awTriFoldCounts[i] % 10);
    lastTri = SendMessageW(GetDlgItem(h, kTriCountList), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
    if (lastTri >= 0) SendMessageW(GetDlgItem(h, kTriCountList), CB_SETITEMDATA, static_cast<WPARAM>(lastTri), i);
  }
  const DWORD f = m_pdMain->Fold.dwFold;
  if (lastBi >= 0) {
    if (BiFoldOn()) {
      const WORD n = static_cast<WORD>((f & kBiCountMask) >> kBiCountShift);
      for (INT i = 0; i < 5; ++i)
        if (m_awBiFoldCounts[i] == n) SelectIndex(h, kBiCountList, i);
    } else {
      SelectIndex(h, kBiCountList, 0);
    }
  }
  if (lastTri >= 0) {
    // Z-fold keeps its count in the tri-fold bits, so either fold shows the stored count;
    // otherwise the first item is selected.
    if (TriFoldOn() || ZFoldOn()) SelectTriCount();
    else SelectIndex(h, kTriCountList, 0);
  }
}

void CControlSetFinishing::FillTriFoldOpeningList() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  // The item data is the distance from the first id, so 6366 carries 0 and 6367 carries 1. If an
  // item cannot be added, the function ends without selecting anything.
  for (UINT id : {6366u, 6367u}) {
    if (AddStapleItem(kTriOpeningList, id, static_cast<WORD>(id - 6366)) < 0) return;
  }
  SelectIndex(h, kTriOpeningList, (TriFoldOn() || ZFoldOn()) && (m_pdMain->Fold.dwFold & kTriOpening) ? 1 : 0);
}

// Empties the list first, so it can be filled again. The item data of 0 or 1 is what OnFoldList
// later reads as the side.
void CControlSetFinishing::FillSideList(INT nList, bool bOutside) {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  SendMessageW(GetDlgItem(h, nList), CB_RESETCONTENT, 0, 0);
  AddStapleItem(nList, 6363, 0);
  AddStapleItem(nList, 6364, 1);
  SelectIndex(h, nList, bOutside ? 1 : 0);
}

void CControlSetFinishing::FillTriFoldSideList() {
  if (m_pdMain) FillSideList(kTriSideList, (m_pdMain->Fold.dwFold & kTriSide) != 0);
}

// The bi-fold side lives in dwFold2, unlike the tri-fold side, which sits in the fold word itself.
void CControlSetFinishing::FillBiFoldSideList() {
  if (m_pdMain) FillSideList(kBiSideList, (m_pdMain->dwFold2 & kBiFoldSide) != 0);
}

// Stores the count behind the selected item of a count list in its bits of
// the fold word; false when nothing changed (no selection, the same count).
bool CControlSetFinishing::StoreFoldCount(INT nList, const WORD* pCounts, DWORD dwShift) {
  const LRESULT i = SelectedIndex(GetPageWindow(), nList);
  if (i < 0 || i >= 5) return false;
  // For the bi-fold shift of 2 the mask is 0xFC, and a count of 3 is stored as 0x0C. The other
  // bits of the word stay as they are.
  const DWORD n = pCounts[i], mask = 0x3Fu << dwShift;
  DWORD& f = m_pdMain->Fold.dwFold;
  if (((f & mask) >> dwShift) == n) return false;
  f = (f & ~mask) | ((n << dwShift) & mask);
  return true;
}

void CControlSetFinishing::OnBiFoldCount(WORD wNotify) {
  if (wNotify != CBN_SELCHANGE || !m_pdMain) return;
  if (StoreFoldCount(kBiCountList, m_awBiFoldCounts, kBiCountShift)) RestoreRule();
}

void CControlSetFinishing::OnTriFoldCount(WORD wNotify) {
  if (!m_pdMain) return;
  // An unchanged count ends here; any other notification keeps the rule.
  if (wNotify == CBN_SELCHANGE && !StoreFoldCount(kTriCountList, m_awTriFoldCounts, kTriCountShift)) return;
  RestoreRule();
}

void CControlSetFinishing::OnTriFoldOpening(WORD wNotify) {
  if (!m_pdMain) return;
  if (wNotify == CBN_SELCHANGE) {
    const LRESULT i = SelectedIndex(GetPageWindow(), kTriOpeningList);
    // The position in the list is the value: item 0 clears the opening bit and item 1 sets it.
    if (i >= 0) m_pdMain->Fold.dwFold = (i & 1) ? (m_pdMain->Fold.dwFold | kTriOpening) : (m_pdMain->Fold.dwFold & ~kTriOpening);
  }
  RestoreRule();
}

// ---- Locks ------------------------------------------------------------------------------------

bool CControlSetFinishing::IsFoldBlocked(bool bTri) {
  // Without a paper or media record there is no code to judge by, so this test blocks nothing.
  if (!m_pPrinterData || !m_pPrinterData->GetDestMediaSize() || !m_pPrinterData->GetCurrentMediaTypeRecord()) return false;
  // Folds exclude one another: any other fold that is on blocks this one before paper or tray is
  // looked at.
  if ((bTri ? BiFoldOn() : TriFoldOn()) || ZFoldOn() || Fold9162Chosen()) return true;
  // This is the code that rules the fold out: 2 for tri-fold, 3 for bi-fold. A paper and media
  // code of 2 therefore blocks tri-fold and can still leave bi-fold free.
  const WORD x = bTri ? 2 : 3;
  const WORD pa = PaperFold(offsetof(MDMediaSizeRecord, wFold)), pb = PaperFold(offsetof(MDMediaSizeRecord, wFoldZ));
  const WORD ma = MediaFold(offsetof(MDMediaTypeRecord, wFold), false);
  const WORD mb = MediaFold(offsetof(MDMediaTypeRecord, wFoldZ), false);
  const WORD t = TrayType(m_nTrayIndex);
  // Tray type 21 stops both folds and type 16 stops tri-fold alone. With only unit A the rule is
  // narrower, and just types 69 and 0 are accepted.
  const bool bTypeBlocks = t == 21 || (bTri && t == 16);
  if (m_bFoldUnitA && !m_bFoldUnitB) return !(pa != 0 && pa != x && ma != 0 && ma != x && (t == 69 || t == 0));
  if (m_bFoldUnitB && !m_bFoldUnitA) return !(pb != 0 && pb != x && mb != 0 && mb != x && !bTypeBlocks);
  // A model with neither unit is not blocked here; FoldExcludedByFinishing carries that condition
  // for the resets.
  if (!m_bFoldUnitA && !m_bFoldUnitB) return false;
  if (FoldCodesBlock(pa, pb, x) || FoldCodesBlock(ma, mb, x)) return true;
  return bTypeBlocks;
}

bool CControlSetFinishing::IsBiFoldBlocked() { return IsFoldBlocked(false); }
bool CControlSetFinishing::IsTriFoldBlocked() { return IsFoldBlocked(true); }

// Whatever of the other finishing excludes a fold (the fold reset's list).
bool CControlSetFinishing::FoldExcludedByFinishing() {
  return m_bSeparationChosen || StapleOn() || BookletOn() || TabInsertOn() || PunchOn() || EdgeOn() || FullBleedOn() ||
         (!m_bFoldUnitA && !m_bFoldUnitB) || PdlClass() == 7;
}

// When this is false the enabling functions return at once and leave controls and lock flags as
// they were. Booklet, full bleed and tab insert are not tested here; FoldRefreshAllowed looks at
// the first two.
bool CControlSetFinishing::FoldEnablePrecondition() {
  return m_pPrinterData && m_pPrinterData->HasWritePermission() && !PunchOn() && !StapleOn() && !EdgeOn() &&
         !m_bSeparationChosen && (m_bFoldUnitA || m_bFoldUnitB);
}

// ---- Bi-fold and tri-fold ---------------------------------------------------------------------

void CControlSetFinishing::EnableBiFoldGroup() {
  // Brings the group into line with the settings without changing the fold word. If bi-fold is on,
  // its options open and staple, punch and feed edge close; if it is off, the lock is worked out
  // and the options close.
  if (!m_pdMain || !FoldEnablePrecondition()) return;
  HWND h = GetPageWindow();
  EnableDlgItem(h, kBiFoldTitle);
  EnableDlgItem(h, kBiFoldFrame);
  m_bBiFoldDisabled = 0;
  if (BiFoldOn()) {
    SelectIndex(h, kBiCountList, 0);
    EnableDlgItem(h, kBiCountList);
    EnableDlgItem(h, 5144);
    m_bSeparationChosen = 0;
    if (IsNewerModelFamily()) {
      EnableDlgItem(h, 5437);
      EnableDlgItem(h, kBiSideList);
      SelectIndex(h, kBiSideList, (m_pdMain->dwFold2 & kBiFoldSide) ? 1 : 0);
    }
    DisableStapleGroup();
    DisablePunchGroup();
    DisableFeedEdge();
    DisableDlgItem(h, kShiftButton);
  } else {
    // The lock is taken afresh from paper, media, tray and the other folds, replacing the 0 set
    // above.
    m_bBiFoldDisabled = IsBiFoldBlocked();
    SelectIndex(h, kBiCountList, 0);
    for (INT id : std::initializer_list<INT>{kBiCountList, 5144, 5437, kBiSideList}) DisableDlgItem(h, id);
    SelectIndex(h, kBiSideList, 0);
  }
  // Runs for both branches after the first item was selected, so a stored count missing from the
  // table leaves that first item showing.
  const WORD n = static_cast<WORD>((m_pdMain->Fold.dwFold & kBiCountMask) >> kBiCountShift);
  for (INT i = 0; i < 5; ++i)
    if (m_awBiFoldCounts[i] == n) SelectIndex(h, kBiCountList, i);
  RepaintFoldPictures();
}

// Works like the bi-fold version, except that Z-fold may be using the same opening and count lists
// while tri-fold is off.
void CControlSetFinishing::EnableTriFoldGroup() {
  if (!m_pdMain || !FoldEnablePrecondition()) return;
  HWND h = GetPageWindow();
  EnableDlgItem(h, kTriFoldTitle);
  EnableDlgItem(h, kTriFoldFrame);
  m_bTriFoldDisabled = 0;
  const DWORD f = m_pdMain->Fold.dwFold;
  if (TriFoldOn()) {
    for (INT id : std::initializer_list<INT>{5147, kTriSideList, 5150, kTriOpeningList, 5149, kTriCountList}) EnableDlgItem(h, id);
    m_bSeparationChosen = 0;
    SelectIndex(h, kTriSideList, (f & kTriSide) ? 1 : 0);
    SelectIndex(h, kTriOpeningList, (f & kTriOpening) ? 1 : 0);
    SelectTriCount();
    DisableStapleGroup();
    DisablePunchGroup();
    DisableFeedEdge();
    DisableDlgItem(h, kShiftButton);
  } else {
    m_bTriFoldDisabled = IsTriFoldBlocked();
    DisableDlgItem(h, 5147);
    DisableDlgItem(h, kTriSideList);
    // While Z-fold is on, the shared opening and count lists must stay open and keep their
    // selection; only the side, which belongs to tri-fold, is closed above.
    if (!ZFoldOn()) {
      SelectIndex(h, kTriCountList, 0);
      for (INT id : std::initializer_list<INT>{5150, kTriOpeningList, 5149, kTriCountList}) DisableDlgItem(h, id);
      CheckDlgButton(h, 1011, BST_UNCHECKED);
      CheckDlgButton(h, 1518, BST_UNCHECKED);
      SelectIndex(h, kTriOpeningList, 0);
      SelectIndex(h, kTriSideList, 0);
    }
  }
  RepaintFoldPictures();
}

// A model without bi-fold and tri-fold units keeps its fold word as it is.
bool CControlSetFinishing::HasBiTriFoldUnit() const {
  return HeaderHas(model_header::kBiFoldUnit) || HeaderHas(model_header::kTriFoldUnit);
}

// Switches bi-fold off in the settings, returns its count to 1 and its side to 0, and then decides
// whether it may be chosen again. The options close in either case, since they are of use only
// while the fold is on.
void CControlSetFinishing::ResetBiFold() {
  if (!m_pdMain || !HasBiTriFoldUnit()) return;
  HWND h = GetPageWindow();
  DWORD& f = m_pdMain->Fold.dwFold;
  f = (f & ~(kBiFoldOn | kBiCountMask)) | (1u << kBiCountShift);
  SelectIndex(h, kBiCountList, 0);
  m_pdMain->dwFold2 &= ~kBiFoldSide;
  SelectIndex(h, kBiSideList, 0);
  if (TriFoldOn() || ZFoldOn() || Fold9162Chosen() || FoldExcludedByFinishing() || IsBiFoldBlocked()) {
    m_bBiFoldDisabled = 1;
  } else {
    EnableDlgItem(h, kBiFoldTitle);
    EnableDlgItem(h, kBiFoldFrame);
    m_bBiFoldDisabled = 0;
  }
  for (INT id : std::initializer_list<INT>{kBiCountList, 5144, 5437, kBiSideList}) DisableDlgItem(h, id);
  RepaintFoldPictures();
}

void CControlSetFinishing::ResetTriFold() {
  if (!m_pdMain || !HasBiTriFoldUnit()) return;
  HWND h = GetPageWindow();
  // This must be a reference: FoldLockReset writes the same word between the steps here, and a
  // local copy would put the old count and opening back.
  DWORD& f = m_pdMain->Fold.dwFold;
  f &= ~kTriFoldOn;
  // Z-fold shares the count and opening, so they survive a tri-fold reset as long as Z-fold is on.
  if (!ZFoldOn()) FoldLockReset();
  f &= ~kTriSide;
  if (!ZFoldOn()) {
    SelectIndex(h, kTriCountList, 0);
    SelectIndex(h, kTriOpeningList, 0);
  }
  SelectIndex(h, kTriSideList, 0);
  // The on bit is already cleared, so the lock depends on the other folds, the other finishing and
  // the paper, not on the state just left.
  if (BiFoldOn() || ZFoldOn() || Fold9162Chosen() || FoldExcludedByFinishing() || IsTriFoldBlocked()) {
    m_bTriFoldDisabled = 1;
  } else {
    EnableDlgItem(h, kTriFoldTitle);
    EnableDlgItem(h, kTriFoldFrame);
    m_bTriFoldDisabled = 0;
  }
  if (!ZFoldOn()) DisableTriFoldOptions();
  RepaintFoldPictures();
}

// Saddle stapling and full bleed shut the folds out. A booklet does so only in mode 1 without
// stapling; an unstapled booklet in mode 2 passes.
bool CControlSetFinishing::FoldRefreshAllowed() {
  return !(StapleOn() && StapleCode() == kStapleSaddle) && !FullBleedOn() &&
         (!BookletOn() || StapleOn() || BookletMode() != 1);
}

// The two ways differ in effect: enabling keeps the stored choice, while the reset erases it. Long
// paper or a chosen separation therefore switches the fold off.
void CControlSetFinishing::RefreshBiFold() {
  if (FoldRefreshAllowed() && !m_bSeparationChosen && !IsLongPaper()) EnableBiFoldGroup();
  else ResetBiFold();
}

void CControlSetFinishing::RefreshTriFold() {
  if (FoldRefreshAllowed() && !m_bSeparationChosen && !IsLongPaper()) EnableTriFoldGroup();
  else ResetTriFold();
}

// The steps both folds take when switched on (the order of the bi-fold's).
void CControlSetFinishing::FoldSwitchedOn() {
  ResetZFold();
  ResetFold9162();
  DisableSeparationGroup();
  DisableStapleGroup();
}

// Clears what cannot go with a bi-fold or tri-fold: margin shifts, feed edge controls, punching,
// booklet and full bleed.
void CControlSetFinishing::FoldOnTail() {
  PDMAIN& m = *m_pdMain;
  ClearMarginShifts();
  DisableFeedEdge();
  DisableDlgItem(GetPageWindow(), kShiftButton);
  Repaint(kPicEdge);
  // Without unit B the fold needs a certain output tray. FindFoldTray uses the output bin as
  // scratch space while it searches, so its answer has to be stored afterwards.
  if (!m_bFoldUnitB) m.wOutputBin = static_cast<WORD>(FindFoldTray());
  // The bits go first because the radios and pictures are refreshed right after this; the group is
  // disabled last.
  m.Punch.wPunch &= static_cast<WORD>(~(kPunchOn | kPunchShown));
  UpdatePunchRadios();
  RepaintPunchPictures();
  DisablePunchGroup();
  m.Booklet.wFlags &= static_cast<WORD>(~1u);
  m.wFullBleed &= ~1u;
}

void CControlSetFinishing::FoldOffTail(bool bStapleTest) {
  PDMAIN& m = *m_pdMain;
  // With unit B and a tray chosen, the tray stays and only the group flags are taken anew.
  // Otherwise the trays are scanned again, starting from index 0 if there is no unit B.
  if (m_bFoldUnitB && m.wOutputBin != 0) {
    RefreshGroupFlags();
  } else {
    if (!m_bFoldUnitB) m_nTrayIndex = 0;
    ScanFinishingTrays(m.wOutputBin);
  }
  if (bStapleTest && IsStapleBlockedPaper()) DisableStapleGroup();
  EnableFeedEdgeControls();
  Repaint(kPicEdge);
}

// Undoes the tray choice that FoldOnTail made for models without unit B. The settings list and the
// panel's picture are told as well, so they do not keep showing the old tray.
void CControlSetFinishing::FoldOffTray() {
  PDMAIN& m = *m_pdMain;
  if (m_bFoldUnitB) return;
  m.wOutputBin = 0;
  CPanelDlg* pPanel = Panel();
  if (auto* pList = pPanel ? pPanel->GetSettingsList() : nullptr) pList->UpdateDestination(0, nullptr);
  if (pPanel) pPanel->UpdateDestination3D(0);
}

// Expects OnFoldToggle to have changed the fold bits already; this function carries the new state
// to the controls and the other groups.
void CControlSetFinishing::OnBiFoldToggled() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  Repaint(kPicBiFold);
  if (BiFoldOn()) {
    EnableBiFoldGroup();
    ResetTriFold();
    FoldSwitchedOn();
    // A newly chosen bi-fold starts at a count of 1.
    m.Fold.dwFold = (m.Fold.dwFold & ~kBiCountMask) | (1u << kBiCountShift);
    FoldOnTail();
  } else {
    FoldOffTray();
    // The bi-fold bit is already clear, so the other folds no longer find it in their way when
    // they work out their locks. ResetBiFold then tidies its own count, side and options.
    EnableZFoldGroup();
    EnableFold9162Group();
    EnableTriFoldGroup();
    ResetBiFold();
    FoldOffTail(true);
  }
  RestoreRule();
}

void CControlSetFinishing::OnTriFoldToggled() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  if (TriFoldOn()) {
    EnableTriFoldGroup();
    ResetBiFold();
    FoldSwitchedOn();
    // Tri-fold starts at a count of 1, even if Z-fold had stored another count in the same bits.
    m.Fold.dwFold = (m.Fold.dwFold & ~kTriCountMask) | (1u << kTriCountShift);
    FoldOnTail();
  } else {
    FoldOffTray();
    EnableZFoldGroup();
    EnableFold9162Group();
    EnableBiFoldGroup();
    ResetTriFold();
    FoldOffTail(false);
  }
  Repaint(kPicTriFold);
  RestoreRule();
}

// ---- Z-fold and fold kind 9162 --------------------------------------------------------------

void CControlSetFinishing::ResetZFold() {
  if (!m_pdMain || !HeaderHas(model_header::kZFoldUnit)) return;
  HWND h = GetPageWindow();
  PDMAIN& m = *m_pdMain;
  // 1, 2.
  m.dwFold2 &= ~kZFold;
  // An active tri-fold owns the shared count and opening, so they are put back only when it is
  // off.
  if (!TriFoldOn()) FoldLockReset();
  m.Fold.dwFold &= ~kTriSide;
  SelectIndex(h, kTriSideList, 0);
  if (!TriFoldOn()) {
    SelectIndex(h, kTriCountList, 0);
    SelectIndex(h, kTriOpeningList, 0);
  }
  // 3.
  const WORD t = TrayType(m_nTrayIndex);
  // The same code serves both further folds: 0 rules out both, 5 rules out Z-fold and 4 rules out
  // 9162. It must suit the paper and the media alike.
  const WORD p52 = PaperFold(offsetof(MDMediaSizeRecord, wZFold));
  const WORD m24 = MediaFold(offsetof(MDMediaTypeRecord, wZFold), false);
  if (BiFoldOn() || Fold9162Chosen() || TriFoldOn() || m_bSeparationChosen || StapleOn() || BookletOn() ||
      TabInsertOn() || PunchOn() || EdgeOn() || FullBleedOn() || !m_bFoldUnitB || t == 21 || t == 16 || p52 == 0 ||
      p52 == 5 || m24 == 0 || m24 == 5 || PdlClass() == 7) {
    m_bZFoldDisabled = 1;
  } else {
    EnableDlgItem(h, kZFoldTitle);
    m_bZFoldDisabled = 0;
  }
  // 4.
  if (!TriFoldOn()) DisableTriFoldOptions();
  RepaintFoldPictures();
}

void CControlSetFinishing::EnableZFoldGroup() {
  if (!m_pdMain || !m_pPrinterData || !m_pPrinterData->HasWritePermission()) return;
  PDMAIN& m = *m_pdMain;
  // On these conditions the function leaves without touching the lock; clearing a Z-fold that is
  // on is the work of ResetZFold.
  if (PunchOn() || StapleOn() || EdgeOn() || (m.dwFlags & (kOffsetSeparation | kRotateSeparation)) || !m_bFoldUnitB ||
      !HeaderHas(model_header::kZFoldUnit))
    return;
  HWND h = GetPageWindow();
  // 1.
  EnableDlgItem(h, kTriFoldTitle);
  EnableDlgItem(h, kTriFoldFrame);
  m_bZFoldDisabled = 0;
  if (ZFoldOn()) {
    // 2.
    DisableDlgItem(h, 5147);
    DisableDlgItem(h, kTriSideList);
    for (INT id : std::initializer_list<INT>{5150, kTriOpeningList, 5149, kTriCountList}) EnableDlgItem(h, id);
    m_bSeparationChosen = 0;
    SelectIndex(h, kTriOpeningList, (m.Fold.dwFold & kTriOpening) ? 1 : 0);
    SelectTriCount();
    DisableStapleGroup();
    DisablePunchGroup();
    DisableFeedEdge();
    DisableDlgItem(h, kShiftButton);
  } else {
    // 3.
    const WORD t = TrayType(m_nTrayIndex);
    const WORD pa = PaperFold(offsetof(MDMediaSizeRecord, wFold)), pb = PaperFold(offsetof(MDMediaSizeRecord, wFoldZ));
    const WORD p52 = PaperFold(offsetof(MDMediaSizeRecord, wZFold));
    const WORD m24 = MediaFold(offsetof(MDMediaTypeRecord, wZFold), false);
    if (BiFoldOn() || Fold9162Chosen() || TriFoldOn() || t == 21 || t == 16 || (pa == 0 && pb == 0) || p52 == 0 ||
        p52 == 5 || m24 == 0 || m24 == 5)
      m_bZFoldDisabled = 1;
    // The shared lists are closed and emptied of their choice only if tri-fold is not using them.
    if (!TriFoldOn()) {
      SelectIndex(h, kTriCountList, 0);
      DisableTriFoldOptions();
      CheckDlgButton(h, 1011, BST_UNCHECKED);
      CheckDlgButton(h, 1518, BST_UNCHECKED);
      SelectIndex(h, kTriOpeningList, 0);
      SelectIndex(h, kTriSideList, 0);
    }
  }
  RepaintFoldPictures();
}

// Compares the low byte of the feed edge word, and only while the edge is on. In this state
// ResetFold9162 returns early, so the fold stays chosen.
bool CControlSetFinishing::Fold9162AtEdgeFour() const {
  return m_pdMain && (m_pdMain->wFeedingEdge & kEdgeOn) && LOBYTE(m_pdMain->wFeedingEdge) == 4;
}

void CControlSetFinishing::ResetFold9162() {
  if (!m_pdMain || !HeaderHas(model_header::kFold9162Unit) || Fold9162AtEdgeFour()) return;
  HWND h = GetPageWindow();
  PDMAIN& m = *m_pdMain;
  // 1. The fold count and opening go back as well, tri-fold or not.
  m.dwFold2 &= ~kFold9162;
  FoldLockReset();
  m.Fold.dwFold &= ~kTriSide;
  // 2.
  const WORD t = TrayType(m_nTrayIndex);
  const WORD p52 = PaperFold(offsetof(MDMediaSizeRecord, wZFold));
  const WORD m24 = MediaFold(offsetof(MDMediaTypeRecord, wZFold), false);
  // Fold 9162 can go together with stapling and punching. Each of them blocks it only when the
  // paper or the media has a code of 0 for that pairing.
  const bool bStapleBlocks = StapleOn() && (PaperFold(offsetof(MDMediaSizeRecord, bZStaple)) == 0 ||
                                            MediaFold(offsetof(MDMediaTypeRecord, bZStaple), true) == 0);
  const bool bPunchBlocks = PunchOn() && (PaperFold(offsetof(MDMediaSizeRecord, wZPunch)) == 0 ||
                                          MediaFold(offsetof(MDMediaTypeRecord, bZPunch), true) == 0);
  if (BiFoldOn() || ZFoldOn() || TriFoldOn() || (m_bRotateOffered && m_bHasRotateControl && (m.dwFlags & kRotateSeparation)) ||
      BookletOn() || TabInsertOn() || t == 69 || t == 21 || bStapleBlocks || bPunchBlocks || FullBleedOn() ||
      !m_bFoldUnitB || p52 == 4 || p52 == 0 || m24 == 0 || m24 == 4 || PdlClass() == 7) {
    m_bFold9162Disabled = 1;
  } else {
    EnableDlgItem(h, kFold9162Title);
    m_bFold9162Disabled = 0;
  }
  RepaintFoldPictures();
}

// Works out the lock of fold 9162 or, if it is chosen, closes the tri-fold options. With the feed
// edge at 4 it also opens the staple and punch groups, which the other folds close.
void CControlSetFinishing::EnableFold9162Group() {
  if (!m_pdMain || !m_pPrinterData || !m_pPrinterData->HasWritePermission() || !m_bFoldUnitB ||
      !HeaderHas(model_header::kFold9162Unit))
    return;
  HWND h = GetPageWindow();
  // 1.
  EnableDlgItem(h, kFold9162Title);
  EnableDlgItem(h, kTriFoldFrame);
  m_bFold9162Disabled = 0;
  if (Fold9162Chosen()) {
    // 2.
    if (Fold9162AtEdgeFour()) {
      EnableStapleGroup();
      EnablePunchGroup();
    }
    DisableTriFoldOptions();
  } else {
    // 3.
    const WORD t = TrayType(m_nTrayIndex);
    const WORD pa = PaperFold(offsetof(MDMediaSizeRecord, wFold)), pb = PaperFold(offsetof(MDMediaSizeRecord, wFoldZ));
    const WORD p52 = PaperFold(offsetof(MDMediaSizeRecord, wZFold));
    const WORD m24 = MediaFold(offsetof(MDMediaTypeRecord, wZFold), false);
    const bool bStapleFits = !StapleOn() || (PaperFold(offsetof(MDMediaSizeRecord, bZStaple)) != 0 &&
                                             MediaFold(offsetof(MDMediaTypeRecord, bZStaple), true) != 0);
    const bool bPunchFits = !PunchOn() || (PaperFold(offsetof(MDMediaSizeRecord, wZPunch)) != 0 &&
                                           MediaFold(offsetof(MDMediaTypeRecord, bZPunch), true) != 0);
    // The shared code must be neither 0 nor 4 here: a code of 5 on paper and media suits fold 9162
    // although it blocks Z-fold.
    const bool bCodes = bStapleFits && bPunchFits && (pa != 0 || pb != 0) && p52 != 0 && p52 != 4 && m24 != 0 && m24 != 4;
    // Feed edge 4 stands in for the paper and media codes, but not for the tray or the other
    // folds: types 69 and 21 still lock it.
    const bool bFree = !BiFoldOn() && !ZFoldOn() && !TriFoldOn() && t != 69 && t != 21 && (bCodes || Fold9162AtEdgeFour());
    if (!bFree) m_bFold9162Disabled = 1;
  }
  RepaintFoldPictures();
}

// Saddle stapling, either separation, long paper, full bleed or an unstapled booklet in mode 1
// resets the fold; otherwise its group is brought up to date.
void CControlSetFinishing::RefreshZFold() {
  if (!m_pdMain || !HeaderHas(model_header::kZFoldUnit)) return;
  const PDMAIN& m = *m_pdMain;
  if ((StapleOn() && StapleCode() == kStapleSaddle) || (m.dwFlags & (kOffsetSeparation | kRotateSeparation)) || IsLongPaper())
    ResetZFold();
  else if (!FullBleedOn() && (!BookletOn() || StapleOn() || BookletMode() != 1))
    EnableZFoldGroup();
  else
    ResetZFold();
}

void CControlSetFinishing::RefreshFold9162() {
  if (!m_pdMain || !HeaderHas(model_header::kFold9162Unit)) return;
  const PDMAIN& m = *m_pdMain;
  // Unlike Z-fold, this fold is not reset by offset separation, and rotate separation counts only
  // where it is offered and has a control.
  if ((StapleOn() && StapleCode() == kStapleSaddle) ||
      (m_bRotateOffered && m_bHasRotateControl && (m.dwFlags & kRotateSeparation)) || IsLongPaper())
    ResetFold9162();
  else if (!FullBleedOn() && (!BookletOn() || StapleOn() || BookletMode() != 1))
    EnableFold9162Group();
  else
    ResetFold9162();
}

// All six flags are taken first, and then each group is updated only if it is both offered by the
// model and present at the current tray.
void CControlSetFinishing::RefreshGroupFlags() {
  m_bStapleAtTray = TrayHasStapler();
  m_bPunchAtTray = TrayHasPunch();
  m_bSeparationAtTray = IsSeparationAtTray();
  m_bStapleOffered = AnyTrayHasStapler();
  m_bPunchOffered = ModelHasPunch();
  m_bSeparationOffered = IsSeparationOffered();
  if (m_bStapleOffered && m_bStapleAtTray) UpdateStapleState();
  if (m_bPunchOffered && m_bPunchAtTray) UpdatePunchAllowed();
  if (m_bSeparationOffered && m_bSeparationAtTray) UpdateSeparationGroup();
}

void CControlSetFinishing::ResetFinishingForIndexTab() {
  ResetBiFold();
  ResetTriFold();
  DisablePunchGroup();
  DisableStapleGroup();
  DisableFeedEdge();
  ResetZFold();
  ResetFold9162();
}

// Does the work of FoldOnTail itself but seeks no tray, because the enabling and reset functions
// open Z-fold only with unit B.
void CControlSetFinishing::OnZFoldToggled() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  if (ZFoldOn()) {
    // 1.
    EnableZFoldGroup();
    ResetBiFold();
    ResetTriFold();
    ResetFold9162();
    DisableSeparationGroup();
    DisableStapleGroup();
    // Uses the tri-fold count bits, so a new Z-fold starts at 1 whatever tri-fold had there.
    m.Fold.dwFold = (m.Fold.dwFold & ~kTriCountMask) | (1u << kTriCountShift);
    ClearMarginShifts();
    DisableFeedEdge();
    DisableDlgItem(GetPageWindow(), kShiftButton);
    Repaint(kPicEdge);
    m.Punch.wPunch &= static_cast<WORD>(~(kPunchOn | kPunchShown));
    UpdatePunchRadios();
    RepaintPunchPictures();
    DisablePunchGroup();
    m.Booklet.wFlags &= static_cast<WORD>(~1u);
    m.wFullBleed &= ~1u;
  } else {
    // 2.
    EnableBiFoldGroup();
    EnableTriFoldGroup();
    EnableFold9162Group();
    ResetZFold();
    FoldOffTail(false);
  }
  // 3.
  Repaint(kPicZFold);
  RestoreRule();
}

// Gentler than the other folds: stapling and punching are not cleared, the separation group is
// updated and not disabled, and the feed edge controls stay open.
void CControlSetFinishing::OnFold9162Toggled() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  if (Fold9162Chosen()) {
    // 1.
    EnableFold9162Group();
    ResetBiFold();
    ResetTriFold();
    ResetZFold();
    UpdateSeparationGroup();
    ClearMarginShifts();
    EnableFeedEdgeControls();
    Repaint(kPicEdge);
    // With a tray chosen its groups are refreshed and the tray is applied; without one, or without
    // a record for it, the trays are scanned from the start.
    if (m_nTrayIndex != 0 && TrayRecord(m_nTrayIndex)) {
      m_nSaddleTray = 0;
      if (!StapleOn()) RefreshTrayGroups(kPicFold9162);
      ApplyOutputTray();
      RefreshGroupFlags();
    } else {
      ScanFinishingTrays(0);
    }
    m.Booklet.wFlags &= static_cast<WORD>(~1u);
    m.wFullBleed &= ~1u;
  } else {
    // 2.
    EnableBiFoldGroup();
    EnableTriFoldGroup();
    EnableZFoldGroup();
    ResetFold9162();
    FoldOffTail(false);
    UpdateFeedEdge();
  }
  // 3.
  Repaint(kPicFold9162);
  RestoreRule();
}

// ---- Tray for folding ---------------------------------------------------------------------

INT CControlSetFinishing::FindFoldTray() {
  if (!m_pdMain || !m_pPrinterSetup) return 0;
  // The page's own tables reflect the same trays, bin mask and units.
  if ((!m_pOutputTrays && !LoadOutputTrays()) || (!m_pFinishers && !LoadFinisherUnits())) return 0;
  PDMAIN& m = *m_pdMain;
  INT nAnswer = 0;
  for (INT i = 0; i < m_nTrays; ++i) {
    if (!TrayInstalled(i) || !UnitOf(i)) continue;
    const bool bSaddle = UnitSaddle(UnitOf(i));
    // Without extended finishing the first installed saddle tray is taken at once and left in the
    // output bin.
    if (bSaddle && !m_bExtendedFinishing) {
      m.wOutputBin = static_cast<WORD>(i);
      return i;
    }
    if (!bSaddle) {
      nAnswer = 0;
      continue;
    }
    // IsStapleAvailable takes no tray, so the candidate goes into the output bin for the test and
    // the bin is cleared to 0 again. A caller that needs the old bin must save it first.
    m.wOutputBin = static_cast<WORD>(i);
    const bool bOk = IsStapleAvailable();
    m.wOutputBin = 0;
    if (bOk) {
      nAnswer = i;
      // The tray with string id 649 ends the search; without it a later saddle tray that passes
      // replaces an earlier one.
      if (ReadMDField<WORD>(TrayRecord(i), offsetof(MDOutputBinRecord, wStringId)) == 649) break;
    }
  }
  // No saddle tray was found, so the first installed tray whose unit staples is taken instead.
  if (nAnswer == 0) {
    for (INT i = 0; i < m_nTrays; ++i) {
      if (!TrayInstalled(i) || !UnitOf(i)) continue;
      if (UnitStaples(UnitOf(i))) {
        m.wOutputBin = static_cast<WORD>(i);
        (void)IsStapleAvailable();
        m.wOutputBin = 0;
        nAnswer = i;
        break;
      }
    }
  }
  return nAnswer;
}

// ---- The fold gates of the tray refreshes and of activation ---------------------------------

bool CControlSetFinishing::FoldGateOpen(bool bForTray) {
  if (!m_pdMain || !m_pPrinterData) return false;
  const bool b = BiFoldOn(), t = TriFoldOn(), z = ZFoldOn(), f = Fold9162Chosen(), k = BookletOn();
  if (!m_bFoldUnitA && !m_bFoldUnitB) return false;
  // A booklet counts differently in the two uses. Z-fold together with a booklet counts as chosen
  // for the tray refresh but not for activation; bi-fold counts in both.
  const bool bChosen = bForTray ? (b || (t && !k) || z || f) : (b || ((t || z || f) && !k));
  if (!bChosen) return false;
  // The tray refresh asks for one particular code on paper and media, while activation below is
  // content with any of three on each.
  if (bForTray)
    return PaperFold(offsetof(MDMediaSizeRecord, wFold)) != 0 && MediaFold(offsetof(MDMediaTypeRecord, wFold), false) != 0;
  return (PaperFold(offsetof(MDMediaSizeRecord, wFold)) != 0 || PaperFold(offsetof(MDMediaSizeRecord, wFoldZ)) != 0 ||
          PaperFold(offsetof(MDMediaSizeRecord, wZFold)) != 0) &&
         (MediaFold(offsetof(MDMediaTypeRecord, wFold), false) != 0 ||
          MediaFold(offsetof(MDMediaTypeRecord, wFoldZ), false) != 0 ||
          MediaFold(offsetof(MDMediaTypeRecord, wZFold), false) != 0);
}

// A closed gate does more than lock the controls: the resets also clear the stored fold. Models
// with none of the four units are left alone.
void CControlSetFinishing::ApplyFoldGate(bool bForTray) {
  if (!HeaderHas(model_header::kBiFoldUnit) && !HeaderHas(model_header::kTriFoldUnit) &&
      !HeaderHas(model_header::kZFoldUnit) && !HeaderHas(model_header::kFold9162Unit))
    return;
  if (FoldGateOpen(bForTray)) {
    EnableBiFoldGroup();
    EnableTriFoldGroup();
    EnableZFoldGroup();
    EnableFold9162Group();
  } else {
    ResetBiFold();
    ResetTriFold();
    ResetZFold();
    ResetFold9162();
  }
}

void CControlSetFinishing::ActivateFoldGroups() {
  if (!m_pdMain || (!HeaderHas(model_header::kBiFoldUnit) && !HeaderHas(model_header::kTriFoldUnit))) return;
  const PDMAIN& m = *m_pdMain;
  const WORD d48 = PaperFold(offsetof(MDMediaSizeRecord, wFold)), d50 = PaperFold(offsetof(MDMediaSizeRecord, wFoldZ));
  const WORD d52 = PaperFold(offsetof(MDMediaSizeRecord, wZFold));
  const WORD m20 = MediaFold(offsetof(MDMediaTypeRecord, wFold), false);
  const WORD m22 = MediaFold(offsetof(MDMediaTypeRecord, wFoldZ), false);
  const WORD m24 = MediaFold(offsetof(MDMediaTypeRecord, wZFold), false);
  const WORD t = TrayType(m.wOutputBin);
  // Type 21 is refused, 69 and 0 are accepted, and any other type is refused only if unit A is the
  // sole fold unit.
  const bool bTray = t != 21 && (t == 69 || t == 0 || !m_bFoldUnitA || m_bFoldUnitB);
  const bool bFree = !FullBleedOn() && !BookletOn() && (m_bFoldUnitA || m_bFoldUnitB) && (d48 != 0 || d50 != 0) &&
                     (m20 != 0 || m22 != 0) && PdlClass() != 7 && bTray && !TabInsertOn() &&
                     !(m.dwFlags & (kOffsetSeparation | kRotateSeparation)) && !EdgeOn() && !StapleOn() && !PunchOn();
  if (bFree) {
    // The order matters: the groups are opened first and those the codes exclude are reset
    // afterwards, because enabling later could lift a lock just set.
    EnableTriFoldGroup();
    EnableBiFoldGroup();
    EnableZFoldGroup();
    EnableFold9162Group();
    if (d52 == 4 || m24 == 4 || d52 == 0 || m24 == 0) ResetFold9162();
    if (d52 == 5 || m24 == 5 || d52 == 0 || m24 == 0) ResetZFold();
    // The excluding code of one unit is forgiven when the other unit has 1: paper codes 2 and 1
    // keep tri-fold as long as the media code m20 is not 2.
    if ((d48 == 2 && d50 != 1) || m20 == 2 || (d50 == 2 && d48 != 1)) ResetTriFold();
    if ((d48 == 3 && d50 != 1) || m20 == 3 || (d50 == 3 && d48 != 1)) ResetBiFold();
    return;
  }
  // An unstapled booklet in mode 2 keeps the bi-fold group in play, since PaintFoldPictures shows
  // that booklet as a checked bi-fold.
  if (BookletOn() && !StapleOn() && BookletMode() == 2) EnableBiFoldGroup();
  else ResetBiFold();
  ResetTriFold();
  ResetZFold();
  const bool bOther = (StapleOn() && StapleCode() != kStapleSaddle) || PunchOn() || EdgeOn() || (m.dwFlags & kOffsetSeparation);
  // Stapling other than saddle, punching, feed edge and offset separation leave fold 9162 usable
  // if both codes are 5 or 6.
  if (bOther && (d52 == 5 || d52 == 6) && (m24 == 5 || m24 == 6)) EnableFold9162Group();
  else ResetFold9162();
}

// ---- Pictures -------------------------------------------------------------------------------

void CControlSetFinishing::PaintFoldPictures() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  // A picture is active (repainted by its hover) while its kind can be
  // chosen.
  const bool bWritable = m_pPrinterData->HasWritePermission();
  const bool bBookletFold = BookletOn() && BookletMode() == 2;
  m_bBiFoldPictureActive = bWritable && !m_bBiFoldDisabled && !bBookletFold;
  m_bTriFoldPictureActive = bWritable && !m_bTriFoldDisabled;
  m_bZFoldPictureActive = bWritable && !m_bZFoldDisabled;
  m_bFold9162PictureActive = bWritable && !m_bFold9162Disabled;
  // 2.
  if (!HeaderHas(model_header::kBiFoldUnit) && !HeaderHas(model_header::kTriFoldUnit)) {
    // Without bi-fold and tri-fold units the two boxes are hidden, and all four pictures are
    // blanked with id 0.
    for (INT id : std::initializer_list<INT>{kBiFoldCheck, kTriFoldCheck}) {
      DisableDlgItem(h, id);
      HideDlgItem(h, id);
    }
    for (INT id : std::initializer_list<INT>{kPicBiFold, kPicTriFold, kPicZFold, kPicFold9162}) ShowPicture(id, 0);
    return;
  }
  const bool bZ = HeaderHas(model_header::kZFoldUnit) && HeaderHas(model_header::kFold9162Unit);
  // 3.
  if (!HeaderHas(model_header::kZFoldUnit) && !HeaderHas(model_header::kFold9162Unit) && !IsNewerModelFamily()) {
    for (INT id : std::initializer_list<INT>{kZFoldCheck, kFold9162Check}) {
      DisableDlgItem(h, id);
      HideDlgItem(h, id);
    }
  }
  // The first two ids are for a page without write permission. A locked fold uses the same picture
  // as a read-only fold that is off.
  struct Images {
    UINT roOn, roOff, locked, on, off;
  };
  static constexpr Images kBi{50757, 50758, 50758, 50754, 50756};
  static constexpr Images kTri{50745, 50746, 50746, 50741, 50744};
  static constexpr Images kZ{61424, 61423, 61423, 61426, 61422};
  static constexpr Images k9162{61430, 61429, 61429, 61432, 61428};
  auto check = [&](INT id, bool b) { CheckDlgButton(h, id, b ? BST_CHECKED : BST_UNCHECKED); };
  const bool bBookletTwo = BookletOn() && BookletMode() == 2;
  // 5. Read-only page.
  if (!m_pPrinterData->HasWritePermission()) {
    // Booklet mode 2 also checks the box, although the picture beside it goes by the bi-fold bit
    // alone.
    check(kBiFoldCheck, BiFoldOn() || bBookletTwo);
    DisableDlgItem(h, kBiFoldCheck);
    ShowPicture(kPicBiFold, BiFoldOn() ? kBi.roOn : kBi.roOff);
    check(kTriFoldCheck, TriFoldOn());
    DisableDlgItem(h, kTriFoldCheck);
    ShowPicture(kPicTriFold, TriFoldOn() ? kTri.roOn : kTri.roOff);
    if (bZ || HeaderHas(model_header::kZFoldUnit) || HeaderHas(model_header::kFold9162Unit)) {
      check(kZFoldCheck, ZFoldOn());
      check(kFold9162Check, Fold9162Chosen());
      DisableDlgItem(h, kZFoldCheck);
      DisableDlgItem(h, kFold9162Check);
      ShowPicture(kPicZFold, ZFoldOn() ? kZ.roOn : kZ.roOff);
      ShowPicture(kPicFold9162, Fold9162Chosen() ? k9162.roOn : k9162.roOff);
    }
    return;
  }
  // 7. Bi-fold.
  if (m_bBiFoldDisabled) {
    // A locked bi-fold is still shown checked if the booklet in mode 2 goes to a tray with a
    // saddle unit.
    if (bBookletTwo && UnitSaddle(UnitOf(m_pdMain->wOutputBin))) {
      check(kBiFoldCheck, true);
      DisableDlgItem(h, kBiCountList);
      DisableDlgItem(h, 5144);
    } else {
      check(kBiFoldCheck, false);
    }
    DisableDlgItem(h, kBiFoldCheck);
    ShowPicture(kPicBiFold, kBi.locked);
  } else {
    EnableDlgItem(h, kBiFoldCheck);
    if (bBookletTwo) {
      check(kBiFoldCheck, true);
      for (INT id : std::initializer_list<INT>{kBiFoldCheck, kBiCountList, 5144, 5437, kBiSideList}) DisableDlgItem(h, id);
      ShowPicture(kPicBiFold, 50758);
      // Painting sets the lock here, so that OnFoldToggle refuses a click on a fold the booklet
      // already implies.
      m_bBiFoldDisabled = 1;
    } else {
      check(kBiFoldCheck, BiFoldOn());
      ShowPicture(kPicBiFold, BiFoldOn() ? kBi.on : kBi.off);
    }
  }
  // 8, 9.
  auto paint = [&](INT nCheck, INT nPicture, BYTE bDisabled, bool bOn, const Images& im) {
    // The lock wins over the setting: the box is shown clear, but the stored fold is not changed
    // here.
    if (bDisabled) {
      check(nCheck, false);
      DisableDlgItem(h, nCheck);
      ShowPicture(nPicture, im.locked);
    } else {
      EnableDlgItem(h, nCheck);
      check(nCheck, bOn);
      ShowPicture(nPicture, bOn ? im.on : im.off);
    }
  };
  paint(kTriFoldCheck, kPicTriFold, m_bTriFoldDisabled, TriFoldOn(), kTri);
  // A model with only one of the two further units still shows its check
  // box as its lock says.
  if (HeaderHas(model_header::kZFoldUnit)) paint(kZFoldCheck, kPicZFold, m_bZFoldDisabled, ZFoldOn(), kZ);
  if (HeaderHas(model_header::kFold9162Unit))
    paint(kFold9162Check, kPicFold9162, m_bFold9162Disabled, Fold9162Chosen(), k9162);
}

// ---- Commands ---------------------------------------------------------------------------------

void CControlSetFinishing::UpdatePanelFolds(bool bDestination) {
  if (!m_pdMain) return;
  CPanelDlg* pPanel = Panel();
  auto* pList = pPanel ? pPanel->GetSettingsList() : nullptr;
  if (!pList) return;
  const PDMAIN& m = *m_pdMain;
  // Toggling bi-fold or tri-fold can move the output tray only on models without unit B, so only
  // then is the destination row sent again.
  if (bDestination && !m_bFoldUnitB) pList->UpdateDestination(m.wOutputBin, nullptr);
  pList->UpdateZFold(ZFoldOn(), m_pSettingRoot);
  pList->UpdateRow9162(Fold9162Chosen(), m_pSettingRoot);
  if (IsNewerModelFamily()) pList->UpdateBiFoldEx(BiFoldOn(), (m.dwFold2 & kBiFoldSide) != 0, m_pSettingRoot);
  else pList->UpdateBiFold(BiFoldOn(), m_pSettingRoot);
  pList->UpdateTriFold(TriFoldOn(), (m.Fold.dwFold & kTriSide) != 0, m_pSettingRoot);
}

// Changes the fold bits first and then calls the handler, since the handlers and lock tests read
// the new state. A locked fold or a missing unit ends the click before anything is changed.
void CControlSetFinishing::OnFoldToggle(INT nCheck) {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  DWORD& f = m.Fold.dwFold;
  DWORD& f2 = m.dwFold2;
  switch (nCheck) {
    case kBiFoldCheck:
      if (m_bBiFoldDisabled || !HeaderHas(model_header::kBiFoldUnit)) return;
      // The clicked fold flips and its three rivals are cleared, so at most one is on. A click on
      // bi-fold while tri-fold is on leaves bi-fold alone set.
      f ^= kBiFoldOn;
      f &= ~kTriFoldOn;
      f2 &= ~(kZFold | kFold9162);
      OnBiFoldToggled();
      break;
    case kTriFoldCheck:
      if (m_bTriFoldDisabled || !HeaderHas(model_header::kTriFoldUnit)) return;
      f ^= kTriFoldOn;
      f &= ~kBiFoldOn;
      f2 &= ~(kZFold | kFold9162);
      OnTriFoldToggled();
      break;
    case kZFoldCheck:
      if (m_bZFoldDisabled || !HeaderHas(model_header::kZFoldUnit)) return;
      f2 ^= kZFold;
      f &= ~(kBiFoldOn | kTriFoldOn);
      f2 &= ~kFold9162;
      OnZFoldToggled();
      break;
    case kFold9162Check:
      if (m_bFold9162Disabled || !HeaderHas(model_header::kFold9162Unit)) return;
      f2 ^= kFold9162;
      f2 &= ~kZFold;
      f &= ~(kBiFoldOn | kTriFoldOn);
      OnFold9162Toggled();
      break;
    default: return;
  }
  UpdatePanelFolds(nCheck == kBiFoldCheck || nCheck == kTriFoldCheck);
  RestoreRule();
  RepaintFoldPictures();
  UpdateWindow(GetPageWindow());
  CPanelDlg* pPanel = Panel();
  if (auto* pList = pPanel ? pPanel->GetSettingsList() : nullptr) pList->UpdateProfile(0, nullptr);
  // Enabling and disabling groups can disturb the focus, so it goes back to the box that was
  // clicked.
  FocusControl(nCheck);
}

void CControlSetFinishing::OnFoldList(INT nCtrlId, WORD wNotify) {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  CPanelDlg* pPanel = Panel();
  auto* pList = pPanel ? pPanel->GetSettingsList() : nullptr;
  auto profile = [&]() {
    // The profile follows CBN_SELENDOK, while the count and opening handlers store on
    // CBN_SELCHANGE.
    if (wNotify == CBN_SELENDOK && pList) pList->UpdateProfile(0, nullptr);
  };
  switch (nCtrlId) {
    case kBiCountList: OnBiFoldCount(wNotify); profile(); break;
    case kTriCountList: OnTriFoldCount(wNotify); profile(); break;
    case kTriOpeningList: OnTriFoldOpening(wNotify); profile(); break;
    case kTriSideList:
    case kBiSideList: {
      if (wNotify != CBN_SELCHANGE) return;
      HWND c = GetDlgItem(GetPageWindow(), nCtrlId);
      const LRESULT i = c ? SendMessageW(c, CB_GETCURSEL, 0, 0) : CB_ERR;
      if (i < 0) return;
      // The side comes from the item data and not from the position in the list.
      const bool bSide = SendMessageW(c, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) != 0;
      // The reference picks the word that holds this fold's side, so one piece of code serves both
      // lists.
      DWORD& w = nCtrlId == kTriSideList ? m.Fold.dwFold : m.dwFold2;
      const DWORD bit = nCtrlId == kTriSideList ? kTriSide : kBiFoldSide;
      // Choosing the same side again ends here, with no panel update and no change mark.
      if (((w & bit) != 0) == bSide) return;
      w = bSide ? (w | bit) : (w & ~bit);
      if (pList) {
        if (nCtrlId == kTriSideList) pList->UpdateTriFold(TriFoldOn(), bSide, m_pSettingRoot);
        else pList->UpdateBiFoldEx(BiFoldOn(), bSide, m_pSettingRoot);
        pList->UpdateProfile(0, nullptr);
      }
      RestoreRule();
      break;
    }
    default: break;
  }
}
