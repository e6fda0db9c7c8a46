// The graphics settings dialog: which rows the PDL class and the model
// offer (the set-up table), the rows closed when hidden, the screen-mode and
// moire exclusion, the pictures of the image options, the halftone button
// and the fields of pdMain written on OK.
#include "uifeat/graphics_settings_dlg.h"

#include <iterator>
#include <utility>

#include "colour/dialog_kit.h"
#include "colour/dialog_label_fit.h"
#include "colour/dialog_lists.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "platform/wingdi.h"
#include "platform/winuser_combobox.h"
#include "platform/msgbox.h"
#include "platform/winuser_dialog.h"
#include "quality/graphics_flags.h"
#include "uifeat/halftone_dlg.h"

using namespace zv::uifeat::graphics;

namespace zv::uifeat::graphics {

// Greyed wins over both flags, so a greyed group shows one fixed picture. Otherwise negative picks
// the pair and mirror the member of it: negative without mirror gives 50778, negative with mirror
// 50780.
UINT ImagePictureOf(bool bGreyed, bool bNegative, bool bMirror) {
  if (bGreyed) return 50776;
  if (bNegative) return bMirror ? 50780 : 50778;
  return bMirror ? 50779 : 50777;
}

// The stored field is four bits wide, so values above 1 can arrive here. They give 0, which
// OnPaint takes as nothing to draw.
UINT OptimisationPictureOf(WORD wOptimisation, bool bGreyed) {
  if (wOptimisation == 0) return bGreyed ? 50904 : 50903;
  if (wOptimisation == 1) return bGreyed ? 50774 : 50775;
  return 0;
}

}  // namespace zv::uifeat::graphics

namespace {

// Each string array runs parallel to kPositions: the entry at index i stands for the stored value
// i. Reordering the strings would change the meaning of settings already saved in pdMain.
constexpr UINT kPatternStrings[] = {4260, 4257, 4258, 4259};
constexpr UINT kScreenStrings[] = {4262, 4263, 4264, 4265};
constexpr UINT kMoireStrings[] = {4126, 9092};
constexpr UINT kCmykStrings[] = {1180, 6484, 6485};
constexpr UINT kThinStrings[] = {6491, 6492, 6493, 6494};
constexpr WORD kPositions[] = {0, 1, 2, 3};
// Compared both with a list position and with m_wScreenMode, which holds only while position and
// value of the screen list agree.
constexpr WORD kHighDefinition = 3;

// Three fields packed into Graphics.wFlags: optimisation in bits 6-9, pattern in bits 11-13, CMYK
// processing in bits 14-15. For example 0x5840 holds optimisation 1 (0x0040), pattern 3 (0x1800)
// and CMYK 1 (0x4000).
constexpr WORD kOptShift = 6, kOptMask = 0xFu << kOptShift;
constexpr WORD kPatternShift = 11, kPatternMask = 7u << kPatternShift;
constexpr WORD kCmykShift = 14, kCmykMask = 3u << kCmykShift;

}  // namespace

GraphicsSettingsDlg::GraphicsSettingsDlg() = default;
GraphicsSettingsDlg::~GraphicsSettingsDlg() = default;

// Init and the panel pointer come before the dialog is run, because WM_INITDIALOG arrives while
// the window is still being created and its handler already needs them.
INT_PTR GraphicsSettingsDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection,
                                     CPanelDlg* pPanel) {
  Init(hParent, pMain, pCollection);
  m_pPanel = pPanel;
  return zv::uifeat::RunModalDialog(*this, hParent, GetTemplateId(), &DlgProc);
}

UINT GraphicsSettingsDlg::GetTemplateId() { return IsRightToLeft() ? kTemplateRtl : kTemplate; }

INT_PTR GraphicsSettingsDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<GraphicsSettingsDlg>(hDlg, uMsg, lParam);
  // Messages that arrive before an object is tied to the window are left to the default dialog
  // handling.
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      return self->OnInitDialog(hDlg);
    case WM_COMMAND:
      self->OnCommand(wParam);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // BeginPaint also validates the update region, without which WM_PAINT would keep coming. Its
      // device context is clipped to that region, and OnPaint's visibility tests rely on this.
      if (BeginPaint(hDlg, &ps)) {
        self->OnPaint(&ps);
        EndPaint(hDlg, &ps);
      }
      return TRUE;
    }
    case WM_DESTROY:
      // The settings are written here, not in the OK handler. By now OnCommand has put the outcome
      // in m_nResult, and OnDestroy works from members alone, not from the controls.
      self->OnDestroy();
      return TRUE;
    default:
      return zv::uifeat::HandleHelpMessage(*self, uMsg, wParam, lParam, kHelpContext) ? TRUE : FALSE;
  }
}

bool GraphicsSettingsDlg::Has(ModelHeaderFlag flag) const { return ModelHeader(m_pModelHeader).Has(flag); }

// A missing setup record counts as not restricted. The restriction takes away thin lines and
// barcode adjustment for class 0 and the halftone button for class 3.
bool GraphicsSettingsDlg::Restricted() const { return m_pSetup && (m_pSetup->dwRasterFlags & 1u); }


// Hiding alone is not enough: a Win32 dialog still acts on the keyboard mnemonic of a hidden
// control, so the control is disabled too.
void GraphicsSettingsDlg::HideAndDisable(std::initializer_list<INT> ids) {
  for (INT id : ids) {
    HideDlgItem(m_hDlg, id);
    DisableDlgItem(m_hDlg, id);
  }
}

void GraphicsSettingsDlg::RefreshPanel() { zv::uifeat::RefreshPanelProfile(m_pPanel); }

// nCount must not exceed four, the length of kPositions, which supplies the value for each string.
void GraphicsSettingsDlg::FillList(INT nId, const UINT* pStrings, INT nCount) {
  zv::uifeat::FillList(*this, GetDlgItem(m_hDlg, nId), pStrings, kPositions, nCount);
}

// Callers assign the result back to the member they passed in, so later steps and the write on OK
// use the value the helper returns, not the raw stored one.
WORD GraphicsSettingsDlg::SelectValue(INT nId, WORD wValue) {
  return zv::uifeat::SelectListValue(GetDlgItem(m_hDlg, nId), wValue);
}

BOOL GraphicsSettingsDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {
      {1, 915},           {2, 916},        {kPatternLabel, 4256}, {kBarcode, 6498},     {kScreenLabel, 4261},
      {kMoireLabel, 9156}, {kImageHeading, 133}, {kNegative, 120}, {kMirror, 121},      {kOptHeading, 130},
      {kOptOff, 131},     {kOptOn, 132},   {kCieHeading, 6450},   {kCie, 6451},         {kCompHeading, 6452},
      {kCompOn, 6453},    {kCompOff, 6454}, {kCmykLabel, 6483},   {kThinLabel, 6490},   {kHalftone, 810},
  };
  zv::ui::DlgCaptionString captions[] = {{803, m_szCaption, kResStringChars}};
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
  SetWindowTextW(hDlg, m_szCaption);
  // Without the model header or the setup record nothing can be judged:
  // the template shows as it is and OK writes nothing.
  if (!m_pSetup || !m_pModelHeader || !Main()) {
    ShowWindow(hDlg, SW_SHOW);
    return TRUE;
  }
  // Must run before ApplyLayoutSteps, which reads the m_bPdl set here and measures controls that
  // HideOptimizationGroup may already have moved.
  LoadSettings();
  if (!IsRightToLeft())
    for (INT id : {kImageHeading, kOptHeading, kCompHeading, kCieHeading}) zv::uifeat::FitLabelToWholeText(hDlg, id, 8);
  ApplyLayoutSteps();
  ShowWindow(hDlg, SW_SHOW);
  // The picture rectangles are taken only now, since the steps above move the controls. Taken
  // earlier, they would make later clicks invalidate the wrong area and leave the old picture
  // standing.
  m_rcImage = zv::uifeat::DlgItemRect(hDlg, kImagePicture);
  if (!Has(kReducedImageOptions)) m_rcOpt = zv::uifeat::DlgItemRect(hDlg, kOptPicture);
  InvalidateRect(hDlg, &m_rcImage, TRUE);
  InvalidateRect(hDlg, &m_rcOpt, TRUE);
  UpdateWindow(hDlg);
  return TRUE;
}

// Negative and mirror image from pdMain; with the index-tab test, mirror
// image is off and disabled while index-tab insertion is on.
void GraphicsSettingsDlg::LoadImageOptions(bool bTabTest) {
  const WORD w = Main()->Graphics.wFlags;
  m_bNegative = (w & kNegativeBit) ? 1 : 0;
  m_bMirror = (w & kMirrorBit) ? 1 : 0;
  // Only class 3 asks for the index-tab test. The mirror value forced to 0 is a real change:
  // OnDestroy writes it, so OK clears the mirror bit in pdMain.
  const bool bTab = bTabTest && Main()->TabPrintSettings.bTabInsert != 0;
  if (bTab) m_bMirror = 0;
  CheckDlgButton(m_hDlg, kNegative, m_bNegative ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hDlg, kMirror, m_bMirror ? BST_CHECKED : BST_UNCHECKED);
  zv::uifeat::EnableDlgItems(m_hDlg, {kImageFrame, kNegative}, true);
  zv::uifeat::EnableDlgItems(m_hDlg, {kMirror}, !bTab);
}

// Fills the members from pdMain and sets the controls to match, one branch per PDL class. The
// order of the branches counts: classes 0 to 3 are tested before the reduced image options, so a
// reduced model of class 3 takes the class 3 branch, while one of class 11 takes the branch it
// shares with class 9.
void GraphicsSettingsDlg::LoadSettings() {
  PDMAIN* m = Main();
  // Class 13 is handled as class 0 from here on, in the layout and in OnDestroy as well.
  m_bPdl = m_pSetup->bPdlId == 13 ? 0 : m_pSetup->bPdlId;
  const WORD w = m->Graphics.wFlags;
  if (m_bPdl != 3 || !Has(kCmykProcessing)) m_wCmyk = 0;
  const bool bReduced = Has(kReducedImageOptions);
  const bool bBarcode = Has(kBarcodeWidthAdjust);
  const bool bRestricted = Restricted();
  const WORD wOptStored = static_cast<WORD>((w & kOptMask) >> kOptShift);
  // The optimisation of classes 3 and 11: fixed on (and not offered) or
  // as stored.
  auto optimisationOf3 = [&] {
    if (Has(kFixedImageOptimisation)) {
      // The fixed value is also what OK stores, replacing whatever optimisation pdMain held.
      m_wOptimisation = 1;
      HideOptimizationGroup();
    } else {
      m_wOptimisation = wOptStored;
    }
  };
  // Clears only the member and the box. OnDestroy writes the barcode field just for an
  // unrestricted class 0, so elsewhere a model with this feature keeps its stored value.
  auto clearBarcode = [&] {
    m_bBarcode = 0;
    CheckDlgButton(m_hDlg, kBarcode, BST_UNCHECKED);
    DisableDlgItem(m_hDlg, kBarcode);
  };

  // The image options are shown greyed with fixed values. For these classes OnDestroy leaves the
  // negative, mirror, optimisation and CIE bits alone unless the model has the reduced image
  // options.
  if (m_bPdl == 0 || m_bPdl == 1 || m_bPdl == 2) {
    m_bNegative = m_bMirror = 0;
    CheckDlgButton(m_hDlg, kNegative, BST_UNCHECKED);
    CheckDlgButton(m_hDlg, kMirror, BST_UNCHECKED);
    m_wOptimisation = 1;
    zv::uifeat::EnableDlgItems(m_hDlg, {kOptFrame, kOptOff, kOptOn, kImageFrame, kNegative, kMirror}, false);
    m_bOptGreyed = m_bImageGreyed = true;
    m_bCie = 0;
    CheckDlgButton(m_hDlg, kCie, BST_UNCHECKED);
    DisableDlgItem(m_hDlg, kCie);
    m_bCompression = m->bImageCompression;
    // The stored compression is loaded for classes 1 and 2 too, although they cannot change it,
    // because OnDestroy writes the member back for each loaded class.
    zv::uifeat::EnableDlgItems(m_hDlg, {kCompFrame, kCompOn, kCompOff}, m_bPdl == 0 && Has(kImageCompression));
    if (m_bPdl == 0) {
      // A restricted user sees 0 here, but the stored thin-line value survives, as OnDestroy skips
      // the field under the same restriction.
      m_wThinLine = bRestricted ? 0 : static_cast<WORD>(m->wThinLine & 0xFu);
      zv::uifeat::EnableDlgItems(m_hDlg, {kThinLabel, kThinList}, !bRestricted);
      if (bBarcode) {
        if (bRestricted) {
          clearBarcode();
        } else {
          m_bBarcode = m->bBarcodeWidthAdjust ? 1 : 0;
          CheckDlgButton(m_hDlg, kBarcode, m_bBarcode ? BST_CHECKED : BST_UNCHECKED);
          EnableDlgItem(m_hDlg, kBarcode);
        }
      }
    } else {
      m_wThinLine = 0;
      zv::uifeat::EnableDlgItems(m_hDlg, {kThinLabel, kThinList}, false);
      if (bBarcode) clearBarcode();
    }
    DisableDlgItem(m_hDlg, kHalftone);
  } else if (m_bPdl == 3) {
    optimisationOf3();
    LoadImageOptions(true);
    zv::uifeat::EnableDlgItems(m_hDlg, {kOptFrame, kOptOff, kOptOn}, true);
    m_bOptGreyed = m_bImageGreyed = false;
    if (Has(kCmykProcessing)) m_wCmyk = static_cast<WORD>((w & kCmykMask) >> kCmykShift);
    m_bCie = (m->wPdlOptions & 1u) ? 1 : 0;
    CheckDlgButton(m_hDlg, kCie, m_bCie ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(m_hDlg, kCie);
    m_bCompression = m->bImageCompression;
    zv::uifeat::EnableDlgItems(m_hDlg, {kCompFrame, kCompOn, kCompOff}, Has(kImageCompression));
    m_wThinLine = 0;
    zv::uifeat::EnableDlgItems(m_hDlg, {kThinLabel, kThinList}, false);
    if (bBarcode) clearBarcode();
    // Only a first decision: ApplyLayoutSteps may still hide and disable the button on account of
    // the model.
    zv::uifeat::EnableDlgItems(m_hDlg, {kHalftone}, !bRestricted);
  } else if (m_bPdl == 9 || bReduced) {
    HideOptimizationGroup();
    // The group is hidden, yet the stored value is kept in the member. OnDestroy rewrites the
    // optimisation bits for this branch, and a fixed value here would overwrite them.
    m_wOptimisation = wOptStored;
    LoadImageOptions(false);
    EnableDlgItem(m_hDlg, kMirror);
    m_bImageGreyed = false;
    // The member keeps the stored bit while the disabled box is shown unchecked. OK therefore
    // writes the bit back unchanged; do not derive the member from the box.
    m_bCie = (m->wPdlOptions & 1u) ? 1 : 0;
    CheckDlgButton(m_hDlg, kCie, BST_UNCHECKED);
    DisableDlgItem(m_hDlg, kCie);
    m_bCompression = m->bImageCompression;
    zv::uifeat::EnableDlgItems(m_hDlg, {kCompFrame, kCompOn, kCompOff}, false);
    m_wThinLine = 0;
    zv::uifeat::EnableDlgItems(m_hDlg, {kThinLabel, kThinList}, false);
    if (bBarcode) clearBarcode();
  } else if (m_bPdl == 11) {
    optimisationOf3();
    LoadImageOptions(false);
    zv::uifeat::EnableDlgItems(m_hDlg, {kOptFrame, kOptOff, kOptOn, kMirror}, true);
    m_bOptGreyed = m_bImageGreyed = false;
    // Unlike the class 9 branch, these zeros reach pdMain: OK clears the CIE bit and the image
    // compression for class 11.
    m_bCie = 0;
    m_bCompression = 0;
    m_wThinLine = 0;
    for (INT id : {kThinLabel, kThinList}) HideDlgItem(m_hDlg, id);
    if (bBarcode) {
      clearBarcode();
      HideDlgItem(m_hDlg, kBarcode);
    }
    HideAndDisable({kHalftone});
  } else {
    // m_bLoaded is not set on this path, so OnCommand handles only OK and cancel, OnPaint draws
    // nothing and OnDestroy writes nothing.
    return;  // a class outside the table: nothing is loaded
  }
  m_bLoaded = true;

  // The two buttons are set by separate comparisons, so a stored value of 2 or more checks neither
  // and stays in the member until the user picks one.
  CheckDlgButton(m_hDlg, kOptOff, m_wOptimisation == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hDlg, kOptOn, m_wOptimisation == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hDlg, kCompOn, m_bCompression ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hDlg, kCompOff, m_bCompression ? BST_UNCHECKED : BST_CHECKED);
  m_wPattern = static_cast<WORD>((w & kPatternMask) >> kPatternShift);
  FillList(kPatternList, kPatternStrings, 4);
  m_wPattern = SelectValue(kPatternList, m_wPattern);
  FillList(kThinList, kThinStrings, 4);
  m_wThinLine = SelectValue(kThinList, m_wThinLine);
  // Filled by hand rather than by count, because the first string needs its mnemonic stripped
  // before it goes into the list. The loop ends at the first entry that cannot be added.
  if (m_bPdl == 3 && Has(kCmykProcessing)) {
    FillList(kCmykList, kCmykStrings, 0);
    HWND hList = GetDlgItem(m_hDlg, kCmykList);
    for (INT i = 0; i < 3; ++i) {
      WCHAR szWide[kResStringChars] = {};
      char szNarrow[kResStringChars] = {};
      LoadResString(kCmykStrings[i], szWide, szNarrow);
      if (i == 0) StripMnemonic(szWide);
      if (!zv::uifeat::AddListItem(hList, GetSmallFont(), szWide, kPositions[i])) break;
    }
    m_wCmyk = SelectValue(kCmykList, m_wCmyk);
  }
  const bool bColour = ModelHeader(m_pModelHeader).IsColorDevice();
  // The list is filled only for a colour device with the feature, and m_bScreenLoaded records
  // that. Without the flag OnDestroy leaves the stored screen mode untouched.
  if (Has(model_header::kScreenMode) && bColour) {
    m_wScreenMode = static_cast<WORD>(m->wScreenMode & 0xFu);
    FillList(kScreenList, kScreenStrings, 4);
    m_wScreenMode = SelectValue(kScreenList, m_wScreenMode);
    m_bScreenLoaded = true;
  }
  if (!bBarcode) {
    // Barcode width adjustment is cleared at once on a model without it.
    m_bBarcode = 0;
    // This goes straight into pdMain, so cancelling the dialog does not bring the old value back.
    m->bBarcodeWidthAdjust = 0;
  }
  if (Has(kMoirePrevention) && bColour) {
    m_wMoire = m->wMoirePrevention;
    FillList(kMoireList, kMoireStrings, 2);
    m_wMoire = SelectValue(kMoireList, m_wMoire);
    m_bMoireLoaded = true;
  }
}

// The optimisation group's room is closed: the groups below it move up.
void GraphicsSettingsDlg::HideOptimizationGroup() {
  for (INT id : {kOptHeading, kOptLine, kOptOff, kOptOn, kOptPicture}) HideDlgItem(m_hDlg, id);
  m_bOptHidden = true;
  // Measured before anything moves. With the optimisation line at 100 and the CIE line at 140, d
  // is -40: the controls below go up by 40 and the window gets 40 shorter.
  const INT d = zv::uifeat::DlgItemRect(m_hDlg, kOptLine).top - zv::uifeat::DlgItemRect(m_hDlg, kCieLine).top;
  for (INT id : {kCieHeading, kCieLine, kCie, kCompHeading, kCompLine, kCompFrame, kCompOn, kCompOff, kCmykLabel,
                 kCmykList, kBottomLine, kHalftone, IDOK, IDCANCEL})
    zv::ui::MoveDlgItemBy(m_hDlg, id, 0, d);
  zv::ui::ResizeWindowBy(m_hDlg, 0, d);
}

// Moves the controls by d = (edge of nFrom) - (edge of nTo) + nExtra (tops,
// or bottoms with bBottoms) and makes the dialog shorter by it.
void GraphicsSettingsDlg::Collapse(INT nFrom, INT nTo, std::initializer_list<INT> ids, INT nExtra, bool bBottoms) {
  // Both edges are read before the loop, since the anchors may themselves be among the moved
  // controls. With tops at 200 and 236 and no extra, d is -36; a positive nExtra leaves that much
  // of the gap open.
  const RECT a = zv::uifeat::DlgItemRect(m_hDlg, nFrom), b = zv::uifeat::DlgItemRect(m_hDlg, nTo);
  const INT d = (bBottoms ? a.bottom - b.bottom : a.top - b.top) + nExtra;
  for (INT id : ids) zv::ui::MoveDlgItemBy(m_hDlg, id, 0, d);
  zv::ui::ResizeWindowBy(m_hDlg, 0, d);
}

// Closes the rows the model does not offer, from the CIE group down and then the screen-mode row.
// Each step measures the controls where the previous one left them, and hidden controls keep their
// place and serve as anchors, so the order of the steps matters.
void GraphicsSettingsDlg::ApplyLayoutSteps() {
  const ModelHeader header(m_pModelHeader);
  // The rows below need exactly level 3, that is bits 16 and 17 set and 18 and 19 clear (1 + 2).
  // Level 2 closes both the CIE and the compression row.
  const DWORD level = PostScriptLevel(header);
  const bool bColour = header.IsColorDevice();
  const bool bXps = m_bPdl == 11;
  if (!Has(kCieRejection) || level != 3 || bXps) {
    HideAndDisable({kCie});
    for (INT id : {kCieHeading, kCieLine}) HideDlgItem(m_hDlg, id);
    Collapse(kCieLine, kCompHeading,
             {kCompHeading, kCompLine, kCompOn, kCompOff, kCmykLabel, kCmykList, kBottomLine, kHalftone, IDOK, IDCANCEL});
  }
  if (!Has(kImageCompression) || level != 3 || bXps) {
    HideAndDisable({kCompFrame, kCompOn, kCompOff});
    for (INT id : {kCompHeading, kCompLine}) HideDlgItem(m_hDlg, id);
    Collapse(kCompHeading, kCmykLabel, {kCmykLabel, kCmykList, kBottomLine, kHalftone, IDOK, IDCANCEL});
  }
  // The CMYK row is closed whatever the model. For class 3 the value LoadSettings read still goes
  // back to pdMain on OK.
  HideAndDisable({kCmykLabel, kCmykList});
  Collapse(kCmykList, kBottomLine, {kHalftone, kBottomLine, IDOK, IDCANCEL});
  // The button remains only on a monochrome level 3 model that has its own halftone screens and
  // not the reduced image options.
  if (bColour || level != 3 || Has(kReducedImageOptions) || !Has(kOwnHalftoneScreens)) HideAndDisable({kHalftone});
  if (bXps) {
    HideDlgItem(m_hDlg, kThinLabel);
    DisableDlgItem(m_hDlg, kThinList);
  }
  if (!Has(kBarcodeWidthAdjust) || bXps) HideAndDisable({kBarcode});
  ReLayOutControls(m_hDlg, kHelpContext);
  const bool bMoireRow = Has(kMoirePrevention) && bColour;
  if ((!Has(model_header::kScreenMode) || !bColour) && bMoireRow) {
    // The moire row shares the screen-mode row: it takes the screen mode's
    // place, and the row stays.
    for (INT id : {kScreenLabel, kScreenList}) HideDlgItem(m_hDlg, id);
    // Label and list are shifted separately, each by the distance to its own counterpart, so they
    // line up even where the two rows differ in spacing.
    for (auto [from, to] : {std::pair{kMoireLabel, kScreenLabel}, std::pair{kMoireList, kScreenList}}) {
      const RECT a = zv::uifeat::DlgItemRect(m_hDlg, from), b = zv::uifeat::DlgItemRect(m_hDlg, to);
      zv::ui::MoveDlgItemBy(m_hDlg, from, b.left - a.left, b.top - a.top);
    }
  } else if (!Has(model_header::kScreenMode) || !bColour) {
    for (INT id : {kScreenLabel, kScreenList}) HideDlgItem(m_hDlg, id);
    RECT rcBarcode = zv::uifeat::DlgItemRect(m_hDlg, kBarcode);
    // Part of the row is kept for the barcode box if the model has one. With list bottoms at 60
    // and 80 and a box 12 high, d is -20 + 12 = -8; without the box it is the full -20.
    const INT extra = Has(kBarcodeWidthAdjust) ? rcBarcode.bottom - rcBarcode.top : 0;
    Collapse(kPatternList, kScreenList,
             {kImageHeading, kImageLine, kImagePicture, kNegative, kMirror, kOptLine, kOptHeading, kOptPicture, kOptOff,
              kOptOn, kCieLine, kCieHeading, kCie, kCompHeading, kCompLine, kCompOn, kCompOff, kCmykLabel, kCmykList,
              kBottomLine, kHalftone, IDOK, IDCANCEL},
             extra, true);
  }
  if (!bMoireRow)
    for (INT id : {kMoireLabel, kMoireList}) HideDlgItem(m_hDlg, id);
}

void GraphicsSettingsDlg::OnCommand(WPARAM wParam) {
  const INT id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  // Handled before the m_bLoaded test, so that a dialog with nothing loaded can still be closed.
  // m_nResult must be set before EndDialog, because OnDestroy reads it to decide whether to write.
  if (id == IDOK || id == IDCANCEL) {
    m_nResult = id == IDOK ? 1 : 0;
    EndDialog(m_hDlg, m_nResult);
    return;
  }
  if (!m_bLoaded) return;
  auto listData = [&](INT nList) { return zv::uifeat::SelectedListData(GetDlgItem(m_hDlg, nList)); };
  const bool bList = id == kPatternList || id == kCmykList || id == kThinList || id == kScreenList || id == kMoireList;
  // A combo box also reports focus changes, opening and closing through WM_COMMAND; only a changed
  // selection counts.
  if (bList && code != CBN_SELCHANGE) return;
  switch (id) {
    case kPatternList:
      // A negative result means there is no usable selection, and the previous value stays.
      if (listData(id) >= 0) m_wPattern = static_cast<WORD>(listData(id));
      break;
    case kOptOff:
    case kOptOn:
      m_wOptimisation = id == kOptOn ? 1 : 0;
      InvalidateRect(m_hDlg, &m_rcOpt, TRUE);
      break;
    case kNegative:
      // The member is flipped, not read from the check box. This works only because LoadSettings
      // starts the enabled boxes in step with their members; code that sets one must set the
      // other.
      m_bNegative = !m_bNegative;
      InvalidateRect(m_hDlg, &m_rcImage, TRUE);
      break;
    case kMirror:
      m_bMirror = !m_bMirror;
      InvalidateRect(m_hDlg, &m_rcImage, TRUE);
      break;
    case kCie:
      m_bCie = !m_bCie;
      break;
    case kCompOn:
    case kCompOff:
      m_bCompression = id == kCompOn ? 1 : 0;
      break;
    case kCmykList:
      if (listData(id) >= 0) m_wCmyk = static_cast<WORD>(listData(id));
      break;
    case kThinList:
      if (listData(id) >= 0) m_wThinLine = static_cast<WORD>(listData(id));
      break;
    case kBarcode:
      m_bBarcode = !m_bBarcode;
      break;
    case kScreenList: {
      const LRESULT pos = SendDlgItemMessageW(m_hDlg, kScreenList, CB_GETCURSEL, 0, 0);
      // High definition and moire prevention exclude each other, and the latest choice wins. With
      // moire at 1, picking position 3 here puts moire back to 0. CB_SETCURSEL sends no
      // CBN_SELCHANGE, so the member is reset by hand and the two cases cannot trigger one
      // another.
      if (pos == kHighDefinition && m_wMoire == 1) {
        m_wMoire = 0;
        SendDlgItemMessageW(m_hDlg, kMoireList, CB_SETCURSEL, 0, 0);
      }
      if (listData(id) >= 0) m_wScreenMode = static_cast<WORD>(listData(id));
      break;
    }
    case kMoireList: {
      const LRESULT pos = SendDlgItemMessageW(m_hDlg, kMoireList, CB_GETCURSEL, 0, 0);
      // The reverse of the screen-list case: switching moire on while the screen mode is 3 sets
      // the screen mode to 0.
      if (pos == 1 && m_wScreenMode == kHighDefinition) {
        m_wScreenMode = 0;
        SendDlgItemMessageW(m_hDlg, kScreenList, CB_SETCURSEL, 0, 0);
      }
      if (listData(id) >= 0) m_wMoire = static_cast<WORD>(listData(id));
      break;
    }
    // The halftone dialog works on the same pdMain, which does not yet hold the choices made in
    // this dialog. The return skips the panel refresh below.
    case kHalftone: {
      HalfToneDlg dlg;
      dlg.DoModal(m_hDlg, Main(), m_pCtrlCollection, m_pPanel);
      return;
    }
    default:
      return;
  }
  RefreshPanel();
}

void GraphicsSettingsDlg::OnPaint(const PAINTSTRUCT* pPaint) {
  if (!m_bLoaded) return;
  // RectVisible tests against the area being repainted, so a click that invalidates one picture
  // does not redraw the other.
  if (RectVisible(pPaint->hdc, &m_rcImage)) {
    m_uImagePicture = ImagePictureOf(m_bImageGreyed, m_bNegative, m_bMirror);
    DrawPngInDlgItem(m_hDlg, pPaint, m_uImagePicture, kImagePicture);
  }
  if (!m_bOptHidden && RectVisible(pPaint->hdc, &m_rcOpt)) {
    m_uOptPicture = OptimisationPictureOf(m_wOptimisation, m_bOptGreyed);
    if (m_uOptPicture) DrawPngInDlgItem(m_hDlg, pPaint, m_uOptPicture, kOptPicture);
  }
}

// Writes the members to pdMain, and only after OK. Each field has the condition under which
// LoadSettings loaded it for editing, so settings the user was not offered are mostly carried
// through; keep the two methods in step.
void GraphicsSettingsDlg::OnDestroy() {
  PDMAIN* m = Main();
  // A class outside the set-up table loaded nothing: nothing is written.
  if (m_nResult != 1 || !m || !m_bLoaded) return;
  // Read afresh rather than remembered from loading, so flag bits this dialog does not own keep
  // their current state.
  WORD w = m->Graphics.wFlags;
  if (m_bPdl == 3 || m_bPdl == 9 || m_bPdl == 11 || Has(kReducedImageOptions)) {
    // The old bits must be cleared first, since the lines below only set bits; otherwise an option
    // switched off would remain stored.
    w = static_cast<WORD>(w & ~(kNegativeBit | kMirrorBit | kOptMask));
    if (m_bNegative) w |= kNegativeBit;
    if (m_bMirror) w |= kMirrorBit;
    w = static_cast<WORD>(w | ((m_wOptimisation & 0xFu) << kOptShift));
    m->wPdlOptions = static_cast<WORD>((m->wPdlOptions & ~1u) | (m_bCie ? 1u : 0u));
    if (m_bPdl == 3 && Has(kCmykProcessing))
      w = static_cast<WORD>((w & ~kCmykMask) | ((m_wCmyk & 3u) << kCmykShift));
  }
  // Pattern and compression are written for each loaded class. Pattern 2, for instance, becomes
  // 0x1000 in the flag word.
  w = static_cast<WORD>((w & ~kPatternMask) | ((m_wPattern & 7u) << kPatternShift));
  m->Graphics.wFlags = w;
  m->bImageCompression = m_bCompression;
  const bool bRestricted = Restricted();
  // Only the low four bits belong to the thin-line choice and the rest of the word is kept. A
  // value beyond the four list entries is not written.
  if (m_bPdl == 0 && !bRestricted && m_wThinLine <= 3)
    m->wThinLine = static_cast<WORD>((m->wThinLine & ~0xFu) | m_wThinLine);
  if (m_bPdl == 0 && Has(kBarcodeWidthAdjust) && !bRestricted) m->bBarcodeWidthAdjust = m_bBarcode;
  if (m_bScreenLoaded && m_wScreenMode <= 3)
    m->wScreenMode = static_cast<WORD>((m->wScreenMode & ~0xFu) | m_wScreenMode);
  // Moire prevention takes up its whole field, so it is assigned without a mask, and only if its
  // list was filled.
  if (m_bMoireLoaded && m_wMoire <= 1) m->wMoirePrevention = m_wMoire;
}
