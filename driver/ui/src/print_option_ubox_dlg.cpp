// The user-box, private-print and job-storage prompt: binding, template
// choice, the three dialog procedures, field filters, OK rules and layout.
#include "ui/print_option_ubox_dlg.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/language_code_page.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include "platform/commctrl_imagelist.h"
#include "platform/commctrl_listview.h"
#include "platform/identity.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_images.h"

namespace zv::ui {

// Runs the modal prompt that asks for a user box, a private-print code or a job-storage code. Run
// binds the printer data, picks the template and dialog procedure from the retention mode, and
// blocks until the dialog ends. The static procedures reach the object through s_pRunning, so
// messages go to the object bound last. Edit notifications filter and keep the text, OnOk and
// OnOkCode check it, and EndWith closes with 1 for accepted or 2 for cancelled. The box form works
// on the linked list at m_pBoxHead, whose order must not change while the list view is shown.
PrintOptionUBoxDlg* PrintOptionUBoxDlg::s_pRunning = nullptr;

namespace {

constexpr DWORD kModeMask = 0xFFFFF;  // pdMain +240 bits 0-19
// Modes 2 and 3 select the code forms. Another value, 10 included, brings up the box form; 10
// itself is tested just when the user cancels.
constexpr DWORD kModeJobStorage = 2;
constexpr DWORD kModePrivatePrint = 3;
constexpr DWORD kModeUserBox = 10;
constexpr DWORD kMaxBoxNumber = 1000;

// String ids of the resource module.
constexpr UINT kStrOk = 915, kStrCancel = 916, kStrBoxNumber = 7004, kStrPassword = 7005, kStrBoxList = 7017,
               kStrBoxName = 7002, kStrUserName = 7003, kStrSharedBox = 7021, kStrRequirePassword = 7006,
               kStrTitle = 7102, kStrCodePassword = 468, kStrLongCodePassword = 3405, kStrPrivatePrint = 7032,
               kStrJobStorage = 4691, kStrBadNumber = 7101, kStrLongPassword = 7103, kStrLongPasswordCaption = 7104,
               kStrBoxExists = 7107, kStrBoxPasswordLong = 3421, kStrBoxPasswordCaption = 3420,
               kStrWrongPassword = 3424, kStrBadLongCode = 9094, kStrCodeCaption = 478, kStrBadShortCode = 1100,
               kStrColumnNumber = 7018, kStrColumnName = 7019, kStrColumnUser = 7020;

constexpr UINT kBitmapSharedBox = 5100, kBitmapPersonalBox = 5101;

// The dialog's code page: the shared language table, except that 24 takes
// the process ANSI code page.
UINT DialogCodePageFor(BYTE bLanguage) { return bLanguage == 24 ? GetACP() : zv::fw::CodePageOfLanguage(bLanguage); }

// An empty text passes, so callers have to check the length themselves.
bool IsAsciiAlnum(const std::u16string& text) {
  for (char16_t c : text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return false;
  return true;
}

// The integer value of a decimal text (digits only; 0 for anything else).
DWORD NumberOf(const std::u16string& text) {
  // "0012" gives 12 and "12a" gives 0, which is also the value of an empty text.
  DWORD n = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    n = n * 10 + static_cast<DWORD>(c - u'0');
    // Stops before the value can overflow. The result is then merely "too large", not the exact
    // number, which is enough for the comparison with 1000.
    if (n > 100000) return n;
  }
  return n;
}

DWORD NumberOf(const char* pszText, size_t cbField) {
  std::u16string text;
  // The field may be full and without a terminator, so cbField bounds the read. The cast keeps
  // bytes from 0x80 up from being sign-extended.
  for (size_t i = 0; i < cbField && pszText[i]; ++i) text.push_back(static_cast<unsigned char>(pszText[i]));
  return text.empty() ? 0 : NumberOf(text);
}

void SelectAll(HWND hDlg, int nId) {
  HWND h = GetDlgItem(hDlg, nId);
  if (!h) return;
  SetFocus(h);
  SendMessageW(h, EM_SETSEL, 0, -1);
}

// The caret one place left of the selection start.
void CaretBack(HWND hEdit, DWORD dwStart) {
  // The test for 0 keeps the unsigned subtraction from wrapping round. A character refused at
  // position 3 leaves the caret at 2.
  const DWORD pos = dwStart > 0 ? dwStart - 1 : 0;
  SendMessageW(hEdit, EM_SETSEL, pos, pos);
}

DWORD SelectionStart(HWND hEdit) {
  DWORD dwStart = 0, dwEnd = 0;
  SendMessageW(hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), reinterpret_cast<LPARAM>(&dwEnd));
  return dwStart;
}

}  // namespace

// ---- Object -------------------------------------------------------------------

PrintOptionUBoxDlg::PrintOptionUBoxDlg() {
  // The process code page is taken over just when it is in this list; otherwise the member keeps
  // its initial value. GetLocalizedDlgID replaces it for the box form, while the code forms go on
  // with what is set here.
  const UINT acp = GetACP();
  for (UINT cp : {874u, 932u, 936u, 949u, 950u, 1250u, 1251u, 1253u, 1254u, 1255u, 1256u})
    if (acp == cp) m_uCodePage = acp;
  s_pRunning = this;
}

// Frees the box list and both fonts, which the dialog's controls use until it closes. The codes
// and passwords are overwritten before their strings release the memory.
PrintOptionUBoxDlg::~PrintOptionUBoxDlg() {
  if (m_bBoxListLoaded || m_pBoxHead) ClearBoxList();
  if (m_hPasswordFont) DeleteObject(m_hPasswordFont);
  if (m_hListFont) DeleteObject(m_hListFont);
  WipeSecret(m_boxPassword.data(), m_boxPassword.size() * sizeof(char16_t));
  WipeSecret(m_passwordEcho.data(), m_passwordEcho.size() * sizeof(char16_t));
  WipeSecret(m_shortCode.data(), m_shortCode.size());
  WipeSecret(m_longCode.data(), m_longCode.size());
  WipeSecret(m_storageShort.data(), m_storageShort.size());
  WipeSecret(m_storageLong.data(), m_storageLong.size());
  m_PrivatePrintList.RemoveAll();
  m_UserBoxList.RemoveAll();
  m_JobStorageList.RemoveAll();
  // Another object may have bound itself in the meantime; its pointer must survive this
  // destructor.
  if (s_pRunning == this) s_pRunning = nullptr;
}

// Just the low 20 bits hold the mode. Without main data the answer is 0, which leads to the box
// form.
DWORD PrintOptionUBoxDlg::RetentionMode() const { return m_pMain ? (m_pMain->dwJobRetention & kModeMask) : 0; }

WORD PrintOptionUBoxDlg::UserBoxMode() const { return m_pMain ? m_pMain->UserBox.wUserBoxMode : 0; }

// A language set by the user in the printer setup wins over the printer data's language; 9 remains
// when there is neither.
void PrintOptionUBoxDlg::ChooseLanguage() {
  m_wLanguage = 9;
  if (m_pSetup && m_pSetup->bUserSetChange)
    m_wLanguage = static_cast<WORD>(m_pSetup->dwUserLangID & 0xFFFF);
  else if (m_pPrinterData)
    m_wLanguage = m_pPrinterData->GetLanguageId();
}

// Answers 1 for an accepted prompt and 2 for a cancelled one or one that could not be shown. The
// members are bound first, because the language, mode and template choices below read them.
INT_PTR PrintOptionUBoxDlg::Run(HWND parent, HINSTANCE templateModule, CPrinterData* pPrinterData) {
  ZV_TRACE_SCOPE("CUserDriver::Run()");
  m_pPrinterData = pPrinterData;
  m_pMain = pPrinterData ? reinterpret_cast<PDMAIN*>(pPrinterData->GetMainPrivateData()) : nullptr;
  m_pSetup = pPrinterData ? pPrinterData->GetPrinterSetup() : nullptr;
  m_hwndParent = parent;
  m_hinstResource = templateModule;
  const ModelDataRecord* pHeader = pPrinterData ? pPrinterData->GetModelHeader() : nullptr;
  // Chooses between two kinds of code: up to 32 letters and digits, or four digits. Labels, edit
  // fields and OK rules of the code forms follow this flag.
  m_bLongCodes = pHeader && ModelHeader(pHeader).Has(model_header::kJobStorageAlphaNumeric);
  s_pRunning = this;
  DebugPrint("CUserDriver::Run() m_hinstResource = ,%d m_hwndParent = ,%d\n",
             static_cast<int>(reinterpret_cast<intptr_t>(m_hinstResource)),
             static_cast<int>(reinterpret_cast<intptr_t>(m_hwndParent)));
  ChooseLanguage();
  if (!pPrinterData || !templateModule) {
    DebugPrint("PrintOptionUBoxDlg::Run(): no printer data or no template module; the job is cancelled\n");
    return 2;
  }

  WORD wTemplate = 0;
  DLGPROC pfnProc = nullptr;
  switch (RetentionMode()) {
    case kModePrivatePrint:
      wTemplate = GetCodeDlgID();
      pfnProc = &PrintOptionPrivatePrintDlgProc;
      break;
    case kModeJobStorage:
      wTemplate = GetCodeDlgID();
      pfnProc = &PrintOptionJobStorageDlgProc;
      break;
    default:
      // This call also counts the user's own boxes and sets the code page, and the form relies on
      // both. It has to run before the dialog is created.
      wTemplate = GetLocalizedDlgID();
      pfnProc = &PrintOptionUBoxDlgProc;
      break;
  }
  const INT_PTR nResult = DialogBoxParamW(m_hinstResource, MAKEINTRESOURCEW(wTemplate), m_hwndParent, pfnProc,
                                          reinterpret_cast<LPARAM>(this));
  // DialogBoxParamW reports its own failures as -1 or 0. The handlers end the dialog with 1 or 2,
  // so an answer cannot be mistaken for a failure.
  if (nResult == -1 || nResult == 0) {
    // Without the prompt the job would start without its box or code.
    DebugPrint("PrintOptionUBoxDlg::Run(): the dialog %d could not be shown (error %d); the job is cancelled\n",
               static_cast<int>(wTemplate), static_cast<int>(GetLastError()));
    return 2;
  }
  return nResult;
}

// ---- Template choice ------------------------------------------------------------

bool PrintOptionUBoxDlg::IsSegoeUILanguage(WORD wLanguageId) { return IsVistaLayoutLanguage(wLanguageId); }

WORD PrintOptionUBoxDlg::GetLocalizedDlgID() {
  ZV_TRACE_SCOPE("CUserDriver::GetLocalizedDlgID()");
  // Mode 3 picks its template by this count, and InitBoxControls and OnOk later branch on the same
  // number, so it must be up to date before the choice.
  CountOwnBoxes();
  m_uCodePage = DialogCodePageFor(DialogLanguageByte());
  const bool bSegoe = IsWinVistaOrLater() && m_pPrinterData && IsSegoeUILanguage(m_pPrinterData->GetLanguageId());
  const WORD wMode = UserBoxMode();
  // Columns: mode 0, mode 2, mode 3 without own box, mode 3 with own boxes,
  // any other mode.
  struct Row {
    WORD w[5];
  };
  // Languages with a row of their own ignore bSegoe; the default row picks between two sets.
  // Language 17 in mode 3 without an own box gives 138. A default language in mode 2 gives 156
  // with bSegoe and 133 without.
  Row row{};
  switch (DialogLanguageByte()) {
    case 17: row = {{126, 132, 138, 132, 125}}; break;
    case 18: row = {{127, 134, 140, 134, 127}}; break;
    case 192: row = {{128, 135, 142, 135, 128}}; break;
    case 193: row = {{129, 136, 141, 136, 129}}; break;
    default:
      row = {{static_cast<WORD>(bSegoe ? 154 : 125), static_cast<WORD>(bSegoe ? 156 : 133),
              static_cast<WORD>(bSegoe ? 155 : 139), static_cast<WORD>(bSegoe ? 156 : 133), 125}};
      break;
  }
  switch (wMode) {
    case 0: return row.w[0];
    case 2: return row.w[1];
    case 3: return m_dwOwnBoxes == 0 ? row.w[2] : row.w[3];
    default: return row.w[4];
  }
}

WORD PrintOptionUBoxDlg::GetCodeDlgID() const {
  const BYTE b = DialogLanguageByte();
  // These three languages share one template, whatever the Windows version.
  if (b == 1 || b == 13 || b == 41) return 171;
  const bool bSegoe = IsWinVistaOrLater() && m_pPrinterData && IsSegoeUILanguage(m_pPrinterData->GetLanguageId());
  return bSegoe ? 170 : 169;
}

// Tells whether OnOkCode may accept an empty private-print code. Class 3 with family 62 may;
// families 61 and 70 may not. Without a model header a code is required.
bool PrintOptionUBoxDlg::AllowsEmptyCode() const {
  const ModelDataRecord* pHeader = m_pPrinterData ? m_pPrinterData->GetModelHeader() : nullptr;
  if (!pHeader) return false;
  const ModelHeader header(pHeader);
  const DWORD dwClass = header.DeviceClassNibble();
  const DWORD dwFamily = header.ModelFamily();
  return dwClass >= 3 && dwFamily >= 62 && dwFamily != 70;
}

// ---- Texts ---------------------------------------------------------------------------

std::u16string PrintOptionUBoxDlg::LoadText(UINT uId) const {
  WCHAR sz[401] = {};
  LoadUiString(m_pPrinterData, uId, sz, 401);
  return std::u16string(sz);
}

// Text beyond cchMax is cut off silently. A caller that wants to detect overlong input therefore
// asks for more than its limit, as OnOk does with 17 for a 16-character password.
std::u16string PrintOptionUBoxDlg::ItemText(int nId, size_t cchMax) const {
  HWND h = m_hWnd ? GetDlgItem(m_hWnd, nId) : nullptr;
  if (!h) return {};
  // One extra element for the terminator that GetWindowTextW writes; the resize below removes it
  // from the string again.
  std::u16string text(cchMax + 1, u'\0');
  const int n = GetWindowTextW(h, text.data(), static_cast<int>(cchMax + 1));
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

void PrintOptionUBoxDlg::SetItemText(int nId, const std::u16string& text) {
  if (HWND h = m_hWnd ? GetDlgItem(m_hWnd, nId) : nullptr) SetWindowTextW(h, text.c_str());
}

// Converts with the dialog's code page and holds at most 400 characters.
std::u16string PrintOptionUBoxDlg::Widen(const std::string& text) const {
  WCHAR sz[401] = {};
  CopyString(sz, 401, text.c_str(), m_uCodePage, false);
  return std::u16string(sz);
}

std::string PrintOptionUBoxDlg::Narrow(const std::u16string& text) const {
  std::string out(0x4000, '\0');
  CopyString(out.data(), out.size(), text.c_str(), m_uCodePage, false);
  // The buffer is far larger than the text, so the string is cut at its first null byte. A
  // conversion that writes nothing gives an empty string, which FilterPasswordText treats as a
  // refused character.
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Fills labels and buttons for the form in use. The caption is just stored in m_title here; the
// init handlers set it on the window afterwards.
void PrintOptionUBoxDlg::SetDialogTexts() {
  if (!m_hWnd) return;
  const bool bBox = RetentionMode() != kModePrivatePrint && RetentionMode() != kModeJobStorage;
  if (bBox) {
    const std::pair<int, UINT> texts[] = {{IDOK, kStrOk},
                                          {IDCANCEL, kStrCancel},
                                          {kNumberLabel, kStrBoxNumber},
                                          {kPasswordLabel, kStrPassword},
                                          {kListLabel, kStrBoxList},
                                          {kNameLabel, kStrBoxName},
                                          {kUserLabel, kStrUserName},
                                          {kSharedBox, kStrSharedBox},
                                          {kRequirePassword, kStrRequirePassword}};
    for (const auto& [id, str] : texts) SetItemText(id, LoadText(str));
    m_title = LoadText(kStrTitle);
    const BYTE b = DialogLanguageByte();
    // In these three languages the password field gets a font of its own. GetPasswordFont keeps
    // ownership, so the control must not delete it.
    if ((b == 17 || b == 192 || b == 193) && GetDlgItem(m_hWnd, kPasswordEdit))
      SendMessageW(GetDlgItem(m_hWnd, kPasswordEdit), WM_SETFONT, reinterpret_cast<WPARAM>(GetPasswordFont()), TRUE);
  } else {
    SetItemText(IDOK, LoadText(kStrOk));
    SetItemText(IDCANCEL, LoadText(kStrCancel));
    SetItemText(kPasswordLabel, LoadText(m_bLongCodes ? kStrLongCodePassword : kStrCodePassword));
    m_title = LoadText(RetentionMode() == kModePrivatePrint ? kStrPrivatePrint : kStrJobStorage);
  }
}

// Created at the first call and kept until the destructor. The negative height asks for character
// height: 8 points at 96 dpi give MulDiv(8, 96, 72) = 11, so -11.
HFONT PrintOptionUBoxDlg::GetPasswordFont() {
  if (m_hPasswordFont) return m_hPasswordFont;
  HDC hdc = GetDC(nullptr);
  const int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
  if (hdc) ReleaseDC(nullptr, hdc);
  m_hPasswordFont = CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                IsWinVistaOrLater() ? u"Segoe UI" : u"Microsoft Sans Serif");
  return m_hPasswordFont;
}

int PrintOptionUBoxDlg::Message(UINT uTextId, UINT uCaptionId, bool bRtlAllowed, int nFocusId) {
  UINT uType = MB_OK | MB_ICONEXCLAMATION;
  const BYTE b = DialogLanguageByte();
  // Right-to-left reading needs both the caller's consent and one of these two languages.
  if (bRtlAllowed && (b == 1 || b == 13)) uType |= MB_RTLREADING | MB_RIGHT;
  const std::u16string text = LoadText(uTextId), caption = LoadText(uCaptionId);
  const int nAnswer = MessageBoxW(m_hWnd, text.c_str(), caption.c_str(), uType);
  // Runs after the message box has closed, so the refused entry is selected and the next key
  // replaces it. An id of 0 leaves the focus alone.
  if (nFocusId) SelectAll(m_hWnd, nFocusId);
  return nAnswer;
}

// m_dwResult keeps 1 for accepted and 0 for the rest, while the dialog itself returns nResult to
// Run. EndDialog marks the dialog for closing; the controls still exist until the handler returns.
void PrintOptionUBoxDlg::EndWith(int nResult) {
  m_dwResult = nResult == 1 ? 1 : 0;
  EndDialog(m_hWnd, nResult);
}

// The help file follows the driver's own language when the setup asks for
// one, else the UI language, read again at every request; the web help is
// given the language the dialog keeps.
BYTE PrintOptionUBoxDlg::HelpFileLanguageByte() const {
  if (!m_pPrinterData) return 9;
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  if (pSetup && pSetup->bUserSetChange) return static_cast<BYTE>(pSetup->dwUserLangID & 0xFF);
  return static_cast<BYTE>(m_pPrinterData->GetLanguageId() & 0xFF);
}

// The topic goes to the web-help program first, then to the HTML help
// viewer on the compiled help file of the driver folder (the English file
// when the language's file is missing). The window is not used: the viewer
// opens without an owner.
bool PrintOptionUBoxDlg::ShowHelp(HWND /*hWnd*/, const char* pszTopic) {
  if (!m_pPrinterData) return false;
  const bool bShown = ShowJobDialogHelp(m_pPrinterData, HelpFileLanguageByte(), DialogLanguageByte(), pszTopic,
                                        m_uCodePage, m_szHelpFile);
  if (!bShown) DebugPrint("PrintOptionUBoxDlg::ShowHelp(): no help for %s\n", pszTopic ? pszTopic : "");
  return bShown;
}

// ---- Layout ------------------------------------------------------------------------

void PrintOptionUBoxDlg::AdjustLayoutForLanguage(int nCodeField) {
  // nCodeField is 0 for the box form, otherwise the id of the code edit in use. Languages without
  // a case here keep the layout of the template.
  if (!m_hWnd) return;
  const BYTE b = DialogLanguageByte();
  HWND h = m_hWnd;
  if (nCodeField == 0) {
    // The line loses dLine in width and moves by the same amount, which makes room for the wider
    // check box while the line's far end stays put.
    auto shared = [&](int dBox, int dLine) {
      ResizeDlgItemBy(h, kSharedBox, dBox, 0);
      ResizeDlgItemBy(h, kSharedLine, -dLine, 0);
      MoveDlgItemBy(h, kSharedLine, dLine, 0);
    };
    switch (b) {
      case 8: shared(20, 10); break;
      case 18:
        ResizeDlgItemBy(h, kSharedBox, 25, 5);
        ResizeDlgItemBy(h, kRequirePassword, 25, 5);
        break;
      case 22:
        if (IsWinVistaOrLater()) shared(10, 10);
        break;
      case 25: shared(100, 100); break;
      case 39: shared(30, 30); break;
      default: break;
    }
    return;
  }
  // The label gains 30, and the field moves by 30 and shrinks by 30, so its far edge stays where
  // it was.
  if (b == 8 || b == 16) {
    ResizeDlgItemBy(h, kPasswordLabel, 30, 0);
    MoveDlgItemBy(h, nCodeField, 30, 0);
    ResizeDlgItemBy(h, nCodeField, -30, 0);
  } else if (b == 10 || b == 22) {
    // 1046 is 0x0416, whose low byte is 22, so this branch belongs to one variant of language 22.
    // Language 10 and the other variants of 22 take the branch below.
    if (m_wLanguage == 1046) {
      ResizeDlgItemBy(h, kPasswordLabel, 25, 0);
      MoveDlgItemBy(h, nCodeField, 25, 0);
      ResizeDlgItemBy(h, nCodeField, -25, 0);
    } else {
      MoveDlgItemBy(h, kPasswordLabel, -15, 0);
      ResizeDlgItemBy(h, kPasswordLabel, 25, 10);
      MoveDlgItemBy(h, nCodeField, 20, 0);
      ResizeDlgItemBy(h, nCodeField, -18, 0);
    }
  }
}

// ---- The user-box form ----------------------------------------------------------

INT_PTR PrintOptionUBoxDlg::PrintOptionUBoxDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  DebugPrint("CUserDriver::PrintOptionUBoxDlgProc()\n");
  // The object comes from the static pointer because dialogs receive messages before
  // WM_INITDIALOG, when nothing is attached to the window yet.
  PrintOptionUBoxDlg* self = s_pRunning;
  if (!self) return 0;
  // The first message binds the window, whichever it is. The mirrored layout is set at that
  // moment, before OnInitDialog fills and moves the controls.
  if (!self->m_hWnd) {
    self->m_hWnd = hDlg;
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    const BYTE b = self->DialogLanguageByte();
    if (b == 1 || b == 13)
      SetWindowLongPtrW(hDlg, GWL_EXSTYLE, GetWindowLongPtrW(hDlg, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
  }
  switch (uMsg) {
    case WM_INITDIALOG:
      DebugPrint("CUserDriver::WM_INITDIALOG()\n");
      self->OnInitDialog(hDlg);
      return TRUE;
    case WM_COMMAND: self->OnCommand(wParam); return TRUE;
    case WM_NOTIFY: self->OnNotify(lParam); return TRUE;
    case WM_DESTROY: self->OnDestroy(); return TRUE;
    case WM_HELP: self->ShowHelp(hDlg, "59775.html"); return TRUE;
    // Reported as handled, so no default context menu action follows.
    case WM_CONTEXTMENU: return TRUE;
    default: return 0;
  }
}

// Prepares the form in a fixed order: texts, box list, controls, limits, then display and focus.
// The list must be loaded before InitBoxControls, which shows it.
void PrintOptionUBoxDlg::OnInitDialog(HWND hDlg) {
  ZV_TRACE_SCOPE("CUserDriver::OnInitDialog()");
  m_hWnd = hDlg;
  SetDialogTexts();
  m_pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  // Without a printer setup m_bInitialised stays false, so just OK and Cancel still work.
  if (!m_pSetup) return;
  const WORD wMode = UserBoxMode();
  if (wMode == 2 || wMode == 3) m_bBoxListLoaded = LoadBoxList();
  if (wMode == 0) HideDlgItem(hDlg, kNumberCombo);
  InitBoxControls();
  // These limits hold for typed and pasted input, not for text the program sets. OnOk therefore
  // checks the lengths of number and password again.
  SendDlgItemMessageW(hDlg, kNameEdit, EM_LIMITTEXT, 32, 0);
  SendDlgItemMessageW(hDlg, kNumberEdit, EM_LIMITTEXT, 4, 0);
  SendDlgItemMessageW(hDlg, kPasswordEdit, EM_LIMITTEXT, 16, 0);
  SetWindowTextW(hDlg, m_title.c_str());
  ShowWindow(hDlg, SW_SHOW);
  SetWindowPos(hDlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(hDlg);
  // The two entry forms start in the number field, the two list forms in the password field.
  const bool bNewBox = wMode == 3 && m_dwOwnBoxes == 0;
  if (wMode == 0 || bNewBox)
    SetFocus(GetDlgItem(hDlg, kNumberEdit));
  else if (wMode == 2 || wMode == 3)
    SetFocus(GetDlgItem(hDlg, kPasswordEdit));
  SetForegroundWindow(hDlg);
  // Set last, so that the notifications raised while the controls were being filled are ignored by
  // OnCommand and OnNotify.
  m_bInitialised = true;
}

void PrintOptionUBoxDlg::EnablePassword(bool bEnable) {
  if (bEnable) {
    EnableDlgItem(m_hWnd, kPasswordEdit);
    EnableDlgItem(m_hWnd, kPasswordLabel);
  } else {
    DisableDlgItem(m_hWnd, kPasswordEdit);
    DisableDlgItem(m_hWnd, kPasswordLabel);
  }
}

// Three cases: a list of boxes, the form for a new box, or mode 0, where just the layout is
// adjusted. In the first two the password starts disabled until the selection or the check boxes
// allow it.
void PrintOptionUBoxDlg::InitBoxControls() {
  const WORD wMode = UserBoxMode();
  if (wMode == 2 || (wMode == 3 && m_dwOwnBoxes > 0)) {
    EnablePassword(false);
    // The rows need the columns, so a failed column or an empty box list leaves the view without
    // entries.
    if (InsertBoxColumns() && m_pBoxHead) FillBoxListView();
  } else if (wMode == 3) {
    EnablePassword(false);
    const std::u16string user = CurrentUserName();
    SetItemText(kNameEdit, user);
    SetItemText(kUserEdit, user);
    // With user login the new box starts as personal, and its password controls wait until the
    // user ticks the shared box. Without it the box is fixed as shared and just the password
    // remains a choice.
    if (m_pSetup->sAdminFlags2.bUserLogin) {
      EnableDlgItem(m_hWnd, kSharedBox);
      CheckDlgButton(m_hWnd, kSharedBox, BST_UNCHECKED);
      DisableDlgItem(m_hWnd, kRequirePassword);
      DisableDlgItem(m_hWnd, kPasswordEdit);
    } else {
      CheckDlgButton(m_hWnd, kSharedBox, BST_CHECKED);
      DisableDlgItem(m_hWnd, kSharedBox);
      EnableDlgItem(m_hWnd, kRequirePassword);
      // The edit field follows the current state of its check box, the same rule OnCommand applies
      // on a click.
      if (IsDlgButtonChecked(m_hWnd, kRequirePassword) == BST_CHECKED)
        EnableDlgItem(m_hWnd, kPasswordEdit);
      else
        DisableDlgItem(m_hWnd, kPasswordEdit);
    }
  }
  AdjustLayoutForLanguage(0);
}

// Asks Windows for the user first. A name that does not fit into 64 characters makes that call
// fail, and the logon default from the registry is tried instead. An empty text means neither
// source had a name.
std::u16string PrintOptionUBoxDlg::CurrentUserName() const {
  WCHAR sz[65] = {};
  DWORD cch = 65;
  if (GetUserNameW(sz, &cch) && sz[0]) return std::u16string(sz);
  BYTE buffer[260] = {};
  // The last byte is held back and stays 0, and strnlen bounds the read as well, since a registry
  // text need not be terminated.
  DWORD cb = sizeof(buffer) - 1;
  if (ReadHKLMValueA("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "DefaultUserName", buffer, &cb))
    return Widen(std::string(reinterpret_cast<const char*>(buffer), strnlen(reinterpret_cast<const char*>(buffer), cb)));
  return {};
}

// upperUser must already be in upper case; just the owner's name is converted here, so the
// comparison ignores case.
bool PrintOptionUBoxDlg::IsOwnBox(const UserBoxRecord& record, const std::u16string& upperUser) const {
  const std::u16string owner(record.szBoxUserName, zv::StrLenN(record.szBoxUserName, 129));
  return zv::ToUpper(owner) == upperUser;
}

// In mode 2 a login shows all boxes and no login the shared ones. In mode 3 without a login a box
// must be both the user's own and shared.
bool PrintOptionUBoxDlg::ListsBox(const UserBoxRecord& record, const std::u16string& upperUser) const {
  const bool bLogin = m_pSetup && m_pSetup->sAdminFlags2.bUserLogin;
  const bool bOwn = IsOwnBox(record, upperUser);
  if (UserBoxMode() == 2) return bLogin || record.bShared;
  if (!bLogin) return bOwn && record.bShared;
  // With a login and one own box, that box alone is listed. With two or more, shared boxes of
  // other users appear as well.
  if (m_dwOwnBoxes <= 1) return bOwn;
  return bOwn || record.bShared;
}

bool PrintOptionUBoxDlg::InsertBoxColumns() {
  HWND hList = GetDlgItem(m_hWnd, kBoxList);
  if (!hList) return false;
  const BYTE b = DialogLanguageByte();
  const char16_t* face = u"Microsoft Sans Serif";
  int points = 8;
  switch (b) {
    case 17: face = u"Ms UI Gothic"; points = 9; break;
    case 18: face = u"Gulim"; points = 9; break;
    case 192: face = u"Simsun"; points = 9; break;
    case 193: face = u"PMingliu"; points = 9; break;
    default: break;
  }
  HDC hdc = GetDC(nullptr);
  const int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
  if (hdc) ReleaseDC(nullptr, hdc);
  // Kept as a member because the list view uses the font without owning it; it must live as long
  // as the window.
  if (!m_hListFont)
    m_hListFont = CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
  SendMessageW(hList, WM_SETFONT, reinterpret_cast<WPARAM>(m_hListFont), TRUE);
  const std::pair<UINT, int> columns[] = {{kStrColumnNumber, 70}, {kStrColumnName, 105}, {kStrColumnUser, 178}};
  for (int i = 0; i < 3; ++i) {
    // pszText needs writable memory, so the heading is copied to a local string that lives until
    // the message returns.
    std::u16string heading = LoadText(columns[i].first);
    LVCOLUMNW col{};
    col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    col.fmt = LVCFMT_LEFT;
    col.cx = columns[i].second;
    col.pszText = heading.data();
    col.iSubItem = i;
    if (SendMessageW(hList, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&col)) == -1) return false;
  }
  return true;
}

// Fills the view from the box list and selects the first row. Rows carry the box's position in the
// linked list, which is how CompareBoxItems finds their texts again.
void PrintOptionUBoxDlg::FillBoxListView() {
  HWND hList = GetDlgItem(m_hWnd, kBoxList);
  if (!hList) return;
  SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
               LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  // State 1 sorts upwards and 2 downwards. As a click switches the state first, the first click on
  // a column sorts it downwards.
  m_dwSort[0] = m_dwSort[1] = m_dwSort[2] = 1;
  HIMAGELIST hImages = ImageList_Create(16, 16, ILC_COLOR4 | ILC_MASK, 2, 0);
  HMODULE hRes = m_pPrinterData ? m_pPrinterData->GetResourceModule() : nullptr;
  // The order matters: the personal picture becomes image 0 and the shared one image 1, the
  // numbers the rows use in iImage.
  for (UINT id : {kBitmapPersonalBox, kBitmapSharedBox}) {
    HBITMAP hBitmap = hRes ? static_cast<HBITMAP>(LoadImageW(hRes, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0)) : nullptr;
    if (hImages) ImageList_Add(hImages, hBitmap, nullptr);
    // The image list holds its own copy, so the loaded bitmap can go.
    if (hBitmap) DeleteObject(hBitmap);
  }
  if (hImages) SendMessageW(hList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(hImages));

  const std::u16string upper = zv::ToUpper(CurrentUserName());
  int nRow = 0, nIndex = 0;
  // nIndex counts skipped boxes too, since it must match the position in the whole list. If the
  // second of three boxes is hidden, rows 0 and 1 carry the indexes 0 and 2.
  for (const UserBoxNode* p = m_pBoxHead; p; p = p->pNext, ++nIndex) {
    if (!ListsBox(p->entry, upper)) continue;
    std::u16string number = Widen(std::string(p->entry.szBoxNumber, strnlen(p->entry.szBoxNumber, 5)));
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = nRow;
    item.pszText = number.data();
    item.iImage = p->entry.bShared ? 1 : 0;
    item.lParam = nIndex;
    const int at = static_cast<int>(SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // A row that could not be inserted does not use up a row number.
    if (at < 0) continue;
    std::u16string name(p->entry.szBoxName, zv::StrLenN(p->entry.szBoxName, 65));
    std::u16string owner(p->entry.szBoxUserName, zv::StrLenN(p->entry.szBoxUserName, 129));
    for (auto [sub, text] : {std::pair{1, &name}, std::pair{2, &owner}}) {
      LVITEMW subItem{};
      subItem.iSubItem = sub;
      subItem.pszText = text->data();
      SendMessageW(hList, LVM_SETITEMTEXTW, at, reinterpret_cast<LPARAM>(&subItem));
    }
    ++nRow;
  }
  if (nRow == 0) return;
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  // SelectedBox looks for a row that is both selected and focused, so both states are set.
  SendMessageW(hList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  std::u16string number;
  UserBoxNode* pBox = SelectedBox(&number);
  // The selection just made raised a notification that OnNotify ignores before initialisation
  // ends, so the password field is set here directly.
  EnablePassword(pBox && pBox->entry.bPasswordCheck);
}

// Reads the number from the selected row and looks it up with FindBox. Beyond the answer this
// moves m_pBoxCursor and sets m_boxNumber, and it may load a password. Null means no selection or
// a number not in the list.
UserBoxNode* PrintOptionUBoxDlg::SelectedBox(std::u16string* pNumber) {
  HWND hList = m_hWnd ? GetDlgItem(m_hWnd, kBoxList) : nullptr;
  if (!hList) return nullptr;
  const int nItem = static_cast<int>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                  LVNI_SELECTED | LVNI_FOCUSED));
  if (nItem < 0) return nullptr;
  WCHAR sz[8] = {};
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = sz;
  item.cchTextMax = 8;
  SendMessageW(hList, LVM_GETITEMTEXTW, nItem, reinterpret_cast<LPARAM>(&item));
  if (pNumber) *pNumber = sz;
  return FindBox(sz) ? m_pBoxCursor : nullptr;
}

// Numbers are compared by value, so "0012" finds box 12. A match changes the cursor and the kept
// number; without one both stay as they were.
bool PrintOptionUBoxDlg::FindBox(const std::u16string& number) {
  const DWORD dwWanted = NumberOf(number);
  for (UserBoxNode* p = m_pBoxHead; p; p = p->pNext) {
    if (NumberOf(p->entry.szBoxNumber, sizeof p->entry.szBoxNumber) != dwWanted) continue;
    m_pBoxCursor = p;
    m_boxNumber = number.substr(0, 4);
    // In mode 2 a box that asks for no password still passes its stored one on, so the user does
    // not have to type it.
    if (UserBoxMode() == 2 && !p->entry.bPasswordCheck) {
      char sz[18] = {};
      ReadUserBoxPassword(&p->entry, sz, sizeof sz);
      m_boxPassword = Widen(sz);
      WipeSecret(sz, sizeof sz);
    }
    return true;
  }
  return false;
}

// List view callback; lParam1 and lParam2 are list positions and lParamSort is the column. Being
// static, it finds the list through s_pRunning.
int PrintOptionUBoxDlg::CompareBoxItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  PrintOptionUBoxDlg* self = s_pRunning;
  if (!self) return 0;
  const int nColumn = static_cast<int>(lParamSort);
  auto textOf = [&](LPARAM index) {
    const UserBoxNode* p = self->m_pBoxHead;
    for (LPARAM i = 0; p && i < index; ++i) p = p->pNext;
    if (!p) return std::string();
    std::string text;
    // Numbers are compared as text, not by value.
    if (nColumn == 0)
      text.assign(p->entry.szBoxNumber, strnlen(p->entry.szBoxNumber, 5));
    else if (nColumn == 1)
      text = self->Narrow(std::u16string(p->entry.szBoxName, zv::StrLenN(p->entry.szBoxName, 65)));
    else
      text = self->Narrow(std::u16string(p->entry.szBoxUserName, zv::StrLenN(p->entry.szBoxUserName, 129)));
    if (text.size() > 128) text.resize(128);
    return text;
  };
  const std::string a = textOf(lParam1), b = textOf(lParam2);
  // Byte by byte as unsigned values (memcmp), the shorter text first.
  int r = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (r == 0) r = a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
  // Reduced to -1, 0 or 1, since memcmp promises just the sign; the negation for state 2 then
  // works on a known range.
  r = r < 0 ? -1 : r > 0 ? 1 : 0;
  return self->m_dwSort[nColumn] == 2 ? -r : r;
}

void PrintOptionUBoxDlg::OnNotify(LPARAM lParam) {
  const NMHDR* pHdr = reinterpret_cast<const NMHDR*>(lParam);
  if (!pHdr || pHdr->idFrom != static_cast<UINT_PTR>(kBoxList)) return;
  if (pHdr->code == LVN_COLUMNCLICK) {
    const NMLISTVIEW* pList = reinterpret_cast<const NMLISTVIEW*>(lParam);
    const int nColumn = pList->iSubItem;
    if (nColumn < 0 || nColumn > 2) return;
    // Each column remembers its own direction, so returning to a column reverses the order it last
    // had.
    m_dwSort[nColumn] = m_dwSort[nColumn] == 1 ? 2 : 1;
    SendMessageW(pHdr->hwndFrom, LVM_SORTITEMS, static_cast<WPARAM>(nColumn),
                 reinterpret_cast<LPARAM>(&CompareBoxItems));
  } else if (pHdr->code == LVN_ITEMCHANGED) {
    if (!m_bInitialised) return;
    std::u16string number;
    UserBoxNode* pBox = SelectedBox(&number);
    EnablePassword(pBox && pBox->entry.bPasswordCheck);
    // SelectedBox may just have loaded a stored password; it is dropped here together with the
    // typed one. OnOk calls SelectedBox again, which loads it afresh for the box finally chosen.
    WipeSecret(m_boxPassword.data(), m_boxPassword.size() * sizeof(char16_t));
    m_boxPassword.clear();
    SetItemText(kPasswordEdit, u"");
  }
}

// Accepts up to four digits and keeps them in m_boxNumber; other input is undone by writing back
// the last accepted text.
void PrintOptionUBoxDlg::FilterBoxNumber() {
  HWND hEdit = GetDlgItem(m_hWnd, kNumberEdit);
  const std::u16string text = ItemText(kNumberEdit, 16);
  const DWORD dwStart = SelectionStart(hEdit);
  if (text.size() <= 4 && IsAllDigitsW(text.c_str())) {
    m_boxNumber = text;
    // "1234" passes as digits but exceeds 1000 and becomes "1000". The member is set first,
    // because changing the field's text triggers this filter again; "1000" then passes unchanged.
    if (NumberOf(text) > kMaxBoxNumber) {
      m_boxNumber = u"1000";
      SetWindowTextW(hEdit, m_boxNumber.c_str());
      SendMessageW(hEdit, EM_SETSEL, dwStart, dwStart);
    }
    return;
  }
  SetWindowTextW(hEdit, m_boxNumber.c_str());
  CaretBack(hEdit, dwStart);
}

void PrintOptionUBoxDlg::FilterPasswordText() {
  HWND hEdit = GetDlgItem(m_hWnd, kPasswordEdit);
  const std::u16string text = ItemText(kPasswordEdit, 16);
  size_t nKeep = text.size();
  const BYTE b = DialogLanguageByte();
  if (b == 9 || b == 17) {
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] >= 0x80) {
        nKeep = i;
        break;
      }
  } else {
    for (size_t i = 0; i < text.size(); ++i) {
      // The test is made on the character's bytes in the dialog's code page. One that has no bytes
      // there counts as refused as well.
      const std::string narrow = Narrow(text.substr(i, 1));
      bool bHigh = narrow.empty();
      for (unsigned char c : narrow) bHigh = bHigh || c >= 0x80;
      if (bHigh) {
        nKeep = i;
        break;
      }
    }
  }
  if (nKeep < text.size()) {
    const DWORD dwStart = SelectionStart(hEdit);
    const std::u16string cut = text.substr(0, nKeep);
    SetWindowTextW(hEdit, cut.c_str());
    CaretBack(hEdit, dwStart);
    m_boxPassword = cut;
  } else {
    m_boxPassword = text;
  }
  m_passwordEcho = m_boxPassword;
}

// OK and Cancel are handled before the initialisation test, so the dialog can be closed even if
// its setup stopped early.
void PrintOptionUBoxDlg::OnCommand(WPARAM wParam) {
  const int nId = LOWORD(wParam);
  const int nCode = HIWORD(wParam);
  switch (nId) {
    case IDOK: OnOk(); return;
    case IDCANCEL:
      // In this mode a cancelled prompt must leave neither number nor password behind in the
      // object.
      if (RetentionMode() == kModeUserBox) {
        m_boxNumber.clear();
        WipeSecret(m_boxPassword.data(), m_boxPassword.size() * sizeof(char16_t));
        m_boxPassword.clear();
      }
      EndWith(2);
      return;
    default: break;
  }
  if (!m_bInitialised) return;
  if (nId == kNumberEdit && (nCode == EN_CHANGE || nCode == EN_KILLFOCUS)) {
    FilterBoxNumber();
  } else if (nId == kPasswordEdit && (nCode == EN_CHANGE || nCode == EN_KILLFOCUS)) {
    FilterPasswordText();
  } else if (nId == kNameEdit && nCode == EN_KILLFOCUS) {
    std::u16string name = ItemText(kNameEdit, 64);
    // The trimming works in place and can leave the string longer than its text, so the new text
    // is taken up to the first terminator.
    if (TrimSpacesW(name.data(), 1)) SetItemText(kNameEdit, std::u16string(name.c_str()));
  } else if (nId == kSharedBox && nCode == BN_CLICKED) {
    // A password belongs to shared boxes on this form: without the tick both the requirement and
    // the field are switched off.
    if (IsDlgButtonChecked(m_hWnd, kSharedBox) == BST_CHECKED) {
      EnableDlgItem(m_hWnd, kRequirePassword);
      EnablePassword(true);
    } else {
      DisableDlgItem(m_hWnd, kRequirePassword);
      EnablePassword(false);
    }
  } else if (nId == kRequirePassword && nCode == BN_CLICKED) {
    if (IsDlgButtonChecked(m_hWnd, kRequirePassword) == BST_CHECKED)
      EnableDlgItem(m_hWnd, kPasswordEdit);
    else
      DisableDlgItem(m_hWnd, kPasswordEdit);
  }
}

// Checks the entry form or the list form and closes the dialog when the input holds. After a
// refusal the dialog stays open; with no box selected, OK has no effect.
void PrintOptionUBoxDlg::OnOk() {
  const WORD wMode = UserBoxMode();
  if (wMode == 0 || (wMode == 3 && m_dwOwnBoxes == 0)) {
    const std::u16string number = ItemText(kNumberEdit, 4);
    std::u16string password = ItemText(kPasswordEdit, 17);
    // A value of 0 is refused, so "0000" fails although it consists of digits.
    if (number.empty() || number.size() > 4 || !IsAllDigitsW(number.c_str()) || NumberOf(number) == 0) {
      Message(kStrBadNumber, kStrTitle, true, kNumberEdit);
      return;
    }
    if (password.size() > 16) {
      Message(kStrLongPassword, kStrLongPasswordCaption, false, kPasswordEdit);
      return;
    }
    // A new box may not take a number in use. The comparison goes by value, so "012" clashes with
    // box 12.
    if (wMode == 3 && m_pBoxHead) {
      for (const UserBoxNode* p = m_pBoxHead; p; p = p->pNext)
        if (NumberOf(p->entry.szBoxNumber, sizeof p->entry.szBoxNumber) == NumberOf(number)) {
          Message(kStrBoxExists, kStrTitle, true, kNumberEdit);
          return;
        }
    }
    m_boxNumber = number;
    m_boxPassword = password;
    WipeSecret(password.data(), password.size() * sizeof(char16_t));
    // The new-box form's choices, read while the window still exists.
    m_bSharedChecked = IsDlgButtonChecked(m_hWnd, kSharedBox) == BST_CHECKED;
    m_bRequirePassword = IsDlgButtonChecked(m_hWnd, kRequirePassword) == BST_CHECKED;
    m_boxName = ItemText(kNameEdit, 64);
    EndWith(1);
    return;
  }
  if (wMode == 2 || wMode == 3) {
    std::u16string number;
    UserBoxNode* pBox = SelectedBox(&number);
    if (!pBox) return;
    std::u16string password = ItemText(kPasswordEdit, 17);
    bool bAccept = false;
    // Length matters just for a box that checks its password; for the others the field's content
    // is ignored.
    if (password.size() > 16 && pBox->entry.bPasswordCheck) {
      Message(kStrBoxPasswordLong, kStrBoxPasswordCaption, false, kPasswordEdit);
    } else {
      char sz[18] = {};
      ReadUserBoxPassword(&pBox->entry, sz, sizeof sz);
      std::u16string stored = Widen(sz);
      WipeSecret(sz, sizeof sz);
      // The match is exact, upper and lower case included. For a box without a check m_boxPassword
      // keeps what FindBox put there.
      bAccept = !pBox->entry.bPasswordCheck || password == stored;
      if (bAccept && pBox->entry.bPasswordCheck) m_boxPassword = password;
      WipeSecret(stored.data(), stored.size() * sizeof(char16_t));
      if (!bAccept) Message(kStrWrongPassword, kStrBoxPasswordCaption, true, kPasswordEdit);
    }
    // Both the refused and the accepted path pass here, so the typed copy is overwritten before
    // the dialog closes or waits for another try.
    WipeSecret(password.data(), password.size() * sizeof(char16_t));
    if (bAccept) EndWith(1);
  }
}

// ---- The code forms -------------------------------------------------------------------

INT_PTR PrintOptionUBoxDlg::PrintOptionPrivatePrintDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return CodeDlgProc(hDlg, uMsg, wParam, lParam, true);
}

INT_PTR PrintOptionUBoxDlg::PrintOptionJobStorageDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return CodeDlgProc(hDlg, uMsg, wParam, lParam, false);
}

// Serves both code forms; bPrivatePrint picks the stored codes, the help topic and the rules the
// handlers use.
INT_PTR PrintOptionUBoxDlg::CodeDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM, bool bPrivatePrint) {
  DebugPrint("CUserDriver::PrintOptionPrivatePrintDlgProc()\n");
  PrintOptionUBoxDlg* self = s_pRunning;
  if (!self) return 0;
  switch (uMsg) {
    case WM_INITDIALOG: self->OnInitCode(hDlg, bPrivatePrint); return TRUE;
    case WM_COMMAND: self->OnCommandCode(wParam, bPrivatePrint); return TRUE;
    case WM_DESTROY: self->OnDestroyCode(bPrivatePrint); return TRUE;
    case WM_HELP: self->ShowHelp(hDlg, bPrivatePrint ? "10682.html" : "10694.html"); return TRUE;
    case WM_CONTEXTMENU: return TRUE;
    default: return 0;
  }
}

// Loads the texts, the last stored code and the right edit field. The stored code goes into the
// member alone, so the visible field starts empty.
void PrintOptionUBoxDlg::OnInitCode(HWND hDlg, bool bPrivatePrint) {
  m_hWnd = hDlg;
  SetDialogTexts();
  if (m_bLongCodes)
    SendDlgItemMessageW(hDlg, kLongCodeEdit, EM_LIMITTEXT, 32, 0);
  else
    SendDlgItemMessageW(hDlg, kPasswordEdit, EM_LIMITTEXT, 4, 0);
  char sz[64] = {};
  if (m_pPrinterData && m_pPrinterData->GetStoredPassword(bPrivatePrint ? "JobId" : "JobJSId", sz) && sz[0]) {
    std::string& last = bPrivatePrint ? (m_bLongCodes ? m_longCode : m_shortCode)
                                      : (m_bLongCodes ? m_storageLong : m_storageShort);
    // The code is held to the length the form accepts, 32 or 4 characters, even when the stored
    // text is longer.
    last.assign(sz, strnlen(sz, m_bLongCodes ? 32 : 4));
  }
  WipeSecret(sz, sizeof sz);
  SetWindowTextW(hDlg, m_title.c_str());
  ShowWindow(hDlg, SW_SHOW);
  SetWindowPos(hDlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(hDlg);
  SetForegroundWindow(hDlg);
  m_bInitialised = true;
  // The field must be visible and enabled before it can take the focus, so this comes ahead of the
  // SetFocus at the end.
  ShowCodeField();
  AdjustLayoutForLanguage(m_bLongCodes ? kLongCodeEdit : kPasswordEdit);
  SetFocus(GetDlgItem(hDlg, m_bLongCodes ? kLongCodeEdit : kPasswordEdit));
}

// The template holds both edit fields. The unused one is disabled as well as hidden, so the Tab
// key cannot reach it.
void PrintOptionUBoxDlg::ShowCodeField() {
  const int nUsed = m_bLongCodes ? kLongCodeEdit : kPasswordEdit;
  const int nOther = m_bLongCodes ? kPasswordEdit : kLongCodeEdit;
  ShowDlgItem(m_hWnd, nUsed);
  EnableDlgItem(m_hWnd, nUsed);
  HideDlgItem(m_hWnd, nOther);
  DisableDlgItem(m_hWnd, nOther);
}

void PrintOptionUBoxDlg::OnCommandCode(WPARAM wParam, bool bPrivatePrint) {
  const int nId = LOWORD(wParam);
  const int nCode = HIWORD(wParam);
  if (nId == IDOK) {
    OnOkCode(bPrivatePrint);
    return;
  }
  if (nId == IDCANCEL) {
    EndWith(2);
    return;
  }
  if (!m_bInitialised) return;
  std::string& shortCode = bPrivatePrint ? m_shortCode : m_storageShort;
  std::string& longCode = bPrivatePrint ? m_longCode : m_storageLong;
  if (nId == kPasswordEdit && (nCode == EN_CHANGE || nCode == EN_KILLFOCUS)) {
    const std::u16string text = ItemText(kPasswordEdit, 4);
    // Input with other characters empties the kept code but leaves the field as typed; OnOkCode
    // decides about it.
    shortCode = IsAllDigitsW(text.c_str()) ? Narrow(text) : std::string();
  } else if (nId == kLongCodeEdit && nCode == EN_CHANGE) {
    HWND hEdit = GetDlgItem(m_hWnd, kLongCodeEdit);
    // Reads more than the 32 allowed characters, so that longer text is recognised as too long
    // instead of being cut to a valid length.
    const std::u16string text = ItemText(kLongCodeEdit, 40);
    if (text.size() <= 32 && IsAsciiAlnum(text)) {
      longCode = Narrow(text);
      return;
    }
    const DWORD dwStart = SelectionStart(hEdit);
    // Private print returns to the last accepted code. Job storage keeps the text before the
    // refused character: "ab#cd" with the caret at 3 becomes "ab".
    if (bPrivatePrint) {
      SetWindowTextW(hEdit, Widen(longCode).c_str());
    } else {
      const size_t nCut = dwStart > 0 ? std::min<size_t>(dwStart - 1, text.size()) : 0;
      SetWindowTextW(hEdit, text.substr(0, nCut).c_str());
    }
    CaretBack(hEdit, dwStart);
  }
}

// Reads the field afresh instead of relying on the filtered member. A long code needs 4 to 32
// letters or digits and a short one exactly four digits, so "12" is refused and "0012" accepted.
// Empty passes for private print alone, and just where AllowsEmptyCode agrees.
void PrintOptionUBoxDlg::OnOkCode(bool bPrivatePrint) {
  const bool bEmptyAllowed = bPrivatePrint && AllowsEmptyCode();
  if (m_bLongCodes) {
    const std::u16string text = ItemText(kLongCodeEdit, 32);
    if (!((text.empty() && bEmptyAllowed) || (text.size() >= 4 && text.size() <= 32 && IsAsciiAlnum(text)))) {
      Message(kStrBadLongCode, kStrCodeCaption, true, kLongCodeEdit);
      return;
    }
    (bPrivatePrint ? m_longCode : m_storageLong) = Narrow(text);
  } else {
    const std::u16string text = ItemText(kPasswordEdit, 4);
    if (!((text.empty() && bEmptyAllowed) || (text.size() == 4 && IsAllDigitsW(text.c_str())))) {
      Message(kStrBadShortCode, kStrCodeCaption, true, kPasswordEdit);
      return;
    }
    (bPrivatePrint ? m_shortCode : m_storageShort) = Narrow(text);
  }
  EndWith(1);
}

}  // namespace zv::ui
