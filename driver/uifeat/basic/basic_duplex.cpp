// The Basic page's duplex group (three flavours by model), its picture
// radios and labels, orientation and collation labels, and the poster reset
// that duplex and paper changes need.
#include <initializer_list>

#include "framework/debug.h"
#include "framework/ui_manager_api.h"
#include "platform/winuser_controls.h"
#include "basic/basic_tab.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace basic;

namespace {

// Four independent bits of Duplex.wFlags. Automatic duplex uses bit 0 and manual duplex bit 1 for
// "on", while bit 3 says whether duplex may be chosen at all. So 0x09 is available and on for an
// automatic model, and 0x0A is the same for a manual one.
constexpr WORD kDuplexOn = 1u << 0;
constexpr WORD kManualDuplexOn = 1u << 1;
constexpr WORD kInstructionSheet = 1u << 2;
constexpr WORD kDuplexAvailable = 1u << 3;
// The two booklet bits belong to Booklet.wFlags. They share bit positions with the duplex "on"
// bits, so the two words must not be mixed up.
constexpr WORD kBookletOn = 1u << 0;
constexpr WORD kBookletAvailable = 1u << 1;
// Tested in pdMain's dwFlags, whereas kForceDuplex below is a bit of Vqpm.dwPolicyFlags.
constexpr DWORD kDocPoster = 1u << 28;
constexpr DWORD kForceDuplex = 1u << 6;

void Check(HWND h, INT id, bool bOn) { CheckDlgButton(h, id, bOn ? BST_CHECKED : BST_UNCHECKED); }

}  // namespace

// Works on the controls alone; a caller that also wants duplex off must clear the flag bits
// itself, as SetDuplex does.
void CControlSetBasic2::HideDuplexControls() {
  for (INT id : {kDuplexCheck, kBindingNoneRadio, kBindingLongRadio, kBindingShortRadio, kInstructionSheetCheck,
                 kDuplexFrameLabel, kDuplexLabel2, kDuplexFrame, kDuplexOffRadio, kLongEdgeRadio, kShortEdgeRadio,
                 kPicDuplexOff, kPicLongEdge, kPicShortEdge, kDuplexLabel})
    HideDlgItem(m_hWnd, id);
}

// Brings back fewer controls than HideDuplexControls takes away. The three picture radios are
// shown by UpdateDuplexPictures, and the instruction sheet box by RefreshManualDuplex.
void CControlSetBasic2::ShowDuplexControls() {
  for (INT id : {kDuplexCheck, kBindingNoneRadio, kBindingLongRadio, kBindingShortRadio, kDuplexLabel2, kDuplexLabel})
    ShowDlgItem(m_hWnd, id);
}

// Derives the three binding radios from pdMain. With both "on" bits clear the answer is "none",
// whatever mode is stored; otherwise mode 2 checks the long edge and every other value the short
// edge. Flags 0x09 with mode 2 give the long edge, 0x08 with mode 2 gives none.
void CControlSetBasic2::UpdateBindingRadios() {
  if (!m_pdMain) return;
  const WORD f = m_pdMain->Duplex.wFlags;
  if (!(f & (kDuplexOn | kManualDuplexOn))) {
    Check(m_hWnd, kBindingNoneRadio, true);
    Check(m_hWnd, kBindingShortRadio, false);
    Check(m_hWnd, kBindingLongRadio, false);
  } else if (GetDuplexMode(*m_pdMain) == 2) {
    Check(m_hWnd, kBindingLongRadio, true);
    Check(m_hWnd, kBindingShortRadio, false);
    Check(m_hWnd, kBindingNoneRadio, false);
  } else {
    Check(m_hWnd, kBindingShortRadio, true);
    Check(m_hWnd, kBindingLongRadio, false);
    Check(m_hWnd, kBindingNoneRadio, false);
  }
}

// Enables the group according to bit 0, the automatic "on" bit. On a manual model with just bit 1
// set, this therefore ends in DisableBindingRadios, and the manual callers must enable the edges
// or the sheet box again afterwards.
void CControlSetBasic2::EnableDuplexControls() {
  if (!m_pdMain || !m_pPrinterSetup) return;
  const bool bLocked = (m_pPrinterSetup->sAdminFlags.dwFlags & kAdminFlagDuplexLock) ||
                       (m_pdMain->Vqpm.dwPolicyFlags & kForceDuplex);
  // Under an administrator lock or a forced-duplex policy the check box keeps the state it had; it
  // is not disabled here.
  if (!bLocked) EnableDlgItem(m_hWnd, kDuplexCheck);
  // What DisableDuplexControls took away besides.
  EnableDlgItem(m_hWnd, kBindingNoneRadio);
  EnableDlgItem(m_hWnd, kDuplexLabel1);
  if (m_pdMain->Duplex.wFlags & kDuplexOn)
    EnableBindingRadios();
  else
    DisableBindingRadios();
  RedrawPage();
}

// Greys the group but leaves the duplex flags and the check marks of the duplex box and the
// binding radios as they are. Callers may thus show a checked but fixed choice, as
// ApplyBookletToDuplex does.
void CControlSetBasic2::DisableDuplexControls() {
  for (INT id : {kBindingNoneRadio, kDuplexCheck, kDuplexLabel1, kBindingLongRadio, kBindingShortRadio})
    DisableDlgItem(m_hWnd, id);
  // A manual model keeps the instruction sheet box visible, so its mark has to be removed; on
  // other models the box is hidden.
  if (IsManualDuplexModel())
    Check(m_hWnd, kInstructionSheetCheck, false);
  else
    HideDlgItem(m_hWnd, kInstructionSheetCheck);
  DisableDlgItem(m_hWnd, kInstructionSheetCheck);
  RedrawPage();
}

void CControlSetBasic2::EnableBindingRadios() {
  EnableDlgItem(m_hWnd, kBindingLongRadio);
  EnableDlgItem(m_hWnd, kBindingShortRadio);
}

// Takes the instruction sheet box away too, which EnableBindingRadios does not give back. Whoever
// needs the box has to enable it separately.
void CControlSetBasic2::DisableBindingRadios() {
  DisableDlgItem(m_hWnd, kBindingLongRadio);
  DisableDlgItem(m_hWnd, kBindingShortRadio);
  DisableDlgItem(m_hWnd, kInstructionSheetCheck);
}

// The order matters: EnableDuplexControls may disable the sheet box through DisableBindingRadios,
// so the box is enabled last.
void CControlSetBasic2::EnableManualDuplexControls() {
  EnableDuplexControls();
  EnableDlgItem(m_hWnd, kInstructionSheetCheck);
}

// Drops bit 1 alone. The instruction sheet bit and the stored binding mode stay in pdMain.
void CControlSetBasic2::ClearManualDuplex() {
  if (!m_pdMain) return;
  m_pdMain->Duplex.wFlags &= static_cast<WORD>(~kManualDuplexOn);
  Check(m_hWnd, kDuplexCheck, false);
  DisableDuplexControls();
}

// Tests the header pointer first, so a page without a model header answers false.
bool CControlSetBasic2::IsDuplexStandard() { return m_pModelHeader && Header().Has(model_header::kDuplexStandard); }

// Brings bit 0 into line with what the model and bit 3 allow, then shows the result. Without a
// duplex unit, standard or optional, 0x09 becomes 0 and the group is hidden; with a unit but
// without bit 3, 0x01 becomes 0 and the group is greyed.
void CControlSetBasic2::SetDuplex() {
  CTraceScope trace("CControlSetBasic2::SetDuplex");
  if (!m_pdMain) return;
  WORD& f = m_pdMain->Duplex.wFlags;
  if (!m_bDuplexStandard && !m_bDuplexOptional) {
    f &= static_cast<WORD>(~(kDuplexAvailable | kDuplexOn));
    HideDuplexControls();
    AlignLowerGroup(kDuplexFrame);
    return;
  }
  ShowDuplexControls();
  if (!(f & kDuplexAvailable)) {
    f &= static_cast<WORD>(~kDuplexOn);
    Check(m_hWnd, kDuplexCheck, false);
    DisableDuplexControls();
  } else {
    EnableDuplexControls();
    Check(m_hWnd, kDuplexCheck, (f & kDuplexOn) != 0);
    UpdateBindingRadios();
  }
}

// Rebuilds the manual group from pdMain: bit 3 decides whether it can be used, bit 1 whether it is
// on, and bit 2 the instruction sheet mark.
void CControlSetBasic2::RefreshManualDuplex() {
  if (!m_pdMain) return;
  ShowDuplexControls();
  ShowDlgItem(m_hWnd, kInstructionSheetCheck);
  EnableDlgItem(m_hWnd, kInstructionSheetCheck);
  const WORD f = m_pdMain->Duplex.wFlags;
  if (!(f & kDuplexAvailable)) {
    ClearManualDuplex();
    return;
  }
  // Must come before the branches below, because it judges by bit 0 and may disable the edge
  // radios and the sheet box; the branches then set both by bit 1.
  EnableDuplexControls();
  Check(m_hWnd, kDuplexCheck, (f & kManualDuplexOn) != 0);
  UpdateBindingRadios();
  if (!(f & kManualDuplexOn)) {
    Check(m_hWnd, kInstructionSheetCheck, false);
    DisableDlgItem(m_hWnd, kInstructionSheetCheck);
    DisableBindingRadios();
  } else {
    EnableDlgItem(m_hWnd, kInstructionSheetCheck);
    EnableBindingRadios();
    Check(m_hWnd, kInstructionSheetCheck, (f & kInstructionSheet) != 0);
  }
}

// Settles automatic duplex against the booklet, and may clear either "on" bit in pdMain while
// doing so. The duplex check box is set last from whatever remains.
void CControlSetBasic2::RefreshAutoDuplex() {
  if (!m_pdMain) return;
  WORD& f = m_pdMain->Duplex.wFlags;
  WORD& b = m_pdMain->Booklet.wFlags;
  // A standard unit counts as installed, so for these models the availability test below depends
  // on bit 3 alone.
  if (m_bDuplexStandard) m_bDuplexInstalled = 1;
  if (!m_bDuplexOptional && !m_bDuplexStandard) {
    HideDuplexControls();
    AlignLowerGroup(kDuplexFrame);
    return;
  }
  const bool bA = m_bDuplexInstalled && (f & kDuplexAvailable);
  const bool bB = (b & kBookletAvailable) != 0;
  ShowDuplexControls();
  // The bit is cleared before the radios are updated, since UpdateBindingRadios reads it; in the
  // other order an edge would stay checked. The booklet bits are left to the caller.
  auto off = [&]() {
    f &= static_cast<WORD>(~kDuplexOn);
    UpdateBindingRadios();
    DisableDuplexControls();
  };
  // Models without a booklet need no arbitration: duplex availability alone decides.
  if (!m_bBookletModel) {
    if (bA) {
      EnableDuplexControls();
      UpdateBindingRadios();
    } else {
      off();
    }
  } else if (bA && bB) {
    EnableDuplexControls();
    // With both available, duplex wins over the booklet: flags 0x09 and booklet 0x03 leave the
    // booklet at 0x02. With duplex at 0x08 and the booklet at 0x03, the booklet stays on and the
    // duplex group is greyed.
    if (f & kDuplexOn) {
      UpdateBindingRadios();
      b &= static_cast<WORD>(~kBookletOn);
    } else if (b & kBookletOn) {
      off();
    } else {
      UpdateBindingRadios();
    }
  } else if (bA) {
    EnableDuplexControls();
    UpdateBindingRadios();
    // The booklet is not available here, so an "on" bit left over from earlier settings is
    // removed.
    b &= static_cast<WORD>(~kBookletOn);
  } else if (bB) {
    off();
  } else {
    off();
    b &= static_cast<WORD>(~kBookletOn);
  }
  // f is a reference into pdMain, so a bit cleared by off() is seen here.
  Check(m_hWnd, kDuplexCheck, (f & kDuplexOn) != 0);
}

void CControlSetBasic2::ApplyBookletToDuplex() {
  if (!m_pdMain) return;
  WORD& f = m_pdMain->Duplex.wFlags;
  // A booklet forces duplex on with mode 3, the short edge, and greys the group so that the user
  // can't undo it there. Flags 0x08 become 0x09. Mode and bit are set before UpdateBindingRadios,
  // which reads both.
  if (m_pdMain->Booklet.wFlags & kBookletOn) {
    f |= kDuplexOn;
    SetDuplexMode(*m_pdMain, 3);
    DisableDuplexControls();
    Check(m_hWnd, kDuplexCheck, true);
    UpdateBindingRadios();
  } else if (f & kDuplexAvailable) {
    EnableDuplexControls();
  } else {
    DisableDuplexControls();
  }
}

// Picks one of three refresh paths by model: manual, booklet-linked, or automatic. The manual test
// comes first, and the other two put the instruction sheet box away.
void CControlSetBasic2::RefreshDuplexControls() {
  if (!m_pdMain) return;
  if (IsManualDuplexModel()) {
    if (m_pdMain->Duplex.wFlags & kDuplexAvailable) {
      EnableManualDuplexControls();
      RefreshManualDuplex();
    } else {
      ClearManualDuplex();
    }
  } else if (IsBookletLinkedModel()) {
    HideDlgItem(m_hWnd, kInstructionSheetCheck);
    DisableDlgItem(m_hWnd, kInstructionSheetCheck);
    // SetDuplex may clear bit 0, so the booklet is applied after it and has the last word.
    SetDuplex();
    ApplyBookletToDuplex();
  } else {
    HideDlgItem(m_hWnd, kInstructionSheetCheck);
    DisableDlgItem(m_hWnd, kInstructionSheetCheck);
    RefreshAutoDuplex();
  }
  if (m_pPanel && m_pPanel->IsShown()) m_pPanel->UpdateDocumentView();
}

// wBinding is 0 for off; other values are compared with the stored mode, where 2 is the long and 3
// the short edge. Switching off clears the model's "on" bit without changing the stored mode here.
void CControlSetBasic2::OnDuplexRadio(WORD wBinding) {
  CTraceScope trace("CControlSetBasic2::OnDuplexRadio");
  if (!m_pdMain) return;
  const bool bManual = IsManualDuplexModel();
  if (wBinding == 0) {
    if (!bManual) HideDlgItem(m_hWnd, kInstructionSheetCheck);
    DisableDlgItem(m_hWnd, kInstructionSheetCheck);
    if (bManual) {
      m_pdMain->Duplex.wFlags &= static_cast<WORD>(~kManualDuplexOn);
      RefreshManualDuplex();
    } else {
      m_pdMain->Duplex.wFlags &= static_cast<WORD>(~kDuplexOn);
      SetDuplex();
    }
  } else {
    if (bManual) {
      m_pdMain->Duplex.wFlags |= kManualDuplexOn;
      RefreshManualDuplex();
    } else {
      HideDlgItem(m_hWnd, kInstructionSheetCheck);
      DisableDlgItem(m_hWnd, kInstructionSheetCheck);
      // The bit is a request: SetDuplex clears it again when bit 3 is missing.
      m_pdMain->Duplex.wFlags |= kDuplexOn;
      SetDuplex();
    }
    // The mode is written after the "on" bit, and the radios are updated once more because the
    // refresh above still showed the old mode.
    if (GetDuplexMode(*m_pdMain) != wBinding) {
      MarkChanged();
      SetDuplexMode(*m_pdMain, wBinding);
      UpdateBindingRadios();
      UpdateFeedEdgeOrientation();
    }
  }
  ApplyConstraints();
  RefreshCollate();
}

void CControlSetBasic2::UpdateNupRotation() {
  if (!m_pdMain) return;
  // Bit 3 of Nup.dwFlags is set for 2, 6, 8 and 12 pages per sheet and cleared for other counts,
  // such as 1, 4, 9 or 16.
  const WORD n = m_pdMain->Nup.wPagesPerSheet;
  if (n == 2 || n == 6 || n == 8 || n == 12)
    m_pdMain->Nup.dwFlags |= 1u << 3;
  else
    m_pdMain->Nup.dwFlags &= ~(1u << 3);
}

// Takes the poster back in every place that holds it: the document flag, the settings list, the
// panel and the poster block. Without a block, or with no tiling set, it returns before touching
// the document flag.
void CControlSetBasic2::ResetPoster() {
  PosterBlock* p = Poster();
  if (!p || p->dwTiling == kPosterNoTiling) return;
  if (m_pdMain) m_pdMain->dwFlags &= ~kDocPoster;
  if (m_pPanel && m_pPanel->GetSettingsList()) m_pPanel->GetSettingsList()->UpdatePoster(kPosterNoTiling, nullptr);
  if (m_pPanel) m_pPanel->SetPosterTiling(kPosterNoTiling);
  p->dwTiling = kPosterNoTiling;
  p->dwTileCount = 1;
}

// ---- Picture radios and labels ----------------------------------------------------

void CControlSetBasic2::UpdateCollatePictures() {
  if (!m_pdMain) return;
  const DWORD f = m_pdMain->dwFlags;
  // Either bit 19 of the document flags or the model can withhold the collated reverse radio; the
  // uncollated reverse radio depends on bit 12 instead.
  if ((f & (1u << 19)) || Header().Has(model_header::kReverseOrderWithheld))
    HideDlgItem(m_hWnd, kCollatedReverseRadio);
  else
    ShowDlgItem(m_hWnd, kCollatedReverseRadio);
  if (f & (1u << 12))
    ShowDlgItem(m_hWnd, kUncollatedReverseRadio);
  else
    HideDlgItem(m_hWnd, kUncollatedReverseRadio);
  const bool bCollate = (f & (1u << 7)) != 0, bReverse = (f & (1u << 3)) != 0;
  // Bits 7 (collate) and 3 (reverse) select exactly one of four radios and its label: 0x88 gives
  // collated reverse with text 8562, 0x80 collated with 561, 0x08 uncollated reverse with 8563,
  // and 0 uncollated with 562.
  const INT checked = bCollate ? (bReverse ? kCollatedReverseRadio : kCollatedRadio)
                               : (bReverse ? kUncollatedReverseRadio : kUncollatedRadio);
  const UINT label = bCollate ? (bReverse ? 8562u : 561u) : (bReverse ? 8563u : 562u);
  for (INT id : {kUncollatedRadio, kCollatedRadio, kCollatedReverseRadio, kUncollatedReverseRadio})
    Check(m_hWnd, id, id == checked);
  SetItemTextWrapped(kCollationLabel, label);
}

void CControlSetBasic2::UpdateOrientationPictures() {
  if (!m_pDevMode || !m_pdMain) return;
  const bool bRotated = (m_pdMain->dwFlags & (1u << 2)) != 0;
  INT checked = 0;
  UINT label = 0;
  if (m_pDevMode->dmOrientation == DMORIENT_PORTRAIT) {
    checked = bRotated ? kPortraitRotatedRadio : kPortraitRadio;
    label = bRotated ? 8560 : 116;
  } else if (m_pDevMode->dmOrientation == DMORIENT_LANDSCAPE) {
    checked = bRotated ? kLandscapeRotatedRadio : kLandscapeRadio;
    label = bRotated ? 8561 : 117;
  }
  // An orientation that is neither portrait nor landscape leaves the radios as they were, while
  // the label is set with text number 0.
  if (checked)
    for (INT id : {kPortraitRadio, kPortraitRotatedRadio, kLandscapeRadio, kLandscapeRotatedRadio})
      Check(m_hWnd, id, id == checked);
  SetItemTextWrapped(kOrientationLabel, label);
}

// Unchecks both radio sets without changing pdMain. No choice shows until UpdateBindingRadios and
// UpdateDuplexPictures derive it again.
void CControlSetBasic2::ResetDuplexGroup() {
  EnableDlgItem(m_hWnd, kDuplexCheck);
  for (INT id : {kBindingNoneRadio, kBindingLongRadio, kBindingShortRadio, kDuplexOffRadio, kLongEdgeRadio,
                 kShortEdgeRadio})
    Check(m_hWnd, id, false);
}

void CControlSetBasic2::UpdateDuplexPictures() {
  if (!m_pdMain) return;
  const bool bModel = Header().IsDuplexCapable() || IsManualDuplexModel();
  for (INT id : {kDuplexOffRadio, kLongEdgeRadio, kShortEdgeRadio}) {
    if (bModel)
      ShowDlgItem(m_hWnd, id);
    else
      HideDlgItem(m_hWnd, id);
  }
  const WORD f = m_pdMain->Duplex.wFlags;
  // "On" needs bit 3 together with the model's own bit: 0x09 is on for an automatic model but off
  // for a manual one, where 0x0A is needed.
  const WORD onBit = IsManualDuplexModel() ? kManualDuplexOn : kDuplexOn;
  const bool bOn = (f & kDuplexAvailable) && (f & onBit);
  const WORD wBinding = GetDuplexMode(*m_pdMain);
  auto radios = [&](INT checked) {
    for (INT id : {kDuplexOffRadio, kLongEdgeRadio, kShortEdgeRadio}) Check(m_hWnd, id, id == checked);
  };
  if (!bOn) {
    radios(kDuplexOffRadio);
    UpdatePanelItem(kBindingNoneRadio, 0, 0);
    SetItemTextWrapped(kDuplexLabel, 562);
  } else if (wBinding == 2) {
    radios(kLongEdgeRadio);
    UpdatePanelItem(kBindingLongRadio, 0, 1);
    SetItemTextWrapped(kDuplexLabel, 201);
  } else if (wBinding == 3) {
    radios(kShortEdgeRadio);
    UpdatePanelItem(kBindingShortRadio, 0, 1);
    SetItemTextWrapped(kDuplexLabel, 200);
  } else {
    // A mode other than 2 or 3 leaves the picture radios unchanged and sets just the label.
    SetItemTextWrapped(kDuplexLabel, 0);
  }
}

// Applies the duplex switch, then brings everything that depends on it up to date: poster, feed
// edge, constraints, collation and pictures. The dependent steps read pdMain, so the flag has to
// be settled first.
void CControlSetBasic2::OnDuplex(BYTE bOn) {
  CTraceScope trace("CControlSetBasic2::OnDuplex");
  if (!m_pdMain) return;
  WORD& f = m_pdMain->Duplex.wFlags;
  auto put = [&](WORD bit) { f = static_cast<WORD>(bOn ? (f | bit) : (f & ~bit)); };
  if (IsManualDuplexModel()) {
    put(kManualDuplexOn);
    RefreshManualDuplex();
    if (m_pPanel) m_pPanel->UpdatePreviewToggle(m_pdMain);
  } else if (IsBookletLinkedModel()) {
    put(kDuplexOn);
    SetDuplex();
  } else {
    put(kDuplexOn);
  }
  // Automatic duplex and a poster exclude each other. The bit is tested after SetDuplex, so a
  // booklet-linked model that refuses duplex keeps its poster; manual duplex, which uses bit 1,
  // does not reset it by itself.
  if (f & kDuplexOn) {
    PosterBlock* p = Poster();
    if (p && p->dwTiling != kPosterNoTiling) {
      p->dwTiling = kPosterNoTiling;
      m_pdMain->dwFlags &= ~kDocPoster;
      if (m_pPanel) {
        m_pPanel->SetPosterTiling(kPosterNoTiling);
        if (m_pPanel->GetSettingsList()) m_pPanel->GetSettingsList()->UpdatePoster(kPosterNoTiling, nullptr);
      }
    }
  }
  MarkChanged();
  UpdateFeedEdgeOrientation();
  UpdateBindingRadios();
  ApplyConstraints();
  RefreshCollate();
  UpdateNupRotation();
  InvalidatePagePart(&m_rcCollatedPicture, FALSE);
  // With bit 0 clear the stored edge is replaced by mode 1: flags 0x09 with mode 2 end as 0x08
  // with mode 1 after switching off.
  if (!(f & kDuplexOn)) SetDuplexMode(*m_pdMain, 1);
  // Read through the reference again, so the box shows what the steps above left rather than what
  // the user clicked.
  Check(m_hWnd, kDuplexCheck, (f & (IsManualDuplexModel() ? kManualDuplexOn : kDuplexOn)) != 0);
  UpdateDuplexPictures();
  for (const RECT* r : {&m_rcDuplexOffPicture, &m_rcLongEdgePicture, &m_rcShortEdgePicture})
    InvalidatePagePart(r, FALSE);
  RedrawPage();
}
