// The Publishing tab's commands: the five toggles with their N-up, poster,
// booklet, duplex and finishing rules, the cover radios and faces, the print
// options, the source and kind lists, the page-list edits, the shortcut, the
// two routines that lock the page; and the picture buttons (painting and
// the procedures of the pictures and of the two keyboard buttons).
//
// Written to pdMain at once: pdMain +128 bits 0 to 2 (insert toggle, 1765,
// 1766), +148 bit 0 (backing sheets), +2459 (tab insert), +2704 bit 0
// (chapters), pages per sheet, the poster block and the bits the resets
// clear. The rest waits for DeActivate.
#include <cstring>

#include "framework/ui_manager_api.h"
#include "platform/screen.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "publishing/page_lists.h"
#include "publishing/publishing_tab.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace publishing;

namespace {

// n must lie in 0 to 31, since a shift by the width of a DWORD or more is undefined. Bit(6) is
// 0x40 and Bit(28) is 0x10000000.
constexpr DWORD Bit(int n) { return 1u << n; }

}  // namespace

// ---- Recurring steps --------------------------------------------------------------------

void CControlSetPublishing2::MarkChanged() {
  // Without the restore-defaults button there is nothing to enable, and m_bDiffersFromDefault is
  // left as it was.
  if (!m_bDefaultButton) return;
  m_bDiffersFromDefault = true;
  Enable(kDefaultButton);
}

// Does nothing until m_bPainted is set, nor while the panel is absent or not yet created, so the
// handlers call it without tests of their own.
void CControlSetPublishing2::RefreshProfile() {
  if (!m_bPainted) return;
  CPanelDlg* pPanel = GetPanel(false);
  if (pPanel && pPanel->IsCreated())
    if (auto* pList = pPanel->GetSettingsList()) pList->UpdateProfile(0, nullptr);
}

// UpdateWindow sends the paint message before it returns. Whatever the painting depends on, such
// as the toggles and the "off" flags, must therefore be written before this call, as the toggle
// routines do.
void CControlSetPublishing2::Repaint() {
  HWND h = GetPageWindow();
  if (!h) return;
  for (const RECT* r : {&m_rcCover, &m_rcInsert, &m_rcOhp, &m_rcTab, &m_rcChapter}) InvalidateRect(h, r, TRUE);
  UpdateWindow(h);
}

void CControlSetPublishing2::FocusTo(INT id) {
  HWND h = GetPageWindow();
  // With TRUE as the last parameter, WM_NEXTDLGCTL takes wParam as a window handle. The dialog
  // moves the focus itself and so keeps its default-button border right, which a bare SetFocus
  // would not do.
  if (h) SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(h, id)), TRUE);
}

// Routes each notification by control id. The check box, the picture and the keyboard button of a
// section lead to the same toggle, and true is returned for unknown ids too.
bool CControlSetPublishing2::OnCommand(WPARAM wParam, LPARAM) {
  const INT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // The check boxes check themselves when clicked; after a toggle (also a
  // refused one) they show the option again.
  auto sync = [&]() {
    // The members are the truth and the check boxes follow them. A toggle that returns at its
    // first tests has changed no option, so the box that flipped itself on the click is set back
    // here.
    Check(kCoverCheck, m_bCover);
    Check(kInsertCheck, m_bInsert);
    Check(kOhpCheck, m_bOhpInsert);
    Check(kChapterButton, m_bChapter);
  };
  switch (id) {
    case kCoverCheck: case kCoverPicture: case kCoverButton: ToggleCover(); sync(); break;
    case kInsertCheck: case kInsertPicture: case kInsertButton: ToggleInsert(); sync(); break;
    case kOhpCheck: case kOhpPicture: case kOhpButton: ToggleOhp(); sync(); break;
    case kTabPicture: case kTabButton: ToggleTab(); sync(); break;
    case kChapterPicture: case kChapterButton: ToggleChapter(); sync(); break;
    case kFrontOnly: case kFrontBack:
      // Until the page is initialized, clicks and selections that arrive while the controls are
      // being filled are not taken for the user's.
      if (m_bInitialized) OnCoverRadio(id);
      break;
    case kFrontOutside: case kFrontInside: case kBackOutside: case kBackInside: case kInsertPrintFront:
    case kInsertPrintBack: case kOhpPrint: {
      if (!m_bInitialized) break;
      // The saved twin b takes the new value whatever it held before, so both agree afterwards: a
      // = false with b = true ends as true and true.
      auto flip = [](bool& a, bool& b) { a = !a; b = a; };
      if (id == kFrontOutside) flip(m_bPrintFrontOutside, m_bSavedFrontOutside);
      if (id == kFrontInside) flip(m_bPrintFrontInside, m_bSavedFrontInside);
      if (id == kBackOutside) flip(m_bPrintBackOutside, m_bSavedBackOutside);
      if (id == kBackInside) flip(m_bPrintBackInside, m_bSavedBackInside);
      if (id == kInsertPrintFront) {
        flip(m_bInsertPrintFront, m_bSavedInsertPrintFront);
        // Bit 1 goes to pdMain at once, while the toggle in bit 0 and the back side in bit 2 are
        // kept. With dwFlags 5 and the front side switched on, (5 & ~2) | 2 gives 7.
        if (m_pdMain) m_pdMain->Insert.dwFlags = (m_pdMain->Insert.dwFlags & ~2u) | (m_bInsertPrintFront ? 2u : 0u);
      }
      if (id == kInsertPrintBack) {
        flip(m_bInsertPrintBack, m_bSavedInsertPrintBack);
        if (m_pdMain) m_pdMain->Insert.dwFlags = (m_pdMain->Insert.dwFlags & ~4u) | (m_bInsertPrintBack ? 4u : 0u);
      }
      if (id == kOhpPrint) flip(m_bOhpPrint, m_bSavedOhpPrint);
      MarkChanged();
      RefreshProfile();
      break;
    }
    case kCoverSource: case kBackSource: case kInsertSource: case kOhpSource:
      if (code == CBN_SELCHANGE && m_bInitialized) OnSourceList(id);
      break;
    case kTabKind:
      if (code == CBN_SELCHANGE && m_bInitialized) {
        MarkChanged();
        OnTabKindChanged();
        NumberTabs();
        RefreshProfile();
        Repaint();
      }
      break;
    case kInsertPages: case kChapterPages:
      if (code == EN_CHANGE) OnPageListEdit(id);
      break;
    case kDefaultButton:
      if (m_bInitialized) OnRestoreDefaults();
      break;
    case kTabSettings:
      // The focus goes back to the button only when OnTabSettings returns true.
      if (m_bInitialized && OnTabSettings()) FocusTo(kTabSettings);
      break;
    default: break;
  }
  return true;
}

void CControlSetPublishing2::OnPageListEdit(INT nCtrlId) {
  HWND h = GetPageWindow();
  if (!h) return;
  MarkChanged();
  SendDlgItemMessageW(h, nCtrlId, EM_LIMITTEXT, kPageListTextBytes, 0);
  // The buffer starts zeroed and is one byte longer than the member. The fixed-length copy below
  // can then run over it whole, whatever the length of the text: "3,7" is followed by zeros.
  char szText[kPageListTextBytes + 1] = {};
  GetDlgItemTextA(h, nCtrlId, szText, sizeof(szText));
  char* pStored = nCtrlId == kInsertPages ? m_szInsertPages : m_szChapterPages;
  if (IsPageListText(szText)) {
    // The member holds 510 bytes with its terminator.
    std::memcpy(pStored, szText, kPageListTextBytes - 1);
    // The copy takes 509 bytes and this sets the 510th, so the member stays terminated even when
    // the edit is full.
    pStored[kPageListTextBytes - 1] = '\0';
  } else {
    // The caret has to be read before the text is replaced, because setting the text resets the
    // selection.
    DWORD dwStart = 0, dwEnd = 0;
    SendDlgItemMessageW(h, nCtrlId, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), reinterpret_cast<LPARAM>(&dwEnd));
    // A refused text is undone by showing the last accepted one. In a single-line edit this raises
    // EN_CHANGE again, so the routine is entered a second time with the stored text. That text
    // must pass IsPageListText for the nesting to end there.
    SetDlgItemTextA(h, nCtrlId, pStored);
    // A typed character has moved the caret one place on, so it steps back by one: an "x" typed
    // after the 3 of "37" leaves the caret at 2, and it returns to 1. At 0 it stays, as the
    // unsigned value would wrap.
    const DWORD caret = dwStart > 0 ? dwStart - 1 : 0;
    SendDlgItemMessageW(h, nCtrlId, EM_SETSEL, caret, caret);
  }
  RefreshProfile();
}

// The four lists share this routine. It reads the chosen row's value, decides whether the row
// names a media type or a source, stores both for the section, then opens or locks the print
// choices which that medium allows.
void CControlSetPublishing2::OnSourceList(INT nListId) {
  HWND h = GetPageWindow();
  HWND hList = h ? GetDlgItem(h, nListId) : nullptr;
  if (!hList) return;
  MarkChanged();
  const LRESULT sel = SendMessageW(hList, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when no row is selected; the stored choice then stays as it was.
  if (sel < 0) return;
  // The value sits in the high word of the item data: item data 0x00050002 gives 5. Code that
  // fills these lists has to pack it the same way.
  const WORD value = HIWORD(static_cast<DWORD>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0)));
  const INT idx = nListId == kCoverSource ? 0 : nListId == kBackSource ? 1 : nListId == kInsertSource ? 2 : 3;
  // Media types come first in a list and the sources after them, so the row number alone tells the
  // two apart. With m_nMediaItems[idx] = 4, row 3 is a media type and row 4 a source. Without
  // media types each row is a source.
  const bool bMediaItem = m_bHasMediaTypes && sel < m_nMediaItems[idx];
  switch (nListId) {
    case kCoverSource:
    case kBackSource: {
      (nListId == kCoverSource ? m_wCoverSel : m_wBackCoverSel) = value;
      INT& kind = nListId == kCoverSource ? m_bCoverBySource : m_bBackCoverBySource;
      kind = bMediaItem ? kByMedia : kBySource;
      // Only a media row can lock the second sides here. Choosing a source, or a medium with two
      // printable sides, goes through EnableCoverControls and so can lift an earlier lock.
      if (bMediaItem && !IsMediaTwoSided(value)) {
        LockCoverSecondSides();
      } else {
        EnableCoverControls();
      }
      // This number names the section and is not idx: both cover lists pass 0, the insert list 1
      // and the transparency list 2, while idx counts the four lists from 0 to 3.
      ResetOutputBinForMedia(0);
      break;
    }
    case kInsertSource:
      m_wInsertSel = value;
      m_bInsertBySource = bMediaItem ? kByMedia : kBySource;
      if (bMediaItem && !IsMediaTwoSided(value)) DisableInsertPrintBack(); else EnableInsertControls();
      ResetOutputBinForMedia(1);
      break;
    case kOhpSource:
      m_wOhpSel = value;
      // LockUnprintableMediaOptions returns true when it has locked the section; enabling the
      // controls after that would undo it.
      if (!LockUnprintableMediaOptions(2)) EnableOhpControls();
      m_bOhpBySource = bMediaItem ? kByMedia : kBySource;
      ResetOutputBinForMedia(2);
      break;
    default: break;
  }
  RefreshProfile();
}

void CControlSetPublishing2::OnCoverRadio(INT nCtrlId) {
  const bool bFrontOnly = nCtrlId == kFrontOnly;
  // Read before the saved members are overwritten below. A click on the radio that was already
  // chosen thus does not mark the page as changed.
  const bool bWasSet = bFrontOnly ? m_bSavedFrontCoverOnly : m_bSavedFrontBackCover;
  m_bFrontCoverOnly = bFrontOnly;
  m_bFrontBackCover = !bFrontOnly;
  if (!bWasSet) MarkChanged();
  m_bSavedFrontCoverOnly = m_bFrontCoverOnly;
  m_bSavedFrontBackCover = m_bFrontBackCover;
  if (bFrontOnly) {
    // The back source list has a meaning of its own only with a back cover, so on these models it
    // follows the radio.
    if (NewerFamily()) {
      Disable(kBackSourceLabel);
      Disable(kBackSource);
    }
    if (!LockUnprintableMediaOptions(0)) {
      EnableFrontFaces();
      DisableBackFaces();
    }
  } else {
    if (NewerFamily()) {
      Enable(kBackSourceLabel);
      Enable(kBackSource);
    }
    // Without a booklet the faces are free. With one, the top two bits of wFlags must both be 0:
    // 0x3FFF >> 14 is 0 and leaves them free, 0x4000 >> 14 is 1 and does not.
    const bool bStyleFree = !Booklet() || ((m_pdMain->Booklet.wFlags >> 14) & 3u) == 0;
    if (bStyleFree && !LockUnprintableMediaOptions(0)) {
      // Front and back are judged separately, so one unprintable cover does not take away the
      // faces of the other.
      if (IsFrontCoverUnprintable()) DisableFrontFaces(); else EnableFrontFaces();
      if (IsBackCoverUnprintable()) DisableBackFaces(); else EnableBackFaces();
    }
  }
  // This comes after the faces were enabled above, so that the lock for a medium without a second
  // printable side has the last word.
  if (!m_bCoverBySource && !IsMediaTwoSided(m_wCoverSel)) LockCoverSecondSides();
  // Both radios are set by hand to match the two members, which exclude each other.
  Check(bFrontOnly ? kFrontBack : kFrontOnly, false);
  Check(nCtrlId, true);
  UpdatePanelRow(kCoverCheck);
  RefreshProfile();
}

// ---- Toggles --------------------------------------------------------------------------------

void CControlSetPublishing2::ToggleCover() {
  // 1.
  if (!m_bInitialized || !IsPublishingAvailable() || !m_bEditable || PublishingLocked()) return;
  // A booklet lets the cover through even when NupFree is false. The insert and tab toggles refuse
  // a booklet outright.
  if (!NupFree() && !Booklet()) return;
  // 2.
  if (m_bOhpInsert) {
    // The option cannot go on beside transparency interleaving. The flag is set before Repaint
    // because the page paints within that call.
    m_bCoverOff = true;
    Repaint();
    return;
  }
  if (PdlClass() == 7) return;
  PDMAIN& m = *m_pdMain;
  // 3. Pages per sheet are kept when the option goes on, for its turning
  // off (kept again at that point, the value the option forced would be
  // restored).
  m_bCover = !m_bCover;
  // The value is taken before PublishingReset runs below, so it is the pages per sheet from before
  // the option's own resets.
  if (m_bCover) m_wSavedPagesPerSheet = m.Nup.wPagesPerSheet;
  if (m_bCover) {
    // 4.
    EnableCoverControls();
    // The order matters: EnableCoverControls opens the section, and this closes the second sides
    // again where the medium has none.
    if (!m_bCoverBySource && !IsMediaTwoSided(m_wCoverSel)) LockCoverSecondSides();
    OhpSectionOff();
    PublishingReset();
    // Clears bits 4 to 11 and keeps the rest, among them bits 14 and 15 that OnCoverRadio tests.
    // 0xC123 becomes 0xC003.
    if (Booklet()) m.Booklet.wFlags = static_cast<WORD>(m.Booklet.wFlags & ~(0xFFu << 4));
    UpdatePanelRow(kCoverCheck);
  } else {
    // 5.
    DisableCoverControls();
    // Transparency interleaving needs a one-sided job without booklet, a media selection and a
    // transparency job. One failing condition keeps its section closed.
    const bool bOhpImpossible = Booklet() || Duplex() || !MediaSelection() || !TransparencyJob();
    // The section opens again only when no other option that excludes it is still on. With the
    // cover just turned off but inserts on, it stays closed.
    if (bOhpImpossible || m_bInsert || m_bTabInsert || m_bChapter) OhpSectionOff(); else EnableOhpSection();
    // Inserts put the same limits on the layout as the cover, so the kept pages per sheet and the
    // poster come back only when inserts are off as well.
    if (!m_bInsert) {
      m.Nup.wPagesPerSheet = m_wSavedPagesPerSheet;
      PosterRestore();
      // The poster block is looked at after PosterRestore has run. Bit 28 is set again only when a
      // block exists and its tiling is not "none".
      if (PosterBlock* p = Poster(); p && p->dwTiling != kPosterNoTiling) m.dwFlags |= Bit(28);
    }
    UpdatePanelRow(kCoverCheck);
    ResetSourceSelection(kCoverSource);
    if (NewerFamily()) ResetSourceSelection(kBackSource);
  }
  Check(kCoverCheck, m_bCover);
  // 6.
  MarkChanged();
  Repaint();
  FocusTo(kCoverButton);
  RefreshProfile();
}

void CControlSetPublishing2::ToggleInsert() {
  // 1.
  if (!m_bInitialized || !IsPublishingAvailable() || Booklet()) return;
  // Unlike the cover, inserts always need NupFree, since a booklet has already been refused.
  if (!m_bEditable || PublishingLocked() || !NupFree()) return;
  // 2.
  if (m_bOhpInsert) {
    m_bInsertOff = m_bTabOff = true;
    Repaint();
    return;
  }
  if (PdlClass() == 7) return;
  PDMAIN& m = *m_pdMain;
  // 3.
  m_bInsert = !m_bInsert;
  // Only bit 0 follows the toggle. The print sides in bits 1 and 2 survive: 6 becomes 7 when
  // inserts go on and 6 again when they go off.
  m.Insert.dwFlags = (m.Insert.dwFlags & ~1u) | (m_bInsert ? 1u : 0u);
  if (m_bInsert) m_wSavedPagesPerSheet = m.Nup.wPagesPerSheet;
  HWND h = GetPageWindow();
  if (m_bInsert) {
    // 4.
    EnableInsertControls();
    if (h) SetDlgItemTextA(h, kInsertPages, m_szInsertPages);
    // Has to follow EnableInsertControls, which would otherwise leave the back side open for a
    // medium that cannot take it.
    if (!m_bInsertBySource && !IsMediaTwoSided(m_wInsertSel)) DisableInsertPrintBack();
    OhpSectionOff();
    PublishingReset();
    UpdatePanelRow(kInsertCheck);
  } else {
    // 5.
    DisableInsertControls();
    if (m_bDefaultButton) {
      const PDMAIN* def = FetchDefaultMain();
      if (!def) return;
      // The loop covers the 50 entries of kInsertPageLimits. The WORD in pdMain and the page's INT
      // copy are written together, so that an entry put back to its default reads the same in
      // both.
      for (INT i = 0; i < 50; ++i)
        if (m.wInsertPages[i] != def->wInsertPages[i]) {
          m.wInsertPages[i] = def->wInsertPages[i];
          m_nInsertPages[i] = def->wInsertPages[i];
        }
    }
    const bool bOhpImpossible = Booklet() || Duplex() || !MediaSelection() || !TransparencyJob();
    if (bOhpImpossible || m_bCover || m_bTabInsert || m_bChapter) OhpSectionOff(); else EnableOhpSection();
    // The cover may still hold the layout to its own limits. Pages per sheet and the poster then
    // stay as they are until it goes off too.
    if (!m_bCover) {
      m.Nup.wPagesPerSheet = m_wSavedPagesPerSheet;
      PosterRestore();
    }
    UpdatePanelRow(kCoverCheck);
    ResetSourceSelection(kInsertSource);
  }
  Check(kInsertCheck, m_bInsert);
  // 6.
  UpdatePanelRow(kInsertCheck);
  MarkChanged();
  Repaint();
  FocusTo(kInsertButton);
  RefreshProfile();
}

void CControlSetPublishing2::ToggleOhp() {
  // 1.
  if (!m_bInitialized || !IsPublishingAvailable() || !m_bEditable || PublishingLocked() || !NupFree()) return;
  // 2.
  const bool bImpossible = Booklet() || Duplex() || !MediaSelection() || !TransparencyJob();
  // Interleaving excludes the four other options, as they refuse while it is on. The test stands
  // before the flip, so it applies to turning the option off as well.
  if (bImpossible || m_bTabInsert || m_bChapter || m_bInsert || m_bCover) {
    // The flag must be set before Repaint, which paints at once; the check box is put back to the
    // unchanged option.
    m_bOhpOff = true;
    Check(kOhpCheck, m_bOhpInsert);
    Repaint();
    return;
  }
  if (PdlClass() == 7) return;
  PDMAIN& m = *m_pdMain;
  // 3.
  m_bOhpInsert = !m_bOhpInsert;
  // Only bit 0 is written at once; the other bits of the block are kept.
  m.Interleave.dwFlags = (m.Interleave.dwFlags & ~1u) | (m_bOhpInsert ? 1u : 0u);
  if (m_bOhpInsert) m_wSavedPagesPerSheet = m.Nup.wPagesPerSheet;
  if (m_bOhpInsert) {
    // 4.
    if (!LockUnprintableMediaOptions(2)) EnableOhpControls();
    // The four other sections close together, since none of them may be turned on while
    // transparencies are interleaved.
    CoverSectionOff();
    InsertSectionOff();
    TabSectionOff();
    ChapterSectionOff();
    PublishingReset();
  } else {
    // 5.
    DisableOhpControls();
    // No test on the other options is needed before these sections open or the layout is restored:
    // had one been on, the routine would have returned at step 2.
    EnableCoverSection();
    EnableInsertSection();
    EnableTabSection();
    EnableChapterSection();
    m.Nup.wPagesPerSheet = m_wSavedPagesPerSheet;
    PosterRestore();
    ResetSourceSelection(kOhpSource);
  }
  UpdatePanelRow(kCoverCheck);
  Check(kOhpCheck, m_bOhpInsert);
  // 6.
  UpdatePanelRow(kOhpCheck);
  MarkChanged();
  Repaint();
  FocusTo(kOhpButton);
  RefreshProfile();
}

void CControlSetPublishing2::ToggleTab() {
  // 1.
  if (!m_bInitialized || !IsPublishingAvailable() || Booklet()) return;
  if (!m_bEditable || PublishingLocked() || !NupFree()) return;
  // 2.
  if (m_bOhpInsert || FinishingExcludesTabs()) {
    m_bTabOff = true;
    // The check boxes that OnCommand sets again after a toggle do not include this one, so the
    // routine does it itself.
    Check(kTabCheck, m_bTabInsert);
    Repaint();
    return;
  }
  if (PdlClass() == 7) return;
  PDMAIN& m = *m_pdMain;
  // 3.
  m_bTabInsert = !m_bTabInsert;
  // The member is a plain 0 or 1 here, not a bit among others as in the insert, interleave and
  // chapter blocks.
  m.TabPrintSettings.bTabInsert = m_bTabInsert ? 1 : 0;
  if (m_bTabInsert) {
    // 4.
    EnableTabControls();
    OhpSectionOff();
    // This clears bit 6 when tabs go on. Turning tabs off below does not set it again.
    m.dwFlags &= ~Bit(6);
    PublishingReset();
  } else {
    // 5.
    const bool bOhpImpossible = Booklet() || Duplex() || !MediaSelection() || !TransparencyJob();
    if (bOhpImpossible || m_bInsert || m_bCover || m_bChapter) OhpSectionOff(); else EnableOhpSection();
    DisableTabControls();
    if (!m_bCover || !m_bInsert) {
      m.Nup.wPagesPerSheet = m_wSavedPagesPerSheet;
      PosterRestore();
    }
  }
  Check(kTabCheck, m_bTabInsert);
  // 6.
  UpdatePanelRow(kCoverCheck);
  UpdatePanelRow(kTabPicture);
  MarkChanged();
  Repaint();
  RefreshProfile();
  FocusTo(kTabButton);
}

void CControlSetPublishing2::ToggleChapter() {
  // 1.
  if (!m_bInitialized || !IsPublishingAvailable() || Booklet() || !m_bEditable || PublishingLocked()) return;
  // 2.
  if (m_bOhpInsert) {
    m_bInsertOff = m_bTabOff = true;
    Repaint();
    return;
  }
  // The class is read once and compared three times. Classes 1 and 2 are refused here in addition
  // to the 7 that the other toggles refuse.
  const BYTE pdl = PdlClass();
  if (pdl == 7 || pdl == 2 || pdl == 1) return;
  PDMAIN& m = *m_pdMain;
  // 3.
  m_bChapter = !m_bChapter;
  UpdatePanelRow(kChapterButton);
  // As with inserts, only bit 0 follows the toggle and the other bits of the block stay.
  m.ChapterInsert.dwFlags = (m.ChapterInsert.dwFlags & ~1u) | (m_bChapter ? 1u : 0u);
  HWND h = GetPageWindow();
  if (m_bChapter) {
    // 4.
    EnableChapterControls();
    // The edit gets the kept text. In a single-line edit this raises EN_CHANGE, and OnPageListEdit
    // then stores the same text again.
    if (h) SetDlgItemTextA(h, kChapterPages, m_szChapterPages);
    PosterOff();
    UpdatePanelRow(kCoverCheck);
    UpdatePanelRow(kChapterButton);
    OhpSectionOff();
  } else {
    // 5.
    DisableChapterControls();
    // The button must stay usable after its section closes, or chapters could not be turned on
    // again.
    Enable(kChapterButton);
    // The kept text and the edit are emptied together. If the member kept its text, the next
    // turning on would show the old pages again.
    std::memset(m_szChapterPages, 0, sizeof(m_szChapterPages));
    if (h) SetDlgItemTextA(h, kChapterPages, "");
    if (m_bDefaultButton) {
      const PDMAIN* def = FetchDefaultMain();
      if (!def) return;
      // The loop covers the 100 entries of kChapterPageLimits and, as for inserts, writes pdMain
      // and the page's INT copy in step.
      for (INT i = 0; i < 100; ++i)
        if (m.ChapterInsert.wPages[i] != def->ChapterInsert.wPages[i]) {
          m.ChapterInsert.wPages[i] = def->ChapterInsert.wPages[i];
          m_nChapterPages[i] = def->ChapterInsert.wPages[i];
        }
    }
    const bool bOhpImpossible = Booklet() || Duplex() || !MediaSelection() || !TransparencyJob();
    if (bOhpImpossible || m_bCover || m_bTabInsert || m_bInsert) OhpSectionOff(); else EnableOhpSection();
    if (!m_bCover) {
      m.Nup.wPagesPerSheet = m_wSavedPagesPerSheet;
      PosterRestore();
    }
    UpdatePanelRow(kCoverCheck);
    UpdatePanelRow(kChapterButton);
  }
  Check(kChapterButton, m_bChapter);
  // 6.
  MarkChanged();
  Repaint();
  FocusTo(kChapterButton);
  RefreshProfile();
}

// ---- Locking the page ------------------------------------------------------------------------

namespace {
// Both locking routines disable this list. The pictures and their keyboard buttons are not in it:
// DrawPictureButtons disables those buttons when it finds a section off. The restore-defaults
// button is absent as well, because DisablePublishing treats it by itself.
constexpr INT kPublishingControls[] = {
    kCoverCheck, kFrontOnly, kFrontBack, kFacesLabel, kFrontOutside, kFrontInside, kBackInside, kBackOutside,
    kCoverSourceLabel, kCoverSource, kBackSourceLabel, kBackSource, kInsertCheck, kInsertPrintFront,
    kInsertPrintBack, kInsertPagesLabel, kInsertPages, kInsertSourceLabel, kInsertSource, kInsertPrintLabel,
    kTabKindLabel, kTabKind, kTabSettings, kChapterPagesLabel, kChapterPages, kOhpCheck, kOhpPrint,
    kOhpSourceLabel, kOhpSource, kPage1941};
}  // namespace

// Turns the options off in pdMain when the page is editable, then disables the controls in any
// case. On a read-only page the settings stay, so DrawPictureButtons can still show which options
// are on.
void CControlSetPublishing2::DisablePublishing() {
  // 1.
  m_bDiffersFromDefault = false;
  // 2. With the page editable every option goes (the restore-defaults flag
  // makes a read-only user's page editable: kept as the page always did).
  if (m_bEditable && m_pdMain) {
    PDMAIN& m = *m_pdMain;
    // The masks clear the toggle together with its companion bits: 0 to 2 for cover and insert, 0
    // and 1 for interleave. For chapters only the toggle in bit 0 goes.
    m.Cover.dwFlags &= ~7u;
    m.Insert.dwFlags &= ~7u;
    m.Interleave.dwFlags &= ~3u;
    m.TabPrintSettings.bTabInsert = 0;
    m.ChapterInsert.dwFlags &= ~1u;
    TabSectionOff();
    CoverSectionOff();
    InsertSectionOff();
    OhpSectionOff();
    TabSectionOff();
    ChapterSectionOff();
  }
  // 3.
  for (INT id : kPublishingControls) Disable(id);
  m_bCoverOff = m_bInsertOff = m_bTabOff = m_bChapterOff = m_bOhpOff = true;
  // 4.
  if (m_bDefaultButton) Disable(kDefaultButton); else Hide(kDefaultButton);
}

// The milder lock: it disables the controls and marks the sections off but leaves pdMain, the
// options and the restore-defaults button alone. It also disables kChapterButton, which the list
// does not hold.
void CControlSetPublishing2::DisablePublishingControls() {
  m_bDiffersFromDefault = false;
  for (INT id : kPublishingControls) Disable(id);
  Disable(kChapterButton);
  m_bCoverOff = m_bInsertOff = m_bTabOff = m_bChapterOff = m_bOhpOff = true;
}

void CControlSetPublishing2::OnHotKey(WPARAM, LPARAM lParam) {
  CApiUIManager* pManager = GetSheetManager();
  if (pManager && pManager->IsAboutRunning()) return;
  // The high word of a hot-key message's lParam is the virtual key, the low word its modifiers.
  // Another key than the page's own is ignored.
  if (HIWORD(lParam) != ProcessHotKeyLetters().nVirtualKey) return;
  HWND h = GetPageWindow();
  HWND hButton = h ? GetDlgItem(h, kDefaultButton) : nullptr;
  // A message sent by code reaches a disabled or hidden button's handler just the same, so both
  // states are tested here.
  if (!hButton || !IsWindowEnabled(hButton) || !IsWindowVisible(hButton)) return;
  // The shortcut takes the route of a real click, so OnCommand applies its m_bInitialized test
  // before restoring.
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(kDefaultButton, BN_CLICKED), reinterpret_cast<LPARAM>(hButton));
}

// ---- Picture buttons ---------------------------------------------------------------------

struct PublishingPictures {
  // One row ties a section to its two controls and six pictures. The ids follow no common order
  // between rows, so one cannot be worked out from another and each is listed.
  struct Row {
    Section section;
    INT nPicture, nButton;
    UINT ids[6];  // normal on, normal off, hover on, hover off, disabled on, disabled off
  };
  // The rows stand in any order. Arrays such as s_prev and m_nPictureShown are indexed by the
  // section's value, not by the row, so those values must stay within 0 to 4.
  static constexpr Row kRows[5] = {
      {Section::kCover, kCoverPicture, kCoverButton, {50446, 50449, 50447, 50448, 50450, 50451}},
      {Section::kInsert, kInsertPicture, kInsertButton, {50441, 50443, 50440, 50442, 50444, 50445}},
      {Section::kChapter, kChapterPicture, kChapterButton, {61391, 61393, 61390, 61392, 61394, 61395}},
      {Section::kTab, kTabPicture, kTabButton, {50407, 50402, 50404, 50403, 50405, 50406}},
      {Section::kOhp, kOhpPicture, kOhpButton, {50421, 50423, 50420, 50422, 50424, 50425}},
  };
  // Returns a reference to the page's own member. kOhp leaves the switch and takes the final
  // return, which gives every path a result.
  static bool& On(CControlSetPublishing2* p, Section s) {
    switch (s) {
      case Section::kCover: return p->m_bCover;
      case Section::kInsert: return p->m_bInsert;
      case Section::kChapter: return p->m_bChapter;
      case Section::kTab: return p->m_bTabInsert;
      case Section::kOhp: break;
    }
    return p->m_bOhpInsert;
  }
  static RECT& Rect(CControlSetPublishing2* p, Section s) {
    switch (s) {
      case Section::kCover: return p->m_rcCover;
      case Section::kInsert: return p->m_rcInsert;
      case Section::kChapter: return p->m_rcChapter;
      case Section::kTab: return p->m_rcTab;
      case Section::kOhp: break;
    }
    return p->m_rcOhp;
  }
  static const Row* RowOfPicture(INT id) {
    for (const Row& r : kRows)
      if (r.nPicture == id) return &r;
    return nullptr;
  }
  // The former procedures and focus flags are static and so shared by all instances of the page,
  // with one procedure slot for each section.
  static inline WNDPROC s_prev[5] = {};
  static inline WNDPROC s_prevDefault = nullptr, s_prevTabSettings = nullptr;
  static inline bool s_bDefaultFocus = false, s_bTabSettingsFocus = false;

  static LRESULT PictureProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT DefaultButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT TabSettingsButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
};

// Chooses a picture for each section and brings its keyboard button into line. It draws nothing
// itself: the id goes to m_nPictureShown, and PictureProc draws it when the control is painted.
void CControlSetPublishing2::DrawPictureButtons() {
  HWND h = GetPageWindow();
  if (!h) return;
  // 1.
  for (bool& b : m_bPictureEnabled) b = true;
  // Sections the device does not offer are skipped below. Their entries in m_bPictureEnabled keep
  // the true set above, and their buttons are left alone.
  for (const auto& row : PublishingPictures::kRows) {
    const INT i = static_cast<INT>(row.section);
    // 2.
    if (row.section == Section::kChapter && !ChaptersShown()) continue;
    if (row.section == Section::kTab && !IndexTabsShown()) continue;
    if (row.section == Section::kOhp && !m_bHasTransparencyMedia) continue;
    const bool bOn = PublishingPictures::On(this, row.section);
    UINT id = 0;
    if (SectionOff(row.section)) {
      // 3.
      const bool bDisabledOn = !m_bEditable && bOn;
      id = bDisabledOn ? row.ids[4] : row.ids[5];
      CheckDlgButton(h, row.nButton, bDisabledOn ? BST_CHECKED : BST_UNCHECKED);
      DisableDlgItem(h, row.nButton);
      m_bPictureEnabled[i] = false;
    } else {
      // 4.
      const DWORD pos = GetMessagePos();
      // The coordinates are signed: a screen to the left of the main one gives 0xFFF6, which has
      // to be read as -10 and not as 65526.
      POINT pt{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
      ScreenToClient(h, &pt);
      const RECT& r = PublishingPictures::Rect(this, row.section);
      // The right and bottom edges lie outside, as in PtInRect: with right = 100, x = 99 is inside
      // and x = 100 is not.
      const bool bHover = pt.x >= r.left && pt.y >= r.top && pt.x < r.right && pt.y < r.bottom;
      // For the cover, a pointer outside with the option on gives ids[0], 50446; a pointer inside
      // with it off gives ids[3], 50448.
      id = bHover ? (bOn ? row.ids[2] : row.ids[3]) : (bOn ? row.ids[0] : row.ids[1]);
      CheckDlgButton(h, row.nButton, bOn ? BST_CHECKED : BST_UNCHECKED);
      EnableDlgItem(h, row.nButton);
    }
    // 5. The picture control draws the chosen picture (its WM_PAINT).
    if (m_nPictureShown[i] != id) {
      // The control is invalidated only when its picture changes, so repainting the page does not
      // redraw pictures that stay the same.
      m_nPictureShown[i] = id;
      if (HWND hPicture = GetDlgItem(h, row.nPicture)) InvalidateRect(hPicture, nullptr, TRUE);
    }
  }
}

LRESULT PublishingPictures::PictureProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const Row* row = RowOfPicture(GetDlgCtrlID(hWnd));
  WNDPROC prev = row ? s_prev[static_cast<INT>(row->section)] : nullptr;
  // The page object is read from the parent dialog's DWLP_USER slot. While that is still null,
  // messages go on to the former procedure.
  auto* page = reinterpret_cast<CControlSetPublishing2*>(GetWindowLongPtrW(GetParent(hWnd), DWLP_USER));
  if (!row || !page) return prev ? CallWindowProcW(prev, hWnd, uMsg, wParam, lParam) : DefWindowProcW(hWnd, uMsg, wParam, lParam);
  const INT i = static_cast<INT>(row->section);
  HWND hPage = GetParent(hWnd);
  HWND hButton = GetDlgItem(hPage, row->nButton);
  switch (uMsg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // BeginPaint and EndPaint run even when there is no picture to draw. They validate the
      // window; without them Windows would keep sending WM_PAINT.
      HDC hdc = BeginPaint(hWnd, &ps);
      const UINT id = page->m_nPictureShown[i];
      if (hdc && id) {
        RECT r{};
        GetClientRect(hWnd, &r);
        page->DrawPngResource(hWnd, hdc, CAPIMainControlSet::PngPlacement{id, false, r, 0, SIZE{0, 0}});
      }
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_SETCURSOR:
      if (!page->SectionOff(row->section)) SetCursor(LoadCursorW(nullptr, IDC_HAND));
      // Returning 1 ends the cursor handling, so the default procedure does not put the class
      // cursor back over the hand.
      return 1;
    case WM_MOUSEMOVE:
      page->ShowToolTip(On(page, row->section) ? 561 : 562, hWnd);
      return 0;
    case WM_NCHITTEST:
      // Hovering starts with the hit test. m_bTracking keeps the request to one for each visit of
      // the pointer; if TrackMouseEvent fails it stays false and the next hit test tries again.
      if (!page->m_bTracking) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hWnd, 0};
        if (TrackMouseEvent(&tme)) {
          if (hButton && IsWindowEnabled(hButton)) {
            // The keyboard button is shown pressed while the pointer is on the picture;
            // WM_MOUSELEAVE takes that back.
            SendMessageW(hButton, BM_SETSTATE, 1, 0);
            SendMessageW(hButton, WM_KEYDOWN, VK_TAB, 0);
          }
          // Repainting the section leads to a new choice between the normal and the hover picture,
          // here as on leaving.
          if (page->m_bPictureEnabled[i]) InvalidateRect(hPage, &Rect(page, row->section), TRUE);
          page->m_bTracking = true;
        }
      }
      break;
    case WM_MOUSELEAVE:
      // Windows drops a TME_LEAVE request once it has sent WM_MOUSELEAVE. Clearing the flag lets
      // the next hit test ask for a new one.
      page->m_bTracking = false;
      if (hButton && IsWindowEnabled(hButton)) SendMessageW(hButton, BM_SETSTATE, 0, 0);
      if (page->GetToolTipMode() == 2 || page->GetToolTipMode() == 3) page->DeactivateToolTip();
      if (page->m_bPictureEnabled[i]) InvalidateRect(hPage, &Rect(page, row->section), TRUE);
      break;
    default: break;
  }
  return prev ? CallWindowProcW(prev, hWnd, uMsg, wParam, lParam) : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

namespace {

// The press and release enter the system's input queue and go to whichever window has the focus
// when they are read. The release must follow, or Tab would count as held down.
void SynthesiseTab() {
  keybd_event(VK_TAB, 69, KEYEVENTF_EXTENDEDKEY, 0);
  keybd_event(VK_TAB, 69, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
}

}  // namespace

LRESULT PublishingPictures::DefaultButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* page = reinterpret_cast<CControlSetPublishing2*>(GetWindowLongPtrW(GetParent(hWnd), DWLP_USER));
  switch (uMsg) {
    case WM_SETFOCUS: s_bDefaultFocus = true; break;
    case WM_GETDLGCODE:
      // A dialog normally keeps Return for its default button. Asking for all keys makes it arrive
      // as WM_KEYDOWN, where the defaults are restored.
      if (wParam == VK_RETURN && s_bDefaultFocus) return DLGC_WANTALLKEYS;
      break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN && page) page->OnRestoreDefaults();
      if (wParam == VK_TAB) {
        SynthesiseTab();
        // The flag is cleared here and not on losing the focus, so it stays set when the focus
        // leaves in another way.
        s_bDefaultFocus = false;
      }
      break;
    default: break;
  }
  return s_prevDefault ? CallWindowProcW(s_prevDefault, hWnd, uMsg, wParam, lParam)
                       : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

LRESULT PublishingPictures::TabSettingsButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* page = reinterpret_cast<CControlSetPublishing2*>(GetWindowLongPtrW(GetParent(hWnd), DWLP_USER));
  switch (uMsg) {
    case WM_SETFOCUS: s_bTabSettingsFocus = true; break;
    case WM_GETDLGCODE:
      // Return is acted on during the query itself. The query then goes on to the former
      // procedure, without the DLGC_WANTALLKEYS that the restore-defaults button answers.
      if (wParam == VK_RETURN && s_bTabSettingsFocus && page) page->OnTabSettings();
      break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN && page) page->OnTabSettings();
      if (wParam == VK_TAB) {
        SynthesiseTab();
        s_bTabSettingsFocus = false;
      }
      break;
    default: break;
  }
  return s_prevTabSettings ? CallWindowProcW(s_prevTabSettings, hWnd, uMsg, wParam, lParam)
                           : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void CControlSetPublishing2::SubclassPictures() {
  HWND h = GetPageWindow();
  if (!h) return;
  for (const auto& row : PublishingPictures::kRows) {
    const INT i = static_cast<INT>(row.section);
    m_hPictures[i] = GetDlgItem(h, row.nPicture);
    // A picture missing from the dialog leaves a null handle and is passed over.
    if (!m_hPictures[i]) continue;
    const auto prev = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        m_hPictures[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PublishingPictures::PictureProc)));
    // When the routine runs again on the same window, the call returns our own procedure. Storing
    // that as the former one would make CallWindowProcW call PictureProc without end. The two
    // buttons below are guarded in the same way.
    if (prev != &PublishingPictures::PictureProc) PublishingPictures::s_prev[i] = prev;
  }
  // The buttons are subclassed with the wide call in every language: the
  // narrow one would turn the platform's wide buttons narrow (and their
  // texts with them).
  if (HWND hSettings = GetDlgItem(h, kTabSettings)) {
    const LONG_PTR proc = reinterpret_cast<LONG_PTR>(&PublishingPictures::TabSettingsButtonProc);
    const auto prev = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hSettings, GWLP_WNDPROC, proc));
    if (prev != &PublishingPictures::TabSettingsButtonProc) PublishingPictures::s_prevTabSettings = prev;
  }
  // The restore-defaults button, when the page offers it (InitPage's step
  // 6 decides before the pictures are subclassed).
  CApiUIManager* pManager = GetSheetManager();
  if (pManager && pManager->GetPageMode() != 0) {
    if (HWND hDefault = GetDlgItem(h, kDefaultButton)) {
      const LONG_PTR proc = reinterpret_cast<LONG_PTR>(&PublishingPictures::DefaultButtonProc);
      const auto prev = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hDefault, GWLP_WNDPROC, proc));
      if (prev != &PublishingPictures::DefaultButtonProc) PublishingPictures::s_prevDefault = prev;
    }
  }
}
