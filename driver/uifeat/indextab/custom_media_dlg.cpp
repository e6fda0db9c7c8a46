// The custom tab media dialog (uifeat/index_tab_dialogs.h).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "framework/ctrlset_collection_api.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "indextab/combo_items.h"
#include "platform/commctrl_common.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "uifeat/index_tab_dialogs.h"
#include "uifeat/tab_preview.h"

using zv::indextab::MeasureBox;
using zv::indextab::MeasureBoxSpec;

namespace {

// Runs the modal dialog that edits the lengths, tab count and paper in the settings block of a
// CTabPrint. DoModal finds the block and the entry to draw, and DlgProc reaches the object through
// the window's user data. While the dialog is open the edits live in the four measure boxes,
// m_sTabs and m_sPaper, from which the tab width text and both pictures are worked out. OK alone
// writes them back to the block, so Cancel has nothing to undo.
constexpr UINT kStrMillimetres = 1376, kStrInches = 1377, kStrTabWidth = 61136, kStrLetter = 380, kStrA4 = 385;
constexpr SHORT kMaxTabsPerSet = 15;
// All in millimetres: the long sides of the two papers, the floor TabWidth returns, and the depth
// shown when the stored one is 0.
constexpr float kLetterLength = 279.4f, kA4Length = 297.0f, kMinTabWidth = 2.5f, kDefaultDepth = 12.7f;

// The four lengths: text box, spin, limit, read size, ranges in tenths of
// millimetres and inches.
MeasureBoxSpec Spec(INT nEdit, INT nSpin, INT nLimit, INT nMinMm, INT nMaxMm, INT nMinIn, INT nMaxIn) {
  MeasureBoxSpec s;
  s.nEdit = nEdit;
  s.nSpin = nSpin;
  s.nTextLimit = nLimit;
  // One below the text limit: 7 for the boxes limited to 8 characters, 8 for the gap box.
  s.nReadChars = nLimit - 1;
  s.nMinMm = nMinMm;
  s.nMaxMm = nMaxMm;
  s.nMinIn = nMinIn;
  s.nMaxIn = nMaxIn;
  // A text the digit limit cut is taken when the box is left.
  s.bCutSkipsCheck = true;
  return s;
}

using D = CCustomMediaTabSettingsDlg;
// In tenths, so this allows 0 to 50.0 mm, or 0 to 2.0 inches.
const MeasureBoxSpec kTopSpec = Spec(D::kTopEdit, D::kTopSpin, 8, 0, 500, 0, 20);
const MeasureBoxSpec kBottomSpec = Spec(D::kBottomEdit, D::kBottomSpin, 8, 0, 500, 0, 20);
// Unlike the two offsets the depth cannot be 0: it starts at 3.0 mm or 0.1 inch.
const MeasureBoxSpec kDepthSpec = Spec(D::kDepthEdit, D::kDepthSpin, 8, 30, 500, 1, 20);
MeasureBoxSpec GapSpec() {
  // The text limit is one more than in the other boxes, which leaves room for a minus sign.
  MeasureBoxSpec s = Spec(D::kGapEdit, D::kGapSpin, 9, -500, 500, -20, 20);
  // The gap may be negative: the tabs overlap. ("-" alone reads 0 when the
  // box is left.) In inches its spin keeps to the range.
  s.bMinus = true;
  s.bLimitInchSpin = true;
  return s;
}

}  // namespace

CCustomMediaTabSettingsDlg::CCustomMediaTabSettingsDlg() = default;
CCustomMediaTabSettingsDlg::~CCustomMediaTabSettingsDlg() = default;

float CCustomMediaTabSettingsDlg::TabWidth(SHORT sPaper, SHORT sTabs, float fTop, float fGap, float fBottom) {
  // A count below 1 would divide by zero or turn the sign of the result, so it gets the minimum
  // width, as do lengths that are not finite.
  if (sTabs < 1 || !std::isfinite(fTop) || !std::isfinite(fGap) || !std::isfinite(fBottom)) return kMinTabWidth;
  const double length = sPaper == 1 ? kLetterLength : kA4Length;
  // n tabs have n - 1 gaps between them. Letter with 5 tabs, offsets of 12.7 and a gap of 0 gives
  // (279.4 - 25.4) / 5 = 50.8 mm; a gap of -5 adds 20 to the dividend and gives 54.8. A paper
  // value other than 1 is measured as A4.
  const double width = (length - fTop - fBottom - (sTabs - 1) * static_cast<double>(fGap)) / sTabs;
  // Large gaps can use up the whole sheet: 15 tabs with a gap of 50 take 700 mm for gaps alone,
  // and the negative result becomes 2.5.
  return width < kMinTabWidth || !std::isfinite(width) ? kMinTabWidth : static_cast<float>(width);
}

WORD CCustomMediaTabSettingsDlg::GetTemplateId() const { return IsRTLLanguage() ? kTemplateRtl : kTemplate; }

INT CCustomMediaTabSettingsDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection,
                                        CTabPrint* pTabPrint) {
  // -1 also stands for a missing resource module or a dialog that cannot be created; otherwise the
  // result is the value given to EndDialog, 1 for OK and 0 for Cancel.
  if (!pTabPrint || !pTabPrint->Settings()) return -1;
  Init(hParent, pMain, pCollection);
  m_pMain = pMain;
  // This points into the block pTabPrint hands out, not at a copy, so OK changes that block
  // directly and it must stay valid until the dialog closes.
  m_pSettings = reinterpret_cast<TabSettings*>(const_cast<BYTE*>(pTabPrint->Settings()));
  // The last entry marked for printing is the one the tab-sheet picture shows.
  m_pEntry = nullptr;
  for (INT i = 0; i < pTabPrint->GetTabCount(); ++i)
    if (TabEntry* e = pTabPrint->GetTab(i); e && e->bPrint) m_pEntry = e;
  HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
  if (!hInstance) return -1;
  return static_cast<INT>(DialogBoxParamW(hInstance, MAKEINTRESOURCEW(GetTemplateId()), hParent, &DlgProc,
                                          reinterpret_cast<LPARAM>(this)));
}

INT_PTR CCustomMediaTabSettingsDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, find no object yet and are left
  // to the default handling.
  if (uMsg == WM_INITDIALOG) SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<CCustomMediaTabSettingsDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg);
      return TRUE;
    case WM_COMMAND:
      self->OnCommand(hDlg, wParam);
      return TRUE;
    case WM_NOTIFY:
      self->OnNotify(hDlg, reinterpret_cast<const NMHDR*>(lParam));
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // BeginPaint also validates the update region; returning TRUE without it would make WM_PAINT
      // come again and again. Both pictures are drawn in this one pass on the dialog's own device
      // context.
      HDC hdc = BeginPaint(hDlg, &ps);
      self->OnPaintStack(hdc);
      self->OnPaintText(hdc);
      EndPaint(hDlg, &ps);
      return TRUE;
    }
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpContext);
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kHelpContext);
      return TRUE;
    default:
      return FALSE;
  }
}

// Without a setup record the dialog works in millimetres.
bool CCustomMediaTabSettingsDlg::IsInches() const { return m_pSetup && m_pSetup->sUnits == 0; }

void CCustomMediaTabSettingsDlg::LoadStrings(HWND hDlg) {
  const WORD wUnit = IsInches() ? kStrInches : kStrMillimetres;
  const zv::ui::DlgControlString texts[] = {
      {IDOK, 915},      {IDCANCEL, 916},  {61200, 61200},     {61201, 61201},   {61203, 61202},    {61204, 61203},
      {61205, wUnit},   {61209, wUnit},   {61213, wUnit},     {61208, 61205},   {61212, 61206},    {61219, 112},
      {kTabsPerSet, 0}, {kPaper, 0},      {kTopEdit, 0},      {kGapEdit, 0},    {kBottomEdit, 0},  {kDepthEdit, 0},
      {61224, 61211},   {kWidthText, kStrTabWidth}, {61226, 61213}, {61227, wUnit},
  };
  const zv::ui::DlgCaptionString caption{61200, m_wszCaption, kResStringChars};
  LoadDlgStrings(hDlg, texts, static_cast<INT>(std::size(texts)), &caption, 1);
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&icc);
}

void CCustomMediaTabSettingsDlg::InitControl(HWND hDlg, INT nCtrlId) {
  // The unit affects what the boxes show; the values passed in and read back are millimetres. The
  // two lists are only filled here, and SelectStoredItem picks their entries afterwards.
  const bool bInches = IsInches();
  switch (nCtrlId) {
    case kTopEdit:
      m_top.Open(hDlg, kTopSpec, bInches, m_pSettings->fFirstOffset);
      return;
    case kGapEdit:
      m_gap.Open(hDlg, GapSpec(), bInches, m_pSettings->fGap);
      return;
    case kBottomEdit:
      m_bottom.Open(hDlg, kBottomSpec, bInches, m_pSettings->fLastOffset);
      return;
    case kDepthEdit: {
      // A stored depth of 0 counts as not set and opens as 12.7 mm, which OK then stores.
      const float fDepth = m_pSettings->fDepth == 0.0f ? kDefaultDepth : m_pSettings->fDepth;
      m_depth.Open(hDlg, kDepthSpec, bInches, fDepth);
      return;
    }
    case kTabsPerSet: {
      m_sTabs = m_pSettings->sPositions;
      HWND hList = GetDlgItem(hDlg, kTabsPerSet);
      SendMessageW(hList, CB_RESETCONTENT, 0, 0);
      for (SHORT n = 1; n <= kMaxTabsPerSet; ++n) zv::indextab::AddComboItem(hList, zv::Utf8ToUtf16(std::to_string(n)), static_cast<WORD>(n));
      return;
    }
    case kPaper: {
      m_sPaper = m_pSettings->sBase;
      HWND hList = GetDlgItem(hDlg, kPaper);
      SendMessageW(hList, CB_RESETCONTENT, 0, 0);
      // The item data 1 and 2 are the values sBase holds and TabWidth tests. The entry is added
      // even when its text cannot be loaded, so the choice remains in the list.
      for (const auto& [uString, wData] : {std::pair<UINT, WORD>{kStrLetter, 1}, std::pair<UINT, WORD>{kStrA4, 2}}) {
        WCHAR text[kResStringChars] = {};
        if (CApiPrinterData* pd = GetPrinterData()) pd->GetString(uString, text, kResStringChars, nullptr, 0);
        zv::indextab::AddComboItem(hList, text, wData);
      }
      return;
    }
    default:
      return;
  }
}

void CCustomMediaTabSettingsDlg::SelectStoredItem(HWND hDlg, INT nCtrlId) {
  // Works on the edited member, not on the settings block, so a correction made here reaches the
  // block only with OK.
  SHORT* pValue = nCtrlId == kTabsPerSet ? &m_sTabs : &m_sPaper;
  HWND hList = GetDlgItem(hDlg, nCtrlId);
  const LRESULT n = SendMessageW(hList, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    // The item data was stored through WORD, so both sides are compared as SHORT.
    if (static_cast<SHORT>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == *pValue) {
      SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
  // With no entries there is nothing to fall back on, and the member keeps the stored value.
  if (n <= 0) return;
  // A stored value outside the list is replaced by the first entry's: a count of 20 becomes 1, so
  // that the list, the width and the pictures agree.
  SendMessageW(hList, CB_SETCURSEL, 0, 0);
  *pValue = static_cast<SHORT>(SendMessageW(hList, CB_GETITEMDATA, 0, 0));
}

void CCustomMediaTabSettingsDlg::UpdateTabWidth() {
  // m_hWnd is set only once OnInitDialog has found every part it needs; until then there is
  // nothing to compute from.
  if (!m_hWnd) return;
  m_fTabWidth = TabWidth(m_sPaper, m_sTabs, m_top.Millimetres(), m_gap.Millimetres(), m_bottom.Millimetres());
  WCHAR wszLabel[kResStringChars] = {}, wszUnit[kResStringChars] = {};
  CApiPrinterData* pd = GetPrinterData();
  const bool bInches = IsInches();
  if (pd) {
    pd->GetString(kStrTabWidth, wszLabel, kResStringChars, nullptr, 0);
    pd->GetString(bInches ? kStrInches : kStrMillimetres, wszUnit, kResStringChars, nullptr, 0);
  }
  char szNumber[64] = {};
  // The width is kept in millimetres and converted for display only: 50.8 reads "2.00" in inches
  // and "50.8" in millimetres.
  const int n = bInches ? std::snprintf(szNumber, sizeof(szNumber), "%0.2f", m_fTabWidth * 0.0393700787)
                        : std::snprintf(szNumber, sizeof(szNumber), "%0.1f", static_cast<double>(m_fTabWidth));
  // A failed or cut conversion shows no number instead of a partial one.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof(szNumber)) szNumber[0] = 0;
  const std::u16string text = std::u16string(wszLabel) + u" " + zv::Utf8ToUtf16(szNumber) + u" " + wszUnit;
  SetDlgItemTextW(m_hWnd, kWidthText, text.c_str());
}

void CCustomMediaTabSettingsDlg::OnInitDialog(HWND hDlg) {
  CApiPrinterData* pd = GetPrinterData();
  // Without every part of the printer the dialog keeps its empty controls.
  if (!pd || !pd->GetDevModeW() || !m_pMain || !m_pSetup || !m_pModelHeader || !m_pSettings) return;
  // Set before the steps below because UpdateTabWidth does nothing without it. The lists must be
  // filled by InitControl before SelectStoredItem can search them.
  m_hWnd = hDlg;
  m_hDlg = hDlg;
  LoadStrings(hDlg);
  for (INT id : {kTopEdit, kGapEdit, kBottomEdit, kTabsPerSet, kPaper, kDepthEdit}) InitControl(hDlg, id);
  UpdateTabWidth();
  SelectStoredItem(hDlg, kTabsPerSet);
  SelectStoredItem(hDlg, kPaper);
  // Needed a second time because SelectStoredItem may have replaced the count or the paper that
  // the first result was based on.
  UpdateTabWidth();
  ReLayOutControls(hDlg, kTemplate);
}

MeasureBox* CCustomMediaTabSettingsDlg::BoxOf(INT nEditId) {
  switch (nEditId) {
    case kTopEdit: return &m_top;
    case kGapEdit: return &m_gap;
    case kBottomEdit: return &m_bottom;
    case kDepthEdit: return &m_depth;
    default: return nullptr;
  }
}

void CCustomMediaTabSettingsDlg::RedrawControl(INT nCtrlId) {
  // The pictures are painted by the dialog itself, so it is the dialog's area under the control
  // that is invalidated, not the control's own window.
  HWND hCtrl = m_hWnd ? GetDlgItem(m_hWnd, nCtrlId) : nullptr;
  if (!hCtrl) return;
  RECT rc{};
  GetWindowRect(hCtrl, &rc);
  // GetWindowRect gives screen coordinates; the rectangle is mapped as two points into the
  // dialog's client area, which InvalidateRect expects.
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
  InvalidateRect(m_hWnd, &rc, TRUE);
  // Paints at once instead of when the message queue runs empty, so the picture keeps up with
  // typing.
  UpdateWindow(m_hWnd);
}

void CCustomMediaTabSettingsDlg::RedrawPictures() {
  RedrawControl(kStackPicture);
  RedrawControl(kSheetPicture);
}

void CCustomMediaTabSettingsDlg::OnCommand(HWND hDlg, WPARAM wParam) {
  const INT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kTabsPerSet || id == kPaper) {
    if (code == CBN_SELCHANGE) {
      SHORT* pValue = id == kTabsPerSet ? &m_sTabs : &m_sPaper;
      const SHORT sNew = static_cast<SHORT>(zv::indextab::SelectedComboData(GetDlgItem(hDlg, id)));
      // Choosing the entry that is already selected does not enable OK.
      if (sNew != *pValue) EnableDlgItem(hDlg, IDOK);
      *pValue = sNew;
      RedrawPictures();
    }
    UpdateTabWidth();
    return;
  }
  if (MeasureBox* box = BoxOf(id)) {
    bool bChanged = false;
    const bool bWhole = box->OnEditNotify(code, &bChanged);
    if (bChanged) EnableDlgItem(hDlg, IDOK);
    // While the text being typed is not yet a whole value, the width and pictures stay as they
    // are; other notifications, such as losing the focus, go on and refresh them.
    if (!bWhole && code == EN_CHANGE) return;
    UpdateTabWidth();
    RedrawPictures();
    return;
  }
  if (id == IDOK) {
    if (m_hWnd && m_pSettings) {
      // Enter can trigger OK while the focus is still in a text box, so each box is left
      // explicitly to settle its text before the lengths are read.
      for (MeasureBox* box : {&m_top, &m_gap, &m_bottom, &m_depth}) box->Leave();
      m_pSettings->fFirstOffset = m_top.Millimetres();
      m_pSettings->fGap = m_gap.Millimetres();
      m_pSettings->fLastOffset = m_bottom.Millimetres();
      m_pSettings->sPositions = m_sTabs;
      m_pSettings->sBase = m_sPaper;
      m_pSettings->fDepth = m_depth.Millimetres();
    }
    // Closes with 1 even when initialisation stopped early and nothing was stored.
    EndDialog(hDlg, 1);
    return;
  }
  if (id == IDCANCEL) EndDialog(hDlg, 0);
}

void CCustomMediaTabSettingsDlg::OnNotify(HWND /*hDlg*/, const NMHDR* pHeader) {
  // The code is checked first because only this notification carries the NMUPDOWN that the header
  // is cast to below.
  if (!pHeader || pHeader->code != UDN_DELTAPOS) return;
  const INT nSpin = static_cast<INT>(pHeader->idFrom);
  MeasureBox* box = nSpin == kTopSpin      ? &m_top
                    : nSpin == kGapSpin    ? &m_gap
                    : nSpin == kBottomSpin ? &m_bottom
                    : nSpin == kDepthSpin  ? &m_depth
                                           : nullptr;
  if (!box) return;
  bool bChanged = false;
  box->OnDeltaPos(*reinterpret_cast<const NMUPDOWN*>(pHeader), &bChanged);
  if (bChanged && m_hWnd) EnableDlgItem(m_hWnd, IDOK);
  UpdateTabWidth();
}

// Both pictures draw a copy of the settings block with the lengths, count
// and paper being edited.
TabSettings CCustomMediaTabSettingsDlg::PictureSettings() const {
  TabSettings copy{};
  // Starting from the whole block keeps the fields this dialog does not edit; without a block they
  // stay zero.
  if (m_pSettings) std::memcpy(&copy, m_pSettings, sizeof(copy));
  copy.fFirstOffset = m_top.Millimetres();
  copy.fGap = m_gap.Millimetres();
  copy.fLastOffset = m_bottom.Millimetres();
  copy.fDepth = m_depth.Millimetres();
  copy.sPositions = m_sTabs;
  copy.sBase = m_sPaper;
  return copy;
}

void CCustomMediaTabSettingsDlg::OnPaintStack(HDC hdc) {
  if (!m_hWnd) return;
  const TabSettings copy = PictureSettings();
  CDrawDynamicPreview preview(m_hWnd, m_pMain, GetPrinterData(), m_pDevMode);
  // The stack picture is drawn from the settings alone, so no tab entry is passed.
  preview.Draw(hdc, kStackPicture, nullptr, &copy);
}

void CCustomMediaTabSettingsDlg::OnPaintText(HDC hdc) {
  if (!m_hWnd) return;
  const TabSettings copy = PictureSettings();
  CDrawDynamicPreview preview(m_hWnd, m_pMain, GetPrinterData(), m_pDevMode);
  // m_pEntry is null when no tab is marked for printing, and is passed on like that.
  preview.Draw(hdc, kSheetPicture, m_pEntry, &copy);
}
