// The advanced colour dialog: opening, pages, the list of custom entries,
// OK and Cancel, the hot key and the sample-picture button.
#include "uifeat/color_adv_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "colour/color_list_store.h"
#include "colour/dialog_label_fit.h"
#include "framework/model_header_words.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "platform/commctrl_trackbar.h"
#include "platform/msgbox.h"
#include "framework/debug.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/color_preview.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace zv::uifeat::coloradv;

namespace zv::uifeat::coloradv {

// Only the low byte of the language id decides, so 0x0407 and 0x0807 both give the Alt+Z key.
// OnInitDialog registers the result and keeps the id for OnDestroy.
HotKey HotKeyFor(WORD wLanguage) {
  switch (wLanguage & 0xFFu) {
    case 7:
      return {0xC05A, 'Z'};
    case 5:
    case 10:
    case 22:
      return {0xC069, 'E'};
    default:
      return {0xC083, 'S'};
  }
}

}  // namespace zv::uifeat::coloradv

namespace {

// The controls of each page.
constexpr INT kBalanceGroup[] = {1008, 1007, 1011, 1508, 1012, 1515, 1013, 1516, 5141, 5142, 5143, 1574, 1573, 1572};
constexpr INT kBalanceHides[] = {1562, 1564, 1568, 1648, 1563, 1565, 1649, 1061, 1595,
                                 1650, 1003, 1004, 1005, 1009, 1128, 1010, 1566, 1658};
constexpr INT kHueGroup[] = {1564, 1568, 1648, 1563, 1565, 1649, 1061, 1595, 1650, 1004, 1005, 1009, 1128, 1010, 1566, 1658};
constexpr INT kHueHides[] = {1569, 1008, 1007, 1011, 1508, 1012, 1515, 1013, 1516, 5141, 5142, 5143, 1574, 1573, 1572};

constexpr UINT kListItems[] = {6460, 6461, 6462};
constexpr UINT kHueItems[] = {552, 1872, 1873, 1874, 556, 1876, 1877};

bool OffersStoredList(const ModelHeaderWords& words) {
  const DWORD t = words.ColourUiType();
  return t == 2 || (t >= 4 && t <= 7);
}

}  // namespace

// A caller's hue array replaces the dialog's own and is written through by LoadEntry, so it must
// hold a full set of points and outlive the dialog. If copying the list fails it stays empty, and
// OnInitDialog then fills in defaults.
CCOLORADVDLG2::CCOLORADVDLG2(INT nSelection, INT nSample, const CColorAdjList& list, FLOAT* pfHuePoints)
    : CCOLORADVDLG2(nSelection, nSample) {
  m_list.CopyFrom(list);
  if (pfHuePoints) m_pfHuePoints = pfHuePoints;
}

CCOLORADVDLG2::CCOLORADVDLG2(INT nSelection, INT nSample) : m_nSample(nSample), m_nSelection(nSelection) {
  m_pfHuePoints = m_afOwnHuePoints;
  m_nSelectedHue = -1;
  m_nBalanceIndex = -1;
  m_nLastBalance = -1;
}

CCOLORADVDLG2::~CCOLORADVDLG2() {
  m_list.RemoveAll();
  if (m_hStripBitmap) DeleteObject(m_hStripBitmap);
}

// The outcome is read from m_dwResult, which OnCommand sets; the value of DialogBoxParamW only
// tells whether the dialog could be shown. Returns 1 for OK, 0 for Cancel and -1 on failure.
INT_PTR CCOLORADVDLG2::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel) {
  Init(hParent, pMain, pCollection);
  m_pPanel = pPanel;
  // Must come before the dialog runs, because OnInitDialog already changes the ColorAdj fields.
  m_opened.Take(pMain);
  const UINT uTemplate = GetTemplateId();
  const INT_PTR r = DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(uTemplate), hParent, &DlgProc,
                                    reinterpret_cast<LPARAM>(this));
  // Cancel (and a dialog that could not be shown) leaves the job with the
  // adjustment it had: the list switches applied entries as they went.
  if (m_dwResult != 1) m_opened.PutBack(pMain);
  if (r < 0) return -1;
  return m_dwResult == 1 ? 1 : 0;
}

// Also settles m_wLanguage, which the hot key and the language fixes use later, so it has to run
// before the dialog is created. A language set by the user wins over the printer's; without
// printer data the member keeps its value.
UINT CCOLORADVDLG2::GetTemplateId() {
  CApiPrinterData* pd = GetPrinterData();
  PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  if (pSetup && pSetup->bUserSetChange)
    m_wLanguage = static_cast<WORD>(pSetup->dwUserLangID & 0xFFFFu);
  else if (pd)
    m_wLanguage = pd->GetLanguageId();
  return IsRightToLeft() ? kTemplateRtl : kTemplate;
}

INT_PTR CCOLORADVDLG2::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<CCOLORADVDLG2>(hDlg, uMsg, lParam);
  if (!self) return FALSE;
  // The cast to SHORT keeps the sign: during a captured drag the mouse can be left of the window,
  // and a low word of 0xFFFB must read as -5, not 65531. The point means something for mouse
  // messages only.
  const POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  switch (uMsg) {
    case WM_INITDIALOG:
      return self->OnInitDialog(hDlg);
    case WM_COMMAND:
      self->OnCommand(wParam, lParam);
      return TRUE;
    case WM_DESTROY:
      self->OnDestroy();
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // BeginPaint also validates the update region; without it Windows would go on sending
      // WM_PAINT.
      if (BeginPaint(hDlg, &ps)) {
        self->OnPaint(&ps);
        EndPaint(hDlg, &ps);
      }
      return TRUE;
    }
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpContext);
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kHelpContext);
      return TRUE;
    case WM_HSCROLL:
      self->OnHScroll(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_LBUTTONDOWN:
      self->OnLButtonDown(pt);
      return TRUE;
    case WM_LBUTTONUP:
      self->OnLButtonUp();
      return TRUE;
    case WM_MOUSEMOVE:
      self->OnMouseMove(wParam, pt);
      return TRUE;
    case WM_HOTKEY:
      self->OnHotKey();
      return TRUE;
    default:
      return FALSE;
  }
}

// The order matters: the list is filled first, LoadEntry takes the members from it, and
// RefreshControls then shows them. EN_CHANGE messages caused by this filling are ignored because
// m_bInitialised is set only afterwards.
BOOL CCOLORADVDLG2::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {
      {1, 915},      {2, 916},      {8, 5903},     {1561, 545},   {1651, 544},   {5141, 556},   {5142, 1877},
      {5143, 1873},  {1011, 1872},  {1012, 1874},  {1013, 1876},  {1564, 550},   {1648, 549},   {1568, 30},
      {1558, 543},   {1004, 551},   {1008, 546},   {1009, 6603},  {1010, 6604},  {1017, 6434},  {1000, 6435},
      {1002, 6605},
  };
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), nullptr, 0);

  // The reset hot key, for this window; it goes at WM_DESTROY.
  const HotKey key = HotKeyFor(m_wLanguage);
  m_nHotKeyId = key.nId;
  // Registration can fail, for instance when another program holds the combination. The dialog
  // works without it, and m_bHotKey keeps OnDestroy from unregistering a key it does not own.
  m_bHotKey = RegisterHotKey(hDlg, key.nId, MOD_ALT, key.uKey) != FALSE;
  if (!m_bHotKey) DebugPrint("CCOLORADVDLG2::OnInitDialog: hot key %d not registered\n", key.nId);

  if (HFONT hFont = GetSmallFont()) SendDlgItemMessageW(hDlg, kHueList, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), 0);
  Layout();

  WCHAR szTitle[kResStringChars] = {};
  LoadDialogString(kTitleString, szTitle, kResStringChars);
  SetWindowTextW(hDlg, szTitle);

  const ModelHeaderWords words(m_pModelHeader);
  if (OffersStoredList(words)) {
    HWND hList = GetDlgItem(hDlg, kListChoice);
    for (INT i = 0; i < 3; ++i) {
      WCHAR szItem[kResStringChars] = {};
      LoadDialogString(kListItems[i], szItem, kResStringChars);
      const LRESULT n = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(szItem));
      // The item data carries the zero-based list index that SwitchList reads back and compares
      // with m_nListIndex.
      if (n >= 0) SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(n), i);
    }
    // The selection counts from 1 and the index from 0: selection 3 gives index 2, while 0 or 4
    // falls back to index 0. Entry ids in the list are the index plus 1.
    m_nListIndex = m_nNewListIndex = (m_nSelection >= 1 && m_nSelection <= 3) ? m_nSelection - 1 : 0;
    SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(m_nListIndex), 0);
    LoadColorList();
  } else {
    HideDlgItem(hDlg, kListChoice);
    m_nListIndex = m_nNewListIndex = 0;
  }

  // Reached with an empty list when the model offers no stored list and the caller passed none.
  // The reset methods run first so that m_values holds the defaults that are then copied into the
  // entries with ids 0 to 3.
  if (m_list.IsEmpty()) {
    ResetHuePage();
    ResetToneSliders();
    ResetBalancePage();
    if (PDMAIN* pMain = Main()) {
      // Replaces the low five bits in one go: mode 3 in bits 0 and 1, hue 0 in bits 2 to 4, the
      // packing OnDestroy uses. The higher bits stay.
      pMain->ColorAdj.dwMode = (pMain->ColorAdj.dwMode & ~0x1Fu) | 3u;
      pMain->ColorAdj.nSample = 2;
    }
    m_defaultValues = m_values;
    for (INT id = 0; id < 4; ++id) {
      FLOAT points[6];
      ColorAdjEntry e;
      CColorAdjList::InitEntry(&e);
      std::memcpy(points, e.fHuePoints, sizeof(points));
      m_list.Add(id, m_defaultValues, 3, 0, 2, points);
    }
  }

  LoadEntry(m_nListIndex);

  HWND hHue = GetDlgItem(hDlg, kHueList);
  SendMessageW(hHue, CB_RESETCONTENT, 0, 0);
  for (UINT id : kHueItems) {
    WCHAR szItem[kResStringChars] = {};
    LoadDialogString(id, szItem, kResStringChars);
    SendMessageW(hHue, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(szItem));
  }
  // m_nSelectedHue may be -1, which CB_SETCURSEL would take as a request to clear the selection,
  // so the first item is shown instead.
  SendMessageW(hHue, CB_SETCURSEL, static_cast<WPARAM>(std::max(m_nSelectedHue, 0)), 0);

  for (INT id : {kHueEdit, kBrightnessEdit, kContrastEdit, kSaturationEdit, kRedEdit, kGreenEdit, kBlueEdit})
    SendDlgItemMessageW(hDlg, id, EM_LIMITTEXT, 6, 0);
  RefreshControls();

  ShowPage(0);
  if (m_hFocus) SetFocus(m_hFocus);
  m_bInitialised = true;

  m_hSampleButton = GetDlgItem(hDlg, kSampleButton);
  if (m_hSampleButton) {
    // The button's own procedure is kept in the window's user data so that
    // the chained call needs nothing process-wide.
    const LONG_PTR old = SetWindowLongPtrW(m_hSampleButton, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SampleButtonProc));
    SetWindowLongPtrW(m_hSampleButton, GWLP_USERDATA, old);
    SetPropW(m_hSampleButton, u"ZvClickSwitch", reinterpret_cast<HANDLE>(1));
  }

  if (!IsRightToLeft()) {
    zv::uifeat::FitLabelToWholeText(hDlg, 1558, 8);
    zv::uifeat::FitLabelToWholeText(hDlg, 1004, 8);
    zv::uifeat::FitLabelToWholeText(hDlg, 1008, 8);
  }
  ApplyLanguageFixes();
  ReLayOutControls(hDlg, kHelpContext);
  InvalidateRect(hDlg, nullptr, TRUE);
  UpdateWindow(hDlg);
  return FALSE;  // the focus was set here
}

void CCOLORADVDLG2::ApplyLanguageFixes() {
  HWND h = m_hDlg;
  // The first group is widened by a; the fields 1649, 1563, 1565 and 1566 are narrowed by a and
  // moved right by a, so their right edges stay put.
  const auto greekLike = [h](INT a) {
    for (INT id : {1564, 1648, 1568}) zv::ui::ResizeDlgItemBy(h, id, a, 0);
    zv::ui::ResizeDlgItemBy(h, 1128, a == 8 ? 12 : 20, 0);
    for (INT id : {1649, 1563, 1565, 1566}) zv::ui::ResizeDlgItemBy(h, id, -a, 0);
    for (INT id : {1589, 1661, 1806, 1649, 1563, 1565, 1566}) zv::ui::MoveDlgItemBy(h, id, a, 0);
  };
  switch (m_wLanguage & 0xFFu) {
    case 2:
      // Widening by 20 and moving left by 20 makes the button grow to the left only.
      zv::ui::ResizeDlgItemBy(h, 8, 20, 0);
      zv::ui::MoveDlgItemBy(h, 8, -20, 0);
      break;
    case 8:
      greekLike(8);
      break;
    case 17:
      zv::ui::ResizeDlgItemBy(h, 8, 10, 0);
      break;
    case 25:
      greekLike(20);
      break;
    case 39:
      zv::ui::ResizeDlgItemBy(h, 8, 85, 0);
      zv::ui::MoveDlgItemBy(h, 8, -85, 0);
      break;
    case 42: {
      const INT fixes[][2] = {{1651, 50}, {1010, 20}, {1648, 30}, {1564, 20}, {1568, 30}, {5141, 30}, {1012, 30}, {1013, 30}};
      for (const auto& f : fixes) zv::ui::ResizeDlgItemBy(h, f[0], f[1], 0);
      break;
    }
    default:
      break;
  }
}

// Defaults are made both when loading fails and when it succeeds with no entries. Any list given
// to the constructor is dropped here. The chosen entry is applied to the job at once; DoModal
// undoes that on Cancel.
void CCOLORADVDLG2::LoadColorList() {
  m_list.RemoveAll();
  CApiPrinterData* pd = GetPrinterData();
  if (!ColorListStore::Load(pd, &m_list)) ColorListStore::CreateDefaultList(Main(), &m_list);
  if (m_list.IsEmpty()) ColorListStore::CreateDefaultList(Main(), &m_list);
  m_list.Find(m_nListIndex + 1);
  ColorAdjEntry e;
  if (m_list.GetCurrent(&e) && Main()) ColorListStore::ApplyEntry(e, Main());
}

// Treats any page value other than kPageBalance as the hue page. wPrevious is the page shown
// before; 0 stands for none and forces the controls to be switched.
void CCOLORADVDLG2::ShowPage(WORD wPrevious) {
  if (m_wPage != kPageBalance) m_wPage = kPageHue;
  const bool bBalance = m_wPage == kPageBalance;
  CheckDlgButton(m_hDlg, kBalancePage, bBalance ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hDlg, kHuePage, bBalance ? BST_UNCHECKED : BST_CHECKED);
  m_hFocus = GetDlgItem(m_hDlg, bBalance ? kBalancePage : kHuePage);
  // On the same page only the check marks and m_hFocus are refreshed, which spares hiding and
  // showing the controls and keeps the balance indices.
  if (wPrevious != 0 && wPrevious == m_wPage) return;
  if (bBalance) {
    for (INT id : kBalanceHides) HideDlgItem(m_hDlg, id);
    for (INT id : kBalanceGroup) ShowDlgItem(m_hDlg, id);
    m_bBalanceShown = true;
    m_bHueShown = false;
    m_nBalanceIndex = -1;
    m_nLastBalance = -1;
  } else {
    for (INT id : kHueHides) HideDlgItem(m_hDlg, id);
    for (INT id : kHueGroup) ShowDlgItem(m_hDlg, id);
    m_bBalanceShown = false;
    m_bHueShown = true;
  }
  InvalidateRect(m_hDlg, &m_rcBalance, TRUE);
  InvalidateRect(m_hDlg, &m_rcHue, TRUE);
}

void CCOLORADVDLG2::OnCommand(WPARAM wParam, LPARAM) {
  const INT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  switch (id) {
    case kBalancePage:
    case kHuePage: {
      const WORD wPage = id == kBalancePage ? kPageBalance : kPageHue;
      if (wPage != m_wPage) {
        m_bPageChanged = true;
        m_wPage = wPage;
        // m_wPage already holds the new page, so 0 is passed to force the switch.
        ShowPage(0);
        RepaintPreview();
      }
      return;
    }
    case kListChoice:
      if (code == CBN_SELCHANGE) SwitchList();
      return;
    case kHueList:
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) OnHueListChange();
      return;
    case IDOK:
      // Set before the dialog ends, since OnDestroy and DoModal both decide by it whether the
      // edits are kept.
      m_dwResult = 1;
      EndDialog(m_hDlg, IDOK);
      return;
    case IDCANCEL:
      m_dwResult = 0;
      EndDialog(m_hDlg, 0);
      return;
    case kReset:
      if (m_wPage == kPageHue) {
        ResetHuePage();
        ResetToneSliders();
      } else {
        ResetBalancePage();
      }
      ReportToPanel();
      return;
    default:
      break;
  }
  if (code != EN_CHANGE || !m_bInitialised) return;
  // Writing text into an edit field raises EN_CHANGE just as typing does. While the dialog itself
  // writes, or a slider of the same group moves, the text is therefore not parsed back into the
  // values; only the panel is told.
  bool bBusy = m_bWriting;
  switch (id) {
    case kHueEdit:
      bBusy = bBusy || m_bHueMoving;
      break;
    case kBrightnessEdit:
    case kContrastEdit:
    case kSaturationEdit:
      bBusy = bBusy || m_bToneMoving;
      break;
    case kRedEdit:
    case kGreenEdit:
    case kBlueEdit:
      bBusy = bBusy || m_bBalanceMoving;
      break;
    default:
      return;
  }
  if (bBusy) {
    ReportToPanel();
    return;
  }
  if (id == kHueEdit) {
    OnHueEdit();
  } else if (id == kRedEdit || id == kGreenEdit || id == kBlueEdit) {
    m_nBalanceIndex = id == kRedEdit ? 0 : (id == kGreenEdit ? 1 : 2);
    OnBalanceEdit(id);
  } else {
    OnToneEdit(id);
  }
}

// Replaces the entry for the current list by removing it and adding a new one after the cursor.
// The order can change: with ids 1, 2, 3 and entry 2 edited, removal leaves the cursor on 3 and
// the result is 1, 3, 2. Lookups go by id, so this does not matter to them.
void CCOLORADVDLG2::StoreEditedEntry() {
  const INT nId = m_nListIndex + 1;
  const bool bFound = m_list.Find(nId);
  if (bFound) m_list.RemoveCurrent();
  m_list.Add(nId, m_values, m_wPage, m_nSelectedHue, m_nSample, m_pfHuePoints);
}

void CCOLORADVDLG2::SwitchList() {
  const LRESULT sel = SendDlgItemMessageW(m_hDlg, kListChoice, CB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  const INT n = static_cast<INT>(SendDlgItemMessageW(m_hDlg, kListChoice, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
  if (n == m_nListIndex || n < 0 || n > 2) return;
  m_nNewListIndex = n;
  // Has to run while m_nListIndex still names the old list and before LoadEntry overwrites the
  // edited values. Going from index 0 to 2 stores id 1 here and then loads id 3.
  StoreEditedEntry();
  // Find leaves the cursor on the first entry when the id is missing, and that entry is then
  // applied in its place.
  if (m_list.Find(n + 1) || !m_list.IsEmpty()) {
    ColorAdjEntry e;
    if (m_list.GetCurrent(&e) && Main()) ColorListStore::ApplyEntry(e, Main());
  }
  const WORD wOldPage = m_wPage;
  LoadEntry(n);
  RefreshControls();
  InvalidateHueArea();
  // LoadEntry may have changed m_wPage; passing the old page lets ShowPage switch the controls
  // only if the two differ.
  ShowPage(wOldPage);
  m_nListIndex = n;
  RepaintPreview();
  ReportToPanel();
}

// Brings an entry into the dialog's members, falling back to the first entry when the id is
// missing. On an empty list nothing changes.
void CCOLORADVDLG2::LoadEntry(INT nIndex) {
  m_list.Find(nIndex + 1);
  ColorAdjEntry e;
  if (!m_list.GetCurrent(&e)) return;
  // The valid hues are -1 for none and 0 to 6 for the seven items of the hue box; anything else in
  // a stored entry becomes 0.
  m_nSelectedHue = (e.nHue < -1 || e.nHue > 6) ? 0 : e.nHue;
  m_wPage = static_cast<WORD>(e.nMode == kPageBalance ? kPageBalance : kPageHue);
  m_nSample = e.nSample;
  std::memcpy(m_pfHuePoints, e.fHuePoints, sizeof(e.fHuePoints));
  m_values = e.values;
  if (PDMAIN* pMain = Main()) pMain->ColorAdj.dwMode = (pMain->ColorAdj.dwMode & ~0x3u) | (static_cast<DWORD>(e.nMode) & 3u);
}

// The edits reach the job and the stored list only here, and only after OK. The clean-up below
// runs in either case, while the window and its children still exist.
void CCOLORADVDLG2::OnDestroy() {
  if (m_dwResult == 1) {
    if (PDMAIN* pMain = Main()) {
      // Packs the page into bits 0 and 1 and the hue into bits 2 to 4: page value 3 with hue 4
      // gives 3 | 16 = 19. A hue of -1 is stored as 7.
      pMain->ColorAdj.dwMode = (pMain->ColorAdj.dwMode & ~0x1Fu) | (m_wPage & 3u) |
                               ((static_cast<DWORD>(m_nSelectedHue) & 7u) << 2);
      pMain->ColorAdj.nSample = m_nSample;
      pMain->ColorAdj.nCustomId = m_nListIndex + 1;
      static_assert(sizeof(ColorAdjValues) == 52);
      // Copies the whole block starting at nHue, so the job's fields from there on must keep the
      // layout of ColorAdjValues; the assertion checks only its size.
      std::memcpy(&pMain->ColorAdj.nHue, &m_values, sizeof(ColorAdjValues));
    }
    m_list.SetMode(m_wPage);
    StoreEditedEntry();
    if (!ColorListStore::Save(GetPrinterData(), m_list)) {
      // The job still carries the values; only the stored list is old.
      m_bSaveFailed = true;
      DebugPrint("CCOLORADVDLG2::OnDestroy: the colour list could not be saved\n");
    }
  }
  if (m_bHotKey) {
    UnregisterHotKey(m_hDlg, m_nHotKeyId);
    m_bHotKey = false;
  }
  if (m_hSampleButton) {
    const LONG_PTR old = GetWindowLongPtrW(m_hSampleButton, GWLP_USERDATA);
    // The old procedure goes back before the user data is cleared, because SampleButtonProc needs
    // that value to pass messages on.
    if (old) SetWindowLongPtrW(m_hSampleButton, GWLP_WNDPROC, old);
    SetWindowLongPtrW(m_hSampleButton, GWLP_USERDATA, 0);
    RemovePropW(m_hSampleButton, u"ZvClickSwitch");
    m_hSampleButton = nullptr;
  }
  // The dialog may end in the middle of a drag; neither the mouse capture nor a confined cursor
  // may outlast it.
  ReleaseCapture();
  ClipCursor(nullptr);
}

void CCOLORADVDLG2::OnHotKey() {
  HWND hReset = GetDlgItem(m_hDlg, kReset);
  // The hot key does not pass through the button, so the button's state is checked here; a
  // disabled or hidden reset button also disables the key.
  if (!hReset || !IsWindowEnabled(hReset) || !IsWindowVisible(hReset)) return;
  if (m_wPage == kPageBalance) {
    // Ends a balance drag first, so that the reset below does not run with the moving flags still
    // set.
    m_bDragging = false;
    m_bBalanceMoving = false;
    m_nLastBalance = m_nBalanceIndex;
    m_nBalanceIndex = -1;
  }
  SendMessageW(m_hDlg, WM_COMMAND, MAKEWPARAM(kReset, BN_CLICKED), reinterpret_cast<LPARAM>(hReset));
}

LRESULT CCOLORADVDLG2::SampleButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  auto* self = reinterpret_cast<CCOLORADVDLG2*>(GetWindowLongPtrW(GetParent(hWnd), GWLP_USERDATA));
  switch (uMsg) {
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    case WM_HELP:
      // Asking for help on the picture must not also change it: clearing the property makes the
      // next button release skip CycleSample, and that release sets it again.
      SetPropW(hWnd, u"ZvClickSwitch", nullptr);
      break;
    case WM_LBUTTONUP:
      if (GetPropW(hWnd, u"ZvClickSwitch") && self) self->CycleSample();
      SetPropW(hWnd, u"ZvClickSwitch", reinterpret_cast<HANDLE>(1));
      break;
    default:
      break;
  }
  return old ? CallWindowProcW(old, hWnd, uMsg, wParam, lParam) : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void CCOLORADVDLG2::CycleSample() {
  // Steps 0, 1, 2 and back to 0; a sample outside that range is left alone.
  if (m_nSample >= 0 && m_nSample <= 2) m_nSample = (m_nSample + 1) % 3;
  RepaintPreview();
}

void CCOLORADVDLG2::ReportToPanel() {
  if (!m_pPanel) return;
  if (auto* pList = m_pPanel->GetSettingsList()) pList->UpdateProfile(0, nullptr);
}

void CCOLORADVDLG2::RepaintPreview() {
  // The background is not erased, which limits flicker, and UpdateWindow paints at once instead of
  // waiting for the message queue to empty.
  InvalidateRect(m_hDlg, &m_rcPreview, FALSE);
  UpdateWindow(m_hDlg);
}

bool CCOLORADVDLG2::NewEngine() const { return ModelHeaderWords(m_pModelHeader).HasNewColourEngine(); }
