// The virtual-mailbox selection of a document start: the prompt of
// CPrintOption and its dialog PrintOptionVMBDlg.
#include "ui/vmb_prompt.h"

#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/language_code_page.h"
#include "framework/module_mgr.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/dialog_text.h"
#include "framework/ui/help_files.h"
#include "framework/ui/ui_language.h"
#include "framework/virtual_mailbox_list.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/htmlhelp.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"
#include "ui/job_dialog_help.h"
#include "ui/print_option.h"

namespace zv::ui {
namespace {

constexpr UINT kStrCaption = 194, kStrLabel = 193, kStrOk = 915, kStrCancel = 916;
constexpr size_t kTextChars = 400;
// Limits both the records loaded and the marks written back; 256 bits fill eight 32-bit words of
// dwBoxBits.
constexpr size_t kMailboxBits = 256;
// Pairs of control id and help topic id for WinHelp, ended by a pair of zeros. Ids 1 and 2 are the
// OK and Cancel buttons.
constexpr DWORD kHelpPairs[] = {1009, 628, 1008, 628, 1, 124, 2, 125, 0, 0};

bool IsPdlWithMailboxes(BYTE bPdl) { return bPdl <= 3 || bPdl == 13; }

}  // namespace

// ---- The prompt --------------------------------------------------------------------

int CPrintOption::OnVirtualMailboxDlg(CPrinterData* pData) {
  ZV_TRACE_SCOPE("CPrintOption::OnVirtualMailboxDlg()");
  // The result tells the caller how to go on: 0 means that no prompt applies, 1 is OK, and 2 is
  // Cancel or a prompt that could not be shown.
  if (!pData) return 0;
  PRINTER_SETUP* pSetup = pData->GetPrinterSetup();
  auto* pMain = reinterpret_cast<PDMAIN*>(pData->FindPrivateBlock(1, 0));
  if (!pSetup || !pMain) return 0;
  CModuleMgr* pMgr = pData->GetModuleMgr();
  if (!pMgr) return 0;
  if (!IsPdlWithMailboxes(pSetup->bPdlId)) return 0;

  // The templates are in this library as installed.
  LPCSTR pszResolved = pMgr->GetModNameA("VQUU60_%s.dll");
  // The name is cut to 40 characters so that it fits szName with its terminator. A null result
  // gives an empty name, and then no module is looked up.
  const std::string name = pszResolved ? std::string(pszResolved).substr(0, 40) : std::string();
  WCHAR szName[41] = {};
  if (!name.empty()) zv::ui::CopyString(szName, 41, name.c_str(), GetACP(), true);
  const bool bAnsi = pData->GetPlatform() == 3;
  HMODULE hModule = nullptr;
  // GetModuleHandle finds a library that is already loaded in the process and takes no reference,
  // so there is nothing to free here. If it isn't loaded, hModule stays null.
  if (!name.empty()) hModule = bAnsi ? GetModuleHandleA(name.c_str()) : GetModuleHandleW(szName);

  // Starting at -1 puts a missing module on the same path as a dialog that failed to open.
  INT_PTR nResult = -1;
  {
    // The inner scope ends the dialog object, and with it its claim on s_pRunning, before the
    // result is handled.
    PrintOptionVMBDlg dlg;
    if (hModule) nResult = dlg.Run(GetDesktopWindow(), hModule, pData);
  }
  // DialogBoxParam reports failure as -1 or 0. OnCommand() ends the dialog with 1 or 2, so a
  // button's result can't be mistaken for a failure.
  if (nResult == -1 || nResult == 0) {
    // Without the prompt the job would go to mailboxes nobody chose.
    DebugPrint("CPrintOption::OnVirtualMailboxDlg() - the dialog could not be shown (error %d); the job is cancelled\n",
               static_cast<int>(GetLastError()));
    return 2;
  }
  // OnDestroy() has already put the choice into the private block, after OK and after Cancel
  // alike. A failed registry write is logged and does not change the result.
  if (pMain->Vmb.bListGiven) {
    if (!pData->SetUserReg("ZvVMBisSelected", &pMain->Vmb.bListGiven, REG_BINARY, 1))
      DebugPrint("Failed to write ZvVMBisSelected in registry: (%d)\n", static_cast<int>(GetLastError()));
    if (!pData->SetUserReg("ZvVMBEntry", pMain->Vmb.dwBoxBits, REG_BINARY, sizeof pMain->Vmb.dwBoxBits))
      DebugPrint("Failed to write ZvVMBEntry in registry: (%d)\n", static_cast<int>(GetLastError()));
  }
  return static_cast<int>(nResult);
}

// ---- The dialog ----------------------------------------------------------------

PrintOptionVMBDlg::PrintOptionVMBDlg() { s_pRunning = this; }

// The pointer is cleared just when it still names this object, so a dialog made later keeps its
// own entry.
PrintOptionVMBDlg::~PrintOptionVMBDlg() {
  if (s_pRunning == this) s_pRunning = nullptr;
}

UINT PrintOptionVMBDlg::CodePageOf(BYTE b) { return b == 24 ? GetACP() : zv::fw::CodePageOfLanguage(b); }

// The job language is tested first, so language byte 17 gives the Japanese template even with
// bAnsi set. After that ANSI wins over the Vista layout, which is the one choice that looks at
// wUiLanguage.
WORD PrintOptionVMBDlg::ChooseTemplate(WORD wLanguage, WORD wUiLanguage, bool bAnsi, bool bVistaOrLater) {
  switch (static_cast<BYTE>(wLanguage & 0xFF)) {
    case 193: return kTemplateTraditionalChinese;
    case 192: return kTemplateSimplifiedChinese;
    case 1:
    case 13:
    case 41: return kTemplateRightToLeft;
    case 18: return kTemplateKorean;
    case 17: return kTemplateJapanese;
    default: break;
  }
  if (bAnsi) return kTemplateAnsi;
  if (bVistaOrLater && IsVistaLayoutLanguage(wUiLanguage)) return kTemplateSegoe;
  return kTemplateDefault;
}

INT_PTR PrintOptionVMBDlg::Run(HWND parent, HINSTANCE module, CPrinterData* pPrinterData) {
  ZV_TRACE_SCOPE("PrintOptionVMBDlg::Run()");
  m_pPrinterData = pPrinterData;
  m_bAnsi = pPrinterData && pPrinterData->GetPlatform() == 3;
  m_pMain = pPrinterData ? reinterpret_cast<PDMAIN*>(pPrinterData->FindPrivateBlock(1, 0)) : nullptr;
  m_pSetup = pPrinterData ? pPrinterData->GetPrinterSetup() : nullptr;
  m_hParent = parent;
  m_hModule = module;
  // DialogProc gets no object through lParam, since 0 is passed below; it finds the dialog through
  // this pointer. The pointer must be set before the DialogBoxParam calls.
  s_pRunning = this;
  if (!pPrinterData || !module) {
    // This takes the same form as a failed DialogBoxParam, -1 with an error code, so the caller
    // needs one check for both.
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  const WORD wUiLanguage = pPrinterData->GetLanguageId();
  // A language the user has set replaces the driver's for texts, template and code page;
  // wUiLanguage still goes to ChooseTemplate() separately.
  m_wLanguage = (m_pSetup && m_pSetup->bUserSetChange) ? static_cast<WORD>(m_pSetup->dwUserLangID & 0xFFFF)
                                                         : wUiLanguage;
  m_wTemplate = ChooseTemplate(m_wLanguage, wUiLanguage, m_bAnsi, IsWinVistaOrLater());
  m_bRightToLeft = m_wTemplate == kTemplateRightToLeft;
  m_uCodePage = CodePageOf(static_cast<BYTE>(m_wLanguage & 0xFF));
  if (m_bAnsi)
    return DialogBoxParamA(module, MAKEINTRESOURCEA(m_wTemplate), parent, &PrintOptionVMBDlg::DialogProc, 0);
  return DialogBoxParamW(module, MAKEINTRESOURCEW(m_wTemplate), parent, &PrintOptionVMBDlg::DialogProc, 0);
}

// The old contents are cleared first, so a failed load leaves an empty list and no marks. m_marks
// runs parallel to the records: mark i belongs to record i.
bool PrintOptionVMBDlg::LoadVMBList() {
  m_records.clear();
  m_marks.clear();
  m_nRecords = 0;
  std::vector<BYTE> records;
  const DWORD count = zv::LoadVirtualMailboxRecords(m_pPrinterData, static_cast<DWORD>(kMailboxBits), &records);
  if (count == 0) return false;
  m_records = std::move(records);
  m_marks.assign(count, false);
  m_nRecords = static_cast<int>(count);
  return true;
}

INT_PTR PrintOptionVMBDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM) {
  auto* self = reinterpret_cast<PrintOptionVMBDlg*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  // The first message to arrive binds the window to the running dialog, even if it comes before
  // WM_INITDIALOG. Later messages take the object from the window itself.
  if (!self && s_pRunning) {
    self = s_pRunning;
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hWnd);
      return TRUE;
    case WM_COMMAND:
      self->OnCommand(wParam);
      return TRUE;
    case WM_DESTROY:
      self->OnDestroy();
      return TRUE;
    case WM_HELP:
      self->OnHelp();
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextMenu(wParam);
      return TRUE;
    default:
      return FALSE;
  }
}

void PrintOptionVMBDlg::SetText(int nId, UINT uStringId) {
  WCHAR sz[kTextChars + 1] = {};
  LoadUiString(m_pPrinterData, uStringId, sz, kTextChars + 1);
  if (m_bAnsi) {
    // Each character may need two bytes in the code page: 400 characters take 800 bytes, and the
    // terminator fits in the two that are left.
    char szA[2 * kTextChars + 2] = {};
    CopyString(szA, sizeof szA, sz, m_uCodePage, true);
    SetDlgItemTextA(m_hWnd, nId, szA);
  } else {
    SetDlgItemTextW(m_hWnd, nId, sz);
  }
}

bool PrintOptionVMBDlg::OnInitDialog(HWND hWnd) {
  m_hWnd = hWnd;
  SetText(IDOK, kStrOk);
  SetText(IDCANCEL, kStrCancel);
  SetText(kLabel, kStrLabel);
  LoadUiString(m_pPrinterData, kStrCaption, m_szCaption, 260);
  CopyString(m_szCaptionA, sizeof m_szCaptionA, m_szCaption, GetACP(), true);
  if (m_bAnsi)
    SetWindowTextA(hWnd, m_szCaptionA);
  else
    SetWindowTextW(hWnd, m_szCaption);

  LoadVMBList();
  HWND hList = GetDlgItem(hWnd, kList);
  for (int i = 0; hList && i < m_nRecords; ++i) {
    WCHAR szName[33] = {};
    // A record starts with a name of 64 bytes, which is 32 characters; the zeroed 33rd element of
    // szName ends the string in any case.
    std::memcpy(szName, Record(i), 64);  // terminated by the reader
    LRESULT pos;
    if (m_bAnsi) {
      char szNameA[130] = {};
      CopyString(szNameA, sizeof szNameA, szName, m_uCodePage, true);
      pos = SendMessageA(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(szNameA));
    } else {
      pos = SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(szName));
    }
    // A sorted list box may place the entry anywhere, so its position says nothing about the
    // record. The record index goes along as item data, and OnDestroy() maps it back. A negative
    // position means that the entry was not added.
    if (pos >= 0) SendMessageW(hList, LB_SETITEMDATA, static_cast<WPARAM>(pos), i);
  }
  if (hList) {
    // The first entry starts out selected, and OnCommand() keeps the selection from becoming
    // empty, so pressing OK at once still names a mailbox.
    SendMessageW(hList, LB_SETSEL, TRUE, 0);
    SetFocus(hList);
  }
  ShowWindow(hWnd, SW_SHOW);
  SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(hWnd);
  SetForegroundWindow(hWnd);
  if (!m_bRightToLeft) ResizeDlgItemBy(hWnd, kLabel, 40, 0);
  Widen();
  return true;
}

// Makes room for longer texts by language; other languages keep the template's size. For language
// byte 12 the window and the list grow by 90 and the OK button moves right by 45. Byte 13 also
// shifts the label.
void PrintOptionVMBDlg::Widen() {
  int dx = 0, move = 0, label = 0;
  switch (static_cast<BYTE>(m_wLanguage & 0xFF)) {
    case 7:
    case 24: dx = 35, move = 18; break;
    case 12: dx = 90, move = 45; break;
    case 13: dx = 35, move = 18, label = 35; break;
    case 14:
    case 22:
    case 25: dx = 65, move = 30; break;
    case 21: dx = 60, move = 30; break;
    default: return;
  }
  ResizeWindowBy(m_hWnd, dx, 0);
  ResizeDlgItemBy(m_hWnd, kList, dx, 0);
  MoveDlgItemBy(m_hWnd, IDOK, move, 0);
  if (label) MoveDlgItemBy(m_hWnd, kLabel, label, 0);
}

void PrintOptionVMBDlg::OnCommand(WPARAM wParam) {
  const int nId = LOWORD(wParam);
  if (nId == IDOK || nId == IDCANCEL) {
    // The flag must be set before the window goes away: OnDestroy() stores the marks just for a
    // dialog that was closed by one of its buttons.
    m_bClosedByButton = true;
    EndDialog(m_hWnd, nId == IDOK ? 1 : 2);
    return;
  }
  if (nId == kList && HIWORD(wParam) == LBN_SELCHANGE) {
    HWND hList = GetDlgItem(m_hWnd, kList);
    // When the user clears the last selected entry, the one at the caret is selected again.
    // LB_SETSEL sent by the program raises no LBN_SELCHANGE, so this doesn't call itself.
    if (hList && SendMessageW(hList, LB_GETSELCOUNT, 0, 0) == 0) {
      LRESULT caret = SendMessageW(hList, LB_GETCARETINDEX, 0, 0);
      if (caret < 0) caret = 0;
      SendMessageW(hList, LB_SETSEL, TRUE, caret);
    }
  }
}

// WM_DESTROY reaches the dialog before its child windows are destroyed, so the list box can still
// be read here.
void PrintOptionVMBDlg::OnDestroy() {
  if (!m_bClosedByButton) return;
  HWND hList = GetDlgItem(m_hWnd, kList);
  const LRESULT items = hList ? SendMessageW(hList, LB_GETCOUNT, 0, 0) : 0;
  for (LRESULT pos = 0; pos < items; ++pos) {
    const LRESULT index = SendMessageW(hList, LB_GETITEMDATA, static_cast<WPARAM>(pos), 0);
    if (index < 0 || index >= m_nRecords) continue;
    m_marks[static_cast<size_t>(index)] = SendMessageW(hList, LB_GETSEL, static_cast<WPARAM>(pos), 0) > 0;
  }
  if (!m_pMain) return;
  // The old bits are cleared first, so a mailbox chosen for an earlier job doesn't stay set.
  // bListGiven becomes 1 again with the first mark found.
  std::memset(m_pMain->Vmb.dwBoxBits, 0, sizeof m_pMain->Vmb.dwBoxBits);
  m_pMain->Vmb.bListGiven = 0;
  for (size_t i = 0; i < m_marks.size() && i < kMailboxBits; ++i) {
    if (!m_marks[i]) continue;
    m_pMain->Vmb.bListGiven = 1;
    // Record 37, for example, sets bit 5 of word 1, as 37 / 32 is 1 and 37 % 32 is 5.
    m_pMain->Vmb.dwBoxBits[i / 32] |= 1u << (i % 32);
  }
}

void PrintOptionVMBDlg::OnHelp() {
  const BYTE b = static_cast<BYTE>(m_wLanguage & 0xFF);
  char szName[kJobHelpFileChars] = {};
  ShowJobDialogHelp(m_pPrinterData, b, b, "21845.html", m_uCodePage, szName);
  std::strncpy(m_szHelpFile, szName, sizeof m_szHelpFile - 1);
}

void PrintOptionVMBDlg::OnContextMenu(WPARAM wParam) {
  if (!m_pPrinterData) return;
  LPCWSTR pszFolder = m_pPrinterData->GetDriverDirectory();
  const std::u16string file =
      zv::ui::ChooseContextHelpPath(pszFolder ? pszFolder : u"", static_cast<BYTE>(m_wLanguage & 0xFF));
  if (file.empty()) return;
  // For WM_CONTEXTMENU wParam holds the window that was clicked; WinHelp looks up that control's
  // id in kHelpPairs.
  HWND hTarget = reinterpret_cast<HWND>(wParam);
  if (!hTarget) return;
  char szPath[MAX_PATH * 2] = {};
  CopyString(szPath, sizeof szPath, file.c_str(), m_uCodePage, false);
  WinHelpA(hTarget, szPath, HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpPairs));
}

}  // namespace zv::ui
