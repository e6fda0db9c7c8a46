// The booklet group of the Layout page: the booklet check box, the binding
// radios and pictures, the booklet settings dialog, the output bin a
// booklet goes to, and how the group follows the duplex unit and the locks.
//
// Two families of models: those with the booklet picture row (header word
// 198 bit 7 or 9), where a booklet forces short-edge duplex and two pages a
// sheet, and the others, where booklet and the driver's duplex flag exclude
// each other.
#include <cstring>
#include <memory>
#include <new>

#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "platform/winuser_dialog.h"
#include "layout/dialogs/booklet_dlg.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "layout/layout_tab.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace layout;

namespace {

// Layout of Booklet.wFlags: bit 0 on, bit 1 possible, bits 2-3 binding, bits 12-13 mode, bits
// 14-15 imposition. For example 0x1007 is a booklet that is possible and on, with binding 1 and
// mode 1.
constexpr WORD kBookletOn = 1u << 0;
constexpr WORD kBookletPossible = 1u << 1;
constexpr WORD kBindingShift = 2;
constexpr WORD kBindingBits = 3u << kBindingShift;
constexpr WORD kModeShift = 12;
constexpr WORD kModeBits = 3u << kModeShift;
constexpr WORD kImpositionBits = 3u << 14;
// Bits of Duplex.wFlags. The edge is kept apart from them and set through SetDuplexMode.
constexpr WORD kDuplexOn = 1u << 0;
constexpr WORD kDuplexPossible = 1u << 3;
// Lies in the high byte of wStaple, so code that replaces the low byte with a staple kind keeps
// this bit.
constexpr WORD kStapleOn = 1u << 9;
// Layout of Fold.dwFold: bit 0 bi-fold, bit 1 tri-fold, bits 2-7 a fold mode. Clearing the bi-fold
// bit does not touch the mode, so the two are reset separately.
constexpr DWORD kFoldBiFold = 1u << 0;
constexpr DWORD kFoldTriFold = 1u << 1;
constexpr DWORD kFoldModeBits = 0x3Fu << 2;
constexpr DWORD kFold2BiFoldSide = 1u << 0;
constexpr DWORD kFold2Kinds = (1u << 1) | (1u << 2);
constexpr DWORD kDocFoldFace = 1u << 12;
constexpr DWORD kDocBookletClears = (1u << 10) | (1u << 6);
// Policy bits of the Vqpm block. Where one is set, switching the booklet off must not take away
// the n-up or duplex it had brought.
constexpr DWORD kPolicyForceNup = 1u << 3;
constexpr DWORD kPolicyForceDuplex = 1u << 6;
constexpr DWORD kNupBorder = 1u << 0;
constexpr DWORD kNupRotated = 1u << 3;
// Lies in the high byte of wFeedingEdge, so clearing the low byte leaves it in place.
constexpr WORD kFinishEdgeKeep = 1u << 9;
constexpr WORD kDuplexLong = 2, kDuplexShort = 3;
// Bin kinds that lead to a folder; model classes 3 to 5 use the second, the others the first.
constexpr WORD kFoldBinKind = 69, kFoldBinKindClass3 = 34;
constexpr BYTE kPdlPdf = 7, kPdlXps = 11;

WORD BookletMode(const PDMAIN& m) { return static_cast<WORD>((m.Booklet.wFlags & kModeBits) >> kModeShift); }
// Replaces the two mode bits and leaves the rest. The mode is cut to two bits first, so 4 would be
// stored as 0 and could not spill into the imposition bits.
void SetBookletMode(PDMAIN& m, WORD mode) {
  m.Booklet.wFlags = static_cast<WORD>((m.Booklet.wFlags & ~kModeBits) | ((mode & 3u) << kModeShift));
}
// Six bits starting at bit 2: value 5 is stored as 0x14, value 1 as 0x04.
void SetFoldMode(PDMAIN& m, DWORD value) { m.Fold.dwFold = (m.Fold.dwFold & ~kFoldModeBits) | ((value & 0x3Fu) << 2); }

// The finisher record of an output-bin record, or null.
const BYTE* FinisherOf(const ModelDataRecord* pBin, const CommonFinisherEntry* pUnits, INT nUnits) {
  // Word 16 of the bin record is an index into the finisher table. An index past the table gives
  // null, as does an empty table. The result points into the table and is valid no longer than the
  // table is.
  if (!pBin || !pUnits) return nullptr;
  const WORD wIndex = ReadMDField<WORD>(pBin, 16);
  if (wIndex >= nUnits) return nullptr;
  return pUnits[wIndex].abRecord;
}

}  // namespace

// ---- Model facts -------------------------------------------------------------------

bool CControlSetLayout2::IsBookletModel() { return m_pModelHeader && Header().Has(model_header::kBookletOffered); }

bool CControlSetLayout2::HasStandardDuplex() { return m_pModelHeader && Header().Has(model_header::kDuplexStandard); }

// The bi-fold side bit of dwFold2 is not asked for. A true result keeps EnableBooklet from
// offering the booklet and UpdateBookletState from enabling its check box.
bool CControlSetLayout2::IsBookletFoldChosen() const {
  return m_pdMain && ((m_pdMain->Fold.dwFold & (kFoldBiFold | kFoldTriFold)) || (m_pdMain->dwFold2 & kFold2Kinds));
}

// The stored index is checked against the table before use, and an entry that is there but has its
// flag cleared counts as not listed.
bool CControlSetLayout2::IsPrintSizeListed() const {
  if (!m_pdMain || !m_ppPaperSizes) return false;
  const INT i = m_pdMain->Paper.wPaperSizeIdx;
  return i >= 0 && i < m_nPaperSizeCount && m_ppPaperSizes[i].bFlag != 0;
}

// Applies only where the setup's flag is set, and then only while a watermark is on. The poster is
// offered again in UpdateBookletState if this is false.
bool CControlSetLayout2::WatermarkExcludesPoster() const {
  if (!m_pPrinterSetup || !(m_pPrinterSetup->sAdminFlags.dwFlags & kAdminFlagWatermarkWithoutPoster)) return false;
  // A block too short for its on-word is no watermark.
  if (!m_pWatermark || m_pWatermark->dwSize < 24) return false;
  // The on-word is four bytes at offset 20, hence the minimum size of 24. It is copied out, so its
  // alignment does not matter.
  DWORD dwOn = 0;
  std::memcpy(&dwOn, reinterpret_cast<const BYTE*>(m_pWatermark) + 20, sizeof(dwOn));
  return dwOn != 0;
}

// ---- Panel rows a booklet change refreshes ---------------------------------------------

void CControlSetLayout2::PanelBiFoldRow() {
  if (!m_pPanel || !m_pdMain) return;
  zv::uifeat::CPanelSettingsList* list = m_pPanel->GetSettingsList();
  if (!list) return;
  // The row is drawn from the stored fold bits, so callers change dwFold and dwFold2 first. The
  // side bit is passed for the newer family only.
  const bool bBiFold = (m_pdMain->Fold.dwFold & kFoldBiFold) != 0;
  if (IsNewerModelFamily())
    list->UpdateBiFoldEx(bBiFold, (m_pdMain->dwFold2 & kFold2BiFoldSide) != 0, nullptr);
  else
    list->UpdateBiFold(bBiFold, nullptr);
}

// Shows a bin in the panel's list and in its 3D view without storing it; callers write wOutputBin
// themselves.
void CControlSetLayout2::PanelDestination(WORD wBin) {
  if (!m_pPanel) return;
  if (zv::uifeat::CPanelSettingsList* list = m_pPanel->GetSettingsList()) list->UpdateDestination(wBin, nullptr);
  m_pPanel->UpdateDestination3D(wBin);
}

// ---- Booklet switched by a command ---------------------------------------------------

void CControlSetLayout2::OnBookletChoice(WORD wCode, DWORD dwState) {
  // Other notifications of the same control are dropped here. The command handler passes its code
  // on unchecked, so this is the filter for the picture and settings commands too.
  if (wCode != BN_CLICKED || !m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  HWND h = GetPageWindow();
  zv::uifeat::CPanelSettingsList* list = m_pPanel ? m_pPanel->GetSettingsList() : nullptr;
  const bool bOn = dwState != 0;
  m.Booklet.wFlags = static_cast<WORD>(bOn ? (m.Booklet.wFlags | kBookletOn) : (m.Booklet.wFlags & ~kBookletOn));
  // Tells UpdateBookletState that the user made the change. When the booklet goes off, that is
  // what lets it undo the n-up and duplex the booklet had forced.
  m_bBookletClicked = 1;
  MarkChanged();

  // 2. The groups that follow the booklet.
  if (Header().Has(model_header::kManualDuplexModel) || Header().Has(model_header::kBookletLinkedDuplex)) {
    // Has to run first: it sets or resets the pages a sheet, which the n-up list, the page order
    // and the scaling below are then drawn from.
    UpdateBookletState();
    SelectNupCount();
    FillPageOrderList();
    SelectPageOrder();
    CheckDlgButton(h, kNupBorders, (m.Nup.dwFlags & kNupBorder) ? BST_CHECKED : BST_UNCHECKED);
    // Scaling is for one page a sheet. A booklet has two, so switching it on disables scaling, and
    // switching it off enables it again once the count is back at 1.
    if (PagesPerSheet(m) == 1) EnableScaling();
    else DisableScaling();
    if (PdlClass() != kPdlXps && PdlClass() != kPdlPdf) {
      if (PagesPerSheet(m) == 1) EnableFullBleed();
      else DisableFullBleed();
    }
  } else {
    // On these models the booklet does not change the pages a sheet, so just the binding radios
    // need to follow.
    ShowBookletBinding();
    if (bOn) EnableBookletBinding();
    else DisableBookletBinding();
  }

  if (bOn) {
    // 3. The staple and the output bin a booklet goes to.
    const WORD b0 = m.wOutputBin;
    // Replaces the staple kind in the low byte and keeps the high byte: 0x0200 becomes 0x0201.
    m.Staple.wStaple = static_cast<WORD>((m.Staple.wStaple & 0xFF00u) | 1u);
    if (m.Fold.dwFold & kFoldBiFold) {
      // Mode 2 is the folded booklet. Setting it here decides which branch of the tray handling
      // below is taken.
      SetBookletMode(m, 2);
    } else {
      PanelBiFoldRow();
      // A stored mode 2 without the bi-fold bit gets fold mode 5.
      if (BookletMode(m) == 2) SetFoldMode(m, 5);
    }
    if (BookletMode(m) == 1 && !HasFoldingOutputTray())
      m.Staple.wStaple = static_cast<WORD>((m.Staple.wStaple & 0xFF00u) | 2u);
    // Bin 0 doubles as "no tray found", so a booklet tray must have an index above 0.
    const WORD t = HasBookletTray() ? FindBookletTray() : 0;
    if (t != 0) {
      // Mode 0 with no bin chosen so far: the booklet picks the tray itself and staples there. The
      // staple word ends with bit 9 set and kind 1, for example 0x0000 becomes 0x0201, and the
      // bi-fold is removed.
      if (m.wOutputBin == 0 && BookletMode(m) == 0) {
        m.wOutputBin = t;
        m.Staple.wStaple = static_cast<WORD>((m.Staple.wStaple & 0xFF00u) | kStapleOn | 1u);
        if (list) list->UpdateStaple(1, nullptr);
        m.Fold.dwFold &= ~kFoldBiFold;
        SetFoldMode(m, 1);
        CApiPrinterData* pd = GetPrinterData();
        const ModelDataRecord* pBin = pd ? pd->GetMDRecord(MD_SECTION_OUTPUT_BIN, m.wOutputBin) : nullptr;
        // Word 18 of the chosen bin's record decides the face flag: 2 sets it, any other value
        // clears it.
        if (ReadMDField<WORD>(pBin, 18) == 2) m.dwFlags |= kDocFoldFace;
        else m.dwFlags &= ~kDocFoldFace;
        PanelDestination(m.wOutputBin);
      } else if (BookletMode(m) == 2) {
        // A folded booklet is not stapled through bit 9, so the bit goes and the panel's staple
        // row gets -1. The tray is searched for again, and if none is found this time the earlier
        // bin returns.
        m.Staple.wStaple &= static_cast<WORD>(~kStapleOn);
        const WORD t2 = FindBookletTray();
        if (t2 != 0) {
          m.wOutputBin = t2;
          if (list) list->UpdateStaple(-1, nullptr);
          PanelDestination(m.wOutputBin);
          PanelBiFoldRow();
        } else {
          m.wOutputBin = b0;
        }
      } else {
        // Modes 1 and 3, and mode 0 with a bin already chosen, end here: bin 0 and no staple bit.
        m.Staple.wStaple &= static_cast<WORD>(~kStapleOn);
        m.wOutputBin = 0;
        if (list) list->UpdateStaple(-1, nullptr);
        PanelDestination(0);
      }
    } else {
      m.wOutputBin = b0;
    }
  } else {
    // 4. No fold without a booklet.
    m.Fold.dwFold &= ~kFoldBiFold;
    // Mode 1 is what remains after the fold is gone; with both fold bits and other high bits
    // clear, dwFold reads 0x04. PanelBiFoldRow comes after these writes because it reads them.
    SetFoldMode(m, 1);
    if (IsNewerModelFamily()) m.dwFold2 &= ~kFold2BiFoldSide;
    PanelBiFoldRow();
    // 5. An output bin that leads to the folder is left.
    if (HasFoldingOutputTray()) {
      CApiPrinterData* pd = GetPrinterData();
      const ModelDataRecord* pBin = pd ? pd->GetMDRecord(MD_SECTION_OUTPUT_BIN, m.wOutputBin) : nullptr;
      CPrinterCommonData* pCommon = GetPrinterCommonData();
      CommonFinisherEntry* pUnits = nullptr;
      INT nUnits = 0;
      if (pBin && pCommon && pCommon->GetFinisherTable(&pUnits, &nUnits)) {
        const BYTE* pUnit = FinisherOf(pBin, pUnits, nUnits);
        const WORD wClass = Header().ModelClass();
        const WORD wKind = ReadMDField<WORD>(pBin, 14);
        const bool bClass3 = wClass >= 3 && wClass <= 5;
        // The bin is given up if its finisher record has byte 19 set or if its kind is the folder
        // kind of the model class: kind 34 on class 4, kind 69 on class 2. Kind 69 alone does not
        // count on class 4.
        if ((pUnit && pUnit[19]) || (bClass3 && wKind == kFoldBinKindClass3) || (!bClass3 && wKind == kFoldBinKind)) {
          m.wOutputBin = 0;
          PanelDestination(0);
        }
      }
    }
  }
  // 6, 7.
  if (!Header().Has(model_header::kNoGutter)) UpdateGutterButton();
  UpdateNupRotation();
  // Comes after the booklet, n-up, fold and bin have their new values, so that the rules are
  // applied to the finished state.
  ApplyConstraints();
  // 8.
  CApiPrinterData* pd = GetPrinterData();
  // Clears the low byte unless bit 9 is set: 0x0105 becomes 0x0100, while 0x0205 stays as it is.
  if (pd && pd->CheckModelCapability() && !(m.wFeedingEdge & kFinishEdgeKeep))
    m.wFeedingEdge = static_cast<WORD>(m.wFeedingEdge & 0xFF00u);
}

// ---- Binding -----------------------------------------------------------------------

void CControlSetLayout2::SetBookletBinding(WORD wBinding) {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  // Choosing the binding already stored does not mark the page as changed. A stored 2 or 3 differs
  // from both choices and is therefore replaced.
  if (wBinding == ((m.Booklet.wFlags & kBindingBits) >> kBindingShift)) return;
  MarkChanged();
  // With the booklet possible and on, binding 1 turns 0x0003 into 0x0007. The radios are not
  // touched here; ShowBookletBinding does that.
  m.Booklet.wFlags =
      static_cast<WORD>((m.Booklet.wFlags & ~kBindingBits) | ((wBinding & 3u) << kBindingShift));
  BookletRefresh();
}

void CControlSetLayout2::ShowBookletBinding() {
  // Besides setting the radios this can write to the document: a stored binding of 2 (0x000B) is
  // reset to 0 (0x0003), without marking the page as changed.
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  HWND h = GetPageWindow();
  WORD b = static_cast<WORD>((m.Booklet.wFlags & kBindingBits) >> kBindingShift);
  if (b > 1) {
    // Only bindings 0 and 1 exist: another stored value is binding 0.
    b = 0;
    m.Booklet.wFlags &= static_cast<WORD>(~kBindingBits);
  }
  CheckDlgButton(h, kBindLeftRadio, b == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(h, kBindRightRadio, b == 1 ? BST_CHECKED : BST_UNCHECKED);
}

// ---- The group -----------------------------------------------------------------------

void CControlSetLayout2::BookletRefresh() {
  // The buttons are updated even without a page window; the painting after that needs one.
  UpdateBookletButtons();
  HWND h = GetPageWindow();
  if (!h) return;
  for (const RECT* r : {&m_rcPicBookletOff, &m_rcPicBindLeft, &m_rcPicBindRight}) InvalidateRect(h, r, TRUE);
  // While the page is being entered the paint is only noted as due, so the many refreshes of that
  // phase do not each draw at once.
  if (m_bEntering) m_bPagePaintDue = 1;
  else UpdateWindow(h);
}

bool CControlSetLayout2::BookletLockedBySetup() const {
  if (!m_pPrinterSetup || !m_pdMain) return false;
  const DWORD dwLocks = m_pPrinterSetup->sAdminFlags.dwFlags;
  // The locks count only together with this flag. A locked n-up of 1 rules out the two pages a
  // booklet needs, and a duplex locked off rules out its two sides; a lock on 2 pages does not
  // stand in the way.
  if (!(dwLocks & kAdminFlagIdtPassword)) return false;
  return ((dwLocks & kAdminFlagNupLock) && m_pdMain->Nup.wPagesPerSheet == 1) ||
         ((dwLocks & kAdminFlagDuplexLock) && !(m_pdMain->Duplex.wFlags & 1));
}

void CControlSetLayout2::EnableBooklet() {
  // Nothing is changed on these early returns, so a booklet that was disabled stays disabled.
  if (PdlClass() == kPdlPdf || IsBookletFoldChosen() || m_bFullBleed) return;
  // Other rules (the poster's 1 x 1 choice among them) offer the booklet
  // again: the setup's locks and a page that may not be changed still hold.
  if (BookletLockedBySetup() || !m_pPrinterData || !m_pPrinterData->HasWritePermission()) return;
  HWND h = GetPageWindow();
  for (INT id : {1010, 1528, 1947}) EnableDlgItem(h, id);
  // The binding controls follow the booklet itself: with the booklet offered but off they are left
  // as they are.
  if (m_pdMain && (m_pdMain->Booklet.wFlags & kBookletOn)) EnableBookletBinding();
  m_bBookletLocked = 0;
  BookletRefresh();
}

void CControlSetLayout2::DisableBooklet() {
  // Works on the controls alone. Callers that also want the booklet off clear its flag and the
  // check mark themselves. The hot flags are dropped so that no picture stays highlighted while it
  // cannot be chosen.
  HWND h = GetPageWindow();
  DisableDlgItem(h, kBookletCheck);
  DisableDlgItem(h, 1947);
  DisableBookletBinding();
  m_bBookletLocked = 1;
  m_bHotBookletOff = m_bHotBindLeft = m_bHotBindRight = 0;
  BookletRefresh();
}

void CControlSetLayout2::EnableBookletBinding() {
  HWND h = GetPageWindow();
  for (INT id : {1961, 1386, 1387, 1016}) EnableDlgItem(h, id);
}

void CControlSetLayout2::DisableBookletBinding() {
  HWND h = GetPageWindow();
  for (INT id : {1961, 1386, 1387, 1016}) DisableDlgItem(h, id);
}

void CControlSetLayout2::ShowBookletGroup() {
  // Makes the group visible and unlocks the pictures but enables no control; UpdateBookletGroup
  // calls it first and then settles what may be used.
  HWND h = GetPageWindow();
  for (INT id : {1947, 1010, 1962, 1386, 1387, 1529}) ShowDlgItem(h, id);
  m_bBookletLocked = 0;
  BookletRefresh();
}

void CControlSetLayout2::HideBookletGroup() {
  // Disabled before it is hidden: this also sets the lock flag, which makes OnBookletCommand
  // ignore the pictures.
  DisableBooklet();
  HWND h = GetPageWindow();
  for (INT id : {1010, 1386, 1387, 1947, 1016, 1529, 1528, 1960}) HideDlgItem(h, id);
  // The pictures and their partners go with the group on a model that has
  // no booklet.
  for (INT id : {1961, 1964, 5185, 5186, 5187, 5284, 5285, 5286}) HideDlgItem(h, id);
}

// ---- Models with the booklet picture row --------------------------------------------

void CControlSetLayout2::UpdateBookletState() {
  if (!m_pdMain || !m_pPrinterSetup) return;
  PDMAIN& m = *m_pdMain;
  HWND h = GetPageWindow();
  zv::uifeat::CPanelSettingsList* list = m_pPanel ? m_pPanel->GetSettingsList() : nullptr;
  const DWORD dwLocks = m_pPrinterSetup->sAdminFlags.dwFlags;
  const bool bLocksInForce = (dwLocks & kAdminFlagIdtPassword) != 0;

  // 1. Booklet not possible.
  if (!(m.Booklet.wFlags & kBookletPossible)) {
    // A booklet flag left from another setting is cleared, and n-up, which a booklet would have
    // blocked, is offered again. The duplex and pages a sheet stay as stored.
    m.Booklet.wFlags &= static_cast<WORD>(~kBookletOn);
    DisableBooklet();
    CheckDlgButton(h, kBookletCheck, BST_UNCHECKED);
    EnableNupGroup();
    return;
  }
  // 2. The check box, unless a lock or a fold holds it.
  const bool bHeld = (bLocksInForce && (dwLocks & kAdminFlagNupLock) && PagesPerSheet(m) == 1) ||
                     (bLocksInForce && (dwLocks & kAdminFlagDuplexLock) && !(m.Duplex.wFlags & kDuplexOn)) ||
                     IsBookletFoldChosen();
  // A held box is not disabled here; it simply is not enabled, and its check mark below still
  // shows the stored flag.
  if (!bHeld) {
    EnableDlgItem(h, kBookletCheck);
    EnableDlgItem(h, 1947);
    m_bBookletLocked = 0;
  }
  CheckDlgButton(h, kBookletCheck, (m.Booklet.wFlags & kBookletOn) ? BST_CHECKED : BST_UNCHECKED);

  if (m.Booklet.wFlags & kBookletOn) {
    // 3. A booklet is two pages a sheet, duplex on the short edge.
    EnableBookletBinding();
    ShowBookletBinding();
    // Comes before the panel update below, which reads the pages a sheet and the duplex mode back
    // from the document.
    ApplyBookletSheetLayout(m);
    SetDuplexMode(m, kDuplexShort);
    m_pPrinterSetup->wTpdlOptions |= kTpdlMultiplePagesPerSheet;
    CheckDlgButton(h, kNupCheck, BST_CHECKED);
    if (list) {
      list->UpdateDuplex(GetDuplexMode(m), false, nullptr);
      list->UpdateN_Up(PagesPerSheet(m), nullptr);
    }
    // Booklet excludes a free n-up choice and the poster. Both are offered again in the branch for
    // booklet off, the poster under further conditions.
    DisableNupGroup();
    DisablePosterAll();
    if (BookletMode(m) == 2 || BookletMode(m) == 0) m.dwFlags &= ~kDocBookletClears;
  } else {
    // 4. Booklet off: what the booklet forced goes, unless locked or forced.
    CheckDlgButton(h, kBookletCheck, BST_UNCHECKED);
    DisableBookletBinding();
    // Without a click by the user, or a booklet that was on at the last apply with no n-up at
    // load, the stored duplex and n-up are the user's own and must survive a mere refresh.
    if (m_bBookletClicked || (m_bBookletOnApply && !m_bNupOnLoad)) {
      if (!(dwLocks & kAdminFlagDuplexLock) && !(m.Vqpm.dwPolicyFlags & kPolicyForceDuplex)) {
        // Duplex goes off and the edge returns to the long one, so that duplex switched on later
        // does not start with the booklet's short edge.
        m.Duplex.wFlags &= static_cast<WORD>(~kDuplexOn);
        SetDuplexMode(m, kDuplexLong);
      }
      // Decided apart from duplex: with n-up locked and duplex free, the duplex is reset while two
      // pages a sheet remain.
      if (!(m.Vqpm.dwPolicyFlags & kPolicyForceNup) && !(dwLocks & kAdminFlagNupLock)) {
        m.Nup.wPagesPerSheet = 1;
        m_pPrinterSetup->wTpdlOptions &= static_cast<WORD>(~kTpdlMultiplePagesPerSheet);
        m.Nup.wOrder = kPdMainBookletPageOrder;
        CheckDlgButton(h, kNupCheck, BST_UNCHECKED);
        m.Nup.dwFlags &= ~(kNupBorder | kNupRotated);
      }
    }
    EnableNupGroup();
    if (m_bPosterModule) {
      const bool bDuplexLocked = bLocksInForce && (dwLocks & kAdminFlagDuplexLock) && (m.Duplex.wFlags & kDuplexOn);
      // The poster comes back only with one page a sheet, a listed print size, no excluding
      // watermark, and duplex neither forced by policy nor locked on.
      if (!(m.Vqpm.dwPolicyFlags & kPolicyForceDuplex) && PagesPerSheet(m) == 1 && IsPrintSizeListed() &&
          !WatermarkExcludesPoster() && !bDuplexLocked)
        EnablePoster();
    } else {
      DisablePosterAll();
    }
  }
  // 5.
  m_bBookletClicked = 0;
  BookletRefresh();
}

// ---- Other models: the group follows the duplex unit ---------------------------------

void CControlSetLayout2::UpdateBookletGroup() {
  // Settles the group from two facts, whether duplex and whether booklet is possible now, for
  // models that have a duplex unit, and from the booklet fact alone for those without.
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  HWND h = GetPageWindow();
  // A built-in unit counts as installed. This must be set before the installed flag is read below.
  if (m_bDuplexStandard) m_bDuplexInstalled = 1;
  const bool a = (m.Booklet.wFlags & kBookletPossible) != 0;
  auto bookletOff = [&]() {
    m.Booklet.wFlags &= static_cast<WORD>(~kBookletOn);
    CheckDlgButton(h, kBookletCheck, BST_UNCHECKED);
  };
  // Used where duplex is not available but a booklet is. The argument says whether the duplex flag
  // is cleared too, which is done on models that can have a duplex unit.
  auto offerBooklet = [&](bool bTouchDuplex) {
    EnableDlgItem(h, kBookletCheck);
    EnableDlgItem(h, 1947);
    m_bBookletLocked = 0;
    const bool bOn = (m.Booklet.wFlags & kBookletOn) != 0;
    CheckDlgButton(h, kBookletCheck, bOn ? BST_CHECKED : BST_UNCHECKED);
    ShowBookletBinding();
    if (bOn) EnableBookletBinding();
    else DisableBookletBinding();
    if (bTouchDuplex) m.Duplex.wFlags &= static_cast<WORD>(~kDuplexOn);
  };

  if (m_bDuplexOptional || m_bDuplexStandard) {
    if (!m_bBookletModel) {
      HideBookletGroup();
    } else {
      ShowBookletGroup();
      // The unit must be installed and the document must also allow duplex; either one missing
      // counts as no duplex.
      const bool d = m_bDuplexInstalled && (m.Duplex.wFlags & kDuplexPossible);
      if (d && a) {
        EnableDlgItem(h, kBookletCheck);
        EnableDlgItem(h, 1947);
        m_bBookletLocked = 0;
        // If both flags are stored, duplex wins: the booklet is cleared and the group disabled
        // until duplex is switched off.
        if (m.Duplex.wFlags & kDuplexOn) {
          // Duplex on: booklet and the duplex flag exclude each other.
          bookletOff();
          ShowBookletBinding();
          DisableBooklet();
        } else if (m.Booklet.wFlags & kBookletOn) {
          CheckDlgButton(h, kBookletCheck, BST_CHECKED);
          ShowBookletBinding();
          EnableBookletBinding();
          m.Duplex.wFlags &= static_cast<WORD>(~kDuplexOn);
        } else {
          CheckDlgButton(h, kBookletCheck, BST_UNCHECKED);
          ShowBookletBinding();
          DisableBookletBinding();
        }
      } else if (d) {
        // Duplex is possible but a booklet is not: the booklet goes off and the duplex setting is
        // left alone.
        bookletOff();
        ShowBookletBinding();
        DisableBooklet();
      } else if (a) {
        offerBooklet(true);
      } else {
        // Neither is possible, so both flags are cleared and none is left on behind a disabled
        // control.
        m.Duplex.wFlags &= static_cast<WORD>(~kDuplexOn);
        bookletOff();
        DisableBooklet();
      }
    }
  } else if (!m_bBookletModel) {
    HideBookletGroup();
  } else {
    ShowBookletGroup();
    if (a) {
      // No duplex unit exists for this model, so its duplex flag is not touched.
      offerBooklet(false);
    } else {
      bookletOff();
      DisableBooklet();
    }
  }
  BookletRefresh();
}

// ---- The booklet's output bin ---------------------------------------------------------

bool CControlSetLayout2::HasBookletTray() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  // The tables come from this local object, so the pointers are used within this call and not
  // kept.
  CPrinterCommonData common(pd);
  CommonRecordEntry* pBins = nullptr;
  INT nBins = 0;
  CommonFinisherEntry* pUnits = nullptr;
  INT nUnits = 0;
  if (!common.GetOutputBinTable(&pBins, &nBins) || !pBins) return false;
  if (!common.GetFinisherTable(&pUnits, &nUnits) || !pUnits) return false;
  for (INT i = 0; i < nBins; ++i) {
    const BYTE* pUnit = FinisherOf(pBins[i].pRecord, pUnits, nUnits);
    // Byte 13 marks a finisher that takes booklets. No bin mask is applied here, so a bin of an
    // option that is not installed counts too; FindBookletTray applies the mask and can still
    // return 0 after a true result.
    if (pUnit && pUnit[13]) return true;
  }
  return false;
}

WORD CControlSetLayout2::FindBookletTray() {
  CApiPrinterData* pd = GetPrinterData();
  PrivateBlockHeader* pBlock = pd ? pd->GetMainPrivateData() : nullptr;
  // The size is checked before the cast, so a block shorter than PDMAIN is treated as absent.
  PDMAIN* pMain = (pBlock && pBlock->dwSize >= sizeof(PDMAIN)) ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
  const PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  const ModelDataRecord* pHeader = pd ? pd->GetModelHeader() : nullptr;
  if (!pMain || !pSetup || !pHeader) return 0;
  // A table of our own: the bin mask marks its entries, not the tab's.
  CPrinterCommonData common(pd);
  CommonRecordEntry* pBins = nullptr;
  INT nBins = 0;
  CommonFinisherEntry* pUnits = nullptr;
  INT nUnits = 0;
  if (!common.GetOutputBinTable(&pBins, &nBins) || !pBins) return 0;
  // Has to precede the search: usable() reads the flags that this call sets from the installed
  // options.
  common.ApplyBinMask(pBins, nBins, pSetup->dwInstalledOptions);
  if (!common.GetFinisherTable(&pUnits, &nUnits) || !pUnits) return 0;
  const WORD wClass = ModelHeader(pHeader).ModelClass();
  const bool c = wClass >= 3 && wClass <= 5;
  const bool bBiFold = (pMain->Fold.dwFold & kFoldBiFold) != 0;
  auto probe = [&](INT i) { return zv::uifeat::layoutdlg::ProbeStapleAtBin(this, pMain, static_cast<WORD>(i)); };
  auto usable = [&](INT i) {
    // Finisher index 0 means a bin without a finisher here, so such bins are passed over.
    return pBins[i].bFlag && pBins[i].pRecord && ReadMDField<WORD>(pBins[i].pRecord, 16) != 0;
  };

  // r is the candidate bin and s tells whether stapling was accepted there. First the bins whose
  // finisher has byte 19 set are tried, then those with byte 13.
  INT r = 0;
  bool s = false;
  for (INT i = 0; i < nBins; ++i) {
    if (!usable(i)) continue;
    const BYTE* pUnit = FinisherOf(pBins[i].pRecord, pUnits, nUnits);
    if (!pUnit || !pUnit[19]) {
      r = 0;
      s = false;
      continue;
    }
    if (c) {
      // Classes 3 to 5 need an accepted probe and go on looking after a hit, until the bin with
      // the folder id ends the search.
      if (probe(i)) {
        r = i;
        s = true;
        if (ReadMDField<WORD>(pBins[i].pRecord, 12) == zv::uifeat::booklet::kFoldBinId) break;
      } else {
        s = false;
      }
      continue;
    }
    // Other classes take the first bin with a folding finisher. With a bi-fold the bin is written
    // to the document without a probe; otherwise the probe decides through s.
    r = i;
    if (bBiFold) {
      pMain->wOutputBin = static_cast<WORD>(r);
    } else {
      s = probe(i);
    }
    break;
  }
  // Also reached when the first pass ended without a bin. The first usable bin with byte 13 set is
  // taken, whatever its probe says.
  if (r == 0) {
    for (INT i = 0; i < nBins; ++i) {
      if (!usable(i)) continue;
      const BYTE* pUnit = FinisherOf(pBins[i].pRecord, pUnits, nUnits);
      if (pUnit && pUnit[13]) {
        r = i;
        s = probe(i);
        break;
      }
      r = 0;
      s = false;
    }
  }
  // A bi-fold needs no staple, so its bin is returned even if s is false: with r at 3 and s false
  // the result is 3 with a bi-fold and 0 without.
  return (s || bBiFold) ? static_cast<WORD>(r) : 0;
}

// ---- The booklet settings dialog ------------------------------------------------------

void CControlSetLayout2::AfterLayoutDialog(INT_PTR nResult) {
  // Enables the defaults button after OK alone, and only if there is something to restore and the
  // settings now differ from the defaults.
  if (nResult != 1 || !m_bCanRestore || IsAtDefaults()) return;
  m_bDefaultsEnabled = 1;
  EnableDlgItem(GetPageWindow(), kDefaultButton);
  if (m_pPanel) m_pPanel->UpdateDocumentView();
}

INT_PTR CControlSetLayout2::OpenBookletSettings() {
  if (!m_pdMain) return 0;
  // The dialog object lives on the heap for the length of this call and is freed on return.
  auto dialog = std::make_unique<CBookletSettingsDlg>();
  const INT_PTR r = dialog->DoModal(GetPageWindow(), m_pdMain, GetUIManager(), this);
  AfterLayoutDialog(r);
  return r;
}

// ---- Commands ---------------------------------------------------------------------------

void CControlSetLayout2::OnBookletCommand(INT nCtrlId, WORD wCode) {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  // Lock and offer are checked here because the pictures react to commands without being disabled
  // as the check box is.
  const bool bPictures = IsBookletOffered() && !m_bBookletLocked;
  switch (nCtrlId) {
    case kBookletCheck:
      // The box has already changed when the command arrives, so its state is the new choice.
      OnBookletChoice(wCode, IsDlgButtonChecked(GetPageWindow(), kBookletCheck) == BST_CHECKED ? 1 : 0);
      UpdatePanelItem(kBookletCheck, 1);
      ProfileRow();
      break;
    case kBookletSettings:
      OpenBookletSettings();
      OnBookletChoice(wCode, 1);
      // One page a sheet in the booklet: the cover printing choices go.
      if ((m.Booklet.wFlags & kBookletOn) && ((m.Booklet.wFlags & kImpositionBits) >> 14) == 1)
        m.Cover.dwPrintSides &= ~((1u << 3) | (1u << 5) | (1u << 2) | (1u << 4));
      Focus(kBookletSettings);
      break;
    case kBindLeftRadio:
    case kBindRightRadio:
      SetBookletBinding(nCtrlId == kBindLeftRadio ? 0 : 1);
      UpdatePanelItem(nCtrlId, 0);
      ProfileRow();
      break;
    case kPicBookletOff:
    case kBookletOffPartner:
      if (!bPictures) break;
      Focus(kBookletOffPartner);
      // A click on the "off" picture while the booklet is off moves the focus but changes nothing,
      // so the page is not marked as changed.
      if (m.Booklet.wFlags & kBookletOn) {
        OnBookletChoice(wCode, 0);
        UpdatePanelItem(kBookletCheck, 0);
        ProfileRow();
        Focus(kBookletOffPartner);
      }
      break;
    case kPicBindLeft:
    case kBindLeftPartner:
    case kPicBindRight:
    case kBindRightPartner: {
      if (!bPictures) break;
      const bool bLeft = nCtrlId == kPicBindLeft || nCtrlId == kBindLeftPartner;
      // The binding is stored before the booklet is switched on, because OnBookletChoice sets the
      // radios from the stored binding. The other order would leave the old radio checked.
      SetBookletBinding(bLeft ? 0 : 1);
      OnBookletChoice(wCode, 1);
      UpdatePanelItem(bLeft ? kBindLeftRadio : kBindRightRadio, 0);
      ProfileRow();
      Focus(bLeft ? kBindLeftPartner : kBindRightPartner);
      break;
    }
    default:
      break;
  }
}
