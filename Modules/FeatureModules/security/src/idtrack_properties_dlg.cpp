// The ID-tracking properties dialog (security_dialogs.h).
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui_manager_api.h"
#include "platform/commctrl_imagelist.h"
#include "platform/commctrl_listview.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_rect.h"
#include "security/security_dialogs.h"
#include "security_dialog_support.h"

namespace {

// Lets the user edit one ID-tracking definition in a modal dialog. The constructor chooses the
// working object m_pCurrent, either a copy of the caller's definition or, in mode 0, a new one;
// the handlers write to it at once and the preview is painted from it. DialogProc hands the
// messages on and, at the start, has OnInitDialog build the list before InitControls fills the
// other controls. The list shows m_rows, which mirror slots 5 to 7 of the definition, so both must
// be changed together. CloseDialog settles what the caller ends up with.
constexpr UINT kStrCaptionAdd = 8250;
constexpr UINT kStrCaptionEdit = 8251;
constexpr UINT kStrTitle = 8200;
constexpr UINT kStrNameMessage = 8229;
constexpr UINT kStrEnterText = 8206;
constexpr UINT kStrJobName = 8274;
constexpr UINT kStrColumnItem = 8254;
constexpr UINT kStrColumnValue = 8255;
constexpr UINT kRowLabels[3] = {8279, 8274, 8276};
// Rows 0-2: the definition's item slots and the kinds they embed.
constexpr INT kRowSlot[3] = {5, 6, 7};
constexpr DWORD kRowKind[3] = {kSPKGSourceText, kSPKGSourceJobName, kSPKGSourceIPAddress};
constexpr size_t kShownChars = 40;
// A length without the terminator: 39 characters and a zero fill the 40 places that kShownChars
// counts.
constexpr size_t kTextChars = 39;

bool Bit(DWORD dw, int n) { return (dw >> n) & 1u; }
// Compares whole values, so a language id with sublanguage bits, such as 0x0401, gives false.
bool RightToLeftLanguage(WORD w) { return w == 1 || w == 13 || w == 41; }

// The size includes the terminator and must be at least 1, since the closing zero is written in
// every case. A longer text is cut, and a null source gives an empty text.
void CopyText(WCHAR* pszDst, size_t cchDst, const WCHAR* pszSrc) {
  size_t i = 0;
  for (; pszSrc && i + 1 < cchDst && pszSrc[i]; ++i) pszDst[i] = pszSrc[i];
  pszDst[i] = 0;
}

// A null or empty text counts as blank; a tab does not.
bool BlankOnly(const WCHAR* psz) {
  for (; psz && *psz; ++psz)
    if (*psz != u' ') return false;
  return true;
}

}  // namespace

CSecurityIDTrackPropertiesDlg::CSecurityIDTrackPropertiesDlg(CApiPrinterData* pPrinterData,
                                                             CApiCtrlSetCollection* pHost, HWND hParent,
                                                             HINSTANCE hModule, INT nMode, CApiUIManager* pUIManager,
                                                             DEVMODEW* pDevMode, PDMAIN* pMain,
                                                             CSPKGSettings** ppSettings)
    : BaseDlg(BaseDlgVariant::kSecurity),
      m_hParent(hParent),
      m_pPrinterData(pPrinterData),
      m_pHost(pHost),
      m_pUIManager(pUIManager),
      m_pDevMode(pDevMode),
      m_pMain(pMain),
      m_ppSettings(ppSettings),
      m_backup(kSPKGKindIDTracking),
      m_edit(kSPKGKindIDTracking),
      m_hModule(hModule),
      m_nMode(nMode) {
  m_pSetup = pPrinterData ? pPrinterData->GetPrinterSetup() : nullptr;
  // The caller's definition is copied twice: m_edit takes the changes and m_backup keeps the state
  // to restore on cancel.
  if (ppSettings && *ppSettings) {
    m_pCallerSettings = *ppSettings;
    m_edit = *m_pCallerSettings;
    m_backup = *m_pCallerSettings;
    m_pSavedReference = *ppSettings;
    m_pCurrent = &m_edit;
  }
  // In mode 0 the new definition replaces m_edit as the working object, even if the caller passed
  // settings.
  if (nMode == 0) {
    m_pNew = new CSPKGSettings(pPrinterData, kSPKGKindIDTracking);
    m_pNew->SetIDTrackingDefaults();
    m_pCurrent = m_pNew;
  }
}

CSecurityIDTrackPropertiesDlg::~CSecurityIDTrackPropertiesDlg() {
  // A new definition that was not handed over is ours.
  if (m_pNew && (!m_ppSettings || *m_ppSettings != m_pNew)) delete m_pNew;
  // A list window that is already gone is not asked for its images.
  if (m_hList && IsWindow(m_hList))
    if (auto h = reinterpret_cast<HIMAGELIST>(SendMessageW(m_hList, LVM_GETIMAGELIST, LVSIL_STATE, 0)))
      ImageList_Destroy(h);
}

// The item data of the colour box is an index into m_colors, not a colour. An index out of range
// gets the first picture.
UINT CSecurityIDTrackPropertiesDlg::ColorPicture(LRESULT nItemData) {
  static constexpr UINT kPictures[] = {2504, 2505, 2506, 2705};
  return nItemData >= 0 && nItemData < 4 ? kPictures[nItemData] : 2504;
}

// Fine and Fast take pictures of their own here: the ids the dialog's
// lists would share (2755, 2756) are the page's toolbar strips.
UINT CSecurityIDTrackPropertiesDlg::DotSizePicture(DWORD dwValue) { return dwValue == 1 ? 2715 : 2757; }

// Mode 0 shares its picture with values the list does not know.
UINT CSecurityIDTrackPropertiesDlg::ModePicture(DWORD dwValue) {
  if (dwValue == 1) return 2711;
  if (dwValue == 2) return 2712;
  if (dwValue == 3) return 2713;
  return 2714;
}

WORD CSecurityIDTrackPropertiesDlg::PrimaryLanguage() const { return secui::PrimaryUiLanguage(m_pPrinterData); }

// A built-in definition has its rows and name locked; the list handlers ask this before they
// change a row.
bool CSecurityIDTrackPropertiesDlg::IsPreset() { return m_pCurrent && m_pCurrent->GetIDTracking()->bBuiltIn; }

// Runs the dialog until CloseDialog ends it. A result of 1 stands for OK; both 0 for cancel and a
// negative value for a dialog that could not be opened give false.
bool CSecurityIDTrackPropertiesDlg::DoModal() {
  if (!m_pCurrent) return false;
  if (!Init(m_hParent, m_pMain, m_pHost)) return false;
  const UINT uTemplate = RightToLeftLanguage(PrimaryLanguage()) ? kTemplateRightToLeft : kTemplate;
  const LPARAM lParam = reinterpret_cast<LPARAM>(this);
  const INT_PTR n = secui::RunDialogTemplate(m_pUIManager && m_pUIManager->GetPlatform() == kUIPlatformAnsi, m_hModule,
                                              uTemplate, m_hParent, DialogProc, lParam);
  return n > 0;
}

INT_PTR CSecurityIDTrackPropertiesDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    // The object's address is stored before the controls are filled, because filling them sends
    // messages that come back through this procedure.
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, lParam);
    auto* p = reinterpret_cast<CSecurityIDTrackPropertiesDlg*>(lParam);
    if (!p) return FALSE;
    p->m_hDlg = hWnd;
    p->OnInitDialog();
    p->InitControls();
    return TRUE;
  }
  auto* p = reinterpret_cast<CSecurityIDTrackPropertiesDlg*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  // Messages that arrive before WM_INITDIALOG or after WM_DESTROY find no object and are left
  // unhandled.
  if (!p) return 0;
  switch (uMsg) {
    case WM_COMMAND:
      p->OnCommand(wParam);
      return TRUE;
    case WM_NOTIFY: {
      const LRESULT r = p->OnNotify(reinterpret_cast<const NMHDR*>(lParam));
      // A dialog procedure's own return value just says that the message was handled. The list
      // reads its answer, such as the refusal of a label edit, from DWLP_MSGRESULT.
      SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, r);
      return TRUE;
    }
    case WM_DRAWITEM:
      p->OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_PAINT:
      p->OnPaint();
      return TRUE;
    case WM_CLOSE:
      // Closing the window counts as a cancel.
      p->CloseDialog(false);
      return TRUE;
    case WM_HELP:
      return p->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpGroup) ? TRUE : FALSE;
    case WM_CONTEXTMENU:
      return p->OnContextHelp(wParam, kHelpGroup) ? TRUE : FALSE;
    case WM_DESTROY:
      // The object can end before the window handle does, so later messages must not reach it.
      SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

void CSecurityIDTrackPropertiesDlg::OnInitDialog() {
  static constexpr zv::ui::DlgControlString kTexts[] = {
      {kNameLabel, 8252}, {kItemsLabel, 8253}, {kNote, 8207}, {kDotSizeLabel, 8258}, {kColorLabel, 8259},
      {kModeLabel, 8260}, {kOk, 915},         {IDCANCEL, 916}};
  WCHAR wszCaption[260] = {};
  zv::ui::DlgCaptionString caption{static_cast<WORD>(m_nMode == 0 ? kStrCaptionAdd : kStrCaptionEdit), wszCaption,
                                   260};
  LoadDlgStrings(m_hDlg, kTexts, static_cast<INT>(sizeof kTexts / sizeof kTexts[0]), &caption, 1);
  // Limits typing in the name field; UpdateName checks the length again.
  SendDlgItemMessageW(m_hDlg, kName, EM_LIMITTEXT, kTextChars, 0);
  if (HFONT hFont = GetSmallFont())
    for (INT id : {kName, kDotSizeLabel, kColorLabel, kModeLabel, kDotSize, kColor, kMode})
      SendDlgItemMessageW(m_hDlg, id, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
  CHAR narrow[kResStringChars];
  LoadResString(kStrTitle, m_wszCaption, narrow);
  LoadResString(kStrNameMessage, m_wszNameMessage, narrow);
  // Comes before InitControls, because it is given m_pMain, whose colour fields ColorsAllowed
  // reads there.
  ForceMonochrome();
  m_hList = GetDlgItem(m_hDlg, kItems);
  // The dialog goes on without its list. m_rows then stays empty, and OnNotify ignores the list
  // while it does not hold three rows.
  if (!m_hList) return;
  if (HFONT hFont = GetSmallFont()) SendMessageW(m_hList, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
  SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  if (!CreateStateImages()) return;
  // Loaded before BuildItemList, which replaces this prompt when the definition already holds a
  // text of its own.
  LoadResString(kStrEnterText, m_wszUserText, narrow);
  for (int c = 0; c < 2; ++c) {
    LoadResString(c == 0 ? kStrColumnItem : kStrColumnValue, m_wszTitle, narrow);
    secui::InsertItemListColumn(m_hList, c, m_wszTitle);
  }
  BuildItemList();
  // The widths come last because they are measured on the rows and headers. With this value the
  // last column also takes the remaining width.
  for (int c = 0; c < 2; ++c) SendMessageW(m_hList, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), LVSCW_AUTOSIZE_USEHEADER);
}

void CSecurityIDTrackPropertiesDlg::ForceMonochrome() { secui::ApplyMonoLockdown(m_pPrinterData, m_pMain, m_pSetup); }

// Each test can withdraw the colours, and what passes them all is allowed. Without printer data
// the model is unknown and the answer is no.
bool CSecurityIDTrackPropertiesDlg::ColorsAllowed() {
  if (!m_pPrinterData) return false;
  const ModelHeader mh(m_pPrinterData->GetMDRecord(1, 0));
  if (!mh.IsColorDevice()) return false;
  // The low three bits of the colour mode are one number and are compared as such; flag bit 6 is a
  // separate reason to refuse.
  if (m_pMain && ((m_pMain->Color.wColorMode & 7u) == 2 || Bit(m_pMain->Color.wFlags, 6))) return false;
  // The administrator's flag holds as long as bColorLockReleased is zero. Without m_pMain this
  // test refuses nothing.
  if (m_pSetup && Bit(m_pSetup->sAdminFlags.dwFlags, 7) && m_pMain && m_pMain->bColorLockReleased == 0) return false;
  // Option bit 10 counts just for models that honour it.
  if (m_pSetup && mh.HonoursColourLockOption() && Bit(m_pSetup->dwOptionFlags, 10)) return false;
  return true;
}

// Reads bit 0 of the four bytes at offset 48 of the printer setup, so the answer depends on that
// structure's layout. Without a setup it is false.
bool CSecurityIDTrackPropertiesDlg::VerifyOffered() const {
  DWORD dw48 = 0;
  if (m_pSetup) std::memcpy(&dw48, reinterpret_cast<const BYTE*>(m_pSetup) + 48, sizeof dw48);
  return Bit(dw48, 0);
}

// Needs m_hList. The images have to be in place before SetRowState gives the rows their state
// numbers.
bool CSecurityIDTrackPropertiesDlg::CreateStateImages() {
  HIMAGELIST hList = secui::CreateItemStateImages(m_hModule, 4);
  if (!hList) return false;
  SendMessageW(m_hList, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(hList));
  return true;
}

void CSecurityIDTrackPropertiesDlg::BuildItemList() {
  // The rows must exist before the items do, as the list asks OnNotify for their texts.
  m_rows.assign(3, ItemRow{});
  IDTrackingDefinition* d = m_pCurrent->GetIDTracking();
  CHAR narrow[kResStringChars];
  for (INT r = 0; r < 3; ++r) {
    LoadResString(kRowLabels[r], m_rows[static_cast<size_t>(r)].wszLabel, narrow);
    const INT slot = kRowSlot[r];
    // Kinds are stored from index 0 and slots count from 1, so slot 5 is nItemKind[4]. Item texts
    // take the slot number as it is. A slot with another kind shows as unchecked.
    bool bChecked = d->nItemKind[slot - 1] == kRowKind[r];
    if (bChecked && r == 0) {
      // m_wszUserText keeps up to 259 characters, while the row takes the first 39.
      CopyText(m_wszUserText, 260, m_pCurrent->GetItemText(slot));
      CopyText(m_rows[0].wszValue, kShownChars, m_wszUserText);
    } else if (bChecked && r == 1) {
      CopyText(m_rows[1].wszValue, 260, m_pCurrent->GetItemText(slot));
    } else if (bChecked && r == 2) {
      // The address of now, not the one stored with the definition.
      WCHAR wszAddress[kSPKGIPAddressChars] = {};
      m_pCurrent->GetIPAddress(wszAddress);
      m_pCurrent->SetItemText(slot, wszAddress);
      CopyText(m_rows[2].wszValue, 260, wszAddress);
    }
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = r;
    // The list stores no text of its own but asks for it when it draws. A change in m_rows
    // therefore shows after a redraw.
    item.pszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMW value{};
    value.iSubItem = 1;
    value.pszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(m_hList, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&value));
    SetRowState(r, bChecked);
  }
}

// Picks one of four pictures: checked or not, and a disabled form of each for a built-in
// definition. The row's texts are redrawn along with it.
void CSecurityIDTrackPropertiesDlg::SetRowState(INT nRow, bool bChecked) {
  const bool bPreset = IsPreset();
  const INT n = bChecked ? (bPreset ? m_nCheckedDisabled : m_nChecked) : (bPreset ? m_nUncheckedDisabled : m_nUnchecked);
  LVITEMW item{};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(static_cast<UINT>(n));
  SendMessageW(m_hList, LVM_SETITEMSTATE, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&item));
  SendMessageW(m_hList, LVM_REDRAWITEMS, static_cast<WPARAM>(nRow), static_cast<LPARAM>(nRow));
}

void CSecurityIDTrackPropertiesDlg::InitControls() {
  GetDlgItemClientRect(m_hDlg, kPreview, &m_rcPreview);
  // Leaves a three pixel frame out of the area that RepaintPreview invalidates.
  InflateRect(&m_rcPreview, -3, -3);
  // With a built-in definition the name and the list are locked, while colour, mode and dot size
  // stay open to change.
  if (m_nMode == 1 && IsPreset()) {
    EnableWindow(GetDlgItem(m_hDlg, kItems), FALSE);
    EnableWindow(GetDlgItem(m_hDlg, kName), FALSE);
  }
  IDTrackingDefinition* d = m_pCurrent->GetIDTracking();
  WCHAR wszName[kSPKGTextChars] = {};
  // Slot 0 is the definition's name.
  CopyText(wszName, kSPKGTextChars, m_pCurrent->GetItemText(0));
  SetDlgItemTextW(m_hDlg, kName, wszName);
  CHAR narrow[kResStringChars];
  WCHAR wide[kResStringChars];
  // Colours.
  m_colors.clear();
  SendDlgItemMessageW(m_hDlg, kColor, CB_RESETCONTENT, 0, 0);
  struct {
    UINT uId;
    COLORREF cr;
  } const kColors[] = {{1870, 0x000000}, {1875, 0xFFFF00}, {1877, 0xFF00FF}};
  const bool bColors = ColorsAllowed();
  for (const auto& c : kColors) {
    // The first colour is offered in any case; the others need ColorsAllowed.
    if (c.uId != 1870 && !bColors) continue;
    ColorChoice choice{};
    choice.cr = c.cr;
    choice.uStringId = c.uId;
    LoadResString(c.uId, wide, narrow);
    CopyText(choice.wszName, kSPKGColourNameChars, wide);
    m_colors.push_back(choice);
    const LRESULT n = SendDlgItemMessageW(m_hDlg, kColor, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.wszName));
    // The item data leads back to m_colors; drawing and selection both rely on it.
    SendDlgItemMessageW(m_hDlg, kColor, CB_SETITEMDATA, static_cast<WPARAM>(n),
                        static_cast<LPARAM>(m_colors.size() - 1));
  }
  LRESULT nColor = 0;
  // The search stops at the end of the field, so a stored name that fills it without a terminator
  // is read correctly.
  const std::u16string stored(d->wszColorName, std::find(d->wszColorName, d->wszColorName + kSPKGColourNameChars, 0));
  // The stored name needs to be just the beginning of a listed one, so a name that was cut when
  // stored is still found: Yel would select Yellow. An empty or unknown name selects the first
  // entry and leaves the definition alone.
  for (size_t i = 0; i < m_colors.size(); ++i)
    if (!stored.empty() && std::u16string(m_colors[i].wszName).rfind(stored, 0) == 0) {
      nColor = static_cast<LRESULT>(i);
      break;
    }
  SendDlgItemMessageW(m_hDlg, kColor, CB_SETCURSEL, static_cast<WPARAM>(nColor), 0);
  // Modes.
  auto fill = [&](INT nCtrl, std::vector<ValueChoice>* pList, std::initializer_list<std::pair<UINT, DWORD>> entries,
                  DWORD dwCurrent) {
    pList->clear();
    SendDlgItemMessageW(m_hDlg, nCtrl, CB_RESETCONTENT, 0, 0);
    LRESULT nSel = 0;
    for (const auto& [uId, dwValue] : entries) {
      ValueChoice v{};
      LoadResString(uId, wide, narrow);
      CopyText(v.wszName, kSPKGColourNameChars, wide);
      v.dwValue = dwValue;
      pList->push_back(v);
      const LRESULT n = SendDlgItemMessageW(m_hDlg, nCtrl, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(v.wszName));
      // Here the item data is the value itself, unlike the index the colour box uses.
      SendDlgItemMessageW(m_hDlg, nCtrl, CB_SETITEMDATA, static_cast<WPARAM>(n), static_cast<LPARAM>(dwValue));
      // A value that is not in the list leaves the first entry selected.
      if (dwValue == dwCurrent) nSel = n;
    }
    SendDlgItemMessageW(m_hDlg, nCtrl, CB_SETCURSEL, static_cast<WPARAM>(nSel), 0);
  };
  const bool bVerify = VerifyOffered();
  // Mode 3 has no entry when verification is not offered. The definition is changed before the box
  // is filled, so both show mode 0.
  if (!bVerify && d->wMode == 3) d->wMode = 0;
  if (bVerify)
    fill(kMode, &m_modes, {{8313, 0}, {8310, 1}, {8311, 2}, {8312, 3}}, d->wMode);
  else
    fill(kMode, &m_modes, {{8313, 0}, {8310, 1}, {8311, 2}}, d->wMode);
  fill(kDotSize, &m_dotSizes, {{8292, 0}, {8294, 1}}, d->wDotSize);
  // Cleared last, since setting the name above already sends change messages to OnCommand.
  m_bInitialising = false;
}

// Invalidates the preview area alone, without erasing it, and paints at once so that the change
// shows before the next message. While a cancel is closing the dialog it does nothing.
void CSecurityIDTrackPropertiesDlg::RepaintPreview() {
  if (m_bClosing || !m_hDlg) return;
  InvalidateRect(m_hDlg, &m_rcPreview, FALSE);
  UpdateWindow(m_hDlg);
}

void CSecurityIDTrackPropertiesDlg::OnPaint() {
  PAINTSTRUCT ps{};
  BeginPaint(m_hDlg, &ps);
  {
    // The preview lives in a block of its own, so it is gone before EndPaint gives the device
    // context back.
    CIDTPreview preview(m_hDlg, m_pMain, m_pUIManager, m_pPrinterData, m_pDevMode, m_pCurrent, 1);
    preview.Draw(&ps, kPreview);
  }
  EndPaint(m_hDlg, &ps);
}

void CSecurityIDTrackPropertiesDlg::OnCommand(WPARAM wParam) {
  const INT nId = LOWORD(wParam);
  const UINT uCode = HIWORD(wParam);
  if (nId == IDCANCEL) return CloseDialog(false);
  if (nId == kOk) return CloseDialog(true);
  IDTrackingDefinition* d = m_pCurrent->GetIDTracking();
  if ((nId == kMode || nId == kDotSize || nId == kColor) && uCode == CBN_SELCHANGE) {
    const LRESULT n = SendDlgItemMessageW(m_hDlg, nId, CB_GETCURSEL, 0, 0);
    // A negative index means that nothing is selected.
    if (n < 0) return;
    const LRESULT data = SendDlgItemMessageW(m_hDlg, nId, CB_GETITEMDATA, static_cast<WPARAM>(n), 0);
    if (nId == kColor) {
      // The index is checked before use, and name, value and string id are then stored together so
      // that they describe one colour.
      if (data >= 0 && static_cast<size_t>(data) < m_colors.size()) {
        const ColorChoice& c = m_colors[static_cast<size_t>(data)];
        CopyText(d->wszColorName, kSPKGColourNameChars, c.wszName);
        d->crColor = c.cr;
        d->dwColorNameId = c.uStringId;
      }
    } else {
      const std::vector<ValueChoice>& list = nId == kMode ? m_modes : m_dotSizes;
      // Position and value must agree with the list kept beside the box; otherwise the definition
      // stays as it is, though the preview is still repainted.
      if (static_cast<size_t>(n) < list.size() && list[static_cast<size_t>(n)].dwValue == static_cast<DWORD>(data)) {
        if (nId == kMode)
          d->wMode = static_cast<WORD>(data);
        else
          d->wDotSize = static_cast<WORD>(data);
      }
    }
    RepaintPreview();
    SetChanged();
    return;
  }
  if (nId == kName && uCode == EN_CHANGE) UpdateName();
}

// Takes the typed name over into slot 0 with each change. A text of more than 39 characters is
// refused: the stored name returns and the caret goes back to the start of the selection.
void CSecurityIDTrackPropertiesDlg::UpdateName() {
  WCHAR text[81] = {};
  GetDlgItemTextW(m_hDlg, kName, text, 81);
  const size_t n = std::char_traits<char16_t>::length(text);
  if (n > kTextChars) {
    MessageBeep(0);
    DWORD dwStart = 0;
    SendDlgItemMessageW(m_hDlg, kName, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
    // Setting the text sends EN_CHANGE, so this method runs again inside the call, before the
    // caret is placed.
    SetDlgItemTextW(m_hDlg, kName, m_pCurrent->GetItemText(0));
    SendDlgItemMessageW(m_hDlg, kName, EM_SETSEL, dwStart, dwStart);
  } else if (std::u16string(text) != std::u16string(m_pCurrent->GetItemText(0))) {
    m_pCurrent->SetItemText(0, text);
  }
  RepaintPreview();
  SetChanged();
}

LRESULT CSecurityIDTrackPropertiesDlg::OnNotify(const NMHDR* pHdr) {
  // The handlers below index m_rows by row number, so they need all three rows.
  if (!pHdr || pHdr->idFrom != static_cast<UINT_PTR>(kItems) || m_rows.size() != 3) return 0;
  if (pHdr->code == LVN_GETDISPINFOW) {
    auto* p = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(pHdr));
    const INT r = p->item.iItem;
    if (r < 0 || r > 2 || !(p->item.mask & LVIF_TEXT) || !p->item.pszText || p->item.cchTextMax <= 0) return 0;
    const ItemRow& row = m_rows[static_cast<size_t>(r)];
    // The smaller of the two sizes holds, so the list's buffer is not overrun. Columns other than
    // 0 get the value.
    CopyText(p->item.pszText, std::min<size_t>(kShownChars + 1, static_cast<size_t>(p->item.cchTextMax)),
             p->item.iSubItem == 0 ? row.wszLabel : row.wszValue);
    return 0;
  }
  if (pHdr->code == NM_CLICK) {
    LVHITTESTINFO hit{};
    const DWORD pos = GetMessagePos();
    // Screen coordinates can be negative on a monitor left of or above the main one. The cast to
    // SHORT keeps the sign: 0xFFF6 is -10, not 65526.
    hit.pt = POINT{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
    ScreenToClient(m_hList, &hit.pt);
    SendMessageW(m_hList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // A click on the text selects the row; just the check picture toggles it.
    if ((hit.flags & LVHT_ONITEMSTATEICON) && hit.iItem >= 0 && hit.iItem < 3 && !IsPreset()) OnRowClick(hit.iItem);
    return 0;
  }
  if (pHdr->code == LVN_BEGINLABELEDITW) {
    const auto* p = reinterpret_cast<const NMLVDISPINFOW*>(pHdr);
    // TRUE refuses the edit. Row 0 is the one row whose text the user writes.
    if (p->item.iItem != 0 || IsPreset()) return TRUE;
    m_hEdit = reinterpret_cast<HWND>(SendMessageW(m_hList, LVM_GETEDITCONTROL, 0, 0));
    if (m_hEdit) {
      // The list would offer the label of column 0 for editing, so the field is given the user's
      // text instead.
      SetWindowTextW(m_hEdit, m_wszUserText);
      SendMessageW(m_hEdit, EM_LIMITTEXT, kTextChars, 0);
    }
    return FALSE;
  }
  if (pHdr->code == LVN_ENDLABELEDITW) {
    const auto* p = reinterpret_cast<const NMLVDISPINFOW*>(pHdr);
    if (p->item.iItem != 0 || IsPreset()) return FALSE;
    // Esc ends the edit without a text: the row and slot 5 keep the text
    // they had, so both still agree.
    if (p->item.pszText) {
      WCHAR text[261] = {};
      CopyText(text, 261, p->item.pszText);
      CopyText(m_wszUserText, 260, text);
    }
    // Row, slot and kind are set together. Ending the edit also checks the row, whatever its state
    // was before.
    CopyText(m_rows[0].wszValue, kTextChars + 1, m_wszUserText);
    m_pCurrent->SetItemText(kRowSlot[0], m_rows[0].wszValue);
    m_pCurrent->GetIDTracking()->nItemKind[kRowSlot[0] - 1] = kRowKind[0];
    SetRowState(0, true);
    SetChanged();
    m_hEdit = nullptr;
    return FALSE;  // column 0 keeps its label
  }
  return 0;
}

// Reads the state from the definition rather than from the picture, then turns it round. The
// caller has already ruled out built-in definitions.
void CSecurityIDTrackPropertiesDlg::OnRowClick(INT r) {
  IDTrackingDefinition* d = m_pCurrent->GetIDTracking();
  const INT slot = kRowSlot[r];
  const bool bChecked = d->nItemKind[slot - 1] == kRowKind[r];
  ItemRow& row = m_rows[static_cast<size_t>(r)];
  CHAR narrow[kResStringChars];
  if (bChecked) {
    // Unchecking empties the row, the slot's text and its kind. For row 0 the prompt comes back,
    // so the next check does not start with the old text.
    row.wszValue[0] = 0;
    m_pCurrent->SetItemText(slot, u"");
    d->nItemKind[slot - 1] = kSPKGSourceNone;
    if (r == 0) LoadResString(kStrEnterText, m_wszUserText, narrow);
  } else {
    if (r == 0) {
      CopyText(row.wszValue, kTextChars + 1, m_wszUserText);
      m_pCurrent->SetItemText(slot, row.wszValue);
    } else if (r == 1) {
      // The job name row holds a fixed text from the resources, not the name of an actual job.
      LoadResString(kStrJobName, row.wszValue, narrow);
      m_pCurrent->SetItemText(slot, row.wszValue);
    } else {
      WCHAR wszAddress[kSPKGIPAddressChars] = {};
      // The address is fetched at the moment of the click.
      m_pCurrent->GetIPAddress(wszAddress);
      CopyText(row.wszValue, 260, wszAddress);
      m_pCurrent->SetItemText(slot, wszAddress);
    }
    d->nItemKind[slot - 1] = kRowKind[r];
  }
  SetRowState(r, !bChecked);
  SetChanged();
  // Comes last, because opening the edit field sends LVN_BEGINLABELEDITW back to OnNotify, by
  // which time the row must be complete.
  if (!bChecked && r == 0) SendMessageW(m_hList, LVM_EDITLABELW, 0, 0);
}

void CSecurityIDTrackPropertiesDlg::OnDrawItem(const DRAWITEMSTRUCT* p) {
  // An empty box reports item -1 and has nothing to draw.
  if (!p || p->itemID == static_cast<UINT>(-1)) return;
  const INT nCtrl = static_cast<INT>(p->CtlID);
  if (nCtrl != kColor && nCtrl != kMode && nCtrl != kDotSize) return;
  if (!(p->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  HDC hdc = p->hDC;
  const HGDIOBJ hOldFont = secui::BeginListItem(p);
  WCHAR text[kResStringChars] = {};
  SendMessageW(p->hwndItem, CB_GETLBTEXT, p->itemID, reinterpret_cast<LPARAM>(text));
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  // With a base unit 8 pixels wide b is 3: the picture takes 3 to 19 and the text starts at 22.
  // From right to left the text starts at 97 and the picture at 155.
  const INT b = LOWORD(GetDialogBaseUnits()) / 4 + 1;
  const INT y = (p->rcItem.top + p->rcItem.bottom - tm.tmHeight) / 2;
  const bool bRtl = RightToLeftLanguage(PrimaryLanguage());
  const INT x = bRtl ? 27 * b + 16 : 2 * b + 16;
  // The opaque output fills the whole row, so the picture has to be drawn after it.
  ExtTextOutW(hdc, x, y, ETO_CLIPPED | ETO_OPAQUE, &p->rcItem, text,
              static_cast<UINT>(std::char_traits<char16_t>::length(text)), nullptr);
  const LRESULT data = static_cast<LRESULT>(p->itemData);
  const UINT uPicture = nCtrl == kColor ? ColorPicture(data)
                        : nCtrl == kDotSize ? DotSizePicture(static_cast<DWORD>(data))
                                            : ModePicture(static_cast<DWORD>(data));
  if (HBITMAP hPicture = secui::LoadModuleBitmap(m_hModule, uPicture)) {
    HDC hMem = CreateCompatibleDC(hdc);
    if (hMem) {
      HGDIOBJ hOld = SelectObject(hMem, hPicture);
      BitBlt(hdc, bRtl ? 155 : b, p->rcItem.top + 1, 16, 16, hMem, 0, 0, SRCCOPY);
      // The bitmap must leave the memory context before it can be deleted.
      SelectObject(hMem, hOld);
      DeleteDC(hMem);
    }
    DeleteObject(hPicture);
  }
  secui::EndListItem(p, hOldFont);
}

void CSecurityIDTrackPropertiesDlg::CloseDialog(bool bAccept) {
  // The dialog is ended once; a further close message after that has no effect.
  if (m_bEnded) return;
  if (bAccept) {
    // A blank name keeps the dialog open. Nothing has been handed over yet, so the user can go on
    // editing.
    if (BlankOnly(m_pCurrent->GetItemText(0))) {
      MessageBoxW(m_hDlg, m_wszNameMessage, m_wszCaption, MB_OK | MB_ICONWARNING);
      return;
    }
    // In mode 0 the caller receives the new object itself and with it the ownership. In other
    // modes the edited values are copied into the caller's object, whose address stays the same.
    if (m_nMode == 0) {
      if (m_ppSettings) *m_ppSettings = m_pNew;
    } else if (m_pCallerSettings) {
      *m_pCallerSettings = m_edit;
    }
    // The registry is marked just for an accepted change, not for an OK without one.
    if (m_bChanged && m_pPrinterData) {
      const DWORD dwOne = 1;
      m_pPrinterData->SetUserReg("Zv_IsPluginChanged", &dwOne, REG_DWORD, sizeof dwOne);
    }
    m_bEnded = true;
    EndDialog(m_hDlg, 1);
    return;
  }
  // Stops further repaints of the preview while the dialog goes down.
  m_bClosing = true;
  // A cancel puts back the pointer or the contents the caller had at the start. A new definition
  // is then no longer the caller's, and the destructor deletes it.
  if (m_nMode == 0) {
    if (m_ppSettings) *m_ppSettings = m_pSavedReference;
  } else if (m_pCallerSettings) {
    *m_pCallerSettings = m_backup;
  }
  m_bEnded = true;
  EndDialog(m_hDlg, 0);
}
