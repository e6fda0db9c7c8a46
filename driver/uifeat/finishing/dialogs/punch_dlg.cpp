#include "uifeat/punch_dlg.h"

#include <iterator>

#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_text.h"
#include "platform/msgbox.h"
#include "platform/winuser_dialog.h"

namespace punchunit {

namespace {
constexpr DWORD kHelpId = 206;
constexpr UINT kLayoutId = 206;
constexpr UINT kCaptionId = 624;
constexpr WORD kKindOpener9 = 9, kKindOpener13 = 13, kKindOpener25 = 25, kKindOpener42 = 42;
constexpr WORD kOptionCodeWithMessage1952 = 1061;
}  // namespace

bool OpenerFor(WORD wKind, WORD* pwOptionKind, bool* pbKind3Offered) {
  switch (wKind) {
    case kKindOpener9:
      *pwOptionKind = 9;
      *pbKind3Offered = false;
      return true;
    case kKindOpener13:
    case kKindOpener42:
    case kKindOpener25:
      *pwOptionKind = wKind;
      *pbKind3Offered = true;
      return true;
    default: return false;
  }
}

}  // namespace punchunit

using namespace punchunit;

CPunchDlg::CPunchDlg(WORD wOptionKind) : m_wOptionKind(wOptionKind) {}

CPunchDlg::~CPunchDlg() = default;

INT_PTR CPunchDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, bool bKind3Offered) {
  Init(hParent, pMain, pCollection);
  m_bKind3Offered = bKind3Offered ? 1 : 0;
  m_bOk = 0;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pd->GetPrinterSetup()) return 0;
  const UINT uTemplate = IsRTLLanguage() ? kTemplateRtl : kTemplate;
  const INT_PTR r = DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(uTemplate), hParent, &DlgProc,
                                    reinterpret_cast<LPARAM>(this));
  return r == IDOK ? IDOK : 0;
}

INT_PTR CPunchDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG && lParam && !GetWindowLongPtrW(hDlg, GWLP_USERDATA))
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<CPunchDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return 0;
  switch (uMsg) {
    case WM_INITDIALOG: self->OnInitDialog(hDlg); return 1;
    case WM_COMMAND: self->OnCommand(hDlg, LOWORD(wParam)); return 1;
    case WM_CLOSE: self->OnCommand(hDlg, IDCANCEL); return 1;
    case WM_DESTROY:
      self->OnDestroy();
      SetWindowLongPtrW(hDlg, GWLP_USERDATA, 0);
      return 1;
    case WM_HELP: self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpId); return 1;
    case WM_CONTEXTMENU: self->OnContextHelp(wParam, kHelpId); return 1;
    default: return 0;
  }
}

void CPunchDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  // 1.
  const zv::ui::DlgControlString controls[] = {
      {kFrame, 1093},        {kRadioNone, 294}, {kRadioTwo, 620}, {kRadioTwoThree, 621},
      {kRadioFour, static_cast<WORD>(m_bKind3Offered ? 622 : 623)}, {IDOK, 915},     {IDCANCEL, 916},
  };
  const zv::ui::DlgCaptionString captions[] = {{kCaptionId, m_szCaption, static_cast<UINT>(std::size(m_szCaption))}};
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
  SetWindowTextW(hDlg, m_szCaption);
  // 2. The stored kind is brought to the choices offered at once.
  PRINTER_SETUP* pSetup = GetPrinterData() ? GetPrinterData()->GetPrinterSetup() : nullptr;
  if (pSetup) {
    if (m_bKind3Offered && pSetup->wFinisherType == 4) pSetup->wFinisherType = 1;
    if (!m_bKind3Offered && pSetup->wFinisherType == 3) pSetup->wFinisherType = 1;
  }
  // 3.
  m_wUnitKind = pSetup ? pSetup->wFinisherType : 0;
  INT nChecked = 0;
  switch (m_wUnitKind) {
    case 0: nChecked = kRadioNone; break;
    case 1: nChecked = kRadioTwo; break;
    case 2: nChecked = kRadioTwoThree; break;
    case 3:
    case 4: nChecked = kRadioFour; break;
    default: break;
  }
  for (INT id : {kRadioNone, kRadioTwo, kRadioTwoThree, kRadioFour})
    CheckDlgButton(hDlg, id, id == nChecked ? BST_CHECKED : BST_UNCHECKED);
  // 4.
  ReLayOutControls(hDlg, kLayoutId);
  ShowWindow(hDlg, SW_SHOW);
}

void CPunchDlg::OnCommand(HWND hDlg, INT nCtrlId) {
  switch (nCtrlId) {
    case kRadioNone: m_wUnitKind = 0; return;
    case kRadioTwo: m_wUnitKind = 1; return;
    case kRadioTwoThree: m_wUnitKind = 2; return;
    case kRadioFour: m_wUnitKind = m_bKind3Offered ? 3 : 4; return;
    case IDOK:
      m_bOk = 1;
      ShowCloseMessage(hDlg);
      EndDialog(hDlg, IDOK);
      return;
    case IDCANCEL:
      ShowCloseMessage(hDlg);
      m_bOk = 0;
      EndDialog(hDlg, 0);
      return;
    default: return;
  }
}

void CPunchDlg::ShowCloseMessage(HWND hDlg) {
  UINT uText = 0;
  switch (m_wOptionKind) {
    case 9: uText = 1965; break;
    case 13:
    case 42: {
      uText = 1963;
      CApiPrinterData* pd = GetPrinterData();
      const INT n = pd ? pd->GetMDRecordCount(2) : 0;
      for (INT i = 0; i < n; ++i) {
        const ModelDataRecord* r = pd->GetMDRecord(2, static_cast<WORD>(i));
        if (!r) continue;
        const WORD wKind = ReadMDField<WORD>(r, offsetof(MDDeviceOptionRecord, wDescriptionId));
        if (wKind != 13 && wKind != 42) continue;
        if (ReadMDField<WORD>(r, offsetof(MDDeviceOptionRecord, wStringId)) == kOptionCodeWithMessage1952) uText = 1952;
        break;
      }
      break;
    }
    case 25: uText = 1964; break;
    default: return;
  }
  ShowMessage(hDlg, uText, kCaptionId, MB_OK | MB_ICONINFORMATION);
}

void CPunchDlg::OnDestroy() {
  if (m_bOk != 1) return;
  if (PRINTER_SETUP* pSetup = GetPrinterData() ? GetPrinterData()->GetPrinterSetup() : nullptr)
    pSetup->wFinisherType = m_wUnitKind;
}
