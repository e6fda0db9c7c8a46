// The administrator settings dialog's frame (uifeat/admin_dlg2.h).
#include "uifeat/admin_dlg2.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/byte_fields.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/autoconfig.h"
#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/password_cipher.h"
#include "framework/policy_mgr_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/dialog_text.h"
#include "framework/user_id_list.h"
#include "uifeat/lock_setting_dlg.h"
#include "platform/commctrl_common.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_tab.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/uxtheme.h"
#include "platform/version.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

// Runs a modal dialog with a tab control and up to five child pages that all work on the members
// of one CAdminDlg2. The frame gets the object through the dialog parameter, while the pages pick
// it up from g_pAdminDlg2, so that pointer has to be right before pages are created. From tab 2
// on, a page's place depends on the model and the policy module. Leaving a tab runs
// CanLeaveAdminPage, OK runs the checks again, and storing starts with the frame's WM_DESTROY. The
// check and text methods also accept another window that has the same control ids.
CAdminDlg2* g_pAdminDlg2 = nullptr;

namespace {

using zv::ui::DlgCaptionString;
using zv::ui::DlgControlString;

// Tab texts and the caption.
constexpr UINT kOptionsTabText = 262, kLockTabText = 8950, kUserLoginTabText = 3412, kAccountingTabText = 958;
constexpr UINT kCaption = 972;
constexpr UINT kLanguageColon = 2709;
// Controls of the frame and of the pages it reads.
constexpr INT kAccountIdEdit = 1419, kLoginNameEdit = 1508, kLoginPasswordEdit = 1061, kEmailAddressEdit = 5262;
constexpr INT kEmailButton = 1017, kPanelMessageButton = 1238, kResetAcctButton = 1768, kLockSettingsButton = 5137;
constexpr UINT kLayoutContext = 312, kPolicyContext = 101;
// The OK checks' messages.
constexpr UINT kAcct8DigitsText = 988, kAcct47DigitsText = 974, kAcctCaption = 975;
constexpr UINT kLoginShortText = 3419, kLoginShortCaption = 3402, kLoginLongText = 3447, kLoginLongCaption = 3432;
constexpr UINT kLoginPasswordText = 3421, kLoginPasswordCaption = 3420;
constexpr UINT kLoginEmptyText = 3449, kLoginInvalidText = 3452;

// The control texts of the main window and the first page, both formats.
constexpr DlgControlString kShortTexts[] = {
    {1234, 971},  {1235, 962},  {1236, 963},  {1339, 109},  {1237, 964},  {1245, 967},  {1247, 991},  {1920, 3451},
    {1017, 8901}, {5107, 5904}, {5108, 5906}, {5109, 5905}, {1013, 3520}, {1014, 3521}, {1515, 8300}, {5146, 5800},
    {5147, 5801}, {5149, 5802}, {5148, 5803}, {1010, 990},  {5156, 8590}, {5264, 8591}, {5265, 9051}, {5263, 8592},
    {5261, 8593}, {1921, 3531}, {1922, 9080}, {1, 915},     {2, 916},
};
// Starts with the 29 pairs of kShortTexts and adds 27 more, so a change to a shared pair belongs
// in both tables. Each pair is a control id and a string id.
constexpr DlgControlString kLongTexts[] = {
    {1234, 971},  {1235, 962},  {1236, 963},  {1339, 109},  {1237, 964},  {1245, 967},  {1247, 991},  {1920, 3451},
    {1017, 8901}, {5107, 5904}, {5108, 5906}, {5109, 5905}, {1013, 3520}, {1014, 3521}, {1515, 8300}, {5146, 5800},
    {5147, 5801}, {5149, 5802}, {5148, 5803}, {1010, 990},  {5156, 8590}, {5264, 8591}, {5265, 9051}, {5263, 8592},
    {5261, 8593}, {1921, 3531}, {1922, 9080}, {1, 915},     {2, 916},     {1338, 969},  {1743, 930},  {1769, 938},
    {1770, 939},  {1767, 940},  {1768, 932},  {5421, 1785}, {1900, 3412}, {1011, 3441}, {1903, 3442}, {1904, 3405},
    {1518, 3443}, {1901, 3444}, {1909, 3445}, {1016, 3446}, {1012, 8391}, {1060, 6428}, {5137, 8958}, {5129, 6428},
    {5135, 8391}, {5130, 8951}, {5131, 8952}, {5132, 8953}, {5133, 8954}, {5134, 8955}, {5136, 8956}, {6265, 8976},
};
static_assert(sizeof(kShortTexts) / sizeof(kShortTexts[0]) == 29);
static_assert(sizeof(kLongTexts) / sizeof(kLongTexts[0]) == 56);

// WM_NEXTDLGCTL lets the dialog manager move the focus, which keeps the default-button border
// right; a bare SetFocus would not do that.
void FocusControl(HWND hDlg, HWND hCtrl) {
  if (hDlg && hCtrl) SendMessageW(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hCtrl), TRUE);
}

// The range 0 to -1 selects the whole text, so the next key typed replaces it. A missing page or
// control is ignored.
void SelectWholeText(HWND hPage, INT nCtrlId, bool bFocus) {
  HWND hEdit = hPage ? GetDlgItem(hPage, nCtrlId) : nullptr;
  if (!hEdit) return;
  if (bFocus) SetFocus(hEdit);
  SendMessageW(hEdit, EM_SETSEL, 0, -1);
}

void Show(HWND hWnd, INT nCmd) {
  if (hWnd) ShowWindow(hWnd, nCmd);
}

// The page over the tab control's display area, above the tab control so
// that the page's controls take the clicks there.
void MoveInto(HWND hWnd, const RECT& rc) {
  if (hWnd) SetWindowPos(hWnd, HWND_TOP, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOREDRAW);
}

}  // namespace

// ---- Construction and the modal run ----------------------------------------

CAdminDlg2::CAdminDlg2() : m_pUserIDList(new CUserIDList()) { g_pAdminDlg2 = this; }

// The password is wiped before its memory is given back. The tab font lives until here because a
// control does not own the font it is sent with WM_SETFONT.
CAdminDlg2::~CAdminDlg2() {
  delete[] m_pszLoginName;
  WipeSecret(m_szLoginPassword, sizeof(m_szLoginPassword));
  delete m_pUserIDList;
  if (m_hTabFont) DeleteObject(m_hTabFont);
  if (g_pAdminDlg2 == this) g_pAdminDlg2 = nullptr;
}

// The global is set again here because another object may have been built since the constructor
// ran. PrepareTemplate comes before the window, as OnInitDialog already needs the language and the
// setup record. Without a resource module the result is -1.
INT_PTR CAdminDlg2::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  Init(hParent, pMain, pCollection);
  g_pAdminDlg2 = this;
  const WORD wTemplate = PrepareTemplate();
  HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
  if (!hInstance) return -1;
  return DialogBoxParamW(hInstance, MAKEINTRESOURCEW(wTemplate), hParent, &DlgProc, reinterpret_cast<LPARAM>(this));
}

WORD CAdminDlg2::PrepareTemplate() {
  CApiPrinterData* pd = GetPrinterData();
  m_pPrinterSetup = pd ? pd->GetPrinterSetup() : nullptr;
  // A language the user has set in the setup record wins over the printer's own. With no printer
  // data the language is 9, which ChooseTabFont treats as English.
  if (m_pPrinterSetup && m_pPrinterSetup->bUserSetChange != 0)
    m_nLangID = m_pPrinterSetup->dwUserLangID;
  else
    m_nLangID = pd ? pd->GetLanguageId() : 9;
  m_bLeftToRight = IsRightToLeft() ? 0 : 1;
  return kMainTemplate;
}

// The dialog parameter is 0: pages find their object through PageObject, not through
// WM_INITDIALOG. The result is null when there is no resource module, and callers have to allow
// for a null page.
HWND CAdminDlg2::CreatePage(WORD wTemplate, HWND hParent, DLGPROC pProc) {
  HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
  return hInstance ? CreateDialogParamW(hInstance, MAKEINTRESOURCEW(wTemplate), hParent, pProc, 0) : nullptr;
}

HWND CAdminDlg2::GetPage(INT nPosition) const {
  switch (nPosition) {
    case 0: return m_hPage0;
    case 1: return m_hPage1;
    case 2: return m_hPage2;
    case 3: return m_hPage3;
    case 4: return m_hPage4;
    default: return nullptr;
  }
}

// ---- Model ------------------------------------------------------------------

bool CAdminDlg2::HasUserLogin() const { return ModelHeader(m_pModelHeader).OffersUserLogin(); }

// Wider than the test in OnOk: the page flag alone is enough to get an accounting page, while the
// account ID is checked at OK only when OffersJobAccounting holds.
bool CAdminDlg2::HasJobAccounting() const {
  const ModelHeader header(m_pModelHeader);
  return header.Has(model_header::kJobAccountingPage) || header.OffersJobAccounting();
}

HWND CAdminDlg2::UserLoginPage() const { return HasUserLogin() ? m_hPage2 : nullptr; }

// m_hPage2 to m_hPage4 are named by position, not by content. Accounting sits in m_hPage3 behind a
// user-login page and moves to m_hPage2 when there is none, so callers should ask here and not use
// the members directly.
HWND CAdminDlg2::AccountingPage() const {
  if (!HasJobAccounting()) return nullptr;
  return HasUserLogin() ? m_hPage3 : m_hPage2;
}

// ---- Main window --------------------------------------------------------------

INT_PTR CAdminDlg2::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG && lParam) SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<CAdminDlg2*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      return self->OnInitDialog(hDlg);
    case WM_NOTIFY:
      if (lParam) self->OnNotify(reinterpret_cast<const NMHDR*>(lParam));
      return FALSE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kLayoutContext);
      InvalidateRgn(hDlg, nullptr, FALSE);
      UpdateWindow(hDlg);
      return TRUE;
    case WM_HELP:
      self->OnHelpMessage(reinterpret_cast<const HELPINFO*>(lParam));
      return TRUE;
    case WM_PAINT: {
      OSVERSIONINFOW info{};
      info.dwOSVersionInfoSize = sizeof(info);
      const bool bXp = GetVersionExW(&info) &&
                       (info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion >= 1));
      if (bXp && self->m_hTab) {
        RECT rc{};
        GetClientRect(self->m_hTab, &rc);
        InvalidateRect(hDlg, &rc, TRUE);
      }
      return FALSE;
    }
    case WM_COMMAND:
      self->OnCommand(hDlg, wParam, lParam);
      return FALSE;
    case WM_DESTROY:
      // The settings are stored before the pages store their own parts;
      // then the window lets the object go.
      self->OnDestroy(hDlg, wParam, lParam);
      self->ReleasePolicy();
      // Only the frame's link is cut. Child windows get WM_DESTROY after their parent, and the
      // pages still reach the object through their own user data.
      SetWindowLongPtrW(hDlg, GWLP_USERDATA, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CAdminDlg2::OnInitDialog(HWND hDlg) {
  InitCommonControls();
  CApiPrinterData* pd = m_pCtrlCollection ? m_pCtrlCollection->GetPrinterData() : nullptr;
  // The members start from the record even when the pages cannot be made,
  // so that OK stores back what was there.
  LoadStoredValues();
  // Without printer data or its module manager the dialog opens with no tabs or pages.
  if (!pd || !pd->GetModuleMgr()) return FALSE;
  BindPolicyModule();
  m_hTab = GetDlgItem(hDlg, kTabControl);
  InitTabFont(hDlg);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  // The first two tabs do not depend on the model, so their index is also the index of their text
  // in m_wszTabText. The later tabs are added once their pages are known.
  for (INT i = 0; i < 2; ++i) {
    item.pszText = m_wszTabText[i];
    SendMessageW(m_hTab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }

  const bool bRtl = IsRightToLeft();
  const bool bUL = HasUserLogin(), bJA = HasJobAccounting();
  if (!m_hPage0) m_hPage0 = CreatePage(bRtl ? kOptionsTemplateRtl : kOptionsTemplate, hDlg, &OptionsPageProc);
  if (!m_hPage1) m_hPage1 = CreatePage(bRtl ? kLockTemplateRtl : kLockTemplate, hDlg, &LockPageProc);
  // Positions 2 to 4: user login, accounting, the policy page, each where
  // the model (and the policy module) has it.
  INT nPosition = 2;
  // Each optional page takes the next free position. With accounting and the policy module but no
  // user login, accounting goes to m_hPage2 with text 3, the policy page to m_hPage3 with text 4,
  // and nPosition ends at 4, so tabs 2 and 3 are added below.
  HWND* pPositions[] = {&m_hPage2, &m_hPage3, &m_hPage4};
  const UINT textOf[] = {2, 3, 4};
  INT nTextOf[3] = {};
  if (bUL) {
    if (!*pPositions[nPosition - 2])
      *pPositions[nPosition - 2] = CreatePage(bRtl ? kUserLoginTemplateRtl : kUserLoginTemplate, hDlg, &UserLoginPageProc);
    nTextOf[nPosition - 2] = static_cast<INT>(textOf[0]);
    ++nPosition;
  }
  if (bJA) {
    if (!*pPositions[nPosition - 2])
      *pPositions[nPosition - 2] = CreatePage(ChooseAccountingTemplate(), hDlg, &AccountingPageProc);
    nTextOf[nPosition - 2] = static_cast<INT>(textOf[1]);
    ++nPosition;
  }
  if (m_pPolicy) {
    if (!*pPositions[nPosition - 2])
      *pPositions[nPosition - 2] = CreatePage(bRtl ? kPolicyTemplateRtl : kPolicyTemplate, hDlg, &PolicyPageProc);
    nTextOf[nPosition - 2] = 4;
    ++nPosition;
  }
  FocusControl(hDlg, GetDlgItem(hDlg, IDOK));
  HandPolicyStartValues();
  for (INT i = 2; i < nPosition; ++i) {
    item.pszText = m_wszTabText[nTextOf[i - 2]];
    SendMessageW(m_hTab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }

  RECT rc{};
  GetDisplayRect(&rc);
  // Only the first page is placed and shown now; the others are moved into the display area when
  // their tab is chosen.
  MoveInto(m_hPage0, rc);
  Show(m_hPage0, SW_SHOW);
  InitMainControls(hDlg);
  // FALSE tells the dialog manager that the focus is already set, so it stays on the OK button.
  return FALSE;
}

// The special template has to pass every test in turn: the model's flag, jact2.exe in the driver
// directory, the port test, and the device class with its family. Failing any of them gives the
// plain accounting template. The text direction then picks the variant.
WORD CAdminDlg2::ChooseAccountingTemplate() {
  const bool bRtl = IsRightToLeft();
  CApiPrinterData* pd = GetPrinterData();
  bool bJact = false;
  if (pd && ModelHeader(m_pModelHeader).Has(model_header::kAutoConfigTool)) {
    std::u16string path;
    if (LPCWSTR pszDir = pd->GetDriverDirectory()) path = pszDir;
    // The name is appended without a separator, so the directory has to end in one.
    path += u"jact2.exe";
    WIN32_FIND_DATAW found{};
    HANDLE hFind = FindFirstFileW(path.c_str(), &found);
    if (hFind != INVALID_HANDLE_VALUE) {
      // Only the existence of the program matters, so the search handle is closed at once.
      FindClose(hFind);
      bJact = ShouldJactBeEnabled();
    }
  }
  if (bJact) {
    const ModelHeaderWords words(m_pModelHeader);
    const DWORD cls = words.DeviceClass(), fam = words.Family();
    // Each class has its own families. Class 1 accepts 28, 33 to 44 and 46 but not 45, class 2
    // everything from 28, class 3 everything from 30, and other classes nothing.
    bJact = (cls == 1 && (fam == 28 || (fam >= 33 && fam <= 44) || fam == 46)) || (cls == 2 && fam >= 28) ||
            (cls == 3 && fam >= 30);
  }
  if (bJact) return bRtl ? kJactAccountingTemplateRtl : kJactAccountingTemplate;
  return bRtl ? kAccountingTemplateRtl : kAccountingTemplate;
}

void CAdminDlg2::GetDisplayRect(RECT* pRect) const {
  *pRect = RECT{};
  // Without a tab control the caller gets an empty rectangle.
  if (!m_hTab) return;
  GetClientRect(m_hTab, pRect);
  // With FALSE the message turns the control's whole area into the part below the tabs. The result
  // is still relative to the tab control, so both corners are mapped to its parent, where the
  // pages are placed.
  SendMessageW(m_hTab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(pRect));
  MapWindowPoints(m_hTab, GetParent(m_hTab), reinterpret_cast<POINT*>(pRect), 2);
}

// ---- Tab font and texts -------------------------------------------------------

void CAdminDlg2::ChooseTabFont() {
  CApiPrinterData* pd = GetPrinterData();
  const WORD wLang = pd ? pd->GetLanguageId() : 9;
  const auto setFace = [this](const char16_t* face) { CopyWideString(m_wszTabFontFace, 32, face); };
  const auto english = [&] {
    m_nTabFontCharset = DEFAULT_CHARSET;
    m_nTabFontPoints = 8;
    if (IsWinVistaOrLater())
      setFace(u"Segoe UI");
    else if (pd && pd->GetPlatform() == 1)
      setFace(u"MS Sans Serif");
    else
      setFace(u"Microsoft Sans Serif");
  };
  // Each of the four East Asian languages gets a face with its own charset at nine points. The
  // others use eight points and the default charset.
  switch (wLang) {
    case 9: english(); break;
    case 17: m_nTabFontCharset = SHIFTJIS_CHARSET; m_nTabFontPoints = 9; setFace(u"Ms UI Gothic"); break;
    case 18: m_nTabFontCharset = HANGUL_CHARSET; m_nTabFontPoints = 9; setFace(u"Gulim"); break;
    case 192: m_nTabFontCharset = GB2312_CHARSET; m_nTabFontPoints = 9; setFace(u"Simsun"); break;
    case 193: m_nTabFontCharset = CHINESEBIG5_CHARSET; m_nTabFontPoints = 9; setFace(u"PMingliu"); break;
    default:
      if (IsWinVistaOrLater() && IsVistaLayoutLanguage()) {
        m_nTabFontCharset = DEFAULT_CHARSET;
        m_nTabFontPoints = 8;
        setFace(u"Segoe UI");
      } else {
        english();
      }
      break;
  }
}

// ChooseTabFont has to come first, as the face, size and charset used at the end are set there.
// The tab texts are loaded here as well, before OnInitDialog inserts the tabs.
void CAdminDlg2::InitTabFont(HWND hDlg) {
  ChooseTabFont();
  m_nCodePage = GetACP();
  CApiPrinterData* pd = GetPrinterData();
  if (pd) {
    pd->GetString(kOptionsTabText, m_wszTabText[0], 400, nullptr, 0);
    pd->GetString(kLockTabText, m_wszTabText[1], 400, nullptr, 0);
    pd->GetString(kUserLoginTabText, m_wszTabText[2], 400, nullptr, 0);
    StripLabelMnemonic(m_wszTabText[2]);
    pd->GetString(kAccountingTabText, m_wszTabText[3], 400, nullptr, 0);
    // Elsewhere the text makes a round trip through a narrow string to lose its colon. Language 42
    // is handled in wide characters throughout, as a narrow string can hold only what its code
    // page has.
    if ((m_nLangID & 0xFFu) == 42) {
      StripTrailingColonW(m_wszTabText[3]);
    } else {
      char szNarrow[kTabTextChars] = {};
      CopyString(szNarrow, sizeof(szNarrow), m_wszTabText[3]);
      StripTrailingColon(szNarrow);
      CopyString(m_wszTabText[3], 400, szNarrow);
    }
  }
  LoadPolicyTabText();
  HDC hdc = GetDC(hDlg);
  // Points become pixels at the screen's density, 96 when no device context is to be had. Eight
  // points at 96 give 8 * 96 / 72 = 10.67, which MulDiv rounds to 11.
  m_nTabFontHeight = MulDiv(m_nTabFontPoints, hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96, 72);
  if (hdc) ReleaseDC(hDlg, hdc);
  // The font is made once per object. The negative height asks for that character height, without
  // the internal leading that a positive cell height would include.
  if (!m_hTabFont)
    m_hTabFont = CreateFontW(-m_nTabFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             static_cast<DWORD>(m_nTabFontCharset), OUT_TT_PRECIS, CLIP_EMBEDDED, PROOF_QUALITY,
                             DEFAULT_PITCH, m_wszTabFontFace);
  SendDlgItemMessageW(hDlg, kTabControl, WM_SETFONT, reinterpret_cast<WPARAM>(m_hTabFont), TRUE);
}

void CAdminDlg2::StripLabelMnemonic(LPWSTR pszText) const {
  if (!pszText) return;
  // Japanese, Korean and Chinese write the mnemonic as "(&X)" after the text.
  const WORD wLang = GetLanguage();
  if (wLang != 17 && wLang != 18 && wLang != 192 && wLang != 193) return;
  zv::ui::StripMnemonicText(pszText);
}

void CAdminDlg2::StripTrailingColon(LPSTR pszText) {
  if (!pszText || !*pszText) return;
  size_t n = std::strlen(pszText);
  if (pszText[n - 1] == ':') {
    pszText[n - 1] = '\0';
    return;
  }
  // The language's own colon (a wide character in the dialog's code page).
  WCHAR wszColon[kResStringChars] = {};
  if (!LoadDialogString(kLanguageColon, wszColon, kResStringChars) || !wszColon[0]) return;
  char szColon[16] = {};
  CopyString(szColon, sizeof(szColon), wszColon);
  // The colon may take more than one byte in the code page. With a two-byte colon and ten bytes of
  // text, bytes 8 and 9 are compared and the text is cut at 8. The test c <= n keeps the
  // comparison from starting before the text.
  const size_t c = std::strlen(szColon);
  if (c && c <= n && std::memcmp(pszText + n - c, szColon, c) == 0) pszText[n - c] = '\0';
}

void CAdminDlg2::StripTrailingColonW(LPWSTR pszText) { zv::ui::StripTrailingColon(pszText); }

// m_hDlg becomes the frame here, and later follows the login page whenever that page handles a
// command. The texts are loaded before the controls are laid out again.
void CAdminDlg2::InitMainControls(HWND hDlg) {
  m_hDlg = hDlg;
  if (IsAppThemed()) EnableThemeDialogTexture(hDlg, ETDT_ENABLETAB);
  LoadDlgTexts(hDlg, ModelHeader(m_pModelHeader).LoginIdForm() == 1);
  SetWindowTextW(hDlg, m_wszCaption);
  m_bAcct8Digits = ModelHeader(m_pModelHeader).UsesManageCodeList2() ? 1 : 0;
  ReLayOutControls(hDlg, kLayoutContext);
}

// One table serves both the frame and the first page, since the listed controls are spread over
// the two. The frame is given the caption too; the page is not.
void CAdminDlg2::LoadDlgTexts(HWND hDlg, bool bLongFormat) {
  const DlgCaptionString caption[] = {{kCaption, m_wszCaption, kResStringChars}};
  const DlgControlString* pTexts = bLongFormat ? kLongTexts : kShortTexts;
  const INT nTexts = bLongFormat ? INT(sizeof(kLongTexts) / sizeof(kLongTexts[0]))
                                 : INT(sizeof(kShortTexts) / sizeof(kShortTexts[0]));
  LoadDlgStrings(hDlg, pTexts, nTexts, caption, 1);
  if (m_hPage0) LoadDlgStrings(m_hPage0, pTexts, nTexts, nullptr, 0);
  zv::ui::NarrowText(m_szCaption, sizeof(m_szCaption), m_wszCaption, CP_ACP, true);
  // The page texts took the caption as their window text; the frame's stays.
  SetWindowTextW(hDlg, m_wszCaption);
}

// ---- Switching pages ------------------------------------------------------------

void CAdminDlg2::OnNotify(const NMHDR* pHeader) {
  if (pHeader->code == static_cast<UINT>(TCN_SELCHANGING)) {
    // At most one page is visible, and it is the one being left. The lock page is not in the list,
    // so leaving it is never checked.
    HWND candidates[] = {m_hPage2, m_hPage3, m_hPage4, m_hPage0};
    for (HWND hPage : candidates) {
      if (!hPage || !IsWindowVisible(hPage)) continue;
      // The change is not stopped here, because DlgProc answers WM_NOTIFY with FALSE. During this
      // notification the current selection is still the old tab, so its index is kept for the
      // TCN_SELCHANGE that follows.
      if (!CanLeaveAdminPage(hPage))
        m_nRefusedTab = static_cast<INT>(SendMessageW(m_hTab, TCM_GETCURSEL, 0, 0));
      break;
    }
    return;
  }
  if (pHeader->code != static_cast<UINT>(TCN_SELCHANGE)) return;
  // A refused change is undone by selecting the old tab again, with the pages left as they are.
  // TCM_SETCURSEL sends no notifications of its own, so this does not loop. The value -1 means
  // that nothing was refused.
  if (m_nRefusedTab != -1) {
    SendMessageW(m_hTab, TCM_SETCURSEL, static_cast<WPARAM>(m_nRefusedTab), 0);
    m_nRefusedTab = -1;
    return;
  }
  if (pHeader->hwndFrom != m_hTab) return;
  RECT rc{};
  GetDisplayRect(&rc);
  HWND hMain = GetParent(m_hTab);
  const INT nTab = static_cast<INT>(SendMessageW(m_hTab, TCM_GETCURSEL, 0, 0));
  HWND pages[] = {m_hPage0, m_hPage1, m_hPage2, m_hPage3, m_hPage4};
  // The first page was placed when the dialog opened, so it only needs showing.
  if (nTab == 0) {
    Show(m_hPage0, SW_SHOW);
    for (INT i = 1; i < kPages; ++i) Show(pages[i], SW_HIDE);
    return;
  }
  if (nTab < 1 || nTab >= kPages) return;
  // The focus goes to the OK button before any page is hidden, so it does not stay on a control
  // that is no longer visible.
  FocusControl(hMain, GetDlgItem(hMain, IDOK));
  MoveInto(pages[nTab], rc);
  if (m_pPolicy) {
    // The policy page is the last position; the module is attached to it on
    // every selection of tab 2 to 4.
    const INT nPolicy = 2 + (HasUserLogin() ? 1 : 0) + (HasJobAccounting() ? 1 : 0);
    // With both login and accounting present the policy page is at 4, with one of them at 3, with
    // neither at 2. It is moved into place even when another of these tabs was chosen, since the
    // module is attached to it either way.
    if (nPolicy != nTab) MoveInto(pages[nPolicy], rc);
    m_hPolicyPage = pages[nPolicy];
    AttachPolicyPage(m_hPolicyPage);
  }
  for (INT i = 0; i < kPages; ++i)
    if (i != nTab) Show(pages[i], SW_HIDE);
  Show(pages[nTab], SW_SHOW);
}

// Returns true when the page may be left, which includes pages with nothing to check. On failure
// the e-mail, account and login checks show their own message, so the caller only has to keep the
// tab.
bool CAdminDlg2::CanLeaveAdminPage(HWND hPage) {
  using namespace model_header;
  const ModelHeader header(m_pModelHeader);
  if (m_pPolicy) {
    m_bPolicyEnabled = ReadPolicyByte(1);
    m_bPolicyOverride = ReadPolicyByte(34);
  }
  // The print-policy page: the third, fourth or fifth by the model's pages.
  const bool bUL = header.Has(kUserLogin);
  const bool bJA = header.Has(kJobAccounting) || header.Has(kJobAccountingPage);
  HWND hPolicyPage = !bUL && !bJA ? m_hPage2 : (bUL != bJA ? m_hPage3 : m_hPage4);
  if (hPage && hPage == hPolicyPage) {
    // With the policy switched off the page's contents do not count, so it can be left unchecked.
    if (!m_bPolicyEnabled || !m_pPolicy) return true;
    // The login limits the module checks its page against.
    PolicyLoginLimits limits{};
    FillPolicyLimits(&limits);
    return m_pPolicy->Validate(&limits) != 0;
  }
  // The general page with the stored e-mail address.
  if (hPage && hPage == m_hPage0) {
    HWND hAddress = GetDlgItem(hPage, kEmailAddressEdit);
    if (!m_bJobEmail || !m_bJobEmailMode1 || !hAddress) return true;
    WCHAR* pszAddress = m_bLongEmailAddress ? m_szJobEmailAddressLong : m_szJobEmailAddress;
    const INT nMax = m_bLongEmailAddress ? 256 : 128;
    // The text is read straight into the member, so the member holds it even when it is refused
    // below; the page is then not left. The extra 1 is for the terminator: at most 128 or 256
    // characters are taken.
    GetWindowTextW(hAddress, pszAddress, nMax + 1);
    const INT rc = m_bLongEmailAddress ? zv::ui::ValidateEmailAddress2(pszAddress, m_nCodePage)
                                       : zv::ui::ValidateEmailAddress(pszAddress, m_nCodePage);
    if (rc > 0) return true;
    // Three results have a message of their own; any other result that is not positive shares the
    // last one.
    const UINT uText = rc == -1 ? 8595 : rc == -3 ? 8596 : rc == -4 ? 8600 : 8601;
    ShowMessage(hPage, uText, 8599, MB_OK | MB_ICONWARNING);
    SendMessageW(hAddress, EM_SETSEL, 0, -1);
    return false;
  }
  // The fixed account ID on any page but the user-login page.
  const bool bLoginPage = bUL && hPage == m_hPage2;
  if (header.Has(kJobAccounting) && m_bAccounting && !bLoginPage) return CheckAccountID(AccountingPage());
  // The default login on the user-login page.
  if (bLoginPage && m_bUserLogin && !m_bLoginAtPrint && !m_bLoginUseIDList) return CheckDefaultLogin(UserLoginPage());
  return true;
}

bool CAdminDlg2::ShouldJactBeEnabled() {
  // The auto-configuration engine's port tests: a network port of this
  // computer (TCP/IP or WSD), never a local, USB or shared printer's.
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  CJSACT jact(pd);
  return jact.ShouldJactBeEnabled();
}

bool CAdminDlg2::IsLocalPrinterPort() {
  CApiPrinterData* pd = GetPrinterData();
  // With no printer data the port counts as local, in line with ShouldJactBeEnabled, which then
  // answers false.
  if (!pd) return true;
  CJSACT jact(pd);
  return jact.IsLocalPort();
}

// ---- Help -----------------------------------------------------------------------

void CAdminDlg2::OnHelpMessage(const HELPINFO* pInfo) {
  if (!pInfo) return;
  const INT nTab = m_hTab ? static_cast<INT>(SendMessageW(m_hTab, TCM_GETCURSEL, 0, 0)) : -1;
  const INT nTabs = m_hTab ? static_cast<INT>(SendMessageW(m_hTab, TCM_GETITEMCOUNT, 0, 0)) : 0;
  // The frame's own controls lead to the help of the open tab, while the controls of a page give
  // the general context.
  const bool bOwn = pInfo->iCtrlId == kTabControl || pInfo->iCtrlId == IDOK || pInfo->iCtrlId == IDCANCEL;
  const auto own = [bOwn](DWORD dwContext) { return bOwn ? dwContext : kLayoutContext; };
  DWORD dwContext = kLayoutContext;
  switch (nTab) {
    case 0: dwContext = own(5148); break;
    case 1: dwContext = own(5150); break;
    case 2:
      // Three tabs with the module present mean that neither login nor accounting took position 2,
      // so the policy page is there. By the same count, tab 3 is the policy page when there are
      // four tabs, and accounting otherwise.
      if (m_pPolicy && nTabs == 3)
        dwContext = kPolicyContext;
      else if (HasUserLogin())
        dwContext = own(1900);
      else if (HasJobAccounting())
        dwContext = own(1338);
      break;
    case 3: dwContext = (m_pPolicy && nTabs == 4) ? kPolicyContext : own(1338); break;
    case 4: dwContext = kPolicyContext; break;
    default: break;
  }
  OnHelp(pInfo, dwContext);
}

// ---- Commands -------------------------------------------------------------------

void CAdminDlg2::ForwardToPage(DLGPROC pProc, WPARAM wParam, LPARAM lParam) {
  const INT nTab = m_hTab ? static_cast<INT>(SendMessageW(m_hTab, TCM_GETCURSEL, 0, 0)) : -1;
  if (nTab < 0 || nTab > 3) return;
  HWND hPage = GetPage(nTab);
  if (!hPage) return;
  // The procedure is called directly with the open page, whichever that is. The login and
  // accounting procedures compare the window with their own page and drop the command if it is
  // another one.
  pProc(hPage, WM_COMMAND, wParam, lParam);
  SetFocus(GetDlgItem(hPage, LOWORD(wParam)));
}

void CAdminDlg2::OnCommand(HWND hDlg, WPARAM wParam, LPARAM lParam) {
  const INT nId = LOWORD(wParam);
  switch (nId) {
    case IDOK:
      OnOk(hDlg);
      break;
    case IDCANCEL:
      // OnOk may have set the flag to 1 before one of its checks failed, so Cancel has to put it
      // back to 0.
      m_bOK = 0;
      EndDialog(hDlg, 0);
      break;
    case 3: case 1693: case 1914: case 1915: case 1916:
      ForwardToPage(&UserLoginPageProc, wParam, lParam);
      break;
    case 1775: case 1776: case 1778: case 1779: case 1780: case 61396:
      ForwardToPage(&AccountingPageProc, wParam, lParam);
      break;
    case kEmailButton:
      if (m_hPage0) {
        OptionsPageProc(m_hPage0, WM_COMMAND, wParam, lParam);
        SetFocus(GetDlgItem(m_hPage0, kEmailButton));
      }
      break;
    case kPanelMessageButton:
      if (m_pPrinterSetup) m_pPrinterSetup->wPanelMessageSource = 3;
      break;
    case kResetAcctButton:
      ResetAcctIDMode();
      break;
    case kLockSettingsButton: {
      LockSettingDlg dlg;
      dlg.DoModal(hDlg, m_pData, m_pCtrlCollection);
      break;
    }
    default:
      break;
  }
  // The login edits report each change of text, so repainting is left out for them, as it is for
  // the two buttons that may end the dialog.
  if (nId != kLoginNameEdit && nId != kLoginPasswordEdit && nId != IDOK && nId != IDCANCEL) {
    InvalidateRgn(hDlg, nullptr, FALSE);
    UpdateWindow(hDlg);
  }
}

void CAdminDlg2::OnOk(HWND hDlg) {
  // The print-policy login in force (or its override) leaves job
  // accounting and user login off, so their checks do not run.
  if (m_pPolicy) {
    const bool bInstalled = m_pPrinterSetup && m_pPrinterSetup->bInstallVqpm != 0;
    m_bPolicyEnabled = ReadPolicyByte(1);
    if (bInstalled && m_bPolicyEnabled) m_bAccounting = 0, m_bUserLogin = 0, m_bColorPageCount = 1;
    m_bPolicyOverride = ReadPolicyByte(34);
    if (bInstalled && m_bPolicyOverride) m_bAccounting = 0, m_bUserLogin = 0;
  }
  m_bOK = 1;
  // Only one check runs: accounting if it is on, else login, else the policy module. Each failure
  // returns before EndDialog, which leaves the dialog open for a correction.
  if (ModelHeader(m_pModelHeader).OffersJobAccounting() && m_bAccounting) {
    if (!CheckAccountID(AccountingPage())) return;
  } else if (HasUserLogin() && m_bUserLogin) {
    if (!CheckDefaultLogin(UserLoginPage())) return;
  } else if (m_pPolicy && m_bPolicyEnabled) {
    PolicyLoginLimits limits{};
    FillPolicyLimits(&limits);
    if (!m_pPolicy->Validate(&limits)) return;
  }
  // Every check that applies has passed: OK closes (also for job accounting
  // of a model without the account-ID check, and for a login format the
  // checks do not know, which would otherwise hold the dialog open).
  EndDialog(hDlg, 1);
}

bool CAdminDlg2::CheckAccountID(HWND hPage) {
  // Without a page, or in a mode other than the fixed ID, there is nothing to check and the answer
  // is true.
  if (!hPage || !m_bAcctFixedID) return true;
  char szId[15] = {};
  GetDlgItemTextA(hPage, kAccountIdEdit, szId, sizeof(szId));
  if (!zv::ui::IsAllDigits(szId)) {
    // The typed text is refused: the stored ID goes back into the field.
    HWND hEdit = GetDlgItem(hPage, kAccountIdEdit);
    DWORD dwStart = 0;
    SendMessageW(hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
    char szStored[17] = {};
    std::memcpy(szStored, m_szAcctID[0], sizeof(m_szAcctID[0]));
    SetDlgItemTextA(hPage, kAccountIdEdit, szStored);
    const LPARAM caret = dwStart > 0 ? static_cast<LPARAM>(dwStart - 1) : 0;
    SendMessageW(hEdit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
    // Emptied so that the length test below refuses it in both forms: a length of 0 lies neither
    // in 1 to 8 nor at 4 or 7.
    szId[0] = '\0';
  }
  const size_t n = std::strlen(szId);
  // Six digits pass in the 8-digit form but not in the other, which wants exactly 4 or 7.
  const bool bAccepted = m_bAcct8Digits ? (n >= 1 && n <= 8) : (n == 7 || n == 4);
  if (bAccepted) return true;
  ShowMessage(m_hDlg, m_bAcct8Digits ? kAcct8DigitsText : kAcct47DigitsText, kAcctCaption, MB_OK | MB_ICONWARNING);
  SelectWholeText(hPage, kAccountIdEdit, true);
  return false;
}

// Does two jobs: it copies the name and password from the edits into the members, then tests them.
// A true result leaves the members ready to be stored, while a refusal empties them again. In the
// list and at-print modes neither edit is read.
bool CAdminDlg2::CheckDefaultLogin(HWND hPage, bool bFocusField) {
  if (m_bLoginUseIDList || m_bLoginAtPrint) return true;
  if (!hPage) return true;
  // A limit that is unset or too large for the buffer is replaced by kLoginNameMax - 1. The call
  // below adds 1 for the terminator.
  const INT nMaxName = m_nMaxLoginName > 0 && m_nMaxLoginName < kLoginNameMax ? m_nMaxLoginName : kLoginNameMax - 1;
  WCHAR wszName[kLoginNameMax + 1] = {};
  WCHAR wszPassword[kLoginNameMax + 1] = {};
  GetDlgItemTextW(hPage, kLoginNameEdit, wszName, nMaxName + 1);
  GetDlgItemTextW(hPage, kLoginPasswordEdit, wszPassword, kLoginNameMax + 1);
  zv::ui::TrimSpacesW(wszName, 1);
  char szName[2 * kLoginNameMax + 2] = {};
  // Larger than the member on purpose, so that a password too long for it can still be measured
  // and refused instead of passing in a shortened form.
  char szPassword[sizeof(m_szLoginPassword) + 64] = {};
  zv::ui::NarrowText(szName, sizeof(szName), wszName, CP_UTF8, true);
  zv::ui::NarrowText(szPassword, sizeof(szPassword), wszPassword, CP_UTF8, true);
  WipeSecret(wszPassword, sizeof(wszPassword));
  // Both lengths count UTF-8 bytes, not characters. Sixteen letters such as é make 32 bytes, which
  // is over the limit of 16 that form 0 sets for the name further down.
  const size_t nName = std::strlen(szName), nPassword = std::strlen(szPassword);
  // The buffer is allocated on first use and kept for later checks; the destructor frees it.
  if (!m_pszLoginName) m_pszLoginName = new char[2 * kLoginNameMax + 2]();
  lstrcpynA(m_pszLoginName, szName, 2 * kLoginNameMax + 2);
  // Cut to the member (a longer text is refused below by its length).
  WipeSecret(m_szLoginPassword, sizeof(m_szLoginPassword));
  std::memcpy(m_szLoginPassword, szPassword, strnlen(szPassword, sizeof(m_szLoginPassword) - 1));
  WipeSecret(szPassword, sizeof(szPassword));

  const ModelHeader header(m_pModelHeader);
  const WORD wFixed = header.LoginIdExtended(), wFormat = header.LoginIdForm();
  UINT uText = 0, uCaption = 0;
  INT nField = kLoginNameEdit;
  // With no extended length the name is tested by its bytes here, from 1 up to 16 or 129.
  // Otherwise CheckUserNameW judges the wide text. Forms other than 0 and 1 pass this branch
  // without a test.
  if (wFixed == 0) {
    const size_t nMax = wFormat == 0 ? 16 : 129;
    // The password's stored field keeps at most 16 or 64 bytes.
    const size_t nMaxPassword = wFormat == 0 ? kSetupLoginPasswordWidth - 1 : kSetupLoginPasswordExtWidth - 1;
    if (wFormat == 0 || wFormat == 1) {
      if (nName < 1 || nName > nMax) {
        uText = wFormat == 0 ? kLoginShortText : kLoginLongText;
        uCaption = wFormat == 0 ? kLoginShortCaption : kLoginLongCaption;
      } else if (nPassword > nMaxPassword) {
        uText = kLoginPasswordText, uCaption = kLoginPasswordCaption, nField = kLoginPasswordEdit;
      }
    }
  } else {
    const INT rc = CUserIDList::CheckUserNameW(wszName, wFixed, wFormat, header.LoginIdMaxLength());
    // The negative results are told apart for the message: -1 shows the text for an empty name, -2
    // the one about its length, and anything else below 1 the general one. The password is looked
    // at only when the name has passed.
    if (rc == -1) {
      uText = kLoginEmptyText, uCaption = kLoginLongCaption;
    } else if (rc == -2) {
      uText = wFormat == 0 ? kLoginShortText : kLoginLongText;
      uCaption = wFormat == 0 ? kLoginShortCaption : kLoginLongCaption;
    } else if (rc < 1) {
      uText = kLoginInvalidText, uCaption = kLoginLongCaption;
    } else if (nPassword > static_cast<size_t>(wFormat == 0 ? kSetupLoginPasswordWidth - 1
                                                            : kSetupLoginPasswordExtWidth - 1)) {
      uText = kLoginPasswordText, uCaption = kLoginPasswordCaption, nField = kLoginPasswordEdit;
    }
  }
  // uText stays 0 unless a test failed, so it serves as the success mark too.
  if (!uText) return true;
  ShowMessage(m_hDlg, uText, uCaption, MB_OK | MB_ICONWARNING);
  SelectWholeText(hPage, nField, bFocusField);
  // The refused values are removed from the members so that they cannot be stored. The edits keep
  // their text for the user to correct.
  m_pszLoginName[0] = '\0';
  WipeSecret(m_szLoginPassword, sizeof(m_szLoginPassword));
  return false;
}

// ---- Sort comparison ----------------------------------------------------------

INT CAdminDlg2::CompareUserIDItems(LPARAM lItem1, LPARAM lItem2, LPARAM lColumn) {
  // The only extra value a list sort hands its callback is used for the column here, so the object
  // comes from the global. Without an object or a list, or for a column other than 0 and 1, the
  // items count as equal.
  CAdminDlg2* self = g_pAdminDlg2;
  if (!self || !self->m_hUserIDList || lColumn < 0 || lColumn > 1) return 0;
  std::string texts[2];
  const LPARAM items[2] = {lItem1, lItem2};
  for (INT i = 0; i < 2; ++i) {
    LVFINDINFOA find{};
    // The two values are the items' own data, not positions, so each item is looked up first. One
    // that is not found compares as an empty text.
    find.flags = LVFI_PARAM;
    find.lParam = items[i];
    const LRESULT nIndex =
        SendMessageW(self->m_hUserIDList, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find));
    char szText[129] = {};
    if (nIndex >= 0) {
      LVITEMA item{};
      item.iSubItem = static_cast<INT>(lColumn);
      item.pszText = szText;
      item.cchTextMax = sizeof(szText);
      SendMessageW(self->m_hUserIDList, LVM_GETITEMTEXTA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&item));
    }
    WCHAR wszText[130] = {};
    MultiByteToWideChar(CP_UTF8, 0, szText, -1, wszText, 130);
    // Lower-casing both texts makes the order ignore case. It is done on wide characters, since
    // changing single bytes would not work for letters that take several bytes in UTF-8.
    CUserIDList::ToLower(wszText);
    char szLower[4 * 130] = {};
    zv::ui::NarrowText(szLower, sizeof(szLower), wszText, CP_UTF8, true);
    texts[i] = szLower;
  }
  const int cmp = std::strcmp(texts[0].c_str(), texts[1].c_str());  // unsigned bytes
  const INT sign = cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
  // A sort order of 1 is ascending; any other value turns the result round. Equal texts give 0
  // either way.
  return self->m_nSortOrder[lColumn] == 1 ? sign : -sign;
}

// ---- The pages ------------------------------------------------------------------
//
// Each page binds its window to the dialog; its own code does the rest.

CAdminDlg2* CAdminDlg2::PageObject(HWND hDlg) {
  // The first message a page receives, even one before WM_INITDIALOG, binds it to the object in
  // the global. From then on the page keeps that object, whatever the global is set to later.
  auto* self = reinterpret_cast<CAdminDlg2*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self && g_pAdminDlg2) {
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(g_pAdminDlg2));
    self = g_pAdminDlg2;
  }
  return self;
}

INT_PTR CAdminDlg2::OptionsPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM /*lParam*/) {
  CAdminDlg2* self = PageObject(hDlg);
  if (!self) return 0;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnOptionsPageInit(hDlg);
      return 0;
    case WM_COMMAND:
      self->OnOptionsPageCommand(hDlg, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_SHOWWINDOW:
      if (wParam == 1) self->OnOptionsPageShow(hDlg);
      return 0;
    default:
      return 0;
  }
}

INT_PTR CAdminDlg2::LockPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CAdminDlg2* self = PageObject(hDlg);
  if (!self) return 0;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnLockPageInit(hDlg);
      return TRUE;
    case WM_COMMAND:
      // Other notification codes are dropped here, so the handler can take each call as a click.
      if (HIWORD(wParam) == BN_CLICKED) self->OnLockPageCommand(hDlg, LOWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      self->OnLockPageDestroy(hDlg);
      return 0;
    case WM_SHOWWINDOW:
      // wParam is not looked at, so the focus goes to the frame's OK button both when this page
      // appears and when it is hidden.
      if (HWND hMain = GetParent(hDlg)) FocusControl(hMain, GetDlgItem(hMain, IDOK));
      return 0;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), 5138);
      return TRUE;
    default:
      return 0;
  }
}

INT_PTR CAdminDlg2::UserLoginPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CAdminDlg2* self = PageObject(hDlg);
  if (!self) return 0;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnUserLoginInit(hDlg);
      return TRUE;
    case WM_COMMAND:
      // Commands the frame forwards reach this page only.
      if (hDlg != self->UserLoginPage()) return 0;
      // m_hDlg is shared with the checks, which use it as the owner of their messages. Setting it
      // here makes this page the owner while its command is handled.
      self->m_hDlg = hDlg;
      self->OnUserLoginCommand(hDlg, wParam);
      return TRUE;
    case WM_NOTIFY:
      self->m_hDlg = hDlg;
      self->OnUserLoginNotify(hDlg, reinterpret_cast<const NMHDR*>(lParam));
      return TRUE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kLayoutContext);
      return TRUE;
    case WM_DESTROY:
      self->m_hDlg = hDlg;
      self->OnUserLoginDestroy(hDlg);
      return TRUE;
    case WM_SHOWWINDOW:
      if (wParam) self->OnUserLoginShow(hDlg);
      if (HWND hMain = GetParent(hDlg)) FocusControl(hMain, GetDlgItem(hMain, IDOK));
      return TRUE;
    default:
      return 0;
  }
}

INT_PTR CAdminDlg2::AccountingPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CAdminDlg2* self = PageObject(hDlg);
  if (!self) return 0;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnAccountingPageInit(hDlg);
      return 0;
    case WM_COMMAND:
      // Commands the frame forwards reach this page only.
      if (hDlg != self->AccountingPage()) return 0;
      self->OnAccountingPageCommand(hDlg, wParam);
      return 0;
    case WM_NOTIFY:
      if (lParam) self->OnAccountingPageNotify(hDlg, reinterpret_cast<const NMHDR*>(lParam));
      return 0;
    case WM_SHOWWINDOW:
      if (wParam == 1) self->OnAccountingPageShow(hDlg);
      if (HWND hMain = GetParent(hDlg)) FocusControl(hMain, GetDlgItem(hMain, IDOK));
      return 0;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kLayoutContext);
      return 0;
    case WM_DESTROY:
      // The list is saved before the rows are cleared, so the order matters: saving has to run
      // while the page still has them.
      self->SaveManageListOnClose();
      self->ClearManageRows(hDlg);
      return 0;
    default:
      return 0;
  }
}
