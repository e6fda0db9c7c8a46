// The halftone dialog: the screens of the four channels (frequency, angle,
// spot shape), the frequency unit with its minimum, typed values and spin
// steps, and the halftone fields of pdMain written on OK.
#include "uifeat/halftone_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "colour/dialog_kit.h"
#include "colour/dialog_lists.h"
#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "platform/commctrl_updown.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/msgbox.h"
#include "platform/winuser_dialog.h"

using namespace zv::uifeat::halftone;

namespace zv::uifeat::halftone {

// Edits the frequency, angle and spot shape of four halftone channels in member arrays and copies
// them to the print data when the dialog is destroyed after OK. OnInitDialog loads the arrays from
// PDMAIN. Typed text passes CheckNumberText on its way into them, and spin steps pass SpinStep.
// The text check gives 1 for a number, 2 for text that is empty or just begun, and 0 for text to
// refuse. m_wChannel picks the array slot that the controls show, so it must be set before values
// are shown. Until m_bReady is set, only OK and Cancel have effect.
INT CheckNumberText(const char16_t* pszText, bool bAngle) {
  if (!pszText || !pszText[0]) return 2;
  const char16_t* p = pszText;
  if (bAngle && *p == u'-') ++p;
  if (!*p) return bAngle ? 2 : 0;  // a lone minus sign
  if (p[0] == u'.' && !p[1] && p == pszText) return 2;
  INT points = 0, digits = 0;
  for (; *p; ++p) {
    if (*p == u'.') {
      if (++points > 1) return 0;
    } else if (*p >= u'0' && *p <= u'9') {
      ++digits;
    } else {
      return 0;
    }
  }
  return digits > 0 ? 1 : 0;
}

float SpinStep(float value, INT d) {
  value += static_cast<float>(d) / 10.0f;
  if (d != 1 && d != -1) {
    INT n = static_cast<INT>(value * 10.0f);
    const INT t = n % 10;
    // The remainder takes the sign of n, so negative angles need the test against -5 as well: -0.5
    // gives n = -5 and is already on the grid.
    const bool bOff = (d == 5 || d == -5) ? (t != 0 && t != 5 && t != -5) : t != 0;
    if (bOff) n = static_cast<INT>(std::lround(static_cast<double>(n) / 10.0)) * 10;
    value = static_cast<float>(n) / 10.0f;
  }
  return value;
}

}  // namespace zv::uifeat::halftone

namespace {

// Primary language numbers, compared with the low byte of GetLanguage() to pick the layout changes
// in OnInitDialog.
constexpr WORD kLangGerman = 7, kLangPortuguese = 22, kLangRussian = 25, kLangVietnamese = 42;
// The string and data arrays are read in parallel: entry i of one names the list item that carries
// entry i of the other. The data values serve as channel index, unit and shape code, so a
// reordered pair must stay matched.
constexpr UINT kChannelStrings[] = {563, 556, 1877, 1873};
constexpr WORD kChannelData[] = {0, 1, 2, 3};
constexpr UINT kUnitStrings[] = {832, 831};
constexpr WORD kUnitData[] = {0, 1};
constexpr UINT kShapeStrings[] = {821, 820, 822};
constexpr WORD kShapeData[] = {0, 1, 2};
// The controls that EnableScreenControls switches together. kUseDefault is left out on purpose of
// use: it has to stay clickable to bring the others back.
constexpr INT kScreenControls[] = {kHeading,    kChannelLabel, kChannelList,  kFrequencyLabel, kFrequencyEdit,
                                   kUnitList,   kAngleLabel,   kAngleEdit,    kDegreesLabel,   kShapeLabel,
                                   kShapeList,  kAccurate,     kSameShape,    kFrequencySpin,  kAngleSpin};

// The loop stops one short of cch to leave room for the terminator, so cch must be at least 1. A
// failed conversion gives an empty string.
void FormatTenths(float value, char16_t* pszOut, size_t cch) {
  char buf[32] = {};
  const int n = std::snprintf(buf, sizeof(buf), "%.1f", static_cast<double>(value));
  size_t i = 0;
  for (; n > 0 && buf[i] && i + 1 < cch; ++i) pszOut[i] = static_cast<char16_t>(buf[i]);
  pszOut[i] = 0;
}

// Characters outside ASCII become '?', where atof stops reading. Null or empty text gives 0, so
// callers use CheckNumberText to tell that from a typed zero.
float NumberOf(const char16_t* pszText) {
  std::string narrow;
  for (const char16_t* p = pszText; p && *p && narrow.size() < 16; ++p)
    narrow.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
  return static_cast<float>(std::atof(narrow.c_str()));
}

}  // namespace

HalfToneDlg::HalfToneDlg() = default;
HalfToneDlg::~HalfToneDlg() = default;

INT_PTR HalfToneDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel) {
  Init(hParent, pMain, pCollection);
  m_pPanel = pPanel;
  return zv::uifeat::RunModalDialog(*this, hParent, GetTemplateId(), &DlgProc);
}

UINT HalfToneDlg::GetTemplateId() { return IsRightToLeft() ? kTemplateRtl : kTemplate; }

INT_PTR HalfToneDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // No object means the message came before the dialog was tied to one, and it is left to default
  // handling.
  auto* self = zv::uifeat::layoutdlg::DialogOf<HalfToneDlg>(hDlg, uMsg, lParam);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      return self->OnInitDialog(hDlg);
    case WM_COMMAND:
      self->OnCommand(wParam);
      return TRUE;
    case WM_NOTIFY:
      // A step the dialog took is refused to the spin control: the dialog
      // has set its position already.
      if (self->OnNotify(reinterpret_cast<const NMHDR*>(lParam))) SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 1);
      return TRUE;
    case WM_DESTROY:
      self->OnDestroy();
      return TRUE;
    default:
      return zv::uifeat::HandleHelpMessage(*self, uMsg, wParam, lParam, kHelpContext) ? TRUE : FALSE;
  }
}

void HalfToneDlg::RefreshPanel() { zv::uifeat::RefreshPanelProfile(m_pPanel); }

void HalfToneDlg::FillList(INT nId, const UINT* pStrings, const WORD* pData, INT nCount) {
  zv::uifeat::FillList(*this, GetDlgItem(m_hDlg, nId), pStrings, pData, nCount);
}

WORD HalfToneDlg::SelectValue(INT nId, WORD wValue) { return zv::uifeat::SelectListValue(GetDlgItem(m_hDlg, nId), wValue); }

// Callers treat a negative result as no selection and leave their stored value alone.
INT HalfToneDlg::SelectedData(INT nId) const { return zv::uifeat::SelectedListData(GetDlgItem(m_hDlg, nId)); }

// Shows a value in both the edit and its spin control, whose position counts tenths: 53.0 is
// position 530. Once m_bReady is set, changing the text makes the edit send EN_CHANGE, which
// reenters TakeEditValue and stores the shown number for the current channel. A null pszLastValid
// keeps the earlier fallback text.
void HalfToneDlg::ShowValue(INT nEdit, INT nSpin, float value, char16_t* pszLastValid, size_t cchLastValid) {
  char16_t text[16] = {};
  FormatTenths(value, text, std::size(text));
  SetDlgItemTextW(m_hDlg, nEdit, text);
  if (pszLastValid) zv::ui::StrCopyW(pszLastValid, cchLastValid, text);
  SendDlgItemMessageW(m_hDlg, nSpin, UDM_SETPOS32, 0, static_cast<LPARAM>(std::lround(value * 10.0f)));
}

BOOL HalfToneDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {
      {1, 915},      {2, 916},      {kUseDefault, 812}, {kChannelLabel, 813}, {kFrequencyLabel, 814},
      {kRangeLabel, 129}, {kAngleLabel, 815}, {kDegreesLabel, 830}, {kShapeLabel, 816}, {kAccurate, 817},
      {kSameShape, 818},
  };
  zv::ui::DlgCaptionString captions[] = {{811, m_szCaption, kResStringChars}};
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
  PDMAIN* m = Main();
  // Without a model header or print data the dialog still appears, but m_bReady stays false, so
  // the controls do nothing and OnDestroy writes nothing.
  if (!m_pModelHeader || !m) {
    ShowWindow(hDlg, SW_SHOW);
    return TRUE;
  }
  SetWindowTextW(hDlg, m_szCaption);

  const ModelHeader header(m_pModelHeader);
  const WORD wMode = static_cast<WORD>(m->Color.wColorMode & 7u);
  const bool bNoColour = header.Has(model_header::kColourLockOption) && m_pSetup &&
                         (m_pSetup->dwOptionFlags & (1u << 10));
  // Colour counts only on a colour device that is not locked to monochrome, in a mode other than
  // 2, and not in mode 3 with flag 0x40. The result decides whether channels can be chosen
  // separately.
  m_bColourPrinting = ModelHeaderWords(m_pModelHeader).IsColorDevice() && !bNoColour && wMode != 2 &&
                      !(wMode == 3 && (m->Color.wFlags & 0x40u));

  FillList(kChannelList, kChannelStrings, kChannelData, 4);
  m_wChannel = SelectValue(kChannelList, kChannelData[0]);
  // The channel indexes the four-element arrays from here on, so an unexpected list result falls
  // back to the first.
  if (m_wChannel > 3) m_wChannel = 0;

  const DWORD flags = m->dwHalftoneFlags;
  for (INT i = 0; i < 4; ++i) m_frequencies[i] = static_cast<float>(m->HalftoneScreens[i].wFrequency) / 10.0f;
  // The unit has to be settled before ApplyMinimumFrequency, which derives the lower limit from
  // it.
  m_wUnit = (flags & kFrequencyPerInch) ? 1 : 0;
  FillList(kUnitList, kUnitStrings, kUnitData, 2);
  m_wUnit = SelectValue(kUnitList, m_wUnit) == 1 ? 1 : 0;
  // Five characters hold a frequency such as 999.9; the angle edit below gets six, for -180.0.
  SendDlgItemMessageW(hDlg, kFrequencyEdit, EM_LIMITTEXT, 5, 0);
  ShowWindow(GetDlgItem(hDlg, kFrequencySpin), SW_SHOW);
  SendDlgItemMessageW(hDlg, kFrequencySpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, kFrequencyEdit)),
                      0);
  ApplyMinimumFrequency();

  for (INT i = 0; i < 4; ++i) {
    m_angles[i] = static_cast<float>(m->HalftoneScreens[i].wAngle) / 10.0f;
    // Stored angles run around the full circle, while the dialog shows them on both sides of zero:
    // a stored 3450 is 345.0 and is shown as -15.0. OnDestroy adds the 360 back.
    if (m_angles[i] > kMaxAngle) m_angles[i] -= 360.0f;
  }
  SendDlgItemMessageW(hDlg, kAngleEdit, EM_LIMITTEXT, 6, 0);
  ShowWindow(GetDlgItem(hDlg, kAngleSpin), SW_SHOW);
  SendDlgItemMessageW(hDlg, kAngleSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, kAngleEdit)), 0);
  SendDlgItemMessageW(hDlg, kAngleSpin, UDM_SETRANGE32, static_cast<WPARAM>(-1800), 1800);
  ShowValue(kAngleEdit, kAngleSpin, m_angles[m_wChannel], m_szLastAngle, std::size(m_szLastAngle));

  // Each channel's shape takes four bits, starting at bit 4: channel 0 uses bits 4 to 7 and
  // channel 2 uses bits 12 to 15.
  for (INT i = 0; i < 4; ++i) m_shapes[i] = static_cast<WORD>((flags >> (4 + 4 * i)) & 0xFu);
  FillList(kShapeList, kShapeStrings, kShapeData, 3);
  m_shapes[m_wChannel] = SelectValue(kShapeList, m_shapes[m_wChannel]);

  m_bUseDefault = (flags & kUseDefaultHalftone) != 0;
  m_bAccurate = (flags & kAccurateScreens) != 0;
  // Without colour the channel list is disabled, so one shape is forced on all four channels;
  // otherwise a new shape would reach just the current one.
  m_bSameShape = (flags & kSameSpotShape) != 0 || !m_bColourPrinting;
  CheckDlgButton(hDlg, kUseDefault, m_bUseDefault ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hDlg, kAccurate, m_bAccurate ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hDlg, kSameShape, m_bSameShape ? BST_CHECKED : BST_UNCHECKED);
  // The default screens exclude accurate screens, so both the check mark and the member are
  // cleared, whatever the stored flag said.
  if (m_bUseDefault) {
    EnableScreenControls(false);
    CheckDlgButton(hDlg, kAccurate, BST_UNCHECKED);
    m_bAccurate = false;
  } else {
    EnableScreenControls(true);
  }
  HideDlgItem(hDlg, kHiddenControl);

  const WORD wLang = static_cast<WORD>(GetLanguage() & 0xFFu);
  if (wLang == kLangGerman) {
    zv::ui::ResizeDlgItemBy(hDlg, kUseDefault, 0, 16);
    zv::ui::ResizeDlgItemBy(hDlg, kFrame, 0, 8);
    zv::uifeat::MoveDlgItemsBy(hDlg,
           {1, 2, kHeading, kFrequencyLabel, kRangeLabel, kAngleLabel, kDegreesLabel, kShapeLabel, kFrequencySpin,
            kAngleSpin, kFrequencyEdit, kAngleEdit, kShapeList, kAccurate, kSameShape, kChannelList, kUnitList},
           0, 8);
    // The channel label moves with its list.
    zv::ui::MoveDlgItemBy(hDlg, kChannelLabel, 0, 8);
  } else if (wLang == kLangRussian) {
    // Moving the lists 35 left and widening them by 35 keeps their right edges where they were.
    zv::uifeat::MoveDlgItemsBy(hDlg,
           {kHiddenControl, kFrequencyEdit, kFrequencySpin, kUnitList, kAngleEdit, kAngleSpin, kDegreesLabel,
            kShapeList, kChannelList},
           -35, 0);
    for (INT id : {kUnitList, kShapeList, kChannelList}) zv::ui::ResizeDlgItemBy(hDlg, id, 35, 0);
  }

  HideDlgItem(hDlg, kSameShape);
  // The hidden check box keeps its rectangle, so the gap below it can still be measured. With
  // bottoms at 200 and 220 and OK at 230, the gap is 10 and dy is 200 + 10 - 230 = -20: the
  // buttons and the window edge rise by 20. This comes after the German shift, which moves these
  // controls.
  const INT g = zv::uifeat::DlgItemRect(hDlg, IDOK).top - zv::uifeat::DlgItemRect(hDlg, kSameShape).bottom;
  const INT dy = zv::uifeat::DlgItemRect(hDlg, kAccurate).bottom + g - zv::uifeat::DlgItemRect(hDlg, IDOK).top;
  zv::uifeat::MoveDlgItemsBy(hDlg, {IDOK, IDCANCEL}, 0, dy);
  zv::ui::ResizeWindowBy(hDlg, 0, dy);

  if (wLang == kLangPortuguese) {
    // Only the dropped-down list gets wider; the closed box keeps its size.
    SendDlgItemMessageW(hDlg, kUnitList, CB_SETDROPPEDWIDTH, 90, 0);
  } else if (wLang == kLangVietnamese) {
    zv::uifeat::MoveDlgItemsBy(hDlg,
           {kChannelList, kFrequencyEdit, kFrequencySpin, kUnitList, kAngleEdit, kAngleSpin, kDegreesLabel, kShapeList},
           -10, 0);
    for (INT id : {kChannelList, kUnitList, kShapeList}) zv::ui::ResizeDlgItemBy(hDlg, id, 5, 0);
    SendDlgItemMessageW(hDlg, kUnitList, CB_SETDROPPEDWIDTH, 95, 0);
  }
  ReLayOutControls(hDlg, kHelpContext);
  // Set after the controls are filled, because setting edit text sends EN_CHANGE, and handling
  // that earlier would store values from a half-built dialog.
  m_bReady = true;
  ShowWindow(hDlg, SW_SHOW);
  return TRUE;
}

void HalfToneDlg::EnableScreenControls(bool bEnable) {
  for (INT id : kScreenControls) {
    // The channel controls and the shared-shape box make sense only when several colours print, so
    // enabling skips them otherwise and disables them instead.
    const bool bChannelOnly = id == kChannelLabel || id == kChannelList || id == kSameShape;
    if (bEnable && (!bChannelOnly || m_bColourPrinting))
      EnableDlgItem(m_hDlg, id);
    else
      DisableDlgItem(m_hDlg, id);
  }
}

// Raises all four frequencies to the unit's minimum, not just the one shown. The numbers are not
// converted between units, and going back to the former unit does not lower them again.
void HalfToneDlg::ApplyMinimumFrequency() {
  m_fMinFrequency = zv::uifeat::halftone::MinimumFrequency(m_wUnit);
  for (float& f : m_frequencies) f = std::max(f, m_fMinFrequency);
  SendDlgItemMessageW(m_hDlg, kFrequencySpin, UDM_SETRANGE32, static_cast<WPARAM>(std::lround(m_fMinFrequency * 10)),
                      9999);
  ShowValue(kFrequencyEdit, kFrequencySpin, m_frequencies[m_wChannel], m_szLastFrequency, std::size(m_szLastFrequency));
}

// The values of the channel being left need no saving, since edits and steps are stored as they
// happen. m_wChannel changes first because ShowValue can reenter TakeEditValue, which would
// otherwise store the new numbers in the old slot.
void HalfToneDlg::OnChannelChange() {
  const INT v = SelectedData(kChannelList);
  if (v < 0 || v > 3) return;
  m_wChannel = static_cast<WORD>(v);
  SelectValue(kShapeList, m_shapes[m_wChannel]);
  ShowValue(kFrequencyEdit, kFrequencySpin, m_frequencies[m_wChannel], m_szLastFrequency, std::size(m_szLastFrequency));
  ShowValue(kAngleEdit, kAngleSpin, m_angles[m_wChannel], m_szLastAngle, std::size(m_szLastAngle));
}

// Handles both edits. While the user types, the number is stored without limits, so a first digit
// below the minimum is not replaced before the rest follows. When the focus leaves, the value is
// limited, reformatted to one decimal and remembered as the text to fall back on.
void HalfToneDlg::TakeEditValue(INT nId, WORD wCode) {
  const bool bAngle = nId == kAngleEdit;
  const INT nSpin = bAngle ? kAngleSpin : kFrequencySpin;
  char16_t* pszLast = bAngle ? m_szLastAngle : m_szLastFrequency;
  const size_t cchLast = bAngle ? std::size(m_szLastAngle) : std::size(m_szLastFrequency);
  const float lo = bAngle ? -kMaxAngle : m_fMinFrequency, hi = bAngle ? kMaxAngle : kMaxFrequency;
  char16_t text[16] = {};
  GetDlgItemTextW(m_hDlg, nId, text, static_cast<INT>(std::size(text)));
  float value = NumberOf(text);
  switch (CheckNumberText(text, bAngle)) {
    case 1:
      if (wCode == EN_KILLFOCUS) {
        value = std::clamp(value, lo, hi);
        ShowValue(nId, nSpin, value, pszLast, cchLast);
      } else {
        SendDlgItemMessageW(m_hDlg, nSpin, UDM_SETPOS32, 0, static_cast<LPARAM>(std::lround(value * 10.0f)));
      }
      break;
    case 2:
      // Unfinished text such as a lone minus may stay during typing and counts as 0 meanwhile;
      // leaving the edit brings back the last accepted text.
      if (wCode == EN_KILLFOCUS) {
        SetDlgItemTextW(m_hDlg, nId, pszLast);
        value = NumberOf(pszLast);
      } else {
        value = 0.0f;
      }
      break;
    default:
      // The EN_CHANGE from this call finds an accepted number, so the nested pass ends there and
      // also sets the spin position. Selecting the text lets the next key replace it.
      SetDlgItemTextW(m_hDlg, nId, pszLast);
      value = NumberOf(pszLast);
      SendDlgItemMessageW(m_hDlg, nId, EM_SETSEL, 0, -1);
      break;
  }
  (bAngle ? m_angles : m_frequencies)[m_wChannel] = value;
}

// The step starts from the stored value, not from the spin control's position, and true makes
// DlgProc veto the control's own change. Limits are applied after SpinStep because its rounding
// can land outside them.
bool HalfToneDlg::OnNotify(const NMHDR* pHeader) {
  if (!m_bReady || !pHeader || pHeader->code != UDN_DELTAPOS) return false;
  const INT id = static_cast<INT>(pHeader->idFrom);
  if (id != kFrequencySpin && id != kAngleSpin) return false;
  const INT d = reinterpret_cast<const NMUPDOWN*>(pHeader)->iDelta;
  const bool bAngle = id == kAngleSpin;
  float& value = (bAngle ? m_angles : m_frequencies)[m_wChannel];
  value = SpinStep(value, d);
  if (bAngle)
    value = std::clamp(value, -kMaxAngle, kMaxAngle);
  else
    value = std::clamp(value, m_fMinFrequency, kMaxFrequency);
  ShowValue(bAngle ? kAngleEdit : kFrequencyEdit, id, value, nullptr, 0);
  return true;
}

void HalfToneDlg::OnCommand(WPARAM wParam) {
  const INT id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  // Handled ahead of the m_bReady test so that a dialog without data can still be closed. The
  // result is stored first, as OnDestroy reads it later.
  if (id == IDOK || id == IDCANCEL) {
    m_nResult = id == IDOK ? 1 : 0;
    EndDialog(m_hDlg, m_nResult);
    return;
  }
  if (!m_bReady) return;
  switch (id) {
    case kAccurate:
      // The member is flipped, not read from the button, so it depends on OnInitDialog having set
      // both alike.
      m_bAccurate = !m_bAccurate;
      RefreshPanel();
      break;
    case kUseDefault:
      m_bUseDefault = !m_bUseDefault;
      if (m_bUseDefault) {
        EnableScreenControls(false);
        if (IsDlgButtonChecked(m_hDlg, kUseDefault) == BST_CHECKED) {
          CheckDlgButton(m_hDlg, kAccurate, BST_UNCHECKED);
          m_bAccurate = false;
        }
      } else {
        EnableScreenControls(true);
      }
      // Hiding and showing the list forces it to redraw in its new enabled state.
      ShowWindow(GetDlgItem(m_hDlg, kChannelList), SW_HIDE);
      ShowWindow(GetDlgItem(m_hDlg, kChannelList), SW_SHOW);
      RefreshPanel();
      break;
    case kChannelList:
      if (code != CBN_SELCHANGE) break;
      OnChannelChange();
      RefreshPanel();
      break;
    case kUnitList: {
      if (code != CBN_SELCHANGE) break;
      const INT v = SelectedData(kUnitList);
      if (v < 0) break;
      m_wUnit = static_cast<WORD>(v);
      ApplyMinimumFrequency();
      RefreshPanel();
      break;
    }
    case kFrequencyEdit:
    case kAngleEdit:
      if (code == EN_SETFOCUS)
        RefreshPanel();
      else
        TakeEditValue(id, code);
      break;
    case kShapeList: {
      if (code != CBN_SELCHANGE) break;
      const INT v = SelectedData(kShapeList);
      if (v < 0) break;
      if (m_bSameShape)
        std::fill(std::begin(m_shapes), std::end(m_shapes), static_cast<WORD>(v));
      else
        m_shapes[m_wChannel] = static_cast<WORD>(v);
      RefreshPanel();
      break;
    }
    case kSameShape: {
      m_bSameShape = !m_bSameShape;
      const INT v = SelectedData(kShapeList);
      // Turning sharing on copies the shown shape to all channels; turning it off leaves the four
      // values equal until one is changed.
      if (m_bSameShape && v >= 0) std::fill(std::begin(m_shapes), std::end(m_shapes), static_cast<WORD>(v));
      break;
    }
    default:
      break;
  }
}

void HalfToneDlg::OnDestroy() {
  PDMAIN* m = Main();
  if (m_nResult != 1 || !m_bReady || !m) return;
  // Only the bits this dialog owns are cleared, so other halftone flags survive.
  DWORD flags = m->dwHalftoneFlags & ~(kUseDefaultHalftone | kAccurateScreens | kSameSpotShape | kFrequencyPerInch);
  if (m_bUseDefault) flags |= kUseDefaultHalftone;
  if (m_bAccurate) flags |= kAccurateScreens;
  if (m_bSameShape) flags |= kSameSpotShape;
  if (m_wUnit == 1) flags |= kFrequencyPerInch;
  for (INT i = 0; i < 4; ++i) {
    // A value typed and confirmed without leaving its edit was never
    // limited: every value is limited here before it is stored.
    float f = std::clamp(m_frequencies[i], m_fMinFrequency, kMaxFrequency);
    float a = std::clamp(m_angles[i], -kMaxAngle, kMaxAngle);
    // Returns negative angles to the stored range: -15.0 becomes 345.0 and is written as 3450.
    if (a < 0) a += 360.0f;
    m->HalftoneScreens[i].wFrequency = static_cast<WORD>(f * 10.0f + 0.00001f);
    m->HalftoneScreens[i].wAngle = static_cast<WORD>(a * 10.0f + 0.00001f);
    // Replaces one channel's four bits: for channel 1 the mask is 0xF00, and shape 2 becomes
    // 0x200.
    flags = (flags & ~(0xFu << (4 + 4 * i))) | (static_cast<DWORD>(m_shapes[i] & 0xFu) << (4 + 4 * i));
  }
  m->dwHalftoneFlags = flags;
}
