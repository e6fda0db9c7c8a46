// The sections of the Publishing tab: the availability test of the page,
// the state routine that sets every section, the cover, insert, backing-
// sheet and chapter routines, and the page lists (parse, validate, format).
#include <cstring>

#include "framework/model_header.h"
#include "framework/ui_manager_api.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "publishing/page_lists.h"
#include "publishing/publishing_tab.h"

using namespace publishing;

namespace {
constexpr DWORD Bit(int n) { return 1u << n; }
}  // namespace

// ---- Availability ----------------------------------------------------------------------

bool CControlSetPublishing2::IsPublishingAvailable() {
  if (!m_pdMain || !m_pModelHeader || !m_pPrinterSetup) return false;
  const PDMAIN& m = *m_pdMain;
  const ModelHeader header(m_pModelHeader);
  // 1.
  bool bBlocked = false;
  if (!(m.dwFlags & Bit(19))) {
    const bool bInverted = (m.dwFlags & Bit(12)) && !header.Has(model_header::kReversesNupDuplex) &&
                           (m_pPrinterSetup->dwOptionFlags & Bit(9));
    bBlocked = bInverted ? !(m.dwFlags & Bit(3)) : (m.dwFlags & Bit(3)) != 0;
  }
  // 2.-7.
  const BYTE pdl = PdlClass();
  if (!bBlocked && header.Has(model_header::kPublishingAnyPdl)) return true;
  if (bBlocked || pdl == 1 || pdl == 7 || pdl == 2 || pdl == 4 ||
      (header.Has(model_header::kManualDuplexModel) && (m.Duplex.wFlags & 2u)) || m.bCarbonCopy) {
    DisablePublishing();
    return false;
  }
  return true;
}

// ---- Section states ---------------------------------------------------------------------

void CControlSetPublishing2::UpdateSectionStates() {
  if (!m_pdMain) return;
  HWND hPage = GetPageWindow();
  const PDMAIN& m = *m_pdMain;
  auto lists = [&](std::initializer_list<INT> ids) {
    for (INT id : ids) {
      if (id == kBackSource && !NewerFamily()) continue;
      FillSourceList(id);
      SelectSourceListItem(id);
    }
  };
  auto coverOn = [&]() {
    Enable(kCoverGroup);
    m_bCoverOff = false;
    Check(kCoverCheck, m_bCover);
    if (m_bCover) {
      EnableCoverControls();
      if (!m_bCoverBySource && !IsMediaTwoSided(m_wCoverSel)) LockCoverSecondSides();
    } else {
      DisableCoverControls();
    }
    lists({kCoverSource, kBackSource});
  };
  auto showText = [&](INT id, char* psz) {
    NormalizePageList(psz, kPageListTextBytes);
    if (hPage) SetDlgItemTextA(hPage, id, psz);
  };
  auto insertOn = [&]() {
    Enable(kInsertGroup);
    m_bInsertOff = false;
    Check(kInsertCheck, m_bInsert);
    if (m_bInsert) {
      EnableInsertControls();
      if (!m_bInsertBySource && !IsMediaTwoSided(m_wInsertSel)) DisableInsertPrintBack();
    } else {
      DisableInsertControls();
    }
    if (m_bInsert) showText(kInsertPages, m_szInsertPages);
    lists({kInsertSource});
  };
  auto chapterOn = [&]() {
    Enable(kChapterGroup);
    m_bChapterOff = false;
    Enable(kChapterButton);
    Check(kChapterButton, m_bChapter);
    if (m_bChapter) {
      EnableChapterControls();
      showText(kChapterPages, m_szChapterPages);
    } else {
      DisableChapterControls();
      Enable(kChapterButton);
    }
  };
  auto tabOn = [&]() {
    Enable(kTabCheck);
    Enable(kTabGroup);
    m_bTabOff = false;
    Check(kTabCheck, m_bTabInsert);
    if (m_bTabInsert) EnableTabControls(); else DisableTabControls();
    FillTabKindList();
    SelectTabKind();
  };

  if (Booklet()) {
    // 1.
    coverOn();
    InsertSectionOff();
    ChapterSectionOff();
    NormalizePageList(m_szChapterPages, kPageListTextBytes);
    NormalizePageList(m_szInsertPages, kPageListTextBytes);
    lists({kInsertSource});
    TabSectionOff();
    FillTabKindList();
    SelectTabKind();
    OhpSectionOff();
    lists({kOhpSource});
  } else if (Duplex() && !DuplexForcedOff()) {
    // 2.
    coverOn();
    insertOn();
    chapterOn();
    tabOn();
    OhpSectionOff();
    lists({kOhpSource});
  } else {
    // 3.
    coverOn();
    insertOn();
    chapterOn();
    tabOn();
    const bool bOff = !MediaSelection() || !TransparencyJob() || m_bCover || m_bInsert ||
                      m.TabPrintSettings.bTabInsert || (m.ChapterInsert.dwFlags & 1u) ||
                      (NupLocked() && m.Nup.wPagesPerSheet != 1);
    if (bOff) {
      OhpSectionOff();
    } else {
      // The group only, as for the cover and insert sections: a check box
      // a locked page disabled comes back through the section's commands.
      Enable(kOhpGroup);
      m_bOhpOff = false;
      Check(kOhpCheck, m_bOhpInsert);
      if (m_bOhpInsert) {
        if (LockUnprintableMediaOptions(2)) {
          Enable(kOhpSourceLabel);
          Enable(kOhpSource);
        } else {
          EnableOhpControls();
        }
        CoverSectionOff();
        InsertSectionOff();
        TabSectionOff();
        ChapterSectionOff();
      } else {
        DisableOhpControls();
      }
    }
    lists({kOhpSource});
  }
  // 4.
  if (m_bHasMediaTypes && m_pMediaTypes && m_nMediaTypes > 0) {
    m_bHasTransparencyMedia = false;
    for (INT i = 0; i < m_nMediaTypes; ++i) {
      WORD code = 0;
      std::memcpy(&code, m_pMediaTypes[i].abRecord + 14, sizeof(code));
      if (code == kMediaTransparency) m_bHasTransparencyMedia = true;
    }
    if (!m_bHasTransparencyMedia) HideOhpSection();
  } else if (!m_bHasTransparencyMedia) {
    HideOhpSection();
  }
  if (!IndexTabsShown()) HideTabSection();
  if (!ChaptersShown()) HideChapterSection();
  if (FinishingExcludesTabs()) TabSectionOff();
  if (NupLocked() && m.Nup.wPagesPerSheet != 1 && !Booklet()) {
    m_bCoverOff = true;
    for (INT id : {kFrontOnly, kFrontBack, kFacesLabel, kFrontOutside, kFrontInside, kBackOutside, kBackInside,
                   kCoverSourceLabel, kCoverSource, kBackSourceLabel, kBackSource})
      Disable(id);
    InsertSectionOff();
    TabSectionOff();
  }
}

// ---- Cover section -------------------------------------------------------------------------

void CControlSetPublishing2::EnableCoverSection() {
  Enable(kCoverGroup);
  Enable(kCoverCheck);
  m_bCoverOff = false;
  Check(kCoverCheck, m_bCover);
  if (m_bCover) {
    EnableCoverControls();
    if (!m_bCoverBySource && !IsMediaTwoSided(m_wCoverSel)) LockCoverSecondSides();
  }
}

void CControlSetPublishing2::EnableCoverControls() {
  Enable(kCoverSourceLabel);
  Enable(kCoverSource);
  m_bFrontCoverOnly = m_bSavedFrontCoverOnly;
  m_bFrontBackCover = m_bSavedFrontBackCover;
  m_bPrintFrontOutside = m_bSavedFrontOutside;
  m_bPrintFrontInside = m_bSavedFrontInside;
  m_bPrintBackOutside = m_bSavedBackOutside;
  m_bPrintBackInside = m_bSavedBackInside;
  if (m_bFrontBackCover) {
    Enable(kBackSourceLabel);
    Enable(kBackSource);
  }
  const bool bLocked = LockUnprintableMediaOptions(0);
  auto faces = [&]() {
    if (IsFrontCoverUnprintable()) DisableFrontFaces(); else EnableFrontFaces();
  };
  auto backFaces = [&]() {
    if (IsBackCoverUnprintable()) DisableBackFaces(); else EnableBackFaces();
  };
  if (Booklet()) {
    Enable(kFrontBack);
    Disable(kFrontOnly);
    Check(kFrontOnly, false);
    Check(kFrontBack, true);
    m_bFrontBackCover = true;
    m_bFrontCoverOnly = false;
    Enable(kBackSourceLabel);
    Enable(kBackSource);
    if (((m_pdMain->Booklet.wFlags >> 14) & 3u) == 1) {
      Disable(kFacesLabel);
      DisableFrontFaces();
      DisableBackFaces();
    } else if (!bLocked) {
      Enable(kFacesLabel);
      faces();
      backFaces();
    }
    return;
  }
  Enable(kFrontBack);
  Enable(kFrontOnly);
  if (!bLocked) {
    Enable(kFacesLabel);
    faces();
  }
  if (m_bFrontBackCover) {
    if (!bLocked) backFaces();
    Check(kFrontOnly, false);
    Check(kFrontBack, true);
  } else {
    DisableBackFaces();
    Check(kFrontOnly, true);
    Check(kFrontBack, false);
  }
}

void CControlSetPublishing2::EnableFrontFaces() {
  m_bPrintFrontOutside = m_bSavedFrontOutside;
  m_bPrintFrontInside = m_bSavedFrontInside;
  if (Booklet() || Duplex()) {
    Enable(kFrontOutside);
    Enable(kFrontInside);
  } else {
    m_bPrintFrontInside = m_bSavedFrontInside = false;
    Enable(kFrontOutside);
    Disable(kFrontInside);
  }
  Check(kFrontOutside, m_bPrintFrontOutside);
  Check(kFrontInside, m_bPrintFrontInside);
  Enable(kFrontFacesLabel);
}

void CControlSetPublishing2::EnableBackFaces() {
  m_bPrintBackOutside = m_bSavedBackOutside;
  m_bPrintBackInside = m_bSavedBackInside;
  if (Booklet() || Duplex()) {
    Enable(kBackOutside);
  } else {
    m_bPrintBackOutside = m_bSavedBackOutside = false;
    Disable(kBackOutside);
  }
  Enable(kBackInside);
  Check(kBackOutside, m_bPrintBackOutside);
  Check(kBackInside, m_bPrintBackInside);
  Enable(kBackFacesLabel);
  if (NewerFamily()) {
    Enable(kBackSourceLabel);
    Enable(kBackSource);
  }
}

void CControlSetPublishing2::DisableFrontFaces() {
  m_bPrintFrontOutside = m_bPrintFrontInside = false;
  for (INT id : {kFrontOutside, kFrontInside, kFrontFacesLabel}) Disable(id);
  Check(kFrontOutside, false);
  Check(kFrontInside, false);
}

void CControlSetPublishing2::DisableBackFaces() {
  m_bPrintBackOutside = m_bPrintBackInside = false;
  for (INT id : {kBackOutside, kBackInside, kBackFacesLabel}) Disable(id);
  if (!m_bFrontBackCover) {
    Disable(kBackSourceLabel);
    Disable(kBackSource);
  }
  Check(kBackOutside, false);
  Check(kBackInside, false);
}

void CControlSetPublishing2::LockCoverSecondSides() {
  m_bPrintFrontInside = false;
  Check(kFrontInside, false);
  Disable(kFrontInside);
  if (Booklet()) {
    m_bPrintBackInside = false;
    Check(kBackInside, false);
    Disable(kBackInside);
  } else {
    m_bPrintBackOutside = false;
    Check(kBackOutside, false);
    Disable(kBackOutside);
  }
}

void CControlSetPublishing2::DisableCoverControls() {
  m_bFrontCoverOnly = m_bFrontBackCover = false;
  Check(kFrontOnly, false);
  Check(kFrontBack, false);
  Disable(kFrontOnly);
  Disable(kFrontBack);
  Disable(kFacesLabel);
  DisableFrontFaces();
  DisableBackFaces();
  for (INT id : {kCoverSourceLabel, kCoverSource, kBackSourceLabel, kBackSource}) Disable(id);
}

void CControlSetPublishing2::CoverSectionOff() {
  m_bCover = false;
  Check(kCoverCheck, false);
  m_bCoverOff = true;
  DisableCoverControls();
}

// ---- Insert section ------------------------------------------------------------------------

void CControlSetPublishing2::EnableInsertSection() {
  Enable(kInsertGroup);
  Enable(kInsertCheck);
  m_bInsertOff = false;
  Check(kInsertCheck, m_bInsert);
  if (m_bInsert) {
    EnableInsertControls();
    if (!m_bInsertBySource && !IsMediaTwoSided(m_wInsertSel)) DisableInsertPrintBack();
  }
}

void CControlSetPublishing2::EnableInsertControls() {
  for (INT id : {kInsertPagesLabel, kInsertPages, kInsertSourceLabel, kInsertSource, kInsertPrintLabel}) Enable(id);
  if (Booklet()) {
    m_bInsertPrintFront = m_bInsertPrintBack = m_bSavedInsertPrintFront = m_bSavedInsertPrintBack = false;
    for (INT id : {kInsertPrintFront, kInsertPrintBack}) {
      Check(id, false);
      Disable(id);
    }
    return;
  }
  if (LockUnprintableMediaOptions(1)) return;
  m_bInsertPrintFront = m_bSavedInsertPrintFront;
  Check(kInsertPrintFront, m_bInsertPrintFront);
  Enable(kInsertPrintFront);
  if (Duplex()) {
    m_bInsertPrintBack = m_bSavedInsertPrintBack;
    Check(kInsertPrintBack, m_bInsertPrintBack);
    Enable(kInsertPrintBack);
  } else {
    DisableInsertPrintBack();
    m_bSavedInsertPrintBack = m_bInsertPrintBack;
  }
}

void CControlSetPublishing2::DisableInsertPrintBack() {
  m_bInsertPrintBack = false;
  Check(kInsertPrintBack, false);
  Disable(kInsertPrintBack);
}

void CControlSetPublishing2::DisableInsertControls() {
  m_bSavedInsertPrintFront = m_bInsertPrintFront;
  m_bSavedInsertPrintBack = m_bInsertPrintBack;
  m_bInsertPrintFront = m_bInsertPrintBack = false;
  Check(kInsertPrintFront, false);
  Check(kInsertPrintBack, false);
  Disable(kInsertPrintFront);
  Disable(kInsertPrintBack);
  if (m_pdMain) m_pdMain->Insert.dwFlags &= ~6u;
  for (INT id : {kInsertPagesLabel, kInsertPages, kInsertSourceLabel, kInsertSource, kInsertPrintLabel}) Disable(id);
  if (HWND h = GetPageWindow()) SetDlgItemTextA(h, kInsertPages, "");
}

void CControlSetPublishing2::InsertSectionOff() {
  m_bInsert = false;
  Check(kInsertCheck, false);
  m_bInsertOff = true;
  DisableInsertControls();
}

// ---- Backing-sheet section -----------------------------------------------------------------

void CControlSetPublishing2::EnableOhpSection() {
  Enable(kOhpGroup);
  Enable(kOhpCheck);
  m_bOhpOff = false;
  if (m_bOhpInsert) EnableOhpControls();
}

void CControlSetPublishing2::EnableOhpControls() {
  Enable(kOhpSourceLabel);
  Enable(kOhpSource);
  m_bOhpPrint = m_bSavedOhpPrint;
  Check(kOhpPrint, m_bOhpPrint);
  Enable(kOhpPrint);
}

void CControlSetPublishing2::DisableOhpControls() {
  m_bSavedOhpPrint = m_bOhpPrint;
  m_bOhpPrint = false;
  Check(kOhpPrint, false);
  Disable(kOhpPrint);
  Disable(kOhpSourceLabel);
  Disable(kOhpSource);
}

void CControlSetPublishing2::OhpSectionOff() {
  m_bOhpInsert = false;
  Check(kOhpCheck, false);
  m_bOhpOff = true;
  DisableOhpControls();
}

void CControlSetPublishing2::HideOhpSection() {
  OhpSectionOff();
  for (INT id : {kOhpCheck, kOhp1997, kOhpPrint, kOhpPicture, kOhpSourceLabel, kOhpSource, kOhpGroup, kOhpButton,
                 kOhp1989})
    Hide(id);
}

// ---- Page lists ------------------------------------------------------------------------------

namespace {

// The edit's text (at most what the parser reads), narrow.
void ReadEdit(HWND hPage, INT nEdit, char* pszText, INT cbText) {
  pszText[0] = '\0';
  if (hPage) GetDlgItemTextA(hPage, nEdit, pszText, cbText);
  pszText[cbText - 1] = '\0';
}

}  // namespace

INT CControlSetPublishing2::ParseInsertPages() {
  char szText[kPageListReadChars + 1];
  ReadEdit(GetPageWindow(), kInsertPages, szText, sizeof(szText));
  const bool bBoth = m_bPrintFrontOutside && m_bPrintFrontInside;
  return ParsePageList(szText, kInsertPageLimits, m_bInsert, bBoth, m_nInsertPages);
}

INT CControlSetPublishing2::ParseChapterPages() {
  char szText[kPageListReadChars + 1];
  ReadEdit(GetPageWindow(), kChapterPages, szText, sizeof(szText));
  const bool bBoth = m_bPrintFrontOutside && m_bPrintFrontInside;
  return ParsePageList(szText, kChapterPageLimits, m_bChapter, bBoth, m_nChapterPages);
}

bool CControlSetPublishing2::ValidateInsertPages() {
  if (!m_pdMain) return true;
  m_bInsert = (m_pdMain->Insert.dwFlags & 1u) != 0;
  if (!m_bInsert) return true;
  const INT code = ParseInsertPages();
  if (code == kPageListOk) {
    std::memset(m_nInsertPages, 0, sizeof(m_nInsertPages));
    ParseInsertPages();
    return true;
  }
  std::memset(m_nInsertPages, 0, sizeof(m_nInsertPages));
  UINT nText = 520;
  switch (code) {
    case kPageListTooMany: nText = 521; break;
    case kPageListOutOfRange: nText = 345; break;
    case kPageListEmpty: nText = 527; break;
    case kPageListCoverRange: nText = 528; break;
    default: break;
  }
  ShowMessage(GetPageWindow(), nText, kPublishingCaption, MB_ICONWARNING | (IsRTLLanguage() ? MB_RTLREADING : 0));
  return false;
}

bool CControlSetPublishing2::ValidateChapterPages() {
  if (!m_bChapter) return true;
  const INT code = ParseChapterPages();
  if (code == kPageListOk) {
    std::memset(m_nChapterPages, 0, sizeof(m_nChapterPages));
    ParseChapterPages();
    return true;
  }
  std::memset(m_nChapterPages, 0, sizeof(m_nChapterPages));
  RegisterRestoreHotKey(false);
  UINT nText = 520;
  switch (code) {
    case kPageListTooMany: nText = 61337; break;
    case kPageListOutOfRange: nText = 61336; break;
    case kPageListEmpty: nText = 527; break;
    case kPageListCoverRange: nText = 61338; break;
    default: break;
  }
  ShowMessage(GetPageWindow(), nText, kPublishingCaption, MB_ICONWARNING | (IsRTLLanguage() ? MB_RTLREADING : 0));
  return false;
}

void CControlSetPublishing2::FormatInsertPagesFromDevMode() {
  if (m_pdMain) FormatPageList(m_pdMain->wInsertPages, 50, m_szInsertPages, sizeof(m_szInsertPages));
}
void CControlSetPublishing2::FormatInsertPages() {
  FormatPageList(m_nInsertPages, 50, m_szInsertPages, sizeof(m_szInsertPages));
}
void CControlSetPublishing2::FormatChapterPages() {
  FormatPageList(m_nChapterPages, 100, m_szChapterPages, sizeof(m_szChapterPages));
}
void CControlSetPublishing2::FormatChapterPagesFromDevMode() {
  if (!m_pdMain) return;
  // Without chapter pages the list stays empty, as a new page has it: a list
  // read on an earlier entry is not written into another DEVMODE.
  if (!ChaptersShown()) {
    std::memset(m_nChapterPages, 0, sizeof(m_nChapterPages));
    return;
  }
  FormatPageList(m_pdMain->ChapterInsert.wPages, 100, m_szChapterPages, sizeof(m_szChapterPages));
  std::memset(m_nChapterPages, 0, sizeof(m_nChapterPages));
  for (INT i = 0; i < 100 && m_pdMain->ChapterInsert.wPages[i]; ++i) m_nChapterPages[i] = m_pdMain->ChapterInsert.wPages[i];
}

// ---- Chapter section -------------------------------------------------------------------------

void CControlSetPublishing2::LoadChapterSettings() {
  if (!m_pdMain) return;
  m_bChapter = (m_pdMain->ChapterInsert.dwFlags & 1u) != 0;
  Check(kChapterButton, m_bChapter);
  FormatChapterPagesFromDevMode();
  if (m_bChapter) Enable(kChapterPages); else Disable(kChapterPages);
}

void CControlSetPublishing2::EnableChapterSection() {
  Enable(kChapterGroup);
  Enable(kChapterButton);
  m_bChapterOff = false;
  Check(kChapterButton, m_bChapter);
  if (m_bChapter) EnableChapterControls();
}

void CControlSetPublishing2::EnableChapterControls() {
  Enable(kChapterPagesLabel);
  Enable(kChapterPages);
}

void CControlSetPublishing2::DisableChapterControls() {
  Disable(kChapterPagesLabel);
  Disable(kChapterPages);
  if (HWND h = GetPageWindow()) SetDlgItemTextA(h, kChapterPages, "");
  Disable(kChapterButton);
}

void CControlSetPublishing2::ChapterSectionOff() {
  m_bChapter = false;
  Check(kChapterButton, false);
  m_bChapterOff = true;
  DisableChapterControls();
}

void CControlSetPublishing2::HideChapterSection() {
  ChapterSectionOff();
  for (INT id : {kChapter1995, kChapterGroup, kChapterPicture, kChapterButton, kChapterPagesLabel, kChapterPages})
    Hide(id);
}

void CControlSetPublishing2::MoveChapterControlsUp() {
  HWND h = GetPageWindow();
  if (!h) return;
  for (INT id : {kChapter1995, kChapterGroup, kChapterPagesLabel, kChapterPages, kChapterPicture, kChapterButton})
    MoveDlgItem(h, id, 0, -120);
}
