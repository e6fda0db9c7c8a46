// The job-time print-option dialog (see print_option_dlg.h): the object, its
// procedure, the three forms, the checks made on OK and what is stored when
// the window goes.
#include "ui/print_option_dlg.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/protected_password.h"
#include "framework/ui/base_dlg.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include "framework/user_id_list.h"
#include "platform/commctrl_listview.h"
#include "platform/identity.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/screen.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/transaction.h"
#include "platform/wingdi.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"

#include "job_queue_lists.h"

namespace ids = print_option_ids;

namespace {

PrintOptionDlg2* g_pRunningDlg2 = nullptr;
PrintOptionDlg* g_pRunningDlg1 = nullptr;

constexpr DWORD kFlagAccounting = 0x4;
constexpr DWORD kFlagTypedCode = 0x10;
constexpr DWORD kFlagRegisterCode = 0x1000000;
constexpr UINT kStyleWarning = MB_ICONEXCLAMATION;
constexpr UINT kStyleRtl = MB_RIGHT | MB_RTLREADING;

// The setup record's switches the dialog follows (SetupByte answers 0
// without a record): the management-code list, the user login with its
// user-ID list and print-time prompt, and the e-mail notification with its
// prompt for the address.
constexpr size_t kSetupCodeList = offsetof(PRINTER_SETUP, sAdminFlags.bCodeList);
constexpr size_t kSetupUserLogin = offsetof(PRINTER_SETUP, sAdminFlags2.bUserLogin);
constexpr size_t kSetupUserIdList = offsetof(PRINTER_SETUP, sAdminFlags2.bUserIDList);
constexpr size_t kSetupLoginPrompt = offsetof(PRINTER_SETUP, sAdminFlags2.bPrompt);
constexpr size_t kSetupJobEmail = offsetof(PRINTER_SETUP, bJobEmail);
constexpr size_t kSetupJobEmailPrompt = offsetof(PRINTER_SETUP, bJobEmailPrompt);

std::string ToUtf8(const std::u16string& s) { return zv::Utf16ToUtf8(s); }

// The text of a control, at most cchMax characters.
std::u16string ItemText(HWND hDlg, INT nId, INT cchMax) {
  std::u16string text(static_cast<size_t>(cchMax) + 1, u'\0');
  const UINT n = GetDlgItemTextW(hDlg, nId, text.data(), cchMax + 1);
  text.resize(std::min<size_t>(n, static_cast<size_t>(cchMax)));
  return text;
}

void WipeWide(std::u16string& s) {
  WipeSecret(s.data(), s.size() * sizeof(char16_t));
  s.clear();
}
void WipeNarrow(std::string& s) {
  WipeSecret(s.data(), s.size());
  s.clear();
}

// A UTF-8 text cut to whole characters within cbMax bytes.
std::string CutUtf8(std::string s, size_t cbMax) {
  if (s.size() <= cbMax) return s;
  size_t n = cbMax;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}

void PutText(CHAR* pField, size_t cbField, const std::string& text) {
  std::memset(pField, 0, cbField);
  const std::string cut = CutUtf8(text, cbField - 1);
  std::memcpy(pField, cut.data(), cut.size());
}

}  // namespace

struct PrintOptionDlgBase::Row {
  WCHAR szCode[9] = {};
  WCHAR szDescription[33] = {};
  WCHAR szUsers[260] = {};
  LPCWSTR texts[3] = {szCode, szDescription, szUsers};
};

// ---- Object --------------------------------------------------------------------

PrintOptionDlgBase::PrintOptionDlgBase(Twin twin) : m_twin(twin), m_pUserIds(std::make_unique<CUserIDList>()) {
  const UINT acp = GetACP();
  switch (acp) {
    case 874: case 932: case 936: case 949: case 950: case 1250: case 1251: case 1253: case 1254: case 1255:
    case 1256:
      m_uCodePage = acp;
      break;
    default:
      m_uCodePage = 0;
  }
}

PrintOptionDlgBase::~PrintOptionDlgBase() {
  RemoveAllManageEntries();
  CloseOwnPrinter();
  if (!m_loginId.empty()) WipeSecret(m_loginId.data(), m_loginId.size() * sizeof(WCHAR));
  WipeSecret(m_szPassword, sizeof(m_szPassword));
  WipeSecret(m_szAcceptedPassword, sizeof(m_szAcceptedPassword));
  WipeSecret(m_szManageCode, sizeof(m_szManageCode));
  if (m_hPasswordFont) DeleteObject(m_hPasswordFont);
  if (m_hUIFont) DeleteObject(m_hUIFont);
  m_emailList.RemoveAll();
}

PrintOptionDlg2::PrintOptionDlg2() : PrintOptionDlgBase(Twin::kDlg2) { g_pRunningDlg2 = this; }
PrintOptionDlg2::~PrintOptionDlg2() {
  if (g_pRunningDlg2 == this) g_pRunningDlg2 = nullptr;
}
PrintOptionDlg::PrintOptionDlg() : PrintOptionDlgBase(Twin::kDlg1) { g_pRunningDlg1 = this; }
PrintOptionDlg::~PrintOptionDlg() {
  if (g_pRunningDlg1 == this) g_pRunningDlg1 = nullptr;
}

INT_PTR PrintOptionDlg2::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return g_pRunningDlg2 ? g_pRunningDlg2->HandleMessage(hDlg, uMsg, wParam, lParam) : FALSE;
}
INT_PTR PrintOptionDlg::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return g_pRunningDlg1 ? g_pRunningDlg1->HandleMessage(hDlg, uMsg, wParam, lParam) : FALSE;
}

void PrintOptionDlgBase::Attach(HWND hParent, HINSTANCE hTemplateModule, CPrinterData* pPrinterData) {
  m_hOwner = hParent;
  m_hModule = hTemplateModule;
  m_pPrinterData = pPrinterData;
  m_pMain = pPrinterData ? pPrinterData->GetMainPrivateData() : nullptr;
  m_pSetup = pPrinterData ? pPrinterData->GetPrinterSetup() : nullptr;
  const WORD wMaxUser = Header().LoginIdExtended();
  m_nMaxIdLength = wMaxUser > 0 ? wMaxUser : (Header().LoginIdForm() != 0 ? 64 : 16);
  m_loginId.assign(static_cast<size_t>(m_nMaxIdLength) + 1, 0);
  if (m_nMaxEntries == 0) {
    const WORD wMax = Header().ManageListMax();
    m_nMaxEntries = wMax ? wMax : kDefaultManageCodeMax;
  }
  const ModelHeaderWords words(pPrinterData ? pPrinterData->GetModelHeader() : nullptr);
  const DWORD family = words.Family();
  m_bLongAddress = words.DeviceClass() == 3 && (family == 36 || family == 42 || family == 43 || family == 54 ||
                                                family == 55 || family == 56 || family == 57);
}

INT PrintOptionDlgBase::Run(HWND hParent, HINSTANCE hTemplateModule, CPrinterData* pPrinterData) {
  Attach(hParent, hTemplateModule, pPrinterData);
  if (IsDlg2())
    g_pRunningDlg2 = static_cast<PrintOptionDlg2*>(this);
  else
    g_pRunningDlg1 = static_cast<PrintOptionDlg*>(this);
  // The platform decides one thing: PrintOptionDlg2 on the x86 platform
  // takes the x86 templates and code pages. The forms, their moves and the
  // code list's columns are the same on every platform.
  const bool bX86 = IsDlg2() && pPrinterData && pPrinterData->GetPlatform() == CPrinterData::kPlatformX86;
  m_wTemplateId = TemplateFor(bX86);
  // Without its template the job must not go on without the code or login
  // it needs: the prompt ends as Cancel.
  if (!hTemplateModule || !pPrinterData) {
    DebugPrint("PrintOptionDlg2::Run() dialog returned an error = %d\n", static_cast<int>(ERROR_MOD_NOT_FOUND));
    return 2;
  }
  const DLGPROC proc = IsDlg2() ? &PrintOptionDlg2::DialogProc : &PrintOptionDlg::DialogProc;
  m_bRunning = true;
  const INT_PTR r = DialogBoxParamW(hTemplateModule, MAKEINTRESOURCEW(m_wTemplateId), hParent, proc, 0);
  m_bRunning = false;
  m_hDlg = nullptr;
  if (r == -1 || r == 0) {
    DebugPrint("PrintOptionDlg2::Run() dialog returned an error = %d\n", static_cast<int>(GetLastError()));
    return 2;
  }
  return r == 1 ? 1 : 2;
}

INT_PTR PrintOptionDlgBase::HandleMessage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG:
      m_hDlg = hDlg;
      OnInitDialog();
      return FALSE;
    case WM_COMMAND:
      OnCommand(wParam, lParam);
      return FALSE;
    case WM_NOTIFY:
      OnNotify(lParam);
      return FALSE;
    case WM_DESTROY:
      OnDestroy();
      return FALSE;
    case WM_HELP: {
      const auto* pInfo = reinterpret_cast<const HELPINFO*>(lParam);
      OpenHelp(pInfo ? pInfo->iCtrlId : 0);
      return TRUE;
    }
    case WM_CONTEXTMENU:
      return TRUE;
    default:
      return FALSE;
  }
}

void PrintOptionDlgBase::OpenHelp(INT nCtrlId) {
  const char* pszTopic = (nCtrlId == ids::kLabelEmail || nCtrlId == ids::kEditEmail) ? "98536.html"
                         : m_form == Form::kLogin                                    ? "74378.html"
                                                                                     : "74427.html";
  const BYTE bLanguage = static_cast<BYTE>(m_wLanguage & 0xFF);
  zv::ui::ShowJobDialogHelp(m_pPrinterData, bLanguage, bLanguage, pszTopic, m_uCodePage, m_szHelpFile);
}

// ---- Texts and fonts -----------------------------------------------------------

HFONT PrintOptionDlgBase::GetUIFont(HWND hWnd) {
  if (m_hUIFont) return m_hUIFont;
  const char16_t* face = zv::ui::IsWinVistaOrLater() ? u"Segoe UI" : u"Microsoft Sans Serif";
  HDC hdc = GetDC(hWnd);
  const int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
  if (hdc) ReleaseDC(hWnd, hdc);
  m_hUIFont = CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                          CLIP_EMBEDDED, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
  return m_hUIFont;
}

void PrintOptionDlgBase::LoadControlTexts() {
  if (!IsDlg2() && m_pPrinterData) m_wLanguage = m_pPrinterData->GetLanguageId();
  const bool bKind1 = Header().LoginIdForm() == 1;
  const ControlString pairs[] = {{ids::kLabelJobAccounting, 968},
                                 {ids::kGroupJobAccounting, 958},
                                 {ids::kLabelCode, 925},
                                 {1, 915},
                                 {2, 916},
                                 {ids::kLabelDescription, 926},
                                 {ids::kLabel1005, 3412},
                                 {ids::kLabelLoginId, bKind1 ? 3442u : 3414u},
                                 {ids::kLabelPassword, 3405},
                                 {ids::kLabelEmail, 8594}};
  const StringBuffer title[] = {{959, m_szTitle}};
  SetDialogTexts(m_hDlg, pairs, static_cast<INT>(std::size(pairs)), title, 1);
  const BYTE bLang = static_cast<BYTE>(m_wLanguage & 0xFF);
  if (bLang == 17 && m_pPrinterData) {
    WCHAR text[401] = {};
    m_pPrinterData->GetString(970, text, 400, nullptr, 0);
    SetDlgItemTextW(m_hDlg, ids::kLabelCode, text);
  }
  if (bLang == 17 || bLang == 192 || bLang == 193) {
    if (!m_hPasswordFont) {
      HDC hdc = GetDC(m_hDlg);
      const int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
      if (hdc) ReleaseDC(m_hDlg, hdc);
      m_hPasswordFont = CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                                    0, zv::ui::IsWinVistaOrLater() ? u"Segoe UI" : u"Microsoft Sans Serif");
    }
    if (m_hPasswordFont && GetDlgItem(m_hDlg, ids::kEditPassword))
      SendDlgItemMessageW(m_hDlg, ids::kEditPassword, WM_SETFONT, reinterpret_cast<WPARAM>(m_hPasswordFont), TRUE);
  }
}

// ---- Layout --------------------------------------------------------------------

bool PrintOptionDlgBase::HasControl(INT nCtrlId) const { return GetDlgItem(m_hDlg, nCtrlId) != nullptr; }

INT PrintOptionDlgBase::TopOf(INT nCtrlId) const {
  RECT rc{};
  if (!BaseDlg::GetDlgItemClientRect(m_hDlg, nCtrlId, &rc)) return 0;
  return rc.top;
}

void PrintOptionDlgBase::MoveItem(INT nCtrlId, INT dx, INT dy) {
  if (HasControl(nCtrlId)) BaseDlg::MoveDlgItemBy(m_hDlg, nCtrlId, dx, dy);
}

void PrintOptionDlgBase::WidenItem(INT nCtrlId, INT dx, INT dy) {
  if (HasControl(nCtrlId)) BaseDlg::ResizeDlgItemBy(m_hDlg, nCtrlId, dx, dy);
}

void PrintOptionDlgBase::HideLoginRows() {
  for (INT id : {ids::kLabelLoginId, ids::kEditLoginId, ids::kLabelPassword, ids::kEditPassword})
    if (HasControl(id)) BaseDlg::HideDlgItem(m_hDlg, id);
}

void PrintOptionDlgBase::HideCodeRows() {
  for (INT id : {ids::kComboCode, ids::kLabelCode, ids::kEditCode})
    if (HasControl(id)) BaseDlg::HideDlgItem(m_hDlg, id);
}

void PrintOptionDlgBase::ShowLoginRows() {
  for (INT id : {ids::kLabelLoginId, ids::kEditLoginId, ids::kLabelPassword, ids::kEditPassword})
    if (HasControl(id)) BaseDlg::ShowDlgItem(m_hDlg, id);
}

bool PrintOptionDlgBase::CodeEmailRowUsed() const {
  const DWORD f = SetupFlags();
  return SetupByte(kSetupJobEmail) && SetupByte(kSetupJobEmailPrompt) && !(f & kFlagRegisterCode) && (f & kFlagAccounting) && !SetupByte(kSetupCodeList);
}

bool PrintOptionDlgBase::LoginEmailRowUsed() const {
  return SetupByte(kSetupJobEmail) && SetupByte(kSetupJobEmailPrompt) && SetupByte(kSetupUserLogin) && !SetupByte(kSetupUserIdList);
}

void PrintOptionDlgBase::CompactCodeForm() {
  if (!HasControl(ids::kEditLoginId)) return;
  const bool bEmail = CodeEmailRowUsed();
  INT reference = ids::kEditEmail;
  if (!bEmail) {
    BaseDlg::HideDlgItem(m_hDlg, ids::kLabelEmail);
    BaseDlg::HideDlgItem(m_hDlg, ids::kEditEmail);
    reference = 1;
  }
  const INT d = TopOf(ids::kEditLoginId) - TopOf(reference);
  for (INT id : {ids::kLabelLoginId, ids::kEditLoginId, ids::kLabelPassword, ids::kEditPassword}) MoveItem(id, 0, d);
  if (bEmail) {
    MoveItem(ids::kLabelEmail, 0, d);
    MoveItem(ids::kEditEmail, -1, d);
    WidenItem(ids::kEditEmail, 1, 0);
  }
  MoveItem(1, 0, d);
  MoveItem(2, 0, d);
  zv::ui::ResizeWindowBy(m_hDlg, 0, d);
}

void PrintOptionDlgBase::CompactLoginForm() {
  INT d = TopOf(ids::kComboCode) - TopOf(ids::kEditLoginId);
  for (INT id : {ids::kLabelLoginId, ids::kEditLoginId, ids::kLabelPassword, ids::kEditPassword}) MoveItem(id, 0, d);
  if (LoginEmailRowUsed()) {
    MoveItem(ids::kLabelEmail, 0, d);
    MoveItem(ids::kEditEmail, 0, d);
  } else {
    BaseDlg::HideDlgItem(m_hDlg, ids::kLabelEmail);
    BaseDlg::HideDlgItem(m_hDlg, ids::kEditEmail);
    d = TopOf(ids::kEditPassword) - TopOf(ids::kEditEmail);
  }
  MoveItem(1, 0, d);
  MoveItem(2, 0, d);
  zv::ui::ResizeWindowBy(m_hDlg, 0, d);
}

void PrintOptionDlgBase::NarrowCodeForm() {
  const DWORD f = SetupFlags();
  if (SetupByte(kSetupJobEmail) && SetupByte(kSetupJobEmailPrompt) && !(f & kFlagRegisterCode) && (f & kFlagAccounting) && !SetupByte(kSetupCodeList))
    return;
  zv::ui::ResizeWindowBy(m_hDlg, -120, 0);
  WidenItem(ids::kEditCode, -120, 0);
  MoveItem(1, -120, 0);
  MoveItem(2, -120, 0);
}

void PrintOptionDlgBase::AdjustLayoutForLanguage() {
  const WORD wFull = LanguageForTemplate();
  const BYTE b = static_cast<BYTE>(wFull & 0xFF);
  auto email = [&] {
    WidenItem(ids::kLabelEmail, 0, 15);
    MoveItem(ids::kLabelEmail, 0, -7);
  };
  auto as21 = [&] {
    WidenItem(ids::kLabelLoginId, 70, 0);
    WidenItem(ids::kLabelPassword, 60, 0);
    for (INT id : {ids::kEditLoginId, ids::kEditPassword}) {
      WidenItem(id, -35, 0);
      MoveItem(id, 35, 0);
    }
  };
  if (wFull == 2070) {
    WidenItem(ids::kLabel1005, 90, 0);
    WidenItem(ids::kLabelLoginId, 100, 0);
    WidenItem(ids::kLabelPassword, 90, 0);
    MoveItem(ids::kComboCode, 90, 0);
    return;
  }
  switch (b) {
    case 2: case 14: case 24:
      WidenItem(ids::kLabel1005, 60, 0);
      WidenItem(ids::kLabelLoginId, 70, 0);
      WidenItem(ids::kLabelPassword, 60, 0);
      MoveItem(ids::kComboCode, 60, 0);
      MoveItem(ids::kEditCode, 60, 0);
      WidenItem(ids::kCodeList, 60, 0);
      break;
    case 5:
      email();
      as21();
      break;
    case 21: case 42:
      as21();
      break;
    case 8: case 12:
      for (INT id : {ids::kLabel1005, ids::kLabelLoginId, ids::kLabelPassword}) WidenItem(id, 70, 0);
      break;
    case 10:
      WidenItem(ids::kLabel1005, 80, 0);
      WidenItem(ids::kLabelLoginId, 90, 0);
      WidenItem(ids::kLabelPassword, 90, 0);
      MoveItem(ids::kComboCode, 80, 0);
      email();
      break;
    case 11:
      WidenItem(ids::kLabelLoginId, 70, 0);
      WidenItem(ids::kLabelPassword, 60, 0);
      for (INT id : {ids::kEditLoginId, ids::kEditPassword}) {
        WidenItem(id, -20, 0);
        MoveItem(id, 20, 0);
      }
      break;
    case 19: case 20: case 29: case 30: case 31: case 39:
      for (INT id : {ids::kLabel1005, ids::kLabelLoginId, ids::kLabelPassword}) WidenItem(id, 50, 0);
      break;
    case 25:
      WidenItem(ids::kLabel1005, 100, 0);
      WidenItem(ids::kLabelLoginId, 120, 0);
      WidenItem(ids::kLabelPassword, 120, 0);
      MoveItem(ids::kComboCode, 100, 0);
      MoveItem(ids::kLabelCode, 0, -7);
      email();
      break;
    default:
      break;
  }
}

// ---- Code list view ------------------------------------------------------------

// The three columns are the code, the description and the user names, at
// positions and subitems 0, 1 and 2, on every platform the printer data
// reports (x86, x64 or other): no platform puts the description ahead of
// the code, whose subitem the rows fill with the code's text. Only the
// widths differ, by twin.
bool PrintOptionDlgBase::InsertCodeColumns() {
  if (!m_hList || !m_pPrinterData) return false;
  const bool bJapanese = (m_wLanguage & 0xFF) == 17;
  const UINT titles[3] = {bJapanese ? 970u : 925u, 926u, 9034u};
  const int widths2[3] = {102, 120, 260};
  const int widths1[3] = {80, 110, 200};
  for (int i = 0; i < 3; ++i) {
    WCHAR text[401] = {};
    m_pPrinterData->GetString(titles[i], text, 400, nullptr, 0);
    if (IsDlg2()) zv::ui::StripTrailingColon(text);
    LVCOLUMNW col{};
    col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    col.fmt = LVCFMT_LEFT;
    col.cx = IsDlg2() ? widths2[i] : widths1[i];
    col.pszText = text;
    col.iSubItem = i;
    if (SendMessageW(m_hList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col)) == -1)
      return false;
  }
  return true;
}

void PrintOptionDlgBase::InsertCodeRows() {
  if (!m_hList) return;
  m_rows.clear();
  int i = 0;
  for (const auto& e : m_entries) {
    auto row = std::make_unique<Row>();
    std::memcpy(row->szCode, e->szCode, sizeof(row->szCode));
    row->szCode[8] = 0;
    std::memcpy(row->szDescription, e->szDescription, sizeof(row->szDescription));
    row->szDescription[32] = 0;
    std::u16string joined;
    for (int s = 0; s < kManageCodeUserSlots && e->szUserNames[s][0]; ++s) {
      std::u16string next = joined.empty() ? std::u16string() : u", ";
      next += std::u16string_view(e->szUserNames[s], std::char_traits<char16_t>::length(e->szUserNames[s]));
      if (joined.size() + next.size() < 260) joined += next;
    }
    std::copy(joined.begin(), joined.end(), row->szUsers);
    row->szUsers[joined.size()] = 0;
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i++;
    item.pszText = LPSTR_TEXTCALLBACKW;
    item.lParam = reinterpret_cast<LPARAM>(row.get());
    const LRESULT at = SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (int sub = 1; at >= 0 && sub < 3; ++sub) {
      LVITEMW subItem{};
      subItem.iSubItem = sub;
      subItem.pszText = LPSTR_TEXTCALLBACKW;
      SendMessageW(m_hList, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&subItem));
    }
    m_rows.push_back(std::move(row));
  }
}

void PrintOptionDlgBase::ReadSelectedCode() {
  if (!m_hList) return;
  const LRESULT sel = SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  if (sel < 0) return;
  WCHAR text[10] = {};
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = text;
  item.cchTextMax = IsDlg2() ? 9 : 8;
  SendMessageW(m_hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&item));
  std::memset(m_szManageCode, 0, sizeof(m_szManageCode));
  std::copy(text, text + (IsDlg2() ? 8 : 7), m_szManageCode);
}

void PrintOptionDlgBase::UpdateOkForSelection() {
  const LRESULT n = m_hList ? SendMessageW(m_hList, LVM_GETSELECTEDCOUNT, 0, 0) : 0;
  EnableWindow(GetDlgItem(m_hDlg, 1), n == 1);
}

// ---- WM_INITDIALOG -------------------------------------------------------------

bool PrintOptionDlgBase::OnInitDialog() {
  LoadControlTexts();
  m_pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!m_pSetup) {
    // Nothing to ask without the setup record: the prompt ends as Cancel.
    DebugPrint("PrintOptionDlg2::OnInitDialog() - no setup record, cancelled\n");
    m_nResult = 0;
    EndDialog(m_hDlg, 2);
    return false;
  }
  Widen(m_szManageCode, std::size(m_szManageCode), m_pSetup->sAdminFlags.szManageCode,
        sizeof(m_pSetup->sAdminFlags.szManageCode));
  const DWORD f = SetupFlags();
  m_bCodeList = SetupByte(kSetupCodeList);
  m_bTypedCode = (f & kFlagTypedCode) ? 1 : 0;
  m_bRegisterCode = (f & kFlagRegisterCode) ? 1 : 0;
  // A list never stored counts as empty: the typed-code form still shows.
  if (m_bRegisterCode) LoadManageList(m_pPrinterData);
  if (m_bCodeList && !LoadManageList(m_pPrinterData)) {
    m_bCodeList = 0;
    m_bTypedCode = 1;
  }
  m_hCodeEdit = GetDlgItem(m_hDlg, ids::kEditCode);
  const WORD wKind = Header().LoginIdForm();
  const WORD wMaxUser = Header().LoginIdExtended();
  if (SetupByte(kSetupUserLogin) && (SetupByte(kSetupLoginPrompt) || SetupByte(kSetupUserIdList) == 1)) {
    m_form = Form::kLogin;
    HideCodeRows();
    ShowLoginRows();
    CompactLoginForm();
    if (wMaxUser > 0) {
      SendDlgItemMessageW(m_hDlg, ids::kEditLoginId, EM_LIMITTEXT, static_cast<WPARAM>(m_nMaxIdLength), 0);
      SendDlgItemMessageW(m_hDlg, ids::kEditPassword, EM_LIMITTEXT, wKind != 0 ? 64 : 16, 0);
    } else if (wKind == 0 || wKind == 1) {
      const WPARAM n = wKind == 0 ? 16 : 64;
      SendDlgItemMessageW(m_hDlg, ids::kEditLoginId, EM_LIMITTEXT, n, 0);
      SendDlgItemMessageW(m_hDlg, ids::kEditPassword, EM_LIMITTEXT, n, 0);
    }
    if (SetupByte(kSetupUserIdList)) m_pUserIds->LoadList(m_pPrinterData);
  } else {
    if (m_bTypedCode || !HasControl(ids::kCodeList)) {
      m_form = Form::kTypedCode;
      if (HasControl(ids::kComboCode)) BaseDlg::HideDlgItem(m_hDlg, ids::kComboCode);
      SendDlgItemMessageW(m_hDlg, ids::kEditCode, EM_LIMITTEXT, IsDlg2() ? 8 : 7, 0);
      SendDlgItemMessageW(m_hDlg, ids::kEditCode, EM_SETPASSWORDCHAR, u'*', 0);
      const BYTE b = static_cast<BYTE>(m_wLanguage & 0xFF);
      if (b != 1 && b != 13 && b != 41) NarrowCodeForm();
      SetDlgItemTextW(m_hDlg, ids::kEditCode, m_szManageCode);
    } else {
      m_form = Form::kCodeList;
      m_hList = GetDlgItem(m_hDlg, ids::kCodeList);
      SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
      if (InsertCodeColumns()) InsertCodeRows();
      EnableWindow(GetDlgItem(m_hDlg, 1), FALSE);
    }
    HideLoginRows();
    CompactCodeForm();
  }
  SetWindowTextW(m_hDlg, m_szTitle);
  ShowWindow(m_hDlg, SW_SHOW);
  SetWindowPos(m_hDlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(m_hDlg);
  INT focus = 0;
  if (m_form == Form::kLogin) {
    focus = ids::kEditLoginId;
  } else {
    const bool bList = (f & kFlagAccounting) && SetupByte(kSetupCodeList) && !(f & kFlagTypedCode);
    if (IsDlg2() || (f & kFlagAccounting)) focus = bList && m_form == Form::kCodeList ? ids::kCodeList : ids::kEditCode;
  }
  if (focus && HasControl(focus)) SetFocus(GetDlgItem(m_hDlg, focus));
  SetForegroundWindow(m_hDlg);
  if (IsDlg2()) {
    AdjustLayoutForLanguage();
    SendDlgItemMessageW(m_hDlg, ids::kEditEmail, EM_LIMITTEXT, m_bLongAddress ? 256 : 128, 0);
  }
  m_bInitialised = 1;
  return true;
}

// ---- Commands ------------------------------------------------------------------

void PrintOptionDlgBase::OnLoginIdChanged() {
  m_bFiltering = true;
  std::u16string text = ItemText(m_hDlg, ids::kEditLoginId, m_nMaxIdLength);
  std::string utf8 = ToUtf8(text);
  if (IsLoginTextAllowed(utf8.c_str())) {
    std::fill(m_loginId.begin(), m_loginId.end(), 0);
    std::copy(text.begin(), text.begin() + std::min<size_t>(text.size(), m_loginId.size() - 1), m_loginId.begin());
  } else {
    std::fill(m_loginId.begin(), m_loginId.end(), 0);
    SetDlgItemTextW(m_hDlg, ids::kEditLoginId, u"");
  }
  WipeWide(text);
  WipeNarrow(utf8);
  m_bFiltering = false;
}

void PrintOptionDlgBase::OnPasswordChanged() {
  m_bFiltering = true;
  std::u16string text = ItemText(m_hDlg, ids::kEditPassword, 64);
  std::string utf8 = ToUtf8(text);
  if (IsDlg2()) {
    m_bMultiByteFlag = 0;
    m_bExtScriptFlag = 0;
    bool bAccepted = false;
    const WORD wKind = Header().LoginIdForm();
    if (wKind == 0) {
      bAccepted = zv::ui::IsAllDigits(utf8.c_str());
    } else if (wKind == 1) {
      if (utf8.empty() || zv::ui::IsUtf8Upto2Bytes(utf8.c_str())) {
        bAccepted = true;
      } else {
        m_bMultiByteFlag = 1;
        if (zv::ui::IsExtendedScriptText(utf8.c_str(), Header().LoginIdMaxLength(), static_cast<size_t>(m_nMaxIdLength)))
          m_bExtScriptFlag = 1;
      }
    }
    if (bAccepted) {
      std::memset(m_szAcceptedPassword, 0, sizeof(m_szAcceptedPassword));
      const std::string cut = CutUtf8(utf8, sizeof(m_szAcceptedPassword) - 1);
      std::memcpy(m_szAcceptedPassword, cut.data(), cut.size());
      std::memset(m_szPassword, 0, sizeof(m_szPassword));
      std::copy(text.begin(), text.begin() + std::min<size_t>(text.size(), 64), m_szPassword);
    } else {
      DWORD start = 0;
      SendDlgItemMessageW(m_hDlg, ids::kEditPassword, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
      std::u16string back = zv::Utf8ToUtf16(m_szAcceptedPassword);
      SetDlgItemTextW(m_hDlg, ids::kEditPassword, back.c_str());
      WipeWide(back);
      const WPARAM caret = start > 0 ? start - 1 : 0;
      SendDlgItemMessageW(m_hDlg, ids::kEditPassword, EM_SETSEL, caret, static_cast<LPARAM>(caret));
      if ((m_bMultiByteFlag || m_bExtScriptFlag) && m_pPrinterData) {
        WCHAR title[401] = {};
        WCHAR body[401] = {};
        m_pPrinterData->GetString(3479, title, 400, nullptr, 0);
        m_pPrinterData->GetString(3478, body, 400, nullptr, 0);
        EDITBALLOONTIP tip{sizeof(EDITBALLOONTIP), title, body, TTI_ERROR};
        SendDlgItemMessageW(m_hDlg, ids::kEditPassword, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip));
        if (m_bExtScriptFlag)
          m_bExtScriptFlag = 0;
        else
          m_bMultiByteFlag = 0;
      }
    }
  } else {
    if (IsLoginTextAllowed(utf8.c_str())) {
      std::memset(m_szPassword, 0, sizeof(m_szPassword));
      std::copy(text.begin(), text.begin() + std::min<size_t>(text.size(), 64), m_szPassword);
    } else {
      SetDlgItemTextW(m_hDlg, ids::kEditPassword, m_szPassword);
    }
  }
  WipeWide(text);
  WipeNarrow(utf8);
  m_bFiltering = false;
}

void PrintOptionDlgBase::OnEmailChanged() {
  const std::u16string text = ItemText(m_hDlg, ids::kEditEmail, m_bLongAddress ? 256 : 128);
  std::memset(m_szEmail, 0, sizeof(m_szEmail));
  std::copy(text.begin(), text.end(), m_szEmail);
}

void PrintOptionDlgBase::OnCommand(WPARAM wParam, LPARAM) {
  const INT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (!m_bInitialised && id != 2) return;
  // A filter that puts a field's text back sees its own change: ignored.
  if (m_bFiltering && (id == ids::kEditLoginId || id == ids::kEditPassword)) return;
  switch (id) {
    case ids::kEditLoginId:
      if (code == EN_CHANGE) OnLoginIdChanged();
      break;
    case ids::kEditPassword:
      if (code == EN_CHANGE) OnPasswordChanged();
      break;
    case ids::kEditEmail:
      if (code == EN_CHANGE || code == EN_KILLFOCUS) OnEmailChanged();
      break;
    case 1:
      if (code == BN_CLICKED) OnOk();
      break;
    case 2:
      if (code == BN_CLICKED) OnCancel();
      break;
    default:
      break;
  }
}

void PrintOptionDlgBase::OnNotify(LPARAM lParam) {
  const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
  if (!pHdr || pHdr->idFrom != static_cast<UINT_PTR>(ids::kCodeList)) return;
  switch (pHdr->code) {
    case LVN_GETDISPINFOW: {
      auto* pInfo = reinterpret_cast<NMLVDISPINFOW*>(lParam);
      if (!(pInfo->item.mask & LVIF_TEXT) || !pInfo->item.pszText || pInfo->item.cchTextMax <= 0) break;
      const auto* pRow = reinterpret_cast<const Row*>(pInfo->item.lParam);
      const int sub = pInfo->item.iSubItem;
      const LPCWSTR src = (pRow && sub >= 0 && sub < 3) ? pRow->texts[sub] : u"";
      zv::ui::StrCopyW(pInfo->item.pszText, static_cast<size_t>(pInfo->item.cchTextMax), src);
      break;
    }
    case LVN_ITEMCHANGED:
      ReadSelectedCode();
      UpdateOkForSelection();
      break;
    case NM_CLICK: {
      LVHITTESTINFO hit{};
      const DWORD pos = GetMessagePos();
      hit.pt.x = static_cast<SHORT>(LOWORD(pos));
      hit.pt.y = static_cast<SHORT>(HIWORD(pos));
      ScreenToClient(m_hList, &hit.pt);
      SendMessageW(m_hList, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (hit.iItem >= 0 && static_cast<size_t>(hit.iItem) < m_rows.size()) {
        std::memset(m_szManageCode, 0, sizeof(m_szManageCode));
        std::copy(m_rows[static_cast<size_t>(hit.iItem)]->szCode,
                  m_rows[static_cast<size_t>(hit.iItem)]->szCode + (IsDlg2() ? 8 : 7), m_szManageCode);
      }
      UpdateOkForSelection();
      break;
    }
    default:
      break;
  }
}

// ---- OK and Cancel -------------------------------------------------------------

UINT PrintOptionDlgBase::RefusalStyle(bool bWithFarsi) const {
  const BYTE b = static_cast<BYTE>(m_wLanguage & 0xFF);
  const bool bRtl = b == 1 || b == 13 || (bWithFarsi && b == 41);
  return kStyleWarning | (bRtl ? kStyleRtl : 0);
}

void PrintOptionDlgBase::ShowRefusal(UINT uTextId, UINT uCaptionId, UINT uStyle, INT nFocusId) {
  WCHAR text[512] = {};
  WCHAR caption[256] = {};
  if (m_pPrinterData) {
    m_pPrinterData->GetString(uTextId, text, 511, nullptr, 0);
    m_pPrinterData->GetString(uCaptionId, caption, 255, nullptr, 0);
  }
  MessageBoxW(m_hDlg, text, caption, uStyle);
  if (HWND h = GetDlgItem(m_hDlg, nFocusId)) {
    SetFocus(h);
    SendMessageW(h, EM_SETSEL, 0, -1);
  }
}

bool PrintOptionDlgBase::CheckEmailRow(HWND hDlg) {
  const std::u16string address = ItemText(hDlg, ids::kEditEmail, m_bLongAddress ? 256 : 128);
  std::memset(m_szEmail, 0, sizeof(m_szEmail));
  std::copy(address.begin(), address.end(), m_szEmail);
  const INT r = m_bLongAddress ? zv::ui::ValidateEmailAddress2(m_szEmail, m_uCodePage)
                               : zv::ui::ValidateEmailAddress(m_szEmail, m_uCodePage);
  UINT text = 0;
  switch (r) {
    case -1: text = 8595; break;
    case -4: text = 8600; break;
    case -3: text = 8596; break;
    case -5: text = 8601; break;
    default: break;
  }
  if (r == 1 || text == 0) return true;
  ShowRefusal(text, 959, RefusalStyle(true), ids::kEditEmail);
  return false;
}

bool PrintOptionDlgBase::OkLoginForm() {
  const WORD wKind = Header().LoginIdForm();
  const WORD wMaxUser = Header().LoginIdExtended();
  std::u16string id = ItemText(m_hDlg, ids::kEditLoginId, IsDlg2() ? 2 * m_nMaxIdLength : m_nMaxIdLength);
  std::u16string password = ItemText(m_hDlg, ids::kEditPassword, 64);
  struct Wiper {
    std::u16string& a;
    std::u16string& b;
    ~Wiper() {
      WipeWide(a);
      WipeWide(b);
    }
  } wiper{id, password};
  if (IsDlg2()) {
    std::vector<WCHAR> buf(id.begin(), id.end());
    buf.push_back(0);
    zv::ui::TrimSpacesW(buf.data(), 1);
    id.assign(buf.data());
    WipeSecret(buf.data(), buf.size() * sizeof(WCHAR));
  }
  const UINT r = RefusalStyle(false);
  if (wMaxUser > 0) {
    const int nExtra = IsDlg2() ? Header().LoginIdMaxLength() : 0;
    const int check = CUserIDList::CheckUserNameW(id.c_str(), wMaxUser, wKind, nExtra);
    if (check == -1) return ShowRefusal(3449, 3432, r, ids::kEditLoginId), false;
    if (check == -2) return ShowRefusal(wKind == 0 ? 3419 : 3447, 3432, r, ids::kEditLoginId), false;
    if (check == -3) return ShowRefusal(3452, 3432, r, ids::kEditLoginId), false;
  } else {
    if (wKind == 0 && (id.empty() || id.size() > 16))
      return ShowRefusal(3419, 3402, kStyleWarning, ids::kEditLoginId), false;
    if (id.empty() || (wKind == 1 && id.size() > 64))
      return ShowRefusal(3447, 3432, r, ids::kEditLoginId), false;
  }
  if ((wKind == 0 && password.size() > 16) || (wKind == 1 && password.size() > 64))
    return ShowRefusal(3421, 3420, kStyleWarning, ids::kEditPassword), false;
  if (SetupByte(kSetupUserIdList) && SetupByte(kSetupLoginPrompt)) {
    UserIDEntry* pEntry = m_pUserIds->FindEntryW(id.c_str());
    if (!pEntry)
      return ShowRefusal(wKind == 1 ? 3471 : 3423, wKind == 1 ? 3432 : 3402, r, ids::kEditLoginId), false;
    if (!CUserIDList::CompareIdW(pEntry, password.c_str(), 64))
      return ShowRefusal(3424, 3420, r, ids::kEditPassword), false;
  } else if (SetupByte(kSetupUserIdList) && !SetupByte(kSetupLoginPrompt)) {
    if (m_pUserIds->FindEntryW(id.c_str()))
      return ShowRefusal(wKind == 1 ? 3475 : 3428, wKind == 1 ? 3432 : 3402, r, ids::kEditLoginId), false;
  }
  if (LoginEmailRowUsed() && !CheckEmailRow(m_hDlg)) return false;
  if (id.size() > static_cast<size_t>(m_nMaxIdLength)) id.resize(static_cast<size_t>(m_nMaxIdLength));
  std::fill(m_loginId.begin(), m_loginId.end(), 0);
  std::copy(id.begin(), id.end(), m_loginId.begin());
  std::memset(m_szPassword, 0, sizeof(m_szPassword));
  std::copy(password.begin(), password.begin() + std::min<size_t>(password.size(), 64), m_szPassword);
  return true;
}

bool PrintOptionDlgBase::OkCodeForm() {
  if (m_form == Form::kCodeList) {
    ReadSelectedCode();
    return true;
  }
  std::u16string code = ItemText(m_hDlg, ids::kEditCode, IsDlg2() ? 8 : 7);
  if (!zv::ui::IsAllDigitsW(code.c_str())) {
    SetDlgItemTextW(m_hDlg, ids::kEditCode, u"");
    code.clear();
  }
  const UINT r = RefusalStyle(true);
  if (IsDlg2() ? (code.empty() || code.size() > 8) : (code.size() != 4 && code.size() != 7))
    return ShowRefusal(IsDlg2() ? 988 : 974, 975, r, ids::kEditCode), false;
  if (m_bCodeList && !IsManageCodeListed(code.c_str())) return ShowRefusal(941, 975, r, ids::kEditCode), false;
  if (m_bRegisterCode && IsManageCodeListed(code.c_str())) return ShowRefusal(9037, 975, r, ids::kEditCode), false;
  if (CodeEmailRowUsed() && !CheckEmailRow(m_hDlg)) return false;
  std::memset(m_szManageCode, 0, sizeof(m_szManageCode));
  std::copy(code.begin(), code.end(), m_szManageCode);
  return true;
}

void PrintOptionDlgBase::OnOk() {
  const bool bOk = m_form == Form::kLogin ? OkLoginForm() : OkCodeForm();
  if (!bOk) return;
  m_nResult = 1;
  EndDialog(m_hDlg, 1);
}

void PrintOptionDlgBase::OnCancel() {
  if (m_pSetup && (SetupByte(kSetupUserLogin) || m_form == Form::kLogin)) {
    std::fill(m_loginId.begin(), m_loginId.end(), 0);
    WipeSecret(m_szPassword, sizeof(m_szPassword));
    std::memset(m_szPassword, 0, sizeof(m_szPassword));
  }
  if (m_pSetup && (SetupFlags() & kFlagRegisterCode)) std::memset(m_szManageCode, 0, sizeof(m_szManageCode));
  m_nResult = 0;
  EndDialog(m_hDlg, 2);
}

// ---- WM_DESTROY ----------------------------------------------------------------

void PrintOptionDlgBase::GetWindowsUserName(LPWSTR pszOut, size_t cchOut) const {
  pszOut[0] = 0;
  DWORD cch = static_cast<DWORD>(cchOut);
  if (GetUserNameW(pszOut, &cch)) return;
  pszOut[0] = 0;
  CHAR name[260] = {};
  DWORD cb = sizeof(name) - 1;
  if (zv::ui::ReadHKLMValueA("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "DefaultUserName",
                             reinterpret_cast<BYTE*>(name), &cb))
    Widen(pszOut, cchOut, name, sizeof(name));
}

void PrintOptionDlgBase::UpdateJobEmailList() {
  if (m_nResult != 1 || !m_pSetup || !m_pPrinterData) return;
  const DWORD f = SetupFlags();
  if (!(SetupByte(kSetupJobEmail) && SetupByte(kSetupJobEmailPrompt))) return;
  const bool bWhen = ((f & kFlagAccounting) && !SetupByte(kSetupCodeList)) || ((f & kFlagAccounting) && !(f & kFlagRegisterCode)) ||
                     (SetupByte(kSetupUserLogin) && !SetupByte(kSetupUserIdList));
  if (!bWhen) return;
  zv::state::StoreTransaction transaction;
  zv::ui::DeleteListWhenQueueEmpty(m_pPrinterData, CJobEmailList::kValueName, CJobEmailList::kLengthValueName);
  m_emailList.RemoveAll();
  m_pPrinterData->LoadJobEmailList(&m_emailList);
  if (m_bLongAddress)
    m_emailList.AddTailSecond(m_szEmail);
  else
    m_emailList.AddTail(m_szEmail);
  const bool bSaved = m_pPrinterData->SaveJobEmailList(&m_emailList);
  if (transaction.Status() == ERROR_SUCCESS && bSaved) transaction.Commit();
  if (m_bLongAddress) {
    std::memset(m_pSetup->wszJobEmailExt, 0, sizeof(m_pSetup->wszJobEmailExt));
    std::copy(m_szEmail, m_szEmail + 256, m_pSetup->wszJobEmailExt);
  } else {
    std::memset(m_pSetup->wszJobEmail, 0, sizeof(m_pSetup->wszJobEmail));
    std::copy(m_szEmail, m_szEmail + 128, m_pSetup->wszJobEmail);
  }
}

bool PrintOptionDlgBase::RegisterTypedCode() {
  if (!m_szManageCode[0]) return false;
  if (!m_pPrinterData) return true;
  // Read, append and write in one store transaction, so that a code another
  // process registers meanwhile is not lost.
  zv::state::StoreTransaction transaction;
  if (m_bRegisterCode) LoadManageList(m_pPrinterData);
  if (GetManageEntryCount() >= m_nMaxEntries) return true;
  std::unique_ptr<ManageCodeRecordW> e(new (std::nothrow) ManageCodeRecordW());
  if (!e) return true;
  std::memcpy(e->szCode, m_szManageCode, sizeof(e->szCode));
  GetWindowsUserName(e->szUserNames[0], 128);
  if (AddManageEntry(*e) && SaveManageList(m_pPrinterData, m_pPrinterData->GetPrinterHandle()) &&
      transaction.Status() == ERROR_SUCCESS) {
    const LONG rc = transaction.Commit();
    if (rc != ERROR_SUCCESS)
      DebugPrint("PrintOptionDlg2::RegisterTypedCode() - Error# %d - the code list was not stored\n",
                 static_cast<int>(rc));
  }
  return true;
}

void PrintOptionDlgBase::StoreLoginFields() {
  if (!m_pSetup) return;
  const WORD wKind = Header().LoginIdForm();
  const WORD wMaxUser = Header().LoginIdExtended();
  std::string id = ToUtf8(std::u16string(m_loginId.data()));
  std::string password = ToUtf8(std::u16string(m_szPassword));
  auto storePassword = [&](BYTE* pField, size_t cbField, int nWidth) {
    std::memset(pField, 0, cbField);
    const std::string cut = CutUtf8(password, static_cast<size_t>(nWidth) - 1);
    if (!WriteStoredPassword(pField, nWidth, cut.c_str()))
      DebugPrint("PrintOptionDlg2::OnDestroy() - the password could not be stored\n");
  };
  auto writeUserValues = [&](const CHAR* pId, DWORD cbId, const BYTE* pPass, int nWidth) {
    if (!m_pPrinterData) return;
    if (!m_pPrinterData->SetUserReg("ZvUserLoginIDClient", pId, REG_BINARY, cbId))
      DebugPrint("PrintOptionDlg2::OnDestroy() - the login ID value could not be written\n");
    if (!WriteProtectedPasswordBlock(m_pPrinterData, kLoginPassClientValue, pPass, nWidth))
      DebugPrint("PrintOptionDlg2::OnDestroy() - the password value could not be written\n");
  };
  auto& a2 = m_pSetup->sAdminFlags2;
  auto& a3 = m_pSetup->sAdminFlags3;
  if (wMaxUser > 0) {
    PutText(a3.szUserIDExt4, sizeof(a3.szUserIDExt4), id);
    BYTE* pPass = wKind != 0 ? a3.szPasswordExt3 : a2.szPassword;
    const int nWidth = wKind != 0 ? kSetupLoginPasswordExtWidth : kSetupLoginPasswordWidth;
    storePassword(pPass, wKind != 0 ? sizeof(a3.szPasswordExt3) : sizeof(a2.szPassword), nWidth);
    if (IsDlg2()) writeUserValues(a3.szUserIDExt4, sizeof(a3.szUserIDExt4), pPass, nWidth);
  } else if (wKind == 0) {
    PutText(a2.szUserID, sizeof(a2.szUserID), id);
    storePassword(a2.szPassword, sizeof(a2.szPassword), kSetupLoginPasswordWidth);
    if (m_nResult == 1) writeUserValues(a2.szUserID, sizeof(a2.szUserID), a2.szPassword, kSetupLoginPasswordWidth);
  } else if (wKind == 1) {
    PutText(a3.szUserIDExt3, sizeof(a3.szUserIDExt3), id);
    storePassword(a3.szPasswordExt3, sizeof(a3.szPasswordExt3), kSetupLoginPasswordExtWidth);
    if (m_nResult == 1)
      writeUserValues(a3.szUserIDExt3, sizeof(a3.szUserIDExt3), a3.szPasswordExt3, kSetupLoginPasswordExtWidth);
  }
  WipeNarrow(id);
  WipeNarrow(password);
}

void PrintOptionDlgBase::UpdateUserLoginList() {
  if (!m_pSetup || !m_pPrinterData) return;
  const WORD wKind = Header().LoginIdForm();
  zv::state::StoreTransaction transaction;
  if (SetupByte(kSetupUserIdList)) m_pUserIds->LoadList(m_pPrinterData);
  if (IsDlg2()) {
    const int limit = wKind == 0 ? 100 : (wKind == 1 ? 1000 : 0);
    if (m_pUserIds->GetCount() >= limit) return;
  }
  if (!m_loginId[0]) return;
  if (!IsDlg2() && !m_szPassword[0]) return;
  WCHAR user[33] = {};
  GetWindowsUserName(user, 32);
  std::unique_ptr<UserIDEntry> rec(new (std::nothrow) UserIDEntry());
  if (!rec) return;
  std::memset(rec.get(), 0, sizeof(*rec));
  std::string id, password;
  if (IsDlg2()) {
    id = ToUtf8(std::u16string(m_loginId.data()));
    password = ToUtf8(std::u16string(m_szPassword));
  } else {
    id.assign(643, '\0');
    password.assign(129, '\0');
    Narrow(id.data(), id.size(), m_loginId.data());
    Narrow(password.data(), password.size(), m_szPassword);
    id.resize(std::strlen(id.c_str()));
    password.resize(std::strlen(password.c_str()));
  }
  PutText(rec->szUserID, sizeof(rec->szUserID), id);
  PutText(reinterpret_cast<CHAR*>(rec->szPassword), sizeof(rec->szPassword), password);
  Narrow(rec->szUserName, 129, user);
  const int found = m_pUserIds->FindEntry(rec->szUserID);
  bool bChanged = false;
  if (found == -1) {
    bChanged = m_pUserIds->AddEntry(rec.get());
  } else {
    const std::string name(rec->szUserName);
    bChanged = m_pUserIds->SetCurrentEntry(rec->szUserID, reinterpret_cast<const char*>(rec->szPassword), name.c_str());
  }
  if (bChanged && m_pUserIds->SaveList(m_pPrinterData, m_pPrinterData->GetPrinterHandle()) &&
      transaction.Status() == ERROR_SUCCESS)
    transaction.Commit();
  WipeSecret(rec.get(), sizeof(*rec));
  WipeNarrow(id);
  WipeNarrow(password);
}

void PrintOptionDlgBase::OnDestroy() {
  if (!m_pSetup) return;
  Narrow(m_pSetup->sAdminFlags.szManageCode, sizeof(m_pSetup->sAdminFlags.szManageCode), m_szManageCode);
  if (m_nResult == 1 && m_pPrinterData) {
    CHAR code[16] = {};
    Narrow(code, sizeof(code), m_szManageCode);
    if (!m_pPrinterData->SetUserReg("ZvJobAccountClient", code, REG_BINARY, sizeof(code)))
      DebugPrint("PrintOptionDlg2::OnDestroy() - the code value could not be written\n");
    WipeSecret(code, sizeof(code));
  }
  UpdateJobEmailList();
  const DWORD f = SetupFlags();
  if ((f & kFlagAccounting) && (f & kFlagRegisterCode) && m_form == Form::kTypedCode) {
    if (!RegisterTypedCode()) return;
  }
  StoreLoginFields();
  if (SetupByte(kSetupUserIdList) == 1 && !SetupByte(kSetupLoginPrompt)) UpdateUserLoginList();
}
